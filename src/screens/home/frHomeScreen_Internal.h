#pragma once
// Helpers shared by the home screen frame's units (not part of its interface).

#include "foundation/uBasicDef.h"
#include "foundation/uOSDialogs.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <exception>

class QLabel;
class QPushButton;
class QWidget;

namespace kvHomeScreen {

// Runs a handler reached from Qt: an exception is reported (omtException) under aWhere and goes
// no further.
template <class F>
void HomeGuarded(const char* aWhere, F&& aHandler)
{
  try {
    aHandler();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QString::fromLatin1(aWhere), e);
  }
}

// The thin face of titles and list entries at a pixel size.
QFont ThinFont(double aPixelSize);
QLabel* MakeLabel(QWidget* aParent, double aFontSize, tAlphaColor aColor, Qt::Alignment aAlignment);
void SetLabelColor(QLabel* aLabel, tAlphaColor aColor);
// A push button with a named look (the styling module's, else the home screen's own).
QPushButton* MakeStyledButton(QWidget* aParent, const QString& aStyleLookup);
// The home screen's own looks: "transparentcirclebuttonstyle", "ButtonSemiTransStyle",
// "ButtonInfoTransparentStyle"; empty for another name.
QString HomeStyleSheet(const QString& aStyleLookup);
// A picture of the program's assets; a null image without an asset container.
QImage AssetBitmap(const QString& aAssetID);
void SetLabelImage(QLabel* aLabel, const QImage& aImage);
QRect Rounded(const QRectF& aRect);

}  // namespace kvHomeScreen
