/*
 * A skinned button drawn in one of three ways: vector shapes from a shared tSkinBtnHost (per-state
 * fill and stroke, rounded on the corners its place in a group allows), frames cut from a strip
 * image, or a plain fill, with an optional icon, text and focus frame on top. The text settings
 * come from the constructor or, when none were given, from the host set later. Text layout
 * (GetTextRect, DrawnText) makes room for leading and trailing reserves and for another widget the
 * text must keep clear of, whose moves reach the button through an event filter. Keys turn into
 * navigation callbacks to the owner, Space pressing and clicking the button, and ActionChange
 * mirrors a linked QAction.
 */
#include "controls/uCtrlSkinBtn.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uElidedText.h"
#include "foundation/uOSDialogs.h"

#include <QAction>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

// Corners touching a neighbour in the group stay square: a left button rounds only its left
// corners, middle buttons none.
tCorners ButtonPosCorners(tButtonPosInGroup aPos)
{
  using enum tButtonPosInGroup;
  using enum tCorner;
  switch (aPos) {
    case pigAlone: return cAllCorners;
    case pigLeft: return {crTopLeft, crBottomLeft};
    case pigRight: return {crTopRight, crBottomRight};
    case pigTop: return {crTopLeft, crTopRight};
    case pigBottom: return {crBottomLeft, crBottomRight};
    case pigMiddleHoriz:
    case pigMiddleVert: return {};
  }
  // Reached only for a position outside the enumerators.
  return cAllCorners;
}

// ---------------------------------------------------------------------------------------------
// tSBTextSettings, tSkinBtnHost

tSBTextSettings::tSBTextSettings()
{
  // Every state colour starts opaque black.
  for (tAlphaColor& color : fStateColors)
    color = 0xFF000000;
}

void tSBTextSettings::Assign(const tSBTextSettings& aSBTextSettings)
{
  *this = aSBTextSettings;
}

// The host owns its text settings; buttons without their own settings take a plain pointer to this
// object in SetSkinBtnHost.
tSkinBtnHost::tSkinBtnHost() : fTextSettings(std::make_unique<tSBTextSettings>())
{
  for (tBrush& fill : fStateFill)
    fill = tBrush::Gradient(0xFF000000, 0xFFFFFFFF);
  for (tStrokeBrush& stroke : fStateStroke)
    stroke = tStrokeBrush::Solid(0xFF000000, 1);
}

void tSkinBtnHost::Assign(const tSkinBtnHost& aSkinBtnHost)
{
  // Guards against copying from itself, which would also make the settings copy from themselves.
  if (&aSkinBtnHost == this)
    return;
  fXRadius = aSkinBtnHost.fXRadius;
  fYRadius = aSkinBtnHost.fYRadius;
  fStateFill = aSkinBtnHost.fStateFill;
  fStateStroke = aSkinBtnHost.fStateStroke;
  // The settings are copied into the host's existing object rather than replaced, so buttons
  // already pointing at it see the new values.
  fTextSettings->Assign(*aSkinBtnHost.fTextSettings);
}

// ---------------------------------------------------------------------------------------------
// tCtrlSkinBtnBase

tCtrlSkinBtnBase::tCtrlSkinBtnBase(QWidget* aOwner) : tCtrlSkinBtnBase(aOwner, nullptr) {}

// aTextSettings may be null; SetSkinBtnHost then supplies the host's settings.
tCtrlSkinBtnBase::tCtrlSkinBtnBase(QWidget* aOwner, tSBTextSettings* aTextSettings)
    : tCtrlBase(aOwner), fTextSettings(aTextSettings)
{
  setFocusPolicy(Qt::NoFocus);
  // No image is set yet here, so this always gives the default 80 by 30.
  SetButtonSizeFromImage(0, 0);
}

void tCtrlSkinBtnBase::SetSkinBtnHost(tSkinBtnHost* aValue)
{
  fSkinBtnHost = aValue;
  // Settings given at construction win; the host's are taken only when there are none.
  if (aValue && !fTextSettings)
    fTextSettings = aValue->TextSettings();
}

void tCtrlSkinBtnBase::SetChecked(bool aValue)
{
  if (aValue == fChecked)
    return;
  fChecked = aValue;
  FullRepaint();
}

void tCtrlSkinBtnBase::SetText(const QString& aValue)
{
  if (aValue == fText)
    return;
  fText = aValue;
  FullRepaint();
}

void tCtrlSkinBtnBase::SetTextAdditional(const QString& aValue)
{
  if (aValue == fTextAdditional)
    return;
  fTextAdditional = aValue;
  FullRepaint();
}

void tCtrlSkinBtnBase::SetImage(const QImage* aValue)
{
  fButtonImage = aValue;
  FullRepaint();
}

void tCtrlSkinBtnBase::SetButtonSizeFromImage(double aWidthOffset, double aHeightOffset)
{
  // The four-state strip is drawn at half size, so a frame is an eighth of the image's width and
  // the height is half: a 320 by 60 image gives 40 by 30 plus the offsets. Both divisions truncate
  // before rounding.
  if (fButtonImage && !fButtonImage->isNull())
    resize(RoundInt(aWidthOffset + fButtonImage->width() / 8), RoundInt(aHeightOffset + fButtonImage->height() / 2));
  else
    resize(80, 30);
}

const QPaintDevice* tCtrlSkinBtnBase::PaintDevice() const
{
  // Fonts are measured on the buffer bitmap while double buffering is on, so the dpi used matches
  // the surface the text is drawn on.
  if (fDoubleBufferEnabled && fBufferBitmap && !fBufferBitmap->isNull())
    return fBufferBitmap.get();
  return this;
}

void tCtrlSkinBtnBase::SetButtonWidthFromText(int aMinWidth)
{
  // Without text or settings the width stays as it is.
  if (fText.isEmpty() || !fTextSettings)
    return;
  const QFontMetricsF metrics(KitFont(fTextSettings->FontSize() * fTargetScale, false, PaintDevice()));
  const QMarginsF& indent = fTextSettings->TextRectIndent();
  // The text is measured in target units; the indents are logical already.
  const double textWidth = metrics.horizontalAdvance(fText) / (fTargetScale > 0 ? fTargetScale : 1.0);
  // A text 120 target units wide at scale 2 is 60 logical; with indents of 8 each side the width
  // is 76, or aMinWidth if larger. The height is kept.
  resize(std::max<int>(aMinWidth, RoundInt(textWidth + indent.left() + indent.right())), height());
}

tTextAlign tCtrlSkinBtnBase::GetTextHorizAlign() const
{
  return fTextSettings ? fTextSettings->HorizAlign() : tTextAlign::taCenter;
}

void tCtrlSkinBtnBase::GetButtonImageOffset(tSkinState aState, int& aWidth, int& aOffset) const
{
  // Each state is a quarter of the image: in a 400-pixel-wide image the hover frame starts at 200.
  aWidth = fButtonImage ? fButtonImage->width() / 4 : 0;
  switch (aState) {
    case tSkinState::bsNormal: aOffset = 0; break;
    case tSkinState::bsDown: aOffset = aWidth; break;
    case tSkinState::bsHover: aOffset = 2 * aWidth; break;
    case tSkinState::bsDisabled: aOffset = 3 * aWidth; break;
  }
}

void tCtrlSkinBtn5State::GetButtonImageOffset(tSkinState aState, int& aWidth, int& aOffset) const
{
  // The five-state strip has a separate hover frame for checked (third frame) and unchecked
  // (fourth), with disabled last.
  aWidth = fButtonImage ? fButtonImage->width() / 5 : 0;
  switch (aState) {
    case tSkinState::bsNormal: aOffset = 0; break;
    case tSkinState::bsDown: aOffset = aWidth; break;
    case tSkinState::bsHover: aOffset = (fChecked ? 2 : 3) * aWidth; break;
    case tSkinState::bsDisabled: aOffset = 4 * aWidth; break;
  }
}

void tCtrlSkinBtnBase::SetTextKeepClearOf(QWidget* aWidget, double aAfterGap)
{
  // The filter is taken off the previous widget first, so its moves stop repainting this button.
  if (fTextKeepClearOf)
    fTextKeepClearOf->removeEventFilter(this);
  fTextKeepClearOf = aWidget;
  fKeepClearGap = aAfterGap;
  if (aWidget)
    aWidget->installEventFilter(this);
  FullRepaint();
}

bool tCtrlSkinBtnBase::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // The widget kept clear of moved, changed size or came or went: the text is laid out again.
  if (aWatched == fTextKeepClearOf) {
    switch (aEvent->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide: FullRepaint(); break;
      default: break;
    }
  }
  return tCtrlBase::eventFilter(aWatched, aEvent);
}

double tCtrlSkinBtnBase::KeepClearRight() const
{
  const QWidget* other = fTextKeepClearOf;
  // -1 means nothing in the way: no widget, hidden, zero width, an empty label, or lying wholly
  // outside this button.
  if (!other || !other->isVisibleTo(other->window()) || other->width() <= 0)
    return -1;
  // A label without text is nothing in the way.
  if (const auto* label = qobject_cast<const QLabel*>(other); label && label->text().isEmpty())
    return -1;
  // The position goes through global coordinates, so the other widget need not share this button's
  // parent.
  const QPoint topLeft = mapFromGlobal(other->mapToGlobal(QPoint(0, 0)));
  const QRectF area(topLeft, QSizeF(other->size()));
  if (area.bottom() <= 0 || area.top() >= height() || area.right() <= 0 || area.left() >= width())
    return -1;
  // The result is in target units: right edge 50, gap 4 and scale 2 give 108.
  return (area.right() + fKeepClearGap) * fTargetScale;
}

QRectF tCtrlSkinBtnBase::GetTextRect() const
{
  if (!fTextSettings)
    return fTargetRect;
  const QMarginsF& indent = fTextSettings->TextRectIndent();
  QRectF rect = fTargetRect.adjusted(indent.left() * fTargetScale, indent.top() * fTargetScale,
                                     -indent.right() * fTargetScale, -indent.bottom() * fTargetScale);
  // The leading reserve pushes the left edge right, but never past the right edge.
  if (const double leading = TextLeadingReserve(); leading > rect.left())
    rect.setLeft(std::min(leading, rect.right()));
  const double clear = KeepClearRight();
  if (clear > rect.left() && !fText.isEmpty()) {
    // Where the text stands without the other widget: only a text that reaches into it moves.
    const QFontMetricsF metrics(KitFont(fTextSettings->FontSize() * fTargetScale, false, PaintDevice()));
    const double textWidth = metrics.horizontalAdvance(fText);
    double left = rect.left();
    switch (GetTextHorizAlign()) {
      case tTextAlign::taLeading: break;
      case tTextAlign::taTrailing: left = rect.right() - textWidth; break;
      case tTextAlign::taCenter: left = rect.center().x() - textWidth / 2; break;
    }
    // The text is placed where it would stand and moves only if it starts before the clear edge: a
    // centred 40-wide text in 0 to 100 starts at 30, so a clear edge at 20 changes nothing while
    // one at 50 moves the left edge to 50.
    if (left < clear)
      rect.setLeft(std::min(clear, rect.right()));
  }
  // A centred text whose trailing room (a symbol after it) would run past the right edge moves
  // left as far as the rectangle allows, and only then is it elided.
  if (const double reserve = TextTrailingReserve();
      reserve > 0 && !fText.isEmpty() && GetTextHorizAlign() == tTextAlign::taCenter) {
    const QFontMetricsF metrics(KitFont(fTextSettings->FontSize() * fTargetScale, false, PaintDevice()));
    const double textWidth = metrics.horizontalAdvance(fText);
    const double right = std::max(rect.left(), TextRightLimit(rect, reserve));
    if (rect.center().x() + textWidth / 2 > right) {
      // Rectangle 0 to 100 with its right limit at 80 and a text 70 wide: centred it would end at
      // 85, so the rectangle becomes 10 to 80 and the text ends at 80. A text wider than the room
      // gets the left edge clamped to the rectangle.
      rect.setLeft(std::clamp(right - textWidth, rect.left(), right));
      rect.setRight(right);
    }
  }
  return rect;
}

double tCtrlSkinBtnBase::TextRightLimit(const QRectF& aRect, double aReserve) const
{
  // The trailing room holds the symbol and its gap to the button's edge: it is counted from that
  // edge, not from the text's own indent (the symbol may stand in the indent).
  return std::min(aRect.right(), fTargetRect.right() - aReserve);
}

QString tCtrlSkinBtnBase::DrawnText(const QRectF& aRect) const
{
  // Shortening applies only while a keep-clear widget is set; otherwise the text is drawn whole.
  if (!fTextKeepClearOf || !fTextSettings || fText.isEmpty())
    return fText;
  const QFont font = KitFont(fTextSettings->FontSize() * fTargetScale, false, PaintDevice());
  // A centred text's rectangle leaves its trailing room out already.
  const double reserve = GetTextHorizAlign() == tTextAlign::taCenter ? 0 : TextTrailingReserve();
  const double room = reserve > 0 ? TextRightLimit(aRect, reserve) - aRect.left() : aRect.width();
  if (QFontMetricsF(font).horizontalAdvance(fText) <= room)
    return fText;
  // The text is cut at the right end to fit the measured room.
  return ElidedText(QFontMetrics(font), font, fText, Qt::ElideRight, room);
}

namespace {

Qt::Alignment HorizFlags(tTextAlign aAlign)
{
  switch (aAlign) {
    case tTextAlign::taLeading: return Qt::AlignLeft;
    case tTextAlign::taTrailing: return Qt::AlignRight;
    case tTextAlign::taCenter: break;
  }
  // Centre, and any value outside the enumerators, centres.
  return Qt::AlignHCenter;
}

Qt::Alignment VertFlags(tTextAlign aAlign)
{
  switch (aAlign) {
    case tTextAlign::taLeading: return Qt::AlignTop;
    case tTextAlign::taTrailing: return Qt::AlignBottom;
    case tTextAlign::taCenter: break;
  }
  return Qt::AlignVCenter;
}

}  // namespace

QRectF tCtrlSkinBtnBase::MeasureTextRect(const QRectF& aRect, QPainter& aCanvas) const
{
  if (!fTextSettings)
    return {};
  aCanvas.save();
  aCanvas.setFont(KitFont(fTextSettings->FontSize() * fTargetScale, false, aCanvas.device()));
  // The same font, flags and drawn text as InternalPaint, so the measured rectangle matches the
  // painted one; save and restore keep the font change off the caller's painter.
  const QRectF result = aCanvas.boundingRect(
      aRect, int(HorizFlags(GetTextHorizAlign()) | VertFlags(fTextSettings->VertAlign()) | Qt::TextWordWrap),
      DrawnText(aRect));
  aCanvas.restore();
  return result;
}

void tCtrlSkinBtnBase::InternalPaint(QPainter& aCanvas)
{
  int step = 0;
  try {
    const double s = fTargetScale;
    tSkinState drawnState = fCurrentState;
    // A checked button at rest is drawn pressed.
    if (fChecked && drawnState == tSkinState::bsNormal)
      drawnState = tSkinState::bsDown;
    // Images are drawn at half their pixel size, times the target scale and fImageScaling.
    const double imageScale = fImageScaling * s / 2;
    const tCorners corners = ButtonPosCorners(fButtonPosInGroup);

    if (fSkinBtnHost) {
      step = 1;
      const tStrokeBrush& stroke = fSkinBtnHost->GetStateStroke(drawnState);
      const double t = stroke.Thickness * s;
      double rx = fSkinBtnHost->XRadius() * s;
      double ry = fSkinBtnHost->YRadius() * s;
      QRectF rect = fTargetRect;
      // The stroke is a filled outer shape with the fill inset by its thickness on top; the radii
      // shrink by 0.4 of the thickness, so thickness 2 and radius 6 give radius 5.2 inside. A
      // bkNone stroke still insets the fill, leaving a gap.
      if (t > 0) {
        if (stroke.Kind != tBrushKind::bkNone)
          FillRoundRect(aCanvas, rect, rx, ry, corners, stroke.Color);
        rect.adjust(t, t, -t, -t);
        rx -= 0.4 * t;
        ry -= 0.4 * t;
      }
      FillRoundRect(aCanvas, rect, rx, ry, corners, fSkinBtnHost->GetStateFill(drawnState));
      step = 11;
    } else if (fButtonImage && !fButtonImage->isNull()) {
      step = 2;
      int w = 0;
      int o = 0;
      GetButtonImageOffset(drawnState, w, o);
      const int h = fButtonImage->height();
      if (!fStretchButtonImage) {
        // Unstretched, only the state's frame is drawn, at its scaled own size from the top left.
        aCanvas.drawImage(QRectF(0, 0, imageScale * w, imageScale * h), *fButtonImage, QRectF(o, 0, w, h));
      } else {
        // 20-pixel caps keep their width; the 8-pixel middle stretches across the rest.
        const double cap = 20 * imageScale;
        const QRectF& r = fTargetRect;
        aCanvas.drawImage(QRectF(r.left(), r.top(), cap, r.height()), *fButtonImage, QRectF(o, 0, 20, h));
        aCanvas.drawImage(QRectF(r.left() + cap, r.top(), std::max(0.0, r.width() - 2 * cap), r.height()),
                          *fButtonImage, QRectF(o + 20, 0, 8, h));
        aCanvas.drawImage(QRectF(r.left() + r.width() - cap, r.top(), cap, r.height()), *fButtonImage,
                          QRectF(o + 28, 0, 20, h));
      }
      step = 21;
    } else {
      step = 3;
      // Neither host nor image: the whole button is a flat fill.
      aCanvas.fillRect(fTargetRect, ToQColor(0xFF00BFFF));
      step = 31;
    }

    if (fIconImage && !fIconImage->isNull()) {
      step = 5;
      const double w = fIconImage->width() / 2.0;
      const double h = fIconImage->height() / 2.0;
      // The icon, at half its pixel size, is centred in logical units, shifted by
      // fIconImageOffset, then scaled.
      const QRectF iconRect(((width() - w) / 2 + fIconImageOffset.x()) * s,
                            ((height() - h) / 2 + fIconImageOffset.y()) * s, w * s, h * s);
      aCanvas.drawImage(iconRect, *fIconImage);
      step = 51;
    }

    if (!fText.isEmpty() && fTextSettings) {
      step = 6;
      const QRectF textRect = GetTextRect();
      const Qt::Alignment horiz = HorizFlags(GetTextHorizAlign());
      aCanvas.setFont(KitFont(fTextSettings->FontSize() * s, false, aCanvas.device()));
      // The main text follows the drawn state; the additional text always uses the normal state's
      // colour, top aligned fIconImageOffset-free and moved down by fTextAddY.
      aCanvas.setPen(ToQColor(fTextSettings->GetStateColor(drawnState)));
      aCanvas.drawText(textRect, int(horiz | VertFlags(fTextSettings->VertAlign()) | Qt::TextWordWrap),
                       DrawnText(textRect));
      if (!fTextAdditional.isEmpty()) {
        aCanvas.setPen(ToQColor(fTextSettings->GetStateColor(tSkinState::bsNormal)));
        aCanvas.drawText(textRect.translated(0, fTextAddY * s), int(horiz | Qt::AlignTop | Qt::TextWordWrap),
                         fTextAdditional);
      }
      step = 61;
    }

    // The focus frame shows only with focus, the effect not disabled, and the button not drawn
    // pressed.
    if (hasFocus() && !DisableFocusEffect() && drawnState != tSkinState::bsDown) {
      step = 7;
      // Each indent is added to its edge, so right and bottom indents must be negative to move
      // inwards.
      const QRectF focusRect = fTargetRect.adjusted(fFocusRectIndent.left() * s, fFocusRectIndent.top() * s,
                                                    fFocusRectIndent.right() * s, fFocusRectIndent.bottom() * s);
      // A dashed pen one logical unit wide.
      tStrokeBrush pen = tStrokeBrush::Solid(0x90FFFFFF, s);
      pen.Dash = tStrokeDash::sdDash;
      aCanvas.save();
      aCanvas.setPen(pen.ToQPen());
      aCanvas.setBrush(Qt::NoBrush);
      aCanvas.drawRect(focusRect);
      aCanvas.restore();
      step = 71;
    }
  } catch (const std::exception& e) {
    // The step shows how far painting got: 1, 2 or 3 for host, image or fill background, 5 icon, 6
    // text, 7 focus frame, each followed by its closing value ending in 1.
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tCtrlSkinBtnBase.InternalPaint: Step:%d failed"), {step}), e);
  }
}

// ---------------------------------------------------------------------------------------------
// Keyboard and focus

tButtonNavigation tCtrlSkinBtnBase::KeyNavigation(const QKeyEvent* aEvent) const
{
  // The keypad flag is dropped so keypad arrows count like the others.
  const Qt::KeyboardModifiers modifiers = aEvent->modifiers() & ~Qt::KeypadModifier;
  switch (aEvent->key()) {
    case Qt::Key_Tab:
      // Tab counts with any modifiers, Shift making it backward; arrows count only with none.
      return modifiers.testFlag(Qt::ShiftModifier) ? tButtonNavigation::bnTabBwd : tButtonNavigation::bnTabFwd;
    case Qt::Key_Backtab: return tButtonNavigation::bnTabBwd;
    default: break;
  }
  if (modifiers != Qt::NoModifier)
    return tButtonNavigation::bnNone;
  switch (aEvent->key()) {
    case Qt::Key_Left: return tButtonNavigation::bnLeftArrow;
    case Qt::Key_Right: return tButtonNavigation::bnRightArrow;
    case Qt::Key_Up: return tButtonNavigation::bnUpArrow;
    case Qt::Key_Down: return tButtonNavigation::bnDownArrow;
    default: return tButtonNavigation::bnNone;
  }
}

// Tab and Backtab are routed to this button's own handlers here, before Qt's focus chain can take
// them, and the event counts as handled only if a handler accepted it.
bool tCtrlSkinBtnBase::event(QEvent* aEvent)
{
  // Tab is a navigation of the button, not Qt's focus chain.
  if (aEvent->type() == QEvent::KeyPress || aEvent->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(aEvent);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      if (aEvent->type() == QEvent::KeyPress)
        keyPressEvent(key);
      else
        keyReleaseEvent(key);
      return key->isAccepted();
    }
  }
  return tCtrlBase::event(aEvent);
}

void tCtrlSkinBtnBase::keyPressEvent(QKeyEvent* aEvent)
{
  tCtrlBase::keyPressEvent(aEvent);
  // The base class runs first; navigation is reported only while this button has focus.
  if (!hasFocus())
    return;
  // A key press turns the focus frame back on.
  SetDisableFocusEffect(false);
  tButtonNavigation navigation;
  // Space presses the button only while the mouse is not holding it, so the two never drive the
  // state at once.
  if (aEvent->key() == Qt::Key_Space && !fMouseIsDown) {
    SetCurrentState(tSkinState::bsDown);
    navigation = tButtonNavigation::bnSpace;
  } else {
    navigation = KeyNavigation(aEvent);
  }
  if (navigation == tButtonNavigation::bnNone)
    return;
  // The owner learns of the key with the button's Tag and true for a press.
  if (fOnButtonNavigation)
    fOnButtonNavigation(Tag(), navigation, true);
  aEvent->accept();
}

void tCtrlSkinBtnBase::keyReleaseEvent(QKeyEvent* aEvent)
{
  // Held keys repeat as press and release pairs here; only the last release counts.
  if (aEvent->isAutoRepeat()) {
    tCtrlBase::keyReleaseEvent(aEvent);
    return;
  }
  tButtonNavigation navigation;
  if (aEvent->key() == Qt::Key_Space && !fMouseIsDown) {
    SetCurrentState(tSkinState::bsNormal);
    // Releasing Space returns the button to rest and clicks it, then reports false for a release.
    Click();
    navigation = tButtonNavigation::bnSpace;
  } else {
    navigation = KeyNavigation(aEvent);
  }
  if (navigation != tButtonNavigation::bnNone && fOnButtonNavigation)
    fOnButtonNavigation(Tag(), navigation, false);
  tCtrlBase::keyReleaseEvent(aEvent);
}

void tCtrlSkinBtnBase::focusInEvent(QFocusEvent* aEvent)
{
  tCtrlBase::focusInEvent(aEvent);
  FullRepaint();
}

void tCtrlSkinBtnBase::focusOutEvent(QFocusEvent* aEvent)
{
  tCtrlBase::focusOutEvent(aEvent);
  // Losing focus while Space is held would leave the button drawn pressed, so it is set back to
  // normal.
  if (fCurrentState == tSkinState::bsDown)
    SetCurrentState(tSkinState::bsNormal);
  FullRepaint();
}

// The action link: the caption goes to the text (or the hint), checked, enabled and visible follow
// the action.
void tCtrlSkinBtnBase::ActionChange()
{
  QAction* action = Action();
  if (!action)
    return;
  if (fActionTextLinksToHint)
    setToolTip(action->text());
  else
    SetText(action->text());
  SetChecked(action->isChecked());
  setEnabled(action->isEnabled());
  // fHiddenByAction records that the action hid the button, so showing again undoes only that
  // hide, not one made by other code.
  if (!action->isVisible()) {
    fHiddenByAction = true;
    hide();
  } else if (fHiddenByAction) {
    fHiddenByAction = false;
    show();
  }
}

// ---------------------------------------------------------------------------------------------
// tCtrlSkinBtnInternal

tCtrlSkinBtnInternal::tCtrlSkinBtnInternal(QWidget* aOwner) : tCtrlSkinBtnBase(aOwner)
{
  // These buttons take focus by Tab and click, unlike the base class, which takes none.
  setFocusPolicy(Qt::StrongFocus);
}

tCtrlSkinBtnInternal::tCtrlSkinBtnInternal(QWidget* aOwner, tSBTextSettings* aTextSettings)
    : tCtrlSkinBtnBase(aOwner, aTextSettings)
{
  setFocusPolicy(Qt::StrongFocus);
}
