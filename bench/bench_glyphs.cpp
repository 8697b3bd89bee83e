// What the glyph renderer costs: 500 notes with accidentals drawn through DrawFullNote at line
// height 10 (each glyph shaped from the font on every call), beside the same outlines filled from
// QPainterPaths built once (what a glyph cache would give).

#include "glyphs/uTruetype.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// 500 notes at 20 per row fill 25 rows; Canvas derives its height from this count.
constexpr int cNotes = 500;
constexpr int cLineHeight = 10;

struct tBenchNotes
{
  std::vector<std::unique_ptr<tNote>> Notes;
};

// 500 eighths with stems up, each with a sharp or a flat, 20 per row.
tBenchNotes MakeNotes(tStaffTruetype& aRenderer)
{
  tBenchNotes result;
  const QPoint stem = aRenderer.GetStemStartpointOffsetScaled(tNoteHeadStyle::nsNormal, tStemDirection::sdUp);
  // Notes run left to right, 20 to a row 40 pixels apart, rows 60 pixels apart: for i 23, column 3
  // and row 1 give x 30+3*40=150 and y 60+1*60=120.
  for (int i = 0; i < cNotes; ++i) {
    auto note = std::make_unique<tNote>(60, int8_t(0), -1, tNoteEvaluation::neNotEvaluated);
    const int x = 30 + (i % 20) * 40;
    const int y = 60 + (i / 20) * 60;
    note->SetNoteValue(tNoteValue::nvEighth);
    note->SetXPos(x);
    note->SetYPos(y);
    // The note rectangle is 14 wide and 10 high, centred on (x, y); the cached benchmark places
    // the accidental relative to its Left edge.
    note->SetNoteRect({x - 7, y - 5, x + 7, y + 5});
    // The stem offset is read once, after the caller has set the line height and called Update, so
    // every note gets the same offset scaled to line height 10.
    note->SetStemOriginOffset({stem.x(), stem.y()});
    // Odd i get raw code 1 and even i get -1, so the two accidentals alternate note by note.
    note->SetDrawnAccidental(tAccidental::CreateRaw(tAccidentalUse::auDrawn, int8_t(i % 2 ? 1 : -1)));
    result.Notes.push_back(std::move(note));
  }
  return result;
}

QImage Canvas()
{
  // The height is 60*25+60 = 1560, which leaves room under the last row at y 60+24*60 = 1500; the
  // width of 900 covers the last column at x 30+19*40 = 790.
  QImage image(900, 60 * (cNotes / 20) + 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

void BM_DrawFullNote500(benchmark::State& aState)
{
  QImage image = Canvas();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::black);
  std::unique_ptr<tStaffTruetype> renderer = CreateStaffTruetype(tTTFStyle::ttClassical);
  renderer->SetCanvas(&painter);
  renderer->SetLineheight(cLineHeight);
  // Update follows SetLineheight and comes before MakeNotes, so the stem offsets the notes take
  // are already scaled to the line height.
  renderer->Update();
  tBenchNotes notes = MakeNotes(*renderer);
  // Each iteration draws all 500 notes, which is why items processed is iterations times cNotes.
  for (auto _ : aState)
    for (auto& note : notes.Notes)
      renderer->DrawFullNote(*note, tStemDirection::sdUp, false, tNoteHeadStyle::nsNormal);
  aState.SetItemsProcessed(aState.iterations() * cNotes);
}
BENCHMARK(BM_DrawFullNote500)->Unit(benchmark::kMicrosecond);

// The reference: the head, flag and accidental outlines at line height 10 built once, then
// translated and filled, the stem a line, for the same 500 notes.
void BM_CachedPaths500(benchmark::State& aState)
{
  QImage image = Canvas();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::black);
  std::unique_ptr<tStaffTruetype> renderer = CreateStaffTruetype(tTTFStyle::ttClassical);
  renderer->SetCanvas(&painter);
  renderer->SetLineheight(cLineHeight);
  renderer->Update();
  // The outlines use whatever font the painter holds once the renderer has been given the painter
  // and updated.
  const QFont font = painter.font();
  std::map<int, QPainterPath> paths;
  std::map<int, QPointF> offsets;
  // Each code's outline and its symbol offset are built once, outside the timed loop; only
  // translating and filling are measured.
  for (int code : {207, 75, 35, 98}) {
    QPainterPath path;
    path.addText(0, 0, font, QString(QChar(SmuflCodePoint(code))));
    paths[code] = path;
    double x = 0;
    double y = 0;
    renderer->GetSymbolOffset(code, x, y);
    offsets[code] = {x, y};
  }
  tBenchNotes notes = MakeNotes(*renderer);
  const QPen stemPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap);
  for (auto _ : aState)
    for (auto& note : notes.Notes) {
      const QPointF at(note->XPos(), note->YPos());
      // Subtracting the symbol offset puts the outline's reference point at the note position
      // rather than at its own origin.
      painter.fillPath(paths[207].translated(at - offsets[207]), painter.brush());
      const tPoint stem = note->StemOrigin();
      painter.setPen(stemPen);
      // The stem runs 35 pixels up from StemOrigin, trimmed by 1 at each end; path 75 is filled at
      // its top end, Y minus 35.
      painter.drawLine(QPointF(stem.X, stem.Y - 1), QPointF(stem.X, stem.Y - 35 + 1));
      painter.fillPath(paths[75].translated(QPointF(stem.X, stem.Y - 35) - offsets[75]), painter.brush());
      // A drawn accidental with code 1 takes path 98; any other code takes path 35.
      const int sign = note->DrawnAccidental().Code() == 1 ? 98 : 35;
      // AccidentalOffset is in line heights, so it is multiplied by 10; an offset of 1.5 would put
      // the sign 15 pixels left of the rectangle's Left.
      const double ax =
          note->NoteRect().Left - tStaffTruetype::AccidentalOffset(note->DrawnAccidental().Code(), 0) * cLineHeight;
      painter.fillPath(paths[sign].translated(QPointF(ax, at.y()) - offsets[sign]), painter.brush());
    }
  aState.SetItemsProcessed(aState.iterations() * cNotes);
}
BENCHMARK(BM_CachedPaths500)->Unit(benchmark::kMicrosecond);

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
