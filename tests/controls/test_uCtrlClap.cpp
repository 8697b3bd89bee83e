// The clap pad: clap keys with key repeat and one key at a time, keys passed on without a
// clap-down receiver, Tab moves, the mouse, the audible toggle, the heights of each look and the
// picture sizing read back from offscreen paints.

#include "controls/uCtrlClap.h"
#include "controls/uCtrlSkinBtn.h"
#include "kvControlsTest.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using enum tAnswerInputMethod;
using enum tScreenSizeAdaption;

QImage Filled(int aWidth, int aHeight, QColor aColor)
{
  QImage image(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(aColor);
  return image;
}

class tClapPadTest : public tScaledTest
{
protected:
  tClapPadTest()
  {
    fPad.resize(400, 245);
    fPad.SetOnClapDown([this](tSender aSender, tAnswerInputMethod aInput) { Log(aSender, "down", aInput); });
    fPad.SetOnClapUp([this](tSender aSender, tAnswerInputMethod aInput) { Log(aSender, "up", aInput); });
  }
  void Log(tSender aSender, const char* aWhat, tAnswerInputMethod aInput)
  {
    EXPECT_EQ(aSender, &fPad);
    fLog.push_back(std::string(aWhat) + (aInput == aipKeyboard ? " key" : aInput == aipMouse ? " mouse" : " other"));
  }
  // Sends a key event; true when the pad consumed it.
  bool Key(QEvent::Type aType, int aKey, const QString& aText = {}, bool aRepeat = false,
           Qt::KeyboardModifiers aModifiers = Qt::NoModifier)
  {
    QKeyEvent event(aType, aKey, aModifiers, aText, aRepeat);
    QApplication::sendEvent(&fPad, &event);
    return event.isAccepted();
  }
  bool Press(int aKey, const QString& aText = {}, bool aRepeat = false)
  {
    return Key(QEvent::KeyPress, aKey, aText, aRepeat);
  }
  bool Release(int aKey, const QString& aText = {}, bool aRepeat = false)
  {
    return Key(QEvent::KeyRelease, aKey, aText, aRepeat);
  }
  tCtrlClap fPad;
  std::vector<std::string> fLog;
};

TEST_F(tClapPadTest, HeldSpaceWithKeyRepeatClapsOnce)
{
  const QString space = QStringLiteral(" ");
  EXPECT_TRUE(Press(Qt::Key_Space, space));
  // Key repeat: release and press pairs while the key is held.
  for (int i = 0; i < 3; ++i) {
    Release(Qt::Key_Space, space, true);
    EXPECT_FALSE(Press(Qt::Key_Space, space, true)) << "a held key's repeat is passed on";
  }
  Release(Qt::Key_Space, space);
  EXPECT_EQ(fLog, (std::vector<std::string>{"down key", "up key"}));
  // A release without a press claps nothing.
  Release(Qt::Key_Space, space);
  EXPECT_EQ(fLog.size(), 2u);
}

TEST_F(tClapPadTest, AnotherClapKeyReleasesTheHeldOneFirst)
{
  const QString space = QStringLiteral(" ");
  EXPECT_TRUE(Press(Qt::Key_Space, space));
  EXPECT_TRUE(Press(Qt::Key_Control));
  EXPECT_EQ(fLog, (std::vector<std::string>{"down key", "up key", "down key"}));
  // Space was already released by the Ctrl press.
  Release(Qt::Key_Space, space);
  EXPECT_EQ(fLog.size(), 3u);
  EXPECT_TRUE(Press(Qt::Key_Down));
  EXPECT_EQ(fLog.size(), 5u);
  Release(Qt::Key_Control);
  EXPECT_EQ(fLog.size(), 5u);
  Release(Qt::Key_Down);
  EXPECT_EQ(fLog, (std::vector<std::string>{"down key", "up key", "down key", "up key", "down key", "up key"}));
  // Other keys are not clap keys.
  EXPECT_FALSE(Press(Qt::Key_A, QStringLiteral("a")));
  EXPECT_FALSE(Press(Qt::Key_Up));
  EXPECT_EQ(fLog.size(), 6u);
}

TEST_F(tClapPadTest, WithoutClapDownReceiverKeysArePassedOn)
{
  fPad.SetOnClapDown(nullptr);
  EXPECT_FALSE(Press(Qt::Key_Space, QStringLiteral(" ")));
  EXPECT_FALSE(Press(Qt::Key_Control));
  EXPECT_FALSE(Press(Qt::Key_Down));
  Release(Qt::Key_Space, QStringLiteral(" "));
  EXPECT_TRUE(fLog.empty());
}

TEST_F(tClapPadTest, TabMovesBetweenScreenElements)
{
  std::vector<std::pair<bool, int>> moves;
  // Without a receiver Tab is left to the toolkit.
  EXPECT_FALSE(Key(QEvent::KeyPress, Qt::Key_Tab) && !moves.empty());
  fPad.SetOnTabAction([&](tVisibleElement aFrom, bool aForward, int aIndex) {
    EXPECT_EQ(aFrom, tVisibleElement::ewClap);
    moves.emplace_back(aForward, aIndex);
  });
  EXPECT_TRUE(Key(QEvent::KeyPress, Qt::Key_Tab));
  EXPECT_TRUE(Key(QEvent::KeyPress, Qt::Key_Backtab, {}, false, Qt::ShiftModifier));
  EXPECT_EQ(moves, (std::vector<std::pair<bool, int>>{{true, -1}, {false, -1}}));
}

TEST_F(tClapPadTest, MouseClapsAndTheToggleSwitchesTheSound)
{
  MouseDown(&fPad, QPointF(100, 100));
  MouseUp(&fPad, QPointF(100, 100));
  EXPECT_EQ(fLog, (std::vector<std::string>{"down mouse", "up mouse"}));

  std::vector<bool> audible;
  fPad.SetOnClapIsAudibleChanged([&](tSender aSender, bool aValue) {
    EXPECT_EQ(aSender, &fPad);
    audible.push_back(aValue);
  });
  tCtrlSkinBtnBase* button = fPad.ButtonClapIsAudible();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->parentWidget(), &fPad);
  EXPECT_FALSE(fPad.ClapIsAudible());
  button->Click();
  EXPECT_TRUE(fPad.ClapIsAudible());
  EXPECT_TRUE(button->Checked());
  button->Click();
  EXPECT_FALSE(button->Checked());
  fPad.SetClapIsAudible(false);
  EXPECT_EQ(audible, (std::vector<bool>{true, false}));
}

TEST_F(tClapPadTest, ToggleStaysAtTheTopRight)
{
  tCtrlClap pad;
  tCtrlSkinBtnBase* button = pad.ButtonClapIsAudible();
  EXPECT_EQ(button->size(), QSize(95, 80));
  EXPECT_EQ(button->y(), 10);
  const int fromRight = pad.width() - button->x();
  // 20 from the right edge to the button's centre.
  EXPECT_EQ(fromRight, 20 + 95 / 2);
  // Resize events reach a shown control.
  pad.show();
  pad.resize(300, 245);
  EXPECT_EQ(300 - button->x(), fromRight);
  pad.resize(500, 245);
  EXPECT_EQ(500 - button->x(), fromRight);
  EXPECT_EQ(button->y(), 10);
}

TEST_F(tClapPadTest, HeightFollowsTheLook)
{
  struct tCase
  {
    tScreenSizeAdaption Adaption;
    bool Reduce;
    int Height;
  };
  for (const tCase c : {tCase{ssaNormal, false, 245}, tCase{ssaNormal, true, 145}, tCase{ssaSmall, false, 132},
                        tCase{ssaSmall, true, 113}, tCase{ssaVerySmall, false, 114}, tCase{ssaVerySmall, true, 98}}) {
    fPad.SetScreenSizeAdaption(c.Adaption);
    fPad.SetReduceSize(c.Reduce);
    EXPECT_EQ(fPad.height(), c.Height) << int(c.Adaption) << " " << c.Reduce;
  }
}

TEST_F(tClapPadTest, PictureShowsTheClapStateAndShrinksWhenTooTall)
{
  // 245 high: 205 available for the picture, which is drawn at half its pixel size (less the
  // last pixel row and column, less one).
  struct tCase
  {
    int Pixels;
    double Drawn;
  };
  for (const tCase c : {tCase{200, 98.5}, tCase{600, 298.5 * 0.5}, tCase{1000, 498.5 * 0.35}}) {
    fPad.SetImageClapUp(Filled(c.Pixels, c.Pixels, Qt::blue));
    fPad.SetImageClapDown(Filled(c.Pixels, c.Pixels, Qt::red));
    fPad.Clap(false);
    const QImage up = PaintToImage(fPad);
    const QRectF drawn = fPad.LastPictureRect();
    EXPECT_NEAR(drawn.height(), c.Drawn, 1e-9) << c.Pixels;
    EXPECT_NEAR(drawn.width(), c.Drawn, 1e-9) << c.Pixels;
    // Centred across and in the available height below the 10 top pixels.
    EXPECT_NEAR(drawn.center().x(), 200, 1e-9) << c.Pixels;
    EXPECT_NEAR(drawn.top(), 10 + (205 - c.Drawn) / 2, 1e-9) << c.Pixels;
    const QPoint centre = drawn.center().toPoint();
    EXPECT_EQ(Pixel(up, centre.x(), centre.y()), 0xFF0000FFu) << c.Pixels;
    fPad.Clap(true);
    EXPECT_TRUE(fPad.ClapIsDown());
    const QImage down = PaintToImage(fPad);
    EXPECT_EQ(Pixel(down, centre.x(), centre.y()), 0xFFFF0000u) << c.Pixels;
  }
}

// The dashed focus rectangle is drawn into the pad's buffer: it comes with the focus taken by Tab
// and goes when the focus leaves, without any other change of the pad.
TEST_F(tClapPadTest, FocusRectangleFollowsTheFocus)
{
  QWidget window;
  window.resize(420, 300);
  fPad.setParent(&window);
  // The pad is the fixture's: it leaves the window before the window goes.
  struct tUnparent
  {
    QWidget& Pad;
    ~tUnparent() { Pad.setParent(nullptr); }
  } unparent{fPad};
  auto* other = new tCtrlSkinBtnInternal(&window);
  other->move(0, 260);
  fPad.SetImageClapUp(Filled(200, 200, Qt::blue));
  fPad.SetImageClapDown(Filled(200, 200, Qt::blue));
  window.show();
  QApplication::setActiveWindow(&window);
  // The grey dashes along the picture's top edge.
  auto dashes = [this] {
    const QImage image = PaintToImage(fPad);
    const QRectF drawn = fPad.LastPictureRect();
    int grey = 0;
    for (int x = int(drawn.left()) + 2; x < int(drawn.right()) - 2; ++x)
      for (int y = int(drawn.top()) - 1; y <= int(drawn.top()) + 1; ++y) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() > 200 && std::abs(c.red() - 0x80) < 24 && std::abs(c.blue() - 0x80) < 24)
          ++grey;
      }
    return grey;
  };
  other->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(dashes(), 0);
  fPad.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(fPad.hasFocus());
  EXPECT_GT(dashes(), 20) << "the rectangle appears with the focus";
  other->setFocus(Qt::TabFocusReason);
  ASSERT_FALSE(fPad.hasFocus());
  EXPECT_EQ(dashes(), 0) << "the rectangle goes with the focus";
  // The effect switched off while focused (a mouse press) removes it at once.
  fPad.setFocus(Qt::TabFocusReason);
  EXPECT_GT(dashes(), 20);
  fPad.SetDisableFocusEffect(true);
  EXPECT_EQ(dashes(), 0);
}

}  // namespace
