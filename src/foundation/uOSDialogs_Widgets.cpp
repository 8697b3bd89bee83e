#include "foundation/uOSDialogs_Widgets.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

// ---------------------------------------------------------------------------------------------
// tQtDialogPresenter

namespace {

QMessageBox::StandardButton StandardButtonOf(tMsgDlgBtn aButton)
{
  using enum tMsgDlgBtn;
  switch (aButton) {
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbAbort: return QMessageBox::Abort;
    case mbRetry: return QMessageBox::Retry;
    case mbIgnore: return QMessageBox::Ignore;
    case mbClose: return QMessageBox::Close;
  }
  return QMessageBox::NoButton;
}

QMessageBox::Icon IconOf(tMsgDlgType aDlgType)
{
  using enum tMsgDlgType;
  switch (aDlgType) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// The toolkit's line breaks are single "\n".
QString DisplayText(const QString& aText)
{
  return QString(aText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QMessageBox* NewMessageBox(const QString& aText, tMsgDlgType aDlgType, tMsgDlgButtons aButtons,
                           tMsgDlgBtn aDefaultButton)
{
  auto* box = new QMessageBox(IconOf(aDlgType), QCoreApplication::applicationName(), DisplayText(aText));
  for (tMsgDlgBtn button : aButtons)
    box->addButton(StandardButtonOf(button));
  if (aButtons.Contains(aDefaultButton))
    box->setDefaultButton(StandardButtonOf(aDefaultButton));
  return box;
}

tModalResult ResultOf(const QMessageBox& aBox, tMsgDlgButtons aButtons)
{
  const QMessageBox::StandardButton clicked = aBox.standardButton(aBox.clickedButton());
  for (tMsgDlgBtn button : aButtons)
    if (StandardButtonOf(button) == clicked)
      return ModalResultOfButton(button);
  return aButtons.Contains(tMsgDlgBtn::mbCancel) ? mrCancel : mrNone;
}

}  // namespace

void tQtDialogPresenter::ShowMessage(const QString& aText, tDialogMode aMode)
{
  MessageDialog(aText, tMsgDlgType::mtInformation, tMsgDlgButtons{tMsgDlgBtn::mbOK}, tMsgDlgBtn::mbOK, aMode, {});
}

void tQtDialogPresenter::MessageDialog(const QString& aText, tMsgDlgType aDlgType, tMsgDlgButtons aButtons,
                                       tMsgDlgBtn aDefaultButton, tDialogMode aMode, tCloseDialogProc aOnClose)
{
  if (aButtons.IsEmpty())
    aButtons = tMsgDlgButtons{tMsgDlgBtn::mbOK};
  QMessageBox* box = NewMessageBox(aText, aDlgType, aButtons, aDefaultButton);
  if (aMode == tDialogMode::dmAsync) {
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, aButtons, onClose = std::move(aOnClose)](int) {
      if (onClose)
        onClose(ResultOf(*box, aButtons));
    });
    box->open();
    return;
  }
  box->exec();
  const tModalResult result = ResultOf(*box, aButtons);
  delete box;
  if (aOnClose)
    aOnClose(result);
}

void tQtDialogPresenter::InputQuery(const QString& aCaption, const QString& aPrompt, const QString& aDefaultValue,
                                    tDialogMode aMode, tCloseQueryStrEvent aOnClose)
{
  auto* dialog = new QInputDialog();
  dialog->setWindowTitle(aCaption);
  dialog->setLabelText(aPrompt);
  dialog->setTextValue(aDefaultValue);
  if (aMode == tDialogMode::dmAsync) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QInputDialog::finished, dialog, [dialog, onClose = std::move(aOnClose)](int aResult) {
      if (onClose)
        onClose(aResult == QDialog::Accepted, dialog->textValue());
    });
    dialog->open();
    return;
  }
  const bool ok = dialog->exec() == QDialog::Accepted;
  const QString value = dialog->textValue();
  delete dialog;
  if (aOnClose)
    aOnClose(ok, value);
}

bool tQtDialogPresenter::FileDialog(QWidget* aOwner, const tFileDialogRequest& aRequest, QStringList& aChosen)
{
  QFileDialog dialog(aOwner, aRequest.Title, aRequest.InitialFolder, aRequest.Filter);
  if (aRequest.Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!aRequest.FileName.isEmpty())
      dialog.selectFile(aRequest.FileName);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(aRequest.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  dialog.setDefaultSuffix(aRequest.DefaultSuffix);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  aChosen = dialog.selectedFiles();
  return !aChosen.isEmpty();
}
