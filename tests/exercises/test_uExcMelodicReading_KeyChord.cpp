// Melody reading's key chord as the staff shows it: written where the clef reads it, not under the
// stave on ledger lines when the melody begins below its tonic.

#include "exercises/kvExcRealTimeEnv.h"
#include "exercises/uExcMelodicReading.h"

#include "foundation/uBaseUtils.h"
#include "score/uSheet.h"
#include "theory/uKey.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kvMelodicReadingKeyChord {

using namespace kvExcTest;
using enum tExerciseID;
using enum tControlledSetting;

class tMelodicReadingKeyChordTest : public tRealTimeExcTest
{};

// D major melodies in C#4..C#5 on the treble clef: a melody that begins on C#4 (below its tonic
// D4) has its key rooted on D3. Whatever the first tone, the shown key chord stands on the stave:
// none of its tones is more than two ledger lines away from it.
TEST_F(tMelodicReadingKeyChordTest, TheKeyChordStandsOnTheStave)
{
  auto setup = MelodySetup(excMelodyRead);
  setup->SetToneRangeCustomLo(int8_t(61));
  setup->SetToneRangeCustomHi(int8_t(73));
  kvEngineTest::AllowKeys(*setup, {2});
  setup->SetPlayTonic(true);
  auto exercise = tExcBase::Create<tExcMelodicReading>();
  Start(*exercise, setup.get());
  exercise->ControlSettings().SetChecked(lsWave, false);
  int belowTonic = 0;
  for (int seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    OSSetRandSeed(seed);
    exercise->NewQuestion();
    tVoiceListStaff& list = *exercise->VoiceList();
    const tVoiceStaff* question = list.QuestionVoiceSelected();
    ASSERT_NE(question, nullptr);
    ASSERT_GT(question->Count(), 0);
    const tKey& key = list.Key();
    const tNoteList& chord = key.TonicTonesShown();
    ASSERT_EQ(chord.Count(), 4);
    const tStave* stave = list.SheetParams().Staves().Items(chord.First()->DestStave());
    ASSERT_NE(stave, nullptr);
    ASSERT_EQ(stave->ClefType(), tClefType::ctG);
    const int first = question->Items(0)->GetTone();
    belowTonic += first % 12 == 1 ? 1 : 0;
    for (int i = 0; i < chord.Count(); ++i) {
      const int steps = stave->StepsAboveMiddleLine(chord.Items(i)->NotationMidiTone());
      // The stave's outer lines stand four steps from the middle line; a ledger line is two more.
      EXPECT_LE(std::abs(steps), 8) << "key chord tone " << chord.Items(i)->GetTone() << " after a first tone "
                                    << first;
    }
  }
  EXPECT_GT(belowTonic, 0) << "no melody began below its tonic";
}

}  // namespace kvMelodicReadingKeyChord
