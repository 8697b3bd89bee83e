/*
 * Tests reading and writing course files at the byte level. Hand-built chunk streams are fed to
 * LoadCourseFromStream: an outer ID and content size, then "KVTH" header and "KVTL" lesson chunks,
 * with a hash trailer in the lv71 files checked here. Courses built in memory go the other way,
 * saved with SaveCourseToStream or SaveToFile and parsed back. The fixture's Save and Load helpers
 * work on memory buffers, and Loads runs a load in a throwaway course and turns an exception into
 * false. GoldenLv61 rebuilds its bytes on every call and keeps the chord setup it wrote in
 * fGoldenSetup, so tests can compare the loaded lesson against it.
 */
#include "courses/kvCourseModelFixtures.h"

#include "foundation/uAES.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uSharedFiles.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"

#include <QFile>

using namespace kvCourseTest;

namespace {

// The header chunk body of an lv61 file: mixed mode, one module of aLessonCount lessons.
QByteArray HeaderBodyLv61(uint16_t aLessonCount)
{
  // Lays out the organisation value 2, the creation date and the ID part, then a count of one
  // module entry. The module entry carries the lesson count and the title "Basics", followed by
  // the course title, description and author. A lesson count that differs from the lesson chunks
  // that follow makes the load fail.
  return U16(2) + F64(45000.25) + U32(0x01020304) +  // organisation, date, ID part
         U16(1) +                                    // one module entry
         U16(0) + U16(aLessonCount) + U8(0) + Str16("Basics") + Str16("") + Str16("Chords") + Str16("First steps") +
         Str16("Ann");
}

// A lesson chunk body up to the description (no extra data).
QByteArray LessonFields(uint8_t aExercise, const char* aTitle, uint16_t aQuestions, uint16_t aOptions,
                        uint16_t aFallback)
{
  // Fields in order: exercise byte, module index as U16, title, then three bytes, of which the
  // second and third load as correct and fail level. After them come the question count,
  // supplemental questions (2), option word, fallback lesson (0xFFFF loads as -1) and description.
  return U8(aExercise) + U16(0) + Str16(aTitle) + U8(20) + U8(85) + U8(60) + U16(aQuestions) + U16(2) + U16(aOptions) +
         U16(aFallback) + Str16("Name the chord");
}

class tCourseFileTest : public tCourseTest
{
protected:
  // A mixed course of one module: a chord lesson (chords 1 and 4) and an instruction lesson.
  static std::unique_ptr<tFileCourse> SmallCourse()
  {
    auto course = std::make_unique<tFileCourse>();
    course->Header().InitNewCourse("Ann");
    course->Header().fTitle = "Small";
    course->GetModuleList(tExerciseID::excNone)
        .AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, "M"));
    auto chord = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
    chord->SetTitle("Triads");
    chord->ExSetup()->AsChord()->SetCheckedID(4, true);
    chord->SetModuleIndex(0);
    course->AddLesson(std::move(chord));
    auto text = tCourseLesson::CreateForExercise(tExerciseID::excNone);
    text->SetOption(tLessonOption::loInstructionLesson, true);
    text->SetModuleIndex(0);
    course->AddLesson(std::move(text));
    return course;
  }

  // Saves into memory; a failed save is reported as a test failure, but whatever was written is
  // still returned. Saving also stamps the header's creation date and ID part, as UniqueIdsOfSaves
  // shows.
  static QByteArray Save(tFileCourse& aCourse, tLessonVersion aVersion)
  {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(aCourse.SaveCourseToStream(buffer, aVersion));
    return buffer.data();
  }

  // Reads the bytes through a tReader buffer; aVersion receives the version found even when the
  // load fails, as the outer-ID cases check.
  static bool Load(tFileCourse& aCourse, const QByteArray& aBytes, tLessonVersion& aVersion)
  {
    tReader in(aBytes);
    return aCourse.LoadCourseFromStream(in.Buffer, aVersion);
  }
  // Loads into a throwaway course, so the result only says whether the bytes load; an exception
  // derived from std::exception counts as failure.
  static bool Loads(const QByteArray& aBytes)
  {
    tFileCourse course;
    tLessonVersion version{};
    try {
      return Load(course, aBytes, version);
    } catch (const std::exception&) {
      return false;
    }
  }

  // The lv61 golden file of a chord lesson and an instruction lesson; the setup's bytes come
  // from the setup area's writer.
  QByteArray GoldenLv61(uint16_t aHeaderLessonCount = 2)
  {
    // A fresh setup on each call, moved into fGoldenSetup so the test can compare the loaded
    // checked IDs with those that were written.
    auto setup = tExSetupBase::CreateType(tExerciseID::excChordId);
    setup->AsChord()->SetCheckedID(4, true);
    fGoldenSetup = std::move(setup);
    // The chord lesson has options 0x0003 and 12 questions, and both lessons have fallback 0xFFFF;
    // only the chord lesson carries setup bytes.
    const QByteArray chords =
        Chunk("KVTH", HeaderBodyLv61(aHeaderLessonCount)) +
        Chunk("KVTL", LessonFields(1, "Triads", 12, 0x0003, 0xFFFF) + SetupBytes(*fGoldenSetup, tLessonVersion::lv61)) +
        Chunk("KVTL", LessonFields(0, "Read me", 0, 0x0000, 0xFFFF));
    return CourseFile("KC61", chords, false);
  }

  std::unique_ptr<tExSetupBase> fGoldenSetup;
};

}  // namespace

TEST_F(tCourseFileTest, GoldenLv61FileLoads)
{
  tFileCourse course;
  tLessonVersion version{};
  // Loads into an empty course; the header values expected below are those written by
  // HeaderBodyLv61.
  ASSERT_TRUE(Load(course, GoldenLv61(), version));
  EXPECT_EQ(version, tLessonVersion::lv61);
  const tCourseHeader& header = course.Header();
  EXPECT_EQ(header.fTitle, "Chords");
  EXPECT_EQ(header.fDescription, "First steps");
  EXPECT_EQ(header.fAuthor, "Ann");
  EXPECT_EQ(header.fOrganizeType, tOrganizeType::ttOrganizeMixedMode);
  EXPECT_EQ(header.fCreationDate, 45000.25);
  EXPECT_EQ(header.fIDPart, 0x01020304u);
  // lv61 headers have no option word, so the default 255 is kept.
  EXPECT_EQ(header.fOptions, 255);
  EXPECT_EQ(header.fLessonVersion, tLessonVersion::lv61);

  const tCourseModuleList& list = course.GetModuleList(tExerciseID::excNone);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->Title(), "Basics");
  ASSERT_EQ(list[0]->Count(), 2);
  const tCourseLesson* chord = list[0]->Items(0);
  EXPECT_EQ(chord->GetExerciseID(), tExerciseID::excChordId);
  EXPECT_EQ(chord->Title(), "Triads");
  EXPECT_EQ(chord->ResultCorrectLevel(), 85);
  EXPECT_EQ(chord->ResultFailLevel(), 60);
  EXPECT_EQ(chord->QuestionsInLesson(), 12);
  // The lesson's question count also reaches its setup.
  EXPECT_EQ(chord->ExSetup()->QuestionCount(), 12);
  EXPECT_EQ(chord->SupplementalQuestions(), 2);
  EXPECT_EQ(chord->Options(), 0x0002);  // bit 0 is cleared in files before lv72
  EXPECT_EQ(chord->FallbackLesson(), -1);
  EXPECT_EQ(chord->Description(), "Name the chord");
  EXPECT_EQ(chord->ExSetup()->AsChord()->CheckedIDlist().Values(), fGoldenSetup->AsChord()->CheckedIDlist().Values());
  const tCourseLesson* text = list[0]->Items(1);
  // The instruction lesson has no exercise setup.
  EXPECT_EQ(text->ExSetup(), nullptr);
  EXPECT_EQ(text->Options(), 0x0004);  // an instruction lesson
  // LessonIndex is the lesson's position within its module.
  EXPECT_EQ(text->LessonIndex(), 1);
  // This file has no tone library chunk, so the course has no library of its own.
  EXPECT_EQ(course.OwnToneLibrary(), nullptr);
}

TEST_F(tCourseFileTest, Lv71RoundTripAndTrailer)
{
  auto course = SmallCourse();
  // Gives the first lesson a non-default fail level and extra data. This extra data is stored, so
  // the loaded lesson gains loExtraData.
  course->GetModuleList(tExerciseID::excNone)[0]->Items(0)->SetResultFailLevel(65);
  course->GetModuleList(tExerciseID::excNone)[0]->Items(0)->SetExtraData({1, 0, 0, 0, 0, 0, 0, 9});
  const QByteArray file = Save(*course, tLessonVersion::lv71);
  ASSERT_TRUE(file.startsWith("KC71"));
  tReader in(file);
  uint32_t outer = 0, size = 0;
  ASSERT_TRUE(StreamReadCardinalPair(in.Buffer, outer, size));
  // Four bytes of outer ID and four of content size, then the content, then a four-byte trailer.
  ASSERT_EQ(int64_t(file.size()), 8 + int64_t(size) + 4);
  uint32_t hash = 0;
  // The trailer is MurmurHash3 x86_32 of the outer ID, size and content, seeded with
  // cCourseTrailerSeed.
  EXPECT_EQ(file.right(4), U32(MurmurHash3_x86_32(file.constData(), int32_t(8 + size), hash, cCourseTrailerSeed)));

  tFileCourse loaded;
  tLessonVersion version{};
  ASSERT_TRUE(Load(loaded, file, version));
  EXPECT_EQ(version, tLessonVersion::lv71);
  EXPECT_EQ(loaded.Header().fTitle, "Small");
  EXPECT_EQ(loaded.Header().GetUniqueCourseID(), course->Header().GetUniqueCourseID());
  const tCourseModule* module = loaded.GetModuleList(tExerciseID::excNone)[0];
  ASSERT_EQ(module->Count(), 2);
  const tCourseModule* original = course->GetModuleList(tExerciseID::excNone)[0];
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(module->Items(i)->IsEqual(*original->Items(i))) << i;
  EXPECT_TRUE(module->Items(0)->HasOption(tLessonOption::loExtraData));
  EXPECT_TRUE(module->Items(0)->ExSetup()->IsEqual(*original->Items(0)->ExSetup()));

  // Any one byte changed fails the load.
  for (int i = 0; i < file.size(); ++i) {
    QByteArray damaged = file;
    // XOR with 0x5A always changes the byte. The test expects failure wherever it lands: outer ID,
    // size, content or trailer.
    damaged[i] = char(damaged[i] ^ 0x5A);
    EXPECT_FALSE(Loads(damaged)) << "byte " << i;
  }
}

TEST_F(tCourseFileTest, VersionsOfTheOuterId)
{
  tReports reports;
  // Drops the four-byte outer ID so each case can put its own in front of the same size and
  // chunks.
  const QByteArray body = GoldenLv61().mid(4);
  // Outer IDs that must all fail, each with the version it reports and, where one is expected, the
  // text of its alert.
  const struct
  {
    QByteArray Outer;
    tLessonVersion Version;
    const char* Alert;
  } cases[] = {
      {"KC73", tLessonVersion::lvFuture, nullptr},
      {"KCzz", tLessonVersion::lvFuture, nullptr},
      {"KX61", tLessonVersion::lvNotSet, nullptr},
      {QByteArray::fromHex("A55E0000"), tLessonVersion::lvNotSet, "Course from Korvane 4 cannot be opened"},
      {QByteArray::fromHex("AA5E0102"), tLessonVersion::lvNotSet, "Course from Korvane 5 cannot be opened"},
  };
  for (const auto& c : cases) {
    // Cleared so that each case counts only its own dialogs.
    reports.fDialogs.Clear();
    tFileCourse course;
    tLessonVersion version{};
    EXPECT_FALSE(Load(course, c.Outer + body, version));
    // An ID with "KC" and an unknown version reports lvFuture. The others report lvNotSet, and two
    // of them also raise an alert.
    EXPECT_EQ(version, c.Version) << c.Outer.toHex().constData();
    if (c.Alert) {
      ASSERT_EQ(reports.fDialogs.Count(), 1);
      EXPECT_TRUE(reports.fDialogs.Last().Text.contains(c.Alert)) << reports.fDialogs.Last().Text.toStdString();
    } else {
      EXPECT_EQ(reports.fDialogs.Count(), 0);
    }
  }

  // The warning caller names the file.
  reports.fDialogs.Clear();
  const QString path = fRoot->FilePath("newer.tut");
  ASSERT_TRUE(WriteFileBytes(path, "KC73" + body));
  tFileCourse course;
  // The file starts with "KC73", a newer version than this reader handles.
  EXPECT_FALSE(course.LoadFromFileWarn(path));
  ASSERT_EQ(reports.fDialogs.Count(), 1);
  // The warning text is followed by the file path on its own line.
  EXPECT_EQ(reports.fDialogs.Last().Text, "Newer file\r\n" + path);
  // A failed load leaves the course without a file path.
  EXPECT_TRUE(course.GetFilePath().isEmpty());
}

TEST_F(tCourseFileTest, NewerAndDamagedLessonsAndStructures)
{
  // lv72: header options 0x00FF; an instruction lesson whose option bit 9 is set.
  const QByteArray header72 = U16(2) + F64(45000.25) + U32(7) + U16(0x00FF) + QByteArray(8, '\0') + U16(1) + U16(0) +
                              U16(1) + U8(0) + Str16("") + Str16("") + Str16("") + Str16("") + Str16("");
  {
    tFileCourse course;
    tLessonVersion version{};
    // Compared with HeaderBodyLv61, the lv72 header above adds the option word 0x00FF and eight
    // zero bytes after the ID part. The lesson's options 4 make it an instruction lesson.
    const QByteArray good =
        CourseFile("KC72", Chunk("KVTH", header72) + Chunk("KVTL", LessonFields(0, "", 0, 4, 0)), true);
    // The lv72 header with an accepted lesson option loads.
    EXPECT_TRUE(Load(course, good, version));
    const QByteArray newer =
        CourseFile("KC72", Chunk("KVTH", header72) + Chunk("KVTL", LessonFields(0, "", 0, 4 | (1 << 9), 0)), true);
    tFileCourse newerCourse;
    // Option bit 9 is beyond what this reader accepts, so the lesson reports the file as newer.
    EXPECT_FALSE(Load(newerCourse, newer, version));
    EXPECT_EQ(version, tLessonVersion::lvFuture);
    // Header options with bit 8 set: a newer program too.
    QByteArray header = header72;
    // Bytes 14 and 15 hold the option word, after the 2-byte organisation, 8-byte date and 4-byte
    // ID part. The new pair keeps the low eight bits and adds the bit 8 named above.
    header[14] = char(0xFF);
    header[15] = char(0x01);
    tFileCourse newerHeader;
    // No lesson chunk is needed: the header alone already yields lvFuture.
    EXPECT_FALSE(Load(newerHeader, CourseFile("KC72", Chunk("KVTH", header), true), version));
    EXPECT_EQ(version, tLessonVersion::lvFuture);
  }
  // Exercise byte 15.
  QByteArray badExercise = GoldenLv61();
  // Chunk ID and size take eight bytes, so this is the first lesson's exercise byte.
  const int lessonStart = badExercise.indexOf("KVTL") + 8;
  badExercise[lessonStart] = char(15);
  // Exercise byte 15 is rejected.
  EXPECT_FALSE(Loads(badExercise));
  // The header promises three lessons, two follow.
  EXPECT_FALSE(Loads(GoldenLv61(3)));
  // The same bytes with the matching count load, so the failure just above comes from the count
  // alone.
  EXPECT_TRUE(Loads(GoldenLv61(2)));
  // A lesson of module 1 in a course of one module.
  tFileCourse course;
  tLessonVersion version{};
  QByteArray wrongModule = GoldenLv61();
  // The byte after the exercise byte starts the module index. Setting it to 1 names a module the
  // header does not have, and the load raises an assertion instead of returning false.
  wrongModule[lessonStart + 1] = char(1);
  EXPECT_THROW(Load(course, wrongModule, version), eAssertionFailed);
  // A content size beyond the bytes present.
  QByteArray longer = GoldenLv61();
  // Byte 4 is the first byte of the content size, after the four-byte outer ID.
  longer[4] = char(uint8_t(longer[4]) + 1);
  EXPECT_FALSE(Loads(longer));
}

TEST_F(tCourseFileTest, EveryChunkIsReadFromItsOwnBytes)
{
  // A default chord setup serialized for lv61, reused by the cases below.
  auto setup = tExSetupBase::CreateType(tExerciseID::excChordId);
  const QByteArray setupBytes = SetupBytes(*setup, tLessonVersion::lv61);
  const QByteArray header = Chunk("KVTH", HeaderBodyLv61(2));
  const QByteArray second = Chunk("KVTL", LessonFields(0, "Second", 0, 0, 0xFFFF));

  // A lesson chunk that holds more than its reader takes: the next chunk is still found.
  const QByteArray padded = Chunk("KVTL", LessonFields(1, "First", 10, 0, 0xFFFF) + setupBytes + "later");
  tFileCourse course;
  tLessonVersion version{};
  // The padded chunk holds the five bytes "later" after its setup, and an unknown "XTRA" chunk
  // ends the content; the load still succeeds.
  ASSERT_TRUE(Load(course, CourseFile("KC61", header + padded + second + Chunk("XTRA", "abc"), false), version));
  const tCourseModule* module = course.GetModuleList(tExerciseID::excNone)[0];
  ASSERT_EQ(module->Count(), 2);
  // The second lesson is read from its own chunk, not from the leftover bytes of the first.
  EXPECT_EQ(module->Items(1)->Title(), "Second");

  // A setup stream cut short by its chunk fails, though the bytes it wants follow the chunk.
  const QByteArray cut =
      Chunk("KVTL", LessonFields(1, "First", 10, 0, 0xFFFF) + setupBytes.left(setupBytes.size() - 3));
  // The setup's last three bytes are moved from inside the chunk to just after it, where the setup
  // reader may not take them.
  EXPECT_FALSE(Loads(CourseFile("KC61", header + cut + setupBytes.right(3) + second, false)));
  // A field running past its chunk.
  EXPECT_FALSE(
      Loads(CourseFile("KC61", header + Chunk("KVTL", LessonFields(0, "x", 0, 0, 0).left(9)) + second, false)));
  // A chunk reaching past the content.
  QByteArray past = CourseFile("KC61", header + padded + second, false);
  // Dropping the last byte shortens the final chunk by one.
  past.chop(1);
  // mid(8) strips the old outer ID and size. Rewrapping then gives a content size that matches the
  // shortened bytes, so only the last chunk's own size reaches past the end.
  past = CourseFile("KC61", past.mid(8), false);
  EXPECT_FALSE(Loads(past));
}

TEST_F(tCourseFileTest, FallbackLessonsOutsideTheModuleAreWrittenAsNone)
{
  auto course = SmallCourse();
  auto third = tCourseLesson::CreateForExercise(tExerciseID::excNone);
  third->SetModuleIndex(0);
  course->AddLesson(std::move(third));
  tCourseModule* module = course->GetModuleList(tExerciseID::excNone)[0];
  // Fallback 5 lies outside a module of three lessons; fallback 1 points inside it.
  module->Items(1)->SetFallbackLesson(5);
  module->Items(2)->SetFallbackLesson(1);
  const QByteArray file = Save(*course, tLessonVersion::lv61);
  // Saving also rewrites the in-memory value to -1.
  EXPECT_EQ(module->Items(1)->FallbackLesson(), -1);
  // The second lesson chunk carries 0xFFFF after its options.
  const int second = file.indexOf("KVTL", file.indexOf("KVTL") + 1) + 8;
  // Skips the exercise byte (1), module index (2), empty title (2), three level bytes (3),
  // question count (2), supplemental questions (2) and options (2). That reaches the fallback at
  // offset 14 into the chunk body.
  const int fallbackAt = second + 1 + 2 + 2 + 3 + 2 + 2 + 2;
  EXPECT_EQ(file.mid(fallbackAt, 2), U16(0xFFFF));
  tFileCourse loaded;
  tLessonVersion version{};
  ASSERT_TRUE(Load(loaded, file, version));
  EXPECT_EQ(loaded.GetModuleList(tExerciseID::excNone)[0]->Items(1)->FallbackLesson(), -1);
  // The in-range fallback survives the round trip.
  EXPECT_EQ(loaded.GetModuleList(tExerciseID::excNone)[0]->Items(2)->FallbackLesson(), 1);
}

TEST_F(tCourseFileTest, UniqueIdsOfSaves)
{
  auto course = SmallCourse();
  Save(*course, tLessonVersion::lv71);
  const double firstDate = course->Header().fCreationDate;
  // The first save stamps the creation date from the fixture's clock.
  EXPECT_EQ(firstDate, 45658.5);
  const uint32_t idPart = course->Header().fIDPart;
  // An ID part is computed on save.
  EXPECT_NE(idPart, 0u);
  fClock.AdvanceMs(1000);
  Save(*course, tLessonVersion::lv71);
  // A later save moves the date along with the clock.
  EXPECT_NE(course->Header().fCreationDate, firstDate);
  EXPECT_EQ(course->Header().fIDPart, idPart);  // the same content

  // Locking keeps the unique course ID through content changes and later saves.
  course->Header().fLockCourseID = true;
  const uint64_t id = course->Header().GetUniqueCourseID();
  course->GetModuleList(tExerciseID::excNone)[0]->Items(0)->SetTitle("Changed");
  fClock.AdvanceMs(1000);
  Save(*course, tLessonVersion::lv71);
  EXPECT_EQ(course->Header().GetUniqueCourseID(), id);
  course->Header().fLockCourseID = false;
  Save(*course, tLessonVersion::lv71);
  // Once unlocked, the changed title gives a new ID on the next save.
  EXPECT_NE(course->Header().GetUniqueCourseID(), id);

  // Unsupported versions write nothing.
  tWarnCatcher warnings;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // lv63 is refused before any byte is written, and the warning names the version.
  EXPECT_FALSE(course->SaveCourseToStream(buffer, tLessonVersion::lv63));
  EXPECT_EQ(buffer.data().size(), 0);
  EXPECT_TRUE(warnings.Contains("lv63"));
}

TEST_F(tCourseFileTest, ScoreChunks)
{
  auto course = SmallCourse();
  auto scores = std::make_unique<tStreamScoreLib>();
  std::vector<tLibScore*> all;
  for (int i = 0; i < 5; ++i) {
    auto score = MakeScore(QStringLiteral("S%1").arg(i), 0x100 + i, 46000.0 + i);
    all.push_back(score.get());
    scores->ScoreList().Add(std::move(score));
  }
  // Five scores go into the library, but only the fourth and the second get lessons below.
  const int64_t id1 = all[1]->UniqueId(), id3 = all[3]->UniqueId();
  course->SetScoreLibrary(std::move(scores));
  // Lessons are added in the order score 3, then score 1; they become Items(2) and Items(3), after
  // SmallCourse's two lessons.
  for (tLibScore* score : {all[3], all[1]}) {
    auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excMelodyDict);
    lesson->ExSetup()->AsScoreLib()->SetMelodySource(tMelodySource::msScoreLibrary);
    AddReference(*lesson->ExSetup(), score);
    lesson->SetModuleIndex(0);
    course->AddLesson(std::move(lesson));
  }
  const QByteArray file = Save(*course, tLessonVersion::lv71);
  // Saving prunes the library down to the referenced scores, on the course itself as well.
  ASSERT_EQ(course->ScoreLibrary()->ScoreList().Count(), 2);
  // The file carries both a "KS75" list chunk and a "KVMD" chunk.
  ASSERT_TRUE(file.contains("KS75"));
  ASSERT_TRUE(file.contains("KVMD"));

  // Read back: the scores from "KS75", the references resolved.
  {
    tFileCourse loaded;
    tLessonVersion version{};
    ASSERT_TRUE(Load(loaded, file, version));
    ASSERT_NE(loaded.ScoreLibrary(), nullptr);
    ASSERT_EQ(loaded.ScoreLibrary()->ScoreList().Count(), 2);
    std::vector<int64_t> ids;
    loaded.GetScoreIDsInUse(ids);
    // The IDs in use follow lesson order.
    EXPECT_EQ(ids, std::vector<int64_t>({id3, id1}));
    const tCourseLesson* lesson = loaded.GetModuleList(tExerciseID::excNone)[0]->Items(2);
    EXPECT_EQ(lesson->ExSetup()->AsScoreLib()->ScoreReferenceList()[0]->Score(),
              loaded.ScoreLibrary()->GetScoreByUniqueID(id3, false));
  }

  // "KVMD" alone gives the database's scores; with "KS75" in front it is passed over.
  tReader in(file);
  uint32_t outer = 0, size = 0;
  ASSERT_TRUE(StreamReadCardinalPair(in.Buffer, outer, size));
  // The content chunks alone, without the outer ID, size and trailer.
  QByteArray chunks = file.mid(8, int(size));
  const int ks75 = chunks.indexOf("KS75");
  const int kvmd = chunks.indexOf("KVMD");
  ASSERT_LT(ks75, kvmd);
  // Cuts out the bytes from "KS75" up to "KVMD", leaving "KVMD" as the only source of scores.
  const QByteArray withoutList = chunks.left(ks75) + chunks.mid(kvmd);
  {
    tFileCourse loaded;
    tLessonVersion version{};
    // Rewrapped under "KC71" so the file itself is well formed and only the chunks differ.
    ASSERT_TRUE(Load(loaded, CourseFile("KC71", withoutList, true), version));
    ASSERT_NE(loaded.ScoreLibrary(), nullptr);
    EXPECT_EQ(loaded.ScoreLibrary()->ScoreList().Count(), 2);
    EXPECT_NE(loaded.ScoreLibrary()->GetScoreByUniqueID(id1, false), nullptr);
  }
  {
    // A damaged database after a good list is never opened.
    QByteArray damaged = chunks;
    // Overwrites sixteen bytes right after the "KVMD" chunk's ID and size.
    damaged.replace(kvmd + 8, 16, QByteArray(16, 'x'));
    tFileCourse loaded;
    tLessonVersion version{};
    // The load still succeeds with the two scores from "KS75", so the damaged "KVMD" was never
    // read.
    EXPECT_TRUE(Load(loaded, CourseFile("KC71", damaged, true), version));
    EXPECT_EQ(loaded.ScoreLibrary()->ScoreList().Count(), 2);
  }

  // No references: neither chunk, and the list is dropped.
  for (int i = 0; i < 2; ++i) {
    tCourseModule* module = course->GetModuleList(tExerciseID::excNone)[0];
    // Removing Items(2) twice takes out both dictation lessons, since the second moves up into
    // that slot.
    module->RemoveLesson(module->Items(2));
  }
  const QByteArray plain = Save(*course, tLessonVersion::lv71);
  EXPECT_FALSE(plain.contains("KS75"));
  EXPECT_FALSE(plain.contains("KVMD"));
  // With no references left, the save drops the library from the course.
  EXPECT_EQ(course->ScoreLibrary(), nullptr);
}

TEST_F(tCourseFileTest, FilesAreWrittenSafelyAndBounded)
{
  tReports reports;
  const QString path = fRoot->FilePath("course.tut");
  auto course = SmallCourse();
  // SaveToFile records the path on the course.
  ASSERT_TRUE(course->SaveToFile(path, tLessonVersion::lv71));
  EXPECT_EQ(course->GetFilePath(), path);
  const QByteArray before = ReadFileBytes(path);

  tFileCourse loaded;
  tLessonVersion version{};
  ASSERT_TRUE(loaded.LoadFromFile(path, version));
  EXPECT_EQ(loaded.GetFilePath(), path);
  EXPECT_EQ(tCourseHeader::GetUniqueCourseIDFromFile(path), course->Header().GetUniqueCourseID());
  // The header-only reader also returns the path it read from.
  auto header = tCourseHeader::LoadCreateHeaderFromFile(path, version);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->fTitle, "Small");
  EXPECT_EQ(header->fFilePath, path);

  // A file held by another reader cannot be replaced: the save fails, the old file stays.
  course->Header().fTitle = "Changed";
  {
    // An open reader on the file; its scope ends before the file is compared.
    std::unique_ptr<QFile> reader = tSharedFiles::OpenForRead(path, false);
    ASSERT_NE(reader, nullptr);
    // The save throws eStreamError, and the old bytes stay as they were.
    EXPECT_THROW(course->SaveToFile(path, tLessonVersion::lv71), eStreamError);
  }
  EXPECT_EQ(ReadFileBytes(path), before);
  // A version that cannot be written: UI string 6158, the file untouched.
  reports.fDialogs.Clear();
  // lvFuture cannot be written: one dialog appears and nothing reaches the file.
  EXPECT_FALSE(course->SaveToFile(path, tLessonVersion::lvFuture));
  ASSERT_EQ(reports.fDialogs.Count(), 1);
  EXPECT_EQ(reports.fDialogs.Last().Text, "Not saved");
  EXPECT_EQ(ReadFileBytes(path), before);

  // Above the bound the file is not read.
  const QString big = fRoot->FilePath("big.tut");
  {
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("KC71");
    // Only "KC71" followed by zeros, 64 bytes past cCourseFileMaxBytes.
    ASSERT_TRUE(file.resize(int64_t(cCourseFileMaxBytes) + 64));
  }
  // Empties earlier reports so that only the refused load's texts are examined.
  reports.Take();
  tFileCourse refused;
  EXPECT_FALSE(refused.LoadFromFile(big, version));
  // The version stays lvNotSet because the file is never parsed.
  EXPECT_EQ(version, tLessonVersion::lvNotSet);
  const QStringList texts = reports.Take();
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.join("\n").contains("tFileCourse.LoadFromFile: Error loading file: " + big))
      << texts.join("\n").toStdString();

  // Standard-course paths are not files.
  tWarnCatcher warnings;
  // A path with "::" and a language suffix names a standard course. The existence check warns and
  // returns false, and the header reader returns null.
  EXPECT_FALSE(tFileCourse::CourseFileExists(path + "::English_US"));
  EXPECT_TRUE(warnings.Contains("not supporting StandardCourse aFilePath:" + path + "::English_US"));
  EXPECT_EQ(tCourseHeader::LoadCreateHeaderFromFile(path + "::English_US", version), nullptr);
  // An empty path is not a file, while the saved course's path is.
  EXPECT_FALSE(tFileCourse::CourseFileExists(""));
  EXPECT_TRUE(tFileCourse::CourseFileExists(path));
}

TEST_F(tCourseFileTest, EmptyCourseAndHeaderOnlyReader)
{
  tFileCourse empty;
  empty.Header().InitNewCourse("Bo");
  empty.Header().fAssets = std::make_unique<tCourseAssets>();
  // An empty course with empty assets, saved as lv70.
  const QByteArray none = Save(empty, tLessonVersion::lv70);
  EXPECT_FALSE(none.contains("KVTA"));  // empty assets are not written
  tReader in(none);
  uint32_t outer = 0, size = 0, id = 0, chunkSize = 0;
  ASSERT_TRUE(StreamReadCardinalPair(in.Buffer, outer, size));
  ASSERT_TRUE(StreamReadCardinalPair(in.Buffer, id, chunkSize));
  EXPECT_EQ(id, cChunkIdKVTH);
  // The content size equals the header chunk's size plus its eight bytes of ID and size, so no
  // other chunk was written.
  EXPECT_EQ(size, chunkSize + 8);  // the header chunk alone
  tFileCourse loaded;
  tLessonVersion version{};
  ASSERT_TRUE(Load(loaded, none, version));
  // The empty course loads as empty yet keeps its author.
  EXPECT_TRUE(loaded.IsEmpty());
  EXPECT_EQ(loaded.Header().fAuthor, "Bo");

  tReader headerIn(GoldenLv61());
  // Reads only the header chunk and reports the file version.
  auto header = tCourseHeader::LoadCreateHeaderFromStream(&headerIn.Buffer, version);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(version, tLessonVersion::lv61);
  EXPECT_EQ(header->fTitle, "Chords");
  ASSERT_EQ(header->fModuleHeaders[tExerciseID::excNone].size(), 1u);
  // The module header's lesson count, as written by HeaderBodyLv61(2).
  EXPECT_EQ(header->fModuleHeaders[tExerciseID::excNone][0].LessonCount, 2);
  tWarnCatcher warnings;
  // A null stream yields null and a warning.
  EXPECT_EQ(tCourseHeader::LoadCreateHeaderFromStream(nullptr, version), nullptr);
  EXPECT_TRUE(warnings.Contains("aStream not assigned"));
}

// The header's option word (bit 0: module numbers shown) is a field of lv72 files only: there
// every option a reader accepts comes back as saved; the older layouts have no such field, so a
// course read from them has the default 0x00FF.
TEST_F(tCourseFileTest, HeaderOptionsTravelInLv72Files)
{
  const QString path = fRoot->FilePath("options.tut");
  struct tCase
  {
    uint16_t Options;
    tLessonVersion Version;
    uint16_t Loaded;
  };
  // lv72 keeps both 0x00FE and 0x00FF; every older version reads back 0x00FF whatever was set.
  const tCase cases[] = {
      {0x00FE, tLessonVersion::lv72, 0x00FE}, {0x00FF, tLessonVersion::lv72, 0x00FF},
      {0x00FE, tLessonVersion::lv71, 0x00FF}, {0x00FE, tLessonVersion::lv70, 0x00FF},
      {0x00FE, tLessonVersion::lv61, 0x00FF},
  };
  for (const tCase& c : cases) {
    // Names the options and version in any failure from this iteration.
    SCOPED_TRACE(QStringLiteral("options %1, version %2").arg(c.Options, 0, 16).arg(Ord(c.Version)).toStdString());
    auto course = SmallCourse();
    course->Header().fOptions = c.Options;
    ASSERT_TRUE(course->SaveToFile(path, c.Version));
    tFileCourse loaded;
    tLessonVersion version{};
    ASSERT_TRUE(loaded.LoadFromFile(path, version));
    EXPECT_EQ(version, c.Version);
    EXPECT_EQ(loaded.Header().fOptions, c.Loaded);
    // HasOption(0) reads bit 0 of the loaded word.
    EXPECT_EQ(loaded.Header().HasOption(0), (c.Loaded & 1) != 0);
    // The header-only reader must see the same word.
    auto header = tCourseHeader::LoadCreateHeaderFromFile(path, version);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->fOptions, c.Loaded);
  }
}

TEST_F(tCourseFileTest, ExtraDataTravelsUnderOptionBitThree)
{
  const struct
  {
    tCourseExtraData Data;
    tLessonVersion Version;
    bool Stored;
  } cases[] = {
      {{1, 0, 0, 0, 0, 0, 0, 0}, tLessonVersion::lv70, true},
      {{0, 0, 0, 0, 0, 0, 0, 5}, tLessonVersion::lv72, true},
      {{2, 9, 9, 9, 9, 9, 9, 9}, tLessonVersion::lv71, false},  // first byte 2: not stored
      {{0, 0, 0, 0, 0, 0, 0, 0}, tLessonVersion::lv71, false},
      {{1, 2, 3, 4, 5, 6, 7, 8}, tLessonVersion::lv61, false},  // no such field before lv70
  };
  for (const auto& c : cases) {
    auto course = SmallCourse();
    tCourseLesson* lesson = course->GetModuleList(tExerciseID::excNone)[0]->Items(0);
    lesson->SetExtraData(c.Data);
    // Set opposite to the expected outcome, so the loaded option reflects only the writer's
    // decision, made from the data.
    lesson->SetOption(tLessonOption::loExtraData, !c.Stored);  // the writer decides
    const QByteArray file = Save(*course, c.Version);
    tFileCourse loaded;
    tLessonVersion version{};
    ASSERT_TRUE(Load(loaded, file, version));
    const tCourseLesson* back = loaded.GetModuleList(tExerciseID::excNone)[0]->Items(0);
    // Before lv70 the option is not checked, but the data must still come back empty.
    if (c.Version >= tLessonVersion::lv70) {
      EXPECT_EQ(back->HasOption(tLessonOption::loExtraData), c.Stored) << Ord(c.Version);
    }
    // Stored data returns unchanged; otherwise the lesson reads back default extra data.
    EXPECT_EQ(back->ExtraData(), c.Stored ? c.Data : tCourseExtraData{}) << Ord(c.Version);
  }
}
