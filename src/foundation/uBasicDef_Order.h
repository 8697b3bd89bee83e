#pragma once
// The order in which the exercise kinds are listed to the user: activity lists, results trees,
// courses organised by exercise.

#include "foundation/uBasicDef.h"

#include <array>

// Entry 0 is excNone, then the fourteen kinds in display order.
extern const std::array<tExerciseID, 15> cExerciseDisplayOrder;
// The 1-based position of an exercise kind in that order; 0 for excNone and unknown codes.
int ExerciseDisplayPosition(tExerciseID aExerciseID);
