#pragma once
// The main window: hosts the home screen, the exercise screen (its Layout_Main re-parented into
// the window's client area) and the drop-down layer of the lesson introduction and finish, and
// serves the screens' navigation reports (iMainWindowServices). One window for the process; it
// installs itself as the main-window services and as the main form when created and removes both
// before it is freed.
//
// Navigation: home (wsHome) -> lesson introduction in the drop-down (wsLessonIntro) -> exercise
// (wsExercise) -> lesson finish in the drop-down (wsLessonFinish) -> home or the next lesson.
//
// Main thread only.

#include "kernel/iMainWindowServices.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QPropertyAnimation;
class tExerciseContentsForm;
class tExerciseStatistics;
class tHomeScreenFrame;
class tVMMain;

class tMainForm : public QMainWindow, public iMainWindowServices
{
public:
  static constexpr int cDesignWidth = 1024;
  static constexpr int cDesignHeight = 700;
  static constexpr int cMinWidth = 1024;
  static constexpr int cMinHeight = 600;
  static constexpr int cDropDownMS = 400;

  tMainForm();
  ~tMainForm() override;
  tMainForm(const tMainForm&) = delete;
  tMainForm& operator=(const tMainForm&) = delete;

  // Creates the exercise screen and the home screen and binds them to the kernel (nothing of
  // this without a kernel). Called once by the start-up after the window exists.
  void CreateScreens();
  // Unbinds the screens from the kernel and frees them (before the kernel goes).
  void FreeScreens();
  // The home screen in the main slot: the drop-down and the exercise screen hidden.
  void ShowHome();

  tHomeScreenFrame* HomeScreen() const { return fHomeScreen.get(); }
  tExerciseContentsForm* ExerciseScreen() const { return fExerciseScreen.get(); }
  QWidget* Layout_Client() const { return fClient; }
  QWidget* Layout_DropDown() const { return fDropDown; }
  // True while the drop-down layer is shown (also during its slide).
  bool DropDownShown() const { return fDropDownShown; }

  // Makes every slide instant (tests).
  static bool fAnimationsOff;

  // ---- iMainWindowServices ----
  void ShowWindowAction(tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                        tNotifyEvent aEvent) override;
  tWindowShowing WindowShowingMain() const override { return fWindowShowingMain; }
  void SetWindowShowingMain(tWindowShowing aValue) override;
  void ShowDropDownView(bool aShow, bool aAnimated) override;
  void ShowResults(bool aVisible, tShowSpecificUserResults* aUserData) override;
  void ShowPreferences(bool aShow, int aMasterItem) override;
  void ShowMicTuningWizard(bool aPercussive, bool aSetActiveWhenClosed, tMicWizardConfigMode aConfigMode) override;
  void HideMicTuningWizard() override;
  void DoCloseLessonFinish(tSender aSender, tNavigationOptionID aChoice) override;
  void SpeedButton_HomeClick(tSender aSender) override;
  void SkinButton_HelpClick(tSender aSender) override;
  QWidget* MainWindowWidget() override { return fClient; }
  tVMMain* VMMain() override { return fVMMain.get(); }
  void SetBackgroundImageVisible(bool aVisible) override;
  void BringExerciseScreenToFront() override;

  // ---- Kernel events ----
  void DoShowExerciseScreen(tSender aSender, tExerciseScreenState aState);
  void DoShowLessonFinish(tSender aSender, tExerciseStatistics* aExerciseStats);

protected:
  void resizeEvent(QResizeEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;

private:
  void PlaceLayers();
  void SetExerciseVisible(bool aVisible);

  QWidget* fClient = nullptr;
  QWidget* fDropDown = nullptr;
  QPropertyAnimation* fDropDownAnimation = nullptr;
  bool fDropDownShown = false;
  bool fBackgroundVisible = true;
  tWindowShowing fWindowShowingMain = tWindowShowing::wsNone;
  std::unique_ptr<tVMMain> fVMMain;
  std::unique_ptr<tExerciseContentsForm> fExerciseScreen;
  std::unique_ptr<tHomeScreenFrame> fHomeScreen;
  QPointer<QWidget> fExerciseLayout;
};
