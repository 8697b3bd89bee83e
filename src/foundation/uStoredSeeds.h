#pragma once
// Seeds of the hashes whose values are compared across runs or kept in data. Each seed is
// defined here once. Never change a value once data holding its hashes may exist: every hash
// computed before the change would stop matching.

#include <cstdint>

// MurmurHash3 seed of a voice's note sequence (tVoiceBase::GetHash).
inline constexpr uint32_t cVoiceHashSeed = 0x4B56A7E1u;
