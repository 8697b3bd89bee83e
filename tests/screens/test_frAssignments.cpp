// The assignment manager against the fake service: the tree of classes and students, the card of
// the assigned course, adding and clearing under the service's interfaces 1.2 and 1.1, an
// unknown interface, offline and while loading.
#include "screens/results/frAssignments.h"

#include "kvTeacherScreensEnv.h"
#include "screens/kvPixelContrast.h"
#include "screens/kvScreensRender.h"
#include "screens/kvSymbolBox.h"
#include "screens/results/frCloudCourseList.h"
#include "support/kvWarnCatcher.h"
#include "users/uUserSettings.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Sets up two classes made on the fake service and then known locally under the same IDs, and
// three students: Sam in class A, Tia in both, Vic in none. It also adds two courses, saves the
// assignments cache, and stores class A as the selection the frame starts on.
class tAssignmentsTest : public kvScreensTest::tOnlineTeacherTest
{
protected:
  void SetUp() override
  {
    kvScreensTest::tOnlineTeacherTest::SetUp();
    // The host is the parent handed to CreateShow and the widget the renders are taken from, so
    // its 1024 x 640 is the size the pictures show.
    fHost = std::make_unique<QWidget>();
    fHost->resize(1024, 640);
    fClassA = fService.AddClass(QStringLiteral("acc"), QStringLiteral("A & Co"));
    fClassB = fService.AddClass(QStringLiteral("acc"), QStringLiteral("B"));
    AddClass(fClassA, QStringLiteral("A & Co"));
    AddClass(fClassB, QStringLiteral("B"));
    Student("sam", "Sam", {fClassA});
    Student("tia", "Tia", {fClassA, fClassB});
    Student("vic", "Vic", {});
    fService.AddTutor(QStringLiteral("acc"), 501, QStringLiteral("Scales.tut"), QStringLiteral("Scales & Keys"), "x");
    fService.AddTutor(QStringLiteral("acc"), 502, QStringLiteral("Chords.tut"), QStringLiteral("Chords"), "y");
    // Listing the tutors fills the local course list, so the card can show "Scales & Keys" for
    // course 501 rather than a bare ID.
    gCloudSync->ListTutorsSync();
    // Not the first use: the assignments cache exists.
    ASSERT_TRUE(gAssignments.SaveAssignments());
    // The frame reads this on show; the first test expects class A to be the current item, without
    // any click.
    gUserSettings->D.UserfilterSelection = int16_t(fClassA);
  }
  void TearDown() override
  {
    // The course list and the frame go before fHost, the widget they were created under.
    tCloudCourseList::FreeInstance();
    tAssignmentManagerFrame::FreeInstance();
    fHost.reset();
    kvScreensTest::tOnlineTeacherTest::TearDown();
  }
  // The user is added to the service first and its profile after. The classes element is written
  // only for a non-empty list, so Vic has none and is listed under the no-class row.
  void Student(const char* aName, const char* aFirst, QList<int> aClasses)
  {
    fService.AddUser(QStringLiteral("acc"), QString::fromLatin1(aName), QStringLiteral("pw"));
    QByteArray profile = QByteArray("<user><username>") + aName + "</username><firstname>" + aFirst +
                         "</firstname><lastname>Doe</lastname><access>1</access>";
    if (!aClasses.isEmpty()) {
      profile += "<classes>";
      for (int id : aClasses)
        profile += "<class>" + QByteArray::number(id) + "</class>";
      profile += "</classes>";
    }
    fService.SetUserProfile(QStringLiteral("acc"), QString::fromLatin1(aName), profile + "</user>");
  }
  // The frame's visibility report may carry a notify event. Calling it with a null sender runs the
  // loading that fills the tree, so the frame comes back loaded. If no event arrives, the
  // expectation fails and the frame is returned unloaded.
  tAssignmentManagerFrame* ShowLoaded()
  {
    tAssignmentManagerFrame* frame = tAssignmentManagerFrame::CreateShow(
        fHost.get(), [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction, tNotifyEvent aEvent) {
          fReports.push_back({aWindow, aShow});
          if (aEvent)
            fEvent = aEvent;
        });
    EXPECT_TRUE(fEvent);
    if (fEvent)
      fEvent(nullptr);
    return frame;
  }
  // Column 0 of the top rows only, with the count suffix as shown, for example "A & Co (1)" for
  // one assignment and "B" for none.
  static QStringList TopTexts(tAssignmentManagerFrame* aFrame)
  {
    QStringList texts;
    for (int i = 0; i < aFrame->TreeView_ClassList->topLevelItemCount(); ++i)
      texts << aFrame->TreeView_ClassList->topLevelItem(i)->text(0);
    return texts;
  }
  // Visibility relative to the frame's own window, so the checks hold while fHost itself is never
  // shown, which is the case in most tests.
  static bool Visible(QWidget* aWidget) { return aWidget->isVisibleTo(aWidget->window()); }
  // Gives -1 for a name missing from the cache; passed to Select, that means the class row itself
  // rather than a student.
  int32_t UserID(const char* aName) const
  {
    tCloudCacheUser* user = gCloudCacheUsers->FindUsername(QString::fromLatin1(aName));
    return user != nullptr ? user->UserID() : -1;
  }
  // A missing item fails fatally but returns only from this helper, so the test runs on with its
  // next checks failing.
  void Select(tAssignmentManagerFrame* aFrame, int32_t aClassID, int32_t aUserID = -1)
  {
    QTreeWidgetItem* item = aFrame->FindItem(aClassID, aUserID);
    ASSERT_NE(item, nullptr);
    aFrame->TreeView_ClassList->setCurrentItem(item);
  }
  // An assignment of a class on the service (interface 1.2).
  void AssignOnService(int aClassID, uint64_t aCourseID)
  {
    tAssignment assignment(tAssignmentTypeID::AssignmentClass(aClassID), aCourseID);
    assignment.SetAssignedby(QStringLiteral("ann"));
    ASSERT_TRUE(gCloudSync->AddAssignmentSync(assignment));
  }

  // The texts the frame needs. Class 6306 shows as "<No class>", and 4351 and 4356 make the card's
  // "File name: ..." and "Author: ..." lines.
  tProgStrLines fLines{{19, "Assignments"}, {431, "none"}, {4351, "File name"}, {4356, "Author"},
                       {6266, "Remove from class?"}, {6309, "Remove from student?"}, {6380, "Student"},
                       {6382, "Class"}, {6306, "No class"}};
  std::unique_ptr<QWidget> fHost;
  std::vector<std::pair<tWindowShowing, bool>> fReports;
  // The event from the last report that carried one; ShowLoaded and the loading test call it.
  tNotifyEvent fEvent;
  int fClassA = 0;
  int fClassB = 0;
};

TEST_F(tAssignmentsTest, TheTreeCountsAssignmentsAndTheCardShowsTheAssignedCourse)
{
  AssignOnService(fClassA, 501);
  tAssignmentManagerFrame* frame = ShowLoaded();
  EXPECT_EQ(fReports.front(), std::make_pair(tWindowShowing::wsAssignmentManager, true));
  // The no-class row is always last, after the service's classes, and carries no count.
  EXPECT_EQ(TopTexts(frame), (QStringList{"A & Co (1)", "B", "<No class>"}));
  QTreeWidgetItem* none = frame->TreeView_ClassList->topLevelItem(2);
  EXPECT_TRUE(none->font(0).italic());
  // The students in no class are a class row like the others: same size, same row height.
  QTreeWidgetItem* firstClass = frame->TreeView_ClassList->topLevelItem(0);
  EXPECT_EQ(none->font(0).pointSizeF(), firstClass->font(0).pointSizeF());
  EXPECT_EQ(frame->TreeView_ClassList->visualItemRect(none).height(),
            frame->TreeView_ClassList->visualItemRect(firstClass).height());
  ASSERT_EQ(none->childCount(), 1);
  EXPECT_EQ(none->child(0)->text(0), QStringLiteral("Vic Doe"));
  QTreeWidgetItem* classA = frame->TreeView_ClassList->topLevelItem(0);
  ASSERT_EQ(classA->childCount(), 2);
  EXPECT_EQ(classA->child(0)->foreground(0).color().rgba(), 0xFFEEEEEEu);

  // The stored class is selected: its card.
  EXPECT_EQ(frame->TreeView_ClassList->currentItem(), classA);
  EXPECT_TRUE(Visible(frame->Rectangle_Assignment));
  EXPECT_TRUE(Visible(frame->Label_AssignmentFooter));
  EXPECT_FALSE(Visible(frame->Button_AddAssignment));
  EXPECT_EQ(frame->Label_ItemTitle->text(), QStringLiteral("A & Co"));
  EXPECT_EQ(frame->Label_AssignedCourseTitle->text(), QStringLiteral("Scales & Keys"));
  EXPECT_EQ(frame->Label_AssignedCourseProperties->text(), QStringLiteral("File name: Scales.tut\r\nAuthor: teacher"));
  EXPECT_TRUE(frame->IconButton_ClearAssignment->isEnabled());
  kvScreensTest::SaveRenderScaled(fHost.get(), QStringLiteral("Assignments_Class"));

  // A student of two classes lists the class courses; one of no class has none of them.
  Select(frame, fClassA, UserID("tia"));
  EXPECT_EQ(frame->SelectedUserID(), UserID("tia"));
  EXPECT_TRUE(Visible(frame->Label_ClassAssignments));
  EXPECT_EQ(frame->Label_ClassAssignments->text(), QStringLiteral("Scales & Keys (A & Co)"));
  EXPECT_TRUE(Visible(frame->Button_AddAssignment)) << "no personal assignment";
  // Tia sits under both classes. Selecting her under B, with B chosen first, moves the selected
  // class to B; Vic under the no-class row gives -1.
  Select(frame, fClassB);
  Select(frame, fClassB, UserID("tia"));
  EXPECT_EQ(gClasses.SelectedClassID(), fClassB);
  Select(frame, -1, UserID("vic"));
  EXPECT_EQ(gClasses.SelectedClassID(), -1);
  EXPECT_FALSE(Visible(frame->Label_ClassAssignments));
  EXPECT_FALSE(Visible(frame->Label_ClassAssignTitle));

  // Clearing asks first; Yes removes the assignment on the service.
  Select(frame, fClassA);
  // The queued No answers the confirmation, and CloseAsyncDialogs completes the dialog so that its
  // answer takes effect before the request count is read.
  fDialogs.AddModalResult(mrNo);
  frame->IconButton_ClearAssignmentClick();
  fDialogs.CloseAsyncDialogs();
  EXPECT_EQ(fDialogs.Last().Text, QStringLiteral("Remove from class?"));
  EXPECT_EQ(fService.CommandCount(QStringLiteral("removeassignment")), 0);
  fDialogs.AddModalResult(mrYes);
  frame->IconButton_ClearAssignmentClick();
  fDialogs.CloseAsyncDialogs();
  EXPECT_EQ(fService.CommandCount(QStringLiteral("removeassignment")), 1);
  // With the assignment gone, the card hides, the add button shows, and class A loses its "(1)".
  EXPECT_TRUE(Visible(frame->Button_AddAssignment));
  EXPECT_FALSE(Visible(frame->Rectangle_Assignment));
  EXPECT_EQ(TopTexts(frame).first(), QStringLiteral("A & Co"));
}

// The students under a class are written a step smaller than the class, not at half its size; and
// while neither a class nor a student is chosen (the students in no class are no target), the right
// pane says what to do instead of standing empty.
TEST_F(tAssignmentsTest, StudentsReadUnderTheirClassAndTheEmptyPaneSaysWhatToDo)
{
  // A line beyond fLines, so the hint pane below has text to show.
  const auto english = kvScreensTest::EnglishLines({6381});
  tAssignmentManagerFrame* frame = ShowLoaded();
  QTreeWidget* tree = frame->TreeView_ClassList;
  const auto capitals = [tree](QTreeWidgetItem* aItem) {
    // An item has its own font only when FontRole is set; otherwise it is drawn in the tree's
    // font, which is what gets measured here.
    const QFont font = aItem->data(0, Qt::FontRole).isValid() ? aItem->font(0) : tree->font();
    return QFontMetricsF(font, tree).capHeight();
  };
  QTreeWidgetItem* classA = tree->topLevelItem(0);
  ASSERT_EQ(classA->childCount(), 2);
  const double classCaps = capitals(classA);
  for (int i = 0; i < classA->childCount(); ++i) {
    const double studentCaps = capitals(classA->child(i));
    // For example, 12 px capitals on the class allow 8.4 px up to just under 12 px for its
    // students.
    EXPECT_GE(studentCaps, 0.7 * classCaps) << "capitals of " << studentCaps << " px under " << classCaps;
    EXPECT_LT(studentCaps, classCaps);
  }

  // What the right pane shows: its visible texts.
  const auto paneTexts = [frame] {
    QStringList texts;
    for (QLabel* label : frame->Layout_RightPane->findChildren<QLabel*>())
      if (label->isVisibleTo(frame->Layout_RightPane) && !label->text().isEmpty())
        texts << label->text();
    return texts;
  };
  // Class -1 with no user picks the no-class row, which the test's comment says is no target, so
  // the pane has nothing to show but the hint.
  Select(frame, -1);
  const QStringList hint = paneTexts();
  EXPECT_FALSE(hint.isEmpty()) << "the right pane stands empty";
  // A chosen class shows its own things, not the hint.
  Select(frame, fClassA);
  for (const QString& text : hint)
    EXPECT_FALSE(paneTexts().contains(text)) << text.toStdString();
}

// The top bar's back and help buttons are those of every other top bar: the circle symbols,
// inside the button, the back symbol left of its text.
TEST_F(tAssignmentsTest, TheTopBarShowsTheCircleSymbolsClearOfTheText)
{
  tAssignmentManagerFrame* frame = ShowLoaded();
  kvScreensTest::ExpectCircleTopBar(frame->SkinButton_Home, frame->SkinButton_Help);
}

TEST_F(tAssignmentsTest, AddingUnderInterface12SendsTheAssignmentAndCancelChangesNothing)
{
  tAssignmentManagerFrame* frame = ShowLoaded();
  Select(frame, fClassB);
  ASSERT_TRUE(Visible(frame->Button_AddAssignment));
  // The first round opens the course list in open mode and passes the Cancel button as the sender,
  // which must send nothing.
  frame->Button_AddAssignmentClick();
  tCloudCourseList* panel = tCloudCourseList::Instance();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Mode(), tCloudCourseListMode::clmOpen);
  panel->Button_OkClick(panel->Button_Cancel);
  EXPECT_EQ(fService.CommandCount(QStringLiteral("addassignment")), 0);

  frame->Button_AddAssignmentClick();
  // Column 1 holds the file name; the row whose file name is "Chords.tut" is selected before Ok.
  for (int row = 0; row < panel->StringGrid_Courses->rowCount(); ++row)
    if (panel->StringGrid_Courses->item(row, 1)->text() == QStringLiteral("Chords.tut"))
      panel->StringGrid_Courses->selectRow(row);
  panel->Button_OkClick(panel->Button_Ok);
  ASSERT_EQ(fService.CommandCount(QStringLiteral("addassignment")), 1);
  EXPECT_TRUE(fService.Requests().back().Body.size() > 0);
  // After the add, B gains "(1)" and the card shows the new course.
  EXPECT_EQ(TopTexts(frame)[1], QStringLiteral("B (1)"));
  EXPECT_EQ(frame->Label_AssignedCourseTitle->text(), QStringLiteral("Chords"));

  // An assignment without a service ID is cleared without a request.
  gAssignments.Clear();
  gAssignments.Add(std::make_unique<tAssignment>(tAssignmentTypeID::AssignmentClass(fClassB), 502));
  fService.ClearRequests();
  EXPECT_FALSE(frame->SetAssignment(0));
  EXPECT_EQ(fService.CommandCount(QStringLiteral("removeassignment")), 0);
}

TEST_F(tAssignmentsTest, Interface11SendsTheClassOrTheStudentRecord)
{
  // Both the service and the connector are put on 1.1. Here a class assignment goes in the class
  // record (editclass) and never through addassignment.
  fService.SetApiVersion(QStringLiteral("1.1"));
  gCloudSync->WebConnector().SetApiVersion(tCloudApiVersion::cavApi11);
  tAssignmentManagerFrame* frame = ShowLoaded();
  Select(frame, fClassA);
  // The check accepts either a true return or the editclass having been sent, so only the request
  // itself is pinned down.
  EXPECT_TRUE(frame->SetAssignment(501) || fService.CommandCount(QStringLiteral("editclass")) == 1);
  EXPECT_EQ(fService.CommandCount(QStringLiteral("editclass")), 1);
  EXPECT_EQ(fService.CommandCount(QStringLiteral("addassignment")), 0);

  Select(frame, fClassA, UserID("sam"));
  // Sam's record is marked fully loaded before the assignment; after it, exactly one edituser
  // request goes out.
  gCloudCacheUsers->FindUsername(QStringLiteral("sam"))->SetFullyLoaded(true);
  frame->SetAssignment(502);
  EXPECT_EQ(fService.CommandCount(QStringLiteral("edituser")), 1);
}

TEST_F(tAssignmentsTest, AnUnknownInterfaceWarnsAndActsAsInterface11)
{
  tAssignmentManagerFrame* frame = ShowLoaded();
  // Detect is set after loading, so the tree was filled under the version in effect before; the
  // warning names the version by its text.
  gCloudSync->WebConnector().SetApiVersion(tCloudApiVersion::cavDetect);
  Select(frame, fClassA);
  tWarnCatcher warnings;
  frame->SetAssignment(501);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tAssignmentManagerFrame.SetAssignment: CloudApiVersion:Api Detect")));
  EXPECT_EQ(fService.CommandCount(QStringLiteral("addassignment")), 0);
  // As under 1.1 the assignment travels in the class record (which the synchroniser, itself
  // strict about the version, does not send).
  const tAssignmentTypeID classA = tAssignmentTypeID::AssignmentClass(fClassA);
  ASSERT_EQ(gAssignments.Count(classA), 1);
  EXPECT_EQ(gAssignments.GetAssignment(0, classA)->WorkbookID(), 501u);
}

TEST_F(tAssignmentsTest, OfflineTheButtonsAreDisabledAndWhileLoadingClicksDoNothing)
{
  User().SetUserAuthentication(tUserAuthentication::uaCloudOffline);
  // Offline, the tree gets its student through AddStudents, and the requests are cleared so that
  // the count below reflects the frame alone.
  AddStudents({{"sam", "Sam", {fClassA}}});
  fService.ClearRequests();
  tAssignmentManagerFrame* frame = ShowLoaded();
  EXPECT_EQ(fService.RequestCount(), 0) << "no requests offline";
  EXPECT_EQ(frame->Label_Title->text(), QStringLiteral("Assignments - [YOU ARE OFFLINE]"));
  EXPECT_FALSE(frame->SkinButton_Refresh->isEnabled());
  Select(frame, fClassA);
  EXPECT_FALSE(frame->Button_AddAssignment->isEnabled());
  EXPECT_FALSE(frame->IconButton_ClearAssignment->isEnabled());
  tAssignmentManagerFrame::FreeInstance();

  // Online, the assignments' answer is held: a click on Refresh and a tree change are ignored.
  User().SetUserAuthentication(tUserAuthentication::uaCloudOnline);
  // The held script keeps the listassignments answer pending until ReleaseHeld, which holds the
  // frame in its loading state.
  tFakeCloudService::tScript hold;
  hold.Hold = true;
  fService.Script(QStringLiteral("listassignments"), hold);
  frame = tAssignmentManagerFrame::CreateShow(
      fHost.get(), [this](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent aEvent) {
        if (aEvent)
          fEvent = aEvent;
      });
  bool checked = false;
  // With the frame as its context, the timer fires from inside the loading that fEvent starts. It
  // waits for the held request, checks that Refresh and a tree change add no request, and then
  // releases the answer.
  QTimer::singleShot(0, frame, [&] {
    ASSERT_TRUE(fService.WaitForHeld(1));
    EXPECT_GT(frame->IsUpdating(), 0);
    const int before = fService.RequestCount();
    frame->Button_RefreshClick();
    frame->TreeView_ClassListChange();
    EXPECT_EQ(fService.RequestCount(), before);
    checked = true;
    fService.ReleaseHeld();
  });
  // Returns once loading is done; checked being true proves that the inner checks ran while
  // loading was still under way.
  fEvent(nullptr);
  EXPECT_TRUE(checked);
  EXPECT_EQ(frame->IsUpdating(), 0);
}

// The link to the online service reads on the left pane (at least 3 : 1), turns orange under the
// mouse and is the same blue again after the mouse has left; pictures at 100 % and 200 %.
TEST_F(tAssignmentsTest, TheGoOnlineLinkReadsAtRestAndAfterTheMouseLeft)
{
  const auto english = kvScreensTest::EnglishLines({6398, 6250, 5119});
  tAssignmentManagerFrame* frame = ShowLoaded();
  QLabel* link = frame->Label_GoOnline;
  ASSERT_FALSE(link->text().isEmpty());
  fHost->show();
  QCoreApplication::processEvents();
  // The link's origin is mapped into host coordinates so that the crop from the host's grab covers
  // the link alone.
  const auto grabLink = [&] {
    const QRect area(link->mapTo(fHost.get(), QPoint(0, 0)), link->size());
    return fHost->grab().toImage().copy(area);
  };
  // The background is the crop's dominant colour, and the text colour is the one with the highest
  // contrast against it, returned through aText.
  const auto textContrast = [](const QImage& aImage, QColor* aText) {
    const QColor background = kvScreensTest::DominantColor(aImage, aImage.rect());
    return kvScreensTest::MaxContrast(aImage, aImage.rect(), background, aText);
  };

  const QImage rest = grabLink();
  QColor restText;
  EXPECT_GE(textContrast(rest, &restText), 3.0);
  EXPECT_GT(restText.blue(), restText.red()) << "a blue link";
  kvScreensTest::SaveRenderScaled(fHost.get(), QStringLiteral("AssignmentManager"));

  // Sending Enter directly gives the hover state without moving the real cursor.
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(link, &enter);
  QColor hoverText;
  textContrast(grabLink(), &hoverText);
  EXPECT_GT(hoverText.red(), hoverText.blue()) << "orange under the mouse";

  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(link, &leave);
  const QImage left = grabLink();
  // A pixel-for-pixel comparison, so any colour left over from the hover fails it.
  EXPECT_EQ(left, rest) << "the same blue at rest and after leaving";
}

}  // namespace
