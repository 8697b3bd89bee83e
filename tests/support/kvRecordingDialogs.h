#pragma once
// A dialog presenter that records every dialog asked for and answers with scripted answers;
// installed as the presenter for its lifetime (the one installed before is restored afterwards).
//
// Answers are taken in order from their queue when the dialog is asked for; without a scripted
// answer a message dialog answers mrNone, an input query "not OK" with its default text, and a
// file dialog "cancelled". Dialogs asked for in dmAsync mode hold their answer until
// CloseAsyncDialogs(), as a user would close them later; the other modes answer at once.

#include "foundation/uOSDialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class tRecordingDialogs : public tDialogPresenter
{
public:
  enum class tCallKind : uint8_t { ckShowMessage, ckMessageDialog, ckInputQuery, ckFileDialog };

  struct tCall
  {
    tCallKind Kind = tCallKind::ckShowMessage;
    tDialogMode Mode = tDialogMode::dmPlatformDefault;
    QString Text;  // message text; the caption of an input query
    // Message dialogs
    tMsgDlgType DlgType = tMsgDlgType::mtInformation;
    tMsgDlgButtons Buttons;
    tMsgDlgBtn DefaultButton = tMsgDlgBtn::mbOK;
    // Input queries
    QString Prompt;
    QString DefaultValue;
    // File dialogs
    QWidget* Owner = nullptr;
    tFileDialogRequest File;
    // Where the presenter was called
    bool OnMainThread = true;
  };

  tRecordingDialogs();
  ~tRecordingDialogs() override;
  tRecordingDialogs(const tRecordingDialogs&) = delete;
  tRecordingDialogs& operator=(const tRecordingDialogs&) = delete;

  // Scripted answers.
  void AddModalResult(tModalResult aModalResult);
  void AddInput(bool aOk, const QString& aValue);
  // An empty list answers "cancelled".
  void AddFiles(const QStringList& aFiles);

  // Runs the close procedures of the dialogs shown in dmAsync mode, oldest first.
  void CloseAsyncDialogs();
  int AsyncDialogsOpen() const;

  std::vector<tCall> Calls() const;
  int Count() const;
  // The newest call; a default call when none was recorded.
  tCall Last() const;
  void Clear();

  void ShowMessage(const QString& aText, tDialogMode aMode) override;
  void MessageDialog(const QString& aText, tMsgDlgType aDlgType, tMsgDlgButtons aButtons, tMsgDlgBtn aDefaultButton,
                     tDialogMode aMode, tCloseDialogProc aOnClose) override;
  void InputQuery(const QString& aCaption, const QString& aPrompt, const QString& aDefaultValue, tDialogMode aMode,
                  tCloseQueryStrEvent aOnClose) override;
  bool FileDialog(QWidget* aOwner, const tFileDialogRequest& aRequest, QStringList& aChosen) override;

private:
  void Record(tCall aCall);
  // Runs aClose now, or later for an asynchronous dialog.
  void Close(tDialogMode aMode, std::function<void()> aClose);

  mutable std::mutex fLock;
  std::vector<tCall> fCalls;
  std::deque<tModalResult> fModalResults;
  std::deque<std::pair<bool, QString>> fInputs;
  std::deque<QStringList> fFiles;
  std::vector<std::function<void()>> fAsyncOpen;
  tDialogPresenter* fPrevious;
};
