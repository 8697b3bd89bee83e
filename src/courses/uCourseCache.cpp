// Korvane — the course cache.
#include "courses/uCourseCache.h"

#include "courses/uCourseContainer.h"
#include "courses/uCourseDef.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QFileInfo>

// The single process-wide cache that the other course code uses.
tCourseCache gCourseCache;

namespace {

// RemoveCoursesInList considers only courses in these three categories.
bool IsAssignedCategory(tCourseCategory aCategory)
{
  return aCategory == tCourseCategory::ccPersonalAssigned || aCategory == tCourseCategory::ccClassAssigned ||
         aCategory == tCourseCategory::ccUserAssigned;
}

}  // namespace

tCourse* tCourseCache::GetCourse(const QString& aPath, tCourseCategory aCategory, bool aFullCourse,
                                 tLessonVersion& aLessonVersion)
{
  // Reset first so that early failures report lvNotSet; a cache hit reports the cached header's
  // version instead.
  aLessonVersion = tLessonVersion::lvNotSet;
  // Without a cloud account there is no cloud-cache folder, and no path lies in it.
  QString path = aPath;
  // For personal or class assigned courses in the cloud cache, the part after the cache folder is
  // made a valid file name. Lookup and load then use the same path.
  if ((aCategory == tCourseCategory::ccPersonalAssigned || aCategory == tCourseCategory::ccClassAssigned) &&
      gPath.CloudMode() && gPath.IsCloudCachePath(path)) {
    const QString caller = QStringLiteral("tCourseCache.GetCourse");
    path = gPath.AddCloudCachePath(OSMakeValidFileName(gPath.RemoveCloudCachePath(path, caller)), caller);
  }
  const QFileInfo info(tCourseFormat::ContainerFilePath(path));
  // A path without '/' is refused, as is one whose container file path has no file name.
  if (!path.contains(QLatin1Char('/')) || info.fileName().isEmpty()) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseCache.GetCourse: CourseCategory:%-16s Invalid Path:%s"),
                            {CourseCategoryToStr(aCategory), path}));
    return nullptr;
  }
  // A hit is returned even when aFullCourse asks for more than was loaded; that case only raises a
  // warning.
  if (tCourse* cached = FindCourse(path)) {
    aLessonVersion = cached->Header().fLessonVersion;
    if (aFullCourse && !cached->Header().fIsFullCourseLoaded)
      kvWarnInternal(
          OSFormat(QStringLiteral("tCourseCache.GetCourse: CourseCategory:%-16s Path:%s IsFullCourseLoaded:%d"),
                   {CourseCategoryToStr(aCategory), path, 0}));
    return cached;
  }
  auto course = std::make_unique<tCourse>();
  // A course that cannot be loaded is not cached, so the next call tries the file again.
  if (!course->LoadFromFile(path, aLessonVersion))
    return nullptr;
  const tCourseCategory own = course->GetCourseCategory();
  // A file with no category takes aCategory. A file whose own category differs is refused and not
  // cached: asking ccClassAssigned for a ccPersonalAssigned file gives nullptr.
  if (own != aCategory) {
    if (own != tCourseCategory::ccNotSet) {
      kvWarnInternal(OSFormat(QStringLiteral("tCourseCache.GetCourse: CourseCategory:%-16s (%-16s) Path:%s"),
                              {CourseCategoryToStr(aCategory), CourseCategoryToStr(own), path}));
      return nullptr;
    }
    course->SetCourseCategory(aCategory);
  }
  auto structure = MakeCourseStructure(*course);
  fCourses.push_back({std::move(course), std::move(structure)});
  // Each entry owns its course through a unique_ptr, so this pointer stays valid when the vector
  // reallocates, until the entry is erased.
  return fCourses.back().Course.get();
}

tCourse* tCourseCache::GetCourseWarnNewer(const QString& aPath, tCourseCategory aCategory, bool aFullCourse)
{
  tLessonVersion version = tLessonVersion::lvNotSet;
  tCourse* course = GetCourse(aPath, aCategory, aFullCourse, version);
  // The alert is shown whether or not a course was returned.
  if (version == tLessonVersion::lvFuture)
    OSShowMessageHint(tOSMessageType::omtAlert, gProgStr.Lines(5017) + QStringLiteral("\r\n") + aPath, QString());
  return course;
}

bool tCourseCache::CourseExists(const QString& aPath, tCourseCategory aCategory, bool aOnlyCached)
{
  // aOnlyCached never loads anything; FindCourse uses aPath as given, without the cloud-path
  // change GetCourse makes.
  if (FindCourse(aPath))
    return true;
  // Loading here caches the course as a side effect and may show the newer-version alert.
  return !aOnlyCached && GetCourseWarnNewer(aPath, aCategory, true) != nullptr;
}

tCourseHeader* tCourseCache::GetCourseHeader(const QString& aPath, tCourseCategory aCategory)
{
  tLessonVersion version = tLessonVersion::lvNotSet;
  // The version is read into a local and dropped.
  return GetCourseHeader(aPath, aCategory, version);
}

tCourseHeader* tCourseCache::GetCourseHeader(const QString& aPath, tCourseCategory aCategory,
                                             tLessonVersion& aLessonVersion)
{
  tCourse* course = GetCourse(aPath, aCategory, false, aLessonVersion);
  return course ? &course->Header() : nullptr;
}

uint64_t tCourseCache::GetCourseIDFromPath(const QString& aPath, tCourseCategory aCategory)
{
  const tCourseHeader* header = GetCourseHeader(aPath, aCategory);
  // A course that cannot be had gives id 0.
  return header ? header->GetUniqueCourseID() : 0;
}

QString tCourseCache::GetCourseTitle(const QString& aPath, tCourseCategory aCategory)
{
  const tCourseHeader* header = GetCourseHeader(aPath, aCategory);
  return header ? header->GetTitle() : QString();
}

const tCourseCache::tEntry* tCourseCache::FindEntry(const QString& aPath) const
{
  // Linear scan with an exact, case-sensitive path comparison.
  for (const tEntry& entry : fCourses)
    if (entry.Course->GetFilePath() == aPath)
      return &entry;
  return nullptr;
}

tCourse* tCourseCache::FindCourse(const QString& aPath) const
{
  const tEntry* entry = FindEntry(aPath);
  return entry ? entry->Course.get() : nullptr;
}

const tCourseStructure* tCourseCache::GetCourseStructure(const QString& aPath, tCourseCategory aCategory,
                                                         bool aFullCourse)
{
  tLessonVersion version = tLessonVersion::lvNotSet;
  // GetCourse may load the course; a nullptr from it gives a nullptr structure.
  return FindCourseStructure(GetCourse(aPath, aCategory, aFullCourse, version));
}

const tCourseStructure* tCourseCache::FindCourseStructure(const tCourse* aCourse) const
{
  if (!aCourse)
    return nullptr;
  // Matches by object identity, not by path.
  for (const tEntry& entry : fCourses)
    if (entry.Course.get() == aCourse)
      return entry.Structure.get();
  return nullptr;
}

// The structure is a copy taken at this moment; it does not follow later changes to the course,
// which is why ReloadCourse rebuilds it.
std::unique_ptr<tCourseStructure> tCourseCache::MakeCourseStructure(const tCourse& aCourse)
{
  auto structure = std::make_unique<tCourseStructure>();
  const tCourseHeader& header = aCourse.Header();
  structure->UniqueCourseID = header.GetUniqueCourseID();
  structure->Title = header.GetTitle();
  structure->FilePath = aCourse.GetFilePath();
  structure->OrganizeType = aCourse.GetOrganizeType();
  // Builds one module list per exercise id, in ordinal order, each with its modules' titles and
  // lesson records.
  for (int e = 0; e < EnumCount<tExerciseID>(); ++e) {
    const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
    const tCourseModuleList& list = aCourse.GetModuleList(exercise);
    auto& modules = structure->ModuleLists[exercise];
    modules.reserve(size_t(list.Count()));
    for (int m = 0; m < list.Count(); ++m) {
      const tCourseModule& module = *list[m];
      tCourseStructureModule& out = modules.emplace_back();
      out.Title = module.GetTitle();
      out.Lessons.reserve(size_t(module.Count()));
      for (int l = 0; l < module.Count(); ++l) {
        const tCourseLesson& lesson = *module[l];
        // Each lesson keeps its numbered title, options and exercise id.
        out.Lessons.push_back({lesson.GetNumberedTitle(), lesson.Options(), lesson.GetExerciseID()});
      }
    }
  }
  return structure;
}

void tCourseCache::ReloadCourse(const QString& aPath)
{
  // A path that does not exist on disk is skipped unless tCourseFormat::HasLanguage accepts it.
  if (!tCourseFormat::HasLanguage(aPath) && !OSFileExists(aPath))
    return;
  tCourse* cached = FindCourse(aPath);
  if (!cached)
    return;
  // Read into a new object first: a failed reload keeps what every holder of the course shows.
  tCourse fresh;
  if (!fresh.LoadFromFileWarn(aPath)) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseCache.ReloadCourse: Failed to reload Course:%s"), {aPath}));
    return;
  }
  // Swapping keeps the cached object's address, so pointers held elsewhere see the new content;
  // the old content is destroyed with fresh.
  cached->SwapContent(fresh);
  // The old structure describes the old content, so it is rebuilt.
  for (tEntry& entry : fCourses)
    if (entry.Course.get() == cached)
      entry.Structure = MakeCourseStructure(*cached);
}

void tCourseCache::ClearUserCourses()
{
  // Runs backwards so that erasing an entry does not shift entries not yet visited.
  for (size_t i = fCourses.size(); i-- > 0;)
    if (!IsStandardCourseCategory(fCourses[i].Course->GetCourseCategory()))
      fCourses.erase(fCourses.begin() + ptrdiff_t(i));
}

void tCourseCache::RemoveCoursesInList(tCloudApiVersion aApiVersion, const QStringList& aList)
{
  // An empty list removes nothing.
  if (aList.isEmpty())
    return;
  for (size_t i = fCourses.size(); i-- > 0;) {
    tCourse& course = *fCourses[i].Course;
    if (!IsAssignedCategory(course.GetCourseCategory()))
      continue;
    const QString fileName = QFileInfo(course.GetFilePath()).fileName();
    for (const QString& entry : aList) {
      bool isNumber = false;
      const uint64_t id = entry.toULongLong(&isNumber);
      // With cavApi12, a numeric entry such as "1234" matches unique id 1234. Under other API
      // versions, or for non-numeric text, the entry must equal the file name exactly.
      const bool matches = (aApiVersion == tCloudApiVersion::cavApi12 && isNumber)
                               ? id == course.Header().GetUniqueCourseID()
                               : entry == fileName;
      if (matches) {
        fCourses.erase(fCourses.begin() + ptrdiff_t(i));
        // Entry i is gone, so the remaining list entries are skipped for it.
        break;
      }
    }
  }
}
