/*
 * Serves the course-services interface from in-memory data, so users tests decide which standard
 * courses exist and which course structure each path resolves to. The constructor installs the
 * object through SetCourseServices and keeps the pointer that call returns; the destructor hands
 * that pointer back, so instances nest on the stack in LIFO order. Copying is deleted because two
 * copies would hand the same pointer back twice. Type lookups scan Standards in order. GetCourse
 * resolves paths through Courses and records each request in Asked.
 */
#pragma once
// A stand-in for the courses area in users tests: standard courses and course structures built
// by hand. Installed while it lives.

#include "users/uCourseServices.h"

#include <QMap>
#include <QStringList>
#include <QString>

#include <initializer_list>
#include <vector>

class tFakeCourses : public tCourseServices
{
public:
  // One standard course as the type-based lookups see it; the defaults describe a standard-type
  // course that is visible regardless of language.
  struct tStandard
  {
    tCourseType Type = tCourseType::ctStandard;
    int VisibleIndex = 0;
    QString XmlId;
    tDefaultVisibility Visibility = tDefaultVisibility::dfvAlways;
    QString Path;
    tTriStateBoolean DefaultVisible = tTriStateBoolean::tsbTrue;
  };

  // fPrevious is initialised from the registration call itself, so installing and remembering
  // happen in one step before the body runs.
  tFakeCourses() : fPrevious(SetCourseServices(this)) {}
  ~tFakeCourses() override { SetCourseServices(fPrevious); }
  tFakeCourses(const tFakeCourses&) = delete;
  tFakeCourses& operator=(const tFakeCourses&) = delete;

  std::vector<tStandard> Standards;
  QMap<QString, tCourseStructure> Courses;
  // Every path asked for, in order.
  QStringList Asked;

  int StandardCount() const override { return int(Standards.size()); }
  // at() throws std::out_of_range for an index outside Standards rather than reading past the end.
  tCourseType StandardCourseType(int aIndex) const override { return Standards.at(std::size_t(aIndex)).Type; }
  // Find falls back to a default record, so an unknown type yields the tStandard defaults instead
  // of failing; the other type-based getters behave the same way.
  int VisibleIndex(tCourseType aCourseType) const override { return Find(aCourseType).VisibleIndex; }
  tTriStateBoolean GetIsVisible(tCourseType aCourseType, const QString& aLanguage) const override
  {
    const tStandard& s = Find(aCourseType);
    // Only language-match courses look at the language, and only when one is given: "English"
    // yields true and any other non-empty language yields false. An empty language falls back to
    // DefaultVisible.
    if (s.Visibility == tDefaultVisibility::dfvLanguageMatch && !aLanguage.isEmpty())
      return aLanguage == u"English" ? tTriStateBoolean::tsbTrue : tTriStateBoolean::tsbFalse;
    return s.DefaultVisible;
  }
  tDefaultVisibility GetVisibility(tCourseType aCourseType) const override { return Find(aCourseType).Visibility; }
  QString GetXmlId(tCourseType aCourseType) const override { return Find(aCourseType).XmlId; }
  QString GetXmlStateId(tCourseType aCourseType) const override
  {
    // Example: a course with XmlId "a" gets the state ID "courseStatea".
    return QStringLiteral("courseState") + GetXmlId(aCourseType);
  }
  bool GetCourseTypeFromXmlId(const QString& aXmlId, tCourseType& aCourseType) const override
  {
    for (const tStandard& s : Standards)
      if (s.XmlId == aXmlId) {
        aCourseType = s.Type;
        return true;
      }
    return false;
  }
  // Matches the same prefixed name that GetXmlStateId builds, so the two round-trip; aMigrating is
  // set to false on every call, found or not.
  bool GetCourseTypeFromXmlName(const QString& aXmlName, tCourseType& aCourseType, bool& aMigrating) const override
  {
    aMigrating = false;
    for (const tStandard& s : Standards)
      if (QStringLiteral("courseState") + s.XmlId == aXmlName) {
        aCourseType = s.Type;
        return true;
      }
    return false;
  }
  QString GetCoursePathBestMatch(tCourseType aCourseType) const override { return Find(aCourseType).Path; }
  QString GetLanguageFromCoursePath(const QString& aPath) const override
  {
    // Returns the text after the first "::": "lessons::German" gives "German", and a path without
    // "::" gives an empty string.
    const qsizetype at = aPath.indexOf(QStringLiteral("::"));
    return at < 0 ? QString() : aPath.mid(at + 2);
  }
  bool GetIsStandardCourse(const QString& aPath) const override
  {
    for (const tStandard& s : Standards)
      if (s.Path == aPath)
        return true;
    return false;
  }
  // Any type listed in Standards belongs to the standard category; every other type reports
  // ccNotSet.
  tCourseCategory CourseTypeCategory(tCourseType aCourseType) const override
  {
    for (const tStandard& s : Standards)
      if (s.Type == aCourseType)
        return tCourseCategory::ccStandard;
    return tCourseCategory::ccNotSet;
  }
  const tCourseStructure* GetCourse(const QString& aPath, tCourseCategory, bool) override
  {
    // The path is recorded before the lookup, so requests for unknown paths show up in Asked too.
    Asked << aPath;
    const auto it = Courses.constFind(aPath);
    // The returned pointer refers to the entry inside Courses. The category and flag arguments are
    // ignored.
    return it == Courses.constEnd() ? nullptr : &*it;
  }

private:
  // With duplicate types in Standards, the first entry wins. cNone is a single static object
  // shared by all instances.
  const tStandard& Find(tCourseType aCourseType) const
  {
    for (const tStandard& s : Standards)
      if (s.Type == aCourseType)
        return s;
    static const tStandard cNone{};
    return cNone;
  }
  tCourseServices* fPrevious;
};

// Replaces the module list of an exercise by modules with the given lesson counts (lessons of
// that exercise, titled by their numbers).
inline void SetLessonCounts(tCourseStructure& aCourse, tExerciseID aExerciseID, std::initializer_list<int> aCounts)
{
  // operator[] creates an empty list for an exercise that has none yet, so the call works on a
  // fresh course.
  auto& modules = aCourse.ModuleLists[aExerciseID];
  modules.clear();
  for (const int count : aCounts) {
    tCourseStructureModule module;
    // Modules are titled by their position. For example, counts {2, 3} give module "1" with
    // lessons "1.1" and "1.2", and module "2" with lessons "2.1", "2.2" and "2.3".
    module.Title = QString::number(modules.size() + 1);
    for (int i = 0; i < count; ++i)
      module.Lessons.push_back(
          tCourseStructureLesson{module.Title + QStringLiteral(".") + QString::number(i + 1), 0, aExerciseID});
    modules.push_back(module);
  }
}
