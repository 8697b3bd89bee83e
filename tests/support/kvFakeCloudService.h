#pragma once
// A fake of the online teacher service on 127.0.0.1: a loopback HTTP server started by the
// fixture (port 0, so parallel suites never collide) that answers the service's 27 commands from
// a small in-memory state (accounts and their users with profiles, results as posted, course
// files, classes, assets, assignments, paged user lists), records every request, and can be
// scripted per command (status, body, holding the exchange open, dropping the connection).
//
//   tFakeCloudService service;            // listening
//   service.AddUser("acc", "ann", "pw");  // an account with a user
//   service.InstallAsOnlineAddress();     // the program's online addresses point at it
//   ...
//   service.Script("listclasses", {.Status = 500});
//
// Answers are built the way the service builds them: a root "response" with status "ok", the
// server time and the API version, or status "error" with a code, a message and "additional".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class tFakeCloudService
{
public:
  // One request as it arrived; the envelope's attributes and its inner body are split out.
  struct tRequest
  {
    QString HttpMethod;  // "POST", "HEAD"
    QString Path;
    QString Query;  // the raw query after "?" (empty when none)
    QByteArray Raw;  // the whole body
    QList<QPair<QByteArray, QByteArray>> Headers;
    QString Command;  // the envelope's method attribute; empty when it is no envelope
    QString ApiVersion;
    QString Account;
    QString Username;
    QString Password;
    QString ClientID;  // empty when the attribute is absent
    bool HasClientID = false;
    QByteArray Body;  // the part between the envelope's start and end tags
    bool HeaderPresent(const QByteArray& aName) const;
  };

  // A scripted answer for the next request(s) of a command.
  struct tScript
  {
    int Status = 200;
    // The answer body as it is; empty with UseBody false: the normal answer.
    QByteArray Body;
    bool UseBody = false;
    // Holds the exchange open until ReleaseHeld (or the service ends); a tag lets a test
    // release some held exchanges and not others.
    bool Hold = false;
    QString HoldTag;
    // Streams an answer body of this many bytes (no body kept in memory).
    qint64 StreamBytes = 0;
    // Sends the headers of a longer answer and closes the connection.
    bool Drop = false;
    // How many requests it answers; -1: every request from now on.
    int Times = 1;
  };

  tFakeCloudService();
  // Releases held exchanges and stops the server.
  ~tFakeCloudService();
  tFakeCloudService(const tFakeCloudService&) = delete;
  tFakeCloudService& operator=(const tFakeCloudService&) = delete;

  int Port() const;
  // "http://127.0.0.1:<port>/"
  QString BaseUrl() const;
  // "http://127.0.0.1:<port>/api/1.2", the address the requests go to.
  QString ApiUrl() const;
  // Points the program's online addresses at this service; the destructor takes them back.
  void InstallAsOnlineAddress();

  // State.
  void AddAccount(const QString& aAccount, const QString& aTitle = QString());
  // Adds the account when needed. aTeacher gives the user teacher rights in its profile.
  void AddUser(const QString& aAccount, const QString& aUsername, const QString& aPassword, bool aTeacher = false);
  // The stored profile ("user" XML) of a user; empty when there is none.
  QByteArray UserProfile(const QString& aAccount, const QString& aUsername) const;
  void SetUserProfile(const QString& aAccount, const QString& aUsername, const QByteArray& aProfile);
  int ResultCount(const QString& aAccount, const QString& aUsername) const;
  // A result as the service keeps it (the data as it was posted, Base64).
  struct tStoredResult
  {
    int64_t Localtime = 0;
    QString Version;
    QByteArray Data;
    bool AssignedCourseResult = false;
    bool Deleted = false;  // answered with the state "inactive"
  };
  // Adds a result of a user added before, as if a client had posted it.
  void AddResult(const QString& aAccount, const QString& aUsername, const tStoredResult& aResult);
  std::vector<tStoredResult> Results(const QString& aAccount, const QString& aUsername) const;
  // A class of the account; its id.
  int AddClass(const QString& aAccount, const QString& aTitle);
  int ClassCount(const QString& aAccount) const;
  // The course a class carries in its record ("courseTeacherQueue"; empty: none).
  void SetClassCourse(const QString& aAccount, int aClassID, const QString& aCourseTeacherQueue);
  // Whether class records carry the "courseTeacherQueue" element at all (they do at first).
  void SetClassCourseElement(bool aPresent);
  // A course file of the account.
  void AddTutor(const QString& aAccount, uint64_t aId, const QString& aFilename, const QString& aTitle,
                const QByteArray& aData);
  int TutorCount(const QString& aAccount) const;
  // The API version text the answers carry ("1.2"; empty: none).
  void SetApiVersion(const QString& aVersion);
  void SetServerTime(int64_t aTime);
  // The server time advances by this much after each "listusers" page (0: it stands still).
  void SetServerTimeStep(int64_t aStep);
  // Users per "listusers" page.
  void SetUserPageSize(int aSize);

  // Scripts.
  void Script(const QString& aCommand, const tScript& aScript);
  // A scripted answer for HEAD requests and posts that are no envelope (any path).
  void ScriptRaw(const tScript& aScript);
  void ClearScripts();
  // Held exchanges: how many wait now; releases them all.
  int HeldCount() const;
  // Releases the held exchanges of one tag; an empty tag releases every held exchange.
  void ReleaseHeld(const QString& aTag = QString());
  // Waits (up to aTimeoutMS) until at least aCount exchanges are held.
  bool WaitForHeld(int aCount, int aTimeoutMS = 5000) const;

  // Files of the web host (any path, such as "/download/kv_homeinfo.txt"): a POST gets the whole
  // file, a GET the whole file or, with a "Range: bytes=N-" header, the part from N with 206.
  // Analytics hits ("/g/collect") are answered with 204 and recorded like every request.
  struct tServedFile
  {
    QByteArray Data;
    int Status = 200;
    // A ranged GET gets the whole file with 200.
    bool IgnoreRange = false;
    // The answer body ends (connection closed) after this many bytes; -1: complete.
    qint64 TruncateAt = -1;
    // The answer pauses after this many bytes until ReleaseHeld (or the client leaves); -1: never.
    qint64 HoldAfter = -1;
    // A pause between the 4 KiB pieces of the answer (a slow answer).
    int PieceDelayMS = 0;
    // How many GETs this answer serves before the file falls back to a plain answer of Data
    // (-1: every GET).
    int Times = -1;
  };
  void ServeFile(const QString& aPath, const tServedFile& aFile);
  void RemoveFile(const QString& aPath);
  // The requests of one path, oldest first.
  std::vector<tRequest> RequestsOf(const QString& aPath) const;

  // Records.
  std::vector<tRequest> Requests() const;
  int RequestCount() const;
  int CommandCount(const QString& aCommand) const;
  QStringList Commands() const;
  void ClearRequests();

private:
  struct tImpl;
  std::unique_ptr<tImpl> fImpl;
};
