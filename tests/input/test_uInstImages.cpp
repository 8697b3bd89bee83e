// The instrument artwork sets: cutting and fitting frames, the guitar's strings, frets and dots,
// tone marks, piano key sizes and the staff's pictures, checked by pixels where they draw.
#include "input/uInstImages.h"

#include "foundation/uOSDialogs.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using enum tFrameHorzParts;
using enum tFrameVertParts;

constexpr QRgb cMagenta = 0xFFFF00FF;
constexpr QRgb cCyan = 0xFF00FFFF;
constexpr QRgb cBorder = 0xFF203040;

tRect R(int aLeft, int aTop, int aRight, int aBottom)
{
  return tRect{aLeft, aTop, aRight, aBottom};
}

// 20 x 16: marker over columns 5-14, rows 4-11; cyan at columns 8-10 of rows 4 and 11 and rows
// 6-8 of columns 5 and 14 (unless aTopCyan is false).
QImage FramePicture(bool aTopCyan = true)
{
  QImage image(20, 16, QImage::Format_ARGB32);
  image.fill(cBorder);
  for (int y = 4; y <= 11; ++y)
    for (int x = 5; x <= 14; ++x)
      image.setPixel(x, y, cMagenta);
  for (int x = 8; x <= 10; ++x) {
    if (aTopCyan)
      image.setPixel(x, 4, cCyan);
    image.setPixel(x, 11, cCyan);
  }
  for (int y = 6; y <= 8; ++y) {
    image.setPixel(5, y, cCyan);
    image.setPixel(14, y, cCyan);
  }
  return image;
}

QString AssertionText(const std::function<void()>& aCall)
{
  try {
    aCall();
  } catch (const eAssertionFailed& e) {
    return QString::fromUtf8(e.what());
  }
  return QString();
}

QImage Canvas(int aWidth, int aHeight, QRgb aFill = 0)
{
  QImage image(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(aFill);
  return image;
}

}  // namespace

TEST(InstImagesFrame, CutsThePictureAtItsMarker)
{
  const tFrameRects r = CutFrameImage(FramePicture());
  EXPECT_EQ(r.frClient, R(5, 4, 14, 11));
  EXPECT_EQ(r.frTop[fhLeft], R(0, 0, 8, 4));
  EXPECT_EQ(r.frTop[fhMid], R(8, 0, 11, 4));
  EXPECT_EQ(r.frTop[fhRight], R(11, 0, 20, 4));
  EXPECT_EQ(r.frTop[fhUnion], R(0, 0, 20, 4));
  EXPECT_EQ(r.frLeft[fvTop], R(0, 4, 5, 6));
  EXPECT_EQ(r.frLeft[fvMid], R(0, 6, 5, 9));
  EXPECT_EQ(r.frLeft[fvBottom], R(0, 9, 5, 12));
  EXPECT_EQ(r.frRight[fvMid], R(15, 6, 20, 9));
  EXPECT_EQ(r.frBottom[fhLeft], R(0, 12, 8, 16));
  EXPECT_EQ(r.frBottom[fhMid], R(8, 12, 11, 16));
  EXPECT_EQ(r.frBottom[fhRight], R(11, 12, 20, 16));

  // No cyan in the top row: the corner ends at the client's left edge, the middle is empty.
  const tFrameRects noCyan = CutFrameImage(FramePicture(false));
  EXPECT_EQ(noCyan.frTop[fhLeft], R(0, 0, 5, 4));
  EXPECT_TRUE(noCyan.frTop[fhMid].IsEmpty());
  EXPECT_EQ(noCyan.frTop[fhRight], R(5, 0, 20, 4));

  // Alpha does not matter; a picture without a marker is all client.
  QImage transparentMarker = FramePicture();
  for (int x = 5; x <= 14; ++x)
    transparentMarker.setPixel(x, 4, transparentMarker.pixel(x, 4) & 0x00FFFFFF);
  EXPECT_EQ(CutFrameImage(transparentMarker), r);
  QImage plain(6, 4, QImage::Format_ARGB32);
  plain.fill(cBorder);
  EXPECT_EQ(CutFrameImage(plain).frClient, R(0, 0, 6, 4));
}

TEST(InstImagesFrame, FitsToAControlAndDrawsOnlyTheBorder)
{
  tImagesFrame frame;
  int frameChanges = 0;
  frame.fOnFrameChanged = [&](tSender) { ++frameChanges; };
  frame.SetFrameImage(FramePicture());
  EXPECT_EQ(frameChanges, 0);  // still being configured
  frame.Loaded();
  EXPECT_EQ(frameChanges, 1);
  EXPECT_EQ(frame.LeftWidth(), 5);
  EXPECT_EQ(frame.RightWidth(), 5);
  EXPECT_EQ(frame.TopHeight(), 4);
  EXPECT_EQ(frame.BottomHeight(), 4);
  EXPECT_EQ(frame.WidthMin(), 10);
  EXPECT_EQ(frame.HeightMax(), 10000);

  const tFrameRects fit = frame.FindClientRect(QRectF(0, 0, 100, 50));
  EXPECT_EQ(fit.frClient, R(5, 4, 95, 46));
  EXPECT_EQ(fit.frTop[fhRight], R(91, 0, 100, 4));
  EXPECT_EQ(fit.frTop[fhMid], R(8, 0, 91, 4));
  EXPECT_EQ(fit.frRight[fvBottom], R(95, 43, 100, 46));
  EXPECT_EQ(fit.frLeft[fvMid], R(0, 6, 5, 43));
  EXPECT_EQ(fit.frBottom[fhLeft], R(0, 46, 8, 50));
  EXPECT_EQ(fit.frBottom[fhUnion], R(0, 46, 100, 50));

  const QRgb sentinel = 0xFF123456;
  QImage canvas = Canvas(100, 50, sentinel);
  QPainter painter(&canvas);
  frame.Draw(&painter, fit);
  frame.Draw(nullptr, fit);  // no canvas: nothing
  painter.end();
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inClient = x >= 5 && x < 95 && y >= 4 && y < 46;
      ASSERT_EQ(canvas.pixel(x, y), inClient ? sentinel : cBorder) << x << "," << y;
    }

  // A frame without a picture: the bounds are the client, nothing is drawn.
  tImagesFrame empty;
  empty.Loaded();
  const tFrameRects none = empty.FindClientRect(QRectF(0, 0, 30, 20));
  EXPECT_EQ(none.frClient, R(0, 0, 30, 20));
  EXPECT_TRUE(none.frTop[fhUnion].IsEmpty());
  EXPECT_EQ(empty.WidthMin(), 0);
}

TEST(InstImagesFrame, RetinaHalvesPiecesAndPianoKeySizes)
{
  const tFrameRects r = CutFrameImage(FramePicture());
  const tFrameRects half = r.GetNonRetina();
  EXPECT_EQ(half.frClient, R(2, 2, 7, 5));
  EXPECT_EQ(half.frRight[fvMid], R(7, 3, 10, 4));

  tImagesPiano piano;
  piano.SetIsRetina(true);
  piano.SetFrameImage(FramePicture());
  piano.Loaded();
  EXPECT_EQ(piano.LeftWidth(), 2);
  EXPECT_EQ(piano.TopHeight(), 2);
  EXPECT_EQ(piano.GetHeightMax(), 4);  // no white key yet
  EXPECT_EQ(piano.WhiteKeyWidth(), 0);
  QImage white(48, 260, QImage::Format_ARGB32);
  white.fill(Qt::white);
  QImage black(28, 160, QImage::Format_ARGB32);
  black.fill(Qt::black);
  QImage hole(12, 9, QImage::Format_ARGB32);
  hole.fill(Qt::gray);
  piano.SetImageByType(tPianoImageType::pitWhiteKey, white);
  piano.SetImageByType(tPianoImageType::pitBlackKey, black);
  piano.SetImageByType(tPianoImageType::pitKeyHole, hole);
  EXPECT_EQ(piano.WhiteKeyWidth(), 24);
  EXPECT_EQ(piano.WhiteKeyHeight(), 130);
  EXPECT_EQ(piano.BlackKeyWidth(), 14);
  EXPECT_EQ(piano.BlackKeyHeight(), 80);
  EXPECT_EQ(piano.GetDstRectByType(tPianoImageType::pitKeyHole), QRectF(0, 0, 6, 4.5));
  EXPECT_EQ(piano.GetSrcRectByType(tPianoImageType::pitWhiteKey), QRectF(0, 0, 48, 260));
  EXPECT_EQ(piano.GetHeightMax(), 2 + 2 + 130);
  EXPECT_TRUE(piano.HasKeyHole());
  EXPECT_FALSE(piano.HasSelector());
  EXPECT_EQ(PianoImageTypeName(tPianoImageType::pitMidiInstMinusDown), "MidiInstMinusDown");

  // A white key lands half a pixel lower.
  QImage canvas = Canvas(30, 140);
  QPainter painter(&canvas);
  piano.DrawWhiteKey(&painter, QRectF(0, 0, 24, 130));
  piano.DrawBlackKey(nullptr, QRectF(0, 0, 14, 80));
  painter.end();
  EXPECT_EQ(qAlpha(canvas.pixel(10, 60)), 255);
  EXPECT_EQ(qAlpha(canvas.pixel(26, 60)), 0);
}

TEST(InstImagesGuitar, StringPicturesAndTheirChoice)
{
  struct tCase
  {
    int Tuning, Index;
  };
  for (const tCase& c :
       {tCase{20, 0}, tCase{27, 0}, tCase{28, 0}, tCase{40, 6}, tCase{64, 18}, tCase{81, 26}, tCase{100, 26}})
    EXPECT_EQ(tImagesGuitar::StringPictureIndex(c.Tuning), c.Index) << c.Tuning;

  tImagesGuitar guitar;
  auto raw = [&](int aIndex, int aRow) {
    return reinterpret_cast<const QRgb*>(guitar.StringPicture(aIndex).constScanLine(aRow))[3];
  };
  EXPECT_EQ(raw(31, 1), qRgba(192, 192, 192, 192));
  EXPECT_EQ(raw(31, 0), 0u);
  EXPECT_EQ(raw(31, 5), qRgba(0, 0, 0, 96));
  // Index 0: 31 steps heavier.
  EXPECT_EQ(raw(0, 0), qRgba(151, 151, 151, 186));  // 186 * 208 / 255
  EXPECT_EQ(raw(0, 1), qRgba(254, 254, 254, 254));

  // Drawn across the rectangle's width, 8 high, from the middle less 2.
  QImage canvas = Canvas(40, 20);
  QPainter painter(&canvas);
  guitar.DrawString(&painter, QRectF(0, 0, 40, 12), 28);
  painter.end();
  EXPECT_EQ(qAlpha(canvas.pixel(20, 3)), 0);
  EXPECT_EQ(qAlpha(canvas.pixel(20, 5)), 254);  // row 1 of the picture at 4 + 1
  EXPECT_EQ(qAlpha(canvas.pixel(39, 5)), 254);
  EXPECT_EQ(qAlpha(canvas.pixel(20, 12)), 0);
}

TEST(InstImagesGuitar, FretsDotsAndSchemes)
{
  tImagesGuitar guitar;
  int clientChanges = 0;
  guitar.fOnClientChanged = [&](tSender) { ++clientChanges; };
  guitar.SetFretsVisible(tGuitarFretInlayScheme::fsViolinFretsVisible);
  EXPECT_EQ(clientChanges, 0);  // not while loading
  guitar.Loaded();
  guitar.SetFretsVisible(tGuitarFretInlayScheme::fsViolinFretsVisible);
  EXPECT_EQ(clientChanges, 0);  // same value
  EXPECT_EQ(guitar.VisibleFrets(), (1u << 2) | (1u << 4) | (1u << 5) | (1u << 7));
  guitar.SetDotInlayScheme(tGuitarDotInlayScheme::dsRare);
  guitar.SetFretsVisible(tGuitarFretInlayScheme::fsAllFretsVisible);
  EXPECT_EQ(clientChanges, 2);
  EXPECT_EQ(guitar.VisibleFrets() & 1u, 0u);
  EXPECT_NE(guitar.VisibleFrets() & (1u << 24), 0u);
  EXPECT_EQ(guitar.VisibleFrets() >> 25, 0u);

  EXPECT_TRUE(AssertionText([&] {
                guitar.DrawDotInlay(nullptr, QRectF(0, 0, 10, 10), 0, {});
              }).startsWith("tImagesGuitar.DrawDotInlay: aDotCount <= 0"));

  // The nut without a fret picture: 7 pixels at the right edge (left edge when left-handed).
  QImage canvas = Canvas(40, 10);
  QPainter painter(&canvas);
  guitar.DrawFret(&painter, QRectF(0, 0, 40, 10), true, false);
  guitar.DrawFret(&painter, QRectF(0, 0, 20, 10), false, true);
  painter.end();
  EXPECT_EQ(qAlpha(canvas.pixel(32, 5)), 0);
  EXPECT_EQ(canvas.pixel(34, 5), 0xFFFFF9C9u);
  EXPECT_EQ(canvas.pixel(36, 5), 0xFFCEB686u);
  EXPECT_EQ(canvas.pixel(39, 5), 0xFF4B280Cu);
  EXPECT_EQ(canvas.pixel(1, 5), 0xFFFFF9C9u);  // a plain fret, 4 wide, left-handed
  EXPECT_EQ(canvas.pixel(3, 5), 0xFF4B280Cu);

  // Dots: one under the other at height div (count + 1), centred beside the fret.
  QImage fret(6, 9, QImage::Format_ARGB32);
  fret.fill(0xFFC0C0C0);
  QImage dot(4, 4, QImage::Format_ARGB32);
  dot.fill(0xFFFFFFFF);
  guitar.SetFret(fret);
  guitar.SetDotInlay(dot);
  QImage dots = Canvas(40, 30);
  QPainter dotPainter(&dots);
  guitar.DrawDotInlay(&dotPainter, QRectF(0, 0, 40, 30), 2, {});
  dotPainter.end();
  // x = (40 - 4 - 6) div 2 = 15; step 10: dots at y 8 and 18.
  EXPECT_EQ(dots.pixel(15, 8), 0xFFFFFFFFu);
  EXPECT_EQ(dots.pixel(18, 11), 0xFFFFFFFFu);
  EXPECT_EQ(qAlpha(dots.pixel(14, 8)), 0);
  EXPECT_EQ(qAlpha(dots.pixel(15, 12)), 0);
  EXPECT_EQ(dots.pixel(15, 18), 0xFFFFFFFFu);
}

TEST(InstImagesTone, IconsMarksAndFills)
{
  tImagesTone tones;
  QImage canvas = Canvas(60, 40);
  QPainter painter(&canvas);
  tones.DrawToneIcon(&painter, QRectF(0, 0, 60, 40), tQuestionRelation::qrCorrect);
  painter.end();
  // Centred 30 x 20 at (15, 10): shaded from 0xFFB8FFBF down to 0xFF98C49F, outlined 0xFF90C090.
  EXPECT_EQ(qAlpha(canvas.pixel(14, 20)), 0);
  EXPECT_EQ(qAlpha(canvas.pixel(45, 20)), 0);
  EXPECT_EQ(qAlpha(canvas.pixel(30, 9)), 0);
  const QColor top = canvas.pixelColor(30, 11);
  const QColor bottom = canvas.pixelColor(30, 28);
  EXPECT_NEAR(top.green(), 0xFF, 8);
  EXPECT_NEAR(bottom.green(), 0xC4, 8);
  EXPECT_NEAR(bottom.red(), 0x98, 8);
  EXPECT_EQ(canvas.pixel(30, 10) | 0xFF000000u, 0xFF90C090u);
  EXPECT_GT(qAlpha(canvas.pixel(30, 10)), 100);

  // qrNotSelected: only a white "X", no box.
  QImage cross = Canvas(60, 40);
  QPainter crossPainter(&cross);
  tones.DrawToneIcon(&crossPainter, QRectF(0, 0, 60, 40), tQuestionRelation::qrNotSelected);
  crossPainter.end();
  int white = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const QRgb p = cross.pixel(x, y);
      ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) == qAlpha(p)) << x << "," << y;
      white += qAlpha(p) > 160 ? 1 : 0;
      if (qAlpha(p) != 0) {
        ASSERT_TRUE(x > 20 && x < 40 && y > 8 && y < 32) << x << "," << y;
      }
    }
  EXPECT_GT(white, 5);

  // The first-tone mark: a grey ring, the centre of the ring's edge painted, around a dark disc
  // on which the grey figure reads whatever the mark stands on (a white key, a black one).
  QImage first = Canvas(26, 26);
  QPainter firstPainter(&first);
  tImagesTone::DrawFirstTone(&firstPainter, QRectF(0, 0, 26, 26));
  firstPainter.end();
  EXPECT_EQ(first.pixel(13, 1) | 0xFF000000u, 0xFFC0C0C0u);
  EXPECT_EQ(qAlpha(first.pixel(1, 1)), 0);
  EXPECT_EQ(first.pixel(5, 13), 0xFF404040u);

  // Hover and drag fills, with their alpha.
  tones.SetHoverColor(0x64A0A0A0);
  QImage hover = Canvas(4, 4);
  QPainter hoverPainter(&hover);
  tones.DrawHover(&hoverPainter, QRectF(0, 0, 4, 4));
  hoverPainter.end();
  EXPECT_EQ(qAlpha(hover.pixel(1, 1)), 0x64);
}

TEST(InstImagesBackgroundAndStaff, DrawAsConfigured)
{
  tImagesBackground background;
  int changes = 0;
  background.fOnChanged = [&](tSender) { ++changes; };
  background.SetColor(0xFF383838);
  background.Loaded();
  EXPECT_EQ(changes, 1);
  QImage canvas = Canvas(10, 10);
  QPainter painter(&canvas);
  background.Draw(&painter, QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10));
  painter.end();
  EXPECT_EQ(canvas.pixel(5, 5), 0xFF383838u);

  // 1:1 from the source corner, or stretched.
  QImage picture(4, 1, QImage::Format_ARGB32);
  for (int x = 0; x < 4; ++x)
    picture.setPixel(x, 0, qRgb(x * 60, 0, 0));
  background.SetPicture(picture);
  QImage one = Canvas(2, 1);
  QPainter onePainter(&one);
  background.Draw(&onePainter, QRectF(2, 0, 2, 1), QRectF(0, 0, 2, 1));
  onePainter.end();
  EXPECT_EQ(qRed(one.pixel(0, 0)), 120);
  background.SetStretched(true);
  QImage wide = Canvas(8, 1);
  QPainter widePainter(&wide);
  background.Draw(&widePainter, QRectF(0, 0, 8, 1), QRectF(0, 0, 8, 1));
  widePainter.end();
  EXPECT_EQ(qRed(wide.pixel(7, 0)), 180);

  // The staff: the pop-up centred on x with its top at y; the background tiled and clipped.
  tImagesStaff staff;
  EXPECT_EQ(staff.InputCursorColor(), 0xFFFFFF00u);
  QImage popup(10, 4, QImage::Format_ARGB32);
  popup.fill(0xFF00FF00);
  QImage tile(3, 3, QImage::Format_ARGB32);
  tile.fill(0xFF0000FF);
  tile.setPixel(0, 0, 0xFFFF0000);
  staff.SetMouseAccidentals(popup);
  staff.SetStaffBackground(tile);
  QImage staffCanvas = Canvas(20, 20);
  QPainter staffPainter(&staffCanvas);
  staff.DrawStaffBackground(&staffPainter, QRectF(0, 0, 8, 8));
  staff.DrawMouseAccidentals(&staffPainter, 15, 12);
  staffPainter.end();
  EXPECT_EQ(staffCanvas.pixel(3, 3), 0xFFFF0000u);
  EXPECT_EQ(staffCanvas.pixel(6, 6), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(staffCanvas.pixel(8, 0)), 0);
  EXPECT_EQ(staffCanvas.pixel(10, 12), 0xFF00FF00u);
  EXPECT_EQ(staffCanvas.pixel(19, 15), 0xFF00FF00u);
  EXPECT_EQ(qAlpha(staffCanvas.pixel(9, 12)), 0);
  EXPECT_EQ(qAlpha(staffCanvas.pixel(10, 16)), 0);
}
