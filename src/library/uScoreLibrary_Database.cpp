/*
 * Stores library scores in an SQLite database file and keeps them cached as objects in the
 * inherited score list. tSQLite3DatabaseRestrictedWrapper stands between the library and the
 * connection: while read-only it refuses modifying statements, blob write access and commits, and
 * the read-only flag can change only while no connection is open. Open runs in a fixed order: it
 * locks a file next to the database, connects, checks the stored version, repairs the schema, then
 * loads every row into the cache. Later reads refresh cached scores in place by row id. WriteScore
 * inserts or updates a row and keeps the cache in step, and removals delete rows before trimming
 * the cache and compacting the file.
 */
#include "library/uScoreLibrary_Database.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QCollator>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Raised as ESongDatabaseIOError by the wrapper, and as ESongDatabaseError by the version check
// when an upgrade is needed but the library is read-only.
const QString cReadOnlyRefusal = QStringLiteral("tSQLiteScoreLib: Attempting to modify database in ReadOnly mode.");

// The schema texts of the database, compared with the stored definitions (case ignored).
const QString cSchemaSongs = QStringLiteral(
    "CREATE TABLE 'Songs' (Row INTEGER PRIMARY KEY AUTOINCREMENT,ModTime real NOT NULL, Author text NOT NULL, "
    "Composer text DEFAULT '-', Title text, Category text DEFAULT '-', KeySignature integer, ScaleMode integer, "
    "Tempo integer, TimeSignature integer, BarCount integer, VoiceCount integer, EditVoiceIndex integer, "
    "Chords integer, PlayInSwing integer, VoiceList blob NOT NULL,BlobHash integer)");
// These texts must equal the stored definitions character for character, apart from case, because
// SQLite keeps a CREATE text as it was given. A changed space therefore makes every open rebuild
// the main table or drop and recreate the views.
const QString cSchemaCategories = QStringLiteral("CREATE VIEW 'Categories' AS SELECT DISTINCT Category FROM 'Songs'");
const QString cSchemaComposers = QStringLiteral("CREATE VIEW 'Composers' AS SELECT DISTINCT Composer FROM 'Songs'");

// Columns of the main table that may not be NULL, with the value a rebuilt row gets instead.
struct tRequiredColumn
{
  const char* Name;
  const char* Default;
};
// A listed column that the old table lacks gets its default in every copied row. One it has is
// copied through COALESCE, so a NULL there also becomes the default.
const tRequiredColumn cRequiredColumns[] = {{"ModTime", "0"}, {"Author", "''"}, {"VoiceList", "zeroblob(1)"}};

}  // namespace

// ---------------------------------------------------------------------------------------------
// tSQLite3DatabaseRestrictedWrapper

tSQLite3DatabaseRestrictedWrapper::tSQLite3DatabaseRestrictedWrapper()
    : fSQLite3Database(std::make_unique<tSQLite3Database>())
{}

tSQLite3DatabaseRestrictedWrapper::~tSQLite3DatabaseRestrictedWrapper() = default;

bool tSQLite3DatabaseRestrictedWrapper::IsModifyingStatement(const QString& aSqlStr)
{
  // The first word: after any leading blanks, the run of letters.
  int start = 0;
  while (start < aSqlStr.size() && aSqlStr[start].isSpace())
    ++start;
  int end = start;
  while (end < aSqlStr.size() && aSqlStr[end].isLetter())
    ++end;
  const QString word = aSqlStr.mid(start, end - start);
  static const char* const cModifying[] = {"ALTER",  "COMMIT",  "CREATE",  "DELETE", "DROP",
                                           "INSERT", "REINDEX", "REPLACE", "UPDATE"};
  for (const char* modifying : cModifying)
    if (word.compare(QLatin1String(modifying), Qt::CaseInsensitive) == 0)
      return true;
  return word.compare(QLatin1String("PRAGMA"), Qt::CaseInsensitive) == 0 && aSqlStr.contains(QLatin1Char('='));
}

void tSQLite3DatabaseRestrictedWrapper::RefuseWhileReadOnly() const
{
  if (fReadOnly)
    throw ESongDatabaseIOError(cReadOnlyRefusal);
}

// The check comes before preparing, so a refused statement never reaches the connection.
std::unique_ptr<tSQLite3Statement> tSQLite3DatabaseRestrictedWrapper::Prepare(const QString& aSqlStr)
{
  if (IsModifyingStatement(aSqlStr))
    RefuseWhileReadOnly();
  return fSQLite3Database->Prepare(aSqlStr);
}

std::unique_ptr<tSQLite3BlobHandler> tSQLite3DatabaseRestrictedWrapper::BlobOpen(const QString& aTable,
                                                                                 const QString& aColumn, int64_t aRowID,
                                                                                 bool aWriteAccess)
{
  // Read access to a blob is allowed while read-only; only write access is refused.
  if (aWriteAccess)
    RefuseWhileReadOnly();
  return fSQLite3Database->BlobOpen(aTable, aColumn, aRowID, aWriteAccess);
}

void tSQLite3DatabaseRestrictedWrapper::Commit()
{
  RefuseWhileReadOnly();
  fSQLite3Database->Commit();
}

// Setting the current value is a no-op even on an open database. A real change is allowed only
// while no connection handle exists, because Open chose the lock mode and the schema handling by
// the value it found.
void tSQLite3DatabaseRestrictedWrapper::SetReadOnly(bool aValue)
{
  if (aValue == fReadOnly)
    return;
  if (fSQLite3Database->Handle() != nullptr)
    throw ESongDatabaseError(QStringLiteral("TSQLite3DatabaseReadOnlyDecorator.SetReadOnly: attempting to change "
                                            "ReadOnly property of an opened database!"));
  fReadOnly = aValue;
}

// ---------------------------------------------------------------------------------------------
// tSQLiteScoreLib

tSQLiteScoreLib::tSQLiteScoreLib()
    : fSQLite3Database(std::make_unique<tSQLite3DatabaseRestrictedWrapper>()), fNameMainTable(QStringLiteral("Songs")),
      fSchemaMainTable(cSchemaSongs), fNameCategoriesView(QStringLiteral("Categories")),
      fSchemaCategoriesView(cSchemaCategories), fNameComposersView(QStringLiteral("Composers")),
      fSchemaComposersView(cSchemaComposers)
{
  // ReadOnly must be set before Open to take effect; the constructor starts read-write.
  fSQLite3Database->SetReadOnly(false);
}

tSQLiteScoreLib::~tSQLiteScoreLib()
{
  // Frees the cached scores when the list owns them, closes the connection and releases the lock.
  Close(false);
}

// Guards the database with a lock on a separate file named after it plus ".kv-lock". A reader
// takes a shared lock and a writer an exclusive one, both without waiting. So a writer fails while
// anyone else holds the lock, and a reader fails while a writer does. The descriptor stays open in
// fDBLockFile, since closing it drops the lock.
bool tSQLiteScoreLib::LockDatabaseFile()
{
  const QString lockPath = fPath + QStringLiteral(".kv-lock");
  if (!OSFileExists(lockPath))
    OSCreateEmptyFile(lockPath);
  const QByteArray name = QFile::encodeName(lockPath);
  const bool readOnly = ReadOnly();
  // A writer opens with O_TRUNC and so empties the lock file; only the lock on it matters, never
  // its content.
  const int fd = readOnly ? ::open(name.constData(), O_RDONLY | O_CLOEXEC)
                          : ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  // The zeroed struct leaves l_start and l_len at 0, which locks the whole file.
  struct flock lock = {};
  lock.l_type = readOnly ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  bool locked = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
  if (!locked && errno == EINVAL)  // a kernel without open-file-description locks
    locked = ::flock(fd, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
  if (!locked) {
    ::close(fd);
    return false;
  }
  fDBLockFile = fd;
  return true;
}

// Closing the descriptor releases either kind of lock; -1 marks that none is held.
void tSQLiteScoreLib::ReleaseLockFile()
{
  if (fDBLockFile >= 0)
    ::close(fDBLockFile);
  fDBLockFile = -1;
}

// Steps run in order: drop any previous connection with the cache kept, lock, connect, check the
// version, repair the schema, then load every row. If the stored version is newer than the class,
// the database is closed with its cache cleared and False is answered.
bool tSQLiteScoreLib::Open(bool aKeepCache)
{
  try {
    Close(true);
    // No path: nothing to open (and no lock file next to nothing).
    if (fPath.isEmpty() || !LockDatabaseFile())
      return false;
    fSQLite3Database->Open(fPath);
    if (fSQLite3Database->Handle() == nullptr) {
      ReleaseLockFile();
      return false;
    }
    if (CheckDatabaseVersion() < 0) {
      Close(false);
      return false;
    }
    // Its result is not needed here: CheckSchema throws when the schema cannot be made right.
    CheckSchema();
    if (!aKeepCache)
      fScoreList->Clear();
    // With the cache kept, existing score objects are refreshed in place by row id, so pointers
    // held elsewhere stay valid.
    ReadScoresFromSQL(-1, -1);
    return true;
  } catch (const eSQLite3Error&) {
    fSQLite3Database->Close();
    ReleaseLockFile();
    return false;
  } catch (...) {
    // Other errors pass on, but never with the lock or the connection still held.
    fSQLite3Database->Close();
    ReleaseLockFile();
    throw;
  }
}

// An error while closing the connection is shown and swallowed, so the lock is released in every
// case.
void tSQLiteScoreLib::Close(bool aKeepCache)
{
  if (!aKeepCache)
    fScoreList->Clear();
  try {
    fSQLite3Database->Close();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal,
                    QStringLiteral("tSQLiteScoreLib.Close: fSQLite3Database.Close failed"), e);
  }
  ReleaseLockFile();
}

// Answers the first column of the first row, or aNoRow when the statement gives no row.
int64_t tSQLiteScoreLib::QueryInt64(const QString& aSql, int64_t aNoRow)
{
  auto statement = fSQLite3Database->Prepare(aSql);
  if (statement->Step() != SQLITE_ROW)
    return aNoRow;
  return statement->ColumnInt64(0);
}

int tSQLiteScoreLib::GetTotalCount()
{
  return int(QueryInt64(QStringLiteral("SELECT COUNT(rowid) FROM '") + fNameMainTable + QStringLiteral("'"), -1));
}

// aWord is quoted and is therefore counted as a string constant. The result is the view's row
// count whatever aWord holds.
int tSQLiteScoreLib::CountRows(const QString& aWord, const QString& aView)
{
  return int(QueryInt64(
      QStringLiteral("SELECT COUNT('") + aWord + QStringLiteral("') FROM '") + aView + QStringLiteral("'"), -1));
}

int tSQLiteScoreLib::CategoriesCount()
{
  return CountRows(QStringLiteral("Categories"), fNameCategoriesView);
}

int tSQLiteScoreLib::ComposersCount()
{
  return CountRows(QStringLiteral("Composer"), fNameComposersView);
}

int tSQLiteScoreLib::ReadColumn(const QString& aColumn, const QString& aView, QStringList& aList)
{
  auto statement = fSQLite3Database->Prepare(QStringLiteral("SELECT ") + aColumn + QStringLiteral(" FROM '") + aView +
                                             QStringLiteral("'"));
  int rows = 0;
  while (statement->Step() == SQLITE_ROW) {
    aList.append(statement->ColumnText(0));
    ++rows;
  }
  return rows;
}

// Sorts with a case-insensitive collator of the current locale. The count returned is the number
// of rows read, and the previous contents of the list are replaced.
int tSQLiteScoreLib::ReadCategories(QStringList* aCategoriesList)
{
  if (aCategoriesList == nullptr)
    throw ESongDatabaseError(ClassName() + QStringLiteral(".ReadCategories: aCategoriesList not assigned"));
  QStringList categories;
  const int rows = ReadColumn(QStringLiteral("Category"), fNameCategoriesView, categories);
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(categories.begin(), categories.end(),
            [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  aCategoriesList->clear();
  aCategoriesList->append(categories);
  return rows;
}

// Unlike ReadCategories, the composers come unsorted, in the view's order.
int tSQLiteScoreLib::ReadComposers(QStringList* aComposersList)
{
  if (aComposersList == nullptr)
    throw ESongDatabaseError(ClassName() + QStringLiteral(".ReadComposers: aComposersList not assigned"));
  aComposersList->clear();
  return ReadColumn(QStringLiteral("Composer"), fNameComposersView, *aComposersList);
}

// Doubles each single quote for use inside a '...' SQL literal: it's becomes it''s. Every other
// character passes unchanged.
QString tSQLiteScoreLib::QuoteSQLString(const QString& aText)
{
  QString quoted = aText;
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  return quoted;
}

// VACUUM rebuilds the database file so that the space of deleted rows is returned; it runs after
// removals.
void tSQLiteScoreLib::CompactDatabase()
{
  auto statement = fSQLite3Database->Prepare(QStringLiteral("VACUUM;"));
  kvAssert(statement->Step() == SQLITE_DONE, "VACUUM failed");
}

// ---- version and schema ----

int32_t tSQLiteScoreLib::GetDatabaseVersion()
{
  return int32_t(QueryInt64(QStringLiteral("PRAGMA user_version"), 0));
}

int64_t tSQLiteScoreLib::GetChangesCount()
{
  return QueryInt64(QStringLiteral("SELECT changes()"), -1);
}

// An empty table name means the main table.
int64_t tSQLiteScoreLib::GetMaxRowId(const QString& aTable)
{
  const QString table = aTable.isEmpty() ? fNameMainTable : aTable;
  return QueryInt64(QStringLiteral("SELECT max(rowid) FROM '") + table + QStringLiteral("'"), -1);
}

int64_t tSQLiteScoreLib::GetMinRowId(const QString& aTable)
{
  const QString table = aTable.isEmpty() ? fNameMainTable : aTable;
  return QueryInt64(QStringLiteral("SELECT min(rowid) FROM '") + table + QStringLiteral("'"), -1);
}

// The name is matched without regard to case, in the sqlite_master of the schema aSchema, such as
// 'main'.
bool tSQLiteScoreLib::ObjectExists(const QString& aName, const QString& aSchema)
{
  auto statement = fSQLite3Database->Prepare(QStringLiteral("SELECT name FROM '") + aSchema +
                                             QStringLiteral("'.sqlite_master WHERE name='") + aName +
                                             QStringLiteral("' COLLATE NOCASE"));
  return statement->Step() == SQLITE_ROW;
}

QString tSQLiteScoreLib::GetObjectType(const QString& aName, const QString& aSchema)
{
  auto statement = fSQLite3Database->Prepare(QStringLiteral("SELECT type FROM '") + aSchema +
                                             QStringLiteral("'.sqlite_master WHERE name='") + aName +
                                             QStringLiteral("' COLLATE NOCASE"));
  return statement->Step() == SQLITE_ROW ? statement->ColumnText(0) : QString();
}

// Compares the whole definition text from the main schema's sqlite_master with aSchemaText, case
// ignored. False when no such object exists.
bool tSQLiteScoreLib::IsSchemaEqual(const QString& aName, const QString& aSchemaText)
{
  auto statement = fSQLite3Database->Prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='") + aName +
                                             QStringLiteral("' COLLATE NOCASE"));
  if (statement->Step() != SQLITE_ROW)
    return false;
  return statement->ColumnText(0).compare(aSchemaText, Qt::CaseInsensitive) == 0;
}

// The object's own type fills the statement, for example "DROP view 'main'.'Categories'".
void tSQLiteScoreLib::DropObject(const QString& aName, const QString& aSchema)
{
  auto statement =
      fSQLite3Database->Prepare(QStringLiteral("DROP ") + GetObjectType(aName, aSchema) + QStringLiteral(" '") +
                                aSchema + QStringLiteral("'.'") + aName + QStringLiteral("'"));
  statement->Step();
}

// Brings an existing main table to the current schema and keeps its rows. The old table is renamed
// to Songs_kvrebuild, the new one is created from fSchemaMainTable, the columns both share are
// copied over, and the old table is dropped. It runs inside DoAssureSchema's transaction, so a
// failed step rolls all of it back.
void tSQLiteScoreLib::RebuildMainTable()
{
  const QString oldName = fNameMainTable + QStringLiteral("_kvrebuild");
  auto step = [&](const QString& aSql) {
    auto statement = fSQLite3Database->Prepare(aSql);
    const int rc = statement->Step();
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
      throw ESongDatabaseError(QStringLiteral("tSQLiteScoreLib.CheckSchema: rebuilding the table failed: ") + aSql);
  };
  auto columnsOf = [&](const QString& aTable) {
    QStringList columns;
    auto statement = fSQLite3Database->Prepare(QStringLiteral("PRAGMA table_info('") + aTable + QStringLiteral("')"));
    while (statement->Step() == SQLITE_ROW)
      columns.append(statement->ColumnText(1));
    return columns;
  };
  step(QStringLiteral("ALTER TABLE '") + fNameMainTable + QStringLiteral("' RENAME TO '") + oldName +
       QStringLiteral("'"));
  step(fSchemaMainTable);
  const QStringList oldColumns = columnsOf(oldName);
  QStringList targets;
  QStringList sources;
  // Example: an old table without BlobHash but with ModTime gives no BlobHash target, so the new
  // column stays NULL, and ModTime is copied as COALESCE(ModTime, 0). A missing Author column is
  // filled with ''.
  for (const QString& column : columnsOf(fNameMainTable)) {
    const bool present = oldColumns.contains(column, Qt::CaseInsensitive);
    const tRequiredColumn* required = nullptr;
    for (const tRequiredColumn& r : cRequiredColumns)
      if (column.compare(QLatin1String(r.Name), Qt::CaseInsensitive) == 0)
        required = &r;
    if (!present && required == nullptr)
      continue;
    targets.append(column);
    if (required == nullptr)
      sources.append(column);
    else if (present)
      sources.append(QStringLiteral("COALESCE(") + column + QStringLiteral(", ") + QLatin1String(required->Default) +
                     QStringLiteral(")"));
    else
      sources.append(QLatin1String(required->Default));
  }
  step(QStringLiteral("INSERT INTO '") + fNameMainTable + QStringLiteral("' (") + targets.join(QStringLiteral(", ")) +
       QStringLiteral(") SELECT ") + sources.join(QStringLiteral(", ")) + QStringLiteral(" FROM '") + oldName +
       QStringLiteral("'"));
  step(QStringLiteral("DROP TABLE '") + oldName + QStringLiteral("'"));
}

// Makes one object match its schema text within one transaction. A differing view is dropped and
// created again. A differing main table is rebuilt, but left as it is while read-only. A missing
// object is created. The transaction is committed only when something changed, otherwise rolled
// back, and any error rolls back and passes on. While read-only, dropping a view is refused by the
// wrapper's DROP check.
bool tSQLiteScoreLib::DoAssureSchema(const QString& aName, const QString& aSchemaText)
{
  const QString main = QStringLiteral("main");
  fSQLite3Database->BeginTransaction();
  bool changed = false;
  try {
    if (ObjectExists(aName, main) && !IsSchemaEqual(aName, aSchemaText)) {
      if (aName.compare(fNameMainTable, Qt::CaseInsensitive) != 0) {
        DropObject(aName, main);
        changed = true;
      } else if (!ReadOnly()) {
        RebuildMainTable();
        changed = true;
      }
    }
    if (!ObjectExists(aName, main)) {
      // While read-only an absent object cannot be created, so the open fails.
      if (ReadOnly())
        throw ESongDatabaseError(QStringLiteral("tSQLiteScoreLib.DoAssureSchema: Invalid database schema! Unable to "
                                                "correct schema as the database is ReadOnly."));
      auto statement = fSQLite3Database->Prepare(aSchemaText);
      if (statement->Step() == SQLITE_DONE)
        changed = true;
    }
  } catch (...) {
    fSQLite3Database->Rollback();
    throw;
  }
  if (changed)
    fSQLite3Database->Commit();
  else
    fSQLite3Database->Rollback();
  return changed;
}

// All three checks run even when an earlier one changes nothing. The result is True only when each
// of them changed something.
bool tSQLiteScoreLib::CheckSchema()
{
  const bool table = DoAssureSchema(fNameMainTable, fSchemaMainTable);
  const bool categories = DoAssureSchema(fNameCategoriesView, fSchemaCategoriesView);
  const bool composers = DoAssureSchema(fNameComposersView, fSchemaComposersView);
  return table && categories && composers;
}

// Raises the stored version by exactly one step.
void tSQLiteScoreLib::IncrementDatabaseVersionInfo(int32_t aStoredVersion)
{
  kvAssert(aStoredVersion < fClassVersion,
           "tSQLiteScoreLib.IncrementDatabaseVersionInfo: database version beyond current class version");
  auto statement =
      fSQLite3Database->Prepare(QStringLiteral("PRAGMA user_version = ") + QString::number(aStoredVersion + 1));
  if (statement->Step() != SQLITE_DONE)
    throw ESongDatabaseError(QStringLiteral("xFailed to upgrade database version info."));
}

// Answers 0 when the stored version equals the class version, and -1 when it is newer, which Open
// refuses. An older version is raised by one step and 1 is answered. A negative stored version is
// rejected, and so is any upgrade while read-only.
int tSQLiteScoreLib::CheckDatabaseVersion()
{
  const int32_t stored = GetDatabaseVersion();
  if (stored == fClassVersion)
    return 0;
  if (stored > fClassVersion)
    return -1;
  if (ReadOnly())
    throw ESongDatabaseError(cReadOnlyRefusal);
  if (stored < 0)
    throw ESongDatabaseError(QStringLiteral("xTrying to upgrade to version 1 from version older than 0!"));
  IncrementDatabaseVersionInfo(stored);
  return 1;
}

// ---- rows ----

int tSQLiteScoreLib::ReadScoresFromSQL(int64_t aFromRow, int64_t aToRow)
{
  // -1 for either bound stands for the table's smallest or largest row id, so (-1, -1) reads every
  // row.
  const int64_t fromRow = aFromRow == -1 ? GetMinRowId(fNameMainTable) : aFromRow;
  const int64_t toRow = aToRow == -1 ? GetMaxRowId(fNameMainTable) : aToRow;
  // The column order fixes the indexes read below: 0 rowid, 1 ModTime, 2 Author, 3 Composer, 4
  // Title, 5 Category, 6 KeySignature, 7 ScaleMode, 8 Tempo, 9 TimeSignature, 10 Chords, 12
  // BlobHash, 13 VoiceCount, 14 BarCount.
  auto statement = fSQLite3Database->Prepare(
      QStringLiteral("SELECT rowid, ModTime, Author, Composer, Title, Category, KeySignature, ScaleMode, Tempo, "
                     "TimeSignature, Chords, PlayInSwing, BlobHash, VoiceCount, BarCount FROM '") +
      fNameMainTable + QStringLiteral("' WHERE rowid BETWEEN @fromrow AND @torow"));
  statement->BindInt64(QStringLiteral("@fromrow"), fromRow);
  statement->BindInt64(QStringLiteral("@torow"), toRow);
  // The cached scores by row id (a re-open refreshes them in place).
  std::unordered_map<int64_t, tLibScore*> cached;
  cached.reserve(size_t(fScoreList->Count()));
  for (tLibScore* score : *fScoreList)
    cached.emplace(score->RowId(), score);  // the first of equal row ids, as a list search finds
  int added = 0;
  while (statement->Step() == SQLITE_ROW) {
    // A scale code outside the enum's range becomes roUnknown, and a time-signature code outside
    // 0..17 becomes tsNotSet, so a row with such values still loads.
    const int32_t scaleCode = statement->ColumnInt(7);
    const tScaleMode scaleMode = scaleCode >= 0 && scaleCode < EnumCount<tScaleMode>()
                                     ? EnumFromOrd<tScaleMode>(scaleCode)
                                     : tScaleMode::roUnknown;
    const int32_t timeCode = statement->ColumnInt(9);
    const tTimeSignatureIndex timeSignature =
        timeCode >= 0 && timeCode <= 17 ? TimeSignatureFromV6(timeCode) : tTimeSignatureIndex::tsNotSet;
    auto score = std::make_unique<tLibScore>(
        statement->ColumnText(2), statement->ColumnText(3), statement->ColumnText(4), statement->ColumnText(5),
        statement->ColumnInt(6), scaleMode, statement->ColumnInt(8), timeSignature, statement->ColumnInt(10) != 0,
        statement->ColumnInt(13), statement->ColumnInt(14));
    const int64_t rowId = statement->ColumnInt64(0);
    score->SetRowId(rowId);
    score->SetTimeStamp(statement->ColumnDouble(1));
    {
      // The blob is read through incremental blob access, not through the SELECT. A blob larger
      // than cMaxBlobBytes is only reported, and the score keeps an empty blob.
      auto blob = fSQLite3Database->BlobOpen(fNameMainTable, QStringLiteral("VoiceList"), rowId, false);
      const int size = blob->Bytes();
      if (size > cMaxBlobBytes) {
        kvWarnInternal(OSFormat(
            QStringLiteral("tSQLiteScoreLib.ReadScoresFromSQL: blob of row %d too large (%d bytes)"), {rowId, size}));
      } else {
        QByteArray bytes(size, Qt::Uninitialized);
        blob->Read(bytes.data(), size, 0);
        score->SetBlobBytes(bytes);
      }
    }
    // BlobHash is stored as a signed 32-bit integer, and the cast restores the bits: 0x80000001 is
    // written as -2147483647 and read back as 0x80000001.
    score->SetBlobHash(static_cast<uint32_t>(statement->ColumnInt(12)));
    // A cached score of the same row takes the fresh values through Assign, which also drops its
    // decoded score. Only scores new to the cache count in the result.
    if (const auto it = cached.find(rowId); it != cached.end()) {
      it->second->Assign(*score);
    } else {
      tLibScore* addedScore = score.get();
      fScoreList->Add(std::move(score));
      cached.emplace(rowId, addedScore);
      ++added;
    }
  }
  return added;
}

// Inserts a score that has no row (RowId -1), otherwise updates its row. With aUpdateID the hash
// is recomputed from the blob and the time stamp set to now, which gives a new unique id; without
// it both stay. An empty blob always gets hash 0.
bool tSQLiteScoreLib::WriteScore(tLibScore* aScore, bool aUpdateID)
{
  if (aScore == nullptr)
    return false;
  const QByteArray blob = aScore->BlobBytes();
  const uint32_t hash = blob.isEmpty() ? 0 : (aUpdateID ? tLibScore::HashBlob(blob) : aScore->BlobHash());
  const double oldTimeStamp = aScore->TimeStamp();
  if (aUpdateID)
    aScore->SetTimeStamp(gClock().Now());
  // An empty category or composer becomes "-", the schema's default.
  if (aScore->Category().isEmpty())
    aScore->SetCategory(QStringLiteral("-"));
  if (aScore->Composer().isEmpty())
    aScore->SetComposer(QStringLiteral("-"));

  const bool insert = aScore->RowId() == -1;
  QString sql;
  // Text columns go in as quoted literals and the other columns as bound parameters. An insert
  // stores fDefaultAuthor as Author, an update stores the score's Creator.
  if (insert) {
    sql = QStringLiteral("INSERT INTO ") + fNameMainTable + QStringLiteral(" (Author, ") +
          QStringLiteral("Composer, ") + QStringLiteral("Title, ") + QStringLiteral("Category, ") +
          QStringLiteral("KeySignature, ScaleMode, Tempo, TimeSignature, BarCount, VoiceCount, EditVoiceIndex, "
                         "Chords, PlayInSwing, ") +
          QStringLiteral("VoiceList, BlobHash, ModTime) ") + QStringLiteral("VALUES ('") +
          QuoteSQLString(fDefaultAuthor) + QStringLiteral("', ") + QStringLiteral("'") +
          QuoteSQLString(aScore->Composer()) + QStringLiteral("', ") + QStringLiteral("'") +
          QuoteSQLString(aScore->Title()) + QStringLiteral("', ") + QStringLiteral("'") +
          QuoteSQLString(aScore->Category()) + QStringLiteral("', ") +
          QStringLiteral("@KeySignature, @ScaleMode, @Tempo, @TimeSignature, @BarCount, @VoiceCount, ") +
          QStringLiteral("@EditVoiceIndex, @Chords, @PlayInSwing,  @VoiceList, @BlobHash, @ModTime") +
          QStringLiteral(")");
  } else {
    sql = QStringLiteral("UPDATE '") + fNameMainTable + QStringLiteral("' SET ") + QStringLiteral("Author='") +
          QuoteSQLString(aScore->Creator()) + QStringLiteral("', ") + QStringLiteral("Composer='") +
          QuoteSQLString(aScore->Composer()) + QStringLiteral("', ") + QStringLiteral("Title='") +
          QuoteSQLString(aScore->Title()) + QStringLiteral("', ") + QStringLiteral("Category='") +
          QuoteSQLString(aScore->Category()) + QStringLiteral("', ") +
          QStringLiteral("KeySignature=@KeySignature, ScaleMode=@ScaleMode, ") +
          QStringLiteral("Tempo=@Tempo, TimeSignature=@TimeSignature, BarCount=@BarCount, VoiceCount=@VoiceCount, ") +
          QStringLiteral("EditVoiceIndex=@EditVoiceIndex, Chords=@Chords, PlayInSwing=@PlayInSwing, ModTime=@ModTime");
    // An update with an empty blob leaves the stored VoiceList and BlobHash untouched.
    if (!blob.isEmpty())
      sql += QStringLiteral(", VoiceList=@VoiceList, BlobHash=@BlobHash");
    sql += QStringLiteral(" WHERE rowid = ") + QString::number(aScore->RowId());
  }

  bool written = false;
  try {
    auto statement = fSQLite3Database->Prepare(sql);
    if (!blob.isEmpty()) {
      statement->BindBlob(QStringLiteral("@VoiceList"), blob.constData(), int(blob.size()));
      statement->BindInt(QStringLiteral("@BlobHash"), static_cast<int32_t>(hash));
    } else if (insert) {
      statement->BindZeroBlob(QStringLiteral("@VoiceList"), 1);
      statement->BindInt(QStringLiteral("@BlobHash"), 0);
    }
    statement->BindInt(QStringLiteral("@KeySignature"), aScore->Key());
    statement->BindInt(QStringLiteral("@ScaleMode"), Ord(aScore->ScaleMode()));
    statement->BindInt(QStringLiteral("@Tempo"), aScore->Tempo());
    // tsNotSet is stored as 0.
    statement->BindInt(QStringLiteral("@TimeSignature"), aScore->TimeSignature() == tTimeSignatureIndex::tsNotSet
                                                             ? 0
                                                             : TimeSignatureToV6(aScore->TimeSignature()));
    statement->BindInt(QStringLiteral("@BarCount"), aScore->BarCount());
    statement->BindInt(QStringLiteral("@VoiceCount"), aScore->VoiceCount());
    statement->BindInt(QStringLiteral("@EditVoiceIndex"), aScore->EditVoiceIndex());
    statement->BindInt(QStringLiteral("@Chords"), aScore->Chords() ? 1 : 0);
    statement->BindInt(QStringLiteral("@PlayInSwing"), int32_t(aScore->PlayInSwing().Bits()));
    statement->BindDouble(QStringLiteral("@ModTime"), aScore->TimeStamp());
    written = statement->Step() == SQLITE_DONE;
    statement->ClearBindings();
  } catch (...) {
    // Restoring the old time stamp keeps the score's unique id unchanged when the write throws.
    aScore->SetTimeStamp(oldTimeStamp);
    throw;
  }
  if (!written) {
    // Nothing was stored: the score keeps its identity.
    aScore->SetTimeStamp(oldTimeStamp);
    return false;
  }
  // The score takes the hash only after a successful write, and an inserted score also takes its
  // new row id. An inserted score joins the cache unless it is already there.
  aScore->SetBlobHash(hash);
  if (insert) {
    aScore->SetRowId(fSQLite3Database->LastInsertRowID());
    if (!fScoreList->Contains(aScore))
      fScoreList->Add(aScore);
  }
  return true;
}

// The row is deleted first. Only when that statement completes does the base Remove take the score
// out of the cache and set aScore to nullptr.
bool tSQLiteScoreLib::Remove(tLibScore*& aScore)
{
  if (aScore == nullptr)
    return false;
  auto statement = fSQLite3Database->Prepare(QStringLiteral("DELETE FROM ") + fNameMainTable +
                                             QStringLiteral(" WHERE rowid=@rowid"));
  statement->BindInt64(QStringLiteral("@rowid"), aScore->RowId());
  if (statement->Step() != SQLITE_DONE)
    return false;
  tScoreLibraryBase::Remove(aScore);
  return true;
}

int tSQLiteScoreLib::RemoveIDlist(const std::vector<int64_t>& aIdList)
{
  // After the base removal of those ids, VACUUM shrinks the file.
  const int removed = tScoreLibraryBase::RemoveIDlist(aIdList);
  CompactDatabase();
  return removed;
}

// When the database is not open, it is opened with the cache kept, both before and after the base
// removal; the file is then compacted.
void tSQLiteScoreLib::RemoveScores(tScoreList& aScores)
{
  if (!IsOpened())
    Open(true);
  tScoreLibraryBase::RemoveScores(aScores);
  if (!IsOpened())
    Open(true);
  CompactDatabase();
}

// Reopens with the cache kept, so rows are read again and cached scores are refreshed in place. On
// failure a hint with UI string 1984 is shown and no error is raised.
void tSQLiteScoreLib::Refresh()
{
  if (!Open(true))
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr.Lines(1984), QString());
}

// Returns the cached score of the same unique id instead of adding a row; a match on the hash
// alone does not count. The copy keeps the source's hash and time stamp because WriteScore runs
// without aUpdateID, so its unique id equals the source's. It is inserted because CreateCopy
// leaves RowId at -1.
tLibScore* tSQLiteScoreLib::AddCopyOfScore(tLibScore* aScore)
{
  if (aScore == nullptr)
    return nullptr;
  if (!IsOpened())
    Open(true);
  if (tLibScore* cached = GetScoreByUniqueID(aScore->UniqueId(), false))
    return cached;
  auto copy = tLibScore::CreateCopy(*aScore);
  if (!WriteScore(copy.get(), false))
    return nullptr;       // not stored: the copy is dropped
  return copy.release();  // the cache owns it now
}
