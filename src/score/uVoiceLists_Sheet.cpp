// tVoiceListStaff: the sheet (staves, clefs, display options) and the playback settings (key
// root, play method, swing, attack offsets) kept in step with the voices, and the conversions of
// a score for a kind of exercise.

#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "score/uVoices_ImportMusicXml.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists_Internal.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>

using namespace kvVoiceKinds;

namespace {

// A note whose value is nvNotSet counts as having no real value; only the stem-direction ranges in
// UpdateStavesContentsInfo use this test.
bool HasRealValue(const tNote& aNote)
{
  return aNote.NoteValue() != tNoteValue::nvNotSet;
}

// This is the width of the uint16_t mask that GetStavesUsed builds. Staves at index 16 or above
// are never recorded, and CreateStavesInUse takes at most this many template staves.
constexpr int cStavesUsedBits = 16;

// The steps the key chord's tones stand off their staves (a space above or below a stave counts as
// on it), the chord moved by aShift semitones and placed on aStaves as the key chord is; a chord
// moved out of the MIDI range stands nowhere (INT_MAX).
int KeyChordStepsOffStave(const tNoteList& aChord, int aShift, int aDestStave, const tSystem& aStaves)
{
  // The tests run on copies of the chord's notes, so the key chord itself stays where it is while
  // each shift is tried.
  tNoteList moved(true);
  for (const tNote* note : aChord)
    if (note != nullptr && !note->IsRest()) {
      // A shift that takes any tone outside 1..127 returns INT_MAX. That count can never be
      // smaller than another, so SetKeyScaleRootMidiTone never picks that shift.
      if (note->Tone() + aShift < 1 || note->Tone() + aShift > 127)
        return INT_MAX;
      std::unique_ptr<tNote> copy = tNote::CreateFrom(*note);
      copy->SetTone(note->Tone() + aShift);
      // The copy's ownership passes to the list only after Add, because release() is called in the
      // same expression.
      moved.Add(copy.release());
    }
  // The copies are placed with the same arguments that SetKeyScaleRootMidiTone uses for the real
  // chord, so the count matches where the chord would really stand.
  tVoiceStaff::SetNotesDestStave(moved, aDestStave, true, true, &aStaves);
  int steps = 0;
  for (const tNote* note : moved)
    if (const tStave* stave = aStaves.ValidIndex(note->DestStave()) ? aStaves.Items(note->DestStave()) : nullptr)
      steps += std::max(0, std::abs(stave->StepsAboveMiddleLine(note->NotationMidiTone())) - 5);
  return steps;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Staves

void tVoiceListStaff::UpdateStavesContentsInfo(bool aIncludeInvisibleVoices)
{
  tSystem& staves = fSheetParams->Staves();
  if (staves.Count() == 0)
    return;
  // The step number records which phase was running, so the exception message can name it.
  int step = 1;
  try {
    // Every stave is reset first, so a stave that no voice reaches keeps zeros and false. For the
    // two stem fields, -1 means unset.
    for (const auto& stave : staves) {
      stave->HighestNotationMidiTone = 0;
      stave->LowestNotationMidiTone = 0;
      stave->HighestNotationToneStemUp = -1;
      stave->LowestNotationToneStemDown = -1;
      stave->FirstNotationMidiTone = 0;
      stave->FirstNotationMidiToneHasAccidental = false;
      stave->HasRhythmVoices = false;
      stave->HasLeadSheetChords = false;
      stave->HasLabelsAbove = false;
      stave->HasLabelsBelow = false;
      stave->HasSymbols = false;
      stave->HasTuplets = false;
    }

    for (tVoiceStaff* voice : *this) {
      step = 2;
      // A voice is skipped if it is left out of range calculations, or if it is invisible and
      // aIncludeInvisibleVoices is false.
      if (!voice->IncludeInStaffRangeCalculations() || !(voice->Visible() || aIncludeInvisibleVoices))
        continue;
      // This assigns each note's DestStave, which both loops below read. It must run before them.
      voice->CalculateNotesStave(&staves);
      tStave* voiceStave = staves.Items(voice->StaffDestStave());
      if (voiceStave == nullptr)
        continue;
      const bool clapVoice = voice->MidiProfile() == tVoiceMidiProfile::vmpClap;
      // A visible voice with more than one note and StaffToneSteps set marks its own stave as
      // having symbols.
      if (voice->Visible() && voice->Count() > 1 && voice->StaffToneSteps())
        voiceStave->HasSymbols = true;
      if (clapVoice)
        voiceStave->HasRhythmVoices = true;

      step = 3;
      for (int i = 0; i < voice->Count(); ++i) {
        tNote* note = voice->Items(i);
        // Only notes at absolute position 0 feed FirstNotationMidiTone; the loop stops at the
        // first later note. Among those notes the highest tone wins, and a value of 0 or less
        // means no tone has been seen yet.
        if (voice->GetNoteAbsolutePosition(i) > 0)
          break;
        // On a clap voice each note's tone is set to -1 in the voice itself, not only in this
        // summary. The tone checks then skip the note.
        if (clapVoice)
          note->SetTone(-1);
        tStave* stave = staves.Items(note->DestStave());
        if (stave == nullptr || note->Tone() < 1)
          continue;
        if (stave->FirstNotationMidiTone <= 0 || note->Tone() > stave->FirstNotationMidiTone) {
          stave->FirstNotationMidiTone = int16_t(note->NotationMidiTone());
          stave->FirstNotationMidiToneHasAccidental = note->AbsoluteAccidental().Value() != 0;
        }
      }

      step = 4;
      for (tNote* note : *voice) {
        if (clapVoice)
          note->SetTone(-1);
        tStave* stave = staves.Items(note->DestStave());
        if (stave == nullptr)
          continue;
        // Rests and clap notes (tone 0 or less) leave the ranges alone. A stored value of 0 or
        // less means unset, so the first pitched note sets both Highest and Lowest.
        if (note->Tone() > 0) {
          const int tone = note->NotationMidiTone();
          if (stave->HighestNotationMidiTone <= 0 || tone > stave->HighestNotationMidiTone)
            stave->HighestNotationMidiTone = int16_t(tone);
          if (stave->LowestNotationMidiTone <= 0 || tone < stave->LowestNotationMidiTone)
            stave->LowestNotationMidiTone = int16_t(tone);
          const bool real = HasRealValue(*note);
          if ((real && note->StemDirection() == tStemDirection::sdUp && stave->HighestNotationToneStemUp == -1) ||
              tone > stave->HighestNotationToneStemUp)
            stave->HighestNotationToneStemUp = int16_t(tone);
          // LowestNotationToneStemDown stays -1 until a note with a real value and a down stem
          // sets it. After that, any lower tone lowers it.
          if ((real && note->StemDirection() == tStemDirection::sdDown && stave->LowestNotationToneStemDown == -1) ||
              (stave->LowestNotationToneStemDown != -1 && tone < stave->LowestNotationToneStemDown))
            stave->LowestNotationToneStemDown = int16_t(tone);
        }
        const tNoteType type = note->NoteType();
        // Only triplets, quintuplets and septuplets set HasTuplets.
        if (type == tNoteType::ntTriplet || type == tNoteType::ntQuintuplet || type == tNoteType::ntSeptuplet)
          stave->HasTuplets = true;
        if (note->Evaluation() != tNoteEvaluation::neNotEvaluated)
          stave->HasSymbols = true;
        if (const tLabelNote* label = note->NoteLabel()) {
          if (label->BelowNote())
            stave->HasLabelsBelow = true;
          else
            stave->HasLabelsAbove = true;
        }
      }

      step = 5;
      // An edit voice on the last stave reserves room for labels below that stave.
      if (AsEdit(voice) != nullptr && voice->StaffDestStave() == staves.Count() - 1)
        staves.Items(staves.Count() - 1)->HasLabelsBelow = true;
    }

    step = 6;
    // An out-of-range stave index for the lead-sheet voice is reported as a warning, not thrown.
    if (fLeadSheetVoice != nullptr) {
      if (tStave* stave = staves.Items(fLeadSheetVoice->StaffDestStave()))
        stave->HasLeadSheetChords = true;
      else
        kvWarnInternal(
            OSFormat("tVoiceStaff.UpdateStavesContentsInfo: warning LeadSheetVoice.StaffDestStave:%d Count:%d",
                     {fLeadSheetVoice->StaffDestStave(), staves.Count()}));
    }
  } catch (const std::exception& e) {
    // Any std::exception is shown with the step where it happened instead of being passed on. The
    // stave fields may then be only partly updated.
    OSShowException(tOSMessageType::omtException,
                    OSFormat("tVoiceStaff.UpdateStavesContentsInfo: Step:%d failed", {step}), e);
  }
}

uint16_t tVoiceListStaff::GetStavesUsed() const
{
  // Bit i is set when a visible voice sits on stave i. For example, visible voices on staves 0 and
  // 2 give 0b101 = 5.
  uint16_t result = 0;
  for (const tVoiceStaff* voice : *this) {
    const int stave = voice->StaffDestStave();
    if (voice->Visible() && stave >= 0 && stave < cStavesUsedBits)
      result |= uint16_t(1u << stave);
  }
  return result;
}

void tVoiceListStaff::CreateStavesInUse(const tSystem& aTemplate, uint16_t aStavesUsed)
{
  tSystem& staves = fSheetParams->Staves();
  staves.Clear();
  // Voices on staves outside the template (or on staves that are dropped) move to stave 0.
  std::vector<int> map(size_t(aTemplate.Count()), 0);
  // The mask is copied into a wider local so the grand-staff step below can add bits without
  // changing the argument.
  uint32_t used = aStavesUsed;
  for (int i = 0; i < aTemplate.Count() && i < cStavesUsedBits; ++i) {
    if ((used & (1u << i)) == 0)
      continue;
    const tStave* source = aTemplate.Items(i);
    map[size_t(i)] = staves.AddStave(source->ClefType(), tStaveGroupType::sgtNotGrouped);
    tStave* stave = staves.Items(map[size_t(i)]);
    stave->SetDynamicsLines(source->DynamicsLines());
    stave->SetGroupType(source->GroupType());
    // A stave that begins a grand staff sets the next stave's bit, so the pair is always rebuilt
    // whole. The bound keeps the shift inside the 16 counted bits.
    if (source->GroupType() == tStaveGroupType::sgtGrandStaffBegin && i + 1 <= cStavesUsedBits - 1)
      used |= 1u << (i + 1);
  }
  for (tVoiceStaff* voice : *this) {
    const int old = voice->StaffDestStave();
    // A voice whose old index falls outside the template goes to stave 0.
    voice->SetStaffDestStave(old >= 0 && old < int(map.size()) ? map[size_t(old)] : 0);
  }
}

void tVoiceListStaff::AutoSetClefOfStaves(tClefType aVocalRangeClef, int aLockStave)
{
  if (!fSheetParams) {
    kvWarnInternal(QStringLiteral("tVoiceListStaff.AutoSetClefOfStaves: SheetParams not assigned"));
    return;
  }
  try {
    tSystem& staves = fSheetParams->Staves();
    for (int i = 0; i < staves.Count(); ++i) {
      tStave* stave = staves.Items(i);
      // Staves that are part of a grand staff keep their clefs.
      if (stave->IsPartOfGrandStaff())
        continue;
      // With aLockStave below 0, every other stave gets aVocalRangeClef. Otherwise only the locked
      // stave gets it, and every other stave is passed ctNoClef.
      stave->AutoSetClef(aLockStave < 0 || aLockStave == i ? aVocalRangeClef : tClefType::ctNoClef);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVoiceListStaff.AutoSetClefOfStaves"), e);
  }
}

void tVoiceListStaff::SetAllAutoCalcNotesStave(bool aAutoCalcEnabled)
{
  for (tVoiceStaff* voice : *this)
    voice->SetAutoCalculateNotesStave(aAutoCalcEnabled);
}

// ---------------------------------------------------------------------------------------------
// Time and bars

tNoteValue tVoiceListStaff::GetShortestNoteValue(bool aIncludeInvisibleVoices) const
{
  // A lower Ord is taken as a shorter value. Voices whose value is nvNotSet are ignored, and with
  // no voices counted the result stays nvWhole.
  tNoteValue result = tNoteValue::nvWhole;
  for (const tVoiceStaff* voice : *this) {
    if (!voice->Visible() && !aIncludeInvisibleVoices)
      continue;
    const tNoteValue value = voice->GetShortestNoteValue();
    if (value != tNoteValue::nvNotSet && Ord(value) < Ord(result))
      result = value;
  }
  return result;
}

void tVoiceListStaff::UpdateTimeSignatureSettings(bool aIncludeInvisibleVoices)
{
  const bool hasTime = fTimeSignature->Index() != tTimeSignatureIndex::tsNoTime;
  fSheetParams->SetOption(tSheetParamsOption::soShowTimeSignatures, hasTime);
  fSheetParams->SetOption(tSheetParamsOption::soShowBarlines, hasTime);
  // Without a time signature, time signatures and barlines are hidden and the shortest value is
  // forced to whole.
  fSheetParams->SetShortestNoteValue(hasTime ? GetShortestNoteValue(aIncludeInvisibleVoices) : tNoteValue::nvWhole);
}

bool tVoiceListStaff::HasIncompleteBars() const
{
  if (Count() == 0 || fTimeSignature->Index() == tTimeSignatureIndex::tsNoTime)
    return false;
  const int32_t bars = BarCount();
  return std::any_of(begin(), end(), [bars](const tVoiceStaff* v) {
    // Only voices that own their objects and are not harmony voices are checked. A voice counts as
    // incomplete if its last bar is short or it has fewer bars than BarCount().
    return v->OwnsObjects() && !IsHarmony(v) && (!v->IsLastBarComplete() || v->GetBarCount() < bars);
  });
}

void tVoiceListStaff::SyncVoiceLengths()
{
  if (Count() == 0 || fTimeSignature->Index() == tTimeSignatureIndex::tsNoTime)
    return;
  const int32_t bars = BarCount();
  // The same voices that HasIncompleteBars tests are padded. First the last bar is completed, then
  // whole bars of rests are added. For example, with BarCount() 8 a 6-bar voice gains 2 bars.
  for (tVoiceStaff* voice : *this) {
    if (!voice->OwnsObjects() || IsHarmony(voice))
      continue;
    if (!voice->IsLastBarComplete())
      voice->CompleteLastBarWithRests({});
    if (voice->GetBarCount() < bars)
      voice->AddBarsWithRests(bars - voice->GetBarCount(), {});
  }
}

// ---------------------------------------------------------------------------------------------
// Playback settings

void tVoiceListStaff::SetKeyScaleRootMidiTone(tVoiceStaff* aSourceVoice)
{
  if (aSourceVoice == nullptr) {
    kvWarnInternal(QStringLiteral("tVoiceListStaff.SetKeyScaleRootMidiTone: aSourceVoice not assigned"));
    // Without a source voice the root is cleared to -1.
    fKey->SetScaleRootMidiTone(-1);
    return;
  }
  int value = -1;
  // Only a voice on a stave with a pitched clef gives a first tone. GetFirstTone looks from the
  // end when the play choice is descending.
  const tStave* stave = aSourceVoice->HasStave() ? aSourceVoice->GetStave() : nullptr;
  if (stave != nullptr && IsPitchedClef(stave->ClefType()))
    value = aSourceVoice->GetFirstTone(fPlayType->PlayChoice() == tPlayMethodFileV6::pcDescending);
  // The chord shift is reset before the root is set, so a shift left over from an earlier voice
  // does not carry over.
  fKey->SetTonicTonesShift(0);
  if (value > 0) {
    // A first tone that is the tonic and also the voice's highest tone above a lower one is
    // lowered by one before the root is set. For example, tonic C with a first tone of 72 and a
    // low of 67 gives 71, so the root becomes 60 instead of 72.
    if (value % 12 == fKey->ScaleRootAbsoluteTone() % 12) {
      int high = -1;
      int low = -1;
      aSourceVoice->GetHighestAndLowestTone(high, low);
      if (value == high && low < high)
        --value;
    }
    fKey->SetScaleRootMidiTone(value);
    // The root is the tonic at or below the voice's first tone, and step entry, the solfege
    // keyboard's anchor, movable-do names and the instruments' degree marks all count from it. So
    // a voice beginning below its tonic (or on it as its highest tone) would put the key chord an
    // octave low: under a treble stave on ledger lines. Only the chord moves (written and played
    // together) an octave up or down where that needs fewer ledger lines; the root stays.
    const tSystem& staves = fSheetParams->Staves();
    const int dest = aSourceVoice->StaffDestStave();
    int best = 0;
    // Unshifted, +12 and -12 are compared. Only a strictly smaller count replaces the current
    // best, so a tie keeps the chord unshifted, and +12 beats -12 on a tie.
    int bestSteps = KeyChordStepsOffStave(fKey->TonicTonesShown(), 0, dest, staves);
    for (const int shift : {12, -12})
      if (const int steps = KeyChordStepsOffStave(fKey->TonicTonesShown(), shift, dest, staves); steps < bestSteps) {
        best = shift;
        bestSteps = steps;
      }
    // The shown chord may already stand an octave off the root, kept within the MIDI range.
    if (best != 0)
      fKey->SetTonicTonesShift(fKey->TonicTonesShown().First()->Tone() + best - fKey->ScaleRootMidiTone());
    // The real chord is placed with the same arguments the test used.
    tVoiceStaff::SetNotesDestStave(fKey->TonicTonesShown(), dest, true, true, &staves);
  } else {
    // Without a first tone (an empty voice, no stave or an unpitched clef) the root is cleared.
    fKey->SetScaleRootMidiTone(-1);
  }
}

void tVoiceListStaff::SetPlayChoice(tPlayMethodFileV6 aPlayChoice)
{
  fPlayType->SetPlayChoice(aPlayChoice);
  // Tempo doubling is changed only when DoubleTempoOnArpeggio is set. Ascending, descending and
  // random turn it on, and every other choice turns it off. AdjustSheetAfterRead applies the same
  // rule after a read.
  if (fPlayType->DoubleTempoOnArpeggio()) {
    using enum tPlayMethodFileV6;
    fTimeSignature->SetNoTimeTempoIsDouble(aPlayChoice == pcAscending || aPlayChoice == pcDescending ||
                                           aPlayChoice == pcRandom);
  }
}

void tVoiceListStaff::SetSwingOptions(bool aSwing8th, bool aSwing16th)
{
  fSwing8th = aSwing8th;
  fSwing16th = aSwing16th;
  // The list keeps its own copy of the flags, which WriteStreamV6/V8 store, and each voice gets
  // the same values.
  for (tVoiceStaff* voice : *this) {
    voice->SetSwing8th(aSwing8th);
    voice->SetSwing16th(aSwing16th);
  }
}

void tVoiceListStaff::SetShowGrayedRests(bool aValue)
{
  fShowGrayedRests = aValue;
}

void tVoiceListStaff::SetShowPickupRests(bool aValue)
{
  fShowPickupRests = aValue;
  for (tVoiceStaff* voice : *this)
    voice->SetShowPickupRests(aValue);
}

void tVoiceListStaff::ShowCountIn(bool aIsPlayingCountIn, int /*aBarNum*/, int /*aBarLength*/, int /*aBeatInBar*/,
                                  int /*aBeatsInBar*/)
{
  // Only the playing flag is kept; the bar and beat arguments are not used.
  fIsPlayingCountIn = aIsPlayingCountIn;
}

void tVoiceListStaff::UpdateMidiAttackOffset(const tVoiceStaff* aEvaluatedVoice, bool aReduceAccompaniment)
{
  // The evaluated voice plays at 0. Lead-sheet chord voices play at -20, or -45 when accompaniment
  // is reduced. Harmony voices keep their offset, and all other voices play at 0, or -45 when
  // reduced.
  for (tVoiceStaff* voice : *this) {
    if (voice == aEvaluatedVoice)
      voice->SetMidiAttackOffset(0);
    else if (voice->IsLeadSheetChordVoice())
      voice->SetMidiAttackOffset(aReduceAccompaniment ? -45 : -20);
    else if (IsHarmony(voice))
      continue;
    else
      voice->SetMidiAttackOffset(aReduceAccompaniment ? -45 : 0);
  }
}

void tVoiceListStaff::UpdateMidiAttackOffset(bool aReduceAccompaniment)
{
  tVoiceStaff* selected = GetSelectedVoice();
  // Soloing needs both the solo option and a selected voice; without a selection the non-solo
  // offsets are used.
  const bool solo = fSoloSelectedVoice && selected != nullptr;
  const int32_t base = solo ? -20 : 0;
  for (int i = 0; i < Count(); ++i) {
    tVoiceStaff* voice = Items(i);
    const bool questionOrAnswer = GetIsQuestionVoice(i) || GetIsAnswerVoice(i);
    // A question or answer voice that is the selected voice, or whose related voice is the
    // selected voice, ends at 0. Other question and answer voices drop to -60 only while soloing.
    if (questionOrAnswer && selected != nullptr &&
        (voice == selected || voice->RelatedVoice() == static_cast<tVoiceBase*>(selected))) {
      voice->SetMidiAttackOffset(solo ? 0 : base);
    } else if (questionOrAnswer) {
      voice->SetMidiAttackOffset(solo ? -60 : 0);
    } else if (voice->IsLeadSheetChordVoice()) {
      // While soloing, accompaniment drops to -80, or -85 when reduced. Otherwise the offsets
      // match the other overload.
      if (solo)
        voice->SetMidiAttackOffset(aReduceAccompaniment ? -85 : -80);
      else
        voice->SetMidiAttackOffset(aReduceAccompaniment ? -45 : -20);
    } else if (IsHarmony(voice)) {
      continue;
    } else {
      if (solo)
        voice->SetMidiAttackOffset(aReduceAccompaniment ? -85 : -80);
      else
        voice->SetMidiAttackOffset(aReduceAccompaniment ? -45 : 0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Conversions

void tVoiceListStaff::ConvertToPercussive(const tStaffVoiceArray& aVoices)
{
  for (tVoiceStaff* voice : aVoices) {
    // A voice whose stave index is not valid still becomes a clap voice; only the clef change is
    // skipped.
    if (tStave* stave = fSheetParams->Staves().Items(voice->StaffDestStave()))
      stave->SetClefType(tClefType::ctPercussionLine);
    // The clap profile is what UpdateStavesContentsInfo uses to mark rhythm voices and to clear
    // their notes' tones.
    voice->SetMidiProfile(tVoiceMidiProfile::vmpClap);
    voice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp);
    for (tNote* note : *voice)
      note->SetPercussive(true);
  }
}

void tVoiceListStaff::ConvertToPitchOnly()
{
  fTimeSignature->SetIndex(tTimeSignatureIndex::tsNoTime);
  for (tVoiceStaff* voice : *this) {
    voice->BeginUpdate();
    // The loop walks backwards, so deleting a rest does not shift the indices of notes still to be
    // visited. Rests are removed and every other note becomes a plain whole note.
    for (int i = voice->Count() - 1; i >= 0; --i) {
      tNote* note = voice->Items(i);
      if (note->IsRest())
        voice->DeleteMonophonicNote(i, false);
      else
        note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
    }
    // Positions are recomputed once the lengths have changed, inside the update bracket.
    voice->SetAbsolutePositions();
    voice->EndUpdate();
  }
  // Because the time is now tsNoTime, this hides barlines and time signatures and sets the
  // shortest value to whole.
  UpdateTimeSignatureSettings(false);
}

int tVoiceListStaff::AddImportMusicXml(tVoiceStaff* aVoice)
{
  // A voice of another class is reported but still added.
  if (dynamic_cast<tVoiceImportMusicXml*>(aVoice) == nullptr)
    kvWarnInternal(QStringLiteral("tVoiceListImportMusicXml.Add: aVoice not tVoiceImportMusicXml"));
  return Add(aVoice);
}

bool tVoiceListStaff::AddPickupRestNotes(tVoiceStaff* aVoice)
{
  auto* imported = dynamic_cast<tVoiceImportMusicXml*>(aVoice);
  if (imported == nullptr) {
    kvWarnInternal(QStringLiteral("tVoiceListImportMusicXml.AddPickupRestNotes: aVoice not tVoiceImportMusicXml"));
    return false;
  }
  int32_t duration = 0;
  // The duration filled in by the voice is passed to the generic item list whatever the result is.
  const bool result = imported->AddPickupRestNotes(duration);
  fGenericItemList->ImportMusicXmlUpdate(aVoice, tImportMusicXmlProcessType::impPickupRests, duration);
  return result;
}

QString tVoiceListStaff::AsDebugStr()
{
  QString result;
  for (int i = 0; i < Count(); ++i) {
    tVoiceStaff* voice = Items(i);
    // A voice without a name of its own is named by its index.
    if (voice->VoiceName() == QLatin1String("unnamed"))
      voice->SetVoiceName(QString::number(i));
    // Each voice's text ends with CR LF. Renaming unnamed voices above changes the voices
    // themselves.
    result += voice->AsDebugStr(QString()) + QStringLiteral("\r\n");
  }
  return result;
}
