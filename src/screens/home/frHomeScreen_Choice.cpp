// The home screen's training-mode list, the steps of the lesson choice, the activity tiles, the
// course icon and description, Begin.
#include "screens/home/frHomeScreen.h"

#include "screens/home/frHomeScreen_Internal.h"
#include "controls/dmStyling.h"
#include "controls/uCtrlCollection.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uHelpHints.h"
#include "courses/uCourseAssets.h"
#include "foundation/uBaseUtils_Widgets.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/iMainWindowServices.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace kvHomeScreen;

// ---------------------------------------------------------------------------------------------
// tHomeModeListItem

tHomeModeListItem::tHomeModeListItem(QWidget* aOwner) : tListBoxItemModeList(aOwner) {}

void tHomeModeListItem::SetLabelLeftMargin(double aValue)
{
  fLabelLeftMargin = aValue;
  PlaceCaption();
}

void tHomeModeListItem::PlaceCaption()
{
  QLabel* label = CustomLabel();
  // PlaceCaption pins any custom button to the entry's right edge at full entry height, keeping
  // the button's width. The label then runs from the rounded left margin to 3 px before the right
  // edge, or to 1 px left of the button if that comes first. Example: width 300, button width 60,
  // margin 80.4 gives a button at x 240, right = min(297, 239) = 239, and a label at x 80, 159
  // wide.
  const int left = int(std::lround(fLabelLeftMargin));
  int right = width() - 3;
  if (QWidget* button = CustomButton()) {
    button->setGeometry(width() - button->width(), 0, button->width(), height());
    right = std::min(right, button->x() - 1);
  }
  // Both sizes are clamped at 0, so a very narrow or short entry gets an empty label rather than a
  // negative geometry.
  label->setGeometry(left, 1, std::max(0, right - left), std::max(0, height() - 2));
}

void tHomeModeListItem::Resized()
{
  // The base class resizes first; the caption is then placed again from the new width and height.
  tListBoxItemModeList::Resized();
  PlaceCaption();
}

void tHomeModeListItem::Paint(QPainter& aCanvas)
{
  tListBoxItemModeList::Paint(aCanvas);
  // The base paint always runs, and the icon is skipped when there is no bitmap or the entry is
  // too short to hold one.
  if (Bitmap.isNull() || height() <= 4)
    return;
  // The icon sits in the margin left of the caption, as high as the entry allows.
  const double size = std::min(double(height()) - 8, fLabelLeftMargin - 16);
  // Example: height 40 and margin 60 give min(32, 44) = 32, a square drawn at x 4, y (40 - 32) / 2
  // = 4. The size is 0 or less when the height is 8 or less or the margin is 16 or less, and then
  // nothing is drawn.
  if (size <= 0)
    return;
  aCanvas.setRenderHint(QPainter::SmoothPixmapTransform);
  // The enabled state comes from the entry's widget when it has one, otherwise from the entry
  // itself. The opacity is set after the base paint, so only the icon is dimmed.
  if (Widget() != nullptr ? !Widget()->isEnabled() : !isEnabled())
    aCanvas.setOpacity(0.4);
  aCanvas.drawImage(QRectF(4, (height() - size) / 2, size, size), Bitmap);
}

// ---------------------------------------------------------------------------------------------
// The training-mode list

tSkinBtnHost* tHomeScreenFrame::GetModeListButtonHost(int aKind)
{
  // One host is kept per kind, indexed by aKind. It is created on first use and owned by the
  // frame, so every entry of that kind shares it across list rebuilds. A kind outside the array
  // gives nullptr.
  if (aKind < 0 || aKind >= int(fModeListCustomSkinBtnHost.size()))
    return nullptr;
  auto& host = fModeListCustomSkinBtnHost[size_t(aKind)];
  if (!host) {
    host = std::make_unique<tSkinBtnHost>();
    host->Assign(GetDataModuleStyling().SkinBtnHost_Transparent);
    // Kind 1 is the host of the remove-course bin buttons below, and it alone gets a red hover
    // text colour.
    if (aKind == 1 && host->TextSettings())
      host->TextSettings()->SetStateColor(tSkinState::bsHover, 0xFFFF0000);
  }
  return host.get();
}

void tHomeScreenFrame::DoUpdateModeList(tSender /*aSender*/, tTrainingModeList& aTrainingModeList)
{
  // The whole list is rebuilt between BeginUpdate and EndUpdate. Each item has its own try block,
  // so a failing item is reported and the remaining items are still built.
  ListBox_TrainingMode->BeginUpdate();
  ListBox_TrainingMode->Clear();
  const int count = aTrainingModeList.Count();
  for (int i = 0; i < count; ++i) {
    // step and typeText exist only for the error message. They record how far the current item got
    // and which type it has.
    int step = 1;
    QString typeText;
    try {
      // 1. The item.
      step = 2;
      tTrainingModeItem* item = aTrainingModeList.Items(i);
      step = 3;
      typeText = item->GetDebugTypeStr(true);
      // 2. The entry.
      step = 4;
      auto* entry = new tHomeModeListItem(ListBox_TrainingMode);
      entry->Item = item;
      fVMHomeScreen->AssignCourseImageToBitmap(item, &entry->Bitmap);
      entry->setEnabled(item->Enabled());
      step = 6;
      QLabel* label = entry->CustomLabel();
      label->setEnabled(item->Enabled());
      // "HomeClick" marks the label for the frame's event filter, which is installed on the next
      // line. This method sets it to 1 here and to 2 for a disabled user-assigned course below.
      label->setProperty("HomeClick", 1);
      label->installEventFilter(this);
      label->setCursor(Qt::PointingHandCursor);
      label->setFont(ThinFont(35));
      // Colours are updated after both enabled states have been set.
      entry->UpdateColors();
      label->setText(tProgStr::EscapeAmp(item->Title()));
      // 3. The extra function.
      switch (item->AttachedFunctionType) {
        case tTrainingModeAttachedType::atClearCourse: {
          step = 8;
          // The bin button is sized with the fixed values 10, 10 and 0.9 here.
          // Layout_TrainingModeResize gives it its real size and scale later.
          tCtrlSkinBtnIcon* button =
              entry->CreateCustomButton(10, 10, 0.9, tVectorSymbolID::vsBin, GetModeListButtonHost(1));
          // The click goes through HomeGuarded under the method's name. The button itself is
          // passed as the sender, so RemoveCourseButtonClick can find its entry from the button's
          // parent.
          button->OnClick = [this, button] {
            HomeGuarded("tHomeScreenFrame.RemoveCourseButtonClick",
                        [this, button] { RemoveCourseButtonClick(button); });
          };
          // A disabled user-assigned course is made enabled again so that its label can still be
          // clicked. It is marked with HomeClick 2 and shown in error mode.
          if (!item->Enabled() && item->CourseType() == tCourseType::ctUserAssigned) {
            entry->setEnabled(true);
            label->setEnabled(true);
            label->setProperty("HomeClick", 2);
            entry->SetErrorMode(true);
          }
          break;
        }
        case tTrainingModeAttachedType::atNextAssignment:
        case tTrainingModeAttachedType::atNewAssignments:
          step = 10;
          // Appends a flag glyph, after three spaces, to the title that was already set.
          label->setText(label->text() + QStringLiteral("   \u2690"));
          break;
        default: break;
      }
      // The caption is placed again after any button has been created, so that the label stops
      // short of the button.
      entry->PlaceCaption();
      // 4. The entry's help topic.
      step = 16;
      // The help text is either a string ID or a literal hint. Customized setups and the standard
      // and both edition course types have fixed IDs; other course types use the course's short
      // description asset when present, otherwise the item's description.
      int stringID = 0;
      QString hint;
      switch (item->ExSetupSource()) {
        case tExSetupSource::ceCustomized: stringID = 6620; break;
        case tExSetupSource::ceCourse:
          switch (item->CourseType()) {
            case tCourseType::ctStandard: stringID = 6617; break;
            case tCourseType::ctEdition1: stringID = 6618; break;
            case tCourseType::ctEdition2: stringID = 6616; break;
            default:
              if (item->HasAssetText(tCourseAssetStrIndex::casShortDescription) && item->CourseHeader() &&
                  item->CourseHeader()->fAssets)
                hint = item->CourseHeader()->fAssets->GetAssetString(tCourseAssetStrIndex::casShortDescription);
              else
                hint = item->Description();
              break;
          }
          break;
        default:
          // Any other setup source only logs a warning, and the entry is still added without help.
          kvWarnInternal(QStringLiteral("tHomeScreenFrame.DoUpdateModeList: unsupported value of ExSetupSource:") +
                         QString::number(int(item->ExSetupSource())));
          break;
      }
      SetIsListBoxRow(entry->EnsureWidget(), true);
      // A stringID of 0 means no ID was chosen. A hint that is blank after trimming adds no help
      // topic.
      if (stringID != 0)
        tHelpTopics::Add(entry->EnsureWidget(), stringID, 30, 0, tReferencePoint::rpsCenterLeft);
      else if (!hint.trimmed().isEmpty())
        tHelpTopics::Add(entry->EnsureWidget(), hint, 30, 0, tReferencePoint::rpsCenterLeft);
    } catch (const std::exception& e) {
      // typeText is still empty when Items or GetDebugTypeStr threw, which is at step 2 or 3.
      OSShowException(
          tOSMessageType::omtException,
          OSFormat(QStringLiteral("tHomeScreenFrame.DoUpdateModeList: Item:%d Count:%d CourseType:%s Step:%d"),
                   {i, count, typeText, step}),
          e);
    }
  }
  // Sizing happens once all entries exist, and the shown lesson is refreshed only after EndUpdate.
  Layout_TrainingModeResize();
  ListBox_TrainingMode->EndUpdate();
  CheckUpdateSelectedLesson();
}

void tHomeScreenFrame::ListBox_ModeItemClick(QObject* aSender)
{
  auto* label = qobject_cast<QWidget*>(aSender);
  // The sender is expected to be a label whose parent widget is the row. Any other sender or row
  // type is logged and ignored.
  auto* entry = label ? qobject_cast<tListBoxItemModeList*>(TListBoxItem::RowOfWidget(label->parentWidget())) : nullptr;
  if (!entry) {
    kvWarnInternal(QStringLiteral("tHomeScreenFrame.ListBox_ModeItemClick: type not tListBoxItemModeList"));
    return;
  }
  // The view model receives the entry's index in the list, not the item.
  fVMHomeScreen->SetModeClicked(entry->Index());
}

namespace {

// The training mode a label or button of an entry stands for; nullptr when it is none.
tTrainingModeItem* TagItemOf(QObject* aSender)
{
  auto* widget = qobject_cast<QWidget*>(aSender);
  // Uses dynamic_cast to tHomeModeListItem, so rows of any other list item type yield nullptr.
  auto* entry = widget ? dynamic_cast<tHomeModeListItem*>(TListBoxItem::RowOfWidget(widget->parentWidget())) : nullptr;
  return entry ? entry->Item : nullptr;
}

}  // namespace

void tHomeScreenFrame::ClickCourseNotFound(QObject* aSender)
{
  tTrainingModeItem* item = TagItemOf(aSender);
  if (!item) {
    kvWarnInternal(QStringLiteral("tHomeScreenFrame.ClickCourseNotFound: TagObject not tTrainingModeItem"));
    return;
  }
  // The alert shows the item's TitleSub as its text.
  OSShowMessageHint(tOSMessageType::omtAlert, item->TitleSub(), QString());
}

void tHomeScreenFrame::RemoveCourseButtonClick(QObject* aSender)
{
  tTrainingModeItem* item = TagItemOf(aSender);
  if (!item) {
    kvWarnInternal(QStringLiteral("tHomeScreenFrame.RemoveCourseButtonClick: TagObject not tTrainingModeItem"));
    return;
  }
  // The view model gets the item itself, not its index.
  fVMHomeScreen->CourseClearedClicked(item);
}

void tHomeScreenFrame::Layout_TrainingModeResize()
{
  // The page is placed even when the list is empty. In that case the stored ListRect and
  // ItemHeight properties keep their earlier values.
  PlaceTrainingModePage();
  const int n = ListBox_TrainingMode->Count();
  if (n == 0)
    return;
  ListBox_TrainingMode->BeginUpdate();
  const double pageWidth = Layout_TrainingMode->width();
  const double pageHeight = Layout_TrainingMode->height();
  // The placement depends on the entry count, the lesson tree's top, the page size and whether the
  // teacher-view button is shown.
  const tModeListPlacement placement =
      PlaceModeList(n, TreeView_Lesson->y(), pageWidth, pageHeight, !SkinButton_TeacherView->isHidden());
  ListBox_TrainingMode->setGeometry(Rounded(placement.List));
  // The list rectangle and font size are stored as properties. PlaceTrainingModeConfigButton reads
  // ListRect back later instead of recomputing it.
  ListBox_TrainingMode->setProperty("ListRect", placement.List);
  ListBox_TrainingMode->setProperty("FontSize", placement.FontSize);
  const double margin = LabelLeftMargin(placement.Scale);
  for (int i = 0; i < n; ++i) {
    auto* entry = dynamic_cast<tHomeModeListItem*>(ListBox_TrainingMode->ListItems(i));
    if (!entry)
      continue;
    QLabel* label = entry->CustomLabel();
    QFont font = label->font();
    // Example: a font size of 17.6 becomes 18 px. The size is never below 1.
    font.setPixelSize(std::max(1, int(std::lround(placement.FontSize))));
    label->setFont(font);
    entry->setProperty("FontSize", placement.FontSize);
    if (QWidget* button = entry->CustomButton()) {
      const double tw = tLabelMeasure::GetLabelTextWidth(label);
      // The button is resized only when the label text has a measured width; otherwise it keeps
      // its previous size.
      if (tw > 0) {
        const double w = CustomButtonWidth(placement.List.width(), margin, placement.Scale, tw, placement.ItemHeight);
        button->resize(int(std::lround(w)), int(std::lround(placement.ItemHeight)));
        entry->SetCustomButtonScale(placement.Scale);
      }
    }
    // The height is set before the margin, because SetLabelLeftMargin places the caption again
    // from the current size.
    entry->SetHeight(placement.ItemHeight);
    entry->SetLabelLeftMargin(margin);
  }
  // Must be stored before PlaceTrainingModeConfigButton, which reads it on the next line.
  ListBox_TrainingMode->setProperty("ItemHeight", placement.ItemHeight);
  PlaceTrainingModeConfigButton();
  // The student and teacher buttons are moved only while the teacher-view button is shown.
  if (!SkinButton_TeacherView->isHidden()) {
    const QPointF student = StudentViewPos(pageWidth, pageHeight, fTeacherViewTag);
    const QPointF teacher = TeacherViewPos(pageWidth, pageHeight, SkinButton_TeacherView->width(), fTeacherViewTag);
    SkinButton_StudentView->move(student.toPoint());
    SkinButton_TeacherView->move(teacher.toPoint());
  }
  ListBox_TrainingMode->EndUpdate();
}

void tHomeScreenFrame::PlaceTrainingModeConfigButton()
{
  // Reads the values stored by Layout_TrainingModeResize. Before that has run, they convert to 0
  // and an empty rectangle.
  const double h = ListBox_TrainingMode->property("ItemHeight").toDouble();
  const QRectF list = ListBox_TrainingMode->property("ListRect").toRectF();
  const QRect r = Rounded(TrainingModeConfigRect(list, h, ListBox_TrainingMode->Count()));
  // An empty rectangle leaves the button where it was.
  if (r.isEmpty())
    return;
  Button_TrainingModeConfig->setGeometry(r);
  Image_TrainingModeConfig->setGeometry(0, 0, r.width(), r.height());
  // The caption sits just below the button, because QRect::bottom() is y + height - 1. It is 40 px
  // wider on each side and 16 px tall.
  Label_TrainingModeConfig->setGeometry(r.x() - 40, r.bottom() + 1, r.width() + 80, 16);
}

// ---------------------------------------------------------------------------------------------
// Steps

void tHomeScreenFrame::ShowSelectionStep(tLessonSelectionStep aStep, bool aShow)
{
  // lsTrainingMode clears the list's selection whatever aShow is.
  switch (aStep) {
    case tLessonSelectionStep::lsTrainingMode: ListBox_TrainingMode->SetItemIndex(-1); break;
    case tLessonSelectionStep::lsActivity:
      Button_Activity->setVisible(!aShow);
      Collection_Activity->setVisible(aShow);
      // The heading is set even when hiding. The last call therefore wins, which is why
      // SetLessonSelectionStep shows the chosen step last.
      Label_Activity->setText(gProgStr.Lines(5254).toUpper());
      break;
    case tLessonSelectionStep::lsLesson:
      Button_Lesson->setVisible(!aShow);
      TreeView_Lesson->setVisible(aShow);
      Label_Activity->setText(gProgStr.Lines(4303).toUpper());
      break;
  }
}

void tHomeScreenFrame::SetLessonSelectionStep(tLessonSelectionStep aStep)
{
  // For the activity and lesson steps, the other step is collapsed back to its button first, and
  // the matching window state is reported. The training-mode step reports the normal view.
  fLessonSelectionStep = aStep;
  tWindowShowing window = tWindowShowing::wsNormalView;
  switch (aStep) {
    case tLessonSelectionStep::lsActivity:
      ShowSelectionStep(tLessonSelectionStep::lsLesson, false);
      window = tWindowShowing::wsChooseActivity;
      break;
    case tLessonSelectionStep::lsLesson:
      ShowSelectionStep(tLessonSelectionStep::lsActivity, false);
      window = tWindowShowing::wsChooseLesson;
      break;
    case tLessonSelectionStep::lsTrainingMode: break;
  }
  ShowSelectionStep(aStep, true);
  DoShowWindowAction(this, window, true, tWindowShowingAction::wsaNone, nullptr);
}

void tHomeScreenFrame::ShowLessonChoice(bool aShow)
{
  Layout_LessonChoice->setVisible(aShow);
  // The lesson choice and the training-mode page are swapped. Hiding the choice also returns to
  // the training-mode step and resets the chosen activity when a view model exists.
  Layout_TrainingMode->setVisible(!aShow);
  if (!aShow) {
    SetLessonSelectionStep(tLessonSelectionStep::lsTrainingMode);
    if (fVMHomeScreen)
      fVMHomeScreen->ResetSelectedActivity();
  }
}

void tHomeScreenFrame::DoReset()
{
  ShowLessonChoice(false);
}

void tHomeScreenFrame::Button_BackClick()
{
  ShowCourseDescription(false);
  // Any open description is closed before the page changes.
  ShowLessonChoice(false);
}

void tHomeScreenFrame::Button_LessonClick(QPushButton* aSender)
{
  ShowCourseDescription(false);
  // The button's "Tag" property picks the step: 1 for activity, 2 for lesson. Any other tag, or no
  // sender, only closes the description.
  const int tag = aSender ? aSender->property("Tag").toInt() : 0;
  if (tag == 1)
    SetLessonSelectionStep(tLessonSelectionStep::lsActivity);
  else if (tag == 2)
    SetLessonSelectionStep(tLessonSelectionStep::lsLesson);
}

void tHomeScreenFrame::CheckUpdateSelectedLesson()
{
  // The lesson is refreshed only while the choice page is at the activity or lesson step.
  if (fLessonSelectionStep == tLessonSelectionStep::lsActivity ||
      fLessonSelectionStep == tLessonSelectionStep::lsLesson)
    fVMHomeScreen->UpdateSelectedLesson();
}

// ---------------------------------------------------------------------------------------------
// The chosen mode

void tHomeScreenFrame::DoSelectedModeChanged(tSender /*aSender*/, bool aHasActivityList, bool aHasLessonList)
{
  try {
    // 1. The item.
    tTrainingModeItem* item = fVMHomeScreen->TrainingMode().SelectedItem();
    // No selection is reported through the catch below, and the choice page is not shown.
    if (!item)
      throw std::runtime_error("no training mode selected");
    const bool course = item->ExSetupSource() == tExSetupSource::ceCourse;
    // Only personal- and class-assigned courses show the mode title, with the course header's
    // title under it. All others show the item title as the course title.
    const bool showMode = course && (item->CourseType() == tCourseType::ctPersonalAssigned ||
                                     item->CourseType() == tCourseType::ctClassAssigned);
    Label_SelectedMode->setVisible(showMode);
    // Always hidden here.
    Label_NextUp->setVisible(false);
    // 2. The titles.
    if (showMode) {
      Label_SelectedMode->setText(item->Title());
      Label_CourseTitle->setText(item->CourseHeader() ? item->CourseHeader()->GetTitle() : QString());
    } else {
      Label_CourseTitle->setText(item->Title());
    }
    // 3.-4. Icon and description button.
    SetCourseIcon(item);
    // Needs both a lesson list and a non-empty description.
    Button_CourseDescription->setVisible(aHasLessonList && !item->Description().isEmpty());
    // The layout runs after the titles and icon are set, so the icon and description button follow
    // the new title.
    Layout_LessonChoiceResize();
    // 5.-6. The first step.
    SetLessonSelectionStep(aHasActivityList ? tLessonSelectionStep::lsActivity : tLessonSelectionStep::lsLesson);
    // These override the buttons left visible by SetLessonSelectionStep. The lesson button appears
    // only when both lists exist, letting the user move on from the activities.
    Button_Activity->setVisible(false);
    Button_Lesson->setVisible(aHasActivityList && aHasLessonList);
    // 7. The page.
    ShowLessonChoice(true);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tHomeScreenFrame.DoSelectedModeChanged"), e);
  }
}

const QImage* tHomeScreenFrame::LargeExerciseIcon(tExerciseID aExerciseID)
{
  // Icons are cached per 1-based exercise ordinal. Example: ordinal 3 uses slot 2 and asset
  // "AID_LargeEx_3".
  const int n = int(Ord(aExerciseID));
  if (n < 1 || n > int(fLargeExerciseIcons.size()))
    return nullptr;
  QImage& icon = fLargeExerciseIcons[size_t(n - 1)];
  // A failed load leaves the slot null, so it is tried again on the next call.
  if (icon.isNull())
    icon = AssetBitmap(QStringLiteral("AID_LargeEx_") + QString::number(n));
  return icon.isNull() ? nullptr : &icon;
}

void tHomeScreenFrame::DoUpdateExerciselist(tSender /*aSender*/, tExerciseSet /*aEnabledExercises*/,
                                            tExerciseID /*aSelectedExercise*/)
{
  // Painting is held off during the rebuild. The unused parameters are not read; all data comes
  // from the view model.
  Collection_Activity->setUpdatesEnabled(false);
  // 1. What is selected.
  int section = -1;
  int activity = -1;
  fVMHomeScreen->GetSelectedActivity(section, activity);
  // 2. The looks.
  tCtrlCollectionOptions& options = Collection_Activity->Options();
  options.BackgroundColor = 0x33000000;
  options.SectionHeaderHeight = 34;
  options.SectionHeaderBackgroundColor = 0x28E1C37F;
  options.SectionHeaderFontSize = 25;
  options.ItemWidth = 250;
  options.ItemHeight = 122;
  Collection_Activity->Clear();
  // 3. One section per group of activities.
  for (int s = 0; s < fVMHomeScreen->ActivitySectionCount(); ++s) {
    const tActivitySection source = fVMHomeScreen->GetActivitySection(s);
    tCtrlCollectionSection* target = Collection_Activity->AddSection();
    target->Header()->Text = source.GroupTitle();
    // Tiles follow the order of source.Activities. Collection_ActivityItemSelected relies on that
    // order to map a tile index back to its exercise.
    for (int a = 0; a < source.ActivityCount; ++a) {
      const tExerciseID ex = source.Activities[size_t(a)];
      tCtrlCollectionItem* tile = target->AddItem();
      tile->ImageActivityIcon = LargeExerciseIcon(ex);
      tile->ActivityTitle = gProgStr.ExerciseTitle(ex);
      // The description line is looked up by the exercise ordinal, truncated to uint8_t.
      tile->ActivityDescription = gProgStr.LineWithoutPeriod(uint8_t(Ord(ex)));
    }
  }
  // 4. Laid out, the selection shown.
  Collection_Activity->UpdateControls();
  // The selection is applied after UpdateControls has laid out the tiles.
  Collection_Activity->SelectItem(section, activity);
  Collection_Activity->setUpdatesEnabled(true);
}

void tHomeScreenFrame::Collection_ActivityItemSelected(int aSectionIndex, int aItemIndex)
{
  const tActivitySection section = fVMHomeScreen->GetActivitySection(aSectionIndex);
  // An item index outside the section's activities is ignored.
  if (aItemIndex < 0 || aItemIndex >= section.ActivityCount)
    return;
  fVMHomeScreen->SetExerciseClicked(section.Activities[size_t(aItemIndex)]);
}

void tHomeScreenFrame::Collection_ActivityItemDblClick(int aSectionIndex, int aItemIndex)
{
  // The selection reaches the view model first. Button_Begin's state is read afterwards, so it
  // reflects the new selection.
  Collection_ActivityItemSelected(aSectionIndex, aItemIndex);
  if (Button_Begin->isEnabled())
    Button_BeginClick();
}

void tHomeScreenFrame::Collection_ActivityClick()
{
  ShowCourseDescription(false);
}

void tHomeScreenFrame::Layout_MainClick()
{
  ShowCourseDescription(false);
}

void tHomeScreenFrame::DoSelectedActivityChanged(tSender /*aSender*/, tExerciseID aSelectedExercise)
{
  Label_SelectedActivityHead->setText(gProgStr.Lines(5283));
  Label_SelectedActivity->setText(gProgStr.ExerciseTitle(aSelectedExercise));
}

void tHomeScreenFrame::DoSelectedModuleChanged(tSender /*aSender*/, int /*aSelectedModule*/, int /*aSelectedLesson*/,
                                               tCourseLesson* aLesson)
{
  Label_SelectedLessonHead->setText(gProgStr.Lines(5282));
  Label_SelectedLesson->setText(aLesson ? AccidentalSignsForDisplay(aLesson->GetNumberedTitle()) : QString());
}

// ---------------------------------------------------------------------------------------------
// Course icon and description

void tHomeScreenFrame::SetCourseIcon(tTrainingModeItem* aItem)
{
  // Cleared first, so a course without an image does not keep the previous course's icon.
  fCourseIcon = QImage();
  fVMHomeScreen->AssignCourseImageToBitmap(aItem, &fCourseIcon);
  SetLabelImage(fImageCourseIcon, fCourseIcon);
  fImageCourseIcon->setVisible(true);
  PlaceCourseIcon();
}

void tHomeScreenFrame::PlaceCourseIcon()
{
  const QSizeF text(tLabelMeasure::GetLabelTextWidth(Label_CourseTitle),
                    tLabelMeasure::GetLabelTextHeight(Label_CourseTitle));
  const tCourseIconPlacement placement =
      PlaceCourseIcon(QRectF(Label_CourseTitle->geometry()), text, Layout_LessonChoice->width(),
                      QSizeF(Button_CourseDescription->size()));
  // An empty icon rectangle leaves both the icon and the description button where they were.
  if (placement.Icon.isEmpty())
    return;
  fImageCourseIcon->setGeometry(Rounded(placement.Icon));
  Button_CourseDescription->move(placement.DescriptionButton.toPoint());
}

void tHomeScreenFrame::Layout_LessonChoiceResize()
{
  // The anchored parts follow the page (the design is 1024 x 750).
  const int w = Layout_LessonChoice->width();
  const int h = Layout_LessonChoice->height();
  // Example: a 1124 x 800 page gives dx 100 and dy 50, so the titles are 925 wide, the lesson tree
  // is 550 tall and Begin sits at (1005, 739). Sizes are clamped at 0 on pages smaller than the
  // design.
  const int dx = w - cDesignWidth;
  const int dy = h - cDesignHeight;
  Label_SelectedMode->setGeometry(100, 20, std::max(0, 825 + dx), 42);
  Label_CourseTitle->setGeometry(100, 62, std::max(0, 825 + dx), 42);
  Label_Activity->setGeometry((w - 624) / 2, 105, 624, 36);
  TreeView_Lesson->setGeometry((w - 482) / 2, 140, 482, std::max(0, 500 + dy));
  Collection_Activity->setGeometry(100, 140, std::max(0, 844 + dx), std::max(0, 500 + dy));
  Button_Lesson->move((w - 553) / 2, 665 + dy);
  Button_Activity->move((w - 553) / 2, 665 + dy);
  Button_Begin->move(905 + dx, 689 + dy);
  Button_Help2->move(20, 673 + dy);
  // The tiles are laid out again only while the collection is shown.
  if (!Collection_Activity->isHidden())
    Collection_Activity->UpdateControls();
  // Placed after the title's geometry is set, because the icon follows the title.
  PlaceCourseIcon();
  if (!Button_CourseDescription->isHidden()) {
    // The callout's left edge is 16 px left of the button, and its top is 5 px below the button.
    CalloutRectangle_CourseDescription->move(Button_CourseDescription->x() - 16,
                                             Button_CourseDescription->y() + Button_CourseDescription->height() + 5);
    // Right of a long title the callout would run out of the window: it ends 16 inside the
    // page's right edge instead (its arrow stays on the button).
    CalloutRectangle_CourseDescription->resize(
        std::clamp(w - 16 - CalloutRectangle_CourseDescription->x(), 120, cCourseDescriptionWidth),
        CalloutRectangle_CourseDescription->height());
  }
}

void tHomeScreenFrame::Button_CourseDescriptionClick()
{
  // Clicking again while the description is open closes it.
  if (!CalloutRectangle_CourseDescription->isHidden()) {
    ShowCourseDescription(false);
    return;
  }
  // The layout runs first, so the callout's position and width are current before the text is
  // measured.
  Layout_LessonChoiceResize();
  tTrainingModeItem* item = fVMHomeScreen->TrainingMode().SelectedItem();
  const QString description = item ? item->Description() : QString();
  HtPanel_CourseDescription->setHtml(tHtml::GetWrapped(description, 14, QStringLiteral("#FFFFFF"), QString()));
  const int width = CalloutRectangle_CourseDescription->width();
  const double callout = CalloutRectangle_CourseDescription->CalloutLength();
  // The text keeps a margin from the callout's sides.
  constexpr int cSide = 10;
  // A provisional 100 px height, used only to measure the rendered text height at the final width.
  HtPanel_CourseDescription->setGeometry(cSide, int(callout), width - 2 * cSide, 100);
  const double textHeight = tHtml::GetRenderTextHeight(*HtPanel_CourseDescription);
  const double d =
      CourseDescriptionHeight(CalloutRectangle_CourseDescription->y(), textHeight, Layout_LessonChoice->height());
  // The height is computed from the measured text, so no scroll bar is shown; text cut off at the
  // page's bottom is not scrollable.
  HtPanel_CourseDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CalloutRectangle_CourseDescription->resize(width, int(std::lround(d)));
  // The text stands in the middle of the box under the callout's point, as far from its top as
  // from its bottom (a text cut at the page's bottom fills it).
  const int body = std::max(0, int(std::lround(d - callout)));
  // Example: d 300 and callout 20 give body 280. A textHeight of 200.4 rounds up to 201, so pad is
  // (280 - 201) / 2 = 39 and the panel goes at y 59, 202 tall. Text taller than the body gets pad
  // 0 and fills it.
  const int pad = std::max(0, (body - int(std::ceil(textHeight))) / 2);
  HtPanel_CourseDescription->setGeometry(cSide, int(callout) + pad, width - 2 * cSide, body - 2 * pad);
  ShowCourseDescription(true);
}

void tHomeScreenFrame::ShowCourseDescription(bool aVisible)
{
  // Does nothing when the state already matches, so the window action is reported only on a
  // change.
  if (CalloutRectangle_CourseDescription->isHidden() == !aVisible)
    return;
  CalloutRectangle_CourseDescription->setVisible(aVisible);
  // Raised so the callout is drawn over the page's other children.
  if (aVisible)
    CalloutRectangle_CourseDescription->raise();
  DoShowWindowAction(this, tWindowShowing::wsCourseDescription, aVisible, tWindowShowingAction::wsaNone, nullptr);
}

void tHomeScreenFrame::Button_BeginClick()
{
  // The description is closed before the view model starts the lesson.
  ShowCourseDescription(false);
  fVMHomeScreen->DoBeginClick(this);
}
