/*
 * Implements the clap pad. Key and mouse input become clap-down and clap-up callbacks, Tab is
 * handed to the tab action, and InternalPaint draws the clap-down or clap-up picture, scaled to
 * fit the double-buffered target. Space, Ctrl and Down each have a held flag, and pressing one
 * releases any other held key first. The audible toggle stays a fixed distance from the right
 * edge, and the pad's height follows the screen-size adaption and reduce-size settings.
 */
#include "controls/uCtrlClap.h"

#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtn.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int cButtonWidth = 95;
constexpr int cButtonHeight = 80;

bool IsSpace(const QKeyEvent* aEvent)
{
  // Compares the produced text, not the key code.
  return aEvent->text() == QStringLiteral(" ");
}

}  // namespace

tCtrlClap::tCtrlClap(QWidget* aOwner) : tCtrlDoubleBuffer(aOwner)
{
  // Strong focus lets the pad take focus by click and by Tab, so it receives the clap keys.
  setFocusPolicy(Qt::StrongFocus);
  SetDoubleBufferEnabled(true);
  auto* button = new tCtrlSkinBtn5State(this);
  fButtonClapIsAudible = button;
  button->SetChecked(fClapIsAudible);
  button->resize(cButtonWidth, cButtonHeight);
  // Anchored to the top and right.
  const int x = width() - 20 - cButtonWidth / 2;
  // x = width - 20 - 47, so the offset is 67 whatever the current width is; resizeEvent keeps that
  // offset.
  fButtonRightOffset = width() - x;
  button->move(x, 10);
  button->SetImage(&fImageClapIsAudible);
  // Flips the value read from the button; SetClapIsAudible then updates the button and reports the
  // change.
  button->OnClick = [this] { SetClapIsAudible(!fButtonClapIsAudible->Checked()); };
}

tCtrlClap::~tCtrlClap() = default;

void tCtrlClap::SetImageClapIsAudible(const QImage& aValue)
{
  fImageClapIsAudible = aValue.copy();
  // The button holds the address of the stored copy, so it is handed that address again after each
  // replacement.
  fButtonClapIsAudible->SetImage(&fImageClapIsAudible);
}

void tCtrlClap::Clap(bool aDown)
{
  // Only a real change marks the buffer for re-rendering.
  if (aDown != fClapIsDown)
    fNeedsRender = true;
  fClapIsDown = aDown;
  update();
}

void tCtrlClap::SetClapIsAudible(bool aValue)
{
  if (aValue == fClapIsAudible)
    return;
  fClapIsAudible = aValue;
  fButtonClapIsAudible->SetChecked(aValue);
  if (fOnClapIsAudibleChanged)
    fOnClapIsAudibleChanged(this, aValue);
}

void tCtrlClap::SetScreenSizeAdaption(tScreenSizeAdaption aValue)
{
  fScreenSizeAdaption = aValue;
  UpdateHeight();
}

void tCtrlClap::SetReduceSize(bool aValue)
{
  fReduceSize = aValue;
  UpdateHeight();
}

void tCtrlClap::UpdateHeight()
{
  const int reduce = fReduceSize ? 1 : 0;
  // Heights: normal 245, or 145 reduced; small 132 or 113; very small 114 or 98.
  int h = 245 - 100 * reduce;
  switch (fScreenSizeAdaption) {
    case tScreenSizeAdaption::ssaNormal: break;
    case tScreenSizeAdaption::ssaSmall: h = 132 - 19 * reduce; break;
    case tScreenSizeAdaption::ssaVerySmall: h = 114 - 16 * reduce; break;
  }
  if (h != height())
    resize(width(), h);
}

void tCtrlClap::SpaceKeyUp()
{
  // Without an OnClapUp handler the flag stays set.
  if (fSpaceKeyIsDown && fOnClapUp) {
    fSpaceKeyIsDown = false;
    fOnClapUp(this, tAnswerInputMethod::aipKeyboard);
  }
}

void tCtrlClap::ArrowKeyUp()
{
  if (fArrowKeyIsDown && fOnClapUp) {
    fArrowKeyIsDown = false;
    fOnClapUp(this, tAnswerInputMethod::aipKeyboard);
  }
}

void tCtrlClap::CtrlKeyUp()
{
  if (fCtrlKeyIsDown && fOnClapUp) {
    fCtrlKeyIsDown = false;
    fOnClapUp(this, tAnswerInputMethod::aipKeyboard);
  }
}

bool tCtrlClap::event(QEvent* aEvent)
{
  // Tab and Shift+Tab move between the exercise screen's elements, not along the widget chain.
  if (aEvent->type() == QEvent::KeyPress && fTabAction) {
    const auto* key = static_cast<QKeyEvent*>(aEvent);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      const bool forward = key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier);
      fTabAction(tVisibleElement::ewClap, forward, -1);
      aEvent->accept();
      return true;
    }
  }
  return tCtrlDoubleBuffer::event(aEvent);
}

void tCtrlClap::keyPressEvent(QKeyEvent* aEvent)
{
  bool* held = nullptr;
  if (IsSpace(aEvent))
    held = &fSpaceKeyIsDown;
  else if (aEvent->key() == Qt::Key_Control)
    held = &fCtrlKeyIsDown;
  else if (aEvent->key() == Qt::Key_Down)
    held = &fArrowKeyIsDown;
  // A key that is already held, or a missing OnClapDown handler, falls through to ignore, so
  // repeated presses of a held key fire no second clap-down.
  if (held != nullptr && !*held && fOnClapDown) {
    // One clap key at a time: a held one gets its clap-up first.
    if (held != &fSpaceKeyIsDown)
      SpaceKeyUp();
    if (held != &fCtrlKeyIsDown)
      CtrlKeyUp();
    if (held != &fArrowKeyIsDown)
      ArrowKeyUp();
    *held = true;
    fOnClapDown(this, tAnswerInputMethod::aipKeyboard);
    aEvent->accept();
    return;
  }
  aEvent->ignore();
}

void tCtrlClap::keyReleaseEvent(QKeyEvent* aEvent)
{
  // A held key repeats as press and release pairs; only the last release counts.
  if (aEvent->isAutoRepeat()) {
    aEvent->ignore();
    return;
  }
  if (IsSpace(aEvent))
    SpaceKeyUp();
  else if (aEvent->key() == Qt::Key_Control)
    CtrlKeyUp();
  else if (aEvent->key() == Qt::Key_Down)
    ArrowKeyUp();
  // Releases are always left unaccepted, so they also travel on to the parent.
  aEvent->ignore();
}

void tCtrlClap::mousePressEvent(QMouseEvent* aEvent)
{
  // Any mouse button claps, and the base handler runs first.
  tCtrlDoubleBuffer::mousePressEvent(aEvent);
  if (fOnClapDown)
    fOnClapDown(this, tAnswerInputMethod::aipMouse);
}

void tCtrlClap::mouseReleaseEvent(QMouseEvent* aEvent)
{
  tCtrlDoubleBuffer::mouseReleaseEvent(aEvent);
  if (fOnClapUp)
    fOnClapUp(this, tAnswerInputMethod::aipMouse);
}

void tCtrlClap::resizeEvent(QResizeEvent* aEvent)
{
  tCtrlDoubleBuffer::resizeEvent(aEvent);
  fButtonClapIsAudible->move(width() - fButtonRightOffset, fButtonClapIsAudible->y());
}

void tCtrlClap::InternalPaint(QPainter& aCanvas)
{
  try {
    const bool normal = fScreenSizeAdaption == tScreenSizeAdaption::ssaNormal;
    // The pictures are made at twice their drawn size.
    const double s = fTargetScale / 2;
    const QRectF source(0, 0, fImageClapDown.width() - 1, fImageClapDown.height() - 1);
    QRectF dest(0, 0, s * source.width() - 1, s * source.height() - 1);
    const double available = fTargetRect.height() - (normal ? 40 : 26);
    dest.translate(0, normal ? 10 : 5);
    // A picture that is too tall shrinks to half, then to 0.35 of its size. Example: scale 1 and a
    // 400x320 picture give 198.5x158.5. With a target height of 145 in normal mode, 105 is
    // available, so the picture shrinks to 99.25x79.25 and is centred with its top at 10 + 12.875.
    if (dest.height() > available) {
      dest.setSize(dest.size() * 0.5);
      if (dest.height() > available)
        dest.setSize(dest.size() * 0.7);
    }
    dest.translate((fTargetRect.width() - dest.width()) * 0.5, (available - dest.height()) * 0.5);
    fLastPictureRect = dest;

    aCanvas.save();
    aCanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    aCanvas.setOpacity(1);
    const QImage& picture = fClapIsDown ? fImageClapDown : fImageClapUp;
    if (!picture.isNull())
      aCanvas.drawImage(dest, picture, source);

    // Focus shows as a dashed frame around the picture unless the focus effect is disabled.
    if (hasFocus() && !DisableFocusEffect()) {
      QPen pen(ToQColor(0xFF808080));
      pen.setWidthF(2);
      pen.setStyle(Qt::DashLine);
      aCanvas.setPen(pen);
      aCanvas.setBrush(Qt::NoBrush);
      aCanvas.drawRect(dest);
    }

    QRectF textRect = fTargetRect;
    // Leaves a larger bottom gap when a safe bottom margin is set.
    textRect.setBottom(textRect.bottom() - (fSafeBottomMargin > 0 ? 15 : 10));
    aCanvas.setFont(KitFont(fTargetScale * 11, false, aCanvas.device()));
    aCanvas.setPen(ToQColor(0xFFFFFFFF));
    aCanvas.drawText(textRect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, gProgStr[cHintStringID]);
    aCanvas.restore();
  } catch (const std::exception& e) {
    // A failure while painting is reported through the OS message dialog instead of leaving the
    // paint path.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlClap.Paint"), e);
  }
}
