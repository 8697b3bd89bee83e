#pragma once
// Keyboard shortcuts of actions, menu tidying, and small form, font and screen helpers.

#include "foundation/uEnum.h"
#include "foundation/uOSCommon_Text.h"

#include <QKeySequence>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QFont;
class QImage;
class QMenu;
class QWidget;

// A shortcut value: the key code (0 to 255) in the low byte, 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt, 0x1000 Command.
using tShortcut = uint16_t;
using tShortcutArray = std::vector<tShortcut>;

inline constexpr tShortcut kShortcutShift = 0x2000;
inline constexpr tShortcut kShortcutCtrl = 0x4000;
inline constexpr tShortcut kShortcutAlt = 0x8000;
inline constexpr tShortcut kShortcutCommand = 0x1000;

// Modifier flags of OSMakeShortCut (bit n = ordinal n: Shift 1, Alt 2, Ctrl 4).
enum class tShiftFlag : uint8_t { ssShift, ssAlt, ssCtrl };
KV_ENUM_LAST(tShiftFlag, ssCtrl)
using tShiftState = tSet<tShiftFlag>;

// Key codes of the low byte. Letters and digits are their upper-case characters ('A', '7').
inline constexpr int vkBack = 0x08;
inline constexpr int vkTab = 0x09;
inline constexpr int vkReturn = 0x0D;
inline constexpr int vkPause = 0x13;
inline constexpr int vkEscape = 0x1B;
inline constexpr int vkSpace = 0x20;
inline constexpr int vkPrior = 0x21;
inline constexpr int vkNext = 0x22;
inline constexpr int vkEnd = 0x23;
inline constexpr int vkHome = 0x24;
inline constexpr int vkLeft = 0x25;
inline constexpr int vkUp = 0x26;
inline constexpr int vkRight = 0x27;
inline constexpr int vkDown = 0x28;
inline constexpr int vkInsert = 0x2D;
inline constexpr int vkDelete = 0x2E;
inline constexpr int vkNumpad0 = 0x60;  // to vkNumpad0 + 9
inline constexpr int vkMultiply = 0x6A;
inline constexpr int vkAdd = 0x6B;
inline constexpr int vkSubtract = 0x6D;
inline constexpr int vkDecimal = 0x6E;
inline constexpr int vkDivide = 0x6F;
inline constexpr int vkF1 = 0x70;  // to vkF1 + 23 (F24)
inline constexpr int vkSemicolon = 0xBA;
inline constexpr int vkEqual = 0xBB;
inline constexpr int vkComma = 0xBC;
inline constexpr int vkMinus = 0xBD;
inline constexpr int vkPeriod = 0xBE;
inline constexpr int vkSlash = 0xBF;
inline constexpr int vkTilde = 0xC0;
inline constexpr int vkLeftBracket = 0xDB;
inline constexpr int vkBackslash = 0xDC;
inline constexpr int vkRightBracket = 0xDD;
inline constexpr int vkQuote = 0xDE;

// 0 for a key above 255; otherwise the key with the modifier bits.
tShortcut OSMakeShortCut(int aKey, tShiftState aShift);
// The key sequence of a shortcut value; empty for 0 or a key code without a key.
QKeySequence ShortCutToKeySequence(tShortcut aShortcut);

// The first shortcut becomes the action's shortcut, the others its secondary shortcuts.
void AddShortCuts(QAction* aAction, const tShortcutArray& aShortcuts);
void ClearShortCuts(QAction* aAction);
// True when the action is enabled and a key event's key (Qt::Key) and modifiers equal those of
// its shortcut or one of its secondary shortcuts.
bool OSShortCutMatches(const QAction* aAction, int aKey, Qt::KeyboardModifiers aShift);
// True while a Ctrl key is held.
bool OSIsCtrlDown();

// Shows a separator only when a visible item stands between it and the previous visible
// separator (or the start), and hides a separator that no visible item follows.
void OSTidyMenuSeparators(QMenu* aMenu);

// The screen's work area; the control kit installs its screen metrics, otherwise the primary
// screen's available area.
QRect ScreenWorkArea();
void SetScreenWorkAreaProvider(std::function<QRect()> aProvider);

// Cuts the minimums to the screen's work area; a form in its normal state that is smaller is
// grown to them 10 ms later.
void OSSetFormMinSize(QWidget* aForm, int aMinWidth, int aMinHeight);
// Loads an image of the program's resources (":/" + name); False when there is none.
bool OSLoadBitmapFromResource(QImage& aBitmap, const QString& aResourceName);
void OSFontSetThin(QFont& aFont);

tScreenSizeAdaption OSGetScreenSizeAdaption();
bool OSIsSmallScreen();
bool OSIsTouchPlatform();
