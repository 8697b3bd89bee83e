/*
 * Checks tVoiceImportMusicXml, the voice that holds a part read from MusicXML, for the steps after
 * reading: extended lengths, finding the note that a tie stop continues, and rewriting forms the
 * score cannot notate (double and triple dots, breves, grace notes, mixed tuplets, full-bar rests
 * the metre cannot hold). It also covers adding pickup rests and updating bar numbers. Each note
 * gets both an ordinary value and type and the extended value and type, is placed at an absolute
 * position and added. ExpectShape then checks values, types, positions, and tie links in both
 * directions, and that no note is left in extended form.
 */
#include "score/uVoices_ImportMusicXml.h"

#include "score/kvScoreTestEnv.h"
#include "support/kvWarnCatcher.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

using enum tNoteValue;
using enum tNoteType;
using enum tNoteValueEx;
using enum tNoteTypeEx;

namespace {

// One note as the file describes it. TieStart sets the XML tie-start mark and Grace makes it a
// grace note.
struct tXml
{
  int Tone;  // -1: a rest
  tNoteValueEx ValueEx;
  tNoteTypeEx TypeEx;
  bool TieStart = false;
  bool Grace = false;
};

// An imported part: notes placed where the file puts them, own values as the reader sets them.
class tImportVoiceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    fTime.SetIndex(tTimeSignatureIndex::ts4_4);
    // A single ungrouped G-clef stave for the part.
    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    // The last argument is the title that GetTitle returns in the first test.
    fVoice = std::make_unique<tVoiceImportMusicXml>(true, tVoiceRole::vrQuestion, "P1", "Flute");
    fVoice->SetSystem(&fSystem);
    fVoice->SetTimeSignature(&fTime);
  }

  // Maps the extended value onto the ordinary value stored beside it.
  static tNoteValue OwnValue(tNoteValueEx aValueEx)
  {
    switch (aValueEx) {
      case nvx32nd: return nv32nd;
      case nvx16th: return nv16th;
      case nvxEighth: return nvEighth;
      case nvxQuarter: return nvQuarter;
      case nvxHalf: return nvHalf;
      default: return nvWhole;  // whole, breve, full-bar rest
    }
  }
  // Forms with no ordinary counterpart, such as double or triple dots, fall back to ntNormal.
  static tNoteType OwnType(tNoteTypeEx aTypeEx)
  {
    switch (aTypeEx) {
      case ntxDotted: return ntDotted;
      case ntxTriplet: return ntTriplet;
      case ntxQuintuplet: return ntQuintuplet;
      case ntxSeptuplet: return ntSeptuplet;
      default: return ntNormal;
    }
  }

  // Appends a note at an absolute position in ticks.
  tNote* At(int32_t aPosition, const tXml& aXml)
  {
    tNote* note = kvScoreTest::MakeNote(aXml.Tone, OwnValue(aXml.ValueEx), OwnType(aXml.TypeEx)).release();
    // The extended forms are set after the ordinary ones, so conversion can tell which notes need
    // rewriting.
    note->SetNoteValueEx(aXml.ValueEx);
    note->SetNoteTypeEx(aXml.TypeEx);
    note->SetGrace(aXml.Grace);
    if (aXml.TieStart)
      note->NoteLinkList().SetXmlTieStartMark();
    fVoice->SetNoteAbsolutePosition(note, aPosition);
    fVoice->AddNote(note);
    return note;
  }
  // Appends notes one after another from aPosition, by their extended lengths.
  void Run(int32_t aPosition, std::initializer_list<tXml> aNotes)
  {
    for (const tXml& xml : aNotes) {
      tNote* note = At(aPosition, xml);
      // Advancing by the extended length keeps the file's timing: a double-dotted half moves the
      // next note by 5880 ticks, not by a half's length.
      aPosition += fVoice->GetExNoteLength(note);
    }
  }

  // Expected ordinary value, ordinary type, absolute position, and whether the note is tied
  // forward.
  struct tShape
  {
    tNoteValue Value;
    tNoteType Type;
    int32_t Position;
    bool TiedToNext;
  };
  void ExpectShape(const std::vector<tShape>& aShape)
  {
    ASSERT_EQ(fVoice->Count(), int(aShape.size()));
    for (int i = 0; i < fVoice->Count(); ++i) {
      const tNote* note = (*fVoice)[i];
      EXPECT_EQ(note->NoteValue(), aShape[size_t(i)].Value) << i;
      EXPECT_EQ(note->NoteType(), aShape[size_t(i)].Type) << i;
      EXPECT_EQ(fVoice->GetNoteAbsolutePosition(i), aShape[size_t(i)].Position) << i;
      const tNote* next = note->NoteLinkList().TiedNextNote();
      EXPECT_EQ(next != nullptr, aShape[size_t(i)].TiedToNext) << i;
      // The tie's target is compared only when a following note exists; the back link must point
      // to this note.
      if (next && i + 1 < fVoice->Count()) {
        EXPECT_EQ(next, (*fVoice)[i + 1]) << i;
        EXPECT_EQ(next->NoteLinkList().TiedPrevNote(), note) << i;
      }
      EXPECT_FALSE(note->IsNoteTypeEx()) << i;
    }
  }

  tTimeSignature fTime;
  tSystem fSystem;
  std::unique_ptr<tVoiceImportMusicXml> fVoice;
};

}  // namespace

TEST_F(tImportVoiceTest, TitleAndExtendedLengths)
{
  EXPECT_EQ(fVoice->GetTitle(), "Flute");
  tNote* rest = At(0, {-1, nvxFullBarRest, ntxFullBarRest});
  tNote* dd = At(6720, {60, nvxHalf, ntxDoubleDotted});
  // In 4/4 a full-bar rest lasts a whole bar of 6720 ticks, and a double-dotted half lasts 3360 +
  // 1680 + 840 = 5880.
  EXPECT_EQ(fVoice->GetExNoteLength(rest), 6720);
  EXPECT_EQ(fVoice->GetExNoteLength(dd), 5880);
}

TEST_F(tImportVoiceTest, ATieStopFindsTheNoteItContinues)
{
  // A quarter with a tie-start mark on beat 4, then the same tone at the start of bar 1.
  Run(0, {{60, nvxQuarter, ntxNormal},
          {62, nvxQuarter, ntxNormal},
          {64, nvxQuarter, ntxNormal},
          {67, nvxQuarter, ntxNormal, true}});
  // Same tone at the start of bar 1 (index 4), then again at 8400 (index 5).
  At(6720, {67, nvxQuarter, ntxNormal});
  At(8400, {67, nvxHalf, ntxNormal});
  QString error;
  EXPECT_EQ(fVoice->FindPrevNoteToBeTied(4, error), 3);
  EXPECT_TRUE(error.isEmpty());

  // Joined to another note before: the mark is still there, the tie is taken.
  (*fVoice)[3]->NoteLinkList().SetTiedNoteNext((*fVoice)[5], true, false);
  EXPECT_EQ(fVoice->FindPrevNoteToBeTied(4, error), -1);
  EXPECT_EQ(error, "error: already tied");

  // Note 1 follows a different tone, note 0 has nothing before it, and note 5's predecessor
  // carries no mark.
  for (int index : {1, 0, 5}) {
    EXPECT_EQ(fVoice->FindPrevNoteToBeTied(index, error), -1) << index;
    EXPECT_EQ(error, "error: not found") << index;
  }
}

TEST_F(tImportVoiceTest, ATieOutOfAShortPickupBarIsFound)
{
  // The next bar starts at 6720, so a note there continues the pickup's tie. The note at 13440 has
  // a gap before it.
  At(0, {64, nvxQuarter, ntxNormal, true});  // the pickup bar holds one quarter
  At(6720, {64, nvxHalf, ntxNormal});
  At(13440, {64, nvxHalf, ntxNormal});
  QString error;
  EXPECT_EQ(fVoice->FindPrevNoteToBeTied(1, error), 0);
  EXPECT_EQ(fVoice->FindPrevNoteToBeTied(2, error), -1) << "bar 2 is no continuation of the pickup";
}

TEST_F(tImportVoiceTest, DoubleDottedAndGraceNotes)
{
  // A grace note takes no time: it stands where the next note starts.
  At(0, {60, nvxHalf, ntxDoubleDotted});
  At(5880, {62, nvx16th, ntxNormal, false, true});
  At(5880, {64, nvxEighth, ntxNormal});
  QString details;
  ASSERT_TRUE(fVoice->ConvertUnsupportedNotes(details));
  EXPECT_EQ(details, "DoubleDotted,Grace");
  // The double-dotted half becomes a half tied to a dotted quarter at 3360. The grace note at 5880
  // is dropped, and the details name both rewrites in that order.
  ExpectShape({{nvHalf, ntNormal, 0, true}, {nvQuarter, ntDotted, 3360, false}, {nvEighth, ntNormal, 5880, false}});
}

TEST_F(tImportVoiceTest, GraceNotesInARowAreAllRemoved)
{
  At(0, {60, nvxQuarter, ntxNormal, true});
  At(1680, {62, nvx16th, ntxNormal, false, true});
  At(1680, {64, nvx16th, ntxNormal, false, true});
  At(1680, {65, nvxQuarter, ntxNormal});
  // A tie from the first note to the grace note is cleared with it.
  tNoteLinkList::CreateNoteLinkPairs((*fVoice)[0], (*fVoice)[1], tNoteLinkType::tstTie, tNotationPlacement::npNone);
  QString details;
  ASSERT_TRUE(fVoice->ConvertUnsupportedNotes(details));
  EXPECT_EQ(details, "Grace");
  ASSERT_EQ(fVoice->Count(), 2);
  EXPECT_EQ((*fVoice)[1]->Tone(), 65);
  EXPECT_EQ((*fVoice)[0]->NoteLinkList().TiedNextNote(), nullptr);
}

TEST_F(tImportVoiceTest, BrevesAndTripleDots)
{
  struct tCase
  {
    const char* Name;
    tXml Note;
    const char* Details;
    std::vector<tShape> Shape;
  };
  const std::vector<tCase> cases{
      {"breve", {60, nvxBreve, ntxNormal}, "Breve", {{nvWhole, ntNormal, 0, true}, {nvWhole, ntNormal, 6720, false}}},
      {"dotted breve",
       {60, nvxBreve, ntxDotted},
       "BreveDotted",
       {{nvWhole, ntNormal, 0, true}, {nvWhole, ntNormal, 6720, true}, {nvWhole, ntNormal, 13440, false}}},
      {"triple-dotted quarter",
       {60, nvxQuarter, ntxTripleDotted},
       "TripleDotted",
       {{nvQuarter, ntNormal, 0, true}, {nvEighth, ntNormal, 1680, true}, {nv16th, ntDotted, 2520, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fVoice->Clear();
    At(0, c.Note);
    QString details;
    EXPECT_TRUE(fVoice->ConvertUnsupportedNotes(details));
    EXPECT_EQ(details, c.Details);
    ExpectShape(c.Shape);
  }
}

TEST_F(tImportVoiceTest, ForwardTiesMoveToTheSecondHalf)
{
  // A double-dotted half tied to an eighth of the same tone.
  Run(0, {{60, nvxHalf, ntxDoubleDotted}, {60, nvxEighth, ntxNormal}});
  tNote* next = (*fVoice)[1];
  tNoteLinkList::CreateNoteLinkPairs((*fVoice)[0], next, tNoteLinkType::tstTie, tNotationPlacement::npAbove);
  QString details;
  ASSERT_TRUE(fVoice->ConvertUnsupportedNotes(details));
  // The split half is tied to its second part, and the original tie now leaves that second part
  // for the eighth. The first link has placement npAbove, like the original tie.
  ExpectShape({{nvHalf, ntNormal, 0, true}, {nvQuarter, ntDotted, 3360, true}, {nvEighth, ntNormal, 5880, false}});
  EXPECT_EQ((*fVoice)[0]->NoteLinkList().TiedNext(false)->Placement(), tNotationPlacement::npAbove);
}

TEST_F(tImportVoiceTest, AMixedTripletIsWrittenInOneValue)
{
  // A triplet of a quarter and an eighth, then a plain triplet of eighths.
  tNote* q = At(0, {60, nvxQuarter, ntxTriplet});
  q->SetPosInTuplet(1);
  tNote* e = At(1120, {62, nvxEighth, ntxTriplet});
  e->SetPosInTuplet(3);
  for (int k = 0; k < 3; ++k)
    At(1680 + 560 * k, {64, nvxEighth, ntxTriplet})->SetPosInTuplet(k + 1);
  QString details;
  // The quarter is split into two tied triplet eighths at 0 and 560, so both groups are six
  // eighths at 560-tick steps with positions 1, 2, 3.
  ASSERT_TRUE(fVoice->ConvertUnsupportedNotes(details));
  EXPECT_EQ(details, "TupletMixed");
  ASSERT_EQ(fVoice->Count(), 6);
  const int positions[] = {1, 2, 3, 1, 2, 3};
  const int32_t ticks[] = {0, 560, 1120, 1680, 2240, 2800};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ((*fVoice)[i]->NoteValue(), nvEighth) << i;
    EXPECT_EQ((*fVoice)[i]->NoteType(), ntTriplet) << i;
    EXPECT_EQ((*fVoice)[i]->PosInTuplet(), positions[i]) << i;
    EXPECT_EQ(fVoice->GetNoteAbsolutePosition(i), ticks[i]) << i;
  }
  EXPECT_EQ((*fVoice)[0]->NoteLinkList().TiedNextNote(), (*fVoice)[1]);
}

TEST_F(tImportVoiceTest, AMixedTupletWithoutACommonValueIsLeftAlone)
{
  // The voice ends before the group's last position.
  tNote* q = At(0, {60, nvxQuarter, ntxTriplet});
  q->SetPosInTuplet(1);
  // The eighth sits at position 2 and nothing fills position 3, so no common value is found and
  // the notes stay unchanged.
  At(1120, {62, nvxEighth, ntxTriplet})->SetPosInTuplet(2);
  QString details;
  EXPECT_FALSE(fVoice->ConvertUnsupportedNotes(details));
  EXPECT_TRUE(details.isEmpty());
  EXPECT_EQ(fVoice->Count(), 2);
  EXPECT_EQ((*fVoice)[0]->NoteValue(), nvQuarter);
}

TEST_F(tImportVoiceTest, AFullBarRestIsRewrittenWhereOneRestCannotFillTheBar)
{
  At(0, {-1, nvxFullBarRest, ntxFullBarRest});
  QString details;
  EXPECT_FALSE(fVoice->ConvertUnsupportedNotes(details)) << "a whole rest fills 4/4";
  EXPECT_EQ(fVoice->Count(), 1);

  // A 5/4 bar spans 8400 ticks, which one whole rest cannot fill, so the rest becomes several
  // plain rests that add up to the bar.
  fTime.SetIndex(tTimeSignatureIndex::ts5_4);
  fVoice->SetTimeSignature(&fTime);
  ASSERT_TRUE(fVoice->ConvertUnsupportedNotes(details));
  EXPECT_EQ(details, "FullBarRest");
  int32_t total = 0;
  for (const tNote* note : *fVoice) {
    EXPECT_TRUE(note->IsRest());
    EXPECT_FALSE(note->IsAFullBarRest());
    total += note->Length();
  }
  EXPECT_GT(fVoice->Count(), 1);
  EXPECT_EQ(total, 8400);
}

TEST_F(tImportVoiceTest, AShortFirstBarGetsPickupRests)
{
  fTime.SetIndex(tTimeSignatureIndex::ts3_4);
  fVoice->SetTimeSignature(&fTime);
  // In 3/4 the first bar holds only a quarter at 0, while bar 1 starts at 5040 with a dotted half.
  At(0, {67, nvxQuarter, ntxNormal});
  At(5040, {69, nvxHalf, ntxDotted});
  int32_t duration = 0;
  ASSERT_TRUE(fVoice->AddPickupRestNotes(duration));
  // The missing duration is 5040 - 1680 = 3360. The quarter moves to 3360, and pickup rests fill
  // 0..3360 back to back.
  EXPECT_EQ(duration, 3360);
  ASSERT_GE(fVoice->Count(), 3);
  const int last = fVoice->Count() - 1;
  EXPECT_EQ(fVoice->GetNoteAbsolutePosition(last - 1), 3360) << "the quarter";
  EXPECT_EQ(fVoice->GetNoteAbsolutePosition(last), 5040) << "bar 1 stays";
  int32_t rests = 0;
  for (int i = 0; i < last - 1; ++i) {
    EXPECT_TRUE((*fVoice)[i]->IsRest());
    EXPECT_TRUE((*fVoice)[i]->GetOption(tNoteOption::opPickupRest));
    EXPECT_EQ(fVoice->GetNoteAbsolutePosition(i), rests);
    rests += (*fVoice)[i]->Length();
  }
  EXPECT_EQ(rests, 3360);

  // The first bar is now full, so a second call adds nothing and reports 0.
  EXPECT_FALSE(fVoice->AddPickupRestNotes(duration)) << "the first bar is full now";
  EXPECT_EQ(duration, 0);
}

TEST_F(tImportVoiceTest, BarLinesReportAChangedBarCount)
{
  // Three halves at 0, 3360 and 6720 make two bars.
  Run(0, {{60, nvxHalf, ntxNormal}, {62, nvxHalf, ntxNormal}, {64, nvxHalf, ntxNormal}});
  QString error;
  fVoice->BarlinesUpdate(error);
  EXPECT_TRUE(error.isEmpty());

  (*fVoice)[2]->SetBarNum(4);  // placed far off by the file
  fVoice->BarlinesUpdate(error);
  EXPECT_EQ(error, "Number of bars changed from 5 to 2");
  EXPECT_EQ(fVoice->GetNoteAbsolutePosition(2), 6720);
}
