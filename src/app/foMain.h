#pragma once
// The main window: hosts the home screen, the exercise screen with its toolbar, and the four
// animated layers other screens are shown in, carries the main menu, and serves the screens'
// navigation reports (iMainWindowServices). One window for the process; it installs itself as the
// main-window services and as the main form when created and removes both before it is freed.
//
// Layers (children of the client area, bottom to top):
//   home screen        the home screen frame's Layout_Main
//   Layout_ExerciseScreen
//     Rectangle_Toolbar (42 high: Home, progress text, lesson info, Help, exercise options)
//     the exercise screen's Layout_Main below the toolbar
//     Rectangle_DropDown  lesson introduction, lesson finish, exercise setup (slides from the top)
//     Rectangle_SlideIn   exercise options (slides in from the right, below the toolbar)
//   Rectangle_PopUp    wizard, students' results, assignment manager (slides up from the bottom)
//   Layout_SlideIn     results and preferences with a top bar and a back button (from the right)
//
// Every screen opened from the window has one small function in foMain_Screens.cpp that calls its
// CreateShow.
//
// Main thread only. Parts: foMain.cpp (creation, main slot, reports, resize, close),
// foMain_Layers.cpp (layers, exercise-screen navigation, toolbar), foMain_Menu.cpp (menu bar and
// commands), foMain_Keys.cpp (keyboard), foMain_Screens.cpp (screens opened from here).

#include "kernel/iMainWindowServices.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPropertyAnimation;
class tCourseLesson;
class tCtrlSkinBtnIcon;
class tExcBase;
class tExerciseContentsForm;
class tExerciseStatistics;
class tHomeScreenFrame;
class tVMExerciseSettings;
class tVMMain;
enum class tButtonNavigation : uint8_t;
enum class tGUINotifyEventType : uint8_t;

class tMainForm : public QMainWindow, public iMainWindowServices
{
public:
  // The window's design size and its minimum from the second resize on.
  static constexpr int cDesignWidth = 972;
  static constexpr int cDesignHeight = 643;
  static constexpr int cMinWidth = 1024;
  static constexpr int cMinHeight = 600;
  static constexpr int cToolbarHeight = 42;
  // The room kept between neighbouring buttons of the toolbar.
  static constexpr int cToolbarGap = 8;
  // The exercise options' drawer: their rows' width and the list's scroll bar beside them
  // (tExerciseSettingsFrame::cDrawerWidth).
  static constexpr int cSlideInWidth = 362;
  // Animation durations (ms).
  static constexpr int cDropDownMS = 401;
  static constexpr int cExerciseScreenMS = 401;
  static constexpr int cSlideInMS = 402;
  static constexpr int cPopUpMS = 200;
  static constexpr int cMainSlideInMS = 400;
  static constexpr int cSlideOutMS = 300;
  static constexpr int cAddIntervalItemCount = 17;

  tMainForm();
  ~tMainForm() override;
  tMainForm(const tMainForm&) = delete;
  tMainForm& operator=(const tMainForm&) = delete;

  // Creates the exercise screen and the home screen and binds them to the kernel (nothing of
  // this without a kernel). Called once by the start-up after the window exists.
  void CreateScreens();
  // Unbinds the screens from the kernel and frees them (before the kernel goes).
  void FreeScreens();
  // The home screen in the main slot: the layers and the exercise screen hidden.
  void ShowHome();

  tHomeScreenFrame* HomeScreen() const { return fHomeScreen.get(); }
  tExerciseContentsForm* ExerciseScreen() const { return fExerciseScreen.get(); }
  QWidget* Layout_Client() const { return fClient; }
  QWidget* Layout_ExerciseScreen() const { return fExerciseScreenLayout; }
  QWidget* Layout_DropDown() const { return fDropDown; }
  QWidget* Rectangle_Toolbar() const { return fToolbar; }
  QWidget* Rectangle_SlideIn() const { return fSlideIn; }
  QWidget* Rectangle_PopUp() const { return fPopUp; }
  QWidget* Layout_SlideIn() const { return fMainSlideIn; }
  // Where the main slide-in's screen goes (below its top bar).
  QWidget* Layout_SlideInContent() const { return fMainSlideInContent; }
  QLabel* Label_SlideInTitle() const { return fSlideInTitle; }
  tCtrlSkinBtnIcon* SkinButton_SlideInHome() const { return fSlideInHome; }
  tCtrlSkinBtnIcon* SkinButton_Home() const { return fButtonHome; }
  QLabel* Label_Progress() const { return fLabelProgress; }
  tCtrlSkinBtnIcon* SkinButton_LessonInfo() const { return fButtonLessonInfo; }
  tCtrlSkinBtnIcon* SkinButton_Help() const { return fButtonHelp; }
  tCtrlSkinBtnIcon* SkinButton_ExerciseOptions() const { return fButtonExerciseOptions; }
  // True while the drop-down layer is shown (also during its slide).
  bool DropDownShown() const { return fDropDownShown; }
  // The frame the drop-down holds (wsLessonIntro, wsLessonFinish, wsExerciseSetup or wsNone).
  tWindowShowing DropDownContent() const { return fDropDownContent; }
  // True while the exercise options are shown (also during their slide).
  bool ExerciseOptionsShown() const { return fSlideInTag != 0; }
  // True while the pop-up layer covers the window (also during its slides): the exercise screen's
  // help, options and setup wait until it is gone.
  bool PopUpLayerShown() const;

  // Makes every slide instant (tests).
  static bool fAnimationsOff;

  // ---- iMainWindowServices ----
  void ShowWindowAction(tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                        tNotifyEvent aEvent) override;
  tWindowShowing WindowShowingMain() const override;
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

  // ---- Kernel and exercise events ----
  void DoShowExerciseScreen(tSender aSender, tExerciseScreenState aState);
  void DoShowLessonFinish(tSender aSender, tExerciseStatistics* aExerciseStats);
  void DoLessonChanged(tSender aSender, tCourseLesson* aLesson);
  void DoQuestionAndScoreChanged(tSender aSender);
  void DoPrepareExerciseScreen(tSender aSender);
  void DoExerciseStateChanged(tSender aSender, tExcBase* aExercise);
  void DoConnectGUI(tSender aSender);
  void DoNoteToolVisibleChanged(tSender aSender);
  void DoAllowMicWizardChange(tSender aSender, bool aAllow);
  void DoGUINotify(tSender aSender, tGUINotifyEventType aNotification);
  void LoadLanguage(tSender aSender);

  // ---- Layers ----
  // The exercise options in the slide-in (toggled by the toolbar button and F9).
  void ShowExerciseOptions(bool aShow, bool aAnimated);
  void Button_ExerciseOptionsClick();
  void Button_LessonInfoClick();
  // The pop-up layer for a window of the main or pop-up layer being shown or hidden.
  void ShowWindowActionMain(tSender aSender, tWindowShowing aWindow, bool aShow, tNotifyEvent aEvent);
  // The results or preferences slide in over the whole window (or out).
  void ShowMainSlideIn(bool aShow);
  void SkinButton_SlideInHomeClick();
  // A student's results opened by a teacher: aFinished runs once they have slid in.
  void DoShowUserData(tSender aSender, tShowSpecificUserResults* aUserData, std::function<void(tSender)> aFinished);
  // The toolbar's keyboard navigation (aButtonID: the button's Tag 1..4).
  void DoButtonNavigation(int aButtonID, tButtonNavigation aNavigation, bool aIsKeyDown);

  // ---- Menu (foMain_Menu.cpp) ----
  QMenuBar* MainMenu1() const { return menuBar(); }
  // A menu or item by its object name ("Menu_File", "MenuItem_OpenCourse", ...); nullptr when none.
  QAction* MenuAction(const QString& aName) const;
  QMenu* Menu(const QString& aName) const;
  void CreateAddIntervalMenuItems();
  void ShowPreferencesOnClick(tSender aSender);
  void ShowMusicLibraryOnClick(tSender aSender);
  void ShowCourseEditorOnClick(tSender aSender);
  void ShowUsersResultsOnClick(tSender aSender);
  void ShowAssignmentManagerOnClick(tSender aSender);
  void MenuItem_ReportClick(tSender aSender);
  void MenuItem_CloudFileManageClick(tSender aSender);
  // aCoursePath empty: the open-file dialog (the menu item); otherwise that file when it exists.
  void MenuItem_OpenCourseClick(tSender aSender, const QString& aCoursePath = QString());
  void MenuItem_ExportUserClick(tSender aSender);
  void MenuItem_ImportUserClick(tSender aSender);
  void MenuItem_ExitClick(tSender aSender);
  void MenuItem_ExerciseOptionsClick(tSender aSender);
  void MenuItem_HelpClick(tSender aSender);
  void MenuItem_MicTuningWizClick(tSender aSender);
  void MenuItem_ShortcutsClick(tSender aSender);
  void Menub_AddIntervalClick(QAction* aItem);
  // The open and save dialogs the menu uses (tests replace them; the default is OSFileDialog).
  using tFileDialogHook = std::function<bool(bool aSave, QString& aFileName, const QString& aTitle,
                                             const QString& aFilter, const QString& aInitialDir)>;
  static tFileDialogHook fFileDialog;

  // ---- Keyboard (foMain_Keys.cpp) ----
  // Applies a key press that reaches this window (before the focused control and Qt's focus
  // chain see it). True when the key was used.
  bool KeyDown(QKeyEvent* aEvent);

protected:
  void resizeEvent(QResizeEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  // foMain.cpp
  void CreateToolbar();
  void CreateLayers();
  void BindHomeScreen();
  void FormResize();
  bool IsTeacher() const;
  // foMain_Layers.cpp
  void PlaceDropDownContent();
  void SlideExerciseScreen(bool aShow);
  void ExerciseScreenSlideFinished(bool aShown);
  void SetExerciseVisible(bool aVisible);
  void SlideOutLessonFinish(QWidget* aNewPanel, bool aFromLeft, tWindowShowing aNext);
  void HideDropDownPanel(tWindowShowing aContent);
  void PopUpFinished(bool aWasHide);
  void MainSlideInFinished(bool aWasShow);
  void SlideInFinished();
  QRect ExerciseRect() const;
  // foMain_Menu.cpp
  void CreateMenu();
  void SetMenuVisible(const QString& aName, bool aVisible);
  // True when at least one item of the menu (separators aside) is visible.
  static bool HasVisibleItem(const QMenu* aMenu);
  void InitialMenuVisibility();
  void LoadMenuTexts();
  void UpdateMenusAfterLogin();
  void UpdateMainSlotMenus(tWindowShowing aValue);
  void UpdateHelpEnabled();
  void SetTeacherToolsVisibility();
  void SetNoteToolMenuItem(QAction* aItem, QAction* aSource, const QString& aText);
  void MirrorAction(QAction* aItem, QAction* aSource);
  void OpenLink(int aLinkId);
  bool CheckTeacher(const QString& aCaller);
  // foMain_Screens.cpp: screens opened from here.
  void ShowExerciseSetupInDropDown(bool aNew);
  void SaveExerciseSetupPresets();
  void CreateExerciseSettingsModel();
  void ShowExerciseSettingsPanel();
  void HideExerciseSettingsPanel();
  void ShowPreferencesPanel(int aMasterItem);
  void HidePreferencesPanel();

  std::unique_ptr<tVMExerciseSettings> fVMExerciseSettings;
  std::unique_ptr<tVMMain> fVMMain;
  std::unique_ptr<tExerciseContentsForm> fExerciseScreen;
  std::unique_ptr<tHomeScreenFrame> fHomeScreen;
  QPointer<QWidget> fExerciseLayout;

  QWidget* fClient = nullptr;
  QWidget* fExerciseScreenLayout = nullptr;
  QWidget* fToolbar = nullptr;
  tCtrlSkinBtnIcon* fButtonHome = nullptr;
  QLabel* fLabelProgress = nullptr;
  tCtrlSkinBtnIcon* fButtonLessonInfo = nullptr;
  tCtrlSkinBtnIcon* fButtonHelp = nullptr;
  tCtrlSkinBtnIcon* fButtonExerciseOptions = nullptr;
  QWidget* fDropDown = nullptr;
  QWidget* fSlideIn = nullptr;
  QWidget* fPopUp = nullptr;
  QWidget* fMainSlideIn = nullptr;
  QWidget* fMainSlideInContent = nullptr;
  QLabel* fSlideInTitle = nullptr;
  tCtrlSkinBtnIcon* fSlideInHome = nullptr;

  QPropertyAnimation* fDropDownAnimation = nullptr;
  QPropertyAnimation* fExerciseScreenAnimation = nullptr;
  QPropertyAnimation* fSlideInAnimation = nullptr;
  QPropertyAnimation* fPopUpAnimation = nullptr;
  QPropertyAnimation* fMainSlideInAnimation = nullptr;
  QPropertyAnimation* fSlideOutAnimation = nullptr;
  QPropertyAnimation* fSlideInNewAnimation = nullptr;

  bool fDropDownShown = false;
  // True while the exercise screen slides in (false: out).
  bool fExerciseScreenSlidingIn = false;
  bool fBackgroundVisible = true;
  // 0 until the first resize has run.
  int fFormTag = 0;
  // 1 while the exercise options are shown.
  int fSlideInTag = 0;
  // The main window to return to when the main slide-in closes.
  tWindowShowing fMainSlideInTag = tWindowShowing::wsNone;
  // The main window the lesson finish's slide-out ends in.
  tWindowShowing fSlideOutTag = tWindowShowing::wsNone;
  tWindowShowing fDropDownContent = tWindowShowing::wsNone;
  tNotifyEvent fPopUpNotifyOnFinish;
  std::function<void(tSender)> fShowFinishedProc;
  // The add-interval items (17, rebuilt with every language load).
  std::vector<QAction*> fAddIntervalItems;
};
