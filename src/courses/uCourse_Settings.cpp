// Lesson settings by setting id (96 to 159), as the lesson editor lists them: some ids stand for
// fields of the lesson, most for a controlled setting of the setup's permissions, either its
// state (tControlSettingState) or its integer value.

#include "courses/uCourse.h"

#include "foundation/uOSDialogs.h"
#include "setup/uExSetup.h"

namespace {

// One row of the id table below: Form says whether the id addresses the setting's state (sfState)
// or its integer value (sfValue), and GetSettingInteger and SetSettingInteger branch on it.
enum class tSettingForm : uint8_t { sfNone, sfState, sfValue };

struct tSettingIDEntry
{
  int ID;
  tControlledSetting Setting;
  tSettingForm Form;
};

using enum tControlledSetting;
// Ids that address controlled settings of the setup's permissions. A setting can appear twice,
// once per form, as 105 and 106 do for lsAutoNewQuestion. Each id appears once, so the first match
// FindPermissionID finds is the only one. Ids found neither here nor in the constants below, such
// as 122 or 140, are not offered by GetAvailableSettings.
constexpr tSettingIDEntry cPermissionIDs[] = {
    {105, lsAutoNewQuestion, tSettingForm::sfState},
    {106, lsAutoNewQuestion, tSettingForm::sfValue},
    {107, lsAutoNewQuestionDelay, tSettingForm::sfValue},
    {108, lsAutoNewQuestionThreshold, tSettingForm::sfValue},
    {109, lsAutoReplayQuestion, tSettingForm::sfState},
    {110, lsAutoReplayQuestionDelay, tSettingForm::sfValue},
    {111, lsMaxPlayQuestion, tSettingForm::sfState},
    {112, lsMaxPlayQuestion, tSettingForm::sfValue},
    {113, lsAnswerTimeLimit, tSettingForm::sfState},
    {114, lsAnswerTimeLimit, tSettingForm::sfValue},
    {115, lsAutoAnswer, tSettingForm::sfState},
    {116, lsAutoAnswer, tSettingForm::sfValue},
    {121, lsShowEvalEachQuestion, tSettingForm::sfState},
    {123, lsToneNaming, tSettingForm::sfState},
    {124, lsToneNaming, tSettingForm::sfValue},
    {125, lsMetronome, tSettingForm::sfState},
    {126, lsMetronome, tSettingForm::sfValue},
    {127, lsPlayQuestionWithMetro, tSettingForm::sfState},
    {128, lsTempo, tSettingForm::sfState},
    {129, lsPlayCountIn, tSettingForm::sfState},
    {130, lsCountInPos, tSettingForm::sfValue},
    {131, lsCountInBars, tSettingForm::sfValue},
    {132, lsShowFirstTone, tSettingForm::sfState},
    {133, lsPlayFirstTone, tSettingForm::sfState},
    {134, lsShowClaps, tSettingForm::sfState},
    {135, lsShowPitchCurve, tSettingForm::sfState},
    {136, lsEvaluateLength, tSettingForm::sfState},
    {137, lsPlayToneOnClick, tSettingForm::sfState},
    {138, lsVoiceSoloing, tSettingForm::sfState},
    {141, lsMultipleChoice, tSettingForm::sfState},
    {142, lsPiano, tSettingForm::sfState},
    {143, lsGuitar, tSettingForm::sfState},
    {144, lsStaff, tSettingForm::sfState},
    {145, lsSolfege, tSettingForm::sfState},
    {146, lsInstToneNames, tSettingForm::sfState},
    {147, lsInstToneLadder, tSettingForm::sfState},
    {148, lsMidiIn, tSettingForm::sfState},
    {149, lsWave, tSettingForm::sfState},
};

// Ids for fields and options of the lesson itself. Callers handle them in their switch and if
// branches once the table lookup has failed.
constexpr int cIDQuestions = 102;
constexpr int cIDSupplemental = 103;
constexpr int cIDAdaptive = 104;
constexpr int cIDFailLevel = 118;
constexpr int cIDCorrectLevel = 119;
constexpr int cIDFallback = 120;
// 137 is also a table id, for lsPlayToneOnClick. Its checked state is the opposite of the
// permission's, in both GetSettingChecked and SetSettingChecked.
constexpr int cIDInvertedChecked = 137;
constexpr int cIDSaveVoiceList = 139;

// A linear scan of the table. It returns null for any id that is not in it, which sends the
// callers on to the lesson's own ids.
const tSettingIDEntry* FindPermissionID(int aID)
{
  for (const tSettingIDEntry& entry : cPermissionIDs)
    if (entry.ID == aID)
      return &entry;
  return nullptr;
}

}  // namespace

// Every permission-backed id goes through here, so getting or setting one needs an exercise setup.
// The assert fires when fExSetup is null, before it is dereferenced.
tExPermissions& tCourseLesson::Permissions() const
{
  kvAssert(fExSetup != nullptr, QStringLiteral("tCourseLesson: the setting needs an exercise setup"));
  return fExSetup->Permissions();
}

// Id 100 is offered even without a setup. With a setup come the lesson-field ids, then 104 for the
// chord, interval, chord inversion, scale and chord progression exercises only, then each table id
// whose setting the permissions mark available. Example: a chord identification lesson whose
// permissions make only lsPiano available gives {100, 101, 102, 103, 104, 117, 118, 119, 120, 139,
// 142}.
tLessonSettingIDs tCourseLesson::GetAvailableSettings() const
{
  tLessonSettingIDs result{100};
  if (!fExSetup)
    return result;
  result = result + tLessonSettingIDs{101,          cIDQuestions,    cIDSupplemental, 117,
                                      cIDFailLevel, cIDCorrectLevel, cIDFallback,     cIDSaveVoiceList};
  using enum tExerciseID;
  const tExerciseID exercise = GetExerciseID();
  if (exercise == excChordId || exercise == excIntvalId || exercise == excChordInv || exercise == excScaleId ||
      exercise == excChordProg)
    result.Include(cIDAdaptive);
  const tExPermissions& permissions = fExSetup->Permissions();
  for (const tSettingIDEntry& entry : cPermissionIDs)
    if (permissions.GetAvailable(entry.Setting))
      result.Include(entry.ID);
  return result;
}

// Out-of-range ids are refused before the whole set is built.
bool tCourseLesson::GetSettingAvailable(int aID) const
{
  if (!tLessonSettingIDs::InRange(aID))
    return false;
  return GetAvailableSettings().Contains(aID);
}

// The hidden set is rebuilt from empty on each call, so raising the level can unhide ids. Level 5
// hides {121, 139}; level 4 or lower also hides {127, 129}; level 6 or higher hides none.
void tCourseLesson::SetHiddenSettingsLevel(int aLevel)
{
  fHiddenSettings = tLessonSettingIDs();
  if (aLevel <= 5)
    fHiddenSettings = fHiddenSettings + tLessonSettingIDs{121, cIDSaveVoiceList};
  if (aLevel <= 4)
    fHiddenSettings = fHiddenSettings + tLessonSettingIDs{127, 129};
}

// What the editor shows: the available ids minus those hidden by SetHiddenSettingsLevel.
tLessonSettingIDs tCourseLesson::GetVisibleSettings() const
{
  return GetAvailableSettings() - fHiddenSettings;
}

// Returns false and leaves aSetting untouched for ids outside the table. Both forms map to the
// same setting, so 111 and 112 each give lsMaxPlayQuestion.
bool tCourseLesson::SettingIDToControlledSetting(int aID, tControlledSetting& aSetting)
{
  const tSettingIDEntry* entry = FindPermissionID(aID);
  if (!entry)
    return false;
  aSetting = entry->Setting;
  return true;
}

// Table ids read the permission's checked flag whatever their form. Example: if lsPlayToneOnClick
// is checked, id 137 reports false. Lesson ids other than 104 and 139 assert here and give false.
bool tCourseLesson::GetSettingChecked(int aID) const
{
  if (const tSettingIDEntry* entry = FindPermissionID(aID)) {
    const bool checked = Permissions().GetChecked(entry->Setting);
    return aID == cIDInvertedChecked ? !checked : checked;
  }
  if (aID == cIDAdaptive)
    return HasOption(tLessonOption::loAdaptiveQuestions);
  if (aID == cIDSaveVoiceList)
    return HasOption(tLessonOption::loSaveVoiceList);
  kvAssert(false, QStringLiteral("tCourseLesson.GetSettingChecked: Unknown ID"));
  return false;
}

// Writes to the same places GetSettingChecked reads, and inverts 137 again, so a value written
// reads back unchanged.
void tCourseLesson::SetSettingChecked(int aID, bool aValue)
{
  if (const tSettingIDEntry* entry = FindPermissionID(aID)) {
    Permissions().SetChecked(entry->Setting, aID == cIDInvertedChecked ? !aValue : aValue);
    return;
  }
  if (aID == cIDAdaptive) {
    SetOption(tLessonOption::loAdaptiveQuestions, aValue);
    return;
  }
  if (aID == cIDSaveVoiceList) {
    SetOption(tLessonOption::loSaveVoiceList, aValue);
    return;
  }
  kvAssert(false, QStringLiteral("tCourseLesson.SetSettingChecked: Unknown ID"));
}

// For table ids the form chooses the source: 105 gives the ordinal of lsAutoNewQuestion's state,
// 106 its integer value. Lesson fields are returned widened to int32_t; an unknown id asserts and
// gives -1.
int32_t tCourseLesson::GetSettingInteger(int aID) const
{
  if (const tSettingIDEntry* entry = FindPermissionID(aID)) {
    if (entry->Form == tSettingForm::sfState)
      return Ord(Permissions().GetState(entry->Setting));
    return Permissions().GetIntegerValue(entry->Setting);
  }
  switch (aID) {
    case cIDQuestions: return fQuestionsInLesson;
    case cIDSupplemental: return fSupplementalQuestions;
    case cIDFailLevel: return fResultFailLevel;
    case cIDCorrectLevel: return fResultCorrectLevel;
    case cIDFallback: return fFallbackLesson;
    default: break;
  }
  kvAssert(false, QStringLiteral("tCourseLesson.GetSettingInteger: Unknown ID"));
  return -1;
}

void tCourseLesson::SetSettingInteger(int aID, int32_t aValue)
{
  if (const tSettingIDEntry* entry = FindPermissionID(aID)) {
    // A state id takes an ordinal from 0 up to that of cssForcedOff. The assert checks this before
    // the ordinal is turned back into a tControlSettingState.
    if (entry->Form == tSettingForm::sfState) {
      kvAssert(aValue >= 0 && aValue <= Ord(tControlSettingState::cssForcedOff),
               QStringLiteral("tCourseLesson.SetSettingInteger: state out of range"));
      Permissions().SetState(entry->Setting, EnumFromOrd<tControlSettingState>(aValue));
    } else {
      Permissions().SetIntegerValue(entry->Setting, aValue);
    }
    return;
  }
  // The cast narrows each lesson field to its own width (uint16_t, uint8_t, int16_t). For 102,
  // 103, 118 and 119 the ranges from GetSettingIntegerMin and GetSettingIntegerMax fit within
  // these widths. The question count goes through SetQuestionsInLesson; the other fields are
  // assigned directly.
  switch (aID) {
    case cIDQuestions: SetQuestionsInLesson(uint16_t(aValue)); return;
    case cIDSupplemental: fSupplementalQuestions = uint16_t(aValue); return;
    case cIDFailLevel: fResultFailLevel = uint8_t(aValue); return;
    case cIDCorrectLevel: fResultCorrectLevel = uint8_t(aValue); return;
    case cIDFallback: fFallbackLesson = int16_t(aValue); return;
    default: break;
  }
  kvAssert(false, QStringLiteral("tCourseLesson.SetSettingInteger: Unknown ID"));
}

// Table ids take their upper bounds from the permissions. Questions, supplemental questions and
// both result levels top out at 100.
int32_t tCourseLesson::GetSettingIntegerMax(int aID) const
{
  if (const tSettingIDEntry* entry = FindPermissionID(aID))
    return Permissions().IntegerMaxValue(entry->Setting);
  if (aID == cIDQuestions || aID == cIDSupplemental || aID == cIDFailLevel || aID == cIDCorrectLevel)
    return 100;
  kvAssert(false, QStringLiteral("tCourseLesson.GetSettingIntegerMax: Unknown ID"));
  return -1;
}

// Lower bounds: at least 1 question, 0 for supplemental questions and both levels, and -1 for the
// fallback lesson.
int32_t tCourseLesson::GetSettingIntegerMin(int aID) const
{
  if (const tSettingIDEntry* entry = FindPermissionID(aID))
    return Permissions().IntegerMinValue(entry->Setting);
  switch (aID) {
    case cIDQuestions: return 1;
    case cIDSupplemental:
    case cIDFailLevel:
    case cIDCorrectLevel: return 0;
    case cIDFallback: return -1;
    default: break;
  }
  kvAssert(false, QStringLiteral("tCourseLesson.GetSettingIntegerMin: Unknown ID"));
  return -1;
}
