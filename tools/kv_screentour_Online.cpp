// The screen tour: the online login and the teacher's screens.

#include "kv_screentour.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlSkinBtn.h"
#include "screens/home/frHomeScreen.h"
#include "screens/results/frAssignments.h"
#include "screens/results/frCloudCourseList.h"
#include "screens/results/frCloudLogin.h"
#include "screens/results/frUsersResults.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QPushButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace kvScreenTour {

// ---------------------------------------------------------------------------------------------
// The online login and the teacher's screens

void tTour::Login()
{
  GoHome();
  tHomeScreenFrame* home = Home();
  Click(home->Button_CloudLogin);
  if (!WaitFor([] { return tLoginFrame::Instance() && tLoginFrame::Instance()->Layout_Login->isVisible(); },
               QStringLiteral("the login panel"))) {
    Miss(QStringLiteral("login"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  Shot(QStringLiteral("login"));
  tLoginFrame* login = tLoginFrame::Instance();
  // QTest::keyClicks types each character as key events into the edit, as a user would.
  QTest::keyClicks(login->Edit_CloudAccount, QStringLiteral("academy"));
  QTest::keyClicks(login->Edit_CloudUsername, QStringLiteral("ann"));
  QTest::keyClicks(login->Edit_CloudPassword, QStringLiteral("secret"));
  Settle();
  Shot(QStringLiteral("login-filled"));
  Click(login->Button_Login);
  // Success needs a logged-in user in teacher mode within 20000 ms.
  if (WaitFor([] { return gLocalUsers && gLocalUsers->LoginUser() && gLocalUsers->TeacherMode(); },
              QStringLiteral("the teacher logged in"), 20000)) {
    Settle();
    Shot(QStringLiteral("home-teacher"));
  } else {
    // On failure the screen is still shot, as login-notreached, before the missing state is
    // recorded.
    Shot(QStringLiteral("login-notreached"));
    Miss(QStringLiteral("home-teacher"), QStringLiteral("the login did not complete"));
  }
  GoHome();
}

void tTour::TeacherScreens()
{
  // Without a teacher logged in, none of the teacher's states is visited and no miss is recorded.
  if (!gLocalUsers || !gLocalUsers->TeacherMode())
    return;
  GoHome();
  tHomeScreenFrame* home = Home();
  // The teacher's tiles.
  struct tTile
  {
    tCtrlSkinBtn* Button;
    const char* Name;
  };
  // Each tile starts from the home screen; a null or hidden tile is recorded as missing and the
  // loop moves on to the next.
  for (const tTile& tile : {tTile{home->SkinButton_UsersResults, "teacher-students-results"},
                            tTile{home->SkinButton_Assignments, "teacher-assignments"}}) {
    GoHome();
    if (!tile.Button || !tile.Button->isVisible()) {
      Miss(QString::fromLatin1(tile.Name), QStringLiteral("no tile"));
      continue;
    }
    Click(tile.Button);
    // The wait's result is not checked: after Settle the shot is taken whether the pop-up layer
    // came up or not.
    WaitFor([this] { return Form()->Rectangle_PopUp()->isVisible(); }, QStringLiteral("the pop-up layer"), 5000);
    Settle();
    Shot(QString::fromLatin1(tile.Name));
    // A teacher enrolled in no class sees nobody until a class is chosen: the students in no
    // class (the tour's two students), as the teacher would choose them from the box.
    if (tile.Button == home->SkinButton_UsersResults)
      if (tUsersResultsFrame* frame = tUsersResultsFrame::Instance(); frame && frame->ComboBox_Classes->count() > 0) {
        frame->ComboBox_Classes->setCurrentIndex(0);
        Settle();
        Shot(QStringLiteral("teacher-students-results-no-class"));
      }
  }
  GoHome();
  // The student's view of the teacher's home, and back.
  if (home->SkinButton_StudentView->isVisible()) {
    Click(home->SkinButton_StudentView);
    Settle();
    Shot(QStringLiteral("home-teacher-student-view"));
    Click(home->SkinButton_TeacherView);
    Settle();
  }
  // The course files online.
  Form()->MenuAction(QStringLiteral("MenuItem_CloudFileManage"))->trigger();
  // The wait only requires that a course list instance exists, not that it is visible.
  if (WaitFor([] { return tCloudCourseList::Instance() != nullptr; }, QStringLiteral("the online course files"),
              5000)) {
    Settle();
    Shot(QStringLiteral("teacher-course-files"));
  } else {
    Miss(QStringLiteral("teacher-course-files"), QStringLiteral("not shown"));
  }
  // Home is restored before the course editor and the music library run, both still as the
  // logged-in teacher.
  GoHome();
  CourseEditor();
  MusicLibrary(QStringLiteral("teacher-music-library"));
}

}  // namespace kvScreenTour
