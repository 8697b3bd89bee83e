/*
 * Shows the program's message boxes, text prompts and file dialogs with Qt widgets. NewMessageBox
 * maps the program's button and type enums to Qt's and parents the box to the active modal widget
 * or the active window. Its tMessageBox redraws the symbol with SymbolPicture, at the screen's
 * pixel ratio, whenever the box is shown or its style changes. ResultOf maps the clicked Qt button
 * back to a modal result. MessageDialog and InputQuery either run their dialog modally and delete
 * it, or open it with delete-on-close and report through the callback on finished.
 */
#include "foundation/uOSDialogs_Widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <cmath>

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
  // Reached only by a value outside the listed enumerators, which then maps to no button.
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
  // Works on a copy: "a\r\nb" becomes "a\nb", while a lone "\r" is left as it is.
  return QString(aText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A message box symbol drawn at aSize x aSize device-independent pixels for a screen of ratio
// aRatio: a disc (a triangle for a warning) with its sign in white.
QPixmap SymbolPicture(QMessageBox::Icon aIcon, int aSize, qreal aRatio)
{
  QColor ground;
  QString sign;
  switch (aIcon) {
    case QMessageBox::Information:
      ground = QColor(0x2f, 0x7f, 0xd8);
      sign = QStringLiteral("i");
      break;
    case QMessageBox::Question:
      ground = QColor(0x2f, 0x7f, 0xd8);
      sign = QStringLiteral("?");
      break;
    case QMessageBox::Warning:
      ground = QColor(0xf0, 0xa0, 0x20);
      sign = QStringLiteral("!");
      break;
    case QMessageBox::Critical:
      ground = QColor(0xd8, 0x3a, 0x2f);
      sign = QStringLiteral("!");
      break;
    case QMessageBox::NoIcon: return {};
  }
  // The bitmap is sized in device pixels and rounded up: size 32 at ratio 1.25 gives 40 x 40, and
  // size 30 at ratio 1.25 gives ceil(37.5) = 38.
  QPixmap picture(QSize(int(std::ceil(aSize * aRatio)), int(std::ceil(aSize * aRatio))));
  picture.setDevicePixelRatio(aRatio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The 1-pixel inset keeps the antialiased edge of the disc or triangle inside the picture.
  const QRectF box(1, 1, aSize - 2, aSize - 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ground);
  QRectF signArea = box;
  if (aIcon == QMessageBox::Warning) {
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top());
    triangle.lineTo(box.bottomRight());
    triangle.lineTo(box.bottomLeft());
    triangle.closeSubpath();
    painter.drawPath(triangle);
    // The triangle is narrow at its apex, so its sign is centred in the lower 70% of the box: for
    // a box 30 high, the area's top moves down by 9.
    signArea = box.adjusted(0, box.height() * 0.3, 0, 0);
  } else {
    painter.drawEllipse(box);
  }
  QFont font = painter.font();
  font.setBold(true);
  // The sign is 62% of its area's height (30 gives 19 px); the floor of 1 keeps the pixel size
  // valid for tiny symbols.
  font.setPixelSize(std::max(1, int(std::lround(signArea.height() * 0.62))));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(signArea, Qt::AlignCenter, sign);
  return picture;
}

// A box whose symbol is drawn for the screen it shows on: the toolkit's pictures of the symbols
// are made at a single size and blur when the screen enlarges them.
class tMessageBox final : public QMessageBox
{
public:
  using QMessageBox::QMessageBox;

protected:
  void showEvent(QShowEvent* aEvent) override
  {
    QMessageBox::showEvent(aEvent);
    DrawSymbol();
  }
  void changeEvent(QEvent* aEvent) override
  {
    QMessageBox::changeEvent(aEvent);
    if (aEvent->type() == QEvent::StyleChange)
      DrawSymbol();
  }

private:
  void DrawSymbol()
  {
    // The label is found by QMessageBox's internal object name; if no such label exists, the
    // toolkit's own picture stays.
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    if (!label || icon() == QMessageBox::NoIcon)
      return;
    // The size comes from the style in device-independent pixels; devicePixelRatio follows the
    // screen the box is on.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    label->setPixmap(SymbolPicture(icon(), size, devicePixelRatio()));
  }
};

QMessageBox* NewMessageBox(const QString& aText, tMsgDlgType aDlgType, tMsgDlgButtons aButtons,
                           tMsgDlgBtn aDefaultButton)
{
  // Over the window the user works in, centred on it; alone only when no window is active.
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner)
    owner = QApplication::activeWindow();
  // The box is created with no buttons, so only the requested ones are added below.
  auto* box = new tMessageBox(IconOf(aDlgType), QCoreApplication::applicationName(), DisplayText(aText),
                              QMessageBox::NoButton, owner);
  // The buttons carry their captions alone, as every other button of the program: the style's
  // standard pictures would stand a bare 2 or 3 pixels from the words.
  for (tMsgDlgBtn button : aButtons)
    if (QPushButton* added = box->addButton(StandardButtonOf(button)))
      added->setIcon(QIcon());
  // A default that is not among the buttons is left unset, so Qt picks the default itself.
  if (aButtons.Contains(aDefaultButton))
    box->setDefaultButton(StandardButtonOf(aDefaultButton));
  return box;
}

tModalResult ResultOf(const QMessageBox& aBox, tMsgDlgButtons aButtons)
{
  // When the box is closed without a button (Escape or the window's close), clickedButton is null
  // and maps to NoButton, so no loop match is found.
  const QMessageBox::StandardButton clicked = aBox.standardButton(aBox.clickedButton());
  for (tMsgDlgBtn button : aButtons)
    if (StandardButtonOf(button) == clicked)
      return ModalResultOfButton(button);
  // A close without a button counts as Cancel only when Cancel was offered; otherwise it gives
  // mrNone.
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
  // An empty button set becomes a single OK, so the box can always be dismissed.
  if (aButtons.IsEmpty())
    aButtons = tMsgDlgButtons{tMsgDlgBtn::mbOK};
  QMessageBox* box = NewMessageBox(aText, aDlgType, aButtons, aDefaultButton);
  if (aMode == tDialogMode::dmAsync) {
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is the connection's context, so the connection ends with it; aButtons and the
    // callback are captured by value because MessageDialog has returned by the time the box
    // finishes.
    QObject::connect(box, &QMessageBox::finished, box, [box, aButtons, onClose = std::move(aOnClose)](int) {
      if (onClose)
        onClose(ResultOf(*box, aButtons));
    });
    // open() returns at once; the result arrives only through the finished handler.
    box->open();
    return;
  }
  // The owner may close while the box waits, and takes the box with it.
  const QPointer<QMessageBox> alive(box);
  // While exec runs, the owner may delete the box; alive then becomes null, and the result falls
  // back to the same Cancel-or-none rule as ResultOf.
  box->exec();
  const tModalResult result =
      alive ? ResultOf(*box, aButtons) : (aButtons.Contains(tMsgDlgBtn::mbCancel) ? mrCancel : mrNone);
  // Deleting through the QPointer does nothing if the owner has already destroyed the box.
  delete alive.data();
  if (aOnClose)
    aOnClose(result);
}

void tQtDialogPresenter::InputQuery(const QString& aCaption, const QString& aPrompt, const QString& aDefaultValue,
                                    tDialogMode aMode, tCloseQueryStrEvent aOnClose)
{
  // The dialog has no parent: in the modal path it is deleted explicitly, and in the asynchronous
  // path it deletes itself on close.
  auto* dialog = new QInputDialog();
  dialog->setWindowTitle(aCaption);
  dialog->setLabelText(aPrompt);
  dialog->setTextValue(aDefaultValue);
  if (aMode == tDialogMode::dmAsync) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The text is read inside the handler, while the dialog still exists.
    QObject::connect(dialog, &QInputDialog::finished, dialog, [dialog, onClose = std::move(aOnClose)](int aResult) {
      if (onClose)
        onClose(aResult == QDialog::Accepted, dialog->textValue());
    });
    dialog->open();
    return;
  }
  // The result and text are taken before the dialog is deleted on the next lines.
  const bool ok = dialog->exec() == QDialog::Accepted;
  const QString value = dialog->textValue();
  delete dialog;
  if (aOnClose)
    aOnClose(ok, value);
}

bool tQtDialogPresenter::FileDialog(QWidget* aOwner, const tFileDialogRequest& aRequest, QStringList& aChosen)
{
  // The dialog lives on the stack and is destroyed when the method returns.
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
  // In save mode, Qt appends this suffix when the typed name has none.
  dialog.setDefaultSuffix(aRequest.DefaultSuffix);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  aChosen = dialog.selectedFiles();
  // An accepted dialog that yields no path is still reported as false.
  return !aChosen.isEmpty();
}
