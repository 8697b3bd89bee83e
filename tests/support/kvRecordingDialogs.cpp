/*
 * Records each dialog request as a tCall and answers it from the queues filled by AddModalResult,
 * AddInput and AddFiles, front first, with one mutex guarding the queues, the call list and the
 * pending asynchronous closes. Each dialog method records the call first, then takes its answer,
 * then hands Close a closure that delivers that answer. Close runs the closure at once, or for
 * dmAsync holds it until CloseAsyncDialogs. The presenter installed before is kept and restored by
 * the destructor.
 */
#include "support/kvRecordingDialogs.h"

#include <QCoreApplication>
#include <QThread>

tRecordingDialogs::tRecordingDialogs() : fPrevious(SetDialogPresenter(this)) {}

tRecordingDialogs::~tRecordingDialogs()
{
  SetDialogPresenter(fPrevious);
}

void tRecordingDialogs::AddModalResult(tModalResult aModalResult)
{
  std::lock_guard<std::mutex> lock(fLock);
  fModalResults.push_back(aModalResult);
}

void tRecordingDialogs::AddInput(bool aOk, const QString& aValue)
{
  std::lock_guard<std::mutex> lock(fLock);
  fInputs.emplace_back(aOk, aValue);
}

void tRecordingDialogs::AddFiles(const QStringList& aFiles)
{
  std::lock_guard<std::mutex> lock(fLock);
  fFiles.push_back(aFiles);
}

void tRecordingDialogs::CloseAsyncDialogs()
{
  std::vector<std::function<void()>> open;
  {
    std::lock_guard<std::mutex> lock(fLock);
    // The pending closes are moved out under the lock and run outside it, so a close procedure
    // that asks for another dialog can take the lock again without deadlock; a new dmAsync dialog
    // opened that way waits for the next call.
    open.swap(fAsyncOpen);
  }
  for (auto& close : open)
    close();
}

int tRecordingDialogs::AsyncDialogsOpen() const
{
  std::lock_guard<std::mutex> lock(fLock);
  return static_cast<int>(fAsyncOpen.size());
}

std::vector<tRecordingDialogs::tCall> tRecordingDialogs::Calls() const
{
  std::lock_guard<std::mutex> lock(fLock);
  return fCalls;
}

int tRecordingDialogs::Count() const
{
  std::lock_guard<std::mutex> lock(fLock);
  return static_cast<int>(fCalls.size());
}

tRecordingDialogs::tCall tRecordingDialogs::Last() const
{
  std::lock_guard<std::mutex> lock(fLock);
  return fCalls.empty() ? tCall{} : fCalls.back();
}

void tRecordingDialogs::Clear()
{
  std::lock_guard<std::mutex> lock(fLock);
  fCalls.clear();
  fModalResults.clear();
  fInputs.clear();
  fFiles.clear();
  // Pending asynchronous closes are dropped without being run, so their callbacks never fire.
  fAsyncOpen.clear();
}

void tRecordingDialogs::Record(tCall aCall)
{
  const QCoreApplication* app = QCoreApplication::instance();
  // Without an application object every call counts as made on the main thread.
  aCall.OnMainThread = app == nullptr || QThread::currentThread() == app->thread();
  std::lock_guard<std::mutex> lock(fLock);
  fCalls.push_back(std::move(aCall));
}

void tRecordingDialogs::Close(tDialogMode aMode, std::function<void()> aClose)
{
  if (aMode == tDialogMode::dmAsync) {
    std::lock_guard<std::mutex> lock(fLock);
    fAsyncOpen.push_back(std::move(aClose));
    return;
  }
  aClose();
}

void tRecordingDialogs::ShowMessage(const QString& aText, tDialogMode aMode)
{
  tCall call;
  call.Kind = tCallKind::ckShowMessage;
  call.Mode = aMode;
  call.Text = aText;
  Record(std::move(call));
  Close(aMode, [] {});
}

void tRecordingDialogs::MessageDialog(const QString& aText, tMsgDlgType aDlgType, tMsgDlgButtons aButtons,
                                      tMsgDlgBtn aDefaultButton, tDialogMode aMode, tCloseDialogProc aOnClose)
{
  tCall call;
  call.Kind = tCallKind::ckMessageDialog;
  call.Mode = aMode;
  call.Text = aText;
  call.DlgType = aDlgType;
  call.Buttons = aButtons;
  call.DefaultButton = aDefaultButton;
  Record(std::move(call));
  // With no scripted result left the answer is mrNone; the answer is fixed here, when the dialog
  // is asked for, even in dmAsync mode where the callback runs later.
  tModalResult result = mrNone;
  {
    std::lock_guard<std::mutex> lock(fLock);
    if (!fModalResults.empty()) {
      result = fModalResults.front();
      fModalResults.pop_front();
    }
  }
  Close(aMode, [result, onClose = std::move(aOnClose)]() {
    if (onClose)
      onClose(result);
  });
}

void tRecordingDialogs::InputQuery(const QString& aCaption, const QString& aPrompt, const QString& aDefaultValue,
                                   tDialogMode aMode, tCloseQueryStrEvent aOnClose)
{
  tCall call;
  call.Kind = tCallKind::ckInputQuery;
  call.Mode = aMode;
  call.Text = aCaption;
  call.Prompt = aPrompt;
  call.DefaultValue = aDefaultValue;
  Record(std::move(call));
  std::pair<bool, QString> answer(false, aDefaultValue);
  {
    std::lock_guard<std::mutex> lock(fLock);
    if (!fInputs.empty()) {
      answer = fInputs.front();
      fInputs.pop_front();
    }
  }
  Close(aMode, [answer, onClose = std::move(aOnClose)]() {
    if (onClose)
      onClose(answer.first, answer.second);
  });
}

bool tRecordingDialogs::FileDialog(QWidget* aOwner, const tFileDialogRequest& aRequest, QStringList& aChosen)
{
  tCall call;
  call.Kind = tCallKind::ckFileDialog;
  call.Mode = tDialogMode::dmSync;
  call.Text = aRequest.Title;
  call.Owner = aOwner;
  call.File = aRequest;
  Record(std::move(call));
  // The file dialog answers through aChosen and its return value, never through a callback or
  // Close, so it is recorded as dmSync; an empty queue and an empty scripted list both return
  // false.
  std::lock_guard<std::mutex> lock(fLock);
  aChosen.clear();
  if (fFiles.empty())
    return false;
  aChosen = fFiles.front();
  fFiles.pop_front();
  return !aChosen.isEmpty();
}
