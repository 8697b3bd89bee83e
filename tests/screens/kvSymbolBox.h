#pragma once
// Where a skinned icon button draws its symbol and its text, found on its grabbed pixels: the
// pixels that change when the symbol (or the text) is taken away.

#include "controls/uCtrlSkinBtnIcon.h"

#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

namespace kvScreensTest {

inline QImage GrabButton(tCtrlSkinBtnIcon* aButton)
{
  return aButton->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The box of the pixels where two grabs of the same size differ.
inline QRect ChangedBox(const QImage& aA, const QImage& aB)
{
  QRect box;
  for (int y = 0; y < aA.height(); ++y)
    for (int x = 0; x < aA.width(); ++x)
      if (aA.pixel(x, y) != aB.pixel(x, y))
        box |= QRect(x, y, 1, 1);
  return box;
}

// The symbol alone (the text taken away for both grabs, so that nothing else moves).
inline QRect SymbolBox(tCtrlSkinBtnIcon* aButton)
{
  const QString text = aButton->Text();
  aButton->SetText(QString());
  const QImage with = GrabButton(aButton);
  aButton->SetVectorSymbolVisible(false);
  const QImage without = GrabButton(aButton);
  aButton->SetVectorSymbolVisible(true);
  aButton->SetText(text);
  return ChangedBox(with, without);
}

// The text where it is drawn beside the symbol.
inline QRect TextBox(tCtrlSkinBtnIcon* aButton)
{
  const QString text = aButton->Text();
  const QImage with = GrabButton(aButton);
  aButton->SetText(QString());
  const QImage without = GrabButton(aButton);
  aButton->SetText(text);
  return ChangedBox(with, without);
}

// A teacher screen's top bar: back and help are the circle symbols inside their buttons, help
// without text, and the back text ("Finish") clear of its symbol.
inline void ExpectCircleTopBar(tCtrlSkinBtnIcon* aHome, tCtrlSkinBtnIcon* aHelp)
{
  for (tCtrlSkinBtnIcon* button : {aHome, aHelp}) {
    const QRect symbol = SymbolBox(button);
    ASSERT_FALSE(symbol.isEmpty()) << button->objectName().toStdString();
    EXPECT_TRUE(button->rect().contains(symbol)) << button->objectName().toStdString();
  }
  EXPECT_EQ(aHome->VectorSymbolID(), tVectorSymbolID::vsCircleArrowBack);
  EXPECT_EQ(aHelp->VectorSymbolID(), tVectorSymbolID::vsCircleQuestionMark);
  EXPECT_TRUE(aHelp->Text().isEmpty());
  aHome->SetText(QStringLiteral("Finish"));  // the back text (no test line for it)
  const QRect text = TextBox(aHome);
  ASSERT_FALSE(text.isEmpty());
  EXPECT_LT(SymbolBox(aHome).right() + 4, text.left());
}

}  // namespace kvScreensTest
