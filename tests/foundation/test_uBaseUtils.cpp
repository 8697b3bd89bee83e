/*
 * Exercises the base utility layer. It covers OSFormat's directive grammar, how it falls back on
 * bad formats and how it follows the locale. It also covers id texts, small string helpers, the
 * circular buffers, the post-modal stack, closure threads, closure buttons, the OK/Cancel panel,
 * label measurement and PosMod. The formatting tests install tFormatHookRecorder so that every
 * exception OSFormat reports through gOSFormatExceptionHook becomes visible, and the recorder
 * clears the hook when it goes out of scope. Widget and thread tests drive the Qt event loop
 * through QTest::qWaitFor or RunDelayedCalls, because closures meant for the main thread and
 * deferred frees only run while that loop is pumped.
 */
#include "foundation/uBaseUtils.h"
#include "foundation/uBaseUtils_Widgets.h"
#include "support/kvDelayedCalls.h"

#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <limits>
#include <memory>

namespace {

// Installs a recording formatting hook for the test's lifetime.
class tFormatHookRecorder
{
public:
  tFormatHookRecorder()
  {
    // The hook captures this, so it is valid only while this recorder lives; the destructor clears
    // it before the object goes away.
    gOSFormatExceptionHook = [this](const QString& aLocation, const std::exception& aError) {
      fLocations << aLocation;
      fMessages << QString::fromUtf8(aError.what());
    };
  }
  // Clears rather than restores, so if two recorders are nested, the inner one's end leaves no
  // hook at all for the outer one.
  ~tFormatHookRecorder() { gOSFormatExceptionHook = nullptr; }

  // One entry per reported exception, holding the location string OSFormat passed, in report
  // order.
  QStringList fLocations;
  QStringList fMessages;
};

// Sets the default locale for the test's lifetime.
class tLocaleScope
{
public:
  // fSaved is default-constructed before this body runs, so it holds the previous default locale,
  // which the destructor puts back.
  explicit tLocaleScope(const QLocale& aLocale) { QLocale::setDefault(aLocale); }
  ~tLocaleScope() { QLocale::setDefault(fSaved); }

private:
  QLocale fSaved;
};

// fExpected is nullptr in the bad-format cases, where the expected result is the format text
// itself.
struct tFormatCase
{
  const char* fFormat;
  std::initializer_list<tFormatArg> fArgs;
  const char* fExpected;
};

TEST(OSFormat, Directives)
{
  tFormatHookRecorder hook;
  int dummy = 0;
  // Worked expectations: "%.3d" of -5 gives "-005", with the sign outside the zero padding; "%u"
  // of int -1 wraps at 32 bits while int64 -1 wraps at 64; "%f" defaults to two decimals and
  // halves round away from zero (2.25 to 2.3, 2.5 to 3); "%e" shows 15 significant digits and a
  // three-digit exponent; "%1:s" selects argument 1, and the next plain "%s" continues from there,
  // hence "b a b"; "*" takes the width and precision from the arguments.
  const tFormatCase cases[] = {
      {"%d.%d.%d", {7, 0, 12}, "7.0.12"},
      {"%s: %d", {"Ex", -3}, "Ex: -3"},
      {"[%5s|%-5s]", {"ab", "cd"}, "[   ab|cd   ]"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%-8.3s|", {"abcdef"}, "abc     |"},
      {"%.2d|%.3d|%4d|%-4d|", {5, -5, -5, 42}, "05|-005|  -5|42  |"},
      {"%d", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
      {"%d %u", {uint64_t(18446744073709551615u), uint64_t(7)}, "18446744073709551615 7"},
      {"%u|%u", {-1, int64_t(-1)}, "4294967295|18446744073709551615"},
      {"%20u", {uint64_t(42)}, "                  42"},
      {"%x|%.4x|%x|%X", {255, 255, -1, uint64_t(0xABCDEF)}, "FF|00FF|FFFFFFFF|ABCDEF"},
      {"%f|%1.1f|%6.2f|%.0f", {3.14159, 2.25, -1.5, 2.5}, "3.14|2.3| -1.50|3"},
      {"%.2f|%.2f|%.2f|%.1f", {0.125, 999.999, -0.001, 1e20}, "0.13|1000.00|0.00|100000000000000000000.0"},
      {"%n|%.0n|%n", {1234567.891, 999.5, -1000.0}, "1,234,567.89|1,000|-1,000.00"},
      {"%e|%.3e|%.1e", {1234.5, -0.00012345, 0.0}, "1.23450000000000E+003|-1.23E-004|0E+000"},
      {"%g|%g|%g|%g|%g", {0.5, 123456.0, 1e20, 1e-6, 0.0001}, "0.5|123456|1E+020|1E-006|0.0001"},
      {"%f|%f", {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}, "NAN|-INF"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%*d|%-*.*f|", {5, 42, 8, 1, 2.25}, "   42|2.3     |"},
      {"100%% of %D", {5}, "100% of 5"},
      {"%s", {QString::fromUtf8("\xC3\xA4\xE2\x82\xAC")}, "\xC3\xA4\xE2\x82\xAC"},
      {"no directives", {}, "no directives"},
      {"%p", {static_cast<const void*>(nullptr)}, "0000000000000000"},
  };
  // The third argument true fixes the separators to '.' and ',' regardless of the default locale,
  // as the locale test shows.
  for (const tFormatCase& c : cases)
    EXPECT_EQ(OSFormat(QString::fromUtf8(c.fFormat), c.fArgs, true), QString::fromUtf8(c.fExpected)) << c.fFormat;
  // Two hex digits per pointer byte, so the text is 16 characters on a 64-bit build.
  EXPECT_EQ(OSFormat("%p", {static_cast<const void*>(&dummy)}, true).size(), int(sizeof(void*) * 2));
  // An empty record proves no case failed internally; on failure the reported messages are
  // printed.
  EXPECT_TRUE(hook.fLocations.isEmpty()) << hook.fMessages.join("\n").toStdString();
}

TEST(OSFormat, BadFormatsReturnTheFormatAndCallTheHook)
{
  const tFormatCase cases[] = {
      {"%d.%d.%d", {1, 2}, nullptr},  // too few arguments
      {"%d", {"text"}, nullptr},      // wrong type
      {"%s", {5}, nullptr},          {"%f", {5}, nullptr},
      {"%x", {1.5}, nullptr},        {"%z", {1}, nullptr},     // unknown type
      {"%m", {1.5}, nullptr},        {"abc %", {1}, nullptr},  // directive cut off
      {"%-", {1}, nullptr},          {"%5:d", {1}, nullptr},   // index past the arguments
      {"%99999999d", {1}, nullptr},                            // absurd width
      {"%*d", {"x", 1}, nullptr},                              // "*" needs an integer
  };
  // Each bad format must come back unchanged and be reported exactly once, under the location
  // "OSFormat".
  for (const tFormatCase& c : cases) {
    // A fresh recorder per case keeps each case's reports separate.
    tFormatHookRecorder hook;
    EXPECT_EQ(OSFormat(c.fFormat, c.fArgs), QString::fromUtf8(c.fFormat));
    EXPECT_EQ(hook.fLocations, QStringList{"OSFormat"}) << c.fFormat;
  }

  // Without a hook, and with a hook that itself throws, the result is the same and nothing escapes.
  gOSFormatExceptionHook = nullptr;
  // Without a hook the failure is silent but the result is still the format text.
  EXPECT_EQ(OSFormat("%d.%d.%d", {1, 2}), "%d.%d.%d");
  // A hook that throws must not let its exception out of OSFormat; an escaping exception would
  // fail this test.
  gOSFormatExceptionHook = [](const QString&, const std::exception&) { throw std::runtime_error("reporter"); };
  EXPECT_EQ(OSFormat("%d.%d.%d", {1, 2}), "%d.%d.%d");
  // Cleared so that the throwing hook does not stay installed for later tests.
  gOSFormatExceptionHook = nullptr;
}

TEST(OSFormat, SeparatorsFollowTheLocaleUnlessFixed)
{
  // German uses ',' for decimals and '.' for grouping; the fixed mode below ignores the locale.
  tLocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(OSFormat("%1.1f", {2.5}, false), "2,5");
  EXPECT_EQ(OSFormat("%n", {1234.5}, false), "1.234,50");
  EXPECT_EQ(OSFormat("%1.1f", {2.5}, true), "2.5");
  EXPECT_EQ(OSFormat("%n", {1234.5}, true), "1,234.50");
  // Integers carry no separators.
  EXPECT_EQ(OSFormat("%d", {1234567}, false), "1234567");
}

TEST(BaseUtils, IdTexts)
{
  // Id texts are right-aligned to 20 characters, the digit count of UINT64_MAX, so 42 gets 18
  // leading spaces.
  EXPECT_EQ(UInt64ToStr(42), QString(18, ' ') + "42");
  EXPECT_EQ(UInt64ToIDStr(42), UInt64ToStr(42));
  EXPECT_EQ(UInt64ToStr(UINT64_MAX), "18446744073709551615");

  // Leading blanks are accepted, so padded id texts read back, as does a leading '+'. Trailing
  // blanks, signs other than '+', hex prefixes and overflow all give 0, which cannot be told apart
  // from a real 0.
  const std::pair<QString, uint64_t> cases[] = {
      {"42", 42},
      {UInt64ToStr(1234567890123), 1234567890123},  // the id text reads back
      {"18446744073709551615", UINT64_MAX},
      {"+7", 7},
      {"18446744073709551616", 0},  // overflow
      {"12a", 0},
      {"", 0},
      {"   ", 0},
      {"-1", 0},
      {"7 ", 0},
      {"0x10", 0},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(StrToUInt64Def0(text), value) << text.toStdString();
    EXPECT_EQ(StrToUInt64Value(text), value) << text.toStdString();
  }
}

TEST(BaseUtils, SmallTextHelpers)
{
  // The delimiter is added only when missing, and an empty path stays empty rather than becoming
  // "/".
  const std::pair<QString, QString> paths[] = {{"/data/x", "/data/x/"}, {"/data/x/", "/data/x/"}, {"", ""}, {"/", "/"}};
  for (auto [path, expected] : paths) {
    OSIncludeTrailingPathDelimiter(path);
    EXPECT_EQ(path, expected);
  }

  EXPECT_EQ(PadLeftSpaces("ab", 5), "   ab");
  EXPECT_EQ(PadLeftSpaces("abcdef", 3), "abcdef");

  // Null gives eight blanks; other values are padded to at least eight hex digits and grow past
  // eight rather than being cut off.
  EXPECT_EQ(PointerToHexStr(nullptr), "        ");
  EXPECT_EQ(PointerToHexStr(reinterpret_cast<const void*>(quintptr(0xBEEF))), "0000BEEF");
  EXPECT_EQ(PointerToHexStr(reinterpret_cast<const void*>(quintptr(0x12345ABCDEull))), "12345ABCDE");

  // An empty item still gets its comma, and an empty list gives an empty text.
  EXPECT_EQ(JoinWithComma({"a", "b c", ""}), "a,b c,");
  EXPECT_EQ(JoinWithComma({}), "");
}

TEST(BaseUtils, ClipboardRoundTrip)
{
  OSSetClipboardText("Korvane clipboard check");
  EXPECT_EQ(OSGetClipboardText(), "Korvane clipboard check");
}

TEST(RingBuffer, WrapsAroundCountingFromTheOldest)
{
  // Capacity 3: adding 1 to 4 overwrites 1. First and Items(0) are the oldest kept item (2), and
  // Last is the newest (4).
  tCircularBuffer<int> buffer(3);
  EXPECT_EQ(buffer.Count(), 0);
  for (int v : {1, 2, 3, 4})
    buffer.Add(v);
  EXPECT_EQ(buffer.Count(), 3);
  EXPECT_EQ(buffer.First(), 2);
  EXPECT_EQ(buffer.Last(), 4);
  EXPECT_EQ(buffer.Items(1), 3);

  for (int v : {5, 6, 7})
    buffer.Add(v);
  // Indexing also counts from the oldest item, whatever the position of the internal write point
  // after the wrap.
  EXPECT_EQ((std::vector<int>{buffer[0], buffer[1], buffer[2]}), (std::vector<int>{5, 6, 7}));

  buffer.Clear();
  EXPECT_EQ(buffer.Count(), 0);
  // On an empty buffer, First and Last throw std::runtime_error with the method name at the start
  // of the message.
  try {
    buffer.First();
    ADD_FAILURE() << "First on an empty buffer";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "First: Buffer is empty");
  }
  try {
    buffer.Last();
    ADD_FAILURE() << "Last on an empty buffer";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Last: Buffer is empty");
  }

  // After Clear the buffer starts over, so a single item is both first and last.
  buffer.Add(8);
  EXPECT_EQ(buffer.First(), 8);
  EXPECT_EQ(buffer.Last(), 8);
}

TEST(RingBuffer, ZeroCapacityKeepsNothing)
{
  // With capacity 0, Add is a no-op and Count stays 0.
  tCircularBuffer<int> buffer(0);
  buffer.Add(1);
  EXPECT_EQ(buffer.Count(), 0);
  EXPECT_THROW(buffer.First(), std::runtime_error);
}

// Counts live instances through a shared counter, so the test can see exactly when a buffer
// deletes one; the counter must outlive every instance.
struct tTracked
{
  explicit tTracked(int aValue, int& aAlive) : fValue(aValue), fAlive(aAlive) { ++fAlive; }
  ~tTracked() { --fAlive; }
  int fValue;
  int& fAlive;
};

TEST(RingBuffer, ObjectBufferFreesWhatItDropsOnlyWhenOwning)
{
  int alive = 0;
  {
    // Buffers do not own their objects by default. Once owning, capacity 2 means the third Add
    // deletes the evicted item, and Clear and destruction delete the rest.
    tCircularObjectBuffer<tTracked> owning(2);
    EXPECT_FALSE(owning.OwnsObjects());
    owning.SetOwnsObjects(true);
    for (int v : {1, 2, 3})
      owning.Add(new tTracked(v, alive));
    EXPECT_EQ(alive, 2);  // 1 was freed when 3 took its place
    EXPECT_EQ(owning.First()->fValue, 2);
    EXPECT_EQ(owning.Last()->fValue, 3);
    owning.Clear();
    EXPECT_EQ(alive, 0);
    owning.Add(new tTracked(4, alive));
    owning.Add(new tTracked(5, alive));
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0);  // destruction freed the rest

  {
    // An owning buffer with capacity 0 deletes the object it is given at once, since it cannot
    // keep it.
    tCircularObjectBuffer<tTracked> zero(0);
    zero.SetOwnsObjects(true);
    zero.Add(new tTracked(1, alive));
    EXPECT_EQ(alive, 0);
  }

  // A buffer that does not own its objects never frees them.
  std::vector<std::unique_ptr<tTracked>> owned;
  {
    // The non-owning buffer neither evicts-and-deletes nor deletes on Clear or destruction, so all
    // three instances stay alive; the vector frees them when the test ends.
    tCircularObjectBuffer<tTracked> borrowing(2);
    for (int v : {1, 2, 3}) {
      owned.push_back(std::make_unique<tTracked>(v, alive));
      borrowing.Add(owned.back().get());
    }
    borrowing.Clear();
    borrowing.Add(owned[0].get());
  }
  EXPECT_EQ(alive, 3);
}

TEST(PostModalStack, RunsLastAddedFirstThenEmpties)
{
  tPostModalStack stack;
  QStringList calls;
  // A bool passed to arg prints as 0 or 1, hence "A0" and "B0".
  stack.Add([&](bool aResult) { calls << QString("A%1").arg(aResult); });
  stack.Add([&](bool aResult) { calls << QString("B%1").arg(aResult); });
  // Runs the closures newest first and passes each one the result; the stack is then empty, so the
  // second call adds nothing.
  stack.ExecuteAll(false);
  EXPECT_EQ(calls, (QStringList{"B0", "A0"}));
  stack.ExecuteAll(true);
  EXPECT_EQ(calls.size(), 2);
}

TEST(ClosureThreads, ProcThreadRunsOnAWorkerAndSurvivesAnException)
{
  // The promise carries the worker's thread id back; waiting with a timeout keeps a lost closure
  // from hanging the test.
  std::promise<Qt::HANDLE> ran;
  auto done = ran.get_future();
  tProcThread::Create([&ran]() { ran.set_value(QThread::currentThreadId()); });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_NE(done.get(), QThread::currentThreadId());

  std::promise<void> second;
  auto secondDone = second.get_future();
  // A closure that throws must not stop the closures created after it from running.
  tProcThread::Create([]() { throw std::runtime_error("closure failed"); });
  tProcThread::Create([&second]() { second.set_value(); });
  EXPECT_EQ(secondDone.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(ClosureThreads, DelayProcThreadRunsLaterOnTheMainThread)
{
  // ran is atomic; its store comes after the writes to ranOn and ranAfter, so observing true makes
  // those values visible here.
  std::atomic<bool> ran = false;
  Qt::HANDLE ranOn = nullptr;
  QElapsedTimer timer;
  timer.start();
  qint64 ranAfter = -1;
  // Started from a worker thread too, as device callbacks do.
  tProcThread::Create([&]() {
    tDelayProcThread::Create(30, [&]() {
      ranOn = QThread::currentThreadId();
      ranAfter = timer.elapsed();
      ran = true;
    });
  });
  // qWaitFor pumps the main event loop, which a closure meant for the main thread needs in order
  // to run at all.
  EXPECT_TRUE(QTest::qWaitFor([&]() { return ran.load(); }, 5000));
  EXPECT_EQ(ranOn, QThread::currentThreadId());
  // 30 is the delay in milliseconds given to tDelayProcThread::Create.
  EXPECT_GE(ranAfter, 30);
}

TEST(ProcButton, ClickRunsTheClosure)
{
  QWidget owner;
  int plain = 0;
  tProcButton* seen = nullptr;
  // There are two closure forms: one with no arguments and one that receives the clicked button.
  auto* a = new tProcButton(&owner, [&]() { ++plain; });
  auto* b = new tProcButton(&owner, [&](tProcButton* aButton) { seen = aButton; });
  EXPECT_EQ(a->parentWidget(), &owner);
  a->click();
  b->click();
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(seen, b);
}

class OkCancelPanel : public ::testing::TestWithParam<bool>
{};

TEST_P(OkCancelPanel, RunsACopyOfTheStackAndFreesItself)
{
  const bool clickOk = GetParam();
  QWidget owner;
  // Layout numbers: the panel is 48 high at the owner's bottom (300 - 48 = 252). Cancel, 80 wide,
  // starts 190 from the right edge and OK starts 95 from it, leaving 15 between Cancel's right
  // edge (290) and OK (305).
  owner.resize(400, 300);
  owner.show();

  tPostModalStack stack;
  QStringList calls;
  stack.Add([&](bool aResult) { calls << QString("first%1").arg(aResult); });
  // The panel takes a copy of the stack at this point, so the closure added on the next line never
  // runs from it.
  tProcButton* cancel = AddOkCancelPanel(&owner, stack, "OK", "Cancel");
  stack.Add([&](bool) { calls << "added later"; });

  ASSERT_NE(cancel, nullptr);
  QPointer<QWidget> panel = cancel->parentWidget();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parentWidget(), &owner);
  EXPECT_EQ(panel->geometry(), QRect(0, 252, 400, 48));
  EXPECT_EQ(cancel->text(), "Cancel");
  EXPECT_EQ(cancel->x(), 400 - 190);
  EXPECT_EQ(cancel->width(), 80);
  EXPECT_EQ(cancel->y() * 2 + cancel->height(), 48);  // vertically centred

  tProcButton* ok = nullptr;
  // The panel holds two buttons, so the one that is not Cancel is OK.
  for (auto* button : panel->findChildren<tProcButton*>())
    if (button != cancel)
      ok = button;
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(ok->x(), 400 - 95);

  // The panel follows the owner's size: bottom edge, right-anchored buttons.
  owner.resize(500, 200);
  // After the resize, 200 - 48 = 152 keeps the panel on the bottom edge, and both buttons keep
  // their distances from the right edge.
  EXPECT_EQ(panel->geometry(), QRect(0, 152, 500, 48));
  EXPECT_EQ(cancel->x(), 500 - 190);
  EXPECT_EQ(ok->x(), 500 - 95);

  (clickOk ? ok : cancel)->click();
  // Only the copied closure runs, once, with true for OK and false for Cancel.
  EXPECT_EQ(calls, QStringList{QString("first%1").arg(clickOk)});
  // The panel frees itself later, not during the click, so the event loop is pumped until the
  // QPointer reads null.
  EXPECT_TRUE(QTest::qWaitFor([&]() { return panel.isNull(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, OkCancelPanel, ::testing::Bool());

TEST(OkCancelPanelOwner, OwnerGoneBeforeTheDelayedFree)
{
  auto owner = std::make_unique<QWidget>();
  // A temporary stack is enough, since the panel keeps its own copy rather than a reference.
  tProcButton* cancel = AddOkCancelPanel(owner.get(), tPostModalStack{}, "OK", "Cancel");
  QPointer<QWidget> panel = cancel->parentWidget();
  cancel->click();
  owner.reset();  // frees the panel before the delayed free runs
  EXPECT_TRUE(panel.isNull());
  // The delayed free finds the panel gone and does nothing (the sanitizer sees any use of it).
  EXPECT_TRUE(RunDelayedCalls(10));
}

TEST(LabelMeasure, MeasuresLabelsAndCountsWrappedLines)
{
  // A null label and a label without text both measure 0.
  EXPECT_EQ(tLabelMeasure::GetLabelTextWidth(nullptr), 0);
  EXPECT_EQ(tLabelMeasure::GetLabelTextHeight(nullptr), 0);
  QLabel empty;
  EXPECT_EQ(tLabelMeasure::GetLabelTextWidth(&empty), 0);

  QLabel label(QStringLiteral("one two three four five six seven eight nine ten"));
  label.setFont(QFont(QStringLiteral("Liberation Sans"), 12));
  const double oneLineWidth = tLabelMeasure::GetLabelTextWidth(&label);
  EXPECT_GT(oneLineWidth, 0);
  EXPECT_GT(tLabelMeasure::GetLabelTextHeight(&label), 0);

  // Twenty pixels wider than the text keeps it on one line, and a third of the width must wrap it
  // onto at least three.
  label.resize(int(oneLineWidth) + 20, 30);
  EXPECT_EQ(tLabelMeasure::GetLabelNumberOfLines(&label), 1);
  label.resize(int(oneLineWidth / 3), 30);
  double lineHeight = 0;
  const int lines = tLabelMeasure::GetLabelNumberOfLines(&label, lineHeight);
  EXPECT_GE(lines, 3);
  EXPECT_GT(lineHeight, 0);
  // With true the height covers every wrapped line (lines times lineHeight); with false it is a
  // single line's height.
  EXPECT_DOUBLE_EQ(tLabelMeasure::GetLabelTextHeight(&label, true), lines * lineHeight);
  EXPECT_DOUBLE_EQ(tLabelMeasure::GetLabelTextHeight(&label, false), lineHeight);
}

TEST(BaseUtils, PosModIsNeverNegative)
{
  const struct
  {
    int Value, Divisor, Expected;
  } cases[] = {{7, 12, 7}, {12, 12, 0}, {-1, 12, 11}, {-7, 12, 5}, {-12, 12, 0}, {-13, 12, 11}, {0, 5, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(PosMod(c.Value, c.Divisor), c.Expected) << c.Value << " mod " << c.Divisor;
}

}  // namespace
