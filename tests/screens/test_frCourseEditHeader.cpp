// The course properties panel: shown in a host with the header's texts, changes detected and
// stored, closing asks the owner to hide it.
#include "screens/kvScreensFixtures.h"

#include "screens/editors/frCourseEditHeader.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kvScreensTest;

namespace {

// Fixture for the course properties panel; it records each call of the show/hide callback that the
// test passes to CreateShow.
class tCoursePropertiesFrameTest : public tEditorTest
{
protected:
  void TearDown() override
  {
    // The panel is one shared instance, and the last step shows CreateShow handing back the same
    // object. Freeing it here means the next test starts without one.
    tCoursePropertiesFrame::FreeInstance();
    tEditorTest::TearDown();
  }
  // One call of the callback: the sender, whether the owner should show the panel, and whether to
  // animate.
  struct tShowCall
  {
    tSender Sender;
    bool Show;
    bool Animate;
  };
};

TEST_F(tCoursePropertiesFrameTest, ShowsTheHeaderDetectsChangesAndStoresThem)
{
  // Program strings looked up by number; the panel's header label is expected to read the 6108
  // text.
  tProgStrLines lines{{6108, "Workbook properties"}, {4350, "Title"}, {4354, "Description"}, {4356, "Author"}};
  tCourseHeader header;
  // InitNewCourse stores the author that the author field shows further down.
  header.InitNewCourse("Ann Author");
  header.fTitle = "Ear & eye";
  header.fDescription = "Two\nlines";

  QWidget host;
  host.resize(600, 500);
  host.setObjectName("host");
  host.setStyleSheet("#host { background: #101822; }");
  host.show();
  host.activateWindow();
  // The focus check after CreateShow only holds once the host is the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  std::vector<tShowCall> calls;
  QWidget* focusedOnShow = nullptr;
  // CreateShow fills the fields from the header and calls back once, straight away, asking to be
  // shown with animation.
  tCoursePropertiesFrame* frame = tCoursePropertiesFrame::CreateShow(&host, &header, [&](tSender s, bool a, bool b) {
    calls.push_back({s, a, b});
  });
  ASSERT_EQ(tCoursePropertiesFrame::Instance(), frame);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Sender, frame);
  EXPECT_TRUE(calls[0].Show);
  EXPECT_TRUE(calls[0].Animate);
  focusedOnShow = QApplication::focusWidget();
  EXPECT_EQ(focusedOnShow, frame->Edit_Title);
  EXPECT_EQ(frame->Rectangle_Main->parentWidget(), &host);
  // The 385 x 401 panel is centred in the 600 x 500 host: (600 - 385) / 2 = 107 and (500 - 401) /
  // 2 = 49, with the halves dropped.
  EXPECT_EQ(frame->Rectangle_Main->geometry(), QRect(107, 49, 385, 401));  // centred
  EXPECT_EQ(frame->Edit_Title->text(), "Ear & eye");
  EXPECT_EQ(frame->Edit_Author->text(), "Ann Author");
  EXPECT_EQ(frame->Memo_Description->toPlainText(), "Two\nlines");
  EXPECT_EQ(frame->Label_Header->text(), "Workbook properties");
  EXPECT_EQ(frame->Button_Close->text(), "Close");
  EXPECT_FALSE(frame->IsDataChanged());
  SaveRender(host, "CourseProperties");

  // A new author only.
  frame->Edit_Author->clear();
  QTest::keyClicks(frame->Edit_Author, "Bo Writer");
  // Typing an author that differs from the header counts as a change before anything is stored.
  EXPECT_TRUE(frame->IsDataChanged());
  frame->SaveDataToHeader();
  EXPECT_EQ(header.fAuthor, "Bo Writer");
  EXPECT_EQ(header.fTitle, "Ear & eye");
  EXPECT_EQ(header.fDescription, "Two\nlines");
  // Only the author was written back, and the fields now match the header again, so no change is
  // reported.
  EXPECT_FALSE(frame->IsDataChanged());
  // An emptied title counts as a change and is stored empty.
  frame->Edit_Title->clear();
  EXPECT_TRUE(frame->IsDataChanged());
  frame->SaveDataToHeader();
  EXPECT_EQ(header.fTitle, "");

  // Close does not hide the panel itself: it calls back with Show false and Animate true. The
  // owner then calls Park, which takes Rectangle_Main out of the host.
  QTest::mouseClick(frame->Button_Close, Qt::LeftButton);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].Sender, frame);
  EXPECT_FALSE(calls[1].Show);
  EXPECT_TRUE(calls[1].Animate);
  frame->Park();
  EXPECT_NE(frame->Rectangle_Main->parentWidget(), &host);

  // The next showing takes another header; the panel is the same.
  tCourseHeader other;
  other.fTitle = "Other";
  // An empty callback is accepted. The fields are refilled from the new header, so the author is
  // empty because it was never set on that header.
  EXPECT_EQ(tCoursePropertiesFrame::CreateShow(&host, &other, {}), frame);
  EXPECT_EQ(frame->Edit_Title->text(), "Other");
  EXPECT_EQ(frame->Edit_Author->text(), "");
  EXPECT_FALSE(frame->IsDataChanged());
}

}  // namespace
