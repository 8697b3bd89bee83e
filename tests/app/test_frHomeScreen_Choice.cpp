// The home screen's training-mode list and the steps of the lesson choice: placement rules, the
// entries' extra functions and hints, the steps by the course's organisation, activity tiles and
// the course description.
#include "app/kvHomeFrameTestEnv.h"
#include "screens/kvPixelContrast.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uHelpHints.h"
#include "foundation/uBaseUtils_Widgets.h"
#include "foundation/uProgStr.h"
#include "users/uCourseStates.h"

#include <QFile>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace kvHomeScreenTest;

namespace {

using enum tExerciseID;

class tHomeFrameChoiceTest : public tHomeFrameTest
{
protected:
  static int HelpStringID(QWidget* aControl)
  {
    const tHelpTopicDataArray topics = tHelpTopics::GetControlTopics(aControl);
    return topics.empty() ? -1 : topics.front().fProgStringID;
  }
  static QString HelpText(QWidget* aControl)
  {
    const tHelpTopicDataArray topics = tHelpTopics::GetControlTopics(aControl);
    return topics.empty() ? QString() : topics.front().GetHelpHintStr();
  }
};

// ---- Placement rules -----------------------------------------------------------------------

TEST(tHomeScreenPlacement, ModeListFillsThePage)
{
  struct tCase
  {
    int Count;
    bool TeacherSwitch;
    QRectF List;
    double ItemHeight, FontSize;
  };
  const tCase cases[] = {
      // Ten modes: the room (659 - 140) divided by ten, truncated; the font shrinks below 60.
      {10, false, QRectF(299.6, 140, 644.4, 519), 51, 29.75},
      // Three: capped at 88, the list a fifth of the room left over lower.
      {3, false, QRectF(299.6, 191, 644.4, 468), 88, 35},
      // Six: 86 each, the font at full size.
      {6, false, QRectF(299.6, 140, 644.4, 519), 86, 35},
      // The teacher switch takes another 88 from the bottom.
      {10, true, QRectF(299.6, 140, 644.4, 431), 43, 25.083333333333332},
  };
  for (const tCase& c : cases) {
    const auto p = tHomeScreenFrame::PlaceModeList(c.Count, 140, 1024, 750, c.TeacherSwitch);
    EXPECT_EQ(p.List, c.List) << c.Count;
    EXPECT_DOUBLE_EQ(p.ItemHeight, c.ItemHeight) << c.Count;
    EXPECT_DOUBLE_EQ(p.FontSize, c.FontSize) << c.Count;
    EXPECT_DOUBLE_EQ(p.Scale, c.FontSize / 35) << c.Count;
  }
  // A wide page: at most 1000 wide.
  EXPECT_DOUBLE_EQ(tHomeScreenFrame::PlaceModeList(4, 140, 3000, 750, false).List.width(), 1000);
  // The config button: a square of the item height right under the last entry.
  EXPECT_EQ(tHomeScreenFrame::TrainingModeConfigRect(QRectF(299.6, 140, 644.4, 519), 51, 10),
            QRectF(299.6 + (88.0 / 51 - 1) * 8, 650, 51, 51));
  EXPECT_EQ(tHomeScreenFrame::TrainingModeConfigRect(QRectF(299.6, 191, 644.4, 468), 88, 3),
            QRectF(299.6, 455, 88, 88));
  // Caption margin and the extra button's width (never narrower than the entry is high).
  EXPECT_DOUBLE_EQ(tHomeScreenFrame::LabelLeftMargin(1), 66);
  EXPECT_DOUBLE_EQ(tHomeScreenFrame::LabelLeftMargin(0.85), 58.5);
  EXPECT_DOUBLE_EQ(tHomeScreenFrame::CustomButtonWidth(644.4, 66, 1, 300, 88), 644.4 - 376);
  EXPECT_DOUBLE_EQ(tHomeScreenFrame::CustomButtonWidth(644.4, 66, 1, 600, 88), 88);
}

TEST(tHomeScreenPlacement, CourseIconAndDescription)
{
  // A title 300 x 36 in the label at (100, 62, 825 x 42) of a 1024 page; the button 32 x 32.
  const auto p = tHomeScreenFrame::PlaceCourseIcon(QRectF(100, 62, 825, 42), QSizeF(300, 36), 1024, QSizeF(32, 32));
  EXPECT_EQ(p.Icon, QRectF(362 - 36 - 8, 65, 36, 36));
  EXPECT_EQ(p.DescriptionButton, QPointF(362 + 300 + 8, 67));
  EXPECT_TRUE(
      tHomeScreenFrame::PlaceCourseIcon(QRectF(100, 62, 825, 42), QSizeF(0, 36), 1024, QSizeF(32, 32)).Icon.isEmpty());
  // The description callout: text + 40, cut at the page's bottom.
  EXPECT_DOUBLE_EQ(tHomeScreenFrame::CourseDescriptionHeight(120, 200, 750), 240);
  EXPECT_DOUBLE_EQ(tHomeScreenFrame::CourseDescriptionHeight(120, 900, 750), 630);
}

// ---- The list ------------------------------------------------------------------------------

TEST_F(tHomeFrameChoiceTest, EntriesFollowTheRulesOnTheDesignPage)
{
  SetPersonalCourse(WriteByExerciseCourse("p.tut", "Intervals and chords"));
  WriteMixedOwnCourse();
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  const int n = EntryCount();
  ASSERT_EQ(n, VM().TrainingMode().Count());
  const auto p = tHomeScreenFrame::PlaceModeList(n, 140, 1024, 750, false);
  EXPECT_EQ(f.ListBox_TrainingMode->geometry(),
            QRect(qRound(p.List.x()), qRound(p.List.y()), qRound(p.List.width()), qRound(p.List.height())));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(Entry(i)->height(), int(p.ItemHeight)) << i;
    EXPECT_EQ(Entry(i)->CustomLabel()->font().pixelSize(), qRound(p.FontSize)) << i;
    EXPECT_EQ(Entry(i)->CustomLabel()->x(), qRound(tHomeScreenFrame::LabelLeftMargin(p.Scale))) << i;
    EXPECT_FALSE(Entry(i)->Bitmap.isNull()) << i;
  }
  const QRectF config = tHomeScreenFrame::TrainingModeConfigRect(p.List, p.ItemHeight, n);
  EXPECT_EQ(f.Button_TrainingModeConfig->geometry(),
            QRect(qRound(config.x()), qRound(config.y()), qRound(config.width()), qRound(config.height())));
  EXPECT_EQ(f.Button_TrainingModeConfig->width(), f.Button_TrainingModeConfig->height());
  // The own course's bin button fills the entry from the end of its caption.
  tHomeModeListItem* own = Entry(EntryIndexOf(tCourseType::ctUserAssigned));
  ASSERT_NE(own->CustomButton(), nullptr);
  const double tw = tLabelMeasure::GetLabelTextWidth(own->CustomLabel());
  EXPECT_EQ(own->CustomButton()->width(),
            qRound(tHomeScreenFrame::CustomButtonWidth(p.List.width(), tHomeScreenFrame::LabelLeftMargin(p.Scale),
                                                       p.Scale, tw, p.ItemHeight)));
}

TEST_F(tHomeFrameChoiceTest, TenModesShrinkTheEntriesAndTheirFont)
{
  // Two standard courses, a personal, an own and five class courses, the customized exercises.
  SetPersonalCourse(WriteByExerciseCourse("p.tut", "Personal"));
  WriteMixedOwnCourse();
  for (int c = 0; c < 5; ++c)
    SetClassCourse(WriteCourse(QStringLiteral("c%1.tut").arg(c), QStringLiteral("Class work %1").arg(c), {{}}), 100 + c,
                   QStringLiteral("Class %1").arg(c));
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  ASSERT_EQ(EntryCount(), 10);
  EXPECT_EQ(f.ListBox_TrainingMode->geometry(), QRect(300, 140, 644, 519));
  for (int i = 0; i < EntryCount(); ++i) {
    EXPECT_EQ(Entry(i)->height(), 51) << i;
    EXPECT_DOUBLE_EQ(Entry(i)->property("FontSize").toDouble(), 29.75) << i;
  }
  // The config button right under the last entry, a square of the item height.
  EXPECT_EQ(f.Button_TrainingModeConfig->geometry(), QRect(qRound(299.6 + (88.0 / 51 - 1) * 8), 650, 51, 51));
  // Entries stack without gaps.
  for (int i = 1; i < EntryCount(); ++i)
    EXPECT_EQ(Entry(i)->geometry().y(), Entry(i - 1)->geometry().y() + 51) << i;
}

TEST_F(tHomeFrameChoiceTest, OwnCourseWhoseFileIsGone)
{
  const QString path = WriteMixedOwnCourse();
  ASSERT_TRUE(QFile::remove(path));
  gCourseCache.Clear();
  CreateFrame();
  const int index = EntryIndexOf(tCourseType::ctUserAssigned);
  ASSERT_GE(index, 0);
  tHomeModeListItem* entry = Entry(index);
  EXPECT_FALSE(entry->Item->Enabled());
  EXPECT_TRUE(entry->isEnabled());
  EXPECT_TRUE(entry->CustomLabel()->isEnabled());
  EXPECT_TRUE(entry->ErrorMode());
  // Its label tells where the file was.
  ClickEntry(index);
  const std::vector<QString> alerts = Alerts();
  ASSERT_FALSE(alerts.empty());
  EXPECT_TRUE(alerts.back().contains(path)) << alerts.back().toStdString();
  EXPECT_EQ(Frame().LessonSelectionStep(), tLessonSelectionStep::lsTrainingMode);
  // The bin turns red under the mouse and removes the course.
  tCtrlSkinBtnIcon* bin = entry->CustomButton();
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(bin->VectorSymbolID(), tVectorSymbolID::vsBin);
  EXPECT_EQ(bin->SkinBtnHost()->TextSettings()->GetStateColor(tSkinState::bsHover), 0xFFFF0000u);
  const int before = EntryCount();
  QTest::mouseClick(bin, Qt::LeftButton, {}, QPoint(bin->width() - 20, bin->height() / 2));
  EXPECT_EQ(Mode().CourseUserAssigned(), nullptr);
  QTest::qWait(50);
  EXPECT_EQ(EntryCount(), before - 1);
  EXPECT_EQ(EntryIndexOf(tCourseType::ctUserAssigned), -1);
}

TEST_F(tHomeFrameChoiceTest, NewAssignmentFlagAndEntryHints)
{
  SetPersonalCourse(WriteCourse("p.tut", "New work", {{}}, "<p>Work for this week.</p>"));
  Mode()
      .GetItemByCourseType(tCourseType::ctPersonalAssigned,
                           tAssignmentTypeID::AssignmentPersonal(User().CloudUsername()))
      ->SetStateStatus(tCourseStateStatus::cssIsNew);
  CreateFrame();
  const int personal = EntryIndexOf(tCourseType::ctPersonalAssigned);
  ASSERT_GE(personal, 0);
  EXPECT_TRUE(Entry(personal)->CustomLabel()->text().endsWith(QString::fromUtf8("   ⚐")));
  EXPECT_EQ(HelpText(Entry(personal)->Widget()).trimmed(), "Work for this week.");
  EXPECT_EQ(HelpStringID(Entry(CustomizedEntry())->Widget()), 6620);
  EXPECT_EQ(HelpStringID(Entry(EntryIndexOf(tCourseType::ctStandard))->Widget()), 6617);
  EXPECT_EQ(tHelpTopics::GetControlTopics(Entry(0)->Widget()).front().fPositionOffsetX, 30);
  EXPECT_EQ(tHelpTopics::GetControlTopics(Entry(0)->Widget()).front().fReferencePoint, tReferencePoint::rpsCenterLeft);
}

// ---- Steps ---------------------------------------------------------------------------------

TEST_F(tHomeFrameChoiceTest, StepsFollowTheCourseOrganisation)
{
  SetPersonalCourse(WriteByExerciseCourse("p.tut", "Intervals and chords"));
  WriteMixedOwnCourse();
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  struct tCase
  {
    const char* Name;
    int Entry;
    tLessonSelectionStep Step;
    bool Collection, Tree, LessonButton;
    tWindowShowing Report;
  };
  const tCase cases[] = {
      {"by exercise", EntryIndexOf(tCourseType::ctPersonalAssigned), tLessonSelectionStep::lsActivity, true, false,
       true, tWindowShowing::wsChooseActivity},
      {"mixed", EntryIndexOf(tCourseType::ctUserAssigned), tLessonSelectionStep::lsLesson, false, true, false,
       tWindowShowing::wsChooseLesson},
      {"customized", CustomizedEntry(), tLessonSelectionStep::lsActivity, true, false, false,
       tWindowShowing::wsChooseActivity},
  };
  for (const tCase& c : cases) {
    ASSERT_GE(c.Entry, 0) << c.Name;
    fMain.Windows.clear();
    ClickEntry(c.Entry);
    EXPECT_FALSE(f.Layout_LessonChoice->isHidden()) << c.Name;
    EXPECT_TRUE(f.Layout_TrainingMode->isHidden()) << c.Name;
    EXPECT_EQ(f.LessonSelectionStep(), c.Step) << c.Name;
    EXPECT_EQ(!f.Collection_Activity->isHidden(), c.Collection) << c.Name;
    EXPECT_EQ(!f.TreeView_Lesson->isHidden(), c.Tree) << c.Name;
    EXPECT_EQ(!f.Button_Lesson->isHidden(), c.LessonButton) << c.Name;
    EXPECT_TRUE(f.Button_Activity->isHidden()) << c.Name;
    EXPECT_TRUE(WindowReports().contains(Report(c.Report, true))) << c.Name;
    EXPECT_EQ(f.Label_Activity->text(), gProgStr[c.Collection ? 5254 : 4303].toUpper()) << c.Name;
    // Back: the training modes, the saved source reset.
    Mode().SetExSetupSource(tExerciseStateType::estSaveState, tExSetupSource::ceCustomized);
    fMain.Windows.clear();
    f.Button_BackClick();
    EXPECT_TRUE(f.Layout_LessonChoice->isHidden()) << c.Name;
    EXPECT_EQ(f.LessonSelectionStep(), tLessonSelectionStep::lsTrainingMode) << c.Name;
    EXPECT_EQ(WindowReports(), QStringList{Report(tWindowShowing::wsNormalView, true)}) << c.Name;
    EXPECT_EQ(Mode().GetExSetupSource(tExerciseStateType::estSaveState), tExSetupSource::ceNotSet) << c.Name;
    EXPECT_EQ(f.ListBox_TrainingMode->ItemIndex(), -1) << c.Name;
  }
  // The lesson button of a course by exercise: the lesson step, and back to the activities.
  ClickEntry(EntryIndexOf(tCourseType::ctPersonalAssigned));
  QTest::mouseClick(f.Button_Lesson, Qt::LeftButton);
  EXPECT_EQ(f.LessonSelectionStep(), tLessonSelectionStep::lsLesson);
  EXPECT_TRUE(f.Button_Lesson->isHidden());
  EXPECT_FALSE(f.Button_Activity->isHidden());
  EXPECT_EQ(f.Label_SelectedActivityHead->text(), gProgStr[5283]);
  EXPECT_EQ(f.Label_SelectedActivity->text(), gProgStr.ExerciseTitle(Mode().CurrentExerciseID()));
  QTest::mouseClick(f.Button_Activity, Qt::LeftButton);
  EXPECT_EQ(f.LessonSelectionStep(), tLessonSelectionStep::lsActivity);
  EXPECT_EQ(f.Label_SelectedLessonHead->text(), gProgStr[5282]);
  EXPECT_EQ(f.Label_SelectedLesson->text(), f.SelectedLessonItem()->TagLesson->GetNumberedTitle());
}

TEST_F(tHomeFrameChoiceTest, ActivityTilesAndDoubleClickBegins)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  ClickEntry(CustomizedEntry());
  tCtrlCollection* tiles = f.Collection_Activity;
  ASSERT_EQ(tiles->SectionCount(), VM().ActivitySectionCount());
  ASSERT_GT(tiles->SectionCount(), 0);
  EXPECT_EQ(tiles->Options().ItemWidth, 250);
  EXPECT_EQ(tiles->Options().ItemHeight, 122);
  EXPECT_EQ(tiles->Options().SectionHeaderBackgroundColor, 0x28E1C37Fu);
  int count = 0;
  for (int s = 0; s < tiles->SectionCount(); ++s) {
    const tActivitySection section = VM().GetActivitySection(s);
    EXPECT_EQ(tiles->Sections(s)->Header()->Text, section.GroupTitle());
    for (int a = 0; a < section.ActivityCount; ++a) {
      const tExerciseID ex = section.Activities[size_t(a)];
      const int number = int(Ord(ex));
      tCtrlCollectionItem* tile = tiles->Sections(s)->Items(a);
      ASSERT_NE(tile->ImageActivityIcon, nullptr) << number;
      EXPECT_EQ(*tile->ImageActivityIcon, gAssetContainer->GetBitmap(QStringLiteral("AID_LargeEx_%1").arg(number)));
      EXPECT_EQ(tile->ActivityTitle, gProgStr.ExerciseTitle(ex));
      QString description = gProgStr[5220 + number];
      if (description.endsWith('.'))
        description.chop(1);
      EXPECT_EQ(tile->ActivityDescription, description) << number;
      EXPECT_FALSE(tile->ActivityDescription.endsWith('.'));
      ++count;
    }
  }
  EXPECT_EQ(count, 14);
  // The selection follows the model; a double click on a tile begins it.
  int section = -1;
  int activity = -1;
  VM().GetSelectedActivity(section, activity);
  EXPECT_EQ(tiles->SelectedSection(), section);
  EXPECT_EQ(tiles->SelectedItem(), activity);
  const int prepared = fPrepared + int(fScreens.size());
  QTest::mouseDClick(tiles->Sections(0)->Items(1), Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(Mode().CurrentExerciseID(), VM().GetActivitySection(0).Activities[1]);
  EXPECT_GT(fPrepared + int(fScreens.size()), prepared);
}

// A course with a long title puts the description button far right: the callout still ends
// inside the window, and its text keeps a margin from the callout's edges, at the default window
// size and the smallest one; under the callout's point the text stands as far from the box's top
// as from its bottom.
TEST_F(tHomeFrameChoiceTest, CourseDescriptionStaysInsideTheWindowWithMargins)
{
  const QString text = QStringLiteral(
      "<p>A complete ear-training course: every exercise of the program in graded modules, the way a good "
      "music school builds a listening class.</p><p>Each exercise starts with an instruction lesson that "
      "shows how the exercise works. Pass a lesson to open the next one.</p>");
  SetOwnCourse(WriteCourse("long.tut", "Musicianship in Six Weeks", {{excNone, excIntvalId, 2}}, text));
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  ClickEntry(EntryIndexOf(tCourseType::ctUserAssigned));
  ASSERT_FALSE(f.Button_CourseDescription->isHidden());
  for (const QSize size : {QSize(972, 643), QSize(1024, 600)}) {
    fHost.resize(size);
    QCoreApplication::processEvents();
    QTest::mouseClick(f.Button_CourseDescription, Qt::LeftButton);
    tCalloutRectangle* callout = f.CalloutRectangle_CourseDescription;
    ASSERT_FALSE(callout->isHidden());
    const QRect box(callout->mapTo(&fHost, QPoint(0, 0)), callout->size());
    EXPECT_LE(box.left() + box.width(), size.width() - 8) << size.width();
    const QImage image = fHost.grab().toImage();
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    const int bodyTop = box.top() + int(callout->CalloutLength());
    for (int y = bodyTop + 2; y < std::min(box.top() + box.height(), image.height()); ++y)
      for (int x = std::max(0, box.left()); x < std::min(box.left() + box.width(), image.width()); ++x)
        if (qGray(image.pixel(x, y)) > 150) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0) << size.width();
    EXPECT_GE(left - box.left(), 8) << size.width();
    EXPECT_GE(box.left() + box.width() - 1 - right, 8) << size.width();
    const int above = top - bodyTop;
    const int below = box.top() + box.height() - 1 - bottom;
    EXPECT_GE(std::min(above, below), 8) << size.width();
    EXPECT_LE(std::abs(above - below), 4) << size.width() << ": " << above << " px above, " << below << " px below";
    QTest::mouseClick(f.Button_CourseDescription, Qt::LeftButton);
    EXPECT_TRUE(callout->isHidden());
  }
}

TEST_F(tHomeFrameChoiceTest, CourseDescriptionOnlyWithLessonsAndCutAtTheBottom)
{
  // Customized: no lesson step, no description button.
  QString longText;
  for (int i = 0; i < 80; ++i)
    longText += QStringLiteral("<p>Paragraph %1 of a long course description.</p>").arg(i);
  SetOwnCourse(WriteCourse("described.tut", "Described", {{excNone, excIntvalId, 2}}, longText));
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  ClickEntry(CustomizedEntry());
  EXPECT_TRUE(f.Button_CourseDescription->isHidden());
  f.Button_BackClick();
  // The described course: the button right of the title, the callout cut at the page's bottom.
  ClickEntry(EntryIndexOf(tCourseType::ctUserAssigned));
  ASSERT_FALSE(f.Button_CourseDescription->isHidden());
  fMain.Windows.clear();
  QTest::mouseClick(f.Button_CourseDescription, Qt::LeftButton);
  tCalloutRectangle* callout = f.CalloutRectangle_CourseDescription;
  EXPECT_FALSE(callout->isHidden());
  EXPECT_EQ(callout->pos(), f.Button_CourseDescription->pos() + QPoint(-16, 32 + 5));
  EXPECT_EQ(callout->geometry().bottom() + 1, f.Layout_LessonChoice->height());
  EXPECT_TRUE(f.HtPanel_CourseDescription->toPlainText().contains("Paragraph 79"));
  EXPECT_EQ(WindowReports(), QStringList{Report(tWindowShowing::wsCourseDescription, true)});
  // A click on the page closes it.
  QTest::mouseClick(f.Layout_LessonChoice, Qt::LeftButton, {}, QPoint(50, 300));
  EXPECT_TRUE(callout->isHidden());
  EXPECT_EQ(WindowReports().last(), Report(tWindowShowing::wsCourseDescription, false));
  // Links in it open only on the web.
  f.HtPanel_CourseDescriptionUrlClick(QUrl("file:///tmp/x.html"));
  f.HtPanel_CourseDescriptionUrlClick(QUrl("mailto:teacher@school.example"));
  EXPECT_EQ(fLauncher.fUrls, QStringList{"mailto:teacher@school.example"});
}

// The description lies on the page's dark ground in a fill of nearly the same colour: its edge
// sets it apart, at 3 : 1 at least against the ground just outside it, on its sides and its top.
TEST_F(tHomeFrameChoiceTest, CourseDescriptionHasAnEdgeThatStandsOutFromThePage)
{
  SetOwnCourse(WriteCourse("edged.tut", "Edged", {{excNone, excIntvalId, 2}}, QStringLiteral("<p>A short course.</p>")));
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  ClickEntry(EntryIndexOf(tCourseType::ctUserAssigned));
  ASSERT_FALSE(f.Button_CourseDescription->isHidden());
  QTest::mouseClick(f.Button_CourseDescription, Qt::LeftButton);
  tCalloutRectangle* callout = f.CalloutRectangle_CourseDescription;
  ASSERT_FALSE(callout->isHidden());
  const QRect box(callout->mapTo(&fHost, QPoint(0, 0)), callout->size());
  const int bodyTop = box.top() + int(callout->CalloutLength());
  const int middle = (bodyTop + box.top() + box.height()) / 2;
  const QImage image = fHost.grab().toImage();
  struct tSide
  {
    const char* Name;
    QPoint Edge;
    QPoint Outside;
  };
  const int right = box.left() + box.width() - 1;
  for (const tSide& side : {tSide{"left", {box.left(), middle}, {box.left() - 3, middle}},
                            tSide{"right", {right, middle}, {right + 3, middle}},
                            tSide{"top", {box.left() + box.width() * 3 / 4, bodyTop}, {box.left() + box.width() * 3 / 4, bodyTop - 3}}}) {
    const QColor edge = image.pixelColor(side.Edge);
    const QColor outside = image.pixelColor(side.Outside);
    EXPECT_GE(kvScreensTest::ContrastRatio(edge, outside), 3.0)
        << side.Name << ": " << edge.name().toStdString() << " on " << outside.name().toStdString();
  }
}

}  // namespace
