#pragma once
// Downloadable content: a remote list of files on the web host, a local index of what was
// downloaded ("Downloads/DownloadsInfo.csv" under the shared data root) and one download at a
// time into "Downloads/", resumed from a partial file with a ranged request and checked by size
// and CRC-32. The application is asked before a download starts; completed files go to a
// completion callback (installing a sound bank is uPlaySoundFont's business).
//
// Threads: the lists, the index file and the progress dialog belong to the main thread. The
// transfer runs on a thread of its own (libcurl): it writes only the downloaded file and reports
// progress and its end to the main thread by queued calls; it never waits for the main thread.
// StopDownloads and the destructor end the transfer and join the thread.

#include "foundation/uBasicDef.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class tHTTPGetTextFile;

enum class tDownloadState : uint8_t {
  dlsNotSet,
  dlsCompletePending,
  dlsCompletePendingRestart,
  dlsComplete,
  dlsInProgress,
  dlsPaused,
  dlsNotDownloaded
};
KV_ENUM_LAST(tDownloadState, dlsNotDownloaded)

// The name written to the index ("InProgress"); empty for dlsNotSet.
QString DownloadStateName(tDownloadState aState);
// A trimmed name or letter ("I"), exact case; dlsNotSet for anything else.
tDownloadState DownloadStateFromText(const QString& aText);

struct tDownloadFileInfo
{
  QString fId;
  int32_t fSize = 0;
  uint32_t fHash = 0;
  int32_t fVersion = -1;
  tDownloadState fDownloadState = tDownloadState::dlsNotSet;
  QString fUrl;
  QString fComment;
  bool fExistsRemotely = false;

  void Clear();
  // The part of the url after its last "/".
  QString GetLocalFilename() const;
  // The downloads folder + GetLocalFilename().
  QString GetLocalFilepath() const;
  QString ToLine() const;
  // Reads a line of the remote list or the local index. False (the entry cleared) for a line
  // that is refused: fewer than six fields, a field that is no number, an empty id, neither hash
  // nor version, an empty url, an unknown "$" prefix, or a url whose last part is no plain file
  // name.
  bool FromLine(const QString& aLine);
};

class tDownloadFileInfoList
{
public:
  bool Changed() const { return fChanged; }
  void SetChanged(bool aValue) { fChanged = aValue; }
  int Count() const { return static_cast<int>(fItems.size()); }
  tDownloadFileInfo& Items(int aIndex) { return fItems[static_cast<size_t>(aIndex)]; }
  const tDownloadFileInfo& Items(int aIndex) const { return fItems[static_cast<size_t>(aIndex)]; }
  void Add(const tDownloadFileInfo& aInfo) { fItems.push_back(aInfo); }
  void Clear() { fItems.clear(); }

  int GetIndex(const QString& aID) const;
  // The first entry with the same id and hash.
  int GetIndex(const tDownloadFileInfo& aFileInfo) const;
  void SetDownloadState(int aIndex, tDownloadState aDownloadState);
  void SetExistsRemotely(int aIndex, bool aExistsRemotely);
  void ClearExistsRemotely();
  void RemoveNotExistsRemotely();

private:
  std::vector<tDownloadFileInfo> fItems;
  bool fChanged = false;
};

using tDownloadFilesDownloadRequestProc = std::function<void(const tDownloadFileInfo& aFileInfo)>;
using tDownloadFilesCompleteProc = std::function<void(const tDownloadFileInfo& aFileInfo)>;

class tDownloadFiles
{
public:
  static constexpr const char* cHeader = "id;size;hash;version;dlstate;url;comment";
  static constexpr const char* cRemoteListPath = "download/kv_download_file_info.txt";
  static constexpr const char* cDynamicContentPath = "download/dynamiccontent/";
  static constexpr qint64 cMaxIndexBytes = 1024 * 1024;
  static constexpr const char* cProgressTitle = "Downloading file";
  // Progress is shown at most this often.
  static constexpr uint32_t cProgressIntervalMS = 50;

  tDownloadFiles();
  // Ends a running transfer and joins its thread.
  ~tDownloadFiles();
  tDownloadFiles(const tDownloadFiles&) = delete;
  tDownloadFiles& operator=(const tDownloadFiles&) = delete;

  void CheckForDownloads(const QStringList& aIdsOfInsterest, bool aForceRefreshInfo,
                         tDownloadFilesDownloadRequestProc aDownloadBeginRequest,
                         tDownloadFilesCompleteProc aOnNewFileComplete);
  void CheckForPendingRestart(tDownloadFilesCompleteProc aOnProcessFile);
  void DownloadPermissionGranted(bool aIsGranted);
  void ConfirmInstallationComplete(const QString& aFileID);
  void InstallationRequiresRestart(const QString& aFileID);
  // Cancels the running transfer (its end still arrives as a cancelled download) and clears the
  // resume mark. Joins the transfer's thread.
  void StopDownloads();
  void MarkResumeDownloads() { fDoResumeDownloads = true; }
  void ResumeDownloadsIfMarked();
  bool IsDownloadInProgress() const { return fDownloadRunning; }
  // Ends a running transfer and frees both lists.
  void Destroy();

  // ---- Parts of the algorithm (public for the tests and the fuzzing harness) ----
  void OnInfoRequestSuccess(const QStringList& aLines);
  void LoadLocalIndex();
  void SaveLocalIndex();
  void CheckForChanges();
  tDownloadFileInfoList* LocalFiles() const { return fLocalFiles.get(); }
  tDownloadFileInfoList* RemoteFiles() const { return fRemoteFiles.get(); }
  const QStringList& IdsOfInterest() const { return fIdsOfInsterest; }
  bool DownloadAwaitingPermission() const { return fDownloadAwaitingPermission; }
  // The entries of a remote list's lines: empty unless the first line is the header.
  static std::vector<tDownloadFileInfo> ParseRemoteList(const QStringList& aLines, bool& aHeaderOk);

  // The running transfer as its thread sees it, and how it ended.
  struct tTransfer;
  struct tTransferEnd;

private:
  friend class tDownloadTransferRunner;

  void CallBackForIndex(int aIndex);
  void StartDownload();
  void OnTransferProgress(uint64_t aDownload, int64_t aReadCount, uint32_t aElapsed);
  void DoEndDownload(uint64_t aDownload, const tTransferEnd& aEnd);
  void JoinTransfer();

  tHTTPGetTextFile* fGetInfoTextFile = nullptr;
  std::unique_ptr<tDownloadFileInfoList> fRemoteFiles;
  std::unique_ptr<tDownloadFileInfoList> fLocalFiles;
  QStringList fIdsOfInsterest;
  tDownloadFilesDownloadRequestProc fDownloadBeginRequest;
  tDownloadFilesCompleteProc fOnNewFileComplete;
  bool fDoResumeDownloads = false;
  bool fDownloadAwaitingPermission = false;
  int fLocalIndexInProgress = -1;
  bool fDownloadRunning = false;
  int64_t fStartPos = 0;
  uint32_t fLastGuiUpdateTickCount = 0;
  bool fUpdateProgressBar = false;
  // The running transfer and its thread; a number tells the transfers apart, so that a late
  // report of an earlier one changes nothing.
  std::shared_ptr<tTransfer> fTransfer;
  std::thread fTransferThread;
  uint64_t fDownloadNumber = 0;
};

// The program's download manager (main thread).
extern tDownloadFiles gDownloadFiles;
