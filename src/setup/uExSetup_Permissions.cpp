/*
 * Holds, per exercise type, which controlled settings a lesson may show and which are fixed, and
 * keeps each exercise's permission state as two sets. A setting in fEnabledSettings is one the
 * user may change. For a setting outside that set, fCheckedSettings says whether it is forced on
 * or forced off. Integer and enumerated values sit in separate fields. The constructor loads the
 * exercise constants, and SetDefaultValues, SetAsV6file or SetAsFileV7 then fills the two sets and
 * reapplies the constants through UpdatePermissions; CorrectValues adjusts the result for the
 * lesson version. The rest converts the state to and from the V6/V7 bit words and the V71 add-on
 * words, reads those records from a stream with range checks, resolves forced answer instruments
 * into an upper and a lower slot, and keeps the on-screen element order.
 */
#include "setup/uExSetup_Permissions.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QIODevice>

#include <algorithm>
#include <array>

using enum tControlledSetting;

namespace {

// Names indexed by tControlledSetting and taken by position, so an enumerator added or moved needs
// the same change here; ControlledSettingName reads this table only for in-range ordinals.
const tEnumArray<tControlledSetting, const char*> cControlledSettingNames{"MultipleChoice",
                                                                          "Piano",
                                                                          "Guitar",
                                                                          "Staff",
                                                                          "Solfege",
                                                                          "InstToneNames",
                                                                          "InstToneLadder",
                                                                          "Clap",
                                                                          "MidiIn",
                                                                          "Wave",
                                                                          "ShowClaps",
                                                                          "ShowPitchCurve",
                                                                          "PlayFirstTone",
                                                                          "ShowFirstTone",
                                                                          "EvaluateLength",
                                                                          "PlayToneOnClick",
                                                                          "AutoNewQuestion",
                                                                          "PlayQuestionWithMetro",
                                                                          "PlayCountIn",
                                                                          "CountInBars",
                                                                          "CountInPos",
                                                                          "ShowEvalEachQuestion",
                                                                          "Tempo",
                                                                          "VoiceSoloing",
                                                                          "RepeatRhythm_Deprecated",
                                                                          "AutoReplayQuestion",
                                                                          "MaxPlayQuestion",
                                                                          "AnswerTimeLimit",
                                                                          "NoteArticulation",
                                                                          "ToneNaming",
                                                                          "AutoAnswer",
                                                                          "Metronome",
                                                                          "NotSet",
                                                                          "AutoNewQuestionThreshold",
                                                                          "AutoNewQuestionDelay",
                                                                          "AutoReplayQuestionDelay",
                                                                          "NoteArticulationSustained"};

// Settings whose availability changes with other settings of a setup.
const tControlledSettings cDynamicAvailable{lsPlayQuestionWithMetro, lsPlayCountIn, lsAutoAnswer, lsMetronome};

// The value settings of the control state: lsAutoNewQuestion carries a choice there too.
const tControlledSettings cStateValueSettings = cValueSettings + tControlledSettings{lsAutoNewQuestion};

// Built once by an immediately invoked lambda: four sets per exercise, copied into the permission
// object by the constructor. Any tExerciseID not assigned below keeps a default-constructed entry.
const tEnumArray<tExerciseID, tExPermissionConstants> cExPermissionConstants = [] {
  using S = tControlledSettings;
  tEnumArray<tExerciseID, tExPermissionConstants> t;
  using enum tExerciseID;
  // Shared by the chord, interval, inversion and scale identification exercises, which the next
  // four assignments copy.
  const tExPermissionConstants chordId{S{lsMultipleChoice,
                                         lsPiano,
                                         lsGuitar,
                                         lsStaff,
                                         lsSolfege,
                                         lsMidiIn,
                                         lsWave,
                                         lsShowFirstTone,
                                         lsPlayToneOnClick,
                                         lsAutoNewQuestion,
                                         lsShowEvalEachQuestion,
                                         lsTempo,
                                         lsAutoReplayQuestion,
                                         lsMaxPlayQuestion,
                                         lsAnswerTimeLimit,
                                         lsNoteArticulation,
                                         lsToneNaming,
                                         lsAutoAnswer,
                                         lsAutoNewQuestionDelay,
                                         lsAutoReplayQuestionDelay,
                                         lsNoteArticulationSustained},
                                       S{}, S{lsInstToneNames, lsInstToneLadder}, S{}};
  t[excChordId] = chordId;
  t[excIntvalId] = chordId;
  t[excChordInv] = chordId;
  t[excScaleId] = chordId;
  // Must follow the copy on the line above, because that assignment replaces the whole entry;
  // scale identification then differs from the shared set only by lacking sustained articulation.
  t[excScaleId].Available.Exclude(lsNoteArticulationSustained);
  // Interval comparison puts lsMultipleChoice in its second set and lists the note-name,
  // tone-ladder, MIDI, microphone, first-tone and auto-answer settings in the third.
  t[excIntvalComp] = {S{lsPiano, lsGuitar, lsStaff, lsSolfege, lsAutoNewQuestion, lsShowEvalEachQuestion, lsTempo,
                        lsAutoReplayQuestion, lsMaxPlayQuestion, lsAnswerTimeLimit, lsNoteArticulation, lsToneNaming,
                        lsAutoNewQuestionDelay, lsAutoReplayQuestionDelay, lsNoteArticulationSustained},
                      S{lsMultipleChoice},
                      S{lsInstToneNames, lsInstToneLadder, lsMidiIn, lsWave, lsShowFirstTone, lsAutoAnswer}, S{}};
  // Rhythm imitation is the only rhythm exercise whose first set includes lsCountInPos.
  t[excRhythmImit] = {
      S{lsClap, lsMidiIn, lsWave, lsShowClaps, lsEvaluateLength, lsAutoNewQuestion, lsPlayQuestionWithMetro,
        lsPlayCountIn, lsCountInBars, lsCountInPos, lsShowEvalEachQuestion, lsTempo, lsVoiceSoloing, lsMaxPlayQuestion,
        lsMetronome, lsAutoNewQuestionThreshold},
      S{lsStaff, lsPlayToneOnClick},
      S{lsMultipleChoice, lsPiano, lsGuitar, lsSolfege, lsInstToneNames, lsInstToneLadder, lsAutoAnswer}, S{}};
  // Rhythm reading holds lsPlayCountIn in its last set, which CorrectValues tests for lessons up
  // to lv70.
  t[excRhythmRead] = {S{lsClap, lsMidiIn, lsWave, lsShowClaps, lsEvaluateLength, lsAutoNewQuestion,
                        lsPlayQuestionWithMetro, lsPlayCountIn, lsCountInBars, lsShowEvalEachQuestion, lsTempo,
                        lsVoiceSoloing, lsMetronome, lsAutoNewQuestionThreshold, lsAutoNewQuestionDelay},
                      S{lsStaff, lsPlayToneOnClick},
                      S{lsMultipleChoice, lsPiano, lsGuitar, lsSolfege, lsInstToneNames, lsInstToneLadder,
                        lsAutoReplayQuestion, lsMaxPlayQuestion, lsAutoAnswer},
                      S{lsPlayCountIn}};
  t[excRhythmCorr] = {S{lsAutoNewQuestion, lsPlayQuestionWithMetro, lsPlayCountIn, lsCountInBars,
                        lsShowEvalEachQuestion, lsTempo, lsAutoReplayQuestion, lsMaxPlayQuestion, lsAnswerTimeLimit,
                        lsMetronome, lsAutoNewQuestionThreshold, lsAutoNewQuestionDelay, lsAutoReplayQuestionDelay},
                      S{lsStaff},
                      S{lsMultipleChoice, lsPiano, lsGuitar, lsSolfege, lsInstToneNames, lsInstToneLadder, lsClap,
                        lsMidiIn, lsWave, lsEvaluateLength, lsAutoAnswer},
                      S{}};
  t[excMelodyDict] = {S{lsPiano,
                        lsGuitar,
                        lsStaff,
                        lsSolfege,
                        lsMidiIn,
                        lsWave,
                        lsShowFirstTone,
                        lsPlayToneOnClick,
                        lsAutoNewQuestion,
                        lsPlayQuestionWithMetro,
                        lsPlayCountIn,
                        lsCountInBars,
                        lsShowEvalEachQuestion,
                        lsTempo,
                        lsVoiceSoloing,
                        lsAutoReplayQuestion,
                        lsMaxPlayQuestion,
                        lsAnswerTimeLimit,
                        lsToneNaming,
                        lsMetronome,
                        lsAutoNewQuestionThreshold,
                        lsAutoNewQuestionDelay,
                        lsAutoReplayQuestionDelay},
                      S{lsStaff}, S{lsMultipleChoice, lsInstToneNames, lsInstToneLadder}, S{}};
  t[excChordProg] = {S{lsMultipleChoice, lsStaff, lsSolfege, lsMidiIn, lsPlayToneOnClick, lsAutoNewQuestion,
                       lsShowEvalEachQuestion, lsTempo, lsAutoReplayQuestion, lsMaxPlayQuestion, lsAnswerTimeLimit,
                       lsNoteArticulation, lsToneNaming, lsAutoAnswer, lsAutoNewQuestionDelay,
                       lsAutoReplayQuestionDelay, lsNoteArticulationSustained},
                     S{lsStaff}, S{lsPiano, lsGuitar, lsInstToneNames, lsInstToneLadder, lsWave, lsShowFirstTone}, S{}};
  t[excRhythmDict] = {S{lsEvaluateLength, lsPlayToneOnClick, lsAutoNewQuestion, lsPlayQuestionWithMetro, lsPlayCountIn,
                        lsCountInBars, lsShowEvalEachQuestion, lsTempo, lsVoiceSoloing, lsAutoReplayQuestion,
                        lsMaxPlayQuestion, lsAnswerTimeLimit, lsMetronome, lsAutoNewQuestionThreshold,
                        lsAutoNewQuestionDelay, lsAutoReplayQuestionDelay},
                      S{lsStaff},
                      S{lsMultipleChoice, lsPiano, lsGuitar, lsSolfege, lsInstToneNames, lsInstToneLadder, lsClap,
                        lsMidiIn, lsWave, lsAutoAnswer},
                      S{}};
  t[excIntvalSing] = {S{lsPiano, lsGuitar, lsStaff, lsSolfege, lsMidiIn, lsWave, lsShowFirstTone, lsPlayToneOnClick,
                        lsAutoNewQuestion, lsShowEvalEachQuestion, lsTempo, lsAutoReplayQuestion, lsMaxPlayQuestion,
                        lsAnswerTimeLimit, lsNoteArticulation, lsToneNaming, lsAutoAnswer, lsAutoNewQuestionDelay,
                        lsAutoReplayQuestionDelay},
                      S{}, S{lsMultipleChoice, lsInstToneNames, lsInstToneLadder}, S{}};
  // Melody reading, like rhythm reading, holds lsPlayCountIn in its last set.
  t[excMelodyRead] = {S{lsPiano,
                        lsGuitar,
                        lsStaff,
                        lsSolfege,
                        lsInstToneNames,
                        lsInstToneLadder,
                        lsMidiIn,
                        lsWave,
                        lsShowPitchCurve,
                        lsPlayFirstTone,
                        lsPlayToneOnClick,
                        lsAutoNewQuestion,
                        lsPlayQuestionWithMetro,
                        lsPlayCountIn,
                        lsCountInBars,
                        lsShowEvalEachQuestion,
                        lsTempo,
                        lsVoiceSoloing,
                        lsToneNaming,
                        lsMetronome,
                        lsAutoNewQuestionThreshold,
                        lsAutoNewQuestionDelay},
                      S{}, S{lsMultipleChoice, lsAutoReplayQuestion, lsMaxPlayQuestion, lsAutoAnswer},
                      S{lsPlayCountIn}};
  t[excMelodyImit] = {S{lsPiano,
                        lsGuitar,
                        lsStaff,
                        lsSolfege,
                        lsInstToneNames,
                        lsInstToneLadder,
                        lsMidiIn,
                        lsWave,
                        lsShowPitchCurve,
                        lsPlayFirstTone,
                        lsPlayToneOnClick,
                        lsAutoNewQuestion,
                        lsPlayQuestionWithMetro,
                        lsPlayCountIn,
                        lsCountInBars,
                        lsCountInPos,
                        lsShowEvalEachQuestion,
                        lsTempo,
                        lsVoiceSoloing,
                        lsMaxPlayQuestion,
                        lsToneNaming,
                        lsMetronome,
                        lsAutoNewQuestionThreshold},
                      S{}, S{lsMultipleChoice, lsAutoAnswer}, S{}};
  return t;
}();

// V6 bit of each controlled setting, -1 for none.
const tEnumArray<tControlledSetting, int8_t> cV6Bits = [] {
  // Every slot starts at -1, so a setting missing from the map below has no V6 bit and is skipped
  // by both the encoder and the decoder.
  tEnumArray<tControlledSetting, int8_t> t;
  for (auto& b : t)
    b = -1;
  // Bit numbers are not in enumeration order; for example lsPiano maps to bit 1, lsStaff to bit 3
  // and lsSolfege to bit 14.
  const std::pair<tControlledSetting, int8_t> map[] = {{lsMultipleChoice, 0},
                                                       {lsPiano, 1},
                                                       {lsGuitar, 2},
                                                       {lsStaff, 3},
                                                       {lsSolfege, 14},
                                                       {lsInstToneNames, 15},
                                                       {lsMidiIn, 4},
                                                       {lsWave, 5},
                                                       {lsShowClaps, 16},
                                                       {lsShowPitchCurve, 17},
                                                       {lsPlayFirstTone, 18},
                                                       {lsShowFirstTone, 7},
                                                       {lsEvaluateLength, 11},
                                                       {lsPlayToneOnClick, 6},
                                                       {lsAutoNewQuestion, 13},
                                                       {lsPlayCountIn, 24},
                                                       {lsTempo, 9},
                                                       {lsAutoReplayQuestion, 12},
                                                       {lsMaxPlayQuestion, 25},
                                                       {lsAnswerTimeLimit, 26},
                                                       {lsNoteArticulation, 27},
                                                       {lsToneNaming, 21},
                                                       {lsAutoAnswer, 23},
                                                       {lsMetronome, 20}};
  // Later pairs would overwrite earlier ones for the same setting; each setting appears once here.
  for (const auto& [s, bit] : map)
    t[s] = bit;
  return t;
}();

// ORed into every word ControlledSettingsToV6 writes. It contains each bit of
// cV7RequiredEnabledBits, so an enabled word written here passes ReadFileV7's check.
// ControlledSettingsFromV6 reads only mapped bits, so these bits are ignored on decode.
constexpr uint32_t cV6AlwaysSetBits = 0xF0480100u;
// Bits a V7 enabled word must carry (bit 22 is not looked at).
constexpr uint32_t cV7RequiredEnabledBits = (1u << 8) | (1u << 19) | (1u << 28) | (1u << 29) | (1u << 30) | (1u << 31);

// The twelve time-limit choices EnumerationElement offers at indices 1 to 12; index 0 is a
// separate entry, which is why EnumerationCount reports 13.
const int32_t cAnswerTimeLimitChoices[12] = {2, 4, 6, 10, 15, 20, 30, 45, 60, 90, 120, 180};

// Keeps a time limit inside 0..cMaxAnswerTimeLimit; a negative input becomes 0 and anything above
// the maximum becomes the maximum.
int32_t ClampAnswerTimeLimit(int32_t aValue)
{
  return std::clamp<int32_t>(aValue, 0, cMaxAnswerTimeLimit);
}

// Builds the warning text used by the switch defaults below, with the setting's name, or its
// number when the ordinal is out of range.
QString UnsupportedText(const char* aWhere, tControlledSetting aSetting)
{
  return OSFormat(QStringLiteral("tExPermissions.%s: unsupported ControlledSetting:%s"),
                  {QString::fromLatin1(aWhere), ControlledSettingName(aSetting)});
}

// Sorts forced answer instruments by the slot each may take, so CorrectForcedInstruments can
// choose which kind to add or remove.
struct tInstrumentLists
{
  std::vector<tControlledSetting> UpperOnly, Either, LowerOnly;
  // Total over all three lists; CorrectForcedInstruments uses it to detect more than two forced-on
  // instruments.
  int Count() const { return int(UpperOnly.size() + Either.size() + LowerOnly.size()); }
};

// Upper-only is tested first; a setting in neither constant set lands in Either.
void AddToLists(tInstrumentLists& aLists, tControlledSetting aSetting)
{
  if (cInstrumentsUpperOnly.Contains(aSetting))
    aLists.UpperOnly.push_back(aSetting);
  else if (cInstrumentsLowerOnly.Contains(aSetting))
    aLists.LowerOnly.push_back(aSetting);
  else
    aLists.Either.push_back(aSetting);
}

// Erase-remove drops every occurrence, and does nothing when the setting is absent.
void RemoveFrom(std::vector<tControlledSetting>& aList, tControlledSetting aSetting)
{
  aList.erase(std::remove(aList.begin(), aList.end(), aSetting), aList.end());
}

// An empty list yields an empty string.
QString JoinTexts(const QStringList& aTexts)
{
  return aTexts.join(QStringLiteral(", "));
}

}  // namespace

// Answer instruments that may only fill the upper slot; MayBeUpper and MayBeLower follow the same
// split on the visible-element side.
const tControlledSettings cInstrumentsUpperOnly{lsStaff, lsInstToneNames, lsInstToneLadder};
// Answer instruments that may only fill the lower slot.
const tControlledSettings cInstrumentsLowerOnly{lsMultipleChoice, lsClap, lsWave};
// Answer instruments that may fill either slot; they count toward both slots in
// CorrectForcedInstruments.
const tControlledSettings cInstrumentsEither{lsPiano, lsGuitar, lsSolfege};
// Settings that carry a number or a choice instead of a checkbox; GetChecked warns when asked
// about them, and SetState never changes their checked bit.
const tControlledSettings cValueSettings{lsCountInBars,
                                         lsCountInPos,
                                         lsTempo,
                                         lsMaxPlayQuestion,
                                         lsAnswerTimeLimit,
                                         lsNoteArticulation,
                                         lsToneNaming,
                                         lsAutoAnswer,
                                         lsMetronome,
                                         lsAutoNewQuestionThreshold,
                                         lsAutoNewQuestionDelay,
                                         lsAutoReplayQuestionDelay};

// An out-of-range ordinal comes back as its number, so warnings can still name the setting.
QString ControlledSettingName(tControlledSetting aSetting)
{
  if (!EnumInRange<tControlledSetting>(Ord(aSetting)))
    return QString::number(Ord(aSetting));
  return QString::fromLatin1(cControlledSettingNames[aSetting]);
}

// An out-of-range exercise gets a static, default-constructed set of constants that lives for the
// whole program, so the returned reference stays valid.
const tExPermissionConstants& ExPermissionConstants(tExerciseID aExerciseID)
{
  static const tExPermissionConstants cNone;
  if (!EnumInRange<tExerciseID>(Ord(aExerciseID)))
    return cNone;
  return cExPermissionConstants[aExerciseID];
}

// Returns -1 both for out-of-range ordinals and for settings without a V6 bit.
int ControlledSettingToV6Bit(tControlledSetting aSetting)
{
  return EnumInRange<tControlledSetting>(Ord(aSetting)) ? cV6Bits[aSetting] : -1;
}

// For example, the set {lsPiano, lsStaff} encodes as cV6AlwaysSetBits | 0x0A; settings without a
// bit, such as lsClap, are dropped.
uint32_t ControlledSettingsToV6(tControlledSettings aSet)
{
  uint32_t result = cV6AlwaysSetBits;
  for (tControlledSetting s : aSet)
    if (const int bit = ControlledSettingToV6Bit(s); bit >= 0)
      result |= 1u << bit;
  return result;
}

// lsClap and lsPlayQuestionWithMetro have no V6 bit, so they start in every decoded set. The word
// 0x2, for instance, decodes to {lsClap, lsPlayQuestionWithMetro, lsPiano}.
tControlledSettings ControlledSettingsFromV6(uint32_t aValue)
{
  tControlledSettings result{lsClap, lsPlayQuestionWithMetro};
  // Every setting with a bit is tested against the word; other set bits in aValue have no effect.
  for (int i = 0; i < EnumCount<tControlledSetting>(); ++i) {
    const auto s = EnumFromOrd<tControlledSetting>(i);
    if (const int bit = cV6Bits[s]; bit >= 0 && (aValue & (1u << bit)) != 0)
      result.Include(s);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------

tExPermissions::tExPermissions(tExerciseID aExerciseID)
{
  // Only the exercise constants are set here; the enabled and checked sets come from
  // SetDefaultValues, SetAsV6file or SetAsFileV7, and each of those reapplies the constants.
  const tExPermissionConstants& c = ExPermissionConstants(aExerciseID);
  fAvailableSettings = c.Available;
  fForcedOnExConst = c.ForcedOn;
  fForcedOffExConst = c.ForcedOff;  // the forced-off set common to every exercise is empty
  fForcedOnOrOffExConst = c.ForcedOnOrOff;
}

// Opens every setting and checks it, then lets UpdatePermissions fix the exercise-forced ones.
// UpdatePermissions must run after both sets are filled, or the next assignment would undo it.
void tExPermissions::SetDefaultValues()
{
  fEnabledSettings = tControlledSettings::All();
  fCheckedSettings = tControlledSettings::All();
  UpdatePermissions();
  ToneNaming = tToneNamingFileV6::tnStandard;
  fMaxPlayQuestion = 0;
  // Default auto-new threshold of 80, inside the 1..100 range that IntegerMinValue and
  // IntegerMaxValue give.
  fAutoNewQuestionThreshold = 80;
  fAutoNewQuestionDelay = 4;
  fAutoReplayQuestionDelay = 10;
  fAnswerTimeLimit = 0;
  fAutoEvaluateType = tAutoAnswerFileV6::aaDisabled;
  NoteArticulation = tNoteArticulationFileV6::naUserChoice;
  MetronomeClickType = tMetronomeClickTypeFileV6::mcCompound;
  fCountInPosition = tCountInPositionFileV71::cipQuestionAndAnswer;
  // One count-in bar, inside the 1..4 range and the four bits that AsFileV71Add stores.
  fCountInBars = 1;
}

void tExPermissions::UpdatePermissions()
{
  // Every exercise-forced setting leaves the enabled set. Forced-on and forced-off settings then
  // get their checked bit set or cleared. An on-or-off setting keeps the checked bit it had, so
  // the lesson decides its state.
  fEnabledSettings -= fForcedOnExConst + fForcedOffExConst + fForcedOnOrOffExConst;
  fCheckedSettings += fForcedOnExConst;
  fCheckedSettings -= fForcedOffExConst;
}

// Undoes a forced set by making those settings user-changeable again, and unchecks them.
void tExPermissions::RevertPermissions(tControlledSettings aPreviousForcedSet)
{
  fEnabledSettings += aPreviousForcedSet;
  fCheckedSettings -= aPreviousForcedSet;
}

void tExPermissions::CorrectValues(tLessonVersion aLessonVersion)
{
  // When evaluating length is forced on, the microphone input is forced off.
  if (GetAvailable(lsEvaluateLength) && GetForcedOn(lsEvaluateLength)) {
    SetEnabled(lsWave, false);
    SetChecked(lsWave, false);
  }

  // Derived anew on every call: disabled unless auto-new is forced on. From lv71 on, a checked
  // threshold setting selects anqIfAboveThreshold; otherwise the type is anqAlways. An lv70 lesson
  // therefore always gets anqAlways.
  fAutoNewQuestionType = tAutoNewQuestionType::anqDisabled;
  if (GetForcedOn(lsAutoNewQuestion))
    fAutoNewQuestionType =
        aLessonVersion >= tLessonVersion::lv71 && fCheckedSettings.Contains(lsAutoNewQuestionThreshold)
            ? tAutoNewQuestionType::anqIfAboveThreshold
            : tAutoNewQuestionType::anqAlways;

  // A metronome stored as not used becomes user-changeable.
  if (MetronomeClickType == tMetronomeClickTypeFileV6::mcNotUsed)
    SetEnabled(lsMetronome, true);

  // Lessons before lv70 mark these three as free only by a stored "none" or zero. A stored time
  // limit of 10 leaves lsAnswerTimeLimit disabled, so it shows as a forced value of 10.
  if (aLessonVersion < tLessonVersion::lv70) {
    // Must read ToneNaming before the replacement below; in the other order, tnNone could never be
    // seen and lsToneNaming would stay disabled.
    SetEnabled(lsToneNaming, ToneNaming == tToneNamingFileV6::tnNone);
    SetEnabled(lsAnswerTimeLimit, fAnswerTimeLimit == 0);
    SetEnabled(lsMaxPlayQuestion, fMaxPlayQuestion == 0);
  }

  if (ToneNaming == tToneNamingFileV6::tnNone)
    ToneNaming = tToneNamingFileV6::tnStandard;

  // Lessons up to lv70 carry no count-in choices of their own, so count-in follows the metronome
  // where it is unavailable or on-or-off and is otherwise user-changeable.
  if (aLessonVersion <= tLessonVersion::lv70) {
    const bool onOrOff = fForcedOnOrOffExConst.Contains(lsPlayCountIn);
    if (!GetAvailable(lsPlayCountIn) || onOrOff)
      SetEnabled(lsPlayCountIn, GetEnabled(lsMetronome));
    else
      SetEnabled(lsPlayCountIn, true);
    // An on-or-off count-in in these lessons is switched on.
    if (onOrOff)
      SetChecked(lsPlayCountIn, true);
    // The same position and bar count that SetDefaultValues sets.
    fCountInPosition = tCountInPositionFileV71::cipQuestionAndAnswer;
    fCountInBars = 1;
  }
}

void tExPermissions::Assign(const tExPermissions& aExPermissions, bool aFullCopy)
{
  // Self-assignment returns at once; otherwise the copy would read the state it is overwriting.
  if (&aExPermissions == this)
    return;
  // Copies through the V7 and V71 forms, so only what those forms carry is transferred.
  // SetAsFileV7 reapplies this object's exercise constants, not the source's.
  SetAsFileV7(aExPermissions.AsFileV7());
  SetAsFileV71Add(aExPermissions.AsFileV71Add());
  // Neither stored form sets the auto-new type, so it is copied directly after them.
  fAutoNewQuestionType = aExPermissions.fAutoNewQuestionType;
  // Availability is copied only on a full copy; otherwise this object keeps the availability of
  // its own exercise.
  if (aFullCopy)
    fAvailableSettings = aExPermissions.fAvailableSettings;
}

void tExPermissions::SetAvailable(tControlledSetting aSetting, bool aValue)
{
  // Only cDynamicAvailable settings may change availability at run time; any other setting is
  // warned about and left as it is.
  if (!cDynamicAvailable.Contains(aSetting)) {
    kvWarnInternal(QStringLiteral("tExPermissions.SetAvailable: aSetting not in cDynamicAvailable"));
    return;
  }
  fAvailableSettings.Set(aSetting, aValue);
}

bool tExPermissions::GetChecked(tControlledSetting aSetting) const
{
  // Value settings only warn; the checked bit is still returned.
  if (cValueSettings.Contains(aSetting))
    kvWarnInternal(QStringLiteral("tExPermissions.GetChecked: integer value: ") + ControlledSettingName(aSetting));
  return fCheckedSettings.Contains(aSetting);
}

bool tExPermissions::GetForcedOn(tControlledSetting aSetting) const
{
  // Forced on means not user-changeable but checked; together with GetForcedOff this covers both
  // cases of a disabled setting.
  return !fEnabledSettings.Contains(aSetting) && fCheckedSettings.Contains(aSetting);
}

bool tExPermissions::GetForcedOff(tControlledSetting aSetting) const
{
  return !fEnabledSettings.Contains(aSetting) && !fCheckedSettings.Contains(aSetting);
}

// Tested in order: unavailable, user-changeable, value setting, then checked bit. A disabled
// lsTempo therefore reports cssForcedValue whatever its checked bit holds.
tControlSettingState tExPermissions::GetState(tControlledSetting aSetting) const
{
  using enum tControlSettingState;
  if (!GetAvailable(aSetting))
    return cssNotAvailable;
  if (GetEnabled(aSetting))
    return cssUserMayChoose;
  if (cStateValueSettings.Contains(aSetting))
    return cssForcedValue;
  return fCheckedSettings.Contains(aSetting) ? cssForcedOn : cssForcedOff;
}

// Only cssUserMayChoose enables the setting. cssForcedOn and cssForcedOff also write the checked
// bit, but never for value settings. cssNotAvailable and cssForcedValue merely disable, and
// availability itself is untouched.
void tExPermissions::SetState(tControlledSetting aSetting, tControlSettingState aValue)
{
  using enum tControlSettingState;
  SetEnabled(aSetting, aValue == cssUserMayChoose);
  if ((aValue == cssForcedOn || aValue == cssForcedOff) && !cStateValueSettings.Contains(aSetting))
    SetChecked(aSetting, aValue == cssForcedOn);
}

tAutoAnswerFileV6 tExPermissions::GetAutoEvaluateType() const
{
  // An unavailable auto-answer reads as aaDisabled whatever is stored.
  return GetAvailable(lsAutoAnswer) ? fAutoEvaluateType : tAutoAnswerFileV6::aaDisabled;
}

void tExPermissions::SetAnswerTimeLimit(int32_t aValue)
{
  // Every path into fAnswerTimeLimit through this setter is clamped.
  fAnswerTimeLimit = ClampAnswerTimeLimit(aValue);
}

// Unavailable settings read as 0. Enumerated fields are returned as their ordinals, and
// lsAutoAnswer goes through GetAutoEvaluateType. Settings outside the cases warn and yield 0.
int32_t tExPermissions::GetIntegerValue(tControlledSetting aSetting) const
{
  if (!GetAvailable(aSetting))
    return 0;
  switch (aSetting) {
    case lsAutoNewQuestion: return Ord(fAutoNewQuestionType);
    case lsCountInBars: return fCountInBars;
    case lsCountInPos: return Ord(fCountInPosition);
    case lsMaxPlayQuestion: return fMaxPlayQuestion;
    case lsAnswerTimeLimit: return fAnswerTimeLimit;
    case lsToneNaming: return Ord(ToneNaming);
    case lsAutoAnswer: return Ord(GetAutoEvaluateType());
    case lsMetronome: return Ord(MetronomeClickType);
    case lsAutoNewQuestionThreshold: return fAutoNewQuestionThreshold;
    case lsAutoNewQuestionDelay: return fAutoNewQuestionDelay;
    case lsAutoReplayQuestionDelay: return fAutoReplayQuestionDelay;
    default: kvWarnInternal(UnsupportedText("GetIntegerValue", aSetting)); return 0;
  }
}

void tExPermissions::SetIntegerValue(tControlledSetting aSetting, int32_t aValue)
{
  // An unavailable setting stores 0 rather than the given value; for example, setting
  // lsCountInBars to 3 while it is unavailable leaves fCountInBars at 0.
  const int32_t v = GetAvailable(aSetting) ? aValue : 0;
  // A code outside its enumeration is kept out of the enumerated fields.
  auto code = [v]<class E>(E aCurrent) { return EnumInRange<E>(v) ? EnumFromOrd<E>(v) : aCurrent; };
  // For enumerated fields, the lambda above keeps the current value when v is outside the
  // enumeration, so a bad code leaves the field unchanged rather than storing an invalid
  // enumerator.
  switch (aSetting) {
    case lsAutoNewQuestion: fAutoNewQuestionType = code(fAutoNewQuestionType); break;
    case lsCountInBars: fCountInBars = v; break;
    case lsCountInPos: fCountInPosition = code(fCountInPosition); break;
    case lsMaxPlayQuestion: fMaxPlayQuestion = v; break;
    // Routed through the setter so the value is clamped.
    case lsAnswerTimeLimit: SetAnswerTimeLimit(v); break;
    case lsToneNaming: ToneNaming = code(ToneNaming); break;
    case lsAutoAnswer: fAutoEvaluateType = code(fAutoEvaluateType); break;
    case lsMetronome: MetronomeClickType = code(MetronomeClickType); break;
    case lsAutoNewQuestionThreshold: fAutoNewQuestionThreshold = v; break;
    case lsAutoNewQuestionDelay: fAutoNewQuestionDelay = v; break;
    case lsAutoReplayQuestionDelay: fAutoReplayQuestionDelay = v; break;
    default: kvWarnInternal(UnsupportedText("SetIntegerValue", aSetting)); break;
  }
}

// Lower bounds for the spin-box settings; settings outside the cases warn and return -1.
int32_t tExPermissions::IntegerMinValue(tControlledSetting aSetting) const
{
  switch (aSetting) {
    case lsAutoNewQuestion: return 0;
    case lsCountInBars: return 1;
    case lsTempo: return 20;
    case lsAutoNewQuestionThreshold: return 1;
    case lsAutoNewQuestionDelay: return 0;
    case lsAutoReplayQuestionDelay: return 1;
    default: kvWarnInternal(UnsupportedText("IntegerMinValue", aSetting)); return -1;
  }
}

// Upper bounds matching IntegerMinValue; lsCountInBars tops out at 4, which fits the four bits
// AsFileV71Add reserves for it.
int32_t tExPermissions::IntegerMaxValue(tControlledSetting aSetting) const
{
  switch (aSetting) {
    case lsAutoNewQuestion: return 2;
    case lsCountInBars: return 4;
    case lsTempo: return 500;
    case lsAutoNewQuestionThreshold: return 100;
    case lsAutoNewQuestionDelay: return 30;
    case lsAutoReplayQuestionDelay: return 30;
    default: kvWarnInternal(UnsupportedText("IntegerMaxValue", aSetting)); return -1;
  }
}

// Must agree with the index ranges EnumerationElement accepts: lsMaxPlayQuestion offers indices
// 0..10 (11 entries) and lsAnswerTimeLimit offers 0 plus 12 choices (13).
int32_t tExPermissions::EnumerationCount(tControlledSetting aSetting) const
{
  switch (aSetting) {
    case lsAutoNewQuestion: return 3;
    case lsCountInPos: return 3;
    case lsMaxPlayQuestion: return 11;
    case lsAnswerTimeLimit: return 13;
    case lsToneNaming: return 6;
    case lsAutoAnswer: return 3;
    case lsMetronome: return 3;
    default: kvWarnInternal(UnsupportedText("EnumerationCount", aSetting)); return -1;
  }
}

// Fills the display text and stored ID for one choice. An index outside the range, or a setting
// not listed, leaves both outputs unchanged. The ID does not always equal the index.
void tExPermissions::EnumerationElement(tControlledSetting aSetting, int aIndex, QString& aElementStr,
                                        int32_t& aElementID) const
{
  const auto set = [&](const QString& aText, int32_t aId) {
    aElementStr = aText;
    aElementID = aId;
  };
  const auto line = [](int aLine) { return gProgStr.Lines(aLine); };
  switch (aSetting) {
    case lsAutoNewQuestion: {
      // Program-string numbers per choice; the ID is the index itself.
      static constexpr int cLines[3] = {388, 5194, 5193};
      if (aIndex >= 0 && aIndex < 3)
        set(line(cLines[aIndex]), aIndex);
      break;
    }
    // Indices 0..2 produce IDs 1..3, and the first text is formatted with a second program string.
    case lsCountInPos:
      if (aIndex == 0)
        set(OSFormat(line(5818), {line(376)}), 1);
      else if (aIndex == 1)
        set(line(5820), 2);
      else if (aIndex == 2)
        set(line(5822), 3);
      break;
    case lsMaxPlayQuestion:
      if (aIndex >= 0 && aIndex <= 10)
        set(gProgStr.GetReplayQuestionLimit(aIndex), aIndex);
      break;
    case lsAnswerTimeLimit:
      // Index 0 has its own text with ID 0; indices 1..12 use the choice value as the ID, so index
      // 5 gives ID 15.
      if (aIndex == 0)
        set(line(5189), 0);
      else if (aIndex >= 1 && aIndex <= 12) {
        const int32_t t = cAnswerTimeLimitChoices[aIndex - 1];
        set(OSFormat(line(4529), {t}), t);
      }
      break;
    // IDs run one above the index, so index 0 stores ID 1.
    case lsToneNaming: {
      static constexpr int cLines[6] = {5167, 5350, 5351, 5352, 5353, 5354};
      if (aIndex >= 0 && aIndex < 6)
        set(line(cLines[aIndex]), aIndex + 1);
      break;
    }
    case lsAutoAnswer:
      // Text lines are consecutive from 388; the ID is the index.
      if (aIndex >= 0 && aIndex < 3)
        set(line(388 + aIndex), aIndex);
      break;
    case lsMetronome:
      // Text lines are consecutive from 432; the ID is one above the index.
      if (aIndex >= 0 && aIndex < 3)
        set(line(432 + aIndex), aIndex + 1);
      break;
    default: break;
  }
}

// ---- Answer instruments ----------------------------------------------------------------------

bool tExPermissions::CorrectForcedInstruments(tControlledSetting aLastChanged)
{
  // Never changes the setting the user just touched, nor one the exercise constants force on or
  // off.
  const auto isCandidate = [&](tControlledSetting s) {
    return s != aLastChanged && !fForcedOnExConst.Contains(s) && !fForcedOffExConst.Contains(s);
  };
  // Adding makes the first candidate user-changeable and checked, removing user-changeable and
  // unchecked.
  const auto changeFirst = [&](const std::vector<tControlledSetting>& aList, bool aChecked) {
    // Lists follow cAnswerInstruments order, so the first acceptable entry in that order is the
    // one changed.
    for (tControlledSetting s : aList)
      if (isCandidate(s)) {
        SetEnabled(s, true);
        SetChecked(s, aChecked);
        return true;
      }
    return false;
  };
  // Collects answer instruments that are not user-changeable and whose checked bit equals
  // aForcedOn, sorted into the three slot lists.
  const auto forcedLists = [&](bool aForcedOn) {
    tInstrumentLists lists;
    for (tControlledSetting s : cAnswerInstruments)
      if (!GetEnabled(s) && fCheckedSettings.Contains(s) == aForcedOn)
        AddToLists(lists, s);
    return lists;
  };

  // Reports whether any correction was attempted, so the caller can refresh its display.
  bool changed = false;
  int upperCount = 0;
  int lowerCount = 0;
  // An instrument counts as a candidate if the user can change it or it is forced on. Either-kind
  // instruments add to both counts; upper-only ones add only to upperCount, and lower-only ones
  // only to lowerCount.
  for (tControlledSetting s : cAnswerInstruments)
    if (GetEnabled(s) || fCheckedSettings.Contains(s)) {
      if (!cInstrumentsLowerOnly.Contains(s))
        ++upperCount;
      if (!cInstrumentsUpperOnly.Contains(s))
        ++lowerCount;
    }

  // When a slot has no candidate, a forced-off instrument of the right kind is opened and checked.
  // The slot's own kind is tried first, then Either.
  if (upperCount == 0 || lowerCount == 0) {
    const tInstrumentLists off = forcedLists(false);
    if (upperCount == 0) {
      if (!changeFirst(off.UpperOnly, true) && !changeFirst(off.Either, true))
        kvAssert(false, QStringLiteral("tExPermissions.CorrectForcedInstruments: SearchAdd: none found to add"));
    }
    // The lower slot is refilled only when at least one of these kinds is not user-changeable.
    const tControlledSettings lowerKinds{lsMultipleChoice, lsPiano, lsGuitar, lsSolfege, lsClap, lsWave};
    bool anyLowerNotEnabled = false;
    for (tControlledSetting s : lowerKinds)
      anyLowerNotEnabled = anyLowerNotEnabled || !GetEnabled(s);
    if (lowerCount == 0 && anyLowerNotEnabled) {
      if (!changeFirst(off.LowerOnly, true) && !changeFirst(off.Either, true))
        kvAssert(false, QStringLiteral("tExPermissions.CorrectForcedInstruments: SearchAdd: none found to add"));
    }
    // Set whenever a slot was empty, even if no candidate was found to change.
    changed = true;
  }

  // The forced-on lists are rebuilt after each removal, so the next test sees the current state.
  tInstrumentLists on = forcedLists(true);
  // Two forced-on upper-only instruments cannot both be shown; the first candidate is made
  // user-changeable and unchecked. For example, with lsStaff and lsInstToneNames both forced on,
  // the earlier of the two in cAnswerInstruments order is released, unless it is excluded.
  if (on.UpperOnly.size() > 1) {
    if (!changeFirst(on.UpperOnly, false))
      kvAssert(false, QStringLiteral("tExPermissions.CorrectForcedInstruments: SearchRemove: none found to remove"));
    on = forcedLists(true);
    changed = true;
  }
  if (on.LowerOnly.size() > 1) {
    if (!changeFirst(on.LowerOnly, false))
      kvAssert(false, QStringLiteral("tExPermissions.CorrectForcedInstruments: SearchRemove: none found to remove"));
    on = forcedLists(true);
    changed = true;
  }
  // At most two instruments can be forced on, one per slot; an Either instrument is released
  // first, then upper-only, then lower-only.
  if (on.Count() > 2) {
    if (!changeFirst(on.Either, false) && !changeFirst(on.UpperOnly, false) && !changeFirst(on.LowerOnly, false))
      kvAssert(false, QStringLiteral(
                          "tExPermissions.CorrectForcedInstruments: >2 forced instruments but none found to remove"));
    changed = true;
  }
  return changed;
}

// As a side effect, every user-changeable answer instrument is unchecked. Returns the forced-on
// instruments sorted by enumeration order; aForcedOnCount always equals aForcedOn's size.
std::vector<tControlledSetting> tExPermissions::GetForcedInstruments(int& aForcedOnCount,
                                                                     std::vector<tControlledSetting>& aForcedOn,
                                                                     std::vector<tControlledSetting>& aForcedOff)
{
  aForcedOnCount = 0;
  aForcedOn.clear();
  aForcedOff.clear();
  for (tControlledSetting s : cAnswerInstruments) {
    if (GetEnabled(s)) {
      SetChecked(s, false);
      continue;
    }
    if (fCheckedSettings.Contains(s)) {
      aForcedOn.push_back(s);
      ++aForcedOnCount;
    } else
      aForcedOff.push_back(s);
  }
  std::vector<tControlledSetting> result = aForcedOn;
  std::sort(result.begin(), result.end());
  return result;
}

// Picks one instrument for the upper slot and one for the lower, leaving lsNotSet where no choice
// is possible. Available instruments are tried first, then aForcedOnList, then aGUIorder.
void tExPermissions::GetForcedUpperLower(const std::vector<tControlledSetting>& aForcedOnList,
                                         const std::vector<tVisibleElement>& aGUIorder,
                                         tControlledSetting& aChosenUpper, tControlledSetting& aChosenLower) const
{
  aChosenUpper = lsNotSet;
  aChosenLower = lsNotSet;
  std::vector<tControlledSetting> upper;
  std::vector<tControlledSetting> lower;
  // Candidates are available instruments that are either user-changeable or forced on; an Either
  // instrument goes into both lists.
  for (tControlledSetting s : cAnswerInstruments) {
    if (!GetAvailable(s) || !(GetEnabled(s) || fCheckedSettings.Contains(s)))
      continue;
    if (!cInstrumentsLowerOnly.Contains(s))
      upper.push_back(s);
    if (!cInstrumentsUpperOnly.Contains(s))
      lower.push_back(s);
  }

  // A slot with exactly one candidate takes it, and that instrument is removed from the other
  // list. For upper {Piano, Staff} and lower {Piano}, lower becomes Piano, upper shrinks to
  // {Staff}, and the check below then picks Staff.
  if (upper.size() == 1 || lower.size() == 1) {
    if (upper.size() == 1) {
      aChosenUpper = upper[0];
      RemoveFrom(lower, aChosenUpper);
    }
    if (lower.size() == 1) {
      aChosenLower = lower[0];
      RemoveFrom(upper, aChosenLower);
    }
    if (aChosenUpper == lsNotSet && upper.size() == 1) {
      aChosenUpper = upper[0];
      RemoveFrom(lower, aChosenUpper);
    }
  }
  // Done when each slot is chosen or has no candidates at all.
  if ((aChosenUpper != lsNotSet || upper.empty()) && (aChosenLower != lsNotSet || lower.empty()))
    return;

  // Without forced instruments there is nothing more to decide, and any slot still unresolved
  // stays lsNotSet.
  const int n = int(aForcedOnList.size());
  if (n == 0)
    return;
  if (n > 2)
    kvWarnInternal(OSFormat(QStringLiteral("tExPermissions.GetForcedUpperLower: lForcedOnCount:%d"), {n}));

  // Upper-only forced instruments fill the upper slot and lower-only ones the lower slot; when
  // their own slot is taken, they spill into the other.
  for (tControlledSetting s : aForcedOnList) {
    if (cInstrumentsUpperOnly.Contains(s) && s != aChosenUpper) {
      if (aChosenUpper == lsNotSet)
        aChosenUpper = s;
      else
        aChosenLower = s;
    } else if (cInstrumentsLowerOnly.Contains(s) && s != aChosenLower) {
      if (aChosenLower == lsNotSet)
        aChosenLower = s;
      else
        aChosenUpper = s;
    }
  }
  const auto chosenCount = [&] { return int(aChosenUpper != lsNotSet) + int(aChosenLower != lsNotSet); };

  // With at least one slot chosen, the remaining forced instruments fill the empty slot in list
  // order.
  if (chosenCount() >= 1 && chosenCount() < n)
    for (tControlledSetting s : aForcedOnList) {
      if (aChosenLower == lsNotSet && s != aChosenUpper)
        aChosenLower = s;
      else if (aChosenUpper == lsNotSet && s != aChosenLower)
        aChosenUpper = s;
    }

  // If still fewer slots are chosen than instruments are forced, earlier choices are overwritten.
  if (chosenCount() < n) {
    if (chosenCount() > 0)
      kvWarnInternal(QStringLiteral("tExPermissions.GetForcedUpperLower: now overwriting chosen items "));
    // With two forced instruments, the one earlier in the GUI order becomes upper. An instrument
    // missing from the order gets position -1, which also puts it first.
    if (n == 2) {
      const auto position = [&](tControlledSetting s) {
        const auto it = std::find(aGUIorder.begin(), aGUIorder.end(), ControlToVisible(s));
        return it == aGUIorder.end() ? -1 : int(it - aGUIorder.begin());
      };
      const int order0 = position(aForcedOnList[0]);
      const int order1 = position(aForcedOnList[1]);
      if (order0 < 0 || order1 <= 0)
        kvWarnInternal(OSFormat(
            QStringLiteral(
                "tExPermissions.GetForcedUpperLower: Forced instruments not found in GUIorder lOrder0:%d lOrder1:%d"),
            {order0, order1}));
      if (order0 < order1) {
        aChosenUpper = aForcedOnList[0];
        aChosenLower = aForcedOnList[1];
      } else {
        aChosenUpper = aForcedOnList[1];
        aChosenLower = aForcedOnList[0];
      }
    } else {
      // With one forced instrument, or more than two, the first one becomes lower, and upper is
      // taken only if exactly one other upper candidate remains.
      aChosenLower = aForcedOnList[0];
      RemoveFrom(upper, aChosenLower);
      if (upper.size() == 1)
        aChosenUpper = upper[0];
    }
  }
}

// Builds the two texts naming which instruments may answer in each slot. Calling
// GetForcedInstruments here also unchecks all user-changeable answer instruments.
void tExPermissions::GetUpperLowerInstrumentList(tExerciseID aExerciseID, QString& aUpperStrList,
                                                 QString& aLowerStrList)
{
  int forcedOnCount = 0;
  std::vector<tControlledSetting> forcedOn;
  std::vector<tControlledSetting> forcedOff;
  const std::vector<tControlledSetting> forcedList = GetForcedInstruments(forcedOnCount, forcedOn, forcedOff);
  const std::vector<tVisibleElement> order = tGUIelementOrder::DefaultOrder(aExerciseID);
  tControlledSetting chosenUpper = lsNotSet;
  tControlledSetting chosenLower = lsNotSet;
  GetForcedUpperLower(forcedList, order, chosenUpper, chosenLower);

  // A chosen slot lists only its instrument. Otherwise, every element in the default order that
  // maps to one of aKinds, is not forced off and is not the other slot's pick is listed. One name
  // is wrapped in a formatted line, several are joined with commas, and none gives an empty
  // string.
  const auto listText = [&](tControlledSetting aChosen, tControlledSetting aOther, tControlledSettings aKinds) {
    QStringList names;
    if (aChosen != lsNotSet)
      names << ControlSettingStr(aChosen);
    else
      for (tVisibleElement e : order) {
        tControlledSetting s = lsNotSet;
        if (VisibleToControl(e, s) && aKinds.Contains(s) && !GetForcedOff(s) && s != aOther)
          names << ControlSettingStr(s);
      }
    if (names.size() == 1)
      return OSFormat(gProgStr.Lines(578), {names[0]});
    return JoinTexts(names);
  };
  // Upper kinds exclude multiple choice, clap and microphone; the lower kinds below exclude staff
  // and the two tone displays.
  aUpperStrList =
      listText(chosenUpper, chosenLower, {lsPiano, lsGuitar, lsStaff, lsSolfege, lsInstToneNames, lsInstToneLadder});
  aLowerStrList = listText(chosenLower, chosenUpper, {lsMultipleChoice, lsPiano, lsGuitar, lsSolfege, lsClap, lsWave});
}

namespace {

// One row of the two-way link between a controlled setting and the on-screen element that shows
// it.
struct tControlVisiblePair
{
  tControlledSetting Setting;
  tVisibleElement Element;
};
// Both lookup directions scan this table and take the first match; lsWave corresponds to
// ewMicrophone. lsMidiIn has no element, so ControlToVisible warns for it.
constexpr tControlVisiblePair cControlVisible[] = {{lsMultipleChoice, tVisibleElement::ewMultipleChoice},
                                                   {lsPiano, tVisibleElement::ewPiano},
                                                   {lsGuitar, tVisibleElement::ewGuitar},
                                                   {lsStaff, tVisibleElement::ewStaff},
                                                   {lsSolfege, tVisibleElement::ewSolfege},
                                                   {lsInstToneNames, tVisibleElement::ewInstToneNames},
                                                   {lsInstToneLadder, tVisibleElement::ewInstToneLadder},
                                                   {lsClap, tVisibleElement::ewClap},
                                                   {lsWave, tVisibleElement::ewMicrophone}};

}  // namespace

// aSetting is left unchanged when the element has no setting, for example ewNone.
bool tExPermissions::VisibleToControl(tVisibleElement aVisibleElement, tControlledSetting& aSetting)
{
  for (const auto& p : cControlVisible)
    if (p.Element == aVisibleElement) {
      aSetting = p.Setting;
      return true;
    }
  return false;
}

bool tExPermissions::ControlToVisible(tControlledSetting aSetting, tVisibleElement& aVisibleElement)
{
  for (const auto& p : cControlVisible)
    if (p.Setting == aSetting) {
      aVisibleElement = p.Element;
      return true;
    }
  // Only this direction warns; VisibleToControl returns false silently.
  kvWarnInternal(UnsupportedText("ControlToVisible", aSetting));
  return false;
}

// Returns ewNone when the setting has no on-screen element.
tVisibleElement tExPermissions::ControlToVisible(tControlledSetting aSetting)
{
  tVisibleElement e = tVisibleElement::ewNone;
  ControlToVisible(aSetting, e);
  return e;
}

// Display name of each input setting from the program strings; any other setting gives an empty
// string.
QString tExPermissions::ControlSettingStr(tControlledSetting aSetting)
{
  switch (aSetting) {
    case lsMultipleChoice: return gProgStr.Lines(3782);
    case lsPiano: return gProgStr.Lines(3784);
    case lsGuitar: return gProgStr.Lines(3704);
    case lsStaff: return gProgStr.Lines(3780);
    case lsSolfege: return gProgStr.Lines(3786);
    case lsInstToneNames: return gProgStr.Lines(3788);
    case lsInstToneLadder: return gProgStr.Lines(3789);
    case lsClap: return gProgStr.Lines(3763);
    case lsMidiIn: return gProgStr.Lines(140);
    case lsWave: return gProgStr.Lines(32);
    default: return QString();
  }
}

// Help hint ID per setting; lsTempo has a separate hint while editing a workbook, and settings
// without a hint return -1.
int tExPermissions::ControlToHelpHint(tControlledSetting aSetting, bool aIsWorkbookEdit)
{
  switch (aSetting) {
    case lsMidiIn: return 6514;
    case lsShowClaps: return 6550;
    case lsShowPitchCurve: return 6552;
    case lsPlayFirstTone: return 6540;
    case lsShowFirstTone: return 6548;
    case lsEvaluateLength: return 6542;
    case lsPlayToneOnClick: return 6546;
    case lsAutoNewQuestion: return 6520;
    case lsPlayQuestionWithMetro: return 6506;
    case lsPlayCountIn: return 6504;
    case lsTempo: return aIsWorkbookEdit ? 6502 : 6501;
    case lsVoiceSoloing: return 6554;
    case lsAutoReplayQuestion: return 6522;
    case lsMaxPlayQuestion: return 6524;
    case lsAnswerTimeLimit: return 6526;
    case lsToneNaming: return 6544;
    case lsAutoAnswer: return 6528;
    case lsMetronome: return 6503;
    default: return -1;
  }
}

// ---- Stored forms ----------------------------------------------------------------------------

tExPermissionsFileV6 tExPermissions::AsV6file() const
{
  // Both sets are encoded with the always-set bits. The V6 record has no auto-new threshold,
  // count-in, or voice-soloing fields, so those are not written.
  tExPermissionsFileV6 r;
  r.epEnabledSettings = tControlledSettingsFileV6::FromBits(ControlledSettingsToV6(fEnabledSettings));
  r.epCheckedSettings = tControlledSettingsFileV6::FromBits(ControlledSettingsToV6(fCheckedSettings));
  r.epToneNaming = ToneNaming;
  r.epNoteIdentification_Deprecated = tNoteIdentificationFileV6::niAnyOctave;  // always 1
  // Conversions to uint8_t keep only the low eight bits, so values must stay within 0..255 to
  // round-trip.
  r.epMaxPlayQuestion = uint8_t(fMaxPlayQuestion);
  r.epAutoNewQuestionDelay = uint8_t(fAutoNewQuestionDelay);
  r.epAutoReplayQuestionDelay = uint8_t(fAutoReplayQuestionDelay);
  // Clamped before narrowing, so the stored byte never exceeds cMaxAnswerTimeLimit.
  r.epAnswerTimeLimit = uint8_t(ClampAnswerTimeLimit(fAnswerTimeLimit));
  r.epAutoEvaluateType = fAutoEvaluateType;
  r.epNoteArticulation = NoteArticulation;
  r.epMetronomeClickType = MetronomeClickType;
  return r;
}

void tExPermissions::SetAsV6file(const tExPermissionsFileV6& aValue)
{
  // Decoding adds lsClap and lsPlayQuestionWithMetro to both sets. UpdatePermissions then lets the
  // exercise constants override the file, so those two end up user-changeable and checked unless
  // forced.
  fEnabledSettings = ControlledSettingsFromV6(uint32_t(aValue.epEnabledSettings.Bits()));
  fCheckedSettings = ControlledSettingsFromV6(uint32_t(aValue.epCheckedSettings.Bits()));
  UpdatePermissions();
  ToneNaming = aValue.epToneNaming;
  fMaxPlayQuestion = aValue.epMaxPlayQuestion;
  fAutoNewQuestionDelay = aValue.epAutoNewQuestionDelay;
  fAutoReplayQuestionDelay = aValue.epAutoReplayQuestionDelay;
  kvAssert(aValue.epAnswerTimeLimit <= cMaxAnswerTimeLimit,
           QStringLiteral("tExPermissions.SetAsV6file: Unsupported value of Answer Time Limit"));
  fAnswerTimeLimit = aValue.epAnswerTimeLimit;
  fAutoEvaluateType = aValue.epAutoEvaluateType;
  NoteArticulation = aValue.epNoteArticulation;
  MetronomeClickType = aValue.epMetronomeClickType;
}

tExPermissionsFileV7 tExPermissions::AsFileV7() const
{
  // Works on a copy: the stored auto-new checked bit is on when the user may change it or the type
  // is anqIfAboveThreshold or anqAlways. A disabled, non-changeable auto-new is therefore written
  // as forced off.
  tControlledSettings checked = fCheckedSettings;
  checked.Set(lsAutoNewQuestion, GetEnabled(lsAutoNewQuestion) ||
                                     fAutoNewQuestionType == tAutoNewQuestionType::anqIfAboveThreshold ||
                                     fAutoNewQuestionType == tAutoNewQuestionType::anqAlways);
  tExPermissionsFileV7 r;
  r.epEnabledSettings = tControlledSettingsFileV6::FromBits(ControlledSettingsToV6(fEnabledSettings));
  r.epCheckedSettings = tControlledSettingsFileV6::FromBits(ControlledSettingsToV6(checked));
  // The allowed-instrument byte is always 0xFF, the only value ReadFileV7 accepts.
  r.epAllowedInputInst = tAnswerInstSetFileV7::FromBits(0xFF);
  r.epToneNaming = ToneNaming;
  // The threshold is stored offset by 4, so 80 is written as 84 and SetAsFileV7 reads it back as
  // 80. The value 1 marks "no threshold"; the reader ignores bytes of 3 or less.
  r.epAutoNewQuestionThreshold = fAutoNewQuestionType == tAutoNewQuestionType::anqIfAboveThreshold
                                     ? uint8_t(std::clamp<int32_t>(fAutoNewQuestionThreshold + 4, 4, 255))
                                     : uint8_t(1);
  r.epMaxPlayQuestion = uint8_t(fMaxPlayQuestion);
  r.epAutoNewQuestionDelay = uint8_t(fAutoNewQuestionDelay);
  r.epAutoReplayQuestionDelay = uint8_t(fAutoReplayQuestionDelay);
  r.epAnswerTimeLimit = uint8_t(ClampAnswerTimeLimit(fAnswerTimeLimit));
  r.epAutoEvaluateType = fAutoEvaluateType;
  r.epNoteArticulation = NoteArticulation;
  r.epMetronomeClickType = MetronomeClickType;
  return r;
}

// Like AsFileV7, but writes the recomputed auto-new checked bit into this object before encoding.
tExPermissionsFileV7 tExPermissions::GetAsFileV7()
{
  fCheckedSettings.Set(lsAutoNewQuestion, GetEnabled(lsAutoNewQuestion) ||
                                              fAutoNewQuestionType == tAutoNewQuestionType::anqIfAboveThreshold ||
                                              fAutoNewQuestionType == tAutoNewQuestionType::anqAlways);
  return AsFileV7();
}

void tExPermissions::SetAsFileV7(const tExPermissionsFileV7& aValue)
{
  // The auto-new type is not stored in this form; CorrectValues derives it, and the V71 word
  // supplies the threshold checkbox.
  fEnabledSettings = ControlledSettingsFromV6(uint32_t(aValue.epEnabledSettings.Bits()));
  fCheckedSettings = ControlledSettingsFromV6(uint32_t(aValue.epCheckedSettings.Bits()));
  UpdatePermissions();
  ToneNaming = aValue.epToneNaming;
  // Bytes 0..3 leave the current threshold in place, so the 1 that AsFileV7 writes for "no
  // threshold" keeps it.
  if (aValue.epAutoNewQuestionThreshold > 3)
    fAutoNewQuestionThreshold = aValue.epAutoNewQuestionThreshold - 4;
  fMaxPlayQuestion = aValue.epMaxPlayQuestion;
  fAutoNewQuestionDelay = aValue.epAutoNewQuestionDelay;
  fAutoReplayQuestionDelay = aValue.epAutoReplayQuestionDelay;
  fAnswerTimeLimit = ClampAnswerTimeLimit(aValue.epAnswerTimeLimit);
  fAutoEvaluateType = aValue.epAutoEvaluateType;
  NoteArticulation = aValue.epNoteArticulation;
  MetronomeClickType = aValue.epMetronomeClickType;
}

// Bits 0..3 hold the count-in bars (masked, so 17 would store 1), bits 4..5 the count-in position
// ordinal, and bits 6..13 flags. For example, 2 bars at position ordinal 1 with no flags set gives
// 0x12.
uint16_t tExPermissions::AsFileV71Add() const
{
  uint16_t w = uint16_t(fCountInBars & 0x0F);
  w |= uint16_t((Ord(fCountInPosition) & 0x03) << 4);
  const auto bit = [&w](int aBit, bool aOn) {
    if (aOn)
      w |= uint16_t(1u << aBit);
  };
  // Most flags are inverted, so a set bit means "not user-changeable" or "not checked". Bit 8
  // (voice soloing enabled) and bit 11 (threshold mode) are set when true.
  bit(6, !GetEnabled(lsPlayQuestionWithMetro));
  bit(7, !fCheckedSettings.Contains(lsPlayQuestionWithMetro));
  bit(8, GetEnabled(lsVoiceSoloing));
  bit(9, !GetEnabled(lsInstToneLadder));
  bit(10, !fCheckedSettings.Contains(lsInstToneLadder));
  bit(11, fAutoNewQuestionType == tAutoNewQuestionType::anqIfAboveThreshold);
  bit(12, !GetEnabled(lsShowEvalEachQuestion));
  bit(13, !fCheckedSettings.Contains(lsShowEvalEachQuestion));
  return w;
}

void tExPermissions::SetAsFileV71Add(uint16_t aValue)
{
  // Reads the AsFileV71Add layout back. Bit 11 becomes the threshold checkbox, which CorrectValues
  // uses for lv71 lessons to choose anqIfAboveThreshold.
  const auto bit = [aValue](int aBit) { return (aValue & (1u << aBit)) != 0; };
  fCountInBars = aValue & 0x0F;
  fCountInPosition = EnumFromOrd<tCountInPositionFileV71>((aValue >> 4) & 0x03);
  SetEnabled(lsPlayQuestionWithMetro, !bit(6));
  SetChecked(lsPlayQuestionWithMetro, !bit(7));
  SetEnabled(lsVoiceSoloing, bit(8));
  SetEnabled(lsInstToneLadder, !bit(9));
  SetChecked(lsInstToneLadder, !bit(10));
  SetChecked(lsAutoNewQuestionThreshold, bit(11));
  SetEnabled(lsShowEvalEachQuestion, !bit(12));
  SetChecked(lsShowEvalEachQuestion, !bit(13));
  // Any bit above 13 is refused. The check comes after every field is assigned, so a caller that
  // catches the exception sees the fields already changed.
  if (aValue > 0x3FFF)
    throw eUnsupportedFeature(std::string("PermissionsV71: Unsupported setting"));
}

// Three-bit form for chord-type lessons: bit 0 threshold mode, bit 1 evaluation display not
// user-changeable, bit 2 evaluation display not checked.
uint8_t tExPermissions::AsFileV71AddChord() const
{
  uint8_t b = 0;
  if (fAutoNewQuestionType == tAutoNewQuestionType::anqIfAboveThreshold)
    b |= 1;
  if (!GetEnabled(lsShowEvalEachQuestion))
    b |= 2;
  if (!fCheckedSettings.Contains(lsShowEvalEachQuestion))
    b |= 4;
  return b;
}

void tExPermissions::SetAsFileV71AddChord(uint8_t aValue)
{
  SetChecked(lsAutoNewQuestionThreshold, (aValue & 1) != 0);
  SetEnabled(lsShowEvalEachQuestion, (aValue & 2) == 0);
  SetChecked(lsShowEvalEachQuestion, (aValue & 4) == 0);
  // Values above 7 are refused after the three settings are already applied.
  if (aValue > 7)
    throw eUnsupportedFeature(std::string("PermissionsV71Chord: Unsupported setting"));
}

namespace {

// Raw codes collected before conversion, so CheckCodes can reject out-of-range values before
// EnumFromOrd sees them.
struct tRawPermissionValues
{
  uint8_t ToneNaming = 0;
  uint8_t AutoEvaluateType = 0;
  uint8_t NoteArticulation = 0;
  uint8_t MetronomeClickType = 0;
  uint8_t AnswerTimeLimit = 0;
};

// The checks the V7 reader makes, in the order it makes them (the V6 reader shares the codes).
void CheckCodes(const tRawPermissionValues& aRaw, bool aV7)
{
  // Each code may not exceed the last enumerator named. Auto-evaluate and time limit are checked
  // only for V7; the V6 reader maps a high auto-evaluate code to aaDisabled instead.
  if (aRaw.ToneNaming > Ord(tToneNamingFileV6::tnDegreeRoman))
    throw eUnsupportedFeature(std::string("Permissions: Unsupported value of Tonenaming"));
  if (aV7 && aRaw.AutoEvaluateType > Ord(tAutoAnswerFileV6::aaCorrectAnswer))
    throw eUnsupportedFeature("Permissions: Unsupported value of AutoEvaluateType = " +
                              std::to_string(aRaw.AutoEvaluateType));
  if (aRaw.NoteArticulation > Ord(tNoteArticulationFileV6::naMelodic))
    throw eUnsupportedFeature(std::string("Permissions: Unsupported value of NoteArticulation"));
  if (aRaw.MetronomeClickType > Ord(tMetronomeClickTypeFileV6::mcNotUsed))
    throw eUnsupportedFeature(std::string("Permissions: Unsupported value of MetronomeClickType"));
  if (aV7 && aRaw.AnswerTimeLimit > cMaxAnswerTimeLimit)
    throw eUnsupportedFeature(std::string("Permissions: Unsupported value of Answer Time Limit"));
}

}  // namespace

// Layout: two 32-bit setting words, then 9 bytes: tone naming, an unused byte, replays, auto-new
// delay, auto-replay delay, time limit, auto-evaluate, articulation and metronome. A short stream
// returns false with aValue unchanged; bad codes throw.
bool tExPermissions::ReadFileV6(QIODevice& aStream, tExPermissionsFileV6& aValue)
{
  uint32_t enabled = 0, checked = 0;
  uint8_t b[9] = {};
  if (!StreamReadCardinal(aStream, enabled) || !StreamReadCardinal(aStream, checked))
    return false;
  for (uint8_t& x : b)
    if (!StreamReadByte(aStream, x))
      return false;
  // The raw fields are tone naming, auto-evaluate, articulation, metronome and time limit, in that
  // order.
  const tRawPermissionValues raw{b[0], b[6], b[7], b[8], b[5]};
  CheckCodes(raw, false);
  kvAssert(raw.AnswerTimeLimit <= cMaxAnswerTimeLimit,
           QStringLiteral("tExPermissions.SetAsV6file: Unsupported value of Answer Time Limit"));
  aValue.epEnabledSettings = tControlledSettingsFileV6::FromBits(enabled);
  aValue.epCheckedSettings = tControlledSettingsFileV6::FromBits(checked);
  aValue.epToneNaming = EnumFromOrd<tToneNamingFileV6>(raw.ToneNaming);
  aValue.epNoteIdentification_Deprecated = tNoteIdentificationFileV6::niAnyOctave;  // ignored
  aValue.epMaxPlayQuestion = b[2];
  aValue.epAutoNewQuestionDelay = b[3];
  aValue.epAutoReplayQuestionDelay = b[4];
  aValue.epAnswerTimeLimit = raw.AnswerTimeLimit;
  aValue.epAutoEvaluateType = raw.AutoEvaluateType > Ord(tAutoAnswerFileV6::aaCorrectAnswer)
                                  ? tAutoAnswerFileV6::aaDisabled
                                  : EnumFromOrd<tAutoAnswerFileV6>(raw.AutoEvaluateType);
  aValue.epNoteArticulation = EnumFromOrd<tNoteArticulationFileV6>(raw.NoteArticulation);
  aValue.epMetronomeClickType = EnumFromOrd<tMetronomeClickTypeFileV6>(raw.MetronomeClickType);
  return true;
}

bool tExPermissions::ReadFileV7(QIODevice& aStream, tExPermissionsFileV7& aValue)
{
  uint32_t enabled = 0, checked = 0;
  uint8_t b[10] = {};
  if (!StreamReadCardinal(aStream, enabled) || !StreamReadCardinal(aStream, checked))
    return false;
  for (uint8_t& x : b)
    if (!StreamReadByte(aStream, x))
      return false;
  // b: 0 allowed instruments, 1 tone naming, 2 threshold, 3 replays, 4 auto-new delay,
  //    5 auto-replay delay, 6 answer time limit, 7 auto-evaluate, 8 articulation, 9 metronome
  const tRawPermissionValues raw{b[1], b[7], b[8], b[9], b[6]};
  // Checks run in order: codes first, then the allowed-instrument byte, then the required enabled
  // bits. A short read returns false before any of them, with aValue unchanged.
  CheckCodes(raw, true);
  if (b[0] != 0xFF)
    throw eUnsupportedFeature(std::string("Permissions: Unsupported value of Allowed instrument"));
  // Every bit in cV7RequiredEnabledBits must be set in the enabled word; AsFileV7 guarantees this
  // through cV6AlwaysSetBits.
  if ((enabled & cV7RequiredEnabledBits) != cV7RequiredEnabledBits)
    throw eUnsupportedFeature(std::string("Permissions: Unsupported Forced setting"));
  aValue.epEnabledSettings = tControlledSettingsFileV6::FromBits(enabled);
  aValue.epCheckedSettings = tControlledSettingsFileV6::FromBits(checked);
  aValue.epAllowedInputInst = tAnswerInstSetFileV7::FromBits(b[0]);
  aValue.epToneNaming = EnumFromOrd<tToneNamingFileV6>(raw.ToneNaming);
  aValue.epAutoNewQuestionThreshold = b[2];
  aValue.epMaxPlayQuestion = b[3];
  aValue.epAutoNewQuestionDelay = b[4];
  aValue.epAutoReplayQuestionDelay = b[5];
  aValue.epAnswerTimeLimit = raw.AnswerTimeLimit;
  aValue.epAutoEvaluateType = EnumFromOrd<tAutoAnswerFileV6>(raw.AutoEvaluateType);
  aValue.epNoteArticulation = EnumFromOrd<tNoteArticulationFileV6>(raw.NoteArticulation);
  aValue.epMetronomeClickType = EnumFromOrd<tMetronomeClickTypeFileV6>(raw.MetronomeClickType);
  return true;
}

// ---- Element order ---------------------------------------------------------------------------

namespace {

using enum tVisibleElement;

// The default on-screen order of the answer elements for a group of exercises, eight slots padded
// with ewNone.
struct tDefaultOrderRow
{
  std::array<tVisibleElement, 8> Order;
  int Required;  // index of the element ValidityCheck requires
};

// Its required element, at index 6, is ewSolfege.
const tDefaultOrderRow cOrderChord{
    {ewStaff, ewInstToneNames, ewInstToneLadder, ewMicrophone, ewGuitar, ewPiano, ewSolfege, ewMultipleChoice}, 6};
// Shared by rhythm imitation and rhythm reading; the required element at index 6 is ewMicrophone.
const tDefaultOrderRow cOrderRhythm{{ewStaff, ewNone, ewNone, ewNone, ewNone, ewNone, ewMicrophone, ewClap}, 6};
const tDefaultOrderRow cOrderRhythmCorr{{ewStaff, ewNone, ewNone, ewNone, ewNone, ewNone, ewNone, ewMicrophone}, 6};
const tDefaultOrderRow cOrderMelodyDict{
    {ewStaff, ewInstToneNames, ewInstToneLadder, ewNone, ewMicrophone, ewGuitar, ewSolfege, ewPiano}, 6};
const tDefaultOrderRow cOrderChordProg{
    {ewStaff, ewInstToneNames, ewInstToneLadder, ewNone, ewGuitar, ewPiano, ewSolfege, ewMultipleChoice}, 6};
const tDefaultOrderRow cOrderSing{
    {ewStaff, ewInstToneNames, ewInstToneLadder, ewGuitar, ewPiano, ewMultipleChoice, ewSolfege, ewMicrophone}, 6};

// Exercises not named, including the chord, interval and scale identification ones, use the chord
// row. Rhythm dictation shares the chord-progression row.
const tDefaultOrderRow& DefaultOrderRow(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  switch (aExerciseID) {
    case excRhythmImit:
    case excRhythmRead: return cOrderRhythm;
    case excRhythmCorr: return cOrderRhythmCorr;
    case excMelodyDict: return cOrderMelodyDict;
    case excChordProg:
    case excRhythmDict: return cOrderChordProg;
    case excIntvalSing:
    case excMelodyRead:
    case excMelodyImit: return cOrderSing;
    default: return cOrderChord;
  }
}

}  // namespace

// Replaces the whole order with aArray's elements.
void tGUIelementOrder::SetAsArray(const std::vector<tVisibleElement>& aArray)
{
  fItems.clear();
  fItems.reserve(aArray.size());
  for (tVisibleElement e : aArray)
    fItems.push_back(e);
}

// The result keeps the ewNone padding slots of the row.
std::vector<tVisibleElement> tGUIelementOrder::DefaultOrder(tExerciseID aExerciseID)
{
  const auto& row = DefaultOrderRow(aExerciseID).Order;
  return {row.begin(), row.end()};
}

tVisibleElement tGUIelementOrder::RequiredElement(tExerciseID aExerciseID)
{
  const tDefaultOrderRow& row = DefaultOrderRow(aExerciseID);
  return row.Order[size_t(row.Required)];
}

void tGUIelementOrder::SetDefault(tExerciseID aExerciseID)
{
  SetAsArray(DefaultOrder(aExerciseID));
}

// Appends the exercise's required element at the end when the order lacks it; an order that
// already holds it is left alone.
void tGUIelementOrder::ValidityCheck(tExerciseID aExerciseID)
{
  const tVisibleElement required = RequiredElement(aExerciseID);
  if (IndexOf(required) < 0)
    fItems.push_back(required);
}

// Position of the first occurrence, or -1 when absent.
int tGUIelementOrder::IndexOf(tVisibleElement aElement) const
{
  const auto it = std::find(fItems.begin(), fItems.end(), aElement);
  return it == fItems.end() ? -1 : int(it - fItems.begin());
}

// Matches cInstrumentsUpperOnly together with cInstrumentsEither, through the cControlVisible
// pairs.
bool tGUIelementOrder::MayBeUpper(tVisibleElement aElement)
{
  return aElement == ewStaff || aElement == ewGuitar || aElement == ewPiano || aElement == ewSolfege ||
         aElement == ewInstToneNames || aElement == ewInstToneLadder;
}

// Matches cInstrumentsLowerOnly together with cInstrumentsEither, with ewMicrophone standing for
// lsWave.
bool tGUIelementOrder::MayBeLower(tVisibleElement aElement)
{
  return aElement == ewClap || aElement == ewMicrophone || aElement == ewGuitar || aElement == ewPiano ||
         aElement == ewMultipleChoice || aElement == ewSolfege;
}

// Moves the element to the front, the position GetForcedUpperLower treats as the upper slot when
// ordering two forced instruments.
void tGUIelementOrder::SetUpperInstrument(tVisibleElement aElement)
{
  kvAssert(MayBeUpper(aElement), QStringLiteral("Invalid Visible element (Upper)"));
  const int i = IndexOf(aElement);
  if (i >= 0)
    fItems.erase(fItems.begin() + i);
  fItems.insert(fItems.begin(), aElement);
}

// Moves the element to the end, so it ranks after every other element in that comparison.
void tGUIelementOrder::SetLowerInstrument(tVisibleElement aElement)
{
  kvAssert(MayBeLower(aElement), QStringLiteral("Invalid Visible element (Lower)"));
  const int i = IndexOf(aElement);
  if (i >= 0)
    fItems.erase(fItems.begin() + i);
  fItems.push_back(aElement);
}
