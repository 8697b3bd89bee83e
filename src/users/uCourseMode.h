#pragma once
// A user's course states plus where the next exercise's settings come from (the user's own
// customised exercise or a lesson of the selected course), which standard courses the user wants
// to see, and the course file he opened as his own course.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "foundation/uOSCommon_Text.h"
#include "users/uCourseStates.h"

#include <QString>

#include <utility>
#include <vector>

// The occasion on which a selection is made; each works on one tExerciseStateType.
enum class tSetModuleAndLessonMode : uint8_t { smmNotSet, smmSelect, smmIntro, smmSetup, smmBegin, smmReset };
KV_ENUM_LAST(tSetModuleAndLessonMode, smmReset)

tExerciseStateType SetModuleAndLessonModeStateType(tSetModuleAndLessonMode aMode);

// The names the user XML stores for exercises and setup sources.
extern const tEnumArray<tExerciseID, const char*> cExerciseXmlNames;
extern const tEnumArray<tExSetupSource, const char*> cExSetupSourceXmlNames;

// Texts with an integer each (a title or path with its course type ordinal; -1 for the
// customised-training entry).
using tTextIntList = std::vector<std::pair<QString, int>>;

class tCourseMode : public tCourseStateList
{
public:
  tCourseMode();

  tExSetupSource GetExSetupSource(tExerciseStateType aType) const { return fExSetupSource[aType]; }
  void SetExSetupSource(tExerciseStateType aType, tExSetupSource aValue) { fExSetupSource[aType] = aValue; }
  tExSetupSource ExSetupSource() const { return GetExSetupSource(tExerciseStateType::estCurrent); }
  void SetExSetupSource(tExSetupSource aValue);
  tExerciseID GetCustomExerciseID(tExerciseStateType aType) const { return fCustomExerciseID[aType]; }
  void SetCustomExerciseID(tExerciseStateType aType, tExerciseID aValue) { fCustomExerciseID[aType] = aValue; }
  tExerciseID CustomExerciseID() const { return GetCustomExerciseID(tExerciseStateType::estCurrent); }
  void SetCustomExerciseID(tExerciseID aValue);
  tTriStateBoolean CustomIsVisible() const { return fCustomizedIsVisible; }
  void SetCustomIsVisible(tTriStateBoolean aValue) { fCustomizedIsVisible = aValue; }

  // The exercise now in use, by the current source.
  tExerciseID CurrentExerciseID() const;
  void SetCurrentExerciseID(tExerciseID aValue);

  bool SetExSetupSourceNotSet(tSetModuleAndLessonMode aMode);
  bool SetExSetupSourceCustomized(tSetModuleAndLessonMode aMode, tExerciseID aExerciseID);
  bool SetExSetupSourceCourse(tSetModuleAndLessonMode aMode, tExerciseID aExerciseID, int32_t aModule, int32_t aLesson,
                              bool aForceToEXnone);
  // Customised source in both state types, the first standard course selected.
  void ClearCourse();
  void SetUserAssignedCourse(const QString& aCoursePath);

  // "Custom=1;A=1;B=0" and the kept unknown items.
  QString VisibleCoursesXML() const;
  void SetVisibleCoursesXML(const QString& aValue);
  void VisibleCoursesList(tTextIntList& aStrList) const;
  void VisibleCoursesPathList(tTextIntList& aStrList) const;
  void VisibleCoursesReset();
  void VisibleCoursesUpdateNotSet(const QString& aLanguage);
  void UpdateAvailableCourses(const QString& aXmlCourseListBefore, const QString& aXmlCourseListAfter);

private:
  bool SetExSetupSourceCommon(tSetModuleAndLessonMode aMode, tExSetupSource aSource, tExerciseID aExerciseID,
                              int32_t aModule, int32_t aLesson, bool aForceToEXnone);
  void ListVisible(tTextIntList& aStrList, bool aPaths) const;

  tEnumArray<tExerciseStateType, tExSetupSource> fExSetupSource{tExSetupSource::ceCustomized,
                                                                tExSetupSource::ceCustomized};
  tEnumArray<tExerciseStateType, tExerciseID> fCustomExerciseID{tExerciseID::excIntvalComp, tExerciseID::excIntvalComp};
  QString fUnknownVisibleCoursesXML;
  tTriStateBoolean fCustomizedIsVisible = tTriStateBoolean::tsbTrue;
};
