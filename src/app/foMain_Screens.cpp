// The screens the main window opens: setup in the drop-down, exercise options, music library,
// course editor, students' results, assignment manager, online course files and preferences.
//
// Each screen has its own small function below that calls its CreateShow.

#include "app/foMain.h"
#include "app/foMain_Internal.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uProgStr.h"
#include "kernel/iMainWindowServices.h"
#include "kernel/uVMMain.h"
#include "library/uScoreLibrary_Database.h"
#include "screens/editors/foCourseEditor.h"
#include "screens/editors/foToneLibrary.h"
#include "screens/results/frAssignments.h"
#include "screens/results/frCloudCourseList.h"
#include "screens/results/frUsersResults.h"
#include "screens/results/uVMResults.h"
#include "screens/setup/frExSetupMain.h"
#include "screens/setup/frExerciseSettings.h"
#include "screens/setup/frPreferences.h"
#include "screens/setup/uVMExerciseSettings.h"
#include "theory/uToneLibrary.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

using namespace kvMainForm;

// The main form's slide-in width and the exercise options frame's drawer width must stay equal, so
// changing either constant alone stops the build.
static_assert(tMainForm::cSlideInWidth == tExerciseSettingsFrame::cDrawerWidth,
              "the exercise options' drawer holds their rows and the list's scroll bar");

// ---------------------------------------------------------------------------------------------
// Exercise setup in the drop-down (aNew: a new custom exercise, else the current one's setup)

void tMainForm::ShowExerciseSetupInDropDown(bool aNew)
{
  // There is no user when there are no local users or none is logged in; the frame then gets null
  // presets.
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  // aNew picks the mode. The callback reaches the kernel through KorKernel each time it runs and
  // does nothing if there is no kernel at that moment.
  tExSetupMainFrame::CreateShow(fDropDown, aNew ? tExSetupShowMode::exmCustomNew : tExSetupShowMode::exmCustomView,
                                user ? user->CustomExPresets() : nullptr, nullptr, [](tSender) {
                                  if (KorKernel)
                                    KorKernel->SaveLoginUser(true, false, false,
                                                             QStringLiteral("tMainForm.DoSavePresets"));
                                });
  // CreateShow returns nothing here, so the frame is fetched through Instance(); if none exists,
  // the rest of the setup is skipped.
  tExSetupMainFrame* frame = tExSetupMainFrame::Instance();
  if (frame == nullptr)
    return;
  frame->SetMinimizeHeight(true);
  // The lesson-info button works only for the current exercise's setup. For a new exercise it is
  // disabled and keeps its earlier text.
  frame->SkinButton_LessonInfo->setEnabled(!aNew);
  if (!aNew) {
    frame->SkinButton_LessonInfo->SetText(gProgStr[300]);
    frame->SkinButton_LessonInfo->SetVectorSymbolVisible(true);
  }
  // The frame gets a rectangle at the origin with the drop-down's size, so it lays itself out over
  // the whole drop-down.
  frame->ParentPositionChanged(QRectF(QPointF(0, 0), QSizeF(fDropDown->size())));
}

// This saves only when a frame exists and SavePresetsIfModified decides there are changes; without
// a frame it does nothing.
void tMainForm::SaveExerciseSetupPresets()
{
  if (tExSetupMainFrame* frame = tExSetupMainFrame::Instance())
    frame->SavePresetsIfModified();
}

// ---------------------------------------------------------------------------------------------
// Exercise options in the slide-in

void tMainForm::CreateExerciseSettingsModel()
{
  // Made with the window; its panel goes with it.
  fVMExerciseSettings = std::make_unique<tVMExerciseSettings>();
}

void tMainForm::ShowExerciseSettingsPanel()
{
  // The frame gets a raw pointer to the model that the main form owns. CreateExerciseSettingsModel
  // must run first, or the frame gets null.
  tExerciseSettingsFrame::CreateShow(fSlideIn, fVMExerciseSettings.get());
}

void tMainForm::HideExerciseSettingsPanel()
{
  // ClearAll is static, so this works without a frame pointer even when no panel was shown.
  tExerciseSettingsFrame::ClearAll();
}

// ---------------------------------------------------------------------------------------------
// Preferences in the main slide-in

void tMainForm::ShowPreferencesPanel(int aMasterItem)
{
  // aMasterItem is passed through unchanged; the menu handler below reaches here through
  // ShowPreferences.
  tPreferencesFrame::CreateShow(fMainSlideInContent, aMasterItem);
}

void tMainForm::HidePreferencesPanel()
{
  // Aftershow runs only on an existing frame; with none, hiding does nothing.
  if (tPreferencesFrame* frame = tPreferencesFrame::Instance())
    frame->Aftershow();
}

// ---------------------------------------------------------------------------------------------
// Windows opened from the menu and the home screen's buttons

void tMainForm::ShowPreferencesOnClick(tSender /*aSender*/)
{
  ShowPreferences(true, 101);
}

void tMainForm::ShowMusicLibraryOnClick(tSender /*aSender*/)
{
  // The body runs inside Guarded, named after this handler, like the other window-opening handlers
  // below.
  Guarded(QStringLiteral("tMainForm.ShowMusicLibraryOnClick"), [this] {
    // Without a kernel the score library is passed as null. Show and hide requests from the
    // library window come back to ShowWindowAction.
    tToneLibraryForm::CreateShowMusicLibrary(
        KorKernel ? KorKernel->ScoreLibrary() : nullptr, gToneLibrary.get(),
        [this](tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent) {
          ShowWindowAction(aSender, aWindow, aShow, aAction, std::move(aEvent));
        });
    // A changed tone library is written at once.
    if (gToneLibrary && gToneLibrary->IsChanged())
      gToneLibrary->SaveToFile(gPath.ChordFile());
  });
}

void tMainForm::ShowCourseEditorOnClick(tSender /*aSender*/)
{
  // The teacher check comes before anything else is touched; if it fails, no menus change and no
  // screen opens.
  if (!CheckTeacher(QStringLiteral("tMainForm.ShowCourseEditorOnClick")))
    return;
  Guarded(QStringLiteral("tMainForm.ShowCourseEditorOnClick"), [this] {
    // Modal: returns when the editor has closed.
    tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
    tCourseEditorForm::CreateShow(
        [this](tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent) {
          ShowWindowAction(aSender, aWindow, aShow, aAction, std::move(aEvent));
        },
        user ? user->CustomExPresets() : nullptr);
  });
}

void tMainForm::ShowUsersResultsOnClick(tSender /*aSender*/)
{
  if (!CheckTeacher(QStringLiteral("tMainForm.ShowUsersResultsOnClick")))
    return;
  Guarded(QStringLiteral("tMainForm.ShowUsersResultsOnClick"), [this] {
    // The File and Teacher Tools menus are hidden and Tools is shown while the results screen is
    // up; nothing here restores them.
    SetMenuVisible(QStringLiteral("Menu_File"), false);
    SetMenuVisible(QStringLiteral("Menu_TeacherTools"), false);
    SetMenuVisible(QStringLiteral("Menu_Tools"), true);
    // The returned frame is used at once without a null check.
    tUsersResultsFrame* frame = tUsersResultsFrame::CreateShow(fPopUp, MainWindowShowWindowAction());
    // When the results screen wants one user's data, the main form shows it through DoShowUserData
    // and hands on the finish procedure.
    frame->fShowUserDataEvent = [this](tSender aSender, tShowSpecificUserResults* aUserData, tShowFinishProc aDone) {
      DoShowUserData(aSender, aUserData, std::move(aDone));
    };
  });
}

void tMainForm::ShowAssignmentManagerOnClick(tSender /*aSender*/)
{
  if (!CheckTeacher(QStringLiteral("tMainForm.ShowAssignmentManagerOnClick")))
    return;
  Guarded(QStringLiteral("tMainForm.ShowAssignmentManagerOnClick"), [this] {
    // Unlike the results screen, the Tools menu is left as it is here.
    SetMenuVisible(QStringLiteral("Menu_File"), false);
    SetMenuVisible(QStringLiteral("Menu_TeacherTools"), false);
    tAssignmentManagerFrame::CreateShow(fPopUp, MainWindowShowWindowAction());
  });
}

void tMainForm::MenuItem_ReportClick(tSender /*aSender*/)
{
  // The report can run only while a results frame exists; otherwise this warns and does nothing.
  tUsersResultsFrame* frame = tUsersResultsFrame::Instance();
  if (frame == nullptr) {
    kvWarnInternal(QStringLiteral("tMainForm.MenuItem_ReportClick: UsersResultsFrame not assigned"));
    return;
  }
  frame->SkinButton_ReportClick();
}

void tMainForm::MenuItem_CloudFileManageClick(tSender /*aSender*/)
{
  if (!CheckTeacher(QStringLiteral("tMainForm.MenuItem_CloudFileManageClick")))
    return;
  Guarded(QStringLiteral("tMainForm.MenuItem_CloudFileManageClick"), [this] {
    // Here the menus stay visible but are disabled through their menu actions. A menu that Menu()
    // cannot find is skipped.
    if (QMenu* file = Menu(QStringLiteral("Menu_File")))
      file->menuAction()->setEnabled(false);
    if (QMenu* teacher = Menu(QStringLiteral("Menu_TeacherTools")))
      teacher->menuAction()->setEnabled(false);
    // The list opens in manage mode with the main window's show-window action and an empty string
    // as its last argument.
    tCloudCourseList::CreateShow(fClient, tCloudCourseListMode::clmManage, MainWindowShowWindowAction(), QString());
  });
}
