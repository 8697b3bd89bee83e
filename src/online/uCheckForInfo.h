#pragma once
// Plain-text files from the program's web host, and the home screen's live information.
//
// tHTTPGetTextFile fetches one text file through the request table (POST, empty body) and hands
// its lines to a success event, or calls a failure event. tLiveInfo (one process-wide instance,
// gLiveInfo) fetches the information file at most once a day, keeps it in a cache file, and
// picks the home screen's HTML text and the notification lines from its coded lines
// (tInfoCodedData). Everything here runs on the main thread; only the transfer runs on the
// table's workers.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class tAsyncHTTPSend;

// The address of a file on the program's web host: "https://www.korvane.example/" + aPath, or,
// under a test's address override, the override base + aPath.
QString WebHostAddress(const QString& aPath);

// Splits a text into lines at CR LF, LF or CR; a line break at the end gives no empty last line.
// (QString::fromUtf8 has already dropped a leading byte-order mark; a second one is content.)
QStringList TextToLines(const QString& aText);
// The lines of a UTF-8 file (byte-order mark accepted); empty (aOk false) when the file is
// missing, cannot be read or is larger than aMaxBytes.
QStringList ReadUtf8Lines(const QString& aFileName, qint64 aMaxBytes, bool& aOk);
// Writes the lines as UTF-8 (with aBom a byte-order mark first), each followed by CR LF, through
// a temporary file renamed over the target. False when that failed.
bool WriteUtf8Lines(const QString& aFileName, const QStringList& aLines, bool aBom);

using tStringListNotify = std::function<void(tSender aSender, const QStringList& aStringList)>;

class tHTTPGetTextFile
{
public:
  // A text file is refused beyond this size.
  static constexpr qint64 cMaxTextFileBytes = 1024 * 1024;

  // Starts the request (see Start).
  tHTTPGetTextFile(const QString& aURL, tStringListNotify aOnSuccess, tNotifyEvent aOnFailure, bool aAutoDestroy,
                   int aRequestPurpose);
  // A request still running is cancelled (its answer is not delivered).
  virtual ~tHTTPGetTextFile();
  tHTTPGetTextFile(const tHTTPGetTextFile&) = delete;
  tHTTPGetTextFile& operator=(const tHTTPGetTextFile&) = delete;

  // True while the request is in the table and its answer has not been delivered.
  bool Running() const { return fAsyncSend != nullptr; }
  // Whether the table took the request when it was made. When it did not (every slot busy),
  // neither event ever fires and an auto-destroying object does not free itself: its owner
  // frees it.
  bool Started() const { return fStarted; }

protected:
  // For derived classes that decide first whether to request at all.
  tHTTPGetTextFile() = default;
  void Start(const QString& aURL, tStringListNotify aOnSuccess, tNotifyEvent aOnFailure, bool aAutoDestroy,
             int aRequestPurpose);

private:
  void OnComplete(tAsyncHTTPSend* aSender);

  tAsyncHTTPSend* fAsyncSend = nullptr;
  bool fAutoDestroy = false;
  bool fStarted = false;
  tStringListNotify fOnSuccess;
  tNotifyEvent fOnFailure;
};

// ---------------------------------------------------------------------------------------------
// Live information

enum class tLiveInfoUserKind : uint8_t { likAny, likCloudStudent, likCloudTeacher };
KV_ENUM_LAST(tLiveInfoUserKind, likCloudTeacher)

enum class tLiveInfoBits : uint8_t {
  libCloudStudent,
  libCloudTeacher,
  libWindows,
  libMacDirect,
  libMacAppStore,
  libIOS,
  libAndroidPlayStore,
  libAndroidApk,
  libAndroidPlayStoreApk,
  libLocationDefault,
  libLocationNotification
};
KV_ENUM_LAST(tLiveInfoBits, libLocationNotification)

using tLiveInfoBitSet = tSet<tLiveInfoBits>;

// The letters of the first header field, in bit order.
inline constexpr char cLiveInfoLetters[] = "STWMXINRKDO";

// One coded line of the information file: "letters;from;to;countries;languages;DDMMYYYY;DDMMYYYY#html".
struct tInfoCodedData
{
  tLiveInfoBitSet fBits;
  uint32_t VersionFrom = 0;
  uint32_t VersionTo = 0;
  QString CountryCodes;
  bool ExcludeCountries = false;
  QString Languages;
  bool ExcludeLanguages = false;
  int32_t DateFrom = -1;
  int32_t DateTo = -1;
  QString HtmlInfoText;

  // Parses a line into this record, which is cleared first (a header of fewer than eight
  // fields thus carries no letters, bounds or lists). True when the line has a header and an
  // HTML text.
  bool SetAsString(const QString& aString);
  QString GetAsString() const;
  bool IsInMainFilter(tLiveInfoUserKind aUserKind, uint32_t aVersion, const QString& aCountryCode,
                      const QString& aLanguage) const;
  bool ShowInLiveInfo(bool aShowAny, bool aIsInMainFilter) const;
  // The letter of this build.
  static tLiveInfoBits GetOSBuild();
  QString DateFromAsStr() const;
  QString DateToAsStr() const;

  // A DDMMYYYY field as a day number (days since 30 December 1899); -1 unless it has exactly
  // eight digits forming a valid date.
  static int32_t DateFieldToDay(const QString& aField);
  // DDMMYYYY of a day number; empty for 0 or less.
  static QString DayToDateField(int32_t aDay);
};

class tLiveInfo
{
public:
  enum class tBehavior : uint8_t { cibNormal, cibUseTestTextFilter, cibUseTestTextAny, cibVerifyTestText };

  // Remote files and their size bound.
  static constexpr const char* cInfoFilePath = "download/kv_homeinfo.txt";
  static constexpr const char* cTestFilePath = "download/kv_homeinfo_test.txt";
  // The cache holds one downloaded file and its day line.
  static constexpr qint64 cMaxCacheBytes = tHTTPGetTextFile::cMaxTextFileBytes + 64;

  tLiveInfo() { Init(); }
  ~tLiveInfo();
  tLiveInfo(const tLiveInfo&) = delete;
  tLiveInfo& operator=(const tLiveInfo&) = delete;

  // Forgets a running download (freeing it) and resets every field.
  void Init();

  // The home screen's request: aCallbackOnSuccess receives the chosen HTML text (possibly
  // empty); from the cache at once when it was downloaded today in normal behaviour.
  void GetInfoText(tStringNotifyEvent aCallbackOnSuccess, tLiveInfoUserKind aUserKind, const QString& aCountryCode);
  // Downloads the test file and writes the two dump files to the desktop.
  void PerformTest();
  int NotificationCount() const { return static_cast<int>(fNotificationList.size()); }
  const std::vector<tInfoCodedData>& NotificationList() const { return fNotificationList; }

  tBehavior Behavior() const { return fBehavior; }
  void SetBehavior(tBehavior aValue) { fBehavior = aValue; }
  int32_t LastRefreshDate() const { return fLastRefreshDate; }
  bool RequestRunning() const { return fGetTextFile != nullptr; }

  // Parsing of the cached and downloaded lines (public for the fuzzing harness): the day number
  // of the cache's first line, removed from aLines; -1 when it is none.
  static int32_t TakeCacheDay(QStringList& aLines);

  static QString TestFileAddress();

private:
  void StartRequest();
  void OnTextFileReceived(tSender aSender, const QStringList& aLines);
  void OnRequestFailure(tSender aSender);
  void OnRequestSuccess(const QStringList& aLines);
  QStringList LoadCache();
  void SaveCache(const QStringList& aLines);
  void WriteTestFiles(const QStringList& aLines);
  // Makes an auto-destroying request of aURL; frees it again when the table refused it.
  void RequestFile(const QString& aURL);

  tHTTPGetTextFile* fGetTextFile = nullptr;
  tStringNotifyEvent fCallbackOnSuccess;
  tLiveInfoUserKind fUserKind = tLiveInfoUserKind::likAny;
  uint32_t fVersion = 0;
  QString fCountryCode;
  QString fLanguage;
  int32_t fLastRefreshDate = -1;
  tBehavior fBehavior = tBehavior::cibNormal;
  std::vector<tInfoCodedData> fNotificationList;
};

extern tLiveInfo gLiveInfo;

// Today's day number (whole days of the clock's date-time).
int32_t TodayDayNumber();
