// What the piano keyboard and the fretboard cost: a full paint of a 1280-pixel keyboard (52 white
// keys) showing 8 answer tones, a mouse sweep over its 52 white keys, and a full paint of a
// 12-fret guitar showing 6 tones, each beside the reference of drawing the same pictures and
// tone marks with bare QPainter calls.

#include "input/uInstGuitar.h"
#include "input/uInstPiano.h"
#include "input/uMngr.h"
#include "score/uVoiceLists.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using enum tPianoImageType;

// A single opaque colour, so drawing it costs only the copy of its pixels.
QImage Solid(int aWidth, int aHeight, QRgb aColor)
{
  QImage image(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(aColor);
  return image;
}

// A frame 10 pixels wide at the sides, 50 at the top, 10 at the bottom.
QImage FramePicture()
{
  // The magenta 20 x 10 block spans x 10 to 29 and y 50 to 59 of the 40 x 70 picture. That leaves
  // 10 pixels on each side, 50 above and 10 below, which are the frame widths named above.
  QImage picture(40, 70, QImage::Format_ARGB32);
  picture.fill(0xFF303030);
  for (int y = 50; y < 60; ++y)
    for (int x = 10; x < 30; ++x)
      picture.setPixel(x, y, 0xFFFF00FF);
  return picture;
}

// Every picture type the piano draws gets artwork. Eight answer tones are placed in the limited
// voice, then the piano is linked to the manager, sized to 1280 x 260 and laid out.
struct tPianoFixture
{
  tPianoFixture()
  {
    Artwork.SetImageByType(pitWhiteKey, Solid(24, 200, 0xFFF0F0F0));
    Artwork.SetImageByType(pitWhiteKeyDown, Solid(24, 200, 0xFFD0D0FF));
    Artwork.SetImageByType(pitBlackKey, Solid(14, 100, 0xFF101010));
    Artwork.SetImageByType(pitBlackKeyDown, Solid(14, 100, 0xFF404080));
    Artwork.SetImageByType(pitKeyHole, Solid(12, 8, 0xFF806040));
    for (tPianoImageType type : {pitOctaveMinusUp, pitOctavePlusUp, pitMidiInstMinusUp, pitMidiInstPlusUp,
                                 pitOctaveMinusDown, pitOctavePlusDown, pitMidiInstMinusDown, pitMidiInstPlusDown})
      Artwork.SetImageByType(type, Solid(20, 20, 0xFF505050));
    Artwork.SetImageByType(pitOctaveDisplay, Solid(40, 20, 0xFF202060));
    Artwork.SetImageByType(pitMidiInstDisplay, Solid(100, 20, 0xFF206020));
    Artwork.SetFrameImage(FramePicture());
    Artwork.Loaded();
    // The pointer is kept so notes can be added after the voice is registered with Score.
    Answer = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    Score.Add(Answer);
    Score.SetLimitedVoice(Answer);
    for (int tone : {36, 43, 48, 55, 60, 64, 67, 72})
      Answer->AddNote(new tNote(tone, 0, -1, tNoteEvaluation::neNotEvaluated));
    Manager.SetVoiceList(&Score);
    Piano.SetFrames(&Artwork);
    Piano.SetToneImages(&Tones);
    Piano.SetInstrumentManager(&Manager);
    Piano.SetBounds(0, 0, 1280, 260);
    Piano.Resized();
    // Made after the bounds and layout, so the canvas takes the piano's final size.
    Canvas = QImage(Piano.size(), QImage::Format_ARGB32_Premultiplied);
  }
  // Unlinks the piano from the manager and the manager from Score before the members are
  // destroyed.
  ~tPianoFixture()
  {
    Piano.SetInstrumentManager(nullptr);
    Manager.SetVoiceList(nullptr);
  }
  tImagesPiano Artwork;
  tImagesTone Tones;
  tVoiceListQuestion Score{true};
  tVoiceStaff* Answer = nullptr;
  tMngrBase Manager;
  tInstPiano Piano;
  QImage Canvas;
};

void BM_PianoPaint(benchmark::State& aState)
{
  tPianoFixture f;
  for (auto _ : aState) {
    // A new painter each pass puts painter setup and its end of painting inside the measured time,
    // in both this benchmark and its bare reference.
    QPainter canvas(&f.Canvas);
    f.Piano.PaintTo(canvas);
  }
  aState.SetItemsProcessed(aState.iterations() * f.Piano.WhiteKeyCount());
}
BENCHMARK(BM_PianoPaint);

// The reference: the same key pictures and 8 tone marks drawn directly.
void BM_PianoPaintBare(benchmark::State& aState)
{
  tPianoFixture f;
  std::vector<QRect> whites, blacks;
  // The rectangles are copied before timing, so the reference loop measures drawing only.
  for (const auto& key : f.Piano.WhiteKeys())
    whites.emplace_back(key->Left(), key->Top(), key->Width(), key->Height());
  for (const auto& key : f.Piano.BlackKeys())
    blacks.emplace_back(key->Left(), key->Top(), key->Width(), key->Height());
  const QImage& white = f.Artwork.WhiteKey();
  const QImage& black = f.Artwork.BlackKey();
  for (auto _ : aState) {
    QPainter canvas(&f.Canvas);
    canvas.fillRect(f.Canvas.rect(), Qt::black);
    for (const QRect& r : whites)
      canvas.drawImage(r, white);
    for (const QRect& r : blacks)
      canvas.drawImage(r, black);
    canvas.setBrush(Qt::lightGray);
    for (int i = 0; i < 8; ++i)
      canvas.drawRoundedRect(QRectF(whites[size_t(i * 6)].left() - 3, 220, 30, 20), 6, 6);
  }
  aState.SetItemsProcessed(aState.iterations() * int64_t(whites.size()));
}
BENCHMARK(BM_PianoPaintBare);

// A sweep of the pointer across the white keys: one hover change per key.
void BM_PianoMouseSweep(benchmark::State& aState)
{
  tPianoFixture f;
  // Sent once before timing, so the piano already has the pointer inside when the first move
  // arrives.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(&f.Piano, &enter);
  std::vector<QPointF> points;
  for (const auto& key : f.Piano.WhiteKeys())
    points.emplace_back(key->Left() + key->Width() / 2.0, key->Rect().Bottom - 10);
  // Consecutive points lie on neighbouring keys, so every move changes the key under the pointer.
  // After the last key, the next pass jumps back to the first, which is also a change.
  for (auto _ : aState)
    for (const QPointF& p : points) {
      // sendEvent delivers the event synchronously, so its whole handling falls inside the timing.
      QMouseEvent move(QEvent::MouseMove, p, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&f.Piano, &move);
    }
  aState.SetItemsProcessed(aState.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_PianoMouseSweep);

// The reference: only finding the key under each point.
void BM_PianoToneAtPointOnly(benchmark::State& aState)
{
  tPianoFixture f;
  std::vector<QPointF> points;
  for (const auto& key : f.Piano.WhiteKeys())
    points.emplace_back(key->Left() + key->Width() / 2.0, key->Rect().Bottom - 10);
  for (auto _ : aState)
    for (const QPointF& p : points)
      benchmark::DoNotOptimize(f.Piano.ToneAtPoint(p.x(), p.y()));
  aState.SetItemsProcessed(aState.iterations() * int64_t(points.size()));
}
BENCHMARK(BM_PianoToneAtPointOnly);

// ---- the fretboard ----

// A frame 8 pixels wide on every side.
QImage GuitarFramePicture()
{
  // The magenta 8 x 8 block at x and y 8 to 15 leaves 8 pixels on every side of the 24 x 24
  // picture.
  QImage picture(24, 24, QImage::Format_ARGB32);
  picture.fill(0xFF202020);
  for (int y = 8; y < 16; ++y)
    for (int x = 8; x < 16; ++x)
      picture.setPixel(x, y, 0xFFFF00FF);
  return picture;
}

// Six answer tones on a 12-fret board 900 pixels wide. The canvas is sized from the widget after
// its bounds are set.
struct tGuitarFixture
{
  tGuitarFixture()
  {
    Artwork.SetFretBoard(Solid(256, 128, 0xFF3A2418));
    Artwork.SetFret(Solid(4, 60, 0xFFC0C0C0));
    Artwork.SetDotInlay(Solid(10, 10, 0xFFF0F0E0));
    Artwork.SetFrameImage(GuitarFramePicture());
    Artwork.Loaded();
    Answer = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    Score.Add(Answer);
    Score.SetLimitedVoice(Answer);
    for (int tone : {52, 59, 64, 67, 71, 76})
      Answer->AddNote(new tNote(tone, 0, -1, tNoteEvaluation::neNotEvaluated));
    Manager.SetVoiceList(&Score);
    Guitar.SetFrames(&Artwork);
    Guitar.SetToneImages(&Tones);
    Guitar.SetInstrumentManager(&Manager);
    Guitar.SetFretWidthMaximum(120);
    Guitar.SetFretWidthMinimum(108);
    Guitar.SetNutLeft(45);
    Guitar.SetFretCount(12);
    Guitar.SetOptions({tGuitarOption::gtShowFrets, tGuitarOption::gtShowDotInlays, tGuitarOption::gtStringTuning});
    Guitar.SetFretBoardHeight(120);
    Guitar.SetBounds(0, 0, 900, 0);
    Canvas = QImage(Guitar.size(), QImage::Format_ARGB32_Premultiplied);
  }
  ~tGuitarFixture()
  {
    Guitar.SetInstrumentManager(nullptr);
    Manager.SetVoiceList(nullptr);
  }
  tImagesGuitar Artwork;
  tImagesTone Tones;
  tVoiceListQuestion Score{true};
  tVoiceStaff* Answer = nullptr;
  tMngrBase Manager;
  tInstGuitar Guitar;
  QImage Canvas;
};

void BM_GuitarPaint(benchmark::State& aState)
{
  tGuitarFixture f;
  for (auto _ : aState) {
    QPainter canvas(&f.Canvas);
    f.Guitar.PaintTo(canvas);
  }
  // Counts one item per fret.
  aState.SetItemsProcessed(aState.iterations() * f.Guitar.FretCount());
}
BENCHMARK(BM_GuitarPaint);

// The reference: the board, the frets, the dots, the strings and 6 tone marks drawn directly.
void BM_GuitarPaintBare(benchmark::State& aState)
{
  tGuitarFixture f;
  std::vector<QRect> frets;
  for (const auto& fret : f.Guitar.Frets())
    frets.emplace_back(fret->Left(), fret->Top(), fret->Width(), fret->Height());
  std::vector<QRect> strings;
  for (int i = 0; i < f.Guitar.Strings().Count(); ++i) {
    const tRectObject* row = f.Guitar.Strings().Items(i);
    strings.emplace_back(row->Left(), row->Top(), row->Width(), row->Height());
  }
  const QImage& board = f.Artwork.FretBoard();
  const QImage& wire = f.Artwork.Fret();
  const QImage& dot = f.Artwork.DotInlay();
  for (auto _ : aState) {
    QPainter canvas(&f.Canvas);
    canvas.fillRect(f.Canvas.rect(), Qt::black);
    // Frets[0] is used only as the start: the board runs from its right edge to the canvas's right
    // edge.
    canvas.drawImage(QRect(frets[0].right(), frets[0].top(), f.Canvas.width() - frets[0].right(), frets[0].height()),
                     board);
    for (size_t i = 1; i < frets.size(); ++i) {
      // A QRect's right() is left + width - 1, so this 4-pixel wire covers the last four pixel
      // columns of fret i.
      canvas.drawImage(QRect(frets[i].right() - 3, frets[i].top(), 4, frets[i].height()), wire);
      // With frets indexed 1 to 12, dots land on 3, 5, 7, 9 and 12 (12 % 12 == 0). drawImage at a
      // point puts the dot's top-left corner at the fret's centre.
      if (i % 12 == 3 || i % 12 == 5 || i % 12 == 7 || i % 12 == 9 || i % 12 == 0)
        canvas.drawImage(frets[i].center(), dot);
    }
    for (const QRect& r : strings)
      canvas.drawImage(QRect(r.left(), r.center().y() - 2, r.width(), 4), f.Artwork.StringPicture(0));
    canvas.setBrush(Qt::lightGray);
    for (int i = 0; i < 6; ++i)
      canvas.drawRoundedRect(QRectF(frets[size_t(i + 2)].left(), strings[size_t(i)].top(), 30, 20), 6, 6);
  }
  // Counts the wires drawn, one per fret rectangle after the first, which need not equal
  // FretCount.
  aState.SetItemsProcessed(aState.iterations() * int64_t(frets.size() - 1));
}
BENCHMARK(BM_GuitarPaintBare);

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
