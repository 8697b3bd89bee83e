/*
 * Button-based answer instruments, built on tInstLimited. tInstButton owns a list of framed skin
 * buttons. SetButtonCount creates them through the virtual CreateButton and deletes them after the
 * ButtonsRemoving hook. LayoutButtons places them in rows and columns and stores the height the
 * layout needs in fForcedHeight, which SetBounds uses in place of any requested height. Each
 * tCtrlSkinBtnFramed keeps a sibling tButtonFrame behind it, coloured by the answer's question
 * relation and able to blink. tInstMultipleChoice builds its buttons from the question's option
 * list and lays them out as plain rows, as labelled groups or as piano keys; tInstChordQuality
 * makes one button per chord quality of the chord progression. The manager's broadcasts drive
 * rebuilding, layout and state updates, and clicks go back to the manager as posted events.
 */
#include "input/uInstButtons.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

// Fill colour of a button's frame for each question relation. qrNotSelected reaches the default,
// but UpdateFrameVisibility hides the frame in that case anyway.
tAlphaColor QuestionRelationColor(tQuestionRelation aRelation)
{
  switch (aRelation) {
    case tQuestionRelation::qrPreselected: return 0xFFC0C0C0;
    case tQuestionRelation::qrSelected: return 0xFFFFFFFF;
    case tQuestionRelation::qrCorrect: return 0xFF69B547;
    case tQuestionRelation::qrWrong: return 0xFFFF4F55;
    default: return 0xFFC0C0C0;
  }
}

// ---------------------------------------------------------------------------------------------
// tButtonFrame

tButtonFrame::tButtonFrame(QWidget* aParent) : QWidget(aParent)
{
  // The frame only draws behind its button: it takes no mouse input and no focus, so clicks on its
  // rim do not reach it. It stays hidden until a relation or a blink shows it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void tButtonFrame::SetFillColor(tAlphaColor aValue)
{
  // An unchanged colour skips the repaint.
  if (fFillColor == aValue)
    return;
  fFillColor = aValue;
  update();
}

void tButtonFrame::SetStroke(const tStrokeBrush& aValue)
{
  if (fStroke == aValue)
    return;
  fStroke = aValue;
  update();
}

void tButtonFrame::paintEvent(QPaintEvent* /*aEvent*/)
{
  QPainter canvas(this);
  canvas.setRenderHint(QPainter::Antialiasing, true);
  const QRectF bounds(rect());
  canvas.fillPath(RoundRectPath(bounds, 6, 4, cAllCorners), ToQColor(fFillColor));
  // The stroke path is inset by half the pen width, so the whole line stays inside the widget. For
  // example, a thickness of 2 insets the path by 1 on each side, and the outer edge of the pen
  // meets the widget's border.
  if (fStroke.Kind != tBrushKind::bkNone && fStroke.Thickness > 0) {
    const double half = fStroke.Thickness / 2;
    canvas.strokePath(RoundRectPath(bounds.adjusted(half, half, -half, -half), 6, 4, cAllCorners), fStroke.ToQPen());
  }
}

// ---------------------------------------------------------------------------------------------
// tCtrlSkinBtnFramed

tCtrlSkinBtnFramed::tCtrlSkinBtnFramed(QWidget* aOwner, tSBTextSettings* aTextSettings)
    : tCtrlSkinBtnInternal(aOwner, aTextSettings), fFrame(new tButtonFrame(aOwner)), fBlinkTimer(new QTimer(this))
{
  // Each 250 ms tick toggles the frame once; BlinkTimerOnTimer ends the blink after four ticks.
  fBlinkTimer->setInterval(250);
  QObject::connect(fBlinkTimer, &QTimer::timeout, this, [this] { BlinkTimerOnTimer(); });
  // The frame is a sibling created on the owner, not a child of the button. That lets it extend
  // beyond the button by the frame thickness, and stackUnder keeps it directly below the button.
  fFrame->stackUnder(this);
  UpdateFrameGeometry();
}

tCtrlSkinBtnFramed::~tCtrlSkinBtnFramed()
{
  // The owner is the frame's parent, so the button deletes it itself. A frame already destroyed
  // leaves the QPointer null, and deleting null does nothing.
  delete fFrame.data();
}

void tCtrlSkinBtnFramed::SetFrameThickness(int aValue)
{
  fFrameThickness = aValue;
  UpdateFrameGeometry();
}

// The button's geometry grown by the frame thickness on every side, in the parent's coordinates
// shared by both siblings. For example, a button at (10, 20) sized 100 x 30 with thickness 3 gets
// a frame at (7, 17) sized 106 x 36.
void tCtrlSkinBtnFramed::UpdateFrameGeometry()
{
  if (fFrame)
    fFrame->setGeometry(geometry().adjusted(-fFrameThickness, -fFrameThickness, fFrameThickness, fFrameThickness));
}

void tCtrlSkinBtnFramed::SetBounds(double aLeft, double aTop, double aWidth, double aHeight)
{
  // Rounds to whole pixels and clamps negative sizes to 0. The frame is placed again at once,
  // because a hidden button gets no move or resize event.
  setGeometry(RoundInt(aLeft), RoundInt(aTop), std::max(0, RoundInt(aWidth)), std::max(0, RoundInt(aHeight)));
  UpdateFrameGeometry();
}

void tCtrlSkinBtnFramed::moveEvent(QMoveEvent* aEvent)
{
  // The move and resize handlers keep the frame following geometry changes that do not come
  // through SetBounds.
  tCtrlSkinBtnInternal::moveEvent(aEvent);
  UpdateFrameGeometry();
}

void tCtrlSkinBtnFramed::resizeEvent(QResizeEvent* aEvent)
{
  tCtrlSkinBtnInternal::resizeEvent(aEvent);
  UpdateFrameGeometry();
}

void tCtrlSkinBtnFramed::setVisible(bool aVisible)
{
  // setVisible is virtual in QWidget, so show and hide land here, and the frame follows the
  // button.
  tCtrlSkinBtnInternal::setVisible(aVisible);
  UpdateFrameVisibility();
}

void tCtrlSkinBtnFramed::UpdateFrameVisibility()
{
  // The frame shows only while the button itself is not hidden and a relation other than
  // qrNotSelected is set.
  if (fFrame)
    fFrame->setVisible(!isHidden() && fQuestionRelation != tQuestionRelation::qrNotSelected);
}

void tCtrlSkinBtnFramed::SetQuestionRelation(tQuestionRelation aValue)
{
  if (aValue == fQuestionRelation)
    return;
  // A running blink is stopped, so its ticks cannot toggle the frame against the new relation.
  fBlinkTimer->stop();
  fQuestionRelation = aValue;
  if (fFrame)
    fFrame->SetFillColor(QuestionRelationColor(aValue));
  UpdateFrameVisibility();
  // Puts the button above its siblings, so a neighbour's frame, which reaches past its own button,
  // does not cover it.
  raise();
}

// Shows the frame at once, then the timer toggles it. From a tick count that is a multiple of
// four, the ticks run hide, show, hide, show. On the fourth tick the timer stops and
// UpdateFrameVisibility restores the frame according to the relation. A hidden button or a missing
// frame does not blink.
void tCtrlSkinBtnFramed::Blink()
{
  if (isHidden() || !fFrame)
    return;
  fFrame->show();
  fBlinkTimer->start();
}

void tCtrlSkinBtnFramed::BlinkTimerOnTimer()
{
  // A timer slot is a Qt event handler, so any exception is reported here and not passed on.
  try {
    if (!isHidden() && fFrame)
      fFrame->setVisible(fFrame->isHidden());
    ++fBlinkTicks;
    // The blink ends when the running tick count reaches a multiple of four.
    if (fBlinkTicks % 4 == 0) {
      fBlinkTimer->stop();
      UpdateFrameVisibility();
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlSkinBtnFramed.BlinkTimerOnTimer"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// tCtrlSkinBtnMultipleChoice

tGroupId tCtrlSkinBtnMultipleChoice::GUIGroupID() const
{
  // A stored group id from 0 to 3 overrides the option's own group. Any other stored value falls
  // back to the option's group, or to giOne when the button has no option.
  if (fGUIGroupID >= 0 && fGUIGroupID <= 3)
    return tGroupId(fGUIGroupID);
  return fOption ? fOption->GroupId() : tGroupId::giOne;
}

int tCtrlSkinBtnMultipleChoice::GetChoiceID() const
{
  // -1 when the button has no option.
  return fOption ? fOption->OptionID() : -1;
}

// ---------------------------------------------------------------------------------------------
// tInstButton

tInstButton::tInstButton(tInstrumentType aInstrumentType, QWidget* aParent)
    : tInstLimited(aInstrumentType, aParent), fButtonTextSettings(std::make_unique<tSBTextSettings>()),
      fMeasureBitmap(1, 1, QImage::Format_ARGB32_Premultiplied)
{
  // Buttons take focus only by Tab. The state colours are set on the shared text settings that
  // every button of this instrument uses.
  setFocusPolicy(Qt::TabFocus);
  fButtonTextSettings->SetStateColor(tSkinState::bsNormal, 0xFFEEEEEE);
  fButtonTextSettings->SetStateColor(tSkinState::bsDown, 0xFFC0C0C0);
  fButtonTextSettings->SetStateColor(tSkinState::bsDisabled, 0xFF808080);
  fButtonTextSettings->SetStateColor(tSkinState::bsHover, 0xFFEEFFEE);
  // At construction the adaption is still normal, so this gives 1.5 × 30 = 45 pixels.
  // fForcedHeight covers one such row plus the border spacing above and below it.
  fButtonHeight = ScaledHeight(1.5);
  fForcedHeight = fButtonHeight + 2 * fButtonBorderSpacing;
}

tInstButton::~tInstButton()
{
  // Deletes all buttons, together with their frames, before the widget base classes destroy their
  // children.
  SetButtonCount(0);
}

void tInstButton::SetButtonCount(int aCount)
{
  // Negative counts act as 0. New buttons take the next index as their tag, and removal deletes
  // from the back.
  aCount = std::max(aCount, 0);
  while (int(fBtnList.size()) < aCount) {
    tCtrlSkinBtnFramed* button = CreateButton(int(fBtnList.size()), nullptr);
    fBtnList.push_back(button);
  }
  // The hook runs before any button is deleted, so subclasses can drop their pointers to buttons
  // first; tInstMultipleChoice clears its groups here.
  if (int(fBtnList.size()) > aCount)
    ButtonsRemoving();
  while (int(fBtnList.size()) > aCount) {
    tCtrlSkinBtnFramed* button = fBtnList.back();
    fBtnList.pop_back();
    delete button;
  }
  // With no buttons left, the forced height falls back to one row of the current button height
  // plus both border spacings.
  if (aCount == 0)
    fForcedHeight = 2 * fButtonBorderSpacing + fButtonHeight;
}

// Subclasses pass in a button of their own type; a null aButton gets a plain framed button. Either
// way the button is reparented to this instrument and wired up here.
tCtrlSkinBtnFramed* tInstButton::CreateButton(int aIndex, tCtrlSkinBtnFramed* aButton)
{
  if (aButton == nullptr)
    aButton = new tCtrlSkinBtnFramed(this, fButtonTextSettings.get());
  if (aButton->parentWidget() != this)
    aButton->setParent(this);
  // A new button copies the instrument's current enabled and visible state, so it matches the
  // buttons that already exist.
  aButton->setEnabled(isEnabled());
  aButton->setVisible(!isHidden());
  // The tag is the button's index in fBtnList, and the navigation callbacks use it as the button
  // id.
  aButton->SetTag(aIndex);
  // Every button callback runs inside Guarded, so an exception is reported with its handler name
  // and goes no further.
  aButton->SetOnButtonNavigation([this](int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent) {
    Guarded("DoButtonNavigation", [&] { DoButtonNavigation(aButtonID, aNavigation, aIsKeyDownEvent); });
  });
  aButton->SetStretchImage(true);
  aButton->SetSkinBtnHost(fButtonLayoutHost);
  aButton->OnClick = [this, aButton] { Guarded("ButtonClick", [&] { ButtonClick(aButton); }); };
  aButton->OnMouseDown = [this, aButton](tSender, Qt::MouseButton aMouseButton, Qt::KeyboardModifiers aShift,
                                         QPointF aPoint) {
    Guarded("ButtonMouseDown", [&] { ButtonMouseDown(aButton, aMouseButton, aShift, aPoint.x(), aPoint.y()); });
  };
  aButton->SetFrameThickness(fFrameThickness);
  return aButton;
}

// Stored for buttons created later, and passed to the buttons that already exist.
void tInstButton::SetButtonLayoutHost(tSkinBtnHost* aValue)
{
  fButtonLayoutHost = aValue;
  for (tCtrlSkinBtnFramed* button : fBtnList)
    button->SetSkinBtnHost(aValue);
}

// The requested height is ignored. The height comes from the last layout's fForcedHeight, which
// the base SetBounds then clamps to the frame's limits.
void tInstButton::SetBounds(double aLeft, double aTop, double aWidth, double /*aHeight*/)
{
  tInstLimited::SetBounds(aLeft, aTop, aWidth, fForcedHeight);
}

void tInstButton::Resized()
{
  tInstLimited::Resized();
  // The layout runs after every resize, because the width decides how many columns fit.
  LayoutButtons();
}

void tInstButton::SetButtonBorderSpacing(int aValue)
{
  if (aValue == fButtonBorderSpacing)
    return;
  fButtonBorderSpacing = aValue;
  // The actual spacing is reset to the new value until the next layout works it out again, since
  // small layouts may use a different one.
  fActualButtonSpacing = aValue;
  LayoutButtons();
}

void tInstButton::SetFrameThickness(int aValue)
{
  // Passed to every button, but with no relayout; the frames grow or shrink around the current
  // button geometry.
  fFrameThickness = aValue;
  for (tCtrlSkinBtnFramed* button : fBtnList)
    button->SetFrameThickness(aValue);
}

void tInstButton::changeEvent(QEvent* aEvent)
{
  tInstLimited::changeEvent(aEvent);
  // The enabled state of the instrument is copied to each button.
  if (aEvent->type() == QEvent::EnabledChange)
    for (tCtrlSkinBtnFramed* button : fBtnList)
      button->setEnabled(isEnabled());
}

void tInstButton::setVisible(bool aVisible)
{
  tInstLimited::setVisible(aVisible);
  for (tCtrlSkinBtnFramed* button : fBtnList)
    button->setVisible(aVisible);
}

// Checked here as well as in the base, so an unchanged manager does not clear the buttons. Losing
// the manager removes all buttons.
void tInstButton::SetInstrumentManager(tMngrBaseGlobal* aValue)
{
  if (aValue == InstrumentManager())
    return;
  tInstLimited::SetInstrumentManager(aValue);
  if (aValue == nullptr)
    SetButtonCount(0);
}

void tInstButton::SetScreenSizeAdaption(tScreenSizeAdaption aValue)
{
  tInstLimited::SetScreenSizeAdaption(aValue);
  // Only a switch into a small adaption changes anything here. The vertical text indent is removed
  // and the side margins are halved, with repaints held off until both are done.
  if (!IsSmallSize())
    return;
  setUpdatesEnabled(false);
  QMarginsF indent = fButtonTextSettings->TextRectIndent();
  indent.setTop(0);
  indent.setBottom(0);
  fButtonTextSettings->SetTextRectIndent(indent);
  QMarginsF margins = Margins();
  margins.setLeft(margins.left() / 2);
  margins.setRight(margins.right() / 2);
  SetMargins(margins);
  setUpdatesEnabled(true);
}

void tInstButton::SetSafeBottomMargin(int aValue)
{
  // A new safe bottom margin triggers a relayout, because the forced height depends on it.
  if (aValue == SafeBottomMargin())
    return;
  tInstLimited::SetSafeBottomMargin(aValue);
  LayoutButtons();
}

// Side margins are only raised, never lowered. With a safe margin of 20, a left margin of 10
// becomes 20, while a margin of 30 stays 30.
void tInstButton::SetSafeSideMargin(int aValue)
{
  tInstLimited::SetSafeSideMargin(aValue);
  QMarginsF margins = Margins();
  margins.setLeft(std::max(margins.left(), double(aValue)));
  margins.setRight(std::max(margins.right(), double(aValue)));
  SetMargins(margins);
}

void tInstButton::PaintClient(QPainter& aCanvas, const QRectF& aClientRect)
{
  tInstLimited::PaintClient(aCanvas, aClientRect);
  // The caption is kept at least 5 pixels from the left edge, or at the safe side margin if that
  // is larger.
  if (IsCaptionVisible())
    DrawCaption(aCanvas, std::max(SafeSideMargin(), 5), 1);
}

void tInstButton::SetFocusedButton(int aIndex)
{
  // A negative index acts as 0. An index past the end, or a hidden button, leaves the focus where
  // it is.
  aIndex = std::max(aIndex, 0);
  if (aIndex < ButtonCount() && !fBtnList[size_t(aIndex)]->isHidden())
    fBtnList[size_t(aIndex)]->setFocus(Qt::OtherFocusReason);
}

void tInstButton::FocusButton(int aIndex)
{
  // An out-of-range index, such as the -1 from FocusNearest, does nothing.
  if (aIndex >= 0 && aIndex < ButtonCount())
    fBtnList[size_t(aIndex)]->setFocus(Qt::OtherFocusReason);
}

bool tInstButton::ProcessKeyboardShortcut(const tKeyboardShortCut& aShortcut)
{
  if (!aShortcut.IsSet()) {
    kvWarnInternal(QStringLiteral("tInstButton.ProcessKeyboardShortcut: ShortCut not set"));
    return false;
  }
  // The first button whose shortcut matches is pressed as a left click at (0, 0). The search stops
  // there and reports the shortcut as handled.
  for (tCtrlSkinBtnFramed* button : fBtnList)
    if (button->KeyboardShortcut().IsSame(aShortcut)) {
      ButtonMouseDown(button, Qt::LeftButton, Qt::NoModifier, 0, 0);
      return true;
    }
  return false;
}

void tInstButton::ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData)
{
  tInstLimited::ProcessManagerEvent(aSender, aEvent, aData);
  if (aEvent != tInstEvent::ieKeyboardShortcut)
    return;
  // The payload of ieKeyboardShortcut must be a tHandledKeyboardShortCut pointer. Each instrument
  // that receives the broadcast tries it only while IsHandled is still false, so the first
  // instrument to match takes it.
  auto* const* shortcut = std::get_if<tHandledKeyboardShortCut*>(&aData);
  kvAssert(shortcut != nullptr && *shortcut != nullptr, QStringLiteral("tInstButton.ProcessManagerEvent"));
  if (!(*shortcut)->IsHandled)
    (*shortcut)->IsHandled = ProcessKeyboardShortcut(**shortcut);
}

void tInstButton::DoButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent)
{
  // Only key presses navigate, and only from a valid button index.
  if (!aIsKeyDownEvent || aButtonID < 0 || aButtonID >= ButtonCount())
    return;
  const int last = ButtonCount() - 1;
  const int top = fBtnList[size_t(aButtonID)]->y();
  switch (aNavigation) {
    // Left and right search for the nearest index in that direction whose button has the same top,
    // that is, a button in the same row. With no such button the focus stays.
    case tButtonNavigation::bnLeftArrow:
      for (int i = aButtonID - 1; i >= 0; --i)
        if (fBtnList[size_t(i)]->y() == top) {
          FocusButton(i);
          break;
        }
      break;
    case tButtonNavigation::bnRightArrow:
      for (int i = aButtonID + 1; i <= last; ++i)
        if (fBtnList[size_t(i)]->y() == top) {
          FocusButton(i);
          break;
        }
      break;
    // Up and down step to the next or the previous index, whatever the geometry.
    case tButtonNavigation::bnUpArrow:
      if (aButtonID < last)
        FocusButton(aButtonID + 1);
      break;
    case tButtonNavigation::bnDownArrow:
      if (aButtonID > 0)
        FocusButton(aButtonID - 1);
      break;
    default: break;
  }
}

int tInstButton::GetTopOffset() const
{
  // A caption takes 10 more pixels at the top. In small sizes the frame thickness replaces the
  // border spacing there.
  if (!Caption().isEmpty())
    return (IsSmallSize() ? fFrameThickness : fButtonBorderSpacing) + 10;
  return fButtonBorderSpacing;
}

// The length is counted in characters, not in measured width.
int tInstButton::GetMaxTextLength() const
{
  int result = 0;
  for (const tCtrlSkinBtnFramed* button : fBtnList)
    result = std::max(result, int(button->Text().length()));
  return result;
}

int tInstButton::ScaledHeight(double aFactor) const
{
  // One unit is 30 pixels normally and 16 in small sizes, so a factor of 1.5 gives 45 or 24.
  return RoundInt(aFactor * (IsSmallSize() ? 16 : 30));
}

// Sizes above 12 are compressed by a square root: 20 gives 14, 25 gives 15 and 80 gives 28. Sizes
// of 12 or less lose 2, so 11 gives 9.
int tInstButton::SmallFontSize(int aSize)
{
  if (aSize > 12)
    return int(std::sqrt(aSize / 10.0) * 10);
  return aSize - 2;
}

// The font size follows the button count n and the longest text l. For example, three buttons with
// one-letter texts get 80, and ten buttons with texts under 15 characters get 25. In small sizes
// the chosen size is then compressed by SmallFontSize.
void tInstButton::UpdateFontSize(bool aNarrow)
{
  const int n = ButtonCount();
  const int l = GetMaxTextLength();
  int size;
  if (n <= 3)
    size = l <= 2 ? 80 : 30;
  else if (l < 15)
    size = 25;
  else if (IsSmallSize())
    size = (l > 15 && n > 20) ? 9 : 11;
  else
    size = (aNarrow && n > 30) ? 15 : 16;
  if (IsSmallSize())
    size = SmallFontSize(size);
  fButtonTextSettings->SetFontSize(size);
}

void tInstButton::UpdateButtonHeight(int aRows)
{
  // One row gets 4 units (120 pixels normally), two rows 2, three rows 1.5, and more rows 1. With
  // several rows the font is capped at 20, or at 14 in small sizes.
  const double factor = aRows <= 1 ? 4 : aRows == 2 ? 2 : aRows == 3 ? 1.5 : 1;
  fButtonHeight = ScaledHeight(factor);
  if (aRows > 1) {
    const double cap = IsSmallSize() ? SmallFontSize(20) : 20;
    fButtonTextSettings->SetFontSize(std::min(fButtonTextSettings->FontSize(), cap));
  }
}

int tInstButton::MeasureTextWidth(const QString& aText, double aFontSize) const
{
  // Text is measured against the 1 x 1 bitmap as paint device, so the width does not depend on a
  // canvas being open.
  const QFontMetricsF metrics(KitFont(aFontSize, false, &fMeasureBitmap), &fMeasureBitmap);
  return RoundInt(metrics.horizontalAdvance(aText));
}

// Returns the button width: the widest measured text plus an allowance for padding, but never less
// than a minimum. If the widest text is wider than fMaxButtonWidth, the shared font size shrinks
// in proportion and that text is measured again. For example, normal size and not narrow gives an
// allowance of 30 and a minimum text width of 90. A 150-pixel text then returns 180. A 300-pixel
// text with a maximum of 200 scales the font by 2/3 and returns 30 plus its new width.
int tInstButton::GetButtonMinWidth(bool aNarrow)
{
  const double fontSize = fButtonTextSettings->FontSize();
  const int allowance = IsSmallSize() ? 8 : aNarrow ? 16 : 30;
  int minimum = 120;
  if (ScreenSizeAdaption() == tScreenSizeAdaption::ssaSmall)
    minimum = 90;
  else if (ScreenSizeAdaption() == tScreenSizeAdaption::ssaVerySmall)
    minimum = ButtonCount() < 18 ? 90 : 60;
  int widest = minimum - allowance;
  const tCtrlSkinBtnFramed* widestButton = fBtnList.empty() ? nullptr : fBtnList.front();
  for (const tCtrlSkinBtnFramed* button : fBtnList) {
    const int w = MeasureTextWidth(button->Text(), fontSize);
    if (w > widest) {
      widest = w;
      widestButton = button;
    }
  }
  if (widest <= fMaxButtonWidth)
    return allowance + widest;
  const double scaled = fontSize * fMaxButtonWidth / widest;
  fButtonTextSettings->SetFontSize(scaled);
  return allowance + (widestButton ? MeasureTextWidth(widestButton->Text(), scaled) : 0);
}

void tInstButton::PlaceButton(tCtrlSkinBtnFramed* aButton, double aLeft, double aTop, double aWidth, double aHeight)
{
  aButton->SetBounds(aLeft, aTop, aWidth, aHeight);
  // A full repaint is needed because the layout may also have changed the shared font size, not
  // only the geometry.
  aButton->FullRepaint();
}

void tInstButton::LayoutButtons()
{
  const int n = ButtonCount();
  if (n == 0)
    return;
  // c is the width between the side margins. Below 1000 pixels the layout counts as narrow.
  const int c = RoundInt(width() - Margins().left() - Margins().right());
  const bool narrow = c < 1000;
  UpdateFontSize(narrow);
  const int b = GetButtonMinWidth(narrow);
  const int s = (IsSmallSize() && n > 6) ? 2 * fFrameThickness : fButtonBorderSpacing;
  fActualButtonSpacing = s;
  // For example, c = 800, b = 150 and s = 10 give 810 / 160 = 5 columns. Twelve buttons then need
  // (12 - 1) / 5 + 1 = 3 rows, each button 152 pixels wide.
  const int columns = std::max(1, (c + s) / std::max(1, b + s));
  const int rows = (n - 1) / columns + 1;
  UpdateButtonHeight(rows);
  int buttonWidth;
  // A single row shares the width among all buttons, capped at fMaxButtonWidth. If a button would
  // be wider than five button heights, it is held to that width, unless the minimum width b is
  // larger.
  if (rows == 1) {
    buttonWidth = std::min((c - (n - 1) * s) / n, fMaxButtonWidth);
    if (buttonWidth > 5 * fButtonHeight)
      buttonWidth = std::max(5 * fButtonHeight, b);
  } else {
    buttonWidth = (c - (columns - 1) * s) / columns;
  }
  int x0 = RoundInt(Margins().left());
  // Centring shifts a single row by half the unused width. Four 192-pixel buttons in c = 800 with
  // s = 10 move right by (810 - 808) / 2 = 1 pixel.
  if (fButtonAlignCenter && rows == 1)
    x0 += int(double(c + s - (buttonWidth + s) * n) / 2);
  int y = GetTopOffset();
  // The destructor runs when LayoutButtons leaves, even if PlaceButton throws. It reads y through
  // the reference after the loop, so the forced height ends one spacing below the last row.
  struct tSetHeight
  {
    tInstButton* Self;
    int& Y;
    int S;
    ~tSetHeight()
    {
      // Below the last row the spacing after it, as above the first: the rows stand in the middle
      // of the instrument (5 more below them left the answer area's content nearer its top).
      Self->fForcedHeight = Self->IsSmallSize() && Self->SafeBottomMargin() > S ? Y - S + Self->SafeBottomMargin() : Y;
      Self->fMinWidth = 0;
    }
  };
  tSetHeight setHeight{this, y, s};
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int i = row * columns + column;
      if (i >= n)
        break;
      PlaceButton(fBtnList[size_t(i)], x0 + column * (buttonWidth + s), y, buttonWidth, fButtonHeight);
    }
    y += fButtonHeight + s;
  }
}

// ---------------------------------------------------------------------------------------------
// tListOfButtonGroups

void tListOfButtonGroups::AddButton(tCtrlSkinBtnMultipleChoice* aButton)
{
  // A button joins the group of its GUI group id. A new group is inserted before the first group
  // with a higher id, so the list stays sorted; a new giTwo goes between existing giOne and
  // giThree.
  const tGroupId id = aButton->GUIGroupID();
  for (const auto& group : fItems)
    if (group->GroupID == id) {
      group->push_back(aButton);
      return;
    }
  auto group = std::make_unique<tButtonGroup>();
  group->GroupID = id;
  group->push_back(aButton);
  auto it = std::find_if(fItems.begin(), fItems.end(), [id](const auto& g) { return Ord(g->GroupID) > Ord(id); });
  fItems.insert(it, std::move(group));
}

// Ties keep the earlier group, and empty groups are skipped. The result is 0 when no group has
// buttons.
int tListOfButtonGroups::GetGroupWithMostRows() const
{
  int result = 0;
  int most = -1;
  for (int i = 0; i < Count(); ++i) {
    const tButtonGroup* group = fItems[size_t(i)].get();
    if (group->empty())
      continue;
    if (group->GetRowCount() > most) {
      most = group->GetRowCount();
      result = i;
    }
  }
  return result;
}

int tListOfButtonGroups::GetMaxRows() const
{
  // The list must not be empty, since at throws std::out_of_range there.
  return fItems.at(size_t(GetGroupWithMostRows()))->GetRowCount();
}

int tListOfButtonGroups::GetLastSingleColumnGroup() const
{
  for (int i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->Columns == 1)
      return i;
  return -1;
}

// Hands out aMaxPossibleColumns among the groups. Each group starts with 2 columns, or with 1 in
// small sizes or when there are fewer than two columns per group. The rest go one at a time to the
// group with the most rows, which is looked up again after each column. For example, 3 groups and
// 8 columns start at 2 each and hand out the remaining 2. A column that the chosen group does not
// want is lost.
void tListOfButtonGroups::DistributeColumns(int aMaxPossibleColumns, bool aIsSmallSize)
{
  const int g = Count();
  if (g == 0)
    return;
  if (aMaxPossibleColumns != 1 && aMaxPossibleColumns < g)
    kvWarnInternal(
        OSFormat("tListOfButtonGroups.DistributeColumns: Count:%d aMaxPossibleColumns:%d", {g, aMaxPossibleColumns}));
  const int start = (aIsSmallSize || aMaxPossibleColumns < 2 * g) ? 1 : 2;
  for (const auto& group : fItems)
    group->Columns = start;
  for (int remaining = aMaxPossibleColumns - start * g; remaining > 0; --remaining) {
    int candidate = GetGroupWithMostRows();
    // In small sizes, once the tallest group has 4 rows or fewer, the extra column goes to the
    // last group that still has a single column.
    if (aIsSmallSize && fItems[size_t(candidate)]->GetRowCount() <= 4) {
      const int single = GetLastSingleColumnGroup();
      if (single >= 0)
        candidate = single;
    }
    tButtonGroup* group = fItems[size_t(candidate)].get();
    if (group->WouldLikeAnotherColumn())
      ++group->Columns;
  }
}

// ---------------------------------------------------------------------------------------------
// tInstMultipleChoice

tInstMultipleChoice::tInstMultipleChoice(QWidget* aParent) : tInstButton(tInstrumentType::instMultipleChoice, aParent)
{
  // Centring affects only the default layout's single row.
  SetButtonAlignCenter(true);
}

tInstMultipleChoice::~tInstMultipleChoice()
{
  // The groups hold pointers to the buttons, so they are emptied before the base destructor
  // deletes those buttons.
  fListOfButtonGroups.Clear();
}

tCtrlSkinBtnFramed* tInstMultipleChoice::CreateButton(int aIndex, tCtrlSkinBtnFramed* aButton)
{
  if (aButton == nullptr)
    aButton = new tCtrlSkinBtnMultipleChoice(this, &ButtonTextSettings());
  return tInstButton::CreateButton(aIndex, aButton);
}

tMultipleChoiceOptionList* tInstMultipleChoice::GetOptionList() const
{
  tVoiceListQuestion* question = GetVoiceListQuestion();
  return question ? question->MultipleChoice() : nullptr;
}

void tInstMultipleChoice::ButtonsRemoving()
{
  fListOfButtonGroups.Clear();
}

void tInstMultipleChoice::ClearButtons()
{
  fListOfButtonGroups.Clear();
  SetButtonCount(0);
}

// The sender must be a multiple-choice button in this instrument's list with an option assigned;
// otherwise a warning is logged and nothing is posted. The left button posts a primary click and
// the right button a secondary click, each with the option as payload; other buttons do nothing.
void tInstMultipleChoice::ButtonMouseDown(tCtrlSkinBtnFramed* aSender, Qt::MouseButton aButton,
                                          Qt::KeyboardModifiers /*aShift*/, double /*aX*/, double /*aY*/)
{
  auto* button = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(aSender);
  if (button == nullptr) {
    kvWarnInternal(QStringLiteral("tInstMultipleChoice.ButtonMouseDown: Sender not tCtrlSkinBtnMultipleChoice"));
    return;
  }
  if (std::find(fBtnList.begin(), fBtnList.end(), aSender) == fBtnList.end()) {
    kvWarnInternal(QStringLiteral("tInstMultipleChoice.ButtonMouseDown: Sender not found in ButtonList"));
    return;
  }
  if (button->MultipleChoiceOption() == nullptr) {
    kvWarnInternal(QStringLiteral("tInstMultipleChoice.ButtonMouseDown: Button.MultipleChoiceOption not assigned"));
    return;
  }
  if (aButton == Qt::LeftButton)
    PostInstEvent(tInstEvent::ieMultipleChoiceClickPrimary, button->MultipleChoiceOption());
  else if (aButton == Qt::RightButton)
    PostInstEvent(tInstEvent::ieMultipleChoiceClickSecondary, button->MultipleChoiceOption());
}

void tInstMultipleChoice::ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData)
{
  // Only broadcasts from this instrument's own manager are handled here. The base handling below
  // runs for every sender.
  if (aSender != nullptr && aSender == InstrumentManager()) {
    using enum tInstEvent;
    switch (aEvent) {
      case ieCompleteRefresh: UpdateButtonStates(); break;
      // The evaluation animation makes every button whose option was answered correctly blink.
      case ieEvaluationAnimation:
        for (tCtrlSkinBtnFramed* button : fBtnList) {
          auto* choice = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(button);
          if (choice && choice->MultipleChoiceOption() &&
              choice->MultipleChoiceOption()->QuestionRelation() == tQuestionRelation::qrCorrect)
            button->Blink();
        }
        break;
      case ieMultipleChoiceListChange:
      case ieExerciseAssigned:
        // A new option list or a new exercise rebuilds the buttons and lays them out again.
        UpdateButtons();
        LayoutButtons();
        break;
      default: break;
    }
  }
  tInstButton::ProcessManagerEvent(aSender, aEvent, aData);
}

void tInstMultipleChoice::UpdateButtonStates()
{
  tMultipleChoiceOptionList* options = GetOptionList();
  if (options == nullptr)
    return;
  // Buttons and options are paired by index, up to the smaller of the two counts.
  for (int i = 0; i < ButtonCount() && i < options->Count(); ++i)
    fBtnList[size_t(i)]->SetQuestionRelation(options->Items(i)->QuestionRelation());
}

bool tInstMultipleChoice::IsCaptionVisible() const
{
  tMultipleChoiceOptionList* options = GetOptionList();
  if (options == nullptr)
    return true;
  // The caption is hidden only in small sizes, in the group layout, with more than one group and
  // more than nine buttons. Without an option list it stays visible.
  return !(IsSmallSize() && options->Layout() == tMultipleChoiceLayout::mlGroups && fListOfButtonGroups.Count() > 1 &&
           ButtonCount() > 9);
}

void tInstMultipleChoice::UpdateButtons()
{
  tMultipleChoiceOptionList* options = GetOptionList();
  if (options == nullptr) {
    // Without an option list all buttons and groups are removed.
    ClearButtons();
    return;
  }
  fListOfButtonGroups.Clear();
  SetButtonCount(options->Count());
  // The set of active choice ids, 0 to 255, that the piano layout paints. Keys whose id is not set
  // are drawn as empty outlines.
  fActiveButtonIDs.fill(false);
  for (int i = 0; i < ButtonCount(); ++i) {
    auto* button = static_cast<tCtrlSkinBtnMultipleChoice*>(fBtnList[size_t(i)]);
    tMultipleChoiceOption* option = options->Items(i);
    button->SetText(AccidentalSignsForDisplay(option->Title()));
    button->KeyboardShortcut().Clear();
    if (option->HasKeyboardShortcut())
      button->KeyboardShortcut().Assign(option->KeyboardShortcut());
    button->SetMultipleChoiceOption(option);
    // Clears any group override, so GUIGroupID falls back to the option's group.
    button->ClearGroupID();
    const int id = button->GetChoiceID();
    if (id >= 0 && id <= 255)
      fActiveButtonIDs[size_t(id)] = true;
    fListOfButtonGroups.AddButton(button);
  }
  if (options->Layout() != tMultipleChoiceLayout::mlPiano)
    return;
  for (int g = 0; g < fListOfButtonGroups.Count(); ++g) {
    tButtonGroup* group = fListOfButtonGroups.Items(g);
    // In the piano layout each group starts with 7 columns.
    group->Columns = 7;
    // For example, options 0 to 11 in group one and option 12 alone in group two: option 12 moves
    // into group one, which then gets 8 columns.
    if (g == 0 || group->Count() != 1)
      continue;
    tCtrlSkinBtnMultipleChoice* button = group->front();
    tButtonGroup* previous = fListOfButtonGroups.Items(g - 1);
    if (button->GetChoiceID() % 12 != 0 || previous->empty())
      continue;
    // The top tone of an octave joins the octave below.
    group->clear();
    fListOfButtonGroups.Delete(g);
    button->SetGUIGroupID(previous->GroupID);
    fListOfButtonGroups.AddButton(button);
    previous->Columns = 8;
    // After Delete, index g holds the next group, and the decrement makes the loop look at that
    // index again.
    --g;
  }
}

// After the layout, a changed MinimumHeight is applied through SetBounds, since the layout may
// have changed the number of rows.
void tInstMultipleChoice::LayoutButtons()
{
  tMultipleChoiceOptionList* options = GetOptionList();
  if (options == nullptr)
    return;
  const double before = MinimumHeight();
  switch (options->Layout()) {
    case tMultipleChoiceLayout::mlDefault: tInstButton::LayoutButtons(); break;
    case tMultipleChoiceLayout::mlGroups: LayoutGroups(); break;
    case tMultipleChoiceLayout::mlPiano: LayoutPiano(); break;
  }
  if (MinimumHeight() != before)
    SetBounds(x(), y(), width(), MinimumHeight());
}

void tInstMultipleChoice::LayoutGroups()
{
  const int n = ButtonCount();
  // The layout choices follow the button count. More than 30 buttons, or more than 16 on very
  // small screens, use a 12-point font with spacing of twice the frame thickness. Few or short
  // texts get 20.
  fMinWidth = 0;
  int s = ButtonBorderSpacing();
  if (n == 0)
    return;
  tMultipleChoiceOptionList* options = GetOptionList();
  kvAssert(options != nullptr && options->Count() == n, QStringLiteral("MultipleChoiceList.Count <> ButtonList.Count"));
  if (options == nullptr || options->Count() != n)
    return;
  const int l = GetMaxTextLength();
  const int g = fListOfButtonGroups.Count();
  const int t = FrameThickness();
  int fontSize;
  if (IsSmallSize() && n > 30) {
    fontSize = 8;
  } else if (n > 30 || (ScreenSizeAdaption() == tScreenSizeAdaption::ssaVerySmall && n > 16)) {
    fontSize = 12;
    s = 2 * t;
  } else if (n > 16) {
    fontSize = 15;
  } else if (n <= 6 || l <= 15) {
    fontSize = 20;
  } else {
    fontSize = 15;
  }
  int gs = GroupSpacing();
  int ml = RoundInt(Margins().left());
  int mr = RoundInt(Margins().right());
  if (IsSmallSize()) {
    fontSize = SmallFontSize(fontSize);
    // Small sizes with more than one group and over 32 buttons shrink the spacing, the group gap
    // and the side margins to the minimum.
    if (g > 1 && n > 32) {
      s = t;
      gs = t;
      ml = mr = SafeSideMargin();
    } else if (n > 6 || g > 1) {
      s = 2 * t;
    }
  }
  ButtonTextSettings().SetFontSize(fontSize);
  fActualButtonSpacing = s;
  const int b = GetButtonMinWidth(false);
  int pitch = b + s;
  // Column count across all groups: the width minus the gaps between groups, divided by the pitch
  // of one button plus its spacing.
  const int maxColumns = std::max(1, (width() - gs * (g - 1)) / std::max(1, pitch));
  fListOfButtonGroups.DistributeColumns(maxColumns, IsSmallSize());
  int buttonWidth = b;
  const int rows = fListOfButtonGroups.GetMaxRows();
  // With several rows the pitch is widened so that the columns fill the width between the margins.
  if (rows > 1) {
    pitch = (RoundInt(width() - ml - mr) + s - gs * (g - 1)) / maxColumns;
    buttonWidth = pitch - s;
  }
  const int rowPitch = fButtonHeight + s;
  const double factor = rows <= 1 ? 3 : rows == 2 ? 2 : rows == 3 ? 1.5 : 1;
  fButtonHeight = ScaledHeight(factor);
  // 30 pixels at the top leave room for the caption and the group headings; without a caption 7
  // remain.
  const int top = IsCaptionVisible() ? 30 : 7;
  fForcedHeight = rows * rowPitch + s + top;
  int x = ml + t;
  for (const auto& group : fListOfButtonGroups) {
    // Each group's x and width are stored for PaintClient, which draws the group headings from
    // them.
    group->GroupX = x;
    for (int k = 0; k < group->Count(); ++k)
      PlaceButton((*group)[size_t(k)], x + (k % group->Columns) * pitch, s + top + (k / group->Columns) * rowPitch,
                  buttonWidth, fButtonHeight);
    group->GroupWidth = buttonWidth + pitch * (group->Columns - 1);
    x += gs + pitch * group->Columns;
  }
  // A safe bottom margin larger than the spacing replaces the spacing below the last row.
  if (SafeBottomMargin() > s)
    fForcedHeight += SafeBottomMargin() - s;
}

// Semitone 0 to 11 within the octave is mapped by cStep to one of 7 white-key slots. Black keys
// sit half a key width to the right in the upper row at top 0; white keys sit one row lower. For
// example, tone 4 takes slot 2 in the lower row. Tone 13 takes slot 7, shifted by half a width, in
// the upper row.
QRect tInstMultipleChoice::PianoKeyRect(int aTone) const
{
  static constexpr int cStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  const int m = ((aTone % 12) + 12) % 12;
  const bool black = m == 1 || m == 3 || m == 6 || m == 8 || m == 10;
  const int s = ActualButtonSpacing();
  const int slot = (aTone / 12) * 7 + cStep[m];
  int left = RoundInt(Margins().left()) + slot * (fButtonWidth + s);
  if (black)
    left += fButtonWidth / 2;
  const int top = black ? 0 : fButtonHeight + s;
  return QRect(left, top, fButtonWidth, fButtonHeight);
}

void tInstMultipleChoice::LayoutPiano()
{
  double fontSize = 15;
  // The key width is chosen so that the widest group, with 7 or 8 columns, fills the width between
  // the margins.
  const int s = (IsSmallSize() && fListOfButtonGroups.Count() > 1) ? 2 * FrameThickness() : ButtonBorderSpacing();
  fActualButtonSpacing = s;
  int maxColumns = 1;
  for (const auto& group : fListOfButtonGroups)
    maxColumns = std::max(maxColumns, group->Columns);
  fButtonWidth = RoundInt((width() - Margins().left() - Margins().right() - (maxColumns - 1) * s) / double(maxColumns));
  const int groups = fListOfButtonGroups.Count();
  // Key height: 1.5 units for one group, 1.2 for two and 1 for more.
  fButtonHeight = ScaledHeight(groups <= 1 ? 1.5 : groups == 2 ? 1.2 : 1);
  int y = GetTopOffset();
  for (const auto& group : fListOfButtonGroups) {
    group->GroupY = y;
    if (group->empty()) {
      group->GroupHeight = 0;
      continue;
    }
    // Groups after the first get a gap above them for their heading.
    if (group->GroupID != tGroupId::giOne) {
      y += IsSmallSize() ? 8 : 30;
      group->GroupY = y;
    }
    for (int k = 0; k < group->Count(); ++k) {
      tCtrlSkinBtnMultipleChoice* button = (*group)[size_t(k)];
      // A choice id that is a multiple of 12 and not the group's first button is the top tone of
      // the octave, so it takes key slot 12.
      int h = button->GetChoiceID() % 12;
      if (h == 0 && k > 0)
        h = 12;
      const QRect key = PianoKeyRect(h).translated(0, y);
      PlaceButton(button, key.x(), key.y(), fButtonWidth, fButtonHeight);
    }
    // Each group takes the black-key row and the white-key row, each with its spacing.
    group->GroupHeight = 2 * (fButtonHeight + s);
    y += group->GroupHeight;
  }
  // Titles that do not fit the key height shrink the font.
  const QMarginsF indent = ButtonTextSettings().TextRectIndent();
  const QFont font = KitFont(fontSize, false, &fMeasureBitmap);
  const QFontMetricsF metrics(font, &fMeasureBitmap);
  double tallest = 0;
  const int boxWidth = std::max(1, RoundInt(fButtonWidth - indent.left() - indent.right()));
  for (const tCtrlSkinBtnFramed* button : fBtnList)
    tallest =
        std::max(tallest, metrics.boundingRect(QRectF(0, 0, boxWidth, 500), Qt::TextWordWrap, button->Text()).height());
  // The font shrinks in proportion to make the tallest wrapped title fit. For example, a 30-pixel
  // title in 20 pixels of room gives 15 × 20 / 30 = 10.
  const double available = fButtonHeight - indent.top() - indent.bottom() - 2;
  if (tallest > available && tallest > 0)
    fontSize = fontSize * available / tallest;
  ButtonTextSettings().SetFontSize(fontSize);
  if (IsSmallSize())
    fForcedHeight = SafeBottomMargin() > s ? y + SafeBottomMargin() - s : y;
  else
    fForcedHeight = y + s;
  fMinWidth = 0;
}

void tInstMultipleChoice::PaintClient(QPainter& aCanvas, const QRectF& aClientRect)
{
  // The painter is restored on both paths, and exceptions are reported rather than passed on.
  try {
    aCanvas.save();
    tInstButton::PaintClient(aCanvas, aClientRect);
    tMultipleChoiceOptionList* options = GetOptionList();
    if (options != nullptr && options->Layout() == tMultipleChoiceLayout::mlGroups) {
      aCanvas.setFont(KitFont(9, false, aCanvas.device()));
      const QFontMetricsF metrics(aCanvas.font(), aCanvas.device());
      const double y0 = IsCaptionVisible() ? 20 : 1;
      for (const auto& group : fListOfButtonGroups) {
        const QString name = options->GetGroupName(group->GroupID);
        const double tw = metrics.horizontalAdvance(name);
        const double th = metrics.height();
        const double lineY = y0 + th / 2 + 2;
        double boxWidth = tw + 5;
        // A group wider than its name gets a line from the end of the name to the group's right
        // end, kept 5 pixels from the control's edge. A narrower group has its name cut to the
        // group width.
        if (group->GroupWidth > tw + 5) {
          aCanvas.setPen(QPen(ToQColor(0xFF808080), 1));
          aCanvas.drawLine(QPointF(group->GroupX + tw + 5, lineY),
                           QPointF(std::min<double>(group->GroupX + group->GroupWidth, width() - 5), lineY));
        } else {
          boxWidth = group->GroupWidth;
        }
        aCanvas.setPen(ToQColor(0xFFAAAAAA));
        aCanvas.drawText(QRectF(group->GroupX, y0, boxWidth, 3 * th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         name);
      }
    } else if (options != nullptr && options->Layout() == tMultipleChoiceLayout::mlPiano) {
      aCanvas.setFont(KitFont(9, false, aCanvas.device()));
      const QFontMetricsF metrics(aCanvas.font(), aCanvas.device());
      aCanvas.setRenderHint(QPainter::Antialiasing, true);
      for (const auto& group : fListOfButtonGroups) {
        if (group->empty())
          continue;
        if (group->GroupID != tGroupId::giOne) {
          const QString name = options->GetGroupName(group->GroupID);
          const double tw = metrics.horizontalAdvance(name);
          const double th = metrics.height();
          const double lineY = IsSmallSize() ? group->GroupY - FrameThickness() - 4 : group->GroupY - 15;
          aCanvas.setPen(ToQColor(0xFFAAAAAA));
          aCanvas.drawText(QRectF(5, lineY - th / 2, tw + 5, 3 * th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                           name);
          // The heading line runs to the right edge of the group's last key: slot 12 with 8
          // columns, otherwise 11.
          const QRect lastKey = PianoKeyRect(group->Columns == 8 ? 12 : 11);
          aCanvas.setPen(QPen(ToQColor(0xFF808080), 1));
          aCanvas.drawLine(QPointF(5 + tw + 5, lineY),
                           QPointF(std::min<double>(lastKey.x() + lastKey.width(), width() - 5), lineY));
        }
        for (int tone = 0; tone < 12; ++tone) {
          // Inactive keys are outlined at the group's y position. Their id is the semitone plus 12
          // for each group id.
          if (IsActiveButtonID(tone + 12 * Ord(group->GroupID)))
            continue;
          const QRectF key = QRectF(PianoKeyRect(tone)).translated(0, group->GroupY);
          aCanvas.setPen(QPen(ToQColor(0xFF808080), 0.5));
          aCanvas.setBrush(Qt::NoBrush);
          aCanvas.drawRoundedRect(key, 4, 4);
        }
      }
    }
    aCanvas.restore();
  } catch (const std::exception& e) {
    aCanvas.restore();
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstMultipleChoice.PaintClient"), e);
  }
}

// Finds the nearest button in the direction given. Left and right look for buttons with the same
// top, so in the same row; up and down look for buttons with the same left, so in the same column.
// Without a match, best stays -1 and FocusButton does nothing. Any other navigation returns
// without moving the focus.
void tInstMultipleChoice::FocusNearest(const tCtrlSkinBtnFramed* aFrom, tButtonNavigation aNavigation)
{
  int best = -1;
  for (int i = 0; i < ButtonCount(); ++i) {
    const tCtrlSkinBtnFramed* b = fBtnList[size_t(i)];
    if (b == aFrom)
      continue;
    const tCtrlSkinBtnFramed* current = best >= 0 ? fBtnList[size_t(best)] : nullptr;
    switch (aNavigation) {
      case tButtonNavigation::bnLeftArrow:
        if (b->y() == aFrom->y() && b->x() < aFrom->x() && (!current || b->x() > current->x()))
          best = i;
        break;
      case tButtonNavigation::bnRightArrow:
        if (b->y() == aFrom->y() && b->x() > aFrom->x() && (!current || b->x() < current->x()))
          best = i;
        break;
      case tButtonNavigation::bnUpArrow:
        if (b->x() == aFrom->x() && b->y() < aFrom->y() && (!current || b->y() > current->y()))
          best = i;
        break;
      case tButtonNavigation::bnDownArrow:
        if (b->x() == aFrom->x() && b->y() > aFrom->y() && (!current || b->y() < current->y()))
          best = i;
        break;
      default: return;
    }
  }
  FocusButton(best);
}

// The button must be in range, of the multiple-choice type, and carry its index as its tag;
// otherwise a warning is logged.
void tInstMultipleChoice::DoButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent)
{
  if (aButtonID < 0 || aButtonID >= ButtonCount()) {
    kvWarnInternal(QStringLiteral("tInstMultipleChoice.DoButtonNavigation: Sender not on button list"));
    return;
  }
  auto* button = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(fBtnList[size_t(aButtonID)]);
  if (button == nullptr) {
    kvWarnInternal(QStringLiteral("tInstMultipleChoice.DoButtonNavigation: type not tCtrlSkinBtnMultipleChoice"));
    return;
  }
  if (button->Tag() != aButtonID) {
    kvWarnInternal(OSFormat("tInstMultipleChoice.DoButtonNavigation: lButtonIndex:%d <> lButton.Tag:%d",
                            {aButtonID, button->Tag()}));
    return;
  }
  // Space posts the primary click when the key is released, not when it is pressed.
  if (aNavigation == tButtonNavigation::bnSpace && !aIsKeyDownEvent) {
    if (button->MultipleChoiceOption())
      PostInstEvent(tInstEvent::ieMultipleChoiceClickPrimary, button->MultipleChoiceOption());
    return;
  }
  if (!aIsKeyDownEvent)
    return;
  // Tab asks the screen to move the focus, passing the button's tag.
  if (aNavigation == tButtonNavigation::bnTabFwd || aNavigation == tButtonNavigation::bnTabBwd) {
    if (OnTabAction)
      OnTabAction(tVisibleElement::ewMultipleChoice, aNavigation == tButtonNavigation::bnTabFwd, button->Tag());
    return;
  }
  tMultipleChoiceOptionList* options = GetOptionList();
  // Piano keys use the base class's index order for navigation; the other layouts use the nearest
  // button by geometry.
  if (options != nullptr && options->Layout() == tMultipleChoiceLayout::mlPiano)
    tInstButton::DoButtonNavigation(aButtonID, aNavigation, aIsKeyDownEvent);
  else
    FocusNearest(button, aNavigation);
}

// ---------------------------------------------------------------------------------------------
// tInstChordQuality

tInstChordQuality::tInstChordQuality(QWidget* aParent) : tInstButton(tInstrumentType::instChordQuality, aParent)
{
  SetButtonAlignCenter(true);
}

tCtrlSkinBtnFramed* tInstChordQuality::CreateButton(int aIndex, tCtrlSkinBtnFramed* aButton)
{
  if (aButton == nullptr)
    aButton = new tCtrlSkinBtnChordQuality(this, &ButtonTextSettings());
  return tInstButton::CreateButton(aIndex, aButton);
}

void tInstChordQuality::UpdateFontSize(bool /*aNarrow*/)
{
  // One font size for all buttons: 20, or 14 in small sizes.
  ButtonTextSettings().SetFontSize(IsSmallSize() ? SmallFontSize(20) : 20);
}

void tInstChordQuality::UpdateButtonHeight(int aRows)
{
  // 1.5 units for one row and 1 for more. Unlike the base class, this does not cap the font.
  fButtonHeight = ScaledHeight(aRows <= 1 ? 1.5 : 1);
}

void tInstChordQuality::LayoutButtons()
{
  // A changed MinimumHeight is applied through SetBounds, as in tInstMultipleChoice.
  const double before = MinimumHeight();
  tInstButton::LayoutButtons();
  if (MinimumHeight() != before)
    SetBounds(x(), y(), width(), MinimumHeight());
}

void tInstChordQuality::UpdateButtons()
{
  tVoiceListChordProg* chords = GetVoiceListChordProg();
  // Without a chord progression the buttons stay as they are.
  if (chords == nullptr)
    return;
  SetButtonCount(chords->ChordQualityCount());
  static const tChordDefinitionList cChordDefinitions;
  int index = 0;
  // Buttons are given out in the enum's order to the qualities in the progression's set, so their
  // order does not depend on how the set was filled.
  for (int q = 0; q < EnumCount<tChordQuality>(); ++q) {
    const auto quality = tChordQuality(q);
    if (!chords->ChordQualitySet().Contains(quality) || index >= ButtonCount())
      continue;
    auto* button = static_cast<tCtrlSkinBtnChordQuality*>(fBtnList[size_t(index++)]);
    button->SetChordQuality(quality);
    // Major and minor take the names of the first two predefined chord definitions, read from a
    // list built once; all other qualities use their short names.
    if (quality == tChordQuality::cqMaj)
      button->SetText(cChordDefinitions.GetPreDefined(0).Name);
    else if (quality == tChordQuality::cqMi)
      button->SetText(cChordDefinitions.GetPreDefined(1).Name);
    else
      button->SetText(tTonesNaming::GetChordQualityNameShort(quality, false));
  }
}

void tInstChordQuality::UpdateButtonStates()
{
  tVoiceBase* voice = GetLimitedVoice();
  if (voice == nullptr)
    return;
  for (tCtrlSkinBtnFramed* framed : fBtnList) {
    auto* button = static_cast<tCtrlSkinBtnChordQuality*>(framed);
    // Each button starts as not selected. A note with its quality then gives it that note's
    // relation. Once the relation is something else, any further matching note makes it qrCorrect.
    button->SetQuestionRelation(tQuestionRelation::qrNotSelected);
    for (const tNote* note : *voice) {
      if (note->ChordQuality() != button->ChordQuality())
        continue;
      if (button->QuestionRelation() == tQuestionRelation::qrNotSelected)
        button->SetQuestionRelation(note->QuestionRelation());
      else
        button->SetQuestionRelation(tQuestionRelation::qrCorrect);
    }
  }
}

void tInstChordQuality::ButtonClick(tCtrlSkinBtnFramed* aSender)
{
  auto* button = dynamic_cast<tCtrlSkinBtnChordQuality*>(aSender);
  if (InstrumentManager() == nullptr || button == nullptr)
    return;
  // A button that already shows a relation posts cqNone, which clears it; otherwise its own
  // quality is posted.
  const tChordQuality quality =
      button->QuestionRelation() != tQuestionRelation::qrNotSelected ? tChordQuality::cqNone : button->ChordQuality();
  std::unique_ptr<tInstMsgData> data = tInstMsgData::CreateChordQuality(quality, -1);
  // The message is freed when this method returns, because the poster keeps ownership of the
  // payload.
  PostInstEvent(tInstEvent::ieChordQualityUpdate, data.get());
}

void tInstChordQuality::DoButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent)
{
  // Tab goes to OnTabAction with this element's id; every other key goes to the base navigation by
  // index.
  if (aIsKeyDownEvent && (aNavigation == tButtonNavigation::bnTabFwd || aNavigation == tButtonNavigation::bnTabBwd) &&
      OnTabAction) {
    OnTabAction(tVisibleElement::ewChordQuality, aNavigation == tButtonNavigation::bnTabFwd, aButtonID);
    return;
  }
  tInstButton::DoButtonNavigation(aButtonID, aNavigation, aIsKeyDownEvent);
}

void tInstChordQuality::ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData)
{
  using enum tInstEvent;
  // Unlike tInstMultipleChoice, these events are handled whoever the sender is. Cursor moves,
  // quality changes and full refreshes update the button states; a change of the quality list
  // rebuilds the buttons and lays them out again.
  switch (aEvent) {
    case ieStaffCursorUpdate:
    case ieChordQualityUpdate:
    case ieCompleteRefresh: UpdateButtonStates(); break;
    case ieChordQualityListChange:
      UpdateButtons();
      LayoutButtons();
      break;
    default: break;
  }
  tInstButton::ProcessManagerEvent(aSender, aEvent, aData);
}
