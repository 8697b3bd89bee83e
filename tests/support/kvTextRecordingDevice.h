#pragma once
// A paint device that keeps what reaches it as texts (each text item's string) and counts the
// pictures (images and pixmaps) drawn on it; shapes are taken and dropped. For the tests that
// check what an instrument paints straight onto a recording. It measures as an image of its size
// (96 dpi) and keeps no pixels.

#include <QImage>
#include <QPaintEngine>
#include <QSize>
#include <QStringList>

class tTextRecordingDevice : public QImage
{
public:
  explicit tTextRecordingDevice(QSize aSize) : QImage(aSize, QImage::Format_ARGB32_Premultiplied) {}
  QPaintEngine* paintEngine() const override { return &fEngine; }
  const QStringList& Texts() const { return fEngine.Texts; }
  int Pictures() const { return fEngine.Pictures; }

private:
  class tEngine : public QPaintEngine
  {
  public:
    tEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++Pictures; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++Pictures; }
    void drawTextItem(const QPointF&, const QTextItem& aItem) override { Texts << aItem.text(); }
    Type type() const override { return QPaintEngine::User; }

    QStringList Texts;
    int Pictures = 0;
  };

  mutable tEngine fEngine;
};
