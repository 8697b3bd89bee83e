#pragma once
// The client of the online teacher service: 27 commands, each an XML request posted through the
// HTTP request table; the answer is parsed on the main thread into the connector's response
// data, the command's result is recorded and the command's event is raised.
//
// The records that carry data between the client and the online synchronisation, and the
// parsed answer (tResponseData), are declared here as well.

#include "foundation/uBasicDef.h"
#include "online/uAsyncHTTP.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QDomElement;

enum class tHTTPRequestCommandType : uint8_t {
  ctCheckAccount,
  ctGetAccountInfo,
  ctCreateUser,
  ctEditUser,
  ctDeleteUser,
  ctGetUser,
  ctListUsers,
  ctPostResults,
  ctGetResults,
  ctDeleteResults,
  ctPostTutor,
  ctGetTutor,
  ctListTutors,
  ctDeleteTutor,
  ctListClasses,
  ctCreateClass,
  ctEditClass,
  ctDeleteClass,
  ctListAssets,
  ctGetAssets,
  ctCreateAsset,
  ctEditAsset,
  ctDeleteAsset,
  ctListAssignments,
  ctAddAssignment,
  ctRemoveAssignment,
  ctEditAssignment,
};
KV_ENUM_LAST(tHTTPRequestCommandType, ctEditAssignment)

// The method text of a command ("checkaccount" ... "editassignment").
QString CommandMethodText(tHTTPRequestCommandType aCommand);

enum class tWebConnectResult : uint8_t {
  weNoError,
  weNoConnection,
  weUserCancel,
  weAppServerError,
  weUnknownError,
  weBadRequest,
  weInternalServerError,
  weUnknownAccount,
  weUnknownUser,
  weInvalidPassword,
  weUserExists,
  weParserError,
  weAccountInactive,
  weUseSubscriptAccount,
  weNotAuthorized,
  weTutorNotFound,
  weTutorAlreadyExists,
  weNotEnrolled,
  weAPIDeprecated,
  weRequestDeprecated,
  weAPIInvalid,
  weRequestUnsupported,
  weConcurrentModification,
  weMaintenance,
  weClassNotFound,
  weClassExists,
  weUserStale,
  weUserNotExists,
  weSubscriptionInactive,
  weInvalidData,
  weMaximumRequestExceeded,
  weNotSet,
};
KV_ENUM_LAST(tWebConnectResult, weNotSet)

// The name text of a result ("NoError" ... "NotSet").
QString WebConnectResultText(tWebConnectResult aResult);
// The result of an error answer's code; weUnknownError for a code not in the table.
tWebConnectResult WebConnectResultFromCode(const QString& aCode);

// ---------------------------------------------------------------------------------------------
// Records

enum class tAssetScope : uint8_t { ascNotSet, ascGlobal, ascAccount, ascClass, ascUser };
KV_ENUM_LAST(tAssetScope, ascUser)

// "GLOBAL", "ACCOUNT", "CLASS", "USER"; empty for ascNotSet.
QString AssetScopeText(tAssetScope aScope);

struct tXMLresultData
{
  int64_t Localtime = 0;
  bool AssignedCourseResult = false;
  bool Deleted = false;
  tResultDataVersion DataVersion = tResultDataVersion::rdvNotSet;
  QByteArray DataBin;

  // "1.0" or "2.0"; any other version is an error assertion and gives the empty text.
  QString DataVersionAsXML() const;
};

struct tXMLresultlist
{
  QString Username;
  int32_t UnknownVersionResultCount = 0;
  std::vector<tXMLresultData> ResultList;
};
using tXMLresultResponse = std::vector<tXMLresultlist>;

struct tXMLresultRequest
{
  QString Username;
  int64_t LastSyncServertime = 0;
};
using tXMLresultRequestList = std::vector<tXMLresultRequest>;

struct tXMLtutorData
{
  QString Title;
  QString Filename;
  QString Author;
  uint64_t TutorID = 0;
  int32_t Version = -1;
  QByteArray DataBin;

  void Clear();
  // DataBin becomes the whole stream from its start.
  void LoadFromStream(QIODevice& aStream);
  // Writes DataBin into aDestFolder + the file name made valid; False when it cannot be written.
  bool SaveToFolder(const QString& aDestFolder) const;
};

struct tXMLtutorList
{
  int32_t UnknownVersionTutorCount = 0;
  std::vector<tXMLtutorData> Items;
};

struct tXMLclassData
{
  QString Title;
  int32_t ClassID = -1;
  QString CourseTeacherQueue;
};
using tXMLclassList = std::vector<tXMLclassData>;

struct tXMLaccountInfo
{
  QString Title;
};

struct tXMLassetData
{
  QString UniqueID;
  QString AssetType;
  tAssetScope Scope = tAssetScope::ascNotSet;
  int32_t ClassID = -1;
  int32_t Version = -1;
  QString Name;
  QByteArray DataBin;

  void Clear();
  // The scope of the text; an unknown text leaves ascNotSet with an internal warning.
  void SetScopeStr(const QString& aScope);
};

class tXMLassetList : public std::vector<tXMLassetData>
{
public:
  // The scope whose text equals aScopeStr exactly; ascNotSet for an empty or unknown text.
  static tAssetScope ScopeFromStr(const QString& aScopeStr);
};

struct tXMLassignmentData
{
  int64_t AssignmentID = 0;
  QString AssignedTime;
  QString Deadline;
  QString Startdate;
  QString Assignedby;
  uint64_t WorkbookID = 0;
  bool IsClass = false;
  bool IsPersonal = false;
  int32_t ClassID = 0;
  QString Username;
  QString Options;
};

// ---------------------------------------------------------------------------------------------
// Parsed answers

class tResponseData
{
public:
  tXMLassetList AssetList;
  int64_t Servertime = 0;
  tCloudApiVersion ApiVersion = tCloudApiVersion::cavNotSet;
  QString Username;
  tXMLresultResponse UserResultList;
  tXMLtutorList TutorList;
  tXMLclassList ClassList;
  tXMLaccountInfo AccountInfo;
  QString ErrorMessage;
  QString ErrorAdditional;

  // Everything but Username and AccountInfo.
  void Clear();
  // One child of an "ok" answer's root; False, with the reason in aErrorStr, when it fails.
  bool ParseXMLMainNode(const QDomElement& aNode, QString& aErrorStr);

private:
  bool ParseResults(const QDomElement& aNode, QString& aErrorStr);
  bool ParseTutor(const QDomElement& aNode, QString& aErrorStr);
  bool ParseAsset(const QDomElement& aNode, QString& aErrorStr);
  bool ParseAssetGroup(const QDomElement& aNode, const QString& aType, QString& aErrorStr);
};

// ---------------------------------------------------------------------------------------------
// The connector

class tWebConnector
{
public:
  using tCompleteEvent =
      std::function<void(tWebConnectResult aResult, tAsyncHTTPSend* aRequest, tResponseData& aResponseData)>;
  using tUserLoginEvent = std::function<void(tWebConnectResult aResult, std::unique_ptr<QIODevice> aUserProfile)>;
  using tGetUserEvent = std::function<void(const QString& aUsername, QIODevice& aUserProfile)>;
  using tRequestTimeEvent = std::function<void(tAsyncHTTPSend* aRequest, int64_t aTimestamp)>;
  using tUsernameEvent = std::function<void(const QString& aUsername)>;
  using tListUsersEvent =
      std::function<void(tCloudApiVersion aCloudApiVersion, QIODevice& aUserProfileList, int64_t aServerTimestamp)>;
  using tResultsEvent = std::function<void(tXMLresultResponse& aUserResultList, int64_t aServerTimestamp)>;
  using tResponseEvent = std::function<void(tAsyncHTTPSend* aRequest, tResponseData& aResponseData)>;
  using tTutorListEvent = std::function<void(tXMLtutorList& aTutorList)>;
  using tClassListEvent = std::function<void(tXMLclassList& aClassList)>;
  using tClassEvent = std::function<void(tXMLclassData& aClass)>;
  using tAssetListEvent = std::function<void(tXMLassetList& aAssetList)>;
  using tStreamEvent = std::function<void(QIODevice& aStream)>;
  using tPlainEvent = std::function<void()>;
  using tRawXMLEvent = std::function<void(const QString& aText, QIODevice& aStream, bool aRequest)>;

  tWebConnector() = default;
  // Cancels every request of the table.
  ~tWebConnector();
  tWebConnector(const tWebConnector&) = delete;
  tWebConnector& operator=(const tWebConnector&) = delete;

  // The API version becomes cavNotSet.
  void Clear();

  const QString& Account() const { return fAccount; }
  void SetAccount(const QString& aValue) { fAccount = aValue; }
  const QString& Username() const { return fUsername; }
  void SetUsername(const QString& aValue) { fUsername = aValue.trimmed(); }
  const QString& Password() const { return fPassword; }
  void SetPassword(const QString& aValue) { fPassword = aValue.trimmed(); }
  const QString& ClientID() const { return fClientID; }
  void SetClientID(const QString& aValue)
  {
    if (aValue != fClientID)
      fClientID = aValue;
  }
  tCloudApiVersion ApiVersion() const { return fApiVersion; }
  void SetApiVersion(tCloudApiVersion aValue) { fApiVersion = aValue; }
  tResponseData& ResponseData() { return fResponseData; }

  // Starts the login request (getuser with the client id); aAsyncRequest must be nullptr and
  // receives the started request. weNoError when started.
  tWebConnectResult LogIn(const QString& aAccountName, const QString& aUsername, const QString& aPassword,
                          tAsyncHTTPSend*& aAsyncRequest);
  tAsyncHTTPSend* CheckAccount(const QString& aAccountName, const QString& aUsername, const QString& aPassword);

  tAsyncHTTPSend* GetAccountInfo();
  tAsyncHTTPSend* CreateUser(QIODevice& aNewUser);
  tAsyncHTTPSend* EditUser(QIODevice& aUser);
  tAsyncHTTPSend* DeleteUser(const QString& aUsername);
  tAsyncHTTPSend* GetUser(const QString& aUsername);
  tAsyncHTTPSend* ListUsers(const QString& aClassID, const QString& aFromTimestamp, const QString& aCursor);
  tAsyncHTTPSend* PostResults(const tXMLresultlist& aResultList, double aLocalTimestamp);
  tAsyncHTTPSend* GetResults(const tXMLresultRequestList& aRequestList);
  tAsyncHTTPSend* DeleteResults(const QString& aUsername, int64_t aLocalToTime, bool aIncludeAssignedCourseResults);
  tAsyncHTTPSend* PostTutor(const tXMLtutorData& aNewTutor, bool aAllowOverwrite);
  tAsyncHTTPSend* GetTutor(const QString& aCourseId);
  tAsyncHTTPSend* ListTutors();
  tAsyncHTTPSend* DeleteTutor(const QString& aCourseId);
  tAsyncHTTPSend* ListClasses();
  tAsyncHTTPSend* CreateClass(const QString& aClassName);
  tAsyncHTTPSend* EditClass(const tXMLclassData& aClass);
  tAsyncHTTPSend* DeleteClass(int aClassID);
  tAsyncHTTPSend* ListAssets(const QStringList& aAssetTypes);
  tAsyncHTTPSend* GetAssets(const QStringList& aAssetIDs);
  tAsyncHTTPSend* CreateAsset(const tXMLassetData& aAssetData);
  tAsyncHTTPSend* EditAsset(const tXMLassetData& aAssetData);
  tAsyncHTTPSend* DeleteAsset(const QString& aID, const QString& aType, tAssetScope aScope);
  tAsyncHTTPSend* ListAssignments();
  tAsyncHTTPSend* AddAssignment(const tXMLassignmentData& aAssignment);
  tAsyncHTTPSend* RemoveAssignment(int64_t aAssignmentID);
  tAsyncHTTPSend* EditAssignment(const tXMLassignmentData& aAssignment);

  tWebConnectResult GetLastRequestResult(tHTTPRequestCommandType aCommand) const;
  void CancelRequest(tAsyncHTTPSend* aRequest);
  // Every request of the table, not only this connector's.
  void CancelAllRequests();
  void CancelAllRequests(tHTTPRequestCommandType aCommand);

  // Messages of failed requests (general messages built from the string table).
  static void ShowGeneralErrorMsg(tHTTPRequestCommandType aCommand, tWebConnectResult aResult,
                                  const QString& aOptionalText = QString());
  static void ShowLoginErrorMsg(tWebConnectResult aResult, const QString& aOptionalText = QString());
  static void ShowFileErrorMsg(bool aOpen, tHTTPRequestCommandType aCommand, tWebConnectResult aResult);
  static void ShowProfileUpdateErrorMsg(const QString& aUsername, int aProgress);

  // ---- building blocks (public for the tests and the fuzzing harness)

  // "&" "<" ">" "'" and the double quote as entities.
  static QString XMLEscape(const QString& aText);
  // The envelope around aBody; False (nothing written) when the command may not be sent now.
  bool BuildRequest(tHTTPRequestCommandType aCommand, const QByteArray& aBody, const QString& aAccount,
                    const QString& aUsername, const QString& aPassword, const QString& aClientID, QByteArray& aOut);
  // The status of the exchange: weUserCancel, weNoError (status 200) or weNoConnection with the
  // error message filled.
  tWebConnectResult CheckHTTPResult(const tAsyncHTTPSend& aRequest);
  // The answer body into ResponseData; sets the API version from an "ok" answer.
  tWebConnectResult ParseResponse(tHTTPRequestCommandType aCommand, QIODevice& aResponse);
  // The answer of a request, as the table delivers it on the main thread.
  void DoOnComplete(tAsyncHTTPSend* aRequest);
  void DoOnLoginComplete(tAsyncHTTPSend* aRequest);

  // Request bodies.
  static QString GetUserRequestStr(const QString& aUsername);
  QString GetTutorContentStr(const QString& aCourseId) const;
  static QString GetAssignmentRequestStr(const tXMLassignmentData& aAssignment, bool aSpecifyID);

  // Events.
  tResponseEvent OnGetAccountInfo;
  tListUsersEvent OnListUsers;
  tGetUserEvent OnGetUser;
  tRequestTimeEvent OnEditUser;
  tUsernameEvent OnDeleteUser;
  tResultsEvent OnGetResults;
  tResponseEvent OnPostResults;
  tPlainEvent OnDeleteResults;
  tTutorListEvent OnListTutors;
  tTutorListEvent OnGetTutor;
  tClassListEvent OnListClasses;
  tPlainEvent OnCreateClass;
  tClassEvent OnEditClass;
  tPlainEvent OnDeleteClass;
  tAssetListEvent OnListAssets;
  tAssetListEvent OnGetAssets;
  tAssetListEvent OnCreateAsset;
  tPlainEvent OnEditAsset;
  tPlainEvent OnDeleteAsset;
  tStreamEvent OnListAssignments;
  tStreamEvent OnAddAssignment;
  tPlainEvent OnRemoveAssignment;
  tPlainEvent OnEditAssignment;
  tCompleteEvent OnComplete;
  tAsyncHTTPSend::tRequestEvent OnAllCommandRequestsComplete;
  tUserLoginEvent OnUserLogin;
  tRawXMLEvent OnRawXMLdata;

private:
  tAsyncHTTPSend* SendCommand(tHTTPRequestCommandType aCommand, const QString& aBody);
  tAsyncHTTPSend* SendEnvelope(tHTTPRequestCommandType aCommand, const QByteArray& aEnvelope);
  void RaiseCommandEvent(tHTTPRequestCommandType aCommand, tAsyncHTTPSend* aRequest);

  QString fAccount;
  QString fUsername;
  QString fPassword;
  QString fClientID;
  tCloudApiVersion fApiVersion = tCloudApiVersion::cavNotSet;
  tResponseData fResponseData;
  tEnumArray<tHTTPRequestCommandType, tWebConnectResult> fLastRequestResults = [] {
    tEnumArray<tHTTPRequestCommandType, tWebConnectResult> results;
    for (auto& result : results)
      result = tWebConnectResult::weNotSet;
    return results;
  }();
};
