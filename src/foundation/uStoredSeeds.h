#pragma once
// Seeds of the hashes whose values are compared across runs or kept in data. Each seed is
// defined here once. Never change a value once data holding its hashes may exist: every hash
// computed before the change would stop matching.

#include <cstdint>

// MurmurHash3 seed of a voice's note sequence (tVoiceBase::GetHash).
inline constexpr uint32_t cVoiceHashSeed = 0x4B56A7E1u;

// MurmurHash3 seed of a library score's blob (tLibScore's hash, part of its unique id).
inline constexpr uint32_t cScoreBlobHashSeed = 0x4B5653B1u;

// MurmurHash3 seed of a stored result record (newer layout), in result files and in the byte
// form exchanged with the online service.
inline constexpr uint32_t cResultRecordHashSeed = 0x4B565238u;

// MurmurHash3 seed of a course file's trailer (the hash of everything before it, lv70 on).
inline constexpr uint32_t cCourseTrailerSeed = 0x4B564354u;

// MurmurHash3 seed of a course's ID part (the hash of the course file's content part; the low
// half of the unique course id).
inline constexpr uint32_t cCourseIdPartSeed = 0x4B564950u;
