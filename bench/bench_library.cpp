// The score library on a database of 10,000 scores: opening it (every row read into the cache,
// blobs included), filtering by title, composer and time signature, decoding one score's voices
// and writing 1,000 new scores in one transaction. Each is measured beside the same work done by
// the sqlite3 command-line tool on the same file in the same run (the "_cli" rows; their time
// includes starting the tool, measured alone as BM_CliStart).
//
// The scores: melodies with an accompaniment in 2/4, 3/4, 4/4 and 6/8, 8 to 32 bars, one to four
// voices, some with a chord voice, each with its own notes (a seeded generator), written to the
// score stream as the program writes them.

#include "library/uScoreLibrary.h"
#include "library/uScoreLibrary_Database.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

namespace {

// Builds one SQLite file of 10,000 generated scores, once, and times the score library beside the
// sqlite3 tool working on that same file. MakeScore draws a score's shape from a seeded generator,
// GenerateScore fills its voice list, and WriteScores stores a batch in one transaction. The
// library rows time in-process work and pause the clock around setup and closing. The _cli rows
// report manual time that RunCli measures from starting the tool to its exit. Each write round
// works on a fresh copy of the file, so no round sees rows added by another.
constexpr int cScores = 10000;
constexpr int cNewScores = 1000;

const char* const cTitleWords[] = {"Moon", "River", "Song",  "Dance",  "Morning", "Blue",    "Waltz",   "Study",
                                   "Air",  "March", "Night", "Spring", "Echo",    "Lullaby", "Prelude", "Road"};
const char* const cComposers[] = {"J. S. Bach", "W. A. Mozart", "F. Schubert", "Traditional", "C. Schumann",
                                  "F. Chopin",  "B. Bartók",    "Anonymous",   "E. Grieg",    "L. Boulanger"};
const char* const cCategories[] = {"Folk", "Classical", "Jazz", "Exercises", "Rhythm", "Songs"};
const tTimeSignatureIndex cTimes[] = {tTimeSignatureIndex::ts2_4, tTimeSignatureIndex::ts3_4,
                                      tTimeSignatureIndex::ts4_4, tTimeSignatureIndex::ts6_8};

// One generated score.
void GenerateScore(tVoiceListEdit& score, std::mt19937& aRandom, tTimeSignatureIndex aTime, int aVoices, int aBars,
                   bool aChords)
{
  // The signature is drawn from -3 to 3: aRandom() % 7 gives 0..6, minus 3.
  score.Key().SetSignature(int(aRandom() % 7) - 3);
  score.TimeSignature().SetIndex(aTime);
  score.SheetParams().Staves().AddGrandStaff();
  const int barLength = tTimeSignatureList::GetBarLength(aTime);
  const int beat = tTimeSignatureList::GetBeatLength(aTime);
  // BeginUpdate is paired with the EndUpdate at the end, so the chord voices added later also fall
  // inside the update.
  score.BeginUpdate();
  for (int v = 0; v < aVoices; ++v) {
    // Only voice 0 gets the vrQuestion role; it goes on stave 0 of the grand staff added above,
    // and every other voice goes on stave 1.
    auto* voice = new tVoiceStaff(true, v == 0 ? tVoiceRole::vrQuestion : tVoiceRole::vrNone, QStringLiteral("v"));
    score.Add(voice);
    voice->SetStaffDestStave(v == 0 ? 0 : 1);
    voice->SetVisible(true);
    // Lowest tone of each voice: 67 for voice 0, then 48, 43 and 38 for voices 1 to 3; each note
    // lies between base and base + 11.
    const int base = v == 0 ? 67 : 48 - 5 * (v - 1);
    for (int bar = 0; bar < aBars; ++bar) {
      int filled = 0;
      // A quarter is never chosen with fewer than 1680 ticks left, so a bar whose length is a
      // multiple of 840 is filled exactly.
      while (filled < barLength) {
        // Eighths and quarters in the melody, beats in the other voices.
        tNoteValue value = tNoteValue::nvQuarter;
        // The melody flips a coin between eighth and quarter. The next test overrides this in
        // every voice: when the beat is 840, or less than a quarter remains, the note is an
        // eighth.
        if (v == 0 && aRandom() % 2 == 0 && barLength - filled >= 840)
          value = tNoteValue::nvEighth;
        if (beat == 840 || barLength - filled < 1680)
          value = tNoteValue::nvEighth;
        auto* note = new tNote();
        note->SetRhythmProperties(value, tNoteType::ntNormal, false);
        note->SetTone(base + int(aRandom() % 12));
        voice->AddMonophonicNote(note);
        // Worked case: a bar of 6720 whose beat is not 840, in a voice other than the melody, gets
        // four quarters; filled runs 1680, 3360, 5040, 6720.
        filled += value == tNoteValue::nvEighth ? 840 : 1680;
      }
    }
  }
  if (aChords) {
    auto* chords = new tVoiceChordLeadSheet(true, tVoiceRole::vrNone, QStringLiteral("chords"));
    score.Add(chords);
    chords->SetStaffDestStave(0);
    chords->SetVisible(true);
    // The chord voice's harmony voice is released into the score too, right after the chord voice
    // itself.
    score.Add(chords->TakeHarmonyVoice().release());
    for (int bar = 0; bar < aBars; ++bar) {
      auto* note = new tNote();
      // One chord per bar: a whole note when the bar is 6720 long, otherwise a half. A bar of 5040
      // gets a dotted half, 3360 × 1.5 = 5040, which fills it.
      const bool whole = barLength == 6720;
      note->SetRhythmProperties(whole ? tNoteValue::nvWhole : tNoteValue::nvHalf,
                                barLength == 5040 || barLength == 2520 ? tNoteType::ntDotted : tNoteType::ntNormal,
                                false);
      note->SetTone(48 + int(aRandom() % 12));
      note->SetChordQuality(aRandom() % 2 ? tChordQuality::cqMaj : tChordQuality::cqMi);
      chords->AddMonophonicNote(note);
    }
  }
  score.EndUpdate();
}

// A new library score holding a generated score, stored as the program stores an edited score.
std::unique_ptr<tLibScore> MakeScore(tScoreLibraryBase& aLib, std::mt19937& aRandom, int aIndex)
{
  // The draws happen in a fixed order: time, voices, bars, chords, the notes, the two title words,
  // the composer, then the category. Changing that order changes every later score for the same
  // seed.
  const tTimeSignatureIndex time = cTimes[aRandom() % 4];
  const int voices = 1 + int(aRandom() % 4);
  // Voices run 1 to 4 and bars 8 to 32; one score in four has chords.
  const int bars = 8 + int(aRandom() % 25);
  const bool chords = aRandom() % 4 == 0;
  tVoiceListEdit edit(false);
  GenerateScore(edit, aRandom, time, voices, bars, chords);
  auto score = aLib.CreateNewScore();
  // For example "Moon Waltz no. 42"; index 42 sets only the number.
  score->SetTitle(
      QStringLiteral("%1 %2 no. %3")
          .arg(QString::fromUtf8(cTitleWords[aRandom() % 16]), QString::fromUtf8(cTitleWords[aRandom() % 16]))
          .arg(aIndex));
  score->SetComposer(QString::fromUtf8(cComposers[aRandom() % 10]));
  score->SetCategory(QString::fromUtf8(cCategories[aRandom() % 6]));
  score->SetChords(chords);
  score->AssignVoiceList(&edit);
  return score;
}

// Writes scores through the library in one transaction.
void WriteScores(tSQLiteScoreLib& aLib, std::vector<std::unique_ptr<tLibScore>>& aScores)
{
  // Each score is released before it is written. Only a failed write is deleted here, and a
  // written score is left to the library. Afterwards aScores holds only nulls.
  aLib.SQLite3Database().BeginTransaction();
  for (auto& score : aScores) {
    tLibScore* raw = score.release();
    if (!aLib.WriteScore(raw, true))
      delete raw;
  }
  // One commit for the whole batch, so the time covers a single transaction.
  aLib.SQLite3Database().Commit();
}

// Owns the shared database file in a temporary folder, the path of the sqlite3 tool, and the total
// blob size used for the average-size counter.
struct tFixture
{
  QTemporaryDir Dir;
  QString Path;
  // Empty when sqlite3 is not on the PATH; every _cli benchmark then skips with an error.
  QString Cli;
  int64_t BlobBytes = 0;
  int64_t FilterMatches = 0;

  tFixture()
  {
    SetScreenScale(1.0);
    Path = Dir.filePath(QStringLiteral("songdatabase.db"));
    Cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    tSQLiteScoreLib lib;
    lib.SetPath(Path);
    lib.SetDefaultAuthor(QStringLiteral("bench"));
    // Every benchmark needs this file, so the run cannot go on without it.
    if (!lib.Open(false))
      std::abort();
    // A fixed seed, so each run builds the same 10,000 scores.
    std::mt19937 random(20261212);
    std::vector<std::unique_ptr<tLibScore>> scores;
    for (int i = 0; i < cScores; ++i) {
      scores.push_back(MakeScore(lib, random, i));
      BlobBytes += scores.back()->BlobBytes().size();
    }
    WriteScores(lib, scores);
    lib.Close(false);
  }
};

tFixture& Fixture()
{
  // Built on the first call, which each benchmark makes before its timed loop, so building the
  // database is never timed.
  static tFixture fixture;
  return fixture;
}

// Runs the sqlite3 tool on a file with one SQL text on its input; the seconds it took.
double RunCli(const QString& aFile, const QByteArray& aSql)
{
  QProcess cli;
  const auto start = std::chrono::steady_clock::now();
  // The timed span includes starting the process; BM_CliStart measures that part alone.
  cli.start(Fixture().Cli, {aFile});
  cli.write(aSql);
  // Closing the input lets the tool see the end of the SQL and exit.
  cli.closeWriteChannel();
  // Standard output is drained as it arrives, so the tool is never held up by a full pipe.
  while (cli.state() != QProcess::NotRunning) {
    cli.waitForReadyRead(100);
    cli.readAllStandardOutput();  // read and dropped, as a caller would consume it
  }
  const auto end = std::chrono::steady_clock::now();
  // A failure is only reported on stderr; its time is still returned and counted.
  if (cli.exitCode() != 0)
    std::fprintf(stderr, "sqlite3: %s\n", cli.readAllStandardError().constData());
  return std::chrono::duration<double>(end - start).count();
}

void CliBenchmark(benchmark::State& aState, const QString& aFile, const QByteArray& aSql, int aRows)
{
  if (Fixture().Cli.isEmpty()) {
    aState.SkipWithError("the sqlite3 command-line tool is not installed");
    return;
  }
  for (auto _ : aState)
    aState.SetIterationTime(RunCli(aFile, aSql));
  // kIsIterationInvariantRate turns aRows per iteration into rows per second of the measured time.
  aState.counters["rows/s"] = benchmark::Counter(double(aRows), benchmark::Counter::kIsIterationInvariantRate);
}

const QByteArray cSelectAll =
    "SELECT rowid, ModTime, Author, Composer, Title, Category, KeySignature, ScaleMode, Tempo, "
    "TimeSignature, Chords, PlayInSwing, BlobHash, VoiceCount, BarCount, VoiceList "
    "FROM 'Songs';\n";
// For ASCII text, SQLite's LIKE ignores case, so the lowercase patterns also match titles with
// "Moon" and the composer "J. S. Bach".
const QByteArray cFilter = "SELECT rowid FROM 'Songs' WHERE Title LIKE '%moon%' AND Composer LIKE '%bach%' "
                           "AND TimeSignature = 3;\n";

// ---- the library ----

void BM_OpenReadAll(benchmark::State& aState)
{
  tFixture& f = Fixture();
  for (auto _ : aState) {
    tSQLiteScoreLib lib;
    lib.SetPath(f.Path);
    if (!lib.Open(false))
      aState.SkipWithError("open failed");
    benchmark::DoNotOptimize(lib.ScoreList().Count());
    // Closing is left out of the time; only opening and reading every row into the cache are
    // timed.
    aState.PauseTiming();
    lib.Close(false);
    aState.ResumeTiming();
  }
  aState.counters["rows/s"] = benchmark::Counter(cScores, benchmark::Counter::kIsIterationInvariantRate);
  aState.counters["blob_bytes_avg"] = double(f.BlobBytes) / cScores;
}

void BM_OpenReadAll_cli(benchmark::State& aState)
{
  CliBenchmark(aState, Fixture().Path, cSelectAll, cScores);
}

void BM_Filter(benchmark::State& aState)
{
  tFixture& f = Fixture();
  tSQLiteScoreLib lib;
  lib.SetPath(f.Path);
  lib.Open(false);
  tScoreLibFilter filter;
  filter.SetTitle(QStringLiteral("moon"));
  filter.SetComposer(QStringLiteral("bach"));
  int64_t matches = 0;
  // The filter sets only title and composer, so the 3/4 test runs in this loop on the rows it
  // returns, as part of the timed work.
  for (auto _ : aState) {
    tScoreList found(false);
    lib.GetFilteredScorelist(found, filter);
    matches = 0;
    for (const tLibScore* score : found)
      if (score->TimeSignature() == tTimeSignatureIndex::ts3_4)
        ++matches;
    benchmark::DoNotOptimize(matches);
  }
  aState.counters["rows/s"] = benchmark::Counter(cScores, benchmark::Counter::kIsIterationInvariantRate);
  // Taken from the last iteration; every iteration gives the same count.
  aState.counters["matches"] = double(matches);
}

void BM_Filter_cli(benchmark::State& aState)
{
  CliBenchmark(aState, Fixture().Path, cFilter, cScores);
}

void BM_ReadOneScoresVoices(benchmark::State& aState)
{
  tFixture& f = Fixture();
  tSQLiteScoreLib lib;
  lib.SetPath(f.Path);
  lib.Open(false);
  // The first score of four voices and a chord voice.
  const tLibScore* found = lib.ScoreList()[0];
  for (const tLibScore* score : lib.ScoreList())
    if (score->VoiceCount() == 4 && score->Chords()) {
      found = score;
      break;
    }
  const tLibScore& source = *found;
  int voices = 0;
  for (auto _ : aState) {
    // A fresh copy each round, made off the clock, so only VoiceList() on an unused copy is timed.
    aState.PauseTiming();
    auto score = tLibScore::CreateCopy(source);
    aState.ResumeTiming();
    voices = score->VoiceList()->Count();
    benchmark::DoNotOptimize(voices);
  }
  aState.counters["voices"] = voices;
  aState.counters["bars"] = source.BarCount();
  aState.counters["blob_bytes"] = double(source.BlobBytes().size());
  aState.counters["row"] = double(source.RowId());
}

void BM_ReadOneScoresVoices_cli(benchmark::State& aState)
{
  // Reads row 10000 / 2 + 1 = 5001, which is picked without reference to the row the library
  // benchmark found; the "row" counter there shows which row that was.
  CliBenchmark(aState, Fixture().Path,
               QByteArray("SELECT VoiceList FROM 'Songs' WHERE rowid = ") + QByteArray::number(cScores / 2 + 1) + ";\n",
               1);
}

// A fresh copy of the 10,000-score file for each round of writing.
QString FreshCopy(QTemporaryDir& aDir, int aRound)
{
  const QString copy = aDir.filePath(QStringLiteral("write%1.db").arg(aRound));
  // QFile::copy does not overwrite an existing file, so a leftover copy is removed first.
  QFile::remove(copy);
  QFile::copy(Fixture().Path, copy);
  return copy;
}

void BM_Write1000(benchmark::State& aState)
{
  QTemporaryDir dir;
  // Seed 7 is also used by BM_Write1000_cli, so its first round makes the same 1,000 scores as the
  // tool's SQL. The generator then carries on, so later rounds write other scores.
  std::mt19937 random(7);
  int round = 0;
  for (auto _ : aState) {
    aState.PauseTiming();
    tSQLiteScoreLib lib;
    lib.SetPath(FreshCopy(dir, round++));
    lib.SetDefaultAuthor(QStringLiteral("bench"));
    lib.Open(false);
    std::vector<std::unique_ptr<tLibScore>> scores;
    for (int i = 0; i < cNewScores; ++i)
      scores.push_back(MakeScore(lib, random, cScores + i));
    // Only WriteScores is timed; copying, opening, generating and closing are not.
    aState.ResumeTiming();
    WriteScores(lib, scores);
    aState.PauseTiming();
    lib.Close(false);
    aState.ResumeTiming();
  }
  aState.counters["rows/s"] = benchmark::Counter(cNewScores, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Write1000_cli(benchmark::State& aState)
{
  if (Fixture().Cli.isEmpty()) {
    aState.SkipWithError("the sqlite3 command-line tool is not installed");
    return;
  }
  // The same rows as literal INSERT statements (blobs as hex literals) in one transaction.
  QTemporaryDir dir;
  std::mt19937 random(7);
  // A base library with no database, used only to create the score objects.
  tScoreLibraryBase maker;
  QByteArray sql = "BEGIN;\n";
  for (int i = 0; i < cNewScores; ++i) {
    auto score = MakeScore(maker, random, cScores + i);
    // Single quotes in composer and title are doubled. Tempo 120, ScaleMode 0 and EditVoiceIndex
    // -1 are fixed; the blob goes in as a hex literal, and its hash is cast to a signed 32-bit
    // number.
    sql +=
        "INSERT INTO Songs (Author, Composer, Title, Category, KeySignature, ScaleMode, Tempo, TimeSignature, "
        "BarCount, VoiceCount, EditVoiceIndex, Chords, PlayInSwing, VoiceList, BlobHash, ModTime) VALUES ('bench', '" +
        QString(score->Composer()).replace("'", "''").toUtf8() + "', '" +
        QString(score->Title()).replace("'", "''").toUtf8() + "', '" + score->Category().toUtf8() + "', " +
        QByteArray::number(score->Key()) + ", 0, 120, " +
        QByteArray::number(TimeSignatureToV6(score->TimeSignature())) + ", " + QByteArray::number(score->BarCount()) +
        ", " + QByteArray::number(score->VoiceCount()) + ", -1, 0, 0, X'" + score->BlobBytes().toHex() + "', " +
        QByteArray::number(int32_t(tLibScore::HashBlob(score->BlobBytes()))) + ", 46000.5);\n";
  }
  sql += "COMMIT;\n";
  int round = 0;
  for (auto _ : aState) {
    // The copy is made outside RunCli, so its time is not in the manual time.
    const QString copy = FreshCopy(dir, round++);
    aState.SetIterationTime(RunCli(copy, sql));
  }
  aState.counters["rows/s"] = benchmark::Counter(cNewScores, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CliStart(benchmark::State& aState)
{
  // The tool's start-up alone, to subtract from the other _cli rows.
  CliBenchmark(aState, Fixture().Path, "SELECT 1;\n", 1);
}

}  // namespace

BENCHMARK(BM_OpenReadAll)->Unit(benchmark::kMillisecond);
// UseManualTime reports RunCli's seconds in place of the loop's wall time.
BENCHMARK(BM_OpenReadAll_cli)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_cli)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadOneScoresVoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadOneScoresVoices_cli)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Write1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write1000_cli)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CliStart)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
  // The application object exists for the whole run, before any fixture or QProcess is created.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Leftover, unknown arguments end the run with exit code 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
