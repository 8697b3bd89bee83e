#pragma once
// The program's one random generator. The after-create step seeds it from the clock; tests seed
// it with a fixed value to make generated material repeatable.

#include <cstdint>

// A value in 0 .. aRange - 1 (0 when aRange <= 0).
int OSRandom(int aRange);
// A value in [0, 1).
double OSRandomFloat();
// Seeds the generator with a fixed value.
void OSSetRandSeed(uint32_t aSeed);
// Seeds the generator from the clock.
void OSRandomize();
