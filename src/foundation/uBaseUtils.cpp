/*
 * Implements a printf-like formatter and small helpers for 64-bit ids, the clipboard, paths,
 * closure threads and post-modal closures. OSFormat builds a tFormatter over the call's format and
 * argument list. Run copies literal text and hands each "%" to Directive, which parses the index,
 * alignment, width and precision, takes an argument and passes it to Convert. Floating-point
 * values go through tDecimal: ToDecimal takes the shortest decimal digits of a double, RoundDigits
 * cuts them, and FixedText, ScientificText or GeneralText lay them out with the chosen separators.
 * Any eFormatError thrown along the way is caught in OSFormat, which reports it to
 * gOSFormatExceptionHook and returns the format unchanged.
 */
#include "foundation/uBaseUtils.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <memory>
#include <thread>

// Empty by default; OSFormat calls it only when it is set.
tOSFormatExceptionHook gOSFormatExceptionHook;

// ---------------------------------------------------------------------------------------------
// Formatting

namespace {

// A format that cannot be applied to its arguments.
class eFormatError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// Widths and precisions above this are refused as malformed (a damaged language file must not
// make us allocate gigabytes).
constexpr int cMaxFieldSize = 4096;

// fDecimal goes between the integer and fractional digits, and fThousands between groups of three
// integer digits (only for "n").
struct tSeparators
{
  QString fDecimal;
  QString fThousands;
};

// A finite, non-negative value as decimal digits: value = d0.d1d2... x 10^fExp10. fDigits has no
// leading zeros except for the value 0 ("0").
struct tDecimal
{
  std::string fDigits;
  int fExp10 = 0;

  // Looks past every digit, so "000" counts as zero as well as "0".
  bool IsZero() const { return fDigits.find_first_not_of('0') == std::string::npos; }
};

// Without a precision, std::to_chars in scientific form gives the shortest text that reads back as
// the same double. For example 1500.0 gives "1.5e+03", which becomes digits "15" with fExp10 3.
// Callers pass only finite, non-negative values.
tDecimal ToDecimal(double aValue)
{
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof(buf), aValue, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  tDecimal d;
  const std::size_t e = text.find('e');
  for (std::size_t i = 0; i < e; ++i)
    if (text[i] != '.')
      d.fDigits += text[i];
  int exp = 0;
  // The exponent is written with a sign; a '+' is stepped over because from_chars does not accept
  // it, while a '-' is left for from_chars to read.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exp);
  d.fExp10 = exp;
  return d;
}

// Keeps aKeep leading digits, rounding half away from zero on the shortest representation.
void RoundDigits(tDecimal& aValue, int aKeep)
{
  // Nothing to cut when aKeep already covers every digit.
  if (aKeep >= static_cast<int>(aValue.fDigits.size()))
    return;
  if (aKeep < 0) {
    aValue.fDigits = "0";
    aValue.fExp10 = 0;
    return;
  }
  // Example: "1995" with aKeep 3 sees the '5', keeps "199" and carries it to "200".
  const bool up = aValue.fDigits[static_cast<std::size_t>(aKeep)] >= '5';
  aValue.fDigits.resize(static_cast<std::size_t>(aKeep));
  if (up) {
    int i = aKeep - 1;
    while (i >= 0 && aValue.fDigits[static_cast<std::size_t>(i)] == '9')
      aValue.fDigits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0)
      ++aValue.fDigits[static_cast<std::size_t>(i)];
    else {
      // Every kept digit was 9: "999" with aKeep 2 becomes "00", then "100" trimmed back to two
      // digits "10" with the exponent one higher, so 9.99 rounds to 10.
      aValue.fDigits.insert(aValue.fDigits.begin(), '1');
      aValue.fDigits.pop_back();
      ++aValue.fExp10;
    }
  }
  // Normalises any all-zero result to "0" with exponent 0.
  if (aValue.fDigits.empty() || aValue.IsZero()) {
    aValue.fDigits = "0";
    aValue.fExp10 = 0;
  }
}

// Puts the separator before each digit that has a multiple of three digits after it: "1234567"
// gets one before index 1 and one before index 4, giving "1,234,567".
QString GroupThousands(const QString& aDigits, const QString& aSeparator)
{
  QString out;
  const qsizetype n = aDigits.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0)
      out += aSeparator;
    out += aDigits[i];
  }
  return out;
}

// Fixed-point text of a non-negative value with aDecimals decimals; the digits before the point
// grouped by thousands when aThousands is not empty.
QString FixedText(double aValue, int aDecimals, const tSeparators& aSep, bool aGroup)
{
  tDecimal d = ToDecimal(aValue);
  // Keeps fExp10 + 1 integer digits plus aDecimals. Example: 1234.567 with 2 decimals has digits
  // "1234567" and exp 3, so it keeps 6 digits and rounds to "123457".
  RoundDigits(d, d.fExp10 + 1 + aDecimals);
  // Digit at decimal position p (p = 0 units, 1 tens, -1 tenths ...).
  auto digitAt = [&d](int p) -> char {
    // Positions outside the stored digits read as '0', so 1500 (digits "15", exp 3) yields zeros
    // for the tens and units.
    const int index = d.fExp10 - p;
    return index >= 0 && index < static_cast<int>(d.fDigits.size()) ? d.fDigits[static_cast<std::size_t>(index)] : '0';
  };
  QString intPart;
  // Starts at the highest integer position, or at the units for values below 1, so 0.5 gets a "0"
  // before the point. Continuing the example, "1234" is grouped to "1,234" and decimals 5 and 7
  // follow, giving "1,234.57".
  for (int p = std::max(d.fExp10, 0); p >= 0; --p)
    intPart += QLatin1Char(digitAt(p));
  QString text = aGroup ? GroupThousands(intPart, aSep.fThousands) : intPart;
  if (aDecimals > 0) {
    text += aSep.fDecimal;
    for (int p = -1; p >= -aDecimals; --p)
      text += QLatin1Char(digitAt(p));
  }
  return text;
}

QString ExponentText(int aExp10, int aMinDigits)
{
  // Writes at least aMinDigits exponent digits with an explicit sign: ExponentText(3, 3) is
  // "E+003" and ExponentText(-12, 3) is "E-012".
  QString digits = QString::number(std::abs(aExp10)).rightJustified(aMinDigits, QLatin1Char('0'));
  return QString(QLatin1Char('E')) + QLatin1Char(aExp10 < 0 ? '-' : '+') + digits;
}

// Scientific text with aSignificant digits ("1.50000E+003").
QString ScientificText(double aValue, int aSignificant, const tSeparators& aSep)
{
  tDecimal d = ToDecimal(aValue);
  RoundDigits(d, aSignificant);
  std::string digits = d.fDigits;
  // Pads after rounding so the mantissa always shows aSignificant digits. For 1500 with 6, "15"
  // becomes "150000", giving "1.50000E+003".
  digits.resize(static_cast<std::size_t>(aSignificant), '0');
  QString text{QLatin1Char(digits[0])};
  if (aSignificant > 1)
    text += aSep.fDecimal + QString::fromLatin1(digits.data() + 1, static_cast<qsizetype>(digits.size() - 1));
  return text + ExponentText(d.fExp10, 3);
}

// The shorter of fixed and scientific with at most aSignificant digits, trailing zeros removed.
QString GeneralText(double aValue, int aSignificant, const tSeparators& aSep)
{
  tDecimal d = ToDecimal(aValue);
  RoundDigits(d, aSignificant);
  // Trailing zeros are dropped so that "g" never shows them.
  while (d.fDigits.size() > 1 && d.fDigits.back() == '0')
    d.fDigits.pop_back();
  const int n = static_cast<int>(d.fDigits.size());
  if (d.IsZero())
    return QStringLiteral("0");
  // Uses fixed notation when the exponent lies in -5 .. aSignificant - 1, and scientific
  // otherwise. For example 0.000123 (exp -4) gives "0." + "000" + "123"; 1500 gives "1500" by zero
  // fill; 1e20 with 15 digits gives "1E+020".
  if (d.fExp10 < aSignificant && d.fExp10 >= -5) {
    QString text;
    if (d.fExp10 < 0) {
      text = QLatin1Char('0') + aSep.fDecimal + QString(-d.fExp10 - 1, QLatin1Char('0')) +
             QString::fromLatin1(d.fDigits.data(), n);
    } else {
      const int intDigits = d.fExp10 + 1;
      for (int i = 0; i < intDigits; ++i)
        text += QLatin1Char(i < n ? d.fDigits[static_cast<std::size_t>(i)] : '0');
      if (n > intDigits)
        text += aSep.fDecimal + QString::fromLatin1(d.fDigits.data() + intDigits, n - intDigits);
    }
    return text;
  }
  QString text{QLatin1Char(d.fDigits[0])};
  if (n > 1)
    text += aSep.fDecimal + QString::fromLatin1(d.fDigits.data() + 1, n - 1);
  return text + ExponentText(d.fExp10, 3);
}

QString ZeroPadded(const QString& aDigits, int aMinDigits)
{
  return aMinDigits > aDigits.size() ? aDigits.rightJustified(aMinDigits, QLatin1Char('0')) : aDigits;
}

// Each instance is single-use. fFormat is a reference and fArgs points into the initializer list,
// so an instance must not outlive the OSFormat call that creates it. fPos and fNextArg advance
// across all directives of one Run.
class tFormatter
{
public:
  tFormatter(const QString& aFormat, std::initializer_list<tFormatArg> aArgs, bool aFixedSeparators)
      : fFormat(aFormat), fArgs(aArgs.begin()), fArgCount(static_cast<int>(aArgs.size()))
  {
    // Fixed separators make the output independent of the locale, as UInt64ToStr relies on.
    if (aFixedSeparators)
      fSep = {QStringLiteral("."), QStringLiteral(",")};
    else {
      // A default QLocale is read once per formatter, so every directive of one call uses the same
      // separators.
      const QLocale locale;
      fSep = {locale.decimalPoint(), locale.groupSeparator()};
    }
  }

  QString Run()
  {
    QString out;
    out.reserve(fFormat.size() + 16);
    const qsizetype n = fFormat.size();
    qsizetype i = 0;
    while (i < n) {
      const qsizetype pct = fFormat.indexOf(QLatin1Char('%'), i);
      if (pct < 0) {
        out += QStringView(fFormat).mid(i);
        break;
      }
      out += QStringView(fFormat).mid(i, pct - i);
      // fPos starts just past the '%', and Directive leaves it after the directive, so the literal
      // scan resumes there.
      fPos = pct + 1;
      out += Directive();
      i = fPos;
    }
    return out;
  }

private:
  [[noreturn]] void Invalid() const
  {
    throw eFormatError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fFormat).toStdString());
  }

  // Returns a null QChar past the end, which matches no digit or directive character, so parsing
  // stops without reading out of range.
  QChar Peek() const { return fPos < fFormat.size() ? fFormat[fPos] : QChar(); }

  const tFormatArg& NextArg()
  {
    // Argument runs out either when there are too few arguments or when an index points past them.
    if (fNextArg >= fArgCount)
      throw eFormatError(QStringLiteral("No argument for format '%1'").arg(fFormat).toStdString());
    return fArgs[fNextArg++];
  }

  // Digits or "*" (an integer argument); -1 when neither is there.
  int Number()
  {
    // A "*" takes its value from the next integer argument. A negative value becomes 0, and a
    // value above cMaxFieldSize is refused.
    if (Peek() == QLatin1Char('*')) {
      ++fPos;
      const tFormatArg& arg = NextArg();
      int64_t v = 0;
      if (arg.Kind() == tFormatArg::tKind::Int)
        v = arg.AsInt();
      else if (arg.Kind() == tFormatArg::tKind::UInt && arg.AsUInt() <= uint64_t(cMaxFieldSize))
        v = static_cast<int64_t>(arg.AsUInt());
      else
        Invalid();
      if (v > cMaxFieldSize)
        Invalid();
      return v < 0 ? 0 : static_cast<int>(v);
    }
    // QChar::isDigit also accepts digits of other scripts, so anything above 127 is rejected to
    // keep to ASCII 0-9.
    if (!Peek().isDigit() || Peek().unicode() > 127)
      return -1;
    int v = 0;
    while (Peek().unicode() >= '0' && Peek().unicode() <= '9') {
      v = v * 10 + (Peek().unicode() - '0');
      // Checked on every digit, so a long run of digits is refused before int can overflow.
      if (v > cMaxFieldSize)
        Invalid();
      ++fPos;
    }
    return v;
  }

  QString Directive()
  {
    if (Peek() == QLatin1Char('%')) {
      ++fPos;
      return QStringLiteral("%");
    }
    bool left = false;
    int width = Number();
    // Digits before ':' are a zero-based index, not a width. For example "%1:s" sets fNextArg to
    // 1, the second argument, and the following directives continue from there.
    if (Peek() == QLatin1Char(':')) {
      if (width < 0)
        Invalid();
      ++fPos;
      fNextArg = width;
      width = -1;
    }
    // The '-' is only looked for when no width was read yet, so "%-5d" left-aligns, while "%5-d"
    // reads '-' as the type and fails.
    if (width < 0) {
      if (Peek() == QLatin1Char('-')) {
        left = true;
        ++fPos;
      }
      width = Number();
    }
    int precision = -1;
    if (Peek() == QLatin1Char('.')) {
      ++fPos;
      precision = Number();
      // "%.d" with no digits means precision 0.
      if (precision < 0)
        precision = 0;
    }
    if (fPos >= fFormat.size())
      Invalid();
    // Lower-cased so type letters are case-insensitive; a non-ASCII character maps to 0 and fails
    // in Convert.
    const char type =
        static_cast<char>(fFormat[fPos].toLower().unicode() < 128 ? fFormat[fPos].toLower().unicode() : 0);
    ++fPos;

    const tFormatArg& arg = NextArg();
    const QString text = Convert(type, precision, arg);
    // Width only pads with spaces; text longer than the width is never cut.
    if (width > text.size())
      return left ? text.leftJustified(width, QLatin1Char(' ')) : text.rightJustified(width, QLatin1Char(' '));
    return text;
  }

  QString Convert(char aType, int aPrecision, const tFormatArg& aArg)
  {
    using K = tFormatArg::tKind;
    switch (aType) {
      case 'd':
        if (aArg.Kind() == K::Int) {
          const int64_t v = aArg.AsInt();
          // Takes the magnitude by unsigned negation, so INT64_MIN has no signed overflow.
          // Example: -5 with precision 3 gives "-005", with the sign outside the precision.
          const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
          const QString digits = ZeroPadded(QString::number(magnitude), aPrecision);
          return v < 0 ? QLatin1Char('-') + digits : digits;
        }
        if (aArg.Kind() == K::UInt)
          return ZeroPadded(QString::number(aArg.AsUInt()), aPrecision);
        Invalid();
      case 'u': return ZeroPadded(QString::number(UnsignedOf(aArg)), aPrecision);
      // The width of a negative argument comes from UnsignedOf: a 32-bit -1 gives "FFFFFFFF", a
      // 64-bit -1 gives sixteen F's.
      case 'x': return ZeroPadded(QString::number(UnsignedOf(aArg), 16).toUpper(), aPrecision);
      case 's':
        if (aArg.Kind() != K::Text)
          Invalid();
        // The precision cuts the text to at most that many characters.
        return aPrecision >= 0 ? aArg.AsText().left(aPrecision) : aArg.AsText();
      case 'p':
        if (aArg.Kind() != K::Pointer)
          Invalid();
        // Padded to two hex digits per pointer byte, which is 16 on a 64-bit build.
        return QString::number(reinterpret_cast<quintptr>(aArg.AsPointer()), 16)
            .toUpper()
            .rightJustified(int(sizeof(void*) * 2), QLatin1Char('0'));
      case 'f':
      case 'n':
      case 'e':
      case 'g': {
        if (aArg.Kind() != K::Float)
          Invalid();
        const double v = aArg.AsFloat();
        if (std::isnan(v))
          return QStringLiteral("NAN");
        if (std::isinf(v))
          return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
        const double magnitude = std::fabs(v);
        QString text;
        // The precision defaults to two decimals for f and n; e and g default to 15 significant
        // digits, clamped to 1..17.
        if (aType == 'f' || aType == 'n')
          text = FixedText(magnitude, aPrecision < 0 ? 2 : aPrecision, fSep, aType == 'n');
        else if (aType == 'e')
          text = ScientificText(magnitude, std::clamp(aPrecision < 0 ? 15 : aPrecision, 1, 17), fSep);
        else
          text = GeneralText(magnitude, std::clamp(aPrecision < 0 ? 15 : aPrecision, 1, 17), fSep);
        // No sign on a value that shows as zero.
        const bool shownZero =
            std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= '1' && c.unicode() <= '9'; });
        // signbit also catches -0.0, and shownZero drops the sign when no nonzero digit shows:
        // -0.001 with "%.2f" gives "0.00".
        return std::signbit(v) && !shownZero ? QLatin1Char('-') + text : text;
      }
      default: Invalid();
    }
  }

  // The unsigned value of an integer argument; a negative one as the two's complement of its
  // own width.
  uint64_t UnsignedOf(const tFormatArg& aArg) const
  {
    if (aArg.Kind() == tFormatArg::tKind::UInt)
      return aArg.AsUInt();
    if (aArg.Kind() != tFormatArg::tKind::Int)
      Invalid();
    const int64_t v = aArg.AsInt();
    // Is64Bit picks the width for a negative value: only a 64-bit source keeps all 64 bits.
    return aArg.Is64Bit() ? static_cast<uint64_t>(v) : static_cast<uint64_t>(static_cast<uint32_t>(v));
  }

  const QString& fFormat;
  const tFormatArg* fArgs;
  int fArgCount;
  int fNextArg = 0;
  qsizetype fPos = 0;
  tSeparators fSep;
};

}  // namespace

QString OSFormat(const QString& aFormat, std::initializer_list<tFormatArg> aArgs, bool aFixedSeparators)
{
  try {
    return tFormatter(aFormat, aArgs, aFixedSeparators).Run();
  } catch (const eFormatError& e) {
    if (gOSFormatExceptionHook) {
      try {
        // Exceptions thrown by the reporter are swallowed, so OSFormat still returns normally.
        gOSFormatExceptionHook(QStringLiteral("OSFormat"), e);
      } catch (...) {
        // A failing reporter must not turn formatting into a failure.
      }
    }
    // Returns the unformatted text, so the caller still gets something readable.
    return aFormat;
  }
}

// ---------------------------------------------------------------------------------------------
// Small text helpers

QString UInt64ToStr(uint64_t aValue)
{
  // "%20u" right-aligns in 20 characters, the digit count of UINT64_MAX; fixed separators keep it
  // independent of the locale.
  return OSFormat(QStringLiteral("%20u"), {aValue}, true);
}

QString UInt64ToIDStr(uint64_t aValue)
{
  return UInt64ToStr(aValue);
}

uint64_t StrToUInt64Def0(const QString& aText)
{
  qsizetype i = 0;
  const qsizetype n = aText.size();
  // Only leading spaces and one '+' are skipped. Trailing spaces or any other character give 0,
  // and so does an empty or all-space text.
  while (i < n && aText[i] == QLatin1Char(' '))
    ++i;
  if (i < n && aText[i] == QLatin1Char('+'))
    ++i;
  if (i == n)
    return 0;
  uint64_t value = 0;
  for (; i < n; ++i) {
    const char16_t c = aText[i].unicode();
    if (c < u'0' || c > u'9')
      return 0;
    const uint64_t digit = c - u'0';
    // The overflow is tested before multiplying: "18446744073709551616" (UINT64_MAX + 1) returns
    // 0.
    if (value > (UINT64_MAX - digit) / 10)
      return 0;
    value = value * 10 + digit;
  }
  return value;
}

uint64_t StrToUInt64Value(const QString& aText)
{
  return StrToUInt64Def0(aText);
}

QString OSGetClipboardText()
{
  // QClipboard needs a QGuiApplication; with a bare QCoreApplication or no application, the result
  // is empty text.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return {};
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->text() : QString();
}

void OSSetClipboardText(const QString& aText)
{
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return;
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(aText);
}

void OSIncludeTrailingPathDelimiter(QString& aPath)
{
  // An empty path stays empty rather than becoming "/".
  if (!aPath.isEmpty() && !aPath.endsWith(QLatin1Char('/')))
    aPath += QLatin1Char('/');
}

QString PadLeftSpaces(const QString& aText, int aLength)
{
  return aText.size() >= aLength ? aText : aText.rightJustified(aLength, QLatin1Char(' '));
}

QString PointerToHexStr(const void* aObject)
{
  // Null gives 8 spaces, the same width as the minimum hex text, so columns line up.
  if (aObject == nullptr)
    return QString(8, QLatin1Char(' '));
  return QString::number(reinterpret_cast<quintptr>(aObject), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

QString JoinWithComma(const QStringList& aTexts)
{
  return aTexts.join(QLatin1Char(','));
}

// ---------------------------------------------------------------------------------------------
// Closure threads

void tProcThread::Create(std::function<void()> aThreadProc)
{
  // The thread is detached and nothing joins it. The closure lives inside the thread's lambda
  // until the thread ends.
  std::thread([proc = std::move(aThreadProc)]() {
    try {
      if (proc)
        proc();
    } catch (...) {
      // The thread ends with its closure; an escaping exception must not end the process.
    }
  }).detach();
}

void tDelayProcThread::Create(int aTimeDelayMS, std::function<void()> aThreadProc)
{
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || !aThreadProc)
    return;
  // The timer belongs to the application object: it is started on the main thread and ends
  // with that object.
  auto start = [delay = std::max(aTimeDelayMS, 0), proc = std::move(aThreadProc)]() mutable {
    // The instance is looked up again when start runs, because a queued call may arrive after the
    // application is gone. The application is the timer's context, so a pending closure is dropped
    // along with it.
    if (QCoreApplication* owner = QCoreApplication::instance())
      QTimer::singleShot(delay, owner, std::move(proc));
  };
  // A timer must be started on the application's thread, so from any other thread start is queued
  // to that event loop; on the main thread it runs at once.
  if (QThread::currentThread() == app->thread())
    start();
  else
    QMetaObject::invokeMethod(app, std::move(start), Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// tPostModalStack

void tPostModalStack::Add(tPostModalProc aProc)
{
  // Empty closures are accepted; ExecuteAll skips them.
  fProcList.push_back(std::move(aProc));
}

void tPostModalStack::ExecuteAll(bool aResult)
{
  std::vector<tPostModalProc> procs;
  // Swapping first empties fProcList before any closure runs, so a closure that calls Add or
  // ExecuteAll again neither reruns nor disturbs this batch.
  procs.swap(fProcList);
  for (auto it = procs.rbegin(); it != procs.rend(); ++it)
    if (*it)
      (*it)(aResult);
}
