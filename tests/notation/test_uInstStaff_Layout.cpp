// The staff's layout: the sheet stage and the horizontal merge, note rectangles, accidental
// columns, heads moved apart, click rectangles, cursor geometry and scrolling.
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

using enum tCalcNeeded;
using enum tNoteValue;
using kvScoreTest::Append;

class tStaffLayoutTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fScore.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, true);
  }
  void TearDown() override { SetScreenScale(1.0); }

  // A visible voice on the stave; the score gets a G stave first when it has none.
  tVoiceStaff* AddVoice(int aStave = 0, tVoiceRole aRole = tVoiceRole::vrQuestion)
  {
    if (fScore.SheetParams().Staves().Count() == 0)
      fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    return kvScoreTest::AddVoice(fScore, aRole, aStave);
  }
  // Registers the score, sizes the staff and runs the two recalculation steps of a paint.
  void Layout(double aWidth = 800, double aHeight = 300)
  {
    if (fMngr.GetVoices() == nullptr) {
      fMngr.SetVoiceList(&fScore);
      fStaff.SetInstrumentManager(&fMngr);
    }
    fStaff.SetBounds(0, 0, aWidth, aHeight);
    fStaff.SetCalcNeeded(cnAll);
    fStaff.DoRecalculateStep();
    fStaff.DoRecalculateStep();
  }
  const tSheetParams& Sheet() const { return fScore.SheetParams(); }
  int L() const { return fStaff.LineHeight(); }

  tVoiceListStaff fScore{true, 0};
  tMngrStandalone fMngr;
  tInstStaff fStaff;
};

// A note of a tone written with an accidental code (1 flat, 2 double flat, -1 sharp).
tNote* NoteWith(int aTone, int8_t aAccidental, tNoteValue aValue = nvQuarter)
{
  auto* note = new tNote(aTone, aAccidental, 0, tNoteEvaluation::neNotEvaluated);
  note->SetRhythmProperties(aValue, tNoteType::ntNormal, false);
  return note;
}

// Note x positions are the voices' merged time positions; widths the distance to the next note,
// the last note its own length; bars as wide as their notes plus the bar margins.
TEST_F(tStaffLayoutTest, MergePlacesNotesOfAllVoicesByTime)
{
  fScore.SheetParams().SetShortestNoteValue(nvQuarter);  // quarter 42 px at L 10
  tVoiceStaff* halves = AddVoice();
  Append(*halves, 67, nvHalf);
  Append(*halves, 65, nvHalf);
  Append(*halves, 64, nvWhole);
  tVoiceStaff* quarters = AddVoice();
  for (int tone : {60, 62, 64, 65})
    Append(*quarters, tone, nvQuarter);
  Append(*quarters, 60, nvHalf);
  Append(*quarters, 60, nvHalf);
  Layout();

  const int margins = Sheet().BarMarginLeft() + Sheet().BarMarginRight();
  ASSERT_EQ(Sheet().Bars().Count(), 2);
  EXPECT_EQ(Sheet().Bars()[0].GetBarWidth(), 4 * 42 + margins);
  EXPECT_EQ(Sheet().Bars()[1].GetBarWidth(), 2 * 42 + 84 + margins);  // last note: its own length
  const int start0 = Sheet().Bars()[0].BarRect().Left + Sheet().BarMarginLeft();
  const int start1 = Sheet().Bars()[1].BarRect().Left + Sheet().BarMarginLeft();
  EXPECT_EQ(Sheet().FirstBarLeft, Sheet().Bars()[0].BarRect().Left);

  struct tCase
  {
    tVoiceStaff* Voice;
    int Index;
    int X;
    int Width;
  };
  const std::vector<tCase> cases = {
      {quarters, 0, start0, 42},      {quarters, 1, start0 + 42, 42}, {quarters, 3, start0 + 126, 42},
      {quarters, 4, start1, 84},      {quarters, 5, start1 + 84, 84}, {halves, 0, start0, 84},
      {halves, 1, start0 + 84, 84},   {halves, 2, start1, 168},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(c.Voice->Items(c.Index)->XPos(), c.X);
    EXPECT_EQ(c.Voice->Items(c.Index)->Width(), c.Width);
  }
  EXPECT_EQ(Sheet().Bars()[0].LineType, tBarLineType::blStandard);
}

// Pickup rests that are not shown take no room.
TEST_F(tStaffLayoutTest, HiddenPickupRestsTakeNoRoom)
{
  fScore.SheetParams().SetShortestNoteValue(nvQuarter);
  tVoiceStaff* voice = AddVoice();
  Append(*voice, -1, nvHalf)->SetOption(tNoteOption::opPickupRest, true);
  Append(*voice, 60, nvHalf);
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    fScore.SetShowPickupRests(shown);
    Layout();
    const int start = Sheet().Bars()[0].BarRect().Left + Sheet().BarMarginLeft();
    EXPECT_EQ(voice->Items(1)->XPos(), start + (shown ? 84 : 0));
  }
}

// A note that starts before the notes placed ahead of it can never be placed: the merge warns
// and ends instead of going round for ever.
TEST_F(tStaffLayoutTest, MergeEndsAtANoteLeftBehind)
{
  fScore.SheetParams().SetShortestNoteValue(nvQuarter);
  tVoiceStaff* voice = AddVoice();
  voice->SetIsPolyphonic(true);
  for (int position : {840, 0}) {
    tNote* note = kvScoreTest::MakeNote(60, nvQuarter).release();
    note->SetPosition(tNotePosition::Create(0, position));
    voice->AddNote(note);
  }
  ASSERT_EQ(voice->GetNoteAbsolutePosition(1), 0);
  tWarnCatcher warnings;
  Layout();
  EXPECT_TRUE(warnings.Contains(QStringLiteral("lNextPos = cUndefined")));
  EXPECT_EQ(fStaff.CalcNeeded(), cnNone);
  EXPECT_EQ(Sheet().Bars()[0].GetBarWidth(), 42 + Sheet().BarMarginLeft() + Sheet().BarMarginRight());
}

// Accidentals of a block chord stand in columns: each one a column further left than the one
// below it while they are close, a double flat taking two columns; notes without one get -1.
TEST_F(tStaffLayoutTest, BlockChordAccidentalsStagger)
{
  struct tCase
  {
    const char* Name;
    std::vector<std::pair<int, int8_t>> Tones;  // tone, accidental code
    std::vector<float> Offsets;
  };
  const std::vector<tCase> cases = {
      {"three seconds, sharps", {{66, -1}, {68, -1}, {70, -1}}, {0, 1, 2}},
      {"double flat in the middle", {{66, -1}, {65, 2}, {70, -1}}, {0, 1, 3}},
      {"without accidentals", {{64, 0}, {66, -1}, {67, 0}}, {-1, 0, -1}},
      {"a wide chord", {{54, -1}, {66, -1}, {78, -1}}, {0, 0, 0}},
  };
  std::vector<tVoiceStaff*> voices;
  for (const tCase& c : cases) {
    tVoiceStaff* voice = AddVoice();
    voice->SetStaffBlockChords(true);
    for (size_t i = 0; i < c.Tones.size(); ++i) {
      tNote* note = NoteWith(c.Tones[i].first, c.Tones[i].second);
      note->SetLastInBlockChord(i + 1 == c.Tones.size());
      voice->AddMonophonicNote(note);
    }
    voices.push_back(voice);
  }
  Layout();
  for (size_t v = 0; v < cases.size(); ++v) {
    SCOPED_TRACE(cases[v].Name);
    std::vector<float> offsets;
    for (int i = 0; i < voices[v]->Count(); ++i)
      offsets.push_back(voices[v]->Items(i)->AccidentalOffset());
    EXPECT_EQ(offsets, cases[v].Offsets);
  }
}

// Two voices with a head at one x: the later head moves right by the earlier head's extent, at
// a second by two thirds of it, and its accidental one column further.
TEST_F(tStaffLayoutTest, HeadsThatMeetMoveApart)
{
  struct tCase
  {
    int Upper;
    int Lower;
    bool Moves;
    bool TwoThirds;
  };
  const std::vector<tCase> cases = {{72, 72, true, false}, {74, 72, true, true}, {76, 72, false, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Upper);
    fScore.Clear();
    tVoiceStaff* first = AddVoice();
    tVoiceStaff* second = AddVoice();
    Append(*first, c.Upper, nvQuarter);
    Append(*second, c.Lower, nvQuarter);
    Layout();
    const tNote* earlier = first->Items(0);
    tNote* later = second->Items(0);
    const int x = later->XPos();
    ASSERT_EQ(x, earlier->XPos());
    const int head = earlier->NoteRect().Width();
    fStaff.ArrangeNotes(0, {0, 0}, 1);
    EXPECT_EQ(earlier->XPos(), x);
    const int shift = c.Moves ? (c.TwoThirds ? 2 * head / 3 : head) : 0;
    EXPECT_EQ(later->XPos(), x + shift);
    EXPECT_EQ(later->NoteRect().Left, x - head / 2 + shift);
    EXPECT_EQ(later->AccidentalOffset(), c.Moves ? 1 : 0);
  }
}

// At line height 120 (screen scale 4, zoom 300) a head is wider than 127 pixels; it still moves
// apart by its full extent.
TEST_F(tStaffLayoutTest, WideHeadsMoveApartToo)
{
  SetScreenScale(4);
  fStaff.SetZoom(300);
  ASSERT_EQ(L(), 120);
  tVoiceStaff* first = AddVoice();
  tVoiceStaff* second = AddVoice();
  Append(*first, 72, nvQuarter);
  Append(*second, 72, nvQuarter);
  Layout();
  const int head = first->Items(0)->NoteRect().Width();
  ASSERT_GT(head, 127);
  const int x = second->Items(0)->XPos();
  fStaff.ArrangeNotes(0, {0, 0}, 1);
  EXPECT_EQ(second->Items(0)->XPos(), x + head);
}

TEST_F(tStaffLayoutTest, ArrangeNotesWantsOneIndexPerVisibleVoice)
{
  tVoiceStaff* first = AddVoice();
  tVoiceStaff* second = AddVoice();
  Append(*first, 72, nvQuarter);
  Append(*second, 72, nvQuarter);
  Layout();
  const int x = second->Items(0)->XPos();
  tWarnCatcher warnings;
  fStaff.ArrangeNotes(0, {0}, 0);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("Length(aIndexes):1 Voices.VisibleItems.Count:2")));
  EXPECT_EQ(second->Items(0)->XPos(), x);
}

}  // namespace
