// The program at rest: once the home screen is up, five seconds of event loop read no MIDI port
// list and no PortAudio device list (PortAudio is not even initialised), and the whole run prints
// no line of the ALSA library on a machine without sound cards.

#include "app/uProgramBlock.h"

#include "foundation/uWINutils.h"
#include "glyphs/uTruetype.h"
#include "sound/uAudioDevices.h"
#include "sound/uDeviceWatch.h"
#include "sound/uMidiSystem.h"
#include "support/kvStderrCapture.h"
#include "support/kvTempRoot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace {

// The MIDI port lists, counting how often they are asked for; no ports.
class tCountingMidiSystem : public tMidiSystem
{
public:
  tCountingMidiSystem() { SetMidiSystem(this); }
  ~tCountingMidiSystem() override { SetMidiSystem(nullptr); }
  std::vector<tMidiPortInfo> OutputPorts() override
  {
    ++fLists;
    return {};
  }
  std::vector<tMidiPortInfo> InputPorts() override
  {
    ++fLists;
    return {};
  }
  std::unique_ptr<tMidiOutPort> OpenOutput(int) override { return nullptr; }
  std::unique_ptr<tMidiInPort> OpenInput(int, tMidiInCallback) override { return nullptr; }
  std::atomic<int> fLists{0};
};

class tProgramAtRestTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR));
  }
};

TEST_F(tProgramAtRestTest, TheHomeScreenAtRestReadsNoDeviceListAndTheAlsaLibraryPrintsNothing)
{
  tCountingMidiSystem midi;
  tStderrCapture stderrFile;
  int argc = 1;
  char name[] = "korvane";
  char* argv[] = {name, nullptr};
  tProgramBlock block(argc, argv);
  int listsAfterStart = -1, listsAtRest = -1;
  uint64_t paInitAfterStart = 0, paInitAtRest = 0, paListsAfterStart = 0, paListsAtRest = 0;
  bool homeShown = false;
  bool notificationsOrPoll = false;
  block.fOnStep = [&](const QString& aStep) {
    if (aStep != "MessageLoop")
      return;
    QTimer::singleShot(0, block.MainWindow(), [&] {
      homeShown = block.MainWindow()->isVisible();
      // Start-up has read each list; what follows is rest.
      listsAfterStart = midi.fLists;
      paInitAfterStart = PaInitializeCount();
      paListsAfterStart = PaListDevicesCount();
      if (auto* source = dynamic_cast<tSoundDeviceSource*>(&gWindowsWndMsg->Source()))
        notificationsOrPoll = source->WatchesCards() || source->WatchesSequencer() || source->Polls();
      QTimer::singleShot(5000, block.MainWindow(), [&] {
        listsAtRest = midi.fLists;
        paInitAtRest = PaInitializeCount();
        paListsAtRest = PaListDevicesCount();
        block.MainWindow()->close();
      });
    });
  };
  QTimer guard;  // never hang the suite
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::quit(); });
  guard.start(30000);
  EXPECT_EQ(block.Run(), 0);
  const QByteArray printed = stderrFile.Text();

  ASSERT_TRUE(homeShown);
  EXPECT_TRUE(notificationsOrPoll) << "the monitor hears of cards and ports somehow";
  EXPECT_GT(listsAfterStart, 0) << "the start-up reads the MIDI ports";
  EXPECT_EQ(listsAtRest, listsAfterStart);
  EXPECT_EQ(paListsAtRest, paListsAfterStart);
  EXPECT_EQ(paInitAtRest, paInitAfterStart);
  EXPECT_FALSE(printed.contains("ALSA lib")) << printed.toStdString();
}

}  // namespace
