// The exercise setup view models on the kernel with a local login user and the real exercises:
// binding setups, the tempo that follows the time signature, what Begin decides, and the sound
// examples as the MIDI player sends them.
#include "kernel/kvKernelTestEnv.h"

#include "screens/setup/uVMExSetup.h"

#include "controls/uHelpHints.h"
#include "kvUserFileWrites.h"
#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"
#include "support/kvWarnCatcher.h"
#include "library/uScoreLibrary.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "theory/uNote_PlayType.h"
#include "theory/uToneLibrary.h"
#include "courses/uCourseIconAssets.h"
#include "support/kvProgStrLines.h"
#include "theory/uToneLibrary_Definitions.h"
#include "users/uEnumString.h"

#include <algorithm>
#include <set>

namespace {

using enum tTimeSignatureIndex;
using enum tExSetupSettingID;

class tVMExSetupTest : public kvKernelTest::tKernelTest
{
protected:
  // Selects the exercise in custom mode (no course), paused on its setup.
  tExcBase& SelectCustom(tExerciseID aExercise)
  {
    fKernel->SetMode(0, true, true);
    Mode().SetExSetupSource(tExSetupSource::ceCustomized);
    fKernel->SetMode(Ord(aExercise), true, false);
    EXPECT_NE(Exercises().Selected(), nullptr);
    if (!Exercises().Selected()->ExerciseSetup())
      fKernel->ApplySelectedExSetupPreset();
    return *Exercises().Selected();
  }

  // Runs the player's timer on the fake clock and gives every note-on as (milliseconds since the
  // first, key).
  std::vector<std::pair<int, int>> PlayedNotes()
  {
    std::vector<std::pair<int, int>> notes;
    size_t seen = 0;
    uint32_t due = 0;
    int64_t first = -1;
    tTimerThread& timer = fPlayer->Player->BufferPlayer()->TimerThread();
    auto collect = [&] {
      const auto words = fPlayer->System.SentTo("Synth");
      for (; seen < words.size(); ++seen) {
        const uint32_t word = words[seen];
        if ((word & 0xF0) == 0x90 && ((word >> 16) & 0x7F) > 0) {
          const int64_t now = fPlayer->Clock.TickCount();
          if (first < 0)
            first = now;
          notes.emplace_back(int(now - first), int((word >> 8) & 0x7F));
        }
      }
    };
    for (int guard = 0; guard < 10000 && timer.PeekNext(due); ++guard) {
      if (TickDiff(due, fPlayer->Clock.TickCount()) > 0)
        fPlayer->Clock.Set(due);
      timer.RunNext();
      collect();
      QCoreApplication::processEvents();
    }
    collect();
    fPlayer->System.ClearSent();
    return notes;
  }
  static std::vector<int> Keys(const std::vector<std::pair<int, int>>& aNotes)
  {
    std::vector<int> keys;
    for (const auto& n : aNotes)
      keys.push_back(n.second);
    return keys;
  }

  tVMExSetupMain fMain;
};

TEST_F(tVMExSetupTest, TheFixedTempoFollowsTheBeatUnitAndSwingNeedsSimpleMeters)
{
  struct tCase
  {
    const char* Name;
    int Tempo;
    tTimeSignatureIndexSet From, To;
    int Expected;
  };
  const std::vector<tCase> cases{
      {"4/4 to 6/8 doubles", 90, {ts4_4}, {ts6_8}, 180},
      {"6/8 to 3/4 halves", 90, {ts6_8}, {ts3_4}, 45},
      {"3/8 to 3/4 from 45: 22.5 to even", 45, {ts3_8}, {ts3_4}, 22},
      {"to several: unchanged", 90, {ts4_4}, {ts3_4, ts4_4}, 90},
      {"from several: unchanged", 90, {ts3_4, ts4_4}, {ts6_8}, 90},
  };
  auto setup = tExSetupBase::CreateType(tExerciseID::excRhythmImit);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    setup->AsScoreLib()->SetTimeSignatures(c.From);
    setup->AsScoreLib()->SetTempoFixed(c.Tempo);
    ASSERT_TRUE(fMain.PrepareToShow(setup.get(), tExSetupShowMode::exmCustomView));
    tVMExSetupRhythm& vm = fMain.VMExSetupRhythm();
    vm.TimeSignatureSelection().SetSelectedSet(c.To);
    vm.TimeSignatureSelectionChanged(nullptr);
    EXPECT_EQ(vm.ExSetupScoreLib()->TempoFixed(), c.Expected);
    EXPECT_EQ(vm.ExSetupScoreLib()->TimeSignatures(), c.To);
  }

  // 6/8 switches both swings off; 3/4 alone keeps them.
  tVMExSetupRhythm& vm = fMain.VMExSetupRhythm();
  for (auto [ts, swing] : {std::pair{ts3_4, true}, std::pair{ts6_8, false}}) {
    vm.ExSetupScoreLib()->SetSwing8th(true);
    vm.ExSetupScoreLib()->SetSwing16th(true);
    vm.TimeSignatureSelection().ItemClicked(vm.TimeSignatureSelection().GetTimeSignatureItem(ts), true);
    EXPECT_EQ(vm.ExSetupScoreLib()->Swing8th(), swing);
    EXPECT_EQ(vm.ExSetupScoreLib()->Swing16th(), swing);
    EXPECT_EQ(vm.AllowSwing(), swing);
  }
  // The note values follow the bar: 6/8 has no whole note.
  EXPECT_FALSE(
      vm.NoteValueSelection().GetNoteValueList(tNoteType::ntNormal)->GetNoteValueItem(tNoteValue::nvWhole)->Enabled());
}

TEST_F(tVMExSetupTest, BindingCopiesForCustomModesAndEditsInPlaceForTheCourseEditor)
{
  EXPECT_EQ(fMain.ActiveVMExSetup(), nullptr);
  auto chord = tExSetupBase::CreateType(tExerciseID::excIntvalId);
  ASSERT_TRUE(fMain.PrepareToShow(chord.get(), tExSetupShowMode::exmCustomNew));
  tVMExSetupBase* vm = fMain.ActiveVMExSetup();
  ASSERT_EQ(vm, &fMain.VMExSetupChord());
  EXPECT_TRUE(vm->OwnsExerciseSetup());
  EXPECT_NE(vm->ExerciseSetup(), chord.get());
  EXPECT_TRUE(vm->ExerciseSetup()->IsEqual(*chord));
  tExSetupBase* copy = vm->ExerciseSetup();

  // Same exercise again: the owned copy is reused and overwritten.
  chord->SetSettingInteger(ecsQuestionCount, 7);
  fMain.PrepareToShow(chord.get(), tExSetupShowMode::exmCustomView);
  EXPECT_EQ(vm->ExerciseSetup(), copy);
  EXPECT_EQ(vm->ExerciseSetup()->GetSettingInteger(ecsQuestionCount), 7);

  // A rhythm setup leaves the chord copy in place.
  auto rhythm = tExSetupBase::CreateType(tExerciseID::excRhythmRead);
  fMain.PrepareToShow(rhythm.get(), tExSetupShowMode::exmCustomView);
  EXPECT_EQ(fMain.ActiveExSetupType(), tExerciseSetupType::xstRhythm);
  EXPECT_EQ(fMain.VMExSetupChord().ExerciseSetup(), copy);

  // The course editor edits the lesson's own setup.
  fMain.PrepareToShow(chord.get(), tExSetupShowMode::exmCourseEditor);
  EXPECT_EQ(vm->ExerciseSetup(), chord.get());
  EXPECT_FALSE(vm->OwnsExerciseSetup());

  // In course mode the screen is not shown, but the kind is already the new one.
  fKernel->SetInCourseMode(true);
  auto melody = tExSetupBase::CreateType(tExerciseID::excMelodyDict);
  EXPECT_FALSE(fMain.PrepareToShow(melody.get(), tExSetupShowMode::exmCustomNew));
  EXPECT_EQ(fMain.ActiveExSetupType(), tExerciseSetupType::xstMelody);
  EXPECT_EQ(fMain.VMExSetupMelody().ExerciseSetup(), nullptr);
  fKernel->SetInCourseMode(false);
}

TEST_F(tVMExSetupTest, BeginDecidesFromTheShowModeTheSetupAndTheScoreList)
{
  tExcBase& ex = SelectCustom(tExerciseID::excRhythmImit);
  ASSERT_NE(ex.ExerciseSetup(), nullptr);
  bool changed = true;

  // Unchanged in the view mode: nothing to reset.
  ex.ExerciseSetup()->AsScoreLib()->SetMelodySource(tMelodySource::msGeneratedRhythm);
  ASSERT_TRUE(fMain.PrepareToShow(ex.ExerciseSetup(), tExSetupShowMode::exmCustomView));
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
  EXPECT_EQ(fMain.BeginClicked(changed), tExSetupCanClose::excOkToClose);
  EXPECT_FALSE(changed);

  // A new custom exercise counts as changed even so.
  fMain.PrepareToShow(ex.ExerciseSetup(), tExSetupShowMode::exmCustomNew);
  EXPECT_EQ(fMain.BeginClicked(changed), tExSetupCanClose::excOkToClose);
  EXPECT_TRUE(changed);

  // An empty score list: no scores, not changed, the exercise stays paused; the course mode is
  // switched all the same.
  ASSERT_TRUE(Mode().SetExSetupSourceCourse(tSetModuleAndLessonMode::smmBegin, ex.ExerciseID(), 0, 0, false));
  fMain.PrepareToShow(ex.ExerciseSetup(), tExSetupShowMode::exmCustomNew);
  tScoreLibExSetup* edited = fMain.VMExSetupRhythm().ExSetupScoreLib();
  edited->SetMelodySource(tMelodySource::msScoreLibrary);
  edited->ScoreReferenceList().Clear();
  changed = true;
  kvScreensTest::AgeUserFiles();
  EXPECT_EQ(fMain.BeginClicked(changed), tExSetupCanClose::excNoScores);
  EXPECT_FALSE(changed);
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
  EXPECT_FALSE(Mode().SetExSetupSourceCustomized(tSetModuleAndLessonMode::smmBegin, ex.ExerciseID()));
  // The switch of the course mode saved the user; a Begin that switches nothing saves nothing.
  EXPECT_GE(kvScreensTest::UserFilesWritten(), 1);
  kvScreensTest::AgeUserFiles();
  fMain.BeginClicked(changed);
  EXPECT_EQ(kvScreensTest::UserFilesWritten(), 0);
}

TEST_F(tVMExSetupTest, ExamplesSoundThroughThePlayer)
{
  fPlayer->System.ClearSent();
  // Two MIDI tones: whole notes at 45 whole notes a minute, 1333 ms apart.
  tVMExSetupMain::PlayMidiTones({60, 67});
  // 45 whole notes a minute (1333 ms each): the second tone starts a whole note (6720 ticks) after
  // the first.
  EXPECT_EQ(fPlayer->Player->GetTempo(true), 45);
  EXPECT_EQ(fPlayer->Player->GetTempo(false), 180);
  std::vector<int32_t> onsAt;
  const tPlayBufferTrack* track = fPlayer->Player->BufferPlayer()->Track(1);
  for (int i = 0; i < track->Count(); ++i)
    if (track->Event(i).DataType == tDataTypes::dtMidi && (track->Event(i).Data & 0xF0) == 0x90 &&
        ((track->Event(i).Data >> 16) & 0x7F) > 0)
      onsAt.push_back(track->Event(i).Position);
  EXPECT_EQ(onsAt, (std::vector<int32_t>{0, 6720}));
  auto notes = PlayedNotes();
  ASSERT_EQ(Keys(notes), (std::vector<int>{60, 67}));

  // An empty definition sends nothing and leaves the player's settings.
  fPlayer->Player->SetMetronome(true);
  fPlayer->Player->SetCallingExerciseID(tExerciseID::excChordId);
  tVMExSetupMain::PlayDefinedTones(tChordDefinitionStatic{}, tToneDefinitionType::tdtChord);
  EXPECT_TRUE(PlayedNotes().empty());
  EXPECT_TRUE(fPlayer->Player->Metronome());
  EXPECT_EQ(fPlayer->Player->CallingExerciseID(), tExerciseID::excChordId);

  // Largest interval examples of a melody setup: n = 5 plays 60 and 69; n = 0 the range's ends.
  auto melody = tExSetupBase::CreateType(tExerciseID::excMelodyDict);
  ASSERT_TRUE(fMain.PrepareToShow(melody.get(), tExSetupShowMode::exmCustomView));
  fMain.ActiveVMExSetup()->PlayExample(ecsLargestInterval, 5);
  EXPECT_EQ(Keys(PlayedNotes()), (std::vector<int>{60, 69}));
  EXPECT_FALSE(fPlayer->Player->Metronome());
  EXPECT_EQ(fPlayer->Player->CallingExerciseID(), tExerciseID::excNone);
  const tPitchRangeFileV6 range = fMain.VMExSetupMelody().ExSetupMelody()->ToneRange();
  fMain.ActiveVMExSetup()->PlayExample(ecsAmbit, 0);
  EXPECT_EQ(Keys(PlayedNotes()), (std::vector<int>{range.Lo, range.Hi}));
  EXPECT_TRUE(fMain.ActiveVMExSetup()->CanPlayExample(ecsPlayTonic, 57));

  // A score-list example outside the list raises and reads nothing.
  fMain.VMExSetupMelody().ExSetupScoreLib()->ScoreReferenceList().Clear();
  EXPECT_THROW(fMain.ActiveVMExSetup()->PlayExample(ecsLibraryQuestionList, 0), std::out_of_range);

  // Chord examples: the closed voicing steps through the variants 1, 2, 3 and back to 1.
  auto chord = tExSetupBase::CreateType(tExerciseID::excChordId);
  ASSERT_TRUE(fMain.PrepareToShow(chord.get(), tExSetupShowMode::exmCustomView));
  tVMExSetupChord& vm = fMain.VMExSetupChord();
  EXPECT_FALSE(vm.CanPlayExample(ecsPlayTonic, 57));
  EXPECT_TRUE(vm.CanPlayExample(ecsPlayTonic, 1));
  tToneDefinitionList* list = vm.ToneDefinitionList();
  ASSERT_NE(list, nullptr);
  int fourTones = -1;
  for (int i = 0; i < list->Count() && fourTones < 0; ++i)
    if (list->GetDefinedByIndexStatic(i).TonesCount == 4)
      fourTones = list->GetDefinedByIndexStatic(i).ChordID;
  ASSERT_GE(fourTones, 0);
  vm.SetAllMultipleChoiceSelected(false);
  vm.ExSetupChord()->SetCheckedID(fourTones, true);
  std::vector<int> variants;
  for (int i = 0; i < 4; ++i) {
    vm.PlayExample(ecsChordVoicing, static_cast<int>(tChordVoicingFileV6::cvClosed));
    variants.push_back(vm.LastChordVariantIndex());
    EXPECT_EQ(PlayedNotes().size(), 4u);
  }
  EXPECT_EQ(variants, (std::vector<int>{1, 2, 3, 1}));

  vm.SetAllMultipleChoiceSelected(true);
  EXPECT_TRUE(vm.AllMultipleChoiceSelected());
  EXPECT_EQ(vm.ExSetupChord()->CheckedIDlist().Count(), list->Count());
}

// A library score of 4/4 bars of quarter notes, one tone per bar and voice (bar n: 48 + n).
std::unique_ptr<tLibScore> BarScore(int aBars, int aVoices, int aTempo)
{
  tVoiceListEdit edit(false);
  edit.TimeSignature().SetIndex(ts4_4);
  edit.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  for (int v = 0; v < aVoices; ++v) {
    auto* voice = new tVoiceStaff(true, v == 0 ? tVoiceRole::vrQuestion : tVoiceRole::vrNone, QStringLiteral("v"));
    edit.Add(voice);
    voice->SetStaffDestStave(0);
    voice->SetVisible(true);
    for (int n = 0; n < aBars * 4; ++n) {
      auto* note = new tNote(48 + n / 4 + 20 * v, 0, -1, tNoteEvaluation::neNotEvaluated);
      note->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
      voice->AddMonophonicNote(note);
    }
  }
  auto score = tLibScore::CreateForCreator("me");
  score->AssignVoiceList(&edit);
  score->SetTempo(aTempo);
  return score;
}

TEST_F(tVMExSetupTest, DefinitionsLeadInsAndScoresReachThePlayer)
{
  fPlayer->System.ClearSent();
  // An interval by id: ascending, then together, whole notes at 140 whole notes a minute.
  auto chord = tExSetupBase::CreateType(tExerciseID::excIntvalId);
  tToneDefinitionList* intervals = chord->AsChord()->ToneDefinitionList();
  ASSERT_NE(intervals, nullptr);
  const tChordDefinitionStatic fifth = intervals->GetDefinedByIndexStatic(7);
  ASSERT_EQ(fifth.TonesCount, 2);
  tVMExSetupMain::PlayDefinedTones(*intervals, fifth.ChordID, nullptr);
  EXPECT_EQ(fPlayer->Player->GetTempo(true), 140);
  const std::vector<int> keys = Keys(PlayedNotes());
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_LT(keys[0], keys[1]);
  EXPECT_EQ(std::set<int>(keys.begin() + 2, keys.end()), std::set<int>(keys.begin(), keys.begin() + 2));

  // A lead-in without tonic tones still plays its count-in bar.
  tVMExSetupMain::PlayLeadIn(tTonicType::tncNone, ts3_4, tScaleMode::roMajor, nullptr);
  EXPECT_FALSE(fPlayer->Player->PlayTonicTones());
  EXPECT_TRUE(fPlayer->Player->IsPlaying());
  EXPECT_TRUE(PlayedNotes().empty());  // no pitched tone, only the count-in
  tVMExSetupMain::PlayLeadIn(tTonicType::tncRootTones, ts4_4, tScaleMode::roMajor, nullptr);
  EXPECT_TRUE(fPlayer->Player->PlayTonicTones());
  EXPECT_FALSE(PlayedNotes().empty());

  // A score reference: its score's tempo with 0, the given one otherwise.
  auto score = BarScore(6, 2, 72);
  auto ref = tLessonScoreReference::CreateFromScore(score.get(), tScoreRefConfigSet{tScoreRefConfig::tsrcAccompanying});
  ref->SetPositionsFullScore();
  tVMExSetupMain::PlayScoreReference(ref.get(), 0);
  EXPECT_EQ(fPlayer->Player->GetTempo(true), 72);
  EXPECT_FALSE(PlayedNotes().empty());
  tVMExSetupMain::PlayScoreReference(ref.get(), 100);
  EXPECT_EQ(fPlayer->Player->GetTempo(true), 100);
  PlayedNotes();

  // Bars 2 to 4 of the score: only those, of every voice, at the score's tempo.
  tVMExSetupMain::PlayScore(score.get(), tMainProfileID::ptPrimary, 2, 4);
  EXPECT_EQ(fPlayer->Player->GetTempo(true), 72);
  std::set<int> tones;
  for (int key : Keys(PlayedNotes()))
    tones.insert(key);
  EXPECT_EQ(tones, (std::set<int>{50, 51, 52, 70, 71, 72}));

  // A reference without its score is reported and plays nothing.
  tWarnCatcher warnings;
  tLessonScoreReference lost(tScoreRefConfigSet{});
  tVMExSetupMain::PlayScoreReference(&lost, 0);
  EXPECT_TRUE(warnings.Contains("tVMExSetupMain.PlayScoreReference: aScoreReference.Score not assigned"));
  EXPECT_TRUE(PlayedNotes().empty());
}

TEST_F(tVMExSetupTest, HintsOfRowsAndTheirMarkers)
{
  tWarnCatcher warnings;
  auto chord = tExSetupBase::CreateType(tExerciseID::excIntvalId);
  ASSERT_TRUE(fMain.PrepareToShow(chord.get(), tExSetupShowMode::exmCustomView));
  tVMExSetupBase& vm = *fMain.ActiveVMExSetup();
  struct tCase
  {
    tExSetupSettingID Setting;
    int Value;
    int Expected;
  };
  for (const tCase& c : std::initializer_list<tCase>{{ecsQuestionCount, -1, 6408},
                                                     {ecsGRPTransposition, -1, 6410},
                                                     {ecsGRPTransposition, 0, 6414},
                                                     {ecsGRPTransposition, 4, 6418},
                                                     {ecsGRPTransposition, 5, 6410},
                                                     {ecsGRPMusicalMaterial, 2, 6405},
                                                     {ecsMultipleChoice, -1, 6462},
                                                     {ecsMultipleChoice, 3, -1},
                                                     {ecsRemove5th, -1, 6475},
                                                     {ecsCustomRangeHi, -1, -1}}) {
    if (c.Expected > 0)
      gProgStr.SetLines(c.Expected, "hint");
    EXPECT_EQ(vm.GetHintProgStr(c.Setting, c.Value), c.Expected) << int(c.Setting) << " " << c.Value;
  }
  EXPECT_EQ(warnings.Messages(),
            QStringList{"tVMExSetupBase.GetHintProgStr: ecsGRPTransposition: Unsupported aEnumValue:5"});
  // A hint whose text is empty in the language is no hint.
  gProgStr.SetLines(6422, "");
  EXPECT_EQ(vm.GetHintProgStr(ecsPitchRange, -1), -1);

  // Consecutive value rows stagger their markers.
  QWidget rows[3];
  for (QWidget& row : rows)
    vm.CheckAddHelpTopicValue(&row, ecsGRPTransposition, 0);
  const int xs[3] = {-80, -60, -80};  // relative x as stored: a fraction of the width times 200
  const int offsets[3] = {1, 0, 1};
  for (int i = 0; i < 3; ++i) {
    const auto topics = tHelpTopics::GetControlTopics(&rows[i]);
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].fPositionOffsetX, xs[i]);
    EXPECT_EQ(topics[0].fPopUpOffsetX, offsets[i]);
  }
}

}  // namespace

TEST_F(tVMExSetupTest, ExecutionRowsScalesAndProgressionsReachThePlayer)
{
  fPlayer->System.ClearSent();
  // A triad's execution rows: up, down, together, and the options of the up and down rows.
  auto chord = tExSetupBase::CreateType(tExerciseID::excChordId);
  ASSERT_TRUE(fMain.PrepareToShow(chord.get(), tExSetupShowMode::exmCustomView));
  tVMExSetupChord& vm = fMain.VMExSetupChord();
  tToneDefinitionList* list = vm.ToneDefinitionList();
  ASSERT_NE(list, nullptr);
  int triad = -1;
  for (int i = 0; i < list->Count() && triad < 0; ++i)
    if (list->GetDefinedByIndexStatic(i).TonesCount == 3)
      triad = list->GetDefinedByIndexStatic(i).ChordID;
  ASSERT_GE(triad, 0);
  vm.SetAllMultipleChoiceSelected(false);
  vm.ExSetupChord()->SetCheckedID(triad, true);
  const auto ascending = [](const std::vector<int>& k) { return k.size() >= 3 && k[0] < k[1] && k[1] < k[2]; };
  const auto descending = [](const std::vector<int>& k) { return k.size() >= 3 && k[0] > k[1] && k[1] > k[2]; };
  using enum tPlayCombinationFileV6;

  vm.PlayExample(ecsExecAsc, 0);
  EXPECT_TRUE(ascending(Keys(PlayedNotes())));
  vm.PlayExample(ecsExecDesc, 0);
  EXPECT_TRUE(descending(Keys(PlayedNotes())));
  vm.PlayExample(ecsExecSimultan, 0);
  const std::vector<std::pair<int, int>> together = PlayedNotes();
  ASSERT_EQ(together.size(), 3u);
  EXPECT_EQ(together.front().first, together.back().first);  // one onset
  vm.PlayExample(ecsExecAscOptions, Ord(poForwHarm));
  const std::vector<int> upThenTogether = Keys(PlayedNotes());
  ASSERT_EQ(upThenTogether.size(), 6u);
  EXPECT_TRUE(ascending(upThenTogether));
  EXPECT_EQ(std::set<int>(upThenTogether.begin() + 3, upThenTogether.end()),
            std::set<int>(upThenTogether.begin(), upThenTogether.begin() + 3));
  vm.PlayExample(ecsExecDescOptions, Ord(poForw));
  const std::vector<int> down = Keys(PlayedNotes());
  EXPECT_EQ(down.size(), 3u);
  EXPECT_TRUE(descending(down));

  // A scale in random order with the root first: the lowest tone always opens.
  auto scale = tExSetupBase::CreateType(tExerciseID::excScaleId);
  ASSERT_TRUE(fMain.PrepareToShow(scale.get(), tExSetupShowMode::exmCustomView));
  tVMExSetupChord& scales = fMain.VMExSetupChord();
  scales.ExSetupChord()->SetOption(tChordExSetupOption::olRandomFirstIsRoot, true);
  for (int round = 0; round < 5; ++round) {
    scales.PlayExample(ecsExecRandom, 0);
    const std::vector<int> keys = Keys(PlayedNotes());
    ASSERT_GE(keys.size(), 5u);
    EXPECT_EQ(keys.front(), *std::min_element(keys.begin(), keys.end())) << round;
  }

  // A progression: through the player's chord progression, the last chord in root position.
  auto progression = tExSetupBase::CreateType(tExerciseID::excChordProg);
  tToneDefinitionList* progressions = progression->AsChord()->ToneDefinitionList();
  ASSERT_NE(progressions, nullptr);
  ASSERT_GT(progressions->Count(), 0);
  const tChordDefinitionStatic def = progressions->GetDefinedByIndexStatic(0);
  ASSERT_GE(def.TonesCount, 2);
  tVMExSetupMain::PlayDefinedTones(*progressions, def.ChordID, nullptr);
  const std::vector<std::pair<int, int>> chords = PlayedNotes();
  ASSERT_FALSE(chords.empty());
  std::set<int> onsets;
  for (const auto& n : chords)
    onsets.insert(n.first);
  EXPECT_EQ(int(onsets.size()), def.TonesCount);
  int lastBass = 127;
  for (const auto& n : chords)
    if (n.first == *onsets.rbegin())
      lastBass = std::min(lastBass, n.second);
  EXPECT_EQ(lastBass % 12, def.Tones[size_t(def.TonesCount - 1)].Tone % 12);
}

TEST_F(tVMExSetupTest, CommonToneDetailAndTheCustomisedCourseIcon)
{
  auto chord = tExSetupBase::CreateType(tExerciseID::excChordProg);
  ASSERT_TRUE(fMain.PrepareToShow(chord.get(), tExSetupShowMode::exmCustomView));
  tVMExSetupChord& vm = fMain.VMExSetupChord();
  // The built-in interval of that size, by its name in the language ("b2", "b3", "3" without one).
  auto names = std::make_unique<tProgStrLines>(std::initializer_list<std::pair<int, const char*>>{
                      {tPredefinedTones::IntervalIDtoStrID(1), "Minor second"},
                      {tPredefinedTones::IntervalIDtoStrID(3), "Minor third"},
                      {tPredefinedTones::IntervalIDtoStrID(4), "Major third"}});
  gPredefinedTones().UpdateLanguageText();
  const struct
  {
    int fSemitones;
    const char* fText;
  } cases[] = {{1, "Minor second"}, {3, "Minor third"}, {4, "Major third"}};
  for (const auto& c : cases) {
    vm.ExSetupChord()->SetSettingInteger(ecsCommonToneDistance, c.fSemitones);
    EXPECT_EQ(vm.GetDetailListSettingStr(ecsCommonTone), QString(c.fText)) << c.fSemitones;
  }
  EXPECT_EQ(vm.GetDetailListSettingStr(ecsCommonToneDistance), tEnumString::ExSetupSettingEnums(
                                                                   ecsCommonToneDistance, 4, false));
  names.reset();
  gPredefinedTones().UpdateLanguageText();

  QImage icon;
  fMain.AssignCourseImageToBitmap(&icon);
  EXPECT_FALSE(icon.isNull());
  QImage expected;
  tCourseIconAssets::AssignCourseImageToBitmap(tCourseCategory::ccCustomized, &expected);
  EXPECT_EQ(icon, expected);
  const std::unique_ptr<QImage> twice = fMain.CreateCourseBitmap(2);
  ASSERT_NE(twice, nullptr);
  const std::unique_ptr<QImage> reference = tCourseIconAssets::CreateCategoryBitmap(tCourseCategory::ccCustomized, 2);
  EXPECT_EQ(*twice, *reference);
  EXPECT_EQ(twice->devicePixelRatio(), 2);
}
