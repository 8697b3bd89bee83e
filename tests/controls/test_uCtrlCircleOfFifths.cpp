/*
 * Tests the circle-of-fifths control on a 300 × 200 widget. The fixture checks the sender of each
 * change and counts the changes. Its helpers turn screen angles into points, drive a press, drag
 * and release, and paint through Paint onto an opaque background so that fills can be read back.
 * The tests cover the ring geometry of the twelve sections, hit testing, click toggling, the
 * mapping from key signatures to sections and their names, the painted colours with hover and the
 * disabled state, and staff accidental positions. A subclass then swaps in a recording music-font
 * renderer to see which glyphs each section's staff draws.
 */
#include "controls/uCtrlCircleOfFifths.h"
#include "glyphs/kvRecordingTruetype.h"
#include "kvControlsTest.h"
#include "screens/kvPixelContrast.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class tCircleTest : public tScaledTest
{
protected:
  tCircleTest()
  {
    fCircle.resize(300, 200);
    fCircle.SetOnChanged([this](tSender aSender) {
      EXPECT_EQ(aSender, &fCircle);
      ++fChanges;
    });
  }
  // The point at a screen angle (degrees clockwise from the right, y down) and distance.
  QPointF At(double aAngle, double aDistance) const
  {
    // Degrees become radians; because screen y grows downward, positive angles turn clockwise, so
    // At(-90, 50) is 50 px straight above the centre.
    const double a = aAngle * std::numbers::pi / 180;
    return fCircle.CenterPoint() + QPointF(aDistance * std::cos(a), aDistance * std::sin(a));
  }
  // The pointer moves to the press point first, then drags with the left button held to the
  // release point, so press and release can fall in different sections.
  void Click(QPointF aPress, QPointF aRelease)
  {
    MouseMove(&fCircle, aPress);
    MouseDown(&fCircle, aPress);
    MouseMove(&fCircle, aRelease, Qt::LeftButton);
    MouseUp(&fCircle, aRelease);
  }
  // Painted over an opaque background, so translucent fills can be read.
  QImage Render(QColor aBackground = Qt::black)
  {
    QImage image(fCircle.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(aBackground);
    QPainter painter(&image);
    fCircle.Paint(painter);
    return image;
  }
  // A point of section k in the staff ring, away from names and staff.
  QPointF InSection(int aSection) const { return At(30.0 * aSection - 90 - 10, 75); }

  tCtrlCircleOfFifths fCircle;
  int fChanges = 0;
};

// The colour of aColor drawn over opaque black.
uint32_t OverBlack(uint32_t aColor)
{
  // Blends each colour channel over black by scaling it with alpha / 255 and rounding: with alpha
  // 128, a channel of 200 becomes lround(100.39) = 100. The result is always fully opaque.
  const int a = int(aColor >> 24);
  auto blend = [a](int aChannel) { return uint32_t(std::lround(aChannel * a / 255.0)); };
  return 0xFF000000u | blend(int((aColor >> 16) & 0xFF)) << 16 | blend(int((aColor >> 8) & 0xFF)) << 8 |
         blend(int(aColor & 0xFF));
}

bool Near(uint32_t aActual, uint32_t aExpected)
{
  // Compares all four bytes, alpha included, and allows a difference of 2 per byte to absorb
  // rounding in blending.
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((aActual >> shift) & 0xFF) - int((aExpected >> shift) & 0xFF)) > 2)
      return false;
  return true;
}

}  // namespace

TEST_F(tCircleTest, Geometry)
{
  // The 200 px height limits the circle, so the outer radius is 100. The inner radius is a third
  // of it and the centre ring two thirds.
  EXPECT_EQ(fCircle.CenterPoint(), QPointF(150, 100));
  EXPECT_DOUBLE_EQ(fCircle.RadiusOuter(), 100);
  EXPECT_NEAR(fCircle.RadiusInner(), 33.333, 0.001);
  EXPECT_NEAR(fCircle.RadiusCenter(), 66.667, 0.001);
  const tKeySection& top = fCircle.KeySection(0);
  // The name ring from 33.3 to 66.7 is split at 50: major names centre in the outer half at
  // (66.667 + 50) / 2 = 58.333, and minor names in the inner half at 41.667.
  EXPECT_NEAR(top.TextMajorRect.center().y(), 100 - 58.333, 0.001);
  EXPECT_NEAR(top.TextMinorRect.center().y(), 100 - 41.667, 0.001);
  EXPECT_NEAR(top.TextMajorRect.width(), 60, 1e-9);
  EXPECT_NEAR(top.TextMajorRect.height(), 40, 1e-9);
  EXPECT_NEAR(top.StaffCenter.x(), 150, 1e-9);
  // Staffs centre in the outer ring, halfway between 66.667 and 100.
  EXPECT_NEAR(top.StaffCenter.y(), 100 - 83.333, 0.001);
  const tKeySection& right = fCircle.KeySection(3);
  EXPECT_NEAR(right.StaffCenter.x(), 150 + 83.333, 0.001);
  EXPECT_NEAR(right.StaffCenter.y(), 100, 1e-9);
  // The outline keeps a gap to its neighbours and covers its own middle.
  EXPECT_TRUE(top.Path.contains(At(-90, 50)));
  // At -60° lies the middle of section 1; -75° is the border between sections 0 and 1, which each
  // span ±15° around their centre.
  EXPECT_FALSE(top.Path.contains(At(-60, 50)));
  EXPECT_FALSE(top.Path.contains(At(-75, 90))) << "the 1 px gap on the border";

  fCircle.setContentsMargins(10, 20, 10, 0);
  fCircle.resize(300, 200);
  fCircle.resize(320, 220);
  // With margins of 10 left, 20 top and 10 right, a 320 × 220 widget leaves a 300 × 200 content
  // area, so the centre moves to (10 + 150, 20 + 100) and the radius stays 100.
  EXPECT_EQ(fCircle.CenterPoint(), QPointF(160, 120));
  EXPECT_DOUBLE_EQ(fCircle.RadiusOuter(), 100);
}

TEST_F(tCircleTest, HitTest)
{
  // (170, 100) is 20 px from the centre, inside the inner radius, and (251, 100) is 101 px out,
  // past the outer radius, so both give -1. -76° and -74° fall on either side of the -75° border,
  // and -180° and 179° both land in section 9, across the wrap at ±180°.
  const std::vector<std::pair<QPointF, int>> cases = {
      {QPointF(150, 50), 0},   {QPointF(200, 100), 3},  {QPointF(150, 150), 6}, {QPointF(100, 100), 9},
      {QPointF(170, 100), -1}, {QPointF(251, 100), -1}, {At(-100, 50), 0},      {At(-110, 50), 11},
      {At(-76, 50), 0},        {At(-74, 50), 1},        {At(-180, 99), 9},      {At(179, 99), 9}};
  for (const auto& [point, section] : cases)
    EXPECT_EQ(fCircle.SectionAt(point), section) << point.x() << "," << point.y();
}

TEST_F(tCircleTest, ClicksToggleTheSectionUnderPressAndRelease)
{
  Click(InSection(2), InSection(3));
  // A press in section 2 released in section 3 toggles neither and leaves no pressed section
  // behind.
  EXPECT_EQ(fChanges, 0);
  EXPECT_FALSE(fCircle.GetKeySignatures(2));
  EXPECT_FALSE(fCircle.GetKeySignatures(3));
  EXPECT_EQ(fCircle.MouseDownSection(), -1);
  Click(InSection(2), InSection(2));
  EXPECT_TRUE(fCircle.GetKeySignatures(2));
  EXPECT_EQ(fChanges, 1);
  Click(InSection(2), InSection(2));
  EXPECT_FALSE(fCircle.GetKeySignatures(2));
  Click(QPointF(150, 100), QPointF(150, 100));
  EXPECT_EQ(fChanges, 2) << "the centre is no section";
}

TEST_F(tCircleTest, KeySignaturesAndNames)
{
  fCircle.SetKeySignatures(-6, true);
  // Key signature -6 shares the bottom section with +6. Setting it from code fires no change.
  EXPECT_TRUE(fCircle.GetKeySignatures(6));
  EXPECT_TRUE(fCircle.KeySection(6).Checked);
  EXPECT_EQ(fChanges, 0);
  // Flats run counterclockwise from the top: -1 is section 11, and section 7 reads as 7 - 12 = -5.
  EXPECT_EQ(tCtrlCircleOfFifths::SectionOfKeySignature(-1), 11);
  EXPECT_EQ(tCtrlCircleOfFifths::SectionOfKeySignature(5), 5);
  EXPECT_EQ(tCtrlCircleOfFifths::KeySignatureOfSection(7), -5);

  const std::vector<std::tuple<int, QString, QString>> names = {
      {0, "C", "am"}, {3, "A", "f#m"}, {-6, "Gb", "ebm"}, {-5, "Db", "Bbm"}, {-1, "F", "dm"}};
  for (const auto& [k, major, minor] : names) {
    EXPECT_EQ(fCircle.GetKeySignatureTextMajor(k), major) << k;
    EXPECT_EQ(fCircle.GetKeySignatureTextMinor(k), minor) << k;
  }
  // GetText(true) puts the major and minor names on two lines joined by CR LF; GetText(false)
  // joins them with a slash.
  EXPECT_EQ(fCircle.KeySection(0).GetText(true), "C\r\nam");
  EXPECT_EQ(fCircle.KeySection(3).GetText(false), "A/f#m");
  // Key signature -3 maps to section 9, so both setters change the same section's text.
  fCircle.SetKeySignatureTextMajor(-3, QStringLiteral("Mib"));
  fCircle.SetKeySignatureTextMinor(9, QStringLiteral("do m"));
  EXPECT_EQ(fCircle.KeySection(9).GetText(false), "Mib/do m");
}

TEST_F(tCircleTest, FillsRingsAndHover)
{
  fCircle.SetKeySignatures(0, true);
  QImage image = Render();
  EXPECT_EQ(Pixel(image, int(InSection(0).x()), int(InSection(0).y())), 0xFF8F6C1Cu);
  // The chosen key's white name reads on its section (4.5 : 1).
  EXPECT_GE(kvScreensTest::ContrastRatio(QColor::fromRgba(Pixel(image, int(InSection(0).x()), int(InSection(0).y()))),
                                         Qt::white),
            4.5);
  const QPointF unchecked = InSection(4);
  // An unchecked section has a translucent fill, so the expected colour is that fill blended over
  // black, compared with a tolerance.
  EXPECT_TRUE(Near(Pixel(image, int(unchecked.x()), int(unchecked.y())), OverBlack(0x32366252)));
  EXPECT_EQ(Pixel(image, 5, 5), 0xFF000000u) << "outside the circle";
  // Without a glyph renderer no staff is drawn: the staff ring of section 0 is plain fill.
  const QPointF staff = fCircle.KeySection(0).StaffCenter;
  for (int dx = -16; dx <= 16; dx += 4)
    EXPECT_EQ(Pixel(image, int(staff.x()) + dx, int(staff.y())), 0xFF8F6C1Cu) << dx;

  auto whitePixels = [](const QImage& aImage) {
    int count = 0;
    for (int y = 0; y < aImage.height(); ++y)
      for (int x = 0; x < aImage.width(); ++x)
        count += aImage.pixel(x, y) == 0xFFFFFFFFu ? 1 : 0;
    return count;
  };
  const int whiteBefore = whitePixels(image);
  MouseMove(&fCircle, InSection(4));
  EXPECT_EQ(fCircle.HoverSection(), 4);
  image = Render();
  // The hovered section is outlined in white: at least its two 66-unit sides.
  EXPECT_GT(whitePixels(image) - whiteBefore, 120);
  // Setting KV_SAVE_RENDERS to a directory saves the render there for a look by eye.
  if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS"))
    image.save(qEnvironmentVariable("KV_SAVE_RENDERS") + QStringLiteral("/circle_hover4_checked0.png"));

  fCircle.setEnabled(false);
  image = Render();
  // When disabled, the checked section and an unchecked one are painted in two fixed greys.
  EXPECT_EQ(Pixel(image, int(InSection(0).x()), int(InSection(0).y())), 0xFFC0C0C0u);
  EXPECT_EQ(Pixel(image, int(InSection(5).x()), int(InSection(5).y())), 0xFF606060u);
}

TEST(tCircleStaffTest, AccidentalPositions)
{
  // Line height 4 at (100, 50): y0 = 42.5.
  EXPECT_TRUE(tCtrlCircleOfFifths::AccidentalPositions(0, 100, 50, 4).empty());
  const std::vector<QPointF> sharps = tCtrlCircleOfFifths::AccidentalPositions(2, 100, 50, 4);
  // Each further accidental moves one line height (4) to the right: sharps start at x 100 and
  // flats at 96, so the sixth flat is at 96 + 5 × 4 = 116.
  EXPECT_EQ(sharps, (std::vector<QPointF>{{100, 42.5}, {104, 48.5}}));
  const std::vector<QPointF> flats = tCtrlCircleOfFifths::AccidentalPositions(-6, 100, 50, 4);
  ASSERT_EQ(flats.size(), 6u);
  EXPECT_EQ(flats[0], QPointF(96, 50.5));
  EXPECT_EQ(flats[5], QPointF(116, 48.5));
}

// ---------------------------------------------------------------------------------------------
// With the music-font renderer: clicks on C, G and F, and their staffs.

namespace {

class tCircleStaffRenderTest : public tCircleTest
{
protected:
  // The music fonts are registered once for the whole suite, before any of its tests.
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override
  {
    tCircleTest::SetUp();
    // The shared StaffTruetype renderer is kept in fSaved and replaced by a recorder, while
    // fRenderer keeps a non-owning pointer to it. TearDown must restore the saved renderer before
    // the base tear-down so that later tests get the original back.
    fSaved = std::move(StaffTruetype);
    auto renderer = std::make_unique<tRecordingClassic>();
    fRenderer = renderer.get();
    StaffTruetype = std::move(renderer);
  }
  void TearDown() override
  {
    StaffTruetype = std::move(fSaved);
    tCircleTest::TearDown();
  }
  // The glyphs drawn nearest to a section's staff centre.
  std::vector<int> GlyphsOfSection(int aSection)
  {
    std::vector<int> codes;
    for (const tRecordedGlyph& glyph : fRenderer->Glyphs) {
      // Each recorded glyph goes to the section whose staff centre is nearest its origin; because
      // of the strict <, a tie goes to the lower section index.
      int nearest = 0;
      for (int s = 1; s < 12; ++s)
        if (QLineF(glyph.Origin, fCircle.KeySection(s).StaffCenter).length() <
            QLineF(glyph.Origin, fCircle.KeySection(nearest).StaffCenter).length())
          nearest = s;
      if (nearest == aSection)
        codes.push_back(glyph.Code);
    }
    return codes;
  }
  std::unique_ptr<tStaffTruetype> fSaved;
  tRecordingClassic* fRenderer = nullptr;
  tWarnCatcher fWarnings;
};

}  // namespace

TEST_F(tCircleStaffRenderTest, ClickedKeysLightUpAndShowTheirSignatures)
{
  // The control is shown so that grab() paints the real widget.
  fCircle.show();
  for (int k : {0, 1, -1})
    Click(InSection(tCtrlCircleOfFifths::SectionOfKeySignature(k)),
          InSection(tCtrlCircleOfFifths::SectionOfKeySignature(k)));
  EXPECT_EQ(fChanges, 3);
  const QImage image = fCircle.grab().toImage();
  if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS"))
    image.save(qEnvironmentVariable("KV_SAVE_RENDERS") + QStringLiteral("/circle_C_G_F.png"));
  for (int section : {0, 1, 11})
    EXPECT_EQ(Pixel(image, int(InSection(section).x()), int(InSection(section).y())), 0xFF8F6C1Cu) << section;
  EXPECT_NE(Pixel(image, int(InSection(2).x()), int(InSection(2).y())), 0xFF8F6C1Cu);

  // The recording is cleared so that the glyph lists below hold exactly one Paint call.
  fRenderer->Clear();
  QImage canvas(fCircle.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  fCircle.Paint(painter);
  const int clef = fRenderer->SelectClefGlyph(tClefType::ctG);
  const int sharp = tStaffTruetype::SelectAccidentalGlyph(-1);
  const int flat = tStaffTruetype::SelectAccidentalGlyph(+1);
  EXPECT_EQ(GlyphsOfSection(0), (std::vector<int>{clef}));
  EXPECT_EQ(GlyphsOfSection(1), (std::vector<int>{clef, sharp}));
  EXPECT_EQ(GlyphsOfSection(11), (std::vector<int>{clef, flat}));
  std::vector<int> gFlat(1, clef);
  gFlat.insert(gFlat.end(), 6, flat);
  // Section 6 was never clicked yet gets a clef and six flats: staffs are drawn for unchosen
  // sections too.
  EXPECT_EQ(GlyphsOfSection(6), gFlat);
  // A line height of 4 matches the one used in the AccidentalPositions example.
  EXPECT_EQ(fRenderer->Lineheight(), 4);
  EXPECT_EQ(fRenderer->Canvas(), nullptr) << "the renderer lets go of the canvas";
  EXPECT_EQ(fWarnings.Count(), 0);
}
