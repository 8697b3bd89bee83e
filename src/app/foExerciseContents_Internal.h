#pragma once
// What the exercise screen's units share: the help topics of the note tools and the handler guard.

#include "input/uVMNoteToolbar.h"

#include <functional>
#include <utility>

namespace kvExerciseContents {

// Runs aAction; an exception is reported (omtException) at aLocation and goes no further, as no
// exception may leave a Qt handler.
void Guarded(const char* aLocation, const std::function<void()>& aAction);

}  // namespace kvExerciseContents

inline constexpr std::pair<tNoteToolElement, int> cNoteToolHelpTopics[] = {
    {tNoteToolElement::nteClearStaff, 6720},
    {tNoteToolElement::nteEraser, 6723},
    {tNoteToolElement::nteRestNoteToggle, 6724},
    {tNoteToolElement::nteFlat, 6726},
    {tNoteToolElement::nteTied, 6730},
    {tNoteToolElement::ntePlayCursorSet, 6732},
    {tNoteToolElement::ntePlayCursorRewind, 6734},
};
