/*
 * Builds each question's voices for an exercise. GenerateNew runs the subclass's GenerateQuestion
 * and then the MIDI instrument step inside one BeginUpdate/EndUpdate bracket of the voice list.
 * The pitch generator sets the list's key from the keys its setup allows, with separate cycle
 * positions for questions and examples. The random generator retries once against a repeat, the
 * item selection draws indexes from a bag, and the chord generator adds play types and clefs. The
 * key list and play types are built in SetExerciseSetup, so it comes before questions are made.
 */
#include "engine/uVoiceGenerators.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uRandom.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uKey.h"

// ---------------------------------------------------------------------------------------------
// tBasicVoiceGenerator

void tBasicVoiceGenerator::ApplyMidiInstruments(tVoiceListStaff& aVoiceList)
{
  // Only a pitch setup carries instrument overrides, and a negative program means no override, so
  // with both negative every voice keeps its MIDI profile untouched.
  const auto* setup = dynamic_cast<const tPitchExSetup*>(fExerciseSetup);
  if (setup == nullptr || (setup->MidiInstEvalVoice() < 0 && setup->MidiInstAccompVoice() < 0))
    return;
  for (tVoiceStaff* voice : aVoiceList) {
    if (!voice->HasPitch())
      continue;
    // Accompaniment voices take the accompaniment program and every other pitched voice takes the
    // evaluated one; e.g. accompaniment -1 and evaluated 40 changes only the non-accompaniment
    // voices.
    const int program =
        voice->VoiceRole() == tVoiceRole::vrAccompany ? setup->MidiInstAccompVoice() : setup->MidiInstEvalVoice();
    if (program < 0)
      continue;
    voice->SetMidiProfile(tVoiceMidiProfile::vmpVoicesOwn);
    voice->SetMidiInstrument(int8_t(std::min(program, 127)));
  }
}

void tBasicVoiceGenerator::GenerateNew(tVoiceListStaff& aVoiceList,
                                       const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice)
{
  aVoiceList.BeginUpdate();
  try {
    GenerateQuestion(aVoiceList, aOnCreateQuestionVoice);
    ApplyMidiInstruments(aVoiceList);
  } catch (...) {
    // EndUpdate also runs when generation throws, so the list's update bracket stays balanced
    // before the exception goes on.
    aVoiceList.EndUpdate();
    throw;
  }
  aVoiceList.EndUpdate();
}

void tBasicVoiceGenerator::GenerateNew(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList)
{
  aVoiceList.BeginUpdate();
  try {
    GenerateQuestion(aVoice, aVoiceList);
    ApplyMidiInstruments(aVoiceList);
  } catch (...) {
    aVoiceList.EndUpdate();
    throw;
  }
  aVoiceList.EndUpdate();
}

bool tBasicVoiceGenerator::HasTempo() const
{
  return fExerciseSetup != nullptr && fExerciseSetup->TempoControl() != tExSetupTempoControl::tclNoTempo;
}

int tBasicVoiceGenerator::GetTempo()
{
  kvWarnInternal(QStringLiteral("tBasicVoiceGenerator.GetTempo: This voice generator does not generate (or use "
                                "exercise setup with) its own tempo setting"));
  return 120;
}

bool tBasicVoiceGenerator::TempoChanged()
{
  if (fExerciseSetup != nullptr && fExerciseSetup->TempoControl() == tExSetupTempoControl::tclQuestionTempo)
    kvWarnInternal(QStringLiteral(
        "tBasicVoiceGenerator.TempoChanged: TempoControl=tclQuestionTempo should be handled by override"));
  return false;
}

// ---------------------------------------------------------------------------------------------
// tVGPitchExSetup

tPitchExSetup* tVGPitchExSetup::PitchExSetup() const
{
  return dynamic_cast<tPitchExSetup*>(fExerciseSetup);
}

void tVGPitchExSetup::GenerateQuestion(tVoiceStaff* /*aVoice*/, tVoiceListStaff& aVoiceList)
{
  ChooseKey(aVoiceList);
}

void tVGPitchExSetup::GenerateQuestion(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& /*aOnCreate*/)
{
  ChooseKey(aVoiceList);
}

void tVGPitchExSetup::SetExerciseSetup(tExSetupBase* aExSetup)
{
  tBasicVoiceGenerator::SetExerciseSetup(aExSetup);
  fKeySigns.fill(0);
  fKeySignsCount = 0;
  if (const tPitchExSetup* setup = PitchExSetup()) {
    // Allowed keys are gathered in ascending order, so with -1, 0 and 2 allowed fKeySigns starts
    // -1, 0, 2 and the count is 3; the unused tail stays 0.
    for (int k = -6; k <= 5; ++k)
      if (setup->GetKeySignatures(k))
        fKeySigns[size_t(fKeySignsCount++)] = k;
    fKeySignSelectType = setup->KeySignatureCycle();
  }
  // Re-applying the same setup object keeps both cycle positions, so the key cycle goes on where
  // it was; only a different object restarts them at 0.
  if (aExSetup != fKeySetup)
    fLastKeySignIndex = {0, 0};
  fKeySetup = aExSetup;
}

void tVGPitchExSetup::Reset()
{
  tBasicVoiceGenerator::Reset();
  fIsFirstQuestion = true;
}

void tVGPitchExSetup::ChooseKey(tVoiceListStaff& aVoiceList)
{
  const tPitchExSetup* setup = PitchExSetup();
  tKey& key = aVoiceList.Key();
  if (setup == nullptr || !setup->GetIsKeyPossible())
    key.SetSignature(0);
  else {
    // A reference into the pair of positions, with questions using one slot and examples the
    // other, so writing it moves only the current mode's cycle.
    int& index = CurrentKeySignIndex();
    if (setup->NewKeyEachQuestion() || fIsFirstQuestion) {
      switch (fKeySignSelectType) {
        case tKeySignCycleFileV6::ksRandom: {
          const int previous = index;
          index = OSRandom(fKeySignsCount);
          // There is only one redraw against the previous key, and none on the first question or
          // with a single key, so a repeat stays possible.
          if (!fIsFirstQuestion && fKeySignsCount > 1 && index == previous)
            index = OSRandom(fKeySignsCount);
          break;
        }
        // Clockwise wraps from the last entry to the first: with 3 keys, index 2 goes to 0.
        case tKeySignCycleFileV6::ksCyclicCW: index = index + 1 >= fKeySignsCount ? 0 : index + 1; break;
        // Counterclockwise wraps from 0 to the last entry, and stays 0 when there are no keys.
        case tKeySignCycleFileV6::ksCyclicCCW: index = index <= 0 ? std::max(fKeySignsCount - 1, 0) : index - 1; break;
      }
    }
    // An index left over from a longer key list (or no key at all) never reads an unset entry.
    if (index < 0 || index >= fKeySignsCount)
      index = 0;
    key.SetSignature(fKeySignsCount > 0 ? fKeySigns[size_t(index)] : 0);
  }
  // Examples leave the first-question flag alone, so an example shown before the first question
  // does not use up its forced key choice.
  if (!fExampleMode)
    fIsFirstQuestion = false;
  key.SetScale(tScaleMode::roMajor);
  ApplyTonicType(aVoiceList);
}

void tVGPitchExSetup::ApplyTonicType(tVoiceListStaff& aVoiceList)
{
  const tPitchExSetup* setup = PitchExSetup();
  aVoiceList.Key().SetTonicType(fExampleMode || setup == nullptr ? tTonicType::tncNone
                                                                 : setup->PlayTonicTypeResolved());
}

// ---------------------------------------------------------------------------------------------
// tVGRandomGenerator

void tVGRandomGenerator::GenerateNew(tVoiceListStaff& aVoiceList,
                                     const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice)
{
  uint32_t hash = 0;
  // The list is cleared before each attempt, so the second attempt replaces the first rather than
  // adding to it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    aVoiceList.Clear();
    tBasicVoiceGenerator::GenerateNew(aVoiceList, aOnCreateQuestionVoice);
    const tVoiceStaff* first = aVoiceList.QuestionVoiceFirst();
    hash = first != nullptr ? first->GetHash() : 0;
    if (hash != fHashOfLastVoice)
      break;
  }
  // The hash kept is that of the last attempt, even when that attempt still repeats the previous
  // question; a missing first voice counts as hash 0.
  fHashOfLastVoice = hash;
}

// ---------------------------------------------------------------------------------------------
// tVGItemSelection

void tVGItemSelection::Reset()
{
  tBasicVoiceGenerator::Reset();
  // Example mode keeps the bag, so examples do not disturb the question order.
  if (!fExampleMode)
    fQuestionSelectionCount = 0;
}

void tVGItemSelection::SetItemCount(int aCount)
{
  fItemCount = std::max(aCount, 0);
  fQuestionSelectionSet.assign(size_t(fItemCount), 0);
  fQuestionSelectionCount = std::min(fQuestionSelectionCount, fItemCount);
}

void tVGItemSelection::FillSelection(int aMultipleTimes)
{
  if (fExampleMode)
    kvWarnInternal(QStringLiteral("tVGItemSelection.PickRandomQuestionSelection: Not implemented for exampleMode"));
  kvAssert(aMultipleTimes == 1,
           QStringLiteral("tVGItemSelection.PickRandomQuestionSelection: Length of fQuestionSelectionSet should be "
                          "modified here to support aMultipleTimes>1"));
  // Room behind the remaining entries: the set grows rather than being written past its end.
  const size_t needed = size_t(fQuestionSelectionCount) + size_t(fItemCount);
  if (fQuestionSelectionSet.size() < needed)
    fQuestionSelectionSet.resize(needed, 0);
  // Indexes 0..n-1 go behind the entries still left, and the count grows by n.
  for (int i = 0; i < fItemCount; ++i)
    fQuestionSelectionSet[size_t(fQuestionSelectionCount++)] = i;
}

int tVGItemSelection::GetScoreIndex(bool aRandom)
{
  if (fExampleMode)
    kvWarnInternal(QStringLiteral("tVGItemSelection.PickRandomQuestionSelection: Not implemented for exampleMode"));
  if (fQuestionSelectionCount <= 0)
    FillSelection(1);
  if (aRandom)
    return PickRandomQuestionSelection();
  // In-order reads walk the bag from the front: after a refill of 3 items, counts 3, 2 and 1 read
  // entries 0, 1 and 2.
  const int entry = fItemCount - fQuestionSelectionCount;
  kvAssert(entry >= 0 && entry < int(fQuestionSelectionSet.size()),
           OSFormat(QStringLiteral("tVGItemSelection.GetScoreIndex: fItemCount:%d fSelectionCount:%d "
                                   "Length(SelectionSet):%d"),
                    {fItemCount, fQuestionSelectionCount, int(fQuestionSelectionSet.size())}));
  --fQuestionSelectionCount;
  return fQuestionSelectionSet[size_t(entry)];
}

int tVGItemSelection::PickRandomQuestionSelection()
{
  if (fExampleMode)
    kvWarnInternal(QStringLiteral("tVGItemSelection.PickRandomQuestionSelection: Not implemented for exampleMode"));
  if (fQuestionSelectionCount <= 0)
    FillSelection(1);
  // An empty bag (no items) has nothing to give.
  if (fQuestionSelectionCount <= 0)
    return -1;
  int position = 0;
  if (fQuestionSelectionCount >= 2)
    position = OSRandom(fQuestionSelectionCount);
  const int result = fQuestionSelectionSet[size_t(position)];
  // The last remaining entry fills the hole, so the first count entries always hold what is left
  // and random draws take each entry at most once before a refill.
  fQuestionSelectionSet[size_t(position)] = fQuestionSelectionSet[size_t(fQuestionSelectionCount - 1)];
  --fQuestionSelectionCount;
  return result;
}

// ---------------------------------------------------------------------------------------------
// tVGChordExSetup

void tVGChordExSetup::SetExerciseSetup(tExSetupBase* aExSetup)
{
  auto* chordSetup = dynamic_cast<tChordExSetup*>(aExSetup);
  kvAssert(chordSetup != nullptr, QStringLiteral("tVGQuestionList.SetExerciseSetup: aExSetup not tChordExSetup"));
  fChordExSetup = chordSetup;
  tVGPitchExSetup::SetExerciseSetup(aExSetup);
  fPlayTypes.clear();
  for (tPlayMethodFileV6 method : {tPlayMethodFileV6::pcHarmonic, tPlayMethodFileV6::pcAscending,
                                   tPlayMethodFileV6::pcDescending, tPlayMethodFileV6::pcRandom})
    if (chordSetup->GetPlayMethod(method))
      fPlayTypes.push_back(method);
  // With no play method enabled, harmonic is used, so GetRandomPlayType always has a choice.
  if (fPlayTypes.empty())
    fPlayTypes.push_back(tPlayMethodFileV6::pcHarmonic);
}

tPlayMethodFileV6 tVGChordExSetup::GetRandomPlayType() const
{
  if (fPlayTypes.empty())
    return tPlayMethodFileV6::pcHarmonic;
  return fPlayTypes[size_t(OSRandom(int(fPlayTypes.size())))];
}

void tVGChordExSetup::ApplyMidiInstruments(tVoiceListStaff& aVoiceList)
{
  tVGPitchExSetup::ApplyMidiInstruments(aVoiceList);
  aVoiceList.UpdateStavesContentsInfo(true);
  if (fChordExSetup != nullptr)
    aVoiceList.AutoSetClefOfStaves(fChordExSetup->ToneRangeClef(), -1);
}
