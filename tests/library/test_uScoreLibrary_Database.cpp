/*
 * Tests tSQLiteScoreLib on a real database file in a temporary root. RawExec and RawColumn reach
 * the file through SQLite directly, to set up or inspect state outside the library; RawColumn
 * shows blobs as hex. CanLockExclusively probes the companion ".kv-lock" file. The fixture pins
 * the clock and the default author, and NewScore gives a score the representative music.
 * OpenInOtherProcess runs this test program again, filtered to the child test, with environment
 * variables naming the file and the read-only mode, and reads the child's "child-open=" line. The
 * tests cover schema creation and repair, writing and reading back, copies, failed writes,
 * removal, cache refresh, stored value ranges, versions, the read-only guard and the lock between
 * processes.
 */
#include "library/uScoreLibrary_Database.h"

#include "score/kvVoiceListBuilders.h"
#include "score/uVoiceLists.h"
#include "support/kvFakeClock.h"
#include "support/kvProgStrLines.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The parent sets these variables and the child test reads them; without the first one the child
// test skips itself.
const char cChildDbVar[] = "KV_SCORE_DB_CHILD";
const char cChildReadOnlyVar[] = "KV_SCORE_DB_CHILD_READONLY";

// Runs one SQL text on a file through SQLite directly, outside the library.
void RawExec(const QString& aPath, const QString& aSql)
{
  sqlite3* db = nullptr;
  // ASSERT_EQ in a void helper returns from the helper only, so the calling test continues after a
  // failed open.
  ASSERT_EQ(sqlite3_open(QFile::encodeName(aPath).constData(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, aSql.toUtf8().constData(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  // The error text is printed only when the call failed; sqlite3_free accepts the null pointer
  // left on success.
  sqlite3_free(error);
  sqlite3_close(db);
}

QStringList RawColumn(const QString& aPath, const QString& aSql)
{
  QStringList values;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(QFile::encodeName(aPath).constData(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, aSql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
  // Only column 0 is read. Blobs become lowercase hex and other values their text form, so
  // integers compare as strings such as "0".
  while (sqlite3_step(st) == SQLITE_ROW)
    values << (sqlite3_column_type(st, 0) == SQLITE_BLOB
                   ? QString::fromLatin1(
                         QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0))
                             .toHex())
                   : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return values;
}

// Whether another open file description could take an exclusive lock on the file now.
bool CanLockExclusively(const QString& aPath)
{
  // A fresh descriptor gives a new open file description. OFD locks conflict between descriptions,
  // even within one process, so the probe detects a lock this same process holds. A missing file
  // counts as not lockable.
  const int fd = ::open(QFile::encodeName(aPath).constData(), O_RDWR);
  if (fd < 0)
    return false;
  // The zeroed struct gives start 0 and length 0, which covers the whole file, and the pid field
  // is 0, as OFD locks require. F_OFD_SETLK does not wait: it fails at once on conflict, and
  // closing the descriptor drops the probe's lock.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool ok = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
  ::close(fd);
  return ok;
}

class tScoreDatabaseTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    fPath = fRoot->FilePath("songdatabase.db");
    // Only the path and author are set; each test opens the library itself.
    fLib.SetPath(fPath);
    fLib.SetDefaultAuthor(QStringLiteral("Teacher"));
  }

  // A new score holding the representative score's music.
  std::unique_ptr<tLibScore> NewScore(const QString& aTitle)
  {
    auto score = fLib.CreateNewScore();
    score->SetTitle(aTitle);
    kvScoreTest::tRepresentativeScore rep;
    tVoiceListEdit edit(false);
    edit.AssignVoicelist(rep.Score.get(), true);
    score->AssignVoiceList(&edit);
    return score;
  }

  // Opens the library from a second process (this test program, running the child test).
  bool OpenInOtherProcess(bool aReadOnly)
  {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(cChildDbVar, fPath);
    env.insert(cChildReadOnlyVar, aReadOnly ? "1" : "0");
    child.setProcessEnvironment(env);
    // The filter runs only the child test in the new process, which then waits up to 60 seconds.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=tScoreDatabaseChild.OpenFromAnotherProcess"});
    EXPECT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    // The marker must be present, so a child that crashed or skipped fails here instead of passing
    // as a refused open.
    EXPECT_TRUE(out.contains("child-open=")) << out.toStdString();
    return out.contains("child-open=1");
  }

  // Members are built in declaration order, so the clock exists before the library.
  tFakeClock fClock{46100.5};
  QString fPath;
  tSQLiteScoreLib fLib;
};

}  // namespace

// The other process of the lock tests; skipped unless started by them.
TEST(tScoreDatabaseChild, OpenFromAnotherProcess)
{
  const QByteArray path = qgetenv(cChildDbVar);
  // An empty variable means this process was not started by OpenInOtherProcess.
  if (path.isEmpty())
    GTEST_SKIP() << "runs only as the second process of the lock tests";
  tSQLiteScoreLib lib;
  lib.SetReadOnly(qgetenv(cChildReadOnlyVar) == "1");
  lib.SetPath(QString::fromLocal8Bit(path));
  const bool opened = lib.Open(false);
  // The output is flushed so the parent reads the line through the pipe even if the process ends
  // abruptly later.
  std::printf("child-open=%d\n", opened ? 1 : 0);
  std::fflush(stdout);
  lib.Close(false);
}

TEST_F(tScoreDatabaseTest, NewFileGetsTheSchemaAndAnEmptyCache)
{
  ASSERT_TRUE(fLib.Open(false));
  EXPECT_TRUE(fLib.IsOpened());
  // Opening creates the lock file next to the database file.
  EXPECT_TRUE(QFile::exists(fPath + ".kv-lock"));
  EXPECT_EQ(fLib.TotalCount(), 0);
  EXPECT_EQ(fLib.ScoreList().Count(), 0);
  const QStringList sql = RawColumn(fPath, "SELECT sql FROM sqlite_master WHERE name IN "
                                           "('Songs','Categories','Composers') ORDER BY name");
  ASSERT_EQ(sql.size(), 3);
  const QStringList expected = {
      "CREATE VIEW 'Categories' AS SELECT DISTINCT Category FROM 'Songs'",
      "CREATE VIEW 'Composers' AS SELECT DISTINCT Composer FROM 'Songs'",
      "CREATE TABLE 'Songs' (Row INTEGER PRIMARY KEY AUTOINCREMENT,ModTime real NOT NULL, Author text NOT NULL, "
      "Composer text DEFAULT '-', Title text, Category text DEFAULT '-', KeySignature integer, ScaleMode integer, "
      "Tempo integer, TimeSignature integer, BarCount integer, VoiceCount integer, EditVoiceIndex integer, "
      "Chords integer, PlayInSwing integer, VoiceList blob NOT NULL,BlobHash integer)"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(sql[i].compare(expected[i], Qt::CaseInsensitive), 0) << sql[i].toStdString();
  EXPECT_EQ(RawColumn(fPath, "PRAGMA user_version"), QStringList{"0"});
}

TEST_F(tScoreDatabaseTest, WriteAndReadBack)
{
  ASSERT_TRUE(fLib.Open(false));
  auto owned = NewScore(QStringLiteral("Don't stop"));
  tLibScore* score = owned.release();
  fClock.SetNow(46100.75);
  // Writing with a new id sets the time stamp from the clock and the hash from the blob; the first
  // row gets row id 1.
  ASSERT_TRUE(fLib.WriteScore(score, true));
  // Empty composer and category become "-" in the row and in the score.
  EXPECT_EQ(score->Composer(), "-");
  EXPECT_EQ(score->Category(), "-");
  EXPECT_EQ(score->TimeStamp(), 46100.75);
  EXPECT_EQ(score->BlobHash(), tLibScore::HashBlob(score->BlobBytes()));
  EXPECT_EQ(score->RowId(), 1);
  EXPECT_TRUE(fLib.ScoreList().Contains(score));
  const int64_t id = score->UniqueId();
  const QByteArray blob = score->BlobBytes();

  // Joining the columns with '|' checks every stored header field in one string. Key -3, bar count
  // 2 and voice count 3 match what AssignVoiceList derived, while the edit voice index is stored
  // as 0.
  EXPECT_EQ(RawColumn(fPath, "SELECT Author || '|' || Composer || '|' || Title || '|' || Category || '|' || "
                             "KeySignature || '|' || ScaleMode || '|' || TimeSignature || '|' || BarCount || '|' || "
                             "VoiceCount || '|' || EditVoiceIndex || '|' || Chords || '|' || PlayInSwing FROM Songs"),
            QStringList{"Teacher|-|Don't stop|-|-3|5|6|2|3|0|0|0"});

  fLib.Close(false);
  // Closing without keeping the cache empties the list; reopening rebuilds it from the rows.
  EXPECT_EQ(fLib.ScoreList().Count(), 0);
  ASSERT_TRUE(fLib.Open(false));
  ASSERT_EQ(fLib.ScoreList().Count(), 1);
  tLibScore* read = fLib.ScoreList()[0];
  EXPECT_EQ(read->Title(), "Don't stop");
  EXPECT_EQ(read->Creator(), "Teacher");
  EXPECT_EQ(read->UniqueId(), id);
  EXPECT_EQ(read->BlobBytes(), blob);
  EXPECT_EQ(read->TimeSignature(), tTimeSignatureIndex::ts6_8);
  EXPECT_EQ(read->ScaleMode(), tScaleMode::roMinor);
  EXPECT_EQ(read->EditVoiceIndex(), -1);  // not read back
  EXPECT_EQ(fLib.GetScoreByUniqueID(id, false), read);

  // An update without a new id keeps time stamp and hash.
  read->SetTitle(QStringLiteral("Renamed"));
  fClock.SetNow(46200);
  // The clock has moved on, but without a new id the row is updated and the id stays the same.
  ASSERT_TRUE(fLib.WriteScore(read, false));
  EXPECT_EQ(read->UniqueId(), id);
  EXPECT_EQ(RawColumn(fPath, "SELECT Title FROM Songs"), QStringList{"Renamed"});
}

TEST_F(tScoreDatabaseTest, EmptyBlobAndCopies)
{
  ASSERT_TRUE(fLib.Open(false));
  tLibScore* empty = fLib.CreateNewScore().release();
  ASSERT_TRUE(fLib.WriteScore(empty, true));
  // An empty score keeps hash 0 and is stored as a single zero byte, since VoiceList may not be
  // NULL.
  EXPECT_EQ(empty->BlobHash(), 0u);
  EXPECT_EQ(RawColumn(fPath, "SELECT VoiceList FROM Songs"), QStringList{"00"});
  EXPECT_EQ(RawColumn(fPath, "SELECT BlobHash FROM Songs"), QStringList{"0"});

  // A copy written without a new id keeps the source's id; a second copy is the first.
  auto source = NewScore(QStringLiteral("Elsewhere"));
  // The source gets its real hash first, so the copy's id is tied to its blob.
  source->SetBlobHash(tLibScore::HashBlob(source->BlobBytes()));
  tLibScore* copy = fLib.AddCopyOfScore(source.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source.get());
  EXPECT_EQ(copy->UniqueId(), source->UniqueId());
  EXPECT_GT(copy->RowId(), 0);
  // The second call finds the first copy by id. The total of 2 is the empty score and this copy.
  EXPECT_EQ(fLib.AddCopyOfScore(source.get()), copy);
  EXPECT_EQ(fLib.TotalCount(), 2);
}

TEST_F(tScoreDatabaseTest, FailedWriteKeepsTheScoreAsItWas)
{
  ASSERT_TRUE(fLib.Open(false));
  // The trigger runs on the library's file from outside, so every insert the library tries aborts.
  RawExec(fPath, "CREATE TRIGGER refuse BEFORE INSERT ON Songs BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto score = NewScore(QStringLiteral("x"));
  const int64_t id = score->UniqueId();
  // The clock moves, so a time stamp changed by the failed write would show up as a different id.
  fClock.SetNow(46300);
  // The failure comes back as false, not as an exception.
  EXPECT_FALSE(fLib.WriteScore(score.get(), true));
  EXPECT_EQ(score->UniqueId(), id);
  EXPECT_EQ(score->RowId(), -1);
  EXPECT_FALSE(fLib.ScoreList().Contains(score.get()));
}

TEST_F(tScoreDatabaseTest, RemoveCategoriesAndComposers)
{
  ASSERT_TRUE(fLib.Open(false));
  const char* rows[][3] = {{"a", "Folk", "Bach"}, {"b", "jazz", ""}, {"c", "Folk", "Bach"}};
  std::vector<tLibScore*> scores;
  for (const auto& row : rows) {
    tLibScore* score = NewScore(row[0]).release();
    score->SetCategory(row[1]);
    score->SetComposer(row[2]);
    ASSERT_TRUE(fLib.WriteScore(score, true));
    scores.push_back(score);
    // Each score gets a time 0.001 day (86.4 s) later, so the three ids differ.
    fClock.SetNow(fClock.Now() + 0.001);
  }
  EXPECT_EQ(fLib.CategoriesCount(), 2);
  // The empty composer is stored as "-", so "Bach" and "-" make two composers.
  EXPECT_EQ(fLib.ComposersCount(), 2);
  QStringList list{"stale"};
  EXPECT_EQ(fLib.ReadCategories(&list), 2);
  EXPECT_EQ(list, QStringList({"Folk", "jazz"}));
  EXPECT_EQ(fLib.ReadComposers(&list), 2);
  EXPECT_EQ(list.size(), 2);
  EXPECT_THROW(fLib.ReadComposers(nullptr), ESongDatabaseError);

  tScoreList chosen;  // an owning list: removing its scores must not free them twice
  chosen.Add(scores[2]);
  // Close(true) keeps the cached scores, which RemoveScores still refers to.
  fLib.Close(true);
  fLib.RemoveScores(chosen);  // opens the closed library first
  EXPECT_TRUE(fLib.IsOpened());
  // The list no longer owns its entry, so destroying chosen does not free the removed score again.
  EXPECT_FALSE(chosen.OwnsObjects());
  EXPECT_EQ(fLib.TotalCount(), 2);

  tLibScore* ref = scores[0];
  EXPECT_TRUE(fLib.Remove(ref));
  EXPECT_EQ(ref, nullptr);
  // The unknown id 12345 is skipped, and only the known one is counted.
  EXPECT_EQ(fLib.RemoveIDlist({scores[1]->UniqueId(), 12345}), 1);
  EXPECT_EQ(fLib.TotalCount(), 0);
  EXPECT_EQ(fLib.ScoreList().Count(), 0);
}

TEST_F(tScoreDatabaseTest, ReopenKeepingTheCacheRefreshesInPlace)
{
  ASSERT_TRUE(fLib.Open(false));
  tLibScore* score = NewScore(QStringLiteral("kept")).release();
  ASSERT_TRUE(fLib.WriteScore(score, true));
  // Passing true keeps the cached objects while the file is closed.
  fLib.Close(true);
  EXPECT_FALSE(fLib.IsOpened());
  {
    tSQLiteScoreLib other;
    other.SetPath(fPath);
    // fLib is closed, so this second library can take the lock; it releases the lock when its
    // scope ends, before fLib reopens.
    ASSERT_TRUE(other.Open(false));
    tLibScore* same = other.ScoreList()[0];
    same->SetTitle(QStringLiteral("changed elsewhere"));
    ASSERT_TRUE(other.WriteScore(same, false));
    tLibScore* added = NewScore(QStringLiteral("new")).release();
    ASSERT_TRUE(other.WriteScore(added, true));
  }
  ASSERT_TRUE(fLib.Open(true));
  ASSERT_EQ(fLib.ScoreList().Count(), 2);
  // Opening with true updates the cached object from its row instead of replacing it, and adds
  // rows that are new.
  EXPECT_EQ(fLib.ScoreList()[0], score);  // the same object, refreshed
  EXPECT_EQ(score->Title(), "changed elsewhere");
  EXPECT_EQ(fLib.ScoreList()[1]->Title(), "new");
}

TEST_F(tScoreDatabaseTest, StoredValuesOutOfRange)
{
  ASSERT_TRUE(fLib.Open(false));
  ASSERT_TRUE(fLib.WriteScore(NewScore("x").release(), true));
  fLib.Close(false);
  // These values lie outside the enums; reading them gives the unknown or not-set values rather
  // than failing.
  RawExec(fPath, "UPDATE Songs SET ScaleMode = 99, TimeSignature = 40");
  ASSERT_TRUE(fLib.Open(false));
  EXPECT_EQ(fLib.ScoreList()[0]->ScaleMode(), tScaleMode::roUnknown);
  EXPECT_EQ(fLib.ScoreList()[0]->TimeSignature(), tTimeSignatureIndex::tsNotSet);
}

TEST_F(tScoreDatabaseTest, DatabaseVersions)
{
  ASSERT_TRUE(fLib.Open(false));
  fLib.Close(false);
  // A higher user_version makes Open return false without opening.
  RawExec(fPath, "PRAGMA user_version = 1");
  EXPECT_FALSE(fLib.Open(false));
  EXPECT_FALSE(fLib.IsOpened());
  // The probe succeeds only if the failed Open did not keep its lock on the file.
  EXPECT_TRUE(CanLockExclusively(fPath + ".kv-lock"));  // the lock was released

  RawExec(fPath, "PRAGMA user_version = -1");
  // A negative version throws instead, but the lock is still released.
  EXPECT_THROW(fLib.Open(false), ESongDatabaseError);
  EXPECT_TRUE(CanLockExclusively(fPath + ".kv-lock"));
}

TEST_F(tScoreDatabaseTest, SchemaRepairs)
{
  ASSERT_TRUE(fLib.Open(false));
  ASSERT_TRUE(fLib.WriteScore(NewScore("row").release(), true));
  fLib.Close(false);

  // A view that differs in letter case only is kept; one that differs otherwise is re-created.
  RawExec(fPath, "DROP VIEW Categories; CREATE VIEW 'CATEGORIES' AS SELECT DISTINCT CATEGORY FROM 'SONGS';"
                 "DROP VIEW Composers; CREATE VIEW 'Composers' AS SELECT Composer FROM 'Songs'");
  // The upper-case Categories view is accepted as it is, while Composers, which lacks DISTINCT, is
  // created again.
  ASSERT_TRUE(fLib.Open(false));
  fLib.Close(false);
  EXPECT_EQ(RawColumn(fPath, "SELECT sql FROM sqlite_master WHERE type='view' ORDER BY name"),
            QStringList({"CREATE VIEW 'CATEGORIES' AS SELECT DISTINCT CATEGORY FROM 'SONGS'",
                         "CREATE VIEW 'Composers' AS SELECT DISTINCT Composer FROM 'Songs'"}));

  // A main table of another definition is rebuilt and keeps its rows.
  RawExec(fPath, "DROP VIEW Categories; DROP VIEW Composers; ALTER TABLE Songs RENAME TO Old;"
                 "CREATE TABLE 'Songs' (Row INTEGER PRIMARY KEY, ModTime real, Author text, Title text, "
                 "VoiceList blob, Extra text);"
                 "INSERT INTO Songs (ModTime, Author, Title, VoiceList, Extra) SELECT ModTime, Author, Title, "
                 "VoiceList, 'x' FROM Old; INSERT INTO Songs (Title) VALUES ('bare'); DROP TABLE Old");
  // Opening rebuilds Songs to the expected definition. The Extra column is dropped and the rows
  // are copied over.
  ASSERT_TRUE(fLib.Open(false));
  ASSERT_EQ(fLib.ScoreList().Count(), 2);
  EXPECT_EQ(fLib.ScoreList()[0]->Title(), "row");
  EXPECT_FALSE(fLib.ScoreList()[0]->BlobBytes().isEmpty());
  EXPECT_EQ(fLib.ScoreList()[1]->Title(), "bare");
  // The row inserted with only a title gets a single zero byte as its blob.
  EXPECT_EQ(fLib.ScoreList()[1]->BlobBytes(), QByteArray(1, '\0'));
  fLib.Close(false);
  EXPECT_EQ(RawColumn(fPath, "SELECT sql FROM sqlite_master WHERE name='Songs'")[0], fLib.SchemaMainTable());
  EXPECT_EQ(RawColumn(fPath, "SELECT count(*) FROM sqlite_master").size(), 1);
  // Names starting with sqlite_ are left out, since AUTOINCREMENT adds its own table; no other
  // table or view remains.
  EXPECT_EQ(RawColumn(fPath, "SELECT name FROM sqlite_master WHERE type IN ('view','table') AND name NOT LIKE "
                             "'sqlite_%' ORDER BY name"),
            QStringList({"Categories", "Composers", "Songs"}));
}

TEST_F(tScoreDatabaseTest, ReadOnlyGuard)
{
  struct tCase
  {
    const char* Sql;
    bool Refused;
  };
  const tCase cases[] = {
      {"  delete from Songs", true},
      {"\tDELETE FROM Songs", true},
      {"delete\nfrom Songs", true},
      {"DROP VIEW x", true},
      {"insert into t values (1)", true},
      {"Replace into t values (1)", true},
      {"UPDATE t SET a=1", true},
      {"ALTER TABLE t RENAME TO u", true},
      {"create table x (a)", true},
      {"COMMIT;", true},
      {"REINDEX", true},
      {"PRAGMA user_version = 3", true},
      {"pragma user_version=3", true},
      {"PRAGMA user_version", false},
      {"VACUUM;", false},
      {"SELECT * FROM Songs WHERE Title = 'delete'", false},
      {"BEGIN;", false},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(tSQLite3DatabaseRestrictedWrapper::IsModifyingStatement(c.Sql), c.Refused) << c.Sql;

  ASSERT_TRUE(fLib.Open(false));
  ASSERT_TRUE(fLib.WriteScore(NewScore("x").release(), true));
  // Read-only mode cannot be switched on while the library is open.
  EXPECT_THROW(fLib.SetReadOnly(true), ESongDatabaseError);
  fLib.Close(false);
  fLib.SetReadOnly(true);
  ASSERT_TRUE(fLib.Open(false));
  EXPECT_EQ(fLib.ScoreList().Count(), 1);
  tSQLite3DatabaseRestrictedWrapper& guard = fLib.SQLite3Database();
  try {
    guard.Prepare("  delete from Songs");
    ADD_FAILURE();
  } catch (const ESongDatabaseIOError& e) {
    EXPECT_STREQ(e.what(), "tSQLiteScoreLib: Attempting to modify database in ReadOnly mode.");
  }
  EXPECT_NO_THROW(guard.Prepare("PRAGMA user_version"));
  // Opening a blob for writing is refused; opening it for reading is allowed.
  EXPECT_THROW(guard.BlobOpen("Songs", "VoiceList", 1, true), ESongDatabaseIOError);
  EXPECT_NO_THROW(guard.BlobOpen("Songs", "VoiceList", 1, false));
  // A transaction may start and roll back, but committing is refused.
  guard.BeginTransaction();
  EXPECT_THROW(guard.Commit(), ESongDatabaseIOError);
  guard.Rollback();
  // Writing a score in read-only mode throws instead of returning false.
  EXPECT_THROW(fLib.WriteScore(fLib.ScoreList()[0], false), ESongDatabaseIOError);
  fLib.Close(false);

  // A read-only library cannot repair a missing view.
  RawExec(fPath, "DROP VIEW Composers");
  try {
    fLib.Open(false);
    ADD_FAILURE();
  } catch (const ESongDatabaseError& e) {
    EXPECT_STREQ(e.what(), "tSQLiteScoreLib.DoAssureSchema: Invalid database schema! Unable to correct schema as "
                           "the database is ReadOnly.");
  }
  // The failed Open leaves the library closed.
  EXPECT_FALSE(fLib.IsOpened());
}

TEST_F(tScoreDatabaseTest, LockKeepsOtherProcessesAway)
{
  ASSERT_TRUE(fLib.Open(false));
  // While fLib holds the lock, the other process cannot open the file in either mode.
  EXPECT_FALSE(OpenInOtherProcess(false));
  EXPECT_FALSE(OpenInOtherProcess(true));
  // In this process, too, a second library cannot open the file.
  tSQLiteScoreLib second;
  second.SetPath(fPath);
  EXPECT_FALSE(second.Open(false));
  {
    tReports reports;
    tProgStrLines lines{{1984, "The library is in use."}};
    // Refresh on the library that failed to open shows the in-use message as a dialog.
    second.Refresh();
    ASSERT_EQ(reports.fDialogs.Count(), 1);
    EXPECT_EQ(reports.fDialogs.Last().Text, "The library is in use.");
  }
  tSQLiteScoreLib noPath;
  // A library with no path fails to open rather than throwing.
  EXPECT_FALSE(noPath.Open(false));
  fLib.Close(false);
  // Closing releases the lock but leaves the lock file in place.
  EXPECT_TRUE(QFile::exists(fPath + ".kv-lock"));
  EXPECT_TRUE(OpenInOtherProcess(false));

  // Read-only openers share; a writer is then refused.
  fLib.SetReadOnly(true);
  ASSERT_TRUE(fLib.Open(false));
  // With fLib open read-only, another read-only opener gets in, but a writer does not.
  EXPECT_TRUE(OpenInOtherProcess(true));
  EXPECT_FALSE(OpenInOtherProcess(false));
}
