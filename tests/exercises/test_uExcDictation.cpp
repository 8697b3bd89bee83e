// Melodic and rhythm dictation: real generators (seeded), evaluators, flow, statistics and the
// timed-cursor manager fed by fake instruments; the real MIDI player on fake ports plays the
// questions and answers. Evaluators and a generator that can be told to fail or to give a chosen
// score stand in where a test needs that.

#include "exercises/uExcDictation.h"

#include "engine/kvEnginePlayer.h"
#include "engine/uVoiceGeneratorMelody.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "exercises/kvExcStaffSpacing.h"
#include "exercises/kvExcTestEnv.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uProgStr.h"
#include "input/kvInputFakes.h"
#include "input/uInstPiano.h"
#include "input/uInstSolfege.h"
#include "input/uVMNoteToolbar.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Database.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uVoices_Derived.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

namespace {

using namespace kvExcTest;
using enum tExerciseID;
using enum tExerciseState;
using enum tControlledSetting;
using enum tNoteValue;
using enum tPlayItem;
using enum tVoiceRole;

// Stands in for the exercise kernel and records every temporary force of a controlled setting the
// exercise requests, in call order, instead of applying it; tests clear Forced before the call
// they check.
struct tForceKernel : tFakeKernel
{
  void OnCtrlSettingTempForceValue(tControlledSetting aSetting, bool aForce, bool aValue) override
  {
    // Each entry holds the setting, whether it is forced, and the value it is forced to.
    Forced.emplace_back(aSetting, aForce, aValue);
  }
  std::vector<std::tuple<tControlledSetting, bool, bool>> Forced;
};

// What the scripted evaluators and generator do: a chosen score (-1: the real one) or a failure.
struct tScript
{
  // Static, so the one value reaches every evaluator and generator instance the exercises create;
  // SetUp calls Reset so one test's choice never carries into the next.
  static inline int Score = -1;
  static inline bool RaiseInEvaluator = false;
  static inline bool RaiseInTempo = false;
  // Also called in the middle of a test to return to real behaviour, for example to evaluate again
  // after a scripted failure.
  static void Reset() { Score = -1, RaiseInEvaluator = RaiseInTempo = false; }
};

// Wraps an evaluator kind and lets its real evaluation run first, so whatever that evaluation does
// to the voice list still happens; only the returned score is replaced.
template <class tEvaluator>
class tScriptedEvaluator : public tEvaluator
{
public:
  int Evaluate(tVoiceListQuestion& aVoicelist) override
  {
    // Throwing before the real evaluation leaves the voice list untouched, so the test can
    // evaluate the same answer again after Reset.
    if (tScript::RaiseInEvaluator)
      throw std::runtime_error("evaluator failed");
    const int real = tEvaluator::Evaluate(aVoicelist);
    // With Score 40 the result is 40 whatever the real evaluation found; with -1 it is the real
    // score.
    return tScript::Score >= 0 ? tScript::Score : real;
  }
  using tEvaluator::Evaluate;
};

// Wraps a generator kind and overrides only its tempo query, so questions are still generated for
// real; a throw here gives a failure point outside the evaluator.
template <class tGenerator>
class tScriptedGenerator : public tGenerator
{
public:
  int GetTempo() override
  {
    if (tScript::RaiseInTempo)
      throw std::runtime_error("tempo failed");
    return tGenerator::GetTempo();
  }
};

// The dictation kinds with the scripted parts (same kind, same properties).
class tTestMelodic : public tExcDictation
{
public:
  // The temporary tExcMelodicDictation is built only to read its properties, so this exercise
  // differs from the real one only in the scripted generator and evaluator.
  tTestMelodic()
      : tExcDictation(tExcDefine::Create(excMelodyDict, tExcDefine::Generator<tScriptedGenerator<tVGMelody>>(),
                                         tExcDefine::Evaluator<tScriptedEvaluator<tAEMelodyDictation>>(),
                                         tExcDefine::Flow<tExcNonRealTimeFlow>()),
                      tExcMelodicDictation().ExerciseProperties())
  {}
};

// Same construction for rhythm dictation, with the rhythm generator and evaluator wrapped.
class tTestRhythm : public tExcDictation
{
public:
  tTestRhythm()
      : tExcDictation(tExcDefine::Create(excRhythmDict, tExcDefine::Generator<tScriptedGenerator<tVGRhythm>>(),
                                         tExcDefine::Evaluator<tScriptedEvaluator<tAERhythmDictation>>(),
                                         tExcDefine::Flow<tExcNonRealTimeFlow>()),
                      tExcRhythmDictation().ExerciseProperties())
  {}
};

// Builds a small, predictable melody setup: one 4/4 bar of quarters, only key 0, steps of at most
// 4 semitones, an ambitus of 7, within MIDI tones 60 to 72; aTones fixes how many tones the
// question has, and aSource picks pitch only or pitch and rhythm.
std::unique_ptr<tMelodyExSetup> MelodySetup(tMelodySource aSource, int aTones)
{
  auto setup = tMelodyExSetup::Create(excMelodyDict);
  setup->SetMelodySource(aSource);
  setup->SetGeneratedPitchType(tMelodyGeneratedTypeFileV6::mgtScale);
  setup->SetPredefinedScaleID(0);
  kvExcTest::SelectOnlyNoteValues(*setup, {nvQuarter});
  setup->SetTimeSignatures(tTimeSignatureIndexSet{tTimeSignatureIndex::ts4_4});
  setup->SetBarCount(1);
  setup->SetTonesCount(aTones);
  setup->SetMaxInterval(4);
  setup->SetMaxAmbitus(7);
  // The custom range option is what makes the Lo and Hi values below apply; tests raise them to
  // move the melody to another octave.
  setup->SetToneRangeOption(tToneRangeOption::trCustom);
  setup->SetToneRangeCustomLo(60);
  setup->SetToneRangeCustomHi(72);
  kvEngineTest::AllowKeys(*setup, {0});
  return setup;
}

// Builds a rhythm setup of one 4/4 bar drawn from quarters and halves without ties; tests narrow
// the note values further where they need a fixed count of notes.
std::unique_ptr<tRhythmExSetup> RhythmSetup()
{
  auto setup = tRhythmExSetup::Create(excRhythmDict);
  setup->SetMelodySource(tMelodySource::msGeneratedRhythm);
  kvExcTest::SelectOnlyNoteValues(*setup, {nvQuarter, nvHalf});
  setup->SetTimeSignatures(tTimeSignatureIndexSet{tTimeSignatureIndex::ts4_4});
  setup->SetBarCount(1);
  setup->SetTies(false);
  return setup;
}

class tDictationTest : public tToneLibraryTest
{
protected:
  // The base SetUp runs first; then the script is reset, the language is loaded, the kernel is
  // swapped, and the handlers are wired before any exercise is started.
  void SetUp() override
  {
    tToneLibraryTest::SetUp();
    tScript::Reset();
    // The expected captions and texts are read through gProgStr.Lines, so a language must be
    // loaded before any test compares them.
    ASSERT_TRUE(gProgStr.LoadLanguage(
        QDir::cleanPath(QStringLiteral(KV_TEST_DATA_DIR "/../../resources/Language")) + "/", "English_US", false));
    // SetExcKernel returns the kernel it replaces; TearDown puts it back.
    fSavedKernel = SetExcKernel(&fKernel);
    // Any exercise that wants the timed-cursor manager is given fMngr when it asks for a manager;
    // Start checks that this happened.
    fShared.OnAssignManager = [this](void* aSender) {
      auto* exercise = static_cast<tExcBase*>(aSender);
      if (exercise->WantedManager() == tManagerID::mIdTimedCursor)
        exercise->SetInstrumentManager(&fMngr);
    };
    fShared.OnQuestionAndScoreChanged = [this](tSender) { ++fScoreChanges; };
    // Every tool count is reported as fitting, so the toolbar's size never limits the tools the
    // manager offers.
    fBar.OnCanFitToolCount = [](tSender, int, bool& aFits) { aFits = true; };
    fMngr.SetVMNoteToolbar(&fBar);
    // Press posts its events in the piano's name, so the piano must belong to fMngr.
    fPiano.SetInstrumentManager(&fMngr);
  }
  // The exercise is freed first, while the manager, piano and kernel it refers to still exist; the
  // rest undoes SetUp in reverse order.
  void TearDown() override
  {
    fExercise.reset();
    fPiano.SetInstrumentManager(nullptr);
    SetExcKernel(fSavedKernel);
    tToneLibraryTest::TearDown();
  }

  // Selects and activates the exercise with the setup; the player's beats go to the exercise.
  template <class T>
  T& Start(tExSetupBase* aSetup)
  {
    // The typed reference is taken before the pointer moves into fExercise, so the caller keeps
    // typed access; it stays valid only until the next Start or reset, which frees this exercise.
    auto exercise = tExcBase::Create<T>();
    T& result = *exercise;
    fExercise = std::move(exercise);
    // The shared resources carry OnAssignManager, so they are set before the state changes; the
    // manager check below relies on the assignment having happened by then.
    fExercise->SetSharedRessources(&fShared);
    fExercise->SetCustomExSetup(aSetup);
    fExercise->SetExerciseState(esSelectedPaused);
    fExercise->SetExerciseState(esSelectedActive);
    EXPECT_EQ(fExercise->InstrumentManager(), &fMngr);
    // Each timing packet from the buffer player is unpacked and passed to the current exercise as
    // time stamp, bar, place in bar, beat and ticks; the id is dropped, and the null check covers
    // packets arriving after the exercise is freed.
    fPlayer.Player->BufferPlayer()->fOnPlayerCallback = [this](tSender, uint64_t aValue, int32_t aTimeStamp) {
      int32_t id = 0, bar = 0, inBar = 0, beat = 0, ticks = 0;
      tMidiPlayer::UnpackCallbackData(aValue, id, bar, inBar, beat, ticks);
      if (fExercise)
        fExercise->ReceiveTiming(uint32_t(aTimeStamp), bar, inBar, beat, ticks);
    };
    return result;
  }
  // The cast relies on the exercise's voice list being an edit list.
  tVoiceListEdit& List() { return static_cast<tVoiceListEdit&>(*fExercise->VoiceList()); }
  // A key pressed and released on the piano, as the piano posts it.
  void Press(int aTone)
  {
    tNote key(aTone, 0, -1, tNoteEvaluation::neNotEvaluated);
    // The four events go in this order, from entering the instrument to releasing the key; the
    // down and up pair enters the tone as one note in the answer voice.
    fMngr.PostInstEvent(&fPiano, tInstEvent::ieInstrumentEnter, &key);
    fMngr.PostInstEvent(&fPiano, tInstEvent::ieToneEnter, &key);
    fMngr.PostInstEvent(&fPiano, tInstEvent::ieMouseDown, &key);
    fMngr.PostInstEvent(&fPiano, tInstEvent::ieMouseUp, &key);
  }
  // The keys of the note-ons the synthesiser received since the last call, per channel kind.
  std::vector<int> NoteOns(bool aPercussion)
  {
    std::vector<int> keys;
    for (uint32_t word : fPlayer.System.SentTo("Synth"))
      if ((word & 0xF0) == 0x90 && ((word >> 16) & 0x7F) > 0 && ((word & 0x0F) == 9) == aPercussion)
        keys.push_back(int((word >> 8) & 0x7F));
    // Clearing the log makes the next call see only later messages; tests call this once and
    // discard the result to drop earlier output.
    fPlayer.System.ClearSent();
    return keys;
  }
  std::vector<int> QuestionTones()
  {
    std::vector<int> tones;
    // Rests are skipped, so the result holds the sounding tones of the first question voice in
    // order.
    for (tNote* note : *List().QuestionVoiceFirst())
      if (!note->IsRest())
        tones.push_back(note->GetTone());
    return tones;
  }

  // Its MIDI system logs every message sent to the synthesiser port, which NoteOns reads.
  tEnginePlayer fPlayer;
  tForceKernel fKernel;
  iExcKernel* fSavedKernel = nullptr;
  tFixedWorkArea fWorkArea;
  tExerciseSharedRessources fShared;
  int fScoreChanges = 0;
  tMngrTimedCursor fMngr;
  tVMNoteToolbar fBar;
  tInstPiano fPiano;
  // Declared after the manager, toolbar and piano, and freed explicitly in TearDown before they
  // are detached.
  std::unique_ptr<tExcBase> fExercise;
};

TEST_F(tDictationTest, EachQuestionVoiceGetsAnAnswerVoiceInFrontOfIt)
{
  auto melody = MelodySetup(tMelodySource::msGeneratedPitchRhythm, 4);
  auto& melodic = Start<tExcMelodicDictation>(melody.get());
  melodic.NewQuestion();
  ASSERT_EQ(List().Count(), 2);
  auto* answer = List().Items(0)->AsVoiceEdit();
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->VoiceName(), QStringLiteral("AnswerRhythmVoice(tExcDictation)"));
  EXPECT_EQ(answer->VoiceRole(), vrAnswer);
  EXPECT_EQ(List().Items(1)->VoiceName(), QStringLiteral("QuestionVoice(tExcDictation)"));
  EXPECT_EQ(answer->GetRelatedQuestionVoice(), List().Items(1));
  EXPECT_EQ(List().EditVoice(), answer);
  EXPECT_FALSE(List().Items(1)->Visible());
  EXPECT_TRUE(answer->AllowedTools().PlayCursor());
  EXPECT_TRUE(answer->AllowedTools().NoteValues().Contains(nvQuarter));
  EXPECT_FALSE(melodic.Answered());
  // The question begins playing as soon as it is asked, before the player is run.
  EXPECT_EQ(melodic.Flow()->IsPlaying(), piQuestionAsk);

  // A new setup takes effect at the next NewQuestion: with pitch only, the answer voice becomes
  // the pitch-only kind, allows whole notes only, and lets its input cursor stand before the first
  // note.
  auto pitchOnly = MelodySetup(tMelodySource::msGeneratedPitch, 3);
  fExercise->SetCustomExSetup(pitchOnly.get());
  melodic.NewQuestion();
  ASSERT_EQ(List().Count(), 2);
  answer = List().Items(0)->AsVoiceEdit();
  EXPECT_EQ(answer->VoiceName(), QStringLiteral("AnswerPitchOnlyVoice(tExcDictation)"));
  EXPECT_TRUE(answer->GetInputCursorIsBeforeAllowed());
  EXPECT_EQ(answer->AllowedTools().NoteValues(), tNoteValueSet{nvWhole});
}

TEST_F(tDictationTest, ShowingTheFirstToneIsForcedOffForAQuestionOfOneNote)
{
  // The exercise starts without a setup; each pass below gives it one with 1, 2 or 3 tones.
  auto& melodic = Start<tExcMelodicDictation>(nullptr);
  // Each question makes exactly one force request for showing the first tone; it is forced only
  // for a single tone, and the forced value is false every time.
  for (const auto& [tones, forced] : {std::pair{1, true}, std::pair{2, false}, std::pair{3, false}}) {
    auto setup = MelodySetup(tMelodySource::msGeneratedPitch, tones);
    fExercise->SetCustomExSetup(setup.get());
    fKernel.Forced.clear();
    melodic.NewQuestion();
    ASSERT_EQ(int(QuestionTones().size()), tones);
    ASSERT_EQ(fKernel.Forced.size(), 1u) << tones;
    EXPECT_EQ(fKernel.Forced[0], std::make_tuple(lsShowFirstTone, forced, false)) << tones;
    // A generated question spells its accidentals melodically.
    EXPECT_EQ(List().Key().PreferedAccidentalMethod(), tPreferedAccidentalMethod::pamMelodic);
  }
}

TEST_F(tDictationTest, RhythmDictationClicksTheCountInEvenWithoutMetronome)
{
  auto setup = RhythmSetup();
  auto& rhythm = Start<tExcRhythmDictation>(setup.get());
  tExControlSettings& control = rhythm.ControlSettings();
  // The metronome is off for the question, so any extra percussion clicks can only come from the
  // count-in.
  control.SetChecked(lsPlayQuestionWithMetro, false);
  // The global player's click type is set here because the test kernel does not set it.
  gMidiPlayer->SetMetronomeClickType(tMetronomeClickTypeFileV6::mcAll);  // the kernel's part
  std::vector<size_t> clicks;
  for (const bool countIn : {false, true}) {
    control.SetAvailable(lsPlayCountIn, true);
    control.SetEnabled(lsPlayCountIn, true);
    control.SetChecked(lsPlayCountIn, countIn);
    control.SetCountInBars(1);
    // The same seed before each question gives the same rhythm both times, so the click counts
    // differ only by the count-in.
    OSSetRandSeed(5);
    // Discards percussion output that is already logged before the question plays.
    NoteOns(true);
    rhythm.NewQuestion();
    EXPECT_EQ(rhythm.Flow()->GetHasCountInBar(false), countIn);
    EXPECT_EQ(rhythm.Flow()->QuestionPlayText, gProgStr.Lines(1106));
    fPlayer.RunAll();
    // Counts the percussion note-ons of the whole question, including any clapped rhythm; only the
    // difference between the two passes matters below.
    clicks.push_back(NoteOns(true).size());
    EXPECT_EQ(rhythm.Flow()->IsPlaying(), piNothing);
  }
  // The same rhythm both times: the count-in adds one click per beat of the 4/4 bar.
  EXPECT_EQ(clicks[1], clicks[0] + 4);
}

TEST_F(tDictationTest, WithoutTimeSignatureTheAnswerPlaysToItsLastNoteAndTheQuestionToItsLastBar)
{
  auto setup = MelodySetup(tMelodySource::msGeneratedPitch, 3);
  auto& melodic = Start<tExcMelodicDictation>(setup.get());
  melodic.NewQuestion();
  fPlayer.RunAll();
  // A pitch-only question of three tones has no time signature; the playback rules tested here
  // depend on that.
  ASSERT_EQ(List().TimeSignature().Index(), tTimeSignatureIndex::tsNoTime);
  const std::vector<int> question = QuestionTones();
  ASSERT_EQ(question.size(), 3u);

  // Nothing entered: the user's answer adds nothing to the player.
  NoteOns(false);
  // Button2Function plays the user's answer; with nothing entered it adds no melodic note-ons.
  melodic.Button2Function();
  fPlayer.RunAll();
  EXPECT_TRUE(NoteOns(false).empty());

  // Five notes entered: all five play as the answer; the question still plays its three.
  fMngr.SetPlayTones(false);
  for (int tone : {60, 62, 64, 65, 67})
    Press(tone);
  ASSERT_EQ(List().EditVoice()->Count(), 5);
  NoteOns(false);
  melodic.Button2Function();
  fPlayer.RunAll();
  // All five entered notes play, more than the three in the question, so the answer is not cut to
  // the question's length.
  EXPECT_EQ(NoteOns(false), (std::vector<int>{60, 62, 64, 65, 67}));
  // Repeating the question afterwards plays exactly its own tones again.
  melodic.RepeatQuestion();
  fPlayer.RunAll();
  EXPECT_EQ(NoteOns(false), question);
}

TEST_F(tDictationTest, APitchOnlyMelodyEnteredOnThePianoScores100)
{
  auto setup = MelodySetup(tMelodySource::msGeneratedPitch, 4);
  auto& melodic = Start<tExcMelodicDictation>(setup.get());
  melodic.NewQuestion();
  fPlayer.RunAll();
  EXPECT_FALSE(melodic.Answered());
  // Entering exactly the question's tones; the evaluate button, at index 3 of the button settings,
  // is enabled once the answer is complete.
  for (int tone : QuestionTones())
    Press(tone);
  ASSERT_EQ(List().EditVoice()->Count(), 4);
  EXPECT_EQ(melodic.GUIState().CtrlBtnSettings().ButtonSettings[3].Enabled, true);
  // Button3Function evaluates the answer; a full score counts as correct and makes the manager
  // read-only.
  melodic.Button3Function();
  EXPECT_TRUE(melodic.Answered());
  EXPECT_TRUE(melodic.CorrectAnswer());
  EXPECT_FLOAT_EQ(melodic.Stats().LastResult.Score, 100);
  EXPECT_EQ(melodic.Stats().QuestionsAnswered, 1);
  EXPECT_TRUE(fMngr.IsReadOnly());
  // A correct answer is labelled on its own stave; the question stays hidden.
  EXPECT_FALSE(List().QuestionVoiceFirst()->Visible());
  ASSERT_NE(List().SheetParams().GetStaveLabel(tStaveVoiceType::svtNormal, 0), nullptr);
  // A second evaluation does nothing.
  melodic.Button3Function();
  EXPECT_EQ(melodic.Stats().QuestionsAnswered, 1);
}

// A wrong melody judged as the user judges it (the notes pressed on the piano, then Evaluate):
// the answer shows as it was entered, above the correct one, unsorted, and no internal report
// goes out.
TEST_F(tDictationTest, AWrongMelodyKeepsTheOrderItWasEnteredInAndReportsNothing)
{
  auto setup = MelodySetup(tMelodySource::msGeneratedPitch, 4);
  auto& melodic = Start<tExcMelodicDictation>(setup.get());
  melodic.NewQuestion();
  fPlayer.RunAll();
  // Leaps of a fifth and more: no question of steps up to a major third is this melody.
  const std::vector<int> entered{72, 65, 69, 62};
  // Checks directly that the entered melody differs from the question, whatever the generator
  // produced.
  ASSERT_NE(QuestionTones(), entered);
  // Created before input, so warnings raised while entering and while evaluating both count.
  tWarnCatcher warnings;
  for (int tone : entered)
    Press(tone);
  tVoiceEdit* answer = List().EditVoice();
  ASSERT_EQ(answer->Count(), 4);
  melodic.Button3Function();
  ASSERT_TRUE(melodic.Answered());
  EXPECT_FALSE(melodic.CorrectAnswer());
  EXPECT_TRUE(List().QuestionVoiceFirst()->Visible());
  std::vector<int> shown;
  for (const tNote* note : *answer)
    shown.push_back(note->GetTone());
  EXPECT_EQ(shown, entered);
  // The answer keeps the order it was entered in and is not sorted.
  EXPECT_FALSE(answer->Sorted());
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join(" | ").toStdString();
}

TEST_F(tDictationTest, APitchOnlyMelodyClickedOnTheSolfegeButtonsScores100)
{
  auto setup = MelodySetup(tMelodySource::msGeneratedPitch, 4);
  auto& melodic = Start<tExcMelodicDictation>(setup.get());
  tInstSolfege solfege;
  solfege.show();
  // The keyboard is shown and given an 800-pixel width, so its buttons exist and can be clicked.
  solfege.SetBounds(0, 0, 800, 0);
  solfege.SetInstrumentManager(&fMngr);
  melodic.NewQuestion();
  fPlayer.RunAll();
  // The keyboard fits itself to the question's range on the next refresh.
  fMngr.Refresh(false);
  const tSolfegeSettings settings = List().SolfegeSettings();
  ASSERT_EQ(solfege.ButtonCount(), settings.GetButtonCount());
  for (int tone : QuestionTones()) {
    // Maps the tone to a button using the list's current solfege settings; an index below zero
    // means that no button exists for the tone.
    const int index = solfege.ToneToButtonIndex(settings, tone);
    ASSERT_GE(index, 0) << tone;
    // Each click goes to the button widget itself, so entry follows the same path as a user click.
    QTest::mouseClick(solfege.Button(index), Qt::LeftButton);
  }
  ASSERT_EQ(List().EditVoice()->Count(), 4);
  std::vector<int> entered;
  for (int i = 0; i < List().EditVoice()->Count(); ++i)
    entered.push_back(List().EditVoice()->Items(i)->GetTone());
  EXPECT_EQ(entered, QuestionTones());
  melodic.Button3Function();
  EXPECT_TRUE(melodic.Answered());
  EXPECT_TRUE(melodic.CorrectAnswer());
  EXPECT_FLOAT_EQ(melodic.Stats().LastResult.Score, 100);
}

// A melody high above its key's middle octave (C major, D5..D6), with the key chord and without:
// the key's root, the steps the add-interval keys enter, the solfege keyboard and the movable-do
// names are the same either way, so the melody is entered on the solfege buttons and scores 100.
// (The chord alone stands an octave lower, on the stave.)
TEST_F(tDictationTest, AHighMelodyIsEnteredAndNamedAlikeWithTheKeyChordOnOrOff)
{
  // What one pass records, so the pass without the key chord (index 0) and the pass with it (index
  // 1) can be compared.
  struct tSeen
  {
    std::vector<int> Question;
    int Root = -1;
    int StepIII = -1;
    int FirstButton = -1;
    int LastButton = -1;
    QStringList Names;
  };
  tSeen seen[2];
  for (const bool chord : {false, true}) {
    SCOPED_TRACE(chord ? "key chord on" : "key chord off");
    tSeen& now = seen[chord ? 1 : 0];
    auto setup = MelodySetup(tMelodySource::msGeneratedPitch, 4);
    // Moves the melody range to MIDI 74 to 86, above the setup's usual 60 to 72.
    setup->SetToneRangeCustomLo(74);
    setup->SetToneRangeCustomHi(86);
    setup->SetPlayTonic(chord);
    setup->SetPlayTonicType(tTonicType::tncChord);
    auto& melodic = Start<tExcMelodicDictation>(setup.get());
    tInstSolfege solfege;
    solfege.show();
    solfege.SetBounds(0, 0, 800, 0);
    solfege.SetInstrumentManager(&fMngr);
    // The same question both times. The add-interval key of step III enters its tone, and
    // pressed again takes it out.
    OSSetRandSeed(117);
    melodic.NewQuestion();
    fPlayer.RunAll();
    const tKey& key = List().Key();
    // The key chord shows four tonic tones when it is on and none when it is off.
    ASSERT_EQ(key.TonicTonesShown().Count(), chord ? 4 : 0);
    fMngr.AddInterval(2);
    ASSERT_EQ(List().EditVoice()->Count(), 1);
    now.StepIII = List().EditVoice()->Items(0)->GetTone();
    // The second press of the same key takes its tone out again, so the answer is empty before the
    // melody is entered.
    fMngr.AddInterval(2);
    ASSERT_EQ(List().EditVoice()->Count(), 0);
    now.Question = QuestionTones();
    now.Root = key.ScaleRootMidiTone();
    // Tone naming is global, so the movable-do names are taken and standard naming is restored at
    // once.
    gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnRelativeDo_LaMinor);
    for (const int tone : now.Question)
      now.Names << gTonesNaming().GetToneNameWoctaveMarkings(tone, nullptr, &key, false);
    gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
    fMngr.Refresh(false);
    const tSolfegeSettings settings = List().SolfegeSettings();
    now.FirstButton = settings.GetFirstButtonTone();
    now.LastButton = settings.GetHighestButtonTone();
    for (int tone : now.Question) {
      const int index = solfege.ToneToButtonIndex(settings, tone);
      ASSERT_GE(index, 0) << "no button for " << tone;
      QTest::mouseClick(solfege.Button(index), Qt::LeftButton);
    }
    melodic.Button3Function();
    EXPECT_TRUE(melodic.Answered());
    EXPECT_TRUE(melodic.CorrectAnswer());
    EXPECT_FLOAT_EQ(melodic.Stats().LastResult.Score, 100);
    if (chord) {
      kvScoreTest::ExpectKeyChordOnItsStaves(key.TonicTonesShown(), List().SheetParams().Staves());
    }
    // Each pass frees its exercise, so the second pass starts from a new one.
    fExercise.reset();
  }
  ASSERT_EQ(seen[0].Question, seen[1].Question);
  EXPECT_EQ(seen[1].Root, seen[0].Root);
  // The key's root lies within the octave at or below the first question tone. For example, a
  // first tone of 74 puts the root between 63 and 74, and with key 0 the step-III tone is the root
  // plus 4, so a root of 72 gives 76.
  EXPECT_LE(seen[0].Root, seen[0].Question.front());
  EXPECT_GT(seen[0].Root, seen[0].Question.front() - 12);
  EXPECT_EQ(seen[0].StepIII, seen[0].Root + 4);
  EXPECT_EQ(seen[1].StepIII, seen[0].StepIII);
  EXPECT_EQ(seen[1].FirstButton, seen[0].FirstButton);
  EXPECT_EQ(seen[1].LastButton, seen[0].LastButton);
  EXPECT_EQ(seen[1].Names.join(u' ').toStdString(), seen[0].Names.join(u' ').toStdString());
}

TEST_F(tDictationTest, APitchOnlyMelodyClickedOnThePianoKeysScores100)
{
  auto setup = MelodySetup(tMelodySource::msGeneratedPitch, 4);
  auto& melodic = Start<tExcMelodicDictation>(setup.get());
  // Plain key pictures, no frame: 24 x 200 white keys, 14 x 100 black keys.
  tImagesPiano artwork;
  auto solid = [](int aWidth, int aHeight, QRgb aColor) {
    QImage image(aWidth, aHeight, QImage::Format_ARGB32);
    image.fill(aColor);
    return image;
  };
  artwork.SetImageByType(tPianoImageType::pitWhiteKey, solid(24, 200, 0xFFF0F0F0));
  artwork.SetImageByType(tPianoImageType::pitWhiteKeyDown, solid(24, 200, 0xFFD0D0FF));
  artwork.SetImageByType(tPianoImageType::pitBlackKey, solid(14, 100, 0xFF101010));
  artwork.SetImageByType(tPianoImageType::pitBlackKeyDown, solid(14, 100, 0xFF404080));
  artwork.Loaded();
  tInstPiano& piano = fPiano;
  piano.SetFrames(&artwork);
  melodic.NewQuestion();
  fPlayer.RunAll();
  // 24 * 30 makes the piano 720 pixels wide, room for 30 white keys of 24 pixels.
  piano.SetBounds(0, 0, 24 * 30, 200);
  piano.Resized();
  // The enter event and the move before each click put the piano into the hover state a real
  // pointer would, before the click arrives.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(&piano, &enter);
  // Only the low four bits hold a MIDI channel, so the profile's channel is masked to match the
  // channel field of each message.
  const uint32_t channel = uint32_t(gProfiles->Piano()->Channel()) & 0x0F;
  for (int tone : QuestionTones()) {
    tRect rect;
    ASSERT_TRUE(piano.RectByMidiTone(tone, rect, false)) << tone;
    const QPointF centre((rect.Left + rect.Right) / 2.0, (rect.Top + rect.Bottom) / 2.0);
    QMouseEvent move(QEvent::MouseMove, centre, centre, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&piano, &move);
    fPlayer.System.ClearSent();
    QTest::mouseClick(&piano, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    fPlayer.RunAll();
    // The key sounds on the piano profile's channel: its note-on, then its note-off.
    int on = -1;
    int off = -1;
    const std::vector<uint32_t> sent = fPlayer.System.SentTo("Synth");
    // Finds the first note-on of this tone on the piano channel, then the last note-off after it;
    // a note-on with velocity zero also counts as a note-off.
    for (size_t i = 0; i < sent.size(); ++i) {
      const uint32_t word = sent[i];
      if (int((word >> 8) & 0x7F) != tone || (word & 0x0F) != channel)
        continue;
      const bool noteOn = (word & 0xF0) == 0x90 && ((word >> 16) & 0x7F) > 0;
      const bool noteOff = (word & 0xF0) == 0x80 || ((word & 0xF0) == 0x90 && ((word >> 16) & 0x7F) == 0);
      if (noteOn && on < 0)
        on = int(i);
      if (noteOff && on >= 0)
        off = int(i);
    }
    EXPECT_GE(on, 0) << tone;
    EXPECT_GT(off, on) << tone;
  }
  ASSERT_EQ(List().EditVoice()->Count(), 4);
  std::vector<int> entered;
  for (int i = 0; i < List().EditVoice()->Count(); ++i)
    entered.push_back(List().EditVoice()->Items(i)->GetTone());
  EXPECT_EQ(entered, QuestionTones());
  melodic.Button3Function();
  EXPECT_TRUE(melodic.CorrectAnswer());
  EXPECT_FLOAT_EQ(melodic.Stats().LastResult.Score, 100);
  // fPiano outlives this test body, so it is detached from the local artwork before that artwork
  // is destroyed.
  piano.SetFrames(nullptr);
}

TEST_F(tDictationTest, MelodicCountsOnly100AsCorrectAndShowsAWrongAnswerOnAStaveBelow)
{
  auto setup = MelodySetup(tMelodySource::msGeneratedPitchRhythm, 4);
  auto& melodic = Start<tTestMelodic>(setup.get());
  // Only a full score counts as correct for melodic dictation; a scripted 99 is already wrong.
  for (const auto& [score, correct] : {std::pair{100, true}, std::pair{99, false}}) {
    melodic.NewQuestion();
    // A visible voice further down, which the inserted stave pushes down by one.
    tSystem& staves = List().SheetParams().Staves();
    const int stavesBefore = staves.Count();
    // Adds a visible voice on a new stave at the old stave count. For example, if there was one
    // stave, the lower voice sits on stave 1; a wrong answer inserts the question's stave at 1 and
    // pushes the lower voice to 2.
    staves.AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped);
    auto* lower = new tVoiceStaff(true, vrAccompany, QStringLiteral("lower"));
    List().Add(lower);
    lower->SetStaffDestStave(stavesBefore);
    lower->SetVisible(true);
    tScript::Score = score;
    melodic.EvaluateAnswer();
    EXPECT_EQ(melodic.CorrectAnswer(), correct) << score;
    tVoiceStaff* question = List().QuestionVoiceFirst();
    EXPECT_EQ(question->Visible(), !correct) << score;
    if (correct) {
      EXPECT_EQ(staves.Count(), stavesBefore + 1);
      EXPECT_EQ(lower->StaffDestStave(), stavesBefore);
      // A correct answer adds no stave: only the answer's stave 0 is labelled.
      EXPECT_EQ(List().SheetParams().GetStaveLabel(tStaveVoiceType::svtNormal, 0)->Caption(), gProgStr.Lines(1816));
    } else {
      EXPECT_EQ(staves.Count(), stavesBefore + 2);
      // A wrong answer puts the question on a new stave 1 with the same clef as the answer's
      // stave, and both staves get labels.
      EXPECT_EQ(question->StaffDestStave(), 1);
      EXPECT_EQ(lower->StaffDestStave(), stavesBefore + 1);
      EXPECT_EQ(staves.Items(1)->ClefType(), staves.Items(0)->ClefType());
      EXPECT_EQ(List().SheetParams().GetStaveLabel(tStaveVoiceType::svtNormal, 0)->Caption(), gProgStr.Lines(1815));
      EXPECT_EQ(List().SheetParams().GetStaveLabel(tStaveVoiceType::svtNormal, 1)->Caption(), gProgStr.Lines(1816));
      // The question limits the instruments too after a wrong answer.
      EXPECT_TRUE(question->IncludeInLimited());
    }
  }
}

TEST_F(tDictationTest, AWrongRhythmShowsAClapQuestionOnAPercussionLineAndAPitchedOneWithAGClef)
{
  auto setup = RhythmSetup();
  auto& rhythm = Start<tTestRhythm>(setup.get());
  for (const bool clap : {true, false}) {
    rhythm.NewQuestion();
    tVoiceStaff* question = List().QuestionVoiceFirst();
    // The rhythm question uses the clap profile; the pitched pass switches it to the primary
    // profile and gives every note tone 67.
    ASSERT_EQ(question->MidiProfile(), tVoiceMidiProfile::vmpClap);
    if (!clap) {
      question->SetMidiProfile(tVoiceMidiProfile::vmpPrimary);
      for (tNote* note : *question)
        note->SetTone(67);
    }
    tScript::Score = 40;
    rhythm.EvaluateAnswer();
    EXPECT_FALSE(rhythm.CorrectAnswer());
    EXPECT_FALSE(rhythm.GetCorrectAnswer(List().EditVoice()));
    ASSERT_EQ(question->StaffDestStave(), 1);
    // After a wrong answer, the question's stave 1 takes a percussion-line clef for a clapped
    // question and a G clef for a pitched one.
    EXPECT_EQ(List().SheetParams().Staves().Items(1)->ClefType(), clap ? tClefType::ctPercussionLine : tClefType::ctG);
  }
}

// The view of a wrong answer to a bar of two half notes (the question on a stave below the
// answer): the staff gives the bar the room a 4/4 bar of eighths gets (within a fifth of it), and
// no value less than its least room.
TEST_F(tDictationTest, AWrongAnswersBarOfHalfNotesGetsTheRoomOfABarOfEighths)
{
  auto setup = RhythmSetup();
  // Half notes only, so the bar holds exactly two notes.
  setup->SetSelectedNoteValues(tNoteType::ntNormal, {nvHalf});
  auto& rhythm = Start<tTestRhythm>(setup.get());
  rhythm.NewQuestion();
  tVoiceStaff* question = List().QuestionVoiceFirst();
  ASSERT_EQ(question->Count(), 2);
  ASSERT_EQ(question->Items(0)->NoteValue(), nvHalf);
  tScript::Score = 40;
  rhythm.EvaluateAnswer();
  ASSERT_FALSE(rhythm.CorrectAnswer());
  ASSERT_TRUE(question->Visible());

  const tStaffViewRooms view = ViewRooms(fMngr);
  const double eighths = EighthsBarWidth();
  ASSERT_GT(eighths, 0);
  // Within a fifth means at least 0.8 of the eighths' width; for example, with eighths at 200 the
  // bar needs at least 160.
  EXPECT_GE(view.FirstBarWidth, 0.8 * eighths) << view.FirstBarWidth << " beside " << eighths;
  EXPECT_EQ(view.SpacingFindings, 0) << view.FirstFinding.toStdString();
}

// While a melody is dictated its answer is entered: the answer voice shows its input cursor and
// the staff's triangle marks where the next note goes. Once the answer shows, nothing is entered
// any more: no answer voice shows an input cursor and the staff draws no insertion triangle (nor
// the input cursor); the next question is entered again. After a wrong and a right answer.
TEST_F(tDictationTest, OnceTheAnswerShowsNothingIsEntered)
{
  auto melody = MelodySetup(tMelodySource::msGeneratedPitchRhythm, 4);
  // Counts the answer voices that show their input cursor.
  auto entered = [&] {
    int shown = 0;
    for (tVoiceStaff* voice : List().AnswerVoices())
      if (tVoiceEdit* edit = voice->AsVoiceEdit(); edit != nullptr && edit->GetInputCursorVisible())
        ++shown;
    return shown;
  };
  // How many of the staff's cursors mark an insertion.
  auto staffCursors = [&] {
    tInstStaff staff;
    staff.SetPlayCursorEnabled(true);
    staff.SetInstrumentManager(&fMngr);
    LayOut(staff);
    const tPlacementLog log = staff.RecordPlacements();
    staff.SetInstrumentManager(nullptr);
    int entering = 0;
    for (const tPlacedCursor& cursor : log.Cursors)
      entering += cursor.Entering ? 1 : 0;
    return entering;
  };
  for (const int score : {40, 100}) {
    SCOPED_TRACE(testing::Message() << "score " << score);
    // Each score gets a new exercise from Start, which frees the previous one.
    auto& melodic = Start<tTestMelodic>(melody.get());
    melodic.NewQuestion();
    EXPECT_GT(entered(), 0) << "the open question is not entered";
    EXPECT_GT(staffCursors(), 0) << "the staff marks no insertion while the question is open";
    tScript::Score = score;
    melodic.EvaluateAnswer();
    ASSERT_TRUE(melodic.Answered());
    EXPECT_EQ(entered(), 0) << "an answer voice shows its input cursor after the evaluation";
    EXPECT_EQ(staffCursors(), 0) << "the staff still marks an insertion after the evaluation";
    melodic.NewQuestion();
    EXPECT_GT(entered(), 0) << "the next question is not entered";
    EXPECT_GT(staffCursors(), 0) << "the staff marks no insertion for the next question";
  }
}

TEST_F(tDictationTest, RhythmCorrectnessIsTheStatisticsVerdict)
{
  auto setup = RhythmSetup();
  auto& rhythm = Start<tTestRhythm>(setup.get());
  // The statistics count a score of 90 or more as correct, so 95 is correct and 89 is wrong; the
  // shown answer still needs 100.
  rhythm.Stats().ResultCorrectLevel = 90;
  for (const auto& [score, correct, shown] :
       {std::tuple{100, true, true}, std::tuple{95, true, false}, std::tuple{89, false, false}}) {
    rhythm.NewQuestion();
    tScript::Score = score;
    rhythm.EvaluateAnswer();
    EXPECT_EQ(rhythm.CorrectAnswer(), correct) << score;
    // The shown answer asks for the full score.
    EXPECT_EQ(rhythm.GetCorrectAnswer(List().EditVoice()), shown) << score;
  }
}

TEST_F(tDictationTest, AFailureBeforeTheAnswerIsRecordedLeavesTheQuestionOpen)
{
  auto melody = MelodySetup(tMelodySource::msGeneratedPitchRhythm, 4);
  auto rhythmSetup = RhythmSetup();
  struct tCase
  {
    bool Melodic;
    bool RaiseInEvaluator;
  };
  // Four cases: melodic or rhythm, failing in the evaluator or in the generator's tempo query
  // during evaluation.
  for (const tCase c : {tCase{true, true}, tCase{true, false}, tCase{false, true}, tCase{false, false}}) {
    tExcBase& exercise = c.Melodic ? static_cast<tExcBase&>(Start<tTestMelodic>(melody.get()))
                                   : static_cast<tExcBase&>(Start<tTestRhythm>(rhythmSetup.get()));
    exercise.NewQuestion();
    tScript::RaiseInEvaluator = c.RaiseInEvaluator;
    // Exactly one of the two failures is armed for each case.
    tScript::RaiseInTempo = !c.RaiseInEvaluator;
    {
      // Collects the warnings the failure raises; their count is not checked here.
      tWarnCatcher warnings;
      exercise.EvaluateAnswer();
    }
    EXPECT_FALSE(exercise.Answered()) << c.Melodic << c.RaiseInEvaluator;
    EXPECT_EQ(exercise.Stats().QuestionsAnswered, 0);
    // After the failure the question stays open: nothing is recorded, and the evaluate button
    // stays enabled.
    EXPECT_TRUE(exercise.GUIState().CtrlBtnSettings().ButtonSettings[3].Enabled);
    tScript::Reset();
    // With the script reset, the same question evaluates normally and counts once.
    exercise.EvaluateAnswer();
    EXPECT_TRUE(exercise.Answered());
    EXPECT_EQ(exercise.Stats().QuestionsAnswered, 1);
  }
}

TEST_F(tDictationTest, TheQueuedEvaluationRunsOnlyForTheSameOpenQuestionOfALiveExercise)
{
  auto setup = MelodySetup(tMelodySource::msGeneratedPitch, 2);
  {
    // With per-question evaluation on, the last tone evaluates at once.
    auto& melodic = Start<tExcMelodicDictation>(setup.get());
    // Automatic evaluation by tone count, with evaluation of each question left as it is by
    // default: the second tone evaluates at once.
    melodic.ControlSettings().SetAutoEvaluateType(tAutoAnswerFileV6::aaToneCount);
    melodic.NewQuestion();
    fPlayer.RunAll();
    const std::vector<int> tones = QuestionTones();
    Press(tones[0]);
    EXPECT_FALSE(melodic.Answered());
    Press(tones[1]);
    EXPECT_TRUE(melodic.Answered());
    EXPECT_TRUE(melodic.CorrectAnswer());
  }
  // 0: runs; 1: a new question came first; 2: the exercise was unselected; 3: it was freed.
  for (int variant = 0; variant < 4; ++variant) {
    auto& melodic = Start<tExcMelodicDictation>(setup.get());
    tExControlSettings& control = melodic.ControlSettings();
    // With evaluation of each question disabled and unchecked, the last tone only queues the
    // evaluation; it runs when the event loop processes it.
    control.SetEnabled(lsShowEvalEachQuestion, false);
    control.SetChecked(lsShowEvalEachQuestion, false);
    control.SetAutoEvaluateType(tAutoAnswerFileV6::aaToneCount);
    melodic.NewQuestion();
    fPlayer.RunAll();
    for (int tone : QuestionTones())
      Press(tone);
    EXPECT_FALSE(melodic.Answered()) << variant;  // queued, not run
    if (variant == 1)
      melodic.NewQuestion();
    if (variant == 2)
      melodic.SetExerciseState(esNotSelected);
    if (variant == 3)
      fExercise.reset();
    // Runs the queued evaluation. Only variant 0 still has the same question open in a selected,
    // living exercise.
    QCoreApplication::processEvents();
    // In variant 3 melodic refers to the freed exercise, so it is not read.
    if (variant == 3)
      continue;
    EXPECT_EQ(melodic.Answered(), variant == 0) << variant;
    EXPECT_EQ(melodic.Stats().QuestionsAnswered, variant == 0 ? 1 : 0) << variant;
  }
}

TEST_F(tDictationTest, ToneNameListsFromSeventyCharactersAreShownWithoutTheFrame)
{
  auto setup = MelodySetup(tMelodySource::msGeneratedPitch, 3);
  auto& melodic = Start<tExcMelodicDictation>(setup.get());
  melodic.NewQuestion();
  tVoiceEdit* edit = List().EditVoice();
  // Each name is one letter ("C") and the separator three spaces: n notes give 4n - 3 characters.
  fMngr.SetPlayTones(false);
  // 18 notes of one character each give 4 * 18 - 3 = 69 characters; a list of that length is shown
  // inside the format of Lines(269).
  for (int i = 0; i < 18; ++i)
    Press(60);
  QString names = edit->GetToneNameList();
  ASSERT_EQ(names.length(), 69);
  EXPECT_EQ(melodic.GetSelectedToneNameList(), OSFormat(gProgStr.Lines(269), {names}));
  // The next question: a name of two characters first makes it 70.
  melodic.NewQuestion();
  edit = List().EditVoice();
  // One two-character name and 17 single-character names make 18 notes with 19 characters plus 17
  // separators of 3, which is 70 characters; from that length the list is shown bare.
  Press(61);
  for (int i = 0; i < 17; ++i)
    Press(60);
  names = edit->GetToneNameList();
  ASSERT_EQ(names.length(), 70);
  EXPECT_EQ(melodic.GetSelectedToneNameList(), names);
}

TEST_F(tDictationTest, ARhythmOfQuartersEnteredThroughTheManagerScores100)
{
  auto setup = RhythmSetup();
  // Quarters only, so the 4/4 question bar holds exactly four notes.
  setup->SetSelectedNoteValues(tNoteType::ntNormal, {nvQuarter});
  auto& rhythm = Start<tExcRhythmDictation>(setup.get());
  rhythm.NewQuestion();
  fPlayer.RunAll();
  ASSERT_EQ(QuestionTones().size(), 4u);
  auto* answer = dynamic_cast<tVoiceEditRhythm*>(List().EditVoice());
  ASSERT_NE(answer, nullptr);
  fMngr.SetPlayTones(false);
  // The answer bar holds grayed rests: each beat is entered and the cursor moved on.
  for (int i = 0; i < 4; ++i) {
    Press(60);
    fMngr.MoveInputCursor(&fPiano, 1, false, false);
  }
  int notes = 0;
  for (tNote* note : *answer)
    notes += note->IsRest() ? 0 : 1;
  EXPECT_EQ(notes, 4);
  rhythm.Button3Function();
  EXPECT_TRUE(rhythm.Answered());
  EXPECT_FLOAT_EQ(rhythm.Stats().LastResult.Score, 100);
  EXPECT_TRUE(rhythm.CorrectAnswer());
  // A full score is both correct and shown as the correct answer, and the question stays hidden.
  EXPECT_TRUE(rhythm.GetCorrectAnswer(answer));
  EXPECT_FALSE(List().QuestionVoiceFirst()->Visible());
}

TEST_F(tDictationTest, StoppingTheAnswerPlaybackHeedsOnlyTheRegisteredManager)
{
  auto setup = MelodySetup(tMelodySource::msGeneratedPitch, 3);
  auto& melodic = Start<tExcMelodicDictation>(setup.get());
  melodic.NewQuestion();
  fPlayer.RunAll();
  fMngr.SetPlayTones(false);
  // One entered note gives the answer something to play, so the flow enters user-answer playback.
  Press(60);
  melodic.Button2Function();
  ASSERT_EQ(melodic.Flow()->IsPlaying(), piUserAnswer);
  tMngrTimedCursor other;
  {
    tWarnCatcher warnings;
    // An event from a manager the exercise was not given is ignored, with a warning, and playback
    // continues.
    melodic.ManagerEvent(&other, tManagerEvent::meStopPlaybackAnswer, {}, 0);
    EXPECT_TRUE(warnings.Contains(QStringLiteral("Received an event from unregistered manager")));
  }
  EXPECT_EQ(melodic.Flow()->IsPlaying(), piUserAnswer);
  // The same event from the registered manager stops the playback.
  melodic.ManagerEvent(&fMngr, tManagerEvent::meStopPlaybackAnswer, {}, 0);
  EXPECT_EQ(melodic.Flow()->IsPlaying(), piNothing);
}

// Passages from a real score database in the temporary folder.
class tDictationScoreLibTest : public tDictationTest
{
protected:
  void SetUp() override
  {
    tDictationTest::SetUp();
    // The database lives in the player's root folder; the default author is set before the library
    // is opened.
    fLib.SetPath(fPlayer.Root.FilePath("songdatabase.db"));
    fLib.SetDefaultAuthor(QStringLiteral("Teacher"));
    ASSERT_TRUE(fLib.Open(false));
  }
  void TearDown() override
  {
    fLib.Close(false);
    tDictationTest::TearDown();
  }
  // A 4/4 score of quarter notes in the key, alone in the library; a setup referring to it.
  std::unique_ptr<tMelodyExSetup> SetupWithScore(int aKey, const std::vector<int>& aTones)
  {
    // Closing, deleting the file and reopening leaves an empty library, so the written score is
    // its only one.
    fLib.Close(false);
    QFile::remove(fPlayer.Root.FilePath("songdatabase.db"));
    EXPECT_TRUE(fLib.Open(false));
    tVoiceListEdit edit(true);
    edit.Key().SetSignature(aKey);
    edit.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    edit.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    tVoiceStaff* melody = kvScoreTest::AddVoice(edit, tVoiceRole::vrNone, 0, "melody");
    for (int tone : aTones)
      kvScoreTest::Append(*melody, tone, nvQuarter);
    auto score = fLib.CreateNewScore();
    score->SetTitle(QStringLiteral("tune"));
    score->AssignVoiceList(&edit);
    // The pointer is released from the unique_ptr and handed to WriteScore.
    EXPECT_TRUE(fLib.WriteScore(score.release(), true));
    // Closing and reopening makes the setup read the score back from the database file.
    fLib.Close(false);
    EXPECT_TRUE(fLib.Open(false));
    auto setup = tMelodyExSetup::Create(excMelodyDict);
    setup->SetMelodySource(tMelodySource::msScoreLibrary);
    // Refers to every score in the library, which here means only the one written above.
    setup->ScoreReferenceList().AddScoresFromList(fLib.ScoreList());
    EXPECT_TRUE(setup->ScoreReferenceList().PopulateScores(fLib));
    return setup;
  }
  tSQLiteScoreLib fLib;
};

TEST_F(tDictationScoreLibTest, APassageOfAScoreWithoutKeySignatureSpellsItsOwnAccidentals)
{
  for (const auto& [key, method] :
       {std::pair{0, tPreferedAccidentalMethod::pamCustom}, std::pair{2, tPreferedAccidentalMethod::pamMelodic}}) {
    // The passage's chromatic tones need accidentals; with key 0 the spelling method is custom,
    // and with key 2 it is melodic.
    auto setup = SetupWithScore(key, {60, 61, 63, 66, 67, 68, 70, 72});
    auto& melodic = Start<tExcMelodicDictation>(setup.get());
    melodic.NewQuestion();
    ASSERT_FALSE(QuestionTones().empty()) << key;
    EXPECT_EQ(List().Key().PreferedAccidentalMethod(), method) << key;
    // Every note type can be entered in a passage.
    EXPECT_EQ(List().EditVoice()->AllowedTools().NoteTypes().Count(), 5);
  }
}

}  // namespace
