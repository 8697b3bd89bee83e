// The staff's layout: the sheet stage and the horizontal merge, note rectangles, accidental
// columns, heads moved apart, click rectangles, cursor geometry and scrolling.
#include "controls/uCtrlBase.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "notation/kvTestStaff.h"
#include "notation/uInstStaff.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"
#include "theory/uToneLibrary.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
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
  fScore.SheetParams().SetShortestNoteValue(nvEighth);  // eighth 42 px at L 10, quarter 84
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
  EXPECT_EQ(Sheet().Bars()[0].GetBarWidth(), 4 * 84 + margins);
  EXPECT_EQ(Sheet().Bars()[1].GetBarWidth(), 2 * 84 + 168 + margins);  // last note: its own length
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
      {quarters, 0, start0, 84},      {quarters, 1, start0 + 84, 84},   {quarters, 3, start0 + 252, 84},
      {quarters, 4, start1, 168},     {quarters, 5, start1 + 168, 168}, {halves, 0, start0, 168},
      {halves, 1, start0 + 168, 168}, {halves, 2, start1, 336},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(c.Voice->Items(c.Index)->XPos(), c.X);
    EXPECT_EQ(c.Voice->Items(c.Index)->Width(), c.Width);
  }
  EXPECT_EQ(Sheet().Bars()[0].LineType, tBarLineType::blStandard);
}

// The staff gives the value it spaces from (the sheet's shortest, a whole counting as a half
// with a metre) 4.2 line heights, longer values room in proportion, and with a metre no value less
// than the least room engravers give it (a half 4.5 line heights: 90 % of five spaces); a rhythm
// view (a one-line stave) is spaced from the eighth at the longest. The room a note gets in a bar
// of the shortest value and of the longer ones, at line height 10: the widths the design gives,
// the note's x as far from the previous one, and a whole twice a half.
TEST_F(tStaffLayoutTest, ANoteGetsTheRoomOfItsValue)
{
  struct tCase
  {
    const char* Name;
    tNoteValue Shortest;
    tTimeSignatureIndex Time;
    tClefType Clef;
    tNoteValue Value;
    double Width;  // line heights
  };
  // The value spaced from gets 4.2 line heights; a half at least its least room, 90 % of the
  // five spaces engravers give it (StaffLeastRoom: 3.5 for a quarter, times the square root of
  // two a doubling).
  const double half = 0.9 * 3.5 * std::sqrt(2.0);
  const tCase cases[] = {
      {"eighths in 4/4", nvEighth, tTimeSignatureIndex::ts4_4, tClefType::ctG, nvEighth, 4.2},
      {"a quarter among eighths", nvEighth, tTimeSignatureIndex::ts4_4, tClefType::ctG, nvQuarter, 8.4},
      {"a half among eighths", nvEighth, tTimeSignatureIndex::ts4_4, tClefType::ctG, nvHalf, 16.8},
      {"quarters in 4/4", nvQuarter, tTimeSignatureIndex::ts4_4, tClefType::ctG, nvQuarter, 4.2},
      {"a half among quarters", nvQuarter, tTimeSignatureIndex::ts4_4, tClefType::ctG, nvHalf, 8.4},
      {"halves in 4/4: a half's least room", nvHalf, tTimeSignatureIndex::ts4_4, tClefType::ctG, nvHalf, half},
      {"a whole among halves", nvHalf, tTimeSignatureIndex::ts4_4, tClefType::ctG, nvWhole, 2 * half},
      {"wholes in 4/4 spaced as halves", nvWhole, tTimeSignatureIndex::ts4_4, tClefType::ctG, nvWhole, 2 * half},
      {"halves in 3/4", nvHalf, tTimeSignatureIndex::ts3_4, tClefType::ctG, nvHalf, half},
      {"wholes without a metre", nvWhole, tTimeSignatureIndex::tsNoTime, tClefType::ctG, nvWhole, 4.2},
      {"halves without a metre", nvHalf, tTimeSignatureIndex::tsNoTime, tClefType::ctG, nvHalf, 4.2},
      {"halves on a rhythm stave: as among eighths", nvHalf, tTimeSignatureIndex::ts4_4, tClefType::ctPercussionLine,
       nvHalf, 16.8},
      {"quarters on a rhythm stave: as among eighths", nvQuarter, tTimeSignatureIndex::ts4_4,
       tClefType::ctPercussionLine, nvQuarter, 8.4},
  };
  auto ticks = [](tNoteValue aValue) { return tNote::GetLengthTicks(tNoteType::ntNormal, aValue); };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fScore.Clear();
    fScore.SheetParams().Staves().Clear();
    fScore.SheetParams().Staves().AddStave(c.Clef, tStaveGroupType::sgtNotGrouped);
    fScore.TimeSignature().SetIndex(c.Time);
    fScore.SheetParams().SetShortestNoteValue(c.Shortest);
    tVoiceStaff* voice = AddVoice();
    voice->BeginUpdate();
    for (int i = 0; i < 3; ++i) {
      tNote* note = Append(*voice, 71, c.Value);
      if (c.Clef == tClefType::ctPercussionLine)
        note->SetPercussive(true);
    }
    voice->EndUpdate();
    Layout(4000);
    ASSERT_EQ(L(), 10);
    const bool fixed = !fScore.TimeSignature().HasRhythm();
    const int width = int(std::nearbyint(c.Width * L()));
    EXPECT_EQ(fStaff.CalcNoteWidth(ticks(c.Value), fixed), width);
    EXPECT_EQ(voice->Items(0)->Width(), width);
    if (voice->Items(1)->BarNum() == voice->Items(0)->BarNum())
      EXPECT_EQ(voice->Items(1)->XPos() - voice->Items(0)->XPos(), width);
    if (c.Time != tTimeSignatureIndex::tsNoTime && c.Value == nvHalf)
      EXPECT_NEAR(fStaff.CalcNoteWidth(ticks(nvWhole), false), 2 * width, 1) << "a whole twice a half";
  }
}

// Pickup rests that are not shown take no room.
TEST_F(tStaffLayoutTest, HiddenPickupRestsTakeNoRoom)
{
  fScore.SheetParams().SetShortestNoteValue(nvEighth);
  tVoiceStaff* voice = AddVoice();
  Append(*voice, -1, nvHalf)->SetOption(tNoteOption::opPickupRest, true);
  Append(*voice, 60, nvHalf);
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    fScore.SetShowPickupRests(shown);
    Layout();
    const int start = Sheet().Bars()[0].BarRect().Left + Sheet().BarMarginLeft();
    EXPECT_EQ(voice->Items(1)->XPos(), start + (shown ? 168 : 0));
  }
}

// A note that starts before the notes placed ahead of it can never be placed: the merge warns
// and ends instead of going round for ever.
TEST_F(tStaffLayoutTest, MergeEndsAtANoteLeftBehind)
{
  fScore.SheetParams().SetShortestNoteValue(nvEighth);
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
  EXPECT_EQ(Sheet().Bars()[0].GetBarWidth(), 84 + Sheet().BarMarginLeft() + Sheet().BarMarginRight());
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

// A chord's label (an answer chip) stands clear of all the chord's heads on its stave: below the
// lowest, above the highest, whichever tone of the chord carries it.
TEST_F(tStaffLayoutTest, AChordsLabelClearsAllItsHeads)
{
  for (const bool below : {true, false}) {
    SCOPED_TRACE(below);
    fScore.Clear();
    tVoiceStaff* voice = AddVoice();
    voice->SetStaffBlockChords(true);
    const int tones[] = {55, 59, 62, 67};  // the lowest below the stave
    for (size_t i = 0; i < std::size(tones); ++i) {
      tNote* note = NoteWith(tones[i], 0, nvWhole);
      note->SetLastInBlockChord(i + 1 == std::size(tones));
      voice->AddMonophonicNote(note);
    }
    // The label on the tone farthest from the side it goes to.
    tNote* labelled = voice->Items(below ? 3 : 0);
    labelled->SetNoteLabel(QStringLiteral("G Major"), tLabelStyle::lsCorrect,
                           below ? tVerticalAlignment::vaBottom : tVerticalAlignment::vaTop,
                           tHorizontalAlignment::haLeft);
    Layout();
    const tRect label = labelled->NoteLabel()->LabelRect();
    for (int i = 0; i < voice->Count(); ++i) {
      const tNote* note = voice->Items(i);
      // The head: half a line above and below the note's y.
      if (below)
        EXPECT_GE(label.Top, note->YPos() + L() / 2) << note->Tone();
      else
        EXPECT_LE(label.Bottom, note->YPos() - L() / 2) << note->Tone();
    }
  }
}

// A chord high on its stave points its stem down past the stave: a label centred below that
// time starts below the stem's end, whichever head carries it and whether the stems belong to
// its own voice or to another voice on the stave (a chord progression's symbols lie on whole
// notes under the user's stemmed chord).
TEST_F(tStaffLayoutTest, ALabelBelowClearsTheStemsOfItsTime)
{
  const int tones[] = {72, 76, 79};  // C5 E5 G5: the stem ends a space below the stave
  struct tCase
  {
    const char* Name;
    bool OnAnotherVoice;
    int Labelled;
  };
  for (const tCase& c : {tCase{"lowest head", false, 0}, tCase{"highest head", false, 2},
                         tCase{"whole note of another voice", true, 0}}) {
    SCOPED_TRACE(c.Name);
    fScore.Clear();
    const auto addChord = [&](tVoiceStaff& aVoice, tNoteValue aValue) {
      aVoice.SetStaffBlockChords(true);
      for (size_t i = 0; i < std::size(tones); ++i) {
        tNote* note = NoteWith(tones[i], 0, aValue);
        note->SetLastInBlockChord(i + 1 == std::size(tones));
        aVoice.AddMonophonicNote(note);
      }
    };
    tVoiceStaff* stemmed = AddVoice();
    addChord(*stemmed, nvQuarter);
    tVoiceStaff* labelVoice = stemmed;
    if (c.OnAnotherVoice) {
      labelVoice = AddVoice(0, tVoiceRole::vrAnswer);
      addChord(*labelVoice, nvWhole);
    }
    labelVoice->Items(c.Labelled)
        ->SetNoteLabel(QStringLiteral("V - I m"), tLabelStyle::lsChord, tVerticalAlignment::vaBottom,
                       tHorizontalAlignment::haCenter);
    Layout();
    fStaff.PaintToOffscreenBmp(QRectF());  // the notes of each time are arranged for drawing
    const tRect label = labelVoice->Items(c.Labelled)->NoteLabel()->LabelRect();
    for (int i = 0; i < stemmed->Count(); ++i) {
      const tNote* note = stemmed->Items(i);
      ASSERT_EQ(note->StemDirection(), tStemDirection::sdDown);
      // A label under its own chord spans the stem; one centred on another voice's note set beside
      // the chord may stand clear of it sideways. Where it spans the stem it starts below its end.
      const bool spans = label.Left <= note->NoteRect().Left && label.Right > note->NoteRect().Left;
      if (!c.OnAnotherVoice)
        ASSERT_TRUE(spans);
      const int stemEnd = note->NoteRect().Bottom - fStaff.GetScaled(40);
      if (spans)
        EXPECT_GT(label.Top, stemEnd) << note->Tone();
    }
  }
}

// A beamed group with its stems down lengthens the stems to the beam below its lowest head: a
// label below one of its notes starts below the beam, clear of every stem and of the beam
// (the notes were arranged, and their labels lowered past their own stems, before the beams
// set the stems' length).
TEST_F(tStaffLayoutTest, ALabelBelowClearsTheBeamOfAGroupWithStemsDown)
{
  // G5 C5 C5 G5 in eighths: each beam lies a stem's length below a C5, far below a G5's own stem
  // end.
  const int tones[] = {79, 72, 72, 79};
  for (int labelled : {0, 3}) {
    SCOPED_TRACE(labelled);
    fScore.Clear();
    fScore.SheetParams().SetShortestNoteValue(nvEighth);
    tVoiceStaff* voice = AddVoice();
    voice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysDown);
    for (int tone : tones)
      Append(*voice, tone, nvEighth);
    voice->Items(labelled)->SetNoteLabel(QStringLiteral("V - I m"), tLabelStyle::lsChord, tVerticalAlignment::vaBottom,
                                         tHorizontalAlignment::haCenter);
    Layout();
    fStaff.PaintToOffscreenBmp(QRectF());  // the notes are arranged and the beams laid out for drawing
    const tRect label = voice->Items(labelled)->NoteLabel()->LabelRect();
    ASSERT_GT(label.Width(), 0);
    // The labelled G5's stem reaches its beam, further than a stem of its own would.
    const tNote* g5 = voice->Items(labelled);
    ASSERT_GT(g5->NoteRect().Bottom, g5->YPos() + 4 * L());
    // Boxes with exclusive right and bottom edges, as the label's.
    auto clear = [&](const tRect& aBox) {
      return label.Right <= aBox.Left || aBox.Right <= label.Left || label.Bottom <= aBox.Top ||
             aBox.Bottom <= label.Top;
    };
    int groups = 0;
    const tNote* first = nullptr;
    for (const tNote* note : *voice) {
      ASSERT_TRUE(note->IsBeamed());
      ASSERT_EQ(note->StemDirection(), tStemDirection::sdDown);
      const tRect stem{note->StemOrigin().X - 1, note->YPos(), note->StemOrigin().X + 2, note->NoteRect().Bottom + 1};
      EXPECT_TRUE(clear(stem)) << note->Tone() << " label top " << label.Top << " stem end " << stem.Bottom;
      if (note->BeamLeftCount() == 0)
        first = note;
      if (note->BeamRightCount() != 0 || first == nullptr)
        continue;
      // The group's beam from its first stem to its last, at the stems' end.
      ++groups;
      const int beamBottom = note->NoteRect().Bottom;
      const tRect beam{first->StemOrigin().X - 1, beamBottom - L() / 2, note->StemOrigin().X + 2, beamBottom + 1};
      EXPECT_TRUE(clear(beam)) << "label top " << label.Top << " beam bottom " << beamBottom;
    }
    EXPECT_GE(groups, 1);
  }
}

// The accidentals in force start again from the key at every shown bar line.
TEST_F(tStaffLayoutTest, AccidentalsLastUntilTheBarLine)
{
  tVoiceStaff* voice = AddVoice();
  for (int i = 0; i < 4; ++i)
    voice->AddMonophonicNote(NoteWith(66, -1));
  voice->AddMonophonicNote(NoteWith(66, -1, nvWhole));
  for (bool barlines : {true, false}) {
    SCOPED_TRACE(barlines);
    fScore.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, barlines);
    Layout();
    std::vector<int> drawn;
    for (int i = 0; i < voice->Count(); ++i)
      drawn.push_back(voice->Items(i)->DrawnAccidental().Code());
    EXPECT_EQ(drawn, (std::vector<int>{-1, 0, 0, 0, barlines ? -1 : 0}));
    EXPECT_EQ(voice->Items(0)->AccidentalOffset(), 0);
  }
}

// A note's label sits below or above it, clear of the stave and further off below an
// evaluated note; a label centred under a note whose stem points down past the stave starts
// below the stem's end (it was drawn over the stem), one beside the stem stays up.
TEST_F(tStaffLayoutTest, NoteLabelsKeepClearOfTheStave)
{
  tVoiceStaff* voice = AddVoice();
  tNote* below = Append(*voice, 72, nvQuarter);
  below->SetNoteLabel(QStringLiteral("do"), tLabelStyle::lsNone, tVerticalAlignment::vaBottom,
                      tHorizontalAlignment::haCenter);
  tNote* evaluated = Append(*voice, 72, nvQuarter);
  evaluated->SetNoteLabel(QStringLiteral("do"), tLabelStyle::lsNone, tVerticalAlignment::vaBottom,
                          tHorizontalAlignment::haLeft);
  evaluated->SetEvaluation(tNoteEvaluation::neCorrect);
  tNote* above = Append(*voice, 84, nvQuarter);
  above->SetNoteLabel(QStringLiteral("do"), tLabelStyle::lsNone, tVerticalAlignment::vaTop,
                      tHorizontalAlignment::haLeft);
  Layout();
  const tRect row = Sheet().Staves().Items(0)->RowRects[0];
  const tLabelNote* label = below->NoteLabel();
  ASSERT_GT(label->LabelRect().Width(), 0);
  EXPECT_LT(label->LabelRect().Left, below->XPos());  // centred on the note
  // C5 lies inside the stave; its stem reaches below it.
  const int stemEnd = below->NoteRect().Bottom - fStaff.GetScaled(40);
  ASSERT_GT(stemEnd, row.Bottom);
  EXPECT_EQ(label->LabelRect().Top, stemEnd + 7);
  EXPECT_EQ(evaluated->NoteLabel()->LabelRect().Left, evaluated->XPos());
  EXPECT_EQ(evaluated->NoteLabel()->LabelRect().Top, row.Bottom + 7 + 20);
  // C6 lies above the stave: the label goes above the head.
  const tLabelNote* high = above->NoteLabel();
  EXPECT_EQ(high->LabelRect().Bottom, above->YPos() - 5 - 7);
}

// Two voices with a head at one x: the later head moves right by the earlier head's extent, at a
// second too (two thirds of it left the heads overlapping), and its accidental one column
// further.
TEST_F(tStaffLayoutTest, HeadsThatMeetMoveApart)
{
  struct tCase
  {
    int Upper;
    int Lower;
    bool Moves;
  };
  const std::vector<tCase> cases = {{72, 72, true}, {74, 72, true}, {76, 72, false}};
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
    const int shift = c.Moves ? head : 0;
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

// Heads sit at their tone's height on the stave lines' rectangle; the note rectangle reaches
// over the stem; rests and percussive notes have heights of their own.
TEST_F(tStaffLayoutTest, NoteRectanglesFollowPitchStemAndKind)
{
  tSystem& staves = fScore.SheetParams().Staves();
  staves.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  staves.AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* melody = AddVoice(0);
  tNote* low = Append(*melody, 64, nvQuarter);   // E4, bottom line, stem up
  tNote* high = Append(*melody, 79, nvQuarter);  // G5, above the top line, stem down
  tNote* rest = Append(*melody, -1, nvQuarter);
  Append(*melody, 60, nvQuarter);
  tVoiceStaff* drums = AddVoice(1);
  drums->SetAutoCalculateNotesStave(false);
  tNote* hit = Append(*drums, 60, nvQuarter);
  hit->SetTone(-2);
  tNote* pause = Append(*drums, -1, nvQuarter);
  pause->SetPercussive(true);
  Layout();
  ASSERT_EQ(L(), 10);
  const int top = staves.Items(0)->RowRects[0].Top;
  const int lineTop = staves.Items(1)->RowRects[0].Top;

  struct tCase
  {
    const char* Name;
    const tNote* Note;
    int Y;
    int RectTop;
    int RectBottom;
    bool OnLine;
  };
  const std::vector<tCase> cases = {
      {"stem up", low, top + 40, top + 40 - 35 - 4, top + 40 + 8, true},
      {"stem down", high, top - 5, top - 5 - 8, top - 5 + 35 + 4, false},
      {"rest at C5", rest, top + 15, top + 15 - 10, top + 15 + 21, true},
      {"percussive note on the line", hit, lineTop + 5, lineTop + 5 - 35 - 4, lineTop + 5 + 8, true},
      {"percussive rest half a line higher", pause, lineTop, lineTop - 10, lineTop + 21, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Note->YPos(), c.Y);
    EXPECT_EQ(c.Note->NoteRect().Top, c.RectTop);
    EXPECT_EQ(c.Note->NoteRect().Bottom, c.RectBottom);
    EXPECT_EQ(c.Note->IsOnStaveLine(), c.OnLine);
    EXPECT_EQ(c.Note->NoteRect().Left, c.Note->XPos() - c.Note->NoteRect().Width() / 2);
  }
  EXPECT_GT(low->NoteRect().Width(), 0);
  EXPECT_EQ(low->XPos(), Sheet().Bars()[0].BarRect().Left + Sheet().BarMarginLeft());
  EXPECT_EQ(low->StemOrigin().X, low->XPos() + fStaff.GetScaled(60));
}

// A lone voice in a mixed spacing mode may fill its bar: its note moves an eighth of the bar in.
TEST_F(tStaffLayoutTest, BarFillingNoteOnlyForALoneVoice)
{
  fStaff.SetTimeNotationMode(tStaffTimeNotationMode::tnPropFixed1);
  tVoiceStaff* voice = AddVoice();
  tNote* whole = Append(*voice, 72, nvWhole);
  whole->SetOption(tNoteOption::opFillsBar, true);
  Layout();
  const tRect& bar = Sheet().Bars()[0].BarRect();
  EXPECT_EQ(whole->XPos(), bar.Left + Sheet().BarMarginLeft() + bar.Width() / 8 + 5);

  Append(*AddVoice(), 72, nvWhole);
  Layout();
  EXPECT_FALSE(whole->GetOption(tNoteOption::opFillsBar));
  EXPECT_EQ(whole->XPos(), Sheet().Bars()[0].BarRect().Left + Sheet().BarMarginLeft());
}

// Click rectangles reach a quarter of the way to the neighbours (a fifth and a third without
// time), to the bar's end for a bar's last note; mode 1 fills only empty ones, mode 2 empties.
TEST_F(tStaffLayoutTest, ClickRectanglesAndTheirModes)
{
  fScore.SheetParams().SetShortestNoteValue(nvEighth);
  fScore.SheetParams().SetOption(tSheetParamsOption::soSelectedVoice, true);
  tVoiceStaff* voice = AddVoice();
  for (int bar = 0; bar < 2; ++bar)
    for (int tone : {60, 62, 64, 65})
      Append(*voice, tone, nvQuarter);
  fScore.SetSelectedVoiceIndex(0);
  Layout(1000);  // both bars in the first row
  const tRect row = Sheet().Staves().GetGrandRowRect(0, 0);
  const int x0 = voice->Items(0)->XPos();
  const tRect& bar0 = Sheet().Bars()[0].BarRect();
  struct tCase
  {
    int Index;
    int Left;
    int Right;
  };
  const int margin = Sheet().BarMarginLeft();
  const std::vector<tCase> cases = {
      {0, x0 - (x0 - Sheet().FirstBarLeft) / 4 - 1, x0 + 84 / 4 + 1},
      {1, x0 + 84 - 84 / 4 - 1, x0 + 84 + 84 / 4 + 1},
      {3, x0 + 252 - 84 / 4 - 1, x0 + 252 + (bar0.Right - x0 - 252) / 4 + 1},
      {4, bar0.Right + margin - margin / 4 - 1, bar0.Right + margin + 84 / 4 + 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Index);
    const tRect& click = voice->Items(c.Index)->ClickRect();
    EXPECT_EQ(click.Left, c.Left);
    EXPECT_EQ(click.Right, c.Right);
    EXPECT_EQ(click.Top, row.Top);
    EXPECT_EQ(click.Bottom, row.Bottom);
  }
  const tRect first = voice->Items(0)->ClickRect();
  EXPECT_FALSE(fStaff.CalculateClickRects(voice, {}, 1));
  EXPECT_TRUE(fStaff.CalculateClickRects(voice, {1}, 2));
  EXPECT_FALSE(voice->Items(0)->ClickRect().IsEmpty());
  EXPECT_TRUE(voice->Items(4)->ClickRect().IsEmpty());
  EXPECT_TRUE(fStaff.CalculateClickRects(voice, {}, 1));
  EXPECT_FALSE(fStaff.CalculateClickRects(voice, {}, 0));
  EXPECT_EQ(voice->Items(0)->ClickRect(), first);
  // At a point: the bar under it.
  EXPECT_TRUE(fStaff.CalculateClickRectsAtPoint(x0, row.Top + 1, {0}, 2));
  EXPECT_TRUE(voice->Items(0)->ClickRect().IsEmpty());
  EXPECT_FALSE(voice->Items(4)->ClickRect().IsEmpty());
  EXPECT_FALSE(fStaff.CalculateClickRectsAtPoint(-50, -50, {0}, 1));

  tWarnCatcher warnings;
  EXPECT_FALSE(fStaff.CalculateClickRects(nullptr, {}, 0));
  EXPECT_TRUE(warnings.Contains(QStringLiteral("aVoice not assigned")));
}

TEST_F(tStaffLayoutTest, ClickRectanglesWithoutTime)
{
  fScore.TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
  fScore.SheetParams().SetOption(tSheetParamsOption::soSelectedVoice, true);
  tVoiceStaff* voice = AddVoice();
  Append(*voice, 60, nvWhole);
  Append(*voice, 62, nvWhole);
  fScore.SetSelectedVoiceIndex(0);
  Layout();
  const tNote* second = voice->Items(1);
  const int barWidth = Sheet().Bars()[second->BarNum()].GetBarWidth();
  EXPECT_EQ(second->ClickRect().Left, second->XPos() - barWidth / 5 - 1);
  EXPECT_EQ(second->ClickRect().Right, second->XPos() + barWidth / 3 + 1);
}

// ---------------------------------------------------------------------------------------------
// Sheet, bitmap and scrolling

class tStaffSheetTest : public tStaffLayoutTest
{
protected:
  // One whole note per bar, spaced from the eighth (a whole eight times an eighth's room): in a
  // narrow staff each bar takes a row of its own.
  tVoiceStaff* WholeNotes(int aBars)
  {
    fScore.SheetParams().SetShortestNoteValue(nvEighth);
    tVoiceStaff* voice = AddVoice();
    voice->BeginUpdate();
    for (int i = 0; i < aBars; ++i)
      Append(*voice, 72, nvWhole);
    voice->EndUpdate();
    return voice;
  }
  std::vector<std::pair<int, int>> fFits;
  void SetUp() override
  {
    tStaffLayoutTest::SetUp();
    fStaff.OnFitFloatingBar = [this](QObject*, int aPosition, int aMargin) { fFits.push_back({aPosition, aMargin}); };
  }
};

// A short score: it takes the view's height and the floating bar goes below the rows.
TEST_F(tStaffSheetTest, ShortScoreFillsTheView)
{
  WholeNotes(2);
  Layout(1000, 300);
  const int scoreHeight = Sheet().ScoreRect().Height();
  ASSERT_LT(scoreHeight, 300);
  EXPECT_EQ(fStaff.ScoreHeight(), 300);
  EXPECT_EQ(fStaff.OffscreenBitmap().height(), 300);
  EXPECT_EQ(fStaff.OffscreenBitmap().width(), 1000);
  EXPECT_FALSE(fStaff.ScrollBar()->isVisibleTo(&fStaff));
  ASSERT_EQ(fFits.size(), 1u);
  EXPECT_EQ(fFits[0], std::make_pair(scoreHeight - 70, 0));
  Layout(1000, 300);
  EXPECT_EQ(fFits.size(), 1u);  // unchanged: not told again
  EXPECT_EQ(Sheet().RowCount(), 1);
}

// A tall score: the scroll bar at the client's right reaches from 0 to the score's height less
// the view's; the bitmap holds the view only. The score's height reaches its last row, not past
// the sheet.
TEST_F(tStaffSheetTest, TallScoreScrolls)
{
  WholeNotes(12);
  Layout(600, 300);
  const int scoreHeight = fStaff.ScoreHeight();
  ASSERT_GT(Sheet().RowCount(), 5);
  EXPECT_GE(scoreHeight, Sheet().SystemRowRects.back().Bottom);
  EXPECT_LE(scoreHeight, Sheet().ScoreRect().Height());
  EXPECT_EQ(fStaff.OffscreenBitmap().height(), 300);
  QScrollBar* bar = fStaff.ScrollBar();
  ASSERT_TRUE(bar->isVisibleTo(&fStaff));
  EXPECT_EQ(bar->maximum(), scoreHeight - 300);
  EXPECT_EQ(bar->pageStep(), 300);
  EXPECT_EQ(bar->geometry(), QRect(600 - fStaff.ScrollBarWidth(), 0, fStaff.ScrollBarWidth(), 300));
  ASSERT_FALSE(fFits.empty());
  EXPECT_EQ(fFits.back(), std::make_pair(-1, fStaff.ScrollBarWidth()));
  // The staff leaves the scroll bar's width and 2 pixels free.
  EXPECT_EQ(Sheet().ScoreRect().Width(), 600 - (fStaff.ScrollBarWidth() + 2));
  ASSERT_EQ(Sheet().RowCount(), 12);

  const tStaffVisibleRows& rows = fStaff.VisibleRows();
  EXPECT_EQ(rows.TopVisibleRowFull, 0);
  EXPECT_GE(rows.BottomVisibleRowFull, 1);
  EXPECT_LT(Sheet().SystemRowRects[size_t(rows.BottomVisibleRowFull)].Bottom, 300);
  EXPECT_GE(Sheet().SystemRowRects[size_t(rows.BottomVisibleRowFull + 1)].Bottom, 300);

  bar->setValue(150);
  EXPECT_EQ(fStaff.ViewportTop(), 150);
  EXPECT_EQ(fStaff.ViewportBottom(), 450);
  const tRect& topRow = Sheet().SystemRowRects[size_t(rows.TopVisibleRowFull)];
  EXPECT_GT(topRow.Top, 150);
  EXPECT_LE(Sheet().SystemRowRects[size_t(rows.TopVisibleRowFull - 1)].Top, 150);
  EXPECT_GE(rows.FirstFullBar, rows.TopVisibleRowFull);
  EXPECT_GE(Sheet().Bars()[rows.FirstFullBar].BarRect().Top, 150);
  EXPECT_LE(Sheet().Bars()[rows.LastFullBar].BarRect().Bottom, 450);
  EXPECT_GT(Sheet().Bars()[rows.LastFullBar + 1].BarRect().Bottom, 450);

  // A shorter score pulls the view up to the score's new bottom.
  bar->setValue(bar->maximum());
  fScore.Clear();
  WholeNotes(4);
  Layout(600, 300);
  const int shorter = fStaff.ScoreHeight();
  EXPECT_LT(shorter, scoreHeight);
  EXPECT_EQ(fStaff.ViewportBottom(), shorter);
  EXPECT_EQ(fStaff.ViewportTop(), shorter - 300);
}

// A score taller than a bitmap may be is not cut: the scroll bar reaches its end, the bitmap
// keeps the view's size.
TEST_F(tStaffSheetTest, LongestScoreIsNotCut)
{
  WholeNotes(400);
  Layout(160, 300);
  const int scoreHeight = fStaff.ScoreHeight();
  ASSERT_GT(scoreHeight, cStaffMaxBitmapSize);
  EXPECT_GE(scoreHeight, Sheet().SystemRowRects.back().Bottom);
  EXPECT_EQ(fStaff.ScrollBar()->maximum(), scoreHeight - 300);
  EXPECT_EQ(fStaff.OffscreenBitmap().size(), QSize(160, 300));
}

// A bitmap with an open painter is never replaced: the paint warns, draws nothing and keeps it;
// the next paint gives it the view's size.
TEST_F(tStaffSheetTest, BitmapUnderAnOpenPainterKeepsItsSize)
{
  WholeNotes(12);
  Layout(260, 300);
  tWarnCatcher warnings;
  {
    QPainter painter(const_cast<QImage*>(&fStaff.OffscreenBitmap()));
    fStaff.SetBounds(0, 0, 260, 200);
    fStaff.PaintToOffscreenBmp(QRectF());
    EXPECT_TRUE(warnings.Contains(QStringLiteral("bitmap is being painted")));
    EXPECT_EQ(fStaff.OffscreenBitmap().height(), 300);
  }
  fStaff.PaintToOffscreenBmp(QRectF());
  EXPECT_EQ(fStaff.OffscreenBitmap().height(), 200);
}

TEST_F(tStaffSheetTest, OneRowAndOneBarHaveNoFullRowsOrBars)
{
  WholeNotes(1);
  Layout(800, 300);
  const tStaffVisibleRows& rows = fStaff.VisibleRows();
  EXPECT_EQ(rows.TopVisibleRowFull, -1);
  EXPECT_EQ(rows.BottomVisibleRowFull, 0);
  EXPECT_EQ(rows.FirstFullBar, -1);
  EXPECT_EQ(rows.LastFullBar, -1);
}

TEST_F(tStaffSheetTest, SafeSideMarginWidensTheSystemMargins)
{
  WholeNotes(1);
  SetScreenScale(2);
  fStaff.SetZoom(100);
  fStaff.SetSafeSideMargin(30);
  Layout(800, 300);
  EXPECT_EQ(Sheet().MinimumSystemMargins().Left, 60);
  EXPECT_EQ(Sheet().MinimumSystemMargins().Right, 60);
  EXPECT_GE(Sheet().SystemMargins().Left, 60);
  EXPECT_EQ(fStaff.ScoreHeight(), 600);
}

TEST_F(tStaffSheetTest, MinimumHeightBySize)
{
  const std::vector<std::pair<tScreenSizeAdaption, double>> cases = {{tScreenSizeAdaption::ssaNormal, 150},
                                                                     {tScreenSizeAdaption::ssaSmall, 120},
                                                                     {tScreenSizeAdaption::ssaVerySmall, 100}};
  for (const auto& [size, height] : cases) {
    fStaff.SetScreenSizeAdaption(size);
    EXPECT_EQ(fStaff.MinimumHeight(), height);
  }
}

// ---------------------------------------------------------------------------------------------
// Cursors

class tStaffCursorTest : public tStaffLayoutTest
{
protected:
  // The selected edit voice with four quarters in bar 0 and four in bar 1.
  tVoiceEdit* EditVoice(int aNotes = 8)
  {
    fScore.SheetParams().SetShortestNoteValue(nvEighth);
    fScore.SheetParams().SetOption(tSheetParamsOption::soSelectedVoice, true);
    fScore.SheetParams().SetOption(tSheetParamsOption::soShowBarPlaying, true);
    if (fScore.SheetParams().Staves().Count() == 0)
      fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    auto* voice = kvScoreTest::AddVoice<tVoiceEdit>(fScore, tVoiceRole::vrAnswer);
    for (int i = 0; i < aNotes; ++i)
      Append(*voice, 60 + i, nvQuarter);
    fScore.SetSelectedVoiceIndex(0);
    return voice;
  }
  void CountInMark(bool aOn)
  {
    fScore.SheetParams().SetOption(tSheetParamsOption::soPlayCursorAtCountIn, aOn);
    fScore.SheetParams().SetOption(tSheetParamsOption::soShowTimeSignatures, aOn);
  }
};

TEST_F(tStaffCursorTest, StartPositionBeforeTheCountInMark)
{
  EXPECT_EQ(fStaff.PlayCursorPosition().BarNum, 0);
  EXPECT_EQ(fStaff.PlayCursorPosition().PositionInBar, 0);
  EditVoice();
  Layout();
  struct tCase
  {
    tTimeSignatureIndex Time;
    bool Mark;
    int Bar;
  };
  const std::vector<tCase> cases = {{tTimeSignatureIndex::ts4_4, false, 0},
                                    {tTimeSignatureIndex::ts4_4, true, -1},
                                    {tTimeSignatureIndex::tsNoTime, true, 0}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Bar);
    fScore.TimeSignature().SetIndex(c.Time);
    CountInMark(c.Mark);
    const tNotePosition start = fStaff.GetPlayCursorStartPosition();
    EXPECT_EQ(start.BarNum, c.Bar);
    EXPECT_EQ(start.PositionInBar, c.Bar);
    EXPECT_EQ(start.BeatInBar, tNotePosition::cNotABeat);
  }
}

// The play cursor stands at the middle of its note (else of the first note in its bar, else of
// the count-in mark) over the bar's play-cursor rectangle, one pixel wide, its triangle just under
// the stave.
TEST_F(tStaffCursorTest, PlayCursorGeometry)
{
  tVoiceEdit* voice = EditVoice();
  Layout();
  EXPECT_TRUE(fStaff.GetPlayCursorRect().IsEmpty());  // disabled
  fStaff.SetPlayCursorEnabled(true);

  const tRectF bar0 = Sheet().GetPlayCursorRect(0);
  auto middle = [](const tNote* aNote) { return (aNote->NoteRect().Left + aNote->NoteRect().Right) / 2.0; };
  tRectF rect = fStaff.GetPlayCursorRect();
  EXPECT_EQ(rect.Left, middle(voice->Items(0)));
  EXPECT_EQ(rect.Right, rect.Left + 1);
  EXPECT_EQ(rect.Top, bar0.Top);
  // The triangle (the small cursor space, 12 high) ends under the stave's lines and under the
  // note above it, no lower than the bar's foot.
  const tRect lines = Sheet().Staves().Items(0)->RowRects[0];
  EXPECT_LE(rect.Bottom, bar0.Bottom);
  EXPECT_GT(rect.Bottom - 12, std::max<double>(lines.Bottom, voice->Items(0)->NoteRect().Bottom));
  EXPECT_LT(rect.Bottom - 12, lines.Bottom + 45) << "within 4.5 line heights of the stave";

  fStaff.SetPlayCursorSelectedNote(tVoiceNoteIndex::Create(0, 5));
  EXPECT_EQ(fStaff.GetPlayCursorNote(), voice->Items(5));
  rect = fStaff.GetPlayCursorRect();
  EXPECT_EQ(rect.Left, middle(voice->Items(5)));
  EXPECT_EQ(rect.Top, Sheet().GetPlayCursorRect(1).Top);
  const tPoint point = fStaff.GetPlayCursorPoint();
  EXPECT_EQ(point.X, int(std::nearbyint(rect.Left)));
  EXPECT_EQ(point.Y, int(std::nearbyint(rect.Bottom - 6)));  // half the small cursor space of 12

  fStaff.SetPlayCursorSelectedNote(tVoiceNoteIndex());
  EXPECT_EQ(fStaff.GetPlayCursorNote(), nullptr);
  CountInMark(true);
  Layout();
  const tRect mark = fStaff.GetCountInClickRect(0, 0);
  EXPECT_EQ(mark.Left, Sheet().TimeSignatureLeft);
  EXPECT_EQ(mark.Right, Sheet().TimeSignatureLeft + Sheet().TimeSignatureWidth);
  EXPECT_EQ(mark.Top, Sheet().Staves().GetGrandRowRect(0, 0).Top);
  EXPECT_TRUE(fStaff.GetCountInClickRect(-1, 0).IsEmpty());
  EXPECT_EQ(fStaff.GetPlayCursorRect().Left, (mark.Left + mark.Right) / 2.0);

  fScore.SheetParams().SetOption(tSheetParamsOption::soShowBarPlaying, false);
  EXPECT_TRUE(fStaff.GetPlayCursorRect().IsEmpty());
  EXPECT_EQ(fStaff.GetPlayCursorPoint(), (tPoint{0, 0}));
}

// The input cursor's rectangle from the click rectangles around it; cached by the recalculation.
TEST_F(tStaffCursorTest, InputCursorRectangle)
{
  tVoiceEdit* voice = EditVoice();
  Layout(1000);  // both bars in the first row
  const tRect c0 = voice->Items(0)->ClickRect();
  const tRect c1 = voice->Items(1)->ClickRect();
  const tRect c3 = voice->Items(3)->ClickRect();
  const tRect c7 = voice->Items(7)->ClickRect();
  const tRect& bar0 = Sheet().Bars()[0].BarRect();
  const tRect& bar1 = Sheet().Bars()[1].BarRect();
  struct tCase
  {
    int Index;
    bool Before;
    tRect Expected;
  };
  const std::vector<tCase> cases = {
      {2, false, voice->Items(2)->ClickRect()},
      {1, true, {c0.Right + 1, c0.Top, c1.Left - 1, c0.Bottom}},
      {0, true, {bar0.Left, c0.Top, c0.Left - 1, c0.Bottom}},
      {8, false, {c7.Right + 1, c7.Top, bar1.Right, c7.Bottom}},
      {4, true, {c3.Right + 1, c3.Top, voice->Items(4)->ClickRect().Left - 1, c3.Bottom}},  // over the bar line
      {9, false, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(fStaff.GetInputCursorRect(tInputCursor(c.Index, c.Before, true), true), c.Expected);
    EXPECT_EQ(fStaff.CachedInputCursorRect(), c.Expected);
  }
  // The recalculation caches the rectangle of the visible input cursor.
  voice->SetInputCursorVisible(true);
  voice->SetInputCursorDirect(tInputCursor(2, false, true));
  Layout();
  EXPECT_EQ(fStaff.CachedInputCursorRect(), voice->Items(2)->ClickRect());
  EXPECT_EQ(fStaff.GetInputCursorRect(tInputCursor(0, true, true), false), voice->Items(2)->ClickRect());
}

TEST_F(tStaffCursorTest, InputCursorInAnEmptyVoice)
{
  tVoiceEdit* voice = EditVoice(0);
  voice->SetInputCursorVisible(true);
  Layout();
  const tRect expected = [&] {
    tRect r = Sheet().Staves().GetGrandRowRect(0, 0);
    r.Left = Sheet().Bars()[0].BarRect().Left + Sheet().BarMarginLeft();
    r.Right = r.Left + 10 + 10;
    return r;
  }();
  EXPECT_EQ(fStaff.GetInputCursorRect(tInputCursor(0, false, true), true), expected);
  // The play cursor of an empty voice being entered stands where its first note goes.
  fStaff.SetPlayCursorEnabled(true);
  const double cursorX = fStaff.GetPlayCursorRect().Left;
  Append(*voice, 67, nvQuarter);
  Layout();
  EXPECT_EQ(cursorX, voice->Items(0)->XPos());
}

// In selected-item mode the recalculation marks the selected voice's selected item.
TEST_F(tStaffCursorTest, SelectedItemFollowsTheVoice)
{
  tVoiceEdit* voice = EditVoice();
  fStaff.SetSelectedVoiceSelectedItemMode(true);
  voice->SetSelectedItemIndex(2);
  Layout();
  EXPECT_TRUE(voice->Items(2)->GetOption(tNoteOption::opSelected));
  EXPECT_TRUE(fStaff.SelectedVoiceSelectedItem().IsEqual(tVoiceNoteIndex::Create(0, 2)));
  voice->SetSelectedItemIndex(5);
  Layout();
  EXPECT_FALSE(voice->Items(2)->GetOption(tNoteOption::opSelected));
  EXPECT_TRUE(voice->Items(5)->GetOption(tNoteOption::opSelected));

  // A change asks for a full recalculation; none when nothing moves.
  fStaff.SetCalcNeeded(cnNone);
  fStaff.SetSelectedVoiceSelectedItemOptions(tVoiceNoteIndex::Create(0, 5), tVoiceNoteIndex::Create(0, 5));
  EXPECT_EQ(fStaff.CalcNeeded(), cnNone);
  fStaff.SetSelectedVoiceSelectedItemOptions(tVoiceNoteIndex::Create(0, 6), tVoiceNoteIndex::Create(0, 5));
  EXPECT_EQ(fStaff.CalcNeeded(), cnAll);
  EXPECT_TRUE(voice->Items(6)->GetOption(tNoteOption::opSelected));
  fStaff.SetSelectedVoiceSelectedItemOptions(tVoiceNoteIndex(), tVoiceNoteIndex::Create(0, 6));
  EXPECT_FALSE(voice->Items(6)->GetOption(tNoteOption::opSelected));
}

// ---------------------------------------------------------------------------------------------
// Places on the staff and help

class tLeadInRecorder : public tMngrStandalone
{
public:
  void PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData) override
  {
    fPosts.push_back(aEvent);
    if (auto* const* data = std::get_if<tInstMsgData*>(&aData))
      fLeadIn.push_back((*data)->PlayLeadInInfo());
    tMngrStandalone::PostInstEvent(aSender, aEvent, aData);
  }
  std::vector<tInstEvent> fPosts;
  std::vector<tPlayLeadInInfo> fLeadIn;
};

TEST_F(tStaffCursorTest, TonicTonesCountInAndMarkingPlaces)
{
  EditVoice();
  Layout();
  tStave* stave = fScore.SheetParams().Staves().Items(0);
  const tRect row = stave->RowRects[0];
  stave->SetTonicTonesRect({row.Left + 100, row.Top, row.Left + 140, row.Bottom});
  fScore.SheetParams().SetOption(tSheetParamsOption::soIsShowingTonic, true);
  const int x = row.Left + 120;
  const int y = row.Top + 5;
  EXPECT_FALSE(fStaff.IsOnTonicTones(stave, 0, x, y));  // the key has no tonic type
  fScore.Key().SetTonicType(tTonicType::tncRootTones);
  EXPECT_TRUE(fStaff.IsOnTonicTones(stave, 0, x, y));
  EXPECT_FALSE(fStaff.IsOnTonicTones(stave, 0, row.Left + 200, y));
  EXPECT_FALSE(fStaff.IsOnTonicTones(nullptr, 0, x, y));

  const tRect marking = stave->GetRowRectMarkingClickRect(0);
  EXPECT_TRUE(fStaff.IsOnStaveMarking(stave, 0, marking.Left, marking.Top));
  EXPECT_FALSE(fStaff.IsOnStaveMarking(stave, 0, marking.Right, marking.Top));

  CountInMark(true);
  Layout();
  const tRect mark = fStaff.GetCountInClickRect(0, 0);
  ASSERT_FALSE(mark.IsEmpty());
  EXPECT_FALSE(fStaff.IsOnCountInClick(0, 0, mark.Left, mark.Top));  // only with the play-cursor tool
  fStaff.SetNoteToolbarState(tNoteToolbarState::ntsPlayCursor);
  EXPECT_TRUE(fStaff.PlayCursorSetMode());
  EXPECT_TRUE(fStaff.IsOnCountInClick(0, 0, mark.Left, mark.Top));
  EXPECT_FALSE(fStaff.IsOnCountInClick(0, 1, mark.Left, mark.Top));
}

TEST_F(tStaffLayoutTest, TonicTonesArePlayedThroughTheManager)
{
  tLeadInRecorder mngr;
  AddVoice();
  mngr.SetVoiceList(&fScore);
  fStaff.SetInstrumentManager(&mngr);
  fStaff.PlayTonicTones();
  EXPECT_TRUE(mngr.fPosts.empty());
  fScore.Key().SetTonicType(tTonicType::tncRootTones);
  fStaff.PlayTonicTones();
  ASSERT_EQ(mngr.fPosts, std::vector<tInstEvent>{tInstEvent::iePlayLeadIn});
  ASSERT_EQ(mngr.fLeadIn.size(), 1u);
  EXPECT_TRUE(mngr.fLeadIn[0].TonicTones);
  EXPECT_FALSE(mngr.fLeadIn[0].FirstTone);
  EXPECT_FALSE(mngr.fLeadIn[0].CountIn);
  fStaff.SetInstrumentManager(nullptr);
}

// Help topics point at the tonic tones (their ring holding the bracketed chord), the first marking
// and the play cursor, in control coordinates; a point scrolled out of the control is left out.
TEST_F(tStaffCursorTest, HelpTopics)
{
  SetScreenScale(2);
  fStaff.SetZoom(100);
  EditVoice();
  Layout(800, 300);
  tStave* stave = fScore.SheetParams().Staves().Items(0);
  fScore.SheetParams().SetShowsTonicOnStave(0);
  stave->SetTonicTonesRect({200, 100, 240, 160});
  stave->SetMarkingType(tStaveVoiceType::svtNormal, tStaveMarkingType::smtEvaluated);
  fStaff.SetPlayCursorEnabled(true);
  const tRect marking = stave->GetRowRectMarkingRect(0);
  const tPoint cursor = fStaff.GetPlayCursorPoint();
  ASSERT_NE(cursor, (tPoint{0, 0}));

  tHelpTopicDataArray topics = fStaff.GetHelpTopics();
  ASSERT_EQ(topics.size(), 3u);
  EXPECT_EQ(topics[0].fProgStringID, 6738);
  EXPECT_EQ(topics[0].fPositionOffsetX, 110);
  EXPECT_EQ(topics[0].fPositionOffsetY, 65);
  EXPECT_EQ(topics[0].fReferencePoint, tReferencePoint::rpsTopLeft);
  // Its ring holds the bracketed chord: the heads' 40 painted pixels across at scale 2, and the
  // brackets' ends, which reach more than 0.8 line heights past the outer heads' centres.
  EXPECT_EQ(topics[0].fHoldSize.width(), 20);
  EXPECT_GT(topics[0].fHoldSize.height(), (60 + 2 * 0.8 * fStaff.LineHeight()) / 2.0);
  EXPECT_TRUE(topics[1].fHoldSize.isEmpty());
  EXPECT_EQ(topics[1].fProgStringID, 6740);
  EXPECT_EQ(topics[1].fPositionOffsetX, int(std::nearbyint((marking.Left + marking.Right) / 2 / 2.0)));
  EXPECT_EQ(topics[2].fProgStringID, 6736);
  EXPECT_EQ(topics[2].fPositionOffsetY, int(std::nearbyint(cursor.Y / 2.0)));

  stave->SetTonicTonesRect({200, -100, 240, -60});
  topics = fStaff.GetHelpTopics();
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].fProgStringID, 6740);
}

TEST_F(tStaffLayoutTest, FramesAreKeptAsStaffArtworkOnlyWhenTheyAreSome)
{
  EXPECT_FALSE(fStaff.DebugTest());
  auto artwork = std::make_unique<tImagesStaff>();
  fStaff.SetFrames(artwork.get());
  EXPECT_EQ(fStaff.StaffFrames(), artwork.get());
  tImagesFrame plain;
  fStaff.SetFrames(&plain);
  EXPECT_EQ(fStaff.StaffFrames(), nullptr);
  fStaff.SetFrames(artwork.get());
  artwork.reset();
  EXPECT_EQ(fStaff.StaffFrames(), nullptr);
  fStaff.SetFrames(nullptr);
  EXPECT_EQ(fStaff.TmpDragAccidental().Use(), tAccidentalUse::auCursor);
  EXPECT_EQ(fStaff.TmpDragAccidental().Value(), 0);
}

}  // namespace
namespace {

// A chord progression on a grand staff: the chord symbols' voice draws no notes, its copy in
// tones does, and the symbols' names hang from that copy's lowest tones; the answer's chip hangs
// from a symbol on the upper stave while the chord may sound on the lower one. Every label
// stands clear of every head (with its ledger lines), of every stem drawn at its time and of
// the other labels of its time.
TEST_F(tStaffLayoutTest, ChordProgressionLabelsClearHeadsStemsAndEachOther)
{
  struct tCase
  {
    const char* Name;
    bool DeepRoot;
    int Roots[2];
    tNoteValue Value;
  };
  for (const tCase& c :
       {tCase{"high chords, no value", false, {79, 74}, nvNotSet},
        tCase{"high chords, halves", false, {79, 74}, nvHalf}, tCase{"deep roots, wholes", true, {67, 60}, nvWhole},
        tCase{"deep roots, quarters", true, {67, 60}, nvQuarter}}) {
    SCOPED_TRACE(c.Name);
    fScore.Clear();
    fScore.SheetParams().Staves().Clear();
    fScore.SheetParams().Staves().AddGrandStaff();
    fScore.SheetParams().SetShortestNoteValue(nvWhole);
    auto* chords = kvScoreTest::AddChordVoice<tVoiceChordProg>(fScore, tVoiceRole::vrQuestion, 0);
    chords->SetDeepRoot(c.DeepRoot);
    kvScoreTest::AppendChord(*chords, c.Roots[0], tChordQuality::cqMaj, c.Value == nvNotSet ? nvQuarter : c.Value);
    kvScoreTest::AppendChord(*chords, c.Roots[1], tChordQuality::cqMi, c.Value == nvNotSet ? nvQuarter : c.Value);
    gToneLibrary = std::make_unique<tToneLibrary>();
    chords->UpdateHarmonyVoice();
    gToneLibrary.reset();
    tVoiceStaff* tones = fScore.Items(1);
    ASSERT_GE(tones->Count(), 6);
    if (c.Value == nvNotSet)
      for (tNote* note : *tones)
        note->SetNoteValue(nvNotSet);
    chords->Items(0)->SetNoteLabel(QStringLiteral("V - I m"), tLabelStyle::lsCorrect, tVerticalAlignment::vaBottom,
                                   tHorizontalAlignment::haLeft);
    chords->Items(0)->NoteLabel()->SetAlignOnStave(true);
    Layout();
    fStaff.PaintToOffscreenBmp(QRectF());

    std::vector<std::pair<int32_t, tRect>> labels;  // the time, the box
    for (tVoiceStaff* voice : {static_cast<tVoiceStaff*>(chords), tones})
      for (int i = 0; i < voice->Count(); ++i)
        if (voice->Items(i)->NoteLabel() != nullptr)
          labels.emplace_back(voice->GetNoteAbsolutePosition(i), voice->Items(i)->NoteLabel()->LabelRect());
    ASSERT_EQ(labels.size(), 3u);
    // Boxes with exclusive right and bottom edges, as the labels'.
    auto clear = [](const tRect& aLabel, const tRect& aBox) {
      return aLabel.Right <= aBox.Left || aBox.Right <= aLabel.Left || aLabel.Bottom <= aBox.Top ||
             aBox.Bottom <= aLabel.Top;
    };
    for (size_t a = 0; a < labels.size(); ++a) {
      const auto& [time, label] = labels[a];
      ASSERT_GT(label.Width(), 0);
      for (size_t b = a + 1; b < labels.size(); ++b)
        if (labels[b].first == time)
          EXPECT_TRUE(clear(label, labels[b].second)) << a << " and " << b;
      for (int i = 0; i < tones->Count(); ++i) {
        const tNote* note = tones->Items(i);
        if (tones->GetNoteAbsolutePosition(i) != time)
          continue;
        const tRect stave = Sheet().GetStaveRectOfNote(note, QString());
        // The head with the ledger lines between it and the stave.
        tRect head{note->NoteRect().Left - 2, note->YPos() - L() / 2, note->NoteRect().Right + 2,
                   note->YPos() + L() / 2 + 1};
        if (note->YPos() > stave.Bottom)
          head.Top = std::min(head.Top, stave.Bottom + L() - 1);
        else if (note->YPos() < stave.Top)
          head.Bottom = std::max(head.Bottom, stave.Top - L() + 1);
        EXPECT_TRUE(clear(label, head)) << "label " << a << " head " << note->Tone() << " label top " << label.Top;
        // A stem, when drawn, reaches three spaces at least from its origin.
        if (c.Value == nvWhole)
          continue;
        const tPoint origin = note->StemOrigin();
        const bool up = note->StemDirection() == tStemDirection::sdUp;
        const tRect stem{origin.X - 1, up ? origin.Y - 3 * L() : origin.Y, origin.X + 2,
                         up ? origin.Y + 1 : origin.Y + 3 * L()};
        EXPECT_TRUE(clear(label, stem)) << "label " << a << " stem of " << note->Tone() << " label top " << label.Top;
      }
    }
  }
}

// A chord progression as the exercise shows it (one treble stave, no metre, the chords' copy in
// tones drawn): every chord's stem goes the way of its tone farthest from the middle line, in
// the score and in the painted pixels. Voiced to reach D5, C major is E4 G4 C5 (stem up) and G
// major G4 B4 D5 (as far above as below: down); voiced to reach C6 every chord lies above the
// middle line (down).
TEST_F(tStaffLayoutTest, AChordProgressionsStemsPointAwayFromItsFarthestTone)
{
  ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR)));
  struct tCase
  {
    const char* Name;
    int ToneToMatch;
    std::vector<int> Chords;  // roots, all major
    std::vector<tStemDirection> Stems;
  };
  using enum tStemDirection;
  const std::vector<tCase> cases{
      {"up to D5", 74, {60, 65, 67, 60}, {sdUp, sdUp, sdDown, sdUp}},
      {"up to C6", 84, {60, 65, 67, 60}, {sdDown, sdDown, sdDown, sdDown}},
  };
  // The roots' scale degrees in C major.
  const std::map<int, int> cDegree{{60, 0}, {65, 3}, {67, 4}};
  gToneLibrary = std::make_unique<tToneLibrary>();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fScore.Clear();
    fScore.SheetParams().Staves().Clear();
    fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
    fScore.SheetParams().SetShortestNoteValue(nvWhole);
    auto* chords = kvScoreTest::AddChordVoice<tVoiceChordProg>(fScore, tVoiceRole::vrQuestion, 0);
    chords->SetDeepRoot(false);
    chords->SetToneToMatch(c.ToneToMatch);
    for (int root : c.Chords)
      kvScoreTest::AppendChord(*chords, root, tChordQuality::cqMaj, nvHalf)->SetScaleDegree(cDegree.at(root));
    chords->UpdateHarmonyVoice();
    tVoiceStaff* tones = fScore.Items(1);
    ASSERT_TRUE(tones->IsHarmonyVoice());
    ASSERT_TRUE(tones->Visible());
    Layout();
    fStaff.PaintStaff(QRectF(0, 0, 800, 300));
    const QImage image = RenderWholeScore(fStaff);
    auto ink = [&](int aX, int aY) {
      for (int x = aX - 1; x <= aX + 1; ++x)
        if (image.valid(x, aY) && qGray(image.pixel(x, aY)) < 128)
          return true;
      return false;
    };
    // Ink without a break from aY on, towards aStep.
    auto run = [&](int aX, int aY, int aStep) {
      int length = 0;
      while (length < 10 * L() && ink(aX, aY + aStep * length))
        ++length;
      return length;
    };

    int first = 0;
    for (size_t chord = 0; chord < c.Chords.size(); ++chord) {
      SCOPED_TRACE(chord);
      // The chord's tones: those at the position of the first one.
      const int32_t position = tones->GetNoteAbsolutePosition(first);
      int end = first;
      while (end < tones->Count() && tones->GetNoteAbsolutePosition(end) == position)
        ++end;
      ASSERT_GE(end - first, 3);
      const tNote* highest = tones->Items(first);
      const tNote* lowest = tones->Items(first);
      for (int i = first; i < end; ++i) {
        EXPECT_EQ(tones->Items(i)->StemDirection(), c.Stems[chord]) << tones->Items(i)->GetTone();
        if (tones->Items(i)->YPos() < highest->YPos())
          highest = tones->Items(i);
        if (tones->Items(i)->YPos() > lowest->YPos())
          lowest = tones->Items(i);
      }
      // Up: a stem at the heads' right rising from above the highest head; none falling at their
      // left from below the lowest. Down the other way round.
      const int rightX = highest->NoteRect().Right - 1;
      const int leftX = lowest->NoteRect().Left + 1;
      const int above = run(rightX, highest->YPos() - L(), -1);
      const int below = run(leftX, lowest->YPos() + L(), 1);
      if (c.Stems[chord] == sdUp) {
        EXPECT_GE(above, 2 * L());
        EXPECT_LT(below, L() / 2);
      } else {
        EXPECT_GE(below, 2 * L());
        EXPECT_LT(above, L() / 2);
      }
      first = end;
    }
    EXPECT_EQ(first, tones->Count());
  }
  gToneLibrary.reset();
}

}  // namespace
