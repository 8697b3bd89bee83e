// The screen tour: a lesson of the first standard course, from its introduction to its finish.

#include "kv_screentour.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "app/foExerciseContents.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlSkinBtn.h"
#include "engine/uExcBaseStats.h"
#include "exercises/uExcBase.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonFinish.h"
#include "screens/lesson/frLessonIntro.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

namespace kvScreenTour {

using enum tWindowShowing;

// ---------------------------------------------------------------------------------------------
// A lesson of the first standard course: introduction, exercise, finish

void tTour::CourseLesson()
{
  GoHome();
  const int entry = ModeEntry([](tTrainingModeItem* aItem) {
    return aItem->Enabled() && aItem->ExSetupSource() == tExSetupSource::ceCourse &&
           aItem->LessonOrganizing().Contains(tLessonSelectionStep::lsLesson);
  });
  tHomeScreenFrame* home = Home();
  // When no mode matching the predicate opens, the lesson-intro state is reported missing and no
  // later step of the lesson is tried.
  if (!OpenMode(entry)) {
    Miss(QStringLiteral("lesson-intro"), QStringLiteral("no course with lessons"));
    return;
  }
  if (home->Button_Lesson->isVisible())
    Click(home->Button_Lesson);
  QTreeWidget* tree = home->TreeView_Lesson;
  if (!WaitFor([tree] { return tree->isVisible() && tree->topLevelItemCount() > 0; },
               QStringLiteral("the lesson tree")))
    return;
  // Only the first module is expanded; Settle lets the tree lay out the new child rows before the
  // first child's rectangle is read for the click.
  QTreeWidgetItem* module = tree->topLevelItem(0);
  module->setExpanded(true);
  Settle();
  // A module with no children gets no click; the wait for an enabled Begin then decides whether
  // the tour goes on.
  if (module->childCount() > 0)
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(module->child(0)).center());
  if (!WaitFor([home] { return home->Button_Begin->isEnabled(); }, QStringLiteral("Begin enabled")))
    return;
  Click(home->Button_Begin);
  // The lambda fetches the introduction frame anew on every call, so each check sees whichever
  // instance is current as pages switch, including none.
  auto intro = [] { return tLessonIntroFrame::Instance(); };
  if (!WaitFor(
          [this, intro] {
            return Form()->WindowShowingMain() == wsLessonIntro && intro() && intro()->Rectangle_Main &&
                   intro()->Rectangle_Main->isVisible();
          },
          QStringLiteral("the lesson introduction"))) {
    Miss(QStringLiteral("lesson-intro"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  Shot(QStringLiteral("lesson-intro"));
  // The second shot is taken only when the introduction's text overflows, after scrolling it to
  // its very end.
  if (intro()->HtmlText && intro()->HtmlText->verticalScrollBar()->maximum() > 0) {
    intro()->HtmlText->verticalScrollBar()->setValue(intro()->HtmlText->verticalScrollBar()->maximum());
    Settle();
    Shot(QStringLiteral("lesson-intro-end"));
  }
  // An instruction lesson's Next leads to the next lesson's introduction; Begin to the exercise.
  for (int next = 2; next < 5; ++next) {
    const QString title = intro()->SkinButton_LessonInfo ? intro()->SkinButton_LessonInfo->Text() : QString();
    Click(intro()->Button_Begin);
    // The result of this wait is not used; the check below and the wait after the loop decide what
    // follows.
    WaitFor(
        [this, intro, title] {
          return Form()->WindowShowingMain() == wsExercise ||
                 (intro() && intro()->Rectangle_Main && intro()->Rectangle_Main->isVisible() &&
                  intro()->SkinButton_LessonInfo && intro()->SkinButton_LessonInfo->Text() != title);
        },
        QStringLiteral("the exercise or the next introduction"));
    if (Form()->WindowShowingMain() == wsExercise || !intro())
      break;
    Settle();
    Shot(QStringLiteral("lesson-intro-%1").arg(next));
  }
  // Selected() must also be non-null, because the answering loop reads the selected exercise's
  // state.
  if (!WaitFor([this] { return Form()->WindowShowingMain() == wsExercise && Selected(); },
               QStringLiteral("the lesson's exercise"))) {
    Miss(QStringLiteral("lesson-exercise"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  Shot(QStringLiteral("lesson-exercise"));
  // The whole lesson, answered right, up to its finish.
  for (int q = 0; q < 40 && Form()->WindowShowingMain() == wsExercise; ++q) {
    if (Selected() && Selected()->Answered() && Selected()->Stats().IsLastQuestionAnswered())
      break;
    if (!AskQuestion(QStringLiteral("lesson"), false))
      break;
    if (!Answer(true, QString()))
      break;
  }
  if (Form()->WindowShowingMain() == wsExercise) {
    // The first control button finishes the lesson after its last question.
    Click(Screen()->ControlButtons->Button(0));
  }
  auto finish = [] { return tLessonFinishFrame::Instance(); };
  // The finish gets 15000 ms, a longer limit than the other waits pass.
  if (WaitFor(
          [this, finish] {
            return Form()->WindowShowingMain() == wsLessonFinish && finish() && finish()->Rectangle_Main &&
                   finish()->Rectangle_Main->isVisible();
          },
          QStringLiteral("the lesson finish"), 15000)) {
    Settle();
    Shot(QStringLiteral("lesson-finish"));
    Click(finish()->SkinButton_Back);
  } else {
    Miss(QStringLiteral("lesson-finish"), QStringLiteral("not shown"));
  }
  // Home is restored whether the finish was shown or missed.
  GoHome();
}

}  // namespace kvScreenTour
