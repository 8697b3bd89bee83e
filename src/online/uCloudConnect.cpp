/*
 * Carries out the client side of the online service protocol. BuildRequest wraps each command in
 * an XML request envelope, which is posted through the global asynchronous HTTP request table. The
 * answer comes back to DoOnComplete, or to DoOnLoginComplete for the login. Either one checks the
 * HTTP status, parses the XML into fResponseData and raises the matching event. The API version
 * learned from an "ok" answer is kept in fApiVersion and decides which commands BuildRequest will
 * build, while fLastRequestResults records each command's outcome. The static Show*ErrorMsg
 * helpers turn a command and result into user messages built from string-table entries.
 */
#include "online/uCloudConnect.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uXmlDoc.h"

#include <QBuffer>
#include <QDomDocument>
#include <QDomElement>

#include <exception>
#include <stdexcept>

namespace {

// Line separator used inside the envelope and when joining error-message parts.
constexpr const char* cCRLF = "\r\n";

// Indexed by tHTTPRequestCommandType, so the order must follow the enum declaration exactly; a
// command added to the enum without its text at the same place would shift every later method name
// sent to the server.
const tEnumArray<tHTTPRequestCommandType, const char*> cMethodText = {
    "checkaccount",  "getaccountinfo",   "createuser",    "edituser",      "deleteuser",  "getuser",
    "listusers",     "postresults",      "getresults",    "deleteresults", "posttutor",   "gettutor",
    "listtutors",    "deletetutor",      "listclasses",   "createclass",   "editclass",   "deleteclass",
    "listassets",    "getassets",        "createasset",   "editasset",     "deleteasset", "listassignments",
    "addassignment", "removeassignment", "editassignment"};

// Indexed by tWebConnectResult in declaration order; these texts appear in user messages via
// PairText, so a mismatch would show the wrong result name.
const tEnumArray<tWebConnectResult, const char*> cResultText = {"NoError",
                                                                "NoConnection",
                                                                "UserCancel",
                                                                "AppServerError",
                                                                "UnknownError",
                                                                "BadRequest",
                                                                "InternalServerError",
                                                                "UnknownAccount",
                                                                "UnknownUser",
                                                                "InvalidPassword",
                                                                "UserExists",
                                                                "ParserError",
                                                                "AccountInactive",
                                                                "UseSubscriptAccount",
                                                                "NotAuthorized",
                                                                "TutorNotFound",
                                                                "TutorAlreadyExists",
                                                                "NotEnrolled",
                                                                "APIDeprecated",
                                                                "RequestDeprecated",
                                                                "APIInvalid",
                                                                "RequestUnsupported",
                                                                "ConcurrentModification",
                                                                "Maintenance",
                                                                "ClassNotFound",
                                                                "ClassExists",
                                                                "UserStale",
                                                                "UserNotExists",
                                                                "SubscriptionInactive",
                                                                "InvalidData",
                                                                "MaximumRequestExceeded",
                                                                "NotSet"};

// One row mapping the code attribute of an error answer to a result.
struct tCodeResult
{
  const char* Code;
  tWebConnectResult Result;
};

// Searched linearly by WebConnectResultFromCode; codes are compared as text, and both "111" and
// "307" map to weSubscriptionInactive.
const tCodeResult cCodeResults[] = {
    {"100", tWebConnectResult::weAppServerError},       {"150", tWebConnectResult::weBadRequest},
    {"199", tWebConnectResult::weInternalServerError},  {"101", tWebConnectResult::weUnknownAccount},
    {"102", tWebConnectResult::weUnknownUser},          {"103", tWebConnectResult::weInvalidPassword},
    {"301", tWebConnectResult::weUserExists},           {"110", tWebConnectResult::weAccountInactive},
    {"112", tWebConnectResult::weUseSubscriptAccount},  {"120", tWebConnectResult::weNotAuthorized},
    {"400", tWebConnectResult::weTutorNotFound},        {"401", tWebConnectResult::weTutorAlreadyExists},
    {"210", tWebConnectResult::weNotEnrolled},          {"500", tWebConnectResult::weAPIDeprecated},
    {"501", tWebConnectResult::weRequestDeprecated},    {"502", tWebConnectResult::weAPIInvalid},
    {"503", tWebConnectResult::weRequestUnsupported},   {"160", tWebConnectResult::weConcurrentModification},
    {"190", tWebConnectResult::weMaintenance},          {"200", tWebConnectResult::weClassNotFound},
    {"201", tWebConnectResult::weClassExists},          {"305", tWebConnectResult::weUserStale},
    {"300", tWebConnectResult::weUserNotExists},        {"111", tWebConnectResult::weSubscriptionInactive},
    {"307", tWebConnectResult::weSubscriptionInactive},
};

// Fetches a string-table entry by its number; the error messages below are assembled from such
// entries.
QString Line(int aIndex)
{
  return gProgStr.Lines(aIndex);
}

// A blank line between message paragraphs.
QString TwoLines()
{
  return QStringLiteral("\r\n\r\n");
}

// The text of a version in the envelope ("?", "1.1", "1.2"; empty for the others).
QString VersionText(tCloudApiVersion aVersion)
{
  const char* text = cCloudApiVersionText[aVersion];
  return text ? QString::fromLatin1(text) : QString();
}

// Builds the method/result pair shown in error messages, e.g. ctGetResults with weNoConnection
// gives "getresults - NoConnection".
QString PairText(tHTTPRequestCommandType aCommand, tWebConnectResult aResult)
{
  return CommandMethodText(aCommand) + QStringLiteral(" - ") + WebConnectResultText(aResult);
}

}  // namespace

QString CommandMethodText(tHTTPRequestCommandType aCommand)
{
  return QString::fromLatin1(cMethodText[aCommand]);
}

QString WebConnectResultText(tWebConnectResult aResult)
{
  return QString::fromLatin1(cResultText[aResult]);
}

// Exact, case-sensitive text match: " 102" or "0102" give weUnknownError, as does the empty code
// of an error answer without a code attribute.
tWebConnectResult WebConnectResultFromCode(const QString& aCode)
{
  for (const tCodeResult& entry : cCodeResults)
    if (aCode == QLatin1String(entry.Code))
      return entry.Result;
  return tWebConnectResult::weUnknownError;
}

// ---------------------------------------------------------------------------------------------
// tWebConnector

tWebConnector::~tWebConnector()
{
  // The requests' OnResponse handlers capture this connector, so every request of the table is
  // cancelled before it goes away.
  CancelAllRequests();
}

void tWebConnector::Clear()
{
  // Without a version only the login commands (checkaccount, getuser) can be built until an "ok"
  // answer supplies one; credentials and the client id are kept.
  fApiVersion = tCloudApiVersion::cavNotSet;
}

QString tWebConnector::XMLEscape(const QString& aText)
{
  QString result = aText;
  // The ampersand must be replaced first: done later, it would also escape the entities produced
  // by the other replacements, turning "<" into "&amp;lt;".
  result.replace(u'&', QStringLiteral("&amp;"));
  result.replace(u'<', QStringLiteral("&lt;"));
  result.replace(u'>', QStringLiteral("&gt;"));
  result.replace(u'\'', QStringLiteral("&apos;"));
  result.replace(u'"', QStringLiteral("&quot;"));
  return result;
}

bool tWebConnector::BuildRequest(tHTTPRequestCommandType aCommand, const QByteArray& aBody, const QString& aAccount,
                                 const QString& aUsername, const QString& aPassword, const QString& aClientID,
                                 QByteArray& aOut)
{
  using enum tHTTPRequestCommandType;
  // Only these two commands can be built before the server has reported an API version; every
  // other command needs 1.1 or 1.2, otherwise aOut is left untouched and False tells the caller
  // not to send.
  const bool loginCommand = aCommand == ctCheckAccount || aCommand == ctGetUser;
  if (!loginCommand && fApiVersion != tCloudApiVersion::cavApi11 && fApiVersion != tCloudApiVersion::cavApi12)
    return false;

  // Credentials are escaped because they sit inside double-quoted attributes; a quote in a
  // password would otherwise end the attribute early.
  const QString credentials = OSFormat(QStringLiteral("account=\"%s\" username=\"%s\" password=\"%s\""),
                                       {XMLEscape(aAccount), XMLEscape(aUsername), XMLEscape(aPassword)});
  tCloudApiVersion version = fApiVersion;
  // A login command with no known version announces cavRequest instead, whose text comes from
  // cCloudApiVersionText.
  if (loginCommand && version == tCloudApiVersion::cavNotSet)
    version = tCloudApiVersion::cavRequest;
  const QString versionPart = OSFormat(QStringLiteral("apiversion=\"%s\" "), {XMLEscape(VersionText(version))});
  // The clientid attribute is left out entirely when the id is empty.
  const QString clientPart =
      aClientID.isEmpty() ? QString() : OSFormat(QStringLiteral("clientid=\"%s\" "), {XMLEscape(aClientID)});
  // Each attribute part ends with a space except the credentials, which come last; the element is
  // then either opened for the body or closed with " />", so an empty body gives one self-closing
  // request element after the XML declaration.
  QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") + QLatin1String(cCRLF) +
                 QStringLiteral("<request method=\"") + CommandMethodText(aCommand) + QStringLiteral("\" ") +
                 versionPart + clientPart + credentials;
  if (!aBody.isEmpty()) {
    head += QStringLiteral(">") + QLatin1String(cCRLF);
    // The body is appended as raw UTF-8 bytes without escaping, so it must already be well-formed
    // XML.
    aOut = head.toUtf8() + aBody + QByteArray(cCRLF) + QByteArray("</request>");
  } else {
    head += QStringLiteral(" />");
    aOut = head.toUtf8();
  }
  // The listener reads the envelope through a read-only QBuffer over aOut that exists only during
  // this call.
  if (OnRawXMLdata) {
    QBuffer stream(&aOut);
    stream.open(QIODevice::ReadOnly);
    OnRawXMLdata(OSFormat(QStringLiteral("Posting XML request (%s)"), {OnlineApiAddress()}), stream, true);
  }
  return true;
}

tAsyncHTTPSend* tWebConnector::SendCommand(tHTTPRequestCommandType aCommand, const QString& aBody)
{
  QByteArray envelope;
  // Commands go out with the stored account credentials and without a client id.
  if (!BuildRequest(aCommand, aBody.toUtf8(), fAccount, fUsername, fPassword, QString(), envelope)) {
    // A refused envelope is recorded as weAPIInvalid so GetLastRequestResult shows why nothing was
    // sent.
    fLastRequestResults[aCommand] = tWebConnectResult::weAPIInvalid;
    return nullptr;
  }
  return SendEnvelope(aCommand, envelope);
}

tAsyncHTTPSend* tWebConnector::SendEnvelope(tHTTPRequestCommandType aCommand, const QByteArray& aEnvelope)
{
  // Having no request table is reported as weMaximumRequestExceeded, the same as a refused start.
  if (!gAsyncHTTPManager) {
    fLastRequestResults[aCommand] = tWebConnectResult::weMaximumRequestExceeded;
    return nullptr;
  }
  std::unique_ptr<tAsyncHTTPSend> request =
      gAsyncHTTPManager->GetNewRequest(OnlineApiAddress(), tHTTPRequestMethod::hrmPost);
  request->RequestDocument()->write(aEnvelope);
  request->OnResponse = [this](tAsyncHTTPSend* aRequest) { DoOnComplete(aRequest); };
  request->OnAllCommandRequestsComplete = OnAllCommandRequestsComplete;
  // The command's ordinal travels with the request so DoOnComplete can tell which command answered
  // and CancelAllRequests can select requests by command.
  request->SetRequestType(Ord(aCommand));
  // The raw pointer is read before Start, which receives the owning pointer and may take the
  // object out of it.
  tAsyncHTTPSend* started = request.get();
  if (!gAsyncHTTPManager->Start(request)) {
    fLastRequestResults[aCommand] = tWebConnectResult::weMaximumRequestExceeded;
    return nullptr;  // the request is freed with the unique pointer
  }
  // weNotSet marks the command as pending until DoOnComplete records its final result.
  fLastRequestResults[aCommand] = tWebConnectResult::weNotSet;
  return started;
}

tWebConnectResult tWebConnector::CheckHTTPResult(const tAsyncHTTPSend& aRequest)
{
  // A cancelled request is reported as weUserCancel before its status code is looked at.
  if (aRequest.Cancelled())
    return tWebConnectResult::weUserCancel;
  // Only status 200 counts as success; any other code, including other 2xx codes, ends as
  // weNoConnection.
  if (aRequest.ResponseCode() == 200)
    return tWebConnectResult::weNoError;
  fResponseData.ErrorMessage.clear();
  // A negative code skips the HTTP part; for 404 with text "Not Found" the message is "HTTP error
  // 404: Not Found", with any exception text on the next line.
  if (aRequest.ResponseCode() >= 0)
    fResponseData.ErrorMessage =
        OSFormat(QStringLiteral("HTTP error %d: %s"), {aRequest.ResponseCode(), aRequest.ResponseText()});
  if (!aRequest.ExceptionText().isEmpty()) {
    if (!fResponseData.ErrorMessage.isEmpty())
      fResponseData.ErrorMessage += QLatin1String(cCRLF);
    fResponseData.ErrorMessage += aRequest.ExceptionText();
  }
  return tWebConnectResult::weNoConnection;
}

tWebConnectResult tWebConnector::ParseResponse(tHTTPRequestCommandType aCommand, QIODevice& aResponse)
{
  fResponseData.ErrorMessage.clear();
  // The table bounds what it receives; a document from elsewhere is bounded here the same way.
  QByteArray text;
  // Seekable devices are rewound and checked by size before anything is read, so an oversized
  // answer is never loaded.
  if (!aResponse.isSequential()) {
    aResponse.seek(0);
    if (aResponse.size() > tAsyncHTTPSend::cMaxResponseBytes)
      return tWebConnectResult::weParserError;
    text = aResponse.readAll();
  } else {
    // Sequential devices are read in 64 KiB chunks until the limit is passed, so at most one chunk
    // beyond cMaxResponseBytes is held before the answer is rejected.
    while (!aResponse.atEnd() && text.size() <= tAsyncHTTPSend::cMaxResponseBytes) {
      const QByteArray chunk = aResponse.read(64 * 1024);
      if (chunk.isEmpty())
        break;
      text += chunk;
    }
    if (text.size() > tAsyncHTTPSend::cMaxResponseBytes)
      return tWebConnectResult::weParserError;
  }
  // The listener sees the received bytes before any check of their content, empty answers
  // included.
  if (OnRawXMLdata) {
    QBuffer stream(&text);
    stream.open(QIODevice::ReadOnly);
    OnRawXMLdata(QStringLiteral("Received XML response to ") + CommandMethodText(aCommand), stream, false);
  }
  if (text.isEmpty())
    return tWebConnectResult::weUnknownError;

  // Clearing comes after the size checks, so an oversized answer returns with the previous parsed
  // data still present; Username and AccountInfo survive this Clear.
  fResponseData.Clear();
  // weParserError is the default: a failed depth check, invalid XML or a status other than "ok"
  // and "error" all return it.
  tWebConnectResult result = tWebConnectResult::weParserError;
  try {
    QString depthError;
    // Nesting depth is checked on the raw bytes before QDomDocument builds a tree.
    if (!XmlDepthWithinLimit(text, depthError))
      return result;
    QDomDocument document;
    if (!document.setContent(text))
      return result;
    const QDomElement root = document.documentElement();
    const QString status = root.attribute(QStringLiteral("status"));
    if (status == QLatin1String("ok")) {
      bool ok = false;
      const qlonglong servertime = root.attribute(QStringLiteral("datetime")).toLongLong(&ok);
      // The version is stored before the datetime check, so an "ok" answer rejected for a bad
      // datetime still changes fApiVersion; an "ok" answer without apiversion resets it to
      // cavNotSet, after which BuildRequest refuses all but the login commands.
      const tCloudApiVersion version =
          StrToCloudApiVersion(root.attribute(QStringLiteral("apiversion")), tCloudApiVersion::cavNotSet);
      fResponseData.ApiVersion = version;
      fApiVersion = version;
      // A datetime that is missing or not an integer fails the whole answer.
      if (!ok)
        return tWebConnectResult::weParserError;
      fResponseData.Servertime = servertime;
      result = tWebConnectResult::weNoError;
      // Child elements go to ParseXMLMainNode in document order; the first failure makes the
      // answer a parser error, and its reason is discarded.
      for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        QString reason;
        if (!fResponseData.ParseXMLMainNode(child, reason))
          return tWebConnectResult::weParserError;
      }
    } else if (status == QLatin1String("error")) {
      const QString code = root.attribute(QStringLiteral("code"));
      result = WebConnectResultFromCode(code);
      // Code 502 maps to weAPIInvalid; the server's apiversion is then kept in the response data
      // only, leaving fApiVersion unchanged.
      if (code == QLatin1String("502"))
        fResponseData.ApiVersion =
            StrToCloudApiVersion(root.attribute(QStringLiteral("apiversion")), tCloudApiVersion::cavNotSet);
      // Code 102 with message "x" and one additional text "bob" gives weUnknownUser and "Error:
      // 102 x (bob)".
      fResponseData.ErrorMessage = QStringLiteral("Error: ") + code + u' ' + root.attribute(QStringLiteral("message"));
      // Every non-empty additional element is appended to the message, while ErrorAdditional keeps
      // only the last one.
      for (QDomElement child = root.firstChildElement(QStringLiteral("additional")); !child.isNull();
           child = child.nextSiblingElement(QStringLiteral("additional"))) {
        const QString additional = child.text();
        if (additional.isEmpty())
          continue;
        fResponseData.ErrorAdditional = additional;
        fResponseData.ErrorMessage += QStringLiteral(" (") + additional + u')';
      }
    }
  } catch (const std::exception&) {
    // Exceptions from the DOM handling or the node parsers become parser errors instead of leaving
    // this function.
    result = tWebConnectResult::weParserError;
  }
  return result;
}

void tWebConnector::RaiseCommandEvent(tHTTPRequestCommandType aCommand, tAsyncHTTPSend* aRequest)
{
  using enum tHTTPRequestCommandType;
  // Events receive references into fResponseData, which the next parsed answer clears or refills.
  tResponseData& data = fResponseData;
  QBuffer* document = aRequest->ResponseDocument();
  switch (aCommand) {
    case ctGetAccountInfo:
      if (OnGetAccountInfo)
        OnGetAccountInfo(aRequest, data);
      break;
    case ctEditUser:
      if (OnEditUser)
        OnEditUser(aRequest, data.Servertime);
      break;
    case ctGetUser:
      // Events that take the raw answer stream are skipped when the request has no response
      // document.
      if (OnGetUser && document)
        OnGetUser(data.Username, *document);
      break;
    case ctListUsers:
      if (OnListUsers && document)
        OnListUsers(fApiVersion, *document, data.Servertime);
      break;
    case ctPostResults:
      if (OnPostResults)
        OnPostResults(aRequest, data);
      break;
    case ctGetResults:
      if (OnGetResults)
        OnGetResults(data.UserResultList, data.Servertime);
      break;
    case ctDeleteResults:
      if (OnDeleteResults)
        OnDeleteResults();
      break;
    case ctGetTutor:
      if (OnGetTutor)
        OnGetTutor(data.TutorList);
      break;
    case ctListTutors:
      if (OnListTutors)
        OnListTutors(data.TutorList);
      break;
    case ctListClasses:
      if (OnListClasses)
        OnListClasses(data.ClassList);
      break;
    case ctCreateClass:
      if (OnCreateClass)
        OnCreateClass();
      break;
    case ctEditClass:
      // Only the first class of the answer is passed on; an answer without classes raises no
      // event.
      if (OnEditClass && !data.ClassList.empty())
        OnEditClass(data.ClassList.front());
      break;
    case ctDeleteClass:
      if (OnDeleteClass)
        OnDeleteClass();
      break;
    case ctListAssets:
      if (OnListAssets)
        OnListAssets(data.AssetList);
      break;
    case ctGetAssets:
      if (OnGetAssets)
        OnGetAssets(data.AssetList);
      break;
    case ctCreateAsset:
      if (OnCreateAsset)
        OnCreateAsset(data.AssetList);
      break;
    case ctEditAsset:
      if (OnEditAsset)
        OnEditAsset();
      break;
    case ctDeleteAsset:
      if (OnDeleteAsset)
        OnDeleteAsset();
      break;
    case ctListAssignments:
      if (OnListAssignments && document)
        OnListAssignments(*document);
      break;
    case ctAddAssignment:
      if (OnAddAssignment && document)
        OnAddAssignment(*document);
      break;
    case ctRemoveAssignment:
      if (OnRemoveAssignment)
        OnRemoveAssignment();
      break;
    case ctEditAssignment:
      if (OnEditAssignment)
        OnEditAssignment();
      break;
    // These commands raise no event of their own; callers learn the outcome through OnComplete and
    // GetLastRequestResult.
    case ctCheckAccount:
    case ctCreateUser:
    case ctDeleteUser:
    case ctPostTutor:
    case ctDeleteTutor: break;
  }
}

void tWebConnector::DoOnComplete(tAsyncHTTPSend* aRequest)
{
  // A null request or a type outside the command range is ignored without recording any result.
  const int type = aRequest ? aRequest->RequestType() : -1;
  if (type < 0 || type >= EnumCount<tHTTPRequestCommandType>())
    return;
  const auto command = EnumFromOrd<tHTTPRequestCommandType>(type);
  try {
    // The answer is parsed only after a 200 status; a missing response document counts as a parser
    // error.
    tWebConnectResult result = CheckHTTPResult(*aRequest);
    if (result == tWebConnectResult::weNoError) {
      if (QBuffer* document = aRequest->ResponseDocument())
        result = ParseResponse(command, *document);
      else
        result = tWebConnectResult::weParserError;
    }
    if (result == tWebConnectResult::weNoError) {
      // An exception thrown by an event handler is recorded as weInvalidData, and OnComplete still
      // runs.
      try {
        RaiseCommandEvent(command, aRequest);
      } catch (const std::exception&) {
        result = tWebConnectResult::weInvalidData;
      }
    }
    // When getresults fails because a user no longer exists, the additional text of the error
    // answer is passed to OnDeleteUser as the user name.
    if (result == tWebConnectResult::weUserNotExists && command == tHTTPRequestCommandType::ctGetResults &&
        OnDeleteUser)
      OnDeleteUser(fResponseData.ErrorAdditional);
    // The final result replaces weNotSet before OnComplete runs, so its handlers already see it
    // through GetLastRequestResult.
    fLastRequestResults[command] = result;
    if (OnComplete)
      OnComplete(result, aRequest, fResponseData);
  } catch (const std::exception& e) {
    // Any other exception, including one from OnComplete, is shown to the user with the command
    // name and not rethrown.
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tWebConnector.DoOnComplete: Command:") + CommandMethodText(command), e);
  }
}

tWebConnectResult tWebConnector::LogIn(const QString& aAccountName, const QString& aUsername, const QString& aPassword,
                                       tAsyncHTTPSend*& aAsyncRequest)
{
  // A non-null pointer only raises an assertion; it is overwritten regardless.
  if (aAsyncRequest)
    kvAssert(false, QStringLiteral("_WARNHTTP_tWebConnector.LogIn: aAsyncRequest will be created by this function; "
                                   "it must be passed as nil"));
  aAsyncRequest = nullptr;
  try {
    // Clear resets the API version, so the getuser envelope announces cavRequest and BuildRequest
    // cannot refuse it, which is why its return value is not checked.
    Clear();
    fResponseData.Clear();
    QByteArray envelope;
    // The login uses the passed credentials and the stored client id, not the stored account
    // fields.
    BuildRequest(tHTTPRequestCommandType::ctGetUser, GetUserRequestStr(aUsername).toUtf8(), aAccountName, aUsername,
                 aPassword, fClientID, envelope);
    if (!gAsyncHTTPManager)
      return tWebConnectResult::weMaximumRequestExceeded;
    // Started here rather than through SendEnvelope, so the answer goes to DoOnLoginComplete and
    // fLastRequestResults is not touched.
    std::unique_ptr<tAsyncHTTPSend> request =
        gAsyncHTTPManager->GetNewRequest(OnlineApiAddress(), tHTTPRequestMethod::hrmPost);
    request->RequestDocument()->write(envelope);
    request->SetRequestType(Ord(tHTTPRequestCommandType::ctGetUser));
    request->OnResponse = [this](tAsyncHTTPSend* aRequest) { DoOnLoginComplete(aRequest); };
    request->OnAllCommandRequestsComplete = OnAllCommandRequestsComplete;
    tAsyncHTTPSend* started = request.get();
    // On a refused start aAsyncRequest stays nullptr.
    if (!gAsyncHTTPManager->Start(request))
      return tWebConnectResult::weMaximumRequestExceeded;
    aAsyncRequest = started;
    return tWebConnectResult::weNoError;
  } catch (const std::exception&) {
    return tWebConnectResult::weUnknownError;
  }
}

void tWebConnector::DoOnLoginComplete(tAsyncHTTPSend* aRequest)
{
  if (!aRequest)
    return;
  // Same status check and parse as DoOnComplete, but no command event, OnComplete call or
  // last-result record follows.
  tWebConnectResult result = CheckHTTPResult(*aRequest);
  if (result == tWebConnectResult::weNoError) {
    if (QBuffer* document = aRequest->ResponseDocument())
      result = ParseResponse(tHTTPRequestCommandType::ctGetUser, *document);
    else
      result = tWebConnectResult::weParserError;
  }
  std::unique_ptr<QIODevice> profile;
  if (result == tWebConnectResult::weNoError) {
    // OnUserLogin gets its own copy of the answer bytes, opened at position zero; on any failure
    // it receives a null pointer.
    auto copy = std::make_unique<QBuffer>();
    copy->setData(aRequest->ResponseDocument()->data());
    copy->open(QIODevice::ReadWrite);
    profile = std::move(copy);
  }
  if (OnUserLogin)
    OnUserLogin(result, std::move(profile));
}

tAsyncHTTPSend* tWebConnector::CheckAccount(const QString& aAccountName, const QString& aUsername,
                                            const QString& aPassword)
{
  // Unlike LogIn, the API version is not reset, so the envelope announces the version currently
  // known, or cavRequest if none.
  fResponseData.Clear();
  QByteArray envelope;
  // An empty body makes a self-closing request element, and no client id is sent.
  BuildRequest(tHTTPRequestCommandType::ctCheckAccount, QByteArray(), aAccountName, aUsername, aPassword, QString(),
               envelope);
  return SendEnvelope(tHTTPRequestCommandType::ctCheckAccount, envelope);
}

tWebConnectResult tWebConnector::GetLastRequestResult(tHTTPRequestCommandType aCommand) const
{
  // weNotSet both before a command's first request and while one is pending.
  return fLastRequestResults[aCommand];
}

void tWebConnector::CancelRequest(tAsyncHTTPSend* aRequest)
{
  if (gAsyncHTTPManager)
    gAsyncHTTPManager->Cancel(aRequest);
}

void tWebConnector::CancelAllRequests()
{
  // -1 selects every request, whatever its type.
  if (gAsyncHTTPManager)
    gAsyncHTTPManager->CancelAll(-1);
}

void tWebConnector::CancelAllRequests(tHTTPRequestCommandType aCommand)
{
  if (gAsyncHTTPManager)
    gAsyncHTTPManager->CancelAll(Ord(aCommand));
}

// ---------------------------------------------------------------------------------------------
// Messages

void tWebConnector::ShowGeneralErrorMsg(tHTTPRequestCommandType aCommand, tWebConnectResult aResult,
                                        const QString& aOptionalText)
{
  using enum tWebConnectResult;
  const QString pair = PairText(aCommand, aResult);
  QString caption;
  QString text;
  // For no connection the pair is formatted into a two-paragraph text.
  if (aResult == weNoConnection) {
    caption = Line(7048);
    text = OSFormat(Line(7007) + TwoLines() + Line(7008), {pair});
  } else if (aResult == weAPIDeprecated || aResult == weRequestDeprecated || aResult == weRequestUnsupported) {
    // Deprecated, unsupported or invalid API results get a caption with no text; only
    // aOptionalText, if given, follows.
    caption = Line(7055);
  } else if (aResult == weAPIInvalid) {
    caption = Line(7065);
  } else {
    // deleteresults and deletetutor get their own captions; the pair line is always appended,
    // after a blank line when text precedes it.
    if (aCommand == tHTTPRequestCommandType::ctDeleteResults) {
      caption = Line(7061);
      text = Line(7062);
    } else if (aCommand == tHTTPRequestCommandType::ctDeleteTutor) {
      caption = Line(7006);
    } else {
      caption = Line(7006);
      text = Line(7007);
    }
    if (!text.isEmpty())
      text += TwoLines();
    text += OSFormat(Line(7008), {pair});
  }
  // Optional text becomes its own paragraph after any text built above.
  if (!aOptionalText.isEmpty()) {
    if (!text.isEmpty())
      text += TwoLines();
    text += aOptionalText;
  }
  OSShowMessageHint(tOSMessageType::omtGeneral, caption, text);
}

void tWebConnector::ShowLoginErrorMsg(tWebConnectResult aResult, const QString& aOptionalText)
{
  using enum tWebConnectResult;
  QString caption;
  QString text;
  // Three results have their own caption; only the subscription case adds a text, formatted with
  // the front server URL from gContactInfo.
  switch (aResult) {
    case weAccountInactive: caption = Line(7017); break;
    case weUseSubscriptAccount: caption = Line(7079); break;
    case weSubscriptionInactive:
      caption = Line(7077);
      text = OSFormat(Line(7078), {gContactInfo.UrlCloudServerFront()});
      break;
    default:
      caption = Line(7015);
      text = Line(7016);
      break;
  }
  // The separator is added only when both texts are non-empty; otherwise aOptionalText stands
  // alone or follows nothing.
  if (!text.isEmpty() && !aOptionalText.isEmpty())
    text += QStringLiteral("\r\n\r\n---\r\n");
  text += aOptionalText;
  OSShowMessageHint(tOSMessageType::omtGeneral, caption, text);
}

void tWebConnector::ShowFileErrorMsg(bool aOpen, tHTTPRequestCommandType aCommand, tWebConnectResult aResult)
{
  // aOpen chooses between two captions; the text carries the method/result pair.
  OSShowMessageHint(tOSMessageType::omtGeneral, Line(aOpen ? 7011 : 7012),
                    OSFormat(Line(7008), {PairText(aCommand, aResult)}));
}

void tWebConnector::ShowProfileUpdateErrorMsg(const QString& aUsername, int aProgress)
{
  // The user name is formatted into the caption and the progress number into the text.
  OSShowMessageHint(tOSMessageType::omtGeneral, OSFormat(Line(7018), {aUsername}),
                    OSFormat(Line(7019) + TwoLines() + Line(7008), {QString::number(aProgress)}));
}
