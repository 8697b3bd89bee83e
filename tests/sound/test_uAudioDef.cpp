#include "sound/uAudioDef.h"

#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSCommon_Paths.h"
#include "support/kvTempRoot.h"

#include <gtest/gtest.h>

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

TEST_F(tTempRootTest, DeveloperSettingsSwitchTheAudioLayer)
{
  gPath.Init();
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
  SetDeveloperAudioSwitches(nullptr);
}

}  // namespace
