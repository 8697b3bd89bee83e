/*
 * Implements the painting and input behaviour of the drawn-control bases and fills the
 * process-wide screen metrics. tCtrlDoubleBuffer routes every paint through Paint, which first
 * catches up on sizing through SetSize. It then either redraws InternalPaint into the back buffer
 * when fNeedsRender is set and copies the buffer, or paints straight onto the widget. tCtrlBase
 * turns mouse press, move, release, leave and enabled changes into SetCurrentState calls, each of
 * which repaints and notifies; a click needs a left press and a left release inside the control.
 * InitScreenMetrics builds a fresh metrics value, assigns it to the global and then publishes the
 * scale and work area.
 */
#include "controls/uCtrlBase.h"

#include "foundation/uOSCommon_Forms.h"
#include "foundation/uOSDialogs.h"

#include <QAction>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// tCtrlDoubleBuffer

tCtrlDoubleBuffer::tCtrlDoubleBuffer(QWidget* aOwner) : QWidget(aOwner)
{
  // The unbuffered target rect is only a start value; fSizedFor begins at -1 by -1, so the first
  // Paint runs SetSize in any case.
  fTargetRect = QRectF(0, 0, width(), height());
}

tCtrlDoubleBuffer::~tCtrlDoubleBuffer() = default;

void tCtrlDoubleBuffer::SetDoubleBufferEnabled(bool aEnabled)
{
  if (aEnabled == fDoubleBufferEnabled)
    return;
  fDoubleBufferEnabled = aEnabled;
  // The buffer object is kept when switching off, so switching on again reuses it; SetSize gives
  // it its pixels.
  if (aEnabled && !fBufferBitmap)
    fBufferBitmap = std::make_unique<QImage>();
  SetSize();
}

void tCtrlDoubleBuffer::FullRepaint()
{
  fNeedsRender = true;
  update();
}

void tCtrlDoubleBuffer::SetSize()
{
  fSizedFor = size();
  if (fDoubleBufferEnabled) {
    // Unprefixed: a buffered control without its buffer is a programming error.
    kvAssert(fBufferBitmap != nullptr, "tCtrlDoubleBuffer.SetSize");
    // Example: a 100 by 40 control at scale 1.5 gets a 150 by 60 buffer, so fTargetScale becomes
    // 60 / 40 = 1.5; unbuffered it stays 1.
    const int w = RoundInt(width() * ScreenMetrics.ScreenScale);
    const int h = RoundInt(height() * ScreenMetrics.ScreenScale);
    // A control with no area gets a null image, which Paint takes as nothing to draw.
    if (w > 0 && h > 0)
      *fBufferBitmap = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    else
      *fBufferBitmap = QImage();
    fTargetRect = QRectF(0, 0, std::max(w, 0), std::max(h, 0));
    fNeedsRender = true;
  } else {
    fTargetRect = QRectF(0, 0, width(), height());
  }
  // A control without height has no defined scale; it paints nothing.
  fTargetScale = height() > 0 ? fTargetRect.height() / height() : 1.0;
}

void tCtrlDoubleBuffer::resizeEvent(QResizeEvent* aEvent)
{
  SetSize();
  QWidget::resizeEvent(aEvent);
}

void tCtrlDoubleBuffer::paintEvent(QPaintEvent*)
{
  QPainter canvas(this);
  Paint(canvas);
}

void tCtrlDoubleBuffer::Paint(QPainter& aCanvas)
{
  if (size() != fSizedFor)
    SetSize();
  // A null buffer image, left by a zero-sized control, skips painting altogether.
  if (fBufferBitmap && fBufferBitmap->isNull())
    return;
  if (fDoubleBufferEnabled) {
    if (!fBufferBitmap) {
      kvWarnInternal(QStringLiteral("tCtrlDoubleBuffer.Paint: fBufferBitmap not assigned"));
    } else {
      // Only FullRepaint and SetSize set fNeedsRender; a plain update just copies the old buffer,
      // so look changes must go through FullRepaint to show.
      if (fNeedsRender) {
        fNeedsRender = false;
        fBufferBitmap->fill(Qt::transparent);
        QPainter bufferCanvas(fBufferBitmap.get());
        bufferCanvas.setRenderHint(QPainter::Antialiasing);
        bufferCanvas.setRenderHint(QPainter::TextAntialiasing);
        bufferCanvas.setRenderHint(QPainter::SmoothPixmapTransform);
        InternalPaint(bufferCanvas);
      }
      aCanvas.save();
      aCanvas.setRenderHint(QPainter::SmoothPixmapTransform);
      aCanvas.setOpacity(1);
      // The device-pixel buffer is drawn into the logical rectangle, scaling it back down to the
      // widget's size.
      aCanvas.drawImage(QRectF(0, 0, width(), height()), *fBufferBitmap);
      aCanvas.restore();
    }
  } else {
    if (width() <= 0 || height() <= 0)
      return;
    aCanvas.save();
    aCanvas.setRenderHint(QPainter::Antialiasing);
    aCanvas.setRenderHint(QPainter::TextAntialiasing);
    aCanvas.setRenderHint(QPainter::SmoothPixmapTransform);
    InternalPaint(aCanvas);
    aCanvas.restore();
  }
}

void tCtrlDoubleBuffer::InternalPaint(QPainter&) {}

void tCtrlDoubleBuffer::SetDisableFocusEffect(bool aValue)
{
  if (aValue == fDisableFocusEffect)
    return;
  fDisableFocusEffect = aValue;
  // Only while the control has the focus does the flag change what is drawn.
  if (hasFocus())
    FullRepaint();
}

void tCtrlDoubleBuffer::focusInEvent(QFocusEvent* aEvent)
{
  QWidget::focusInEvent(aEvent);
  FullRepaint();
}

void tCtrlDoubleBuffer::focusOutEvent(QFocusEvent* aEvent)
{
  QWidget::focusOutEvent(aEvent);
  FullRepaint();
}

void tCtrlDoubleBuffer::SetAction(QAction* aAction)
{
  if (fAction == aAction)
    return;
  // Drops every connection from the old action to this control, so its changed signal no longer
  // reaches ActionChange.
  if (fAction)
    disconnect(fAction, nullptr, this, nullptr);
  fAction = aAction;
  if (aAction) {
    // ActionChange runs once at once so the control takes over the new action's current state;
    // fAction is a QPointer, so a destroyed action reads as null.
    connect(aAction, &QAction::changed, this, [this] { ActionChange(); });
    ActionChange();
  }
}

void tCtrlDoubleBuffer::mousePressEvent(QMouseEvent* aEvent)
{
  QWidget::mousePressEvent(aEvent);
  DoMouseDown(aEvent);
}

void tCtrlDoubleBuffer::mouseReleaseEvent(QMouseEvent* aEvent)
{
  QWidget::mouseReleaseEvent(aEvent);
  DoMouseUp(aEvent);
}

void tCtrlDoubleBuffer::DoMouseDown(const QMouseEvent* aEvent)
{
  if (OnMouseDown)
    OnMouseDown(this, aEvent->button(), aEvent->modifiers(), aEvent->position());
}

void tCtrlDoubleBuffer::DoMouseUp(const QMouseEvent* aEvent)
{
  if (OnMouseUp)
    OnMouseUp(this, aEvent->button(), aEvent->modifiers(), aEvent->position());
}

void tCtrlDoubleBuffer::Click()
{
  // OnClick wins; the action is triggered only when no OnClick is assigned.
  if (OnClick)
    OnClick();
  else if (fAction)
    fAction->trigger();
}

// ---------------------------------------------------------------------------------------------
// tCtrlBase

tCtrlBase::tCtrlBase(QWidget* aOwner) : tCtrlDoubleBuffer(aOwner)
{
  // Hover states follow moves without a button held.
  setMouseTracking(true);
}

void tCtrlBase::SetCurrentState(tSkinState aState)
{
  if (aState == fCurrentState)
    return;
  fCurrentState = aState;
  DoStateChanged();
}

void tCtrlBase::DoStateChanged()
{
  FullRepaint();
  if (fOnStateChange)
    fOnStateChange(this, fCurrentState);
}

void tCtrlBase::mousePressEvent(QMouseEvent* aEvent)
{
  // A disabled control ignores the press entirely: no state change and no OnMouseDown.
  if (!isEnabled())
    return;
  // Only the left button sets the down state and arms a click; other buttons still fire
  // OnMouseDown.
  if (aEvent->button() == Qt::LeftButton) {
    fMouseIsDown = true;
    fClickPressed = true;
    SetCurrentState(tSkinState::bsDown);
  }
  // A mouse press hides the focus effect until the focus leaves, where focusOutEvent clears the
  // flag again.
  SetDisableFocusEffect(true);
  aEvent->accept();
  DoMouseDown(aEvent);
}

void tCtrlBase::mouseMoveEvent(QMouseEvent* aEvent)
{
  const QPointF p = aEvent->position();
  // Only a normal control reacts: it becomes hover, or down when the left button is still held
  // from a press on it; moves in hover, down or disabled change nothing.
  if (p.x() >= 0 && p.y() >= 0 && p.x() < width() && p.y() < height() && fCurrentState == tSkinState::bsNormal) {
    SetCurrentState(fMouseIsDown ? tSkinState::bsDown : tSkinState::bsHover);
    aEvent->accept();
    return;
  }
  QWidget::mouseMoveEvent(aEvent);
}

void tCtrlBase::mouseReleaseEvent(QMouseEvent* aEvent)
{
  const bool left = aEvent->button() == Qt::LeftButton;
  if (left)
    fMouseIsDown = false;
  // A disabled control still clears fMouseIsDown but fires no OnMouseUp and no click.
  if (fCurrentState == tSkinState::bsDisabled)
    return;
  if (left)
    SetCurrentState(tSkinState::bsNormal);
  // A click: the left button went down and comes up on this control.
  const QPointF p = aEvent->position();
  const bool inside = p.x() >= 0 && p.y() >= 0 && p.x() < width() && p.y() < height();
  // Example: press inside, drag outside, release; inside is false, so there is no click, yet
  // OnMouseUp still fires.
  const bool click = left && fClickPressed && inside;
  if (left)
    fClickPressed = false;
  aEvent->accept();
  DoMouseUp(aEvent);
  // The click runs after OnMouseUp.
  if (click)
    Click();
}

void tCtrlBase::leaveEvent(QEvent* aEvent)
{
  QWidget::leaveEvent(aEvent);
  // Leaving drops hover or down back to normal but keeps the disabled look.
  if (fCurrentState != tSkinState::bsDisabled)
    SetCurrentState(tSkinState::bsNormal);
}

void tCtrlBase::focusOutEvent(QFocusEvent* aEvent)
{
  tCtrlDoubleBuffer::focusOutEvent(aEvent);
  SetDisableFocusEffect(false);
}

void tCtrlBase::changeEvent(QEvent* aEvent)
{
  QWidget::changeEvent(aEvent);
  // Enabling always returns to normal and disabling gives bsDisabled; SetCurrentState ignores a
  // repeat.
  if (aEvent->type() == QEvent::EnabledChange)
    SetCurrentState(isEnabled() ? tSkinState::bsNormal : tSkinState::bsDisabled);
}

// ---------------------------------------------------------------------------------------------
// Screen metrics

tScreenMetrics ScreenMetrics;

int tScreenMetrics::GetSafeSideMargin() const
{
  // Example: insets of 12.4 on the left and 30.6 on the right give 31.
  return RoundInt(std::max(SafeAreaInsets.left(), SafeAreaInsets.right()));
}

void tScreenMetrics::GetDesktopSize(int& aWidth, int& aHeight) const
{
  // Qt gives the desktop in logical units already.
  QRect desktop;
  // Without a primary screen both sizes are 0.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    desktop = screen->virtualGeometry();
  aWidth = desktop.width();
  aHeight = desktop.height();
}

QRectF tScreenMetrics::ToLogicalRect(const QRectF& aRect) const
{
  // Example: at scale 2, (10, 20, 100, 50) becomes (5, 10, 50, 25).
  return QRectF(aRect.left() * InvScreenScale, aRect.top() * InvScreenScale, aRect.width() * InvScreenScale,
                aRect.height() * InvScreenScale);
}

void tScreenMetrics::CallSafeAreaChanged(const std::function<void(tSender)>& aEvent) const
{
  if (aEvent)
    aEvent(nullptr);
}

namespace kvControlsInternal {
// In uCtrlBase_ScoreScale.cpp: hands the scale to the score's ScreenScale().
void PublishScoreScreenScale(double aScale);
}  // namespace kvControlsInternal

namespace {

void PublishScreenMetrics()
{
  kvControlsInternal::PublishScoreScreenScale(ScreenMetrics.ScreenScale);
  // The provider reads the global on each call, so it follows any later assignment to
  // ScreenMetrics.
  SetScreenWorkAreaProvider([] { return ScreenMetrics.WorkArea.toRect(); });
}

}  // namespace

void InitScreenMetrics()
{
  // A fresh default value, so without a primary screen every field goes back to scale 1 and empty
  // sizes.
  tScreenMetrics metrics;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // A non-positive ratio falls back to 1, which keeps InvScreenScale finite.
    metrics.ScreenScale = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    metrics.InvScreenScale = 1.0 / metrics.ScreenScale;
    // Qt's geometry is logical already.
    const QRect area = screen->availableGeometry();
    metrics.WorkArea = QRectF(area.x(), area.y(), area.width(), area.height());
    metrics.ScreenSize = screen->size();
    metrics.ClientSize = metrics.ScreenSize;
  }
  ScreenMetrics = metrics;
  PublishScreenMetrics();
}

void SetScreenMetricsForTest(double aScale, const QSizeF& aLogicalScreenSize)
{
  tScreenMetrics metrics;
  metrics.ScreenScale = aScale;
  // Unlike InitScreenMetrics the scale is taken as given, so callers pass a positive value.
  metrics.InvScreenScale = 1.0 / aScale;
  // The work area is the whole logical screen at the origin.
  metrics.WorkArea = QRectF(QPointF(0, 0), aLogicalScreenSize);
  metrics.ScreenSize = aLogicalScreenSize;
  metrics.ClientSize = aLogicalScreenSize;
  ScreenMetrics = metrics;
  PublishScreenMetrics();
}
