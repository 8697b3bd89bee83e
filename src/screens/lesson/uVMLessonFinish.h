#pragma once
// The lesson finish's view model: after a lesson ends it decides, from the run's statistics and
// the lesson's place in the course, the score texts, which of previous / repeat / next lesson to
// offer and which to suggest; a choice moves the login user's selected lesson and closes the
// panel through OnCloseLessonFinish (the main window's DoCloseLessonFinish).
//
// Main thread only; needs the kernel (KorKernel) and a login user.

#include "foundation/uBasicDef.h"
#include "kernel/iMainWindowServices.h"

#include <QString>

#include <functional>

class tCourseLesson;
class tExerciseStatistics;

// (sender, option, visible, enabled, the option's text, the title of the lesson it leads to)
using tNavigationOptionConfig =
    std::function<void(tSender aSender, tNavigationOptionID aNavOption, bool aVisible, bool aEnabled,
                       const QString& aOptionText, const QString& aOptionLessonTitle)>;
// (sender, statistics, suggested option, header, info text)
using tLessonFinishConfig =
    std::function<void(tSender aSender, tExerciseStatistics* aExerciseStats, tNavigationOptionID aSuggestedOption,
                       const QString& aInfoHeader, const QString& aInfoText)>;
using tLessonFinishClose = std::function<void(tSender aSender, tNavigationOptionID aNavigationChoice)>;

class tVMLessonFinish
{
public:
  tVMLessonFinish() = default;
  tVMLessonFinish(const tVMLessonFinish&) = delete;
  tVMLessonFinish& operator=(const tVMLessonFinish&) = delete;

  // Decides everything and reports it through OnNavOptionConfig (the options) and
  // OnLessonFinishConfig (the texts and the suggestion).
  void PrepareToShow(tExerciseStatistics* aExerciseStats, bool aIsCourseMode);
  // Home: the suggested move (next or previous lesson) is applied to the user's selection.
  void DoBackClicked();
  // In a course the next lesson; outside one the exercise setup.
  void DoNextLessonClicked();
  // Outside a course: an internal warning, the panel stays.
  void DoPreviousLessonClicked();
  void DoRepeatLessonClicked();
  // Moves the login user's selected lesson for noiNextLesson and noiPreviousLesson; a change is
  // saved.
  void ChangeCurrentLesson(tNavigationOptionID aOption, bool aSilentMode);

  // The finished lesson while the panel shows (nullptr outside a course).
  tCourseLesson* Lesson() const { return fLesson; }
  tNavigationOptionID SuggestedOption() const { return fSuggestedOption; }

  tNavigationOptionConfig OnNavOptionConfig;
  tLessonFinishConfig OnLessonFinishConfig;
  tLessonFinishClose OnCloseLessonFinish;

  // The percentage text: the rounded score and "%" without a blank.
  static QString PercentText(float aScore);

private:
  void PrepareCourse(tExerciseStatistics& aStats, float aScore, const QString& aPct);
  void PrepareOutsideCourse(tExerciseStatistics& aStats, float aScore, const QString& aPct);
  void NavOption(tNavigationOptionID aOption, bool aVisible, bool aEnabled, const QString& aText,
                 const QString& aTitle);
  void CloseLessonFinish(tNavigationOptionID aOption);

  tCourseLesson* fLesson = nullptr;
  tNavigationOptionID fSuggestedOption = tNavigationOptionID::noiRepeat;
  // The statistics given to PrepareToShow, for the configuration event.
  tExerciseStatistics* fStats = nullptr;
};
