/*
 * Tests the MIDI word helpers, the list of held notes and controllers, and the input half of
 * tMidiDevices against a fake MIDI system. A word keeps the status in its low byte and the two
 * data bytes above it, so 0x643C92 is a note-on on channel index 2 with note 0x3C and velocity
 * 0x64. The fixture builds the devices in a temporary root and records every event its input
 * listener gets, with the thread it arrived on. Words injected by another thread reach the
 * listener only while the event loop runs, which WaitFor pumps for up to five seconds.
 */
#include "sound/uMidi.h"

#include "kvFakeMidiSystem.h"
#include "foundation/uWINutils.h"
#include "sound/uMidiDevices.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

using enum tMidiDataType;

TEST(tMidiDataHelperTest, DebugTextsAndPackedWords)
{
  struct tCase
  {
    tMidiData Data;
    const char* Text;
  };
  // Channels print 1-based and program numbers too (program 0 prints as 1); a note-off prints no
  // velocity, and an unknown status prints as OTHER with the whole word in hex.
  const tCase cases[] = {
      {tMidiDataHelper::Init(mtNoteOn, 0, 60, 100), "CH 1 NOTE ON 60 100"},
      {tMidiDataHelper::Init(mtNoteOff, 15, 61, 64), "CH 16 NOTE OFF 61"},
      {tMidiDataHelper::Init(mtControlChange, 1, 64, 127), "CH 2 CTRL CHG 64 127"},
      {tMidiDataHelper::Init(mtProgramChange, 9, 0, 0), "CH 10 PROG CHG 1"},
      {0x2040E3, "CH 4 OTHER 2040E3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tMidiDataHelper::DebugStr(c.Data), c.Text);
  // Note-on 0x90 with channel 2 gives status 0x92, note 60 is 0x3C and velocity 100 is 0x64, so
  // the word is 0x643C92.
  EXPECT_EQ(tMidiDataHelper::Init(mtNoteOn, 2, 60, 100), 0x643C92u);

  tMidiData data = 0x003C95;  // note-on, velocity 0
  // Only the high nibble of the status changes, 0x95 to 0x85; the channel nibble 5 and both data
  // bytes stay.
  tMidiDataHelper::SetDataType(data, mtNoteOff);
  EXPECT_EQ(data, 0x003C85u);
  // The note is the middle byte: 67 is 0x43.
  tMidiDataHelper::SetNote(data, 67);
  EXPECT_EQ(data, 0x004385u);
  // A note needs 7 bits, so 128 is refused, as is a controller read from a note-off.
  EXPECT_THROW(tMidiDataHelper::SetNote(data, 128), eAssertionFailed);
  EXPECT_THROW(tMidiDataHelper::GetController(data), eAssertionFailed);

  tWarnCatcher warnings;
  // 0x7F07B0 is control change 7 with value 127: the velocity read only warns.
  EXPECT_EQ(tMidiDataHelper::GetVelocity(0x7F07B0), 127);  // warns, answers anyway
  EXPECT_TRUE(warnings.Contains("tMidiDataHelper.GetVelocity: not a note:7F07B0"));
}

TEST(tMidiInListTest, HeldNotesStaySortedAndWithinTheirPlaces)
{
  tMidiInList list;
  // Duplicate notes are kept, and the list stays sorted on insertion.
  for (uint8_t note : {64, 60, 60})
    list.AddNotesOn(note);
  ASSERT_EQ(list.MidiNotesOnCount, 3);
  EXPECT_EQ((std::vector<uint8_t>(list.MidiNotesOn.begin(), list.MidiNotesOn.begin() + 3)),
            (std::vector<uint8_t>{60, 60, 64}));
  // Removing takes out a single copy of 60; an unheld note changes nothing.
  list.RemoveNotesOn(60);
  list.RemoveNotesOn(61);  // not held
  EXPECT_EQ(list.MidiNotesOnCount, 2);
  EXPECT_EQ(list.MidiNotesOn[0], 60);
  EXPECT_EQ(list.MidiNotesOn[1], 64);
  // The count stops at 128, however many note-ons arrive.
  for (int i = 0; i < 300; ++i)  // note-ons without note-offs never write past the array
    list.AddNotesOn(uint8_t(i % 128));
  EXPECT_EQ(list.MidiNotesOnCount, 128);
  tMidiInList empty;
  empty.RemoveNotesOn(60);
  EXPECT_EQ(empty.MidiNotesOnCount, 0);

  // A sustain pedal: 127, 127, 0.
  EXPECT_TRUE(list.SetMidiCtrlsOn(64, 127));
  // Traced: a repeated 127 answers false, and so does 0 after it; controller 200 answers true at
  // 64 and false at 63.
  EXPECT_FALSE(list.SetMidiCtrlsOn(64, 127));
  EXPECT_FALSE(list.SetMidiCtrlsOn(64, 0));
  EXPECT_TRUE(list.SetMidiCtrlsOn(200, 64));
  EXPECT_FALSE(list.SetMidiCtrlsOn(200, 63));
}

class tMidiInDevicesTest : public tTempRootTest
{
protected:
  tFakeMidiSystem fSystem;
  tRecordingDialogs fDialogs;
  std::unique_ptr<tMidiDevices> fDevices;
  std::vector<tMidiData> fReceived;
  // Starts true and can only turn false, so one event off the main thread fails the test.
  bool fOnMainThread = true;

  void Create()
  {
    fDevices = std::make_unique<tMidiDevices>(fRoot->Path() + "/", fRoot->Path() + "/", QString(), nullptr);
    fDevices->Input()->fOnMidiInEvent = [this](tMidiInList*, tMidiData aEvent) {
      fOnMainThread = fOnMainThread && QThread::currentThread() == qApp->thread();
      fReceived.push_back(aEvent);
    };
  }
  void WaitFor(size_t aCount)
  {
    QElapsedTimer timer;
    timer.start();
    while (fReceived.size() < aCount && timer.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  void TearDown() override
  {
    fDevices.reset();
    // Start sets gMidiInIndex to its argument, so it is put back for the next test.
    gMidiInIndex = 0;
    tTempRootTest::TearDown();
  }
};

TEST_F(tMidiInDevicesTest, DriverMessagesArriveFilteredAndInOrderOnTheMainThread)
{
  fSystem.fInputs = {{"Keys", false}};
  Create();
  fDevices->Input()->Start(3);
  EXPECT_EQ(gMidiInIndex, 3);
  std::thread driver([this] {
    for (uint32_t word : {0x403C90u, 0x003C90u, 0x2000E0u, 0x7F3CA0u, 0x0000F8u, 0x0000FEu, 0x7F40B0u, 0x0005C0u})
      fSystem.Inject("Keys", word);
  });
  // Joined first, so all eight words are queued before any is delivered.
  driver.join();
  WaitFor(4);
  // One more pass lets an extra event arrive, which the exact comparison would then catch.
  QCoreApplication::processEvents();
  // A note-on with velocity 0 arrives as a note-off; pitch bend, key pressure, clock and active
  // sensing are dropped.
  EXPECT_EQ(fReceived, (std::vector<tMidiData>{0x403C90u, 0x003C80u, 0x7F40B0u, 0x0005C0u}));
  EXPECT_TRUE(fOnMainThread);
  fDevices->Input()->Stop();
  EXPECT_EQ(gMidiInIndex, 0);
  // After Stop the fake refuses injected words: the input is closed.
  EXPECT_FALSE(fSystem.Inject("Keys", 0x643C90));
}

TEST_F(tMidiInDevicesTest, StartTellsTheUserOnlyWhenTheChosenInputFails)
{
  Create();
  fDevices->Input()->Start(2);  // no input at all: nothing shown
  EXPECT_EQ(fDialogs.Count(), 0);
  fDevices.reset();

  fSystem.fInputs = {{"Keys", false}};
  fSystem.fRefuseOpen = {"Keys"};
  Create();
  fDevices->Input()->SetUserChosenDevice("Keys");
  tWarnCatcher warnings;
  fDevices->Input()->Start(2);
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.startsWith("Error opening Midi input device: Keys"));
}

TEST_F(tMidiInDevicesTest, ReplugRestartsInputForTheSameListener)
{
  fSystem.fInputs = {{"Keys", false}, {"Pads", false}};
  Create();
  fDevices->Input()->SetUserChosenDevice("Pads");
  fDevices->Input()->Start(7);
  int changed = 0;
  fDevices->fOnDevicesChanged = [&](tSender) { ++changed; };

  fSystem.fInputs = {{"Keys", false}};
  // The chosen Pads is gone, so the first device, Keys, takes its place under the same index 7.
  fDevices->DoDevicesChanged(nullptr);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(gMidiInIndex, 7);
  EXPECT_EQ(fDevices->Input()->SelectedDevice()->DeviceName(), "Keys");  // chosen one gone: the first

  fSystem.fInputs = {{"Keys", false}, {"Pads", false}};
  fDevices->DoDevicesChanged(nullptr);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(fDevices->Input()->SelectedDevice()->DeviceName(), "Pads");
  // The injection succeeds only because Pads was opened again.
  EXPECT_TRUE(fSystem.Inject("Pads", 0x643C90));
  fDevices->DoDevicesChanged(nullptr);  // nothing changed
  EXPECT_EQ(changed, 2);

  // Through the device monitor: a MIDI change reaches the rebuild a little later.
  tWindowsWndMsg monitor(std::make_unique<tDeviceChangeSource>());
  fDevices->ConnectDeviceMonitor(monitor);
  fSystem.fInputs = {{"Pads", false}};
  monitor.DeviceChanged(tDeviceClass::dcMidi, tDeviceEvent::deRemoved, "Keys");
  QElapsedTimer timer;
  timer.start();
  while (changed == 2 && timer.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(changed, 3);
  // The port list names an input with the prefix "in:".
  EXPECT_EQ(MidiPortNames(), (QStringList{"in:Pads"}));
}

}  // namespace
