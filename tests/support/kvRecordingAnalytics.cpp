/*
 * Records each application-state event under a mutex while installed as the analytics sink; the
 * constructor keeps the sink it replaced and the destructor puts it back, so nested recorders have
 * to end in reverse order of creation.
 */
#include "support/kvRecordingAnalytics.h"

tRecordingAnalytics::tRecordingAnalytics() : fPrevious(SetAnalyticsSink(this)) {}

tRecordingAnalytics::~tRecordingAnalytics()
{
  SetAnalyticsSink(fPrevious);
}

void tRecordingAnalytics::AppStateChanged(tAppStateChanged aState, const tAppStateInfo& aStateInfo)
{
  std::lock_guard<std::mutex> lock(fLock);
  // Events may arrive from any thread, hence the lock; readers get copies.
  fEvents.push_back({aState, aStateInfo});
}

std::vector<tRecordingAnalytics::tEvent> tRecordingAnalytics::Events() const
{
  std::lock_guard<std::mutex> lock(fLock);
  return fEvents;
}

int tRecordingAnalytics::Count() const
{
  std::lock_guard<std::mutex> lock(fLock);
  return static_cast<int>(fEvents.size());
}

tRecordingAnalytics::tEvent tRecordingAnalytics::Last() const
{
  std::lock_guard<std::mutex> lock(fLock);
  return fEvents.empty() ? tEvent{} : fEvents.back();
}

void tRecordingAnalytics::Clear()
{
  std::lock_guard<std::mutex> lock(fLock);
  fEvents.clear();
}
