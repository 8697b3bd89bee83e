/*
 * Tests the device-change monitor, the polling device source and the user-name helpers, all driven
 * without real hardware. The monitor is given a fake source whose Raise injects events. It routes
 * each event by device class to its callbacks, and runs deferred callbacks only when
 * RunDelayedCalls fires them. The polling source compares cheap summaries and diffs port lists.
 * The user-name test checks the results against the system password entry of the effective user.
 */
#include "foundation/uWINutils.h"
#include "support/kvDelayedCalls.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

using enum tDeviceClass;
using enum tDeviceEvent;

// A device source the test drives by hand.
class tFakeDeviceSource : public tDeviceChangeSource
{
public:
  using tDeviceChangeSource::Raise;
};

class tDeviceMonitorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The monitor takes ownership of the source, so the raw pointer is kept before the move to let
    // tests raise events on it later.
    auto source = std::make_unique<tFakeDeviceSource>();
    fSource = source.get();
    fMonitor = std::make_unique<tWindowsWndMsg>(std::move(source));
    // Each callback appends a tag to fCalls, so tests check both which events fired and in what
    // order.
    fMonitor->fOnMIDIDeviceChange = [this](tSender) { fCalls.append("midi"); };
    fMonitor->fOnAudioInputDeviceChange = [this](tSender) { fCalls.append("input"); };
    fMonitor->fOnAudioInputDeviceRemoved = [this](tSender, const QString& aName) { fCalls.append("removed:" + aName); };
  }

  tFakeDeviceSource* fSource = nullptr;
  std::unique_ptr<tWindowsWndMsg> fMonitor;
  QStringList fCalls;
};

TEST_F(tDeviceMonitorTest, ARemovedAudioInputIsReportedAtOnceAndTheChangeLater)
{
  fSource->Raise(dcAudioCapture, deRemoved, "USB Audio");
  EXPECT_EQ(fCalls, QStringList({"removed:USB Audio"}));
  // Running the event loop alone does not deliver the deferred change; only RunDelayedCalls does.
  QCoreApplication::processEvents();
  EXPECT_EQ(fCalls.size(), 1);  // the change follows after 100 ms
  ASSERT_TRUE(RunDelayedCalls(100));
  EXPECT_EQ(fCalls, QStringList({"removed:USB Audio", "input"}));
}

TEST_F(tDeviceMonitorTest, AMidiArrivalCallsOnlyTheMidiEventLater)
{
  fSource->Raise(dcMidi, deArrived, "Keyboard");
  // The dcOther arrival has no callback, so only the MIDI arrival leads to a call.
  fSource->Raise(dcOther, deArrived, "Webcam");
  EXPECT_TRUE(fCalls.isEmpty());
  ASSERT_TRUE(RunDelayedCalls(100));
  EXPECT_EQ(fCalls, QStringList({"midi"}));
}

TEST_F(tDeviceMonitorTest, ADelayedEventOfAFreedMonitorIsDropped)
{
  fSource->Raise(dcAudioCapture, deArrived, "Mic");
  // The monitor is destroyed while its change is still pending, so the delayed call must find
  // nothing to run.
  fMonitor.reset();
  ASSERT_TRUE(RunDelayedCalls(100));
  EXPECT_TRUE(fCalls.isEmpty());
}

// The poll looks at the cheap summaries only; a port list is read when its kind's summary changed
// or a notification asks for it, and a kind without a summary is never polled.
TEST(tPollingDeviceSourceTest, ReadsAPortListOnlyWhenItsSummaryChangedOrOnRefresh)
{
  QStringList midi = {"Keyboard", "Synth"};
  QStringList inputs = {"Built-in"};
  QStringList midiSummary = {"20:0"};
  int midiReads = 0, inputReads = 0;
  QStringList events;
  tPollingDeviceSource source(60000);
  source.SetOnDeviceChange([&](tDeviceClass aClass, tDeviceEvent aEvent, const QString& aName) {
    events.append(QString("%1 %2 %3").arg(Ord(aClass)).arg(aEvent == deArrived ? "+" : "-", aName));
  });
  // Only MIDI gets a summary function; the null one for audio input leaves that list to Refresh
  // alone.
  source.SetSummaries([&] { return midiSummary; }, nullptr);
  source.SetPortLists(
      [&] {
        ++midiReads;
        return midi;
      },
      [&] {
        ++inputReads;
        return inputs;
      });
  // Each port list has already been read once, and later differences are taken against these first
  // reads.
  EXPECT_TRUE(source.Polls());
  EXPECT_EQ(midiReads, 1);
  EXPECT_EQ(inputReads, 1);

  midi = QStringList({"Synth", "Pads"});
  inputs = QStringList();
  source.Poll();
  source.Poll();
  EXPECT_EQ(midiReads, 1);  // the summary did not change
  EXPECT_EQ(inputReads, 1);  // no summary: not polled
  EXPECT_TRUE(events.isEmpty());

  midiSummary = QStringList({"20:0", "24:0"});
  source.Poll();
  source.Poll();
  EXPECT_EQ(midiReads, 2);
  // Ordinal 0 is MIDI here; Keyboard left and Pads arrived, while Synth, present in both lists,
  // gives no event.
  EXPECT_EQ(events, QStringList({"0 - Keyboard", "0 + Pads"}));

  // Refresh reads the input list even without a summary; the now empty list yields one removal
  // under ordinal 1.
  source.Refresh(dcAudioCapture);
  EXPECT_EQ(inputReads, 2);
  EXPECT_EQ(events, QStringList({"0 - Keyboard", "0 + Pads", "1 - Built-in"}));
}

TEST(tPollingDeviceSourceTest, WithoutSummariesNothingIsPolled)
{
  tPollingDeviceSource source(60000);
  source.SetPortLists([] { return QStringList{"Keyboard"}; }, [] { return QStringList{"Mic"}; });
  EXPECT_FALSE(source.Polls());
}

}  // namespace

TEST(tUserNameTest, TheNamesAreThoseOfTheEffectiveUser)
{
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  QString name;
  ASSERT_TRUE(winApiUtils::GetUserName(name));
  EXPECT_EQ(name, QString::fromLocal8Bit(entry->pw_name));
  QString gecos = QString::fromLocal8Bit(entry->pw_gecos ? entry->pw_gecos : "");
  // Only the part of the GECOS field before the first comma is expected as the full name.
  gecos = gecos.left(gecos.indexOf(QLatin1Char(',')) < 0 ? gecos.size() : gecos.indexOf(QLatin1Char(',')));
  // full starts as the login name, so the check also shows that the call overwrites its argument.
  QString full = name;
  ASSERT_TRUE(winApiUtils::GetUserFullName(full));
  EXPECT_EQ(full, gecos);
}
