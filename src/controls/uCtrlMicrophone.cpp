#include "controls/uCtrlMicrophone.h"

#include "controls/uVectorSymbols.h"
#include "foundation/uOSDialogs.h"

#include <QPainter>
#include <QRadialGradient>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr tAlphaColor cRingColor = 0xFF00FF00;
constexpr tAlphaColor cLockColor = 0xFFFF0000;
constexpr double cLockedOpacity = 0.33;

// The background picture is a shade spread around the floor's middle (its bottom centre), made
// small and stretched over the whole control: a picture 64 pixels square blurs when it covers a
// control a thousand pixels wide. The shade is drawn as a radial gradient through the colours of
// the picture's middle column, from its bottom (the centre) up to its top, with the stretch's own
// proportions: the same shade, smooth at any size and screen scale. A picture of one colour gives
// that colour everywhere.
void DrawStretchedShade(QPainter& aCanvas, const QImage& aPicture, const QRectF& aDest)
{
  const QImage picture = aPicture.convertToFormat(QImage::Format_ARGB32);
  const int w = picture.width();
  const int h = picture.height();
  if (w <= 0 || h <= 0 || aDest.isEmpty())
    return;
  QRadialGradient shade(QPointF(w / 2.0, h), h);
  shade.setSpread(QGradient::PadSpread);
  const int x = w / 2;
  for (int i = 0; i < h; ++i)
    shade.setColorAt((i + 0.5) / h, picture.pixelColor(x, h - 1 - i));
  shade.setColorAt(0, picture.pixelColor(x, h - 1));
  shade.setColorAt(1, picture.pixelColor(x, 0));
  aCanvas.save();
  aCanvas.translate(aDest.topLeft());
  aCanvas.scale(aDest.width() / w, aDest.height() / h);
  aCanvas.fillRect(QRectF(0, 0, w, h), QBrush(shade));
  aCanvas.restore();
}

}  // namespace

tCtrlMicrophone::tCtrlMicrophone(QWidget* aOwner) : QWidget(aOwner)
{
  setFocusPolicy(Qt::NoFocus);
}

tCtrlMicrophone::~tCtrlMicrophone() = default;

void tCtrlMicrophone::DoPeakValueChanged(tSender /*aSender*/, int aPeakValueDB)
{
  if (fClapInputMode)
    return;
  const float value = std::max(0.0f, float(aPeakValueDB * (1.0 / 51.0) + 50.0 / 51.0));
  if (value != fPeakValue) {
    fPeakValue = value;
    InvalidateLastDestRect();
  }
}

void tCtrlMicrophone::DoSoundOnChanged(tSender /*aSender*/, bool aSoundIsOn)
{
  if (aSoundIsOn != fSoundIsOn) {
    fSoundIsOn = aSoundIsOn;
    InvalidateLastDestRect();
  }
}

void tCtrlMicrophone::DoClapDetected(tSender /*aSender*/)
{
  if (!fClapInputMode) {
    kvWarnInternal(QStringLiteral("tCtrlMicrophone.DoClapDetected: Not in ClapInput mode"));
    return;
  }
  fPeakValue = 1;
  if (fSlowFadeoutTimer == nullptr) {
    fSlowFadeoutTimer = new QTimer(this);
    fSlowFadeoutTimer->setInterval(50);
    connect(fSlowFadeoutTimer, &QTimer::timeout, this, &tCtrlMicrophone::DoSlowFadeoutTimer);
  }
  fSlowFadeoutTimer->start();
  InvalidateLastDestRect();
}

void tCtrlMicrophone::DoSlowFadeoutTimer()
{
  fPeakValue -= 0.1f;
  if (fPeakValue <= 0) {
    fPeakValue = 0;
    if (fSlowFadeoutTimer != nullptr)
      fSlowFadeoutTimer->stop();
  }
  InvalidateLastDestRect();
}

void tCtrlMicrophone::SetSafeBottomMargin(int aValue)
{
  fSafeBottomMargin = std::min(aValue, cMaxSafeBottomMargin);
  UpdateHeight();
}

void tCtrlMicrophone::SetIsSmallSize(bool aValue)
{
  fIsSmallSize = aValue;
  UpdateHeight();
}

void tCtrlMicrophone::UpdateHeight()
{
  // In normal size the level ring around the microphone's foot reaches below it: the control is
  // that much taller, so that the whole ring is inside it.
  const int h = fIsSmallSize ? int(std::lround(fImageActiveSmall.height() * 0.5)) + SmallFootRoom()
                             : int(std::lround(fImageActive.height() * 0.5)) + cRingBelowFoot;
  resize(width(), h);
}

void tCtrlMicrophone::InvalidateLastDestRect()
{
  update(fLastDestRect.toAlignedRect());
}

void tCtrlMicrophone::paintEvent(QPaintEvent* /*aEvent*/)
{
  QPainter painter(this);
  Paint(painter);
}

void tCtrlMicrophone::Paint(QPainter& aCanvas)
{
  const double w = width();
  const double h = height();
  aCanvas.save();
  aCanvas.setRenderHint(QPainter::Antialiasing, true);
  aCanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
  aCanvas.setOpacity(1);

  if (!fImageBackground.isNull())
    DrawStretchedShade(aCanvas, fImageBackground, QRectF(0, 0, w, h));

  if (!fImageHeadphones.isNull()) {
    QSizeF size = QSizeF(fImageHeadphones.size()) * 0.5;
    if (size.height() > h - 30)
      size *= 0.5;
    aCanvas.drawImage(QRectF(QPointF(10, 2), size), fImageHeadphones);
  }

  // The pictures stand on the safe margin in small size, and above the ring's lower half in
  // normal size.
  const double available = fIsSmallSize ? h - SmallFootRoom() : h - cRingBelowFoot;
  const QImage& active = fIsSmallSize ? fImageActiveSmall : fImageActive;
  const QImage& passive = fIsSmallSize ? fImagePassiveSmall : fImagePassive;
  QSizeF activeSize = QSizeF(active.size()) * 0.5;
  QSizeF passiveSize = QSizeF(passive.size()) * 0.5;
  const bool halvedAgain = passiveSize.height() > available;
  if (halvedAgain) {
    activeSize *= 0.5;
    passiveSize *= 0.5;
  }
  const QRectF activeDest(QPointF((w - activeSize.width()) * 0.5, available - activeSize.height()), activeSize);
  const QRectF passiveDest(QPointF((w - passiveSize.width()) * 0.5, available - passiveSize.height()), passiveSize);

  aCanvas.setOpacity(std::clamp(double(fPeakValue), 0.0, 1.0));
  if (!active.isNull())
    aCanvas.drawImage(activeDest, active);

  // The level ring: on the floor round the foot (the bottom of the pictures), its back half behind
  // the stand, so that it goes round the microphone instead of across it.
  if (!fIsSmallSize) {
    const double across = halvedAgain ? 24 : 48.5;
    const double high = across / cRingFlatness;
    QPen pen(ToQColor(cRingColor));
    pen.setWidthF(halvedAgain ? 3 : 4);
    aCanvas.setPen(pen);
    aCanvas.setBrush(Qt::NoBrush);
    aCanvas.setOpacity(std::clamp(double(fPeakValue) * 0.8, 0.0, 1.0));
    aCanvas.drawEllipse(QRectF((w - across) / 2, available - high / 2, across, high));
  }

  aCanvas.setOpacity(fMicrophoneLocked ? cLockedOpacity : 1.0);
  if (!passive.isNull())
    aCanvas.drawImage(passiveDest, passive);
  fLastDestRect = passiveDest;

  if (fMicrophoneLocked) {
    aCanvas.setOpacity(1);
    tVectorSymbols::DrawColor(aCanvas, w / 2, std::round(available * 0.66), fIsSmallSize ? 0.4 : 1.0,
                              tVectorSymbolID::vsLock, cLockColor);
  }
  aCanvas.restore();
}
