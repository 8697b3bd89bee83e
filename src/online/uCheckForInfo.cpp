/*
 * Fetches a small text file through the asynchronous HTTP table and turns it into the "live info"
 * text and notification list. tHTTPGetTextFile starts a POST request with a size cap and, on the
 * main thread, passes the body as lines to a success handler or calls a failure handler, then may
 * free itself. tInfoCodedData parses and writes one line of the form "header#html", whose
 * semicolon fields hold flag letters, a version range, country and language lists ("!" for
 * exclusion) and a date range, and filters lines by them. tLiveInfo keeps a cache file whose first
 * line is the day of the last refresh: GetInfoText reuses the cache when it was refreshed today
 * and downloads otherwise. A test mode downloads a test file and writes raw and reparsed copies to
 * the desktop.
 */
#include "online/uCheckForInfo.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uAsyncHTTP.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <curl/curl.h>

#include <cmath>

tLiveInfo gLiveInfo;

namespace {

const QDate cDayZero(1899, 12, 30);

}  // namespace

QString WebHostAddress(const QString& aPath)
{
  const QString base = OnlineAddressOverride();
  if (!base.isEmpty())
    return base + aPath;
  return QStringLiteral("https://") + QLatin1String(tContactInfo::cWebHost) + QLatin1Char('/') + aPath;
}

// CR, LF and a CR LF pair each end one line. Empty lines between breaks are kept, and a trailing
// break adds no empty last line: "a\r\nb\n\nc\r" gives "a", "b", "", "c".
QStringList TextToLines(const QString& aText)
{
  QStringList lines;
  const QString& text = aText;
  qsizetype start = 0;
  const qsizetype count = text.size();
  for (qsizetype i = 0; i < count; ++i) {
    const QChar c = text.at(i);
    if (c == u'\r' || c == u'\n') {
      lines << text.mid(start, i - start);
      if (c == u'\r' && i + 1 < count && text.at(i + 1) == u'\n')
        ++i;
      start = i + 1;
    }
  }
  if (start < count)
    lines << text.mid(start);
  return lines;
}

// aOk is false when the file cannot be opened or exceeds aMaxBytes; an empty file gives aOk true
// and no lines.
QStringList ReadUtf8Lines(const QString& aFileName, qint64 aMaxBytes, bool& aOk)
{
  aOk = false;
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  if (file.size() > aMaxBytes)
    return {};
  // Reading one byte past the limit catches a file longer than its reported size.
  const QByteArray bytes = file.read(aMaxBytes + 1);
  if (bytes.size() > aMaxBytes)
    return {};
  aOk = true;
  return TextToLines(QString::fromUtf8(bytes));
}

// Every line, the last included, ends with CR LF. QSaveFile replaces the target only on commit, so
// a failed or short write leaves the old file as it was.
bool WriteUtf8Lines(const QString& aFileName, const QStringList& aLines, bool aBom)
{
  QByteArray bytes;
  if (aBom)
    bytes += QByteArray("\xEF\xBB\xBF");
  for (const QString& line : aLines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// The clock value's fraction is dropped; the result is compared with DateFrom, DateTo and the
// cache's refresh day.
int32_t TodayDayNumber()
{
  return static_cast<int32_t>(std::trunc(gClock().Now()));
}

// ---------------------------------------------------------------------------------------------
// tHTTPGetTextFile

tHTTPGetTextFile::tHTTPGetTextFile(const QString& aURL, tStringListNotify aOnSuccess, tNotifyEvent aOnFailure,
                                   bool aAutoDestroy, int aRequestPurpose)
{
  // Started() tells the caller whether the table accepted the request.
  Start(aURL, std::move(aOnSuccess), std::move(aOnFailure), aAutoDestroy, aRequestPurpose);
}

tHTTPGetTextFile::~tHTTPGetTextFile()
{
  // OnComplete clears fAsyncSend, so only a request that has not yet been delivered is cancelled.
  if (fAsyncSend && gAsyncHTTPManager)
    gAsyncHTTPManager->Cancel(fAsyncSend);
  fAsyncSend = nullptr;
}

void tHTTPGetTextFile::Start(const QString& aURL, tStringListNotify aOnSuccess, tNotifyEvent aOnFailure,
                             bool aAutoDestroy, int aRequestPurpose)
{
  fAutoDestroy = aAutoDestroy;
  fOnSuccess = std::move(aOnSuccess);
  fOnFailure = std::move(aOnFailure);
  fStarted = false;
  // Without the table nothing starts: Started() stays false and neither handler is ever called.
  if (!gAsyncHTTPManager)
    return;
  auto request = gAsyncHTTPManager->GetNewRequest(aURL, tHTTPRequestMethod::hrmPost);
  request->SetRequestType(aRequestPurpose);
  // A text file is small: a longer answer ends the exchange early (the body check below
  // refuses what gets through without a length).
  if (request->RequestNative())
    curl_easy_setopt(request->RequestNative(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(cMaxTextFileBytes));
  // The handler captures this, which is why the destructor cancels a request still in the table.
  request->OnResponse = [this](tAsyncHTTPSend* aSender) { OnComplete(aSender); };
  // Taken before Start, which empties request when it accepts it.
  tAsyncHTTPSend* raw = request.get();
  if (gAsyncHTTPManager->Start(request)) {
    fAsyncSend = raw;
    fStarted = true;
  }
  // Refused: the request is freed here (request still owns it); no event fires.
}

void tHTTPGetTextFile::OnComplete(tAsyncHTTPSend* aSender)
{
  QBuffer* body = aSender ? aSender->ResponseDocument() : nullptr;
  // Success needs status 200 and a body of 1 to cMaxTextFileBytes bytes; a missing sender or
  // HEAD's missing body counts as failure.
  const bool ok =
      aSender && aSender->ResponseCode() == 200 && body && body->size() > 0 && body->size() <= cMaxTextFileBytes;
  // The handlers may free an owner that frees this object: nothing of it is used afterwards
  // unless it frees itself.
  fAsyncSend = nullptr;
  // Read before the handlers run, since they may free this object when it does not free itself.
  const bool autoDestroy = fAutoDestroy;
  if (ok) {
    // The body is decoded as UTF-8.
    const QStringList lines = TextToLines(QString::fromUtf8(body->data()));
    if (fOnSuccess)
      fOnSuccess(this, lines);
  } else if (fOnFailure) {
    fOnFailure(this);
  }
  // Deletion is deferred rather than done inside the request's own event.
  if (autoDestroy)
    tDelayProcThread::Create(10, [this] { delete this; });
}

// ---------------------------------------------------------------------------------------------
// tInfoCodedData

int32_t tInfoCodedData::DateFieldToDay(const QString& aField)
{
  // Expects eight digits as ddMMyyyy and returns days after 30 Dec 1899: "31121899" gives 1,
  // "01011900" gives 2; "31022023" is not a valid date and gives -1.
  if (aField.size() != 8)
    return -1;
  for (const QChar c : aField)
    if (c < u'0' || c > u'9')
      return -1;
  const QDate date(aField.mid(4, 4).toInt(), aField.mid(2, 2).toInt(), aField.mid(0, 2).toInt());
  if (!date.isValid())
    return -1;
  return static_cast<int32_t>(cDayZero.daysTo(date));
}

// Day 0 and the -1 of a missing date give an empty field; day 2 gives "01011900".
QString tInfoCodedData::DayToDateField(int32_t aDay)
{
  if (aDay <= 0)
    return QString();
  return cDayZero.addDays(aDay).toString(QStringLiteral("ddMMyyyy"));
}

// Needs a '#' after at least one character and text after it. The header fields apply only when
// there are at least eight; a shorter header still returns True with default filters. A header
// from GetAsString has seven semicolons, so it splits into exactly eight fields, the last empty.
bool tInfoCodedData::SetAsString(const QString& aString)
{
  *this = tInfoCodedData();
  try {
    const qsizetype hash = aString.indexOf(u'#');
    if (hash <= 0)
      return false;
    const QString header = aString.left(hash);
    HtmlInfoText = aString.mid(hash + 1);
    if (HtmlInfoText.isEmpty()) {
      HtmlInfoText.clear();
      return false;
    }
    const QStringList fields = header.split(u';');
    if (fields.size() >= 8) {
      // A flag's letter anywhere in the first field sets its bit; order and other letters do not
      // matter.
      for (int bit = 0; bit < EnumCount<tLiveInfoBits>(); ++bit)
        if (fields[0].contains(QLatin1Char(cLiveInfoLetters[bit])))
          fBits.Include(static_cast<tLiveInfoBits>(bit));
      VersionFrom = tProgramVersion::TextToCardinal(fields[1]);
      VersionTo = tProgramVersion::TextToCardinal(fields[2]);
      CountryCodes = fields[3];
      // A leading '!' turns the list into an exclusion list and is stripped.
      ExcludeCountries = CountryCodes.startsWith(u'!');
      if (ExcludeCountries)
        CountryCodes.remove(0, 1);
      Languages = fields[4];
      ExcludeLanguages = Languages.startsWith(u'!');
      if (ExcludeLanguages)
        Languages.remove(0, 1);
      // A malformed date becomes -1, which leaves that end of the range open.
      DateFrom = DateFieldToDay(fields[5]);
      DateTo = DateFieldToDay(fields[6]);
    }
    return true;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tInfoCodedData.SetAsString"), e);
    return false;
  }
}

// Zero versions and non-positive days are written as empty fields, and '!' only precedes a
// non-empty list, so SetAsString reads the result back to the same values.
QString tInfoCodedData::GetAsString() const
{
  QString text;
  for (int bit = 0; bit < EnumCount<tLiveInfoBits>(); ++bit)
    if (fBits.Contains(static_cast<tLiveInfoBits>(bit)))
      text += QLatin1Char(cLiveInfoLetters[bit]);
  text += u';';
  if (VersionFrom != 0)
    text += VersionCardinalToText(VersionFrom);
  text += u';';
  if (VersionTo != 0)
    text += VersionCardinalToText(VersionTo);
  text += u';';
  if (!CountryCodes.isEmpty() && ExcludeCountries)
    text += u'!';
  text += CountryCodes + u';';
  if (!Languages.isEmpty() && ExcludeLanguages)
    text += u'!';
  text += Languages + u';';
  text += DateFromAsStr() + u';' + DateToAsStr() + u';';
  return text + u'#' + HtmlInfoText;
}

// Version 0 in VersionTo means no upper bound. An empty argument or list skips that test;
// otherwise a substring test must differ from the exclusion flag: for list "DE,AT", "FR" fails as
// an inclusion and passes as an exclusion.
bool tInfoCodedData::IsInMainFilter(tLiveInfoUserKind aUserKind, uint32_t aVersion, const QString& aCountryCode,
                                    const QString& aLanguage) const
{
  switch (aUserKind) {
    case tLiveInfoUserKind::likAny: break;
    case tLiveInfoUserKind::likCloudStudent:
      if (!fBits.Contains(tLiveInfoBits::libCloudStudent))
        return false;
      break;
    case tLiveInfoUserKind::likCloudTeacher:
      if (!fBits.Contains(tLiveInfoBits::libCloudTeacher))
        return false;
      break;
  }
  // Every line must carry the bit GetOSBuild returns.
  if (!fBits.Contains(GetOSBuild()))
    return false;
  if (aVersion < VersionFrom)
    return false;
  if (VersionTo != 0 && aVersion > VersionTo)
    return false;
  if (!aCountryCode.isEmpty() && !CountryCodes.isEmpty() && CountryCodes.contains(aCountryCode) == ExcludeCountries)
    return false;
  if (!aLanguage.isEmpty() && !Languages.isEmpty() && Languages.contains(aLanguage) == ExcludeLanguages)
    return false;
  return true;
}

// With aShowAny any line with the default-location bit shows, whatever the filter and dates.
// Otherwise today must lie in [DateFrom, DateTo]; DateTo of 0 or less leaves it open-ended.
bool tInfoCodedData::ShowInLiveInfo(bool aShowAny, bool aIsInMainFilter) const
{
  const bool isDefault = fBits.Contains(tLiveInfoBits::libLocationDefault);
  if (aShowAny)
    return isDefault;
  if (!aIsInMainFilter || !isDefault)
    return false;
  const int32_t today = TodayDayNumber();
  return today >= DateFrom && (DateTo <= 0 || DateTo >= today);
}

tLiveInfoBits tInfoCodedData::GetOSBuild()
{
  return tLiveInfoBits::libWindows;
}

QString tInfoCodedData::DateFromAsStr() const
{
  return DayToDateField(DateFrom);
}

QString tInfoCodedData::DateToAsStr() const
{
  return DayToDateField(DateTo);
}

// ---------------------------------------------------------------------------------------------
// tLiveInfo

tLiveInfo::~tLiveInfo()
{
  // Deleting a text file still in the table cancels its request.
  delete fGetTextFile;
  fGetTextFile = nullptr;
}

void tLiveInfo::Init()
{
  delete fGetTextFile;
  fGetTextFile = nullptr;
  fCallbackOnSuccess = nullptr;
  fUserKind = tLiveInfoUserKind::likAny;
  fVersion = 0;
  fCountryCode.clear();
  fLanguage.clear();
  fLastRefreshDate = -1;
  fBehavior = tBehavior::cibNormal;
  fNotificationList.clear();
}

QString tLiveInfo::TestFileAddress()
{
  return WebHostAddress(QLatin1String(cTestFilePath));
}

// The first cache line is "day;"; it is removed even when its first field is not a number, which
// leaves the day at -1.
int32_t tLiveInfo::TakeCacheDay(QStringList& aLines)
{
  int32_t day = -1;
  if (aLines.isEmpty())
    return day;
  const QStringList fields = aLines.first().split(u';');
  bool ok = false;
  const int value = fields.first().toInt(&ok);
  if (ok)
    day = value;
  aLines.removeFirst();
  return day;
}

// An unreadable or oversized cache gives no lines and day -1, so GetInfoText downloads.
QStringList tLiveInfo::LoadCache()
{
  fLastRefreshDate = -1;
  bool ok = false;
  QStringList lines = ReadUtf8Lines(gPath.LiveInfoFile(), cMaxCacheBytes, ok);
  if (!ok)
    return {};
  fLastRefreshDate = TakeCacheDay(lines);
  return lines;
}

void tLiveInfo::SaveCache(const QStringList& aLines)
{
  QStringList lines = aLines;
  lines.prepend(QString::number(fLastRefreshDate) + u';');
  WriteUtf8Lines(gPath.LiveInfoFile(), lines, true);
}

// The test behaviours always download; the normal one reuses the cache only when it was refreshed
// today.
void tLiveInfo::GetInfoText(tStringNotifyEvent aCallbackOnSuccess, tLiveInfoUserKind aUserKind,
                            const QString& aCountryCode)
{
  fCallbackOnSuccess = std::move(aCallbackOnSuccess);
  fUserKind = aUserKind;
  fVersion = gProgramVersion.AsCardinal();
  fCountryCode = aCountryCode;
  fLanguage = gProgStr.Language();
  const QStringList cached = LoadCache();
  if (fBehavior != tBehavior::cibNormal)
    StartRequest();
  else if (TodayDayNumber() == fLastRefreshDate)
    OnRequestSuccess(cached);
  else
    StartRequest();
}

void tLiveInfo::RequestFile(const QString& aURL)
{
  auto* file = new tHTTPGetTextFile(
      aURL, [this](tSender aSender, const QStringList& aLines) { OnTextFileReceived(aSender, aLines); },
      [this](tSender aSender) { OnRequestFailure(aSender); }, true, cRequestTypeLiveInfo);
  // The file frees itself after its handler, so fGetTextFile is kept only to know a request is
  // running.
  if (file->Started()) {
    fGetTextFile = file;
  } else {
    // Every slot was busy: no event will ever come, so the object is freed here and a later
    // request is not refused as one "already in progress".
    delete file;
    fGetTextFile = nullptr;
  }
}

void tLiveInfo::StartRequest()
{
  // Verify mode is reached only through PerformTest, which requests the test file itself.
  if (fBehavior == tBehavior::cibVerifyTestText)
    return;
  kvAssert(static_cast<bool>(fCallbackOnSuccess),
           QStringLiteral("tLiveInfo.StartRequest: aCallbackOnSuccess not assigned"));
  const bool test = fBehavior != tBehavior::cibNormal;
  RequestFile(test ? TestFileAddress() : WebHostAddress(QLatin1String(cInfoFilePath)));
}

void tLiveInfo::OnTextFileReceived(tSender /*aSender*/, const QStringList& aLines)
{
  // The text file frees itself after this handler, so the pointer must not be used again.
  fGetTextFile = nullptr;
  if (fBehavior == tBehavior::cibVerifyTestText) {
    WriteTestFiles(aLines);
  } else {
    // Stamped today so a later GetInfoText on the same day takes the cache.
    fLastRefreshDate = TodayDayNumber();
    SaveCache(aLines);
    OnRequestSuccess(aLines);
  }
}

void tLiveInfo::OnRequestFailure(tSender /*aSender*/)
{
  fGetTextFile = nullptr;
  // In normal mode a failure passes silently and the callback is not called.
  if (fBehavior != tBehavior::cibNormal)
    OSShowMessageHint(tOSMessageType::omtAlert,
                      QStringLiteral("tLiveInfo.OnRequestFailure: Error downloading Test Info file:") +
                          QStringLiteral("\r\n") + TestFileAddress(),
                      QString());
}

void tLiveInfo::OnRequestSuccess(const QStringList& aLines)
{
  kvAssert(static_cast<bool>(fCallbackOnSuccess),
           QStringLiteral("tLiveInfo.OnRequestSuccess: fCallbackOnSuccess not assigned"));
  QString text;
  fNotificationList.clear();
  for (const QString& line : aLines) {
    tInfoCodedData data;
    if (!data.SetAsString(line))
      continue;
    const bool inFilter = data.IsInMainFilter(fUserKind, fVersion, fCountryCode, fLanguage);
    // Only the first line that passes ShowInLiveInfo gives the text; none leaves it empty.
    if (text.isEmpty() && data.ShowInLiveInfo(fBehavior == tBehavior::cibUseTestTextAny, inFilter))
      text = data.HtmlInfoText;
    // Notifications need only the filter and their bit; dates are not checked.
    if (inFilter && data.fBits.Contains(tLiveInfoBits::libLocationNotification))
      fNotificationList.push_back(data);
  }
  // The callback may start the next request: it is called last, with a copy.
  const tStringNotifyEvent callback = fCallbackOnSuccess;
  callback(nullptr, text);
}

void tLiveInfo::PerformTest()
{
  // Set before the busy check, so the behaviour stays in verify mode even when refused.
  fBehavior = tBehavior::cibVerifyTestText;
  if (fGetTextFile) {
    OSShowMessageHint(tOSMessageType::omtAlert,
                      QStringLiteral("tLiveInfo.PerformTest: a request is already in progress"), QString());
    return;
  }
  RequestFile(TestFileAddress());
}

void tLiveInfo::WriteTestFiles(const QStringList& aLines)
{
  const QString folder = OSGetDesktopPath();
  QDir().mkpath(folder);
  WriteUtf8Lines(folder + QStringLiteral("InfoFile_Online.txt"), aLines, true);
  QStringList parsed;
  for (const QString& line : aLines) {
    tInfoCodedData data;
    // A line that fails to parse writes "Parse ERROR", so both files keep the same line count.
    parsed << (data.SetAsString(line) ? data.GetAsString() : QStringLiteral("Parse ERROR"));
  }
  WriteUtf8Lines(folder + QStringLiteral("InfoFile_Parsed.txt"), parsed, true);
}
