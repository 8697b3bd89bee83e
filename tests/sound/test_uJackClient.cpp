// The owner of the process's JACK clients tries a busy server's open again, with its lock free
// for the pauses, and never multiplies a slow refusal. The library's open stands in for a busy
// or stuck server, which cannot be made to order.

#include "sound/uJackClient.h"

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kvJackClientTest {
namespace {

struct tOpenStandIn
{
  explicit tOpenStandIn(tJackOpenFunction aOpen) { SetJackOpenForTests(std::move(aOpen)); }
  ~tOpenStandIn() { SetJackOpenForTests({}); }
};

constexpr int cBusy = JackFailure | JackServerError;
constexpr int cNoServer = JackFailure | JackServerFailed;

// Between two tries of a busy server the lock is free: another thread's use of the owner (here
// the count of open clients) runs during the pause instead of waiting for the whole open.
TEST(tJackClientTest, ABusyServersOpenIsTriedAgainWithTheLockFreeForThePauses)
{
  std::atomic<bool> started{false};
  std::atomic<bool> counted{false};
  std::thread other;
  int calls = 0;
  bool countedDuringOpen = false;
  {
    const tOpenStandIn standIn([&](const char*, int* aStatus) -> jack_client_t* {
      ++calls;
      if (calls == 1) {
        other = std::thread([&] {
          started = true;
          JackOpenClientCount();
          counted = true;
        });
        // The other thread is on its way to the lock (held during a try) before the first pause,
        // however slowly threads start on a loaded machine.
        while (!started)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        *aStatus = cBusy;
        return nullptr;
      }
      // A later try holds the lock: the other thread can only have counted in a pause.
      countedDuringOpen = countedDuringOpen || counted;
      *aStatus = cBusy;
      return nullptr;
    });
    EXPECT_EQ(tJackClient::Open("kvBusy"), nullptr);
  }
  other.join();
  EXPECT_TRUE(countedDuringOpen);
  EXPECT_EQ(calls, 4) << "a busy server is tried three more times";
}

// A refusal that came only after a while (a stuck server, the library's timeout) or a missing
// server is answered at once: one try.
TEST(tJackClientTest, ASlowRefusalOrNoServerIsTriedOnce)
{
  struct tCase
  {
    int fStatus;
    int fDelayMS;
  };
  const tCase cases[] = {{cBusy, 200}, {cNoServer, 0}};
  for (const tCase& c : cases) {
    int calls = 0;
    {
      const tOpenStandIn standIn([&](const char*, int* aStatus) -> jack_client_t* {
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(c.fDelayMS));
        *aStatus = c.fStatus;
        return nullptr;
      });
      EXPECT_EQ(tJackClient::Open("kvSlow"), nullptr);
    }
    EXPECT_EQ(calls, 1) << "status " << c.fStatus << " after " << c.fDelayMS << " ms";
  }
}

}  // namespace
}  // namespace kvJackClientTest
