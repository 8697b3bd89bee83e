/*
 * Checks that the process-wide audio switches in tAudioDef choose 44100 or 48000 Hz and
 * low-latency input, that another thread reading them while the main thread flips them only ever
 * sees one of the two rates, and that loading and saving developer settings drive the switches
 * once InstallAudioDefDeveloperSwitches has connected them. Each test puts every switch back to
 * off, because later tests read the same global state.
 */
#include "sound/uAudioDef.h"

#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSCommon_Paths.h"
#include "support/kvTempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using enum tDeveloperSettingId;

TEST(tAudioDefTest, TheSwitchChoosesTheSampleRateBothWays)
{
  EXPECT_EQ(tAudioDef::SampleRate(), 44100);
  EXPECT_FALSE(tAudioDef::UseSamplerate48000());
  tAudioDef::SetUseSamplerate48000(true);
  EXPECT_EQ(tAudioDef::SampleRate(), 48000);
  EXPECT_TRUE(tAudioDef::UseSamplerate48000());
  tAudioDef::SetUseSamplerate48000(false);
  EXPECT_EQ(tAudioDef::SampleRate(), 44100);
  EXPECT_FALSE(tAudioDef::UseSamplerate48000());
}

// The audio threads read the switches while the main thread may change them; the thread-sanitizer
// build reports any unguarded access here.
TEST(tAudioDefTest, SwitchesReadOnAnotherThreadAlwaysMakeSense)
{
  std::atomic<bool> stop{false};
  std::atomic<int> wrongRates{0};
  std::thread reader([&] {
    while (!stop) {
      const int rate = tAudioDef::SampleRate();
      if (rate != 44100 && rate != 48000)
        ++wrongRates;
      (void)tAudioDef::fUseLowLatencyInput.load();
    }
  });
  // Even passes turn 48000 Hz on and low latency off, and odd passes do the reverse, so both
  // switches change on every pass while the reader runs.
  for (int i = 0; i < 2000; ++i) {
    tAudioDef::SetUseSamplerate48000(i % 2 == 0);
    tAudioDef::fUseLowLatencyInput = i % 2 == 1;
  }
  stop = true;
  reader.join();
  EXPECT_EQ(wrongRates, 0);
  tAudioDef::SetUseSamplerate48000(false);
  tAudioDef::fUseLowLatencyInput = false;
  EXPECT_EQ(tAudioDef::SampleRate(), 44100);
}

TEST_F(tTempRootTest, DeveloperSettingsSwitchTheAudioLayer)
{
  gPath.Init();
  // Connects the switches before Load, so the values read from the file reach tAudioDef.
  InstallAudioDefDeveloperSwitches();
  ASSERT_TRUE(WriteFileBytes(tDeveloperSettings::FilePath(), "UseSamplerate48000=true\nUseLowLatencyInput=true\n"));
  tDeveloperSettings settings;
  settings.Load();
  EXPECT_EQ(tAudioDef::SampleRate(), 48000);
  EXPECT_TRUE(tAudioDef::fUseLowLatencyInput);

  // Switching the developer setting off again gives 44100 Hz.
  settings.SetSettingBool(dsUseSamplerate48000, false);
  settings.SetSettingBool(dsUseLowLatencyInput, false);
  bool modified = false;
  settings.SaveIfModified(modified, true, true);
  EXPECT_TRUE(modified);
  EXPECT_EQ(tAudioDef::SampleRate(), 44100);
  EXPECT_FALSE(tAudioDef::fUseLowLatencyInput);
  // Disconnects the switches, so settings loaded by later tests leave tAudioDef alone.
  SetDeveloperAudioSwitches(nullptr);
}

}  // namespace
