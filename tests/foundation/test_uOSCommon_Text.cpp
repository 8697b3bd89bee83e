/*
 * Checks the text helpers: durations and times of day given as fractions of a day become short
 * texts, and bytes, strings and stream contents go to Base64 and back. Tests that change the
 * default locale or a program-string entry restore it at their end so that later tests see the
 * usual setup.
 */
#include "foundation/uOSCommon_Text.h"

#include "foundation/uProgStr.h"

#include <QBuffer>
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// One second expressed in days. Every duration and time here is a day fraction, so 90 seconds is
// passed as 90 * kSecond.
constexpr double kSecond = 1.0 / 86400.0;

TEST(tDurationTest, TextsOfDurations)
{
  struct tCase
  {
    double fSeconds;
    const char* fText;
    const char* fTextHM;
  };
  // The long form keeps seconds and the HM form rounds to minutes: 90 s gives "1m 30s" but "2m",
  // and 59.6 s rounds up to "1m 0s". Exactly zero gives "0s", while 0.3 s gives "0m 0s".
  const tCase cases[] = {
      {5400, "1h 30m", "1h 30m"}, {300, "5m 0s", "5m"},    {90, "1m 30s", "2m"},  {0, "0s", "0m"},
      {0.3, "0m 0s", "0m"},       {1200, "20m 0s", "20m"}, {59.6, "1m 0s", "1m"}, {3599.6, "1h 0m", "1h 0m"},
      {7322, "2h 2m", "2h 2m"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.fSeconds);
    EXPECT_EQ(DurationToText(c.fSeconds * kSecond), c.fText);
    EXPECT_EQ(DurationToTextHM(c.fSeconds * kSecond), c.fTextHM);
  }
}

TEST(tDurationTest, SecondsTextAlwaysUsesAPoint)
{
  const QLocale saved;
  // A German locale writes decimals with a comma, so the expected "3.5s" shows that the seconds
  // text does not follow the default locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(DurationToSecondsText(3.5 * kSecond), "3.5s");
  EXPECT_EQ(DurationToSecondsText(0), "0.0s");
  QLocale::setDefault(saved);
}

TEST(tTimeTextTest, TimesOfDay)
{
  const QLocale saved;
  QLocale::setDefault(QLocale::c());
  const QString savedLine = gProgStr.Lines(4528);
  gProgStr.SetLines(4528, "%d sec");
  // The integer part 45000 is a day number. Only the fraction is shown, here seven seconds past
  // midnight, and 0.5 shows as noon.
  const double sevenSeconds = 45000.0 + 7 * kSecond;
  EXPECT_EQ(OSTimeToText(sevenSeconds, false, true), "7 sec");
  EXPECT_EQ(OSTimeToText(sevenSeconds, false, false), "0:00");
  EXPECT_EQ(OSTimeToText(sevenSeconds, true, false), "0:00:07");
  EXPECT_EQ(OSTimeToText(45000.0 + (9 * 3600 + 5 * 60 + 7) * kSecond, true, true), "9:05:07");
  EXPECT_EQ(OSTimeToText(0.5, false, false), "12:00");
  EXPECT_EQ(OSTimeToText(std::nan(""), true, false), "??");
  gProgStr.SetLines(4528, savedLine);
  QLocale::setDefault(saved);
}

// Each byte is i * 37 + 11 truncated to a char, which gives repeatable data spread over many byte
// values.
QByteArray Bytes(int aCount)
{
  QByteArray bytes;
  for (int i = 0; i < aCount; ++i)
    bytes.append(static_cast<char>(i * 37 + 11));
  return bytes;
}

TEST(tBase64Test, LinesBreakAfterSeventySixCharactersWhenMoreFollows)
{
  // The "stale" start checks that encoding replaces the output instead of appending to it. 57
  // bytes fill exactly one 76-character line with no break. A 58th byte starts a new line after
  // CRLF and, being one byte, encodes as two characters plus "==".
  QString text = "stale";
  Base64EncodeBytes(Bytes(57), text);
  EXPECT_EQ(text.size(), 76);
  EXPECT_FALSE(text.contains('\n'));

  Base64EncodeBytes(Bytes(58), text);
  EXPECT_EQ(text.size(), 76 + 2 + 4);
  EXPECT_EQ(text.mid(76, 2), "\r\n");
  EXPECT_TRUE(text.endsWith("=="));
  EXPECT_EQ(Base64DecodeToBytes(text), Bytes(58));

  Base64EncodeBytes(QByteArray(), text);
  EXPECT_TRUE(text.isEmpty());
  const QByteArray big = Bytes(1000);
  Base64EncodeBytes(big, text);
  EXPECT_EQ(Base64DecodeToBytes(text), big);
}

TEST(tBase64Test, DecodingGroupsAndPadding)
{
  struct tCase
  {
    const char* fText;
    QByteArray fBytes;
  };
  // Decoding accepts missing padding and embedded CRLF. A lone "T" carries only six bits, too few
  // for a byte, so it decodes to nothing.
  const tCase cases[] = {
      {"TWFu", "Man"},     {"TWE=", "Ma"},         {"TQ==", "M"}, {"", ""},
      {"TW\r\nFu", "Man"}, {"TWFuTWFu", "ManMan"}, {"TWE", "Ma"}, {"T", ""},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Base64DecodeToBytes(c.fText), c.fBytes) << c.fText;
  // Characters outside the alphabet give bits, never a failure.
  EXPECT_EQ(Base64DecodeToBytes("T*Fu").size(), 3);
}

TEST(tBase64Test, TextsAndStreams)
{
  const QString text = QString::fromUtf8("Grüße, 音楽");
  EXPECT_EQ(Base64EncodeString("Man"), "TWFu");
  EXPECT_EQ(Base64DecodeString(Base64EncodeString(text)), text);

  // Both stream calls work from the current position. After seek(2), only "Man" is encoded. After
  // seek(1), the two decoded bytes "Ma" overwrite bytes 1 and 2 of "xxMan", giving "xMaan".
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  buffer.write("xxMan");
  buffer.seek(2);
  EXPECT_EQ(Base64EncodeStream(buffer), "TWFu");
  buffer.seek(1);
  Base64DecodeToStream(buffer, "TWE=");
  EXPECT_EQ(buffer.data(), QByteArray("xMaan"));
}

TEST(tSmallHelpersTest, TriStateAndClamp)
{
  EXPECT_EQ(BoolToTriState(true), tTriStateBoolean::tsbTrue);
  EXPECT_EQ(BoolToTriState(false), tTriStateBoolean::tsbFalse);
  float value = 5.0f;
  OSClampSingle(value, 0.0f, 1.0f);
  EXPECT_EQ(value, 1.0f);
  value = -2.0f;
  OSClampSingle(value, 0.0f, 1.0f);
  EXPECT_EQ(value, 0.0f);
  value = 0.25f;
  OSClampSingle(value, 0.0f, 1.0f);
  EXPECT_EQ(value, 0.25f);
}

}  // namespace
