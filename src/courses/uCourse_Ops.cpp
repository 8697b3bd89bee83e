// Korvane — the course the program uses: loading from course containers, stepping through lessons.
#include "courses/uCourse.h"
#include "courses/uCourseAssets.h"
#include "courses/uCourseContainer.h"
#include "courses/uCourse_Internal.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include <QBuffer>

bool tCourse::LoadFromFile(const QString& aPath, tLessonVersion& aLessonVersion)
{
  aLessonVersion = tLessonVersion::lvNotSet;
  tCourseContainerComponents components;
  tCourseContainer::CourseContainerComponents(components, aPath, tCourseComponentType::ccpAll);
  bool loaded = false;
  if (components.ContainerType() != tCourseContainerType::cctNotSet) {
    loaded = LoadFromCourseComponents(components, aLessonVersion);
    components.FreeStreams();
  } else {
    loaded = tFileCourse::LoadFromFile(aPath, aLessonVersion);
  }
  if (loaded)
    SetIsFullCourseLoaded(true);
  return loaded;
}

bool tCourse::LoadFromCourseComponents(const tCourseContainerComponents& aComponents, tLessonVersion& aLessonVersion)
{
  aLessonVersion = tLessonVersion::lvNotSet;
  const tCourseContainerType type = aComponents.ContainerType();
  if (type != tCourseContainerType::cctFullCourses && type != tCourseContainerType::cctFullCoursesAssets &&
      type != tCourseContainerType::cctComponents)
    return false;
  bool result = LoadFromCourseComponent(aComponents, tCourseComponentType::ccpCourse, aLessonVersion);
  if (!result)
    return false;
  Header().fCourseConfig = aComponents.CourseConfigRec;
  Header().fCourseLanguage = aComponents.Language;
  if (type == tCourseContainerType::cctComponents)
    result = LoadFromCourseComponent(aComponents, tCourseComponentType::ccpLanguage, aLessonVersion);
  if (result && (type == tCourseContainerType::cctFullCoursesAssets || type == tCourseContainerType::cctComponents)) {
    result = LoadFromCourseComponent(aComponents, tCourseComponentType::ccpAssets, aLessonVersion);
    if (result)
      result = LoadFromCourseComponent(aComponents, tCourseComponentType::ccpImage, aLessonVersion);
  }
  return result;
}

bool tCourse::LoadFromCourseComponent(const tCourseContainerComponents& aComponents, tCourseComponentType aType,
                                      tLessonVersion& aLessonVersion)
{
  const QString containerType = CourseContainerTypeToStr(aComponents.ContainerType());
  const QString componentType = CourseComponentTypeToStr(aType);
  const int count = aComponents.ComponentCount(aType);
  if (count > 1 && aType != tCourseComponentType::ccpImage)
    kvWarnInternal(OSFormat(QStringLiteral("tCourse.LoadFromCourseComponent: ContainerType:%s ComponentType:%s "
                                           "GetComponentCount:%d"),
                            {containerType, componentType, count}));
  bool result = false;
  for (int i = 0; i < count; ++i) {
    tCourseContainerComponent component;
    if (!aComponents.GetComponent(aType, i, component) || component.Path.isEmpty()) {
      kvWarnInternal(
          OSFormat(QStringLiteral("tCourse.LoadFromCourseComponent: error ContainerType:%s "
                                  "ComponentType:%s (%s) Path:%s"),
                   {containerType, componentType, CourseComponentTypeToStr(component.ComponentType), component.Path}));
      continue;
    }
    QByteArray bytes = component.Stream;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    switch (aType) {
      case tCourseComponentType::ccpCourse:
        result = LoadCourseFromStream(stream, aLessonVersion) && kvCourse::IsSupportedVersion(aLessonVersion);
        if (result)
          SetFilePath(component.Path + cStdCourseLanguageDelimiter + aComponents.Language);
        else
          kvWarnInternal(OSFormat(QStringLiteral("tCourse.LoadFromCourseComponent: error LoadCourseFromStream "
                                                 "failed ContainerType:%s ComponentType:%s Path:%s"),
                                  {containerType, componentType, component.Path}));
        break;
      case tCourseComponentType::ccpAssets:
      case tCourseComponentType::ccpImage:
        if (aType == tCourseComponentType::ccpAssets) {
          Header().fAssets = tCourseAssets::LoadCreateFromStream(&stream, Header().fLessonVersion);
          result = Header().fAssets != nullptr;
        } else {
          result = Header().fAssets != nullptr &&
                   Header().fAssets->LoadAssetFromStream(component.Name,
                                                         tAssetContainer::ExtensionToType(component.Path), &stream);
        }
        if (!result)
          kvWarnInternal(OSFormat(QStringLiteral("tCourse.LoadFromFile: error tCourseAssets.LoadCreateFromComponent "
                                                 "failed ContainerType:%s ComponentType:%s Path:%s"),
                                  {containerType, componentType, component.Path}));
        break;
      default:
        // The course texts of a container are not read yet: such a container does not load.
        result = false;
        break;
    }
  }
  return result;
}

bool tCourse::SafeIncrementModuleAndLesson(tModuleNLesson& aModuleAndLesson) const
{
  const tCourseModuleList* modules = GetActiveModuleList();
  const int moduleCount = modules ? modules->Count() : 0;
  if (aModuleAndLesson.Module < 0 || aModuleAndLesson.Module >= moduleCount) {
    kvWarnInternal(QStringLiteral("tCourse.SafeIncrementModuleAndLesson: out of range: aModuleAndLesson.Module=") +
                   QString::number(aModuleAndLesson.Module));
    return false;
  }
  if (aModuleAndLesson.Lesson < modules->Items(aModuleAndLesson.Module)->Count() - 1) {
    ++aModuleAndLesson.Lesson;
    return true;
  }
  if (aModuleAndLesson.Module == moduleCount - 1)
    return false;
  ++aModuleAndLesson.Module;
  aModuleAndLesson.Lesson = 0;
  return true;
}
