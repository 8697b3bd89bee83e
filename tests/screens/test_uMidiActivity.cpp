// The MIDI input activity lamp: lighting, fading tick by tick, message texts and the kernel events.
#include "screens/setup/uMidiActivity.h"

#include "kernel/kvKernelTestEnv.h"
#include "screens/setup/uVMPreferences.h"
#include "sound/uMidi.h"
#include "support/kvProgStrLines.h"

#include <QLabel>

namespace {

class tMidiActivityTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    fRow = std::make_unique<QWidget>();
    fRow->resize(600, 40);
    // Created as a child of the row; TearDown deletes it before the row, so Qt takes it out of the
    // row and does not delete it a second time.
    fLamp = new tMidiActivity(fRow.get(), &fVM);
  }
  void TearDown() override
  {
    // Deleting nullptr does nothing, which covers the tests that set fLamp to null.
    delete fLamp;
    fRow.reset();
    kvKernelTest::tKernelTest::TearDown();
  }
  QRgb Lamp() const { return fLamp->LampColor().rgba(); }

  // Gives the two program strings used in the lamp's texts known values for these tests.
  tProgStrLines fLines{{4712, "MIDI input"}, {205, "New question"}};
  tVMPreferences fVM;
  std::unique_ptr<QWidget> fRow;
  tMidiActivity* fLamp = nullptr;
};

TEST_F(tMidiActivityTest, MessageLightsAndTenTicksFadeItOut)
{
  // Starts unlit, with no timer.
  EXPECT_EQ(Lamp(), 0xFFD3D3D3u);
  EXPECT_FALSE(fLamp->TimerRunning());
  const tMidiData note = tMidiDataHelper::Init(tMidiDataType::mtNoteOn, 0, 60, 100);
  // The lamp's constructor fills this kernel event, and calling it delivers a MIDI message to the
  // lamp.
  ASSERT_TRUE(fKernel->fOnMidiInActivity);
  fKernel->fOnMidiInActivity(nullptr, int32_t(note));
  EXPECT_EQ(Lamp(), 0xFF32CD32u);
  EXPECT_EQ(fLamp->ValueText(), tMidiDataHelper::DebugStr(note));
  EXPECT_EQ(fLamp->ValueColor().rgba(), 0xFF000000u);
  EXPECT_TRUE(fLamp->TimerRunning());

  // Tick n shows tag 110 - 10 n; halves round to even (211 - 80.5 -> 131).
  const std::pair<int, QRgb> ticks[] = {{1, 0xFF32CD32}, {2, 0xFF42CE42}, {6, 0xFF83D083}, {10, 0xFFC3D2C3}};
  // done counts the ticks given so far, so each expectation adds only the missing ticks: 1, then
  // 1, 4 and 4 more.
  int done = 0;
  for (const auto& [tick, colour] : ticks) {
    for (; done < tick; ++done)
      fLamp->TimerEvent();
    EXPECT_EQ(Lamp(), colour) << tick;
  }
  EXPECT_TRUE(fLamp->Active());
  EXPECT_EQ(fLamp->ValueText(), tMidiDataHelper::DebugStr(note));
  fLamp->TimerEvent();  // the eleventh
  EXPECT_EQ(Lamp(), 0xFFD3D3D3u);
  EXPECT_TRUE(fLamp->ValueText().isEmpty());
  EXPECT_FALSE(fLamp->TimerRunning());
  EXPECT_FALSE(fLamp->Active());

  // After going out, the same message shows its text again.
  fKernel->fOnMidiInActivity(nullptr, int32_t(note));
  EXPECT_EQ(fLamp->ValueText(), tMidiDataHelper::DebugStr(note));
}

TEST_F(tMidiActivityTest, RepeatedMessageKeepsTextAndRestartsTheFade)
{
  const tMidiData note = tMidiDataHelper::Init(tMidiDataType::mtNoteOn, 2, 64, 90);
  fLamp->DoMidiInActivity(nullptr, int32_t(note));
  for (int i = 0; i < 5; ++i)
    fLamp->TimerEvent();
  // Five ticks into the fade the same message comes again: the text is kept and the fade starts
  // over.
  fLamp->DoMidiInActivity(nullptr, int32_t(note));
  EXPECT_EQ(fLamp->TimerTag(), 100);
  EXPECT_EQ(fLamp->ValueText(), tMidiDataHelper::DebugStr(note));
  fLamp->TimerEvent();
  EXPECT_EQ(Lamp(), 0xFF32CD32u);
}

TEST_F(tMidiActivityTest, RemoteMessageShowsRedCapitals)
{
  tMidiInRemoteMessage remote;
  remote.SetEnabled(true);
  remote.SetType(0);
  remote.SetValue(60);
  const tMidiData note = tMidiDataHelper::Init(tMidiDataType::mtNoteOn, 0, 60, 100);
  ASSERT_TRUE(fKernel->fOnMidiInActivityRemoteMessage);
  // A remote-control message brings the note, the message type and the remote setting; the lamp
  // shows the type's text and the setting's text upper-cased in red, and still lights.
  fKernel->fOnMidiInActivityRemoteMessage(nullptr, note, tMidiInRemoteMessageType::mrtNewQuestion, remote);
  EXPECT_EQ(fLamp->ValueText(), (QStringLiteral("New question: ") + remote.RemoteMessageStr()).toUpper());
  EXPECT_EQ(fLamp->ValueColor().rgba(), 0xFFFF0000u);
  EXPECT_EQ(Lamp(), 0xFF32CD32u);
}

TEST_F(tMidiActivityTest, DestroyingClearsBothKernelEvents)
{
  fLamp->DoMidiInActivity(nullptr, 0x90);
  fLamp->TimerEvent();
  // Destruction has to unhook both kernel events, or the kernel would keep calling into a freed
  // lamp.
  delete fLamp;
  fLamp = nullptr;
  EXPECT_FALSE(fKernel->fOnMidiInActivity);
  EXPECT_FALSE(fKernel->fOnMidiInActivityRemoteMessage);
}

TEST_F(tMidiActivityTest, RowFreedFirstLeavesTheIndicatorSafe)
{
  fRow.reset();  // also frees the indicator, its QObject parent
  // Set to null so TearDown does not delete the freed lamp again.
  fLamp = nullptr;
  EXPECT_FALSE(fKernel->fOnMidiInActivity);
}

}  // namespace
