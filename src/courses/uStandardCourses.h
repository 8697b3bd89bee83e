#pragma once
// The standard courses: the course containers that ship in the program folder's "Courses/"
// folder, one ".tut" container per course. The registry keeps no data of its own: the records
// live in the configuration list (gCourseConfig) and the courses in the course cache.
//
// A standard course's path is its container path, "::" and a language, such as
// "<program>/Courses/EarTraining.tut::English_US". Indexes are positions in the sorted
// configuration list.
//
// Filled once at start-up (Initialize, after the UI language is chosen and before the first
// login), read-only afterwards, emptied at shutdown (UnInitialize). Main thread only.

#include "courses/uCourseConfig.h"
#include "foundation/uOSCommon_Text.h"

#include <QString>

class tStandardCourses
{
public:
  tStandardCourses() = delete;

  // Reads the configuration of every "*.tut" container of the courses folder (in ascending
  // name order) into a new configuration list and orders it by visible index.
  static void Initialize();
  static void UnInitialize();
  static int Count();
  static int GetDefaultCourseIndex();
  static tCourseCategory CourseCategory(int aIndex);
  static tCourseType CourseType(int aIndex);
  static int VisibleIndex(tCourseType aCourseType);

  // The course path of record aIndex in the language that best fits aLanguage; false (and
  // aCoursePath empty) when the container file is not there.
  static bool GetCoursePathBestMatch(int aIndex, const QString& aLanguage, QString& aCoursePath);
  // The same in the loaded UI language.
  static bool GetCoursePathBestMatch(int aIndex, QString& aCoursePath);
  // The same for the first record of a course type.
  static bool GetCoursePathBestMatch(tCourseType aCourseType, QString& aCoursePath);
  // Of the languages of the container's record: aLanguage, else its base (before the first
  // "_"), else "English_US", else the first; empty when there is none or the file is missing.
  static QString GetBestLanguage(const QString& aContainerPath, const QString& aLanguage);
  static QString GetLanguageFromCoursePath(const QString& aCoursePath);
  // aLanguage, ":", the XmlIds of the courses in that language joined by ",", and ";".
  static QString GetAvailableCoursesInLanguage(const QString& aLanguage);
  // The category of the record of the course path's container (ccNotSet, with the look-up
  // warning, when none).
  static tCourseCategory GetCourseCategoryFromCoursePath(const QString& aCoursePath);
  static bool GetIsStandardCourse(const QString& aCoursePath);
  static tDefaultVisibility GetVisibility(tCourseType aCourseType);
  static tTriStateBoolean GetIsVisible(tCourseType aCourseType, const QString& aLanguage);
  static QString GetXmlId(tCourseType aCourseType);
  static QString GetXmlStateId(tCourseType aCourseType);
  static bool GetCourseTypeFromXmlName(const QString& aXmlName, tCourseType& aCourseType, bool& aIsMigrating);
  static bool GetCourseTypeFromXmlId(const QString& aXmlId, tCourseType& aCourseType);
  // True when the record lists the language; the course is then also loaded into the cache (a
  // course that cannot be had is warned about, and the answer stays true).
  static bool CourseExists(tCourseType aCourseType, const QString& aLanguage);
};
