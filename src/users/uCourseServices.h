#pragma once
// What the users area needs of the courses area, which sits above it: the course vocabulary,
// the registry of standard courses and the course cache, reduced to the questions users ask.
// The courses area installs its implementation with SetCourseServices at start-up; until then
// (and in tests that install nothing) there are no standard courses and no course loads.
// Tests install a fake with hand-built course outlines.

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

// ccStandard to ccStandardCloud.
bool IsStandardCourseCategory(tCourseCategory aCategory);
// The value names ("ctStandard", ...), for diagnostics.
QString CourseTypeToStr(tCourseType aCourseType);

// How a course file organises its lessons.
enum class tCourseOrganizeType : uint8_t { ttNotSet, ttOrganizeByExercise, ttOrganizeMixedMode };
KV_ENUM_LAST(tCourseOrganizeType, ttOrganizeMixedMode)

// The outline of a loaded course: what course states need to validate a selection and to title
// a course. A module is its lesson count.
struct tCourseOutline
{
  QString Title;  // the header's title, already falling back to the file name or a default
  QString FilePath;
  tCourseOrganizeType OrganizeType = tCourseOrganizeType::ttOrganizeByExercise;
  // Lessons per module, for each exercise's module list (excNone: the mixed list).
  tEnumArray<tExerciseID, std::vector<int32_t>> Modules{};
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
  virtual const tCourseOutline* GetCourse(const QString& aPath, tCourseCategory aCategory, bool aLoadFully) = 0;
};

// Installs the services (not owned; nullptr: none). Returns the ones installed before.
tCourseServices* SetCourseServices(tCourseServices* aServices);
tCourseServices* CourseServices();

// The category of a course type: the assigned types their own, the standard ones as the
// installed services say (ccStandard without services).
tCourseCategory CourseTypeToCategory(tCourseType aCourseType);
