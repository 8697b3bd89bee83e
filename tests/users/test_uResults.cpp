/*
 * Tests tResultInfo's stored forms and its queries. V6 records (rdv10) are a 366-byte head
 * followed by 56-byte extension items and are compared with a record laid out by hand with Put and
 * PutText. V8 records (rdv20) are a size, a mask of the included values, the fields and a
 * MurmurHash3, and are compared with the hex text cSampleV8. WriteRecord and ReadRecord go through
 * a QBuffer stream, while WriteRecordBytes and ReadFromBytes use the byte form, which may be
 * compressed. Other tests cover damaged and cut records, unknown fields, answer items and their
 * stored codes, pass status, percent texts, and results built from a finished run's statistics.
 */
#include "users/uResults.h"

#include "engine/uExcBaseStats.h"
#include "foundation/uMurmurHash3.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uStoredSeeds.h"
#include "score/uVoiceLists.h"
#include "support/kvFakeClock.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// ---- Hand-laid bytes ----

// A little-endian value at an offset of a byte array.
template <class T>
void Put(QByteArray& aBytes, int aOffset, T aValue)
{
  // memcpy needs a trivially copyable type; its bytes are then laid down in memory order.
  static_assert(std::is_trivially_copyable_v<T>);
  char raw[sizeof(T)];
  std::memcpy(raw, &aValue, sizeof(T));  // this machine is little-endian, as the layouts are
  // aBytes must already be long enough for the whole value; every array here is made at full size
  // before anything is put into it.
  for (size_t i = 0; i < sizeof(T); ++i)
    aBytes[qsizetype(aOffset + int(i))] = raw[i];
}

void PutText(QByteArray& aBytes, int aOffset, const char* aText)
{
  // Copies the text without its terminator; the rest of the fixed field keeps the array's zeros.
  for (int i = 0; aText[i] != 0; ++i)
    aBytes[aOffset + i] = aText[i];
}

tExerciseType TypeOf(tExerciseID aExercise)
{
  tExerciseType type;
  type.SetFromExerciseID(aExercise, tExSourceMaterial::esmNotSet);
  return type;
}

QByteArray WriteRecord(tResultInfo& aResult, tResultDataVersion aVersion, bool aZip = false)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // A failed write counts as a test failure, and whatever the buffer holds, possibly nothing, is
  // returned anyway.
  EXPECT_TRUE(aResult.WriteToStream(buffer, aVersion, aZip));
  return buffer.data();
}

QByteArray WriteRecordBytes(tResultInfo& aResult)
{
  QByteArray bytes;
  EXPECT_TRUE(aResult.WriteToBytes(bytes, tResultDataVersion::rdv20));
  return bytes;
}

bool ReadRecord(tResultInfo& aResult, const QByteArray& aBytes, tResultDataVersion aVersion)
{
  QBuffer buffer;
  buffer.setData(aBytes);
  buffer.open(QIODevice::ReadOnly);
  // The read's own result is returned, so tests can expect a failure.
  return aResult.ReadFromStream(buffer, aVersion);
}

// The V6 sample: user 70,000, chord identification, lesson 3 of module 2, predefined items 3
// and 5 and one custom item.
tResultInfo SampleV6()
{
  tResultInfo r;
  r.SetExerciseType(TypeOf(tExerciseID::excChordId));
  // Module 1 and lesson 2 are zero-based here; the record stores the lesson one higher.
  r.InitCourseResult(0x0102030405060708ull, 1, 2, 7, "Course", "Module", "Lesson");
  r.SetUserID(70000);
  r.SetDateTime(45000.25);
  r.SetDurationS(600);
  r.SetAnswerDurationS(300);
  r.SetQuestionsInLesson(20);
  r.SetQuestionsAnswered(20);
  r.SetScore(75);
  r.SetPassLevels(80, 60);
  r.SetTempo(90);
  r.SetOption(tResultOption::roTeacherAssigned, true);
  r.SetOption(tResultOption::roDoUpload, true);
  r.SetQuestionItemCount(3);
  // A predefined item is its ID followed by two counts; the V6 form keeps the counts in the slot
  // of that ID, at 212 + 4 × ID.
  r.SetQuestionItem(0, {3, 4, 5, {}});
  r.SetQuestionItem(1, {5, 6, 8, {}});
  // A custom item starts with ID 0 and gets its ID from a hash of its name.
  tQuestionItemRec custom{0, 5, 7, "Mystery chord"};
  custom.SetIDfromStringHash();
  r.SetQuestionItem(2, custom);
  return r;
}

// The same record laid out by hand from the V6 table.
QByteArray SampleV6Bytes()
{
  QByteArray head(366, '\0');
  Put<uint16_t>(head, 0, 4464);  // 70,000 = 1 x 65,536 + 4,464
  Put<uint8_t>(head, 2, 1);      // excChordId
  Put<uint8_t>(head, 3, 1);
  Put<double>(head, 4, 45000.25);
  // Durations are stored as fractions of a day: 600 s is 600 / 86,400.
  Put<double>(head, 12, 600 / 86400.0);
  Put<double>(head, 20, 300 / 86400.0);
  Put<uint64_t>(head, 28, 0x0102030405060708ull);
  PutText(head, 36, "Course");
  PutText(head, 116, "Lesson");
  Put<uint16_t>(head, 196, 3);  // lesson 2 + 1
  Put<int16_t>(head, 198, 1);
  // 20 questions in the lesson, then pass levels 80 and 60 and tempo 90, as in SampleV6.
  Put<int16_t>(head, 200, 20);
  Put<uint8_t>(head, 202, 80);
  Put<uint8_t>(head, 203, 60);
  Put<int16_t>(head, 204, 90);
  Put<uint16_t>(head, 206, 0x0007);  // uploadable, teacher-assigned, to be submitted
  // A score of 75 % on 20 answered questions is 15 correct answers.
  Put<uint16_t>(head, 208, 15);      // a counting exercise stores its correct answers
  Put<uint16_t>(head, 210, 20);
  // Item 3 occupies the slot at 212 + 12: total 4 at offset 224 and 5 at offset 226; item 5 uses
  // offsets 232 and 234.
  Put<uint16_t>(head, 212 + 4 * 3, 4);
  Put<uint16_t>(head, 214 + 4 * 3, 5);
  Put<uint16_t>(head, 212 + 4 * 5, 6);
  Put<uint16_t>(head, 214 + 4 * 5, 8);
  // One extension item follows the head.
  Put<uint16_t>(head, 360, 1);
  Put<uint32_t>(head, 362, 0x659F19D6u);  // CRC-32 of the head, continued over the item
  // An extension item holds the two counts of the custom item and then its name from offset 4; its
  // ID is not stored.
  QByteArray ext(56, '\0');
  Put<uint16_t>(ext, 0, 5);
  Put<uint16_t>(ext, 2, 7);
  PutText(ext, 4, "Mystery chord");
  return head + ext;
}

// A customised melodic-dictation result with one answer, and its V8 record laid out by hand.
tResultInfo SampleV8()
{
  tResultInfo r;
  r.SetExerciseType(TypeOf(tExerciseID::excMelodyDict));
  r.InitCustomizedResult("Warm-up");
  r.SetUserID(7);
  r.SetDateTime(45000.5);
  r.SetScore(87.5);
  r.SetOption(tResultOption::roDoUpload, true);
  r.SetPassLevels(80, 60);
  r.SetDurationS(120);
  r.SetAnswerDurationS(30.5);
  r.SetTempo(100);
  r.SetQuestionsAnswered(1);
  tAnswerItemRec a;
  // fScore is in hundredths of a percent: 8750 is 87.5 %.
  a.fScore = 8750;
  a.AnswerDuration = 30.5;
  a.InputMethods = {tAnswerInputMethod::aipPiano, tAnswerInputMethod::aipMouse};
  a.UpperInstrument = tResultInstruments::rinPiano;
  a.LowerInstrument = tResultInstruments::rinStaff;
  a.Tempo = 100;
  a.QuestionOptions = {4, -2};
  a.QuestionID = 12;
  a.AnswerID = 12;
  r.SetAnswerItemCount(1);
  r.SetAnswerItem(0, a);
  return r;
}

// Device, version and program version are not settable from outside a read: the sample gets
// them through the byte form itself.
const char* const cSampleV8 = "5E 00 00 00  FE 01 0F 3E"     // size 94; mask: default without course fields and items
                              " 02 01 01 06"                 // exercise type
                              " 00 00 00 00 10 F9 E5 40"     // 45000.5
                              " 2E 22"                       // 8750 = 87.5 %
                              " 07 00 00 00"                 // user 7
                              " 02 00"                       // to be submitted
                              " 01 01"                       // device, version
                              " 57 00 00 07"                 // 7.0.87
                              " 07 00 57 61 72 6D 2D 75 70"  // "Warm-up"
                              " 00 00 50 3C"                 // questions in lesson 0, upgrade 80, downgrade 60
                              " 00 00 F0 42  00 00 F4 41"    // 120 s, 30.5 s
                              " 64 00 01 00"                 // tempo 100, 1 answered
                              " FF 01 1D 00 00 00"           // answer flags 0x1FF, 29 bytes follow
                              " 2E 22 00 00 F4 41 82 00 13 64 00"
                              " 02 00 04 00 00 00 FE FF FF FF 0C 00 00 00 0C 00 00 00"
                              " 0C 12 2B BA";  // MurmurHash3 of the 94 bytes

}  // namespace

// ---------------------------------------------------------------------------------------------
// V6

TEST(tResultInfoV6, WritesTheHandLaidRecordAndReadsItBack)
{
  tResultInfo r = SampleV6();
  // Compared as spaced hex so that a mismatch shows the differing bytes.
  EXPECT_EQ(WriteRecord(r, tResultDataVersion::rdv10).toHex(' '), SampleV6Bytes().toHex(' '));
  // Writing also sets the checksum state.
  EXPECT_EQ(r.ChecksumState(), tCheckSumstate::crcOkV6);
  // Two of the three items are predefined; the custom one is not among them.
  EXPECT_EQ(r.PredefinedCount(), 2);

  tResultInfo back;
  ASSERT_TRUE(ReadRecord(back, SampleV6Bytes(), tResultDataVersion::rdv10));
  EXPECT_EQ(back.DataVersion(), tResultDataVersion::rdv10);
  EXPECT_EQ(back.ChecksumState(), tCheckSumstate::crcOkV6);
  EXPECT_EQ(back.UserID(), 70000);
  EXPECT_EQ(back.ExerciseID(), tExerciseID::excChordId);
  EXPECT_EQ(back.LessonNumber(), 2);
  EXPECT_EQ(back.ModuleNumber(), 1);
  EXPECT_FLOAT_EQ(back.Score(), 75);
  EXPECT_FLOAT_EQ(back.DurationS(), 600);
  EXPECT_EQ(back.CourseTitle(), "Course");
  EXPECT_EQ(back.LessonTitle(), "Lesson");
  // The hand-laid head has text only at offsets 36 and 116, so no module title is read back.
  EXPECT_TRUE(back.ModuleTitle().isEmpty());
  EXPECT_TRUE(back.GetOption(tResultOption::roTeacherAssigned));
  EXPECT_TRUE(back.GetOption(tResultOption::roDoUpload));
  EXPECT_FALSE(back.GetOption(tResultOption::roIsCustomized));
  ASSERT_EQ(back.QuestionItemCount(), 3);
  EXPECT_EQ(back.GetQuestionItem(0), (tQuestionItemRec{3, 4, 5, {}}));
  EXPECT_EQ(back.GetQuestionItem(1), (tQuestionItemRec{5, 6, 8, {}}));
  // The custom item's id is recomputed from its name: the CRC-32 of its UTF-16LE bytes.
  EXPECT_EQ(back.GetQuestionItem(2), (tQuestionItemRec{1401608093, 5, 7, "Mystery chord"}));
  // A V6 record carries no V8 source version.
  EXPECT_EQ(back.SourceVersion(), tResultVersionV8::rvsNotSet);
}

TEST(tResultInfoV6, ChecksumCoversHeadAndExtensionItems)
{
  // Offset 10 lies in the head, and 367 and 396 lie in the 56-byte extension item; a flip at any
  // of them is a checksum error.
  for (int offset : {10, 366 + 1, 366 + 30}) {
    QByteArray bytes = SampleV6Bytes();
    bytes[offset] = char(bytes[offset] ^ 0x01);
    tResultInfo r;
    EXPECT_FALSE(ReadRecord(r, bytes, tResultDataVersion::rdv10)) << offset;
    EXPECT_EQ(r.ChecksumState(), tCheckSumstate::crcError) << offset;
  }
}

TEST(tResultInfoV6, EndMarkAndShortRecordsEndTheReadWithoutChecksumError)
{
  QByteArray endMark = SampleV6Bytes();
  // An exercise byte of 0xFF is the end mark.
  endMark[2] = char(0xFF);
  // One record cut inside its extension item and one cut inside its head.
  const QByteArray cutExt = SampleV6Bytes().left(366 + 20);
  const QByteArray cutHead = SampleV6Bytes().left(100);
  for (const QByteArray& bytes : {endMark, cutExt, cutHead}) {
    tResultInfo r;
    EXPECT_FALSE(ReadRecord(r, bytes, tResultDataVersion::rdv10));
    // None of these is a checksum error: the read ends before any checksum is compared.
    EXPECT_EQ(r.ChecksumState(), tCheckSumstate::crcNotCalculated);
  }
}

TEST(tResultInfoV6, UserIdsAreTwentyFourBits)
{
  tWarnCatcher warnings;
  tFileResultHeadV6 head;
  // The largest 24-bit ID splits into low 16 bits 0xFFFF and high 8 bits 0xFF.
  head.SetUserID(16777215);
  EXPECT_EQ(head._UserIDlow, 0xFFFF);
  EXPECT_EQ(head._UserIDhi, 0xFF);
  // One more is refused with a warning, and the stored ID stays as it was.
  head.SetUserID(16777216);
  EXPECT_EQ(head.UserID(), 16777215);  // refused, unchanged
  EXPECT_TRUE(warnings.Contains("out of range aValue:16777216"));
}

TEST(tResultInfoV6, FixedTextFieldsCutWholeCharacters)
{
  tResultInfo r = SampleV6();
  const QString ascii(100, QLatin1Char('a'));
  // Bytes 79 and 80 hold é, which an 80-byte field would cut in half; the whole character is
  // dropped and the 79 'b' remain.
  const QString multi = QString(79, QLatin1Char('b')) + QString::fromUtf8("\xC3\xA9");  // "é" at bytes 79-80
  r.InitCourseResult(1, 0, 0, -1, ascii, {}, multi);
  tResultInfo back;
  ASSERT_TRUE(ReadRecord(back, WriteRecord(r, tResultDataVersion::rdv10), tResultDataVersion::rdv10));
  // The course title field runs from offset 36 to 115, 80 bytes, so 100 ASCII characters keep 80.
  EXPECT_EQ(back.CourseTitle(), ascii.left(80));
  EXPECT_EQ(back.LessonTitle(), multi.left(79));

  tChordResultNameItemV6 item;
  item.SetName("short name");
  EXPECT_EQ(item.Name(), "short name");
  // The 61 characters come back as 52: without the space, and cut after 22 'y'.
  item.SetName(QString(30, QLatin1Char('x')) + " " + QString(30, QLatin1Char('y')));  // 61 characters
  EXPECT_EQ(item.Name(), QString(30, QLatin1Char('x')) + QString(22, QLatin1Char('y')));
}

TEST(tResultInfoV6, ExerciseWithoutItemsDropsExtensionItems)
{
  // An interval comparison stores no items; extension items read with it are ignored.
  tResultInfo r = SampleV6();
  r.SetExerciseType(TypeOf(tExerciseID::excIntvalComp));
  const QByteArray bytes = WriteRecord(r, tResultDataVersion::rdv10);
  tWarnCatcher warnings;
  tResultInfo back;
  ASSERT_TRUE(ReadRecord(back, bytes, tResultDataVersion::rdv10));
  // The extension item is written but dropped on read, with a warning naming its count.
  EXPECT_EQ(back.QuestionItemCount(), 0);
  EXPECT_TRUE(warnings.Contains("tResultInfo.SetFileExtV6: Count:1 QuestionItemCount:0"));
}

TEST(tResultInfoV6, PredefinedItemWithoutSlotHasNoV6Form)
{
  tResultInfo r = SampleV6();
  // ID 37 counts as predefined (see IsPredefinedItemID) but has no V6 slot, so the write fails and
  // nothing is written.
  r.SetQuestionItem(1, {37, 1, 2, {}});
  tWarnCatcher warnings;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_FALSE(r.WriteToStream(buffer, tResultDataVersion::rdv10, false));
  EXPECT_TRUE(buffer.data().isEmpty());
  EXPECT_TRUE(warnings.Contains("without V6 slot ID:37"));
}

TEST(tResultInfoV6, CustomItemsBeforePredefinedOnesKeepTheirNames)
{
  tResultInfo r = SampleV6();
  const tQuestionItemRec custom = r.GetQuestionItem(2);
  // The swap puts the custom item first; V6 keeps predefined items in their slots and custom ones
  // in extension items, so on reading the custom item is last again.
  r.SetQuestionItem(2, r.GetQuestionItem(0));
  r.SetQuestionItem(0, custom);
  tResultInfo back;
  ASSERT_TRUE(ReadRecord(back, WriteRecord(r, tResultDataVersion::rdv10), tResultDataVersion::rdv10));
  ASSERT_EQ(back.QuestionItemCount(), 3);
  EXPECT_EQ(back.GetQuestionItem(2).Name, "Mystery chord");
  EXPECT_EQ(back.GetQuestionItem(2).Total, 7);
}

// ---------------------------------------------------------------------------------------------
// V8

TEST(tResultInfoV8, ReadsTheHandLaidRecordAndWritesItAgain)
{
  const QByteArray golden = Hex(cSampleV8);
  tResultInfo r;
  ASSERT_TRUE(ReadRecord(r, golden, tResultDataVersion::rdv20));
  EXPECT_EQ(r.ChecksumState(), tCheckSumstate::crcOkV8);
  EXPECT_EQ(r.CheckSum(), 0xBA2B120Cu);
  EXPECT_TRUE(r.GetOption(tResultOption::roIsCustomized));
  EXPECT_TRUE(r.GetOption(tResultOption::roDoUpload));
  EXPECT_FALSE(r.GetOption(tResultOption::roHasUnknownData));
  EXPECT_EQ(r.ExerciseID(), tExerciseID::excMelodyDict);
  EXPECT_EQ(r.Device(), tResultDeviceV8::rdcWindows);
  EXPECT_EQ(r.KorvaneVersion(), 0x07000057u);
  EXPECT_EQ(r.LessonTitle(), "Warm-up");
  // A customised result has no course, and its module number reads as -1.
  EXPECT_EQ(r.UniqueCourseID(), 0u);
  EXPECT_EQ(r.ModuleNumber(), -1);
  ASSERT_EQ(r.AnswerItemCount(), 1);
  tAnswerItemRec expected = SampleV8().GetAnswerItem(0);
  EXPECT_EQ(r.GetAnswerItem(0), expected);

  // Written again unchanged: the same bytes, twice.
  EXPECT_EQ(WriteRecord(r, tResultDataVersion::rdv20).toHex(' '), golden.toHex(' '));
  EXPECT_EQ(WriteRecord(r, tResultDataVersion::rdv20).toHex(' '), golden.toHex(' '));

  // A new record with the same values and the default mask writes the same fields; only the
  // three values a record gets from the running program differ (device, version, program).
  tResultInfo fresh = SampleV8();
  tResultInfo freshBack;
  ASSERT_TRUE(ReadRecord(freshBack, WriteRecord(fresh, tResultDataVersion::rdv20), tResultDataVersion::rdv20));
  EXPECT_TRUE(freshBack.GetOption(tResultOption::roIsCustomized));
  // Clearing 0x1C0 removes three bits, one for each of the three values named above.
  EXPECT_EQ(freshBack.IncludedValues(), 0x3E0F01FEu & ~0x1C0u);
}

TEST(tResultInfoV8, ChangedStoredFieldGetsANewChecksum)
{
  tResultInfo r;
  ASSERT_TRUE(ReadRecord(r, Hex(cSampleV8), tResultDataVersion::rdv20));
  r.SetUserID(8);
  // DataChanged makes the next write compute a new checksum instead of keeping the one that was
  // read.
  r.DataChanged();
  const QByteArray bytes = WriteRecord(r, tResultDataVersion::rdv20);
  EXPECT_NE(r.CheckSum(), 0xBA2B120Cu);
  tResultInfo back;
  ASSERT_TRUE(ReadRecord(back, bytes, tResultDataVersion::rdv20));
  EXPECT_EQ(back.UserID(), 8);
}

TEST(tResultInfoV8, DamagedRecordsFail)
{
  struct tCase
  {
    const char* name;
    int offset;  // byte changed (-1: cut instead)
    int cutTo;
    bool checksumError;
  };
  // A flipped content or hash byte is a checksum error; a cut record, or a size larger than the
  // data, fails before any hash is compared.
  const tCase cases[] = {
      {"content byte", 40, 0, true},
      {"hash byte", 95, 0, true},
      {"cut inside the content", -1, 50, false},
      {"cut inside the hash", -1, 96, false},
      {"size beyond the data", 1, 0, false},
  };
  for (const tCase& c : cases) {
    QByteArray bytes = Hex(cSampleV8);
    if (c.offset >= 0)
      bytes[c.offset] = char(bytes[c.offset] ^ 0x40);
    else
      bytes.truncate(c.cutTo);
    tResultInfo r;
    EXPECT_FALSE(ReadRecord(r, bytes, tResultDataVersion::rdv20)) << c.name;
    EXPECT_EQ(r.ChecksumState() == tCheckSumstate::crcError, c.checksumError) << c.name;
  }
}

TEST(tResultInfoV8, CountingExerciseLeavesTheAnswerScoreOut)
{
  tResultInfo r = SampleV8();
  r.SetExerciseType(TypeOf(tExerciseID::excIntvalId));
  tAnswerItemRec a;
  a.Clear();
  a.fScore = 10000;
  a.QuestionID = 5;
  a.AnswerID = 5;
  r.SetAnswerItem(0, a);
  tResultInfo back;
  ASSERT_TRUE(ReadRecord(back, WriteRecord(r, tResultDataVersion::rdv20), tResultDataVersion::rdv20));
  // A counting exercise does not store the answer score, so it reads back as -1, and Score() gives
  // 100 because the question and answer IDs match.
  EXPECT_EQ(back.GetAnswerItem(0).fScore, -1);
  EXPECT_EQ(back.GetAnswerItem(0).Score(), 100);
  a.AnswerID = 6;
  // While fScore is set it decides even if the IDs differ; with -1 and different IDs the score is
  // 0.
  EXPECT_EQ(a.Score(), 100);  // its own score decides while it has one
  a.fScore = -1;
  EXPECT_EQ(a.Score(), 0);
}

TEST(tResultInfoV8, LongVoiceListTakesAThirtyTwoBitLength)
{
  tResultInfo r = SampleV8();
  r.SetOption(tResultOption::roHasVoiceLists, true);
  tAnswerItemRec a = r.GetAnswerItem(0);
  // 70,000 is beyond what 16 bits can count, so the length needs 32 bits; the different last byte
  // shows that nothing was cut or shifted.
  a.VoiceListStream = QByteArray(70000, 'v');
  a.VoiceListStream[69999] = 'w';
  r.SetAnswerItem(0, a);
  const QByteArray bytes = WriteRecord(r, tResultDataVersion::rdv20);
  // The answer entry's flags follow the 45 bytes of fields before it (no device, version or
  // program version in a record made here).
  const int flagsAt = 8 + 45;
  // The sample's 0x1FF plus two more bits, 0x200 and 0x400, for this answer.
  EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + flagsAt), 0x1FF | 0x200 | 0x400);
  // Its voice list length: after flags (2), entry length (4) and the 29 bytes of fields.
  EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + flagsAt + 6 + 29), 70000u);
  tResultInfo back;
  ASSERT_TRUE(ReadRecord(back, bytes, tResultDataVersion::rdv20));
  EXPECT_TRUE(back.GetOption(tResultOption::roHasVoiceLists));
  EXPECT_EQ(back.GetAnswerItem(0).VoiceListStream, a.VoiceListStream);
}

TEST(tResultInfoV8, ByteFormIsCompressedOnlyWhenThatIsShorter)
{
  // A record of a few varied values: zlib's frame alone costs 6 bytes.
  tResultInfo tiny;
  tiny.InitCustomizedResult("Qz");
  tiny.SetDateTime(45000.123456);
  tiny.SetScore(12.34f);
  tiny.SetUserID(0x12345678);
  tiny.SetDurationS(1234.567f);
  tiny.SetAnswerDurationS(89.0123f);
  tiny.SetTempo(0x1357);
  tiny.SetPassLevels(0x9B, 0x7D);
  QByteArray bytes;
  ASSERT_TRUE(tiny.WriteToBytes(bytes, tResultDataVersion::rdv20));
  // The first u32 gives the size of everything after it.
  const uint32_t size = qFromLittleEndian<uint32_t>(bytes.constData());
  EXPECT_EQ(bytes.size(), qsizetype(size) + 4);
  // Bit 0 of the mask at offset 4 marks compression; for this tiny record it is clear.
  EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 4) & 1u, 0u);

  tResultInfo big = SampleV8();
  // 600 repeated characters compress well, so bit 0 is set and the byte form stays under 600
  // bytes.
  big.InitCourseResult(99, 0, 0, 3, QString(200, 'c'), QString(200, 'm'), QString(200, 'l'));
  ASSERT_TRUE(big.WriteToBytes(bytes, tResultDataVersion::rdv20));
  EXPECT_EQ(qFromLittleEndian<uint32_t>(bytes.constData() + 4) & 1u, 1u);
  EXPECT_LT(bytes.size(), 600);
  tResultInfo back;
  ASSERT_TRUE(back.ReadFromBytes(bytes, tResultDataVersion::rdv20));
  EXPECT_EQ(back.ModuleTitle(), QString(200, 'm'));
  // InitCourseResult clears the customised option that SampleV8 set.
  EXPECT_FALSE(back.GetOption(tResultOption::roIsCustomized));
  // Written to a file afterwards: uncompressed, with its checksum renewed.
  tResultInfo again;
  ASSERT_TRUE(again.ReadFromBytes(WriteRecord(back, tResultDataVersion::rdv20), tResultDataVersion::rdv20));
  EXPECT_EQ(again.ChecksumState(), tCheckSumstate::crcOkV8);
  EXPECT_EQ(again.IncludedValues() & 1u, 0u);
}

TEST(tResultInfoV8, UnknownFieldsAndValuesAreMarkedAndDropped)
{
  // The sample with the reserved u64 (mask bit 21) after the downgrade score and option bit 2:
  // both are read, marked as unknown data and dropped.
  QByteArray bytes = Hex(cSampleV8);
  // The hash is removed, 8 bytes are inserted at 8 + 39 after the downgrade score, and the option
  // byte is changed; the size, mask and hash are then rebuilt so that only the unknown parts
  // differ.
  bytes.chop(4);
  bytes.insert(8 + 39, QByteArray(8, '\x5A'));
  // Offset 26 = 8 + exercise 4 + date 8 + score 2 + user 4 is the option byte; 0x06 adds bit 2 to
  // the 0x02 already there.
  bytes[8 + 18] = 0x06;
  // The size counts every byte before the hash, including the size itself: 94 + 8 = 102.
  Put<uint32_t>(bytes, 0, uint32_t(bytes.size()));
  Put<uint32_t>(bytes, 4, 0x3E0F01FEu | (1u << 21));
  uint32_t hash = 0;
  // The hash covers every byte in front of it, with the record seed.
  MurmurHash3_x86_32(bytes.constData(), int32_t(bytes.size()), hash, cResultRecordHashSeed);
  bytes.append(QByteArray(4, '\0'));
  Put<uint32_t>(bytes, int(bytes.size()) - 4, hash);

  tResultInfo r;
  ASSERT_TRUE(ReadRecord(r, bytes, tResultDataVersion::rdv20));
  EXPECT_TRUE(r.GetOption(tResultOption::roHasUnknownData));
  EXPECT_TRUE(r.GetOption(tResultOption::roDoUpload));
  EXPECT_EQ(r.LessonTitle(), "Warm-up");
  EXPECT_FLOAT_EQ(r.DurationS(), 120);
  // Written again without the dropped field, and with a checksum that fits what is written.
  tResultInfo back;
  ASSERT_TRUE(ReadRecord(back, WriteRecord(r, tResultDataVersion::rdv20), tResultDataVersion::rdv20));
  // The mask is the sample's again, without bit 21.
  EXPECT_EQ(back.IncludedValues(), 0x3E0F01FEu);
  EXPECT_FALSE(back.GetOption(tResultOption::roHasUnknownData));
}

TEST(tResultInfoV8, InputMethodsAndInstrumentsInTheirStoredCodes)
{
  tWarnCatcher warnings;
  tAnswerItemRec a;
  EXPECT_TRUE(a.SetInputMethodsAsV8(0x0401));  // staff, audio
  EXPECT_EQ(a.InputMethods, (tAnswerInputMethods{tAnswerInputMethod::aipStaff, tAnswerInputMethod::aipAudio}));
  EXPECT_EQ(a.GetInputMethodsAsV8(), 0x0401);
  // A code bit with no input method behind it is refused with a warning.
  EXPECT_FALSE(a.SetInputMethodsAsV8(0x0801));
  EXPECT_TRUE(warnings.Contains("SetInputMethodsAsV8: Input method not implemented"));
  a.InputMethods = {tAnswerInputMethod::aipNotSet, tAnswerInputMethod::aipMidi};
  // aipNotSet takes no bit, so only MIDI's 0x0200 remains.
  EXPECT_EQ(a.GetInputMethodsAsV8(), 0x0200);

  // One byte holds both instruments: 0x73 gives a lower tone ladder and an upper piano, and writes
  // back as 0x73.
  EXPECT_TRUE(a.SetInstrumentsAsV8(0x73));
  EXPECT_EQ(a.LowerInstrument, tResultInstruments::rinInstToneLadder);
  EXPECT_EQ(a.UpperInstrument, tResultInstruments::rinPiano);
  EXPECT_EQ(a.GetInstrumentsAsV8(), 0x73);
  // Codes with no instrument behind them are refused.
  EXPECT_FALSE(a.SetInstrumentsAsV8(0x18));
  EXPECT_FALSE(a.SetInstrumentsAsV8(0x81));
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST(tResultInfo, PassStatus)
{
  struct tCase
  {
    int questionsInLesson, answered;
    float score;
    tPassStatus status;
    bool passed;
  };
  using enum tPassStatus;
  // With levels 80 and 60 a completed lesson passes at 80, is accepted from 60 up to 80 and fails
  // below 60; an incomplete one fails whatever its score.
  const tCase cases[] = {
      {20, 10, 100, pasFailed, false},  // not completed
      {20, 20, 79, pasAccepted, true}, {20, 20, 59, pasFailed, false},
      {20, 20, 80, pasPassed, true},   {20, 20, 79.5, pasPassed, true},  // 79.5 rounds to 80
      {0, 3, 60, pasAccepted, true},                                     // a customised result is always completed
  };
  for (const tCase& c : cases) {
    tResultInfo r;
    r.SetQuestionsInLesson(int16_t(c.questionsInLesson));
    r.SetQuestionsAnswered(int16_t(c.answered));
    r.SetScore(c.score);
    r.SetPassLevels(80, 60);
    EXPECT_EQ(r.PassStatus(), c.status) << c.score << " " << c.answered;
    EXPECT_EQ(r.IsPassed(), c.passed) << c.score << " " << c.answered;
  }
}

TEST(tResultInfo, PercentTexts)
{
  tWarnCatcher warnings;
  tResultInfo r;
  r.SetScore(95);
  r.SetQuestionsAnswered(20);
  r.SetQuestionItemCount(2);
  r.SetQuestionItem(0, {1, 2, 3, {}});
  r.SetQuestionItem(1, {2, 0, 0, {}});
  r.SetExerciseType(TypeOf(tExerciseID::excChordId));
  // -1 gives the overall score with correct of answered: 95 % of 20 is 19.
  EXPECT_EQ(r.ResultPercentStr(-1), "95 %  (19/20)");
  // Item 0 has 2 of 3 correct, 66.7 % rounded to 67.
  EXPECT_EQ(r.ResultPercentStr(0), "67 %  (2/3)");
  EXPECT_EQ(r.ResultPercent(1), 0);  // an item without questions
  EXPECT_EQ(r.ResultPercent(2), 0);
  // Index 2 is past the two items: 0 and a warning.
  EXPECT_TRUE(warnings.Contains("aDetailedResultIndex:2 QuestionItemCount:2"));
  r.SetExerciseType(TypeOf(tExerciseID::excMelodyDict));
  // A melodic-dictation result shows no counts.
  EXPECT_EQ(r.ResultPercentStr(-1), "95 %");
  r.InitCourseResult(1, 2, 4, 9, "C", "M", "Cadences");
  // Module 2 and lesson 4 are shown one-based as "3.5".
  EXPECT_EQ(r.LessonTitleWithPrefix(), "3.5 Cadences");
}

TEST(tResultInfo, CustomItemIdsNeverLookPredefined)
{
  tQuestionItemRec item{0, 0, 0, QString::fromUtf16(u"Chord 0 \u1FAC\uA683")};  // CRC-32 17
  item.SetIDfromStringHash();
  // A custom ID is negated, so a hash of 17 becomes -17 and cannot fall among predefined IDs.
  EXPECT_EQ(item.ID, -17);
  EXPECT_FALSE(item.IsPredefined());
  // 37 is predefined and 38 is not; with true, 255 is predefined and -1 is not.
  EXPECT_TRUE(IsPredefinedItemID(37, false));
  EXPECT_FALSE(IsPredefinedItemID(38, false));
  EXPECT_TRUE(IsPredefinedItemID(255, true));
  EXPECT_FALSE(IsPredefinedItemID(-1, true));
}

TEST(tResultInfo, UnsupportedDataVersionIsAConsistencyFailure)
{
  tResultInfo r;
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  // An unsupported version throws eAssertionFailed, for writing and for reading alike.
  EXPECT_THROW(r.WriteToStream(buffer, tResultDataVersion::rdvFuture, false), eAssertionFailed);
  EXPECT_THROW(r.ReadFromStream(buffer, tResultDataVersion::rdvNotSet), eAssertionFailed);
}

// ---------------------------------------------------------------------------------------------
// A new result from the statistics of a finished run

TEST(tResultInfo, NewResultFromAFinishedRun)
{
  // The fake clock starts at 45000.5 and moves only when told, so the measured times are exact.
  tFakeClock clock(45000.5);
  for (tExerciseID exercise : {tExerciseID::excMelodyRead, tExerciseID::excMelodyDict}) {
    tExerciseStatistics stats(exercise, true);
    // Pass levels 80 and 60, with voice lists included in the saved answers.
    stats.SetLessonValues(2, 0, 80, 60, {tSaveResultOption::sroIncludeVoiceList});
    stats.TimeStart();
    stats.QuestionIsNowAsked(false);
    clock.AdvanceMs(4000);
    stats.QuestionIsNowAnswered(90.0f, 120);
    tVoiceListStaff voices(true, 0);
    stats.StoreAnswerDetails(voices, tVisibleElement::ewStaff, tVisibleElement::ewPiano, "fine");
    stats.QuestionIsNowAsked(false);
    clock.AdvanceMs(2000);
    // Scores 90 and 70 average 80; this answer also records question 3 and answer 4.
    stats.QuestionIsNowAnswered(70.0f, 3, 4);
    stats.TimeStop();

    tResultInfo r;
    // InitNewResult takes the scores, times and answers from the statistics; InitCustomizedResult
    // then makes the result customised, which leaves 0 questions in the lesson.
    r.InitNewResult(TypeOf(exercise), stats);
    r.InitCustomizedResult("Sight");
    r.SetUserID(1);
    EXPECT_EQ(r.Device(), tResultDeviceV8::rdcWindows);
    EXPECT_EQ(r.SourceVersion(), tResultVersionV8::rvs2_0);
    EXPECT_EQ(r.ExerciseID(), exercise);
    EXPECT_FLOAT_EQ(r.Score(), 80);
    EXPECT_EQ(r.DateTime(), stats.ExerciseBeginDateTime);
    EXPECT_GT(r.DateTime(), 45000);
    // 4 s plus 2 s, all of it spent answering.
    EXPECT_NEAR(r.DurationS(), 6, 0.01);
    EXPECT_NEAR(r.AnswerDurationS(), 6, 0.01);
    EXPECT_EQ(r.QuestionsInLesson(), 0);  // customised
    EXPECT_EQ(r.QuestionsAnswered(), 2);
    EXPECT_EQ(r.UpgradeScore(), 80);
    EXPECT_EQ(r.DowngradeScore(), 60);
    EXPECT_TRUE(r.GetOption(tResultOption::roHasVoiceLists));
    ASSERT_EQ(r.AnswerItemCount(), 2);
    const tAnswerItemRec first = r.GetAnswerItem(0);
    // Stored in hundredths: 90 % is 9000.
    EXPECT_EQ(first.fScore, 9000);
    EXPECT_EQ(first.Tempo, 120);
    EXPECT_FALSE(first.VoiceListStream.isEmpty());
    EXPECT_EQ(first.VoiceListStream, stats.GetAnswerDetails(0).VoiceListStream);
    // Instruments only for an exercise that shows its question.
    const bool shown = exercise == tExerciseID::excMelodyRead;
    EXPECT_EQ(first.UpperInstrument, shown ? tResultInstruments::rinStaff : tResultInstruments::rinNotSet);
    EXPECT_EQ(first.LowerInstrument, shown ? tResultInstruments::rinPiano : tResultInstruments::rinNotSet);
    const tAnswerItemRec second = r.GetAnswerItem(1);
    EXPECT_EQ(second.fScore, 7000);
    EXPECT_EQ(second.QuestionID, 3);
    EXPECT_EQ(second.AnswerID, 4);
    // Only the first answer stored details, so only it has a voice list.
    EXPECT_TRUE(second.VoiceListStream.isEmpty());

    tResultInfo back;
    // A round trip through the byte form keeps both answers and the program version.
    ASSERT_TRUE(back.ReadFromBytes(WriteRecordBytes(r), tResultDataVersion::rdv20));
    EXPECT_EQ(back.GetAnswerItem(0), first);
    EXPECT_EQ(back.GetAnswerItem(1), second);
    EXPECT_EQ(back.KorvaneVersion(), r.KorvaneVersion());
  }
}
