#pragma once
// Shortens the pause between attempts to open a data file while it lives, so that a test that
// waits out every attempt takes milliseconds instead of seconds.

#include "foundation/uSharedFiles.h"

class tShortRetryPause
{
public:
  explicit tShortRetryPause(int aMs = 20) : fPrevious(tSharedFiles::SetRetryPauseMs(aMs)) {}
  ~tShortRetryPause() { tSharedFiles::SetRetryPauseMs(fPrevious); }
  tShortRetryPause(const tShortRetryPause&) = delete;
  tShortRetryPause& operator=(const tShortRetryPause&) = delete;

private:
  int fPrevious;
};
