// The course editor's pieces together: a lesson edited in the properties panel, the course saved
// and opened again, its lesson plan from the shipped template, and the lesson taken into a second
// course through the lesson selector.
#include "screens/kvScreensFixtures.h"

#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCustomListBoxItems.h"
#include "screens/editors/frCourseEditLesson.h"
#include "screens/editors/frCourseLessonSelector.h"
#include "support/kvRecordingLauncher.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace kvScreensTest;

namespace {

using enum tExerciseID;

class tCourseEditorEndToEndTest : public tEditorTest
{
protected:
  void TearDown() override
  {
    // Both panels are single instances kept between uses, so they are freed here and the next test
    // builds them anew; row animation is turned back on because the test turns it off.
    tLessonPropertiesFrame::FreeInstance();
    tCourseLessonSelectorFrame::FreeInstance();
    tLessonPropertiesFrame::SetAnimateRows(true);
    tEditorTest::TearDown();
  }
};

TEST_F(tCourseEditorEndToEndTest, ALessonEditedSavedPlannedAndTakenIntoAnotherCourse)
{
  tLessonPropertiesFrame::SetAnimateRows(false);
  tRecordingLauncher launcher;
  tReports reports;
  tProgStrLines lines{{388, "By hand"}, {5194, "When right"}, {5193, "Always"}, {558, "Student"}, {570, "Lesson sets"}};
  tStandardCourses::Initialize();
  // The lesson plan is built from a template in the program folder's ReportTemplates, so the
  // shipped template is copied there before the report is made.
  QDir().mkpath(gPath.ProgramFolder() + "ReportTemplates");
  ASSERT_TRUE(QFile::copy(KV_RESOURCES_DIR "/ReportTemplates/WorkbookLessonPlan.html",
                          gPath.ProgramFolder() + "ReportTemplates/WorkbookLessonPlan.html"));

  // A new course with one interval lesson in one module.
  tVMCourseEditor editor;
  editor.NewCourse();
  tCourse& course = editor.Course();
  course.Header().fTitle = "Intervals";
  tCourseModuleList& list = course.GetModuleList(excNone);
  list.AddModule(std::make_unique<tCourseModule>(0, excNone, "Steps"));
  auto created = tCourseLesson::CreateForExercise(excIntvalId);
  // Module index 0 makes AddLesson place the lesson in "Steps", which is why module->Items(0)
  // below is this lesson.
  created->SetModuleIndex(0);
  course.AddLesson(std::move(created));
  tCourseModule* module = list[0];
  tCourseLesson* lesson = module->Items(0);

  // The editor works on a copy of the lesson.
  QWidget host;
  host.resize(937, 409);
  host.show();
  // The panel edits this copy, and the course's lesson changes only when Assign takes the copy's
  // values after SaveDataToLesson.
  std::unique_ptr<tCourseLesson> copy = tCourseLesson::Create(lesson);
  tLessonPropertiesFrame* panel = tLessonPropertiesFrame::CreateShow(&host, copy.get(), module);
  QTest::keyClicks(panel->Edit_Title, "Seconds & thirds");
  // Selecting master row 117 brings up the stepper 118 that the next line sets; after reopening,
  // both the fail level and the correct level are expected at 95.
  panel->ListBox_MasterList->SetItemIndex(panel->MasterRow(117)->Index());
  panel->Stepper(118)->SetValue(95);
  panel->ListBox_MasterList->SetItemIndex(panel->MasterRow(101)->Index());
  const tLessonPropertiesFrame::tSettingRow* next = panel->SettingRow(105);
  ASSERT_NE(next, nullptr);
  // Clicking 8 px from the left at mid height hits the box of the Forced check, as a user would.
  QTest::mouseClick(next->Forced, Qt::LeftButton, {}, QPoint(8, next->Forced->height() / 2));
  ASSERT_TRUE(next->Forced->isChecked());
  next->Choice->SetItemIndex(1);
  // The ID of the chosen item, not its index, is what the reopened lesson stores under setting
  // 106.
  const int secondChoice = next->Choice->GetSelectedID();
  panel->SaveDataToLesson();
  lesson->Assign(*copy, true);
  // Without this flag the editor would not take the course as changed; the check after
  // SaveAsCourse expects it cleared.
  editor.SetCourseChanged(true);

  // Saved as a new file and opened again.
  ASSERT_TRUE(editor.SaveCoursePreCheck());
  const QString path = fRoot->FilePath("intervals.tut");
  ASSERT_TRUE(editor.SaveAsCourse(path, tCourseHeader::GetSaveLessonVersion()));
  EXPECT_FALSE(editor.CourseChanged());
  tVMCourseEditor reopened;
  ASSERT_TRUE(reopened.OpenCourse(path));
  const tCourseLesson* loaded = reopened.Course().GetModuleList(excNone)[0]->Items(0);
  EXPECT_EQ(loaded->Title(), "Seconds & thirds");
  EXPECT_EQ(loaded->ResultFailLevel(), 95);
  EXPECT_EQ(loaded->ResultCorrectLevel(), 95);
  // Once it is forced, setting 105 no longer holds the user-may-choose state.
  EXPECT_NE(loaded->GetSettingInteger(105), int(Ord(tControlSettingState::cssUserMayChoose)));
  EXPECT_EQ(loaded->GetSettingInteger(106), secondChoice);

  // The lesson plan from the shipped template.
  const QString plan = reopened.CreateCourseOverviewReport();
  ASSERT_FALSE(plan.isEmpty());
  const QString page = QString::fromUtf8(ReadFileBytes(plan));
  // In the HTML the title's ampersand appears escaped, numbered 1.1 for module 1, lesson 1.
  EXPECT_TRUE(page.contains("1.1 Seconds &amp; thirds")) << page.toStdString();
  EXPECT_TRUE(page.contains("1: Steps"));
  // Making the plan opens it once through the recording launcher.
  EXPECT_EQ(launcher.fUrls.size(), 1);

  // The selector, browsing to that file, takes module 1 into a second course.
  QWidget selectorHost;
  selectorHost.resize(852, 645);
  bool hidden = false;
  tCourseLessonSelectorFrame* selector =
      tCourseLessonSelectorFrame::CreateShow(&selectorHost, [&](tSender, bool aShow, bool) { hidden = !aShow; });
  // The fake file dialog answers the Browse click with the saved course's path.
  reports.fDialogs.AddFiles({path});
  selector->Button_BrowseClick();
  ASSERT_NE(selector->Course(), nullptr);
  QTreeWidget* tree = selector->TreeView_FullCourse;
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  // Checking the module's top-level item marks its lesson for import.
  tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
  selector->Button_InsertClick();
  ASSERT_TRUE(hidden);
  ASSERT_EQ(selector->ModalResult(), mrOk);
  std::unique_ptr<tCourseLessonsChecked> checked = selector->GetCheckedLessons();
  ASSERT_NE(checked, nullptr);

  tVMCourseEditor second;
  second.NewCourse();
  second.Course().ImportLessonsFromCourse(*selector->Course(), *checked, -1);
  const tCourseModuleList& target = second.Course().GetModuleList(excNone);
  ASSERT_EQ(target.Count(), 1);
  ASSERT_EQ(target[0]->Count(), 1);
  EXPECT_EQ(target[0]->Items(0)->Title(), "Seconds & thirds");
  EXPECT_EQ(target[0]->Items(0)->ResultFailLevel(), 95);
  EXPECT_EQ(target[0]->Items(0)->GetExerciseID(), excIntvalId);
  // No report or message was raised at any point in the run.
  EXPECT_EQ(reports.Take(), QStringList());
}

}  // namespace
