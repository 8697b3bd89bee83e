// The home screen's lesson tree: entries and numbering, the marked lesson's details, bringing it
// into view, module clicks, double click, and the pass-state symbols.
#include "app/kvHomeFrameTestEnv.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uProgStr.h"
#include "users/uResults.h"

#include <QScrollBar>
#include <gtest/gtest.h>

using namespace kvHomeScreenTest;

namespace {

using enum tExerciseID;

class tHomeFrameTreeTest : public tHomeFrameTest
{
protected:
  // A mixed course of modules with the given lesson counts; option bit 0 (numbering) as given.
  QString WriteModules(const std::vector<int>& aLessons, bool aNumbered)
  {
    tFileCourse course;
    course.Header().InitNewCourse("Teacher");
    course.Header().fTitle = "Tree";
    course.Header().fOrganizeType = tOrganizeType::ttOrganizeMixedMode;
    if (!aNumbered)
      course.Header().fOptions = uint16_t(course.Header().fOptions & ~1u);
    tCourseModuleList& list = course.GetModuleList(excNone);
    for (size_t m = 0; m < aLessons.size(); ++m) {
      list.AddModule(std::make_unique<tCourseModule>(int(m), excNone, QStringLiteral("Module %1").arg(m + 1)));
      for (int l = 0; l < aLessons[m]; ++l) {
        auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
        lesson->SetTitle(QStringLiteral("Lesson %1.%2").arg(m + 1).arg(l + 1));
        lesson->SetQuestionsInLesson(1);
        lesson->SetModuleIndex(int16_t(m));
        list.AddLesson(std::move(lesson));
      }
    }
    course.SetHeaderFromModules();
    const QString path = fRoot->FilePath(QStringLiteral("tree.tut"));
    // The header's options are stored from lv72 on.
    EXPECT_TRUE(course.SaveToFile(path, tLessonVersion::lv72));
    SetOwnCourse(path);
    return path;
  }
  // The own course on the lesson step.
  void OpenOwnCourse()
  {
    CreateFrame();
    ClickEntry(EntryIndexOf(tCourseType::ctUserAssigned));
    ASSERT_EQ(Frame().LessonSelectionStep(), tLessonSelectionStep::lsLesson);
  }
  // Selects a lesson in the model and rebuilds the tree as a list refresh does.
  void SelectLesson(int aModule, int aLesson)
  {
    VM().SetLessonClicked(aModule, aLesson, true);
    VM().UpdateSelectedLesson();
  }
  QTreeWidget* Tree() { return Frame().TreeView_Lesson; }
  tMyTreeViewItem* TopEntry(int aIndex) { return dynamic_cast<tMyTreeViewItem*>(Tree()->topLevelItem(aIndex)); }
  tMyTreeViewItem* Child(int aModuleEntry, int aLesson)
  {
    return dynamic_cast<tMyTreeViewItem*>(Tree()->topLevelItem(aModuleEntry)->child(aLesson));
  }
  static bool DetailsShown(tMyTreeViewItem* aEntry)
  {
    return aEntry->HasMarks() && aEntry->DetailsShown();
  }
  // The entries whose details text is shown, as "module" or "module.lesson" (entry positions).
  QStringList ShownDetails()
  {
    QStringList shown;
    for (int m = 0; m < Tree()->topLevelItemCount(); ++m) {
      if (DetailsShown(TopEntry(m)))
        shown << QString::number(m);
      for (int l = 0; l < Tree()->topLevelItem(m)->childCount(); ++l)
        if (DetailsShown(Child(m, l)))
          shown << QStringLiteral("%1.%2").arg(m).arg(l);
    }
    return shown;
  }
  void SaveResult(int aModule, int aLesson, int aCorrect)
  {
    tTrainingModeItem* item = Entry(EntryIndexOf(tCourseType::ctUserAssigned))->Item;
    auto result = std::make_unique<tResultInfo>();
    tExerciseType type;
    type.SetFromExerciseID(excIntvalId, tExSourceMaterial::esmNotSet);
    result->SetExerciseType(type);
    result->InitCourseResult(item->CourseHeader()->GetUniqueCourseID(), aModule, aLesson, -1, "Tree", "Module",
                             "Lesson");
    result->SetScore(float(aCorrect) * 100.0f / 15);
    result->SetQuestionsAnswered(15);
    result->SetQuestionsInLesson(15);
    result->SetDateTime(46000);
    result->SetPassLevels(95, 90);
    result->SetDurationS(60);
    result->SetAnswerDurationS(30);
    result->SetUserID(User().UserID());
    ASSERT_TRUE(gResultsLoginUser->SaveResult(*result));
  }
};

TEST_F(tHomeFrameTreeTest, EntriesAndNumbering)
{
  struct tCase
  {
    bool Numbered;
    QStringList Modules;
  };
  for (const tCase& c : {tCase{true, {"1: Module 1", "3: Module 3"}}, tCase{false, {"Module 1", "Module 3"}}}) {
    WriteModules({2, 0, 1}, c.Numbered);
    gCourseCache.Clear();
    OpenOwnCourse();
    QStringList modules;
    for (int m = 0; m < Tree()->topLevelItemCount(); ++m)
      modules << TopEntry(m)->text(0).trimmed();
    EXPECT_EQ(modules, c.Modules);
    // Four blanks make room for the symbol; lessons carry their numbered titles.
    EXPECT_TRUE(TopEntry(0)->text(0).startsWith("    "));
    EXPECT_EQ(Child(0, 1)->text(0), "    " + Child(0, 1)->TagLesson->GetNumberedTitle());
    EXPECT_EQ(TopEntry(1)->ModuleIndex, 2);
    EXPECT_EQ(TopEntry(1)->childCount(), 1);
    fFrame.reset();
    Mode().DeleteCourseMode(tCourseType::ctUserAssigned);
  }
}

TEST_F(tHomeFrameTreeTest, OnlyTheMarkedLessonAndItsModuleShowDetails)
{
  WriteModules({2, 2, 2}, true);
  OpenOwnCourse();
  tHomeScreenFrame& f = Frame();
  // Nothing selected: no mark, no details, no delayed selection.
  VM().OnUpdateLessonList(&VM(), -1, -1, nullptr);
  EXPECT_EQ(f.SelectedLessonItem(), nullptr);
  EXPECT_TRUE(ShownDetails().isEmpty());
  QTest::qWait(30);
  EXPECT_EQ(Tree()->currentItem(), nullptr);
  // A lesson of the second module.
  SaveResult(1, 1, 15);
  SaveResult(0, 0, 15);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyUpdateOrganizedResults);
  SelectLesson(1, 1);
  ASSERT_NE(f.SelectedLessonItem(), nullptr);
  EXPECT_EQ(f.SelectedLessonItem(), Child(1, 1));
  EXPECT_EQ(ShownDetails(), (QStringList{"1", "1.1"}));
  EXPECT_TRUE(Child(1, 1)->DetailsText().contains("100"));
  // Another lesson by a click: the details move with the mark.
  Tree()->expandAll();
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(Child(0, 1)).center());
  EXPECT_EQ(f.SelectedLessonItem(), Child(0, 1));
  EXPECT_EQ(ShownDetails(), (QStringList{"0", "0.1"}));
  EXPECT_EQ(Mode().Items(Mode().SelectedCourseIndex())->SelectedLesson().Module, 0);
  EXPECT_EQ(Mode().Items(Mode().SelectedCourseIndex())->SelectedLesson().Lesson, 1);
}

TEST_F(tHomeFrameTreeTest, MarkedLessonIsBroughtIntoView)
{
  // Twelve modules of two lessons, then one of 60: an early lesson of the long module fits the
  // tree together with its heading, a later one does not.
  std::vector<int> lessons(12, 2);
  lessons.push_back(60);
  WriteModules(lessons, true);
  OpenOwnCourse();
  tHomeScreenFrame& f = Frame();
  SelectLesson(12, 3);
  QTest::qWait(40);
  tMyTreeViewItem* module = TopEntry(12);
  ASSERT_TRUE(module->isExpanded());
  EXPECT_EQ(Tree()->currentItem(), Child(12, 3));
  EXPECT_EQ(Tree()->visualItemRect(module).y(), 0);
  EXPECT_TRUE(Tree()->viewport()->rect().contains(Tree()->visualItemRect(Child(12, 3))));
  // Lesson 31 of the long module: at the top.
  SelectLesson(12, 30);
  QTest::qWait(40);
  EXPECT_EQ(f.SelectedLessonItem(), Child(12, 30));
  EXPECT_EQ(Tree()->visualItemRect(Child(12, 30)).y(), 0);
  // The scrolling rules by number: ScrollTreeBy(0, 2000) goes to the top, (0, -y) brings y up.
  f.ScrollTreeBy(0, 2000);
  EXPECT_EQ(Tree()->verticalScrollBar()->value(), 0);
  f.ScrollTreeBy(0, -f.TreeItemY(module));
  EXPECT_EQ(Tree()->visualItemRect(module).y(), 0);
}

TEST_F(tHomeFrameTreeTest, ModuleClicksOpenAndCloseDoubleClickBegins)
{
  WriteModules({2, 3}, true);
  OpenOwnCourse();
  tHomeScreenFrame& f = Frame();
  SelectLesson(0, 1);
  QTest::qWait(30);
  tMyTreeViewItem* first = TopEntry(0);
  tMyTreeViewItem* second = TopEntry(1);
  ASSERT_TRUE(first->isExpanded());
  // A click on the open module closes it; the mark stays.
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(first).center());
  EXPECT_FALSE(first->isExpanded());
  EXPECT_EQ(f.SelectedLessonItem(), Child(0, 1));
  EXPECT_EQ(Tree()->currentItem(), Child(0, 1));
  // A click on a closed module opens it and selects its first lesson in the model.
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(second).center());
  EXPECT_TRUE(second->isExpanded());
  EXPECT_EQ(f.SelectedLessonItem(), Child(1, 0));
  EXPECT_EQ(Mode().Items(Mode().SelectedCourseIndex())->SelectedLesson().Module, 1);
  EXPECT_EQ(Mode().Items(Mode().SelectedCourseIndex())->SelectedLesson().Lesson, 0);
  // Wrong senders are internal warnings.
  f.TreeView_LessonItemClick(nullptr);
  f.TreeView_LessonItemClick(second);
  EXPECT_TRUE(MessagesContain("aSender not tMyTreeViewItem"));
  EXPECT_TRUE(MessagesContain("TagObject not tCourseLesson"));
  // A double click on a lesson begins it.
  const int before = fPrepared + int(fScreens.size());
  const QPoint lesson = Tree()->visualItemRect(Child(1, 2)).center();
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, lesson);
  EXPECT_EQ(fPrepared + int(fScreens.size()), before);
  QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, lesson);
  EXPECT_EQ(f.SelectedLessonItem(), Child(1, 2));
  EXPECT_GT(fPrepared + int(fScreens.size()), before);
}

TEST_F(tHomeFrameTreeTest, FailedLessonShowsAnOrangeArrowPassedAGreenTick)
{
  WriteModules({3}, true);
  OpenOwnCourse();
  SaveResult(0, 0, 10);  // 67 %: failed
  SaveResult(0, 1, 15);  // passed
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyUpdateOrganizedResults);
  SelectLesson(0, 2);
  QTest::qWait(30);
  struct tCase
  {
    int Lesson;
    tVectorSymbolID Symbol;
    bool Orange, Green;
  };
  for (const tCase& c :
       {tCase{0, tVectorSymbolID::vsArrowRight, true, false}, tCase{1, tVectorSymbolID::vsCorrect, false, true},
        tCase{2, tVectorSymbolID::vsNone, false, false}}) {
    tMyTreeViewItem* entry = Child(0, c.Lesson);
    ASSERT_TRUE(entry->HasMarks());
    EXPECT_EQ(entry->SymbolID(), c.Symbol) << c.Lesson;
    // The symbol as the tree paints it: the first 18 pixels of the entry's cell.
    const QRect cell = Tree()->visualItemRect(entry);
    const QImage image = Tree()->viewport()->grab(QRect(cell.left(), cell.top(), 18, cell.height())).toImage();
    int orange = 0;
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor p = image.pixelColor(x, y);
        orange += p.red() > 200 && p.green() > 120 && p.green() < 200 && p.blue() < 80 ? 1 : 0;
        green += p.green() > 180 && p.red() < 190 && p.blue() < 190 && p.green() - p.red() > 40 ? 1 : 0;
      }
    EXPECT_EQ(orange > 5, c.Orange) << c.Lesson << " orange pixels " << orange;
    EXPECT_EQ(green > 5, c.Green) << c.Lesson << " green pixels " << green;
  }
}

// The marked lesson's text stands where it stands unmarked: its number level with the numbers of
// the lessons above and below it.
TEST_F(tHomeFrameTreeTest, MarkingALessonDoesNotMoveItsText)
{
  WriteModules({3}, true);
  OpenOwnCourse();
  // Where the white text of an entry begins, right of its symbol's place.
  const auto textLeft = [this](int aLesson) {
    const QRect cell = Tree()->visualItemRect(Child(0, aLesson));
    const QImage image = Tree()->viewport()->grab(cell).toImage();
    int left = -1;
    for (int x = 18; x < image.width() && left < 0; ++x)
      for (int y = 0; y < image.height() && left < 0; ++y) {
        const QColor p = image.pixelColor(x, y);
        if (std::min({p.red(), p.green(), p.blue()}) > 150)
          left = x;
      }
    return left;
  };
  // The second lesson unmarked, then marked: its text does not move.
  SelectLesson(0, 0);
  QTest::qWait(30);
  ASSERT_EQ(Frame().SelectedLessonItem(), Child(0, 0));
  const int unmarked = textLeft(1);
  ASSERT_GT(unmarked, 0);
  SelectLesson(0, 1);
  QTest::qWait(30);
  ASSERT_EQ(Frame().SelectedLessonItem(), Child(0, 1));
  EXPECT_EQ(textLeft(1), unmarked) << "the marked lesson's text moved";
}

}  // namespace
