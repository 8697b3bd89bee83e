// The tone library's editing view model.
#include "screens/editors/uVMToneLibraryEdit.h"

#include "controls/dmStyling.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "input/uNoteToolbar.h"
#include "input/uVMNoteToolbar.h"
#include "kernel/uKorKernel.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "screens/setup/uVMExSetup.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"
#include "theory/uToneLibrary.h"

#include <algorithm>

// Builds the voice list, then its voice, then the manager that edits it, and only then attaches
// the optional staff, which needs the manager.
tVMToneLibraryEdit::tVMToneLibraryEdit(tInstStaff* aStaff)
{
  // 1. The score: one stave, whole notes.
  fVoiceList = std::make_unique<tVoiceListEdit>(false);
  tSheetParams& sheet = fVoiceList->SheetParams();
  sheet.Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  sheet.SetShortestNoteValue(tNoteValue::nvWhole);
  // No time signature and a key signature of 0, so only the pitches of the definition are shown.
  fVoiceList->TimeSignature().SetTimeSignatureIndex(tTimeSignatureIndex::tsNoTime);
  fVoiceList->Key().SetSignature(0);

  // 2. The edit voice.
  auto* voice = new tVoiceEdit(true, tVoiceRole::vrNone, QStringLiteral("ToneLibraryEdit"));
  voice->SetStaffDestStave(0);
  voice->SetSorted(true);
  voice->SetStaffBlockChords(true);
  // Only whole notes are offered, with an empty set of note types, plus the eraser.
  voice->AllowedTools().SetNoteValues(tNoteValueSet{tNoteValue::nvWhole});
  voice->AllowedTools().SetNoteTypes(tNoteTypeSet{});
  voice->AllowedTools().SetEraser(true);
  voice->SetVisible(true);
  fVoiceList->Add(voice);
  // The only voice is selected; EditVoice depends on this selection.
  fVoiceList->SetSelectedVoiceIndex(0);

  // 3. The manager: a click on a pitch adds that note, or takes it out when present.
  fManager = std::make_unique<tMngrUntimedChordEdit>(nullptr);
  fManager->SetVoiceList(fVoiceList.get());
  fManager->SetReadOnly(false);
  fManager->SetToneInsertion(tToneInsertion::tiToggleOne);

  // 4. The staff with the exercise screen's artwork and a note toolbar.
  if (aStaff) {
    fStaff = aStaff;
    // Each piece of artwork is set only when the exercise screen supplies it.
    if (iExerciseScreen* screen = ExerciseScreen()) {
      if (tImagesBackground* background = screen->ExerciseBackgroundImage())
        fStaff->SetBackground(background);
      if (tImagesStaff* artwork = screen->ExerciseStaffImages())
        fStaff->SetFrames(artwork);
      if (tImagesTone* tones = screen->ExerciseToneImages())
        fStaff->SetToneImages(tones);
    }
    fStaff->SetInstrumentManager(fManager.get());
    fVMNoteToolbar = std::make_unique<tVMNoteToolbar>();
    fNoteToolbar = std::make_unique<tNoteToolbar>(
        fStaff, &GetDataModuleStyling().SkinBtnHost_ExerciseContents_NoteToolbar, fVMNoteToolbar.get());
    fManager->SetVMNoteToolbar(fVMNoteToolbar.get());
    fManager->ResetNotetoolbarSettings(nullptr, tNoteValue::nvNotSet);
  }
}

tVMToneLibraryEdit::~tVMToneLibraryEdit()
{
  // Unhooks the manager from the staff (which may already be gone) and from the toolbar before the
  // members are destroyed. The note toolbar, built with a pointer to the VM toolbar, is released
  // before it.
  if (fStaff)
    fStaff->SetInstrumentManager(nullptr);
  if (fManager)
    fManager->SetVMNoteToolbar(nullptr);
  fNoteToolbar.reset();
  fVMNoteToolbar.reset();
}

tInstStaff* tVMToneLibraryEdit::Staff() const
{
  return fStaff.data();
}

tVoiceEdit* tVMToneLibraryEdit::EditVoice() const
{
  return fVoiceList->EditVoice();
}

void tVMToneLibraryEdit::PrepareToShow(tChordDefinitionDynamic* aToneDefinition,
                                       tToneDefinitionType aToneDefinitionType,
                                       tToneDefinitionList* aToneDefinitionList)
{
  // Leaves fReadOnly and the working copy alone; only the shown definition and what depends on its
  // type are refreshed.
  fCurrentToneDefinition = aToneDefinition;
  fCurrentToneDefinitionType = aToneDefinitionType;
  fCurrentToneDefinitionList = aToneDefinitionList;
  if (fStaff)
    fStaff->SetTTFStyle(tTTFStyle::ttClassical);
  UpdateVoiceFromToneDef();
  UpdateManagerReadOnly();
}

void tVMToneLibraryEdit::UpdateManagerReadOnly()
{
  // Chord inversions are never edited by clicking pitches; their tones come from
  // BaseChordSelected.
  fManager->SetReadOnly(fReadOnly || fCurrentToneDefinitionType == tToneDefinitionType::tdtChordInversion);
}

void tVMToneLibraryEdit::SetReadOnly(bool aValue)
{
  // The manager and the block-chord end are updated before the working copy changes. With no shown
  // definition, clearing read-only gives an empty working copy.
  fReadOnly = aValue;
  UpdateManagerReadOnly();
  UpdateBlockChordEnd();
  if (aValue) {
    fEditedToneDefinition.reset();
  } else {
    fEditedToneDefinition = std::make_unique<tChordDefinitionDynamic>();
    if (fCurrentToneDefinition)
      fEditedToneDefinition->Assign(*fCurrentToneDefinition);
  }
}

void tVMToneLibraryEdit::UpdateVoiceFromToneDef()
{
  tVoiceEdit* voice = EditVoice();
  if (!voice)
    return;
  // Scales are shown as tone steps with no barlines and zero margins. Every other type is a block
  // chord with barlines and margins of 500 left and 10 right.
  const bool blockChords = fCurrentToneDefinitionType != tToneDefinitionType::tdtScale;
  tSheetParams& sheet = fVoiceList->SheetParams();
  voice->BeginUpdate();
  voice->Clear();
  voice->SetStaffBlockChords(blockChords);
  voice->SetStaffToneSteps(!blockChords);
  sheet.SetOption(tSheetParamsOption::soShowBarlines, blockChords);
  sheet.SetBarMarginLeftScaled(blockChords ? cStaffBarMarginLeftChords : 0);
  sheet.SetBarMarginRightScaled(blockChords ? cStaffBarMarginRightChords : 0);
  if (fCurrentToneDefinition) {
    const int count = fCurrentToneDefinition->TonesCount();
    for (int i = 0; i < count; ++i) {
      auto* note = new tNote();
      // Each tone becomes a whole note, added in the definition's order; the voice is sorted.
      note->SetAsBasicNote(fCurrentToneDefinition->Tones[size_t(i)]);
      note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
      voice->AddMonophonicNote(note);
    }
  }
  voice->EndUpdate();
  // The closing tone is recomputed after each rebuild, and only then is the callback raised, so it
  // sees the finished voice.
  UpdateBlockChordEnd();
  if (fOnUpdateFromToneDefinition)
    fOnUpdateFromToneDefinition(this);
}

void tVMToneLibraryEdit::UpdateBlockChordEnd()
{
  tVoiceEdit* voice = EditVoice();
  if (!voice || !voice->StaffBlockChords()) {
    fManager->Refresh(false);
    return;
  }
  // The voice keeps its notes sorted: viewed, the last in pitch order closes the block chord.
  // Edited, no tone closes it: a tone clicked after a closed chord would start a chord of its own
  // behind it (and be saved last) instead of joining it in pitch order.
  voice->BeginUpdate();
  for (tNote* note : *voice)
    note->SetLastInBlockChord(false);
  // A viewed chord C E G gets G flagged as its end; while the chord is edited, no tone is flagged.
  if (fReadOnly && voice->Count() > 0)
    voice->Last()->SetLastInBlockChord(true);
  voice->EndUpdate();
  fManager->Refresh(false);
}

void tVMToneLibraryEdit::UpdateToneDefFromVoice()
{
  // Skips progressions, and does nothing without a working copy, that is, while read-only.
  if (fCurrentToneDefinitionType == tToneDefinitionType::tdtChordProgression || !fEditedToneDefinition)
    return;
  const tVoiceEdit* voice = EditVoice();
  const int count = voice ? voice->Count() : 0;
  // The tone count follows the voice, and tones are copied in the voice's sorted order; a missing
  // voice empties the working copy.
  fEditedToneDefinition->SetTonesCount(count);
  for (int i = 0; i < count; ++i)
    fEditedToneDefinition->Tones[size_t(i)] = voice->Items(i)->AsBasicNote();
}

bool tVMToneLibraryEdit::IsVoiceContentValid() const
{
  const tVoiceEdit* voice = EditVoice();
  return voice && voice->Count() > 0;
}

bool tVMToneLibraryEdit::Save(const QString& aName)
{
  // Saving needs both a working copy (so not read-only) and a shown definition.
  if (!fEditedToneDefinition || !fCurrentToneDefinition)
    return false;
  fEditedToneDefinition->SetName(aName);
  UpdateToneDefFromVoice();
  // Inversions with at least three tones take the base chord and inversion from the last
  // BaseChordSelected call, and the name is refreshed only when the list really is an inversion
  // list.
  if (fCurrentToneDefinitionType == tToneDefinitionType::tdtChordInversion &&
      fEditedToneDefinition->TonesCount() >= 3) {
    fEditedToneDefinition->SetBaseChordID(fBaseChordID);
    fEditedToneDefinition->SetBaseChordInversion(fInversion);
    if (auto* inversions = dynamic_cast<tChordInvDefinitionList*>(fCurrentToneDefinitionList))
      inversions->UpdateChordName(fEditedToneDefinition.get());
  }
  // An unchanged copy returns false and leaves the list's changed flag alone.
  if (fCurrentToneDefinition->IsEqual(*fEditedToneDefinition, true))
    return false;
  if (fCurrentToneDefinitionList)
    fCurrentToneDefinitionList->SetIsChanged(true);
  fCurrentToneDefinition->Assign(*fEditedToneDefinition);
  return true;
}

void tVMToneLibraryEdit::Play()
{
  // While editing, the working copy is refreshed from the staff first, so unsaved clicks are
  // heard.
  if (fEditedToneDefinition) {
    UpdateToneDefFromVoice();
    tVMExSetupMain::PlayDefinedTones(fEditedToneDefinition->AsStatic(), fCurrentToneDefinitionType);
  } else if (fCurrentToneDefinition) {
    tVMExSetupMain::PlayDefinedTones(fCurrentToneDefinition->AsStatic(), fCurrentToneDefinitionType);
  }
}

QString tVMToneLibraryEdit::GetStaffDescriptionStr() const
{
  return gProgStr.Lines(fCurrentToneDefinitionType == tToneDefinitionType::tdtScale ? 321 : 320);
}

// ---------------------------------------------------------------------------------------------
// Inversions

const tToneDefinitionList* tVMToneLibraryEdit::BaseChordDefinitionList() const
{
  // Uses the inversion list's own chord list, then the global library's chords, and nullptr when
  // neither exists.
  const auto* inversions = dynamic_cast<const tChordInvDefinitionList*>(fCurrentToneDefinitionList);
  if (inversions && inversions->ChordDefinitionList())
    return inversions->ChordDefinitionList();
  // A list that was made without its chord list builds on the program's chords.
  return gToneLibrary ? gToneLibrary->Chords() : nullptr;
}

void tVMToneLibraryEdit::GetBaseChordList(tTextWithIDList& aChordList) const
{
  kvAssert(fCurrentToneDefinitionType == tToneDefinitionType::tdtChordInversion, QLatin1String(cInversionsOnly));
  aChordList.clear();
  const tToneDefinitionList* chords = BaseChordDefinitionList();
  if (!chords)
    return;
  for (int i = 0; i < chords->Count(); ++i) {
    const tChordDefinitionStatic chord = chords->GetDefinedByIndexStatic(i);
    aChordList.push_back({FlatSignsForDisplay(chord.NamePlainText()), int(chord.ChordID)});
  }
}

void tVMToneLibraryEdit::GetInversionList(QStringList& aInversionList, int aChordID) const
{
  kvAssert(fCurrentToneDefinitionType == tToneDefinitionType::tdtChordInversion, QLatin1String(cInversionsOnly));
  aInversionList.clear();
  const tToneDefinitionList* chords = BaseChordDefinitionList();
  if (!chords)
    return;
  // Capped at cMaxInversions: a triad gives 3 names, and a seven-tone chord gives 5.
  const int count = std::min(chords->GetDefinedByIDStatic(aChordID).UsedCount(), cMaxInversions);
  for (int i = 0; i < count; ++i)
    aInversionList << gProgStr.GetInversionName(i);
}

bool tVMToneLibraryEdit::BaseChordSelected(int aChordID, int& aBottomToneIndex)
{
  kvAssert(fCurrentToneDefinitionType == tToneDefinitionType::tdtChordInversion, QLatin1String(cInversionsOnly));
  const tToneDefinitionList* chords = BaseChordDefinitionList();
  // Without a chord list, a default-constructed chord is used, and its tone count decides what
  // follows.
  const tChordDefinitionStatic chord = chords ? chords->GetDefinedByIDStatic(aChordID) : tChordDefinitionStatic{};
  const int count = chord.UsedCount();
  const bool symmetric = chord.IsSymmetricChordInversion();
  // For a non-symmetric triad (count 3), an index of 5 becomes 2 and -1 becomes 0; a symmetric
  // chord always gets 0.
  if (symmetric || count == 0)
    aBottomToneIndex = 0;
  else if (aBottomToneIndex >= count)
    aBottomToneIndex = count - 1;
  else if (aBottomToneIndex < 0)
    aBottomToneIndex = 0;
  fBaseChordID = aChordID;
  fInversion = aBottomToneIndex;

  tVoiceEdit* voice = EditVoice();
  if (voice) {
    voice->BeginUpdate();
    voice->Clear();
    auto add = [&](int aIndex, int aRaise) {
      tBasicNote tone = chord.Tones[size_t(aIndex)];
      // A copy of the chord's tone, raised by aRaise in its Tone value before it becomes a whole
      // note.
      tone.Tone = int8_t(tone.Tone + aRaise);
      auto* note = new tNote();
      note->SetAsBasicNote(tone);
      note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
      voice->AddMonophonicNote(note);
    };
    // The tones from the bottom index up come first, then the tones below it raised by 12. With
    // tones 0, 1, 2 and bottom index 1, the order is 1, 2, then 0 raised.
    for (int i = aBottomToneIndex; i < count; ++i)
      add(i, 0);
    for (int i = 0; i < aBottomToneIndex; ++i)
      add(i, 12);
    // The last tone closes the chord here whatever fReadOnly is, unlike in UpdateBlockChordEnd.
    if (voice->Count() > 0 && voice->StaffBlockChords())
      voice->Last()->SetLastInBlockChord(true);
    voice->EndUpdate();
  }
  fManager->Refresh(false);
  // False for a symmetric chord, whose inversions all come out the same.
  return !symmetric;
}
