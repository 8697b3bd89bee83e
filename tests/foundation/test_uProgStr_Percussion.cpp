// The General MIDI percussion key names.
#include "foundation/uProgStr.h"

#include <gtest/gtest.h>

// Keys 27 and 87 are the outermost names checked. Their neighbours 26 and 88, the ends 0 and 127,
// and the out-of-range -1 and 128 all give an empty string.
TEST(GMPercussionNames, NamedKeysAndEmptyOnes)
{
  const std::pair<int, const char*> cases[] = {{27, "High Q"},     {35, "Acoustic Bass Drum"}, {36, "Bass Drum 1"},
                                               {42, "Closed Hi Hat"}, {60, "Hi Bongo"},        {81, "Open Triangle"},
                                               {87, "Open Surdo"},  {26, ""},                  {88, ""},
                                               {0, ""},             {127, ""},                 {-1, ""},
                                               {128, ""}};
  for (const auto& [key, name] : cases)
    EXPECT_EQ(GMPercussionName(key), QString::fromLatin1(name)) << key;
  int named = 0;
  for (int key = 0; key < cGMPercussionNameCount; ++key)
    named += GMPercussionName(key).isEmpty() ? 0 : 1;
  // 61 is the number of keys from 27 to 87 inclusive.
  EXPECT_EQ(named, 61);
}
