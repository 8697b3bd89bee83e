/*
 * Keeps local copies of the files named in a remote list and hands each verified file to a
 * completion callback. CheckForDownloads fetches the list, OnInfoRequestSuccess merges it by id
 * into the local index file, and CheckForChanges picks one wanted file and, after optional
 * permission, StartDownload fetches it on its own thread with libcurl, resuming a partial file by
 * range. The transfer thread touches only its tTransfer and posts progress and its end to the main
 * thread, where a download number drops reports from a transfer that is no longer current.
 * DoEndDownload checks size and CRC32, then the installer answers with ConfirmInstallationComplete
 * or InstallationRequiresRestart, and the latter is handled by CheckForPendingRestart at a later
 * start.
 */
#include "online/uDownloadFiles.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uCrc32.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "online/uAsyncHTTP.h"
#include "online/uCheckForInfo.h"
#include "online/uVMProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

tDownloadFiles gDownloadFiles;

namespace {

// Indexed by the enum's ordinal, so both arrays must keep tDownloadState's order;
// DownloadStateFromText starts at index 1 and treats empty text as dlsNotSet.
constexpr const char* cStateNames[] = {"",           "CompletePending", "CompletePendingRestart", "Complete",
                                       "InProgress", "Paused",          "NotDownloaded"};
// One-letter forms DownloadStateFromText also accepts: "P" reads as the state at the index of
// "Paused".
constexpr const char* cStateLetters[] = {"", "O", "R", "C", "I", "P", "N"};

// Eight upper-case hex digits, zero-padded: 0x1A2B gives "00001A2B".
QString HexHash(uint32_t aHash)
{
  return QStringLiteral("%1").arg(aHash, 8, 16, QLatin1Char('0')).toUpper();
}

// Queues the call on the application object's thread; with no application instance it is dropped.
// Transfer-thread reports reach tDownloadFiles only this way.
void RunOnMainThread(std::function<void()> aProc)
{
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(aProc), Qt::QueuedConnection);
}

}  // namespace

QString DownloadStateName(tDownloadState aState)
{
  return QLatin1String(cStateNames[Ord(aState)]);
}

// Trims, then matches either the full name or the letter from index 1 on; anything else, empty
// text included, gives dlsNotSet.
tDownloadState DownloadStateFromText(const QString& aText)
{
  const QString text = aText.trimmed();
  if (text.isEmpty())
    return tDownloadState::dlsNotSet;
  for (int i = 1; i < EnumCount<tDownloadState>(); ++i)
    if (text == QLatin1String(cStateNames[i]) || text == QLatin1String(cStateLetters[i]))
      return static_cast<tDownloadState>(i);
  return tDownloadState::dlsNotSet;
}

// ---------------------------------------------------------------------------------------------
// tDownloadFileInfo

void tDownloadFileInfo::Clear()
{
  *this = tDownloadFileInfo();
}

QString tDownloadFileInfo::GetLocalFilename() const
{
  // Everything after the last '/': "a/b/file.bin" gives "file.bin"; a url without '/' is used
  // whole.
  return fUrl.mid(fUrl.lastIndexOf(u'/') + 1);
}

QString tDownloadFileInfo::GetLocalFilepath() const
{
  return gPath.DownloadsFolder() + GetLocalFilename();
}

QString tDownloadFileInfo::ToLine() const
{
  // Writes id;size;hash;version;state;url;comment, leaving the hash empty when 0 and the version
  // empty when -1, which FromLine reads back as unset: "x;10;00001A2B;;Paused;u;" for id x, size
  // 10, no version.
  return fId + u';' + QString::number(fSize) + u';' + (fHash != 0 ? HexHash(fHash) : QString()) + u';' +
         (fVersion != -1 ? QString::number(fVersion) : QString()) + u';' + DownloadStateName(fDownloadState) + u';' +
         fUrl + u';' + fComment;
}

// Parses ToLine's format into a temporary and assigns it only on success, so on false the entry
// stays cleared. Needs at least six fields and a non-empty id; empty size, hash or version fields
// keep defaults, and an entry needs a hash or a version and a size of at least 0.
bool tDownloadFileInfo::FromLine(const QString& aLine)
{
  Clear();
  const QStringList fields = aLine.split(u';');
  bool ok = fields.size() >= 6;
  tDownloadFileInfo info;
  if (ok) {
    info.fId = fields[0];
    ok = !info.fId.isEmpty();
  }
  if (ok && !fields[1].isEmpty())
    info.fSize = fields[1].toInt(&ok, 10);
  if (ok && !fields[2].isEmpty())
    info.fHash = fields[2].toUInt(&ok, 16);
  if (ok && !fields[3].isEmpty())
    info.fVersion = fields[3].toInt(&ok, 10);
  ok = ok && !(info.fHash == 0 && info.fVersion == -1) && info.fSize >= 0;
  if (ok) {
    info.fDownloadState = DownloadStateFromText(fields[4]);
    info.fUrl = fields[5];
    // "$DC$file.bin" splits into "", "DC" and "file.bin" and becomes the host's dynamic-content
    // address followed by "file.bin"; another tag after an empty first part rejects the line.
    if (info.fUrl.startsWith(u'$')) {
      const QStringList parts = info.fUrl.split(u'$');
      if (parts.size() == 3 && parts[0].isEmpty()) {
        if (parts[1] == QLatin1String("DC"))
          info.fUrl = WebHostAddress(QLatin1String(tDownloadFiles::cDynamicContentPath)) + parts[2];
        else
          ok = false;
      }
    }
    ok = ok && !info.fUrl.isEmpty();
  }
  if (ok) {
    // The file name comes from the url: it must name a file in the downloads folder.
    const QString name = info.GetLocalFilename();
    ok = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'\\');
  }
  if (!ok)
    return false;
  // Only the seventh field is kept, so a ';' inside the comment cuts off what follows it.
  if (fields.size() > 6)
    info.fComment = fields[6];
  *this = info;
  return true;
}

// ---------------------------------------------------------------------------------------------
// tDownloadFileInfoList

int tDownloadFileInfoList::GetIndex(const QString& aID) const
{
  for (int i = 0; i < Count(); ++i)
    if (Items(i).fId == aID)
      return i;
  return -1;
}

// Matches id and hash together, so an entry whose hash changed is not found this way.
int tDownloadFileInfoList::GetIndex(const tDownloadFileInfo& aFileInfo) const
{
  for (int i = 0; i < Count(); ++i)
    if (Items(i).fId == aFileInfo.fId && Items(i).fHash == aFileInfo.fHash)
      return i;
  return -1;
}

void tDownloadFileInfoList::SetDownloadState(int aIndex, tDownloadState aDownloadState)
{
  // fChanged is set only on a real change, so callers save only when something differs.
  if (Items(aIndex).fDownloadState != aDownloadState) {
    Items(aIndex).fDownloadState = aDownloadState;
    fChanged = true;
  }
}

void tDownloadFileInfoList::SetExistsRemotely(int aIndex, bool aExistsRemotely)
{
  Items(aIndex).fExistsRemotely = aExistsRemotely;
}

void tDownloadFileInfoList::ClearExistsRemotely()
{
  for (auto& item : fItems)
    item.fExistsRemotely = false;
}

void tDownloadFileInfoList::RemoveNotExistsRemotely()
{
  // Backwards so erasing does not shift indices still to be visited.
  for (int i = Count() - 1; i >= 0; --i)
    if (!Items(i).fExistsRemotely) {
      fItems.erase(fItems.begin() + i);
      fChanged = true;
    }
}

// ---------------------------------------------------------------------------------------------
// The transfer (its own thread)

struct tDownloadFiles::tTransfer
{
  // Set by the main thread and read by the progress callback on the transfer thread, which then
  // aborts the transfer.
  std::atomic<bool> Cancel{false};
  // Identifies the transfer in posted reports; the main thread ignores reports whose number is no
  // longer fDownloadNumber.
  uint64_t Number = 0;
  QString Url;
  QString FilePath;
  // Bytes already in the local file; the request asks from here on.
  int64_t StartPos = 0;
  int64_t Size = 0;
  // Progress times are measured from this tick count.
  uint32_t BeginTick = 0;
  uint32_t LastReport = 0;
  // Written by the write callback (transfer thread only).
  QFile* File = nullptr;
  // Bytes received in this transfer only, StartPos not included.
  int64_t Received = 0;
  bool Overflow = false;
  bool WriteFailed = false;
};

struct tDownloadFiles::tTransferEnd
{
  bool Cancelled = false;
  bool Failed = false;
  QString Error;
  int StatusCode = -1;
  int64_t Received = 0;
  bool Overflow = false;
};

namespace {

// Counts the chunk, then refuses it when it would pass the expected size. Room is Size minus
// StartPos minus what came before this chunk: Size 1000, StartPos 400 and 500 earlier bytes leave
// room 100, so a 200-byte chunk ends the transfer as overflow. Returning less than the chunk size
// makes libcurl stop with a write error.
size_t WriteData(char* aData, size_t aSize, size_t aCount, void* aUser)
{
  auto* t = static_cast<tDownloadFiles::tTransfer*>(aUser);
  const size_t bytes = aSize * aCount;
  t->Received += static_cast<int64_t>(bytes);
  const int64_t room = t->Size - t->StartPos - (t->Received - static_cast<int64_t>(bytes));
  if (static_cast<int64_t>(bytes) > room) {
    // More than the file's size: the answer is not the file (a whole file answering a range,
    // or something else); nothing more is written and the transfer ends.
    t->Overflow = true;
    return 0;
  }
  if (t->File->write(aData, static_cast<qint64>(bytes)) != static_cast<qint64>(bytes)) {
    t->WriteFailed = true;
    return 0;
  }
  return bytes;
}

}  // namespace

// The transfer thread's body and its progress report (a friend of tDownloadFiles: it delivers
// to the main thread's private handlers).
class tDownloadTransferRunner
{
public:
  static void Run(std::shared_ptr<tDownloadFiles::tTransfer> aTransfer);
  static void Progress(tDownloadFiles::tTransfer& aTransfer, int64_t aNow);
};

namespace {

// A non-zero return makes libcurl abort the transfer; this is how Cancel takes effect.
int TransferProgress(void* aUser, curl_off_t, curl_off_t aNow, curl_off_t, curl_off_t)
{
  auto* t = static_cast<tDownloadFiles::tTransfer*>(aUser);
  if (t->Cancel.load())
    return 1;
  tDownloadTransferRunner::Progress(*t, static_cast<int64_t>(aNow));
  return 0;
}

}  // namespace

void tDownloadTransferRunner::Progress(tDownloadFiles::tTransfer& aTransfer, int64_t aNow)
{
  // Elapsed milliseconds are kept to 31 bits; a report is posted only when more than
  // cProgressIntervalMS passed since the last one, which limits the queued main-thread calls.
  const uint32_t elapsed = (OSTickCount() - aTransfer.BeginTick) & 0x7FFFFFFFu;
  if (elapsed == 0 || elapsed <= aTransfer.LastReport + tDownloadFiles::cProgressIntervalMS)
    return;
  aTransfer.LastReport = elapsed;
  const uint64_t number = aTransfer.Number;
  // Only values are captured; the main thread never touches the transfer object through this
  // report.
  RunOnMainThread([number, aNow, elapsed] { gDownloadFiles.OnTransferProgress(number, aNow, elapsed); });
}

// Runs on the transfer thread: opens the file, checks the address with RefusedAddress, performs
// the request with libcurl and posts a tTransferEnd to DoEndDownload whatever happened.
void tDownloadTransferRunner::Run(std::shared_ptr<tDownloadFiles::tTransfer> aTransfer)
{
  tDownloadFiles::tTransferEnd end;
  tDownloadFiles::tTransfer& t = *aTransfer;
  QFile file(t.FilePath);
  const bool resume = t.StartPos > 0;
  // Resuming opens without truncation and positions at StartPos so new bytes extend the partial
  // file; a fresh download truncates.
  bool opened = resume ? file.open(QIODevice::ReadWrite) && file.seek(t.StartPos)
                       : file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  if (!opened) {
    end.Failed = true;
    end.Error = file.errorString();
  } else if (!RefusedAddress(t.Url).isEmpty()) {
    end.Failed = true;
    end.Error = QStringLiteral("the address may not be reached: ") + t.Url;
  } else if (CURL* curl = curl_easy_init()) {
    t.File = &file;
    const QByteArray url = t.Url.toUtf8();
    const QByteArray range = QByteArray::number(static_cast<qlonglong>(t.StartPos)) + '-';
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, gProgramVersion.FullText().toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Redirects are not followed, and the next option allows only http and https.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A range of "StartPos-" asks for the rest of the file, "400-" for a 400-byte partial file.
    if (resume)
      curl_easy_setopt(curl, CURLOPT_RANGE, range.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TransferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = curl_easy_perform(curl);
    long status = -1;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    end.StatusCode = static_cast<int>(status);
    end.Received = t.Received;
    end.Overflow = t.Overflow;
    // An overflow also ends in a write error but is not a failure here; DoEndDownload rejects it
    // through Overflow and the size. A cancel is told apart by the flag the progress callback read
    // before aborting.
    if (code != CURLE_OK && !t.Overflow) {
      end.Cancelled = t.Cancel.load();
      end.Failed = !end.Cancelled;
      end.Error = QString::fromUtf8(curl_easy_strerror(code));
    }
    t.File = nullptr;
  } else {
    end.Failed = true;
    end.Error = QStringLiteral("the HTTP client could not be created");
  }
  file.close();
  const uint64_t number = t.Number;
  // end is captured by value, so the report stays valid after this thread's frame is gone.
  RunOnMainThread([number, end] { gDownloadFiles.DoEndDownload(number, end); });
}

// ---------------------------------------------------------------------------------------------
// tDownloadFiles

tDownloadFiles::tDownloadFiles() = default;

// Cancels and joins so no transfer thread outlives the object.
tDownloadFiles::~tDownloadFiles()
{
  if (fTransfer)
    fTransfer->Cancel.store(true);
  JoinTransfer();
  delete fGetInfoTextFile;
}

void tDownloadFiles::JoinTransfer()
{
  if (fTransferThread.joinable())
    fTransferThread.join();
}

// Returns to the empty state: cancels and joins any transfer, drops both lists, the callbacks and
// a pending list request, and clears the flags.
void tDownloadFiles::Destroy()
{
  if (fTransfer)
    fTransfer->Cancel.store(true);
  JoinTransfer();
  fTransfer.reset();
  fDownloadRunning = false;
  fLocalIndexInProgress = -1;
  fDownloadAwaitingPermission = false;
  delete fGetInfoTextFile;
  fGetInfoTextFile = nullptr;
  fRemoteFiles.reset();
  fLocalFiles.reset();
  fIdsOfInsterest.clear();
  fDownloadBeginRequest = nullptr;
  fOnNewFileComplete = nullptr;
  fDoResumeDownloads = false;
  ++fDownloadNumber;  // a late report of the ended transfer changes nothing
}

// The first line must equal cHeader, otherwise no entry is returned; later lines that FromLine
// rejects are skipped.
std::vector<tDownloadFileInfo> tDownloadFiles::ParseRemoteList(const QStringList& aLines, bool& aHeaderOk)
{
  std::vector<tDownloadFileInfo> entries;
  aHeaderOk = !aLines.isEmpty() && aLines.first() == QLatin1String(cHeader);
  if (!aHeaderOk)
    return entries;
  for (qsizetype i = 1; i < aLines.size(); ++i) {
    tDownloadFileInfo info;
    if (info.FromLine(aLines[i]))
      entries.push_back(info);
  }
  return entries;
}

// Reads the index with a cap of cMaxIndexBytes; a missing or unreadable file leaves an empty list,
// and lines FromLine rejects are skipped.
void tDownloadFiles::LoadLocalIndex()
{
  if (!fLocalFiles)
    fLocalFiles = std::make_unique<tDownloadFileInfoList>();
  fLocalFiles->Clear();
  const QString path = gPath.DownloadInfoFile();
  if (!QFileInfo(path).isFile())
    return;
  bool ok = false;
  const QStringList lines = ReadUtf8Lines(path, cMaxIndexBytes, ok);
  if (!ok) {
    kvWarnInternal(QStringLiteral("tDownloadFiles.LoadLocalIndex: the index cannot be read: ") + path);
    return;
  }
  for (const QString& line : lines) {
    tDownloadFileInfo info;
    if (info.FromLine(line))
      fLocalFiles->Add(info);
  }
}

// Writes the header first, then one ToLine per entry, creating the downloads folder when absent.
void tDownloadFiles::SaveLocalIndex()
{
  if (!fLocalFiles)
    return;
  QStringList lines{QLatin1String(cHeader)};
  for (int i = 0; i < fLocalFiles->Count(); ++i)
    lines << fLocalFiles->Items(i).ToLine();
  QDir().mkpath(gPath.DownloadsFolder());
  if (!WriteUtf8Lines(gPath.DownloadInfoFile(), lines, false))
    kvWarnInternal(QStringLiteral("tDownloadFiles.SaveLocalIndex: the index cannot be written: ") +
                   gPath.DownloadInfoFile());
  fLocalFiles->SetChanged(false);
}

// Stores the wanted ids and both callbacks; returns when the new and stored id lists are both
// empty, and warns and stops without a completion callback. Fetches the remote list when none is
// held or aForceRefreshInfo is set, and its answer runs OnInfoRequestSuccess; otherwise it goes
// straight to CheckForChanges.
void tDownloadFiles::CheckForDownloads(const QStringList& aIdsOfInsterest, bool aForceRefreshInfo,
                                       tDownloadFilesDownloadRequestProc aDownloadBeginRequest,
                                       tDownloadFilesCompleteProc aOnNewFileComplete)
{
  if (aIdsOfInsterest.isEmpty() && fIdsOfInsterest.isEmpty())
    return;
  fIdsOfInsterest = aIdsOfInsterest;
  fDownloadBeginRequest = std::move(aDownloadBeginRequest);
  fOnNewFileComplete = std::move(aOnNewFileComplete);
  if (!fOnNewFileComplete) {
    kvWarnInternal(QStringLiteral("tDownloadFiles.CheckForDownloads: fOnNewFileComplete=nil"));
    return;
  }
  if (!fRemoteFiles || aForceRefreshInfo) {
    if (!fLocalFiles)
      LoadLocalIndex();
    if (fGetInfoTextFile)
      return;  // the list is on its way; its answer runs the check
    auto* file = new tHTTPGetTextFile(
        WebHostAddress(QLatin1String(cRemoteListPath)),
        [this](tSender, const QStringList& aLines) {
          // Cleared on success and failure alike, so a later call can fetch again.
          fGetInfoTextFile = nullptr;
          OnInfoRequestSuccess(aLines);
        },
        [this](tSender) { fGetInfoTextFile = nullptr; }, true, cRequestTypeDownloadList);
    if (file->Started())
      fGetInfoTextFile = file;
    else
      delete file;  // every slot busy: no answer will come
    return;
  }
  CheckForChanges();
}

// Replaces the remote list and merges it into the local index by id: a new id is added as not
// downloaded, a changed hash replaces the entry and deletes its old file, and an equal hash keeps
// the local state; local entries absent remotely are removed. Local A (hash 1, complete) and B
// against remote A (hash 2) and C: A is reset with its file removed, C is added, B is dropped.
void tDownloadFiles::OnInfoRequestSuccess(const QStringList& aLines)
{
  if (!fRemoteFiles)
    fRemoteFiles = std::make_unique<tDownloadFileInfoList>();
  fRemoteFiles->Clear();
  bool headerOk = false;
  for (const tDownloadFileInfo& info : ParseRemoteList(aLines, headerOk))
    fRemoteFiles->Add(info);
  if (!headerOk)
    kvWarnInternal(QStringLiteral("tDownloadFiles.OnInfoRequestSuccess: the list does not begin with its header"));
  if (!fLocalFiles)
    LoadLocalIndex();
  // Reset so only this merge decides whether the index is saved.
  fLocalFiles->SetChanged(false);
  fLocalFiles->ClearExistsRemotely();
  for (int r = 0; r < fRemoteFiles->Count(); ++r) {
    tDownloadFileInfo copy = fRemoteFiles->Items(r);
    copy.fDownloadState = tDownloadState::dlsNotDownloaded;
    copy.fExistsRemotely = true;
    const int local = fLocalFiles->GetIndex(copy.fId);
    if (local < 0) {
      fLocalFiles->Add(copy);
      fLocalFiles->SetChanged(true);
    } else if (fLocalFiles->Items(local).fHash != copy.fHash) {
      fLocalFiles->Items(local) = copy;
      fLocalFiles->SetChanged(true);
      // The old file does not match the new hash; removing it keeps StartDownload from resuming
      // into it.
      QFile::remove(copy.GetLocalFilepath());
    } else {
      fLocalFiles->SetExistsRemotely(local, true);
    }
  }
  fLocalFiles->RemoveNotExistsRemotely();
  if (fLocalFiles->Changed())
    SaveLocalIndex();
  CheckForChanges();
}

// Chooses what to fetch: each wanted entry that is in progress, paused or not downloaded and has a
// hash is marked in progress, and the last such entry becomes the target; unwanted entries in
// progress become paused. Entries pending completion are offered to the completion callback again
// on each check. A download starts only when none runs and none awaits permission.
void tDownloadFiles::CheckForChanges()
{
  if (!fLocalFiles || fLocalFiles->Count() == 0)
    return;
  using enum tDownloadState;
  int target = -1;
  for (int i = 0; i < fLocalFiles->Count(); ++i) {
    const tDownloadFileInfo& item = fLocalFiles->Items(i);
    const tDownloadState state = item.fDownloadState;
    if (fIdsOfInsterest.contains(item.fId)) {
      if (state != dlsInProgress && state != dlsPaused && state != dlsNotDownloaded)
        continue;
      if (item.fHash == 0) {
        // Without a hash the file could never be verified: every check would fetch it, delete
        // it and ask again.
        kvWarnInternal(QStringLiteral("tDownloadFiles.CheckForChanges: no hash, not downloaded: FileId:") + item.fId);
        continue;
      }
      // This only warns; the entry still becomes the target, and StartDownload then refuses it as
      // already downloaded.
      if (state == dlsInProgress && QFileInfo(item.GetLocalFilepath()).size() >= item.fSize &&
          QFileInfo(item.GetLocalFilepath()).isFile())
        kvWarnInternal(
            QStringLiteral("tDownloadFiles.CheckForChanges: DownloadState=dlsInProgress but all bytes downloaded"));
      fLocalFiles->SetDownloadState(i, dlsInProgress);
      target = i;
    } else if (state == dlsInProgress) {
      fLocalFiles->SetDownloadState(i, dlsPaused);
    }
  }
  if (fLocalFiles->Changed())
    SaveLocalIndex();
  for (int i = 0; i < fLocalFiles->Count(); ++i)
    if (fLocalFiles->Items(i).fDownloadState == dlsCompletePending)
      CallBackForIndex(i);
  if (target < 0 || fDownloadRunning || fDownloadAwaitingPermission)
    return;
  fLocalIndexInProgress = target;
  // With a request callback the choice waits for DownloadPermissionGranted; without one the
  // download starts at once.
  if (fDownloadBeginRequest) {
    fDownloadAwaitingPermission = true;
    const tDownloadFileInfo entry = fLocalFiles->Items(target);
    fDownloadBeginRequest(entry);
  } else {
    StartDownload();
  }
}

void tDownloadFiles::CallBackForIndex(int aIndex)
{
  if (fOnNewFileComplete && fLocalFiles && aIndex >= 0 && aIndex < fLocalFiles->Count()) {
    const tDownloadFileInfo entry = fLocalFiles->Items(aIndex);
    fOnNewFileComplete(entry);
  }
}

// Loads the index and offers each entry waiting for a restart to aOnProcessFile; does nothing
// without an index file.
void tDownloadFiles::CheckForPendingRestart(tDownloadFilesCompleteProc aOnProcessFile)
{
  if (!QFileInfo(gPath.DownloadInfoFile()).isFile())
    return;
  LoadLocalIndex();
  fOnNewFileComplete = std::move(aOnProcessFile);
  for (int i = 0; i < fLocalFiles->Count(); ++i)
    if (fLocalFiles->Items(i).fDownloadState == tDownloadState::dlsCompletePendingRestart)
      CallBackForIndex(i);
}

// Ignored unless a request awaits an answer; a refusal forgets the target, so the next
// CheckForChanges chooses again.
void tDownloadFiles::DownloadPermissionGranted(bool aIsGranted)
{
  if (!fDownloadAwaitingPermission)
    return;
  fDownloadAwaitingPermission = false;
  if (aIsGranted && fLocalIndexInProgress >= 0)
    StartDownload();
  else
    fLocalIndexInProgress = -1;
}

// Marks the file installed, so later checks neither offer nor fetch it again.
void tDownloadFiles::ConfirmInstallationComplete(const QString& aFileID)
{
  const int index = fLocalFiles ? fLocalFiles->GetIndex(aFileID) : -1;
  if (index < 0) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tDownloadFiles.ConfirmInstallationComplete: aFileID \"%s\" not found"), {aFileID}));
    return;
  }
  fLocalFiles->SetDownloadState(index, tDownloadState::dlsComplete);
  if (fLocalFiles->Changed())
    SaveLocalIndex();
}

// Marks the file for CheckForPendingRestart at a later start.
void tDownloadFiles::InstallationRequiresRestart(const QString& aFileID)
{
  const int index = fLocalFiles ? fLocalFiles->GetIndex(aFileID) : -1;
  if (index < 0) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tDownloadFiles.InstallationRequiresRestart: aFileID \"%s\" not found"), {aFileID}));
    return;
  }
  fLocalFiles->SetDownloadState(index, tDownloadState::dlsCompletePendingRestart);
  if (fLocalFiles->Changed())
    SaveLocalIndex();
}

// Blocks until the transfer thread returns from libcurl; the end report it posts is then handled
// by DoEndDownload as cancelled.
void tDownloadFiles::StopDownloads()
{
  if (fTransfer)
    fTransfer->Cancel.store(true);
  JoinTransfer();
  fDoResumeDownloads = false;
}

void tDownloadFiles::ResumeDownloadsIfMarked()
{
  if (fDownloadRunning) {
    kvWarnInternal(QStringLiteral("tDownloadFiles.ResumeDownloads: Download already in progress"));
    return;
  }
  if (fDoResumeDownloads)
    CheckForChanges();
}

// Resumes from the local file's size: a 400-byte partial file of a 1000-byte entry asks for bytes
// from 400 on. A file already at full size is refused with a warning.
void tDownloadFiles::StartDownload()
{
  try {
    if (!fLocalFiles || fLocalIndexInProgress < 0 || fLocalIndexInProgress >= fLocalFiles->Count()) {
      kvWarnInternal(OSFormat(QStringLiteral("tDownloadFiles.StartDownload: Out of range! fLocalIndexInProgress=%d "
                                             "fLocalFiles.Count=%d"),
                              {fLocalIndexInProgress, fLocalFiles ? fLocalFiles->Count() : 0}));
      return;
    }
    const tDownloadFileInfo& entry = fLocalFiles->Items(fLocalIndexInProgress);
    const QString path = entry.GetLocalFilepath();
    const QFileInfo info(path);
    fStartPos = info.isFile() ? info.size() : 0;
    if (info.isFile() && fStartPos >= entry.fSize) {
      kvWarnInternal(QStringLiteral("tDownloadFiles.StartDownload: Error, already downloaded"));
      return;
    }
    QDir().mkpath(gPath.DownloadsFolder());
    // Assigning to a thread that is still joinable would terminate the program, so the previous
    // thread is joined first.
    JoinTransfer();
    auto transfer = std::make_shared<tTransfer>();
    // Incrementing makes reports from any earlier transfer stale.
    transfer->Number = ++fDownloadNumber;
    transfer->Url = entry.fUrl;
    transfer->FilePath = path;
    transfer->StartPos = fStartPos;
    transfer->Size = entry.fSize;
    transfer->BeginTick = OSTickCount();
    fTransfer = transfer;
    fUpdateProgressBar = false;
    fDownloadRunning = true;
    static std::once_flag curlInit;
    // libcurl's global initialisation runs once, on this thread, before the first transfer thread
    // uses libcurl.
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    fTransferThread = std::thread([transfer] { tDownloadTransferRunner::Run(transfer); });

    iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr;
    // A bar of its own is shown only when a progress GUI exists but is not showing; its cancel
    // button stops the download.
    if (progress && !progress->IsShowing() && gNewProgressGUI) {
      progress = gNewProgressGUI();
      fUpdateProgressBar = true;
      fLastGuiUpdateTickCount = 0;
      progress->SetIndeterminate(false);
      progress->SetMax(entry.fSize);
      progress->SetValue(0);
      progress->SetParentAndTitle(nullptr, QLatin1String(cProgressTitle));
      progress->SetText(entry.GetLocalFilename());
      progress->SetCancelClickEvent([](tSender) { gDownloadFiles.StopDownloads(); });
      progress->ShowProgress();
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tDownloadFiles.StartDownload"), e);
  }
}

// Drops stale reports and reports when this object owns no bar. Speed is in bytes per second:
// 512000 bytes after 2000 ms give 256000, shown as 250 KB/s; the bar's value adds fStartPos to the
// bytes of this transfer.
void tDownloadFiles::OnTransferProgress(uint64_t aDownload, int64_t aReadCount, uint32_t aElapsed)
{
  if (aDownload != fDownloadNumber || !fDownloadRunning || !fUpdateProgressBar || aElapsed == 0)
    return;
  iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr;
  if (!progress || !fLocalFiles || fLocalIndexInProgress < 0 || fLocalIndexInProgress >= fLocalFiles->Count())
    return;
  fLastGuiUpdateTickCount = aElapsed;
  const int64_t speed = aReadCount * 1000 / aElapsed;
  progress->SetValue(static_cast<int>(fStartPos + aReadCount));
  progress->SetText(OSFormat(QStringLiteral("%s: (%d KB/s)"),
                             {fLocalFiles->Items(fLocalIndexInProgress).GetLocalFilename(), speed / 1024}));
}

// Ignores stale reports; otherwise joins the finished thread, closes its bar and verifies the
// whole file, which must match the entry's size and, by CRC32, its hash, with no overflow. A good
// file becomes pending completion and goes to the completion callback; a bad one is deleted and
// marked not downloaded.
void tDownloadFiles::DoEndDownload(uint64_t aDownload, const tTransferEnd& aEnd)
{
  if (aDownload != fDownloadNumber || !fDownloadRunning)
    return;
  JoinTransfer();
  fTransfer.reset();
  fDownloadRunning = false;
  if (fUpdateProgressBar) {
    fUpdateProgressBar = false;
    if (iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr)
      progress->CloseProgress();
  }
  if (fLocalIndexInProgress < 0 || !fLocalFiles || fLocalIndexInProgress >= fLocalFiles->Count()) {
    kvWarnInternal(QStringLiteral("tDownloadFiles.DoEndDownload: fLocalIndexInProgress not set"));
    fLocalIndexInProgress = -1;
    return;
  }
  const int index = fLocalIndexInProgress;
  fLocalIndexInProgress = -1;
  // Cancelled, or ended without an answer: the partial file stays, the entry stays in progress.
  if (aEnd.Cancelled || aEnd.Failed)
    return;
  const tDownloadFileInfo entry = fLocalFiles->Items(index);
  const QString path = entry.GetLocalFilepath();
  int64_t size = 0;
  uint32_t hash = 0;
  {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      size = file.size();
      if (size == entry.fSize && !aEnd.Overflow) {
        try {
          // A thrown read error leaves hash 0, so the check fails for any entry that has a hash.
          hash = Crc32Stream(file, static_cast<int32_t>(size));
        } catch (const std::exception&) {
          hash = 0;
        }
      }
    }
  }
  const bool ok = !aEnd.Overflow && size == entry.fSize && hash == entry.fHash;
  if (ok) {
    fLocalFiles->SetDownloadState(index, tDownloadState::dlsCompletePending);
  } else {
    kvWarnInternal(OSFormat(QStringLiteral("tDownloadFiles.DoEndDownload: Failed IsCompleted:%s "
                                           "CompletedSynchronously:%s StatusCode:%d StatusText:%s Size Source:%d "
                                           "Received:%d Hash Source:%s Received:%s"),
                            {QStringLiteral("true"), QStringLiteral("false"), aEnd.StatusCode, QString(), entry.fSize,
                             fStartPos + aEnd.Received, HexHash(entry.fHash), HexHash(hash)}));
    fLocalFiles->SetDownloadState(index, tDownloadState::dlsNotDownloaded);
    QFile::remove(path);
  }
  // Saved without checking Changed, since the state was set on both paths.
  SaveLocalIndex();
  if (ok)
    CallBackForIndex(index);
}
