// The main window's layers: the exercise screen's slide, the drop-down layer with the lesson
// introduction, lesson finish and exercise setup, the exercise options, the pop-up layer, the main
// slide-in of the results and preferences, and the toolbar over the exercise screen.

#include "app/foExerciseContents.h"
#include "app/foMain.h"
#include "screens/setup/frPreferences.h"
#include "app/foMain_Internal.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonFinish.h"
#include "screens/lesson/frLessonIntro.h"
#include "app/uScreenElements.h"
#include "controls/dmStyling.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uProgStr.h"
#include "kernel/frInfoLayer.h"
#include "kernel/uKorKernel.h"
#include "kernel/uVMMain.h"
#include "screens/results/frResults.h"
#include "screens/setup/frExSetupMain.h"
#include "screens/setup/frMicTuningWizard.h"
#include "screens/setup/uVMExerciseSettings.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPropertyAnimation>

#include <cmath>

using namespace kvMainForm;

namespace {
// Prefix of the caller names under which Guarded reports an error, so a failure in
// DoShowExerciseScreen is reported as "tMainForm.DoShowExerciseScreen".
const QString cLayers = QStringLiteral("tMainForm");

// The widget's own rectangle at the origin, sized like the widget: a drop-down of 1024 by 601
// gives (0, 0, 1024, 601). The hosted frames get it as their bounds in ParentPositionChanged.
QRectF LocalRect(const QWidget* aWidget)
{
  return QRectF(QPointF(0, 0), QSizeF(aWidget->size()));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The exercise screen

void tMainForm::SetExerciseVisible(bool aVisible)
{
  // Both the exercise layer and the exercise screen's layout change together; the layout is held
  // through a QPointer and is skipped once it is gone.
  fExerciseScreenLayout->setVisible(aVisible);
  if (fExerciseLayout)
    fExerciseLayout->setVisible(aVisible);
  // Raising the exercise layer first and then the pop-up layer and the main slide-in keeps the
  // stacking order, so the pop-up and the results or preferences stay above the exercise screen.
  if (aVisible) {
    fExerciseScreenLayout->raise();
    fPopUp->raise();
    fMainSlideIn->raise();
  }
}

void tMainForm::DoShowExerciseScreen(tSender /*aSender*/, tExerciseScreenState aState)
{
  Guarded(cLayers + QStringLiteral(".DoShowExerciseScreen"), [&] {
    // Every state but essHide shows the exercise screen; the lesson introduction and exercise
    // setup states also choose what the drop-down holds.
    const bool show = aState != tExerciseScreenState::essHide;
    // 1. Menus.
    for (const char* name : {"Menu_Control", "Menu_Notes"})
      if (QMenu* menu = Menu(QString::fromLatin1(name)))
        menu->menuAction()->setVisible(show);
    // The teacher tools are offered only to a teacher and only while the exercise screen is
    // hidden, the reverse of the Control and Notes menus.
    if (QMenu* teacher = Menu(QStringLiteral("Menu_TeacherTools")))
      teacher->menuAction()->setVisible(IsTeacher() && !show);
    if (!show) {
      // 2. The exercise screen slides out to the right.
      if (fExerciseLayout)
        fExerciseLayout->setEnabled(false);
      // The presets are saved before the screen leaves. The introduction is marked unfinished here
      // and gets true again from ExerciseScreenSlideFinished once the next slide-in ends.
      SaveExerciseSetupPresets();
      if (tLessonIntroFrame* intro = tLessonIntroFrame::Instance())
        intro->SetAnimationFinished(false, QStringLiteral("tMainForm.DoShowExerciseScreen"));
      // Does nothing when the layer is already hidden, so hiding twice starts no second slide.
      SlideExerciseScreen(false);
      return;
    }
    // 3. Just right of the window, the exercise screen's layout inside it, the drop-down above.
    if (!fExerciseScreenLayout->isVisibleTo(fClient))
      fExerciseScreenLayout->move(fClient->width(), 0);
    // Resized on every show, so a window resize while the layer was hidden is caught up before it
    // slides in.
    fExerciseScreenLayout->resize(fClient->size());
    if (fExerciseLayout) {
      // Qt hides a widget whose parent changes, so the layout is shown again after the move.
      // Lowering it keeps it under the toolbar, drop-down and slide-in of the same layer.
      fExerciseLayout->setParent(fExerciseScreenLayout);
      fExerciseLayout->lower();
      fExerciseLayout->show();
    }
    // The slide-in is raised after the drop-down, so the exercise options lie over a lesson
    // introduction or setup.
    fDropDown->raise();
    fSlideIn->raise();
    FormResize();
    switch (aState) {
      case tExerciseScreenState::essShowWLessonIntro:
        // Shown without animation and before the frame exists, so the frame is created inside an
        // already placed drop-down and then positioned in it.
        ShowDropDownView(true, false);
        tLessonIntroFrame::CreateShow(fDropDown, false);
        PlaceDropDownContent();
        SetWindowShowingMain(tWindowShowing::wsLessonIntro);
        break;
      case tExerciseScreenState::essShowWExerciseSetup:
        ShowDropDownView(true, false);
        ShowExerciseSetupInDropDown(true);
        SetWindowShowingMain(tWindowShowing::wsExerciseSetup);
        break;
      // essShow brings the drop-down back only if it was still up with content when the screen was
      // last shown; after a slide-out fDropDownShown is false, so the plain exercise takes the
      // main slot.
      default:
        // essShow: the drop-down keeps the content it had; without content the exercise shows.
        if (fDropDownShown && fDropDownContent != tWindowShowing::wsNone)
          ShowDropDownView(true, false);
        else
          SetWindowShowingMain(tWindowShowing::wsExercise);
        break;
    }
    // The Notes menu just became visible, so its separators are tidied for the items it now shows.
    if (QMenu* notes = Menu(QStringLiteral("Menu_Notes")))
      OSTidyMenuSeparators(notes);
    SlideExerciseScreen(true);
  });
}

// Both directions run 10 ms later through DelayedOnMainThread, only while the window lives, and
// animate only while it is visible. On a 1024 wide client a hidden layer slides in from x 1024 to
// 0. A layer already visible, for instance during a slide-out, starts from its current x.
void tMainForm::SlideExerciseScreen(bool aShow)
{
  const int width = fClient->width();
  if (aShow) {
    const QPoint from(fExerciseScreenLayout->isVisibleTo(fClient) ? fExerciseScreenLayout->x() : width, 0);
    // The direction is recorded at the call, before the delayed start.
    fExerciseScreenSlidingIn = true;
    DelayedOnMainThread(this, [this, from] {
      SetExerciseVisible(true);
      RunAnimation(fExerciseScreenAnimation, from, QPoint(0, 0), isVisible());
    });
    return;
  }
  // Nothing to slide when the layer is already out of sight; ExerciseScreenSlideFinished is then
  // not reached either.
  if (!fExerciseScreenLayout->isVisibleTo(fClient))
    return;
  fExerciseScreenSlidingIn = false;
  // The end point uses the client width at the call, not at the delayed start.
  DelayedOnMainThread(this, [this, width] {
    RunAnimation(fExerciseScreenAnimation, fExerciseScreenLayout->pos(), QPoint(width, 0), isVisible());
  });
}

// aShown true: the slide-in ended; false: the slide-out ended.
void tMainForm::ExerciseScreenSlideFinished(bool aShown)
{
  if (!aShown) {
    // Out of sight: the layer and what the drop-down held go with it.
    fExerciseScreenLayout->hide();
    fDropDownAnimation->stop();
    fDropDown->hide();
    // Clearing the flag means a later essShow shows the plain exercise instead of reopening the
    // old drop-down content.
    fDropDownShown = false;
    return;
  }
  // The home screen is marked hidden only once the exercise screen fully covers it.
  if (fHomeScreen)
    fHomeScreen->VMHomeScreen().SetVisible(false);
  // Snapped to the client area in case the window was resized during the slide.
  fExerciseScreenLayout->setGeometry(fClient->rect());
  FormResize();
  // The layout, disabled when the slide-out began, is enabled again and the introduction marked
  // finished 10 ms later, after this handler returns.
  DelayedOnMainThread(this, [this] {
    if (tLessonIntroFrame* intro = tLessonIntroFrame::Instance())
      intro->SetAnimationFinished(true, QStringLiteral("tMainForm.FloatAnimation_ExerciseScreenFinish"));
    if (fExerciseLayout)
      fExerciseLayout->setEnabled(true);
  });
}

// Makes the two placeholders of the exercise screen visible when they exist; without an exercise
// screen nothing happens.
void tMainForm::DoPrepareExerciseScreen(tSender /*aSender*/)
{
  if (!fExerciseScreen)
    return;
  if (fExerciseScreen->Layout_InstructionsHere)
    fExerciseScreen->Layout_InstructionsHere->setVisible(true);
  if (fExerciseScreen->Layout_ExOptionsHere)
    fExerciseScreen->Layout_ExOptionsHere->setVisible(true);
}

// ---------------------------------------------------------------------------------------------
// The drop-down layer

void tMainForm::ShowDropDownView(bool aShow, bool aAnimated)
{
  // 1. The exercise options close at once.
  if (ExerciseOptionsShown())
    ShowExerciseOptions(false, false);
  // The drop-down covers the exercise rectangle's size.
  const QRect exercise = ExerciseRect();
  // Set before any slide, so DropDownShown is true for the whole slide down and false from the
  // start of a slide up.
  fDropDownShown = aShow;
  if (aShow) {
    // Animated, it starts one full height above (a 601 high drop-down starts at y -601 and moves
    // to 0). Not animated, it sits at 0 and a running animation is stopped so it cannot move it
    // away.
    fDropDown->setGeometry(0, aAnimated ? -exercise.height() : 0, exercise.width(), exercise.height());
    fDropDown->show();
    fDropDown->raise();
    PlaceDropDownContent();
    if (aAnimated)
      RunAnimation(fDropDownAnimation, QPoint(0, -exercise.height()), QPoint(0, 0), isVisible());
    else
      fDropDownAnimation->stop();
    return;
  }
  // An animated hide needs the drop-down visible in the exercise layer; it leaves the main slot
  // alone. Otherwise the drop-down vanishes at once and the plain exercise takes the main slot.
  if (aAnimated && fDropDown->isVisibleTo(fExerciseScreenLayout)) {
    RunAnimation(fDropDownAnimation, QPoint(0, 0), QPoint(0, -exercise.height()), isVisible());
    return;
  }
  fDropDownAnimation->stop();
  fDropDown->hide();
  SetWindowShowingMain(tWindowShowing::wsExercise);
}

// Passes the drop-down's local bounds to the frame that fDropDownContent names, when that frame
// exists; any other value places nothing.
void tMainForm::PlaceDropDownContent()
{
  const QRectF bounds = LocalRect(fDropDown);
  switch (fDropDownContent) {
    case tWindowShowing::wsLessonIntro:
      if (tLessonIntroFrame* intro = tLessonIntroFrame::Instance())
        intro->ParentPositionChanged(bounds);
      break;
    case tWindowShowing::wsLessonFinish:
      if (tLessonFinishFrame* finish = tLessonFinishFrame::Instance())
        finish->ParentPositionChanged(bounds);
      break;
    case tWindowShowing::wsExerciseSetup:
      if (tExSetupMainFrame* setup = tExSetupMainFrame::Instance())
        setup->ParentPositionChanged(bounds);
      break;
    default: break;
  }
}

// Hides only the panel of the frame aContent names; the drop-down itself stays.
void tMainForm::HideDropDownPanel(tWindowShowing aContent)
{
  QWidget* panel = nullptr;
  switch (aContent) {
    case tWindowShowing::wsLessonIntro:
      if (tLessonIntroFrame* intro = tLessonIntroFrame::Instance())
        panel = intro->Rectangle_Main;
      break;
    case tWindowShowing::wsLessonFinish:
      if (tLessonFinishFrame* finish = tLessonFinishFrame::Instance())
        panel = finish->Rectangle_Main;
      break;
    case tWindowShowing::wsExerciseSetup:
      if (tExSetupMainFrame* setup = tExSetupMainFrame::Instance())
        panel = setup->Rectangle_Main;
      break;
    default: break;
  }
  if (panel)
    panel->hide();
}

// The main slot is set first, then the finish frame is created if needed and filled with the
// statistics and whether the kernel is in course mode. Its panel is shown before the drop-down
// slides down.
void tMainForm::DoShowLessonFinish(tSender /*aSender*/, tExerciseStatistics* aExerciseStats)
{
  Guarded(cLayers + QStringLiteral(".DoShowLessonFinish"), [&] {
    SetWindowShowingMain(tWindowShowing::wsLessonFinish);
    tLessonFinishFrame* finish = tLessonFinishFrame::CheckCreate();
    finish->ShowIt(fDropDown, aExerciseStats, KorKernel && KorKernel->InCourseMode(), true);
    if (finish->Rectangle_Main)
      finish->Rectangle_Main->show();
    ShowDropDownView(true, true);
    PlaceDropDownContent();
  });
}

void tMainForm::DoCloseLessonFinish(tSender /*aSender*/, tNavigationOptionID aChoice)
{
  Guarded(cLayers + QStringLiteral(".DoCloseLessonFinish"), [&] {
    using enum tNavigationOptionID;
    // Opens the introduction in the drop-down, places it in the drop-down's bounds so its pos() is
    // the target, and slides it in while the lesson finish leaves. The previous lesson comes from
    // the left, the next from the right.
    auto introduction = [this](bool aFromLeft) {
      tLessonIntroFrame::CreateShow(fDropDown, false);
      tLessonIntroFrame* intro = tLessonIntroFrame::Instance();
      if (!intro)
        return;
      intro->ParentPositionChanged(LocalRect(fDropDown));
      SlideOutLessonFinish(intro->Rectangle_Main, aFromLeft, tWindowShowing::wsLessonIntro);
      intro->SetAnimationFinished(true, QStringLiteral("tMainForm.DoCloseLessonFinish"));
    };
    switch (aChoice) {
      case noiPreviousLesson: introduction(true); break;
      // Repeat only slides the drop-down up, uncovering the exercise.
      case noiRepeat: ShowDropDownView(false, true); break;
      case noiNextLesson: introduction(false); break;
      case noiEditExerciseSetup:
        ShowExerciseSetupInDropDown(true);
        if (tExSetupMainFrame* setup = tExSetupMainFrame::Instance())
          SlideOutLessonFinish(setup->Rectangle_Main, false, tWindowShowing::wsExerciseSetup);
        break;
      case noiBackClicked: SpeedButton_HomeClick(this); break;
    }
    // The kernel is told an exercise begins only for previous, repeat and next; not after editing
    // the setup or going back home.
    if ((aChoice == noiPreviousLesson || aChoice == noiRepeat || aChoice == noiNextLesson) && KorKernel)
      KorKernel->AppStateChanged(tAppStateChanged::ascExerciseBegin);
  });
}

void tMainForm::SlideOutLessonFinish(QWidget* aNewPanel, bool aFromLeft, tWindowShowing aNext)
{
  // Kept for the finished handler, which puts this window in the main slot once the lesson finish
  // is out.
  fSlideOutTag = aNext;
  tLessonFinishFrame* finish = tLessonFinishFrame::Instance();
  QWidget* oldPanel = finish ? finish->Rectangle_Main.data() : nullptr;
  // 1.-2. The new panel comes in from the side to where it belongs.
  if (aNewPanel) {
    // The target is where the panel's own placement put it; the panel starts outside the
    // drop-down. With a drop-down 1024 wide and a 600 wide panel at x 212, from the left it starts
    // at -600, otherwise at 1024.
    const QPoint target = aNewPanel->pos();
    const QPoint start(aFromLeft ? -aNewPanel->width() : fDropDown->width(), target.y());
    aNewPanel->move(start);
    aNewPanel->show();
    aNewPanel->raise();
    // The one animation is reused for each new panel, so it is stopped before it gets its new
    // target.
    fSlideInNewAnimation->stop();
    fSlideInNewAnimation->setTargetObject(aNewPanel);
    RunAnimation(fSlideInNewAnimation, start, target, isVisible());
  }
  // 3. The lesson finish leaves in the same direction; its end sets the main slot.
  QObject::disconnect(fSlideOutAnimation, &QPropertyAnimation::finished, this, nullptr);
  // The handlers of earlier slide-outs are removed first, so each slide-out's end sets the main
  // slot once.
  QObject::connect(fSlideOutAnimation, &QPropertyAnimation::finished, this, [this] {
    // 4. The end: the next content takes the main slot.
    if (fSlideOutTag == tWindowShowing::wsNone)
      kvWarnInternal(QStringLiteral("tMainForm.FloatAnimation_SlideOutFinish: lTag < 0"));
    else
      SetWindowShowingMain(fSlideOutTag);
  });
  fSlideOutAnimation->stop();
  fSlideOutAnimation->setTargetObject(oldPanel);
  const QPoint from = oldPanel ? oldPanel->pos() : QPoint();
  // The old panel leaves the way the new one travels: right to the drop-down's width after a slide
  // from the left, otherwise left to its negative width.
  const QPoint to(aFromLeft ? fDropDown->width() : -(oldPanel ? oldPanel->width() : 0), from.y());
  // Without a lesson finish panel nothing moves, but the finished signal is still emitted so the
  // next window takes the main slot.
  if (!oldPanel) {
    emit fSlideOutAnimation->finished();
    return;
  }
  RunAnimation(fSlideOutAnimation, from, to, isVisible());
}

// ---------------------------------------------------------------------------------------------
// Toolbar

void tMainForm::DoLessonChanged(tSender /*aSender*/, tCourseLesson* aLesson)
{
  // The lesson info button gets the lesson's short text, and its help topic is replaced by one of
  // two, chosen by whether a lesson is given.
  fButtonLessonInfo->SetText(fVMMain->GetCurrentLessonShort(aLesson));
  tHelpTopics::Clear(fButtonLessonInfo);
  tHelpTopics::Add(fButtonLessonInfo, aLesson ? 6677 : 6675, 0, 0, tReferencePoint::rpsCenter);
}

void tMainForm::DoQuestionAndScoreChanged(tSender /*aSender*/)
{
  Guarded(cLayers + QStringLiteral(".DoQuestionAndScoreChanged"), [this] {
    fLabelProgress->setText(fVMMain->GetQuestionResultShort());
    // The Home button grows with its text; the progress text follows it.
    const double fontSize = GetDataModuleStyling().SkinBtnHost_Transparent.TextSettings()->FontSize();
    const QFontMetricsF metrics(KitFont(fontSize, false, nullptr));
    // Width is the button's x, plus its height, plus 10, plus the text's advance, rounded: x 8,
    // height 42 and text 60.4 give 120. The progress text then starts at 140 and is at least 10
    // wide.
    const int width = int(
        std::lround(fButtonHome->x() + fButtonHome->height() + 10 + metrics.horizontalAdvance(fButtonHome->Text())));
    fButtonHome->resize(width, fButtonHome->height());
    fLabelProgress->setGeometry(width + 20, fLabelProgress->y(), std::max(fLabelProgress->sizeHint().width(), 10),
                                fLabelProgress->height());
  });
}

void tMainForm::Button_LessonInfoClick()
{
  // The setup would open beneath the pop-up layer's window: it waits until that is gone.
  if (PopUpLayerShown())
    return;
  Guarded(cLayers + QStringLiteral(".Button_LessonInfoClick"), [this] {
    // In course mode the button opens the lesson introduction, with its own lesson info button
    // showing the current lesson; outside course mode it opens the exercise setup. Either way the
    // drop-down slides down.
    if (KorKernel && KorKernel->InCourseMode()) {
      SetWindowShowingMain(tWindowShowing::wsLessonIntro);
      tLessonIntroFrame::CreateShow(fDropDown, true);
      if (tLessonIntroFrame* intro = tLessonIntroFrame::Instance())
        if (intro->SkinButton_LessonInfo)
          intro->SkinButton_LessonInfo->SetText(fVMMain->GetCurrentLessonShort(KorKernel->CurrentLesson()));
    } else {
      SetWindowShowingMain(tWindowShowing::wsExerciseSetup);
      ShowExerciseSetupInDropDown(false);
    }
    ShowDropDownView(true, true);
  });
}

void tMainForm::DoButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDown)
{
  // Only key presses navigate; releases are ignored.
  if (!aIsKeyDown)
    return;
  switch (aNavigation) {
    case tButtonNavigation::bnTabFwd:
    case tButtonNavigation::bnTabBwd:
      // Tab from the toolbar moves into the exercise screen's elements, forward or backward.
      if (fExerciseScreen)
        fExerciseScreen->ScreenElements().DoMainTabAction(tVisibleElement::ewNone,
                                                          aNavigation == tButtonNavigation::bnTabFwd, -1);
      return;
    case tButtonNavigation::bnLeftArrow:
    case tButtonNavigation::bnRightArrow: {
      // Arrows step the Tag by one, bounded by the Home button's and the exercise options button's
      // tags. Tag 3 with Right gives 4; Right on the last button does nothing.
      int id = aButtonID;
      if (aNavigation == tButtonNavigation::bnLeftArrow && id > fButtonHome->Tag())
        --id;
      else if (aNavigation == tButtonNavigation::bnRightArrow && id < fButtonExerciseOptions->Tag())
        ++id;
      else
        return;
      for (tCtrlSkinBtnIcon* button : {fButtonHome, fButtonLessonInfo, fButtonHelp, fButtonExerciseOptions})
        if (button->Tag() == id)
          button->setFocus(Qt::TabFocusReason);
      return;
    }
    default: return;
  }
}

void tMainForm::SkinButton_HelpClick(tSender /*aSender*/)
{
  Guarded(cLayers + QStringLiteral(".SkinButton_HelpClick"), [this] {
    tInfoLayerFrame* help = tInfoLayerFrame::Instance();
    // The button toggles: an open help overlay closes.
    if (help && help->IsVisible()) {
      help->HideInfoLayer();
      return;
    }
    // While the pop-up layer holds a window (the microphone check) the exercise screen's
    // controls lie hidden behind it: no ring may point at them, so help waits until it is gone.
    if (PopUpLayerShown())
      return;
    // The overlay explains the exercise options when they are open, otherwise the exercise layer.
    tInfoLayerFrame::CreateShow(ExerciseOptionsShown() ? fSlideIn : fExerciseScreenLayout, MainWindowShowWindowAction(),
                                nullptr);
  });
}

void tMainForm::SpeedButton_HomeClick(tSender /*aSender*/)
{
  Guarded(cLayers + QStringLiteral(".SpeedButton_HomeClick"), [this] {
    // The kernel changes mode before the home screen takes the main slot.
    if (KorKernel)
      KorKernel->SetMode(0, true, true);
    ShowHome();
  });
}

// ---------------------------------------------------------------------------------------------
// Exercise options

void tMainForm::Button_ExerciseOptionsClick()
{
  ShowExerciseOptions(!ExerciseOptionsShown(), true);
}

void tMainForm::ShowExerciseOptions(bool aShow, bool aAnimated)
{
  Guarded(cLayers + QStringLiteral(".ShowExerciseOptions"), [&] {
    // A hide when the options are neither flagged nor visible does nothing.
    if (!aShow && !ExerciseOptionsShown() && fSlideIn->isHidden())
      return;
    // The options would slide in beneath the pop-up layer's window: they wait until it is gone.
    if (aShow && PopUpLayerShown())
      return;
    // Set before the slide, so ExerciseOptionsShown covers the whole slide and SlideInFinished
    // knows which way it went.
    fSlideInTag = aShow ? 1 : 0;
    const QRect exercise = ExerciseRect();
    const int slideWidth = fSlideIn->width();
    if (aShow) {
      // The drawer starts just right of the exercise rectangle below the toolbar. For an exercise
      // rectangle of 1024 by 601 and a 362 wide drawer it moves from (1024, 42) to (662, 42), 559
      // high.
      fSlideIn->setGeometry(exercise.width(), cToolbarHeight, slideWidth, exercise.height() - cToolbarHeight);
      ShowExerciseSettingsPanel();
      fSlideIn->show();
      fSlideIn->raise();
      RunAnimation(fSlideInAnimation, QPoint(exercise.width(), cToolbarHeight),
                   QPoint(exercise.width() - slideWidth, cToolbarHeight), aAnimated);
    } else {
      UpdateHelpEnabled();
      // On an animated hide, focus held by the options button moves to the clap control when that
      // is visible.
      if (aAnimated && fButtonExerciseOptions->hasFocus() && fExerciseScreen && fExerciseScreen->CtrlClap &&
          fExerciseScreen->CtrlClap->isVisible())
        fExerciseScreen->CtrlClap->setFocus();
      RunAnimation(fSlideInAnimation, fSlideIn->pos(), QPoint(exercise.width(), cToolbarHeight), aAnimated);
      if (fVMExerciseSettings)
        fVMExerciseSettings->CheckValuesChanged();
    }
    // The view model learns of the options' state in both directions.
    fVMMain->SetWindowShowing(tWindowShowing::wsExerciseOptions, aShow);
  });
}

// Acts only at the end of a hide. The settings panel is freed queued, after the animation's
// finished handling has returned.
void tMainForm::SlideInFinished()
{
  if (fSlideInTag != 0)
    return;
  fSlideIn->hide();
  QMetaObject::invokeMethod(
      this, [this] { HideExerciseSettingsPanel(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Pop-up layer

void tMainForm::ShowWindowActionMain(tSender /*aSender*/, tWindowShowing /*aWindow*/, bool aShow, tNotifyEvent aEvent)
{
  Guarded(cLayers + QStringLiteral(".ShowWindowActionMain"), [&] {
    if (ExerciseOptionsShown())
      ShowExerciseOptions(false, false);
    // Stored for PopUpFinished, which calls it at the end of this slide.
    fPopUpNotifyOnFinish = std::move(aEvent);
    const QRect client = fClient->rect();
    if (aShow) {
      // The help overlay explains the screen the layer now covers: it goes.
      if (tInfoLayerFrame* help = tInfoLayerFrame::Instance(); help && help->IsVisible())
        help->HideInfoLayer();
      // The layer starts below the client area and slides up to cover it.
      fPopUp->setGeometry(0, client.height(), client.width(), client.height());
      fPopUp->show();
      fPopUp->raise();
      RunAnimation(fPopUpAnimation, QPoint(0, height()), QPoint(0, 0), isVisible());
      return;
    }
    // On hide the menus return: File shown, the teacher tools by role, Tools hidden.
    if (QMenu* file = Menu(QStringLiteral("Menu_File")))
      file->menuAction()->setVisible(true);
    SetTeacherToolsVisibility();
    if (QMenu* tools = Menu(QStringLiteral("Menu_Tools")))
      tools->menuAction()->setVisible(false);
    RunAnimation(fPopUpAnimation, QPoint(0, 0), QPoint(0, height()), isVisible());
  });
}

void tMainForm::PopUpFinished(bool aWasHide)
{
  // After a hide the layer and each of its direct children are hidden, so the next window starts
  // alone.
  if (aWasHide) {
    fPopUp->hide();
    for (QWidget* child : fPopUp->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      child->hide();
  } else {
    // At rest the layer covers the client area as it is now (the window may have been resized
    // while the layer slid in, when resizing leaves it alone), and the wizard fits it again.
    fPopUp->setGeometry(fClient->rect());
    HideMicTuningWizard();
  }
  if (fPopUpNotifyOnFinish) {
    // Copied first, so a call that stores a new event does not replace the one running.
    tNotifyEvent event = fPopUpNotifyOnFinish;
    event(fPopUpAnimation);
  }
}

bool tMainForm::PopUpLayerShown() const
{
  // The layer is shown before its slide in and hidden only when its slide out ends, so this is
  // true during both slides.
  return !fPopUp->isHidden();
}

void tMainForm::ShowMicTuningWizard(bool aPercussive, bool aSetActiveWhenClosed, tMicWizardConfigMode aConfigMode)
{
  // Only one window at a time: nothing opens while the pop-up layer is up.
  if (!fPopUp->isHidden())
    return;
  Guarded(cLayers + QStringLiteral(".ShowMicTuningWizard"), [&] {
    tMicTuningFrame* wizard = tMicTuningFrame::CreateShow(fPopUp, aPercussive, aSetActiveWhenClosed, aConfigMode,
                                                          MainWindowShowWindowAction());
    if (wizard)
      wizard->ParentPositionChanged(LocalRect(fPopUp));
  });
}

void tMainForm::HideMicTuningWizard()
{
  // Fits the wizard to the layer's local bounds again, only while the layer is shown;
  // PopUpFinished calls it at the end of a slide in.
  if (fPopUp->isHidden())
    return;
  if (tMicTuningFrame* wizard = tMicTuningFrame::Instance())
    wizard->ParentPositionChanged(LocalRect(fPopUp));
}

// ---------------------------------------------------------------------------------------------
// Main slide-in: results and preferences

void tMainForm::ShowResults(bool aVisible, tShowSpecificUserResults* aUserData)
{
  Guarded(cLayers + QStringLiteral(".ShowResults"), [&] {
    if (aVisible) {
      // The current main window is saved, so closing the results returns to it.
      fMainSlideInTag = WindowShowingMain();
      SetWindowShowingMain(tWindowShowing::wsResults);
      tResultsFrame* results = tResultsFrame::CreateShow(fMainSlideInContent, aUserData);
      // The back button's text depends on whether a particular student's results are shown.
      fSlideInHome->SetText(gProgStr[aUserData ? 5113 : 5119]);
      fSlideInTitle->setText(results ? results->Title() : QString());
      ShowMainSlideIn(true);
      return;
    }
    // The results frame gets Aftershow before the slide out.
    if (tResultsFrame* results = tResultsFrame::Instance())
      results->Aftershow();
    ShowMainSlideIn(false);
  });
}

void tMainForm::ShowPreferences(bool aShow, int aMasterItem)
{
  Guarded(cLayers + QStringLiteral(".ShowPreferences"), [&] {
    if (aShow) {
      // The current main window is saved, so closing the preferences returns to it.
      fMainSlideInTag = WindowShowingMain();
      SetWindowShowingMain(tWindowShowing::wsPreferences);
      ShowPreferencesPanel(aMasterItem);
      fSlideInHome->SetText(gProgStr[5119]);
      fSlideInTitle->setText(gProgStr.LineWithoutAmp(100));
      ShowMainSlideIn(true);
      return;
    }
    HidePreferencesPanel();
    ShowMainSlideIn(false);
  });
}

void tMainForm::ShowMainSlideIn(bool aShow)
{
  const int width = fClient->width();
  if (aShow) {
    // A show expects the window to return to already saved by ShowResults or ShowPreferences.
    kvAssert(fMainSlideInTag != tWindowShowing::wsNone,
             QStringLiteral("tMainForm.ShowMainSlideIn: FloatAnimation_MainSlideIn.Tag not set"));
    // Placed just right of the client area at full client size and raised at once; shown and slid
    // in 10 ms later.
    fMainSlideIn->setGeometry(width, 0, width, fClient->height());
    fMainSlideIn->raise();
    DelayedOnMainThread(this, [this, width] {
      fMainSlideIn->show();
      RunAnimation(fMainSlideInAnimation, QPoint(width, 0), QPoint(0, 0), isVisible());
    });
    return;
  }
  DelayedOnMainThread(
      this, [this, width] { RunAnimation(fMainSlideInAnimation, QPoint(0, 0), QPoint(width, 0), isVisible()); });
}

void tMainForm::MainSlideInFinished(bool aWasShow)
{
  if (aWasShow) {
    // The finished procedure is taken out and cleared before it runs, so it runs once and may
    // store a new one.
    if (fShowFinishedProc) {
      auto proc = std::move(fShowFinishedProc);
      fShowFinishedProc = nullptr;
      proc(fMainSlideInAnimation);
    }
    return;
  }
  // At the end of a slide out the results' panel goes back to its frame and the preferences are
  // parked, before the saved main window returns.
  fMainSlideIn->hide();
  if (WindowShowingMain() == tWindowShowing::wsResults) {
    if (tResultsFrame* results = tResultsFrame::Instance())
      if (results->Rectangle_Main)
        results->Rectangle_Main->setParent(results);
  }
  if (WindowShowingMain() == tWindowShowing::wsPreferences)
    if (tPreferencesFrame* preferences = tPreferencesFrame::Instance())
      preferences->Park();
  SetWindowShowingMain(fMainSlideInTag);
}

void tMainForm::SkinButton_SlideInHomeClick()
{
  // The back button closes whichever of the two is showing; for any other main window it does
  // nothing.
  if (WindowShowingMain() == tWindowShowing::wsResults)
    ShowResults(false, nullptr);
  else if (WindowShowingMain() == tWindowShowing::wsPreferences)
    ShowPreferences(false, 101);
}

void tMainForm::DoShowUserData(tSender /*aSender*/, tShowSpecificUserResults* aUserData,
                               std::function<void(tSender)> aFinished)
{
  // Stored before the slide in starts, so MainSlideInFinished finds it when the results have slid
  // in.
  fShowFinishedProc = std::move(aFinished);
  ShowResults(true, aUserData);
}
