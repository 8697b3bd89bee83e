/*
 * Checks the editing operations of tVoiceStaff on a fixture voice: resolving overlapping notes
 * into a single line, stretching a note's end into tied notes, inserting and merging rests, tuplet
 * grouping, transposition, and copying, appending and combining voices. Notes are either placed at
 * absolute tick positions through At or appended one after another through the fixture's Mono
 * helpers and MonoIn. Each test compares the voice against a compact Shape string; where that call
 * is given true, the string also carries bar and tick offset. Several tests catch warnings with
 * tWarnCatcher to check that a rejected edit is reported and not applied. In every expectation a
 * quarter spans 1680 ticks, so a 4/4 bar is 6720.
 */
#include "score/uVoices.h"

#include "score/kvScoreTestEnv.h"
#include "score/kvVoiceShapes.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"

#include <gtest/gtest.h>

using kvScoreTest::MakeNote;
using kvScoreTest::Shape;
using enum tNoteValue;

namespace {

// Joins two notes with a tie link pair and no placement; tests use it to build chains that the
// edits must follow or cut.
void Tie(tNote* aFrom, tNote* aTo)
{
  tNoteLinkList::CreateNoteLinkPairs(aFrom, aTo, tNoteLinkType::tstTie, tNotationPlacement::npNone);
}

}  // namespace

// Adds builders to the staff-voice fixture: notes at fixed positions, and extra voices that share
// the fixture's system and time signature.
class tVoiceEditingTest : public tStaffVoiceTest
{
public:
  // A note placed at an absolute position, polyphonic placement.
  tNote* At(int32_t aPosition, int aTone, tNoteValue aValue, tNoteType aType = tNoteType::ntNormal)
  {
    // The note leaves its unique_ptr here, so it is not freed when the helper returns; from then
    // on it is reached through the voice.
    tNote* note = MakeNote(aTone, aValue, aType).release();
    // The position goes onto the note before it is added, which is how overlapping (polyphonic)
    // input is built.
    fVoice->SetNoteAbsolutePosition(note, aPosition);
    fVoice->AddNote(note);
    return note;
  }
  // A second voice on the same metre and staves.
  std::unique_ptr<tVoiceStaff> NewVoice(const QString& aName)
  {
    // Each new voice is attached to the fixture's fSystem and fTime, so its bars and staves line
    // up with fVoice.
    auto voice = std::make_unique<tVoiceStaff>(true, tVoiceRole::vrQuestion, aName);
    voice->SetSystem(&fSystem);
    voice->SetTimeSignature(&fTime);
    return voice;
  }
  // Appends through AddMonophonicNote, so each note follows the previous one and needs no explicit
  // position.
  static tNote* MonoIn(tVoiceStaff& aVoice, int aTone, tNoteValue aValue = nvQuarter)
  {
    tNote* note = MakeNote(aTone, aValue).release();
    aVoice.AddMonophonicNote(note);
    return note;
  }
};

// ---------------------------------------------------------------------------------------------
// Polyphony

TEST_F(tVoiceEditingTest, OverlapsAreResolvedByTheRules)
{
  // Each case builds overlapping notes and names the single-line shape expected after conversion.
  struct tCase
  {
    const char* Name;
    std::function<void(tVoiceEditingTest&)> Build;
    std::string Expected;
  };
  const std::vector<tCase> cases{
      {"a later note shortens the earlier one",
       [](tVoiceEditingTest& t) {
         // The half would last until 3360, and the quarter at 1680 starts inside it, so the half
         // is cut back to a quarter.
         t.At(0, 60, nvHalf);
         t.At(1680, 64, nvQuarter);
       },
       "q60@0:0 q64@0:1680"},
      {"of two notes together the higher survives",
       [](tVoiceEditingTest& t) {
         t.At(0, 60, nvQuarter);
         t.At(0, 64, nvQuarter);
       },
       "q64@0:0"},
      {"a rest gives way to a note",
       [](tVoiceEditingTest& t) {
         // Tone -1 builds a rest.
         t.At(0, -1, nvQuarter);
         t.At(0, 62, nvQuarter);
       },
       "q62@0:0"},
      {"a triplet's first note keeps its place against a later plain note",
       [](tVoiceEditingTest& t) {
         // The quarter at 280 starts inside the triplet eighth; only the triplet note at 0
         // survives.
         t.At(0, 60, nvEighth, tNoteType::ntTriplet)->SetPosInTuplet(1);
         t.At(280, 64, nvQuarter);
       },
       "e360@0:0"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared per case so that notes from earlier cases cannot overlap.
    fVoice->Clear();
    c.Build(*this);
    EXPECT_TRUE(fVoice->CheckIsPolyphonic());
    // The overlap is detected first. Then the flag is set by hand before the conversion, which
    // clears it and marks the voice as converted.
    fVoice->SetIsPolyphonic(true);
    fVoice->ConvertPolyToMonophonic();
    EXPECT_EQ(Shape(*fVoice, true), c.Expected);
    EXPECT_FALSE(fVoice->GetIsPolyphonic());
    EXPECT_TRUE(fVoice->GetIsPolyphonicConverted());
    EXPECT_FALSE(fVoice->CheckIsPolyphonic());
  }
}

TEST_F(tVoiceEditingTest, AShortenedNoteLosesItsTiedContinuation)
{
  // A half at 0 tied to a quarter at 3360, with a quarter at 1680 cutting the half short.
  tNote* half = At(0, 60, nvHalf);
  At(1680, 64, nvQuarter);
  tNote* continuation = At(3360, 60, nvQuarter);
  Tie(half, continuation);
  At(5040, 65, nvQuarter);
  fVoice->SetIsPolyphonic(true);
  tWarnCatcher warnings;
  // After the cut the tied continuation at 3360 has nothing to continue and disappears, without a
  // warning.
  fVoice->ConvertPolyToMonophonic();
  EXPECT_EQ(Shape(*fVoice, true), "q60@0:0 q64@0:1680 q65@0:5040");
  EXPECT_FALSE(fVoice->Items(0)->IsTiedForward());
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join('\n').toStdString();
}

TEST_F(tVoiceEditingTest, BlockChordsAreNeverPolyphonic)
{
  At(0, 60, nvQuarter);
  At(0, 64, nvQuarter);
  // With staff block chords, two notes starting together form a chord, not polyphony.
  fVoice->SetStaffBlockChords(true);
  EXPECT_FALSE(fVoice->CheckIsPolyphonic());
}

TEST_F(tVoiceEditingTest, SortByPositionOrdersByStartThenTone)
{
  At(1680, 67, nvQuarter);
  At(0, 64, nvQuarter);
  At(0, 60, nvQuarter);
  fVoice->SortByPosition();
  EXPECT_EQ(Shape(*fVoice, true), "q60@0:0 q64@0:0 q67@0:1680");

  // A voice in reverse order needs every pass; equal notes keep their order.
  fVoice->Clear();
  // Tones 63, 62, 61, 60 are added at 5040 down to 0, the worst order for the sort.
  for (int32_t position : {5040, 3360, 1680, 0})
    At(position, 60 + position / 1680, nvQuarter);
  // This eighth has the same start and tone as the quarter at 0 and stays after it.
  At(0, 60, nvEighth);
  fVoice->SortByPosition();
  EXPECT_EQ(Shape(*fVoice, true), "q60@0:0 e60@0:0 q61@0:1680 q62@0:3360 q63@0:5040");
}

// ---------------------------------------------------------------------------------------------
// Moving a note's end

TEST_F(tVoiceEditingTest, MovingANotesEndRenotatesTheSpanWithTies)
{
  // Result is the value AdjustNoteEndPosition must return, which in every case equals the number
  // of notes in the expected shape; Extend allows the note to grow.
  struct tCase
  {
    const char* Name;
    tTimeSignatureIndex Metre;
    int32_t Start;
    tNoteValue Value;
    int32_t NewEnd;
    bool Extend;
    int Result;
    std::string Expected;
  };
  using enum tTimeSignatureIndex;
  const std::vector<tCase> cases{
      {"to its own end", ts4_4, 0, nvQuarter, 1680, false, 1, "q60"},
      {"one beat group after the other", ts4_4, 1680, nvQuarter, 6720, true, 3, "q60~ q60~ q60"},
      {"a whole bar", ts4_4, 0, nvQuarter, 6720, true, 1, "w60"},
      {"over a bar line", ts4_4, 5040, nvQuarter, 8400, true, 2, "q60~ q60"},
      {"shorter", ts4_4, 0, nvHalf, 1680, false, 1, "q60"},
      {"dotted where the metre allows", ts6_8, 840, nvEighth, 5040, true, 2, "q60~ q.60"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fVoice->Clear();
    // fTime is shared with fVoice, so this switches the metre the edit works in.
    fTime.SetIndex(c.Metre);
    At(c.Start, 60, c.Value);
    tWarnCatcher warnings;
    EXPECT_EQ(fVoice->AdjustNoteEndPosition(0, c.NewEnd, c.Extend), c.Result);
    EXPECT_EQ(Shape(*fVoice), c.Expected);
    // The new end is checked directly: the last note's start plus its length.
    EXPECT_EQ(fVoice->GetNoteAbsolutePosition(fVoice->Count() - 1) + fVoice->Last()->Length(), c.NewEnd);
    EXPECT_EQ(warnings.Count(), 0);
  }
}

TEST_F(tVoiceEditingTest, ExtendingWithoutPermissionChangesNothing)
{
  At(0, 60, nvQuarter);
  tWarnCatcher warnings;
  // Growing from 1680 to 3360 without Extend leaves the quarter as it is, returns 1 and warns with
  // both ends.
  EXPECT_EQ(fVoice->AdjustNoteEndPosition(0, 3360, false), 1);
  EXPECT_EQ(Shape(*fVoice), "q60");
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.AdjustNoteEndPosition: extending not allowed and 1680 <= 3360"));
}

TEST_F(tVoiceEditingTest, ContinuationsOfARestAreNotTied)
{
  At(1680, -1, nvQuarter);
  // A rest stretched from 1680 to 6720 becomes three separate quarter rests with no ties.
  EXPECT_EQ(fVoice->AdjustNoteEndPosition(0, 6720, true), 3);
  EXPECT_EQ(Shape(*fVoice), "qr qr qr");
}

TEST_F(tVoiceEditingTest, TheTiedNotesOfAChainAreRemovedOrSilencedTogether)
{
  // Three tied 60s and a 62; the first note is preselected and marked removed.
  MonoAll({60, 60, 60, 62}, nvQuarter);
  Tie(fVoice->Items(0), fVoice->Items(1));
  Tie(fVoice->Items(1), fVoice->Items(2));
  fVoice->Items(0)->SetQuestionRelation(tQuestionRelation::qrPreselected);
  fVoice->Items(0)->SetOption(tNoteOption::opRemoved, true);
  // The whole tie chain becomes rests, the second is grayed, and the first note's relation moves
  // from preselected to selected.
  fVoice->ConvertNoteToRestWithForwardTiedNotes(fVoice->Items(0), true);
  EXPECT_EQ(Shape(*fVoice), "qr qr qr q62");
  EXPECT_TRUE(fVoice->Items(1)->IsGrayed());
  EXPECT_EQ(fVoice->Items(0)->QuestionRelation(), tQuestionRelation::qrSelected);

  fVoice->Clear();
  MonoAll({60, 60, 62}, nvQuarter);
  Tie(fVoice->Items(0), fVoice->Items(1));
  // Removing the first note takes its tied continuation with it, leaving only the 62.
  fVoice->RemoveNoteWithForwardTiedNotes(fVoice->Items(0));
  EXPECT_EQ(Shape(*fVoice), "q62");
}

// ---------------------------------------------------------------------------------------------
// Rests

TEST_F(tVoiceEditingTest, InsertedRestsFillTheRestOfTheBar)
{
  Mono(60);
  int index = 1;
  // After a quarter at 0, quarter rests are inserted at 1680, 3360 and 5040 up to the bar line.
  // They are returned in order and carry the grayed option, and index moves past them from 1 to 4.
  const std::vector<tNote*> rests = fVoice->InsertRests(index, 5040, tNoteOptions{tNoteOption::opGrayed});
  EXPECT_EQ(Shape(*fVoice, true), "q60@0:0 qr@0:1680 qr@0:3360 qr@0:5040");
  ASSERT_EQ(rests.size(), 3u);
  EXPECT_EQ(rests[0], fVoice->Items(1));
  EXPECT_EQ(rests[2], fVoice->Items(3));
  EXPECT_TRUE(rests[2]->IsGrayed());
  EXPECT_EQ(index, 4);
}

TEST_F(tVoiceEditingTest, RunsOfRestsAreMerged)
{
  fVoice->BeginUpdate();
  // Layout: four eighth rests from 0, a quarter at 3360, eighth rests at 5040 and 5880, and one
  // more eighth rest at 6720 in bar 1.
  for (int k = 0; k < 4; ++k)
    Mono(-1, nvEighth);
  Mono(60, nvQuarter);
  Mono(-1, nvEighth);
  Mono(-1, nvEighth);
  Mono(-1, nvEighth);  // the next bar: not merged with the bar before
  fVoice->EndUpdate();
  fVoice->ReduceRestNotes(-1, -1);
  // Each run is notated anew by beat groups.
  EXPECT_EQ(Shape(*fVoice, true), "qr@0:0 qr@0:1680 q60@0:3360 qr@0:5040 er@1:0");
}

TEST_F(tVoiceEditingTest, MergingInOneBarLeavesTheOthers)
{
  fVoice->BeginUpdate();
  // Twelve eighth rests span a bar and a half.
  for (int k = 0; k < 12; ++k)
    Mono(-1, nvEighth);
  fVoice->EndUpdate();
  fVoice->ReduceRestNotes(0, -1);
  // Bar 0's eight eighths become one whole rest, while bar 1's four eighths stay untouched.
  EXPECT_EQ(Shape(*fVoice), "wr er er er er");
}

TEST_F(tVoiceEditingTest, BarsAreCompletedAndAddedWithRests)
{
  MonoAll({60, 62}, nvQuarter);
  // Two quarters are completed to 6720 with two quarter rests; AddBarsWithRests then appends two
  // whole-rest bars.
  fVoice->CompleteLastBarWithRests(tNoteOptions{});
  EXPECT_EQ(Shape(*fVoice), "q60 q62 qr qr");
  fVoice->AddBarsWithRests(2, tNoteOptions{});
  EXPECT_EQ(Shape(*fVoice, true), "q60@0:0 q62@0:1680 qr@0:3360 qr@0:5040 wr@1:0 wr@2:0");
}

TEST_F(tVoiceEditingTest, LeadingRestsAndPickups)
{
  fVoice->BeginUpdate();
  // A half rest and a quarter rest, then a quarter note at 5040 and a whole note filling bar 1.
  Mono(-1, nvHalf);
  Mono(-1, nvQuarter);
  Mono(60, nvQuarter);
  Mono(62, nvWhole);
  fVoice->EndUpdate();
  EXPECT_EQ(fVoice->GetNumberOfLeadingRests(-1, -1, false), 2);
  EXPECT_EQ(fVoice->GetFirstNoteIndex(), 2);
  // Bar 1 starts with a note, so it has no leading rests.
  EXPECT_EQ(fVoice->GetNumberOfLeadingRests(1, 1, false), 0);
  fVoice->Items(0)->SetQuestionRelation(tQuestionRelation::qrPreselected);
  // Once the first rest is preselected, passing true leaves it out of the count, giving 1.
  EXPECT_EQ(fVoice->GetNumberOfLeadingRests(-1, -1, true), 1);
  EXPECT_TRUE(fVoice->HasPickupBar());
  EXPECT_EQ(fVoice->GetLeadingBarsWithRests(), 0);

  // Only the two rests before the first note are marked as pickup rests.
  fVoice->ConvertRestNotesToPickupRests(-1, -1);
  EXPECT_TRUE(fVoice->Items(0)->GetOption(tNoteOption::opPickupRest));
  EXPECT_TRUE(fVoice->Items(1)->GetOption(tNoteOption::opPickupRest));
  EXPECT_FALSE(fVoice->Items(2)->GetOption(tNoteOption::opPickupRest));

  fVoice->Clear();
  fVoice->BeginUpdate();
  // Two whole-rest bars before the first note count as leading bars, and no bar is a pickup.
  Mono(-1, nvWhole);
  Mono(-1, nvWhole);
  Mono(-1, nvQuarter);
  Mono(64, nvQuarter);
  fVoice->EndUpdate();
  EXPECT_EQ(fVoice->GetLeadingBarsWithRests(), 2);
  EXPECT_FALSE(fVoice->HasPickupBar());
}

TEST_F(tVoiceEditingTest, ABarRangeWithoutNotesIsReportedNotRead)
{
  Mono(60, nvWhole);
  tWarnCatcher warnings;
  // The voice has one bar, so bar 3 holds no notes. Both calls warn with the note indices they
  // found and return 0 instead of reading.
  EXPECT_EQ(fVoice->GetNumberOfLeadingRests(3, 3, false), 0);
  fVoice->ConvertRestNotesToPickupRests(3, -1);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetNumberOfLeadingRests: error StartNote:-1 <> EndNote:-1"));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.ConvertRestNotesToPickupRests: error StartNote:-1 <> EndNote:0"));
}

// ---------------------------------------------------------------------------------------------
// Tuplets

TEST_F(tVoiceEditingTest, TupletGroupsAreNumberedAndValued)
{
  fVoice->BeginUpdate();
  // Four triplet eighths fill one group of three and start a second group; five quintuplet
  // sixteenths and a dotted quarter follow.
  for (int k = 0; k < 4; ++k)
    Mono(60, nvEighth, tNoteType::ntTriplet);
  for (int k = 0; k < 5; ++k)
    Mono(62, nv16th, tNoteType::ntQuintuplet);
  Mono(64, nvQuarter, tNoteType::ntDotted);
  fVoice->EndUpdate();
  fVoice->CalculatePosInTuplet();
  std::vector<int> positions;
  for (const tNote* note : *fVoice)
    positions.push_back(note->PosInTuplet());
  // The fourth triplet note starts a new group at 1, and the dotted note outside any tuplet gets
  // -1.
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 1, 1, 2, 3, 4, 5, -1}));
  // A group of three triplet eighths and a group of five quintuplet sixteenths both span a
  // quarter; a note outside a tuplet has no tuplet value.
  EXPECT_EQ(fVoice->GetTupletNoteValue(0), nvQuarter);
  EXPECT_EQ(fVoice->GetTupletNoteValue(4), nvQuarter);
  EXPECT_EQ(fVoice->GetTupletNoteValue(9), nvNotSet);
}

TEST_F(tVoiceEditingTest, AnEmptyTupletBecomesOneRest)
{
  fVoice->BeginUpdate();
  for (int k = 0; k < 3; ++k) {
    // Three grayed triplet eighth rests fill 0..1680 before a half at 1680.
    tNote* rest = Mono(-1, nvEighth, tNoteType::ntTriplet);
    rest->SetOption(tNoteOption::opGrayed, true);
  }
  Mono(60, nvHalf);
  fVoice->EndUpdate();
  fVoice->CalculatePosInTuplet();
  EXPECT_TRUE(fVoice->IsTupletEmpty(0));
  EXPECT_TRUE(fVoice->IsTupletGrayed(0));
  int index = 0;
  // The empty group becomes one quarter rest at 0, and the half stays at 1680.
  fVoice->ConvertEmptyTupletToRest(index);
  EXPECT_EQ(Shape(*fVoice, true), "qr@0:0 h60@0:1680");

  // A group holding a note stays as it is.
  fVoice->Clear();
  fVoice->BeginUpdate();
  Mono(60, nvEighth, tNoteType::ntTriplet);
  Mono(-1, nvEighth, tNoteType::ntTriplet)->SetOption(tNoteOption::opGrayed, true);
  Mono(-1, nvEighth, tNoteType::ntTriplet)->SetOption(tNoteOption::opGrayed, true);
  fVoice->EndUpdate();
  fVoice->CalculatePosInTuplet();
  tWarnCatcher warnings;
  // With a note in the group, the conversion only warns and the group keeps its three members.
  fVoice->ConvertEmptyTupletToRest(index);
  EXPECT_EQ(Shape(*fVoice), "e360 e3r e3r");
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.ConvertEmptyTupletToRest: Tuplet is not empty"));
}

// ---------------------------------------------------------------------------------------------
// Transposition and names

TEST_F(tVoiceEditingTest, TranspositionMovesTonesAndSlashRoots)
{
  tKey key(0);
  fVoice->SetKey(&key);
  // CalculateScaleDegree is called on each tone except the rest, so transposition can keep
  // spelling.
  MonoAll({60, -1, 75, 40}, nvQuarter);
  for (tNote* note : *fVoice)
    if (!note->IsRest())
      key.CalculateScaleDegree(note);
  tNote* slash = Mono(64);
  slash->SetChordQuality(tChordQuality::cqMaj);
  // A slash chord on 64 with root 60, so the tests can follow the root tone.
  slash->SetChordBassTone(64);
  slash->SetChordRootTone(60);

  // Each tone moves by whole octaves into 48..59: 60 becomes 48, 75 becomes 51, 40 becomes 52 and
  // 64 becomes 52. The root moves by the same -12 as its note.
  fVoice->TransposeToOctave(48);
  EXPECT_EQ(Shape(*fVoice), "q48 qr q51 q52 q52");
  EXPECT_EQ(slash->ChordRootTone(), 48);

  // Every tone, and the root, rises by 12.
  fVoice->TransposeOctaves(1);
  EXPECT_EQ(Shape(*fVoice), "q60 qr q63 q64 q64");
  EXPECT_EQ(slash->ChordRootTone(), 60);

  fVoice->Transpose(1);
  EXPECT_EQ(Shape(*fVoice), "q61 qr q64 q65 q65");
  // C with its scale degree kept is spelled C sharp; the slash chord's root moves with it.
  EXPECT_EQ(fVoice->Items(0)->NotationMidiTone(), 60);
  EXPECT_EQ(slash->ChordRootTone(), 61);
}

TEST_F(tVoiceEditingTest, ToneNamesSkipRests)
{
  tKey key(0);
  fVoice->SetKey(&key);
  MonoAll({60, -1, 64}, nvQuarter);
  const QString names = fVoice->GetToneNameList();
  // The rest shows up as one run of three spaces in the list.
  EXPECT_EQ(names.count(QStringLiteral("   ")), 1) << names.toStdString();
  EXPECT_TRUE(names.startsWith(key.GetToneName(60, &fVoice->Items(0)->AbsoluteAccidental(), false)));
}

// ---------------------------------------------------------------------------------------------
// Copying passages and voices

TEST_F(tVoiceEditingTest, APassageIsCopiedWithItsSurroundingsMarkedByMode)
{
  auto source = NewVoice(QStringLiteral("source"));
  source->BeginUpdate();
  // Four bars of four quarters; the tone at bar b and beat k is 60 + 4b + k.
  for (int bar = 0; bar < 4; ++bar)
    for (int beat = 0; beat < 4; ++beat)
      MonoIn(*source, 60 + bar * 4 + beat);
  source->EndUpdate();

  struct tCase
  {
    tAssignMode Mode;
    bool FirstIsRest;
    bool FirstGrayed;
    bool FirstRemoved;
  };
  // The mode decides what becomes of the copied note before the passage: with amGrayed it stays a
  // grayed note, with amPreview it becomes a grayed removed rest, with amConvert a removed rest
  // that is not grayed.
  const std::vector<tCase> cases{
      {tAssignMode::amGrayed, false, true, false},
      {tAssignMode::amPreview, true, true, true},
      {tAssignMode::amConvert, true, false, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(Ord(c.Mode));
    auto copy = NewVoice(QStringLiteral("copy"));
    // The passage runs from bar 2 at 1680 to bar 3 at 5040. Both bars are copied whole (8 notes)
    // and renumbered to bars 0 and 1.
    copy->AssignRange(source.get(), tNotePosition::Create(2, 1680), tNotePosition::Create(3, 5040), c.Mode, false);
    ASSERT_EQ(copy->Count(), 8);
    EXPECT_EQ(copy->Items(0)->BarNum(), 0);
    EXPECT_EQ(copy->Last()->BarNum(), 1);
    const tNote* first = copy->Items(0);
    EXPECT_EQ(first->IsRest(), c.FirstIsRest);
    EXPECT_EQ(first->IsGrayed(), c.FirstGrayed);
    EXPECT_EQ(first->GetOption(tNoteOption::opRemoved), c.FirstRemoved);
    EXPECT_FALSE(copy->Items(1)->IsGrayed());
    // Item 1 is bar 2, beat 1 of the source: 60 + 8 + 1 = 69.
    EXPECT_EQ(copy->Items(1)->GetTone(), 69);
    // The range runs from the passage's first note (index 1) to the note at bar 3, 5040 (index 7),
    // with positions shifted to the new bar numbers.
    EXPECT_EQ(copy->NoteIndexStart(), 1);
    EXPECT_EQ(copy->NoteIndexEnd(), 7);
    EXPECT_TRUE(copy->PositionStart().IsEqual(tNotePosition::Create(0, 1680)));
    EXPECT_TRUE(copy->PositionEnd().IsEqual(tNotePosition::Create(1, 5040)));
  }
}

TEST_F(tVoiceEditingTest, MergedRestsBeforeAPassageLeaveItsRangeOnItsNotes)
{
  auto source = NewVoice(QStringLiteral("source"));
  source->BeginUpdate();
  // Bar 0 holds quarters 50..53; bar 1 holds eighths 60 and 61 at 0 and 840, then quarters 62..64
  // from 1680.
  for (int k = 0; k < 4; ++k)
    MonoIn(*source, 50 + k);
  MonoIn(*source, 60, nvEighth);
  MonoIn(*source, 61, nvEighth);
  for (int k = 0; k < 3; ++k)
    MonoIn(*source, 62 + k);
  source->EndUpdate();
  auto copy = NewVoice(QStringLiteral("copy"));
  copy->AssignRange(source.get(), tNotePosition::Create(1, 1680), tNotePosition::Create(1, 5040),
                    tAssignMode::amConvert, false);
  // The two eighths before the passage become one quarter rest; the range still names the
  // passage's first and last note.
  EXPECT_EQ(Shape(*copy), "qr q62 q63 q64");
  EXPECT_EQ(copy->NoteIndexStart(), 1);
  EXPECT_EQ(copy->NoteIndexEnd(), 3);
}

TEST_F(tVoiceEditingTest, AWholeVoiceCopyKeepsTheDestinationStaveWhenAsked)
{
  auto source = NewVoice(QStringLiteral("source"));
  MonoIn(*source, 60);
  MonoIn(*source, 62);
  source->SetStaffDestStave(0);
  auto copy = NewVoice(QStringLiteral("copy"));
  copy->SetStaffDestStave(3);
  copy->SetVisible(true);
  // Invalid positions copy the whole voice. With the last argument true the copy keeps its own
  // destination stave and visibility, and its range covers every note.
  copy->AssignRange(source.get(), tNotePosition::Invalid(), tNotePosition::Invalid(), tAssignMode::amGrayed, true);
  EXPECT_EQ(Shape(*copy), "q60 q62");
  EXPECT_EQ(copy->StaffDestStave(), 3);
  EXPECT_TRUE(copy->Visible());
  EXPECT_EQ(copy->NoteIndexStart(), 0);
  EXPECT_EQ(copy->NoteIndexEnd(), 1);
}

TEST_F(tVoiceEditingTest, AppendedVoicesFollowTheEndAndKeepTheirTies)
{
  MonoAll({60, 62}, nvQuarter);
  auto other = NewVoice(QStringLiteral("other"));
  // A half tied to a quarter on the same tone.
  tNote* a = MonoIn(*other, 64, nvHalf);
  tNote* b = MonoIn(*other, 64, nvQuarter);
  Tie(a, b);
  // The appended notes follow the last note, so the half starts at 3360 and the quarter opens bar
  // 1; the tie is carried over to the copies.
  fVoice->AddVoice(other.get());
  EXPECT_EQ(Shape(*fVoice, true), "q60@0:0 q62@0:1680 h64~@0:3360 q64@1:0");
  EXPECT_EQ(fVoice->Items(3)->NoteLinkList().TiedPrevNote(), fVoice->Items(2));
}

TEST_F(tVoiceEditingTest, TwoVoicesInARowCarryTheirLabels)
{
  auto a = NewVoice(QStringLiteral("a"));
  MonoIn(*a, 60);
  MonoIn(*a, 62);
  auto b = NewVoice(QStringLiteral("b"));
  MonoIn(*b, 64);
  // This note is replaced: after combining, only the two voices' notes remain.
  Mono(70);
  // The first note of each voice gets its label, the first as wrong at the bottom and the second
  // as correct. The last note of each voice gets a forced double bar line, and the first voice's
  // last note also ends a block chord.
  fVoice->CombineVoices(a.get(), b.get(), QStringLiteral("yours"), QStringLiteral("right"));
  EXPECT_EQ(Shape(*fVoice), "q60 q62 q64");
  ASSERT_NE(fVoice->Items(0)->NoteLabel(), nullptr);
  EXPECT_EQ(fVoice->Items(0)->NoteLabel()->Caption(), QStringLiteral("yours"));
  EXPECT_EQ(fVoice->Items(0)->NoteLabel()->Style(), tLabelStyle::lsWrong);
  EXPECT_EQ(fVoice->Items(0)->NoteLabel()->VerticalPosition(), tVerticalAlignment::vaBottom);
  ASSERT_NE(fVoice->Items(2)->NoteLabel(), nullptr);
  EXPECT_EQ(fVoice->Items(2)->NoteLabel()->Caption(), QStringLiteral("right"));
  EXPECT_EQ(fVoice->Items(2)->NoteLabel()->Style(), tLabelStyle::lsCorrect);
  EXPECT_EQ(fVoice->Items(1)->LastIn(), tLastIn::liDoubleLineBarForced);
  EXPECT_TRUE(fVoice->Items(1)->LastInBlockChord());
  EXPECT_EQ(fVoice->Items(2)->LastIn(), tLastIn::liDoubleLineBarForced);

  // With an empty first voice nothing is cleared: the second is appended.
  auto empty = NewVoice(QStringLiteral("empty"));
  fVoice->CombineVoices(empty.get(), b.get(), QString(), QStringLiteral("again"));
  EXPECT_EQ(Shape(*fVoice), "q60 q62 q64 q64");
  ASSERT_NE(fVoice->Items(3)->NoteLabel(), nullptr);
  EXPECT_EQ(fVoice->Items(3)->NoteLabel()->Caption(), QStringLiteral("again"));
}

TEST_F(tVoiceEditingTest, TheWayBackOfAScaleBendsTwoTones)
{
  MonoAll({60, 62, 64, 65, 67, 69}, nvQuarter);
  // The six-note scale up to 69 comes back unchanged in the backward voice.
  fVoice->FillBackwardVoice(false, nullptr);
  ASSERT_NE(fVoice->BackwardVoice(), nullptr);
  EXPECT_EQ(Shape(*fVoice->BackwardVoice()), "q60 q62 q64 q65 q67 q69");

  MonoAll({71, 72}, nvQuarter);
  // Refilling replaces the backward voice. With the scale now up to 72, 69 and 71 come back as 68
  // and 70.
  fVoice->FillBackwardVoice(false, nullptr);
  EXPECT_EQ(Shape(*fVoice->BackwardVoice()), "q60 q62 q64 q65 q67 q68 q70 q72");
  auto target = NewVoice(QStringLiteral("target"));
  // With true the result goes into target, where 62 and 64 become 63 and 65; fVoice itself is left
  // as it was.
  fVoice->FillBackwardVoice(true, target.get());
  EXPECT_EQ(Shape(*target), "q60 q63 q65 q65 q67 q69 q71 q72");
  EXPECT_EQ(Shape(*fVoice), "q60 q62 q64 q65 q67 q69 q71 q72");
}
