/*
 * Turns the course enumerations into their configuration texts and maps a standard-course index to
 * its course type. Each ToStr function keeps a static table of texts in declaration order and
 * hands it to Name, which indexes the table by the enum's ordinal. A static_assert ties each
 * table's length to EnumCount, so the texts and the enumerators cannot drift apart unnoticed.
 */
#include "courses/uCourseDef.h"

#include <iterator>

namespace {

// Falls back to the decimal ordinal when a value lies past the table, e.g. ordinal 12 against a
// 12-entry table gives "12". That can only happen for a number cast into the enum, since the
// tables cover every enumerator.
template <class E, std::size_t N>
QString Name(E aValue, const char* const (&aNames)[N])
{
  const auto i = static_cast<std::size_t>(Ord(aValue));
  return i < N ? QString::fromLatin1(aNames[i]) : QString::number(i);
}

}  // namespace

QString StdCourseIndexIdToStr(tStdCourseIndexId aValue)
{
  static const char* const cNames[] = {"NotSet",   "Standard", "Edition1", "Edition2", "Edition3", "Edition4",
                                       "Edition5", "Edition6", "Edition7", "Edition8", "Edition9", "NotUsed"};
  // Adding an enumerator without adding its text stops the build, because the text is found by
  // position rather than by name.
  static_assert(std::size(cNames) == size_t(EnumCount<tStdCourseIndexId>()));
  return Name(aValue, cNames);
}

QString CourseCategoryToStr(tCourseCategory aValue)
{
  static const char* const cNames[] = {"NotSet",       "StandardCourse", "StandardFullProduct", "StandardSomeFree",
                                       "FreeCourse",   "CloudCourse",    "PersonalAssigned",    "ClassAssigned",
                                       "UserAssigned", "Customized"};
  static_assert(std::size(cNames) == size_t(EnumCount<tCourseCategory>()));
  return Name(aValue, cNames);
}

QString CourseContainerTypeToStr(tCourseContainerType aValue)
{
  static const char* const cNames[] = {"NotContainer", "FullCourses",   "FullCoursesAssets",
                                       "Components",   "ContentConfig", "SelfContained"};
  static_assert(std::size(cNames) == size_t(EnumCount<tCourseContainerType>()));
  return Name(aValue, cNames);
}

QString DefaultVisibilityToStr(tDefaultVisibility aValue)
{
  static const char* const cNames[] = {"NotSet", "Always", "Never", "Off", "LanguageMatch"};
  static_assert(std::size(cNames) == size_t(EnumCount<tDefaultVisibility>()));
  return Name(aValue, cNames);
}

tCourseType StdCourseIndexIdToCourseType(tStdCourseIndexId aValue)
{
  using enum tStdCourseIndexId;
  using enum tCourseType;
  // Every value without a case falls to ctUserAssigned: citNotStdCourse, citNotUsed and any
  // out-of-range number cast into the enum.
  switch (aValue) {
    case citStdCourse: return ctStandard;
    case citEdition1: return ctEdition1;
    case citEdition2: return ctEdition2;
    case citEdition3: return ctEdition3;
    case citEdition4: return ctEdition4;
    case citEdition5: return ctEdition5;
    case citEdition6: return ctEdition6;
    case citEdition7: return ctEdition7;
    case citEdition8: return ctEdition8;
    case citEdition9: return ctEdition9;
    default: return ctUserAssigned;
  }
}
