// The exercises that identify one checked definition of the tone library: the question-list base,
// the multiple-choice layer and the four kinds (chords, intervals, inversions, scales).

#include "exercises/uExcChords.h"

#include "engine/uAnswerEvaluators.h"
#include "engine/uDefinedTones.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uNote.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <stdexcept>

namespace {

using enum tControlledSetting;
using enum tExerciseProperty;
using enum tExerciseID;

// Returns a copy of the given properties with each listed one included; each layer of the
// hierarchy uses it to add its own properties to those passed up by its subclass.
tExerciseProperties With(tExerciseProperties aProperties, std::initializer_list<tExerciseProperty> aAdd)
{
  for (tExerciseProperty property : aAdd)
    aProperties.Include(property);
  return aProperties;
}

// The definition shared by the four identification kinds: a question-list generator, a
// question-list evaluator and the non-real-time flow.
tExcDefine QuestionListDefine(tExerciseID aExerciseID)
{
  return tExcDefine::Create(aExerciseID, tExcDefine::Generator<tVGQuestionList>(),
                            tExcDefine::Evaluator<tAEQuestionList>(), tExcDefine::Flow<tExcNonRealTimeFlow>());
}

// The layout shared by chord identification, interval identification and inversions.
void ConfigBlockChordVoices(tExcTonesId& aExercise, tVoiceListQuestion* aList, tVoiceEdit* aAnswer)
{
  // A null answer skips its settings, and the result voice is touched only when the exercise has
  // one. All three voices draw their tones as block chords, with half notes as the shortest value.
  if (aAnswer) {
    aAnswer->SetStaffBlockChords(true);
    aAnswer->SetInputCursorVisible(false);
  }
  if (tVoiceStaff* question = aExercise.GetQuestionVoice(aAnswer))
    question->SetStaffBlockChords(true);
  if (tVoiceStaff* result = aExercise.HasResultVoice() ? aExercise.GetRelatedResultVoice(aAnswer) : nullptr)
    result->SetStaffBlockChords(true);
  if (aList) {
    aList->SheetParams().SetShortestNoteValue(tNoteValue::nvHalf);
    aList->SheetParams().SetBarMarginLeftScaled(800);
    aList->SheetParams().SetBarMarginRightScaled(50);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tExcQuestionList

tExcQuestionList::tExcQuestionList(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties)
    : tExcTonesId(aExerciseDefinition, With(aExerciseProperties, {epUsesDefinedChords}))
{
  fWantedManager = tManagerID::mIdUntimedCursor;
  // fVGQuestionList is null when the generator is missing or of another type, and each later use
  // checks it. The evaluator is then pointed at the generator's definition list.
  if (!QuestionGenerator())
    kvWarnInternal(QStringLiteral("tExcQuestionList.Create: QuestionGenerator not assigned"));
  else if (!(fVGQuestionList = dynamic_cast<tVGQuestionList*>(QuestionGenerator())))
    kvWarnInternal(QStringLiteral("tExcQuestionList.Create: QuestionGenerator wrong type"));
  if (!AnswerEvaluator())
    kvWarnInternal(QStringLiteral("tExcQuestionList.Create: AnswerEvaluator not assigned"));
  else if (auto* evaluator = dynamic_cast<tAEQuestionList*>(AnswerEvaluator())) {
    if (fVGQuestionList)
      evaluator->DefinedChords = &fVGQuestionList->DefinedChords();
  } else
    kvWarnInternal(QStringLiteral("tExcQuestionList.Create: AnswerEvaluator wrong type"));
}

tChordExSetup* tExcQuestionList::ExerciseSetupChord() const
{
  // Both accessors yield null when the setup or evaluator is of another type.
  return dynamic_cast<tChordExSetup*>(ExerciseSetup());
}

tAEQuestionList* tExcQuestionList::QuestionListEvaluator() const
{
  return dynamic_cast<tAEQuestionList*>(AnswerEvaluator());
}

void tExcQuestionList::ConfigAVoicelist(tVoiceListQuestion* aVoiceList)
{
  if (!aVoiceList)
    return;
  // Key signatures are shown and the staves follow the clef setting. A question voice is then
  // linked to the list's first answer voice.
  aVoiceList->SheetParams().SetOption(tSheetParamsOption::soShowKeySignatures, true);
  aVoiceList->SheetParams().Staves().ResetToClef(StaffClefSetting());
  CreateAddQuestionVoice(aVoiceList, aVoiceList->AnswerVoiceFirst());
}

void tExcQuestionList::NewQuestion()
{
  tChordExSetup* setup = ExerciseSetupChord();
  // With no checked definition the call does nothing, so no question is started.
  if (setup && setup->CheckedIDlist().Count() > 0)
    tExcTonesId::NewQuestion();
}

void tExcQuestionList::MakeQuestion()
{
  // -1 marks that the answer matches no definition yet, so the name list shows no match and
  // DoEditVoiceChanged passes -1 to the choice buttons until the answer is identified.
  fUserAnswerChordID = -1;
  tExcTonesId::MakeQuestion();
  // Custom accidentals are refreshed here only when the first tone is shown; otherwise
  // DoEditVoiceChanged refreshes them as tones are entered.
  if (fUseAdaptiveAccidentals && ControlSettings().GetChecked(lsShowFirstTone))
    UpdateCustomAccidentals();
  CheckEditVoiceIndex(QStringLiteral("tExcQuestionList.MakeQuestion"), true, true);
  // The answer sorts descending exactly when the generator reversed the question.
  if (tVoiceEdit* answer = EditVoice(); answer && fVGQuestionList)
    answer->SetSortDescending(fVGQuestionList->QuestionReversed());
}

void tExcQuestionList::IdentifyTonesInEditVoice(int32_t& aAnswerID, int32_t& aAnswerVariant)
{
  CheckEditVoiceIndex(QStringLiteral("tExcQuestionList.IdentifyTonesInEditVoice"), false, true);
  tVoiceEdit* answer = EditVoice();
  tChordExSetup* setup = ExerciseSetupChord();
  if (!answer || !fVGQuestionList)
    return;
  // Matching is limited to the checked IDs when a setup exists, and it follows the question's
  // reversed order. With no answer voice or generator, the out parameters keep their values.
  fVGQuestionList->DefinedChords().GetMatchIdOfVoice(answer, fVGQuestionList->QuestionReversed(),
                                                     setup ? &setup->CheckedIDlist() : nullptr, aAnswerID,
                                                     aAnswerVariant);
}

void tExcQuestionList::DoEditVoiceChanged()
{
  // Identification runs before the base handler, so the base and the multiple-choice layer see the
  // ID of the current answer.
  IdentifyTonesInEditVoice(fUserAnswerChordID, fUserAnswerVariant);
  tExcTonesId::DoEditVoiceChanged();
  if (fUseAdaptiveAccidentals)
    UpdateCustomAccidentals();
}

void tExcQuestionList::EvaluateAnswer()
{
  tAEQuestionList* evaluator = QuestionListEvaluator();
  if (evaluator && fVGQuestionList) {
    // The evaluator gets the question's ID, variant and order, and it accepts the answer in any
    // octave.
    evaluator->AnyOctave = true;
    evaluator->QuestionChordID = fVGQuestionList->QuestionChordID();
    evaluator->QuestionChordVariant = fVGQuestionList->QuestionChordVariant();
    evaluator->QuestionReversed = fVGQuestionList->QuestionReversed();
  }
  // The counters and the adaptive re-queue follow only an evaluation made by this call.
  const int answeredBefore = Stats().QuestionsAnswered;
  const bool wasAnswered = Answered();
  tExcTonesId::EvaluateAnswer();
  // The counts and the re-queue are updated only when this call moved the question from unanswered
  // to answered and raised the answered count. For example, evaluating an already answered
  // question again changes nothing here.
  if (wasAnswered || !Answered() || Stats().QuestionsAnswered == answeredBefore)
    return;
  if (!fVGQuestionList || !fVGQuestionList->QuestionChord()) {
    kvWarnInternal(QStringLiteral("tExcQuestionList.EvaluateAnswer: QuestionChord not assigned"));
    return;
  }
  tDefinedTonesData* chord = fVGQuestionList->QuestionChord();
  // Each definition keeps its own counts of times asked and times answered correctly.
  chord->QuestionCount += 1;
  if (CorrectAnswer())
    chord->TrueCount += 1;
  // With adaptive questions, a wrongly answered definition goes back into the selection set, so it
  // can be asked again.
  if (AdaptiveQuestions() && !CorrectAnswer())
    fVGQuestionList->PutQuestionBackInSelectionSet();
  if (evaluator) {
    // The user answer ID now comes from the evaluator's result and replaces the one
    // DoEditVoiceChanged found.
    fUserAnswerChordID = evaluator->AnswerID;
    fUserAnswerVariant = evaluator->AnswerVariant;
  }
}

void tExcQuestionList::SetLimitedVoice()
{
  tVoiceListEdit* list = GetVoiceList();
  if (!list)
    return;
  // After the answer the result voice is the limited one; before it, the edit voice.
  if (Answered()) {
    list->SetLimitedVoice(GetRelatedResultVoice());
  } else {
    CheckEditVoiceIndex(QStringLiteral("tExcQuestionList.SetLimitedVoice"), false, true);
    list->SetLimitedVoice(list->EditVoice());
  }
}

void tExcQuestionList::UpdateExerciseFromExSetup()
{
  // The base update runs outside the try, so its exceptions reach the caller; only the steps below
  // are caught and shown.
  tExcTonesId::UpdateExerciseFromExSetup();
  try {
    // Customized exercises use a loose question distribution.
    if (fVGQuestionList)
      fVGQuestionList->SetLooseDistribution(IsCustomizedExercise());
    tVoiceListQuestion* list = VoiceList();
    if (!list) {
      kvWarnInternal(QStringLiteral("tExcQuestionList.UpdateExerciseFromExSetup: VoiceList not assigned"));
      return;
    }
    if (tChordExSetup* setup = ExerciseSetupChord()) {
      // The play order follows the setup's ascending, descending and random-first-is-root options.
      list->Playtype().SetAscOrder(setup->GetPlayMethodOption(tPlayMethodFileV6::pcAscending));
      list->Playtype().SetDescOrder(setup->GetPlayMethodOption(tPlayMethodFileV6::pcDescending));
      list->Playtype().SetRandomFirstIsRoot(setup->GetOption(tChordExSetupOption::olRandomFirstIsRoot));
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcQuestionList.UpdateExerciseFromExSetup"), e);
  }
}

void tExcQuestionList::UpdateGUIfromExSetup()
{
  tExcTonesId::UpdateGUIfromExSetup();
  // The note toolbar is reset after the base GUI update; a missing manager is only warned about.
  if (tMngrEditVoice* manager = InstrumentManager())
    manager->ResetNotetoolbarSettings(nullptr, tNoteValue::nvNotSet);
  else
    kvWarnInternal(QStringLiteral("tExcQuestionList.UpdateGUIfromExSetup: InstrumentManager not assigned"));
}

QString tExcQuestionList::GetQuestionName(bool aAllowRootTone, bool aUseAccidentalSymbols)
{
  if (!fVGQuestionList)
    return QString();
  // Empty without a generator; otherwise the generator names the current question voice.
  return fVGQuestionList->GetQuestionName(GetQuestionVoice(), aAllowRootTone, aUseAccidentalSymbols);
}

QString tExcQuestionList::GetUseranswerName(bool aCorrectAnswer, bool aAllowRootTone, bool aUseAccidentalSymbols)
{
  try {
    CheckEditVoiceIndex(QStringLiteral("tExcQuestionList.GetUseranswerName"), false, true);
    tVoiceEdit* answer = EditVoice();
    if (!answer)
      return QString();
    // aCorrectAnswer does not change the name: a true value only raises a warning, and the name
    // always comes from the answer voice.
    if (aCorrectAnswer)
      kvWarnInternal(QStringLiteral("tExcQuestionList.GetUseranswerName: aCorrectAnswer:true"));
    if (tAEQuestionList* evaluator = QuestionListEvaluator())
      return evaluator->GetUseranswerName(answer, aAllowRootTone, aUseAccidentalSymbols);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcQuestionList.GetUseranswerName"), e);
  }
  // Empty when there is no answer voice or evaluator, or after an exception.
  return QString();
}

QString tExcQuestionList::GetSelectedToneNameList(bool aFormatted)
{
  QString text = tExcTonesId::GetSelectedToneNameList(aFormatted);
  // The plain name of the matched definition is appended after "  =  " only when the answer
  // matched one, and not for chord progressions or interval singing.
  if (fUserAnswerChordID >= 0 && ExerciseID() != excChordProg && ExerciseID() != excIntvalSing && fVGQuestionList) {
    if (tDefinedTonesData* item = fVGQuestionList->DefinedChords().GetItemByID(fUserAnswerChordID))
      text += QStringLiteral("  =  ") + item->NamePlainText();
    // On the first question, before it is answered, an extra hint line follows and the formatted
    // wrapper is dropped.
    if (Stats().QuestionsAsked == 1 && !Answered()) {
      text += QStringLiteral("\r\n") + gProgStr.Lines(268);
      aFormatted = false;
    }
  }
  if (aFormatted)
    text = OSFormat(gProgStr.Lines(269), {text});
  return text;
}

void tExcQuestionList::UpdateCustomAccidentals()
{
  try {
    CheckEditVoiceIndex(QStringLiteral("tExcQuestionList.UpdateCustomAccidentals"), false, true);
    tVoiceEdit* answer = EditVoice();
    tVoiceListQuestion* list = VoiceList();
    if (!answer || !list)
      return;
    tKey& key = list->Key();
    const tToneNamingFileV6 naming = gTonesNaming().CurrentToneNaming();
    // A custom accidental map is built only for a single answer note under standard or fixed-do
    // naming, or in interval identification. Anything else, including an empty answer or several
    // notes, falls back to all flats.
    if (answer->Count() == 1 && (naming == tToneNamingFileV6::tnStandard || naming == tToneNamingFileV6::tnFixedDo ||
                                 ExerciseID() == excIntvalId)) {
      key.SetPreferedAccidentalMethod(tPreferedAccidentalMethod::pamCustom);
      tNote* note = answer->Items(0);
      kvAssert(note && note->IsSane(), QStringLiteral("_ERR_tExcQuestionList.UpdateCustomAccidentals: EditVoice[0] is insane"));
      // The map is reset to all flats around the note, and the note's accidental is then recorded.
      key.ResetCustomAccidentals(tPreferedAccidentalMethod::pamAllFlat, note->GetTone());
      int tone = note->GetTone();
      // Near either end of the range the tone is shifted by an octave: 10 becomes 22 and 115
      // becomes 103. The shifted tone is used for every entry below.
      if (tone <= 12)
        tone += 12;
      else if (tone > 110)
        tone -= 12;
      key.SetCustomAccidentalAbsolute(tone, note->AbsoluteAccidental().Value());
      if (!fVGQuestionList)
        return;
      tDefinedTonesDataList& defined = fVGQuestionList->DefinedChords();
      // For definition indexes 1 to 11 (fewer if the list is shorter), the index serves as a
      // semitone distance. The tones that far above and below get the step of the definition's
      // second tone added to or subtracted from the scale degree, and the accidental the key
      // computes is stored. With tone 60 and i = 4, entries for 64 and 56 are recorded.
      for (int i = 1; i <= 11 && i < defined.Count(); ++i) {
        const tChordDefinitionBase* variant = defined.GetItemByIndex(i)->GetChordVariant(0);
        // Definitions with no variant or with fewer than two tones are skipped.
        if (!variant || variant->TonesCount() < 2)
          continue;
        const int step = BasicNoteGetDefinedStep(variant->Tones[1]);
        for (const int sign : {1, -1}) {
          tNote scratch(tone + sign * i, 0, 0, tNoteEvaluation::neNotEvaluated);
          scratch.SetScaleDegree(int8_t(note->ScaleDegree() + sign * step));
          key.CalculateAccidental(&scratch, false);
          key.SetCustomAccidentalAbsolute(scratch.GetTone(), scratch.AbsoluteAccidental().Value());
        }
      }
    } else {
      key.SetPreferedAccidentalMethod(tPreferedAccidentalMethod::pamAllFlat);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcQuestionList.UpdateCustomAccidentals"), e);
  }
}

void tExcQuestionList::MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex)
{
  try {
    // The base example is built first; without a list or generator nothing more is added.
    tExcTonesId::MakeExample(aVoicelist, aSelectedIndex);
    if (!aVoicelist || !fVGQuestionList)
      return;
    const tToneDefinitionType type = fVGQuestionList->DefinedChords().ToneDefinitionType();
    const bool scale = type == tToneDefinitionType::tdtScale;
    tSheetParams& sheet = aVoicelist->SheetParams();
    // Examples use one treble staff in C major (signature 0), with no time signature and no
    // barlines; scales are laid out horizontally.
    sheet.Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    aVoicelist->Key().SetSignature(0);
    aVoicelist->Key().SetScale(tScaleMode::roMajor);
    aVoicelist->TimeSignature().SetTimeSignatureIndex(tTimeSignatureIndex::tsNoTime);
    sheet.SetOption(tSheetParamsOption::soShowBarlines, false);
    sheet.SetOption(tSheetParamsOption::soHorizontalNotation, scale);
    aVoicelist->SetSwingOptions(false, false);

    tVoiceStaff* question = CreateAddQuestionVoice(aVoicelist, aVoicelist->AnswerVoiceFirst());
    if (!question)
      return;
    question->BeginUpdate();
    question->SetVoiceName(QStringLiteral("QuestionVoice tExcQuestionList.MakeExample"));
    question->SetStaffDestStave(0);
    // Scales show tone steps instead of block chords.
    question->SetStaffBlockChords(!scale);
    question->SetStaffToneSteps(scale);
    question->SetVisible(true);
    question->EndUpdate();

    // Margins and the shortest note value depend on the definition type: no margins and whole
    // notes for scales, barlines and whole notes for chord progressions, and half notes otherwise.
    if (scale) {
      sheet.SetBarMarginLeftScaled(0);
      sheet.SetBarMarginRightScaled(0);
      sheet.SetShortestNoteValue(tNoteValue::nvWhole);
    } else if (type == tToneDefinitionType::tdtChordProgression) {
      sheet.SetBarMarginLeftScaled(300);
      sheet.SetBarMarginRightScaled(100);
      sheet.SetShortestNoteValue(tNoteValue::nvWhole);
      sheet.SetOption(tSheetParamsOption::soShowBarlines, true);
    } else {
      sheet.SetBarMarginLeftScaled(500);
      sheet.SetBarMarginRightScaled(10);
      sheet.SetShortestNoteValue(tNoteValue::nvHalf);
    }
    if (type != tToneDefinitionType::tdtIntervalSing)
      aVoicelist->Playtype().SetDoubleTempoOnArpeggio(true);
    // The play type is copied from the exercise's list when there is one, then given a random play
    // choice from the generator.
    if (VoiceList())
      aVoicelist->Playtype().Assign(&VoiceList()->Playtype());
    aVoicelist->Playtype().SetPlayChoice(fVGQuestionList->GetRandomPlayType());

    tChordExSetup* setup = ExerciseSetupChord();
    // A missing setup, or an index outside the checked list, throws out_of_range, which the catch
    // below shows.
    if (!setup || aSelectedIndex < 0 || aSelectedIndex >= setup->CheckedIDlist().Count())
      throw std::out_of_range(OSFormat(QStringLiteral("List index out of bounds (%d)"), {aSelectedIndex}).toStdString());
    const tDefinedTonesData* item = fVGQuestionList->DefinedChords().GetItemByID(setup->CheckedIDlist().Items(aSelectedIndex));
    if (!item)
      return;
    // Both the root index and the root offset depend on whether the example plays descending.
    const bool descending = aVoicelist->Playtype().PlayChoice() == tPlayMethodFileV6::pcDescending;
    const int rootIndex = item->GetRootToneIndex(type, 0, descending);
    const int rootOffset = fVGQuestionList->GetChordRootOffset(item, descending);
    const bool reversed = fVGQuestionList->GetQuestionReversed(*aVoicelist);
    const tKey& key = aVoicelist->Key();
    // With the root at index 0 or below, the tones start at 60 − rootOffset with that tone's scale
    // degree; rootOffset 4 gives 56. Otherwise they start at 60, and the scale degree of 60 +
    // rootOffset is lowered by the step of the root tone in the first variant, or by 0 when that
    // tone is absent.
    if (rootIndex < 1) {
      fVGQuestionList->GetChordTones(question, item, 0, 60 - rootOffset, key.GetScaleDegree(60 - rootOffset), reversed);
    } else {
      const tChordDefinitionBase* variant = item->GetChordVariant(0);
      const int step = variant && rootIndex < variant->TonesCount() ? BasicNoteGetDefinedStep(variant->Tones[size_t(rootIndex)]) : 0;
      fVGQuestionList->GetChordTones(question, item, 0, 60, key.GetScaleDegree(60 + rootOffset) - step, reversed);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcQuestionList.MakeExample"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// tExcMultipleChoice

tExcMultipleChoice::tExcMultipleChoice(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties)
    : tExcQuestionList(aExerciseDefinition, With(aExerciseProperties, {epMultipleChoiceExercise, epUsesPlayStyle}))
{
}

void tExcMultipleChoice::ConfigAVoicelist(tVoiceListQuestion* aVoiceList)
{
  tExcQuestionList::ConfigAVoicelist(aVoiceList);
  // The multiple-choice layer adds double-tempo arpeggios to the base layout.
  if (aVoiceList)
    aVoiceList->Playtype().SetDoubleTempoOnArpeggio(true);
}

void tExcMultipleChoice::MakeQuestion()
{
  tExcQuestionList::MakeQuestion();
  // The choice buttons are updated for each new question with false, and from
  // UpdateExerciseFromExSetup with true.
  if (fVGQuestionList && VoiceList())
    fVGQuestionList->UpdateMultipleChoice(*VoiceList(), false);
}

void tExcMultipleChoice::DoEditVoiceChanged()
{
  tExcQuestionList::DoEditVoiceChanged();
  // Before the answer, the button of the definition the tones match is selected, with -1 passed on
  // as it is. Instruments are refreshed only when SetSelectedID returns true.
  if (Answered() || !VoiceList() || !VoiceList()->MultipleChoice())
    return;
  if (VoiceList()->MultipleChoice()->SetSelectedID(fUserAnswerChordID))
    RefreshInstruments(false);
}

void tExcMultipleChoice::SetShowAnswer(bool aValue)
{
  tExcQuestionList::SetShowAnswer(aValue);
  // Once the answer is shown, the question's ID and the user's ID are marked on the buttons,
  // unless per-question evaluation is forced off.
  if (aValue && VoiceList() && VoiceList()->MultipleChoice() && fVGQuestionList &&
      !ControlSettings().GetForcedOff(lsShowEvalEachQuestion))
    VoiceList()->MultipleChoice()->SetCorrectWrongID(fVGQuestionList->QuestionChordID(), fUserAnswerChordID);
}

void tExcMultipleChoice::ResetExercise()
{
  tExcQuestionList::ResetExercise();
  // -1 clears the button selection.
  if (VoiceList() && VoiceList()->MultipleChoice())
    VoiceList()->MultipleChoice()->SetSelectedID(-1);
}

void tExcMultipleChoice::UpdateExerciseFromExSetup()
{
  tExcQuestionList::UpdateExerciseFromExSetup();
  if (fVGQuestionList && VoiceList())
    fVGQuestionList->UpdateMultipleChoice(*VoiceList(), true);
}

void tExcMultipleChoice::UpdateGUIfromExSetup()
{
  tExcQuestionList::UpdateGUIfromExSetup();
  if (tMngrEditVoice* manager = InstrumentManager())
    manager->RegenerateMultipleChoiceInstrument();
}

// ---------------------------------------------------------------------------------------------
// The four kinds

tExcChordId::tExcChordId()
    : tExcMultipleChoice(QuestionListDefine(excChordId), {epEstimatesSolfegeKeyboardSize, epCanAddIntervals})
{
}

void tExcChordId::ConfigVoicelist()
{
  tExcMultipleChoice::ConfigVoicelist();
  CheckEditVoiceIndex(QStringLiteral("tExcChordId.ConfigVoicelist"), false, true);
  ConfigBlockChordVoices(*this, VoiceList(), EditVoice());
}

void tExcChordId::UpdateExerciseFromExSetup()
{
  tExcMultipleChoice::UpdateExerciseFromExSetup();
  // Two-octave numbering needs root voicing and a root on step I; MakeQuestion sets it again after
  // its own key changes.
  if (tChordExSetup* setup = ExerciseSetupChord(); setup && VoiceList())
    VoiceList()->Key().SetTwoOctaveNumbering(setup->ChordVoicing() == tChordVoicingFileV6::cvRoot &&
                                             setup->GetQuestionRootIsStepI());
}

void tExcChordId::MakeQuestion()
{
  tExcMultipleChoice::MakeQuestion();
  CheckEditVoiceIndex(QStringLiteral("tExcChordId.MakeQuestion"), false, true);
  tVoiceListQuestion* list = VoiceList();
  if (!list)
    return;
  tKey& key = list->Key();
  // Chords use their own accidental method. The key learns the MIDI tone of the question's root
  // when the root index lies inside the question voice.
  key.SetPreferedAccidentalMethod(tPreferedAccidentalMethod::pamChords);
  tVoiceStaff* question = GetQuestionVoice();
  if (question && fVGQuestionList) {
    const int root = fVGQuestionList->RootToneIndex();
    if (root >= 0 && root < question->Count())
      key.SetChordRootMidiTone(question->Items(root)->GetTone());
  }
  if (tChordExSetup* setup = ExerciseSetupChord())
    key.SetTwoOctaveNumbering(setup->ChordVoicing() == tChordVoicingFileV6::cvRoot && setup->GetQuestionRootIsStepI());
  if (tVoiceEdit* answer = EditVoice())
    answer->AllowedTools().SetAccidentals(true);
}

tExcIntervalId::tExcIntervalId()
    : tExcMultipleChoice(QuestionListDefine(excIntvalId), {epMultipleChoiceExercise, epCanAddIntervals})
{
  // With adaptive accidentals on, UpdateCustomAccidentals builds its map for this kind whatever
  // the tone naming.
  fUseAdaptiveAccidentals = true;
  fWantedToneInsertion = tToneInsertion::tiToggleTwo;
}

void tExcIntervalId::ConfigVoicelist()
{
  tExcMultipleChoice::ConfigVoicelist();
  CheckEditVoiceIndex(QStringLiteral("tExcIntervalId.ConfigVoicelist"), false, true);
  ConfigBlockChordVoices(*this, VoiceList(), EditVoice());
  if (tVoiceEdit* answer = EditVoice())
    answer->AllowedTools().SetAccidentals(true);
  // The interval buttons are laid out as a piano.
  if (VoiceList() && VoiceList()->MultipleChoice())
    VoiceList()->MultipleChoice()->SetLayout(tMultipleChoiceLayout::mlPiano);
}

void tExcIntervalId::UpdateExerciseFromExSetup()
{
  // Root voicing is set before the base update reads the setup; inversions and scales do the same.
  if (tChordExSetup* setup = ExerciseSetupChord())
    setup->SetChordVoicing(tChordVoicingFileV6::cvRoot);
  tExcMultipleChoice::UpdateExerciseFromExSetup();
}

void tExcIntervalId::MakeQuestion()
{
  tExcMultipleChoice::MakeQuestion();
  CheckEditVoiceIndex(QStringLiteral("tExcIntervalId.MakeQuestion"), false, true);
  if (tChordExSetup* setup = ExerciseSetupChord(); setup && VoiceList())
    VoiceList()->Key().SetTwoOctaveNumbering(setup->GetQuestionRootIsStepI() &&
                                             VoiceList()->Playtype().PlayChoice() != tPlayMethodFileV6::pcDescending);
}

tExcChordInversion::tExcChordInversion()
    : tExcMultipleChoice(QuestionListDefine(excChordInv), {epMultipleChoiceExercise, epCanAddIntervals})
{
}

void tExcChordInversion::ConfigVoicelist()
{
  tExcMultipleChoice::ConfigVoicelist();
  CheckEditVoiceIndex(QStringLiteral("tExcChordInversion.ConfigVoicelist"), false, true);
  ConfigBlockChordVoices(*this, VoiceList(), EditVoice());
}

void tExcChordInversion::UpdateExerciseFromExSetup()
{
  if (tChordExSetup* setup = ExerciseSetupChord())
    setup->SetChordVoicing(tChordVoicingFileV6::cvRoot);
  tExcMultipleChoice::UpdateExerciseFromExSetup();
}

void tExcChordInversion::MakeQuestion()
{
  tExcMultipleChoice::MakeQuestion();
  CheckEditVoiceIndex(QStringLiteral("tExcChordInversion.MakeQuestion"), false, true);
  if (tVoiceEdit* answer = EditVoice())
    answer->AllowedTools().SetAccidentals(true);
}

tExcScaleId::tExcScaleId()
    : tExcMultipleChoice(QuestionListDefine(excScaleId), {epMultipleChoiceExercise, epCanAddIntervals})
{
  // Scales start with the single-line zoom.
  fStaffZoomIndex = tStaffZoomIndex::zixTwoSingleLine;
}

void tExcScaleId::ConfigVoicelist()
{
  tExcMultipleChoice::ConfigVoicelist();
  CheckEditVoiceIndex(QStringLiteral("tExcScaleId.ConfigVoicelist"), false, true);
  tVoiceListQuestion* list = VoiceList();
  if (!list)
    return;
  if (tVoiceEdit* answer = EditVoice()) {
    // Scale tones are shown as steps on one horizontal line, with whole notes, near-zero margins
    // and two-octave numbering always on.
    answer->SetStaffToneSteps(true);
    answer->SetInputCursorVisible(false);
    answer->SetStaffBlockChords(false);
  }
  if (tVoiceStaff* question = GetQuestionVoice()) {
    question->SetStaffBlockChords(false);
    question->SetStaffToneSteps(true);
  }
  list->Key().SetTwoOctaveNumbering(true);
  list->SheetParams().SetShortestNoteValue(tNoteValue::nvWhole);
  list->SheetParams().SetBarMarginLeftScaled(5);
  list->SheetParams().SetBarMarginRightScaled(0);
  list->SheetParams().SetOption(tSheetParamsOption::soHorizontalNotation, true);
}

void tExcScaleId::UpdateExerciseFromExSetup()
{
  if (tChordExSetup* setup = ExerciseSetupChord())
    setup->SetChordVoicing(tChordVoicingFileV6::cvRoot);
  tExcMultipleChoice::UpdateExerciseFromExSetup();
}

void tExcScaleId::MakeQuestion()
{
  tExcMultipleChoice::MakeQuestion();
  CheckEditVoiceIndex(QStringLiteral("tExcScaleId.MakeQuestion"), false, true);
  if (tVoiceEdit* answer = EditVoice())
    answer->AllowedTools().SetAccidentals(true);
}

void tExcScaleId::ResetExercise()
{
  tExcMultipleChoice::ResetExercise();
  // Resetting returns playback to ascending.
  if (VoiceList())
    VoiceList()->SetPlayChoice(tPlayMethodFileV6::pcAscending);
}

void tExcScaleId::SetShowAnswer(bool aValue)
{
  if (aValue) {
    tVoiceStaff* question = GetQuestionVoice();
    // Before the base shows the answer, a wrong answer gets new staves with the question on stave
    // 1, while a correct one keeps the question on stave 0.
    if (!CorrectAnswer()) {
      CreateStaves();
      if (question)
        question->SetStaffDestStave(1);
    } else if (question) {
      question->SetStaffDestStave(0);
    }
  }
  tExcMultipleChoice::SetShowAnswer(aValue);
}

void tExcScaleId::AddContentsToMidiPlayer(tPlayItem aPlayItem)
{
  tVoiceListQuestion* list = VoiceList();
  // Only when the user's answer is played in forward-backward order and the matched ID is 8 does
  // the answer get a backward copy. The copy is filled according to the question's order and
  // played with the unmuted answer; every other case goes to the base.
  if (list && gMidiPlayer && fVGQuestionList && aPlayItem == tPlayItem::piUserAnswer &&
      list->Playtype().AscOrder() == tPlayCombinationFileV6::poForwBackw && fUserAnswerChordID == 8) {
    CheckEditVoiceIndex(QStringLiteral("tExcScaleId.AddContentsToMidiPlayer"), false, true);
    if (tVoiceEdit* answer = EditVoice()) {
      tVoiceStandAlone backward(true);
      answer->FillBackwardVoice(fVGQuestionList->QuestionReversed(), &backward);
      answer->SetMute(false);
      gMidiPlayer->AddSingleVoice(answer, &list->Playtype(), &backward, 0, -1);
      return;
    }
  }
  tExcMultipleChoice::AddContentsToMidiPlayer(aPlayItem);
}
