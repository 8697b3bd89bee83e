// The staff instrument on a long score: a seeded 240-bar grand staff with two voices (ties and
// accidentals), 1200 x 800 at zoom 100, screen scale 1 and 2. Measured: the full recalculation
// (sheet and note stages), the full paint pass (layout included), a plain repaint (only the input
// cursor stage pending), one mouse move and one step of bar following, and beside them the same
// heads, stems and stave lines drawn by bare QPainter calls on a bitmap of the same size.
//
// Run from a Release tree: build/rel/bench/bench_notation (QT_QPA_PLATFORM=offscreen is set here).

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

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int cBars = 240;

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

// A staff with the score registered, sized and laid out once.
struct tBench
{
  tVoiceListStaff Score{true, 0};
  tMngrStandalone Mngr;
  std::unique_ptr<tInstStaff> Staff;

  explicit tBench(double aScale)
  {
    SetScreenScale(aScale);
    ScreenMetrics.ScreenScale = aScale;
    ScreenMetrics.InvScreenScale = 1 / aScale;
    Score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    Score.Key().SetSignature(2);
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowKeySignatures,
                                      tSheetParamsOption::soShowTimeSignatures})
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
    Staff->SetBounds(0, 0, 1200, 800);
    Paint(tCalcNeeded::cnAll);
  }
  ~tBench()
  {
    Staff.reset();
    SetScreenScale(1);
    ScreenMetrics.ScreenScale = 1;
    ScreenMetrics.InvScreenScale = 1;
  }
  void Paint(tCalcNeeded aLevel)
  {
    Staff->SetCalcNeeded(aLevel);
    Staff->PaintStaff(QRectF(0, 0, 1200, 800));
  }
};

void BM_StaffFullRecalculation(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  for (auto _ : aState) {
    bench.Staff->SetCalcNeeded(tCalcNeeded::cnAll);
    bench.Staff->DoRecalculateStep();
    bench.Staff->DoRecalculateStep();
  }
  aState.counters["bitmap_h"] = bench.Staff->OffscreenBitmap().height();
}

void BM_StaffFullPaint(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  for (auto _ : aState)
    bench.Paint(tCalcNeeded::cnAll);
}

void BM_StaffRepaint(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  for (auto _ : aState)
    bench.Paint(tCalcNeeded::cnInputCursor);
}

// The reference: the laid-out heads (ellipses), stems and stave lines of the same score drawn
// straight with QPainter on a bitmap of the same size.
void BM_BareQPainterHeadsAndLines(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  const int lh = bench.Staff->LineHeight();
  QImage image(bench.Staff->OffscreenBitmap().size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);  // the first touch of a new bitmap's pages is not what is measured
  const tSheetParams& sheet = bench.Score.SheetParams();
  for (auto _ : aState) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, lh < 20 ? 1 : 2, Qt::SolidLine, Qt::FlatCap));
    for (const auto& stave : sheet.Staves())
      for (const tRect& row : stave->RowRects)
        for (int j = 0; j < 5; ++j)
          painter.drawLine(QPointF(row.Left, row.Top + j * lh + 0.5), QPointF(row.Right, row.Top + j * lh + 0.5));
    painter.setBrush(Qt::black);
    for (tVoiceStaff* voice : bench.Score)
      for (tNote* note : *voice) {
        painter.drawEllipse(QPointF(note->XPos(), note->YPos()), 0.65 * lh, 0.5 * lh);
        const tPoint stem = note->StemOrigin();
        painter.drawLine(QPointF(stem.X, stem.Y), QPointF(stem.X, stem.Y - 3.5 * lh));
      }
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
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

// One step of bar following: the old bar's highlight covered, the new one drawn, both repainted.
void BM_StaffSetBarPlaying(benchmark::State& aState)
{
  tBench bench(double(aState.range(0)));
  bench.Score.SheetParams().SetOption(tSheetParamsOption::soShowBarPlaying, true);
  bench.Staff->show();
  bench.Paint(tCalcNeeded::cnAll);
  int bar = 0;
  for (auto _ : aState) {
    bar = (bar + 1) % 8;
    bench.Staff->SetBarPlaying(bar);
  }
  aState.counters["visible"] = bench.Staff->isVisible() ? 1 : 0;
}

BENCHMARK(BM_StaffFullRecalculation)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffFullPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQPainterHeadsAndLines)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaffMouseMove)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StaffSetBarPlaying)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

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
