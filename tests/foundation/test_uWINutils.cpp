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
    auto source = std::make_unique<tFakeDeviceSource>();
    fSource = source.get();
    fMonitor = std::make_unique<tWindowsWndMsg>(std::move(source));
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
  QCoreApplication::processEvents();
  EXPECT_EQ(fCalls.size(), 1);  // the change follows after 100 ms
  ASSERT_TRUE(RunDelayedCalls(100));
  EXPECT_EQ(fCalls, QStringList({"removed:USB Audio", "input"}));
}

TEST_F(tDeviceMonitorTest, AMidiArrivalCallsOnlyTheMidiEventLater)
{
  fSource->Raise(dcMidi, deArrived, "Keyboard");
  fSource->Raise(dcOther, deArrived, "Webcam");
  EXPECT_TRUE(fCalls.isEmpty());
  ASSERT_TRUE(RunDelayedCalls(100));
  EXPECT_EQ(fCalls, QStringList({"midi"}));
}

TEST_F(tDeviceMonitorTest, ADelayedEventOfAFreedMonitorIsDropped)
{
  fSource->Raise(dcAudioCapture, deArrived, "Mic");
  fMonitor.reset();
  ASSERT_TRUE(RunDelayedCalls(100));
  EXPECT_TRUE(fCalls.isEmpty());
}

TEST(tPollingDeviceSourceTest, ReportsRemovalsAndArrivalsBetweenPolls)
{
  QStringList midi = {"Keyboard", "Synth"};
  QStringList inputs = {"Built-in"};
  QStringList events;
  tPollingDeviceSource source(60000);
  source.SetOnDeviceChange([&](tDeviceClass aClass, tDeviceEvent aEvent, const QString& aName) {
    events.append(QString("%1 %2 %3").arg(Ord(aClass)).arg(aEvent == deArrived ? "+" : "-", aName));
  });
  source.SetPortLists([&] { return midi; }, [&] { return inputs; });
  source.Poll();
  EXPECT_TRUE(events.isEmpty());

  midi = QStringList({"Synth", "Pads"});
  inputs = QStringList();
  source.Poll();
  EXPECT_EQ(events, QStringList({"0 - Keyboard", "0 + Pads", "1 - Built-in"}));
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
  gecos = gecos.left(gecos.indexOf(QLatin1Char(',')) < 0 ? gecos.size() : gecos.indexOf(QLatin1Char(',')));
  QString full = name;
  ASSERT_TRUE(winApiUtils::GetUserFullName(full));
  EXPECT_EQ(full, gecos);
}
