/*
 * Tracks a course selection as, for each state type, an exercise and a 15-entry module/lesson
 * table indexed by exercise ordinal. Setters without a state type write both copies, and the
 * selected-lesson accessors index the table by that type's own exercise. State strings are parsed
 * item by item into a cleared table, and the previous table is restored on a malformed item.
 */
#include "users/uCourseSelected.h"

#include "foundation/uBaseUtils.h"

#include <QStringList>

namespace {

// Matches the 15 entries of tExAreaLessonV6; bounds GetStateStr's loop and the exercise numbers
// SetStateStr accepts.
constexpr int cExerciseCount = 15;

// A signed decimal integer: optional sign and digits, nothing else.
bool ParseInt(const QString& aText, int32_t& aValue)
{
  if (aText.isEmpty())
    return false;
  // Only ASCII digits and a leading sign pass, so "+7" and "-3" parse but " 7" and "7a" do not; a
  // lone "-" passes the scan and fails in toInt.
  for (int i = 0; i < aText.size(); ++i) {
    const QChar c = aText[i];
    if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+')))
      return false;
  }
  bool ok = false;
  const int32_t value = aText.toInt(&ok, 10);
  if (ok)
    aValue = value;
  return ok;
}

bool InExerciseRange(int32_t aValue)
{
  return aValue >= 0 && aValue < cExerciseCount;
}

}  // namespace

void tCourseSelected::Assign(const tCourseSelected& aCourseSelected)
{
  fExerciseID = aCourseSelected.fExerciseID;
  fExAreaLesson = aCourseSelected.fExAreaLesson;
  fIsValid = aCourseSelected.fIsValid;
}

void tCourseSelected::Clear(tExerciseStateType aType)
{
  fExAreaLesson[aType].fill(tModuleNLesson{});
}

void tCourseSelected::Clear()
{
  Clear(tExerciseStateType::estCurrent);
  Clear(tExerciseStateType::estSaveState);
}

void tCourseSelected::SetExerciseID(tExerciseID aValue)
{
  fExerciseID[tExerciseStateType::estCurrent] = aValue;
  fExerciseID[tExerciseStateType::estSaveState] = aValue;
}

void tCourseSelected::SetExAreaLesson(const tExAreaLessonV6& aValue)
{
  fExAreaLesson[tExerciseStateType::estCurrent] = aValue;
  fExAreaLesson[tExerciseStateType::estSaveState] = aValue;
}

// Uses the same state type's exercise, so current and saved may point at different entries.
tModuleNLesson tCourseSelected::GetSelectedLesson(tExerciseStateType aType) const
{
  return fExAreaLesson[aType][Ord(fExerciseID[aType])];
}

void tCourseSelected::SetSelectedLesson(tExerciseStateType aType, tModuleNLesson aValue)
{
  fExAreaLesson[aType][Ord(fExerciseID[aType])] = aValue;
}

void tCourseSelected::SetSelectedLesson(tModuleNLesson aValue)
{
  SetSelectedLesson(tExerciseStateType::estCurrent, aValue);
  SetSelectedLesson(tExerciseStateType::estSaveState, aValue);
  // Only this two-type setter marks the selection valid.
  fIsValid = true;
}

void tCourseSelected::GetModuleAndLesson(tExerciseStateType aType, tExerciseID aExerciseID, int32_t& aModule,
                                         int32_t& aLesson) const
{
  const tModuleNLesson& entry = fExAreaLesson[aType][Ord(aExerciseID)];
  aModule = entry.Module;
  aLesson = entry.Lesson;
}

void tCourseSelected::SetModuleAndLesson(tExerciseStateType aType, tExerciseID aExerciseID, int32_t aModule,
                                         int32_t aLesson)
{
  fExAreaLesson[aType][Ord(aExerciseID)] = tModuleNLesson{aModule, aLesson};
  fIsValid = true;
}

// Always writes all 15 entries, e.g. "ex1=2/3"; "cu" appears only when the exercise is not
// excNone.
QString tCourseSelected::GetStateStr(tExerciseStateType aType) const
{
  QStringList items;
  const tExAreaLessonV6& table = fExAreaLesson[aType];
  for (int e = 0; e < cExerciseCount; ++e)
    items << OSFormat(QStringLiteral("ex%d=%d/%d"), {e, table[e].Module, table[e].Lesson});
  if (fExerciseID[aType] != tExerciseID::excNone)
    items << QStringLiteral("cu=") + QString::number(Ord(fExerciseID[aType]));
  return items.join(u';');
}

void tCourseSelected::SetStateStr(tExerciseStateType aType, const QString& aState, bool& aSuccess)
{
  aSuccess = false;
  if (aState.isEmpty()) {
    Clear(aType);
    aSuccess = true;
    return;
  }
  // The table is cleared so entries missing from the string read 0/0.
  const tExAreaLessonV6 previous = fExAreaLesson[aType];
  Clear(aType);
  const auto fail = [&] { fExAreaLesson[aType] = previous; };

  for (const QString& item : aState.split(u';')) {
    if (item.isEmpty())
      continue;
    // "ex3=2/5" splits into key "ex3" and value "2/5"; a second '=' fails the whole string.
    const QStringList parts = item.split(u'=');
    if (parts.size() != 2)
      return fail();
    const QString& key = parts[0];
    const QString& value = parts[1];
    // An empty value ("ex3=") leaves that entry at 0/0.
    if (value.isEmpty())
      continue;
    if (key.startsWith(QStringLiteral("ex"))) {
      const QStringList pair = value.split(u'/');
      if (pair.size() != 2)
        return fail();
      int32_t exercise = 0;
      int32_t module = 0;
      int32_t lesson = 0;
      // key.mid(2) is the number after "ex": "ex3=2/5" sets entry 3 to module 2, lesson 5, while a
      // bare "ex" fails.
      if (!ParseInt(key.mid(2), exercise) || !ParseInt(pair[0], module) || !ParseInt(pair[1], lesson))
        return fail();
      // Exercise numbers outside 0..14 are ignored, not failed.
      if (InExerciseRange(exercise))
        fExAreaLesson[aType][exercise] = tModuleNLesson{module, lesson};
    } else if (key.startsWith(QStringLiteral("cu"))) {
      int32_t exercise = 0;
      if (!ParseInt(value, exercise))
        return fail();
      if (InExerciseRange(exercise))
        fExerciseID[aType] = static_cast<tExerciseID>(exercise);
    }
  }
  aSuccess = true;
}

void tCourseSelected::SetStateStr(tExerciseStateType aType, const QString& aState)
{
  bool success = false;
  SetStateStr(aType, aState, success);
}

void tCourseSelected::SetStateStr(const QString& aState, bool& aSuccess)
{
  bool current = false;
  bool saved = false;
  // estSaveState is read even when estCurrent failed.
  SetStateStr(tExerciseStateType::estCurrent, aState, current);
  SetStateStr(tExerciseStateType::estSaveState, aState, saved);
  aSuccess = current && saved;
}

void tCourseSelected::SetStateStr(const QString& aState)
{
  bool success = false;
  SetStateStr(aState, success);
}

QString tCourseSelected::GetSelectedLessonStr(tExerciseStateType aType) const
{
  const tModuleNLesson entry = GetSelectedLesson(aType);
  return OSFormat(QStringLiteral("%d.%d"), {entry.Module, entry.Lesson});
}

void tCourseSelected::SetSelectedLessonStr(tExerciseStateType aType, const QString& aValue)
{
  // Example: "3.4" sets module 3, lesson 4; "3.", ".4" and "-1.4" change nothing; "x.4" throws.
  const qsizetype dot = aValue.indexOf(u'.');
  if (dot < 0)
    return;
  const QString moduleText = aValue.left(dot);
  const QString lessonText = aValue.mid(dot + 1);
  int32_t module = -1;
  int32_t lesson = -1;
  if (!moduleText.isEmpty() && !ParseInt(moduleText, module))
    throw eConvertError("'" + moduleText.toStdString() + "' is not a valid integer value");
  if (!lessonText.isEmpty() && !ParseInt(lessonText, lesson))
    throw eConvertError("'" + lessonText.toStdString() + "' is not a valid integer value");
  if (moduleText.isEmpty() || lessonText.isEmpty() || module == -1 || lesson == -1)
    return;
  SetSelectedLesson(aType, tModuleNLesson{module, lesson});
}

void tCourseSelected::SetSelectedLessonStr(const QString& aValue)
{
  SetSelectedLessonStr(tExerciseStateType::estCurrent, aValue);
  SetSelectedLessonStr(tExerciseStateType::estSaveState, aValue);
}
