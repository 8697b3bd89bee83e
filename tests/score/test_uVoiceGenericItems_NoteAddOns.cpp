/*
 * Tests the per-note add-on data of a voice: marking bits and evaluation nibbles turned into and
 * out of byte arrays, written as tagged stream records, and read back by tag id. The fixture gives
 * the voice id 5 and a lookup callback that resolves only that id. Read wraps a payload in a
 * read-only buffer, calls the stream reader and can report how far the buffer position moved. This
 * lets each test check both what reached the notes and how much of the payload was consumed.
 */
#include "score/uVoiceGenericItems.h"

#include "score/kvScoreTestEnv.h"
#include "support/kvTempRoot.h"

#include <QBuffer>
#include <gtest/gtest.h>

using enum tNoteEvaluation;
using enum tNotesAddonType;

namespace {

class tNoteAddOnsTest : public tStaffVoiceTest
{
protected:
  void SetUp() override
  {
    tStaffVoiceTest::SetUp();
    fVoice->SetVoiceId(5);
    // Any other id yields null, which is what makes a record for voice 7 count as unknown below.
    fLookup = [this](int32_t aId) -> tVoiceStaff* { return aId == 5 ? fVoice.get() : nullptr; };
  }
  void Notes(int aCount)
  {
    fVoice->BeginUpdate();
    for (int i = 0; i < aCount; ++i)
      Mono(60 + i, tNoteValue::nvEighth);
    fVoice->EndUpdate();
  }
  // aConsumed receives the buffer position after the read: the payload size when the record was
  // skipped or applied, 0 when it was left untouched.
  bool Read(int aTag, const QByteArray& aPayload, bool& aUnknown, int64_t* aConsumed = nullptr)
  {
    QBuffer buffer;
    buffer.setData(aPayload);
    buffer.open(QIODevice::ReadOnly);
    const bool ok = tNotesAddOnData::ReadStreamVoice(buffer, tVoiceListVersion::vlv80, aTag, aUnknown, fLookup);
    if (aConsumed)
      *aConsumed = buffer.pos();
    return ok;
  }
  std::vector<tNoteEvaluation> Evaluations() const
  {
    std::vector<tNoteEvaluation> result;
    for (const tNote* note : *fVoice)
      result.push_back(note->Evaluation());
    return result;
  }

  tGetVoiceFromVoiceIdCallback fLookup;
};

}  // namespace

TEST_F(tNoteAddOnsTest, MarkingBitsPerNote)
{
  Notes(8);
  (*fVoice)[0]->SetMarked(true);
  (*fVoice)[7]->SetMarked(true);
  QByteArray bytes;
  // One bit per note, low bit first: notes 0 and 7 set bits 0x01 and 0x80, giving 0x81.
  tNotesAddOnData::GetDataNoteMarkings(*fVoice, bytes);
  EXPECT_EQ(bytes, Hex("81"));

  Mono(70);
  (*fVoice)[8]->SetMarked(true);
  tNotesAddOnData::GetDataNoteMarkings(*fVoice, bytes);
  // A ninth note needs a second byte, and its mark lands in that byte's low bit.
  EXPECT_EQ(bytes, Hex("81 01"));

  for (tNote* note : *fVoice)
    note->SetMarked(false);
  // Nine notes need exactly two bytes, so this length is accepted.
  EXPECT_TRUE(tNotesAddOnData::SetDataNoteMarkings(*fVoice, Hex("81 01")));
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ((*fVoice)[i]->Marked(), i == 0 || i == 7 || i == 8) << i;

  // Data of another length changes nothing.
  EXPECT_FALSE(tNotesAddOnData::SetDataNoteMarkings(*fVoice, Hex("00")));
  // Both wrong lengths are refused as a whole, so the marks read before survive, as note 7 shows.
  EXPECT_FALSE(tNotesAddOnData::SetDataNoteMarkings(*fVoice, Hex("00 00 00")));
  EXPECT_TRUE((*fVoice)[7]->Marked());
}

TEST_F(tNoteAddOnsTest, EvaluationNibblesPerNote)
{
  Notes(3);
  (*fVoice)[0]->SetEvaluation(neCorrect);
  (*fVoice)[1]->SetEvaluation(neWrong);
  QByteArray bytes;
  tNotesAddOnData::GetDataEvaluation(*fVoice, bytes);
  // One nibble per note, earlier note in the low nibble, so three notes take two bytes and the
  // last high nibble stays 0.
  EXPECT_EQ(bytes, Hex("78 00"));
  // Evaluation alone forms the set because no note is marked.
  EXPECT_EQ(tNotesAddOnData::GetVoiceAddOns(*fVoice), tNotesAddonTypeSet{naoEvaluation});

  // Stored codes 1..6 are late, early, high, low, too high, too low.
  EXPECT_TRUE(tNotesAddOnData::SetDataEvaluation(*fVoice, Hex("21 03")));
  // Traced: 0x21 gives note 0 code 1 and note 1 code 2; 0x03 gives note 2 code 3.
  EXPECT_EQ(Evaluations(), (std::vector<tNoteEvaluation>{neLate, neEarly, neHigh}));
}

TEST_F(tNoteAddOnsTest, AVoiceWithoutAddOnsWritesNoTag)
{
  Notes(3);
  EXPECT_EQ(tNotesAddOnData::GetVoiceAddOns(*fVoice), tNotesAddonTypeSet());
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  tAddValueTagStreamer tags;
  tags.BeginWriteTags(out);
  EXPECT_EQ(tNotesAddOnData::WriteStreamVoice(out, tVoiceListVersion::vlv80, tags, *fVoice,
                                              tNotesAddOnData::GetVoiceAddOns(*fVoice)),
            0);
  tags.EndWriteTags();
  // The leading little-endian 16-bit value counts the records, here none.
  EXPECT_EQ(out.data(), Hex("00 00"));
}

TEST_F(tNoteAddOnsTest, TagsFollowTheHandBuiltLayout)
{
  Notes(3);
  (*fVoice)[1]->SetMarked(true);
  (*fVoice)[0]->SetEvaluation(neCorrect);
  (*fVoice)[2]->SetEvaluation(neLow);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  tAddValueTagStreamer tags;
  tags.BeginWriteTags(out);
  const int n = tNotesAddOnData::WriteStreamVoice(out, tVoiceListVersion::vlv80, tags, *fVoice,
                                                  tNotesAddOnData::GetVoiceAddOns(*fVoice));
  tags.EndWriteTags();
  // Marking tag 0x105 (4 bytes: voice 5, one data byte), evaluation tag 0x106 (5 bytes).
  EXPECT_EQ(out.data(), Hex("02 00  04 00 50 10  05 01 00 02  05 00 60 10  05 02 00 08 04"));
  // The returned size excludes the two-byte record count.
  EXPECT_EQ(n, out.data().size() - 2);

  QBuffer none;
  none.open(QIODevice::WriteOnly);
  // This version writes nothing, even with both add-ons requested.
  EXPECT_EQ(
      tNotesAddOnData::WriteStreamVoice(none, tVoiceListVersion::vlv80in60, tags, *fVoice, {naoMarking, naoEvaluation}),
      0);
  EXPECT_TRUE(none.data().isEmpty());

  // Read back onto a voice without marks and evaluations.
  (*fVoice)[1]->SetMarked(false);
  for (tNote* note : *fVoice)
    note->SetEvaluation(neNotEvaluated);
  bool unknown = false;
  // Each payload is the voice id byte, a 16-bit little-endian data length, then the data.
  ASSERT_TRUE(Read(0x105, Hex("05 01 00 02"), unknown));
  ASSERT_TRUE(Read(0x106, Hex("05 02 00 08 04"), unknown));
  EXPECT_FALSE(unknown);
  EXPECT_TRUE((*fVoice)[1]->Marked());
  EXPECT_EQ(Evaluations(), (std::vector<tNoteEvaluation>{neCorrect, neNotEvaluated, neLow}));
}

TEST_F(tNoteAddOnsTest, DataThatDoesNotFitIsReportedAndTheReadGoesOn)
{
  Notes(3);
  (*fVoice)[2]->SetEvaluation(neWrong);
  (*fVoice)[0]->SetMarked(true);
  struct tCase
  {
    const char* Name;
    int Tag;
    const char* Payload;
    std::vector<tNoteEvaluation> Evaluations;
    bool Marked0;
  };
  // Every payload has a consistent length, so the read succeeds, consumes it whole and flags the
  // data as unknown. Only the content differs: an unusable code still lets the other nibbles
  // apply, a short run keeps the remaining notes, a wrong-length mark block and an unresolved
  // voice change nothing.
  const tCase cases[] = {
      {"a stored evaluation 12", 0x106, "05 02 00 C8 08", {neCorrect, neNotEvaluated, neCorrect}, true},
      {"evaluations that end early", 0x106, "05 01 00 78", {neCorrect, neWrong, neWrong}, true},
      {"marks of the wrong length", 0x105, "05 02 00 00 00", {neNotEvaluated, neNotEvaluated, neWrong}, true},
      {"a voice the score does not have", 0x106, "07 02 00 88 08", {neNotEvaluated, neNotEvaluated, neWrong}, true},
  };
  for (const auto& c : cases) {
    // Evaluations are reset per case so the cases stay independent. Marks are not reset, which is
    // why note 0 must stay marked throughout.
    for (int i = 0; i < 3; ++i)
      (*fVoice)[i]->SetEvaluation(i == 2 ? neWrong : neNotEvaluated);
    bool unknown = false;
    int64_t consumed = 0;
    EXPECT_TRUE(Read(c.Tag, Hex(c.Payload), unknown, &consumed)) << c.Name;
    EXPECT_TRUE(unknown) << c.Name;
    EXPECT_EQ(consumed, Hex(c.Payload).size()) << c.Name;
    EXPECT_EQ(Evaluations(), c.Evaluations) << c.Name;
    EXPECT_EQ((*fVoice)[0]->Marked(), c.Marked0) << c.Name;
  }
}

TEST_F(tNoteAddOnsTest, ShortPayloadsFailAndApplyNothing)
{
  Notes(3);
  const QByteArray payload = Hex("05 02 00 88 08");
  // Every prefix, the empty one included, must fail before any evaluation is written.
  for (int cut = 0; cut < payload.size(); ++cut) {
    bool unknown = false;
    EXPECT_FALSE(Read(0x106, payload.left(cut), unknown)) << cut;
    EXPECT_EQ(Evaluations(), (std::vector<tNoteEvaluation>{neNotEvaluated, neNotEvaluated, neNotEvaluated})) << cut;
  }
}

TEST_F(tNoteAddOnsTest, TagIds)
{
  tGenericNoteAddOnTypeV8 type;
  for (int tag = 0x100; tag <= 0x106; ++tag) {
    EXPECT_TRUE(tNotesAddOnData::SupportsTag(tag)) << tag;
    ASSERT_TRUE(tNotesAddOnData::IsValidNoteAddOnTypeV8(tag, type));
    // The type ordinal is the tag's offset from 0x100.
    EXPECT_EQ(Ord(type), tag - 0x100);
  }
  for (int tag : {0x0FF, 0x107, 0x205, 0x301, 0x005})
    EXPECT_FALSE(tNotesAddOnData::SupportsTag(tag)) << tag;

  tNotesAddonType addOn;
  EXPECT_TRUE(tNotesAddOnData::TagIdToNotesAddOn(0x105, addOn));
  EXPECT_EQ(addOn, naoMarking);
  EXPECT_TRUE(tNotesAddOnData::TagIdToNotesAddOn(0x106, addOn));
  EXPECT_EQ(addOn, naoEvaluation);
  EXPECT_FALSE(tNotesAddOnData::TagIdToNotesAddOn(0x103, addOn));
  // A supported tag that is not a note add-on also resets the output to naoNotSet.
  EXPECT_EQ(addOn, naoNotSet);

  // Accepted ids the note add-ons do not read: nothing is consumed.
  for (int tag : {0x100, 0x103, 0x104}) {
    bool unknown = false;
    int64_t consumed = -1;
    EXPECT_TRUE(Read(tag, Hex("05 01 00 02"), unknown, &consumed)) << tag;
    EXPECT_TRUE(unknown);
    // A true result with nothing consumed leaves the payload for the caller to skip.
    EXPECT_EQ(consumed, 0);
  }
}
