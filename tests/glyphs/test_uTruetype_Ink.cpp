// What the fonts really put on the canvas: ink where the placement and the SMuFL metadata say, and
// the reviewed sheets of every glyph and shape.

#include "glyphs/uTruetype.h"
#include "kvRecordingTruetype.h"
#include "support/kvImageCompare.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class tInkTest : public tGlyphCanvasTest
{
protected:
  void SetUp() override { NewCanvas(); }
};

// Every glyph code the renderer draws, with the SMuFL glyph of both fonts.
constexpr int cAllCodes[] = {207, 250, 119, 192, 225, 226, 243, 35,  98,  110, 186, 220, 38,  63,  66, 47, 75,
                             74,  114, 82,  183, 238, 206, 228, 197, 168, 46,  43,  45,  48,  49,  50, 51, 52,
                             53,  54,  55,  56,  57,  188, 193, 170, 163, 162, 176, 164, 166, 165, 187};

// A glyph drawn alone through the primitive, with its origin at (aX, aY).
template <class T>
class tGlyphProbe : public T
{
public:
  tGlyphProbe() : T(QString()) {}
  void Glyph(int aCode, double aX, double aY, double aPercent = 100) { this->PaintGlyph(aCode, {aX, aY}, aPercent); }
};

}  // namespace

TEST_F(tInkTest, ABlackHeadIsInkedCentredOnItsPosition)
{
  tClassicTruetype renderer{QString()};
  Bind(renderer, 20);
  renderer.DrawNoteWStem(100, 100, tNoteValue::nvQuarter, tNoteHeadStyle::nsNormal, tStemDirection::sdNone, QPoint());
  const QRect ink = InkBounds(Finish(), QRect(0, 0, 400, 300));
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 100, 1);
  EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, 100, 1);
  EXPECT_NEAR(ink.width(), 1.18 * 20, 1.5);
}

// Every head is inked centred on its position in both styles; the jazz style draws its heads
// at 85 to 91 % and places them with offsets of that size (not those of 100 %).
TEST_F(tInkTest, HeadsOfBothStylesAreInkedCentredOnTheirPosition)
{
  for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz})
    for (tNoteValue value : {tNoteValue::nvQuarter, tNoteValue::nvHalf, tNoteValue::nvWhole}) {
      SCOPED_TRACE(testing::Message() << "style " << Ord(style) << " value " << Ord(value));
      NewCanvas();
      std::unique_ptr<tStaffTruetype> renderer = CreateStaffTruetype(style);
      Bind(*renderer, 20);
      renderer->DrawNoteWStem(100, 100, value, tNoteHeadStyle::nsNormal, tStemDirection::sdNone, QPoint());
      const QRect ink = InkBounds(Finish(), QRect(0, 0, 400, 300));
      ASSERT_FALSE(ink.isEmpty());
      EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 100, 1);
      // The width a head is laid out with is the width drawn.
      EXPECT_NEAR(ink.width(), renderer->GetNoteHeadWidth(value, tNoteHeadStyle::nsNormal, false), 1.5);
    }
}

// The jazz style's time-signature numbers keep to their halves of the stave: a row without ink
// parts them at the middle line, neither reaches more than half a space beyond the stave, both
// centred on one axis.
TEST_F(tInkTest, JazzTimeSignatureNumbersStayApart)
{
  const std::vector<std::pair<int, int>> signatures = {{4, 4}, {3, 4}, {2, 2}, {6, 8}, {12, 8}, {5, 4}};
  for (int lh : {10, 20})
    for (const auto& [up, down] : signatures) {
      SCOPED_TRACE(testing::Message() << "lh " << lh << " " << up << "/" << down);
      NewCanvas();
      tJazzTruetype renderer{QString()};
      Bind(renderer, lh);
      const int y = 150;
      renderer.DrawTimeSignature(100, y, up, down);
      const QImage image = Finish();
      const QRect all = InkBounds(image, QRect(0, 0, 400, 300));
      ASSERT_FALSE(all.isEmpty());
      int gapRow = -1;
      for (int row = y - lh / 2; row <= y + lh / 2 && gapRow < 0; ++row)
        if (InkBounds(image, QRect(0, row, 400, 1)).isEmpty())
          gapRow = row;
      ASSERT_GE(gapRow, 0) << "the numbers meet";
      const QRect upper = InkBounds(image, QRect(0, 0, 400, gapRow));
      const QRect lower = InkBounds(image, QRect(0, gapRow + 1, 400, 300));
      ASSERT_FALSE(upper.isEmpty());
      ASSERT_FALSE(lower.isEmpty());
      EXPECT_GE(upper.top(), y - 2.5 * lh);
      EXPECT_LE(lower.bottom() + 1, y + 2.5 * lh);
      EXPECT_NEAR(upper.center().x(), lower.center().x(), 0.15 * lh + 1);
      EXPECT_GE(all.left(), 100 - 1);
      EXPECT_LE(all.right() + 1, 100 + renderer.TimeSignatureWidth(up, down) + 1);
    }
}

// A renderer that leaves out the accidental glyphs (to see the texts' own ink).
template <class T>
class tNoSigns : public T
{
public:
  tNoSigns() : T(QString()) {}

protected:
  void PaintGlyph(int aCode, QPointF aOrigin, double aPercent) override
  {
    if (aCode != 98 && aCode != 35)
      T::PaintGlyph(aCode, aOrigin, aPercent);
  }
};

// The flat or sharp of an altered fifth or ninth stands between "(" and the number with white on
// both sides (it touched the parenthesis, in the jazz style overlapped it).
TEST_F(tInkTest, AlterationSignStandsClearOfItsParenthesis)
{
  for (bool jazz : {false, true})
    for (int lh : {10, 20})
      for (tChordQuality quality : {tChordQuality::cq7b5, tChordQuality::cqMi7b5, tChordQuality::cq7b9,
                                    tChordQuality::cq7s9, tChordQuality::cq7s5}) {
        SCOPED_TRACE(testing::Message() << "jazz " << jazz << " lh " << lh << " quality " << Ord(quality));
        tNote chord(60, 0, -1, tNoteEvaluation::neNotEvaluated);
        chord.SetXPos(20);
        chord.SetChordQuality(quality);
        NewCanvas(600, 200);
        std::unique_ptr<tStaffTruetype> recorder;
        std::vector<tRecordedGlyph>* glyphs = nullptr;
        if (jazz) {
          auto r = std::make_unique<tRecordingJazz>();
          glyphs = &r->Glyphs;
          recorder = std::move(r);
        } else {
          auto r = std::make_unique<tRecordingClassic>();
          glyphs = &r->Glyphs;
          recorder = std::move(r);
        }
        Bind(*recorder, lh);
        recorder->DrawChordSymbol(chord, 40, 0xFF000000);
        const QImage all = Finish();
        NewCanvas(600, 200);
        std::unique_ptr<tStaffTruetype> texts;
        if (jazz)
          texts = std::make_unique<tNoSigns<tJazzTruetype>>();
        else
          texts = std::make_unique<tNoSigns<tClassicTruetype>>();
        Bind(*texts, lh);
        texts->DrawChordSymbol(chord, 40, 0xFF000000);
        const QImage plain = Finish();
        // The sign: the last accidental glyph drawn; its ink is what the texts alone do not have.
        int sign = -1;
        for (int i = 0; i < int(glyphs->size()); ++i)
          if ((*glyphs)[size_t(i)].Code == 98 || (*glyphs)[size_t(i)].Code == 35)
            sign = i;
        ASSERT_GE(sign, 0);
        const QPointF origin = (*glyphs)[size_t(sign)].Origin;
        QRect signInk;
        for (int y = 0; y < all.height(); ++y)
          for (int x = int(origin.x()) - lh; x < int(origin.x()) + 2 * lh; ++x)
            if (qGray(all.pixel(x, y)) < 128 && qGray(plain.pixel(x, y)) >= 250)
              signInk |= QRect(x, y, 1, 1);
        ASSERT_FALSE(signInk.isEmpty());
        // The texts' ink in the sign's rows: the parenthesis ends left of it, the number starts
        // right of it, at least a pixel of white between.
        int before = -1;
        int after = 10000;
        for (int y = signInk.top(); y <= signInk.bottom(); ++y)
          for (int x = signInk.left() - 2 * lh; x < signInk.right() + 2 * lh; ++x)
            if (qGray(plain.pixel(x, y)) < 200) {
              if (x < signInk.center().x())
                before = std::max(before, x);
              else
                after = std::min(after, x);
            }
        EXPECT_LT(before, signInk.left() - 1);
        EXPECT_GT(after, signInk.right() + 1);
      }
}

TEST_F(tInkTest, AnAccidentalEndsBeforeItsNote)
{
  for (bool jazz : {false, true})
    for (int code : {1, 2, 10, -1, -2}) {
      NewCanvas();
      std::unique_ptr<tStaffTruetype> renderer = CreateStaffTruetype(jazz ? tTTFStyle::ttJazz : tTTFStyle::ttClassical);
      Bind(*renderer, 20);
      tNote note(60, 0, -1, tNoteEvaluation::neNotEvaluated);
      note.SetNoteValue(tNoteValue::nvQuarter);
      note.SetXPos(200);
      note.SetYPos(150);
      note.SetNoteRect({187, 140, 213, 160});
      note.SetDrawnAccidental(tAccidental::CreateRaw(tAccidentalUse::auDrawn, int8_t(code)));
      renderer->DrawFullNote(note, tStemDirection::sdNone, false, tNoteHeadStyle::nsNormal);
      const QRect ink = InkBounds(Finish(), QRect(0, 0, 187, 300));
      ASSERT_FALSE(ink.isEmpty()) << code;
      EXPECT_NEAR(ink.right() + 1, 187 - 0.2 * 20, 1.0) << "jazz " << jazz << " code " << code;
    }
}

// The outline of every glyph covers the box the metadata gives (both fonts): the code points are
// the right ones and the offsets derived from the metadata describe what is drawn.
TEST_F(tInkTest, EveryGlyphInksItsMetadataBox)
{
  const int lh = 20;
  for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz})
    for (int code : cAllCodes) {
      NewCanvas(300, 400);
      std::unique_ptr<tStaffTruetype> renderer;
      if (style == tTTFStyle::ttJazz) {
        auto probe = std::make_unique<tGlyphProbe<tJazzTruetype>>();
        Bind(*probe, lh);
        probe->Glyph(code, 100, 200);
        renderer = std::move(probe);
      } else {
        auto probe = std::make_unique<tGlyphProbe<tClassicTruetype>>();
        Bind(*probe, lh);
        probe->Glyph(code, 100, 200);
        renderer = std::move(probe);
      }
      const tSmuflGlyphMetrics metrics = MusicGlyphMetrics(style, code);
      ASSERT_TRUE(metrics.Valid) << code;
      const QRect ink = InkBounds(Finish(), QRect(0, 0, 300, 400), 200);
      ASSERT_FALSE(ink.isEmpty()) << "style " << Ord(style) << " code " << code;
      EXPECT_NEAR(ink.left(), 100 + metrics.BoxSW.x() * lh, 1.5) << "style " << Ord(style) << " code " << code;
      EXPECT_NEAR(ink.right() + 1, 100 + metrics.BoxNE.x() * lh, 1.5) << "style " << Ord(style) << " code " << code;
      EXPECT_NEAR(ink.top(), 200 - metrics.BoxNE.y() * lh, 1.5) << "style " << Ord(style) << " code " << code;
      EXPECT_NEAR(ink.bottom() + 1, 200 - metrics.BoxSW.y() * lh, 1.5) << "style " << Ord(style) << " code " << code;
    }
}

TEST_F(tInkTest, AFamilyThatIsNotRegisteredDrawsNothing)
{
  class tUnknownFamily : public tGlyphProbe<tClassicTruetype>
  {
  public:
    tUnknownFamily() { fFontName = QStringLiteral("NoSuchMusicFont"); }
  };
  tUnknownFamily renderer;
  Bind(renderer, 20);
  EXPECT_FALSE(MusicFontUsable(QStringLiteral("NoSuchMusicFont")));
  renderer.Glyph(207, 100, 100);
  renderer.DrawRest(200, 100, tNoteValue::nvQuarter);
  EXPECT_TRUE(InkBounds(Finish(), QRect(0, 0, 400, 300)).isEmpty());
}

TEST(tMusicMetadataTest, OnlyACompleteSmallJsonFileIsRead)
{
  QHash<int, tSmuflGlyphMetrics> metrics;
  QString error;
  ASSERT_TRUE(ReadSmuflMetadata(QStringLiteral(KV_FONTS_DIR "/bravura/metadata.json"), metrics, error))
      << error.toStdString();
  EXPECT_TRUE(metrics.value(75).HasStemUpNW);
  EXPECT_DOUBLE_EQ(metrics.value(207).BoxNE.x(), 1.18);

  QTemporaryDir dir;
  auto write = [&](const char* aName, const QByteArray& aData) {
    QFile file(dir.filePath(QString::fromLatin1(aName)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aData);
    return file.fileName();
  };
  // A file above the bound is refused before it is parsed.
  QByteArray big = "{\"glyphBBoxes\": {}, \"pad\": \"";
  big.append(QByteArray(cMusicMetadataMaxBytes, 'x'));
  big.append("\"}");
  for (const QString& file : {write("big.json", big), write("broken.json", "{\"glyphBBoxes\": {"),
                              write("partial.json", "{\"glyphBBoxes\": {\"noteheadBlack\": {\"bBoxNE\": [1, 0.5], "
                                                    "\"bBoxSW\": [0, -0.5]}}}"),
                              dir.filePath(QStringLiteral("missing.json"))}) {
    metrics.insert(1, {});
    error.clear();
    EXPECT_FALSE(ReadSmuflMetadata(file, metrics, error)) << file.toStdString();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(metrics.isEmpty());
  }
}

// ---------------------------------------------------------------------------------------------
// Reviewed sheets

namespace {

// Five staff lines from aLeft to aRight with the middle line at aMiddle.
void Staff(QPainter& aPainter, int aLeft, int aRight, int aMiddle, int aLineHeight)
{
  aPainter.save();
  aPainter.setPen(QPen(QColor(170, 170, 170), 1));
  for (int i = -2; i <= 2; ++i)
    aPainter.drawLine(QPointF(aLeft, aMiddle + i * aLineHeight + 0.5),
                      QPointF(aRight, aMiddle + i * aLineHeight + 0.5));
  aPainter.restore();
}

// One row of every symbol at line height aLineHeight around the middle line aMiddle, each with
// its reference point as a red dot.
void SymbolRow(tStaffTruetype& aRenderer, QPainter& aPainter, int aMiddle, int aLineHeight)
{
  aRenderer.SetLineheight(aLineHeight);
  aRenderer.Update();
  const int lh = aLineHeight;
  int x = lh * 2;
  Staff(aPainter, 0, lh * 95, aMiddle, lh);
  auto dot = [&](double aX, double aY) { aRenderer.DrawRedDot(aX, aY); };
  auto step = [&](double aUnits) { x += int(aUnits * lh); };

  aRenderer.DrawClef(x + lh, aMiddle + lh, tClefType::ctG);
  dot(x + lh, aMiddle + lh);
  step(3.5);
  aRenderer.DrawClef(x + lh, aMiddle - lh, tClefType::ctF);
  dot(x + lh, aMiddle - lh);
  step(3.5);
  aRenderer.DrawClef(x + lh, aMiddle, tClefType::ctC);
  dot(x + lh, aMiddle);
  step(3.5);
  aRenderer.DrawClef(x + lh, aMiddle, tClefType::ctPercussionStaff);
  dot(x + lh, aMiddle);
  step(2.5);
  aRenderer.DrawClef(x + lh, aMiddle + lh, tClefType::ctG_8vb);
  dot(x + lh, aMiddle + lh);
  step(3.5);
  aRenderer.DrawTimeSignature(x, aMiddle, 12, 8);
  dot(x, aMiddle);
  step(3.5);
  // Heads with stems and flags, up and down.
  using enum tNoteValue;
  for (tNoteValue value : {nvWhole, nvHalf, nvQuarter, nvEighth, nv16th, nv32nd})
    for (tStemDirection direction : {tStemDirection::sdUp, tStemDirection::sdDown}) {
      if (value == nvWhole && direction == tStemDirection::sdDown)
        continue;
      const int y = direction == tStemDirection::sdUp ? aMiddle + lh / 2 : aMiddle - lh / 2;
      const QPoint origin = QPoint(x, y) + aRenderer.GetStemStartpointOffsetScaled(tNoteHeadStyle::nsNormal, direction);
      aRenderer.DrawNoteWStem(x, y, value, tNoteHeadStyle::nsNormal, direction, origin);
      dot(x, y);
      step(direction == tStemDirection::sdUp ? 2.8 : 2);
    }
  aRenderer.DrawNoteWStem(x, aMiddle, nvQuarter, tNoteHeadStyle::nsCross, tStemDirection::sdNone, QPoint());
  dot(x, aMiddle);
  step(2);
  // Accidentals, each ending 0.2 lh before a note rectangle at x (the dot), and a dot.
  for (int code : {-1, 1, 10, 2, -2}) {
    step(code == 2 ? 2.2 : 1.6);
    aRenderer.DrawAccidental(x - aRenderer.GetScaledF(tStaffTruetype::AccidentalOffset(code, 0)), aMiddle, code);
    dot(x, aMiddle);
    step(0.5);
  }
  aRenderer.DrawDot(x, aMiddle - lh / 2);
  dot(x, aMiddle - lh / 2);
  step(1.5);
  // Rests on the middle line.
  for (tNoteValue value : {nvWhole, nvHalf, nvQuarter, nvEighth, nv16th, nv32nd}) {
    aRenderer.DrawRest(x, aMiddle, value);
    dot(x, aMiddle);
    step(2);
  }
  // Tuplet digits on a baseline one line above the staff.
  for (int digit = 0; digit <= 9; ++digit) {
    aRenderer.DrawTupletNumber(x, aMiddle - 3 * lh, digit);
    dot(x, aMiddle - 3 * lh);
    step(1.3);
  }
}

}  // namespace

TEST_F(tInkTest, GlyphSheetsMatchTheReviewedRenders)
{
  for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz}) {
    NewCanvas(20 * 96, 10 * 12 + 20 * 12);
    fPainter->setRenderHint(QPainter::Antialiasing);
    std::unique_ptr<tStaffTruetype> renderer = CreateStaffTruetype(style);
    renderer->SetCanvas(fPainter.get());
    SymbolRow(*renderer, *fPainter, 60, 10);
    SymbolRow(*renderer, *fPainter, 120 + 120, 20);
    // A chord symbol and a text with a flat under the rows.
    tNote chord(62, 0, -1, tNoteEvaluation::neNotEvaluated);
    chord.SetXPos(1000);
    chord.SetChordQuality(tChordQuality::cq7b9);
    renderer->SetLineheight(20);
    renderer->DrawChordSymbol(chord, 30, 0xFF000000);
    renderer->DrawText(1250, 30, QStringLiteral("B{b} major"), 0xFF000080, 260);
    const QString name = style == tTTFStyle::ttJazz ? QStringLiteral("jazz_glyphs_lh10_lh20.png")
                                                    : QStringLiteral("classical_glyphs_lh10_lh20.png");
    EXPECT_TRUE(MatchesGolden(Finish(), QStringLiteral(KV_TEST_DATA_DIR "/glyphs/") + name));
  }
}

TEST_F(tInkTest, ShapeSheetMatchesTheReviewedRender)
{
  NewCanvas(640, 240);
  tClassicTruetype renderer{QString()};
  Bind(renderer, 10);
  fPainter->setPen(QPen(Qt::black, 1.5));
  renderer.DrawTieCurve(20, 120, 60, tStemDirection::sdUp);
  renderer.DrawTieCurve(20, 120, 80, tStemDirection::sdDown);
  renderer.DrawParenthesis(150, 40, 100, true);
  renderer.DrawParenthesis(200, 40, 100, false);
  fPainter->setPen(QPen(Qt::black, 1));
  renderer.DrawBracketSimple({240, 20, 300, 220}, 3, 0);
  renderer.DrawBracketStraight({300, 20, 360, 220}, 4, 6, false);
  renderer.DrawBracketCurly({400, 20, 460, 220});
  renderer.DrawBraceGrandStaff({480, 20, 540, 220});
  renderer.DrawBraceLong({600, 20, 640, 220});
  EXPECT_TRUE(MatchesGolden(Finish(), QStringLiteral(KV_TEST_DATA_DIR "/glyphs/shapes_lh10.png")));
}

// A text's flat stands after the letter before it and before the text after it, clear of their
// ink, in both styles and at the sizes the answer labels use ("E{b}" drawn over "E" was read as
// one smudge).
TEST_F(tInkTest, ATextsFlatStandsClearOfTheLetterBeforeIt)
{
  for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz})
    for (double lineHeight : {10.0, 20.0}) {
      SCOPED_TRACE(testing::Message() << "style " << Ord(style) << " line height " << lineHeight);
      const auto draw = [&](const QString& aText) {
        NewCanvas();
        std::unique_ptr<tStaffTruetype> renderer = CreateStaffTruetype(style);
        Bind(*renderer, lineHeight);
        renderer->DrawText(40, 100, aText, 0xFF000000, 180);
        return Finish();
      };
      const QImage letter = draw(QStringLiteral("E"));
      const QImage both = draw(QStringLiteral("E{b}"));
      const QRect letterInk = InkBounds(letter, letter.rect());
      ASSERT_FALSE(letterInk.isEmpty());
      // The flat's ink: what the second picture has beyond the letter's right edge or anywhere
      // the first has none.
      int flatLeft = both.width();
      for (int y = 0; y < both.height(); ++y)
        for (int x = 0; x < both.width(); ++x)
          if (qGray(both.pixel(x, y)) < 128 && qGray(letter.pixel(x, y)) >= 200)
            flatLeft = std::min(flatLeft, x);
      ASSERT_LT(flatLeft, both.width());
      EXPECT_GT(flatLeft, letterInk.right() + 1);
      // The text after the flat starts clear of the sign's ink ("B{b}Major" read as "B♭Major").
      const QImage after = draw(QStringLiteral("E{b}M"));
      const int flatRight = InkBounds(both, both.rect()).right();
      int nextLeft = after.width();
      for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
          if (qGray(after.pixel(x, y)) < 128 && qGray(both.pixel(x, y)) >= 200)
            nextLeft = std::min(nextLeft, x);
      ASSERT_LT(nextLeft, after.width());
      EXPECT_GT(nextLeft, flatRight + 1);
    }
}
