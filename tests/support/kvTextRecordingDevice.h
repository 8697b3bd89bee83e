#pragma once
// A paint device that keeps what reaches it as texts (each text item's string) and counts the
// pictures (images and pixmaps) drawn on it; shapes are taken and dropped. For the tests that
// check what an instrument paints straight onto a recording.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QStringList>

#include <limits>

class tTextRecordingDevice : public QPaintDevice
{
public:
  explicit tTextRecordingDevice(QSize aSize) : fSize(aSize) {}
  QPaintEngine* paintEngine() const override { return &fEngine; }
  const QStringList& Texts() const { return fEngine.Texts; }
  int Pictures() const { return fEngine.Pictures; }

protected:
  int metric(PaintDeviceMetric aMetric) const override
  {
    switch (aMetric) {
      case PdmWidth: return fSize.width();
      case PdmHeight: return fSize.height();
      case PdmWidthMM: return fSize.width() * 254 / 960;
      case PdmHeightMM: return fSize.height() * 254 / 960;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmNumColors: return std::numeric_limits<int>::max();
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return QPaintDevice::metric(aMetric);
    }
  }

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

  QSize fSize;
  mutable tEngine fEngine;
};
