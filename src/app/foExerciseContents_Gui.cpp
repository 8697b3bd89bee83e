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
#include "controls/uCtrlSkinBtnIcon.h"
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

#include <QAbstractButton>
#include <QAction>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QLayout>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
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

namespace {
// The gap between the "Start here" arrow's tip (its picture's lowest solid row) and the face of the
// button it ends at: the smoothing under the tip stays off the face too.
constexpr double cStartHereArrowGap = 3;

// An image of aControl's size at its device pixel ratio (at least 1), transparent, painted by
// aPaint.
QImage PaintedAlone(QWidget* aControl, const std::function<void(QImage&)>& aPaint)
{
  const double ratio = std::max(1.0, aControl->devicePixelRatioF());
  QImage image((QSizeF(aControl->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  aPaint(image);
  return image;
}

// The box, in logical pixels, of the pixels of aImage that aPicked takes (device pixel x, y);
// nothing where it takes none.
std::optional<QRectF> PickedBox(const QImage& aImage, const std::function<bool(int, int)>& aPicked)
{
  QRect box;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x)
      if (aPicked(x, y))
        box |= QRect(x, y, 1, 1);
  if (box.isEmpty())
    return std::nullopt;
  const double ratio = aImage.devicePixelRatio();
  return QRectF(QPointF(box.topLeft()) / ratio, QSizeF(box.size()) / ratio);
}

// The box of what aControl paints by itself (its face), in its own coordinates; nothing where it
// paints nothing.
std::optional<QRectF> DrawnFaceIn(QWidget* aControl)
{
  if (aControl->size().isEmpty())
    return std::nullopt;
  const QImage image = PaintedAlone(
      aControl, [&](QImage& aImage) { aControl->render(&aImage, QPoint(), QRegion(), QWidget::DrawChildren); });
  return PickedBox(
      image, [&](int aX, int aY) { return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(aY))[aX]) > 128; });
}
}  // namespace

// The instructions' arrow ends on the control button the exercise asks to be pressed first: the
// focused one (Start, where the first question is loaded and the information says "Press Start
// when you are ready"), else the first (New question). Its tip, the lowest ink of the picture, stops
// a small gap above the button's face, at the button's middle: the head points at the button and
// covers none of its face or icon.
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
  // Down to the button's face, a small gap short of it: the head stays off the face and its icon.
  const QRectF face = DrawnFaceIn(first).value_or(QRectF(QPointF(0, 0), QSizeF(first->size())));
  const QPointF goal(button.center().x() + 0.5, button.top() + face.top() - cStartHereArrowGap);
  const QPoint middle = (goal - QPointF(Image_Arrow->pos()) - *tip).toPoint();
  Layout_InstructionsHere->move(middle);
  if (Layout_InstructionsHere->isVisibleTo(Layout_Main))
    Layout_InstructionsHere->move(middle + QPoint(ClearInstructionsArrowShift(button), 0));
  // The options hint's text keeps clear of this one.
  if (!Layout_ExOptionsHere->isHidden())
    PlaceExOptionsHint();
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
// The options hint's arrow, drawn for the room it runs through: its stroke, its head (at most this
// wide to either side of the stroke's middle, and this long) and the radius of its turn from the
// tail up into the lane.
constexpr double cOptionsArrowStroke = 5;
constexpr double cOptionsArrowHeadHalf = 8;
constexpr double cOptionsArrowHeadLength = 14;
constexpr double cOptionsArrowTurn = 14;
// The radius of the bend where the lane turns towards an icon that does not stand above it.
constexpr double cOptionsArrowBend = 6;
// The tail lies at least this far below the tip: an arrow, not a hook.
constexpr int cOptionsArrowLeastRise = 64;
// The width of the pen that rounds the head's corners.
constexpr double cOptionsArrowHeadRound = 4;
// What the options hint keeps clear: the other controls, the screen's edge, the staff's notes, the
// question progress's cells and the other hint.
constexpr int cOptionsHintGap = 4;
// The tip lies this far inside the corner of the options button's icon nearest the lane: on the
// icon, covering no more of it than its end.
constexpr double cOptionsTipIntoIcon = 1.5;
// Without an icon to aim at, the tip lies this far above the options button's lower edge.
constexpr int cOptionsTipIntoButton = 4;
// The hint arrows' orange.
const QColor cHintArrowColour(0xF5, 0x89, 0x34);

// Where an icon button draws its symbol, in its own coordinates: the pixels its painting shows
// with the symbol and not without (their box); nothing for another control or a button without one.
std::optional<QRectF> DrawnSymbolIn(QWidget* aButton)
{
  auto* button = dynamic_cast<tCtrlSkinBtnIcon*>(aButton);
  if (!button || !button->VectorSymbolVisible() || button->size().isEmpty())
    return std::nullopt;
  const auto painted = [&](bool aSymbol) {
    button->SetVectorSymbolVisible(aSymbol);
    return PaintedAlone(button, [&](QImage& aImage) {
      QPainter painter(&aImage);
      button->Paint(painter);
    });
  };
  const QImage without = painted(false);
  const QImage with = painted(true);
  return PickedBox(with, [&](int aX, int aY) {
    const QRgb a = with.pixel(aX, aY);
    const QRgb b = without.pixel(aX, aY);
    // Plainly changed: the symbol's strokes, not the faint edge of their smoothing.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) +
               std::abs(qAlpha(a) - qAlpha(b)) >
           192;
  });
}

// The logical pixels of an image (at its pixel ratio) that any of its ink falls in.
QRegion InkRegion(const QImage& aImage)
{
  const double ratio = aImage.devicePixelRatio();
  const int width = int(std::ceil(aImage.width() / ratio));
  const int height = int(std::ceil(aImage.height() / ratio));
  QRegion region;
  for (int y = 0; y < height; ++y) {
    int runStart = -1;
    for (int x = 0; x <= width; ++x) {
      bool ink = false;
      for (int dy = int(y * ratio); x < width && !ink && dy < std::min(aImage.height(), int((y + 1) * ratio)); ++dy)
        for (int dx = int(x * ratio); !ink && dx < std::min(aImage.width(), int((x + 1) * ratio)); ++dx)
          ink = qAlpha(aImage.pixel(dx, dy)) > 0;
      if (ink && runStart < 0)
        runStart = x;
      if (!ink && runStart >= 0) {
        region += QRect(runStart, y, x - runStart, 1);
        runStart = -1;
      }
    }
  }
  return region;
}

bool IsControlWidget(const QWidget* aWidget)
{
  return qobject_cast<const QAbstractButton*>(aWidget) || aWidget->inherits("tCtrlBase");
}

// Which pixels of aWidget's own painting are marks (notes, clefs, bar lines, texts): those that
// differ plainly from its commonest colour (the paper), without the rows that a line crosses over
// most of the width (the stave lines, which the hint may cover). Summed over rectangles.
class tMarks
{
public:
  explicit tMarks(QWidget* aWidget)
  {
    QImage image(aWidget->size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
      return;
    image.fill(Qt::transparent);
    aWidget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const int w = image.width();
    const int h = image.height();
    QHash<QRgb, int> counts;
    for (int y = 0; y < h; y += 3)
      for (int x = 0; x < w; x += 3)
        ++counts[image.pixel(x, y)];
    QRgb paper = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
      if (it.value() > most) {
        most = it.value();
        paper = it.key();
      }
    const auto mark = [&](QRgb aPixel) {
      return qAlpha(aPixel) > 128 && std::abs(qRed(aPixel) - qRed(paper)) + std::abs(qGreen(aPixel) - qGreen(paper)) +
                                             std::abs(qBlue(aPixel) - qBlue(paper)) >
                                         120;
    };
    fSums.assign(size_t(w + 1) * size_t(h + 1), 0);
    fWidth = w;
    fHeight = h;
    std::vector<char> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      int count = 0;
      for (int x = 0; x < w; ++x) {
        row[size_t(x)] = mark(line[x]);
        count += row[size_t(x)];
      }
      const bool staveLine = count > w / 2;
      for (int x = 0; x < w; ++x)
        fSums[Index(x + 1, y + 1)] =
            (staveLine ? 0 : row[size_t(x)]) + fSums[Index(x, y + 1)] + fSums[Index(x + 1, y)] - fSums[Index(x, y)];
    }
  }
  // The marks in aRect (the widget's coordinates).
  int In(const QRect& aRect) const
  {
    const QRect r = aRect.intersected(QRect(0, 0, fWidth, fHeight));
    if (r.isEmpty())
      return 0;
    return fSums[Index(r.right() + 1, r.bottom() + 1)] - fSums[Index(r.left(), r.bottom() + 1)] -
           fSums[Index(r.right() + 1, r.top())] + fSums[Index(r.left(), r.top())];
  }

private:
  size_t Index(int aX, int aY) const { return size_t(aY) * size_t(fWidth + 1) + size_t(aX); }
  std::vector<int> fSums;
  int fWidth = 0;
  int fHeight = 0;
};
}  // namespace

// The options button stands in the main window's toolbar, above the screen, with the staff's zoom
// buttons right under it. The hint lives beside both, in the layer that holds the screen and the
// toolbar, right above the toolbar. Its arrow is drawn for the room there is: its tip on the icon
// the button draws, its stroke up the lane between the controls under the button and the screen's
// right edge (bending towards the icon at the top), turning at its foot to its tail, which starts
// at the text's right end; the question progress's cells, whose row it crosses, end short of it. The
// text stands as high as it can below those controls where the staff under it and under the arrow
// shows nothing but stave lines (no note, clef or bar line), clear of the "Start here" hint.
void tExerciseContentsForm::PlaceExOptionsHint()
{
  if (fPlacingExOptionsHint)
    return;
  fPlacingExOptionsHint = true;
  const auto done = qScopeGuard([this] { fPlacingExOptionsHint = false; });
  // 1. The parent: the nearest widget that holds the screen and the button.
  QWidget* target = fExOptionsHintTarget;
  if (target && target->window() != Layout_Main->window())
    target = nullptr;
  QWidget* parent = Layout_Main;
  if (target && !Layout_Main->isAncestorOf(target)) {
    parent = Layout_Main->parentWidget();
    while (parent && !parent->isAncestorOf(target))
      parent = parent->parentWidget();
    if (!parent)
      parent = Layout_Main;
  }
  if (Layout_ExOptionsHere->parentWidget() != parent) {
    const bool hidden = Layout_ExOptionsHere->isHidden();
    Layout_ExOptionsHere->setParent(parent);
    Layout_ExOptionsHere->setVisible(!hidden);
  }
  if (parent != Layout_Main) {
    // Right above the branch that holds the button (the toolbar), under the layers laid over it.
    QWidget* branch = target;
    while (branch->parentWidget() != parent)
      branch = branch->parentWidget();
    const QObjectList& siblings = parent->children();
    const qsizetype at = siblings.indexOf(branch);
    QWidget* above = nullptr;
    for (qsizetype i = at + 1; i < siblings.size() && !above; ++i)
      if (auto* w = qobject_cast<QWidget*>(siblings[i]); w && w != Layout_ExOptionsHere && !w->isWindow())
        above = w;
    if (above)
      Layout_ExOptionsHere->stackUnder(above);
    else
      Layout_ExOptionsHere->raise();
  }
  const auto rectIn = [parent](const QWidget* aWidget) {
    return QRect(aWidget->mapTo(parent, QPoint(0, 0)), aWidget->size());
  };
  const QRect screen = rectIn(Layout_Main);
  const QRect button = target ? rectIn(target) : QRect(screen.right() + 1 - 66, screen.top() - 40, 66, 38);
  const QRect staff = rectIn(Staff);

  // 2. The lane: right of the controls under the button, left of the screen's edge.
  const QRect column(button.left(), screen.top(), screen.right() + 1 - button.left(),
                     std::max(0, staff.bottom() + 1 - screen.top()));
  int laneLeft = button.left();
  int controlsBottom = screen.top();
  bool controlsUnder = false;
  for (QWidget* w : Layout_Main->findChildren<QWidget*>()) {
    if (!IsControlWidget(w) || !w->isVisibleTo(Layout_Main) || Layout_ExOptionsHere->isAncestorOf(w) ||
        Layout_InstructionsHere->isAncestorOf(w))
      continue;
    const QRect r = rectIn(w);
    if (!r.intersects(column))
      continue;
    controlsUnder = true;
    laneLeft = std::max(laneLeft, r.right() + 1);
    controlsBottom = std::max(controlsBottom, r.bottom() + 1);
  }
  const double right = screen.right() + 1;
  // The stroke keeps its gap to those controls, leaving the head the most room towards the edge.
  const double laneX = std::min(controlsUnder ? laneLeft + cOptionsHintGap + std::ceil(cOptionsArrowStroke / 2) - 0.5
                                              : button.right() + 1 - 17.5,
                                right - cOptionsHintGap - cOptionsArrowHeadHalf);
  // The tip: on the button's icon as the button draws it, at the icon's lower corner nearest the
  // lane (straight above the lane where the icon stands over it); without an icon, in the button's
  // lower part above the lane.
  QPointF tip(laneX, parent == Layout_Main ? screen.top() + 1 : button.bottom() + 1 - cOptionsTipIntoButton);
  if (const std::optional<QRectF> drawn = target && parent != Layout_Main ? DrawnSymbolIn(target) : std::nullopt) {
    const QRectF icon = drawn->translated(button.topLeft());
    tip = QPointF(std::clamp(laneX, icon.left() + cOptionsTipIntoIcon, icon.right() - cOptionsTipIntoIcon),
                  icon.bottom() - cOptionsTipIntoIcon);
  }
  // Beside the lane the arrow leaves it at 45 degrees, from the corner below the tip, for the tip.
  const double aside = tip.x() - laneX;
  const QPointF corner(laneX, tip.y() + std::abs(aside));
  const QPointF towards = aside == 0 ? QPointF(0, -1) : (tip - corner) / std::hypot(aside, aside);
  const QPointF across(-towards.y(), towards.x());
  // The head keeps the gap to the screen's right edge (its ink reaches its pen's half round its
  // corners).
  const double round = cOptionsArrowHeadRound / 2;
  double headHalf = cOptionsArrowHeadHalf;
  if (std::abs(across.x()) > 0.01) {
    const double room =
        right - cOptionsHintGap - tip.x() - round - std::max(0.0, -towards.x()) * (cOptionsArrowHeadLength - round);
    headHalf = std::clamp(room / std::abs(across.x()) + round, cOptionsArrowStroke, cOptionsArrowHeadHalf);
  }
  const double tipY = tip.y();
  const double footY = corner.y();

  // 3. The text: left of the tail, as high as the staff leaves room.
  Text_ExOptionsHere->adjustSize();
  const QSize text = Text_ExOptionsHere->size();
  const int textRight = int(laneX - cOptionsArrowTurn - 8);
  const int textLeft = textRight - text.width();
  std::vector<QRect> kept;
  if (Layout_InstructionsHere->isVisibleTo(Layout_Main))
    for (const QWidget* part :
         {static_cast<const QWidget*>(Text_InstructionsHere), static_cast<const QWidget*>(Image_Arrow)})
      kept.push_back(rectIn(part).adjusted(-cOptionsHintGap, -cOptionsHintGap, cOptionsHintGap, cOptionsHintGap));
  const tMarks marks(Staff);
  const int firstTop = std::max({controlsBottom + cOptionsHintGap, staff.top() + cOptionsHintGap,
                                 int(std::ceil(tipY)) + cOptionsArrowLeastRise - text.height() / 2,
                                 int(std::ceil(footY + cOptionsArrowTurn)) - text.height() / 2});
  const int lastTop = staff.bottom() + 1 - cOptionsHintGap - text.height();
  int textTop = firstTop;
  for (int top = firstTop; top <= lastTop; ++top) {
    // The text with its gap, the tail and the lane up to the controls.
    const QRect around(textLeft - cOptionsHintGap, top - cOptionsHintGap,
                       int(laneX + cOptionsArrowStroke) - textLeft + 2 * cOptionsHintGap,
                       text.height() + 2 * cOptionsHintGap);
    const QRect lane(int(laneX - cOptionsArrowStroke / 2) - cOptionsHintGap, controlsBottom,
                     int(cOptionsArrowStroke) + 2 * cOptionsHintGap, std::max(0, top - controlsBottom));
    if (marks.In(around.translated(-staff.topLeft())) == 0 && marks.In(lane.translated(-staff.topLeft())) == 0 &&
        std::none_of(kept.begin(), kept.end(), [&](const QRect& aKept) { return aKept.intersects(around); })) {
      textTop = top;
      break;
    }
  }
  const QRect textRect(QPoint(textLeft, textTop), text);

  // 4. The arrow: from the text's right end along its middle, turning up into the lane, up to the
  // tip (bending towards it where it stands beside the lane).
  const QPointF tail(textRect.right() + 1, textRect.center().y() + 0.5);
  const double turn = std::max(0.0, std::min({cOptionsArrowTurn, laneX - tail.x(), (tail.y() - footY) / 2}));
  QPainterPath stroke(tail);
  stroke.lineTo(laneX - turn, tail.y());
  stroke.quadTo(QPointF(laneX, tail.y()), QPointF(laneX, tail.y() - turn));
  const QPointF headBase = tip - towards * (cOptionsArrowHeadLength - 1);
  if (aside != 0) {
    const double bend = std::min(cOptionsArrowBend, std::hypot(headBase.x() - corner.x(), headBase.y() - corner.y()));
    stroke.lineTo(laneX, corner.y() + bend);
    stroke.quadTo(corner, corner + towards * bend);
  }
  stroke.lineTo(headBase);
  // The head with rounded corners, as the hints' picture has it: its ink begins at the tip.
  QPolygonF head;
  head << tip - towards * round << tip - towards * (cOptionsArrowHeadLength - round) + across * (headHalf - round)
       << tip - towards * (cOptionsArrowHeadLength - round) - across * (headHalf - round);
  QPainterPath headPath;
  headPath.addPolygon(head);
  headPath.closeSubpath();
  const QRectF inked =
      stroke.boundingRect()
          .adjusted(-cOptionsArrowStroke, -cOptionsArrowStroke, cOptionsArrowStroke, cOptionsArrowStroke)
          .united(head.boundingRect().adjusted(-cOptionsArrowHeadRound, -cOptionsArrowHeadRound, cOptionsArrowHeadRound,
                                               cOptionsArrowHeadRound));
  const QRect arrowBox = inked.toAlignedRect();
  const QRect whole = textRect.united(arrowBox);
  Layout_ExOptionsHere->setGeometry(whole);
  Text_ExOptionsHere->setGeometry(textRect.translated(-whole.topLeft()));
  Image_ExOptionsHere->setGeometry(arrowBox.translated(-whole.topLeft()));
  const double ratio = std::max(1.0, Layout_ExOptionsHere->devicePixelRatioF());
  QPixmap arrow((QSizeF(arrowBox.size()) * ratio).toSize());
  arrow.setDevicePixelRatio(ratio);
  arrow.fill(Qt::transparent);
  {
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-QPointF(arrowBox.topLeft()));
    painter.setPen(QPen(cHintArrowColour, cOptionsArrowStroke, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke);
    painter.setPen(QPen(cHintArrowColour, cOptionsArrowHeadRound, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(cHintArrowColour);
    painter.drawPath(headPath);
  }
  const QImage arrowImage = arrow.toImage();
  if (Image_ExOptionsHere->pixmap().toImage() != arrowImage)
    Image_ExOptionsHere->setPixmap(arrow);
  // Clicks outside the text and the arrow reach what lies under the hint (the zoom buttons).
  const QRegion arrowInk = InkRegion(arrowImage).translated(arrowBox.topLeft());
  const QRegion mask = (QRegion(textRect) + arrowInk).translated(-whole.topLeft());
  if (Layout_ExOptionsHere->mask() != mask)
    Layout_ExOptionsHere->setMask(mask);

  // 5. The question progress's cells end short of the arrow, by the gap, while the hint shows: the
  // arrow crosses the strip's row on its way up to the toolbar.
  int progressRight = kvExerciseContents::cQuestionProgressSideMargin;
  if (!Layout_ExOptionsHere->isHidden() && QuestionProgress->isVisibleTo(Layout_Main)) {
    const QRect strip = rectIn(QuestionProgress);
    const QRegion crossing = arrowInk & QRegion(strip);
    if (!crossing.isEmpty())
      progressRight = std::max(progressRight, strip.right() + 1 - (crossing.boundingRect().left() - cOptionsHintGap));
  }
  if (QMargins margins = QuestionProgress->contentsMargins(); margins.right() != progressRight) {
    margins.setRight(progressRight);
    QuestionProgress->setContentsMargins(margins);
    QuestionProgress->FullRepaint();
  }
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
