// The score-library panel on 10,000 scores, shown: one keystroke in the title filter ("moo" to
// "moon", and the backspace back) beside the library's own filtering with the same filter, in
// the same run.
//
// The scores carry titles, composers and categories of the same kinds as the library benchmark's
// (two title words and a number, ten composers, six categories), each with a short one-voice
// score so that rows show their key, time and bar count.

#include "controls/dmStyling.h"
#include "foundation/uProgStr.h"
#include "library/uScoreLibrary.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "screens/editors/frToneLibraryScores.h"
#include "theory/uToneLibrary.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int cScores = 10000;

const char* const cTitleWords[] = {"Moon", "River", "Song",  "Dance",  "Morning", "Blue",    "Waltz",   "Study",
                                   "Air",  "March", "Night", "Spring", "Echo",    "Lullaby", "Prelude", "Road"};
const char* const cComposers[] = {"J. S. Bach", "W. A. Mozart", "F. Schubert", "Traditional", "C. Schumann",
                                  "F. Chopin",  "B. Bartók",    "Anonymous",   "E. Grieg",    "L. Boulanger"};
const char* const cCategories[] = {"Folk", "Classical", "Jazz", "Exercises", "Rhythm", "Songs"};

struct tFixture
{
  tScoreLibraryBase Library;
  tToneLibraryScoresFrame* Panel = nullptr;

  tFixture()
  {
    std::mt19937 random(7);
    for (int i = 0; i < cScores; ++i) {
      tVoiceListEdit edit(false);
      edit.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
      auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("v"));
      edit.Add(voice);
      voice->SetStaffDestStave(0);
      voice->SetVisible(true);
      for (int n = 0; n < 8; ++n) {
        auto* note = new tNote(60 + int(random() % 12), 0, -1, tNoteEvaluation::neNotEvaluated);
        note->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
        voice->AddMonophonicNote(note);
      }
      auto score = Library.CreateNewScore();
      score->SetTitle(
          QStringLiteral("%1 %2 no. %3")
              .arg(QString::fromUtf8(cTitleWords[random() % 16]), QString::fromUtf8(cTitleWords[random() % 16]))
              .arg(i));
      score->SetComposer(QString::fromUtf8(cComposers[random() % 10]));
      score->SetCategory(QString::fromUtf8(cCategories[random() % 6]));
      score->AssignVoiceList(&edit);
      Library.ScoreList().Add(std::move(score));
    }
    Panel = tToneLibraryScoresFrame::CheckCreate(
        &Library, [](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent) {});
    Panel->resize(775, 560);
    Panel->PrepareToShow({}, nullptr);
    Panel->show();
  }
};

tFixture& Fixture()
{
  static tFixture fixture;
  return fixture;
}

void Type(tToneLibraryScoresFrame& aPanel, const QString& aText)
{
  aPanel.Edit_FilterTitle->setText(aText);
  aPanel.Edit_FilterTitleChangeTracking();
}

// One keystroke: "moo" becomes "moon" (and back untimed, so that every iteration types the same
// key); with arg 1 the backspace from "moon" to "moo" is timed instead.
void BM_PanelTitleKeystroke(benchmark::State& aState)
{
  tFixture& f = Fixture();
  const bool backspace = aState.range(0) != 0;
  const QString from = backspace ? QStringLiteral("moon") : QStringLiteral("moo");
  const QString to = backspace ? QStringLiteral("moo") : QStringLiteral("moon");
  int rows = 0;
  for (auto _ : aState) {
    aState.PauseTiming();
    Type(*f.Panel, from);
    aState.ResumeTiming();
    Type(*f.Panel, to);
    rows = f.Panel->RowCount();
  }
  aState.counters["rows"] = double(rows);
}
BENCHMARK(BM_PanelTitleKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Opening the panel with no filter: the library refreshed and every score listed.
void BM_PanelPrepareToShow(benchmark::State& aState)
{
  tFixture& f = Fixture();
  for (auto _ : aState) {
    aState.PauseTiming();
    Type(*f.Panel, QString());
    aState.ResumeTiming();
    f.Panel->PrepareToShow({}, nullptr);
  }
  aState.counters["rows"] = double(f.Panel->RowCount());
}
BENCHMARK(BM_PanelPrepareToShow)->Unit(benchmark::kMillisecond);

// The library's filtering alone, with the same filter.
void BM_GetFilteredScorelist(benchmark::State& aState)
{
  tFixture& f = Fixture();
  tScoreLibFilter filter;
  filter.SetTitle(QStringLiteral("moon"));
  int rows = 0;
  for (auto _ : aState) {
    tScoreList found(false);
    f.Library.GetFilteredScorelist(found, filter);
    rows = found.Count();
    benchmark::DoNotOptimize(rows);
  }
  aState.counters["rows"] = double(rows);
}
BENCHMARK(BM_GetFilteredScorelist)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  DataModule_Styling = std::make_unique<TDataModule_Styling>();
  gToneLibrary = std::make_unique<tToneLibrary>();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tToneLibraryScoresFrame::FreeInstance();
  gToneLibrary.reset();
  return 0;
}
