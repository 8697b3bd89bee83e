#pragma once
// What the users area needs of the courses area, which sits above it: the course vocabulary,
// the registry of standard courses and the course cache, reduced to the questions users ask.
// The courses area installs its implementation with SetCourseServices at start-up; until then
// (and in tests that install nothing) there are no standard courses and no course loads.
// Tests install a fake with hand-built course structures.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "foundation/uOSCommon_Text.h"

#include <QString>

#include <cstdint>
#include <vector>

enum class tCourseType : uint8_t {
  ctStandard,
  ctEdition1,
  ctPersonalAssigned,
  ctUserAssigned,
  ctClassAssigned,
  ctEdition2,
  ctEdition3,
  ctEdition4,
  ctEdition5,
  ctEdition6,
  ctEdition7,
  ctEdition8,
  ctEdition9
};
KV_ENUM_LAST(tCourseType, ctEdition9)

enum class tCourseCategory : uint8_t {
  ccNotSet,
  ccStandard,
  ccStandardFullProduct,
  ccStandardSomeFree,
  ccStandardFree,
  ccStandardCloud,
  ccPersonalAssigned,
  ccClassAssigned,
  ccUserAssigned,
  ccCustomized
};
KV_ENUM_LAST(tCourseCategory, ccCustomized)

enum class tDefaultVisibility : uint8_t { dfvNotSet, dfvAlways, dfvNever, dfvOff, dfvLanguageMatch };
KV_ENUM_LAST(tDefaultVisibility, dfvLanguageMatch)

// Which standard course a course container holds (citNotStdCourse: none).
enum class tStdCourseIndexId : uint8_t {
  citNotStdCourse,
  citStdCourse,
  citEdition1,
  citEdition2,
  citEdition3,
  citEdition4,
  citEdition5,
  citEdition6,
  citEdition7,
  citEdition8,
  citEdition9,
  citNotUsed
};
KV_ENUM_LAST(tStdCourseIndexId, citNotUsed)

// ccStandard to ccStandardCloud.
bool IsStandardCourseCategory(tCourseCategory aCategory);
// The value names ("ctStandard", ...), for diagnostics.
QString CourseTypeToStr(tCourseType aCourseType);

// How a course file organises its lessons.
enum class tOrganizeType : uint8_t { ttOrganizeNotSet, ttOrganizeByExercise, ttOrganizeMixedMode };
KV_ENUM_LAST(tOrganizeType, ttOrganizeMixedMode)

// Bit 2 of a lesson's option word marks an instruction lesson (no questions).
inline constexpr int cLessonOptionInstruction = 2;

struct tCourseStructureLesson
{
  // The 1-based module number, ".", the 1-based lesson number, " " and the lesson title.
  QString NumberedTitle;
  uint16_t Options = 0;
  tExerciseID ExerciseID = tExerciseID::excNone;

  bool HasOption(int aBit) const { return aBit >= 0 && aBit < 16 && (Options & (1u << aBit)) != 0; }
};

struct tCourseStructureModule
{
  // The module's title (the course file's, or its automatic or numbered default).
  QString Title;
  std::vector<tCourseStructureLesson> Lessons;
};

// A loaded course as the users area sees it: what course states need to validate a selection
// and to title a course, and what the organised results need to lay out its modules and lessons.
// The courses area fills it from its course object (tests write them by hand).
struct tCourseStructure
{
  // False when the course object has no header.
  bool HasHeader = true;
  uint64_t UniqueCourseID = 0;
  // The header's title (else the file name without extension, else a default text).
  QString Title;
  QString FilePath;
  tOrganizeType OrganizeType = tOrganizeType::ttOrganizeMixedMode;
  // The module list of each exercise; entry excNone is the mixed list.
  tEnumArray<tExerciseID, std::vector<tCourseStructureModule>> ModuleLists;

  const std::vector<tCourseStructureModule>& GetModuleList(tExerciseID aExerciseID) const
  {
    return ModuleLists[aExerciseID];
  }
  int32_t ModuleCount(tExerciseID aExerciseID) const { return int32_t(ModuleLists[aExerciseID].size()); }
  // The lessons of module aModule of an exercise's list; 0 for a module the list does not have.
  int32_t LessonCount(tExerciseID aExerciseID, int32_t aModule) const
  {
    const auto& modules = ModuleLists[aExerciseID];
    return aModule >= 0 && aModule < int32_t(modules.size()) ? int32_t(modules[size_t(aModule)].Lessons.size()) : 0;
  }
};

class tCourseServices
{
public:
  virtual ~tCourseServices() = default;

  // ---- The standard courses found at start-up ----
  virtual int StandardCount() const = 0;
  virtual tCourseType StandardCourseType(int aIndex) const = 0;
  // The position of a standard course type in the order in which the courses are listed.
  virtual int VisibleIndex(tCourseType aCourseType) const = 0;
  // The default visibility for a language (empty: no language).
  virtual tTriStateBoolean GetIsVisible(tCourseType aCourseType, const QString& aLanguage) const = 0;
  virtual tDefaultVisibility GetVisibility(tCourseType aCourseType) const = 0;
  virtual QString GetXmlId(tCourseType aCourseType) const = 0;
  virtual QString GetXmlStateId(tCourseType aCourseType) const = 0;
  virtual bool GetCourseTypeFromXmlId(const QString& aXmlId, tCourseType& aCourseType) const = 0;
  // True when aXmlName is the user-XML state name of a standard course; aMigrating when it is a
  // former name of it.
  virtual bool GetCourseTypeFromXmlName(const QString& aXmlName, tCourseType& aCourseType, bool& aMigrating) const = 0;
  virtual QString GetCoursePathBestMatch(tCourseType aCourseType) const = 0;
  // The language part of a course path (what follows the file name after "::").
  virtual QString GetLanguageFromCoursePath(const QString& aPath) const = 0;
  virtual bool GetIsStandardCourse(const QString& aPath) const = 0;
  // The category of a course type (standard types map to one of the standard categories).
  virtual tCourseCategory CourseTypeCategory(tCourseType aCourseType) const = 0;

  // ---- The course cache ----
  // The loaded course of a path (owned by the cache); nullptr when it cannot be loaded.
  virtual const tCourseStructure* GetCourse(const QString& aPath, tCourseCategory aCategory, bool aLoadFully) = 0;
};

// Installs the services (not owned; nullptr: none). Returns the ones installed before.
tCourseServices* SetCourseServices(tCourseServices* aServices);
tCourseServices* CourseServices();

// The category of a course type: the assigned types their own, the standard ones as the
// installed services say (ccStandard without services).
tCourseCategory CourseTypeToCategory(tCourseType aCourseType);

// The loaded course of a path through the installed services (fully loaded); nullptr without
// services, for an empty path or when the course cannot be loaded.
const tCourseStructure* GetCourseStructure(const QString& aCoursePath, tCourseCategory aCategory);
