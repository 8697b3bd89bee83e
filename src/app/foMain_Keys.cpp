// The main window's keyboard: every key press inside the window reaches KeyDown before the
// focused control and Qt's focus chain. In this order:
//   1. Tab on the exercise screen (options closed) goes to the focused control, which moves
//      through the screen's elements; elsewhere Tab moves Qt's focus.
//   2. The menu's shortcuts: F1, F9, the add-interval keys, and the exercise screen's actions the
//      Control and Notes menus show (F5 to F8, Ctrl+Z, Ctrl+T, the note tools), each run once.
//   3. On the exercise screen, the selected exercise's manager.
// A key used here is not seen by anything else.

#include "app/foExerciseContents.h"
#include "app/foMain.h"
#include "app/foMain_Internal.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uOSCommon_Forms.h"
#include "input/uMngr.h"
#include "kernel/uKorKernel.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <unordered_map>

using namespace kvMainForm;

namespace {

// The key code (0..255) of a Qt key; 0 for a key without one.
int VirtualKeyOf(int aQtKey)
{
  static const std::unordered_map<int, int> cCodes = [] {
    std::unordered_map<int, int> codes;
    for (int code = 1; code <= 0xFF; ++code) {
      const QKeySequence sequence = ShortCutToKeySequence(tShortcut(code));
      if (sequence.isEmpty())
        continue;
      const QKeyCombination key = sequence[0];
      // The main keys win over the keypad's.
      if (!key.keyboardModifiers().testFlag(Qt::KeypadModifier) || !codes.contains(int(key.key())))
        codes[int(key.key())] = code;
    }
    return codes;
  }();
  const auto it = cCodes.find(aQtKey);
  return it == cCodes.end() ? 0 : it->second;
}

// The digit of the key row's digit keys, whatever the layout makes of them with Shift: the
// key itself when it is a digit, else the key's position (X key codes 10 to 19 are 1 to 9 and 0),
// else the symbols Shift puts on the digits of a US keyboard. -1 for other keys.
int DigitOfKey(const QKeyEvent* aEvent)
{
  const int key = aEvent->key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return key - Qt::Key_0;
  const quint32 scanCode = aEvent->nativeScanCode();
  if (scanCode >= 10 && scanCode <= 19)
    return scanCode == 19 ? 0 : int(scanCode) - 9;
  static const std::unordered_map<int, int> cShifted{
      {Qt::Key_Exclam, 1},    {Qt::Key_At, 2},          {Qt::Key_NumberSign, 3}, {Qt::Key_Dollar, 4},
      {Qt::Key_Percent, 5},   {Qt::Key_AsciiCircum, 6}, {Qt::Key_Ampersand, 7},  {Qt::Key_Asterisk, 8},
      {Qt::Key_ParenLeft, 9}, {Qt::Key_ParenRight, 0}};
  const auto it = cShifted.find(key);
  return it == cShifted.end() ? -1 : it->second;
}

bool ItemIsReachable(const QAction* aItem)
{
  if (!aItem->isVisible() || !aItem->isEnabled() || aItem->isSeparator())
    return false;
  // Every menu above the item is shown, and a submenu also enabled.
  for (QObject* parent = aItem->parent(); parent; parent = parent->parent())
    if (auto* menu = qobject_cast<QMenu*>(parent)) {
      if (!menu->menuAction()->isVisible())
        return false;
      if (qobject_cast<QMenu*>(menu->parent()) && !menu->menuAction()->isEnabled())
        return false;
    }
  return true;
}

// True when one of the item's shortcuts is the key with exactly these modifiers.
bool ShortcutIs(const QAction* aItem, int aKey, Qt::KeyboardModifiers aModifiers)
{
  for (const QKeySequence& sequence : aItem->shortcuts()) {
    if (sequence.isEmpty())
      continue;
    const QKeyCombination combination = sequence[0];
    if (int(combination.key()) == aKey && combination.keyboardModifiers() == aModifiers)
      return true;
  }
  return false;
}

}  // namespace

bool tMainForm::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aEvent->type() != QEvent::KeyPress)
    return QMainWindow::eventFilter(aWatched, aEvent);
  auto* widget = qobject_cast<QWidget*>(aWatched);
  // Once per key press: at the widget Qt gives it to first (the focused one, else the window),
  // not again while it travels up to the parents. Open menus and other windows keep their keys.
  if (!widget || widget->window() != this || QApplication::activePopupWidget())
    return QMainWindow::eventFilter(aWatched, aEvent);
  QWidget* focus = focusWidget();
  if (focus ? widget != focus : widget != this)
    return QMainWindow::eventFilter(aWatched, aEvent);
  return KeyDown(static_cast<QKeyEvent*>(aEvent));
}

bool tMainForm::KeyDown(QKeyEvent* aEvent)
{
  const int key = aEvent->key();
  const Qt::KeyboardModifiers modifiers = aEvent->modifiers() & ~Qt::KeypadModifier;
  // 1. Tab.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
      return false;
    if (WindowShowingMain() == tWindowShowing::wsExercise && !ExerciseOptionsShown() && focusWidget())
      return false;  // the focused control's own key handling
    const bool forward = key == Qt::Key_Tab && !modifiers.testFlag(Qt::ShiftModifier);
    focusNextPrevChild(forward);
    aEvent->accept();
    return true;
  }
  // 2. The menu's shortcuts, the add-interval items by the digit key's position.
  const int digit = DigitOfKey(aEvent);
  for (QAction* item : menuBar()->findChildren<QAction*>()) {
    if (item->shortcuts().isEmpty() || !ItemIsReachable(item))
      continue;
    bool matches = ShortcutIs(item, key, modifiers);
    if (!matches && digit >= 0 && (modifiers & Qt::AltModifier))
      matches = ShortcutIs(item, Qt::Key_0 + digit, modifiers);
    if (matches) {
      item->trigger();
      aEvent->accept();
      return true;
    }
  }
  // 3. The selected exercise on the exercise screen.
  if (WindowShowingMain() != tWindowShowing::wsExercise || !KorKernel || !KorKernel->Exercises())
    return false;
  tExcBase* selected = KorKernel->Exercises()->Selected();
  if (!selected) {
    kvWarnInternal(QStringLiteral("tMainForm.KeyDown: KorKernel.Exercises.Selected not assigned"));
    return false;
  }
  tMngrBase* manager = selected->InstrumentManager();
  if (!manager)
    return false;
  const QString text = aEvent->text();
  const char16_t character = text.size() == 1 ? char16_t(text.at(0).unicode()) : char16_t(0);
  if (!manager->ProcessKeyboardShortCut(uint16_t(VirtualKeyOf(key)), character, modifiers))
    return false;
  aEvent->accept();
  return true;
}
