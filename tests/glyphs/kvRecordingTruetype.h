#pragma once
// A renderer that records what passes its drawing primitives (glyphs, texts, paths) and still
// draws them, and a fixture with a white canvas and the music fonts registered.

#include "glyphs/uTruetype.h"
#include "support/kvWarnCatcher.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct tRecordedGlyph
{
  int Code;
  QPointF Origin;
  double Percent;
};
struct tRecordedText
{
  QString Text;
  QRectF Box;
  QString Family;
  double PixelSize;
};
struct tRecordedPath
{
  QPainterPath Path;
  bool Fill;
  double PenWidth;
};

template <class TBase>
class tRecordingTruetype : public TBase
{
public:
  using tGlyph = tRecordedGlyph;
  using tText = tRecordedText;
  using tPath = tRecordedPath;

  tRecordingTruetype() : TBase(QString()) {}

  std::vector<tGlyph> Glyphs;
  std::vector<tText> Texts;
  std::vector<tPath> Paths;

  void Clear()
  {
    Glyphs.clear();
    Texts.clear();
    Paths.clear();
  }
  // The glyph's reference point: its origin moved back by its offsets.
  QPointF Reference(const tGlyph& aGlyph)
  {
    double x = 0;
    double y = 0;
    this->GetSymbolOffset(aGlyph.Code, x, y);
    return aGlyph.Origin + QPointF(x, y);
  }
  std::vector<int> Codes() const
  {
    std::vector<int> codes;
    for (const tGlyph& glyph : Glyphs)
      codes.push_back(glyph.Code);
    return codes;
  }

  using TBase::GlyphAdvance;
  using TBase::MakeFont;

protected:
  void PaintGlyph(int aCode, QPointF aOrigin, double aPercent) override
  {
    Glyphs.push_back({aCode, aOrigin, aPercent});
    TBase::PaintGlyph(aCode, aOrigin, aPercent);
  }
  void PaintText(const QString& aText, const QRectF& aBox) override
  {
    const QFont font = this->Canvas()->font();
    Texts.push_back({aText, aBox, font.family(), font.pointSizeF() * this->Canvas()->device()->logicalDpiY() / 72.0});
    TBase::PaintText(aText, aBox);
  }
  void PaintPath(const QPainterPath& aPath, bool aFill) override
  {
    Paths.push_back({aPath, aFill, this->Canvas()->pen().widthF()});
    TBase::PaintPath(aPath, aFill);
  }
};

using tRecordingClassic = tRecordingTruetype<tClassicTruetype>;
using tRecordingJazz = tRecordingTruetype<tJazzTruetype>;

// A white canvas of aWidth x aHeight, black fill and stroke, fonts registered.
class tGlyphCanvasTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }

  void NewCanvas(int aWidth = 400, int aHeight = 300)
  {
    fPainter.reset();
    fImage = QImage(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
    fImage.fill(Qt::white);
    fPainter = std::make_unique<QPainter>(&fImage);
    fPainter->setRenderHint(QPainter::Antialiasing);
    fPainter->setBrush(QBrush(Qt::black));
    fPainter->setPen(QPen(Qt::black, 1));
  }
  template <class T>
  void Bind(T& aRenderer, int aLineHeight)
  {
    aRenderer.SetCanvas(fPainter.get());
    aRenderer.SetLineheight(aLineHeight);
    aRenderer.Update();
  }
  QImage Finish()
  {
    fPainter->end();
    return fImage;
  }

  QImage fImage;
  std::unique_ptr<QPainter> fPainter;
  tWarnCatcher fWarnings;
};

// The bounds of the non-white pixels of aImage inside aArea (empty when none).
inline QRect InkBounds(const QImage& aImage, const QRect& aArea, int aThreshold = 128)
{
  QRect bounds;
  for (int y = std::max(0, aArea.top()); y <= std::min(aImage.height() - 1, aArea.bottom()); ++y)
    for (int x = std::max(0, aArea.left()); x <= std::min(aImage.width() - 1, aArea.right()); ++x)
      if (qGray(aImage.pixel(x, y)) < aThreshold)
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}
