/*
 * Holds the one installed tCourseServices and answers course questions through it, with plain
 * defaults when none is installed.
 */
#include "users/uCourseServices.h"

namespace {
// Not owned; null until SetCourseServices installs one.
tCourseServices* gServices = nullptr;
}

bool IsStandardCourseCategory(tCourseCategory aCategory)
{
  // Relies on the standard categories being contiguous from ccStandard to ccStandardCloud.
  return aCategory >= tCourseCategory::ccStandard && aCategory <= tCourseCategory::ccStandardCloud;
}

QString CourseTypeToStr(tCourseType aCourseType)
{
  // Ordered as tCourseType; a value past the table prints as its ordinal.
  static const char* const cNames[] = {
      "ctStandard", "ctEdition1", "ctPersonalAssigned", "ctUserAssigned", "ctClassAssigned", "ctEdition2", "ctEdition3",
      "ctEdition4", "ctEdition5", "ctEdition6",         "ctEdition7",     "ctEdition8",      "ctEdition9"};
  const auto i = static_cast<std::size_t>(Ord(aCourseType));
  return i < std::size(cNames) ? QString::fromLatin1(cNames[i]) : QString::number(i);
}

tCourseServices* SetCourseServices(tCourseServices* aServices)
{
  tCourseServices* previous = gServices;
  gServices = aServices;
  return previous;
}

tCourseServices* CourseServices()
{
  return gServices;
}

tCourseCategory CourseTypeToCategory(tCourseType aCourseType)
{
  // The three assigned types map directly; the rest ask the services.
  switch (aCourseType) {
    case tCourseType::ctPersonalAssigned: return tCourseCategory::ccPersonalAssigned;
    case tCourseType::ctUserAssigned: return tCourseCategory::ccUserAssigned;
    case tCourseType::ctClassAssigned: return tCourseCategory::ccClassAssigned;
    default: return gServices ? gServices->CourseTypeCategory(aCourseType) : tCourseCategory::ccStandard;
  }
}

const tCourseStructure* GetCourseStructure(const QString& aCoursePath, tCourseCategory aCategory)
{
  return gServices && !aCoursePath.isEmpty() ? gServices->GetCourse(aCoursePath, aCategory, true) : nullptr;
}
