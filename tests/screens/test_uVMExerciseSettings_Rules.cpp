// The user's changes to the exercise options and the rules between them, over the real kernel.
#include "screens/setup/uVMExerciseSettings.h"

#include "engine/uExcBaseShared.h"
#include "kernel/kvKernelTestEnv.h"
#include "input/uMngr.h"
#include "support/kvWarnCatcher.h"
#include "users/uUserPreferences.h"

using enum tGUIExerciseSetting;

namespace {

class tExOptionsRulesTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    fVM = std::make_unique<tVMExerciseSettings>();
    fVM->DoLanguageLoaded(nullptr);
  }
  void TearDown() override
  {
    fVM.reset();
    kvKernelTest::tKernelTest::TearDown();
  }
  // Selects the first exercise kind that offers every key; false when none does.
  bool SelectOffering(tGUIExerciseSettings aKeys, tExerciseProperties aProperties = {},
                      tGUIExerciseSettings aUserMayChange = {})
  {
    // Kind 0 is skipped. Each kind is selected and its visibility recomputed. The first kind that
    // offers every key and property, and lets the user change the requested keys, also gets its
    // control settings applied. When nothing matches, the kernel stays on the last kind tried.
    for (int kind = 1; kind < tEnumInfo<tExerciseID>::Count; ++kind) {
      fKernel->SetMode(kind, false, false);
      fVM->DoSetVisibleElements(nullptr);
      if (aKeys.IsSubsetOf(fVM->AvailableElements()) &&
          aProperties.IsSubsetOf(Exercises().Selected()->ExerciseProperties()) &&
          aUserMayChange.IsSubsetOf(fVM->GetEnabledElements())) {
        fVM->DoSetEnabledCheckedElements(&Settings());
        return true;
      }
    }
    return false;
  }
  // Refers to the selected exercise's control settings, so it is only meaningful after a
  // selection.
  tExControlSettings& Settings() const { return Exercises().Selected()->ControlSettings(); }
  // The instrument must be one of the lower radio's options; the tag returned is what a click on
  // that option sends to DoRadioClicked.
  int32_t LowerTag(tGUIExerciseSetting aInstrument) const
  {
    auto* lower = dynamic_cast<tUIEexerciseSettingSubVar*>(fVM->GetElement(xseLowerScreenInstrument));
    const tUIESubRadio* radio = lower->GetSubRadio();
    return radio->GetItem(radio->GetIndexOfEnumValue(static_cast<int>(aInstrument)))->TagValue();
  }
  bool Checked(tGUIExerciseSetting aKey) const
  {
    return dynamic_cast<tUIEexerciseSettingBool*>(fVM->GetElement(aKey))->Checked();
  }

  std::unique_ptr<tVMExerciseSettings> fVM;
};

}  // namespace

TEST_F(tExOptionsRulesTest, MicrophoneAndMidiInputExcludeEachOther)
{
  if (!SelectOffering({xseMidiIn, xseWaveRadio, xsePiano}))
    GTEST_SKIP() << "no exercise kind offers MIDI input, microphone and piano";
  auto* midi = fVM->GetElement(xseMidiIn);
  fVM->SetCheckedElement(midi, true, true);
  EXPECT_TRUE(Checked(xseMidiIn));
  // Clears the flag, so the assertion after the radio click proves that the click set it.
  fVM->SetValuesChanged(false);

  // The microphone picked while MIDI input is on: MIDI input goes off and is stored off.
  fVM->DoRadioClicked(LowerTag(xseWaveRadio));
  EXPECT_EQ(Settings().LowerInstrument(), tVisibleElement::ewMicrophone);
  EXPECT_FALSE(Checked(xseMidiIn));
  EXPECT_FALSE(Settings().GetChecked(tControlledSetting::lsMidiIn));
  EXPECT_TRUE(fVM->ValuesChanged());

  // MIDI input switched on with the microphone: the piano becomes the lower instrument.
  fVM->SetCheckedElement(midi, true, true);
  EXPECT_TRUE(Checked(xseMidiIn));
  EXPECT_EQ(Settings().LowerInstrument(), tVisibleElement::ewPiano);
  EXPECT_EQ(User().Preferences().GetTabletGUIorder(Exercises().Selected()->ExerciseID())->LowerInstrument(),
            tVisibleElement::ewPiano);
}

TEST_F(tExOptionsRulesTest, ShowFirstToneFollowsTheLowerInstrument)
{
  ASSERT_TRUE(SelectOffering({xsePiano, xseMultipleChoice}));
  // The lesson lets the user choose show-first-tone.
  Settings().SetAvailableSet(Settings().AvailableSet() + tControlledSettings{tControlledSetting::lsShowFirstTone});
  Settings().SetEnabled(tControlledSetting::lsShowFirstTone, true);
  fVM->DoSetVisibleElements(nullptr);
  fVM->DoSetEnabledCheckedElements(&Settings());
  fVM->SetCheckedElement(fVM->GetElement(xseShowFirstTone), false, false);
  EXPECT_FALSE(Checked(xseShowFirstTone));
  // Picking the piano switches show-first-tone on, both in the row and in the control settings.
  // Multiple choice switches it off, when that kind offers it.
  fVM->DoRadioClicked(LowerTag(xsePiano));
  EXPECT_TRUE(Checked(xseShowFirstTone));
  EXPECT_TRUE(Settings().GetChecked(tControlledSetting::lsShowFirstTone));
  if (fVM->AvailableElements().Contains(xseMultipleChoice)) {
    fVM->DoRadioClicked(LowerTag(xseMultipleChoice));
    EXPECT_FALSE(Checked(xseShowFirstTone));
  }
}

TEST_F(tExOptionsRulesTest, AlwaysNewQuestionForcesAutomaticRecordingWithoutStoringIt)
{
  if (!SelectOffering({xseAutoNewQuestion}, {tExerciseProperty::epCanAutoBeginRecord}))
    GTEST_SKIP() << "no exercise kind offers automatic new questions and automatic recording";
  // The user's stored preference is kept so the test can show that forcing automatic recording
  // never writes it.
  const bool stored = User().Preferences().GetOption(tUserSettingBoolean::usbAutoBeginRecord);
  auto* anq = dynamic_cast<tUIEexerciseSettingSubVar*>(fVM->GetElement(xseAutoNewQuestion));
  const tUIESubRadio* radio = anq->GetSubRadio();
  // Choosing enum value 2 forces automatic recording on and disables its row, and it marks the
  // values changed. Choosing value 0 enables the row again.
  fVM->DoRadioClicked(radio->GetItem(radio->GetIndexOfEnumValue(2))->TagValue());
  EXPECT_TRUE(Checked(xseAutoBeginRecord));
  EXPECT_FALSE(fVM->GetElement(xseAutoBeginRecord)->Enabled());
  EXPECT_EQ(User().Preferences().GetOption(tUserSettingBoolean::usbAutoBeginRecord), stored);
  EXPECT_TRUE(fVM->ValuesChanged());
  fVM->DoRadioClicked(radio->GetItem(radio->GetIndexOfEnumValue(0))->TagValue());
  EXPECT_TRUE(fVM->GetElement(xseAutoBeginRecord)->Enabled());
}

TEST_F(tExOptionsRulesTest, ThresholdStepperStoresInPreferencesAndControlSettings)
{
  ASSERT_TRUE(SelectOffering({xseAutoNewQuestion, xseAutoNewQuestionThreshold}));
  fVM->SetValuesChanged(false);
  // The threshold stepper writes 55 both to the user's preferences and to the exercise's control
  // settings.
  fVM->DoIntegerClicked(xseAutoNewQuestion, xseAutoNewQuestionThreshold, 55);
  EXPECT_EQ(User().Preferences().GetOptionInt(tUserSettingInteger::usiAutoNewQuestionThreshold), 55);
  EXPECT_EQ(Settings().GetIntegerValue(tControlledSetting::lsAutoNewQuestionThreshold), 55);
  EXPECT_TRUE(fVM->ValuesChanged());

  fVM->SetValuesChanged(false);
  // A delay of 2 sets the new-question timer to 2 times 1000 plus 1, which is 2001.
  fVM->DoIntegerClicked(xseAutoNewQuestion, xseAutoNewQuestionDelay, 2);
  EXPECT_EQ(Exercises().ExSharedRes()->AutoNewQuestionTimer->Interval(), 2001);
  EXPECT_TRUE(fVM->ValuesChanged());
}

TEST_F(tExOptionsRulesTest, MidiOffWithALockedLowerInstrumentFallsBackToItsOnlyOption)
{
  ASSERT_TRUE(SelectOffering({xseMidiIn, xseLowerScreenInstrument, xsePiano, xseMultipleChoice}));
  auto* lower = dynamic_cast<tUIEexerciseSettingSubVar*>(fVM->GetElement(xseLowerScreenInstrument));
  tUIESubRadio* radio = lower->GetSubRadio();
  fVM->SetCheckedElement(fVM->GetElement(xseMidiIn), true, true);
  // The lesson locks the lower instrument; only the piano may be shown, multiple choice is.
  tGUIExerciseSettings enabled = fVM->GetEnabledElements();
  for (tGUIExerciseSetting key : {xseLowerScreenInstrument, xseMultipleChoice, xseGuitar, xseSolfege, xseClap,
                                  xseWaveRadio})
    enabled.Exclude(key);
  enabled.Include(xsePiano);
  lower->SetEnabledElements(enabled);
  // Multiple choice is selected although only the piano is enabled as an option, which the
  // only-available-option check confirms.
  radio->SetSelectedByEnumValue(Ord(xseMultipleChoice));
  ASSERT_EQ(radio->GetOnlyAvailableOption(), radio->GetIndexOfEnumValue(Ord(xsePiano)));

  tWarnCatcher warnings;
  fVM->SetValuesChanged(false);
  // Switching MIDI input off finds the lower instrument is not the piano. It reports this, falls
  // back to the only usable option, the piano, and stores it.
  fVM->SetCheckedElement(fVM->GetElement(xseMidiIn), false, true);
  EXPECT_TRUE(warnings.Contains("tVMExerciseSettings.ApplyCheckedRules: Lower instrument is not Piano"));
  EXPECT_EQ(tUIESubRadio::EnumValueOfTag(radio->SelectedTagValue()), Ord(xsePiano));
  EXPECT_EQ(Settings().LowerInstrument(), tVisibleElement::ewPiano);
  EXPECT_TRUE(fVM->ValuesChanged());

  // Switched off again while the piano is selected: nothing to fall back to, no report.
  warnings.Clear();
  // The piano is already selected this time, so switching off has nothing to fall back to and
  // reports nothing.
  fVM->SetCheckedElement(fVM->GetElement(xseMidiIn), true, true);
  fVM->SetCheckedElement(fVM->GetElement(xseMidiIn), false, true);
  EXPECT_FALSE(warnings.Contains("Lower instrument is not Piano"));
}

TEST_F(tExOptionsRulesTest, ClapNoteLengthsAndTheMicrophoneExcludeEachOther)
{
  if (!SelectOffering({xseEvaluateLength, xseWaveRadio, xseLowerScreenInstrument}, {tExerciseProperty::epUsesClapInput}))
    GTEST_SKIP() << "no clap exercise offers note-length evaluation and the microphone";
  // The exercise screen's clap manager follows the switch when the exercise takes claps there.
  struct tScreenWithClap : kvKernelTest::tFakeExerciseScreen
  {
    tMngrClap* MngrClap() const override { return Clap.get(); }
    std::unique_ptr<tMngrClap> Clap = std::make_unique<tMngrClap>();
  } screen;
  auto* length = fVM->GetElement(xseEvaluateLength);
  fVM->SetCheckedElement(length, true, true);
  ASSERT_EQ(Exercises().Selected()->WantedManager(), tManagerID::mIdClap);
  EXPECT_TRUE(screen.Clap->EvaluateNoteLength());
  fVM->SetCheckedElement(length, false, true);
  EXPECT_FALSE(screen.Clap->EvaluateNoteLength());
  fVM->DoRadioClicked(LowerTag(xseWaveRadio));
  ASSERT_EQ(Settings().LowerInstrument(), tVisibleElement::ewMicrophone);

  // Evaluation on: the microphone gives way to the piano or the clap pad.
  fVM->SetCheckedElement(length, true, true);
  EXPECT_TRUE(Checked(xseEvaluateLength));
  EXPECT_NE(Settings().LowerInstrument(), tVisibleElement::ewMicrophone);
  const tVisibleElement replacement = Settings().LowerInstrument();
  EXPECT_TRUE(replacement == tVisibleElement::ewPiano || replacement == tVisibleElement::ewClap);

  // The microphone picked while evaluation is on: evaluation goes off, the microphone stays.
  fVM->DoRadioClicked(LowerTag(xseWaveRadio));
  EXPECT_EQ(Settings().LowerInstrument(), tVisibleElement::ewMicrophone);
  EXPECT_FALSE(Checked(xseEvaluateLength));
  EXPECT_FALSE(Settings().GetChecked(tControlledSetting::lsEvaluateLength));

  // With the clap pad as lower instrument, switching evaluation on changes no instrument.
  if (fVM->AvailableElements().Contains(xseClap)) {
    fVM->DoRadioClicked(LowerTag(xseClap));
    fVM->SetCheckedElement(length, true, true);
    EXPECT_EQ(Settings().LowerInstrument(), tVisibleElement::ewClap);
    EXPECT_TRUE(Checked(xseEvaluateLength));
  }
}

TEST_F(tExOptionsRulesTest, TheLowerInstrumentPickedAsUpperMovesTheLowerOne)
{
  ASSERT_TRUE(SelectOffering({xseUpperScreenInstrument, xseLowerScreenInstrument, xsePiano, xseMultipleChoice}));
  // The piano is made the lower instrument first, so choosing it as the upper one forces the lower
  // one to move.
  fVM->DoRadioClicked(LowerTag(xsePiano));
  ASSERT_EQ(Settings().LowerInstrument(), tVisibleElement::ewPiano);
  auto* upper = dynamic_cast<tUIEexerciseSettingSubVar*>(fVM->GetElement(xseUpperScreenInstrument));
  const tUIESubRadio* upperRadio = upper->GetSubRadio();
  const int pianoAsUpper = upperRadio->GetIndexOfEnumValue(Ord(xsePiano));
  ASSERT_GE(pianoAsUpper, 0);

  fVM->SetValuesChanged(false);
  // After the click the user's stored tablet order has the piano above and something else below.
  // The control settings and the lower radio must agree with that order.
  fVM->DoRadioClicked(upperRadio->GetItem(pianoAsUpper)->TagValue());
  const tGUIelementOrder* order = User().Preferences().GetTabletGUIorder(Exercises().Selected()->ExerciseID());
  EXPECT_EQ(order->UpperInstrument(), tVisibleElement::ewPiano);
  EXPECT_NE(order->LowerInstrument(), tVisibleElement::ewPiano);
  EXPECT_EQ(Settings().UpperInstrument(), tVisibleElement::ewPiano);
  EXPECT_EQ(Settings().LowerInstrument(), order->LowerInstrument());
  auto* lower = dynamic_cast<tUIEexerciseSettingSubVar*>(fVM->GetElement(xseLowerScreenInstrument));
  EXPECT_EQ(tUIESubRadio::EnumValueOfTag(lower->GetSubRadio()->SelectedTagValue()),
            Ord(tVMExerciseSettings::FromVisibleElement(order->LowerInstrument())));
  EXPECT_TRUE(fVM->ValuesChanged());
}
