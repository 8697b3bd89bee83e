// The kernel's routing of MIDI input, remote-control messages, player beats, microphone pitches
// and claps, latency compensation and the microphone wizard.

#include "kernel/kvKernelTestEnv.h"

#include "foundation/uOSCommon_Notify.h"
#include "sound/kvSoundSignals.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiPlayer.h"

#include <QCoreApplication>

namespace {

using namespace kvKernelTest;
using enum tExerciseID;
using enum tMidiInRemoteMessageType;

// A stored remote message: kind (0 tone, 1 controller, 2 program), number, channel or any.
tMidiInRemoteMessage Stored(int aKind, int aNumber, int aChannel, bool aAnyChannel, bool aEnabled = true)
{
  // Fills one stored message field by field. Entries are enabled by default, so a disabled entry
  // must be asked for with aEnabled false.
  tMidiInRemoteMessage message;
  message.SetType(aKind);
  message.SetValue(aNumber);
  message.SetChannel(aChannel);
  message.SetAllChannels(aAnyChannel);
  message.SetEnabled(aEnabled);
  return message;
}

// Per these cases, the result keeps the event's two data bytes in the top 16 bits and the channel
// in the low byte. The second byte holds the kind in its high nibble (0 tone, 1 controller, 2
// program) and 1 released, 2 pressed or 3 both in its low nibble. For example, 0x643C90 becomes
// 0x643C0200. Pitch bend gives 0.
TEST(tKorKernelMidiTest, ConvertMidiInBuildsTheReceivedMessageWord)
{
  struct tCase
  {
    uint32_t Midi;
    bool CtrlOn;
    uint32_t Word;
  };
  const tCase cases[] = {
      {0x643C90, false, 0x643C0200},  // note on, channel 0: pressed
      {0x003C83, false, 0x003C0103},  // note off, channel 3: released
      {0x7F40B5, true, 0x7F401205},   // controller switched on
      {0x0040B5, false, 0x00401105},  // controller off
      {0x0005C2, false, 0x00052302},  // program change: pressed and released
      {0x0000E0, false, 0x00000000},  // pitch bend: nothing of a kind
  };
  for (const tCase& c : cases)
    EXPECT_EQ(tKorKernel::ConvertMidiIn(c.Midi, c.CtrlOn).Data, c.Word) << std::hex << c.Midi;
}

TEST(tKorKernelMidiTest, TheRemoteMatchComparesKindNumberAndChannel)
{
  // Ten slots indexed by message type, of which five are filled. The rest stay default, and the
  // test expects none of them to match.
  std::array<tMidiInRemoteMessage, 10> stored{};
  stored[Ord(mrtRepeatQuestion)] = Stored(0, 60, 0, true);
  stored[Ord(mrtButton3)] = Stored(0, 62, 3, false);
  stored[Ord(mrtStop)] = Stored(1, 64, 0, true);
  stored[Ord(mrtUndo)] = Stored(2, 5, 0, true);
  stored[Ord(mrtNewQuestion)] = Stored(0, 48, 0, true, false);  // not enabled
  struct tCase
  {
    uint32_t Midi;
    bool Matches;
    tMidiInRemoteMessageType Type;
  };
  const tCase cases[] = {
      {0x403C95, true, mrtRepeatQuestion},  // tone 60 on channel 5: any channel
      {0x003C85, true, mrtRepeatQuestion},  // its note-off matches too (released only)
      {0x403E93, true, mrtButton3},         // tone 62 on channel 3
      {0x403E94, false, mrtNewQuestion},    // ... not on channel 4
      {0x7F40B0, true, mrtStop},            // controller 64
      {0x0005C9, true, mrtUndo},            // program 5
      {0x403090, false, mrtNewQuestion},    // tone 48 is stored but not enabled
  };
  // The type is preset to mrtInsertTone to show it is written in every case: a match gets its own
  // type, and a miss gets mrtNewQuestion here. The received word always equals ConvertMidiIn of
  // the event, match or not.
  for (const tCase& c : cases) {
    tMidiInRemoteMessageType type = mrtInsertTone;
    tMidiInRemoteMessage received;
    EXPECT_EQ(tKorKernel::MatchRemoteMessage(stored, c.Midi, true, type, received), c.Matches) << std::hex << c.Midi;
    EXPECT_EQ(type, c.Type) << std::hex << c.Midi;
    EXPECT_EQ(received.Data, tKorKernel::ConvertMidiIn(c.Midi, true).Data);
  }
}

class tKorKernelDevicesTest : public tKernelTest
{
protected:
  // Each test starts at home with a customised setup source, so selecting an exercise needs no
  // course.
  void SetUp() override
  {
    tKernelTest::SetUp();
    Mode().SetExSetupSource(tExSetupSource::ceCustomized);
    fKernel->SetMode(0, true, true);
  }
  void Select(tExerciseID aKind)
  {
    fKernel->SetMode(Ord(aKind), false, true);
    ASSERT_EQ(Exercises().SelectedIndex(), Ord(aKind));
  }
  // Returns a reference into the user settings, so edits here change what the kernel matches
  // against.
  std::array<tMidiInRemoteMessage, 10>& RemoteMessages() const { return gUserSettings->D.Midi.MidiInRemoteMessages; }
  // Feeds a raw MIDI word to the kernel as if the input device sent it, with no sender.
  void Midi(uint32_t aEvent) { fKernel->DoMidiInEvent(nullptr, aEvent); }
};

TEST_F(tKorKernelDevicesTest, MidiInputReachesTheExerciseOrActsAsRemoteControl)
{
  Select(excIntvalId);
  RemoteMessages()[Ord(mrtRepeatQuestion)] = Stored(0, 60, 0, true);
  RemoteMessages()[Ord(mrtStop)] = Stored(1, 64, 0, true);
  RemoteMessages()[Ord(mrtButton3)] = Stored(0, 62, 3, false);
  RemoteMessages()[Ord(mrtButton4)] = Stored(2, 7, 0, true);
  // Marks MIDI input as started by the selected exercise; otherwise the kernel drops the events.
  gMidiInIndex = Ord(excIntvalId);

  // Tone 60 matches the repeat message on any channel. Its note-off sends no second button, and
  // neither event reaches the instrument.
  Midi(0x403C91);  // tone 60 on: repeat
  Midi(0x003C81);  // its note-off: nothing
  EXPECT_EQ(fScreen.ControlButtons, std::vector<int>{1});
  EXPECT_TRUE(fScreen.MidiIn.empty());
  Midi(0x7F40B0);  // controller 64 on: stop
  Midi(0x0040B0);  // and off: nothing
  EXPECT_EQ(fScreen.Stops, 1);
  // A program change has no release, so it always counts as pressed.
  Midi(0x0007C0);  // program 7: always pressed
  EXPECT_EQ(fScreen.ControlButtons, (std::vector<int>{1, 3}));
  // A matching tone on the wrong channel is not a remote message and goes to the exercise as an
  // ordinary note.
  Midi(0x403E94);  // tone 62 on channel 4: no remote message, a note for the instrument
  Midi(0x403E93);  // on channel 3: button 3
  EXPECT_EQ(fScreen.MidiIn, std::vector<tMidiData>{0x403E94});
  EXPECT_EQ(fScreen.ControlButtons, (std::vector<int>{1, 3, 2}));
  Midi(0x0000E0);  // pitch bend: ignored
  EXPECT_EQ(fScreen.MidiIn.size(), 1u);

  // Input started by another exercise than the selected one is dropped with a warning.
  gMidiInIndex = Ord(excChordId);
  Midi(0x404090);
  EXPECT_EQ(fScreen.MidiIn.size(), 1u);
  EXPECT_TRUE(MessagesContain("tKorKernel.DoMidiInEvent: gMidiInIndex <> Exercises.Selected"));

  // The preferences screen listening: only the activity slots hear of it.
  std::vector<int> activity;
  std::vector<tMidiInRemoteMessageType> remote;
  fKernel->fOnMidiInActivity = [&](tSender, int aValue) { activity.push_back(aValue); };
  fKernel->fOnMidiInActivityRemoteMessage = [&](tSender, uint32_t, tMidiInRemoteMessageType aType,
                                                tMidiInRemoteMessage) { remote.push_back(aType); };
  gMidiInIndex = 15;
  // The first event matches no remote message and goes to the activity slot as is. Tone 60 goes to
  // the remote slot with its type. The exercise screen receives neither.
  Midi(0x404090);
  Midi(0x403C90);
  EXPECT_EQ(activity, std::vector<int>{0x404090});
  EXPECT_EQ(remote, std::vector<tMidiInRemoteMessageType>{mrtRepeatQuestion});
  EXPECT_EQ(fScreen.MidiIn.size(), 1u);
  EXPECT_EQ(fScreen.ControlButtons.size(), 3u);
}

// All remote messages are stored as tones 36 upward. While all are enabled, turning MIDI answers
// off keeps MIDI input started for the exercise.
TEST_F(tKorKernelDevicesTest, AllSevenRemoteMessagesKeepMidiInputStartedWithoutMidiAnswers)
{
  Select(excIntvalId);
  for (int type = 0; type <= Ord(mrtInsertTone); ++type)
    RemoteMessages()[size_t(type)] = Stored(0, 36 + type, 0, true);
  fKernel->SetMidiInEnabled(false);
  EXPECT_EQ(gMidiInIndex, Ord(excIntvalId));
  EXPECT_EQ(fScreen.MidiInputEnabled, std::vector<bool>{false});

  // With undo disabled, turning answers off also stops input (index 0), and turning them on starts
  // it again for the exercise.
  RemoteMessages()[Ord(mrtUndo)].SetEnabled(false);
  fKernel->SetMidiInEnabled(false);
  EXPECT_EQ(gMidiInIndex, 0);
  fKernel->SetMidiInEnabled(true);
  EXPECT_EQ(gMidiInIndex, Ord(excIntvalId));
  fKernel->SetMidiInEnabled(false);
}

TEST_F(tKorKernelDevicesTest, PlayerBeatsReachOnlyTheSelectedActiveExercise)
{
  Select(excRhythmRead);
  // Packs a player callback with a calling exercise id and a beat, keeping the low 32 bits as the
  // kernel receives them.
  const auto word = [](int aCallingID, int aBeat) {
    return uint64_t(uint32_t(tMidiPlayer::PackCallbackData(aCallingID, 1, 4, aBeat)));
  };
  // Calling id 3 is not the selected index, so the kernel only logs the mismatch.
  fKernel->MidiPlayerCallback(nullptr, word(3, 1), 1000);
  EXPECT_TRUE(MessagesContain("tKorKernel.MidiPlayerCallback: lCallingID:3 <> KorKernel.Exercises.SelectedIndex:5"))
      << Messages().join("\n").toStdString();

  // A player that no exercise started: its notification, with a warning while an exercise is
  // active.
  std::vector<int> beats;
  gMidiPlayer->SetOnPlayerNotification([&](int32_t, int32_t, int32_t, int32_t aBeat) { beats.push_back(aBeat); });
  // Calling id 0 means no exercise started the player. The beat goes to the player's notification,
  // and a warning appears exactly when the selected exercise is active.
  fKernel->MidiPlayerCallback(nullptr, word(0, 2), 1000);
  EXPECT_EQ(beats, std::vector<int>{2});
  EXPECT_EQ(Exercises().GetSelectedState() == tExerciseState::esSelectedActive,
            MessagesContain("tKorKernel.MidiPlayerCallback: Exercise:5 is active"));
  Exercises().SetSelectedState(tExerciseState::esSelectedActive);
  ASSERT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedActive);
  fKernel->MidiPlayerCallback(nullptr, word(0, 3), 1000);
  EXPECT_EQ(beats, (std::vector<int>{2, 3}));
  EXPECT_TRUE(MessagesContain("tKorKernel.MidiPlayerCallback: Exercise:5 is active"));
  // Removes the hook, whose lambda refers to the local vector, so it cannot outlive this test.
  gMidiPlayer->SetOnPlayerNotification({});
}

TEST_F(tKorKernelDevicesTest, ASungToneReachesTheAudioInstrumentThroughMessage1281)
{
  Select(excIntvalSing);
  // Turns on microphone input for this exercise, so SetWaveRecording starts recording and gives
  // ownership to it.
  Exercises().Selected()->ControlSettings().SetTempChecked(tControlledSetting::lsWave, tTriStateBoolean::tsbTrue);
  fKernel->SetWaveRecording(true, false);
  ASSERT_TRUE(gAudioInput->IsRecording());
  EXPECT_EQ(gWaveInIndex, Ord(excIntvalSing));
  EXPECT_EQ(fScreen.ClapMode, false);
  EXPECT_EQ(fScreen.MicrophoneLocked.back(), false);
  // Four consecutive buffers of a 440 Hz sine, which is MIDI tone 69.
  for (int b = 0; b < 4; ++b)
    fWaveIn->Deliver(SineBuffer(440.0, -20.0, b * 2048));
  // Pitch results reach the screen through queued messages, so the event loop must run before
  // checking.
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
  ASSERT_FALSE(fScreen.AudioIn.empty());
  EXPECT_EQ(fScreen.AudioIn.back().back().Tone, 69);

  // A transposing instrument shifts real pitches only; tones 0 to 11 mean no pitch and pass as
  // they are.
  gProfiles->SetSoundTransposition(2);
  // With a transposition of 2, the expected tone is the notation tone for 69, which must differ
  // from 69.
  const int shifted = gProfiles->Primary()->SoundToNotation(69);
  ASSERT_NE(shifted, 69);
  fScreen.AudioIn.clear();
  for (int b = 0; b < 4; ++b)
    fWaveIn->Deliver(SineBuffer(440.0, -20.0, (4 + b) * 2048));
  // Empty buffers produce entries with tones 0 to 11 (no pitch), which must arrive untransposed
  // next to the shifted ones.
  for (int b = 0; b < 4; ++b)
    fWaveIn->Deliver(tRecBuf{});
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
  bool pitched = false;
  bool silent = false;
  for (const tArrayOfPitchData& list : fScreen.AudioIn)
    for (const tPitchData& item : list) {
      pitched |= item.Tone == shifted;
      silent |= item.Tone <= 11;
      EXPECT_TRUE(item.Tone <= 11 || item.Tone == shifted) << item.Tone;
    }
  EXPECT_TRUE(pitched);
  EXPECT_TRUE(silent);
  gProfiles->SetSoundTransposition(0);

  // With the exercise screen gone the messages are ignored.
  const size_t received = fScreen.AudioIn.size();
  // With no exercise screen, a wave message must change nothing. The screen is restored straight
  // after.
  iExerciseScreen* screen = SetExerciseScreen(nullptr);
  fKernel->MessageCallBack(cWaveSoundMessage, 0, 0);
  SetExerciseScreen(screen);
  EXPECT_EQ(fScreen.AudioIn.size(), received);

  // Stopping recording clears the owner index to 0.
  fKernel->SetWaveRecording(false, false);
  EXPECT_FALSE(gAudioInput->IsRecording());
  EXPECT_EQ(gWaveInIndex, 0);
}

TEST_F(tKorKernelDevicesTest, ClapsReachTheClapExercisesOnly)
{
  struct tCase
  {
    int Owner;
    int Flashes;
  };
  // Only rhythm imitation and rhythm reading flash on a clap. Rhythm dictation and no owner (0) do
  // not.
  const tCase cases[] = {{Ord(excRhythmImit), 1}, {Ord(excRhythmRead), 1}, {Ord(excRhythmDict), 0}, {0, 0}};
  for (const tCase& c : cases) {
    fScreen.ClapFlashes = 0;
    gWaveInIndex = c.Owner;
    fKernel->WaveRhythmCallBack(nullptr, 1234);
    EXPECT_EQ(fScreen.ClapFlashes, c.Flashes) << c.Owner;
  }
  gWaveInIndex = 0;
}

TEST_F(tKorKernelDevicesTest, TheWizardShowsForClapsUntilTheyHaveSucceeded)
{
  std::vector<std::pair<bool, tMicWizardConfigMode>> shown;
  fKernel->fOnShowMicWizard = [&](tSender, bool aPercussive, bool, tMicWizardConfigMode aMode) {
    shown.push_back({aPercussive, aMode});
  };
  // Pitch success is already recorded, so a singing exercise shows no wizard.
  fKernel->SetMicWizShownWithSuccessPitch(true);
  Select(excIntvalSing);
  Exercises().Selected()->ControlSettings().SetTempChecked(tControlledSetting::lsWave, tTriStateBoolean::tsbTrue);
  EXPECT_FALSE(fKernel->CheckShowMicWizard());
  Select(excRhythmImit);
  Exercises().Selected()->ControlSettings().SetTempChecked(tControlledSetting::lsWave, tTriStateBoolean::tsbTrue);
  // A clap exercise with rhythm success not yet recorded shows the wizard in percussive
  // lesson-intro mode and leaves the exercise paused.
  EXPECT_TRUE(fKernel->CheckShowMicWizard());
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
  fKernel->SetMicWizShownWithSuccessRhythm(true);
  EXPECT_FALSE(fKernel->CheckShowMicWizard());
  // A veto.
  fKernel->SetMicWizShownWithSuccessRhythm(false);
  // The veto stops CheckShowMicWizard, but ShowPreferencesMicWizard still shows it,
  // non-percussive, in preferences mode.
  fKernel->fOnCanShowMicWizard = [](tSender, bool& aShow) { aShow = false; };
  EXPECT_FALSE(fKernel->CheckShowMicWizard());
  fKernel->ShowPreferencesMicWizard();
  EXPECT_EQ(shown, (std::vector<std::pair<bool, tMicWizardConfigMode>>{{true, tMicWizardConfigMode::mcmLessonIntro},
                                                                       {false, tMicWizardConfigMode::mcmPreferences}}));
  // Without a wizard: warned about, nothing called.
  fKernel->fOnShowMicWizard = nullptr;
  // With no wizard handler, the preferences call only logs a warning, and the check returns false.
  fKernel->ShowPreferencesMicWizard();
  EXPECT_TRUE(MessagesContain("tKorKernel.ShowMicWizard: OnShowMicWizard not assigned"));
  EXPECT_FALSE(fKernel->CheckShowMicWizard());
}

TEST_F(tKorKernelDevicesTest, ALatencyChangeUpdatesTheClapPadAndIsReportedOnce)
{
  gClientSettings->LatencyCompensate[tLatencyCompensateType::lctBuiltin] = 120;
  fAnalytics.Clear();
  // The first update returns true, copies 120 into the kernel and the player's callback delay,
  // updates the clap pad once and reports one settings state.
  EXPECT_TRUE(fKernel->UpdateLatencyCompensate("test"));
  EXPECT_EQ(fKernel->LatencyCompensate(), 120);
  EXPECT_EQ(gMidiPlayer->BufferPlayer()->CallbackDelay(), 120);
  EXPECT_EQ(fScreen.ClapAudibleUpdates, 1);
  const auto states = States();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].State, tAppStateChanged::ascSettings);
  EXPECT_EQ(states[0].Info.Settings.Output, "Builtin");
  EXPECT_EQ(states[0].Info.Settings.Instrument, "Mic");
  EXPECT_EQ(states[0].Info.Settings.Latency, 120);

  // An unchanged latency returns false and repeats neither the pad update nor the report.
  EXPECT_FALSE(fKernel->UpdateLatencyCompensate("test"));
  EXPECT_EQ(fScreen.ClapAudibleUpdates, 1);
  EXPECT_EQ(States().size(), 1u);
  // A MIDI output that opens restarts the player's timer, which forgets the delay: set again.
  fKernel->DoMidiOutOpen(nullptr, nullptr);
  EXPECT_EQ(gMidiPlayer->BufferPlayer()->CallbackDelay(), 120);
}

}  // namespace
