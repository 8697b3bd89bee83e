// The course text reader. The input is the text (UTF-8), split at line breaks as the course
// operations split it. A text that reads is written and read again: the structure must be the
// same (a title cut at 255 characters may lose one more character to the blank the writer puts
// before it, so from the second reading on it must not change at all).
//
// The same lines are also imported silently into a small course (two modules of one and two
// lessons, as the seed "course_shape" has them), which drops HTML comments, checks the shape
// and writes the texts. A text that was taken must be taken again, unchanged, when the course
// exports its own texts and imports them.
#include "kvFuzzSupport.h"

#include "courses/uCourse.h"
#include "courses/uCourseTextParser.h"
#include "theory/uToneLibrary.h"

#include <QRegularExpression>

#include <cstdlib>

namespace {

bool Read(const QStringList& aLines, tCourseText& aText)
{
  int module = 0, lesson = 0, activity = 0;
  const bool ok = ImportFromStringList(aLines, aText, module, lesson, activity);
  if (ok)
    FuzzCheck(module == -1 && lesson == -1);
  else
    FuzzCheck(lesson == -1 || (module >= 0 && activity >= 0));  // a lesson out of sequence names its place
  return ok;
}

tCourseText Again(const tCourseText& aText)
{
  QStringList lines;
  aText.ExportToStringList(lines);
  tCourseText again;
  FuzzCheck(Read(lines, again));
  return again;
}

bool HasFullLengthTitle(const tCourseText& aText)
{
  if (aText.CourseTitle.size() >= 255)
    return true;
  for (const tActivityStrings& activity : aText.Activities)
    for (const tGroupStrings& group : activity.Groups) {
      if (group.Title.size() >= 255)
        return true;
      for (const tLessonStrings& lesson : group.Lessons)
        if (lesson.Title.size() >= 255)
          return true;
    }
  return false;
}

std::unique_ptr<tCourse> SmallCourse()
{
  auto course = std::make_unique<tCourse>();
  course->Header().fOrganizeType = tOrganizeType::ttOrganizeMixedMode;
  course->SetFilePath(QStringLiteral("/fuzz/small.kvc"));
  tCourseModuleList& list = course->GetModuleList(tExerciseID::excNone);
  for (int m = 0; m < 2; ++m) {
    list.AddModule(std::make_unique<tCourseModule>(m, tExerciseID::excNone, QString()));
    for (int l = 0; l <= m; ++l) {
      auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
      lesson->SetModuleIndex(int16_t(m));
      list.AddLesson(std::move(lesson));
    }
  }
  return course;
}

void ImportIntoCourse(const QStringList& aLines)
{
  const std::unique_ptr<tCourse> course = SmallCourse();
  if (!course->ImportAllText(aLines, nullptr, true, false))
    return;
  tCourseText taken;
  course->GetCourseText(taken, false);
  QStringList own;
  course->CourseToText(own, false);
  FuzzCheck(course->ImportAllText(own, nullptr, true, false));
  tCourseText again;
  course->GetCourseText(again, false);
  // Written in another order, what is left of a comment may pair up; a full-length title may
  // lose a character (see above).
  if (!own.join(QString()).contains(QStringLiteral("<!--")) && !HasFullLengthTitle(taken))
    FuzzCheck(again == taken);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  gToneLibrary = std::make_unique<tToneLibrary>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize > size_t(cCourseTextMaxBytes))
    return 0;
  static const QRegularExpression cBreak(QStringLiteral("\r\n|\r|\n"));
  const QStringList lines = QString::fromUtf8(FuzzBytes(aData, aSize)).split(cBreak);
  ImportIntoCourse(lines);
  tCourseText first;
  if (!Read(lines, first))
    return 0;
  (void)first.PrintCourseTextStr();
  for (int t = 0; t < EnumCount<tToneDefinitionType>(); ++t)
    (void)first.ChordNameListAsArray(tToneDefinitionType(t));
  const tCourseText second = Again(first);
  if (!HasFullLengthTitle(first))
    FuzzCheck(second == first);
  FuzzCheck(Again(second) == second);
  return 0;
}
