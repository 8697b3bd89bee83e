#pragma once
// A setup of every exercise kind with values away from its defaults in each field the lv70 and
// lv71 records hold. The permissions stay at their defaults (readers of those versions reset
// them) and so do the MIDI programs (only lv72 holds them).

#include "setup/uExSetup.h"

#include <memory>

namespace kvSetupTest {

inline std::unique_ptr<tExSetupBase> ChangedSetup(tExerciseID aExercise)
{
  using enum tNoteValue;
  using enum tNoteType;
  using enum tTimeSignatureIndex;
  auto setup = tExSetupBase::CreateType(aExercise);
  setup->SetQuestionCount(uint16_t(20 + Ord(aExercise)));
  if (tChordExSetup* chord = setup->AsChord()) {
    chord->SetCheckedID(1 + Ord(aExercise) % 3, true);
    chord->SetPlayMethod(tPlayMethodFileV6::pcHarmonic, true);
    chord->SetAscendingMode(tPlayCombinationFileV6::poForwHarm);
    chord->SetDescendingMode(tPlayCombinationFileV6::poHarmForw);
    chord->SetRootNKey(tRootNKeyFileV7::rnkSpecificRoot);
    chord->SetKeySignatures({});
    chord->SetKeySignatureSetting(-2, true);
    chord->SetKeySignatureSetting(3, true);
    chord->SetKeySignatureCycle(tKeySignCycleFileV6::ksCyclicCW);
    chord->SetChordRootSelection(tChordRootOptions::crStep145);
    // (Copies keep the flag only where the setting exists.)
    chord->SetPlayTonic(chord->GetIsSettingSupported(tExSetupSettingID::ecsPlayTonic));
    chord->SetPlayTonicType(tTonicType::tncScale);
    chord->SetChordVoicing(tChordVoicingFileV6::cvOpen);
    chord->SetChordProg_Voicing(tChordProgVoicingFileV5::cpvLastIsRoot);
    chord->SetToneRangeOption(tToneRangeOption::trBaritone);
    chord->SetToneRangeCustomLo(41);
    chord->SetToneRangeCustomHi(77);
    chord->SetCommonToneType(tCommonToneOptionsFileV6::ctolFirstLastTone);
    chord->SetCommonToneSemitones(3);
    chord->SetOption(tChordExSetupOption::olChordProg_Remove5th, true);
    chord->SetNewKeyEachQuestion(false);
    return setup;
  }
  auto* generated = dynamic_cast<tScoreLibExSetup*>(setup.get());
  if (generated == nullptr)
    return setup;
  generated->SetSwing16th(true);
  generated->SetSelectedPattern(0, true);
  generated->SetSelectedPattern(4, true);
  generated->SetSelectedNoteValues(ntNormal, {nvQuarter, nvHalf});
  generated->SetSelectedNoteValues(ntDotted, {nvQuarter});
  generated->SetSelectedRestValues(ntNormal, {nvQuarter});
  generated->SetBarCount(3);
  generated->SetTimeSignatures({ts3_4, ts6_8});
  generated->SetTempoFixed(120);
  generated->SetImitShowStaffBefore(true);
  if (auto* rhythm = dynamic_cast<tRhythmExSetup*>(generated)) {
    rhythm->SetTies(true);  // the melody records hold no ties
    rhythm->SetMaxChanges(4);
    rhythm->SetEvaluationLevel(2);
    return setup;
  }
  auto* melody = dynamic_cast<tMelodyExSetup*>(generated);
  melody->SetMelodySource(tMelodySource::msGeneratedPitchRhythm);
  melody->SetTempoFixed(120);  // the source change set the generator's tempo
  melody->SetPlayTonicType(tTonicType::tncCadence);
  melody->SetExpandScale(false);
  melody->SetFirstIsSample(true);
  melody->SetRootNKey(tRootNKeyFileV7::rnkSpecificKey);
  melody->SetKeySignatures({});
  melody->SetKeySignatureSetting(2, true);
  melody->SetKeySignatureCycle(tKeySignCycleFileV6::ksCyclicCW);
  melody->SetToneRangeOption(tToneRangeOption::trAlto);
  melody->SetTonesCount(7);
  melody->SetMaxAmbitus(5);
  melody->SetMaxInterval(4);
  melody->SetGeneratedPitchType(tMelodyGeneratedTypeFileV6::mgtChordProg);
  melody->SetPredefinedScaleID(3);
  melody->SetPredefinedProgressionID(8);
  melody->SetFirstLastToneLimits(tFirstLastToneLimits::fltFirstTone135);
  return setup;
}

}  // namespace kvSetupTest
