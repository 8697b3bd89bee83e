#pragma once
// Shortcuts of the note tools (the tool is given by its tNoteToolElement ordinal).

#include <Qt>

class QAction;

// Gives the tool its shortcuts, or takes them away; a tool without shortcuts is left alone.
void NoteToolAssignShortCuts(QAction* aAction, int aToolOrd, bool aGetsShortcuts);
bool NoteToolShortCutMatches(const QAction* aAction, int aKey, Qt::KeyboardModifiers aShift);
