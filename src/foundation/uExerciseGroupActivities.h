#pragma once
// The program-wide order of the exercise kinds within each exercise group, as the home screen
// shows them in its activity sections.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <vector>

inline const tEnumArray<tExerciseGroup, std::vector<tExerciseID>> cExerciseGroupActivities{
    {tExerciseID::excIntvalComp, tExerciseID::excIntvalId, tExerciseID::excIntvalSing},
    {tExerciseID::excChordId, tExerciseID::excChordInv, tExerciseID::excChordProg},
    {tExerciseID::excScaleId},
    {tExerciseID::excRhythmRead, tExerciseID::excRhythmImit, tExerciseID::excRhythmDict, tExerciseID::excRhythmCorr},
    {tExerciseID::excMelodyRead, tExerciseID::excMelodyImit, tExerciseID::excMelodyDict}};
