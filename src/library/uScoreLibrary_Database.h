#pragma once
// The user's score library in an SQLite database file (tSQLiteScoreLib): every score is also
// held in the inherited score list as a cache, read at Open. A lock file next to the database
// keeps other processes away while it is open: "<database>.kv-lock" with an open-file-description
// lock (shared for a read-only library, exclusive for a read-write one), so one read-write
// process excludes every other opener and read-only openers may share.
//
// A guard (tSQLite3DatabaseRestrictedWrapper) stands between the library and the connection and
// refuses modifying statements while the library is read-only.

#include "library/uSQLite3Wrap.h"
#include "library/uScoreLibrary.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class tSQLite3DatabaseRestrictedWrapper
{
public:
  // Read-only until told otherwise.
  tSQLite3DatabaseRestrictedWrapper();
  ~tSQLite3DatabaseRestrictedWrapper();
  tSQLite3DatabaseRestrictedWrapper(const tSQLite3DatabaseRestrictedWrapper&) = delete;
  tSQLite3DatabaseRestrictedWrapper& operator=(const tSQLite3DatabaseRestrictedWrapper&) = delete;

  void Open(const QString& aFileName) { fSQLite3Database->Open(aFileName); }
  void Close() { fSQLite3Database->Close(); }
  int64_t LastInsertRowID() { return fSQLite3Database->LastInsertRowID(); }
  // While read-only, a statement whose first word is ALTER, COMMIT, CREATE, DELETE, DROP,
  // INSERT, REINDEX, REPLACE or UPDATE (any case), or a PRAGMA that assigns ("="), raises
  // ESongDatabaseIOError.
  std::unique_ptr<tSQLite3Statement> Prepare(const QString& aSqlStr);
  // Write access is refused while read-only.
  std::unique_ptr<tSQLite3BlobHandler> BlobOpen(const QString& aTable, const QString& aColumn, int64_t aRowID,
                                                bool aWriteAccess);
  void BeginTransaction() { fSQLite3Database->BeginTransaction(); }
  // Refused while read-only.
  void Commit();
  void Rollback() { fSQLite3Database->Rollback(); }
  bool TransactionOpen() const { return fSQLite3Database->TransactionOpen(); }
  sqlite3* Handle() const { return fSQLite3Database->Handle(); }

  bool ReadOnly() const { return fReadOnly; }
  // Changing the value while the connection is open raises ESongDatabaseError.
  void SetReadOnly(bool aValue);

  // True when the guard refuses the statement text while read-only.
  static bool IsModifyingStatement(const QString& aSqlStr);

private:
  void RefuseWhileReadOnly() const;

  std::unique_ptr<tSQLite3Database> fSQLite3Database;
  bool fReadOnly = true;
};

class tSQLiteScoreLib : public tScoreLibraryBase
{
public:
  // Read-write; empty Path.
  tSQLiteScoreLib();
  // Close(false).
  ~tSQLiteScoreLib() override;

  // Takes the lock, opens the database, checks version and schema and reads every row into the
  // cache (kept score objects are refreshed in place by row id when aKeepCache). False when the
  // lock is held elsewhere, SQLite fails or the database is newer than this program.
  bool Open(bool aKeepCache);
  // Closes the connection and releases the lock (the lock file stays); the cache is emptied
  // unless aKeepCache.
  void Close(bool aKeepCache);
  bool IsOpened() const { return fSQLite3Database->Handle() != nullptr; }

  // ---- overrides of the base library ----
  int GetTotalCount() override;
  void RemoveScores(tScoreList& aScores) override;
  void Refresh() override;
  tLibScore* AddCopyOfScore(tLibScore* aScore) override;
  bool WriteScore(tLibScore* aScore, bool aUpdateID) override;
  bool Remove(tLibScore*& aScore) override;
  int RemoveIDlist(const std::vector<int64_t>& aIdList) override;
  int ReadCategories(QStringList* aCategoriesList) override;
  QString ClassName() const override { return QStringLiteral("tSQLiteScoreLib"); }

  // ---- virtual operations added here, in this order ----
  // 0 current, 1 upgraded, -1 newer than this program.
  virtual int CheckDatabaseVersion();
  // Brings table and views in line with their schema texts; True only when all three changed.
  virtual bool CheckSchema();
  // Reads the rows in that range of row ids (-1: the lowest / the highest) into the cache;
  // how many scores were added.
  virtual int ReadScoresFromSQL(int64_t aFromRow, int64_t aToRow);
  virtual QString QuoteSQLString(const QString& aText);
  virtual int ReadComposers(QStringList* aComposersList);

  // "VACUUM;" (an assertion when it does not finish).
  void CompactDatabase();

  // ---- exchange with other database files (the library is open) ----
  // Adds the rows of another database file whose BlobHash the library lacks (the row ids are
  // new) and reads them into the cache; how many were added, -1 when the file cannot be attached
  // or the copy fails. ESongDatabaseError for a missing file or folder, an unreadable or newer
  // version; eSQLite3Error for a source without a matching Songs table.
  int ImportDatabase(const QString& aPath);
  // Writes the rows of the given library scores into a new Songs table of the file (created when
  // missing) stamped with the library's version. A file that already holds a Songs table is
  // refused unless aReplaceExisting (the caller asked the user), and the library's own file
  // always is. True on success.
  bool ExportDatabase(const QString& aPath, const tScoreList& aScoreList, bool aReplaceExisting = false);
  bool AttachDatabase(const QString& aPath, const QString& aAlias);
  bool DetachDatabase(const QString& aAlias);

  int CategoriesCount();
  int ComposersCount();
  int32_t ClassVersion() const { return fClassVersion; }
  const QString& Path() const { return fPath; }
  void SetPath(const QString& aValue) { fPath = aValue; }
  bool ReadOnly() const { return fSQLite3Database->ReadOnly(); }
  void SetReadOnly(bool aValue) { fSQLite3Database->SetReadOnly(aValue); }
  // The guarded connection (for the exchange with other databases and for bulk writes).
  tSQLite3DatabaseRestrictedWrapper& SQLite3Database() { return *fSQLite3Database; }

  const QString& NameMainTable() const { return fNameMainTable; }
  const QString& SchemaMainTable() const { return fSchemaMainTable; }
  const QString& SchemaCategoriesView() const { return fSchemaCategoriesView; }
  const QString& SchemaComposersView() const { return fSchemaComposersView; }

  // The largest blob read from a row; a larger one is left unread (the score gets an empty
  // blob and a report).
  static constexpr int cMaxBlobBytes = 64 * 1024 * 1024;

protected:
  int32_t GetDatabaseVersion();
  int64_t GetChangesCount();
  int64_t GetMaxRowId(const QString& aTable);
  int64_t GetMinRowId(const QString& aTable);
  bool ObjectExists(const QString& aName, const QString& aSchema);
  QString GetObjectType(const QString& aName, const QString& aSchema);
  bool IsSchemaEqual(const QString& aName, const QString& aSchemaText);
  void DropObject(const QString& aName, const QString& aSchema);
  int CountRows(const QString& aWord, const QString& aView);
  int ReadColumn(const QString& aColumn, const QString& aView, QStringList& aList);
  bool DoAssureSchema(const QString& aName, const QString& aSchemaText);
  void IncrementDatabaseVersionInfo(int32_t aStoredVersion);
  // First column of the first row as a 64-bit number; aNoRow when no row comes.
  int64_t QueryInt64(const QString& aSql, int64_t aNoRow);

  std::unique_ptr<tSQLite3DatabaseRestrictedWrapper> fSQLite3Database;
  int fDBLockFile = -1;
  QString fNameMainTable;
  QString fSchemaMainTable;
  QString fNameCategoriesView;
  QString fSchemaCategoriesView;
  QString fNameComposersView;
  QString fSchemaComposersView;
  int32_t fClassVersion = 0;
  QString fPath;

private:
  bool LockDatabaseFile();
  void ReleaseLockFile();
  // The stored main table differs from its schema text: rebuilt from it, keeping the rows.
  void RebuildMainTable();
};

// The score-database steps of the update after a new program version: without a user database
// the factory database is copied to aUserDatabaseFile and nothing else happens; otherwise aLib
// (whose Path is that file) is opened, the scores listed in the removed-scores file are removed,
// the factory database is imported and the library closed again. A failure of the removal or of
// the import is reported and the next step runs.
void UpgradeScoreDatabase(tSQLiteScoreLib& aLib, const QString& aUserDatabaseFile, const QString& aFactoryDatabaseFile,
                          const QString& aRemovedScoresFile);
