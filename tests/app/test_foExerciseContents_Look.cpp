// The exercise screen as a user sees it, read from grabbed pixels with the program's own artwork
// and look presets: the control buttons' captions stand clear of their icons and read on the
// button faces, disabled buttons look disabled, the thumbs symbol and the silent-mode symbol
// never cover a text the bar draws, and the buttons stand in the middle of their bar.

#include "app/foExerciseContents.h"

#include "controls/uCtrlBase.h"
#include "controls/uCtrlBtnHost.h"
#include "engine/uExcBaseGuiState.h"
#include "foundation/uAssetContainer.h"
#include "support/kvPaintedPixels.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using enum tCtrlBtnImageKind;
using enum tScreenSizeAdaption;

// Relative luminance of a colour (sRGB), as contrast ratios use it.
double Luminance(QColor aColor)
{
  auto channel = [](int aValue) {
    const double c = aValue / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(aColor.red()) + 0.7152 * channel(aColor.green()) + 0.0722 * channel(aColor.blue());
}

double Contrast(QColor aA, QColor aB)
{
  const double a = Luminance(aA);
  const double b = Luminance(aB);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A control painted as the screen paints it, at aScale device pixels per unit, over the colour
// of the bar's panel behind it.
QImage Render(tCtrlDoubleBuffer& aControl, double aScale)
{
  QImage image(int(std::lround(aControl.width() * aScale)), int(std::lround(aControl.height() * aScale)),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(aScale);
  image.fill(QColor(0x2a, 0x2a, 0x2a));
  QPainter painter(&image);
  aControl.Paint(painter);
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The pixels in which two renders of the same size differ.
std::vector<QPoint> Differing(const QImage& aA, const QImage& aB)
{
  std::vector<QPoint> points;
  for (int y = 0; y < aA.height(); ++y)
    for (int x = 0; x < aA.width(); ++x) {
      const QRgb a = aA.pixel(x, y);
      const QRgb b = aB.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24)
        points.emplace_back(x, y);
    }
  return points;
}

using kvPaintedPixels::Bounds;

class tExerciseScreenLookTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gAssetContainer = std::make_unique<tAssetContainer>();
    QString report;
    ASSERT_TRUE(gAssetContainer->LoadFromFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources.dat"),
                                              tAssetFlag::afGeneric, report))
        << report.toStdString();
    MakeForm();
    fForm->ControlButtons->resize(972, fForm->ControlButtons->height());
  }
  // The screen as the main window holds it while an exercise runs: enabled.
  void MakeForm()
  {
    fForm = std::make_unique<tExerciseContentsForm>();
    fForm->Layout_Main->setEnabled(true);
    fForm->ControlButtons->SetButtonSettings(&fSettings);
  }
  void TearDown() override
  {
    fForm.reset();
    gAssetContainer.reset();
    SetScreenMetricsForTest(1.0, QSizeF(1920, 1080));
  }
  // The four buttons as an interval exercise shows them with a question waiting.
  void SetButtons(bool aEnabled)
  {
    const tCtrlBtnImageKind images[] = {cbiNewQuestion, cbiPlayQuestion, cbiPlayAnswer, cbiEvaluate};
    const char* captions[] = {"New question", "Repeat", "Play answer", "Evaluate"};
    for (int i = 0; i < cCtrlBtnCount; ++i) {
      fSettings.ButtonSettings[size_t(i)] = {aEnabled, images[i], QString::fromLatin1(captions[i])};
      fForm->ControlButtons->UpdateButton(i);
    }
  }
  // A button's caption pixels and its face with the icon alone.
  struct tButtonLook
  {
    QImage WithCaption;
    QImage IconOnly;
    std::vector<QPoint> Caption;
  };
  tButtonLook LookOf(int aButton, double aScale)
  {
    tCtrlSkinBtnInternal& button = *fForm->ControlButtons->Button(aButton);
    tButtonLook look;
    look.WithCaption = Render(button, aScale);
    const QString caption = fSettings.ButtonSettings[size_t(aButton)].Caption;
    fSettings.ButtonSettings[size_t(aButton)].Caption.clear();
    fForm->ControlButtons->UpdateButton(aButton);
    look.IconOnly = Render(button, aScale);
    fSettings.ButtonSettings[size_t(aButton)].Caption = caption;
    fForm->ControlButtons->UpdateButton(aButton);
    look.Caption = Differing(look.WithCaption, look.IconOnly);
    return look;
  }
  // The icon: the light strokes and the coloured badge on the dark face.
  static std::vector<QPoint> IconPixels(const QImage& aImage, double aMinLuminance)
  {
    std::vector<QPoint> points;
    for (int y = 0; y < aImage.height(); ++y)
      for (int x = 0; x < aImage.width(); ++x)
        if (Luminance(aImage.pixelColor(x, y)) > aMinLuminance)
          points.emplace_back(x, y);
    return points;
  }
  // The caption's contrast: its strongest pixel against the face behind it there.
  static double CaptionContrast(const tButtonLook& aLook)
  {
    double best = 0;
    for (const QPoint& p : aLook.Caption)
      best = std::max(best, Contrast(aLook.WithCaption.pixelColor(p), aLook.IconOnly.pixelColor(p)));
    return best;
  }
  static void Save(const QImage& aImage, const QString& aName)
  {
    const QString dir = QStringLiteral(KV_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    aImage.save(QDir(dir).filePath(aName));
  }

  tCtrlBtnSettings fSettings;
  std::unique_ptr<tExerciseContentsForm> fForm;
};

// At the bar's normal and small sizes, at 100 % and 200 %: no caption pixel lies in the icon's
// box, and every caption reads at 4.5 : 1 or better on its face.
TEST_F(tExerciseScreenLookTest, ControlButtonCaptionsStandClearOfTheirIconsAndRead)
{
  for (tScreenSizeAdaption size : {ssaNormal, ssaSmall})
    for (double scale : {1.0, 2.0}) {
      SetScreenMetricsForTest(scale, QSizeF(1920, 1080));
      MakeForm();
      fForm->ControlButtons->SetScreenSizeAdaption(size);
      SetButtons(true);
      for (int i = 0; i < cCtrlBtnCount; ++i) {
        const std::string where =
            "size " + std::to_string(int(size)) + ", scale " + std::to_string(scale) + ", button " + std::to_string(i);
        const tButtonLook look = LookOf(i, scale);
        ASSERT_FALSE(look.Caption.empty()) << where;
        const QRect icon = Bounds(IconPixels(look.IconOnly, 0.3));
        ASSERT_FALSE(icon.isEmpty()) << where;
        int onIcon = 0;
        for (const QPoint& p : look.Caption)
          onIcon += icon.contains(p) ? 1 : 0;
        EXPECT_EQ(onIcon, 0) << where << ": the caption runs into the icon";
        EXPECT_GE(CaptionContrast(look), 4.5) << where;
        if (i == 0)
          Save(look.WithCaption, QStringLiteral("ctrlbtn_newquestion_%1_%2x.png").arg(Ord(size)).arg(int(scale)));
      }
    }
}

// A disabled button's icon and caption are plainly dimmer than the enabled button's.
TEST_F(tExerciseScreenLookTest, DisabledControlButtonsLookDisabled)
{
  for (int i = 0; i < cCtrlBtnCount; ++i) {
    SetButtons(true);
    const tButtonLook enabled = LookOf(i, 1.0);
    SetButtons(false);
    ASSERT_EQ(fForm->ControlButtons->Button(i)->CurrentState(), tSkinState::bsDisabled);
    const tButtonLook disabled = LookOf(i, 1.0);
    auto brightest = [](const QImage& aImage) {
      double best = 0;
      for (int y = 0; y < aImage.height(); ++y)
        for (int x = 0; x < aImage.width(); ++x)
          best = std::max(best, Luminance(aImage.pixelColor(x, y)));
      return best;
    };
    EXPECT_LT(brightest(disabled.IconOnly), brightest(enabled.IconOnly) * 0.5) << i;
    EXPECT_LT(CaptionContrast(disabled), 3.0) << i;
    EXPECT_GT(CaptionContrast(enabled), CaptionContrast(disabled) * 2) << i;
  }
}

// After an answer: the thumbs symbol and the silent-mode symbol leave every text of the
// information area readable, whatever the texts, the bar's size and the window's width.
TEST_F(tExerciseScreenLookTest, SymbolsOfTheInformationAreaNeverCoverItsTexts)
{
  struct tCase
  {
    const char* Info;
    const char* Sub;
  };
  const tCase cases[] = {
      {"", "Correct: Minor 2nd\nPress New question to continue"},
      {"", "Your answer: Major 2nd\nCorrect answer: Minor 2nd"},
      {"", "Enter the other tones. The first tone is shown (played one after another) and the rest follow"},
      {"Which interval do you hear?", "Your answer: Major 2nd\nCorrect answer: Minor 2nd"},
  };
  tCtrlBtnHost& bar = *fForm->ControlButtons;
  for (tScreenSizeAdaption size : {ssaNormal, ssaSmall})
    for (int width : {972, 1024})
      for (const tCase& c : cases)
        for (int thumbs : {1, -1}) {
          const std::string where = std::string(c.Sub) + ", size " + std::to_string(int(size)) + ", width " +
                                    std::to_string(width) + ", thumbs " + std::to_string(thumbs);
          bar.SetScreenSizeAdaption(size);
          bar.resize(width, bar.height());
          bar.SetShowSilentModeSymbol(false);
          bar.SetThumbsUpDown(0);
          bar.SetInfoText({});
          bar.SetInfoTextSub({});
          const QImage empty = Render(bar, 1.0);
          bar.SetInfoText(QString::fromLatin1(c.Info));
          bar.SetInfoTextSub(QString::fromLatin1(c.Sub));
          const QImage texts = Render(bar, 1.0);
          bar.SetThumbsUpDown(thumbs);
          bar.SetShowSilentModeSymbol(true);
          const QImage all = Render(bar, 1.0);
          const QRectF symbols[] = {bar.LastThumbsRect(), bar.SilentModeRect()};
          ASSERT_FALSE(symbols[0].isEmpty()) << where;
          ASSERT_FALSE(symbols[1].isEmpty()) << where;
          // The texts as drawn beside the symbols: none of their pixels touches a symbol (a text
          // running under one shows at its edge), and none is missing (a line hidden under one).
          const int drawn = int(Differing(texts, empty).size());
          int beside = 0;
          int touching = 0;
          for (const QPoint& p : Differing(all, empty)) {
            bool inside = false;
            bool near = false;
            for (const QRectF& symbol : symbols) {
              inside = inside || symbol.adjusted(-1.5, -1.5, 1.5, 1.5).contains(QPointF(p) + QPointF(0.5, 0.5));
              near = near || symbol.adjusted(-4.5, -4.5, 4.5, 4.5).contains(QPointF(p) + QPointF(0.5, 0.5));
            }
            if (!inside) {
              ++beside;
              touching += near ? 1 : 0;
            }
          }
          EXPECT_EQ(touching, 0) << where;
          EXPECT_GE(beside, drawn * 0.97) << where;
          if (touching > 0 || beside < drawn * 0.97)
            Save(all, QStringLiteral("ctrlbtn_symbols_covering_text.png"));
        }
}

}  // namespace

namespace {

// Rows [top, bottom) in which a set of pixels lies; empty (top == bottom) for none.
std::pair<int, int> RowSpan(const std::vector<QPoint>& aPoints)
{
  if (aPoints.empty())
    return {0, 0};
  int top = aPoints.front().y();
  int bottom = top + 1;
  for (const QPoint& p : aPoints) {
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y() + 1);
  }
  return {top, bottom};
}

// The star badges stand clear above the feedback below them: no pixel of a badge (its rays and
// glow included) comes within a few pixels of a text line, at the bar's sizes, at 100 % and 200 %.
TEST_F(tExerciseScreenLookTest, StarBadgesStandClearOfTheFeedbackBelowThem)
{
  struct tCase
  {
    const char* Info;
    const char* Sub;
  };
  // As an answered question shows them: no main line, the evaluation and the line that asks to go on.
  const tCase cases[] = {
      {"", "Perfect!\nContinue when you are ready"}, {"", "Correct\nContinue when you are ready"}, {"", "Perfect!"}};
  tCtrlBtnHost& bar = *fForm->ControlButtons;
  bar.resize(972, bar.height());
  for (tScreenSizeAdaption size : {ssaNormal, ssaSmall})
    for (double scale : {1.0, 2.0})
      for (int rating : {5, 6})
        for (const tCase& c : cases) {
          const std::string where = std::string(c.Info) + " / " + c.Sub + ", size " + std::to_string(int(size)) +
                                    ", scale " + std::to_string(scale) + ", rating " + std::to_string(rating);
          bar.SetScreenSizeAdaption(size);
          bar.SetShowSilentModeSymbol(false);
          bar.SetThumbsUpDown(0);
          bar.SetStarRating(-1);
          bar.SetInfoText({});
          bar.SetInfoTextSub({});
          const QImage empty = Render(bar, scale);
          bar.SetInfoText(QString::fromLatin1(c.Info));
          bar.SetInfoTextSub(QString::fromLatin1(c.Sub));
          const QImage texts = Render(bar, scale);
          bar.SetStarRating(rating);
          const QImage all = Render(bar, scale);
          bar.SetInfoText({});
          bar.SetInfoTextSub({});
          const QImage badge = Render(bar, scale);
          const std::vector<QPoint> badgePixels = Differing(badge, empty);
          const std::vector<QPoint> textPixels = Differing(texts, empty);
          ASSERT_FALSE(badgePixels.empty()) << where;
          ASSERT_FALSE(textPixels.empty()) << where;
          // Within the text's columns, the badge ends at least 3 pixels (at 100 %) above the text.
          const QRect textBox = Bounds(textPixels);
          int badgeBottom = -1;
          for (const QPoint& p : badgePixels)
            if (p.x() >= textBox.left() && p.x() <= textBox.right())
              badgeBottom = std::max(badgeBottom, p.y());
          const auto [textTop, textBottom] = RowSpan(textPixels);
          EXPECT_LE(badgeBottom + 3 * scale, textTop) << where;
          if (badgeBottom + 3 * scale > textTop)
            Save(all, QStringLiteral("ctrlbtn_star_touching_text.png"));
        }
}

// The buttons' faces and captions stand in the middle of the bar: the rows the bar leaves empty
// above them and below them differ by a few pixels at most, at every size of the bar, at 100 % and
// 200 %.
TEST_F(tExerciseScreenLookTest, ControlButtonsStandInTheMiddleOfTheBar)
{
  for (tScreenSizeAdaption size : {ssaNormal, ssaSmall, ssaVerySmall})
    for (double scale : {1.0, 2.0}) {
      const std::string where = "size " + std::to_string(int(size)) + ", scale " + std::to_string(scale);
      SetScreenMetricsForTest(scale, QSizeF(1920, 1080));
      MakeForm();
      tCtrlBtnHost& bar = *fForm->ControlButtons;
      bar.resize(972, bar.height());
      bar.SetScreenSizeAdaption(size);
      SetButtons(true);
      // What the four buttons show, each painted alone on nothing, in the bar's device rows.
      int top = std::numeric_limits<int>::max();
      int bottom = -1;
      for (int i = 0; i < cCtrlBtnCount; ++i) {
        tCtrlSkinBtnInternal& button = *bar.Button(i);
        QImage image(int(std::lround(button.width() * scale)), int(std::lround(button.height() * scale)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        button.Paint(painter);
        painter.end();
        const int offset = int(std::lround(button.y() * scale));
        for (int y = 0; y < image.height(); ++y)
          for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 24) {
              top = std::min(top, offset + y);
              bottom = std::max(bottom, offset + y + 1);
            }
      }
      ASSERT_GE(bottom, 0) << where;
      const int above = top;
      const int below = int(std::lround(bar.height() * scale)) - bottom;
      EXPECT_GT(above, 0) << where;
      EXPECT_GT(below, 0) << where;
      EXPECT_LE(std::abs(above - below), 3 * scale) << where << ": " << above << " rows above, " << below << " below";
    }
}

}  // namespace
