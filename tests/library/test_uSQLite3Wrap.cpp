/*
 * Tests the SQLite wrapper against a fresh database file for each test, holding table t with an
 * integer key, a text and a blob column. ExpectError runs a call and requires it to throw
 * eSQLite3Error with exactly the given message. CountRows reads the row count through a prepared
 * statement. The tests cover opening files, the connection's schema-protection settings, text and
 * blob binding, incremental blob I/O, error messages, transaction bookkeeping, and how closing or
 * reopening detaches the statements and blob handles that callers still hold.
 */
#include "library/uSQLite3Wrap.h"

#include "support/kvTempRoot.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class tSQLite3WrapTest : public tTempRootTest
{
protected:
  // The base SetUp runs before fRoot is used. Then the file is opened and table t is created, so
  // every test starts with an empty table.
  void SetUp() override
  {
    tTempRootTest::SetUp();
    fPath = fRoot->FilePath("wrap.db");
    fDb.Open(fPath);
    fDb.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY, txt text, b blob)");
  }
  int64_t CountRows()
  {
    // COUNT(*) yields exactly one row, so one Step must return SQLITE_ROW before column 0 is read.
    auto st = fDb.Prepare("SELECT COUNT(*) FROM t");
    EXPECT_EQ(st->Step(), SQLITE_ROW);
    return st->ColumnInt64(0);
  }
  // Only eSQLite3Error is caught, so another exception type escapes and fails the test. A call
  // that returns normally is recorded with ADD_FAILURE, and the test goes on.
  template <class F>
  void ExpectError(F aCall, const char* aMessage)
  {
    try {
      aCall();
      ADD_FAILURE() << "no error, expected " << aMessage;
    } catch (const eSQLite3Error& e) {
      // The whole what() text must match, including the "SQLite3 error: " prefix the wrapper adds
      // to SQLite's own messages.
      EXPECT_STREQ(e.what(), aMessage);
    }
  }

  QString fPath;
  tSQLite3Database fDb;
};

}  // namespace

TEST_F(tSQLite3WrapTest, OpeningAMissingFileCreatesIt)
{
  const QString other = fRoot->FilePath("new.db");
  ASSERT_FALSE(QFile::exists(other));
  tSQLite3Database db;
  db.Open(other);
  EXPECT_TRUE(QFile::exists(other));
  EXPECT_NE(db.Handle(), nullptr);
  // A failed Open also drops the connection that was open before it, as the null Handle on the
  // next line shows.
  ExpectError([&] { db.Open(fRoot->FilePath("no/such/folder/x.db")); }, "SQLite3 error: unable to open database file");
  EXPECT_EQ(db.Handle(), nullptr);
}

TEST_F(tSQLite3WrapTest, ForeignSchemaIsNotTrustedAndCannotBeWritten)
{
  // A database from a course file or an import is not trusted: its schema may call only harmless
  // functions, and the schema table cannot be written directly even with writable_schema.
  fDb.ExecSQL("CREATE VIEW v AS SELECT 1 AS r");
  // writable_schema is switched on first, so the failing update below shows that the schema stays
  // protected even then.
  fDb.ExecSQL("PRAGMA writable_schema = ON");
  auto st = fDb.Prepare("SELECT count(*) FROM sqlite_master");
  ASSERT_EQ(st->Step(), SQLITE_ROW);
  int defensive = 0;
  int trusted = 1;
  // Passing -1 asks SQLite for the current setting without changing it. Both outputs start at the
  // opposite of the expected value, so a call that writes nothing fails the checks.
  sqlite3_db_config(fDb.Handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
  sqlite3_db_config(fDb.Handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
  EXPECT_EQ(defensive, 1);
  EXPECT_EQ(trusted, 0);
  EXPECT_NE(
      sqlite3_exec(fDb.Handle(), "UPDATE sqlite_master SET sql = 'x' WHERE name = 'v'", nullptr, nullptr, nullptr),
      SQLITE_OK);
}

TEST_F(tSQLite3WrapTest, TextsAndBlobsRoundTrip)
{
  const QString text = QStringLiteral("Für Elise – ♪ 'quoted'");
  const QByteArray blob("\x00\x01\xFF\x7F", 4);
  auto ins = fDb.Prepare("INSERT INTO t (txt, b) VALUES (@txt, @b)");
  ins->BindText("@txt", text);
  ins->BindBlob("@b", blob.constData(), int(blob.size()));
  EXPECT_EQ(ins->Step(), SQLITE_DONE);
  ins->Reset();
  ins->ClearBindings();
  ins->BindText(1, QString());  // an empty text is a text, not NULL
  EXPECT_EQ(ins->Step(), SQLITE_DONE);
  ins->Reset();
  ins->ClearBindings();  // both NULL
  EXPECT_EQ(ins->Step(), SQLITE_DONE);
  // This is the third row, whose txt and b are both NULL; the zero-blob update below targets it.
  const int64_t lastRow = fDb.LastInsertRowID();

  // length() of the text cast to a blob counts bytes: the umlaut, dash and note each take more
  // than one byte in UTF-8.
  auto sel = fDb.Prepare("SELECT txt, length(CAST(txt AS blob)), b, typeof(txt) FROM t ORDER BY id");
  ASSERT_EQ(sel->Step(), SQLITE_ROW);
  EXPECT_EQ(sel->ColumnText(0), text);
  EXPECT_EQ(sel->ColumnInt(1), text.toUtf8().size());  // all UTF-8 bytes, not the character count
  EXPECT_EQ(QByteArray(static_cast<const char*>(sel->ColumnBlob(2)), sel->ColumnBytes(2)), blob);
  // Without an alias, the column name is the expression text exactly as written.
  EXPECT_EQ(sel->ColumnName(1), "length(CAST(txt AS blob))");
  ASSERT_EQ(sel->Step(), SQLITE_ROW);
  // The second row is the one bound with an empty QString; typeof shows it was stored as text.
  EXPECT_EQ(sel->ColumnText(3), "text");
  ASSERT_EQ(sel->Step(), SQLITE_ROW);
  EXPECT_EQ(sel->ColumnType(0), SQLITE_NULL);
  // A NULL column reads back as an empty string, so only ColumnType tells it apart from an empty
  // text.
  EXPECT_EQ(sel->ColumnText(0), "");
  EXPECT_EQ(sel->Step(), SQLITE_DONE);

  // Incremental blob access: a 1-byte zero blob written in place.
  auto zero = fDb.Prepare("UPDATE t SET b=@b WHERE id=@id");
  // Three zero bytes replace the NULL, giving the blob a size that incremental I/O can address.
  zero->BindZeroBlob("@b", 3);
  zero->BindInt64("@id", lastRow);
  zero->StepAndReset();
  // The last argument opens the handle for writing, which Write needs.
  auto wr = fDb.BlobOpen("t", "b", lastRow, true);
  EXPECT_EQ(wr->Bytes(), 3);
  // Writing "ab" at offset 1 leaves byte 0 at zero, so the blob becomes 00 'a' 'b'.
  wr->Write("ab", 2, 1);
  char buffer[3] = {};
  wr->Read(buffer, 3, 0);
  EXPECT_EQ(QByteArray(buffer, 3), QByteArray("\0ab", 3));
  // Reading 3 bytes from offset 1 would pass the end of the 3-byte blob, so the read throws.
  ExpectError([&] { wr->Read(buffer, 3, 1); }, "SQLite3 error: SQL logic error");
}

TEST_F(tSQLite3WrapTest, Errors)
{
  auto ins = fDb.Prepare("INSERT INTO t (txt) VALUES (@txt)");
  // Parameter indices start at 1; an unknown name gives 0.
  EXPECT_EQ(ins->ParamIndex("@txt"), 1);
  EXPECT_EQ(ins->ParamIndex("@nope"), 0);
  // Binding to an unknown name is not ignored: it throws with SQLite's range message.
  ExpectError([&] { ins->BindInt("@nope", 1); }, "SQLite3 error: column index out of range");
  ExpectError([&] { fDb.Prepare("SELEC 1"); }, "SQLite3 error: near \"SELEC\": syntax error");
  // Only ins is still registered. A statement that fails to prepare is never added to the
  // database's list.
  EXPECT_EQ(fDb.StatementCount(), 1);  // the failed statement left no entry
  ExpectError([&] { fDb.BlobOpen("t", "b", 999, false); }, "SQLite3 error: no such rowid: 999");
  EXPECT_EQ(fDb.BlobHandlerCount(), 0);

  // Transaction errors carry the wrapper's own messages, without the SQLite3 prefix.
  ExpectError([&] { fDb.Commit(); }, "No transaction is open");
  fDb.BeginTransaction();
  ExpectError([&] { fDb.BeginTransaction(); }, "Transaction is already opened.");
  fDb.Commit();
  ExpectError([&] { fDb.Commit(); }, "No transaction is open");
  ExpectError([&] { fDb.Rollback(); }, "No transaction is open");

  // A database that was never opened refuses every one of these calls with the same message.
  tSQLite3Database closed;
  for (const auto& call : std::initializer_list<std::function<void()>>{
           [&] { closed.ExecSQL("SELECT 1"); }, [&] { closed.BeginTransaction(); }, [&] { closed.LastInsertRowID(); },
           [&] { closed.Prepare("SELECT 1"); }, [&] { closed.BlobOpen("t", "b", 1, false); }})
    ExpectError(call, "SQLite3 error: database is not connected.");
}

TEST_F(tSQLite3WrapTest, CloseRollsBackAndDetachesWhatCallersHold)
{
  fDb.BeginTransaction();
  auto ins = fDb.Prepare("INSERT INTO t (txt) VALUES ('x')");
  EXPECT_EQ(ins->Step(), SQLITE_DONE);
  auto st = fDb.Prepare("SELECT id FROM t");
  auto blob = fDb.BlobOpen("t", "txt", fDb.LastInsertRowID(), false);
  // The blob handle is counted separately, so the two statements are ins and st.
  EXPECT_EQ(fDb.StatementCount(), 2);

  // Opening again closes first: the insert is rolled back, everything open is finalised.
  fDb.Open(fPath);
  // Reopening closed the old connection with the transaction still open, so the insert is gone:
  // CountRows below finds 0 rows.
  EXPECT_FALSE(fDb.TransactionOpen());
  EXPECT_EQ(fDb.StatementCount(), 0);
  EXPECT_EQ(fDb.BlobHandlerCount(), 0);
  EXPECT_EQ(CountRows(), 0);
  EXPECT_EQ(st->Handle(), nullptr);
  EXPECT_EQ(st->OwnerDatabase(), nullptr);
  EXPECT_EQ(blob->OwnerDatabase(), nullptr);
  // A detached statement reports SQLITE_MISUSE from Step, but throws from Bind.
  EXPECT_EQ(st->Step(), SQLITE_MISUSE);
  ExpectError([&] { st->BindInt(1, 1); }, "SQLite3 error: database is not connected.");
  char buffer[1];
  ExpectError([&] { blob->Read(buffer, 1, 0); }, "SQLite3 error: database is not connected.");
  st.reset();  // destroying detached objects is safe
  blob.reset();

  fDb.Close();
  fDb.Close();  // nothing when closed
  EXPECT_EQ(fDb.Handle(), nullptr);

  // A connection destroyed with open statements finalises them.
  auto db = std::make_unique<tSQLite3Database>();
  db->Open(fPath);
  auto held = db->Prepare("SELECT 1");
  // Destroying the database while held is still alive clears held's handle.
  db.reset();
  EXPECT_EQ(held->Handle(), nullptr);
}
