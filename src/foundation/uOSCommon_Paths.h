#pragma once
// Data locations: every place where the program reads or writes data.
//
//   P  the program folder (read only): the folder of the executable
//   R  the shared data root: $XDG_DATA_HOME/Korvane/7.0/ (users, settings, results, tone
//      library, score database, downloads)
//   C  the cloud cache of the logged-in online account: R + "CloudCache/<account>/"
//   T  a private temporary folder of this process (created on first use, removed at exit)
//
// All folder paths end with "/". Code asks the one process-wide instance gPath for paths
// instead of building them. main() calls gPath.Init() once the application object exists;
// tests call it again after pointing XDG_DATA_HOME somewhere else.

#include "foundation/uBasicDef.h"

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

struct tKorvanePath
{
  tKorvanePath();
  ~tKorvanePath();
  tKorvanePath(const tKorvanePath&) = delete;
  tKorvanePath& operator=(const tKorvanePath&) = delete;

  // The previous version's "Data" folder queued for import at shutdown; empty when none.
  QString QueuedImportDataPath;

  // Sets every location from the system: the program folder, the shared root (created when it
  // holds no data yet; missing sub-folders of an existing root are recreated), no cloud
  // account, no queued import. May be called again (tests).
  void Init();

  // True when the shared root holds "Data/Userindx.da6". A root that was set to its own "Data"
  // folder is corrected to its parent.
  bool VerifySharedRootFolder();
  // Creates the sub-folders of a shared root, stopping at the first that cannot be created;
  // true when all exist. False for an empty path.
  bool CheckCreateSharedDataFolders(const QString& aSharedPath);
  // Creates the sub-folders and the empty data files of a shared root (the current root when
  // aSharedPath is empty); data files that exist already are kept. Reports a failure as an
  // alert and returns false.
  bool CreateDataFiles(const QString& aSharedPath);

  // Logging in sets the account (named "korvane" when aAccountName is empty) and creates its
  // cache folder; logging out forgets the account (the API version stays).
  void SetCloudAccountLoggedIn(bool aLoggedIn, const QString& aAccountName, tCloudApiVersion aCloudApiVersion);
  // True while an online account is logged in.
  bool CloudMode() const;
  // True when the account is one of the online service's two special accounts.
  bool IsOnPlayAccount() const;
  bool UseDoubleResultVersionFiles() const;
  tResultDataVersion CloudResultVersion() const;
  // The ids of the downloadable files to fetch for this account.
  QStringList GetFilesIdsOfInterest() const;
  const QString& CloudAccountName() const { return fCloudAccountName; }
  tCloudApiVersion CloudApiVersion() const { return fCloudApiVersion; }

  // True when aPath lies in C (case-sensitive). Without an account C is empty (after a warning)
  // and every path counts.
  bool IsCloudCachePath(const QString& aPath) const;
  // A non-empty path outside C gets C put in front; other paths come back unchanged. aCaller
  // names the caller in diagnostics.
  QString AddCloudCachePath(const QString& aPath, const QString& aCaller) const;
  // A path inside C loses that prefix; other paths come back unchanged; an empty path warns.
  QString RemoveCloudCachePath(const QString& aPath, const QString& aCaller) const;
  // True when the path has a file-name part.
  static bool HasFileName(const QString& aFilePath);

  // Deletes every file of the cloud caches while no account is logged in; false (nothing
  // deleted) while one is.
  bool ClearCloudCache();
  // Deletes the user's results file and its ".da8" twin; true when the results file is gone.
  // Shows an alert on failure.
  bool DeleteResultsFile(int32_t aUserID);
  // Imports the data files of the previous major version from its "Data" folder, after moving
  // the current data files into a backup folder ("Data.bak", "Data.bak2", ...); on failure the
  // current data files are restored. True on success.
  bool ImportDataFilesV6toV7(const QString& aFromV6DataPath);

  // ---- Paths ----
  const QString& ProgramFolder() const { return fProgramFolder; }
  // Points P at another folder (ending in "/"), for tests and build tools that bring their own
  // program files; Init() puts it back.
  void SetProgramFolder(const QString& aFolder) { fProgramFolder = aFolder; }
  QString LanguageFolder() const;
  QString CoursesFolder() const;
  QString MediaFolder() const;
  // R as the system gives it (empty, after a warning, when the system has no data folder).
  static QString GetDefaultDataPath();
  // The candidate roots of the previous major version.
  static QStringList GetDefaultDataPathV6();
  const QString& SharedRootFolder() const { return fSharedRootFolder; }
  QString UserIndexFile() const;
  QString ResultsIndexFile() const;
  QString ResultsFolder() const;
  // R + "Data/Results/Res<id>.da6" with the id padded to three digits; creates the folder. Empty
  // (after a warning) for ids below 1.
  QString GetResultsFile(int32_t aUserID) const;
  QString UsersFolder() const;
  QString ChordFile() const;
  QString CommonFile() const;
  QString CommonFileV6() const;
  QString SettingFile() const;
  QString ConfactFile() const;
  QString LiveInfoFile() const;
  QString DeveloperSettingsFile() const;
  QString SongDatabaseFile() const;
  QString ReportTemplatesFolder() const;
  QString BrandingFile() const;
  QString DownloadsFolder() const;
  QString DownloadInfoFile() const;
  QString DynamicContentFolder() const;
  QString DynamicContentSoundfontFolder() const;
  // C; empty after a warning while no account is logged in.
  QString GetCloudCacheFolderPath() const;
  // C + file name; the bare file name (after the warning) while no account is logged in.
  QString ClassFile() const;
  QString AssignmentFile() const;
  // T; created on first use.
  QString TempFolder();
  QString GetTempCourseLibraryFile(const QString& aIdText);

private:
  QString fTemp;
  QString fSharedRootFolder;
  QString fProgramFolder;
  QString fCloudAccountName;
  tCloudApiVersion fCloudApiVersion = tCloudApiVersion::cavNotSet;
  QString fCloudAccountFolder;
  std::unique_ptr<QTemporaryDir> fTempDir;
};

extern tKorvanePath gPath;
