/*
 * Wraps one SQLite connection together with the statements and blob handles prepared or opened on
 * it. Each tSQLite3Statement and tSQLite3BlobHandler adds itself to its owner's list once its
 * SQLite object exists, and takes itself out again when detached or destroyed. Close walks both
 * lists from the newest entry, detaching each one before it closes the connection. All failures go
 * through the owner's CheckResult, which turns a result code into an eSQLite3Error carrying
 * SQLite's message.
 */
#include "library/uSQLite3Wrap.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace {

const QString cNotConnected = QStringLiteral("SQLite3 error: database is not connected.");

// Removes only the first occurrence; an item that is not listed leaves the list unchanged, so
// detaching twice has no effect.
template <class T>
void Unlist(std::vector<T*>& aList, T* aItem)
{
  const auto it = std::find(aList.begin(), aList.end(), aItem);
  if (it != aList.end())
    aList.erase(it);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tSQLite3Database

tSQLite3Database::tSQLite3Database() = default;

tSQLite3Database::~tSQLite3Database()
{
  try {
    Close();
  } catch (const eSQLite3Error&) {
    // A failed rollback while closing is not reported from a destructor.
  }
}

void tSQLite3Database::Open(const QString& aFileName)
{
  // Closing first means that a failed open leaves this object with no connection at all.
  Close();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // URI file names are requested only from SQLite 3.7.7 on.
  if (sqlite3_libversion_number() >= 3007007)
    flags |= SQLITE_OPEN_URI;
  const QByteArray name = aFileName.toUtf8();
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(name.constData(), &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    // When SQLite allocated a handle, its own message is more specific than the generic text for
    // the code. Closing a null handle does nothing.
    const QString message =
        handle != nullptr ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(handle);
    throw eSQLite3Error(QStringLiteral("SQLite3 error: ") + message);
  }
  // Score databases also come from outside (course files, imported files): their schema may not
  // run functions with side effects, and nothing may write the schema around SQLite's checks.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // The handle is stored only after a successful open, so CheckConnected keeps failing until then.
  fHandle = handle;
}

void tSQLite3Database::Close()
{
  if (fHandle == nullptr)
    return;
  // The flag is cleared before the rollback so that the connection never reports an open
  // transaction once it is closed.
  if (fTransactionOpen) {
    fTransactionOpen = false;
    // The connection closes whether or not the rollback succeeds (closing rolls back anyway).
    sqlite3_exec(fHandle, "ROLLBACK;", nullptr, nullptr, nullptr);
  }
  // Each Detach takes its own entry out of the list, so the loop ends and entries go newest first.
  // Statements must be finalised before sqlite3_close, which otherwise refuses to close a busy
  // connection.
  while (!fStatementList.empty())
    fStatementList.back()->Detach();
  while (!fBlobHandlerList.empty())
    fBlobHandlerList.back()->Detach();
  sqlite3_close(fHandle);
  fHandle = nullptr;
}

std::unique_ptr<tSQLite3Statement> tSQLite3Database::Prepare(const QString& aSqlStr)
{
  return std::make_unique<tSQLite3Statement>(*this, aSqlStr);
}

std::unique_ptr<tSQLite3BlobHandler> tSQLite3Database::BlobOpen(const QString& aTable, const QString& aColumn,
                                                                int64_t aRowID, bool aWriteAccess)
{
  return std::make_unique<tSQLite3BlobHandler>(*this, aTable, aColumn, aRowID, aWriteAccess);
}

void tSQLite3Database::BeginTransaction()
{
  // Only one level is tracked; a nested BEGIN is refused here rather than by SQLite.
  if (fTransactionOpen)
    throw eSQLite3Error(QStringLiteral("Transaction is already opened."));
  ExecSQL(QStringLiteral("BEGIN;"));
  // ExecSQL throws on failure, so the flag is set only when BEGIN really succeeded.
  fTransactionOpen = true;
}

void tSQLite3Database::Commit()
{
  if (!fTransactionOpen)
    throw eSQLite3Error(QStringLiteral("No transaction is open"));
  ExecSQL(QStringLiteral("COMMIT;"));
  // A failed COMMIT throws before this line, so the transaction still counts as open and Rollback
  // or Close can end it.
  fTransactionOpen = false;
}

void tSQLite3Database::Rollback()
{
  if (!fTransactionOpen)
    throw eSQLite3Error(QStringLiteral("No transaction is open"));
  ExecSQL(QStringLiteral("ROLLBACK;"));
  fTransactionOpen = false;
}

int64_t tSQLite3Database::LastInsertRowID()
{
  CheckConnected();
  return sqlite3_last_insert_rowid(fHandle);
}

void tSQLite3Database::CheckResult(int aResultCode)
{
  if (aResultCode == SQLITE_OK)
    return;
  QString message;
  // SQLite's detailed message is used only when it belongs to this very code; otherwise the
  // generic text for the code stands in, for example when the code came from a detached object.
  if (fHandle != nullptr && sqlite3_errcode(fHandle) == aResultCode)
    message = QString::fromUtf8(sqlite3_errmsg(fHandle));
  else
    message = QString::fromUtf8(sqlite3_errstr(aResultCode));
  throw eSQLite3Error(QStringLiteral("SQLite3 error: ") + message);
}

void tSQLite3Database::CheckConnected() const
{
  if (fHandle == nullptr)
    throw eSQLite3Error(cNotConnected);
}

void tSQLite3Database::ExecSQL(const QString& aSql)
{
  CheckConnected();
  const QByteArray sql = aSql.toUtf8();
  // sqlite3_exec runs every statement in the text in turn and stops at the first error.
  CheckResult(sqlite3_exec(fHandle, sql.constData(), nullptr, nullptr, nullptr));
}

// ---------------------------------------------------------------------------------------------
// tSQLite3Statement

tSQLite3Statement::tSQLite3Statement(tSQLite3Database& aOwnerDatabase, const QString& aSqlStr)
{
  aOwnerDatabase.CheckConnected();
  const QByteArray sql = aSqlStr.toUtf8();
  sqlite3_stmt* handle = nullptr;
  // A length of -1 makes SQLite read up to the terminating NUL of the UTF-8 bytes.
  const int rc = sqlite3_prepare_v2(aOwnerDatabase.Handle(), sql.constData(), -1, &handle, nullptr);
  if (rc != SQLITE_OK) {
    // Any partial statement is finalised before CheckResult throws for the non-OK code.
    sqlite3_finalize(handle);
    aOwnerDatabase.CheckResult(rc);
  }
  if (handle == nullptr) {
    // An empty text or one holding only a comment prepares to nothing.
    throw eSQLite3Error(QStringLiteral("SQLite3 error: empty statement"));
  }
  fHandle = handle;
  fOwnerDatabase = &aOwnerDatabase;
  // Registration comes last, so a constructor that throws leaves nothing in the owner's list.
  aOwnerDatabase.fStatementList.push_back(this);
}

tSQLite3Statement::~tSQLite3Statement()
{
  Detach();
}

void tSQLite3Statement::Detach()
{
  // Once Close has run, the owner is already null and only the finalise step remains; finalising a
  // null handle does nothing.
  if (fOwnerDatabase != nullptr)
    Unlist(fOwnerDatabase->fStatementList, this);
  fOwnerDatabase = nullptr;
  sqlite3_finalize(fHandle);
  fHandle = nullptr;
}

void tSQLite3Statement::Check(int aResultCode)
{
  // A detached object reports "not connected" instead of whatever the code would say.
  if (fOwnerDatabase == nullptr)
    throw eSQLite3Error(cNotConnected);
  fOwnerDatabase->CheckResult(aResultCode);
}

void tSQLite3Statement::BindInt(int aParamIndex, int32_t aValue)
{
  // A missing handle becomes SQLITE_MISUSE, which Check turns into an eSQLite3Error.
  Check(fHandle ? sqlite3_bind_int(fHandle, aParamIndex, aValue) : SQLITE_MISUSE);
}

void tSQLite3Statement::BindInt64(int aParamIndex, int64_t aValue)
{
  Check(fHandle ? sqlite3_bind_int64(fHandle, aParamIndex, aValue) : SQLITE_MISUSE);
}

void tSQLite3Statement::BindDouble(int aParamIndex, double aValue)
{
  Check(fHandle ? sqlite3_bind_double(fHandle, aParamIndex, aValue) : SQLITE_MISUSE);
}

void tSQLite3Statement::BindText(int aParamIndex, const QString& aValue)
{
  const QByteArray text = aValue.toUtf8();
  // QByteArray sizes can exceed SQLite's int length; such a text raises "too big" instead of being
  // cut short.
  if (text.size() > INT_MAX)
    Check(SQLITE_TOOBIG);
  // A non-null pointer, so that an empty text binds as text and not as NULL.
  Check(fHandle ? sqlite3_bind_text(fHandle, aParamIndex, text.isEmpty() ? "" : text.constData(), int(text.size()),
                                    SQLITE_TRANSIENT)
                : SQLITE_MISUSE);
}

void tSQLite3Statement::BindNull(int aParamIndex)
{
  Check(fHandle ? sqlite3_bind_null(fHandle, aParamIndex) : SQLITE_MISUSE);
}

void tSQLite3Statement::BindBlob(int aParamIndex, const void* aData, int aSize)
{
  Check(fHandle ? sqlite3_bind_blob(fHandle, aParamIndex, aData, aSize, SQLITE_STATIC) : SQLITE_MISUSE);
}

void tSQLite3Statement::BindZeroBlob(int aParamIndex, int aSize)
{
  Check(fHandle ? sqlite3_bind_zeroblob(fHandle, aParamIndex, aSize) : SQLITE_MISUSE);
}

// An unknown name gives index 0, and binding at index 0 fails with SQLITE_RANGE, which is raised
// as an error.
int tSQLite3Statement::ParamIndex(const QString& aParamName) const
{
  if (fHandle == nullptr)
    return 0;
  return sqlite3_bind_parameter_index(fHandle, aParamName.toUtf8().constData());
}

void tSQLite3Statement::ClearBindings()
{
  Check(fHandle ? sqlite3_clear_bindings(fHandle) : SQLITE_MISUSE);
}

int tSQLite3Statement::Step()
{
  return fHandle ? sqlite3_step(fHandle) : SQLITE_MISUSE;
}

void tSQLite3Statement::Reset()
{
  if (fHandle)
    sqlite3_reset(fHandle);
}

// Reset makes the statement ready to run again with the bindings it already has.
void tSQLite3Statement::StepAndReset()
{
  Step();
  Reset();
}

int tSQLite3Statement::ColumnCount() const
{
  return fHandle ? sqlite3_column_count(fHandle) : 0;
}

QString tSQLite3Statement::ColumnName(int aColumnIndex) const
{
  return fHandle ? QString::fromUtf8(sqlite3_column_name(fHandle, aColumnIndex)) : QString();
}

QString tSQLite3Statement::ColumnText(int aColumnIndex) const
{
  if (fHandle == nullptr)
    return QString();
  // SQLite returns a null pointer for a NULL value, which is why NULL reads as an empty text.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(fHandle, aColumnIndex));
  if (text == nullptr)
    return QString();
  // The byte count is asked for after the text, so it measures the UTF-8 form that was just
  // produced.
  return QString::fromUtf8(text, sqlite3_column_bytes(fHandle, aColumnIndex));
}

int tSQLite3Statement::ColumnType(int aColumnIndex) const
{
  return fHandle ? sqlite3_column_type(fHandle, aColumnIndex) : SQLITE_NULL;
}

int32_t tSQLite3Statement::ColumnInt(int aColumnIndex) const
{
  return fHandle ? sqlite3_column_int(fHandle, aColumnIndex) : 0;
}

int64_t tSQLite3Statement::ColumnInt64(int aColumnIndex) const
{
  return fHandle ? sqlite3_column_int64(fHandle, aColumnIndex) : 0;
}

double tSQLite3Statement::ColumnDouble(int aColumnIndex) const
{
  return fHandle ? sqlite3_column_double(fHandle, aColumnIndex) : 0.0;
}

const void* tSQLite3Statement::ColumnBlob(int aColumnIndex) const
{
  return fHandle ? sqlite3_column_blob(fHandle, aColumnIndex) : nullptr;
}

int tSQLite3Statement::ColumnBytes(int aColumnIndex) const
{
  return fHandle ? sqlite3_column_bytes(fHandle, aColumnIndex) : 0;
}

// ---------------------------------------------------------------------------------------------
// tSQLite3BlobHandler

tSQLite3BlobHandler::tSQLite3BlobHandler(tSQLite3Database& aOwnerDatabase, const QString& aTable,
                                         const QString& aColumn, int64_t aRowID, bool aWriteAccess)
{
  aOwnerDatabase.CheckConnected();
  sqlite3_blob* handle = nullptr;
  // Only the "main" database is searched. The UTF-8 temporaries last until the call returns.
  const int rc = sqlite3_blob_open(aOwnerDatabase.Handle(), "main", aTable.toUtf8().constData(),
                                   aColumn.toUtf8().constData(), aRowID, aWriteAccess ? 1 : 0, &handle);
  if (rc != SQLITE_OK) {
    // A failed open may still hand back a handle; it is closed before CheckResult throws.
    sqlite3_blob_close(handle);
    aOwnerDatabase.CheckResult(rc);
  }
  fHandle = handle;
  fOwnerDatabase = &aOwnerDatabase;
  aOwnerDatabase.fBlobHandlerList.push_back(this);
}

tSQLite3BlobHandler::~tSQLite3BlobHandler()
{
  Detach();
}

void tSQLite3BlobHandler::Detach()
{
  if (fOwnerDatabase != nullptr)
    Unlist(fOwnerDatabase->fBlobHandlerList, this);
  fOwnerDatabase = nullptr;
  if (fHandle != nullptr)
    sqlite3_blob_close(fHandle);
  fHandle = nullptr;
}

void tSQLite3BlobHandler::Check(int aResultCode)
{
  if (fOwnerDatabase == nullptr)
    throw eSQLite3Error(cNotConnected);
  fOwnerDatabase->CheckResult(aResultCode);
}

int tSQLite3BlobHandler::Bytes() const
{
  return fHandle ? sqlite3_blob_bytes(fHandle) : 0;
}

void tSQLite3BlobHandler::Read(void* aBuffer, int aSize, int aOffset)
{
  // SQLite refuses a read whose offset plus size run past the blob's end, and that refusal becomes
  // an eSQLite3Error.
  Check(fHandle ? sqlite3_blob_read(fHandle, aBuffer, aSize, aOffset) : SQLITE_MISUSE);
}

void tSQLite3BlobHandler::Write(const void* aBuffer, int aSize, int aOffset)
{
  Check(fHandle ? sqlite3_blob_write(fHandle, aBuffer, aSize, aOffset) : SQLITE_MISUSE);
}
