// Korvane — the registry of the standard courses.
#include "courses/uStandardCourses.h"

#include "courses/uCourseCache.h"
#include "courses/uCourseContainer.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QBuffer>
#include <QDir>

#include <algorithm>

// A container whose configuration cannot be read or parsed is warned about and left out, so Count
// can be smaller than the number of ".tut" files; the loop never stops early.
void tStandardCourses::Initialize()
{
  tCourseConfig::Initialize();
  const QString folder = gPath.CoursesFolder();
  QStringList names;
  const QStringList files = QDir(folder).entryList({QStringLiteral("*.tut")}, QDir::Files);
  // The extension is cut off so the names sort without it, and it is appended again when the path
  // is built below.
  for (const QString& file : files)
    names << file.chopped(cCourseFileExtension.size());
  // QString::compare without a case option sorts by code unit, so "Zeta" comes before "alpha";
  // this fixes the order in which records are added, whatever order the folder listing gives.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
  for (const QString& name : names) {
    // The path is built by plain concatenation, so the folder string has to end with a separator
    // for it to name the file that was listed.
    const QString path = folder + name + cCourseFileExtension;
    // The buffer is owned here and freed at the end of each pass; a null result means the
    // container yielded no configuration, and that course is skipped.
    const std::unique_ptr<QBuffer> stream = tCourseContainer::LoadCourseConfig(path);
    if (!stream) {
      kvWarnInternal(OSFormat(QStringLiteral("tStandardCourses.Initialize: tCourseContainer.LoadCourseConfig failed "
                                             "Stream not assigned Course:%s"),
                              {name}));
      continue;
    }
    tCourseConfigRec rec;
    // The record is added only when LoadCourseConfig reports success; on failure the course is
    // warned about and dropped.
    if (tCourseConfig::LoadCourseConfig(stream.get(), rec))
      tCourseConfig::Add(rec);
    else
      kvWarnInternal(OSFormat(
          QStringLiteral("tStandardCourses.Initialize: tCourseConfig.LoadCourseConfig failed Course:%s"), {name}));
  }
  // Sorted once, after every Add, so the indexes used by Count, CourseCategory, CourseType and
  // GetCoursePathBestMatch are positions in the final order.
  tCourseConfig::Sort();
}

void tStandardCourses::UnInitialize()
{
  tCourseConfig::UnInitialize();
}

int tStandardCourses::Count()
{
  return tCourseConfig::Count();
}

int tStandardCourses::GetDefaultCourseIndex()
{
  return tCourseConfig::DefaultCourseIndex();
}

tCourseCategory tStandardCourses::CourseCategory(int aIndex)
{
  return tCourseConfig::CourseConfigRec(aIndex).CourseCategory;
}

tCourseType tStandardCourses::CourseType(int aIndex)
{
  return tCourseConfig::CourseConfigRec(aIndex).CourseType();
}

// Two look-ups: the record of the course type gives its CourseIndexId, and that id is then turned
// into the visible index.
int tStandardCourses::VisibleIndex(tCourseType aCourseType)
{
  return tCourseConfig::VisibleIndex(tCourseConfig::CourseConfigRecFromCourseType(aCourseType).CourseIndexId);
}

bool tStandardCourses::GetCoursePathBestMatch(int aIndex, const QString& aLanguage, QString& aCoursePath)
{
  // Cleared first, so a false return always leaves the path empty.
  aCoursePath.clear();
  const QString container = tCourseConfig::CourseConfigRec(aIndex).CoursePath();
  if (!OSFileExists(container))
    return false;
  // The language part is GetBestLanguage's pick, not aLanguage itself: with aLanguage "Spanish_MX"
  // and a record listing "Spanish" and "English_US", the path ends in the delimiter and "Spanish".
  aCoursePath = container + cStdCourseLanguageDelimiter + GetBestLanguage(container, aLanguage);
  return !aCoursePath.isEmpty();
}

bool tStandardCourses::GetCoursePathBestMatch(int aIndex, QString& aCoursePath)
{
  return GetCoursePathBestMatch(aIndex, gProgStr.Language(), aCoursePath);
}

bool tStandardCourses::GetCoursePathBestMatch(tCourseType aCourseType, QString& aCoursePath)
{
  // The course type is turned into an index first, so the record used is the one
  // GetIndexFromCourseType picks for that type.
  return GetCoursePathBestMatch(tCourseConfig::GetIndexFromCourseType(aCourseType), gProgStr.Language(), aCoursePath);
}

// Example of the last fallback: with languages "French" and "German" and aLanguage "Dutch", there
// is no exact match, no "_" and no "English_US", so the record's first language, "French", is
// returned.
QString tStandardCourses::GetBestLanguage(const QString& aContainerPath, const QString& aLanguage)
{
  if (!OSFileExists(aContainerPath))
    return QString();
  const QStringList languages = tCourseConfig::CourseConfigRecFromCoursePath(aContainerPath).CourseLanguages;
  if (languages.contains(aLanguage))
    return aLanguage;
  // Only the part before the first "_" is tried: "Spanish_MX" becomes "Spanish", and "A_B_C"
  // becomes "A", never "A_B".
  const qsizetype underscore = aLanguage.indexOf(QLatin1Char('_'));
  if (underscore >= 0 && languages.contains(aLanguage.left(underscore)))
    return aLanguage.left(underscore);
  if (languages.contains(QStringLiteral("English_US")))
    return QStringLiteral("English_US");
  return languages.isEmpty() ? QString() : languages.first();
}

QString tStandardCourses::GetLanguageFromCoursePath(const QString& aCoursePath)
{
  return tCourseFormat::Language(aCoursePath);
}

QString tStandardCourses::GetAvailableCoursesInLanguage(const QString& aLanguage)
{
  QStringList ids;
  // Every record is visited, and a record that lists the language twice adds its XmlId twice. With
  // no match, the result is aLanguage followed by ":;".
  for (int i = 0; i < Count(); ++i) {
    const tCourseConfigRec rec = tCourseConfig::CourseConfigRec(i);
    for (const QString& language : rec.CourseLanguages)
      if (language == aLanguage)
        ids << rec.XmlId;
  }
  return OSFormat(QStringLiteral("%s:%s;"), {aLanguage, ids.join(QLatin1Char(','))});
}

tCourseCategory tStandardCourses::GetCourseCategoryFromCoursePath(const QString& aCoursePath)
{
  // A course path names its container before "::"; a container path stands for itself.
  return tCourseConfig::CourseConfigRecFromCoursePath(tCourseFormat::ContainerFilePath(aCoursePath)).CourseCategory;
}

bool tStandardCourses::GetIsStandardCourse(const QString& aCoursePath)
{
  // Asked of every course path, the user's own course files too: a path of no configured
  // container is simply no standard course (no report).
  const QString container = tCourseFormat::ContainerFilePath(aCoursePath);
  // The first record whose CoursePath equals the container decides. QString equality is exact and
  // case-sensitive, so a path written differently finds no record and gives false.
  for (int i = 0; i < tCourseConfig::Count(); ++i) {
    const tCourseConfigRec rec = tCourseConfig::CourseConfigRec(i);
    if (rec.CoursePath() == container)
      return IsStandardCourseCategory(rec.CourseCategory);
  }
  return false;
}

tDefaultVisibility tStandardCourses::GetVisibility(tCourseType aCourseType)
{
  const tDefaultVisibility result = tCourseConfig::CourseConfigRecFromCourseType(aCourseType).DefaultVisibility;
  if (result == tDefaultVisibility::dfvNotSet)
    kvWarnInternal(OSFormat(QStringLiteral("tStandardCourses.GetVisibility: not set CourseType:%s"),
                            {CourseTypeToStr(aCourseType)}));
  return result;
}

tTriStateBoolean tStandardCourses::GetIsVisible(tCourseType aCourseType, const QString& aLanguage)
{
  switch (tCourseConfig::CourseConfigRecFromCourseType(aCourseType).DefaultVisibility) {
    case tDefaultVisibility::dfvAlways: return tTriStateBoolean::tsbTrue;
    case tDefaultVisibility::dfvLanguageMatch:
      // An empty language counts as visible without CourseExists being called, so in that case no
      // course is loaded into the cache.
      return aLanguage.isEmpty() || CourseExists(aCourseType, aLanguage) ? tTriStateBoolean::tsbTrue
                                                                         : tTriStateBoolean::tsbFalse;
    case tDefaultVisibility::dfvNever:
    case tDefaultVisibility::dfvOff: return tTriStateBoolean::tsbFalse;
    case tDefaultVisibility::dfvNotSet: break;
  }
  return tTriStateBoolean::tsbNotSet;
}

QString tStandardCourses::GetXmlId(tCourseType aCourseType)
{
  const QString result = tCourseConfig::CourseConfigRecFromCourseType(aCourseType).XmlId;
  if (result.isEmpty())
    kvWarnInternal(
        OSFormat(QStringLiteral("tStandardCourses.GetXmlId: not set CourseType:%s"), {CourseTypeToStr(aCourseType)}));
  return result;
}

QString tStandardCourses::GetXmlStateId(tCourseType aCourseType)
{
  const QString result = tCourseConfig::CourseConfigRecFromCourseType(aCourseType).XmlStateId();
  if (result.isEmpty())
    kvWarnInternal(OSFormat(QStringLiteral("tStandardCourses.GetXmlStateId: not set CourseType:%s"),
                            {CourseTypeToStr(aCourseType)}));
  return result;
}

bool tStandardCourses::GetCourseTypeFromXmlName(const QString& aXmlName, tCourseType& aCourseType, bool& aIsMigrating)
{
  return tCourseConfig::GetCourseTypeFromXmlName(aXmlName, aCourseType, aIsMigrating);
}

bool tStandardCourses::GetCourseTypeFromXmlId(const QString& aXmlId, tCourseType& aCourseType)
{
  return tCourseConfig::GetCourseTypeFromXmlId(aXmlId, aCourseType);
}

bool tStandardCourses::CourseExists(tCourseType aCourseType, const QString& aLanguage)
{
  const tCourseConfigRec rec = tCourseConfig::CourseConfigRecFromCourseType(aCourseType);
  if (!rec.IsCourseLanguage(aLanguage))
    return false;
  // Built like GetCoursePathBestMatch's path, but with aLanguage exactly as given, since the
  // record has just been checked to list it.
  const QString path = rec.CoursePath() + cStdCourseLanguageDelimiter + aLanguage;
  if (!gCourseCache.CourseExists(path, rec.CourseCategory, false))
    kvWarnInternal(OSFormat(QStringLiteral("tStandardCourses.CourseExists: gCourseCache.CourseExists failed "
                                           "CourseExists:%d CourseType:%s aLanguage:%s"),
                            {1, CourseTypeToStr(aCourseType), aLanguage}));
  return true;
}
