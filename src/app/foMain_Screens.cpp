// The screens the main window opens: setup in the drop-down, exercise options, music library,
// course editor, students' results, assignment manager, online course files and preferences.
//
// A screen that is not part of this build yet shows a stand-in panel: its title, and a Back
// button that closes it. The panel reports its window through ShowWindowAction the way the
// screen will, so the layers, the menus and the navigation model behave as with the screen.
// Each screen has its own small function below; the screen's CreateShow replaces the stand-in
// there.

#include "app/foMain.h"
#include "app/foMain_Internal.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uProgStr.h"
#include "kernel/uVMMain.h"
#include "library/uScoreLibrary_Database.h"
#include "screens/editors/foToneLibrary.h"
#include "screens/setup/frExSetupMain.h"
#include "theory/uToneLibrary.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

using namespace kvMainForm;

namespace {

// A titled panel with a Back button; aOnBack runs on the button.
QWidget* MakeStandInPanel(QWidget* aParent, tWindowShowing aWindow, const QString& aTitle,
                          std::function<void()> aOnBack)
{
  auto* panel = new QFrame(aParent);
  panel->setObjectName(QStringLiteral("StandIn_%1").arg(int(aWindow)));
  panel->setAutoFillBackground(true);
  panel->setStyleSheet(
      QStringLiteral("QFrame#%1 { background-color: #1E293A; border: 1px solid #191919; }").arg(panel->objectName()));
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(30, 20, 30, 20);
  auto* back = MakeToolButton(panel, QStringLiteral("SkinButton_StandInBack"), 1, tVectorSymbolID::vsCircleArrowBack);
  SetSymbolLeading(back);
  back->SetText(gProgStr[5119]);
  back->setFixedSize(193, 38);
  back->OnClick = std::move(aOnBack);
  auto* title = new QLabel(panel);
  title->setObjectName(QStringLiteral("Label_StandInTitle"));
  title->setText(aTitle);
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  title->setStyleSheet(QStringLiteral("color: #ececec; font-size: 24px;"));
  layout->addWidget(back, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(title, 1);
  return panel;
}

}  // namespace

QWidget* tMainForm::StandInPanel(tWindowShowing aWindow) const
{
  const auto it = fStandIns.find(aWindow);
  return it == fStandIns.end() ? nullptr : it->second.data();
}

// Shows the stand-in of aWindow in aParent (made on first use); aFillParent: it covers the parent.
// Windows outside the main slot's frames report themselves shown.
QWidget* tMainForm::ShowStandIn(tWindowShowing aWindow, QWidget* aParent, const QString& aTitle, bool aFillParent)
{
  QPointer<QWidget>& slot = fStandIns[aWindow];
  if (!slot)
    slot = MakeStandInPanel(aParent, aWindow, aTitle, [this, aWindow] { HideStandIn(aWindow); });
  QWidget* panel = slot;
  panel->setParent(aParent);
  if (QLabel* title = panel->findChild<QLabel*>(QStringLiteral("Label_StandInTitle")))
    title->setText(aTitle);
  if (aFillParent)
    panel->setGeometry(aParent->rect());
  else
    panel->setGeometry((aParent->width() - 600) / 2, (aParent->height() - 300) / 2, 600, 300);
  panel->show();
  panel->raise();
  return panel;
}

// The stand-in's Back button.
void tMainForm::HideStandIn(tWindowShowing aWindow)
{
  switch (aWindow) {
    case tWindowShowing::wsExerciseSetup: ShowDropDownView(false, true); return;
    case tWindowShowing::wsExerciseOptions: ShowExerciseOptions(false, true); return;
    case tWindowShowing::wsPreferences: ShowPreferences(false, 101); return;
    default: break;
  }
  if (QWidget* panel = StandInPanel(aWindow); panel && tVMMain::LayerOf(aWindow) != 3)
    panel->hide();
  // Pop-up windows stay until the pop-up layer has slid down (it hides what it holds).
  ShowWindowAction(this, aWindow, false, tWindowShowingAction::wsaNone, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Exercise setup in the drop-down (aNew: a new custom exercise, else the current one's setup)

void tMainForm::ShowExerciseSetupInDropDown(bool aNew)
{
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  tExSetupMainFrame::CreateShow(fDropDown, aNew ? tExSetupShowMode::exmCustomNew : tExSetupShowMode::exmCustomView,
                                user ? user->CustomExPresets() : nullptr, nullptr, [](tSender) {
                                  if (KorKernel)
                                    KorKernel->SaveLoginUser(true, false, false, QStringLiteral("tMainForm.DoSavePresets"));
                                });
  tExSetupMainFrame* frame = tExSetupMainFrame::Instance();
  if (frame == nullptr)
    return;
  frame->SetMinimizeHeight(true);
  frame->SkinButton_LessonInfo->setEnabled(!aNew);
  if (!aNew) {
    frame->SkinButton_LessonInfo->SetText(gProgStr[300]);
    frame->SkinButton_LessonInfo->SetVectorSymbolVisible(true);
  }
  frame->ParentPositionChanged(QRectF(QPointF(0, 0), QSizeF(fDropDown->size())));
}

void tMainForm::SaveExerciseSetupPresets()
{
  if (tExSetupMainFrame* frame = tExSetupMainFrame::Instance())
    frame->SavePresetsIfModified();
}

// ---------------------------------------------------------------------------------------------
// Exercise options in the slide-in

void tMainForm::CreateExerciseSettingsModel()
{
  // The exercise options' model is made here with the window, together with its panel:
  //   fVMExerciseSettings = std::make_unique<tVMExerciseSettings>();
  // (Not yet: its destructor removes its language listener by owner only, which does not find the
  // listener it registered by method, so every window close would report "Event not found".)
}

void tMainForm::ShowExerciseSettingsPanel()
{
  // The exercise settings frame goes here: CreateShow(Rectangle_SlideIn, fVMExerciseSettings).
  ShowStandIn(tWindowShowing::wsExerciseOptions, fSlideIn, gProgStr[28], true);
}

void tMainForm::HideExerciseSettingsPanel()
{
  // The exercise settings frame is cleared here (ClearAll).
  if (QWidget* panel = StandInPanel(tWindowShowing::wsExerciseOptions))
    panel->hide();
}

// ---------------------------------------------------------------------------------------------
// Preferences in the main slide-in

void tMainForm::ShowPreferencesPanel(int aMasterItem)
{
  // The preferences frame goes here: CreateShow(Layout_SlideInContent, aMasterItem).
  (void)aMasterItem;
  ShowStandIn(tWindowShowing::wsPreferences, fMainSlideInContent, gProgStr.LineWithoutAmp(100), true);
}

void tMainForm::HidePreferencesPanel()
{
  // The preferences frame applies its changes and is hidden here (ApplyChangesOnExit, Aftershow).
}

// ---------------------------------------------------------------------------------------------
// Windows opened from the menu and the home screen's buttons

void tMainForm::ShowPreferencesOnClick(tSender /*aSender*/)
{
  ShowPreferences(true, 101);
}

void tMainForm::ShowMusicLibraryOnClick(tSender /*aSender*/)
{
  Guarded(QStringLiteral("tMainForm.ShowMusicLibraryOnClick"), [this] {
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
  if (!CheckTeacher(QStringLiteral("tMainForm.ShowCourseEditorOnClick")))
    return;
  Guarded(QStringLiteral("tMainForm.ShowCourseEditorOnClick"), [this] {
    // The course editor goes here: CreateShow(ShowWindowAction, the login user's custom presets).
    ShowStandIn(tWindowShowing::wsWorkbookEditor, fClient, gProgStr[17], true);
    ShowWindowAction(this, tWindowShowing::wsWorkbookEditor, true, tWindowShowingAction::wsaNone, nullptr);
  });
}

void tMainForm::ShowUsersResultsOnClick(tSender /*aSender*/)
{
  if (!CheckTeacher(QStringLiteral("tMainForm.ShowUsersResultsOnClick")))
    return;
  Guarded(QStringLiteral("tMainForm.ShowUsersResultsOnClick"), [this] {
    SetMenuVisible(QStringLiteral("Menu_File"), false);
    SetMenuVisible(QStringLiteral("Menu_TeacherTools"), false);
    SetMenuVisible(QStringLiteral("Menu_Tools"), true);
    // The students' results frame goes here: CreateShow(Rectangle_PopUp, ShowWindowAction), its
    // fShowUserDataEvent := DoShowUserData.
    ShowStandIn(tWindowShowing::wsStudentResults, fPopUp, gProgStr[47], true);
    ShowWindowAction(this, tWindowShowing::wsStudentResults, true, tWindowShowingAction::wsaNone, nullptr);
  });
}

void tMainForm::ShowAssignmentManagerOnClick(tSender /*aSender*/)
{
  if (!CheckTeacher(QStringLiteral("tMainForm.ShowAssignmentManagerOnClick")))
    return;
  Guarded(QStringLiteral("tMainForm.ShowAssignmentManagerOnClick"), [this] {
    SetMenuVisible(QStringLiteral("Menu_File"), false);
    SetMenuVisible(QStringLiteral("Menu_TeacherTools"), false);
    // The assignment manager goes here: CreateShow(Rectangle_PopUp, ShowWindowAction).
    ShowStandIn(tWindowShowing::wsAssignmentManager, fPopUp, gProgStr[19], true);
    ShowWindowAction(this, tWindowShowing::wsAssignmentManager, true, tWindowShowingAction::wsaNone, nullptr);
  });
}

void tMainForm::MenuItem_ReportClick(tSender /*aSender*/)
{
  // The students' results frame's report button (SkinButton_ReportClick) goes here.
  if (!StandInPanel(tWindowShowing::wsStudentResults)) {
    kvWarnInternal(QStringLiteral("tMainForm.MenuItem_ReportClick: UsersResultsFrame not assigned"));
    return;
  }
}

void tMainForm::MenuItem_CloudFileManageClick(tSender /*aSender*/)
{
  if (!CheckTeacher(QStringLiteral("tMainForm.MenuItem_CloudFileManageClick")))
    return;
  Guarded(QStringLiteral("tMainForm.MenuItem_CloudFileManageClick"), [this] {
    if (QMenu* file = Menu(QStringLiteral("Menu_File")))
      file->menuAction()->setEnabled(false);
    if (QMenu* teacher = Menu(QStringLiteral("Menu_TeacherTools")))
      teacher->menuAction()->setEnabled(false);
    // The online course files go here: CreateShow over the window in mode clmManage with
    // ShowWindowAction and an empty file name (it reports wsCloudfileManager hidden when done).
    ShowStandIn(tWindowShowing::wsCloudfileManager, fClient, gProgStr[7098], true);
    ShowWindowAction(this, tWindowShowing::wsCloudfileManager, true, tWindowShowingAction::wsaNone, nullptr);
  });
}
