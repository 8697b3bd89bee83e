#include "controls/dmStyling.h"
#include "kvControlsTest.h"
#include "screens/kvPixelContrast.h"

#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <string_view>
#include <type_traits>

static_assert(std::is_abstract_v<tImageListBase>);

namespace {

class tStylingTest : public tScaledTest
{
protected:
  QImage PaintWith(tSkinBtnHost* aHost, const QString& aText = {}, QSize aSize = {100, 30})
  {
    fButton.resize(aSize);
    fButton.SetSkinBtnHost(aHost);
    fButton.SetText(aText);
    fButton.FullRepaint();
    return PaintToImage(fButton);
  }
  TDataModule_Styling fStyling;
  tCtrlSkinBtnInternal fButton;
};

bool AllTransparent(const QImage& aImage)
{
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x)
      if (Pixel(aImage, x, y) != 0)
        return false;
  return true;
}

}  // namespace

TEST_F(tStylingTest, PresetsAreFoundByName)
{
  EXPECT_EQ(fStyling.FindSkinBtnHost(QStringLiteral("SkinBtnHost_ToolButton")), &fStyling.SkinBtnHost_ToolButton);
  EXPECT_EQ(fStyling.FindSkinBtnHost(QStringLiteral("SkinBtnHost_ScoreRefEditor_PlayCursor")),
            &fStyling.SkinBtnHost_ScoreRefEditor_PlayCursor);
  EXPECT_EQ(fStyling.FindSkinBtnHost(QStringLiteral("SkinBtnHost_Nothing")), nullptr);
  const tSkinBtnHost& tile = fStyling.SkinBtnHost_HomeScreen_Blue;
  EXPECT_EQ(tile.TextSettings()->TextRectIndent(), QMarginsF(4, 150, 4, 2));
  EXPECT_EQ(tile.XRadius(), 3);
}

TEST_F(tStylingTest, ToolButtonFillsOneUnitInsideAtRestAndNothingPressed)
{
  QImage image = PaintWith(&fStyling.SkinBtnHost_ToolButton);
  EXPECT_EQ(Pixel(image, 50, 0), 0u) << "the invisible stroke takes its width";
  EXPECT_NE(Pixel(image, 50, 1), 0u);
  EXPECT_EQ(Pixel(image, 98, 15), Pixel(image, 50, 1)) << "one even face";
  EXPECT_EQ(Pixel(image, 99, 15), 0u);
  MouseDown(&fButton, {50, 15});
  EXPECT_TRUE(AllTransparent(PaintToImage(fButton)));
}

// The tool buttons stand on white panels (the music library, the course editor's bar): their
// caption reads on the face at rest there.
TEST_F(tStylingTest, ToolButtonCaptionReadsOnAWhitePanel)
{
  QImage onWhite(130, 30, QImage::Format_ARGB32_Premultiplied);
  onWhite.fill(Qt::white);
  {
    QPainter painter(&onWhite);
    painter.drawImage(0, 0, PaintWith(&fStyling.SkinBtnHost_ToolButton, QStringLiteral("Import MusicXML"), {130, 30}));
  }
  const QRect inner = onWhite.rect().adjusted(3, 3, -3, -3);
  const QColor face = kvScreensTest::DominantColor(onWhite, inner);
  EXPECT_GE(kvScreensTest::MaxContrast(onWhite, inner, face), 4.5) << qPrintable(face.name());
}

// The plain action buttons (Next, Begin, Close, Edit): the caption reads on the face at rest,
// hovered and pressed.
TEST(tStylingActionButtons, CaptionsReadOnTheFaceInEveryState)
{
  for (const char* look : {"ButtonOrangeStyle", "ButtonBlueStyle"}) {
    for (const char* state : {"normal", "hover", "pressed"}) {
      SCOPED_TRACE(std::string(look) + ", " + state);
      QWidget panel;
      panel.resize(140, 50);
      panel.setStyleSheet(QStringLiteral("QWidget { background: #FFFFFF; }"));
      auto* button = new QPushButton(QStringLiteral("Next lesson"), &panel);
      button->setStyleSheet(TDataModule_Styling::StyleSheet(QString::fromLatin1(look)));
      button->setGeometry(10, 10, 120, 30);
      if (std::string_view(state) == "hover")
        button->setAttribute(Qt::WA_UnderMouse, true);
      else if (std::string_view(state) == "pressed")
        button->setDown(true);
      const QImage image = button->grab().toImage();
      const QRect inner = image.rect().adjusted(6, 4, -6, -4);
      const QColor face = kvScreensTest::DominantColor(image, inner);
      EXPECT_GE(kvScreensTest::MaxContrast(image, inner, face), 4.5) << qPrintable(face.name());
    }
  }
}

TEST_F(tStylingTest, StaffZoomPaintsOnlyWhenPressed)
{
  EXPECT_TRUE(AllTransparent(PaintWith(&fStyling.SkinBtnHost_StaffZoom)));
  MouseDown(&fButton, {50, 15});
  const QImage image = PaintToImage(fButton);
  EXPECT_EQ(Pixel(image, 50, 0), 0xFF6CA4DFu) << "no stroke: the fill reaches the edge";
  EXPECT_EQ(Pixel(image, 0, 15), 0xFF6CA4DFu);
  EXPECT_EQ(Pixel(image, 0, 0), 0u) << "radius 8";
}

// The staff previews' zoom buttons have no face at rest: their caption stands on the staff's light
// ground and must read there.
TEST_F(tStylingTest, StaffZoomCaptionReadsOnTheStaffsLightGround)
{
  for (tSkinBtnHost* host : {&fStyling.SkinBtnHost_StaffZoom, &fStyling.SkinBtnHost_Main_StaffZoom}) {
    const QImage button = PaintWith(host, QStringLiteral("100 %"), {80, 30});
    QImage onGround(button.size(), QImage::Format_ARGB32);
    onGround.setDevicePixelRatio(button.devicePixelRatio());
    onGround.fill(QColor(0xFF, 0xFA, 0xF0));
    QPainter(&onGround).drawImage(0, 0, button);
    EXPECT_GE(kvScreensTest::MaxContrast(onGround, onGround.rect(), QColor(0xFF, 0xFA, 0xF0)), 4.5);
  }
}

TEST_F(tStylingTest, DisabledStepperHasDarkBorderAndGreyText)
{
  fButton.setEnabled(false);
  const QImage image = PaintWith(&fStyling.SkinBtnHost_CourseEditLesson_Stepper, QStringLiteral("MMMMMM"));
  EXPECT_EQ(Pixel(image, 50, 0), 0xFF444444u);
  EXPECT_EQ(Pixel(image, 50, 1), 0xFF000000u);
  int textPixels = 0;
  int brighter = 0;
  for (int y = 2; y < 28; ++y)
    for (int x = 10; x < 90; ++x) {
      const QColor c = QColor::fromRgba(Pixel(image, x, y));
      textPixels += c.rgba() == 0xFF5C5C5Cu;
      brighter += c.red() > 0x5C;
    }
  EXPECT_GT(textPixels, 0);
  EXPECT_EQ(brighter, 0);
}

TEST_F(tStylingTest, UpwardGradientAndTileTextArea)
{
  const QImage purple = PaintWith(&fStyling.SkinBtnHost_ExerciseContents_Purple);
  const QColor top = QColor::fromRgba(Pixel(purple, 50, 3));
  const QColor bottom = QColor::fromRgba(Pixel(purple, 50, 26));
  EXPECT_GT(top.red(), bottom.red()) << "0xFF9658CF on top, 0xFF501571 at the bottom";

  // The tile's text lies in the area from 150 units below the top (a new button: a button keeps
  // the text settings of its first preset).
  tCtrlSkinBtnInternal button;
  button.resize(200, 250);
  button.SetSkinBtnHost(&fStyling.SkinBtnHost_HomeScreen_Blue);
  button.SetText(QStringLiteral("MMMM"));
  const QImage tile = PaintToImage(button);
  int above = 0, below = 0;
  for (int y = 2; y < 248; ++y)
    for (int x = 10; x < 190; ++x)
      (y < 150 ? above : below) += Pixel(tile, x, y) != 0xFF1A3A81u;
  EXPECT_EQ(above, 0);
  EXPECT_GT(below, 0);
}

// The home screen's tiles and its Teacher/Student switch: the caption reads on the button's colour
// at rest, hovered and pressed (the switch's chosen half is drawn pressed), 4.5 : 1 or better on
// the painted pixels.
TEST_F(tStylingTest, HomeScreenCaptionsReadInEveryState)
{
  struct tCase
  {
    const char* Name;
    tSkinBtnHost* Host;
    QSize Size;
    const char* Text;
  };
  const tCase cases[] = {
      {"results tile", &fStyling.SkinBtnHost_HomeScreen_Orange, {200, 230}, "Student results"},
      {"assignments tile", &fStyling.SkinBtnHost_HomeScreen_Purple, {200, 230}, "Assignments"},
      {"editor tile", &fStyling.SkinBtnHost_HomeScreen_Blue, {200, 230}, "Workbook editor"},
      {"library tile", &fStyling.SkinBtnHost_HomeScreen_Green, {200, 230}, "Music library"},
      {"view switch", &fStyling.SkinBtnHost_HomeScreen_OrangeDown, {160, 36}, "Teacher"},
  };
  for (const tCase& c : cases) {
    for (const char* state : {"normal", "hover", "checked", "pressed"}) {
      SCOPED_TRACE(std::string(c.Name) + ", " + state);
      tCtrlSkinBtnInternal button;
      button.resize(c.Size);
      button.SetSkinBtnHost(c.Host);
      button.SetText(QString::fromLatin1(c.Text));
      if (std::string_view(state) == "hover")
        MouseMove(&button, {10, 10});
      else if (std::string_view(state) == "checked")
        button.SetChecked(true);
      else if (std::string_view(state) == "pressed")
        MouseDown(&button, {10, 10});
      const QImage image = PaintToImage(button);
      // Inside the outline: the face and the caption only.
      const QRect inner = image.rect().adjusted(4, 4, -4, -4);
      const QColor face = kvScreensTest::DominantColor(image, inner);
      EXPECT_GE(kvScreensTest::MaxContrast(image, inner, face), 4.5) << qPrintable(face.name());
    }
  }
}

TEST(tStylingAccess, MadeOnFirstUseAndKeptAfterwards)
{
  ASSERT_EQ(DataModule_Styling, nullptr);
  TDataModule_Styling& first = GetDataModuleStyling();
  EXPECT_EQ(DataModule_Styling.get(), &first);
  EXPECT_EQ(&GetDataModuleStyling(), &first);
  // One made elsewhere is used as it is.
  DataModule_Styling = std::make_unique<TDataModule_Styling>();
  TDataModule_Styling* other = DataModule_Styling.get();
  EXPECT_EQ(&GetDataModuleStyling(), other);
  DataModule_Styling.reset();
}

namespace {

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

}  // namespace

// The program's scroll bar on a dark screen, on the results list's mid grey and on a light panel:
// no track of its own (the panel shows through beside the handle) and a handle that stands out at
// 3 : 1 or better on each.
TEST(tStylingScrollBars, TheHandleReadsOnDarkAndLightPanelsWithoutATrack)
{
  for (const QColor panel : {QColor(0x2a, 0x2a, 0x2a), QColor(0x38, 0x38, 0x38), QColor(0x66, 0x66, 0x66),
                             QColor(Qt::white), QColor(0xf3, 0xf0, 0xe8)}) {
    SCOPED_TRACE(panel.name().toStdString());
    QWidget screen;
    screen.resize(60, 300);
    screen.setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("scrollbarstyle")));
    screen.setAutoFillBackground(true);
    QPalette palette = screen.palette();
    palette.setColor(QPalette::Window, panel);
    screen.setPalette(palette);
    auto* bar = new QScrollBar(Qt::Vertical, &screen);
    bar->setRange(0, 300);
    bar->setPageStep(100);
    bar->setGeometry(40, 0, bar->sizeHint().width(), 300);
    const QImage image = screen.grab().toImage();
    // Below the handle (at the top) the bar shows the panel.
    const QColor track = image.pixelColor(bar->x() + bar->width() / 2, 280);
    EXPECT_LT(Contrast(track, panel), 1.1) << "a track of its own: " << track.name().toStdString();
    // The handle: the colour standing out most from the panel along the bar's top part.
    double best = 0;
    for (int y = 2; y < 80; ++y)
      for (int x = bar->x(); x < bar->x() + bar->width(); ++x)
        best = std::max(best, Contrast(image.pixelColor(x, y), panel));
    EXPECT_GE(best, 3.0);
    EXPECT_LE(bar->width(), 14) << "slim";
  }
}
