/*
 * Turns settings and their enumerated values into display texts, each one a line of the program's
 * string table read through gProgStr. Most enum functions map a value's ordinal through a small
 * table of line numbers with FromTable. The others switch on the value and may join several lines.
 * ExSetupSetting gives a setting's caption. ExSetupSettingEnums range-checks a raw integer for a
 * setting, converts it with EnumFromOrd and hands it to the matching function. A value without a
 * text gives either cError or an empty string, chosen per function.
 */
#include "users/uEnumString.h"

#include "foundation/uGMInstrumentNames.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary_Definitions.h"

namespace {

// Text for values that a function maps to no line; unlike an empty result, it shows up on screen.
const QString cError = QStringLiteral("ERROR");

// Fetches a string-table line by number on each call; nothing is cached here.
QString L(int aLine)
{
  return gProgStr.Lines(aLine);
}

// The line of an enumeration value from a table, or aFallback for a value past the table.
template <class E, size_t N>
QString FromTable(E aValue, const int (&aLines)[N], const QString& aFallback)
{
  // A table entry of 0 means the value has no line, so it also gets aFallback. Example:
  // ToneDefinitionType(tdtNone) hits entry 0 and returns cError. An ordinal of N or more never
  // indexes the table.
  const size_t i = size_t(Ord(aValue));
  return i < N && aLines[i] > 0 ? L(aLines[i]) : aFallback;
}

// These exercises get their own transposition caption in ExSetupSetting.
bool IsMelodyExercise(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  return aExerciseID == excMelodyDict || aExerciseID == excMelodyRead || aExerciseID == excMelodyImit;
}

// Checks a value against 0..aHigh; the text is an assertion (or a warning when it says so).
bool InRange(int aValue, int aHigh, const char* aText)
{
  // An out-of-range value fires kvAssert with aText and returns false; every caller then returns
  // an empty text.
  if (aValue >= 0 && aValue <= aHigh)
    return true;
  kvAssert(false, QString::fromLatin1(aText));
  return false;
}

}  // namespace

QString tEnumString::ChordProgVoicing(tChordProgVoicingFileV5 aValue)
{
  return FromTable(aValue, {362, 363, 364}, cError);
}

QString tEnumString::ChordRootOption(tChordRootOptions aValue)
{
  return FromTable(aValue, {1775, 1776, 1777, 1778, 1779}, cError);
}

QString tEnumString::ChordVoicing(tChordVoicingFileV6 aValue)
{
  return FromTable(aValue, {366, 367, 368}, cError);
}

// ctG_8vb reuses the G clef's line with " 8vb" appended; any clef not listed, ctNoClef included,
// gives an empty text.
QString tEnumString::ClefType(tClefType aClef)
{
  using enum tClefType;
  switch (aClef) {
    case ctG: return L(5175);
    case ctF: return L(5176);
    case ctC: return L(5177);
    case ctG_8vb: return L(5175) + QStringLiteral(" 8vb");
    default: return {};
  }
}

QString tEnumString::ClefSetting(tCleffSettingV6 aClefSetting)
{
  using enum tCleffSettingV6;
  // A setting that corresponds to a single clef takes that clef's name. Only csGrandStaff,
  // csAutoGF and csTextOnly need lines of their own, and anything else gives an empty text.
  const tClefType clef = CleffSettingToClef(aClefSetting);
  if (clef != tClefType::ctNoClef)
    return ClefType(clef);
  switch (aClefSetting) {
    case csGrandStaff: return L(5173);
    case csAutoGF: return L(5174);
    case csTextOnly: return L(5178);
    default: return {};
  }
}

QString tEnumString::CommonToneOption(tCommonToneOptionsFileV6 aValue)
{
  return FromTable(aValue, {762, 763, 764}, cError);
}

QString tEnumString::KeySignatureCycle(tKeySignCycleFileV6 aValue)
{
  return FromTable(aValue, {1770, 1771, 1772}, cError);
}

QString tEnumString::MelodySource(tMelodySource aValue)
{
  // The fallback is empty rather than cError; ExSetupSetting also builds its melody captions
  // through this function.
  return FromTable(aValue, {1958, 1907, 902, 1908}, QString());
}

QString tEnumString::RootAndKey(tRootNKeyFileV7 aRootNKey, bool aIsScoreLibExSetup)
{
  using enum tRootNKeyFileV7;
  switch (aRootNKey) {
    case rnkRandom: return aIsScoreLibExSetup ? L(1731) : gProgStr.LineWithoutAmp(1732);
    case rnkSpecificKey: return L(1733);
    case rnkMelody: return L(1946);
    case rnkNoTranspose: return L(1747);
    case rnkSpecificRoot: return L(1751);
  }
  // The switch has no default, so a value outside the five cases leaves it and gets cError.
  return cError;
}

QString tEnumString::StringFretboard(tStringFretboard aValue)
{
  return FromTable(aValue, {4716, 4717}, cError);
}

QString tEnumString::TempoEnum(tTempoEnum aValue)
{
  return FromTable(aValue, {5802, 5804, 5806, 5808, 5812}, QString());
}

QString tEnumString::ToneDefinitionBaseType(tToneDefinitionType aValue)
{
  // tdtNone, tdtInterval, tdtIntervalSing, tdtChord, tdtChordInversion, tdtChordProgression, tdtScale
  return FromTable(aValue, {0, 515, 515, 516, 516, 541, 517}, cError);
}

QString tEnumString::ToneDefinitionType(tToneDefinitionType aValue)
{
  return FromTable(aValue, {0, 542, 543, 516, 540, 541, 517}, cError);
}

QString tEnumString::NewCustomToneDefinition(tToneDefinitionType aValue)
{
  return FromTable(aValue, {0, 520, 0, 521, 521, 521, 522}, QString());
}

QString tEnumString::NoteSpacing(tStaffTimeNotationMode aValue)
{
  return FromTable(aValue, {164, 164, 166, 165}, cError);
}

QString tEnumString::NoteValueShort(tNoteValue aNoteValue)
{
  return tExSetupBase::NoteValueShortStr(aNoteValue);
}

QString tEnumString::PlayingOption(bool aIsAscending, tPlayCombinationFileV6 aValue)
{
  return aIsAscending ? FromTable(aValue, {348, 349, 350, 351}, QString())
                      : FromTable(aValue, {354, 355, 356, 357}, QString());
}

QString tEnumString::TonicType(tTonicType aValue)
{
  return FromTable(aValue, {0, 1936, 1937, 1938, 1939, 1940, 1941}, cError);
}

QString tEnumString::ToneRangeOption(tToneRangeOption aValue)
{
  using enum tToneRangeOption;
  // Starts empty, so a value missing from the switch still gets the clef and range suffixes below.
  QString text;
  switch (aValue) {
    case tr1octave: text = L(1736); break;
    case tr2octaves: text = L(1737); break;
    case tr3octaves: text = L(1738); break;
    case trCustom: text = L(1744) + gProgStr.GetColon(0); break;
    case trUserVoice: text = L(1739); break;
    case trSoprano: text = L(3292); break;
    case trMezzoSoprano: text = L(3293); break;
    case trAlto:
    case trAltoCclef: text = L(3294); break;
    case trContraAlto: text = L(3295); break;
    case trTenor: text = L(3296); break;
    case trCounterTenor: text = L(3297); break;
    case trBass: text = L(3298); break;
    case trBaritone: text = L(3299); break;
    case trInstPiano: text = gProgStr.LineWithoutAmp(3784) + QStringLiteral(" - ") + L(1743); break;
    case trInstGuitar: text = gProgStr.LineWithoutAmp(3704) + QStringLiteral(" - ") + L(1743); break;
    case trInstBass: text = gProgStr.LineWithoutAmp(3706) + QStringLiteral(" - ") + L(1743); break;
  }
  // Any option for which ToneRangeOptionClef gives a clef gets " (clef name)" appended.
  const tClefType clef = ToneRangeOptionClef(aValue);
  if (clef != tClefType::ctNoClef)
    text += QStringLiteral(" (") + ClefType(clef) + QLatin1Char(')');
  // Only the fixed octave spans add their pitch bounds, as "text [lo-hi]". Both tone names come
  // from GetStdToneNameWoctave, applied to the range that GetToneRangeForOption returns.
  if (aValue == tr1octave || aValue == tr2octaves || aValue == tr3octaves) {
    const tPitchRangeFileV6 range = GetToneRangeForOption(aValue);
    text += QStringLiteral(" [") + gTonesNaming().GetStdToneNameWoctave(range.Lo, true) + QLatin1Char('-') +
            gTonesNaming().GetStdToneNameWoctave(range.Hi, true) + QLatin1Char(']');
  }
  return text;
}

tToneDefinitionType tEnumString::ExerciseDefinitionType(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  using enum tToneDefinitionType;
  // excIntvalComp shares tdtInterval with excIntvalId, and excMelodyDict shares tdtScale with
  // excScaleId; every other exercise gets tdtNone.
  switch (aExerciseID) {
    case excChordId: return tdtChord;
    case excIntvalId:
    case excIntvalComp: return tdtInterval;
    case excChordInv: return tdtChordInversion;
    case excScaleId:
    case excMelodyDict: return tdtScale;
    case excChordProg: return tdtChordProgression;
    case excIntvalSing: return tdtIntervalSing;
    default: return tdtNone;
  }
}

QString tEnumString::ExSetupSetting(tExSetupSettingID aID, tExerciseID aExerciseID)
{
  using enum tExSetupSettingID;
  // The ids listed near the end have no caption here and give cError; ids not named at all fall to
  // the default and give an empty text.
  switch (aID) {
    case ecsQuestionCount: return gProgStr.LineWithoutColon(6222);
    case ecsMultipleChoice: return ToneDefinitionBaseType(ExerciseDefinitionType(aExerciseID));
    case ecsPitchRange: return L(1734);
    case ecsGRPExecution: return L(340);
    case ecsExecSimultan: return gProgStr.LineWithoutAmp(341);
    case ecsExecAsc: return gProgStr.LineWithoutAmp(347);
    case ecsExecDesc: return gProgStr.LineWithoutAmp(353);
    case ecsExecRandom: return gProgStr.LineWithoutAmp(359);
    case ecsGRPTransposition: return IsMelodyExercise(aExerciseID) && !L(1729).isEmpty() ? L(1729) : L(1730);
    case ecsTranspChordRoot: return L(1757);
    case ecsNewKeyEachQuestion: return L(1769);
    case ecsGRPMusicalMaterial: return L(1901);
    case ecsMelodyLibrary: return MelodySource(tMelodySource::msScoreLibrary);
    case ecsMelodyGeneratedPitch:
      return MelodySource(tMelodySource::msGeneratedPitch) + QStringLiteral(" (") + L(1957) + QLatin1Char(')');
    case ecsGeneratedRhythm: return MelodySource(tMelodySource::msGeneratedRhythm);
    case ecsMelodyGeneratedPitchRhythm:
      return MelodySource(tMelodySource::msGeneratedPitchRhythm) + QStringLiteral(" (") + L(1957) + QLatin1Char(')');
    case ecsLibraryQuestionList: return L(1933);
    case ecsLibraryOptions:
    case ecsGRPTimingModifiers:
    case ecsGRPOptions: return L(63);
    case ecsLibraryShowAccompanying: return L(1948);
    case ecsLibraryConvToRhythm: return L(917);
    case ecsImitShowStaffBefore: return L(1944);
    case ecsEmphasizeEvaluated: return L(1947);
    case ecsGRPMelodyGenerator:
    case ecsScale: return L(1920);
    case ecsCustomScaleMode: return gProgStr.LineWithoutColon(338);
    case ecsTempo: return L(936);
    case ecsBars: return L(935);
    case ecsTones: return L(1902);
    case ecsLargestInterval: return L(1905);
    case ecsAmbit: return L(1910);
    case ecsFirstLastTone: return L(763);
    case ecsTimeSignature: return L(911);
    case ecsNoteValues: return L(906);
    case ecsMidiInstrValue: return L(1711);
    case ecsMidiInstrEvaluated: return L(1712);
    case ecsMidiInstrAccomp: return L(1713);
    case ecsEvaluationLevel: return L(950);
    case ecsErrorCount: return L(1340);
    case ecsTies: return L(925);
    case ecsSwing8: return L(930);
    case ecsSwing16: return L(931);
    case ecsPlayTonic: return L(1935);
    case ecsChordVoicing:
    case ecsChordProgVoicing: return gProgStr.LineWithoutAmp(361);
    case ecsCommonTone: return L(760);
    case ecsCommonToneDistance: return L(765) + gProgStr.GetColon(0);
    case ecsCustomRangeHi:
    case ecsCustomRangeLo:
    case ecsExecAscOptions:
    case ecsExecDescOptions:
    case ecsNoTranspose:
    case ecsLibraryDefinedKey:
    case ecsTranspRandom:
    case ecsTranspDefKey:
    case ecsTranspDefRoot:
    case ecsKeyCycle:
    case ecsTempoSource:
    case ecsLibraryOverrideTempo:
    case ecsLibraryDefinedTempo:
    case ecsLibraryMultiVoiceEvaluation:
    case ecsLibraryChordVoiceEvaluation:
    case ecsCommonToneOption: return cError;
    default: return {};
  }
}

QString tEnumString::ExSetupSettingEnums(tExSetupSettingID aID, int aEnumValue, bool aIsScoreLibExSetup)
{
  using enum tExSetupSettingID;
  // Fetched once and used by the scale, interval and common-tone cases.
  const tPredefinedTones& tones = gPredefinedTones();
  // aEnumValue is the stored ordinal of the setting's value. Each case checks it against the
  // highest ordinal it accepts, so an out-of-range value returns an empty text instead of reaching
  // EnumFromOrd.
  switch (aID) {
    case ecsPitchRange:
      if (!InRange(aEnumValue, 16, "tEnumString.ExSetupSettingEnums: ecsPitchRange"))
        return {};
      return ToneRangeOption(EnumFromOrd<tToneRangeOption>(aEnumValue));
    case ecsExecAscOptions:
    case ecsExecDescOptions:
      if (!InRange(aEnumValue, 3, "tEnumString.ExSetupSettingEnums: ecsExecAscOptions, ecsExecDescOptions"))
        return {};
      return PlayingOption(aID == ecsExecAscOptions, EnumFromOrd<tPlayCombinationFileV6>(aEnumValue));
    case ecsGRPTransposition:
      if (!InRange(aEnumValue, 4, "tEnumString.ExSetupSettingEnums: ecsGRPTransposition"))
        return {};
      return RootAndKey(EnumFromOrd<tRootNKeyFileV7>(aEnumValue), aIsScoreLibExSetup);
    case ecsKeyCycle:
      if (!InRange(aEnumValue, 2, "tEnumString.ExSetupSettingEnums: ecsKeyCycle"))
        return {};
      return KeySignatureCycle(EnumFromOrd<tKeySignCycleFileV6>(aEnumValue));
    case ecsTranspChordRoot:
      if (!InRange(aEnumValue, 6, "tEnumString.ExSetupSettingEnums: tChordRootOptions"))
        return {};
      return ChordRootOption(EnumFromOrd<tChordRootOptions>(aEnumValue));
    case ecsGRPMusicalMaterial:
      if (!InRange(aEnumValue, 3, "tEnumString.ExSetupSettingEnums: tMelodySource"))
        return {};
      return MelodySource(EnumFromOrd<tMelodySource>(aEnumValue));
    case ecsTempoSource:
      if (!InRange(aEnumValue, 1, "tEnumString.ExSetupSettingEnums: ecsTempo"))
        return {};
      return L(aEnumValue == 0 ? 1949 : 1950);
    case ecsGRPMelodyGenerator:
      if (!InRange(aEnumValue, 2, "tEnumString.ExSetupSettingEnums: tMelodySource"))
        return {};
      return L(1921 + aEnumValue);
    case ecsScale:
      // The scale cases index the predefined scales directly, with no assertion. An index outside
      // 0..cPredefinedScaleCount-1 gives an empty text. ecsScale shows NamePlainText, and
      // ecsCustomScaleMode shows the Name field.
      return aEnumValue >= 0 && aEnumValue < cPredefinedScaleCount ? tones.Scales[size_t(aEnumValue)].NamePlainText()
                                                                   : QString();
    case ecsCustomScaleMode:
      return aEnumValue >= 0 && aEnumValue < cPredefinedScaleCount ? tones.Scales[size_t(aEnumValue)].Name : QString();
    case ecsLargestInterval:
    case ecsAmbit: {
      static const int cSemitones[15] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24};
      if (!InRange(aEnumValue, 14, "_WARNINTERNAL_tEnumString.ExSetupSettingEnums: ecsLargestInterval, ecsAmbit"))
        return {};
      return aEnumValue == 0 ? L(1926) : tones.Intervals[size_t(cSemitones[aEnumValue])].Name;
    }
    case ecsFirstLastTone: {
      if (!InRange(aEnumValue, 3, "_WARNINTERNAL_tEnumString.ExSetupSettingEnums: ecsFirstLastTone"))
        return {};
      QString text = L(aEnumValue <= 1 ? 762 : 1929) + gProgStr.GetColon(1);
      // The root limit has words of its own (the melody starts or ends on the key's first degree).
      text += aEnumValue % 2 == 0 ? L(1932) + QStringLiteral(" (1)") : L(1931) + QStringLiteral(" 1, 3, 5");
      return text;
    }
    case ecsMidiInstrValue:
    case ecsMidiInstrEvaluated:
    case ecsMidiInstrAccomp:
      if (aEnumValue == 0)
        return L(1714);
      return aEnumValue >= 1 && aEnumValue <= 128 ? GMInstrumentName(aEnumValue - 1) : QString();
    case ecsEvaluationLevel:
      if (aEnumValue >= 0 && aEnumValue <= 2)
        return L(952 + 2 * aEnumValue);
      kvWarnInternal(QStringLiteral("tEnumString.ExSetupSettingEnums(ecsEvaluationLevel) out of range"));
      return cError;
    case ecsPlayTonic:
      if (!InRange(aEnumValue, 6, "tEnumString.ExSetupSettingEnums: ecsPlayTonic"))
        return {};
      return TonicType(EnumFromOrd<tTonicType>(aEnumValue));
    case ecsChordVoicing:
      if (!InRange(aEnumValue, 2, "tEnumString.ExSetupSettingEnums: tChordVoicing"))
        return {};
      return ChordVoicing(EnumFromOrd<tChordVoicingFileV6>(aEnumValue));
    case ecsChordProgVoicing:
      if (!InRange(aEnumValue, 2, "tEnumString.ExSetupSettingEnums: tChordProgVoicing"))
        return {};
      return ChordProgVoicing(EnumFromOrd<tChordProgVoicingFileV5>(aEnumValue));
    case ecsCommonToneOption:
      if (!InRange(aEnumValue, 2, "tEnumString.ExSetupSettingEnums: tCommonToneOptionsList"))
        return {};
      return CommonToneOption(EnumFromOrd<tCommonToneOptionsFileV6>(aEnumValue));
    case ecsCommonToneDistance:
      // The distance ordinal indexes tones.Intervals directly, with no table in between as in
      // ecsLargestInterval.
      return aEnumValue >= 0 && aEnumValue < cPredefinedIntervalCount ? tones.Intervals[size_t(aEnumValue)].Name
                                                                      : QString();
    default: return {};
  }
}
