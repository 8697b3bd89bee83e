#pragma once
// Helpers of the control-kit tests: a fixture that sets the screen scale through the metrics'
// test seam (and puts 1 back), synchronous mouse events, and pixel reads.

#include "controls/uCtrlBase.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>

class tScaledTest : public ::testing::Test
{
protected:
  void SetScale(double aScale) { SetScreenMetricsForTest(aScale, QSizeF(1920, 1080)); }
  void SetUp() override { SetScale(1.0); }
  void TearDown() override { SetScale(1.0); }
};

inline void SendMouse(QWidget* aWidget, QEvent::Type aType, QPointF aPos, Qt::MouseButton aButton,
                      Qt::MouseButtons aButtons)
{
  QMouseEvent event(aType, aPos, aWidget->mapToGlobal(aPos), aButton, aButtons, Qt::NoModifier);
  QApplication::sendEvent(aWidget, &event);
}
inline bool MouseMove(QWidget* aWidget, QPointF aPos, Qt::MouseButtons aButtons = Qt::NoButton)
{
  QMouseEvent event(QEvent::MouseMove, aPos, aWidget->mapToGlobal(aPos), Qt::NoButton, aButtons, Qt::NoModifier);
  QApplication::sendEvent(aWidget, &event);
  return event.isAccepted();
}
inline void MouseDown(QWidget* aWidget, QPointF aPos)
{
  SendMouse(aWidget, QEvent::MouseButtonPress, aPos, Qt::LeftButton, Qt::LeftButton);
}
inline void MouseUp(QWidget* aWidget, QPointF aPos)
{
  SendMouse(aWidget, QEvent::MouseButtonRelease, aPos, Qt::LeftButton, Qt::NoButton);
}
inline void MouseLeave(QWidget* aWidget)
{
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(aWidget, &event);
}

// The whole control painted as the toolkit would paint it, at scale 1, on a transparent image.
inline QImage PaintToImage(tCtrlDoubleBuffer& aControl)
{
  QImage image(std::max(1, aControl.width()), std::max(1, aControl.height()), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  aControl.Paint(painter);
  return image;
}

// The ARGB value of a pixel, un-premultiplied.
inline uint32_t Pixel(const QImage& aImage, int aX, int aY)
{
  return aImage.pixelColor(aX, aY).rgba();
}
