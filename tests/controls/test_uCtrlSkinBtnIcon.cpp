#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/dmStyling.h"
#include "foundation/uElidedText.h"
#include "glyphs/uTruetype.h"
#include "kvControlsTest.h"
#include "screens/kvPixelContrast.h"
#include "support/kvImageCompare.h"
#include "support/kvWarnCatcher.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t cFill = 0xFF204060;
constexpr uint32_t cDownFill = 0xFF406080;
constexpr uint32_t cTextNormal = 0xFFFFFFFF;
constexpr uint32_t cTextDown = 0xFFFFFF00;

// The bounds of the pixels of aImage whose colour is aColor (within a small distance).
QRect ColorBounds(const QImage& aImage, uint32_t aColor, int aTolerance = 60)
{
  QRect bounds;
  const QColor want = QColor::fromRgba(aColor);
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x) {
      const QColor c = aImage.pixelColor(x, y);
      if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) <
          aTolerance)
        bounds |= QRect(x, y, 1, 1);
    }
  return bounds;
}

// A renderer that records the glyphs it draws (and draws them).
class tRecordingGlyphs : public tClassicTruetype
{
public:
  tRecordingGlyphs() : tClassicTruetype(QString()) {}
  struct tGlyph
  {
    int Code;
    QPointF Reference;
    QPointF Origin;
  };
  std::vector<tGlyph> Glyphs;

protected:
  void PaintGlyph(int aCode, QPointF aOrigin, double aPercent) override
  {
    double x = 0;
    double y = 0;
    GetSymbolOffset(aCode, x, y);
    Glyphs.push_back({aCode, aOrigin + QPointF(x, y), aOrigin});
    tClassicTruetype::PaintGlyph(aCode, aOrigin, aPercent);
  }
};

class tSkinBtnIconTest : public tScaledTest
{
protected:
  static void SetUpTestSuite() { RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR)); }
  void SetUp() override
  {
    tScaledTest::SetUp();
    for (tSkinState state : {tSkinState::bsNormal, tSkinState::bsHover, tSkinState::bsDisabled}) {
      fHost.GetStateFill(state) = tBrush::Solid(cFill);
      fHost.GetStateStroke(state) = tStrokeBrush::None(0);
    }
    fHost.GetStateFill(tSkinState::bsDown) = tBrush::Solid(cDownFill);
    fHost.GetStateStroke(tSkinState::bsDown) = tStrokeBrush::None(0);
    fHost.TextSettings()->SetStateColor(tSkinState::bsNormal, cTextNormal);
    fHost.TextSettings()->SetStateColor(tSkinState::bsHover, cTextNormal);
    fHost.TextSettings()->SetStateColor(tSkinState::bsDown, cTextDown);
    auto recorder = std::make_unique<tRecordingGlyphs>();
    fGlyphs = recorder.get();
    StaffTruetype = std::move(recorder);
  }
  void TearDown() override
  {
    StaffTruetype.reset();
    tScaledTest::TearDown();
  }

  tSkinBtnHost fHost;
  tRecordingGlyphs* fGlyphs = nullptr;
  tWarnCatcher fWarnings;
};

// The button painted on a transparent picture at a screen scale.
QImage PaintedAt(tCtrlSkinBtnIcon& aButton, int aScale)
{
  QImage image(aButton.width() * aScale, aButton.height() * aScale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(aScale);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  aButton.Paint(painter);
  return image;
}

}  // namespace

TEST_F(tSkinBtnIconTest, LeadingSymbolSitsAtItsOffsetAndTheTextGoesLeft)
{
  tCtrlSkinBtnIcon button;
  button.resize(120, 40);
  button.SetSkinBtnHost(&fHost);
  button.SetVectorSymbolID(tVectorSymbolID::vsStopSquare);
  button.SetVectorSymbolScale(2);
  button.SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaLeading);
  button.SetVectorSymbolOffsetX(20);
  fHost.TextSettings()->SetHorizAlign(tTextAlign::taTrailing);
  EXPECT_EQ(button.GetTextHorizAlign(), tTextAlign::taLeading);
  const QRect square = ColorBounds(PaintToImage(button), cTextNormal);
  EXPECT_EQ(square, QRect(14, 14, 12, 12)) << "centred at (20, 20), 12 wide";

  // With a text: it starts at the left indent, whatever the settings' alignment.
  button.SetVectorSymbolVisible(false);
  button.SetText(QStringLiteral("MMM"));
  const QRect text = ColorBounds(PaintToImage(button), cTextNormal, 200);
  ASSERT_FALSE(text.isEmpty());
  EXPECT_LT(text.left(), 10);
  // Other alignments: centre, trailing.
  button.SetVectorSymbolVisible(true);
  button.SetText(QString());
  button.SetVectorSymbolOffsetX(-10);
  button.SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaTrailing);
  EXPECT_EQ(ColorBounds(PaintToImage(button), cTextNormal).center().x(), 109);
  EXPECT_EQ(button.GetTextHorizAlign(), tTextAlign::taTrailing);
  // Text-leading: at the left edge of the laid-out text.
  button.SetVectorSymbolOffsetX(0);
  button.SetVectorSymbolVisible(false);
  button.SetText(QStringLiteral("MMM"));
  fHost.TextSettings()->SetHorizAlign(tTextAlign::taCenter);
  const QRect centredText = ColorBounds(PaintToImage(button), cTextNormal, 200);
  button.SetVectorSymbolVisible(true);
  button.SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaTextLeading);
  button.SetVectorSymbolID(tVectorSymbolID::vsStopSquare);
  const QRect withSymbol = ColorBounds(PaintToImage(button), cTextNormal, 200);
  EXPECT_NEAR(withSymbol.left(), centredText.left() - 6, 2);
}

// A centred caption with a text beside the button reaching into it: the caption starts after that
// text (and the trailing symbol follows it), is elided when the rest cannot hold it, and stands
// centred as before once the other text is gone or short.
TEST_F(tSkinBtnIconTest, TextKeepsClearOfAWidgetReachingIntoTheButton)
{
  QWidget bar;
  bar.resize(700, 40);
  auto* label = new QLabel(QStringLiteral("Question 2 of 15 - Score: 50%"), &bar);
  auto* button = new tCtrlSkinBtnIcon(&bar);
  button->setGeometry(200, 0, 400, 40);
  button->SetSkinBtnHost(&fHost);
  button->SetVectorSymbolID(tVectorSymbolID::vsBracketDown);
  button->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaTextTrailing);
  button->SetVectorSymbolOffsetX(14);
  fHost.TextSettings()->SetHorizAlign(tTextAlign::taCenter);
  button->SetText(QStringLiteral("Lesson 1.2 - Interval Identification"));
  button->SetTextKeepClearOf(label);
  bar.show();

  label->setGeometry(0, 4, 10, 30);  // ends before the button
  const QRect alone = ColorBounds(PaintToImage(*button), cTextNormal, 200);
  ASSERT_FALSE(alone.isEmpty());
  for (const int labelRight : {260, 330, 450}) {
    SCOPED_TRACE(labelRight);
    label->setGeometry(100, 4, labelRight - 100, 30);
    const QRect text = ColorBounds(PaintToImage(*button), cTextNormal, 200);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.left(), labelRight - 200 + 12) << "the caption starts after the label and a gap";
    EXPECT_LT(text.right(), 400) << "the symbol still fits";
  }
  // An empty label is nothing in the way.
  label->setText(QString());
  label->setGeometry(100, 4, 350, 30);
  EXPECT_EQ(ColorBounds(PaintToImage(*button), cTextNormal, 200), alone);
}

// The lesson caption's chevron after a caption cut short for want of room: the chevron is drawn
// whole (as wide and as high as after a short caption), inside the button, with a gap between it
// and the caption's last glyph; at 100 % and 200 %, for a centred and a leading caption.
TEST_F(tSkinBtnIconTest, ChevronAfterAnElidedCaptionIsWhole)
{
  for (const int scale : {1, 2})
    for (const tTextAlign align : {tTextAlign::taCenter, tTextAlign::taLeading}) {
      SCOPED_TRACE(scale);
      SCOPED_TRACE(int(align));
      SetScale(scale);
      QWidget bar;
      bar.resize(700, 38);
      auto* label = new QLabel(QStringLiteral("Question 2 of 15"), &bar);
      auto* button = new tCtrlSkinBtnIcon(&bar);
      button->setGeometry(200, 0, 300, 38);
      button->SetSkinBtnHost(&fHost);
      button->SetVectorSymbolID(tVectorSymbolID::vsBracketDown);
      button->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaTextTrailing);
      button->SetVectorSymbolOffsetX(14);
      fHost.TextSettings()->SetHorizAlign(align);
      button->SetTextKeepClearOf(label);
      label->setGeometry(0, 4, 10, 30);
      bar.show();
      const auto paint = [button, scale] { return PaintedAt(*button, scale); };
      // The columns holding text-coloured pixels, as runs [first, last] from the left.
      const auto runs = [](const QImage& aImage) {
        std::vector<std::pair<int, int>> found;
        for (int x = 0; x < aImage.width(); ++x) {
          bool inked = false;
          for (int y = 0; y < aImage.height() && !inked; ++y)
            inked = qAlpha(aImage.pixel(x, y)) > 0 && qGray(aImage.pixel(x, y)) > 120;
          if (inked && !found.empty() && found.back().second == x - 1)
            found.back().second = x;
          else if (inked)
            found.emplace_back(x, x);
        }
        return found;
      };
      // The rows [first, last] the pixels of columns [aLeft, aRight] take.
      const auto rows = [](const QImage& aImage, int aLeft, int aRight) {
        int top = aImage.height();
        int bottom = -1;
        for (int x = aLeft; x <= aRight; ++x)
          for (int y = 0; y < aImage.height(); ++y)
            if (qAlpha(aImage.pixel(x, y)) > 0 && qGray(aImage.pixel(x, y)) > 120) {
              top = std::min(top, y);
              bottom = std::max(bottom, y);
            }
        return bottom - top;
      };
      button->SetText(QStringLiteral("Lesson"));
      const std::vector<std::pair<int, int>> free = runs(paint());
      ASSERT_GE(free.size(), 2u);
      const int chevronWidth = free.back().second - free.back().first;
      const int chevronHeight = rows(paint(), free.back().first, free.back().second);
      button->SetText(QStringLiteral("Lesson 4 - Chord Identification in Root Position and Inversions"));
      for (const int labelRight : {200, 330, 420}) {
        SCOPED_TRACE(labelRight);
        label->setGeometry(100, 4, labelRight - 100, 30);
        const QImage image = paint();
        const std::vector<std::pair<int, int>> cut = runs(image);
        ASSERT_GE(cut.size(), 2u);
        const auto [left, right] = cut.back();
        // Whole: as wide and high, give or take the pixel its position shares out.
        EXPECT_NEAR(right - left, chevronWidth, scale) << "the chevron is whole and stands apart from the caption";
        EXPECT_NEAR(rows(image, left, right), chevronHeight, scale);
        EXPECT_LT(right, image.width() - 1) << "inside the button";
        EXPECT_GE(left - cut[cut.size() - 2].second - 1, 4 * scale) << "a gap after the caption";
      }
    }
}

// The lesson caption as the toolbar lays it out: centred, a chevron after it, the progress text
// reaching into the button from the left. A caption too long to stand centred moves left, and is
// shortened only when the room up to the chevron cannot hold it: a shortened caption leaves no
// room free after its chevron. At 100 % and 200 %.
TEST_F(tSkinBtnIconTest, ACentredCaptionMovesLeftBeforeItIsShortened)
{
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    SetScale(scale);
    QWidget bar;
    bar.resize(1000, 40);
    auto* label = new QLabel(QStringLiteral("Question 12 of 15 - Score: 100%"), &bar);
    label->setGeometry(114, 4, 260, 34);
    auto* button = new tCtrlSkinBtnIcon(&bar);
    button->setGeometry(226, 2, 576, 38);
    button->SetSkinBtnHost(&fHost);
    button->SetVectorSymbolID(tVectorSymbolID::vsBracketDown);
    button->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaTextTrailing);
    button->SetVectorSymbolOffsetX(14);
    fHost.TextSettings()->SetHorizAlign(tTextAlign::taCenter);
    button->SetTextKeepClearOf(label);
    bar.show();
    const auto paint = [button, scale] { return PaintedAt(*button, scale); };
    const auto inked = [](const QImage& aImage, int aX) {
      for (int y = 0; y < aImage.height(); ++y)
        if (qAlpha(aImage.pixel(aX, y)) > 0 && qGray(aImage.pixel(aX, y)) > 120)
          return true;
      return false;
    };
    // The rightmost inked column (the chevron's right edge) and the leftmost (the caption's
    // start), in logical units.
    const auto inkRight = [scale, inked](const QImage& aImage) {
      for (int x = aImage.width() - 1; x >= 0; --x)
        if (inked(aImage, x))
          return double(x + 1) / scale;
      return 0.0;
    };
    const auto inkLeft = [scale, inked](const QImage& aImage) {
      for (int x = 0; x < aImage.width(); ++x)
        if (inked(aImage, x))
          return double(x) / scale;
      return 0.0;
    };
    // Where the caption may start: 12 after the progress text, in the button's coordinates.
    const double keepClear = label->geometry().right() + 1 + 12 - button->x();
    button->SetText(QStringLiteral("Chords"));
    const double centredFree = button->width() - inkRight(paint());
    int shortened = 0;
    QString caption = QStringLiteral("Lesson 4");
    for (const char* word : {"-", "Chord", "Identification", "in", "root", "position", "and", "inversions", "of",
                             "seventh", "chords", "with", "a", "few", "more", "words"}) {
      caption += QLatin1Char(' ') + QLatin1String(word);
      SCOPED_TRACE(caption.toStdString());
      button->SetText(caption);
      bool elided = false;
      SetElisionObserver([&elided](const tElision&) { elided = true; });
      const QImage image = paint();
      SetElisionObserver({});
      const double free = button->width() - inkRight(image);
      EXPECT_GE(free, 0);
      if (elided) {
        ++shortened;
        // The room the chevron keeps before the edge alone: its gap and the text's indent; and
        // the caption starts where the progress text lets it.
        EXPECT_LT(free, 12) << "shortened with room to spare after the chevron";
        EXPECT_LT(inkLeft(image) - keepClear, 6) << "shortened with room to spare before the caption";
        EXPECT_GE(inkLeft(image), keepClear - 1);
      }
    }
    EXPECT_GT(shortened, 0) << "the longest captions are shortened";
    EXPECT_GT(centredFree, 100) << "a short caption stands centred";
  }
}

// The top bars' back button ("Finish" after its circle symbol, as the toolbar and the teacher
// screens build it): the caption stands clear of the circle at 100 % and 200 %.
TEST_F(tSkinBtnIconTest, LeadingCircleSymbolAndCaptionDoNotTouch)
{
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    SetScale(scale);
    tCtrlSkinBtnIcon button;
    button.SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_Transparent);
    button.SetVectorSymbolID(tVectorSymbolID::vsCircleArrowBack);
    button.SetVectorSymbolScale(1.1);
    button.SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaLeading);
    button.SetVectorSymbolOffsetX(17);
    button.resize(193, 38);
    const auto paint = [&button, scale] {
      QImage image(193 * scale, 38 * scale, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(scale);
      image.fill(Qt::black);
      QPainter painter(&image);
      button.Paint(painter);
      return image;
    };
    const QImage symbolOnly = paint();
    button.SetText(QStringLiteral("Finish"));
    const QImage withText = paint();
    QRect symbol;
    QRect text;
    for (int y = 0; y < symbolOnly.height(); ++y)
      for (int x = 0; x < symbolOnly.width(); ++x) {
        if (qGray(symbolOnly.pixel(x, y)) > 40)
          symbol |= QRect(x, y, 1, 1);
        if (withText.pixel(x, y) != symbolOnly.pixel(x, y))
          text |= QRect(x, y, 1, 1);
      }
    ASSERT_FALSE(symbol.isEmpty());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.left() - symbol.right() - 1, 4 * scale)
        << "circle to x " << symbol.right() << ", caption from x " << text.left();
  }
}

TEST_F(tSkinBtnIconTest, CheckedButtonAtRestLooksPressedWithTheNormalSymbolColour)
{
  tCtrlSkinBtnIcon button;
  button.resize(60, 40);
  button.SetSkinBtnHost(&fHost);
  button.SetVectorSymbolID(tVectorSymbolID::vsStopSquare);
  button.SetChecked(true);
  const QImage image = PaintToImage(button);
  EXPECT_EQ(Pixel(image, 5, 5), cDownFill);
  EXPECT_EQ(Pixel(image, 30, 20), cTextNormal);
}

TEST_F(tSkinBtnIconTest, WithoutTextSettingsNoSymbolAndAWarning)
{
  tCtrlSkinBtnIcon button;
  button.resize(60, 40);
  button.SetVectorSymbolID(tVectorSymbolID::vsStopSquare);
  const QImage image = PaintToImage(button);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tCtrlSkinBtnIcon.InternalPaint: fTextSettings not assigned")));
  EXPECT_EQ(Pixel(image, 30, 20), 0xFF00BFFFu) << "the unstyled background only";
}

TEST_F(tSkinBtnIconTest, VectorSymbolControlDrawsOneColour)
{
  tCtrlVectorSymbol symbol;
  symbol.resize(40, 40);
  symbol.SetVectorSymbolID(tVectorSymbolID::vsStopSquare);
  symbol.SetVectorSymbolColor(0xFFFF0000);
  symbol.SetVectorSymbolOffsetX(5);
  EXPECT_EQ(ColorBounds(PaintToImage(symbol), 0xFFFF0000), QRect(22, 17, 6, 6));
}

TEST_F(tSkinBtnIconTest, NoteButtonsDrawWithTheSharedRenderer)
{
  // One eighth note at scale 1 on 60 x 60: its head at (30, 45), stem up, in the text colour.
  tCtrlSkinBtnNote eighth(nullptr, tNoteValue::nvEighth, tNoteType::ntNormal, false, 1);
  eighth.resize(60, 60);
  eighth.SetSkinBtnHost(&fHost);
  const QImage image = PaintToImage(eighth);
  ASSERT_EQ(fGlyphs->Glyphs.size(), 2u);
  EXPECT_EQ(fGlyphs->Glyphs[0].Code, 207);
  EXPECT_NEAR(fGlyphs->Glyphs[0].Reference.x(), 30, 1e-6);
  EXPECT_NEAR(fGlyphs->Glyphs[0].Reference.y(), 45, 1e-6);
  EXPECT_EQ(fGlyphs->Glyphs[1].Code, 75);
  EXPECT_LT(fGlyphs->Glyphs[1].Reference.y(), 20) << "the flag at the end of an upward stem";
  const QRect ink = ColorBounds(image, cTextNormal, 120);
  EXPECT_NEAR(ink.bottom(), 45 + 5, 2);
  EXPECT_LT(ink.top(), 15);
  EXPECT_EQ(StaffTruetype->Canvas(), nullptr) << "no pointer to the finished painter";

  // An eighth triplet: three heads 20 apart, the 3, a beam and no bracket.
  fGlyphs->Glyphs.clear();
  tCtrlSkinBtnNote triplet(nullptr, tNoteValue::nvEighth, tNoteType::ntTriplet, false, 1);
  triplet.resize(80, 60);
  triplet.SetSkinBtnHost(&fHost);
  const QImage tripletImage = PaintToImage(triplet);
  std::vector<double> heads;
  int three = 0;
  for (const auto& glyph : fGlyphs->Glyphs) {
    if (glyph.Code == 207)
      heads.push_back(glyph.Reference.x());
    three += glyph.Code == 163;
  }
  EXPECT_EQ(heads, (std::vector<double>{20, 40, 60}));
  EXPECT_EQ(three, 1);
  // y = 51, y2 = 51 - 36 = 15: a bracket would run along row 15 from x = 17.
  EXPECT_EQ(QColor(Pixel(tripletImage, 30, 15)).rgb(), QColor(cFill).rgb()) << "no bracket";

  // A quarter triplet has the bracket, 51 pixels wide.
  tCtrlSkinBtnNote quarters(nullptr, tNoteValue::nvQuarter, tNoteType::ntTriplet, false, 1);
  quarters.resize(80, 60);
  quarters.SetSkinBtnHost(&fHost);
  const QImage quarterImage = PaintToImage(quarters);
  int bracket = 0;
  for (int x = 0; x < 80; ++x)
    bracket += QColor(Pixel(quarterImage, x, 15)).red() > 80;  // half-covered end pixels count
  EXPECT_GE(bracket, 51);
  EXPECT_LE(bracket, 53);
}

// The setup screen's note-value tiles: a whole note (no stem) stands in the tile's middle as the
// stemmed notes do, plain and dotted.
TEST_F(tSkinBtnIconTest, NoteTilesCentreTheirNotesWithAndWithoutStem)
{
  for (const tNoteValue value : {tNoteValue::nvWhole, tNoteValue::nvHalf, tNoteValue::nvQuarter}) {
    for (const tNoteType type : {tNoteType::ntNormal, tNoteType::ntDotted}) {
      SCOPED_TRACE(std::to_string(Ord(value)) + (type == tNoteType::ntDotted ? " dotted" : ""));
      tCtrlSkinBtnNote tile(nullptr, value, type, false, 1);
      tile.resize(68, 68);
      tile.SetSkinBtnHost(&fHost);
      const QRect ink = ColorBounds(PaintToImage(tile), cTextNormal, 200);
      ASSERT_FALSE(ink.isEmpty());
      EXPECT_NEAR(ink.center().y(), 34, 6) << "ink from " << ink.top() << " to " << ink.bottom();
    }
  }
}

// The setup screen's chosen note-value tile (its look preset, checked): the note reads on the
// chosen colour, 4.5 : 1 or better on the painted pixels.
TEST_F(tSkinBtnIconTest, ChosenSetupTileShowsItsNote)
{
  tCtrlSkinBtnNote tile(nullptr, tNoteValue::nvQuarter, tNoteType::ntNormal, false, 1);
  tile.resize(68, 68);
  tile.SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ExSetupMain);
  tile.SetChecked(true);
  const QImage image = PaintToImage(tile);
  const QRect inner = image.rect().adjusted(4, 4, -4, -4);
  const QColor face = kvScreensTest::DominantColor(image, inner);
  EXPECT_GE(kvScreensTest::MaxContrast(image, inner, face), 4.5) << qPrintable(face.name());
}

TEST_F(tSkinBtnIconTest, NoteListsAndRests)
{
  // Four beamed sixteenths: 18 apart, two beams.
  tCtrlSkinBtnNoteList list(nullptr, tNoteValueArray(4, tNoteValue::nv16th), true);
  list.resize(100, 60);
  list.SetSkinBtnHost(&fHost);
  const QImage image = PaintToImage(list);
  std::vector<double> heads;
  for (const auto& glyph : fGlyphs->Glyphs)
    heads.push_back(glyph.Reference.x());
  EXPECT_EQ(heads, (std::vector<double>{23, 41, 59, 77}));
  // Between two stems, two filled beams cross the column.
  const int x = 50 + 5;
  int runs = 0;
  bool inside = false;
  for (int y = 0; y < 38; ++y) {  // above the heads
    const bool ink = QColor(Pixel(image, x, y)).red() > 200;
    runs += ink && !inside;
    inside = ink;
  }
  EXPECT_EQ(runs, 2);

  // A half rest asked at (30, 30) sits at (30, 34) on a line at y 34.5 from 20.5 to 42.5; a whole
  // rest's line lies one line height (9) higher.
  for (auto [value, lineY] :
       std::vector<std::pair<tNoteValue, int>>{{tNoteValue::nvHalf, 34}, {tNoteValue::nvWhole, 25}}) {
    fGlyphs->Glyphs.clear();
    tCtrlSkinBtnNote rest(nullptr, value, tNoteType::ntNormal, true, 1);
    rest.resize(60, 60);
    rest.SetSkinBtnHost(&fHost);
    const QImage restImage = PaintToImage(rest);
    ASSERT_EQ(fGlyphs->Glyphs.size(), 1u);
    EXPECT_NEAR(fGlyphs->Glyphs[0].Reference.x(), 30, 1e-6);
    EXPECT_NEAR(fGlyphs->Glyphs[0].Reference.y(), 34, 1e-6);
    EXPECT_NEAR(fGlyphs->Glyphs[0].Origin.y(), value == tNoteValue::nvHalf ? 34 : 25, 1e-6) << "the whole rest hangs";
    EXPECT_EQ(QColor(Pixel(restImage, 21, lineY)).rgb(), QColor(cTextNormal).rgb());
    EXPECT_EQ(QColor(Pixel(restImage, 41, lineY)).rgb(), QColor(cTextNormal).rgb());
    EXPECT_GT(QColor(Pixel(restImage, 42, lineY)).red(), 80) << "half covered";
    EXPECT_EQ(QColor(Pixel(restImage, 44, lineY)).rgb(), QColor(cFill).rgb());
    EXPECT_EQ(QColor(Pixel(restImage, 19, lineY)).rgb(), QColor(cFill).rgb());
  }
}

TEST_F(tSkinBtnIconTest, MissingPartsAreReported)
{
  tCtrlSkinBtnNote note(nullptr, tNoteValue::nvQuarter, tNoteType::ntNormal, false, 1);
  note.resize(60, 60);
  PaintToImage(note);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tCtrlSkinBtnNoteBase.InternalPaint: SkinBtnHost not assigned")));
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tCtrlSkinBtnNoteBase.InternalPaint: fTextSettings not assigned")));
  EXPECT_TRUE(fGlyphs->Glyphs.empty());
  StaffTruetype.reset();
  note.SetSkinBtnHost(&fHost);
  note.FullRepaint();
  PaintToImage(note);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tCtrlSkinBtnNoteBase.InternalPaint: gStaffTrueType not assigned")));

  tCtrlSkinBtnTimeSignature time(nullptr, 6, 8, 1);
  time.resize(60, 60);
  PaintToImage(time);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tCtrlSkinBtnTimeSignature.InternalPaint: SkinBtnHost not assigned")));
}

TEST_F(tSkinBtnIconTest, TimeSignatureButton)
{
  tCtrlSkinBtnTimeSignature time(nullptr, 6, 8, 1);
  time.resize(60, 60);
  time.SetSkinBtnHost(&fHost);
  const QImage image = PaintToImage(time);
  ASSERT_EQ(fGlyphs->Glyphs.size(), 2u);
  EXPECT_EQ(fGlyphs->Glyphs[0].Code, '6');
  EXPECT_EQ(fGlyphs->Glyphs[1].Code, '8');
  const QRect ink = ColorBounds(image, cTextNormal, 120);
  // Two digits stacked symmetric about the middle (y 30), each two line heights (22) high.
  EXPECT_NEAR(ink.top(), 30 - 22, 2);
  EXPECT_NEAR(ink.bottom(), 30 + 22, 2);
}

// The music-symbol buttons of the setup screen side by side, as reviewed.
TEST_F(tSkinBtnIconTest, ButtonSheetMatchesTheReviewedRender)
{
  StaffTruetype = CreateStaffTruetype(tTTFStyle::ttClassical);
  QImage sheet(480, 140, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  std::vector<std::unique_ptr<tCtrlSkinBtnBase>> buttons;
  using enum tNoteValue;
  using enum tNoteType;
  buttons.push_back(std::make_unique<tCtrlSkinBtnNote>(nullptr, nvEighth, ntNormal, false, 1));
  buttons.push_back(std::make_unique<tCtrlSkinBtnNote>(nullptr, nvQuarter, ntDotted, false, 1));
  buttons.push_back(std::make_unique<tCtrlSkinBtnNote>(nullptr, nvHalf, ntNormal, true, 1));
  buttons.push_back(std::make_unique<tCtrlSkinBtnNote>(nullptr, nvWhole, ntNormal, true, 1));
  buttons.push_back(std::make_unique<tCtrlSkinBtnNote>(nullptr, nv16th, ntDotted, true, 1));
  buttons.push_back(std::make_unique<tCtrlSkinBtnNote>(nullptr, nvEighth, ntTriplet, false, 1));
  buttons.push_back(std::make_unique<tCtrlSkinBtnNote>(nullptr, nvQuarter, ntTriplet, false, 1));
  buttons.push_back(std::make_unique<tCtrlSkinBtnNote>(nullptr, nvEighth, ntQuintuplet, false, 1));
  buttons.push_back(std::make_unique<tCtrlSkinBtnNote>(nullptr, nvQuarter, ntTriplet, true, 1));
  buttons.push_back(std::make_unique<tCtrlSkinBtnNoteList>(nullptr, tNoteValueArray(4, nv16th), true));
  buttons.push_back(
      std::make_unique<tCtrlSkinBtnNoteList>(nullptr, tNoteValueArray{nvQuarter, nvEighth, nvEighth}, false));
  buttons.push_back(std::make_unique<tCtrlSkinBtnTimeSignature>(nullptr, 6, 8, 1));
  buttons.push_back(std::make_unique<tCtrlSkinBtnTimeSignature>(nullptr, 12, 8, 1));
  int x = 5;
  for (size_t i = 0; i < buttons.size(); ++i) {
    tCtrlSkinBtnBase& button = *buttons[i];
    button.resize(i == 9 || i == 10 ? 100 : 60, 60);
    button.SetSkinBtnHost(&fHost);
    const QImage image = PaintToImage(static_cast<tCtrlDoubleBuffer&>(button));
    if (i == 7)
      x = 5;
    painter.drawImage(QPointF(x, i < 7 ? 5 : 75), image);
    x += button.width() + 7;
  }
  painter.end();
  EXPECT_TRUE(MatchesGolden(sheet, QStringLiteral(KV_TEST_DATA_DIR "/controls/music_symbol_buttons.png")));
}
