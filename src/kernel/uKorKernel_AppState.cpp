// Application-state reports to usage analytics and the exercise part of the diagnostic context.

#include "kernel/uKorKernel.h"

#include "courses/uCourse.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uAnalytics.h"
#include "setup/uExSetupPresets.h"
#include "users/uCourseMode.h"
#include "users/uLogin.h"

#include <cmath>

namespace {

// Returns null when gLocalUsers is unset, so each caller here must handle having no login user.
tLoginUser* LoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

// One analytics record per exercise kind: Name is the reported exercise title and Group is the
// family it is reported under. An empty Group means the kind belongs to no family.
struct tExerciseAnalytics
{
  const char* Name;
  const char* Group;
};

// Entries are found by position through tExerciseID, so their order must follow that enum. Adding
// a kind needs a new entry at the matching place. "Mixed" is the only entry with an empty group.
const tEnumArray<tExerciseID, tExerciseAnalytics> cExerciseAnalytics{tExerciseAnalytics{"Mixed", ""},
                                                                     tExerciseAnalytics{"ChordId", "Chords"},
                                                                     tExerciseAnalytics{"IntvalId", "Intervals"},
                                                                     tExerciseAnalytics{"IntvalComp", "Intervals"},
                                                                     tExerciseAnalytics{"RhythmImit", "Rhythms"},
                                                                     tExerciseAnalytics{"RhythmRead", "Rhythms"},
                                                                     tExerciseAnalytics{"RhythmCorr", "Rhythms"},
                                                                     tExerciseAnalytics{"ChordInv", "Chords"},
                                                                     tExerciseAnalytics{"ScaleId", "Scales"},
                                                                     tExerciseAnalytics{"MelodyDict", "Melodies"},
                                                                     tExerciseAnalytics{"ChordProg", "Chords"},
                                                                     tExerciseAnalytics{"RhythmDict", "Rhythms"},
                                                                     tExerciseAnalytics{"IntvalSing", "Intervals"},
                                                                     tExerciseAnalytics{"MelodyRead", "Melodies"},
                                                                     tExerciseAnalytics{"MelodyImit", "Melodies"}};

// The analytics name of the selected preset of the login user for a kind; empty without one.
QString PresetAnalyticsName(tLoginUser& aUser, tExerciseID aExerciseID)
{
  // Without a presets object, or without a selected preset for this kind, the result is an empty
  // string instead of a failure.
  tCustomExSetupPresets* presets = aUser.CustomExPresets();
  const tExSetupPreset* preset = presets ? presets->GetSelected(aExerciseID) : nullptr;
  return preset ? preset->GetPresetNameAnalytics() : QString();
}

}  // namespace

QString tKorKernel::ExerciseAnalyticsName(tExerciseID aExerciseID)
{
  // The Latin-1 name is turned into a QString on each call. Nothing is cached.
  return QLatin1String(cExerciseAnalytics[aExerciseID].Name);
}

QString tKorKernel::ExerciseAnalyticsGroup(tExerciseID aExerciseID)
{
  return QLatin1String(cExerciseAnalytics[aExerciseID].Group);
}

// Maps a course-type ordinal to its reported name. Values below 0 or above 12 give an empty
// string. For example, 7 takes the default branch and gives "Edition4" (7 - 3).
QString tKorKernel::CourseTypeAnalyticsName(int aCourseTypeOrdinal)
{
  switch (aCourseTypeOrdinal) {
    case 0: return QStringLiteral("Standard");
    case 1: return QStringLiteral("Edition1");
    case 2: return QStringLiteral("PersonalAssignment");
    case 3: return QStringLiteral("OwnChoice");
    case 4: return QStringLiteral("ClassAssignment");
    default:
      // Editions 2 to 9 follow the four kinds of course.
      return aCourseTypeOrdinal >= 5 && aCourseTypeOrdinal <= 12
                 ? QStringLiteral("Edition%1").arg(aCourseTypeOrdinal - 3)
                 : QString();
  }
}

void tKorKernel::AppStateChanged(tAppStateChanged aState)
{
  // A null sink means nothing is reported, and the state info is not built.
  tAnalyticsSink* sink = AnalyticsSink();
  if (!sink)
    return;
  // The program's analytics object reports only while it is enabled.
  if (gAnalytics && sink == gAnalytics.get() && !gAnalytics->Enabled())
    return;
  sink->AppStateChanged(aState, GetAppStateInfo(aState));
}

// Only the four exercise states and the settings state carry data. Any other state is sent with a
// default-built tAppStateInfo.
tAppStateInfo tKorKernel::GetAppStateInfo(tAppStateChanged aState)
{
  using enum tAppStateChanged;
  switch (aState) {
    case ascExerciseSetup:
    case ascExerciseBegin:
    case ascExerciseFinish:
    case ascExerciseEnd: return GetAppStateInfoExercise(aState);
    case ascSettings: return GetAppStateInfoSettings(aState);
    default: return tAppStateInfo{};
  }
}

tAppStateInfo tKorKernel::GetAppStateInfoExercise(tAppStateChanged aState)
{
  using enum tExSetupSource;
  tAppStateInfo info;
  // The exercise defaults are set before the early return. With no exercise list or no selection,
  // the report still has the exercise fields, but with default values.
  info.AppStateExerciseDefault();
  tExcBase* selected = fExercises ? fExercises->Selected() : nullptr;
  if (!selected)
    return info;
  tAppStateInfoExercise& ex = info.Exercise;
  const tExerciseID kind = selected->ExerciseID();
  ex.ExerciseTitle = ExerciseAnalyticsName(kind);
  ex.ExerciseGroup = ExerciseAnalyticsGroup(kind);
  if (tLoginUser* user = LoginUser()) {
    tCourseMode& mode = user->CourseMode();
    // Course fields are filled only when a login user exists. Without one, only the title, the
    // group and the finish results are set.
    switch (mode.ExSetupSource()) {
      case ceNotSet: ex.CourseType = QStringLiteral("No Activity"); break;
      case ceCustomized:
        ex.CourseType = QStringLiteral("Customized");
        ex.CourseTitle = QStringLiteral("Customized exercise");
        // A customized exercise has no course or lesson, so fixed values are reported: id 0, and
        // -1 for module and lesson. QuestionsAsked here counts the questions answered so far, not
        // a lesson total.
        ex.CourseId = 0;
        ex.LessonTitle = gProgStr[5264];
        ex.ModuleNumber = -1;
        ex.LessonNumber = -1;
        ex.QuestionsAsked = selected->Stats().QuestionsAnswered;
        ex.CustomizedPresetName = PresetAnalyticsName(*user, kind);
        break;
      case ceCourse: {
        if (const tCourseState* state = mode.SelectedCourse())
          ex.CourseType = CourseTypeAnalyticsName(Ord(state->CourseType()));
        if (fExerciseCourse) {
          ex.CourseTitle = fExerciseCourse->Header().GetTitle();
          ex.CourseId = fExerciseCourse->Header().GetUniqueCourseID();
        }
        // The exercise's own lesson is preferred, but only if it really is a tCourseLesson.
        // Otherwise the kernel's fCurrentLesson is used. If neither exists, only the lesson title
        // says so.
        const tCourseLesson* lesson = dynamic_cast<const tCourseLesson*>(selected->CurrentLesson());
        if (!lesson)
          lesson = fCurrentLesson;
        if (lesson) {
          ex.LessonTitle = lesson->GetTitle();
          ex.ModuleNumber = lesson->ModuleIndex();
          ex.LessonNumber = lesson->LessonIndex();
          ex.QuestionsAsked = lesson->QuestionCount();
        } else
          ex.LessonTitle = QStringLiteral("No Lesson");
        break;
      }
      default: break;
    }
  }
  // Results are added only at finish or end. Setup and begin reports leave them at their defaults.
  if (aState == tAppStateChanged::ascExerciseFinish || aState == tAppStateChanged::ascExerciseEnd) {
    const tExerciseStatistics& stats = selected->Stats();
    ex.Finished = stats.IsLastQuestionAnswered();
    ex.QuestionsAnswered = stats.QuestionsAnswered;
    // nearbyint follows the current rounding mode. Under the default mode a score of 7.5 becomes 8
    // and 6.5 becomes 6.
    ex.TotalScore = int32_t(std::nearbyint(stats.TotalScore()));
  }
  return info;
}

tAppStateInfo tKorKernel::GetAppStateInfoSettings(tAppStateChanged /*aState*/)
{
  tAppStateInfo info;
  // The settings report holds the output kind, the answer input (clap pad or microphone), the
  // current callback delay, and the developer input-latency value for aipNotSet.
  info.AppStateSettings(GetLatencyCompensateType() == tLatencyCompensateType::lctBuiltin ? QStringLiteral("Builtin")
                                                                                         : QStringLiteral("Bluetooth"),
                        IsClapControlActive() ? QStringLiteral("Rhythm Tapping") : QStringLiteral("Mic"),
                        GetLatencyCompensate(),
                        gDeveloperSettings.GetInputLatencyCompensation(tAnswerInputMethod::aipNotSet));
  return info;
}

QString tKorKernel::GetDiagnosticInfo()
{
  using enum tExSetupSource;
  // Works through the global KorKernel, so it can be called with no kernel at hand. It returns an
  // empty string if any part is missing.
  tKorKernel* kernel = KorKernel;
  tLoginUser* user = LoginUser();
  // A selected index below 1 gives no text. This includes index 0, which is the "Mixed" position
  // in the analytics table.
  if (!kernel || !user || !kernel->fExercises || kernel->fExercises->SelectedIndex() < 1)
    return QString();
  const int kind = kernel->fExercises->SelectedIndex();
  // For example, index 3 in a course at module index 0 and lesson index 2 gives "Ex3_Custm_1.3".
  QString text = QStringLiteral("Ex") + QString::number(kind);
  switch (user->CourseMode().ExSetupSource()) {
    case ceNotSet: text += QStringLiteral("_NotSet"); break;
    case ceCustomized:
      text += QStringLiteral("_CustmEx");
      // "_P_" is added whenever a presets object exists, even if no preset is selected and the
      // name part is empty.
      if (user->CustomExPresets())
        text += QStringLiteral("_P_") + PresetAnalyticsName(*user, tExerciseID(kind));
      break;
    case ceCourse:
      // Unlike the analytics report, only the kernel's fCurrentLesson is looked at here. The
      // one-based numbers come from adding 1 to the zero-based indexes.
      if (const tCourseLesson* lesson = kernel->fCurrentLesson)
        text += OSFormat(QStringLiteral("_Custm_%d.%d"), {lesson->ModuleIndex() + 1, lesson->LessonIndex() + 1});
      else
        text += QStringLiteral("_NoLesson");
      break;
    default: break;
  }
  return text;
}
