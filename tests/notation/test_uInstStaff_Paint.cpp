// The staff's painting, checked by pixels of the offscreen bitmap and by the glyph calls a
// recording renderer sees: stave lines, bar lines, key signatures, note colours, beams, ties,
// and how the pass survives a failing time position or an insane note.
#include "../glyphs/kvRecordingTruetype.h"

#include "foundation/uDeveloperSettings.h"
#include "input/uMngr.h"
#include "notation/kvTestStaff.h"
#include "notation/uInstStaff.h"
#include "screens/kvPixelContrast.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uVoiceEditable.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uLabels.h"
#include "theory/uNote_RealTime.h"
#include "theory/uTimeSignature.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using enum tCalcNeeded;
using enum tNoteValue;
using kvScoreTest::Append;

bool IsDark(QRgb aPixel)
{
  return qGray(aPixel) < 100 && qAlpha(aPixel) > 200;
}
bool IsWhite(QRgb aPixel)
{
  return qGray(aPixel) > 240;
}

// A recording renderer that fails on the head it is told to fail at (its x).
class tFailingTruetype : public tRecordingClassic
{
public:
  int FailAtX = -1;

protected:
  void PaintGlyph(int aCode, QPointF aOrigin, double aPercent) override
  {
    double x = 0;
    double y = 0;
    GetSymbolOffset(aCode, x, y);
    if (aCode == 207 && std::abs(aOrigin.x() + x - FailAtX) < 0.5)
      throw std::runtime_error("glyph failed");
    tRecordingClassic::PaintGlyph(aCode, aOrigin, aPercent);
  }
};

class tStaffPaintTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override
  {
    SetScreenScale(1.0);
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fScore.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, true);
    fScore.SheetParams().SetShortestNoteValue(nvEighth);
  }
  void TearDown() override { SetScreenScale(1.0); }

  tVoiceStaff* AddVoice(int aStave = 0, tClefType aClef = tClefType::ctG)
  {
    while (fScore.SheetParams().Staves().Count() <= aStave)
      fScore.SheetParams().Staves().AddStave(aClef, tStaveGroupType::sgtNotGrouped);
    return kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, aStave);
  }
  void Register()
  {
    if (fMngr.GetVoices() == nullptr) {
      fMngr.SetVoiceList(&fScore);
      fStaff.SetInstrumentManager(&fMngr);
    }
  }
  // The whole paint pass at the size (the layout included); the whole score's pixels (drawn
  // once more only when the score is taller than the view).
  QImage Paint(double aWidth = 600, double aHeight = 240)
  {
    Register();
    fStaff.SetBounds(0, 0, aWidth, aHeight);
    fStaff.SetCalcNeeded(cnAll);
    fStaff.PaintStaff(QRectF(0, 0, aWidth, aHeight));
    if (fStaff.ScoreHeight() == fStaff.OffscreenBitmap().height())
      return fStaff.OffscreenBitmap();
    return RenderWholeScore(fStaff);
  }
  // One drawing routine on a white image of the whole score's size, after the pass laid the
  // score out.
  QImage DrawAlone(const std::function<void()>& aDraw)
  {
    QImage image(fStaff.OffscreenBitmap().width(), fStaff.ScoreHeight(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    fStaff.SetTargetCanvas(&painter);
    aDraw();
    fStaff.SetTargetCanvas(nullptr);
    painter.end();
    return image;
  }
  tRecordingClassic* InstallRecorder()
  {
    auto recorder = std::make_unique<tRecordingClassic>();
    tRecordingClassic* result = recorder.get();
    fStaff.ReplaceTTF(std::move(recorder));
    return result;
  }
  const tSheetParams& Sheet() const { return fScore.SheetParams(); }
  int L() const { return fStaff.LineHeight(); }

  tVoiceListStaff fScore{true, 0};
  tMngrStandalone fMngr;
  tInstStaff fStaff;
  tWarnCatcher fWarnings;
};

// Stave lines: one pixel on the rows top + 0, L, ..., 4 L below line height 20; two pixels
// (the row above and the row of the line) from 20 on.
TEST_F(tStaffPaintTest, StaveLinesAreOneOrTwoPixelsThick)
{
  tVoiceStaff* voice = AddVoice();
  Append(*voice, 72, nvWhole);
  for (int zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    fStaff.SetZoom(zoom);
    const QImage& image = Paint(800, 400);
    const tRect row = Sheet().Staves()[0]->RowRects[0];
    const int x = (row.Left + row.Right) / 2 + 7;
    const int thick = L() < 20 ? 1 : 2;
    for (int j = 0; j < 5; ++j) {
      SCOPED_TRACE(j);
      const int y = row.Top + j * L();
      const int firstRow = thick == 1 ? y : y - 1;
      for (int k = 0; k < thick; ++k)
        EXPECT_TRUE(IsDark(image.pixel(x, firstRow + k))) << firstRow + k;
      EXPECT_TRUE(IsWhite(image.pixel(x, firstRow - 1)));
      EXPECT_TRUE(IsWhite(image.pixel(x, firstRow + thick)));
    }
  }
}

// Bar lines are L div 10 + 1 thick at the bar's right edge; a double bar adds one at x - 2t.
TEST_F(tStaffPaintTest, BarLinesHaveTheirThicknessAndDoubleBarsTwoLines)
{
  tVoiceStaff* voice = AddVoice();
  for (int i = 0; i < 8; ++i)
    Append(*voice, 67, nvQuarter);
  for (int zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    fStaff.SetZoom(zoom);
    Paint(1000, 400);
    ASSERT_EQ(Sheet().Bars().Count(), 2);
    tStaffBar& first = Sheet().Bars()[0];
    first.LineType = tBarLineType::blDouble;
    Sheet().Bars()[1].LineType = tBarLineType::blNone;
    const QImage image = DrawAlone([&] { fStaff.DrawBarLines(); });
    const int t = L() / 10 + 1;
    const int x = first.BarRect().Right;
    // t = 2: the columns x - 1 and x; t = 3 (x + 0.5): x - 1, x and x + 1.
    const int left = x - 1;
    const int y = (first.StaveLinesTop + first.StaveLinesBottom) / 2;
    for (int line : {0, 2 * t}) {
      SCOPED_TRACE(line);
      for (int k = 0; k < t; ++k)
        EXPECT_TRUE(IsDark(image.pixel(left - line + k, y))) << left - line + k;
      EXPECT_TRUE(IsWhite(image.pixel(left - line - 1, y)));
      EXPECT_TRUE(IsWhite(image.pixel(left - line + t, y)));
    }
    // From the top line down to the bottom line, no further.
    EXPECT_TRUE(IsDark(image.pixel(x, first.StaveLinesTop + t)));
    EXPECT_TRUE(IsWhite(image.pixel(x, first.StaveLinesTop - 2)));
    EXPECT_TRUE(IsWhite(image.pixel(x, first.StaveLinesBottom + 1)));
  }
}

// Two staves that no group joins are two scores (an answer and the correct answer): a bar line
// stands on each and leaves the gap between them white. A grand staff is one: its bar lines run
// through the gap from the upper stave's top line to the lower one's bottom line.
TEST_F(tStaffPaintTest, BarLinesBreakBetweenScoresAndRunThroughAGrandStaff)
{
  struct tCase
  {
    const char* Name;
    tClefType Upper;
    tClefType Lower;
    bool Grand;
  };
  const tCase cases[] = {{"two treble staves", tClefType::ctG, tClefType::ctG, false},
                         {"two rhythm lines", tClefType::ctPercussionLine, tClefType::ctPercussionLine, false},
                         {"a grand staff", tClefType::ctG, tClefType::ctF, true}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fScore.Clear();
    fScore.SheetParams().Staves().Clear();
    using enum tStaveGroupType;
    fScore.SheetParams().Staves().AddStave(c.Upper, c.Grand ? sgtGrandStaffBegin : sgtNotGrouped);
    fScore.SheetParams().Staves().AddStave(c.Lower, c.Grand ? sgtGrandStaffEnd : sgtNotGrouped);
    for (int stave = 0; stave < 2; ++stave) {
      tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, stave);
      for (int i = 0; i < 8; ++i)
        Append(*voice, stave == 0 ? 67 : 50, nvQuarter);
    }
    for (int zoom : {100, 200}) {
      SCOPED_TRACE(zoom);
      fStaff.SetZoom(zoom);
      Paint(1000, 500);
      ASSERT_GE(Sheet().Bars().Count(), 1);
      const tStaffBar& bar = Sheet().Bars()[0];
      const QImage image = DrawAlone([&] { fStaff.DrawBarLines(); });
      const int x = bar.BarRect().Right;
      const tRect upper = Sheet().Staves()[0]->RowRects[0];
      const tRect lower = Sheet().Staves()[1]->RowRects[0];
      // The middle of each stave (its line on a rhythm line) and of the gap between the two.
      const int upperMiddle = (upper.Top + upper.Bottom) / 2;
      const int lowerMiddle = (lower.Top + lower.Bottom) / 2;
      const int gap = c.Upper == tClefType::ctPercussionLine ? (upperMiddle + lowerMiddle) / 2
                                                            : (upper.Bottom + lower.Top) / 2;
      ASSERT_GT(lower.Top, upper.Bottom + 4) << "no gap between the staves";
      EXPECT_TRUE(IsDark(image.pixel(x, upperMiddle)));
      EXPECT_TRUE(IsDark(image.pixel(x, lowerMiddle)));
      if (c.Grand)
        EXPECT_TRUE(IsDark(image.pixel(x, gap))) << "the grand staff's bar line is broken";
      else
        EXPECT_TRUE(IsWhite(image.pixel(x, gap))) << "the bar line runs from one score into the other";
    }
  }
}

// A key signature of -3 on an F clef: flats on the tones 47, 52 and 45, one key-signature width
// apart from KeySignatureLeft.
TEST_F(tStaffPaintTest, KeySignatureFlatsOnAnFClef)
{
  fScore.Key().SetSignature(-3);
  fScore.SheetParams().SetOption(tSheetParamsOption::soShowKeySignatures, true);
  tVoiceStaff* voice = AddVoice(0, tClefType::ctF);
  Append(*voice, 48, nvWhole);
  Paint();
  tRecordingClassic* recorder = InstallRecorder();
  DrawAlone([&] { fStaff.DrawKeySignature(0, fScore.Key()); });
  const tStave& stave = *Sheet().Staves()[0];
  ASSERT_EQ(recorder->Glyphs.size(), 3u);
  const std::vector<int> tones{47, 52, 45};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorder->Glyphs[i].Code, 98);  // flat
    const QPointF at = recorder->Reference(recorder->Glyphs[i]);
    EXPECT_NEAR(at.x(), Sheet().KeySignatureLeft + int(i) * Sheet().KeySignWidth, 1e-6);
    EXPECT_NEAR(at.y(), stave.RowRects[0].Top + stave.CalculateNoteY(tones[i]), 1e-6);
  }
}

// Head colours: selected, grayed (and hovered), dragged, preselected, plain; first match wins.
TEST_F(tStaffPaintTest, NoteHeadsTakeTheColourOfTheirState)
{
  tVoiceStaff* voice = AddVoice();
  tNote* note = Append(*voice, 71, nvQuarter);
  struct tCase
  {
    const char* Name;
    std::function<void()> Set;
    QRgb Color;
  };
  auto option = [&](tNoteOption aOption) { return [&, aOption] { note->SetOption(aOption, true); }; };
  const std::vector<tCase> cases = {
      {"plain", [] {}, 0xFF000000},
      {"selected", option(tNoteOption::opSelected), 0xFF4169E1},
      {"grayed", option(tNoteOption::opGrayed), 0xFFC0C0C0},
      {"hovered", option(tNoteOption::opHovered), 0xFFC0C0C0},
      {"dragged", option(tNoteOption::opDragNote), 0xFF5D7ABA},
      {"preselected", [&] { note->SetQuestionRelation(tQuestionRelation::qrPreselected); }, 0xFF800000},
      {"grayed before dragged",
       [&] {
         note->SetOption(tNoteOption::opDragNote, true);
         note->SetOption(tNoteOption::opGrayed, true);
       },
       0xFFC0C0C0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    note->SetOptions(tNoteOptions{tNoteOption::opVisible});
    note->SetQuestionRelation(tQuestionRelation::qrSelected);
    c.Set();
    const QImage& image = Paint();
    EXPECT_EQ(image.pixel(note->XPos(), note->YPos()), c.Color);
    EXPECT_EQ(tInstStaff::NoteColor(*note), c.Color);
  }
}

// Beams at L = 10: 5 pixels thick, the second 3 pixels further; the outer edge 30 pixels from
// the extreme head when it sits on a line, else 35.
TEST_F(tStaffPaintTest, BeamsHaveTheirThicknessGapAndStemLength)
{
  struct tCase
  {
    int Tone;
    tNoteValue Value;
    int Edge;
  };
  const std::vector<tCase> cases = {{67, nvEighth, 30}, {69, nvEighth, 35}, {67, nv16th, 30}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Tone * 10 + int(c.Value));
    fScore.Clear();
    tVoiceStaff* voice = AddVoice();
    voice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp);
    for (int i = 0; i < 4; ++i)
      Append(*voice, c.Tone, c.Value);
    fScore.SheetParams().SetShortestNoteValue(c.Value);
    const QImage& image = Paint(800, 300);
    tNote* a = voice->Items(0);
    tNote* b = voice->Items(1);
    ASSERT_TRUE(a->IsBeamed());
    const int x = (a->StemOrigin().X + b->StemOrigin().X) / 2;
    const int top = a->YPos() - c.Edge;
    EXPECT_TRUE(IsWhite(image.pixel(x, top - 1)));
    for (int k = 0; k < 5; ++k)
      EXPECT_TRUE(IsDark(image.pixel(x, top + k))) << k;
    EXPECT_EQ(a->NoteRect().Top, top);  // the beamed stem's note rectangle reaches the beam
    if (c.Value == nv16th) {
      for (int k = 5; k < 8; ++k)
        EXPECT_TRUE(IsWhite(image.pixel(x, top + k))) << k;
      for (int k = 8; k < 13; ++k)
        EXPECT_TRUE(IsDark(image.pixel(x, top + k))) << k;
      EXPECT_TRUE(IsWhite(image.pixel(x, top + 13)));
    } else
      EXPECT_TRUE(IsWhite(image.pixel(x, top + 5)));
  }
}

// A tie from the last note of a row to the first note of the next is two curves: to the end
// of the first bar and from the start of the second.
TEST_F(tStaffPaintTest, ATieAcrossARowEndIsTwoCurves)
{
  tVoiceStaff* voice = AddVoice();
  for (int i = 0; i < 8; ++i)
    Append(*voice, 67, nvQuarter);
  tNoteLinkList::CreateNoteLinkPairs(voice->Items(3), voice->Items(4), tNoteLinkType::tstTie,
                                     tNotationPlacement::npNone);
  tNoteLinkList::CreateNoteLinkPairs(voice->Items(5), voice->Items(6), tNoteLinkType::tstTie,
                                     tNotationPlacement::npNone);
  Paint(300, 400);
  ASSERT_EQ(Sheet().RowCount(), 2);
  tRecordingClassic* recorder = InstallRecorder();
  DrawAlone([&] { fStaff.DrawTies(0); });
  ASSERT_EQ(recorder->Paths.size(), 3u);
  const QRectF first = recorder->Paths[0].Path.boundingRect();
  const QRectF second = recorder->Paths[1].Path.boundingRect();
  const QRectF within = recorder->Paths[2].Path.boundingRect();
  const tRect bar0 = Sheet().Bars()[0].BarRect();
  const tRect bar1 = Sheet().Bars()[1].BarRect();
  EXPECT_NEAR(first.right(), bar0.Right - L() * 0.4 + 1, 1.0);
  EXPECT_NEAR(second.left(), bar1.Left + L() * 0.4, 1.0);
  EXPECT_LT(second.top(), bar1.Bottom);
  EXPECT_GT(second.top(), bar1.Top);
  EXPECT_NEAR(within.left(), voice->Items(5)->XPos() + L() * 0.4, 1.0);
  EXPECT_NEAR(recorder->Paths[0].PenWidth, 2, 1e-9);
}

// A note that is no longer alive ends the pass with the painter ended; the next pass paints.
TEST_F(tStaffPaintTest, AFailingPassLeavesTheBitmapFreeForTheNext)
{
  tVoiceStaff* voice = AddVoice();
  Append(*voice, 67, nvQuarter);
  Paint();
  EXPECT_EQ(fStaff.CalcNeeded(), cnNone);
  EXPECT_EQ(fStaff.TTF()->Canvas(), nullptr);
  // A painter can be opened on the bitmap again: the pass ended its own.
  QImage copy = fStaff.OffscreenBitmap();
  QPainter check(&copy);
  EXPECT_TRUE(check.isActive());
}

// A failure while drawing one time position is reported once; drawing goes on at the next
// position of every voice and the pass completes.
TEST_F(tStaffPaintTest, AFailingTimePositionIsReportedOnceAndTheNextOneIsDrawn)
{
  tVoiceStaff* upper = AddVoice();
  tVoiceStaff* lower = AddVoice();
  for (int tone : {72, 74, 76, 77}) {
    Append(*upper, tone, nvQuarter);
    Append(*lower, tone - 12, nvQuarter);
  }
  Paint();
  auto failing = std::make_unique<tFailingTruetype>();
  tFailingTruetype* renderer = failing.get();
  renderer->FailAtX = upper->Items(1)->XPos();
  fStaff.ReplaceTTF(std::move(failing));
  tRecordingDialogs dialogs;
  Paint();
  int reports = 0;
  for (const auto& call : dialogs.Calls())
    reports +=
        call.Text.startsWith(QStringLiteral("tInstStaff.PaintToOffscreenBmp: Error painting notes at timeslot:1680"))
            ? 1
            : 0;
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(dialogs.Count(), 1);
  // Heads: both voices at 0, none at 1680 (the failing upper head ended the position, the
  // lower voice moved past it too), both at 3360 and 5040.
  std::vector<int> xs;
  for (const auto& glyph : renderer->Glyphs)
    if (glyph.Code == 207)
      xs.push_back(int(std::lround(renderer->Reference(glyph).x())));
  const int x0 = upper->Items(0)->XPos();
  const int x2 = upper->Items(2)->XPos();
  const int x3 = upper->Items(3)->XPos();
  EXPECT_EQ(std::count(xs.begin(), xs.end(), x0), 2);
  EXPECT_EQ(std::count(xs.begin(), xs.end(), renderer->FailAtX), 0);
  EXPECT_EQ(std::count(xs.begin(), xs.end(), x2), 2);
  EXPECT_EQ(std::count(xs.begin(), xs.end(), x3), 2);
  EXPECT_EQ(fStaff.CalcNeeded(), cnNone);
}

// Bar numbers: the first bar of every row but the first, plus one, above the first stave.
TEST_F(tStaffPaintTest, BarNumbersStandAboveEveryRowButTheFirst)
{
  tVoiceStaff* voice = AddVoice();
  for (int i = 0; i < 3; ++i)
    Append(*voice, 67, nvWhole);
  fStaff.SetShowBarNumbers(true);
  tRecordingClassic* recorder = InstallRecorder();
  Paint(260, 300);
  ASSERT_EQ(Sheet().RowCount(), 3);
  recorder->Clear();
  RenderWholeScore(fStaff);
  QStringList numbers;
  for (const auto& text : recorder->Texts)
    numbers << text.Text;
  EXPECT_EQ(numbers, QStringList({QStringLiteral("2"), QStringLiteral("3")}));
  const tStave& stave = *Sheet().Staves()[0];
  EXPECT_NEAR(recorder->Texts[0].Box.top(), stave.RowRects[1].Top - 4 * L(), 1e-6);
  EXPECT_NEAR(recorder->Texts[0].Box.left(), Sheet().SystemMargins().Left, 1e-6);
}

// One stave: no system line at the row's left; two: the line joins them.
TEST_F(tStaffPaintTest, TheSystemLineJoinsTwoStavesOnly)
{
  tVoiceStaff* voice = AddVoice();
  Append(*voice, 67, nvWhole);
  const QImage one = Paint();
  const tRect first = Sheet().Staves()[0]->RowRects[0];
  const int between = first.Top + L() / 2;
  EXPECT_TRUE(IsWhite(one.pixel(first.Left, between)));
  AddVoice(1);
  const QImage two = Paint();
  const tRect upper = Sheet().Staves()[0]->RowRects[0];
  EXPECT_TRUE(IsDark(two.pixel(upper.Left, upper.Top + L() / 2)));
  EXPECT_TRUE(IsDark(two.pixel(upper.Left, upper.Bottom + L())));  // between the staves
}

// Sixteenths: the second beam level of a sixteenth between an eighth and nothing is a stub,
// 70 % of L long, to the left; with opRSnip (not the last note) to the right.
TEST_F(tStaffPaintTest, SixteenthStubsPointLeftOrRightWithRSnip)
{
  tVoiceStaff* voice = AddVoice();
  voice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp);
  tNote* snip = Append(*voice, 67, nv16th);
  snip->SetOption(tNoteOption::opRSnip, true);
  Append(*voice, 67, nvEighth);
  tNote* last = Append(*voice, 67, nv16th);
  Append(*voice, 67, nvHalf);
  Append(*voice, 67, nvQuarter);
  fScore.SheetParams().SetShortestNoteValue(nv16th);
  const QImage& image = Paint(800, 300);
  ASSERT_TRUE(snip->IsBeamed());
  ASSERT_EQ(snip->BeamRightCount(), 1);
  // A row inside the second level (8..12 below the beam's top) off the stave lines.
  const int second = snip->YPos() - 30 + 9;
  ASSERT_NE((second - Sheet().Staves()[0]->RowRects[0].Top) % L(), 0);
  const int stub = (70 * L() + 50) / 100;
  const int a = snip->StemOrigin().X;
  const int c = last->StemOrigin().X;
  EXPECT_TRUE(IsDark(image.pixel(a + stub - 2, second)));
  EXPECT_TRUE(IsWhite(image.pixel(a + stub + 2, second)));
  EXPECT_TRUE(IsWhite(image.pixel(a - 3, second)));
  EXPECT_TRUE(IsDark(image.pixel(c - stub + 2, second)));
  EXPECT_TRUE(IsWhite(image.pixel(c - stub - 2, second)));
  EXPECT_TRUE(IsWhite(image.pixel(c + 3, second)));
}

// Tonic tones in parentheses before the time signature; a first tone shown stands in a column of
// its own right of theirs, inside the parentheses, the tonic tone of its pitch still drawn.
TEST(tStaffTonicTonesTest, TheFirstToneStandsBesideTheTonicTones)
{
  ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR)));
  SetScreenScale(1.0);
  tVoiceListEdit score(false);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  score.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, true);
  score.SheetParams().SetOption(tSheetParamsOption::soShowTimeSignatures, true);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* question = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 0);
  for (int tone : {64, 65, 67})
    Append(*question, tone, nvQuarter);
  auto* answer = kvScoreTest::AddVoice<tVoiceEdit>(score, tVoiceRole::vrAnswer, 0);
  score.SetSelectedVoiceIndex(1);
  answer->SetFirstTone(score.Playtype(), question);
  // The root after the selection, which sets the root from the (empty) selected voice.
  score.Key().SetTonicType(tTonicType::tncRootTones);
  score.Key().SetScaleRootMidiTone(60);
  tMngrStandalone mngr;
  tInstStaff staff;
  mngr.SetVoiceList(&score);
  staff.SetInstrumentManager(&mngr);
  auto recorder = std::make_unique<tRecordingClassic>();
  tRecordingClassic* glyphs = recorder.get();
  staff.ReplaceTTF(std::move(recorder));
  const tStave& stave = *score.SheetParams().Staves()[0];
  const int top = [&] {
    staff.SetBounds(0, 0, 600, 200);
    staff.SetCalcNeeded(cnAll);
    staff.PaintStaff(QRectF());
    return stave.RowRects[0].Top;
  }();
  auto tonicHeads = [&] {
    std::vector<QPointF> heads;
    for (const auto& glyph : glyphs->Glyphs) {
      const QPointF at = glyphs->Reference(glyph);
      if ((glyph.Code == 207 || glyph.Code == 119 || glyph.Code == 250) &&
          at.x() < score.SheetParams().TimeSignatureLeft)
        heads.push_back(at);
    }
    return heads;
  };
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    answer->SetShowFirstTone(shown);
    glyphs->Clear();
    staff.SetCalcNeeded(cnAll);
    staff.PaintStaff(QRectF());
    const std::vector<QPointF> heads = tonicHeads();
    // C4 E4 G4 C5 on one axis, and the first tone E4 right of them.
    ASSERT_EQ(heads.size(), shown ? 5u : 4u);
    int atE = 0;
    double column = heads.front().x();
    double firstX = column;
    for (const QPointF& head : heads)
      if (std::abs(head.y() - (top + stave.CalculateNoteY(64))) < 0.5) {
        ++atE;
        firstX = std::max(firstX, head.x());
      } else
        column = head.x();
    EXPECT_EQ(atE, shown ? 2 : 1);
    if (shown) {
      // A whole head and more apart: the heads do not meet.
      EXPECT_GT(firstX - column, staff.TTF()->TonicToneWidth());
      EXPECT_LT(firstX, stave.TonicTonesRect().Right);
    }
    EXPECT_EQ(score.SheetParams().GetOption(tSheetParamsOption::soIsShowingFirstTone), shown);
    EXPECT_TRUE(score.SheetParams().GetOption(tSheetParamsOption::soIsShowingTonic));
    EXPECT_EQ(score.SheetParams().ShowsTonicOnStave(), 0);
    EXPECT_FALSE(stave.TonicTonesRect().IsEmpty());
    // Two parentheses around them.
    EXPECT_EQ(glyphs->Paths.size() >= 2, true);
  }
  staff.SetInstrumentManager(nullptr);
}

// The developer views: a note's velocity (the accentuation without a primary sound profile)
// and its timing, "-" while not measured.
TEST_F(tStaffPaintTest, DeveloperViewsShowVelocityAndTiming)
{
  tVoiceStaff* voice = AddVoice();
  tNote* measured = Append(*voice, 67, nvQuarter);
  measured->SetAccentuation(90);
  measured->SetTiming(-12);
  Append(*voice, 69, nvQuarter)->SetAccentuation(64);
  tRecordingClassic* recorder = InstallRecorder();
  gDeveloperSettings.SetSettingBool(tDeveloperSettingId::dsShowNoteVelocity, true);
  gDeveloperSettings.SetSettingBool(tDeveloperSettingId::dsShowRhythmTiming, true);
  Paint();
  gDeveloperSettings.SetSettingBool(tDeveloperSettingId::dsShowNoteVelocity, false);
  gDeveloperSettings.SetSettingBool(tDeveloperSettingId::dsShowRhythmTiming, false);
  QStringList texts;
  for (const auto& text : recorder->Texts)
    texts << text.Text;
  EXPECT_EQ(texts,
            QStringList({QStringLiteral("90"), QStringLiteral("-12"), QStringLiteral("64"), QStringLiteral("-")}));
  // The velocity L below a note with its stem up, the timing 3 L below.
  EXPECT_NEAR(recorder->Texts[0].Box.top(), measured->YPos() + L(), 1e-6);
  EXPECT_NEAR(recorder->Texts[1].Box.top(), measured->YPos() + 3 * L(), 1e-6);
}

// The bar being played: filled in the selection blue, and covered with the background again.
TEST_F(tStaffPaintTest, TheBarPlayingIsDrawnAndErased)
{
  fScore.SheetParams().SetOption(tSheetParamsOption::soShowBarPlaying, true);
  tVoiceStaff* voice = AddVoice();
  for (int i = 0; i < 2; ++i)
    Append(*voice, 67, nvWhole);
  Paint(800, 300);
  const tRectF rect = Sheet().GetBarPlayingRect(1, false);
  ASSERT_FALSE(rect.IsEmpty());
  const int x = int((rect.Left + rect.Right) / 2);
  const int y = int((rect.Top + rect.Bottom) / 2);
  QImage image = DrawAlone([&] { fStaff.DrawBarPlayingLine(1, true); });
  EXPECT_EQ(image.pixel(x, y), 0xFF4169E1);
  image = DrawAlone([&] {
    fStaff.DrawBarPlayingLine(1, true);
    fStaff.DrawBarPlayingLine(1, false);
  });
  EXPECT_EQ(image.pixel(x, y), 0xFFFFFFFF);
  // Bars outside the score are not drawn while bar lines are shown.
  image = DrawAlone([&] { fStaff.DrawBarPlayingLine(2, true); });
  EXPECT_TRUE(IsWhite(image.pixel(x, y)));
}

// A clap with an end and a wide rectangle gets its length bar at half opacity; a clap without
// an end only its symbol.
TEST_F(tStaffPaintTest, ClapsWithAnEndShowTheirLength)
{
  tVoiceStaff* voice = AddVoice();
  Append(*voice, 67, nvWhole);
  Paint();
  tClap clap(0, 0, 0, 100, tAnswerInputMethod::aipNotSet);
  clap.SetXpos(100);
  clap.SetClapRect(QRectF(QPointF(95, 150), QPointF(200, 180)));
  clap.SetEvaluation(0, tQuestionRelation::qrCorrect, tQuestionRelation::qrWrong);
  const int barY = 180 - 2;  // inside the bar: bottom - 50 % .. bottom
  clap.NotationEndNoteIndex = 0;
  QImage image = DrawAlone([&] { fStaff.DrawClap(clap); });
  const QRgb bar = image.pixel(160, barY);
  EXPECT_NEAR(qRed(bar), (0xF5 + 0xFF) / 2, 2);
  EXPECT_NEAR(qGreen(bar), (0xB2 + 0xFF) / 2, 2);
  clap.NotationEndNoteIndex = -1;
  image = DrawAlone([&] { fStaff.DrawClap(clap); });
  EXPECT_TRUE(IsWhite(image.pixel(160, barY)));
  EXPECT_FALSE(IsWhite(image.pixel(100, 176)));  // the clap symbol above the rectangle's foot
  fStaff.SetShowClaps(false);
  image = DrawAlone([&] { fStaff.DrawClap(clap); });
  EXPECT_TRUE(IsWhite(image.pixel(100, 176)));
}

// Evaluation symbols sit 1.2 L below the note or its stave, 0.8 L lower while claps are shown.
TEST_F(tStaffPaintTest, EvaluationMarksMoveDownWithClaps)
{
  tVoiceStaff* voice = AddVoice();
  Append(*voice, 67, nvWhole)->SetEvaluation(tNoteEvaluation::neCorrect);
  auto inkTop = [&](bool aClaps) {
    fStaff.SetShowClaps(aClaps);
    const QImage& image = Paint();
    const tRect stave = Sheet().Staves()[0]->RowRects[0];
    for (int y = stave.Bottom + 2; y < image.height(); ++y)
      for (int x = voice->Items(0)->XPos() - 10; x <= voice->Items(0)->XPos() + 10; ++x)
        if (!IsWhite(image.pixel(x, y)))
          return y;
    return -1;
  };
  const int without = inkTop(false);
  const int with = inkTop(true);
  ASSERT_GT(without, 0);
  EXPECT_EQ(with - without, 8);
}

// The staff's page label shows the score's caption.
TEST_F(tStaffPaintTest, ThePageLabelShowsTheScoresCaption)
{
  fScore.SheetParams().SetPageLabel(QStringLiteral("Etude"));
  tVoiceStaff* voice = AddVoice();
  Append(*voice, 67, nvWhole);
  tRecordingClassic* recorder = InstallRecorder();
  Paint();
  ASSERT_NE(fStaff.PageLabel(), nullptr);
  ASSERT_FALSE(recorder->Texts.empty());
  EXPECT_EQ(recorder->Texts.back().Text, QStringLiteral("Etude"));
  EXPECT_NEAR(recorder->Texts.back().Box.left(), fStaff.PageLabel()->TextX(), 1e-6);
}

// Stave labels stand above their staves from 15 % of L after the row's left: 170 % above a G
// stave, 50 % above an F stave (no notes above the staves here).
TEST_F(tStaffPaintTest, StaveLabelsStandAboveTheirStaves)
{
  tVoiceStaff* upper = AddVoice(0, tClefType::ctG);
  Append(*upper, 67, nvWhole);
  tVoiceStaff* lower = AddVoice(1, tClefType::ctF);
  Append(*lower, 48, nvWhole);
  Sheet().Staves()[1]->SetClefType(tClefType::ctF);
  fScore.SheetParams().SetStaveLabel(0, QStringLiteral("Melody"), tLabelStyle::lsNone);
  fScore.SheetParams().SetStaveLabel(1, QStringLiteral("Bass"), tLabelStyle::lsNone);
  const QImage& image = Paint(500, 400);
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const tRect row = Sheet().Staves()[s]->RowRects[0];
    const int gap = s == 0 ? 17 : 5;
    const int x = row.Left + (15 * L() + 50) / 100;
    // The label's ink: from x (a bold capital may ink a pixel or two before its origin), above the
    // stave by at least the gap, its foot within a line height of that.
    const QRect ink = InkBounds(image, QRect(row.Left, row.Top - 3 * L(), 8 * L(), 3 * L() - gap + 1));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), x - 2);
    EXPECT_LE(ink.left(), x + 3);
    EXPECT_LE(ink.bottom(), row.Top - gap);
    EXPECT_GE(ink.bottom(), row.Top - gap - L());
  }
}

// A written flat in a stave label ("B{b} Minor", an answer shown above the staff) is drawn as one
// flat sign, not as the braces and the letter.
TEST_F(tStaffPaintTest, AWrittenFlatInAStaveLabelIsDrawnAsTheSign)
{
  tVoiceStaff* voice = AddVoice(0, tClefType::ctG);
  Append(*voice, 67, nvWhole);
  auto labelInkWidth = [this](const QString& aCaption) {
    fScore.SheetParams().SetStaveLabel(0, aCaption, tLabelStyle::lsNone);
    const QImage& image = Paint(500, 400);
    const tRect row = Sheet().Staves()[0]->RowRects[0];
    return InkBounds(image, QRect(row.Left, row.Top - 3 * L(), 8 * L(), 3 * L() - 17 + 1)).width();
  };
  const int letter = labelInkWidth(QStringLiteral("b"));
  const int written = labelInkWidth(QStringLiteral("{b}"));
  ASSERT_GT(letter, 0);
  EXPECT_GT(written, 0);
  EXPECT_LT(written * 2, letter * 3) << "the braces are drawn";
}

// The flat of an answer's stave label ("B{b} Minor" over the right answer) reads on the staff's
// paper as the caption does, at 4.5 : 1: its strokes, not only a pixel or two of them, reach the
// label's colour. Measured as a reader sees thin strokes: the colour a tenth of the sign's ink
// pixels reach (each pixel's share of the pen, laid over the paper).
TEST_F(tStaffPaintTest, AStaveLabelsFlatReadsOnThePaper)
{
  const QColor paper = QColor::fromRgb(0xF3F0E8);
  tVoiceStaff* voice = AddVoice(0, tClefType::ctG);
  Append(*voice, 67, nvWhole);
  for (const tLabelStyle style : {tLabelStyle::lsCorrect, tLabelStyle::lsWrong})
    for (const double scale : {1.0, 2.0}) {
      SCOPED_TRACE(QStringLiteral("style %1 scale %2").arg(int(style)).arg(scale).toStdString());
      SetScreenScale(scale);
      fStaff.SetZoom(100);
      fScore.SheetParams().SetStaveLabel(0, QStringLiteral("{b}"), style);
      const QColor pen = QColor::fromRgba(Sheet().Staves()[0]->GetStaveLabel(tStaveVoiceType::svtNormal)->TextColor());
      const QImage& image = Paint(500, 400);
      ASSERT_EQ(L(), int(10 * scale));
      const tRect row = Sheet().Staves()[0]->RowRects[0];
      // The sign's pixels: the pen over the white the test draws on, each with its share of the
      // pen (the same in every channel; the clef's black and grey are not the pen's).
      std::vector<double> shares;
      for (int y = 0; y < row.Top; ++y)
        for (int x = row.Left; x < row.Left + 8 * L(); ++x) {
          const QColor c = image.pixelColor(x, y);
          const double r = (255 - c.red()) / double(255 - pen.red());
          const double g = (255 - c.green()) / double(255 - pen.green());
          const double b = (255 - c.blue()) / double(255 - pen.blue());
          if (g >= 0.25 && std::abs(r - g) < 0.15 && std::abs(b - g) < 0.15)
            shares.push_back(std::min(1.0, g));
        }
      ASSERT_GE(shares.size(), size_t(4 * scale * scale)) << "no flat drawn";
      std::sort(shares.begin(), shares.end());
      const double share = shares[size_t(0.9 * double(shares.size()))];
      const auto over = [&](int aPen, int aPaper) { return int(std::lround(aPen * share + aPaper * (1 - share))); };
      const QColor seen = QColor::fromRgb(over(pen.red(), paper.red()), over(pen.green(), paper.green()),
                                          over(pen.blue(), paper.blue()));
      EXPECT_GE(kvScreensTest::ContrastRatio(seen, paper), 4.5)
          << seen.name().toStdString() << ", a tenth of the ink at " << share << " of the pen";
    }
}

// A note name's sharp in a stave label ("F# Aeolian", an answer shown above the staff) is drawn as
// the sharp sign, as the program writes note names everywhere else; a "#" that follows no note
// name stays as written.
TEST_F(tStaffPaintTest, ANoteNamesSharpInAStaveLabelIsDrawnAsTheSign)
{
  tVoiceStaff* voice = AddVoice(0, tClefType::ctG);
  Append(*voice, 67, nvWhole);
  auto labelPixels = [this](const QString& aCaption) {
    fScore.SheetParams().SetStaveLabel(0, aCaption, tLabelStyle::lsNone);
    const QImage& image = Paint(500, 400);
    const tRect row = Sheet().Staves()[0]->RowRects[0];
    return image.copy(QRect(row.Left, row.Top - 3 * L(), 16 * L(), 3 * L() - 17 + 1));
  };
  const QImage sign = labelPixels(QStringLiteral("F\u266F Aeolian"));
  EXPECT_EQ(labelPixels(QStringLiteral("F# Aeolian")), sign);
  EXPECT_EQ(labelPixels(QStringLiteral("F{#} Aeolian")), sign);
  EXPECT_NE(labelPixels(QStringLiteral("No. #3")), labelPixels(QStringLiteral("No. \u266F3")));
}

// The markings of a right and a wrong answer's stave stand on the staff's paper (#F3F0E8): the
// band reads there at 3 : 1 or more, its tick or cross (white) reads on the band as well, and the
// bands are the colours the answers' labels are written in on the paper.
TEST_F(tStaffPaintTest, AnswerMarkingsReadOnTheStaffPaper)
{
  const QColor paper = QColor::fromRgb(0xF3F0E8);
  fScore.SheetParams().SetOption(tSheetParamsOption::soShowStaveMarkings, true);
  for (int s = 0; s < 2; ++s)
    Append(*AddVoice(s), 67, nvWhole);
  for (const double scale : {1.0, 2.0}) {
    SetScreenScale(scale);
    fStaff.SetZoom(100);
    Paint(500, 400);
    // The markings after an answer: the correct answer's stave and the user's.
    for (int s = 0; s < 2; ++s) {
      Sheet().Staves()[s]->SetMarkingType(tStaveVoiceType::svtNormal,
                                          s == 0 ? tStaveMarkingType::smtCorrect : tStaveMarkingType::smtWrong);
      Sheet().Staves()[s]->SetIsMarkingDimmed(tStaveVoiceType::svtNormal, false);
    }
    const QImage image = DrawAlone([&] { fStaff.DrawStaveMarkings(0); });
    for (int s = 0; s < 2; ++s) {
      SCOPED_TRACE(QStringLiteral("stave %1 scale %2").arg(s).arg(scale).toStdString());
      const tRectF r = Sheet().Staves()[s]->GetRowRectMarkingShowRect(0);
      const QRect band = QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).toAlignedRect();
      ASSERT_GT(band.width() * band.height(), 20);
      // The band's colour: what most of it shows (the symbol covers less).
      const QColor fill = kvScreensTest::DominantColor(image, band.adjusted(1, 1, -1, -1));
      EXPECT_GE(kvScreensTest::ContrastRatio(fill, paper), 3.0) << fill.name().toStdString();
      EXPECT_GE(kvScreensTest::MaxContrast(image, band, fill), 3.0) << "the symbol on " << fill.name().toStdString();
      tLabelStave label(QStringLiteral("answer"));
      label.SetStyle(s == 0 ? tLabelStyle::lsCorrect : tLabelStyle::lsWrong);
      EXPECT_EQ(fill, QColor::fromRgba(label.TextColor())) << fill.name().toStdString();
    }
  }
}

}  // namespace
