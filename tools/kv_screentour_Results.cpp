// The screen tour: the results and the music library.

#include "kv_screentour.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uCustomListBoxItems.h"
#include "screens/editors/foToneLibrary.h"
#include "screens/home/frHomeScreen.h"
#include "screens/results/frResultRows.h"
#include "screens/results/frResults.h"

#include <QPushButton>
#include <QAction>
#include <QTabBar>
#include <QTest>

namespace kvScreenTour {

// ---------------------------------------------------------------------------------------------
// Results and the music library

void tTour::Results()
{
  GoHome();
  Click(Home()->Button_Results);
  // Waits for the results frame and the form's slide-in layout; when that fails, the miss is noted
  // and no results shot is taken.
  if (!WaitFor([this] { return tResultsFrame::Instance() && Form()->Layout_SlideIn()->isVisible(); },
               QStringLiteral("the results"))) {
    Miss(QStringLiteral("results"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  Shot(QStringLiteral("results-overview"));
  tResultsFrame* results = tResultsFrame::Instance();
  if (!results)
    return;
  TListBox* list = results->ListBox_Results;
  // Returns false for an index outside the list so callers skip their shot. Otherwise it scrolls
  // the row into view and clicks 60 pixels in from the row's left edge, halfway down.
  auto click = [this, list](int aRow) {
    if (aRow < 0 || aRow >= list->Count())
      return false;
    TListBoxItem* row = list->ListItems(aRow);
    list->scrollToItem(list->item(aRow));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row->geometry().topLeft() + QPoint(60, row->height() / 2));
    Settle();
    return true;
  };
  // Collects the indices of module rows only. It is called again after clicks, so indices always
  // come from the list as it stands then.
  auto modules = [list] {
    std::vector<int> rows;
    for (int i = 0; i < list->Count(); ++i)
      if (qobject_cast<frResults::tListBoxItemModule*>(list->ListItems(i)))
        rows.push_back(i);
    return rows;
  };
  // All results, then back; then the course with results, its first module and lesson opened.
  std::vector<int> rows = modules();
  // The second module row is used for all results; with fewer than two modules this step is
  // skipped. The overview button then returns to the start list.
  if (rows.size() > 1 && click(rows[1])) {
    Shot(QStringLiteral("results-all"));
    Click(results->Button_Overview);
    Settle();
  }
  rows = modules();
  // The fourth module row is taken as the course, so at least four module rows are needed.
  if (rows.size() > 3 && click(rows[3])) {
    Shot(QStringLiteral("results-course"));
    for (int depth = 0; depth < 2; ++depth) {
      // The first closed row with answered questions (else the first closed row).
      int open = -1;
      // Makes two passes. The first accepts only a closed row whose sum list reports more than 0
      // answered questions. The second, run only if nothing was found, accepts any closed row. The
      // open < 0 test stops at the first match.
      for (const bool answered : {true, false})
        for (int i = 0; i < list->Count() && open < 0; ++i)
          if (auto* row = qobject_cast<frResults::tListBoxItemModule*>(list->ListItems(i));
              row && !row->IsExpanded() &&
              (!answered || (row->ResultSumList() && row->ResultSumList()->SumQuestionsAnswered() > 0)))
            open = i;
      // If no closed row is left or the click fails, the descent stops. Otherwise up to two levels
      // are opened, with shots numbered 1 and 2.
      if (open < 0 || !click(open))
        break;
      Shot(QStringLiteral("results-course-open-%1").arg(depth + 1));
    }
  }
  Click(results->Button_Overview);
  Settle();
  rows = modules();
  // After returning to the overview, the first module row gives the statistics shot, if there is
  // one.
  if (!rows.empty() && click(rows[0]))
    Shot(QStringLiteral("results-statistics"));
  GoHome();
}

void tTour::MusicLibrary(const QString& aPrefix)
{
  GoHome();
  QAction* item = Form()->MenuAction(QStringLiteral("MenuItem_ScoreLibrary"));
  // The score library menu item is preferred; when it is hidden, the music library item is used
  // instead.
  if (!item->isVisible())
    item = Form()->MenuAction(QStringLiteral("MenuItem_MusicLibrary"));
  WithModal([item] { item->trigger(); },
            [this, aPrefix] {
              // The form is fetched once; if it is null, the wait predicate stays false and the
              // miss is recorded under the prefix.
              tToneLibraryForm* form = tToneLibraryForm::Instance();
              if (!WaitFor([form] { return form && form->isVisible(); }, QStringLiteral("the music library"))) {
                Miss(aPrefix, QStringLiteral("not shown"));
                return;
              }
              Settle();
              Shot(aPrefix + QStringLiteral("-opened"), form);
              QTabBar* tabs = form->TabControl_DefType;
              for (int t = 0; tabs && t < tabs->count(); ++t) {
                const QRect rect = tabs->tabRect(t);
                // A tab whose center lies inside the bar is clicked with the mouse; a tab out of
                // view is selected by index. Shot names look like prefix "-tab2-" plus the tab
                // text's slug.
                if (rect.isValid() && tabs->rect().contains(rect.center()))
                  QTest::mouseClick(tabs, Qt::LeftButton, {}, rect.center());
                else
                  tabs->setCurrentIndex(t);
                Settle();
                Shot(aPrefix + QStringLiteral("-tab%1-").arg(t + 1) + Slug(tabs->tabText(t)), form);
              }
              form->Button_CloseClick();
              // If the close button's handler leaves the form visible, it is closed directly.
              if (form->isVisible())
                form->close();
            });
  Settle();
}

}  // namespace kvScreenTour
