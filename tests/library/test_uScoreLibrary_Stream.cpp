/*
 * Tests score lists kept in stream chunks. A KS75 chunk holds an id, a size, a format byte (15
 * plain, 240 zlib) and a list of records, each with its music blob. Hand-built chunks fix the byte
 * layout, SaveToStream round trips check that fields and unique ids survive, and damaged chunks
 * must fail without dropping the scores read before the damage. The SQLite-backed variant stores a
 * whole database file in a KVMD chunk and deletes its temporary file when destroyed.
 */
#include "library/uScoreLibrary_Stream.h"

#include "foundation/uAES.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uVoiceLists.h"
#include "support/kvReports.h"
#include "support/kvStreamBytes.h"
#include "support/kvTempRoot.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace kvScoreTest;

// One voice in D major, 3/4, two bars.
QByteArray SmallBlob(tVoiceListVersion aVersion)
{
  tVoiceListStaff score(true, 2);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts3_4);
  tVoiceStaff* voice = AddVoice(score, tVoiceRole::vrQuestion);
  Append(*voice, 62, tNoteValue::nvHalf, tNoteType::ntDotted);
  Append(*voice, 66, tNoteValue::nvHalf, tNoteType::ntDotted);
  return Write(score, aVersion);
}

// Little-endian 32-bit value. For example, 0x11223344 becomes bytes 44 33 22 11.
QByteArray U32(uint32_t aValue)
{
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = char((aValue >> (8 * i)) & 0xFF);
  return bytes;
}

// The plain score list of one record, laid out by hand.
QByteArray GoldenList(const QByteArray& aBlob)
{
  // Strings are a 16-bit little-endian length followed by their bytes, e.g. "03 00" and then three
  // bytes. The blob's 32-bit size comes right before the blob itself.
  return Hex("01 00 00 00"              // count
             "03 00 4F 64 65"           // title "Ode"
             "00 00"                    // composer ""
             "04 00 46 6F 6C 6B"        // category "Folk"
             "00 00 00 00 10 76 E6 40"  // time stamp 46000.5
             "5A 00"                    // tempo 90
             "02 00"                    // bar count 2
             "01"                       // chords
             "44 33 22 11") +           // blob hash
         U32(uint32_t(aBlob.size())) +
         aBlob;
}

// Compresses a copy, because the QBuffer needs a non-const array to bind to while ZlibCompress
// reads it.
QByteArray Compress(const QByteArray& aBytes)
{
  QByteArray copy = aBytes;
  QBuffer source(&copy);
  source.open(QIODevice::ReadOnly);
  return ZlibCompress(source);
}

// A whole chunk after its id: size, format byte, body.
QByteArray ChunkBody(uint8_t aFormat, const QByteArray& aBody)
{
  // The size counts the format byte as well as the body, so a 10-byte body gives size 11.
  return U32(uint32_t(aBody.size() + 1)) + QByteArray(1, char(aFormat)) + aBody;
}

// Reads a chunk as a course reader does: id and size, then the library's own load.
bool LoadChunk(tScoreLibraryBase& aLib, const QByteArray& aChunk, uint32_t aExpectedId)
{
  // Consumes the 8-byte id and size header, fails on a wrong id, and gives LoadFromStream the
  // size, which covers everything after the header.
  tReader in(aChunk);
  uint32_t id = 0;
  uint32_t size = 0;
  if (!StreamReadCardinalPair(in.Buffer, id, size) || id != aExpectedId)
    return false;
  return aLib.LoadFromStream(in.Buffer, size);
}

// The key, 4/4 time and voice fields given here differ from the blob's own. The tests check that
// loaded scores take these values from the blob instead.
std::unique_ptr<tLibScore> ScoreFromBlob(const QString& aTitle, const QByteArray& aBlob, double aTime, uint32_t aHash)
{
  auto score =
      std::make_unique<tLibScore>(QStringLiteral("Creator"), QStringLiteral("Anon"), aTitle, QStringLiteral("Folk"), 0,
                                  tScaleMode::roMajor, 96, tTimeSignatureIndex::ts4_4, false, 1, 0);
  score->SetBlobBytes(aBlob);
  score->SetTimeStamp(aTime);
  score->SetBlobHash(aHash);
  score->VoiceList();  // bar count from the music
  return score;
}

}  // namespace

TEST(tStreamScoreLib, ReadsHandBuiltChunksInBothFormats)
{
  const QByteArray blob = SmallBlob(tVoiceListVersion::vlv60);
  const QByteArray list = GoldenList(blob);
  for (const QByteArray& chunk :
       {U32(cChunkIdKS75) + ChunkBody(15, list), U32(cChunkIdKS75) + ChunkBody(240, Compress(list))}) {
    ASSERT_EQ(chunk.left(4), QByteArray("KS75"));
    tStreamScoreLib lib;
    ASSERT_TRUE(LoadChunk(lib, chunk, cChunkIdKS75));
    ASSERT_EQ(lib.ScoreList().Count(), 1);
    const tLibScore& s = *lib.ScoreList()[0];
    EXPECT_EQ(s.Title(), "Ode");
    EXPECT_EQ(s.Composer(), "");
    EXPECT_EQ(s.Category(), "Folk");
    EXPECT_EQ(s.TimeStamp(), 46000.5);
    EXPECT_EQ(s.Tempo(), 90);
    EXPECT_EQ(s.BarCount(), 2);
    EXPECT_TRUE(s.Chords());
    EXPECT_EQ(s.BlobHash(), 0x11223344u);
    EXPECT_EQ(s.BlobBytes(), blob);
    // From the blob's header (the chords flag takes one voice off the count).
    EXPECT_EQ(s.Key(), 2);
    EXPECT_EQ(s.ScaleMode(), tScaleMode::roMajor);
    EXPECT_EQ(s.TimeSignature(), tTimeSignatureIndex::ts3_4);
    EXPECT_EQ(s.VoiceCount(), 0);
    EXPECT_EQ(s.Creator(), "");
    EXPECT_EQ(s.RowId(), -1);
    EXPECT_EQ(s.EditVoiceIndex(), -1);
  }
}

TEST(tStreamScoreLib, RoundTripInVersion60KeepsRecordsAndReencodesTheSource)
{
  tStreamScoreLib source;
  source.ScoreList().Add(ScoreFromBlob("First", SmallBlob(tVoiceListVersion::vlv80), 46000.25, 0xA1));
  source.ScoreList().Add(ScoreFromBlob("Second", SmallBlob(tVoiceListVersion::vlv60), 46001.75, 0xB2));
  source.ScoreList()[1]->SetChords(true);
  const int64_t firstId = source.ScoreList()[0]->UniqueId();

  // Saving in version 60 re-encodes First's version-80 blob in place on the source score.
  const QByteArray chunk = Bytes([&](QIODevice& s) { return source.SaveToStream(s, tVoiceListVersion::vlv60); });
  // The score object itself now holds the re-encoded blob; its hash and id stay.
  EXPECT_EQ(source.ScoreList()[0]->VoiceListVersion(), tVoiceListVersion::vlv60);
  EXPECT_EQ(source.ScoreList()[0]->UniqueId(), firstId);
  // Byte 8 is the format byte, after the 4-byte id and the 4-byte size. 240 means the body was
  // compressed.
  EXPECT_EQ(chunk.mid(8, 1), QByteArray(1, char(240)));

  tStreamScoreLib target;
  // Loading replaces this stale score, so the target ends with two scores, not three.
  target.ScoreList().Add(ScoreFromBlob("stale", SmallBlob(tVoiceListVersion::vlv80), 1, 1));
  ASSERT_TRUE(LoadChunk(target, chunk, cChunkIdKS75));
  ASSERT_EQ(target.ScoreList().Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const tLibScore& a = *source.ScoreList()[i];
    const tLibScore& b = *target.ScoreList()[i];
    EXPECT_EQ(b.Title(), a.Title());
    EXPECT_EQ(b.Composer(), a.Composer());
    EXPECT_EQ(b.Category(), a.Category());
    EXPECT_EQ(b.TimeStamp(), a.TimeStamp());
    EXPECT_EQ(b.Tempo(), a.Tempo());
    EXPECT_EQ(b.BarCount(), a.BarCount());
    EXPECT_EQ(b.Chords(), a.Chords());
    EXPECT_EQ(b.BlobHash(), a.BlobHash());
    EXPECT_EQ(b.UniqueId(), a.UniqueId());
    EXPECT_EQ(b.Key(), 2);
    EXPECT_EQ(b.TimeSignature(), tTimeSignatureIndex::ts3_4);
    EXPECT_EQ(b.Creator(), "");
    EXPECT_EQ(b.RowId(), -1);
  }
  // Second has chords set, so its voice count is one lower than First's.
  EXPECT_EQ(target.ScoreList()[0]->VoiceCount(), 1);
  EXPECT_EQ(target.ScoreList()[1]->VoiceCount(), 0);
}

TEST(tStreamScoreLib, EmptyListChunk)
{
  tStreamScoreLib lib;
  const QByteArray chunk = Bytes([&](QIODevice& s) { return lib.SaveToStream(s, tVoiceListVersion::vlv80); });
  const QByteArray zlibZero = Compress(Hex("00 00 00 00"));
  // An empty list is the 4-byte zero count, compressed. The size is that length plus one for the
  // format byte.
  EXPECT_EQ(chunk, Hex("4B 53 37 35") + U32(uint32_t(1 + zlibZero.size())) + Hex("F0") + zlibZero);
  tStreamScoreLib back;
  EXPECT_TRUE(LoadChunk(back, chunk, cChunkIdKS75));
  EXPECT_EQ(back.ScoreList().Count(), 0);
}

TEST(tStreamScoreLib, DamagedChunksFailAndKeepTheScoresBeforeTheDamage)
{
  const QByteArray blob = SmallBlob(tVoiceListVersion::vlv80);
  const QByteArray one = GoldenList(blob);
  // Sets the record count to 2 and appends the record again without its 4-byte count.
  QByteArray two = one;  // the same record twice, count 2
  two[0] = 2;
  two += one.mid(4);
  QByteArray zeroBlob = one;
  // The blob size field sits in the 4 bytes right before the blob, which ends the list.
  zeroBlob.replace(one.size() - blob.size() - 4, 4, U32(0));
  QByteArray hugeBlob = one;
  hugeBlob.replace(one.size() - blob.size() - 4, 4, U32(0x7FFFFFFF));
  QByteArray futureBlob = one;
  // Overwrites the first byte of the blob, which the case below treats as an unknown version.
  futureBlob[one.size() - blob.size()] = char(0x7F);
  QByteArray damagedZlib = Compress(one);
  // XORs the last byte of the zlib stream so that decompression fails.
  damagedZlib[damagedZlib.size() - 1] = char(damagedZlib.at(damagedZlib.size() - 1) ^ 0x55);

  struct tCase
  {
    const char* Name;
    QByteArray Chunk;
    int ScoresLeft;
  };
  const tCase cases[] = {
      {"no format byte", U32(0), 0},
      {"unknown format", ChunkBody(16, one), 0},
      {"second record cut short", ChunkBody(15, two.left(two.size() - 3)), 1},
      {"second record cut short, compressed", ChunkBody(240, Compress(two.left(two.size() - 3))), 1},
      {"blob size 0", ChunkBody(15, zeroBlob), 0},
      {"blob size beyond the chunk", ChunkBody(15, hugeBlob), 0},
      {"blob of an unknown version", ChunkBody(15, futureBlob), 0},
      {"damaged zlib body", ChunkBody(240, damagedZlib), 0},
      {"chunk size beyond the stream", U32(5000) + Hex("F0") + Compress(one), 0},
      {"chunk size beyond the bound", U32(uint32_t(cMaxStreamScoreListBytes + 2)) + Hex("0F") + one, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tStreamScoreLib lib;
    EXPECT_FALSE(LoadChunk(lib, U32(cChunkIdKS75) + c.Chunk, cChunkIdKS75));
    EXPECT_EQ(lib.ScoreList().Count(), c.ScoresLeft);
  }
}

class tSQLiteStreamScoreLibTest : public tTempRootTest
{};

TEST_F(tSQLiteStreamScoreLibTest, ChunkRoundTripKeepsUniqueIdsAndCleansUp)
{
  // The id reappears in the file name as 16 upper-case hex digits.
  const uint64_t courseId = 0x00C0FFEE12345678ull;
  QString path;
  QByteArray chunk;
  std::vector<int64_t> ids;
  {
    tStreamScoreLib scores;
    scores.ScoreList().Add(ScoreFromBlob("One", SmallBlob(tVoiceListVersion::vlv80), 46000.25, 0xA1));
    scores.ScoreList().Add(ScoreFromBlob("Two", SmallBlob(tVoiceListVersion::vlv80), 46002.5, 0xB2));
    for (const tLibScore* s : scores.ScoreList())
      ids.push_back(s->UniqueId());

    tSQLiteStreamScoreLib writer(courseId);
    path = writer.Path();
    EXPECT_EQ(QFileInfo(path).fileName(), "KVTsongdata_00C0FFEE12345678.db");
    EXPECT_EQ(QFileInfo(path).absolutePath() + "/", gPath.TempFolder());  // the private folder
    writer.Assign(scores, true);
    // The scores go into the SQLite file before saving, because the KVMD chunk copies that file.
    writer.WriteScoreListToSQL();
    chunk = Bytes([&](QIODevice& s) { return writer.SaveToStream(s, tVoiceListVersion::vlv80); });
    EXPECT_TRUE(QFile::exists(path));
  }
  // Destroying the writer removes both its database file and its lock file.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QFile::exists(path + ".kv-lock"));
  ASSERT_EQ(chunk.left(4), QByteArray("KVMD"));
  // The header is followed at once by the SQLite file header, so KVMD chunks have no format byte.
  EXPECT_EQ(chunk.mid(8, 16), QByteArray("SQLite format 3\0", 16));

  // A course reader: load into a library of its own, then let a stream library take the scores.
  tStreamScoreLib kept;
  {
    // A different id gives the reader a file name of its own, apart from the writer's.
    tSQLiteStreamScoreLib reader(courseId + 1);
    ASSERT_TRUE(LoadChunk(reader, chunk, cChunkIdKVMD));
    EXPECT_FALSE(reader.IsOpened());
    // The scores are copied into kept before the reader and its file are destroyed.
    kept.Assign(reader, false);
  }
  ASSERT_EQ(kept.ScoreList().Count(), 2);
  EXPECT_EQ(kept.ScoreList()[0]->UniqueId(), ids[0]);
  EXPECT_EQ(kept.ScoreList()[1]->UniqueId(), ids[1]);
  EXPECT_EQ(kept.ScoreList()[1]->Title(), "Two");
  EXPECT_EQ(kept.ScoreList()[1]->BlobBytes(), SmallBlob(tVoiceListVersion::vlv80));
}

TEST_F(tSQLiteStreamScoreLibTest, BadChunksFailAndUnwrittenFilesAreNotReported)
{
  tReports reports;
  const QByteArray notADatabase = QByteArray("this is not a database file at all").repeated(200);
  const struct
  {
    const char* Name;
    QByteArray Chunk;
  } cases[] = {
      {"size 0", U32(cChunkIdKVMD) + U32(0)},
      {"shorter than its size", U32(cChunkIdKVMD) + U32(100) + QByteArray(40, 'x')},
      {"not a database", U32(cChunkIdKVMD) + U32(uint32_t(notADatabase.size())) + notADatabase},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    tSQLiteStreamScoreLib lib(42);
    EXPECT_FALSE(LoadChunk(lib, c.Chunk, cChunkIdKVMD));
    EXPECT_EQ(lib.ScoreList().Count(), 0);
  }
  // Clears whatever the failed loads reported, so the next check sees only what happens to the
  // unused library.
  reports.Take();
  {
    tSQLiteStreamScoreLib unused(43);
    // Saving a library that never wrote its file returns 0, and the destructor must report
    // nothing.
    EXPECT_EQ(unused.SaveToStream(*std::make_unique<QBuffer>(), tVoiceListVersion::vlv80), 0);
  }
  EXPECT_TRUE(reports.Take().isEmpty());
}
