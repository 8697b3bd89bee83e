/*
 * Builds the exercise screen. The constructor creates the instruments, control widgets, hidden
 * audio and MIDI inputs, two actions and the input managers. It then runs CreateArtwork, which
 * gives them pictures and settings, and FormCreate, which registers them as screen elements and
 * wires callbacks between widgets, managers and the exercise list. Both steps run through Guarded,
 * so an exception in one is reported and the other still runs. The event filter keeps the
 * background, the two first-use hints and the staff's room in step with resizes, shows, hides and
 * repaints. FormDestroy, called from the destructor, unhooks the outside callbacks it set and
 * frees toolbar, managers and screen elements in a fixed order.
 */
#include "app/foExerciseContents.h"

#include "app/foExerciseContents_Internal.h"
#include "app/uExerciseScreenArtwork.h"
#include "controls/dmStyling.h"
#include "controls/uCtrlBase.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlImitationBars.h"
#include "controls/uCtrlMicrophone.h"
#include "controls/uCtrlQuestionProgress.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uHelpHints.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uFontNames.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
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
#include "sound/uAudioInput.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <optional>

// Static and shared by all forms: when set, it runs at the very end of each FormCreate.
std::function<void()> tExerciseContentsForm::fOnProjectFileAfterCreate;

namespace {

using enum tVisibleElement;
using enum tScreenElementOption;

// The control-button bar's own help topic (the bar supplies it with its others).
constexpr int32_t cCtrlBtnBarHelpTopic = 6690;

// A layout that reports clicks (the first-use hints).
class tClickLayout : public QWidget
{
public:
  using QWidget::QWidget;
  std::function<void()> OnClick;

protected:
  void mouseReleaseEvent(QMouseEvent* aEvent) override
  {
    QWidget::mouseReleaseEvent(aEvent);
    // The base handling runs first, and then the hook, if one is set.
    if (OnClick)
      OnClick();
  }
};

}  // namespace

namespace kvExerciseContents {

// Runs aAction and keeps any exception from escaping. A std::exception goes to OSShowException
// together with aLocation. Anything else only produces an internal warning, since it has no
// message. The constructor, the event filter and the tab handler wrap their steps in this, so a
// throwing step leaves the form running.
void Guarded(const char* aLocation, const std::function<void()>& aAction)
{
  try {
    aAction();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QLatin1String(aLocation), e);
  } catch (...) {
    kvWarnInternal(QStringLiteral("%1: unknown exception").arg(QLatin1String(aLocation)));
  }
}

// Finds the tip of the arrow picture in aLabel's coordinates. It scans rows from the top, or from
// the bottom when aDown is set, and stops at the first row holding a pixel with alpha above 128.
// It returns the mean x of those pixels plus half a pixel, offset by where the label's alignment
// puts the picture. Example: opaque pixels at x 10 to 14 in row 0 of a ratio-1 image sum to 60
// over 5 pixels, giving x 12.5. An empty or fully transparent pixmap gives nullopt.
std::optional<QPointF> ArrowTipIn(const QLabel* aLabel, bool aDown)
{
  // Converting to ARGB32 lets qAlpha read a real alpha value whatever format the pixmap had.
  const QImage image = aLabel->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  if (image.isNull())
    return std::nullopt;
  // Image pixels are device pixels, so each position found is divided by this ratio to get logical
  // label units.
  const double ratio = image.devicePixelRatio();
  for (int i = 0; i < image.height(); ++i) {
    const int y = aDown ? image.height() - 1 - i : i;
    int sum = 0, count = 0;
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 128) {
        sum += x;
        ++count;
      }
    if (count == 0)
      continue;
    // Aligns the picture's logical size inside contentsRect the way the label aligns it, which
    // gives the picture's top-left in label coordinates.
    const QRect placed = QStyle::alignedRect(aLabel->layoutDirection(), aLabel->alignment(),
                                             (QSizeF(image.size()) / ratio).toSize(), aLabel->contentsRect());
    // For a downward arrow, y + 1 puts the tip at the bottom edge of the lowest opaque row rather
    // than at its top.
    return QPointF(placed.topLeft()) + QPointF((sum / double(count) + 0.5), aDown ? y + 1 : y) / ratio;
  }
  return std::nullopt;
}

}  // namespace kvExerciseContents

using kvExerciseContents::Guarded;

tExerciseContentsForm::tExerciseContentsForm(QWidget* aParent) : QWidget(aParent)
{
  // The components, as the form's resource describes them.
  Layout_Main = new QWidget(this);
  Layout_Main->setObjectName(QStringLiteral("Layout_Main"));
  // Resizes of Layout_Main go through eventFilter, which re-lays out the background, the options
  // hint and the elements.
  Layout_Main->installEventFilter(this);
  CtrlBackground = new tCtrlBackground(Layout_Main);

  Staff = new tInstStaff(Layout_Main);
  // The staff's paints go through eventFilter, which re-places the options hint and may give the
  // staff more room.
  Staff->installEventFilter(this);
  ChordQuality = new tInstChordQuality(Layout_Main);
  Guitar = new tInstGuitar(Layout_Main);
  Guitar->SetMargins(QMarginsF(0, 10, 0, 10));
  Piano = new tInstPiano(Layout_Main);
  MultipleChoice = new tInstMultipleChoice(Layout_Main);
  SolfegeKeyboard = new tInstSolfege(Layout_Main);
  InstToneNames = new tInstToneNames(Layout_Main);
  InstToneLadder = new tInstToneLadder(Layout_Main);
  ControlButtons = new tCtrlBtnHost(Layout_Main);
  ControlButtons->ButtonTextSettings().Assign(GetDataModuleStyling().SBTextSettings_CtrlBtnHost);
  // The buttons' faces and captions stand as far from the bar's top edge as from its bottom one
  // (the button pictures leave about 4 rows clear above the face, the caption ends about 2 above
  // the button's foot): a top margin of 16 left 20 above them and 9 below.
  ControlButtons->SetMargins(QMarginsF(20, 10, 20, 0));
  // Only the height is fixed here, at 112; the width stays as it was.
  ControlButtons->resize(ControlButtons->width(), 112);
  CtrlImitationBars = new tCtrlImitationBars(Layout_Main);
  CtrlImitationBars->SetMargins(QMarginsF(22, 0, 22, 0));
  CtrlClap = new tCtrlClap(Layout_Main);
  CtrlMicrophone = new tCtrlMicrophone(Layout_Main);
  QuestionProgress = new tCtrlQuestionProgress(Layout_Main);
  QuestionProgress->setContentsMargins(kvExerciseContents::cQuestionProgressSideMargin, 1,
                                       kvExerciseContents::cQuestionProgressSideMargin, 2);
  // Height 10, of which the contents margins take 1 row above and 2 below.
  QuestionProgress->resize(QuestionProgress->width(), 10);
  QuestionMark = new tCtrlImage(Layout_Main);
  QuestionMark->setContentsMargins(0, 20, 0, 20);
  Label_info2 = new QLabel(Layout_Main);
  Label_info2->hide();
  // Must come after ControlButtons exists, because CreateHints installs the form's event filter on
  // it.
  CreateHints();

  // The audio and MIDI inputs are children of the form rather than of Layout_Main, and they stay
  // hidden. They receive data through AudioInData and MidiInData.
  AudioInput = new tInstAudioInput(this);
  AudioInput->SetInsertTime(2000);
  AudioInput->hide();
  MidiInput = new tInstMidiInput(this);
  MidiInput->SetInsertTime(2000);
  MidiInput->SetOneNoteInput(true);
  MidiInput->hide();

  Action_PlayTonic = new QAction(this);
  Action_PlayTonic->setObjectName(QStringLiteral("Action_PlayTonic"));
  Action_PlayTonic->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  Action_Undo = new QAction(this);
  Action_Undo->setObjectName(QStringLiteral("Action_Undo"));
  Action_Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));

  // The managers exist before CreateArtwork and FormCreate, which hand them to the instruments and
  // hook up their callbacks.
  fMngrPitch = std::make_unique<tMngrPitch>();
  fMngrClap = std::make_unique<tMngrClap>();
  fMngrBase = std::make_unique<tMngrBase>();
  fMngrTimedChordProg = std::make_unique<tMngrTimedChordProg>();
  fMngrTimedChordProg->SetToneInsertion(tToneInsertion::tiNone);
  fMngrUntimedCursor = std::make_unique<tMngrUntimedCursor>();
  fMngrUntimedCursor->SetToneInsertion(tToneInsertion::tiNone);
  fMngrTimedCursor = std::make_unique<tMngrTimedCursor>();
  fMngrTimedCursor->SetToneInsertion(tToneInsertion::tiNone);
  fMngrRhythmCorrection = std::make_unique<tMngrRhythmCorrection>();

  // Each step is guarded separately, so a failure in CreateArtwork does not stop FormCreate from
  // wiring the form.
  Guarded("tExerciseContentsForm.Create", [this] { CreateArtwork(); });
  Guarded("tExerciseContentsForm.FormCreate", [this] { FormCreate(); });
}

tExerciseContentsForm::~tExerciseContentsForm()
{
  // Runs before the QWidget base destructor deletes the child widgets, so every widget pointer
  // that FormDestroy touches is still valid.
  FormDestroy();
}

// The instruments' settings and looks, and every picture from the program's assets.
void tExerciseContentsForm::CreateArtwork()
{
  tAssetContainer noAssets;
  // Without a global asset container, an empty local one is used instead, so the rest of this
  // method runs the same way without assets.
  tAssetContainer& assets = gAssetContainer ? *gAssetContainer : noAssets;
  const tExerciseScreenImages sets = CreateExerciseScreenImages(this, assets);
  ButtonImages = sets.ButtonImages;
  ButtonBackground = sets.ButtonBackground;
  BackgroundImage = sets.BackgroundImage;
  ToneImages = sets.ToneImages;
  GuitarImages = sets.GuitarImages;
  GuitarImages2 = sets.GuitarImages2;
  PianoImages = sets.PianoImages;
  StaffImages = sets.StaffImages;

  TDataModule_Styling& styling = GetDataModuleStyling();
  CtrlBackground->SetBackground(BackgroundImage);
  // The staff, piano, guitar and solfege keyboard share the untimed-cursor manager. The
  // chord-quality buttons get the timed chord-progression manager.
  Staff->SetInstrumentManager(fMngrUntimedCursor.get());
  Staff->SetFrames(StaffImages);
  Staff->SetToneImages(ToneImages);
  Staff->SetZoom(100);
  Piano->SetInstrumentManager(fMngrUntimedCursor.get());
  Piano->SetFrames(PianoImages);
  Piano->SetToneImages(ToneImages);
  Piano->SetOptions({tPianoOption::poShowKeyHole, tPianoOption::poShowToneName});
  Guitar->SetInstrumentManager(fMngrUntimedCursor.get());
  Guitar->SetFrames(GuitarImages);
  Guitar->SetToneImages(ToneImages);
  Guitar->SetFretCount(12);
  Guitar->SetFretRightSpace(8);
  Guitar->SetFretWidthMaximum(120);
  Guitar->SetFretWidthMinimum(108);
  Guitar->SetNutLeft(45);
  Guitar->SetOptions({tGuitarOption::gtShowFrets, tGuitarOption::gtShowDotInlays});
  Guitar->SetFretBoardHeight(120);
  SolfegeKeyboard->SetInstrumentManager(fMngrUntimedCursor.get());
  SolfegeKeyboard->SetMargins(QMarginsF(20, 0, 20, 0));
  SolfegeKeyboard->SetFrameThickness(3);
  SolfegeKeyboard->SetButtonLayoutHost(&styling.SkinBtnHost_ExerciseContents_Purple);
  // MultipleChoice and ChordQuality get identical button margins, spacing, frame and button layout
  // host.
  for (tInstButton* buttons : std::initializer_list<tInstButton*>{MultipleChoice, ChordQuality}) {
    buttons->SetMargins(QMarginsF(20, 20, 20, 20));
    buttons->SetButtonBorderSpacing(10);
    buttons->SetFrameThickness(3);
    buttons->SetButtonLayoutHost(&styling.SkinBtnHost_ExerciseContents_MultipleChoice);
  }
  ChordQuality->SetInstrumentManager(fMngrTimedChordProg.get());
  for (tInstBase* text : std::initializer_list<tInstBase*>{InstToneNames, InstToneLadder}) {
    text->SetFrames(ButtonImages);
    text->SetBackgroundInterior(ButtonBackground);
    text->SetToneImages(ToneImages);
  }
  // Loaded is called only after each instrument's settings and pictures above are in place.
  for (tInstBase* inst : std::initializer_list<tInstBase*>{Staff, Piano, Guitar, SolfegeKeyboard, MultipleChoice,
                                                           ChordQuality, InstToneNames, InstToneLadder})
    inst->Loaded();

  auto bitmap = [&assets](const char* aId) -> const QImage& { return assets.GetBitmap(QLatin1String(aId)); };
  ControlButtons->SetImageBackGround(bitmap(cCtrlBtnBackgroundId));
  ControlButtons->SetImageSilentMode(bitmap(cCtrlBtnSilentModeId));
  // Sets one image per tCtrlBtnImageKind, by ordinal. cCtrlBtnImageIds needs at least EnumCount
  // entries, in the enum's order.
  for (int kind = 0; kind < EnumCount<tCtrlBtnImageKind>(); ++kind)
    ControlButtons->SetImage(EnumFromOrd<tCtrlBtnImageKind>(kind), bitmap(cCtrlBtnImageIds[size_t(kind)]));
  CtrlClap->SetImageClapDown(bitmap(cCtrlClapDownId));
  CtrlClap->SetImageClapUp(bitmap(cCtrlClapUpId));
  CtrlClap->SetImageClapIsAudible(bitmap(cCtrlClapIsAudibleId));
  CtrlImitationBars->SetImageIconAnswer(bitmap(cImitBarsIconAnswerId));
  CtrlImitationBars->SetImageIconCountIn(bitmap(cImitBarsIconCountInId));
  CtrlImitationBars->SetImageIconQuestion(bitmap(cImitBarsIconQuestionId));
  CtrlImitationBars->SetImageIconTonality(bitmap(cImitBarsIconTonalityId));
  CtrlMicrophone->SetImageActive(bitmap(cMicActiveId));
  CtrlMicrophone->SetImageActiveSmall(bitmap(cMicActiveSmallId));
  CtrlMicrophone->SetImageBackground(bitmap(cMicBackgroundId));
  CtrlMicrophone->SetImagePassive(bitmap(cMicPassiveId));
  CtrlMicrophone->SetImagePassiveSmall(bitmap(cMicPassiveSmallId));
  QuestionMark->SetImage(bitmap(cQuestionMarkId));
}

// The two first-use hints: a text with an arrow towards the control buttons, and one towards the
// exercise options (top right). The hints lie over whatever the exercise shows there (the staff,
// the imitation bars' captions), so their texts carry a dark backdrop of their own, opaque: staff
// lines showing through ran across the letters.
void tExerciseContentsForm::CreateHints()
{
  // Static, so the style string is built only once and both hint texts share it.
  static const QString cHintTextStyle =
      QStringLiteral("color: #F58934; background-color: #222222; border-radius: 8px; padding: 2px 10px;");
  auto* instructions = new tClickLayout(Layout_Main);
  instructions->setObjectName(QStringLiteral("Layout_InstructionsHere"));
  // A click on either hint calls the same handler, which hides both.
  instructions->OnClick = [this] { Layout_InstructionsHereClick(); };
  Layout_InstructionsHere = instructions;
  Text_InstructionsHere = new QLabel(instructions);
  Text_InstructionsHere->setObjectName(QStringLiteral("Text_InstructionsHere"));
  Text_InstructionsHere->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Text_InstructionsHere->setStyleSheet(cHintTextStyle);
  Image_Arrow = new QLabel(instructions);
  Image_Arrow->setObjectName(QStringLiteral("Image_Arrow"));
  auto* row = new QHBoxLayout(instructions);
  row->setContentsMargins(0, 0, 0, 0);
  // The arrow sits at the bottom of the row, and the text takes the stretch beside it.
  row->addWidget(Image_Arrow, 0, Qt::AlignBottom);
  // Beside the arrow's tail, at its top: the backdrop hugs the text.
  row->addWidget(Text_InstructionsHere, 1, Qt::AlignTop);

  auto* options = new tClickLayout(Layout_Main);
  options->setObjectName(QStringLiteral("Layout_ExOptionsHere"));
  options->OnClick = [this] { Layout_InstructionsHereClick(); };
  Layout_ExOptionsHere = options;
  Text_ExOptionsHere = new QLabel(options);
  Text_ExOptionsHere->setObjectName(QStringLiteral("Text_ExOptionsHere"));
  // Left of the arrow's tail; PlaceExOptionsHint lays the text and the arrow out (the arrow is
  // drawn for the room it runs through).
  Text_ExOptionsHere->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Text_ExOptionsHere->setStyleSheet(cHintTextStyle);
  Image_ExOptionsHere = new QLabel(options);
  Image_ExOptionsHere->setObjectName(QStringLiteral("Image_ExOptionsHere"));
  // Both hints start hidden; the event filters below re-place each one when it is shown.
  Layout_InstructionsHere->hide();
  Layout_ExOptionsHere->hide();
  // A hint placed while hidden had its arrow where its layout had not put it yet: each hint is
  // aimed again when it comes into view, and the instructions' when the control buttons move.
  Layout_InstructionsHere->installEventFilter(this);
  Layout_ExOptionsHere->installEventFilter(this);
  ControlButtons->installEventFilter(this);
}

void tExerciseContentsForm::FormCreate()
{
  // 1. The hints' arrow.
  fLastShowFocusEffect = true;
  QImage arrow;
  // If the resource fails to load, Image_Arrow keeps no pixmap.
  if (OSLoadBitmapFromResource(arrow, QString::fromLatin1(cArrowCurveOrangeResource))) {
    Image_Arrow->setPixmap(QPixmap::fromImage(arrow));
  }

  // 2.-3. The screen elements in list order, the instruments first.
  fScreenElements = std::make_unique<tScreenElements>();
  const tScreenElementOptions space{seoAllowSpaceAbove, seoAllowSpaceBelow};
  // autoSpace adds seoAutoAdjustHeight to the two spacing options that space holds.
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
  // Only the piano gets horizontal centring on top of autoSpace.
  inst(ewPiano, Piano, autoSpace + tScreenElementOptions{seoHorizCenter});
  inst(ewMultipleChoice, MultipleChoice, space);
  inst(ewSolfege, SolfegeKeyboard, space);
  inst(ewInstToneNames, InstToneNames, autoSpace);
  inst(ewInstToneLadder, InstToneLadder, autoSpace);
  ctrl(ewControlButtons, ControlButtons, {});
  ctrl(ewBarLights, CtrlImitationBars, {seoAllowSpaceAbove});
  // Of all the elements, only the clap pad and the microphone get seoCanReduceFixedHeight.
  ctrl(ewClap, CtrlClap, {seoCanReduceFixedHeight});
  ctrl(ewMicrophone, CtrlMicrophone, {seoCanReduceFixedHeight});
  ctrl(ewQuestionProgress, QuestionProgress, {seoAllowSpaceBelow});
  ctrl(ewQuestionMark, QuestionMark, space);
  fScreenElements->SetScreenSizeAdaption(OSGetScreenSizeAdaption());
  fScreenElements->OnGetGuiState = [this] { return SelectedGuiState(); };
  fScreenElements->UpdateVisible({});

  // 4. The note toolbar on the staff.
  fVMNoteToolbar = std::make_unique<tVMNoteToolbar>();
  // The toolbar takes a pointer to fVMNoteToolbar, so the model is created first. FormDestroy
  // frees the toolbar before the model for the same reason.
  fNoteToolbar = std::make_unique<tNoteToolbar>(Staff, &GetDataModuleStyling().SkinBtnHost_ExerciseContents_NoteToolbar,
                                                fVMNoteToolbar.get());

  // 5. The safe side margin.
  ScreenMetrics.CallSafeAreaChanged([this](tSender) {
    const int margin = ScreenMetrics.GetSafeSideMargin();
    // A margin of zero or less leaves the previously set margins unchanged.
    if (margin > 0) {
      fScreenElements->SetSafeSideMargin(margin);
      fNoteToolbar->SetSafeSideMargin(margin);
    }
  });

  // 6. Tab moves between the screen's elements.
  auto tab = [this](tVisibleElement aFrom, bool aForward, int aIndex) {
    // Capturing by reference is fine here, because Guarded calls the action at once, while aFrom,
    // aForward and aIndex still live.
    Guarded("tExerciseContentsForm.DoMainTabAction",
            [&] { fScreenElements->DoMainTabAction(aFrom, aForward, aIndex); });
  };
  ControlButtons->SetOnTabAction(tab);
  SolfegeKeyboard->OnTabAction = tab;
  ChordQuality->OnTabAction = tab;
  MultipleChoice->OnTabAction = tab;
  CtrlClap->SetOnTabAction(tab);

  // 7. Clapping.
  fMngrClap->SetOnClapReceived([this](bool aClapDown) { CtrlClap->Clap(aClapDown); });
  CtrlClap->SetOnClapDown(
      [this](tSender aSender, tAnswerInputMethod aInputType) { fMngrClap->DoClapDown(aSender, aInputType); });
  CtrlClap->SetOnClapUp(
      [this](tSender aSender, tAnswerInputMethod aInputType) { fMngrClap->DoClapUp(aSender, aInputType); });
  CtrlClap->SetOnClapIsAudibleChanged(
      [this](tSender aSender, bool aValue) { DoClapIsAudibleChanged(aSender, aValue); });

  // 8. Singing: the microphone icon shows a sounding pitch and the level.
  auto pitchSounding = [this](tSender aSender, bool aSoundIsOn) {
    CtrlMicrophone->DoSoundOnChanged(aSender, aSoundIsOn);
  };
  // The pitch manager and the audio input instrument both report sounding through this one
  // microphone handler.
  fMngrPitch->SetOnPitchSounding(pitchSounding);
  AudioInput->OnPitchSounding = pitchSounding;
  // Without a global audio input, no peak-meter hook is set, so the microphone gets no level
  // values.
  if (gAudioInput)
    gAudioInput->fOnPeakMeter1 = [this](tSender aSender, int32_t aValue) {
      CtrlMicrophone->DoPeakValueChanged(aSender, aValue);
    };
  OnAudioRecordingEnabled = [](QObject* aSender) {
    // gAudioInput is checked each time the hook fires, not only once at set-up.
    if (gAudioInput)
      gAudioInput->CheckNotifyRecordingPermission(aSender);
  };

  // 9. A click on the bar lights claps like one on the background.
  auto down = [this](tSender aSender, Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint) {
    FormMouseDown(aSender, aButton, aShift, aPoint);
  };
  auto up = [this](tSender aSender, Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint) {
    FormMouseUp(aSender, aButton, aShift, aPoint);
  };
  // The background and the bar lights share the form's mouse handlers, so a click on either is
  // handled alike.
  CtrlBackground->OnMouseDown = down;
  CtrlBackground->OnMouseUp = up;
  CtrlImitationBars->OnMouseDown = down;
  CtrlImitationBars->OnMouseUp = up;

  // 10. The exercise list: managers, control buttons, the two actions and the GUI properties.
  auto list = [] { return KorKernel ? KorKernel->Exercises() : nullptr; };
  // Without a list at this point, the manager and GUI-property hooks are not set at all. The
  // action handlers below still check at each trigger.
  if (tExerciseList* exercises = list()) {
    exercises->ExSharedRes()->OnAssignManager = [this](void* aSender) {
      SetActiveManager(static_cast<tExcBase*>(aSender));
    };
    exercises->SetOnExcGuiPropertyChanged(
        [this](tExcGuiProperties* aSender, tExcGuiProperty aProperty) { DoExcGuiPropertyChanged(aSender, aProperty); });
  }
  ControlButtons->SetButtonActionExecuteEvent([list](QAction* aSender) {
    if (tExerciseList* exercises = list())
      exercises->Action_CtrlBtnExecute(aSender);
  });
  connect(Action_PlayTonic, &QAction::triggered, this, [this, list] {
    if (tExerciseList* exercises = list())
      exercises->Action_PlayTonicExecute(Action_PlayTonic);
  });
  connect(Action_Undo, &QAction::triggered, this, [this, list] {
    if (tExerciseList* exercises = list())
      exercises->Action_UndoExecute(Action_Undo);
  });
  // The toolbar's undo goes to the same exercise-list handler as the Ctrl+Z action, with
  // Action_Undo as the sender.
  fVMNoteToolbar->SetOnUndoEvent([this, list](tSender) {
    if (tExerciseList* exercises = list())
      exercises->Action_UndoExecute(Action_Undo);
  });

  // 11. A floating note toolbar goes where the staff has room for it.
  Staff->OnFitFloatingBar = [this](QObject* aSender, int aPosition, int aRightMargin) {
    fNoteToolbar->DoFitFloatingBar(aSender, aPosition, aRightMargin);
  };
  Staff->OnZoomChanged = [this](QObject* aSender, double aZoom) { StaffZoomChanged(aSender, aZoom); };

  // 12. The hints' font.
  QFont hintFont(QString::fromLatin1(cFontHintText));
  hintFont.setBold(true);
  hintFont.setPixelSize(30);
  Text_InstructionsHere->setFont(hintFont);
  Text_ExOptionsHere->setFont(hintFont);

  // 13. Disabled until an exercise runs.
  Layout_Main->setEnabled(false);

  // 14. Language and user settings.
  SetExerciseScreen(this);
  const QString caller = QStringLiteral("tExerciseContentsForm.FormCreate");
  // Both registrations name this form and a member function; FormDestroy removes them with the
  // same pair.
  gProgStr.AddNotifyMeOnLoad(this, &tExerciseContentsForm::LoadLanguage, caller);
  tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tExerciseContentsForm::UpdateFromUserSettings), caller);

  // 15. Help topics.
  tHelpTopics::Add(QuestionProgress, 6680, -0.2, 0.0, 0);
  tHelpTopics::Add(MultipleChoice, 6700, -40, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(CtrlImitationBars, 6702, 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(ChordQuality, 6705, 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(CtrlClap, 6708, 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(CtrlMicrophone, 6710, 0, 0, tReferencePoint::rpsCenter);
  // Rings on parts that move with the contents go where those parts are when the overlay opens:
  // the progress ring on the current question's cell, the answer instruments' rings on an answer
  // button, the bar's own ring on a control button (its other rings mark their symbols already).
  tHelpTopics::SetPlacer(QuestionProgress, [](QWidget* aControl, const tHelpTopicData&) -> std::optional<QPointF> {
    auto* progress = static_cast<tCtrlQuestionProgress*>(aControl);
    // std::clamp needs TotalQuestionCount - 1 to be at least 0, and the division needs a positive
    // scale, so both are checked first.
    if (progress->TotalQuestionCount() <= 0 || progress->TargetScale() <= 0)
      return std::nullopt;
    // A current question outside the range is held at the ends: with 5 questions, 7 gives cell 4
    // and -1 gives cell 0.
    const int cell = std::clamp(progress->CurrentQuestion(), 0, progress->TotalQuestionCount() - 1);
    return progress->CellRect(cell).center() / progress->TargetScale();
  });
  // A child counts as a button when it is any kind of tCtrlSkinBtnBase.
  const auto isButton = [](const QWidget* aChild) { return dynamic_cast<const tCtrlSkinBtnBase*>(aChild) != nullptr; };
  for (QWidget* answers : std::initializer_list<QWidget*>{MultipleChoice, ChordQuality, SolfegeKeyboard})
    tHelpTopics::SetPlacer(answers, tHelpTopics::NearestChildPlacer(isButton));
  tHelpTopics::SetPlacer(ControlButtons,
                         [onButton = tHelpTopics::NearestChildPlacer(isButton)](
                             QWidget* aControl, const tHelpTopicData& aTopic) -> std::optional<QPointF> {
                           // Only the bar's own topic is placed on the nearest button; the bar's
                           // other topics get no position from this placer.
                           if (aTopic.fProgStringID != cCtrlBtnBarHelpTopic)
                             return std::nullopt;
                           return onButton(aControl, aTopic);
                         });
  for (const auto& [tool, id] : cNoteToolHelpTopics)
    fVMNoteToolbar->SetHelpHint(tool, id);

  // 16. The start-up's after-create step.
  if (fOnProjectFileAfterCreate)
    fOnProjectFileAfterCreate();
}

void tExerciseContentsForm::FormDestroy()
{
  // Clears the global screen only while it still names this form, so a newer form stays
  // registered.
  if (ExerciseScreen() == this)
    SetExerciseScreen(nullptr);
  // These hooks capture this, so they are emptied before the form goes away.
  if (KorKernel && KorKernel->Exercises()) {
    KorKernel->Exercises()->SetOnExcGuiPropertyChanged({});
    KorKernel->Exercises()->ExSharedRes()->OnAssignManager = nullptr;
  }
  // Both listeners go: a later login or preferences change must not reach a freed form.
  gProgStr.RemoveNotify(this, &tExerciseContentsForm::LoadLanguage);
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tExerciseContentsForm::UpdateFromUserSettings));
  // Both hooks capture this and must not outlive the form.
  OnAudioRecordingEnabled = nullptr;
  if (gAudioInput)
    gAudioInput->fOnPeakMeter1 = nullptr;
  // Removes the filters so that events on these widgets no longer reach eventFilter while the form
  // is torn down.
  Layout_Main->removeEventFilter(this);
  for (QObject* watched : std::initializer_list<QObject*>{Layout_InstructionsHere, Layout_ExOptionsHere, ControlButtons})
    watched->removeEventFilter(this);
  if (Staff) {
    Staff->removeEventFilter(this);
    // These callbacks capture this, so they are cleared together with the filter.
    Staff->OnFitFloatingBar = nullptr;
    Staff->OnZoomChanged = nullptr;
  }
  // The note toolbar and its model, then the managers (each tells its exercise it is gone), then
  // the screen elements.
  fNoteToolbar.reset();
  // Each instrument drops its manager pointer before the managers are freed below, so no
  // instrument keeps a dangling one. Every pointer is checked, since a failed construction step
  // may have left some unset.
  for (tInstBase* inst : std::initializer_list<tInstBase*>{Staff, AudioInput, MidiInput, Piano, Guitar, SolfegeKeyboard,
                                                           MultipleChoice, ChordQuality, InstToneNames, InstToneLadder})
    if (inst)
      inst->SetInstrumentManager(nullptr);
  fMngrPitch.reset();
  fMngrClap.reset();
  fMngrBase.reset();
  fMngrTimedChordProg.reset();
  fMngrUntimedCursor.reset();
  fMngrTimedCursor.reset();
  fMngrRhythmCorrection.reset();
  fVMNoteToolbar.reset();
  fScreenElements.reset();
}

void tExerciseContentsForm::LoadLanguage(tSender)
{
  // Runs on each language load; every caption is read by its number from gProgStr.
  CtrlImitationBars->SetStrTonality(gProgStr[819]);
  CtrlImitationBars->SetStrFirstTone(gProgStr[762]);
  CtrlImitationBars->SetStrCountIn(gProgStr[821]);
  CtrlImitationBars->SetStrBarNumber(gProgStr[822]);
  CtrlImitationBars->SetStrToneNumber(gProgStr[1111]);
  CtrlImitationBars->SetStrBarCount(gProgStr[1128]);
  CtrlImitationBars->SetStrToneCount(gProgStr[1126]);
  Text_InstructionsHere->setText(gProgStr[5100]);
  Text_ExOptionsHere->setText(gProgStr.WithFallBack({5101, 28}));
  // The hints' sizes follow their texts: their arrows are aimed again.
  PlaceInstructionsHint();
  PlaceExOptionsHint();
  Action_PlayTonic->setText(gProgStr[1935]);
  Action_Undo->setText(gProgStr[208]);
  ChordQuality->SetCaption(gProgStr[2013]);
  // The answer buttons name themselves and the question says what to choose: the multiple choice
  // shows no caption of its own (it stood tiny and alone above the buttons).
  MultipleChoice->SetCaption(QString());
  SolfegeKeyboard->SetCaption(gProgStr[3786]);
  InstToneNames->SetCaption(gProgStr[3788]);
  InstToneLadder->SetCaption(gProgStr[3789]);
}

void tExerciseContentsForm::Layout_InstructionsHereClick()
{
  // Hides both hints, whichever one was clicked. Hiding the options hint also re-places it through
  // eventFilter.
  Layout_InstructionsHere->hide();
  Layout_ExOptionsHere->hide();
}

bool tExerciseContentsForm::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // The checks are independent, so one event may trigger several of them. Every event passes on to
  // QWidget::eventFilter unless a staff paint is consumed below.
  if (aWatched == Layout_Main && aEvent->type() == QEvent::Resize)
    Guarded("tExerciseContentsForm.Layout_MainResize", [this] { Layout_MainResize(); });
  if (aEvent->type() == QEvent::Show && aWatched == Layout_InstructionsHere)
    Guarded("tExerciseContentsForm.PlaceInstructionsHint", [this] { PlaceInstructionsHint(); });
  // Shown, it is aimed; hidden, the question progress's cells take their room back.
  if ((aEvent->type() == QEvent::Show || aEvent->type() == QEvent::Hide) && aWatched == Layout_ExOptionsHere)
    Guarded("tExerciseContentsForm.PlaceExOptionsHint", [this] { PlaceExOptionsHint(); });
  // The options hint's text keeps off what the staff shows: when the staff paints anew (a question's
  // notes), the hint is placed again once the events are handled.
  if (aWatched == Staff && aEvent->type() == QEvent::Paint && !fPlacingExOptionsHint && !fExOptionsHintPending &&
      Layout_ExOptionsHere->isVisible()) {
    // The pending flag allows only one queued placement per burst of staff paints. No placement is
    // queued while fPlacingExOptionsHint is set.
    fExOptionsHintPending = true;
    // A zero-delay single shot runs after the current events. Because it is tied to this, Qt drops
    // it if the form is destroyed first.
    QTimer::singleShot(0, this, [this] {
      fExOptionsHintPending = false;
      Guarded("tExerciseContentsForm.PlaceExOptionsHint", [this] { PlaceExOptionsHint(); });
    });
  }
  if (aWatched == ControlButtons && (aEvent->type() == QEvent::Move || aEvent->type() == QEvent::Resize) &&
      Layout_InstructionsHere->isVisible())
    Guarded("tExerciseContentsForm.PlaceInstructionsHint", [this] { PlaceInstructionsHint(); });
  if (aWatched == Staff && aEvent->type() == QEvent::Paint) {
    bool resized = false;
    // If the call throws, resized stays false and the paint goes on normally.
    Guarded("tExerciseContentsForm.GiveAnswerInstrumentsRoomToStaff", [&] { resized = GiveAnswerInstrumentsRoomToStaff(); });
    // When the staff got new room, this paint is swallowed and a fresh one is requested for the
    // new size.
    if (resized) {
      Staff->update();
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void tExerciseContentsForm::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  // Layout_Main fills the form only while it is still this form's child; once it is reparented,
  // its geometry is left alone.
  if (Layout_Main && Layout_Main->parentWidget() == this)
    Layout_Main->setGeometry(rect());
}

void tExerciseContentsForm::Layout_MainResize()
{
  // The background covers all of Layout_Main, and lower keeps it behind the other children.
  CtrlBackground->SetBounds(0, 0, Layout_Main->width(), Layout_Main->height());
  CtrlBackground->lower();
  // The options hint stays at the options button, in the top right corner.
  PlaceExOptionsHint();
  UpdateLayout();
}


// ---- iExerciseScreen ----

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
  // MIDI data is dropped while MIDI input is disabled; audio data has no such switch.
  if (fMidiInputEnabled)
    MidiInput->MidiInData(aMidiData);
}

void tExerciseContentsForm::SetMidiInputEnabled(bool aEnabled)
{
  // Only gates MidiInData; the MIDI instrument itself is not touched.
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
  // An index with no action does nothing.
  if (QAction* action = ControlButtons->GetButtonAction(aIndex))
    action->trigger();
}

void tExerciseContentsForm::StopPlaying()
{
  ControlButtons->StopPlaying();
}

bool tExerciseContentsForm::ClapPadVisible() const
{
  // False when the pad is null, as well as when it is hidden.
  return CtrlClap && CtrlClap->isVisible();
}
