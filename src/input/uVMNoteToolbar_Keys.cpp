// Shortcut handling of the note tools, apart from the music types.
#include "input/uVMNoteToolbar_Keys.h"

#include "foundation/uOSCommon_Forms.h"

namespace {

// By tool ordinal, in the order of tNoteToolElement.
tShortcutArray ShortcutsOf(int aTool)
{
  const auto ctrl = [](int aKey) { return static_cast<tShortcut>(kShortcutCtrl | aKey); };
  const auto ctrlShift = [](int aKey) { return static_cast<tShortcut>(kShortcutCtrl | kShortcutShift | aKey); };
  // Each digit gives two shortcuts, one for the main row and one for the numeric keypad: digit(7)
  // is Ctrl+7 and Ctrl+Numpad7.
  const auto digit = [&](int aDigit) { return tShortcutArray{ctrl('0' + aDigit), ctrl(vkNumpad0 + aDigit)}; };
  switch (aTool) {
    case 1: return digit(7);
    case 2: return digit(8);
    case 3: return digit(9);
    // A note value and the rest of the same value share a key: whole (5) and whole rest (11) use
    // Ctrl+6, down to 32nd and 32nd rest on Ctrl+1.
    case 5:
    case 11: return digit(6);
    case 6:
    case 12: return digit(5);
    case 7:
    case 13: return digit(4);
    case 8:
    case 14: return digit(3);
    case 9:
    case 15: return digit(2);
    case 10:
    case 16: return digit(1);
    case 17: return {ctrl('0'), ctrl(vkNumpad0), static_cast<tShortcut>(kShortcutAlt | 'R')};
    case 18: return {ctrl(vkPeriod), ctrl(vkDecimal)};
    case 19: return {ctrlShift('3'), ctrl(vkMultiply)};
    case 20: return {ctrlShift('5')};
    case 21: return {ctrlShift('7')};
    case 22: return {ctrl(vkMinus), ctrl(vkSubtract)};
    case 23: return {ctrl('Z')};
    case 24: return {ctrl(vkDelete), ctrl(vkBack)};
    case 25: return {ctrlShift(vkDelete), ctrlShift(vkBack)};
    case 26: return {ctrlShift('S')};
    case 27: return {ctrlShift('R')};
    // Ordinals 0 and 4, the double flat and double sharp, get no shortcut, and neither does any
    // ordinal out of range.
    default: return {};
  }
}

}  // namespace

void NoteToolAssignShortCuts(QAction* aAction, int aToolOrd, bool aGetsShortcuts)
{
  const tShortcutArray shortcuts = ShortcutsOf(aToolOrd);
  // An empty list leaves the action's current shortcuts as they are.
  if (shortcuts.empty())
    return;
  // Old shortcuts are cleared before new ones are added, so assigning twice adds no duplicates;
  // with aGetsShortcuts false the tool ends with none.
  ClearShortCuts(aAction);
  if (aGetsShortcuts)
    AddShortCuts(aAction, shortcuts);
}

bool NoteToolShortCutMatches(const QAction* aAction, int aKey, Qt::KeyboardModifiers aShift)
{
  // Only one-byte codes are accepted, because the key becomes the low byte of the shortcut value
  // and the modifier flags are combined with it.
  if (aKey <= 0 || aKey > 0xFF)
    return false;
  tShortcut value = static_cast<tShortcut>(aKey);
  if (aShift.testFlag(Qt::ShiftModifier))
    value |= kShortcutShift;
  if (aShift.testFlag(Qt::ControlModifier))
    value |= kShortcutCtrl;
  if (aShift.testFlag(Qt::AltModifier))
    value |= kShortcutAlt;
  const QKeySequence pressed = ShortCutToKeySequence(value);
  if (pressed.isEmpty())
    return false;
  // Only the sequence's first key combination is compared with the action's shortcuts.
  const QKeyCombination key = pressed[0];
  return OSShortCutMatches(aAction, key.key(), key.keyboardModifiers());
}

tArrowKey ArrowKeyOf(int aKey)
{
  // Any key other than the four arrows gives akNone.
  switch (aKey) {
    case vkLeft: return tArrowKey::akLeft;
    case vkRight: return tArrowKey::akRight;
    case vkUp: return tArrowKey::akUp;
    case vkDown: return tArrowKey::akDown;
    default: return tArrowKey::akNone;
  }
}
