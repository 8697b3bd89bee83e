// The exercise options from the user's side: chord identification selected and active in the
// kernel, the panel shown in a 350-wide slide-in, automatic new questions and a speed picked in
// its combo boxes with the pointer, the delay stepped, a question answered, the next one played
// after the delay, and the user's file written once when the panel goes.

#include "kernel/kvKernelTestEnv.h"

#include "screens/setup/frExerciseSettings.h"
#include "screens/setup/uVMExerciseSettings.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlStepper.h"
#include "engine/uExcBaseShared.h"
#include "exercises/kvExcTestEnv.h"
#include "input/kvInputFakes.h"
#include "controls/uCtrlBtnHost.h"
#include "exercises/uExcChords.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "kvScreensRender.h"
#include "kvUserFileWrites.h"
#include "sound/uMidiPlayer.h"
#include "score/uVoiceLists.h"

#include <QAction>
#include <QFrame>
#include <QTest>

#include <set>

using enum tGUIExerciseSetting;

namespace {

class tExOptionsEndToEndTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    fLines = std::make_unique<tProgStrLines>(
        std::initializer_list<std::pair<int, const char*>>{{29, "Exercise settings"},
                                                           {245, "Answer input"},
                                                           {566, "Question flow"},
                                                           {375, "Automatic new question"},
                                                           {388, "Off"},
                                                           {5193, "Always"},
                                                           {5194, "When the score is high enough"},
                                                           {5181, "Delay"},
                                                           {4528, "%d sec"}});
  }
  void TearDown() override
  {
    tExerciseSettingsFrame::FreeFrame();
    fVM.reset();
    fLines.reset();
    kvKernelTest::tKernelTest::TearDown();
  }
  // Opens the box with a click and clicks the item of that enum value in its pop-up.
  static void Pick(tCtrlComboBox& aBox, int aEnumValue)
  {
    int index = -1;
    for (int i = 0; i < aBox.ItemCount(); ++i)
      if (tUIESubRadio::EnumValueOfTag(aBox.GetItem(i).ID) == aEnumValue)
        index = i;
    ASSERT_GE(index, 0) << aEnumValue;
    QTest::mouseClick(&aBox, Qt::LeftButton);
    ASSERT_TRUE(aBox.DroppedDown());
    tPopupComboListBox& list = *aBox.ListBox();
    const QPoint at = list.visualItemRect(list.item(index)).center();
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(aBox.DroppedDown());
  }
  std::vector<int> SoundedTones() const
  {
    std::vector<int> sounded;
    for (uint32_t word : fPlayer->System.SentTo("Synth"))
      if ((word & 0xF0) == 0x90 && (word & 0x0F) != 9 && ((word >> 16) & 0x7F) > 0)
        sounded.push_back(int((word >> 8) & 0x7F));
    return sounded;
  }
  // Made before SetUp and freed after TearDown, so first among the members.
  kvScreensTest::tSharedStyling fStyling;
  std::unique_ptr<tProgStrLines> fLines;
  std::unique_ptr<tVMExerciseSettings> fVM;
};

}  // namespace

TEST_F(tExOptionsEndToEndTest, OptionsPickedInThePanelRunTheExerciseAndAreSavedOnce)
{
  kvExcTest::tManagerHost host(*Exercises().ExSharedRes());
  tFakeInst choices{tInstrumentType::instMultipleChoice};
  host.Untimed.RegisterInstrument(&choices);
  host.Untimed.SetMultipleChoiceEvaluateEvents({tInstEvent::ieMultipleChoiceClickPrimary});

  // The main window's model exists before the kernel selects anything.
  fVM = std::make_unique<tVMExerciseSettings>();
  fVM->DoLanguageLoaded(nullptr);
  fKernel->AfterLogin();
  fKernel->SetMode(0, true, true);
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  fKernel->SetMode(Ord(tExerciseID::excChordId), true, true);
  auto* exercise = dynamic_cast<tExcChordId*>(Exercises().Selected());
  ASSERT_NE(exercise, nullptr);
  Exercises().SetSelectedState(tExerciseState::esSelectedActive);  // as the setup screen's Begin does
  ASSERT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedActive);
  fVM->DoSetVisibleElements(nullptr);
  fVM->DoSetEnabledCheckedElements(&exercise->ControlSettings());
  tExControlSettings& settings = exercise->ControlSettings();
  settings.SetEnabled(tControlledSetting::lsAutoNewQuestion, true);
  fVM->DoSetEnabledCheckedElements(&settings);
  fVM->SetValuesChanged(false);

  // The panel slides in: the untitled metronome section first, then answer input, question flow
  // and exercise settings, each element row in its section's order.
  QFrame slideIn;
  slideIn.setStyleSheet(QStringLiteral("QFrame { background-color: #000000; }"));
  slideIn.resize(350, 700);
  slideIn.show();
  tExerciseSettingsFrame::CreateShow(&slideIn, fVM.get());
  tExerciseSettingsFrame& frame = *tExerciseSettingsFrame::Frame();
  TListBox& list = *frame.ListBox_ExerciseSettings();
  EXPECT_EQ(tExerciseSettingsFrame::ListBoxWidth(), 350);
  QCoreApplication::processEvents();
  int lastY = -1;
  std::vector<QString> headers;
  for (int i = 0; i < list.Count(); ++i) {
    const QRect cell = list.visualItemRect(list.item(i));
    if (list.item(i)->isHidden())
      continue;
    EXPECT_GT(cell.top(), lastY) << i;
    lastY = cell.top();
    if (list.ListItems(i)->Tag() == -1)
      headers.push_back(list.ListItems(i)->Text());
  }
  EXPECT_EQ(headers, (std::vector<QString>{"", "Answer input", "Question flow", "Exercise settings"}));
  ASSERT_NE(frame.RowOf(xseSpeed), nullptr);
  EXPECT_EQ(frame.RowOf(xseTempo), nullptr);
  EXPECT_LT(frame.RowOf(xseSpeed)->Index(), frame.RowOf(xseUpperScreenInstrument)->Index());
  EXPECT_LT(frame.RowOf(xseUpperScreenInstrument)->Index(), frame.RowOf(xseAutoNewQuestion)->Index());
  kvScreensTest::SaveRenderScaled(&slideIn, QStringLiteral("ExerciseOptions_ChordId"));
  const QImage shown = slideIn.grab().toImage();
  const QRect speedRow = list.visualItemRect(frame.RowOf(xseSpeed)->Item());
  EXPECT_NE(shown.pixel(speedRow.left() + 20, speedRow.center().y()), shown.pixel(5, 5));  // its text

  // "Always": the row grows by the delay line.
  tListBoxItemExSetting& anqRow = *frame.RowOf(xseAutoNewQuestion);
  ASSERT_NE(anqRow.ComboBox(), nullptr);
  // A drop-down too wide for the row's line takes a line of its own below the caption.
  const int heightBefore = anqRow.Height();
  Pick(*anqRow.ComboBox(), 2);
  EXPECT_EQ(settings.AutoNewQuestionType(), tAutoNewQuestionType(2));
  QTest::qWait(tListBoxItemExSetting::cAnimationMs + 150);
  EXPECT_EQ(anqRow.Height(), heightBefore + 30);
  EXPECT_TRUE(fVM->ValuesChanged());

  // The delay stepped to 2 s.
  tCtrlStepperBase* delay = nullptr;
  for (const tSubItem& item : anqRow.SubItems())
    if (item.Stepper && item.Stepper->isVisible())
      delay = item.Stepper;
  ASSERT_NE(delay, nullptr);
  delay->setFocus();
  for (int guard = 0; guard < 40 && delay->Value() != 2; ++guard)
    QTest::keyClick(delay, delay->Value() < 2 ? Qt::Key_Right : Qt::Key_Left);
  ASSERT_EQ(delay->Value(), 2);
  tExcTimer& next = *Exercises().ExSharedRes()->AutoNewQuestionTimer;
  EXPECT_EQ(next.Interval(), 2 * 1000 + 1);
  EXPECT_EQ(settings.AutoNewQuestionDelay(), 2);

  // Speed "Slow": the exercise and the player at 70.
  Pick(*frame.RowOf(xseSpeed)->ComboBox(), Ord(tTempoEnum::teSlow));
  EXPECT_EQ(exercise->GetTempo(false), 70);
  EXPECT_EQ(gMidiPlayer->GetTempo(true), 70);

  // A question, answered right: the next one is due after the delay and plays when it ends.
  fPlayer->System.ClearSent();
  QAction ask;
  SetActionTag(&ask, 0);
  Exercises().Action_CtrlBtnExecute(&ask);
  ASSERT_EQ(exercise->Stats().QuestionsAsked, 1);
  fPlayer->RunAll();
  tMultipleChoiceOptionList* options = exercise->VoiceList()->MultipleChoice();
  tMultipleChoiceOption* right = nullptr;
  for (int i = 0; i < options->Count(); ++i)
    if (options->Items(i)->OptionID() == exercise->VGQuestionList()->QuestionChordID())
      right = options->Items(i);
  ASSERT_NE(right, nullptr);
  host.Untimed.PostInstEvent(&choices, tInstEvent::ieMultipleChoiceClickPrimary, right);
  EXPECT_TRUE(exercise->CorrectAnswer());
  EXPECT_TRUE(next.Enabled());
  EXPECT_EQ(next.Interval(), 2001);
  fPlayer->System.ClearSent();
  Exercises().OnAutoNewQuestionTimer(&next);
  EXPECT_EQ(exercise->Stats().QuestionsAsked, 2);
  fPlayer->RunAll();
  std::set<int> questionTones;
  tVoiceStaff* question = exercise->GetQuestionVoice();
  for (int i = 0; i < question->Count(); ++i)
    questionTones.insert(question->Items(i)->GetTone());
  const std::vector<int> sounded = SoundedTones();
  EXPECT_FALSE(sounded.empty());
  EXPECT_EQ(std::set<int>(sounded.begin(), sounded.end()), questionTones);

  // Hiding the panel saves the login user once; the slide-out's end clears the list.
  kvScreensTest::AgeUserFiles();
  ASSERT_EQ(kvScreensTest::UserFilesWritten(), 0);
  fVM->CheckValuesChanged();
  EXPECT_GE(kvScreensTest::UserFilesWritten(), 1);
  kvScreensTest::AgeUserFiles();
  fVM->CheckValuesChanged();
  EXPECT_EQ(kvScreensTest::UserFilesWritten(), 0);
  tExerciseSettingsFrame::ClearAll();
  EXPECT_EQ(list.Count(), 0);
}

// The options of the four rhythm kinds, opened as the main window opens them for a selected,
// customised exercise: the control settings are filled from the setup, and a row shows disabled
// only where the lesson forces its setting on or off (or locks the answer instrument).
TEST_F(tExOptionsEndToEndTest, RhythmKindsShowTheirOptionsEnabledUnlessForced)
{
  fVM = std::make_unique<tVMExerciseSettings>();
  fVM->DoLanguageLoaded(nullptr);
  fKernel->AfterLogin();
  for (tExerciseID kind : {tExerciseID::excRhythmRead, tExerciseID::excRhythmDict, tExerciseID::excRhythmImit,
                           tExerciseID::excRhythmCorr}) {
    SCOPED_TRACE(Ord(kind));
    fKernel->SetMode(0, true, true);
    Mode().SetExSetupSource(tExSetupSource::ceCustomized);
    fKernel->SetMode(Ord(kind), true, true);
    tExcBase* exercise = Exercises().Selected();
    ASSERT_NE(exercise, nullptr);
    ASSERT_EQ(exercise->ExerciseID(), kind);
    fVM->DoSetVisibleElements(nullptr);
    tExControlSettings& settings = exercise->ControlSettings();
    fVM->DoSetEnabledCheckedElements(&settings);
    EXPECT_FALSE(settings.EnabledSet().IsEmpty());
    const tControlledSettings forced = settings.ForcedOnSet() + settings.ForcedOffSet();
    int shown = 0;
    int enabledRows = 0;
    for (int s = 0; s <= Ord(xseShowEvalEachQuestion); ++s) {
      const auto key = tGUIExerciseSetting(s);
      tUIEMainExerciseSettingBase* element = fVM->GetElement(key);
      if (!element || !element->Visible())
        continue;
      SCOPED_TRACE(GUIExerciseSettingName(key).toStdString());
      ++shown;
      enabledRows += element->Enabled() ? 1 : 0;
      if (key == xseUpperScreenInstrument)
        EXPECT_EQ(element->Enabled(), !settings.UpperInstLocked());
      else if (key == xseLowerScreenInstrument)
        EXPECT_EQ(element->Enabled(), !settings.LowerInstLocked());
      else if (!cNonControlSettingGUIelements.Contains(key))
        EXPECT_EQ(element->Enabled(), !forced.Contains(tVMExerciseSettings::ToControlledSetting(key)));
    }
    // Rhythm reading always counts in: its count-in row is the one shown disabled.
    if (kind == tExerciseID::excRhythmRead)
      EXPECT_TRUE(settings.ForcedOnSet().Contains(tControlledSetting::lsPlayCountIn));
    EXPECT_GE(shown, 8);
    EXPECT_GE(enabledRows, shown - 2);
  }
}
