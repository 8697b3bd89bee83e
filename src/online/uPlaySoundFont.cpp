/*
 * Installs a downloaded sound bank into the dynamic-content soundfont folder and finds the
 * installed one. The download is first prepared in a staging folder beside that folder: a zip
 * archive is extracted there after every entry name and the stated total size have been checked,
 * and any other file is copied if it is within cMaxInstallBytes. Only when staging succeeds are
 * the old top-level .sf2 files removed and the staged tree moved in, so a failure before that step
 * leaves the installed banks as they were. IsSoundFontInstalled and
 * GetIndividualSoundFontPresetNum then read the installed files' names.
 */
#include "online/uPlaySoundFont.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "online/uDownloadFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace {

// A trailing "/" is dropped before ".staging/" is added, so ".../soundfonts/" gives
// ".../soundfonts.staging/". That is a sibling folder, not one inside the folder being emptied and
// moved into.
QString StagingFolder()
{
  QString folder = gPath.DynamicContentSoundfontFolder();
  if (folder.endsWith(u'/'))
    folder.chop(1);
  return folder + QStringLiteral(".staging/");
}

// Removes every occurrence of aPart, wherever it appears, not only a prefix or suffix.
QString RemoveIgnoringCase(QString aText, const QString& aPart)
{
  aText.remove(aPart, Qt::CaseInsensitive);
  return aText;
}

// Moves every file of aFrom (and its sub-folders) to the same place under aTo, replacing files
// of the same name.
bool MoveTree(const QString& aFrom, const QString& aTo)
{
  // Only files are listed, so empty folders are not recreated under aTo, and the emptied source
  // folders stay behind for the caller to remove.
  QDirIterator it(aFrom, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  const QDir from(aFrom);
  while (it.hasNext()) {
    const QString source = it.next();
    // Plain concatenation, so aTo must end with "/". For example, source "x.staging/a/b.sf2" under
    // aFrom "x.staging/" becomes aTo + "a/b.sf2".
    const QString target = aTo + from.relativeFilePath(source);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
      return false;
    // The old file is removed first because QFile::rename does not overwrite. On any failure,
    // files moved before it stay moved.
    if (QFileInfo::exists(target) && !QFile::remove(target))
      return false;
    if (!QFile::rename(source, target))
      return false;
  }
  return true;
}

}  // namespace

bool tPlaySoundFont::IsSoundFontFileId(const tDownloadFileInfo& aFileInfo)
{
  return aFileInfo.fId == QLatin1String(cSoundFontFileId);
}

// Refuses empty, absolute, backslash, NUL and drive-letter names, as well as empty, "." or ".."
// parts. Only a single trailing "/" (a folder entry) is allowed: "banks/" and "banks/a.sf2" pass,
// while "banks//a.sf2", "../a" and "C:a" fail.
bool tPlaySoundFont::IsSafeArchiveName(const QString& aName)
{
  if (aName.isEmpty() || aName.startsWith(u'/') || aName.contains(u'\\') || aName.contains(QChar(0)))
    return false;
  if (aName.size() >= 2 && aName.at(1) == u':')
    return false;  // a drive letter
  QString name = aName;
  if (name.endsWith(u'/'))
    name.chop(1);
  for (const QString& part : name.split(u'/'))
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
      return false;
  return true;
}

bool tPlaySoundFont::ExtractArchive(const QString& aArchive, const QString& aDestFolder, QString& aError)
{
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(aArchive).constData(), ZIP_RDONLY, &error);
  if (!archive) {
    aError = QStringLiteral("the archive cannot be opened (%1)").arg(error);
    return false;
  }
  // zip_discard closes the archive without writing anything back, on every return path.
  std::unique_ptr<zip_t, void (*)(zip_t*)> guard(archive, [](zip_t* a) { zip_discard(a); });
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  // Every name and the total size are checked before anything is written.
  int64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
      aError = QStringLiteral("entry %1 cannot be read").arg(i);
      return false;
    }
    const QString name = QString::fromUtf8(stat.name);
    if (!IsSafeArchiveName(name)) {
      aError = QStringLiteral("unsafe entry name: ") + name;
      return false;
    }
    // Each size is capped at cMaxInstallBytes + 1 and the sum is checked after every entry, so
    // total stays below about twice the bound and cannot overflow. Entries without a stated size
    // count as zero here and are bounded during extraction.
    if (stat.valid & ZIP_STAT_SIZE)
      total += int64_t(std::min<zip_uint64_t>(stat.size, zip_uint64_t(cMaxInstallBytes) + 1));
    if (total > cMaxInstallBytes) {
      aError = QStringLiteral("the archive holds more than %1 bytes").arg(cMaxInstallBytes);
      return false;
    }
  }
  if (!QDir().mkpath(aDestFolder)) {
    aError = QStringLiteral("the folder cannot be made: ") + aDestFolder;
    return false;
  }
  int64_t written = 0;
  std::vector<char> buffer(64 * 1024);
  for (zip_int64_t i = 0; i < count; ++i) {
    // Names were all checked in the first pass. aDestFolder must end with "/" because the name is
    // simply appended.
    const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    const QString target = aDestFolder + name;
    // A name ending in "/" is a folder entry: only the folder is made.
    if (name.endsWith(u'/')) {
      if (!QDir().mkpath(target)) {
        aError = QStringLiteral("the folder cannot be made: ") + target;
        return false;
      }
      continue;
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
      aError = QStringLiteral("the folder cannot be made: ") + target;
      return false;
    }
    zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
    if (!entry) {
      aError = QStringLiteral("entry cannot be opened: ") + name;
      return false;
    }
    QFile out(target);
    // If the file cannot be opened, the loop is skipped and the entry is reported as not
    // extracted.
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok) {
      const zip_int64_t read = zip_fread(entry, buffer.data(), buffer.size());
      if (read < 0) {
        ok = false;
        break;
      }
      if (read == 0)
        break;
      // written counts across all entries, so the bound applies to the whole archive. Files
      // written before a failure are left in aDestFolder.
      written += read;
      // The stored sizes may lie: the bound holds for what really comes out.
      if (written > cMaxInstallBytes || out.write(buffer.data(), read) != read)
        ok = false;
    }
    zip_fclose(entry);
    if (!ok) {
      aError = QStringLiteral("entry cannot be extracted: ") + name;
      return false;
    }
  }
  return true;
}

// Works only for the soundfont id. The downloaded file must exist, and it is deleted only after a
// successful install.
bool tPlaySoundFont::InstallSoundFont(const tDownloadFileInfo& aFileInfo)
{
  if (!IsSoundFontFileId(aFileInfo))
    return false;
  const QString source = aFileInfo.GetLocalFilepath();
  const QString folder = gPath.DynamicContentSoundfontFolder();
  const QString destination = folder + aFileInfo.GetLocalFilename();
  if (!QFileInfo(source).isFile()) {
    kvWarnInternal(OSFormat(QStringLiteral("tPlaySoundFont.InstallSoundFont: Failed FileId:%s Src:%s Exist:%d Dst:%s "
                                           "Exist:%d"),
                            {aFileInfo.fId, source, 0, destination, int(QFileInfo::exists(destination))}));
    return false;
  }
  const bool destinationExisted = QFileInfo::exists(destination);
  const QString staging = StagingFolder();
  // Clears leftovers from an earlier attempt so that they are not moved in with the new files.
  QDir(staging).removeRecursively();
  bool ok = QDir().mkpath(staging);
  QString error;
  if (ok) {
    if (source.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
      ok = ExtractArchive(source, staging, error);
    } else if (QFileInfo(source).size() > cMaxInstallBytes) {
      ok = false;
      error = QStringLiteral("the file is larger than %1 bytes").arg(cMaxInstallBytes);
    } else {
      // QFile::copy does not overwrite, but the staging folder was emptied just before.
      ok = QFile::copy(source, staging + aFileInfo.GetLocalFilename());
      if (!ok)
        OSShowException(tOSMessageType::omtException, QStringLiteral("OSCopyFile"),
                        std::runtime_error((source + QStringLiteral(" -> ") + destination).toStdString()));
    }
  }
  if (ok) {
    // The new banks are ready: the old ones go, the new ones move in.
    QDir().mkpath(folder);
    const QDir dir(folder);
    // Only .sf2 files at the top level are removed. Other files are kept, and MoveTree replaces
    // any file whose name the staged tree shares.
    for (const QString& name : dir.entryList({QStringLiteral("*.sf2")}, QDir::Files))
      QFile::remove(folder + name);
    ok = MoveTree(staging, folder);
    if (!ok)
      error = QStringLiteral("the files cannot be moved into ") + folder;
  }
  // The staging folder is removed after both success and failure.
  QDir(staging).removeRecursively();
  if (!ok) {
    kvWarnInternal(OSFormat(QStringLiteral("tPlaySoundFont.InstallSoundFont: Copy/Extract Failed FileId:%s Src:%s "
                                           "Exist:%s Dst:%s Exist:%s"),
                            {QString::fromLatin1(cSoundFontFileId), source, QStringLiteral("true"), destination,
                             destinationExisted ? QStringLiteral("true") : QStringLiteral("false")}) +
                   QStringLiteral(" ") + error);
    return false;
  }
  QFile::remove(source);
  OSShowMessageHint(tOSMessageType::omtGeneral,
                    QStringLiteral("The sound bank has been downloaded to use the assignments in this project. Please "
                                   "restart Korvane to complete the update"),
                    QString());
  return true;
}

bool tPlaySoundFont::IsSoundFontInstalled(QString& aPath, QString& aSoundFontName)
{
  aPath.clear();
  aSoundFontName.clear();
  const QString folder = gPath.DynamicContentSoundfontFolder();
  QStringList files;
  // The search includes sub-folders, and sorting the paths makes the first match the same on every
  // run.
  QDirIterator it(folder, {QStringLiteral("play_*.sf2")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  std::sort(files.begin(), files.end());
  for (const QString& file : files) {
    const QFileInfo info(file);
    // The prefix and the extension in any case, the rest exactly.
    QString rest = RemoveIgnoringCase(info.fileName(), QStringLiteral("play_"));
    if (rest.endsWith(QLatin1String(".sf2"), Qt::CaseInsensitive))
      rest = rest.chopped(4) + QStringLiteral(".sf2");
    if (rest == QLatin1String(cDefaultBankName)) {
      // aPath gets the folder holding the match with a trailing "/", and aSoundFontName gets the
      // file name without ".sf2".
      aPath = info.absolutePath() + u'/';
      aSoundFontName = RemoveIgnoringCase(info.fileName(), QStringLiteral(".sf2"));
      return true;
    }
  }
  // The warning is given only when play_*.sf2 files exist but none of them matches.
  if (!files.isEmpty())
    kvWarnInternal(OSFormat(QStringLiteral("tPlaySoundFont.GetSoundFontFileName: result:%s Count:%d Files:%s"),
                            {QStringLiteral("false"), int(files.size()), JoinWithComma(files)}));
  return false;
}

int tPlaySoundFont::GetIndividualSoundFontPresetNum(const QString& aSoundFontName)
{
  // "play_Fluid12.sf2" leaves "12", giving 12. "play_Fluid200" gives -1 because it is out of
  // range, and "play_FluidX" or an empty rest gives -1 because toInt fails.
  const QString rest =
      RemoveIgnoringCase(RemoveIgnoringCase(aSoundFontName, QStringLiteral("play_Fluid")), QStringLiteral(".sf2"));
  bool ok = false;
  const int number = rest.toInt(&ok, 10);
  return ok && number >= 0 && number <= 127 ? number : -1;
}
