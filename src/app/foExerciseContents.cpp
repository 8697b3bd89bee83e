#include "app/foExerciseContents.h"

#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlImitationBars.h"
#include "controls/uCtrlMicrophone.h"
#include "controls/uCtrlQuestionProgress.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uInstBase.h"
#include "input/uInstButtons.h"
#include "input/uInstExternal.h"
#include "input/uInstGuitar.h"
#include "input/uInstNoteNames.h"
#include "input/uInstPiano.h"
#include "input/uInstSolfege.h"
#include "notation/uInstStaff.h"

#include <QAction>
#include <QEvent>

#include <algorithm>
#include <exception>

namespace {

using enum tVisibleElement;
using enum tScreenElementOption;

// Runs aAction; an exception is reported at aLocation and goes no further (Qt handlers).
template <typename F>
void Guarded(const char* aLocation, F&& aAction)
{
  try {
    aAction();
  } catch (const std::exception& e) {
    kvWarnInternal(QStringLiteral("%1: %2").arg(QLatin1String(aLocation), QString::fromUtf8(e.what())));
  } catch (...) {
    kvWarnInternal(QStringLiteral("%1: unknown exception").arg(QLatin1String(aLocation)));
  }
}

}  // namespace

tExerciseContentsForm::tExerciseContentsForm(QWidget* aParent) : QWidget(aParent)
{
  Layout_Main = new QWidget(this);
  Layout_Main->setObjectName(QStringLiteral("Layout_Main"));
  Layout_Main->installEventFilter(this);
  CtrlBackground = new tCtrlBackground(Layout_Main);

  Staff = new tInstStaff(Layout_Main);
  ChordQuality = new tInstChordQuality(Layout_Main);
  Guitar = new tInstGuitar(Layout_Main);
  Guitar->SetMargins(QMarginsF(0, 10, 0, 10));
  Piano = new tInstPiano(Layout_Main);
  MultipleChoice = new tInstMultipleChoice(Layout_Main);
  SolfegeKeyboard = new tInstSolfege(Layout_Main);
  InstToneNames = new tInstToneNames(Layout_Main);
  InstToneLadder = new tInstToneLadder(Layout_Main);
  ControlButtons = new tCtrlBtnHost(Layout_Main);
  ControlButtons->SetMargins(QMarginsF(20, 16, 20, 0));
  ControlButtons->resize(ControlButtons->width(), 112);
  CtrlImitationBars = new tCtrlImitationBars(Layout_Main);
  CtrlImitationBars->SetMargins(QMarginsF(22, 0, 22, 0));
  CtrlClap = new tCtrlClap(Layout_Main);
  CtrlMicrophone = new tCtrlMicrophone(Layout_Main);
  QuestionProgress = new tCtrlQuestionProgress(Layout_Main);
  QuestionProgress->setContentsMargins(8, 1, 8, 2);
  QuestionProgress->resize(QuestionProgress->width(), 10);
  QuestionMark = new tCtrlImage(Layout_Main);
  QuestionMark->setContentsMargins(0, 20, 0, 20);

  AudioInput = new tInstAudioInput(this);
  AudioInput->hide();
  MidiInput = new tInstMidiInput(this);
  MidiInput->SetOneNoteInput(true);
  MidiInput->hide();

  Action_PlayTonic = new QAction(this);
  Action_PlayTonic->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  Action_Undo = new QAction(this);
  Action_Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));

  // The elements in list order; the instruments first.
  fScreenElements = std::make_unique<tScreenElements>();
  const tScreenElementOptions space{seoAllowSpaceAbove, seoAllowSpaceBelow};
  const tScreenElementOptions autoSpace{seoAutoAdjustHeight, seoAllowSpaceAbove, seoAllowSpaceBelow};
  auto inst = [this](tVisibleElement aType, tInstBase* aInst, tScreenElementOptions aOptions) {
    fScreenElements->Add(std::make_unique<tInstScreenElement>(aType, aInst, aOptions));
  };
  auto ctrl = [this](tVisibleElement aType, QWidget* aControl, tScreenElementOptions aOptions) {
    fScreenElements->Add(std::make_unique<tScreenElement>(aType, aControl, aOptions));
  };
  inst(ewStaff, Staff, autoSpace);
  inst(ewChordQuality, ChordQuality, space);
  inst(ewGuitar, Guitar, autoSpace);
  inst(ewPiano, Piano, autoSpace + tScreenElementOptions{seoHorizCenter});
  inst(ewMultipleChoice, MultipleChoice, space);
  inst(ewSolfege, SolfegeKeyboard, space);
  inst(ewInstToneNames, InstToneNames, autoSpace);
  inst(ewInstToneLadder, InstToneLadder, autoSpace);
  ctrl(ewControlButtons, ControlButtons, {});
  ctrl(ewBarLights, CtrlImitationBars, {seoAllowSpaceAbove});
  ctrl(ewClap, CtrlClap, {seoCanReduceFixedHeight});
  ctrl(ewMicrophone, CtrlMicrophone, {seoCanReduceFixedHeight});
  ctrl(ewQuestionProgress, QuestionProgress, {seoAllowSpaceBelow});
  ctrl(ewQuestionMark, QuestionMark, space);
  fScreenElements->SetScreenSizeAdaption(tScreenSizeAdaption::ssaNormal);
  fScreenElements->OnGetGuiState = [this] { return SelectedGuiState(); };

  // Tab moves between the screen's elements.
  auto tab = [this](tVisibleElement aFrom, bool aForward, int aIndex) {
    Guarded("tExerciseContentsForm.DoMainTabAction",
            [&] { fScreenElements->DoMainTabAction(aFrom, aForward, aIndex); });
  };
  ControlButtons->SetOnTabAction(tab);
  CtrlClap->SetOnTabAction(tab);

  fScreenElements->UpdateVisible({});
  if (KorKernel && KorKernel->Exercises())
    KorKernel->Exercises()->SetOnExcGuiPropertyChanged(
        [this](tExcGuiProperties* aSender, tExcGuiProperty aProperty) { DoExcGuiPropertyChanged(aSender, aProperty); });
  SetExerciseScreen(this);
  const QString caller = QStringLiteral("tExerciseContentsForm.FormCreate");
  gProgStr.AddNotifyMeOnLoad(this, &tExerciseContentsForm::LoadLanguage, caller);
  tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tExerciseContentsForm::UpdateFromUserSettings), caller);
}

tExerciseContentsForm::~tExerciseContentsForm()
{
  if (ExerciseScreen() == this)
    SetExerciseScreen(nullptr);
  if (KorKernel && KorKernel->Exercises())
    KorKernel->Exercises()->SetOnExcGuiPropertyChanged({});
  // Both listeners go: a later login or preferences change must not reach a freed form.
  gProgStr.RemoveNotify(this, &tExerciseContentsForm::LoadLanguage);
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tExerciseContentsForm::UpdateFromUserSettings));
  Layout_Main->removeEventFilter(this);
}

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
      case egpUpdateWorkarea:
      case egpTempGroupVisible:
        if (auto* state = dynamic_cast<tExGuiState*>(aSender))
          ApplyVisibleInstruments(*state);
        break;
      case egpInitialHintsVisible: break;  // the instruction hints are not part of this screen yet
      case egpSetButtonFocus: SetButtonFocus(integer()); break;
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
      case egpThumpsUpDown: ControlButtons->SetThumbsUpDown(integer()); break;
      case egpStarRating: ControlButtons->SetStarRating(integer()); break;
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
      case egpStaffAutoZoom2rows: Staff->AutoZoom2rows(); break;
      case egpStaffPlayCursorEnabled:
        Staff->SetPlayCursorEnabled(boolean());
        Staff->SetPlayCursorEnabledClick(false);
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
      // Staff operations that come with the staff's scrolling and zoom.
      case egpStaffScrollToStart:
      case egpStaffAutoZoomBars:
      case egpStaffResetPlayCursor:
      case egpStaffSelectedItemMode:
      case egpStaffRecalculateAll: break;
      default:
        kvWarnInternal(QStringLiteral("tExerciseContentsForm.DoExcGuiPropertyChanged: unsupported value of Property:%1")
                           .arg(ExcGuiPropertyName(aProperty)));
        break;
    }
  });
}

void tExerciseContentsForm::SetButtonFocus(int aIndex)
{
  QWidget* focused = window() ? window()->focusWidget() : nullptr;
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

void tExerciseContentsForm::LoadLanguage(tSender)
{
  CtrlImitationBars->SetStrTonality(gProgStr[819]);
  CtrlImitationBars->SetStrFirstTone(gProgStr[762]);
  CtrlImitationBars->SetStrCountIn(gProgStr[821]);
  CtrlImitationBars->SetStrBarNumber(gProgStr[822]);
  CtrlImitationBars->SetStrToneNumber(gProgStr[1111]);
  CtrlImitationBars->SetStrBarCount(gProgStr[1128]);
  CtrlImitationBars->SetStrToneCount(gProgStr[1126]);
  Action_PlayTonic->setText(gProgStr[1935]);
  Action_Undo->setText(gProgStr[208]);
  ChordQuality->SetCaption(gProgStr[2013]);
  MultipleChoice->SetCaption(gProgStr[3782]);
  SolfegeKeyboard->SetCaption(gProgStr[3786]);
  InstToneNames->SetCaption(gProgStr[3788]);
  InstToneLadder->SetCaption(gProgStr[3789]);
}

void tExerciseContentsForm::UpdateFromUserSettings(tSender, tGUINotifyEventType aEventType)
{
  if (aEventType != tGUINotifyEventType::gnyAfterUserLogin && aEventType != tGUINotifyEventType::gnyPreferencesChanged)
    return;
  Guarded("tExerciseContentsForm.UpdateFromUserSettings", [this] {
    UpdateFromSettings();
    if (tExGuiState* state = SelectedGuiState())
      ApplyVisibleInstruments(*state);
  });
}

tExGuiState* tExerciseContentsForm::SelectedGuiState() const
{
  if (fGuiStateOverride)
    return fGuiStateOverride;
  tExcBase* exercise = KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
  return exercise ? &exercise->GUIState() : nullptr;
}

void tExerciseContentsForm::ApplyVisibleInstruments(const tExGuiState& aState)
{
  Layout_Main->setUpdatesEnabled(false);
  fScreenElements->UpdateVisible(aState.VisibleElements());
  fScreenElements->SetWorkArea(QRectF(Layout_Main->rect()));
  fScreenElements->UpdateAll(aState);
  Layout_Main->setUpdatesEnabled(true);
  Layout_Main->update();
}

bool tExerciseContentsForm::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == Layout_Main && aEvent->type() == QEvent::Resize)
    Guarded("tExerciseContentsForm.Layout_MainResize", [this] { Layout_MainResize(); });
  return QWidget::eventFilter(aWatched, aEvent);
}

void tExerciseContentsForm::Layout_MainResize()
{
  CtrlBackground->SetBounds(0, 0, Layout_Main->width(), Layout_Main->height());
  CtrlBackground->lower();
  fScreenElements->SetWorkArea(QRectF(Layout_Main->rect()));
  if (tExGuiState* state = SelectedGuiState())
    fScreenElements->UpdateAll(*state);
}

void tExerciseContentsForm::SetActionPlayTonicVisible(bool aVisible)
{
  Action_PlayTonic->setVisible(aVisible);
}

void tExerciseContentsForm::SetActionUndoVisible(bool aVisible, bool aEnabled)
{
  Action_Undo->setVisible(aVisible);
  Action_Undo->setEnabled(aEnabled);
}

void tExerciseContentsForm::SetLayoutMainVisible(bool aVisible)
{
  Layout_Main->setVisible(aVisible);
}

void tExerciseContentsForm::AudioInData(const tArrayOfPitchData& aPitchList)
{
  AudioInput->AudioInData(aPitchList);
}

void tExerciseContentsForm::MidiInData(tMidiData aMidiData)
{
  if (fMidiInputEnabled)
    MidiInput->MidiInData(aMidiData);
}

void tExerciseContentsForm::SetMidiInputEnabled(bool aEnabled)
{
  fMidiInputEnabled = aEnabled;
}

void tExerciseContentsForm::MicrophoneDoClapDetected()
{
  CtrlMicrophone->DoClapDetected(this);
}

void tExerciseContentsForm::SetMicrophoneClapMode(bool aClapMode)
{
  CtrlMicrophone->SetClapInputMode(aClapMode);
}

void tExerciseContentsForm::SetMicrophoneLocked(bool aLocked)
{
  CtrlMicrophone->SetMicrophoneLocked(aLocked);
}

void tExerciseContentsForm::ExecuteControlButton(int aIndex)
{
  if (QAction* action = ControlButtons->GetButtonAction(aIndex))
    action->trigger();
}

void tExerciseContentsForm::StopPlaying()
{
  ControlButtons->StopPlaying();
}

bool tExerciseContentsForm::ClapPadVisible() const
{
  return CtrlClap && CtrlClap->isVisible();
}
