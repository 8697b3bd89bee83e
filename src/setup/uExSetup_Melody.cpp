// The melody setup and its stream section. The section is read and checked whole before any of
// it is taken over.

#include "setup/uExSetup.h"
#include "setup/uExSetup_Internal.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uNote_Diatonic.h"
#include "theory/uNote_Records.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <vector>

using enum tExSetupSettingID;
using enum tMelodySource;
using enum tLessonVersion;
using enum tMelodyGeneratedTypeFileV6;
using enum tFirstLastToneLimits;
using enum tControlledSetting;
using namespace kvExSetupStream;

namespace {

// Bits of the option word of the V7 melody record.
constexpr uint16_t cMelShowAllVoices = 1u << 0;
// Stored inverted: BuildRecordV7 sets it when IncEvalVoiceVolume is off, and TakeOver turns
// emphasis on only when the bit is clear. The V6 record's emphasis bit uses the opposite sense.
constexpr uint16_t cMelNoEmphasis = 1u << 1;
constexpr uint16_t cMelRandomOrder = 1u << 2;
constexpr uint16_t cMelExpandScale = 1u << 3;
constexpr uint16_t cMelSwing8 = 1u << 4;
constexpr uint16_t cMelSwing16 = 1u << 5;
constexpr uint16_t cMelPlayTonic = 1u << 6;
constexpr uint16_t cMelNewKey = 1u << 7;
// BuildRecordV7 starts the option word from these bits, and LoadFromStream rejects any word in
// which one of them is missing.
constexpr uint16_t cMelFixedBits = 0x0700;  // bits 8-10, always set
constexpr uint16_t cMelShowStaffBefore = 1u << 11;
constexpr uint16_t cMelFirstIsSample = 1u << 12;
// LoadFromStream rejects a V7 option word with either of these bits set.
constexpr uint16_t cMelRefusedBits = (1u << 13) | (1u << 14);

// Bits of the option word of the V6 melody record.
constexpr uint32_t cMelV6ShowAllVoices = 1u << 0;
// Unlike cMelNoEmphasis, this bit is set when the evaluated voice is emphasized.
constexpr uint32_t cMelV6Emphasis = 1u << 1;
constexpr uint32_t cMelV6TempoFromScore = 1u << 2;
constexpr uint32_t cMelV6RandomOrder = 1u << 3;
constexpr uint32_t cMelV6ExpandScale = 1u << 4;
// V6 can only tell "last tone is the root" from "last tone is 1, 3 or 5". BuildRecordV6 sets the
// bit only for fltLastToneRoot, so any other limit is read back from a V6 record as
// fltLastTone135.
constexpr uint32_t cMelV6LastToneRoot = 1u << 5;
constexpr uint32_t cMelV6FixedBits = 0x0FC0;  // bits 6-11, always set
// When set, reading ignores the key-mode byte and uses rnkNoTranspose.
constexpr uint32_t cMelV6NoTranspose = 1u << 12;

// Stored tone limits: bit k for scale degree k + 1.
constexpr uint8_t cToneRoot = 1;
constexpr uint8_t cTone135 = 21;
constexpr uint8_t cToneFree = 255;

// Every melody exercise gets this common set. Dictation, reading and imitation each add their own
// settings; any other exercise ID gets a warning and only the common set.
tExSetupSettings MelodyFixedSettings(tExerciseID aExerciseID)
{
  tExSetupSettings settings{ecsQuestionCount,
                            ecsGRPTransposition,
                            ecsTranspDefKey,
                            ecsNewKeyEachQuestion,
                            ecsGRPMusicalMaterial,
                            ecsMelodyLibrary,
                            ecsMelodyGeneratedPitch,
                            ecsMelodyGeneratedPitchRhythm,
                            ecsLibraryShowAccompanying,
                            ecsGRPMelodyGenerator,
                            ecsScale,
                            ecsTempo,
                            ecsBars,
                            ecsTones,
                            ecsTimeSignature,
                            ecsNoteValues,
                            ecsMidiInstrEvaluated,
                            ecsMidiInstrAccomp,
                            ecsGRPTimingModifiers,
                            ecsSwing8,
                            ecsSwing16,
                            ecsPlayTonic};
  switch (aExerciseID) {
    case tExerciseID::excMelodyDict:
      return settings + tExSetupSettings{ecsEmphasizeEvaluated, ecsLibraryMultiVoiceEvaluation};
    case tExerciseID::excMelodyRead: return settings + tExSetupSettings{ecsLibraryChordVoiceEvaluation};
    case tExerciseID::excMelodyImit:
      return settings + tExSetupSettings{ecsImitShowStaffBefore, ecsEmphasizeEvaluated, ecsGRPOptions};
    default:
      kvWarnInternal(
          OSFormat(QStringLiteral("tMelodyExSetup.Create: unsupported ExerciseID:%s"), {ExerciseName(aExerciseID)}));
      return settings;
  }
}

// Always returns xstMelody, so the base is built as a melody setup even when the exercise table
// maps the ID elsewhere; that mismatch only raises a warning.
tExerciseSetupType CheckedMelodyType(tExerciseID aExerciseID)
{
  if (ExerciseSetupTypeOf(aExerciseID) != tExerciseSetupType::xstMelody)
    kvWarnInternal(
        OSFormat(QStringLiteral("tMelodyExSetup.Create: cExerciseIDtoSetupType not xstMelody:%s, ExerciseID:%s"),
                 {SetupTypeName(ExerciseSetupTypeOf(aExerciseID)), ExerciseName(aExerciseID)}));
  return tExerciseSetupType::xstMelody;
}

// Only the two first-tone limits bind the first byte; every other limit writes cToneFree. For
// example, fltLastToneRoot gives first 255 and last 1. This keeps exactly one end bound, which
// ToneLimitsFromBytes requires.
uint8_t FirstToneByte(tFirstLastToneLimits aLimits)
{
  return aLimits == fltFirstToneRoot ? cToneRoot : aLimits == fltFirstTone135 ? cTone135 : cToneFree;
}

uint8_t LastToneByte(tFirstLastToneLimits aLimits)
{
  return aLimits == fltLastToneRoot ? cToneRoot : aLimits == fltLastTone135 ? cTone135 : cToneFree;
}

// The rule of the two stored tone limits; exactly one end is bound.
tFirstLastToneLimits ToneLimitsFromBytes(uint8_t aFirst, uint8_t aLast)
{
  // Cases: (1, 255) gives fltFirstToneRoot, (255, 21) gives fltLastTone135, and (1, 21) is refused
  // here. An unknown first byte such as 7 is refused below. When both ends are free, the pair
  // falls through to the final refusal.
  if (aFirst != cToneFree && aLast != cToneFree)
    Unsupported("Melody: Unsupported combination of start/end tone");
  if (aFirst == cToneRoot)
    return fltFirstToneRoot;
  if (aFirst == cTone135)
    return fltFirstTone135;
  if (aFirst != cToneFree)
    Unsupported("Melody: Unsupported setting of end tone");
  if (aLast == cToneRoot)
    return fltLastToneRoot;
  if (aLast == cTone135)
    return fltLastTone135;
  // Reached by a free first byte with an unknown or free last byte, so (255, 255) is refused.
  Unsupported("Melody: Unsupported setting of end tone");
}

// True when every value of aSet is also in aAllowed; an empty aSet always passes.
bool Within(tNoteValueSet aSet, tNoteValueSet aAllowed)
{
  return (aSet - aAllowed).IsEmpty();
}

}  // namespace

// ---- Construction, defaults ------------------------------------------------------------------

tMelodyExSetup::tMelodyExSetup(tExerciseID aExerciseID)
    : tScoreLibExSetup(aExerciseID, CheckedMelodyType(aExerciseID), MelodyFixedSettings(aExerciseID)),
      fCustomScale(std::make_unique<tChordDefinitionBase>())
{
  // Melody setups define their tones by scale, not by chord.
  SetToneDefinitionType(tToneDefinitionType::tdtScale);
}

tMelodyExSetup::~tMelodyExSetup() = default;

std::unique_ptr<tMelodyExSetup> tMelodyExSetup::Create(tExerciseID aExerciseID)
{
  return Make<tMelodyExSetup>(aExerciseID);
}

void tMelodyExSetup::SetDefaultValues(bool aResetOnlyPermissions)
{
  // The base always gets a full reset (false), whatever aResetOnlyPermissions says. Only the
  // melody fields below depend on the flag.
  tScoreLibExSetup::SetDefaultValues(false);
  if (!aResetOnlyPermissions) {
    SetStoredPlayTonic(true);
    SetTempoFixed(100);
    // The custom scale starts as a copy of the first predefined scale, cut to 7 tones.
    fCustomScale->SetAsChordDefinitionStatic(gPredefinedTones().Scales[0]);
    fCustomScale->SetTonesCount(7);
    fTonesCount = 5;
    SetBarCount(2);
    // Interval 2 with ambitus 3 keeps the interval no wider than the ambitus, the same relation
    // that SetMaxInterval and SetMaxAmbitus maintain.
    fMaxInterval = 2;
    fMaxAmbitus = 3;
    fExpandScale = true;
    SetToneRangeOption(tToneRangeOption::trUserVoice);
    SetToneRangeCustomLo(53);
    SetToneRangeCustomHi(72);
    StoreMelodySource(msGeneratedPitch);
    fGeneratedPitchType = mgtScale;
    fPredefinedScaleID = 0;
    fPredefinedProgressionID = 0;
    fFirstLastToneLimits = fltLastTone135;
  }
  // Runs on both paths, because the available helps depend on the rhythm type that the source just
  // set implies.
  UpdatePermissions();
}

// Recomputes the three rhythm-dependent helps from GetHasRhythm. Callers run it after anything
// that may change the melody source.
void tMelodyExSetup::UpdatePermissions()
{
  using enum tExSetupRhythmType;
  const tExSetupRhythmType rhythm = GetHasRhythm();
  tExPermissions& permissions = Permissions();
  permissions.SetAvailable(lsMetronome, rhythm == ertRhythmSomeTimes || rhythm == ertRhythmAlways);
  // Must follow the metronome line, because count-in simply mirrors whether the metronome is
  // available.
  permissions.SetAvailable(lsPlayCountIn, permissions.GetAvailable(lsMetronome));
  // Auto answer is offered only without rhythm, and never when the forced-off defaults contain it.
  permissions.SetAvailable(lsAutoAnswer,
                           rhythm == ertNoRhythm && !permissions.ForcedOffDefaultSet().Contains(lsAutoAnswer));
}

void tMelodyExSetup::SetMelodySource(tMelodySource aValue)
{
  tScoreLibExSetup::SetMelodySource(aValue);
  // The rhythm type read by UpdatePermissions may have changed with the source, so permissions are
  // recomputed.
  UpdatePermissions();
}

// ---- Intervals, scales, texts ----------------------------------------------------------------

void tMelodyExSetup::SetCustomScale(const tChordDefinitionBase& aValue)
{
  // Copies the content into the owned scale object; the pointer is never shared with aValue.
  fCustomScale->Assign(aValue);
}

void tMelodyExSetup::SetMaxInterval(int32_t aValue)
{
  // Keeps the interval no wider than a positive ambitus. For example, with ambitus 3, setting
  // interval 5 raises the ambitus to 5. Setting interval 0 also sets a positive ambitus to 0.
  fMaxInterval = aValue;
  if (fMaxAmbitus > 0 && (aValue == 0 || aValue > fMaxAmbitus))
    fMaxAmbitus = aValue;
}

void tMelodyExSetup::SetMaxAmbitus(int32_t aValue)
{
  // The mirror rule: with interval 5, setting ambitus 3 lowers the interval to 3. With interval 0,
  // setting ambitus 4 makes the interval 4. Setting ambitus 0 leaves the interval as it is.
  fMaxAmbitus = aValue;
  if (aValue > 0 && (fMaxInterval == 0 || fMaxInterval > aValue))
    fMaxInterval = aValue;
}

bool tMelodyExSetup::CanChooseLastTone() const
{
  // False only for a generated melody over predefined scale 9 or 10; every other source, type or
  // scale allows choosing the last tone.
  return !(fGeneratedPitchType == mgtScale && (fPredefinedScaleID == 9 || fPredefinedScaleID == 10));
}

bool tMelodyExSetup::GetIsKeyPossible() const
{
  return MelodySource() == msScoreLibrary || CanChooseLastTone();
}

QString tMelodyExSetup::GetNoteDurationAtTempoStr() const
{
  // For example, tempo 100 gives 1.2 seconds and tempo 60 gives 2. A tempo of 0 or less shows 0
  // instead of dividing by zero.
  const double seconds = TempoFixed() > 0 ? 120.0 / TempoFixed() : 0.0;
  return OSFormat(gProgStr.Lines(938), {seconds});
}

bool tMelodyExSetup::PredefinedScale(int aID, tChordDefinitionStatic& aScale) const
{
  // Uses the setup's tone definition list when one exists, otherwise the global predefined table.
  // On an out-of-range ID it returns false and leaves aScale untouched.
  if (const tToneDefinitionList* list = GetToneDefinitionList()) {
    if (aID < 0 || aID >= list->PredefinedCount())
      return false;
    aScale = list->GetDefinedByIDStatic(aID);
    return true;
  }
  if (aID < 0 || aID >= cPredefinedScaleCount)
    return false;
  aScale = gPredefinedTones().Scales[size_t(aID)];
  return true;
}

tScaleMode tMelodyExSetup::GetPlayTonicScaleMode() const
{
  if (MelodySource() == msScoreLibrary)
    return tScoreLibExSetup::GetPlayTonicScaleMode();
  switch (fGeneratedPitchType) {
    case mgtScale: {
      tChordDefinitionStatic scale;
      // An unknown or empty predefined scale falls back to major.
      if (!PredefinedScale(fPredefinedScaleID, scale) || scale.UsedCount() == 0)
        return tScaleMode::roMajor;
      // The mode ordinal is the major-scale step of the scale's first tone, taken as a tScaleMode.
      return EnumFromOrd<tScaleMode>(uint8_t(tDiatonic::NoteToStep(scale.Tones[0].Tone, tScaleMode::roMajor, true)));
    }
    case mgtCustomScale: return fCustomScaleMode;
    default: return tScoreLibExSetup::GetPlayTonicScaleMode();
  }
}

tChordDefinitionBase& tMelodyExSetup::GetPlayTonicScaleTones()
{
  // Fills the base's tone object in place and returns that same reference. Chord progressions, a
  // library source without predefined scale 0, and an unknown scale all leave it as the base set
  // it.
  tChordDefinitionBase& tones = tScoreLibExSetup::GetPlayTonicScaleTones();
  tChordDefinitionStatic scale;
  if (MelodySource() == msScoreLibrary) {
    // Library melodies use predefined scale 0 for the tonic.
    if (PredefinedScale(0, scale))
      tones.SetAsChordDefinitionStatic(scale);
  } else if (fGeneratedPitchType == mgtScale) {
    if (PredefinedScale(fPredefinedScaleID, scale))
      tones.SetAsChordDefinitionStatic(scale);
    else
      kvWarnInternal(
          OSFormat(QStringLiteral("tMelodyExSetup.GetPlayTonicScaleTones: unknown scale:%d"), {fPredefinedScaleID}));
  } else if (fGeneratedPitchType == mgtCustomScale)
    tones.SetAsChordDefinitionStatic(gPredefinedTones().ScaleModeToScaleTones(fCustomScaleMode));
  return tones;
}

QString tMelodyExSetup::GetAutoTitle() const
{
  // Library titles show only how many score references are listed.
  if (MelodySource() == msScoreLibrary)
    return OSFormat(gProgStr.Lines(4480), {int64_t(ScoreReferenceList().Count())});
  QString material;
  switch (fGeneratedPitchType) {
    case mgtScale: {
      tChordDefinitionStatic scale;
      // An unknown scale ID leaves the material text empty.
      if (PredefinedScale(fPredefinedScaleID, scale))
        material = scale.NamePlainText();
      break;
    }
    case mgtChordProg: material = gProgStr.Lines(2202); break;
    case mgtCustomScale: material = gProgStr.Lines(1923); break;
  }
  // Rhythm-generated titles count bars; pitch-only titles count tones.
  if (MelodySource() == msGeneratedPitchRhythm)
    return OSFormat(gProgStr.Lines(4484), {BarCount(), material});
  return OSFormat(gProgStr.Lines(4482), {fTonesCount, material});
}

// ---- Setting vocabulary ----------------------------------------------------------------------

int32_t tMelodyExSetup::GetSettingInteger(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsTempoSource: return Ord(TempoSource());
    case ecsGRPMelodyGenerator: return Ord(fGeneratedPitchType);
    case ecsScale: return fPredefinedScaleID;
    case ecsCustomScaleMode: return Ord(fCustomScaleMode);
    case ecsBars: return BarCount();
    case ecsTones: return fTonesCount;
    case ecsLargestInterval: return fMaxInterval;
    case ecsAmbit: return fMaxAmbitus;
    case ecsFirstLastTone: return Ord(fFirstLastToneLimits);
    default: return tScoreLibExSetup::GetSettingInteger(aID);
  }
}

void tMelodyExSetup::SetSettingInteger(tExSetupSettingID aID, int32_t aValue)
{
  // Values are clamped to the range the two methods below report. When that range is empty (lo >
  // hi), the value passes unchanged. For example, ecsTones 80 becomes 50 and ecsBars 0 becomes 1.
  const int32_t lo = GetSettingIntegerMin(aID);
  const int32_t hi = GetSettingIntegerMax(aID);
  const int32_t value = lo <= hi ? std::clamp(aValue, lo, hi) : aValue;
  switch (aID) {
    case ecsGRPMelodyGenerator: fGeneratedPitchType = EnumFromOrd<tMelodyGeneratedTypeFileV6>(value); break;
    case ecsScale: fPredefinedScaleID = value; break;
    case ecsCustomScaleMode: fCustomScaleMode = EnumFromOrd<tScaleMode>(value); break;
    case ecsBars: SetBarCount(value); break;
    case ecsTones: fTonesCount = value; break;
    case ecsFirstLastTone: fFirstLastToneLimits = EnumFromOrd<tFirstLastToneLimits>(value); break;
    // Goes through the setters so the interval/ambitus relation is kept.
    case ecsLargestInterval: SetMaxInterval(value); break;
    case ecsAmbit: SetMaxAmbitus(value); break;
    // ecsTempoSource and ecsKeyCycle take their range from this class but are stored by the base.
    default: tScoreLibExSetup::SetSettingInteger(aID, value); break;
  }
}

int32_t tMelodyExSetup::GetSettingIntegerMax(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsKeyCycle:
    case ecsGRPMelodyGenerator: return 2;
    case ecsGRPMusicalMaterial:
    case ecsFirstLastTone: return 3;
    case ecsTempoSource: return 1;
    case ecsScale: {
      const tToneDefinitionList* list = GetToneDefinitionList();
      // One less than the number of predefined scales, so a list of 12 allows 0 to 11. An empty
      // list gives -1, which makes lo > hi, and SetSettingInteger then stores ecsScale unclamped.
      return (list ? list->PredefinedCount() : cPredefinedScaleCount) - 1;
    }
    case ecsCustomScaleMode: return 6;
    case ecsBars: return 8;
    case ecsTones: return 50;
    case ecsLargestInterval:
    case ecsAmbit: return 7;
    default: return tScoreLibExSetup::GetSettingIntegerMax(aID);
  }
}

int32_t tMelodyExSetup::GetSettingIntegerMin(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsKeyCycle:
    case ecsTempoSource:
    case ecsGRPMelodyGenerator:
    case ecsScale:
    case ecsCustomScaleMode:
    case ecsLargestInterval:
    case ecsAmbit:
    case ecsFirstLastTone: return 0;
    case ecsBars:
    case ecsTones: return 1;
    default: return tScoreLibExSetup::GetSettingIntegerMin(aID);
  }
}

tExSetupSettings tMelodyExSetup::GetDynamicSupportedSettings() const
{
  tExSetupSettings result = tScoreLibExSetup::GetDynamicSupportedSettings();
  // Pitch range is offered unless the melody stays untransposed.
  if (RootNKey() != tRootNKeyFileV7::rnkNoTranspose)
    result.Include(ecsPitchRange);
  if (MelodySource() == msScoreLibrary)
    return result + tExSetupSettings{ecsNoTranspose, ecsLibraryDefinedKey,    ecsLibraryQuestionList, ecsLibraryOptions,
                                     ecsTempoSource, ecsLibraryOverrideTempo, ecsLibraryDefinedTempo};
  // Interval, ambitus and first/last tone apply only to a generated melody of more than one tone.
  // With pitch-only generation and 1 tone, they are not offered.
  if (MelodySource() == msGeneratedPitchRhythm || (MelodySource() == msGeneratedPitch && fTonesCount > 1))
    return result + tExSetupSettings{ecsLargestInterval, ecsAmbit, ecsFirstLastTone};
  return result;
}

// ---- Copy, compare ---------------------------------------------------------------------------

void tMelodyExSetup::Assign(const tExSetupBase& aExSetup)
{
  // The base copies first, even when source is this; the melody fields are then skipped for
  // self-assignment.
  tScoreLibExSetup::Assign(aExSetup);
  const auto* source = dynamic_cast<const tMelodyExSetup*>(&aExSetup);
  kvAssert(source != nullptr, QStringLiteral("tMelodyExSetup.Assign: aExSetup not tMelodyExSetup"));
  if (source == this)
    return;
  fPredefinedScaleID = source->fPredefinedScaleID;
  // Deep copy into this setup's own custom scale object.
  fCustomScale->Assign(*source->fCustomScale);
  fCustomScaleMode = source->fCustomScaleMode;
  fGeneratedPitchType = source->fGeneratedPitchType;
  fExpandScale = source->fExpandScale;
  fFirstLastToneLimits = source->fFirstLastToneLimits;
  fMaxInterval = source->fMaxInterval;
  fMaxAmbitus = source->fMaxAmbitus;
  fTonesCount = source->fTonesCount;
  fPredefinedProgressionID = source->fPredefinedProgressionID;

  // Playing the first tone and showing it are the same help in exercises that offer only one of
  // them.
  const tExPermissions& from = source->Permissions();
  tExPermissions& to = Permissions();
  // Copies both the enabled and the checked state of one help onto the other.
  const auto carry = [&](tControlledSetting aFrom, tControlledSetting aTo) {
    to.SetEnabled(aTo, from.GetEnabled(aFrom));
    to.SetChecked(aTo, from.CheckedSet().Contains(aFrom));
  };
  // For example, assigning another exercise into dictation (which offers showing but not playing
  // the first tone) carries the play state onto show with no warning. Any other carry in this
  // direction is reported.
  const bool sameExercise = source->ExerciseID() == ExerciseID();
  if (from.GetAvailable(lsPlayFirstTone) && !to.GetAvailable(lsPlayFirstTone) && to.GetAvailable(lsShowFirstTone)) {
    carry(lsPlayFirstTone, lsShowFirstTone);
    if (sameExercise || ExerciseID() != tExerciseID::excMelodyDict)
      kvWarnInternal(
          OSFormat(QStringLiteral("tMelodyExSetup.Assign: lsPlayFirstTone: ExerciseID:%s aExSetup.ExerciseID:%s"),
                   {ExerciseName(ExerciseID()), ExerciseName(source->ExerciseID())}));
  } else if (from.GetAvailable(lsShowFirstTone) && !to.GetAvailable(lsShowFirstTone) &&
             to.GetAvailable(lsPlayFirstTone)) {
    // The reverse carry is expected when the source is dictation; carries from other sources, or
    // within one exercise, are reported.
    carry(lsShowFirstTone, lsPlayFirstTone);
    if (sameExercise || source->ExerciseID() != tExerciseID::excMelodyDict)
      kvWarnInternal(
          OSFormat(QStringLiteral("tMelodyExSetup.Assign: lsShowFirstTone: ExerciseID:%s aExSetup.ExerciseID:%s"),
                   {ExerciseName(ExerciseID()), ExerciseName(source->ExerciseID())}));
  }
}

bool tMelodyExSetup::IsEqual(const tExSetupBase& aExSetup) const
{
  const auto* other = dynamic_cast<const tMelodyExSetup*>(&aExSetup);
  if (!other)
    return false;
  // The V7 record covers most fields, but it holds no custom scale tones, so those are compared
  // separately. It is built without the instrument, so MidiInstEvalVoice does not affect equality.
  return Compare(this, MelodyRecordV7(), other->MelodyRecordV7()) &&
         fFirstLastToneLimits == other->fFirstLastToneLimits && fExpandScale == other->fExpandScale &&
         fCustomScale->IsEqual(*other->fCustomScale) && tScoreLibExSetup::IsEqual(aExSetup);
}

// ---- The melody section: writing -------------------------------------------------------------

QByteArray tMelodyExSetup::BuildRecordV7(const tExPermissionsFileV7& aPermissions, uint16_t aV71Add,
                                         bool aWithInstrument) const
{
  using enum tNoteType;
  // Field order fixes the offsets that LoadFromStream reads back. Tonic type is at 18, tempo
  // source 19, tempo 20-21, options 25-26, source 27, root/key 28, key signatures 29-30, tone
  // range 33-35, tones 36, bars 37, interval 38, ambitus 39, generator type 40, scale 41,
  // progression 42, custom mode 43, first/last tone 44-45, time signatures 46-47, note and rest
  // values 48-53, patterns 54-55 and the V71 word 56-57.
  uint16_t options = cMelFixedBits;
  const auto flag = [&options](bool aSet, uint16_t aBit) {
    if (aSet)
      options |= aBit;
  };
  flag(ShowAllVoices(), cMelShowAllVoices);
  flag(!IncEvalVoiceVolume(), cMelNoEmphasis);
  flag(RandomOrder(), cMelRandomOrder);
  flag(fExpandScale, cMelExpandScale);
  flag(Swing8th(), cMelSwing8);
  flag(Swing16th(), cMelSwing16);
  flag(StoredPlayTonic(), cMelPlayTonic);
  flag(NewKeyEachQuestion(), cMelNewKey);
  flag(ImitShowStaffBefore(), cMelShowStaffBefore);
  flag(FirstIsSample(), cMelFirstIsSample);
  const bool noTranspose = RootNKey() == tRootNKeyFileV7::rnkNoTranspose;

  QBuffer b;
  b.open(QIODevice::WriteOnly);
  aPermissions.Write(b);
  StreamWriteByte(b, uint8_t(Ord(StoredPlayTonicType())));
  StreamWriteByte(b, uint8_t(Ord(TempoSource())));
  StreamWriteWord(b, uint16_t(TempoFixed()));
  StreamWriteByte(b, 0);  // evaluation setting
  // Clamped to -1..127, then stored as a signed byte, so -1 and anything below it write 255 and
  // 200 writes 127. Without the instrument, 255 is written; that is the only value files older
  // than lv72 accept.
  StreamWriteByte(b, aWithInstrument ? uint8_t(int8_t(std::clamp<int32_t>(MidiInstEvalVoice(), -1, 127))) : 255);
  StreamWriteByte(b, 255);  // accompaniment program
  StreamWriteWord(b, options);
  StreamWriteByte(b, uint8_t(Ord(MelodySource())));
  StreamWriteByte(b, uint8_t(Ord(RootNKey())));
  StreamWriteWord(b, uint16_t(KeySignatures().Bits()));
  StreamWriteByte(b, uint8_t(Ord(KeySignatureCycle())));
  StreamWriteByte(b, 0);  // chord-root selection
  // An untransposed melody always stores trUserVoice, whatever range option is set.
  StreamWriteByte(b, noTranspose ? uint8_t(Ord(tToneRangeOption::trUserVoice)) : GetToneRangeAsV7());
  StreamWriteShortInt(b, ToneRangeCustomLo());
  StreamWriteShortInt(b, ToneRangeCustomHi());
  StreamWriteByte(b, uint8_t(fTonesCount));
  StreamWriteByte(b, uint8_t(BarCount()));
  StreamWriteByte(b, uint8_t(fMaxInterval));
  StreamWriteByte(b, uint8_t(fMaxAmbitus));
  StreamWriteByte(b, uint8_t(Ord(fGeneratedPitchType)));
  StreamWriteByte(b, uint8_t(fPredefinedScaleID));
  StreamWriteByte(b, uint8_t(fPredefinedProgressionID));
  StreamWriteByte(b, ScaleModeToV6(fCustomScaleMode));
  StreamWriteByte(b, FirstToneByte(fFirstLastToneLimits));
  StreamWriteByte(b, LastToneByte(fFirstLastToneLimits));
  StreamWriteWord(b, TimeSignatureSetToV6(TimeSignatures()));
  // Three value bytes (normal, dotted, triplet), then three rest bytes in the same order.
  for (tNoteType type : {ntNormal, ntDotted, ntTriplet})
    StreamWriteByte(b, NoteValuesToFile(GetSelectedNoteValues(type)));
  for (tNoteType type : {ntNormal, ntDotted, ntTriplet})
    StreamWriteByte(b, NoteValuesToFile(GetSelectedRestValues(type)));
  StreamWriteWord(b, NvSpecialPatterns());
  StreamWriteWord(b, aV71Add);
  return b.data();
}

QByteArray tMelodyExSetup::MelodyRecordV7() const
{
  // The in-memory form used for comparison. It always includes the V71 word and never the
  // instrument.
  return BuildRecordV7(Permissions().AsFileV7(), Permissions().AsFileV71Add(), false);
}

QByteArray tMelodyExSetup::BuildRecordV6() const
{
  using enum tRootNKeyFileV7;
  // Key mode 1 covers a specific key or root; byte 18 below says which. Key mode 2 covers melody
  // key and no transposition; the no-transpose option bit tells them apart. Everything else is 0.
  uint8_t keyMode = 0;
  switch (RootNKey()) {
    case rnkSpecificKey:
    case rnkSpecificRoot: keyMode = 1; break;
    case rnkMelody:
    case rnkNoTranspose: keyMode = 2; break;
    default: keyMode = 0; break;
  }
  uint8_t rangeCode = 0;
  tPitchRangeFileV6 range;
  GetToneRangeAsV6(rangeCode, range);
  // Without transposition the range code is forced to 4, whatever GetToneRangeAsV6 produced.
  if (RootNKey() == rnkNoTranspose)
    rangeCode = 4;
  uint32_t options = cMelV6FixedBits;
  if (ShowAllVoices())
    options |= cMelV6ShowAllVoices;
  if (IncEvalVoiceVolume())
    options |= cMelV6Emphasis;
  if (TempoSource() == tTempoSourceFileV7::tsScoreLib)
    options |= cMelV6TempoFromScore;
  if (RandomOrder())
    options |= cMelV6RandomOrder;
  if (fExpandScale)
    options |= cMelV6ExpandScale;
  if (fFirstLastToneLimits == fltLastToneRoot)
    options |= cMelV6LastToneRoot;
  if (RootNKey() == rnkNoTranspose)
    options |= cMelV6NoTranspose;
  tChordItemFileV6 customScale = fCustomScale->AsChordItemFileV6();
  // The mode travels in the first tone's Alteration byte as ordinal + 1; for example, ordinal 0
  // stores 1. The tones themselves are written as given.
  customScale.Tones[0].Alteration = uint8_t(Ord(fCustomScaleMode) + 1);

  QBuffer b;
  b.open(QIODevice::WriteOnly);
  // Offsets as TakeOver reads them. Tones, interval, ambitus and scale are at 0-3, key signatures
  // 4-16, cycle 17, specific-root flag 18, note values 20, time signatures 26-27, patterns 28-43,
  // tonic 44, rhythm flag 45, bars 46, swing 47, progression 48, permissions from 52, tempo 69-70,
  // source 71, generator 72, key mode 73, range 74-76, custom scale from 77 and options 126-129.
  StreamWriteByte(b, uint8_t(fTonesCount));
  StreamWriteByte(b, uint8_t(fMaxInterval));
  StreamWriteByte(b, uint8_t(fMaxAmbitus));
  StreamWriteByte(b, uint8_t(fPredefinedScaleID));
  for (uint8_t key : KeySignaturesToV6())
    StreamWriteByte(b, key);
  StreamWriteByte(b, uint8_t(Ord(KeySignatureCycle())));
  StreamWriteByte(b, RootNKey() == rnkSpecificRoot ? 1 : 0);
  StreamWriteByte(b, 0);
  StreamWriteByte(b, NoteValuesToFile(GetSelectedNoteValues(tNoteType::ntNormal)));
  b.write(QByteArray(5, '\0'));
  StreamWriteWord(b, TimeSignatureSetToV6(TimeSignatures()));
  for (uint8_t pattern : PatternsToBoolArray())
    StreamWriteByte(b, pattern);
  // High nibble is the tonic type, low nibble the play flag; type 2 with the tonic on gives 33
  // (0x21).
  StreamWriteByte(b, uint8_t(Ord(StoredPlayTonicType()) * 16 + (StoredPlayTonic() ? 1 : 0)));
  StreamWriteByte(b, MelodySource() == msGeneratedPitchRhythm ? 1 : 0);
  StreamWriteByte(b, uint8_t(BarCount()));
  StreamWriteByte(b, GetSwingBits());
  StreamWriteByte(b, uint8_t(fPredefinedProgressionID));
  b.write(QByteArray(3, '\0'));
  Permissions().AsV6file().Write(b);
  StreamWriteWord(b, uint16_t(TempoFixed()));
  // 0 marks a library melody. Otherwise byte 45 above tells rhythm-generated from pitch-only
  // generation.
  StreamWriteByte(b, MelodySource() != msScoreLibrary ? 1 : 0);
  StreamWriteByte(b, uint8_t(Ord(fGeneratedPitchType)));
  StreamWriteByte(b, keyMode);
  StreamWriteByte(b, rangeCode);
  StreamWriteShortInt(b, range.Lo);
  StreamWriteShortInt(b, range.Hi);
  customScale.Write(b);
  StreamWriteCardinal(b, options);
  return b.data();
}

int tMelodyExSetup::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  // A 4-byte size is reserved first and patched at the end with the bytes written after it, so the
  // size excludes its own 4 bytes. The return value adds them back.
  int64_t sizePosition = 0;
  StreamReserveCardinal(aStream, sizePosition);
  int written = 0;
  if (IsV7(aLessonVersion)) {
    // lv70 writes 0 in place of the V71 word, and only lv72 stores the evaluated-voice instrument.
    written += int(aStream.write(BuildRecordV7(Permissions().GetAsFileV7(),
                                               aLessonVersion == lv70 ? 0 : Permissions().AsFileV71Add(),
                                               aLessonVersion == lv72)));
    // Capped at cMaxCustomScaleTones, the most that LoadFromStream accepts.
    const int count = std::min(fCustomScale->TonesCount(), cMaxCustomScaleTones);
    written += StreamWriteByte(aStream, uint8_t(count));
    for (int i = 0; i < count; ++i)
      written += BasicNoteToV6(fCustomScale->Tones[size_t(i)]).Write(aStream);
  } else if (IsV6(aLessonVersion))
    written += int(aStream.write(BuildRecordV6()));
  else
    kvWarnInternal(OSFormat(QStringLiteral("tMelodyExSetup.SaveToStream: unsupported aLessonVersion:%s"),
                            {LessonVersionName(aLessonVersion)}));
  written += SaveScoreReferences(aStream, aLessonVersion);
  StreamPatchCardinal(aStream, sizePosition, uint32_t(written));
  return written + 4;
}

// ---- The melody section: reading -------------------------------------------------------------

// Everything one melody section holds, read and checked before it is taken over.
struct tMelodyExSetup::tSectionData
{
  // Stays false for an unsupported version, and TakeOver then takes over only the references.
  bool HasRecord = false;
  // Holds either record. Bytes that a V7 read does not fill stay zero.
  uint8_t Record[cMelodyRecordV6Size]{};
  tExPermissionsFileV7 PermissionsV7;
  tExPermissionsFileV6 PermissionsV6;
  // Used only by the V7 path; TakeOver derives V6 limits from the option word.
  tFirstLastToneLimits ToneLimits = fltLastTone135;
  // Filled only from a V7 section; the V6 custom scale arrives whole in CustomScaleV6.
  std::vector<tBasicNote> CustomTones;
  tChordItemFileV6 CustomScaleV6;
  // Loaded into a fresh list, so the setup's own list is untouched until TakeOver.
  std::unique_ptr<tLessonScoreRefList> References;
};

bool tMelodyExSetup::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  using enum tNoteValue;
  // Everything is read and checked into d first. A short stream returns false and a bad value
  // throws eUnsupportedFeature, both before any member changes. Only a complete, valid section
  // reaches TakeOver.
  tSectionData d;
  uint32_t size = 0;
  if (!StreamReadCardinal(aStream, size))
    return false;
  // Measured after the size field, so it compares with the value SaveToStream patched in.
  const int64_t start = aStream.pos();
  const uint8_t* r = d.Record;

  if (IsV7(aLessonVersion)) {
    if (!ReadBytes(aStream, d.Record, cMelodyRecordV7Size))
      return false;
    d.HasRecord = true;
    const uint16_t options = Word(r + 25);
    // Each enumeration byte may be at most its count - 1, the highest ordinal.
    if (r[18] > (EnumCount<tTonicType>() - 1))
      Unsupported("Melody: Unsupported value of TonicType");
    if (r[19] > (EnumCount<tTempoSourceFileV7>() - 1))
      Unsupported("Melody: Unsupported value of TempoSource");
    if (r[27] > (EnumCount<tMelodySource>() - 1))
      Unsupported("Melody: Unsupported value of MelodySource");
    if (r[28] > (EnumCount<tRootNKeyFileV7>() - 1))
      Unsupported("Melody: Unsupported value of RootNKey");
    if (r[31] > (EnumCount<tKeySignCycleFileV6>() - 1))
      Unsupported("Melody: Unsupported value of KeySignCycle");
    if (r[32] != 0)
      Unsupported("Melody: Unsupported value of ChordRootSelection");
    if (r[40] > (EnumCount<tMelodyGeneratedTypeFileV6>() - 1))
      Unsupported("Melody: Unsupported value of Generated Type");
    if (r[22] != 0)
      Unsupported("Melody: Unsupported value of Evaluation setting");
    // Files older than lv72 must hold 255. lv72 accepts 255 or 0..127, and rejects 128..254, which
    // read as signed values below -1.
    if (aLessonVersion < lv72 ? r[23] != 255 : int8_t(r[23]) < -1)
      Unsupported("Melody: Unsupported value of Instrument setting for Evaluated voice");
    if (r[24] != 255)
      Unsupported("Melody: Unsupported value of Instrument setting for Accompaniment voice(s)");
    // Every fixed bit must be set and no refused bit may be.
    if ((options & cMelFixedBits) != cMelFixedBits || (options & cMelRefusedBits) != 0)
      Unsupported("Melody: Unsupported Option");
    const tNoteValueSet normalNotes{nv16th, nvEighth, nvQuarter, nvHalf, nvWhole};
    const tNoteValueSet normalRests{nv16th, nvEighth, nvQuarter, nvHalf};
    const tNoteValueSet otherValues{nvEighth, nvQuarter, nvHalf};
    // Normal notes may include the sixteenth up to the whole note and normal rests the sixteenth
    // up to the half. Dotted and triplet values and rests may use only eighth, quarter and half.
    if (!Within(NoteValuesFromFile(r[48]), normalNotes) || !Within(NoteValuesFromFile(r[51]), normalRests) ||
        !Within(NoteValuesFromFile(r[49]), otherValues) || !Within(NoteValuesFromFile(r[50]), otherValues) ||
        !Within(NoteValuesFromFile(r[52]), otherValues) || !Within(NoteValuesFromFile(r[53]), otherValues))
      Unsupported("Melody: Unsupported Note value");
    // Only pattern bits 0-4 and 7 (mask 0x9F) may be set.
    if (Word(r + 54) & ~0x009Fu)
      Unsupported("Melody: Unsupported setting in Patterns");
    const tTimeSignatureIndexSet allowed{tTimeSignatureIndex::ts3_4, tTimeSignatureIndex::ts4_4,
                                         tTimeSignatureIndex::ts6_8};
    // Only 3/4, 4/4 and 6/8 may appear.
    if (!(TimeSignatureSetFromV6(Word(r + 46)) - allowed).IsEmpty())
      Unsupported("Melody: Unsupported Time Signature");
    d.ToneLimits = ToneLimitsFromBytes(r[44], r[45]);
    if (!EnumInRange<tToneRangeOption>(r[33]))
      throw eUnsupportedFeature(OSFormat(QStringLiteral("Pitch: unsupported aToneRangeV7:%d"), {int(r[33])}));
    // The permissions are parsed from the leading bytes of the record already in memory.
    QBuffer permissions;
    permissions.setData(reinterpret_cast<const char*>(r), tExPermissionsFileV7::cSize);
    permissions.open(QIODevice::ReadOnly);
    tExPermissions::ReadFileV7(permissions, d.PermissionsV7);
    // The V71 word must leave its two top bits clear.
    if (Word(r + 56) > 0x3FFF)
      Unsupported("PermissionsV71: Unsupported setting");

    // The custom scale tones follow the record: a count byte, then that many tones.
    uint8_t count = 0;
    if (!StreamReadByte(aStream, count))
      return false;
    if (count > cMaxCustomScaleTones)
      Unsupported("Melody: Unsupported number of custom scale tones");
    for (int i = 0; i < count; ++i) {
      tBasicNoteFileV6 tone;
      if (!tone.Read(aStream))
        return false;
      d.CustomTones.push_back(BasicNoteFromV6(tone));
    }
  } else if (IsV6(aLessonVersion)) {
    if (!ReadBytes(aStream, d.Record, cMelodyRecordV6Size))
      return false;
    d.HasRecord = true;
    // The tonic type sits in the high nibble of byte 44.
    if ((r[44] >> 4) > (EnumCount<tTonicType>() - 1))
      Unsupported("Melody: Unsupported value of TonicType");
    if (r[17] > (EnumCount<tKeySignCycleFileV6>() - 1))
      Unsupported("Melody: Unsupported value of KeySignCycle");
    if (r[72] > (EnumCount<tMelodyGeneratedTypeFileV6>() - 1))
      Unsupported("Melody: Unsupported value of Generated Type");
    QBuffer permissions;
    // The V6 permissions start at byte 52 of the record.
    permissions.setData(reinterpret_cast<const char*>(r + 52), tExPermissionsFileV6::cSize);
    permissions.open(QIODevice::ReadOnly);
    tExPermissions::ReadFileV6(permissions, d.PermissionsV6);
    QBuffer scale;
    // The custom scale starts at byte 77 of the record.
    scale.setData(reinterpret_cast<const char*>(r + 77), tChordItemFileV6::cSize);
    scale.open(QIODevice::ReadOnly);
    if (!d.CustomScaleV6.Read(scale))
      return false;  // the 130-byte record was checked above, so this cannot be short
  } else
    kvWarnInternal(OSFormat(QStringLiteral("tMelodyExSetup.LoadFromStream: unsupported aLessonVersion:%s"),
                            {LessonVersionName(aLessonVersion)}));

  d.References = std::make_unique<tLessonScoreRefList>(ScoreReferenceList().ScoreRefConfig());
  try {
    if (d.References->LoadFromStream(aStream, aLessonVersion) < 4)
      return false;  // the count is cut short
  } catch (const eReadError&) {
    return false;
  }

  const int64_t read = aStream.pos() - start;
  // A size mismatch is only reported; the section is still taken over.
  if (read != int64_t(size))
    kvWarnInternal(
        OSFormat(QStringLiteral("tMelodyExSetup.LoadFromStream: Exercise setup format has changed: read:%d size:%d"),
                 {read, int64_t(size)}));
  TakeOver(d, aLessonVersion);
  return true;
}

void tMelodyExSetup::TakeOver(const tSectionData& aData, tLessonVersion aLessonVersion)
{
  using enum tNoteType;
  using enum tRootNKeyFileV7;
  // Set first, whatever the version, before any loaded value is applied.
  SetLoadedLessonVersion(aLessonVersion);
  const uint8_t* r = aData.Record;
  if (aData.HasRecord && IsV7(aLessonVersion)) {
    const uint16_t options = Word(r + 25);
    SetTimeSignatures(TimeSignatureSetFromV6(Word(r + 46)));
    SetStoredPlayTonicType(EnumFromOrd<tTonicType>(r[18]));
    SetStoredPlayTonic((options & cMelPlayTonic) != 0);
    SetSwing8th((options & cMelSwing8) != 0);
    SetSwing16th((options & cMelSwing16) != 0);
    SetShowAllVoices((options & cMelShowAllVoices) != 0);
    // Inverted: emphasis is on when the no-emphasis bit is clear.
    SetIncEvalVoiceVolume((options & cMelNoEmphasis) == 0);
    SetRandomOrder((options & cMelRandomOrder) != 0);
    SetFirstIsSample((options & cMelFirstIsSample) != 0);
    fExpandScale = (options & cMelExpandScale) != 0;
    SetNewKeyEachQuestion((options & cMelNewKey) != 0);
    SetImitShowStaffBefore((options & cMelShowStaffBefore) != 0);
    fFirstLastToneLimits = aData.ToneLimits;
    SetTempoSource(EnumFromOrd<tTempoSourceFileV7>(r[19]));
    StoreMelodySource(EnumFromOrd<tMelodySource>(r[27]));
    fGeneratedPitchType = EnumFromOrd<tMelodyGeneratedTypeFileV6>(r[40]);
    fTonesCount = r[36];
    SetBarCount(r[37]);
    fPredefinedScaleID = r[41];
    fCustomScaleMode = ScaleModeFromV6(r[43]);
    fPredefinedProgressionID = r[42];
    fMaxInterval = r[38];
    fMaxAmbitus = r[39];
    SetTempoFixed(Word(r + 20));
    SetSelectedNoteValues(ntNormal, NoteValuesFromFile(r[48]));
    SetSelectedNoteValues(ntDotted, NoteValuesFromFile(r[49]));
    SetSelectedNoteValues(ntTriplet, NoteValuesFromFile(r[50]));
    SetSelectedRestValues(ntNormal, NoteValuesFromFile(r[51]));
    SetSelectedRestValues(ntDotted, NoteValuesFromFile(r[52]));
    SetSelectedRestValues(ntTriplet, NoteValuesFromFile(r[53]));
    SetNvSpecialPatterns(Word(r + 54));
    SetKeySignatures(tKeySignaturesFileV7::FromBits(Word(r + 29)));
    SetKeySignatureCycle(EnumFromOrd<tKeySignCycleFileV6>(r[31]));
    SetToneRangeAsV7(r[33]);
    // The custom range bounds are signed bytes.
    SetToneRangeCustomLo(int8_t(r[34]));
    SetToneRangeCustomHi(int8_t(r[35]));
    SetRootNKey(EnumFromOrd<tRootNKeyFileV7>(r[28]));
    SetMidiInstEvalVoice(int8_t(r[23]));
    // The loaded tones replace the whole tone list.
    fCustomScale->Tones = aData.CustomTones;
    Permissions().SetAsFileV7(aData.PermissionsV7);
    Permissions().SetAsFileV71Add(Word(r + 56));
  } else if (aData.HasRecord) {
    const uint32_t options = Cardinal(r + 126);
    SetTimeSignatures(TimeSignatureSetFromV6(Word(r + 26)));
    SetStoredPlayTonicType(EnumFromOrd<tTonicType>(uint8_t(r[44] >> 4)));
    SetStoredPlayTonic((r[44] & 0x0F) != 0);
    SetSwingBits(r[47]);
    SetShowAllVoices((options & cMelV6ShowAllVoices) != 0);
    SetIncEvalVoiceVolume((options & cMelV6Emphasis) != 0);
    SetRandomOrder((options & cMelV6RandomOrder) != 0);
    SetTempoSource((options & cMelV6TempoFromScore) ? tTempoSourceFileV7::tsScoreLib : tTempoSourceFileV7::tsFixed);
    fExpandScale = (options & cMelV6ExpandScale) != 0;
    // V6 keeps only two of the limits.
    fFirstLastToneLimits = (options & cMelV6LastToneRoot) ? fltLastToneRoot : fltLastTone135;
    // For example, byte 71 = 1 with byte 45 = 0 gives msGeneratedPitch; byte 71 = 0 gives the
    // library whatever byte 45 holds.
    StoreMelodySource(r[71] == 0 ? msScoreLibrary : r[45] != 0 ? msGeneratedPitchRhythm : msGeneratedPitch);
    fGeneratedPitchType = EnumFromOrd<tMelodyGeneratedTypeFileV6>(r[72]);
    fTonesCount = r[0];
    SetBarCount(r[46]);
    SetTempoFixed(Word(r + 69));
    if (options & cMelV6NoTranspose)
      SetRootNKey(rnkNoTranspose);
    else
      switch (r[73]) {
        case 0: SetRootNKey(rnkRandom); break;
        // Key mode 1 splits on byte 18, which BuildRecordV6 sets only for rnkSpecificRoot.
        case 1: SetRootNKey(r[18] != 0 ? rnkSpecificRoot : rnkSpecificKey); break;
        case 2: SetRootNKey(rnkMelody); break;
        default:
          kvWarnInternal(
              OSFormat(QStringLiteral("tMelodyExSetup.SetAsMelodyV6file: unsupported _RootNkey:%d"), {int(r[73])}));
          SetRootNKey(rnkRandom);
          break;
      }
    // The 13 key signature bytes lie at offsets 4-16.
    std::array<uint8_t, 13> keys{};
    std::copy(r + 4, r + 17, keys.begin());
    KeySignaturesFromV6(keys);
    SetKeySignatureCycle(EnumFromOrd<tKeySignCycleFileV6>(r[17]));
    SetToneRangeAsV6(r[74], tPitchRangeFileV6{int8_t(r[75]), int8_t(r[76])});
    fPredefinedScaleID = r[3];
    // The third byte of the first tone holds the mode + 1 (it is no part of the scale, which is
    // stored as it was given); older files leave it 0, and then the first tone's pitch class
    // tells the mode.
    tChordItemFileV6 customScale = aData.CustomScaleV6;
    // The mode marker is cleared so it does not become part of the stored scale.
    customScale.Tones[0].Alteration = 0;
    fCustomScale->SetAsChordItemFileV6(customScale);
    static constexpr uint8_t cPitchClassStep[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    // Folds the first tone's signed byte into 0..11; for example, -3 gives 9 and 62 gives 2. The
    // table entry for that class is the mode ordinal.
    const int pitchClass = ((int8_t(r[77]) % 12) + 12) % 12;
    // A marker of 1..7 gives mode ordinal 0..6 directly. Otherwise a nonzero pitch class decides
    // the mode, and pitch class 0 gives major.
    if (r[79] >= 1 && r[79] <= 7)
      fCustomScaleMode = EnumFromOrd<tScaleMode>(uint8_t(r[79] - 1));
    else if (pitchClass != 0)
      fCustomScaleMode = EnumFromOrd<tScaleMode>(cPitchClassStep[pitchClass]);
    else
      fCustomScaleMode = tScaleMode::roMajor;
    fPredefinedProgressionID = r[48];
    fMaxInterval = r[1];
    fMaxAmbitus = r[2];
    SetSelectedNoteValues(ntNormal, NoteValuesFromFile(r[20]));
    // The 16 pattern bytes lie at offsets 28-43.
    std::array<uint8_t, 16> patterns{};
    std::copy(r + 28, r + 44, patterns.begin());
    PatternsFromBoolArray(patterns);
    Permissions().SetAsV6file(aData.PermissionsV6);
  }
  // Always set by LoadFromStream; the copy replaces the current reference list.
  if (aData.References)
    ScoreReferenceList().Assign(*aData.References);
  // Permissions are recomputed from the loaded source before CorrectValues adjusts them for the
  // file version.
  UpdatePermissions();
  Permissions().CorrectValues(aLessonVersion);
}
