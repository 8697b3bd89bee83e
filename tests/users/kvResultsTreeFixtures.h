/*
 * Builds result records and course structures directly from compact descriptions, so tests can set
 * up results trees without loading files. AddResult turns a tResultShape into a tResultInfo and
 * passes its ownership to the target list. AddQuestionItem appends per-question tallies to an
 * existing result. MakeCourse creates a course whose modules and lessons are numbered from one,
 * filed either under one exercise or under the mixed-mode key.
 */
#pragma once
// Results and course structures written by hand for the results-tree, merged-view and report
// tests.

#include "users/uResultsTree.h"

#include <QString>

#include <memory>

// One result; the list that receives it owns it.
struct tResultShape
{
  uint64_t CourseID = 0;  // 0: a customised result
  int Module = 0;
  int Lesson = 0;
  tExerciseID Exercise = tExerciseID::excIntvalId;
  float Score = 0;
  int Answered = 10;
  int InLesson = 10;
  double Date = 45000;
  // SetPassLevels receives Upgrade first and Downgrade second, the reverse of the order declared
  // here.
  uint8_t Downgrade = 50;
  uint8_t Upgrade = 80;
  float DurationS = 120;
  float AnswerDurationS = 60;
  QString CourseTitle = QStringLiteral("Course");
  QString LessonTitle = QStringLiteral("Lesson");
};

inline tResultInfo* AddResult(tResultMemoryList& aList, const tResultShape& aShape)
{
  auto result = std::make_unique<tResultInfo>();
  tExerciseType type;
  type.SetFromExerciseID(aShape.Exercise, tExSourceMaterial::esmNotSet);
  result->SetExerciseType(type);
  // A zero CourseID selects the customised form, which takes only the lesson title; Module, Lesson
  // and CourseTitle are ignored then.
  if (aShape.CourseID == 0)
    result->InitCustomizedResult(aShape.LessonTitle);
  else
    result->InitCourseResult(aShape.CourseID, aShape.Module, aShape.Lesson, -1, aShape.CourseTitle,
                             QStringLiteral("Module"), aShape.LessonTitle);
  result->SetScore(aShape.Score);
  result->SetQuestionsAnswered(int16_t(aShape.Answered));
  // Only course results get a questions-in-lesson count, so InLesson has no effect on customised
  // results.
  if (aShape.CourseID != 0)
    result->SetQuestionsInLesson(int16_t(aShape.InLesson));
  result->SetDateTime(aShape.Date);
  result->SetPassLevels(aShape.Upgrade, aShape.Downgrade);
  result->SetDurationS(aShape.DurationS);
  result->SetAnswerDurationS(aShape.AnswerDurationS);
  // Ownership leaves the unique_ptr before Add, because the list takes a raw pointer. The returned
  // pointer stays usable while the list holds the result.
  tResultInfo* raw = result.release();
  aList.Add(raw);
  return raw;
}

inline void AddQuestionItem(tResultInfo& aResult, int32_t aID, uint16_t aCorrect, uint16_t aTotal,
                            const QString& aName = {})
{
  // The count grows by one and the new last slot is filled, so items appear in call order starting
  // at index 0.
  const int index = aResult.GetQuestionItemCount();
  aResult.SetQuestionItemCount(index + 1);
  tQuestionItemRec item;
  item.ID = aID;
  item.Correct = aCorrect;
  item.Total = aTotal;
  item.Name = aName;
  aResult.SetQuestionItem(index, item);
}

// A course of aModules modules with aLessons lessons each, all in aExercise; mixed mode unless
// aByExercise.
inline tCourseStructure MakeCourse(uint64_t aCourseID, int aModules, int aLessons, tExerciseID aExercise,
                                   bool aByExercise = false)
{
  tCourseStructure course;
  course.UniqueCourseID = aCourseID;
  course.Title = QStringLiteral("Course %1").arg(aCourseID);
  course.OrganizeType =
      aByExercise ? tOrganizeType::ttOrganizeByExercise : tOrganizeType::ttOrganizeMixedMode;
  // Mixed mode files every module under excNone, while by-exercise mode files them under
  // aExercise; each lesson carries aExercise in both cases.
  auto& modules = course.ModuleLists[aByExercise ? aExercise : tExerciseID::excNone];
  for (int m = 0; m < aModules; ++m) {
    tCourseStructureModule module;
    module.Title = QStringLiteral("Module %1").arg(m + 1);
    for (int l = 0; l < aLessons; ++l)
      module.Lessons.push_back({QStringLiteral("%1.%2 Lesson").arg(m + 1).arg(l + 1), 0, aExercise});
    modules.push_back(module);
  }
  return course;
}
