#include "foundation/uFontNames.h"
#include "foundation/uProgStr.h"
#include "glyphs/uTruetype.h"
#include "kvRecordingTruetype.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Half a pixel: positions built from line-height fractions are compared with this tolerance.
constexpr double cNear = 1e-6;

class tTruetypeTest : public tGlyphCanvasTest
{
protected:
  void SetUp() override
  {
    NewCanvas();
    Bind(fClassic, 10);
    Bind(fJazz, 10);
  }
  tRecordingClassic fClassic;
  tRecordingJazz fJazz;
};

// A note at (aX, aY) with its rectangle 1.3 line heights wide around the head and a stem origin for
// the direction.
std::unique_ptr<tNote> MakeNote(tStaffTruetype& aRenderer, tNoteValue aValue, int aX, int aY, tStemDirection aStem)
{
  auto note = std::make_unique<tNote>(60, int8_t(0), -1, tNoteEvaluation::neNotEvaluated);
  note->SetNoteValue(aValue);
  note->SetXPos(aX);
  note->SetYPos(aY);
  const int lh = aRenderer.Lineheight();
  note->SetNoteRect({aX - lh * 13 / 20, aY - lh / 2, aX + lh * 13 / 20, aY + lh / 2});
  const QPoint offset = aRenderer.GetStemStartpointOffsetScaled(tNoteHeadStyle::nsNormal, aStem);
  note->SetStemOriginOffset({offset.x(), offset.y()});
  return note;
}

}  // namespace

TEST_F(tTruetypeTest, SizesFollowTheLineHeight)
{
  // 100 % is four line heights: 40 pixels at line height 10.
  EXPECT_NEAR(fPainter->font().pointSizeF() * fImage.logicalDpiY() / 72.0, 40.0, 0.01);
  EXPECT_EQ(fPainter->font().family(), QString::fromLatin1(cFamilyJazz));  // the last one bound
  EXPECT_EQ(fClassic.GetScaled(350), 35);
  EXPECT_EQ(fClassic.GetScaled(-10), 0);  // truncates toward zero
  EXPECT_EQ(fClassic.GetScaled(15), 2);
  EXPECT_EQ(fClassic.GetScaled(-63), -5);
  EXPECT_DOUBLE_EQ(fClassic.GetScaledF(0.77), 7.7);
  fClassic.SetFontPercent(50);
  EXPECT_NEAR(fPainter->font().pointSizeF() * fImage.logicalDpiY() / 72.0, 20.0, 0.01);
  // The painter's font is the packaged music font under the notation's name.
  EXPECT_EQ(QFontInfo(fPainter->font()).family(), QString::fromLatin1(cFontMusicClassical));
}

TEST_F(tTruetypeTest, AccidentalGlyphsAndOffsets)
{
  for (auto [code, glyph, offset] : std::vector<std::tuple<int, int, double>>{
           {1, 98, 0.77}, {2, 186, 0.7}, {10, 110, 0.59}, {-2, 220, 0.75}, {-1, 35, 0.67}, {5, 0, 0}, {0, 0, 0}}) {
    EXPECT_EQ(tStaffTruetype::SelectAccidentalGlyph(code), glyph) << code;
    EXPECT_DOUBLE_EQ(tStaffTruetype::AccidentalOffset(code, 0.5), 0.5 + offset) << code;
  }
  EXPECT_DOUBLE_EQ(fClassic.NaturalSignWidth(), 9.9);
  EXPECT_EQ(fClassic.AccidentalWidth(0), 0);
  EXPECT_GT(fClassic.AccidentalWidth(1), 5);
}

TEST_F(tTruetypeTest, SymbolOffsetsAreKeyedPerStyle)
{
  double x = 1;
  double y = 1;
  fJazz.GetSymbolOffset(47, x, y);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tJazzTruetype.GetSymbolOffset: Unknown symbol:47")));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  fJazz.GetSymbolOffset(214, x, y);
  fClassic.GetSymbolOffset(47, x, y);
  EXPECT_EQ(fWarnings.Count(), 1);
  fClassic.GetSymbolOffset(214, x, y);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tClassicTruetype.GetSymbolOffset: Unknown symbol:214")));
  // Offsets scale with the line height: a black head's centre lies 0.59 line heights right of the
  // origin (Bravura's head is 1.18 spaces wide).
  fClassic.GetSymbolOffset(207, x, y);
  EXPECT_NEAR(x, 5.9, cNear);
  EXPECT_EQ(y, 0);
  fClassic.SetLineheight(20);
  fClassic.GetSymbolOffset(207, x, y);
  EXPECT_NEAR(x, 11.8, cNear);
}

TEST_F(tTruetypeTest, StemLengthsAndStartPoints)
{
  using enum tNoteValue;
  for (auto [value, up, down, jazzUp] : std::vector<std::tuple<tNoteValue, int, int, int>>{
           {nvWhole, 0, 0, 0}, {nv32nd, 400, 500, 450}, {nv16th, 350, 400, 350}, {nvEighth, 350, 350, 350}}) {
    EXPECT_EQ(fClassic.GetStemLength(value, true), up);
    EXPECT_EQ(fClassic.GetStemLength(value, false), down);
    EXPECT_EQ(fJazz.GetStemLength(value, true), jazzUp);
  }
  EXPECT_EQ(fClassic.GetStemStartpointOffset(tNoteHeadStyle::nsNormal, tStemDirection::sdUp), QPoint(60, -10));
  EXPECT_EQ(fJazz.GetStemStartpointOffset(tNoteHeadStyle::nsNormal, tStemDirection::sdUp), QPoint(40, -10));
  EXPECT_EQ(fClassic.GetStemStartpointOffset(tNoteHeadStyle::nsCross, tStemDirection::sdDown), QPoint(-63, 10));
  EXPECT_EQ(fJazz.GetStemStartpointOffset(tNoteHeadStyle::nsCross, tStemDirection::sdNotSet), QPoint(-56, 10));
  EXPECT_EQ(fJazz.GetStemStartpointOffset(tNoteHeadStyle::nsSlash, tStemDirection::sdDown), QPoint(-63, 10));
  EXPECT_EQ(fClassic.GetStemStartpointOffsetScaled(tNoteHeadStyle::nsNormal, tStemDirection::sdUp), QPoint(6, 0));
  EXPECT_DOUBLE_EQ(fClassic.GetDotOffsetXToNote(tNoteValue::nvWhole), 14.4);
  EXPECT_DOUBLE_EQ(fJazz.GetDotOffsetXToNote(tNoteValue::nvWhole), 11.0);
  EXPECT_DOUBLE_EQ(fClassic.GetDotOffsetXToRest(tNoteValue::nvHalf), 11.5);
  EXPECT_DOUBLE_EQ(fJazz.GetDotOffsetXToRest(tNoteValue::nvWhole), 17.5);
}

// Stem thickness: round(lh / 12) + 1 (jazz lh / 10; half to even, so lh 6 gives 1), odd thicknesses half a pixel right so that
// they cover whole pixels.
TEST_F(tTruetypeTest, StemsCoverWholePixels)
{
  struct tCase
  {
    bool Jazz;
    int LineHeight;
    int Width;
    int FirstColumn;  // of a stem at x = 100
  };
  for (const tCase& c : {tCase{false, 10, 2, 99}, tCase{false, 24, 3, 99}, tCase{true, 10, 2, 99},
                         tCase{false, 6, 1, 100}, tCase{false, 3, 1, 100}}) {
    NewCanvas();
    tStaffTruetype& renderer = c.Jazz ? static_cast<tStaffTruetype&>(fJazz) : fClassic;
    Bind(renderer, c.LineHeight);
    fPainter->setRenderHint(QPainter::Antialiasing, false);
    fPainter->setPen(QPen(Qt::red, 1.4));
    fClassic.Clear();
    // sdNotSet draws the stem downward.
    renderer.DrawNoteWStem(200, 150, tNoteValue::nvQuarter, tNoteHeadStyle::nsNormal, tStemDirection::sdNotSet,
                           QPoint(100, 150));
    EXPECT_DOUBLE_EQ(fPainter->pen().widthF(), 1.0) << "the stroke thickness is restored, rounded";
    const QImage image = Finish();
    const QRect ink = InkBounds(image, QRect(90, 150, 20, 100), 200);
    EXPECT_EQ(ink.width(), c.Width) << c.LineHeight;
    EXPECT_EQ(ink.left(), c.FirstColumn) << c.LineHeight;
    EXPECT_GE(ink.top(), 150);
    EXPECT_EQ(QColor(image.pixel(ink.left(), ink.center().y())).rgb(), QColor(Qt::black).rgb())
        << "stems take the fill colour";
  }
}

TEST_F(tTruetypeTest, NotesStemsAndFlags)
{
  using enum tNoteValue;
  // A whole note never gets a stem or a flag.
  for (tStemDirection direction : {tStemDirection::sdUp, tStemDirection::sdDown, tStemDirection::sdNotSet}) {
    fClassic.Clear();
    fClassic.DrawNoteWStem(50, 50, nvWhole, tNoteHeadStyle::nsNormal, direction, QPoint(56, 50));
    EXPECT_EQ(fClassic.Codes(), std::vector<int>{119});
    EXPECT_TRUE(fClassic.Paths.empty());
  }
  // sdNone: a head only; sdNotSet: a stem downward.
  fClassic.Clear();
  fClassic.DrawNoteWStem(50, 50, nvQuarter, tNoteHeadStyle::nsCross, tStemDirection::sdNone, QPoint(44, 50));
  EXPECT_EQ(fClassic.Codes(), std::vector<int>{192});
  EXPECT_TRUE(fClassic.Paths.empty());
  fClassic.Clear();
  fClassic.DrawNoteWStem(50, 50, nvHalf, tNoteHeadStyle::nsNormal, tStemDirection::sdNotSet, QPoint(44, 51));
  ASSERT_EQ(fClassic.Paths.size(), 1u);
  const QRectF stem = fClassic.Paths[0].Path.boundingRect();
  EXPECT_DOUBLE_EQ(stem.top(), 52);  // moved inward by half the thickness
  EXPECT_DOUBLE_EQ(stem.bottom(), 51 + 35 - 1);
  EXPECT_EQ(fClassic.Codes(), std::vector<int>{250});
  // The head's reference point is the note position.
  EXPECT_NEAR(fClassic.Reference(fClassic.Glyphs[0]).x(), 50, cNear);
  EXPECT_NEAR(fClassic.Reference(fClassic.Glyphs[0]).y(), 50, cNear);

  // A 32nd up: glyph 114 at the stem end and 75 1.7 line heights lower (jazz 1.5).
  for (bool jazz : {false, true}) {
    tStaffTruetype& renderer = jazz ? static_cast<tStaffTruetype&>(fJazz) : fClassic;
    auto& glyphs = jazz ? fJazz.Glyphs : fClassic.Glyphs;
    glyphs.clear();
    renderer.DrawNoteWStem(100, 100, nv32nd, tNoteHeadStyle::nsNormal, tStemDirection::sdUp, QPoint(106, 99));
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[1].Code, 114);
    EXPECT_EQ(glyphs[2].Code, 75);
    const double stemEnd = 99 - (jazz ? 45 : 40);
    const QPointF first = jazz ? fJazz.Reference(glyphs[1]) : fClassic.Reference(glyphs[1]);
    const QPointF second = jazz ? fJazz.Reference(glyphs[2]) : fClassic.Reference(glyphs[2]);
    EXPECT_NEAR(first.y(), stemEnd, cNear);
    EXPECT_NEAR(first.x(), 106, cNear);
    EXPECT_NEAR(second.y() - first.y(), jazz ? 15 : 17, cNear);
    // Down: 82 at the stem end, 74 1.6 line heights above it.
    glyphs.clear();
    renderer.DrawNoteWStem(100, 100, nv32nd, tNoteHeadStyle::nsNormal, tStemDirection::sdDown, QPoint(94, 101));
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[1].Code, 82);
    EXPECT_EQ(glyphs[2].Code, 74);
    const QPointF down1 = jazz ? fJazz.Reference(glyphs[1]) : fClassic.Reference(glyphs[1]);
    const QPointF down2 = jazz ? fJazz.Reference(glyphs[2]) : fClassic.Reference(glyphs[2]);
    EXPECT_NEAR(down1.y(), 151, cNear);
    EXPECT_NEAR(down2.y() - down1.y(), -16, cNear);
  }
  // Jazz heads are drawn smaller: 85 % half, 91 % whole, 90 % others; the font returns to 100 %.
  for (auto [value, percent] : std::vector<std::pair<tNoteValue, double>>{{nvHalf, 85}, {nvWhole, 91}, {nv16th, 90}}) {
    fJazz.Clear();
    fJazz.DrawNoteWStem(50, 50, value, tNoteHeadStyle::nsNormal, tStemDirection::sdNone, QPoint());
    ASSERT_EQ(fJazz.Glyphs.size(), 1u);
    EXPECT_EQ(fJazz.Glyphs[0].Percent, percent);
    EXPECT_NEAR(fPainter->font().pointSizeF() * fImage.logicalDpiY() / 72.0, 40.0, 0.01);
  }
}

TEST_F(tTruetypeTest, FullNotesBeamsAccidentalsAndDots)
{
  using enum tNoteValue;
  // A beamed half note is reported and drawn as a stemless quarter head.
  auto beamed = MakeNote(fClassic, nvHalf, 100, 100, tStemDirection::sdUp);
  beamed->SetBeamLeftCount(1);
  fClassic.DrawFullNote(*beamed, tStemDirection::sdUp, false, tNoteHeadStyle::nsNormal);
  EXPECT_TRUE(fWarnings.Contains(
      QStringLiteral("tStaffTruetype.DrawFullNote: BeamLeftCount:1 BeamRightCount:0 NoteValue:nvHalf")));
  EXPECT_EQ(fClassic.Codes(), std::vector<int>{207});
  EXPECT_TRUE(fClassic.Paths.empty());
  // A beamed eighth: no warning.
  fWarnings.Clear();
  beamed->SetNoteValue(nvEighth);
  fClassic.DrawFullNote(*beamed, tStemDirection::sdUp, false, tNoteHeadStyle::nsNormal);
  EXPECT_EQ(fWarnings.Count(), 0);

  // A dotted eighth with a sharp (and an extra natural), offset dot.
  fClassic.Clear();
  auto note = MakeNote(fClassic, nvEighth, 100, 100, tStemDirection::sdUp);
  note->SetNoteType(tNoteType::ntDotted);
  tAccidental sharp = tAccidental::CreateRaw(tAccidentalUse::auDrawn, -1);
  sharp.SetDrawExtraNatural(true);
  note->SetDrawnAccidental(sharp);
  note->SetAccidentalOffset(0.5f);
  fClassic.DrawFullNote(*note, tStemDirection::sdUp, true, tNoteHeadStyle::nsNormal);
  EXPECT_EQ(fClassic.Codes(), (std::vector<int>{207, 75, 110, 35, 46}));
  // The sharp's x reference: the note rectangle's left minus (offset + 0.67) line heights.
  double ox = 0;
  double oy = 0;
  fClassic.GetSymbolOffset(35, ox, oy);
  EXPECT_NEAR(fClassic.Glyphs[3].Origin.x(), note->NoteRect().Left - 11.7 - ox, 1e-4);
  EXPECT_NEAR(fClassic.Glyphs[3].Origin.y(), 100, cNear);
  // The extra natural sits one natural-sign width further left.
  fClassic.GetSymbolOffset(110, ox, oy);
  EXPECT_NEAR(fClassic.Glyphs[2].Origin.x(), note->NoteRect().Left - 11.7 - ox - 9.9, 1e-4);
  const QPointF dot = fClassic.Reference(fClassic.Glyphs[4]);
  EXPECT_NEAR(dot.x(), 111, cNear);
  EXPECT_NEAR(dot.y(), 95, cNear);
}

TEST_F(tTruetypeTest, RestsClefsAndNumbers)
{
  using enum tNoteValue;
  for (auto [value, glyph] : std::vector<std::pair<tNoteValue, int>>{{nv32nd, 168},
                                                                     {nv16th, 197},
                                                                     {nvEighth, 228},
                                                                     {nvQuarter, 206},
                                                                     {nvHalf, 238},
                                                                     {nvWhole, 183},
                                                                     {nvNotSet, 183}}) {
    fClassic.Clear();
    fClassic.DrawFullRest(80, 60, value, true);
    ASSERT_EQ(fClassic.Codes(), (std::vector<int>{glyph, 46}));
    const QPointF rest = fClassic.Reference(fClassic.Glyphs[0]);
    EXPECT_NEAR(rest.x(), 80, cNear);
    EXPECT_NEAR(fClassic.Glyphs[0].Origin.y(), value == nvWhole || value == nvNotSet ? 50 : 60, cNear)
        << "the whole rest hangs from the line above";
    EXPECT_NEAR(fClassic.Reference(fClassic.Glyphs[1]).x(), 80 + fClassic.GetDotOffsetXToRest(value), cNear);
  }
  // Clefs: percussion at 101 %, the octave G clef with its "8".
  fClassic.Clear();
  fClassic.DrawClef(40, 80, tClefType::ctPercussionStaff);
  fJazz.Clear();
  fJazz.DrawClef(40, 80, tClefType::ctPercussionLine);
  EXPECT_EQ(fClassic.Codes(), std::vector<int>{47});
  EXPECT_EQ(fJazz.Codes(), std::vector<int>{214});
  EXPECT_EQ(fClassic.Glyphs[0].Percent, 101);
  fClassic.Clear();
  fClassic.DrawClef(40, 80, tClefType::ctNoClef);
  EXPECT_TRUE(fClassic.Glyphs.empty());
  fClassic.DrawClef(40, 80, tClefType::ctG_8vb);
  ASSERT_EQ(fClassic.Texts.size(), 1u);
  EXPECT_EQ(fClassic.Texts[0].Text, QStringLiteral("8"));
  EXPECT_EQ(fClassic.Texts[0].Box.topLeft(), QPointF(41, 107));
  EXPECT_NEAR(fClassic.Texts[0].PixelSize, 15 * 0.6, 0.01);
  EXPECT_GT(fClassic.ClefWidth(tClefType::ctG), 20);

  // Tuplet numbers: the last digit; a negative number draws nothing.
  for (auto [number, glyph] : std::vector<std::pair<int, int>>{{12, 170}, {10, 188}, {3, 163}, {7, 166}}) {
    fClassic.Clear();
    fClassic.DrawTupletNumber(60, 60, number);
    EXPECT_EQ(fClassic.Codes(), std::vector<int>{glyph}) << number;
  }
  fClassic.Clear();
  fClassic.DrawTupletNumber(60, 60, -3);
  EXPECT_TRUE(fClassic.Glyphs.empty());

  // 12/8, classical: "12" centred on x + 0.7 lh, "8" from x; both at 97 % and symmetric about y.
  fClassic.Clear();
  fClassic.DrawTimeSignature(100, 100, 12, 8);
  ASSERT_EQ(fClassic.Glyphs.size(), 3u);
  const double w1 = fClassic.GlyphAdvance('1', 97);
  const double w2 = fClassic.GlyphAdvance('2', 97);
  EXPECT_EQ(fClassic.Glyphs[0].Code, '1');
  EXPECT_NEAR(fClassic.Glyphs[0].Origin.x(), 107 - (w1 + w2) / 2, 1e-4);
  EXPECT_NEAR(fClassic.Glyphs[1].Origin.x(), fClassic.Glyphs[0].Origin.x() + w1, 1e-4);
  EXPECT_EQ(fClassic.Glyphs[2].Code, '8');
  EXPECT_NEAR(fClassic.Glyphs[2].Origin.x(), 100, cNear);
  EXPECT_NEAR((fClassic.Glyphs[0].Origin.y() + fClassic.Glyphs[2].Origin.y()) / 2, 100, 0.01);
  EXPECT_EQ(fClassic.Glyphs[0].Percent, 97);
  EXPECT_EQ(fClassic.TimeSignatureWidth(12, 8), std::lround(w1 + w2));
  // Jazz: the digits smaller (the font's stand up to four spaces tall), both numbers centred on
  // one axis over the wider of them.
  fJazz.Clear();
  fJazz.DrawTimeSignature(100, 100, 12, 8);
  ASSERT_EQ(fJazz.Glyphs.size(), 3u);
  const double percent = fJazz.JazzTimeSignaturePercent();
  EXPECT_LT(percent, 97);
  EXPECT_EQ(fJazz.Glyphs[0].Percent, percent);
  const double j12 = fJazz.GlyphAdvance('1', percent) + fJazz.GlyphAdvance('2', percent);
  const double j8 = fJazz.GlyphAdvance('8', percent);
  EXPECT_EQ(fJazz.TimeSignatureWidth(12, 8), std::lround(std::max(j12, j8)));
  const double axis = 100 + fJazz.TimeSignatureWidth(12, 8) / 2.0;
  EXPECT_NEAR(fJazz.Glyphs[0].Origin.x(), axis - j12 / 2, 1e-4);
  EXPECT_NEAR(fJazz.Glyphs[2].Origin.x(), axis - j8 / 2, 1e-4);
  EXPECT_LT(fJazz.Glyphs[0].Origin.y(), 100);
  EXPECT_GT(fJazz.Glyphs[2].Origin.y(), 100);
}

TEST_F(tTruetypeTest, TextsWithFlats)
{
  // "C{b}": "C", room for the sign in spaces, a flat after "C".
  fClassic.DrawText(20, 30, QStringLiteral("C{b}"), 0xFF102030, 0);
  ASSERT_EQ(fClassic.Texts.size(), 1u);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^C[ \u200A]+$")).match(fClassic.Texts[0].Text).hasMatch())
      << fClassic.Texts[0].Text.toStdString();
  EXPECT_EQ(fClassic.Texts[0].Family, QString::fromLatin1(cFamilyClassicalText));
  EXPECT_NEAR(fClassic.Texts[0].PixelSize, 18 * 0.6, 0.01) << "size 0 draws at 180";
  EXPECT_EQ(fClassic.Texts[0].Box, QRectF(20, 30, 500, 50));
  EXPECT_EQ(fPainter->brush().color().rgba(), 0xFF102030u) << "texts fill with the colour given";
  fClassic.BeginDrawText(0xFF000000, 180);
  const double widthC = QFontMetricsF(fPainter->font()).horizontalAdvance(QStringLiteral("C"));
  fClassic.EndDrawText();
  ASSERT_EQ(fClassic.Codes(), std::vector<int>{98});
  double ox = 0;
  double oy = 0;
  fClassic.GetSymbolOffset(98, ox, oy);
  const double scale = 180 * 0.0033;
  // The sign starts 0.2 line heights after the text before it (its offset is undone).
  EXPECT_NEAR(fClassic.Glyphs[0].Origin.x(), 20 + widthC + 2, 1e-3);
  // Its baseline within the text's line, its size at most the scale texts give it
  // (AFlatInATextStandsInItsLineWithOneSpaceAfterIt).
  EXPECT_GT(fClassic.Glyphs[0].Origin.y(), 30);
  EXPECT_LT(fClassic.Glyphs[0].Origin.y(), 30 + 18 * 0.6 * 1.25);
  EXPECT_LE(fClassic.Glyphs[0].Percent, scale * 100 + 1e-9);
  EXPECT_EQ(fPainter->font().family(), QString::fromLatin1(cFamilyClassical)) << "the music font comes back";

  fJazz.DrawText(20, 30, QStringLiteral("E{b}m{b}"), 0xFF000000, 200);
  ASSERT_EQ(fJazz.Texts.size(), 1u);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^E[ \u200A]+m[ \u200A]+$")).match(fJazz.Texts[0].Text).hasMatch())
      << fJazz.Texts[0].Text.toStdString();
  EXPECT_EQ(fJazz.Texts[0].Family, QString::fromLatin1(cFamilyJazzText));
  EXPECT_NEAR(fJazz.Texts[0].PixelSize, 20 * 0.9, 0.01);
  EXPECT_EQ(fJazz.Codes(), (std::vector<int>{98, 98}));
  EXPECT_GT(fJazz.Glyphs[1].Origin.x(), fJazz.Glyphs[0].Origin.x());
}

// A chip's caption with a flat ("B{b} Major") at the chips' size: the flat's ink lies inside the
// text's line (from its ascent to its descent, the box a chip's frame is sized to), it keeps clear
// of the letter before it, and one word space follows it, not two. In both styles and at the line
// heights of zoom 100, 130 and 200.
TEST_F(tTruetypeTest, AFlatInATextStandsInItsLineWithOneSpaceAfterIt)
{
  auto check = [&](auto& aRenderer, int aLineHeight) {
    SCOPED_TRACE(testing::Message() << "line height " << aLineHeight);
    Bind(aRenderer, aLineHeight);
    aRenderer.Clear();
    aRenderer.DrawText(20, 30, QStringLiteral("B{b} Major"), 0xFF000000, 180);
    ASSERT_EQ(aRenderer.Texts.size(), 1u);
    ASSERT_EQ(aRenderer.Codes(), std::vector<int>{98});
    aRenderer.BeginDrawText(0xFF000000, 180);
    const QFontMetricsF metrics(fPainter->font());
    const QString drawn = aRenderer.Texts[0].Text;
    const double letterRight = 20 + metrics.horizontalAdvance(QStringLiteral("B"));
    const double wordLeft = 20 + metrics.horizontalAdvance(drawn.left(drawn.indexOf(QLatin1Char('M'))));
    const double space = metrics.horizontalAdvance(QStringLiteral(" "));
    aRenderer.EndDrawText();
    const tRecordedGlyph& sign = aRenderer.Glyphs[0];
    const tSmuflGlyphMetrics box = MusicGlyphMetrics(aRenderer.TTFStyle(), 98);
    ASSERT_TRUE(box.Valid);
    const double scale = aLineHeight * sign.Percent / 100;
    const QRectF ink(QPointF(sign.Origin.x() + box.BoxSW.x() * scale, sign.Origin.y() - box.BoxNE.y() * scale),
                     QPointF(sign.Origin.x() + box.BoxNE.x() * scale, sign.Origin.y() - box.BoxSW.y() * scale));
    EXPECT_GE(ink.top(), 30) << "above the text's line";
    EXPECT_LE(ink.bottom(), 30 + metrics.ascent() + metrics.descent()) << "below the text's line";
    EXPECT_GE(ink.left() - letterRight, 1) << "on the letter before it";
    EXPECT_LE(wordLeft - ink.right(), space + 1.5) << "more than a word space after it: '" << drawn.toStdString() << "'";
    EXPECT_GE(wordLeft - ink.right(), 1) << "on the word after it";
  };
  for (const int lh : {10, 13, 20}) {
    check(fClassic, lh);
    check(fJazz, lh);
  }
}

TEST_F(tTruetypeTest, ChordSymbols)
{
  using enum tChordQuality;
  auto note = MakeNote(fClassic, tNoteValue::nvQuarter, 100, 100, tStemDirection::sdUp);
  auto texts = [](const auto& aRecorder) {
    QStringList result;
    for (const auto& text : aRecorder.Texts)
      result << text.Text;
    return result;
  };
  const QString c = gProgStr.ToneNames(0);

  note->SetChordQuality(cqNone);
  fClassic.DrawChordSymbol(*note, 20, 0xFF000000);
  note->SetChordQuality(cqMaj7);
  note->SetNoteLabel(QStringLiteral("1"), tLabelStyle::lsNone, tVerticalAlignment::vaTop, tHorizontalAlignment::haLeft);
  fClassic.DrawChordSymbol(*note, 20, 0xFF000000);
  EXPECT_TRUE(fClassic.Texts.empty() && fClassic.Glyphs.empty()) << "no quality or a labelled note: nothing";
  note->RemoveNoteLabel();

  fClassic.DrawChordSymbol(*note, 20, 0xFF000000);
  EXPECT_EQ(texts(fClassic), (QStringList{c, QStringLiteral("maj7")}));
  EXPECT_NEAR(fClassic.Texts[0].PixelSize, 26 * 0.6, 0.01);
  EXPECT_EQ(fClassic.Texts[0].Box.topLeft(), QPointF(100, 20));

  for (bool jazz : {false, true}) {
    fClassic.Clear();
    fJazz.Clear();
    note->SetChordQuality(cqMb5);
    if (jazz)
      fJazz.DrawChordSymbol(*note, 20, 0xFF000000);
    else
      fClassic.DrawChordSymbol(*note, 20, 0xFF000000);
    if (jazz) {
      EXPECT_EQ(texts(fJazz), (QStringList{c, QStringLiteral("("), QStringLiteral("5)")}));
      EXPECT_EQ(fJazz.Codes(), (std::vector<int>{45, 98}));
      EXPECT_EQ(fJazz.Glyphs[0].Percent, 50);
      EXPECT_NEAR(fJazz.Glyphs[1].Origin.y(), 34, 1e-4);
    } else {
      EXPECT_EQ(texts(fClassic), (QStringList{c, QStringLiteral("m"), QStringLiteral("("), QStringLiteral("5)")}));
      EXPECT_EQ(fClassic.Codes(), std::vector<int>{98});
      // The flat's outline starts 0.15 lh after "(", the number 0.15 lh after the flat's outline.
      const QRectF open = fClassic.Texts[2].Box;
      const tSmuflGlyphMetrics flat = MusicGlyphMetrics(tTTFStyle::ttClassical, 98);
      const double inkLeft = fClassic.Glyphs[0].Origin.x() + flat.BoxSW.x() * 0.65 * 10;
      EXPECT_NEAR(inkLeft, open.right() + 1.5, 1e-4);
      EXPECT_NEAR(fClassic.Texts[3].Box.left(), inkLeft + (flat.BoxNE.x() - flat.BoxSW.x()) * 0.65 * 10 + 1.5, 1e-4);
      EXPECT_NEAR(fClassic.Glyphs[0].Origin.y(), 29, 1e-4);
    }
  }

  fClassic.Clear();
  note->SetChordQuality(cq7s9);
  fClassic.DrawChordSymbol(*note, 20, 0xFF000000);
  EXPECT_EQ(texts(fClassic), (QStringList{c, QStringLiteral("7"), QStringLiteral("("), QStringLiteral("9)")}));
  EXPECT_EQ(fClassic.Codes(), std::vector<int>{35});
  EXPECT_NEAR(fClassic.Glyphs[0].Percent, 60, 1e-9);

  // A root with an accidental: the name of its natural step and the sign after it.
  fClassic.Clear();
  auto flatRoot = MakeNote(fClassic, tNoteValue::nvQuarter, 100, 100, tStemDirection::sdUp);
  flatRoot->SetChordQuality(cqMaj);
  flatRoot->SetAbsoluteAccidental(tAccidental::CreateRaw(tAccidentalUse::auAbsolute, 1));
  fClassic.DrawChordSymbol(*flatRoot, 20, 0xFF000000);
  EXPECT_EQ(texts(fClassic), QStringList{gProgStr.ToneNames(1)});
  EXPECT_EQ(fClassic.Codes(), std::vector<int>{98});
  EXPECT_NEAR(fClassic.Glyphs[0].Percent, 70, 1e-9);
}

TEST(tStaffTruetypeShared, SelectingTheCurrentStyleKeepsTheObject)
{
  SelectStaffTruetypeStyle(tTTFStyle::ttClassical);
  tStaffTruetype* first = StaffTruetype.get();
  ASSERT_NE(first, nullptr);
  SelectStaffTruetypeStyle(tTTFStyle::ttClassical);
  EXPECT_EQ(StaffTruetype.get(), first);
  SelectStaffTruetypeStyle(tTTFStyle::ttJazz);
  ASSERT_NE(StaffTruetype, nullptr);
  EXPECT_EQ(StaffTruetype->TTFStyle(), tTTFStyle::ttJazz);
  EXPECT_EQ(StaffTruetype->FontName(), QStringLiteral("KorvaneJazz"));
  EXPECT_EQ(StaffTruetype->TextFontName(), QStringLiteral("KorvaneJazzText"));
  SelectStaffTruetypeStyle(tTTFStyle::ttNone);
  EXPECT_EQ(StaffTruetype, nullptr);
  EXPECT_EQ(CreateStaffTruetype(tTTFStyle::ttNone), nullptr);
  EXPECT_EQ(CreateStaffTruetype(tTTFStyle::ttClassical)->FontName(), QStringLiteral("Dodizode"));
  EXPECT_EQ(CreateStaffTruetype(tTTFStyle::ttClassical)->TextFontName(), QStringLiteral("ARIAL"));
}

TEST_F(tTruetypeTest, MeasuringWarnsWhenNothingWasMeasured)
{
  EXPECT_GT(fClassic.GetNoteHeadWidth(tNoteValue::nvQuarter, tNoteHeadStyle::nsSlash, false), 5);
  EXPECT_EQ(fWarnings.Count(), 0);
  EXPECT_EQ(fClassic.GetNoteHeadWidth(tNoteValue::nvEighth, tNoteHeadStyle::nsHalfNote, false), 0);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tStaffTruetype.GetNoteHeadWidth: result=0 NoteValue:nvEighth")));
  // Widths are font advances at 100 %: Bravura's black head is 1.18 spaces wide.
  EXPECT_EQ(fClassic.FirstToneWidth(), 12);
  // The tonic tones' room: the whole heads, the curves of both brackets and a first tone's sign
  // (a sharp's outline); a line height more for a double flat or an extra natural.
  EXPECT_GE(fClassic.TonicTonesWidth(false),
            fClassic.TonicToneWidth() + 2 * fClassic.ParenthesisBulge() + fClassic.AccidentalInkWidth(-1));
  EXPECT_EQ(fClassic.TonicTonesWidth(true), fClassic.TonicTonesWidth(false) + 10);
  EXPECT_EQ(fClassic.GetFlagWidth(false), 2);
  EXPECT_GT(fClassic.GetFlagWidth(true), 5);
  tAccidental flat = tAccidental::CreateRaw(tAccidentalUse::auDrawn, 1);
  fClassic.Update();
  EXPECT_DOUBLE_EQ(fClassic.TonicTonesOffset(&flat), 10 + fClassic.AccidentalWidth(1));
  flat.SetDrawExtraNatural(true);
  EXPECT_DOUBLE_EQ(fClassic.TonicTonesOffset(&flat), 10 + fClassic.AccidentalWidth(1) + 9.9);
  EXPECT_DOUBLE_EQ(fClassic.TonicTonesOffset(nullptr), 10);
}

// Texts a user writes on the staff: their sharps after note names read as the sharp sign; a "#"
// that is a number sign stays.
TEST_F(tTruetypeTest, SharpsAfterNoteNamesAreDrawnAsTheSign)
{
  const QString sharp = QStringLiteral("\u266F");
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("F#m7"), QStringLiteral("F") + sharp + QStringLiteral("m7")},
      {QStringLiteral("Prelude in C# minor"), QStringLiteral("Prelude in C") + sharp + QStringLiteral(" minor")},
      {QStringLiteral("G#7 to C#maj7"),
       QStringLiteral("G") + sharp + QStringLiteral("7 to C") + sharp + QStringLiteral("maj7")},
      {QStringLiteral("Do# la#"), QStringLiteral("Do") + sharp + QStringLiteral(" la") + sharp},
      {QStringLiteral("C##"), QStringLiteral("C") + sharp + sharp},
      {QStringLiteral("D{#}"), QStringLiteral("D") + sharp},
      // A "#" that follows no note name is the writer's.
      {QStringLiteral("Op. 10 #9"), QStringLiteral("Op. 10 #9")},
      {QStringLiteral("Exercise #3, Level #2"), QStringLiteral("Exercise #3, Level #2")},
      {QStringLiteral("Lab 2"), QStringLiteral("Lab 2")},
      {QStringLiteral("C#D"), QStringLiteral("C#D")},
      {QStringLiteral("Hash#tag"), QStringLiteral("Hash#tag")},
      {QStringLiteral("#"), QStringLiteral("#")},
  };
  for (const auto& [written, drawn] : cases)
    for (tStaffTruetype* renderer : {static_cast<tStaffTruetype*>(&fClassic), static_cast<tStaffTruetype*>(&fJazz)}) {
      fClassic.Clear();
      fJazz.Clear();
      renderer->DrawText(20, 30, written, 0xFF000000, 180);
      const auto& texts = renderer == &fClassic ? fClassic.Texts : fJazz.Texts;
      ASSERT_EQ(texts.size(), 1u) << written.toStdString();
      EXPECT_EQ(texts[0].Text, drawn) << written.toStdString();
    }
}

// A flat is the music font's, whether it was written as the markup or after a note name; a word's
// letter b stays.
TEST_F(tTruetypeTest, WrittenFlatsOfNoteNamesAreDrawnWithTheMusicFont)
{
  for (const QString& written : {QStringLiteral("B{b}7"), QStringLiteral("Bb7")}) {
    fClassic.Clear();
    fClassic.DrawText(20, 30, written, 0xFF000000, 180);
    ASSERT_EQ(fClassic.Texts.size(), 1u);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^B[ \u200A]+7$")).match(fClassic.Texts[0].Text).hasMatch())
        << written.toStdString() << ": " << fClassic.Texts[0].Text.toStdString();
    EXPECT_EQ(fClassic.Codes(), std::vector<int>{98}) << written.toStdString();
  }
  fClassic.Clear();
  fClassic.DrawText(20, 30, QStringLiteral("Ear training lab"), 0xFF000000, 180);
  ASSERT_EQ(fClassic.Texts.size(), 1u);
  EXPECT_EQ(fClassic.Texts[0].Text, QStringLiteral("Ear training lab"));
  EXPECT_TRUE(fClassic.Codes().empty());
}

TEST_F(tTruetypeTest, AFlatAfterASharpStandsAfterTheDrawnSign)
{
  // "F#m7{b}5": the flat's room is measured on the text as drawn, with the sharp sign.
  fClassic.DrawText(20, 30, QStringLiteral("F#m7{b}5"), 0xFF000000, 180);
  ASSERT_EQ(fClassic.Texts.size(), 1u);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^F\u266Fm7[ \u200A]+5$")).match(fClassic.Texts[0].Text).hasMatch())
      << fClassic.Texts[0].Text.toStdString();
  ASSERT_EQ(fClassic.Codes(), std::vector<int>{98});
  fClassic.BeginDrawText(0xFF000000, 180);
  const double before = QFontMetricsF(fPainter->font()).horizontalAdvance(QStringLiteral("F\u266Fm7"));
  fClassic.EndDrawText();
  EXPECT_NEAR(fClassic.Glyphs[0].Origin.x(), 20 + before + 2, 1e-3);
}

// Interface texts name keys and chords ("B♭ Minor", "F♯ Major"). Drawn white on black in the
// application's font, each sign must show strokes nearly as bright as the letter beside it: a sign
// drawn as a hairline shows grey and the text reads "B Minor". The signs font stands ahead of the
// proportional font, yet every other character, in every style, and the line's height and baseline
// stay the proportional font's (a signs font of one face once turned every bold text regular). The
// HTML panels' named family is the same list.
TEST(tInterfaceFont, SignsAreDrawnAsBrightAsTheLettersBesideThem)
{
  const QFont before = QGuiApplication::font();
  SetInterfaceFont(QStringLiteral(KV_FONTS_DIR));
  ASSERT_EQ(QGuiApplication::font().families().value(0), QString::fromLatin1(cFontSignsAhead))
      << "the signs font is built into the program folder";
  // (The font database keeps substitutes in lower case.)
  EXPECT_EQ(QFont::substitutes(QString::fromLatin1(cFontInterfaceNamed)).join(u'|'),
            QGuiApplication::font().families().join(u'|').toLower());
  for (const int pixelSize : {11, 13, 15, 20})
    for (const bool bold : {false, true})
      for (const bool italic : {false, true}) {
        QFont interface = QGuiApplication::font();
        QFont proportional(QString::fromLatin1(cFontProportional));
        for (QFont* font : {&interface, &proportional}) {
          font->setPixelSize(pixelSize);
          font->setBold(bold);
          font->setItalic(italic);
        }
        const QFontMetricsF a(interface);
        const QFontMetricsF b(proportional);
        const QString words = QStringLiteral("Lydian Minor (15/15)");
        EXPECT_EQ(a.horizontalAdvance(words), b.horizontalAdvance(words)) << pixelSize << bold << italic;
        EXPECT_EQ(a.ascent(), b.ascent()) << pixelSize << bold << italic;
        EXPECT_EQ(a.descent(), b.descent()) << pixelSize << bold << italic;
        EXPECT_EQ(a.lineSpacing(), b.lineSpacing()) << pixelSize << bold << italic;
      }
  auto peak = [](const QFont& aFont, const QString& aText) {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(aFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, aText);
    painter.end();
    // What the strokes show: the mean of the brighter half of the inked pixels (a hairline's
    // pixels are all part-covered and grey; a stroke as heavy as a letter's has full ones).
    std::vector<int> ink;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (const int grey = qGray(image.pixel(x, y)); grey > 24)
          ink.push_back(grey);
    std::sort(ink.begin(), ink.end());
    double sum = 0;
    for (size_t i = ink.size() / 2; i < ink.size(); ++i)
      sum += ink[i];
    return ink.empty() ? 0.0 : sum / double(ink.size() - ink.size() / 2);
  };
  for (const int pixelSize : {12, 13, 16, 26})
    for (const bool bold : {false, true}) {
      QFont font = QGuiApplication::font();
      font.setPixelSize(pixelSize);
      font.setBold(bold);
      const double letter = peak(font, QStringLiteral("b"));
      // (The symbols font's flat, the fault, shows 0.63 to 0.73 of the letter here, the
      // proportional font's own sharp 0.72 in bold at 13.)
      for (const QString& sign : {QStringLiteral("\u266D"), QStringLiteral("\u266E"), QStringLiteral("\u266F")})
        EXPECT_GE(peak(font, sign), letter * 0.78)
            << "size " << pixelSize << (bold ? " bold " : " ") << sign.toStdString();
    }
  QGuiApplication::setFont(before);
  QFont::removeSubstitutions(QString::fromLatin1(cFontInterfaceNamed));
}
