#pragma once
// CRC-32 (the reflected polynomial 0xEDB88320 of IEEE 802.3) over buffers and stream spans.

#include <cstdint>

class QIODevice;

// CRC-32 of aLength bytes (0 for none).
uint32_t Crc32(const void* aBuffer, int32_t aLength);
// Runs the CRC register over aLength bytes, without the initial value and without the final
// complement: start aCrc at 0xFFFFFFFF, update it piece by piece, complement it at the end.
void Crc32Update(const void* aBuffer, int32_t aLength, uint32_t& aCrc);
// CRC-32 of the aCount bytes after the stream's current position; the position moves on by
// aCount. Throws eReadError (foundation/uBaseUtils.h) when fewer bytes remain; the position is
// then undefined.
uint32_t Crc32Stream(QIODevice& aStream, int32_t aCount);
