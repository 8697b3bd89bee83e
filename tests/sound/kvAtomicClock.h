#pragma once
// A tick clock that a test moves while another thread reads it; installed for its lifetime.

#include "foundation/uClock.h"

#include <atomic>

class tAtomicClock : public tClock
{
public:
  explicit tAtomicClock(uint32_t aTicks = 1000) : fTicks(aTicks) { SetClock(this); }
  ~tAtomicClock() override { SetClock(nullptr); }
  double Now() const override { return 45000.5; }
  uint32_t TickCount() const override { return fTicks.load(); }
  void Set(uint32_t aTicks) { fTicks = aTicks & 0x7FFFFFFFu; }
  void Advance(uint32_t aMs) { Set(fTicks.load() + aMs); }

private:
  std::atomic<uint32_t> fTicks;
};
