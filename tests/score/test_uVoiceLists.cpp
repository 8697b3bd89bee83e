// The score container: attaching voices, copying, counting and lookup, roles, selection and the
// helpers on voice arrays.

#include "score/kvVoiceListBuilders.h"
#include "score/kvVoiceShapes.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote_PlayType.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kvScoreTest;
using enum tNoteValue;
using enum tVoiceRole;

// Each test gets an owning score in 4/4 with two staves and a warning catcher; several tests read
// the warnings it collects with Contains.
class tVoiceListTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Screen scale is a global setting, so each test sets it again rather than relying on a value
    // left by another test.
    SetScreenScale(1.0);
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    // Stave 0 has a G clef and stave 1 an F clef; AddVoice's optional third argument picks one of
    // them, as the bass voices below do with 1.
    fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fScore.SheetParams().Staves().AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped);
  }

  // The true flag makes this score own the voices added to it and attach them to its staves, key
  // and time; the plain lists below pass false.
  tVoiceListStaff fScore{true, 0};
  tWarnCatcher fWarnings;
};

// ---- life cycle ----

TEST_F(tVoiceListTest, NewScoreSelectsIndexZeroBeforeItHoldsAVoice)
{
  EXPECT_EQ(fScore.SelectedVoiceIndex(), 0);
  // With index 0 but no voice, the selected voice comes back null and a warning with the index and
  // a count of 0 is logged.
  EXPECT_EQ(fScore.SelectedVoice(), nullptr);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListStaff.GetSelectedVoice: lIndex:0 Count:0"));
  // The first voice added becomes the selected voice because the index is already 0.
  tVoiceStaff* voice = AddVoice(fScore, vrQuestion);
  EXPECT_EQ(fScore.SelectedVoice(), voice);
  // Defaults of a new score: bar -1 playing, grayed rests shown, a harmonic play choice with
  // melodic articulation, and no tone range limit.
  EXPECT_EQ(fScore.BarPlaying(), -1);
  EXPECT_TRUE(fScore.ShowGrayedRests());
  EXPECT_EQ(fScore.Playtype().PlayChoice(), tPlayMethodFileV6::pcHarmonic);
  EXPECT_EQ(fScore.Playtype().NoteArticulation(), tNoteArticulationFileV6::naMelodic);
  EXPECT_FALSE(fScore.ToneRangeLimits().IsSet());
}

TEST_F(tVoiceListTest, AddedVoicesShareTheScoresStavesKeyAndTime)
{
  // Set before the voice is added, so the checks below show that Add passes swing and pickup-rest
  // settings on to the new voice.
  fScore.SetSwingOptions(true, true);
  fScore.SetShowPickupRests(true);
  tVoiceStaff* voice = AddVoice(fScore, vrNone);
  // These are pointer comparisons: the voice refers to the score's own staves, key and time
  // signature objects.
  EXPECT_EQ(voice->System(), &fScore.SheetParams().Staves());
  EXPECT_EQ(voice->Key(), &fScore.Key());
  EXPECT_EQ(voice->TimeSignature(), &fScore.TimeSignature());
  EXPECT_TRUE(voice->Swing8th());
  EXPECT_TRUE(voice->Swing16th());
  EXPECT_TRUE(voice->ShowPickupRests());

  // A plain list holds the voice without taking it over from its score.
  tVoiceListStaff view(false, 5);
  view.Add(voice);
  EXPECT_EQ(voice->Key(), &fScore.Key());
  // Taken out again so the view no longer holds the voice once the test ends.
  view.Extract(voice);
  // A voice that belongs to no score is attached even by a plain list.
  tVoiceStaff loose(true, vrNone, QStringLiteral("loose"));
  view.Add(&loose);
  // The loose voice now points at the view's key, not the fixture score's key.
  EXPECT_EQ(loose.Key(), &view.Key());
  view.Extract(&loose);
}

TEST_F(tVoiceListTest, LeadSheetVoiceFollowsAddingAndRemoving)
{
  // AddChordVoice adds the chord voice followed by its harmony voice, so the harmony ends up at
  // Items(1) here.
  auto* chords = AddChordVoice<tVoiceChordLeadSheet>(fScore, vrNone);
  EXPECT_EQ(fScore.LeadSheetVoice(), chords);
  tVoiceStaff* harmony = fScore.Items(1);
  // Extracting leaves the reference alone; removing the voice clears it.
  ASSERT_EQ(fScore.Extract(chords), chords);
  EXPECT_EQ(fScore.LeadSheetVoice(), chords);
  fScore.Add(chords);
  // After the extract, the harmony voice moves to index 0 and the re-added chords land at 1, which
  // is the index Remove returns.
  EXPECT_EQ(fScore.Remove(chords), 1);
  EXPECT_EQ(fScore.LeadSheetVoice(), nullptr);
  // The harmony voice has to be removed on its own, and then the score is empty.
  fScore.Remove(harmony);
  EXPECT_EQ(fScore.Count(), 0);
}

TEST_F(tVoiceListTest, RemovingAVoiceRemovesItsAddOnItems)
{
  tVoiceStaff* a = AddVoice(fScore, vrQuestion);
  tVoiceStaff* b = AddVoice(fScore, vrAnswer);
  tVoiceStaff* c = AddVoice(fScore, vrResult);
  for (tVoiceStaff* voice : {a, b, c})
    fScore.GenericItemList().AddRelatedItemType(voice, tVoiceGenericItemType::vgtClapList);

  // Deleting voice a at index 0 also drops its clap item, so the three items go down to 2.
  fScore.Delete(0);
  EXPECT_EQ(fScore.GenericItemList().Count(), 2);
  // Extracting b also drops b's item, although b itself is handed back and not destroyed.
  ASSERT_EQ(fScore.Extract(b), b);
  EXPECT_EQ(fScore.GenericItemList().Count(), 1);
  // c is now at index 0, and Remove returns that index.
  EXPECT_EQ(fScore.Remove(c), 0);
  EXPECT_EQ(fScore.GenericItemList().Count(), 0);
  // b is no longer in the list, so Remove reports -1; the test then deletes b itself because the
  // extracted voice is no longer owned by the score.
  EXPECT_EQ(fScore.Remove(b), -1);
  delete b;
  // Deleting from an empty score throws std::out_of_range rather than returning a code.
  EXPECT_THROW(fScore.Delete(0), std::out_of_range);
}

TEST_F(tVoiceListTest, ClearEmptiesTheScoreButKeepsTheKeysRoot)
{
  tVoiceStaff* voice = AddVoice(fScore, vrQuestion);
  Append(*voice, 67, nvWhole);
  fScore.GenericItemList().AddRelatedItemType(voice, tVoiceGenericItemType::vgtPitchList);
  // Selecting the same index twice changes nothing, so going through -1 first makes the selection
  // of voice 0 set the key root from its note.
  fScore.SetSelectedVoiceIndex(-1);
  fScore.SetSelectedVoiceIndex(0);
  const int root = fScore.Key().ScaleRootMidiTone();
  ASSERT_GT(root, 0);

  // A limited voice of another score that is gone by then is left alone.
  auto other = std::make_unique<tVoiceStaff>(true, vrNone, QStringLiteral("other"));
  fScore.SetLimitedVoice(other.get());
  other.reset();

  // Clear removes the voices and generic items and resets the selection to -1, but leaves the key
  // root that the selection set.
  fScore.Clear();
  EXPECT_EQ(fScore.Count(), 0);
  EXPECT_EQ(fScore.SelectedVoiceIndex(), -1);
  EXPECT_EQ(fScore.GenericItemList().Count(), 0);
  EXPECT_EQ(fScore.Key().ScaleRootMidiTone(), root);
}

// ---- copying ----

TEST_F(tVoiceListTest, CopyBringsEveryChordVoiceItsOwnHarmonyVoice)
{
  // Each of these score settings is checked again on the copy below.
  fScore.Key().SetSignature(2);
  fScore.SetSwingOptions(true, false);
  fScore.SetBarPlaying(3);
  fScore.SetHasSubBarPositions(true);
  fScore.SetAssignMode(tAssignMode::amConvert);
  fScore.SheetParams().SetPageLabel(QStringLiteral("Title"));
  tVoiceStaff* melody = AddVoice(fScore, vrQuestion);
  Append(*melody, 62, nvHalf);
  Append(*melody, 66, nvHalf);
  auto* chords = AddChordVoice<tVoiceChordQuality>(fScore, vrAnswer);
  AppendChord(*chords, 62, tChordQuality::cqMaj, nvWhole);
  // The chord voice sits at index 1, so its harmony voice is at 2 and the result voice added next
  // is at 3.
  tVoiceStaff* sourceHarmony = fScore.Items(2);
  AddVoice(fScore, vrResult);
  // The copy must point its limited voice at its own voice at index 3, not at this one.
  fScore.SetLimitedVoice(fScore.Items(3));
  fScore.SetSelectedVoiceIndex(1);
  auto* claps = static_cast<tVoiceItemClapList*>(
      fScore.GenericItemList().AddRelatedItemType(melody, tVoiceGenericItemType::vgtClapList));
  claps->AddAndLinkClap(0, 0, tAnswerInputMethod::aipKeyboard);

  tVoiceListStaff copy(true, 0);
  // The true argument copies voice contents as well; the structure-only copy at the end passes
  // false.
  copy.AssignVoicelist(&fScore, true);
  ASSERT_EQ(copy.Count(), 4);
  const tVoiceStaff& first = *copy.Items(0);
  // typeid compares the dynamic type, so the copy must keep the plain tVoiceStaff class and not
  // turn it into a subclass.
  EXPECT_EQ(typeid(first), typeid(tVoiceStaff));
  EXPECT_EQ(Shape(*copy.Items(0)), "h62 h66");
  const auto* copiedChords = dynamic_cast<const tVoiceChordQuality*>(copy.Items(1));
  ASSERT_NE(copiedChords, nullptr);
  EXPECT_EQ(copiedChords->VoiceRole(), vrAnswer);
  // The copied chord voice is linked to the copy's own harmony voice at index 2, not to the source
  // harmony.
  EXPECT_EQ(copy.Items(2), copiedChords->HarmonyVoice());
  EXPECT_NE(copy.Items(2), sourceHarmony);
  // The copied harmony voice comes out hidden, as no setting in this test makes it visible.
  EXPECT_FALSE(copy.Items(2)->Visible());
  EXPECT_EQ(copy.LimitedVoice(), copy.Items(3));
  EXPECT_EQ(copy.SelectedVoiceIndex(), 1);
  EXPECT_EQ(copy.Key().Signature(), 2);
  EXPECT_EQ(copy.TimeSignature().Index(), tTimeSignatureIndex::ts4_4);
  EXPECT_EQ(copy.SheetParams().Staves().Count(), 2);
  EXPECT_EQ(copy.SheetParams().PageLabel()->Caption(), QStringLiteral("Title"));
  EXPECT_TRUE(copy.Swing8th());
  EXPECT_EQ(copy.BarPlaying(), 3);
  EXPECT_TRUE(copy.HasSubBarPositions());
  EXPECT_EQ(copy.AssignMode(), tAssignMode::amConvert);
  // Recorded claps are not copied: the copy's melody gets an empty clap item.
  const tVoiceItemClapList* copiedClaps = copy.GenericItemList().GetRelatedClapList(copy.Items(0));
  ASSERT_NE(copiedClaps, nullptr);
  EXPECT_EQ(copiedClaps->UserAnswerListCount(), 0);

  // Without voice contents only the structure is copied.
  tVoiceListStaff structure(true, 0);
  // Without contents the four voices are still made, but they hold no notes and no generic items
  // are created.
  structure.AssignVoicelist(&fScore, false);
  ASSERT_EQ(structure.Count(), 4);
  EXPECT_EQ(structure.Items(0)->Count(), 0);
  EXPECT_EQ(structure.GenericItemList().Count(), 0);
}

TEST_F(tVoiceListTest, RangeCopyTakesAPassageOfEveryVoice)
{
  tVoiceStaff* melody = AddVoice(fScore, vrQuestion);
  // The bass goes on stave 1, so the passage has one voice per stave.
  tVoiceStaff* bass = AddVoice(fScore, vrNone, 1);
  for (int tone : {60, 62, 64, 65})
    Append(*melody, tone, nvWhole);
  for (int tone : {48, 43, 45, 41})
    Append(*bass, tone, nvWhole);

  fScore.Key().SetSignature(-1);
  tVoiceListStaff passage(true, 0);
  // The range runs from the start of bar 1 to a position inside bar 2, with bars counted from 0.
  // With one whole note per bar, that takes the second and third notes of each voice (62 and 64,
  // 43 and 45), which start at bar 0 in the passage.
  passage.AssignRange(&fScore, tNotePosition::Create(1, 0), tNotePosition::Create(2, 6720), tAssignMode::amConvert);
  ASSERT_EQ(passage.Count(), 2);
  // The passage takes the score's settings with it.
  EXPECT_EQ(passage.TimeSignature().Index(), tTimeSignatureIndex::ts4_4);
  EXPECT_EQ(passage.Key().Signature(), -1);
  EXPECT_EQ(Shape(*passage.Items(0), true), "w62@0:0 w64@1:0");
  EXPECT_EQ(Shape(*passage.Items(1), true), "w43@0:0 w45@1:0");
}

TEST_F(tVoiceListTest, UpdateBracketReachesEveryVoice)
{
  // A copy opens its own bracket; the voices it makes inside leave it closed.
  tVoiceListStaff source(true, 0);
  AddVoice(source, vrNone);
  AddChordVoice<tVoiceChordQuality>(source, vrNone);
  // The source holds a plain voice, a chord voice and its harmony voice, so three voices arrive
  // here.
  fScore.AssignVoicelist(&source, true);
  ASSERT_EQ(fScore.Count(), 3);
  for (const tVoiceStaff* voice : fScore)
    EXPECT_EQ(voice->BeginUpdateCount(), 0);
  EXPECT_FALSE(fScore.IsUpdating());

  // BeginUpdate passes on to every voice already in the score, which raises each count to 1.
  fScore.BeginUpdate();
  EXPECT_TRUE(fScore.IsUpdating());
  EXPECT_EQ(fScore.Items(0)->BeginUpdateCount(), 1);
  // A voice added while the bracket is open starts at 0, and EndUpdate then brings the older
  // voices back to 0 as well.
  tVoiceStaff* late = AddVoice(fScore, vrNone);
  EXPECT_EQ(late->BeginUpdateCount(), 0);
  fScore.EndUpdate();
  EXPECT_FALSE(fScore.IsUpdating());
  EXPECT_EQ(fScore.Items(0)->BeginUpdateCount(), 0);
}

// ---- counting and lookup ----

TEST_F(tVoiceListTest, CountsAndLookupsSkipHarmonyVoices)
{
  // Layout: 0 melody, 1 chords, 2 the chords' harmony voice, 3 the hidden voice on stave 1, 4 the
  // bass on stave 1 with two whole notes.
  tVoiceStaff* melody = AddVoice(fScore, vrQuestion);
  auto* chords = AddChordVoice<tVoiceChordProg>(fScore, vrAnswer);
  tVoiceStaff* hidden = AddVoice(fScore, vrAccompany, 1);
  hidden->SetVisible(false);
  tVoiceStaff* bass = AddVoice(fScore, vrNone, 1);
  Append(*bass, 48, nvWhole);
  Append(*bass, 50, nvWhole);

  // Only the melody and the hidden voice match the two roles, and only the melody of these is
  // visible.
  EXPECT_EQ(fScore.CountVoices({vrQuestion, vrAccompany}), 2);
  EXPECT_EQ(fScore.CountVisibleVoices({vrQuestion, vrAccompany}), 1);
  // Real voices leave out the harmony voice at 2; true also counts the hidden voice (4), false
  // does not (3).
  EXPECT_EQ(fScore.CountRealVoices(true), 4);
  EXPECT_EQ(fScore.CountRealVoices(false), 3);
  // The third real voice, counted from 0 as 2, is the hidden voice at list index 3, because the
  // harmony at 2 is skipped; real voice 3 is the bass at 4.
  EXPECT_EQ(fScore.RealVoiceIndex(2), 3);
  EXPECT_EQ(fScore.RealVoices(3), bass);
  // Both flags give the bass rather than the melody at index 0, which holds no notes.
  EXPECT_EQ(fScore.GetVisibleRealVoiceFirst(false), bass);
  EXPECT_EQ(fScore.GetVisibleRealVoiceFirst(true), bass);
  EXPECT_EQ(fScore.GetVoiceFromVoiceId(chords->VoiceId()), chords);
  EXPECT_EQ(fScore.GetVoiceFromVoiceId(-5), nullptr);
  // Index 9 is out of range; for edit voices, the plain melody at 0 gives null while the chord
  // voice at 1 is returned.
  EXPECT_EQ(fScore.GetVoiceIndexVoice(9), nullptr);
  EXPECT_EQ(fScore.GetVoiceIndexEditVoice(0), nullptr);
  EXPECT_EQ(fScore.GetVoiceIndexEditVoice(1), chords);
  EXPECT_TRUE(fScore.ContainsNotes());
  // Two bars come from the bass's two whole notes in 4/4.
  EXPECT_EQ(fScore.BarCount(), 2);
  // On stave 1 only the bass is listed, because the hidden voice at 3 is left out.
  EXPECT_EQ(fScore.GetVisibleVoices(1), (std::vector<int32_t>{4}));
  // The progression shows its harmony voice with it.
  EXPECT_EQ(fScore.GetVisibleVoices(-1), (std::vector<int32_t>{0, 1, 2, 4}));
  // VisibleItems gives a non-owning list, and repeated calls return the same object.
  tVoiceListBase& visible = fScore.VisibleItems();
  EXPECT_EQ(visible.ToArray(), (std::vector<tVoiceStaff*>{melody, chords, fScore.Items(2), bass}));
  EXPECT_FALSE(visible.OwnsObjects());
  EXPECT_EQ(&fScore.VisibleItems(), &visible);

  // Voice 4 and note 1 point to the bass's second note, which starts in bar 1.
  const tVoiceNoteIndex second = tVoiceNoteIndex::Create(4, 1);
  EXPECT_EQ(fScore.GetVoiceNoteIndexNote(second), bass->Items(1));
  EXPECT_EQ(fScore.GetVoiceNoteIndexPosition(second).BarNum, 1);
  EXPECT_EQ(fScore.GetVoiceNoteIndexNote(tVoiceNoteIndex::Create(4, 2)), nullptr);
  // The melody has no note 0, and the position then carries BeatInBar -2.
  EXPECT_EQ(fScore.GetVoiceNoteIndexPosition(tVoiceNoteIndex::Create(0, 0)).BeatInBar, -2);
  EXPECT_FALSE(fScore.GetVoiceNoteIndexSelectedOption(second));
  // The selected option is read through the same voice and note index.
  bass->Items(1)->SetOption(tNoteOption::opSelected, true);
  EXPECT_TRUE(fScore.GetVoiceNoteIndexSelectedOption(second));
  EXPECT_EQ(second.PrintStr(), QStringLiteral("VoiceIndex:  4 NoteIndex:   1 "));
  EXPECT_EQ(melody->Count(), 0);
}

TEST_F(tVoiceListTest, RealVoiceIndexReportsWhatItCannotFind)
{
  tVoiceListStaff score(true, 0);
  // The only voice is a harmony voice, so there is no real voice to find: index 0 gives -1, and 5
  // gives null with a warning that names the count of 1.
  score.Add(new tVoiceHarmony(true, vrHarmony, QStringLiteral("h")));
  EXPECT_EQ(score.RealVoiceIndex(0), -1);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListStaff.RealVoiceIndex: RealVoiceIndex:-1 <> 0"));
  EXPECT_EQ(score.RealVoices(5), nullptr);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListStaff.RealVoiceIndex: RealVoiceIndex:5 Count:1"));
}

TEST_F(tVoiceListTest, VoiceAtStaveTakesRolesAndChordKindsIntoAccount)
{
  tVoiceListQuestion question(false);
  question.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* plain = AddVoice(question, vrNone);
  tVoiceStaff* accompany = AddVoice(question, vrAccompany);
  auto* chords = AddChordVoice<tVoiceChordLeadSheet>(question, vrQuestion);
  chords->SetVisible(true);

  // In the default mode, the plain voice on stave 0 is found without naming a kind.
  EXPECT_EQ(question.GetVoiceAtStave(0, tVoiceClassID::vciNotSet, false), plain);
  // In new voice list mode the same query finds nothing, while naming the lead sheet kind finds
  // the chords, and a true last argument finds the plain voice again.
  question.SetNewVoiceListMode(true);
  EXPECT_EQ(question.GetVoiceAtStave(0, tVoiceClassID::vciNotSet, false), nullptr);
  EXPECT_EQ(question.GetVoiceAtStave(0, tVoiceClassID::vciChordLeadSheet, false), chords);
  EXPECT_EQ(question.GetVoiceAtStave(0, tVoiceClassID::vciNotSet, true), plain);
  EXPECT_EQ(question.GetVoiceAtStave(1, tVoiceClassID::vciNotSet, true), nullptr);
  EXPECT_NE(accompany, nullptr);
}

TEST_F(tVoiceListTest, WhichVoicesCanBeSelected)
{
  tVoiceStaff* plain = AddVoice(fScore, vrNone);
  tVoiceStaff* hidden = AddVoice(fScore, vrNone);
  hidden->SetVisible(false);
  // Each chord voice brings a harmony voice, so the indices are 0 plain, 1 hidden, 2 quality, 3
  // its harmony, 4 progression, 5 its harmony, 6 lead sheet, 7 its harmony.
  auto* quality = AddChordVoice<tVoiceChordQuality>(fScore, vrNone);
  tVoiceStaff* harmony = fScore.Items(3);
  harmony->SetVisible(true);
  auto* progression = AddChordVoice<tVoiceChordProg>(fScore, vrNone);
  auto* leadSheet = AddChordVoice<tVoiceChordLeadSheet>(fScore, vrNone);

  using enum tVoiceClassID;
  // One row per voice and requested kind, with the expected answer; the message after a failed
  // check names the row's class and the kind's number.
  struct tCase
  {
    const tVoiceStaff* Voice;
    tVoiceClassID Kind;
    bool Selectable;
  };
  // A hidden voice and a harmony voice are refused even when visible; a chord voice is accepted
  // only for the kinds listed true, e.g. a lead sheet for chord quality but not for the edit kind.
  for (const tCase c :
       {tCase{plain, vciNotSet, true}, tCase{hidden, vciNotSet, false}, tCase{harmony, vciHarmony, false},
        tCase{quality, vciNotSet, false}, tCase{quality, vciChordQuality, true}, tCase{quality, vciChordProg, false},
        tCase{progression, vciChordQuality, true}, tCase{progression, vciChordProg, true},
        tCase{progression, vciChordLeadSheet, false}, tCase{leadSheet, vciChordLeadSheet, true},
        tCase{leadSheet, vciChordQuality, true}, tCase{leadSheet, vciEdit, false}})
    EXPECT_EQ(fScore.CanVoiceBeSelected(c.Voice, c.Kind), c.Selectable)
        << c.Voice->ClassName().toStdString() << " " << int(Ord(c.Kind));

  // Shifting passes over voices that cannot be selected.
  fScore.SetSelectedVoiceIndex(0);
  // Each expected value starts from the index the previous call left. No other voice is selectable
  // without a kind, so it stays at 0; the progression is the next one for its kind (4); going back
  // for chord quality reaches 2; a step of 5 from 2 ends on the lead sheet at 6.
  EXPECT_EQ(fScore.ShiftSelectedVoiceIndex(1, vciNotSet), 0);
  EXPECT_EQ(fScore.ShiftSelectedVoiceIndex(1, vciChordProg), 4);
  EXPECT_EQ(fScore.ShiftSelectedVoiceIndex(-1, vciChordQuality), 2);
  EXPECT_EQ(fScore.ShiftSelectedVoiceIndex(5, vciChordQuality), 6);
}

// ---- roles ----

TEST_F(tVoiceListTest, SecondVoiceOfASingleRoleIsDemoted)
{
  tVoiceStaff* first = AddVoice(fScore, vrQuestion);
  // A second question voice is reset to vrNone and a warning names the count of voices with the
  // role.
  tVoiceStaff* second = AddVoice(fScore, vrQuestion);
  EXPECT_EQ(fScore.QuestionVoiceFirst(), first);
  EXPECT_EQ(second->VoiceRole(), vrNone);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListStaff.CheckNonMultiVoiceRole: lCount:2 Index:0 VoiceRole:Question"));

  // Several voices may share a role when the score allows it, until it stops allowing it.
  fScore.SetCanHaveMultiVoiceEvaluation(true);
  tVoiceStaff* a = AddVoice(fScore, vrAnswer);
  tVoiceStaff* b = AddVoice(fScore, vrAnswer);
  EXPECT_EQ(fScore.AnswerVoices(), (tStaffVoiceArray{a, b}));
  // Taking the permission back demotes the later answer voice, b, and keeps a.
  fScore.SetCanHaveMultiVoiceEvaluation(false);
  EXPECT_EQ(b->VoiceRole(), vrNone);
  EXPECT_EQ(fScore.AnswerVoices(), (tStaffVoiceArray{a}));
}

TEST_F(tVoiceListTest, RoleQueriesAndSetters)
{
  tVoiceStaff* question = AddVoice(fScore, vrQuestion);
  auto* answer = AddVoice<tVoiceEdit>(fScore, vrAnswer);
  tVoiceStaff* result = AddVoice(fScore, vrResult);

  EXPECT_TRUE(fScore.GetIsQuestionVoice(0));
  EXPECT_TRUE(fScore.GetIsAnswerVoice(1));
  EXPECT_TRUE(fScore.GetIsResultVoice(2));
  // Index 2 holds the result voice, so it matches a set that contains vrResult.
  EXPECT_TRUE(fScore.GetIsVoiceRole(2, tVoiceRoleSet{vrAnswer, vrResult}));
  // Index 3 is past the last of the three voices: false, plus a warning.
  EXPECT_FALSE(fScore.GetIsVoiceRole(3, vrResult));
  EXPECT_TRUE(fWarnings.Contains("tVoiceListStaff.GetIsVoiceRole: out of range Index:3 Count:3"));
  EXPECT_EQ(fScore.EvaluatedVoiceFirst(), answer);
  EXPECT_EQ(fScore.AnswerVoiceFirst(), answer);
  EXPECT_EQ(fScore.ResultVoices(), (tStaffVoiceArray{result}));
  EXPECT_FALSE(fScore.EvaluatedVoiceIsChords());

  fScore.SetSelectedVoiceIndex(2);
  // The question voice is returned even though the result voice at index 2 is the one selected.
  EXPECT_EQ(fScore.QuestionVoiceSelected(), question);

  // A non-owning list, filled in score order with the voices whose role is in the set.
  tVoiceListStaff roles(false, 0);
  EXPECT_TRUE(fScore.GetRolesVoices({vrQuestion, vrResult}, roles));
  EXPECT_EQ(roles.ToArray(), (std::vector<tVoiceStaff*>{question, result}));

  fScore.SetIsVoiceRole(0, vrQuestion, false);
  EXPECT_EQ(question->VoiceRole(), vrNone);
  // The out-of-range index only warns; since voice 0 lost its question role above, no question
  // voice is left.
  fScore.SetIsVoiceRole(7, vrQuestion, true);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListStaff.SetIsVoiceRole: out of range Index:7 Count:3"));
  EXPECT_EQ(fScore.QuestionVoiceFirst(), nullptr);
}

// ---- selection ----

TEST_F(tVoiceListTest, SelectingAVoiceSetsTheKeyRootAndRange)
{
  tVoiceStaff* melody = AddVoice(fScore, vrQuestion);
  Append(*melody, 64, nvQuarter);
  Append(*melody, 67, nvQuarter);
  tVoiceStaff* other = AddVoice(fScore, vrNone);
  Append(*other, 50, nvQuarter);
  // With no selection the key root reads -1.
  fScore.SetSelectedVoiceIndex(-1);
  EXPECT_EQ(fScore.Key().ScaleRootMidiTone(), -1);

  fScore.SetSelectedVoice(melody);
  EXPECT_EQ(fScore.SelectedVoiceIndex(), 0);
  EXPECT_GT(fScore.Key().ScaleRootMidiTone(), 0);
  // The range is taken from the selected voice's notes, 64 to 67.
  EXPECT_EQ(fScore.ToneRangeSub(), (tPitchRangeFileV6{64, 67}));
  EXPECT_TRUE(fScore.IsSelectedVoice(melody));
  EXPECT_FALSE(fScore.IsSelectedVoice(nullptr));

  // Selecting the same index again changes nothing, not even the range.
  Append(*melody, 72, nvQuarter);
  // Index 0 is already selected, so the new 72 does not widen the range.
  fScore.SetSelectedVoiceIndex(0);
  EXPECT_EQ(fScore.ToneRangeSub(), (tPitchRangeFileV6{64, 67}));

  // With two voices, index 2 is refused and the selection stays at 0.
  fScore.SetSelectedVoiceIndex(2);
  EXPECT_EQ(fScore.SelectedVoiceIndex(), 0);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListStaff.SetSelectedVoiceIndex: out of range aIndex:2 Count:2"));

  melody->SetSelectedItemIndex(1);
  EXPECT_TRUE(fScore.SelectedVoiceSelectedItem().IsEqual(tVoiceNoteIndex::Create(0, 1)));
  melody->SetSoloEnabled(true);
  EXPECT_TRUE(fScore.SoloSelectedVoiceEnabled());
  // Clearing the selection gives an index of -1 for both voice and note, and solo reads false.
  fScore.SetSelectedVoice(nullptr);
  EXPECT_TRUE(fScore.SelectedVoiceSelectedItem().IsEqual(tVoiceNoteIndex::Create(-1, -1)));
  EXPECT_FALSE(fScore.SoloSelectedVoiceEnabled());
}

TEST_F(tVoiceListTest, SelectedAnswerVoiceTakesTheRangeOfItsQuestion)
{
  tVoiceStaff* question = AddVoice(fScore, vrQuestion);
  Append(*question, 55, nvWhole);
  Append(*question, 79, nvWhole);
  auto* answer = AddVoice<tVoiceEdit>(fScore, vrAnswer);
  // The link to the question makes the empty answer voice take the question's range, 55 to 79,
  // when selected.
  question->SetRelatedVoices(answer);
  fScore.SetSelectedVoiceIndex(1);
  EXPECT_EQ(fScore.ToneRangeSub(), (tPitchRangeFileV6{55, 79}));
}

// ---- voice arrays ----

TEST_F(tVoiceListTest, VoiceArrayHelpers)
{
  tVoiceStaff* a = AddVoice(fScore, vrNone);
  tVoiceStaff* b = AddVoice(fScore, vrNone);
  tVoiceStaff* empty = AddVoice(fScore, vrNone);
  // A tone of -1 appends a rest. Voice a is rest, 62, 70 in three whole-note bars; voice b is 57
  // and a rest in one bar.
  Append(*a, -1, nvWhole);
  Append(*a, 62, nvWhole);
  Append(*a, 70, nvWhole);
  Append(*b, 57, nvHalf);
  Append(*b, -1, nvHalf);

  // An empty array fails the check even when asking for 0.
  EXPECT_FALSE(StaffVoicesCheckCount({}, 0, tNotesFilterOut::nfoOff));
  // Voice a has two non-rest notes and b only one, so asking for 2 fails.
  EXPECT_TRUE(StaffVoicesCheckNonRestCount({a, b}, 1));
  EXPECT_FALSE(StaffVoicesCheckNonRestCount({a, b}, 2));
  // The longest voice, a, sets the result: 3 bars and 3 notes.
  EXPECT_EQ(StaffVoicesGetBarCount({a, b}), 3);
  EXPECT_EQ(StaffVoicesGetBarCount({}), 0);
  EXPECT_EQ(StaffVoicesGetMaxNoteCount({a, b}), 3);
  // Voice b's first note is not a rest, which gives 0 for both voices; a alone starts after its
  // rest, at 1.
  EXPECT_EQ(StaffVoicesGetFirstNoteIndex({a, b}), 0);
  EXPECT_EQ(StaffVoicesGetFirstNoteIndex({a}), 1);
  // Rests and the empty voice do not count: the lowest tone is b's 57 and the highest is a's 70.
  const tPitchRangeFileV6 range = StaffVoicesGetHighestAndLowestTone({a, empty, b});
  EXPECT_EQ(range, (tPitchRangeFileV6{57, 70}));
  EXPECT_TRUE(StaffVoicesContains({a, b}, b));
  EXPECT_FALSE(StaffVoicesContains({a, b}, empty));
}
