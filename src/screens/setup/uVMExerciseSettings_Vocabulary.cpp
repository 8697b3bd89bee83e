// The vocabulary of the exercise option keys.
#include "screens/setup/uVMExerciseSettings.h"

#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "setup/uExSetup.h"

using enum tGUIExerciseSetting;
using enum tControlledSetting;

namespace {

// One row per GUI key: the controlled setting it maps to, and the text line id used as its label.
struct tKeyInfo
{
  tGUIExerciseSetting fKey;
  // lsNotSet marks keys that have no controlled setting; ToControlledSetting warns on them.
  tControlledSetting fSetting;  // lsNotSet: none
  // Zero makes GetText return an empty string.
  int fText;                    // 0: none
};

// The keys in declaration order.
constexpr tKeyInfo cKeys[] = {
    {xseNone, lsNotSet, 0},
    {xseMultipleChoice, lsMultipleChoice, 3782},
    {xsePiano, lsPiano, 3784},
    {xseGuitar, lsGuitar, 0},
    {xseStaff, lsStaff, 3780},
    {xseMidiIn, lsMidiIn, 140},
    {xseSolfege, lsSolfege, 3786},
    {xseInstToneNames, lsInstToneNames, 3788},
    {xseInstToneLadder, lsInstToneLadder, 3789},
    {xseClap, lsClap, 3763},
    {xseWaveRadio, lsWave, 32},
    {xseSilentInput, lsPlayToneOnClick, 380},
    {xseShowFirstTone, lsShowFirstTone, 386},
    {xseAutoShowStaff, lsNotSet, 965},
    {xseEvaluateLength, lsEvaluateLength, 968},
    {xseAutoBeginRecord, lsNotSet, 5196},
    {xseShowClaps, lsShowClaps, 384},
    {xseShowPitchCurve, lsShowPitchCurve, 385},
    {xsePlayFirstTone, lsPlayFirstTone, 381},
    {xsePlayQuestionWithMetro, lsPlayQuestionWithMetro, 940},
    {xseTempo, lsTempo, 937},
    {xseSpeed, lsTempo, 5800},
    {xseUpperScreenInstrument, lsNotSet, 3790},
    {xseLowerScreenInstrument, lsNotSet, 3791},
    {xseMaxPlayQuestion, lsMaxPlayQuestion, 5183},
    {xseAnswerTimeLimit, lsAnswerTimeLimit, 5188},
    {xseMetronome, lsMetronome, 430},
    {xseNoteArticulation, lsNoteArticulation, 5203},
    {xseNoteArticulationSustained, lsNoteArticulationSustained, 0},
    {xseAutoEvaluate, lsAutoAnswer, 387},
    {xseToneNaming, lsToneNaming, 5166},
    {xseAutoNewQuestion, lsAutoNewQuestion, 375},
    {xseAutoNewQuestionThreshold, lsAutoNewQuestionThreshold, 5195},
    {xseAutoNewQuestionDelay, lsAutoNewQuestionDelay, 5181},
    {xseAutoReplayQuestion, lsAutoReplayQuestion, 5180},
    {xseAutoReplayDelay, lsAutoReplayQuestionDelay, 5181},
    {xsePlayCountIn, lsPlayCountIn, 939},
    {xseCountInBars, lsCountInBars, 935},
    {xseCountInPos, lsCountInPos, 5816},
    {xseShowEvalEachQuestion, lsShowEvalEachQuestion, 0},
};
// Info indexes this table by enum ordinal, so the rows must stay in declaration order and match
// the enum count exactly. Adding a key without a row fails to compile.
static_assert(std::size(cKeys) == tEnumInfo<tGUIExerciseSetting>::Count);

// No range check is done here; any valid enum value is in range because of the static_assert
// above.
const tKeyInfo& Info(tGUIExerciseSetting aKey)
{
  return cKeys[static_cast<size_t>(aKey)];
}

struct tElementPair
{
  tGUIExerciseSetting fKey;
  tVisibleElement fElement;
};
// Only these keys have a visible element. For example, xseMidiIn converted by ToVisibleElement
// gives a warning and ewNone.
constexpr tElementPair cElements[] = {
    {xseNone, tVisibleElement::ewNone},
    {xseMultipleChoice, tVisibleElement::ewMultipleChoice},
    {xsePiano, tVisibleElement::ewPiano},
    {xseGuitar, tVisibleElement::ewGuitar},
    {xseStaff, tVisibleElement::ewStaff},
    {xseSolfege, tVisibleElement::ewSolfege},
    {xseInstToneNames, tVisibleElement::ewInstToneNames},
    {xseInstToneLadder, tVisibleElement::ewInstToneLadder},
    {xseClap, tVisibleElement::ewClap},
    {xseWaveRadio, tVisibleElement::ewMicrophone},
};

// Upper bounds per tempo enum ordinal, in ascending order, which TempoToEnum relies on.
constexpr int cTempos[] = {40, 70, 120, 210, 500};

}  // namespace

// Auto show staff takes its text from a fallback pair instead of the table. Every other key uses
// its table line id.
QString tVMExerciseSettings::GetText(tGUIExerciseSetting aExSetting)
{
  if (aExSetting == xseAutoShowStaff)
    return gProgStr.WithFallBack({4337, 965});
  const int line = Info(aExSetting).fText;
  return line == 0 ? QString() : gProgStr.Lines(line);
}

tControlledSetting tVMExerciseSettings::ToControlledSetting(tGUIExerciseSetting aExerciseSetting)
{
  const tControlledSetting result = Info(aExerciseSetting).fSetting;
  if (result == lsNotSet)
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.ToControlledSetting: unsupported value of ExerciseSetting:") +
                   GUIExerciseSettingName(aExerciseSetting));
  return result;
}

// lsTempo is shared by xseTempo and xseSpeed, so it is resolved explicitly: chord-setup exercises
// get xseSpeed. Without this, the table scan would always return xseTempo, the first match.
tGUIExerciseSetting tVMExerciseSettings::FromControlledSetting(tControlledSetting aControlledSetting)
{
  switch (aControlledSetting) {
    case lsTempo: {
      const tExcBase* selected = KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
      if (selected && ExerciseSetupTypeOf(selected->ExerciseID()) == tExerciseSetupType::xstChord)
        return xseSpeed;
      return xseTempo;
    }
    case lsPlayToneOnClick: return xseSilentInput;
    case lsAutoAnswer: return xseAutoEvaluate;
    case lsVoiceSoloing:
    case lsRepeatRhythm_Deprecated:
    case lsNotSet:
      kvWarnInternal(
          QStringLiteral("tVMExerciseSettings.FromControlledSetting: unsupported value of ControlledSetting:") +
          ControlledSettingName(aControlledSetting));
      return xseNone;
    default:
      // The scan returns the first key in declaration order that has this setting, or xseNone if
      // there is none.
      for (const tKeyInfo& info : cKeys)
        if (info.fSetting == aControlledSetting)
          return info.fKey;
      return xseNone;
  }
}

tGUIExerciseSettings tVMExerciseSettings::FromControlledSettings(tControlledSettings aControlledSettings)
{
  tGUIExerciseSettings result;
  // lsVoiceSoloing is skipped so that its presence does not trigger FromControlledSetting's
  // warning.
  for (int i = 0; i <= 36; ++i) {
    const auto setting = static_cast<tControlledSetting>(i);
    if (setting != lsVoiceSoloing && aControlledSettings.Contains(setting))
      result.Include(FromControlledSetting(setting));
  }
  return result;
}

// Only the two XML-backed options are derived from exercise properties.
tGUIExerciseSettings tVMExerciseSettings::FromExerciseProperties(tExerciseProperties aProperties)
{
  tGUIExerciseSettings result;
  if (aProperties.Contains(tExerciseProperty::epCanAutoBeginRecord))
    result.Include(xseAutoBeginRecord);
  if (aProperties.Contains(tExerciseProperty::epCanAutoShowStaff))
    result.Include(xseAutoShowStaff);
  return result;
}

tVisibleElement tVMExerciseSettings::ToVisibleElement(tGUIExerciseSetting aExerciseSetting)
{
  for (const tElementPair& pair : cElements)
    if (pair.fKey == aExerciseSetting)
      return pair.fElement;
  kvWarnInternal(QStringLiteral("tVMExerciseSettings.ToVisibleElement: unsupported value of ExerciseSetting:") +
                 GUIExerciseSettingName(aExerciseSetting));
  return tVisibleElement::ewNone;
}

tGUIExerciseSetting tVMExerciseSettings::FromVisibleElement(tVisibleElement aVisibleElement)
{
  for (const tElementPair& pair : cElements)
    if (pair.fElement == aVisibleElement)
      return pair.fKey;
  kvWarnInternal(QStringLiteral("tVMExerciseSettings.FromVisibleElement: unsupported value of VisibleElement:") +
                 cVisibleElementNames[aVisibleElement]);
  return xseNone;
}

tGUIExerciseSettings tVMExerciseSettings::FromVisibleElements(const std::vector<tVisibleElement>& aVisibleElements)
{
  tGUIExerciseSettings result;
  for (tVisibleElement element : aVisibleElements)
    result.Include(FromVisibleElement(element));
  return result;
}

// An index past the table clamps to the last entry. For example, any ordinal of 5 or more gives
// 500.
int tVMExerciseSettings::EnumToTempo(tTempoEnum aTempoEnum)
{
  const auto index = static_cast<size_t>(aTempoEnum);
  return index < std::size(cTempos) ? cTempos[index] : cTempos[std::size(cTempos) - 1];
}

// Returns the first bucket whose bound is at least aTempo. For example, 100 gives ordinal 2 (bound
// 120) and 40 gives ordinal 0. Anything above 500 gives teTooFast.
tTempoEnum tVMExerciseSettings::TempoToEnum(int aTempo)
{
  for (size_t i = 0; i < std::size(cTempos); ++i)
    if (cTempos[i] >= aTempo)
      return static_cast<tTempoEnum>(i);
  return tTempoEnum::teTooFast;
}
