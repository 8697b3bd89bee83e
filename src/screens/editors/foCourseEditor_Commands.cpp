// The course editor's course-level commands: the save-changes query, new, open, save, save as,
// the recent files, the activity list of courses organised by exercise, the title and summary,
// the pop-up layer (course properties, lesson import), the course texts through the clipboard,
// the lesson plan, the help overlay, the dividers and resizing, and the window placement.
#include "screens/editors/foCourseEditor.h"

#include "controls/uCtrlComboBox.h"
#include "courses/uCourse.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uBasicDef_Order.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uXmlDoc.h"
#include "kernel/frInfoLayer.h"
#include "kernel/uKorKernel.h"
#include "screens/editors/frCourseEditHeader.h"
#include "screens/editors/frCourseLessonSelector.h"
#include "users/uRecentFiles.h"
#include "users/uUserSettings.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPropertyAnimation>

namespace {

tRecentFiles* KernelRecentFiles()
{
  return KorKernel != nullptr ? KorKernel->RecentFiles() : nullptr;
}

QString WithoutAmp(const QString& aText)
{
  QString text = aText;
  return text.remove(QLatin1Char('&'));
}

// Stores the file's folder, with a trailing "/", as the last load/save folder; it does nothing
// while there are no user settings.
void SetLastCourseFolder(const QString& aFileName)
{
  if (gUserSettings)
    gUserSettings->D.SetLastTutorLoadSaveDir(QFileInfo(aFileName).absolutePath() + QStringLiteral("/"));
}

// The start folder for the open and save dialogs, or an empty string while there are no user
// settings.
QString LastCourseFolder()
{
  return gUserSettings ? gUserSettings->GetLastDir(true) : QString();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The save-changes query, new

bool tCourseEditorForm::CheckSaveCourse()
{
  // The lesson copy is written back first, so that its edits count toward CourseChanged before the
  // query is asked.
  CheckSaveLesson();
  bool result = true;
  // The query is asked only for a changed course that is not empty. Yes gives SaveCourse's result,
  // No discards the changes, and Cancel or any other answer returns false.
  if (fVMCourseEditor->CourseChanged() && !fVMCourseEditor->Course().IsEmpty()) {
    const tModalResult answer = OSMessageDlg(tOSMessageType::omtGeneral, gProgStr.Lines(6156), QString(),
                                             tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo, tMsgDlgBtn::mbCancel},
                                             tMsgDlgType::mtConfirmation);
    if (answer == mrYes)
      result = SaveCourse();
    else if (answer == mrNo)
      result = true;
    else
      result = false;
  }
  // The lesson edit ends only when the caller may go on; after Cancel the same lesson stays in
  // edit.
  if (result)
    EditLessonItem(nullptr);
  return result;
}

void tCourseEditorForm::NewCourse()
{
  if (CheckSaveCourse()) {
    fVMCourseEditor->NewCourse();
    UpdateCourseLabels();
    FillCourseActivityList();
    // The activity list is filled before the selection is made, so that the selected row exists.
    // SetSelectedActivity also stores the id in the course.
    SetSelectedActivity(fVMCourseEditor->Course().ActiveExerciseID());
    FillLessonList();
    EnableActions(false, false);
  }
  // The caption is set even when the save query was cancelled.
  UpdateCaption();
}

void tCourseEditorForm::UpdateCaption()
{
  setWindowTitle(gProgStr.Lines(17));
}

void tCourseEditorForm::UpdateCourseLabels()
{
  const tCourseHeader& header = fVMCourseEditor->Course().Header();
  // The labels show plain text: one "&" stays one "&".
  Label_CourseTitle->setText(header.GetTitle());
  // The summary is "label: author". A description adds "label: text" after six spaces, with its
  // line breaks converted first and then cut to 40 characters plus " [...]". For example, 55
  // converted characters show as the first 40 and " [...]".
  QString summary = OSFormat(QStringLiteral("%s: %s"), {gProgStr.Lines(4356), header.fAuthor});
  if (!header.fDescription.isEmpty()) {
    QString description = tHtml::LinebreaksToBR(header.fDescription);
    if (description.length() > 40)
      description = description.left(40) + QStringLiteral(" [...]");
    summary += OSFormat(QStringLiteral("      %s: %s"), {gProgStr.Lines(4354), description});
  }
  Label_CourseDescription->setText(summary);
}

// ---------------------------------------------------------------------------------------------
// Activities of courses organised by exercise

void tCourseEditorForm::FillCourseActivityList()
{
  // The blocker keeps clear and addItem from running ComboBox_CourseActivityChange, which would
  // end the lesson edit and refill the list.
  const QSignalBlocker blocker(ComboBox_CourseActivity);
  ComboBox_CourseActivity->clear();
  const tFileCourse& course = fVMCourseEditor->Course();
  const bool byExercise = course.GetOrganizeType() == tOrganizeType::ttOrganizeByExercise;
  // Only courses organised by exercise get entries; otherwise the combo stays empty and its
  // rectangle is hidden. Entry 0 of cExerciseDisplayOrder is skipped, so combo row r stands for
  // cExerciseDisplayOrder[r + 1].
  if (byExercise)
    for (size_t i = 1; i < cExerciseDisplayOrder.size(); ++i) {
      const tExerciseID exercise = cExerciseDisplayOrder[i];
      ComboBox_CourseActivity->addItem(gProgStr.ExerciseTitle(exercise), int(Ord(exercise)));
      // Exercises whose module list is empty are shown grey, the others black.
      const tAlphaColor color = course.GetModuleList(exercise).Count() == 0 ? 0xFF808080 : 0xFF000000;
      ComboBox_CourseActivity->setItemData(ComboBox_CourseActivity->count() - 1, QColor::fromRgba(color),
                                           Qt::ForegroundRole);
    }
  // No row is selected until SetSelectedActivity picks one.
  ComboBox_CourseActivity->setCurrentIndex(-1);
  Rectangle_CourseActivity->setVisible(byExercise);
}

void tCourseEditorForm::SetSelectedActivity(tExerciseID aExerciseID)
{
  {
    const QSignalBlocker blocker(ComboBox_CourseActivity);
    // The display position less one gives the combo row, and a row past the combo's count selects
    // nothing. The course's active exercise is stored whether or not a row was found.
    const int row = ExerciseDisplayPosition(aExerciseID) - 1;
    ComboBox_CourseActivity->setCurrentIndex(row < ComboBox_CourseActivity->count() ? row : -1);
  }
  fVMCourseEditor->Course().SetActiveExerciseID(aExerciseID);
}

tExerciseID tCourseEditorForm::GetSelectedActivity() const
{
  const int row = ComboBox_CourseActivity->currentIndex();
  // Row -1 (no selection), or a row outside the order, gives excNone; row 2, for example, returns
  // cExerciseDisplayOrder[3].
  if (row < 0 || row + 1 >= int(cExerciseDisplayOrder.size()))
    return tExerciseID::excNone;
  return cExerciseDisplayOrder[size_t(row) + 1];
}

void tCourseEditorForm::ComboBox_CourseActivityChange()
{
  // OpenCourseFile sets fIsUpdating while it rebuilds the lists, so its own changes do not come
  // through here.
  if (fIsUpdating)
    return;
  // Changing the activity ends the lesson edit and rebuilds the rows. Only the module actions can
  // be enabled afterwards, and only when the list still has a selection.
  EditLessonItem(nullptr);
  FillLessonList();
  EnableActions(false, ListBox_LessonList->Selected() != nullptr);
}

// ---------------------------------------------------------------------------------------------
// Opening

void tCourseEditorForm::OpenCourseDialog()
{
  // A cancelled save query or a cancelled file dialog leaves the current course open.
  if (!CheckSaveCourse())
    return;
  QString fileName;
  if (!OSFileDialog(this, false, fileName, WithoutAmp(Action_CourseOpen->text()), QStringLiteral("Korvane 7/6|*.tut"),
                    LastCourseFolder()))
    return;
  // The folder is remembered before opening, so it is kept even when opening fails.
  SetLastCourseFolder(fileName);
  OpenCourseFile(fileName);
}

void tCourseEditorForm::MenuItem_RecentClick(QAction* aItem)
{
  // A recent-file item carries its file name in its tooltip.
  if (aItem == nullptr || !CheckSaveCourse())
    return;
  OpenCourseFile(aItem->toolTip());
}

void tCourseEditorForm::OpenCourseFile(const QString& aFileName)
{
  // The lesson in edit belongs to the course that is replaced now.
  EditLessonItem(nullptr);
  // The result of OpenCourse only decides the recent-files update; the labels, lists and actions
  // are refreshed either way.
  const bool ok = fVMCourseEditor->OpenCourse(aFileName);
  // A scope guard sets fIsUpdating for the rest of the function and clears it on every return, so
  // the list rebuilding below does not run ComboBox_CourseActivityChange.
  struct tUpdating
  {
    bool& Flag;
    explicit tUpdating(bool& aFlag) : Flag(aFlag) { Flag = true; }
    ~tUpdating() { Flag = false; }
  } updating(fIsUpdating);
  if (ok) {
    if (tRecentFiles* recent = KernelRecentFiles())
      recent->AddFilename(aFileName);
    UpdateRecentFilesMenu();
  }
  UpdateCourseLabels();
  FillCourseActivityList();
  // When no activity has content, the by-exercise fallback is entry 1 of the order, which is the
  // combo's first row.
  tExerciseID activity = fVMCourseEditor->GetActivityWithContent();
  // A course organised by exercise without any module still shows an activity: the first one.
  if (activity == tExerciseID::excNone &&
      fVMCourseEditor->Course().GetOrganizeType() == tOrganizeType::ttOrganizeByExercise)
    activity = cExerciseDisplayOrder[1];
  SetSelectedActivity(activity);
  FillLessonList();
  EnableActions(false, ListBox_LessonList->Selected() != nullptr);
  // Every save from the editor gives the course a new unique id.
  fVMCourseEditor->Course().Header().fLockCourseID = false;
}

void tCourseEditorForm::UpdateRecentFilesMenu()
{
  tRecentFiles* recent = KernelRecentFiles();
  // Each of the four recent items is set by the recent-files list, or hidden when there is none;
  // the separators are tidied afterwards.
  for (QAction* item : MenuItem_Recent) {
    if (recent != nullptr)
      recent->SetMenuItem(*item);
    else
      item->setVisible(false);
  }
  OSTidyMenuSeparators(Menu_File);
}

// ---------------------------------------------------------------------------------------------
// Saving

bool tCourseEditorForm::SaveCourse()
{
  CheckSaveLesson();
  // A failed pre-check aborts the save without asking for a name.
  if (!fVMCourseEditor->SaveCoursePreCheck())
    return false;
  // Never saved, file gone or a failed write: the user chooses a name.
  if (fVMCourseEditor->SaveCourse())
    return true;
  // When the plain save returns false, saving continues as Save As.
  return SaveCourseAs();
}

bool tCourseEditorForm::SaveCourseAs()
{
  CheckSaveLesson();
  if (!fVMCourseEditor->SaveCoursePreCheck())
    return false;
  QString fileName;
  // The dialog is shown again until the chosen name passes IsValidXMLtext, with an alert naming
  // the file after each rejection. Cancelling the dialog returns false.
  for (;;) {
    if (!OSFileDialog(this, true, fileName, WithoutAmp(Action_CourseSaveAs->text()), QStringLiteral("Korvane 7|*.tut"),
                      LastCourseFolder()))
      return false;
    if (tXmlDoc::IsValidXMLtext(fileName))
      break;
    OSShowMessage(tOSMessageType::omtAlert, 0, gProgStr.Lines(5012) + QStringLiteral(":\r\n") + fileName, QString());
  }
  // The file is written with the header's save lesson version. The recent files, last folder and
  // labels are updated after the write.
  const bool written = fVMCourseEditor->SaveAsCourse(fileName, tCourseHeader::GetSaveLessonVersion());
  if (tRecentFiles* recent = KernelRecentFiles())
    recent->AddFilename(fileName);
  UpdateRecentFilesMenu();
  SetLastCourseFolder(fileName);
  UpdateCourseLabels();
  return written;
}

// ---------------------------------------------------------------------------------------------
// The pop-up layer

void tCourseEditorForm::ShowHidePopUp(bool aShow, bool aAnimate)
{
  const int w = Layout_Main->width();
  const int h = Layout_Main->height();
  // The slide runs only when the caller asks for it and the global switch allows it.
  const bool animate = aAnimate && AnimatePopUp();
  // Showing places the layer over Layout_Main, one height above it (y = -h) when it will slide in.
  // The menu bar is disabled while the layer is up.
  if (aShow) {
    fPopUpHiding = false;
    Rectangle_PopUp->setGeometry(0, animate ? -h : 0, w, h);
    Rectangle_PopUp->show();
    Rectangle_PopUp->raise();
    MenuBar->setEnabled(false);
  } else if (!aAnimate) {
    fPopUpHiding = false;
    FloatAnimation_PopUp->stop();
    Rectangle_PopUp->hide();
    for (QWidget* child : Rectangle_PopUp->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      child->hide();
    if (auto* properties = tCoursePropertiesFrame::Instance(); properties && fPopUpWindowShown == properties)
      properties->Park();
    if (auto* selector = tCourseLessonSelectorFrame::Instance(); selector && fPopUpWindowShown == selector)
      selector->Park();
    MenuBar->setEnabled(true);
    fPopUpWindowShown = nullptr;
  }
  if (aAnimate) {
    // The layer slides from (0, -h) to (0, 0) when shown and back when hidden. fPopUpHiding lets
    // PopUpAnimationFinished complete a hide once the slide ends.
    if (animate) {
      FloatAnimation_PopUp->stop();
      FloatAnimation_PopUp->setStartValue(QPoint(0, aShow ? -h : 0));
      FloatAnimation_PopUp->setEndValue(QPoint(0, aShow ? 0 : -h));
      fPopUpHiding = !aShow;
      FloatAnimation_PopUp->start();
    } else if (!aShow) {
      // No animation: the hide completes at once.
      ShowHidePopUp(false, false);
      return;
    }
  }
  // The report is sent on show and on an immediate hide. An animated hide reports later, through
  // the immediate hide that follows the slide.
  if (!(aAnimate && !aShow))
    ShowWindowAction(this, tWindowShowing::wsWorkbookImport, aShow, tWindowShowingAction::wsaNone, nullptr);
}

void tCourseEditorForm::PopUpAnimationFinished()
{
  // Only the end of a hiding slide finishes the hide; the end of a showing slide does nothing.
  if (!fPopUpHiding)
    return;
  fPopUpHiding = false;
  ShowHidePopUp(false, false);
}

void tCourseEditorForm::PlacePopUpPanel()
{
  tCoursePropertiesFrame* properties = tCoursePropertiesFrame::Instance();
  // The properties panel is centred only while it is the pop-up shown, 2 px from the top. For
  // example, a 1170 px wide layout and a 600 px panel give x = 285.
  if (properties == nullptr || fPopUpWindowShown != properties || properties->Rectangle_Main == nullptr)
    return;
  QWidget* panel = properties->Rectangle_Main;
  panel->move((Layout_Main->width() - panel->width()) / 2, 2);
}

void tCourseEditorForm::ShowCourseProperties()
{
  // Only one pop-up is open at a time; a request while one is shown is ignored.
  if (fPopUpWindowShown)
    return;
  tCoursePropertiesFrame::CreateShow(
      Rectangle_PopUp, &fVMCourseEditor->Course().Header(),
      [this](tSender aSender, bool aShow, bool aAnimate) { CoursePropertiesShowHide(aSender, aShow, aAnimate); });
}

void tCourseEditorForm::CoursePropertiesShowHide(tSender, bool aShow, bool aAnimate)
{
  tCoursePropertiesFrame* panel = tCoursePropertiesFrame::Instance();
  if (aShow) {
    fPopUpWindowShown = panel;
    if (panel && panel->Rectangle_Main) {
      panel->Rectangle_Main->show();
      PlacePopUpPanel();
    }
  } else if (panel && panel->IsDataChanged()) {
    panel->SaveDataToHeader();
    UpdateCourseLabels();
    fVMCourseEditor->SetCourseChanged(true);
  }
  ShowHidePopUp(aShow, aAnimate);
}

void tCourseEditorForm::ImportLessons()
{
  if (fPopUpWindowShown)
    return;
  if (fVMCourseEditor->Course().GetOrganizeType() == tOrganizeType::ttOrganizeByExercise) {
    OSShowMessageHint(tOSMessageType::omtGeneral,
                      QStringLiteral("Import only supported into mixed mode courses!\r\nThis is an exercise based "
                                     "course created in a previous Korvane version. Please create a new course "
                                     "to import the lessons."),
                      QString());
    return;
  }
  tCourseLessonSelectorFrame::CreateShow(Rectangle_PopUp, [this](tSender aSender, bool aShow, bool aAnimate) {
    LessonSelectorShowHide(aSender, aShow, aAnimate);
  });
}

void tCourseEditorForm::LessonSelectorShowHide(tSender, bool aShow, bool aAnimate)
{
  tCourseLessonSelectorFrame* selector = tCourseLessonSelectorFrame::Instance();
  if (aShow) {
    fPopUpWindowShown = selector;
  } else if (selector && selector->ModalResult() == mrOk && selector->Course() != nullptr) {
    std::unique_ptr<tCourseLessonsChecked> lessons = selector->GetCheckedLessons();
    tListBoxItemModule* moduleRow = nullptr;
    tListBoxItemLesson* lessonRow = nullptr;
    GetSelectedItems(moduleRow, lessonRow);
    const int target = moduleRow ? moduleRow->Module()->ModuleIndex() : -1;
    // The lesson edit ends before the course's lists change, so that no copy is written back into
    // them afterwards.
    EditLessonItem(nullptr);
    if (lessons) {
      fVMCourseEditor->Course().ImportLessonsFromCourse(*selector->Course(), *lessons, target);
      fVMCourseEditor->SetCourseChanged(true);
      FillLessonList();
      EnableActions(false, ListBox_LessonList->Selected() != nullptr);
    }
  }
  ShowHidePopUp(aShow, aAnimate);
}

// ---------------------------------------------------------------------------------------------
// Clipboard, lesson plan, help

void tCourseEditorForm::ExportClipBoard()
{
  fVMCourseEditor->Course().ExportToClipboard();
}

void tCourseEditorForm::ImportClipBoard()
{
  EditLessonItem(nullptr);
  // The callback may run after the window is gone. It does nothing then, or when nothing changed.
  QPointer<tCourseEditorForm> form(this);
  fVMCourseEditor->Course().ImportFromClipboard([form](bool aChanged) {
    if (!form || !aChanged)
      return;
    form->fVMCourseEditor->SetCourseChanged(true);
    form->FillLessonList();
    form->EnableActions(false, form->ListBox_LessonList->Selected() != nullptr);
  });
}

void tCourseEditorForm::CoursePlanReport()
{
  fVMCourseEditor->CreateCourseOverviewReport();
}

void tCourseEditorForm::ShowHelp()
{
  // The help overlay covers Layout_Main, and its visibility reports go through ShowWindowAction
  // like those of the other pop-ups.
  tInfoLayerFrame::CreateShow(
      Layout_Main,
      [this](tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent) {
        ShowWindowAction(aSender, aWindow, aShow, aAction, std::move(aEvent));
      },
      this);
}

// ---------------------------------------------------------------------------------------------
// Resizing and dividers

void tCourseEditorForm::FormResize()
{
  // Until the window is shown its size is not the one the user sees.
  if (!isVisible()) {
    // Before showing, only the layout runs. ClampContentWidth is not called, so its stored width
    // and position are left for the first visible resize.
    LayoutClient();
    return;
  }
  // The layer is refitted to the new size unless it is sliding.
  if (!Rectangle_PopUp->isHidden() && FloatAnimation_PopUp->state() != QAbstractAnimation::Running)
    Rectangle_PopUp->setGeometry(0, 0, Layout_Main->width(), Layout_Main->height());
  PlacePopUpPanel();
  fContentWidth = ClampContentWidth(fContentWidth);
  LayoutClient();
  OSSetFormMinSize(this, cMinFormWidth, cMinFormHeight);
}

int tCourseEditorForm::ClampContentWidth(int aWidth)
{
  // cw is the layout width, at least 1024. When the width changed but the left edge stayed put,
  // the content grows by that change: going from 1170 to 1270 at the same x turns 950 into 1050.
  const int cw = std::max(cMinFormWidth, Layout_Main->width());
  const int left = x();
  if (fFormWidth != -1 && fFormPositionX != -1 && cw != fFormWidth && left == fFormPositionX)
    aWidth += cw - fFormWidth;
  fFormWidth = cw;
  fFormPositionX = left;
  // The content keeps at least 500 px, and the list keeps at least 150 px. With cw at 1024, for
  // example, 950 becomes 874.
  if (aWidth < 500)
    aWidth = 500;
  if (cw - aWidth < 150)
    aWidth = cw - 150;
  return aWidth;
}

void tCourseEditorForm::SetTopPanelHeight(int aHeight)
{
  // The divisor is at least 1. For example, a 650 px layout gives 600 px of content, and a 300 px
  // top panel gives a share of 0.5.
  const int contentHeight = std::max(1, Layout_Main->height() - cTopBarHeight);
  fTopPanelShare = double(aHeight) / contentHeight;
  LayoutClient();
}

void tCourseEditorForm::DividerMouse(QWidget* aDivider, QEvent* aEvent)
{
  const auto* e = static_cast<QMouseEvent*>(aEvent);
  const QPointF p = e->globalPosition();
  const bool vertical = aDivider == Rectangle_Divider;
  // On press, the vertical tag is the pointer x plus the content width, so the content width
  // becomes tag - x and dragging left by d widens it by d. The horizontal tag is y less the top
  // panel's height, so the new height is y - tag. A tag of -1 means no drag.
  int& tag = vertical ? fDividerTag : fDividerHorizTag;
  switch (aEvent->type()) {
    case QEvent::MouseButtonPress:
      tag = vertical ? int(std::lround(p.x() + fContentWidth)) : int(std::lround(p.y() - Layout_TopPanel->height()));
      break;
    case QEvent::MouseMove:
      if (tag < 0)
        break;
      if (vertical) {
        fContentWidth = ClampContentWidth(int(std::lround(tag - p.x())));
        LayoutClient();
      } else {
        const int h = int(std::lround(p.y() - tag));
        // Heights of 100 px or less are ignored, and the panel keeps its last height.
        if (h > 100)
          SetTopPanelHeight(h);
      }
      break;
    case QEvent::MouseButtonRelease: tag = -1; break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Window placement

void tCourseEditorForm::GUINotify(tSender, tGUINotifyEventType aEventType)
{
  if (!gUserSettings)
    return;
  // Window position slot 4 is restored after login only when it is a non-empty rectangle, and it
  // is stored before logout.
  tWindowPosition& position = gUserSettings->D.WindowPositions[4];
  if (aEventType == tGUINotifyEventType::gnyAfterUserLogin) {
    if (position.Right > position.Left && position.Bottom > position.Top)
      position.SetToForm(*this);
  } else if (aEventType == tGUINotifyEventType::gnyBeforeLogOut) {
    position.GetFromForm(*this);
  }
}
