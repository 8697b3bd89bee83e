// The pitch manager on a test clock: sung pitches from a fake microphone instrument into the
// question's pitch list (the stable-pitch wait, batches for the instruments, the stored samples
// and their playback through a wave output's real playlist and mixer), held MIDI keys growing
// in 50 ms ticks with the real MIDI player sounding them into a recording port, and the audio
// queue when the pitch list it points into goes away.

#include "kvAudioOutputFake.h"
#include "kvInputFakes.h"
#include "kvSynthRig.h"

#include "engine/kvEngineVoiceText.h"
#include "foundation/uOSCommon_OS.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "support/kvFakeClock.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote_RealTime.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using enum tInstEvent;
using enum tInstrumentType;
using enum tManagerEvent;

constexpr uint32_t cStart = 50000;

class tPitchTest : public tTempRootTest
{
protected:
  tFakeClock fClock{45000.5, cStart};
  tSynthRig fSynth;
  std::unique_ptr<tVoiceListPitch> fVoices;
  tVoiceStaff* fQuestion = nullptr;
  tVoiceItemPitchList* fPitches = nullptr;
  tRecordingExercise fExercise;
  tPlaylistOnlyOutput fOutput;
  std::unique_ptr<tMngrPitch> fMngr;
  std::unique_ptr<tFakeInst> fMic, fMidiIn, fStaff;
  std::unique_ptr<tFakeLimitedInst> fPiano;
  // The item count of each pitch batch the piano was shown, taken when it arrived.
  std::vector<int> fBatches;
  std::vector<bool> fSounding;

  void SetUp() override
  {
    tTempRootTest::SetUp();
    SetScreenScale(1.0);
    fSynth.Start(fRoot->Path() + "/");

    fVoices = std::make_unique<tVoiceListPitch>();
    fVoices->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoices->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fQuestion = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    fVoices->Add(fQuestion);
    kvEngineTest::FillVoice(*fQuestion, "q60 q62 q64 q65");
    fPitches = fVoices->AddRelatedPitchList(fQuestion);
    fVoices->SetWaitingForAnswer(false);
    fVoices->SetReferenceTimeStamp(cStart, 60);

    fMngr = std::make_unique<tMngrPitch>();
    fMngr->SetAudioOutput(&fOutput);
    fMic = std::make_unique<tFakeInst>(instAudioInput);
    fMidiIn = std::make_unique<tFakeInst>(instMidiInput);
    fStaff = std::make_unique<tFakeInst>(instStaff);
    fPiano = std::make_unique<tFakeLimitedInst>(instPiano);
    for (tInstBase* inst : {static_cast<tInstBase*>(fMic.get()), static_cast<tInstBase*>(fMidiIn.get()),
                            static_cast<tInstBase*>(fStaff.get()), static_cast<tInstBase*>(fPiano.get())})
      inst->SetInstrumentManager(fMngr.get());
    fPiano->fOnEvent = [this](tInstEvent aEvent, tInstData aData) {
      if (aEvent == iePitchData)
        fBatches.push_back(std::get<tListOfPitch*>(aData)->Count());
    };
    fMngr->SetOnPitchSounding([this](tSender, bool aValue) { fSounding.push_back(aValue); });
    fMngr->RegisterExercise(&fExercise, fExercise.Proc(), fVoices.get());
    fSynth.System.ClearSent();
  }
  void TearDown() override
  {
    fMic.reset();
    fMidiIn.reset();
    fStaff.reset();
    fPiano.reset();
    fMngr.reset();
    fVoices.reset();
    fSynth.Stop();
    tTempRootTest::TearDown();
  }

  // One detector sample as the microphone instrument posts it, aMs after the start.
  void Sing(int aMs, int aTone, bool aVoiced, int aSamples = 4, float aValue = 0.5f)
  {
    tPitchData data;
    data.Timestamp = int32_t(cStart) + aMs;
    data.TriggerIsOpen = aVoiced;
    if (aVoiced) {
      data.Tone = aTone;
      data.Frequency = float(440.0 * std::exp2((aTone - 69) / 12.0));
    }
    data.Audio.assign(size_t(aSamples), aValue);
    tListOfPitch list;
    list.Add(std::make_unique<tPitchItem>(data, -1));
    fMic->PostInstEvent(iePitchData, &list);
  }
  std::vector<int> Reported(tManagerEvent aEvent) const
  {
    std::vector<int> values;
    for (const auto& r : fExercise.fReports)
      if (r.Event == aEvent)
        values.push_back(r.Integer);
    return values;
  }
  const tListOfPitch& Pitches() const { return fPitches->ListOfPitch(); }
  std::vector<uint32_t> Sent() { return fSynth.Sent(); }
  void PostMidi(bool aOn, int aTone)
  {
    auto info = tInstMsgData::CreateMidiInputInfo(aOn, aTone, 90, 1);
    fMidiIn->PostInstEvent(aOn ? ieMidiNoteOn : ieMidiNoteOff, info.get());
  }
  void StartSungAnswer(tAnswerWaitTiming aWait)
  {
    fVoices->SetAnswerWaitTiming(aWait);
    fMngr->SetRecordingIsAudio(true);
    fMngr->SetReadOnly(false);
  }
};

TEST_F(tPitchTest, TheStoredRecordingLastsItsBytesAndPlaysOnce)
{
  fMngr->SetStoreRecording(true);
  StartSungAnswer(tAnswerWaitTiming::uatNoWaiting);
  // Ten batches of 4410 float samples: 176 400 bytes.
  for (int i = 0; i < 10; ++i)
    Sing(100 * i, 69, true, 4410);
  EXPECT_EQ(fMngr->RecordedAudioStream().size(), 176400);
  EXPECT_EQ(fMngr->RecordedAudioDuration(), 1000);

  fMngr->PlayRecordedAudioStream();
  EXPECT_TRUE(fMngr->RecordedAudioStreamIsPlaying());
  EXPECT_TRUE(fMngr->AnswerPlaybackTimer()->isActive());
  EXPECT_EQ(fMngr->AnswerPlaybackTimer()->interval(), 1000);
  ASSERT_EQ(fOutput.PlaylistCount(), 1);
  // The mixer plays exactly one second of the samples.
  std::vector<int16_t> frames(44200, 0);
  fOutput.RenderAudio(frames.data(), 44200, 1);
  EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](int16_t s) { return s != 0; }), 44100);
  EXPECT_TRUE(Reported(meAudioPlaybackEnd).empty());

  fMngr->AudioAnswerPlaybackFinished();
  EXPECT_EQ(Reported(meAudioPlaybackEnd).size(), 1u);
  EXPECT_FALSE(fMngr->RecordedAudioStreamIsPlaying());
  EXPECT_FALSE(fMngr->AnswerPlaybackTimer()->isActive());
  EXPECT_EQ(fOutput.PlaylistCount(), 0);

  // A new recording starts empty; less than half a millisecond of it ends at once.
  fMngr->SetReadOnly(true);
  fMngr->SetReadOnly(false);
  EXPECT_EQ(fMngr->RecordedAudioStream().size(), 0);
  EXPECT_EQ(Pitches().Count(), 0);
  Sing(0, 69, true, 22);
  EXPECT_EQ(fMngr->RecordedAudioDuration(), 0);
  fMngr->PlayRecordedAudioStream();
  EXPECT_EQ(Reported(meAudioPlaybackEnd).size(), 2u);
  EXPECT_FALSE(fMngr->RecordedAudioStreamIsPlaying());
  EXPECT_FALSE(fMngr->AnswerPlaybackTimer()->isActive());
  EXPECT_EQ(fOutput.PlaylistCount(), 0);
}

TEST_F(tPitchTest, AWaitingAnswerTakesNothingUntilThePitchIsStable)
{
  StartSungAnswer(tAnswerWaitTiming::uatTimedWaitForBars);
  // Two silent samples, then a steady A: the last eight agree at the tenth sample.
  for (int i = 0; i < 9; ++i)
    Sing(20 * i, 69, i >= 2);
  EXPECT_EQ(Pitches().Count(), 0);
  EXPECT_TRUE(Reported(meFirstPitchAudio).empty());
  EXPECT_TRUE(fBatches.empty());

  Sing(180, 69, true);
  ASSERT_EQ(Pitches().Count(), 10);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Pitches()[i].TimeBegin(), int(cStart) + 20 * i) << i;
  EXPECT_EQ(Reported(meFirstPitchAudio), std::vector<int>{int(cStart) + 40});
  // The batch spans 180 ms: the instruments see all of it and the hover tone follows the voice.
  EXPECT_EQ(fBatches, std::vector<int>{10});
  EXPECT_EQ(fMngr->HoverTone()->GetTone(), 69);
  EXPECT_EQ(fMngr->DragState(), tDragState::dsDragOn);
  EXPECT_EQ(fSounding, std::vector<bool>{true});
  EXPECT_EQ(Reported(meUserIsActive).size(), 1u);
  EXPECT_EQ(fMngr->AudioPitchItemQueue().Count(), 0);

  // Once the first pitch is there, every sample goes straight in; batches wait for 100 ms.
  Sing(200, 69, true);
  Sing(300, 69, true);
  EXPECT_EQ(Pitches().Count(), 12);
  EXPECT_EQ(fBatches.size(), 1u);
  Sing(301, 69, true);
  EXPECT_EQ(fBatches, (std::vector<int>{10, 3}));

  // A sung answer switched to read-only stops recording and stays read-only.
  fMngr->SetReadOnly(true);
  EXPECT_FALSE(fMngr->AudioRecordingEnabled());
  EXPECT_TRUE(fMngr->IsReadOnly());
  EXPECT_EQ(fSounding.back(), false);
  Sing(400, 69, true);
  EXPECT_EQ(Pitches().Count(), 13);
}

TEST_F(tPitchTest, TheAudioQueueIsEmptiedWhenItsPitchListGoesAway)
{
  StartSungAnswer(tAnswerWaitTiming::uatNoWaiting);
  Sing(0, 60, true);
  Sing(20, 60, true);
  ASSERT_EQ(fMngr->AudioPitchItemQueue().Count(), 2);

  // The exercise empties the pitch list (a new question): the queued items are freed with it,
  // and the next batch holds only what came after (the sanitizer build reads freed items
  // otherwise).
  fVoices->GenericItemList().ClearRelatedPitchList(fQuestion);
  for (int i = 0; i < 4; ++i)
    Sing(1000 + 40 * i, 62, true);
  EXPECT_EQ(fBatches, std::vector<int>{4});
  EXPECT_EQ(Pitches().Count(), 4);

  // Another voice list: the queue is emptied at once.
  Sing(2000, 62, true);
  ASSERT_EQ(fMngr->AudioPitchItemQueue().Count(), 1);
  tVoiceListPitch other;
  fMngr->SetVoiceList(&other);
  EXPECT_EQ(fMngr->AudioPitchItemQueue().Count(), 0);
  fMngr->SetVoiceList(fVoices.get());

  tWarnCatcher warnings;
  tVoiceListEdit notPitch(false);
  fMngr->SetVoiceList(&notPitch);
  EXPECT_EQ(fMngr->Voices(), fVoices.get());
  EXPECT_TRUE(warnings.Contains("tMngrPitch.SetVoiceList: aVoicelist Assigned:1 is tVoiceListPitch:0"));
  fMngr->SetVoiceList(fVoices.get());
}

TEST_F(tPitchTest, AHeldKeyGrowsInTicksAndEntersThePitchListWhenReleased)
{
  fMngr->SetRecordingIsAudio(false);
  fMngr->SetReadOnly(false);
  ASSERT_TRUE(fMngr->MidiRecordingEnabled());
  const int primary = fSynth.Channel(tMainProfileID::ptPrimary);
  const int t0 = int(OSTickCount());

  PostMidi(true, 62);
  EXPECT_EQ(Reported(meFirstPitchMidi), std::vector<int>{t0});
  EXPECT_TRUE(fMngr->MidiPitchTimer()->isActive());
  EXPECT_EQ(fMngr->MidiPitchTimer()->interval(), 50);
  EXPECT_EQ(Sent(), std::vector<uint32_t>{uint32_t(0x90 | primary) | 62u << 8});
  EXPECT_EQ(fMngr->MidiPitchItemQueue().Count(), 1);

  // Held 180 ms: three ticks; the queue never holds more than two items, the last one reaching
  // 50 ms past the present.
  for (int tick = 1; tick <= 3; ++tick) {
    fClock.AdvanceMs(50);
    fMngr->MidiPitchTimerFired();
    const tListOfPitch& queue = fMngr->MidiPitchItemQueue();
    ASSERT_EQ(queue.Count(), 2) << tick;
    EXPECT_EQ(queue[0].TimeBegin(), t0) << tick;
    EXPECT_EQ(queue[0].TimeEnd(), t0 + 50 * tick) << tick;
    EXPECT_EQ(queue[1].TimeBegin(), t0 + 50 * tick) << tick;
    EXPECT_EQ(queue[1].TimeEnd(), t0 + 50 * tick + 50) << tick;
  }
  fClock.AdvanceMs(30);
  PostMidi(false, 62);
  EXPECT_FALSE(fMngr->MidiPitchTimer()->isActive());
  EXPECT_EQ(Sent(), std::vector<uint32_t>{uint32_t(0x80 | primary) | 62u << 8});
  ASSERT_EQ(Pitches().Count(), 1);
  EXPECT_EQ(Pitches()[0].MidiTone(), 62);
  EXPECT_EQ(Pitches()[0].TimeBegin(), t0);
  EXPECT_EQ(Pitches()[0].TimeEnd(), t0 + 180);
  EXPECT_TRUE(Pitches()[0].GetOption(tPitchItemOption::pioIsMIDI));
  EXPECT_EQ(fBatches.size(), 4u);
  EXPECT_FALSE(fMngr->MidiPitchInput().NoteIsOn());

  // A second key pressed over a held one closes the first before it starts.
  fClock.AdvanceMs(100);
  PostMidi(true, 64);
  fClock.AdvanceMs(100);
  PostMidi(true, 65);
  ASSERT_EQ(Pitches().Count(), 2);
  EXPECT_EQ(Pitches()[1].MidiTone(), 64);
  EXPECT_EQ(Pitches()[1].Duration(), 100);
  EXPECT_EQ(fMngr->MidiPitchInput().MidiTone(), 65);
  EXPECT_EQ(Reported(meFirstPitchMidi).size(), 1u);

  // Going read-only forces the held tone into the pitch list.
  fClock.AdvanceMs(40);
  fMngr->SetReadOnly(true);
  ASSERT_EQ(Pitches().Count(), 3);
  EXPECT_EQ(Pitches()[2].MidiTone(), 65);
  EXPECT_EQ(Pitches()[2].Duration(), 40);
  EXPECT_FALSE(fMngr->MidiPitchTimer()->isActive());

  // A tone played on the piano only sounds.
  Sent();
  tNote note(67, 0, -1, tNoteEvaluation::neNotEvaluated);
  fPiano->PostInstEvent(ieTonePlay, &note);
  fPiano->PostInstEvent(ieToneStop, &note);
  EXPECT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Pitches().Count(), 3);
}

TEST_F(tPitchTest, SlidingOntoAnotherKeyWhileHoldingPressesIt)
{
  fMngr->SetRecordingIsAudio(false);
  fMngr->SetReadOnly(false);
  tNote c(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  tNote d(62, 0, -1, tNoteEvaluation::neNotEvaluated);
  fPiano->PostInstEvent(ieMouseDown, &c);
  EXPECT_EQ(fMngr->MidiPitchInput().MidiTone(), 60);
  EXPECT_EQ(fMngr->DragState(), tDragState::dsDragOn);
  fClock.AdvanceMs(120);
  fPiano->PostInstEvent(ieToneEnter, &d);
  ASSERT_EQ(Pitches().Count(), 1);
  EXPECT_EQ(Pitches()[0].MidiTone(), 60);
  EXPECT_EQ(Pitches()[0].Duration(), 120);
  EXPECT_EQ(fMngr->MidiPitchInput().MidiTone(), 62);
  fClock.AdvanceMs(80);
  fPiano->PostInstEvent(ieMouseUp, &d);
  ASSERT_EQ(Pitches().Count(), 2);
  EXPECT_EQ(Pitches()[1].MidiTone(), 62);
  EXPECT_EQ(Pitches()[1].Duration(), 80);
  EXPECT_FALSE(fMngr->MidiPitchInput().NoteIsOn());
  EXPECT_EQ(fMngr->DragState(), tDragState::dsHover);
  // Only the first press reports a first pitch; the piano's sound ends with the release.
  EXPECT_EQ(Reported(meFirstPitchMidi).size(), 1u);
  const std::vector<uint32_t> sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back() & 0xF0, 0x80u);
}

}  // namespace
