#pragma once
// Records every application-state event reported to analytics; installed as the analytics sink
// for its lifetime (the sink installed before is restored afterwards).

#include "foundation/uOSDialogs.h"

#include <mutex>
#include <vector>

class tRecordingAnalytics : public tAnalyticsSink
{
public:
  struct tEvent
  {
    tAppStateChanged State = tAppStateChanged::ascNotSet;
    tAppStateInfo Info;
  };

  tRecordingAnalytics();
  ~tRecordingAnalytics() override;
  tRecordingAnalytics(const tRecordingAnalytics&) = delete;
  tRecordingAnalytics& operator=(const tRecordingAnalytics&) = delete;

  void AppStateChanged(tAppStateChanged aState, const tAppStateInfo& aStateInfo) override;

  // A copy of the events recorded so far, oldest first.
  std::vector<tEvent> Events() const;
  int Count() const;
  // The newest event; a default event when none was recorded.
  tEvent Last() const;
  void Clear();

private:
  mutable std::mutex fLock;
  std::vector<tEvent> fEvents;
  tAnalyticsSink* fPrevious;
};
