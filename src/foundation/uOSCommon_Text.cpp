/*
 * Formats durations and times of day as text, encodes and decodes Base64, and adds two small value
 * helpers. Durations arrive in days and DaysToMs turns them into whole milliseconds, which are
 * then rounded to the unit shown. OSTimeToText also asks the current locale for its hour-minute
 * separator. Encoding uses Qt's Base64 and breaks the result into 76-character lines, while
 * decoding works by hand, four characters at a time, so line breaks, padding and a short last
 * group pass without rejecting the text.
 */
#include "foundation/uOSCommon_Text.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uProgStr.h"

#include <QIODevice>
#include <QLocale>

#include <cmath>

namespace {

constexpr int64_t kMsPerDay = 86400000;

int64_t DaysToMs(double aDays)
{
  // llround rounds halves away from zero, e.g. 0.5 days gives 43200000 ms.
  return std::llround(aDays * static_cast<double>(kMsPerDay));
}

// The locale's separator between hours and minutes.
QString TimeSeparator()
{
  // The separator is the first character after the leading h/H run: "HH:mm" gives ":" at index 2;
  // a letter or quote there, or no hour run at all, falls back to ":".
  const QString format = QLocale().timeFormat(QLocale::ShortFormat);
  qsizetype i = 0;
  while (i < format.size() && (format[i] == QLatin1Char('h') || format[i] == QLatin1Char('H')))
    ++i;
  if (i > 0 && i < format.size() && !format[i].isLetter() && format[i] != QLatin1Char('\''))
    return QString(format[i]);
  return QStringLiteral(":");
}

int Base64Value(QChar aChar)
{
  const char16_t c = aChar.unicode();
  if (c >= u'A' && c <= u'Z')
    return c - u'A';
  if (c >= u'a' && c <= u'z')
    return c - u'a' + 26;
  if (c >= u'0' && c <= u'9')
    return c - u'0' + 52;
  if (c == u'+')
    return 62;
  if (c == u'/')
    return 63;
  // "=" and every other character outside the alphabet land here as zero bits.
  return 0;
}

}  // namespace

// The parts are taken from the duration rounded to the unit shown, so that 59.6 s reads "1m 0s"
// and never "0m 60s".
QString DurationToText(double aDays)
{
  const int64_t ms = DaysToMs(aDays);
  // 59.6 s rounds to 60, so m becomes 1 and seconds % 60 becomes 0, giving "1m 0s".
  const int64_t seconds = static_cast<int64_t>(std::nearbyint(static_cast<double>(ms) / 1000.0));
  const int64_t h = seconds / 3600;
  const int64_t m = (seconds % 3600) / 60;
  if (h > 0)
    return OSFormat("%dh %dm", {h, m});
  // A duration under half a second rounds to 0 seconds but still reads "0m 0s", keeping "0s" for
  // exactly zero.
  if (m > 0 || ms > 0)
    return OSFormat("%dm %ds", {m, seconds % 60});
  return QStringLiteral("0s");
}

QString DurationToTextHM(double aDays)
{
  // 90.4 minutes rounds to 90, giving h 1 and m 30, "1h 30m".
  const int64_t minutes = static_cast<int64_t>(std::nearbyint(static_cast<double>(DaysToMs(aDays)) / 60000.0));
  const int64_t h = minutes / 60;
  const int64_t m = minutes % 60;
  if (h > 0)
    return OSFormat("%dh %dm", {h, m});
  return OSFormat("%dm", {m});
}

QString DurationToSecondsText(double aDays)
{
  return OSFormat("%1.1f", {aDays * 86400.0}, true) + QLatin1Char('s');
}

QString OSTimeToText(double aTime, bool aWithSeconds, bool aSecondsAlone)
{
  if (!std::isfinite(aTime) || std::fabs(aTime) > 1e9)
    return QStringLiteral("??");
  // Negative date-times use the absolute fraction: -1.25 minus trunc -1 is -0.25, so 6:00.
  const double fraction = std::fabs(aTime - std::trunc(aTime));
  // A fraction that rounds up to a full day shows 23:59:59 instead of hour 24.
  const int64_t ms = std::min<int64_t>(DaysToMs(fraction), kMsPerDay - 1);
  const int hour = static_cast<int>(ms / 3600000);
  const int minute = static_cast<int>((ms / 60000) % 60);
  const int second = static_cast<int>((ms / 1000) % 60);
  if (aSecondsAlone && hour == 0 && minute == 0)
    return OSFormat(gProgStr.Lines(4528), {second});
  const QString separator = TimeSeparator();
  QString text = QString::number(hour) + separator + QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
  if (aWithSeconds)
    text += separator + QStringLiteral("%1").arg(second, 2, 10, QLatin1Char('0'));
  return text;
}

void Base64EncodeBytes(const QByteArray& aBytes, QString& aText)
{
  aText.clear();
  const QByteArray encoded = aBytes.toBase64();
  for (qsizetype pos = 0; pos < encoded.size(); pos += 76) {
    if (pos > 0)
      aText += QStringLiteral("\r\n");
    aText += QString::fromLatin1(encoded.mid(pos, 76));
  }
}

QString Base64EncodeStream(QIODevice& aStream)
{
  QString text;
  Base64EncodeBytes(aStream.readAll(), text);
  return text;
}

QString Base64EncodeString(const QString& aText)
{
  QString text;
  Base64EncodeBytes(aText.toUtf8(), text);
  return text;
}

QByteArray Base64DecodeToBytes(const QString& aText)
{
  QString chars;
  chars.reserve(aText.size());
  for (QChar c : aText)
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
      chars.append(c);
  QByteArray bytes;
  bytes.reserve(chars.size() / 4 * 3 + 2);
  for (qsizetype pos = 0; pos < chars.size(); pos += 4) {
    const qsizetype n = std::min<qsizetype>(4, chars.size() - pos);
    uint32_t bits = 0;
    // A short group is padded with zero sextets so bits always holds 24 bits.
    for (qsizetype i = 0; i < 4; ++i)
      bits = (bits << 6) | static_cast<uint32_t>(i < n ? Base64Value(chars[pos + i]) : 0);
    // Bytes this group gives: three, less its padding; a short last group gives what its
    // characters hold.
    int count = 3;
    if (n < 4)
      count = static_cast<int>(n) - 1;
    else if (chars[pos + 3] == QLatin1Char('='))
      count = chars[pos + 2] == QLatin1Char('=') ? 1 : 2;
    for (int i = 0; i < count; ++i)
      bytes.append(static_cast<char>((bits >> (16 - 8 * i)) & 0xFF));
  }
  return bytes;
}

QString Base64DecodeString(const QString& aText)
{
  return QString::fromUtf8(Base64DecodeToBytes(aText));
}

void Base64DecodeToStream(QIODevice& aStream, const QString& aText)
{
  aStream.write(Base64DecodeToBytes(aText));
}

tTriStateBoolean BoolToTriState(bool aValue)
{
  return aValue ? tTriStateBoolean::tsbTrue : tTriStateBoolean::tsbFalse;
}

void OSClampSingle(float& aValue, float aMinimum, float aMaximum)
{
  // When aMinimum exceeds aMaximum, a value above aMaximum still becomes aMaximum.
  if (aValue > aMaximum)
    aValue = aMaximum;
  else if (aValue < aMinimum)
    aValue = aMinimum;
}
