#pragma once
// The program's dialog presenter: the toolkit's message boxes, input dialog and file dialogs.
// Part of the foundation's widget library (kv_foundation_widgets), so that code without widgets
// does not link them.

#include "foundation/uOSDialogs.h"

class tQtDialogPresenter final : public tDialogPresenter
{
public:
  void ShowMessage(const QString& aText, tDialogMode aMode) override;
  void MessageDialog(const QString& aText, tMsgDlgType aDlgType, tMsgDlgButtons aButtons, tMsgDlgBtn aDefaultButton,
                     tDialogMode aMode, tCloseDialogProc aOnClose) override;
  void InputQuery(const QString& aCaption, const QString& aPrompt, const QString& aDefaultValue, tDialogMode aMode,
                  tCloseQueryStrEvent aOnClose) override;
  bool FileDialog(QWidget* aOwner, const tFileDialogRequest& aRequest, QStringList& aChosen) override;
};
