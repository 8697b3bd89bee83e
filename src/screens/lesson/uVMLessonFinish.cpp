/*
 * Turns a finished run's statistics into the lesson finish panel's content and carries out the
 * student's choice. PrepareToShow branches into PrepareCourse or PrepareOutsideCourse.
 * PrepareCourse locates the lesson in the active module list from the login user's selection. Both
 * report each navigation option through OnNavOptionConfig, then the header, info text and
 * suggestion through OnLessonFinishConfig. fLesson is set only by PrepareCourse and marks course
 * mode for the click handlers that follow. Each handler may move the selected lesson through
 * ChangeCurrentLesson and then calls CloseLessonFinish, which reapplies the exercise setup, clears
 * fLesson and fires OnCloseLessonFinish.
 */
#include "screens/lesson/uVMLessonFinish.h"

#include "courses/uCourse.h"
#include "engine/uExcBaseStats.h"
#include "exercises/uExcList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <cmath>
#include <exception>

namespace {

using enum tNavigationOptionID;

// The lesson settings read here: the pass score and the lesson a failed student is sent back to.
constexpr int cSettingPassScore = 119;
constexpr int cSettingPriorLesson = 120;

// Null when there is no local user list; PrepareCourse and ChangeCurrentLesson assert on the
// result.
tLoginUser* CurrentLoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

QString Line(int aIndex)
{
  return gProgStr.Lines(aIndex);
}

}  // namespace

// std::nearbyint rounds in the current rounding mode, by default to nearest with ties to even:
// 72.4 gives "72%", 72.5 gives "72%" and 73.5 gives "74%".
QString tVMLessonFinish::PercentText(float aScore)
{
  return QString::number(qint64(std::nearbyint(double(aScore)))) + QLatin1Char('%');
}

// Forwards one option's state to the view; without a handler the option is dropped.
void tVMLessonFinish::NavOption(tNavigationOptionID aOption, bool aVisible, bool aEnabled, const QString& aText,
                                const QString& aTitle)
{
  if (OnNavOptionConfig)
    OnNavOptionConfig(this, aOption, aVisible, aEnabled, aText, aTitle);
}

void tVMLessonFinish::PrepareToShow(tExerciseStatistics* aExerciseStats, bool aIsCourseMode)
{
  // Errors end here and are shown as an exception message, including the runtime_error for a
  // missing selected lesson; OnLessonFinishConfig is then not fired, because it is always the last
  // step.
  try {
    kvAssert(aExerciseStats, QStringLiteral("tVMLessonFinish.PrepareToShow: aExerciseStats not assigned"));
    // Stored before branching, so it is set even when preparing fails later.
    fStats = aExerciseStats;
    const float score = aExerciseStats->TotalScore();
    const QString pct = PercentText(score);
    if (aIsCourseMode)
      PrepareCourse(*aExerciseStats, score, pct);
    else
      PrepareOutsideCourse(*aExerciseStats, score, pct);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMLessonFinish.PrepareToShow"), e);
  }
}

void tVMLessonFinish::PrepareCourse(tExerciseStatistics& aStats, float aScore, const QString& aPct)
{
  // Cleared first, so that if a lookup below fails fLesson stays null and the click handlers treat
  // the panel as outside a course.
  fLesson = nullptr;
  tCourse* course = KorKernel ? KorKernel->ExerciseCourse() : nullptr;
  kvAssert(course, QStringLiteral("tVMLessonFinish.PrepareToShow: KorKernel.ExerciseCourse not assigned"));
  tLoginUser* user = CurrentLoginUser();
  kvAssert(user, QStringLiteral("tVMLessonFinish.PrepareToShow: LoginUser not assigned"));
  int32_t m = 0;
  int32_t l = 0;
  // m and l receive the zero-based module and lesson indices of the user's selection for this
  // exercise.
  if (!user->GetSelectedLesson(KorKernel->ExerciseCourseStructure(), aStats.ExerciseID, m, l))
    throw std::runtime_error("no selected lesson");
  tCourseModuleList* modules = course->GetActiveModuleList();
  kvAssert(modules, QStringLiteral("tVMLessonFinish.PrepareToShow: no active module list"));
  tCourseModule* module = modules->Items(m);
  // With 5 lessons in the module, l = 4 is last in the module; it is last in the course only when
  // m is also the last module.
  const bool lastInModule = l >= module->Count() - 1;
  const bool lastInCourse = m >= modules->Count() - 1 && lastInModule;
  const bool firstLesson = l <= 0;
  fLesson = module->Items(l);
  // There are two thresholds: reaching ResultCorrectLevel passes, and staying below
  // ResultFailLevel fails. With levels 80 and 50, a score of 65 is neither passed nor failed.
  const bool passed = aScore >= aStats.ResultCorrectLevel;
  const bool notFailed = aScore >= aStats.ResultFailLevel;
  const QString passScore = QString::number(fLesson->GetSettingInteger(cSettingPassScore)) + QLatin1Char('%');

  if (OnNavOptionConfig) {
    QString text;
    QString title;
    // The previous lesson defaults to l - 1, and a prior-lesson setting inside this module
    // overrides it. A setting pointing at l itself hides the option but leaves it enabled.
    int32_t prev = l - 1;
    if (!firstLesson) {
      const int32_t prior = fLesson->GetSettingInteger(cSettingPriorLesson);
      if (prior >= 0 && prior < module->Count())
        prev = prior;
      // Texts show one-based numbers, so prev = 2 appears as lesson 3.
      text = OSFormat(Line(4326), {prev + 1});
      title = AccidentalSignsForDisplay(module->Items(prev)->GetNumberedTitle());
    }
    NavOption(noiPreviousLesson, !firstLesson && prev != l, !firstLesson, text, title);
    NavOption(noiRepeat, true, true, OSFormat(Line(4328), {l + 1}),
              AccidentalSignsForDisplay(fLesson->GetNumberedTitle()));
    text.clear();
    title.clear();
    // At a module's end the next option names the following module's title instead of a lesson.
    // After the course's last lesson it stays hidden with empty texts.
    if (!lastInCourse) {
      if (lastInModule) {
        text = Line(4331);
        title = modules->Items(m + 1)->GetTitle();
      } else {
        text = OSFormat(Line(4330), {l + 2});
        title = AccidentalSignsForDisplay(module->Items(l + 1)->GetNumberedTitle());
      }
    }
    // Next is disabled after a failing score, so a failed student cannot move ahead from here.
    NavOption(noiNextLesson, !lastInCourse, !lastInCourse && notFailed, text, title);
  }

  // The default header holds the score word, the percentage and the one-based lesson number; two
  // of the branches below replace it.
  QString header = OSFormat(Line(4324), {gProgStr.GetScoreString(aScore, aStats.ResultFailLevel), aPct, l + 1});
  QString info;
  tNavigationOptionID suggestion;
  // Order matters. A pass on the course's last lesson suggests repeating, and a pass elsewhere
  // suggests next. A middling score suggests repeating, as does any non-pass on the first lesson,
  // which has no previous one. Only a failing score on a later lesson sends the student back.
  if (passed && lastInCourse) {
    suggestion = noiRepeat;
    header = Line(4322);
    info = Line(4312);
  } else if (passed) {
    suggestion = noiNextLesson;
    info = Line(4314);
  } else if (notFailed || firstLesson) {
    suggestion = noiRepeat;
    info = OSFormat(Line(4318), {passScore});
  } else {
    suggestion = noiPreviousLesson;
    header = OSFormat(Line(4320), {aPct, l + 1, Line(4321)});
    info = OSFormat(Line(4316), {passScore});
  }
  // Remembered for DoBackClicked, which applies this suggestion when the student leaves through
  // Home.
  fSuggestedOption = suggestion;
  if (OnLessonFinishConfig)
    OnLessonFinishConfig(this, &aStats, suggestion, header, info);
}

// Outside a course there are no lessons to move between: previous and next are hidden, and repeat
// and edit-setup are offered.
void tVMLessonFinish::PrepareOutsideCourse(tExerciseStatistics& aStats, float aScore, const QString& aPct)
{
  fLesson = nullptr;
  NavOption(noiPreviousLesson, false, false, QString(), QString());
  NavOption(noiNextLesson, false, false, QString(), QString());
  NavOption(noiRepeat, true, true, Line(4338), QString());
  NavOption(noiEditExerciseSetup, true, true, Line(4339), QString());
  const QString header = gProgStr.GetScoreString(aScore, aStats.ResultFailLevel) + QStringLiteral(" - ") +
                         OSFormat(Line(4345), {aPct, gProgStr.ExerciseTitle(aStats.ExerciseID)});
  QString info;
  tNavigationOptionID suggestion;
  // Passing and failing both suggest changing the setup; only a score between the two levels
  // suggests repeating.
  if (aScore >= aStats.ResultCorrectLevel) {
    info = Line(4341);
    suggestion = noiEditExerciseSetup;
  } else if (aScore >= aStats.ResultFailLevel) {
    info = Line(4342);
    suggestion = noiRepeat;
  } else {
    info = Line(4343);
    suggestion = noiEditExerciseSetup;
  }
  fSuggestedOption = suggestion;
  if (OnLessonFinishConfig)
    OnLessonFinishConfig(this, &aStats, suggestion, header, info);
}

void tVMLessonFinish::ChangeCurrentLesson(tNavigationOptionID aOption, bool /*aSilentMode*/)
{
  // Acts only in course mode; outside a course fLesson is null and nothing changes.
  if (!fLesson)
    return;
  try {
    tCourse* course = KorKernel ? KorKernel->ExerciseCourse() : nullptr;
    kvAssert(course, QStringLiteral("tVMLessonFinish.ChangeCurrentLesson: KorKernel.ExerciseCourse not assigned"));
    tLoginUser* user = CurrentLoginUser();
    kvAssert(user, QStringLiteral("tVMLessonFinish.ChangeCurrentLesson: LoginUser not assigned"));
    bool changed = false;
    // Only next and previous move the selection. Repeat, back and edit-setup leave changed false,
    // so nothing is saved. The previous move passes the same prior-lesson setting that
    // PrepareCourse used for the option's text.
    if (aOption == noiNextLesson)
      changed = user->SafeIncrementSelectedLesson(KorKernel->ExerciseCourseStructure());
    else if (aOption == noiPreviousLesson)
      changed = user->SafePriorSelectedLesson(KorKernel->ExerciseCourseStructure(),
                                              fLesson->GetSettingInteger(cSettingPriorLesson));
    if (changed)
      KorKernel->SaveLoginUser(true, true, false, QStringLiteral("tVMLessonFinish.ChangeCurrentLesson"));
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMLessonFinish.ChangeCurrentLesson"), e);
  }
}

void tVMLessonFinish::CloseLessonFinish(tNavigationOptionID aOption)
{
  // Read before fLesson is cleared. Course mode reapplies the course's setup; otherwise the
  // selected setup preset is applied.
  const bool inCourse = fLesson != nullptr;
  if (KorKernel) {
    if (inCourse)
      KorKernel->ApplySetupFromCourse(false);
    else
      KorKernel->ApplySelectedExSetupPreset();
  }
  // Cleared before the close event, so the handler already sees Lesson() as null.
  fLesson = nullptr;
  if (OnCloseLessonFinish)
    OnCloseLessonFinish(this, aOption);
  // For repeat, the exercise is set active again only after the panel's close event has run.
  if (aOption == noiRepeat && KorKernel && KorKernel->Exercises())
    KorKernel->Exercises()->SetSelectedState(tExerciseState::esSelectedActive);
}

void tVMLessonFinish::DoBackClicked()
{
  // Home applies the suggested move: a suggestion of next or previous lesson changes the
  // selection, while repeat or edit-setup leaves it. ChangeCurrentLesson catches its own errors.
  ChangeCurrentLesson(fSuggestedOption, true);
  try {
    CloseLessonFinish(noiBackClicked);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMLessonFinish.DoBackClicked"), e);
  }
}

void tVMLessonFinish::DoNextLessonClicked()
{
  try {
    // Outside a course the same button leads to editing the exercise setup.
    if (fLesson) {
      ChangeCurrentLesson(noiNextLesson, false);
      CloseLessonFinish(noiNextLesson);
    } else {
      CloseLessonFinish(noiEditExerciseSetup);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMLessonFinish.DoNextLessonClicked"), e);
  }
}

void tVMLessonFinish::DoPreviousLessonClicked()
{
  try {
    // Previous only exists in a course; without a lesson nothing is changed or closed.
    if (!fLesson) {
      kvWarnInternal(QStringLiteral("tVMLessonFinish.DoPreviousLessonClicked: fLesson not assigned"));
      return;
    }
    ChangeCurrentLesson(noiPreviousLesson, false);
    CloseLessonFinish(noiPreviousLesson);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMLessonFinish.DoPreviousLessonClicked"), e);
  }
}

void tVMLessonFinish::DoRepeatLessonClicked()
{
  try {
    CloseLessonFinish(noiRepeat);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMLessonFinish.DoRepeatLessonClicked"), e);
  }
}
