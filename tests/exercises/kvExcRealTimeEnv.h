#pragma once
// The real-time exercises' test bench: the real MIDI player on fake ports (its buffer is filled
// by the exercise, its beats are given to the exercise by hand in the buffer's order, on the
// player's clock), the real pitch and clap managers chosen the way the exercise screen chooses
// them, a fake MIDI keyboard and a fake microphone instrument, a logged-in user and a kernel.

#include "engine/kvEnginePlayer.h"
#include "engine/kvEngineTestEnv.h"
#include "engine/uExcBaseFlow.h"
#include "foundation/uRandom.h"
#include "exercises/kvExcTestEnv.h"
#include "input/kvInputFakes.h"
#include "input/uMngr.h"
#include "score/uVoiceGenericItems.h"
#include "setup/uExSetup.h"
#include "support/kvProgStrLines.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kvExcTest {

using enum tNoteValue;
using enum tNoteType;

// 4/4, aBars bars of the given note values in C major over 60..72; fixed tempo 120.
template <class tSetup>
void ShapeRhythm(tSetup& aSetup, tNoteValueSet aNotes, int aBars)
{
  kvExcTest::SelectOnlyNoteValues(aSetup, aNotes);
  aSetup.SetTimeSignatures(tTimeSignatureIndexSet{tTimeSignatureIndex::ts4_4});
  aSetup.SetBarCount(aBars);
  aSetup.SetTempoSource(tTempoSourceFileV7::tsFixed);
  aSetup.SetTempoFixed(120);
}

inline std::unique_ptr<tMelodyExSetup> MelodySetup(tExerciseID aExercise, int aBars = 1)
{
  auto setup = tMelodyExSetup::Create(aExercise);
  setup->SetMelodySource(tMelodySource::msGeneratedPitchRhythm);
  setup->SetGeneratedPitchType(tMelodyGeneratedTypeFileV6::mgtScale);
  setup->SetPredefinedScaleID(0);
  ShapeRhythm(*setup, {nvQuarter}, aBars);
  setup->SetTonesCount(8);
  setup->SetMaxAmbitus(0);
  setup->SetMaxInterval(2);
  setup->SetToneRangeOption(tToneRangeOption::trCustom);
  setup->SetToneRangeCustomLo(int8_t(60));
  setup->SetToneRangeCustomHi(int8_t(72));
  setup->SetPlayTonic(false);
  kvEngineTest::AllowKeys(*setup, {0});
  return setup;
}

inline std::unique_ptr<tRhythmExSetup> RhythmSetup(tExerciseID aExercise, int aBars = 1)
{
  auto setup = tRhythmExSetup::Create(aExercise);
  setup->SetMelodySource(tMelodySource::msGeneratedRhythm);
  ShapeRhythm(*setup, {nvQuarter}, aBars);
  setup->SetTies(false);
  return setup;
}

class tRealTimeExcTest : public tToneLibraryTest
{
protected:
  void SetUp() override
  {
    tToneLibraryTest::SetUp();
    OSSetRandSeed(20261212);  // the generators' questions are the same on every run
    fPlayer = std::make_unique<tEnginePlayer>();
    fSavedUser = SetExcLoginUser(&fUser);
    fSavedKernel = SetExcKernel(&fKernel);
    fPitch = std::make_unique<tMngrPitch>();
    fClap = std::make_unique<tMngrClap>();
    fKeyboard = std::make_unique<tFakeInst>(tInstrumentType::instMidiInput);
    fKeyboard->SetInstrumentManager(fPitch.get());
    fShared.OnAssignManager = [this](void* aSender) {
      auto* exercise = static_cast<tExcBase*>(aSender);
      if (exercise->WantedManager() == tManagerID::mIdPitch)
        exercise->SetInstrumentManager(fPitch.get());
      else if (exercise->WantedManager() == tManagerID::mIdClap)
        exercise->SetInstrumentManager(fClap.get());
    };
  }
  void TearDown() override
  {
    gMidiPlayer->ClearAll(false, true);
    fKeyboard.reset();
    fPitch.reset();
    fClap.reset();
    SetExcKernel(fSavedKernel);
    SetExcLoginUser(fSavedUser);
    fPlayer.reset();
    tToneLibraryTest::TearDown();
  }
  // Selects and activates the exercise on the setup (a customised exercise).
  void Start(tExcBase& aExercise, tExSetupBase* aSetup)
  {
    aExercise.SetSharedRessources(&fShared);
    aExercise.SetCustomExSetup(aSetup);
    aExercise.SetExerciseState(tExerciseState::esSelectedPaused);
    aExercise.SetExerciseState(tExerciseState::esSelectedActive);
  }
  int BeatMs() const { return 60000 / gMidiPlayer->GetTempo(true); }
  int BufferBeats() const { return gMidiPlayer->GetLongestTrackBeatCount(1680, 0); }
  // The beats aFrom..aTo-1 of the buffer, as the kernel passes them on, each at its time on the
  // player's clock; aBefore runs before each beat (aBeat, its time stamp).
  void Beats(tExcBase& aExercise, int aFrom, int aTo, const std::function<void(int, uint32_t)>& aBefore = {})
  {
    for (int beat = aFrom; beat < aTo; ++beat) {
      const uint32_t stamp = fT0 + uint32_t(beat * BeatMs());
      if (aBefore)
        aBefore(beat, stamp);
      fPlayer->Clock.Set(stamp);
      aExercise.ReceiveTiming(stamp, beat / 4, 4, beat % 4, beat * 1680);
    }
  }
  void End(tExcBase& aExercise, int aBeat)
  {
    const uint32_t stamp = fT0 + uint32_t(aBeat * BeatMs());
    fPlayer->Clock.Set(stamp);
    aExercise.ReceiveTiming(stamp, -1, 4, -2, 0);
  }
  // A key of the fake MIDI keyboard at aMs on the clock.
  void Key(bool aOn, int aTone, uint32_t aMs)
  {
    fPlayer->Clock.Set(aMs);
    auto info = tInstMsgData::CreateMidiInputInfo(aOn, aTone, 90, 1);
    fKeyboard->PostInstEvent(aOn ? tInstEvent::ieMidiNoteOn : tInstEvent::ieMidiNoteOff, info.get());
  }
  // The beat of the buffer where the answer's recording starts; -1 without one.
  int AnswerBeat(const tExcBase& aExercise) const
  {
    const tFlowSectionList& sections = aExercise.Flow()->FlowSections();
    for (int i = 0; i < sections.Count(); ++i)
      if (sections.Items(i).SectionID == tFlowSectionIdentifier::fbiAnswerRecordStart)
        return sections.Items(i).Beat;
    return -1;
  }
  // The buffer's beats reach the exercise one by one; on each beat of the answer the keyboard
  // plays the next tone (down 5 ms after the beat, up 30 ms before the next one); then the end
  // of playback.
  void PlayAnswer(tExcBase& aExercise, const std::vector<int>& aTones)
  {
    const int answer = AnswerBeat(aExercise);
    ASSERT_GE(answer, 0);
    const int total = BufferBeats();
    for (int beat = 0; beat < total; ++beat) {
      const uint32_t stamp = fT0 + uint32_t(beat * BeatMs());
      fPlayer->Clock.Set(stamp);
      aExercise.ReceiveTiming(stamp, beat / 4, 4, beat % 4, beat * 1680);
      const int index = beat - answer;
      if (index >= 0 && index < int(aTones.size())) {
        Key(true, aTones[size_t(index)], stamp + 5);
        Key(false, aTones[size_t(index)], stamp + uint32_t(BeatMs()) - 30);
      }
    }
    End(aExercise, total);
  }

  uint32_t fT0 = 200000;
  tFixedWorkArea fWorkArea;
  std::unique_ptr<tEnginePlayer> fPlayer;
  tTestLoginUser fUser;
  tFakeKernel fKernel;
  iExcLoginUser* fSavedUser = nullptr;
  iExcKernel* fSavedKernel = nullptr;
  tExerciseSharedRessources fShared;
  std::unique_ptr<tMngrPitch> fPitch;
  std::unique_ptr<tMngrClap> fClap;
  std::unique_ptr<tFakeInst> fKeyboard;
};

}  // namespace kvExcTest
