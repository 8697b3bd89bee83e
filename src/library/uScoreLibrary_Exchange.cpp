// Score database exchange: import from and export to other database files through ATTACH (rows
// are copied by one statement, no score is decoded), the removed-scores file and the update of
// the user's database from the factory database.

#include "library/uScoreLibrary_Database.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// The aliases under which the other file is attached; each exchange uses its own and detaches it
// before returning.
const QString cImportAlias = QStringLiteral("srcdb");
const QString cExportAlias = QStringLiteral("dstdb");
// Every copied column except the row id, so SQLite gives each imported row a new row id in the
// library's table.
const QString cImportColumns = QStringLiteral(
    "ModTime, Author, Composer, Title, Category, KeySignature, ScaleMode, Tempo, TimeSignature, BarCount, "
    "VoiceCount, EditVoiceIndex, Chords, VoiceList, PlayInSwing, BlobHash");

// Detaches the alias when it leaves scope, also on an exception.
class tDetachGuard
{
public:
  tDetachGuard(tSQLiteScoreLib& aLib, const QString& aAlias) : fLib(aLib), fAlias(aAlias) {}
  // Any exception from the detach is swallowed, because a destructor that throws while another
  // exception unwinds ends the program.
  ~tDetachGuard()
  {
    if (fArmed) {
      try {
        fLib.DetachDatabase(fAlias);
      } catch (...) {
      }
    }
  }
  // Disarms first, so the destructor never detaches a second time, even when this detach throws.
  // Callers use it on the success path so that a failing detach reaches them.
  void Detach()
  {
    fArmed = false;
    fLib.DetachDatabase(fAlias);
  }

private:
  tSQLiteScoreLib& fLib;
  QString fAlias;
  bool fArmed = true;
};

// Canonical paths resolve links but are empty for files that don't exist, so absolute paths are
// compared unless both exist. For example, "lib.db" and "./lib.db" in the same folder match either
// way.
bool SameFile(const QString& aPath1, const QString& aPath2)
{
  const QFileInfo a(aPath1);
  const QFileInfo b(aPath2);
  if (a.exists() && b.exists())
    return a.canonicalFilePath() == b.canonicalFilePath();
  return a.absoluteFilePath() == b.absoluteFilePath();
}

}  // namespace

bool tSQLiteScoreLib::AttachDatabase(const QString& aPath, const QString& aAlias)
{
  const QString sql = QStringLiteral("ATTACH DATABASE '") + QuoteSQLString(aPath) + QStringLiteral("' AS '") + aAlias +
                      QStringLiteral("'");
  // An eSQLite3Error from preparing or stepping is turned into a reported failure with the code
  // SQLITE_ERROR.
  int rc = SQLITE_ERROR;
  try {
    rc = fSQLite3Database->Prepare(sql)->Step();
  } catch (const eSQLite3Error&) {
    rc = SQLITE_ERROR;
  }
  if (rc == SQLITE_DONE)
    return true;
  OSShowMessageHint(tOSMessageType::_omtAlertDebug,
                    QStringLiteral("tSQLiteScoreLib.AttachDatabase: error:") + QString::number(rc) +
                        QStringLiteral("\r\n") + sql,
                    QString());
  return false;
}

bool tSQLiteScoreLib::DetachDatabase(const QString& aAlias)
{
  return fSQLite3Database->Prepare(OSFormat(QStringLiteral("DETACH DATABASE '%s'"), {aAlias}))->Step() == SQLITE_DONE;
}

int tSQLiteScoreLib::ImportDatabase(const QString& aPath)
{
  const QFileInfo info(aPath);
  if (!info.exists() || info.isDir())
    throw ESongDatabaseError(ClassName() + QStringLiteral(".ImportDatabase: ") + aPath + QStringLiteral(" ") +
                             QStringLiteral("does not exist or is a directory."));
  // Taken before the copy so that afterwards only the new rows are read into the cache. For
  // example, with 120 as the highest id, five imported rows numbered 121–125 give
  // ReadScoresFromSQL(121, -1).
  const int64_t maxRowId = GetMaxRowId(fNameMainTable);
  if (!AttachDatabase(aPath, cImportAlias))
    return -1;
  tDetachGuard guard(*this, cImportAlias);
  // INT64_MIN marks "no row came back", which no stored version is expected to equal.
  const int64_t sourceVersion =
      QueryInt64(QStringLiteral("PRAGMA '") + cImportAlias + QStringLiteral("'.user_version"), INT64_MIN);
  if (sourceVersion == INT64_MIN)
    throw ESongDatabaseError(QStringLiteral("xUnable to retrieve the imported database version."));
  // A source of the same or an older version is accepted. A newer one throws, and the guard still
  // detaches the alias.
  if (GetDatabaseVersion() < sourceVersion)
    throw ESongDatabaseError(
        QStringLiteral("xThe imported database version is newer than yours. Please update your copy of Korvane."));
  // NOT EXISTS skips source rows whose BlobHash the library already holds. OR IGNORE drops rows
  // that break a constraint of the main table instead of failing the whole copy.
  const QString sql = OSFormat(QStringLiteral("INSERT OR IGNORE INTO '%0:s' (%1:s) SELECT %1:s FROM '%2:s'.'%0:s' "
                                              "WHERE NOT EXISTS (SELECT 1 FROM %0:s WHERE BlobHash = "
                                              "'%2:s'.'%0:s'.BlobHash)"),
                               {fNameMainTable, cImportColumns, cImportAlias});
  // A failed copy is a failure, never "nothing added": changes() would still count an earlier
  // statement's rows.
  const int rc = fSQLite3Database->Prepare(sql)->Step();
  // Read right after the copy, before any other statement runs.
  const int64_t changes = rc == SQLITE_DONE ? GetChangesCount() : -1;
  // Detached on both the failure and the success path before the cache is touched.
  guard.Detach();
  if (rc != SQLITE_DONE)
    return -1;
  // The cache is read only when rows were actually added.
  if (changes > 0)
    ReadScoresFromSQL(maxRowId + 1, -1);
  return int(changes);
}

bool tSQLiteScoreLib::ExportDatabase(const QString& aPath, const tScoreList& aScoreList, bool aReplaceExisting)
{
  // Never into the library's own file: that would destroy its scores.
  if (SameFile(aPath, fPath))
    return false;
  if (!AttachDatabase(aPath, cExportAlias))
    return false;
  tDetachGuard guard(*this, cExportAlias);
  // An existing Songs table in the target is kept and the export refused unless replacing was
  // asked for.
  if (ObjectExists(fNameMainTable, cExportAlias)) {
    if (!aReplaceExisting)
      return false;
    DropObject(fNameMainTable, cExportAlias);
  }
  // One named parameter per score, so the row ids are bound rather than written into the text. For
  // example, three scores give "rowid IN (@rowid0,@rowid1,@rowid2)".
  QStringList params;
  for (int i = 0; i < aScoreList.Count(); ++i)
    params.append(QStringLiteral("@rowid") + QString::number(i));
  // CREATE TABLE … AS SELECT copies column names and values but not the source table's
  // constraints.
  auto create = fSQLite3Database->Prepare(QStringLiteral("CREATE TABLE '") + cExportAlias + QStringLiteral("'.'") +
                                          fNameMainTable + QStringLiteral("' AS SELECT * FROM '") + fNameMainTable +
                                          QStringLiteral("' WHERE rowid IN (") + params.join(QStringLiteral(",")) +
                                          QStringLiteral(")"));
  for (int i = 0; i < aScoreList.Count(); ++i)
    create->BindInt64(params[i], aScoreList[i]->RowId());
  if (create->Step() != SQLITE_DONE)
    return false;
  // Each statement is released before the next one, so nothing remains open on the attached file
  // when it is detached.
  create.reset();
  // Stamping the library's version lets a later ImportDatabase of this file pass its version
  // check.
  auto stamp = fSQLite3Database->Prepare(QStringLiteral("PRAGMA '") + cExportAlias + QStringLiteral("'.user_version=") +
                                         QString::number(GetDatabaseVersion()));
  if (stamp->Step() != SQLITE_DONE)
    return false;
  stamp.reset();
  guard.Detach();
  return true;
}

std::vector<int64_t> tScoreLibraryBase::ReadIdListFromCSV(const QString& aFilename)
{
  std::vector<int64_t> ids;
  QFile file(aFilename);
  // An unreadable file gives an empty list, so nothing is removed.
  if (!file.open(QIODevice::ReadOnly))
    return ids;
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF)))  // a byte-order mark written by an editor
    text.remove(0, 1);
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    int start = 0;
    // Lines made only of control characters are skipped.
    while (start < line.size() && line[start] < QLatin1Char(' '))
      ++start;
    if (start == line.size())
      continue;
    // Only the first 16 characters are parsed as hexadecimal. A longer line is cut there, and a
    // shorter one must be hex digits only. For example, "4D2" gives 1234.
    const QString digits = line.left(16);
    bool ok = false;
    const uint64_t value = digits.toULongLong(&ok, 16);
    // Signs are refused explicitly, because the number conversion would accept them.
    if (!ok || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
      throw std::invalid_argument(("'" + digits + "' is not a valid integer value").toStdString());
    ids.push_back(static_cast<int64_t>(value));
  }
  return ids;
}

void UpgradeScoreDatabase(tSQLiteScoreLib& aLib, const QString& aUserDatabaseFile, const QString& aFactoryDatabaseFile,
                          const QString& aRemovedScoresFile)
{
  // Without a user database the factory copy becomes it, and the library is never opened.
  if (!OSFileExists(aUserDatabaseFile)) {
    OSCopyFile(aFactoryDatabaseFile, aUserDatabaseFile, false);
    return;
  }
  aLib.Open(false);
  // Each step has its own try, so a failed removal still lets the import run and Close is still
  // reached.
  try {
    aLib.RemoveIDlist(tScoreLibraryBase::ReadIdListFromCSV(aRemovedScoresFile));
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tKorKernel.UpgradeDatafiles: Error upgrading Score Database A"), e);
  }
  try {
    aLib.ImportDatabase(aFactoryDatabaseFile);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tKorKernel.UpgradeDatafiles: Error upgrading Score Database B"), e);
  }
  aLib.Close(false);
}
