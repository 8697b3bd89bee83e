/*
 * Checks that a sound counts as percussive by its fifth value, not its channel. Channel 9 alone is
 * not enough, and it raises a named warning.
 */
#include "setup/uAnswerInputTypes.h"

#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

namespace {

TEST(AnswerInputTypes, PercussiveSoundIsTheBankNotTheChannel)
{
  tWarnCatcher warnings;
  tInstrumentSoundV6 sound;
  sound.SetValues(9, 0, 100, 37, 128);
  EXPECT_EQ(sound.Channel, 9);
  EXPECT_EQ(sound.Attack, 100);
  EXPECT_EQ(sound.Tone, 37);
  EXPECT_TRUE(sound.IsPercussive());
  EXPECT_EQ(warnings.Count(), 0);

  // The same channel with a fifth value of 0 is no longer percussive.
  sound.SetValues(9, 0, 100, 37, 0);
  EXPECT_FALSE(sound.IsPercussive());
  EXPECT_TRUE(warnings.Contains("tInstrumentSoundV6.IsPercussive"));

  warnings.Clear();
  sound.SetValues(0, 24, 90, 60, 0);
  EXPECT_FALSE(sound.IsPercussive());
  EXPECT_EQ(warnings.Count(), 0);
}

}  // namespace
