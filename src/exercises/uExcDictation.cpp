// Dictation: construction, the voice list with one answer voice in front of each question voice,
// the question cycle and playback.

#include "exercises/uExcDictation.h"

#include "engine/uVoiceGeneratorMelody.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "engine/uVoiceGenerators.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <stdexcept>

namespace {

using enum tExerciseProperty;
using enum tPlayItem;
using enum tControlledSetting;
using enum tVoiceRole;

const char* const cQuestionVoiceName = "QuestionVoice(tExcDictation)";
const char* const cAnswerRhythmVoiceName = "AnswerRhythmVoice(tExcDictation)";
const char* const cAnswerPitchOnlyVoiceName = "AnswerPitchOnlyVoice(tExcDictation)";

void ReportException(const char* aLocation, const std::exception& aException)
{
  OSShowException(tOSMessageType::omtException, QString::fromLatin1(aLocation), aException);
}

tExcNonRealTimeFlow* NonRealTimeFlow(tExcBaseFlow* aFlow)
{
  return dynamic_cast<tExcNonRealTimeFlow*>(aFlow);
}

const tNote* FirstNonRest(const tVoiceStaff* aVoice)
{
  if (!aVoice)
    return nullptr;
  for (int i = 0; i < aVoice->Count(); ++i)
    if (!aVoice->Items(i)->IsRest())
      return aVoice->Items(i);
  return nullptr;
}

tNoteValueSet NoteValuesFrom(tNoteValue aShortest)
{
  tNoteValueSet values;
  for (int v = Ord(aShortest); v <= Ord(tNoteValue::nvWhole); ++v)
    values.Include(EnumFromOrd<tNoteValue>(v));
  return values;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

tExcDictation::tExcDictation(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties)
    : tExcBase(aExerciseDefinition, aExerciseProperties)
{
  // New-exercise mode is set before the voice list is ensured and cleared, and the list is then
  // put in new-voice-list mode.
  fNewExerciseMode = true;
  EnsureVoiceList();
  // No voice is selected until the first question brings voices.
  fVoiceList->Clear();
  fVoiceList->SetNewVoiceListMode(true);
  // The timed-cursor manager asked for here is the type GetManager casts fManager to; any other
  // manager only yields a warning and a null there.
  fWantedManager = tManagerID::mIdTimedCursor;
  tCtrlBtnSettings& buttons = GUIState().CtrlBtnSettings();
  // Buttons 1 to 3 get the images for play question, play answer and evaluate; PlayData,
  // Button2Function, Button3Function and StopQuestion then drive those same indices.
  buttons.ButtonSettings[1].ImageIndex = tCtrlBtnImageKind::cbiPlayQuestion;
  buttons.ButtonSettings[2].ImageIndex = tCtrlBtnImageKind::cbiPlayAnswer;
  buttons.ButtonSettings[3].ImageIndex = tCtrlBtnImageKind::cbiEvaluate;
  if (IsMelodic()) {
    GUIState().LargeStaffRequested = true;
    fStaffZoomIndex = tStaffZoomIndex::zixMultiTwoSingleLineMelody;
  } else {
    GUIState().SetVisibleElement(tVisibleElement::ewStaff, true);
    fStaffZoomIndex = tStaffZoomIndex::zixMultiTwoSingleLineRhythm;
  }
  // fFlow may be absent at this point, so the flow options are only set when it exists.
  if (fFlow) {
    fFlow->FlowTextOnSubText = true;
    fFlow->AutoBarPlaying = true;
  }
}

// The melody dictation pairs a melody generator with the melody evaluator, and its properties
// include playing the tonic, the one DoPlayTonic checks.
tExcMelodicDictation::tExcMelodicDictation()
    : tExcDictation(tExcDefine::Create(tExerciseID::excMelodyDict, tExcDefine::Generator<tVGMelody>(),
                                       tExcDefine::Evaluator<tAEMelodyDictation>(),
                                       tExcDefine::Flow<tExcNonRealTimeFlow>()),
                    {epAlwaysInputSoundWhenAnswered, epCanPlayTonic, epCanUndo, epCanAddIntervals, epUsesPlayCursor,
                     epUsesSelectedItem, epUsesMidiInVelocity, epUsesMidiPlayerEventList})
{
}

// The rhythm dictation is marked percussive and leaves out epCanPlayTonic, so DoPlayTonic never
// plays a lead-in here.
tExcRhythmDictation::tExcRhythmDictation()
    : tExcDictation(tExcDefine::Create(tExerciseID::excRhythmDict, tExcDefine::Generator<tVGRhythm>(),
                                       tExcDefine::Evaluator<tAERhythmDictation>(),
                                       tExcDefine::Flow<tExcNonRealTimeFlow>()),
                    {epPercussiveExercise, epAlwaysInputSoundWhenAnswered, epCanUndo, epUsesPlayCursor,
                     epUsesSelectedItem, epUsesMidiPlayerEventList})
{
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool tExcDictation::IsSourceScoreLibrary() const
{
  // A setup that is not a score-library setup counts as not coming from the library.
  const auto* scoreLib = dynamic_cast<const tScoreLibExSetup*>(fExerciseSetup);
  return scoreLib && scoreLib->MelodySource() == tMelodySource::msScoreLibrary;
}

tVoiceListEdit* tExcDictation::GetVoiceList()
{
  // Returns null, with a warning, when the list is missing or is not an editable list; every
  // caller must check for null.
  if (!fVoiceList) {
    kvWarnInternal(QStringLiteral("tExcDictation.GetVoiceList: fVoiceList not assigned"));
    return nullptr;
  }
  auto* list = dynamic_cast<tVoiceListEdit*>(fVoiceList.get());
  if (!list)
    kvWarnInternal(QStringLiteral("tExcDictation.GetVoiceList: fVoiceList wrong type"));
  return list;
}

tMngrTimedCursor* tExcDictation::GetManager()
{
  // A missing manager is not warned about here, only one of the wrong type; callers get null in
  // both cases.
  if (!fManager)
    return nullptr;
  auto* manager = dynamic_cast<tMngrTimedCursor*>(fManager);
  if (!manager)
    kvWarnInternal(QStringLiteral("tExcDictation.GetManager: Manager wrong type"));
  return manager;
}

bool tExcDictation::AnswerEntered()
{
  // True when the answer voices pass StaffVoicesCheckNonGrayedCount with a count of 1.
  return fVoiceList && StaffVoicesCheckNonGrayedCount(fVoiceList->AnswerVoices(), 1);
}

// ---------------------------------------------------------------------------------------------
// Voices

std::unique_ptr<tVoiceListQuestion> tExcDictation::CreateVoicelist()
{
  // The list is always created as an editable list, the type GetVoiceList relies on when it casts.
  return std::make_unique<tVoiceListEdit>(false);
}

void tExcDictation::ConfigAVoicelist(tVoiceListQuestion* aVoiceList)
{
  // A null list is ignored.
  if (!aVoiceList)
    return;
  aVoiceList->SetCanHaveMultiVoiceEvaluation(true);
  aVoiceList->SetShowPickupRests(true);
  tSheetParams& sheet = aVoiceList->SheetParams();
  // A melodic sheet keeps its clef from fStaffClefSetting and marks no-time tempo as double; a
  // rhythm sheet shows key and time signatures, bar lines and the playing bar, on one added
  // percussion-line stave.
  if (IsMelodic()) {
    sheet.SetOption(tSheetParamsOption::soShowKeySignatures, true);
    aVoiceList->Playtype().SetNoteArticulation(tNoteArticulationFileV6::naMelodic);
    aVoiceList->TimeSignature().SetNoTimeTempoIsDouble(true);
    sheet.Staves().ResetToClef(fStaffClefSetting);
  } else {
    using enum tSheetParamsOption;
    sheet.SetOptions({soShowKeySignatures, soShowTimeSignatures, soShowBarPlaying, soEnsureBarPlayingIsVisible,
                      soShowBarlines});
    sheet.Staves().AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
  }
}

tVoiceStaff* tExcDictation::CreateQuestionVoice()
{
  // The question voice is hidden, goes to stave 0, and in a melody gets the selected item at index
  // 0 when the exercise uses selected items.
  auto* voice = new tVoiceStaff(true, vrQuestion, QString::fromLatin1(cQuestionVoiceName));
  voice->SetNewNotationInputMode(true);
  voice->SetStaffDestStave(0);
  voice->SetVisible(false);
  if (IsMelodic()) {
    voice->SetSelectedItemEnabled(GetExerciseProperty(epUsesSelectedItem));
    voice->SetSelectedItemIndex(0);
    voice->SetMidiProfile(tVoiceMidiProfile::vmpPrimary);
  }
  // The list owns it at once, so nothing is lost when the generator fails half way.
  fVoiceList->Add(voice);
  return voice;
}

tVoiceEdit* tExcDictation::CreateAnswerVoice()
{
  const bool hasRhythm = HasRhythm();
  // An answer with rhythm is a rhythm edit voice; a pitch-only answer is a plain edit voice, and
  // only that one allows the input cursor before its first item.
  tVoiceEdit* voice = hasRhythm
                          ? new tVoiceEditRhythm(true, vrAnswer, QString::fromLatin1(cAnswerRhythmVoiceName))
                          : new tVoiceEdit(true, vrAnswer, QString::fromLatin1(cAnswerPitchOnlyVoiceName));
  voice->SetNewNotationInputMode(true);
  voice->SetInputCursorIsBeforeAllowed(!hasRhythm);
  voice->SetVisible(true);
  // A melodic answer shows its input cursor at index 0, stays unsorted and plays with the primary
  // profile; a rhythm answer has its stems always up and plays as claps.
  if (IsMelodic()) {
    voice->SetInputCursorVisible(true);
    voice->SetInputCursorIndex(0);
    voice->SetSorted(false);
    voice->SetStaffBlockChords(false);
    voice->SetMidiProfile(tVoiceMidiProfile::vmpPrimary);
  } else {
    voice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp);
    voice->SetMidiProfile(tVoiceMidiProfile::vmpClap);
  }
  // The answer voice is not added to the list here; CreateAnswerVoices inserts it next to its
  // question.
  voice->SetSelectedItemEnabled(GetExerciseProperty(epUsesSelectedItem) && hasRhythm);
  ConfigAllowedTools(voice, false);
  return voice;
}

void tExcDictation::CreateAnswerVoices()
{
  // For each question voice, one answer voice is inserted in front of it and linked to it.
  tVoiceListEdit* list = GetVoiceList();
  if (!list)
    return;
  const bool scoreLibrary = IsSourceScoreLibrary();
  const bool showFirstTone = fControlSettings->GetAvailable(lsShowFirstTone);
  // The question voices are taken once before the loop, so the answers inserted during the loop
  // are never visited.
  const tStaffVoiceArray questions = list->QuestionVoices();
  for (tVoiceStaff* question : questions) {
    tVoiceEdit* answer = CreateAnswerVoice();
    // Inserting at the question's own index places the answer just before the question and moves
    // the question one place on.
    list->Insert(list->IndexOf(question), answer);
    answer->SetRelatedVoices(question);
    answer->SetStaffDestStave(question->StaffDestStave());
    tSystem& staves = list->SheetParams().Staves();
    // In a rhythm dictation the answer's stave turns into a percussion line, but only when its
    // stave index lies inside the list's staves.
    if (!IsMelodic() && answer->StaffDestStave() >= 0 && answer->StaffDestStave() < staves.Count())
      staves.Items(answer->StaffDestStave())->SetClefType(tClefType::ctPercussionLine);
    // The fixed bar count comes from fFlow->BarsInQuestion, which MakeQuestion sets before it
    // calls this method.
    DoIterateVoice(answer, cIterSetBarCountFixed, true);
    if (IsMelodic() && HasRhythm())
      answer->UpdateLeadingRests();
    if (IsMelodic() && showFirstTone)
      answer->SetFirstTone(list->Playtype());
    // Only the first answer created becomes the edit voice when none is set yet; later answers
    // leave it as it is.
    if (!list->EditVoice())
      list->SetEditVoice(answer);
    // Score-library answers get a fixed attack offset of -20; generated answers copy the offset of
    // their question.
    answer->SetMidiAttackOffset(scoreLibrary ? -20 : question->MidiAttackOffset());
  }
}

void tExcDictation::ConfigAllowedTools(tVoiceEdit* aVoice, bool aNoteInputOnly)
{
  if (!aVoice)
    return;
  tVoiceAllowedInputTools& tools = aVoice->AllowedTools();
  // With aNoteInputOnly false the clear, eraser, play-cursor and undo tools are also set; with it
  // true only the note types and values change.
  if (!aNoteInputOnly) {
    tools.SetClearStaff(true);
    tools.SetEraser(true);
    tools.SetPlayCursor(GetExerciseProperty(epUsesPlayCursor));
    tools.SetUndo(GetExerciseProperty(epCanUndo));
  }
  if (HasRhythm()) {
    const bool scoreLibrary = IsSourceScoreLibrary();
    // Score-library passages allow normal, dotted, triplet, quintuplet and septuplet notes; a
    // generated rhythm allows the types its setup uses, and a setup of another kind allows none.
    if (scoreLibrary) {
      tools.SetNoteTypes({tNoteType::ntNormal, tNoteType::ntDotted, tNoteType::ntTriplet, tNoteType::ntQuintuplet,
                          tNoteType::ntSeptuplet});
    } else {
      const auto* rhythmSetup = dynamic_cast<const tRhythmGenerateExSetup*>(fExerciseSetup);
      tools.SetNoteTypes(rhythmSetup ? rhythmSetup->NoteTypesInUse() : tNoteTypeSet{});
    }
    tNoteValue shortest = tNoteValue::nv32nd;
    // For a score passage, the shortest value found by the last MakeQuestion is used; otherwise it
    // is the rhythm or melody generator's own shortest value.
    if (scoreLibrary && fVoiceList)
      shortest = fQuestionShortest;
    else if (auto* rhythm = dynamic_cast<tVGRhythm*>(fQuestionGenerator.get()))
      shortest = rhythm->ShortestNoteValue();
    else if (auto* melody = dynamic_cast<tVGMelody*>(fQuestionGenerator.get()))
      shortest = melody->ShortestNoteValue();
    // An unset shortest value falls back to 32nd notes, the same value used when no generator
    // matches.
    if (shortest == tNoteValue::nvNotSet)
      shortest = tNoteValue::nv32nd;
    // The allowed values run from the shortest value up to the whole note by ordinal, so the
    // toolbar offers nothing shorter than the question contains.
    tools.SetNoteValues(NoteValuesFrom(shortest));
  } else {
    // A pitch-only answer has only whole notes and no note types.
    tools.SetNoteValues({tNoteValue::nvWhole});
    tools.SetNoteTypes({});
  }
}

void tExcDictation::DoIterateVoice(tVoiceEdit* aVoice, int aAction, bool aValue)
{
  switch (aAction) {
    case cIterConfigAllowedTools: ConfigAllowedTools(aVoice, aValue); break;
    // Only rhythm edit voices take the fixed bar count, and only while a flow exists; others pass
    // through unchanged.
    case cIterSetBarCountFixed:
      if (auto* rhythm = dynamic_cast<tVoiceEditRhythm*>(aVoice); rhythm && fFlow)
        rhythm->SetBarCountFixed(fFlow->BarsInQuestion);
      break;
    // Actions this class does not handle go to the base class.
    default: tExcBase::DoIterateVoice(aVoice, aAction, aValue); break;
  }
}

void tExcDictation::PrepareVoiceList(tVoiceListQuestion* aVoiceList, bool aResetStaves, const tStaffVoiceArray& aVoices)
{
  // The settings are applied to the given list, or to fVoiceList when none is given, while the
  // base class still receives the original argument.
  tVoiceListQuestion* list = aVoiceList ? aVoiceList : fVoiceList.get();
  if (list) {
    list->SetSoloSelectedVoice(false);
    if (IsMelodic()) {
      list->SheetParams().Staves().ResetToClef(fStaffClefSetting);
      // A melodic list restarts with signature 0 and melodic accidentals; MakeQuestion can later
      // switch score passages to custom accidentals.
      list->Key().SetSignature(0);
      list->Key().SetPreferedAccidentalMethod(tPreferedAccidentalMethod::pamMelodic);
    } else {
      list->SheetParams().Staves().ResetToClef(tCleffSettingV6::csPercussion);
    }
  }
  tExcBase::PrepareVoiceList(aVoiceList, aResetStaves, aVoices);
}

// ---------------------------------------------------------------------------------------------
// Configuration

void tExcDictation::UpdateExerciseFromExSetup()
{
  if (!fVoiceList) {
    kvWarnInternal(QStringLiteral("tExcDictation.UpdateExerciseFromExSetup: VoiceList not assigned"));
    return;
  }
  // Any standard exception thrown by the base update or the voice-list update is shown to the user
  // rather than passed on.
  try {
    tExcBase::UpdateExerciseFromExSetup();
    if (!IsMelodic()) {
      const auto* rhythmSetup = dynamic_cast<const tRhythmExSetup*>(fExerciseSetup);
      // A rhythm setup that has rests requires a sustained rhythm; any other setup leaves it
      // false.
      RequireSustainedRhythm = rhythmSetup && rhythmSetup->HasRests();
      // Passing true makes ConfigAllowedTools change only the note types and values of each answer
      // voice.
      DoIterateAllVoiceRole(vrAnswer, cIterConfigAllowedTools, true);
    }
    UpdateVoiceListFromExSetup();
  } catch (const std::exception& e) {
    ReportException("tExcDictation.UpdateExerciseFromExSetup", e);
  }
}

void tExcDictation::UpdateVoiceListFromExSetup()
{
  tVoiceListEdit* list = GetVoiceList();
  if (!list)
    return;
  const bool scoreLibrary = IsSourceScoreLibrary();
  bool scoreUsed = false;
  // Only the first score reference sets the swing and time signature; an empty reference list is
  // warned about and falls back to the generated-setup branch.
  if (scoreLibrary) {
    const auto* scoreLib = dynamic_cast<const tScoreLibExSetup*>(fExerciseSetup);
    const int count = scoreLib->ScoreReferenceList().Count();
    if (count == 0) {
      kvWarnInternal(OSFormat(
          QStringLiteral("tExcDictation.UpdateVoiceListFromExSetup: IsSourceScoreLibrary:%d ScoreReferenceList.Count:%d"),
          {1, count}));
    } else {
      scoreUsed = true;
      tLessonScoreReference* ref = scoreLib->ScoreReferenceList().Items(0);
      tLibScore* score = ref ? ref->GetScore() : nullptr;
      tVoiceListEdit* scoreVoices = score ? score->VoiceList() : nullptr;
      // When the reference has no score, scoreUsed stays true, so neither the score nor the setup
      // sets swing or time signature.
      if (!scoreVoices) {
        kvWarnInternal(QStringLiteral("tExcDictation.UpdateVoiceListFromExSetup: lScoreRef.Score not assigned"));
      } else {
        list->SetSwingOptions(scoreVoices->Swing8th(), scoreVoices->Swing16th());
        list->TimeSignature().SetIndex(scoreVoices->TimeSignature().Index());
      }
    }
  }
  if (!scoreUsed) {
    // Without a score, the staves' contents info is updated and, for a rhythm-generating setup,
    // its swing and time signature are used.
    list->UpdateStavesContentsInfo(true);
    if (const auto* rhythmSetup = dynamic_cast<const tRhythmGenerateExSetup*>(fExerciseSetup)) {
      list->SetSwingOptions(rhythmSetup->Swing8th(), rhythmSetup->Swing16th());
      list->TimeSignature().SetIndex(rhythmSetup->GetTimeSignature());
    }
  }
  // The answers' fixed bar counts are refreshed last, after the time signature has been set.
  DoIterateAllVoiceRole(vrAnswer, cIterSetBarCountFixed, true);
}

void tExcDictation::UpdateGUIfromExSetup()
{
  tExcBase::UpdateGUIfromExSetup();
  tMngrTimedCursor* manager = GetManager();
  // Only a rhythm dictation resets its note toolbar here, with no note and no value set.
  if (!manager)
    kvWarnInternal(QStringLiteral("tExcDictation.UpdateGUIfromExSetup: InstrumentManager not assigned"));
  else if (!IsMelodic())
    manager->ResetNotetoolbarSettings(nullptr, tNoteValue::nvNotSet);
}

void tExcDictation::ConfigureMidiPlayer(bool aAllowMetronome)
{
  tExcBase::ConfigureMidiPlayer(aAllowMetronome);
  // In a rhythm dictation the player's default main profile is set to primary after the base
  // configuration.
  if (!IsMelodic() && gMidiPlayer)
    gMidiPlayer->SetDefaultMainProfile(tMainProfileID::ptPrimary);
}

void tExcDictation::ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate)
{
  tExcBase::ControlSettingChanged(aControlSetting, aAllowGUIupdate);
  switch (aControlSetting) {
    // Audio recording follows the wave setting's checked state, when a timed-cursor manager is
    // present.
    case lsWave:
      if (tMngrTimedCursor* manager = GetManager())
        manager->SetAudioRecordingEnabled(fControlSettings->GetChecked(lsWave));
      break;
    case lsShowFirstTone:
      // The first-tone display only applies to melodies.
      if (IsMelodic())
        DoIterateAllVoiceRole(vrAnswer, cIterShowFirstTone, true);
      break;
    case lsToneNaming:
      // Tone naming refreshes the info text only while the question is unanswered and a GUI update
      // is allowed.
      if (aAllowGUIupdate && !fAnswered)
        UpdateInfoText();
      break;
    default: break;
  }
}

void tExcDictation::SetSelectedItemEnabled(bool aValue)
{
  // A rhythm is entered at its selected item; a judged answer is entered no more, and shows no
  // selected item.
  tExcBase::SetSelectedItemEnabled(aValue && HasRhythm() && !fAnswered);
}

void tExcDictation::InstrumentManagerAssigned()
{
  // A manager assigned later takes the current answered state as its read-only state.
  tExcBase::InstrumentManagerAssigned();
  if (fManager)
    fManager->SetReadOnly(fAnswered);
}

void tExcDictation::SetAnswered(bool aValue)
{
  // The base class records the answered state first, so fAnswered already holds the new value when
  // the manager's read-only state is set at the end.
  tExcBase::SetAnswered(aValue);
  // On answering, the first answer voice is selected and solo playback of the selected voice is
  // turned off.
  if (aValue && fVoiceList) {
    if (tVoiceEdit* first = fVoiceList->AnswerVoiceFirst())
      fVoiceList->SetSelectedVoice(first);
    fVoiceList->SetSoloSelectedVoice(false);
  }
  // Input cursors are hidden when answered and restored when opened again.
  ShowInputCursors(!aValue);
  // Nor does the staff mark where play or entry starts (the bar being played still shows).
  if (GetExerciseProperty(tExerciseProperty::epUsesPlayCursor))
    GUIState().SetBooleanValue(tExcGuiProperty::egpStaffPlayCursorEnabled, !aValue);
  if (fManager)
    fManager->SetReadOnly(fAnswered);
}

void tExcDictation::ShowInputCursors(bool aShow)
{
  if (!fVoiceList)
    return;
  const tStaffVoiceArray answers = fVoiceList->AnswerVoices();
  // Only answer voices whose cursors are visible are recorded, so restoring never shows a cursor
  // that was hidden before.
  if (!aShow) {
    // An answered voice is no longer entered: its input cursor, and the insertion triangle the
    // staff draws for it, go while the answer shows.
    for (tVoiceStaff* voice : answers)
      if (tVoiceEdit* edit = voice->AsVoiceEdit(); edit != nullptr && edit->GetInputCursorVisible()) {
        // The voice and its cursor position are kept so the position can be restored later.
        fHiddenInputCursors.push_back({edit, edit->InputCursor()});
        edit->SetInputCursorVisible(false);
      }
    return;
  }
  // An answer open again (its recording failed) gets its cursors back where they stood; a new
  // question's voices come with their own.
  for (const tHiddenInputCursor& hidden : fHiddenInputCursors)
    for (tVoiceStaff* voice : answers)
      if (voice == hidden.Voice && !hidden.Voice->GetInputCursorVisible()) {
        hidden.Voice->SetInputCursorVisible(true);
        // The old position is applied only if it is still valid for the voice's current item
        // count; otherwise the cursor shows at its present position.
        if (hidden.Cursor.IsSane(hidden.Voice->Count()))
          hidden.Voice->SetInputCursor(hidden.Cursor);
      }
  // The record is cleared after each restore, so a later hide starts from an empty list.
  fHiddenInputCursors.clear();
}

// ---------------------------------------------------------------------------------------------
// The question cycle

void tExcDictation::NewQuestion()
{
  // Nothing happens without a voice list or a timed-cursor manager; both are only warned about.
  if (!fVoiceList) {
    kvWarnInternal(QStringLiteral("tExcDictation.NewQuestion: VoiceList not assigned"));
    return;
  }
  tMngrTimedCursor* manager = GetManager();
  if (!manager) {
    kvWarnInternal(QStringLiteral("tExcDictation.NewQuestion: InstrumentManager not assigned"));
    return;
  }
  try {
    if (IsMelodic()) {
      // The melodic path closes the previous answer, resets the play count and the playing button,
      // and ends any drag before the question is made.
      fSharedRes->SetAutoNewQuestionTimerEnabled(false);
      SetAnswered(false);
      fFlow->SetPlayQuestionCount(0);
      fGUIState->SetCtrlBtnPlaying(-1, true);
      manager->ForceEndDrag(false);
      SetShowAnswer(false);
      MakeQuestion();
      const tNote* note = nullptr;
      tVoiceListEdit* list = GetVoiceList();
      tVoiceEdit* edit = list ? list->EditVoice() : nullptr;
      tVoiceStaff* question = edit ? edit->GetRelatedQuestionVoice() : nullptr;
      // The first non-rest note of the edit voice's question goes to the note toolbar only when
      // show-first-tone is checked, the answer has rhythm and the question has items; otherwise
      // the toolbar gets no note.
      if (fControlSettings->GetChecked(lsShowFirstTone) && HasRhythm() && question && question->Count() > 0) {
        note = FirstNonRest(question);
        if (!note)
          kvWarnInternal(QStringLiteral("tExcDictation.NewQuestion: Question contains only rests"));
      }
      manager->ResetNotetoolbarSettings(note, tNoteValue::nvNotSet);
      if (edit)
        edit->SetVisible(true);
      RefreshInstruments(false);
      UpdateInfoText();
      tExcBase::NewQuestion();
      // After the base class has counted the question, button 0 is enabled only for a customised
      // exercise and evaluate is disabled until playback stops.
      fGUIState->SetCtrlBtnEnabled(0, IsCustomizedExercise());
      fGUIState->SetCtrlBtnEnabled(3, false);
      // The question starts playing at once; StopQuestion then sets the buttons and focus when it
      // ends.
      PlayData(piQuestionAsk);
    } else {
      // In a rhythm dictation the buttons are set before the question is made, and evaluate is
      // enabled at once.
      fSharedRes->SetAutoNewQuestionTimerEnabled(false);
      fGUIState->SetCtrlBtnEnabled(0, IsCustomizedExercise());
      // Play question is disabled only when MaxPlayQuestion() is exactly 1; a value of 0 or above
      // 1 enables it.
      fGUIState->SetCtrlBtnEnabled(1, MaxPlayQuestion() == 0 || MaxPlayQuestion() > 1);
      fGUIState->SetCtrlBtnEnabled(3, true);
      fFlow->SetPlayQuestionCount(0);
      SetShowAnswer(false);
      RefreshInstruments(false);
      MakeQuestion();
      tVoiceListEdit* list = GetVoiceList();
      tVoiceEdit* edit = list ? list->EditVoice() : nullptr;
      tVoiceStaff* question = edit ? edit->GetRelatedQuestionVoice() : nullptr;
      // The rhythm toolbar starts from the question's first item, even when that item is a rest.
      if (question && question->Count() > 0)
        manager->ResetNotetoolbarSettings(question->Items(0), tNoteValue::nvNotSet);
      UpdateInfoText();
      tExcBase::NewQuestion();
      // The two-row auto zoom is requested only once, when QuestionsAsked has just become 1.
      if (fExerciseStatistics->QuestionsAsked == 1)
        fGUIState->NotifyGUI(tExcGuiProperty::egpStaffAutoZoom2rows);
      PlayData(piQuestionAsk);
    }
  } catch (const std::exception& e) {
    ReportException("tExcDictation.NewQuestion", e);
  }
}

void tExcDictation::MakeQuestion()
{
  try {
    tVoiceListEdit* list = GetVoiceList();
    if (!list)
      return;
    // A melody resets its clef before the voice list is prepared.
    if (IsMelodic())
      list->SheetParams().Staves().ResetToClef(fStaffClefSetting);
    ++fQuestionSerial;
    PrepareVoiceList(nullptr, false, {});
    // The generator fills the list and calls CreateQuestionVoice for each question voice it needs;
    // that method adds each voice to the list at once.
    fQuestionGenerator->GenerateNew(*list, [this] { return CreateQuestionVoice(); });
    // What is dictated stays hidden until it is answered (a tune's generator shows its voices).
    for (tVoiceStaff* question : list->QuestionVoices())
      question->SetVisible(false);
    // The shortest value is read from the list when the answer has rhythm, and is whole otherwise;
    // ConfigAllowedTools reuses it for score passages.
    fQuestionShortest = HasRhythm() ? list->GetShortestNoteValue(true) : tNoteValue::nvWhole;
    list->SheetParams().SetShortestNoteValue(fQuestionShortest);
    int bars = 0;
    const tStaffVoiceArray questions = list->QuestionVoices();
    // BarsInQuestion is the largest bar count among the question voices, e.g. voices of 4 and 6
    // bars give 6, and 0 when there is none; it must be set before CreateAnswerVoices fixes the
    // answers' bar counts.
    for (tVoiceStaff* question : questions)
      bars = std::max(bars, int(question->GetBarCount()));
    fFlow->BarsInQuestion = bars;
    CreateAnswerVoices();
    // Answers are created before SetAnswered(false), so ShowInputCursors sees the new voices, and
    // after the shortest value is stored for ConfigAllowedTools.
    SetAnswered(false);
    const bool scoreLibrary = IsSourceScoreLibrary();
    if (scoreLibrary)
      list->UpdateMidiAttackOffset(static_cast<const tScoreLibExSetup*>(fExerciseSetup)->GetReduceAccompaniment());
    tExcBase::MakeQuestion();
    // Everything below the base call applies to melodies only.
    if (!IsMelodic())
      return;
    if (fManager)
      fManager->SetReadOnly(fAnswered);
    tPitchRangeFileV6 range;
    // The range holds the lowest and highest tone of every non-rest note in all questions; a
    // negative bound counts as not yet set, so the first tone found sets both.
    for (tVoiceStaff* question : questions)
      for (int i = 0; i < question->Count(); ++i) {
        const tNote* note = question->Items(i);
        if (note->IsRest())
          continue;
        const int tone = note->GetTone();
        if (range.Lo < 0 || tone < range.Lo)
          range.Lo = int8_t(tone);
        if (range.Hi < 0 || tone > range.Hi)
          range.Hi = int8_t(tone);
      }
    SetToneRangeLimits(range);
    SetLimitedVoice();
    DoIterateAllVoiceRole(vrAnswer, cIterShowFirstTone, true);
    // A passage of a score without key signature gets the accidentals the passage itself uses.
    bool customAccidentals = false;
    // Only a score-library passage whose score has key 0 gets custom accidentals, detected from
    // the answer voices; all other melodies use melodic accidentals.
    if (scoreLibrary) {
      if (auto* melody = dynamic_cast<tVGMelody*>(fQuestionGenerator.get()); melody && melody->ScoreLibGenerator()) {
        tLessonScoreReference* ref = melody->ScoreLibGenerator()->CurrentScoreRef();
        tLibScore* score = ref ? ref->GetScore() : nullptr;
        customAccidentals = score && score->Key() == 0;
      }
    }
    if (customAccidentals) {
      list->Key().SetPreferedAccidentalMethod(tPreferedAccidentalMethod::pamCustom);
      list->Key().ResetCustomAccidentals(tPreferedAccidentalMethod::pamMelodic, -1);
      DoIterateAllVoiceRole(vrAnswer, cIterDetectAccidentals, true);
    } else {
      list->Key().SetPreferedAccidentalMethod(tPreferedAccidentalMethod::pamMelodic);
    }
    // When any question fails CheckNonRestCount(2), show-first-tone is temporarily forced off,
    // with false as the third argument.
    bool allHaveTwo = true;
    for (tVoiceStaff* question : questions)
      allHaveTwo = allHaveTwo && question->CheckNonRestCount(2);
    if (iExcKernel* kernel = ExcKernel())
      kernel->OnCtrlSettingTempForceValue(lsShowFirstTone, !allHaveTwo, false);
  } catch (const std::exception& e) {
    ReportException("tExcDictation.MakeQuestion", e);
  }
}

void tExcDictation::MakeExample(tVoiceListQuestion* aVoiceList, int /*aSelectedIndex*/)
{
  if (!aVoiceList)
    return;
  // The example is filled by the generator through its own creator, which adds each hidden
  // question voice to the given list instead of fVoiceList and sets up no selected item.
  tExcBase::MakeExample(aVoiceList, 0);
  ConfigAVoicelist(aVoiceList);
  fQuestionGenerator->GenerateNew(*aVoiceList, [this, aVoiceList] {
    auto* voice = new tVoiceStaff(true, vrQuestion, QString::fromLatin1(cQuestionVoiceName));
    voice->SetNewNotationInputMode(true);
    voice->SetStaffDestStave(0);
    voice->SetVisible(false);
    if (IsMelodic())
      voice->SetMidiProfile(tVoiceMidiProfile::vmpPrimary);
    aVoiceList->Add(voice);
    return voice;
  });
  // Only the selected question voice of the example is then shown.
  if (tVoiceStaff* selected = aVoiceList->QuestionVoiceSelected())
    selected->SetVisible(true);
}

void tExcDictation::ResetExercise()
{
  // The base reset runs outside the try block, so its exceptions are not caught here.
  tExcBase::ResetExercise();
  try {
    // After a reset only button 0 is enabled and focused; buttons 1 to 3 stay disabled until a new
    // question.
    fGUIState->SetCtrlBtnEnabled(0, true);
    for (int i = 1; i <= 3; ++i)
      fGUIState->SetCtrlBtnEnabled(i, false);
    fGUIState->SetCtrlBtnFocus(0);
    fCorrectAnswer = false;
    PrepareVoiceList(nullptr, false, {});
    ResetPlayCursor();
    // The reset state counts as answered, which hides the input cursors and makes the manager
    // read-only until NewQuestion opens an answer.
    SetAnswered(true);
    if (IsMelodic() && fVoiceList)
      fVoiceList->SheetParams().Staves().ResetToClef(fStaffClefSetting);
    SetShowAnswer(false);
    // Instruments are refreshed only when the exercise has been selected.
    if (fExerciseState != tExerciseState::esNotSelected)
      RefreshInstruments(false);
  } catch (const std::exception& e) {
    ReportException("tExcDictation.ResetExercise", e);
  }
}

// ---------------------------------------------------------------------------------------------
// Playback

void tExcDictation::ConfigureMetronomeAndCountIn(tPlayItem aPlayItem, bool aForCountIn)
{
  if (!gMidiPlayer)
    return;
  // The metronome is switched off first, so items outside the listed set, and any item without
  // rhythm, always play without it.
  gMidiPlayer->SetMetronome(false);
  static const tPlayItemSet withMetronome = {piQuestionAsk, piQuestionAskRepeat, piQuestionCorrectAnswer,
                                             piUserAnswer, piLeadIn};
  if (withMetronome.Contains(aPlayItem)) {
    // The count-in part uses the count-in bar setting, while the body of a listed item follows the
    // play-with-metronome setting.
    if (HasRhythm())
      gMidiPlayer->SetMetronome(aForCountIn ? fFlow->GetHasCountInBar(false)
                                            : fControlSettings->GetChecked(lsPlayQuestionWithMetro));
    gMidiPlayer->SetMetronomeSound(true);
  } else {
    gMidiPlayer->SetMetronomeSound(false);
  }
}

void tExcDictation::PlayData(tPlayItem aPlayItem)
{
  tVoiceListEdit* list = GetVoiceList();
  if (!list) {
    kvWarnInternal(QStringLiteral("tExcDictation.PlayData: VoiceList not assigned"));
    return;
  }
  try {
    // Both auto timers stop at each playback; StopQuestion may start the repeat timer again once
    // playback ends.
    fSharedRes->SetAutoNewQuestionTimerEnabled(false);
    fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
    if (!gMidiPlayer || !fFlow)
      return;
    const bool isQuestion = aPlayItem == piQuestionAsk || aPlayItem == piQuestionAskRepeat;
    // Lead-in is the one play item handled here that adds no voice contents.
    const bool hasContents = isQuestion || aPlayItem == piQuestionCorrectAnswer || aPlayItem == piUserAnswer;
    if (IsMelodic()) {
      if (tMngrTimedCursor* manager = GetManager())
        manager->SetAudioRecordingEnabled(false);
      if (aPlayItem == piUserAnswer) {
        fGUIState->SetCtrlBtnPlaying(2, true);
      } else if (isQuestion || aPlayItem == piQuestionCorrectAnswer) {
        fGUIState->SetCtrlBtnEnabled(1, true);
        fGUIState->SetCtrlBtnPlaying(1, true);
      }
      gMidiPlayer->ClearAll(true, true);
      fFlow->Clear();
      const auto* pitchSetup = dynamic_cast<const tPitchExSetup*>(fExerciseSetup);
      // Tonic tones sound for a lead-in, and for a first question play only when the pitch setup
      // asks for the tonic; a repeat never plays them.
      gMidiPlayer->SetPlayTonicTones(aPlayItem == piLeadIn ||
                                     (aPlayItem == piQuestionAsk && pitchSetup && pitchSetup->PlayTonic()));
      const bool countIn = fFlow->GetHasCountInBar(false);
      // A question play or lead-in gets a lead-in when tonic tones or a count-in bar are on, and
      // only that lead-in carries the key; the second argument is false for a lead-in alone.
      if (aPlayItem == piQuestionAsk || aPlayItem == piLeadIn) {
        if (gMidiPlayer->PlayTonicTones() || countIn) {
          ConfigureMetronomeAndCountIn(aPlayItem, true);
          fFlow->MidiPlayerAddLeadIn(&list->TimeSignature(), aPlayItem != piLeadIn, &list->Key(), -1);
        }
      } else if (countIn) {
        ConfigureMetronomeAndCountIn(aPlayItem, true);
        fFlow->MidiPlayerAddLeadIn(&list->TimeSignature(), true, nullptr, -1);
      }
      if (aPlayItem != piLeadIn) {
        ConfigureMetronomeAndCountIn(aPlayItem, false);
        // When tonic tones play without a count-in, the tonic section is cloned as the question
        // start; otherwise the start is set from the player's current beat.
        if (gMidiPlayer->PlayTonicTones() && !countIn)
          fFlow->CloneSection(tFlowSectionIdentifier::fbiShowTonicTones, tFlowSectionIdentifier::fbiQuestionPlayStart);
        else
          fFlow->SetBeatFromPlayer(tFlowSectionIdentifier::fbiQuestionPlayStart);
      }
      if (hasContents)
        AddContentsToMidiPlayer(aPlayItem);
      else if (aPlayItem == piLeadIn && gMidiPlayer->GetUseEventList())
        gMidiPlayer->EventListToBufferPlayer(false, false);
      if (isQuestion)
        fFlow->QuestionPlayText = GetQuestionPlayText();
      fFlow->SetIsPlaying(aPlayItem);
      gMidiPlayer->PlayBuffer(true);
    } else {
      fFlow->Clear();
      gMidiPlayer->ClearAll(true, true);
      fFlow->SetIsPlaying(aPlayItem);
      // The count-in clicks even when the question itself plays without metronome.
      if ((hasContents || aPlayItem == piLeadIn) && fFlow->GetHasCountInBar(false)) {
        gMidiPlayer->SetMetronome(true);
        fFlow->MidiPlayerAddLeadIn(&list->TimeSignature(), true, nullptr, -1);
      }
      // The body then plays with or without metronome as set, independently of the count-in.
      gMidiPlayer->SetMetronome(fControlSettings->GetChecked(lsPlayQuestionWithMetro));
      fFlow->SetBeatFromPlayer(tFlowSectionIdentifier::fbiQuestionPlayStart);
      if (hasContents)
        AddContentsToMidiPlayer(aPlayItem);
      gMidiPlayer->PlayBuffer(true);
      fGUIState->SetCtrlBtnEnabled(0, false);
      if (isQuestion)
        fFlow->QuestionPlayText = gProgStr.Lines(1106);
      // Button 1 shows as playing for a question or the correct answer, and button 2 for the
      // user's answer or a lead-in.
      fGUIState->SetCtrlBtnPlaying(isQuestion || aPlayItem == piQuestionCorrectAnswer ? 1 : 2, true);
      fGUIState->SetCtrlBtnEnabled(3, false);
    }
  } catch (const std::exception& e) {
    ReportException("tExcDictation.PlayData", e);
  }
}

void tExcDictation::AddContentsToMidiPlayer(tPlayItem aPlayItem)
{
  tVoiceListEdit* list = GetVoiceList();
  if (!list) {
    kvWarnInternal(QStringLiteral("tExcDictation.AddContentsToMidiPlayer: VoiceList not assigned"));
    return;
  }
  // Score passages refresh their attack offsets before each playback, with the accompaniment
  // reduction from the setup.
  if (IsSourceScoreLibrary())
    list->UpdateMidiAttackOffset(static_cast<const tScoreLibExSetup*>(fExerciseSetup)->GetReduceAccompaniment());
  // Playing the user's answer mutes the questions; every other item mutes the answers; result
  // voices are always muted.
  const tVoiceRole mutedRole = aPlayItem == piUserAnswer ? vrQuestion : vrAnswer;
  bool audible = false;
  for (int i = 0; i < list->Count(); ++i) {
    tVoiceStaff* voice = list->Items(i);
    const bool muted = voice->VoiceRole() == vrResult || voice->VoiceRole() == mutedRole;
    voice->SetMute(muted);
    audible = audible || (!muted && voice->Count() > 0);
  }
  int endBar = -1;
  // Without time signature the play range is bounded explicitly: an answer of 5 notes gives end
  // bar 4, and otherwise the end bar is BarsInQuestion minus 1.
  if (list->TimeSignature().Index() == tTimeSignatureIndex::tsNoTime) {
    // Every note is its own bar: the answer is played to its last note, the question to its last bar.
    tVoiceEdit* answer = list->AnswerVoiceSelected();
    if (!answer)
      kvWarnInternal(QStringLiteral("tExcDictation.AddContentsToMidiPlayer: AnswerVoice not assigned"));
    if (aPlayItem == piUserAnswer && answer && answer->Count() > 0)
      endBar = answer->Count() - 1;
    else
      endBar = fFlow->BarsInQuestion - 1;
    // Only in this no-time case is nothing added when no unmuted voice has notes; with a time
    // signature the list is always added with end bar -1.
    if (!audible)
      return;
  }
  gMidiPlayer->AddVoiceList(list, 0, endBar);
}

void tExcDictation::RepeatQuestion()
{
  // Once answered, replay plays the correct answer instead of repeating the question.
  PlayData(fAnswered ? piQuestionCorrectAnswer : piQuestionAskRepeat);
}

void tExcDictation::Button2Function()
{
  PlayData(piUserAnswer);
}

void tExcDictation::Button3Function()
{
  EvaluateAnswer();
}

void tExcDictation::DoPlayTonic()
{
  // The tonic lead-in plays only after at least one question has been asked, and only when the
  // exercise allows it.
  if (GetExerciseProperty(epCanPlayTonic) && fExerciseStatistics->QuestionsAsked > 0)
    PlayData(piLeadIn);
}

void tExcDictation::AutoNewQuestionTimerTimer(tExcTimer* /*aSender*/)
{
  // A pending drag in a melody is ended before the timer makes the next question.
  if (IsMelodic()) {
    if (tMngrTimedCursor* manager = GetManager())
      manager->ForceEndDrag(false);
  }
  NewQuestion();
}

void tExcDictation::StopQuestion(bool aStoppedByUser, bool aEndOfPlayback)
{
  try {
    tExcBase::StopQuestion(aStoppedByUser, aEndOfPlayback);
    fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
    // Recording is re-enabled only for melodies, with the wave setting checked and the exercise
    // selected and active.
    if (tMngrTimedCursor* manager = IsMelodic() ? GetManager() : nullptr)
      manager->SetAudioRecordingEnabled(fControlSettings->GetChecked(lsWave) &&
                                         fExerciseState == tExerciseState::esSelectedActive);
    tExcNonRealTimeFlow* flow = NonRealTimeFlow(fFlow.get());
    // A user stop with MaxPlayQuestion() of 0 marks the replay as paused by the user.
    if (aStoppedByUser && MaxPlayQuestion() == 0 && flow)
      flow->UserHasPausedReplay = true;
    // While unanswered, the answer time limit starts and the flow may start its auto-repeat timer.
    if (!fAnswered) {
      StartAnswerTimeLimit();
      if (flow)
        flow->CheckStartAutoRepeatTimer();
    }
    const bool allowReplay = fFlow && fFlow->CheckAllowReplay();
    if (IsMelodic()) {
      fGUIState->SetCtrlBtnEnabled(1, allowReplay);
      // The melodic focus goes to button 0 when answered, to evaluate when an answer is entered,
      // and to replay otherwise.
      if (fAnswered)
        fGUIState->SetCtrlBtnFocus(0);
      else if (AnswerEntered())
        fGUIState->SetCtrlBtnFocus(3);
      else
        fGUIState->SetCtrlBtnFocus(1);
    } else {
      // Button 0 is enabled once answered, after more than one repeated question, or for a
      // customised exercise.
      fGUIState->SetCtrlBtnEnabled(0, fAnswered || fExerciseStatistics->QuestionRepeatedAsked > 1 ||
                                          IsCustomizedExercise());
      fGUIState->SetCtrlBtnEnabled(1, allowReplay);
      fGUIState->SetCtrlBtnEnabled(3, !fAnswered);
      // Focus goes to replay, falling back to evaluate when replay cannot take it.
      if (!fGUIState->SetCtrlBtnFocus(1))
        fGUIState->SetCtrlBtnFocus(3);
    }
    UpdateControlButtons();
    UpdateInfoText();
  } catch (const std::exception& e) {
    ReportException("tExcDictation.StopQuestion", e);
  }
}

void tExcDictation::UpdateControlButtons()
{
  // Play answer is enabled only after a question has been asked and while the manager plays tones.
  fGUIState->SetCtrlBtnEnabled(2, fExerciseStatistics->QuestionsAsked > 0 && fManager && fManager->PlayTones());
}

void tExcDictation::SoloSelectedVoiceChanged()
{
  // Any playback is stopped as if it had ended, not by the user.
  StopQuestion(false, false);
  // Attack offsets are refreshed here only with the note-velocity developer setting on, for a
  // score passage.
  if (gDeveloperSettings.GetSettingBool(tDeveloperSettingId::dsShowNoteVelocity) && IsSourceScoreLibrary() && fVoiceList)
    fVoiceList->UpdateMidiAttackOffset(static_cast<const tScoreLibExSetup*>(fExerciseSetup)->GetReduceAccompaniment());
}

void tExcDictation::StopPlaybackAnswer()
{
  // Only a playing user answer is stopped; question playback goes on.
  if (fFlow && fFlow->IsPlaying() == piUserAnswer)
    StopQuestion(false, false);
}
