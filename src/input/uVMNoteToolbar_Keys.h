#pragma once
// Shortcuts of the note tools (the tool is given by its tNoteToolElement ordinal).

#include <Qt>

class QAction;

// Gives the tool its shortcuts, or takes them away; a tool without shortcuts is left alone.
void NoteToolAssignShortCuts(QAction* aAction, int aToolOrd, bool aGetsShortcuts);
// aKey is a virtual-key code (the low byte of a shortcut value), as the managers receive keys.
bool NoteToolShortCutMatches(const QAction* aAction, int aKey, Qt::KeyboardModifiers aShift);

// The arrow key of a virtual-key code, for the cursor keys of the managers.
enum class tArrowKey { akNone, akLeft, akRight, akUp, akDown };
tArrowKey ArrowKeyOf(int aKey);
