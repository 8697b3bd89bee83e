/*
 * Serializes version 8 dynamics points field by field, and writes and reads the tag list that
 * follows the voice records. Writing keeps state and needs a fixed order. BeginWriteTags stores
 * the stream and writes a placeholder count. Each BeginWriteLongTag/EndWriteLongTag pair brackets
 * one payload. EndWriteTags then patches the real count at the list start. EndWriteLongTag picks
 * the header form only after the payload is written, and shifts already written bytes when the
 * long form needs room. Reading keeps no state: ReadAll walks the headers, hands each one to a
 * callback, then skips or realigns its payload so the next header is found.
 */
#include "theory/uExSetupDataV8.h"

#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

// ---- tDynamicsPointFileV8 ----

int tDynamicsPointFileV8::Write(QIODevice& aStream) const
{
  // Sums the byte counts of the five writes, so the caller can compare the result with cSize.
  return StreamWriteInteger(aStream, _NoteIndex) + StreamWriteInteger(aStream, _BarNum) +
         StreamWriteInteger(aStream, _PositionInBar) + StreamWriteByte(aStream, _DM) +
         StreamWriteInteger(aStream, _Velocity);
}

bool tDynamicsPointFileV8::Read(QIODevice& aStream)
{
  // Stops at the first failed read, leaving the later fields unchanged. The field order must match
  // Write.
  return StreamReadInteger(aStream, _NoteIndex) && StreamReadInteger(aStream, _BarNum) &&
         StreamReadInteger(aStream, _PositionInBar) && StreamReadByte(aStream, _DM) &&
         StreamReadInteger(aStream, _Velocity);
}

// ---- tAddValueTag ----

tAddValueTag tAddValueTag::Create(bool aIsSelfContained, int aTagId, uint32_t aValueOrSize)
{
  tAddValueTag tag;
  // Inline tags keep a 15-bit id and a 16-bit value; payload tags keep an 11-bit id and a 20-bit
  // size. Wider ids are truncated without warning: id 0x900 as a payload tag becomes 0x100.
  if (aIsSelfContained)
    tag.fData = cSelfContainedBit | ((uint32_t(aTagId) & 0x7FFFu) << 16) | (aValueOrSize & 0xFFFFu);
  else
    tag.fData = ((uint32_t(aTagId) & 0x7FFu) << 20) | (aValueOrSize & cMaxShortSize);
  return tag;
}

int tAddValueTag::TagId() const
{
  // The id field sits at a different position in each form, so bit 31 must be checked first.
  if (IsSelfContained())
    return int((fData >> 16) & 0x7FFFu);
  return int((fData >> 20) & 0x7FFu);
}

// ---- tAddValueTagStreamer: writing ----

int tAddValueTagStreamer::BeginWriteTags(QIODevice& aStream)
{
  fStream = &aStream;
  fTagListStartPosition = int32_t(aStream.pos());
  fTagCount = 0;
  // Placeholder count; EndWriteTags overwrites it once the tags are written.
  return StreamWriteWord(aStream, 0);
}

int tAddValueTagStreamer::BeginWriteLongTag(int aTagId)
{
  if (!fStream)
    return 0;
  // The header start lets EndWriteLongTag measure the payload (end minus start minus 4) and patch
  // the header in place.
  fTagStartPosition = int32_t(fStream->pos());
  // Written with size 0; EndWriteLongTag sets the real size afterwards.
  fAddValueTag = tAddValueTag::Create(false, aTagId, 0);
  ++fTagCount;
  return StreamWriteCardinal(*fStream, fAddValueTag.fData);
}

namespace {

// Opens a gap of aGap bytes at aAt by moving everything from aAt to the end forward; the stream
// is left at the new end. False when the device cannot be read back.
bool InsertGap(QIODevice& aStream, qint64 aAt, int aGap)
{
  // A QBuffer's byte array can grow in place, so the gap is inserted directly without copying
  // through the device.
  if (auto* buffer = qobject_cast<QBuffer*>(&aStream)) {
    buffer->buffer().insert(aAt, QByteArray(aGap, '\0'));
    return buffer->seek(buffer->size());
  }
  if (!aStream.isReadable() || aStream.isSequential())
    return false;
  const qint64 end = aStream.pos();
  constexpr qint64 cChunk = 64 * 1024;
  qint64 chunkEnd = end;
  QByteArray chunk;
  // Moves data backwards from the end in chunks of at most 64 KiB, so no chunk overwrites bytes
  // not yet moved. With aAt 10, end 100 and gap 4, the single chunk 10..100 is rewritten at
  // 14..104.
  while (chunkEnd > aAt) {
    const qint64 chunkStart = std::max(aAt, chunkEnd - cChunk);
    if (!aStream.seek(chunkStart))
      return false;
    chunk = aStream.read(chunkEnd - chunkStart);
    if (chunk.size() != chunkEnd - chunkStart || !aStream.seek(chunkStart + aGap) ||
        aStream.write(chunk) != chunk.size())
      return false;
    chunkEnd = chunkStart;
  }
  return aStream.seek(end + aGap);
}

}  // namespace

bool tAddValueTagStreamer::EndWriteLongTag()
{
  if (!fStream)
    return false;
  QIODevice& s = *fStream;
  const qint64 end = s.pos();
  const qint64 size = end - fTagStartPosition - 4;
  // Short form: a 300-byte payload fits the 20-bit field and only the header is patched.
  if (size >= 1 && size <= qint64(tAddValueTag::cMaxShortSize)) {
    fAddValueTag.SetSize(uint32_t(size));
    return StreamPatchCardinal(s, fTagStartPosition, fAddValueTag.fData);
  }
  // An empty payload or one too large for the header's size field: the long form, whose
  // header size field is 0 and whose real size follows the header as u32.
  if (size < 0 || size > qint64(UINT32_MAX)) {
    kvAssert(false, "_WARNINTERNAL_tAddValueTagStreamer.EndWriteLongTag: payload size out of range");
    return false;
  }
  // A header size of 0 is what ReadTagHeader takes as the long form.
  fAddValueTag.SetSize(0);
  if (!StreamPatchCardinal(s, fTagStartPosition, fAddValueTag.fData))
    return false;
  // An empty payload needs no shift: the stream is right after the header, so the u32 size 0 is
  // simply appended.
  if (size == 0)
    return StreamWriteCardinal(s, 0) == 4;
  // Moves the payload 4 bytes on to make room for the u32 size; the stream ends up at the new end.
  if (!InsertGap(s, fTagStartPosition + 4, 4)) {
    kvAssert(false, "_WARNINTERNAL_tAddValueTagStreamer.EndWriteLongTag: stream cannot take a long payload");
    return false;
  }
  return StreamPatchCardinal(s, fTagStartPosition + 4, uint32_t(size));
}

bool tAddValueTagStreamer::EndWriteTags()
{
  if (!fStream)
    return false;
  // The count is stored as u16, so more than 65535 tags cannot be represented.
  if (fTagCount > 0xFFFF) {
    kvAssert(false, "_WARNINTERNAL_tAddValueTagStreamer.EndWriteTags: too many tags for the count");
    return false;
  }
  const qint64 end = fStream->pos();
  // Seeks back to patch the count, then returns to the end so writing can continue. The result is
  // false if either seek or the write fails.
  if (!fStream->seek(fTagListStartPosition))
    return false;
  const bool ok = StreamWriteWord(*fStream, uint16_t(fTagCount)) == 2;
  return fStream->seek(end) && ok;
}

// ---- tAddValueTagStreamer: reading ----

namespace {

// Reads one tag header and, for the long form, its u32 size.
bool ReadTagHeader(QIODevice& aStream, tAddValueTag& aTag, uint32_t& aSize)
{
  if (!StreamReadCardinal(aStream, aTag.fData))
    return false;
  aSize = 0;
  if (aTag.IsSelfContained())
    return true;
  // The size field is 0 only for the long form. The real size then follows as u32, so aSize is the
  // payload length in both forms.
  aSize = aTag.Size();
  if (aSize == 0)
    return StreamReadCardinal(aStream, aSize);
  return true;
}

bool SkipBytes(QIODevice& aStream, uint32_t aSize)
{
  return aSize == 0 || aStream.skip(qint64(aSize)) == qint64(aSize);
}

}  // namespace

bool tAddValueTagStreamer::ReadAll(QIODevice& aStream, const tAddValueTagProc& aSingleTagProcess)
{
  uint16_t count = 0;
  if (!StreamReadWord(aStream, count))
    return false;
  // count is u16, so a list holds at most 65535 tags.
  for (int i = 0; i < count; ++i) {
    tAddValueTag tag;
    uint32_t size = 0;
    if (!ReadTagHeader(aStream, tag, size))
      return false;
    // Recorded before the callback runs, so the payload end can be restored however much the
    // handler read.
    const qint64 payloadStart = aStream.pos();
    bool abort = false;
    bool consumed = false;
    if (aSingleTagProcess)
      aSingleTagProcess(tag, size, abort, consumed);
    if (abort)
      return false;
    // Inline tags have no payload to skip or realign.
    if (tag.IsSelfContained())
      continue;
    // An unconsumed payload is skipped. A consumed payload on a seekable device is realigned to
    // its end if the handler read a different amount. Reading fails if that end lies past the
    // device size.
    if (!consumed) {
      if (!SkipBytes(aStream, size))
        return false;
    } else if (!aStream.isSequential() && aStream.pos() != payloadStart + qint64(size)) {
      // A handler that stopped early (or read on) would leave the next header misaligned.
      if (payloadStart + qint64(size) > aStream.size() || !aStream.seek(payloadStart + qint64(size)))
        return false;
    }
  }
  return true;
}

// Without a callback every payload is skipped, so this only checks that the list can be walked to
// its end.
bool tAddValueTagStreamer::ReadSkipAll(QIODevice& aStream)
{
  return ReadAll(aStream, nullptr);
}
