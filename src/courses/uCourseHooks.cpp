// Korvane — the courses area's hooks for the users area.
#include "courses/uCourseHooks.h"

#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "courses/uCourseContainer.h"
#include "courses/uCourseIconAssets.h"
#include "courses/uStandardCourses.h"
#include "users/uCourseServices.h"
#include "users/uLoginUser.h"
#include "users/uResultsTree.h"

namespace {

// Forwards each tCourseServices query unchanged to tStandardCourses, tCourseIconAssets or
// gCourseCache and holds no state of its own, so the answers follow those classes.
class tCourseServicesImpl final : public tCourseServices
{
public:
  int StandardCount() const override { return tStandardCourses::Count(); }
  tCourseType StandardCourseType(int aIndex) const override { return tStandardCourses::CourseType(aIndex); }
  int VisibleIndex(tCourseType aCourseType) const override { return tStandardCourses::VisibleIndex(aCourseType); }
  tTriStateBoolean GetIsVisible(tCourseType aCourseType, const QString& aLanguage) const override
  {
    return tStandardCourses::GetIsVisible(aCourseType, aLanguage);
  }
  tDefaultVisibility GetVisibility(tCourseType aCourseType) const override
  {
    return tStandardCourses::GetVisibility(aCourseType);
  }
  QString GetXmlId(tCourseType aCourseType) const override { return tStandardCourses::GetXmlId(aCourseType); }
  QString GetXmlStateId(tCourseType aCourseType) const override { return tStandardCourses::GetXmlStateId(aCourseType); }
  bool GetCourseTypeFromXmlId(const QString& aXmlId, tCourseType& aCourseType) const override
  {
    return tStandardCourses::GetCourseTypeFromXmlId(aXmlId, aCourseType);
  }
  bool GetCourseTypeFromXmlName(const QString& aXmlName, tCourseType& aCourseType, bool& aMigrating) const override
  {
    return tStandardCourses::GetCourseTypeFromXmlName(aXmlName, aCourseType, aMigrating);
  }
  QString GetCoursePathBestMatch(tCourseType aCourseType) const override
  {
    // Turns the out-parameter into a return value: the string starts empty, so a call that writes
    // nothing yields an empty path.
    QString path;
    tStandardCourses::GetCoursePathBestMatch(aCourseType, path);
    return path;
  }
  QString GetLanguageFromCoursePath(const QString& aPath) const override
  {
    return tStandardCourses::GetLanguageFromCoursePath(aPath);
  }
  bool GetIsStandardCourse(const QString& aPath) const override { return tStandardCourses::GetIsStandardCourse(aPath); }
  tCourseCategory CourseTypeCategory(tCourseType aCourseType) const override
  {
    // Passes the course type as its ordinal; standard types come back ccStandard and the assigned
    // types their own categories.
    return tCourseIconAssets::GetCourseCategoryFromCourseTypeInt(Ord(aCourseType));
  }
  const tCourseStructure* GetCourse(const QString& aPath, tCourseCategory aCategory, bool aLoadFully) override
  {
    return gCourseCache.GetCourseStructure(aPath, aCategory, aLoadFully);
  }
};

// Forwards the login user's course look-ups to tStandardCourses, gCourseCache and tCourseHeader.
class tLoginUserCoursesImpl final : public iLoginUserCourses
{
public:
  QString GetAvailableCoursesInLanguage(const QString& aLanguage) override
  {
    return tStandardCourses::GetAvailableCoursesInLanguage(aLanguage);
  }
  uint64_t GetCourseIDFromPath(const QString& aCoursePath, tCourseCategory aCategory) override
  {
    return gCourseCache.GetCourseIDFromPath(aCoursePath, aCategory);
  }
  uint64_t GetUniqueCourseIDFromFile(const QString& aCoursePath) override
  {
    return tCourseHeader::GetUniqueCourseIDFromFile(aCoursePath);
  }
  QString GetNumberedLessonTitle(const QString& aCoursePath, tExerciseID aExerciseID, int32_t aModule,
                                 int32_t aLesson) override
  {
    // The selected course is normally cached already; otherwise it is loaded under the
    // category its path gives.
    const tCourse* course = gCourseCache.FindCourse(aCoursePath);
    // A cached course gives its structure directly. Otherwise the course is loaded fully: a path
    // with a "::" language part takes the category its path gives, and any other path is treated
    // as ccUserAssigned.
    const tCourseStructure* structure =
        course ? gCourseCache.FindCourseStructure(course)
               : gCourseCache.GetCourseStructure(aCoursePath,
                                                 tCourseFormat::HasLanguage(aCoursePath)
                                                     ? tStandardCourses::GetCourseCategoryFromCoursePath(aCoursePath)
                                                     : tCourseCategory::ccUserAssigned,
                                                 true);
    if (!structure)
      return QString();
    // Only courses organised by exercise keep a module list per exercise; every other organisation
    // reads the excNone list, whatever aExerciseID says.
    const tExerciseID list =
        structure->OrganizeType == tOrganizeType::ttOrganizeByExercise ? aExerciseID : tExerciseID::excNone;
    const auto& modules = structure->GetModuleList(list);
    // Negative or too-large module and lesson numbers give an empty title rather than indexing
    // past the lists.
    if (aModule < 0 || aModule >= int32_t(modules.size()))
      return QString();
    const auto& lessons = modules[size_t(aModule)].Lessons;
    return aLesson >= 0 && aLesson < int32_t(lessons.size()) ? lessons[size_t(aLesson)].NumberedTitle : QString();
  }
};

// Both objects live at namespace scope for the program's whole run, so the pointers handed out by
// InstallCourseHooks stay valid until UnInstallCourseHooks replaces them.
tCourseServicesImpl gServicesImpl;
tLoginUserCoursesImpl gLoginUserCoursesImpl;

}  // namespace

// Hands over the addresses of the same objects each time, so a second install leaves every hook as
// it was.
void InstallCourseHooks()
{
  SetCourseServices(&gServicesImpl);
  SetLoginUserCourses(&gLoginUserCoursesImpl);
  SetStdCourseIndexLookup(&tCourseHeader::GetStdCourseIndexIdFromCourseID);
}

void UnInstallCourseHooks()
{
  // Passing nullptr takes each hook away.
  SetCourseServices(nullptr);
  SetLoginUserCourses(nullptr);
  SetStdCourseIndexLookup(nullptr);
}
