#include "app/foMain.h"
#include "screens/setup/frPreferences.h"

#include "app/foExerciseContents.h"
#include "app/uProgramBlock.h"
#include "app/foMain_Internal.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonFinish.h"
#include "screens/lesson/frLessonIntro.h"
#include "controls/dmStyling.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uHelpHints.h"
#include "engine/uExcBaseShared.h"
#include "exercises/uExcList.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uProgStr.h"
#include "input/uVMNoteToolbar.h"
#include "kernel/uKorKernel.h"
#include "kernel/uVMMain.h"
#include "screens/results/frResults.h"
#include "screens/editors/foCourseEditor.h"
#include "screens/setup/frMicTuningWizard.h"
#include "screens/setup/uVMExerciseSettings.h"
#include "users/uLogin.h"
#include "users/uUserSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

bool tMainForm::fAnimationsOff = false;

namespace {
const QString cCreate = QStringLiteral("tMainForm.FormCreate");

// The client area under every screen: the background picture scaled to cover it (a dark gradient
// until the picture is there), plain dark while the home screen hides the picture.
class tMainClient : public QWidget
{
public:
  explicit tMainClient(QWidget* aParent, const bool& aBackgroundVisible)
      : QWidget(aParent), fBackgroundVisible(aBackgroundVisible)
  {
    // 5. The picture of the program's resources.
    OSLoadBitmapFromResource(fBackground, QStringLiteral("HomeBackGround2048"));
  }
  bool HasPicture() const { return !fBackground.isNull(); }

protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    QPainter painter(this);
    if (!fBackgroundVisible) {
      painter.fillRect(rect(), QColor(0x20, 0x20, 0x24));
      return;
    }
    if (!fBackground.isNull()) {
      painter.fillRect(rect(), QColor(0x1A, 0x24, 0x33));
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(
          tVMMain::CalcBackgroundImageBounds(width(), height(), fBackground.width(), fBackground.height()),
          fBackground);
      return;
    }
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0x1B, 0x25, 0x35));
    gradient.setColorAt(1, QColor(0x0C, 0x11, 0x1A));
    painter.fillRect(rect(), gradient);
  }

private:
  const bool& fBackgroundVisible;
  QImage fBackground;
};

// The progress text's ring stands just after its text, in the gap before the lesson caption, not
// on the words (it explains the whole line and the strip below).
std::optional<QPointF> BesideTheText(QWidget* aControl, const tHelpTopicData& /*aTopic*/)
{
  return QPointF(aControl->width() + 6, aControl->height() / 2.0);
}

// The lesson caption's ring sits on its chevron, the part that opens the lesson's details, not on
// the caption's words: the chevron is the last ink of the button's middle row, as it paints itself.
std::optional<QPointF> OnTheChevron(QWidget* aControl, const tHelpTopicData& /*aTopic*/)
{
  if (aControl->width() <= 0 || aControl->height() < 6)
    return std::nullopt;
  QImage image(aControl->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  aControl->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  const int y = std::clamp(aControl->height() / 2, 2, aControl->height() - 3);
  const auto inkAt = [&](int aX) {
    return qAlpha(image.pixel(aX, y)) >= 64 || qAlpha(image.pixel(aX, y - 2)) >= 64 ||
           qAlpha(image.pixel(aX, y + 2)) >= 64;
  };
  int right = image.width() - 1;
  while (right >= 0 && !inkAt(right))
    --right;
  if (right < 0)
    return std::nullopt;
  // The chevron's run of ink, up to the gap before the text.
  int left = right;
  for (int x = right - 1; x >= 0 && left - x <= 4; --x)
    if (inkAt(x))
      left = x;
  return QPointF((left + right + 1) / 2.0, aControl->height() / 2.0);
}
}  // namespace

namespace kvMainForm {

QWidget* MakeLayer(QWidget* aParent, const QString& aName, QRgb aFill)
{
  auto* layer = new QWidget(aParent);
  layer->setObjectName(aName);
  if (qAlpha(aFill) != 0) {
    layer->setAutoFillBackground(true);
    QPalette palette = layer->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(aFill));
    layer->setPalette(palette);
  }
  layer->hide();
  return layer;
}

tCtrlSkinBtnIcon* MakeToolButton(QWidget* aParent, const QString& aName, int aTag, tVectorSymbolID aSymbol)
{
  auto* button = new tCtrlSkinBtnIcon(aParent);
  button->setObjectName(aName);
  button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_Transparent);
  button->SetTag(aTag);
  button->SetVectorSymbolID(aSymbol);
  button->SetVectorSymbolScale(1.1);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

void SetSymbolLeading(tCtrlSkinBtnIcon* aButton)
{
  // The symbol in the text's left indent.
  aButton->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaLeading);
  aButton->SetVectorSymbolOffsetX(17);
}

QPropertyAnimation* MakeAnimation(QWidget* aTarget, QObject* aOwner, int aDurationMS)
{
  auto* animation = new QPropertyAnimation(aTarget, "pos", aOwner);
  animation->setDuration(aDurationMS);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  return animation;
}

void RunAnimation(QPropertyAnimation* aAnimation, QPoint aFrom, QPoint aTo, bool aAnimated)
{
  aAnimation->stop();
  aAnimation->setStartValue(aFrom);
  aAnimation->setEndValue(aTo);
  if (aAnimated && !tMainForm::fAnimationsOff) {
    aAnimation->start();
    return;
  }
  // Instant: the end position at once and the end handler in the same call.
  if (auto* target = qobject_cast<QWidget*>(aAnimation->targetObject()))
    target->move(aTo);
  emit aAnimation->finished();
}

}  // namespace kvMainForm

using namespace kvMainForm;

tMainForm::tMainForm()
{
  setObjectName(QStringLiteral("MainForm"));
  // 1. The models.
  CreateExerciseSettingsModel();
  fVMMain = std::make_unique<tVMMain>();
  fClient = new tMainClient(this, fBackgroundVisible);
  fClient->setObjectName(QStringLiteral("Layout_Client"));
  // Every screen's scroll bars in the program's look, not the platform's light grey.
  fClient->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("scrollbarstyle")));
  setCentralWidget(fClient);
  Guarded(cCreate, [this] {
    // 3. The layers start hidden.
    CreateLayers();
    CreateToolbar();
    // 4. The menu bar and its first visibility.
    CreateMenu();
    InitialMenuVisibility();
    // 9. Texts now and after every language load; the app-wide notifications.
    gProgStr.AddNotifyMeOnLoad(this, &tMainForm::LoadLanguage, cCreate);
    if (gProgStr.LanguageIsLoaded())
      LoadLanguage(nullptr);
    tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tMainForm::DoGUINotify), cCreate);
    // 11. Caption.
    setWindowTitle(OSFormat(QStringLiteral("Korvane %s %s"), {gProgramVersion.AsText(), QStringLiteral("(BETA)")}));
    // 12. Help topics.
    using enum tReferencePoint;
    tHelpTopics::Add(fButtonHome, 6670, -25, 0, rpsCenter);
    tHelpTopics::Add(fLabelProgress, 6672, 0, 0, rpsCenter);
    tHelpTopics::SetPlacer(fLabelProgress, BesideTheText);
    tHelpTopics::SetPlacer(fButtonLessonInfo, OnTheChevron);
    tHelpTopics::Add(fButtonExerciseOptions, 6678, 0, 0, rpsCenter);
  });
  resize(cDesignWidth, cDesignHeight + (menuBar() ? menuBar()->sizeHint().height() : 0));
  // Keys reach KeyDown before the focused control and Qt's focus chain.
  qApp->installEventFilter(this);
  SetMainWindowServices(this);
  SetMainForm(this);
}

tMainForm::~tMainForm()
{
  qApp->removeEventFilter(this);
  gProgStr.RemoveNotify(this, &tMainForm::LoadLanguage);
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tMainForm::DoGUINotify));
  for (QPropertyAnimation* animation :
       {fDropDownAnimation, fExerciseScreenAnimation, fSlideInAnimation, fPopUpAnimation, fMainSlideInAnimation,
        fSlideOutAnimation, fSlideInNewAnimation})
    if (animation) {
      QObject::disconnect(animation, nullptr, nullptr, nullptr);
      animation->stop();
    }
  FreeScreens();
  // The frames that live on beyond the window take their panels back from its layers.
  auto giveBack = [this](QWidget* aPanel, QWidget* aFrame) {
    if (aPanel && aFrame && isAncestorOf(aPanel)) {
      aPanel->hide();
      aPanel->setParent(aFrame);
    }
  };
  if (tResultsFrame* results = tResultsFrame::Instance())
    giveBack(results->Rectangle_Main, results);
  if (tLessonIntroFrame* intro = tLessonIntroFrame::Instance())
    giveBack(intro->Rectangle_Main, intro);
  if (tLessonFinishFrame* finish = tLessonFinishFrame::Instance())
    giveBack(finish->Rectangle_Main, finish);
  if (tMicTuningFrame* wizard = tMicTuningFrame::Instance())
    giveBack(wizard->Rectangle_Main, wizard);
  fVMExerciseSettings.reset();
  if (MainWindowServices() == this)
    SetMainWindowServices(nullptr);
  if (MainForm() == this)
    SetMainForm(nullptr);
}

void tMainForm::CreateLayers()
{
  fExerciseScreenLayout = MakeLayer(fClient, QStringLiteral("Layout_ExerciseScreen"), 0);
  fToolbar = MakeLayer(fExerciseScreenLayout, QStringLiteral("Rectangle_Toolbar"), 0xFF1A1B23);
  fToolbar->show();
  fDropDown = MakeLayer(fExerciseScreenLayout, QStringLiteral("Rectangle_DropDown"), 0xE7202020);
  fSlideIn = MakeLayer(fExerciseScreenLayout, QStringLiteral("Rectangle_SlideIn"), 0xFF000000);
  fSlideIn->resize(cSlideInWidth, height());
  fPopUp = MakeLayer(fClient, QStringLiteral("Rectangle_PopUp"), 0xE7202020);
  fMainSlideIn = MakeLayer(fClient, QStringLiteral("Layout_SlideIn"), 0xFF1A2433);
  auto* topBar = MakeLayer(fMainSlideIn, QStringLiteral("Rectangle_SlideInTopBar"), 0xFF1A1B23);
  topBar->show();
  fSlideInTitle = new QLabel(topBar);
  fSlideInTitle->setObjectName(QStringLiteral("Label_SlideInTitle"));
  fSlideInTitle->setAlignment(Qt::AlignCenter);
  fSlideInTitle->setStyleSheet(QStringLiteral("color: silver; font-size: 17px;"));
  fSlideInHome =
      MakeToolButton(topBar, QStringLiteral("SkinButton_SlideInHome"), 1, tVectorSymbolID::vsCircleArrowBack);
  SetSymbolLeading(fSlideInHome);
  fSlideInHome->setGeometry(8, 2, 193, 38);
  fSlideInHome->OnClick = [this] { SkinButton_SlideInHomeClick(); };
  fMainSlideInContent = MakeLayer(fMainSlideIn, QStringLiteral("Layout_SlideInContent"), 0);
  fMainSlideInContent->show();

  fDropDownAnimation = MakeAnimation(fDropDown, this, cDropDownMS);
  fExerciseScreenAnimation = MakeAnimation(fExerciseScreenLayout, this, cExerciseScreenMS);
  fSlideInAnimation = MakeAnimation(fSlideIn, this, cSlideInMS);
  fPopUpAnimation = MakeAnimation(fPopUp, this, cPopUpMS);
  fMainSlideInAnimation = MakeAnimation(fMainSlideIn, this, cMainSlideInMS);
  fSlideInNewAnimation = new QPropertyAnimation(this);
  fSlideInNewAnimation->setPropertyName("pos");
  fSlideInNewAnimation->setDuration(cSlideOutMS);
  fSlideOutAnimation = new QPropertyAnimation(this);
  fSlideOutAnimation->setPropertyName("pos");
  fSlideOutAnimation->setDuration(cSlideOutMS);
  fSlideOutAnimation->setEasingCurve(QEasingCurve::InQuad);

  QObject::connect(fDropDownAnimation, &QPropertyAnimation::finished, this, [this] {
    const bool wasShow = fDropDownAnimation->startValue().toPoint().y() != 0;
    if (wasShow) {
      DelayedOnMainThread(this, [] {
        if (tLessonIntroFrame* intro = tLessonIntroFrame::Instance())
          intro->SetAnimationFinished(true, QStringLiteral("tMainForm.FloatAnimation_DropDownFinish"));
      });
      return;
    }
    fDropDown->hide();
    SetWindowShowingMain(tWindowShowing::wsExercise);
    if (KorKernel)
      KorKernel->CheckLatencyCompensate();
  });
  QObject::connect(fExerciseScreenAnimation, &QPropertyAnimation::finished, this,
                   [this] { ExerciseScreenSlideFinished(fExerciseScreenSlidingIn); });
  QObject::connect(fSlideInAnimation, &QPropertyAnimation::finished, this, [this] { SlideInFinished(); });
  QObject::connect(fPopUpAnimation, &QPropertyAnimation::finished, this,
                   [this] { PopUpFinished(fPopUpAnimation->startValue().toPoint().y() == 0); });
  QObject::connect(fMainSlideInAnimation, &QPropertyAnimation::finished, this,
                   [this] { MainSlideInFinished(fMainSlideInAnimation->startValue().toPoint().x() != 0); });
}

void tMainForm::CreateToolbar()
{
  fButtonHome = MakeToolButton(fToolbar, QStringLiteral("SkinButton_Home"), 1, tVectorSymbolID::vsCircleArrowBack);
  SetSymbolLeading(fButtonHome);
  fButtonHome->setGeometry(8, 2, 193, 38);
  fButtonHome->OnClick = [this] { SpeedButton_HomeClick(this); };
  fLabelProgress = new QLabel(fToolbar);
  fLabelProgress->setObjectName(QStringLiteral("Label_Progress"));
  fLabelProgress->setStyleSheet(QStringLiteral("color: silver; font-size: 17px;"));
  fLabelProgress->setGeometry(114, 4, 100, 34);
  fButtonLessonInfo =
      MakeToolButton(fToolbar, QStringLiteral("SkinButton_LessonInfo"), 2, tVectorSymbolID::vsBracketDown);
  fButtonLessonInfo->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaTextTrailing);
  fButtonLessonInfo->SetVectorSymbolOffsetX(14);
  fButtonLessonInfo->OnClick = [this] { Button_LessonInfoClick(); };
  // The progress text runs into the caption's area as it grows: the caption keeps clear of it.
  fButtonLessonInfo->SetTextKeepClearOf(fLabelProgress);
  fButtonHelp = MakeToolButton(fToolbar, QStringLiteral("SkinButton_Help"), 3, tVectorSymbolID::vsCircleQuestionMark);
  fButtonHelp->OnClick = [this] { SkinButton_HelpClick(this); };
  fButtonExerciseOptions =
      MakeToolButton(fToolbar, QStringLiteral("SkinButton_ExerciseOptions"), 4, tVectorSymbolID::vsDrawer);
  fButtonExerciseOptions->OnClick = [this] { Button_ExerciseOptionsClick(); };
  // 7. The four buttons navigate with the keyboard.
  for (tCtrlSkinBtnIcon* button : {fButtonHome, fButtonLessonInfo, fButtonHelp, fButtonExerciseOptions})
    button->SetOnButtonNavigation([this](int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDown) {
      DoButtonNavigation(aButtonID, aNavigation, aIsKeyDown);
    });
  // 6. The toolbar and the slide-in are no tab stops.
  fToolbar->setFocusPolicy(Qt::NoFocus);
  fSlideIn->setFocusPolicy(Qt::NoFocus);
}

void tMainForm::CreateScreens()
{
  if (!KorKernel || fHomeScreen)
    return;
  Guarded(QStringLiteral("tMainForm.CreateScreens"), [this] {
    fExerciseScreen = std::make_unique<tExerciseContentsForm>();
    fExerciseLayout = fExerciseScreen->Layout_Main;
    // The options hint points at the toolbar's options button.
    fExerciseScreen->SetExOptionsHintTarget(fButtonExerciseOptions);
    if (fExerciseLayout) {
      fExerciseLayout->setParent(fExerciseScreenLayout);
      fExerciseLayout->lower();
      fExerciseLayout->hide();
    }
    // 10. The home screen and its buttons.
    fHomeScreen = std::make_unique<tHomeScreenFrame>();
    KorKernel->SetVMHomeScreen(&fHomeScreen->VMHomeScreen());
    BindHomeScreen();
    // 2. The kernel's and the exercise list's events.
    if (tExerciseList* exercises = KorKernel->Exercises()) {
      if (exercises->ExSharedRes())
        exercises->ExSharedRes()->OnQuestionAndScoreChanged = [this](tSender aSender) {
          DoQuestionAndScoreChanged(aSender);
        };
      exercises->SetOnExerciseStateChanged(
          [this](tSender aSender, tExcBase* aExercise) { DoExerciseStateChanged(aSender, aExercise); });
    }
    KorKernel->fOnLessonChanged = [this](tSender aSender, tCourseLesson* aLesson) {
      DoLessonChanged(aSender, aLesson);
    };
    KorKernel->fOnShowLessonFinish = [this](tSender aSender, tExerciseStatistics* aStats) {
      DoShowLessonFinish(aSender, aStats);
    };
    KorKernel->fOnPrepareExerciseScreen = [this](tSender aSender) { DoPrepareExerciseScreen(aSender); };
    KorKernel->fOnShowExerciseScreen = [this](tSender aSender, tExerciseScreenState aState) {
      DoShowExerciseScreen(aSender, aState);
    };
    KorKernel->fOnConnectGUI = [this](tSender aSender) { DoConnectGUI(aSender); };
    KorKernel->fOnShowMicWizard = [this](tSender, bool aPercussive, bool aSetActive, tMicWizardConfigMode aMode) {
      ShowMicTuningWizard(aPercussive, aSetActive, aMode);
    };
    KorKernel->fOnCanShowMicWizard = [this](tSender, bool& aCan) { aCan = fPopUp->isHidden(); };
    KorKernel->fOnAllowMicWizardChange = [this](tSender aSender, bool aAllow) {
      DoAllowMicWizardChange(aSender, aAllow);
    };
    // A course file opened from the command line becomes the user's course.
    KorKernel->fOnSetUserAssignedCourse = [this](tSender, const QString& aPath) {
      fVMMain->SetUserAssignedCourse(aPath);
    };
    // The exercise screen exists: the menus take its actions.
    DoConnectGUI(this);
  });
  FormResize();
}

void tMainForm::BindHomeScreen()
{
  tHomeScreenFrame* home = fHomeScreen.get();
  home->SkinButton_UsersResults->OnClick = [this] { ShowUsersResultsOnClick(this); };
  home->SkinButton_Assignments->OnClick = [this] { ShowAssignmentManagerOnClick(this); };
  home->SkinButton_CourseEditor->OnClick = [this] { ShowCourseEditorOnClick(this); };
  home->SkinButton_MusicLibrary->OnClick = [this] { ShowMusicLibraryOnClick(this); };
  QObject::connect(home->Button_Settings, &QPushButton::clicked, this, [this] { ShowPreferencesOnClick(this); });
}

void tMainForm::FreeScreens()
{
  // The course editor window lives until here (made by its first showing).
  tCourseEditorForm::FreeInstance();
  if (KorKernel) {
    if (fHomeScreen && KorKernel->VMHomeScreen() == &fHomeScreen->VMHomeScreen())
      KorKernel->SetVMHomeScreen(nullptr);
    if (tExerciseList* exercises = KorKernel->Exercises()) {
      if (exercises->ExSharedRes())
        exercises->ExSharedRes()->OnQuestionAndScoreChanged = nullptr;
      exercises->SetOnExerciseStateChanged(nullptr);
    }
    KorKernel->fOnLessonChanged = nullptr;
    KorKernel->fOnShowLessonFinish = nullptr;
    KorKernel->fOnPrepareExerciseScreen = nullptr;
    KorKernel->fOnShowExerciseScreen = nullptr;
    KorKernel->fOnConnectGUI = nullptr;
    KorKernel->fOnShowMicWizard = nullptr;
    KorKernel->fOnCanShowMicWizard = nullptr;
    KorKernel->fOnAllowMicWizardChange = nullptr;
    KorKernel->fOnSetUserAssignedCourse = nullptr;
  }
  if (fExerciseScreen && fExerciseScreen->VMNoteToolbar())
    fExerciseScreen->VMNoteToolbar()->OnNoteToolVisibleChanged = nullptr;
  // The menu items that mirror the exercise screen's actions forget them.
  for (QAction* item : findChildren<QAction*>())
    if (item->property(cMirrorSourceProperty).isValid()) {
      item->setProperty(cMirrorSourceProperty, QVariant());
      QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
    }
  fHomeScreen.reset();
  // The exercise layout lives in the window: it goes with its form.
  if (fExerciseLayout && fExerciseScreen)
    fExerciseLayout->setParent(fExerciseScreen.get());
  fExerciseScreen.reset();
}

void tMainForm::ShowHome()
{
  ShowExerciseOptions(false, false);
  if (fHomeScreen) {
    fHomeScreen->VMHomeScreen().SetVisible(true);
    fHomeScreen->VMHomeScreen().RefreshContents(true, false);
  }
  // The exercise screen slides out to the right, over the home screen.
  SlideExerciseScreen(false);
  SetWindowShowingMain(tWindowShowing::wsHome);
}

bool tMainForm::IsTeacher() const
{
  return gLocalUsers && gLocalUsers->LoginUser() && gLocalUsers->TeacherMode();
}

// ---- Texts and notifications ----

void tMainForm::LoadLanguage(tSender /*aSender*/)
{
  Guarded(QStringLiteral("tMainForm.LoadLanguage"), [this] {
    fButtonHome->SetText(gProgStr[5119]);
    fButtonExerciseOptions->setToolTip(gProgStr[28]);
    LoadMenuTexts();
    CreateAddIntervalMenuItems();
  });
}

void tMainForm::DoGUINotify(tSender /*aSender*/, tGUINotifyEventType aNotification)
{
  switch (aNotification) {
    case tGUINotifyEventType::gnyAfterUserLogin:
      if (gUserSettings && isVisible() &&
          gUserSettings->D.WindowPositions[0].Right > gUserSettings->D.WindowPositions[0].Left)
        gUserSettings->D.WindowPositions[0].SetToForm(*this);
      UpdateMenusAfterLogin();
      break;
    case tGUINotifyEventType::gnyBeforeLogOut:
      if (gUserSettings && isVisible())
        gUserSettings->D.WindowPositions[0].GetFromForm(*this);
      break;
    default: break;
  }
}

// ---- Main slot and reports ----

tWindowShowing tMainForm::WindowShowingMain() const
{
  return fVMMain->WindowShowingMain();
}

void tMainForm::SetWindowShowingMain(tWindowShowing aValue)
{
  if (aValue == tWindowShowing::wsNone)
    aValue = tWindowShowing::wsHome;
  if (aValue == WindowShowingMain())
    return;
  UpdateMainSlotMenus(aValue);
  const bool dropDownFrame = aValue == tWindowShowing::wsLessonIntro || aValue == tWindowShowing::wsLessonFinish ||
                             aValue == tWindowShowing::wsExerciseSetup;
  if (dropDownFrame && aValue != fDropDownContent) {
    HideDropDownPanel(fDropDownContent);
    fDropDownContent = aValue;
  }
  fVMMain->SetWindowShowingMain(aValue);
  UpdateHelpEnabled();
}

void tMainForm::ShowWindowAction(tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                                 tNotifyEvent aEvent)
{
  // 1. Only wsaEvent passes its event on.
  tNotifyEvent event = aAction == tWindowShowingAction::wsaEvent ? std::move(aEvent) : tNotifyEvent();
  // 2. The online course files closed: the menus are usable again.
  if (aWindow == tWindowShowing::wsCloudfileManager && !aShow) {
    if (QMenu* file = Menu(QStringLiteral("Menu_File")))
      file->menuAction()->setEnabled(true);
    if (QMenu* teacher = Menu(QStringLiteral("Menu_TeacherTools")))
      teacher->menuAction()->setEnabled(IsTeacher());
  }
  // 3. The teacher view hidden is the normal view shown.
  if (aWindow == tWindowShowing::wsTeacherView && !aShow) {
    aWindow = tWindowShowing::wsNormalView;
    aShow = true;
  }
  // 4. Windows of the main and pop-up layers move the pop-up layer.
  const int layer = tVMMain::LayerOf(aWindow);
  if (layer == 1 || layer == 3)
    ShowWindowActionMain(aSender, aWindow, aShow, event);
  else if (event)
    event(aSender);
  // 5. The navigation model.
  fVMMain->SetWindowShowing(aWindow, aShow);
  // 6.
  if (aAction == tWindowShowingAction::wsaRefreshContents && fHomeScreen)
    fHomeScreen->VMHomeScreen().RefreshContents(false, false);
}

// ---- Resize and close ----

void tMainForm::resizeEvent(QResizeEvent* aEvent)
{
  QMainWindow::resizeEvent(aEvent);
  // 1. The minimum size from the second resize on.
  if (fFormTag > 0)
    OSSetFormMinSize(this, cMinWidth, cMinHeight);
  fFormTag = 1;
  FormResize();
}

void tMainForm::FormResize()
{
  const QRect client = fClient->rect();
  if (!fExerciseScreenLayout)
    return;
  if (fExerciseScreenAnimation->state() != QAbstractAnimation::Running)
    fExerciseScreenLayout->setGeometry(client.translated(fExerciseScreenLayout->x(), 0));
  else
    fExerciseScreenLayout->resize(client.size());
  const QRect exercise = ExerciseRect();
  fToolbar->setGeometry(0, 0, exercise.width(), cToolbarHeight);
  // The toolbar's right-anchored buttons.
  const int width = exercise.width();
  // The lesson caption takes the room up to the help button (less a small gap), so that a long
  // caption is elided only where it really does not fit; the help button is as wide as it is high,
  // around its symbol, and stands right beside the options button, so that no empty room is left
  // between the two for the caption to lose.
  fButtonExerciseOptions->setGeometry(width - 972 + 906, 2, 66, 38);
  fButtonHelp->setGeometry(fButtonExerciseOptions->x() - 38, 2, 38, 38);
  fButtonLessonInfo->setGeometry(226, 2, std::max(0, fButtonHelp->x() - cToolbarGap - 226), 38);
  if (fExerciseLayout)
    fExerciseLayout->setGeometry(0, cToolbarHeight, width, std::max(0, exercise.height() - cToolbarHeight));
  // 3. The drop-down layer.
  if (fDropDown->isVisibleTo(fExerciseScreenLayout)) {
    if (fDropDownAnimation->state() != QAbstractAnimation::Running)
      fDropDown->setGeometry(0, 0, exercise.width(), exercise.height());
    else
      fDropDown->resize(exercise.size());
    PlaceDropDownContent();
  }
  // 4. The exercise options.
  if (fSlideIn->isVisibleTo(fExerciseScreenLayout) && fSlideInAnimation->state() != QAbstractAnimation::Running)
    fSlideIn->setGeometry(exercise.width() - fSlideIn->width(), cToolbarHeight, fSlideIn->width(),
                          exercise.height() - cToolbarHeight);
  // 5. The pop-up layer and the wizard in it.
  if (fPopUp->isVisibleTo(fClient) && fPopUpAnimation->state() != QAbstractAnimation::Running) {
    fPopUp->setGeometry(client);
    HideMicTuningWizard();
  }
  // The main slide-in.
  if (fMainSlideIn->isVisibleTo(fClient) && fMainSlideInAnimation->state() != QAbstractAnimation::Running)
    fMainSlideIn->setGeometry(client);
  fMainSlideIn->resize(client.size());
  if (QWidget* topBar = fMainSlideIn->findChild<QWidget*>(QStringLiteral("Rectangle_SlideInTopBar"))) {
    topBar->setGeometry(0, 0, client.width(), cToolbarHeight);
    fSlideInTitle->setGeometry(0, 0, client.width(), cToolbarHeight);
  }
  fMainSlideInContent->setGeometry(0, cToolbarHeight, client.width(), std::max(0, client.height() - cToolbarHeight));
}

QRect tMainForm::ExerciseRect() const
{
  return QRect(QPoint(0, 0), fExerciseScreenLayout->size());
}

void tMainForm::closeEvent(QCloseEvent* aEvent)
{
  // Closing logs the user out (results, user file and settings saved), reports the close and
  // puts the kernel into its shutdown.
  if (KorKernel && !KorKernel->InShutdown()) {
    const QString caller = QStringLiteral("tMainForm.FormClose");
    if (WindowShowingMain() == tWindowShowing::wsPreferences)
      Guarded(caller, [] {
        if (tPreferencesFrame* frame = tPreferencesFrame::Instance())
          frame->ApplyChangesOnExit();
      });
    Guarded(caller, [this] { KorKernel->DoPerformLogout(this, true); });
    Guarded(caller, [] { KorKernel->AppStateChanged(tAppStateChanged::ascFormClose); });
    Guarded(caller, [] { KorKernel->PrepareForShutdown(); });
    Guarded(caller, [] { PrepareGlobalsForShutdown(); });
  }
  QMainWindow::closeEvent(aEvent);
}

void tMainForm::SetBackgroundImageVisible(bool aVisible)
{
  fBackgroundVisible = aVisible;
  fClient->update();
}

void tMainForm::BringExerciseScreenToFront()
{
  if (fExerciseScreenLayout->isVisibleTo(fClient))
    fExerciseScreenLayout->raise();
  fPopUp->raise();
  fMainSlideIn->raise();
}
