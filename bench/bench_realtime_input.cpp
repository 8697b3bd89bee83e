// What answering in time costs on the main thread: one sung detector buffer through the pitch
// manager into the question's pitch list (a whole minute of singing per iteration, ten
// milliseconds a buffer), and one full paint of the imitation bars.

#include "controls/uCtrlImitationBars.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uNote_RealTime.h"
#include "theory/uTimeSignature.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr uint32_t cReference = 100000;
constexpr int cBuffersPerMinute = 6000;

// A minute of singing into a question of 60 quarter notes at 60 per minute: each iteration
// starts a new recording and posts 6000 buffers of one voiced item with 441 samples.
void BM_SungMinuteThroughPitchManager(benchmark::State& aState)
{
  SetScreenScale(1.0);
  tVoiceListPitch voices;
  voices.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  voices.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  auto* question = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
  voices.Add(question);
  for (int i = 0; i < 60; ++i) {
    auto* note = new tNote();
    note->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
    note->SetTone(60 + i % 12);
    question->AddMonophonicNote(note);
  }
  voices.AddRelatedPitchList(question);
  voices.SetWaitingForAnswer(false);
  voices.SetReferenceTimeStamp(cReference, 60);

  tMngrPitch manager;
  manager.SetVoiceList(&voices);
  manager.SetRecordingIsAudio(true);
  manager.SetStoreRecording(true);
  std::vector<float> samples(441, 0.25f);
  tListOfPitch buffer;
  for (auto _ : aState) {
    manager.SetReadOnly(true);
    manager.SetReadOnly(false);
    for (int i = 0; i < cBuffersPerMinute; ++i) {
      tPitchData data;
      data.Timestamp = int32_t(cReference) + 10 * i;
      data.TriggerIsOpen = true;
      data.Tone = 60 + (i / 100) % 12;
      data.Frequency = float(440.0 * std::exp2((data.Tone - 69) / 12.0));
      data.Audio = samples;
      buffer.Clear();
      buffer.Add(std::make_unique<tPitchItem>(data, -1));
      manager.DoInstrumentPitchData(nullptr, &buffer);
    }
  }
  aState.SetItemsProcessed(aState.iterations() * cBuffersPerMinute);
}
BENCHMARK(BM_SungMinuteThroughPitchManager)->Unit(benchmark::kMillisecond);

// The 600 x 116 strip with nine boxes (the question collapsed), labels, a time signature, both
// repeat signs and the continuation symbol, painted in full.
void BM_ImitationBarsPaint(benchmark::State& aState)
{
  tCtrlImitationBars bars;
  bars.resize(600, 116);
  bars.SetBarsTonality(1);
  bars.SetBarsFirstTone(1);
  bars.SetBarsCountInQuestion(1);
  bars.SetBarsQuestion(aState.range(0));
  bars.SetBarsCountInAnswer(1);
  bars.SetBarsAnswer(2);
  bars.SetStrTonality(QStringLiteral("Key"));
  bars.SetStrFirstTone(QStringLiteral("First tone"));
  bars.SetStrCountIn(QStringLiteral("Count-in"));
  bars.SetStrBarNumber(QStringLiteral("Bar %d"));
  bars.SetStrBarCount(QStringLiteral("%d bars"));
  bars.SetStrAnswerText(QStringLiteral("Your turn"));
  tTimeSignature signature;
  signature.SetIndex(tTimeSignatureIndex::ts4_4);
  bars.SetTimeSignature(&signature);
  bars.SetShowQuestionRepetition(tFlowBarsQuestionRepetition::fbrBeforeCountIn);
  bars.SetShowContinousSymbol(true);
  bars.SetBarHighlight(3);
  QImage image(600, 116, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  for (auto _ : aState)
    bars.Paint(painter);
}
BENCHMARK(BM_ImitationBarsPaint)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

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
