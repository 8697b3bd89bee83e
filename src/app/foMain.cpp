#include "app/foMain.h"

#include "app/foExerciseContents.h"
#include "app/frHomeScreen.h"
#include "app/frLessonFinish.h"
#include "app/frLessonIntro.h"
#include "foundation/uOSDialogs.h"
#include "kernel/frInfoLayer.h"
#include "kernel/uKorKernel.h"
#include "kernel/uVMMain.h"
#include "screens/results/frResults.h"
#include "screens/setup/frMicTuningWizard.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>

#include <exception>

bool tMainForm::fAnimationsOff = false;

namespace {
const QString cMainForm = QStringLiteral("tMainForm");

// The client area: the window's dark background, under every screen.
class tMainClient : public QWidget
{
public:
  explicit tMainClient(QWidget* aParent, const bool& aBackgroundVisible)
      : QWidget(aParent), fBackgroundVisible(aBackgroundVisible)
  {
  }

protected:
  void paintEvent(QPaintEvent* /*aEvent*/) override
  {
    QPainter painter(this);
    if (!fBackgroundVisible) {
      painter.fillRect(rect(), QColor(0x20, 0x20, 0x24));
      return;
    }
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0x1B, 0x25, 0x35));
    gradient.setColorAt(1, QColor(0x0C, 0x11, 0x1A));
    painter.fillRect(rect(), gradient);
  }

private:
  const bool& fBackgroundVisible;
};

// Runs aWork; an error is reported under aCaller and the window goes on.
template <typename F>
void Guarded(const QString& aCaller, F&& aWork)
{
  try {
    aWork();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, aCaller, e);
  }
}
}  // namespace

tMainForm::tMainForm()
{
  setObjectName(QStringLiteral("MainForm"));
  fVMMain = std::make_unique<tVMMain>();
  setWindowTitle(QStringLiteral("Korvane"));
  setMinimumSize(cMinWidth, cMinHeight);
  resize(cDesignWidth, cDesignHeight);
  fClient = new tMainClient(this, fBackgroundVisible);
  fClient->setObjectName(QStringLiteral("Layout_Client"));
  setCentralWidget(fClient);
  fDropDown = new QWidget(fClient);
  fDropDown->setObjectName(QStringLiteral("Layout_DropDown"));
  fDropDown->hide();
  fDropDownAnimation = new QPropertyAnimation(fDropDown, "pos", this);
  fDropDownAnimation->setEasingCurve(QEasingCurve::OutCubic);
  SetMainWindowServices(this);
  SetMainForm(this);
}

tMainForm::~tMainForm()
{
  FreeScreens();
  if (MainWindowServices() == this)
    SetMainWindowServices(nullptr);
  if (MainForm() == this)
    SetMainForm(nullptr);
}

void tMainForm::CreateScreens()
{
  if (!KorKernel || fHomeScreen)
    return;
  Guarded(cMainForm + QStringLiteral(".CreateScreens"), [this] {
    fExerciseScreen = std::make_unique<tExerciseContentsForm>();
    fExerciseLayout = fExerciseScreen->Layout_Main;
    if (fExerciseLayout) {
      fExerciseLayout->setParent(fClient);
      fExerciseLayout->hide();
    }
    fHomeScreen = std::make_unique<tHomeScreenFrame>();
    KorKernel->SetVMHomeScreen(&fHomeScreen->VMHomeScreen());
    KorKernel->fOnShowExerciseScreen = [this](tSender aSender, tExerciseScreenState aState) {
      DoShowExerciseScreen(aSender, aState);
    };
    KorKernel->fOnShowLessonFinish = [this](tSender aSender, tExerciseStatistics* aStats) {
      DoShowLessonFinish(aSender, aStats);
    };
    // A course file opened from the command line becomes the user's course.
    KorKernel->fOnSetUserAssignedCourse = [this](tSender, const QString& aPath) {
      fVMMain->SetUserAssignedCourse(aPath);
    };
  });
  PlaceLayers();
}

void tMainForm::FreeScreens()
{
  if (KorKernel) {
    if (fHomeScreen && KorKernel->VMHomeScreen() == &fHomeScreen->VMHomeScreen())
      KorKernel->SetVMHomeScreen(nullptr);
    KorKernel->fOnShowExerciseScreen = nullptr;
    KorKernel->fOnShowLessonFinish = nullptr;
    KorKernel->fOnSetUserAssignedCourse = nullptr;
  }
  fHomeScreen.reset();
  // The exercise layout lives in the client area: it goes with its form.
  if (fExerciseLayout && fExerciseScreen)
    fExerciseLayout->setParent(fExerciseScreen.get());
  fExerciseScreen.reset();
}

void tMainForm::ShowHome()
{
  ShowDropDownView(false, false);
  SetExerciseVisible(false);
  if (fHomeScreen) {
    fHomeScreen->VMHomeScreen().SetVisible(true);
    fHomeScreen->VMHomeScreen().RefreshContents(true, false);
  }
  SetWindowShowingMain(tWindowShowing::wsHome);
}

void tMainForm::SetExerciseVisible(bool aVisible)
{
  if (!fExerciseLayout)
    return;
  fExerciseLayout->setVisible(aVisible);
  if (aVisible) {
    fExerciseLayout->setGeometry(fClient->rect());
    fExerciseLayout->raise();
    fDropDown->raise();
  }
}

void tMainForm::PlaceLayers()
{
  const QRect client = fClient->rect();
  if (fExerciseLayout)
    fExerciseLayout->setGeometry(client);
  if (fDropDownAnimation->state() != QAbstractAnimation::Running)
    fDropDown->setGeometry(fDropDownShown ? client : client.translated(0, -client.height()));
  else
    fDropDown->resize(client.size());
  for (QWidget* child : fDropDown->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    child->setGeometry(fDropDown->rect());
}

void tMainForm::resizeEvent(QResizeEvent* aEvent)
{
  QMainWindow::resizeEvent(aEvent);
  PlaceLayers();
}

void tMainForm::closeEvent(QCloseEvent* aEvent)
{
  // Closing logs the user out (results, user file and settings saved), reports the close and
  // puts the kernel into its shutdown.
  if (KorKernel && !KorKernel->InShutdown()) {
    Guarded(cMainForm + QStringLiteral(".FormClose"), [this] { KorKernel->DoPerformLogout(this, true); });
    Guarded(cMainForm + QStringLiteral(".FormClose"), [] { KorKernel->AppStateChanged(tAppStateChanged::ascFormClose); });
    Guarded(cMainForm + QStringLiteral(".FormClose"), [] { KorKernel->PrepareForShutdown(); });
  }
  QMainWindow::closeEvent(aEvent);
}

// ---- Navigation ----

void tMainForm::ShowWindowAction(tSender /*aSender*/, tWindowShowing aWindow, bool aShow,
                                 tWindowShowingAction /*aAction*/, tNotifyEvent aEvent)
{
  if (aShow && (aWindow == tWindowShowing::wsHome || aWindow == tWindowShowing::wsExercise ||
                aWindow == tWindowShowing::wsLessonIntro || aWindow == tWindowShowing::wsLessonFinish))
    SetWindowShowingMain(aWindow);
  if (aEvent)
    aEvent(this);
}

void tMainForm::SetWindowShowingMain(tWindowShowing aValue)
{
  fWindowShowingMain = aValue;
  fVMMain->SetWindowShowingMain(aValue);
}

void tMainForm::ShowDropDownView(bool aShow, bool aAnimated)
{
  const QRect client = fClient->rect();
  const QPoint shown(0, 0);
  const QPoint hidden(0, -client.height());
  fDropDownAnimation->stop();
  QObject::disconnect(fDropDownAnimation, &QPropertyAnimation::finished, nullptr, nullptr);
  fDropDownShown = aShow;
  fDropDown->resize(client.size());
  if (aShow) {
    fDropDown->show();
    fDropDown->raise();
  }
  if (!aAnimated || fAnimationsOff || !isVisible()) {
    fDropDown->move(aShow ? shown : hidden);
    fDropDown->setVisible(aShow);
    if (!aShow && fWindowShowingMain == tWindowShowing::wsLessonIntro && fExerciseLayout && fExerciseLayout->isVisible())
      SetWindowShowingMain(tWindowShowing::wsExercise);
    return;
  }
  fDropDownAnimation->setDuration(cDropDownMS);
  fDropDownAnimation->setStartValue(fDropDown->pos());
  fDropDownAnimation->setEndValue(aShow ? shown : hidden);
  if (!aShow)
    QObject::connect(fDropDownAnimation, &QPropertyAnimation::finished, fDropDown, [this] {
      fDropDown->hide();
      if (fExerciseLayout && fExerciseLayout->isVisible())
        SetWindowShowingMain(tWindowShowing::wsExercise);
    });
  fDropDownAnimation->start();
}

void tMainForm::DoShowExerciseScreen(tSender /*aSender*/, tExerciseScreenState aState)
{
  Guarded(cMainForm + QStringLiteral(".DoShowExerciseScreen"), [&] {
    if (aState == tExerciseScreenState::essHide) {
      SetExerciseVisible(false);
      return;
    }
    if (fHomeScreen)
      fHomeScreen->VMHomeScreen().SetVisible(false);
    SetExerciseVisible(true);
    if (aState == tExerciseScreenState::essShowWLessonIntro) {
      tLessonIntroFrame::CreateShow(fDropDown, true);
      PlaceLayers();
      ShowDropDownView(true, true);
      SetWindowShowingMain(tWindowShowing::wsLessonIntro);
    } else {
      // essShow keeps what the drop-down holds.
      if (!fDropDownShown)
        SetWindowShowingMain(tWindowShowing::wsExercise);
    }
  });
}

void tMainForm::DoShowLessonFinish(tSender /*aSender*/, tExerciseStatistics* aExerciseStats)
{
  Guarded(cMainForm + QStringLiteral(".DoShowLessonFinish"), [&] {
    tLessonFinishFrame* finish = tLessonFinishFrame::CheckCreate();
    finish->ShowIt(fDropDown, aExerciseStats, KorKernel && KorKernel->InCourseMode(), true);
    ShowDropDownView(true, true);
    SetWindowShowingMain(tWindowShowing::wsLessonFinish);
  });
}

void tMainForm::DoCloseLessonFinish(tSender /*aSender*/, tNavigationOptionID aChoice)
{
  Guarded(cMainForm + QStringLiteral(".DoCloseLessonFinish"), [&] {
    if (aChoice != tNavigationOptionID::noiBackClicked && KorKernel)
      KorKernel->AppStateChanged(tAppStateChanged::ascExerciseBegin);
    // Every choice returns to the home screen here; the lesson moves come with the course navigation.
    ShowHome();
  });
}

void tMainForm::SpeedButton_HomeClick(tSender /*aSender*/)
{
  Guarded(cMainForm + QStringLiteral(".SpeedButton_HomeClick"), [this] {
    if (KorKernel)
      KorKernel->SetMode(0, false, false);
    ShowHome();
  });
}

void tMainForm::SkinButton_HelpClick(tSender /*aSender*/)
{
  Guarded(cMainForm + QStringLiteral(".SkinButton_HelpClick"),
          [this] { tInfoLayerFrame::CreateShow(fClient, MainWindowShowWindowAction(), nullptr); });
}

void tMainForm::ShowResults(bool aVisible, tShowSpecificUserResults* aUserData)
{
  Guarded(cMainForm + QStringLiteral(".ShowResults"), [&] {
    if (aVisible)
      tResultsFrame::CreateShow(fClient, aUserData);
  });
}

void tMainForm::ShowPreferences(bool /*aShow*/, int /*aMasterItem*/) {}

void tMainForm::ShowMicTuningWizard(bool aPercussive, bool aSetActiveWhenClosed, tMicWizardConfigMode aConfigMode)
{
  Guarded(cMainForm + QStringLiteral(".ShowMicTuningWizard"),
          [&] {
            tMicTuningFrame::CreateShow(fClient, aPercussive, aSetActiveWhenClosed, aConfigMode, MainWindowShowWindowAction());
          });
}

void tMainForm::HideMicTuningWizard() {}

void tMainForm::SetBackgroundImageVisible(bool aVisible)
{
  fBackgroundVisible = aVisible;
  fClient->update();
}

void tMainForm::BringExerciseScreenToFront()
{
  if (fExerciseLayout && fExerciseLayout->isVisible())
    fExerciseLayout->raise();
  fDropDown->raise();
}
