// The drag-tone manager: the hover tone, the drag states it moves by itself, the sound of a
// dragged tone through the MIDI player into a recording MIDI port, and audio recording.

#include "kvInputFakes.h"
#include "kvSynthRig.h"

#include "score/uSheet.h"
#include "sound/uAudioAnalysis.h"
#include "sound/uAudioInput.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using enum tInstEvent;
using enum tInstrumentType;
using enum tDragState;

// A capture device that never delivers.
class tIdleWaveIn final : public tWaveInBackend
{
public:
  tAudioDeviceInfoList Devices() override { return {}; }
  bool Open(uint32_t, int, int, tBufferProc, QString&) override { return false; }
  bool Start(QString&) override { return false; }
  void Reset() override {}
  void Close() override {}
};

class tDragToneTest : public tTempRootTest
{
protected:
  tSynthRig fSynth;
  tVoiceListEdit fVoices{false};
  tRecordingExercise fExercise;
  std::unique_ptr<tTestDragTone> fMngr;
  std::unique_ptr<tFakeLimitedInst> fPiano, fGuitar;
  std::unique_ptr<tFakeInst> fStaff, fMic;

  void SetUp() override
  {
    tTempRootTest::SetUp();
    SetScreenScale(1.0);
    fSynth.Start(fRoot->Path() + "/");
    fMngr = std::make_unique<tTestDragTone>();
    fPiano = std::make_unique<tFakeLimitedInst>(instPiano);
    fGuitar = std::make_unique<tFakeLimitedInst>(instGuitar);
    fStaff = std::make_unique<tFakeInst>(instStaff);
    fMic = std::make_unique<tFakeInst>(instAudioInput);
    for (tInstBase* inst : {static_cast<tInstBase*>(fPiano.get()), static_cast<tInstBase*>(fGuitar.get()),
                            static_cast<tInstBase*>(fStaff.get()), static_cast<tInstBase*>(fMic.get())})
      inst->SetInstrumentManager(fMngr.get());
    fMngr->RegisterExercise(&fExercise, fExercise.Proc(), &fVoices);
    fSynth.System.ClearSent();
  }
  void TearDown() override
  {
    fPiano.reset();
    fGuitar.reset();
    fStaff.reset();
    fMic.reset();
    fMngr.reset();
    fSynth.Stop();
    tTempRootTest::TearDown();
  }
  // The channel a main profile sounds on.
  int Channel(tMainProfileID aProfile) { return fSynth.Channel(aProfile); }
  // The words the synthesiser port received: status and key of each.
  std::vector<uint32_t> Sent() { return fSynth.Sent(); }
  static uint32_t On(int aChannel, int aKey) { return uint32_t(0x90 | aChannel) | uint32_t(aKey) << 8; }
  static uint32_t Off(int aChannel, int aKey) { return uint32_t(0x80 | aChannel) | uint32_t(aKey) << 8; }
};

// Each case forces the drag state, clears the recorded transitions, then posts one enter or leave
// and checks the new state. Entering returns any "out" or "discard" drag to its "on" or "play"
// form, while leaving turns a drag into a discard over the microphone and into an "out" state over
// the piano.
TEST_F(tDragToneTest, EnteringAndLeavingInstrumentsMovesTheDragState)
{
  struct tCase
  {
    tDragState From;
    tInstrumentType Instrument;
    bool Enter;
    tDragState To;
    // True when the move went through SetDragState, which records it in fStates. Moves back onto
    // an instrument while dragging change the state without going through it.
    bool Told;  // through SetDragState
  };
  const tCase cases[] = {
      {dsOff, instPiano, true, dsHover, true},
      {dsHover, instPiano, true, dsHover, false},
      {dsDragOut, instPiano, true, dsDragOn, false},
      {dsDragDiscard, instAudioInput, true, dsDragOn, false},
      {dsDragOutPlay, instGuitar, true, dsDragPlay, false},
      {dsDragOn, instAudioInput, false, dsDragDiscard, true},
      {dsDragOn, instPiano, false, dsDragOut, true},
      {dsDragPlay, instAudioInput, false, dsDragOutPlay, true},
      {dsHover, instGuitar, false, dsOff, true},
  };
  tNote note(64, 0, -1, tNoteEvaluation::neNotEvaluated);
  for (const tCase& c : cases) {
    // Any instrument type other than piano or guitar in the table picks the microphone.
    tInstBase* inst = c.Instrument == instPiano    ? static_cast<tInstBase*>(fPiano.get())
                      : c.Instrument == instGuitar ? static_cast<tInstBase*>(fGuitar.get())
                                                   : static_cast<tInstBase*>(fMic.get());
    // ForceState leaves no entry in fStates, and the clear makes each case count only its own
    // transition.
    fMngr->ForceState(c.From);
    fMngr->fStates.clear();
    // Only an enter carries a note; a leave posts empty data.
    if (c.Enter)
      inst->PostInstEvent(ieInstrumentEnter, &note);
    else
      inst->PostInstEvent(ieInstrumentLeave, {});
    EXPECT_EQ(fMngr->DragState(), c.To) << DragStateName(c.From).toStdString();
    EXPECT_EQ(fMngr->fStates.size(), c.Told ? 1u : 0u) << DragStateName(c.From).toStdString();
  }
  // The hover tone keeps the 64 from the enter cases, marked as a drag note.
  EXPECT_EQ(fMngr->HoverTone()->GetTone(), 64);
  EXPECT_TRUE(fMngr->HoverTone()->GetOption(tNoteOption::opDragNote));

  // The staff of a read-only manager is not entered.
  tNote other(67, 0, -1, tNoteEvaluation::neNotEvaluated);
  // The fixture's manager starts read-only, so entering the staff leaves the state off until
  // SetReadOnly(false).
  fMngr->ForceState(dsOff);
  fStaff->PostInstEvent(ieInstrumentEnter, &other);
  EXPECT_EQ(fMngr->DragState(), dsOff);
  fMngr->SetReadOnly(false);
  fStaff->PostInstEvent(ieInstrumentEnter, &other);
  EXPECT_EQ(fMngr->DragState(), dsHover);
  EXPECT_EQ(fMngr->HoverTone()->GetTone(), 67);
  EXPECT_TRUE(fMngr->IsHoverOrDrag());
}

// Each instrument sounds on its profile's channel: piano on piano, guitar on strings, staff on
// primary. The inequality is asserted so that a switch of profile shows up as a switch of channel.
TEST_F(tDragToneTest, ADraggedToneSoundsWithTheInstrumentsProfileAndStopsTheOldToneFirst)
{
  const int piano = Channel(tMainProfileID::ptPiano);
  const int strings = Channel(tMainProfileID::ptStrings);
  const int primary = Channel(tMainProfileID::ptPrimary);
  ASSERT_NE(piano, strings);
  tNote c(60, 0, -1, tNoteEvaluation::neNotEvaluated), d(62, 0, -1, tNoteEvaluation::neNotEvaluated);
  tNote e(64, 0, -1, tNoteEvaluation::neNotEvaluated), f(65, 0, -1, tNoteEvaluation::neNotEvaluated);

  // Hovering only shows the tone.
  fPiano->PostInstEvent(ieToneEnter, &c);
  EXPECT_TRUE(Sent().empty());

  // Each expectation relies on Sent returning only the words sent since its previous call.
  fMngr->ForceState(dsDragOn);
  fPiano->PostInstEvent(ieToneEnter, &c);
  EXPECT_EQ(Sent(), std::vector<uint32_t>{On(piano, 60)});
  fPiano->PostInstEvent(ieToneEnter, &d);
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{Off(piano, 60), On(piano, 62)}));
  // The tone that sounds is silenced with the profile it was started with.
  fGuitar->PostInstEvent(ieToneEnter, &e);
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{Off(piano, 62), On(strings, 64)}));
  fStaff->PostInstEvent(ieToneEnter, &f);
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{Off(strings, 64), On(primary, 65)}));
  fStaff->PostInstEvent(ieToneLeave, &f);
  EXPECT_EQ(Sent(), std::vector<uint32_t>{Off(primary, 65)});
  // Nothing is sounding after the first leave, so a second leave sends no note-off.
  fStaff->PostInstEvent(ieToneLeave, &f);
  EXPECT_TRUE(Sent().empty());

  // The microphone's tones are shown, never sounded; without tone playing nothing sounds.
  fMic->PostInstEvent(ieToneEnter, &c);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(fMngr->HoverTone()->GetTone(), 60);
  // With tone playing off, even a drag-on enter from the piano stays silent.
  fMngr->SetPlayTones(false);
  fPiano->PostInstEvent(ieToneEnter, &d);
  EXPECT_TRUE(Sent().empty());
}

// Even the enter with no note, after its warning, reaches the staff. The staff's first two events
// come from RegisterExercise in SetUp, so indices 2 to 4 are the three calls here, and each
// carries the manager's hover tone.
TEST_F(tDragToneTest, EveryToneEnterIsBroadcastWithTheHoverTone)
{
  tWarnCatcher warnings;
  tNote c(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  fMngr->DoInstrumentToneEnter(fPiano.get(), nullptr);
  EXPECT_TRUE(warnings.Contains("tMngrDragTone.DoInstrumentToneEnter: aNote not assigned"));
  fPiano->PostInstEvent(ieToneEnter, &c);
  fPiano->PostInstEvent(ieToneLeave, &c);
  ASSERT_EQ(fStaff->Events(),
            (std::vector<tInstEvent>{ieExerciseAssigned, ieCompleteRefresh, ieToneEnter, ieToneEnter, ieToneLeave}));
  for (size_t i = 2; i < 5; ++i)
    EXPECT_EQ(DataNote(fStaff->fReceived[i].Data), fMngr->HoverTone());
  // Instruments show the manager's one hover tone.
  EXPECT_EQ(fPiano->HoverTone(), fMngr->HoverTone());
  // Once detached from its manager, an instrument has no hover tone.
  fPiano->SetInstrumentManager(nullptr);
  EXPECT_EQ(fPiano->HoverTone(), nullptr);
}

// With one flat, B flat (70) on string 3 in voice 2 is copied into the hover tone with its string
// and voice index, and it takes the accidental the key prefers for 70.
TEST_F(tDragToneTest, TheHoverToneIsSpelledInTheKey)
{
  fVoices.Key().SetSignature(-1);  // one flat
  tNote bFlat(70, 0, 3, tNoteEvaluation::neNotEvaluated);
  bFlat.SetVoiceIndex(2);
  fMngr->SetHoverTone(&bFlat, fPiano.get());
  tNote* hover = fMngr->HoverTone();
  EXPECT_EQ(hover->GetTone(), 70);
  EXPECT_EQ(hover->VoiceIndex(), 2);
  EXPECT_EQ(hover->GetOnString(), 3);
  EXPECT_EQ(hover->AbsoluteAccidental().Code(), fVoices.Key().GetPreferredAccidental(70));
  EXPECT_EQ(hover->AbsoluteAccidental().Code(), 1);  // flat

  tWarnCatcher warnings;
  // Tone 0 is refused with a warning naming the value.
  fMngr->SetHoverTone(0);
  EXPECT_EQ(warnings.Messages(), QStringList{"tMngrDragTone.SetHoverTone: aMidiNote:0"});
  // Setting a new tone clears a rest flag left on the hover tone.
  hover->SetRest(true);
  fMngr->SetHoverTone(61);
  EXPECT_FALSE(hover->IsRest());
  EXPECT_EQ(hover->GetTone(), 61);

  // Without registered voices the accidental can't be taken from the key, yet the tone is still
  // set to 66.
  fMngr->UnregisterExercise(&fExercise);
  fMngr->SetHoverTone(66);
  EXPECT_TRUE(warnings.Contains("tMngrEditVoice.SetHoverToneAccidental: Voices not assigned"));
  EXPECT_EQ(hover->GetTone(), 66);
}

// The global audio input is replaced by one built on the idle backend, so only the test's own
// UpdateTrigger calls turn the detector's note on. The hook counts its calls and checks the
// sender.
TEST_F(tDragToneTest, RecordingCallsTheHookEachTimeAndResetsTheTriggerOnChange)
{
  gAudioInput = std::make_unique<tAudioInputProcess>(std::make_unique<tIdleWaveIn>());
  int hookCalls = 0;
  OnAudioRecordingEnabled = [&](QObject* aSender) {
    EXPECT_EQ(aSender, fMngr.get());
    ++hookCalls;
  };
  tAudioPitchDetect& detect = *gAudioInput->PitchDetect;
  detect.UpdateTrigger(0.0, 440.0);
  ASSERT_TRUE(detect.NoteIsOn());
  // Enabling from off resets the trigger; enabling again while already on leaves it alone, but the
  // hook is still called both times, so it counts 2.
  fMngr->SetAudioRecordingEnabled(true);
  EXPECT_FALSE(detect.NoteIsOn());
  detect.UpdateTrigger(0.0, 440.0);
  fMngr->SetAudioRecordingEnabled(true);
  EXPECT_TRUE(detect.NoteIsOn());  // unchanged: not reset again
  EXPECT_EQ(hookCalls, 2);
  EXPECT_TRUE(fMngr->fStates.empty());

  // Turning recording off while dragging resets the trigger and moves the drag state to off
  // through SetDragState, without calling the hook.
  fMngr->ForceState(dsDragOn);
  fMngr->SetAudioRecordingEnabled(false);
  EXPECT_FALSE(detect.NoteIsOn());
  EXPECT_EQ(fMngr->fStates, std::vector<tDragState>{dsOff});
  EXPECT_EQ(hookCalls, 2);
  EXPECT_FALSE(fMngr->AudioRecordingEnabled());
  // Both globals are cleared so later tests see neither the hook nor this input.
  OnAudioRecordingEnabled = nullptr;
  gAudioInput.reset();
}

// A primary click on a two-tone option, with evaluation off, plays it through the player without
// changing the calling exercise.
TEST_F(tDragToneTest, AnOptionIsPlayedAsAStandAloneVoice)
{
  fSynth.Player->SetCallingExerciseID(tExerciseID::excIntvalId);
  fMngr->SetMultipleChoiceDoEvaluate(false);
  tMultipleChoiceOption option;
  option.Add(std::make_unique<tMultipleChoiceOptElem>(60, int8_t(0)));
  option.Add(std::make_unique<tMultipleChoiceOptElem>(67, int8_t(0)));
  fPiano->PostInstEvent(ieMultipleChoiceClickPrimary, &option);
  EXPECT_EQ(fSynth.Player->CallingExerciseID(), tExerciseID::excIntvalId);
  int noteOns = 0;
  tBufferPlayer* buffer = fSynth.Player->BufferPlayer();
  for (int t = 0; t < buffer->TrackCount(); ++t)
    if (buffer->GetTrackExists(t))
      for (int i = 0; i < buffer->Track(t)->Count(); ++i) {
        const tPlayBufferEvent& event = buffer->Track(t)->Event(i);
        // Counts MIDI note-on words whose velocity byte (bits 16 to 23) is nonzero, since a
        // note-on with velocity zero acts as a note-off. The two counted are one for each element,
        // 60 and 67.
        noteOns += event.DataType == tDataTypes::dtMidi && (event.Data & 0xF0) == 0x90 && (event.Data >> 16 & 0xFF) > 0;
      }
  EXPECT_EQ(noteOns, 2);
}

}  // namespace
