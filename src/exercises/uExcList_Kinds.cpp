// The exercise kinds of the program: exercise ID -> the function that makes it. Every kind is
// listed here and only here.

#include "exercises/uExcList.h"

#include "exercises/uExcChords.h"
#include "exercises/uExcDictation.h"
#include "exercises/uExcImitation.h"
#include "exercises/uExcIntervalComparison.h"
#include "exercises/uExcMelodicReading.h"
#include "exercises/uExcRealTime.h"
#include "exercises/uExcRhythmCorrection.h"

#include <utility>

namespace {

// Wraps tExcBase::Create<T> in a plain function, so that every row of the table below holds a
// function pointer of one type.
template <class T>
std::unique_ptr<tExcBase> Make()
{
  return tExcBase::Create<T>();
}

using tMaker = std::unique_ptr<tExcBase> (*)();

// One row per kind, 14 rows in all. A kind that is not listed gets no exercise, and its slot in
// tExerciseList stays empty.
const std::pair<tExerciseID, tMaker> cKinds[] = {
    {tExerciseID::excChordId, Make<tExcChordId>},
    {tExerciseID::excIntvalId, Make<tExcIntervalId>},
    {tExerciseID::excIntvalComp, Make<tExcIntervalComparison>},
    {tExerciseID::excRhythmImit, Make<tExcRhythmImitation>},
    {tExerciseID::excRhythmRead, Make<tExcRhythmReading>},
    {tExerciseID::excRhythmCorr, Make<tExcRhythmCorrection>},
    {tExerciseID::excChordInv, Make<tExcChordInversion>},
    {tExerciseID::excScaleId, Make<tExcScaleId>},
    {tExerciseID::excMelodyDict, Make<tExcMelodicDictation>},
    {tExerciseID::excChordProg, Make<tExcChordProgression>},
    {tExerciseID::excRhythmDict, Make<tExcRhythmDictation>},
    {tExerciseID::excIntvalSing, Make<tExcIntervalSinging>},
    {tExerciseID::excMelodyRead, Make<tExcMelodicReading>},
    {tExerciseID::excMelodyImit, Make<tExcMelodicImitation>},
};

}  // namespace

// A linear scan in which the first matching row wins, so a repeated id would never reach its
// second maker. An id that is not listed yields nullptr.
std::unique_ptr<tExcBase> CreateExerciseOfKind(tExerciseID aExerciseID)
{
  for (const auto& [id, make] : cKinds)
    if (id == aExerciseID)
      return make();
  return nullptr;
}
