/*
 * Tests the melody generator and the melody exercise generator built on it. A helper turns a small
 * case record into a two-bar 4/4 melody setup in C over a custom tone range, and another pulls the
 * pitched tones out of a voice. Each test reseeds the global random source, generates questions
 * into a shared test score and checks the tones against range, interval, ambitus and first- or
 * last-tone limits, or against the chord index that each note carries over a progression. The last
 * test draws hundreds of random setups and checks the same limits, read back from each setup after
 * the setters have run.
 */
#include "engine/uVoiceGeneratorMelody.h"

#include "engine/kvEngineTestEnv.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "foundation/uRandom.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

using enum tNoteValue;
using enum tNoteType;

// One scenario for the range tests, holding the setup fields that MelodySetup copies. Name only
// appears in failure messages. ScaleOrProgression is a progression id when Type is mgtChordProg
// and a scale id otherwise.
struct tMelodyCase
{
  const char* Name;
  tMelodySource Source;
  tMelodyGeneratedTypeFileV6 Type;
  int ScaleOrProgression;
  tNoteValueSet Notes;
  int MaxInterval;  // diatonic steps
  // Also given in diatonic steps and converted by the same function as MaxInterval, so 0 becomes
  // 24 semitones, the same as 14.
  int MaxAmbitus;
  tFirstLastToneLimits Limits;
};

// A melody setup in C major (key 0 only) over the range aLo..aHi, 4/4, 2 bars.
std::unique_ptr<tMelodyExSetup> MelodySetup(const tMelodyCase& aCase, int aLo, int aHi)
{
  auto setup = tMelodyExSetup::Create(tExerciseID::excMelodyDict);
  setup->SetMelodySource(aCase.Source);
  setup->SetGeneratedPitchType(aCase.Type);
  if (aCase.Type == tMelodyGeneratedTypeFileV6::mgtChordProg)
    setup->SetPredefinedProgressionID(aCase.ScaleOrProgression);
  else
    setup->SetPredefinedScaleID(aCase.ScaleOrProgression);
  // Clears the note and rest values of every note type and deselects the patterns with ids 0 to
  // 15, so only the case's normal note values set below stay selected.
  for (int t = 0; t < EnumCount<tNoteType>(); ++t) {
    setup->SetSelectedNoteValues(EnumFromOrd<tNoteType>(t), {});
    setup->SetSelectedRestValues(EnumFromOrd<tNoteType>(t), {});
  }
  for (int id = 0; id < 16; ++id)
    setup->SetSelectedPattern(id, false);
  setup->SetSelectedNoteValues(ntNormal, aCase.Notes);
  setup->SetTimeSignatures(tTimeSignatureIndexSet{tTimeSignatureIndex::ts4_4});
  setup->SetBarCount(2);
  setup->SetTonesCount(8);
  setup->SetMaxAmbitus(0);
  setup->SetMaxInterval(aCase.MaxInterval);
  setup->SetMaxAmbitus(aCase.MaxAmbitus);
  setup->SetFirstLastToneLimits(aCase.Limits);
  // A custom range makes aLo..aHi the tone range, and the narrowing casts to int8_t need both ends
  // within -128..127.
  setup->SetToneRangeOption(tToneRangeOption::trCustom);
  setup->SetToneRangeCustomLo(int8_t(aLo));
  setup->SetToneRangeCustomHi(int8_t(aHi));
  kvEngineTest::AllowKeys(*setup, {0});
  return setup;
}

// Collects the MIDI tones of the voice's notes in order and leaves out rests. Neighbouring tones
// in the result may therefore sit on either side of a rest, and the interval checks compare across
// it.
std::vector<int> Tones(const tVoiceStaff& aVoice)
{
  std::vector<int> tones;
  for (const tNote* note : aVoice)
    if (!note->IsRest())
      tones.push_back(note->Tone());
  return tones;
}

}  // namespace

TEST(tVGMelodyGeneratorTest, DiatonicStepsToSemiTones)
{
  // Index 0 gives 24, the same as 14. Steps 1..7 follow the major-scale offsets 2, 4, 5, 7, 9, 11,
  // 12, and 8..14 repeat them an octave up; for example, 3 steps give 5 semitones.
  const int expected[15] = {24, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24};
  for (int steps = 0; steps <= 14; ++steps)
    EXPECT_EQ(tVGMelodyGenerator::DiatonicStepsToSemiTones(steps), expected[steps]) << steps;
  // Steps past 14 stay at 24.
  EXPECT_EQ(tVGMelodyGenerator::DiatonicStepsToSemiTones(15), 24);
}

TEST_F(tToneLibraryTest, MelodiesKeepRangeIntervalAndAmbitusOverSeeds)
{
  using enum tMelodySource;
  using enum tMelodyGeneratedTypeFileV6;
  using enum tFirstLastToneLimits;
  // Every case uses the range 55..79, which spans 24 semitones, so an ambitus of 0 or 14 (both 24
  // semitones) cannot bind. In the first case an interval of 2 steps allows at most 4 semitones
  // between neighbours.
  const tMelodyCase cases[] = {
      {"eighths, a third at most", msGeneratedPitchRhythm, mgtScale, 0, {nvEighth}, 2, 0, fltFirstTone135},
      {"quarters over a progression", msGeneratedPitchRhythm, mgtChordProg, 3, {nvQuarter, nvEighth}, 4, 6,
       fltLastTone135},
      {"sixteenths, harmonic minor", msGeneratedPitchRhythm, mgtScale, 7, {nv16th, nvEighth}, 3, 7, fltFirstToneRoot},
      {"chromatic whole notes", msGeneratedPitch, mgtScale, 10, {nvQuarter}, 8, 10, fltFirstToneRoot},
      {"chromatic sixteenths", msGeneratedPitchRhythm, mgtScale, 10, {nv16th}, 14, 0, fltFirstToneRoot},
      {"custom scale", msGeneratedPitch, mgtCustomScale, 0, {nvQuarter}, 14, 14, fltLastToneRoot},
  };
  // Each case gets a fresh setup, generator and score. Its limits are converted once and reused
  // for all 300 seeds.
  for (const tMelodyCase& c : cases) {
    auto setup = MelodySetup(c, 55, 79);
    const int maxInterval = tVGMelodyGenerator::DiatonicStepsToSemiTones(c.MaxInterval);
    const int maxAmbitus = tVGMelodyGenerator::DiatonicStepsToSemiTones(c.MaxAmbitus);
    kvEngineTest::tQuestionScore score;
    tVGMelodyGenerator generator;
    generator.SetExerciseSetup(setup.get());
    // Created before the seed loop, so it gathers every report and dialog raised during all 300
    // generations of the case.
    tReports reports;
    for (int seed = 1; seed <= 300; ++seed) {
      // Reseeding makes each seed's melody reproducible. The same generator and voice are refilled
      // from seed to seed.
      OSSetRandSeed(seed);
      generator.GenerateQuestion(score.Voice, *score.List);
      const std::vector<int> tones = Tones(*score.Voice);
      ASSERT_FALSE(tones.empty()) << c.Name << seed;
      for (size_t i = 0; i < tones.size(); ++i) {
        EXPECT_GE(tones[i], 55) << c.Name << seed;
        EXPECT_LE(tones[i], 79) << c.Name << seed;
        if (i > 0) {
          EXPECT_LE(std::abs(tones[i] - tones[i - 1]), maxInterval) << c.Name << seed;
        }
      }
      // Chromatic sixteenths never move by more than 5 steps (semitones here).
      if (generator.IsChromatic() && c.Source == msGeneratedPitchRhythm) {
        for (size_t i = 1; i < tones.size(); ++i)
          EXPECT_LE(std::abs(tones[i] - tones[i - 1]), 5) << c.Name << seed;
      }
      const auto [low, high] = std::minmax_element(tones.begin(), tones.end());
      EXPECT_LE(*high - *low, maxAmbitus) << c.Name << seed;
      // The final note must carry a LastIn mark other than liNone.
      EXPECT_NE(score.Voice->Items(score.Voice->Count() - 1)->LastIn(), tLastIn::liNone) << c.Name << seed;
      // With generated rhythm, the notes fill exactly the two bars, with 6720 counted as one 4/4
      // bar. With generated pitch only, the voice holds the TonesCount of 8 notes.
      if (c.Source == msGeneratedPitchRhythm)
        EXPECT_EQ(score.Voice->GetTotalDuration(0, score.Voice->Count() - 1), 2 * 6720) << c.Name << seed;
      else
        EXPECT_EQ(score.Voice->Count(), 8) << c.Name << seed;
      for (const tNote* note : *score.Voice) {
        EXPECT_FALSE(note->IsPercussive()) << c.Name << seed;
        EXPECT_EQ(note->Evaluation(), tNoteEvaluation::neNotEvaluated) << c.Name << seed;
      }
    }
    // Nothing reported and no alert shown on the way.
    EXPECT_EQ(reports.Take(), QStringList()) << c.Name;
    EXPECT_EQ(reports.fDialogs.Count(), 0) << c.Name;
    // These checks read the state left by the case's last generation. The interval is the
    // converted one. The melody is chromatic only for scale id 10 of the scale type. It is built
    // backwards exactly when the limit is on the last tone.
    EXPECT_EQ(generator.MaxIntervalSemiTones(), maxInterval);
    EXPECT_EQ(generator.IsChromatic(), c.ScaleOrProgression == 10 && c.Type == mgtScale) << c.Name;
    EXPECT_EQ(generator.GeneratedBackwards(), c.Limits == fltLastToneRoot || c.Limits == fltLastTone135) << c.Name;
  }
}

TEST_F(tToneLibraryTest, MelodyFirstAndLastToneRules)
{
  using enum tMelodySource;
  using enum tMelodyGeneratedTypeFileV6;
  using enum tFirstLastToneLimits;
  // One score and one generator serve all three parts, and SetExerciseSetup switches the setup
  // between them.
  kvEngineTest::tQuestionScore score;
  tVGMelodyGenerator generator;

  // First tone root in C, range 60..72: the first note is 60 or 72, both occur.
  auto first = MelodySetup({"", msGeneratedPitchRhythm, mgtScale, 0, {nvQuarter}, 3, 0, fltFirstToneRoot}, 60, 72);
  generator.SetExerciseSetup(first.get());
  // Each flag is set once any seed starts on the low or the high C, so both ends of the range must
  // be reached within 100 seeds.
  bool low = false;
  bool high = false;
  for (int seed = 1; seed <= 100; ++seed) {
    OSSetRandSeed(seed);
    generator.GenerateQuestion(score.Voice, *score.List);
    const int tone = score.Voice->Items(0)->Tone();
    EXPECT_TRUE(tone == 60 || tone == 72) << seed << " " << tone;
    low = low || tone == 60;
    high = high || tone == 72;
  }
  EXPECT_TRUE(low && high);
  EXPECT_FALSE(generator.GeneratedBackwards());

  // Last tone root: built backwards, the last note is a C; a forward melody ends on 1, 3 or 5.
  auto last = MelodySetup({"", msGeneratedPitchRhythm, mgtScale, 0, {nvQuarter, nvEighth}, 4, 0, fltLastToneRoot},
                          55, 79);
  auto triad = MelodySetup({"", msGeneratedPitchRhythm, mgtScale, 0, {nvQuarter, nvEighth}, 4, 0, fltFirstTone135},
                           55, 79);
  // Each seed generates with both setups in turn on the same generator, so switching setups must
  // also switch the direction. The last-root melody must end on pitch class 0, and the
  // first-tone-135 melody on pitch class 0, 4 or 7.
  for (int seed = 1; seed <= 100; ++seed) {
    OSSetRandSeed(seed);
    generator.SetExerciseSetup(last.get());
    generator.GenerateQuestion(score.Voice, *score.List);
    EXPECT_TRUE(generator.GeneratedBackwards());
    EXPECT_EQ(Tones(*score.Voice).back() % 12, 0) << seed;
    generator.SetExerciseSetup(triad.get());
    generator.GenerateQuestion(score.Voice, *score.List);
    const int pitchClass = Tones(*score.Voice).back() % 12;
    EXPECT_TRUE(pitchClass == 0 || pitchClass == 4 || pitchClass == 7) << seed << " " << pitchClass;
  }

  // Without any root in the range: a single tone 60 and an alert.
  auto none = MelodySetup({"", msGeneratedPitchRhythm, mgtScale, 0, {nvQuarter}, 3, 0, fltFirstToneRoot}, 61, 66);
  generator.SetExerciseSetup(none.get());
  // The range 61..66 holds no C, so no first tone fits and the generator writes one note of 60,
  // outside the range. The collector is created just before this generation, so the single dialog
  // counted belongs to it.
  tReports reports;
  generator.GenerateQuestion(score.Voice, *score.List);
  ASSERT_EQ(score.Voice->Count(), 1);
  EXPECT_EQ(score.Voice->Items(0)->Tone(), 60);
  EXPECT_EQ(reports.fDialogs.Count(), 1);
}

TEST_F(tToneLibraryTest, MelodyOverAProgressionChangesChordsAtBarLines)
{
  using enum tMelodyGeneratedTypeFileV6;
  // Progression id 0: three chords (F, G, C in C major) over 2 bars of quarters.
  auto setup = MelodySetup({"", tMelodySource::msGeneratedPitchRhythm, mgtChordProg, 0, {nvQuarter}, 4, 0,
                            tFirstLastToneLimits::fltFirstTone135},
                           55, 79);
  kvEngineTest::tQuestionScore score;
  tVGMelodyGenerator generator;
  generator.SetExerciseSetup(setup.get());
  for (int seed = 1; seed <= 200; ++seed) {
    OSSetRandSeed(seed);
    generator.GenerateQuestion(score.Voice, *score.List);
    // Checked after every generation: progression 0 has three chords.
    EXPECT_EQ(generator.ChordsInProgression(), 3);
    const tVoiceStaff& voice = *score.Voice;
    ASSERT_EQ(voice.Count(), 8) << seed;
    // Each note's Alteration() is read as the index of the chord under it. The last note must sit
    // on chord 2, the last of the three.
    EXPECT_EQ(voice.Items(7)->Alteration(), 2) << seed;
    // Running start of the current note, summed from the note lengths. A chord change may only
    // fall where this is a multiple of the 6720 bar length, and it may only raise the index by
    // one.
    int32_t position = 0;
    for (int i = 0; i < voice.Count(); ++i) {
      if (i > 0 && voice.Items(i)->Alteration() != voice.Items(i - 1)->Alteration()) {
        EXPECT_EQ(position % 6720, 0) << seed << " note " << i;
        EXPECT_EQ(voice.Items(i)->Alteration(), voice.Items(i - 1)->Alteration() + 1) << seed;
      }
      position += voice.Items(i)->Length();
    }
    // The first note is a tone of its chord (F major, G major, C major).
    static const std::vector<int> chordTones[3] = {{5, 9, 0}, {7, 11, 2}, {0, 4, 7}};
    // The first note's chord index picks the allowed pitch classes. For example, a first note on
    // index 1 must be G, B or D (7, 11, 2).
    const std::vector<int>& tones = chordTones[voice.Items(0)->Alteration()];
    EXPECT_NE(std::find(tones.begin(), tones.end(), voice.Items(0)->Tone() % 12), tones.end()) << seed;
  }
}

TEST_F(tToneLibraryTest, MelodyExerciseGenerator)
{
  using enum tMelodyGeneratedTypeFileV6;
  auto setup = MelodySetup({"", tMelodySource::msGeneratedPitch, mgtScale, 0, {nvQuarter, nvEighth}, 3, 0,
                            tFirstLastToneLimits::fltFirstToneRoot},
                           55, 79);
  // GetTempo must report this fixed tempo of 72.
  setup->SetTempoFixed(72);
  // Replaces the C-only key of MelodySetup with the signatures -2 and 3.
  kvEngineTest::AllowKeys(*setup, {-2, 3});
  tVGMelody melody;
  melody.SetExerciseSetup(setup.get());
  ASSERT_NE(melody.MelodyGenerator(), nullptr);
  EXPECT_EQ(melody.ScoreLibGenerator(), nullptr);
  // With generated pitch only, BarCount equals the 8 tones, and the shortest value comes from the
  // selected eighths, even though the notes written below are whole notes.
  EXPECT_EQ(melody.BarCount(), 8);
  EXPECT_EQ(melody.ShortestNoteValue(), nvEighth);
  EXPECT_EQ(melody.GetTempo(), 72);

  // Eight whole notes without time, in one of the allowed keys, starting on its tonic.
  kvEngineTest::tQuestionScore score;
  for (int seed = 1; seed <= 20; ++seed) {
    OSSetRandSeed(seed);
    melody.GenerateNew(score.Voice, *score.List);
    EXPECT_EQ(score.List->TimeSignature().Index(), tTimeSignatureIndex::tsNoTime);
    ASSERT_EQ(score.Voice->Count(), 8);
    for (const tNote* note : *score.Voice)
      EXPECT_EQ(note->NoteValue(), nvWhole);
    const int key = score.List->Key().Signature();
    ASSERT_TRUE(key == -2 || key == 3) << seed;
    // The tonic pitch class follows the drawn key: 10 (B flat) for two flats and 9 (A) for three
    // sharps. Both the first note and the key's scale root must land on it.
    EXPECT_EQ(score.Voice->Items(0)->Tone() % 12, key == -2 ? 10 : 9) << seed;
    EXPECT_EQ(score.List->Key().ScaleRootMidiTone() % 12, key == -2 ? 10 : 9) << seed;
    EXPECT_EQ(score.List->Playtype().NoteArticulation(), tNoteArticulationFileV6::naMelodic);
    // The generator keeps the hash of the voice it last wrote, and it must match the voice's own
    // hash.
    EXPECT_EQ(melody.HashOfLastVoice(), score.Voice->GetHash());
  }

  // A melody kept in its own key: the list's key stays.
  setup->SetRootNKey(tRootNKeyFileV7::rnkNoTranspose);
  // A signature set by hand before generating must survive when the setup does not transpose.
  score.List->Key().SetSignature(-4);
  melody.GenerateNew(score.Voice, *score.List);
  EXPECT_EQ(score.List->Key().Signature(), -4);

  // The event form adds the question voice; without an event the internal report is made and
  // nothing else happens.
  setup->SetMelodySource(tMelodySource::msGeneratedPitchRhythm);
  // Setting the setup again is what recomputes BarCount for the new source, giving 2 bars of
  // generated rhythm.
  melody.SetExerciseSetup(setup.get());
  EXPECT_EQ(melody.BarCount(), 2);
  kvEngineTest::tQuestionScore events;
  // Emptied so that the only voice in the list afterwards is the one the callback creates.
  events.List->Clear();
  // The callback builds the question voice, adds it to the list itself and hands it back for the
  // generator to fill.
  melody.GenerateNew(*events.List, [&] {
    auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    events.List->Add(voice);
    return voice;
  });
  ASSERT_EQ(events.List->Count(), 1);
  EXPECT_EQ(events.List->Items(0)->GetTotalDuration(0, events.List->Items(0)->Count() - 1), 2 * 6720);
  tWarnCatcher warnings;
  // A default-constructed event gives the generator no way to get a voice. It only logs the
  // warning, and the list keeps its single voice.
  melody.MelodyGenerator()->GenerateQuestion(*events.List, tCreateQuestionVoiceEvent());
  EXPECT_EQ(warnings.Messages(), QStringList{QStringLiteral("tVGMelody.GenerateQuestion: OnCreateQuestionVoice not assigned")});
  EXPECT_EQ(events.List->Count(), 1);

  // From the score library: the library generator is made; without a current score the bar
  // count is the tones to evaluate (1) and the shortest value a quarter.
  setup->SetMelodySource(tMelodySource::msScoreLibrary);
  // With the score library source, the next SetExerciseSetup creates the library generator.
  melody.SetExerciseSetup(setup.get());
  ASSERT_NE(melody.ScoreLibGenerator(), nullptr);
  EXPECT_EQ(melody.BarCount(), 1);
  EXPECT_EQ(melody.ShortestNoteValue(), nvQuarter);
}

TEST_F(tToneLibraryTest, RandomMelodySetupsKeepTheirLimits)
{
  using enum tMelodyGeneratedTypeFileV6;
  // Setups drawn at random (every scale and progression, any range, interval, ambitus, limits,
  // keys and note values): each melody stays in its range, interval and ambitus, or is the single
  // tone 60 of a setup where no first tone fits (with its alert).
  const tNoteValue values[] = {nv16th, nvEighth, nvQuarter, nvHalf, nvWhole};
  // A local engine with the fixed seed 7 makes every round reproducible. Next(n) draws uniformly
  // from 0..n-1.
  struct
  {
    std::mt19937 Engine{7};
    int Next(int aRange) { return std::uniform_int_distribution<int>(0, aRange - 1)(Engine); }
  } random;
  int fallbacks = 0;
  for (int round = 0; round < 400; ++round) {
    // Only the first three ordinals of the type enum are drawn.
    const auto type = EnumFromOrd<tMelodyGeneratedTypeFileV6>(random.Next(3));
    tNoteValueSet notes;
    for (tNoteValue value : values)
      if (random.Next(2) == 0)
        notes.Include(value);
    // Each of the five values is kept with a one-in-two chance, and an empty draw falls back to
    // quarters.
    if (notes.IsEmpty())
      notes.Include(nvQuarter);
    // Progression ids come from 0..5 and scale ids from 0..30. Interval and ambitus come from
    // 0..14 steps, and the limit is one of the first four.
    const tMelodyCase c{"random",
                        random.Next(2) == 0 ? tMelodySource::msGeneratedPitch : tMelodySource::msGeneratedPitchRhythm,
                        type,
                        type == mgtChordProg ? random.Next(6) : random.Next(31),
                        notes,
                        random.Next(15),
                        random.Next(15),
                        EnumFromOrd<tFirstLastToneLimits>(random.Next(4))};
    // lo lies in 36..75 and the top in lo+5..lo+34, so the range can reach up to 109.
    const int lo = 36 + random.Next(40);
    auto setup = MelodySetup(c, lo, lo + 5 + random.Next(30));
    setup->SetBarCount(1 + random.Next(4));
    setup->SetTonesCount(1 + random.Next(12));
    // Two key signatures from -6..5 are allowed, and they may be the same.
    kvEngineTest::AllowKeys(*setup, {random.Next(12) - 6, random.Next(12) - 6});
    // Range, interval and ambitus are read back from the setup rather than taken from the drawn
    // values, so the checks follow whatever the setters kept.
    const tPitchRangeFileV6 range = setup->ToneRange();
    const int maxInterval = tVGMelodyGenerator::DiatonicStepsToSemiTones(setup->MaxInterval());
    const int maxAmbitus = tVGMelodyGenerator::DiatonicStepsToSemiTones(setup->MaxAmbitus());
    kvEngineTest::tQuestionScore score;
    tVGMelody melody;
    melody.SetExerciseSetup(setup.get());
    // Three questions run per setup on one exercise generator. A new collector is made for each
    // question, so a dialog it sees belongs to that question.
    for (int question = 0; question < 3; ++question) {
      tReports reports;
      melody.GenerateNew(score.Voice, *score.List);
      const std::vector<int> tones = Tones(*score.Voice);
      ASSERT_FALSE(tones.empty()) << round;
      // The fallback for a setup where no first tone fits (one dialog and a single note 60) is
      // counted and skipped, since 60 may lie outside the range.
      if (reports.fDialogs.Count() > 0 && score.Voice->Count() == 1 && tones[0] == 60) {
        ++fallbacks;
        continue;
      }
      for (size_t i = 0; i < tones.size(); ++i) {
        EXPECT_GE(tones[i], range.Lo) << round;
        EXPECT_LE(tones[i], range.Hi) << round;
        if (i > 0) {
          EXPECT_LE(std::abs(tones[i] - tones[i - 1]), maxInterval) << round;
        }
      }
      const auto [low, high] = std::minmax_element(tones.begin(), tones.end());
      EXPECT_LE(*high - *low, maxAmbitus) << round;
    }
  }
  // Fewer than 400 of the 1200 questions (400 rounds of 3) may end in the fallback.
  EXPECT_LT(fallbacks, 400);
}
