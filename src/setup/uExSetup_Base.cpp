/*
 * Holds the shared base of all exercise setups: the name table for setting ids, a bit set of
 * setting ids with a 9-byte form, the mapping from exercise to setup family, the note values of
 * the special rhythm patterns, and the process-wide login-user hook. Each tExSetupBase adds its
 * address to a lock-guarded live set when constructed and removes it when destroyed, so
 * IsSaneExSetup can check a plain pointer. The base answers only the question-count setting and
 * reports every other id as unsupported. Its Base64 form is the setup's own stream followed by the
 * question count, and reading it back restores defaults on any failure.
 */
#include "setup/uExSetup.h"
#include "setup/uExSetup_Base64.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"

#include <QBuffer>

#include <mutex>
#include <unordered_set>

using enum tExSetupSettingID;

namespace {

// Indexed by tExSetupSettingID, so the entries must follow the enum's order; ExSetupSettingName
// reads names from here for reports.
const tEnumArray<tExSetupSettingID, const char*> cExSetupSettingNames{"QuestionCount",
                                                                      "MultipleChoice",
                                                                      "PitchRange",
                                                                      "CustomRangeHi",
                                                                      "CustomRangeLo",
                                                                      "GRPExecution",
                                                                      "ExecSimultan",
                                                                      "ExecAsc",
                                                                      "ExecDesc",
                                                                      "ExecRandom",
                                                                      "ExecAscOptions",
                                                                      "ExecDescOptions",
                                                                      "GRPTransposition",
                                                                      "NoTranspose",
                                                                      "LibraryDefinedKey",
                                                                      "TranspRandom",
                                                                      "TranspDefKey",
                                                                      "TranspDefRoot",
                                                                      "KeyCycle",
                                                                      "TranspChordRoot",
                                                                      "NewKeyEachQuestion",
                                                                      "GRPMusicalMaterial",
                                                                      "MelodyLibrary",
                                                                      "MelodyGeneratedPitch",
                                                                      "GeneratedRhythm",
                                                                      "MelodyGeneratedPitchRhythm",
                                                                      "LibraryQuestionList",
                                                                      "LibraryOptions",
                                                                      "LibraryShowAccompanying",
                                                                      "LibraryConvToRhythm",
                                                                      "ImitShowStaffBefore",
                                                                      "TempoSource",
                                                                      "LibraryOverrideTempo",
                                                                      "LibraryDefinedTempo",
                                                                      "EmphasizeEvaluated",
                                                                      "LibraryMultiVoiceEvaluation",
                                                                      "LibraryChordVoiceEvaluation",
                                                                      "GRPMelodyGenerator",
                                                                      "Scale",
                                                                      "CustomScaleMode",
                                                                      "Tempo",
                                                                      "Bars",
                                                                      "Tones",
                                                                      "LargestInterval",
                                                                      "Ambit",
                                                                      "FirstLastTone",
                                                                      "TimeSignature",
                                                                      "NoteValues",
                                                                      "MidiInstrValue",
                                                                      "MidiInstrEvaluated",
                                                                      "MidiInstrAccomp",
                                                                      "EvaluationLevel",
                                                                      "ErrorCount",
                                                                      "GRPTimingModifiers",
                                                                      "Ties",
                                                                      "Swing8",
                                                                      "Swing16",
                                                                      "PlayTonic",
                                                                      "ChordVoicing",
                                                                      "ChordProgVoicing",
                                                                      "CommonTone",
                                                                      "CommonToneOption",
                                                                      "CommonToneDistance",
                                                                      "GRPOptions",
                                                                      "ShowIntervalNames",
                                                                      "AddDeepRoot",
                                                                      "Remove5th"};

// Live setups, so that holders of plain pointers can ask without touching freed memory.
std::mutex& LiveSetupsLock()
{
  // A function-local static, so the lock exists before its first use from any setup constructor,
  // whatever the order of static initialisation.
  static std::mutex lock;
  return lock;
}

// Addresses of setups that have been constructed and not yet destroyed; only the tExSetupBase
// constructor and destructor change it, always under LiveSetupsLock.
std::unordered_set<const tExSetupBase*>& LiveSetups()
{
  static std::unordered_set<const tExSetupBase*> setups;
  return setups;
}

// Null until SetExSetupLoginUser installs a user; ExSetupLoginUser answers this pointer as it
// stands.
iExSetupLoginUser* gExSetupLoginUser = nullptr;

// The note values of the eight special rhythm patterns.
const std::array<tNoteValueSet, 8> cPatternNoteValues = {
    tNoteValueSet{tNoteValue::nvEighth}, tNoteValueSet{tNoteValue::nvEighth},
    tNoteValueSet{tNoteValue::nv16th},   tNoteValueSet{tNoteValue::nv16th},
    tNoteValueSet{tNoteValue::nv16th},   tNoteValueSet{tNoteValue::nv32nd},
    tNoteValueSet{tNoteValue::nv32nd},   tNoteValueSet{tNoteValue::nvEighth, tNoteValue::nvQuarter}};

}  // namespace

// Ids outside the enum come back as their number, e.g. ordinal 200 gives "200", so reports stay
// readable instead of indexing past the table.
QString ExSetupSettingName(tExSetupSettingID aID)
{
  if (!EnumInRange<tExSetupSettingID>(Ord(aID)))
    return QString::number(Ord(aID));
  return QString::fromLatin1(cExSetupSettingNames[aID]);
}

// ---- tExSetupSettings ------------------------------------------------------------------------

tExSetupSettings::tExSetupSettings(std::initializer_list<tExSetupSettingID> aIDs)
{
  // Each id goes through Include, so ids repeated in the list have no extra effect.
  for (tExSetupSettingID id : aIDs)
    Include(id);
}

// Bits 0..63 live in fLow and bits from 64 up in the byte fHigh; e.g. ordinal 66 is bit 2 of
// fHigh. Ordinals below 0 or at or past cBitCount answer False.
bool tExSetupSettings::ContainsOrd(int aOrd) const
{
  if (aOrd < 0 || aOrd >= cBitCount)
    return false;
  return aOrd < 64 ? (fLow >> aOrd) & 1 : (fHigh >> (aOrd - 64)) & 1;
}

tExSetupSettings& tExSetupSettings::Include(tExSetupSettingID aID)
{
  const int n = Ord(aID);
  // Ids at or past cBitCount are dropped without notice, so the set never holds bits it cannot
  // store.
  if (n < 64)
    fLow |= uint64_t(1) << n;
  else if (n < cBitCount)
    fHigh |= uint8_t(1u << (n - 64));
  return *this;
}

// Mirrors Include; the mask is narrowed to a byte for fHigh so its other seven bits are kept.
tExSetupSettings& tExSetupSettings::Exclude(tExSetupSettingID aID)
{
  const int n = Ord(aID);
  if (n < 64)
    fLow &= ~(uint64_t(1) << n);
  else if (n < cBitCount)
    fHigh &= uint8_t(~(1u << (n - 64)));
  return *this;
}

int tExSetupSettings::Count() const
{
  // The member count is the number of set bits in both words together.
  return __builtin_popcountll(fLow) + __builtin_popcount(fHigh);
}

// Set union: a is taken by value, so the caller's left operand is left unchanged.
tExSetupSettings operator+(tExSetupSettings a, const tExSetupSettings& b)
{
  a.fLow |= b.fLow;
  a.fHigh |= b.fHigh;
  return a;
}

// Set difference: bits present in b are cleared from the copy of a.
tExSetupSettings operator-(tExSetupSettings a, const tExSetupSettings& b)
{
  a.fLow &= ~b.fLow;
  a.fHigh &= uint8_t(~b.fHigh);
  return a;
}

// Little-endian layout: bytes 0..7 hold fLow lowest byte first and byte 8 holds fHigh; e.g. fLow
// 0x0102 gives bytes[0]=0x02, bytes[1]=0x01. FromBytes reverses exactly this layout.
std::array<uint8_t, tExSetupSettings::cByteCount> tExSetupSettings::Bytes() const
{
  std::array<uint8_t, cByteCount> bytes{};
  for (int i = 0; i < 8; ++i)
    bytes[size_t(i)] = uint8_t(fLow >> (8 * i));
  bytes[8] = fHigh;
  return bytes;
}

// Starts from an empty set, so the result depends only on the nine bytes given.
tExSetupSettings tExSetupSettings::FromBytes(const std::array<uint8_t, cByteCount>& aBytes)
{
  tExSetupSettings s;
  for (int i = 0; i < 8; ++i)
    s.fLow |= uint64_t(aBytes[size_t(i)]) << (8 * i);
  s.fHigh = aBytes[8];
  return s;
}

// ---- Unit routines ---------------------------------------------------------------------------

tExerciseSetupType ExerciseSetupTypeOf(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  using enum tExerciseSetupType;
  // Groups exercises into the three setup families; any other exercise, excNone included, gets
  // xstNone, for which CreateType makes no setup.
  switch (aExerciseID) {
    case excChordId:
    case excIntvalId:
    case excIntvalComp:
    case excChordInv:
    case excScaleId:
    case excChordProg:
    case excIntvalSing: return xstChord;
    case excRhythmImit:
    case excRhythmRead:
    case excRhythmCorr:
    case excRhythmDict: return xstRhythm;
    case excMelodyDict:
    case excMelodyRead:
    case excMelodyImit: return xstMelody;
    default: return xstNone;
  }
}

// aPatterns is a bit mask where bit p selects entry p of cPatternNoteValues; e.g. mask 0b101
// selects entries 0 and 2 and gives eighth plus 16th.
tNoteValueSet GetPatternsNoteValues(tNvSpecialPatterns aPatterns)
{
  tNoteValueSet result;
  for (int p = 0; p < 8; ++p)
    if (aPatterns & (1u << p))
      result += cPatternNoteValues[size_t(p)];
  return result;
}

// Picks the value with the lowest ordinal, skipping nvNotSet; when the mask selects nothing the
// answer is nvWhole.
tNoteValue GetPatternsSmallestNoteValue(tNvSpecialPatterns aPatterns)
{
  const tNoteValueSet values = GetPatternsNoteValues(aPatterns);
  tNoteValue smallest = tNoteValue::nvWhole;
  for (tNoteValue v : values)
    if (v != tNoteValue::nvNotSet && Ord(v) < Ord(smallest))
      smallest = v;
  return smallest;
}

// Returns the previous hook so a caller can put it back after a temporary swap.
iExSetupLoginUser* SetExSetupLoginUser(iExSetupLoginUser* aLoginUser)
{
  iExSetupLoginUser* previous = gExSetupLoginUser;
  gExSetupLoginUser = aLoginUser;
  return previous;
}

iExSetupLoginUser* ExSetupLoginUser()
{
  return gExSetupLoginUser;
}

// ---- tExSetupBase ----------------------------------------------------------------------------

tExSetupBase::tExSetupBase(tExerciseID aExerciseID, tExerciseSetupType aSetupType,
                           tToneDefinitionType aToneDefinitionType, tExSetupSettings aFixedAllowedSettings)
    : fExerciseID(aExerciseID), fPermissions(std::make_unique<tExPermissions>(aExerciseID)),
      fExerciseSetupType(aSetupType), fToneDefinitionType(aToneDefinitionType),
      fFixedAllowedSettings(aFixedAllowedSettings)
{
  // Registration happens after all members are initialised, so only fully constructed setups
  // appear in the live set.
  std::lock_guard guard(LiveSetupsLock());
  LiveSetups().insert(this);
}

tExSetupBase::~tExSetupBase()
{
  std::lock_guard guard(LiveSetupsLock());
  // Unregistering in the destructor means IsSaneExSetup answers False for this address from here
  // on, until another setup registers it.
  LiveSetups().erase(this);
}

// Answers nullptr for exercises without a setup family, so callers must check the result.
std::unique_ptr<tExSetupBase> tExSetupBase::CreateType(tExerciseID aExerciseID)
{
  switch (ExerciseSetupTypeOf(aExerciseID)) {
    case tExerciseSetupType::xstChord: return Make<tChordExSetup>(aExerciseID);
    case tExerciseSetupType::xstRhythm: return Make<tRhythmExSetup>(aExerciseID);
    case tExerciseSetupType::xstMelody: return Make<tMelodyExSetup>(aExerciseID);
    default: return nullptr;
  }
}

// Null answers False without taking the lock; otherwise the answer is membership in the live set.
bool tExSetupBase::IsSaneExSetup(const tExSetupBase* aExSetup)
{
  if (!aExSetup)
    return false;
  std::lock_guard guard(LiveSetupsLock());
  return LiveSetups().count(aExSetup) != 0;
}

namespace {

// On a type mismatch the warning names the As method that failed and nullptr is returned, so every
// As caller must handle null.
template <class T>
T* CastSetup(tExSetupBase* aSetup, const char* aMethod)
{
  T* result = dynamic_cast<T*>(aSetup);
  if (!result)
    kvWarnInternal(QStringLiteral("tExSetupBase.") + QString::fromLatin1(aMethod) + QStringLiteral(": wrong type"));
  return result;
}

}  // namespace

tPitchExSetup* tExSetupBase::AsPitch()
{
  return CastSetup<tPitchExSetup>(this, "AsPitch");
}
tChordExSetup* tExSetupBase::AsChord()
{
  return CastSetup<tChordExSetup>(this, "AsChord");
}
tScoreLibExSetup* tExSetupBase::AsScoreLib()
{
  return CastSetup<tScoreLibExSetup>(this, "AsScoreLib");
}
tMelodyExSetup* tExSetupBase::AsMelody()
{
  return CastSetup<tMelodyExSetup>(this, "AsMelody");
}
tRhythmExSetup* tExSetupBase::AsRhythm()
{
  return CastSetup<tRhythmExSetup>(this, "AsRhythm");
}
tRhythmGenerateExSetup* tExSetupBase::AsRhythmGenerate()
{
  return CastSetup<tRhythmGenerateExSetup>(this, "AsRhythmGenerate");
}
// The const versions reuse the non-const cast; the cast does not change the object, so casting
// away const here is harmless.
const tPitchExSetup* tExSetupBase::AsPitch() const
{
  return const_cast<tExSetupBase*>(this)->AsPitch();
}
const tChordExSetup* tExSetupBase::AsChord() const
{
  return const_cast<tExSetupBase*>(this)->AsChord();
}
const tScoreLibExSetup* tExSetupBase::AsScoreLib() const
{
  return const_cast<tExSetupBase*>(this)->AsScoreLib();
}
const tMelodyExSetup* tExSetupBase::AsMelody() const
{
  return const_cast<tExSetupBase*>(this)->AsMelody();
}
const tRhythmExSetup* tExSetupBase::AsRhythm() const
{
  return const_cast<tExSetupBase*>(this)->AsRhythm();
}
const tRhythmGenerateExSetup* tExSetupBase::AsRhythmGenerate() const
{
  return const_cast<tExSetupBase*>(this)->AsRhythmGenerate();
}

// The report reads "<class.method>: unsupported SetupSettingID:<name>", with the number in place
// of the name for ids outside the table.
void tExSetupBase::ReportUnsupportedID(const char* aClassMethod, tExSetupSettingID aID)
{
  kvWarnInternal(OSFormat(QStringLiteral("%s: unsupported SetupSettingID:%s"),
                          {QString::fromLatin1(aClassMethod), ExSetupSettingName(aID)}));
}

// The base has no on/off settings, so every id is reported and answers False.
bool tExSetupBase::GetSettingChecked(tExSetupSettingID aID) const
{
  ReportUnsupportedID("tExSetupBase.GetSettingChecked", aID);
  return false;
}

void tExSetupBase::SetSettingChecked(tExSetupSettingID aID, bool /*aValue*/)
{
  ReportUnsupportedID("tExSetupBase.SetSettingChecked", aID);
}

// Only ecsQuestionCount is answered here; any other id is reported and gives 0.
int32_t tExSetupBase::GetSettingInteger(tExSetupSettingID aID) const
{
  if (aID == ecsQuestionCount)
    return fQuestionCount;
  ReportUnsupportedID("tExSetupBase.GetSettingInteger", aID);
  return 0;
}

void tExSetupBase::SetSettingInteger(tExSetupSettingID aID, int32_t aValue)
{
  if (aID == ecsQuestionCount) {
    // Clamped into 0..65535 to fit the 16-bit field, e.g. 70000 becomes 65535 and -3 becomes 0;
    // the 5..100 bounds of GetSettingIntegerMin/Max are not applied here.
    fQuestionCount = uint16_t(std::clamp<int32_t>(aValue, 0, 0xFFFF));
    return;
  }
  ReportUnsupportedID("tExSetupBase.SetSettingInteger", aID);
}

// Upper bounds for the integer settings the base knows; other ids are reported and give 0.
int32_t tExSetupBase::GetSettingIntegerMax(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsQuestionCount: return 100;
    case ecsPitchRange: return 16;
    case ecsCustomRangeHi: return 108;
    case ecsCustomRangeLo: return 97;
    case ecsGRPTransposition: return 4;
    case ecsPlayTonic: return 6;
    default: ReportUnsupportedID("tExSetupBase.GetSettingIntegerMax", aID); return 0;
  }
}

// Lower bounds paired with GetSettingIntegerMax; for ecsQuestionCount the range is 5..100.
int32_t tExSetupBase::GetSettingIntegerMin(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsQuestionCount: return 5;
    case ecsPitchRange: return 0;
    case ecsCustomRangeHi: return 23;
    case ecsCustomRangeLo: return 12;
    case ecsGRPTransposition: return 0;
    case ecsPlayTonic: return 1;
    default: ReportUnsupportedID("tExSetupBase.GetSettingIntegerMin", aID); return 0;
  }
}

// Maps the tone definition type to the matching library material; any other type warns and answers
// esmNotSet.
tExSourceMaterial tExSetupBase::GetSourceMaterialType() const
{
  using enum tToneDefinitionType;
  using enum tExSourceMaterial;
  switch (fToneDefinitionType) {
    case tdtInterval: return esmLibInterval;
    case tdtIntervalSing: return esmLibIntervalDirection;
    case tdtChord: return esmLibChord;
    case tdtChordInversion: return esmLibChordInv;
    case tdtChordProgression: return esmLibChordProg;
    case tdtScale: return esmLibScale;
    default: kvWarnInternal(QStringLiteral("tExSetupBase.GetSourceMaterialType: Unknown")); return esmNotSet;
  }
}

// The base has no time signature, so it answers tsNotSet.
tTimeSignatureIndex tExSetupBase::GetTimeSignature() const
{
  return tTimeSignatureIndex::tsNotSet;
}

// Setting a time signature on a setup without one only warns; nothing is stored.
void tExSetupBase::SetTimeSignature(tTimeSignatureIndex /*aValue*/)
{
  kvWarnInternal(
      QStringLiteral("tExSetupBase.SetTimeSignature: This exercise setup does not support setting a TimeSignature"));
}

// The base adds no settings beyond the fixed set given to its constructor.
tExSetupSettings tExSetupBase::GetDynamicSupportedSettings() const
{
  return {};
}

// Both setups must share one setup family. Self-assignment returns at once. When the exercises
// differ, permissions are first copied, then recomputed for this exercise; after that the source's
// forced-on and forced-off defaults are reverted and permissions updated again, so forcing that
// applied to the source exercise is not carried over.
void tExSetupBase::Assign(const tExSetupBase& aExSetup)
{
  kvAssert(aExSetup.fExerciseSetupType == fExerciseSetupType,
           QStringLiteral("Cannot assign exercise setup of different type"));
  if (&aExSetup == this)
    return;
  fQuestionCount = aExSetup.fQuestionCount;
  fLoadedLessonVersion = aExSetup.fLoadedLessonVersion;
  const bool sameExercise = aExSetup.fExerciseID == fExerciseID;
  fPermissions->Assign(*aExSetup.fPermissions, sameExercise);
  if (!sameExercise) {
    UpdatePermissions();
    const tExPermissions& source = *aExSetup.fPermissions;
    fPermissions->RevertPermissions(source.ForcedOnDefaultSet() + source.ForcedOffDefaultSet());
    fPermissions->UpdatePermissions();
  }
}

// With aResetOnlyPermissions the question count is kept; otherwise it goes back to 15.
void tExSetupBase::SetDefaultValues(bool aResetOnlyPermissions)
{
  fPermissions->SetDefaultValues();
  fIgnorePermissionEnabledSettings = false;
  if (!aResetOnlyPermissions)
    fQuestionCount = 15;
}

// Equality at this level compares only the question count.
bool tExSetupBase::IsEqual(const tExSetupBase& aExSetup) const
{
  return fQuestionCount == aExSetup.fQuestionCount;
}

// The hidden set is rebuilt from empty on each call. Rhythm reading at lv70 or earlier hides
// ShowAccompanying; before lv72 chord setups hide MidiInstrValue and rhythm or melody setups hide
// MidiInstrEvaluated; MidiInstrAccomp stays visible only from lv72 on, for a score-library setup
// whose melody source is the score library.
void tExSetupBase::UpdateVisibleSettings(tLessonVersion aLessonVersion)
{
  using enum tLessonVersion;
  fHiddenSettings = {};
  if (fExerciseID == tExerciseID::excRhythmRead && aLessonVersion <= lv70)
    fHiddenSettings.Include(ecsLibraryShowAccompanying);
  switch (fExerciseSetupType) {
    case tExerciseSetupType::xstChord:
      if (aLessonVersion < lv72)
        fHiddenSettings.Include(ecsMidiInstrValue);
      break;
    case tExerciseSetupType::xstRhythm:
    case tExerciseSetupType::xstMelody: {
      if (aLessonVersion < lv72)
        fHiddenSettings.Include(ecsMidiInstrEvaluated);
      const auto* scoreLib = dynamic_cast<const tScoreLibExSetup*>(this);
      if (aLessonVersion < lv72 || !scoreLib || scoreLib->MelodySource() != tMelodySource::msScoreLibrary)
        fHiddenSettings.Include(ecsMidiInstrAccomp);
      break;
    }
    default: break;
  }
}

// The base has no tempo: it answers False and leaves aTempo untouched.
bool tExSetupBase::GetTempo(int32_t& /*aTempo*/) const
{
  return false;
}

// The base cannot estimate keyboard settings, so it warns and answers default settings.
tSolfegeSettings tExSetupBase::EstimateSolfegeKeyboardSettings() const
{
  kvWarnInternal(QStringLiteral("tExSetupBase.EstimateSolfegeKeyboardSettings"));
  return tSolfegeSettings{};
}

// Supported settings are the fixed ones from the constructor plus whatever
// GetDynamicSupportedSettings adds.
tExSetupSettings tExSetupBase::GetSupportedSettings() const
{
  return fFixedAllowedSettings + GetDynamicSupportedSettings();
}

// Visible settings are the supported ones minus those hidden by UpdateVisibleSettings for the last
// lesson version it was given.
tExSetupSettings tExSetupBase::GetVisibleSettings() const
{
  return GetSupportedSettings() - fHiddenSettings;
}

// Ordinals outside 0..71 answer False before the set is consulted.
bool tExSetupBase::GetIsSettingSupported(int aID) const
{
  if (aID < 0 || aID > 71)
    return false;
  return GetSupportedSettings().ContainsOrd(aID);
}

// True only for a rhythm or melody score-library setup whose melody source is the score library
// and whose reference list holds at least one score; null answers False.
bool tExSetupBase::ExSetupHasScores(const tExSetupBase* aExSetup)
{
  if (!aExSetup)
    return false;
  const auto* scoreLib = dynamic_cast<const tScoreLibExSetup*>(aExSetup);
  return scoreLib &&
         (aExSetup->ExerciseSetupType() == tExerciseSetupType::xstRhythm ||
          aExSetup->ExerciseSetupType() == tExerciseSetupType::xstMelody) &&
         scoreLib->MelodySource() == tMelodySource::msScoreLibrary && scoreLib->ScoreReferenceList().Count() > 0;
}

// ---- Note values and texts -------------------------------------------------------------------

tNoteValue tExSetupBase::GetSmallestNoteValue(tNoteValueSet aNoteValueSet)
{
  using enum tNoteValue;
  // Scans from the shortest value upward and returns the first one found; a set without any of
  // these five values gives nvWhole.
  for (tNoteValue v : {nv32nd, nv16th, nvEighth, nvQuarter, nvHalf})
    if (aNoteValueSet.Contains(v))
      return v;
  return nvWhole;
}

tNoteValueSet tExSetupBase::SetNoteValue(tNoteValueSet aNoteValueSet, tNoteValue aNoteValue, bool aIncludeIt)
{
  // An out-of-range note value leaves the set unchanged instead of setting an invalid bit.
  if (!EnumInRange<tNoteValue>(Ord(aNoteValue)))
    return aNoteValueSet;
  aNoteValueSet.Set(aNoteValue, aIncludeIt);
  return aNoteValueSet;
}

int tExSetupBase::GetNoteValueCount(tNoteValueSet aNoteValueSet)
{
  return aNoteValueSet.Count();
}

QString tExSetupBase::NoteValueShortStr(tNoteValue aNoteValue)
{
  using enum tNoteValue;
  switch (aNoteValue) {
    case nv32nd: return gProgStr.Lines(4458);
    case nv16th: return gProgStr.Lines(4457);
    case nvEighth: return gProgStr.Lines(4456);
    case nvQuarter: return gProgStr.Lines(4455);
    case nvHalf: return gProgStr.Lines(4454);
    case nvWhole: return gProgStr.Lines(4453);
    default: return QStringLiteral("Error");
  }
}

// Items are joined with UI string 4459 plus ", ", and " & " before the last item; e.g. three
// values give "A<4459>, B<4459> & C". The list goes into aTrailerStr and ", " is appended. An
// empty set gives an empty string with no trailer.
QString tExSetupBase::GetNoteValueListStr(tNoteValueSet aNoteValueSet, const QString& aTrailerStr)
{
  if (aNoteValueSet.IsEmpty())
    return QString();
  QString list;
  int remaining = aNoteValueSet.Count();
  for (tNoteValue v : aNoteValueSet) {
    list += NoteValueShortStr(v);
    --remaining;
    if (remaining > 0)
      list += gProgStr.Lines(4459) + (remaining == 1 ? QStringLiteral(" & ") : QStringLiteral(", "));
  }
  return OSFormat(aTrailerStr, {list}) + QStringLiteral(", ");
}

// The text is UI string 4420 plus the play choice's ordinal; out-of-range choices give an empty
// string.
QString tExSetupBase::PlayChoiceStr(tPlayMethodFileV6 aPlayChoice)
{
  if (!EnumInRange<tPlayMethodFileV6>(Ord(aPlayChoice)))
    return QString();
  return gProgStr.Lines(4420 + Ord(aPlayChoice));
}

// One bar uses UI string 4450 with the list, more bars use 4451 with the list and the count, each
// followed by a space; zero or negative counts give the bare list.
QString tExSetupBase::GetTimeSignatureListStr(tTimeSignatureIndexSet aTimeSignatureSet, int aBarCount)
{
  const QString list = tTimeSignatureList::ListTimeSignaturesString(aTimeSignatureSet);
  if (aBarCount == 1)
    return OSFormat(gProgStr.Lines(4450), {list}) + QStringLiteral(" ");
  if (aBarCount > 1)
    return OSFormat(gProgStr.Lines(4451), {list, aBarCount}) + QStringLiteral(" ");
  return list;
}

// Records of different length never match. Unless permission-enabled settings are to be ignored,
// or records are shorter than 4 bytes, the bytes are compared whole. Skipping the first 4 bytes is
// done only when aCaller is a chord, rhythm or melody setup; for any other caller it warns and
// compares everything.
bool tExSetupBase::Compare(const tExSetupBase* aCaller, const QByteArray& aData1, const QByteArray& aData2) const
{
  if (aData1.size() != aData2.size())
    return false;
  if (!fIgnorePermissionEnabledSettings || aData1.size() < 4)
    return aData1 == aData2;
  const bool known =
      aCaller && (dynamic_cast<const tChordExSetup*>(aCaller) || dynamic_cast<const tRhythmExSetup*>(aCaller) ||
                  dynamic_cast<const tMelodyExSetup*>(aCaller));
  if (!known) {
    kvWarnInternal(QStringLiteral("tExSetupBase.Compare: Case not implemented"));
    return aData1 == aData2;
  }
  // The enabled-settings word of the permission record that opens both records is not compared.
  return aData1.mid(4) == aData2.mid(4);
}

// ---- Base64 ----------------------------------------------------------------------------------

QString tExSetupBase::GetAsBase64(tLessonVersion aLessonVersion)
{
  // The layout is the setup's own stream followed by a 16-bit question count; seek(0) makes the
  // encoder read the buffer from its start.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  SaveToStream(buffer, aLessonVersion);
  StreamWriteWord(buffer, fQuestionCount);
  buffer.seek(0);
  return ExSetupBase64Encode(buffer);
}

bool tExSetupBase::SetAsBase64(tLessonVersion aLessonVersion, const QString& aBase64data)
{
  // Empty text answers False and leaves the setup as it was.
  if (aBase64data.isEmpty())
    return false;
  try {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ExSetupBase64Decode(buffer, aBase64data);
    buffer.seek(0);
    // A stream that fails to load is turned into a read error, so it takes the same recovery path
    // as other exceptions.
    if (!LoadFromStream(buffer, aLessonVersion))
      throw eReadError("tExSetupBase.SetAsBase64: setup text ends early");
    uint16_t count = 0;
    // When the trailing word cannot be read, the question count falls back to 15.
    fQuestionCount = StreamReadWord(buffer, count) ? count : 15;
    return true;
  } catch (const std::exception&) {
    // On any failure the whole setup goes back to its defaults, so no half-read state is left
    // behind.
    SetDefaultValues(false);
    return false;
  }
}
