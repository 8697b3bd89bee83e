#pragma once
// Course configuration: the record that a standard course container carries (which standard
// course it holds, how it is organised, its languages, where the user's state of it is kept,
// its images), the configuration XML and its reader, and the one process-wide list of the
// records of the containers found at start-up (gCourseConfig).
//
// The list belongs to the main thread: it is filled once at start-up, sorted, and only read
// afterwards. Every look-up hands out a copy.

#include "courses/uCourseDef.h"
#include "foundation/uXmlDef.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QDomElement;
class QIODevice;

// One image stored as a container entry of its own.
struct tAssetDefinition
{
  // The asset id under which the image is stored in the course's assets.
  QString DataId;
  // The image's entry name in the container.
  QString FilePath;

  static tAssetDefinition Create(const QString& aDataId, const QString& aFilePath) { return {aDataId, aFilePath}; }
  bool IsValid() const { return !DataId.isEmpty() && !FilePath.isEmpty(); }
  bool IsEqual(const tAssetDefinition& aAsset) const { return DataId == aAsset.DataId && FilePath == aAsset.FilePath; }
  // "DataId:%sFilePath:%s".
  QString PrintStr() const;
};
using tAssetDefinitions = std::vector<tAssetDefinition>;

struct tCourseConfigRec
{
  // The configuration declares itself usable.
  bool Valid = false;
  QString CourseVersion;
  tStdCourseIndexId CourseIndexId = tStdCourseIndexId::citNotStdCourse;
  QString CourseIdStr;
  tCourseCategory CourseCategory = tCourseCategory::ccNotSet;
  tCourseContainerType CourseContainerType = tCourseContainerType::cctNotSet;
  // The container's file name without extension; also the course name.
  QString CoursePrefix;
  // The course's id in lists of available courses.
  QString XmlId;
  // Suffix of the element name under which the user's state of the course is stored, and of
  // an older name whose state is taken over.
  QString XmlCourseId;
  QString XmlCourseIdMigrateFrom;
  tDefaultVisibility DefaultVisibility = tDefaultVisibility::dfvNotSet;
  // The first is the default language.
  QStringList CourseLanguages;
  tAssetDefinitions AssetList;

  QString CourseName() const { return CoursePrefix; }
  // CoursePrefix + ".tut".
  QString CourseFileName() const;
  // The program's courses folder + CourseFileName().
  QString CoursePath() const;
  tCourseType CourseType() const { return StdCourseIndexIdToCourseType(CourseIndexId); }
  // "courseState" + XmlCourseId (empty when that is empty); the same for the former name.
  QString XmlStateId() const;
  QString XmlStateIdMigrateFrom() const;
  // Exact, case-sensitive.
  bool IsCourseLanguage(const QString& aLanguage) const { return CourseLanguages.contains(aLanguage); }
  // The first language; empty, with an internal warning, when there is none.
  QString GetDefaultCourseLanguage() const;
  static bool IsArrayOfStringEqual(const QStringList& a, const QStringList& b) { return a == b; }
  bool IsCourseLanguageEqual(const QStringList& aValue) const { return IsArrayOfStringEqual(CourseLanguages, aValue); }
  bool IsEqual(const tCourseConfigRec& aCourseConfigRec) const;
  // Compares the asset lists only.
  bool IsEqual(const tAssetDefinitions& aAssetList) const;
  // One diagnostic line: "Course:%-8s CourseLanguages:%s " without details, every field by
  // name with them.
  QString PrintStr(bool aPrintDetails) const;
};
using tCourseConfigRecList = std::vector<tCourseConfigRec>;

// The configuration and container version texts: "NotSet", "0.1", "1.0".
enum class tCourseConfigVersion : uint8_t { cfvNotSet, cfv01, cfv10 };
KV_ENUM_LAST(tCourseConfigVersion, cfv10)

// The process-wide list of configuration records. Every operation is a class-level entry
// point acting on the one instance (gCourseConfig); before Initialize and after UnInitialize
// the list is empty and Add keeps nothing.
class tCourseConfig
{
public:
  static void Initialize();
  static void UnInitialize();
  static void Clear();
  static int Count();
  static void Add(const tCourseConfigRec& aCourse);
  // A copy of a record; out of range the empty record, after an internal warning.
  static tCourseConfigRec CourseConfigRec(int aIndex);
  // The first record whose CoursePath() equals aStr exactly; -1 after a warning.
  static int GetIndexFromCoursePath(const QString& aStr);
  static tCourseConfigRec CourseConfigRecFromCoursePath(const QString& aStr);
  static int GetIndexFromCourseType(tCourseType aCourseType);
  static tCourseConfigRec CourseConfigRecFromCourseType(tCourseType aCourseType);
  // ctUserAssigned for a path of no record.
  static tCourseType GetCourseTypeFromCoursePath(const QString& aStr);
  // The first record whose state name, or former state name, is aStr; aIsMigrating when it
  // was the former. False with the outputs untouched when none matches.
  static bool GetCourseTypeFromXmlName(const QString& aStr, tCourseType& aCourseType, bool& aIsMigrating);
  static bool GetCourseTypeFromXmlId(const QString& aStr, tCourseType& aCourseType);
  // The position of a standard course in the order in which they are listed; -1 when absent.
  static int VisibleIndex(tStdCourseIndexId aIndexId);
  // Orders the records by VisibleIndex (stable; records not listed first) and points
  // DefaultCourseIndex at the first record of citStdCourse, when there is one.
  static void Sort();
  // The stored index; when none is set, 0 (after a warning) for a non-empty list, else -1.
  static int DefaultCourseIndex();
  static void SetDefaultCourseIndex(int aValue);

  // Configuration texts to values; a text that matches none gives aDefault and a warning.
  static tStdCourseIndexId GetCourseIndexId(const QString& aStr, tStdCourseIndexId aDefault);
  static tCourseCategory GetCourseCategory(const QString& aStr, tCourseCategory aDefault);
  static tCourseContainerType GetCourseContainerType(const QString& aStr, tCourseContainerType aDefault);
  static tDefaultVisibility GetDefaultVisibility(const QString& aStr, tDefaultVisibility aDefault);
  static tCourseConfigVersion GetCourseConfigVersionId(const QString& aStr, tCourseConfigVersion aDefault);
  static tCourseConfigVersion GetCourseContainerVersionId(const QString& aStr, tCourseConfigVersion aDefault);
  // "true" and "false" in any letter case; anything else gives aDefault and a warning.
  static bool GetBooleanValue(const QString& aStr, bool aDefault);
  // aStr split at every ";" (empty items kept); an empty aStr gives aDefault and a warning.
  static QStringList GetArrayOfString(const QString& aStr, const QStringList& aDefault);
  // The languages joined with ";".
  static QString GetCourseLanguagesStr(const QStringList& aValue);

  // Reads a plain configuration file; with aInstall only "course" elements of type "install".
  // False when the file does not exist, cannot be read or holds no usable configuration.
  [[nodiscard]] static bool LoadCourseConfig(const QString& aPath, tCourseConfigRec& aCourseConfigRec, bool aInstall);
  // Reads the configuration component of a container (plain, or in the encrypted data-file
  // container form). False for no stream.
  [[nodiscard]] static bool LoadCourseConfig(QIODevice* aStream, tCourseConfigRec& aCourseConfigRec);
  // Reads a configuration document; the record keeps what was read, also on failure.
  [[nodiscard]] static bool LoadFromXMLStream(QIODevice& aStream, tXMLEncryption aEncryption,
                                              tCourseConfigRec& aCourseConfigRec, bool aInstall);

private:
  static bool ReadXMLCourseNodes(const QDomElement& aParent, tCourseConfigRec& aCourseConfigRec);
  static bool ReadXMLConfigsNodes(const QDomElement& aParent, tCourseConfigRec& aCourseConfigRec);
  static bool ReadXMLConfigNode(const QDomElement& aNode, tCourseConfigRec& aCourseConfigRec);
  static bool ReadXMLAssetNodes(const QDomElement& aParent, tCourseConfigRec& aCourseConfigRec);

  tCourseConfigRecList fCourseList;
  int fDefaultCourseIndex = -1;
};

// The one list; empty before tCourseConfig::Initialize.
extern std::unique_ptr<tCourseConfig> gCourseConfig;
