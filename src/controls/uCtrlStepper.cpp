/*
 * Implements the value stepper: a background rectangle with a centred label fills the control, and
 * the two forms lay their buttons over its ends. Every change goes through SetValue, which clamps,
 * refreshes the label through UpdateLabel (format first, then the custom-text event) and then
 * calls OnValueChanged. The buttons drive StartRepeat and StopRepeat, whose timer calls
 * RepeatTimerTick to step and to shorten its own interval. Keys step by one, and a drag sets the
 * value relative to where it began. tCtrlStepperCustom routes presses near its skinned buttons to
 * them itself and holds on to the pressed button until the release.
 */
#include "controls/uCtrlStepper.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

// The value field's background: one fill, no stroke; it takes no mouse events.
class tStepperRectangle : public QWidget
{
public:
  tStepperRectangle(QWidget* aOwner, const tAlphaColor* aColor) : QWidget(aOwner), fColor(aColor)
  {
    // Presses and moves over the value field fall through to the stepper, which runs the drag and
    // sets the cursor.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(*fColor));
  }

private:
  // Reads the stepper's background colour field at every paint, so SetBackgroundColor only has to
  // call update().
  const tAlphaColor* fColor;
};

// Delay before the first repeat tick, in ms; every later tick shortens it by a tenth while it is
// above 100.
constexpr int cInitialRepeatInterval = 500;

}  // namespace

tCtrlStepperBase::tCtrlStepperBase(QWidget* aOwner) : tCtrlBase(aOwner)
{
  // The rectangle comes first because the label is its child, and the label must exist before its
  // colour, font and text are set.
  fRectangle = new tStepperRectangle(this, &fBackgroundColor);
  fLabel = new QLabel(fRectangle);
  fLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  fLabel->setAlignment(Qt::AlignCenter);
  SetLabelColor(0xFFFFFFFF);
  SetLabelFontSize(16);
  fTimerRepeatClick = new QTimer(this);
  // Exceptions from a tick are shown to the user here instead of leaving the Qt event loop.
  connect(fTimerRepeatClick, &QTimer::timeout, this, [this] {
    try {
      RepeatTimerTick();
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlStepperBase.TimerRepeatClick"), e);
    }
  });
  setFocusPolicy(Qt::StrongFocus);
  resize(100, 25);
  UpdateLabel();
  LayoutChildren();
}

tCtrlStepperBase::~tCtrlStepperBase() = default;

void tCtrlStepperBase::SetValue(int aValue)
{
  // With inverted bounds the minimum wins: min 10, max 5, value 7 gives min(7, 5) = 5, then max(5,
  // 10) = 10.
  aValue = std::max(std::min(aValue, fValueMax), fValueMin);
  if (aValue == fValue)
    return;
  fValue = aValue;
  UpdateLabel();
  if (fOnValueChanged)
    fOnValueChanged(this);
}

void tCtrlStepperBase::SetValueMin(int aValue)
{
  // Does not check against the maximum; a value below the new minimum goes through SetValue, so
  // OnValueChanged fires.
  fValueMin = aValue;
  if (fValue < fValueMin)
    SetValue(fValueMin);
}

void tCtrlStepperBase::SetValueMax(int aValue)
{
  fValueMax = aValue;
  if (fValue > fValueMax)
    SetValue(fValueMax);
}

void tCtrlStepperBase::SetFormatString(const QString& aValue)
{
  fFormatString = aValue;
  fLabel->setText(OSFormat(fFormatString, {fValue}));
}

void tCtrlStepperBase::SetOnCustomText(TCustomTextEvent aValue)
{
  fOnCustomText = std::move(aValue);
  UpdateLabel();
}

void tCtrlStepperBase::SetBackgroundColor(tAlphaColor aValue)
{
  fBackgroundColor = aValue;
  fRectangle->update();
}

void tCtrlStepperBase::UpdateLabel()
{
  // The custom-text event receives the formatted text and may overwrite it in place before it is
  // shown.
  QString text = OSFormat(fFormatString, {fValue});
  if (fOnCustomText)
    fOnCustomText(this, fValue, text);
  fLabel->setText(text);
}

void tCtrlStepperBase::SetLabelColor(tAlphaColor aColor)
{
  QPalette palette = fLabel->palette();
  palette.setColor(QPalette::WindowText, ToQColor(aColor));
  fLabel->setPalette(palette);
  // A style sheet on a parent (a list box's look) would otherwise repaint the text in its colour.
  const QColor c = ToQColor(aColor);
  fLabel->setStyleSheet(
      QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
}

void tCtrlStepperBase::SetLabelFontSize(double aSize)
{
  fLabelFontSize = aSize;
  fLabel->setFont(KitFont(aSize, false, fLabel));
}

void tCtrlStepperBase::StepBy(int aSteps)
{
  // Example: step 5, steps -2, value 50 gives 40; SetValue then clamps the result to the bounds.
  SetValue(fValue + aSteps * fValueStep);
}

void tCtrlStepperBase::StartRepeat(int aDirection)
{
  fRepeatDirection = aDirection;
  // The interval is reset on every start, so each new hold begins slowly again.
  fTimerRepeatClick->setInterval(cInitialRepeatInterval);
  fTimerRepeatClick->start();
}

void tCtrlStepperBase::StopRepeat()
{
  fTimerRepeatClick->stop();
}

void tCtrlStepperBase::RepeatTimerTick()
{
  // Bigger values step faster. Value 250 with step 1 gives 250 steps, so multiplier 2 and each
  // tick moves two steps; 100 or less moves one, 300 or more moves five. With step 0, the value
  // itself decides. The ticks come 500, 450 and 405 ms apart, and the shrinking stops at the first
  // interval of 100 or less.
  const int steps = fValueStep != 0 ? fValue / fValueStep : fValue;
  const int multiplier = steps <= 100 ? 1 : steps < 300 ? 2 : 5;
  StepBy(multiplier * fRepeatDirection);
  const int interval = fTimerRepeatClick->interval();
  if (interval > 100)
    fTimerRepeatClick->setInterval(RoundInt(interval * 0.9));
}

void tCtrlStepperBase::focusInEvent(QFocusEvent* aEvent)
{
  tCtrlBase::focusInEvent(aEvent);
  // A click focus suppresses the orange highlight; only other focus reasons such as Tab show it.
  // The flag is not cleared here once set.
  if (aEvent->reason() == Qt::MouseFocusReason)
    SetDisableFocusEffect(true);
  if (!DisableFocusEffect())
    SetLabelColor(0xFFFFA500);
}

void tCtrlStepperBase::focusOutEvent(QFocusEvent* aEvent)
{
  tCtrlBase::focusOutEvent(aEvent);
  SetLabelColor(0xFFFFFFFF);
}

void tCtrlStepperBase::keyPressEvent(QKeyEvent* aEvent)
{
  try {
    // Up and Left lower the value, Down and Right raise it; other keys go to the base class.
    switch (aEvent->key()) {
      case Qt::Key_Left:
      case Qt::Key_Up:
        StepBy(-1);
        aEvent->accept();
        break;
      case Qt::Key_Right:
      case Qt::Key_Down:
        StepBy(1);
        aEvent->accept();
        break;
      default: tCtrlBase::keyPressEvent(aEvent);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlStepperBase.KeyDown"), e);
  }
}

void tCtrlStepperBase::mousePressEvent(QMouseEvent* aEvent)
{
  tCtrlBase::mousePressEvent(aEvent);
  if (aEvent->button() != Qt::LeftButton)
    return;
  // The drag is measured from this point and this value, not from the last move.
  fMouseDownPoint = aEvent->position();
  fDragBeginValue = fValue;
  fDragging = true;
}

void tCtrlStepperBase::mouseMoveEvent(QMouseEvent* aEvent)
{
  try {
    tCtrlBase::mouseMoveEvent(aEvent);
    const QPointF p = aEvent->position();
    if (fRectangle->geometry().contains(p.toPoint()))
      setCursor(Qt::SplitVCursor);
    else
      unsetCursor();
    if (fDragging) {
      // The range counted in steps is covered by 250 pixels. Min 0, max 100, step 1: 25 px up
      // gives RoundInt(100 x 0.004 x 25) = 10, so the value rises by 10; moving down lowers it.
      // With step 0 the range is 0 and the drag does nothing.
      const double range = fValueStep != 0 ? (fValueMax - fValueMin) / fValueStep : 0;
      SetValue(fDragBeginValue + fValueStep * RoundInt(range * 0.004 * (fMouseDownPoint.y() - p.y())));
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlStepperBase.MouseMove"), e);
  }
}

void tCtrlStepperBase::mouseReleaseEvent(QMouseEvent* aEvent)
{
  tCtrlBase::mouseReleaseEvent(aEvent);
  fDragging = false;
  fDragBeginValue = -1;
}

void tCtrlStepperBase::resizeEvent(QResizeEvent* aEvent)
{
  tCtrlBase::resizeEvent(aEvent);
  LayoutChildren();
}

void tCtrlStepperBase::LayoutChildren()
{
  fRectangle->setGeometry(0, 0, width(), height());
  // The label is 2 pixels shorter than the field, which lifts the centred text by one pixel.
  fLabel->setGeometry(0, 0, width(), std::max(0, height() - 2));
}

// ---------------------------------------------------------------------------------------------

tCtrlStepper::tCtrlStepper(QWidget* aOwner) : tCtrlStepperBase(aOwner)
{
  // Press starts the repeat and release stops it, but the single step comes from clicked, which
  // fires only after a release over the button. A long hold therefore repeats from 500 ms on and
  // adds one more step at the end.
  auto makeButton = [this](int aDirection, const QString& aStyleLookup, const QString& aText) {
    auto* button = new QPushButton(aText, this);
    button->setObjectName(aStyleLookup);
    button->setStyleSheet(TDataModule_Styling::StyleSheet(aStyleLookup));
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("Tag", aDirection);
    connect(button, &QPushButton::pressed, this, [this, aDirection] { StartRepeat(aDirection); });
    connect(button, &QPushButton::released, this, [this] { StopRepeat(); });
    connect(button, &QPushButton::clicked, this, [this, aDirection] {
      try {
        StepBy(aDirection);
      } catch (const std::exception& e) {
        OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlStepper.ButtonClick"), e);
      }
    });
    button->show();
    return button;
  };
  fMinusButton = makeButton(-1, QStringLiteral("stepperbuttonleft"), QStringLiteral("\u2212"));
  fPlusButton = makeButton(+1, QStringLiteral("stepperbuttonright"), QStringLiteral("+"));
  LayoutChildren();
}

void tCtrlStepper::LayoutChildren()
{
  tCtrlStepperBase::LayoutChildren();
  // Returns early until the buttons exist, for layout calls that come before the constructor has
  // made them.
  if (fMinusButton == nullptr)
    return;
  // Both buttons are 25 wide and lie over the ends of the value field.
  fMinusButton->setGeometry(0, 0, 25, height());
  fPlusButton->setGeometry(width() - 25, 0, 25, height());
}

// ---------------------------------------------------------------------------------------------

namespace {
constexpr double cTouchMargin = 4;
}

tCtrlStepperCustom::tCtrlStepperCustom(QWidget* aOwner) : tCtrlStepperBase(aOwner)
{
  auto makeButton = [this](int aDirection, tVectorSymbolID aSymbol) {
    auto* button = new tCtrlSkinBtnIcon(this);
    button->SetTag(aDirection);
    button->SetVectorSymbolID(aSymbol);
    button->SetVectorSymbolScale(0.6);
    button->setFocusPolicy(Qt::NoFocus);
    // Here the step happens on the press itself, unlike tCtrlStepper's click. Normal and disabled
    // both end the repeat; hover leaves it running.
    button->SetOnStateChange([this, aDirection](tSender, tSkinState aNewState) {
      try {
        switch (aNewState) {
          case tSkinState::bsDown:
            StepBy(aDirection);
            StartRepeat(aDirection);
            break;
          case tSkinState::bsNormal:
          case tSkinState::bsDisabled: StopRepeat(); break;
          case tSkinState::bsHover: break;
        }
      } catch (const std::exception& e) {
        OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlStepperCustom.ButtonStateChange"), e);
      }
    });
    button->show();
    return button;
  };
  fMinusButton = makeButton(-1, tVectorSymbolID::vsMinus);
  fPlusButton = makeButton(+1, tVectorSymbolID::vsPlus);
  SetLabelFontSize(12);
  resize(width(), 22);
  StyleButtons();
}

void tCtrlStepperCustom::SetButtonStyle(tStepperButtonStyle aValue)
{
  if (aValue == fButtonStyle)
    return;
  fButtonStyle = aValue;
  // The resize lays out again through resizeEvent, and StyleButtons then lays out once more with
  // the new positions.
  resize(width(), 22);
  StyleButtons();
}

tSkinBtnHost* tCtrlStepperCustom::SkinBtnHost() const
{
  // Only the minus button is read; SetSkinBtnHost always sets both buttons together.
  return fMinusButton->SkinBtnHost();
}

void tCtrlStepperCustom::SetSkinBtnHost(tSkinBtnHost* aValue)
{
  fMinusButton->SetSkinBtnHost(aValue);
  fPlusButton->SetSkinBtnHost(aValue);
  fMinusButton->FullRepaint();
  fPlusButton->FullRepaint();
}

void tCtrlStepperCustom::StyleButtons()
{
  const bool group = fButtonStyle == tStepperButtonStyle::sbsPosInGroup;
  // In the group style the buttons take left and right positions, so only the outer corners round;
  // otherwise each button is drawn alone.
  fMinusButton->SetButtonPosInGroup(group ? tButtonPosInGroup::pigLeft : tButtonPosInGroup::pigAlone);
  fPlusButton->SetButtonPosInGroup(group ? tButtonPosInGroup::pigRight : tButtonPosInGroup::pigAlone);
  LayoutChildren();
  fMinusButton->FullRepaint();
  fPlusButton->FullRepaint();
}

void tCtrlStepperCustom::LayoutChildren()
{
  tCtrlStepperBase::LayoutChildren();
  if (fPlusButton == nullptr)
    return;
  const bool group = fButtonStyle == tStepperButtonStyle::sbsPosInGroup;
  // Grouped at height 22: no margin, width RoundInt(22 x 0.95) = 21, full height. Default: 16 wide
  // with a margin of 3 above and below, so 22 - 6 = 16 high, a square.
  const int margin = group ? 0 : 3;
  const int w = group ? RoundInt(height() * 0.95) : 16;
  const int h = std::max(0, height() - 2 * margin);
  fMinusButton->setGeometry(0, margin, w, h);
  fPlusButton->setGeometry(width() - w, margin, w, h);
}

tCtrlSkinBtnIcon* tCtrlStepperCustom::ButtonAt(QPointF aPoint) const
{
  // Minus is tried first, so it wins where the enlarged areas overlap. A 16 x 16 button at (0, 3)
  // accepts x from -4 to 20 and y from -1 to 23.
  for (tCtrlSkinBtnIcon* button : {fMinusButton, fPlusButton})
    if (button->isVisible() &&
        QRectF(button->geometry()).adjusted(-cTouchMargin, -cTouchMargin, cTouchMargin, cTouchMargin).contains(aPoint))
      return button;
  return nullptr;
}

void tCtrlStepperCustom::Forward(tCtrlSkinBtnIcon* aButton, QMouseEvent* aEvent, QPointF aPoint)
{
  // A point in the margin is pulled onto the button's edge. (18, 10) over the minus button at (0,
  // 3) becomes local (18, 7), then (15, 7). The global position is taken from the clamped point.
  QPointF local = aButton->mapFromParent(aPoint);
  local.setX(std::clamp(local.x(), 0.0, aButton->width() - 1.0));
  local.setY(std::clamp(local.y(), 0.0, aButton->height() - 1.0));
  QMouseEvent forwarded(aEvent->type(), local, aButton->mapToGlobal(local), aEvent->button(), aEvent->buttons(),
                        aEvent->modifiers());
  QApplication::sendEvent(aButton, &forwarded);
}

void tCtrlStepperCustom::mousePressEvent(QMouseEvent* aEvent)
{
  if (aEvent->button() == Qt::LeftButton && isEnabled())
    if (tCtrlSkinBtnIcon* button = ButtonAt(aEvent->position()); button != nullptr && button->isEnabled()) {
      // The base press handler is skipped, so no drag starts while a button is held.
      fPressedButton = button;
      Forward(button, aEvent, aEvent->position());
      aEvent->accept();
      return;
    }
  tCtrlStepperBase::mousePressEvent(aEvent);
}

void tCtrlStepperCustom::mouseMoveEvent(QMouseEvent* aEvent)
{
  // While a forwarded press is held, moves are swallowed: no drag, no cursor change, and the
  // button never sees them.
  if (fPressedButton != nullptr) {
    aEvent->accept();
    return;
  }
  tCtrlStepperBase::mouseMoveEvent(aEvent);
}

void tCtrlStepperCustom::mouseReleaseEvent(QMouseEvent* aEvent)
{
  if (fPressedButton != nullptr && aEvent->button() == Qt::LeftButton) {
    tCtrlSkinBtnIcon* button = fPressedButton;
    // The release goes to the remembered button even when the pointer has left it, since Forward
    // brings the point back inside.
    fPressedButton = nullptr;
    Forward(button, aEvent, aEvent->position());
    aEvent->accept();
    return;
  }
  tCtrlStepperBase::mouseReleaseEvent(aEvent);
}

void tCtrlStepperCustom::changeEvent(QEvent* aEvent)
{
  tCtrlStepperBase::changeEvent(aEvent);
  // Guards until the buttons exist; afterwards both buttons follow the stepper's enabled state.
  if (aEvent->type() == QEvent::EnabledChange && fPlusButton != nullptr) {
    fMinusButton->setEnabled(isEnabled());
    fPlusButton->setEnabled(isEnabled());
  }
}
