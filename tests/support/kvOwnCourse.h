#pragma once
// A lesson begun in a course of its own, as a teacher's course assigned to the user brings it:
// for the tests of the kernel and the exercise screen (header only; include it only where the
// kernel is linked).

#include "courses/uCourse.h"
#include "exercises/uExcList.h"
#include "kernel/uKorKernel.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "setup/uExSetup.h"
#include "users/uCourseMode.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace kvOwnCourse {

enum class tBegun : uint8_t { Begun, CourseNotSaved, KindNotSelected };

inline const char* BegunText(tBegun aBegun)
{
  switch (aBegun) {
    case tBegun::Begun: return "begun";
    case tBegun::CourseNotSaved: return "the course was not saved";
    case tBegun::KindNotSelected: return "the kind did not become the selected one";
  }
  return "?";
}

// aLesson (a new lesson of aKind when null) as the one lesson of a course saved at aPath, that
// course assigned to the user, logged in, aKind selected and active. A copy of another course's
// lesson still plays that course's tunes: they come into this course, as the course editor's
// import brings them (a course file holds the tunes its lessons play, and a course without them
// is not saved).
inline tBegun BeginInOwnCourse(tKorKernel& aKernel, tCourseMode& aMode, tExerciseID aKind, const QString& aPath,
                               std::unique_ptr<tCourseLesson> aLesson = nullptr)
{
  aKernel.SetMode(0, false, false);
  tCourse course;
  course.Header().InitNewCourse("Teacher");
  course.GetModuleList(tExerciseID::excNone)
      .AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("Module")));
  std::unique_ptr<tCourseLesson> lesson = aLesson ? std::move(aLesson) : tCourseLesson::CreateForExercise(aKind);
  lesson->SetTitle("Lesson");
  lesson->SetModuleIndex(0);
  if (tExSetupBase::ExSetupHasScores(lesson->ExSetup())) {
    tLessonScoreRefList& references = lesson->ExSetup()->AsScoreLib()->ScoreReferenceList();
    tScoreList tunes(false);
    for (int r = 0; r < references.Count(); ++r)
      if (tLibScore* tune = references[r]->Score())
        tunes.Add(course.AddScoreCopy(tune));
    references.ReplaceScores(tunes);
  }
  course.AddLesson(std::move(lesson));
  if (!course.SaveToFile(aPath, tLessonVersion::lv71))
    return tBegun::CourseNotSaved;
  aMode.SetUserAssignedCourse(aPath);
  aKernel.AfterLogin();
  aKernel.SetMode(Ord(aKind), true, true);
  if (aKernel.Exercises()->SelectedIndex() != Ord(aKind))
    return tBegun::KindNotSelected;
  aKernel.Exercises()->SetSelectedState(tExerciseState::esSelectedActive);
  return tBegun::Begun;
}

}  // namespace kvOwnCourse
