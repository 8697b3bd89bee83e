#pragma once
// The course text format: every word of a course (title, description, custom tone-definition
// names, module and lesson titles and lesson texts) as plain, marked-up lines that authors
// export, translate and import again. A standard course container holds one such text per
// language.
//
//   *******************************          separator (the reader needs 10 asterisks)
//   [****] Course title
//   *******************************
//   Description lines ...
//   *******************************          (only when there are custom names)
//   [+3+] "Maj7", "m7"                       names of tone-definition type 3
//   *******************************
//   [*2*] INTERVAL IDENTIFICATION            activity 2 (exercise ordinal; the title is informational)
//   *******************************
//   [<<<1>>>] Module title                   module 1 of the activity
//   [-1.1-] Lesson title                     lesson 1 of module 1, followed by its text lines

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <QString>
#include <QStringList>

#include <vector>

// The title and text of one lesson.
struct tLessonStrings
{
  QString Title;
  QString Text;

  friend bool operator==(const tLessonStrings&, const tLessonStrings&) = default;
};

// The texts of one module.
struct tGroupStrings
{
  QString Title;
  std::vector<tLessonStrings> Lessons;

  int LessonCount() const { return int(Lessons.size()); }
  void SetLessonCount(int aLessonCount);

  friend bool operator==(const tGroupStrings&, const tGroupStrings&) = default;
};

// The modules of one exercise kind.
struct tActivityStrings
{
  std::vector<tGroupStrings> Groups;

  int GroupCount() const { return int(Groups.size()); }
  void SetGroupCount(int aGroupCount);

  friend bool operator==(const tActivityStrings&, const tActivityStrings&) = default;
};

struct tCourseText
{
  QString CourseTitle;
  // Several lines joined by CR LF.
  QString CourseDescription;
  // The names of the course's custom tone definitions of each type: double-quoted names
  // separated by commas.
  tEnumArray<tToneDefinitionType, QString> ChordNameLists;
  // Entry excNone holds the mixed-mode module list.
  tEnumArray<tExerciseID, tActivityStrings> Activities;

  void Clear();
  // The names of one list, without their quotes.
  QStringList ChordNameListAsArray(tToneDefinitionType aToneDefType) const;
  bool HasCustomChordStrings() const;
  // A diagnostic text of the whole structure.
  QString PrintCourseTextStr() const;
  // Clears aDestStrings and writes the text into it, one line per item. Activity titles are
  // the exercise titles of the current UI language, upper-cased.
  void ExportToStringList(QStringList& aDestStrings) const;

  friend bool operator==(const tCourseText&, const tCourseText&) = default;
};

// Course texts are read from lines of at most this many bytes in total (a translated standard
// course is well below 1 MiB).
inline constexpr qsizetype cCourseTextMaxBytes = 8 * 1024 * 1024;

// Reads the lines of a course text (HTML comments already removed by the caller) into
// aDestText, which the caller supplies cleared. True on success, with aErrorModule and
// aErrorLesson -1. On failure:
// - aErrorModule -1: no course title line, two lines or fewer, an activity number outside
//   0..14, or the text could not be read;
// - aErrorModule >= 0, aErrorLesson -1: a module number out of sequence (the number found - 1);
// - aErrorModule >= 0, aErrorLesson >= 0: a lesson number out of sequence in that module (the
//   index the lesson should have had);
// aErrorActivity is the activity of both sequence errors.
[[nodiscard]] bool ImportFromStringList(const QStringList& aLines, tCourseText& aDestText, int& aErrorModule,
                                        int& aErrorLesson, int& aErrorActivity);
