// The course editor window as a teacher uses it: a lesson made, its activity chosen (the setup
// screen appears), titled, cloned, saved, the window emptied and the course reopened from the
// recent files; the window's structure in a grab and renders at 100 % and 200 % to look at.
#include "screens/test_foCourseEditor_Fixture.h"

#include "screens/editors/foCourseEditor_ExSetup.h"
#include "screens/kvScreensRender.h"

#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

using namespace kvCourseEditorTest;

namespace {

TEST_F(tCourseEditorTest, ALessonMadeSavedAndReopened)
{
  tCourseEditorForm& form = Open();
  Key(form, Qt::Key_Insert);
  ASSERT_EQ(form.ListBox_LessonList->Count(), 2);
  ChooseActivity(form, excIntvalId);
  EXPECT_FALSE(form.Rectangle_ExSetup->isHidden());
  QWidget* setupScreen = ExSetupHost::ShownIn(form.Rectangle_ExSetup);
  ASSERT_NE(setupScreen, nullptr);
  EXPECT_FALSE(setupScreen->isHidden());
  EXPECT_GT(setupScreen->height(), 100);

  // A title typed in the properties panel reaches the course when the row is clicked.
  tLessonPropertiesFrame* panel = tLessonPropertiesFrame::Instance();
  ASSERT_NE(panel, nullptr);
  panel->Edit_Title->clear();
  QTest::keyClicks(panel->Edit_Title, "Thirds");
  TListBox* list = form.ListBox_LessonList;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  tCourseLesson* lesson = form.VM().Course().GetModuleList(excNone)[0]->Items(0);
  EXPECT_EQ(lesson->Title(), "Thirds");
  EXPECT_EQ(Rows(form).value(1), "  1.1 Thirds");

  form.Action_LessonClone->trigger();
  EXPECT_EQ(Rows(form), (QStringList{"1: Module 1", "  1.1 Thirds", "  1.2 Thirds (copy)"}));

  // The window's structure: rows of 40 and 28 pixels, the content right of the divider.
  EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 40);
  EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 28);
  EXPECT_EQ(form.Rectangle_Divider->width(), 7);
  EXPECT_EQ(form.Rectangle_Content->x() + form.Rectangle_Divider->width(),
            form.Layout_TopPanel->mapTo(form.Layout_Main, QPoint(0, 0)).x());
  EXPECT_EQ(form.Layout_LessonList->geometry().right() + 1, form.Rectangle_Content->x());
  const QImage shot = form.grab().toImage();
  EXPECT_EQ(shot.size(), form.size() * shot.devicePixelRatio());

  // Ctrl+S on a course never saved: save as, lv71.
  const QString path = fRoot->FilePath("thirds.tut");
  fDialogs.AddFiles({path});
  Key(form, Qt::Key_S);
  ASSERT_TRUE(QFile::exists(path));
  tLessonVersion version = tLessonVersion::lvNotSet;
  ASSERT_NE(tCourseHeader::LoadCreateHeaderFromFile(path, version), nullptr);
  EXPECT_EQ(version, tLessonVersion::lv71);

  // New empties the window without a question.
  fDialogs.Clear();
  form.Action_CourseNew->trigger();
  EXPECT_EQ(fDialogs.Count(), 0);
  EXPECT_EQ(list->Count(), 0);

  // The first recent item reopens it.
  form.MenuItem_Recent[0]->trigger();
  EXPECT_EQ(Rows(form), (QStringList{"1: Module 1", "  1.1 Thirds", "  1.2 Thirds (copy)"}));
  const tCourseModule* module = form.VM().Course().GetModuleList(excNone)[0];
  EXPECT_EQ(module->Items(0)->GetExerciseID(), excIntvalId);
  EXPECT_EQ(module->Items(1)->GetExerciseID(), excIntvalId);

  // Closing asks nothing.
  form.close();
  EXPECT_EQ(fDialogs.Count(), 0);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(tCourseEditorTest, RendersToLookAt)
{
  // Every English text, for a render that is looked at.
  const auto english = tProgStrLines::English();
  tCourseEditorForm& form = Open();
  // The design's client, taller where the screen has room (up to 800).
  const int room = QGuiApplication::primaryScreen()->availableGeometry().height() - 100;
  EXPECT_EQ(form.Layout_Main->size(), QSize(1170, std::clamp(room, 652, 800)));
  EXPECT_EQ(form.Rectangle_Content->width(), 950);
  kvScreensTest::SaveRenderScaled(&form, QStringLiteral("CourseEditor_Empty"));
  form.OpenCourseFile(WriteCourse("render.tut"));
  form.VM().Course().Header().fDescription = QStringLiteral("Scales and chords\nfor the first year");
  form.UpdateCourseLabels();
  Select(form, 2);
  kvScreensTest::SaveRenderScaled(&form, QStringLiteral("CourseEditor_Lesson"));
  form.Action_LessonNew->trigger();
  kvScreensTest::SaveRenderScaled(&form, QStringLiteral("CourseEditor_NewLesson"));
  form.Action_CourseProperties->trigger();
  kvScreensTest::SaveRenderScaled(&form, QStringLiteral("CourseEditor_Properties"));
  SUCCEED();
}

}  // namespace
