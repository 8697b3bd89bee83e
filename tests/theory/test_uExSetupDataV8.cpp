/*
 * Checks the version-8 stored codes and the tag list that carries additional values. A list is a
 * little-endian 16-bit count followed by tags, each with a 32-bit header that either holds its
 * value inline or announces a payload. The writer reserves a header with BeginWriteLongTag and
 * gets the size in at EndWriteLongTag. ReadAll hands each tag to a callback and leaves the stream
 * at the next header whatever the callback read. ReadList wraps ReadAll and records what it saw.
 */
#include "theory/uExSetupDataV8.h"

#include "support/kvTempRoot.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

#include <vector>

namespace {

// One entry per tag handed to the callback: the inline flag, the id, the payload size and the
// inline value, as the callback saw them.
struct tSeenTag
{
  bool Inline;
  int Id;
  uint32_t Size;
  int Value;
};

// Reads a whole tag list, consuming the payloads of aConsumeId (keeping their bytes).
bool ReadList(const QByteArray& aBytes, std::vector<tSeenTag>& aSeen, int aConsumeId = -1,
              QByteArray* aConsumed = nullptr, qint64* aEndPos = nullptr)
{
  QByteArray bytes = aBytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const bool ok =
      tAddValueTagStreamer::ReadAll(buffer, [&](const tAddValueTag& aTag, uint32_t aSize, bool&, bool& aConsumedFlag) {
        aSeen.push_back({aTag.IsSelfContained(), aTag.TagId(), aSize, aTag.Value()});
        if (aTag.TagId() == aConsumeId && aConsumed) {
          *aConsumed += buffer.read(aSize);
          aConsumedFlag = true;
        }
      });
  if (aEndPos)
    *aEndPos = buffer.pos();
  return ok;
}

}  // namespace

TEST(StoredCodesV8, OrdinalsFollowTheStoredTables)
{
  EXPECT_EQ(GenericNoteAddOnTagId(tGenericNoteAddOnTypeV8::gatV8ClapList), 0x101);
  EXPECT_EQ(GenericNoteAddOnTagId(tGenericNoteAddOnTypeV8::gatV8PitchList), 0x102);
  EXPECT_EQ(GenericNoteAddOnTagId(tGenericNoteAddOnTypeV8::gatV8NoteMarking), 0x105);
  EXPECT_EQ(GenericNoteAddOnTagId(tGenericNoteAddOnTypeV8::gatV8NoteEvaluation), 0x106);

  using enum tVoiceListOptionV8;
  // The set's bits are one bit per option: 0x4802 = 0x4000 | 0x800 | 0x2.
  EXPECT_EQ((tVoiceListOptionsV8{vloHasAdditionalPostValues, vloVoiceInstConvProfile, vloSwing16}).Bits(), 0x4802u);
  EXPECT_EQ(EnumCount<tVoiceListOptionV8>(), 16);
  using enum tVoiceIncludedValueV8;
  EXPECT_EQ((tVoiceIncludedValuesV8{vivDestStave, vivAdditionalValues, vivNoteHasCardinal}).Bits(), 0x808002u);
  EXPECT_EQ(EnumCount<tVoiceIncludedValueV8>(), 24);
  EXPECT_EQ(Ord(tUserClapInputTypeV8::uciV8Audio), 5);
  EXPECT_EQ(Ord(tNoteEvaluationV8::neV8NotEvaluated), 0);
  EXPECT_EQ(Ord(tNoteEvaluationV8::neV8Wrong), 7);
  EXPECT_EQ(Ord(tNoteEvaluationV8::neV8Correct), 8);
}

TEST(StoredCodesV8, DynamicsPointLayout)
{
  // Three 32-bit fields (840 is 0x348), one byte, then -1 as four FF: 17 bytes, little-endian.
  const tDynamicsPointFileV8 point{5, 2, 840, 3, -1};
  const QByteArray golden = Hex("05 00 00 00  02 00 00 00  48 03 00 00  03  FF FF FF FF");
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_EQ(point.Write(out), 17);
  EXPECT_EQ(out.data(), golden);

  QByteArray bytes = golden;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  tDynamicsPointFileV8 back;
  EXPECT_TRUE(back.Read(in));
  EXPECT_EQ(back, point);
  // Dropping the last byte leaves the -1 incomplete, so Read must return false.
  QByteArray cut = golden.left(16);
  QBuffer shortIn(&cut);
  shortIn.open(QIODevice::ReadOnly);
  EXPECT_FALSE(back.Read(shortIn));
}

TEST(TagHeader, FieldsOfBothForms)
{
  const tAddValueTag payload = tAddValueTag::Create(false, 0x105, 0xFFFFF);
  // Payload form: the top bit is clear and the id 0x105 sits above a 20-bit size, here its largest
  // value 0xFFFFF.
  EXPECT_EQ(payload.fData, 0x105FFFFFu);
  EXPECT_FALSE(payload.IsSelfContained());
  EXPECT_EQ(payload.TagId(), 0x105);
  EXPECT_EQ(payload.Size(), 0xFFFFFu);

  tAddValueTag inlineTag = tAddValueTag::Create(true, 0x7FFF, 0x1234);
  // Inline form: the top bit is set, the 15-bit id 0x7FFF sits under it and the 16-bit value
  // follows, giving 0xFFFF1234.
  EXPECT_EQ(inlineTag.fData, 0xFFFF1234u);
  EXPECT_TRUE(inlineTag.IsSelfContained());
  EXPECT_EQ(inlineTag.TagId(), 0x7FFF);
  EXPECT_EQ(inlineTag.Value(), 0x1234);

  tAddValueTag resized = tAddValueTag::Create(false, 0x101, 3);
  // SetSize replaces only the 20 size bits; the id stays.
  resized.SetSize(0x12345);
  EXPECT_EQ(resized.fData, 0x10112345u);
}

TEST(TagList, WritesCountHeadersAndPayloads)
{
  QBuffer empty;
  empty.open(QIODevice::WriteOnly);
  tAddValueTagStreamer none;
  // Even an empty list costs its two-byte count, which is what BeginWriteTags returns.
  EXPECT_EQ(none.BeginWriteTags(empty), 2);
  EXPECT_TRUE(none.EndWriteTags());
  EXPECT_EQ(empty.data(), Hex("00 00"));

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  out.write("XY");  // the list need not start at the stream's beginning
  tAddValueTagStreamer w;
  w.BeginWriteTags(out);
  // Returns the 4 header bytes it reserved. The size goes in at EndWriteLongTag, once the payload
  // is written: 03 00 10 10 is 0x10100003, id 0x101 with size 3.
  EXPECT_EQ(w.BeginWriteLongTag(0x101), 4);
  out.write(Hex("AA BB CC"));
  EXPECT_TRUE(w.EndWriteLongTag());
  w.BeginWriteLongTag(0x106);
  out.write(Hex("01"));
  EXPECT_TRUE(w.EndWriteLongTag());
  EXPECT_TRUE(w.EndWriteTags());
  EXPECT_EQ(out.data(), QByteArray("XY") + Hex("02 00  03 00 10 10  AA BB CC  01 00 60 10  01"));
  EXPECT_EQ(out.pos(), out.size());

  tAddValueTagStreamer unbound;
  // Without BeginWriteTags there is no stream, so nothing is reserved and ending the tag fails.
  EXPECT_EQ(unbound.BeginWriteLongTag(0x101), 0);
  EXPECT_FALSE(unbound.EndWriteLongTag());
}

TEST(TagList, ReadsInlineShortAndLongTagsAndSkipsWhatIsNotConsumed)
{
  // inline tag 5 (value 0x1234); long-form payload tag 0x102 of 2 bytes; payload tag 0x105 of 1.
  const QByteArray list = Hex("03 00  34 12 05 80  00 00 20 10 02 00 00 00 DE AD  01 00 50 10 7F");
  std::vector<tSeenTag> seen;
  QByteArray consumed;
  qint64 end = 0;
  // Only the payload of 0x105 is consumed. The two bytes of 0x102 are left to ReadAll, which must
  // skip them to find the third header.
  ASSERT_TRUE(ReadList(list, seen, 0x105, &consumed, &end));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].Inline);
  EXPECT_EQ(seen[0].Id, 5);
  EXPECT_EQ(seen[0].Value, 0x1234);
  EXPECT_EQ(seen[1].Id, 0x102);
  EXPECT_EQ(seen[1].Size, 2u);
  EXPECT_EQ(seen[2].Id, 0x105);
  EXPECT_EQ(consumed, Hex("7F"));
  EXPECT_EQ(end, list.size());
}

TEST(TagList, ShortOrAbortedListsFail)
{
  std::vector<tSeenTag> seen;
  EXPECT_FALSE(ReadList(Hex("01"), seen));                                   // count cut
  EXPECT_FALSE(ReadList(Hex("01 00 03 00 10"), seen));                       // header cut
  EXPECT_FALSE(ReadList(Hex("01 00 00 00 10 10 05 00"), seen));              // long size cut
  EXPECT_FALSE(ReadList(Hex("02 00 01 00 10 10 AA 03 00 10 10 BB"), seen));  // last payload cut

  // The second tag announces 3 bytes but only BB follows, so skipping without a handler must fail
  // as well.
  QByteArray bytes = Hex("02 00 01 00 10 10 AA 03 00 10 10 BB");
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  EXPECT_FALSE(tAddValueTagStreamer::ReadSkipAll(buffer));
  // The same list with size 2 matching BB CC: every payload is skipped and the stream ends exactly
  // at the list's end.
  QByteArray whole = Hex("02 00 01 00 10 10 AA 02 00 10 10 BB CC");
  QBuffer wholeBuffer(&whole);
  wholeBuffer.open(QIODevice::ReadOnly);
  EXPECT_TRUE(tAddValueTagStreamer::ReadSkipAll(wholeBuffer));
  EXPECT_EQ(wholeBuffer.pos(), whole.size());

  QByteArray abortBytes = Hex("01 00 01 00 10 10 AA");
  QBuffer abortBuffer(&abortBytes);
  abortBuffer.open(QIODevice::ReadOnly);
  // A handler that sets abort stops the read, and ReadAll reports failure even though the bytes
  // are complete.
  EXPECT_FALSE(tAddValueTagStreamer::ReadAll(
      abortBuffer, [](const tAddValueTag&, uint32_t, bool& aAbort, bool&) { aAbort = true; }));
}

TEST(TagList, AHandlerThatReadsTooLittleLeavesTheNextTagAligned)
{
  QByteArray bytes = Hex("02 00  02 00 20 10 11 22  01 00 50 10 7F");
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  std::vector<int> ids;
  EXPECT_TRUE(tAddValueTagStreamer::ReadAll(buffer, [&](const tAddValueTag& aTag, uint32_t, bool&, bool& aConsumed) {
    ids.push_back(aTag.TagId());
    if (aTag.TagId() == 0x102) {
      // Reads one of the two payload bytes yet marks the payload consumed; ReadAll still moves on
      // to the payload's end, so 0x105 is found.
      buffer.read(1);
      aConsumed = true;
    }
  }));
  EXPECT_EQ(ids, (std::vector<int>{0x102, 0x105}));
  EXPECT_EQ(buffer.pos(), bytes.size());
}

// Payloads the header's 20-bit size cannot hold are written in the long form (size field 0,
// then a u32 size), which readers accept, instead of a size that wraps.
TEST(TagList, PayloadsOutsideTheShortSizeUseTheLongForm)
{
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  tAddValueTagStreamer w;
  w.BeginWriteTags(out);
  w.BeginWriteLongTag(0x101);
  EXPECT_TRUE(w.EndWriteLongTag());  // empty payload
  EXPECT_TRUE(w.EndWriteTags());
  // A header size of 0 marks the long form, so an empty payload is written long: 00 00 10 10 and
  // then four zero bytes.
  EXPECT_EQ(out.data(), Hex("01 00  00 00 10 10  00 00 00 00"));

  std::vector<tSeenTag> seen;
  ASSERT_TRUE(ReadList(out.data(), seen));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Size, 0u);
}

TEST(TagList, LargePayloadsRoundTripThroughMemoryAndFiles)
{
  // 0xFFFFF is the largest size the 20-bit field holds. big, at 0x100007 bytes, does not fit and
  // must take the long form.
  const int largest = 0xFFFFF;
  QByteArray big(0x100000 + 7, '\0');
  // Varying bytes, so a shifted or cut payload compares unequal.
  for (int i = 0; i < big.size(); ++i)
    big[i] = char(i * 7 + 1);

  auto writeList = [&](QIODevice& aDevice) {
    tAddValueTagStreamer w;
    w.BeginWriteTags(aDevice);
    w.BeginWriteLongTag(0x102);
    aDevice.write(big.left(largest));
    EXPECT_TRUE(w.EndWriteLongTag());
    w.BeginWriteLongTag(0x101);
    aDevice.write(big);
    EXPECT_TRUE(w.EndWriteLongTag());
    w.BeginWriteLongTag(0x105);
    aDevice.write("z");
    EXPECT_TRUE(w.EndWriteLongTag());
    EXPECT_TRUE(w.EndWriteTags());
  };
  auto check = [&](const QByteArray& aBytes) {
    // The largest short payload keeps its size in the header.
    EXPECT_EQ(aBytes.mid(2, 4), Hex("FF FF 2F 10"));
    const int second = 2 + 4 + largest;
    // The second header starts after the count, the first header and its payload. It has size 0
    // and is followed by the u32 size 0x100007.
    EXPECT_EQ(aBytes.mid(second, 8), Hex("00 00 10 10") + Hex("07 00 10 00"));
    std::vector<tSeenTag> seen;
    QByteArray consumed;
    ASSERT_TRUE(ReadList(aBytes, seen, 0x101, &consumed));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Size, uint32_t(largest));
    EXPECT_EQ(seen[1].Size, uint32_t(big.size()));
    EXPECT_EQ(consumed, big);
    EXPECT_EQ(seen[2].Id, 0x105);
  };

  QBuffer memory;
  memory.open(QIODevice::WriteOnly);
  writeList(memory);
  check(memory.data());

  // The same list through a real file, which must give the same bytes as memory.
  tTempRoot root;
  QFile file(root.FilePath("tags.bin"));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  writeList(file);
  file.close();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  check(file.readAll());
}

TEST(TagList, ALargePayloadOnAStreamThatCannotBeReadBackFails)
{
  tTempRoot root;
  QFile file(root.FilePath("tags.bin"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  tAddValueTagStreamer w;
  w.BeginWriteTags(file);
  w.BeginWriteLongTag(0x101);
  // 0x100000 bytes, one more than the short size holds, so the tag needs the long form and the
  // write-only file must make EndWriteLongTag fail.
  file.write(QByteArray(0x100000, 'a'));
  EXPECT_FALSE(w.EndWriteLongTag());
}
