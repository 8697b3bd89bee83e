// The lesson selector of the course editor.
#include "screens/editors/frCourseLessonSelector.h"

#include "controls/uCtrlPaint.h"
#include "controls/uCustomListBoxItems.h"
#include "courses/uCourseCache.h"
#include "courses/uStandardCourses.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uBasicDef_Order.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uProgStr.h"
#include "screens/editors/uFrameHosting.h"
#include "setup/uExSetup.h"
#include "users/uUserSettings.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

// The one selector of the process. CreateShow makes it, FreeInstance deletes it and sets this back
// to null, and the delayed repaints compare against it so they do nothing once the frame is gone.
tCourseLessonSelectorFrame* gCourseLessonSelectorFrame = nullptr;

// These item data roles all sit in column 0. Every item holds a kind and an object address, and
// only exercise items also hold an exercise ordinal.
constexpr int cKindRole = Qt::UserRole;
constexpr int cObjectRole = Qt::UserRole + 1;
constexpr int cExerciseRole = Qt::UserRole + 2;

template <typename T>
T* ItemObject(const QTreeWidgetItem* aItem)
{
  // Returns null for a null item. Otherwise it turns the address stored under cObjectRole back
  // into a pointer. The caller must ask for the type that matches ItemKind: tCourseLesson for
  // ikLesson, tCourseModule for ikModule, tCourseModuleList for ikExercise. The address is only
  // good while fCourse's modules exist.
  return aItem ? reinterpret_cast<T*>(aItem->data(0, cObjectRole).value<quintptr>()) : nullptr;
}

QLabel* MakeLabel(QWidget* aParent, double aSize, const char* aColor = "#1E293A")
{
  auto* label = new QLabel(aParent);
  // Plain text, so course and lesson titles are never read as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(KitFont(aSize, false, label));
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(aColor)));
  return label;
}

QPushButton* MakeButton(QWidget* aParent, bool aDefault)
{
  auto* button = new QPushButton(aParent);
  button->setStyleSheet(aDefault ? QStringLiteral("QPushButton { background: #2F6FD0; color: #FFFFFF; border: none;"
                                                  " border-radius: 3px; padding: 6px 14px; font-size: 14px; }"
                                                  "QPushButton:hover { background: #3C82EA; }")
                                 : QStringLiteral("QPushButton { background: #DDE2EA; color: #1E293A; border: none;"
                                                  " border-radius: 3px; padding: 6px 14px; font-size: 14px; }"
                                                  "QPushButton:hover { background: #CBD2DD; }"));
  return button;
}

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------

tCourseLessonSelectorFrame* tCourseLessonSelectorFrame::CreateShow(QWidget* aParent,
                                                                   tBoolean2NotifyEvent aShowHideAction)
{
  // Only the first call builds the frame, and with it the course list, since the constructor fills
  // that list. Later calls reuse the same frame and only prepare it again.
  if (!gCourseLessonSelectorFrame)
    gCourseLessonSelectorFrame = new tCourseLessonSelectorFrame();
  gCourseLessonSelectorFrame->PrepareToShow(aParent, std::move(aShowHideAction));
  return gCourseLessonSelectorFrame;
}

tCourseLessonSelectorFrame* tCourseLessonSelectorFrame::Instance()
{
  return gCourseLessonSelectorFrame;
}

void tCourseLessonSelectorFrame::FreeInstance()
{
  // Called with no instance, this deletes nothing. The null reset lets a later CreateShow build a
  // fresh frame.
  delete gCourseLessonSelectorFrame;
  gCourseLessonSelectorFrame = nullptr;
}

tCourseLessonSelectorFrame::tCourseLessonSelectorFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tCourseLessonSelectorFrame"));
  resize(852, 645);
  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  Rectangle_Main->resize(785, 585);
  Rectangle_Main->setStyleSheet(QStringLiteral("#Rectangle_Main { background: #F2F4F7; border: none; }"));

  Rectangle_TopBar = new QFrame(Rectangle_Main);
  Rectangle_TopBar->setObjectName(QStringLiteral("Rectangle_TopBar"));
  Rectangle_TopBar->setGeometry(0, 0, 785, 42);
  Rectangle_TopBar->setStyleSheet(QStringLiteral("#Rectangle_TopBar { background: #9D9D9D; border: none; }"));
  Label_Title = MakeLabel(Rectangle_TopBar, 18, "#FFFFFF");
  Label_Title->setGeometry(0, 0, 785, 42);
  Label_Title->setAlignment(Qt::AlignCenter);

  // First step: the course.
  Layout_CourseChoice = new QWidget(Rectangle_Main);
  // 585 - 42 - 50 = 493 px, the space between the 42 px top bar and the 50 px button strip. Both
  // step layouts use this same rectangle, and only one of them is visible at a time.
  Layout_CourseChoice->setGeometry(0, 42, 785, 585 - 42 - 50);
  Label_ChooseCourse = MakeLabel(Layout_CourseChoice, 15);
  Label_ChooseCourse->setGeometry(200, 18, 401, 28);
  ListBox_CourseList = new TListBox(Layout_CourseChoice);
  ListBox_CourseList->setGeometry(200, 52, 401, 409 - 40);
  ListBox_CourseList->setStyleSheet(QStringLiteral("QListWidget { background: #FFFFFF; border: 1px solid #C9D0DB; }"
                                                   "QListWidget::item:selected { background: #CFE0F7; }"));
  Button_Browse = MakeButton(Layout_CourseChoice, false);
  Button_Browse->setGeometry(200, 52 + 409 - 40 + 8, 160, 32);
  connect(Button_Browse, &QPushButton::clicked, this, [this] { Button_BrowseClick(); });

  // Second step: the lessons.
  Layout_LessonChoice = new QWidget(Rectangle_Main);
  Layout_LessonChoice->setGeometry(0, 42, 785, 585 - 42 - 50);
  Label_CourseTitle = MakeLabel(Layout_LessonChoice, 20);
  Label_CourseTitle->setGeometry(15, 6, 755, 34);
  Label_ChooseLesson = MakeLabel(Layout_LessonChoice, 13, "#5B6678");
  Label_ChooseLesson->setGeometry(15, 42, 401, 22);
  TreeView_FullCourse = new QTreeWidget(Layout_LessonChoice);
  TreeView_FullCourse->setGeometry(15, 66, 401, 420);
  TreeView_FullCourse->setHeaderHidden(true);
  TreeView_FullCourse->setStyleSheet(QStringLiteral("QTreeWidget { background: #FFFFFF; color: #1E293A;"
                                                    " border: 1px solid #C9D0DB; font-size: 13px; }"));
  Label_LessonTitle = MakeLabel(Layout_LessonChoice, 16);
  Label_LessonTitle->setGeometry(430, 42, 340, 26);
  Label_InstructionLesson = MakeLabel(Layout_LessonChoice, 14, "#6200C4");
  Label_InstructionLesson->setGeometry(430, 72, 340, 22);
  Label_LessonPropTitles = MakeLabel(Layout_LessonChoice, 12, "#5B6678");
  Label_LessonPropTitles->setGeometry(430, 96, 137, 110);
  Label_LessonPropTitles->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label_LessonPropValues = MakeLabel(Layout_LessonChoice, 12);
  Label_LessonPropValues->setGeometry(570, 96, 200, 110);
  Label_LessonPropValues->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label_LessonPropValues->setWordWrap(true);
  HtPanel_LessonDescription = new QTextBrowser(Layout_LessonChoice);
  HtPanel_LessonDescription->setGeometry(430, 212, 340, 274);
  HtPanel_LessonDescription->setOpenLinks(false);
  HtPanel_LessonDescription->setTextInteractionFlags(Qt::NoTextInteraction);
  HtPanel_LessonDescription->setStyleSheet(QStringLiteral("QTextBrowser { background: #F2F4F7; border: none; }"));
  // The selector starts in the course step.
  Layout_LessonChoice->hide();
  // itemChanged also fires when code calls setCheckState. TreeView_FullCourseChangeCheck uses
  // fIsUpdating to ignore those calls.
  connect(TreeView_FullCourse, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* aItem, int) { TreeView_FullCourseChangeCheck(aItem); });
  connect(TreeView_FullCourse, &QTreeWidget::currentItemChanged, this, [this] { TreeView_FullCourseChange(); });

  Button_Cancel = MakeButton(Rectangle_Main, false);
  // Cancel sits at x = 785 - 240 - 25 = 520 and Insert at x = 785 - 120 - 15 = 650. Both are at y
  // = 543, inside the 50 px strip below the layouts.
  Button_Cancel->setGeometry(785 - 2 * 120 - 25, 585 - 42, 120, 32);
  Button_Insert = MakeButton(Rectangle_Main, true);
  Button_Insert->setGeometry(785 - 120 - 15, 585 - 42, 120, 32);
  connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
  connect(Button_Insert, &QPushButton::clicked, this, [this] { Button_InsertClick(); });

  // The hosting moves Rectangle_Main into the parent given to Host. Park takes it back into this
  // widget, which is where it waits between showings.
  fHosting = new tFrameHosting(this, Rectangle_Main, tFrameHosting::tPlacement::fpCentre);
  fHosting->Park();
  // This registration is removed in the destructor. Without that, a language reload would call
  // into a deleted frame.
  gProgStr.AddNotifyMeOnLoad(this, &tCourseLessonSelectorFrame::LanguageChanged,
                             QStringLiteral("tCourseLessonSelectorFrame.Create"));
  // Sets the texts now, so they exist before any reload notification.
  LanguageChanged(this);
  // The standard courses are listed only here, once in the frame's life.
  FillCourseList();
}

tCourseLessonSelectorFrame::~tCourseLessonSelectorFrame()
{
  gProgStr.RemoveNotify(this, &tCourseLessonSelectorFrame::LanguageChanged);
  fHosting->DeleteMain();
}

void tCourseLessonSelectorFrame::LanguageChanged(tSender)
{
  Button_Cancel->setText(tProgStr::EscapeAmp(gProgStr.Lines(93)));
  Button_Browse->setText(tProgStr::EscapeAmp(gProgStr.Lines(5110) + QStringLiteral("...")));
  Label_InstructionLesson->setText(gProgStr.Lines(6221));
  Label_ChooseLesson->setText(gProgStr.Lines(6184));
  Label_ChooseCourse->setText(gProgStr.Lines(6182) + gProgStr.GetColon(0));
  Label_Title->setText(gProgStr.Lines(6180));
  // Uses the same choice as ShowCourseChoice, so a language change keeps the Insert text right for
  // the step that is shown.
  Button_Insert->setText(tProgStr::EscapeAmp(gProgStr.Lines(IsCourseChoiceShown() ? 5112 : 90)));
}

void tCourseLessonSelectorFrame::Park()
{
  fHosting->Park();
}

void tCourseLessonSelectorFrame::FillCourseList()
{
  ListBox_CourseList->BeginUpdate();
  ListBox_CourseList->Clear();
  // fListedCourses runs parallel to the list. Each item's tag is its index in this vector.
  fListedCourses.clear();
  for (int i = 0; i < tStandardCourses::Count(); ++i) {
    QString path;
    tCourse* course = nullptr;
    // When no path is found, or the cache cannot load the course, course stays null and the entry
    // is skipped with a warning.
    if (tStandardCourses::GetCoursePathBestMatch(i, path))
      course = gCourseCache.GetCourseWarnNewer(path, tStandardCourses::CourseCategory(i), true);
    if (!course) {
      // Listed only when it loads: choosing it would lead nowhere.
      kvWarnInternal(OSFormat(
          QStringLiteral("tCourseLessonSelectorFrame.Create: Standard course not loaded Index:%d Path:%s"), {i, path}));
      continue;
    }
    auto* item = new TListBoxItem(ListBox_CourseList);
    item->SetHeight(40);
    item->SetFontSize(20);
    item->SetFontColor(0xFF1E293A);
    item->SetText(course->Header().GetTitle());
    // The tag is taken before push_back, so tag i always names fListedCourses[i], even when
    // entries were skipped. For example, if standard course 1 fails, standard course 2 gets tag 1.
    item->SetTag(int(fListedCourses.size()));
    fListedCourses.push_back(course);
  }
  // Selecting the first entry lets Insert move on without a click. An empty list leaves no
  // selection.
  if (ListBox_CourseList->Count() > 0)
    ListBox_CourseList->SetItemIndex(0);
  ListBox_CourseList->EndUpdate();
}

// ---- Showing -----------------------------------------------------------------------------------

void tCourseLessonSelectorFrame::PrepareToShow(QWidget* aParent, tBoolean2NotifyEvent aShowHideAction)
{
  fShowHideAction = std::move(aShowHideAction);
  // A close without Insert reads as cancel. Clearing fCourse keeps the editor from getting the
  // previous showing's course.
  fModalResult = mrCancel;
  fCourse = nullptr;
  // Every showing starts in the course step. The lesson tree keeps its old items until SetCourse
  // rebuilds it.
  ShowCourseChoice(true);
  fHosting->Host(aParent);
  // Tells the owner the selector is being shown. The hide calls pass false as the second argument.
  if (fShowHideAction)
    fShowHideAction(this, true, true);
}

bool tCourseLessonSelectorFrame::IsCourseChoiceShown() const
{
  // Uses isHidden rather than isVisible, so the answer is right even while the selector itself is
  // parked and off screen.
  return !Layout_CourseChoice->isHidden();
}

void tCourseLessonSelectorFrame::ShowCourseChoice(bool aShow)
{
  Button_Insert->setText(tProgStr::EscapeAmp(gProgStr.Lines(aShow ? 5112 : 90)));
  Layout_CourseChoice->setVisible(aShow);
  Layout_LessonChoice->setVisible(!aShow);
}

void tCourseLessonSelectorFrame::Button_InsertClick()
{
  // Insert has two roles. In the course step it opens the chosen course. In the lesson step it
  // finishes with mrOk.
  if (IsCourseChoiceShown()) {
    const int index = ListBox_CourseList->ItemIndex();
    // No selection (-1) or an index past the vector does nothing.
    if (index < 0 || index >= int(fListedCourses.size()))
      return;
    SetCourse(fListedCourses[size_t(index)]);
    ShowCourseChoice(false);
    return;
  }
  // The result is set before the hide call, so the owner's handler already reads mrOk.
  fModalResult = mrOk;
  if (fShowHideAction)
    fShowHideAction(this, false, true);
}

void tCourseLessonSelectorFrame::Button_CancelClick()
{
  // Leaves fModalResult as PrepareToShow set it, which is mrCancel.
  if (fShowHideAction)
    fShowHideAction(this, false, true);
}

void tCourseLessonSelectorFrame::Button_BrowseClick()
{
  QString fileName;
  // Without user settings, the dialog opens with an empty folder.
  const QString folder = gUserSettings ? gUserSettings->GetLastDir(true) : QString();
  // A cancelled dialog leaves the selector unchanged.
  if (!OSFileDialog(this, false, fileName, gProgStr.Lines(6182), QStringLiteral("Korvane 7/6|*.tut"), folder))
    return;
  if (gUserSettings)
    gUserSettings->D.SetLastTutorLoadSaveDir(QFileInfo(fileName).absolutePath() + QStringLiteral("/"));
  // A file that fails to load keeps the user in the course step.
  tCourse* course = gCourseCache.GetCourseWarnNewer(fileName, tCourseCategory::ccNotSet, true);
  if (!course)
    return;
  SetCourse(course);
  ShowCourseChoice(false);
}

// ---- The course's tree -------------------------------------------------------------------------

void tCourseLessonSelectorFrame::SetCourse(tCourse* aCourse)
{
  // A null course only warns, and the previous fCourse stays in place.
  if (!aCourse) {
    kvWarnInternal(QStringLiteral("tCourseLessonSelectorFrame.SetCourse: fCourse not assigned"));
    return;
  }
  fCourse = aCourse;
  // Painting is held off while the title, details and tree are rebuilt, then the layout is
  // repainted once, 100 ms later.
  Layout_LessonChoice->setUpdatesEnabled(false);
  Label_CourseTitle->setText(aCourse->Header().GetTitle());
  // The rebuilt tree has no current item, so the details are cleared.
  ShowLessonDetails(nullptr, nullptr);
  FillCourseTree();
  Layout_LessonChoice->setUpdatesEnabled(true);
  tDelayProcThread::Create(100, [this] {
    // If FreeInstance ran before the delay ended, the global no longer equals this and the repaint
    // is skipped.
    if (gCourseLessonSelectorFrame == this)
      Layout_LessonChoice->update();
  });
}

tCourseLessonSelectorFrame::tItemKind tCourseLessonSelectorFrame::ItemKind(const QTreeWidgetItem* aItem)
{
  // The item must not be null. The value is the one makeItem or FillCourseTree stored.
  return tItemKind(aItem->data(0, cKindRole).toInt());
}

QTreeWidgetItem* tCourseLessonSelectorFrame::AddModuleItem(QTreeWidgetItem* aParent, const tCourseModule& aModule,
                                                           int aPosition)
{
  // Module and lesson items are built the same way: checkable, unchecked, and holding their kind
  // and object address.
  auto makeItem = [](const QString& aText, tItemKind aKind, const void* aObject) {
    auto* item = new QTreeWidgetItem(QStringList{aText});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, cKindRole, int(aKind));
    item->setData(0, cObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(aObject)));
    return item;
  };
  QTreeWidgetItem* moduleItem =
      makeItem(OSFormat(gProgStr.Lines(4308), {aPosition + 1, aModule.GetTitle()}), tItemKind::ikModule, &aModule);
  for (int j = 0; j < aModule.Count(); ++j)
    moduleItem->addChild(makeItem(AccidentalSignsForDisplay(aModule[j]->GetNumberedTitle()), tItemKind::ikLesson, aModule[j]));
  if (aParent)
    aParent->addChild(moduleItem);
  else
    TreeView_FullCourse->addTopLevelItem(moduleItem);
  return moduleItem;
}

void tCourseLessonSelectorFrame::FillCourseTree()
{
  // fIsUpdating keeps TreeView_FullCourseChangeCheck idle while items are built and checked.
  fIsUpdating = true;
  TreeView_FullCourse->setUpdatesEnabled(false);
  TreeView_FullCourse->clear();
  // In mixed mode, the modules of the excNone list are top-level items. Otherwise each exercise
  // gets a top-level item with its modules below it.
  if (fCourse->GetOrganizeType() == tOrganizeType::ttOrganizeMixedMode) {
    const tCourseModuleList& list = fCourse->GetModuleList(tExerciseID::excNone);
    for (int i = 0; i < list.Count(); ++i)
      AddModuleItem(nullptr, *list[i], i);
  } else {
    // Starts at the second entry of cExerciseDisplayOrder, so the first entry gets no item.
    // Because of this, GetCheckedLessons finds each item's exercise from its stored ordinal, not
    // from its position.
    for (size_t k = 1; k < cExerciseDisplayOrder.size(); ++k) {
      const tExerciseID exercise = cExerciseDisplayOrder[k];
      const tCourseModuleList& list = fCourse->GetModuleList(exercise);
      auto* item = new QTreeWidgetItem(
          QStringList{gProgStr.Lines(6082) + QStringLiteral(" ") + gProgStr.ExerciseTitle(exercise)});
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Unchecked);
      item->setData(0, cKindRole, int(tItemKind::ikExercise));
      item->setData(0, cObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(&list)));
      // This ordinal is how GetCheckedLessons maps the item back to its ModuleLists entry.
      item->setData(0, cExerciseRole, int(Ord(exercise)));
      TreeView_FullCourse->addTopLevelItem(item);
      for (int i = 0; i < list.Count(); ++i)
        AddModuleItem(item, *list[i], i);
    }
  }
  TreeView_FullCourse->setUpdatesEnabled(true);
  fIsUpdating = false;
}

void tCourseLessonSelectorFrame::TreeView_FullCourseChangeCheck(QTreeWidgetItem* aItem)
{
  // Ignores changes made by this frame's own code, including the setCheckState calls in the loop
  // below.
  if (fIsUpdating || !aItem)
    return;
  // Marks go down only: every descendant takes the item's state; a child never changes its
  // parent.
  fIsUpdating = true;
  const Qt::CheckState state = aItem->checkState(0);
  std::vector<QTreeWidgetItem*> pending;
  for (int i = aItem->childCount() - 1; i >= 0; --i)
    pending.push_back(aItem->child(i));
  while (!pending.empty()) {
    QTreeWidgetItem* item = pending.back();
    pending.pop_back();
    item->setCheckState(0, state);
    for (int i = item->childCount() - 1; i >= 0; --i)
      pending.push_back(item->child(i));
  }
  fIsUpdating = false;
  // The same delayed repaint as in SetCourse, with the same check that the frame still exists.
  tDelayProcThread::Create(100, [this] {
    if (gCourseLessonSelectorFrame == this)
      Rectangle_Main->update();
  });
}

void tCourseLessonSelectorFrame::TreeView_FullCourseChange()
{
  const QTreeWidgetItem* item = TreeView_FullCourse->currentItem();
  // Exercise items, and the case of no current item, clear the details.
  if (item && ItemKind(item) == tItemKind::ikLesson)
    ShowLessonDetails(ItemObject<tCourseLesson>(item), nullptr);
  else if (item && ItemKind(item) == tItemKind::ikModule)
    ShowLessonDetails(nullptr, ItemObject<tCourseModule>(item));
  else
    ShowLessonDetails(nullptr, nullptr);
}

void tCourseLessonSelectorFrame::ShowLessonDetails(const tCourseLesson* aLesson, const tCourseModule* aModule)
{
  Label_LessonTitle->clear();
  HtPanel_LessonDescription->clear();
  // Only lessons have a description, so the panel is hidden for modules and for the empty case.
  HtPanel_LessonDescription->setVisible(aLesson != nullptr);
  Label_InstructionLesson->hide();
  QString titles;
  QString values;
  auto addLine = [&](const QString& aCaption, const QString& aValue) {
    // Each call adds exactly one line to each column, which keeps captions and values level. An
    // empty caption gets no colon and makes a blank spacer line.
    titles += aCaption + (aCaption.isEmpty() ? QString() : gProgStr.GetColon(0)) + QStringLiteral("\n");
    values += aValue + QStringLiteral("\n");
  };
  if (aLesson) {
    Label_LessonTitle->setText(AccidentalSignsForDisplay(aLesson->GetNumberedTitle()));
    if (tExSetupBase* setup = aLesson->ExSetup()) {
      // Instruction lessons show the instruction label instead of question counts. For a normal
      // lesson with 10 questions and 2 supplemental, the values read "10 (+2)", and a fail level
      // of 70 reads "70 %".
      if (!aLesson->HasOption(tLessonOption::loInstructionLesson)) {
        addLine(gProgStr.LineWithoutColon(6222),
                OSFormat(QStringLiteral("%d (+%d)"),
                         {int(aLesson->QuestionsInLesson()), int(aLesson->SupplementalQuestions())}));
        addLine(gProgStr.LineWithoutColon(6226), OSFormat(QStringLiteral("%d %%"), {int(aLesson->ResultFailLevel())}));
        addLine(QString(), QString());
      } else {
        Label_InstructionLesson->show();
      }
      addLine(gProgStr.LineWithoutColon(42), gProgStr.ExerciseTitle(setup->ExerciseID()));
      addLine(gProgStr.LineWithoutColon(44), AccidentalSignsForDisplay(setup->GetAutoTitle()));
    } else if (aLesson->GetExerciseID() != tExerciseID::excNone) {
      addLine(gProgStr.LineWithoutColon(42), gProgStr.ExerciseTitle(aLesson->GetExerciseID()));
    }
    tHtml::SetHtPanelText(aLesson->GetDescriptionHTML(), *HtPanel_LessonDescription, false, {});
  } else if (aModule) {
    Label_LessonTitle->setText(aModule->GetTitle());
  }
  Label_LessonPropTitles->setText(titles);
  Label_LessonPropValues->setText(values);
}

std::unique_ptr<tCourseLessonsChecked> tCourseLessonSelectorFrame::GetCheckedLessons() const
{
  if (!fCourse) {
    kvWarnInternal(QStringLiteral("tCourseLessonSelectorFrame.GetCheckedLessons: fCourse not assigned"));
    return nullptr;
  }
  // The result is shaped like the course and starts from the course's own state. Only the entries
  // the tree covers are overwritten.
  std::unique_ptr<tCourseLessonsChecked> checked = fCourse->CreateLessonsChecked();
  auto fillModule = [](const QTreeWidgetItem* aItem, tCourseModuleChecked& aModule) {
    // A module's mark is its own check box. Marks only flow down, so a module can be checked while
    // some of its lessons are not.
    aModule.Checked = aItem->checkState(0) == Qt::Checked;
    // Bounded by both the tree and the result, so if their sizes differ, the extra entries are
    // left as they were.
    for (int k = 0; k < aItem->childCount() && k < int(aModule.Lessons.size()); ++k)
      aModule.Lessons[size_t(k)] = aItem->child(k)->checkState(0) == Qt::Checked;
  };
  if (fCourse->GetOrganizeType() == tOrganizeType::ttOrganizeMixedMode) {
    // In mixed mode, top-level item i is module i of the excNone list, in the same order that
    // FillCourseTree used.
    auto& modules = checked->ModuleLists[tExerciseID::excNone];
    for (int i = 0; i < TreeView_FullCourse->topLevelItemCount() && i < int(modules.size()); ++i)
      fillModule(TreeView_FullCourse->topLevelItem(i), modules[size_t(i)]);
    return checked;
  }
  for (int i = 0; i < TreeView_FullCourse->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = TreeView_FullCourse->topLevelItem(i);
    if (ItemKind(item) != tItemKind::ikExercise) {
      kvWarnInternal(
          QStringLiteral("tCourseLessonSelectorFrame.GetCheckedLessons: lItem.TagObject not tCourseModuleList"));
      continue;
    }
    const int code = item->data(0, cExerciseRole).toInt();
    // An ordinal outside the enum is skipped rather than used as an index.
    if (code < 0 || code >= EnumCount<tExerciseID>())
      continue;
    auto& modules = checked->ModuleLists[EnumFromOrd<tExerciseID>(code)];
    for (int j = 0; j < item->childCount() && j < int(modules.size()); ++j)
      fillModule(item->child(j), modules[size_t(j)]);
  }
  return checked;
}
