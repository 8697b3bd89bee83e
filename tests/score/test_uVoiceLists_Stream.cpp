// The score stream. Expected bytes are written out by hand from the layouts, field by field in
// the comments; round trips check what each generation keeps.

#include "score/kvVoiceListBuilders.h"
#include "score/kvVoiceShapes.h"
#include "score/uVoices_Stream.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uLabels.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

using namespace kvScoreTest;
using enum tVoiceListVersion;
using enum tNoteValue;

namespace {

struct tGolden
{
  const char* Name;
  tVoiceListVersion Version;
  std::function<std::unique_ptr<tVoiceListStaff>()> Build;
  const char* Bytes;
};

// One quarter E on the upper stave of a grand staff in C minor, 4/4, swing eighths.
std::unique_ptr<tVoiceListStaff> GrandStaffQuarter()
{
  auto score = std::make_unique<tVoiceListStaff>(true, -3);
  score->Key().SetScale(tScaleMode::roMinor);
  score->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  score->SheetParams().Staves().AddGrandStaff();
  score->SetSwingOptions(true, false);
  tVoiceStaff* voice = AddVoice(*score, tVoiceRole::vrQuestion);
  voice->SetAllowAccentuationCalc(false);
  voice->SetVoiceId(0x1234);
  Append(*voice, 64, nvQuarter);
  return score;
}

const tGolden cGoldens[] = {
    {"V8, 6/8 in C minor, one treble stave, no voices", vlv80,
     [] {
       auto score = std::make_unique<tVoiceListStaff>(true, -3);
       score->Key().SetScale(tScaleMode::roMinor);
       score->TimeSignature().SetIndex(tTimeSignatureIndex::ts6_8);
       score->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
       return score;
     },
     "03"     // version
     "00 00"  // options: none
     "00 01"  // voices, staves
     "2C"     // 6/8: (6 - 1) << 3 | eighth code 4
     "AD"     // minor (5) << 5 | -3 + 16
     "05"},   // clef G on line 1
    {"V8, no time signature, C major, no staves", vlv80, [] { return std::make_unique<tVoiceListStaff>(true, 0); },
     "03 00 00 00 00"
     "00"    // no time signature
     "10"},  // major, key 0 + 16
    {"V8, one quarter note", vlv80,
     [] {
       auto score = std::make_unique<tVoiceListStaff>(true, 0);
       score->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
       score->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
       Append(*AddVoice(*score, tVoiceRole::vrNone), 64, nvQuarter);
       return score;
     },
     "03 00 00 01 01"
     "1B"  // 4/4: (4 - 1) << 3 | quarter code 3
     "10 05"
     "00"        // voice class: staff voice
     "1D 00 0E"  // count in one byte, auto notes stave, auto beaming, visible; monophonic, pitch, note values
     "01"        // one note
     "08 01"     // stem (up), opRSnip
     "40 00"     // tone 64, accidental 0
     "06"},      // quarter
    {"V6, grand staff, one quarter note", vlv60, GrandStaffQuarter,
     "3C 01 02"                 // version 60, one voice, two staves
     "04"                       // 4/4 in the old code
     "FD FF FF FF"              // three flats
     "05 01 00 00"              // minor, swing eighths, reserved
     "00 01"                    // stave: G, part of a grand staff
     "01 01"                    // stave: F, part of a grand staff
     "00"                       // voice class
     "01 00 00 00 00 FF 00"     // one note, stave 0, reserved
     "02"                       // stems from the pitch
     "FF 00"                    // reserved, no title
     "00 00"                    // no voice id in the old layout
     "40 00 04 00 00 FF 00 00"  // E, natural, quarter, normal, no chord, no slash root, 0, accent 0
     "00 00 00 00 00 00 00 00"},
    {"V8 in V6, grand staff, one quarter note", vlv80in60, GrandStaffQuarter,
     "50 01 02 04 FD FF FF FF 05 01 00 00"
     "00 01 01 01"
     "00"
     "01 00 00 00 00 FF 00 02 FF 00"
     "34 12"                 // voice id
     "40 00 04 00 00 FF 00"  // E, natural, quarter, normal, no chord, no slash root, accent 0
     "00 00"                 // flags
     "00 00"                 // bar 0
     "00 00 00 00"           // position 0
     "FF"                    // not in a tuplet
     "FE FF FF FF"           // no tied note before
     "00 00 00 00"           // no links
     "00 00 00 00"}};        // no add-on items

}  // namespace

class tScoreStreamTest : public ::testing::Test
{
protected:
  void SetUp() override { SetScreenScale(1.0); }
  tWarnCatcher fWarnings;
};

TEST_F(tScoreStreamTest, SmallScoresAreWrittenByteForByteAndReadBack)
{
  for (const tGolden& golden : cGoldens) {
    SCOPED_TRACE(golden.Name);
    auto score = golden.Build();
    const QByteArray bytes = Write(*score, golden.Version);
    EXPECT_EQ(HexOf(bytes), HexOf(Hex(golden.Bytes)));

    bool read = false;
    bool unknown = false;
    auto copy = Read(Hex(golden.Bytes), read, unknown);
    EXPECT_TRUE(read);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(copy->Key().Signature(), score->Key().Signature());
    EXPECT_EQ(copy->Key().Scale(), score->Key().Scale());
    EXPECT_EQ(copy->TimeSignature().Index(), score->TimeSignature().Index());
    EXPECT_EQ(copy->SheetParams().Staves().Count(), score->SheetParams().Staves().Count());
    EXPECT_EQ(copy->Count(), score->Count());
    EXPECT_EQ(copy->Swing8th(), score->Swing8th());
    if (score->Count() > 0) {
      EXPECT_EQ(Shape(*copy->Items(0)), Shape(*score->Items(0)));
    }
  }
}

// ---- the representative score in every generation ----

class tScoreRoundTripTest : public tScoreStreamTest, public ::testing::WithParamInterface<tVoiceListVersion>
{};

TEST_P(tScoreRoundTripTest, RepresentativeScoreKeepsWhatTheGenerationStores)
{
  const tVoiceListVersion version = GetParam();
  tRepresentativeScore source;
  const QByteArray bytes = Write(*source.Score, version);
  ASSERT_FALSE(bytes.isEmpty());

  bool read = false;
  bool unknown = false;
  auto score = Read(bytes, read, unknown);
  ASSERT_TRUE(read);
  EXPECT_FALSE(unknown);

  // Score-wide settings and staves.
  EXPECT_EQ(score->Key().Signature(), -3);
  EXPECT_EQ(score->Key().Scale(), tScaleMode::roMinor);
  EXPECT_EQ(score->TimeSignature().Index(), tTimeSignatureIndex::ts6_8);
  const tSystem& staves = score->SheetParams().Staves();
  ASSERT_EQ(staves.Count(), 2);
  EXPECT_EQ(staves.Items(0)->ClefType(), tClefType::ctG);
  EXPECT_EQ(staves.Items(1)->ClefType(), tClefType::ctF);
  EXPECT_TRUE(staves.Items(0)->IsPartOfGrandStaff());
  ASSERT_NE(staves.Items(0)->StaveLabel(), nullptr);
  EXPECT_EQ(staves.Items(0)->StaveLabel()->Caption(), QStringLiteral("Piano"));

  // Voices: melody, bass, answer, chords and the chords' own harmony voice.
  ASSERT_EQ(score->Count(), 5);
  const tVoiceStaff* melody = score->Items(0);
  EXPECT_EQ(Shape(*melody, true), Shape(*source.Melody, true));
  EXPECT_EQ(Shape(*melody), "q.63 e62 e60 e67~ e67 e365 e363 e362 q.60");
  EXPECT_EQ(melody->Items(5)->PosInTuplet(), 1);
  ASSERT_NE(melody->Items(0)->NoteLabel(), nullptr);
  EXPECT_EQ(melody->Items(0)->NoteLabel()->Caption(), QStringLiteral("dolce"));
  EXPECT_EQ(Shape(*score->Items(1), true), Shape(*source.Bass, true));
  EXPECT_EQ(score->Items(1)->StaffDestStave(), 1);
  EXPECT_EQ(Shape(*score->Items(2)), Shape(*source.Answer));
  const auto* chords = dynamic_cast<const tVoiceChordLeadSheet*>(score->Items(3));
  ASSERT_NE(chords, nullptr);
  EXPECT_EQ(score->LeadSheetVoice(), chords);
  EXPECT_EQ(score->Items(4), chords->HarmonyVoice());
  ASSERT_EQ(chords->Count(), 2);
  EXPECT_EQ(chords->Items(0)->ChordQuality(), tChordQuality::cqMi);
  EXPECT_EQ(chords->Items(1)->ChordQuality(), tChordQuality::cq7);

  const bool current = version == vlv80;
  // Roles, the page label, claps, markings and evaluations are kept by the current layout only.
  EXPECT_EQ(melody->VoiceRole(), current ? tVoiceRole::vrQuestion : tVoiceRole::vrNone);
  EXPECT_EQ(score->Items(2)->VoiceRole(), current ? tVoiceRole::vrAnswer : tVoiceRole::vrNone);
  const tLabelPage* page = score->SheetParams().PageLabel();
  EXPECT_EQ(page != nullptr ? page->Caption() : QString(), current ? QStringLiteral("Étude in C minor") : QString());
  const tVoiceItemClapList* claps = score->GenericItemList().GetRelatedClapList(melody);
  EXPECT_EQ(claps != nullptr ? claps->UserAnswerListCount() : 0, current ? 3 : 0);
  EXPECT_EQ(score->SheetParams().GetOption(tSheetParamsOption::soShowClaps), current);
  const tVoiceStaff* answer = score->Items(2);
  EXPECT_EQ(answer->Items(0)->Evaluation(), current ? tNoteEvaluation::neCorrect : tNoteEvaluation::neNotEvaluated);
  EXPECT_EQ(answer->Items(1)->Evaluation(), current ? tNoteEvaluation::neWrong : tNoteEvaluation::neNotEvaluated);
  EXPECT_EQ(answer->Items(2)->Evaluation(), current ? tNoteEvaluation::neLate : tNoteEvaluation::neNotEvaluated);
  EXPECT_EQ(answer->Items(3)->Evaluation(), tNoteEvaluation::neNotEvaluated);
  EXPECT_EQ(answer->Items(1)->Marked(), current);
  EXPECT_FALSE(answer->Items(0)->Marked());

  // What was read is written again to the same bytes.
  EXPECT_EQ(HexOf(Write(*score, version)), HexOf(bytes));
}

INSTANTIATE_TEST_SUITE_P(AllGenerations, tScoreRoundTripTest, ::testing::Values(vlv60, vlv80in60, vlv80),
                         [](const auto& aInfo) {
                           return aInfo.param == vlv60 ? "vlv60" : aInfo.param == vlv80in60 ? "vlv80in60" : "vlv80";
                         });

TEST_F(tScoreStreamTest, CopiedScoreWritesTheSameBytes)
{
  tRepresentativeScore source;
  // A note copy leaves its label behind; the rest of the score is copied exactly.
  source.Melody->Items(0)->RemoveNoteLabel();
  tVoiceListStaff copy(true, 0);
  copy.AssignVoicelist(source.Score.get(), true);
  for (tVoiceListVersion version : {vlv60, vlv80in60}) {
    SCOPED_TRACE(int(Ord(version)));
    EXPECT_EQ(HexOf(Write(copy, version)), HexOf(Write(*source.Score, version)));
  }
}

// ---- the leading byte ----

TEST_F(tScoreStreamTest, LeadingByteChoosesTheLayoutOrRefusesTheStream)
{
  struct tCase
  {
    uint8_t First;
    bool Read;
  };
  // 1 and 2 are the older spellings of the two V6 versions; 0, 4 and anything else is refused.
  for (const tCase c : {tCase{0, false}, tCase{1, true}, tCase{2, true}, tCase{4, false}, tCase{59, false},
                        tCase{61, false}, tCase{79, false}, tCase{81, false}, tCase{255, false}}) {
    SCOPED_TRACE(int(c.First));
    // A V6 score without staves and voices; vlv80in60 adds an empty add-on block.
    QByteArray bytes = Hex("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    bytes[0] = char(c.First);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    tVoiceListStaff score(true, 0);
    bool unknown = false;
    EXPECT_EQ(score.ReadStream(buffer, unknown), c.Read);
    EXPECT_EQ(buffer.pos(), c.Read ? (c.First == 2 ? 16 : 12) : 1);
  }
  tVoiceListStaff score(true, 0);
  QByteArray empty;
  QBuffer buffer(&empty);
  buffer.open(QIODevice::ReadOnly);
  bool unknown = false;
  EXPECT_FALSE(score.ReadStream(buffer, unknown));
}

TEST_F(tScoreStreamTest, UnknownVoiceClassIsRefusedAsANewerScore)
{
  // V8, no staves, one voice of class 2.
  QByteArray bytes = Hex("03 00 00 01 00 00 10 02");
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  tVoiceListStaff score(true, 0);
  bool unknown = false;
  try {
    (void)score.ReadStream(buffer, unknown);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("This is newer version"), std::string::npos);
  }
  EXPECT_EQ(score.Count(), 0);
}

TEST_F(tScoreStreamTest, VersionsWithoutALayoutWriteNothing)
{
  tRepresentativeScore source;
  for (tVoiceListVersion version : {vlvNotSet, vlvFuture}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(source.Score->WriteStream(buffer, version, {}), 0);
    EXPECT_TRUE(bytes.isEmpty());
  }
}

// ---- header fields ----

TEST_F(tScoreStreamTest, CurrentHeaderCodesTimeAndKey)
{
  struct tCase
  {
    tTimeSignatureIndex Time;
    int Key;
    tScaleMode Mode;
    uint8_t TimeByte;
    uint8_t KeyByte;
  };
  for (const tCase c : {tCase{tTimeSignatureIndex::tsNoTime, 0, tScaleMode::roMajor, 0x00, 0x10},
                        tCase{tTimeSignatureIndex::ts6_8, -3, tScaleMode::roMinor, 0x2C, 0xAD},
                        tCase{tTimeSignatureIndex::ts2_2, 6, tScaleMode::roLydian, 0x0A, 0x76},
                        tCase{tTimeSignatureIndex::ts12_8, -6, tScaleMode::roLocrian, 0x5C, 0xCA},
                        tCase{tTimeSignatureIndex::ts3_1, 1, tScaleMode::roDorian, 0x11, 0x31}}) {
    SCOPED_TRACE(TimeSignatureIndexName(c.Time).toStdString());
    tVoiceListStaff score(true, c.Key);
    score.Key().SetScale(c.Mode);
    score.TimeSignature().SetIndex(c.Time);
    const QByteArray bytes = Write(score, vlv80);
    ASSERT_EQ(bytes.size(), 7);
    EXPECT_EQ(uint8_t(bytes[5]), c.TimeByte);
    EXPECT_EQ(uint8_t(bytes[6]), c.KeyByte);

    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    tVoiceListHeaderInfo info;
    ASSERT_TRUE(tVoiceListStaff::ReadHeaderOnly(buffer, info));
    EXPECT_EQ(info.Version, vlv80);
    EXPECT_EQ(info.TimeSignature, c.Time);
    EXPECT_EQ(info.KeySignature, c.Key);
    EXPECT_EQ(info.ScaleMode, c.Mode);
  }
}

TEST_F(tScoreStreamTest, HeaderAloneIsReadInBothLayouts)
{
  auto score = GrandStaffQuarter();
  for (tVoiceListVersion version : {vlv60, vlv80in60, vlv80}) {
    SCOPED_TRACE(int(Ord(version)));
    QByteArray bytes = Write(*score, version);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    tVoiceListHeaderInfo info;
    ASSERT_TRUE(tVoiceListStaff::ReadHeaderOnly(buffer, info));
    EXPECT_EQ(info.Version, version);
    EXPECT_EQ(info.VoiceCount, 1);
    EXPECT_EQ(info.TimeSignature, tTimeSignatureIndex::ts4_4);
    EXPECT_EQ(info.KeySignature, -3);
    EXPECT_EQ(info.ScaleMode, tScaleMode::roMinor);
    EXPECT_EQ(info.Swing, 1);
  }
  for (const char* bad : {"", "04 00 00 00 00 00 00", "3C 01 02 04", "03 00 00 01"}) {
    QByteArray bytes = Hex(bad);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    tVoiceListHeaderInfo info;
    EXPECT_FALSE(tVoiceListStaff::ReadHeaderOnly(buffer, info)) << bad;
  }
}

TEST_F(tScoreStreamTest, StoredKeyOutsideItsRangeIsClampedOnReading)
{
  struct tCase
  {
    const char* Bytes;
    int Key;
  };
  // A stored key beyond seven flats or sharps is taken as seven, which the key spells as its
  // enharmonic equivalent.
  for (const tCase c : {tCase{"3C 00 00 00 64 00 00 00 00 00 00 00", -5},  // +100
                        tCase{"3C 00 00 00 00 00 00 80 00 00 00 00", 5},   // -2^31
                        tCase{"3C 00 00 00 F9 FF FF FF 00 00 00 00", 5},   // -7
                        tCase{"03 00 00 00 00 00 1F", -5},                 // +15
                        tCase{"03 00 00 00 00 00 00", 5}}) {               // -16
    SCOPED_TRACE(c.Bytes);
    bool read = false;
    bool unknown = false;
    auto score = Read(Hex(c.Bytes), read, unknown);
    EXPECT_TRUE(read);
    EXPECT_EQ(score->Key().Signature(), c.Key);
    QByteArray bytes = Hex(c.Bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    tVoiceListHeaderInfo info;
    ASSERT_TRUE(tVoiceListStaff::ReadHeaderOnly(buffer, info));
    EXPECT_GE(info.KeySignature, -7);
    EXPECT_LE(info.KeySignature, 7);
  }
}

// ---- the writer refuses what does not fit ----

TEST_F(tScoreStreamTest, WriterRefusesCountsAndCodesThatDoNotFitTheirBytes)
{
  struct tCase
  {
    const char* Name;
    std::function<void(tVoiceListStaff&)> Build;
    std::vector<tVoiceListVersion> Refused;
  };
  const tCase cases[] = {{"256 voices",
                          [](tVoiceListStaff& s) {
                            for (int i = 0; i < 256; ++i)
                              AddVoice(s, tVoiceRole::vrNone);
                          },
                          {vlv60, vlv80in60, vlv80}},
                         {"256 staves",
                          [](tVoiceListStaff& s) {
                            for (int i = 0; i < 256; ++i)
                              s.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
                          },
                          {vlv60, vlv80in60, vlv80}},
                         {"200 voices and 56 harmony voices with evaluations (ids beyond a byte)",
                          [](tVoiceListStaff& s) {
                            for (int i = 0; i < 200; ++i)
                              AddVoice(s, tVoiceRole::vrNone);
                            for (int i = 0; i < 28; ++i)
                              AddChordVoice<tVoiceChordQuality>(s, tVoiceRole::vrNone);
                            Append(*s.Items(0), 60, nvWhole)->SetEvaluation(tNoteEvaluation::neCorrect);
                          },
                          {vlv80}}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tVoiceListStaff score(true, 0);
    c.Build(score);
    for (tVoiceListVersion version : {vlv60, vlv80in60, vlv80}) {
      const bool refused = std::find(c.Refused.begin(), c.Refused.end(), version) != c.Refused.end();
      fWarnings.Clear();
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      const int written = score.WriteStream(buffer, version, {});
      EXPECT_EQ(written == 0, refused) << int(Ord(version));
      EXPECT_EQ(bytes.isEmpty(), refused);
      EXPECT_EQ(fWarnings.Contains("tVoiceListStaff.WriteStream"), refused);
    }
  }

  // A key the key object holds as given (outside the signatures it would set itself).
  tVoiceListStaff wide(true, 20);
  fWarnings.Clear();
  EXPECT_EQ(Write(wide, vlv80).size(), 0);
  EXPECT_TRUE(fWarnings.Contains("KeySignature:20"));
}

TEST_F(tScoreStreamTest, StreamsClaimingMoreNotesThanAScoreHoldsAreRefused)
{
  // The old layout counts a voice's notes in 32 bits: more than a voice can hold is refused.
  QByteArray v6 = Hex(cGoldens[3].Bytes);
  ASSERT_EQ(v6.mid(17, 4), Hex("01 00 00 00"));
  v6.replace(17, 4, Hex("00 00 01 00"));  // 65536 notes
  bool read = true;
  bool unknown = false;
  Read(v6, read, unknown);
  EXPECT_FALSE(read);

  // Four full voices of the current layout hold more notes than a score may: the reader stops
  // after the voice that passes the limit.
  tVoiceListStaff one(true, 0);
  one.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  one.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = AddVoice(one, tVoiceRole::vrNone);
  voice->BeginUpdate();
  for (int i = 0; i < cStoredVoiceMaxNotes; ++i)
    Append(*voice, 64, nvQuarter);
  voice->EndUpdate();
  const QByteArray bytes = Write(one, vlv80);
  ASSERT_EQ(bytes.left(8), Hex("03 00 00 01 01 1B 10 05"));
  QByteArray four = bytes.left(8);
  four[3] = 4;
  for (int i = 0; i < 4; ++i)
    four += bytes.mid(8);
  fWarnings.Clear();
  auto score = Read(four, read, unknown);
  EXPECT_FALSE(read);
  EXPECT_TRUE(fWarnings.Contains("more than 250000 notes"));
  EXPECT_EQ(score->Count(), 4);
}

TEST_F(tScoreStreamTest, NotePositionsFarOutsideABarRefuseTheVoice)
{
  // An older-layout score with a swung voice whose note claims position -2147481128 in its bar:
  // the voice is refused before any position is computed with it.
  const QByteArray bytes = QByteArray::fromBase64(
      "UAMCBv3///8ADQAAAAMFAFBpYW5vAQEABwAAAAD/AAL/AAEAPwAEAQD/ARAAAAAAAAAA//7///8AAAAABQBkb2xjZUMAAwAA/wAAAAAA2AkAgP/"
      "+////AQAAAAEBAgAAAABDAAMAAP//AAAAACANAAD/AQAAAAEAAAABAgEAAAAAQQADAgD/AQAAAABoEAAAAf7///8AAAAAPwADAgD//"
      "wAAAACYEgAAAv7///8AAAAAPgADAgD/AAAAAQAYAQAAA/7///8AAAAAAAAAAAA/AAMCAP8A/wAAAAAAAAAAAAAA//7///"
      "8AAAAAAQEAAAD/AAAA/wA8AQMFAgD///8AAAAAAFsAAA==");
  ASSERT_EQ(bytes.size(), 262);
  ASSERT_EQ(bytes.mid(78, 4), Hex("D8 09 00 80"));
  bool read = true;
  bool unknown = false;
  Read(bytes, read, unknown);
  EXPECT_FALSE(read);
}

// ---- voice classes ----

TEST_F(tScoreStreamTest, ChordVoicesTravelAsLeadSheetVoicesWithTheirOwnHarmony)
{
  tVoiceListStaff score(true, 0);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  Append(*AddVoice(score, tVoiceRole::vrQuestion), 60, nvWhole);
  auto* chords = AddChordVoice<tVoiceChordQuality>(score, tVoiceRole::vrNone);
  AppendChord(*chords, 60, tChordQuality::cqMaj, nvWhole);
  ASSERT_EQ(score.Count(), 3);

  struct tCase
  {
    tVoiceListVersion Version;
    bool ChordVoiceKept;
  };
  // The old layout writes every chord voice with class 1; the current one only lead-sheet voices.
  for (const tCase c : {tCase{vlv60, true}, tCase{vlv80in60, true}, tCase{vlv80, false}}) {
    SCOPED_TRACE(int(Ord(c.Version)));
    const QByteArray bytes = Write(score, c.Version);
    tVoiceListHeaderInfo info;
    QByteArray copyBytes = bytes;
    QBuffer buffer(&copyBytes);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(tVoiceListStaff::ReadHeaderOnly(buffer, info));
    EXPECT_EQ(info.VoiceCount, 2);

    bool read = false;
    bool unknown = false;
    auto copy = Read(bytes, read, unknown);
    ASSERT_TRUE(read);
    ASSERT_EQ(copy->Count(), c.ChordVoiceKept ? 3 : 2);
    if (c.ChordVoiceKept) {
      const auto* leadSheet = dynamic_cast<const tVoiceChordLeadSheet*>(copy->Items(1));
      ASSERT_NE(leadSheet, nullptr);
      EXPECT_EQ(copy->Items(2), leadSheet->HarmonyVoice());
    } else {
      const tVoiceStaff& second = *copy->Items(1);
      EXPECT_EQ(typeid(second), typeid(tVoiceStaff));
    }
  }
}

TEST_F(tScoreStreamTest, SelfContainedScoreCarriesProgressionsAsTheirSoundingVoices)
{
  tVoiceListStaff score(true, 0);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  auto* progression = AddChordVoice<tVoiceChordProg>(score, tVoiceRole::vrAnswer);
  tVoiceStaff* harmony = score.Items(1);
  Append(*harmony, 60, nvWhole);
  Append(*harmony, 64, nvWhole);

  const QByteArray bytes = Write(score, vlv80, {tVoiceListStreamingOption::vlsIsSelfContained});
  // Options bits 11 and 12: instruments and visibility travel with the voices.
  EXPECT_EQ(uint8_t(bytes[2]), 0x18);
  bool read = false;
  bool unknown = false;
  auto copy = Read(bytes, read, unknown);
  ASSERT_TRUE(read);
  ASSERT_EQ(copy->Count(), 1);
  EXPECT_EQ(copy->Items(0)->VoiceRole(), tVoiceRole::vrAnswer);
  EXPECT_EQ(Shape(*copy->Items(0)), "w60 w64");
  // Writing lends the role for the write only: the score keeps its roles.
  EXPECT_EQ(harmony->VoiceRole(), tVoiceRole::vrHarmony);
  EXPECT_EQ(progression->VoiceRole(), tVoiceRole::vrAnswer);
}

// The sounding voice of a progression sets its chords' stems for drawing (a high chord down, a
// low one up). A self-contained score (an answer's record) carries that voice; its bytes stay
// what they were before the chords had stems, whatever the stems.
TEST_F(tScoreStreamTest, AProgressionsStoredFormLeavesOutTheStemsOfItsChords)
{
  tVoiceListStaff score(true, 0);  // no metre, as a progression exercise has
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  AddChordVoice<tVoiceChordProg>(score, tVoiceRole::vrAnswer);
  tVoiceStaff* harmony = score.Items(1);
  ASSERT_TRUE(harmony->Visible());
  for (const std::vector<int>& chord : {std::vector<int>{77, 81, 84}, std::vector<int>{60, 64, 67}})
    for (int tone : chord) {
      auto note = MakeNote(tone, nvHalf);
      note->SetLastInBlockChord(tone == chord.back());
      harmony->AddMonophonicNote(note.release());
    }
  ASSERT_EQ(harmony->Items(0)->StemDirection(), tStemDirection::sdDown);
  ASSERT_EQ(harmony->Items(3)->StemDirection(), tStemDirection::sdUp);

  const tVoiceListStreamingOptions selfContained{tVoiceListStreamingOption::vlsIsSelfContained};
  const QByteArray bytes = Write(score, vlv80, selfContained);
  // Writing leaves the drawn stems as they were.
  EXPECT_EQ(harmony->Items(0)->StemDirection(), tStemDirection::sdDown);
  EXPECT_EQ(harmony->Items(3)->StemDirection(), tStemDirection::sdUp);
  // The same chords with no stems set (as the voice had them until now), or with others, store
  // the same bytes.
  for (tStemDirection stems : {tStemDirection::sdNotSet, tStemDirection::sdUp, tStemDirection::sdDown}) {
    SCOPED_TRACE(int(Ord(stems)));
    for (tNote* note : *harmony)
      note->SetStemDirection(stems);
    EXPECT_EQ(HexOf(Write(score, vlv80, selfContained)), HexOf(bytes));
  }
}

// An ordinary block chord in a metre draws one stem for its tones; its record keeps, as before
// its tones shared a stem, each tone's stem from its own pitch (below the middle line up, on or
// above it down), and a score read and written again keeps its bytes.
TEST_F(tScoreStreamTest, AnOrdinaryChordStoresTheStemsOfItsOwnTones)
{
  tVoiceListStaff score(true, 0);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = AddVoice(score, tVoiceRole::vrQuestion);
  voice->SetStaffBlockChords(true);
  voice->BeginUpdate();
  // C4 E4 G4 C5 (the lowest farthest: up) and G4 D5 (two steps each way: down).
  for (const std::vector<int>& chord : {std::vector<int>{60, 64, 67, 72}, std::vector<int>{67, 74}})
    for (int tone : chord) {
      auto note = MakeNote(tone, nvHalf);
      note->SetLastInBlockChord(tone == chord.back());
      voice->AddMonophonicNote(note.release());
    }
  voice->EndUpdate();
  ASSERT_EQ(voice->Count(), 6);
  const std::vector<tStemDirection> drawn{tStemDirection::sdUp, tStemDirection::sdUp,   tStemDirection::sdUp,
                                          tStemDirection::sdUp, tStemDirection::sdDown, tStemDirection::sdDown};
  auto stems = [&] {
    std::vector<tStemDirection> result;
    for (const tNote* note : *voice)
      result.push_back(note->StemDirection());
    return result;
  };
  ASSERT_EQ(stems(), drawn);

  const QByteArray bytes = Write(score, vlv80);
  EXPECT_EQ(stems(), drawn);  // writing leaves the drawn stems as they were
  for (tNote* note : *voice)
    note->SetStemDirection(note->GetTone() < 71 ? tStemDirection::sdUp : tStemDirection::sdDown);
  EXPECT_EQ(HexOf(Write(score, vlv80)), HexOf(bytes));

  bool read = false;
  bool unknown = false;
  auto again = Read(bytes, read, unknown);
  ASSERT_TRUE(read);
  EXPECT_EQ(HexOf(Write(*again, vlv80)), HexOf(bytes));
}

// An answer's record of a chord progression (self-contained: the progressions travel as their
// sounding voices, with instruments) read back and written again gives the same bytes, whatever
// program the player's profile gives the chords (none installed, the piano's 0, another).
TEST_F(tScoreStreamTest, AProgressionsAnswerRecordReadBackWritesTheSameBytes)
{
  struct tCase
  {
    const char* Name;
    bool Resolver;
    int16_t Program;
    tNoteValue Value;  // of the chords
  };
  const tCase cases[] = {{"no profile resolver", false, 0, nvWhole},
                         {"the piano", true, 0, nvWhole},
                         {"a guitar", true, 24, nvWhole},
                         {"quarter chords, which have stems", true, 0, nvQuarter}};
  // The resolver is taken away again however a case ends.
  struct tResolverGuard
  {
    ~tResolverGuard() { RegisterVoiceMidiProfileResolver({}); }
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const tResolverGuard resolverGuard;
    if (c.Resolver)
      RegisterVoiceMidiProfileResolver([&c](tVoiceMidiProfile, int16_t& aInstrument, int16_t& aBank, int16_t& aTone,
                                            int16_t& aVelocity) {
        aInstrument = c.Program;
        aBank = 0;
        aTone = 0;
        aVelocity = 100;
      });
    // As the progression exercise has it: a grand staff without metre, the answer's and the
    // question's chords each with its sounding voice (C major - G major - C major, one a bar,
    // split over the two staves).
    tVoiceListStaff score(true, 0);
    score.SheetParams().Staves().AddGrandStaff();
    for (const tVoiceRole role : {tVoiceRole::vrAnswer, tVoiceRole::vrQuestion}) {
      auto* chords = AddChordVoice<tVoiceChordProg>(score, role);
      tVoiceStaff* harmony = score.Items(score.Count() - 1);
      ASSERT_EQ(harmony, chords->HarmonyVoice());
      const std::vector<std::pair<int, std::vector<int>>> progression{
          {60, {48, 64, 67, 72}}, {67, {43, 62, 67, 71}}, {60, {48, 64, 67, 72}}};
      chords->BeginUpdate();
      for (const auto& [root, tones] : progression)
        AppendChord(*chords, root, tChordQuality::cqMaj, c.Value);
      chords->EndUpdate();
      // The sounding chords as the tone library voices them.
      harmony->BeginUpdate();
      harmony->Clear();
      for (const auto& [root, tones] : progression)
        for (int tone : tones) {
          auto note = MakeNote(tone, c.Value);
          note->SetLastInBlockChord(tone == tones.back());
          harmony->AddMonophonicNote(note.release());
        }
      harmony->EndUpdate();
      ASSERT_EQ(harmony->Count(), 12);
    }
    const tVoiceListStreamingOptions selfContained{tVoiceListStreamingOption::vlsIsSelfContained};
    const QByteArray bytes = Write(score, vlv80, selfContained);
    bool read = false;
    bool unknown = false;
    auto again = Read(bytes, read, unknown);
    ASSERT_TRUE(read);
    EXPECT_FALSE(unknown);
    ASSERT_EQ(again->Count(), 2);
    EXPECT_EQ(HexOf(Write(*again, vlv80, selfContained)), HexOf(bytes));
  }

  // Such a record read and written again by the writer before stored the read voice's own program
  // 0. That form reads into the same voice as the record without it, and is written again as that.
  tVoiceListStaff score(true, 0);
  score.SheetParams().Staves().AddGrandStaff();
  auto* chords = AddChordVoice<tVoiceChordProg>(score, tVoiceRole::vrAnswer);
  tVoiceStaff* harmony = score.Items(score.Count() - 1);
  AppendChord(*chords, 60, tChordQuality::cqMaj, nvWhole);
  harmony->BeginUpdate();
  harmony->Clear();
  for (const int tone : {48, 64, 67}) {
    auto note = MakeNote(tone, nvWhole);
    note->SetLastInBlockChord(tone == 67);
    harmony->AddMonophonicNote(note.release());
  }
  harmony->EndUpdate();
  const tVoiceListStreamingOptions selfContained{tVoiceListStreamingOption::vlsIsSelfContained};
  const QByteArray current = Write(score, vlv80, selfContained);
  const QByteArray before = Hex(
      "03"        // version
      "40 18"     // options: stave options; converted profiles, voices' visibility
      "01 02"     // one voice (the progression's sounding voice), two staves
      "00"        // no time signature
      "10"        // major, key 0 + 16
      "05 01 01"  // clef G; a group: the grand staff's first
      "0E 01 02"  // clef F; a group: the grand staff's last
      "00"        // voice class: staff voice
      "1D 14 07"  // count in one byte, auto notes stave, auto beaming, visible; program, role;
                  // block chords, monophonic, pitch (no note values: no metre)
      "03"        // three notes
      "00"        // program 0
      "02"        // the answer
      "00 00 30 00"    // C3
      "00 00 40 00"    // E4
      "00 08 43 00");  // G4, last in its block chord
  // What a voice is to the player and the staff: its role, its program, its notes.
  const auto voices = [](tVoiceListStaff& aScore) {
    QStringList lines;
    for (tVoiceStaff* voice : aScore) {
      QStringList notes;
      for (tNote* note : *voice)
        notes << QStringLiteral("%1%2%3")
                     .arg(note->GetTone())
                     .arg(int(note->AbsoluteAccidental().Value()))
                     .arg(note->LastInBlockChord() ? QStringLiteral("]") : QString());
      lines << QStringLiteral("role %1, profile %2, program %3, block chords %4: %5")
                   .arg(Ord(voice->VoiceRole()))
                   .arg(Ord(voice->MidiProfile()))
                   .arg(int(voice->MidiInstrument()))
                   .arg(voice->StaffBlockChords())
                   .arg(notes.join(u' '));
    }
    return lines.join(u'\n').toStdString();
  };
  bool read = false;
  bool unknown = false;
  const auto fromCurrent = Read(current, read, unknown);
  ASSERT_TRUE(read);
  const auto fromBefore = Read(before, read, unknown);
  ASSERT_TRUE(read);
  EXPECT_FALSE(unknown);
  ASSERT_EQ(fromBefore->Count(), 1);
  EXPECT_EQ(fromBefore->Items(0)->VoiceRole(), tVoiceRole::vrAnswer);
  EXPECT_EQ(fromBefore->Items(0)->MidiProfile(), tVoiceMidiProfile::vmpVoicesOwn);
  EXPECT_EQ(fromBefore->Items(0)->MidiInstrument(), 0);
  EXPECT_EQ(voices(*fromBefore), voices(*fromCurrent));
  EXPECT_EQ(HexOf(Write(*fromBefore, vlv80, selfContained)), HexOf(current));
}

// Eighth-note block chords are beamed as one note each. With automatic beams and stems their
// records' stem bits and right-snip flags are what the beaming drew: a reader takes neither
// (it beams and sets the stems again), so a record whose bits say otherwise (as a writer that
// beamed each tone as a note of its own stored them) reads into the same score, which writes
// the bytes of its own beams; and a score read and written again keeps its bytes.
TEST_F(tScoreStreamTest, BeamedChordsStoreTheirDrawnStemsAndSnipsWhichNoReaderTakes)
{
  tVoiceListStaff score(true, 0);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = AddVoice(score, tVoiceRole::vrQuestion);
  voice->SetStaffBlockChords(true);
  voice->BeginUpdate();
  // Two beamed chords in beat one, a chord and a lone note in beat two, sixteenth chords over
  // beat three, a quarter chord.
  const std::vector<std::pair<tNoteValue, std::vector<int>>> chords{
      {nvEighth, {60, 64}},    {nvEighth, {62, 65, 69}}, {nvEighth, {72, 76}}, {nvEighth, {74}},
      {nv16th, {67, 71}},      {nv16th, {69, 72}},       {nv16th, {71, 74}},   {nv16th, {72, 76}},
      {nvQuarter, {64, 67, 72}}};
  for (const auto& [value, tones] : chords)
    for (int tone : tones) {
      auto note = MakeNote(tone, value);
      note->SetLastInBlockChord(tone == tones.back());
      voice->AddMonophonicNote(note.release());
    }
  voice->EndUpdate();
  ASSERT_TRUE(voice->Items(0)->IsBeamed());
  auto drawn = [](const tVoiceStaff& aVoice) {
    std::vector<std::tuple<int, int, tStemDirection, bool>> result;
    for (const tNote* note : aVoice)
      result.emplace_back(note->BeamLeftCount(), note->BeamRightCount(), note->StemDirection(),
                          note->GetOption(tNoteOption::opRSnip));
    return result;
  };
  const auto beams = drawn(*voice);

  const QByteArray bytes = Write(score, vlv80);
  bool read = false;
  bool unknown = false;
  auto again = Read(bytes, read, unknown);
  ASSERT_TRUE(read);
  ASSERT_EQ(again->Count(), 1);
  EXPECT_EQ(drawn(*again->Items(0)), beams);
  EXPECT_EQ(HexOf(Write(*again, vlv80)), HexOf(bytes));

  // Other stems and snips, set on the notes without beaming again, are written as they are ...
  for (tNote* note : *voice) {
    note->SetStemDirection(note->StemDirection() == tStemDirection::sdDown ? tStemDirection::sdUp
                                                                             : tStemDirection::sdDown);
    note->SetOption(tNoteOption::opRSnip, !note->GetOption(tNoteOption::opRSnip));
  }
  const QByteArray other = Write(score, vlv80);
  ASSERT_NE(HexOf(other), HexOf(bytes));
  // ... and read as the same score.
  auto fromOther = Read(other, read, unknown);
  ASSERT_TRUE(read);
  EXPECT_EQ(drawn(*fromOther->Items(0)), beams);
  EXPECT_EQ(HexOf(Write(*fromOther, vlv80)), HexOf(bytes));
}

TEST_F(tScoreStreamTest, AddOnsNumberTheVoicesByPosition)
{
  tRepresentativeScore source;
  const QByteArray bytes = Write(*source.Score, vlv80);
  const uint16_t options = uint16_t(uint8_t(bytes[1]) | uint8_t(bytes[2]) << 8);
  // Bits 1 (a tag list follows), 3 (page label), 6 (stave options), 10 (voice ids).
  EXPECT_EQ(options, 0x044A);
  for (int i = 0; i < source.Score->Count(); ++i)
    EXPECT_EQ(source.Score->Items(i)->VoiceId(), i + 1);

  // Without add-ons the ids are left alone and no tag list is written.
  tVoiceListStaff plain(true, 0);
  tVoiceStaff* voice = AddVoice(plain, tVoiceRole::vrNone);
  voice->SetVoiceId(777);
  EXPECT_EQ(uint8_t(Write(plain, vlv80)[1]), 0x00);
  EXPECT_EQ(voice->VoiceId(), 777);
}

TEST_F(tScoreStreamTest, AddOnsOnlyFindVoicesTheStreamHolds)
{
  // A harmony voice made by the reader takes its id from the process-wide counter; that id may
  // equal the stored id of a later voice, whose add-ons must not land on the harmony voice.
  int32_t harmonyId = 0;
  {
    tVoiceChordLeadSheet probe(true, tVoiceRole::vrNone, QStringLiteral("probe"));
    const int32_t chordId = probe.VoiceId();
    const int32_t probeHarmonyId = probe.HarmonyVoice()->VoiceId();
    harmonyId = std::max(chordId, probeHarmonyId) + 1 + (probeHarmonyId - chordId);
  }
  // Tests run before this one in the same process may have moved the counter past what a stored
  // id can hold; then no stored id can meet the harmony's and there is nothing to check.
  if (harmonyId >= 0x10000)
    GTEST_SKIP() << "voice id counter at " << harmonyId << ", beyond the stored ids";
  const QByteArray id = Hex(QString::asprintf("%02X %02X", harmonyId & 0xFF, harmonyId >> 8).toLatin1().constData());

  QByteArray bytes = Hex("50 02 01 00 00 00 00 00 00 00 00 00"  // transition layout: 2 voices, 1 stave
                         "00 00");                              // stave: G, no options
  bytes += Hex("01"                                             // voice class: chord voice
               "00 00 00 00 00 FF 00 02 FF 00 01 00");          // no notes, voice id 1
  bytes += Hex("00"                                             // voice class: staff voice
               "00 00 00 00 00 FF 00 02 FF 00") +
           id;                // no notes, voice id as the harmony's
  bytes += Hex("01 00 00 00"  // one add-on item
               "03") +
           id +
           Hex("01 00 00 00"                // dynamics of that voice id, count 1
               "00 00 00 00 00 00 00 00");  // an empty dynamics list

  bool read = false;
  bool unknown = false;
  auto score = Read(bytes, read, unknown);
  ASSERT_TRUE(read);
  ASSERT_EQ(score->Count(), 3);
  const tVoiceStaff* harmony = score->Items(1);
  const tVoiceStaff* plain = score->Items(2);
  ASSERT_TRUE(dynamic_cast<const tVoiceHarmony*>(harmony) != nullptr);
  ASSERT_EQ(harmony->VoiceId(), harmonyId);
  ASSERT_EQ(plain->VoiceId(), harmonyId);
  EXPECT_NE(score->GenericItemList().GetRelatedDynamicsList(plain, false), nullptr);
  EXPECT_EQ(score->GenericItemList().GetRelatedDynamicsList(harmony, false), nullptr);
  EXPECT_FALSE(unknown);
}

// ---- reading what a newer writer may add ----

TEST_F(tScoreStreamTest, UnknownHeaderOptionsAreSkippedAndReported)
{
  struct tCase
  {
    const char* Name;
    const char* Bytes;
  };
  const tCase cases[] = {
      {"bit 0: a tag list before the staves", "03 01 00 00 00 00 10  01 00  05 00 00 00  AA BB CC DD EE"},
      {"bit 4: a string", "03 10 00 00 00 00 10  03 00 41 42 43"},
      {"bit 5: four bytes", "03 20 00 00 00 00 10  01 02 03 04"},
      {"bit 15: nothing follows", "03 00 80 00 00 00 10"},
      {"stave option bit 5: one byte", "03 40 00 00 01 00 10  05 20 99"},
      {"stave option bits 6 and 7", "03 40 00 00 01 00 10  05 C0 01 02 03 04 02 00 41 42"},
      {"options bit 8 gives every stave a tag list", "03 40 01 00 01 00 10  05 00 00 00"},
      {"unknown clef reads as G", "03 00 00 00 01 00 10  0D"},
      {"unknown group code", "03 80 00 00 01 00 10  05 0B"},
      {"unknown marking", "03 40 00 00 01 00 10  05 02 09"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray bytes = Hex(c.Bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    tVoiceListStaff score(true, 0);
    bool unknown = false;
    EXPECT_TRUE(score.ReadStream(buffer, unknown));
    EXPECT_TRUE(unknown);
    EXPECT_TRUE(buffer.atEnd());
  }
}

TEST_F(tScoreStreamTest, GroupBytesFollowEveryStaveWhenTheHeaderSaysSo)
{
  // Header bit 7: a group byte for each of the two staves without stave options.
  bool read = false;
  bool unknown = false;
  auto score = Read(Hex("03 80 00 00 02 00 10  05 01  0E 02"), read, unknown);
  ASSERT_TRUE(read);
  EXPECT_FALSE(unknown);
  const tSystem& staves = score->SheetParams().Staves();
  ASSERT_EQ(staves.Count(), 2);
  EXPECT_EQ(staves.Items(0)->GroupType(), tStaveGroupType::sgtGrandStaffBegin);
  EXPECT_EQ(staves.Items(1)->ClefType(), tClefType::ctF);
  EXPECT_EQ(staves.Items(1)->GroupType(), tStaveGroupType::sgtGrandStaffEnd);
}

TEST_F(tScoreStreamTest, StaveMarkingsLabelsAndTheChordLineTravel)
{
  tVoiceListStaff score(true, 0);
  tSystem& staves = score.SheetParams().Staves();
  staves.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  staves.AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
  staves.Items(0)->SetMarkingType(tStaveVoiceType::svtNormal, tStaveMarkingType::smtCorrect);
  staves.Items(0)->SetIsMarkingDimmed(tStaveVoiceType::svtNormal, true);
  staves.Items(0)->SetMarkingType(tStaveVoiceType::svtChords, tStaveMarkingType::smtQuestion);
  score.SheetParams().SetStaveLabel(tStaveVoiceType::svtChords, 0, QStringLiteral("Chords"), tLabelStyle::lsChord);
  score.SheetParams().SetStaveLabel(1, QStringLiteral("Clap"), tLabelStyle::lsNone);

  const QByteArray bytes = Write(score, vlv80);
  // Options: stave options (bit 6) and the chord line (bit 9).
  EXPECT_EQ(HexOf(bytes.left(9)), HexOf(Hex("03 40 02 00 02 00 10 05 06")));
  bool read = false;
  bool unknown = false;
  auto copy = Read(bytes, read, unknown);
  ASSERT_TRUE(read);
  EXPECT_FALSE(unknown);
  const tSystem& copied = copy->SheetParams().Staves();
  EXPECT_EQ(copied.Items(0)->GetMarkingType(tStaveVoiceType::svtNormal), tStaveMarkingType::smtCorrect);
  EXPECT_TRUE(copied.Items(0)->GetIsMarkingDimmed(tStaveVoiceType::svtNormal));
  EXPECT_EQ(copied.Items(0)->GetMarkingType(tStaveVoiceType::svtChords), tStaveMarkingType::smtQuestion);
  ASSERT_NE(copied.Items(0)->GetStaveLabel(tStaveVoiceType::svtChords), nullptr);
  EXPECT_EQ(copied.Items(0)->GetStaveLabel(tStaveVoiceType::svtChords)->Caption(), QStringLiteral("Chords"));
  EXPECT_EQ(copied.Items(1)->ClefType(), tClefType::ctPercussionLine);
  EXPECT_EQ(copied.Items(1)->StaveLabel()->Caption(), QStringLiteral("Clap"));
  EXPECT_TRUE(copy->SheetParams().GetOption(tSheetParamsOption::soShowStaveMarkings));
}

// ---- tags ----

TEST_F(tScoreStreamTest, TagsNobodyReadsAreSkippedBeforeTheClaps)
{
  tVoiceListStaff score(true, 0);
  tVoiceStaff* voice = AddVoice(score, tVoiceRole::vrQuestion);
  auto* claps = static_cast<tVoiceItemClapList*>(
      score.GenericItemList().AddRelatedItemType(voice, tVoiceGenericItemType::vgtClapList));
  claps->AddAndLinkClap(100, 0, tAnswerInputMethod::aipMouse);
  claps->AddAndLinkClap(600, 0, tAnswerInputMethod::aipMouse);
  const QByteArray bytes = Write(score, vlv80);
  // Version, header (6), class byte, voice word (3), note count, voice id, role: the tag list at 14.
  ASSERT_EQ(HexOf(bytes.mid(14, 2)), "01 00");

  QByteArray patched = bytes.left(14);
  patched += Hex("03 00");              // three tags
  patched += Hex("05 00 07 81");        // inline tag, id 0x107, value 5
  patched += Hex("02 00 30 10 AA BB");  // tag 0x103 with a 2-byte payload
  patched += bytes.mid(16);             // the clap tag
  bool read = false;
  bool unknown = false;
  auto copy = Read(patched, read, unknown);
  ASSERT_TRUE(read);
  EXPECT_TRUE(unknown);
  const tVoiceItemClapList* copied = copy->GenericItemList().GetRelatedClapList(copy->Items(0));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->UserAnswerListCount(), 2);
  EXPECT_TRUE(copy->SheetParams().GetOption(tSheetParamsOption::soShowClaps));
}

TEST_F(tScoreStreamTest, ShortOrMissingTagListFailsTheRead)
{
  tRepresentativeScore source;
  const QByteArray bytes = Write(*source.Score, vlv80);
  // Header bit 1 set but the stream ends where the tags begin.
  bool read = true;
  bool unknown = false;
  Read(Hex("03 02 00 00 00 00 10"), read, unknown);
  EXPECT_FALSE(read);
  // A tag cut short in its payload.
  Read(bytes.left(bytes.size() - 1), read, unknown);
  EXPECT_FALSE(read);
}

// ---- broken streams ----

TEST_F(tScoreStreamTest, BrokenStreamsFailWithoutLosingTheHarmonyVoice)
{
  tRepresentativeScore source;
  const QByteArray full = Write(*source.Score, vlv80);
  // Every cut of the stream fails (or, in the old stave words, raises the read error), never
  // reads past the end and leaves a score that can be written again.
  for (int length = 0; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    bool read = true;
    bool unknown = false;
    std::unique_ptr<tVoiceListStaff> score;
    EXPECT_NO_THROW(score = Read(full.left(length), read, unknown));
    EXPECT_FALSE(read);
    for (int i = 0; score && i < score->Count(); ++i)
      if (const auto* chords = dynamic_cast<const tVoiceChordQuality*>(score->Items(i))) {
        ASSERT_LT(i + 1, score->Count());
        EXPECT_EQ(score->Items(i + 1), chords->HarmonyVoice());
      }
  }

  // The old layout raises the read error for a short stave word.
  QByteArray shortStave = Hex("3C 00 01 00 00 00 00 00 00 00 00 00 00");
  QBuffer buffer(&shortStave);
  buffer.open(QIODevice::ReadOnly);
  tVoiceListStaff score(true, 0);
  bool unknown = false;
  EXPECT_THROW((void)score.ReadStream(buffer, unknown), eReadError);
}

// ---- the adjustments after reading ----

TEST_F(tScoreStreamTest, SheetFollowsTheScoreAfterReading)
{
  tVoiceListStaff timed(true, 0);
  timed.TimeSignature().SetIndex(tTimeSignatureIndex::ts3_4);
  timed.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = AddVoice(timed, tVoiceRole::vrNone);
  Append(*voice, 60, nvQuarter);
  Append(*voice, 62, nv16th);
  bool read = false;
  bool unknown = false;
  auto copy = Read(Write(timed, vlv80), read, unknown);
  ASSERT_TRUE(read);
  EXPECT_EQ(copy->SheetParams().ShortestNoteValue(), nv16th);

  struct tCase
  {
    bool BlockChords;
    tNoteValue Shortest;
    int16_t Left;
    int16_t Right;
    bool Barlines;
  };
  const int16_t defaultRight = tSheetParams().BarMarginRightScaled();
  for (const tCase c : {tCase{false, nvWhole, 150, 0, false}, tCase{true, nvHalf, 600, defaultRight, true}}) {
    tVoiceListStaff free(true, 0);
    free.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    tVoiceStaff* v = AddVoice(free, tVoiceRole::vrNone);
    v->SetStaffBlockChords(c.BlockChords);
    Append(*v, 60, nvWhole);
    auto freeCopy = Read(Write(free, vlv80), read, unknown);
    ASSERT_TRUE(read);
    EXPECT_EQ(freeCopy->SheetParams().ShortestNoteValue(), c.Shortest);
    EXPECT_EQ(freeCopy->SheetParams().BarMarginLeftScaled(), c.Left);
    EXPECT_EQ(freeCopy->SheetParams().BarMarginRightScaled(), c.Right);
    EXPECT_EQ(freeCopy->SheetParams().GetOption(tSheetParamsOption::soShowBarlines), c.Barlines);
  }
}

// ---- records ----

TEST_F(tScoreStreamTest, ClefBytesOfTheCurrentLayout)
{
  struct tCase
  {
    uint8_t Byte;
    int Type;
    int Line;
    int Octave;
  };
  for (const tCase c : {tCase{0x05, 1, 1, 0}, tCase{0x0E, 2, 3, 0}, tCase{0x0B, 3, 2, 0}, tCase{0xE5, 1, 1, -1},
                        tCase{0x65, 1, 1, 3}, tCase{0x85, 1, 1, -4}}) {
    tClefFileV8 clef;
    clef.SetClef(c.Type, c.Line, c.Octave);
    EXPECT_EQ(clef.Value, c.Byte);
    int line = 0;
    int octave = 0;
    clef.GetLineAndOctave(line, octave);
    EXPECT_EQ(clef.GetClefType(), c.Type);
    EXPECT_EQ(line, c.Line);
    EXPECT_EQ(octave, c.Octave);
  }
  for (int special : {0, 1, 2}) {
    tClefFileV8 clef;
    clef.SetCustomClef(special);
    EXPECT_EQ(clef.Value, uint8_t(special << 2));
    EXPECT_EQ(clef.GetCustomClef(), special);
  }
  tClefFileV8 clef{0xF0};
  EXPECT_EQ(clef.GetCustomClef(), 0);
  EXPECT_TRUE(fWarnings.Contains("tClefFileV8.GetCustomClef: Out of range: 60"));
}

TEST_F(tScoreStreamTest, HeaderRecordWarnsAndFallsBackOnCodesItCannotHold)
{
  tVoiceListHeaderV8 header;
  header.SetTimeSignature(5, 3);
  int beats = 0;
  int unit = 0;
  header.GetTimeSignature(beats, unit);
  EXPECT_EQ(beats, 5);
  EXPECT_EQ(unit, 8);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListHeaderV8.SetTimeSignature: Out of range: aUppder=5 aLower=3"));
  header.SetTimeSignature(0, 4);
  header.GetTimeSignature(beats, unit);
  EXPECT_EQ(beats, 1);
  EXPECT_EQ(unit, 4);
  header.SetKeyAndMode(-17, 5);
  int key = 99;
  int mode = 0;
  header.GetKeyAndMode(key, mode);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(mode, 5);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListHeaderV8.SetKeyAndMode: Out of range: aKey:-17"));
  header.Options = tVoiceListOptionsV8{tVoiceListOptionV8::vloSwing16};
  EXPECT_EQ(header.GetSwing(), 2);
}
