#pragma once
// A thin object layer over SQLite's C interface: result codes become eSQLite3Error, texts cross
// as UTF-8, parameters bind by index or by name, and a connection keeps track of the statements
// and blob handles open on it. Closing the connection finalises every one of them; the objects
// their callers still hold stay valid but are detached (no handle, no owner), so a later use
// raises "database is not connected." instead of touching a freed SQLite object.
//
// Main thread only.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;

class eSQLite3Error : public std::runtime_error
{
public:
  explicit eSQLite3Error(const QString& aMessage) : std::runtime_error(aMessage.toStdString()) {}
};

class tSQLite3Statement;
class tSQLite3BlobHandler;

class tSQLite3Database
{
public:
  tSQLite3Database();
  // Close.
  virtual ~tSQLite3Database();
  tSQLite3Database(const tSQLite3Database&) = delete;
  tSQLite3Database& operator=(const tSQLite3Database&) = delete;

  // Closes an open connection first; opens (creating an empty file when missing) for reading
  // and writing. eSQLite3Error when SQLite refuses; the connection is then closed.
  void Open(const QString& aFileName);
  // Rolls back an open transaction, finalises every statement (newest first) and blob handle
  // (newest first), closes the connection. Nothing when closed.
  void Close();
  // A statement of the first SQL statement of the text; the caller owns it.
  std::unique_ptr<tSQLite3Statement> Prepare(const QString& aSqlStr);
  // The blob of a column of one row of a table in "main"; the caller owns the handle.
  std::unique_ptr<tSQLite3BlobHandler> BlobOpen(const QString& aTable, const QString& aColumn, int64_t aRowID,
                                                bool aWriteAccess);
  // "BEGIN;" ("Transaction is already opened." when one is open).
  void BeginTransaction();
  // "COMMIT;" / "ROLLBACK;" ("No transaction is open" without one).
  void Commit();
  void Rollback();
  int64_t LastInsertRowID();
  // Raises "SQLite3 error: <SQLite's message>" for any code other than SQLITE_OK.
  void CheckResult(int aResultCode);
  // Raises "SQLite3 error: database is not connected." while closed.
  void CheckConnected() const;
  // Runs a statement text with SQLite's one-step execute.
  void ExecSQL(const QString& aSql);

  sqlite3* Handle() const { return fHandle; }
  bool TransactionOpen() const { return fTransactionOpen; }
  // The statements and blob handles open on this connection, oldest first.
  int StatementCount() const { return int(fStatementList.size()); }
  int BlobHandlerCount() const { return int(fBlobHandlerList.size()); }

private:
  friend class tSQLite3Statement;
  friend class tSQLite3BlobHandler;

  sqlite3* fHandle = nullptr;
  std::vector<tSQLite3Statement*> fStatementList;
  std::vector<tSQLite3BlobHandler*> fBlobHandlerList;
  bool fTransactionOpen = false;
};

class tSQLite3Statement
{
public:
  // Prepares the UTF-8 form of the text (the rest after its first statement is ignored) and
  // registers with the owner; eSQLite3Error when not connected or SQLite refuses.
  tSQLite3Statement(tSQLite3Database& aOwnerDatabase, const QString& aSqlStr);
  // Unregisters and finalises.
  ~tSQLite3Statement();
  tSQLite3Statement(const tSQLite3Statement&) = delete;
  tSQLite3Statement& operator=(const tSQLite3Statement&) = delete;

  // Parameters are 1-based; a name includes its "@". A bind failure raises eSQLite3Error.
  void BindInt(int aParamIndex, int32_t aValue);
  void BindInt64(int aParamIndex, int64_t aValue);
  void BindDouble(int aParamIndex, double aValue);
  // Binds all UTF-8 bytes (SQLite copies them); an empty text binds an empty text, not NULL.
  void BindText(int aParamIndex, const QString& aValue);
  void BindNull(int aParamIndex);
  // Binds the caller's bytes without copying: keep them unchanged until the statement has been
  // stepped or reset.
  void BindBlob(int aParamIndex, const void* aData, int aSize);
  void BindZeroBlob(int aParamIndex, int aSize);
  void BindInt(const QString& aParamName, int32_t aValue) { BindInt(ParamIndex(aParamName), aValue); }
  void BindInt64(const QString& aParamName, int64_t aValue) { BindInt64(ParamIndex(aParamName), aValue); }
  void BindDouble(const QString& aParamName, double aValue) { BindDouble(ParamIndex(aParamName), aValue); }
  void BindText(const QString& aParamName, const QString& aValue) { BindText(ParamIndex(aParamName), aValue); }
  void BindNull(const QString& aParamName) { BindNull(ParamIndex(aParamName)); }
  void BindBlob(const QString& aParamName, const void* aData, int aSize)
  {
    BindBlob(ParamIndex(aParamName), aData, aSize);
  }
  void BindZeroBlob(const QString& aParamName, int aSize) { BindZeroBlob(ParamIndex(aParamName), aSize); }
  // SQLite's index of a named parameter; 0 when there is none of that name.
  int ParamIndex(const QString& aParamName) const;
  void ClearBindings();

  // SQLite's step result as it is (100 a row, 101 done, or an error code); never raises.
  int Step();
  // Never raises.
  void Reset();
  void StepAndReset();

  int ColumnCount() const;
  QString ColumnName(int aColumnIndex) const;
  // NULL reads as the empty text.
  QString ColumnText(int aColumnIndex) const;
  int ColumnType(int aColumnIndex) const;
  int32_t ColumnInt(int aColumnIndex) const;
  int64_t ColumnInt64(int aColumnIndex) const;
  double ColumnDouble(int aColumnIndex) const;
  // Valid until the next Step, Reset or destruction.
  const void* ColumnBlob(int aColumnIndex) const;
  int ColumnBytes(int aColumnIndex) const;

  sqlite3_stmt* Handle() const { return fHandle; }
  tSQLite3Database* OwnerDatabase() const { return fOwnerDatabase; }

private:
  friend class tSQLite3Database;
  // Finalises and forgets the owner (the owner's Close).
  void Detach();
  void Check(int aResultCode);

  sqlite3_stmt* fHandle = nullptr;
  tSQLite3Database* fOwnerDatabase = nullptr;
};

class tSQLite3BlobHandler
{
public:
  tSQLite3BlobHandler(tSQLite3Database& aOwnerDatabase, const QString& aTable, const QString& aColumn, int64_t aRowID,
                      bool aWriteAccess);
  ~tSQLite3BlobHandler();
  tSQLite3BlobHandler(const tSQLite3BlobHandler&) = delete;
  tSQLite3BlobHandler& operator=(const tSQLite3BlobHandler&) = delete;

  // 0 once detached.
  int Bytes() const;
  void Read(void* aBuffer, int aSize, int aOffset);
  // The blob keeps its size.
  void Write(const void* aBuffer, int aSize, int aOffset);

  sqlite3_blob* Handle() const { return fHandle; }
  tSQLite3Database* OwnerDatabase() const { return fOwnerDatabase; }

private:
  friend class tSQLite3Database;
  void Detach();
  void Check(int aResultCode);

  sqlite3_blob* fHandle = nullptr;
  tSQLite3Database* fOwnerDatabase = nullptr;
};
