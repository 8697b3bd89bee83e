/*
 * Implements the conversions of the shared vocabulary. An exercise kind maps to its four-part
 * classification through cExerciseTypeTable, and a classification maps back to a kind by matching
 * its parts. A classification also packs to and from its 32-bit stored form. The file also handles
 * the score stream's leading version byte, the online API version text, frequency to MIDI tone and
 * cents, the application-state builders and the display position of exercise kinds. None of the
 * routines keeps state; they read only the tables declared in uBasicDef.h and uBasicDef_Order.h.
 */
#include "foundation/uBasicDef.h"
#include "foundation/uBasicDef_Order.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------
// tExerciseType

void tExerciseType::SetFromExerciseID(tExerciseID aExerciseID, tExSourceMaterial aOverRideSourceMaterial)
{
  *this = EnumInRange<tExerciseID>(Ord(aExerciseID)) ? cExerciseTypeTable[aExerciseID] : tExerciseType{};
  // The override applies even when the ID was out of range. For a valid ID, e.g. excMelodyDict
  // with esmGenPitch, the row's modifier, presentation and answer type are kept and only
  // esmAnyPitch is swapped for esmGenPitch.
  if (aOverRideSourceMaterial != tExSourceMaterial::esmNotSet)
    fSourceMaterial = aOverRideSourceMaterial;
}

void tExerciseType::SetValues(tExSourceMaterial aSourceMaterial, tExSourceModifier aSourceModifier,
                              tExQuestionPresentation aQuestionPresentation, tExAnswerType aAnswerType)
{
  fSourceMaterial = aSourceMaterial;
  fSourceModifier = aSourceModifier;
  fQuestionPresentation = aQuestionPresentation;
  fAnswerType = aAnswerType;
}

// The result equals ExerciseTypeToCardinal of the record SetFromExerciseID builds, so an unknown
// ID packs to 0 unless an override source fills the low byte.
uint32_t ExerciseIDToExerciseType(tExerciseID aExerciseID, tExSourceMaterial aOverRideSourceMaterial)
{
  tExerciseType type;
  type.SetFromExerciseID(aExerciseID, aOverRideSourceMaterial);
  return ExerciseTypeToCardinal(type);
}

uint32_t ExerciseTypeToCardinal(const tExerciseType& aExerciseType)
{
  // Each part's ordinal fills one byte, lowest first. For example, the excIntvalComp row
  // (esmLibInterval 7, exmPickTwo 2, eqpPlayContent 1, eatCompare 3) packs to 0x03010207.
  return uint32_t(Ord(aExerciseType.fSourceMaterial)) | uint32_t(Ord(aExerciseType.fSourceModifier)) << 8 |
         uint32_t(Ord(aExerciseType.fQuestionPresentation)) << 16 | uint32_t(Ord(aExerciseType.fAnswerType)) << 24;
}

tExerciseType CardinalToExerciseType(uint32_t aValue)
{
  tExerciseType type;
  // Reverses ExerciseTypeToCardinal byte for byte, so 0x03010207 gives back esmLibInterval,
  // exmPickTwo, eqpPlayContent and eatCompare.
  type.fSourceMaterial = static_cast<tExSourceMaterial>(aValue & 0xFF);
  type.fSourceModifier = static_cast<tExSourceModifier>((aValue >> 8) & 0xFF);
  type.fQuestionPresentation = static_cast<tExQuestionPresentation>((aValue >> 16) & 0xFF);
  type.fAnswerType = static_cast<tExAnswerType>((aValue >> 24) & 0xFF);
  return type;
}

namespace {

// esmGenPitchRhythm and esmLibScore pass both this test and IsPitchSource, so classifications
// built on them can map back to rhythm as well as melody exercises.
bool IsRhythmSource(tExSourceMaterial aSource)
{
  using enum tExSourceMaterial;
  return aSource == esmAnyRhythm || aSource == esmGenRhythm || aSource == esmGenPitchRhythm || aSource == esmLibScore;
}

bool IsPitchSource(tExSourceMaterial aSource)
{
  using enum tExSourceMaterial;
  return aSource == esmAnyPitch || aSource == esmGenPitch || aSource == esmGenPitchRhythm || aSource == esmLibScore;
}

}  // namespace

tExerciseID ExerciseTypeToExerciseID(const tExerciseType& aExerciseType)
{
  using enum tExerciseID;
  using enum tExSourceMaterial;
  using enum tExSourceModifier;
  using enum tExQuestionPresentation;
  using enum tExAnswerType;

  const tExSourceMaterial source = aExerciseType.fSourceMaterial;
  const tExQuestionPresentation presentation = aExerciseType.fQuestionPresentation;
  const tExAnswerType answer = aExerciseType.fAnswerType;

  // Matching goes by modifier first, then answer type, then presentation and source. Every row of
  // cExerciseTypeTable maps back to its own ID. The rhythm and pitch cases also accept the other
  // sources an override can put in, e.g. esmGenRhythm with exmNoModification, eqpShowContent and
  // eatReproduceRhythm still gives excRhythmRead. Every exmNotSet combination gives excNone.
  switch (aExerciseType.fSourceModifier) {
    case exmNoModification:
      switch (answer) {
        case eatIdentifyLibItem:
          // Library identification is recognised only for played content; each library source then
          // selects its own identification exercise.
          if (presentation != eqpPlayContent)
            return excNone;
          switch (source) {
            case esmLibInterval: return excIntvalId;
            case esmLibChord: return excChordId;
            case esmLibChordInv: return excChordInv;
            case esmLibChordProg: return excChordProg;
            case esmLibScale: return excScaleId;
            default: return excNone;
          }
        case eatReproduceLibItem:
          return source == esmLibIntervalDirection && presentation == eqpShowLibName ? excIntvalSing : excNone;
        case eatReproduceFull:
          if (!IsPitchSource(source))
            return excNone;
          // The same pitch answer splits by presentation: played content gives imitation and shown
          // content gives reading.
          return presentation == eqpPlayContent   ? excMelodyImit
                 : presentation == eqpShowContent ? excMelodyRead
                                                  : excNone;
        case eatReproduceRhythm:
          if (!IsRhythmSource(source))
            return excNone;
          return presentation == eqpPlayContent   ? excRhythmImit
                 : presentation == eqpShowContent ? excRhythmRead
                                                  : excNone;
        case eatNotateFull: return IsPitchSource(source) && presentation == eqpPlayContent ? excMelodyDict : excNone;
        case eatNotateRhythm: return IsRhythmSource(source) && presentation == eqpPlayContent ? excRhythmDict : excNone;
        default: return excNone;
      }
    // Comparison needs both this modifier and eatCompare; eatCompare under exmNoModification
    // reaches the inner default and gives excNone.
    case exmPickTwo:
      return source == esmLibInterval && presentation == eqpPlayContent && answer == eatCompare ? excIntvalComp
                                                                                                : excNone;
    case exmAddRhythmErrors:
      return IsRhythmSource(source) && presentation == eqpPlayShowVariants && answer == eatCompare ? excRhythmCorr
                                                                                                   : excNone;
    default: return excNone;
  }
}

// ---------------------------------------------------------------------------------------------
// Score stream version byte

tVoiceListVersion ByteToVoiceListVersion(uint8_t aValue)
{
  using enum tVoiceListVersion;
  // The two special codes are tested before the range check because both lie above Ord(vlv80) and
  // would otherwise read as vlvFuture.
  if (aValue == 60)  // "<"
    return vlv60;
  if (aValue == 80)  // "P"
    return vlv80in60;
  // Bytes from 0 to Ord(vlv80) map straight to their ordinal, so byte 1 also reads as vlv60. Any
  // other byte, such as 4, reads as vlvFuture.
  if (aValue <= Ord(vlv80))
    return static_cast<tVoiceListVersion>(aValue);
  return vlvFuture;
}

uint8_t VoiceListVersionToByte(tVoiceListVersion aVersion)
{
  using enum tVoiceListVersion;
  // vlv60 and vlv80in60 are written as their special codes, so they round-trip through bytes 60
  // and 80. Every other version writes its ordinal, e.g. vlv80 as 3 and vlvFuture as 4, which
  // reads back as vlvFuture.
  switch (aVersion) {
    case vlv60: return 60;
    case vlv80in60: return 80;
    default: return static_cast<uint8_t>(Ord(aVersion));
  }
}

// ---------------------------------------------------------------------------------------------
// Cloud API version

tCloudApiVersion StrToCloudApiVersion(const QString& aText, tCloudApiVersion aDefault)
{
  // Versions are tried in ordinal order and those without text are skipped, so cavNotSet and
  // cavDetect come back only as aDefault. The comparison is exact and case-sensitive: "1.1" gives
  // cavApi11, but " 1.1" gives aDefault.
  for (int i = 0; i < EnumCount<tCloudApiVersion>(); ++i) {
    const auto version = EnumFromOrd<tCloudApiVersion>(i);
    const char* text = cCloudApiVersionText[version];
    if (text != nullptr && aText == QLatin1String(text))
      return version;
  }
  return aDefault;
}

// ---------------------------------------------------------------------------------------------
// Pitch conversion

void tPitchData::FreqToMidi(double aFrequency, double aConcertPitch, int32_t& aTone, int32_t& aCents)
{
  // The negated comparisons also send NaN in either input to the -1 result, as they do a zero or
  // negative concert pitch.
  if (!(aFrequency > 9.0 && aFrequency < 12500.0) || !(aConcertPitch > 0.0)) {
    aTone = -1;
    aCents = 0;
    return;
  }
  // The value is semitones above the concert pitch plus 69. For example, 450 Hz at 440 gives 12 x
  // log2(1.0227) + 69 = 69.389, so tone 69 and 39 cents.
  const float x = static_cast<float>(12.0 * std::log2(aFrequency / aConcertPitch) + 69.0);
  // nearbyint follows the current rounding mode, which by default rounds to nearest with ties to
  // even.
  aTone = static_cast<int32_t>(std::nearbyint(x));
  // The deviation is measured from the tone chosen above. (Taking it from the fraction of
  // x + 0.5 alone would give -50 where x lies exactly halfway and was rounded down to the even
  // tone, placing the pitch a whole semitone too low.)
  aCents = static_cast<int32_t>(std::nearbyint((static_cast<double>(x) - aTone) * 100.0));
}

void tPitchData::MidiToFreq(int32_t aMiditone, float& aFrequency, double aConcertPitch)
{
  // The exponent is computed in float. For example, at 440 Hz tone 81 gives exponent 1 and 880 Hz,
  // and tone 57 gives -1 and 220 Hz.
  const float exponent = static_cast<float>(aMiditone - 69) / 12.0f;
  aFrequency = static_cast<float>(aConcertPitch * std::pow(2.0, static_cast<double>(exponent)));
}

// ---------------------------------------------------------------------------------------------
// tAppStateInfo builders

tAppStateInfo& tAppStateInfo::AppStateMessage(const QString& aText, const QString& aHint, const QString& aFunc,
                                              const QString& aContextScreen, const QString& aContextLesson,
                                              const QString& aCollected)
{
  Id = tAppStateInfoId::asiMessage;
  Message.Text = aText;
  Message.Hint = aHint;
  Message.Func = aFunc;
  Message.ContextScreen = aContextScreen;
  Message.ContextLesson = aContextLesson;
  Message.Collected = aCollected;
  return *this;
}

tAppStateInfo& tAppStateInfo::AppStateScreen(tWindowShowing aCurrent, tWindowShowing aPrevious, const QString& aDetails)
{
  Id = tAppStateInfoId::asiScreen;
  Screen.Current = aCurrent;
  Screen.Previous = aPrevious;
  Screen.Details = aDetails;
  return *this;
}

tAppStateInfo& tAppStateInfo::AppStateSettings(const QString& aOutput, const QString& aInstrument, int32_t aLatency,
                                               int32_t aInputLatency)
{
  Id = tAppStateInfoId::asiSettings;
  Settings.Output = aOutput;
  Settings.Instrument = aInstrument;
  Settings.Latency = aLatency;
  Settings.InputLatency = aInputLatency;
  return *this;
}

tAppStateInfo& tAppStateInfo::AppStateExerciseDefault()
{
  Id = tAppStateInfoId::asiExercise;
  // The whole part is reset first, so texts, CourseId and Finished from an earlier exercise do not
  // carry over.
  Exercise = tAppStateInfoExercise{};
  Exercise.LessonNumber = -1;
  Exercise.ModuleNumber = -1;
  Exercise.QuestionsAsked = -1;
  Exercise.QuestionsAnswered = -1;
  Exercise.TotalScore = -1;
  return *this;
}

const std::array<tExerciseID, 15> cExerciseDisplayOrder = {
    tExerciseID::excNone,       tExerciseID::excIntvalComp, tExerciseID::excIntvalId,   tExerciseID::excIntvalSing,
    tExerciseID::excChordId,    tExerciseID::excChordInv,   tExerciseID::excChordProg,  tExerciseID::excScaleId,
    tExerciseID::excRhythmRead, tExerciseID::excRhythmImit, tExerciseID::excRhythmDict, tExerciseID::excRhythmCorr,
    tExerciseID::excMelodyRead, tExerciseID::excMelodyImit, tExerciseID::excMelodyDict};

int ExerciseDisplayPosition(tExerciseID aExerciseID)
{
  // The search starts at entry 1, so excNone falls through to 0 like any code not in the table.
  // For example, excIntvalComp gives 1 and excMelodyDict gives 14.
  for (size_t i = 1; i < cExerciseDisplayOrder.size(); ++i)
    if (cExerciseDisplayOrder[i] == aExerciseID)
      return int(i);
  return 0;
}
