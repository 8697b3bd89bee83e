// The exercise screen's side of the exercise engine: GUI properties, the wanted manager, the
// visible elements from the permissions, the layout, and the user's settings.

#include "app/foExerciseContents.h"

#include "app/foExerciseContents_Internal.h"
#include "app/uProgramBlock.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlImitationBars.h"
#include "controls/uCtrlMicrophone.h"
#include "controls/uCtrlQuestionProgress.h"
#include "controls/uHelpHints.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcHooks.h"
#include "exercises/uExcList.h"
#include "foundation/uOSDialogs.h"
#include "glyphs/uTruetype.h"
#include "kernel/uWordsShown.h"
#include "input/uInstBase.h"
#include "input/uInstButtons.h"
#include "input/uInstExternal.h"
#include "input/uInstGuitar.h"
#include "input/uInstImages.h"
#include "input/uInstNoteNames.h"
#include "input/uInstPiano.h"
#include "input/uInstSolfege.h"
#include "input/uMngr.h"
#include "input/uNoteToolbar.h"
#include "input/uVMNoteToolbar.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "sound/uAudioInput.h"
#include "sound/uProfiles.h"
#include "users/uUserPreferences.h"
#include "users/uUserSettings.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QLayout>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <typeinfo>

using kvExerciseContents::Guarded;

namespace {

using enum tVisibleElement;

// The answer instruments that give their room to the staff while it shows a wrong answer's
// evaluation, when the two answers need it.
constexpr tVisibleElement cAnswerInstrumentsGivingRoom[] = {ewMultipleChoice, ewChordQuality, ewPiano, ewGuitar, ewSolfege};

// The elements whose visibility a permission decides, in the order they are set.
constexpr tVisibleElement cPermissionElements[] = {
    ewStaff, ewPiano, ewGuitar, ewSolfege, ewInstToneNames, ewInstToneLadder, ewMultipleChoice, ewClap, ewMicrophone};

tVisibleElementList OneElementList(tVisibleElement aElement)
{
  if (aElement == ewNone)
    return {};
  return {aElement};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GUI properties

void tExerciseContentsForm::DoExcGuiPropertyChanged(tExcGuiProperties* aSender, tExcGuiProperty aProperty)
{
  using enum tExcGuiProperty;
  if (!aSender) {
    kvWarnInternal(QStringLiteral("tExerciseContentsForm.DoExcGuiPropertyChanged: aSender not tExcGuiProperties"));
    return;
  }
  Guarded("tExerciseContentsForm.DoExcGuiPropertyChanged", [&] {
    auto boolean = [&] { return aSender->GetBooleanValue(aProperty); };
    auto integer = [&] { return int(aSender->GetIntegerValue(aProperty)); };
    auto text = [&] { return aSender->GetStringValue(aProperty); };
    switch (aProperty) {
      case egpCanPlayTonic: Action_PlayTonic->setEnabled(boolean()); break;
      case egpAssigned: {
        auto* state = dynamic_cast<tExGuiState*>(aSender);
        kvAssert(state, QStringLiteral("tExerciseContentsForm.DoExcGuiPropertyChanged: aSender not tExGuiState"));
        ControlButtons->SetButtonSettings(&state->CtrlBtnSettings());
        break;
      }
      case egpUpdateWorkarea: UpdateWorkareaGUI(); break;
      case egpTempGroupVisible: ApplyVisibleInstruments(); break;
      case egpInitialHintsVisible:
        Layout_InstructionsHere->setVisible(boolean());
        Layout_ExOptionsHere->setVisible(boolean());
        break;
      case egpSetButtonFocus:
        SetButtonFocus(integer());
        // The "Start here" arrow follows the button to be pressed first.
        if (Layout_InstructionsHere->isVisible())
          PlaceInstructionsHint();
        break;
      case egpQuestionProgFixedQuestions: QuestionProgress->SetFixedCount(integer()); break;
      case egpQuestionProgSupplQuestions: QuestionProgress->SetSupplementalCount(integer()); break;
      case egpQuestionProgSelected: QuestionProgress->SetCurrentQuestion(integer()); break;
      case egpQuestionProgSetResult: QuestionProgress->SetQuestionResult(integer()); break;
      case egpQuestionProgReset: QuestionProgress->ResetProgress(); break;
      case egpUpdateCtrlBtn: ControlButtons->UpdateButton(integer()); break;
      case egpPlayingButtonIndex: ControlButtons->SetPlayingButton(integer()); break;
      case egpStopPlaying: ControlButtons->StopPlaying(); break;
      case egpInfoText: ControlButtons->SetInfoText(text()); break;
      case egpInfoTextSub: ControlButtons->SetInfoTextSub(text()); break;
      case egpInfoTextSubTmp: ControlButtons->SetInfoTextSubTmp(text()); break;
      case egpTimeLimitText: ControlButtons->SetTimeLimitText(text()); break;
      case egpPlayQuestionLimitText: ControlButtons->SetPlayQuestionLimitText(text()); break;
      // The evaluation is shown: an answer staff set below the user's comes into view, clear of
      // the note toolbar's row. (Stars come with the thumbs at 0.)
      case egpThumpsUpDown:
        ControlButtons->SetThumbsUpDown(integer());
        if (integer() != 0)
          ShowEvaluationOnStaff();
        else if (tExcBase* exercise = SelectedExercise(); !exercise || !exercise->Answered())
          EndEvaluationOnStaff();
        break;
      case egpStarRating:
        ControlButtons->SetStarRating(integer());
        ShowEvaluationOnStaff();
        break;
      case egpSilentModeSymbol: ControlButtons->SetShowSilentModeSymbol(boolean()); break;
      case egpFlowControlVisible: CtrlImitationBars->setVisible(boolean()); break;
      case egpFlowRefresh: CtrlImitationBars->Refresh(); break;
      case egpFlowLargeIcons: CtrlImitationBars->SetLargeIcons(boolean()); break;
      case egpFlowContinousSign: CtrlImitationBars->SetShowContinousSymbol(boolean()); break;
      case egpFlowTimeSignature: CtrlImitationBars->SetTimeSignature(aSender->FlowTimeSignature()); break;
      case egpFlowRepetitionSign:
        CtrlImitationBars->SetShowQuestionRepetition(tFlowBarsQuestionRepetition(std::clamp(integer(), 0, 2)));
        break;
      case egpFlowAnswerText: CtrlImitationBars->SetStrAnswerText(text()); break;
      case egpFlowBarIsTone: CtrlImitationBars->SetBarIsTone(boolean()); break;
      case egpFlowBarHighlight: CtrlImitationBars->SetBarHighlight(integer()); break;
      case egpFlowBarsTonality: CtrlImitationBars->SetBarsTonality(integer()); break;
      case egpFlowBarsFirstTone: CtrlImitationBars->SetBarsFirstTone(integer()); break;
      case egpFlowBarsCountInQuestion: CtrlImitationBars->SetBarsCountInQuestion(integer()); break;
      case egpFlowBarsQuestion: CtrlImitationBars->SetBarsQuestion(integer()); break;
      case egpFlowBarsCountInAnswer: CtrlImitationBars->SetBarsCountInAnswer(integer()); break;
      case egpFlowBarsAnswer: CtrlImitationBars->SetBarsAnswer(integer()); break;
      case egpStaffZoom: Staff->SetZoom(integer()); break;
      // A new question: the answer instruments get their room back.
      case egpStaffScrollToStart:
        EndEvaluationOnStaff();
        if (!Staff->isHidden())
          Staff->ScrollToStart();
        break;
      case egpStaffAutoZoom2rows: Staff->AutoZoom2rows(); break;
      case egpStaffAutoZoomBars: Staff->AutoAdjustZoom(integer()); break;
      case egpStaffPlayCursorEnabled:
        Staff->SetPlayCursorEnabled(boolean());
        Staff->SetPlayCursorEnabledClick(false);
        break;
      case egpStaffResetPlayCursor: Staff->ResetPlayCursor(); break;
      case egpStaffSelectedItemMode: Staff->SetSelectedVoiceSelectedItemMode(boolean()); break;
      case egpStaffRecalculateAll:
        Staff->SetRecalculate(tCalcNeeded::cnAll, true,
                              "tExerciseContentsForm.DoExcGuiPropertyChanged: egpStaffRecalculateAll");
        break;
      case egpStaffShowClaps: Staff->SetShowClaps(boolean()); break;
      case egpShowPitchCurve:
        Staff->SetShowPitchCurve(boolean());
        InstToneNames->SetShowPitchCurve(boolean());
        InstToneLadder->SetShowPitchCurve(boolean());
        break;
      case egpSolfegeReduceHeight: SolfegeKeyboard->SetReduceHeight(boolean()); break;
      case egpTextRefresh:
        InstToneNames->Refresh();
        InstToneLadder->Refresh();
        break;
      case egpMidiInEnabled: MidiInput->setEnabled(boolean()); break;
      default:
        kvWarnInternal(QStringLiteral("tExerciseContentsForm.DoExcGuiPropertyChanged: unsupported value of Property:%1")
                           .arg(ExcGuiPropertyName(aProperty)));
        break;
    }
  });
}

void tExerciseContentsForm::SetButtonFocus(int aIndex)
{
  QWidget* focused = Layout_Main->window() ? Layout_Main->window()->focusWidget() : nullptr;
  if (auto* ctrl = dynamic_cast<tCtrlDoubleBuffer*>(focused))
    fLastShowFocusEffect = !ctrl->DisableFocusEffect();
  if (aIndex == -1) {
    if (CtrlClap->isVisible()) {
      CtrlClap->SetDisableFocusEffect(!fLastShowFocusEffect);
      CtrlClap->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  ControlButtons->SetFocusedButton(aIndex, fLastShowFocusEffect);
}

// ---------------------------------------------------------------------------------------------
// The wanted manager

tMngrBase* tExerciseContentsForm::ManagerOfId(int aManagerId) const
{
  switch (EnumFromOrd<tManagerID>(aManagerId)) {
    case tManagerID::mIdRhythmCorrection: return fMngrRhythmCorrection.get();
    case tManagerID::mIdTimedCursor: return fMngrTimedCursor.get();
    case tManagerID::mIdChordProg: return fMngrTimedChordProg.get();
    case tManagerID::mIdUntimedCursor: return fMngrUntimedCursor.get();
    case tManagerID::mIdClap: return fMngrClap.get();
    case tManagerID::mIdBasic: return fMngrBase.get();
    case tManagerID::mIdPitch: return fMngrPitch.get();
    default: return nullptr;
  }
}

void tExerciseContentsForm::SetActiveManager(void* aSenderExercise)
{
  auto* exercise = static_cast<tExcBase*>(aSenderExercise);
  if (!exercise) {
    kvWarnInternal(QStringLiteral("tExerciseContentsForm.SetActiveManager: aSenderExercise not tExcBase"));
    return;
  }
  if (exercise->WantedManager() == tManagerID::mIdNotSet)
    kvWarnInternal(QStringLiteral("tExerciseContentsForm.SetActiveManager: fWantedManager not set for %1")
                       .arg(QLatin1String(typeid(*exercise).name())));
  tMngrBase* manager = ManagerOfId(Ord(exercise->WantedManager()));

  if (auto* editManager = dynamic_cast<tMngrEditVoice*>(manager))
    editManager->SetVMNoteToolbar(fVMNoteToolbar.get());
  else
    fVMNoteToolbar->HideAllNotetools(false);

  for (tInstBase* inst : std::initializer_list<tInstBase*>{Staff, AudioInput, MidiInput, Piano, Guitar, SolfegeKeyboard,
                                                           InstToneNames, InstToneLadder})
    inst->SetInstrumentManager(manager);
  if (exercise->GetExerciseProperty(tExerciseProperty::epMultipleChoiceExercise))
    MultipleChoice->SetInstrumentManager(manager);

  tHelpTopics::Clear(SolfegeKeyboard);
  // Another exercise shows its own answer instruments.
  EndEvaluationOnStaff();
  if (manager && manager == fMngrTimedChordProg.get()) {
    ChordQuality->SetInstrumentManager(manager);
    tHelpTopics::Add(SolfegeKeyboard, 6704, 0, 0, tReferencePoint::rpsCenter);
  }
  exercise->SetInstrumentManager(manager);
}

// ---------------------------------------------------------------------------------------------
// Visible elements and layout

tExcBase* tExerciseContentsForm::SelectedExercise() const
{
  return KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
}

tExGuiState* tExerciseContentsForm::SelectedGuiState() const
{
  if (fGuiStateOverride)
    return fGuiStateOverride;
  tExcBase* exercise = SelectedExercise();
  return exercise ? &exercise->GUIState() : nullptr;
}

void tExerciseContentsForm::UpdateWorkareaGUI()
{
  tExcBase* exercise = SelectedExercise();
  if (!exercise)
    return;
  Guarded("tExerciseContentsForm.UpdateWorkareaGUI", [&] {
    using enum tControlledSetting;
    tExGuiState& state = exercise->GUIState();
    const tExControlSettings& settings = exercise->ControlSettings();
    state.UpperElementOrder = OneElementList(settings.UpperInstrument());
    state.LowerElementOrder = OneElementList(settings.LowerInstrument());
    for (tVisibleElement element : cPermissionElements) {
      tControlledSetting setting{};
      if (tExPermissions::VisibleToControl(element, setting))
        state.SetVisibleElement(element, settings.GetChecked(setting));
    }
    state.SetVisibleElement(ewChordQuality, exercise->ExerciseID() == tExerciseID::excChordProg &&
                                                (settings.GetChecked(lsGuitar) || settings.GetChecked(lsPiano) ||
                                                 settings.GetChecked(lsSolfege)));
    ApplyVisibleInstruments();

    if (KorKernel->Exercises()->GetSelectedState() != tExerciseState::esSelectedActive)
      return;
    const bool wave = settings.GetChecked(lsWave);
    const bool recording = gAudioInput && gAudioInput->IsRecording();
    if (wave != recording) {
      // The microphone's wizard first, when it has not succeeded yet; recording and MIDI stay.
      if (KorKernel->CheckShowMicWizard())
        return;
      KorKernel->SetWaveRecording(wave, true);
    }
    KorKernel->SetMidiInEnabled(settings.GetChecked(lsMidiIn));
  });
}

void tExerciseContentsForm::ApplyVisibleInstruments()
{
  if (tExGuiState* state = SelectedGuiState())
    ApplyVisibleInstruments(*state);
  else
    UpdateLayout();
}

void tExerciseContentsForm::ApplyVisibleInstruments(const tExGuiState& aState)
{
  Layout_Main->setUpdatesEnabled(false);
  Guarded("tExerciseContentsForm.ApplyVisibleInstruments", [&] {
    UpdateLayout();
    tVisibleElements visible = aState.VisibleElements();
    const tVisibleElement placeholder = aState.TempHiddenGroupPlaceholder;
    if (!aState.GetBooleanValue(tExcGuiProperty::egpTempGroupVisible) && placeholder != ewNone && Ord(placeholder) < 32)
      visible.Set(placeholder, true);
    if (fStaffHasAnswerInstrumentsRoom)
      for (tVisibleElement element : cAnswerInstrumentsGivingRoom)
        visible.Set(element, false);
    fScreenElements->UpdateVisible(visible);
    // The elements just shown need their places.
    UpdateLayout();
  });
  Layout_Main->setUpdatesEnabled(true);
  Layout_Main->update();
}

void tExerciseContentsForm::UpdateLayout()
{
  tExGuiState* state = SelectedGuiState();
  if (!state || ApplicationTerminated())
    return;
  fScreenElements->SetWorkArea(QRectF(Layout_Main->rect()));
  // The answer instruments' room goes to the staff: the layout is made as for a state without them.
  const tVisibleElements shown = state->VisibleElementsRaw;
  if (fStaffHasAnswerInstrumentsRoom)
    for (tVisibleElement element : cAnswerInstrumentsGivingRoom)
      state->VisibleElementsRaw.Set(element, false);
  fScreenElements->UpdateAll(*state);
  state->VisibleElementsRaw = shown;
  PlaceInstructionsHint();
  PlaceExOptionsHint();
}

// The instructions' arrow ends on the control button the exercise asks to be pressed first: the
// focused one (Start, where the first question is loaded and the information says "Press Start
// when you are ready"), else the first (New question). Its tip, the lowest ink of the picture, lies
// a little inside the button's upper edge, at the button's middle.
void tExerciseContentsForm::PlaceInstructionsHint()
{
  // Looking at what the arrow passes over renders those controls, which may lay out the control
  // buttons once more: that placing is this one.
  if (fPlacingInstructionsHint)
    return;
  fPlacingInstructionsHint = true;
  const auto done = qScopeGuard([this] { fPlacingInstructionsHint = false; });
  Layout_InstructionsHere->adjustSize();
  Layout_InstructionsHere->layout()->activate();
  int index = 0;
  if (const tExGuiState* state = SelectedGuiState()) {
    const int focused = state->CtrlBtnSettings().FocusedButtonIndex;
    if (focused > 0 && focused <= 3 && ControlButtons->Button(focused) &&
        ControlButtons->Button(focused)->isVisibleTo(ControlButtons))
      index = focused;
  }
  QWidget* first = ControlButtons->Button(index);
  const std::optional<QPointF> tip = kvExerciseContents::ArrowTipIn(Image_Arrow, true);
  if (!first || !tip) {
    Layout_InstructionsHere->move(int(ControlButtons->width() / 2.0 - 41),
                                  int(ControlButtons->y() - (Layout_InstructionsHere->height() - 20)));
    return;
  }
  const QRect button(first->mapTo(Layout_Main, QPoint(0, 0)), first->size());
  // Into the button by a sixth of its height, so that the tip is seen to reach it.
  const QPointF goal(button.center().x() + 0.5, button.top() + button.height() / 6.0);
  const QPoint middle = (goal - QPointF(Image_Arrow->pos()) - *tip).toPoint();
  Layout_InstructionsHere->move(middle);
  if (Layout_InstructionsHere->isVisibleTo(Layout_Main))
    Layout_InstructionsHere->move(middle + QPoint(ClearInstructionsArrowShift(button), 0));
}

namespace {
// What the instructions' arrow keeps clear of: the words and icons it would otherwise run through.
constexpr double cArrowClearance = 3;
// Pictures up to this size are icons; larger ones are faces, back buffers and backgrounds. A
// picture opaque over more than a share of it is a plate or a background's tile (the staff's paper).
constexpr double cLargestIcon = 120;
constexpr double cPlateCoverage = 0.9;
}  // namespace

// The arrow comes down over whatever lies above the button (the imitation bars' boxes, their labels
// and icons): its tip may end anywhere across the button's middle, so the arrow moves sideways, by
// the least it takes, to where nothing it passes over shows a word or an icon under it.
int tExerciseContentsForm::ClearInstructionsArrowShift(const QRect& aButton) const
{
  const QImage arrow = Image_Arrow->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  if (arrow.isNull())
    return 0;
  const double ratio = arrow.devicePixelRatio();
  const QRect placed =
      QStyle::alignedRect(Image_Arrow->layoutDirection(), Image_Arrow->alignment(),
                          (QSizeF(arrow.size()) / ratio).toSize(), Image_Arrow->contentsRect())
          .translated(Image_Arrow->mapTo(Layout_Main, QPoint(0, 0)));
  // The arrow's ink in the screen's coordinates, outside the button it ends on.
  std::vector<QPointF> ink;
  for (int y = 0; y < arrow.height(); y += 2)
    for (int x = 0; x < arrow.width(); x += 2)
      if (qAlpha(arrow.pixel(x, y)) > 128) {
        const QPointF at = QPointF(placed.topLeft()) + QPointF(x + 0.5, y + 0.5) / ratio;
        if (!QRectF(aButton).contains(at))
          ink.push_back(at);
      }
  if (ink.empty())
    return 0;
  const int half = aButton.width() / 2 - 8;
  const QRectF reach = QRectF(placed).adjusted(-half - cArrowClearance, 0, half + cArrowClearance, 0);
  // The words and icons of the controls the arrow may pass over.
  std::vector<QRectF> shown;
  for (QObject* object : Layout_Main->children()) {
    auto* control = qobject_cast<QWidget*>(object);
    if (!control || control->isHidden() || control == Layout_InstructionsHere || control == Layout_ExOptionsHere ||
        control == ControlButtons || !QRectF(control->geometry()).intersects(reach))
      continue;
    for (const tWordShown& word : WordsShown(control, QPointF(control->pos())))
      shown.push_back(word.Box);
    for (const tPictureShown& picture : PicturesShown(control, QPointF(control->pos())))
      if (picture.Ink.width() <= cLargestIcon && picture.Ink.height() <= cLargestIcon &&
          picture.Coverage <= cPlateCoverage)
        shown.push_back(picture.Ink);
  }
  const auto clearAt = [&](int aShift) {
    for (const QRectF& box : shown) {
      const QRectF kept = box.adjusted(-cArrowClearance - 1, -cArrowClearance - 1, cArrowClearance + 1,
                                       cArrowClearance + 1);
      for (const QPointF& p : ink)
        if (kept.contains(p + QPointF(aShift, 0)))
          return false;
    }
    return true;
  };
  for (int by = 0; by <= half; ++by)
    for (const int shift : {by, -by})
      if (clearAt(shift))
        return shift;
  return 0;
}

void tExerciseContentsForm::SetExOptionsHintTarget(QWidget* aButton)
{
  fExOptionsHintTarget = aButton;
  PlaceExOptionsHint();
}

namespace {
// The options hint's tip lies this far left of the button's right edge: right of the staff's zoom
// buttons below the button, its head clear of the screen's edge.
constexpr int cExOptionsTipFromRight = 17;
}  // namespace

// The options button stands in the main window's toolbar, right above the screen: the arrow's
// tip, the highest ink of the turned picture, touches the screen's top edge right under it (or
// lies on the button's lower edge, were the button inside the screen).
void tExerciseContentsForm::PlaceExOptionsHint()
{
  Layout_ExOptionsHere->adjustSize();
  Layout_ExOptionsHere->layout()->activate();
  QRect button(Layout_Main->width() - 66, -40, 66, 38);
  if (QWidget* target = fExOptionsHintTarget; target && target->window() == Layout_Main->window())
    button = QRect(Layout_Main->mapFromGlobal(target->mapToGlobal(QPoint(0, 0))), target->size());
  const std::optional<QPointF> tip = kvExerciseContents::ArrowTipIn(Image_ExOptionsHere, false);
  const QPointF goal(button.x() + button.width() - cExOptionsTipFromRight,
                     std::max(0.0, button.y() + button.height() * 5 / 6.0));
  if (!tip) {
    Layout_ExOptionsHere->move(Layout_Main->width() - Layout_ExOptionsHere->width() - 8, 8);
    return;
  }
  Layout_ExOptionsHere->move((goal - QPointF(Image_ExOptionsHere->pos()) - *tip).toPoint());
}

// ---------------------------------------------------------------------------------------------
// The evaluation on the staff

namespace {
// The staff's zoom at which its smallest texts (answer chips, step labels, "Your answer" and
// "Correct answer") read: a line height of 10 logical pixels draws them 11 pixels tall.
constexpr double cReadableStaffZoom = 100;
}  // namespace

void tExerciseContentsForm::ShowEvaluationOnStaff()
{
  // The answers are put on the staff after the evaluation is announced: whether they need the
  // answer instruments' room is seen when the staff paints next (eventFilter).
  tExcBase* exercise = SelectedExercise();
  fAnswerRoomCheckPending = exercise && exercise->Answered() && !exercise->CorrectAnswer() &&
                            !fStaffHasAnswerInstrumentsRoom && AnswerInstrumentShown();
  Staff->ScrollLowestStavesIntoView(EvaluationBottomRoom());
}

void tExerciseContentsForm::EndEvaluationOnStaff()
{
  fAnswerRoomCheckPending = false;
  SetStaffHasAnswerInstrumentsRoom(false);
}

int tExerciseContentsForm::EvaluationBottomRoom() const
{
  return fNoteToolbar ? fNoteToolbar->BottomRoom() : 0;
}

bool tExerciseContentsForm::AnswerInstrumentShown() const
{
  for (tVisibleElement element : cAnswerInstrumentsGivingRoom)
    if (tScreenElement* shown = fScreenElements->FindElement(element);
        shown && shown->ScreenControl() && shown->ScreenControl()->isVisible())
      return true;
  return false;
}

bool tExerciseContentsForm::GiveAnswerInstrumentsRoomToStaff()
{
  if (!fAnswerRoomCheckPending || Staff->isHidden())
    return false;
  fAnswerRoomCheckPending = false;
  if (!AnswerInstrumentShown() || !AnswersNeedMoreRoom(EvaluationBottomRoom()))
    return false;
  SetStaffHasAnswerInstrumentsRoom(true);
  // The staff's new size lays it out anew; the fit (from the zoom set) follows in its next paint.
  Staff->ScrollLowestStavesIntoView(EvaluationBottomRoom());
  return true;
}

bool tExerciseContentsForm::AnswersNeedMoreRoom(int aRoom)
{
  tVoiceListStaff* voices = Staff->GetVoices();
  if (!voices || voices->SheetParams().Staves().Count() < 2)
    return false;
  // The layout as the staff's next paint makes it.
  for (int step = 0; step < 4 && Staff->CalcNeeded() != tCalcNeeded::cnNone; ++step)
    Staff->DoRecalculateStep();
  const tSheetParams& sheet = voices->SheetParams();
  const tSystem& staves = sheet.Staves();
  const int rowCount = std::min(sheet.RowCount(), int(sheet.SystemRowRects.size()));
  if (rowCount < 1 || Staff->GetZoom() <= 0)
    return false;
  // The row in view: the last one starting at or above the view's top.
  int row = 0;
  for (int r = 1; r < rowCount; ++r)
    if (sheet.SystemRowRects[size_t(r)].Top <= Staff->ViewportTop())
      row = r;
  const tRect first = staves.GetGrandRowRect(0, row);
  const tRect lowest = staves.GetGrandRowRect(staves.Count() - 1, row);
  const int rowEnd = row == rowCount - 1 ? sheet.ScoreRect().Bottom : sheet.SystemRowRects[size_t(row)].Bottom;
  const double span =
      std::min<double>(rowEnd, lowest.Bottom + aRoom * tInstStaff::StaffScreenScale()) - first.Top;
  // Every height of the layout grows with the line height, which follows the zoom.
  const double readable = span * cReadableStaffZoom / Staff->GetZoom();
  return readable > Staff->ViewportBottom() - Staff->ViewportTop();
}

void tExerciseContentsForm::SetStaffHasAnswerInstrumentsRoom(bool aValue)
{
  if (aValue == fStaffHasAnswerInstrumentsRoom)
    return;
  fStaffHasAnswerInstrumentsRoom = aValue;
  ApplyVisibleInstruments();
}

// ---------------------------------------------------------------------------------------------
// Settings

void tExerciseContentsForm::UpdateFromSettings()
{
  Guarded("tExerciseContentsForm.UpdateFromSettings", [this] {
    const tFileSettingsV6& settings = ExcLoginUser().Settings().D;
    MidiInput->SetInsertTime(settings.Wave.AutoInsertDelay);
    AudioInput->SetInsertTime(settings.Wave.AutoInsertDelay);
    MidiInput->SetOneNoteInput(settings.Midi.MidiInOneNote);
    Staff->SetMouseControlsAccidentals(settings.MouseControlsAccidentals);
    Staff->SetTimeNotationMode(settings.StaffTimeNotationMode);
    Guitar->SetFrames(settings.GuitarFretboard == tStringFretboard::sfLightWood ? GuitarImages2 : GuitarImages);
    fMngrClap->SetClapSoundType(settings.UserClapInstr);
  });
}

void tExerciseContentsForm::UpdateGUIfromProfiles()
{
  Guarded("tExerciseContentsForm.UpdateGUIfromProfiles", [this] {
    if (!gProfiles)
      return;
    if (gProfiles->Strings())
      Guitar->SetProfile(gProfiles->Strings());
    Piano->SetProfile(gProfiles->Piano());
  });
}

void tExerciseContentsForm::UpdateClapIsAudible()
{
  // A clap heard this late would be more confusing than none.
  const bool audible = ExcLoginUser().Preferences().GetOption(tUserSettingBoolean::usbCtrlClapIsAudible) &&
                       (!KorKernel || KorKernel->GetLatencyCompensate() <= 50);
  CtrlClap->SetClapIsAudible(audible);
}

void tExerciseContentsForm::DoClapIsAudibleChanged(tSender aSender, bool aValue)
{
  fMngrClap->DoClapIsAudibleChanged(aSender, aValue);
  ExcLoginUser().Preferences().SetOption(tUserSettingBoolean::usbCtrlClapIsAudible, aValue);
}

void tExerciseContentsForm::UpdateFromUserSettings(tSender, tGUINotifyEventType aEventType)
{
  if (aEventType != tGUINotifyEventType::gnyAfterUserLogin && aEventType != tGUINotifyEventType::gnyPreferencesChanged)
    return;
  Guarded("tExerciseContentsForm.UpdateFromUserSettings", [&] {
    if (aEventType == tGUINotifyEventType::gnyPreferencesChanged)
      UpdateFromSettings();
    tUserPreferences& preferences = ExcLoginUser().Preferences();
    const tInstEventSet evaluate = preferences.GetOption(tUserSettingBoolean::usbMultiChoiceEvaluate)
                                       ? tInstEventSet{tInstEvent::ieMultipleChoiceClickPrimary}
                                       : tInstEventSet{tInstEvent::ieMultipleChoiceClickSecondary};
    for (tMngrEditVoice* manager :
         std::initializer_list<tMngrEditVoice*>{fMngrUntimedCursor.get(), fMngrTimedChordProg.get()}) {
      manager->SetMultipleChoiceEvaluateEvents_Stored(evaluate);
      manager->SetMultipleChoiceEvaluateEvents(evaluate);
    }
    Staff->SetTTFStyle(preferences.GetOption(tUserSettingBoolean::usbStaffJazzStyle) ? tTTFStyle::ttJazz
                                                                                     : tTTFStyle::ttClassical);
    SelectStaffTruetypeStyle(Staff->TTFStyle());
    UpdateClapIsAudible();
  });
}

// ---------------------------------------------------------------------------------------------
// Mouse clapping and the staff's zoom

void tExerciseContentsForm::FormMouseDown(tSender, Qt::MouseButton, Qt::KeyboardModifiers, QPointF)
{
  tExcBase* exercise = SelectedExercise();
  if (exercise && exercise->GetExerciseProperty(tExerciseProperty::epUsesClapInput) && CtrlClap->isVisible())
    fMngrClap->ClapDown(0, 0, tAnswerInputMethod::aipMouse);
}

void tExerciseContentsForm::FormMouseUp(tSender, Qt::MouseButton, Qt::KeyboardModifiers, QPointF)
{
  tExcBase* exercise = SelectedExercise();
  if (exercise && exercise->GetExerciseProperty(tExerciseProperty::epUsesClapInput) && CtrlClap->isVisible())
    fMngrClap->ClapUp(0, tAnswerInputMethod::aipMouse);
}

void tExerciseContentsForm::StaffZoomChanged(QObject*, double aZoom)
{
  if (tExcBase* exercise = SelectedExercise())
    exercise->SetStaffZoom(int32_t(std::lround(aZoom)));
}
