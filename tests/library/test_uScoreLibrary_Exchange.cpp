/*
 * Tests how the SQLite score library exchanges scores with other database files. ImportDatabase
 * should add only scores whose music blob is new, and it should refuse missing, newer or foreign
 * files. ExportDatabase should write only the chosen rows and overwrite a file only when told to.
 * UpgradeScoreDatabase should merge a factory database after deleting the ids listed in a
 * removed-scores CSV. The helpers write and read databases through separate sqlite3 connections,
 * so each check sees the file on disk and not the library's own view of it.
 */
#include "library/uScoreLibrary_Database.h"

#include "score/kvVoiceListBuilders.h"
#include "score/uVoiceLists.h"
#include "support/kvFakeClock.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace kvScoreTest;

// Runs SQL on a connection of its own, so tests can change user_version or delete rows behind the
// library's back. The ASSERT returns at once if the file cannot be opened.
void Exec(const QString& aPath, const char* aSql)
{
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(aPath).constData(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, aSql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Collects the first column of every result row as text. The null check on st stops a statement
// that failed to prepare from being stepped.
QStringList Column(const QString& aPath, const char* aSql)
{
  QStringList values;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(QFile::encodeName(aPath).constData(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, aSql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (st != nullptr && sqlite3_step(st) == SQLITE_ROW)
    values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return values;
}

// A score whose music is one voice of the given tones (different tones, different blob).
std::unique_ptr<tLibScore> Score(tScoreLibraryBase& aLib, const QString& aTitle, std::initializer_list<int> aTones)
{
  auto score = aLib.CreateNewScore();
  score->SetTitle(aTitle);
  tVoiceListEdit edit(false);
  edit.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  tVoiceStaff* voice = AddVoice(edit, tVoiceRole::vrQuestion);
  for (int tone : aTones)
    Append(*voice, tone, tNoteValue::nvQuarter);
  score->AssignVoiceList(&edit);
  return score;
}

// Each test starts with an empty library at songdatabase.db in its own temp root, opened in SetUp.
class tScoreExchangeTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    fLib.SetPath(fRoot->FilePath("songdatabase.db"));
    ASSERT_TRUE(fLib.Open(false));
  }

  // A database file of its own holding scores of these tone rows.
  QString MakeDatabase(const QString& aName, std::initializer_list<std::initializer_list<int>> aScores)
  {
    const QString path = fRoot->FilePath(aName);
    tSQLiteScoreLib other;
    other.SetPath(path);
    EXPECT_TRUE(other.Open(false));
    // Titles are the file name plus a 1-based index, such as "source.db1" and "source.db2", which
    // the tests later look for.
    int n = 0;
    for (const auto& tones : aScores)
      EXPECT_TRUE(other.WriteScore(Score(other, aName + QString::number(++n), tones).release(), true));
    other.Close(false);
    return path;
  }

  // Returns the raw score so tests can pass it to Remove or ExportDatabase, or read its UniqueId.
  tLibScore* Add(const QString& aTitle, std::initializer_list<int> aTones)
  {
    tLibScore* score = Score(fLib, aTitle, aTones).release();
    EXPECT_TRUE(fLib.WriteScore(score, true));
    return score;
  }

  tFakeClock fClock{46200.5};
  tSQLiteScoreLib fLib;
};

}  // namespace

// Of the three source scores, the second matches "mine" by blob, so the import returns 2. The new
// rows get titles db1 and db3, and db3 gets row id 3. A second import finds every blob known and
// returns 0.
TEST_F(tScoreExchangeTest, ImportAddsOnlyUnknownBlobsOnce)
{
  Add("mine", {60, 62, 64, 65});
  fClock.SetNow(46201);
  // The second score has the same music as "mine" (same blob hash), the others are new.
  const QString source = MakeDatabase("source.db", {{67, 65, 64, 62}, {60, 62, 64, 65}, {72, 71, 69, 67}});
  EXPECT_EQ(fLib.ImportDatabase(source), 2);
  ASSERT_EQ(fLib.ScoreList().Count(), 3);
  EXPECT_EQ(fLib.ScoreList()[1]->Title(), "source.db1");
  EXPECT_EQ(fLib.ScoreList()[2]->Title(), "source.db3");
  EXPECT_EQ(fLib.ScoreList()[2]->RowId(), 3);
  EXPECT_EQ(fLib.TotalCount(), 3);
  EXPECT_EQ(fLib.ImportDatabase(source), 0);
  EXPECT_EQ(fLib.TotalCount(), 3);
  EXPECT_EQ(fLib.ScoreList().Count(), 3);
}

TEST_F(tScoreExchangeTest, ImportRefusals)
{
  const QString newer = MakeDatabase("newer.db", {{60}});
  Exec(newer, "PRAGMA user_version = 5");
  const QString noTable = fRoot->FilePath("other.db");
  Exec(noTable, "CREATE TABLE Other (x integer)");
  const QString missing = fRoot->FilePath("missing.db");

  // Returns the exception text, or "no error" when ImportDatabase does not throw.
  auto message = [&](const QString& aPath) -> std::string {
    try {
      fLib.ImportDatabase(aPath);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  };
  // A missing file and a directory get the same message.
  EXPECT_EQ(message(missing),
            ("tSQLiteScoreLib.ImportDatabase: " + missing + " does not exist or is a directory.").toStdString());
  EXPECT_EQ(message(fRoot->Path()),
            ("tSQLiteScoreLib.ImportDatabase: " + fRoot->Path() + " does not exist or is a directory.").toStdString());
  EXPECT_EQ(message(newer), "xThe imported database version is newer than yours. Please update your copy of Korvane.");
  // A file without the Songs table fails inside SQLite and surfaces as eSQLite3Error, not as a
  // message.
  EXPECT_THROW(fLib.ImportDatabase(noTable), eSQLite3Error);
  // "srcdb" was detached every time: it can be attached again.
  EXPECT_TRUE(fLib.AttachDatabase(newer, "srcdb"));
  EXPECT_TRUE(fLib.DetachDatabase("srcdb"));
  EXPECT_EQ(fLib.TotalCount(), 0);
}

// The last Remove leaves changes() at 1. A blocked import must return -1 and must not pass that
// stale count on as its result.
TEST_F(tScoreExchangeTest, FailedCopyIsReportedAsFailureNotAsTheLastChangeCount)
{
  Add("a", {60});
  tLibScore* b = Add("b", {62});
  ASSERT_TRUE(fLib.Remove(b));  // changes() now counts this deletion
  const QString source = MakeDatabase("source.db", {{64}});
  // Another connection holds the write lock of the library's file: the copy cannot run.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(fLib.Path()).constData(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock, so the library's copy cannot write until the rollback.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(fLib.ImportDatabase(source), -1);
  EXPECT_EQ(fLib.ScoreList().Count(), 1);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Once the lock is released, the same source imports its one score.
  EXPECT_EQ(fLib.ImportDatabase(source), 1);
}

TEST_F(tScoreExchangeTest, ExportWritesChosenRowsAndNeverOverwritesUnasked)
{
  tLibScore* a = Add("a", {60});
  Add("b", {62});
  tLibScore* c = Add("c", {64});
  tLibScore* d = Add("d", {65});
  // The library's file is set to user_version 0. The export must carry that value into the target.
  Exec(fLib.Path(), "PRAGMA user_version = 0");
  tScoreList chosen(false);
  chosen.Add(a);
  chosen.Add(c);
  chosen.Add(d);
  const QString target = fRoot->FilePath("export.db");
  ASSERT_TRUE(fLib.ExportDatabase(target, chosen));
  EXPECT_EQ(Column(target, "SELECT Title FROM Songs ORDER BY Row"), (QStringList{"a", "c", "d"}));
  EXPECT_EQ(Column(target, "PRAGMA user_version"), QStringList{"0"});

  // Again into the same file: refused unless the caller confirmed, then the table is replaced.
  chosen.Remove(c);
  // With chosen now {a, d}, this call gives no overwrite confirmation, so the target still holds
  // its three rows.
  EXPECT_FALSE(fLib.ExportDatabase(target, chosen));
  EXPECT_EQ(Column(target, "SELECT count(*) FROM Songs"), QStringList{"3"});
  ASSERT_TRUE(fLib.ExportDatabase(target, chosen, true));
  EXPECT_EQ(Column(target, "SELECT Title FROM Songs ORDER BY Row"), (QStringList{"a", "d"}));
  // The library's own file, also under another spelling, is always refused.
  EXPECT_FALSE(fLib.ExportDatabase(fLib.Path(), chosen, true));
  // "/./" names the same file as the library path and is refused in the same way.
  EXPECT_FALSE(fLib.ExportDatabase(fRoot->Path() + "/./songdatabase.db", chosen, true));
  // None of the refused exports touched the library's four rows.
  EXPECT_EQ(fLib.TotalCount(), 4);

  // An export can be imported by another library.
  tSQLiteScoreLib other;
  other.SetPath(fRoot->FilePath("other.db"));
  ASSERT_TRUE(other.Open(false));
  // The export of a and d imports as 2 rows, and d keeps its UniqueId.
  EXPECT_EQ(other.ImportDatabase(target), 2);
  EXPECT_EQ(other.ScoreList()[1]->UniqueId(), d->UniqueId());
}

// Each id is read as hexadecimal. "00000000000000AB" gives 171, and the text after it on that line
// is ignored. Sixteen F digits wrap to -1 as a signed 64-bit value. Lines holding no id yield
// nothing. A line that is not hex throws.
TEST_F(tScoreExchangeTest, RemovedScoresFile)
{
  const QString csv = fRoot->FilePath("ScoreDbRemoved.csv");
  ASSERT_TRUE(WriteFileBytes(csv, "\xEF\xBB\xBF\r\n\t\n00000000000000ABcdef and more\nFFFFFFFFFFFFFFFF\n"));
  EXPECT_EQ(tScoreLibraryBase::ReadIdListFromCSV(csv), (std::vector<int64_t>{171, -1}));
  ASSERT_TRUE(WriteFileBytes(csv, "12\nnot hex\n"));
  EXPECT_THROW(tScoreLibraryBase::ReadIdListFromCSV(csv), std::invalid_argument);
}

TEST_F(tScoreExchangeTest, FactoryUpdate)
{
  fClock.SetNow(46300);
  const QString factory = MakeDatabase("factory.db", {{60, 60}, {67, 67}, {69, 69}});
  const QString csv = fRoot->FilePath("ScoreDbRemoved.csv");
  fLib.Close(false);

  // Without a user database the factory file is copied; the removed-scores file is not read
  // (here it is not even valid).
  ASSERT_TRUE(WriteFileBytes(csv, "not hex\n"));
  const QString fresh = fRoot->FilePath("Data/SongDatabase/songdatabase.db");
  ASSERT_TRUE(QDir().mkpath(fRoot->FilePath("Data/SongDatabase")));
  tSQLiteScoreLib freshLib;
  freshLib.SetPath(fresh);
  tReports reports;
  UpgradeScoreDatabase(freshLib, fresh, factory, csv);
  EXPECT_EQ(ReadFileBytes(fresh), ReadFileBytes(factory));
  EXPECT_TRUE(reports.Take().isEmpty());

  // With one: the withdrawn score goes, the user's own stays, new factory scores arrive once.
  ASSERT_TRUE(fLib.Open(false));
  Add("own", {50});
  tLibScore* withdrawn = Add("withdrawn", {52});
  // Formats the id as 16 zero-padded hex digits, the form ReadIdListFromCSV parses back.
  const QString withdrawnId = QStringLiteral("%1").arg(quint64(withdrawn->UniqueId()), 16, 16, QLatin1Char('0'));
  fLib.Close(false);
  ASSERT_TRUE(WriteFileBytes(csv, withdrawnId.toLatin1() + "\n"));
  UpgradeScoreDatabase(fLib, fLib.Path(), factory, csv);
  // The upgrade leaves the library closed. Column reads the file directly.
  EXPECT_FALSE(fLib.IsOpened());
  EXPECT_EQ(Column(fLib.Path(), "SELECT Title FROM Songs ORDER BY Row"),
            (QStringList{"own", "factory.db1", "factory.db2", "factory.db3"}));
  // A second run with the same factory file and CSV adds nothing, and the count stays 4.
  UpgradeScoreDatabase(fLib, fLib.Path(), factory, csv);
  EXPECT_EQ(Column(fLib.Path(), "SELECT count(*) FROM Songs"), QStringList{"4"});

  // A damaged removed-scores file is reported and the import still runs.
  ASSERT_TRUE(WriteFileBytes(csv, "zz\n"));
  Exec(fLib.Path(), "DELETE FROM Songs WHERE Title = 'factory.db2'");
  // The bad CSV is reported, and the deleted factory.db2 comes back from the factory file, which
  // restores the count of 4.
  UpgradeScoreDatabase(fLib, fLib.Path(), factory, csv);
  EXPECT_TRUE(reports.Take().join("\n").contains("Error upgrading Score Database A"));
  EXPECT_EQ(Column(fLib.Path(), "SELECT count(*) FROM Songs"), QStringList{"4"});
}
