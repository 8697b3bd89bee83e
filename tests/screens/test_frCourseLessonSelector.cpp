// The lesson selector: the standard courses listed, the two steps, browsing for a course file,
// the tree's check marks going down only, the details of a lesson, and what the editor reads.
#include "screens/kvScreensFixtures.h"

#include "controls/uCustomListBoxItems.h"
#include "screens/editors/frCourseLessonSelector.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTest>
#include <QTreeWidget>
#include "users/uUserSettings.h"

using namespace kvScreensTest;

namespace {

using enum tExerciseID;

// Fixture that shows the lesson selector on a dark 852 x 645 host and keeps every show/hide
// callback in fCalls.
class tCourseLessonSelectorTest : public tEditorTest
{
protected:
  void SetUp() override
  {
    tEditorTest::SetUp();
    fHost.setObjectName("host");
    fHost.setStyleSheet("#host { background: #101822; }");
    fHost.resize(852, 645);
    fHost.show();
  }
  void TearDown() override
  {
    // The selector is a shared instance; freeing it here keeps one test's course or step from
    // carrying into the next.
    tCourseLessonSelectorFrame::FreeInstance();
    tEditorTest::TearDown();
  }
  tCourseLessonSelectorFrame* Show()
  {
    // Every showing uses the same recording callback; a second Show returns the selector that
    // already exists.
    return tCourseLessonSelectorFrame::CreateShow(&fHost, [this](tSender aSender, bool aShow, bool aAnimate) {
      fCalls.push_back({aSender, aShow, aAnimate});
    });
  }
  struct tCall
  {
    tSender Sender;
    bool Show;
    bool Animate;
  };
  QWidget fHost;
  std::vector<tCall> fCalls;
};

TEST_F(tCourseLessonSelectorTest, ListsTheStandardCoursesThatLoadAndStepsOnWithAChosenOne)
{
  // The broken container is added to the built courses, and reinitialising makes tStandardCourses
  // count all three.
  InstallBuiltCourses();
  // A standard course whose container holds no course: left out, with a warning.
  kvStdCourseTest::tStdConfig broken;
  broken.Prefix = "Broken";
  broken.XmlId = "broken";
  // The container holds only a course config and no course, so it counts as a standard course but
  // fails to load.
  ASSERT_TRUE(WriteZip(ContainerPath("Broken"), {{"Course.config", kvStdCourseTest::StdConfigXml(broken)}}));
  tStandardCourses::UnInitialize();
  tStandardCourses::Initialize();
  ASSERT_EQ(tStandardCourses::Count(), 3);

  // Collects the reports raised while the selector is created; Take gives them back as a list.
  tReports reports;
  tCourseLessonSelectorFrame* selector = Show();
  const QString reported = reports.Take().join("\n");
  EXPECT_TRUE(reported.contains("tCourseLessonSelectorFrame.Create: Standard course not loaded"))
      << reported.toStdString();
  ASSERT_EQ(fCalls.size(), 1u);
  EXPECT_EQ(fCalls[0].Sender, selector);
  EXPECT_TRUE(fCalls[0].Show);
  EXPECT_TRUE(fCalls[0].Animate);
  EXPECT_EQ(selector->Rectangle_Main->parentWidget(), &fHost);

  TListBox* list = selector->ListBox_CourseList;
  // Only the two courses that load are listed, each row 40 high, in the same order as
  // ListedCourses.
  ASSERT_EQ(list->Count(), 2);
  QStringList titles;
  for (int i = 0; i < list->Count(); ++i) {
    titles << list->ListItems(i)->Text();
    EXPECT_EQ(list->ListItems(i)->Height(), 40);
    EXPECT_EQ(selector->ListedCourses()[size_t(i)]->Header().GetTitle(), titles.last());
  }
  EXPECT_TRUE(titles.contains("Ear Training")) << titles.join(", ").toStdString();
  EXPECT_TRUE(titles.contains("Musicianship in Six Weeks"));
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_TRUE(selector->IsCourseChoiceShown());
  EXPECT_EQ(selector->Button_Insert->text(), "Next");
  EXPECT_EQ(selector->Label_ChooseCourse->text(), "Choose a course:");
  EXPECT_EQ(selector->Button_Browse->text(), "Browse...");
  SaveRender(fHost, "LessonSelector_Courses");

  // Nothing selected: Insert does nothing.
  list->SetItemIndex(-1);
  selector->Button_InsertClick();
  EXPECT_TRUE(selector->IsCourseChoiceShown());
  EXPECT_EQ(selector->Course(), nullptr);

  // The Ear Training course: the second step with its modules by exercise.
  list->SetItemIndex(int(titles.indexOf("Ear Training")));
  // Next with a course chosen loads it and moves to the second step, where the same button reads
  // Insert.
  QTest::mouseClick(selector->Button_Insert, Qt::LeftButton);
  EXPECT_FALSE(selector->IsCourseChoiceShown());
  EXPECT_EQ(selector->Button_Insert->text(), "Insert");
  ASSERT_NE(selector->Course(), nullptr);
  EXPECT_EQ(selector->Label_CourseTitle->text(), "Ear Training");
  QTreeWidget* tree = selector->TreeView_FullCourse;
  // A standard course's tree is grouped by exercise: 14 top-level activities, each labelled
  // "Activity " followed by the exercise title.
  ASSERT_EQ(tree->topLevelItemCount(), 14);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "Activity " + gProgStr.ExerciseTitle(excIntvalComp));
  EXPECT_EQ(tree->topLevelItem(3)->text(0), "Activity Chord identification");

  // Checking an activity checks its modules and lessons; only those marks are returned.
  QTreeWidgetItem* chords = tree->topLevelItem(3);
  ASSERT_GT(chords->childCount(), 0);
  chords->setCheckState(0, Qt::Checked);
  EXPECT_EQ(chords->child(0)->checkState(0), Qt::Checked);
  ASSERT_GT(chords->child(0)->childCount(), 0);
  EXPECT_EQ(chords->child(0)->child(0)->checkState(0), Qt::Checked);
  // For each exercise ID the result holds that exercise's modules, each with its own mark and one
  // flag per lesson. An exercise without modules, like excNone here, gives an empty list, and the
  // modules of an unchecked activity stay unchecked.
  std::unique_ptr<tCourseLessonsChecked> checked = selector->GetCheckedLessons();
  ASSERT_NE(checked, nullptr);
  const auto& modules = checked->ModuleLists[excChordId];
  ASSERT_EQ(int(modules.size()), chords->childCount());
  for (const tCourseModuleChecked& module : modules) {
    EXPECT_TRUE(module.Checked);
    for (bool lesson : module.Lessons)
      EXPECT_TRUE(lesson);
  }
  EXPECT_TRUE(checked->ModuleLists[excNone].empty());
  for (const tCourseModuleChecked& module : checked->ModuleLists[excIntvalComp])
    EXPECT_FALSE(module.Checked);

  // A lesson's details.
  tree->setCurrentItem(chords->child(0)->child(1));
  // The titles label and the values label line up line by line. For example, a lesson of 10
  // questions, 0 supplemental and a fail level of 70 shows "10 (+0)", "70 %", a blank line, then
  // the exercise title.
  const tCourseLesson* lesson = selector->Course()->GetModuleList(excChordId)[0]->Items(1);
  EXPECT_EQ(selector->Label_LessonTitle->text(), lesson->GetNumberedTitle());
  EXPECT_TRUE(selector->Label_LessonPropTitles->text().startsWith("Questions:\nFail level:\n\nExercise:\nSettings:"))
      << selector->Label_LessonPropTitles->text().toStdString();
  EXPECT_TRUE(
      selector->Label_LessonPropValues->text().startsWith(QStringLiteral("%1 (+%2)\n%3 %\n\nChord identification\n")
                                                              .arg(lesson->QuestionsInLesson())
                                                              .arg(lesson->SupplementalQuestions())
                                                              .arg(lesson->ResultFailLevel())));
  EXPECT_TRUE(selector->HtPanel_LessonDescription->isVisibleTo(selector->Rectangle_Main));
  SaveRender(fHost, "LessonSelector_ByExercise");

  // Cancel leaves the showing cancelled.
  selector->Button_CancelClick();
  ASSERT_EQ(fCalls.size(), 2u);
  EXPECT_FALSE(fCalls[1].Show);
  EXPECT_TRUE(fCalls[1].Animate);
  EXPECT_EQ(selector->ModalResult(), mrCancel);

  // The next showing starts again in the first step, without a course.
  EXPECT_EQ(Show(), selector);
  EXPECT_TRUE(selector->IsCourseChoiceShown());
  EXPECT_EQ(selector->Course(), nullptr);
  EXPECT_EQ(selector->GetCheckedLessons(), nullptr);
}

TEST_F(tCourseLessonSelectorTest, BrowsingForACourseFileAndCheckingItsLessons)
{
  // No courses are built for this test, so the list stays empty and Insert has nothing to move on
  // with.
  tStandardCourses::Initialize();
  tFileCourse course;
  FillEar(course, "Ear");
  course.GetModuleList(excNone)[0]->Items(0)->SetTitle("A & B");
  course.GetModuleList(excNone)[0]->Items(1)->SetOption(tLessonOption::loInstructionLesson, true);
  const QString path = SaveCourseFile(course, "ear.tut");
  // A file with a course's extension but no course in it, used to check that a failed load keeps
  // the first step.
  const QString junk = fRoot->FilePath("junk.tut");
  ASSERT_TRUE(WriteFileBytes(junk, "not a course"));

  tReports reports;
  tCourseLessonSelectorFrame* selector = Show();
  EXPECT_EQ(selector->ListBox_CourseList->Count(), 0);
  selector->Button_InsertClick();  // no course to choose
  EXPECT_TRUE(selector->IsCourseChoiceShown());

  // Cancelled, and a file that is no course: still the first step.
  reports.fDialogs.AddFiles({});
  selector->Button_BrowseClick();
  EXPECT_TRUE(selector->IsCourseChoiceShown());
  reports.fDialogs.AddFiles({junk});
  selector->Button_BrowseClick();
  EXPECT_TRUE(selector->IsCourseChoiceShown());
  EXPECT_EQ(selector->Course(), nullptr);

  // A valid course file loads and moves to the second step. The dialog was an open dialog, and the
  // file's folder, with a trailing slash, becomes the last directory.
  reports.fDialogs.AddFiles({path});
  selector->Button_BrowseClick();
  ASSERT_FALSE(selector->IsCourseChoiceShown());
  const auto request = reports.fDialogs.Last().File;
  EXPECT_EQ(request.Title, "Choose a course");
  EXPECT_FALSE(request.Save);
  if (gUserSettings) {
    EXPECT_EQ(gUserSettings->GetLastDir(true), fRoot->Path() + "/");
  }
  ASSERT_NE(selector->Course(), nullptr);
  EXPECT_EQ(selector->Course()->GetFilePath(), path);

  QTreeWidget* tree = selector->TreeView_FullCourse;
  // A file course's tree lists its modules at the top, numbered "1.", with their lessons numbered
  // "1.1" below them.
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* scales = tree->topLevelItem(0);
  EXPECT_EQ(scales->text(0), "1. Scales");
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "2. Module 2");
  ASSERT_EQ(scales->childCount(), 2);
  EXPECT_EQ(scales->child(0)->text(0), "1.1 A & B");

  // Checking a module checks its lessons; unchecking a lesson leaves the module checked.
  scales->setCheckState(0, Qt::Checked);
  EXPECT_EQ(scales->child(1)->checkState(0), Qt::Checked);
  scales->child(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(scales->checkState(0), Qt::Checked);
  std::unique_ptr<tCourseLessonsChecked> checked = selector->GetCheckedLessons();
  ASSERT_NE(checked, nullptr);
  const auto& modules = checked->ModuleLists[excNone];
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_TRUE(modules[0].Checked);
  EXPECT_EQ(modules[0].Lessons, (std::vector<bool>{false, true}));
  EXPECT_FALSE(modules[1].Checked);

  // Details: "&" shown once; an instruction lesson shows its mark instead of counts.
  tree->setCurrentItem(scales->child(0));
  EXPECT_EQ(selector->Label_LessonTitle->text(), "1.1 A & B");
  EXPECT_FALSE(selector->Label_InstructionLesson->isVisibleTo(selector->Rectangle_Main));
  tree->setCurrentItem(scales->child(1));
  EXPECT_TRUE(selector->Label_InstructionLesson->isVisibleTo(selector->Rectangle_Main));
  EXPECT_TRUE(selector->Label_LessonPropTitles->text().startsWith("Exercise:\nSettings:"));
  // Choosing a module shows its title without a number and hides the description panel.
  tree->setCurrentItem(scales);
  EXPECT_EQ(selector->Label_LessonTitle->text(), "Scales");
  EXPECT_FALSE(selector->HtPanel_LessonDescription->isVisibleTo(selector->Rectangle_Main));
  SaveRender(fHost, "LessonSelector_Mixed");

  // Insert in the second step ends the showing with OK.
  QTest::mouseClick(selector->Button_Insert, Qt::LeftButton);
  EXPECT_EQ(selector->ModalResult(), mrOk);
  ASSERT_EQ(fCalls.size(), 2u);
  EXPECT_FALSE(fCalls[1].Show);
}

}  // namespace
