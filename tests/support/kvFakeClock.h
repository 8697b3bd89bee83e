#pragma once
// A clock that stands still until a test moves it; installed for its lifetime.

#include "foundation/uClock.h"

class tFakeClock : public tClock
{
public:
  explicit tFakeClock(double aNow = 45000.5, uint32_t aTicks = 1000) : fNow(aNow), fTicks(aTicks) { SetClock(this); }
  ~tFakeClock() override { SetClock(nullptr); }
  tFakeClock(const tFakeClock&) = delete;
  tFakeClock& operator=(const tFakeClock&) = delete;

  double Now() const override { return fNow; }
  uint32_t TickCount() const override { return fTicks; }

  void SetNow(double aNow) { fNow = aNow; }
  void AdvanceMs(uint32_t aMs)
  {
    fTicks = (fTicks + aMs) & 0x7FFFFFFFu;
    fNow += aMs / 86400000.0;
  }

private:
  double fNow;
  uint32_t fTicks;
};
