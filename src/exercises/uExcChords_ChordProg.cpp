// Chord progressions: chord voices with their harmony voices on a grand staff, an answer voice of
// chord symbols pre-filled with one grayed whole-bar rest per chord, percent scoring when the
// chords are entered rather than chosen on the buttons.

#include "exercises/uExcChords.h"

#include "engine/uAnswerEvaluators.h"
#include "engine/uDefinedTones.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "setup/uExSetup.h"
#include "theory/uKey.h"
#include "theory/uNote.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <stdexcept>

namespace {

using enum tControlledSetting;
using enum tExerciseProperty;

// Adds the chord voice, then its harmony voice right after it.
void AddChordVoice(tVoiceListQuestion& aList, tVoiceChordProg* aVoice)
{
  // Adds the chord voice first, so its harmony voice lands directly after it when TakeHarmonyVoice
  // yields one; each call thus adds one or two voices to the list.
  aList.Add(aVoice);
  // release() drops the unique_ptr's hold, so the harmony voice is not deleted at the end of this
  // scope once its pointer is handed to Add. A null result skips the second Add.
  if (std::unique_ptr<tVoiceHarmony> harmony = aVoice->TakeHarmonyVoice())
    aList.Add(harmony.release());
}

}  // namespace

// Builds the exercise from a question-list generator, a chord-progression evaluator and the
// non-real-time flow. The base layers add epUsesDefinedChords, epMultipleChoiceExercise and
// epUsesPlayStyle to the two properties listed here.
tExcChordProgression::tExcChordProgression()
    : tExcMultipleChoice(tExcDefine::Create(tExerciseID::excChordProg, tExcDefine::Generator<tVGQuestionList>(),
                                            tExcDefine::Evaluator<tAEChordProgression>(),
                                            tExcDefine::Flow<tExcNonRealTimeFlow>()),
                         {epMultipleChoiceExercise, epUsesSmallSolfegeKeyboard})
{
  // The tExcQuestionList constructor has already cast the generator into fVGQuestionList, so the
  // evaluator can be pointed at the generator's own definition list. With no generator the pointer
  // stays unset, and a missing or differently typed evaluator is only warned about.
  if (!AnswerEvaluator())
    kvWarnInternal(QStringLiteral("tExcChordProgression.Create: AnswerEvaluator not assigned"));
  else if (auto* evaluator = dynamic_cast<tAEChordProgression*>(AnswerEvaluator())) {
    if (fVGQuestionList)
      evaluator->DefinedChords = &fVGQuestionList->DefinedChords();
  } else
    kvWarnInternal(QStringLiteral("tExcChordProgression.Create: AnswerEvaluator wrong type"));
  // The chord-progression manager, a zoom sized for two grand staves and the grand-staff clef are
  // the defaults that ConfigVoicelist and SetShowAnswer later read.
  fWantedManager = tManagerID::mIdChordProg;
  fStaffZoomIndex = tStaffZoomIndex::zixTwoGrandStaff;
  fStaffClefSetting = tCleffSettingV6::csGrandStaff;
  // The hidden result voice exists only on small screens. This flag decides whether
  // ConfigVoicelist creates it and whether UpdateExerciseFromExSetup and SetShowAnswer touch it.
  // When it is false, a wrong answer moves the question voice to a staff of its own instead.
  fHasResultVoice = OSIsSmallScreen();
}

tVoiceListChordProg* tExcChordProgression::ChordProgVoiceList() const
{
  // Yields null when the list is missing or of another type, but only the second case is warned
  // about, so callers must check the result either way.
  auto* list = dynamic_cast<tVoiceListChordProg*>(VoiceList());
  if (!list && VoiceList())
    kvWarnInternal(QStringLiteral("tExcChordProgression.GetVoiceList: fVoiceList wrong type"));
  return list;
}

std::unique_ptr<tVoiceListQuestion> tExcChordProgression::CreateVoicelist()
{
  // The list made here is the tVoiceListChordProg that ChordProgVoiceList casts back to; with
  // another list type, ConfigVoicelist and the quality-set update would do nothing.
  return std::make_unique<tVoiceListChordProg>();
}

void tExcChordProgression::ConfigVoicelist()
{
  // Staves and sheet layout come first, then the voices. The answer voice is created before the
  // question and result voices because both are linked to it as related voices.
  tVoiceListChordProg* list = ChordProgVoiceList();
  if (!list)
    return;
  tSheetParams& sheet = list->SheetParams();
  // The grand staff follows the clef setting chosen in the constructor; any other setting falls
  // back to one ungrouped treble staff.
  if (StaffClefSetting() == tCleffSettingV6::csGrandStaff)
    sheet.Staves().AddGrandStaff();
  else
    sheet.Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  sheet.SetOption(tSheetParamsOption::soUseArrowCursor, true);
  sheet.SetOption(tSheetParamsOption::soShowTimeSignatures, false);
  sheet.SetBarMarginLeftScaled(500);
  sheet.SetBarMarginRightScaled(200);
  // Whole notes as the shortest value match the answer voice, which MakeQuestion fills with one
  // whole-bar rest per chord.
  sheet.SetShortestNoteValue(tNoteValue::nvWhole);
  tVoiceEdit* answer = CreateAddAnswerVoice(list);
  CreateAddQuestionVoice(list, answer);
  if (fHasResultVoice)
    CreateAddResultVoice(list, answer);
  // The settings are copied into a local value, so the Roman tone-naming preference only takes
  // effect through the SetSolfegeSettings call that writes the copy back.
  tSolfegeSettings solfege = list->SolfegeSettings();
  solfege.Options.Include(tSolfegeOption::soPrefRomanTonenaming);
  list->SetSolfegeSettings(solfege);
  list->SetEditVoiceOption(tEditVoiceOption::soShowScaleDegrees, true);
  // No time signature is used, matching the hidden time signatures above; each chord still fills
  // its own bar through the liBar marking on the answer rests.
  list->TimeSignature().SetTimeSignatureIndex(tTimeSignatureIndex::tsNoTime);
  // Arpeggiated playback runs at double tempo, and by default the chords are played harmonically.
  list->Playtype().SetDoubleTempoOnArpeggio(true);
  list->SetPlayChoice(tPlayMethodFileV6::pcHarmonic);
}

tVoiceEdit* tExcChordProgression::CreateAddAnswerVoice(tVoiceListEdit* aVoiceList)
{
  // A null list makes each voice-creating method here return null, and the callers check for that
  // before linking voices.
  if (!aVoiceList)
    return nullptr;
  auto* answer = new tVoiceChordProg(true, tVoiceRole::vrAnswer, QStringLiteral("EditVoice(tExcChordProgression)"));
  // BeginUpdate and EndUpdate bracket the settings so they are applied together: the answer is
  // modify-only, with accidentals and the eraser disabled.
  answer->BeginUpdate();
  answer->SetModifyOnly(true);
  answer->AllowedTools().SetAccidentals(false);
  answer->AllowedTools().SetEraser(false);
  answer->EndUpdate();
  // The voice must be in the list before it becomes the edit voice, and CheckEditVoiceIndex runs
  // after SetEditVoice so it sees the new edit voice.
  AddChordVoice(*aVoiceList, answer);
  aVoiceList->SetEditVoice(answer);
  CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.ConfigVoicelist"), false, true);
  return answer;
}

tVoiceStaff* tExcChordProgression::CreateAddQuestionVoice(tVoiceListQuestion* aVoiceList, tVoiceEdit* aAnswerVoice)
{
  if (!aVoiceList)
    return nullptr;
  auto* question =
      new tVoiceChordProg(true, tVoiceRole::vrQuestion, QStringLiteral("QuestionVoice(tExcChordProgression)"));
  question->BeginUpdate();
  // The question starts on stave 0, shared with the answer; after a wrong answer SetShowAnswer may
  // move it to a stave of its own.
  question->SetStaffDestStave(0);
  question->SetModifyOnly(true);
  question->EndUpdate();
  AddChordVoice(*aVoiceList, question);
  // Linking the question to the answer is skipped when no answer voice exists.
  if (aAnswerVoice)
    aAnswerVoice->SetRelatedVoices(question);
  return question;
}

tVoiceStaff* tExcChordProgression::CreateAddResultVoice(tVoiceListQuestion* aVoiceList, tVoiceEdit* aAnswerVoice)
{
  if (!aVoiceList)
    return nullptr;
  auto* result = new tVoiceChordProg(true, tVoiceRole::vrResult, QStringLiteral("ResultVoice(tExcChordProgression)"));
  result->BeginUpdate();
  // The result voice is hidden and muted; SetShowAnswer later only makes its input cursor visible.
  result->SetVisible(false);
  result->SetStaffDestStave(0);
  result->SetMute(true);
  result->SetModifyOnly(true);
  result->EndUpdate();
  AddChordVoice(*aVoiceList, result);
  if (aAnswerVoice)
    aAnswerVoice->SetRelatedResultVoices(result);
  return result;
}

void tExcChordProgression::UpdateExerciseFromExSetup()
{
  try {
    tChordExSetup* setup = ExerciseSetupChord();
    // Root voicing is forced on the setup before the base update reads it.
    if (setup)
      setup->SetChordVoicing(tChordVoicingFileV6::cvRoot);
    tExcMultipleChoice::UpdateExerciseFromExSetup();
    CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.UpdateExerciseFromExSetup"), false, true);
    tVoiceEdit* answer = EditVoice();
    if (answer)
      answer->AllowedTools().SetNoteValues({});
    // The quality set is rebuilt from the first variant of each checked definition. IDs with no
    // definition or no variant 0 are skipped, and only qualities whose ordinal is 31 or below are
    // included. Without the list, a setup or the generator, the previous set stays.
    if (tVoiceListChordProg* list = ChordProgVoiceList(); list && setup && fVGQuestionList) {
      tChordQualitySet qualities;
      for (int id : setup->CheckedIDlist().Values()) {
        const tDefinedTonesData* item = fVGQuestionList->DefinedChords().GetItemByID(id);
        const tChordDefinitionBase* variant = item ? item->GetChordVariant(0) : nullptr;
        if (!variant)
          continue;
        for (const tBasicNote& tone : variant->Tones)
          if (Ord(tone.ChordQuality) <= 31)
            qualities.Include(tone.ChordQuality);
      }
      list->SetChordQualitySet(qualities);
    }
    // Each chord voice, including the result voice when there is one, takes the setup's deep-root,
    // fifth-removal and voicing options. A throw anywhere above skips these calls and is shown by
    // the catch below.
    ConfigChordVoice(answer);
    ConfigChordVoice(GetQuestionVoice());
    if (fHasResultVoice)
      ConfigChordVoice(GetRelatedResultVoice());
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcChordProgression.UpdateExerciseFromExSetup"), e);
  }
}

void tExcChordProgression::ConfigChordVoice(tVoiceStaff* aVoice)
{
  if (!aVoice) {
    kvWarnInternal(OSFormat(QStringLiteral("tExcChordProgression.ConfigChordVoice: %s not assigned"), {QString()}));
    return;
  }
  // Only tVoiceChordProg voices carry these options. A null or other voice is warned about and
  // left as it is, and with no chord setup the voice keeps its current options.
  auto* chordVoice = dynamic_cast<tVoiceChordProg*>(aVoice);
  if (!chordVoice) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tExcChordProgression.ConfigChordVoice: %s wrong type"), {aVoice->VoiceName()}));
    return;
  }
  if (tChordExSetup* setup = ExerciseSetupChord()) {
    chordVoice->SetDeepRoot(setup->GetOption(tChordExSetupOption::olChordProg_AddDeepRoot));
    chordVoice->SetRemove5th(setup->GetOption(tChordExSetupOption::olChordProg_Remove5th));
    chordVoice->SetVoicing(setup->ChordProg_Voicing());
  }
}

void tExcChordProgression::UpdateGUIfromExSetup()
{
  // The chord-quality instrument is rebuilt after the base update so it reflects the current
  // setup.
  tExcMultipleChoice::UpdateGUIfromExSetup();
  if (tMngrEditVoice* manager = InstrumentManager())
    manager->RegenerateChordQualityInstrument();
  CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.UpdateGUIfromExSetup"), false, true);
  // The input cursor stays hidden until NewQuestion shows it; a missing edit voice is only warned
  // about.
  if (tVoiceEdit* answer = EditVoice())
    answer->SetInputCursorVisible(false);
  else
    kvWarnInternal(QStringLiteral("tExcChordProgression.UpdateGUIfromExSetup: EditVoice not assigned"));
}

void tExcChordProgression::NewQuestion()
{
  if (!VoiceList()) {
    kvWarnInternal(QStringLiteral("tExcChordProgression.NewQuestion: VoiceList not assigned"));
  } else {
    CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.NewQuestion"), true, false);
    // The cursor is shown at position 0 before the question-list NewQuestion runs. That call does
    // nothing when no definition is checked, so the cursor can appear with no new question.
    if (tVoiceEdit* answer = EditVoice()) {
      answer->SetInputCursorVisible(true);
      answer->SetInputCursor(0, false);
    } else {
      kvWarnInternal(QStringLiteral("tExcChordProgression.NewQuestion: EditVoice not assigned"));
    }
  }
  tExcQuestionList::NewQuestion();
}

void tExcChordProgression::MakeQuestion()
{
  try {
    // The base call builds the question voice and updates the choice buttons. The edit voice is
    // expected to be empty afterwards; a non-empty one is only warned about.
    tExcMultipleChoice::MakeQuestion();
    CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.MakeQuestion"), true, true);
    auto* answer = dynamic_cast<tVoiceChordProg*>(EditVoice());
    tVoiceStaff* question = GetQuestionVoice();
    if (!answer || !question)
      return;
    answer->BeginUpdate();
    try {
      if (answer->Count() > 0)
        kvWarnInternal(QStringLiteral(
            "tExcChordProgression.MakeQuestion: Inherited MakeQuestion should have cleared the EditVoice"));
      // Adds one grayed whole rest per item of the question voice, each ending its bar. For
      // example, a four-chord question gives four placeholder bars for the answer.
      for (int i = 0; i < question->Count(); ++i) {
        auto* rest = new tNote();
        rest->SetNoteValue(tNoteValue::nvWhole);
        rest->SetLastIn(tLastIn::liBar);
        rest->SetRest(true);
        rest->SetOption(tNoteOption::opGrayed, true);
        answer->AddNote(rest);
      }
      // The tone to match comes from the last item of the question's harmony voice; when there is
      // no harmony voice, or it is empty, none is set.
      if (auto* questionChords = dynamic_cast<tVoiceChordProg*>(question)) {
        const tVoiceHarmony* harmony = questionChords->HarmonyVoice();
        if (harmony && harmony->Count() > 0)
          answer->SetToneToMatch(harmony->Items(harmony->Count() - 1)->GetTone());
      }
    } catch (...) {
      answer->EndUpdate();
      throw;
    }
    answer->EndUpdate();
    // Once the rests are laid out, the cursor goes back to the first placeholder.
    answer->SetInputCursor(0, false);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcChordProgression.MakeQuestion"), e);
  }
}

void tExcChordProgression::AddContentsToMidiPlayer(tPlayItem aPlayItem)
{
  // The edit-voice index is checked before playback, stopping and resetting are handed to the
  // multiple-choice base.
  CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.AddContentsToMidiPlayer"), true, false);
  tExcMultipleChoice::AddContentsToMidiPlayer(aPlayItem);
}

void tExcChordProgression::StopQuestion(bool aStoppedByUser, bool aEndOfPlayback)
{
  CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.StopQuestion"), true, false);
  tExcMultipleChoice::StopQuestion(aStoppedByUser, aEndOfPlayback);
}

void tExcChordProgression::ResetExercise()
{
  CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.ResetExercise"), true, false);
  tExcMultipleChoice::ResetExercise();
}

void tExcChordProgression::EvaluateAnswer()
{
  if (!AnswerEvaluator()) {
    kvWarnInternal(QStringLiteral("tExcChordProgression.EvaluateAnswer: AnswerEvaluator not assigned"));
    return;
  }
  auto* evaluator = dynamic_cast<tAEChordProgression*>(AnswerEvaluator());
  if (!evaluator) {
    kvWarnInternal(QStringLiteral("tExcChordProgression.EvaluateAnswer: AnswerEvaluator wrong type"));
    return;
  }
  tExControlSettings& control = ControlSettings();
  // Percent scoring is used only when the multiple-choice control is neither enabled nor checked.
  // For example, an enabled but unchecked control still gives false. The same flag goes to both
  // the exercise option and the evaluator, so the two agree.
  const bool percent = !(control.GetEnabled(lsMultipleChoice) || control.GetChecked(lsMultipleChoice));
  SetExerciseOption(tExerciseOption::eoUsesPercentEvaluation, percent);
  evaluator->SkipFirstTone = control.GetChecked(lsShowFirstTone);
  evaluator->UsePercentEvaluation = percent;
  // The question-list evaluation then hands the evaluator the question's ID, variant and order
  // before scoring.
  tExcQuestionList::EvaluateAnswer();
}

tVoiceRoleSet tExcChordProgression::GetSelectedVoiceEnabledVoiceRoles()
{
  // The question, the answer and the accompaniment become selectable only once an answer has been
  // judged and at least one question has been asked; before that, only the answer voice is.
  if (Answered() && Stats().QuestionsAsked > 0)
    return {tVoiceRole::vrQuestion, tVoiceRole::vrAnswer, tVoiceRole::vrAccompany};
  return {tVoiceRole::vrAnswer};
}

void tExcChordProgression::SetShowAnswer(bool aValue)
{
  CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.SetShowAnswer"), false, true);
  tVoiceStaff* question = GetQuestionVoice();
  if (aValue && question) {
    // The question is first put back on stave 0, so a correct answer, or a layout with a result
    // voice, leaves it on the answer's staff.
    question->SetStaffDestStave(0);
    if (!CorrectAnswer() && !fHasResultVoice) {
      // A wrong answer without a result voice gets new staves, and the question moves below: to
      // stave 2 with the grand staff, stave 1 with a single staff.
      CreateStaves();
      question->SetStaffDestStave(StaffClefSetting() == tCleffSettingV6::csGrandStaff ? 2 : 1);
    }
  }
  tExcMultipleChoice::SetShowAnswer(aValue);
  // The chord names are written in the program-wide naming, so that naming decides on them.
  if (aValue && !CorrectAnswer() && gTonesNaming().CurrentToneNaming() != tToneNamingFileV6::tnDegreeRoman &&
      VoiceList()) {
    // Labels are set only for a wrong answer: the answer's staff gets the user's answer name and
    // the question's staff gets the question name, both with accidental symbols.
    tSheetParams& sheet = VoiceList()->SheetParams();
    if (tVoiceEdit* answer = EditVoice())
      sheet.SetStaveLabel(answer->StaffDestStave(), GetUseranswerName(false, true, true), tLabelStyle::lsNone);
    if (question)
      sheet.SetStaveLabel(question->StaffDestStave(), GetQuestionName(true, true), tLabelStyle::lsNone);
  }
  // Hiding the answer, or showing a correct one, uses the single-line zoom; a shown wrong answer
  // gets room for two grand staves. The value is then pushed into the GUI state.
  fStaffZoomIndex =
      (!aValue || CorrectAnswer()) ? tStaffZoomIndex::zixTwoSingleLine : tStaffZoomIndex::zixTwoGrandStaff;
  GUIState().SetIntegerValue(tExcGuiProperty::egpStaffZoom, StaffZoom());
  if (aValue) {
    // The answer is judged: no chord is entered any more, so its input column goes (a new
    // question shows it again).
    if (tVoiceEdit* answer = EditVoice())
      answer->SetInputCursorVisible(false);
    // Sheet options are refreshed. On small screens the result voice then takes the input cursor
    // at its first position.
    UpdateSheetOptions();
    if (auto* result = dynamic_cast<tVoiceChordProg*>(fHasResultVoice ? GetRelatedResultVoice() : nullptr)) {
      result->SetInputCursorVisible(true);
      result->SetInputCursor(0, false);
    }
  }
}

void tExcChordProgression::SetLimitedVoice()
{
  try {
    tVoiceListEdit* list = GetVoiceList();
    if (!list)
      return;
    // Every voice is first taken out of the limited view. The answer is then put back, and the
    // question joins it only after a wrong answer.
    for (int i = 0; i < list->Count(); ++i)
      list->Items(i)->SetIncludeInLimited(false);
    CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.SetLimitedVoice"), true, true);
    if (tVoiceEdit* answer = list->EditVoice())
      answer->SetIncludeInLimited(true);
    if (tVoiceStaff* question = GetQuestionVoice())
      question->SetIncludeInLimited(Answered() && !CorrectAnswer());
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcChordProgression.SetLimitedVoice"), e);
  }
}

QString tExcChordProgression::GetQuestionExtraText()
{
  CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.GetQuestionExtraText"), false, true);
  tVoiceEdit* answer = EditVoice();
  if (!answer)
    return QString();
  bool entered = false;
  // A note counts as entered when it has a chord quality or a tone above 0, and the loop ends at
  // the first such note.
  for (int i = 0; i < answer->Count() && !entered; ++i) {
    const tNote* note = answer->Items(i);
    entered = note->ChordQuality() != tChordQuality::cqNone || note->GetTone() > 0;
  }
  // One program text is used when the multiple-choice control is checked, and two joined lines
  // otherwise. The entered chords are appended only when something was entered.
  QString text = ControlSettings().GetChecked(lsMultipleChoice)
                     ? gProgStr.Lines(274)
                     : gProgStr.Lines(2010) + QStringLiteral("\r\n") + gProgStr.Lines(277);
  if (entered)
    text += QStringLiteral("\r\n") + GetSelectedToneNameList(true);
  return text;
}

QString tExcChordProgression::GetSelectedToneNameList(bool aFormatted)
{
  CheckEditVoiceIndex(QStringLiteral("tExcChordProgression.GetSelectedToneNameList"), false, true);
  tVoiceEdit* answer = EditVoice();
  // The answer's tone-name list is built with tone names shown. It is empty without an edit voice,
  // and only a non-empty list is formatted.
  const QString list = answer ? TextWithToneNamesShown([&] { return answer->GetToneNameList(); }) : QString();
  if (aFormatted && !list.isEmpty())
    return OSFormat(gProgStr.Lines(2006), {list});
  return list;
}

void tExcChordProgression::MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex)
{
  // The question-list example adds a single treble staff, and stave 0 is then turned into a grand
  // staff.
  tExcQuestionList::MakeExample(aVoicelist, aSelectedIndex);
  if (aVoicelist && aVoicelist->SheetParams().Staves().Count() > 0)
    aVoicelist->SheetParams().Staves().ChangeToGrandStaff(0);
}
