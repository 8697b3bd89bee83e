/*
 * Helpers for forms and menus. A shortcut is encoded as a key code in its low byte plus modifier
 * flags, and is turned into a QKeySequence for QActions. Other helpers match a pressed key against
 * an action's shortcuts, hide surplus menu separators and grow a form to a minimum size clipped to
 * the screen's work area. The work area comes from a replaceable provider when one is set,
 * otherwise from the primary screen. A few screen and platform queries return fixed answers.
 */
#include "foundation/uOSCommon_Forms.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <QAction>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr Qt::KeyboardModifiers kCompared =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier;

// The Qt key of a key code, with the keypad modifier for the number pad; Qt::Key_unknown when
// the code names no key.
QKeyCombination KeyOfCode(int aCode)
{
  // Digits and upper-case letters share their codes with Qt's keys, so they convert directly.
  if ((aCode >= '0' && aCode <= '9') || (aCode >= 'A' && aCode <= 'Z'))
    return QKeyCombination(static_cast<Qt::Key>(aCode));
  // Number-pad digits map to Qt's digit keys plus the keypad modifier; for example, vkNumpad0 + 3
  // gives Key_3 with KeypadModifier.
  if (aCode >= vkNumpad0 && aCode <= vkNumpad0 + 9)
    return QKeyCombination(Qt::KeypadModifier, static_cast<Qt::Key>(Qt::Key_0 + (aCode - vkNumpad0)));
  if (aCode >= vkF1 && aCode <= vkF1 + 23)
    return QKeyCombination(static_cast<Qt::Key>(Qt::Key_F1 + (aCode - vkF1)));
  struct tPair
  {
    int fCode;
    Qt::Key fKey;
    bool fKeypad;
  };
  // The keypad flag tells the number-pad operators from their main-keyboard twins; for example,
  // vkSubtract and vkMinus both give Key_Minus, but only vkSubtract adds KeypadModifier.
  static constexpr tPair kKeys[] = {
      {vkBack, Qt::Key_Backspace, false},
      {vkTab, Qt::Key_Tab, false},
      {vkReturn, Qt::Key_Return, false},
      {vkPause, Qt::Key_Pause, false},
      {vkEscape, Qt::Key_Escape, false},
      {vkSpace, Qt::Key_Space, false},
      {vkPrior, Qt::Key_PageUp, false},
      {vkNext, Qt::Key_PageDown, false},
      {vkEnd, Qt::Key_End, false},
      {vkHome, Qt::Key_Home, false},
      {vkLeft, Qt::Key_Left, false},
      {vkUp, Qt::Key_Up, false},
      {vkRight, Qt::Key_Right, false},
      {vkDown, Qt::Key_Down, false},
      {vkInsert, Qt::Key_Insert, false},
      {vkDelete, Qt::Key_Delete, false},
      {vkMultiply, Qt::Key_Asterisk, true},
      {vkAdd, Qt::Key_Plus, true},
      {vkSubtract, Qt::Key_Minus, true},
      {vkDecimal, Qt::Key_Period, true},
      {vkDivide, Qt::Key_Slash, true},
      {vkSemicolon, Qt::Key_Semicolon, false},
      {vkEqual, Qt::Key_Equal, false},
      {vkComma, Qt::Key_Comma, false},
      {vkMinus, Qt::Key_Minus, false},
      {vkPeriod, Qt::Key_Period, false},
      {vkSlash, Qt::Key_Slash, false},
      {vkTilde, Qt::Key_QuoteLeft, false},
      {vkLeftBracket, Qt::Key_BracketLeft, false},
      {vkBackslash, Qt::Key_Backslash, false},
      {vkRightBracket, Qt::Key_BracketRight, false},
      {vkQuote, Qt::Key_Apostrophe, false},
  };
  for (const tPair& pair : kKeys)
    if (pair.fCode == aCode)
      return pair.fKeypad ? QKeyCombination(Qt::KeypadModifier, pair.fKey) : QKeyCombination(pair.fKey);
  return QKeyCombination(Qt::Key_unknown);
}

std::function<QRect()>& WorkAreaProvider()
{
  static std::function<QRect()> provider;
  return provider;
}

}  // namespace

tShortcut OSMakeShortCut(int aKey, tShiftState aShift)
{
  // A key outside one byte gives 0, which ShortCutToKeySequence turns into an empty sequence.
  if (aKey < 0 || aKey > 255)
    return 0;
  tShortcut value = static_cast<tShortcut>(aKey);
  if (aShift.Contains(tShiftFlag::ssShift))
    value |= kShortcutShift;
  if (aShift.Contains(tShiftFlag::ssCtrl))
    value |= kShortcutCtrl;
  if (aShift.Contains(tShiftFlag::ssAlt))
    value |= kShortcutAlt;
  return value;
}

QKeySequence ShortCutToKeySequence(tShortcut aShortcut)
{
  // The low byte holds the key code. The modifier flags are added to any keypad modifier the key
  // already carries.
  const QKeyCombination key = KeyOfCode(aShortcut & 0xFF);
  if (aShortcut == 0 || key.key() == Qt::Key_unknown)
    return {};
  Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
  if (aShortcut & kShortcutShift)
    modifiers |= Qt::ShiftModifier;
  if (aShortcut & kShortcutCtrl)
    modifiers |= Qt::ControlModifier;
  if (aShortcut & kShortcutAlt)
    modifiers |= Qt::AltModifier;
  if (aShortcut & kShortcutCommand)
    modifiers |= Qt::MetaModifier;
  return QKeySequence(QKeyCombination(modifiers, key.key()));
}

void AddShortCuts(QAction* aAction, const tShortcutArray& aShortcuts)
{
  if (aShortcuts.empty()) {
    kvAssert(false, "_WARNINTERNAL_AddShortCuts: list is empty");
    return;
  }
  QList<QKeySequence> sequences;
  // A shortcut whose key is unknown is added as an empty sequence.
  for (tShortcut shortcut : aShortcuts)
    sequences.append(ShortCutToKeySequence(shortcut));
  aAction->setShortcuts(sequences);
}

void ClearShortCuts(QAction* aAction)
{
  aAction->setShortcuts(QList<QKeySequence>());
}

bool OSShortCutMatches(const QAction* aAction, int aKey, Qt::KeyboardModifiers aShift)
{
  if (!aAction || !aAction->isEnabled() || aAction->shortcut().isEmpty())
    return false;
  // Only Shift, Ctrl, Alt, Meta and Keypad take part in the comparison, and only the first key of
  // each sequence is checked.
  const QKeyCombination pressed(aShift & kCompared, static_cast<Qt::Key>(aKey));
  for (const QKeySequence& sequence : aAction->shortcuts()) {
    if (sequence.isEmpty())
      continue;
    const QKeyCombination key = sequence[0];
    if (key.key() == pressed.key() && (key.keyboardModifiers() & kCompared) == pressed.keyboardModifiers())
      return true;
  }
  return false;
}

bool OSIsCtrlDown()
{
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

void OSTidyMenuSeparators(QMenu* aMenu)
{
  if (!aMenu)
    return;
  bool itemSinceSeparator = false;
  QAction* lastShownSeparator = nullptr;
  for (QAction* action : aMenu->actions()) {
    // An action whose text is "-" also counts as a separator.
    const bool separator = action->isSeparator() || action->text() == QLatin1String("-");
    if (separator) {
      // A separator is shown only when a visible item came after the last shown separator. This
      // hides leading and repeated separators: [sep, A, sep, sep, B, sep] leaves A, sep, B once
      // the trailing one is handled below.
      action->setVisible(itemSinceSeparator);
      if (itemSinceSeparator) {
        lastShownSeparator = action;
        itemSinceSeparator = false;
      }
    } else if (action->isVisible()) {
      itemSinceSeparator = true;
    }
  }
  // A shown separator with no visible item after it is the trailing one, so it is hidden.
  if (lastShownSeparator && !itemSinceSeparator)
    lastShownSeparator->setVisible(false);
}

QRect ScreenWorkArea()
{
  // A provider, once set, takes precedence over the primary screen. With neither, the rect is
  // empty and OSSetFormMinSize does not clip.
  if (const auto& provider = WorkAreaProvider())
    return provider();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    return screen->availableGeometry();
  return {};
}

void SetScreenWorkAreaProvider(std::function<QRect()> aProvider)
{
  WorkAreaProvider() = std::move(aProvider);
}

void OSSetFormMinSize(QWidget* aForm, int aMinWidth, int aMinHeight)
{
  if (!aForm)
    return;
  const QRect area = ScreenWorkArea();
  if (area.isValid()) {
    // The minimum is clipped to the work area; for example, a minimum height of 600 on a 500-high
    // area becomes 500.
    aMinWidth = std::min(aMinWidth, area.width());
    aMinHeight = std::min(aMinHeight, area.height());
  }
  if (aForm->width() >= aMinWidth && aForm->height() >= aMinHeight)
    return;
  // A maximized, minimized or full-screen form keeps its state and is not resized.
  if (aForm->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
    return;
  QPointer<QWidget> form(aForm);
  // The resize is deferred through tDelayProcThread. The QPointer skips it when the form is
  // destroyed first, and each side only grows, so a side already above its minimum keeps its size.
  tDelayProcThread::Create(10, [form, aMinWidth, aMinHeight] {
    if (form)
      form->resize(std::max(form->width(), aMinWidth), std::max(form->height(), aMinHeight));
  });
}

bool OSLoadBitmapFromResource(QImage& aBitmap, const QString& aResourceName)
{
  return aBitmap.load(QStringLiteral(":/") + aResourceName);
}

void OSFontSetThin(QFont& aFont)
{
  aFont.setWeight(QFont::Thin);
}

tScreenSizeAdaption OSGetScreenSizeAdaption()
{
  return tScreenSizeAdaption::ssaNormal;
}

bool OSIsSmallScreen()
{
  return false;
}

bool OSIsTouchPlatform()
{
  return false;
}
