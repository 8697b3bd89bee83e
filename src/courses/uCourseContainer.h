#pragma once
// Course containers: a standard course ships as a ZIP archive ".tut" holding its configuration
// and, by its organisation, course streams, course texts per language, assets and images. A
// standard course is addressed by a course path: the container's file path, "::" and a
// language name. Containers are only read: each call opens the archive, reads the entries it
// needs into memory (never onto the disk) and closes it.
//
// Course paths on this platform may hold "::", "tut_" or ".tut" in a folder name. The delimiter
// of a course path is therefore the last "::" after which no "/" follows, and "tut_" and ".tut"
// are sought in the file-name part only.

#include "courses/uCourseConfig.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QBuffer;

inline const QString cStdCourseLanguageDelimiter = QStringLiteral("::");
inline const QString cStdCourseFileId = QStringLiteral("tut_");
inline const QString cCourseFileExtension = QStringLiteral(".tut");
// A course text (".language" entry) is read up to this size.
inline constexpr int64_t cCourseLanguageMaxBytes = 8 * 1024 * 1024;

enum class tCourseComponentType : uint8_t {
  ccpNotSet,
  ccpCourse,    // the course stream
  ccpAssets,    // the course's asset records
  ccpImage,     // one image named by the configuration's asset list
  ccpLanguage,  // the course texts of one language
  ccpConfig,    // the configuration XML
  ccpHeader,    // reserved; never read
  ccpAll        // every component the container type has
};
KV_ENUM_LAST(tCourseComponentType, ccpAll)

// "NotSet", "Course", "Assets", "Image", "Language", "Config", "Header", "All".
QString CourseComponentTypeToStr(tCourseComponentType aType);
// ".none", ".tut", ".assets", ".*", ".language", ".config", ".header", ".*".
QString CourseComponentSuffix(tCourseComponentType aType);
// The size bound of a component's bytes.
int64_t CourseComponentMaxBytes(tCourseComponentType aType);

struct tCourseContainerComponent
{
  tCourseComponentType ComponentType = tCourseComponentType::ccpNotSet;
  // The entry name; for an image the asset id under which it is to be stored.
  QString Name;
  // The container's file path; for an image its entry name (whose extension gives the type).
  QString Path;
  // The entry's bytes (implicitly shared with whoever takes them; read them through a QBuffer).
  QByteArray Stream;
};

struct tCourseContainerComponents
{
  std::vector<tCourseContainerComponent> Components;
  tCourseConfigRec CourseConfigRec;
  // The language chosen for the course path.
  QString Language;

  // Empties the record (the components' bytes go with it).
  void Clear();
  // Drops the bytes of every component.
  void FreeStreams();
  int ComponentCount(tCourseComponentType aType) const;
  // The aIndex-th component of a type (from 0); False and an empty component when there is none.
  bool GetComponent(tCourseComponentType aType, int aIndex, tCourseContainerComponent& aComponent) const;
  // Appends, unless aMaxCount is not -1 and that many components of the type are already held.
  bool AddComponent(const tCourseContainerComponent& aComponent, int aMaxCount);
  tCourseContainerType ContainerType() const { return CourseConfigRec.CourseContainerType; }
  void SetContainerType(tCourseContainerType aType) { CourseConfigRec.CourseContainerType = aType; }
};

// Course paths and component names.
class tCourseFormat
{
public:
  tCourseFormat() = delete;

  static bool HasLanguage(const QString& aCoursePath);
  // The container path before the delimiter; empty after a warning when there is none.
  static QString Path(const QString& aCoursePath);
  // The language after the delimiter; empty when there is none.
  static QString Language(const QString& aCoursePath);
  // Path() when the path has a language, else the path itself.
  static QString ContainerFilePath(const QString& aCoursePath);
  // The file name without folder and extension.
  static QString ContainerBaseName(const QString& aPath);
  // In the file name: the text between the first "_" and the first ".", when the "_" is not
  // the path's first character and comes before the "."; else empty.
  static QString LanguageFromFileName(const QString& aPath);
  static QString GetLanguage(const QString& aCoursePath);
  // A file name holding "tut_" (not at the start of the path): the text before it + ".tut".
  static QString RemoveFileLanguage(const QString& aPath);
  static QString StripLanguage(const QString& aPath);
  static bool IsComponentPath(const QString& aPath, tCourseComponentType aType);
  // The container path's stem (before "tut_", else before ".tut", in the file name) followed by
  // the language and the component's suffix; empty after a warning when there is no stem.
  static QString GetCourseComponentPath(const QString& aCoursePath, tCourseComponentType aType,
                                        const QString& aLanguage, bool aWithLanguage);
  // The entry name of a component inside a container of aContainerType ("Course.config",
  // "Course_Deutsch.tut", "Course.tut", "Deutsch.language", "Course.assets"); empty when the
  // course path gives no component path.
  static QString ComponentFileName(const QString& aCoursePath, tCourseComponentType aType, const QString& aLanguage,
                                   bool aWithLanguage, tCourseContainerType aContainerType);
};

class tCourseContainer
{
public:
  tCourseContainer() = delete;

  // True when the file exists and is a readable ZIP archive.
  static bool IsContainerFile(const QString& aPath);
  // Fills aComponents with the components of aType (all of them for ccpAll). A path that is no
  // container leaves the record empty (cctNotSet) without a warning: it is a plain course file.
  // Anything but the configuration needs the container's record in gCourseConfig.
  static void CourseContainerComponents(tCourseContainerComponents& aComponents, const QString& aCoursePath,
                                        tCourseComponentType aType);
  // The bytes of the first component of aType in a buffer opened for reading at 0, or nullptr
  // after a warning.
  static std::unique_ptr<QBuffer> LoadComponentToStream(const QString& aCoursePath, tCourseComponentType aType);
  static std::unique_ptr<QBuffer> LoadCourseConfig(const QString& aCoursePath);
};
