// How fast a large score is written to and read from the score stream, in each layout.
//
// The score: a grand staff in 4/4 with four voices over 400 bars (a melody of eighths with ties
// over every bar line, an inner voice of quarters, a bass of halves on the lower stave and an
// evaluated answer voice of quarters): about 6,800 notes.

#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QBuffer>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Each bar adds 8 melody eighths, 4 inner quarters, 4 answer quarters and 2 bass halves, 18 notes,
// so 400 bars give 7 200 notes.
constexpr int cBars = 400;

// Appends a normal note of the given value and tone at the end of the voice and returns it, so the
// caller can tie it or evaluate it.
tNote* Append(tVoiceStaff& aVoice, int aTone, tNoteValue aValue)
{
  auto* note = new tNote();
  note->SetRhythmProperties(aValue, tNoteType::ntNormal, false);
  note->SetTone(aTone);
  aVoice.AddMonophonicNote(note);
  return note;
}

// aStave 0 or 1 picks one of the two staves of the grand staff that MakeLargeScore adds; the voice
// is made visible.
tVoiceStaff* AddVoice(tVoiceListStaff& aScore, tVoiceRole aRole, int aStave)
{
  auto* voice = new tVoiceStaff(true, aRole, QStringLiteral("voice"));
  aScore.Add(voice);
  voice->SetStaffDestStave(aStave);
  voice->SetVisible(true);
  return voice;
}

std::unique_ptr<tVoiceListStaff> MakeLargeScore()
{
  SetScreenScale(1.0);
  auto score = std::make_unique<tVoiceListStaff>(true, -2);
  score->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  score->SheetParams().Staves().AddGrandStaff();

  tVoiceStaff* melody = AddVoice(*score, tVoiceRole::vrQuestion, 0);
  tVoiceStaff* inner = AddVoice(*score, tVoiceRole::vrNone, 0);
  tVoiceStaff* bass = AddVoice(*score, tVoiceRole::vrNone, 1);
  tVoiceStaff* answer = AddVoice(*score, tVoiceRole::vrAnswer, 0);
  // All the notes go in between BeginUpdate and EndUpdate, after the four voices are in place.
  score->BeginUpdate();
  static const int cScale[] = {58, 60, 62, 63, 65, 67, 69, 70};
  for (int bar = 0; bar < cBars; ++bar) {
    for (int i = 0; i < 8; ++i) {
      // Melody tones walk the scale from the bar's offset, one octave up: bar 3 with i 6 gives
      // cScale[1] + 12 = 72.
      tNote* note = Append(*melody, cScale[(bar + i) % 8] + 12, tNoteValue::nvEighth);
      // Items(Count() - 2) is the last eighth of the previous bar, because the note just appended
      // sits at Count() - 1; the tie links the two across the bar line.
      if (i == 0 && bar > 0)
        tNoteLinkList::CreateNoteLinkPairs(melody->Items(melody->Count() - 2), note, tNoteLinkType::tstTie,
                                           tNotationPlacement::npNone);
    }
    for (int i = 0; i < 4; ++i) {
      // The inner voice moves three scale steps per bar: bar 2 with i 1 gives cScale[7] = 70.
      Append(*inner, cScale[(bar * 3 + i) % 8], tNoteValue::nvQuarter);
      // The fourth quarter of every bar is marked wrong and the other three correct, which gives
      // 400 wrong and 1 200 correct answer notes.
      Append(*answer, cScale[(bar + i) % 8], tNoteValue::nvQuarter)
          ->SetEvaluation(i == 3 ? tNoteEvaluation::neWrong : tNoteEvaluation::neCorrect);
    }
    // Two octaves down and four scale steps apart: bar 0 gives 34, then 41.
    Append(*bass, cScale[bar % 8] - 24, tNoteValue::nvHalf);
    Append(*bass, cScale[(bar + 4) % 8] - 24, tNoteValue::nvHalf);
  }
  score->EndUpdate();
  return score;
}

tVoiceListStaff& LargeScore()
{
  // Built on first use and kept for the whole run; each benchmark calls it before its timed loop,
  // so building the score is never timed.
  static std::unique_ptr<tVoiceListStaff> score = MakeLargeScore();
  return *score;
}

QByteArray WriteScore(tVoiceListStaff& aScore, tVoiceListVersion aVersion)
{
  QByteArray bytes;
  // The buffer writes straight into bytes, which holds the whole stream once WriteStream returns.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  aScore.WriteStream(buffer, aVersion, {});
  return bytes;
}

void BM_Write(benchmark::State& aState, tVoiceListVersion aVersion)
{
  tVoiceListStaff& score = LargeScore();
  int64_t bytes = 0;
  for (auto _ : aState) {
    // Each iteration writes a new stream, and the summed sizes feed the bytes-per-second rate.
    const QByteArray stream = WriteScore(score, aVersion);
    bytes += stream.size();
    benchmark::DoNotOptimize(stream.data());
  }
  aState.SetBytesProcessed(bytes);
  // One more write, outside the timing, reports this layout's stream size beside its speed.
  aState.counters["stream_bytes"] = double(WriteScore(score, aVersion).size());
}

void BM_Read(benchmark::State& aState, tVoiceListVersion aVersion)
{
  // Written once in the chosen layout; every iteration reads the same bytes into a new, empty
  // score.
  QByteArray stream = WriteScore(LargeScore(), aVersion);
  for (auto _ : aState) {
    QBuffer buffer(&stream);
    buffer.open(QIODevice::ReadOnly);
    tVoiceListStaff score(true, 0);
    // ReadStream sets unknown as an output; the benchmark ignores it and fails only when
    // ReadStream returns false.
    bool unknown = false;
    const bool read = score.ReadStream(buffer, unknown);
    if (!read)
      aState.SkipWithError("the stream could not be read");
    benchmark::DoNotOptimize(score.Count());
  }
  aState.SetBytesProcessed(int64_t(aState.iterations()) * stream.size());
}

}  // namespace

// Each layout gets one write benchmark and one read benchmark, named after the captured version.
BENCHMARK_CAPTURE(BM_Write, vlv60, tVoiceListVersion::vlv60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, vlv80in60, tVoiceListVersion::vlv80in60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, vlv80, tVoiceListVersion::vlv80)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, vlv60, tVoiceListVersion::vlv60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, vlv80in60, tVoiceListVersion::vlv80in60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, vlv80, tVoiceListVersion::vlv80)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
