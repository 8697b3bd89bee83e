#pragma once
// What the screens call on the main window: its pop-up, drop-down and slide-in layers, the
// navigation reports of every frame, and its Home and Help actions.
//
// The main window implements this interface and installs itself (SetMainWindowServices) when it
// is created and removes itself before it is freed; tests install a recording fake. The pointer is
// not owned. A caller that finds none installed skips the call: MainWindowServicesOrWarn reports
// the internal warning "_WARNINTERNAL_<caller>: MainWindowServices not assigned" and returns
// nullptr.
//
// Main thread only.

#include "foundation/uBasicDef.h"
#include "foundation/uOSDialogs.h"
#include "kernel/uKorKernel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <utility>

class QWidget;
// The request to show another user's results (defined with the results view model).
class tShowSpecificUserResults;
class tVMMain;
// The lesson finish's navigation choices, in this order.
enum class tNavigationOptionID : uint8_t {
  noiPreviousLesson,
  noiRepeat,
  noiNextLesson,
  noiEditExerciseSetup,
  noiBackClicked
};
KV_ENUM_LAST(tNavigationOptionID, noiBackClicked)

class iMainWindowServices
{
public:
  virtual ~iMainWindowServices() = default;

  // ---- Navigation reports ----
  // A frame reports that it is shown or hidden (the tShowWindowAction every frame is given).
  virtual void ShowWindowAction(tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                                tNotifyEvent aEvent) = 0;
  // The main slot (layer 1 of the navigation model).
  virtual tWindowShowing WindowShowingMain() const = 0;
  virtual void SetWindowShowingMain(tWindowShowing aValue) = 0;

  // ---- Layers ----
  // Shows or hides the drop-down layer (lesson introduction, lesson finish, exercise setup),
  // sliding from or to the top when animated.
  virtual void ShowDropDownView(bool aShow, bool aAnimated) = 0;
  // Opens or closes the results screen in the main slide-in; aUserData nullptr: the login user's
  // results (not owned; the results screen keeps what it needs).
  virtual void ShowResults(bool aVisible, tShowSpecificUserResults* aUserData) = 0;
  // Opens or closes the preferences screen in the main slide-in at master item aMasterItem.
  virtual void ShowPreferences(bool aShow, int aMasterItem) = 0;
  // Opens the calibration wizard in the pop-up layer (nothing while the pop-up layer is visible).
  virtual void ShowMicTuningWizard(bool aPercussive, bool aSetActiveWhenClosed, tMicWizardConfigMode aConfigMode) = 0;
  // The wizard has closed: while the pop-up layer is visible the wizard is placed in it again.
  virtual void HideMicTuningWizard() = 0;
  // The lesson finish's navigation choice (previous, repeat, next lesson, edit setup, back).
  virtual void DoCloseLessonFinish(tSender aSender, tNavigationOptionID aChoice) = 0;

  // ---- Actions ----
  // Back to the home screen (the kernel's mode 0, the home screen in the main slot).
  virtual void SpeedButton_HomeClick(tSender aSender) = 0;
  // The help overlay over the exercise screen.
  virtual void SkinButton_HelpClick(tSender aSender) = 0;

  // ---- What the home screen frame uses of the window ----
  // The window itself, the parent of the home screen's layout.
  virtual QWidget* MainWindowWidget() = 0;
  // The home screen's background picture.
  virtual void SetBackgroundImageVisible(bool aVisible) = 0;
  // The exercise-screen layout above the home screen.
  virtual void BringExerciseScreenToFront() = 0;

  // ---- What the lesson frames use of the window ----
  // The main window's navigation model (nullptr until the window has one).
  virtual tVMMain* VMMain() { return nullptr; }
};

namespace kvMainWindowDetail {
inline iMainWindowServices*& Slot()
{
  static iMainWindowServices* gServices = nullptr;
  return gServices;
}
}  // namespace kvMainWindowDetail

// Installs the main window's services (not owned; nullptr: none). Returns the one installed before.
inline iMainWindowServices* SetMainWindowServices(iMainWindowServices* aServices)
{
  iMainWindowServices* lPrevious = kvMainWindowDetail::Slot();
  kvMainWindowDetail::Slot() = aServices;
  return lPrevious;
}

inline iMainWindowServices* MainWindowServices()
{
  return kvMainWindowDetail::Slot();
}

// The installed services; with none, the internal warning naming aCaller and nullptr.
inline iMainWindowServices* MainWindowServicesOrWarn(const QString& aCaller)
{
  iMainWindowServices* lServices = kvMainWindowDetail::Slot();
  if (lServices == nullptr)
    kvWarnInternal(aCaller + QStringLiteral(": MainWindowServices not assigned"));
  return lServices;
}

// A tShowWindowAction that forwards to whichever main window is installed when it is called
// (skipped with the internal warning when none is).
inline tShowWindowAction MainWindowShowWindowAction()
{
  return [](tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent) {
    if (iMainWindowServices* lServices = MainWindowServicesOrWarn(QStringLiteral("MainWindowShowWindowAction")))
      lServices->ShowWindowAction(aSender, aWindow, aShow, aAction, std::move(aEvent));
  };
}

// The widget that holds the window's layers ("the application's main form"): the in-window
// dialogs (progress, message box) lay their dark layer over it. The program block sets its
// stand-in window until the main window exists; nullptr when none (not owned, watched).
inline QPointer<QWidget>& MainFormSlot()
{
  static QPointer<QWidget> gMainForm;
  return gMainForm;
}
inline void SetMainForm(QWidget* aForm)
{
  MainFormSlot() = aForm;
}
inline QWidget* MainForm()
{
  return MainFormSlot().data();
}
