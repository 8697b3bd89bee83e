// The lesson properties panel: its groups, the rows of each group, setting rows growing with
// their value controls, the coupled result levels, the lesson combo, hidden settings of older
// versions, the forced answer instruments corrected after a click, and what is written back.
#include "screens/kvScreensFixtures.h"
#include "screens/kvPixelContrast.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlSkinBtnSegmentedList.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCustomListBoxItems.h"
#include "controls/uHelpHints.h"
#include "screens/editors/frCourseEditLesson.h"
#include "setup/uExSetup.h"
#include "setup/uExSetup_Permissions.h"
#include "support/kvDelayedCalls.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace kvScreensTest;

namespace {

using enum tExerciseID;

class tLessonPropertiesFrameTest : public tEditorTest
{
protected:
  void SetUp() override
  {
    tEditorTest::SetUp();
    tLessonPropertiesFrame::SetAnimateRows(false);
    fHost.setObjectName("host");
    fHost.setStyleSheet("#host { background: #101822; }");
    fHost.resize(937, 409);
    fHost.show();
    fModule = std::make_unique<tCourseModule>(0, excNone, QStringLiteral("Module"));
  }
  void TearDown() override
  {
    tLessonPropertiesFrame::FreeInstance();
    tLessonPropertiesFrame::SetAnimateRows(true);
    fModule.reset();
    tEditorTest::TearDown();
  }

  tLessonPropertiesFrame* Show(tCourseLesson& aLesson)
  {
    return tLessonPropertiesFrame::CreateShow(&fHost, &aLesson, fModule.get());
  }
  static void SelectGroup(tLessonPropertiesFrame& aFrame, int aID)
  {
    aFrame.ListBox_MasterList->SetItemIndex(aFrame.MasterRow(aID)->Index());
  }
  static double RowHeight(tLessonPropertiesFrame& aFrame, int aID) { return aFrame.SettingRow(aID)->Row->Height(); }

  tProgStrLines fLines{{558, "Student"},
                       {560, "Student may"},
                       {561, "Lesson"},
                       {568, "On"},
                       {569, "Off"},
                       {570, "Lesson sets"},
                       {375, "&Next question"},
                       {5180, "&Replay"},
                       {5181, "Delay"},
                       {5183, "&Plays"},
                       {5188, "&Time limit"},
                       {387, "&Auto answer"},
                       {5195, "Above %d %%"},
                       {5826, "Result each question"},
                       {6234, "Keep answers"},
                       {4780, "Exercise"},
                       {6232, "Adaptive questions"},
                       {6220, "Lesson:"},
                       {6229, "Show examples"},
                       {388, "By hand"},
                       {5194, "When right"},
                       {5193, "Always"},
                       {5192, "After a delay"},
                       {29, "&Exercise settings"},
                       {245, "&Instruments"}};
  QWidget fHost;
  std::unique_ptr<tCourseModule> fModule;
};

TEST_F(tLessonPropertiesFrameTest, GroupsFollowTheInstructionBoxAndTheExerciseAndTheSelectionSurvives)
{
  auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
  lesson->SetOption(tLessonOption::loInstructionLesson, true);
  lesson->SetTitle("Intro & more");
  lesson->SetDescription("Read this");
  tLessonPropertiesFrame* frame = Show(*lesson);
  EXPECT_EQ(frame->Rectangle_Main->parentWidget(), &fHost);
  EXPECT_EQ(frame->Rectangle_Main->size(), fHost.size());
  EXPECT_EQ(frame->MasterIDs(), std::vector<int>{100});
  EXPECT_EQ(frame->Edit_Title->text(), "Intro & more");
  EXPECT_EQ(frame->MasterDetail(100), "Read this");
  EXPECT_TRUE(frame->Memo_Description->isVisibleTo(frame->Rectangle_Main));
  EXPECT_FALSE(frame->ListBox_DetailList->isVisibleTo(frame->Rectangle_Main));

  frame->CheckBox_InstructionLesson->setChecked(false);
  EXPECT_EQ(frame->MasterIDs(), (std::vector<int>{100, 101, 117, -1, 140, 122}));
  EXPECT_EQ(frame->MasterDetail(101), "Questions: 10 (+0)");
  EXPECT_EQ(frame->MasterDetail(117), "Fail level: 70 %");
  EXPECT_EQ(frame->MasterDetail(140), "");

  // The questions group; the selected group stays selected for the next lesson.
  SelectGroup(*frame, 101);
  EXPECT_EQ(frame->ListBox_MasterList->Tag(), 101);
  EXPECT_TRUE(frame->ListBox_DetailList->isVisibleTo(frame->Rectangle_Main));
  EXPECT_FALSE(frame->Memo_Description->isVisibleTo(frame->Rectangle_Main));
  const std::vector<int> questions = frame->DetailIDs();
  ASSERT_GE(questions.size(), 5u);
  EXPECT_EQ(std::vector<int>(questions.begin(), questions.begin() + 5), (std::vector<int>{102, -1, 104, 103, -1}));
  EXPECT_NE(frame->SettingRow(105), nullptr);
  EXPECT_NE(frame->SettingRow(109), nullptr);
  SaveRender(fHost, "LessonProperties_Questions");

  // A lesson without exercise: the description, questions and results groups; its questions
  // group holds the question count, a separator and the supplemental questions.
  auto plain = tCourseLesson::CreateForExercise(excNone);
  Show(*plain);
  EXPECT_EQ(frame->MasterIDs(), (std::vector<int>{100, 101, 117}));
  EXPECT_EQ(frame->ListBox_MasterList->Tag(), 101);
  EXPECT_EQ(frame->ListBox_MasterList->ItemIndex(), 1);
  EXPECT_EQ(frame->DetailIDs(), (std::vector<int>{102, -1, 103}));

  // Written back: title, description, instruction bit 2, bit 5 = not "show examples".
  frame->Edit_Title->setText("New title");
  frame->Memo_Description->setPlainText("New text");
  frame->CheckBox_InstructionLesson->setChecked(true);
  frame->CheckBox_ShowExamples->setChecked(false);
  EXPECT_EQ(frame->MasterIDs(), std::vector<int>{100});
  EXPECT_EQ(frame->MasterDetail(100), "New text");
  frame->SaveDataToLesson();
  EXPECT_EQ(plain->Title(), "New title");
  EXPECT_EQ(plain->Description(), "New text");
  EXPECT_EQ(plain->Options(), (1u << 2) | (1u << 5));
  frame->CheckBox_ShowExamples->setChecked(true);
  frame->CheckBox_InstructionLesson->setChecked(false);
  frame->SaveDataToLesson();
  EXPECT_EQ(plain->Options(), 0u);
}

// The empty title's prompt reads on its field and stays greyer than a typed title; the chosen
// group's name and its summary both read on the selection (4.5 : 1 or better).
TEST_F(tLessonPropertiesFrameTest, TheTitlePromptAndTheChosenGroupRead)
{
  fLines.Set(4408, QStringLiteral("Automatic title (type one to replace it)"));
  fLines.Set(6222, QStringLiteral("Number of questions:"));
  fLines.Set(6226, QStringLiteral("Fail level:"));
  auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
  lesson->SetDescription("Read this");
  tLessonPropertiesFrame* frame = Show(*lesson);
  ASSERT_TRUE(frame->Edit_Title->text().isEmpty());
  frame->Edit_Title->clearFocus();
  SelectGroup(*frame, 101);
  const QImage image = fHost.grab().toImage();

  const QRect field = QRect(frame->Edit_Title->mapTo(&fHost, QPoint(0, 0)), frame->Edit_Title->size()).adjusted(4, 4, -4, -4);
  const QColor fieldColor = kvScreensTest::DominantColor(image, field);
  const double prompt = kvScreensTest::MaxContrast(image, field, fieldColor);
  EXPECT_GE(prompt, 4.5);
  EXPECT_LE(prompt, kvScreensTest::ContrastRatio(Qt::white, fieldColor) - 3) << "a prompt, not a title";

  for (const int id : {100, 101, 117}) {
    SCOPED_TRACE(id);
    const TListBoxItem* row = frame->MasterRow(id);
    ASSERT_NE(row, nullptr);
    QListWidget* list = frame->ListBox_MasterList;
    const QRect cell = list->visualItemRect(list->item(row->Index()));
    const QRect onHost(list->viewport()->mapTo(&fHost, cell.topLeft()), cell.size());
    // The row paints its name in the upper three fifths between its margins, the summary below.
    const int nameBottom = onHost.top() + 4 + (onHost.height() - 10) * 3 / 5;
    const QRect name(onHost.left() + 15, onHost.top() + 4, onHost.width() - 21, nameBottom - onHost.top() - 4);
    const QRect summary(onHost.left() + 15, nameBottom + 1, onHost.width() - 21, onHost.bottom() - 6 - nameBottom);
    const QColor background = kvScreensTest::DominantColor(image, onHost);
    EXPECT_GE(kvScreensTest::MaxContrast(image, name, background), 4.5) << background.name().toStdString();
    EXPECT_GE(kvScreensTest::MaxContrast(image, summary, background), 4.5) << background.name().toStdString();
  }
}

// The panel is dark in the course editor's light window: its check boxes show a tick that reads on
// the box and an edge that reads on the panel (3 : 1), and its scroll bars are the dark screens'
// (no light track; a handle at 3 : 1 on the panel) though the window above asks for the light ones.
TEST_F(tLessonPropertiesFrameTest, CheckBoxesAndScrollBarsReadOnTheDarkPanel)
{
  fHost.setStyleSheet(fHost.styleSheet() + TDataModule_Styling::StyleSheet(QStringLiteral("lightscrollbarstyle")));
  auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
  tLessonPropertiesFrame* frame = Show(*lesson);
  frame->CheckBox_ShowExamples->setChecked(true);
  auto* bar = new QScrollBar(Qt::Vertical, frame->Layout_Main);
  bar->setRange(0, 200);
  bar->setPageStep(100);
  bar->setGeometry(900, 100, 14, 240);
  bar->show();
  QCoreApplication::processEvents();
  const QImage image = fHost.grab().toImage();
  const QColor panel = QColor(0x1E, 0x29, 0x3A);
  ASSERT_EQ(kvScreensTest::DominantColor(image, QRect(frame->Layout_Main->mapTo(&fHost, QPoint(0, 0)), QSize(20, 20))),
            panel);

  for (QCheckBox* box : {frame->CheckBox_ShowExamples, frame->CheckBox_InstructionLesson}) {
    SCOPED_TRACE(box->text().toStdString());
    box->setChecked(true);
    QCoreApplication::processEvents();
    const QImage shown = fHost.grab().toImage();
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QRect onHost(box->mapTo(&fHost, indicator.topLeft()), indicator.size());
    const QRect inside = onHost.adjusted(3, 3, -3, -3);
    const QColor fill = kvScreensTest::DominantColor(shown, inside);
    EXPECT_GE(kvScreensTest::MaxContrast(shown, inside, fill), 3.0) << "a tick on " << fill.name().toStdString();
    EXPECT_GE(kvScreensTest::MaxContrast(shown, onHost, panel), 3.0) << "the box on the panel";
  }

  // The track is as dark as the panel (no light strip); the handle fills its place and reads on it.
  QColor handle, track;
  kvScreensTest::ShownHandleContrast(bar, &handle, &track);
  EXPECT_LT(kvScreensTest::ContrastRatio(track, panel), 1.5) << track.name().toStdString();
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = Qt::Vertical;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.pageStep = bar->pageStep();
  const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
  const QImage grabbed = fHost.grab().toImage();
  const QColor body = kvScreensTest::DominantColor(grabbed, QRect(bar->mapTo(&fHost, slider.topLeft()), slider.size()));
  EXPECT_GE(kvScreensTest::ContrastRatio(body, track), 3.0) << body.name().toStdString() << " on "
                                                             << track.name().toStdString();
}

TEST_F(tLessonPropertiesFrameTest, SettingRowsGrowWithTheirValueControls)
{
  auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
  lesson->SetSettingChecked(109, false);  // replaying off
  tLessonPropertiesFrame* frame = Show(*lesson);
  SelectGroup(*frame, 101);
  const auto* row = frame->SettingRow(109);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(lesson->GetSettingInteger(109), int(Ord(tControlSettingState::cssUserMayChoose)));
  ASSERT_FALSE(lesson->GetSettingChecked(109));
  EXPECT_EQ(RowHeight(*frame, 109), 29);
  QApplication::processEvents();
  const int width = row->Row->width();
  EXPECT_EQ(row->Forced->geometry().right() + 1, width);  // flush right
  EXPECT_EQ(row->UserChoice->geometry().right() + 1, row->Forced->x());
  EXPECT_EQ(row->Forced->height(), 29);
  EXPECT_TRUE(row->UserChoice->isChecked());
  EXPECT_FALSE(row->Segments->isVisibleTo(row->Row->Widget()));

  // Forced while off: the on/off buttons (19 high) under the radio buttons.
  row->Forced->click();
  EXPECT_EQ(lesson->GetSettingInteger(109), int(Ord(tControlSettingState::cssForcedOff)));
  EXPECT_EQ(RowHeight(*frame, 109), 29 + 19 + 6);
  EXPECT_TRUE(row->Segments->isVisibleTo(row->Row->Widget()));
  EXPECT_EQ(row->Segments->geometry(), QRect(width - 15 - 120, 29, 120, 19));
  // On: the delay stepper (22 high) 6 under the buttons.
  row->Segments->SetItemIndex(1);
  EXPECT_TRUE(lesson->GetSettingChecked(109));
  EXPECT_EQ(RowHeight(*frame, 109), 48 + 6 + 22 + 6);
  const tCtrlStepperBase* delay = row->Pairs.at(110).second;
  EXPECT_TRUE(delay->isVisibleTo(row->Row->Widget()));
  EXPECT_EQ(delay->geometry(), QRect(width - 15 - 70, 54, 70, 22));
  frame->ListBox_DetailList->scrollToItem(row->Row->Item());
  QApplication::processEvents();
  SaveRender(fHost, "LessonProperties_ReplayForcedOn");
  // The row as drawn: 82 high, the "on" button lit at the right under the radio buttons.
  const QImage drawn = row->Row->Widget()->grab().toImage();
  EXPECT_EQ(drawn.height() / drawn.devicePixelRatio(), 82);
  const QColor on = drawn.pixelColor(QPoint(width - 15 - 20, 29 + 4) * drawn.devicePixelRatio());
  EXPECT_GT(on.blue(), 150) << on.name().toStdString();
  EXPECT_LT(on.green(), 60) << on.name().toStdString();
  // The user's choice again.
  row->UserChoice->click();
  EXPECT_EQ(RowHeight(*frame, 109), 29);
  EXPECT_FALSE(delay->isVisibleTo(row->Row->Widget()));

  // With animation the row grows over 0.2 s, from the height it had.
  tLessonPropertiesFrame::SetAnimateRows(true);
  row->Forced->click();
  EXPECT_EQ(RowHeight(*frame, 109), 29);
  ASSERT_NE(row->Animation, nullptr);
  EXPECT_EQ(row->Animation->duration(), 200);
  QTRY_COMPARE(RowHeight(*frame, 109), 82.0);
  row->UserChoice->click();
  QTRY_COMPARE(RowHeight(*frame, 109), 29.0);
  tLessonPropertiesFrame::SetAnimateRows(false);

  // Automatic new question forced: the first choice shows no stepper, the second both, the
  // third only the delay.
  const auto* next = frame->SettingRow(105);
  ASSERT_NE(next, nullptr);
  next->Forced->click();
  ASSERT_TRUE(next->Choice->isVisibleTo(next->Row->Widget()));
  ASSERT_EQ(next->Choice->ItemCount(), 3);
  const bool thresholdAvailable = lesson->GetSettingAvailable(108);
  struct tCase
  {
    int Index;
    bool Delay;
    bool Threshold;
  };
  for (const tCase& c : {tCase{0, false, false}, tCase{1, true, thresholdAvailable}, tCase{2, true, false}}) {
    SCOPED_TRACE(c.Index);
    next->Choice->SetItemIndex(c.Index);
    EXPECT_EQ(lesson->GetSettingInteger(106), next->Choice->GetSelectedID());
    EXPECT_EQ(next->Pairs.at(107).second->isVisibleTo(next->Row->Widget()), c.Delay);
    if (thresholdAvailable) {
      EXPECT_EQ(next->Pairs.at(108).second->isVisibleTo(next->Row->Widget()), c.Threshold);
    }
    const double expected = c.Threshold ? next->Pairs.at(108).second->geometry().bottom() + 1 + 6
                            : c.Delay   ? next->Pairs.at(107).second->geometry().bottom() + 1 + 6
                                        : next->Choice->geometry().bottom() + 1 + 6;
    EXPECT_EQ(RowHeight(*frame, 105), expected);
  }
  next->Choice->SetItemIndex(1);
  frame->ListBox_DetailList->scrollToItem(next->Row->Item());
  QApplication::processEvents();
  SaveRender(fHost, "LessonProperties_NextQuestionForced");
}

TEST_F(tLessonPropertiesFrameTest, ResultLevelsAreCoupledAndTheLessonComboFollowsTheModule)
{
  auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
  tLessonPropertiesFrame* frame = Show(*lesson);
  SelectGroup(*frame, 117);
  EXPECT_EQ(frame->DetailIDs(), (std::vector<int>{118, 120, -1, 119}));
  tCtrlStepperBase* fail = frame->Stepper(118);
  tCtrlStepperBase* pass = frame->Stepper(119);
  ASSERT_NE(fail, nullptr);
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(fail->Value(), 70);
  EXPECT_EQ(pass->Value(), 90);
  fail->SetValue(95);
  EXPECT_EQ(pass->Value(), 95);
  EXPECT_EQ(lesson->ResultFailLevel(), 95);
  EXPECT_EQ(lesson->ResultCorrectLevel(), 95);
  EXPECT_EQ(frame->MasterDetail(117), "Fail level: 95 %");
  pass->SetValue(60);
  EXPECT_EQ(fail->Value(), 60);
  EXPECT_EQ(lesson->ResultFailLevel(), 60);

  // An empty module: only "no lesson", disabled.
  QComboBox* combo = frame->LessonCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->itemText(0), "No lesson");
  EXPECT_FALSE(combo->isEnabled());
  // A module of one lesson: enabled; choosing it stores its position.
  auto other = tCourseLesson::CreateForExercise(excIntvalId);
  other->SetTitle("First");
  fModule->AddLesson(std::move(other));
  Show(*lesson);
  combo = frame->LessonCombo();
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1), "1.1 First");
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_EQ(combo->currentIndex(), 0);
  combo->setCurrentIndex(1);
  EXPECT_EQ(lesson->FallbackLesson(), 0);
  QApplication::processEvents();
  SaveRender(fHost, "LessonProperties_Results");
}

TEST_F(tLessonPropertiesFrameTest, OlderSaveVersionsHideTheirSettingsAndForcedInstrumentsAreCorrected)
{
  auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
  lesson->SetHiddenSettingsLevel(int(Ord(tLessonVersion::lv71)));
  tLessonPropertiesFrame* frame = Show(*lesson);
  SelectGroup(*frame, 101);
  EXPECT_EQ(frame->SettingRow(121), nullptr);
  SelectGroup(*frame, 122);
  EXPECT_EQ(frame->DetailRow(139), nullptr);
  lesson->SetHiddenSettingsLevel(int(Ord(tLessonVersion::lv72)));
  Show(*lesson);
  EXPECT_NE(frame->DetailRow(139), nullptr);
  SelectGroup(*frame, 101);
  EXPECT_NE(frame->SettingRow(121), nullptr);

  // Answer instruments: force three on; after the click's queued step at most two stay forced
  // on and the list shows the correction.
  SelectGroup(*frame, 140);
  ASSERT_NE(frame->InstrumentStatus(), nullptr);
  std::vector<int> instruments;
  for (int id : {142, 143, 145, 141})
    if (frame->SettingRow(id))
      instruments.push_back(id);
  ASSERT_GE(instruments.size(), 3u);
  tExPermissions& permissions = lesson->ExSetup()->Permissions();
  auto forcedOn = [&] {
    int count = 0;
    for (int id = 141; id <= 149; ++id) {
      tControlledSetting setting{};
      if (lesson->GetSettingAvailable(id) && tCourseLesson::SettingIDToControlledSetting(id, setting) &&
          permissions.GetForcedOn(setting))
        ++count;
    }
    return count;
  };
  const tLessonPropertiesFrame::tSettingRow* before = nullptr;
  for (size_t i = 0; i < 3; ++i) {
    const auto* row = frame->SettingRow(instruments[i]);
    ASSERT_NE(row, nullptr);
    row->Forced->click();
    if (row->Segments->ItemIndex() != 1)
      row->Segments->SetItemIndex(1);
    before = row;
    ASSERT_TRUE(RunDelayedCalls(0));
    QApplication::processEvents();
  }
  (void)before;
  EXPECT_LE(forcedOn(), 2);
  // The rows shown agree with the permissions after the correction.
  for (int id : instruments) {
    tControlledSetting setting{};
    ASSERT_TRUE(tCourseLesson::SettingIDToControlledSetting(id, setting));
    const auto* row = frame->SettingRow(id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Forced->isChecked(), !permissions.GetEnabled(setting)) << id;
  }
  EXPECT_FALSE(frame->InstrumentStatus()->text().isEmpty());
  SaveRender(fHost, "LessonProperties_Instruments");
}

TEST_F(tLessonPropertiesFrameTest, AnExerciseGivenToTheLessonBringsItsGroupsAndRowsCarryHelpTopics)
{
  auto lesson = tCourseLesson::CreateForExercise(excNone);
  tLessonPropertiesFrame* frame = Show(*lesson);
  SelectGroup(*frame, 101);
  EXPECT_EQ(frame->MasterIDs(), (std::vector<int>{100, 101, 117}));
  EXPECT_EQ(frame->SettingRow(105), nullptr);

  // The editor gives the lesson an exercise and tells the panel.
  lesson->SetExerciseID(excIntvalId);
  frame->ExerciseIDChanged(true);
  EXPECT_EQ(frame->MasterIDs(), (std::vector<int>{100, 101, 117, -1, 140, 122}));
  EXPECT_EQ(frame->ListBox_MasterList->Tag(), 101);
  EXPECT_NE(frame->SettingRow(105), nullptr);

  // The editor set the question count: the summary and the stepper follow.
  lesson->SetQuestionsInLesson(25);
  frame->DoValueChanged(101);
  EXPECT_EQ(frame->MasterDetail(101), "Questions: 25 (+0)");
  EXPECT_EQ(frame->Stepper(102)->Value(), 25);

  // Help topics: the question steppers, the adaptive box's row, the setting rows.
  EXPECT_TRUE(tHelpTopics::HasHelpTopic(frame->Stepper(102)));
  EXPECT_TRUE(tHelpTopics::HasHelpTopic(frame->Stepper(103)));
  EXPECT_TRUE(tHelpTopics::HasHelpTopic(frame->DetailRow(104)->Widget()));
  EXPECT_TRUE(tHelpTopics::HasHelpTopic(frame->Edit_Title));
}

}  // namespace
