#pragma once
// The progress dialog: a dimming layer over a window with a small white panel holding a title,
// either a busy indicator with its text or a progress bar with its text, and a cancel button. The
// one implementation of iProgressGUI; code without a GUI reaches it through the two accessors of
// online/uVMProgress, which InstallProgressDialogFactory fills.
//
// The frame itself never shows: ShowProgress moves its layer (Rectangle_Main) into the frame's
// parent, where it fills the parent, and CloseProgress takes it back. ShowModal waits in a nested
// event loop until a non-zero modal result is set.
//
// Main thread only.

#include "online/uVMProgress.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// A widget filled with one colour; with aFillParent it follows its parent's size. The layers of
// the kernel's dialogs are made of it.
class tFillLayer : public QWidget
{
  Q_OBJECT
public:
  tFillLayer(QWidget* aParent, QColor aFill);
  ~tFillLayer() override;
  QColor Fill() const { return fFill; }
  // Keeps the layer as large as its parent (and on top) while set.
  void SetFillParent(bool aValue);
  bool FillParent() const { return fFillParent; }
  // Runs after every resize of the layer.
  std::function<void()> OnResize;

protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void changeEvent(QEvent* aEvent) override;

private:
  void WatchParent();

  QColor fFill;
  bool fFillParent = false;
  QPointer<QWidget> fWatched;
};

// The busy indicator: a turning arc while running.
class tBusyIndicator : public QWidget
{
  Q_OBJECT
public:
  explicit tBusyIndicator(QWidget* aParent);
  void SetRunning(bool aValue);
  bool Running() const { return fRunning; }

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  QTimer* fTimer;
  int fAngle = 0;
  bool fRunning = false;
};

class tProgressFrame : public QWidget, public iProgressGUI
{
  Q_OBJECT
public:
  static constexpr int cPanelWidth = 433;
  static constexpr int cPanelHeight = 149;

  explicit tProgressFrame(QWidget* aOwner = nullptr);
  // Clears both accessors of uVMProgress, so that nothing hands out a freed dialog.
  ~tProgressFrame() override;
  tProgressFrame(const tProgressFrame&) = delete;
  tProgressFrame& operator=(const tProgressFrame&) = delete;

  // ---- iProgressGUI ----
  bool IsShowing() const override { return fPFVisible; }
  void SetText(const QString& aText) override;
  bool IsIndeterminate() const override;
  void SetIndeterminate(bool aValue) override;
  void SetMax(int aMax) override;
  int GetMax() const override;
  void SetValue(int aValue) override;
  int GetValue() const override;
  // A non-zero result ends every wait of ShowModal (nested ones too).
  void SetModalResult(int aResult) override;
  int GetModalResult() const override { return fModalResult; }
  int ShowModal() override;
  void SetShowEnabled(bool aEnabled) override { fShowPFEnabled = aEnabled; }
  void ResetToMainForm() override;
  // A parent that is not a widget leaves the parent as it is.
  void SetParentAndTitle(QObject* aParent, const QString& aTitle) override;
  void ShowProgress() override;
  void CloseProgress() override;
  void SetCancelClickEvent(tNotifyEvent aEvent) override { fOnCancel = std::move(aEvent); }

  bool ShowEnabled() const { return fShowPFEnabled; }
  int ShowCount() const { return fShowCount; }
  // Where the layer shows (the main form after ResetToMainForm).
  QWidget* LayerParent() const { return fLayerParent; }

  // The one dialog (nullptr before the first accessor call and after FreeProgressDialog).
  static tProgressFrame* Instance();

  // Components.
  // The layer (it lives in the parent while shown; freed with it if the parent goes first).
  QPointer<tFillLayer> Rectangle_Main;
  QWidget* Rectangle_Form;
  QLabel* Label_Title;
  tBusyIndicator* AniIndicator1;
  QLabel* Label_InfProgress;
  QLabel* Label_Progress;
  QProgressBar* ProgressBar1;
  QPushButton* Button_Cancel;

private:
  void ProcessUntilModalResult();
  void PlacePanel();

  int fModalResult = 0;
  int fShowCount = 0;
  bool fShowPFEnabled = true;
  bool fPFVisible = false;
  tNotifyEvent fOnCancel;
  QPointer<QWidget> fLayerParent;
  std::vector<QEventLoop*> fLoops;
};

// Fills gNewProgressGUI and gGetProgressGUI: both make the one dialog when there is none.
void InstallProgressDialogFactory();
// Frees the dialog (at shutdown, before the application object); its destructor clears the
// accessors.
void FreeProgressDialog();
