// The clap manager on a test clock: the too-close filter, where claps land with each input
// method's latency, the microphone clap closed by its timer, accents from MIDI velocity, the clap
// sound through the real MIDI player into a recording port and through a wave output's playlist,
// read-only claps, and presses whose clap is no longer there. Also the rhythm-correction and
// stand-alone managers.

#include "kvAudioOutputFake.h"
#include "kvInputFakes.h"
#include "kvSynthRig.h"

#include "controls/uCtrlClap.h"
#include "engine/kvEngineVoiceText.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uDeveloperSettings.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "support/kvFakeClock.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote_RealTime.h"

#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using enum tAnswerInputMethod;
using enum tInstEvent;
using enum tInstrumentType;
using enum tUserClapInstr;

constexpr uint32_t cReference = 50000;

class tClapTest : public tTempRootTest
{
protected:
  // The clock's second argument equals the voice list's reference time stamp, so in each test
  // OSTickCount() starts at cReference.
  tFakeClock fClock{45000.5, cReference};
  tSynthRig fSynth;
  // fVoices is reset in TearDown before the synth stops; fQuestion and fClaps are raw pointers set
  // while building it, and are used only while it lives.
  std::unique_ptr<tVoiceListRhythm> fVoices;
  tVoiceStaff* fQuestion = nullptr;
  tVoiceItemClapList* fClaps = nullptr;
  tRecordingExercise fExercise;
  tPlaylistOnlyOutput fOutput;
  std::unique_ptr<tMngrClap> fMngr;
  std::unique_ptr<tFakeInst> fMidiIn, fStaff;
  std::unique_ptr<tFakeLimitedInst> fPiano;
  // Each flag that the manager hands to the clap-received callback, in call order: true for a
  // press, false for a release.
  std::vector<bool> fPad;

  // The order matters: the fixture builds the voice list before RegisterExercise is given it, and
  // attaches the instruments to the manager before anything is posted through them. The recorded
  // MIDI words and instrument messages are cleared last, so traffic caused by the wiring is not
  // counted in any test.
  void SetUp() override
  {
    tTempRootTest::SetUp();
    SetScreenScale(1.0);
    gDeveloperSettings.InitValues(true);
    fSynth.Start(fRoot->Path() + "/");

    fVoices = std::make_unique<tVoiceListRhythm>();
    fVoices->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoices->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fQuestion = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    fVoices->Add(fQuestion);
    kvEngineTest::FillVoice(*fQuestion, "q60 q60 q60 q60");
    fClaps = fVoices->AddRelatedClapList(fQuestion);
    fVoices->SetWaitingForAnswer(false);
    // The reference time stamp is cReference at tempo 120: clap offsets are measured from it, and
    // a quarter lasts 500 ms.
    fVoices->SetReferenceTimeStamp(cReference, 120);

    fMngr = std::make_unique<tMngrClap>();
    fMngr->SetAudioOutput(&fOutput);
    fMidiIn = std::make_unique<tFakeInst>(instMidiInput);
    fStaff = std::make_unique<tFakeInst>(instStaff);
    fPiano = std::make_unique<tFakeLimitedInst>(instPiano);
    // The casts give the braced list one element type, tInstBase*, so the loop can attach all
    // three fakes.
    for (tInstBase* inst : {static_cast<tInstBase*>(fMidiIn.get()), static_cast<tInstBase*>(fStaff.get()),
                            static_cast<tInstBase*>(fPiano.get())})
      inst->SetInstrumentManager(fMngr.get());
    fMngr->RegisterExercise(&fExercise, fExercise.Proc(), fVoices.get());
    fMngr->SetReadOnly(false);
    fMngr->SetOnClapReceived([this](bool aDown) { fPad.push_back(aDown); });
    fSynth.System.ClearSent();
    fMidiIn->fReceived.clear();
    fStaff->fReceived.clear();
    fPiano->fReceived.clear();
  }
  // This releases the instruments before the manager they were given, and the manager before the
  // voice list it was given, so nothing outlives what it points to.
  void TearDown() override
  {
    fMidiIn.reset();
    fStaff.reset();
    fPiano.reset();
    fMngr.reset();
    fVoices.reset();
    fSynth.Stop();
    tTempRootTest::TearDown();
  }

  const tListOfClaps& Claps() const { return fClaps->ListOfClaps(); }
  // This counts press reports only; read-only presses count too, even though they store no clap.
  int ClapDowns() const
  {
    int n = 0;
    for (tManagerEvent e : fExercise.Events())
      n += e == tManagerEvent::meClapDown ? 1 : 0;
    return n;
  }
  // The words the synthesiser port received: status and key of each.
  std::vector<uint32_t> Sent() { return fSynth.Sent(); }
  // The low 16 bits hold the status and key bytes, matching the form in which Sent() returns
  // words.
  uint32_t ClapWord(bool aOn)
  {
    tProfile* clap = fSynth.Player->GetProfile(tMainProfile::Create(tMainProfileID::ptClap));
    return (aOn ? clap->GetMidiNoteOn(nullptr, 0) : clap->GetMidiNoteOff(nullptr, 0)) & 0xFFFF;
  }
  // Every posted note uses tone 60; only the on/off flag and the velocity vary between callers.
  void PostMidi(tInstBase& aFrom, bool aOn, int aVelocity)
  {
    auto info = tInstMsgData::CreateMidiInputInfo(aOn, 60, aVelocity, 1);
    aFrom.PostInstEvent(aOn ? ieMidiNoteOn : ieMidiNoteOff, info.get());
  }
};

TEST_F(tClapTest, ClapsTooCloseToThePreviousAttemptAreIgnored)
{
  struct tCase
  {
    int Tempo;
    int Gap;
    bool Counted;
  };
  // Half a thirty-second note: 62.5 ms at 120 rounds to 62, halved 31; at 10 the cap of 100 ms.
  const tCase cases[] = {{120, 30, false}, {120, 31, true}, {10, 99, false}, {10, 100, true}, {10, 374, true}};
  int t = int(cReference);
  for (const tCase& c : cases) {
    fClaps->SetRecordedTempo(c.Tempo);
    fClaps->ClearContent();
    // Each case starts 1000 ms after the previous one, so the last clap of the earlier case never
    // falls inside the new case's window.
    t += 1000;
    fMngr->ClapDown(t, 0, aipKeyboard);
    fMngr->ClapDown(t + c.Gap, 0, aipKeyboard);
    // At tempo 10, a thirty-second note is 750 ms, and half of it is 375 ms. A gap of 374 is
    // counted only because the 100 ms cap applies.
    EXPECT_EQ(Claps().Count(), c.Counted ? 2 : 1) << c.Tempo << " " << c.Gap;
  }

  // Every attempt becomes the reference: of three claps 20 ms apart only the first counts.
  fClaps->SetRecordedTempo(120);
  fClaps->ClearContent();
  fExercise.fReports.clear();
  t += 1000;
  for (int i = 0; i < 3; ++i)
    fMngr->ClapDown(t + 20 * i, 0, aipKeyboard);
  EXPECT_EQ(Claps().Count(), 1);
  EXPECT_EQ(ClapDowns(), 1);
  ASSERT_EQ(fExercise.fReports.size(), 1u);
  // The report carries the raw press time t. Only the stored clap is shifted by the keyboard's 40
  // ms.
  EXPECT_EQ(fExercise.fReports[0].Integer, t);
}

TEST_F(tClapTest, ClapsAreStoredAfterTheInputMethodsLatency)
{
  struct tCase
  {
    tAnswerInputMethod Input;
    int Latency;
  };
  // Latency in ms added to the press time before the clap is stored; audio gets none.
  const tCase cases[] = {{aipKeyboard, 40}, {aipMidi, 60}, {aipMouse, 60}, {aipTouch, 60}, {aipAudio, 0}};
  int t = int(cReference) + 100;
  for (const tCase& c : cases) {
    fClaps->ClearContent();
    fMngr->ClapDown(t, 0, c.Input);
    ASSERT_EQ(Claps().Count(), 1) << Ord(c.Input);
    // For example, a keyboard press at 50100 is stored at offset 50100 + 40 - 50000 = 140.
    EXPECT_EQ(Claps()[0].TimeOffset(), t + c.Latency - int(cReference)) << Ord(c.Input);
    EXPECT_EQ(Claps()[0].InputType(), c.Input);
    // Each clap is closed before the next case, and t moves on by 500 ms so the next press is
    // never too close.
    fMngr->ClapUp(t + 50, aipNotSet);
    t += 500;
  }

  // Time stamp 0 is now; the release of a keyboard clap ends it, linked to the note it reaches
  // when note lengths are evaluated (a quarter lasts 500 ms at 120).
  fMngr->SetEvaluateNoteLength(true);
  fClaps->ClearContent();
  fClock.AdvanceMs(10000);
  const int pressed = int(OSTickCount());
  // DoClapDown and DoClapUp take their time from OSTickCount(), which here is the fake clock.
  fMngr->DoClapDown(nullptr, aipKeyboard);
  fClock.AdvanceMs(700);
  fMngr->DoClapUp(nullptr, aipKeyboard);
  ASSERT_EQ(Claps().Count(), 1);
  EXPECT_EQ(Claps()[0].TimeOffset(), pressed + 40 - int(cReference));
  // The end is not shifted by latency: 700 ms after the press, not 740. A clap held for 700 ms at
  // 500 ms per quarter therefore ends past the note it started on.
  EXPECT_EQ(Claps()[0].EndTimeOffset(), pressed + 700 - int(cReference));
  EXPECT_GE(Claps()[0].NotationEndNoteIndex, 0);
  EXPECT_FALSE(fMngr->ClapIsDown());
  const auto staffEvents = fStaff->Events();
  // Six presses reached the staff: five from the loop above and one here, each matched by a
  // release.
  EXPECT_EQ(std::count(staffEvents.begin(), staffEvents.end(), ieClapDown), 6);
  EXPECT_EQ(std::count(staffEvents.begin(), staffEvents.end(), ieClapUp), 6);
}

TEST_F(tClapTest, AMicrophoneClapIsSilentAndLastsExactly100Ms)
{
  // With the sound switched on, the empty Sent() below shows that a microphone clap stays silent
  // anyway.
  fMngr->DoClapIsAudibleChanged(nullptr, true);
  const int t = int(cReference) + 1234;
  fClock.AdvanceMs(1234);
  fMngr->ClapDown(t, 0, aipAudio);
  EXPECT_TRUE(fMngr->ClapIsDown());
  EXPECT_TRUE(fMngr->AutoClapUpTimer()->isActive());
  EXPECT_EQ(fMngr->AutoClapUpTimer()->interval(), 100);
  EXPECT_TRUE(Sent().empty());

  // The timer fires late; the clap still ends 100 ms after it began.
  fClock.AdvanceMs(137);
  // The slot is called directly after 137 ms, yet the stored end is the start plus 100, not plus
  // 137.
  fMngr->AutoClapUpTimerTimer();
  EXPECT_FALSE(fMngr->ClapIsDown());
  EXPECT_FALSE(fMngr->AutoClapUpTimer()->isActive());
  ASSERT_EQ(Claps().Count(), 1);
  EXPECT_EQ(Claps()[0].EndTimeOffset() - Claps()[0].TimeOffset(), 100);
  EXPECT_EQ(fPad, (std::vector<bool>{true, false}));

  // The same through the timer itself, in the event loop.
  fClock.AdvanceMs(1000);
  // Here the time stamp 0 means now, and the real QTimer is left to close the clap.
  fMngr->ClapDown(0, 0, aipAudio);
  // This spins the event loop for up to 10 s, until the 100 ms timer has fired.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fMngr->ClapIsDown(); }, 10000));
  ASSERT_EQ(Claps().Count(), 2);
  EXPECT_EQ(Claps()[1].EndTimeOffset() - Claps()[1].TimeOffset(), 100);

  // A keyboard clap sounds until its key goes up.
  fClock.AdvanceMs(1000);
  fMngr->DoClapDown(nullptr, aipKeyboard);
  EXPECT_FALSE(fMngr->AutoClapUpTimer()->isActive());
  // Each Sent() call returns only the words sent since the previous call, so the release below
  // shows just the note-off.
  EXPECT_EQ(Sent(), std::vector<uint32_t>{ClapWord(true)});
  fMngr->DoClapUp(nullptr, aipKeyboard);
  EXPECT_EQ(Sent(), std::vector<uint32_t>{ClapWord(false)});
}

TEST_F(tClapTest, MidiVelocityBecomesTheAccentOnlyWhenBothSwitchesAreOn)
{
  struct tCase
  {
    int Velocity;
    bool UseVelocity;
    bool NoteLength;
    bool FromMidiInput;
    int Accent;
  };
  // Accent 90 needs velocity use, note-length evaluation and the MIDI input instrument together.
  // Velocity 5 gives no accent even then, and the piano's notes still record as aipMidi but
  // without accent.
  const tCase cases[] = {
      {90, true, true, true, 90}, {90, false, true, true, 0}, {90, true, false, true, 0},
      {5, true, true, true, 0},   {90, true, true, false, 0},
  };
  int i = 0;
  for (const tCase& c : cases) {
    fClaps->ClearContent();
    fMngr->SetMidiInUseVelocity(c.UseVelocity);
    fMngr->SetEvaluateNoteLength(c.NoteLength);
    // The 1000 ms gap keeps every case clear of the too-close window.
    fClock.AdvanceMs(1000);
    tInstBase& from = c.FromMidiInput ? static_cast<tInstBase&>(*fMidiIn) : static_cast<tInstBase&>(*fPiano);
    PostMidi(from, true, c.Velocity);
    // The note-off closes the clap; ClapIsDown below confirms that the MIDI path releases it.
    PostMidi(from, false, 0);
    ASSERT_EQ(Claps().Count(), 1) << i;
    EXPECT_EQ(Claps()[0].Accentuation(), c.Accent) << i;
    EXPECT_EQ(Claps()[0].InputType(), aipMidi) << i;
    EXPECT_FALSE(fMngr->ClapIsDown()) << i;
    ++i;
  }
}

TEST_F(tClapTest, TheClapSoundsOnlyWhenAudibleAndStopsWhatItStarted)
{
  const QString wave = fRoot->Path() + "/Clap.wav";
  ASSERT_TRUE(WriteWaveFile(wave, 441, 1000));
  // A global set for this test only; it is cleared at the end so later tests do not pick it up.
  gClapWaveFile = wave;
  struct tCase
  {
    tUserClapInstr Type;
    bool Audible;
    bool PlayTones;
    bool Midi;
    bool Wave;
  };
  // MIDI sounds only for ciMidi when the clap is audible and tones play. The wave file enters the
  // playlist only for ciWave when the clap is audible, and ciNone never sounds.
  const tCase cases[] = {
      {ciMidi, true, true, true, false},   {ciWave, true, true, false, true},   {ciNone, true, true, false, false},
      {ciMidi, false, true, false, false}, {ciWave, false, true, false, false}, {ciMidi, true, false, false, false},
  };
  for (const tCase& c : cases) {
    const std::string name =
        std::to_string(Ord(c.Type)) + (c.Audible ? " audible" : "") + (c.PlayTones ? " tones" : "");
    fMngr->SetClapSoundType(c.Type);
    fMngr->DoClapIsAudibleChanged(nullptr, c.Audible);
    fMngr->SetPlayTones(c.PlayTones);
    fClock.AdvanceMs(1000);
    fMngr->DoClapDown(nullptr, aipMouse);
    EXPECT_EQ(Sent(), c.Midi ? std::vector<uint32_t>{ClapWord(true)} : std::vector<uint32_t>{}) << name;
    EXPECT_EQ(fOutput.PlaylistCount(), c.Wave ? 1 : 0) << name;
    // Switching the sound over while the clap is down still stops the sound that was started.
    fMngr->SetClapSoundType(ciNone);
    fMngr->DoClapIsAudibleChanged(nullptr, false);
    fMngr->DoClapUp(nullptr, aipMouse);
    EXPECT_EQ(Sent(), c.Midi ? std::vector<uint32_t>{ClapWord(false)} : std::vector<uint32_t>{}) << name;
    EXPECT_EQ(fOutput.PlaylistCount(), 0) << name;
  }
  gClapWaveFile.clear();
}

TEST_F(tClapTest, AReadOnlyClapSoundsAndReportsButRecordsNothing)
{
  fMngr->DoClapIsAudibleChanged(nullptr, true);
  fMngr->SetReadOnly(true);
  fMngr->DoClapDown(nullptr, aipKeyboard);
  // A read-only press still sounds and is reported, but stores no clap and sends nothing to the
  // staff.
  EXPECT_EQ(Sent(), std::vector<uint32_t>{ClapWord(true)});
  EXPECT_EQ(ClapDowns(), 1);
  EXPECT_EQ(Claps().Count(), 0);
  EXPECT_TRUE(fStaff->Events().empty());
  fMngr->DoClapUp(nullptr, aipKeyboard);
  EXPECT_FALSE(fMngr->ClapIsDown());
  EXPECT_TRUE(fStaff->Events().empty());

  // Going read-only while a clap is down closes it first, as a recorded clap.
  fMngr->SetReadOnly(false);
  fClock.AdvanceMs(1000);
  fMngr->DoClapDown(nullptr, aipKeyboard);
  fClock.AdvanceMs(300);
  fMngr->SetReadOnly(true);
  EXPECT_FALSE(fMngr->ClapIsDown());
  ASSERT_EQ(Claps().Count(), 1);
  // The start carries the keyboard's 40 ms latency and the end does not, so 300 ms of holding is
  // stored as 260.
  EXPECT_EQ(Claps()[0].EndTimeOffset() - Claps()[0].TimeOffset(), 300 - 40);
}

// The on-screen pad wired as the exercise screen wires it: its keys record claps and the manager's
// clap state comes back to the pad.
TEST_F(tClapTest, ThePadRecordsClapsAndShowsTheManagersState)
{
  tCtrlClap pad;
  pad.SetOnClapDown([this](tSender aSender, tAnswerInputMethod aInput) { fMngr->DoClapDown(aSender, aInput); });
  pad.SetOnClapUp([this](tSender aSender, tAnswerInputMethod aInput) { fMngr->DoClapUp(aSender, aInput); });
  // This replaces the fPad recorder, so the pad's pressed look is driven only by what the manager
  // reports back.
  fMngr->SetOnClapReceived([&pad](bool aDown) { pad.Clap(aDown); });
  const auto key = [&pad](QEvent::Type aType, bool aRepeat) {
    QKeyEvent event(aType, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), aRepeat);
    QApplication::sendEvent(&pad, &event);
  };
  fClock.AdvanceMs(1000);
  key(QEvent::KeyPress, false);
  EXPECT_TRUE(fMngr->ClapIsDown());
  EXPECT_TRUE(pad.ClapIsDown());
  fClock.AdvanceMs(200);
  // An auto-repeat release and press pair does not end the clap; ClapDowns() stays at one.
  key(QEvent::KeyRelease, true);
  key(QEvent::KeyPress, true);
  EXPECT_TRUE(pad.ClapIsDown());
  key(QEvent::KeyRelease, false);
  EXPECT_FALSE(fMngr->ClapIsDown());
  EXPECT_FALSE(pad.ClapIsDown());
  EXPECT_EQ(ClapDowns(), 1);
  EXPECT_EQ(Claps().Count(), 1);
}

// A release closes only the clap its own press recorded, and always leaves the clap up.
TEST_F(tClapTest, AReleaseNeverClosesAnotherPressesClap)
{
  // Both passes run, because with note-length evaluation the release also sets
  // NotationEndNoteIndex, which must not be touched either.
  for (bool noteLength : {false, true}) {
    fClaps->ClearContent();
    fPad.clear();
    fMngr->SetEvaluateNoteLength(noteLength);
    fClock.AdvanceMs(1000);
    fMngr->DoClapDown(nullptr, aipKeyboard);
    fClock.AdvanceMs(200);
    fMngr->DoClapUp(nullptr, aipKeyboard);
    ASSERT_EQ(Claps().Count(), 1);
    const int end = Claps()[0].EndTimeOffset();
    const int endNote = Claps()[0].NotationEndNoteIndex;

    // Pressed while read-only, released while writable: nothing recorded, nothing overwritten.
    fMngr->SetReadOnly(true);
    fClock.AdvanceMs(1000);
    // The press is made while read-only, so it has no stored clap; the writable release that
    // follows must not fall back on the previous clap.
    fMngr->DoClapDown(nullptr, aipKeyboard);
    fMngr->SetReadOnly(false);
    fClock.AdvanceMs(200);
    fMngr->DoClapUp(nullptr, aipKeyboard);
    EXPECT_FALSE(fMngr->ClapIsDown()) << noteLength;
    // Both presses and both releases reach the callback, even though only the first pair stored a
    // clap.
    EXPECT_EQ(fPad, (std::vector<bool>{true, false, true, false})) << noteLength;
    ASSERT_EQ(Claps().Count(), 1);
    EXPECT_EQ(Claps()[0].EndTimeOffset(), end) << noteLength;
    EXPECT_EQ(Claps()[0].NotationEndNoteIndex, endNote) << noteLength;
  }

  // The question's claps are cleared while a clap is down (a new question): the release touches
  // nothing that is gone (the sanitizer build reads freed memory otherwise), the timer's as well.
  fClock.AdvanceMs(1000);
  fMngr->DoClapDown(nullptr, aipKeyboard);
  fClaps->ClearContent();
  fMngr->DoClapUp(nullptr, aipKeyboard);
  EXPECT_FALSE(fMngr->ClapIsDown());
  EXPECT_EQ(Claps().Count(), 0);
  fClock.AdvanceMs(1000);
  // This is a microphone clap starting now; its closing timer slot is called after the list has
  // been emptied.
  fMngr->ClapDown(0, 0, aipAudio);
  fClaps->ClearContent();
  fMngr->AutoClapUpTimerTimer();
  EXPECT_FALSE(fMngr->ClapIsDown());
  EXPECT_EQ(Claps().Count(), 0);
}

TEST_F(tClapTest, VoiceListsOfAnotherKindAndEmptyQuestionsRecordNothing)
{
  tWarnCatcher warnings;
  tVoiceListEdit other(false);
  // A voice list that is not a rhythm list is refused with a warning, and the previous one stays
  // assigned.
  fMngr->SetVoiceList(&other);
  EXPECT_EQ(fMngr->Voices(), fVoices.get());
  EXPECT_TRUE(warnings.Contains("tMngrClap: aVoicelist Assigned:1 is tVoiceListRhythm:0"));

  // A question without notes: nothing recorded, but the press still goes down and comes up.
  fMngr->SetVoiceList(fVoices.get());
  // The question is emptied while the clap list is kept: the press is reported, but no clap is
  // stored.
  fQuestion->Clear();
  fMngr->DoClapDown(nullptr, aipKeyboard);
  EXPECT_TRUE(fMngr->ClapIsDown());
  EXPECT_EQ(Claps().Count(), 0);
  fMngr->DoClapUp(nullptr, aipKeyboard);
  EXPECT_FALSE(fMngr->ClapIsDown());
  EXPECT_EQ(fPad, (std::vector<bool>{true, false}));

  // Without a voice list a clap does nothing at all.
  fMngr->SetVoiceList(nullptr);
  fMngr->DoClapDown(nullptr, aipKeyboard);
  EXPECT_FALSE(fMngr->ClapIsDown());
  // Clearing the voice list does not change the MIDI and audio-in modes.
  EXPECT_EQ(fMngr->MidiMode(), tMidiMode::mmRhythm);
  EXPECT_EQ(fMngr->AudioInMode(), tAudioProcessingMode::apmClaps);
}

// ---------------------------------------------------------------------------------------------

class tRhythmCorrectionTest : public ::testing::Test
{
protected:
  // The voice is made writable so that clicks can mark it. The staff is attached before the
  // exercise is registered.
  void SetUp() override
  {
    SetScreenScale(1.0);
    fVoices.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoices.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fVoice = new tVoiceEdit(true, tVoiceRole::vrQuestion, QStringLiteral("rhythm"));
    fVoice->SetTimeSignature(&fVoices.TimeSignature());
    fVoices.Add(fVoice);
    kvEngineTest::FillVoice(*fVoice, "q60 q60 q60 q60");
    fVoice->SetIsReadOnly(false);
    fStaff.SetInstrumentManager(&fMngr);
    fMngr.RegisterExercise(&fExercise, fExercise.Proc(), &fVoices);
  }
  // Posts a cursor on item aIndex of voice 0; aBefore fills both flags of tInputCursor.
  void Click(int aIndex, bool aBefore = false)
  {
    auto info = tInstMsgData::CreateInputCursorInfo(tInputCursor(aIndex, aBefore, aBefore), 0);
    fStaff.PostInstEvent(ieStaffCursorUpdate, info.get());
  }
  int Activity() const
  {
    const auto events = fExercise.Events();
    return int(std::count(events.begin(), events.end(), tManagerEvent::meUserIsActive));
  }

  // Fields are destroyed in reverse order: the staff goes before the manager it points to, and the
  // manager before the voice list.
  tVoiceListEdit fVoices{false};
  tVoiceEdit* fVoice = nullptr;
  tRecordingExercise fExercise;
  tMngrRhythmCorrection fMngr;
  tFakeInst fStaff{instStaff};
};

TEST_F(tRhythmCorrectionTest, ClickingANoteTwiceMarksAndUnmarksIt)
{
  // Each toggle of the mark counts as one activity report.
  Click(2);
  EXPECT_TRUE(fVoice->Items(2)->Marked());
  EXPECT_EQ(Activity(), 1);
  Click(2);
  EXPECT_FALSE(fVoice->Items(2)->Marked());
  EXPECT_EQ(Activity(), 2);
  ASSERT_FALSE(fStaff.fReceived.empty());
  EXPECT_EQ(fStaff.fReceived.back().Event, ieStaffCursorUpdate);
  // After the toggle, the staff receives a cursor update carrying the clicked note itself.
  EXPECT_EQ(DataNote(fStaff.fReceived.back().Data), fVoice->Items(2));

  // A read-only voice is not marked, but the staff still follows the cursor.
  fVoice->SetIsReadOnly(true);
  fStaff.fReceived.clear();
  Click(1);
  EXPECT_FALSE(fVoice->Items(1)->Marked());
  // No activity is reported for a read-only voice, yet the staff still gets one cursor update.
  EXPECT_EQ(Activity(), 2);
  ASSERT_EQ(fStaff.fReceived.size(), 1u);
  EXPECT_EQ(DataNote(fStaff.fReceived[0].Data), fVoice->Items(1));

  // A voice index without an editable voice is reported.
  tWarnCatcher warnings;
  // The second argument is a voice index; index 5 has no editable voice.
  auto info = tInstMsgData::CreateInputCursorInfo(tInputCursor(0, false, false), 5);
  fStaff.PostInstEvent(ieStaffCursorUpdate, info.get());
  EXPECT_TRUE(warnings.Contains("tMngrRhythmCorrection.DoInstrumentStaffCursorUpdate: EditVoice not assigned"));
}

TEST(tMngrStandaloneTest, KeepsAVoiceListButNoExercise)
{
  tVoiceListEdit voices(false);
  tRecordingExercise exercise;
  tWarnCatcher warnings;
  tMngrStandalone mngr;
  mngr.SetVoiceList(&voices);
  EXPECT_EQ(mngr.GetVoices(), &voices);
  // Neither call changes anything: they only warn, exactly twice in all, and the voice list set
  // before stays in place.
  mngr.RegisterExercise(&exercise, exercise.Proc(), &voices);
  mngr.UnregisterExercise(&exercise);
  EXPECT_EQ(mngr.RegisteredExercise(), nullptr);
  EXPECT_EQ(warnings.Count(), 2) << warnings.Messages().join(QStringLiteral("\n")).toStdString();
  EXPECT_TRUE(warnings.Contains("RegisterExercise should not be used in tMngrStandalone"));
  EXPECT_TRUE(warnings.Contains("UnregisterExercise should not be used in tMngrStandalone"));
  EXPECT_EQ(mngr.GetVoices(), &voices);
  tFakeInst staff(instStaff);
  // The manager finds the staff through SetInstrumentManager alone, without any exercise being
  // registered.
  staff.SetInstrumentManager(&mngr);
  EXPECT_EQ(mngr.InstStaff(), &staff);
}

}  // namespace
