// The screen tour: the message box and the progress dialog.

#include "kv_screentour.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlSkinBtn.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/frCustomMessageBox.h"
#include "kernel/frProgress.h"

#include <QCoreApplication>
#include <QPushButton>

namespace kvScreenTour {

// ---------------------------------------------------------------------------------------------
// The message box and the progress dialog (no user action leads to them on a machine without
// devices and network: the program's own routines show them)

void tTour::Dialogs()
{
  GoHome();
  // The in-window message box with the update notice's text and buttons.
  OSCustomMessageBoxHtml(tHtml::FormatMessage(gProgStr.Lines(7053), gProgStr.Lines(7052), gProgStr.Lines(7051)),
                         {gProgStr.Lines(93), gProgStr.Lines(7054), gProgStr.Lines(90)}, [](int) {});
  Settle();
  Shot(QStringLiteral("message-box"));
  for (auto* box : Form()->findChildren<tCustomMessageBoxFrame*>())
    if (box->isVisible() && box->fButtons[0])
      Click(box->fButtons[0]);
  Settle();
  // A plain message with a title (the notice of a course from a newer version) in the same box,
  // titled with the program's name as its message boxes are (the text names the program so too).
  if (gShowCustomMessageBox) {
    gShowCustomMessageBox(QCoreApplication::applicationName(), gProgStr.Lines(5017), {gProgStr.Lines(90)},
                          [](int) {});
    Settle();
    Shot(QStringLiteral("message-box-short"));
    for (auto* box : Form()->findChildren<tCustomMessageBoxFrame*>())
      if (box->isVisible() && box->fButtons[0])
        Click(box->fButtons[0]);
    Settle();
  }

  // The progress dialog, as the online course list shows it while it loads.
  if (gNewProgressGUI)
    if (iProgressGUI* progress = gNewProgressGUI()) {
      progress->SetParentAndTitle(Form(), gProgStr.Lines(7002));
      progress->SetIndeterminate(true);
      progress->SetText(gProgStr.Lines(7004));
      progress->ShowProgress();
      Settle();
      Shot(QStringLiteral("progress-busy"));
      progress->SetIndeterminate(false);
      progress->SetMax(100);
      progress->SetValue(40);
      progress->SetText(gProgStr.Lines(7005));
      Settle();
      Shot(QStringLiteral("progress-bar"));
      progress->CloseProgress();
      Settle();
    }
}

}  // namespace kvScreenTour
