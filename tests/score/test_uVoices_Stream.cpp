// Voice records of the score stream. The expected bytes are written out by hand from the record
// layouts (voice header, then the note records), field by field in the comments.

#include "score/uVoices_Stream.h"

#include "foundation/uBaseUtils.h"
#include "score/kvScoreTestEnv.h"
#include "score/kvVoiceShapes.h"
#include "score/uVoices_Derived.h"
#include "support/kvTempRoot.h"

#include <QBuffer>

#include <gtest/gtest.h>

using kvScoreTest::MakeNote;
using kvScoreTest::Shape;
using enum tNoteValue;
using enum tVoiceListVersion;
using enum tVoiceListOptionV8;

namespace {

std::string HexOf(const QByteArray& aBytes)
{
  return aBytes.toHex(' ').toUpper().toStdString();
}

std::string HexOf(const char* aText)
{
  return HexOf(Hex(aText));
}

// The resolver the MIDI player installs, replaced by a fixed answer while a test runs.
class tFakeResolver
{
public:
  tFakeResolver(int16_t aInstrument, int16_t aTone)
  {
    RegisterVoiceMidiProfileResolver([this, aInstrument, aTone](tVoiceMidiProfile aProfile, int16_t& aInst,
                                                                int16_t& aBank, int16_t& aT, int16_t& aVel) {
      Asked.push_back(aProfile);
      aInst = aInstrument;
      aBank = 0;
      aT = aTone;
      aVel = 100;
    });
  }
  ~tFakeResolver() { RegisterVoiceMidiProfileResolver({}); }
  std::vector<tVoiceMidiProfile> Asked;
};

}  // namespace

class tVoiceStreamTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    fTime.SetIndex(tTimeSignatureIndex::ts4_4);
    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  }

  std::unique_ptr<tVoiceStaff> NewVoice(const QString& aName = QStringLiteral("voice"))
  {
    auto voice = std::make_unique<tVoiceStaff>(true, tVoiceRole::vrNone, aName);
    voice->SetSystem(&fSystem);
    voice->SetTimeSignature(&fTime);
    voice->SetAllowAccentuationCalc(false);
    return voice;
  }
  static tNote* Add(tVoiceStaff& aVoice, int aTone, tNoteValue aValue = nvQuarter)
  {
    tNote* note = MakeNote(aTone, aValue).release();
    aVoice.AddMonophonicNote(note);
    return note;
  }
  static QByteArray WriteV6(tVoiceStaff& aVoice, tVoiceListVersion aVersion)
  {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int written = aVoice.WriteStreamV6(buffer, aVersion);
    EXPECT_EQ(written, int(buffer.size()));
    return buffer.data();
  }
  static QByteArray WriteV8(tVoiceStaff& aVoice, tVoiceListOptionsV8 aOptions)
  {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int written = aVoice.WriteStreamV8(buffer, vlv80, aOptions);
    EXPECT_EQ(written, int(buffer.size()));
    return buffer.data();
  }
  bool ReadV8(tVoiceStaff& aVoice, const QByteArray& aBytes, tVoiceListOptionsV8 aOptions, bool& aUnknown)
  {
    QBuffer buffer;
    buffer.setData(aBytes);
    buffer.open(QIODevice::ReadOnly);
    const bool result = aVoice.ReadStreamV8(buffer, vlv80, aOptions, aUnknown);
    fLeft = buffer.bytesAvailable();
    return result;
  }
  bool ReadV6(tVoiceStaff& aVoice, const QByteArray& aBytes, tVoiceListVersion aVersion)
  {
    QBuffer buffer;
    buffer.setData(aBytes);
    buffer.open(QIODevice::ReadOnly);
    const bool result = aVoice.ReadStreamV6(buffer, aVersion);
    fLeft = buffer.bytesAvailable();
    return result;
  }

  tTimeSignature fTime;
  tSystem fSystem;
  qint64 fLeft = 0;
};

// ---------------------------------------------------------------------------------------------
// The older generation

// Count 3, stave 1, reserved FF 00, stem 1 (always down), reserved FF, title 1 (custom),
// id 0; the title "Hi"; three 16-byte notes: E quarter, quarter rest, C half.
const char* const cV6Voice = "03 00 00 00  01  FF 00  01  FF  01  00 00"
                             "02 00 48 69"
                             "40 00 04 00 00 FF 00 00  00 00 00 00 00 00  00 00"
                             "FF 00 04 00 00 FF 00 00  00 00 00 00 00 00  01 00"
                             "3C 00 05 00 00 FF 00 00  00 00 00 00 00 00  00 00";

TEST_F(tVoiceStreamTest, OlderRecordIsWrittenFieldByField)
{
  auto voice = NewVoice();
  Add(*voice, 64);
  Add(*voice, -1);
  Add(*voice, 60, nvHalf);
  voice->SetStaffDestStave(1);
  voice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysDown);
  voice->SetTitle(QStringLiteral("Hi"));
  EXPECT_EQ(HexOf(WriteV6(*voice, vlv60)), HexOf(cV6Voice));

  auto read = NewVoice(QStringLiteral("read"));
  ASSERT_TRUE(ReadV6(*read, Hex(cV6Voice), vlv60));
  EXPECT_EQ(fLeft, 0);
  EXPECT_EQ(Shape(*read, true), "q64@0:0 qr@0:1680 h60@0:3360");
  EXPECT_EQ(read->StaffDestStave(), 1);
  EXPECT_EQ(read->StoredStemDirectionSetting(), tStemDirectionSetting::sdAlwaysDown);
  EXPECT_EQ(read->VoiceTitleEnum(), tVoiceTitleEnum::vtCustom);
  EXPECT_EQ(read->GetTitle(), QStringLiteral("Hi"));
  EXPECT_FALSE(read->GetIsPolyphonic());
}

TEST_F(tVoiceStreamTest, OlderHeaderCodesReadAsTheirNearestMeaning)
{
  struct tCase
  {
    const char* Header;
    tStemDirectionSetting Stem;
    tVoiceTitleEnum Title;
  };
  const std::vector<tCase> cases{
      // stem 2 (what sdIndividual is written as), title 9 (unknown)
      {"00 00 00 00  00 FF 00  02  FF  09  00 00", tStemDirectionSetting::sdAutoFromPitch, tVoiceTitleEnum::vtNoTitle},
      {"00 00 00 00  00 FF 00  00  FF  06  00 00", tStemDirectionSetting::sdAlwaysUp, tVoiceTitleEnum::vtBass},
      {"00 00 00 00  00 FF 00  07  FF  03  00 00", tStemDirectionSetting::sdAutoFromPitch, tVoiceTitleEnum::vtSoprano},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Header);
    auto voice = NewVoice();
    voice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysDown);
    ASSERT_TRUE(ReadV6(*voice, Hex(c.Header), vlv60));
    EXPECT_EQ(voice->StoredStemDirectionSetting(), c.Stem);
    EXPECT_EQ(voice->VoiceTitleEnum(), c.Title);
  }

  // sdIndividual is written as 2.
  auto voice = NewVoice();
  voice->SetStemDirectionSetting(tStemDirectionSetting::sdIndividual);
  EXPECT_EQ(HexOf(WriteV6(*voice, vlv60)), HexOf("00 00 00 00  00 FF 00  02  FF  00  00 00"));
}

TEST_F(tVoiceStreamTest, OlderRecordKeepsTies)
{
  auto voice = NewVoice();
  tNote* a = Add(*voice, 60, nvHalf);
  tNote* b = Add(*voice, 60, nvHalf);
  tNoteLinkList::CreateNoteLinkPairs(a, b, tNoteLinkType::tstTie, tNotationPlacement::npNone);
  // The second half note carries flag bit 1: tied to the previous note.
  const char* const bytes = "02 00 00 00  00 FF 00  02  FF  00  00 00"
                            "3C 00 05 00 00 FF 00 00  00 00 00 00 00 00  00 00"
                            "3C 00 05 00 00 FF 00 00  00 00 00 00 00 00  02 00";
  EXPECT_EQ(HexOf(WriteV6(*voice, vlv60)), HexOf(bytes));

  auto read = NewVoice();
  tWarnCatcher warnings;
  ASSERT_TRUE(ReadV6(*read, Hex(bytes), vlv60));
  EXPECT_EQ(Shape(*read), "h60~ h60");
  EXPECT_EQ(read->Items(1)->NoteLinkList().TiedPrevNote(), read->Items(0));
  EXPECT_EQ(warnings.Count(), 0);
}

TEST_F(tVoiceStreamTest, TransitionRecordKeepsStoredPositionsAndResolvesOldTies)
{
  // Count 3, stem 2, title 0, id 42. Notes of 20 bytes, then their link lists.
  const QByteArray bytes = Hex("03 00 00 00  00 FF 00  02  FF  00  2A 00"
                               // C quarter at bar 0 position 0; one link: tie stop without index (-1)
                               "3C 00 04 00 00 FF 00  00 00  00 00  00 00 00 00  FF  FE FF FF FF"
                               "01 00 00 00  01 02 FF FF FF FF 00"
                               // D half at position 840 (overlapping); one link: tie start without index
                               "3E 00 05 00 00 FF 00  00 00  00 00  48 03 00 00  FF  FE FF FF FF"
                               "01 00 00 00  01 01 FF FF FF FF 00"
                               // D quarter at position 4200; no links
                               "3E 00 04 00 00 FF 00  00 00  00 00  68 10 00 00  FF  FF FF FF FF"
                               "00 00 00 00");
  auto voice = NewVoice();
  tWarnCatcher warnings;
  ASSERT_TRUE(ReadV6(*voice, bytes, vlv80in60));
  EXPECT_EQ(fLeft, 0);
  EXPECT_EQ(Shape(*voice, true), "q60@0:0 h62~@0:840 q62@0:4200");
  EXPECT_TRUE(voice->GetIsPolyphonic());
  EXPECT_EQ(voice->VoiceId(), 42);
  EXPECT_EQ(voice->Items(0)->NoteLinkList().Count(), 0);
  EXPECT_EQ(voice->Items(1)->NoteLinkList().TiedNextNote(), voice->Items(2));
  EXPECT_TRUE(warnings.Contains("note:0 cannot be tied (not valid)"));
}

TEST_F(tVoiceStreamTest, TransitionRecordIsWrittenWithPositionsAndLinks)
{
  auto voice = NewVoice();
  voice->SetVoiceIdFromRecord(42);
  tNote* a = Add(*voice, 60);
  tNote* b = Add(*voice, 60);
  tNoteLinkList::CreateNoteLinkPairs(a, b, tNoteLinkType::tstTie, tNotationPlacement::npNone);
  // Header: count 2, stave 0, stem 2, title 0, id 42. Each note: tone, accidental, value, type,
  // quality, chord root, accentuation, flags, bar, position, position in tuplet, tied-back index
  // (-2 none), then its ties: count and 7 bytes each (type, mode, index, placement).
  const char* const expected = "02 00 00 00  00 FF 00  02  FF  00  2A 00"
                               "3C 00 04 00 00 FF 00  00 00  00 00  00 00 00 00  FF  FE FF FF FF"
                               "01 00 00 00  01 01 01 00 00 00 00"
                               "3C 00 04 00 00 FF 00  00 00  00 00  90 06 00 00  FF  00 00 00 00"
                               "01 00 00 00  01 02 00 00 00 00 00";
  EXPECT_EQ(HexOf(WriteV6(*voice, vlv80in60)), HexOf(expected));

  auto read = NewVoice();
  ASSERT_TRUE(ReadV6(*read, Hex(expected), vlv80in60));
  EXPECT_EQ(Shape(*read, true), "q60~@0:0 q60@0:1680");
  EXPECT_EQ(read->Items(1)->NoteLinkList().TiedPrevNote(), read->Items(0));
  EXPECT_EQ(read->VoiceId(), 42);
}

TEST_F(tVoiceStreamTest, StoredLinkIndexesAreRebased)
{
  auto voice = NewVoice();
  for (int k = 0; k < 4; ++k)
    Add(*voice, 60 + k);
  voice->Items(1)->NoteLinkList().SetTiedNotePrevIndex(0);
  voice->Items(3)->NoteLinkList().SetTiedNotePrevIndex(2);
  voice->IncrementNoteIndexes(2);
  EXPECT_EQ(voice->Items(1)->NoteLinkList().GetTiedNotePrevIndex(), 0);
  EXPECT_EQ(voice->Items(3)->NoteLinkList().GetTiedNotePrevIndex(), 3);
  voice->OffsetNoteIndexes(2);
  EXPECT_EQ(voice->Items(3)->NoteLinkList().GetTiedNotePrevIndex(), 1);
  EXPECT_TRUE(voice->Items(1)->NoteLinkList().TiedPrev(false)->NoteDestroyed);
}

TEST_F(tVoiceStreamTest, OlderRecordFailures)
{
  auto voice = NewVoice();
  EXPECT_EQ(WriteV6(*voice, vlv80).size(), 0);
  EXPECT_FALSE(ReadV6(*voice, Hex("00 00 00 00  00 FF 00  02  FF  00  00 00"), vlv80));
  // A header cut short raises the stream's read error.
  EXPECT_THROW(ReadV6(*voice, Hex("03 00 00 00  00 FF"), vlv60), eReadError);
  // A negative count is refused.
  EXPECT_FALSE(ReadV6(*voice, Hex("FF FF FF FF  00 FF 00  02  FF  00  00 00"), vlv60));
  EXPECT_EQ(voice->Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// The newer generation

TEST_F(tVoiceStreamTest, NewerRecordIsWrittenFieldByField)
{
  auto voice = NewVoice();
  voice->SetVisible(true);
  voice->SetStaffDestStave(1);
  voice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysDown);
  voice->SetTitle(QStringLiteral("Alto"));
  voice->SetVoiceRole(tVoiceRole::vrQuestion);
  voice->SetMidiProfile(tVoiceMidiProfile::vmpVoicesOwn);
  voice->SetMidiInstrument(41);
  voice->SetVoiceIdFromRecord(300);
  Add(*voice, 60);
  Add(*voice, 62);
  Add(*voice, 64, nvHalf);
  ASSERT_EQ(voice->VoiceTitleEnum(), tVoiceTitleEnum::vtCustom);

  // Word: count in one byte, stave, automatic note staves and beaming, visible, stem, title,
  // program, role, monophonic, pitch, note values = 0x0E171F. Then count 3, stave 1, stem code 2,
  // title code 1 (custom) and "Alto", program 41, id byte 0x2C (300), role 1. Each note: flags
  // 0x0118 (stem down, opRSnip), tone, accidental, value byte (quarter 6, half 7).
  const char* const expected = "1F 17 0E  03 01 02 01 04 00 41 6C 74 6F 29 2C 01"
                               "18 01 3C 00 06"
                               "18 01 3E 00 06"
                               "18 01 40 00 07";
  const tVoiceListOptionsV8 options{vloVoiceHasID, vloVoiceHasVisibility};
  EXPECT_EQ(HexOf(WriteV8(*voice, options)), HexOf(expected));

  auto before = NewVoice();
  auto read = NewVoice(QStringLiteral("read"));
  bool unknown = false;
  ASSERT_TRUE(ReadV8(*read, Hex(expected), options, unknown));
  EXPECT_FALSE(unknown);
  EXPECT_EQ(fLeft, 0);
  EXPECT_EQ(Shape(*read, true), "q60@0:0 q62@0:1680 h64@0:3360");
  EXPECT_TRUE(read->Visible());
  EXPECT_EQ(read->StaffDestStave(), 1);
  EXPECT_EQ(read->StoredStemDirectionSetting(), tStemDirectionSetting::sdAlwaysDown);
  EXPECT_EQ(read->GetTitle(), QStringLiteral("Alto"));
  EXPECT_EQ(read->VoiceRole(), tVoiceRole::vrQuestion);
  EXPECT_EQ(read->MidiProfile(), tVoiceMidiProfile::vmpVoicesOwn);
  EXPECT_EQ(read->MidiInstrument(), 41);
  EXPECT_EQ(read->VoiceId(), 0x2C);
  // The one-byte id does not move the id counter.
  auto after = NewVoice();
  EXPECT_EQ(after->VoiceId(), before->VoiceId() + 2);
  EXPECT_EQ(read->Items(2)->StemDirection(), tStemDirection::sdDown);
}

TEST_F(tVoiceStreamTest, NewerWordFollowsTheVoice)
{
  struct tCase
  {
    const char* Name;
    std::function<void(tVoiceStaff&)> Setup;
    tVoiceListOptionsV8 Options;
    const char* Header;
  };
  const std::vector<tCase> cases{
      // An invisible voice in a score that does not store visibility is written visible.
      {"invisible without visibility option", [](tVoiceStaff&) {}, tVoiceListOptionsV8{}, "1D 00 0E 00"},
      {"invisible with visibility option", [](tVoiceStaff&) {}, tVoiceListOptionsV8{vloVoiceHasVisibility},
       "0D 00 0E 00"},
      {"stave 1", [](tVoiceStaff& v) { v.SetStaffDestStave(1); }, tVoiceListOptionsV8{}, "1F 00 0E 00 01"},
      {"hidden, muted, tone steps",
       [](tVoiceStaff& v) {
         v.SetHideNotes(true);
         v.SetMute(true);
         v.SetStaffToneSteps(true);
       },
       tVoiceListOptionsV8{}, "BD 00 0E 00"},
      {"custom title", [](tVoiceStaff& v) { v.SetTitle(QStringLiteral("Ab")); }, tVoiceListOptionsV8{},
       "1D 02 0E 00 01 02 00 41 62"},
      {"block chords", [](tVoiceStaff& v) { v.SetStaffBlockChords(true); }, tVoiceListOptionsV8{}, "1D 00 0F 00"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto voice = NewVoice();
    c.Setup(*voice);
    EXPECT_EQ(HexOf(WriteV8(*voice, c.Options)), HexOf(c.Header));
  }
}

TEST_F(tVoiceStreamTest, NoteCountTakesTwoBytesFrom256Notes)
{
  for (int count : {255, 256}) {
    SCOPED_TRACE(count);
    auto voice = NewVoice();
    voice->SetAutoCalculateEnabled(false);
    for (int k = 0; k < count; ++k)
      Add(*voice, -1);
    voice->SetAutoCalculateEnabled(true);
    const QByteArray bytes = WriteV8(*voice, tVoiceListOptionsV8{});
    // Rests write their flags word and value byte: 3 bytes each.
    if (count == 255) {
      EXPECT_EQ(HexOf(bytes.left(4)), HexOf("1D 00 0E FF"));
    } else {
      EXPECT_EQ(HexOf(bytes.left(5)), HexOf("1C 00 0E 00 01"));
    }
    EXPECT_EQ(bytes.size(), (count == 255 ? 4 : 5) + 3 * count);

    auto read = NewVoice();
    bool unknown = false;
    ASSERT_TRUE(ReadV8(*read, bytes, tVoiceListOptionsV8{}, unknown));
    EXPECT_EQ(read->Count(), count);
  }
}

TEST_F(tVoiceStreamTest, ThePercussionStaveWritesTheStemInEffect)
{
  tSystem drums;
  drums.AddStave(tClefType::ctPercussionStaff, tStaveGroupType::sgtNotGrouped);
  auto voice = NewVoice();
  voice->SetSystem(&drums);
  voice->SetMidiProfile(tVoiceMidiProfile::vmpVoicesOwn);
  voice->SetMidiInstrument(10);
  // Stem code 1 (always up); no program on a percussive stave.
  EXPECT_EQ(HexOf(WriteV8(*voice, tVoiceListOptionsV8{})), HexOf("1D 01 0E 00 01"));
}

TEST_F(tVoiceStreamTest, ConvertedProfilesAskTheResolver)
{
  const tVoiceListOptionsV8 converted{vloVoiceInstConvProfile};
  auto voice = NewVoice();
  voice->SetMidiProfile(tVoiceMidiProfile::vmpPrimary);
  // No resolver installed: no program.
  EXPECT_EQ(HexOf(WriteV8(*voice, converted)), HexOf("1D 00 0E 00"));
  {
    tFakeResolver resolver(73, 38);
    EXPECT_EQ(HexOf(WriteV8(*voice, converted)), HexOf("1D 04 0E 00 49"));
    ASSERT_EQ(resolver.Asked.size(), 1u);
    EXPECT_EQ(resolver.Asked[0], tVoiceMidiProfile::vmpPrimary);
    // Without the option the resolver is not asked.
    EXPECT_EQ(HexOf(WriteV8(*voice, tVoiceListOptionsV8{})), HexOf("1D 00 0E 00"));
    EXPECT_EQ(resolver.Asked.size(), 1u);

    tSystem drums;
    drums.AddStave(tClefType::ctPercussionStaff, tStaveGroupType::sgtNotGrouped);
    voice->SetSystem(&drums);
    EXPECT_EQ(HexOf(WriteV8(*voice, converted)), HexOf("1D 05 0E 00 01 26"));
  }
  {
    tFakeResolver nothing(0, 0);
    voice->SetSystem(&fSystem);
    EXPECT_EQ(HexOf(WriteV8(*voice, converted)), HexOf("1D 00 0E 00"));
  }
  EXPECT_FALSE(HasVoiceMidiProfileResolver());
}

TEST_F(tVoiceStreamTest, ReadingDecidesTheProfile)
{
  struct tCase
  {
    const char* Name;
    tClefType Clef;
    tVoiceListOptionsV8 Options;
    tVoiceMidiProfile Profile;
  };
  const std::vector<tCase> cases{
      {"plain", tClefType::ctG, tVoiceListOptionsV8{}, tVoiceMidiProfile::vmpNotSet},
      {"converted profiles", tClefType::ctG, tVoiceListOptionsV8{vloVoiceInstConvProfile},
       tVoiceMidiProfile::vmpVoicesOwn},
      {"percussion line", tClefType::ctPercussionLine, tVoiceListOptionsV8{vloVoiceInstConvProfile},
       tVoiceMidiProfile::vmpClap},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tSystem system;
    system.AddStave(c.Clef, tStaveGroupType::sgtNotGrouped);
    auto voice = NewVoice();
    voice->SetSystem(&system);
    bool unknown = false;
    ASSERT_TRUE(ReadV8(*voice, Hex("1D 00 0E 00"), c.Options, unknown));
    EXPECT_EQ(voice->MidiProfile(), c.Profile);
    EXPECT_EQ(voice->MidiInstrument(), 0);
  }
  auto chords = std::make_unique<tVoiceChordLeadSheet>(true, tVoiceRole::vrNone, QStringLiteral("chords"));
  chords->SetSystem(&fSystem);
  chords->SetTimeSignature(&fTime);
  chords->SetMidiProfile(tVoiceMidiProfile::vmpNotSet);
  bool unknown = false;
  ASSERT_TRUE(ReadV8(*chords, Hex("1D 00 2E 00"), tVoiceListOptionsV8{}, unknown));
  EXPECT_EQ(chords->MidiProfile(), tVoiceMidiProfile::vmpChords);
}

TEST_F(tVoiceStreamTest, UnknownContentIsSkippedAndReported)
{
  struct tCase
  {
    const char* Name;
    const char* Bytes;
    bool Unknown;
    tVoiceTitleEnum Title;
    tVoiceRole Role;
  };
  const std::vector<tCase> cases{
      // bit 14: a 32-bit value after the role byte
      {"extra 32-bit value", "1D 50 0E 00 02  DE AD BE EF", true, tVoiceTitleEnum::vtNoTitle, tVoiceRole::vrAnswer},
      // bit 13: an extra byte; bit 11: profile data (before the role)
      {"extra byte and profile data", "1D 38 0E 00  01 02 03 04  05  77", true, tVoiceTitleEnum::vtNoTitle,
       tVoiceRole::vrAccompany},
      // title code 7: unknown, the title stays, no custom title follows
      {"unknown title code", "1D 02 0E 00 07", true, tVoiceTitleEnum::vtNoTitle, tVoiceRole::vrNone},
      // a known title code
      {"tenor", "1D 02 0E 00 05", false, tVoiceTitleEnum::vtTenor, tVoiceRole::vrNone},
      // role code 9: unknown, the role stays
      {"unknown role code", "1D 10 0E 00 09", true, tVoiceTitleEnum::vtNoTitle, tVoiceRole::vrNone},
      // bit 15: a tag list with one inline tag
      {"tag list", "1D 80 0E 00  01 00  07 00 01 80", true, tVoiceTitleEnum::vtNoTitle, tVoiceRole::vrNone},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto voice = NewVoice();
    bool unknown = false;
    ASSERT_TRUE(ReadV8(*voice, Hex(c.Bytes), tVoiceListOptionsV8{}, unknown));
    EXPECT_EQ(fLeft, 0);
    EXPECT_EQ(unknown, c.Unknown);
    EXPECT_EQ(voice->VoiceTitleEnum(), c.Title);
    EXPECT_EQ(voice->VoiceRole(), c.Role);
  }
}

TEST_F(tVoiceStreamTest, ShortNewerRecordsFail)
{
  const std::vector<const char*> cases{
      "1D 00",                    // the word cut short
      "1D 00 0E",                 // no count
      "1F 00 0E 01",              // no stave byte
      "1D 02 0E 00 01 05 00 41",  // custom title cut short
      "1D 40 0E 00 00 00 00",     // the 32-bit value cut short
      "1D 00 0E 02 00 00 06",     // two notes announced, one there
  };
  for (const char* bytes : cases) {
    SCOPED_TRACE(bytes);
    auto voice = NewVoice();
    bool unknown = false;
    EXPECT_FALSE(ReadV8(*voice, Hex(bytes), tVoiceListOptionsV8{}, unknown));
  }
  auto voice = NewVoice();
  bool unknown = false;
  QBuffer buffer;
  buffer.setData(Hex("1D 00 0E 00"));
  buffer.open(QIODevice::ReadOnly);
  EXPECT_FALSE(voice->ReadStreamV8(buffer, vlv80in60, tVoiceListOptionsV8{}, unknown));
  EXPECT_EQ(voice->WriteStreamV8(buffer, vlv60, tVoiceListOptionsV8{}), 0);
}

TEST_F(tVoiceStreamTest, NewerStopLinksRebuildTheirStarts)
{
  // Five quarters of a monophonic voice; the fifth is tied to the fourth (flags bit 6).
  const QByteArray bytes = Hex("1D 00 0E 05"
                               "00 00 3C 00 06"
                               "00 00 3E 00 06"
                               "00 00 40 00 06"
                               "00 00 41 00 06"
                               "40 00 41 00 06");
  auto voice = NewVoice();
  bool unknown = false;
  ASSERT_TRUE(ReadV8(*voice, bytes, tVoiceListOptionsV8{}, unknown));
  EXPECT_EQ(Shape(*voice, true), "q60@0:0 q62@0:1680 q64@0:3360 q65~@0:5040 q65@1:0");
  EXPECT_EQ(voice->Items(4)->NoteLinkList().TiedPrevNote(), voice->Items(3));

  // Written back, the tie is the same flag again (with the stem and opRSnip of a visible voice).
  voice->SetVisible(true);
  EXPECT_EQ(HexOf(WriteV8(*voice, tVoiceListOptionsV8{}).right(5)), HexOf("48 01 41 00 06"));
}

TEST_F(tVoiceStreamTest, PolyphonicVoicesKeepTheirPositionsAndLinks)
{
  auto voice = NewVoice();
  voice->SetVisible(true);
  const auto place = [&voice](int aTone, tNoteValue aValue, int32_t aPosition) {
    tNote* note = MakeNote(aTone, aValue).release();
    note->SetPosition(tNotePosition::Create(0, aPosition));
    voice->AddNote(note);
    return note;
  };
  place(60, nvHalf, 0);
  tNote* b = place(64, nvQuarter, 1680);
  tNote* c = place(64, nvQuarter, 3360);
  tNoteLinkList::CreateNoteLinkPairs(b, c, tNoteLinkType::tstTie, tNotationPlacement::npNone);
  // Word without the monophonic bit: bar and position (u16 each) follow each note's value byte.
  // Flags: stem up (bit 3) and opRSnip (bit 8); the third note also has links (bit 9): one stop
  // link, a tie (type 1) with a relative index (bit 4), one note back.
  const char* const expected = "1D 00 0C 03"
                               "08 01 3C 00 07  00 00 00 00"
                               "08 01 40 00 06  00 00 90 06"
                               "08 03 40 00 06  00 00 20 0D  01 11 01";
  EXPECT_EQ(HexOf(WriteV8(*voice, tVoiceListOptionsV8{})), HexOf(expected));

  auto read = NewVoice();
  bool unknown = false;
  ASSERT_TRUE(ReadV8(*read, Hex(expected), tVoiceListOptionsV8{}, unknown));
  EXPECT_FALSE(unknown);
  EXPECT_TRUE(read->GetIsPolyphonic());
  EXPECT_EQ(Shape(*read, true), "h60@0:0 q64~@0:1680 q64@0:3360");
  EXPECT_EQ(read->Items(2)->NoteLinkList().TiedPrevNote(), read->Items(1));
}
