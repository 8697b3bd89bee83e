// The key chord as the staff shows it, in the melody kinds that write one: written where the clef
// reads it, not under the stave on ledger lines when the melody begins below its tonic; with the
// question and in the judged answer's view.

#include "exercises/kvExcRealTimeEnv.h"
#include "exercises/uExcImitation.h"
#include "exercises/uExcMelodicReading.h"

#include "engine/uExcBaseFlow.h"
#include "foundation/uBaseUtils.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "theory/uKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvKeyChord {

using namespace kvExcTest;
using enum tExerciseID;
using enum tControlledSetting;

class tKeyChordTest : public tRealTimeExcTest
{
protected:
  // The shown key chord of aExercise's score: four tones on a treble stave, none of them more than
  // two ledger lines away from it.
  static void ExpectChordOnStave(tExcBase& aExercise, const std::string& aWhen)
  {
    SCOPED_TRACE(aWhen);
    tVoiceListQuestion& list = *aExercise.VoiceList();
    const tKey& key = list.Key();
    const tNoteList& chord = key.TonicTonesShown();
    ASSERT_EQ(chord.Count(), 4);
    // The root stays where the question's first tone puts it (the tonic at or below it); only the
    // chord moves an octave.
    const tVoiceStaff* question = list.QuestionVoiceSelected();
    ASSERT_NE(question, nullptr);
    const int first = question->Items(0)->GetTone();
    EXPECT_LE(key.ScaleRootMidiTone(), first);
    EXPECT_GE(key.ScaleRootMidiTone(), first - 12);
    EXPECT_EQ(std::abs(chord.First()->Tone() - key.ScaleRootMidiTone()) % 12, 0);
    const tStave* stave = list.SheetParams().Staves().Items(chord.First()->DestStave());
    ASSERT_NE(stave, nullptr);
    ASSERT_EQ(stave->ClefType(), tClefType::ctG);
    kvScoreTest::ExpectKeyChordOnItsStaves(chord, list.SheetParams().Staves());
  }
  // The question's tones each a semitone high, played on the answer's beats.
  void PlayWrongAnswer(tExcBase& aExercise, std::vector<int> aTones)
  {
    for (int& tone : aTones)
      ++tone;
    PlayAnswer(aExercise, aTones);
  }
};

// D major melodies in C#4..C#5 on the treble clef: a melody that begins on C#4 (below its tonic D4)
// has its key rooted at or below C#4, on D3. Whatever the first tone, the shown key chord stands
// on the stave, with the question and once a wrong answer was judged.
TEST_F(tKeyChordTest, TheKeyChordStandsOnTheStaveInEveryMelodyKind)
{
  struct tKind
  {
    tExerciseID ID;
    std::function<std::unique_ptr<tExcBase>()> Create;
    // The question is played and the answer recorded: at once, or after button 1 (melody reading
    // shows its first question and plays it on request).
    bool RecordsOnRequest;
  };
  const tKind kinds[] = {
      {excMelodyRead, [] { return std::unique_ptr<tExcBase>(tExcBase::Create<tExcMelodicReading>()); }, true},
      {excMelodyImit, [] { return std::unique_ptr<tExcBase>(tExcBase::Create<tExcMelodicImitation>()); }, false},
  };
  for (const tKind& kind : kinds) {
    SCOPED_TRACE(int(kind.ID));
    auto setup = MelodySetup(kind.ID);
    setup->SetToneRangeCustomLo(int8_t(61));
    setup->SetToneRangeCustomHi(int8_t(73));
    kvEngineTest::AllowKeys(*setup, {2});
    setup->SetPlayTonic(true);
    std::unique_ptr<tExcBase> exercise = kind.Create();
    Start(*exercise, setup.get());
    exercise->ControlSettings().SetChecked(lsWave, false);
    exercise->ControlSettings().SetAutoNewQuestionType(tAutoNewQuestionType::anqDisabled);
    fPitch->SetRecordingIsAudio(false);
    int belowTonic = 0;
    for (int seed = 1; seed <= 40 && belowTonic < 2; ++seed) {
      SCOPED_TRACE(seed);
      OSSetRandSeed(seed);
      exercise->NewQuestion();
      const tVoiceStaff* question = exercise->VoiceList()->QuestionVoiceSelected();
      ASSERT_NE(question, nullptr);
      ASSERT_GT(question->Count(), 0);
      ExpectChordOnStave(*exercise, "with the question");
      // The judged answer's view, for the melodies that begin below their tonic.
      if (question->Items(0)->GetTone() % 12 != 1)
        continue;
      ++belowTonic;
      std::vector<int> tones;
      for (const tNote* note : *question)
        tones.push_back(note->GetTone());
      if (kind.RecordsOnRequest)
        exercise->RepeatQuestion();
      PlayWrongAnswer(*exercise, tones);
      ASSERT_TRUE(exercise->Answered());
      ASSERT_FALSE(exercise->CorrectAnswer());
      ExpectChordOnStave(*exercise, "with the wrong answer judged");
    }
    EXPECT_GT(belowTonic, 0) << "no melody began below its tonic";
    exercise->SetExerciseState(tExerciseState::esSelectedPaused);
    exercise->SetExerciseState(tExerciseState::esNotSelected);
  }
}

}  // namespace kvKeyChord
