#pragma once
// The progress dialog as seen by code without a GUI (the online synchronisation, downloads):
// an interface and two process-wide accessors that the dialog's frame fills when it is made.
// Main thread only.

#include "foundation/uBasicDef.h"

#include <QString>

#include <functional>

class QObject;

class iProgressGUI
{
public:
  virtual ~iProgressGUI() = default;

  virtual bool IsShowing() const = 0;
  virtual void SetText(const QString& aText) = 0;
  virtual bool IsIndeterminate() const = 0;
  virtual void SetIndeterminate(bool aValue) = 0;
  virtual void SetMax(int aMax) = 0;
  virtual int GetMax() const = 0;
  virtual void SetValue(int aValue) = 0;
  virtual int GetValue() const = 0;
  virtual void SetModalResult(int aResult) = 0;
  virtual int GetModalResult() const = 0;
  // Shows the dialog, handles messages until a modal result is set, closes it; the result.
  virtual int ShowModal() = 0;
  virtual void SetShowEnabled(bool aEnabled) = 0;
  // The main window as parent, the default title and texts.
  virtual void ResetToMainForm() = 0;
  virtual void SetParentAndTitle(QObject* aParent, const QString& aTitle) = 0;
  virtual void ShowProgress() = 0;
  virtual void CloseProgress() = 0;
  virtual void SetCancelClickEvent(tNotifyEvent aEvent) = 0;
};

// Modal results of the waits.
inline constexpr int cModalResultCancel = 2;  // mrCancel
inline constexpr int cModalResultYes = 6;     // mrYes: every request done
inline constexpr int cModalResultNo = 7;      // mrNo: failed

using tProgressGUIAccessor = std::function<iProgressGUI*()>;

// The dialog reset to the main window and default texts (made when there is none).
extern tProgressGUIAccessor gNewProgressGUI;
// The dialog as it is (made when there is none).
extern tProgressGUIAccessor gGetProgressGUI;
