// How the cost of putting accidental signs into a text (AccidentalSignsForDisplay) grows with the
// text's length. Every text read from a course file or typed as a name goes through the routine,
// so its cost per character must stay flat from a title's length to a megabyte.
//
// Texts, each made 1 kB … 1 MB long (in characters) by repeating its pattern:
//   - number_signs: "Op. 10 " then "#1, " again and again: every "#" reads as the one before it
//     (a number sign), back to the start of the chain;
//   - degrees: "Altered #9" then ", #11" again and again: the same chain, every "#" a sharp;
//   - fixed_do_chain: "Lab, " again and again, then "Sib": every "Lab" is a note only through the
//     list that ends in "Sib";
//   - brackets: "A(b)" again and again, no space anywhere: each bracket's "b" asks about the word
//     before it, which is all of the text before it;
//   - mixed: an ordinary mix of titles, chord and key names, degrees, number signs and fixed-do
//     lists (the reference for what a text costs where no chain is long).
// Reference in the same run: one case-folding pass over the same text (QString::toCaseFolded), a
// flat pass that any routine reading every character costs at least.
//
// Read the counter "per_char" (CPU time per character; "bytes_per_second" counts UTF-16 bytes):
// it must be the same at 1 kB and at 1 MB for each text.

#include "foundation/uProgStr.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

enum class tText { NumberSigns, Degrees, FixedDoChain, Brackets, Mixed };

QString MakeText(tText aText, qsizetype aLength)
{
  QString head;
  QString unit;
  QString tail;
  switch (aText) {
    case tText::NumberSigns:
      head = QStringLiteral("Op. 10 ");
      unit = QStringLiteral("#1, ");
      break;
    case tText::Degrees:
      head = QStringLiteral("Altered #9");
      unit = QStringLiteral(", #11");
      break;
    case tText::FixedDoChain:
      unit = QStringLiteral("Lab, ");
      tail = QStringLiteral("Sib");
      break;
    case tText::Brackets: unit = QStringLiteral("A(b)"); break;
    case tText::Mixed:
      unit = QStringLiteral("Lesson #3: Bb Minor - F#m7(b5), C7 (b9, #11); Sib, Do, Lab; Lab work, Op. 10 #2, #5; "
                            "bVIIdim - Reb et Mib majeur; Locrian #6, Ear training lab. ");
      break;
  }
  QString text = head;
  text.reserve(aLength + unit.size());
  while (text.size() + unit.size() + tail.size() <= aLength)
    text += unit;
  text += tail;
  return text;
}

void SetCounters(benchmark::State& aState, qsizetype aLength)
{
  aState.SetBytesProcessed(static_cast<int64_t>(aState.iterations()) * aLength * static_cast<int64_t>(sizeof(QChar)));
  aState.counters["chars"] = static_cast<double>(aLength);
  aState.counters["per_char"] = benchmark::Counter(
      static_cast<double>(aLength), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Signs(benchmark::State& aState, tText aText)
{
  const QString text = MakeText(aText, aState.range(0));
  for (auto _ : aState)
    benchmark::DoNotOptimize(AccidentalSignsForDisplay(text));
  SetCounters(aState, text.size());
}

void BM_CaseFoldReference(benchmark::State& aState, tText aText)
{
  const QString text = MakeText(aText, aState.range(0));
  for (auto _ : aState)
    benchmark::DoNotOptimize(text.toCaseFolded());
  SetCounters(aState, text.size());
}

constexpr int64_t cShortest = 1 << 10;
constexpr int64_t cLongest = 1 << 20;

}  // namespace

BENCHMARK_CAPTURE(BM_Signs, number_signs, tText::NumberSigns)->RangeMultiplier(4)->Range(cShortest, cLongest);
BENCHMARK_CAPTURE(BM_Signs, degrees, tText::Degrees)->RangeMultiplier(4)->Range(cShortest, cLongest);
BENCHMARK_CAPTURE(BM_Signs, fixed_do_chain, tText::FixedDoChain)->RangeMultiplier(4)->Range(cShortest, cLongest);
BENCHMARK_CAPTURE(BM_Signs, brackets, tText::Brackets)->RangeMultiplier(4)->Range(cShortest, cLongest);
BENCHMARK_CAPTURE(BM_Signs, mixed, tText::Mixed)->RangeMultiplier(4)->Range(cShortest, cLongest);
BENCHMARK_CAPTURE(BM_CaseFoldReference, mixed, tText::Mixed)->RangeMultiplier(4)->Range(cShortest, cLongest);

BENCHMARK_MAIN();
