/*
 * Runs an HTTP server on a free loopback port that answers the online service's XML requests.
 * Handle records every request, then answers it with one of three sources: a file queued for its
 * path, a scripted answer queued for its command, or Answer, which reads and changes an in-memory
 * model of accounts, users, results, tutors, classes, assets and assignments. The listener thread
 * works under tImpl::Lock, and that lock also guards each setter and query the test calls from its
 * own thread. A held answer waits on HeldChanged until ReleaseHeld raises a generation or the
 * destructor sets Stopping. A test can therefore pause a request partway and count the requests
 * waiting with HeldCount or WaitForHeld.
 */
#include "support/kvFakeCloudService.h"

#include "online/uAsyncHTTP.h"

#include <QDomDocument>
#include <QDomElement>
#include <QTextStream>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Replaces & first, so the entities added for <, > and " are not escaped a second time. Single
// quotes are left as they are.
QString Esc(const QString& aText)
{
  QString result = aText;
  result.replace(u'&', QStringLiteral("&amp;"));
  result.replace(u'<', QStringLiteral("&lt;"));
  result.replace(u'>', QStringLiteral("&gt;"));
  result.replace(u'"', QStringLiteral("&quot;"));
  return result;
}

// Returns the text of the first child element named aName, or empty text when there is none, so a
// missing field reads as an empty string and as 0 through toInt or toLongLong.
QString Child(const QDomElement& aNode, const char* aName)
{
  return aNode.firstChildElement(QString::fromLatin1(aName)).text();
}

// The elements of a body fragment (several roots are allowed).
QDomElement Fragment(const QByteArray& aBody, QDomDocument& aDocument)
{
  // The wrapper lets a body with several top-level elements parse as one document. When parsing
  // fails, the document element is null, and every Child lookup on it returns empty text.
  aDocument.setContent(QByteArray("<body>") + aBody + QByteArray("</body>"));
  return aDocument.documentElement();
}

// Serialises the element with its tags. The stored profiles and assignment contents are this text,
// put back into answers unescaped.
QString ElementText(const QDomElement& aElement)
{
  QString text;
  QTextStream stream(&text);
  aElement.save(stream, -1);
  return text;
}

// Deleted can be set only through AddResult; getresults reports such a result with a state of
// inactive and still lists it.
struct tResult
{
  int64_t Localtime = 0;
  QString Version;
  QString Data;
  bool AssignedCourseResult = false;
  bool Deleted = false;
};

// Profile is the user XML returned by getuser and listusers; Results keep the order in which they
// were posted or added.
struct tUser
{
  QString Password;
  QByteArray Profile;
  std::vector<tResult> Results;
};

// Data is inserted into gettutor answers as it stands; AddTutor stores it as base64 text.
struct tTutor
{
  uint64_t Id = 0;
  QString Filename;
  QString Title;
  QString Author;
  QString Data;
};

struct tClass
{
  int Id = 0;
  QString Title;
  // The courseTeacherQueue text; ClassXml writes it only while ClassCourseElement is true.
  QString Queue;
};

// Version starts at 1 and each editasset adds 1. ClassID is -1 unless the created scope element
// carries a classid attribute.
struct tAsset
{
  QString Id;
  QString Type;
  QString Scope;
  int ClassID = -1;
  int Version = 1;
  QString Name;
  QString Data;
};

struct tAccount
{
  QString Title;
  std::map<QString, tUser> Users;  // by lower-case user name
  std::vector<tTutor> Tutors;
  std::vector<tClass> Classes;
  std::vector<tAsset> Assets;
  std::map<int64_t, QString> Assignments;  // id -> inner XML
};

}  // namespace

// Header names are compared without regard to case, as HTTP names are.
bool tFakeCloudService::tRequest::HeaderPresent(const QByteArray& aName) const
{
  for (const auto& header : Headers)
    if (header.first.compare(aName, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

struct tFakeCloudService::tImpl
{
  httplib::Server Server;
  std::thread Listener;
  int Port = -1;
  // Set by InstallAsOnlineAddress, so that the destructor clears only an override this object
  // made.
  bool InstalledAddress = false;

  mutable std::mutex Lock;
  // Notified whenever Held changes, on every ReleaseHeld and on shutdown. Held scripted answers,
  // held file answers and WaitForHeld all wait on it.
  mutable std::condition_variable HeldChanged;
  std::map<QString, tAccount> Accounts;
  std::map<QString, std::deque<tScript>> Scripts;  // by command; "" for raw requests
  std::vector<tRequest> Requests;
  QString ApiVersion = QStringLiteral("1.2");
  // Written as the datetime attribute of every ok answer.
  int64_t ServerTime = 1700000000;
  int64_t ServerTimeStep = 0;  // added after each listusers page
  // The number of users on each listusers page; SetUserPageSize keeps it at 1 or more.
  int PageSize = 2;
  // One counter for all accounts, shared by createclass and AddClass, so class ids never repeat
  // within a server.
  int NextClassId = 100;
  bool ClassCourseElement = true;
  int64_t NextAssignmentId = 5000;
  int NextAssetId = 1;
  // How many answers are waiting now, scripted and file ones together.
  int Held = 0;
  // A held answer remembers this value and waits until it changes, so only a release made after
  // the hold began frees it.
  uint64_t ReleaseGeneration = 0;
  // One counter per hold tag, raised by ReleaseHeld with that tag; only scripted holds read it.
  std::map<QString, uint64_t> TagGenerations;
  // Set by the destructor so that every wait ends whatever the generations are.
  bool Stopping = false;
  std::map<QString, std::deque<tServedFile>> Files;  // by path

  void Handle(const httplib::Request& aRequest, httplib::Response& aResponse);
  // Under Lock: a scripted answer for the command, or none.
  bool TakeScript(const QString& aCommand, tScript& aScript);
  void Apply(const tScript& aScript, httplib::Response& aResponse, std::unique_lock<std::mutex>& aLock);
  // Under Lock: answers a request of a served file.
  void ServeFileAnswer(const httplib::Request& aRequest, httplib::Response& aResponse, tServedFile aFile);
  QByteArray Answer(const tRequest& aRequest);

  // Omits apiversion when ApiVersion is empty; aChildren is inserted unescaped, so callers escape
  // their own text.
  QByteArray Ok(const QString& aChildren) const
  {
    QString root =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<response status=\"ok\" datetime=\"%1\"")
            .arg(ServerTime);
    if (!ApiVersion.isEmpty())
      root += QStringLiteral(" apiversion=\"%1\"").arg(ApiVersion);
    return (root + QStringLiteral(">") + aChildren + QStringLiteral("</response>")).toUtf8();
  }
  // The message and the additional text are escaped. Only code 502 carries apiversion.
  QByteArray Error(const char* aCode, const QString& aMessage, const QString& aAdditional = QString()) const
  {
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<response status=\"error\" code=\"%1\" "
                       "message=\"%2\"")
            .arg(QLatin1String(aCode), Esc(aMessage));
    if (QLatin1String(aCode) == QLatin1String("502") && !ApiVersion.isEmpty())
      text += QStringLiteral(" apiversion=\"%1\"").arg(ApiVersion);
    text += u'>';
    if (!aAdditional.isEmpty())
      text += QStringLiteral("<additional>") + Esc(aAdditional) + QStringLiteral("</additional>");
    return (text + QStringLiteral("</response>")).toUtf8();
  }
  // Strips a leading XML declaration so the profile can sit inside the response element. For
  // example, "<?xml version=\"1.0\"?>\n<user>…</user>" becomes "<user>…</user>". A user without a
  // profile gets a user element holding only the name.
  static QString ProfileXml(const QString& aUsername, const tUser& aUser)
  {
    if (!aUser.Profile.isEmpty()) {
      QByteArray profile = aUser.Profile;
      if (profile.startsWith("<?xml")) {
        const qsizetype end = profile.indexOf("?>");
        profile = profile.mid(end + 2).trimmed();
      }
      return QString::fromUtf8(profile);
    }
    return QStringLiteral("<user><username>") + Esc(aUsername) + QStringLiteral("</username></user>");
  }
  // The id is written as a signed 64-bit number, matching the signed comparison findTutor makes.
  // Data is written only for gettutor, unescaped.
  static QString TutorXml(const tTutor& aTutor, bool aWithData)
  {
    QString text = QStringLiteral("<tutor version=\"1.0\"><title>") + Esc(aTutor.Title) +
                   QStringLiteral("</title><filename>") + Esc(aTutor.Filename) + QStringLiteral("</filename><author>") +
                   Esc(aTutor.Author) + QStringLiteral("</author><version>1</version><id>") +
                   QString::number(static_cast<int64_t>(aTutor.Id)) + QStringLiteral("</id>");
    if (aWithData)
      text += QStringLiteral("<data>") + aTutor.Data + QStringLiteral("</data>");
    return text + QStringLiteral("</tutor>");
  }
  // SetClassCourseElement(false) leaves out the courseTeacherQueue element altogether, not just
  // its text.
  QString ClassXml(const tClass& aClass) const
  {
    if (!ClassCourseElement)
      return QStringLiteral("<class><id>%1</id><title>%2</title></class>").arg(aClass.Id).arg(Esc(aClass.Title));
    return QStringLiteral("<class><id>%1</id><title>%2</title><courseTeacherQueue>%3</courseTeacherQueue></class>")
        .arg(aClass.Id)
        .arg(Esc(aClass.Title), Esc(aClass.Queue));
  }
  // A CLASS scope carries its class id as an attribute. Any other scope text is written unescaped.
  // Data is written only for getassets.
  static QString AssetXml(const tAsset& aAsset, bool aWithData)
  {
    QString scope = aAsset.Scope == QLatin1String("CLASS")
                        ? QStringLiteral("<scope classid=\"%1\">CLASS</scope>").arg(aAsset.ClassID)
                        : QStringLiteral("<scope>") + aAsset.Scope + QStringLiteral("</scope>");
    QString text = QStringLiteral("<asset><id>") + Esc(aAsset.Id) + QStringLiteral("</id><type>") + Esc(aAsset.Type) +
                   QStringLiteral("</type>") + scope +
                   QStringLiteral("<version>%1</version><name>").arg(aAsset.Version) + Esc(aAsset.Name) +
                   QStringLiteral("</name>");
    if (aWithData)
      text += QStringLiteral("<data>") + aAsset.Data + QStringLiteral("</data>");
    return text + QStringLiteral("</asset>");
  }
};

// A positive Times counts the uses left: with Times 2, the script answers twice and is then
// removed. With Times 0 or less, the script stays at the front for good, so scripts queued after
// it for the same command are never reached.
bool tFakeCloudService::tImpl::TakeScript(const QString& aCommand, tScript& aScript)
{
  auto found = Scripts.find(aCommand);
  if (found == Scripts.end() || found->second.empty())
    return false;
  tScript& front = found->second.front();
  aScript = front;
  if (front.Times > 0 && --front.Times == 0)
    found->second.pop_front();
  return true;
}

// The wait releases aLock, so other requests and the test's calls go on while this handler thread
// is blocked. The hold ends on Stopping, on any untagged ReleaseHeld, or on a ReleaseHeld naming
// this script's HoldTag.
void tFakeCloudService::tImpl::Apply(const tScript& aScript, httplib::Response& aResponse,
                                     std::unique_lock<std::mutex>& aLock)
{
  if (aScript.Hold) {
    ++Held;
    HeldChanged.notify_all();
    // Both generations are read before waiting, so a release made before this request arrived does
    // not free it.
    const uint64_t generation = ReleaseGeneration;
    const uint64_t tagGeneration = TagGenerations[aScript.HoldTag];
    HeldChanged.wait(aLock, [&] {
      return Stopping || ReleaseGeneration != generation || TagGenerations[aScript.HoldTag] != tagGeneration;
    });
    --Held;
    HeldChanged.notify_all();
  }
  // The status is set after the hold, so it is in place whichever branch follows; a 200 script
  // without UseBody changes nothing else here.
  aResponse.status = aScript.Status;
  // Declares 1000 bytes but the provider fails at once, so the client sees the connection end
  // without a body.
  if (aScript.Drop) {
    aResponse.set_content_provider(1000, "text/xml", [](size_t, size_t, httplib::DataSink&) { return false; });
    return;
  }
  // Sends StreamBytes bytes of 'x' in writes of at most 64 KiB. The offset is not needed because
  // every byte is the same.
  if (aScript.StreamBytes > 0) {
    aResponse.set_content_provider(size_t(aScript.StreamBytes), "text/xml",
                                   [](size_t aOffset, size_t aLength, httplib::DataSink& aSink) {
                                     static const std::string chunk(64 * 1024, 'x');
                                     (void)aOffset;
                                     return aSink.write(chunk.data(), std::min(aLength, chunk.size()));
                                   });
  }
}

// Records the request before choosing an answer, so RequestsOf, Commands and the counts include
// held and dropped requests too. The answer is chosen in this order: a queued file for the path,
// then the collect path, then a script for the command, then an empty 200 for anything that is not
// a POST, then 400 for a POST without a command, and otherwise Answer.
void tFakeCloudService::tImpl::Handle(const httplib::Request& aRequest, httplib::Response& aResponse)
{
  tRequest record;
  record.HttpMethod = QString::fromStdString(aRequest.method);
  record.Path = QString::fromStdString(aRequest.path);
  record.Raw = QByteArray::fromStdString(aRequest.body);
  {
    // The query is taken from the request target, because path holds only the part before '?'.
    const std::string::size_type question = aRequest.target.find('?');
    if (question != std::string::npos)
      record.Query = QString::fromStdString(aRequest.target.substr(question + 1));
  }
  for (const auto& header : aRequest.headers)
    record.Headers.append({QByteArray::fromStdString(header.first), QByteArray::fromStdString(header.second)});
  // Only a POST whose body parses with a request root gets a Command. Every GET, and every POST
  // that does not parse, keeps an empty Command, and the scripts queued by ScriptRaw under ""
  // apply to it.
  if (record.HttpMethod == QLatin1String("POST")) {
    QDomDocument document;
    if (document.setContent(record.Raw)) {
      const QDomElement root = document.documentElement();
      if (root.tagName() == QLatin1String("request")) {
        record.Command = root.attribute(QStringLiteral("method"));
        record.ApiVersion = root.attribute(QStringLiteral("apiversion"));
        record.Account = root.attribute(QStringLiteral("account"));
        record.Username = root.attribute(QStringLiteral("username"));
        record.Password = root.attribute(QStringLiteral("password"));
        record.HasClientID = root.hasAttribute(QStringLiteral("clientid"));
        record.ClientID = root.attribute(QStringLiteral("clientid"));
        // Body is the raw text between the end of the request start tag and the last closing tag,
        // so inner XML keeps the exact form it was sent in. A self-closing request tag leaves Body
        // empty.
        const qsizetype start = record.Raw.indexOf('>', record.Raw.indexOf("<request"));
        const qsizetype end = record.Raw.lastIndexOf("</request>");
        if (start >= 0 && end > start && record.Raw.at(start - 1) != '/')
          record.Body = record.Raw.mid(start + 1, end - start - 1).trimmed();
      }
    }
  }

  // The lock is held from here to the end of the answer, so the model changes in Answer happen one
  // request at a time; only a hold in Apply lets it go.
  std::unique_lock lock(Lock);
  Requests.push_back(record);
  // The front entry answers. Only a GET whose entry has a positive Times uses it up, and the last
  // entry is never removed. For example, with a first entry of Times 1 and a second entry, the
  // first GET gets the first entry and every later GET gets the second.
  if (auto file = Files.find(record.Path); file != Files.end() && !file->second.empty()) {
    tServedFile served = file->second.front();
    if (record.HttpMethod == QLatin1String("GET") && file->second.front().Times > 0 &&
        --file->second.front().Times == 0 && file->second.size() > 1)
      file->second.pop_front();
    ServeFileAnswer(aRequest, aResponse, served);
    return;
  }
  // Answered with 204 before any script, so scripts never reach this path.
  if (record.Path == QLatin1String("/g/collect")) {
    aResponse.status = 204;
    return;
  }
  tScript script;
  if (TakeScript(record.Command, script)) {
    Apply(script, aResponse, lock);
    if (script.Drop || script.StreamBytes > 0)
      return;
    // A script with UseBody, or with a status other than 200, sends its Body as it stands. A 200
    // script without UseBody only holds the request and then lets the model answer it.
    if (script.UseBody || script.Status != 200) {
      aResponse.set_content(script.Body.toStdString(), "text/xml");
      return;
    }
  }
  // A GET with no queued file and no script gets an empty 200.
  if (record.HttpMethod != QLatin1String("POST")) {
    aResponse.status = 200;
    return;
  }
  if (record.Command.isEmpty()) {
    aResponse.status = 400;
    aResponse.set_content("not a request", "text/plain");
    return;
  }
  aResponse.set_content(Answer(record).toStdString(), "text/xml");
}

// A method other than GET gets the whole data as plain text, without range handling, holds, delays
// or truncation.
void tFakeCloudService::tImpl::ServeFileAnswer(const httplib::Request& aRequest, httplib::Response& aResponse,
                                               tServedFile aFile)
{
  aResponse.status = aFile.Status;
  if (aRequest.method != "GET") {
    aResponse.set_content(aFile.Data.toStdString(), "text/plain");
    return;
  }
  // The answer is sent in pieces of our own (chunked), so that the server applies no range of
  // its own and the test decides what arrives.
  qint64 from = 0;
  const std::string range = aRequest.get_header_value("Range");
  // Reads the start of a "bytes=N-" range and ignores the end. The start is clamped to the data
  // size, a status of 200 becomes 206, and Content-Range always runs to the last byte of the whole
  // file. For example, with 1000 bytes and "bytes=100-", the header reads "bytes 100-999/1000" and
  // 900 bytes follow.
  if (!aFile.IgnoreRange && range.rfind("bytes=", 0) == 0) {
    from = QByteArray::fromStdString(range.substr(6)).split('-').first().toLongLong();
    from = std::clamp<qint64>(from, 0, aFile.Data.size());
    if (aFile.Status == 200)
      aResponse.status = 206;
    aResponse.set_header("Content-Range", QStringLiteral("bytes %1-%2/%3")
                                              .arg(from)
                                              .arg(aFile.Data.size() - 1)
                                              .arg(aFile.Data.size())
                                              .toStdString());
  }
  // Shared, because the provider is copied into the server and runs after this function has
  // returned.
  auto data = std::make_shared<QByteArray>(aFile.Data.mid(from));
  // TruncateAt counts from the start of the range. For example, with 1000 bytes, a range from 100
  // and TruncateAt 500, bytes 100 to 599 are sent and then the connection closes.
  const qint64 end = aFile.TruncateAt >= 0 ? std::min<qint64>(aFile.TruncateAt, data->size()) : data->size();
  const bool truncated = end < data->size();
  const qint64 holdAt = aFile.HoldAfter;
  const int delay = aFile.PieceDelayMS;
  // Read when the answer is set up, so a ReleaseHeld made after this but before HoldAfter is
  // reached lets the answer pass its hold point without stopping.
  const uint64_t generation = ReleaseGeneration;
  aResponse.set_chunked_content_provider(
      "application/octet-stream",
      [this, data, end, truncated, holdAt, delay, generation, sent = qint64(0),
       held = false](size_t, httplib::DataSink& aSink) mutable {
        // Holds once, when HoldAfter bytes have gone out. The wait uses 20 ms steps so that a
        // client that has gone away (the sink no longer writable) also ends the hold. Tagged
        // releases do not apply to file answers.
        if (holdAt >= 0 && sent >= holdAt && !held) {
          held = true;
          std::unique_lock lock(Lock);
          ++Held;
          HeldChanged.notify_all();
          while (!Stopping && ReleaseGeneration == generation && (!aSink.is_writable || aSink.is_writable()))
            HeldChanged.wait_for(lock, std::chrono::milliseconds(20));
          --Held;
          HeldChanged.notify_all();
        }
        if (sent >= end) {
          if (truncated)
            return false;  // the connection closes in the middle of the answer
          aSink.done();
          return true;
        }
        if (delay > 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        // Pieces are at most 4096 bytes and are cut to end exactly at the hold point. For example,
        // with HoldAfter 6000, pieces of 4096 and 1904 bytes are sent before the hold.
        qint64 piece = std::min<qint64>(4096, end - sent);
        if (holdAt >= 0 && !held && sent < holdAt)
          piece = std::min<qint64>(piece, holdAt - sent);
        if (!aSink.write(data->constData() + sent, size_t(piece)))
          return false;
        sent += piece;
        return true;
      });
}

// Checks the account, then the user (by lower-case name), then the password, before any command,
// so every command, even getuser for another user, needs valid credentials. Each command reads its
// fields from the body fragment; a missing field reads as empty text or 0.
QByteArray tFakeCloudService::tImpl::Answer(const tRequest& aRequest)
{
  const QString command = aRequest.Command;
  auto account = Accounts.find(aRequest.Account);
  if (account == Accounts.end())
    return Error("101", QStringLiteral("unknown account"));
  const QString name = aRequest.Username.toLower();
  auto user = account->second.Users.find(name);
  if (user == account->second.Users.end())
    return Error("102", QStringLiteral("unknown user"), aRequest.Username);
  if (user->second.Password != aRequest.Password)
    return Error("103", QStringLiteral("invalid password"));
  tAccount& acc = account->second;
  QDomDocument document;
  const QDomElement body = Fragment(aRequest.Body, document);

  if (command == QLatin1String("checkaccount"))
    return Ok(QString());
  if (command == QLatin1String("getaccountinfo"))
    return Ok(QStringLiteral("<accountinfo><title>") + Esc(acc.Title) + QStringLiteral("</title></accountinfo>"));
  // Returns the named user's profile, or the caller's own when no user name is given.
  if (command == QLatin1String("getuser")) {
    const QString wanted = Child(body.firstChildElement(QStringLiteral("user")), "username").toLower();
    auto found = acc.Users.find(wanted.isEmpty() ? name : wanted);
    if (found == acc.Users.end())
      return Error("102", QStringLiteral("unknown user"), wanted);
    return Ok(ProfileXml(found->first, found->second));
  }
  // Creates or edits the user named in the body. A user made by createuser has an empty Password,
  // so only requests whose password is empty or absent pass for it. Edituser replaces the whole
  // profile and keeps the password and results.
  if (command == QLatin1String("createuser") || command == QLatin1String("edituser")) {
    const QDomElement profile = body.firstChildElement(QStringLiteral("user"));
    const QString newName = Child(profile, "username").toLower();
    if (newName.isEmpty())
      return Error("150", QStringLiteral("no user name"));
    const bool exists = acc.Users.count(newName) > 0;
    if (command == QLatin1String("createuser") && exists)
      return Error("301", QStringLiteral("user exists"), newName);
    if (command == QLatin1String("edituser") && !exists)
      return Error("102", QStringLiteral("unknown user"), newName);
    acc.Users[newName].Profile = ElementText(profile).toUtf8();
    return Ok(QString());
  }
  if (command == QLatin1String("deleteuser")) {
    const QString gone = Child(body.firstChildElement(QStringLiteral("user")), "username").toLower();
    if (acc.Users.erase(gone) == 0)
      return Error("102", QStringLiteral("unknown user"), gone);
    return Ok(QString());
  }
  // Pages by position in the lower-case name order of the map. For example, with 5 users and
  // PageSize 2: cursor 0 gives users 0 and 1 with cursor 2, and cursor 4 gives user 4 with no
  // cursor. userCount is always the total.
  if (command == QLatin1String("listusers")) {
    const int from = Child(body, "cursor").toInt();
    QString children;
    int index = 0;
    for (const auto& [userName, entry] : acc.Users) {
      if (index >= from && index < from + PageSize)
        children += ProfileXml(userName, entry);
      ++index;
    }
    children += QStringLiteral("<userCount>%1</userCount>").arg(acc.Users.size());
    if (from + PageSize < int(acc.Users.size()))
      children += QStringLiteral("<cursor>%1</cursor>").arg(from + PageSize);
    const QByteArray page = Ok(children);
    // ServerTime is raised after the page is built, so this page carries the old time and the next
    // answer carries the new one.
    ServerTime += ServerTimeStep;
    return page;
  }
  // Results are added to the calling user only, and duplicates are kept.
  if (command == QLatin1String("postresults")) {
    const QDomElement results = body.firstChildElement(QStringLiteral("results"));
    for (QDomElement r = results.firstChildElement(QStringLiteral("result")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("result"))) {
      tResult result;
      result.Version = r.attribute(QStringLiteral("version"));
      result.Localtime = Child(r, "localtime").toLongLong();
      result.Data = Child(r, "data");
      result.AssignedCourseResult = Child(r, "assignedcourseresult") == QLatin1String("true");
      user->second.Results.push_back(result);
    }
    return Ok(QString());
  }
  // Builds one block per results element. The first unknown user makes the whole request fail,
  // even when earlier blocks were already built.
  if (command == QLatin1String("getresults")) {
    QString children;
    for (QDomElement block = body.firstChildElement(QStringLiteral("results")); !block.isNull();
         block = block.nextSiblingElement(QStringLiteral("results"))) {
      const QString who = Child(block, "username").toLower();
      auto found = acc.Users.find(who);
      if (found == acc.Users.end())
        return Error("300", QStringLiteral("user does not exist"), who);
      children += QStringLiteral("<results><username>") + Esc(who) + QStringLiteral("</username>");
      for (const tResult& result : found->second.Results)
        children += QStringLiteral("<result version=\"%1\"><localtime>%2</localtime><data>%3</data>%4</result>")
                        .arg(result.Version)
                        .arg(result.Localtime)
                        .arg(result.Data)
                        .arg(result.Deleted ? QStringLiteral("<state>inactive</state>") : QString());
      children += QStringLiteral("</results>");
    }
    return Ok(children);
  }
  // Removes results up to and including localtimeto. Assigned course results stay unless
  // includeassignedcourseresults is true.
  if (command == QLatin1String("deleteresults")) {
    const QDomElement results = body.firstChildElement(QStringLiteral("results"));
    const QString who = Child(results, "username").toLower();
    const int64_t to = Child(results, "localtimeto").toLongLong();
    const bool assigned = Child(results, "includeassignedcourseresults") == QLatin1String("true");
    auto found = acc.Users.find(who);
    if (found == acc.Users.end())
      return Error("300", QStringLiteral("user does not exist"), who);
    std::erase_if(found->second.Results, [&](const tResult& aResult) {
      return aResult.Localtime <= to && (assigned || !aResult.AssignedCourseResult);
    });
    return Ok(QString());
  }
  // An id, when given, decides alone and the filename is ignored; without an id, the tutor is
  // matched by its exact filename.
  const auto findTutor = [&acc](const QDomElement& aTutor) {
    const QString idText = Child(aTutor, "id");
    const QString file = Child(aTutor, "filename");
    for (auto it = acc.Tutors.begin(); it != acc.Tutors.end(); ++it)
      if ((!idText.isEmpty() && static_cast<int64_t>(it->Id) == idText.toLongLong()) ||
          (idText.isEmpty() && it->Filename == file))
        return it;
    return acc.Tutors.end();
  };
  // A match is refused unless allowoverwrite is "true". An overwrite replaces every field in
  // place. A missing id is stored as 0, and the answer leaves out the data.
  if (command == QLatin1String("posttutor")) {
    const QDomElement tutor = body.firstChildElement(QStringLiteral("tutor"));
    auto found = findTutor(tutor);
    if (found != acc.Tutors.end() && tutor.attribute(QStringLiteral("allowoverwrite")) != QLatin1String("true"))
      return Error("401", QStringLiteral("course file exists"), found->Filename);
    tTutor item;
    item.Id = static_cast<uint64_t>(Child(tutor, "id").toLongLong());
    item.Filename = Child(tutor, "filename");
    item.Title = Child(tutor, "title");
    item.Author = Child(tutor, "author");
    item.Data = Child(tutor, "data");
    if (found != acc.Tutors.end())
      *found = item;
    else
      acc.Tutors.push_back(item);
    return Ok(TutorXml(item, false));
  }
  if (command == QLatin1String("gettutor") || command == QLatin1String("deletetutor")) {
    const QDomElement tutor = body.firstChildElement(QStringLiteral("tutor"));
    auto found = findTutor(tutor);
    if (found == acc.Tutors.end())
      return Error("400", QStringLiteral("course file not found"), Child(tutor, "filename"));
    if (command == QLatin1String("deletetutor")) {
      acc.Tutors.erase(found);
      return Ok(QString());
    }
    return Ok(TutorXml(*found, true));
  }
  if (command == QLatin1String("listtutors")) {
    QString children;
    for (const tTutor& tutor : acc.Tutors)
      children += TutorXml(tutor, false);
    return Ok(children);
  }
  if (command == QLatin1String("listclasses")) {
    QString children;
    for (const tClass& item : acc.Classes)
      children += ClassXml(item);
    return Ok(children);
  }
  // Class titles are unique within an account, compared exactly.
  if (command == QLatin1String("createclass")) {
    const QString title = Child(body.firstChildElement(QStringLiteral("class")), "title");
    for (const tClass& item : acc.Classes)
      if (item.Title == title)
        return Error("201", QStringLiteral("class exists"), title);
    acc.Classes.push_back({NextClassId++, title, QString()});
    return Ok(ClassXml(acc.Classes.back()));
  }
  // Editclass replaces both title and queue, so a field left out of the edit becomes empty.
  if (command == QLatin1String("editclass") || command == QLatin1String("deleteclass")) {
    const QDomElement element = body.firstChildElement(QStringLiteral("class"));
    const int id = Child(element, "id").toInt();
    for (auto it = acc.Classes.begin(); it != acc.Classes.end(); ++it)
      if (it->Id == id) {
        if (command == QLatin1String("deleteclass")) {
          acc.Classes.erase(it);
          return Ok(QString());
        }
        it->Title = Child(element, "title");
        it->Queue = Child(element, "courseTeacherQueue");
        return Ok(ClassXml(*it));
      }
    return Error("200", QStringLiteral("class not found"), QString::number(id));
  }
  // Listassets filters on assettype elements of the body; getassets filters on id elements inside
  // assets. Either one returns every asset when no filter is given.
  if (command == QLatin1String("listassets") || command == QLatin1String("getassets")) {
    QStringList wanted;
    const bool byType = command == QLatin1String("listassets");
    const QDomElement list = byType ? body : body.firstChildElement(QStringLiteral("assets"));
    const QString tag = byType ? QStringLiteral("assettype") : QStringLiteral("id");
    for (QDomElement e = list.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
      wanted << e.text();
    QString children;
    for (const tAsset& asset : acc.Assets)
      if (wanted.isEmpty() || wanted.contains(byType ? asset.Type : asset.Id))
        children += AssetXml(asset, !byType);
    return Ok(children);
  }
  if (command == QLatin1String("createasset") || command == QLatin1String("editasset") ||
      command == QLatin1String("deleteasset")) {
    const QDomElement element = body.firstChildElement(QStringLiteral("asset"));
    if (command == QLatin1String("createasset")) {
      tAsset asset;
      // The number comes from a counter for the whole server, so asset ids never repeat across
      // accounts.
      asset.Id = QStringLiteral("asset-%1").arg(NextAssetId++);
      asset.Type = Child(element, "type");
      asset.Scope = Child(element, "scope");
      asset.ClassID = element.firstChildElement(QStringLiteral("scope"))
                          .attribute(QStringLiteral("classid"), QStringLiteral("-1"))
                          .toInt();
      asset.Name = Child(element, "name");
      asset.Data = Child(element, "data");
      acc.Assets.push_back(asset);
      return Ok(AssetXml(asset, false));
    }
    const QString id = Child(element, "id");
    for (auto it = acc.Assets.begin(); it != acc.Assets.end(); ++it)
      if (it->Id == id) {
        if (command == QLatin1String("deleteasset")) {
          acc.Assets.erase(it);
        } else {
          // An edit replaces the name and the data and raises Version; its ok answer is empty.
          it->Name = Child(element, "name");
          it->Data = Child(element, "data");
          ++it->Version;
        }
        return Ok(QString());
      }
    return Error("150", QStringLiteral("asset not found"), id);
  }
  // Listed in ascending id order, because the map is ordered by id.
  if (command == QLatin1String("listassignments")) {
    QString children = QStringLiteral("<assignments>");
    for (const auto& [id, inner] : acc.Assignments)
      children += QStringLiteral("<assignment id=\"%1\">").arg(id) + inner + QStringLiteral("</assignment>");
    return Ok(children + QStringLiteral("</assignments>"));
  }
  if (command == QLatin1String("addassignment") || command == QLatin1String("editassignment") ||
      command == QLatin1String("removeassignment")) {
    const QDomElement element = body.firstChildElement(QStringLiteral("assignment"));
    QString inner;
    // The assignment's contents are its serialised child elements; its own attributes other than
    // id are not kept.
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
      inner += ElementText(e);
    if (command == QLatin1String("addassignment")) {
      const int64_t id = NextAssignmentId++;
      acc.Assignments[id] = inner;
      return Ok(QStringLiteral("<assignment id=\"%1\">").arg(id) + inner + QStringLiteral("</assignment>"));
    }
    // A missing id attribute reads as 0, which no assignment has, since ids start from
    // NextAssignmentId.
    const int64_t id = element.attribute(QStringLiteral("id")).toLongLong();
    auto found = acc.Assignments.find(id);
    if (found == acc.Assignments.end())
      return Error("150", QStringLiteral("assignment not found"), QString::number(id));
    if (command == QLatin1String("removeassignment"))
      acc.Assignments.erase(found);
    else
      found->second = inner;
    return Ok(QString());
  }
  // Any other command, valid credentials or not, ends here.
  return Error("503", QStringLiteral("request unsupported"));
}

// One handler answers POST and GET for every path. The server binds a free loopback port before
// the listener thread starts, so Port is known at once. The wait for is_running gives up after
// about one second without reporting a failure.
tFakeCloudService::tFakeCloudService() : fImpl(std::make_unique<tImpl>())
{
  const auto handler = [this](const httplib::Request& aRequest, httplib::Response& aResponse) {
    fImpl->Handle(aRequest, aResponse);
  };
  fImpl->Server.Post(R"(/.*)", handler);
  fImpl->Server.Get(R"(/.*)", handler);
  // HEAD is answered by the GET handler without its body.
  fImpl->Port = fImpl->Server.bind_to_any_port("127.0.0.1");
  fImpl->Listener = std::thread([this] { fImpl->Server.listen_after_bind(); });
  for (int i = 0; i < 500 && !fImpl->Server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Stopping is set and announced before the server stops, so held scripted and file answers end;
// otherwise their handler threads would keep waiting while the server shuts down and the listener
// is joined.
tFakeCloudService::~tFakeCloudService()
{
  if (fImpl->InstalledAddress)
    SetOnlineAddressOverride(QString());
  {
    std::lock_guard lock(fImpl->Lock);
    fImpl->Stopping = true;
    fImpl->HeldChanged.notify_all();
  }
  fImpl->Server.stop();
  if (fImpl->Listener.joinable())
    fImpl->Listener.join();
}

int tFakeCloudService::Port() const
{
  return fImpl->Port;
}

QString tFakeCloudService::BaseUrl() const
{
  return QStringLiteral("http://127.0.0.1:%1/").arg(fImpl->Port);
}

QString tFakeCloudService::ApiUrl() const
{
  return BaseUrl() + QStringLiteral("api/1.2");
}

void tFakeCloudService::InstallAsOnlineAddress()
{
  SetOnlineAddressOverride(BaseUrl());
  fImpl->InstalledAddress = true;
}

// Repeated calls change only the title; an empty aTitle uses the account name.
void tFakeCloudService::AddAccount(const QString& aAccount, const QString& aTitle)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->Accounts[aAccount].Title = aTitle.isEmpty() ? aAccount : aTitle;
}

// For an existing user, the password and profile are replaced and the results are kept. aTeacher
// adds an access element to the profile.
void tFakeCloudService::AddUser(const QString& aAccount, const QString& aUsername, const QString& aPassword,
                                bool aTeacher)
{
  std::lock_guard lock(fImpl->Lock);
  tAccount& account = fImpl->Accounts[aAccount];
  if (account.Title.isEmpty())
    account.Title = aAccount;
  tUser& user = account.Users[aUsername.toLower()];
  user.Password = aPassword;
  user.Profile = (QStringLiteral("<user><username>") + Esc(aUsername.toLower()) + QStringLiteral("</username>") +
                  (aTeacher ? QStringLiteral("<access>2</access>") : QString()) + QStringLiteral("</user>"))
                     .toUtf8();
}

QByteArray tFakeCloudService::UserProfile(const QString& aAccount, const QString& aUsername) const
{
  std::lock_guard lock(fImpl->Lock);
  auto account = fImpl->Accounts.find(aAccount);
  if (account == fImpl->Accounts.end())
    return QByteArray();
  auto user = account->second.Users.find(aUsername.toLower());
  return user == account->second.Users.end() ? QByteArray() : user->second.Profile;
}

// Creates the account and user when they are missing; a user made this way has an empty password.
void tFakeCloudService::SetUserProfile(const QString& aAccount, const QString& aUsername, const QByteArray& aProfile)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->Accounts[aAccount].Users[aUsername.toLower()].Profile = aProfile;
}

int tFakeCloudService::ResultCount(const QString& aAccount, const QString& aUsername) const
{
  std::lock_guard lock(fImpl->Lock);
  auto account = fImpl->Accounts.find(aAccount);
  if (account == fImpl->Accounts.end())
    return 0;
  auto user = account->second.Users.find(aUsername.toLower());
  return user == account->second.Users.end() ? 0 : int(user->second.Results.size());
}

// Creates the account and user when they are missing. Data is stored through Latin-1 and read back
// the same way by Results.
void tFakeCloudService::AddResult(const QString& aAccount, const QString& aUsername, const tStoredResult& aResult)
{
  std::lock_guard lock(fImpl->Lock);
  tResult result;
  result.Localtime = aResult.Localtime;
  result.Version = aResult.Version;
  result.Data = QString::fromLatin1(aResult.Data);
  result.AssignedCourseResult = aResult.AssignedCourseResult;
  result.Deleted = aResult.Deleted;
  fImpl->Accounts[aAccount].Users[aUsername.toLower()].Results.push_back(result);
}

std::vector<tFakeCloudService::tStoredResult> tFakeCloudService::Results(const QString& aAccount,
                                                                         const QString& aUsername) const
{
  std::lock_guard lock(fImpl->Lock);
  std::vector<tStoredResult> results;
  auto account = fImpl->Accounts.find(aAccount);
  if (account == fImpl->Accounts.end())
    return results;
  auto user = account->second.Users.find(aUsername.toLower());
  if (user == account->second.Users.end())
    return results;
  for (const tResult& result : user->second.Results)
    results.push_back(
        {result.Localtime, result.Version, result.Data.toLatin1(), result.AssignedCourseResult, result.Deleted});
  return results;
}

// Shares NextClassId with createclass, so ids from both stay distinct.
int tFakeCloudService::AddClass(const QString& aAccount, const QString& aTitle)
{
  std::lock_guard lock(fImpl->Lock);
  const int id = fImpl->NextClassId++;
  fImpl->Accounts[aAccount].Classes.push_back({id, aTitle, QString()});
  return id;
}

// Does nothing when no class has aClassID.
void tFakeCloudService::SetClassCourse(const QString& aAccount, int aClassID, const QString& aCourseTeacherQueue)
{
  std::lock_guard lock(fImpl->Lock);
  for (tClass& item : fImpl->Accounts[aAccount].Classes)
    if (item.Id == aClassID)
      item.Queue = aCourseTeacherQueue;
}

void tFakeCloudService::SetClassCourseElement(bool aPresent)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->ClassCourseElement = aPresent;
}

int tFakeCloudService::ClassCount(const QString& aAccount) const
{
  std::lock_guard lock(fImpl->Lock);
  auto account = fImpl->Accounts.find(aAccount);
  return account == fImpl->Accounts.end() ? 0 : int(account->second.Classes.size());
}

// Stored with the author "teacher" and data in base64; a duplicate id or filename is not checked.
void tFakeCloudService::AddTutor(const QString& aAccount, uint64_t aId, const QString& aFilename, const QString& aTitle,
                                 const QByteArray& aData)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->Accounts[aAccount].Tutors.push_back(
      {aId, aFilename, aTitle, QStringLiteral("teacher"), QString::fromLatin1(aData.toBase64())});
}

int tFakeCloudService::TutorCount(const QString& aAccount) const
{
  std::lock_guard lock(fImpl->Lock);
  auto account = fImpl->Accounts.find(aAccount);
  return account == fImpl->Accounts.end() ? 0 : int(account->second.Tutors.size());
}

void tFakeCloudService::SetApiVersion(const QString& aVersion)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->ApiVersion = aVersion;
}

void tFakeCloudService::SetServerTimeStep(int64_t aStep)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->ServerTimeStep = aStep;
}

void tFakeCloudService::SetServerTime(int64_t aTime)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->ServerTime = aTime;
}

void tFakeCloudService::SetUserPageSize(int aSize)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->PageSize = std::max(1, aSize);
}

// Scripts for one command are used in the order queued; see TakeScript for how Times uses them up.
void tFakeCloudService::Script(const QString& aCommand, const tScript& aScript)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->Scripts[aCommand].push_back(aScript);
}

void tFakeCloudService::ScriptRaw(const tScript& aScript)
{
  Script(QString(), aScript);
}

// Entries for one path are used in order, and the last stays in place to answer every later
// request.
void tFakeCloudService::ServeFile(const QString& aPath, const tServedFile& aFile)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->Files[aPath].push_back(aFile);
}

// Drops every entry for the path, so later requests on it go on to the collect path, scripts, the
// empty 200 or the model.
void tFakeCloudService::RemoveFile(const QString& aPath)
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->Files.erase(aPath);
}

// Compared with the path only, without the query.
std::vector<tFakeCloudService::tRequest> tFakeCloudService::RequestsOf(const QString& aPath) const
{
  std::lock_guard lock(fImpl->Lock);
  std::vector<tRequest> result;
  for (const tRequest& request : fImpl->Requests)
    if (request.Path == aPath)
      result.push_back(request);
  return result;
}

// Answers already held keep waiting; only ReleaseHeld or the destructor frees them.
void tFakeCloudService::ClearScripts()
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->Scripts.clear();
}

int tFakeCloudService::HeldCount() const
{
  std::lock_guard lock(fImpl->Lock);
  return fImpl->Held;
}

// An empty tag frees every answer held now, scripted and file ones alike. A tag frees only the
// scripted holds with that tag. Holds that begin later wait for the next release.
void tFakeCloudService::ReleaseHeld(const QString& aTag)
{
  std::lock_guard lock(fImpl->Lock);
  if (aTag.isEmpty())
    ++fImpl->ReleaseGeneration;
  else
    ++fImpl->TagGenerations[aTag];
  fImpl->HeldChanged.notify_all();
}

// True once at least aCount answers are waiting; false when aTimeoutMS passes first.
bool tFakeCloudService::WaitForHeld(int aCount, int aTimeoutMS) const
{
  std::unique_lock lock(fImpl->Lock);
  return fImpl->HeldChanged.wait_for(lock, std::chrono::milliseconds(aTimeoutMS),
                                     [&] { return fImpl->Held >= aCount; });
}

std::vector<tFakeCloudService::tRequest> tFakeCloudService::Requests() const
{
  std::lock_guard lock(fImpl->Lock);
  return fImpl->Requests;
}

int tFakeCloudService::RequestCount() const
{
  std::lock_guard lock(fImpl->Lock);
  return int(fImpl->Requests.size());
}

int tFakeCloudService::CommandCount(const QString& aCommand) const
{
  std::lock_guard lock(fImpl->Lock);
  int count = 0;
  for (const tRequest& request : fImpl->Requests)
    count += request.Command == aCommand ? 1 : 0;
  return count;
}

// Requests without a command, GETs among them, appear as empty strings.
QStringList tFakeCloudService::Commands() const
{
  std::lock_guard lock(fImpl->Lock);
  QStringList result;
  for (const tRequest& request : fImpl->Requests)
    result << request.Command;
  return result;
}

void tFakeCloudService::ClearRequests()
{
  std::lock_guard lock(fImpl->Lock);
  fImpl->Requests.clear();
}
