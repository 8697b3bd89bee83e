// The MIDI keyboard and microphone inputs: keys and sung tones become hover tones, presses and
// releases by the manager's mode, a held tone is released after the insert time, chords are
// named from the held keys, and pitch results reach the manager as pitch lists.
#include "kvInputFakes.h"

#include "input/uInstExternal.h"
#include "input/uVMNoteToolbar.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoices_Derived.h"
#include "sound/uMidiDevices.h"
#include "support/kvJackServer.h"
#include "support/kvTempRoot.h"
#include "theory/uTimeSignature.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "score/uVoiceLists.h"
#include "sound/uAudioDef_Params.h"
#include "sound/uMidi.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote_RealTime.h"
#include "theory/uToneLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using enum tInstEvent;
using enum tMidiMode;
using enum tChordQuality;

// A drag-tone manager in a chosen MIDI and audio mode that records every post.
class tModeRecorder : public tTestDragTone
{
public:
  // One recorded post. Aggregate initialisation such as {ieToneEnter, 60} leaves Count at -1,
  // Quality at cqNone and Root at -1, and the defaulted equality lets a test compare whole post
  // vectors at once.
  struct tPost
  {
    tInstEvent Event;
    int Tone = -1;   // the note's tone, -1 without a note
    int Count = -1;  // pitch items, or the held-note count of a MIDI note event
    tChordQuality Quality = cqNone;
    int Root = -1;
    friend bool operator==(const tPost&, const tPost&) = default;
  };
  // Writes the mode fields inherited from tTestDragTone that the instruments query, so a test can
  // switch modes between messages without re-attaching the manager.
  void SetModes(tMidiMode aMidi, tAudioProcessingMode aAudio)
  {
    fMidiMode = aMidi;
    fAudioProcessingType = aAudio;
  }
  // Tone is taken from a plain note first, then overwritten from message data: MIDI input info
  // gives the note's tone and the held count, and chord info gives quality and root. The call is
  // forwarded to the base, so the drag-tone behaviour still runs after recording.
  void PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData) override
  {
    tPost post{aEvent};
    if (const tNote* note = DataNote(aData))
      post.Tone = note->Tone();
    if (auto* const* msg = std::get_if<tInstMsgData*>(&aData)) {
      if ((*msg)->IsMidiInputInfo()) {
        post.Tone = (*msg)->MidiInputInfo().Note->Tone();
        post.Count = (*msg)->MidiInputInfo().NoteOnCount;
      } else if ((*msg)->IsChordQualityInfo()) {
        post.Quality = (*msg)->ChordQualityInfo().ChordQuality;
        post.Root = (*msg)->ChordQualityInfo().RootTone;
      }
    }
    // Pitch tones and durations go into flat vectors across all posts; clearing fPosts does not
    // clear them.
    if (auto* const* pitches = std::get_if<tListOfPitch*>(&aData)) {
      post.Count = (*pitches)->Count();
      for (int i = 0; i < (*pitches)->Count(); ++i) {
        fPitchTones.push_back((*pitches)->Items(i).MidiTone());
        fPitchDurations.push_back((*pitches)->Items(i).Duration());
      }
    }
    fPosts.push_back(post);
    tTestDragTone::PostInstEvent(aSender, aEvent, aData);
  }
  std::vector<tInstEvent> Events() const
  {
    std::vector<tInstEvent> events;
    for (const tPost& p : fPosts)
      events.push_back(p.Event);
    return events;
  }
  std::vector<tPost> fPosts;
  std::vector<int> fPitchTones;
  std::vector<int> fPitchDurations;
};

// Packs a MIDI short message with the status byte low: 0x90 is note-on on the first channel, then
// the note, then the velocity. NoteOn(60) gives 0x643C90.
uint32_t NoteOn(int aNote, int aVelocity = 100)
{
  return 0x90u | uint32_t(aNote) << 8 | uint32_t(aVelocity) << 16;
}
// A note-off with release velocity 64; NoteOff(60) gives 0x403C80.
uint32_t NoteOff(int aNote)
{
  return 0x80u | uint32_t(aNote) << 8 | 64u << 16;
}

class tInstMidiInputTest : public ::testing::Test
{
protected:
  // The held-note list and the modes are set before the manager is attached. Afterwards the record
  // is cleared, so each test starts with no posts.
  void SetUp() override
  {
    fKeyboard.SetMidiInput(&fHeld);
    fManager.SetModes(mmMelody, tAudioProcessingMode::apmNone);
    fKeyboard.SetInstrumentManager(&fManager);
    fManager.fPosts.clear();
  }
  void TearDown() override { fKeyboard.SetInstrumentManager(nullptr); }
  // What the kernel does per message: the held notes first, then the instrument.
  void Send(uint32_t aMessage)
  {
    // Mirrors what the kernel does per message: a note-on with nonzero velocity adds the key to
    // fHeld, and a note-off or a velocity-0 note-on removes it; only then does the keyboard see
    // the message, so the held count and chord it reads already include this key. Example:
    // NoteOn(60, 0) is 0x003C90, whose velocity byte is 0, so it takes the remove branch.
    const uint32_t status = aMessage & 0xF0;
    const auto note = uint8_t((aMessage >> 8) & 0x7F);
    if (status == 0x90 && (aMessage & 0x7F0000) != 0)
      fHeld.AddNotesOn(note);
    else if (status == 0x80 || status == 0x90)
      fHeld.RemoveNotesOn(note);
    fKeyboard.MidiInData(aMessage);
  }

  // The held-note list the keyboard reads for counts and chords; Send keeps it in step with the
  // messages.
  tMidiInList fHeld;
  tModeRecorder fManager;
  tInstMidiInput fKeyboard;
};

TEST_F(tInstMidiInputTest, MelodyKeysPointPressAndRelease)
{
  using tPost = tModeRecorder::tPost;
  Send(NoteOn(60));
  // The first key enters the instrument, sets the hover tone and presses it, in that order.
  EXPECT_EQ(fManager.fPosts, (std::vector<tPost>{{ieInstrumentEnter, 60}, {ieToneEnter, 60}, {ieMouseDown, 60}}));
  fManager.fPosts.clear();
  Send(NoteOn(64));  // a second key moves the hover tone without a press
  EXPECT_EQ(fManager.fPosts, (std::vector<tPost>{{ieToneLeave, 60}, {ieToneEnter, 64}}));
  fManager.fPosts.clear();
  Send(NoteOff(64));  // let go while 60 is held: the released key stays the hover tone
  EXPECT_TRUE(fManager.fPosts.empty());
  EXPECT_EQ(fKeyboard.GetHoverMidiTone(), 64);
  // Key 60 goes up last. The leave is posted for 64 because the released key 64 stayed the hover
  // tone.
  Send(NoteOn(60, 0));  // velocity 0 releases
  EXPECT_EQ(fManager.fPosts, (std::vector<tPost>{{ieToneLeave, 64}, {ieInstrumentLeave}, {ieMouseUp}}));
  EXPECT_EQ(fKeyboard.GetHoverMidiTone(), -1);
  EXPECT_FALSE(fKeyboard.AutoInsertTimer()->isActive());

  // Controllers, program changes and pitch bends do nothing.
  fManager.fPosts.clear();
  // A controller change, a program change and a centred pitch bend go straight to the keyboard,
  // bypassing the held-note bookkeeping.
  for (uint32_t message : {0x000740B0u, 0x000005C0u, 0x004000E0u})
    fKeyboard.MidiInData(message);
  EXPECT_TRUE(fManager.fPosts.empty());
}

TEST_F(tInstMidiInputTest, AKeyHeldForTheInsertTimeIsReleasedOnce)
{
  Send(NoteOn(62));
  ASSERT_TRUE(fKeyboard.AutoInsertTimer()->isActive());
  // Ticks are 100 ms, so the default insert time of 2000 ms takes 20 ticks. The test drives each
  // tick by hand instead of waiting.
  EXPECT_EQ(fKeyboard.AutoInsertTimer()->interval(), 100);
  fManager.fPosts.clear();
  for (int tick = 1; tick <= 19; ++tick)
    fKeyboard.TimeEventReceived(fKeyboard.AutoInsertTimer());
  EXPECT_TRUE(fManager.fPosts.empty());
  EXPECT_FALSE(fKeyboard.TimeLimitReached());
  fKeyboard.TimeEventReceived(fKeyboard.AutoInsertTimer());  // the 20th tick: 2000 ms
  EXPECT_EQ(fManager.Events(), std::vector<tInstEvent>{ieMouseUp});
  EXPECT_TRUE(fKeyboard.TimeLimitReached());
  EXPECT_FALSE(fKeyboard.AutoInsertTimer()->isActive());
  EXPECT_EQ(fKeyboard.TimerTag(), 0);
  // A new key starts the count again.
  Send(NoteOn(64));
  EXPECT_TRUE(fKeyboard.AutoInsertTimer()->isActive());
  EXPECT_EQ(fKeyboard.TimerTag(), 0);
}

TEST_F(tInstMidiInputTest, RealTimerReleasesAfterTheInsertTime)
{
  // 300 ms means three ticks. qWaitFor spins the event loop for up to 3000 ms, so the real QTimer
  // fires.
  fKeyboard.SetInsertTime(300);
  Send(NoteOn(62));
  fManager.fPosts.clear();
  // Three 100 ms ticks of the real timer.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !fManager.fPosts.empty(); }, 3000));
  EXPECT_EQ(fManager.Events(), std::vector<tInstEvent>{ieMouseUp});
}

TEST_F(tInstMidiInputTest, WithoutOneNoteInputKeysArePostedAsMidiNotes)
{
  using tPost = tModeRecorder::tPost;
  fKeyboard.SetOneNoteInput(false);
  // Each note event carries the held count after Send updated fHeld: 60 gives 1, 67 gives 2, and
  // releasing 60 leaves 1.
  Send(NoteOn(60, 90));
  Send(NoteOn(67, 90));
  Send(NoteOff(60));
  EXPECT_EQ(fManager.fPosts,
            (std::vector<tPost>{{ieMidiNoteOn, 60, 1}, {ieMidiNoteOn, 67, 2}, {ieMidiNoteOff, 60, 1}}));
  // The rhythm mode always posts MIDI notes.
  fManager.fPosts.clear();
  fKeyboard.SetOneNoteInput(true);
  fManager.SetModes(mmRhythm, tAudioProcessingMode::apmNone);
  Send(NoteOff(67));
  Send(NoteOn(38));
  // 67 was still held from above, so its release reports 0 held. The new 38 reports 1 even though
  // one-note input is on again.
  EXPECT_EQ(fManager.fPosts, (std::vector<tPost>{{ieMidiNoteOff, 67, 0}, {ieMidiNoteOn, 38, 1}}));
}

TEST_F(tInstMidiInputTest, NothingWithoutModeManagerOrWhileDisabled)
{
  fManager.SetModes(mmNone, tAudioProcessingMode::apmNone);
  Send(NoteOn(60));
  Send(NoteOff(60));
  fManager.SetModes(mmMelody, tAudioProcessingMode::apmNone);
  fKeyboard.setEnabled(false);
  Send(NoteOn(60));
  EXPECT_TRUE(fManager.fPosts.empty());
  fKeyboard.setEnabled(true);
  // Empties fHeld again, because the key pressed while disabled was still added to it by Send.
  Send(NoteOff(60));

  tWarnCatcher warnings;
  // An instrument with no manager only warns and keeps no hover tone.
  tInstMidiInput loose;
  loose.SetMidiInput(&fHeld);
  loose.MidiInData(NoteOn(60));
  EXPECT_TRUE(warnings.Contains("tInstMidiInput.GetMidiMode: InstrumentManager not assigned"));
  EXPECT_EQ(loose.GetHoverMidiTone(), -1);
}

class tInstMidiChordTest : public tInstMidiInputTest
{
protected:
  void SetUp() override
  {
    // The tone library exists before the base SetUp attaches the manager and is reset only after
    // detaching in TearDown.
    gToneLibrary = std::make_unique<tToneLibrary>();
    tInstMidiInputTest::SetUp();
    fManager.SetModes(mmChordProg, tAudioProcessingMode::apmNone);
    tChordQualitySet all;
    // Every quality from ordinal 1 up is allowed; ordinal 0 is skipped.
    for (int q = 1; q < EnumCount<tChordQuality>(); ++q)
      all.Include(EnumFromOrd<tChordQuality>(q));
    fScore.SetChordQualitySet(all);
    fManager.SetVoiceList(&fScore);
  }
  void TearDown() override
  {
    tInstMidiInputTest::TearDown();
    fManager.SetVoiceList(nullptr);
    gToneLibrary.reset();
  }
  // The quality and root of the last chord posted.
  std::pair<tChordQuality, int> LastChord() const
  {
    for (auto it = fManager.fPosts.rbegin(); it != fManager.fPosts.rend(); ++it)
      if (it->Event == ieChordQualityUpdate)
        return {it->Quality, it->Root};
    return {cqNone, -2};
  }
  tVoiceListChordProg fScore;
};

TEST_F(tInstMidiChordTest, HeldKeysNameTheChord)
{
  struct tCase
  {
    std::vector<int> Keys;
    tChordQuality Quality;
    int Root;
  };
  const tCase cases[] = {
      {{60}, cqNone, 60},              // one key: no chord, but its root
      {{60, 64, 67}, cqMaj, 60},       // major wins over the dominant seventh, which matches as well
      {{67, 60, 64}, cqMaj, 60},       // the order of pressing does not matter
      {{57, 60, 64}, cqMi, 57},        // A minor
      {{55, 59, 62, 65}, cq7, 55},     // G7
      {{62, 65, 68, 71}, cqDim7, 62},  // diminished seventh
      {{60, 62, 67}, cqSus2, 60},      // suspended second
      {{48, 64, 79}, cqMaj, 48},       // spread over octaves
  };
  // All keys of a case are pressed before the last chord is read. Releasing them must post exactly
  // one note-off event and no chord update.
  for (const tCase& c : cases) {
    for (int key : c.Keys)
      Send(NoteOn(key));
    const auto [quality, root] = LastChord();
    EXPECT_EQ(quality, c.Quality) << c.Keys.size() << " keys from " << c.Keys.front();
    EXPECT_EQ(root, c.Root);
    fManager.fPosts.clear();
    for (int key : c.Keys)
      Send(NoteOff(key));
    // One release when the last key is up, none before.
    EXPECT_EQ(fManager.Events(), std::vector<tInstEvent>{ieMidiNoteOff});
    fManager.fPosts.clear();
  }
  // Only the qualities the score allows are named.
  fScore.SetChordQualitySet(tChordQualitySet{cq7});
  for (int key : {60, 64, 67})
    Send(NoteOn(key));
  EXPECT_EQ(LastChord().first, cq7);
}

TEST_F(tInstMidiChordTest, AScoreWithoutChordsAllowsNoQuality)
{
  tWarnCatcher warnings;
  tVoiceListQuestion plain(true);
  fManager.SetVoiceList(&plain);
  for (int key : {60, 64, 67})
    Send(NoteOn(key));
  // A voice list without chord progressions allows no quality, but the root is still reported.
  EXPECT_EQ(LastChord(), std::make_pair(cqNone, 60));
  EXPECT_TRUE(warnings.Contains("tInstMidiInput.GetChordQualitySet: GetChordProgVoicelist not assigned"));
  fManager.SetVoiceList(&fScore);
}

TEST_F(tInstMidiInputTest, TestFeedsMiddleC)
{
  fKeyboard.SetOneNoteInput(false);
  fKeyboard.Test(true, false);
  EXPECT_TRUE(fKeyboard.OneNoteInput());
  EXPECT_EQ(fKeyboard.GetHoverMidiTone(), 60);
  EXPECT_EQ(fManager.fPosts.back().Event, ieMouseDown);
  fKeyboard.Test(false, false);
  EXPECT_EQ(fManager.fPosts.back().Event, ieMouseUp);
  fKeyboard.Test(true, true);
  // Test(true, true) leaves four notes counted as held. The count is reset by hand, since Send
  // never saw those notes.
  EXPECT_EQ(fHeld.MidiNotesOnCount, 4);
  EXPECT_EQ(fKeyboard.GetHoverMidiTone(), 60);
  fHeld.MidiNotesOnCount = 0;
}

// ---- the microphone ----

class tInstAudioInputTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Slow pitch mode with recording enabled. OnPitchSounding records every change between
    // sounding and silent.
    fManager.SetModes(mmNone, tAudioProcessingMode::apmPitchSlow);
    fMicrophone.SetInstrumentManager(&fManager);
    fMicrophone.OnPitchSounding = [this](tSender, bool aValue) { fSounding.push_back(aValue); };
    fManager.SetAudioRecordingEnabled(true);
    fManager.fPosts.clear();
  }
  void TearDown() override { fMicrophone.SetInstrumentManager(nullptr); }
  // Each call is one buffer: timestamps start at 1000 and grow by 23 per entry.
  void Buffer(std::vector<int> aTones)
  {
    tArrayOfPitchData buffer;
    int time = 1000;
    for (int tone : aTones) {
      tPitchData data;
      data.Timestamp = time;
      data.Tone = tone;
      buffer.push_back(data);
      time += 23;
    }
    fMicrophone.AudioInData(buffer);
  }

  tModeRecorder fManager;
  tInstAudioInput fMicrophone;
  std::vector<bool> fSounding;
};

TEST_F(tInstAudioInputTest, SungTonesPressMoveAndRelease)
{
  using tPost = tModeRecorder::tPost;
  Buffer({60, 12, 13});  // only the first result counts
  EXPECT_TRUE(fMicrophone.NoteIsDown());
  EXPECT_EQ(fManager.fPosts, (std::vector<tPost>{{ieInstrumentEnter, 60}, {ieToneEnter, 60}, {ieMouseDown, 60}}));
  fManager.fPosts.clear();
  Buffer({60});  // the same semitone: nothing
  Buffer({62});  // another: the hover tone moves, no new press
  EXPECT_EQ(fManager.fPosts, (std::vector<tPost>{{ieToneLeave, 60}, {ieToneEnter, 62}}));
  fManager.fPosts.clear();
  Buffer({31});  // below 32 counts as silence
  EXPECT_EQ(fManager.fPosts, (std::vector<tPost>{{ieToneLeave, 62}, {ieInstrumentLeave}, {ieMouseUp}}));
  EXPECT_FALSE(fMicrophone.NoteIsDown());
  // -1 keeps the silence, 200 sounds as 127, and 0 falls silent again. This gives the sounding
  // history true, false, true, false.
  Buffer({-1});
  Buffer({200});  // clamped to 127, a tone
  EXPECT_EQ(fMicrophone.GetHoverMidiTone(), 127);
  Buffer({0});
  EXPECT_EQ(fSounding, (std::vector<bool>{true, false, true, false}));

  // Without recording nothing is pressed.
  fManager.fPosts.clear();
  fManager.SetAudioRecordingEnabled(false);
  Buffer({60});
  EXPECT_TRUE(fManager.fPosts.empty());
  EXPECT_FALSE(fMicrophone.NoteIsDown());
}

TEST_F(tInstAudioInputTest, ATimedReleaseAndThenANewPress)
{
  Buffer({64});
  fManager.fPosts.clear();
  // Twenty manual ticks reach the insert time. The release posts mouse-up before leaving the tone
  // and the instrument.
  for (int tick = 0; tick < 20; ++tick)
    fMicrophone.TimeEventReceived(fMicrophone.AutoInsertTimer());
  EXPECT_EQ(fManager.Events(), (std::vector<tInstEvent>{ieMouseUp, ieToneLeave, ieInstrumentLeave}));
  EXPECT_FALSE(fMicrophone.NoteIsDown());
  EXPECT_FALSE(fMicrophone.AutoInsertTimer()->isActive());
  fManager.fPosts.clear();
  Buffer({64});  // still sounding: a new press
  EXPECT_EQ(fManager.fPosts.back().Event, ieMouseDown);
  EXPECT_EQ(fSounding, (std::vector<bool>{true, false, true}));
}

TEST_F(tInstAudioInputTest, RealTimeBuffersBecomeOnePitchList)
{
  fManager.SetModes(mmNone, tAudioProcessingMode::apmPitchRealTime);
  // In real-time mode the whole buffer becomes one pitch list: 0 and -1 both come through as -1,
  // and each item lasts one sub-buffer.
  Buffer({60, -1, 61, 0, 62});
  ASSERT_EQ(fManager.fPosts.size(), 1U);
  EXPECT_EQ(fManager.fPosts[0].Event, iePitchData);
  EXPECT_EQ(fManager.fPosts[0].Count, 5);
  EXPECT_EQ(fManager.fPitchTones, (std::vector<int>{60, -1, 61, -1, 62}));
  const int length = GetSampleRateParameters().SubBufferLength;
  EXPECT_EQ(fManager.fPitchDurations, std::vector<int>(5, length));
  // An empty buffer, another mode or no manager: nothing.
  fManager.fPosts.clear();
  // An empty buffer, clap mode and an instrument without a manager each post nothing.
  fMicrophone.AudioInData({});
  fManager.SetModes(mmNone, tAudioProcessingMode::apmClaps);
  Buffer({60});
  EXPECT_TRUE(fManager.fPosts.empty());
  tInstAudioInput loose;
  tArrayOfPitchData one(1);
  loose.AudioInData(one);
  EXPECT_FALSE(loose.NoteIsDown());
}

}  // namespace

// ---- a chord from a keyboard over JACK ----

namespace {

// A JACK client with one MIDI output that sends what the test queues, all at the start of the
// next cycle, as a chord from a keyboard may come.
class tJackKeyboard
{
public:
  explicit tJackKeyboard(const QString& aServer)
  {
    jack_status_t status{};
    // Joins the named private server and never starts one. If that fails, fClient stays null and
    // Ok reports false, so the port is never registered.
    fClient = jack_client_open("kvKeys", jack_options_t(JackNoStartServer | JackServerName), &status,
                               aServer.toLocal8Bit().constData());
    if (!fClient)
      return;
    fOut = jack_port_register(fClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(fClient, &tJackKeyboard::Process, this);
    jack_activate(fClient);
  }
  // Deactivates before closing, so the process callback has stopped before the client goes away.
  ~tJackKeyboard()
  {
    if (fClient) {
      jack_deactivate(fClient);
      jack_client_close(fClient);
    }
  }
  bool Ok() const { return fClient && fOut; }
  bool Connected() const { return jack_port_connected(fOut) > 0; }
  // Appends under the lock shared with Process, which runs on JACK's thread.
  void Queue(std::vector<uint32_t> aWords)
  {
    std::lock_guard lock(fLock);
    fToSend.insert(fToSend.end(), aWords.begin(), aWords.end());
  }

private:
  // Runs once per JACK cycle. The output buffer must be cleared every cycle, and each queued word
  // is written as three bytes at frame 0, status first: 0x643C90 becomes 0x90, 0x3C, 0x64.
  // Clearing the queue afterwards sends each word once.
  static int Process(jack_nframes_t aFrames, void* aArg)
  {
    auto* self = static_cast<tJackKeyboard*>(aArg);
    void* out = jack_port_get_buffer(self->fOut, aFrames);
    jack_midi_clear_buffer(out);
    std::lock_guard lock(self->fLock);
    for (uint32_t word : self->fToSend) {
      const unsigned char bytes[3] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
      jack_midi_event_write(out, 0, bytes, 3);
    }
    self->fToSend.clear();
    return 0;
  }

  jack_client_t* fClient = nullptr;
  jack_port_t* fOut = nullptr;
  std::mutex fLock;
  std::vector<uint32_t> fToSend;
};

// Pumps Qt events in slices of at most 5 ms until aDone holds or aMs pass. aDone is checked once
// more, so a success right at the deadline still counts.
template <class F>
bool WaitUntil(F aDone, int aMs = 3000)
{
  QElapsedTimer timer;
  timer.start();
  while (!aDone() && timer.elapsed() < aMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return aDone();
}

TEST(tInstMidiInputJackTest, AChordFromAKeyboardNamesTheChordAtTheCursorAndMovesOnWhenReleased)
{
  tJackServer server;
  // Skips rather than fails when no private server can be started.
  if (!server.Running())
    GTEST_SKIP() << "no private JACK server: " << server.Reason().toStdString();
  tJackKeyboard keys(server.Name());
  ASSERT_TRUE(keys.Ok());
  tTempRoot root;
  gToneLibrary = std::make_unique<tToneLibrary>();
  SetScreenScale(1.0);
  tMidiDevices devices(root.Path() + "/", root.Path() + "/", QString(), nullptr);
  // The keyboard's port must already be listed as a MIDI input before the test routes it.
  ASSERT_NE(devices.Input()->DeviceByName("kvKeys:out"), nullptr);

  // Four whole-note chords to name; all qualities allowed.
  tSystem system;
  system.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  auto voices = std::make_unique<tVoiceListChordProg>();
  voices->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  auto* answer = new tVoiceChordProg(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
  answer->SetSystem(&system);
  answer->SetModifyOnly(true);
  answer->SetNewNotationInputMode(true);
  answer->SetIsReadOnly(false);
  answer->AllowedTools().SetNoteValues({tNoteValue::nvWhole});
  // Four whole notes with tone -1 serve as empty chord slots for the input cursor to fill.
  for (int i = 0; i < 4; ++i) {
    auto chord = std::make_unique<tNote>(-1, 0, -1, tNoteEvaluation::neNotEvaluated);
    chord->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
    answer->AddMonophonicNote(chord.release());
  }
  voices->Add(answer);
  voices->SetSelectedVoiceIndex(0);
  answer->SetInputCursorVisible(true);
  answer->SetInputCursor(0, false);
  tChordQualitySet all;
  for (int q = 1; q < EnumCount<tChordQuality>(); ++q)
    all.Include(EnumFromOrd<tChordQuality>(q));
  voices->SetChordQualitySet(all);
  tRecordingExercise exercise;
  tMngrTimedChordProg manager;
  manager.RegisterExercise(&exercise, exercise.Proc(), voices.get());
  manager.SetReadOnly(false);
  tVMNoteToolbar bar;
  manager.SetVMNoteToolbar(&bar);
  // Every tool count is reported to fit.
  bar.OnCanFitToolCount = [](tSender, int, bool& aFits) { aFits = true; };
  manager.ResetNotetoolbarSettings(nullptr, tNoteValue::nvWhole);
  answer->UpdateHarmonyVoice();

  tInstMidiInput keyboard;
  keyboard.SetInstrumentManager(&manager);
  // The kernel's routing: the held notes first, then the instrument.
  tMidiInList* input = devices.Input();
  int received = 0;
  // Counts every message and updates the held notes before the keyboard reads them. Here only
  // status 0x80 removes a note, so the sender releases keys with explicit note-offs.
  input->fOnMidiInEvent = [&](tMidiInList* aList, tMidiData aEvent) {
    ++received;
    const auto note = uint8_t((aEvent >> 8) & 0x7F);
    if ((aEvent & 0xF0) == 0x90)
      aList->AddNotesOn(note);
    else if ((aEvent & 0xF0) == 0x80)
      aList->RemoveNotesOn(note);
    keyboard.MidiInData(aEvent);
  };
  input->SetUserChosenDevice("kvKeys:out");
  input->Start(1);
  ASSERT_NE(input->SelectedDevice(), nullptr);
  ASSERT_TRUE(input->SelectedDevice()->Started());
  // Waits until JACK shows the output port as connected before queueing notes.
  ASSERT_TRUE(WaitUntil([&] { return keys.Connected(); }));

  // C, E and G in one cycle.
  keys.Queue({0x643C90u, 0x644090u, 0x644390u});
  ASSERT_TRUE(WaitUntil([&] { return received >= 3; }));
  EXPECT_EQ(input->MidiNotesOnCount, 3);
  const tNote* first = answer->Items(0);
  EXPECT_EQ(first->GetTone() % 12, 0);
  EXPECT_EQ(first->ChordQuality(), tChordQuality::cqMaj);
  EXPECT_EQ(answer->InputCursor().Index, 0);
  // Two keys up: the cursor stays; the last one up: it moves on.
  keys.Queue({0x403C80u, 0x404080u});
  ASSERT_TRUE(WaitUntil([&] { return received >= 5; }));
  EXPECT_EQ(answer->InputCursor().Index, 0);
  keys.Queue({0x404380u});
  ASSERT_TRUE(WaitUntil([&] { return received >= 6; }));
  EXPECT_EQ(input->MidiNotesOnCount, 0);
  EXPECT_EQ(answer->InputCursor().Index, 1);
  EXPECT_EQ(answer->Items(0)->ChordQuality(), tChordQuality::cqMaj);

  // Stops input before clearing the callback, since the callback refers to locals of this test.
  input->Stop();
  input->fOnMidiInEvent = nullptr;
  keyboard.SetInstrumentManager(nullptr);
  manager.SetVMNoteToolbar(nullptr);
  gToneLibrary.reset();
}

}  // namespace
