/*
 * Checks the note record converters and the readers and writers for the fixed-size older forms
 * (vlv60 and vlv80in60) and for the flag-driven V8 form. Each test writes a tNote through
 * tNoteRecords and compares the bytes with a Hex literal. It then reads them back with the helpers
 * below, which also require a successful read to consume the whole input. The V8 reader takes the
 * voice's tVoiceIncludedValuesV8 set, which decides which fields exist. It reports skipped or
 * unrecognised content through an unknown flag instead of failing, while unreadable codes in the
 * older forms throw eUnsupportedFeature or std::exception.
 */
#include "theory/uNote_Records.h"

#include "support/kvTempRoot.h"
#include "support/kvStreamBytes.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using enum tNoteValue;
using enum tNoteType;
using enum tChordQuality;
using enum tVoiceIncludedValueV8;
using enum tVoiceListVersion;

namespace {

// Reads one older-form note for the given version. If aOk is passed the caller gets the result and
// may expect failure; otherwise success is required. Either way a successful read must leave no
// bytes over.
std::unique_ptr<tNote> ReadV6(const QByteArray& aBytes, tVoiceListVersion aVersion, bool* aOk = nullptr)
{
  tReader reader(aBytes);
  auto note = std::make_unique<tNote>();
  const bool ok = tNoteRecords::ReadStreamV6(*note, reader.Buffer, aVersion);
  if (aOk != nullptr)
    *aOk = ok;
  else
    EXPECT_TRUE(ok);
  EXPECT_TRUE(!ok || reader.Buffer.atEnd());
  return note;
}

// Reads one V8 note, clearing aUnknown first so each call reports only its own skipped content;
// both success and full consumption are required.
std::unique_ptr<tNote> ReadV8(const QByteArray& aBytes, tVoiceIncludedValuesV8 aOptions, bool& aUnknown)
{
  tReader reader(aBytes);
  auto note = std::make_unique<tNote>();
  aUnknown = false;
  EXPECT_TRUE(tNoteRecords::ReadStreamV8(*note, reader.Buffer, vlv80, aOptions, aUnknown));
  EXPECT_TRUE(reader.Buffer.atEnd());
  return note;
}

// Every prefix of a record is a short read.
void ExpectShortReadsFail(const QByteArray& aBytes, tVoiceIncludedValuesV8 aOptions)
{
  // The cut runs from 0 to one byte short of the record, so even the empty input must be refused.
  for (int cut = 0; cut < aBytes.size(); ++cut) {
    tReader reader(aBytes.left(cut));
    tNote note;
    bool unknown = false;
    EXPECT_FALSE(tNoteRecords::ReadStreamV8(note, reader.Buffer, vlv80, aOptions, unknown)) << cut;
  }
}

}  // namespace

TEST(NoteRecordCodes, OlderGenerationConverters)
{
  // Scale mode codes: minor is 5, locrian is 6, and any code from 7 up, 200 included, reads as
  // unknown.
  EXPECT_EQ(ScaleModeToV6(tScaleMode::roMinor), 5);
  EXPECT_EQ(ScaleModeFromV6(6), tScaleMode::roLocrian);
  EXPECT_EQ(ScaleModeFromV6(7), tScaleMode::roUnknown);
  EXPECT_EQ(ScaleModeFromV6(200), tScaleMode::roUnknown);

  const tNoteValue values[] = {nv32nd, nv16th, nvEighth, nvQuarter, nvHalf, nvWhole};
  // Codes 1 to 6 run from the thirty-second note up to the whole note in both directions.
  for (int code = 1; code <= 6; ++code) {
    EXPECT_EQ(NoteValueToV6(values[code - 1]), code);
    EXPECT_EQ(NoteValueFromV6(static_cast<uint8_t>(code)), values[code - 1]);
  }
  EXPECT_EQ(NoteValueToV6(nvNotSet), 0);    // reported
  EXPECT_EQ(NoteValueFromV6(0), nvWhole);   // a voice without time
  EXPECT_EQ(NoteValueFromV6(9), nvNotSet);  // reported

  EXPECT_EQ(NoteTypeToV6(ntSeptuplet), 4);
  EXPECT_EQ(NoteTypeFromV6(3), ntQuintuplet);
  EXPECT_EQ(NoteTypeFromV6(5), ntNormal);

  // Accidentals pass through unchanged inside the accepted range, while 10 and -3 throw.
  EXPECT_EQ(AccidentalTypeToV6(-2), -2);
  EXPECT_EQ(AccidentalTypeFromV6(2), 2);
  EXPECT_THROW(AccidentalTypeToV6(10), std::exception);
  EXPECT_THROW(AccidentalTypeFromV6(-3), std::exception);

  // Tone, accidental and alteration are copied as they are and the chord quality maps to its file
  // enum; converting back gives an equal note.
  const tBasicNote tone{70, 1, 200, cqMi7b5};
  const tBasicNoteFileV6 stored = BasicNoteToV6(tone);
  EXPECT_EQ(stored.Tone, 70);
  EXPECT_EQ(stored.Accidental, 1);
  EXPECT_EQ(stored.Alteration, 200);
  EXPECT_EQ(stored.ChordQuality, tChordQualityFileV6::cqV6_Mi7b5);
  EXPECT_EQ(BasicNoteFromV6(stored), tone);
}

TEST(NoteRecordCodes, NoteValueByte)
{
  struct tCase
  {
    tNoteValue Value;
    tNoteType Type;
    uint8_t Byte;
  };
  // In these cases the low four bits carry the value and the high four the type, so 0x15 is a
  // dotted eighth and a not-set normal note is 0.
  const tCase cases[] = {
      {nvEighth, ntDotted, 0x15}, {nvQuarter, ntTriplet, 0x46}, {nv16th, ntSeptuplet, 0x64},
      {nvWhole, ntNormal, 0x08},  {nv32nd, ntQuintuplet, 0x53}, {nvNotSet, ntNormal, 0x00},
  };
  for (const tCase& c : cases) {
    tNote note;
    note.SetRhythmProperties(c.Value, c.Type, false);
    EXPECT_EQ(tNoteRecords::GetNoteValueAsV8(note), c.Byte);
    tNote back;
    EXPECT_TRUE(tNoteRecords::SetNotevalueAsV8(back, c.Byte));
    EXPECT_EQ(back.NoteValue(), c.Value);
    EXPECT_EQ(back.NoteType(), c.Type);
  }

  // On failure the readable half still takes effect: a known value with a reserved type sets the
  // value, and a reserved value with a known type sets the type.
  tNote note;
  note.SetRhythmProperties(nvHalf, ntDotted, false);
  // Reserved type code: the value is kept, the type becomes normal, the result is false.
  EXPECT_FALSE(tNoteRecords::SetNotevalueAsV8(note, 0x25));
  EXPECT_EQ(note.NoteValue(), nvEighth);
  EXPECT_EQ(note.NoteType(), ntNormal);
  // Reserved value code.
  EXPECT_FALSE(tNoteRecords::SetNotevalueAsV8(note, 0x19));
  EXPECT_EQ(note.NoteValue(), nvNotSet);
  EXPECT_EQ(note.NoteType(), ntDotted);
  // Bytes outside the codes change nothing.
  note.SetRhythmProperties(nvHalf, ntTriplet, false);
  EXPECT_FALSE(tNoteRecords::SetNotevalueAsV8(note, 0x73));
  EXPECT_FALSE(tNoteRecords::SetNotevalueAsV8(note, 0x0B));
  EXPECT_EQ(note.NoteValue(), nvHalf);
  EXPECT_EQ(note.NoteType(), ntTriplet);
}

TEST(NoteRecordCodes, QualityHeadStyleAndEvaluation)
{
  tNote note;
  // Quality code 20 is cq9 and round-trips; 21 fails and leaves the quality untouched.
  EXPECT_TRUE(tNoteRecords::SetChordQualityV8(note, 20));
  EXPECT_EQ(note.ChordQuality(), cq9);
  EXPECT_EQ(tNoteRecords::GetChordQualityV8(note), 20);
  EXPECT_FALSE(tNoteRecords::SetChordQualityV8(note, 21));
  EXPECT_EQ(note.ChordQuality(), cq9);

  // Head style 3 is the cross head, and 7 is refused without changing the note.
  EXPECT_TRUE(tNoteRecords::SetHeadStyleAsV8(note, 3));
  EXPECT_EQ(note.HeadStyle(), tNoteHeadStyle::nsCross);
  EXPECT_EQ(tNoteRecords::GetHeadStyleAsV8(note), 3);
  EXPECT_FALSE(tNoteRecords::SetHeadStyleAsV8(note, 7));
  EXPECT_EQ(note.HeadStyle(), tNoteHeadStyle::nsCross);
  EXPECT_TRUE(tNoteRecords::SetHeadStyleAsV8(note, 0));  // reported; not set reads as normal
  EXPECT_EQ(note.HeadStyle(), tNoteHeadStyle::nsNormal);
  EXPECT_EQ(note.RawHeadStyle(), tNoteHeadStyle::nsNotSet);
  // An explicitly normal head is kept apart from one never set, so it is stored as such.
  EXPECT_TRUE(tNoteRecords::SetHeadStyleAsV8(note, 2));
  EXPECT_EQ(note.RawHeadStyle(), tNoteHeadStyle::nsNormal);
  EXPECT_EQ(tNoteRecords::GetHeadStyleAsV8(note), 2);

  using enum tNoteEvaluation;
  // Evaluation codes 1 to 8 follow this array's order in both directions, while 0 and anything
  // above 8 read as not evaluated.
  const tNoteEvaluation evaluations[] = {neLate, neEarly, neHigh, neLow, neTooHigh, neTooLow, neWrong, neCorrect};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Ord(tNoteRecords::NoteEvaluationToV8(evaluations[i])), i + 1);
    EXPECT_EQ(tNoteRecords::NoteEvaluationFromV8(static_cast<uint8_t>(i + 1)), evaluations[i]);
  }
  EXPECT_EQ(tNoteRecords::NoteEvaluationToV8(neNotEvaluated), tNoteEvaluationV8::neV8NotEvaluated);
  EXPECT_EQ(tNoteRecords::NoteEvaluationFromV8(0), neNotEvaluated);
  EXPECT_EQ(tNoteRecords::NoteEvaluationFromV8(9), neNotEvaluated);
}

// A quarter E with accentuation 80 and nothing else fills exactly the 16 fixed bytes.
TEST(NoteRecordV6, SixteenByteRecord)
{
  tNote e;
  e.SetTone(64);
  e.SetRhythmProperties(nvQuarter, ntNormal, false);
  e.SetAccentuation(80);
  EXPECT_EQ(Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV6(e, s, vlv60, false); }),
            Hex("40 00 04 00 00 FF 00 50  00 00 00 00 00 00  00 00"));
  // Without time the value is stored as 0, which reads back as a whole note.
  const QByteArray noTime = Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV6(e, s, vlv60, true); });
  EXPECT_EQ(noTime, Hex("40 00 00 00 00 FF 00 50  00 00 00 00 00 00  00 00"));
  EXPECT_EQ(ReadV6(noTime, vlv60)->NoteValue(), nvWhole);

  // A dotted B flat, tied to the note before it, last of a block chord, with a label.
  tNote previous;
  tNote b;
  b.SetTone(70);
  b.AbsoluteAccidental().SetCode(1);
  b.SetRhythmProperties(nvEighth, ntDotted, false);
  b.SetLastInBlockChord(true);
  b.SetOption(tNoteOption::opPickupRest, true);
  b.SetNoteLabel("1", tLabelStyle::lsCorrect, tVerticalAlignment::vaTop, tHorizontalAlignment::haLeft);
  // Tying from the previous note toward b gives b a backward tie, which the read-back shows as a
  // previous index of -1.
  previous.NoteLinkList().SetTiedNoteNext(&b, true, false);
  const QByteArray bytes = Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV6(b, s, vlv60, false); });
  // The label caption follows the fixed 16 bytes. Style and alignments are not part of this form,
  // so the read-back has lsNone, vaBottom and haCenter rather than the values that were set.
  EXPECT_EQ(bytes, Hex("46 01 03 01 00 FF 00 00  00 00 00 00 00 00  5A 00  01 00 31"));

  const auto back = ReadV6(bytes, vlv60);
  EXPECT_EQ(back->Tone(), 70);
  EXPECT_EQ(back->AbsoluteAccidental().Code(), 1);
  EXPECT_EQ(back->NoteValue(), nvEighth);
  EXPECT_EQ(back->NoteType(), ntDotted);
  EXPECT_EQ(back->NoteLinkList().GetTiedNotePrevIndex(), -1);
  EXPECT_TRUE(back->LastInBlockChord());
  EXPECT_TRUE(back->GetOption(tNoteOption::opPickupRest));
  ASSERT_NE(back->NoteLabel(), nullptr);
  EXPECT_EQ(back->NoteLabel()->Caption(), "1");
  EXPECT_EQ(back->NoteLabel()->Style(), tLabelStyle::lsNone);
  EXPECT_EQ(back->NoteLabel()->VerticalPosition(), tVerticalAlignment::vaBottom);
  EXPECT_EQ(back->NoteLabel()->HorizontalPosition(), tHorizontalAlignment::haCenter);
}

TEST(NoteRecordV6, ReadingSixteenByteRecords)
{
  // A rest keeps no tone and no accentuation whatever the record holds.
  const auto rest = ReadV6(Hex("3C 00 05 00 00 FF 00 64  00 00 00 00 00 00  01 00"), vlv60);
  EXPECT_TRUE(rest->IsRest());
  EXPECT_EQ(rest->StoredTone(), -1);
  EXPECT_EQ(rest->Accentuation(), 0);
  EXPECT_FALSE(rest->IsPercussive());
  // This rest reports -2 as its tied-previous index, unlike the -1 of the tied note above.
  EXPECT_EQ(rest->NoteLinkList().GetTiedNotePrevIndex(), -2);

  // A negative tone on a note that is not a rest is an unpitched note.
  const auto percussive = ReadV6(Hex("FF 00 04 00 00 FF 00 40  00 00 00 00 00 00  00 00"), vlv60);
  EXPECT_TRUE(percussive->IsPercussive());
  EXPECT_EQ(percussive->Accentuation(), 64);

  // Value code 9 has no meaning: reported, read as not set.
  EXPECT_EQ(ReadV6(Hex("3C 00 09 00 00 FF 00 00  00 00 00 00 00 00  00 00"), vlv60)->NoteValue(), nvNotSet);

  // Slash chords: a black-key root is spelled sharp with flag bit 5, else flat.
  const auto sharpRoot = ReadV6(Hex("40 00 06 00 01 3D 00 00  00 00 00 00 00 00  20 00"), vlv60);
  EXPECT_TRUE(sharpRoot->IsSlashChord());
  EXPECT_EQ(sharpRoot->Tone(), 64);
  EXPECT_EQ(sharpRoot->ChordRootTone(), 61);
  EXPECT_EQ(sharpRoot->ChordRootAccidental().Code(), -1);
  EXPECT_EQ(sharpRoot->ChordQuality(), cqMaj);
  // Without flag bit 5 the same black-key root 61 takes the other spelling, code 1, while the
  // white key 60 gets no accidental even with the flag.
  const auto flatRoot = ReadV6(Hex("40 00 06 00 01 3D 00 00  00 00 00 00 00 00  00 00"), vlv60);
  EXPECT_EQ(flatRoot->ChordRootAccidental().Code(), 1);
  const auto whiteRoot = ReadV6(Hex("40 00 06 00 01 3C 00 00  00 00 00 00 00 00  20 00"), vlv60);
  EXPECT_EQ(whiteRoot->ChordRootTone(), 60);
  EXPECT_EQ(whiteRoot->ChordRootAccidental().Code(), 0);

  // Thirteen bytes are fewer than the 16-byte fixed part, so the read fails instead of throwing.
  bool ok = true;
  ReadV6(Hex("3C 00 04 00 00 FF 00 00  00 00 00 00 00"), vlv60, &ok);
  EXPECT_FALSE(ok);
  ReadV6(Hex("3C 00 04 00 00 FF 00 00  00 00 00 00 00 00  10 00  05 00 41"), vlv60, &ok);
  EXPECT_FALSE(ok);  // the label's caption is cut short
  ReadV6(Hex("3C 00 04 00 00 FF 00 00  00 00 00 00 00 00  00 00"), vlv80, &ok);
  EXPECT_FALSE(ok);  // not an older version
  // An accidental byte of 3 is outside the range the converter accepts, so the read throws instead
  // of returning false.
  EXPECT_THROW(ReadV6(Hex("3C 03 04 00 00 FF 00 00  00 00 00 00 00 00  00 00"), vlv60), std::exception);
}

// The twenty-byte form adds the fields the 16-byte form lacks: the position in the tuplet, bar
// number, position in bar and the link list, which here holds one backward tie to note 3.
TEST(NoteRecordV6, TwentyByteRecordWithLinks)
{
  tNote note;
  note.SetTone(61);
  note.AbsoluteAccidental().SetCode(-1);
  note.SetRhythmProperties(nvQuarter, ntTriplet, false);
  note.SetPosInTuplet(2);
  note.SetAccentuation(100);
  note.SetLastInBlockChord(true);
  note.SetBarNum(2);
  note.SetPositionInBar(1120);
  note.NoteLinkList().SetTiedNotePrevIndex(3);
  const QByteArray bytes = Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV6(note, s, vlv80in60, false); });
  EXPECT_EQ(bytes, Hex("3D FF 04 02 00 FF 64  08 00  02 00  60 04 00 00  02  03 00 00 00"
                       "01 00 00 00  01 02 03 00 00 00 00"));

  const auto back = ReadV6(bytes, vlv80in60);
  EXPECT_EQ(back->Tone(), 61);
  EXPECT_EQ(back->AbsoluteAccidental().Code(), -1);
  EXPECT_EQ(back->NoteType(), ntTriplet);
  EXPECT_EQ(back->PosInTuplet(), 2);
  EXPECT_EQ(back->Accentuation(), 100);
  EXPECT_EQ(back->BarNum(), 2);
  EXPECT_EQ(back->PositionInBar(), 1120);
  EXPECT_TRUE(back->LastInBlockChord());
  ASSERT_EQ(back->NoteLinkList().Count(), 1);
  EXPECT_EQ(back->NoteLinkList().GetTiedNotePrevIndex(), 3);

  // A rest keeps its stored tone in this form.
  const auto rest =
      ReadV6(Hex("3C 00 04 00 00 FF 00  01 00  00 00  00 00 00 00  FF  FE FF FF FF  00 00 00 00"), vlv80in60);
  // In the 16-byte form a rest's tone reads as -1, but this form keeps the 60 from the record.
  EXPECT_TRUE(rest->IsRest());
  EXPECT_EQ(rest->StoredTone(), 60);
}

TEST(NoteRecordV6, TwentyByteRecordRefusesUnknownCodes)
{
  struct tCase
  {
    const char* Bytes;
    const char* Message;
  };
  // Each case changes one field of an otherwise valid twenty-byte rest to a code without meaning.
  // The reader throws eUnsupportedFeature, and the test requires the exact message naming that
  // field.
  const tCase cases[] = {
      {"3C 00 08 00 00 FF 00  00 00  00 00  00 00 00 00  FF  FE FF FF FF  00 00 00 00",
       "tNote.SetAsNoteV8: Unsupported value of NoteValue"},
      {"3C 00 04 05 00 FF 00  00 00  00 00  00 00 00 00  FF  FE FF FF FF  00 00 00 00",
       "tNote.SetAsNoteV8: Unsupported value of NoteType"},
      {"3C 00 04 00 15 FF 00  00 00  00 00  00 00 00 00  FF  FE FF FF FF  00 00 00 00",
       "tNote.SetAsNoteV8: Unsupported value of ChordQuality"},
      {"3C 00 04 00 00 FF 00  80 00  00 00  00 00 00 00  FF  FE FF FF FF  00 00 00 00",
       "tNote.SetAsNoteV8: Unsupported Option"},
  };
  for (const tCase& c : cases) {
    try {
      ReadV6(Hex(c.Bytes), vlv80in60);
      ADD_FAILURE() << "no exception for " << c.Message;
    } catch (const eUnsupportedFeature& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(NoteRecordV8, MonophonicMelodyNote)
{
  // A monophonic voice with pitch, note value, velocity and stem direction: each option enables
  // one field, and the flag word says which optional parts this note actually carries.
  const tVoiceIncludedValuesV8 options{vivNotesMonophonic, vivNoteHasPitch, vivNoteHasNotevalue, vivNoteHasVelocity,
                                       vivStemDirection};
  tNote previous;
  tNote note;
  note.SetTone(66);
  note.AbsoluteAccidental().SetCode(-1);
  note.SetRhythmProperties(nvEighth, ntDotted, false);
  note.SetAccentuation(90);
  note.SetBeamLeftCount(1);
  note.SetBeamRightCount(2);
  note.SetStemDirection(tStemDirection::sdUp);
  previous.NoteLinkList().SetTiedNoteNext(&note, true, false);
  // Tied: bit 6 and no link list; beams: bit 7 and the beam byte; stem up: bit 3.
  const QByteArray bytes = Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV8(note, s, vlv80, options); });
  EXPECT_EQ(bytes, Hex("C8 00  42 FF  15  5A  12"));

  bool unknown = false;
  const auto back = ReadV8(bytes, options, unknown);
  EXPECT_FALSE(unknown);
  EXPECT_EQ(back->Tone(), 66);
  EXPECT_EQ(back->AbsoluteAccidental().Value(), -1);
  EXPECT_EQ(back->NoteValue(), nvEighth);
  EXPECT_EQ(back->NoteType(), ntDotted);
  EXPECT_EQ(back->Accentuation(), 90);
  EXPECT_EQ(back->BeamLeftCount(), 1);
  EXPECT_EQ(back->BeamRightCount(), 2);
  EXPECT_EQ(back->StemDirection(), tStemDirection::sdUp);
  // The voice ties the note to the one before it.
  EXPECT_EQ(back->NoteLinkList().GetTiedNotePrevIndex(), -1);
  EXPECT_FALSE(back->IsTiedBackward());
  ExpectShortReadsFail(bytes, options);

  // With automatic beaming no beam byte is stored; a slur end stores the slur alone.
  const tVoiceIncludedValuesV8 autoBeams = options + tVoiceIncludedValuesV8{vivAutoBeaming};
  tNote slurStart;
  slurStart.SetNoteIndex(4);
  note.SetNoteIndex(5);
  // A slur from note 4 to note 5; UpdateNoteIndexes is called after the pair is made so the link
  // carries the notes' indexes when written.
  tNoteLinkList::CreateNoteLinkPairs(&slurStart, &note, tNoteLinkType::tstSlur, tNotationPlacement::npBelow);
  note.NoteLinkList().UpdateNoteIndexes();
  EXPECT_EQ(Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV8(note, s, vlv80, autoBeams); }),
            Hex("48 02  42 FF  15  5A  01 33 01"));
}

TEST(NoteRecordV8, ChordSymbols)
{
  const tVoiceIncludedValuesV8 options{vivNoteHasPitch, vivNoteHasNotevalue, vivNoteHasChordQuality,
                                       vivNotesHasBlockChords};
  // C/E: written with the bass as tone, then the quality, the root and its accidental.
  tNote slash;
  slash.SetTone(60);
  slash.SetRhythmProperties(nvWhole, ntNormal, false);
  slash.SetChordQuality(cqMaj);
  slash.SetChordBassTone(64);
  slash.SetBarNum(3);
  const QByteArray slashBytes =
      Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV8(slash, s, vlv80, options); });
  EXPECT_EQ(slashBytes, Hex("00 00  40 00  08  03 00 00 00  01 3C 00"));
  bool unknown = false;
  const auto slashBack = ReadV8(slashBytes, options, unknown);
  EXPECT_EQ(slashBack->Tone(), 64);
  EXPECT_EQ(slashBack->ChordRootTone(), 60);
  EXPECT_TRUE(slashBack->IsSlashChord());
  EXPECT_EQ(slashBack->ChordQuality(), cqMaj);
  EXPECT_EQ(slashBack->BarNum(), 3);

  // B flat 7 without a separate bass: root -1, the accidental of the chord's own tone.
  tNote plain;
  plain.SetTone(70);
  plain.AbsoluteAccidental().SetCode(1);
  plain.SetRhythmProperties(nvWhole, ntNormal, false);
  plain.SetChordQuality(cq7);
  const QByteArray plainBytes =
      Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV8(plain, s, vlv80, options); });
  EXPECT_EQ(plainBytes, Hex("00 00  46 01  08  00 00 00 00  07 FF 01"));
  const auto plainBack = ReadV8(plainBytes, options, unknown);
  EXPECT_FALSE(plainBack->IsSlashChord());
  EXPECT_EQ(plainBack->Tone(), 70);
  EXPECT_EQ(plainBack->AbsoluteAccidental().Value(), 1);
  EXPECT_EQ(plainBack->ChordQuality(), cq7);

  // A quality this version does not know is unknown data and leaves the quality as it was.
  const auto future = ReadV8(Hex("00 00  46 01  08  00 00 00 00  30 FF 01"), options, unknown);
  EXPECT_TRUE(unknown);
  EXPECT_EQ(future->ChordQuality(), cqNone);
  ExpectShortReadsFail(slashBytes, options);
}

TEST(NoteRecordV8, PolyphonicNoteWithLinkHeadStyleAndLabel)
{
  const tVoiceIncludedValuesV8 options{vivNoteHasPitch, vivNoteHasNotevalue, vivStemDirection};
  tNote note;
  note.SetTone(67);
  note.SetRhythmProperties(nvQuarter, ntNormal, false);
  note.SetStemDirection(tStemDirection::sdDown);
  note.SetHeadStyle(tNoteHeadStyle::nsCross);
  note.SetBarNum(1);
  note.SetPositionInBar(840);
  note.SetNoteIndex(10);
  // A stop item pointing at note 7 from note 10 is read back as a relative index, 7 - 10 = -3.
  note.NoteLinkList().CreateAddStopItem(tNoteLinkType::tstSlur, 7);
  note.SetNoteLabel("Hi", tLabelStyle::lsCorrect, tVerticalAlignment::vaBottom, tHorizontalAlignment::haCenter);
  const QByteArray bytes = Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV8(note, s, vlv80, options); });
  // Flags: stem down (bits 3, 4), head style (5), links (9), label (13).
  EXPECT_EQ(bytes, Hex("38 22  43 00  06  01 00 48 03  01 13 03  03  05 91 02 00 48 69"));

  bool unknown = false;
  const auto back = ReadV8(bytes, options, unknown);
  EXPECT_FALSE(unknown);
  EXPECT_EQ(back->Tone(), 67);
  EXPECT_EQ(back->StemDirection(), tStemDirection::sdDown);
  EXPECT_EQ(back->HeadStyle(), tNoteHeadStyle::nsCross);
  EXPECT_EQ(back->PositionInBar(), 840);
  ASSERT_EQ(back->NoteLinkList().Count(), 1);
  EXPECT_EQ(back->NoteLinkList()[0]->LinkType(), tNoteLinkType::tstSlur);
  EXPECT_EQ(back->NoteLinkList()[0]->NoteIndex, -3);
  ASSERT_NE(back->NoteLabel(), nullptr);
  EXPECT_EQ(back->NoteLabel()->Caption(), "Hi");
  EXPECT_EQ(back->NoteLabel()->Style(), tLabelStyle::lsCorrect);
  ExpectShortReadsFail(bytes, options);

  // In a voice of block chords no links are stored.
  const tVoiceIncludedValuesV8 chords = options + tVoiceIncludedValuesV8{vivNotesHasBlockChords};
  EXPECT_EQ(Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV8(note, s, vlv80, chords); }),
            Hex("38 20  43 00  06  01 00 48 03  03  05 91 02 00 48 69"));
}

TEST(NoteRecordV8, RestsUnpitchedNotesAndReadingOnlyContent)
{
  bool unknown = false;
  // Without pitches in the voice a note is unpitched and a rest has no tone.
  const auto percussive = ReadV8(Hex("00 00"), {}, unknown);
  EXPECT_TRUE(percussive->IsPercussive());
  EXPECT_EQ(percussive->NoteValue(), nvWhole);
  const auto rest = ReadV8(Hex("01 00"), {vivNoteHasPitch}, unknown);
  EXPECT_TRUE(rest->IsRest());
  EXPECT_EQ(rest->StoredTone(), -1);
  EXPECT_FALSE(rest->IsPercussive());

  // Reserved flag bits: bit 2 carries a 16-bit value, bit 10 nothing, bit 14 a tag list; the
  // voice's extra byte and 32-bit value follow the chord fields.
  const tVoiceIncludedValuesV8 extra{vivNoteHasByte, vivNoteHasCardinal};
  const QByteArray reserved = Hex("04 44  AA BB  CC  DD DD DD DD  00 00");
  const auto skipped = ReadV8(reserved, extra, unknown);
  EXPECT_TRUE(unknown);
  EXPECT_TRUE(skipped->IsPercussive());
  ExpectShortReadsFail(reserved, extra);

  // Bit 10 has no payload, so the tone that follows still reads as 60 while unknown is set.
  const auto bit10 = ReadV8(Hex("00 04  3C 00"), {vivNoteHasPitch}, unknown);
  EXPECT_TRUE(unknown);
  EXPECT_EQ(bit10->Tone(), 60);

  // Articulation marks (read only): one accent.
  const auto marked = ReadV8(Hex("00 10  01 01"), {}, unknown);
  EXPECT_FALSE(unknown);
  ASSERT_EQ(marked->NoteArticulationList().Count(), 1);
  EXPECT_EQ(marked->NoteArticulationList()[0]->ArticulationType.MarkType, tNoteMarkType::natAccent);

  // Beam counts beyond the nibbles' meaning are stored and reported.
  const auto beams = ReadV8(Hex("80 00  14"), {vivNotesMonophonic}, unknown);
  EXPECT_TRUE(unknown);
  EXPECT_EQ(beams->BeamLeftCount(), 1);
  EXPECT_EQ(beams->BeamRightCount(), 4);

  // An unknown note-value byte and head style are reported.
  const auto codes = ReadV8(Hex("20 00  25  07"), {vivNoteHasNotevalue, vivNotesMonophonic}, unknown);
  EXPECT_TRUE(unknown);
  EXPECT_EQ(codes->NoteValue(), nvEighth);
}

TEST(NoteRecordV8, RestsAndPickupsRoundTrip)
{
  // A rest with the pickup, RSnip and last-in-block-chord flags round-trips through the flag word
  // and the value byte alone.
  const tVoiceIncludedValuesV8 options{vivNoteHasPitch, vivNoteHasNotevalue, vivNotesMonophonic};
  tNote rest;
  rest.SetRhythmProperties(nvHalf, ntNormal, true);
  rest.SetOption(tNoteOption::opPickupRest, true);
  rest.SetOption(tNoteOption::opRSnip, true);
  rest.SetLastInBlockChord(true);
  const QByteArray bytes = Bytes([&](QIODevice& s) { return tNoteRecords::WriteStreamV8(rest, s, vlv80, options); });
  // A rest has no stem and no pitch fields.
  EXPECT_EQ(bytes, Hex("03 09  07"));
  bool unknown = false;
  const auto back = ReadV8(bytes, options, unknown);
  EXPECT_TRUE(back->IsRest());
  EXPECT_TRUE(back->GetOption(tNoteOption::opPickupRest));
  EXPECT_TRUE(back->GetOption(tNoteOption::opRSnip));
  EXPECT_TRUE(back->LastInBlockChord());
  EXPECT_EQ(back->NoteValue(), nvHalf);
}
