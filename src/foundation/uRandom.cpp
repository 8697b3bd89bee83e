/*
 * Draws every random value from one Mersenne Twister guarded by one mutex; it starts from the
 * standard's default seed 5489 until it is reseeded.
 */
#include "foundation/uRandom.h"

#include "foundation/uClock.h"

#include <chrono>
#include <mutex>
#include <random>

namespace {
std::mutex gRandomLock;
std::mt19937& Generator()
{
  static std::mt19937 generator(5489u);
  return generator;
}
}  // namespace

int OSRandom(int aRange)
{
  if (aRange <= 0)
    return 0;
  std::lock_guard lock(gRandomLock);
  return std::uniform_int_distribution<int>(0, aRange - 1)(Generator());
}

double OSRandomFloat()
{
  std::lock_guard lock(gRandomLock);
  return std::uniform_real_distribution<double>(0.0, 1.0)(Generator());
}

void OSSetRandSeed(uint32_t aSeed)
{
  std::lock_guard lock(gRandomLock);
  Generator().seed(aSeed);
}

void OSRandomize()
{
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  // Mixes the clock count, truncated to 32 bits, with the tick count by XOR.
  OSSetRandSeed(static_cast<uint32_t>(now) ^ gClock().TickCount());
}
