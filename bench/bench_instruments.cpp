// What laying out the button instruments costs: 40 multiple-choice buttons in four named groups
// and the 25 keys of a two-octave solfege keyboard, each beside the reference of only setting the
// same button geometries (what any layout must at least do).

#include "input/uInstButtons.h"
#include "input/uInstSolfege.h"
#include "input/uMngr.h"
#include "score/uVoiceLists.h"
#include "theory/uToneLibrary.h"

#include <QApplication>
#include <QRect>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Adds nothing to tMngrBase; both fixtures in this file hold one as the manager their instrument
// is linked to.
class tBenchMngr : public tMngrBase
{};

// Forty options with group ids i / 10 give four groups of ten, named "Group 1" to "Group 4". The
// buttons are regenerated last, once the options, the manager's voice list, the instrument's
// manager and its 1200-pixel width are all set.
struct tGroupedButtons
{
  tGroupedButtons()
  {
    gToneLibrary = std::make_unique<tToneLibrary>();
    tMultipleChoiceOptionList* options = Score.MultipleChoice();
    options->SetLayout(tMultipleChoiceLayout::mlGroups);
    for (int i = 0; i < 40; ++i) {
      auto option = std::make_unique<tMultipleChoiceOption>();
      option->SetTitle(QStringLiteral("Option %1").arg(i));
      option->SetOptionID(i);
      option->SetGroupId(tGroupId(i / 10));
      options->Add(std::move(option));
    }
    for (int g = 0; g < 4; ++g)
      options->SetGroupName(tGroupId(g), QStringLiteral("Group %1").arg(g + 1));
    Manager.SetVoiceList(&Score);
    Inst.show();
    Inst.SetInstrumentManager(&Manager);
    Inst.SetBounds(0, 0, 1200, 300);
    Manager.RegenerateMultipleChoiceInstrument();
  }
  // Runs before any member is destroyed, so the manager holds no pointer to Score while the
  // members are torn down.
  ~tGroupedButtons() { Manager.SetVoiceList(nullptr); }
  tVoiceListQuestion Score{true};
  tBenchMngr Manager;
  tInstMultipleChoice Inst;
};

struct tSolfegeKeys
{
  tSolfegeKeys()
  {
    Score.SetToneRangeLimits(tPitchRangeFileV6{55, 72});
    Manager.SetVoiceList(&Score);
    Inst.show();
    Inst.SetInstrumentManager(&Manager);
    Inst.SetBounds(0, 0, 1200, 0);
    Manager.Refresh(false);
  }
  ~tSolfegeKeys() { Manager.SetVoiceList(nullptr); }
  tVoiceListQuestion Score{false};
  tBenchMngr Manager;
  tInstSolfege Inst;
};

// Takes a snapshot of each button's current rectangle in ButtonList order. PlaceAlone later
// addresses the buttons by the same position through Button(i), so both must list the buttons in
// one order.
std::vector<QRect> Geometries(const tInstButton& aInst)
{
  std::vector<QRect> result;
  for (const tCtrlSkinBtnFramed* button : aInst.ButtonList())
    result.push_back(button->geometry());
  return result;
}

// The reference: each button placed at its rectangle, alternately one pixel apart so that every
// call moves it.
void PlaceAlone(benchmark::State& aState, tInstButton& aInst)
{
  const std::vector<QRect> rects = Geometries(aInst);
  int shift = 0;
  for (auto _ : aState) {
    // Shift goes 1, 0, 1, 0, so every pass moves each button one pixel right of its snapshot or
    // back onto it.
    shift = 1 - shift;
    for (size_t i = 0; i < rects.size(); ++i) {
      const QRect& r = rects[i];
      aInst.Button(int(i))->SetBounds(r.x() + shift, r.y(), r.width(), r.height());
    }
  }
  // Counts one item per button placed.
  aState.SetItemsProcessed(aState.iterations() * int64_t(rects.size()));
}

// The whole layout at two alternating widths.
void Relayout(benchmark::State& aState, tInstButton& aInst)
{
  int width = aInst.width();
  for (auto _ : aState) {
    // The fixtures start at 1200, so the first pass goes to 1180, the next back to 1200, and so
    // on; any other starting width goes to 1200 first.
    width = width == 1200 ? 1180 : 1200;
    aInst.resize(width, aInst.height());
  }
  // ButtonCount is read after the loop, so relayout is taken not to change the number of buttons.
  aState.SetItemsProcessed(aState.iterations() * aInst.ButtonCount());
}

void BM_GroupedButtonsRelayout(benchmark::State& aState)
{
  tGroupedButtons f;
  Relayout(aState, f.Inst);
}
BENCHMARK(BM_GroupedButtonsRelayout);

void BM_GroupedButtonsGeometriesOnly(benchmark::State& aState)
{
  tGroupedButtons f;
  PlaceAlone(aState, f.Inst);
}
BENCHMARK(BM_GroupedButtonsGeometriesOnly);

void BM_SolfegeKeysRelayout(benchmark::State& aState)
{
  tSolfegeKeys f;
  Relayout(aState, f.Inst);
}
BENCHMARK(BM_SolfegeKeysRelayout);

void BM_SolfegeKeysGeometriesOnly(benchmark::State& aState)
{
  tSolfegeKeys f;
  PlaceAlone(aState, f.Inst);
}
BENCHMARK(BM_SolfegeKeysGeometriesOnly);

}  // namespace

int main(int argc, char** argv)
{
  // Set before QApplication is built so the offscreen platform is the one loaded.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
