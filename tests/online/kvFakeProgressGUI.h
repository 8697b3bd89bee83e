#pragma once
// A progress dialog for tests: records what the code asks of it, runs ShowModal as a nested
// event loop until a modal result is set, and can press its cancel button. Installed as both
// accessors of the progress dialog for its lifetime.
//
//   tFakeProgressGUI progress;
//   progress.fOnShowModal = [&] { progress.ClickCancel(); };   // a user who cancels at once

#include "online/uVMProgress.h"

#include <QEventLoop>
#include <QString>
#include <QStringList>

#include <functional>

class tFakeProgressGUI : public iProgressGUI
{
public:
  tFakeProgressGUI()
  {
    gNewProgressGUI = [this]() -> iProgressGUI* {
      ++fResetCount;
      ResetToMainForm();
      return this;
    };
    gGetProgressGUI = [this]() -> iProgressGUI* { return this; };
  }
  ~tFakeProgressGUI() override
  {
    gNewProgressGUI = nullptr;
    gGetProgressGUI = nullptr;
  }

  bool IsShowing() const override { return fShowing; }
  void SetText(const QString& aText) override
  {
    fText = aText;
    fTexts << aText;
  }
  bool IsIndeterminate() const override { return fIndeterminate; }
  void SetIndeterminate(bool aValue) override { fIndeterminate = aValue; }
  void SetMax(int aMax) override { fMax = aMax; }
  int GetMax() const override { return fMax; }
  void SetValue(int aValue) override { fValue = aValue; }
  int GetValue() const override { return fValue; }
  void SetModalResult(int aResult) override
  {
    fModalResult = aResult;
    if (fLoop && aResult != 0)
      fLoop->quit();
  }
  int GetModalResult() const override { return fModalResult; }
  int ShowModal() override
  {
    ++fShowModalCount;
    ShowProgress();
    if (fOnShowModal)
      fOnShowModal();
    if (fModalResult == 0) {
      QEventLoop loop;
      QEventLoop* outer = fLoop;
      fLoop = &loop;
      loop.exec();
      fLoop = outer;
    }
    const int result = fModalResult;
    CloseProgress();
    return result;
  }
  void SetShowEnabled(bool aEnabled) override { fShowEnabled = aEnabled; }
  void ResetToMainForm() override
  {
    fTitle = QStringLiteral("default title");
    fText = QStringLiteral("default text");
  }
  void SetParentAndTitle(QObject* /*aParent*/, const QString& aTitle) override { fTitle = aTitle; }
  void ShowProgress() override
  {
    if (!fShowing) {
      fModalResult = 0;
      fShowing = true;
    }
    ++fShowCount;
  }
  void CloseProgress() override
  {
    --fShowCount;
    fShowing = false;
  }
  void SetCancelClickEvent(tNotifyEvent aEvent) override { fOnCancel = std::move(aEvent); }

  // The user presses Cancel.
  void ClickCancel()
  {
    if (fOnCancel)
      fOnCancel(this);
  }

  std::function<void()> fOnShowModal;
  tNotifyEvent fOnCancel;
  QEventLoop* fLoop = nullptr;
  bool fShowing = false;
  bool fShowEnabled = true;
  bool fIndeterminate = false;
  int fMax = 0;
  int fValue = 0;
  int fModalResult = 0;
  int fShowCount = 0;
  int fShowModalCount = 0;
  int fResetCount = 0;
  QString fTitle;
  QString fText;
  QStringList fTexts;
};
