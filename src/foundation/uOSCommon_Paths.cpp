/*
 * Keeps every path of the program in one process-wide object: folders beside the executable, a
 * shared data root, and a cache folder per online account. Init must run first: it finds the
 * program folder, takes the default root, then either restores missing sub-folders of a valid root
 * or creates the folders and empty data files of a new one. SetCloudAccountLoggedIn sets the
 * account name and the name's folder, and every cache path depends on them, so cache paths are
 * empty until a login. The import of the previous major version moves the current Data folder to a
 * numbered backup before copying, and restores it when any step fails.
 */
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uProgStr.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uSharedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

// Filled by Init; the path getters depend on fSharedRootFolder and fProgramFolder, so their
// results are meaningful only after it.
tKorvanePath gPath;

namespace {

// The sub-folders of a shared root, in the order they are created.
const char* const cSharedSubFolders[] = {
    "Data/",       "Data/Results/", "Data/Users/",     "Data/SongDatabase/",         "ReportTemplates/",
    "CloudCache/", "Downloads/",    "DynamicContent/", "DynamicContent/Soundfonts/",
};

// The data files of a new shared root, in the order they are created.
const char* const cSharedDataFiles[] = {
    "Data/Userindx.da6", "Data/Chord.da7",   "Data/Common.da7",           "Data/Class.da6",
    "Data/Setting.da6",  "Data/Confact.da6", "Data/Results/Userindx.re6",
};

// The online service's two special accounts.
const char* const cPlayAccounts[] = {"play", "playroom"};
// The download id of the complete special sound bank.
const char* const cPlaySoundFontFileId = "play_sf_complete";

const char* const cDataFolder = "Data/";
const char* const cVersionFolder = "Korvane/7.0/";
const char* const cVersionFolderV6 = "Korvane/6.0/";

// Takes the path by value, so the caller's string is left unchanged.
QString WithSlash(QString aPath)
{
  OSIncludeTrailingPathDelimiter(aPath);
  return aPath;
}

// The common application-data folder, with "/"; empty when the system gives none.
QString CommonAppDataFolder()
{
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return folder.isEmpty() ? QString() : WithSlash(folder);
}

// The folder of the running executable. The paths are set up before the application object
// exists, so the kernel's link to the executable stands in for applicationDirPath().
QString ProgramFolderOfProcess()
{
  // Once the application object exists, its own answer is used; before that, the kernel's link to
  // the running executable is resolved. An empty result means neither was available.
  if (QCoreApplication::instance() != nullptr)
    return WithSlash(QCoreApplication::applicationDirPath());
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  const QString target = exe.canonicalFilePath();
  return target.isEmpty() ? QString() : WithSlash(QFileInfo(target).absolutePath());
}

// Text of the alert shown when a results file cannot be deleted (user id as argument); the
// English text stands in while no language is loaded.
QString DeleteResultsFileErrorText()
{
  // An empty string from the string table selects the English text with the same %d argument.
  const QString& text = gProgStr.Lines(5042);
  return text.isEmpty() ? QStringLiteral("The results file of user %d could not be deleted.") : text;
}

// Copies one file of the import; a missing source or a failed copy ends the import.
void ImportCopy(const QString& aSource, const QString& aDest)
{
  // The exceptions thrown here are caught only by ImportDataFilesV6toV7, which then rolls back.
  if (!QFileInfo(aSource).isFile())
    throw std::runtime_error(("File not found: " + aSource).toStdString());
  // The destination's folder is created first, so a copy into a new sub-folder does not fail for
  // lack of it.
  if (!OSForceDirectories(QFileInfo(aDest).absolutePath()) || !OSCopyFile(aSource, aDest, false))
    throw std::runtime_error(("Unable to copy " + aSource + " to " + aDest).toStdString());
}

void ImportCreateEmpty(const QString& aPath)
{
  if (!OSCreateEmptyFile(aPath))
    throw std::runtime_error(("Unable to create " + aPath).toStdString());
}

}  // namespace

tKorvanePath::tKorvanePath() = default;
tKorvanePath::~tKorvanePath() = default;

// ---------------------------------------------------------------------------------------------
// Start-up and the shared root

void tKorvanePath::Init()
{
  // Resets every field, so a second Init starts from a clean state; dropping fTempDir also drops
  // the temporary folder object it owned.
  fTemp.clear();
  fTempDir.reset();
  QueuedImportDataPath.clear();
  fProgramFolder = ProgramFolderOfProcess();
  fCloudApiVersion = tCloudApiVersion::cavNotSet;
  fCloudAccountName.clear();
  fCloudAccountFolder.clear();
  // An empty default root (the system gave no data location) skips both set-up branches below.
  fSharedRootFolder = GetDefaultDataPath();
  if (VerifySharedRootFolder()) {
    // A root that lost one of its folders gets it back; the user hears when that fails.
    if (!CheckCreateSharedDataFolders(fSharedRootFolder))
      OSShowMessageHint(tOSMessageType::omtAlert,
                        QStringLiteral("tKorvanePath.Init: Unable to create data directories"), fSharedRootFolder);
  } else if (!fSharedRootFolder.isEmpty()) {
    // An unverified but known root is treated as new: its folders and any missing data files are
    // created there.
    CreateDataFiles(fSharedRootFolder);
  }
}

bool tKorvanePath::VerifySharedRootFolder()
{
  if (fSharedRootFolder.isEmpty())
    return false;
  try {
    // The trailing slash is added before the file tests, since the paths below are joined by plain
    // concatenation.
    fSharedRootFolder = WithSlash(fSharedRootFolder);
    if (OSFileExists(fSharedRootFolder + QStringLiteral("Data/Userindx.da6")))
      return true;
    const QString dataSuffix = QStringLiteral("/Data/");
    // Also accepts a root that points at the Data folder itself. For example, "/srv/app/Data/"
    // holding Userindx.da6 is chopped by five characters to "/srv/app/".
    if (OSFileExists(fSharedRootFolder + QStringLiteral("Userindx.da6")) && fSharedRootFolder.endsWith(dataSuffix)) {
      fSharedRootFolder.chop(dataSuffix.size() - 1);
      return true;
    }
    return false;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, "tKorvanePath.VerifySharedRootFolder: " + fSharedRootFolder, e);
    return false;
  }
}

bool tKorvanePath::CheckCreateSharedDataFolders(const QString& aSharedPath)
{
  if (aSharedPath.isEmpty())
    return false;
  // Sub-folders are created in table order, parents before children, and the first failure stops
  // the rest.
  const QString root = WithSlash(aSharedPath);
  for (const char* folder : cSharedSubFolders)
    if (!OSForceDirectories(root + QLatin1String(folder)))
      return false;
  return true;
}

bool tKorvanePath::CreateDataFiles(const QString& aSharedPath)
{
  // An empty argument means the current shared root.
  const QString root = WithSlash(aSharedPath.isEmpty() ? fSharedRootFolder : aSharedPath);
  if (!CheckCreateSharedDataFolders(root)) {
    OSShowMessageHint(tOSMessageType::omtAlert,
                      QStringLiteral("tKorvanePath.CreateDataFiles: Unable to create data directories"), root);
    return false;
  }
  for (const char* file : cSharedDataFiles) {
    const QString path = root + QLatin1String(file);
    // Files that exist are left untouched, so running this on a partly set-up root only adds the
    // missing ones.
    if (QFileInfo(path).isFile())
      continue;  // never empty a data file that holds data
    // Stops at the first file that cannot be created; files created before it stay.
    if (!tSharedFiles::CreateEmptyFile(path)) {
      OSShowMessageHint(tOSMessageType::omtAlert,
                        QStringLiteral("tKorvanePath.CreateDataFiles: Unable to create Userdata files"), path);
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The online account and its cache

void tKorvanePath::SetCloudAccountLoggedIn(bool aLoggedIn, const QString& aAccountName,
                                           tCloudApiVersion aCloudApiVersion)
{
  if (!aLoggedIn) {
    fCloudAccountName.clear();
    fCloudAccountFolder.clear();
    return;
  }
  // An empty account name still switches on cloud mode, under a fixed default name.
  fCloudAccountName = aAccountName.isEmpty() ? QStringLiteral("korvane") : aAccountName;
  // The folder name is the account name made valid for the file system, and it falls back to the
  // default when nothing valid remains.
  fCloudAccountFolder = OSMakeValidFileName(fCloudAccountName, -1);
  if (fCloudAccountFolder.isEmpty())
    fCloudAccountFolder = QStringLiteral("korvane");  // a name made only of characters a folder cannot hold
  // The name and folder are set before this call, because GetCloudCacheFolderPath returns empty
  // while the name is unset.
  if (!fSharedRootFolder.isEmpty())
    OSForceDirectories(GetCloudCacheFolderPath());
  fCloudApiVersion = aCloudApiVersion;
}

bool tKorvanePath::CloudMode() const
{
  return !fCloudAccountName.isEmpty();
}

bool tKorvanePath::IsOnPlayAccount() const
{
  // Case-insensitive, so "PlayRoom" counts as a special account.
  for (const char* name : cPlayAccounts)
    if (fCloudAccountName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

bool tKorvanePath::UseDoubleResultVersionFiles() const
{
  // Both conditions must hold: API version 12 and one of the special accounts.
  return fCloudApiVersion == tCloudApiVersion::cavApi12 && IsOnPlayAccount();
}

tResultDataVersion tKorvanePath::CloudResultVersion() const
{
  return UseDoubleResultVersionFiles() ? tResultDataVersion::rdv20 : tResultDataVersion::rdv10;
}

QStringList tKorvanePath::GetFilesIdsOfInterest() const
{
  // Only the special accounts ask for the complete sound bank; every other account asks for
  // nothing.
  if (IsOnPlayAccount())
    return {QString::fromLatin1(cPlaySoundFontFileId)};
  return {};
}

bool tKorvanePath::IsCloudCachePath(const QString& aPath) const
{
  return aPath.startsWith(GetCloudCacheFolderPath());
}

QString tKorvanePath::AddCloudCachePath(const QString& aPath, const QString& aCaller) const
{
  Q_UNUSED(aCaller);
  const QString cache = GetCloudCacheFolderPath();
  // An empty path or a path already in the cache comes back unchanged, so adding twice is
  // harmless. For example, "Class.da6" becomes "<root>CloudCache/alice/Class.da6"; with no account
  // logged in, a non-empty path gives empty.
  if (aPath.isEmpty() || (!cache.isEmpty() && aPath.startsWith(cache)))
    return aPath;
  return cache.isEmpty() ? QString() : cache + aPath;
}

QString tKorvanePath::RemoveCloudCachePath(const QString& aPath, const QString& aCaller) const
{
  const QString cache = GetCloudCacheFolderPath();
  QString result = aPath;
  // With no account logged in the prefix is empty and the path comes back whole.
  if (aPath.startsWith(cache))
    result = aPath.mid(cache.size());
  kvAssert(
      !aPath.isEmpty(),
      OSFormat(
          "_WARNINTERNAL_tKorvanePath.RemoveCloudCachePath: Empty Path:%s result:%s CloudCacheFolder:%s aCaller:%s",
          {aPath, result, cache, aCaller}));
  return result;
}

bool tKorvanePath::HasFileName(const QString& aFilePath)
{
  // A path ending in "/" has no file name and gives false.
  return !QFileInfo(aFilePath).fileName().isEmpty();
}

bool tKorvanePath::ClearCloudCache()
{
  // Deletes the whole CloudCache folder, every account's files included, so it refuses while an
  // account is logged in or while no root is known.
  if (CloudMode() || fSharedRootFolder.isEmpty())
    return false;
  return OSDeleteFiles(fSharedRootFolder + QStringLiteral("CloudCache/"), QStringLiteral("*"), true);
}

// ---------------------------------------------------------------------------------------------
// Results files

QString tKorvanePath::GetResultsFile(int32_t aUserID) const
{
  // Ids below 1 warn and give an empty name; callers treat an empty name as "no such file".
  kvAssert(aUserID >= 1, OSFormat("_WARNINTERNAL_tKorvanePath.GetResultsFile: aUserID:%d", {aUserID}));
  if (aUserID < 1)
    return {};  // no file name for an id that names no user
  const QString folder = ResultsFolder();
  // Making the file name also creates the results folder.
  OSForceDirectories(folder);
  QString id = QString::number(aUserID);
  // Pads to at least three digits: 5 becomes "Res005.da6", 42 "Res042.da6", and 123 stays
  // "Res123.da6".
  if (aUserID < 10)
    id.prepend(QLatin1Char('0'));
  if (aUserID < 100)
    id.prepend(QLatin1Char('0'));
  return folder + QStringLiteral("Res") + id + QStringLiteral(".da6");
}

bool tKorvanePath::DeleteResultsFile(int32_t aUserID)
{
  const QString file = GetResultsFile(aUserID);
  // An id that names no user has nothing to delete, which counts as success.
  if (file.isEmpty())
    return true;
  if (QFileInfo::exists(file))
    QFile::remove(file);
  QString twin = file;
  // The twin file has the same name with ".da8" in place of ".da6"; it is removed too, but only
  // the ".da6" file decides success.
  twin.replace(twin.size() - 4, 4, QStringLiteral(".da8"));
  if (QFileInfo::exists(twin))
    QFile::remove(twin);
  // The alert appears only when the ".da6" file survived its removal.
  if (!QFileInfo::exists(file))
    return true;
  OSShowMessageHint(tOSMessageType::omtAlert, OSFormat(DeleteResultsFileErrorText(), {aUserID}), QString());
  return false;
}

// ---------------------------------------------------------------------------------------------
// Import of the previous major version

bool tKorvanePath::ImportDataFilesV6toV7(const QString& aFromV6DataPath)
{
  if (aFromV6DataPath.isEmpty() || fSharedRootFolder.isEmpty())
    return false;
  const QString source = WithSlash(aFromV6DataPath);
  const QString data = fSharedRootFolder + QLatin1String(cDataFolder);

  // Tries "Data.bak", then "Data.bak2", "Data.bak3" and so on until the name is free, so earlier
  // backups are never overwritten.
  QString backup = fSharedRootFolder + QStringLiteral("Data.bak");
  for (int n = 2; QFileInfo::exists(backup); ++n)
    backup = fSharedRootFolder + QStringLiteral("Data.bak") + QString::number(n);
  backup = WithSlash(backup);

  // The live Data contents are moved out first, so the copies below fill an empty folder; nothing
  // has been copied yet if this fails.
  if (!OSMoveFiles(data, backup, QStringLiteral("*"), true)) {
    OSShowMessageHint(tOSMessageType::omtAlert, QStringLiteral("Import failed: error making backup of existing files"),
                      QString());
    return false;
  }

  try {
    ImportCopy(source + QStringLiteral("Chord.da6"), ChordFile());
    // The old common file keeps its old name beside the data, and the new-format common file
    // starts empty.
    ImportCopy(source + QStringLiteral("Common.da6"), CommonFileV6());
    ImportCreateEmpty(CommonFile());
    ImportCopy(source + QStringLiteral("Userindx.da6"), UserIndexFile());
    // The old results index is deleted so that it is not used with the imported results.
    if (QFileInfo::exists(ResultsIndexFile()) && !QFile::remove(ResultsIndexFile()))
      throw std::runtime_error(("Unable to delete " + ResultsIndexFile()).toStdString());
    // The class file of the shared root (the account's cache is not known at shutdown).
    ImportCopy(source + QStringLiteral("Class.da6"), data + QStringLiteral("Class.da6"));
    // Only files matching the masks are copied, so other files in the old Results and Users
    // folders are not imported.
    if (!OSCopyFiles(source + QStringLiteral("Results/"), ResultsFolder(), QStringLiteral("Res*.da6"), false))
      throw std::runtime_error("Unable to copy the results files");
    if (!OSCopyFiles(source + QStringLiteral("Users/"), UsersFolder(), QStringLiteral("User*.da6"), false))
      throw std::runtime_error("Unable to copy the user files");
    ImportCopy(source + QStringLiteral("SongDatabase/songdatabase.db"), SongDatabaseFile());

    // The installation keeps its own client id.
    const QString confactBackup = backup + QStringLiteral("Confact.da6");
    // The client id file comes from the backup of this installation, not from the old version's
    // data.
    if (!QFileInfo(confactBackup).isFile() || !OSCopyFile(confactBackup, ConfactFile(), true))
      throw std::runtime_error(("Unable to restore " + ConfactFile()).toStdString());
    ImportCreateEmpty(SettingFile());
    return true;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tKorvanePath.ImportDataFilesV6toV7"), e);
    // The rollback empties Data and moves the backup back into it, so after a failed import the
    // folder holds what it held before.
    OSDeleteFiles(data, QStringLiteral("*"), true);
    OSMoveFiles(backup, data, QStringLiteral("*"), true);
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Paths

QString tKorvanePath::LanguageFolder() const
{
  // Program-relative folders depend on fProgramFolder, which Init fills from the executable's
  // location.
  return fProgramFolder + QStringLiteral("Language/");
}
QString tKorvanePath::CoursesFolder() const
{
  return fProgramFolder + QStringLiteral("Courses/");
}
QString tKorvanePath::MediaFolder() const
{
  return fProgramFolder + QStringLiteral("Media/");
}

QString tKorvanePath::GetDefaultDataPath()
{
  // The default root is the system's common data folder plus a fixed version folder, with a
  // warning and an empty result when the system gives none.
  const QString common = CommonAppDataFolder();
  kvAssert(!common.isEmpty(), "_WARNINTERNAL_tKorvanePath.GetDefaultDataPath: Error getting Common AppData path");
  if (common.isEmpty())
    return {};
  return common + QLatin1String(cVersionFolder);
}

QStringList tKorvanePath::GetDefaultDataPathV6()
{
  const QString common = CommonAppDataFolder();
  kvAssert(!common.isEmpty(), "_WARNINTERNAL_tKorvanePath.GetDefaultDataPathV6: Error getting Common AppData path");
  if (common.isEmpty())
    return {};
  // A list with one candidate for the previous version's data.
  return {common + QLatin1String(cVersionFolderV6)};
}

QString tKorvanePath::UserIndexFile() const
{
  return fSharedRootFolder + QStringLiteral("Data/Userindx.da6");
}
QString tKorvanePath::ResultsIndexFile() const
{
  return fSharedRootFolder + QStringLiteral("Data/Results/Userindx.re6");
}
QString tKorvanePath::ResultsFolder() const
{
  return fSharedRootFolder + QStringLiteral("Data/Results/");
}
QString tKorvanePath::UsersFolder() const
{
  return fSharedRootFolder + QStringLiteral("Data/Users/");
}
QString tKorvanePath::ChordFile() const
{
  return fSharedRootFolder + QStringLiteral("Data/Chord.da7");
}
QString tKorvanePath::CommonFile() const
{
  return fSharedRootFolder + QStringLiteral("Data/Common.da7");
}
QString tKorvanePath::CommonFileV6() const
{
  return fSharedRootFolder + QStringLiteral("Data/Common.da6");
}
QString tKorvanePath::SettingFile() const
{
  return fSharedRootFolder + QStringLiteral("Data/Setting.da6");
}
QString tKorvanePath::ConfactFile() const
{
  return fSharedRootFolder + QStringLiteral("Data/Confact.da6");
}
QString tKorvanePath::LiveInfoFile() const
{
  return fSharedRootFolder + QStringLiteral("Data/LiveInfo.da7");
}
QString tKorvanePath::DeveloperSettingsFile() const
{
  return fSharedRootFolder + QStringLiteral("Data/DeveloperSettings.txt");
}
QString tKorvanePath::SongDatabaseFile() const
{
  return fSharedRootFolder + QStringLiteral("Data/SongDatabase/songdatabase.db");
}
QString tKorvanePath::ReportTemplatesFolder() const
{
  return fSharedRootFolder + QStringLiteral("ReportTemplates/");
}
QString tKorvanePath::BrandingFile() const
{
  return fSharedRootFolder + QStringLiteral("Branding.png");
}
QString tKorvanePath::DownloadsFolder() const
{
  return fSharedRootFolder + QStringLiteral("Downloads/");
}
QString tKorvanePath::DownloadInfoFile() const
{
  return fSharedRootFolder + QStringLiteral("Downloads/DownloadsInfo.csv");
}
QString tKorvanePath::DynamicContentFolder() const
{
  return fSharedRootFolder + QStringLiteral("DynamicContent/");
}
QString tKorvanePath::DynamicContentSoundfontFolder() const
{
  return fSharedRootFolder + QStringLiteral("DynamicContent/Soundfonts/");
}

QString tKorvanePath::GetCloudCacheFolderPath() const
{
  // Warns and returns empty while no account is logged in; ClassFile, AssignmentFile and every
  // other cache file path are then empty too.
  kvAssert(!fCloudAccountName.isEmpty(),
           "_WARNINTERNAL_tKorvanePath.GetCloudCacheFolderPath: CloudAccountName not set");
  if (fCloudAccountName.isEmpty())
    return {};
  return fSharedRootFolder + QStringLiteral("CloudCache/") + fCloudAccountFolder + QLatin1Char('/');
}

QString tKorvanePath::GetCloudCacheFilePath(const QString& aFileName) const
{
  const QString folder = GetCloudCacheFolderPath();
  return folder.isEmpty() ? QString() : folder + aFileName;
}

QString tKorvanePath::ClassFile() const
{
  return GetCloudCacheFilePath(QStringLiteral("Class.da6"));
}
QString tKorvanePath::AssignmentFile() const
{
  return GetCloudCacheFilePath(QStringLiteral("Assignment.da7"));
}

QString tKorvanePath::TempFolder()
{
  // Created once on first use and reused until Init clears it.
  if (fTemp.isEmpty()) {
    // A folder of our own, so that nobody else can place or read files under the names we use.
    fTempDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvane-XXXXXX"));
    // QTemporaryDir replaces the "XXXXXX" with unique characters and creates the folder. fTempDir
    // keeps it alive, and by default QTemporaryDir removes it when destroyed.
    if (fTempDir->isValid())
      fTemp = WithSlash(fTempDir->path());
    else {
      fTempDir.reset();
      // The fallback is a "Temp" folder in the cache location; if that also fails, the result
      // stays empty and callers get bare file names.
      const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
      if (!cache.isEmpty() && OSForceDirectories(cache + QStringLiteral("/Temp")))
        fTemp = cache + QStringLiteral("/Temp/");
    }
  }
  return fTemp;
}

QString tKorvanePath::GetTempCourseLibraryFile(const QString& aIdText)
{
  // The id is made valid as a file name before it is joined, so separators in it cannot lead
  // outside the temporary folder.
  return TempFolder() + QStringLiteral("KVTsongdata_") + OSMakeValidFileName(aIdText, -1) + QStringLiteral(".db");
}
