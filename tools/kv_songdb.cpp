// Builds the factory score database from the MusicXML sources: kv_songdb <source folder> <database>
// Every ".musicxml" file under the source folder is imported through the program's MusicXML
// importer and stored as a library score; its folder name is its category. Scores get fixed time
// stamps (in file order), so the same sources give the same score ids in every build. Exits with
// 1 when any file is refused or the database cannot be written.
#include "foundation/uClock.h"
#include "library/uMusicXML.h"
#include "library/uScoreLibrary_Database.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "theory/uToneLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// 2026-01-01, one second further for each score.
class tFixedClock : public tClock
{
public:
  double Now() const override { return fNow; }
  void Next() { fNow += 1.0 / 86400.0; }

private:
  double fNow = 46023.0;
};

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source folder> <database file>\n", argv[0]);
    return 2;
  }
  const QString sourceFolder = QString::fromLocal8Bit(argv[1]);
  const QString databaseFile = QString::fromLocal8Bit(argv[2]);
  SetScreenScale(1.0);
  gToneLibrary = std::make_unique<tToneLibrary>();
  tFixedClock clock;
  SetClock(&clock);

  QStringList files;
  QDirIterator it(sourceFolder, {QStringLiteral("*.musicxml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  files.sort();

  QDir().mkpath(QFileInfo(databaseFile).absolutePath());
  QFile::remove(databaseFile);
  tSQLiteScoreLib lib;
  lib.SetPath(databaseFile);
  lib.SetDefaultAuthor(QStringLiteral("Korvane"));
  if (!lib.Open(false)) {
    std::fprintf(stderr, "kv_songdb: cannot create %s\n", qPrintable(databaseFile));
    return 1;
  }
  int refused = 0;
  lib.SQLite3Database().BeginTransaction();
  for (const QString& file : files) {
    tVoiceListEdit voices(false);
    tMusicXMLImporter importer;
    tMusicXMLImporterStats stats;
    tMusicXMLImportResult result = tMusicXMLImportResult::xiNotSet;
    try {
      result = importer.ImportXmlFile(file, &voices, stats);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kv_songdb: %s: %s\n", qPrintable(file), e.what());
    }
    if (result != tMusicXMLImportResult::xiSuccess) {
      std::fprintf(stderr, "kv_songdb: %s not imported cleanly (result %d): %s\n", qPrintable(file), Ord(result),
                   qPrintable(importer.UnsupportedElements()));
      ++refused;
      continue;
    }
    auto score = lib.CreateNewScore();
    score->SetTitle(importer.Title());
    score->SetComposer(importer.Composer());
    score->SetCategory(QFileInfo(file).dir().dirName());
    score->SetTempo(importer.TempoBPM());
    score->SetChords(importer.GetContains(tMusicXMLImporterContains::xicChords));
    score->AssignVoiceList(&voices);
    clock.Next();
    if (!lib.WriteScore(score.get(), true)) {
      std::fprintf(stderr, "kv_songdb: %s could not be stored\n", qPrintable(file));
      ++refused;
      continue;
    }
    score.release();  // the library's cache owns it now
  }
  lib.SQLite3Database().Commit();
  const int stored = lib.ScoreList().Count();
  lib.Close(false);
  QFile::remove(databaseFile + QStringLiteral(".kv-lock"));
  SetClock(nullptr);
  std::printf("kv_songdb: %d scores in %s\n", stored, qPrintable(databaseFile));
  return refused == 0 ? 0 : 1;
}
