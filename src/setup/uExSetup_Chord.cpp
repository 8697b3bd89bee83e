/*
 * Implements tChordExSetup, the setup for pitch exercises whose questions come from a tone
 * definition list of intervals, chords, inversions, progressions or scales. The constructor hands
 * tPitchExSetup a per-exercise set of allowed settings, default key signatures and the
 * simplified-random-keys flag, all computed by the helpers in the anonymous namespace. The chord
 * state is the list of checked definition ids plus the play methods and their modes, the root
 * selection, voicings, common tone values and options. The setting-vocabulary methods map setting
 * ids onto these fields and pass every other id to tPitchExSetup. The title and description
 * methods read the checked ids through the tone definition list and skip any id the list does not
 * know.
 */
#include "setup/uExSetup.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"

#include <algorithm>

using enum tExSetupSettingID;
using enum tPlayMethodFileV6;

namespace {

// A name for warning texts: an exercise inside the enum range gets its table name (Ord 1 gives
// "excChordId"), and any other value gets its plain number.
QString ExerciseIDName(tExerciseID aExerciseID)
{
  static const char* const cNames[] = {"excNone",       "excChordId",    "excIntvalId",   "excIntvalComp",
                                       "excRhythmImit", "excRhythmRead", "excRhythmCorr", "excChordInv",
                                       "excScaleId",    "excMelodyDict", "excChordProg",  "excRhythmDict",
                                       "excIntvalSing", "excMelodyRead", "excMelodyImit"};
  return EnumInRange<tExerciseID>(Ord(aExerciseID)) ? QString::fromLatin1(cNames[Ord(aExerciseID)])
                                                    : QString::number(Ord(aExerciseID));
}

// Only chord identification, interval identification, chord inversion and interval singing report
// true. The result becomes the simplified-random-keys flag passed to tPitchExSetup, which
// GetChordRootSelection reads back later.
bool IsSimplifiedRandomKeysKind(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  return aExerciseID == excChordId || aExerciseID == excIntvalId || aExerciseID == excChordInv ||
         aExerciseID == excIntvalSing;
}

// Every exercise starts from the same base of question count, multiple choice, pitch range and
// MIDI instrument. Each case then adds named groups of settings to that base; an unsupported
// exercise logs a warning and gets only the base.
tExSetupSettings ChordAllowedSettings(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  tExSetupSettings s{ecsQuestionCount, ecsMultipleChoice, ecsPitchRange, ecsMidiInstrValue};
  const tExSetupSettings execution{ecsGRPExecution, ecsExecSimultan, ecsExecAsc, ecsExecDesc};
  const tExSetupSettings options{ecsExecAscOptions, ecsExecDescOptions};
  const tExSetupSettings transposition{ecsGRPTransposition, ecsTranspDefKey, ecsTranspDefRoot, ecsKeyCycle};
  switch (aExerciseID) {
    case excChordId:
    case excChordInv:
      return s + execution + options + transposition +
             tExSetupSettings{ecsExecRandom, ecsTranspChordRoot, ecsNewKeyEachQuestion, ecsPlayTonic} +
             (aExerciseID == excChordId ? tExSetupSettings{ecsChordVoicing} : tExSetupSettings{});
    case excIntvalId:
      return s + execution + options + transposition +
             tExSetupSettings{ecsTranspChordRoot, ecsNewKeyEachQuestion, ecsPlayTonic};
    case excIntvalComp:
      // Interval comparison has no transposition group. It gets the common tone settings instead.
      return s + execution + options +
             tExSetupSettings{ecsCommonTone, ecsCommonToneOption, ecsCommonToneDistance, ecsGRPOptions,
                              ecsShowIntervalNames};
    case excScaleId:
      return s + execution + options + transposition + tExSetupSettings{ecsExecRandom, ecsNewKeyEachQuestion};
    case excChordProg:
      // Chord progressions get the execution group but not the ascending and descending options.
      return s + execution + transposition + tExSetupSettings{ecsNewKeyEachQuestion, ecsPlayTonic,
                                                              ecsChordProgVoicing,   ecsGRPOptions,
                                                              ecsAddDeepRoot,        ecsRemove5th};
    case excIntvalSing:
      // Interval singing has no execution group at all.
      return s + transposition + tExSetupSettings{ecsTranspChordRoot, ecsNewKeyEachQuestion, ecsPlayTonic};
    default:
      kvWarnInternal(
          OSFormat(QStringLiteral("tChordExSetup.Create: unsupported ExerciseID:%s"), {ExerciseIDName(aExerciseID)}));
      return s;
  }
}

tKeySignaturesFileV7 ChordDefaultKeySigns(tExerciseID aExerciseID)
{
  tKeySignaturesFileV7 keys;
  // With from 0 and to -1 the loop never runs, which leaves the set empty.
  int from = 0, to = -1;
  if (aExerciseID == tExerciseID::excIntvalComp) {
    from = -6;
    to = 5;
  } else if (aExerciseID == tExerciseID::excScaleId) {
    from = -1;
    to = 5;
  }
  // A signed key k is stored at ordinal k+7. Scale identification covers -1..5, which gives
  // ordinals 6..12, seven signatures; interval comparison covers -6..5, which gives ordinals
  // 1..12.
  for (int k = from; k <= to; ++k)
    keys.Include(EnumFromOrd<tKeySignatureFileV7>(k + 7));
  return keys;  // empty: the pitch default -1..1
}

// The first id of a definition type that counts as custom where custom ids are looked for.
int FirstCustomID(tToneDefinitionType aType)
{
  using enum tToneDefinitionType;
  // A result of -1 means the type has no custom definitions. For chord progressions the first
  // custom id is 0, so every progression id counts as custom.
  switch (aType) {
    case tdtChord: return cPredefinedChordCount;
    case tdtChordInversion: return cPredefinedChordInversionCount;
    case tdtChordProgression: return 0;
    case tdtScale: return cPredefinedScaleCount;
    default: return -1;
  }
}

bool CanHaveCustomDefinitions(tToneDefinitionType aType)
{
  return FirstCustomID(aType) >= 0;
}

// Whether the list holds a definition of that id. Lists without custom definitions answer every
// id as built-in, so their range is checked here.
bool KnowsID(const tToneDefinitionList& aList, int aID)
{
  if (!aList.CanHaveCustomTones())
    return aID >= 0 && aID < aList.PredefinedCount();
  return aList.Exists(aID);
}

// Names joined by ", " and by " & " before the last.
QString JoinNames(const QStringList& aNames)
{
  QString result;
  for (int i = 0; i < aNames.size(); ++i) {
    // Example: ["a","b","c"] gives "a, b & c", a single name comes back unchanged, and an empty
    // list gives an empty string.
    if (i > 0)
      result += i == aNames.size() - 1 ? QStringLiteral(" & ") : QStringLiteral(", ");
    result += aNames[i];
  }
  return result;
}

}  // namespace

// The checked-id list starts out empty, because the constructor sets no default values.
tChordExSetup::tChordExSetup(tExerciseID aExerciseID)
    : tPitchExSetup(aExerciseID, tExerciseSetupType::xstChord, ChordAllowedSettings(aExerciseID),
                    ChordDefaultKeySigns(aExerciseID), IsSimplifiedRandomKeysKind(aExerciseID)),
      fCheckedIDlist(std::make_unique<tUniqueIntegerList>())
{
  // A mismatch is only logged and the object is still built.
  if (ExerciseSetupTypeOf(aExerciseID) != tExerciseSetupType::xstChord)
    kvWarnInternal(OSFormat(QStringLiteral("tChordExSetup.Create: ExerciseSetupType not xstChord:%s, ExerciseID:%s"),
                            {QString::number(Ord(ExerciseSetupTypeOf(aExerciseID))), ExerciseIDName(aExerciseID)}));
}

tChordExSetup::~tChordExSetup() = default;

std::unique_ptr<tChordExSetup> tChordExSetup::Create(tExerciseID aExerciseID)
{
  return Make<tChordExSetup>(aExerciseID);
}

void tChordExSetup::SetDefaultValues(bool aResetOnlyPermissions)
{
  // The base is always reset with false, whatever was asked. aResetOnlyPermissions only decides
  // whether the chord's own fields below are reset too.
  tPitchExSetup::SetDefaultValues(false);
  if (aResetOnlyPermissions)
    return;
  using enum tToneDefinitionType;
  fChordRootSelection = tChordRootOptions::crDiatonicInterval;
  fPlayMethodSet = {pcAscending, pcDescending};
  fAscendingMode = tPlayCombinationFileV6::poForw;
  fDescendingMode = tPlayCombinationFileV6::poForw;
  SetToneRangeCustomLo(53);
  SetToneRangeCustomHi(72);
  fCommonToneType = tCommonToneOptionsFileV6::ctolFirstTone;
  // 0 lies below the minimum of 1 that GetSettingIntegerMin reports for the distance setting.
  // Interval comparison overrides it with 4, the maximum.
  fCommonToneSemitones = 0;
  fChordVoicing = tChordVoicingFileV6::cvRoot;
  fChordProg_Voicing = tChordProgVoicingFileV5::cpvRandomInversion;
  fOptions = {};
  // The lambda adds ids without sorting, so each default list below is written in ascending order.
  fCheckedIDlist->Clear();
  const auto check = [this](std::initializer_list<int> aIDs) {
    for (int id : aIDs)
      fCheckedIDlist->Add(id);
  };
  switch (ToneDefinitionType()) {
    case tdtInterval:
      check({4, 7, 12});
      // Interval comparison switches on the common tone option, starting from the first tone at a
      // distance of 4 semitones, and lets any tone serve as the root.
      if (ExerciseID() == tExerciseID::excIntvalComp) {
        fChordRootSelection = tChordRootOptions::crAllTones;
        fCommonToneType = tCommonToneOptionsFileV6::ctolFirstTone;
        fCommonToneSemitones = 4;
        fOptions.Include(tChordExSetupOption::olCommonTone);
      }
      break;
    case tdtIntervalSing:
      check({4, 7, 12});
      fChordRootSelection = tChordRootOptions::crDiatonicInterval;
      SetToneRangeOption(tToneRangeOption::trUserVoice);
      fPlayMethodSet = {pcAscending};
      break;
    case tdtChord: check({0, 1}); break;
    case tdtChordInversion:
      check({0, 1, 2, 3, 4, 5});
      fChordRootSelection = tChordRootOptions::crRootOfKey;
      break;
    case tdtChordProgression:
      // Both ids are above 255, so UsesCustomizedTones reports true for these defaults.
      check({256, 257});
      fChordRootSelection = tChordRootOptions::crRootOfKey;
      fPlayMethodSet = {pcHarmonic};
      break;
    case tdtScale:
      check({0, 5});
      // Scales default to no tonic and to a root on the key, with the random first tone being the
      // root.
      SetStoredPlayTonic(false);
      fChordRootSelection = tChordRootOptions::crRootOfKey;
      fOptions.Include(tChordExSetupOption::olRandomFirstIsRoot);
      break;
    // For any other type the checked list stays empty.
    default:
      kvWarnInternal(OSFormat(QStringLiteral("tChordExSetup.SetDefaultValues: unsupported ToneDefinitionType:%s"),
                              {ToneDefinitionTypeName(ToneDefinitionType())}));
      break;
  }
}

// ---- Checked ids -----------------------------------------------------------------------------

bool tChordExSetup::GetCheckedID(int aChordID) const
{
  return fCheckedIDlist->Contains(aChordID);
}

void tChordExSetup::SetCheckedID(int aChordID, bool aValue)
{
  if (aValue) {
    // The list is re-sorted only when Add gives a non-negative result. Removing an id leaves the
    // remaining order unchanged.
    if (fCheckedIDlist->Add(aChordID) >= 0)
      fCheckedIDlist->Sort();
  } else
    fCheckedIDlist->Remove(aChordID);
}

bool tChordExSetup::VerifySelectedChords()
{
  // Without a definition list nothing can be checked, and the selection counts as valid.
  tToneDefinitionList* list = GetToneDefinitionList();
  if (!list)
    return true;
  bool result = true;
  // The loop runs over a copy of the values, because it removes ids from the live list while
  // iterating.
  const std::vector<int> ids = fCheckedIDlist->Values();
  for (int id : ids)
    if (!KnowsID(*list, id)) {
      fCheckedIDlist->Remove(id);
      result = false;
    }
  // When nothing is left checked and the list has at least two definitions, the first two by index
  // are checked. The result still reports only whether ids were dropped; a list with one
  // definition stays unchecked.
  if (fCheckedIDlist->Count() == 0 && list->Count() > 1)
    for (int i = 0; i < 2; ++i)
      fCheckedIDlist->Add(list->GetDefinedByIndexStatic(i).ChordID);
  return result;
}

void tChordExSetup::GetCustomIndexes(tUniqueIntegerList& aIndexList) const
{
  // Ids are appended to aIndexList, which is not cleared first. For chord progressions first is 0,
  // so every checked id is passed on.
  const int first = FirstCustomID(ToneDefinitionType());
  kvAssert(first >= 0, QStringLiteral("tChordExSetup.GetCustomIndexes"));
  for (int id : fCheckedIDlist->Values())
    if (id >= first)
      aIndexList.Add(id);
}

void tChordExSetup::RemapCustomIndexes(const tIntegerRemap& aRemapList)
{
  // Rebuilt in order, so that an id mapped onto one already checked is kept once.
  const std::vector<int> ids = fCheckedIDlist->Values();
  fCheckedIDlist->Clear();
  for (int id : ids) {
    int newID = id;
    // An id with no entry in the remap keeps its value, because newID starts out as id.
    aRemapList.GetMapNewValue(id, newID);
    fCheckedIDlist->Add(newID);
  }
}

bool tChordExSetup::UsesCustomizedTones() const
{
  if (ExerciseSetupType() != tExerciseSetupType::xstChord) {
    kvWarnInternal(OSFormat(QStringLiteral("tChordExSetup.UsesCustomizedTones: ExerciseSetupType not xstChord:%s"),
                            {QString::number(Ord(ExerciseSetupType()))}));
    return false;
  }
  if (!CanHaveCustomDefinitions(ToneDefinitionType()))
    return false;
  const auto& ids = fCheckedIDlist->Values();
  // Here an id counts as custom only when it is above 255, whatever FirstCustomID gives for the
  // type.
  return std::any_of(ids.begin(), ids.end(), [](int id) { return id > 255; });
}

// ---- Play methods ----------------------------------------------------------------------------

void tChordExSetup::SetPlayMethod(tPlayMethodFileV6 aPlayMethod, bool aValue)
{
  // Only ordinals 0..7 that are also inside the enum range are accepted. Any other method is
  // ignored without a warning.
  if (Ord(aPlayMethod) > 7 || !EnumInRange<tPlayMethodFileV6>(Ord(aPlayMethod)))
    return;
  fPlayMethodSet.Set(aPlayMethod, aValue);
}

tPlayCombinationFileV6 tChordExSetup::GetPlayMethodOption(tPlayMethodFileV6 aPlayMethod) const
{
  // Only the ascending and descending methods carry a combination mode; any other method logs a
  // warning and gets poForw.
  if (aPlayMethod == pcAscending)
    return fAscendingMode;
  if (aPlayMethod == pcDescending)
    return fDescendingMode;
  kvWarnInternal(
      OSFormat(QStringLiteral("tChordExSetup.GetPlayMethodOption: unsupported PlayMethod:%d"), {Ord(aPlayMethod)}));
  return tPlayCombinationFileV6::poForw;
}

void tChordExSetup::SetPlayMethodOption(tPlayMethodFileV6 aPlayMethod, tPlayCombinationFileV6 aValue)
{
  if (aPlayMethod == pcAscending)
    fAscendingMode = aValue;
  else if (aPlayMethod == pcDescending)
    fDescendingMode = aValue;
  else
    kvWarnInternal(
        OSFormat(QStringLiteral("tChordExSetup.SetPlayMethodOption: unsupported PlayMethod:%d"), {Ord(aPlayMethod)}));
}

// ---- Root ------------------------------------------------------------------------------------

bool tChordExSetup::FixedRootTone() const
{
  // With random keys the root is fixed unless a tonic is played for a non-scale type. For example,
  // a chord exercise that plays the tonic gives false, while a scale exercise is fixed whether or
  // not it plays the tonic. A specific root gives true, and every other RootNKey value gives
  // false.
  if (RootNKey() == tRootNKeyFileV7::rnkRandom)
    return !(GetPlayTonic() && ToneDefinitionType() != tToneDefinitionType::tdtScale);
  return RootNKey() == tRootNKeyFileV7::rnkSpecificRoot;
}

tChordRootOptions tChordExSetup::GetChordRootSelection() const
{
  // For a key that is not random, a fixed root forces the root of the key; otherwise the stored
  // selection is used. With random keys the stored selection is ignored: the result is the
  // diatonic interval only when simplified random keys are on and the tonic is played, and the
  // root of the key in every other case.
  if (RootNKey() != tRootNKeyFileV7::rnkRandom)
    return FixedRootTone() ? tChordRootOptions::crRootOfKey : fChordRootSelection;
  return UsesSimplifiedRandomKeys() && GetPlayTonic() ? tChordRootOptions::crDiatonicInterval
                                                      : tChordRootOptions::crRootOfKey;
}

bool tChordExSetup::GetIsKeyPossible() const
{
  using enum tToneDefinitionType;
  // Progressions always allow a key. Scales allow one only without a fixed root. Every other type
  // allows one when the tonic is played or the root is not fixed.
  switch (ToneDefinitionType()) {
    case tdtChordProgression: return true;
    case tdtScale: return !FixedRootTone();
    default: return GetPlayTonic() || !FixedRootTone();
  }
}

bool tChordExSetup::GetQuestionRootIsStepI() const
{
  using enum tToneDefinitionType;
  switch (ToneDefinitionType()) {
    case tdtInterval:
    case tdtIntervalSing:
    case tdtChord:
    // This reads the stored fChordRootSelection, not the value derived by GetChordRootSelection.
    case tdtChordInversion: return !GetIsKeyPossible() || fChordRootSelection == tChordRootOptions::crRootOfKey;
    case tdtScale: return true;
    default: return false;
  }
}

// ---- Setting vocabulary ----------------------------------------------------------------------

bool tChordExSetup::GetSettingChecked(tExSetupSettingID aID) const
{
  using enum tChordExSetupOption;
  switch (aID) {
    case ecsExecSimultan: return GetPlayMethod(pcHarmonic);
    case ecsExecAsc: return GetPlayMethod(pcAscending);
    case ecsExecDesc: return GetPlayMethod(pcDescending);
    case ecsExecRandom: return GetPlayMethod(pcRandom);
    case ecsCommonTone: return GetOption(olCommonTone);
    case ecsShowIntervalNames: return GetOption(olIntvComp_ShowIntervalNames);
    case ecsAddDeepRoot: return GetOption(olChordProg_AddDeepRoot);
    case ecsRemove5th: return GetOption(olChordProg_Remove5th);
    // Settings not handled here, including the key cycle, are answered by tPitchExSetup.
    default: return tPitchExSetup::GetSettingChecked(aID);
  }
}

void tChordExSetup::SetSettingChecked(tExSetupSettingID aID, bool aValue)
{
  using enum tChordExSetupOption;
  switch (aID) {
    case ecsExecSimultan: SetPlayMethod(pcHarmonic, aValue); break;
    case ecsExecAsc: SetPlayMethod(pcAscending, aValue); break;
    case ecsExecDesc: SetPlayMethod(pcDescending, aValue); break;
    case ecsExecRandom: SetPlayMethod(pcRandom, aValue); break;
    case ecsCommonTone: SetOption(olCommonTone, aValue); break;
    case ecsShowIntervalNames: SetOption(olIntvComp_ShowIntervalNames, aValue); break;
    case ecsAddDeepRoot: SetOption(olChordProg_AddDeepRoot, aValue); break;
    case ecsRemove5th: SetOption(olChordProg_Remove5th, aValue); break;
    default: tPitchExSetup::SetSettingChecked(aID, aValue); break;
  }
}

int32_t tChordExSetup::GetSettingInteger(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsExecAscOptions: return Ord(fAscendingMode);
    case ecsExecDescOptions: return Ord(fDescendingMode);
    case ecsChordVoicing: return Ord(fChordVoicing);
    case ecsChordProgVoicing: return Ord(fChordProg_Voicing);
    case ecsCommonToneOption: return Ord(fCommonToneType);
    case ecsCommonToneDistance: return fCommonToneSemitones;
    // The chord root selection is written here but read through its own property
    // (ChordRootSelection): as a setting it is not readable and reports as unsupported.
    default: return tPitchExSetup::GetSettingInteger(aID);
  }
}

void tChordExSetup::SetSettingInteger(tExSetupSettingID aID, int32_t aValue)
{
  // The upper bound is lifted to at least lo so that std::clamp always gets lo <= hi. Example for
  // the common tone distance, whose range is 1..4: 9 becomes 4 and 0 becomes 1.
  const int32_t lo = GetSettingIntegerMin(aID);
  const int32_t v = std::clamp(aValue, lo, std::max(lo, GetSettingIntegerMax(aID)));
  // An enum field takes the clamped value only when it is a valid ordinal of that enum; otherwise
  // the field keeps its current value.
  auto code = [v]<class E>(E aCurrent) { return EnumInRange<E>(v) ? EnumFromOrd<E>(v) : aCurrent; };
  switch (aID) {
    case ecsExecAscOptions: fAscendingMode = code(fAscendingMode); break;
    case ecsExecDescOptions: fDescendingMode = code(fDescendingMode); break;
    case ecsChordVoicing: fChordVoicing = code(fChordVoicing); break;
    case ecsChordProgVoicing: fChordProg_Voicing = code(fChordProg_Voicing); break;
    case ecsCommonToneOption: fCommonToneType = code(fCommonToneType); break;
    case ecsCommonToneDistance: fCommonToneSemitones = v; break;
    case ecsTranspChordRoot: fChordRootSelection = code(fChordRootSelection); break;
    // The base receives the value already clamped with this class's bounds, which fall back to the
    // base's own bounds for ids not listed here.
    default: tPitchExSetup::SetSettingInteger(aID, v); break;
  }
}

int32_t tChordExSetup::GetSettingIntegerMax(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsExecAscOptions:
    case ecsExecDescOptions: return 3;
    // The key cycle belongs to the base class, but its bounds of 0..2 are set here.
    case ecsKeyCycle: return 2;
    case ecsTranspChordRoot: return cMaxStoredChordRootSelection;
    case ecsChordVoicing:
    case ecsChordProgVoicing:
    case ecsCommonToneOption: return 2;
    case ecsCommonToneDistance: return 4;
    default: return tPitchExSetup::GetSettingIntegerMax(aID);
  }
}

int32_t tChordExSetup::GetSettingIntegerMin(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsExecAscOptions:
    case ecsExecDescOptions:
    case ecsKeyCycle:
    case ecsTranspChordRoot:
    case ecsChordVoicing:
    case ecsChordProgVoicing:
    case ecsCommonToneOption: return 0;
    case ecsCommonToneDistance: return 1;
    default: return tPitchExSetup::GetSettingIntegerMin(aID);
  }
}

// ---- Copy and compare ------------------------------------------------------------------------

void tChordExSetup::Assign(const tExSetupBase& aExSetup)
{
  // The base part is always copied, so a source that is not a chord setup still transfers its
  // pitch settings.
  tPitchExSetup::Assign(aExSetup);
  const tChordExSetup* source = aExSetup.AsChord();
  // Without the self check, clearing fCheckedIDlist would empty the very list the loop below
  // copies from.
  if (!source || source == this)
    return;
  fCheckedIDlist->Clear();
  for (int id : source->fCheckedIDlist->Values())
    fCheckedIDlist->Add(id);
  fPlayMethodSet = source->fPlayMethodSet;
  fAscendingMode = source->fAscendingMode;
  fDescendingMode = source->fDescendingMode;
  fChordRootSelection = source->fChordRootSelection;
  fChordVoicing = source->fChordVoicing;
  fChordProg_Voicing = source->fChordProg_Voicing;
  fCommonToneType = source->fCommonToneType;
  fCommonToneSemitones = source->fCommonToneSemitones;
  fOptions = source->fOptions;
}

bool tChordExSetup::IsEqual(const tExSetupBase& aExSetup) const
{
  const auto* other = dynamic_cast<const tChordExSetup*>(&aExSetup);
  if (!other)
    return false;
  // The chord records are compared first. The counts and the root selection are checked before the
  // lists are sorted, so that unequal setups return early.
  if (!Compare(this, ChordRecordV7(), other->ChordRecordV7()))
    return false;
  if (fCheckedIDlist->Count() != other->fCheckedIDlist->Count() || fChordRootSelection != other->fChordRootSelection ||
      !tPitchExSetup::IsEqual(aExSetup))
    return false;
  // Both lists are compared in ascending order (and are left sorted).
  fCheckedIDlist->Sort();
  other->fCheckedIDlist->Sort();
  return fCheckedIDlist->Values() == other->fCheckedIDlist->Values();
}

tSolfegeSettings tChordExSetup::EstimateSolfegeKeyboardSettings() const
{
  // Only plain chords get their own estimate. Root voicing keeps the default settings, and any
  // other voicing asks for two octaves that start one octave below step I.
  if (ToneDefinitionType() != tToneDefinitionType::tdtChord)
    return tPitchExSetup::EstimateSolfegeKeyboardSettings();
  tSolfegeSettings settings;
  if (fChordVoicing != tChordVoicingFileV6::cvRoot) {
    settings.Options = {tSolfegeOption::soTwoOctaves};
    settings.OctaveOffsetFromStepI = -1;
  }
  return settings;
}

// ---- Texts -----------------------------------------------------------------------------------

QString tChordExSetup::GetAutoTitleMain() const
{
  const tToneDefinitionList* list = GetToneDefinitionList();
  if (!list)
    return QString();
  // Only ids the list knows are kept, in the order of the checked list.
  std::vector<int> ids;
  for (int id : fCheckedIDlist->Values())
    if (KnowsID(*list, id))
      ids.push_back(id);
  QStringList names;
  for (int id : ids)
    names << list->GetDefinedByIDStatic(id).NamePlainText();
  const QString full = JoinNames(names);
  const int n = int(ids.size());
  QString summary;
  // Three or more interval ids that form an unbroken run are summarised by their first and last
  // names. For example, ids 3,4,5,6 give 6-3+1 = 4 = n, so the summary names ids 3 and 6; ids
  // 3,5,6 give 4, not 3, so the full list is used. This relies on the ids being ascending and
  // unique.
  if (n > 2 && list->ToneDefinitionType() == tToneDefinitionType::tdtInterval) {
    const int first = ids.front();
    const int last = ids.back();
    if (last - first + 1 == n)
      summary = OSFormat(gProgStr.Lines(4416), {list->GetDefinedByIDStatic(first).NamePlainText(),
                                                list->GetDefinedByIDStatic(last).NamePlainText()});
  } else if (n > 2 && list->ToneDefinitionType() == tToneDefinitionType::tdtChordInversion) {
    const auto* inversions = dynamic_cast<const tChordInvDefinitionList*>(list);
    const tToneDefinitionList* chords = inversions ? inversions->ChordDefinitionList() : nullptr;
    std::vector<int> baseIDs;
    for (int id : ids) {
      // Each base chord is listed once, in the order it is first met. Negative bases, and bases
      // the chord list does not know, are skipped.
      const int base = list->GetDefinedByIDStatic(id).GetBaseChordID();
      if (base >= 0 && chords && KnowsID(*chords, base) &&
          std::find(baseIDs.begin(), baseIDs.end(), base) == baseIDs.end())
        baseIDs.push_back(base);
    }
    if (!baseIDs.empty() && chords) {
      QStringList baseNames;
      for (int base : baseIDs)
        baseNames << chords->GetDefinedByIDStatic(base).NamePlainText();
      const QString joined = JoinNames(baseNames);
      summary = OSFormat(gProgStr.Lines(baseIDs.size() == 1 ? 4440 : 4441), {joined});
      // A formatted summary longer than 45 characters falls back to the joined base names alone.
      if (summary.size() > 45)
        summary = joined;
    }
  }
  // The summary replaces the full list only when it is non-empty and strictly shorter than that
  // list.
  return !summary.isEmpty() && summary.size() < full.size() ? summary : full;
}

QString tChordExSetup::GetAutoTitle() const
{
  QStringList methods;
  // Methods always appear in this fixed order, whatever order they were checked in.
  for (tPlayMethodFileV6 m : {pcHarmonic, pcAscending, pcDescending, pcRandom})
    if (GetPlayMethod(m))
      methods << PlayChoiceStr(m);
  QString title = GetAutoTitleMain() + QStringLiteral(" - ") + JoinNames(methods);
  if (ExerciseID() == tExerciseID::excIntvalComp) {
    int line = 4427;
    if (GetOption(tChordExSetupOption::olCommonTone))
      line = fCommonToneType == tCommonToneOptionsFileV6::ctolNearbyTones ? 4425 : 4426;
    title += OSFormat(QStringLiteral(" (%s)"), {gProgStr.Lines(line)});
  }
  return title;
}

bool tChordExSetup::SupportsAutoDescription() const
{
  return ToneDefinitionType() == tToneDefinitionType::tdtInterval ||
         ToneDefinitionType() == tToneDefinitionType::tdtChord;
}

QString tChordExSetup::GetAutoDescription() const
{
  const tToneDefinitionList* list = GetToneDefinitionList();
  if (!SupportsAutoDescription() || !list)
    return QString();
  QString text;
  // For intervals, a line with a template melody follows for each checked, known id up to 12.
  // Extra paragraphs are added when the descending or harmonic method is on.
  if (ToneDefinitionType() == tToneDefinitionType::tdtInterval) {
    text = gProgStr.Lines(4410) + QStringLiteral("<br><br>");
    for (int id : fCheckedIDlist->Values())
      if (id <= 12 && KnowsID(*list, id))
        text += OSFormat(QStringLiteral("<b>%s:</b> \"<i>%s</i>\"<br>"),
                         {list->GetDefinedByIDStatic(id).NamePlainText(), gProgStr.TemplateMelodies(id)});
    text += QStringLiteral("<br>") + gProgStr.Lines(4411);
    if (GetPlayMethod(pcDescending))
      text += QStringLiteral("<br><br>") + gProgStr.Lines(4413);
    if (GetPlayMethod(pcHarmonic))
      text += QStringLiteral("<br><br>") + gProgStr.Lines(4414);
    return text;
  }
  const auto intervalName = [](int aSemitones) { return gProgStr.IntervalName(aSemitones, true, true); };
  for (int id : fCheckedIDlist->Values()) {
    if (!KnowsID(*list, id))
      continue;
    const tChordDefinitionStatic chord = list->GetDefinedByIDStatic(id);
    // Distances are in semitones above the chord's first tone.
    const auto distance = [&chord](int aTone) { return chord.Tones[size_t(aTone)].Tone - chord.Tones[0].Tone; };
    if (chord.UsedCount() == 3) {
      const int fifth = distance(2);
      // Fifths of 6 and 8 semitones get their own texts; any other fifth is named as an interval.
      const QString fifthText = fifth == 6   ? gProgStr.Lines(4433)
                                : fifth == 8 ? gProgStr.Lines(4434)
                                             : intervalName(fifth);
      text += OSFormat(gProgStr.Lines(4430), {chord.NamePlainText(), intervalName(distance(1)), fifthText}) +
              QStringLiteral("<br><br>");
    } else if (chord.UsedCount() == 4) {
      const auto& triads = gPredefinedTones().Chords;
      int triad = -1;
      // A four-note chord is described through the first of the first seven predefined chords
      // whose second and third tones lie at the same distances as its own. A chord with no match
      // is skipped, and so is any chord that has neither three nor four used tones.
      for (int i = 0; i < 7 && i < int(triads.size()); ++i) {
        const auto& t = triads[size_t(i)];
        if (t.Tones[1].Tone - t.Tones[0].Tone == distance(1) && t.Tones[2].Tone - t.Tones[0].Tone == distance(2)) {
          triad = i;
          break;
        }
      }
      if (triad < 0)
        continue;
      const int seventh = distance(3);
      const QString seventhText =
          seventh == 9 && chord.Tones[3].Accidental == 2 ? gProgStr.Lines(4436) : intervalName(seventh);
      text += OSFormat(gProgStr.Lines(4431),
                       {chord.NamePlainText(), list->GetDefinedByIDStatic(triad).NamePlainText(), seventhText}) +
              QStringLiteral("<br><br>");
    }
  }
  return text;
}
