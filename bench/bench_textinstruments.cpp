// What the text instruments cost while a melody is sung: a full repaint of a tone ladder of 64
// notes with 3000 recorded pitch items at 1200 x 400 (what every refresh does), the same without
// the curve, beside drawing one batch of 50 incoming items onto the bitmap as it is (what happens
// between refreshes), and the reference of only clearing a bitmap of that size.

#include "input/uInstNoteNames.h"
#include "input/uMngr.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uNote_RealTime.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int cNotes = 64;
constexpr int cItems = 3000;
constexpr int cBatch = 50;

struct tSungLadder
{
  tSungLadder()
  {
    ScreenMetrics.ScreenScale = 1;
    ScreenMetrics.InvScreenScale = 1;
    Score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    Question = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    Score.Add(Question);
    Question->SetVisible(true);
    static constexpr int cMelody[] = {60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60, 67};
    for (int i = 0; i < cNotes; ++i) {
      auto* note = new tNote();
      note->SetRhythmProperties(tNoteValue::nvEighth, tNoteType::ntNormal, false);
      note->SetTone(cMelody[i % 16]);
      Question->AddMonophonicNote(note);
    }
    Question->UpdatedPlayedPosition(60);
    Pitches = Score.AddRelatedPitchList(Question);
    Pitches->SetRecordedTempo(60);
    for (int i = 0; i < cItems; ++i) {
      const int noteIndex = i * cNotes / cItems;
      const tNote* note = Question->Items(noteIndex);
      tPitchData data;
      data.Tone = note->Tone() + (i % 7 == 0 ? 1 : 0);
      data.Precision = (i % 21) - 10;
      data.TriggerIsOpen = i % 50 != 0;
      auto item = std::make_unique<tPitchItem>(data, 10);
      item->SetBeginNoteIndex(noteIndex);
      item->SetEndNoteIndex(noteIndex);
      item->SetTimeBeginRelative(note->PlayedPositionTime() + (i % (cItems / cNotes)) * 10);
      Pitches->ListOfPitch().Add(std::move(item));
    }
    Manager.SetVoiceList(&Score);
    Ladder.SetShowPitchCurve(true);
    Ladder.show();
    Ladder.SetInstrumentManager(&Manager);
    Ladder.SetBounds(0, 0, 1200, 400);
    Ladder.Refresh();
    Ladder.PaintToOffscreenBmp(QRectF());
  }
  ~tSungLadder() { Manager.SetVoiceList(nullptr); }

  tVoiceListPitch Score;
  tVoiceStaff* Question = nullptr;
  tVoiceItemPitchList* Pitches = nullptr;
  tMngrBase Manager;
  tInstToneLadder Ladder;
};

void BM_LadderFullRepaint(benchmark::State& aState)
{
  tSungLadder f;
  for (auto _ : aState) {
    f.Ladder.Refresh();
    f.Ladder.PaintToOffscreenBmp(QRectF());
  }
  aState.SetItemsProcessed(aState.iterations() * cItems);
}
BENCHMARK(BM_LadderFullRepaint)->Unit(benchmark::kMillisecond);

// The same repaint without the curve: the ladder, the boxes and their names alone.
void BM_LadderFullRepaintNoCurve(benchmark::State& aState)
{
  tSungLadder f;
  f.Ladder.SetShowPitchCurve(false);
  for (auto _ : aState) {
    f.Ladder.Refresh();
    f.Ladder.PaintToOffscreenBmp(QRectF());
  }
}
BENCHMARK(BM_LadderFullRepaintNoCurve)->Unit(benchmark::kMillisecond);

void BM_LadderIncrementalBatch(benchmark::State& aState)
{
  tSungLadder f;
  tListOfPitch batch(false);
  for (int i = cItems - cBatch; i < cItems; ++i)
    batch.AddReference(f.Pitches->ListOfPitch()[i]);
  for (auto _ : aState)
    f.Ladder.ProcessManagerEvent(nullptr, tInstEvent::iePitchData, &batch);
  aState.SetItemsProcessed(aState.iterations() * cBatch);
}
BENCHMARK(BM_LadderIncrementalBatch)->Unit(benchmark::kMicrosecond);

// The reference: clearing a bitmap of the instrument's size, the least any repaint does.
void BM_ClearBitmapOnly(benchmark::State& aState)
{
  QImage bitmap(1200, 400, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : aState) {
    QPainter canvas(&bitmap);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.fillRect(bitmap.rect(), Qt::transparent);
    canvas.end();
    benchmark::DoNotOptimize(bitmap.constBits());
  }
}
BENCHMARK(BM_ClearBitmapOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
