// The exercise's voice list and its presentation: the question voice, resetting the list,
// staves, settings applied to every answer voice, which voices may be selected and soloed, and
// the play cursor.

#include "exercises/uExcBase.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"

#include <stdexcept>

namespace {

using enum tExcGuiProperty;
using enum tControlledSetting;
using enum tExerciseProperty;
using enum tVoiceRole;

// Ends a voice list's update bracket also when an exception passes.
class tListUpdate
{
public:
  // The constructor opens the list's update bracket and the destructor closes it, so the bracket
  // spans the guard's scope. It also closes when an exception leaves that scope, as in
  // PrepareVoiceList.
  explicit tListUpdate(tVoiceListStaff& aList) : fList(aList) { fList.BeginUpdate(); }
  ~tListUpdate() { fList.EndUpdate(); }
  // Copying is deleted because a copy would call EndUpdate a second time for a single BeginUpdate.
  tListUpdate(const tListUpdate&) = delete;
  tListUpdate& operator=(const tListUpdate&) = delete;

private:
  tVoiceListStaff& fList;
};

}  // namespace

// Creates the list only once; later calls return at once. CreateVoicelist supplies the concrete
// list type, and ConfigVoicelist fills it. The flow is given the list only after configuration, so
// it never sees an empty one.
void tExcBase::EnsureVoiceList()
{
  if (fVoiceList)
    return;
  fVoiceList = CreateVoicelist();
  ConfigVoicelist();
  if (fFlow)
    fFlow->SetVoiceList(fVoiceList.get());
}

// Looks for the question voice in this order: the one related to the given answer voice, then the
// one related to the list's edit voice, then the list's selected question voice. It returns
// nullptr with a warning when none is found.
tVoiceStaff* tExcBase::GetQuestionVoice(tVoiceEdit* aAnswerVoice)
{
  if (aAnswerVoice) {
    if (tVoiceStaff* related = aAnswerVoice->GetRelatedQuestionVoice())
      return related;
  }
  // In new-exercise mode, reaching the fallbacks is unexpected. It is logged, but the search still
  // goes on.
  if (fNewExerciseMode)
    kvWarnInternal(OSFormat(
        QStringLiteral(
            "tExcBase.GetQuestionVoice: QuestionVoice not assigned, NewExerciseMode:%d AnswerVoice assigned:%d"),
        {int(fNewExerciseMode), int(aAnswerVoice != nullptr)}));
  if (fVoiceList) {
    // The edit-voice step applies only when the list is a tVoiceListEdit; other list types go
    // straight to the selected question voice.
    if (auto* editList = dynamic_cast<tVoiceListEdit*>(fVoiceList.get())) {
      if (tVoiceEdit* editVoice = editList->EditVoice()) {
        if (tVoiceStaff* related = editVoice->GetRelatedQuestionVoice())
          return related;
      }
    }
    if (tVoiceStaff* selected = fVoiceList->QuestionVoiceSelected())
      return selected;
  }
  kvWarnInternal(QStringLiteral("tExcBase.GetQuestionVoice: QuestionVoice not assigned"));
  return nullptr;
}

tStaffVoiceArray tExcBase::GetQuestionVoices()
{
  if (!fVoiceList)
    return {};
  return fVoiceList->QuestionVoices();
}

// Resets either the given list or, when aVoiceList is null, the exercise's own list. In
// new-exercise mode the list is emptied completely and aVoices is ignored. Otherwise
// ResetVoiceList gets aVoices, and aResetStaves moves every remaining voice back to stave 0.
void tExcBase::PrepareVoiceList(tVoiceListQuestion* aVoiceList, bool aResetStaves, const tStaffVoiceArray& aVoices)
{
  tVoiceListQuestion* list = aVoiceList ? aVoiceList : fVoiceList.get();
  if (!list)
    return;
  tListUpdate update(*list);
  if (fNewExerciseMode) {
    list->Clear();
  } else {
    list->ResetVoiceList(aVoices);
    if (aResetStaves)
      for (int i = 0; i < list->Count(); ++i)
        list->Items(i)->SetStaffDestStave(0);
  }
  // The key is reset on both branches, so each prepared list starts without an earlier question's
  // key.
  list->Key().Reset();
}

// Exceptions are shown in a dialog and not passed on to the caller.
void tExcBase::CreateStaves()
{
  try {
    if (!fVoiceList) {
      kvWarnInternal(QStringLiteral("tExcBase.CreateStaves: No Staves added"));
      return;
    }
    tSystem& staves = fVoiceList->SheetParams().Staves();
    // With the grand-staff setting, a grand staff is added. Otherwise an ungrouped stave with the
    // first stave's clef is added, and only when a first stave exists. So an empty system stays
    // empty and hits the warning below.
    if (fStaffClefSetting == tCleffSettingV6::csGrandStaff)
      staves.AddGrandStaff();
    else if (staves.Count() > 0)
      staves.AddStave(staves.Items(0)->ClefType(), tStaveGroupType::sgtNotGrouped);
    if (staves.Count() == 0) {
      kvWarnInternal(QStringLiteral("tExcBase.CreateStaves: No Staves added"));
      return;
    }
    // Only the last stave, the bottom one, gets the minimum bottom margin.
    staves.Items(staves.Count() - 1)->SetMinimumBottomMarginScaled(410);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.CreateStaves"), e);
  }
}

// Only the answer role is handled; any other role fails the assertion. Answer voices that are not
// edit voices are skipped.
void tExcBase::DoIterateAllVoiceRole(tVoiceRole aRole, int aAction, bool aValue)
{
  if (!fVoiceList)
    return;
  kvAssert(aRole == vrAnswer, QStringLiteral("tExcBase.DoIterateAllVoiceRole: Unsupported voice role"));
  for (tVoiceStaff* voice : fVoiceList->AnswerVoices())
    if (tVoiceEdit* editVoice = voice->AsVoiceEdit())
      DoIterateVoice(editVoice, aAction, aValue);
  // The instruments are refreshed once after the whole loop, not once per voice.
  if (aAction == cIterShowFirstTone)
    RefreshInstruments(false);
}

void tExcBase::DoIterateVoice(tVoiceEdit* aVoice, int aAction, bool aValue)
{
  if (!aVoice) {
    kvWarnInternal(QStringLiteral("tExcBase.DoIterateVoice: aVoice not assigned"));
    return;
  }
  switch (aAction) {
    case cIterShowAnswerVoice: SetShowAnswerVoice(aValue, aVoice); break;
    // aValue is ignored here; every voice takes the current checked state of the show-first-tone
    // setting.
    case cIterShowFirstTone: aVoice->SetShowFirstTone(fControlSettings->GetChecked(lsShowFirstTone)); break;
    // The custom accidentals come from the question voice related to this answer voice. They are
    // set on the list-wide key, so with several answer voices the last one processed decides.
    case cIterDetectAccidentals:
      if (fVoiceList) {
        if (tVoiceStaff* question = GetQuestionVoice(aVoice))
          fVoiceList->Key().DetectAndSetCustomAccidentals(question);
      }
      break;
    default: break;
  }
}

// Does nothing when articulation is not an available control setting. A voice list is required
// only after that check.
void tExcBase::SetNoteArticulation(tNoteArticulationFileV6 aNoteArticulation)
{
  if (!fControlSettings->GetAvailable(lsNoteArticulation))
    return;
  if (!fVoiceList) {
    kvWarnInternal(QStringLiteral("tExcBase.SetNoteArticulation: VoiceList not assigned"));
    return;
  }
  tNoteArticulationFileV6 articulation = aNoteArticulation;
  // Sustained is asked for but not available, so legato is used. Example: naSustained with
  // lsNoteArticulationSustained unavailable gives naLegato.
  if (articulation == tNoteArticulationFileV6::naSustained &&
      !fControlSettings->GetAvailable(lsNoteArticulationSustained))
    articulation = tNoteArticulationFileV6::naLegato;
  fVoiceList->Playtype().SetNoteArticulation(articulation);
}

// Needs both the voice list and the manager, because the manager is told about the change after
// the list's range and solfege settings are updated.
void tExcBase::SetToneRangeLimits(tPitchRangeFileV6 aRange)
{
  if (!fVoiceList || !fManager)
    return;
  fVoiceList->SetToneRangeLimits(aRange);
  tSolfegeSettings solfege = fVoiceList->SolfegeSettings();
  // Sticky updates are on when the exercise estimates the keyboard size, or from the second asked
  // question on. Example: QuestionsAsked == 1 without that property turns the option off.
  solfege.SetOption(tSolfegeOption::soStickyUpdate,
                    GetExerciseProperty(epEstimatesSolfegeKeyboardSize) || fExerciseStatistics->QuestionsAsked > 1);
  fVoiceList->SetSolfegeSettings(solfege);
  fManager->NotifyToneRangeChanged();
}

void tExcBase::UpdateSheetOptions()
{
  using enum tExerciseID;
  if (!fVoiceList)
    return;
  // Sheet options are set only for these seven exercise kinds; any other kind leaves the sheet
  // unchanged.
  static const tExerciseSet kinds = {excRhythmImit, excRhythmRead, excMelodyDict, excChordProg,
                                     excRhythmDict, excMelodyRead, excMelodyImit};
  if (!kinds.Contains(fExerciseID))
    return;
  tSheetParams& sheet = fVoiceList->SheetParams();
  const auto* scoreLib = dynamic_cast<const tScoreLibExSetup*>(fExerciseSetup);
  sheet.SetOption(tSheetParamsOption::soShowStaveMarkings,
                  scoreLib && scoreLib->MelodySource() == tMelodySource::msScoreLibrary);
  sheet.SetOption(tSheetParamsOption::soSelectedVoice, true);
  // Automatic change of the selected voice needs at least two visible voices in the selectable
  // roles. With selection mode off the role set is empty, so the option goes off.
  sheet.SetOption(tSheetParamsOption::soAutoChangeSelectedVoice,
                  fVoiceList->CountVisibleVoices(GetSelectedVoiceEnabledVoiceRoles()) > 1);
  sheet.SetOption(tSheetParamsOption::soSoloSelectedVoice, GetSoloEnabled());
  sheet.SetOption(tSheetParamsOption::soPlayCursorAtCountIn,
                  GetExerciseProperty(epUsesPlayCursor) && fControlSettings->GetChecked(lsPlayCountIn));
}

// ---------------------------------------------------------------------------------------------
// Play cursor

void tExcBase::SetPlayCursorEnabled(bool aValue)
{
  // The event-list and play-cursor properties work independently: each controls its own part
  // below, and only the two together set the flow's bar-number update.
  const bool eventList = GetExerciseProperty(epUsesMidiPlayerEventList);
  const bool playCursor = GetExerciseProperty(epUsesPlayCursor);
  if (eventList && gMidiPlayer)
    gMidiPlayer->SetUseEventList(aValue);
  if (playCursor) {
    // The playing bar is set to -1 before the cursor is switched, so no bar stays marked as
    // playing.
    if (fManager)
      fManager->SetBarPlaying(-1);
    fGUIState->SetBooleanValue(egpStaffPlayCursorEnabled, aValue);
    if (gMidiPlayer)
      gMidiPlayer->SetPlayCursorEnabled(aValue);
    ResetPlayCursor();
  }
  // The flow updates from the bar number only when the player uses an event list and the exercise
  // shows a play cursor.
  if (eventList && playCursor && fFlow)
    fFlow->UpdateFlowFromBarNum = aValue;
}

// Both the GUI and the MIDI player are reset, so the staff cursor and the player's cursor start
// together.
void tExcBase::ResetPlayCursor()
{
  if (!GetExerciseProperty(epUsesPlayCursor))
    return;
  fGUIState->NotifyGUI(egpStaffResetPlayCursor);
  if (gMidiPlayer)
    gMidiPlayer->ResetPlayCursor();
}

// ---------------------------------------------------------------------------------------------
// Selection and solo

void tExcBase::UpdateSelectedItemEnabled()
{
  // Selection mode follows the exercise's epUsesSelectedItem property and is kept in the GUI
  // state.
  SetSelectedItemEnabled(GetExerciseProperty(epUsesSelectedItem));
}

void tExcBase::SetSelectedItemEnabled(bool aValue)
{
  fGUIState->SetBooleanValue(egpStaffSelectedItemMode, aValue);
}

bool tExcBase::GetSelectedItemEnabled() const
{
  return fGUIState->GetBooleanValue(egpStaffSelectedItemMode);
}

// Before the answer, only answer voices can be selected. After it, the question and accompaniment
// voices can be selected too. With selection mode off, no role can be selected.
tVoiceRoleSet tExcBase::GetSelectedVoiceEnabledVoiceRoles()
{
  if (!GetSelectedItemEnabled())
    return {};
  if (IsQuestionAnswered())
    return {vrQuestion, vrAnswer, vrAccompany};
  return {vrAnswer};
}

void tExcBase::UpdateSelectedVoiceEnabled()
{
  if (!fVoiceList)
    return;
  const tVoiceRoleSet roles = GetSelectedVoiceEnabledVoiceRoles();
  // Each voice is set, either on or off, so voices that lose their role's permission are switched
  // off too.
  for (int i = 0; i < fVoiceList->Count(); ++i) {
    tVoiceStaff* voice = fVoiceList->Items(i);
    voice->SetSelectedVoiceEnabled(roles.Contains(voice->VoiceRole()));
  }
  // Soloing the selected voice is only ever switched off here; switching it on is left to
  // UpdateSheetOptions and UpdateSoloEnabled.
  if (!GetSoloEnabled())
    fVoiceList->SetSoloSelectedVoice(false);
  fVoiceList->SheetParams().SetOption(tSheetParamsOption::soAutoChangeSelectedVoice,
                                      fVoiceList->CountVisibleVoices(roles) > 1);
}

bool tExcBase::GetSoloEnabled()
{
  if (!fExerciseSetup)
    return false;
  // Only question and accompaniment voices are counted. Example: one question voice and one
  // accompaniment voice give count 2, so soloing is possible; a single question voice never allows
  // it.
  const int count = fVoiceList ? fVoiceList->CountVoices({vrQuestion, vrAccompany}) : 0;
  const tExPermissions& permissions = fExerciseSetup->Permissions();
  if (permissions.GetEnabled(lsVoiceSoloing) && count > 1)
    return true;
  return permissions.GetAvailable(lsVoiceSoloing) && IsQuestionAnswered() && count > 1;
}

// Unlike selection, accompaniment voices never get solo buttons here, even after the answer.
tVoiceRoleSet tExcBase::GetSoloEnabledVoiceRoles()
{
  if (!GetSoloEnabled())
    return {};
  if (IsQuestionAnswered())
    return {vrQuestion, vrAnswer};
  return {vrAnswer};
}

void tExcBase::UpdateSoloEnabled()
{
  if (!fVoiceList || !fExerciseSetup)
    return;
  const tVoiceRoleSet roles = GetSoloEnabledVoiceRoles();
  for (int i = 0; i < fVoiceList->Count(); ++i) {
    tVoiceStaff* voice = fVoiceList->Items(i);
    voice->SetSoloEnabled(roles.Contains(voice->VoiceRole()));
  }
  // The sheet option is set after the per-voice flags and follows the same GetSoloEnabled result.
  fVoiceList->SheetParams().SetOption(tSheetParamsOption::soSoloSelectedVoice, GetSoloEnabled());
}
