// tExcTonesId: the voices, the question cycle and playback, the answer from the edit-voice
// manager, evaluation, the shown answer and the texts of the exercise screen.

#include "exercises/uExcChords.h"

#include "engine/uAnswerEvaluators.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <stdexcept>

namespace {

using enum tControlledSetting;
using enum tExerciseProperty;
using enum tPlayItem;

// Serves both as the caller name for the edit-voice check and as the title of NewQuestion's
// exception dialog.
const QString cNewQuestion = QStringLiteral("tExcTonesId.NewQuestion");

// Closes the manager's update bracket on every way out.
struct tMngrUpdate
{
  // A null manager is allowed; then neither BeginUpdate nor EndUpdate is called.
  explicit tMngrUpdate(tMngrBaseGlobal* aManager) : fManager(aManager)
  {
    if (fManager)
      fManager->BeginUpdate();
  }
  ~tMngrUpdate()
  {
    if (fManager)
      fManager->EndUpdate();
  }
  tMngrUpdate(const tMngrUpdate&) = delete;
  tMngrUpdate& operator=(const tMngrUpdate&) = delete;
  tMngrBaseGlobal* fManager;
};

// Adds the two tone-identification properties to whatever set the caller passes; properties
// already present stay as they are.
tExerciseProperties WithToneIdProperties(tExerciseProperties aProperties)
{
  aProperties.Include(epAlwaysInputSoundWhenAnswered);
  aProperties.Include(epCanPlayTonic);
  return aProperties;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and wiring

tExcTonesId::tExcTonesId(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties)
    : tExcBase(aExerciseDefinition, WithToneIdProperties(aExerciseProperties)),
      fLifeToken(std::make_shared<tExcTonesId*>(this))
{
  // Control buttons 1 to 3 get play-question, play-answer and evaluate images; button 0 keeps its
  // own.
  auto& buttons = GUIState().CtrlBtnSettings().ButtonSettings;
  buttons[1].ImageIndex = tCtrlBtnImageKind::cbiPlayQuestion;
  buttons[2].ImageIndex = tCtrlBtnImageKind::cbiPlayAnswer;
  buttons[3].ImageIndex = tCtrlBtnImageKind::cbiEvaluate;
  if (Flow())
    Flow()->FlowTextOnSubText = true;
  // ConfigVoicelist, PrepareVoiceList, AddContentsToMidiPlayer and ResetExercise read this flag to
  // decide whether a result voice is created and handled.
  fHasResultVoice = true;
}

tExcTonesId::~tExcTonesId()
{
  // A queued evaluation that runs after this point finds the token gone.
  *fLifeToken = nullptr;
}

// Returns nullptr both when no manager is assigned and when the manager is not a tMngrEditVoice;
// only the second case is logged.
tMngrEditVoice* tExcTonesId::InstrumentManager() const
{
  tMngrBase* manager = tExcBase::InstrumentManager();
  if (!manager)
    return nullptr;
  auto* editManager = dynamic_cast<tMngrEditVoice*>(manager);
  if (!editManager)
    kvWarnInternal(QStringLiteral("tExcTonesId.GetManager: Manager wrong type"));
  return editManager;
}

// As with InstrumentManager, a missing list returns nullptr silently, and a list of the wrong type
// returns nullptr with a warning.
tVoiceListEdit* tExcTonesId::GetVoiceList() const
{
  tVoiceListQuestion* list = VoiceList();
  if (!list)
    return nullptr;
  auto* editList = dynamic_cast<tVoiceListEdit*>(list);
  if (!editList)
    kvWarnInternal(QStringLiteral("tExcTonesId.GetVoiceList: fVoiceList not tVoiceListEdit"));
  return editList;
}

tVoiceEdit* tExcTonesId::EditVoice() const
{
  tVoiceListEdit* list = GetVoiceList();
  return list ? list->EditVoice() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Voices

std::unique_ptr<tVoiceListQuestion> tExcTonesId::CreateVoicelist()
{
  // The list is created with the exercise's multiple-choice property.
  return std::make_unique<tVoiceListEdit>(GetExerciseProperty(epMultipleChoiceExercise));
}

// The base configuration runs first. Then the answer voice is inserted at index 0, and, when
// enabled, a result voice is linked to it. No question voice is created here.
void tExcTonesId::ConfigVoicelist()
{
  tExcBase::ConfigVoicelist();
  tVoiceListEdit* list = GetVoiceList();
  if (!list)
    return;
  tVoiceEdit* answer = CreateAddAnswerVoice(list);
  if (fHasResultVoice)
    CreateAddResultVoice(list, answer);
}

tVoiceEdit* tExcTonesId::CreateAddAnswerVoice(tVoiceListEdit* aVoiceList)
{
  if (!aVoiceList)
    return nullptr;
  // The answer voice is visible and sorted. Eraser and clear-staff are always allowed, while undo
  // follows the exercise's epCanUndo property.
  auto* answer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("EditVoice(tExcTonesId)"));
  answer->SetStaffDestStave(0);
  answer->SetSorted(true);
  answer->SetVisible(true);
  answer->AllowedTools().SetEraser(true);
  answer->AllowedTools().SetClearStaff(true);
  answer->AllowedTools().SetUndo(GetExerciseProperty(epCanUndo));
  // Inserting at index 0 and then making it the edit voice matches what CheckEditVoiceIndex
  // expects: an edit voice at index 0.
  aVoiceList->Insert(0, answer);
  aVoiceList->SetEditVoice(answer);
  CheckEditVoiceIndex(QStringLiteral("tExcTonesId.CreateAddAnswerVoice"), true, true);
  return answer;
}

tVoiceStaff* tExcTonesId::CreateAddQuestionVoice(tVoiceListQuestion* aVoiceList, tVoiceEdit* aAnswerVoice)
{
  if (!aVoiceList)
    return nullptr;
  // The question voice is hidden on stave 0 and becomes the answer voice's related question voice,
  // which GetQuestionVoice looks up first.
  auto* question = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("QuestionVoice(tExcTonesId)"));
  question->SetStaffDestStave(0);
  question->SetVisible(false);
  aVoiceList->Add(question);
  if (aAnswerVoice)
    aAnswerVoice->SetRelatedVoices(question);
  return question;
}

tVoiceStaff* tExcTonesId::CreateAddResultVoice(tVoiceListQuestion* aVoiceList, tVoiceEdit* aAnswerVoice)
{
  if (!aVoiceList)
    return nullptr;
  // The result voice is hidden, unsorted and muted, so it neither shows nor sounds until other
  // code changes these flags.
  auto* result = new tVoiceStaff(true, tVoiceRole::vrResult, QStringLiteral("ResultVoice(tExcTonesId)"));
  result->SetStaffDestStave(0);
  result->SetVisible(false);
  result->SetSorted(false);
  result->SetMute(true);
  aVoiceList->Add(result);
  if (aAnswerVoice)
    aAnswerVoice->SetRelatedResultVoices(result);
  return result;
}

// Warns when the list has no edit voice. An index above 0 is then either reset to 0 (aReset) or
// only logged with the voice's name.
void tExcTonesId::CheckEditVoiceIndex(const QString& aCaller, bool aReset, bool aWarn)
{
  tVoiceListEdit* list = GetVoiceList();
  if (!list)
    return;
  if (!list->EditVoice())
    kvWarnInternal(OSFormat(QStringLiteral("%s: CheckEditVoiceIndex EditVoice not assigned EditVoiceIndex:%d"),
                            {aCaller, list->EditVoiceIndex()}));
  if (list->EditVoiceIndex() > 0) {
    if (aReset) {
      ResetEditVoiceIndex(aCaller, aWarn);
    } else {
      const tVoiceEdit* edit = list->EditVoice();
      kvWarnInternal(OSFormat(QStringLiteral("%s: CheckEditVoiceIndex EditVoiceIndex:%d VoiceName:%s"),
                              {aCaller, list->EditVoiceIndex(), edit ? edit->VoiceName() : QString()}));
    }
  }
}

void tExcTonesId::ResetEditVoiceIndex(const QString& aCaller, bool aWarn)
{
  tVoiceListEdit* list = GetVoiceList();
  if (!list)
    return;
  const int index = list->EditVoiceIndex();
  // Negative indexes are left alone; only a positive index is moved back to 0. Example: index 2
  // with aWarn logs that voice's name and then selects voice 0.
  if (index >= 0 && index != 0) {
    if (aWarn) {
      // A name is read only when the index is inside the list; otherwise the warning carries an
      // empty name.
      const QString name = index < list->Count() ? list->Items(index)->VoiceName() : QString();
      kvWarnInternal(
          OSFormat(QStringLiteral("tExcTonesId.ResetEditVoiceIndex: Title:%s VoiceList.EditVoiceIndex:%d (%d) VoiceName:%s"),
                   {aCaller, index, 0, name}));
    }
    list->SetSelectedVoiceIndex(0);
  }
}

// The given voice's result voice is used first, then the edit voice's. A missing result voice is
// logged only when result voices are enabled.
tVoiceStaff* tExcTonesId::GetRelatedResultVoice(tVoiceStaff* aVoice)
{
  tVoiceStaff* result = aVoice ? aVoice->GetRelatedResultVoice() : nullptr;
  if (!result) {
    if (tVoiceEdit* edit = EditVoice())
      result = edit->GetRelatedResultVoice();
  }
  if (!result && fHasResultVoice)
    kvWarnInternal(QStringLiteral("tExcTonesId.GetRelatedResultVoice: ResultVoice not assigned"));
  return result;
}

// The caller's voice array is replaced by the result voice alone, or by an empty array when there
// is none. That is what the base reset receives.
void tExcTonesId::PrepareVoiceList(tVoiceListQuestion* aVoiceList, bool aResetStaves, const tStaffVoiceArray&)
{
  tStaffVoiceArray keep;
  if (fHasResultVoice) {
    if (tVoiceStaff* result = GetRelatedResultVoice())
      keep.push_back(result);
  }
  tExcBase::PrepareVoiceList(aVoiceList, aResetStaves, keep);
}

// Setting the first tone is the one action this class adds; every other action goes to the base
// dispatch.
void tExcTonesId::DoIterateVoice(tVoiceEdit* aVoice, int aAction, bool aValue)
{
  if (aAction == cIterSetFirstTone)
    SetFirstTone(aVoice);
  else
    tExcBase::DoIterateVoice(aVoice, aAction, aValue);
}

// aValue plays no part here. The first tone is set only when show-first-tone is an available
// setting and a voice list exists.
void tExcTonesId::SetFirstTone(tVoiceEdit* aAnswerVoice)
{
  if (!aAnswerVoice) {
    kvWarnInternal(QStringLiteral("tExcTonesId.SetFirstTone: AnswerVoice not assigned"));
    return;
  }
  if (ControlSettings().GetAvailable(lsShowFirstTone) && VoiceList())
    aAnswerVoice->SetFirstTone(VoiceList()->Playtype(), GetQuestionVoice(aAnswerVoice));
}

// ---------------------------------------------------------------------------------------------
// The question cycle

void tExcTonesId::NewQuestion()
{
  // Both the edit list and the edit-voice manager are required before anything changes; without
  // them nothing is reset.
  if (!GetVoiceList()) {
    kvWarnInternal(QStringLiteral("tExcTonesId.NewQuestion: VoiceList not assigned"));
    return;
  }
  tMngrEditVoice* manager = InstrumentManager();
  if (!manager) {
    kvWarnInternal(QStringLiteral("tExcTonesId.NewQuestion: InstrumentManager not assigned"));
    return;
  }
  // The manager stays in one update bracket for the whole question setup, including the path
  // through an exception.
  tMngrUpdate update(manager);
  try {
    CheckEditVoiceIndex(cNewQuestion, true, false);
    SharedRes().SetAutoNewQuestionTimerEnabled(false);
    // The question is marked unanswered before MakeQuestion, which sets the manager's read-only
    // state from Answered(); so the answer voice becomes editable.
    SetAnswered(false);
    if (Flow())
      Flow()->SetPlayQuestionCount(0);
    manager->ForceEndDrag(false);
    SetShowAnswer(false);
    MakeQuestion();
    const tNote* first = nullptr;
    tVoiceStaff* question = GetQuestionVoice();
    // The first non-rest note is handed to the note toolbar only when show-first-tone is checked,
    // the exercise has rhythm and the question has items. Otherwise it gets nullptr.
    if (ControlSettings().GetChecked(lsShowFirstTone) && HasRhythm() && question && question->Count() > 0) {
      const int index = question->GetFirstNonRestIndex();
      if (index >= 0)
        first = question->Items(index);
      else
        kvWarnInternal(QStringLiteral("tExcTonesId.NewQuestion: Question contains only rests"));
    }
    manager->ResetNotetoolbarSettings(first, tNoteValue::nvNotSet);
    if (tVoiceEdit* answer = EditVoice())
      answer->SetVisible(true);
    RefreshInstruments(false);
    UpdateInfoText();
    // Button 0 stays enabled only for customized exercises, and evaluation (button 3) is off until
    // StopQuestion enables it.
    GUIState().SetCtrlBtnEnabled(0, IsCustomizedExercise());
    GUIState().SetCtrlBtnEnabled(3, false);
    // The question starts playing before the base NewQuestion runs.
    PlayData(piQuestionAsk);
    tExcBase::NewQuestion();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, cNewQuestion, e);
  }
}

void tExcTonesId::MakeQuestion()
{
  // step records how far the method got; an exception shows it in the dialog title.
  int step = 0;
  ++fQuestionSerial;
  try {
    step = 1;
    // Resets the exercise's own list with staves reset; tExcTonesId's override passes the result
    // voice to the base reset.
    PrepareVoiceList(nullptr, true, {});
    step = 2;
    tVoiceStaff* question = GetQuestionVoice();
    if (QuestionGenerator() && question)
      QuestionGenerator()->GenerateNew(question, *VoiceList());
    question = GetQuestionVoice();
    // After generation the question voice must exist and contain items. The assertions check this
    // before the base MakeQuestion runs.
    kvAssert(question != nullptr, QStringLiteral("_ERR_tExcTonesId.MakeQuestion: QuestionVoice not assigned"));
    kvAssert(question->Count() > 0, QStringLiteral("_ERR_tExcTonesId.MakeQuestion: QuestionVoice is empty"));
    step = 3;
    tExcBase::MakeQuestion();
    step = 4;
    if (tMngrBase* manager = tExcBase::InstrumentManager())
      manager->SetReadOnly(Answered());
    step = 5;
    // The first tone is set on each answer voice before it is shown, so showing it reads the value
    // just set.
    DoIterateAllVoiceRole(tVoiceRole::vrAnswer, cIterSetFirstTone, false);
    step = 6;
    DoIterateAllVoiceRole(tVoiceRole::vrAnswer, cIterShowFirstTone, false);
    step = 7;
    // The tone-range limits come from the range between the question's highest and lowest tones.
    SetToneRangeLimits(question->GetHighestAndLowestTone());
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tExcTonesId.MakeQuestion: DebugStep=") + QString::number(step), e);
  }
}

void tExcTonesId::PlayData(tPlayItem aPlayItem)
{
  tVoiceListEdit* list = GetVoiceList();
  if (!list) {
    kvWarnInternal(QStringLiteral("tExcTonesId.PlayData: VoiceList not assigned"));
    return;
  }
  try {
    SharedRes().SetAutoNewQuestionTimerEnabled(false);
    SharedRes().SetAutoRepeatQuestionTimerEnabled(false);
    if (tMngrEditVoice* manager = InstrumentManager())
      manager->SetAudioRecordingEnabled(false);
    // Button 2 shows playing for the user's answer, button 1 for the question items; the lead-in
    // changes no button.
    if (aPlayItem == piUserAnswer) {
      GUIState().SetCtrlBtnPlaying(2, true);
    } else if (aPlayItem == piQuestionAsk || aPlayItem == piQuestionAskRepeat || aPlayItem == piQuestionCorrectAnswer) {
      GUIState().SetCtrlBtnEnabled(1, true);
      GUIState().SetCtrlBtnPlaying(1, true);
    }
    // Without a MIDI player or flow, the button states above still change but nothing is played.
    if (!gMidiPlayer || !Flow())
      return;
    tExcBaseFlow& flow = *Flow();
    gMidiPlayer->ClearAll(true, true);
    flow.Clear();
    // The lead-in always plays the tonic. A first question plays it when the pitch setup asks for
    // it. Repeats, the correct answer and the user's answer never do.
    bool playTonic = aPlayItem == piLeadIn;
    if (aPlayItem == piQuestionAsk) {
      if (auto* pitchSetup = dynamic_cast<tPitchExSetup*>(ExerciseSetup()))
        playTonic = pitchSetup->GetPlayTonic();
    }
    gMidiPlayer->SetPlayTonicTones(playTonic);
    // The tonic is that of the question, whichever voice was selected since (selecting the empty
    // edit voice takes the key's root away, and the lead-in would sound nothing).
    if (playTonic)
      if (tVoiceStaff* question = GetQuestionVoice(); question && question->Count() > 0)
        list->SetKeyScaleRootMidiTone(question);
    gMidiPlayer->SetMetronome(false);
    gMidiPlayer->SetMetronomeSound(false);
    const bool countIn = flow.GetHasCountInBar(false);
    // The user's answer never gets a lead-in. Other items get one when tonic tones or a count-in
    // bar are due.
    if (aPlayItem != piUserAnswer && (gMidiPlayer->PlayTonicTones() || countIn))
      flow.MidiPlayerAddLeadIn(&list->TimeSignature(), aPlayItem != piLeadIn, &list->Key(), -1);
    if (aPlayItem != piLeadIn) {
      // With tonic tones and no count-in bar, the question's start copies the tonic section;
      // otherwise it starts at the player's beat.
      if (gMidiPlayer->PlayTonicTones() && !countIn)
        flow.CloneSection(tFlowSectionIdentifier::fbiShowTonicTones, tFlowSectionIdentifier::fbiQuestionPlayStart);
      else
        flow.SetBeatFromPlayer(tFlowSectionIdentifier::fbiQuestionPlayStart);
    }
    // A lead-in adds no voices, so only the tonic or count-in sounds.
    if (aPlayItem == piQuestionAsk || aPlayItem == piQuestionAskRepeat || aPlayItem == piQuestionCorrectAnswer ||
        aPlayItem == piUserAnswer)
      AddContentsToMidiPlayer(aPlayItem);
    if (aPlayItem == piQuestionAsk || aPlayItem == piQuestionAskRepeat)
      flow.QuestionPlayText = GetQuestionPlayText();
    flow.SetIsPlaying(aPlayItem);
    gMidiPlayer->PlayBuffer(true);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcTonesId.PlayData"), e);
  }
}

void tExcTonesId::AddContentsToMidiPlayer(tPlayItem aPlayItem)
{
  CheckEditVoiceIndex(QStringLiteral("tExcTonesId.AddContentsToMidiPlayer"), true, true);
  tVoiceListEdit* list = GetVoiceList();
  if (!list || !gMidiPlayer)
    return;
  // Every voice is unmuted first, and then only the voices not wanted for this item are muted
  // again; this undoes mutes left by the previous item.
  for (int i = 0; i < list->Count(); ++i)
    list->Items(i)->SetMute(false);
  if (tVoiceStaff* result = fHasResultVoice ? GetRelatedResultVoice() : nullptr)
    result->SetMute(true);
  if (aPlayItem == piQuestionAsk || aPlayItem == piQuestionAskRepeat || aPlayItem == piQuestionCorrectAnswer) {
    // Question items silence the user's answer; the user's answer silences the question. The
    // result voice is always silent.
    if (tVoiceEdit* answer = list->EditVoice())
      answer->SetMute(true);
  } else if (aPlayItem == piUserAnswer) {
    if (tVoiceStaff* question = GetQuestionVoice())
      question->SetMute(true);
  }
  gMidiPlayer->AddVoiceList(list, 0, -1);
}

void tExcTonesId::RepeatQuestion()
{
  // Once answered, a repeat plays the item marked as the correct answer instead of the
  // question-repeat item.
  PlayData(Answered() ? piQuestionCorrectAnswer : piQuestionAskRepeat);
}

void tExcTonesId::Button2Function()
{
  PlayData(piUserAnswer);
}

void tExcTonesId::Button3Function()
{
  EvaluateAnswer();
}

void tExcTonesId::DoPlayTonic()
{
  // The tonic is played only after at least one question has been asked.
  if (Stats().QuestionsAsked > 0)
    PlayData(piLeadIn);
}

void tExcTonesId::AutoNewQuestionTimerTimer(tExcTimer*)
{
  if (tMngrEditVoice* manager = InstrumentManager())
    manager->ForceEndDrag(false);
  NewQuestion();
}

void tExcTonesId::StopQuestion(bool aStoppedByUser, bool aEndOfPlayback)
{
  try {
    tExcBase::StopQuestion(aStoppedByUser, aEndOfPlayback);
    CheckEditVoiceIndex(QStringLiteral("tExcTonesId.StopQuestion"), true, true);
    SharedRes().SetAutoRepeatQuestionTimerEnabled(false);
    tMngrEditVoice* manager = InstrumentManager();
    if (manager)
      manager->SetAudioRecordingEnabled(ControlSettings().GetChecked(lsWave) &&
                                        ExerciseState() == tExerciseState::esSelectedActive);
    auto* flow = dynamic_cast<tExcNonRealTimeFlow*>(Flow());
    // A user stop with no replay limit (MaxPlayQuestion() == 0) marks the replay as paused, but
    // only for a non-real-time flow.
    if (aStoppedByUser && MaxPlayQuestion() == 0 && flow)
      flow->UserHasPausedReplay = true;
    // The answer time limit and the automatic repeat start only while the question is still
    // unanswered.
    if (!Answered()) {
      StartAnswerTimeLimit();
      if (flow)
        flow->CheckStartAutoRepeatTimer();
    }
    GUIState().SetCtrlBtnEnabled(1, Flow() && Flow()->CheckAllowReplay());
    tVoiceEdit* answer = EditVoice();
    const bool hasNotes = answer && answer->Count() > 0;
    // Playing the answer needs manager sound and at least one note. The button is left alone when
    // per-question evaluation display is forced off.
    if (manager && !ControlSettings().GetForcedOff(lsShowEvalEachQuestion))
      GUIState().SetCtrlBtnEnabled(2, manager->PlayTones() && hasNotes);
    // Focus goes to button 0 after an answer, to evaluate (3) when notes were entered, and to
    // replay (1) otherwise.
    GUIState().SetCtrlBtnFocus(Answered() ? 0 : (hasNotes ? 3 : 1));
    UpdateInfoText();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcTonesId.StopQuestion"), e);
  }
}

void tExcTonesId::ResetExercise()
{
  try {
    CheckEditVoiceIndex(QStringLiteral("tExcTonesId.ResetExercise"), true, true);
    tExcBase::ResetExercise();
    GUIState().SetCtrlBtnEnabled(0, true);
    // Only button 0 stays usable after a reset; buttons 1 to 3 wait for a new question.
    for (int i = 1; i <= 3; ++i)
      GUIState().SetCtrlBtnEnabled(i, false);
    GUIState().SetCtrlBtnFocus(0);
    if (tVoiceListEdit* list = GetVoiceList()) {
      list->Key().Reset();
      list->SetPlayChoice(tPlayMethodFileV6::pcHarmonic);
      if (tVoiceStaff* result = fHasResultVoice ? GetRelatedResultVoice() : nullptr)
        result->Clear();
      // The manager clears the edit voice when it exists; without it the voice is cleared
      // directly.
      if (tVoiceEdit* answer = list->EditVoice()) {
        if (tMngrEditVoice* manager = InstrumentManager())
          manager->CheckAndClearEditVoice(answer, true);
        else
          answer->Clear();
      }
      if (tVoiceStaff* question = GetQuestionVoice()) {
        question->Clear();
        question->SetStaffDestStave(0);
      }
      list->SheetParams().Staves().ResetToClef(StaffClefSetting());
      // Instruments and texts are refreshed only when a manager exists and the exercise is
      // selected.
      if (InstrumentManager() && ExerciseState() != tExerciseState::esNotSelected) {
        RefreshInstruments(false);
        UpdateInfoText();
      }
    }
    // The reset exercise counts as answered and correct, so SetAnswered also makes the manager
    // read-only.
    SetAnswered(true);
    SetCorrectAnswer(true);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcTonesId.ResetExercise"), e);
  }
}

void tExcTonesId::UpdateExerciseFromExSetup()
{
  tExcBase::UpdateExerciseFromExSetup();
  CheckEditVoiceIndex(QStringLiteral("tExcTonesId.UpdateExerciseFromExSetup"), true, true);
  if (tVoiceEdit* answer = EditVoice()) {
    // Runs after the base update, so any note values and types it gave the answer voice are
    // emptied.
    answer->AllowedTools().SetNoteValues({});
    answer->AllowedTools().SetNoteTypes({});
  }
}

void tExcTonesId::ConfigureMidiPlayer(bool aAllowMetronome)
{
  tExcBase::ConfigureMidiPlayer(aAllowMetronome);
  if (!gMidiPlayer)
    return;
  bool playTonic = false;
  if (auto* pitchSetup = dynamic_cast<tPitchExSetup*>(ExerciseSetup()))
    playTonic = pitchSetup->GetPlayTonicType() != tTonicType::tncNone;
  gMidiPlayer->SetPlayTonicTones(playTonic);
}

void tExcTonesId::ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate)
{
  tExcBase::ControlSettingChanged(aControlSetting, aAllowGUIupdate);
  switch (aControlSetting) {
    case lsWave:
      if (tMngrEditVoice* manager = InstrumentManager())
        manager->SetAudioRecordingEnabled(ControlSettings().GetChecked(lsWave));
      break;
    case lsShowFirstTone: DoIterateAllVoiceRole(tVoiceRole::vrAnswer, cIterShowFirstTone, false); break;
    case lsToneNaming:
      if (aAllowGUIupdate && !Answered())
        UpdateInfoText();
      break;
    case lsAutoAnswer:
      // The manager evaluates multiple-choice answers itself only when automatic evaluation is
      // disabled.
      if (tMngrEditVoice* manager = InstrumentManager())
        manager->SetMultipleChoiceDoEvaluate(ControlSettings().AutoEvaluateType() == tAutoAnswerFileV6::aaDisabled);
      break;
    default: break;
  }
}

// The manager's read-only state always follows the answered state.
void tExcTonesId::SetAnswered(bool aValue)
{
  tExcBase::SetAnswered(aValue);
  if (tMngrBase* manager = tExcBase::InstrumentManager())
    manager->SetReadOnly(aValue);
}

// A newly assigned manager takes the current answered state as its read-only state.
void tExcTonesId::InstrumentManagerAssigned()
{
  tExcBase::InstrumentManagerAssigned();
  if (tMngrBase* manager = tExcBase::InstrumentManager())
    manager->SetReadOnly(Answered());
}
