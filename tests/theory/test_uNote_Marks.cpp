/*
 * Tests the articulation marks attached to notes. They check how a mark's imported name, optional
 * name and optional type become a mark, fermata and technical type; which names are reported as
 * errors; accent dynamics; and list copying. They also check two stream forms: the current version
 * writes compact per-mark codes, and the older version writes fixed fields followed by the name.
 * The two helpers build marks from UTF-8 strings and capture written bytes, and each test drives
 * the mark and list methods directly without shared state.
 */
#include "theory/uNote.h"

#include "support/kvRecordingAnalytics.h"
#include "support/kvTempRoot.h"
#include "theory/uExSetupDataV6.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

constexpr auto cV80 = tVoiceListVersion::vlv80;
constexpr auto cV80in60 = tVoiceListVersion::vlv80in60;

// Passes an empty QString as the fourth constructor argument, so every mark built here starts with
// that field empty and only name, optional name, optional type, placement and offsets vary.
tNoteArticulationMark Mark(const char* aName, const char* aOptionalName = "", const char* aOptionalType = "",
                           tNotationPlacement aPlacement = tNotationPlacement::npAbove, int aX = 0, int aY = 0)
{
  return tNoteArticulationMark(QString::fromUtf8(aName), QString::fromUtf8(aOptionalName),
                               QString::fromUtf8(aOptionalType), QString{}, aPlacement, aX, aY);
}

QByteArray Written(const tNoteArticulationMark& aMark, tVoiceListVersion aVersion)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // The check below compares the returned count with the buffer size, so each caller also verifies
  // that WriteStream reports exactly the bytes it produced.
  const int n = aMark.WriteStream(buffer, aVersion);
  EXPECT_EQ(n, buffer.size());
  return buffer.data();
}

}  // namespace

TEST(ArticulationMark, TypesFromTheImportedNames)
{
  using enum tNoteMarkType;
  using enum tNoteFermataType;
  using enum tNoteTechnicalType;
  struct tCase
  {
    const char* Name;
    const char* OptionalName;
    const char* OptionalType;
    tNoteArticulationType Type;
    const char* TypeName;
  };
  // Each row feeds the constructor a name triple and expects both the decoded type and its name
  // string. The down accent gets a "-down" suffix, the up one does not, and an upright
  // double-square fermata still maps to nftVeryLong. The all-empty row yields natNone without a
  // report, as the zero count at the end of the loop shows.
  const tCase cases[] = {
      {"accent", "", "", {natAccent, nftNone, nttNone}, "accent"},
      {"strong-accent", "", "down", {natStrongAccentDown, nftNone, nttNone}, "strong-accent-down"},
      {"strong-accent", "", "UP", {natStrongAccentUp, nftNone, nttNone}, "strong-accent"},
      {"fermata", "", "", {natFermata, nftNormal, nttNone}, "fermata-normal"},
      {"fermata", "normal", "inverted", {natFermata, nftInverted, nttNone}, "fermata-inverted"},
      {"fermata", "double-square", "upright", {natFermata, nftVeryLong, nttNone}, "fermata-double-square"},
      {"technical", "harmonic", "", {natTechnical, nftNone, nttSnapHarmonic}, "technical-harmonic"},
      {"technical", "up-bow", "", {natTechnical, nftNone, nttUpBow}, "technical-up-bow"},
      {"other-articulation", "", "", {natOtherArticulation, nftNone, nttNone}, "other-articulation"},
      {"", "", "", {natNone, nftNone, nttNone}, ""},
  };
  // The recorder is passed to nothing, so the counts below rely on it picking up the reports
  // raised while it exists; the table rows must raise none.
  tRecordingAnalytics analytics;
  for (const tCase& c : cases) {
    const tNoteArticulationMark m = Mark(c.Name, c.OptionalName, c.OptionalType);
    EXPECT_EQ(m.ArticulationType, c.Type) << c.Name << " " << c.OptionalName << " " << c.OptionalType;
    EXPECT_EQ(m.GetArticulationTypeNameStr(), QString::fromLatin1(c.TypeName));
  }
  // A fermata built with no optional name gets "normal" filled in, matching the nftNormal row of
  // the table.
  EXPECT_EQ(Mark("fermata").OptionalName, QStringLiteral("normal"));
  EXPECT_EQ(analytics.Count(), 0);

  // Names and words the table does not know are reported and leave the types as they were.
  const tNoteArticulationMark unknown = Mark("wiggle");
  EXPECT_EQ(unknown.ArticulationType.MarkType, natNone);
  const tNoteArticulationMark badType = Mark("accent", "", "sideways");
  EXPECT_EQ(badType.ArticulationType.MarkType, natAccent);
  const tNoteArticulationMark badFermata = Mark("fermata", "huge");
  EXPECT_EQ(badFermata.ArticulationType.FermataType, nftNone);
  // The result is discarded; only its reports matter. This one mark raises two of them, one for
  // the unknown technical name and one for the optional type, so four bad marks give five events.
  Mark("technical", "bow", "up");
  ASSERT_EQ(analytics.Count(), 5);
  // Only the first message is compared in full; the other four are checked by prefix in the order
  // the constructors ran.
  EXPECT_EQ(analytics.Events()[0].Info.Message.Text,
            QStringLiteral("error MarkType: Name:wiggle OptionalName: OptionalType: OptionalData:"));
  EXPECT_TRUE(analytics.Events()[1].Info.Message.Text.startsWith(QStringLiteral("error MarkType OptionalType: ")));
  EXPECT_TRUE(analytics.Events()[2].Info.Message.Text.startsWith(QStringLiteral("error FermataType: ")));
  EXPECT_TRUE(analytics.Events()[3].Info.Message.Text.startsWith(QStringLiteral("error TechnicalType: ")));
  EXPECT_TRUE(analytics.Events()[4].Info.Message.Text.startsWith(QStringLiteral("error TechnicalType OptionalType: ")));
}

TEST(ArticulationMark, SoundDynamicsAndCopies)
{
  // Accent gives 36 percent and the down strong accent 72; a mark without sound dynamics reports 0
  // rather than failing.
  EXPECT_FLOAT_EQ(Mark("accent").SoundDynamicsPercent(), 36.0f);
  EXPECT_FLOAT_EQ(Mark("strong-accent", "", "down").SoundDynamicsPercent(), 72.0f);
  EXPECT_TRUE(Mark("strong-accent").HasSoundDynamics());
  EXPECT_FALSE(Mark("staccato").HasSoundDynamics());
  EXPECT_FLOAT_EQ(Mark("staccato").SoundDynamicsPercent(), 0.0f);

  tNoteArticulationList list;
  list.Add(std::make_unique<tNoteArticulationMark>(Mark("fermata", "angled", "", tNotationPlacement::npBelow, 4, -3)));
  list[0]->OptionalData = QStringLiteral("data");
  tNoteArticulationList copy;
  copy.Add(std::make_unique<tNoteArticulationMark>(Mark("accent")));
  // Assign replaces the accent already in the target instead of appending to it, so the count is
  // 1.
  copy.Assign(&list);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy[0]->Name, QStringLiteral("fermata"));
  EXPECT_EQ(copy[0]->ArticulationType.FermataType, tNoteFermataType::nftAngled);
  EXPECT_EQ(copy[0]->OffsetY, -3);
  EXPECT_EQ(copy[0]->Placement, tNotationPlacement::npBelow);
  // Type, offsets and placement survive the copy, but both OptionalName and OptionalData come back
  // empty even though the source was built with "angled" and had its data set.
  EXPECT_TRUE(copy[0]->OptionalName.isEmpty());
  EXPECT_TRUE(copy[0]->OptionalData.isEmpty());
  // A null source empties the list instead of leaving it as it was.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Count(), 0);
}

TEST(ArticulationRecord, CurrentFormCodes)
{
  using enum tNotationPlacement;
  struct tCase
  {
    tNoteArticulationMark M;
    const char* Bytes;
  };
  // Expected bytes for the current version: a plain mark is one byte, and a mark with offsets
  // takes five. The down-bow row shows that placement below still fits in the single byte.
  const tCase cases[] = {
      {Mark("accent", "", "", npBelow, 3, -2), "C1 03 00 FE FF"},
      {Mark("soft-accent"), "11"},
      {Mark("fermata", "square"), "12"},  // every fermata is written as the normal one
      {Mark("technical", "up-bow"), "14"},
      {Mark("technical", "down-bow", "", npBelow), "55"},
      {Mark("technical", "open-string"), "16"},
      {Mark("technical", "stopped", "", npAbove, 0, 1), "80 00 00 01 00"},  // no code of its own
      {Mark("other-articulation"), "00"},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Written(c.M, cV80), Hex(c.Bytes)) << c.Bytes;
}

TEST(ArticulationRecord, CurrentFormReadsKnownCodesAndSkipsExtraBytes)
{
  using enum tNoteMarkType;
  struct tCase
  {
    const char* Bytes;
    bool Ok;
    bool Unknown;
    tNoteMarkType Mark;
    int OffsetX;
    qint64 End;
  };
  // End is the stream position after the read. On success it equals the input length even for
  // unknown codes, so the extra bytes those codes carry are skipped and a following record stays
  // aligned. Unknown marks still read as true, with the unknown flag set and natNone.
  const tCase cases[] = {
      {"C1 03 00 FE FF", true, false, natAccent, 3, 5},
      {"12", true, false, natFermata, 0, 1},
      {"13 EE", true, true, natFermata, 0, 2},                        // the fermata code with one extra byte
      {"98 AA BB 05 00 06 00", true, true, natNone, 5, 7},            // code 24: two bytes, then the offsets
      {"9A 01 02 03 04 05 07 00 08 00", true, true, natNone, 7, 10},  // code 26: five bytes
      {"3F", true, true, natNone, 0, 1},
      {"00", true, true, natNone, 0, 1},
      {"98 AA", false, true, natNone, 0, 2},
      {"81 03 00", false, false, natAccent, 0, 3},
  };
  for (const tCase& c : cases) {
    QByteArray bytes = Hex(c.Bytes);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    tNoteArticulationMark m;
    bool unknown = false;
    EXPECT_EQ(m.ReadStream(in, cV80, unknown), c.Ok) << c.Bytes;
    EXPECT_EQ(unknown, c.Unknown) << c.Bytes;
    EXPECT_EQ(in.pos(), c.End) << c.Bytes;
    if (c.Ok) {
      EXPECT_EQ(m.ArticulationType.MarkType, c.Mark) << c.Bytes;
      EXPECT_EQ(m.OffsetX, c.OffsetX) << c.Bytes;
    }
  }
  // Reading the down-bow byte must restore both the technical type and the below placement that
  // the writer packed into it.
  QByteArray downBow = Hex("55");
  QBuffer in(&downBow);
  in.open(QIODevice::ReadOnly);
  tNoteArticulationMark m;
  bool unknown = false;
  ASSERT_TRUE(m.ReadStream(in, cV80, unknown));
  EXPECT_EQ(m.ArticulationType.TechnicalType, tNoteTechnicalType::nttDownBow);
  EXPECT_EQ(m.Placement, tNotationPlacement::npBelow);
}

// A mark without meaning ends the list; the marks after it are passed over so that the stream
// stands behind the whole list.
TEST(ArticulationRecord, CurrentFormListStopsAtAnUnknownMarkAndLeavesTheStreamBehindIt)
{
  QByteArray bytes = Hex("03  01  98 AA BB 05 00 06 00  04   7E");
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  tNoteArticulationList list;
  bool unknown = false;
  ASSERT_TRUE(list.ReadStream(in, cV80, unknown));
  EXPECT_TRUE(unknown);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->ArticulationType.MarkType, tNoteMarkType::natAccent);
  // Only the trailing byte is left, so the marks after the unknown one were consumed without being
  // added to the list.
  EXPECT_EQ(in.pos(), bytes.size() - 1);

  QByteArray cut = Hex("03  01  00  84");
  QBuffer cutIn(&cut);
  cutIn.open(QIODevice::ReadOnly);
  tNoteArticulationList partial;
  // A list cut short inside a record fails as a whole.
  EXPECT_FALSE(partial.ReadStream(cutIn, cV80, unknown));

  tNoteArticulationList written;
  written.Add(std::make_unique<tNoteArticulationMark>(Mark("staccato")));
  written.Add(std::make_unique<tNoteArticulationMark>(Mark("fermata", "", "", tNotationPlacement::npBelow)));
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // Two marks take three bytes here, and the return value again equals what was written.
  EXPECT_EQ(written.WriteStream(out, cV80), 3);
  EXPECT_EQ(out.data(), Hex("02 04 52"));
}

TEST(ArticulationRecord, OlderFormStoresTypesOffsetsAndName)
{
  tNoteArticulationList list;
  list.Add(
      std::make_unique<tNoteArticulationMark>(Mark("fermata", "curlew", "", tNotationPlacement::npBelow, 300, -1)));
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  list.WriteStream(out, cV80in60);
  // Golden bytes for the older form, with the mark's name appended as raw text after the fixed
  // fields.
  const QByteArray golden = Hex("01 00 00 00  12 08 00 01  2C 01 00 00  FF FF FF FF  07 00") + QByteArray("fermata");
  EXPECT_EQ(out.data(), golden);

  QByteArray bytes = golden;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  tNoteArticulationList back;
  bool unknown = false;
  // The round trip must recover the name, the curlew fermata type, both offsets including the
  // negative one, and the below placement.
  ASSERT_TRUE(back.ReadStream(in, cV80in60, unknown));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back[0]->Name, QStringLiteral("fermata"));
  EXPECT_EQ(back[0]->ArticulationType.FermataType, tNoteFermataType::nftCurlew);
  EXPECT_EQ(back[0]->OffsetX, 300);
  EXPECT_EQ(back[0]->OffsetY, -1);
  EXPECT_EQ(back[0]->Placement, tNotationPlacement::npBelow);

  struct tBad
  {
    const char* Bytes;
    const char* Message;
  };
  // In the older form, out-of-range field values throw eUnsupportedFeature instead of returning
  // false; each row breaks one field, and the message names it.
  for (const tBad& c :
       {tBad{"15 00 00 00 00 00 00 00 00 00 00 00", "tVoiceDynamicsArticulation: Unsupported value of MarkType"},
        tBad{"12 0A 00 00 00 00 00 00 00 00 00 00", "tVoiceDynamicsArticulation: Unsupported value of FermataType"},
        tBad{"13 00 09 00 00 00 00 00 00 00 00 00", "tVoiceDynamicsArticulation: Unsupported value of TechnicalType"},
        tBad{"01 00 00 03 00 00 00 00 00 00 00 00",
             "tVoiceDynamicsArticulation: Unsupported value of Articulation Placement"}}) {
    QByteArray b = Hex(c.Bytes);
    QBuffer bad(&b);
    bad.open(QIODevice::ReadOnly);
    tNoteArticulationMark m;
    try {
      (void)m.ReadStream(bad, cV80in60, unknown);
      ADD_FAILURE() << "no exception for " << c.Bytes;
    } catch (const eUnsupportedFeature& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  QByteArray cut = Hex("01 00 00 00  12 08 00 01  2C 01 00 00  FF FF");
  QBuffer cutIn(&cut);
  cutIn.open(QIODevice::ReadOnly);
  tNoteArticulationList partial;
  EXPECT_FALSE(partial.ReadStream(cutIn, cV80in60, unknown));
  // The read fails, yet the list already holds an entry whose name stayed empty, so the entry is
  // added before its name is read.
  EXPECT_TRUE(partial[0]->Name.isEmpty());

  tNoteArticulationMark m = Mark("accent");
  // Writing for vlv60 produces no bytes at all, and the helper still checks that the returned
  // count matches.
  EXPECT_TRUE(Written(m, tVoiceListVersion::vlv60).isEmpty());
}
