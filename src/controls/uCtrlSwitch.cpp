/*
 * Draws and drives an on/off switch widget: a rounded track, filled or outlined according to the
 * skin state and the check value, with a square knob whose place comes from the check value or,
 * while sliding, from fAnimationState. A user toggle flips the value, fires OnSwitch and then
 * starts a 40 ms timer. The toggle comes from a left-button release inside the widget,
 * Space/Enter, or an arrow key that changes the value. Each timer tick moves the knob 20 percent
 * until it reaches the far side, and the state then returns to -1. SetIsChecked only stores the
 * value and repaints, and every setter ends in FullRepaint so the next InternalPaint sees the
 * change.
 */
#include "controls/uCtrlSwitch.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uOSDialogs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Percent of the knob's travel per timer tick: a slide from 0 goes 20, 40, 60, 80, 100, so it
// takes five ticks.
constexpr int cSlideStep = 20;
}

tCtrlSwitch::tCtrlSwitch(QWidget* aOwner) : tCtrlBase(aOwner)
{
  using enum tSkinState;
  // Per-state defaults for the three colour sets, indexed by tSkinState. The setters below change
  // one entry each.
  fColorsChecked[bsNormal] = 0xFF6200C4;
  fColorsChecked[bsDown] = 0xFFA9A9A9;
  fColorsChecked[bsDisabled] = 0xFF444444;
  fColorsChecked[bsHover] = 0xFF7200E4;
  fColorsUnchecked[bsNormal] = 0x00000000;
  fColorsUnchecked[bsDown] = 0xFFA9A9A9;
  fColorsUnchecked[bsDisabled] = 0xFF444444;
  fColorsUnchecked[bsHover] = 0xFF7200E4;
  fColorsEdge[bsNormal] = 0xFFDCDCDC;
  fColorsEdge[bsDown] = 0xFF6200C4;
  fColorsEdge[bsDisabled] = 0xFF444444;
  fColorsEdge[bsHover] = 0xFFFFFFFF;
  // Focus by Tab as well as by click, so the key handling below can be reached.
  setFocusPolicy(Qt::StrongFocus);
  resize(50, 22);
  // A switch made inside a disabled parent is disabled from the start, and no change of the
  // enabled state tells it so later: it takes the disabled look now, or it would paint the
  // colours of an enabled switch with a disabled knob.
  if (!isEnabled())
    SetCurrentState(tSkinState::bsDisabled);
}

void tCtrlSwitch::SetIsChecked(bool aValue)
{
  fIsChecked = aValue;
  FullRepaint();
}

void tCtrlSwitch::SetDrawNewApproach(bool aValue)
{
  fDrawNewApproach = aValue;
  FullRepaint();
}

void tCtrlSwitch::SetColorChecked(tSkinState aState, tAlphaColor aColor)
{
  fColorsChecked[aState] = aColor;
  FullRepaint();
}

void tCtrlSwitch::SetColorUnchecked(tSkinState aState, tAlphaColor aColor)
{
  fColorsUnchecked[aState] = aColor;
  FullRepaint();
}

void tCtrlSwitch::SetColorEdge(tSkinState aState, tAlphaColor aColor)
{
  fColorsEdge[aState] = aColor;
  FullRepaint();
}

void tCtrlSwitch::SetColorFocus(tAlphaColor aColor)
{
  fFocusColor = aColor;
  FullRepaint();
}

void tCtrlSwitch::UserToggle()
{
  // The value flips before OnSwitch fires, so the handler already reads the new IsChecked.
  SetIsChecked(!fIsChecked);
  if (fOnSwitch)
    fOnSwitch(this);
  // The knob starts at the side it leaves.
  fAnimationState = fIsChecked ? 0 : 100;
  // The timer is made on the first toggle and reused after that. A toggle during a slide restarts
  // the knob from the far side, not from where it was.
  if (fTimer == nullptr) {
    fTimer = new QTimer(this);
    fTimer->setInterval(40);
    connect(fTimer, &QTimer::timeout, this, [this] { AnimationTimerTick(); });
  }
  fTimer->start();
}

void tCtrlSwitch::AnimationTimerTick()
{
  // A tick after the slide has ended (state -1) only stops the timer, so a stray or direct call
  // moves nothing.
  if (fAnimationState < 0) {
    if (fTimer != nullptr)
      fTimer->stop();
    return;
  }
  // Checked moves toward 100, unchecked toward 0: switching off from 100 goes 80, 60, 40, 20, and
  // reaching 0 ends the slide.
  fAnimationState += fIsChecked ? cSlideStep : -cSlideStep;
  if (fAnimationState >= 100 || fAnimationState <= 0) {
    // At either end the state returns to -1, so InternalPaint places the knob by fIsChecked alone.
    fAnimationState = -1;
    if (fTimer != nullptr)
      fTimer->stop();
  }
  FullRepaint();
}

void tCtrlSwitch::InternalPaint(QPainter& aCanvas)
{
  try {
    const double s = fTargetScale;
    QRectF r = fTargetRect;
    const tSkinState state = fCurrentState;
    const tAlphaColor fill = fIsChecked ? fColorsChecked[state] : fColorsUnchecked[state];
    const tAlphaColor edge = fColorsEdge[state];
    // The track is filled when checked or pressed and outlined otherwise; DrawNewApproach draws
    // both the fill and the edge in every state.
    const bool solid = fIsChecked || state == tSkinState::bsDown;
    const bool drawFill = solid || fDrawNewApproach;
    const bool drawEdge = !solid || fDrawNewApproach;

    aCanvas.save();
    aCanvas.setRenderHint(QPainter::Antialiasing, true);
    if (drawFill)
      FillRoundRect(aCanvas, r, 10 * s, 10 * s, cAllCorners, fill);
    if (drawEdge) {
      // The rect shrinks by one scaled pixel so the 2*s pen stays inside it, and the knob below is
      // then laid out in this smaller rect.
      r.adjust(s, s, -s, -s);
      aCanvas.setPen(tStrokeBrush::Solid(edge, 2 * s).ToQPen());
      aCanvas.setBrush(Qt::NoBrush);
      aCanvas.drawPath(RoundRectPath(r, 10 * s - s, 10 * s - s, cAllCorners));
    }

    // The knob is a square of the track height less 5*s at top and bottom, and while sliding it
    // moves linearly from the left margin (state 0) to the right margin (state 100): with a 50x22
    // rect, s = 1 and no edge drawn, h is 12 and state 40 gives left = 5 + 0.4 * 28 = 16.2.
    const double h = r.height() - 10 * s;
    double left;
    if (fAnimationState >= 0)
      left = r.left() + 5 * s + fAnimationState * 0.01 * (r.width() - 10 * s - h);
    else if (fIsChecked)
      left = r.right() - 5 * s - h;
    else
      left = r.left() + 5 * s;
    tAlphaColor knob = 0xFFFFFFFF;
    // A disabled switch uses the disabled knob colour before focus is considered. The focus colour
    // shows only while focused and when DisableFocusEffect is off; focusInEvent sets that flag for
    // focus gained by mouse.
    if (!isEnabled())
      knob = 0xFFA0A0A0;
    else if (hasFocus() && !DisableFocusEffect())
      knob = fFocusColor;
    FillRoundRect(aCanvas, QRectF(left, r.top() + 5 * s, h, h), 5 * s, 5 * s, cAllCorners, knob);
    aCanvas.restore();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlSwitch.InternalPaint"), e);
  }
}

void tCtrlSwitch::keyPressEvent(QKeyEvent* aEvent)
{
  try {
    // Space and Enter always toggle. Left/Up only switch off and Right/Down only switch on, so
    // repeating an arrow key does nothing after the first press. Any other key goes to the base
    // class and is not accepted here.
    switch (aEvent->key()) {
      case Qt::Key_Space:
      case Qt::Key_Return:
      case Qt::Key_Enter: UserToggle(); break;
      case Qt::Key_Left:
      case Qt::Key_Up:
        if (fIsChecked)
          UserToggle();
        break;
      case Qt::Key_Right:
      case Qt::Key_Down:
        if (!fIsChecked)
          UserToggle();
        break;
      default: tCtrlBase::keyPressEvent(aEvent); return;
    }
    aEvent->accept();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlSwitch.KeyDown"), e);
  }
}

void tCtrlSwitch::mousePressEvent(QMouseEvent* aEvent)
{
  // Repaints so the pressed-state colours show; the toggle itself waits for the release.
  tCtrlBase::mousePressEvent(aEvent);
  FullRepaint();
}

void tCtrlSwitch::mouseReleaseEvent(QMouseEvent* aEvent)
{
  try {
    const QPointF p = aEvent->position();
    // Whether to toggle is decided before the base handler runs and acted on after it. A press
    // dragged outside and released there does not toggle.
    const bool inside = p.x() >= 0 && p.y() >= 0 && p.x() < width() && p.y() < height();
    const bool toggle = aEvent->button() == Qt::LeftButton && inside && isEnabled();
    tCtrlBase::mouseReleaseEvent(aEvent);
    if (toggle)
      UserToggle();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlSwitch.MouseUp"), e);
  }
}

void tCtrlSwitch::focusInEvent(QFocusEvent* aEvent)
{
  tCtrlBase::focusInEvent(aEvent);
  // Focus gained by mouse turns the knob's focus colour off; focus gained by keyboard keeps it.
  if (aEvent->reason() == Qt::MouseFocusReason)
    SetDisableFocusEffect(true);
  FullRepaint();
}

void tCtrlSwitch::focusOutEvent(QFocusEvent* aEvent)
{
  tCtrlBase::focusOutEvent(aEvent);
  FullRepaint();
}
