// The records of the online service, the reading of answer elements and the request bodies.
#include "online/uCloudConnect.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"

#include <QDomElement>
#include <QSaveFile>

namespace {

// Line end placed between the elements of the request bodies built below.
const QString cCRLF = QStringLiteral("\r\n");

// Wraps the library's Base64 encoder so that it can be used inside a string expression; every
// binary payload sent below passes through it.
QString Base64(const QByteArray& aBytes)
{
  QString text;
  Base64EncodeBytes(aBytes, text);
  return text;
}

// Flags are written in lower case in the request bodies, so true gives "true".
QString BoolText(bool aValue)
{
  return aValue ? QStringLiteral("true") : QStringLiteral("false");
}

// A 32-bit integer attribute or text, aDefault when it is no number in range.
int32_t ToInt32(const QString& aText, int32_t aDefault, bool* aOk = nullptr)
{
  bool ok = false;
  // The text is trimmed first, so " 12 " reads as 12, while "12a" or an empty text fails and
  // yields aDefault.
  const int value = aText.trimmed().toInt(&ok);
  // aOk is optional; it lets a caller tell a failed reading from a real value that equals the
  // default, as the class id reading in ParseXMLMainNode does.
  if (aOk)
    *aOk = ok;
  return ok ? value : aDefault;
}

}  // namespace

// These upper-case names serve both directions: the request bodies write them, and ScopeFromStr
// compares answer texts against them.
QString AssetScopeText(tAssetScope aScope)
{
  switch (aScope) {
    case tAssetScope::ascGlobal: return QStringLiteral("GLOBAL");
    case tAssetScope::ascAccount: return QStringLiteral("ACCOUNT");
    case tAssetScope::ascClass: return QStringLiteral("CLASS");
    case tAssetScope::ascUser: return QStringLiteral("USER");
    case tAssetScope::ascNotSet: break;
  }
  // Reached for ascNotSet, so that value maps to an empty text, which ScopeFromStr in turn reads
  // back as ascNotSet.
  return QString();
}

// ---------------------------------------------------------------------------------------------
// Records

QString tXMLresultData::DataVersionAsXML() const
{
  // PostResults writes this text into each result's version attribute, and ParseResults reads the
  // same two texts back into DataVersion.
  if (DataVersion == tResultDataVersion::rdv10)
    return QStringLiteral("1.0");
  if (DataVersion == tResultDataVersion::rdv20)
    return QStringLiteral("2.0");
  // Any other version is treated as a programming error, and an empty text is returned after the
  // assertion.
  kvAssert(false, QStringLiteral("tXMLresultData.DataVersionAsXML: Unknown DataVersion"));
  return QString();
}

// Assigning a freshly constructed object resets every field to its default at once.
void tXMLtutorData::Clear()
{
  *this = tXMLtutorData();
}

void tXMLtutorData::LoadFromStream(QIODevice& aStream)
{
  // The stream is rewound first, so its whole content is read even when the caller has already
  // read or written it; DataBin is replaced, not appended to.
  aStream.seek(0);
  DataBin = aStream.readAll();
}

bool tXMLtutorData::SaveToFolder(const QString& aDestFolder) const
{
  // Filename comes from the service's answer, so it is turned into a valid file name before use;
  // if the result is empty, nothing is written and false is returned.
  const QString name = OSMakeValidFileName(Filename, -1);
  if (name.isEmpty())
    return false;
  // The folder and the name are joined by plain concatenation, so aDestFolder must already end
  // with a path separator. QSaveFile only replaces the target when commit succeeds.
  QSaveFile file(aDestFolder + name);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  // A short write is cancelled, so the partial data never replaces the target file.
  if (file.write(DataBin) != DataBin.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void tXMLassetData::Clear()
{
  *this = tXMLassetData();
}

void tXMLassetData::SetScopeStr(const QString& aScope)
{
  // An unknown or empty text leaves Scope at ascNotSet and logs a warning; ParseAsset then rejects
  // the asset.
  Scope = tXMLassetList::ScopeFromStr(aScope);
  if (Scope == tAssetScope::ascNotSet)
    kvWarnInternal(QStringLiteral("tXMLassetData.SetScopeStr: Scope note found=") + aScope);
}

tAssetScope tXMLassetList::ScopeFromStr(const QString& aScopeStr)
{
  // An empty text is answered at once and is never compared with the scope names.
  if (aScopeStr.isEmpty())
    return tAssetScope::ascNotSet;
  // Ordinal 0 is skipped, and every other scope's text is compared. The match is case-sensitive,
  // so "CLASS" gives ascClass while "class" gives ascNotSet.
  for (int i = 1; i < EnumCount<tAssetScope>(); ++i) {
    const auto scope = EnumFromOrd<tAssetScope>(i);
    if (AssetScopeText(scope) == aScopeStr)
      return scope;
  }
  return tAssetScope::ascNotSet;
}

// ---------------------------------------------------------------------------------------------
// tResponseData

void tResponseData::Clear()
{
  Servertime = 0;
  ApiVersion = tCloudApiVersion::cavNotSet;
  UserResultList.clear();
  // TutorList is replaced as a whole, so its unknown-version counter restarts at zero together
  // with its items.
  TutorList = tXMLtutorList();
  ClassList.clear();
  AssetList.clear();
  ErrorMessage.clear();
  ErrorAdditional.clear();
}

// The dispatch goes by tag name, and each branch adds to this response's lists or fields. The
// first malformed element returns false with aErrorStr set.
bool tResponseData::ParseXMLMainNode(const QDomElement& aNode, QString& aErrorStr)
{
  const QString name = aNode.tagName();
  if (name == QLatin1String("user")) {
    // Only the username child is read; a missing or empty username fails the element.
    Username = aNode.firstChildElement(QStringLiteral("username")).text();
    if (Username.isEmpty()) {
      aErrorStr = QStringLiteral("Error parsing user");
      return false;
    }
    return true;
  }
  if (name == QLatin1String("results"))
    return ParseResults(aNode, aErrorStr);
  if (name == QLatin1String("tutor"))
    return ParseTutor(aNode, aErrorStr);
  if (name == QLatin1String("class")) {
    tXMLclassData item;
    // A class is only accepted when its id parses. ToInt32 sets idParsed again for each id child,
    // so the last id child decides, and with no id child at all it stays false.
    bool idParsed = false;
    for (QDomElement child = aNode.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
      const QString tag = child.tagName();
      if (tag == QLatin1String("title"))
        item.Title = child.text();
      else if (tag == QLatin1String("id"))
        item.ClassID = ToInt32(child.text(), -1, &idParsed);
      else if (tag == QLatin1String("courseTeacherQueue"))
        item.CourseTeacherQueue = child.text();
    }
    // An id such as "abc" fails the element, even though ClassID would simply hold -1.
    if (!idParsed) {
      aErrorStr = QStringLiteral("Error parsing Class");
      return false;
    }
    ClassList.push_back(item);
    return true;
  }
  if (name == QLatin1String("accountinfo")) {
    // The accountinfo element always succeeds; a missing title becomes an empty text.
    AccountInfo.Title = aNode.firstChildElement(QStringLiteral("title")).text();
    return true;
  }
  if (name == QLatin1String("asset"))
    return ParseAsset(aNode, aErrorStr);
  if (name == QLatin1String("assets")) {
    // Asset children are parsed one by one and assetgroup children are expanded, while other child
    // tags are skipped. The first failure stops the loop, but assets parsed before it stay in
    // AssetList.
    for (QDomElement child = aNode.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
      const QString tag = child.tagName();
      if (tag == QLatin1String("asset")) {
        if (!ParseAsset(child, aErrorStr))
          return false;
      } else if (tag == QLatin1String("assetgroup")) {
        // The group's asset type is taken from the type attribute of the enclosing assets element
        // and is handed to every asset of the group.
        if (!aNode.hasAttribute(QStringLiteral("type"))) {
          aErrorStr = QStringLiteral("Error parsing Assetgroup: Type not found");
          return false;
        }
        if (!ParseAssetGroup(child, aNode.attribute(QStringLiteral("type")), aErrorStr))
          return false;
      }
    }
    return true;
  }
  // Tags not listed above are ignored and count as success.
  return true;
}

bool tResponseData::ParseResults(const QDomElement& aNode, QString& aErrorStr)
{
  // One list is built per results element; it holds the username child and every valid result
  // child.
  tXMLresultlist list;
  bool anyInvalid = false;
  for (QDomElement child = aNode.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    const QString tag = child.tagName();
    if (tag == QLatin1String("username")) {
      list.Username = child.text();
      continue;
    }
    if (tag != QLatin1String("result"))
      continue;
    tXMLresultData result;
    // A missing version attribute counts as 1.0. Any version other than 1.0 or 2.0 is only counted
    // in UnknownVersionResultCount and skipped, without making the call fail.
    if (!child.hasAttribute(QStringLiteral("version")) ||
        child.attribute(QStringLiteral("version")) == QLatin1String("1.0"))
      result.DataVersion = tResultDataVersion::rdv10;
    else if (child.attribute(QStringLiteral("version")) == QLatin1String("2.0"))
      result.DataVersion = tResultDataVersion::rdv20;
    else {
      ++list.UnknownVersionResultCount;
      continue;
    }
    // localtimeOk starts as true, so a result with no localtime child is rejected only through the
    // zero check below.
    bool localtimeOk = true;
    for (QDomElement field = child.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
      const QString fieldTag = field.tagName();
      if (fieldTag == QLatin1String("localtime")) {
        bool ok = false;
        // A non-numeric localtime is set back to 0, so the result is dropped below.
        result.Localtime = field.text().trimmed().toLongLong(&ok);
        localtimeOk = ok;
        if (!ok)
          result.Localtime = 0;
      } else if (fieldTag == QLatin1String("data")) {
        result.DataBin = Base64DecodeToBytes(field.text());
      } else if (fieldTag == QLatin1String("state")) {
        // Only the exact text "inactive" marks a result deleted; any other state text sets Deleted
        // to false.
        result.Deleted = field.text() == QLatin1String("inactive");
      }
    }
    // A result is dropped when its localtime is missing, zero or unreadable, or when its data
    // decodes to nothing. For example, a localtime of "12x" skips that result and makes the whole
    // call fail.
    if (!localtimeOk || result.Localtime == 0 || result.DataBin.isEmpty()) {
      anyInvalid = true;
      continue;
    }
    list.ResultList.push_back(std::move(result));
  }
  // The list is stored before the error check, so the valid results of a partly bad element are
  // kept even when false is returned.
  UserResultList.push_back(std::move(list));
  if (!aNode.firstChildElement().isNull() && anyInvalid) {
    aErrorStr = QStringLiteral("Error parsing result");
    return false;
  }
  return true;
}

bool tResponseData::ParseTutor(const QDomElement& aNode, QString& aErrorStr)
{
  // A missing version counts as 1.0. Any other version is counted in UnknownVersionTutorCount and
  // skipped without an error.
  if (aNode.hasAttribute(QStringLiteral("version")) &&
      aNode.attribute(QStringLiteral("version")) != QLatin1String("1.0")) {
    ++TutorList.UnknownVersionTutorCount;
    return true;
  }
  tXMLtutorData item;
  item.Clear();
  for (QDomElement child = aNode.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    const QString tag = child.tagName();
    if (tag == QLatin1String("title"))
      item.Title = child.text();
    else if (tag == QLatin1String("filename"))
      item.Filename = child.text();
    else if (tag == QLatin1String("author"))
      item.Author = child.text();
    else if (tag == QLatin1String("version"))
      item.Version = ToInt32(child.text(), -1);
    else if (tag == QLatin1String("id")) {
      const QString text = child.text().trimmed();
      bool ok = false;
      // An id containing a minus sign is read as signed and reinterpreted as unsigned, so ids of
      // 2^63 and above arrive written negative; for example "-1" becomes 18446744073709551615.
      // Other ids are read directly as unsigned.
      if (text.contains(u'-'))
        item.TutorID = static_cast<uint64_t>(text.toLongLong(&ok));
      else
        item.TutorID = text.toULongLong(&ok);
      // An unreadable id fails the whole tutor element.
      if (!ok) {
        aErrorStr = QStringLiteral("Error parsing Tutor: id");
        return false;
      }
    } else if (tag == QLatin1String("data"))
      item.DataBin = Base64DecodeToBytes(child.text());
  }
  // Filename is the only required field; the title, author, id, version and data may all be
  // missing.
  if (item.Filename.isEmpty()) {
    aErrorStr = QStringLiteral("Error parsing Tutor");
    return false;
  }
  TutorList.Items.push_back(std::move(item));
  return true;
}

bool tResponseData::ParseAsset(const QDomElement& aNode, QString& aErrorStr)
{
  tXMLassetData item;
  item.Clear();
  for (QDomElement child = aNode.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    const QString tag = child.tagName();
    if (tag == QLatin1String("id"))
      item.UniqueID = child.text();
    else if (tag == QLatin1String("type"))
      item.AssetType = child.text();
    else if (tag == QLatin1String("scope")) {
      // SetScopeStr leaves Scope at ascNotSet for an unknown text, and that is rejected by the
      // check after the loop.
      item.SetScopeStr(child.text());
      // A class-scoped asset needs a classid attribute; an attribute that is present but not
      // numeric gives -1 without an error.
      if (item.Scope == tAssetScope::ascClass) {
        if (!child.hasAttribute(QStringLiteral("classid"))) {
          aErrorStr = QStringLiteral("Error parsing asset: Scope=Class, but no ClassID specified");
          return false;
        }
        item.ClassID = ToInt32(child.attribute(QStringLiteral("classid")), -1);
      }
    } else if (tag == QLatin1String("version"))
      item.Version = ToInt32(child.text(), -1);
    else if (tag == QLatin1String("name"))
      item.Name = child.text();
    else if (tag == QLatin1String("data"))
      item.DataBin = Base64DecodeToBytes(child.text());
  }
  // The id, the type and a known scope are required; the name, version and data may be missing.
  if (item.UniqueID.isEmpty() || item.AssetType.isEmpty() || item.Scope == tAssetScope::ascNotSet) {
    aErrorStr = QStringLiteral("Error parsing asset");
    return false;
  }
  AssetList.push_back(std::move(item));
  return true;
}

bool tResponseData::ParseAssetGroup(const QDomElement& aNode, const QString& aType, QString& aErrorStr)
{
  // A scope this program does not know is no scope: its assets would be handed on unfiled (a
  // single asset with such a scope fails the same way).
  const tAssetScope scope = tXMLassetList::ScopeFromStr(aNode.attribute(QStringLiteral("scope")));
  if (scope == tAssetScope::ascNotSet) {
    aErrorStr = QStringLiteral("Error parsing assetgroup: no Scope");
    return false;
  }
  // Only id children are visited, and each one becomes an asset with the group's type and scope
  // but no name or data. The version comes from the v attribute, or -1 without it. An empty group
  // adds nothing and succeeds.
  for (QDomElement child = aNode.firstChildElement(QStringLiteral("id")); !child.isNull();
       child = child.nextSiblingElement(QStringLiteral("id"))) {
    tXMLassetData item;
    item.Clear();
    item.UniqueID = child.text();
    item.AssetType = aType;
    item.Scope = scope;
    item.Version = ToInt32(child.attribute(QStringLiteral("v")), -1);
    if (scope == tAssetScope::ascClass) {
      // A missing classid on any id fails the group, while the assets of earlier ids stay in
      // AssetList.
      if (!child.hasAttribute(QStringLiteral("classid"))) {
        aErrorStr = QStringLiteral("Error parsing assetgroup: no ClassID");
        return false;
      }
      item.ClassID = ToInt32(child.attribute(QStringLiteral("classid")), -1);
    }
    AssetList.push_back(std::move(item));
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Request bodies

QString tWebConnector::GetUserRequestStr(const QString& aUsername)
{
  // The username is sent lower-cased, so "AB" and "ab" produce the same body.
  return QStringLiteral("<user>") + cCRLF + QStringLiteral("  <username>") + XMLEscape(aUsername).toLower() +
         QStringLiteral("</username>") + cCRLF + QStringLiteral("</user>");
}

QString tWebConnector::GetTutorContentStr(const QString& aCourseId) const
{
  QString result = QStringLiteral("<tutor>") + cCRLF;
  bool ok = false;
  // Under API 12, a course text that reads as a nonzero unsigned number is sent as an id;
  // otherwise it goes out as a file name. For example "42" gives <id>42</id>, but "0" or
  // "course.xyz" gives <filename>.
  const uint64_t id = aCourseId.toULongLong(&ok);
  if (fApiVersion == tCloudApiVersion::cavApi12 && ok && id != 0)
    result += QStringLiteral("    <id>") + QString::number(static_cast<int64_t>(id)) + QStringLiteral("</id>") + cCRLF;
  else
    result += QStringLiteral("  <filename>") + XMLEscape(aCourseId) + QStringLiteral("</filename>") + cCRLF;
  return result + QStringLiteral("</tutor>") + cCRLF;
}

QString tWebConnector::GetAssignmentRequestStr(const tXMLassignmentData& aAssignment, bool aSpecifyID)
{
  QString target;
  // The class target is tested first, so it wins when both flags are set. With neither flag, the
  // target stays empty after the assertion and the body is still built.
  if (aAssignment.IsClass)
    target = QStringLiteral("<classid>") + QString::number(aAssignment.ClassID) + QStringLiteral("</classid>");
  else if (aAssignment.IsPersonal)
    target = QStringLiteral("<username>") + XMLEscape(aAssignment.Username).toLower() + QStringLiteral("</username>");
  else
    kvAssert(false,
             QStringLiteral("_WARNHTTP_tWebConnector.GetAssignmentRequestStr: error unsupported AssignmentType"));
  QString result = QStringLiteral("<assignment");
  // The id attribute is written only when aSpecifyID is set: EditAssignment passes true and
  // AddAssignment passes false.
  if (aSpecifyID)
    result += OSFormat(QStringLiteral(" id=\"%s\""), {QString::number(aAssignment.AssignmentID)});
  result += QStringLiteral(">") + cCRLF;
  result += QStringLiteral("    ") + target + cCRLF;
  // The assigner, the deadline and the start date are lower-cased after escaping; the options are
  // sent as written.
  result += QStringLiteral("    <assignedby>") + XMLEscape(aAssignment.Assignedby).toLower() +
            QStringLiteral("</assignedby>") + cCRLF;
  // WorkbookID is written as a signed number, like the tutor ids.
  result += QStringLiteral("    <workbookid>") + QString::number(static_cast<int64_t>(aAssignment.WorkbookID)) +
            QStringLiteral("</workbookid>") + cCRLF;
  result += QStringLiteral("    <deadline>") + XMLEscape(aAssignment.Deadline).toLower() +
            QStringLiteral("</deadline>") + cCRLF;
  result += QStringLiteral("    <startdate>") + XMLEscape(aAssignment.Startdate).toLower() +
            QStringLiteral("</startdate>") + cCRLF;
  result += QStringLiteral("    <options>") + XMLEscape(aAssignment.Options) + QStringLiteral("</options>") + cCRLF;
  return result + QStringLiteral("</assignment>");
}

tAsyncHTTPSend* tWebConnector::GetAccountInfo()
{
  // Commands without parameters send an empty body.
  return SendCommand(tHTTPRequestCommandType::ctGetAccountInfo, QString());
}

tAsyncHTTPSend* tWebConnector::CreateUser(QIODevice& aNewUser)
{
  // The stream is rewound and its whole content is sent unchanged as UTF-8 text, so it must
  // already hold the complete request element.
  aNewUser.seek(0);
  return SendCommand(tHTTPRequestCommandType::ctCreateUser, QString::fromUtf8(aNewUser.readAll()));
}

tAsyncHTTPSend* tWebConnector::EditUser(QIODevice& aUser)
{
  aUser.seek(0);
  return SendCommand(tHTTPRequestCommandType::ctEditUser, QString::fromUtf8(aUser.readAll()));
}

tAsyncHTTPSend* tWebConnector::DeleteUser(const QString& aUsername)
{
  return SendCommand(tHTTPRequestCommandType::ctDeleteUser, GetUserRequestStr(aUsername));
}

tAsyncHTTPSend* tWebConnector::GetUser(const QString& aUsername)
{
  return SendCommand(tHTTPRequestCommandType::ctGetUser, GetUserRequestStr(aUsername));
}

tAsyncHTTPSend* tWebConnector::ListUsers(const QString& aClassID, const QString& aFromTimestamp, const QString& aCursor)
{
  // The paging cursor comes from the service's own answer: it is escaped like every text.
  QString body;
  // Each filter is sent only when non-empty, and there is no enclosing element, so a call with all
  // three empty sends an empty body.
  if (!aClassID.isEmpty())
    body += QStringLiteral("  <class>") + XMLEscape(aClassID) + QStringLiteral("</class>") + cCRLF;
  if (!aFromTimestamp.isEmpty())
    body += QStringLiteral("  <timestamp>") + XMLEscape(aFromTimestamp) + QStringLiteral("</timestamp>") + cCRLF;
  if (!aCursor.isEmpty())
    body += QStringLiteral("  <cursor>") + XMLEscape(aCursor) + QStringLiteral("</cursor>") + cCRLF;
  return SendCommand(tHTTPRequestCommandType::ctListUsers, body);
}

tAsyncHTTPSend* tWebConnector::PostResults(const tXMLresultlist& aResultList, double aLocalTimestamp)
{
  QString body = QStringLiteral("<results>") + cCRLF;
  for (const tXMLresultData& item : aResultList.ResultList) {
    // Each result carries its version text, its localtime, its assignedcourseresult flag and its
    // Base64 data, the form ParseResults reads back; Deleted is not written.
    body += OSFormat(QStringLiteral(" <result version=\"%s\">"), {item.DataVersionAsXML()}) + cCRLF;
    body += QStringLiteral("  <localtime>") + QString::number(item.Localtime) + QStringLiteral("</localtime>") + cCRLF;
    body += QStringLiteral("  <assignedcourseresult>") + BoolText(item.AssignedCourseResult) +
            QStringLiteral("</assignedcourseresult>") + cCRLF;
    body += QStringLiteral("  <data>") + Base64(item.DataBin) + QStringLiteral("</data>") + cCRLF;
    body += QStringLiteral(" </result>") + cCRLF;
  }
  body += QStringLiteral("</results>");
  // SendCommand may return null; the timestamp is attached only to a request that was created, and
  // a null is handed to the caller as it is.
  tAsyncHTTPSend* request = SendCommand(tHTTPRequestCommandType::ctPostResults, body);
  if (request)
    request->SetTimestamp(aLocalTimestamp);
  return request;
}

tAsyncHTTPSend* tWebConnector::GetResults(const tXMLresultRequestList& aRequestList)
{
  QString body;
  // One results element is written per requested user, concatenated with no enclosing element; an
  // empty list sends an empty body.
  for (const tXMLresultRequest& item : aRequestList) {
    body += QStringLiteral("<results>") + cCRLF;
    body += QStringLiteral("  <username>") + XMLEscape(item.Username) + QStringLiteral("</username>") + cCRLF;
    body += QStringLiteral("  <servertime>") + QString::number(item.LastSyncServertime) +
            QStringLiteral("</servertime>") + cCRLF;
    body += QStringLiteral("</results>") + cCRLF;
  }
  return SendCommand(tHTTPRequestCommandType::ctGetResults, body);
}

tAsyncHTTPSend* tWebConnector::DeleteResults(const QString& aUsername, int64_t aLocalToTime,
                                             bool aIncludeAssignedCourseResults)
{
  // The body names the user, the local time limit as a plain integer and the flag for
  // assigned-course results.
  const QString body = QStringLiteral("<results>") + cCRLF + QStringLiteral("  <username>") + XMLEscape(aUsername) +
                       QStringLiteral("</username>") + cCRLF + QStringLiteral("  <localtimeto>") +
                       QString::number(aLocalToTime) + QStringLiteral("</localtimeto>") + cCRLF +
                       QStringLiteral("  <includeassignedcourseresults>") + BoolText(aIncludeAssignedCourseResults) +
                       QStringLiteral("</includeassignedcourseresults>") + cCRLF + QStringLiteral("</results>");
  return SendCommand(tHTTPRequestCommandType::ctDeleteResults, body);
}

tAsyncHTTPSend* tWebConnector::PostTutor(const tXMLtutorData& aNewTutor, bool aAllowOverwrite)
{
  // The version is always 1.0 and allowoverwrite carries the flag; the id is written signed, as in
  // GetTutorContentStr.
  const QString body = OSFormat(QStringLiteral("<tutor version=\"%s\" allowoverwrite=\"%s\">"),
                                {QStringLiteral("1.0"), BoolText(aAllowOverwrite)}) +
                       cCRLF + QStringLiteral("  <title>") + XMLEscape(aNewTutor.Title) + QStringLiteral("</title>") +
                       cCRLF + QStringLiteral("  <filename>") + XMLEscape(aNewTutor.Filename) +
                       QStringLiteral("</filename>") + cCRLF + QStringLiteral("  <author>") +
                       XMLEscape(aNewTutor.Author) + QStringLiteral("</author>") + cCRLF + QStringLiteral("  <id>") +
                       QString::number(static_cast<int64_t>(aNewTutor.TutorID)) + QStringLiteral("</id>") + cCRLF +
                       QStringLiteral("  <data>") + Base64(aNewTutor.DataBin) + QStringLiteral("</data>") + cCRLF +
                       QStringLiteral("</tutor>");
  return SendCommand(tHTTPRequestCommandType::ctPostTutor, body);
}

tAsyncHTTPSend* tWebConnector::GetTutor(const QString& aCourseId)
{
  // GetTutor and DeleteTutor send the same body, so both address a course by id or by file name
  // under the same rule.
  return SendCommand(tHTTPRequestCommandType::ctGetTutor, GetTutorContentStr(aCourseId));
}

tAsyncHTTPSend* tWebConnector::ListTutors()
{
  return SendCommand(tHTTPRequestCommandType::ctListTutors, QString());
}

tAsyncHTTPSend* tWebConnector::DeleteTutor(const QString& aCourseId)
{
  return SendCommand(tHTTPRequestCommandType::ctDeleteTutor, GetTutorContentStr(aCourseId));
}

tAsyncHTTPSend* tWebConnector::ListClasses()
{
  return SendCommand(tHTTPRequestCommandType::ctListClasses, QString());
}

tAsyncHTTPSend* tWebConnector::CreateClass(const QString& aClassName)
{
  return SendCommand(tHTTPRequestCommandType::ctCreateClass,
                     QStringLiteral("<class><title>") + XMLEscape(aClassName) + QStringLiteral("</title></class>"));
}

tAsyncHTTPSend* tWebConnector::EditClass(const tXMLclassData& aClass)
{
  // This body is joined with two spaces instead of line ends; the id is numeric and the two texts
  // are escaped.
  const QString body = QStringLiteral("<class>  <id>") + QString::number(aClass.ClassID) +
                       QStringLiteral("</id>  <title>") + XMLEscape(aClass.Title) +
                       QStringLiteral("</title>  <courseTeacherQueue>") + XMLEscape(aClass.CourseTeacherQueue) +
                       QStringLiteral("</courseTeacherQueue></class>");
  return SendCommand(tHTTPRequestCommandType::ctEditClass, body);
}

tAsyncHTTPSend* tWebConnector::DeleteClass(int aClassID)
{
  return SendCommand(tHTTPRequestCommandType::ctDeleteClass,
                     QStringLiteral("<class><id>") + QString::number(aClassID) + QStringLiteral("</id></class>"));
}

tAsyncHTTPSend* tWebConnector::ListAssets(const QStringList& aAssetTypes)
{
  QStringList lines;
  // Asset types are inserted without escaping and joined with CR LF, so there is no trailing line
  // end and no enclosing element; an empty list sends an empty body.
  for (const QString& type : aAssetTypes)
    lines << QStringLiteral("<assettype>") + type + QStringLiteral("</assettype>");
  return SendCommand(tHTTPRequestCommandType::ctListAssets, lines.join(cCRLF));
}

tAsyncHTTPSend* tWebConnector::GetAssets(const QStringList& aAssetIDs)
{
  QString body = QStringLiteral("<assets>") + cCRLF;
  // The ids are inserted without escaping, one per line.
  for (const QString& id : aAssetIDs)
    body += QStringLiteral("<id>") + id + QStringLiteral("</id>") + cCRLF;
  body += QStringLiteral("</assets>");
  return SendCommand(tHTTPRequestCommandType::ctGetAssets, body);
}

tAsyncHTTPSend* tWebConnector::CreateAsset(const tXMLassetData& aAssetData)
{
  // The asset's name is the user's text: escaped, so that it cannot break the request.
  const QString scopeLine =
      aAssetData.Scope == tAssetScope::ascClass
          ? OSFormat(QStringLiteral(" <scope classid=\"%d\">%s</scope>"),
                     {aAssetData.ClassID, AssetScopeText(aAssetData.Scope)})
          : QStringLiteral(" <scope>") + AssetScopeText(aAssetData.Scope) + QStringLiteral("</scope>");
  const QString body = QStringLiteral("<asset>") + cCRLF + QStringLiteral(" <type>") + aAssetData.AssetType +
                       QStringLiteral("</type>") + cCRLF + scopeLine + cCRLF + QStringLiteral(" <name>") +
                       XMLEscape(aAssetData.Name) + QStringLiteral("</name>") + cCRLF + QStringLiteral(" <data>") +
                       Base64(aAssetData.DataBin) + QStringLiteral("</data>") + cCRLF + QStringLiteral("</asset>");
  return SendCommand(tHTTPRequestCommandType::ctCreateAsset, body);
}

tAsyncHTTPSend* tWebConnector::EditAsset(const tXMLassetData& aAssetData)
{
  // The asset is addressed by its UniqueID. The id and type are inserted unescaped, the name is
  // escaped and the data is Base64-encoded.
  const QString body = QStringLiteral("<asset>") + cCRLF + QStringLiteral(" <id>") + aAssetData.UniqueID +
                       QStringLiteral("</id>") + cCRLF + QStringLiteral(" <type>") + aAssetData.AssetType +
                       QStringLiteral("</type>") + cCRLF + QStringLiteral(" <scope>") +
                       AssetScopeText(aAssetData.Scope) + QStringLiteral("</scope>") + cCRLF +
                       QStringLiteral(" <name>") + XMLEscape(aAssetData.Name) + QStringLiteral("</name>") + cCRLF +
                       QStringLiteral(" <data>") + Base64(aAssetData.DataBin) + QStringLiteral("</data>") + cCRLF +
                       QStringLiteral("</asset>");
  return SendCommand(tHTTPRequestCommandType::ctEditAsset, body);
}

tAsyncHTTPSend* tWebConnector::DeleteAsset(const QString& aID, const QString& aType, tAssetScope aScope)
{
  // A deletion names the asset by id, type and scope text only.
  const QString body = QStringLiteral("<asset>") + cCRLF + QStringLiteral(" <id>") + aID + QStringLiteral("</id>") +
                       cCRLF + QStringLiteral(" <type>") + aType + QStringLiteral("</type>") + cCRLF +
                       QStringLiteral(" <scope>") + AssetScopeText(aScope) + QStringLiteral("</scope>") + cCRLF +
                       QStringLiteral("</asset>");
  return SendCommand(tHTTPRequestCommandType::ctDeleteAsset, body);
}

tAsyncHTTPSend* tWebConnector::ListAssignments()
{
  return SendCommand(tHTTPRequestCommandType::ctListAssignments, QString());
}

tAsyncHTTPSend* tWebConnector::AddAssignment(const tXMLassignmentData& aAssignment)
{
  return SendCommand(tHTTPRequestCommandType::ctAddAssignment, GetAssignmentRequestStr(aAssignment, false));
}

tAsyncHTTPSend* tWebConnector::RemoveAssignment(int64_t aAssignmentID)
{
  // A removal needs only the id, sent as an empty element.
  return SendCommand(tHTTPRequestCommandType::ctRemoveAssignment,
                     OSFormat(QStringLiteral("<assignment id=\"%s\"/>"), {QString::number(aAssignmentID)}));
}

tAsyncHTTPSend* tWebConnector::EditAssignment(const tXMLassignmentData& aAssignment)
{
  // Editing sends the same body as adding, plus the id attribute.
  return SendCommand(tHTTPRequestCommandType::ctEditAssignment, GetAssignmentRequestStr(aAssignment, true));
}
