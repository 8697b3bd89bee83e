#pragma once
// Score lists carried inside chunked streams (course files, presets), so that a course or a
// preset works on a machine whose score database lacks its scores.
//
// "KS75" (tStreamScoreLib): id, u32 size, a format byte (240: the score list zlib-compressed at
// level 9; 15: the score list plain), then the score list (i32 count and score records).
// "KVMD" (tSQLiteStreamScoreLib): id, u32 size, then a whole score database file byte for byte;
// on loading it is written to a file in the program's private temporary folder and opened there.
//
// Chunk ids are written as the u32 whose little-endian bytes spell them.

#include "library/uScoreLibrary.h"
#include "library/uScoreLibrary_Database.h"

#include <cstdint>

inline constexpr uint32_t cChunkIdKS75 = 0x3537534Bu;  // "KS75"
inline constexpr uint32_t cChunkIdKVMD = 0x444D564Bu;  // "KVMD"

// The format byte of a "KS75" chunk.
inline constexpr uint8_t cScoreListFormatCompressed = 240;
inline constexpr uint8_t cScoreListFormatPlain = 15;

// The largest score list a "KS75" chunk may hold (inflated or plain); a larger one is refused.
inline constexpr int64_t cMaxStreamScoreListBytes = int64_t(128) << 20;

// A score list that lives only in memory and is stored as a "KS75" chunk.
class tStreamScoreLib : public tScoreLibraryBase
{
public:
  // Replaces the list by the chunk's scores; aStream stands after the chunk's size field and
  // aChunkSize is that field. False for a missing or unknown format byte, a body shorter than
  // the size, a damaged body or one above cMaxStreamScoreListBytes, or a bad record (the
  // scores before it stay).
  bool LoadFromStream(QIODevice& aStream, int64_t aChunkSize) override;
  // Writes the whole chunk; its length including id and size.
  int SaveToStream(QIODevice& aStream, tVoiceListVersion aVoiceListVersion) override;
  QString ClassName() const override { return QStringLiteral("tStreamScoreLib"); }
};

// A score database file carried in a "KVMD" chunk; exists for one load or one save.
class tSQLiteStreamScoreLib : public tSQLiteScoreLib
{
public:
  // Path: the temporary course library file named after the id as 16 hexadecimal digits.
  explicit tSQLiteStreamScoreLib(uint64_t aUniqueID);
  // Closes the library, deletes its temporary file (a failure is reported) and its lock file.
  ~tSQLiteStreamScoreLib() override;

  // Rebuilds the temporary database from the cached scores, in list order, each inserted with
  // its identity unchanged.
  void WriteScoreListToSQL();
  // The chunk body (exactly aChunkSize bytes, at least 1) becomes the temporary database, whose
  // scores are read into the cache; the database is closed again afterwards.
  bool LoadFromStream(QIODevice& aStream, int64_t aChunkSize) override;
  // Writes the whole chunk from the temporary database file; its length including id and size,
  // 0 when the file cannot be read. aVoiceListVersion is not used.
  int SaveToStream(QIODevice& aStream, tVoiceListVersion aVoiceListVersion) override;
  QString ClassName() const override { return QStringLiteral("tSQLiteStreamScoreLib"); }
};
