/*
 * Keeps the list of course configuration records in one instance, gCourseConfig, which exists
 * between Initialize and UnInitialize. The list accessors reach it through Instance, which asserts
 * the main thread and is null outside that span, so they then behave as on an empty list. A
 * configuration is read from XML: LoadCourseConfig opens a plain file or takes an AES-encrypted
 * stream, and LoadFromXMLStream checks the root and its version. ReadXMLCourseNodes then reads a
 * course element's configs and assets, and ReadXMLConfigNode stores each named value in a
 * tCourseConfigRec, converting enum texts through FromText. Sort orders the list by cVisibleOrder
 * and records the default course index that DefaultCourseIndex reports.
 */
#include "courses/uCourseConfig.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uXmlDoc.h"

#include <QDomElement>
#include <QFile>

#include <exception>

// Null before Initialize and after UnInitialize.
std::unique_ptr<tCourseConfig> gCourseConfig;

namespace {

using enum tStdCourseIndexId;

// The order in which the standard courses are listed.
constexpr tStdCourseIndexId cVisibleOrder[] = {citEdition2, citStdCourse, citEdition3, citEdition8, citEdition9,
                                               citEdition4, citEdition5,  citEdition1, citEdition6, citEdition7};

// Every list accessor goes through here; callers must handle the null result.
tCourseConfig* Instance()
{
  kvAssertMainThread("tCourseConfig");
  return gCourseConfig.get();
}

// The value whose text (by aToStr) is aStr, among the first aCount values; else aDefault and a
// warning naming aRoutine, the text and the default's text.
template <class E, class tToStr>
E FromText(const QString& aStr, E aDefault, int aCount, tToStr aToStr, const char* aRoutine)
{
  // Casts 0 to aCount-1 to E, so only values numbered contiguously from 0 can be found.
  // GetCourseIndexId passes Ord(citNotUsed) to exclude citNotUsed and anything after it.
  for (int i = 0; i < aCount; ++i)
    if (aToStr(E(i)) == aStr)
      return E(i);
  kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.%s: not found: aStr:%s aDefault:%s"),
                          {QString::fromLatin1(aRoutine), aStr, aToStr(aDefault)}));
  return aDefault;
}

QString ConfigVersionToStr(tCourseConfigVersion aValue)
{
  // Every value except cfv01 and cfv10 prints as "NotSet", so FromText maps that text to the
  // lowest-numbered such value.
  switch (aValue) {
    case tCourseConfigVersion::cfv01: return QStringLiteral("0.1");
    case tCourseConfigVersion::cfv10: return QStringLiteral("1.0");
    default: return QStringLiteral("NotSet");
  }
}

// For warnings only: type="demo" id="3" gives "type=demo,id=3".
QString AttributesStr(const QDomElement& aElement)
{
  QStringList items;
  const auto attributes = aElement.attributes();
  for (int i = 0; i < attributes.count(); ++i) {
    const auto a = attributes.item(i).toAttr();
    items << a.name() + QLatin1Char('=') + a.value();
  }
  return items.join(QLatin1Char(','));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tAssetDefinition, tCourseConfigRec

QString tAssetDefinition::PrintStr() const
{
  return OSFormat(QStringLiteral("DataId:%sFilePath:%s"), {DataId, FilePath});
}

QString tCourseConfigRec::CourseFileName() const
{
  // A prefix of "Basics" gives "Basics.tut".
  return CoursePrefix + QStringLiteral(".tut");
}

QString tCourseConfigRec::CoursePath() const
{
  // GetIndexFromCoursePath compares whole paths built here, so a path spelled any other way is not
  // found.
  return gPath.CoursesFolder() + CourseFileName();
}

QString tCourseConfigRec::XmlStateId() const
{
  // An empty id gives an empty state id, never a bare "courseState", so name lookups cannot match
  // on the prefix alone.
  return XmlCourseId.isEmpty() ? QString() : QStringLiteral("courseState") + XmlCourseId;
}

QString tCourseConfigRec::XmlStateIdMigrateFrom() const
{
  return XmlCourseIdMigrateFrom.isEmpty() ? QString() : QStringLiteral("courseState") + XmlCourseIdMigrateFrom;
}

QString tCourseConfigRec::GetDefaultCourseLanguage() const
{
  // An empty language list gives a warning and an empty text.
  if (CourseLanguages.isEmpty()) {
    kvWarnInternal(QStringLiteral("tCourseConfigRec.GetDefaultCourseLanguage: No CourseLanguage"));
    return {};
  }
  return CourseLanguages.first();
}

bool tCourseConfigRec::IsEqual(const tAssetDefinitions& aAssetList) const
{
  // Order counts: the lists must match element by element.
  if (AssetList.size() != aAssetList.size())
    return false;
  for (size_t i = 0; i < AssetList.size(); ++i)
    if (!AssetList[i].IsEqual(aAssetList[i]))
      return false;
  return true;
}

bool tCourseConfigRec::IsEqual(const tCourseConfigRec& aCourseConfigRec) const
{
  const tCourseConfigRec& o = aCourseConfigRec;
  // Languages are compared through IsCourseLanguageEqual and assets in order through IsEqual.
  return Valid == o.Valid && CourseVersion == o.CourseVersion && CourseIndexId == o.CourseIndexId &&
         CourseIdStr == o.CourseIdStr && CourseCategory == o.CourseCategory &&
         CourseContainerType == o.CourseContainerType && CoursePrefix == o.CoursePrefix && XmlId == o.XmlId &&
         XmlCourseId == o.XmlCourseId && XmlCourseIdMigrateFrom == o.XmlCourseIdMigrateFrom &&
         DefaultVisibility == o.DefaultVisibility && IsCourseLanguageEqual(o.CourseLanguages) && IsEqual(o.AssetList);
}

QString tCourseConfigRec::PrintStr(bool aPrintDetails) const
{
  const QString languages = CourseLanguages.join(QLatin1Char(','));
  // The short form carries only the course name and languages.
  if (!aPrintDetails)
    return OSFormat(QStringLiteral("Course:%-8s CourseLanguages:%s "), {CourseName(), languages});
  QStringList assets;
  for (const tAssetDefinition& a : AssetList)
    assets << a.PrintStr();
  return OSFormat(QStringLiteral("Valid:%d CourseVersion:%s CourseIndexId:%s CourseIdStr:%s CourseCategory:%s "
                                 "CourseContainerType:%s CoursePrefix:%s XmlId:%s XmlCourseId:%s "
                                 "XmlCourseIdMigrateFrom:%s DefaultVisibility:%s CourseLanguages:%s AssetList:%s"),
                  {int(Valid), CourseVersion, StdCourseIndexIdToStr(CourseIndexId), CourseIdStr,
                   CourseCategoryToStr(CourseCategory), CourseContainerTypeToStr(CourseContainerType), CoursePrefix,
                   XmlId, XmlCourseId, XmlCourseIdMigrateFrom, DefaultVisibilityToStr(DefaultVisibility), languages,
                   assets.join(QLatin1Char(','))});
}

// ---------------------------------------------------------------------------------------------
// tCourseConfig: the list

void tCourseConfig::Initialize()
{
  kvAssertMainThread("tCourseConfig.Initialize");
  // A second call replaces the instance and discards its list and default index.
  gCourseConfig = std::make_unique<tCourseConfig>();
}

void tCourseConfig::UnInitialize()
{
  kvAssertMainThread("tCourseConfig.UnInitialize");
  // Afterwards Count gives 0 and Add only warns.
  gCourseConfig.reset();
}

void tCourseConfig::Clear()
{
  // Does nothing when uninitialized.
  if (tCourseConfig* self = Instance())
    self->fCourseList.clear();
}

int tCourseConfig::Count()
{
  const tCourseConfig* self = Instance();
  return self ? int(self->fCourseList.size()) : 0;
}

void tCourseConfig::Add(const tCourseConfigRec& aCourse)
{
  if (tCourseConfig* self = Instance())
    self->fCourseList.push_back(aCourse);
  else
    kvWarnInternal(QStringLiteral("tCourseConfig.Add: not initialized"));
}

tCourseConfigRec tCourseConfig::CourseConfigRec(int aIndex)
{
  const int count = Count();
  // Out-of-range indexes give a warning and a default record; this includes the -1 the lookups
  // below return.
  if (aIndex < 0 || aIndex >= count) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.CourseConfigRec: Index:%d Count:%d"), {aIndex, count}));
    return {};
  }
  return Instance()->fCourseList[size_t(aIndex)];
}

int tCourseConfig::GetIndexFromCoursePath(const QString& aStr)
{
  // The first matching record wins.
  for (int i = 0; i < Count(); ++i)
    if (Instance()->fCourseList[size_t(i)].CoursePath() == aStr)
      return i;
  kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.GetIndexFromCoursePath: not found: CoursePath:%s Count:%d"),
                          {aStr, Count()}));
  // A miss warns here, and CourseConfigRec then warns again for index -1.
  return -1;
}

tCourseConfigRec tCourseConfig::CourseConfigRecFromCoursePath(const QString& aStr)
{
  return CourseConfigRec(GetIndexFromCoursePath(aStr));
}

int tCourseConfig::GetIndexFromCourseType(tCourseType aCourseType)
{
  for (int i = 0; i < Count(); ++i)
    if (Instance()->fCourseList[size_t(i)].CourseType() == aCourseType)
      return i;
  kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.GetIndexFromCourseType: not found: aCourseType:%s Count:%d"),
                          {CourseTypeToStr(aCourseType), Count()}));
  return -1;
}

tCourseConfigRec tCourseConfig::CourseConfigRecFromCourseType(tCourseType aCourseType)
{
  return CourseConfigRec(GetIndexFromCourseType(aCourseType));
}

tCourseType tCourseConfig::GetCourseTypeFromCoursePath(const QString& aStr)
{
  // An unknown path yields the CourseType of a default-constructed record.
  return CourseConfigRecFromCoursePath(aStr).CourseType();
}

bool tCourseConfig::GetCourseTypeFromXmlName(const QString& aStr, tCourseType& aCourseType, bool& aIsMigrating)
{
  for (int i = 0; i < Count(); ++i) {
    const tCourseConfigRec& r = Instance()->fCourseList[size_t(i)];
    const QString from = r.XmlStateIdMigrateFrom();
    // Matches the current state id or, when one is set, the former one.
    if (r.XmlStateId() == aStr || (!from.isEmpty() && from == aStr)) {
      aCourseType = r.CourseType();
      // An empty text is never a former name.
      aIsMigrating = !from.isEmpty() && aStr == from;
      return true;
    }
  }
  return false;
}

bool tCourseConfig::GetCourseTypeFromXmlId(const QString& aStr, tCourseType& aCourseType)
{
  for (int i = 0; i < Count(); ++i) {
    const tCourseConfigRec& r = Instance()->fCourseList[size_t(i)];
    // Exact, case-sensitive comparison; the first match wins.
    if (r.XmlId == aStr) {
      aCourseType = r.CourseType();
      return true;
    }
  }
  return false;
}

int tCourseConfig::VisibleIndex(tStdCourseIndexId aIndexId)
{
  // Ids not in cVisibleOrder give -1 and so sort before every listed id.
  for (int i = 0; i < int(std::size(cVisibleOrder)); ++i)
    if (cVisibleOrder[i] == aIndexId)
      return i;
  return -1;
}

void tCourseConfig::Sort()
{
  tCourseConfig* self = Instance();
  if (!self)
    return;
  auto& list = self->fCourseList;
  // A stable sort keeps the file order of records with equal positions.
  std::stable_sort(list.begin(), list.end(), [](const tCourseConfigRec& a, const tCourseConfigRec& b) {
    return VisibleIndex(a.CourseIndexId) < VisibleIndex(b.CourseIndexId);
  });
  // When no record is citStdCourse, fDefaultCourseIndex keeps its earlier value. With all ten
  // listed, citStdCourse lands at index 1.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].CourseIndexId == citStdCourse) {
      self->fDefaultCourseIndex = int(i);
      break;
    }
}

int tCourseConfig::DefaultCourseIndex()
{
  const tCourseConfig* self = Instance();
  // -1 means Sort found no standard course and nothing set one.
  if (self && self->fDefaultCourseIndex != -1)
    return self->fDefaultCourseIndex;
  const int count = Count();
  // The fallback is the first record, or -1 for an empty list, with a warning either way.
  const int result = count > 0 ? 0 : -1;
  kvWarnInternal(OSFormat(
      QStringLiteral("tCourseConfig.GetDefaultCourseIndex: result:%d not found: CourseIndexIdNameId:%s Count:%d"),
      {result, StdCourseIndexIdToStr(citStdCourse), count}));
  return result;
}

void tCourseConfig::SetDefaultCourseIndex(int aValue)
{
  // The value is stored unchecked.
  if (tCourseConfig* self = Instance())
    self->fDefaultCourseIndex = aValue;
}

// ---------------------------------------------------------------------------------------------
// tCourseConfig: values

tStdCourseIndexId tCourseConfig::GetCourseIndexId(const QString& aStr, tStdCourseIndexId aDefault)
{
  // citNotUsed has no text a configuration may use.
  return FromText(aStr, aDefault, Ord(citNotUsed), StdCourseIndexIdToStr, "GetCourseIndexId");
}

tCourseCategory tCourseConfig::GetCourseCategory(const QString& aStr, tCourseCategory aDefault)
{
  // Any category value can be named here, unlike the index ids above.
  return FromText(aStr, aDefault, EnumCount<tCourseCategory>(), CourseCategoryToStr, "GetCourseCategory");
}

tCourseContainerType tCourseConfig::GetCourseContainerType(const QString& aStr, tCourseContainerType aDefault)
{
  return FromText(aStr, aDefault, EnumCount<tCourseContainerType>(), CourseContainerTypeToStr,
                  "GetCourseContainerType");
}

tDefaultVisibility tCourseConfig::GetDefaultVisibility(const QString& aStr, tDefaultVisibility aDefault)
{
  return FromText(aStr, aDefault, EnumCount<tDefaultVisibility>(), DefaultVisibilityToStr, "GetDefaultVisibility");
}

tCourseConfigVersion tCourseConfig::GetCourseConfigVersionId(const QString& aStr, tCourseConfigVersion aDefault)
{
  return FromText(aStr, aDefault, EnumCount<tCourseConfigVersion>(), ConfigVersionToStr, "GetCourseConfigVersionId");
}

tCourseConfigVersion tCourseConfig::GetCourseContainerVersionId(const QString& aStr, tCourseConfigVersion aDefault)
{
  return FromText(aStr, aDefault, EnumCount<tCourseConfigVersion>(), ConfigVersionToStr, "GetCourseContainerVersionId");
}

bool tCourseConfig::GetBooleanValue(const QString& aStr, bool aDefault)
{
  // Letter case is ignored: "TRUE" gives true. Any other text warns and gives aDefault.
  const QString lower = aStr.toLower();
  if (lower == QLatin1String("true"))
    return true;
  if (lower == QLatin1String("false"))
    return false;
  kvWarnInternal(
      OSFormat(QStringLiteral("tCourseConfig.GetBooleanValue: not found: aStr:%s aDefault:%d"), {aStr, int(aDefault)}));
  return aDefault;
}

QStringList tCourseConfig::GetArrayOfString(const QString& aStr, const QStringList& aDefault)
{
  // Only empty text falls back. Otherwise empty parts are kept: "en;;de" gives "en", "", "de".
  if (aStr.isEmpty()) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.GetArrayOfString: not found: aStr:%s aDefault:%s"),
                            {aStr, aDefault.join(QLatin1Char(','))}));
    return aDefault;
  }
  return aStr.split(QLatin1Char(';'));
}

QString tCourseConfig::GetCourseLanguagesStr(const QStringList& aValue)
{
  // Joins with the same ';' that GetArrayOfString splits on.
  return aValue.join(QLatin1Char(';'));
}

// ---------------------------------------------------------------------------------------------
// tCourseConfig: reading

bool tCourseConfig::LoadCourseConfig(const QString& aPath, tCourseConfigRec& aCourseConfigRec, bool aInstall)
{
  QFile file(aPath);
  if (!file.exists()) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.LoadCourseConfig: not found: aPath:%s"), {aPath}));
    return false;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.LoadCourseConfig: cannot be read: aPath:%s Error:%s"),
                            {aPath, file.errorString()}));
    return false;
  }
  // A file is read as plain text and may be restricted to install courses.
  return LoadFromXMLStream(file, tXMLEncryption::xePlainText, aCourseConfigRec, aInstall);
}

bool tCourseConfig::LoadCourseConfig(QIODevice* aStream, tCourseConfigRec& aCourseConfigRec)
{
  if (!aStream) {
    kvWarnInternal(QStringLiteral("tCourseConfig.LoadCourseConfig: aStream not assigned"));
    return false;
  }
  // A stream is always read as AES-encrypted and never in install mode.
  return LoadFromXMLStream(*aStream, tXMLEncryption::xeEncryptedAES, aCourseConfigRec, false);
}

bool tCourseConfig::LoadFromXMLStream(QIODevice& aStream, tXMLEncryption aEncryption,
                                      tCourseConfigRec& aCourseConfigRec, bool aInstall)
{
  bool result = false;
  try {
    bool invalidFile = false;
    const IXMLDocument doc = tXmlDoc::CreateXMLDoc(aStream, aEncryption, invalidFile);
    // A document that cannot be built fails without a warning of its own.
    if (!doc)
      return false;
    const QDomElement root = doc->documentElement();
    // The root must be named "courseconfig".
    if (root.isNull() || root.nodeName() != QLatin1String("courseconfig"))
      return false;
    const QString versionText = root.attribute(QStringLiteral("version"));
    const tCourseConfigVersion version = GetCourseConfigVersionId(versionText, tCourseConfigVersion::cfvNotSet);
    // Only versions 0.1 and 1.0 are accepted; any other text fails after FromText's warning.
    if (version != tCourseConfigVersion::cfv01 && version != tCourseConfigVersion::cfv10)
      return false;

    // Text nodes are skipped; comments and other non-element nodes reach the warning branch.
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
      if (child.isText())
        continue;
      const QDomElement element = child.toElement();
      const QString name = child.nodeName();
      if (!element.isNull() && name == QLatin1String("coursecontainer")) {
        (void)GetCourseContainerVersionId(element.attribute(QStringLiteral("version")),
                                          tCourseConfigVersion::cfvNotSet);
      } else if (!element.isNull() && name == QLatin1String("course")) {
        // In install mode, only course elements with type="install" are read; the others are
        // warned about and skipped.
        if (aInstall && element.attribute(QStringLiteral("type")) != QLatin1String("install")) {
          kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.LoadFromXMLStream: lNode.NodeName:%s "
                                                 "lChild.NodeName:%s Attributes:%s aInstall:%d"),
                                  {root.nodeName(), name, AttributesStr(element), int(aInstall)}));
          continue;
        }
        // Each course element rewrites aCourseConfigRec, so with two readable course elements the
        // second's record and result win.
        result = ReadXMLCourseNodes(element, aCourseConfigRec);
      } else {
        kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.LoadFromXMLStream: lChild.NodeName:%s"), {name}));
      }
    }
  } catch (const std::exception& e) {
    // An exception is shown, not rethrown; result keeps the value from the last completed course
    // element.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCourseConfig.LoadCourseInfoFromXMLStream:"), e);
  }
  return result;
}

bool tCourseConfig::ReadXMLCourseNodes(const QDomElement& aParent, tCourseConfigRec& aCourseConfigRec)
{
  bool result = true;
  // A course element that never says what it is cannot be a usable configuration.
  bool hasConfigs = false;
  for (QDomNode node = aParent.firstChild(); !node.isNull(); node = node.nextSibling()) {
    if (node.isText())
      continue;
    const QDomElement element = node.toElement();
    const QString name = node.nodeName();
    if (!element.isNull() && name == QLatin1String("configs")) {
      hasConfigs = true;
      // Each configs element resets the record, so a later one discards what an earlier one set.
      if (!ReadXMLConfigsNodes(element, aCourseConfigRec))
        result = false;
    } else if (!element.isNull() && name == QLatin1String("assets")) {
      if (!ReadXMLAssetNodes(element, aCourseConfigRec))
        result = false;
    } else {
      kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.ReadXMLCourseNodes: aParent.NodeName:%s lNode.NodeName:%s"),
                              {aParent.nodeName(), name}));
    }
  }
  if (!hasConfigs)
    kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.ReadXMLCourseNodes: no configs aParent.NodeName:%s"),
                            {aParent.nodeName()}));
  // True only when a configs element exists and every configs and assets part read without fault.
  return result && hasConfigs;
}

bool tCourseConfig::ReadXMLConfigsNodes(const QDomElement& aParent, tCourseConfigRec& aCourseConfigRec)
{
  // Fields no config entry names keep their defaults rather than values from an earlier read.
  aCourseConfigRec = tCourseConfigRec();
  bool result = true;
  QString lastName;
  for (QDomNode node = aParent.firstChild(); !node.isNull(); node = node.nextSibling()) {
    lastName = node.nodeName();
    const QDomElement element = node.toElement();
    // Children other than config elements are ignored; lastName only feeds the warning.
    if (!element.isNull() && lastName == QLatin1String("config") && !ReadXMLConfigNode(element, aCourseConfigRec))
      result = false;
  }
  // Valid must be set true by a "Valid" entry: a record with every other field but no Valid entry
  // fails.
  result = result && aCourseConfigRec.Valid;
  if (!result)
    kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.ReadXMLConfigsNodes: result:%d aCourseConfigRec.Valid:%d "
                                           "aParent.NodeName:%s lNode.NodeName:%s"),
                            {int(result), int(aCourseConfigRec.Valid), aParent.nodeName(), lastName}));
  return result;
}

bool tCourseConfig::ReadXMLConfigNode(const QDomElement& aNode, tCourseConfigRec& aCourseConfigRec)
{
  using enum tCourseCategory;
  // The key comes from the name attribute and the value from the element's text.
  const QString key = aNode.attribute(QStringLiteral("name"));
  const QString value = aNode.text();
  tCourseConfigRec& r = aCourseConfigRec;
  // An unknown enum or boolean text falls back to its default with a warning, yet still counts as
  // success; only an unknown key fails.
  if (key == QLatin1String("Valid"))
    r.Valid = GetBooleanValue(value, false);
  else if (key == QLatin1String("CourseVersion"))
    r.CourseVersion = value;
  else if (key == QLatin1String("CourseIndexId"))
    r.CourseIndexId = GetCourseIndexId(value, citNotStdCourse);
  else if (key == QLatin1String("CourseIdStr"))
    r.CourseIdStr = value;
  else if (key == QLatin1String("CourseCategory"))
    r.CourseCategory = GetCourseCategory(value, ccNotSet);
  else if (key == QLatin1String("CourseContainerType"))
    r.CourseContainerType = GetCourseContainerType(value, tCourseContainerType::cctNotSet);
  else if (key == QLatin1String("CoursePrefix"))
    r.CoursePrefix = value;
  else if (key == QLatin1String("XmlId"))
    r.XmlId = value;
  else if (key == QLatin1String("XmlCourseId"))
    r.XmlCourseId = value;
  else if (key == QLatin1String("XmlCourseIdMigrateFrom"))
    r.XmlCourseIdMigrateFrom = value;
  else if (key == QLatin1String("DefaultVisibility"))
    r.DefaultVisibility = GetDefaultVisibility(value, tDefaultVisibility::dfvNotSet);
  else if (key == QLatin1String("CourseLanguages"))
    r.CourseLanguages = GetArrayOfString(value, {});
  else {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.ReadXMLConfigNode: Unsupported NodeName:%s Key:%s Value:%s"),
                            {aNode.nodeName(), key, value}));
    // Later entries are still read, but ReadXMLConfigsNodes will report failure.
    return false;
  }
  return true;
}

bool tCourseConfig::ReadXMLAssetNodes(const QDomElement& aParent, tCourseConfigRec& aCourseConfigRec)
{
  // Each assets element replaces the list rather than adding to it.
  aCourseConfigRec.AssetList.clear();
  bool result = true;
  for (QDomNode node = aParent.firstChild(); !node.isNull(); node = node.nextSibling()) {
    const QDomElement element = node.toElement();
    // Non-element nodes and elements other than asset are skipped silently.
    if (element.isNull() || node.nodeName() != QLatin1String("asset"))
      continue;
    const tAssetDefinition asset = tAssetDefinition::Create(element.attribute(QStringLiteral("name")), element.text());
    // The invalid asset is warned about and marks the read as failed.
    if (!asset.IsValid()) {
      kvWarnInternal(OSFormat(QStringLiteral("tCourseConfig.ReadXMLAssetNode: Unsupported NodeName:%s Key:%s Value:%s"),
                              {node.nodeName(), asset.DataId, asset.FilePath}));
      result = false;
    }
    // After a faulty asset no later asset of the element is taken either.
    if (result)
      aCourseConfigRec.AssetList.push_back(asset);
  }
  return result;
}
