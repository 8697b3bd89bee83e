/*
 * Checks that General MIDI programs 0 to 127 are shown one-based with a " - " separator, that
 * numbers outside that range give an empty string, and that the 128 names after the separator all
 * differ.
 */
#include "foundation/uGMInstrumentNames.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(GMInstrumentNames, NumberedFromOneAndEmptyOutsideTheProgramRange)
{
  EXPECT_EQ(GMInstrumentName(0), "1 - Piano 1");
  EXPECT_EQ(GMInstrumentName(127), "128 - Gun Shot");
  EXPECT_EQ(GMInstrumentName(128), "");
  EXPECT_EQ(GMInstrumentName(-1), "");
  QSet<QString> names;
  for (int program = 0; program < 128; ++program) {
    const QString name = GMInstrumentName(program);
    EXPECT_TRUE(name.startsWith(QString::number(program + 1) + " - ")) << name.toStdString();
    names.insert(name.section(" - ", 1));
  }
  EXPECT_EQ(names.size(), 128);
}
