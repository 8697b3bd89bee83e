/*
 * Stores score libraries inside chunked streams in two ways. tLibScore records, preceded by a
 * count from tScoreList, form the body of a "KS75" chunk; tStreamScoreLib always compresses that
 * body on save and accepts it compressed or plain on load. tSQLiteStreamScoreLib instead copies
 * its temporary database file, whose path comes from the unique id, byte for byte into or out of a
 * "KVMD" chunk. Saving a chunk writes the id, reserves the size field, writes the body and then
 * patches the size. Loading checks every size read from the stream against the bytes really left
 * or a fixed limit before any memory is taken for it.
 */
#include "library/uScoreLibrary_Stream.h"

#include "foundation/uAES.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceLists.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace {

// The database file is copied in pieces of this many bytes (1 MiB), so a large file is never held
// in memory all at once.
constexpr int64_t cCopyPiece = int64_t(1) << 20;

// Bytes left in a random-access stream; -1 for a sequential one (unknown).
int64_t BytesLeft(QIODevice& aStream)
{
  // A sequential device has no usable size, so the caller gets -1 and skips its size check.
  if (aStream.isSequential())
    return -1;
  // Clamped at 0, so a position past the end still gives a count the caller can compare with.
  return std::max<int64_t>(0, aStream.size() - aStream.pos());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The score record

int tLibScore::WriteToStream(QIODevice& aStream, tVoiceListVersion aVoiceListVersion)
{
  // ReadFromStream reads the fields in exactly this order; any change here must be made there too.
  int written = 0;
  written += StreamWriteString(aStream, fTitle);
  written += StreamWriteString(aStream, fComposer);
  written += StreamWriteString(aStream, fCategory);
  written += StreamWriteDouble(aStream, fTimeStamp);
  written += StreamWriteWord(aStream, static_cast<uint16_t>(fTempo));
  written += StreamWriteWord(aStream, static_cast<uint16_t>(fBarCount));
  written += StreamWriteByte(aStream, fChords ? 1 : 0);
  written += StreamWriteCardinal(aStream, fBlobHash);
  // The blob is converted to the requested voice-list version before writing, so the stream holds
  // that version whatever version the record held.
  if (VoiceListVersion() != aVoiceListVersion)
    SaveVoiceListToBlob(VoiceList(), aVoiceListVersion);  // the hash stays as it was
  const QByteArray& blob = BlobBytes();
  // The i32 length comes before the blob bytes so that the reader knows how many bytes belong to
  // this record.
  written += StreamWriteInteger(aStream, static_cast<int32_t>(blob.size()));
  // QIODevice::write returns -1 on failure; clamping to 0 keeps a failed write from lowering the
  // count already summed.
  written += static_cast<int>(std::max<qint64>(0, aStream.write(blob)));
  return written;
}

bool tLibScore::ReadFromStream(QIODevice& aStream)
{
  // Everything is read into locals first, so the record keeps its old fields when any read fails.
  QString title;
  QString composer;
  QString category;
  double timeStamp = 0;
  int32_t tempo = 0;
  int32_t barCount = 0;
  uint8_t chords = 0;
  uint32_t blobHash = 0;
  int32_t blobSize = 0;
  if (!StreamReadString(aStream, title) || !StreamReadString(aStream, composer) ||
      !StreamReadString(aStream, category) || !StreamReadDouble(aStream, timeStamp) ||
      !StreamReadWordToInt(aStream, tempo) || !StreamReadWordToInt(aStream, barCount) ||
      !StreamReadByte(aStream, chords) || !StreamReadCardinal(aStream, blobHash) ||
      !StreamReadInteger(aStream, blobSize))
    return false;
  // An empty or negative blob is refused before it can be used as a size.
  if (blobSize <= 0)
    return false;
  // The size must fit the bytes that are really there before anything is reserved for it.
  const int64_t left = BytesLeft(aStream);
  // Example: with 100 bytes left and a blob size of 1000, the record is refused at once instead of
  // reserving 1000 bytes.
  if (left >= 0 && blobSize > left)
    return false;
  const QByteArray blob = StreamReadUpTo(aStream, blobSize);
  // On a sequential stream no size check was possible, so a short read is caught here instead.
  if (blob.size() != blobSize)
    return false;
  fTitle = title;
  fComposer = composer;
  fCategory = category;
  fTimeStamp = timeStamp;
  fTempo = tempo;
  fBarCount = barCount;
  // Only the lowest bit counts, matching the 1 or 0 that WriteToStream writes.
  fChords = (chords & 1) != 0;
  fBlobHash = blobHash;
  // The cached voice list is dropped so that it is built again from the new blob.
  fVoiceList.reset();
  SetBlobBytes(blob);
  const bool header = ReadHeaderFromBlob(fStream);
  // The blob stream is rewound after its header is parsed. The fields are already assigned even
  // when the header fails and false is returned.
  fStream.seek(0);
  return header;
}

// ---------------------------------------------------------------------------------------------
// The score list

int tScoreList::SaveToStream(QIODevice& aStream, tVoiceListVersion aVoiceListVersion)
{
  // The byte count is the i32 count plus the bytes of each record.
  int written = StreamWriteInteger(aStream, Count());
  for (tLibScore* score : fItems)
    written += score->WriteToStream(aStream, aVoiceListVersion);
  return written;
}

bool tScoreList::LoadFromStream(QIODevice& aStream)
{
  int32_t count = 0;
  // A negative count runs the loop zero times and loads nothing, yet returns true.
  if (!StreamReadInteger(aStream, count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    auto score = std::make_unique<tLibScore>(QString(), QString(), QString(), QString(), 0, tScaleMode::roMajor, 120,
                                             tTimeSignatureIndex::ts4_4, false, 0, 0);
    if (!score->ReadFromStream(aStream))
      return false;  // the bad record is discarded, the ones before it stay
    // A score is added only after its record has been read in full.
    Add(std::move(score));
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// tStreamScoreLib

bool tStreamScoreLib::LoadFromStream(QIODevice& aStream, int64_t aChunkSize)
{
  // The list is cleared first, so a failed load leaves it empty or holding only the records read
  // before the failure.
  fScoreList->Clear();
  uint8_t format = 0;
  if (!StreamReadByte(aStream, format))
    return false;
  // The chunk size includes the format byte. Example: a chunk size of 1001 leaves a body of 1000
  // bytes, and a chunk size of 0 gives -1, which is refused.
  const int64_t bodySize = aChunkSize - 1;
  if (bodySize < 0 || bodySize > cMaxStreamScoreListBytes)
    return false;
  QBuffer list;
  list.open(QIODevice::ReadWrite);
  if (format == cScoreListFormatCompressed) {
    try {
      // The inflated size is capped at cMaxStreamScoreListBytes, and zlib failures thrown as
      // eZlibError become false.
      if (!StreamReadCompressed(aStream, list, bodySize, cMaxStreamScoreListBytes))
        return false;
    } catch (const eZlibError&) {
      return false;
    }
  } else if (format == cScoreListFormatPlain) {
    // The plain list is read from the chunk's own bytes, so no record reaches past the chunk.
    list.buffer() = StreamReadUpTo(aStream, bodySize);
  } else {
    return false;
  }
  // Inflating leaves the buffer's position after the last byte written, so the list is rewound
  // before it is parsed.
  list.seek(0);
  return fScoreList->LoadFromStream(list);
}

int tStreamScoreLib::SaveToStream(QIODevice& aStream, tVoiceListVersion aVoiceListVersion)
{
  StreamWriteCardinal(aStream, cChunkIdKS75);
  int64_t sizePosition = 0;
  StreamReserveCardinal(aStream, sizePosition);
  // Saving always uses the compressed format.
  StreamWriteByte(aStream, cScoreListFormatCompressed);
  QBuffer list;
  list.open(QIODevice::ReadWrite);
  // The whole list is serialised into memory first, because it is compressed as one piece.
  fScoreList->SaveToStream(list, aVoiceListVersion);
  const int64_t compressed = StreamWriteCompressed(list, aStream);
  // The size field covers the format byte and the compressed bytes. Example: 500 compressed bytes
  // give a size of 501.
  StreamPatchCardinal(aStream, sizePosition, static_cast<uint32_t>(compressed + 1));
  // The 8 extra bytes are the id and the size field, so 500 compressed bytes return 509.
  return static_cast<int>(compressed + 1 + 8);
}

// ---------------------------------------------------------------------------------------------
// tSQLiteStreamScoreLib

tSQLiteStreamScoreLib::tSQLiteStreamScoreLib(uint64_t aUniqueID)
{
  // The id is formatted as 16 zero-padded uppercase hexadecimal digits. Example: 255 becomes
  // "00000000000000FF".
  SetPath(gPath.GetTempCourseLibraryFile(QStringLiteral("%1").arg(aUniqueID, 16, 16, QLatin1Char('0')).toUpper()));
}

tSQLiteStreamScoreLib::~tSQLiteStreamScoreLib()
{
  Close(false);
  const QString path = Path();
  // A failed delete is only reported, so the destructor goes on and throws nothing from here.
  if (QFile::exists(path) && !QFile::remove(path))
    OSShowMessageHint(tOSMessageType::omtAlertInternal,
                      QStringLiteral("tSQLiteStreamScoreLib.Destroy: Could not delete temp file: ") + path, QString());
  const QString lockPath = path + QStringLiteral(".kv-lock");
  if (QFile::exists(lockPath))
    QFile::remove(lockPath);
}

void tSQLiteStreamScoreLib::WriteScoreListToSQL()
{
  // The old file is closed and deleted, so Open(true) starts a new database.
  Close(true);
  if (QFile::exists(Path()))
    QFile::remove(Path());
  if (!Open(true)) {
    kvWarnInternal(QStringLiteral("tSQLiteStreamScoreLib.WriteScoreListToSQL: could not create ") + Path());
    return;
  }
  // One transaction: a temporary file needs no durability per row.
  SQLite3Database().BeginTransaction();
  try {
    for (int i = 0; i < fScoreList->Count(); ++i) {
      tLibScore* score = fScoreList->Items(i);
      // Each score's row id is set to -1 before it is written into the new file.
      score->SetRowId(-1);
      WriteScore(score, false);
    }
  } catch (...) {
    // Any exception rolls the whole transaction back and is rethrown, so no partial list is
    // committed.
    SQLite3Database().Rollback();
    throw;
  }
  SQLite3Database().Commit();
}

int tSQLiteStreamScoreLib::SaveToStream(QIODevice& aStream, tVoiceListVersion /*aVoiceListVersion*/)
{
  // The database is closed before its file is read, so the copy reads the file as it stands once
  // closed.
  Close(true);
  QFile file(Path());
  // The size field is a u32, so a larger file returns 0 and writes no part of the chunk.
  if (!file.open(QIODevice::ReadOnly) || file.size() > int64_t(UINT32_MAX))
    return 0;
  StreamWriteCardinal(aStream, cChunkIdKVMD);
  int64_t sizePosition = 0;
  StreamReserveCardinal(aStream, sizePosition);
  int64_t copied = 0;
  for (;;) {
    const QByteArray piece = file.read(cCopyPiece);
    if (piece.isEmpty())
      break;
    // A failed write returns -1, which is counted as 0 bytes.
    copied += std::max<qint64>(0, aStream.write(piece));
  }
  // The size field records the bytes actually written, not the file's size.
  StreamPatchCardinal(aStream, sizePosition, static_cast<uint32_t>(copied));
  return static_cast<int>(copied + 8);
}

bool tSQLiteStreamScoreLib::LoadFromStream(QIODevice& aStream, int64_t aChunkSize)
{
  // Closed first so that the file can be truncated and overwritten.
  Close(false);
  if (aChunkSize <= 0)
    return false;
  {
    QFile file(Path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      OSShowException(
          tOSMessageType::omtException, QStringLiteral("tSQLiteStreamScoreLib.LoadFromStream"),
          ESongDatabaseError(QStringLiteral("Cannot create ") + Path() + QStringLiteral(": ") + file.errorString()));
      return false;
    }
    int64_t copied = 0;
    while (copied < aChunkSize) {
      // Each read is at most 1 MiB and never goes past the chunk. Example: a 2.5 MiB chunk is read
      // as pieces of 1, 1 and 0.5 MiB.
      const QByteArray piece = aStream.read(std::min(aChunkSize - copied, cCopyPiece));
      if (piece.isEmpty())
        break;
      // A short write to the temporary file aborts the load.
      if (file.write(piece) != piece.size())
        return false;
      copied += piece.size();
    }
    // The stream ended before the chunk did.
    if (copied != aChunkSize)
      return false;
  }
  try {
    // Open can throw for a file that is not an accepted database; that case is caught below and
    // reported instead of propagated.
    if (!Open(false))
      return false;
  } catch (const std::exception& e) {
    // A file that is no score database of a version this library accepts.
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tSQLiteStreamScoreLib.LoadFromStream"), e);
    Close(false);
    return false;
  }
  // After a successful open the database is closed again, as the header promises.
  Close(true);
  return true;
}
