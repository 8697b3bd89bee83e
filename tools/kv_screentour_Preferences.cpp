// The screen tour: every page of the preferences.

#include "kv_screentour.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uCustomListBoxItems.h"
#include "screens/home/frHomeScreen.h"
#include "screens/setup/frPreferences.h"

#include <QPushButton>
#include <QScrollBar>

namespace kvScreenTour {

// ---------------------------------------------------------------------------------------------
// Preferences

void tTour::Preferences()
{
  GoHome();
  Click(Home()->Button_Settings);
  // Waits until the preferences frame exists and its main rectangle is visible; when that fails,
  // the miss is recorded and the tour leaves without any preferences shot.
  if (!WaitFor(
          [] { return tPreferencesFrame::Instance() && tPreferencesFrame::Instance()->Rectangle_Main->isVisible(); },
          QStringLiteral("the preferences"))) {
    Miss(QStringLiteral("preferences"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  tPreferencesFrame* frame = tPreferencesFrame::Instance();
  TListBox* pages = frame->ListBox_MasterList;
  for (int i = 0; i < pages->Count(); ++i) {
    auto* page = qobject_cast<tPreferencesMasterItem*>(pages->ListItems(i));
    // Only master items count as pages; any other row in the master list is skipped.
    if (!page)
      continue;
    ClickRow(pages, i);
    Settle();
    // When the shown page is still 0 after the click and settle, the change handler is called
    // directly with this item to switch the page.
    if (frame->ShownPage() == 0)
      frame->ListBox_MasterListChange(page);
    Settle();
    // Page 3 with a detail title gives "preferences-3-" plus the title's slug; an empty title
    // gives just "preferences-3".
    const QString name =
        QStringLiteral("preferences-%1").arg(frame->ShownPage()) +
        (frame->Label_DetailTitle->text().isEmpty() ? QString()
                                                    : QStringLiteral("-") + Slug(frame->Label_DetailTitle->text()));
    Shot(name);
    // A long page also at its end.
    if (QScrollBar* bar = frame->ListBox_Detail->verticalScrollBar(); bar && bar->maximum() > 0) {
      // A scrollable detail list gets a second shot at its end, then goes back to the top before
      // the next row is clicked.
      bar->setValue(bar->maximum());
      Settle();
      Shot(name + QStringLiteral("-end"));
      bar->setValue(0);
    }
  }
  GoHome();
}

}  // namespace kvScreenTour
