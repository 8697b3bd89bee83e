#pragma once
// What the exercise screen's units share: the help topics of the note tools, the handler guard and
// the hints' arrow tip.

#include "input/uVMNoteToolbar.h"

class QLabel;

#include <QPointF>

#include <functional>
#include <optional>
#include <utility>

namespace kvExerciseContents {

// Runs aAction; an exception is reported (omtException) at aLocation and goes no further, as no
// exception may leave a Qt handler.
void Guarded(const char* aLocation, const std::function<void()>& aAction);

// The tip of a first-use hint's arrow picture, in its label's coordinates: the middle of the
// picture's lowest opaque row (aDown), or of its highest; nothing without a picture.
std::optional<QPointF> ArrowTipIn(const QLabel* aLabel, bool aDown);

// The question progress's margin left and right of its cells (on the right, more while the options
// hint's arrow crosses the strip's row).
inline constexpr int cQuestionProgressSideMargin = 8;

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
