// The staff instrument on a long score: a seeded 240-bar grand staff with two voices (ties and
// accidentals), a 1200 x 800 view at zoom 100, screen scale 1 and 2. What a user waits for is
// measured through the control's own paint (PaintTo onto an image of the view's pixels, as a
// paint event does): a repaint with nothing pending, a repaint with only the input cursor's stage
// pending, a scroll by one row, one step of bar following (the bars walk through the whole score,
// the view jumping along), and a full recalculation with the paint of the view; beside them the
// layout alone, one mouse move, and the reference: the view's stave lines, heads and stems drawn by
// bare QPainter calls over the same visible area.
//
// Run from a RelWithDebInfo or Release tree: build/rel/bench/bench_notation (QT_QPA_PLATFORM=offscreen
// is set here).

#include "controls/uCtrlBase.h"
#include "glyphs/uTruetype.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int cBars = 240;
constexpr int cWidth = 1200;
constexpr int cHeight = 800;

// One voice of cBars bars of 4/4 from quarters, eighths and half notes, a tie now and then,
// accidentals on a fifth of the notes.
void FillVoice(tVoiceStaff& aVoice, std::mt19937& aRandom, int aLow, int aHigh)
{
  std::uniform_int_distribution<int> tone(aLow, aHigh);
  std::uniform_int_distribution<int> kind(0, 9);
  aVoice.BeginUpdate();
  tNote* previous = nullptr;
  for (int bar = 0; bar < cBars; ++bar) {
    int left = 4 * 1680;
    while (left > 0) {
      const int k = kind(aRandom);
      tNoteValue value = tNoteValue::nvQuarter;
      if (k < 4 && left >= 840)
        value = tNoteValue::nvEighth;
      else if (k == 9 && left >= 3360)
        value = tNoteValue::nvHalf;
      int8_t accidental = 0;
      int t = tone(aRandom);
      if (kind(aRandom) < 2)
        accidental = kind(aRandom) < 5 ? -1 : 1;
      if (previous != nullptr && kind(aRandom) == 0 && !previous->IsRest())
        t = previous->Tone();
      auto* note = new tNote(t, accidental, 0, tNoteEvaluation::neNotEvaluated);
      note->SetRhythmProperties(value, tNoteType::ntNormal, false);
      aVoice.AddMonophonicNote(note);
      if (previous != nullptr && previous->Tone() == t && previous->AbsoluteAccidental().Value() == accidental)
        tNoteLinkList::CreateNoteLinkPairs(previous, note, tNoteLinkType::tstTie, tNotationPlacement::npNone);
      previous = note;
      left -= note->Length();
    }
  }
  aVoice.EndUpdate();
}

// A shown staff with the score registered, sized, laid out and painted once; View holds the
// control's pixels (device pixel ratio = the screen scale).
struct tBench
{
  tVoiceListStaff Score{true, 0};
  tMngrStandalone Mngr;
  std::unique_ptr<tInstStaff> Staff;
  QImage View;

  explicit tBench(double aScale)
  {
    SetScreenScale(aScale);
    ScreenMetrics.ScreenScale = aScale;
    ScreenMetrics.InvScreenScale = 1 / aScale;
    Score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    Score.Key().SetSignature(2);
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowKeySignatures,
                                      tSheetParamsOption::soShowTimeSignatures, tSheetParamsOption::soShowBarPlaying,
                                      tSheetParamsOption::soEnsureBarPlayingIsVisible})
      Score.SheetParams().SetOption(option, true);
    Score.SheetParams().Staves().AddGrandStaff();
    std::mt19937 random(46);
    const int ranges[2][2] = {{62, 81}, {40, 57}};
    for (int stave = 0; stave < 2; ++stave) {
      auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("voice"));
      Score.Add(voice);
      voice->SetStaffDestStave(stave);
      voice->SetVisible(true);
      FillVoice(*voice, random, ranges[stave][0], ranges[stave][1]);
    }
    Score.SheetParams().SetShortestNoteValue(tNoteValue::nvEighth);
    Staff = std::make_unique<tInstStaff>();
    Mngr.SetVoiceList(&Score);
    Staff->SetInstrumentManager(&Mngr);
    Staff->SetZoom(100);
    Staff->SetBounds(0, 0, cWidth, cHeight);
    Staff->show();
    View = QImage(int(cWidth * aScale), int(cHeight * aScale), QImage::Format_ARGB32_Premultiplied);
    View.setDevicePixelRatio(aScale);
    View.fill(Qt::white);
    Staff->SetCalcNeeded(tCalcNeeded::cnAll);
    Repaint();
  }
  ~tBench()
  {
    Staff.reset();
    SetScreenScale(1);
    ScreenMetrics.ScreenScale = 1;
    ScreenMetrics.InvScreenScale = 1;
  }
  // What a paint event of the whole control does.
  void Repaint()
  {
    QPainter painter(&View);
    Staff->PaintTo(painter);
  }
  int RowHeight() const { return Score.SheetParams().RowHeight; }
};

void Counters(benchmark::State& aState, const tBench& aBench)
{
  aState.counters["bitmap_h"] = aBench.Staff->OffscreenBitmap().height();
  aState.counters["rows"] = aBench.Score.SheetParams().RowCount();
}

void BM_StaffFullRecalculation(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  for (auto _ : aState) {
    bench.Staff->SetCalcNeeded(tCalcNeeded::cnAll);
    bench.Staff->DoRecalculateStep();
    bench.Staff->DoRecalculateStep();
  }
  Counters(aState, bench);
}

void BM_StaffFullRecalculationAndPaint(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  for (auto _ : aState) {
    bench.Staff->SetCalcNeeded(tCalcNeeded::cnAll);
    bench.Repaint();
  }
  Counters(aState, bench);
}

void BM_StaffRepaintNothingPending(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  for (auto _ : aState)
    bench.Repaint();
  Counters(aState, bench);
}

void BM_StaffRepaintInputCursorPending(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  for (auto _ : aState) {
    bench.Staff->SetCalcNeeded(tCalcNeeded::cnInputCursor);
    bench.Repaint();
  }
  Counters(aState, bench);
}

// Down one row and back up, in the middle of the score, each followed by the repaint.
void BM_StaffScrollOneRow(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  QScrollBar* bar = bench.Staff->ScrollBar();
  const int middle = bar->maximum() / 2;
  bar->setValue(middle);
  bench.Repaint();
  bool down = true;
  for (auto _ : aState) {
    bar->setValue(down ? middle + bench.RowHeight() : middle);
    down = !down;
    bench.Repaint();
  }
  Counters(aState, bench);
}

// One step of bar following: the old bar's highlight covered, the new one drawn, the view jumping
// to the bar's row when it leaves the view; then the repaint.
void BM_StaffBarFollowingStep(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  int bar = 0;
  for (auto _ : aState) {
    bar = (bar + 1) % cBars;
    bench.Staff->SetBarPlaying(bar);
    bench.Repaint();
  }
  Counters(aState, bench);
  aState.counters["scroll_value"] = bench.Staff->ScrollBar()->value();
}

// The reference: the view's stave lines, heads (ellipses) and stems drawn straight with QPainter
// on an image of the view's pixels, the rows in view only.
void BM_BareQPainterVisibleHeadsAndLines(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  QScrollBar* bar = bench.Staff->ScrollBar();
  bar->setValue(bar->maximum() / 2);
  bench.Repaint();
  const int lh = bench.Staff->LineHeight();
  const double top = bench.Staff->ViewportTop();
  const double bottom = bench.Staff->ViewportBottom();
  QImage image(bench.View.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);  // the first touch of a new bitmap's pages is not what is measured
  const tSheetParams& sheet = bench.Score.SheetParams();
  auto rowInView = [&](int aRow) {
    const tRect& row = sheet.SystemRowRects[size_t(aRow)];
    return row.Bottom > top && row.Top < bottom;
  };
  int drawn = 0;
  for (auto _ : aState) {
    drawn = 0;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(0, -top);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, lh < 20 ? 1 : 2, Qt::SolidLine, Qt::FlatCap));
    for (const auto& stave : sheet.Staves())
      for (int r = 0; r < int(stave->RowRects.size()); ++r)
        if (rowInView(r)) {
          const tRect& row = stave->RowRects[size_t(r)];
          for (int j = 0; j < 5; ++j)
            painter.drawLine(QPointF(row.Left, row.Top + j * lh + 0.5), QPointF(row.Right, row.Top + j * lh + 0.5));
        }
    painter.setBrush(Qt::black);
    for (tVoiceStaff* voice : bench.Score)
      for (tNote* note : *voice) {
        if (note->BarNum() < 0 || !rowInView(sheet.Bars()[note->BarNum()].RowIndex))
          continue;
        ++drawn;
        painter.drawEllipse(QPointF(note->XPos(), note->YPos()), 0.65 * lh, 0.5 * lh);
        const tPoint stem = note->StemOrigin();
        painter.drawLine(QPointF(stem.X, stem.Y), QPointF(stem.X, stem.Y - 3.5 * lh));
      }
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  Counters(aState, bench);
  aState.counters["notes"] = drawn;
}

// One mouse move over the score: the tone under the pointer, the note under it and the pointer's
// shape (alternating between two notes, so that the hover tone changes every time).
void BM_StaffMouseMove(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  const tNote* a = bench.Score.Items(0)->Items(40);
  const tNote* b = bench.Score.Items(1)->Items(41);
  bool first = true;
  for (auto _ : aState) {
    const tNote* note = first ? a : b;
    first = !first;
    benchmark::DoNotOptimize(bench.Staff->UpdateMouseHover(note->XPos(), note->YPos()));
  }
  aState.counters["hover_tone"] = bench.Staff->GetHoverMidiTone();
}

BENCHMARK(BM_StaffFullRecalculation)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffFullRecalculationAndPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffRepaintNothingPending)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffRepaintInputCursorPending)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffScrollOneRow)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffBarFollowingStep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQPainterVisibleHeadsAndLines)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffMouseMove)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
