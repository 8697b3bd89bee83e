// What one resize of the exercise screen costs: the layout pass of its screen elements and the
// repaint of staff, piano and control buttons, at 1024 x 600 and 1280 x 720 in turn. Beside it the
// reference: a plain widget tree with the same boxes at the same places, resized and painted the
// same way (what any screen of these boxes must at least do).

#include "app/foExerciseContents.h"
#include "controls/uCtrlBase.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlQuestionProgress.h"
#include "engine/uExcBaseGuiState.h"
#include "foundation/uAssetContainer.h"
#include "glyphs/uTruetype.h"
#include "input/uInstPiano.h"
#include "notation/uInstStaff.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

using enum tVisibleElement;

const QSize cSizes[] = {{1024, 600}, {1280, 720}};

// The screen with staff, piano, control buttons and progress, shown off screen.
struct tScreen
{
  tScreen()
  {
    State.VisibleElementsRaw = {ewStaff, ewPiano, ewControlButtons, ewQuestionProgress};
    State.TopElements = {ewQuestionProgress};
    State.UpperElementOrder = {ewStaff};
    State.MiddleElements = {ewControlButtons};
    State.LowerElementOrder = {ewPiano};
    State.BottomElements.clear();
    Form.SetGuiStateOverride(&State);
    Form.setAttribute(Qt::WA_DontShowOnScreen);
    Form.show();
    Form.Layout_Main->setEnabled(true);
    Form.Layout_Main->resize(cSizes[0]);
    Form.ApplyVisibleInstruments(State);
  }
  tExGuiState State;
  tExerciseContentsForm Form;
};

// Plain widgets at the boxes the screen gave its elements, per size.
class tPlainTree : public QWidget
{
public:
  explicit tPlainTree(tExerciseContentsForm& aForm)
  {
    setAttribute(Qt::WA_DontShowOnScreen);
    const std::vector<QWidget*> sources = {aForm.QuestionProgress, aForm.Staff, aForm.ControlButtons, aForm.Piano};
    for (size_t i = 0; i < sources.size(); ++i) {
      auto* box = new QWidget(this);
      box->setAutoFillBackground(true);
      QPalette palette = box->palette();
      palette.setColor(QPalette::Window, QColor::fromHsv(int(i) * 60, 120, 200));
      box->setPalette(palette);
      fBoxes.push_back(box);
    }
    for (const QSize& size : cSizes) {
      aForm.Layout_Main->resize(size);
      std::vector<QRect> rects;
      for (QWidget* source : sources)
        rects.push_back(source->geometry());
      fRects[{size.width(), size.height()}] = rects;
    }
    show();
  }

protected:
  void resizeEvent(QResizeEvent* aEvent) override
  {
    QWidget::resizeEvent(aEvent);
    const auto found = fRects.find({width(), height()});
    if (found == fRects.end())
      return;
    for (size_t i = 0; i < fBoxes.size(); ++i)
      fBoxes[i]->setGeometry(found->second[i]);
  }

private:
  std::vector<QWidget*> fBoxes;
  std::map<std::pair<int, int>, std::vector<QRect>> fRects;
};

void Resize(QWidget& aWidget, int aIteration, QImage& aCanvas)
{
  aWidget.resize(cSizes[aIteration & 1]);
  QPainter painter(&aCanvas);
  aWidget.render(&painter);
}

void BM_ExerciseScreenResize(benchmark::State& aState)
{
  tScreen screen;
  QImage canvas(cSizes[1], QImage::Format_ARGB32_Premultiplied);
  int i = 0;
  for (auto _ : aState)
    Resize(*screen.Form.Layout_Main, ++i, canvas);
  aState.counters["staff_h"] = screen.Form.Staff->height();
}
BENCHMARK(BM_ExerciseScreenResize)->Unit(benchmark::kMillisecond);

void BM_PlainWidgetTreeResize(benchmark::State& aState)
{
  tScreen screen;
  tPlainTree tree(screen.Form);
  QImage canvas(cSizes[1], QImage::Format_ARGB32_Premultiplied);
  int i = 0;
  for (auto _ : aState)
    Resize(tree, ++i, canvas);
}
BENCHMARK(BM_PlainWidgetTreeResize)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitScreenMetrics();
  RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR));
  SelectStaffTruetypeStyle(tTTFStyle::ttClassical);
  gAssetContainer = std::make_unique<tAssetContainer>();
  QString report;
  gAssetContainer->LoadFromFile(QStringLiteral(KV_RESOURCES_DAT), tAssetFlag::afGeneric, report);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gAssetContainer.reset();
  SelectStaffTruetypeStyle(tTTFStyle::ttNone);
  return 0;
}
