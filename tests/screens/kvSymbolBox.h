#pragma once
// Where a skinned icon button draws its symbol and its text, found on its grabbed pixels: the
// pixels that change when the symbol (or the text) is taken away.

#include "controls/uCtrlSkinBtnIcon.h"

#include <QImage>
#include <QRect>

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

}  // namespace kvScreensTest
