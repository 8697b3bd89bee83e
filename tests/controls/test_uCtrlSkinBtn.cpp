/*
 * Tests for the skin buttons: the fallback look without a host, a host's stroke and fill with
 * corners rounded by group position, and image strips with one cell per state. They also cover
 * stretched cells, icons, the keyboard focus rectangle, key navigation callbacks, action links and
 * paint failure reports. The fixture gives the host a red 2-unit stroke and a green fill for the
 * normal state. It sizes a button 100 by 30 that uses the host only once a test sets it. Checks
 * read painted pixels, or the back buffer where double buffering is on.
 */
#include "controls/uCtrlSkinBtn.h"
#include "kvControlsTest.h"
#include "support/kvReports.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

constexpr uint32_t cRed = 0xFFFF0000;
constexpr uint32_t cGreen = 0xFF00FF00;

// A strip of equal cells at double resolution, cell i filled with aColors[i].
QImage Strip(const std::vector<uint32_t>& aColors, int aCellWidth = 100, int aHeight = 60)
{
  QImage image(aCellWidth * int(aColors.size()), aHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  for (size_t i = 0; i < aColors.size(); ++i)
    painter.fillRect(QRect(int(i) * aCellWidth, 0, aCellWidth, aHeight), QColor::fromRgba(aColors[i]));
  return image;
}

// One colour per cell index, so a pixel read tells which cell was drawn.
const std::vector<uint32_t> cCellColors = {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040, 0xFF000050};

class tSkinBtnTest : public tScaledTest
{
protected:
  tSkinBtnTest()
  {
    // The getters return references that are assigned in place.
    fHost.GetStateStroke(tSkinState::bsNormal) = tStrokeBrush::Solid(cRed, 2);
    fHost.GetStateFill(tSkinState::bsNormal) = tBrush::Solid(cGreen);
    fButton.resize(100, 30);
  }
  tSkinBtnHost fHost;
  tCtrlSkinBtnInternal fButton;
};

}  // namespace

TEST_F(tSkinBtnTest, UnstyledButtonIsDeepSkyBlueAndStillShowsItsText)
{
  EXPECT_EQ(Pixel(PaintToImage(fButton), 50, 15), 0xFF00BFFFu);
  tSBTextSettings text;
  text.SetFontSize(20);
  // The text settings let the text be drawn; 20-point "MMMM" must change more than 10 pixels on
  // the middle row.
  tCtrlSkinBtnInternal withText(nullptr, &text);
  withText.resize(100, 30);
  withText.SetText(QStringLiteral("MMMM"));
  const QImage image = PaintToImage(withText);
  int dark = 0;
  for (int x = 0; x < 100; ++x)
    dark += Pixel(image, x, 15) != 0xFF00BFFFu;
  EXPECT_GT(dark, 10);
}

TEST_F(tSkinBtnTest, PresetStrokeIsFilledThenTheFillShrinksByItsThickness)
{
  fButton.SetSkinBtnHost(&fHost);
  const QImage image = PaintToImage(fButton);
  // Stroke 2 units, fill inside from 2 to 98 by 2 to 28.
  for (auto [x, y, color] : std::vector<std::tuple<int, int, uint32_t>>{{1, 15, cRed},
                                                                        {2, 15, cGreen},
                                                                        {97, 15, cGreen},
                                                                        {98, 15, cRed},
                                                                        {50, 1, cRed},
                                                                        {50, 2, cGreen},
                                                                        {50, 27, cGreen},
                                                                        {50, 28, cRed}})
    EXPECT_EQ(Pixel(image, x, y), color) << x << "," << y;
  EXPECT_EQ(Pixel(image, 0, 0), 0u) << "rounded outer corner";

  // At scale 4 the inner corner's radius (6 - 0.4 x 2 = 5.2 units) tells from 6: pixel (14, 14)
  // lies inside a 20.8-pixel corner arc and outside a 24-pixel one.
  SetScale(4);
  // Double buffering is switched on so that BufferBitmap can be read at scale 4.
  tCtrlSkinBtnInternal big;
  big.resize(100, 30);
  big.SetSkinBtnHost(&fHost);
  big.SetDoubleBufferEnabled(true);
  PaintToImage(big);
  const QColor corner = QColor::fromRgba(Pixel(*big.BufferBitmap(), 14, 14));
  EXPECT_GT(corner.green(), corner.red());
}

TEST_F(tSkinBtnTest, GroupPositionsRoundOnlyTheirEnds)
{
  fButton.SetSkinBtnHost(&fHost);
  // A transparent pixel (0, 0) means a rounded top-left corner, and a transparent (99, 29) a
  // rounded bottom-right one; a middle piece has neither.
  for (auto [pos, leftRounded, rightRounded] :
       std::vector<std::tuple<tButtonPosInGroup, bool, bool>>{{tButtonPosInGroup::pigAlone, true, true},
                                                              {tButtonPosInGroup::pigMiddleHoriz, false, false},
                                                              {tButtonPosInGroup::pigLeft, true, false},
                                                              {tButtonPosInGroup::pigRight, false, true}}) {
    fButton.SetButtonPosInGroup(pos);
    // Repainted in full for each position before the read.
    fButton.FullRepaint();
    const QImage image = PaintToImage(fButton);
    EXPECT_EQ(Pixel(image, 0, 0) == 0, leftRounded) << Ord(pos);
    EXPECT_EQ(Pixel(image, 99, 29) == 0, rightRounded) << Ord(pos);
  }
  // Vertical group positions round the top or the bottom pair of corners, and the middle one
  // rounds none.
  EXPECT_EQ(ButtonPosCorners(tButtonPosInGroup::pigTop), (tCorners{tCorner::crTopLeft, tCorner::crTopRight}));
  EXPECT_EQ(ButtonPosCorners(tButtonPosInGroup::pigBottom), (tCorners{tCorner::crBottomLeft, tCorner::crBottomRight}));
  EXPECT_TRUE(ButtonPosCorners(tButtonPosInGroup::pigMiddleVert).IsEmpty());
}

TEST_F(tSkinBtnTest, StateStripCells)
{
  using enum tSkinState;
  // Four cells 100 pixels wide: normal, down, hover and disabled at offsets 0, 100, 200 and 300.
  const QImage four = Strip({cCellColors.begin(), cCellColors.begin() + 4});
  int w = 0, o = 0;
  fButton.SetImage(&four);
  for (auto [state, offset] :
       std::vector<std::pair<tSkinState, int>>{{bsNormal, 0}, {bsDown, 100}, {bsHover, 200}, {bsDisabled, 300}}) {
    fButton.GetButtonImageOffset(state, w, o);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(o, offset) << Ord(state);
  }
  // Hovering draws cell 2 and disabling draws cell 3.
  MouseMove(&fButton, {10, 10});
  EXPECT_EQ(Pixel(PaintToImage(fButton), 10, 10), cCellColors[2]);
  fButton.setEnabled(false);
  EXPECT_EQ(Pixel(PaintToImage(fButton), 10, 10), cCellColors[3]);

  const QImage five = Strip(cCellColors);
  tCtrlSkinBtn5State button5;
  // 50 by 30 is one 100 by 60 cell at half resolution; checked at rest uses cell 1, checked and
  // hovered cell 2, hovered and unchecked cell 3.
  button5.resize(50, 30);
  button5.SetImage(&five);
  button5.SetChecked(true);
  EXPECT_EQ(Pixel(PaintToImage(button5), 10, 10), cCellColors[1]) << "checked at rest";
  MouseMove(&button5, {10, 10});
  EXPECT_EQ(Pixel(PaintToImage(button5), 10, 10), cCellColors[2]) << "checked and hovered";
  button5.SetChecked(false);
  EXPECT_EQ(Pixel(PaintToImage(button5), 10, 10), cCellColors[3]) << "hovered";

  // Sized from the image: one cell at half resolution.
  fButton.SetButtonSizeFromImage(2, 3);
  // A 100 by 60 cell halves to 50 by 30, and adding 2 and 3 gives 52 by 33; with no image the same
  // call gives 80 by 30.
  EXPECT_EQ(fButton.size(), QSize(52, 33));
  fButton.SetImage(nullptr);
  fButton.SetButtonSizeFromImage(2, 3);
  EXPECT_EQ(fButton.size(), QSize(80, 30));
}

TEST_F(tSkinBtnTest, StretchedCellKeepsItsCaps)
{
  // A 48-pixel cell: caps 0-20 and 28-48 in one colour each, the middle in another.
  QImage cell(48, 60, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&cell);
  painter.fillRect(QRect(0, 0, 20, 60), QColor::fromRgba(cCellColors[0]));
  painter.fillRect(QRect(20, 0, 8, 60), QColor::fromRgba(cCellColors[1]));
  painter.fillRect(QRect(28, 0, 20, 60), QColor::fromRgba(cCellColors[2]));
  painter.end();
  const QImage strip = cell.copy(0, 0, 48, 60).scaled(48, 60);
  QImage four(4 * 48, 60, QImage::Format_ARGB32_Premultiplied);
  QPainter stripPainter(&four);
  for (int i = 0; i < 4; ++i)
    stripPainter.drawImage(i * 48, 0, strip);
  stripPainter.end();
  fButton.SetImage(&four);
  fButton.SetStretchImage(true);
  const QImage image = PaintToImage(fButton);
  // Pixels 5, 50 and 95 across the 100-wide button must show the left cap, the middle and the
  // right cap.
  EXPECT_EQ(Pixel(image, 5, 25), cCellColors[0]);
  EXPECT_EQ(Pixel(image, 50, 25), cCellColors[1]);
  EXPECT_EQ(Pixel(image, 95, 25), cCellColors[2]);
}

TEST_F(tSkinBtnTest, SpaceClicksAndKeysNavigate)
{
  using enum tButtonNavigation;
  // The tag is the ID passed to the navigation handler.
  fButton.SetTag(7);
  fButton.show();
  QApplication::setActiveWindow(&fButton);
  fButton.setFocus();
  ASSERT_TRUE(fButton.hasFocus());

  std::vector<std::tuple<int, tButtonNavigation, bool>> navigations;
  std::vector<tSkinState> states;
  int clicks = 0;
  fButton.SetOnButtonNavigation(
      [&](int aId, tButtonNavigation aNav, bool aDown) { navigations.emplace_back(aId, aNav, aDown); });
  fButton.SetOnStateChange([&](tSender, tSkinState aState) { states.push_back(aState); });
  fButton.OnClick = [&] { ++clicks; };

  // A Space press and release run down then normal, click once and report Space twice, pressed
  // then released.
  QTest::keyClick(&fButton, Qt::Key_Space);
  EXPECT_EQ(states, (std::vector<tSkinState>{tSkinState::bsDown, tSkinState::bsNormal}));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(navigations,
            (std::vector<std::tuple<int, tButtonNavigation, bool>>{{7, bnSpace, true}, {7, bnSpace, false}}));

  // Shift+Tab and Backtab both mean backward, while Shift+Left and a letter are not navigation;
  // only presses are sent, so each report has aDown true.
  for (auto [key, modifiers, expected] : std::vector<std::tuple<Qt::Key, Qt::KeyboardModifiers, tButtonNavigation>>{
           {Qt::Key_Tab, Qt::ShiftModifier, bnTabBwd},
           {Qt::Key_Backtab, Qt::ShiftModifier, bnTabBwd},
           {Qt::Key_Tab, Qt::NoModifier, bnTabFwd},
           {Qt::Key_Left, Qt::ShiftModifier, bnNone},
           {Qt::Key_Left, Qt::NoModifier, bnLeftArrow},
           {Qt::Key_Down, Qt::NoModifier, bnDownArrow},
           {Qt::Key_A, Qt::NoModifier, bnNone}}) {
    navigations.clear();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&fButton, &press);
    // A key is accepted exactly when it maps to a navigation.
    EXPECT_EQ(press.isAccepted(), expected != bnNone) << key;
    if (expected == bnNone)
      EXPECT_TRUE(navigations.empty()) << key;
    else
      EXPECT_EQ(navigations, (std::vector<std::tuple<int, tButtonNavigation, bool>>{{7, expected, true}})) << key;
  }
  EXPECT_TRUE(fButton.hasFocus()) << "Tab is the owner's to act on";

  // Consumed even without a handler.
  fButton.SetOnButtonNavigation(nullptr);
  QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&fButton, &arrow);
  EXPECT_TRUE(arrow.isAccepted());
}

TEST_F(tSkinBtnTest, ActionLinkAndUnchangedText)
{
  QAction action;
  action.setText(QStringLiteral("Go"));
  int triggered = 0;
  QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
  // The button takes the action's text, a click triggers the action, and disabling the action
  // disables the button.
  fButton.SetAction(&action);
  EXPECT_EQ(fButton.Text(), QStringLiteral("Go"));
  MouseDown(&fButton, {5, 5});
  MouseUp(&fButton, {5, 5});
  EXPECT_EQ(triggered, 1);
  action.setEnabled(false);
  EXPECT_EQ(fButton.CurrentState(), tSkinState::bsDisabled);
  action.setEnabled(true);

  // With the link on, a new action text goes to the tooltip and the button text stays.
  fButton.SetActionTextLinksToHint(true);
  action.setText(QStringLiteral("Hint"));
  EXPECT_EQ(fButton.toolTip(), QStringLiteral("Hint"));
  EXPECT_EQ(fButton.Text(), QStringLiteral("Go"));

  // An unchanged text does not repaint: the buffer keeps its content.
  fButton.SetDoubleBufferEnabled(true);
  PaintToImage(fButton);
  // Copied because the buffer is compared after later paints; the host makes any repaint look
  // different, so an equal buffer after setting the same text shows no repaint happened.
  QImage before = *fButton.BufferBitmap();
  fButton.SetSkinBtnHost(&fHost);  // changes the look without a repaint
  fButton.SetText(QStringLiteral("Go"));
  PaintToImage(fButton);
  EXPECT_EQ(*fButton.BufferBitmap(), before);
  fButton.SetText(QStringLiteral("Stop"));
  PaintToImage(fButton);
  EXPECT_NE(*fButton.BufferBitmap(), before);
}

TEST_F(tSkinBtnTest, IconIsCentredAndMovedByItsOffset)
{
  // 10 units centred in 100 by 30 span x 45 to 54 and y 10 to 19, and the 10-unit offset moves the
  // icon to x 55 to 64.
  const QImage icon = Strip({0xFFFF0000}, 20, 20);  // 10 x 10 units
  fButton.SetIconImage(&icon);
  QImage image = PaintToImage(fButton);
  EXPECT_EQ(Pixel(image, 45, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(image, 54, 19), 0xFFFF0000u);
  EXPECT_EQ(Pixel(image, 55, 15), 0xFF00BFFFu);
  fButton.SetIconImageOffset({10, 0});
  fButton.FullRepaint();
  image = PaintToImage(fButton);
  EXPECT_EQ(Pixel(image, 64, 15), 0xFFFF0000u);
  EXPECT_EQ(Pixel(image, 50, 15), 0xFF00BFFFu);
}

TEST_F(tSkinBtnTest, FocusRectangleOnlyWithKeyboardFocus)
{
  fButton.SetSkinBtnHost(&fHost);
  fButton.show();
  QApplication::setActiveWindow(&fButton);
  fButton.clearFocus();
  ASSERT_FALSE(fButton.hasFocus());
  // Without the rectangle the pixel 4 units inside the edge is the plain fill.
  EXPECT_EQ(Pixel(PaintToImage(fButton), 4, 15), cGreen);
  fButton.setFocus();
  ASSERT_TRUE(fButton.hasFocus());
  EXPECT_NE(Pixel(PaintToImage(fButton), 4, 15), cGreen) << "a translucent white dashed line";
  MouseDown(&fButton, {50, 15});
  MouseUp(&fButton, {50, 15});
  // A mouse press sets DisableFocusEffect, which hides the rectangle until the next key.
  EXPECT_TRUE(fButton.DisableFocusEffect());
  EXPECT_EQ(Pixel(PaintToImage(fButton), 4, 15), cGreen) << "not after a mouse press";
  QTest::keyClick(&fButton, Qt::Key_A);
  EXPECT_NE(Pixel(PaintToImage(fButton), 4, 15), cGreen) << "a key brings it back";
}

namespace {

// A button whose text alignment fails, as a subclass's paint step may.
class tFailingTextBtn : public tCtrlSkinBtnInternal
{
public:
  using tCtrlSkinBtnInternal::tCtrlSkinBtnInternal;
  // Throws during painting so that the failure report can be checked.
  tTextAlign GetTextHorizAlign() const override { throw std::runtime_error("no alignment"); }
};

}  // namespace

TEST_F(tSkinBtnTest, PaintFailureIsReportedWithItsStep)
{
  tReports reports;
  tSBTextSettings text;
  tFailingTextBtn button(nullptr, &text);
  button.SetText(QStringLiteral("Go"));
  const QImage image = PaintToImage(button);
  // The report names the method, the step (6) and the exception text; pixel (40, 2) keeps the
  // fallback colour painted before that step.
  EXPECT_EQ(reports.Take(),
            QStringList{QStringLiteral("tCtrlSkinBtnBase.InternalPaint: Step:6 failed | no alignment")});
  EXPECT_EQ(Pixel(image, 40, 2), 0xFF00BFFFu) << "the background before the failing step stays";
}
