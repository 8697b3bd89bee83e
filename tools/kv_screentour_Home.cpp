// The screen tour: the home screen, its training modes and its help overlay.

#include "kv_screentour.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uCtrlCollection.h"
#include "kernel/frInfoLayer.h"
#include "screens/home/frHomeScreen.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace kvScreenTour {

// ---------------------------------------------------------------------------------------------
// Home

void tTour::HomePages()
{
  tHomeScreenFrame* home = Home();
  if (!WaitFor([home] { return home && home->ListBox_TrainingMode->Count() > 0 && home->Layout_Main->isVisible(); },
               QStringLiteral("the home screen's training modes"))) {
    Miss(QStringLiteral("home"), QStringLiteral("no training modes"));
    return;
  }
  Settle();
  Shot(QStringLiteral("home"));

  // The hover captions of the round buttons.
  QTest::mouseMove(home->Button_Results);
  Settle();
  Shot(QStringLiteral("home-hover-results"));
  QTest::mouseMove(home->Layout_TrainingMode, QPoint(5, 5));

  // Each training mode: its activities and/or its lesson tree.
  for (int i = 0; i < home->ListBox_TrainingMode->Count(); ++i) {
    auto* entry = dynamic_cast<tHomeModeListItem*>(home->ListBox_TrainingMode->ListItems(i));
    if (!entry || !entry->Item || !entry->isEnabled())
      continue;
    const QString mode = QStringLiteral("mode-") + Slug(entry->Item->Title());
    if (!OpenMode(i)) {
      Miss(mode, QStringLiteral("the training mode did not open"));
      continue;
    }
    Settle();
    if (home->LessonSelectionStep() == tLessonSelectionStep::lsActivity) {
      Shot(mode + QStringLiteral("-activities"));
      // The last tiles, scrolled to.
      if (tCtrlCollection* tiles = home->Collection_Activity; tiles->ScrollBarShown()) {
        tiles->ScrollBar()->setValue(tiles->ScrollBar()->maximum());
        Settle();
        Shot(mode + QStringLiteral("-activities-end"));
        tiles->ScrollBar()->setValue(0);
      }
      if (home->Button_Lesson->isVisible()) {
        Click(home->Button_Lesson);
        Settle();
      }
    }
    if (home->LessonSelectionStep() == tLessonSelectionStep::lsLesson) {
      // The first module opened, its first lesson chosen.
      QTreeWidget* tree = home->TreeView_Lesson;
      if (tree->topLevelItemCount() > 0) {
        QTreeWidgetItem* module = tree->topLevelItem(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(module).center());
        Settle();
        module->setExpanded(true);
        Settle();
        if (module->childCount() > 0)
          QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(module->child(0)).center());
      }
      Settle();
      Shot(mode + QStringLiteral("-lessons"));
      if (home->Button_CourseDescription->isVisible()) {
        Click(home->Button_CourseDescription);
        Settle();
        Shot(mode + QStringLiteral("-description"));
        home->Button_CourseDescriptionClick();
      }
    }
    Click(home->SkinButton_Back);
    WaitFor([home] { return home->Layout_TrainingMode->isVisible(); }, QStringLiteral("the training modes again"));
  }
  Settle();

  // The help overlay of the home screen.
  Click(home->Button_Help);
  if (WaitFor([] { return tInfoLayerFrame::Instance() && tInfoLayerFrame::Instance()->IsVisible(); },
              QStringLiteral("the help overlay"), 3000)) {
    Settle();
    Shot(QStringLiteral("home-help"));
    // A hot spot's text: the pointer comes onto the ring of the settings button, and the ring
    // opens its pop-up (the ring learns of the pointer by its enter event, which a moved cursor
    // of the virtual display does not always bring).
    tInfoLayerFrame* help = tInfoLayerFrame::Instance();
    QWidget* ring = nullptr;
    const QRect settings(home->Button_Settings->mapTo(Form(), QPoint(0, 0)), home->Button_Settings->size());
    for (QObject* child : help->Rectangle_Background->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && w != help->Rectangle_Popup && w->isVisible() &&
                                                  settings.contains(w->mapTo(Form(), w->rect().center())))
        ring = w;
    if (ring) {
      const QPoint centre = ring->rect().center();
      QTest::mouseMove(ring, centre);
      QEnterEvent enter(centre, ring->mapTo(Form(), centre), ring->mapToGlobal(centre));
      QApplication::sendEvent(ring, &enter);
      Settle();
    }
    if (ring && help->PopupCircle() == ring && help->Rectangle_Popup->isVisible())
      Shot(QStringLiteral("home-help-settings"));
    else
      Miss(QStringLiteral("home-help-settings"), QStringLiteral("the settings button's ring opened no pop-up"));
    help->HideInfoLayer();
  } else {
    Miss(QStringLiteral("home-help"), QStringLiteral("no help overlay"));
  }
  Settle();
}

}  // namespace kvScreenTour
