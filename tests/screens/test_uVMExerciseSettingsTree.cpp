// The exercise options element tree and the vocabulary of its keys, headless.
#include "screens/setup/uVMExerciseSettings.h"
#include "screens/setup/uVMExerciseSettingsTree.h"

#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <QObject>

#include <gtest/gtest.h>

using enum tGUIExerciseSetting;
using enum tControlledSetting;

namespace {

// Returns null when the key is absent from the section or is not a sub-variable element.
tUIEexerciseSettingSubVar* SubVar(tUIEsection& aSection, tGUIExerciseSetting aKey)
{
  return dynamic_cast<tUIEexerciseSettingSubVar*>(aSection.GetElement(aKey));
}

// Records the change sets and counts the checked callbacks of the elements bound to it. Bind
// overwrites an element's callbacks and row, and binding a second element adds to the same
// counters.
struct tRecorder
{
  std::vector<tSettingChangeTypes> fChanges;
  int fChecked = 0;
  void Bind(tUIEMainExerciseSettingBase* aElement, QObject* aRow)
  {
    aElement->ViewElementObject = aRow;
    aElement->OnViewElementChanged = [this](tUIEbase*, QObject*, tSettingChangeTypes aChanges) {
      fChanges.push_back(aChanges);
    };
    if (auto* b = dynamic_cast<tUIEexerciseSettingBool*>(aElement))
      b->OnCheckedChanged = [this](tUIEMainExerciseSettingBase*, QObject*) { ++fChecked; };
  }
};

}  // namespace

TEST(ExOptionsVocabulary, KeysSetsAndTagPacking)
{
  // The key enum has 40 values and 17 of them are boolean. Clap and the wave radio are not
  // boolean, and playing the question with the metronome is.
  EXPECT_EQ(tEnumInfo<tGUIExerciseSetting>::Count, 40);
  EXPECT_EQ(cBooleanExerciseSettings.Count(), 17);
  EXPECT_FALSE(cBooleanExerciseSettings.Contains(xseClap));
  EXPECT_FALSE(cBooleanExerciseSettings.Contains(xseWaveRadio));
  EXPECT_TRUE(cBooleanExerciseSettings.Contains(xsePlayQuestionWithMetro));

  // A value, a master key and a sub key are packed into one 32-bit tag. The exact number pins the
  // packing, and ExtractTagValue must give all three parts back unchanged.
  const int32_t tag = tUIESubRadio::CompressTagValue(2, xsePlayCountIn, xseCountInPos);
  EXPECT_EQ(tag, 39882754);
  int value = 0;
  tGUIExerciseSetting master = xseNone, sub = xseNone;
  tUIESubRadio::ExtractTagValue(tag, value, master, sub);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(master, xsePlayCountIn);
  EXPECT_EQ(sub, xseCountInPos);
}

TEST(ExOptionsVocabulary, TempoNames)
{
  // Each range includes its upper bound: 40 is still super slow and 41 is slow, 70 is slow and 71
  // is medium, and both 500 and 501 are too fast.
  const std::pair<int, tTempoEnum> cases[] = {{20, tTempoEnum::teSuperSlow}, {40, tTempoEnum::teSuperSlow},
                                              {41, tTempoEnum::teSlow},      {70, tTempoEnum::teSlow},
                                              {71, tTempoEnum::teMedium},    {120, tTempoEnum::teMedium},
                                              {500, tTempoEnum::teTooFast},  {501, tTempoEnum::teTooFast}};
  for (const auto& [tempo, name] : cases)
    EXPECT_EQ(tVMExerciseSettings::TempoToEnum(tempo), name) << tempo;
  const int tempos[] = {40, 70, 120, 210, 500};
  // Each tempo name maps back to one representative tempo, indexed by the enum's ordinal 0 to 4.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(tVMExerciseSettings::EnumToTempo(static_cast<tTempoEnum>(i)), tempos[i]);
}

TEST(ExOptionsVocabulary, ControlledSettingsAndElements)
{
  tWarnCatcher warnings;
  // Mapped keys convert without warnings, including ones whose names differ, such as silent input
  // to play-tone-on-click.
  EXPECT_EQ(tVMExerciseSettings::ToControlledSetting(xseSilentInput), lsPlayToneOnClick);
  EXPECT_EQ(tVMExerciseSettings::ToControlledSetting(xseAutoEvaluate), lsAutoAnswer);
  EXPECT_EQ(tVMExerciseSettings::ToControlledSetting(xseAutoReplayDelay), lsAutoReplayQuestionDelay);
  EXPECT_EQ(warnings.Count(), 0);
  EXPECT_EQ(tVMExerciseSettings::ToControlledSetting(xseGuitar), lsGuitar);
  // A key with no controlled setting gives lsNotSet and a warning that names the key.
  EXPECT_EQ(tVMExerciseSettings::ToControlledSetting(xseAutoShowStaff), lsNotSet);
  EXPECT_TRUE(warnings.Contains("unsupported value of ExerciseSetting:AutoShowStaff"));

  warnings.Clear();
  // No kernel with a selected exercise: tempo is the integer element.
  EXPECT_EQ(tVMExerciseSettings::FromControlledSetting(lsTempo), xseTempo);
  EXPECT_EQ(tVMExerciseSettings::FromControlledSetting(lsPlayToneOnClick), xseSilentInput);
  EXPECT_EQ(tVMExerciseSettings::FromControlledSetting(lsAutoAnswer), xseAutoEvaluate);
  EXPECT_EQ(tVMExerciseSettings::FromControlledSetting(lsCountInPos), xseCountInPos);
  EXPECT_EQ(warnings.Count(), 0);
  // A single unmapped controlled setting gives xseNone and a warning.
  EXPECT_EQ(tVMExerciseSettings::FromControlledSetting(lsVoiceSoloing), xseNone);
  EXPECT_TRUE(warnings.Contains("unsupported value of ControlledSetting:VoiceSoloing"));

  warnings.Clear();
  // The set version drops the unmapped voice soloing silently; the warning count stays 0, unlike
  // the single conversion.
  const tGUIExerciseSettings keys =
      tVMExerciseSettings::FromControlledSettings({lsVoiceSoloing, lsPiano, lsAutoAnswer, lsWave});
  EXPECT_EQ(keys, (tGUIExerciseSettings{xsePiano, xseAutoEvaluate, xseWaveRadio}));
  EXPECT_EQ(warnings.Count(), 0);

  // Exercise properties convert to the matching keys, here automatic recording and automatic
  // staff.
  EXPECT_EQ(tVMExerciseSettings::FromExerciseProperties(
                {tExerciseProperty::epCanAutoBeginRecord, tExerciseProperty::epCanAutoShowStaff}),
            (tGUIExerciseSettings{xseAutoBeginRecord, xseAutoShowStaff}));

  EXPECT_EQ(tVMExerciseSettings::ToVisibleElement(xseWaveRadio), tVisibleElement::ewMicrophone);
  EXPECT_EQ(tVMExerciseSettings::FromVisibleElement(tVisibleElement::ewClap), xseClap);
  EXPECT_EQ(warnings.Count(), 0);
  // Each unmapped key or visible element gives a warning, so the two failed conversions make
  // exactly two.
  EXPECT_EQ(tVMExerciseSettings::ToVisibleElement(xseMidiIn), tVisibleElement::ewNone);
  EXPECT_EQ(tVMExerciseSettings::FromVisibleElement(tVisibleElement::ewBarLights), xseNone);
  EXPECT_EQ(warnings.Count(), 2);
}

TEST(ExOptionsVocabulary, TextsWithFallbacks)
{
  tWarnCatcher warnings;
  // GetText returns the table text with its ampersand, while LoadText strips it for the title.
  tProgStrLines lines{{4337, ""}, {965, "Show staff &automatically"}, {3784, "Pi&ano"}, {3790, "Upper"}};
  EXPECT_EQ(tVMExerciseSettings::GetText(xseAutoShowStaff), "Show staff &automatically");
  EXPECT_TRUE(tVMExerciseSettings::GetText(xseGuitar).isEmpty());

  tUIEsection section({xseAutoShowStaff, xseUpperScreenInstrument});
  for (int i = 0; i < section.Count(); ++i)
    section.GetItem(i)->LoadText();
  EXPECT_EQ(section.GetItem(0)->Title(), "Show staff automatically");
  const tUIESubRadio* upper = SubVar(section, xseUpperScreenInstrument)->GetSubRadio();
  ASSERT_EQ(upper->Count(), 6);
  // Option titles of the instrument radio keep the raw text with the ampersand; the upper radio
  // has six options.
  EXPECT_EQ(upper->GetItem(3)->Title(), "Pi&ano");  // option texts keep the table's text
  EXPECT_EQ(upper->GetItem(4)->Title(), "");        // guitar: named by the view model
  EXPECT_EQ(warnings.Count(), 0);

  // A standalone boolean guitar element is not supported by LoadText. It falls back to the name
  // "Guitar" and reports a warning.
  tUIEexerciseSettingBool guitar(xseGuitar);
  guitar.LoadText();
  EXPECT_EQ(guitar.Title(), "Guitar");
  EXPECT_TRUE(warnings.Contains("LoadText: unsupported value of ExerciseSetting:Guitar"));
}

TEST(ExOptionsTree, ElementKindsAndOptions)
{
  // Count includes all seven keys, but GetItem returns only main elements. The count-in position
  // at index 6 is a sub key, so it gives null.
  tUIEsection section({xseTempo, xseAutoNewQuestion, xseAutoReplayQuestion, xsePlayCountIn, xseSilentInput,
                       xseLowerScreenInstrument, xseCountInPos});
  EXPECT_EQ(section.Count(), 7);
  EXPECT_EQ(section.GetItem(6), nullptr);  // not a main element
  // Tempo is an integer sub-variable from 20 to 500 that also controls whether its sub-variable is
  // enabled.
  EXPECT_TRUE(SubVar(section, xseTempo)->ControlsSubVarEnabled);
  EXPECT_EQ(SubVar(section, xseTempo)->GetSubInteger()->MinValue(), 20);
  EXPECT_EQ(SubVar(section, xseTempo)->GetSubInteger()->MaxValue(), 500);

  // Auto new question has three sub-variables: the choice, then the delay and the threshold
  // integers. The threshold goes up to 100.
  auto* anq = SubVar(section, xseAutoNewQuestion);
  ASSERT_EQ(anq->SubVariableCount(), 3);
  EXPECT_EQ(anq->GetSubVariable(1)->ExerciseSetting(), xseAutoNewQuestionDelay);
  EXPECT_EQ(anq->GetSubVariable(2)->ExerciseSetting(), xseAutoNewQuestionThreshold);
  EXPECT_EQ(anq->SubVariableTypes(), (tUIEVariableTypeSet{tUIEVariableType::vtRadio, tUIEVariableType::vtInteger}));
  EXPECT_EQ(anq->GetSubInteger(xseAutoNewQuestionThreshold)->MaxValue(), 100);

  auto* countIn = SubVar(section, xsePlayCountIn);
  countIn->LoadText();
  const tUIESubRadio* pos = countIn->GetSubRadio();
  ASSERT_EQ(pos->Count(), 3);
  int value = 0;
  tGUIExerciseSetting master = xseNone, sub = xseNone;
  // Every count-in position option is tagged with the count-in switch as master and the position
  // as sub key.
  tUIESubRadio::ExtractTagValue(pos->GetItem(2)->TagValue(), value, master, sub);
  EXPECT_EQ(master, xsePlayCountIn);
  EXPECT_EQ(sub, xseCountInPos);

  auto* silent = dynamic_cast<tUIEexerciseSettingBool*>(section.GetElement(xseSilentInput));
  ASSERT_NE(silent, nullptr);
  // The silent-input row shows the negation of its stored value. Setting the model checked leaves
  // the GUI unchecked, and the reverse holds too.
  silent->SetChecked(true);
  EXPECT_FALSE(silent->CheckedGUI());
  silent->SetCheckedGUI(true);
  EXPECT_FALSE(silent->Checked());
}

TEST(ExOptionsTree, AutoNewQuestionSubVariablesFollowChoiceAndAvailability)
{
  tProgStrLines lines{{5195, "Only above %d%% score"}, {5192, "If above threshold"}, {5194, "If above %"}};
  tUIEsection section({xseAutoNewQuestion});
  auto* anq = SubVar(section, xseAutoNewQuestion);
  anq->LoadText();
  auto* radio = anq->GetSubRadio();
  auto* delay = anq->GetSubInteger(xseAutoNewQuestionDelay);
  auto* threshold = anq->GetSubInteger(xseAutoNewQuestionThreshold);
  // The title drops both the %d and the %% of its format, which leaves the double space. The short
  // format keeps a separate pattern.
  EXPECT_EQ(threshold->Title(), "Only above  score");
  EXPECT_EQ(threshold->ShortFormatStr(), "%d %%");

  anq->SetAvailableElements({xseAutoNewQuestion, xseAutoNewQuestionDelay, xseAutoNewQuestionThreshold});
  EXPECT_EQ(radio->GetItem(1)->Title(), "If above %");
  struct tCase
  {
    tAutoNewQuestionType fType;
    bool fDelay, fThreshold;
  };
  // The delay shows for the "always" and "if above threshold" choices, the threshold only for "if
  // above threshold", and "disabled" hides both.
  const tCase cases[] = {{tAutoNewQuestionType::anqAlways, true, false},
                         {tAutoNewQuestionType::anqIfAboveThreshold, true, true},
                         {tAutoNewQuestionType::anqDisabled, false, false}};
  for (const tCase& c : cases) {
    radio->SetSelectedByEnumValue(static_cast<int>(c.fType));
    EXPECT_EQ(delay->Visible(), c.fDelay) << int(c.fType);
    EXPECT_EQ(threshold->Visible(), c.fThreshold) << int(c.fType);
  }
  // The threshold is not offered: it stays hidden whatever the choice.
  anq->SetAvailableElements({xseAutoNewQuestion, xseAutoNewQuestionDelay});
  EXPECT_EQ(radio->GetItem(1)->Title(), "If above threshold");
  radio->SetSelectedByEnumValue(1);
  EXPECT_TRUE(delay->Visible());
  EXPECT_FALSE(threshold->Visible());
}

TEST(ExOptionsTree, CountInFollowsSwitchAndNotifiesTheRow)
{
  tUIEsection section({xsePlayCountIn, xseMidiIn});
  auto* countIn = SubVar(section, xsePlayCountIn);
  QObject row;
  tRecorder recorder;
  recorder.Bind(countIn, &row);
  countIn->SetAvailableElements({xsePlayCountIn, xseCountInBars, xseCountInPos});
  // Discards the notifications caused by SetAvailableElements, so only the switch's effects are
  // counted.
  recorder.fChanges.clear();
  countIn->GetSubBoolean()->SetChecked(true);
  EXPECT_TRUE(countIn->GetSubInteger(xseCountInBars)->Visible());
  EXPECT_TRUE(countIn->GetSubVar(xseCountInPos)->Visible());
  // One switch change reports the sub-visibility change first and the sub-setting change second,
  // as two separate notifications.
  ASSERT_EQ(recorder.fChanges.size(), 2U);
  EXPECT_EQ(recorder.fChanges[0], tSettingChangeTypes{tSettingChangeType::sctSubVisible});
  EXPECT_EQ(recorder.fChanges[1], tSettingChangeTypes{tSettingChangeType::sctSubSetting});
  countIn->GetSubBoolean()->SetChecked(false);
  EXPECT_FALSE(countIn->GetSubInteger(xseCountInBars)->Visible());

  // Setting a sub-variable to its value is silent; a switch element notifies again.
  recorder.fChanges.clear();
  // The switch set to its current value and the bars set to 0 are both silent.
  countIn->GetSubBoolean()->SetChecked(false);
  countIn->GetSubInteger(xseCountInBars)->SetValue(0);
  EXPECT_TRUE(recorder.fChanges.empty());
  auto* midi = dynamic_cast<tUIEexerciseSettingBool*>(section.GetElement(xseMidiIn));
  recorder.Bind(midi, &row);
  // A boolean main element calls OnCheckedChanged on every SetChecked, even when the value does
  // not change, so the count is 2.
  midi->SetChecked(false);
  midi->SetChecked(false);
  EXPECT_EQ(recorder.fChecked, 2);

  // Visible is reported without a row only when it becomes true.
  midi->ViewElementObject = nullptr;
  recorder.fChanges.clear();
  midi->SetVisible(false);
  midi->SetVisible(true);
  EXPECT_EQ(recorder.fChanges.size(), 1U);
}

TEST(ExOptionsTree, InstrumentOptionsFollowAvailableAndEnabledKeys)
{
  tUIEsection section({xseLowerScreenInstrument});
  auto* lower = SubVar(section, xseLowerScreenInstrument);
  lower->LoadText();
  auto* radio = lower->GetSubRadio();
  // Only the offered instrument keys leave their radio options visible, here the piano and the
  // clap pad.
  lower->SetAvailableElements({xseLowerScreenInstrument, xsePiano, xseClap});
  for (int i = 0; i < radio->Count(); ++i) {
    const int key = tUIESubRadio::EnumValueOfTag(radio->GetItem(i)->TagValue());
    EXPECT_EQ(radio->GetItem(i)->Visible(), key == int(xsePiano) || key == int(xseClap)) << i;
  }
  EXPECT_EQ(radio->GetOnlyAvailableOption(), -1);  // two offered
  // GetOnlyAvailableOption gives -1 while two options are usable. With only the clap enabled it
  // gives the clap's index. With no instrument enabled the radio is disabled and the result is -1
  // again.
  lower->SetEnabledElements({xseLowerScreenInstrument, xseClap});
  EXPECT_TRUE(radio->Enabled());
  EXPECT_EQ(radio->GetOnlyAvailableOption(), radio->GetIndexOfEnumValue(int(xseClap)));
  lower->SetEnabledElements({xseLowerScreenInstrument});
  EXPECT_FALSE(radio->Enabled());
  EXPECT_EQ(radio->GetOnlyAvailableOption(), -1);
}

TEST(ExOptionsTree, ArticulationSustainedNeedsItsKey)
{
  tUIEsection section({xseNoteArticulation, xseTempo});
  auto* articulation = SubVar(section, xseNoteArticulation);
  articulation->LoadText();
  articulation->SetAvailableElements({xseNoteArticulation});
  // The first articulation option, sustained, stays hidden until its own key is offered.
  EXPECT_FALSE(articulation->GetSubRadio()->GetItem(0)->Visible());
  articulation->SetAvailableElements({xseNoteArticulation, xseNoteArticulationSustained});
  EXPECT_TRUE(articulation->GetSubRadio()->GetItem(0)->Visible());

  auto* tempo = SubVar(section, xseTempo);
  // An empty enabled set disables the tempo integer.
  tempo->SetEnabledElements({});
  EXPECT_FALSE(tempo->GetSubInteger()->Enabled());
}
