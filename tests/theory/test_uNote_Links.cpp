/*
 * Tests note links (ties, slurs and beams) held by each note's tNoteLinkList. Linking and
 * unlinking keep both notes' lists in step, and destroying a note removes the links that point to
 * it. Walking a chain gathers all of its notes in order. The binary record is tested in two forms:
 * cV80 writes only stop links, with compact relative indexes, and cV80in60 writes full fixed-size
 * fields. At gives a note its index in the voice, and UpdateNoteIndexes turns that index into the
 * link's NoteIndex before writing.
 */
#include "theory/uNote.h"

#include "support/kvRecordingAnalytics.h"
#include "support/kvTempRoot.h"
#include "theory/uExSetupDataV6.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using enum tNoteLinkType;
using enum tNoteLinkMode;
constexpr auto cV80 = tVoiceListVersion::vlv80;
constexpr auto cV80in60 = tVoiceListVersion::vlv80in60;

// A note at an index of its voice.
std::unique_ptr<tNote> At(int aIndex)
{
  // The index set here is what UpdateNoteIndexes reads when it stores link indexes for writing.
  auto n = std::make_unique<tNote>();
  n->SetNoteIndex(aIndex);
  return n;
}

QByteArray WrittenList(const tNote& aNote, tVoiceListVersion aVersion, tNoteLinkTypes aTypes)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // The returned count must equal the bytes that reached the buffer.
  const int n = aNote.NoteLinkList().WriteStream(buffer, aVersion, aTypes);
  EXPECT_EQ(n, buffer.size());
  return buffer.data();
}

}  // namespace

TEST(NoteLinks, TyingKeepsBothEndsConsistent)
{
  tNote a, b, c;
  a.NoteLinkList().SetTiedNoteNext(&b, true, false);
  EXPECT_EQ(a.NoteLinkList().TiedNextNote(), &b);
  EXPECT_EQ(b.NoteLinkList().TiedPrevNote(), &a);
  // Tying to the same note again adds no second link on either note.
  a.NoteLinkList().SetTiedNoteNext(&b, true, false);  // again: nothing changes
  EXPECT_EQ(a.NoteLinkList().Count(), 1);
  EXPECT_EQ(b.NoteLinkList().Count(), 1);

  // Tying a to c drops b's link back to a.
  a.NoteLinkList().SetTiedNoteNext(&c, true, false);
  EXPECT_EQ(b.NoteLinkList().Count(), 0);
  EXPECT_EQ(c.NoteLinkList().TiedPrevNote(), &a);

  // Clearing c's backward tie also removes a's forward link.
  c.NoteLinkList().SetTiedNotePrev(nullptr, true, false);
  EXPECT_EQ(c.NoteLinkList().Count(), 0);
  EXPECT_EQ(a.NoteLinkList().Count(), 0);

  a.NoteLinkList().SetTiedNoteNext(&b, true, false);
  // Here only a loses its link; b still points back to a.
  a.NoteLinkList().SetTiedNoteNext(nullptr, true, false);  // only this end
  EXPECT_EQ(a.NoteLinkList().Count(), 0);
  EXPECT_EQ(b.NoteLinkList().TiedPrevNote(), &a);

  // Repointing b's backward tie to c also gives c a forward tie to b.
  b.NoteLinkList().SetTiedNotePrev(&c, true, true);  // repoints and ties c forward
  EXPECT_EQ(c.NoteLinkList().TiedNextNote(), &b);
  EXPECT_TRUE(b.NoteLinkList().TiedPrev(false)->NoteDestroyed);
}

TEST(NoteLinks, DestroyingANoteRemovesTheLinksToIt)
{
  tNote a, c;
  auto b = std::make_unique<tNote>();
  a.NoteLinkList().SetTiedNoteNext(b.get(), true, false);
  tNoteLinkList::CreateNoteLinkPairs(b.get(), &c, tstSlur, tNotationPlacement::npBelow);
  // Destroying b removes a's tie and c's slur, leaving both lists empty.
  b.reset();
  EXPECT_FALSE(a.IsTied());
  EXPECT_EQ(a.NoteLinkList().Count(), 0);
  EXPECT_EQ(c.NoteLinkList().Count(), 0);

  // A one-sided link to a note that is gone is never followed.
  tNote d;
  auto e = std::make_unique<tNote>();
  // The link is added only on d, with no matching link on e.
  d.NoteLinkList().CreateAddItem(tstBeam, tsmStart, e.get(), tNotationPlacement::npNone);
  e.reset();
  // The link to the destroyed note is skipped rather than followed, so the beam walk finds
  // nothing.
  EXPECT_TRUE(d.NoteLinkList().GetLinkedNoteArray(tstBeam).empty());
  // A link whose note is gone gets the index -1.
  d.NoteLinkList().UpdateNoteIndexes();
  EXPECT_EQ(d.NoteLinkList()[0]->NoteIndex, -1);
  d.NoteLinkList().ClearLinks();
  EXPECT_EQ(d.NoteLinkList().Count(), 0);
}

TEST(NoteLinks, StoredTieIndexes)
{
  tNote a;
  // With no tie back, the stored index is -2.
  EXPECT_EQ(a.NoteLinkList().GetTiedNotePrevIndex(), -2);
  a.NoteLinkList().SetTiedNotePrevIndex(-1);
  EXPECT_EQ(a.NoteLinkList().GetTiedNotePrevIndex(), -1);
  // A stored index of -1 alone does not make the note tied backward.
  EXPECT_FALSE(a.IsTiedBackward());

  tNote b;
  b.NoteLinkList().SetTiedNoteNext(&a, true, false);
  EXPECT_TRUE(a.IsTiedBackward());
  // Setting -2 removes the real tie as well, so b is no longer tied.
  a.NoteLinkList().SetTiedNotePrevIndex(-2);
  EXPECT_EQ(a.NoteLinkList().GetTiedNotePrevIndex(), -2);
  EXPECT_FALSE(b.IsTied());

  EXPECT_FALSE(a.NoteLinkList().HasXmlTiesStartMark());
  // The XML start mark gives no tied-next note.
  a.NoteLinkList().SetXmlTieStartMark();
  EXPECT_TRUE(a.NoteLinkList().HasXmlTiesStartMark());
  EXPECT_EQ(a.NoteLinkList().TiedNextNote(), nullptr);
}

TEST(NoteLinks, ChainsAndQueries)
{
  tNote a, b, c, lone;
  tNoteLinkList::CreateNoteLinkPairs(&a, &b, tstSlur, tNotationPlacement::npAbove);
  tNoteLinkList::CreateNoteLinkPairs(&b, &c, tstSlur, tNotationPlacement::npAbove);
  // Starting from the middle or from the end returns the whole chain in order.
  EXPECT_EQ(b.NoteLinkList().GetLinkedNoteArray(tstSlur), (std::vector<tNote*>{&a, &b, &c}));
  EXPECT_EQ(c.NoteLinkList().GetLinkedNoteArray(tstSlur), (std::vector<tNote*>{&a, &b, &c}));
  EXPECT_TRUE(b.NoteLinkList().GetLinkedNoteArray(tstBeam).empty());
  EXPECT_TRUE(lone.NoteLinkList().GetLinkedNoteArray(tstSlur).empty());
  EXPECT_TRUE(b.NoteLinkList().HasSlurs());
  EXPECT_FALSE(a.NoteLinkList().HasSlurs());
  EXPECT_EQ(b.NoteLinkList().CountTypes({tstSlur, tstTie}, false), 2);
  EXPECT_EQ(b.NoteLinkList().CountTypes({tstSlur}, true), 1);

  // The first call swaps the slur start's target from c to lone. The second finds no link to c and
  // returns false.
  EXPECT_TRUE(b.NoteLinkList().UpdateNoteLinkedItem(tstSlur, tsmStart, &c, &lone));
  EXPECT_FALSE(b.NoteLinkList().UpdateNoteLinkedItem(tstSlur, tsmStart, &c, &lone));
  EXPECT_FALSE(b.NoteLinkList().UpdateNoteLinkedItem(tstBeam, tsmStart, &lone, &c));
  EXPECT_EQ(b.NoteLinkList().RemoveLinksToNote(&lone), 1);
  // Clearing b's backward slur also removes the matching link on a.
  b.NoteLinkList().ClearLinkPrev(tstSlur, true);
  EXPECT_EQ(a.NoteLinkList().Count(), 0);
  EXPECT_EQ(b.NoteLinkList().Count(), 0);
  c.NoteLinkList().ClearLinks();

  // A damaged circular chain ends instead of running forever.
  tNote x, y;
  tNoteLinkList::CreateNoteLinkPairs(&x, &y, tstBeam, tNotationPlacement::npNone);
  tNoteLinkList::CreateNoteLinkPairs(&y, &x, tstBeam, tNotationPlacement::npNone);
  // The walk stops after two notes instead of looping around x and y.
  EXPECT_EQ(x.NoteLinkList().GetLinkedNoteArray(tstBeam).size(), 2u);
}

TEST(NoteLinks, DuplicateLinksAreReportedAndCopiesHaveNoNotes)
{
  tNote a, b;
  a.NoteLinkList().CreateAddItem(tstTie, tsmStart, &b, tNotationPlacement::npNone);
  // A second tie start (one without a note) is added to the same note on purpose.
  a.NoteLinkList().CreateAddItem(tstTie, tsmStart, nullptr, tNotationPlacement::npNone);
  tRecordingAnalytics analytics;
  EXPECT_EQ(a.NoteLinkList().TiedNextNote(), &b);
  EXPECT_EQ(a.NoteLinkList().TiedNext(false)->Note(), &b);
  // Across both queries the duplicate is reported once, and b is still returned.
  ASSERT_EQ(analytics.Count(), 1);
  EXPECT_EQ(analytics.Last().Info.Message.Text,
            QStringLiteral("duplicate found Index:1 (2) NoteLinkType:tstTie NoteLinkMode:tsmStart"));

  tNoteLink stop(&b, tstBeam, tsmStop, &a, tNotationPlacement::npBelow);
  stop.SetData(3);
  // The new start link copies placement and data from the stop link and takes the given index, 4.
  tNoteLink* start = a.NoteLinkList().CreateAddMatchingStartItem(stop, 4);
  EXPECT_EQ(start->LinkMode(), tsmStart);
  EXPECT_EQ(start->Placement(), tNotationPlacement::npBelow);
  EXPECT_EQ(start->Data(), 3);
  EXPECT_EQ(start->NoteIndex, 4);

  tNote copy;
  // Assign copies type, mode and NoteIndex but not the data or the target note. Every copy belongs
  // to the receiving note.
  copy.NoteLinkList().Assign(a.NoteLinkList());
  ASSERT_EQ(copy.NoteLinkList().Count(), 3);
  EXPECT_EQ(copy.NoteLinkList()[2]->LinkType(), tstBeam);
  EXPECT_EQ(copy.NoteLinkList()[2]->NoteIndex, 4);
  EXPECT_EQ(copy.NoteLinkList()[2]->Data(), 0);
  EXPECT_EQ(copy.NoteLinkList()[0]->Note(), nullptr);
  EXPECT_EQ(copy.NoteLinkList()[0]->OwnerNote(), &copy);
}

TEST(NoteLinkRecord, CurrentFormWritesRelativeAndAbsoluteIndexes)
{
  struct tCase
  {
    int Owner;
    int Linked;
    tNoteLinkType Type;
    tNotationPlacement Placement;
    int Data;
    const char* Bytes;
  };
  using enum tNotationPlacement;
  // A backward distance that fits one byte is written as that byte. Otherwise the absolute index
  // is written as a little-endian u16, so 300 becomes 2C 01.
  const tCase cases[] = {
      {10, 7, tstTie, npNone, 0, "11 03"},          // relative: 10 - 7
      {10, 300, tstTie, npAbove, 0, "01 2C 01"},    // forward: absolute u16
      {300, 10, tstSlur, npBelow, 0, "23 0A 00"},   // 290 back: too far for a byte
      {10, 20, tstBeam, npNone, 2, "44 14 00 02"},  // beams carry one byte of data
      {10, 8, tstBeam, npNone, 0x102, "54 02 02"},  // only the low byte
      {5, 4, tstSlur, npBelow, 0, "33 01"},
  };
  for (const tCase& c : cases) {
    auto owner = At(c.Owner);
    auto linked = At(c.Linked);
    tNoteLink* link = owner->NoteLinkList().CreateAddItem(c.Type, tsmStop, linked.get(), c.Placement);
    link->SetData(c.Data);
    owner->NoteLinkList().UpdateNoteIndexes();
    // Each list starts with a one-byte link count, here 01.
    EXPECT_EQ(WrittenList(*owner, cV80, {c.Type}), Hex("01") + Hex(c.Bytes)) << c.Bytes;
  }

  // A tie stop that is not resolved to a note (stored index -1) is a difference of 11 from
  // note 10: written as a distance, it reads back as owner - 11 = -1 again.
  auto owner = At(10);
  owner->NoteLinkList().SetTiedNotePrevIndex(-1);
  const QByteArray written = WrittenList(*owner, cV80, {tstTie});
  // Going from 10 back to -1 is 11 steps, written as 0B.
  EXPECT_EQ(written, Hex("01 11 0B"));
  QByteArray bytes = written;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  tNote read;
  bool unknown = false;
  ASSERT_TRUE(read.NoteLinkList().ReadStream(in, cV80, unknown));
  ASSERT_EQ(read.NoteLinkList().Count(), 1);
  // A read link keeps its index relative to the owner, so -11 added to 10 gives -1 again.
  EXPECT_EQ(10 + read.NoteLinkList()[0]->NoteIndex, -1);
}

TEST(NoteLinkRecord, CurrentFormReadsStopLinksAndDropsUnknownOnes)
{
  // tie (relative 3); type 7; beam with a 2-byte extra class; slur below (relative 1).
  QByteArray bytes = Hex("04  11 03  07 05 00  84 05 00 AA BB  33 01");
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  tNote note;
  bool unknown = false;
  ASSERT_TRUE(note.NoteLinkList().ReadStream(buffer, cV80, unknown));
  // Two of the four links are unknown. They are skipped and flagged, and their bytes are still
  // consumed.
  EXPECT_TRUE(unknown);
  EXPECT_EQ(buffer.pos(), bytes.size());
  ASSERT_EQ(note.NoteLinkList().Count(), 2);
  const tNoteLink* tie = note.NoteLinkList()[0];
  EXPECT_EQ(tie->LinkType(), tstTie);
  EXPECT_EQ(tie->LinkMode(), tsmStop);
  EXPECT_EQ(tie->Placement(), tNotationPlacement::npAbove);
  // The relative distance 3 reads back as -3.
  EXPECT_EQ(tie->NoteIndex, -3);
  const tNoteLink* slur = note.NoteLinkList()[1];
  EXPECT_EQ(slur->LinkType(), tstSlur);
  EXPECT_EQ(slur->Placement(), tNotationPlacement::npBelow);
  EXPECT_EQ(slur->NoteIndex, -1);

  struct tCase
  {
    const char* Bytes;
    bool Ok;
    bool Unknown;
    int Kept;
  };
  // A case that is well formed but unknown is still ok: it is consumed and dropped. A cut or
  // missing byte makes the read fail.
  const tCase cases[] = {
      {"01 44 05 00 02", true, false, 1},  // beam with its data byte
      {"01 04 05 00", true, true, 0},      // beam without its data class
      {"01 41 05 00 09", true, true, 0},   // tie with a data byte it does not have
      {"01 11 00", true, true, 0},         // a distance of 0 would link the note to itself
      {"01 C1 05 00 01 02 03 04", true, true, 0},
      {"02 11 03 11", false, false, 1},  // second link cut
      {"01 44 05 00", false, false, 0},  // data byte missing
      {"", false, false, 0},
  };
  for (const tCase& c : cases) {
    QByteArray b = Hex(c.Bytes);
    QBuffer in(&b);
    in.open(QIODevice::ReadOnly);
    tNote n;
    bool u = false;
    EXPECT_EQ(n.NoteLinkList().ReadStream(in, cV80, u), c.Ok) << c.Bytes;
    EXPECT_EQ(u, c.Unknown) << c.Bytes;
    EXPECT_EQ(n.NoteLinkList().Count(), c.Kept) << c.Bytes;
    if (c.Ok) {
      // A successful read always consumes its whole record, so the next one starts in the right
      // place.
      EXPECT_EQ(in.pos(), b.size()) << c.Bytes;
    }
  }
}

TEST(NoteLinkRecord, OnlyStopLinksOfTheChosenTypesAreWritten)
{
  auto a = At(0), b = At(1), c = At(2);
  tNoteLinkList::CreateNoteLinkPairs(a.get(), b.get(), tstTie, tNotationPlacement::npNone);
  tNoteLinkList::CreateNoteLinkPairs(a.get(), b.get(), tstBeam, tNotationPlacement::npNone);
  tNoteLinkList::CreateNoteLinkPairs(b.get(), c.get(), tstSlur, tNotationPlacement::npNone);
  b->NoteLinkList().UpdateNoteIndexes();
  // b holds: tie stop (to 0), beam stop (to 0), slur start (to 2).
  EXPECT_EQ(WrittenList(*b, cV80, {tstTie, tstSlur}), Hex("01 11 01"));
  EXPECT_EQ(WrittenList(*b, cV80, {tstTie, tstBeam}), Hex("02 11 01 54 01 00"));
}

TEST(NoteLinkRecord, OlderFormStoresTiesAndSlursWithFullFields)
{
  auto a = At(3), b = At(7);
  tNoteLinkList::CreateNoteLinkPairs(a.get(), b.get(), tstTie, tNotationPlacement::npBelow);
  tNoteLinkList::CreateNoteLinkPairs(a.get(), b.get(), tstBeam, tNotationPlacement::npNone);
  a->NoteLinkList().CreateAddItem(tstTied, tsmContinue, nullptr, tNotationPlacement::npAbove)->NoteIndex = -1;
  a->NoteLinkList().UpdateNoteIndexes();
  // The beam link is left out, so the 32-bit count is 2. Each link is stored as type, mode, a
  // 32-bit index and a placement byte, and -1 is written as FF FF FF FF.
  const QByteArray golden = Hex("02 00 00 00  01 01 07 00 00 00 01  02 03 FF FF FF FF 02");
  EXPECT_EQ(WrittenList(*a, cV80in60, {}), golden);

  QByteArray bytes = golden;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  tNote back;
  bool unknown = false;
  ASSERT_TRUE(back.NoteLinkList().ReadStream(in, cV80in60, unknown));
  EXPECT_FALSE(unknown);
  ASSERT_EQ(back.NoteLinkList().Count(), 2);
  EXPECT_EQ(back.NoteLinkList()[0]->LinkType(), tstTie);
  EXPECT_EQ(back.NoteLinkList()[0]->LinkMode(), tsmStart);
  EXPECT_EQ(back.NoteLinkList()[0]->NoteIndex, 7);
  EXPECT_EQ(back.NoteLinkList()[0]->Placement(), tNotationPlacement::npBelow);
  EXPECT_EQ(back.NoteLinkList()[1]->LinkType(), tstTied);
  EXPECT_EQ(back.NoteLinkList()[1]->LinkMode(), tsmContinue);

  struct tBad
  {
    const char* Bytes;
    const char* Message;
  };
  // A value out of range in the older form throws eUnsupportedFeature, with a message that names
  // the field.
  for (const tBad& c : {tBad{"01 00 00 00  06 01 00 00 00 00 00", "tNoteLink: Unsupported value of Type"},
                        tBad{"01 00 00 00  01 05 00 00 00 00 00", "tNoteLink: Unsupported value of Mode"},
                        tBad{"01 00 00 00  01 01 00 00 00 00 03", "tNoteLink: Unsupported value of Placement"}}) {
    QByteArray b = Hex(c.Bytes);
    QBuffer bad(&b);
    bad.open(QIODevice::ReadOnly);
    tNote n;
    try {
      (void)n.NoteLinkList().ReadStream(bad, cV80in60, unknown);
      ADD_FAILURE() << "no exception for " << c.Bytes;
    } catch (const eUnsupportedFeature& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  QByteArray cut = Hex("02 00 00 00  01 01 07 00 00 00 01  02 03");
  QBuffer cutIn(&cut);
  cutIn.open(QIODevice::ReadOnly);
  tNote partial;
  // A second record that is cut off makes the read fail.
  EXPECT_FALSE(partial.NoteLinkList().ReadStream(cutIn, cV80in60, unknown));
}

TEST(NoteLinkRecord, OtherVersionsCarryNoLinks)
{
  auto a = At(0), b = At(1);
  tNoteLinkList::CreateNoteLinkPairs(a.get(), b.get(), tstTie, tNotationPlacement::npNone);
  for (tVoiceListVersion v : {tVoiceListVersion::vlv60, tVoiceListVersion::vlvNotSet, tVoiceListVersion::vlvFuture}) {
    // Any other version writes no bytes, and reading a list or a single link returns false.
    EXPECT_TRUE(WrittenList(*b, v, {tstTie}).isEmpty());
    QByteArray bytes = Hex("01 11 01");
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    bool unknown = false;
    EXPECT_FALSE(b->NoteLinkList().ReadStream(in, v, unknown));
    EXPECT_FALSE(b->NoteLinkList()[0]->ReadStream(in, v, unknown));
  }
}
