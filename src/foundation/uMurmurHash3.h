#pragma once
// MurmurHash3, x86 32-bit variant, over buffers and stream spans.

#include <cstdint>

class QIODevice;

// The hash of aLength bytes with aSeed as the starting value; also stored in aHash.
uint32_t MurmurHash3_x86_32(const void* aKey, int32_t aLength, uint32_t& aHash, uint32_t aSeed);
// The hash of the aCount bytes after the stream's current position (the same value as the
// buffer form over those bytes); the position moves on by aCount. Throws eReadError
// (foundation/uBaseUtils.h) when fewer bytes remain; the position is then undefined.
uint32_t MurmurHash3_x86_32Stream(QIODevice& aStream, int32_t aCount, uint32_t aSeed);
