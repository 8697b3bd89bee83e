#pragma once
// The process-wide cache of courses by path: each course is loaded once, whole, and kept until
// logout or until it is dropped. Beside each course it keeps the course's structure as the users
// area sees it (tCourseStructure: titles, module and lesson lists), made when the course is
// loaded, made again when it is reloaded and dropped with it. Main thread only.

#include "courses/uCourse.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class tCourseCache
{
public:
  tCourseCache() = default;
  tCourseCache(const tCourseCache&) = delete;
  tCourseCache& operator=(const tCourseCache&) = delete;

  // The cached course of aPath, loaded when needed (always whole); nullptr when it cannot be had.
  // A plain course file takes aCategory; a course whose configuration gives another category is
  // refused.
  tCourse* GetCourse(const QString& aPath, tCourseCategory aCategory, bool aFullCourse, tLessonVersion& aLessonVersion);
  // GetCourse; a course of a newer program is told with UI string 5017 and the path.
  tCourse* GetCourseWarnNewer(const QString& aPath, tCourseCategory aCategory, bool aFullCourse);
  bool CourseExists(const QString& aPath, tCourseCategory aCategory, bool aOnlyCached);
  tCourseHeader* GetCourseHeader(const QString& aPath, tCourseCategory aCategory);
  tCourseHeader* GetCourseHeader(const QString& aPath, tCourseCategory aCategory, tLessonVersion& aLessonVersion);
  uint64_t GetCourseIDFromPath(const QString& aPath, tCourseCategory aCategory);
  QString GetCourseTitle(const QString& aPath, tCourseCategory aCategory);
  // The cached course of exactly that path (letter case counts); nothing is loaded.
  tCourse* FindCourse(const QString& aPath) const;
  // The structure kept beside the course GetCourse gives; nullptr when it gives none.
  const tCourseStructure* GetCourseStructure(const QString& aPath, tCourseCategory aCategory, bool aFullCourse);
  // The structure kept beside a cached course; nullptr for a course the cache does not hold.
  const tCourseStructure* FindCourseStructure(const tCourse* aCourse) const;
  // Reads a cached course again into the same object. A failed reload keeps the old content.
  void ReloadCourse(const QString& aPath);
  // Drops every course whose category is not a standard one.
  void ClearUserCourses();
  // Drops the assigned courses the list names: with cavApi12 by decimal unique course id, else
  // (and for a text that is no number) by the file name of the course's path.
  void RemoveCoursesInList(tCloudApiVersion aApiVersion, const QStringList& aList);
  // Drops every course (the shutdown's finalisation).
  void Clear() { fCourses.clear(); }
  int Count() const { return int(fCourses.size()); }

  // The structure of a course as the users area sees it.
  static std::unique_ptr<tCourseStructure> MakeCourseStructure(const tCourse& aCourse);

private:
  struct tEntry
  {
    std::unique_ptr<tCourse> Course;
    std::unique_ptr<tCourseStructure> Structure;
  };
  const tEntry* FindEntry(const QString& aPath) const;

  std::vector<tEntry> fCourses;
};

extern tCourseCache gCourseCache;
