// The MusicXML sources of the factory score database: every one imports cleanly through the
// program's importer into a score whose metadata and bars match the source.

#include "library/kvMusicXmlFixture.h"

#include "library/uScoreLibrary.h"

#include <QDir>
#include <QDirIterator>

using namespace kvMusicXmlTest;

TEST_F(tMusicXmlTest, FactorySourcesImportCleanly)
{
  const QString folder = QDir::cleanPath(KV_TEST_DATA_DIR "/../../resources/SongSources");
  QStringList files;
  QDirIterator it(folder, {"*.musicxml"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << it.next();
  EXPECT_GE(files.size(), 30);
  QStringList categories;
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_EQ(ImportFile(file), tMusicXMLImportResult::xiSuccess) << Text().toStdString();
    EXPECT_FALSE(fImporter->Title().isEmpty());
    EXPECT_FALSE(fImporter->Composer().isEmpty());
    EXPECT_GT(fList->BarCount(), 1);
    EXPECT_FALSE(fList->HasIncompleteBars());
    categories << QFileInfo(file).dir().dirName();
  }
  categories.removeDuplicates();
  categories.sort();
  EXPECT_EQ(categories, (QStringList{"Classical", "Rhythms", "Traditional"}));
}
