#pragma once
// The online-service login panel: account, user name and password with the login button, or,
// once logged in, who is logged in, whether results wait to be sent, and the buttons to go
// online, refresh and log off. The home screen shows it in a callout; the panel asks to be
// hidden by reporting wsCloudLogin not shown.
//
// One frame exists, made by the first CreateShow and kept (FreeInstance at the program's end and
// in tests). Only one of its two layouts is in the host at a time; the other is parked.
//
// Main thread only.

#include "foundation/uBasicDef.h"
#include "theory/uLabels.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class tVMCloudLogin;

class tLoginFrame : public QWidget
{
  Q_OBJECT
public:
  static constexpr tAlphaColor cPendingColor = 0xFFFF0000;
  static constexpr tAlphaColor cAllSentColor = 0xFF00FF00;

  // Nothing without a host. The status-change event of the first call is kept.
  static tLoginFrame* CreateShow(QWidget* aParentControl, tShowWindowAction aShowWindowAction,
                                 tNotifyEvent aStatusChangeEvent);
  static tLoginFrame* Instance();
  static void FreeInstance();

  tVMCloudLogin& VM() const { return *fVM; }
  // The layout now in the host.
  bool ShowsLogoff() const;
  void ShowLoginState(QWidget* aHost);
  void UpdateSyncStatus();

  void Button_LoginClick();
  void Button_GoOnlineClick();
  void Button_RefreshUserClick();
  void Button_LogoffClick();
  void Button_BackClick();

  QFrame* Rectangle = nullptr;
  QWidget* Layout_Login = nullptr;
  QFrame* Rectangle_Title_Login = nullptr;
  QLabel* Label_Title_Login = nullptr;
  QPushButton* SkinButton_Back = nullptr;
  QLabel* Label_CloudAccount = nullptr;
  QLineEdit* Edit_CloudAccount = nullptr;
  QLabel* Label_CloudUser = nullptr;
  QLineEdit* Edit_CloudUsername = nullptr;
  // The password field's caption, as the other two fields have theirs.
  QLabel* Label_CloudPassword = nullptr;
  QLineEdit* Edit_CloudPassword = nullptr;
  QPushButton* Button_ForgotPsw = nullptr;
  QPushButton* Button_Login = nullptr;
  QFrame* Rectangle_Footer_Login = nullptr;
  QPushButton* SkinButton_MoreInfo = nullptr;
  QWidget* Layout_Logoff = nullptr;
  QFrame* Rectangle_Title_Logoff = nullptr;
  QLabel* Label_Title_Logoff = nullptr;
  QLabel* Label_SyncStatus = nullptr;
  QLabel* Label_LoggedInAs = nullptr;
  QPushButton* Button_GoOnline = nullptr;
  QPushButton* Button_RefreshUser = nullptr;
  QPushButton* Button_Logoff = nullptr;
  QFrame* Rectangle_Footer_Logoff = nullptr;
  QPushButton* SkinButton_CloudDashboard = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  explicit tLoginFrame(tNotifyEvent aStatusChangeEvent);
  ~tLoginFrame() override;

  void LanguageChanged(tSender aSender);
  void ShowWindowAction(tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent);
  void ReportHidden();
  void LoginDone(tSender aSender, bool aResult);
  void RefreshDone(tSender aSender, bool aResult);
  void Park(QWidget* aLayout);
  void Host(QWidget* aLayout);

  std::unique_ptr<tVMCloudLogin> fVM;
  tShowWindowAction fShowWindowAction;
  QPointer<QWidget> fHost;
  QPointer<QWidget> fLoginGuard;
  QPointer<QWidget> fLogoffGuard;
};
