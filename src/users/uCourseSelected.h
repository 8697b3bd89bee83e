#pragma once
// Where a user stands inside one course: the selected exercise and, for every exercise, the
// selected module and lesson. Kept twice: the selection being looked at (estCurrent) and the
// selection saved as the user's progress (estSaveState). Either copy turns into a state string
// "ex0=m/l;...;ex14=m/l;cu=e" and back.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>

// A text that should hold a number does not.
class eConvertError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

enum class tExerciseStateType : uint8_t { estCurrent, estSaveState };
KV_ENUM_LAST(tExerciseStateType, estSaveState)

// One entry per exercise ordinal (0 = excNone, used by courses organised in mixed mode).
using tExAreaLessonV6 = std::array<tModuleNLesson, 15>;

class tCourseSelected
{
public:
  tCourseSelected() = default;

  // Copies exercise, table and IsValid of both state types.
  void Assign(const tCourseSelected& aCourseSelected);
  // Sets every entry of a table to 0/0; the exercise stays.
  void Clear(tExerciseStateType aType);
  void Clear();

  tExerciseID GetExerciseID(tExerciseStateType aType) const { return fExerciseID[aType]; }
  void SetExerciseID(tExerciseStateType aType, tExerciseID aValue) { fExerciseID[aType] = aValue; }
  tExerciseID ExerciseID() const { return GetExerciseID(tExerciseStateType::estCurrent); }
  void SetExerciseID(tExerciseID aValue);

  const tExAreaLessonV6& GetExAreaLesson(tExerciseStateType aType) const { return fExAreaLesson[aType]; }
  void SetExAreaLesson(tExerciseStateType aType, const tExAreaLessonV6& aValue) { fExAreaLesson[aType] = aValue; }
  const tExAreaLessonV6& ExAreaLesson() const { return GetExAreaLesson(tExerciseStateType::estCurrent); }
  void SetExAreaLesson(const tExAreaLessonV6& aValue);

  // The entry of the exercise selected in that state type; the setter leaves IsValid alone.
  tModuleNLesson GetSelectedLesson(tExerciseStateType aType) const;
  void SetSelectedLesson(tExerciseStateType aType, tModuleNLesson aValue);
  tModuleNLesson SelectedLesson() const { return GetSelectedLesson(tExerciseStateType::estCurrent); }
  // Both state types, and IsValid becomes true.
  void SetSelectedLesson(tModuleNLesson aValue);

  void GetModuleAndLesson(tExerciseStateType aType, tExerciseID aExerciseID, int32_t& aModule, int32_t& aLesson) const;
  // Stores them and sets IsValid.
  void SetModuleAndLesson(tExerciseStateType aType, tExerciseID aExerciseID, int32_t aModule, int32_t aLesson);

  QString GetStateStr(tExerciseStateType aType) const;
  QString StateStr() const { return GetStateStr(tExerciseStateType::estCurrent); }
  // Reads a state string into one state type. A string that fails leaves that state type's
  // table as it was (an exercise taken from an earlier "cu" item stays) and aSuccess false.
  void SetStateStr(tExerciseStateType aType, const QString& aState, bool& aSuccess);
  void SetStateStr(tExerciseStateType aType, const QString& aState);
  // Into estCurrent, then estSaveState; aSuccess only when both succeeded.
  void SetStateStr(const QString& aState, bool& aSuccess);
  void SetStateStr(const QString& aState);

  // "module.lesson" of the selected exercise.
  QString GetSelectedLessonStr(tExerciseStateType aType) const;
  QString SelectedLessonStr() const { return GetSelectedLessonStr(tExerciseStateType::estCurrent); }
  // Reads "m.l" into the entry of the selected exercise when both numbers are given and neither
  // is -1. A part that is not a number raises eConvertError.
  void SetSelectedLessonStr(tExerciseStateType aType, const QString& aValue);
  void SetSelectedLessonStr(const QString& aValue);

  bool IsValid() const { return fIsValid; }
  void SetIsValid(bool aValue) { fIsValid = aValue; }

private:
  tEnumArray<tExerciseStateType, tExerciseID> fExerciseID{tExerciseID::excNone, tExerciseID::excNone};
  tEnumArray<tExerciseStateType, tExAreaLessonV6> fExAreaLesson{};
  bool fIsValid = false;
};
