// The rhythm-generation layer, the score-library layer and the rhythm setup with its stream
// section. Like the chord section, a rhythm section is read and checked whole before any of it
// is taken over.

#include "setup/uExSetup.h"
#include "setup/uExSetup_Internal.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"
#include "theory/uNote_Records.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

using enum tExSetupSettingID;
using enum tMelodySource;
using enum tLessonVersion;
using namespace kvExSetupStream;

namespace {

// The eight special patterns one after the other, and where each begins.
constexpr tNoteValue cPatternValues[23] = {
    tNoteValue::nvEighth, tNoteValue::nvEighth,                                             // 0
    tNoteValue::nvEighth, tNoteValue::nvEighth,  tNoteValue::nvEighth,                      // 1
    tNoteValue::nv16th,   tNoteValue::nv16th,                                               // 2
    tNoteValue::nv16th,   tNoteValue::nv16th,    tNoteValue::nv16th,                        // 3
    tNoteValue::nv16th,   tNoteValue::nv16th,    tNoteValue::nv16th,   tNoteValue::nv16th,  // 4
    tNoteValue::nv32nd,   tNoteValue::nv32nd,                                               // 5
    tNoteValue::nv32nd,   tNoteValue::nv32nd,    tNoteValue::nv32nd,   tNoteValue::nv32nd,  // 6
    tNoteValue::nvEighth, tNoteValue::nvQuarter, tNoteValue::nvEighth};                     // 7
// Pattern i covers cPatternValues[cPatternStart[i]] up to but not including
// cPatternValues[cPatternStart[i + 1]], so the ninth entry, 23, closes the last pattern at the end
// of the table. For example, pattern 3 takes indices 7 to 9, three 16ths, and pattern 7 takes
// indices 20 to 22: eighth, quarter, eighth.
constexpr int cPatternStart[9] = {0, 2, 5, 7, 10, 14, 16, 20, 23};

// Bits of the library option byte.
constexpr uint8_t cLibShowAllVoices = 1u << 0;
// The emphasis bit is inverted: it is set when fIncEvalVoiceVolume is false. A byte of zero
// therefore means emphasis on, fixed tempo, library questions in order, and no sample.
constexpr uint8_t cLibNoEmphasis = 1u << 1;
constexpr uint8_t cLibTempoFromScore = 1u << 2;
constexpr uint8_t cLibRandomOrder = 1u << 3;
// Together with cLibGeneratedPitch this encodes the melody source. Rhythm alone is
// msGeneratedRhythm, pitch alone is msGeneratedPitch, both are msGeneratedPitchRhythm, and neither
// is msScoreLibrary.
constexpr uint8_t cLibGeneratedRhythm = 1u << 4;
constexpr uint8_t cLibGeneratedPitch = 1u << 5;
constexpr uint8_t cLibFirstIsSample = 1u << 6;

// Bits of the option word of the V7 rhythm record.
constexpr uint16_t cRhythmTies = 1u << 0;
constexpr uint16_t cRhythmForcePercussive = 1u << 1;
constexpr uint16_t cRhythmSwing8 = 1u << 2;
constexpr uint16_t cRhythmSwing16 = 1u << 3;
// LoadFromStream reports a record as unsupported unless all six of these bits are set, and
// BuildRecordV7 always starts its option word from them.
constexpr uint16_t cRhythmFixedBits = 0x03F0;  // bits 4-9, always set
constexpr uint16_t cRhythmShowStaffBefore = 1u << 10;
// When this bit is set, the rhythm record is followed in the stream by one extra word for the
// instrument override.
constexpr uint16_t cRhythmOverrideFollows = 1u << 11;
// LoadFromStream reports any set bit in the top four as unsupported.
constexpr uint16_t cRhythmReservedBits = 0xF000;

// The bar count is scaled by these when a setup is copied between the rhythm exercises.
int BarScale(tExerciseID aExerciseID)
{
  // Assign scales by target / source. Copying 3 bars from excRhythmCorr (2) to excRhythmRead (4)
  // gives 3 * 4 / 2 = 6. Copying 3 bars from excRhythmRead to excRhythmImit gives 3 * 1 / 4 = 0,
  // which Assign raises to 1.
  switch (aExerciseID) {
    case tExerciseID::excRhythmRead: return 4;
    case tExerciseID::excRhythmCorr: return 2;
    default: return 1;
  }
}

// Every rhythm exercise gets the same thirteen common settings, and each exercise adds its own
// extras. An unknown exercise only raises a warning and falls back to the common set.
tExSetupSettings RhythmFixedSettings(tExerciseID aExerciseID)
{
  tExSetupSettings settings{ecsQuestionCount,
                            ecsGRPMusicalMaterial,
                            ecsMelodyLibrary,
                            ecsGeneratedRhythm,
                            ecsLibraryQuestionList,
                            ecsTempo,
                            ecsBars,
                            ecsTimeSignature,
                            ecsNoteValues,
                            ecsGRPTimingModifiers,
                            ecsTies,
                            ecsSwing8,
                            ecsSwing16};
  switch (aExerciseID) {
    case tExerciseID::excRhythmImit:
      return settings + tExSetupSettings{ecsLibraryShowAccompanying, ecsImitShowStaffBefore, ecsEmphasizeEvaluated,
                                         ecsEvaluationLevel};
    case tExerciseID::excRhythmRead: return settings + tExSetupSettings{ecsLibraryShowAccompanying, ecsEvaluationLevel};
    case tExerciseID::excRhythmCorr: return settings + tExSetupSettings{ecsErrorCount};
    case tExerciseID::excRhythmDict:
      return settings +
             tExSetupSettings{ecsLibraryShowAccompanying, ecsEmphasizeEvaluated, ecsLibraryMultiVoiceEvaluation};
    case tExerciseID::excNone: return settings;
    default:
      kvWarnInternal(
          OSFormat(QStringLiteral("tRhythmExSetup.Create: unsupported ExerciseID:%s"), {ExerciseName(aExerciseID)}));
      return settings;
  }
}

// Always yields xstRhythm, so the base class is built as a rhythm setup. A mismatch between the
// exercise and its setup type is only reported.
tExerciseSetupType CheckedRhythmType(tExerciseID aExerciseID)
{
  if (aExerciseID != tExerciseID::excNone && ExerciseSetupTypeOf(aExerciseID) != tExerciseSetupType::xstRhythm)
    kvWarnInternal(
        OSFormat(QStringLiteral("tRhythmExSetup.Create: cExerciseIDtoSetupType not xstRhythm:%s, ExerciseID:%s"),
                 {SetupTypeName(ExerciseSetupTypeOf(aExerciseID)), ExerciseName(aExerciseID)}));
  return tExerciseSetupType::xstRhythm;
}

// Builds the reference list's configuration from the fixed settings. Pitch evaluation is added
// only for non-rhythm setup types, so a rhythm setup never gets it.
tScoreRefConfigSet ScoreRefConfigFor(const tExSetupSettings& aSettings, tExerciseSetupType aSetupType)
{
  using enum tScoreRefConfig;
  tScoreRefConfigSet config;
  if (aSettings.Contains(ecsLibraryShowAccompanying))
    config.Include(tsrcAccompanying);
  if (aSetupType != tExerciseSetupType::xstRhythm)
    config.Include(tsrcPitchEvaluation);
  if (aSettings.Contains(ecsLibraryMultiVoiceEvaluation))
    config.Include(tsrcMultiVoiceEvaluation);
  if (aSettings.Contains(ecsLibraryChordVoiceEvaluation))
    config.Include(tsrcChordVoiceEvaluation);
  return config;
}

}  // namespace

// ---- tRhythmGenerateExSetup ------------------------------------------------------------------

tNoteValueArray tRhythmGenerateExSetup::GetRhythmPattern(int aPatternID)
{
  // An ID outside [0, cPatternCount) gives an empty array. The check also keeps
  // cPatternStart[aPatternID + 1] inside its nine entries.
  if (aPatternID < 0 || aPatternID >= cPatternCount)
    return {};
  return tNoteValueArray(cPatternValues + cPatternStart[aPatternID], cPatternValues + cPatternStart[aPatternID + 1]);
}

tNoteTypeSet tRhythmGenerateExSetup::NoteTypesInUse() const
{
  tNoteTypeSet types;
  // A note type counts as in use when it has any selected note value or any selected rest value.
  for (int t = 0; t <= (EnumCount<tNoteType>() - 1); ++t) {
    const tNoteType type = EnumFromOrd<tNoteType>(t);
    if (!fNoteValues[type].IsEmpty() || !fNoteValuesRest[type].IsEmpty())
      types.Include(type);
  }
  return types;
}

bool tRhythmGenerateExSetup::GetSelectedPattern(int aPatternID) const
{
  // fNvSpecialPatterns is a 16-bit mask with one bit per pattern ID. IDs outside 0..15 always read
  // as not selected.
  return aPatternID >= 0 && aPatternID <= 15 && (fNvSpecialPatterns & (1u << aPatternID)) != 0;
}

void tRhythmGenerateExSetup::SetSelectedPattern(int aPatternID, bool aValue)
{
  // Out-of-range IDs are ignored, so no shift ever goes past bit 15.
  if (aPatternID < 0 || aPatternID > 15)
    return;
  if (aValue)
    fNvSpecialPatterns = tNvSpecialPatterns(fNvSpecialPatterns | (1u << aPatternID));
  else
    fNvSpecialPatterns = tNvSpecialPatterns(fNvSpecialPatterns & ~(1u << aPatternID));
}

uint8_t tRhythmGenerateExSetup::GetSwingBits() const
{
  // Bit 0 is 8th swing and bit 1 is 16th swing, so both on gives 3. This is the byte stored at
  // offset 33 of the V6 record.
  return uint8_t((fSwing8th ? 1 : 0) | (fSwing16th ? 2 : 0));
}

void tRhythmGenerateExSetup::SetSwingBits(uint8_t aValue)
{
  // Only the two low bits are read, and any other bits in aValue are ignored.
  fSwing8th = (aValue & 1) != 0;
  fSwing16th = (aValue & 2) != 0;
}

// Expands the mask into the sixteen one-byte flags of the V6 record, for example mask 0x0005 gives
// {1,0,1,0,...}.
std::array<uint8_t, 16> tRhythmGenerateExSetup::PatternsToBoolArray() const
{
  std::array<uint8_t, 16> bytes{};
  for (int i = 0; i < 16; ++i)
    bytes[size_t(i)] = GetSelectedPattern(i) ? 1 : 0;
  return bytes;
}

void tRhythmGenerateExSetup::PatternsFromBoolArray(const std::array<uint8_t, 16>& aValue)
{
  // The mask is cleared first, so every zero byte leaves its pattern off rather than keeping an
  // earlier selection.
  fNvSpecialPatterns = 0;
  for (int i = 0; i < 16; ++i)
    if (aValue[size_t(i)] != 0)
      SetSelectedPattern(i, true);
}

// Each value sets the bit whose position is its V6 code, and nvNotSet is skipped. The result must
// fit in one byte, so only values with V6 codes 0..7 can be represented.
uint8_t tRhythmGenerateExSetup::NoteValuesToFile(tNoteValueSet aValue)
{
  uint8_t bits = 0;
  for (tNoteValue v : aValue)
    if (v != tNoteValue::nvNotSet)
      bits = uint8_t(bits | (1u << NoteValueToV6(v)));
  return bits;
}

tNoteValueSet tRhythmGenerateExSetup::NoteValuesFromFile(uint8_t aValue)
{
  tNoteValueSet set;
  // All eight bits are tested. A bit whose V6 code maps to nvNotSet is dropped rather than added
  // to the set.
  for (int bit = 0; bit < 8; ++bit)
    if (aValue & (1u << bit)) {
      const tNoteValue v = NoteValueFromV6(uint8_t(bit));
      if (v != tNoteValue::nvNotSet)
        set.Include(v);
    }
  return set;
}

bool tRhythmGenerateExSetup::GetSettingChecked(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsTies: return fTies;
    case ecsSwing8: return fSwing8th;
    case ecsSwing16: return fSwing16th;
    // IDs this layer does not own are passed up to tPitchExSetup.
    default: return tPitchExSetup::GetSettingChecked(aID);
  }
}

void tRhythmGenerateExSetup::SetSettingChecked(tExSetupSettingID aID, bool aValue)
{
  switch (aID) {
    case ecsTies: fTies = aValue; break;
    case ecsSwing8: fSwing8th = aValue; break;
    case ecsSwing16: fSwing16th = aValue; break;
    default: tPitchExSetup::SetSettingChecked(aID, aValue); break;
  }
}

tTimeSignatureIndex tRhythmGenerateExSetup::GetTimeSignature() const
{
  // Returns the first signature in ordinal order from ts2_2 to ts3_1 that the set contains, or
  // tsNotSet when none in that range is selected.
  for (int i = Ord(tTimeSignatureIndex::ts2_2); i <= Ord(tTimeSignatureIndex::ts3_1); ++i)
    if (fTimeSignatures.Contains(EnumFromOrd<tTimeSignatureIndex>(i)))
      return EnumFromOrd<tTimeSignatureIndex>(i);
  return tTimeSignatureIndex::tsNotSet;
}

void tRhythmGenerateExSetup::SetTimeSignature(tTimeSignatureIndex aValue)
{
  // Replaces the whole set with this one signature, so earlier selections are dropped.
  fTimeSignatures = tTimeSignatureIndexSet{aValue};
}

void tRhythmGenerateExSetup::Assign(const tExSetupBase& aExSetup)
{
  // The parent copies its part first. The fields of this layer are copied only when the source is
  // also a tRhythmGenerateExSetup and is not this object.
  tPitchExSetup::Assign(aExSetup);
  const auto* source = dynamic_cast<const tRhythmGenerateExSetup*>(&aExSetup);
  if (!source || source == this)
    return;
  fNoteValues = source->fNoteValues;
  fNoteValuesRest = source->fNoteValuesRest;
  fNvSpecialPatterns = source->fNvSpecialPatterns;
  fBarCount = source->fBarCount;
  fSwing8th = source->fSwing8th;
  fSwing16th = source->fSwing16th;
  fTies = source->fTies;
  fTimeSignatures = source->fTimeSignatures;
}

void tRhythmGenerateExSetup::SetDefaultValues(bool aResetOnlyPermissions)
{
  // The parent is always given a full reset. Only the fields of this layer depend on
  // aResetOnlyPermissions.
  tPitchExSetup::SetDefaultValues(false);
  if (aResetOnlyPermissions)
    return;
  // Every note type is emptied before the defaults are set, so the result is eighth, quarter and
  // half for normal notes only, with no rests, one bar of 4/4, and no patterns, swing or ties.
  for (int t = 0; t <= (EnumCount<tNoteType>() - 1); ++t) {
    fNoteValues[EnumFromOrd<tNoteType>(t)] = {};
    fNoteValuesRest[EnumFromOrd<tNoteType>(t)] = {};
  }
  fNoteValues[tNoteType::ntNormal] = {tNoteValue::nvEighth, tNoteValue::nvQuarter, tNoteValue::nvHalf};
  fNvSpecialPatterns = 0;
  fBarCount = 1;
  fTimeSignatures = {tTimeSignatureIndex::ts4_4};
  fSwing8th = false;
  fSwing16th = false;
  fTies = false;
}

bool tRhythmGenerateExSetup::IsEqual(const tExSetupBase& aExSetup) const
{
  if (!tPitchExSetup::IsEqual(aExSetup))
    return false;
  const auto* other = dynamic_cast<const tRhythmGenerateExSetup*>(&aExSetup);
  // A source of another type counts as equal once the parent parts match. Only swing and ties are
  // compared at this layer.
  if (!other)
    return true;
  return fSwing8th == other->fSwing8th && fSwing16th == other->fSwing16th && fTies == other->fTies;
}

// ---- tScoreLibExSetup ------------------------------------------------------------------------

tScoreLibExSetup::tScoreLibExSetup(tExerciseID aExerciseID, tExerciseSetupType aSetupType,
                                   tExSetupSettings aFixedAllowedSettings)
    : tRhythmGenerateExSetup(aExerciseID, aSetupType, aFixedAllowedSettings, {}, false),
      fScoreReferenceList(std::make_unique<tLessonScoreRefList>(ScoreRefConfigFor(aFixedAllowedSettings, aSetupType)))
{}

// Defaulted here rather than in the header, so the unique_ptr can destroy the reference list where
// its type is complete.
tScoreLibExSetup::~tScoreLibExSetup() = default;

int tScoreLibExSetup::ScoreReferenceListCount(bool aIncludeSamples) const
{
  // When the first reference is a sample and samples are excluded, it is not counted, and an empty
  // list still gives 0 rather than -1.
  const int count = fScoreReferenceList->Count();
  if (fFirstIsSample && !aIncludeSamples)
    return std::max(count - 1, 0);
  return count;
}

void tScoreLibExSetup::SetMelodySource(tMelodySource aValue)
{
  // An unchanged source returns early, so the tempo source and key are not reset again.
  if (aValue == fMelodySource)
    return;
  fMelodySource = aValue;
  // Leaving the library switches to a fixed tempo and a random key. Going back to the library
  // takes the tempo from the score and does not transpose.
  if (aValue != msScoreLibrary) {
    fTempoSource = tTempoSourceFileV7::tsFixed;
    SetRootNKey(tRootNKeyFileV7::rnkRandom);
  } else {
    fTempoSource = tTempoSourceFileV7::tsScoreLib;
    SetRootNKey(tRootNKeyFileV7::rnkNoTranspose);
  }
}

bool tScoreLibExSetup::GetReduceAccompaniment() const
{
  // Emphasis counts only where the exercise supports the setting, so a stored true is ignored
  // otherwise.
  return GetIsSettingSupported(ecsEmphasizeEvaluated) && fIncEvalVoiceVolume;
}

// This is the inverse of SetLibraryOptionByte. For example, msGeneratedPitchRhythm with emphasis
// on, fixed tempo and no other options gives bits 4 and 5, which is 0x30.
uint8_t tScoreLibExSetup::LibraryOptionByte() const
{
  uint8_t b = 0;
  if (fShowAllVoices)
    b |= cLibShowAllVoices;
  if (!fIncEvalVoiceVolume)
    b |= cLibNoEmphasis;
  if (fTempoSource == tTempoSourceFileV7::tsScoreLib)
    b |= cLibTempoFromScore;
  if (fRandomOrder)
    b |= cLibRandomOrder;
  if (fMelodySource == msGeneratedRhythm || fMelodySource == msGeneratedPitchRhythm)
    b |= cLibGeneratedRhythm;
  if (fMelodySource == msGeneratedPitch || fMelodySource == msGeneratedPitchRhythm)
    b |= cLibGeneratedPitch;
  if (fFirstIsSample)
    b |= cLibFirstIsSample;
  return b;
}

void tScoreLibExSetup::SetLibraryOptionByte(uint8_t aValue)
{
  fShowAllVoices = (aValue & cLibShowAllVoices) != 0;
  fIncEvalVoiceVolume = (aValue & cLibNoEmphasis) == 0;
  fTempoSource = (aValue & cLibTempoFromScore) ? tTempoSourceFileV7::tsScoreLib : tTempoSourceFileV7::tsFixed;
  fRandomOrder = (aValue & cLibRandomOrder) != 0;
  const bool rhythm = (aValue & cLibGeneratedRhythm) != 0;
  const bool pitch = (aValue & cLibGeneratedPitch) != 0;
  // Rhythm and pitch bits together give msGeneratedPitchRhythm, and no generated bit means the
  // score library.
  fMelodySource = rhythm && pitch ? msGeneratedPitchRhythm
                  : rhythm        ? msGeneratedRhythm
                  : pitch         ? msGeneratedPitch
                                  : msScoreLibrary;
  fFirstIsSample = (aValue & cLibFirstIsSample) != 0;
}

int tScoreLibExSetup::SaveScoreReferences(QIODevice& aStream, tLessonVersion aLessonVersion) const
{
  // Only a library source writes its references. Any other source writes an empty list with the
  // same configuration, so the section keeps the same layout and the stored list is left out.
  if (fMelodySource == msScoreLibrary)
    return fScoreReferenceList->SaveToStream(aStream, aLessonVersion);
  tLessonScoreRefList empty(fScoreReferenceList->ScoreRefConfig());
  return empty.SaveToStream(aStream, aLessonVersion);
}

bool tScoreLibExSetup::GetSettingChecked(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsLibraryShowAccompanying: return fShowAllVoices;
    case ecsImitShowStaffBefore: return fImitShowStaffBefore;
    case ecsEmphasizeEvaluated: return fIncEvalVoiceVolume;
    default: return tRhythmGenerateExSetup::GetSettingChecked(aID);
  }
}

void tScoreLibExSetup::SetSettingChecked(tExSetupSettingID aID, bool aValue)
{
  switch (aID) {
    case ecsLibraryShowAccompanying: fShowAllVoices = aValue; break;
    case ecsImitShowStaffBefore: fImitShowStaffBefore = aValue; break;
    case ecsEmphasizeEvaluated: fIncEvalVoiceVolume = aValue; break;
    default: tRhythmGenerateExSetup::SetSettingChecked(aID, aValue); break;
  }
}

int32_t tScoreLibExSetup::GetSettingInteger(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsGRPMusicalMaterial: return Ord(fMelodySource);
    case ecsTempoSource: return Ord(fTempoSource);
    case ecsTempo: return fFixedTempo;
    default: return tRhythmGenerateExSetup::GetSettingInteger(aID);
  }
}

void tScoreLibExSetup::SetSettingInteger(tExSetupSettingID aID, int32_t aValue)
{
  switch (aID) {
    case ecsGRPMusicalMaterial:
      // A value without a source leaves the setup as it is.
      if (EnumInRange<tMelodySource>(aValue))
        SetMelodySource(EnumFromOrd<tMelodySource>(aValue));
      break;
    case ecsTempoSource:
      // An out-of-range tempo source is ignored and the current one stays.
      if (EnumInRange<tTempoSourceFileV7>(aValue))
        fTempoSource = EnumFromOrd<tTempoSourceFileV7>(aValue);
      break;
    case ecsTempo: fFixedTempo = aValue; break;
    default: tRhythmGenerateExSetup::SetSettingInteger(aID, aValue); break;
  }
}

int32_t tScoreLibExSetup::GetSettingIntegerMax(tExSetupSettingID aID) const
{
  // The tempo range comes from the permissions rather than from a constant at this layer.
  if (aID == ecsTempo)
    return Permissions().IntegerMaxValue(tControlledSetting::lsTempo);
  return tRhythmGenerateExSetup::GetSettingIntegerMax(aID);
}

int32_t tScoreLibExSetup::GetSettingIntegerMin(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsGRPMusicalMaterial: return 0;
    case ecsTempo: return Permissions().IntegerMinValue(tControlledSetting::lsTempo);
    default: return tRhythmGenerateExSetup::GetSettingIntegerMin(aID);
  }
}

tExSourceMaterial tScoreLibExSetup::GetSourceMaterialType() const
{
  using enum tExSourceMaterial;
  switch (fMelodySource) {
    case msScoreLibrary: return esmLibScore;
    case msGeneratedPitch: return esmGenPitch;
    case msGeneratedRhythm: return esmGenRhythm;
    // The default covers msGeneratedPitchRhythm and any other source.
    default: return esmGenPitchRhythm;
  }
}

tTimeSignatureIndex tScoreLibExSetup::GetTimeSignature() const
{
  // Library questions are reported as 4/4 and generated pitch as having no time. Other sources use
  // the first selected signature.
  switch (fMelodySource) {
    case msScoreLibrary: return tTimeSignatureIndex::ts4_4;
    case msGeneratedPitch: return tTimeSignatureIndex::tsNoTime;
    default: return tRhythmGenerateExSetup::GetTimeSignature();
  }
}

void tScoreLibExSetup::Assign(const tExSetupBase& aExSetup)
{
  tRhythmGenerateExSetup::Assign(aExSetup);
  const auto* source = dynamic_cast<const tScoreLibExSetup*>(&aExSetup);
  kvAssert(source != nullptr, QStringLiteral("tScoreLibExSetup.Assign: aExSetup not tScoreLibExSetup"));
  // On self-assignment the parent chain has already run, and the member copy is skipped.
  if (source == this)
    return;
  // The references are copied into the existing list, so the list object owned here stays in
  // place.
  fScoreReferenceList->Assign(*source->fScoreReferenceList);
  fMelodySource = source->fMelodySource;
  fRandomOrder = source->fRandomOrder;
  fFirstIsSample = source->fFirstIsSample;
  fShowAllVoices = source->fShowAllVoices;
  fIncEvalVoiceVolume = source->fIncEvalVoiceVolume;
  fTempoSource = source->fTempoSource;
  fFixedTempo = source->fFixedTempo;
  fImitShowStaffBefore = source->fImitShowStaffBefore;
}

void tScoreLibExSetup::SetDefaultValues(bool aResetOnlyPermissions)
{
  // The parent always gets a full reset, as in tRhythmGenerateExSetup.
  tRhythmGenerateExSetup::SetDefaultValues(false);
  if (aResetOnlyPermissions)
    return;
  fShowAllVoices = false;
  fIncEvalVoiceVolume = true;
  fTempoSource = tTempoSourceFileV7::tsFixed;
  fMelodySource = msScoreLibrary;
  fRandomOrder = false;
  fFirstIsSample = false;
  // The fixed tempo defaults to 90, with the score library as source and no sample.
  fFixedTempo = 90;
  fImitShowStaffBefore = false;
}

bool tScoreLibExSetup::IsEqual(const tExSetupBase& aExSetup) const
{
  // A setup of another type is never equal. The parent comparison runs last, after this layer's
  // fields.
  const auto* other = dynamic_cast<const tScoreLibExSetup*>(&aExSetup);
  if (!other)
    return false;
  // The stored forms hold references only for library questions, so only those compare them.
  if (fMelodySource == msScoreLibrary && !fScoreReferenceList->IsEqual(*other->fScoreReferenceList))
    return false;
  return fShowAllVoices == other->fShowAllVoices && fIncEvalVoiceVolume == other->fIncEvalVoiceVolume &&
         fFixedTempo == other->fFixedTempo && fTempoSource == other->fTempoSource &&
         fMelodySource == other->fMelodySource && fRandomOrder == other->fRandomOrder &&
         fFirstIsSample == other->fFirstIsSample && fImitShowStaffBefore == other->fImitShowStaffBefore &&
         tRhythmGenerateExSetup::IsEqual(aExSetup);
}

tExSetupValidationResult tScoreLibExSetup::ValidateData() const
{
  const tExSetupValidationResult parent = tRhythmGenerateExSetup::ValidateData();
  if (parent != tExSetupValidationResult::evrOk)
    return parent;
  // The parent's error takes precedence. A library source with no references fails, while
  // generated sources may have an empty list.
  if (fMelodySource == msScoreLibrary && fScoreReferenceList->Count() == 0)
    return tExSetupValidationResult::evrScoreListEmpty;
  return tExSetupValidationResult::evrOk;
}

tExSetupRhythmType tScoreLibExSetup::GetHasRhythm() const
{
  using enum tExSetupRhythmType;
  // Generated sources decide the answer directly, and only library questions look at the scores.
  switch (fMelodySource) {
    case msGeneratedPitch: return ertNoRhythm;
    case msGeneratedRhythm:
    case msGeneratedPitchRhythm: return ertRhythmAlways;
    default: break;
  }
  // An empty list, or a first reference whose score is not resolved, is treated as always
  // rhythmic.
  if (fScoreReferenceList->Count() == 0 || fScoreReferenceList->Items(0)->Score() == nullptr)
    return ertRhythmAlways;
  int withoutTime = 0;
  int withTime = 0;
  for (const auto& ref : *fScoreReferenceList) {
    const tLibScore* score = ref->Score();
    if (!score)
      continue;  // an unresolved reference tells nothing about the rhythm
    if (score->TimeSignature() == tTimeSignatureIndex::tsNoTime)
      ++withoutTime;
    else
      ++withTime;
  }
  // Mixed lists give ertRhythmSomeTimes. For example, two 4/4 scores and one without time count
  // withTime 2 and withoutTime 1. Otherwise any score without time makes it ertNoRhythm.
  if (withoutTime > 0 && withTime > 0)
    return ertRhythmSomeTimes;
  return withoutTime > 0 ? ertNoRhythm : ertRhythmAlways;
}

tExSetupTempoControl tScoreLibExSetup::TempoControl() const
{
  // The question's own tempo is used only for library questions whose tempo source is not fixed.
  // Every generated source plays at the fixed tempo.
  if (fMelodySource != msScoreLibrary || fTempoSource == tTempoSourceFileV7::tsFixed)
    return tExSetupTempoControl::tclFixedTempo;
  return tExSetupTempoControl::tclQuestionTempo;
}

bool tScoreLibExSetup::GetTempo(int32_t& aTempo) const
{
  // When the tempo comes from the questions, aTempo is left untouched and false is returned.
  if (TempoControl() != tExSetupTempoControl::tclFixedTempo)
    return false;
  aTempo = fFixedTempo;
  return true;
}

bool tScoreLibExSetup::GetIsSingleKey() const
{
  // When library melodies keep their own key, the list decides whether a single key is used. Every
  // other case goes to the parent.
  if (fMelodySource == msScoreLibrary &&
      (RootNKey() == tRootNKeyFileV7::rnkMelody || RootNKey() == tRootNKeyFileV7::rnkNoTranspose))
    return fScoreReferenceList->GetIsSingleKey();
  return tRhythmGenerateExSetup::GetIsSingleKey();
}

// ---- tRhythmExSetup --------------------------------------------------------------------------

tRhythmExSetup::tRhythmExSetup(tExerciseID aExerciseID)
    : tScoreLibExSetup(aExerciseID, CheckedRhythmType(aExerciseID), RhythmFixedSettings(aExerciseID)),
      fMaxBars(aExerciseID == tExerciseID::excRhythmRead ? 50 : 12)
{}

// Make builds the setup for the given exercise ID.
std::unique_ptr<tRhythmExSetup> tRhythmExSetup::Create(tExerciseID aExerciseID)
{
  return Make<tRhythmExSetup>(aExerciseID);
}

bool tRhythmExSetup::HasRests() const
{
  // Rests are selected if any note type has at least one selected rest value.
  for (int t = 0; t <= (EnumCount<tNoteType>() - 1); ++t)
    if (!GetSelectedRestValues(EnumFromOrd<tNoteType>(t)).IsEmpty())
      return true;
  return false;
}

bool tRhythmExSetup::GetSettingChecked(tExSetupSettingID aID) const
{
  if (aID == ecsLibraryConvToRhythm)
    return fForcePercussive;
  return tScoreLibExSetup::GetSettingChecked(aID);
}

void tRhythmExSetup::SetSettingChecked(tExSetupSettingID aID, bool aValue)
{
  if (aID == ecsLibraryConvToRhythm)
    fForcePercussive = aValue;
  else
    tScoreLibExSetup::SetSettingChecked(aID, aValue);
}

int32_t tRhythmExSetup::GetSettingInteger(tExSetupSettingID aID) const
{
  switch (aID) {
    // Bars go through BarCount and SetBarCount rather than a field of this class.
    case ecsBars: return BarCount();
    case ecsEvaluationLevel: return fEvaluationLevel;
    case ecsErrorCount: return fMaxChanges;
    default: return tScoreLibExSetup::GetSettingInteger(aID);
  }
}

void tRhythmExSetup::SetSettingInteger(tExSetupSettingID aID, int32_t aValue)
{
  switch (aID) {
    case ecsBars: SetBarCount(aValue); break;
    case ecsEvaluationLevel: fEvaluationLevel = aValue; break;
    case ecsErrorCount: fMaxChanges = aValue; break;
    default: tScoreLibExSetup::SetSettingInteger(aID, aValue); break;
  }
}

// The ranges are bars 1..fMaxBars (50 for reading, otherwise 12), evaluation level 0..2 and error
// count 1..5.
int32_t tRhythmExSetup::GetSettingIntegerMax(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsBars: return fMaxBars;
    case ecsEvaluationLevel: return 2;
    case ecsErrorCount: return 5;
    default: return tScoreLibExSetup::GetSettingIntegerMax(aID);
  }
}

int32_t tRhythmExSetup::GetSettingIntegerMin(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsBars:
    case ecsErrorCount: return 1;
    case ecsEvaluationLevel: return 0;
    default: return tScoreLibExSetup::GetSettingIntegerMin(aID);
  }
}

tExSetupSettings tRhythmExSetup::GetDynamicSupportedSettings() const
{
  tExSetupSettings result = tScoreLibExSetup::GetDynamicSupportedSettings();
  // Sources other than the library add nothing to the parent's settings.
  if (MelodySource() != msScoreLibrary)
    return result;
  result = result +
           tExSetupSettings{ecsLibraryQuestionList, ecsTempoSource, ecsLibraryOverrideTempo, ecsLibraryDefinedTempo};
  // Conversion to rhythm is offered for every rhythm exercise except correction.
  if (ExerciseID() != tExerciseID::excRhythmCorr)
    result.Include(ecsLibraryConvToRhythm);
  // The options group is shown when any of its three members is available, whether fixed for the
  // exercise or added just above.
  const tExSetupSettings known = FixedAllowedSettings() + result;
  if (known.Contains(ecsLibraryShowAccompanying) || known.Contains(ecsLibraryConvToRhythm) ||
      known.Contains(ecsEmphasizeEvaluated))
    result.Include(ecsLibraryOptions);
  return result;
}

void tRhythmExSetup::Assign(const tExSetupBase& aExSetup)
{
  tScoreLibExSetup::Assign(aExSetup);
  const auto* source = dynamic_cast<const tRhythmExSetup*>(&aExSetup);
  kvAssert(source != nullptr, QStringLiteral("tRhythmExSetup.Assign: aExSetup not tRhythmExSetup"));
  if (source == this)
    return;
  fMaxChanges = source->fMaxChanges;
  fEvaluationLevel = source->fEvaluationLevel;
  fForcePercussive = source->fForcePercussive;
  // Only copies between different exercises rescale the bar count through BarScale, never below 1,
  // and drop ties the target exercise does not support.
  if (source->ExerciseID() != ExerciseID()) {
    SetBarCount(std::max(1, source->BarCount() * BarScale(ExerciseID()) / BarScale(source->ExerciseID())));
    if (!GetIsSettingSupported(ecsTies))
      SetTies(false);
  }
}

void tRhythmExSetup::SetDefaultValues(bool aResetOnlyPermissions)
{
  // The flag is passed through, unlike in the lower layers, which always reset their parent in
  // full.
  tScoreLibExSetup::SetDefaultValues(aResetOnlyPermissions);
  if (aResetOnlyPermissions)
    return;
  SetRootNKey(tRootNKeyFileV7::rnkNoTranspose);
  SetToneRangeOption(tToneRangeOption::trUserVoice);
  StoreMelodySource(msGeneratedRhythm);
  fMaxChanges = 2;
  fEvaluationLevel = 1;
  // Percussive conversion is on by default only for the correction exercise.
  fForcePercussive = ExerciseID() == tExerciseID::excRhythmCorr;
}

bool tRhythmExSetup::IsEqual(const tExSetupBase& aExSetup) const
{
  const auto* other = dynamic_cast<const tRhythmExSetup*>(&aExSetup);
  if (!other)
    return false;
  // Compares the V7 records built from both setups, which covers note values, patterns, bars,
  // tempo and options, and then the library layer.
  return Compare(this, RhythmRecordV7(), other->RhythmRecordV7()) && tScoreLibExSetup::IsEqual(aExSetup);
}

QString tRhythmExSetup::GetAutoTitle() const
{
  using enum tNoteType;
  // The title starts with the signatures and bars, then lists the patterns' note values together
  // with the normal notes and rests under one label.
  QString title = GetTimeSignatureListStr(TimeSignatures(), BarCount());
  title += GetNoteValueListStr(GetPatternsNoteValues(NvSpecialPatterns()) + GetSelectedNoteValues(ntNormal) +
                                   GetSelectedRestValues(ntNormal),
                               gProgStr.Lines(4460));
  // The other four note types each get their own list, labelled with strings 4461 to 4464 in this
  // order.
  const tNoteType cOthers[4] = {ntDotted, ntTriplet, ntQuintuplet, ntSeptuplet};
  for (int i = 0; i < 4; ++i)
    title += GetNoteValueListStr(GetSelectedNoteValues(cOthers[i]), gProgStr.Lines(4461 + i));
  // Drops the final two characters of the assembled lists.
  title.chop(2);
  const bool rests = HasRests();
  // A suffix is added only when there are rests or ties: 4465 for both, 4466 for rests alone, 4467
  // for ties alone.
  if (rests || Ties())
    title = OSFormat(QStringLiteral("%s - %s"), {title, gProgStr.Lines(rests && Ties() ? 4465 : rests ? 4466 : 4467)});
  return title;
}

tExSetupRhythmType tRhythmExSetup::GetHasRhythm() const
{
  const tExSetupRhythmType result = tScoreLibExSetup::GetHasRhythm();
  // Rhythm exercises expect every question to have rhythm, so any other result is reported but
  // still returned.
  if (result != tExSetupRhythmType::ertRhythmAlways)
    kvWarnInternal(
        OSFormat(QStringLiteral("tRhythmExSetup.GetHasRhythm: result:%d not ertRhythmAlways"), {Ord(result)}));
  return result;
}

// ---- The rhythm section ----------------------------------------------------------------------

QByteArray tRhythmExSetup::BuildRecordV7(const tExPermissionsFileV7& aPermissions, uint16_t aV71Add) const
{
  // The option word starts with the six fixed bits set and adds one bit per flag.
  uint16_t options = cRhythmFixedBits;
  if (Ties())
    options |= cRhythmTies;
  if (fForcePercussive)
    options |= cRhythmForcePercussive;
  if (Swing8th())
    options |= cRhythmSwing8;
  if (Swing16th())
    options |= cRhythmSwing16;
  if (ImitShowStaffBefore())
    options |= cRhythmShowStaffBefore;
  // The override follows when either program is set, so an accompanying program set alone is
  // not lost (readers take the word whenever the bit is set).
  if (MidiInstEvalVoice() >= 0 || MidiInstAccompVoice() >= 0)
    options |= cRhythmOverrideFollows;

  QBuffer b;
  b.open(QIODevice::WriteOnly);
  // V7 layout: the permissions fill offsets 0-17, then the time signature word is at 18, note
  // bytes at 20-24, rest bytes at 25-29, the pattern word at 30, and one byte each for bars (32),
  // source (33), max changes (34) and evaluation (35).
  aPermissions.Write(b);
  StreamWriteWord(b, TimeSignatureSetToV6(TimeSignatures()));
  // One byte per note type, five in all, each the V6 bit mask from NoteValuesToFile. All note
  // bytes come first, then all rest bytes, which is the order TakeOver reads.
  for (int t = 0; t <= (EnumCount<tNoteType>() - 1); ++t)
    StreamWriteByte(b, NoteValuesToFile(GetSelectedNoteValues(EnumFromOrd<tNoteType>(t))));
  for (int t = 0; t <= (EnumCount<tNoteType>() - 1); ++t)
    StreamWriteByte(b, NoteValuesToFile(GetSelectedRestValues(EnumFromOrd<tNoteType>(t))));
  StreamWriteWord(b, NvSpecialPatterns());
  StreamWriteByte(b, uint8_t(BarCount()));
  StreamWriteByte(b, uint8_t(Ord(MelodySource())));
  StreamWriteByte(b, uint8_t(fMaxChanges));
  StreamWriteByte(b, uint8_t(fEvaluationLevel));
  // The tempo word is at 36, the options at 38 and the V71 addition at 40, so the record is 42
  // bytes.
  StreamWriteWord(b, uint16_t(TempoFixed()));
  StreamWriteWord(b, options);
  StreamWriteWord(b, aV71Add);
  return b.data();
}

QByteArray tRhythmExSetup::RhythmRecordV7() const
{
  // Builds the record from the current permissions, for comparison in IsEqual.
  return BuildRecordV7(Permissions().AsFileV7(), Permissions().AsFileV71Add());
}

QByteArray tRhythmExSetup::BuildRecordV6() const
{
  // V6 layout: the time word at 0, note and rest bytes at 2-11, sixteen pattern flags at 12-27,
  // bars at 28, max changes at 29, evaluation at 30, a zero byte at 31, ties and percussive bits
  // at 32, swing bits at 33, the tempo word at 34, and the permissions from 36.
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  StreamWriteWord(b, TimeSignatureSetToV6(TimeSignatures()));
  for (int t = 0; t <= (EnumCount<tNoteType>() - 1); ++t)
    StreamWriteByte(b, NoteValuesToFile(GetSelectedNoteValues(EnumFromOrd<tNoteType>(t))));
  for (int t = 0; t <= (EnumCount<tNoteType>() - 1); ++t)
    StreamWriteByte(b, NoteValuesToFile(GetSelectedRestValues(EnumFromOrd<tNoteType>(t))));
  for (uint8_t pattern : PatternsToBoolArray())
    StreamWriteByte(b, pattern);
  StreamWriteByte(b, uint8_t(BarCount()));
  StreamWriteByte(b, uint8_t(fMaxChanges));
  StreamWriteByte(b, uint8_t(fEvaluationLevel));
  StreamWriteByte(b, 0);
  // Ties use bit 1 and percussive bit 2. Bit 0 is always written as zero.
  StreamWriteByte(b, uint8_t((Ties() ? 2 : 0) | (fForcePercussive ? 4 : 0)));
  StreamWriteByte(b, GetSwingBits());
  StreamWriteWord(b, uint16_t(TempoFixed()));
  Permissions().AsV6file().Write(b);
  return b.data();
}

int tRhythmExSetup::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  QByteArray record;
  bool writeOverride = false;
  if (IsV7(aLessonVersion)) {
    // lv70 gets a zero V71 word in place of the permissions addition.
    record = BuildRecordV7(Permissions().GetAsFileV7(), aLessonVersion == lv70 ? 0 : Permissions().AsFileV71Add());
    // The option word at offset 38 is patched in place, low byte first. The override bit survives
    // only for lv72, and writeOverride then follows what remains of it.
    uint16_t options = Word(reinterpret_cast<const uint8_t*>(record.constData()) + 38);
    if (aLessonVersion != lv72)
      options &= uint16_t(~cRhythmOverrideFollows);
    record[38] = char(options & 0xFF);
    record[39] = char(options >> 8);
    writeOverride = (options & cRhythmOverrideFollows) != 0;
  } else if (IsV6(aLessonVersion))
    record = BuildRecordV6();
  else
    kvWarnInternal(OSFormat(QStringLiteral("tRhythmExSetup.SaveToStream: unsupported aLessonVersion:%s"),
                            {LessonVersionName(aLessonVersion)}));

  int64_t sizePosition = 0;
  // A four-byte size is reserved here and patched after the body. The returned count adds those 4
  // bytes to the body length.
  StreamReserveCardinal(aStream, sizePosition);
  int written = int(aStream.write(record));
  if (writeOverride)
    written += StreamWriteWord(aStream, GetInstrOverrideStream());
  // Formats newer than lv60 append the library option byte and the score references after the
  // record.
  if (aLessonVersion > lv60) {
    written += StreamWriteByte(aStream, LibraryOptionByte());
    written += SaveScoreReferences(aStream, aLessonVersion);
  }
  StreamPatchCardinal(aStream, sizePosition, uint32_t(written));
  return written + 4;
}

// Everything one rhythm section holds, read and checked before it is taken over.
struct tRhythmExSetup::tSectionData
{
  bool HasRecord = false;
  // Large enough for either record format, so one buffer serves V6 and V7.
  uint8_t Record[cRhythmRecordV6Size > cRhythmRecordV7Size ? cRhythmRecordV6Size : cRhythmRecordV7Size]{};
  tExPermissionsFileV7 PermissionsV7;
  tExPermissionsFileV6 PermissionsV6;
  bool HasOverride = false;
  uint16_t Override = 0;
  bool HasOptionByte = false;
  uint8_t OptionByte = 0;
  // Filled only for formats newer than lv60, and left null otherwise, which tells TakeOver to keep
  // the current list.
  std::unique_ptr<tLessonScoreRefList> References;
};

bool tRhythmExSetup::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  // Every read goes into d first. Each failure returns false before TakeOver, so the setup is
  // changed only after the whole section has been read.
  tSectionData d;
  uint32_t size = 0;
  if (!StreamReadCardinal(aStream, size))
    return false;
  const int64_t start = aStream.pos();

  if (IsV7(aLessonVersion)) {
    if (!ReadBytes(aStream, d.Record, cRhythmRecordV7Size))
      return false;
    d.HasRecord = true;
    // The override word is read only when the stored option word announces it at offset 38.
    if (Word(d.Record + 38) & cRhythmOverrideFollows) {
      if (!StreamReadWord(aStream, d.Override))
        return false;
      CheckInstrOverrideStream(d.Override);
      d.HasOverride = true;
    }
  } else if (IsV6(aLessonVersion)) {
    // lv60 must match the V6 record size exactly, while later V6 versions need at least 5 more
    // bytes. A mismatch is only reported and reading goes on.
    const bool sizeFits =
        aLessonVersion == lv60 ? size == uint32_t(cRhythmRecordV6Size) : size >= uint32_t(cRhythmRecordV6Size + 5);
    if (!sizeFits)
      kvWarnInternal(QStringLiteral("tRhythmExSetup.LoadFromStream: Course format has changed: the size of "
                                    "tRhythmExSetupV6file does not match what is stored in the lesson"));
    if (!ReadBytes(aStream, d.Record, cRhythmRecordV6Size))
      return false;
    d.HasRecord = true;
  } else
    kvWarnInternal(OSFormat(QStringLiteral("tRhythmExSetup.LoadFromStream: unsupported aLessonVersion:%s"),
                            {LessonVersionName(aLessonVersion)}));

  if (aLessonVersion > lv60) {
    if (!StreamReadByte(aStream, d.OptionByte))
      return false;
    d.HasOptionByte = true;
    // The references are read into a fresh list with the current configuration, not into the
    // setup's own list.
    d.References = std::make_unique<tLessonScoreRefList>(ScoreReferenceList().ScoreRefConfig());
    try {
      // A result under 4 means not even the count was read.
      if (d.References->LoadFromStream(aStream, aLessonVersion) < 4)
        return false;  // the count is cut short
    } catch (const eReadError&) {
      return false;
    }
  }

  if (d.HasRecord && IsV7(aLessonVersion)) {
    const uint8_t* r = d.Record;
    // The V7 values are checked only after the whole section has been read: pattern bits beyond
    // the low eight, a melody source past the enum, missing fixed or set reserved option bits, and
    // an evaluation level above 2 are all reported.
    if (Word(r + 30) & 0xFF00)
      Unsupported("Rhythm: Unsupported setting in Patterns");
    if (r[33] > (EnumCount<tMelodySource>() - 1))
      Unsupported("Rhythm: Unsupported value of MelodySource");
    const uint16_t options = Word(r + 38);
    if ((options & cRhythmFixedBits) != cRhythmFixedBits || (options & cRhythmReservedBits) != 0)
      Unsupported("Rhythm: Unsupported Option");
    if (r[35] > 2)
      Unsupported("Rhythm: Unsupported Evaluation setting");
    QBuffer permissions;
    // The first tExPermissionsFileV7::cSize bytes of the record are parsed as the V7 permissions.
    permissions.setData(reinterpret_cast<const char*>(r), tExPermissionsFileV7::cSize);
    permissions.open(QIODevice::ReadOnly);
    tExPermissions::ReadFileV7(permissions, d.PermissionsV7);
    // The V71 addition word at offset 40 may use only its low 14 bits.
    if (Word(r + 40) > 0x3FFF)
      Unsupported("PermissionsV71: Unsupported setting");
  } else if (d.HasRecord) {
    QBuffer permissions;
    // V6 permissions are stored after the record fields, from offset 36.
    permissions.setData(reinterpret_cast<const char*>(d.Record + 36), tExPermissionsFileV6::cSize);
    permissions.open(QIODevice::ReadOnly);
    tExPermissions::ReadFileV6(permissions, d.PermissionsV6);
  }

  const int64_t read = aStream.pos() - start;
  // A size mismatch is only reported, and the data read is still taken over.
  if (read != int64_t(size))
    kvWarnInternal(
        OSFormat(QStringLiteral("tRhythmExSetup.LoadFromStream: Exercise setup format has changed: read:%d size:%d"),
                 {read, int64_t(size)}));
  TakeOver(d, aLessonVersion);
  return true;
}

// The order matters. The option byte sets the melody source first, and for V7 the record's source
// at offset 33 then replaces it, while V6 keeps the source from the option byte.
void tRhythmExSetup::TakeOver(const tSectionData& aData, tLessonVersion aLessonVersion)
{
  using enum tNoteType;
  SetLoadedLessonVersion(aLessonVersion);
  if (aData.HasOverride)
    SetInstrOverrideStream(aData.Override);
  if (aData.HasOptionByte)
    SetLibraryOptionByte(aData.OptionByte);
  if (aData.References)
    ScoreReferenceList().Assign(*aData.References);
  const uint8_t* r = aData.Record;
  // For each of the five note types, the note byte is at aNotes[t] and the rest byte at aNotes[5 +
  // t].
  const auto takeValues = [this](const uint8_t* aNotes) {
    for (int t = 0; t <= (EnumCount<tNoteType>() - 1); ++t) {
      SetSelectedNoteValues(EnumFromOrd<tNoteType>(t), NoteValuesFromFile(aNotes[t]));
      SetSelectedRestValues(EnumFromOrd<tNoteType>(t), NoteValuesFromFile(aNotes[5 + t]));
    }
  };
  // The offsets match BuildRecordV7: 18 for the time signatures, 20 for the values, 30 for the
  // patterns, 32-35 for the bytes, 36 for the tempo, 38 for the options and 40 for the V71 word.
  if (aData.HasRecord && IsV7(aLessonVersion)) {
    const uint16_t options = Word(r + 38);
    SetTimeSignatures(TimeSignatureSetFromV6(Word(r + 18)));
    takeValues(r + 20);
    SetNvSpecialPatterns(Word(r + 30));
    SetBarCount(r[32]);
    fMaxChanges = r[34];
    fEvaluationLevel = r[35];
    SetTempoFixed(Word(r + 36));
    StoreMelodySource(EnumFromOrd<tMelodySource>(r[33]));
    SetSwing8th((options & cRhythmSwing8) != 0);
    SetSwing16th((options & cRhythmSwing16) != 0);
    SetTies((options & cRhythmTies) != 0);
    fForcePercussive = (options & cRhythmForcePercussive) != 0;
    SetImitShowStaffBefore((options & cRhythmShowStaffBefore) != 0);
    Permissions().SetAsFileV7(aData.PermissionsV7);
    Permissions().SetAsFileV71Add(Word(r + 40));
  } else if (aData.HasRecord) {
    // The offsets match BuildRecordV6, and the byte at 31 is not read.
    SetTimeSignatures(TimeSignatureSetFromV6(Word(r)));
    takeValues(r + 2);
    std::array<uint8_t, 16> patterns{};
    std::copy(r + 12, r + 28, patterns.begin());
    PatternsFromBoolArray(patterns);
    SetBarCount(r[28]);
    fMaxChanges = r[29];
    fEvaluationLevel = r[30];
    SetSwingBits(r[33]);
    SetTempoFixed(Word(r + 34));
    SetTies((r[32] & 2) != 0);
    fForcePercussive = (r[32] & 4) != 0;
    Permissions().SetAsV6file(aData.PermissionsV6);
  }
  // Runs last, after both record formats, so the permissions taken over are corrected for the
  // loaded version.
  Permissions().CorrectValues(aLessonVersion);
}
