/*
 * Reads the parts of a course from its container, a zip archive, into memory. A course path is the
 * container's file path, optionally followed by the language delimiter and a language.
 * tCourseFormat splits such paths and derives, from the path, the language and the container type,
 * the entry name of each component inside the archive. tCourseContainer opens the archive, copies
 * the container's record from gCourseConfig, settles on a language and reads the components that
 * the record's container type provides, each limited by a per-type byte size.
 * LoadComponentToStream hands the first component of a type to the caller as a read-only QBuffer.
 */
#include "courses/uCourseContainer.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uXmlDoc.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <iterator>

namespace {

using enum tCourseComponentType;
using enum tCourseContainerType;

// Where the file-name part of a path begins.
qsizetype FileNameStart(const QString& aPath)
{
  // lastIndexOf gives -1 when there is no "/", so the result is 0 and the whole string counts as
  // the file name; "dir/a.tut" gives 4.
  return aPath.lastIndexOf(QLatin1Char('/')) + 1;
}

// The position of the language delimiter: the last "::" after which no "/" follows; -1 when
// there is none.
qsizetype DelimiterPos(const QString& aCoursePath)
{
  // A delimiter followed later by a "/" sits in a folder name, not before a language, so
  // "a::b/c.tut" gives -1 while "dir/c.tut::de" gives the delimiter's position.
  const qsizetype i = aCoursePath.lastIndexOf(cStdCourseLanguageDelimiter);
  if (i < 0 || aCoursePath.indexOf(QLatin1Char('/'), i + cStdCourseLanguageDelimiter.size()) >= 0)
    return -1;
  return i;
}

// The position (in the whole path) of the first aText in the file-name part; -1 when absent.
qsizetype FindInFileName(const QString& aPath, const QString& aText)
{
  const qsizetype start = FileNameStart(aPath);
  // The search starts at the file-name part so that folder names never match, but the position
  // returned counts from the start of the whole path.
  const qsizetype i = aPath.indexOf(aText, start);
  return i;
}

// An open archive, discarded when it goes out of scope.
class tArchive
{
public:
  explicit tArchive(const QString& aPath)
  {
    int error = 0;
    const QByteArray name = QFile::encodeName(aPath);
    // The archive is opened only for an existing regular file; otherwise, or when libzip fails,
    // fArchive stays null and IsOpen is false.
    if (QFileInfo(aPath).isFile())
      fArchive = zip_open(name.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  }
  ~tArchive()
  {
    // zip_discard closes the handle without writing anything back.
    if (fArchive)
      zip_discard(fArchive);
  }
  // Copying is forbidden so that two objects never discard the same handle.
  tArchive(const tArchive&) = delete;
  tArchive& operator=(const tArchive&) = delete;

  bool IsOpen() const { return fArchive != nullptr; }
  // The index of the entry named exactly aName; -1 when there is none.
  int64_t Locate(const QString& aName) const
  {
    // An empty name, such as an asset with no FilePath, is reported absent without asking libzip.
    if (aName.isEmpty())
      return -1;
    // With no flags libzip compares the full entry name, folder part included, case-sensitively.
    return zip_name_locate(fArchive, aName.toUtf8().constData(), 0);
  }
  // Reads an entry whose stored size is at most aMaxBytes; false when it is larger, cannot be
  // read, or inflates to another size than stored.
  bool Read(int64_t aIndex, int64_t aMaxBytes, QByteArray& aBytes) const
  {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Entries whose uncompressed size is not known are refused, since that size drives the buffer
    // and the checks below.
    if (zip_stat_index(fArchive, zip_uint64_t(aIndex), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
      return false;
    // The limit is checked before anything is allocated; a limit of 0 refuses every non-empty
    // entry.
    if (stat.size > zip_uint64_t(aMaxBytes))
      return false;
    zip_file_t* file = zip_fopen_index(fArchive, zip_uint64_t(aIndex), 0);
    if (!file)
      return false;
    const auto size = zip_int64_t(stat.size);
    QByteArray data(qsizetype(size), '\0');
    zip_int64_t total = 0;
    // zip_fread may return fewer bytes than asked, so reading repeats until the stored size is
    // reached, the end comes (0) or an error occurs (negative).
    while (total < size) {
      const zip_int64_t n = zip_fread(file, data.data() + total, zip_uint64_t(size - total));
      if (n <= 0)
        break;
      total += n;
    }
    char extra = 0;
    // After the full stored size one more byte is requested; a byte (or an error) means the entry
    // inflates to more than declared, which counts as a failure.
    const bool more = total == size && zip_fread(file, &extra, 1) != 0;
    zip_fclose(file);
    if (total != size || more)
      return false;
    // aBytes is changed only on success.
    aBytes = data;
    return true;
  }

private:
  zip_t* fArchive = nullptr;
};

QString ContainerTypeName(const tCourseContainerComponents& aComponents)
{
  return CourseContainerTypeToStr(aComponents.ContainerType());
}

// Reads one component into the record (at most one of a type); true when one was added.
bool CourseContainerComponent(const tArchive& aArchive, tCourseContainerComponents& aComponents,
                              const QString& aCoursePath, tCourseComponentType aType, const QString& aLanguage,
                              bool aWithLanguage)
{
  // The entry name can be empty for a malformed course path; Locate then reports it absent.
  const QString name =
      tCourseFormat::ComponentFileName(aCoursePath, aType, aLanguage, aWithLanguage, aComponents.ContainerType());
  const int64_t index = aArchive.Locate(name);
  if (index < 0) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseContainer.CourseContainerComponent: ContainerType:%s "
                                           "ComponentType:%s File:%s not exists aCoursePath:%s"),
                            {ContainerTypeName(aComponents), CourseComponentTypeToStr(aType), name, aCoursePath}));
    return false;
  }
  const int held = aComponents.ComponentCount(aType);
  // A second component of a type is only warned about here; it is still read, but AddComponent
  // with a limit of 1 refuses it.
  if (held > 0)
    kvWarnInternal(OSFormat(QStringLiteral("tCourseContainer.CourseContainerComponent: ContainerType:%s "
                                           "ComponentType:%s GetComponentCount:%d aCoursePath:%s"),
                            {ContainerTypeName(aComponents), CourseComponentTypeToStr(aType), held, aCoursePath}));
  tCourseContainerComponent component;
  // The read is bounded by the byte limit of the component type.
  if (!aArchive.Read(index, CourseComponentMaxBytes(aType), component.Stream)) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseContainer.CourseContainerComponent: ContainerType:%s "
                                           "ComponentType:%s LoadComponentToStream failed aCoursePath:%s"),
                            {ContainerTypeName(aComponents), CourseComponentTypeToStr(aType), aCoursePath}));
    return false;
  }
  component.ComponentType = aType;
  component.Name = name;
  // Path holds the container's file path without the language part.
  component.Path = tCourseFormat::ContainerFilePath(aCoursePath);
  return aComponents.AddComponent(component, 1);
}

// Reads the images named by the configuration's asset list.
void CourseContainerImages(const tArchive& aArchive, tCourseContainerComponents& aComponents,
                           const QString& aCoursePath)
{
  const QString typeName = CourseComponentTypeToStr(ccpImage);
  const int held = aComponents.ComponentCount(ccpImage);
  if (held > 0)
    kvWarnInternal(OSFormat(QStringLiteral("tCourseContainer.CourseContainerImages: ContainerType:%s "
                                           "ComponentType:%s GetComponentCount:%d aCoursePath:%s"),
                            {ContainerTypeName(aComponents), typeName, held, aCoursePath}));
  // Images come only from the asset list of a valid record; without one no image is read.
  if (!aComponents.CourseConfigRec.Valid)
    return;
  for (const tAssetDefinition& asset : aComponents.CourseConfigRec.AssetList) {
    const int64_t index = aArchive.Locate(asset.FilePath);
    // A missing or unreadable image is skipped with a warning and the remaining assets are still
    // read.
    if (index < 0) {
      kvWarnInternal(OSFormat(QStringLiteral("tCourseContainer.CourseContainerImages: ContainerType:%s "
                                             "ComponentType:%s File:%s not exists aCoursePath:%s"),
                              {ContainerTypeName(aComponents), typeName, asset.FilePath, aCoursePath}));
      continue;
    }
    tCourseContainerComponent component;
    if (!aArchive.Read(index, CourseComponentMaxBytes(ccpImage), component.Stream)) {
      kvWarnInternal(OSFormat(QStringLiteral("tCourseContainer.CourseContainerImages: ContainerType:%s "
                                             "ComponentType:%s LoadComponentToStream failed aCoursePath:%s"),
                              {ContainerTypeName(aComponents), typeName, aCoursePath}));
      continue;
    }
    component.ComponentType = ccpImage;
    // Name holds the asset id, not the entry name, so the image is found by the id the course
    // uses; the entry name goes into Path.
    component.Name = asset.DataId;
    component.Path = asset.FilePath;
    // -1 sets no limit on the number of images; the result is not needed.
    aComponents.AddComponent(component, -1);
  }
}

bool OneOf(tCourseContainerType aType, std::initializer_list<tCourseContainerType> aTypes)
{
  return std::find(aTypes.begin(), aTypes.end(), aType) != aTypes.end();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Component types

QString CourseComponentTypeToStr(tCourseComponentType aType)
{
  // The names follow the enum's order; the static_assert keeps the table as long as the enum, and
  // an out-of-range ordinal prints as its number.
  static const char* const cNames[] = {"NotSet", "Course", "Assets", "Image", "Language", "Config", "Header", "All"};
  static_assert(std::size(cNames) == size_t(EnumCount<tCourseComponentType>()));
  const auto i = size_t(Ord(aType));
  return i < std::size(cNames) ? QString::fromLatin1(cNames[i]) : QString::number(i);
}

QString CourseComponentSuffix(tCourseComponentType aType)
{
  // Image and All share ".*"; an out-of-range ordinal gives an empty suffix.
  static const char* const cSuffixes[] = {".none", ".tut", ".assets", ".*", ".language", ".config", ".header", ".*"};
  static_assert(std::size(cSuffixes) == size_t(EnumCount<tCourseComponentType>()));
  const auto i = size_t(Ord(aType));
  return i < std::size(cSuffixes) ? QString::fromLatin1(cSuffixes[i]) : QString();
}

int64_t CourseComponentMaxBytes(tCourseComponentType aType)
{
  // NotSet, Header and All get 0, which Read treats as refusing any non-empty entry.
  switch (aType) {
    case ccpCourse: return cCourseFileMaxBytes;
    case ccpAssets: return cCourseAssetsMaxBytes;
    case ccpImage: return cCourseImageMaxBytes;
    case ccpLanguage: return cCourseLanguageMaxBytes;
    case ccpConfig: return cXmlMaxBytes;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// tCourseContainerComponents

void tCourseContainerComponents::Clear()
{
  Components.clear();
  // The record is reset together with the components and language, so no stale configuration
  // survives a new read.
  CourseConfigRec = tCourseConfigRec();
  Language.clear();
}

void tCourseContainerComponents::FreeStreams()
{
  // Only the bytes are dropped; the entries, names and paths remain, so counts and GetComponent
  // still work, with empty streams.
  for (tCourseContainerComponent& c : Components)
    c.Stream = QByteArray();
}

int tCourseContainerComponents::ComponentCount(tCourseComponentType aType) const
{
  return int(std::count_if(Components.begin(), Components.end(),
                           [aType](const tCourseContainerComponent& c) { return c.ComponentType == aType; }));
}

bool tCourseContainerComponents::GetComponent(tCourseComponentType aType, int aIndex,
                                              tCourseContainerComponent& aComponent) const
{
  int n = 0;
  for (const tCourseContainerComponent& c : Components)
    if (c.ComponentType == aType && n++ == aIndex) {
      aComponent = c;
      return true;
    }
  // On a miss the output is reset to an empty component.
  aComponent = tCourseContainerComponent();
  return false;
}

bool tCourseContainerComponents::AddComponent(const tCourseContainerComponent& aComponent, int aMaxCount)
{
  // aMaxCount -1 means no limit; with 1 only the first component of a type is taken and a later
  // one returns false.
  if (aMaxCount != -1 && ComponentCount(aComponent.ComponentType) >= aMaxCount)
    return false;
  Components.push_back(aComponent);
  return true;
}

// ---------------------------------------------------------------------------------------------
// tCourseFormat

bool tCourseFormat::HasLanguage(const QString& aCoursePath)
{
  return DelimiterPos(aCoursePath) >= 0;
}

QString tCourseFormat::Path(const QString& aCoursePath)
{
  const qsizetype i = DelimiterPos(aCoursePath);
  if (i < 0) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tCourseFormat.Path: cStdCourseLanguageDelimiter:%s not found aCoursePath:%s"),
                 {cStdCourseLanguageDelimiter, aCoursePath}));
    return {};
  }
  // Without a delimiter the result is empty after a warning, so callers test HasLanguage first, as
  // ContainerFilePath does.
  return aCoursePath.left(i);
}

QString tCourseFormat::Language(const QString& aCoursePath)
{
  const qsizetype i = DelimiterPos(aCoursePath);
  // "dir/c.tut::de" gives "de"; a path ending in the delimiter gives an empty language.
  return i < 0 ? QString() : aCoursePath.mid(i + cStdCourseLanguageDelimiter.size());
}

QString tCourseFormat::ContainerFilePath(const QString& aCoursePath)
{
  return HasLanguage(aCoursePath) ? Path(aCoursePath) : aCoursePath;
}

QString tCourseFormat::ContainerBaseName(const QString& aPath)
{
  // "dir/x.tut" gives "x" and "dir/x" gives "x"; only the last dot counts, so "x.a.b" gives "x.a".
  const QString name = aPath.mid(FileNameStart(aPath));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

QString tCourseFormat::LanguageFromFileName(const QString& aPath)
{
  const QString name = aPath.mid(FileNameStart(aPath));
  // The language lies between the first "_" and the first "." of the file name: "abc_de.language"
  // gives "de"; a leading "_", no dot, or a dot before the "_" gives empty.
  const qsizetype underscore = name.indexOf(QLatin1Char('_'));
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (underscore <= 0 || dot < 0 || underscore > dot)
    return {};
  return name.mid(underscore + 1, dot - underscore - 1);
}

QString tCourseFormat::GetLanguage(const QString& aCoursePath)
{
  // The delimiter form wins over a language in the file name.
  return HasLanguage(aCoursePath) ? Language(aCoursePath) : LanguageFromFileName(aCoursePath);
}

QString tCourseFormat::RemoveFileLanguage(const QString& aPath)
{
  const qsizetype i = FindInFileName(aPath, cStdCourseFileId);
  // With cStdCourseFileId in the file name (at position 1 or later in the path) the path is cut
  // there and the course extension appended; otherwise it is returned unchanged.
  return i >= 1 ? aPath.left(i) + cCourseFileExtension : aPath;
}

QString tCourseFormat::StripLanguage(const QString& aPath)
{
  return HasLanguage(aPath) ? Path(aPath) : RemoveFileLanguage(aPath);
}

bool tCourseFormat::IsComponentPath(const QString& aPath, tCourseComponentType aType)
{
  // The suffix may occur anywhere in the path, not only at its end.
  return aPath.contains(CourseComponentSuffix(aType));
}

QString tCourseFormat::GetCourseComponentPath(const QString& aCoursePath, tCourseComponentType aType,
                                              const QString& aLanguage, bool aWithLanguage)
{
  const QString path = ContainerFilePath(aCoursePath);
  // The stem ends where cStdCourseFileId begins or, failing that, where the course extension
  // begins; 0 or -1 means no usable stem.
  qsizetype i = FindInFileName(path, cStdCourseFileId);
  if (i < 0)
    i = FindInFileName(path, cCourseFileExtension);
  if (i <= 0) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseFormat.GetCourseComponentPath: cStdCourseFileId:%s and "
                                           "cCourseFileExtension:%s not found aCoursePath:%s aLanguage:%s"),
                            {cStdCourseFileId, cCourseFileExtension, aCoursePath, aLanguage}));
    return {};
  }
  QString result = path.left(i);
  if (aWithLanguage)
    result += (aType == ccpCourse ? cStdCourseFileId : QStringLiteral("_")) + aLanguage;
  return result + CourseComponentSuffix(aType);
}

QString tCourseFormat::ComponentFileName(const QString& aCoursePath, tCourseComponentType aType,
                                         const QString& aLanguage, bool aWithLanguage,
                                         tCourseContainerType aContainerType)
{
  // The entry name inside the archive differs from the name beside the container on disk: the
  // container's base name is replaced by "Course" or dropped, depending on the component and
  // container type.
  const QString path = GetCourseComponentPath(aCoursePath, aType, aLanguage, aWithLanguage);
  if (path.isEmpty())
    return {};
  QString name = path.mid(FileNameStart(path));
  const QString base = ContainerBaseName(ContainerFilePath(aCoursePath));
  const QString course = QStringLiteral("Course");
  // The container's base name is replaced where the name begins with it (a base name such as
  // "a" must not touch the "a" of ".assets").
  auto replaceFront = [&name](const QString& aFrom, const QString& aTo) {
    if (!aFrom.isEmpty() && name.startsWith(aFrom))
      name = aTo + name.mid(aFrom.size());
  };
  // For any container type a base name x turns x.config into Course.config.
  if (name.contains(QLatin1String(".config")))
    replaceFront(base, course);
  if (aContainerType == cctComponents) {
    // In a components container the course file is named without language and with "Course" as
    // stem.
    if (name.contains(cCourseFileExtension)) {
      name = StripLanguage(name);
      replaceFront(base, course);
    }
    if (name.contains(QLatin1String(".language")))
      replaceFront(base + QLatin1Char('_'), QString());
  }
  if (OneOf(aContainerType, {cctFullCourses, cctFullCoursesAssets}) && name.contains(cCourseFileExtension))
    replaceFront(base + cStdCourseFileId, QStringLiteral("Course_"));
  if (OneOf(aContainerType, {cctFullCoursesAssets, cctComponents}) && name.contains(QLatin1String(".assets")))
    replaceFront(base, course);
  return name;
}

// ---------------------------------------------------------------------------------------------
// tCourseContainer

bool tCourseContainer::IsContainerFile(const QString& aPath)
{
  // A file counts as a container when libzip opens it with consistency checks; the archive is
  // closed again at once.
  return tArchive(aPath).IsOpen();
}

void tCourseContainer::CourseContainerComponents(tCourseContainerComponents& aComponents, const QString& aCoursePath,
                                                 tCourseComponentType aType)
{
  // The output is cleared first, so each early return leaves empty components.
  aComponents.Clear();
  const QString containerPath = tCourseFormat::ContainerFilePath(aCoursePath);
  const tArchive archive(containerPath);
  if (!archive.IsOpen())
    return;

  // The configuration is read without a gCourseConfig record, and the container type is set only
  // when it was found.
  if (aType == ccpConfig) {
    if (CourseContainerComponent(archive, aComponents, aCoursePath, ccpConfig, QString(), false))
      aComponents.SetContainerType(cctContentConfig);
    return;
  }

  // The record is looked up by the container path with the language removed; a path with no valid
  // record ends the read here.
  aComponents.CourseConfigRec = tCourseConfig::CourseConfigRecFromCoursePath(containerPath);
  const tCourseConfigRec& config = aComponents.CourseConfigRec;
  if (!config.Valid) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseContainer.CourseContainerComponents: Valid:%d Language:%s "
                                           "aCoursePath:%s"),
                            {int(config.Valid), tCourseFormat::Language(aCoursePath), aCoursePath}));
    return;
  }
  const QString asked = tCourseFormat::Language(aCoursePath);
  // An asked language the record lists is kept; otherwise the first listed language is used with a
  // warning, also when none was asked: "x.tut::fr" with languages [en, de] reads en.
  if (!asked.isEmpty() && config.IsCourseLanguage(asked))
    aComponents.Language = asked;
  else {
    aComponents.Language = config.GetDefaultCourseLanguage();
    kvWarnInternal(OSFormat(QStringLiteral("tCourseContainer.CourseContainerComponents: Language:%s expecting "
                                           "Language:%s aCoursePath:%s"),
                            {asked, aComponents.Language, aCoursePath}));
  }

  const tCourseContainerType type = aComponents.ContainerType();
  const QString& language = aComponents.Language;
  const bool all = aType == ccpAll;
  // cctFullCourses provides only the course file, named with the language; cctFullCoursesAssets
  // adds assets and images; cctComponents provides course, language, assets and images. ccpAll
  // takes every one, any other type only its own; failures leave only warnings.
  if (OneOf(type, {cctFullCourses, cctFullCoursesAssets, cctComponents}) && (all || aType == ccpCourse))
    CourseContainerComponent(archive, aComponents, aCoursePath, ccpCourse, language, type != cctComponents);
  if (type == cctComponents && (all || aType == ccpLanguage))
    CourseContainerComponent(archive, aComponents, aCoursePath, ccpLanguage, language, true);
  if (OneOf(type, {cctFullCoursesAssets, cctComponents}) && (all || aType == ccpAssets))
    CourseContainerComponent(archive, aComponents, aCoursePath, ccpAssets, language, false);
  if (OneOf(type, {cctFullCoursesAssets, cctComponents}) && (all || aType == ccpImage))
    CourseContainerImages(archive, aComponents, aCoursePath);
}

std::unique_ptr<QBuffer> tCourseContainer::LoadComponentToStream(const QString& aCoursePath, tCourseComponentType aType)
{
  tCourseContainerComponents components;
  // Only the asked type is read, and the first component of that type is returned.
  CourseContainerComponents(components, aCoursePath, aType);
  tCourseContainerComponent component;
  if (!components.GetComponent(aType, 0, component)) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseContainer.LoadComponentToStream: stream not assigned "
                                           "ContainerType:%s ComponentType:%s aCoursePath:%s"),
                            {ContainerTypeName(components), CourseComponentTypeToStr(aType), aCoursePath}));
    return nullptr;
  }
  // The caller owns the buffer, which is opened read-only at position 0; nullptr means nothing was
  // read.
  auto stream = std::make_unique<QBuffer>();
  stream->setData(component.Stream);
  stream->open(QIODevice::ReadOnly);
  return stream;
}

std::unique_ptr<QBuffer> tCourseContainer::LoadCourseConfig(const QString& aCoursePath)
{
  // This goes through the configuration branch, so it works for containers without a record in
  // gCourseConfig.
  return LoadComponentToStream(aCoursePath, ccpConfig);
}
