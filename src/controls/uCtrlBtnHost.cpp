/*
 * Builds and runs the four-button control bar. The constructor creates one QAction and one skin
 * button per index, links them, and forwards each triggered action to the execute handler, which
 * reads the action's tag. Button state flows from the pointed-to tCtrlBtnSettings through
 * UpdateButton into the action and the image, and SetPlayingButton swaps one button to the stop
 * image and tag 4 until it is cleared. Layout places the buttons against the outer edges and
 * derives the info-text rectangles in logical units. InternalPaint draws the background, stars,
 * silent symbol, texts and thumbs into those rectangles, scaled by the drawing scale, and setters
 * store a value, re-run Layout where geometry depends on it, and request a repaint.
 */
#include "controls/uCtrlBtnHost.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"

#include <QAction>
#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

// Tag that a playing button's action carries in place of its index; it lies outside the regular
// indices 0 to 3, so the handler can tell a stop request from a button press.
constexpr int cPlayingTag = 4;

}  // namespace

int ActionTag(const QAction* aAction)
{
  // A null action, or one whose data is not an integer, yields 0, the same as button 0's tag.
  return aAction ? aAction->data().toInt() : 0;
}

void SetActionTag(QAction* aAction, int aTag)
{
  if (aAction)
    aAction->setData(aTag);
}

tCtrlBtnHost::tCtrlBtnHost(QWidget* aOwner) : tCtrlDoubleBuffer(aOwner)
{
  // The bar takes no mouse hits itself (its buttons do) and never the focus.
  setFocusPolicy(Qt::NoFocus);
  // These captions stay shown only until SetButtonSettings supplies the settings' captions through
  // UpdateButton.
  static const char* const cCaptions[cCtrlBtnCount] = {"xNew Question", "xRepeat Question", "xButton3", "xButton4"};
  for (int i = 0; i < cCtrlBtnCount; ++i) {
    auto* action = new QAction(QString::fromLatin1(cCaptions[i]), this);
    SetActionTag(action, i);
    // Each action gets one shortcut: button i takes the key i places after the one four past vkF1.
    AddShortCuts(action, {tShortcut(vkF1 + 4 + i)});
    // The lambda passes the action itself, so the handler reads the tag at trigger time; while a
    // button plays, that tag is 4 rather than its index. Without a handler a trigger does nothing.
    connect(action, &QAction::triggered, this, [this, action] {
      if (fExecuteEvent)
        fExecuteEvent(action);
    });
    fActionList[size_t(i)] = action;
  }
  for (int i = 0; i < cCtrlBtnCount; ++i) {
    // All buttons share fButtonTextSettings by pointer, which is why the destructor removes them
    // before the members are destroyed.
    auto* button = new tCtrlSkinBtnInternal(this, &fButtonTextSettings);
    button->SetDoubleBufferEnabled(true);
    // The focus indent, size and text offset set here serve the initial layout;
    // SetScreenSizeAdaption replaces all of them.
    button->SetFocusRectIndent(QRectF(QPointF(8, 8), QPointF(-8, -24)));
    button->resize(95, 89);
    button->SetTextAdditionalYpos(52);
    button->SetTag(i);
    // Arrow and tab keys on a button come back with its tag as the id, which equals its index
    // because of SetTag(i) above.
    button->SetOnButtonNavigation([this](int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent) {
      ButtonNavigation(aButtonID, aNavigation, aIsKeyDownEvent);
    });
    button->SetAction(fActionList[size_t(i)]);
    fButtonList[size_t(i)] = button;
  }
  // Sets the bar to 97 high and keeps the width; Layout then places the buttons against the
  // current width, and resizeEvent repeats this on every resize.
  resize(width(), 97);
  Layout();
}

tCtrlBtnHost::~tCtrlBtnHost()
{
  // The buttons point to the text settings: they go first.
  for (tCtrlSkinBtnInternal*& button : fButtonList) {
    delete button;
    button = nullptr;
  }
}

void tCtrlBtnHost::SetButtonActionExecuteEvent(tActionExecuteEvent aEvent)
{
  fExecuteEvent = std::move(aEvent);
}

bool tCtrlBtnHost::CheckIndex(int aButtonIndex, const char* aMethod) const
{
  // Range guard for public index arguments: an out-of-range value logs a warning naming the
  // calling method, and the caller returns without effect.
  if (aButtonIndex >= 0 && aButtonIndex < cCtrlBtnCount)
    return true;
  kvWarnInternal(
      QStringLiteral("tCtrlBtnHost.%1: aButtonIndex out of range:%2").arg(QLatin1String(aMethod)).arg(aButtonIndex));
  return false;
}

QAction* tCtrlBtnHost::GetButtonAction(int aIndex) const
{
  // Unlike CheckIndex, these accessors return nullptr for a bad index without any warning.
  return aIndex >= 0 && aIndex < cCtrlBtnCount ? fActionList[size_t(aIndex)] : nullptr;
}

tCtrlSkinBtnInternal* tCtrlBtnHost::Button(int aIndex) const
{
  return aIndex >= 0 && aIndex < cCtrlBtnCount ? fButtonList[size_t(aIndex)] : nullptr;
}

tCtrlBtnImageKind tCtrlBtnHost::ImageKindOf(int aButtonIndex) const
{
  // Without settings, or when the stored ImageIndex lies outside the enum, the new-question image
  // is used. The index is not checked here; callers pass 0 to 3.
  if (!fButtonSettings)
    return tCtrlBtnImageKind::cbiNewQuestion;
  const tCtrlBtnImageKind kind = fButtonSettings->ButtonSettings[size_t(aButtonIndex)].ImageIndex;
  return EnumInRange<tCtrlBtnImageKind>(Ord(kind)) ? kind : tCtrlBtnImageKind::cbiNewQuestion;
}

const QImage* tCtrlBtnHost::ButtonImage(tCtrlBtnImageKind aKind) const
{
  // Returns the address of the stored slot, not a copy, so a button keeps seeing whatever SetImage
  // later writes into that slot.
  return &fImageList[aKind];
}

void tCtrlBtnHost::SetButtonSettings(tCtrlBtnSettings* aValue)
{
  fButtonSettings = aValue;
  // A null pointer only detaches the settings; the buttons keep their current captions, images and
  // enabled states.
  if (fButtonSettings)
    for (int i = 0; i < cCtrlBtnCount; ++i)
      UpdateButton(i);
}

void tCtrlBtnHost::UpdateButton(int aButtonIndex)
{
  if (!CheckIndex(aButtonIndex, "UpdateButton") || !fButtonSettings)
    return;
  const tCtrlBtnSetting& setting = fButtonSettings->ButtonSettings[size_t(aButtonIndex)];
  QAction* action = fActionList[size_t(aButtonIndex)];
  action->setEnabled(setting.Enabled);
  // No captions on the smallest bar.
  action->setText(fScreenSizeAdaption == tScreenSizeAdaption::ssaVerySmall ? QString() : setting.Caption);
  // A playing button keeps its stop image until it stops.
  if (aButtonIndex != fPlayingButtonIndex)
    fButtonList[size_t(aButtonIndex)]->SetImage(ButtonImage(ImageKindOf(aButtonIndex)));
}

void tCtrlBtnHost::SetButtonText(int aButtonIndex, const QString& aText)
{
  if (!CheckIndex(aButtonIndex, "SetButtonText") || !fButtonSettings)
    return;
  // The caption is written into the shared settings, so it persists there and not only on the
  // action.
  fButtonSettings->ButtonSettings[size_t(aButtonIndex)].Caption = aText;
  UpdateButton(aButtonIndex);
}

bool tCtrlBtnHost::SetFocusedButton(int aButtonIndex, bool aShowFocusEffect)
{
  if (!CheckIndex(aButtonIndex, "SetFocusedButton"))
    return false;
  tCtrlSkinBtnInternal* button = fButtonList[size_t(aButtonIndex)];
  // A disabled button refuses the focus, and the result is false without touching the current
  // focus.
  if (!button->isEnabled())
    return false;
  // ButtonNavigation passes false when focus arrives on the button itself and true for arrow-key
  // moves, so only moves between buttons show the effect.
  button->SetDisableFocusEffect(!aShowFocusEffect);
  button->setFocus(Qt::OtherFocusReason);
  button->FullRepaint();
  return true;
}

bool tCtrlBtnHost::SetPlayingButton(int aButtonIndex)
{
  // Indices above 3 are rejected without change; anything below -1 is treated as -1 just below.
  if (aButtonIndex > 3) {
    kvWarnInternal(QStringLiteral("tCtrlBtnHost.SetPlayingButton: aButtonIndex out of range:%1").arg(aButtonIndex));
    return false;
  }
  // Any negative index means none.
  if (aButtonIndex < -1)
    aButtonIndex = -1;
  // Requesting the current state again, including -1 when nothing plays, reports no change.
  if (aButtonIndex == fPlayingButtonIndex)
    return false;
  bool changed = false;
  // The previous playing button gets its regular image and its own index back as its tag first.
  // Example: button 1 plays and 2 is requested; button 1 returns to its image with tag 1, button 2
  // gets the stop image and tag 4, and the result is true.
  if (fPlayingButtonIndex >= 0) {
    const int old = fPlayingButtonIndex;
    fPlayingButtonIndex = -1;
    fButtonList[size_t(old)]->SetImage(ButtonImage(ImageKindOf(old)));
    SetActionTag(fActionList[size_t(old)], old);
    changed = true;
  }
  // At this point no action should carry tag 4; any action whose tag differs from its index is
  // restored, with a warning, so afterwards at most the new button carries tag 4.
  for (int i = 0; i < cCtrlBtnCount; ++i)
    if (ActionTag(fActionList[size_t(i)]) != i) {
      SetActionTag(fActionList[size_t(i)], i);
      fButtonList[size_t(i)]->SetImage(ButtonImage(ImageKindOf(i)));
      kvWarnInternal(QStringLiteral("tCtrlBtnHost.SetPlayingButton: Button still set to be playing index:%1").arg(i));
    }
  int playing = -1;
  if (aButtonIndex >= 0) {
    // A disabled button cannot start playing: a warning is logged, nothing plays, and the result
    // is true only if an old button was stopped.
    if (!fActionList[size_t(aButtonIndex)]->isEnabled()) {
      kvWarnInternal(
          QStringLiteral("tCtrlBtnHost.SetPlayingButton: aButtonIndex is not enabled = %1").arg(aButtonIndex));
    } else {
      fButtonList[size_t(aButtonIndex)]->SetImage(ButtonImage(tCtrlBtnImageKind::cbiStop));
      SetActionTag(fActionList[size_t(aButtonIndex)], cPlayingTag);
      playing = aButtonIndex;
      changed = true;
    }
  }
  // Written once at the end, so the field is -1 whenever the requested button could not be shown
  // as playing.
  fPlayingButtonIndex = playing;
  return changed;
}

void tCtrlBtnHost::StopPlaying()
{
  // Triggers the action that carries tag 4, so the execute handler receives a stop request; this
  // method itself does not reset the playing index or the image.
  if (fPlayingButtonIndex >= 0)
    fActionList[size_t(fPlayingButtonIndex)]->trigger();
}

void tCtrlBtnHost::SetPlayQuestionLimitText(const QString& aText)
{
  // Buttons 1 and 3 each carry one additional text at the Y offset set in the constructor or in
  // SetScreenSizeAdaption.
  fButtonList[1]->SetTextAdditional(aText);
}

void tCtrlBtnHost::SetTimeLimitText(const QString& aText)
{
  fButtonList[3]->SetTextAdditional(aText);
}

bool tCtrlBtnHost::ProcessShortCut(int aKey, Qt::KeyboardModifiers aShift)
{
  // Only the first action whose shortcut matches is triggered. The result is true only when an
  // execute handler exists, so without one the key is reported as unhandled although the action
  // fired.
  for (QAction* action : fActionList)
    if (OSShortCutMatches(action, aKey, aShift)) {
      action->trigger();
      return bool(fExecuteEvent);
    }
  return false;
}

void tCtrlBtnHost::ButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDownEvent)
{
  if (aButtonID < 0 || aButtonID >= cCtrlBtnCount)
    return;
  // When focus lands on a button by itself, the bar takes it over without the focus effect and
  // without the key-down check.
  if (aNavigation == tButtonNavigation::bnReceiveFocus) {
    SetFocusedButton(aButtonID, false);
    return;
  }
  // Arrow and tab moves act only on key-down, so the matching key-up does not move a second time.
  if (!aIsKeyDownEvent)
    return;
  switch (aNavigation) {
    case tButtonNavigation::bnLeftArrow:
    case tButtonNavigation::bnUpArrow:
      // Left and up go to the nearest enabled button with a lower index, right to the nearest with
      // a higher one; there is no wrapping, so at an end, or with only disabled neighbours, the
      // focus stays.
      for (int i = aButtonID - 1; i >= 0; --i)
        if (fButtonList[size_t(i)]->isEnabled()) {
          SetFocusedButton(i, true);
          break;
        }
      break;
    case tButtonNavigation::bnRightArrow:
      for (int i = aButtonID + 1; i < cCtrlBtnCount; ++i)
        if (fButtonList[size_t(i)]->isEnabled()) {
          SetFocusedButton(i, true);
          break;
        }
      break;
    case tButtonNavigation::bnTabFwd:
    case tButtonNavigation::bnTabBwd:
      // Tab leaves the bar: the owner's tab handler receives this element, the direction and the
      // button it came from.
      if (fTabAction)
        fTabAction(tVisibleElement::ewControlButtons, aNavigation == tButtonNavigation::bnTabFwd, aButtonID);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Images and properties

void tCtrlBtnHost::SetImage(tCtrlBtnImageKind aKind, const QImage& aImage)
{
  // Any button may show this kind, so all are repainted; because they hold pointers into
  // fImageList (see ButtonImage), they show the new image without being reassigned.
  fImageList[aKind] = aImage;
  for (tCtrlSkinBtnInternal* button : fButtonList)
    button->FullRepaint();
  update();
}

void tCtrlBtnHost::SetImageBackGround(const QImage& aImage)
{
  fImageBackground = aImage;
  update();
}

void tCtrlBtnHost::SetImageSilentMode(const QImage& aImage)
{
  fImageSilentMode = aImage;
  update();
}

void tCtrlBtnHost::SetInfoText(const QString& aValue)
{
  if (aValue == fInfoText)
    return;
  fInfoText = aValue;
  // Info text and star rating exclude each other: a non-empty text hides the stars, but clearing
  // the text does not bring them back.
  if (!fInfoText.isEmpty())
    fStarRating = -1;
  update();
}

void tCtrlBtnHost::SetStarRating(int aValue)
{
  if (aValue == fStarRating)
    return;
  fStarRating = aValue;
  // A rating of 0 or more clears the info text; a negative rating leaves it.
  if (fStarRating >= 0)
    fInfoText.clear();
  update();
}

void tCtrlBtnHost::SetThumbsUpDown(int aValue)
{
  if (aValue == fThumbsUpDown)
    return;
  fThumbsUpDown = aValue;
  update();
}

void tCtrlBtnHost::SetShowSilentModeSymbol(bool aValue)
{
  if (aValue == fShowSilentModeSymbol)
    return;
  fShowSilentModeSymbol = aValue;
  update();
}

void tCtrlBtnHost::SetInfoTextSub(const QString& aValue)
{
  if (aValue == fInfoTextSub)
    return;
  fInfoTextSub = aValue;
  // A new permanent sub-text discards any temporary one, which would otherwise take precedence
  // when painting.
  fInfoTextSubTmp.clear();
  // Layout runs because whether any sub-text exists decides whether the info area is split in two.
  Layout();
  update();
}

void tCtrlBtnHost::SetInfoTextSubTmp(const QString& aValue)
{
  if (aValue == fInfoTextSubTmp)
    return;
  fInfoTextSubTmp = aValue;
  Layout();
  update();
}

void tCtrlBtnHost::SetSafeSideMargin(double aValue)
{
  if (aValue == fSafeSideMargin)
    return;
  fSafeSideMargin = aValue;
  // The safe margin can only raise the side margins; a smaller value leaves them as they are until
  // SetMargins or SetScreenSizeAdaption sets them again.
  fMargins.setLeft(std::max(fMargins.left(), aValue));
  fMargins.setRight(std::max(fMargins.right(), aValue));
  Layout();
}

void tCtrlBtnHost::SetMargins(const QMarginsF& aValue)
{
  // The margins are taken as given, without applying fSafeSideMargin.
  fMargins = aValue;
  Layout();
}

void tCtrlBtnHost::SetScreenSizeAdaption(tScreenSizeAdaption aValue)
{
  if (aValue == fScreenSizeAdaption)
    return;
  fScreenSizeAdaption = aValue;
  const bool verySmall = aValue == tScreenSizeAdaption::ssaVerySmall;
  // ssaVerySmall gives a bar 40 high with 47×35 buttons at half image scale; every other value
  // gives 56 high with 63×47 buttons at 0.67.
  resize(width(), verySmall ? 40 : 56);
  fMargins = verySmall ? QMarginsF(2, 2, 2, 0) : QMarginsF(4, 4, 4, 0);
  // The safe side margin is applied again on top of the fresh default margins.
  fMargins.setLeft(std::max(fMargins.left(), fSafeSideMargin));
  fMargins.setRight(std::max(fMargins.right(), fSafeSideMargin));
  fButtonTextSettings.SetFontSize(7);
  for (tCtrlSkinBtnInternal* button : fButtonList) {
    button->resize(verySmall ? QSize(47, 35) : QSize(63, 47));
    button->SetImageScaling(verySmall ? 0.5 : 0.67);
    button->SetFocusRectIndent(QRectF(QPointF(4, 4), QPointF(-4, -4)));
    button->SetTextAdditionalYpos(4);
    button->FullRepaint();
  }
  // UpdateButton runs again because captions depend on the adaption: ssaVerySmall shows none.
  for (int i = 0; i < cCtrlBtnCount; ++i)
    UpdateButton(i);
  Layout();
  update();
}

void tCtrlBtnHost::resizeEvent(QResizeEvent* aEvent)
{
  // The rectangles are recomputed from the new size before the base class handles the resize.
  Layout();
  tCtrlDoubleBuffer::resizeEvent(aEvent);
}

void tCtrlBtnHost::Layout()
{
  // Returns while the button array has not been filled yet.
  if (!fButtonList[0])
    return;
  const bool small = IsSmall();
  const double gap = small ? 2 : 8;
  auto place = [](tCtrlSkinBtnInternal* aButton, double aX, double aY) { aButton->move(RoundInt(aX), RoundInt(aY)); };
  tCtrlSkinBtnInternal* b0 = fButtonList[0];
  tCtrlSkinBtnInternal* b1 = fButtonList[1];
  tCtrlSkinBtnInternal* b2 = fButtonList[2];
  tCtrlSkinBtnInternal* b3 = fButtonList[3];
  // Buttons 0 and 1 sit from the left margin, 3 and 2 from the right one, so the free middle grows
  // with the width. Example at normal size, width 800, margins 4 and buttons 95 wide: b0 at x 4,
  // b1 at 107, b3 at 701, b2 at 598, and the info area spans 207 to 593.
  place(b0, fMargins.left(), fMargins.top());
  place(b1, fMargins.left() + b0->width() + gap, fMargins.top());
  place(b3, width() - fMargins.right() - b3->width(), fMargins.top());
  place(b2, b3->x() - gap - b2->width(), fMargins.top());
  const double left = b1->x() + b1->width() + 5;
  const double right = b2->x() - 5;
  const bool hasSub = !fInfoTextSubTmp.isEmpty() || !fInfoTextSub.isEmpty();
  if (hasSub) {
    // With a sub-text the area splits at half height, and the sub-text rectangle starts overlap
    // units higher, so the two share a band. At the constructor's height 97 and normal size, the
    // info text runs from 0 to 48.5 and the sub-text from 33.5 to 97.
    const double overlap = fScreenSizeAdaption == tScreenSizeAdaption::ssaSmall       ? 9
                           : fScreenSizeAdaption == tScreenSizeAdaption::ssaVerySmall ? 6
                                                                                      : 15;
    fInfoTextRect = QRectF(QPointF(left, 0), QPointF(right, height() / 2.0));
    fInfoTextSubRect = QRectF(QPointF(left, height() / 2.0 - overlap), QPointF(right, height()));
  } else {
    fInfoTextRect = QRectF(QPointF(left, 0), QPointF(right, height()));
    fInfoTextSubRect = QRectF();
  }
}

QRectF tCtrlBtnHost::SilentModeRect() const
{
  if (fImageSilentMode.isNull())
    return {};
  // Half the pixel size, as drawImage uses in InternalPaint; the symbol's right edge stands 7 left
  // of button 2 and its bottom 8 above the bar's bottom.
  const double w = fImageSilentMode.width() / 2.0;
  const double h = fImageSilentMode.height() / 2.0;
  const double right = fButtonList[2]->x() - 7;
  const double bottom = height() - 8;
  return QRectF(right - w, bottom - h, w, h);
}

// ---------------------------------------------------------------------------------------------
// Painting

void tCtrlBtnHost::InternalPaint(QPainter& aCanvas)
{
  try {
    using enum tScreenSizeAdaption;
    // Layout works in logical units; s converts them to target units, so each rectangle from
    // Layout or SilentModeRect is multiplied by s before drawing.
    const double s = fTargetScale;
    const bool small = IsSmall();
    const double centerX = fInfoTextRect.center().x() * s;
    // Images are drawn at half their pixel size times the drawing scale (and aExtra).
    auto drawImage = [&](const QImage& aImage, double aLeft, double aTop, double aExtra) {
      const double w = aImage.width() / 2.0 * s * aExtra;
      const double h = aImage.height() / 2.0 * s * aExtra;
      aCanvas.drawImage(QRectF(aLeft, aTop, w, h), aImage);
      return w;
    };

    if (!fImageBackground.isNull()) {
      QRectF source(0, 0, fImageBackground.width(), fImageBackground.height());
      // On small bars the source is cut by 5 pixels at the top and at the bottom, then stretched
      // over the whole target.
      if (small)
        source.adjust(0, 5, 0, -5);
      aCanvas.drawImage(fTargetRect, fImageBackground, source);
    }

    const QImage& starOn = fImageList[tCtrlBtnImageKind::cbiStarOn];
    const QImage& starOff = fImageList[tCtrlBtnImageKind::cbiStarOff];
    const QImage& starPerfect = fImageList[tCtrlBtnImageKind::cbiStarPerfect];
    // Ratings 0 to 5 draw five stars, the first fStarRating of them lit, each centred on its slot.
    // Slot 3 sits on the info area's centre and the others step by pitch: at normal size with s 1,
    // the stars stand at the centre −90, −45, 0, +45 and +90.
    if (fStarRating >= 0 && fStarRating <= 5 && !starOn.isNull() && !starOff.isNull()) {
      const double extra = fScreenSizeAdaption == ssaVerySmall ? 0.5 : fScreenSizeAdaption == ssaSmall ? 0.6 : 1.0;
      const double pitch = (small ? 30 : 45) * s;
      const double top = (small ? 2 : 17) * s;
      for (int i = 1; i <= 5; ++i) {
        const QImage& star = i <= fStarRating ? starOn : starOff;
        const double w = star.width() / 2.0 * s * extra;
        drawImage(star, centerX + (i - 3) * pitch - w / 2, top, extra);
      }
    } else if (fStarRating == 6 && !starPerfect.isNull()) {
      const double extra = 0.5 * (fScreenSizeAdaption == ssaVerySmall ? 0.4
                                  : fScreenSizeAdaption == ssaSmall   ? 0.5
                                                                      : 1.0);
      const double w = starPerfect.width() / 2.0 * s * extra;
      drawImage(starPerfect, centerX - w / 2, (small ? 2 : 10) * s, extra);
    }

    if (fShowSilentModeSymbol && !fImageSilentMode.isNull()) {
      const QRectF r = SilentModeRect();
      aCanvas.drawImage(QRectF(r.left() * s, r.top() * s, r.width() * s, r.height() * s), fImageSilentMode);
    }

    auto scaled = [s](const QRectF& aRect) {
      return QRectF(aRect.left() * s, aRect.top() * s, aRect.width() * s, aRect.height() * s);
    };
    const int textFlags = int(Qt::AlignCenter | Qt::TextWordWrap);
    QRectF infoRect = scaled(fInfoTextRect);
    QRectF subRect = scaled(fInfoTextSubRect);
    QFont infoFont;
    if (!fInfoText.isEmpty()) {
      const double size = fScreenSizeAdaption == ssaSmall ? 12 : fScreenSizeAdaption == ssaVerySmall ? 11 : 18;
      infoFont = KitFont(size * s, true, aCanvas.device());
    }
    const QString& subText = fInfoTextSubTmp.isEmpty() ? fInfoTextSub : fInfoTextSubTmp;
    QFont subFont;
    if (!subText.isEmpty()) {
      // A sub-text of more than two lines gets a smaller font in the small adaptions; the normal
      // size keeps 14 either way.
      const bool manyLines = OSLineCount(subText) > 2;
      double size = 14;
      if (fScreenSizeAdaption == ssaSmall)
        size = manyLines ? 9 : 10;
      else if (fScreenSizeAdaption == ssaVerySmall)
        size = manyLines ? 7 : 9;
      subFont = KitFont(size * s, true, aCanvas.device());
    }
    // Where the two texts will stand.
    auto textBounds = [&] {
      QRectF info;
      QRectF sub;
      if (!fInfoText.isEmpty()) {
        aCanvas.setFont(infoFont);
        info = aCanvas.boundingRect(infoRect, textFlags, fInfoText);
      }
      if (!subText.isEmpty()) {
        aCanvas.setFont(subFont);
        sub = aCanvas.boundingRect(subRect, textFlags, subText);
      }
      return std::pair{info, sub};
    };
    // Plain variables, not a structured binding: the lambdas below capture them.
    QRectF infoBounds;
    QRectF subBounds;
    std::tie(infoBounds, subBounds) = textBounds();
    // A text that would run into the silent-mode symbol keeps left of it.
    if (fShowSilentModeSymbol && !fImageSilentMode.isNull()) {
      const QRectF symbol = scaled(SilentModeRect());
      bool narrowed = false;
      if (!infoBounds.isEmpty() && infoBounds.intersects(symbol)) {
        infoRect.setRight(std::min(infoRect.right(), symbol.left() - 5 * s));
        narrowed = true;
      }
      if (!subBounds.isEmpty() && subBounds.intersects(symbol)) {
        subRect.setRight(std::min(subRect.right(), symbol.left() - 5 * s));
        narrowed = true;
      }
      if (narrowed)
        std::tie(infoBounds, subBounds) = textBounds();
    }

    // The thumbs where the bar's layout puts them: beside the info text, or centred at the top
    // without one. Where that would cover a text actually drawn (the first lines of a feedback),
    // they stand left of the texts instead, and when the area has no room there the texts make it.
    const QImage& thumbUp = fImageList[tCtrlBtnImageKind::cbiThumbsUp];
    const QImage& thumbDown = fImageList[tCtrlBtnImageKind::cbiThumbsDown];
    const bool showThumb = fThumbsUpDown != 0 && !thumbUp.isNull() && !thumbDown.isNull();
    QRectF thumbRect;
    if (showThumb) {
      const QImage& thumb = fThumbsUpDown > 0 ? thumbUp : thumbDown;
      const double extra = fScreenSizeAdaption == ssaSmall ? 0.5 : fScreenSizeAdaption == ssaVerySmall ? 0.3 : 1.0;
      const double w = thumb.width() / 2.0 * s * extra;
      const double h = thumb.height() / 2.0 * s * extra;
      // With an info text, the thumbs first go 10 scaled units left of where that text was
      // measured to start.
      if (!fInfoText.isEmpty()) {
        const double top = fScreenSizeAdaption == ssaSmall ? 4 : fScreenSizeAdaption == ssaVerySmall ? 2 : 13;
        thumbRect = QRectF(infoBounds.left() - 10 * s - w, top, w, h);
      } else {
        const double top = fScreenSizeAdaption == ssaSmall ? 4 : fScreenSizeAdaption == ssaVerySmall ? 2 : 16;
        thumbRect = QRectF(centerX - w / 2, top, w, h);
      }
      auto covers = [&] {
        return (!infoBounds.isEmpty() && thumbRect.intersects(infoBounds)) ||
               (!subBounds.isEmpty() && thumbRect.intersects(subBounds));
      };
      // If this first placement overlaps either measured text, the thumbs move left of the texts
      // and are centred on them vertically.
      if (covers()) {
        const double gap = 10 * s;
        // areaLeft is the leftmost edge that either text rectangle may use.
        const double areaLeft = std::min(infoRect.left(), subRect.isEmpty() ? infoRect.left() : subRect.left());
        auto textsLeft = [&] {
          // 1e9 stands for no text; covers() is true only when at least one bound is non-empty, so
          // this value never reaches the placement.
          double left = 1e9;
          if (!infoBounds.isEmpty())
            left = std::min(left, infoBounds.left());
          if (!subBounds.isEmpty())
            left = std::min(left, subBounds.left());
          return left;
        };
        // Example: texts starting at 120, with gap 10 and thumbs 40 wide, would put the thumbs at
        // 70, left of an areaLeft of 100; the text rectangles then start at 150 and are measured
        // again.
        if (textsLeft() - gap - w < areaLeft) {
          // The texts move right of the thumbs' column.
          const double from = areaLeft + w + gap;
          if (!fInfoText.isEmpty())
            infoRect.setLeft(std::max(infoRect.left(), from));
          if (!subText.isEmpty())
            subRect.setLeft(std::max(subRect.left(), from));
          std::tie(infoBounds, subBounds) = textBounds();
        }
        QRectF texts = infoBounds.isEmpty() ? subBounds : subBounds.isEmpty() ? infoBounds : infoBounds | subBounds;
        // The centre is clamped so the thumbs stay within the target's height; a target lower than
        // the image gives top 0.
        const double top = std::clamp(texts.center().y() - h / 2, 0.0, std::max(0.0, fTargetRect.height() - h));
        // The thumbs never go further left than areaLeft, even when the texts still leave too
        // little room.
        thumbRect = QRectF(std::max(areaLeft, textsLeft() - gap - w), top, w, h);
      }
    }

    aCanvas.setPen(ToQColor(0xFFFFFFFF));
    if (!fInfoText.isEmpty()) {
      aCanvas.setFont(infoFont);
      aCanvas.drawText(infoRect, textFlags, fInfoText);
    }
    if (!subText.isEmpty()) {
      aCanvas.setFont(subFont);
      aCanvas.drawText(subRect, textFlags, subText);
    }
    // Recorded in target units for LastThumbsRect, and cleared whenever no thumbs are drawn.
    fLastThumbsRect = showThumb ? thumbRect : QRectF();
    if (showThumb)
      aCanvas.drawImage(thumbRect, fThumbsUpDown > 0 ? thumbUp : thumbDown);
  } catch (const std::exception& e) {
    // Errors while painting are reported through the dialog helper instead of leaving the paint
    // handler.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlBtnHost.Paint"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// Help topics

tHelpTopicDataArray tCtrlBtnHost::GetHelpTopics()
{
  tHelpTopicDataArray topics;
  tHelpTopicData bar;
  // The bar's own topic is placed relative to its centre; the other topics are offsets from the
  // top-right corner, so their x is the distance from the right edge, c.x() − width(), which is
  // negative.
  bar.SetData(6690, 0, -10, tReferencePoint::rpsCenter, 0);
  topics.push_back(bar);
  if (fShowSilentModeSymbol && !fImageSilentMode.isNull()) {
    const QPointF c = SilentModeRect().center();
    tHelpTopicData silent;
    silent.SetData(6694, RoundInt(c.x() - width()), RoundInt(c.y()), tReferencePoint::rpsTopRight, 0);
    topics.push_back(silent);
  }
  // The evaluate topic is added only while button 3's settings show the evaluate image.
  if (fButtonSettings && ImageKindOf(3) == tCtrlBtnImageKind::cbiEvaluate) {
    const QPointF c = QRectF(fButtonList[3]->geometry()).center();
    tHelpTopicData evaluate;
    evaluate.SetData(6693, RoundInt(c.x() - width()), RoundInt(c.y()), tReferencePoint::rpsTopRight, 0);
    topics.push_back(evaluate);
  }
  return topics;
}
