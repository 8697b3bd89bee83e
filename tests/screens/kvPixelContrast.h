#pragma once
// Contrast of grabbed pixels, as a reader sees it: the relative luminance and contrast ratio of
// WCAG 2 (sRGB), the colour that fills most of an area (its background) and the pixel of an area
// that stands out most from a given colour.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kvScreensTest {

inline double RelativeLuminance(QColor aColor)
{
  const auto channel = [](int aValue) {
    const double c = aValue / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(aColor.red()) + 0.7152 * channel(aColor.green()) + 0.0722 * channel(aColor.blue());
}

inline double ContrastRatio(QColor aFirst, QColor aSecond)
{
  const double a = RelativeLuminance(aFirst);
  const double b = RelativeLuminance(aSecond);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The colour most pixels of aArea have (opaque colours only; the area is clipped to the image).
inline QColor DominantColor(const QImage& aImage, const QRect& aArea)
{
  const QRect area = aArea.intersected(aImage.rect());
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      ++counts[aImage.pixel(x, y) | 0xFF000000u];
  QRgb best = 0;
  int bestCount = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > bestCount) {
      best = it.key();
      bestCount = it.value();
    }
  return QColor::fromRgb(best);
}

// The pixel of aArea whose contrast with aAgainst is the highest, and that contrast.
inline double MaxContrast(const QImage& aImage, const QRect& aArea, QColor aAgainst, QColor* aPixel = nullptr)
{
  const QRect area = aArea.intersected(aImage.rect());
  double best = 1.0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = QColor::fromRgb(aImage.pixel(x, y));
      const double contrast = ContrastRatio(pixel, aAgainst);
      if (contrast > best) {
        best = contrast;
        if (aPixel)
          *aPixel = pixel;
      }
    }
  return best;
}

// The contrast of a vertical scroll bar's handle with its track, as a window shows it: a scroll bar
// of the window's (its style sheets apply), with a handle a third of its length at the top, grabbed;
// the handle's colour taken at its middle, the track's near the bottom.
inline double ScrollBarHandleContrast(QWidget* aWindow)
{
  auto* bar = new QScrollBar(Qt::Vertical, aWindow);
  bar->setRange(0, 200);
  bar->setPageStep(100);
  bar->setGeometry(0, 0, bar->sizeHint().width(), 300);
  bar->show();
  bar->ensurePolished();
  const QImage image = bar->grab().toImage();
  delete bar;
  const int x = image.width() / 2;
  const QColor handle = image.pixelColor(x, image.height() / 6);
  const QColor track = image.pixelColor(x, image.height() - image.height() / 8);
  return ContrastRatio(handle, track);
}

// The contrast of a shown vertical scroll bar's handle with its track, as its window shows it:
// the window grabbed, the handle's body (without its edges and rounded corners) and the longer
// stretch of the groove beside the handle (less a pixel at each end), each taken by its commonest
// colour. A bar that is hidden or has nothing to scroll has no handle: 0.
inline double ShownHandleContrast(QScrollBar* aBar, QColor* aHandle = nullptr, QColor* aTrack = nullptr)
{
  if (!aBar->isVisible() || aBar->maximum() <= aBar->minimum())
    return 0;
  QWidget* window = aBar->window();
  const QImage image = window->grab().toImage();
  QStyleOptionSlider option;
  option.initFrom(aBar);
  option.subControls = QStyle::SC_All;
  option.orientation = Qt::Vertical;
  option.minimum = aBar->minimum();
  option.maximum = aBar->maximum();
  option.sliderPosition = aBar->sliderPosition();
  option.sliderValue = aBar->value();
  option.singleStep = aBar->singleStep();
  option.pageStep = aBar->pageStep();
  const auto rectOf = [&](QStyle::SubControl aPart) {
    const QRect rect = aBar->style()->subControlRect(QStyle::CC_ScrollBar, &option, aPart, aBar);
    const double r = image.devicePixelRatio();
    const QPointF at = aBar->mapTo(window, rect.topLeft());
    return QRectF(at.x() * r, at.y() * r, rect.width() * r, rect.height() * r).toAlignedRect();
  };
  const QRect handle = rectOf(QStyle::SC_ScrollBarSlider);
  const QRect groove = rectOf(QStyle::SC_ScrollBarGroove);
  const int in = std::min(handle.width(), handle.height()) / 4;
  const QColor handleColor = DominantColor(image, handle.adjusted(in, in, -in, -in));
  const QRect above(groove.left(), groove.top() + 1, groove.width(), handle.top() - groove.top() - 2);
  const QRect below(groove.left(), handle.bottom() + 2, groove.width(), groove.bottom() - handle.bottom() - 2);
  const QColor trackColor = DominantColor(image, above.height() > below.height() ? above : below);
  if (aHandle)
    *aHandle = handleColor;
  if (aTrack)
    *aTrack = trackColor;
  return ContrastRatio(handleColor, trackColor);
}

}  // namespace kvScreensTest
