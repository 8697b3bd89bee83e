#pragma once
// The course vocabulary of the courses area. tCourseType, tCourseCategory, tStdCourseIndexId and
// tDefaultVisibility are declared in users/uCourseServices.h (users is the lowest area that
// needs them); the container organisation and the size bounds of course data are declared here.

#include "users/uCourseServices.h"

#include <QString>

#include <cstdint>

// How a course container (a ZIP archive ".tut") is organised.
enum class tCourseContainerType : uint8_t {
  cctNotSet,
  cctFullCourses,        // one complete course stream per language
  cctFullCoursesAssets,  // the same, with the course's assets and images
  cctComponents,         // one course stream, one text per language, assets and images
  cctContentConfig,      // a configuration only
  cctSelfContained
};
KV_ENUM_LAST(tCourseContainerType, cctSelfContained)

// The largest course stream read, from a course file or a container entry.
inline constexpr int64_t cCourseFileMaxBytes = 256 * 1024 * 1024;
// The largest asset records and the largest image read from a container.
inline constexpr int64_t cCourseAssetsMaxBytes = 64 * 1024 * 1024;
inline constexpr int64_t cCourseImageMaxBytes = 64 * 1024 * 1024;

// The configuration texts of the enumerations: "NotSet", "Standard", "Edition1" ... "Edition9",
// "NotUsed" (a text no configuration may use: GetCourseIndexId never matches it).
QString StdCourseIndexIdToStr(tStdCourseIndexId aValue);
// "NotSet", "StandardCourse", "StandardFullProduct", "StandardSomeFree", "FreeCourse",
// "CloudCourse", "PersonalAssigned", "ClassAssigned", "UserAssigned", "Customized".
QString CourseCategoryToStr(tCourseCategory aValue);
// "NotContainer", "FullCourses", "FullCoursesAssets", "Components", "ContentConfig",
// "SelfContained".
QString CourseContainerTypeToStr(tCourseContainerType aValue);
// "NotSet", "Always", "Never", "Off", "LanguageMatch".
QString DefaultVisibilityToStr(tDefaultVisibility aValue);

// The course type of a standard course (ctUserAssigned for citNotStdCourse and citNotUsed).
tCourseType StdCourseIndexIdToCourseType(tStdCourseIndexId aValue);
