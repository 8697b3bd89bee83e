// The course editor window: creation, controls, the module and lesson rows, selection and keys,
// the module and lesson commands and the editing of one lesson.
#include "screens/editors/foCourseEditor.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uHelpHints.h"
#include "courses/uCourse.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uBasicDef_Order.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "screens/editors/frCourseEditHeader.h"
#include "screens/editors/frCourseEditLesson.h"
#include "screens/editors/frCourseLessonSelector.h"
#include "screens/editors/foCourseEditor_ExSetup.h"
#include "setup/uExSetup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <vector>

using foCourseEditor::tListBoxItemLesson;
using foCourseEditor::tListBoxItemModule;

namespace {

// The one editor form, if any. A QPointer turns null by itself when the form is deleted, so Create
// builds a fresh form after that and Instance reports null until then.
QPointer<tCourseEditorForm> gCourseEditorForm;

// A plain rectangle filled with one colour.
class tFillRect : public QWidget
{
public:
  // Keeps the colour given at creation and nothing here changes it later, so each fill rectangle
  // paints one fixed colour for its whole life.
  tFillRect(QWidget* aParent, tAlphaColor aColor) : QWidget(aParent), fColor(aColor) {}
  tAlphaColor Color() const { return fColor; }

protected:
  void paintEvent(QPaintEvent*) override
  {
    // Fills the whole widget rectangle on every paint. Child widgets, such as the top bar's
    // buttons and labels, are drawn over it.
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(fColor));
  }

private:
  tAlphaColor fColor;
};

// Builds the form's labels. Plain text format keeps any text from being read as rich text, and the
// style sheet sets the colour, a transparent background and the size in points. For (…, 8,
// "#DCDCDC") the sheet reads "color: #DCDCDC; background: transparent; font-size: 8pt;". Callers
// may append to that sheet or replace it.
QLabel* MakeLabel(QWidget* aParent, const char* aName, int aPointSize, const char* aColor)
{
  auto* label = new QLabel(aParent);
  label->setObjectName(QString::fromLatin1(aName));
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: %2pt;")
                           .arg(QString::fromLatin1(aColor))
                           .arg(aPointSize));
  return label;
}

// Works on a copy and removes every '&', so "&File" becomes "File". The menu titles it is used for
// then carry no mnemonic marker from the translated text.
QString WithoutAmp(const QString& aText)
{
  QString text = aText;
  return text.remove(QLatin1Char('&'));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows

namespace foCourseEditor {

// A module row of the shared list: a fixed height and one text field, with its expand state and
// text filled at once by UpdateFromModule. The row keeps raw pointers to the module and to the
// column set, so both must outlive it.
tListBoxItemModule::tListBoxItemModule(QWidget* aOwner, tListBoxColumns* aColumns, tCourseModule* aModule,
                                       bool aShowModuleNumber)
    : tCustomExpandListBoxItem(aOwner, aColumns), fModule(aModule), fShowModuleNumber(aShowModuleNumber)
{
  SetHeight(cHeight);
  // The selection's pale colour marks the row; its name stays dark on it.
  fAllowHover = false;
  fTextFields.resize(1);
  fTextFields[0].Init(1, 17, 0xFF000000, tTextAlign::taLeading, QMarginsF(), QString());
  UpdateFromModule();
}

// The expand state follows a rule. A module without lessons has no arrow. One that gains lessons
// while it had none starts collapsed. Otherwise the expanded or collapsed state is kept. For
// example, the first lesson added to an empty module turns evaNone into evaCollapsed, and
// AddLesson then expands it.
void tListBoxItemModule::UpdateFromModule()
{
  if (fModule->Count() == 0)
    fExpandValue = tExpandValue::evaNone;
  else if (fExpandValue == tExpandValue::evaNone)
    fExpandValue = tExpandValue::evaCollapsed;
  // With module numbers shown, the text is the 1-based position and the title, so module index 2
  // titled "Scales" reads "3: Scales". The number follows ModuleIndex, which is why
  // UpdateListItems refreshes every row after modules are inserted, removed or moved.
  fTextFields[0].Text = fShowModuleNumber
                            ? OSFormat(QStringLiteral("%d: %s"), {fModule->ModuleIndex() + 1, fModule->GetTitle()})
                            : fModule->GetTitle();
  update();
}

// A lesson row uses the same height scheme as module rows; its text is the lesson's numbered title
// passed through AccidentalSignsForDisplay. It holds a raw pointer to the lesson, so the row has
// to go before the lesson is removed from its module.
tListBoxItemLesson::tListBoxItemLesson(QWidget* aOwner, tListBoxColumns* aColumns, tCourseLesson* aLesson)
    : tCustomListBoxItem(aOwner, aColumns), fLesson(aLesson)
{
  SetHeight(cHeight);
  fAllowHover = false;
  fDividerLineColumnLeft = 1;
  fTextFields.resize(1);
  fTextFields[0].Init(1, 17, 0xFF000000, tTextAlign::taLeading, QMarginsF(),
                      AccidentalSignsForDisplay(aLesson->GetNumberedTitle()));
}

// Rereads the title from the lesson. With aInvalidate false, the repaint is left to the caller;
// every call in this file passes true.
void tListBoxItemLesson::UpdateFromLesson(bool aInvalidate)
{
  fTextFields[0].Text = AccidentalSignsForDisplay(fLesson->GetNumberedTitle());
  if (aInvalidate)
    update();
}

}  // namespace foCourseEditor

// ---------------------------------------------------------------------------------------------
// Creation

namespace {
// Kept outside the form, so the setting survives FreeInstance and applies to the next form made by
// Create. It starts true.
bool gAnimatePopUp = true;
}

void tCourseEditorForm::SetAnimatePopUp(bool aValue)
{
  gAnimatePopUp = aValue;
}

bool tCourseEditorForm::AnimatePopUp()
{
  return gAnimatePopUp;
}

// Reuses the living form. A new one is built only while the pointer is null, that is, before the
// first call or after the form was deleted.
tCourseEditorForm* tCourseEditorForm::Create()
{
  if (!gCourseEditorForm)
    gCourseEditorForm = new tCourseEditorForm();
  return gCourseEditorForm;
}

// Prepares the form and runs it as a modal dialog. exec returns only when closeEvent ends it with
// done(Rejected), after FormCloseQuery has allowed the close.
void tCourseEditorForm::CreateShow(tShowWindowAction aShowWindowAction, tCustomExSetupPresets* aExSetupPresets)
{
  tCourseEditorForm* form = Create();
  form->PrepareToShow(std::move(aShowWindowAction), aExSetupPresets);
  form->exec();
}

// May return null when no form exists.
tCourseEditorForm* tCourseEditorForm::Instance()
{
  return gCourseEditorForm;
}

// Deleting through a null pointer does nothing, so this call is harmless when no form exists. The
// QPointer would clear itself; the assignment makes that explicit.
void tCourseEditorForm::FreeInstance()
{
  delete gCourseEditorForm.data();
  gCourseEditorForm = nullptr;
}

// Built in a fixed order. The menus' actions come first because the top bar's buttons and
// FormCreate's shortcuts use them. The pop-up rectangle is made after all other children of
// Layout_Main. FormCreate runs last, when every widget it texts, hides or lays out exists.
tCourseEditorForm::tCourseEditorForm() : QDialog(nullptr)
{
  setObjectName(QStringLiteral("tCourseEditorForm"));
  setModal(true);
  // A white window: its scroll bars in the light look, whose handle reads on its track.
  setStyleSheet(QStringLiteral("tCourseEditorForm { background: #FFFFFF; }") +
                TDataModule_Styling::StyleSheet(QStringLiteral("lightscrollbarstyle")));
  // The menu bar sits on top, and Layout_Main, with stretch 1, takes all the rest. Every other
  // widget is placed by hand in LayoutClient inside Layout_Main.
  auto* formLayout = new QVBoxLayout(this);
  formLayout->setContentsMargins(0, 0, 0, 0);
  formLayout->setSpacing(0);
  MenuBar = new QMenuBar(this);
  MenuBar->setObjectName(QStringLiteral("MenuBar"));
  // The menu bar stays inside the window instead of moving to a platform's global menu bar, so its
  // height is part of the window and can be added to the client height below.
  MenuBar->setNativeMenuBar(false);
  formLayout->addWidget(MenuBar);
  Layout_Main = new QWidget(this);
  Layout_Main->setObjectName(QStringLiteral("Layout_Main"));
  formLayout->addWidget(Layout_Main, 1);

  BuildMenus();
  BuildTopBar();
  BuildLists();
  BuildContent();

  // A translucent overlay over all of Layout_Main for the course properties and lesson selector
  // pop-ups. It starts hidden (FormCreate), and LayoutClient keeps it raised above its siblings.
  auto* popUp = new tFillRect(Layout_Main, 0xE7202020);
  Rectangle_PopUp = popUp;
  Rectangle_PopUp->setObjectName(QStringLiteral("Rectangle_PopUp"));
  // Animates the overlay's position over 200 ms. It is parented to the form, so it is destroyed
  // with it, and its end is handled by PopUpAnimationFinished.
  FloatAnimation_PopUp = new QPropertyAnimation(Rectangle_PopUp, "pos", this);
  FloatAnimation_PopUp->setDuration(200);
  FloatAnimation_PopUp->setEasingCurve(QEasingCurve::InOutQuad);
  connect(FloatAnimation_PopUp, &QPropertyAnimation::finished, this, [this] { PopUpAnimationFinished(); });
  // Resizes of the overlay reach the event filter, which places the pop-up panel in it again.
  Rectangle_PopUp->installEventFilter(this);

  // Resizes of Layout_Main go through the event filter to FormResize.
  Layout_Main->installEventFilter(this);
  FormCreate();
  // The menus have their titles now: the menu bar's height is known. Where the screen has room
  // the window opens taller than the design's client, so that the lesson's properties show the
  // rows of their questions and settings whole above the exercise setup's least height.
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The usable height is the primary screen's available height less cScreenMargin. With no primary
  // screen, the design's client height is used.
  const int room = screen != nullptr ? screen->availableGeometry().height() - cScreenMargin : cClientHeight;
  // Clamped between the design's client height and cRoomyClientHeight. A small screen still gets
  // the design height, a large one stops at the roomy height, and a room between the two is used
  // as it is.
  const int clientHeight = std::clamp(room, int(cClientHeight), int(cRoomyClientHeight));
  // The window is taller than the client by the menu bar's hint height, so Layout_Main ends up
  // with exactly clientHeight.
  resize(cClientWidth, clientHeight + MenuBar->sizeHint().height());
  Layout_Main->resize(cClientWidth, clientHeight);
}

// Notifications are removed first, so no language or GUI notice reaches a form that is being
// destroyed.
tCourseEditorForm::~tCourseEditorForm()
{
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tCourseEditorForm::GUINotify));
  gProgStr.RemoveNotify(this, &tCourseEditorForm::LanguageChanged);
  // The panels hosted here go back to their own frames before the hosts are destroyed.
  if (tLessonPropertiesFrame* panel = tLessonPropertiesFrame::Instance()) {
    panel->OnLeastHeightChanged = nullptr;
    panel->Park();
  }
  ExSetupHost::Park(Rectangle_ExSetup);
  // The lesson copy is dropped only now, after the properties panel and the setup host that showed
  // it have been parked.
  fLessonCopyInEdit.reset();
  fLessonItemInEdit = nullptr;
  // Rows hold raw pointers to the column sets and to the modules and lessons of the view model's
  // course, so the list is emptied before those are reset.
  ListBox_LessonList->Clear();
  fLessonColumns.reset();
  fModuleColumns.reset();
  fVMCourseEditor.reset();
}

// Builds all commands as QActions shared by the menus, the context menu and the top bar's buttons,
// so enabling an action in EnableActions changes it everywhere. Menu titles and action texts stay
// empty here; LanguageChanged fills them.
void tCourseEditorForm::BuildMenus()
{
  // Each action from this helper is parented to the form and also added to it. That lets its
  // shortcut fire even when it is in no menu, as with the lesson and module Up and Down actions,
  // which only buttons show.
  auto action = [this](const char* aName, auto aHandler) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(aName));
    connect(a, &QAction::triggered, this, aHandler);
    addAction(a);
    return a;
  };
  Action_CourseNew = action("Action_CourseNew", [this] { NewCourse(); });
  Action_CourseOpen = action("Action_CourseOpen", [this] { OpenCourseDialog(); });
  Action_CourseSave = action("Action_CourseSave", [this] { SaveCourse(); });
  Action_CourseSaveAs = action("Action_CourseSaveAs", [this] { SaveCourseAs(); });
  Action_CourseProperties = action("Action_CourseProperties", [this] { ShowCourseProperties(); });
  Action_Quit = action("Action_Quit", [this] { close(); });
  Action_ModuleNew = action("Action_ModuleNew", [this] { AddModule(); });
  Action_ModuleRename = action("Action_ModuleRename", [this] { RenameModule(); });
  Action_ModuleClone = action("Action_ModuleClone", [this] { CloneModule(); });
  Action_ModuleDelete = action("Action_ModuleDelete", [this] { DeleteModule(); });
  // Module moves go straight to MoveSelectedItem by one step. The lesson moves go through
  // LessonUpClick and LessonDownClick, which check the selection and allow a larger step.
  Action_ModuleUp = action("Action_ModuleUp", [this] { MoveSelectedItem(-1); });
  Action_ModuleDown = action("Action_ModuleDown", [this] { MoveSelectedItem(+1); });
  Action_LessonNew = action("Action_LessonNew", [this] { AddLesson(); });
  Action_LessonClone = action("Action_LessonClone", [this] { CloneLesson(); });
  Action_LessonDelete = action("Action_LessonDelete", [this] { DeleteLesson(); });
  Action_LessonUp = action("Action_LessonUp", [this] { LessonUpClick(); });
  Action_LessonDown = action("Action_LessonDown", [this] { LessonDownClick(); });
  // Four recent-file entries, numbered 1 to 4 in their object names and data. The triggered action
  // is passed on, so MenuItem_RecentClick can tell which entry was chosen. They are added to the
  // File menu only, not to the form.
  for (int i = 0; i < 4; ++i) {
    QAction* item = new QAction(this);
    item->setObjectName(QStringLiteral("MenuItem_Recent%1").arg(i + 1));
    item->setData(i + 1);
    connect(item, &QAction::triggered, this, [this, item] { MenuItem_RecentClick(item); });
    MenuItem_Recent[size_t(i)] = item;
  }
  MenuItem_ImportLessons = action("MenuItem_ImportLessons", [this] { ImportLessons(); });
  MenuItem_CoursePlanReport = action("MenuItem_CoursePlanReport", [this] { CoursePlanReport(); });
  MenuItem_ImportClipBoard = action("MenuItem_ImportClipBoard", [this] { ImportClipBoard(); });
  MenuItem_ExportClipBoard = action("MenuItem_ExportClipBoard", [this] { ExportClipBoard(); });

  Menu_File = MenuBar->addMenu(QString());
  Menu_File->setObjectName(QStringLiteral("Menu_File"));
  Menu_File->addActions(
      {Action_CourseNew, Action_CourseOpen, Action_CourseSave, Action_CourseSaveAs, Action_CourseProperties});
  Menu_File->addSeparator();
  Menu_File->addAction(Action_Quit);
  Menu_File->addSeparator();
  for (QAction* item : MenuItem_Recent)
    Menu_File->addAction(item);
  Menu_Module = MenuBar->addMenu(QString());
  Menu_Module->setObjectName(QStringLiteral("Menu_Module"));
  Menu_Module->addActions({Action_ModuleNew, Action_ModuleRename, Action_ModuleClone, Action_ModuleDelete});
  Menu_Lesson = MenuBar->addMenu(QString());
  Menu_Lesson->setObjectName(QStringLiteral("Menu_Lesson"));
  Menu_Lesson->addActions({Action_LessonNew, Action_LessonClone, Action_LessonDelete});
  Menu_Tools = MenuBar->addMenu(QString());
  Menu_Tools->setObjectName(QStringLiteral("Menu_Tools"));
  Menu_Tools->addActions({MenuItem_ImportLessons, MenuItem_CoursePlanReport});
  Menu_Tools->addSeparator();
  Menu_Tools->addActions({MenuItem_ImportClipBoard, MenuItem_ExportClipBoard});

  // The list's context menu reuses the same lesson and module actions, so it shows the same
  // enabled state as the menus.
  PopupMenu_LessonList = new QMenu(this);
  PopupMenu_LessonList->setObjectName(QStringLiteral("PopupMenu_LessonList"));
  PopupMenu_LessonList->addActions({Action_LessonNew, Action_LessonClone, Action_LessonDelete});
  PopupMenu_LessonList->addSeparator();
  PopupMenu_LessonList->addActions({Action_ModuleNew, Action_ModuleRename, Action_ModuleClone, Action_ModuleDelete});
}

// Builds two groups of five tool buttons, each bound to one action, with a caption label above
// each group, then the clickable course title and description and the help button. Buttons are 34
// wide at 33-pixel steps, so neighbours share one pixel of border: the lesson group covers x 10 to
// 176, the module group 195 to 361.
void tCourseEditorForm::BuildTopBar()
{
  Rectangle_Topbar = new tFillRect(Layout_Main, 0xFF2A3B55);
  Rectangle_Topbar->setObjectName(QStringLiteral("Rectangle_Topbar"));
  Label_LessonButtons = MakeLabel(Rectangle_Topbar, "Label_LessonButtons", 8, "#DCDCDC");
  Label_ModuleButtons = MakeLabel(Rectangle_Topbar, "Label_ModuleButtons", 8, "#DCDCDC");
  tSkinBtnHost* host = &GetDataModuleStyling().SkinBtnHost_ToolButton;
  // Symbol i goes with action i of both action arrays: plus for new, then clone, bin for delete,
  // then up and down.
  const std::array<tVectorSymbolID, 5> symbols{tVectorSymbolID::vsPlus, tVectorSymbolID::vsClone,
                                               tVectorSymbolID::vsBin, tVectorSymbolID::vsArrowUp,
                                               tVectorSymbolID::vsArrowDown};
  const std::array<QAction*, 5> lessonActions{Action_LessonNew, Action_LessonClone, Action_LessonDelete,
                                              Action_LessonUp, Action_LessonDown};
  const std::array<QAction*, 5> moduleActions{Action_ModuleNew, Action_ModuleClone, Action_ModuleDelete,
                                              Action_ModuleUp, Action_ModuleDown};
  auto makeGroup = [&](std::array<tCtrlSkinBtnIcon*, 5>& aButtons, const std::array<QAction*, 5>& aActions,
                       const char* aPrefix, int aLeft) {
    for (size_t i = 0; i < 5; ++i) {
      auto* button = new tCtrlSkinBtnIcon(Rectangle_Topbar);
      button->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(aPrefix)).arg(i));
      button->SetSkinBtnHost(host);
      button->SetVectorSymbolID(symbols[i]);
      button->SetVectorSymbolScale(0.8);
      // The bin stands on its reference point (24 high above it at scale 1): lowered by half its
      // height it sits in the middle of the button instead of running over its top edge.
      if (symbols[i] == tVectorSymbolID::vsBin)
        button->SetVectorSymbolOffsetY(10);
      // Button 0 gets the left end, button 4 the right end and the three between them the middle
      // shape, so each group draws as one joined strip.
      button->SetButtonPosInGroup(i == 0   ? tButtonPosInGroup::pigLeft
                                  : i == 4 ? tButtonPosInGroup::pigRight
                                           : tButtonPosInGroup::pigMiddleHoriz);
      button->SetActionTextLinksToHint(true);
      button->SetAction(aActions[i]);
      button->setGeometry(aLeft + int(i) * 33, 18, 34, 28);
      aButtons[i] = button;
    }
  };
  makeGroup(SkinButton_Lesson, lessonActions, "SkinButton_Lesson", 10);
  makeGroup(SkinButton_Module, moduleActions, "SkinButton_Module", 195);
  // The captions stand above their groups (y 1, 16 high, with the buttons starting at y 18) and
  // span 170 pixels, close to the width of the five buttons.
  Label_LessonButtons->setGeometry(10, 1, 170, 16);
  Label_ModuleButtons->setGeometry(195, 1, 170, 16);

  // The title and description show a pointing cursor and pass their clicks to the event filter,
  // which opens the course properties.
  Label_CourseTitle = MakeLabel(Rectangle_Topbar, "Label_CourseTitle", 19, "#FFFFFF");
  Label_CourseTitle->setCursor(Qt::PointingHandCursor);
  Label_CourseTitle->installEventFilter(this);
  Label_CourseDescription = MakeLabel(Rectangle_Topbar, "Label_CourseDescription", 9, "#DCDCDC");
  Label_CourseDescription->setCursor(Qt::PointingHandCursor);
  Label_CourseDescription->installEventFilter(this);

  SkinButton_Help = new tCtrlSkinBtnIcon(Rectangle_Topbar);
  SkinButton_Help->setObjectName(QStringLiteral("SkinButton_Help"));
  SkinButton_Help->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_Transparent);
  SkinButton_Help->SetVectorSymbolID(tVectorSymbolID::vsCircleQuestionMark);
  SkinButton_Help->OnClick = [this] { ShowHelp(); };
}

// Builds the left column: a 29-pixel strip with the course activity choice, hidden in FormCreate,
// above the list of module and lesson rows, which takes the rest of the height.
void tCourseEditorForm::BuildLists()
{
  Layout_LessonList = new QWidget(Layout_Main);
  Layout_LessonList->setObjectName(QStringLiteral("Layout_LessonList"));
  auto* layout = new QVBoxLayout(Layout_LessonList);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Rectangle_CourseActivity = new tFillRect(Layout_LessonList, 0xFFE8E8E8);
  Rectangle_CourseActivity->setObjectName(QStringLiteral("Rectangle_CourseActivity"));
  Rectangle_CourseActivity->setFixedHeight(29);
  auto* activityLayout = new QHBoxLayout(Rectangle_CourseActivity);
  activityLayout->setContentsMargins(4, 2, 4, 2);
  ComboBox_CourseActivity = new QComboBox(Rectangle_CourseActivity);
  ComboBox_CourseActivity->setObjectName(QStringLiteral("ComboBox_CourseActivity"));
  ComboBox_CourseActivity->setMaxVisibleItems(20);
  activityLayout->addWidget(ComboBox_CourseActivity);
  // Changes of the course activity choice go to ComboBox_CourseActivityChange.
  connect(ComboBox_CourseActivity, &QComboBox::currentIndexChanged, this, [this] { ComboBox_CourseActivityChange(); });
  layout->addWidget(Rectangle_CourseActivity);

  ListBox_LessonList = new TListBox(Layout_LessonList);
  ListBox_LessonList->setObjectName(QStringLiteral("ListBox_LessonList"));
  // The pale selection colour is what marks a selected row, since the rows turn hover off.
  ListBox_LessonList->setStyleSheet(QStringLiteral("QListWidget { background: #FFFFFF; border: none; }"
                                                   "QListWidget::item:selected { background: #E3ECF8; }"));
  // Right clicks open the shared context menu at the click point, mapped from list coordinates to
  // the screen.
  ListBox_LessonList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListBox_LessonList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPoint) { PopupMenu_LessonList->popup(ListBox_LessonList->mapToGlobal(aPoint)); });
  ListBox_LessonList->OnChange = [this](tSender) { ListBox_LessonListChange(); };
  // Mouse presses land on the scroll area's viewport, so the viewport is filtered for clicks,
  // while the list itself is filtered for keys and resizes.
  ListBox_LessonList->viewport()->installEventFilter(this);
  ListBox_LessonList->installEventFilter(this);
  layout->addWidget(ListBox_LessonList, 1);

  // The hint lives on the viewport, above the rows, and lets mouse events pass through, so clicks
  // still reach the list. It is shown only while the list has no rows.
  Label_LessonListHint = MakeLabel(ListBox_LessonList->viewport(), "Label_LessonListHint", 13, "#6A6A6A");
  Label_LessonListHint->setWordWrap(true);
  Label_LessonListHint->setAlignment(Qt::AlignCenter);
  Label_LessonListHint->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Builds the right-hand side. A vertical divider at its left edge drags the split. Below it is a
// top panel with a heading, the lesson's properties and a horizontal divider, then a second
// heading with the lesson's activity choice. Under that, the exercise setup host and the
// instructions share one place.
void tCourseEditorForm::BuildContent()
{
  Rectangle_Content = new tFillRect(Layout_Main, 0xFFF4F4F4);
  Rectangle_Content->setObjectName(QStringLiteral("Rectangle_Content"));
  // Both dividers send their mouse events to the event filter, which hands press, move and release
  // to DividerMouse.
  Rectangle_Divider = new tFillRect(Rectangle_Content, 0xFFB8C2D0);
  Rectangle_Divider->setObjectName(QStringLiteral("Rectangle_Divider"));
  Rectangle_Divider->setCursor(Qt::SplitHCursor);
  Rectangle_Divider->installEventFilter(this);

  Layout_TopPanel = new QWidget(Rectangle_Content);
  Layout_TopPanel->setObjectName(QStringLiteral("Layout_TopPanel"));
  Label_TopHeader = MakeLabel(Layout_TopPanel, "Label_TopHeader", 12, "#FFFFFF");
  // Appended after MakeLabel's sheet, so this background replaces the transparent one and the
  // heading gets a dark bar with left padding.
  Label_TopHeader->setStyleSheet(Label_TopHeader->styleSheet() +
                                 QStringLiteral("background: #4F5E76; padding-left: 8px;"));
  Layout_LessonProperties = new QWidget(Layout_TopPanel);
  Layout_LessonProperties->setObjectName(QStringLiteral("Layout_LessonProperties"));
  Rectangle_DividerHoriz = new tFillRect(Layout_TopPanel, 0xFFB8C2D0);
  Rectangle_DividerHoriz->setObjectName(QStringLiteral("Rectangle_DividerHoriz"));
  Rectangle_DividerHoriz->setCursor(Qt::SplitVCursor);
  Rectangle_DividerHoriz->installEventFilter(this);

  Label_BottomHeader = MakeLabel(Rectangle_Content, "Label_BottomHeader", 12, "#FFFFFF");
  Label_BottomHeader->setStyleSheet(Label_BottomHeader->styleSheet() +
                                    QStringLiteral("background: #4F5E76; padding-left: 8px;"));
  ComboBox_LessonActivity = new tCtrlComboBox(Rectangle_Content);
  ComboBox_LessonActivity->setObjectName(QStringLiteral("ComboBox_LessonActivity"));
  ComboBox_LessonActivity->SetIsFramed(true);
  // Fires only while SetAllowFireOnChanged is true. FillLessonActivityCombo and EditLessonItem
  // switch it off around their own changes, so those are not taken as user choices.
  ComboBox_LessonActivity->OnChanged = [this](tSender) { ComboBox_LessonActivityChange(); };

  Rectangle_ExSetup = new QWidget(Rectangle_Content);
  Rectangle_ExSetup->setObjectName(QStringLiteral("Rectangle_ExSetup"));
  // The exercise setup screen is dark: the dark screens' scroll bars, not the window's light ones
  // (whose handle margin would narrow their handle to a sliver).
  Rectangle_ExSetup->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("scrollbarstyle")) +
                                   QStringLiteral("QScrollBar::handle { margin: 0px; }"));
  // Resizes of the host are passed on to the exercise setup through
  // ExSetupHost::ParentPositionChanged.
  Rectangle_ExSetup->installEventFilter(this);

  Layout_Instructions = new QWidget(Rectangle_Content);
  Layout_Instructions->setObjectName(QStringLiteral("Layout_Instructions"));
  Text_Instructions = MakeLabel(Layout_Instructions, "Text_Instructions", 30, "#D2670F");
  // Replaces the sheet MakeLabel set, so the size is 30 pixels rather than 30 points.
  Text_Instructions->setStyleSheet(QStringLiteral("color: #D2670F; background: transparent; font-size: 30px;"));
  Text_Instructions->setWordWrap(true);
  Text_Instructions->setAlignment(Qt::AlignRight | Qt::AlignTop);
  // Holds the arrow picture loaded in FormCreate. LayoutClient sizes it and UpdateArrowPicture
  // draws it.
  Image_Arrow = new QLabel(Layout_Instructions);
  Image_Arrow->setObjectName(QStringLiteral("Image_Arrow"));
}

// Finishes construction once every widget exists: shortcuts, the view model and column sets, the
// language and GUI listeners, the starting state and the help topics, then a first layout.
void tCourseEditorForm::FormCreate()
{
  // 1. Shortcuts: lesson and module commands share keys, only one of each pair is enabled.
  const tShiftState ctrl{tShiftFlag::ssCtrl};
  const tShiftState ctrlShift{tShiftFlag::ssCtrl, tShiftFlag::ssShift};
  // The keys set here are Ctrl+Insert, Ctrl+Delete and Ctrl+Backspace, Ctrl+Up and Ctrl+Down,
  // Ctrl+O, Ctrl+S and Ctrl+Shift+S. Delete, Up and Down are each set on both a lesson and a
  // module action.
  AddShortCuts(Action_LessonNew, {OSMakeShortCut(vkInsert, ctrl)});
  AddShortCuts(Action_LessonDelete, {OSMakeShortCut(vkDelete, ctrl), OSMakeShortCut(vkBack, ctrl)});
  AddShortCuts(Action_LessonUp, {OSMakeShortCut(vkUp, ctrl)});
  AddShortCuts(Action_ModuleUp, {OSMakeShortCut(vkUp, ctrl)});
  AddShortCuts(Action_LessonDown, {OSMakeShortCut(vkDown, ctrl)});
  AddShortCuts(Action_ModuleDown, {OSMakeShortCut(vkDown, ctrl)});
  AddShortCuts(Action_ModuleDelete, {OSMakeShortCut(vkDelete, ctrl), OSMakeShortCut(vkBack, ctrl)});
  AddShortCuts(Action_CourseOpen, {OSMakeShortCut('O', ctrl)});
  AddShortCuts(Action_CourseSave, {OSMakeShortCut('S', ctrl)});
  AddShortCuts(Action_CourseSaveAs, {OSMakeShortCut('S', ctrlShift)});
  // actions() lists the actions the BuildMenus helper added to the form. Window scope makes their
  // shortcuts work anywhere in this window.
  for (QAction* a : actions())
    a->setShortcutContext(Qt::WindowShortcut);

  // 2. The view model and the column sets.
  fVMCourseEditor = std::make_unique<tVMCourseEditor>();
  // Column widths are {20, 100} for module rows and {30, 100} for lesson rows, each set with its
  // row height. The rows keep raw pointers to these sets, which is why the destructor clears the
  // list before resetting them.
  fModuleColumns = std::make_unique<tListBoxColumns>(std::vector<int>{20, 100}, tListBoxItemModule::cHeight, 1, false);
  fLessonColumns = std::make_unique<tListBoxColumns>(std::vector<int>{30, 100}, tListBoxItemLesson::cHeight, 1, false);
  // In both sets the last column takes the remaining width, and rows are separated by a light grey
  // line.
  for (tListBoxColumns* columns : {fModuleColumns.get(), fLessonColumns.get()}) {
    columns->SetLastColumnFloats(true);
    columns->SetRowSeperatorColor(0xFFDDDDDD);
  }

  // 3. Listeners.
  gProgStr.AddNotifyMeOnLoad(this, &tCourseEditorForm::LanguageChanged, QStringLiteral("tCourseEditorForm.FormCreate"));
  // AddNotifyMeOnLoad above registers for later language loads; this direct call fills every text
  // now.
  LanguageChanged(this);
  tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tCourseEditorForm::GUINotify),
                             QStringLiteral("tCourseEditorForm.FormCreate"));

  // 4. State.
  fIsUpdating = false;
  QImage arrow;
  // Without the resource the picture stays null. LayoutClient then gives the arrow zero width, and
  // UpdateArrowPicture returns at once.
  if (OSLoadBitmapFromResource(arrow, QStringLiteral("Arrow_Curve_Orange")))
    // The picture points down; here it points up at the activity choice above it.
    fArrowPicture = arrow.mirrored(false, true);
  Rectangle_CourseActivity->hide();
  Rectangle_PopUp->hide();
  fDividerTag = -1;
  fDividerHorizTag = -1;
  fFormWidth = -1;
  fFormPositionX = -1;
  // No pop-up is open. FormCloseQuery expects this to be null whenever the overlay is hidden and
  // not hiding.
  fPopUpWindowShown = nullptr;

  // 5. Help topics.
  tHelpTopics::Add(ListBox_LessonList, 6810, 50, 50, tReferencePoint::rpsTopLeft);
  // The list above and the course title are registered as help hint anchors, placed from their top
  // left corners.
  tHelpTopics::Add(Label_CourseTitle, 6812, 50, 25, tReferencePoint::rpsTopLeft);
  // Lays out the widgets at once, so they have a geometry before the constructor sizes the window.
  LayoutClient();
}

// Sets every visible text from gProgStr; it runs at creation and after each language load. The
// module and lesson menus share their text with the captions over the matching button groups, and
// three commands get a trailing "...". The activity list is rebuilt at the end, since its entries
// are exercise titles in the current language.
void tCourseEditorForm::LanguageChanged(tSender)
{
  setWindowTitle(gProgStr.Lines(17));
  Menu_File->setTitle(WithoutAmp(gProgStr.Lines(4)));
  Menu_Tools->setTitle(WithoutAmp(gProgStr.Lines(70)));
  Menu_Module->setTitle(gProgStr.Lines(4307));
  Label_ModuleButtons->setText(gProgStr.Lines(4307));
  Menu_Lesson->setTitle(gProgStr.Lines(6112));
  Label_LessonButtons->setText(gProgStr.Lines(6112));
  const QString more = QStringLiteral("...");
  Action_CourseNew->setText(gProgStr.Lines(6100));
  Action_CourseOpen->setText(gProgStr.Lines(6102) + more);
  Action_CourseSave->setText(gProgStr.Lines(6104));
  Action_CourseSaveAs->setText(gProgStr.Lines(6105) + more);
  Action_CourseProperties->setText(gProgStr.Lines(6108) + more);
  Action_Quit->setText(gProgStr.Lines(25));
  Action_ModuleNew->setText(gProgStr.Lines(6141));
  Action_ModuleRename->setText(gProgStr.Lines(6145));
  Action_ModuleClone->setText(gProgStr.Lines(6143));
  Action_ModuleDelete->setText(gProgStr.Lines(6142));
  Action_ModuleUp->setText(gProgStr.Lines(6124));
  Action_ModuleDown->setText(gProgStr.Lines(6125));
  Action_LessonNew->setText(gProgStr.Lines(6116));
  Action_LessonClone->setText(gProgStr.Lines(6119));
  Action_LessonDelete->setText(gProgStr.Lines(6118));
  Action_LessonUp->setText(gProgStr.Lines(6126));
  Action_LessonDown->setText(gProgStr.Lines(6127));
  MenuItem_CoursePlanReport->setText(gProgStr.Lines(6170));
  MenuItem_ExportClipBoard->setText(gProgStr.Lines(6160));
  MenuItem_ImportClipBoard->setText(gProgStr.Lines(6161));
  MenuItem_ImportLessons->setText(gProgStr.Lines(6180));
  Label_TopHeader->setText(gProgStr.Lines(6120));
  Label_BottomHeader->setText(gProgStr.Lines(44));
  Label_LessonListHint->setText(gProgStr.Lines(6128));
  Text_Instructions->setText(gProgStr.Lines(6238));
  FillLessonActivityCombo();
}

// Rebuilds the lesson activity list without firing change events. Entry 0 of cExerciseDisplayOrder
// is skipped, so combo position = display position − 1, the mapping EditLessonItem uses. Each
// entry's ID is the exercise's ordinal, which GetSelectedID returns.
void tCourseEditorForm::FillLessonActivityCombo()
{
  ComboBox_LessonActivity->SetAllowFireOnChanged(false);
  const int previous = ComboBox_LessonActivity->ItemIndex();
  ComboBox_LessonActivity->Clear();
  for (size_t i = 1; i < cExerciseDisplayOrder.size(); ++i)
    ComboBox_LessonActivity->AddItem(gProgStr.ExerciseTitle(cExerciseDisplayOrder[i]),
                                     int(Ord(cExerciseDisplayOrder[i])));
  // The previous position is restored only if it still exists. A previous −1 (empty list), or a
  // position beyond the new count, is not restored.
  if (previous >= 0 && previous < ComboBox_LessonActivity->ItemCount())
    ComboBox_LessonActivity->SetItemIndex(previous);
  ComboBox_LessonActivity->SetAllowFireOnChanged(true);
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void tCourseEditorForm::PrepareToShow(tShowWindowAction aShowWindowAction, tCustomExSetupPresets* aExSetupPresets)
{
  // Runs before each modal show. The window callback and the presets are stored first, because
  // ShowWindowAction only warns and returns without the callback. Then the editor is announced,
  // the recent files refreshed, the lesson and module commands disabled and the lesson in edit
  // cleared. The top panel's split goes back to 40 % of the body height, and a new course starts.
  fShowWindowAction = std::move(aShowWindowAction);
  fExSetupPresets = aExSetupPresets;
  ShowWindowAction(this, tWindowShowing::wsWorkbookEditor, true, tWindowShowingAction::wsaNone, nullptr);
  UpdateRecentFilesMenu();
  EnableActions(false, false);
  EditLessonItem(nullptr);
  fTopPanelShare = 0.4;
  LayoutClient();
  NewCourse();
}

// Passes window changes to the owner's callback, with one turn: hiding the workbook import window
// becomes showing the editor again, so (wsWorkbookImport, false) arrives as (wsWorkbookEditor,
// true).
void tCourseEditorForm::ShowWindowAction(tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                                         tNotifyEvent aEvent)
{
  if (!fShowWindowAction) {
    kvWarnInternal(QStringLiteral("tCourseEditorForm.ShowWindowAction: ShowWindowAction not assigned"));
    return;
  }
  if (aWindow == tWindowShowing::wsWorkbookImport && !aShow) {
    aWindow = tWindowShowing::wsWorkbookEditor;
    aShow = true;
  }
  fShowWindowAction(this, aWindow, aShow, aAction, std::move(aEvent));
}

// Only hides the program asks for, such as the one at the end of exec, report the editor closed.
// Hides caused by the window system are spontaneous and do not.
void tCourseEditorForm::hideEvent(QHideEvent* aEvent)
{
  QDialog::hideEvent(aEvent);
  if (fShowWindowAction && !aEvent->spontaneous())
    ShowWindowAction(this, tWindowShowing::wsWorkbookEditor, false, tWindowShowingAction::wsaNone, nullptr);
}

// FormResize runs once the window is shown at its real size. The unique connection keeps repeated
// shows from connecting the screen change twice.
void tCourseEditorForm::showEvent(QShowEvent* aEvent)
{
  QDialog::showEvent(aEvent);
  FormResize();
  // On a screen of another scale the arrow is made again for it.
  if (QWindow* window = windowHandle())
    connect(window, &QWindow::screenChanged, this, &tCourseEditorForm::UpdateArrowPicture, Qt::UniqueConnection);
}

// Escape and other rejects go through close, so closeEvent asks FormCloseQuery before the dialog
// ends instead of rejecting at once.
void tCourseEditorForm::reject()
{
  close();
}

// An accepted close ends the modal loop of CreateShow with Rejected. An ignored one keeps the
// editor open, for example when CheckSaveCourse declines.
void tCourseEditorForm::closeEvent(QCloseEvent* aEvent)
{
  if (FormCloseQuery()) {
    aEvent->accept();
    QDialog::done(QDialog::Rejected);
  } else {
    aEvent->ignore();
  }
}

// Before the save question, an open or still-hiding pop-up is closed at once. Its animation is
// stopped, and whichever of the course properties or the lesson selector fPopUpWindowShown names
// is hidden through its ShowHide call with both flags false. If the course may close, the view
// model starts a new course and the setup's changed flag is cleared, so the next show begins
// afresh.
bool tCourseEditorForm::FormCloseQuery()
{
  if (!Rectangle_PopUp->isHidden() || fPopUpHiding) {
    FloatAnimation_PopUp->stop();
    fPopUpHiding = false;
    if (!fPopUpWindowShown)
      kvAssert(false, QStringLiteral("tCourseEditorForm.FormCloseQuery: fPopUpWindowShown not assigned"));
    else if (fPopUpWindowShown == tCoursePropertiesFrame::Instance())
      CoursePropertiesShowHide(fPopUpWindowShown, false, false);
    else
      LessonSelectorShowHide(fPopUpWindowShown, false, false);
  } else if (fPopUpWindowShown) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.FormCloseQuery: fPopUpWindowShown<>nil"));
  }
  const bool canClose = CheckSaveCourse();
  if (canClose) {
    fVMCourseEditor->NewCourse();
    ExSetupHost::ClearSettingChanged(Rectangle_ExSetup);
  }
  return canClose;
}

// ---------------------------------------------------------------------------------------------
// Layout

void tCourseEditorForm::LayoutClient()
{
  // Places every widget by hand from Layout_Main's size; it reruns on resizes, a lesson change and
  // a change of the properties' least height. The top bar spans the width. The title starts at x
  // 385, right of the module buttons, and leaves 54 pixels for the help button, so at w 1200 it is
  // 761 wide.
  const int w = Layout_Main->width();
  const int h = Layout_Main->height();
  Rectangle_Topbar->setGeometry(0, 0, w, cTopBarHeight);
  SkinButton_Help->setGeometry(w - 46, 6, 38, 38);
  const int titleLeft = 385;
  Label_CourseTitle->setGeometry(titleLeft, 0, std::max(0, w - titleLeft - 54), 30);
  Label_CourseDescription->setGeometry(titleLeft, 29, std::max(0, w - titleLeft - 54), 19);

  // Clamped so that a client lower than the top bar gives zero height, not a negative one.
  const int bodyH = std::max(0, h - cTopBarHeight);
  // A client narrower than the content (before the window is shown) leaves the width as it is.
  const int contentW = std::clamp(fContentWidth, 0, std::max(0, w));
  // The list takes what the content leaves: w 1000 and fContentWidth 700 give a 300-wide list,
  // while w 500 gives content 500 and a list of 0.
  const int listW = w - contentW;
  Layout_LessonList->setGeometry(0, cTopBarHeight, listW, bodyH);
  Rectangle_Content->setGeometry(listW, cTopBarHeight, contentW, bodyH);
  Rectangle_Divider->setGeometry(0, 0, cDividerWidth, bodyH);

  // The content's width less the vertical divider, shared by all the panels to its right.
  const int innerW = std::max(0, contentW - cDividerWidth);
  // The top panel takes its share of the height, and no less than the lesson's properties need
  // to show the rows of their chosen group whole, without scrolling (below its heading, above
  // the divider), as far as the exercise setup below keeps its least height; a window too low
  // for both leaves the lists to scroll.
  const tLessonPropertiesFrame* panel = tLessonPropertiesFrame::Instance();
  // With a lesson in edit, the panel's own least height is used; otherwise the height of two rows,
  // so an empty editor keeps the same split.
  const int leastLesson = panel != nullptr && fLessonItemInEdit != nullptr
                              ? panel->LeastHeight()
                              : tLessonPropertiesFrame::LeastHeightOfTwoRows();
  // The properties' wish (heading, least height and the 5-pixel divider) is cut back to what
  // leaves the exercise setup its least height below the second heading. It is never cut below the
  // two-row height.
  const int leastTopH = std::min(cHeaderHeight + leastLesson + 5,
                                 std::max(cHeaderHeight + tLessonPropertiesFrame::LeastHeightOfTwoRows() + 5,
                                          bodyH - cHeaderHeight - cExSetupLeastHeight));
  // The top panel takes the larger of its share and that least height, then is capped so the
  // second heading stays inside. bodyH 600 and share 0.4 give 240; a least height of 300 makes it
  // 300; a cap below that wins.
  const int topH =
      std::clamp(std::max(int(std::lround(bodyH * fTopPanelShare)), leastTopH), 0, std::max(0, bodyH - cHeaderHeight));
  Layout_TopPanel->setGeometry(cDividerWidth, 0, innerW, topH);
  Label_TopHeader->setGeometry(0, 0, innerW, cHeaderHeight);
  // The properties fill the panel between its heading and the 5-pixel divider at its bottom.
  Layout_LessonProperties->setGeometry(0, cHeaderHeight, innerW, std::max(0, topH - cHeaderHeight - 5));
  Rectangle_DividerHoriz->setGeometry(0, std::max(0, topH - 5), innerW, 5);
  Label_BottomHeader->setGeometry(cDividerWidth, topH, innerW, cHeaderHeight);
  // The activity choice sits right-aligned in the second heading: 260 wide, 5 pixels from the
  // right edge, with 4 pixels above and below.
  ComboBox_LessonActivity->setGeometry(cDividerWidth + innerW - 265, topH + 4, 260, cHeaderHeight - 8);
  // The exercise setup and the instructions get the same rectangle; EditLessonItem shows at most
  // one of them.
  const QRect setupRect(cDividerWidth, topH + cHeaderHeight, innerW, std::max(0, bodyH - topH - cHeaderHeight));
  Rectangle_ExSetup->setGeometry(setupRect);
  Layout_Instructions->setGeometry(setupRect);
  // The arrow points from the text up at the activity choice: its tip, the middle of its top
  // edge, below the choice's middle. It is 90 high and as wide as the picture's proportions give.
  const int arrowW = fArrowPicture.isNull()
                         ? 0
                         : int(std::lround(cArrowHeight * double(fArrowPicture.width()) / fArrowPicture.height()));
  // The arrow's width keeps the picture's proportions, so a picture 60 wide and 120 high, drawn 90
  // high, is 45 wide, and no picture gives 0. Its middle stands 115 pixels left of the panel's
  // right edge, 4 pixels below the heading above it, with x kept at 0 or more on narrow panels.
  Image_Arrow->setGeometry(std::max(0, innerW - 115 - arrowW / 2), 4, arrowW, cArrowHeight);
  // Called after the label has its size, since the picture is scaled to exactly that size.
  UpdateArrowPicture();
  Text_Instructions->setGeometry(20, 100, std::max(0, innerW - 60), 120);
  Label_LessonListHint->setGeometry(15, 20, std::max(0, listW - 30), 120);
  // A shown pop-up that is not moving covers the whole client. While it is animating or hidden
  // only its size follows, so the animated position is left alone.
  if (!Rectangle_PopUp->isHidden() && FloatAnimation_PopUp->state() != QAbstractAnimation::Running)
    Rectangle_PopUp->setGeometry(0, 0, w, h);
  else
    Rectangle_PopUp->resize(w, h);
  // Keeps the overlay above every sibling, including widgets made after it.
  Rectangle_PopUp->raise();
}

// Draws the arrow at the label's size times the screen's pixel ratio. A 45×90 label at ratio 2
// gets a 90×180 image marked as ratio 2, so it shows at 45×90 without blur. It returns early when
// the shown pixmap already has that size and ratio, so repeated layouts do not rescale it. The
// aspect ratio is ignored because LayoutClient already gave the label the picture's proportions.
void tCourseEditorForm::UpdateArrowPicture()
{
  if (fArrowPicture.isNull() || Image_Arrow->width() <= 0)
    return;
  // The picture drawn pixel for pixel: made at the label's size times the screen's scale.
  const double ratio = Image_Arrow->devicePixelRatioF();
  const QSize pixels = (QSizeF(Image_Arrow->size()) * ratio).toSize();
  const QPixmap shown = Image_Arrow->pixmap();
  if (!shown.isNull() && shown.size() == pixels && shown.devicePixelRatio() == ratio)
    return;
  QImage picture = fArrowPicture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  picture.setDevicePixelRatio(ratio);
  Image_Arrow->setPixmap(QPixmap::fromImage(picture));
}

// Fits the list's width using both column sets, since module and lesson rows share the list. It
// runs after rows are added or removed and on the list's resizes.
void tCourseEditorForm::UpdateColumnWidths()
{
  tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(ListBox_LessonList, {fModuleColumns.get(), fLessonColumns.get()});
}

// Dispatches by the watched widget. It consumes key presses the list handles, clicks on the course
// title or description, and the dividers' press, move and release. A left press or double click on
// the list's viewport is handled and then passed on, so the list still selects the row; the filter
// runs before the list's own handling.
bool tCourseEditorForm::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  const QEvent::Type type = aEvent->type();
  if (aWatched == Layout_Main && type == QEvent::Resize) {
    FormResize();
  } else if (aWatched == Rectangle_PopUp && type == QEvent::Resize) {
    PlacePopUpPanel();
  } else if (aWatched == Rectangle_ExSetup && type == QEvent::Resize) {
    ExSetupHost::ParentPositionChanged(Rectangle_ExSetup, QRectF(QPointF(0, 0), QSizeF(Rectangle_ExSetup->size())));
  } else if (aWatched == ListBox_LessonList->viewport() &&
             (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
    const auto* e = static_cast<QMouseEvent*>(aEvent);
    if (e->button() == Qt::LeftButton)
      ListBoxMouseDown(e->position(), type == QEvent::MouseButtonDblClick);
  } else if (aWatched == ListBox_LessonList && type == QEvent::Resize) {
    UpdateColumnWidths();
  } else if (aWatched == ListBox_LessonList && type == QEvent::KeyPress) {
    if (ListBoxKeyDown(static_cast<QKeyEvent*>(aEvent)->key()))
      return true;
  } else if ((aWatched == Label_CourseTitle || aWatched == Label_CourseDescription) &&
             type == QEvent::MouseButtonPress) {
    ShowCourseProperties();
    return true;
  } else if (aWatched == Rectangle_Divider || aWatched == Rectangle_DividerHoriz) {
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
      DividerMouse(static_cast<QWidget*>(aWatched), aEvent);
      return true;
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

// ---------------------------------------------------------------------------------------------
// Selection, mouse and keys

void tCourseEditorForm::ListBox_LessonListChange()
{
  // Keeps the edit panels and the commands in line with the selected row. A lesson row is put into
  // edit and enables the lesson commands. Any other selection first writes back and clears the
  // lesson in edit; a module row also records the module as selected for the current activity. At
  // most one of the two command sets is enabled, which keeps the shared shortcuts unambiguous.
  TListBoxItem* selected = ListBox_LessonList->Selected();
  if (auto* lessonRow = qobject_cast<tListBoxItemLesson*>(selected)) {
    EditLessonItem(lessonRow);
    EnableActions(true, false);
    return;
  }
  EditLessonItem(nullptr);
  if (auto* moduleRow = qobject_cast<tListBoxItemModule*>(selected)) {
    fVMCourseEditor->SetSelectedModule(CurrentActivity(), moduleRow->Module()->ModuleIndex());
    EnableActions(false, true);
  } else {
    EnableActions(false, false);
  }
}

// New lesson and new module are not in these lists, so they stay enabled whatever is selected.
void tCourseEditorForm::EnableActions(bool aLesson, bool aModule)
{
  for (QAction* a : {Action_LessonClone, Action_LessonDelete, Action_LessonUp, Action_LessonDown})
    a->setEnabled(aLesson);
  for (QAction* a : {Action_ModuleRename, Action_ModuleClone, Action_ModuleDelete, Action_ModuleUp, Action_ModuleDown})
    a->setEnabled(aModule);
}

// On a module row, a click at x 30 or less on an expandable row toggles it, and a double click
// also asks for a rename. On a lesson row, the lesson in edit is written back before the list
// moves the selection. Always returns false, so the press is never consumed.
bool tCourseEditorForm::ListBoxMouseDown(QPointF aViewportPoint, bool aDoubleClick)
{
  TListBoxItem* row = ListBox_LessonList->ItemByPoint(aViewportPoint);
  if (row == nullptr)
    return false;
  if (auto* moduleRow = qobject_cast<tListBoxItemModule*>(row)) {
    // The module's text only selects; its expand arrow at the left toggles.
    if (aViewportPoint.x() <= 30 && moduleRow->CanExpand()) {
      if (moduleRow->IsExpanded())
        CollapseModuleItem(moduleRow);
      else
        ExpandModuleItem(moduleRow);
    }
    if (aDoubleClick)
      ListBox_ModeItemDblClick();
  } else if (qobject_cast<tListBoxItemLesson*>(row)) {
    CheckSaveLesson();
  }
  return false;
}

// Acts only for a selected module row that has lessons: Enter toggles it, Left collapses and Right
// expands. These three keys are consumed even when nothing changes, such as Left on a collapsed
// row, so the list does not move on. Other keys, and any key with a lesson row selected, pass to
// the list.
bool tCourseEditorForm::ListBoxKeyDown(int aKey)
{
  auto* moduleRow = qobject_cast<tListBoxItemModule*>(ListBox_LessonList->Selected());
  if (moduleRow == nullptr || !moduleRow->CanExpand())
    return false;
  if (aKey == Qt::Key_Return || aKey == Qt::Key_Enter) {
    if (moduleRow->IsExpanded())
      CollapseModuleItem(moduleRow);
    else
      ExpandModuleItem(moduleRow);
    return true;
  }
  if (aKey == Qt::Key_Left) {
    if (moduleRow->IsExpanded())
      CollapseModuleItem(moduleRow);
    return true;
  }
  if (aKey == Qt::Key_Right) {
    if (!moduleRow->IsExpanded())
      ExpandModuleItem(moduleRow);
    return true;
  }
  return false;
}

// The form may be closed or destroyed before the 300 ms delay ends; the QPointer and the
// visibility test skip the rename then.
void tCourseEditorForm::ListBox_ModeItemDblClick()
{
  // The rename acts on the row selected when it runs.
  QPointer<tCourseEditorForm> form(this);
  tDelayProcThread::Create(300, [form] {
    if (form && form->isVisible())
      form->RenameModule();
  });
}

// ---------------------------------------------------------------------------------------------
// Filling and updating the list

void tCourseEditorForm::FillLessonList()
{
  // The rows go: a lesson still in edit is written back first.
  if (fLessonItemInEdit != nullptr)
    EditLessonItem(nullptr);
  // Rebuilds the list for the current activity with module rows only, all collapsed. The module
  // the view model remembers for that activity is then selected and expanded. A course without a
  // module list for it gives an empty list and shows the hint.
  ListBox_LessonList->BeginUpdate();
  ListBox_LessonList->Clear();
  // Already null after EditLessonItem(nullptr); reset here again because the rows it could point
  // to were just deleted.
  fLessonItemInEdit = nullptr;
  tFileCourse& course = fVMCourseEditor->Course();
  const tExerciseID activity = CurrentActivity();
  course.SetActiveExerciseID(activity);
  tCourseModuleList* list = course.GetActiveModuleList();
  if (list != nullptr)
    for (int i = 0; i < list->Count(); ++i)
      AddModuleItem(list->Items(i));
  ListBox_LessonList->EndUpdate();
  const int selected = fVMCourseEditor->GetSelectedModule(activity);
  if (auto* row = FindModuleItem(selected)) {
    ListBox_LessonList->SetItemIndex(row->Index());
    if (row->CanExpand())
      ExpandModuleItem(row);
  }
  UpdateColumnWidths();
  Label_LessonListHint->setVisible(ListBox_LessonList->Count() == 0);
}

// Created with the list as owner, the row is appended at the end, unlike rows built with a null
// owner and placed with InsertItem.
tListBoxItemModule* tCourseEditorForm::AddModuleItem(tCourseModule* aModule)
{
  return new tListBoxItemModule(ListBox_LessonList, fModuleColumns.get(), aModule,
                                fVMCourseEditor->Course().Header().HasOption(0));
}

// Inserts one lesson row per lesson, in module order, directly below the module row in a single
// call. A module row at 4 with three lessons puts them at 5, 6 and 7.
void tCourseEditorForm::ExpandModuleItem(tListBoxItemModule* aRow)
{
  // An expanded row already shows its lessons: a second expand would list them twice.
  if (aRow->IsExpanded())
    return;
  tCourseModule* module = aRow->Module();
  std::vector<TListBoxItem*> lessons;
  for (int i = 0; i < module->Count(); ++i)
    lessons.push_back(new tListBoxItemLesson(nullptr, fLessonColumns.get(), module->Items(i)));
  ListBox_LessonList->InsertItems(aRow->Index() + 1, lessons);
  aRow->SetIsExpanded(true);
  aRow->update();
  UpdateColumnWidths();
}

// Removes the lesson rows (and column header rows) directly below the module, stopping at the next
// module row. A module at 2 with lessons at 3 to 5 and a module at 6 ends the scan at 6 and
// removes three rows from 3. A lesson in edit among them is written back and cleared before its
// row is deleted. The selection is cleared first and moved to the module row at the end.
void tCourseEditorForm::CollapseModuleItem(tListBoxItemModule* aRow)
{
  ListBox_LessonList->SetItemIndex(-1);
  const int index = aRow->Index();
  // The lesson rows under the module go in one removal.
  int end = index + 1;
  while (end < ListBox_LessonList->Count()) {
    TListBoxItem* next = ListBox_LessonList->ListItems(end);
    if (!qobject_cast<tListBoxItemLesson*>(next) && !qobject_cast<tColumnHeaderListBoxItem*>(next))
      break;
    if (next == fLessonItemInEdit)
      EditLessonItem(nullptr);
    ++end;
  }
  ListBox_LessonList->RemoveItems(index + 1, end - index - 1);
  aRow->SetIsExpanded(false);
  aRow->update();
  ListBox_LessonList->SetItemIndex(aRow->Index());
  UpdateColumnWidths();
}

// Refreshes the text of every row after a change that shifts indexes. Module numbers come from
// ModuleIndex and change on insert, delete and move.
void tCourseEditorForm::UpdateListItems()
{
  for (int i = 0; i < ListBox_LessonList->Count(); ++i) {
    TListBoxItem* row = ListBox_LessonList->ListItems(i);
    if (auto* moduleRow = qobject_cast<tListBoxItemModule*>(row))
      moduleRow->UpdateFromModule();
    else if (auto* lessonRow = qobject_cast<tListBoxItemLesson*>(row))
      lessonRow->UpdateFromLesson(true);
  }
}

// With a lesson row selected, both are set, the module being the nearest module row above it,
// which the asserts expect to own the lesson. With a module row selected, only the module is set.
// With nothing selected, both are null.
void tCourseEditorForm::GetSelectedItems(tListBoxItemModule*& aModuleRow, tListBoxItemLesson*& aLessonRow) const
{
  aModuleRow = nullptr;
  aLessonRow = nullptr;
  TListBoxItem* selected = ListBox_LessonList->Selected();
  if (auto* lessonRow = qobject_cast<tListBoxItemLesson*>(selected)) {
    aLessonRow = lessonRow;
    for (int i = lessonRow->Index() - 1; i >= 0; --i)
      if (auto* moduleRow = qobject_cast<tListBoxItemModule*>(ListBox_LessonList->ListItems(i))) {
        aModuleRow = moduleRow;
        break;
      }
    kvAssert(aModuleRow != nullptr,
             QStringLiteral("tCourseEditorForm.GetSelectedItems: No module found above selected lesson"));
    if (aModuleRow != nullptr)
      kvAssert(aModuleRow->Module()->ModuleIndex() == lessonRow->Lesson()->ModuleIndex(),
               QStringLiteral("tCourseEditorForm.GetSelectedItems: SelectedLesson.ModuleID<>ModuleAbove.ModuleID"));
  } else if (auto* moduleRow = qobject_cast<tListBoxItemModule*>(selected)) {
    aModuleRow = moduleRow;
  }
}

// Index of the first module row after aRow, skipping the lessons shown under it. It is −1 for a
// null row or when no module row follows. A new module inserted right after a module and its
// lessons goes there.
int tCourseEditorForm::NextModuleItemIndex(TListBoxItem* aRow) const
{
  if (aRow == nullptr)
    return -1;
  for (int i = aRow->Index() + 1; i < ListBox_LessonList->Count(); ++i)
    if (qobject_cast<tListBoxItemModule*>(ListBox_LessonList->ListItems(i)))
      return i;
  return -1;
}

// A linear search by module index; null when no row shows that module.
tListBoxItemModule* tCourseEditorForm::FindModuleItem(int aModuleIndex) const
{
  for (int i = 0; i < ListBox_LessonList->Count(); ++i)
    if (auto* row = qobject_cast<tListBoxItemModule*>(ListBox_LessonList->ListItems(i)))
      if (row->Module()->ModuleIndex() == aModuleIndex)
        return row;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Module commands

void tCourseEditorForm::AddModule()
{
  // Adds an empty, untitled module after the selected module, or after the module of the selected
  // lesson. With nothing selected, or the last module selected, it is appended. Take rows 0 module
  // A, 1 module B, 2–4 B's lessons and 5 module C: with B selected, next is 5, so the module is
  // inserted in the data at C's index and its row at 5, before C.
  CheckSaveLesson();
  tListBoxItemModule* moduleRow = nullptr;
  tListBoxItemLesson* lessonRow = nullptr;
  GetSelectedItems(moduleRow, lessonRow);
  const int next = NextModuleItemIndex(moduleRow);
  tCourseModuleList* list = fVMCourseEditor->Course().GetActiveModuleList();
  auto module = std::make_unique<tCourseModule>(-1, CurrentActivity(), QString());
  tCourseModule* added = module.get();
  tListBoxItemModule* row = nullptr;
  if (next < 0) {
    list->AddModule(std::move(module));
    row = AddModuleItem(added);
  } else {
    auto* nextRow = qobject_cast<tListBoxItemModule*>(ListBox_LessonList->ListItems(next));
    list->InsertModule(nextRow->Module()->ModuleIndex(), std::move(module));
    row = new tListBoxItemModule(nullptr, fModuleColumns.get(), added, fVMCourseEditor->Course().Header().HasOption(0));
    ListBox_LessonList->InsertItem(next, row);
  }
  ListBox_LessonList->SetItemIndex(row->Index());
  Label_LessonListHint->hide();
  // Renumbers the rows, since the modules after the new one each moved up by one.
  UpdateListItems();
  fVMCourseEditor->SetCourseChanged(true);
}

// Asks for the new title with the current one filled in. The answer can come after the row is
// gone, so the row is held by a QPointer. A cancel, a deleted row or an unchanged title changes
// nothing; only a real rename marks the course changed.
void tCourseEditorForm::RenameModule()
{
  auto* row = qobject_cast<tListBoxItemModule*>(ListBox_LessonList->Selected());
  if (row == nullptr) {
    kvWarnInternal(QStringLiteral("tCourseEditorForm.RenameModule: Selected not tListBoxItemModule"));
    return;
  }
  QPointer<tListBoxItemModule> target(row);
  OSInputQuery(gProgStr.Lines(6145), QString(), row->Module()->Title(),
               [this, target](bool aOk, const QString& aValue) {
                 if (!aOk || !target || aValue == target->Module()->Title())
                   return;
                 target->Module()->SetTitle(aValue);
                 target->UpdateFromModule();
                 fVMCourseEditor->SetCourseChanged(true);
               });
}

// Writes the lesson in edit back first, so the clone carries it. A non-empty title gets a suffix
// in brackets, and an empty title stays empty. The copy goes after the source in the data; its
// collapsed row goes before the next module row, or at the end. The selection stays on the source.
void tCourseEditorForm::CloneModule()
{
  auto* row = qobject_cast<tListBoxItemModule*>(ListBox_LessonList->Selected());
  if (row == nullptr) {
    kvWarnInternal(QStringLiteral("tCourseEditorForm.CloneModule: Selected not tListBoxItemModule"));
    return;
  }
  CheckSaveLesson();
  tCourseModule* source = row->Module();
  std::unique_ptr<tCourseModule> copy = source->Clone();
  if (!copy->Title().isEmpty())
    copy->SetTitle(OSFormat(QStringLiteral("%s (%s)"), {copy->Title(), gProgStr.Lines(2300)}));
  tCourseModule* added = copy.get();
  tCourseModuleList* list = fVMCourseEditor->Course().GetActiveModuleList();
  const int next = NextModuleItemIndex(row);
  list->InsertModule(source->ModuleIndex() + 1, std::move(copy));
  auto* newRow =
      new tListBoxItemModule(nullptr, fModuleColumns.get(), added, fVMCourseEditor->Course().Header().HasOption(0));
  ListBox_LessonList->InsertItem(next < 0 ? ListBox_LessonList->Count() : next, newRow);
  UpdateListItems();
  fVMCourseEditor->SetCourseChanged(true);
}

// An empty module goes without asking; otherwise a confirmation naming its lesson count decides,
// its answer read right after the call. The row is collapsed first, so its lesson rows go and a
// lesson in edit is written back. The row is deleted before the module is removed from the list,
// so no row is left pointing at it.
void tCourseEditorForm::DeleteModule()
{
  auto* row = qobject_cast<tListBoxItemModule*>(ListBox_LessonList->Selected());
  if (row == nullptr) {
    kvWarnInternal(QStringLiteral("tCourseEditorForm.DeleteModule: Selected not tListBoxItemModule"));
    return;
  }
  tCourseModule* module = row->Module();
  bool doDelete = module->Count() == 0;
  if (!doDelete)
    OSMessageDialogSync(tOSMessageType::omtGeneral, OSFormat(gProgStr.Lines(6139), {module->Count()}),
                        gProgStr.Lines(6148), tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo},
                        tMsgDlgType::mtConfirmation,
                        [&doDelete](tModalResult aResult) { doDelete = aResult == mrYes; });
  if (!doDelete)
    return;
  if (row->IsExpanded())
    CollapseModuleItem(row);
  EditLessonItem(nullptr);
  ListBox_LessonList->SetItemIndex(-1);
  delete row;
  fVMCourseEditor->Course().GetActiveModuleList()->RemoveModule(module);
  EnableActions(false, false);
  UpdateListItems();
  Label_LessonListHint->setVisible(ListBox_LessonList->Count() == 0);
  fVMCourseEditor->SetCourseChanged(true);
}

// ---------------------------------------------------------------------------------------------
// Lesson commands

void tCourseEditorForm::AddLesson()
{
  // Creates a lesson for the current activity with the course's permissions applied. With no rows
  // at all, a first module (index 0) is made for it, its row appended and expanded, and the
  // lesson's row, the last one, selected.
  tCourse& course = fVMCourseEditor->Course();
  const tExerciseID activity = CurrentActivity();
  std::unique_ptr<tCourseLesson> lesson = tCourseLesson::CreateForExercise(activity);
  course.UpdateLessonPermissions(*lesson);
  tCourseLesson* added = lesson.get();
  tCourseModuleList* list = course.GetActiveModuleList();
  if (ListBox_LessonList->Count() == 0) {
    kvAssert(list->Count() == 0,
             QStringLiteral("tCourseEditorForm.AddLesson: Course.ModuleList.Count>0 but ListBox_LessonList.Count=0"));
    auto module = std::make_unique<tCourseModule>(0, activity, QString());
    tCourseModule* newModule = module.get();
    list->AddModule(std::move(module));
    newModule->AddLesson(std::move(lesson));
    tListBoxItemModule* row = AddModuleItem(newModule);
    ExpandModuleItem(row);
    ListBox_LessonList->SetItemIndex(ListBox_LessonList->Count() - 1);
  } else {
    CheckSaveLesson();
    tListBoxItemModule* moduleRow = nullptr;
    tListBoxItemLesson* lessonRow = nullptr;
    GetSelectedItems(moduleRow, lessonRow);
    // The lesson goes to the selected module, or to the module of the selected lesson; failing
    // both, to the first expanded module.
    tListBoxItemModule* target = moduleRow;
    if (target == nullptr)
      for (int i = 0; i < ListBox_LessonList->Count() && target == nullptr; ++i)
        if (auto* row = qobject_cast<tListBoxItemModule*>(ListBox_LessonList->ListItems(i)); row && row->IsExpanded())
          target = row;
    if (target != nullptr && target->IsExpanded()) {
      tCourseModule* module = target->Module();
      auto* newRow = new tListBoxItemLesson(nullptr, fLessonColumns.get(), added);
      // The lesson goes after the selected lesson in both the data and the rows, or otherwise at
      // the module's end. A module row at 3 that now has three lessons gets the new row at 3 + 3 =
      // 6, after rows 4 and 5.
      if (lessonRow != nullptr) {
        const int rowIndex = lessonRow->Index() + 1;
        module->InsertLesson(lessonRow->Lesson()->LessonIndex() + 1, std::move(lesson));
        ListBox_LessonList->InsertItem(rowIndex, newRow);
      } else {
        module->AddLesson(std::move(lesson));
        ListBox_LessonList->InsertItem(target->Index() + module->Count(), newRow);
      }
      ListBox_LessonList->SetItemIndex(newRow->Index());
    } else {
      // A collapsed target, or none at all, falls back to the module of the first row. The lesson
      // is added, UpdateFromModule gives a formerly empty module its arrow, the row is expanded
      // and its last lesson row selected.
      if (target == nullptr)
        target = qobject_cast<tListBoxItemModule*>(ListBox_LessonList->ListItems(0));
      kvAssert(target != nullptr, QStringLiteral("tCourseEditorForm.AddLesson: first row not tListBoxItemModule"));
      if (target == nullptr)
        return;
      tCourseModule* module = target->Module();
      module->AddLesson(std::move(lesson));
      target->UpdateFromModule();
      ExpandModuleItem(target);
      ListBox_LessonList->SetItemIndex(target->Index() + module->Count());
    }
    UpdateListItems();
  }
  // There is now at least one row, so the hint goes.
  Label_LessonListHint->hide();
}

// Clones the selected lesson into the same module, right after it. A non-empty title gets a suffix
// in brackets. The new row is inserted after the source row and selected.
void tCourseEditorForm::CloneLesson()
{
  tListBoxItemModule* moduleRow = nullptr;
  tListBoxItemLesson* lessonRow = nullptr;
  GetSelectedItems(moduleRow, lessonRow);
  if (lessonRow == nullptr || moduleRow == nullptr) {
    kvWarnInternal(QStringLiteral("tCourseEditorForm.CloneLesson: Selected not tListBoxItemLesson"));
    return;
  }
  tCourseLesson* source = lessonRow->Lesson();
  std::unique_ptr<tCourseLesson> copy = tCourseLesson::Create(source);
  if (!copy->Title().isEmpty())
    copy->SetTitle(OSFormat(QStringLiteral("%s (%s)"), {copy->Title(), gProgStr.Lines(2300)}));
  tCourseLesson* added = copy.get();
  moduleRow->Module()->InsertLesson(source->LessonIndex() + 1, std::move(copy));
  auto* newRow = new tListBoxItemLesson(nullptr, fLessonColumns.get(), added);
  ListBox_LessonList->InsertItem(lessonRow->Index() + 1, newRow);
  ListBox_LessonList->SetItemIndex(newRow->Index());
  UpdateListItems();
  fVMCourseEditor->SetCourseChanged(true);
}

// Always asks for confirmation, quoting the lesson's numbered title. The lesson in edit is written
// back and cleared before anything is removed. The row is deleted before the lesson leaves its
// module, so no row is left with a pointer to it.
void tCourseEditorForm::DeleteLesson()
{
  tListBoxItemModule* moduleRow = nullptr;
  tListBoxItemLesson* lessonRow = nullptr;
  GetSelectedItems(moduleRow, lessonRow);
  if (lessonRow == nullptr || moduleRow == nullptr) {
    kvWarnInternal(QStringLiteral("tCourseEditorForm.DeleteLesson: Selected not tListBoxItemLesson"));
    return;
  }
  tCourseLesson* lesson = lessonRow->Lesson();
  bool doDelete = false;
  OSMessageDialogSync(tOSMessageType::omtGeneral, gProgStr.Lines(6154),
                      QStringLiteral("\"") + AccidentalSignsForDisplay(lesson->GetNumberedTitle()) +
                          QStringLiteral("\""),
                      tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo}, tMsgDlgType::mtConfirmation,
                      [&doDelete](tModalResult aResult) { doDelete = aResult == mrYes; });
  if (!doDelete)
    return;
  EditLessonItem(nullptr);
  tCourseModule* module = moduleRow->Module();
  if (module->IndexOf(lesson) < 0) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.DeleteLesson: Lesson not found in Module"));
    return;
  }
  ListBox_LessonList->SetItemIndex(-1);
  delete lessonRow;
  module->RemoveLesson(lesson);
  UpdateListItems();
  fVMCourseEditor->SetCourseChanged(true);
}

// With Ctrl held the step is −100. From lesson 5 that gives −95, which MoveSelectedItem turns into
// the end of the previous module.
void tCourseEditorForm::LessonUpClick()
{
  if (!qobject_cast<tListBoxItemLesson*>(ListBox_LessonList->Selected())) {
    kvWarnInternal(QStringLiteral("tCourseEditorForm.MoveLessonUp: Selected not tListBoxItemLesson"));
    return;
  }
  MoveSelectedItem(OSIsCtrlDown() ? -100 : -1);
}

// With Ctrl held the step is +100. From lesson 2 of a 4-lesson module that passes the module's end
// and becomes position 0 of the next module.
void tCourseEditorForm::LessonDownClick()
{
  if (!qobject_cast<tListBoxItemLesson*>(ListBox_LessonList->Selected())) {
    kvWarnInternal(QStringLiteral("tCourseEditorForm.MoveLessonDown: Selected not tListBoxItemLesson"));
    return;
  }
  MoveSelectedItem(OSIsCtrlDown() ? +100 : +1);
}

// A lesson moves within its module and across its edge into the neighbour. One step up from lesson
// 0 of module 2 goes to the end of module 1, at module 1's lesson count; one step down from the
// last lesson goes to position 0 of the next module. Moves past the first or last module do
// nothing. With only a module row selected, the module moves by aOffset within the list's range.
void tCourseEditorForm::MoveSelectedItem(int aOffset)
{
  tListBoxItemModule* moduleRow = nullptr;
  tListBoxItemLesson* lessonRow = nullptr;
  GetSelectedItems(moduleRow, lessonRow);
  tCourseModuleList* list = fVMCourseEditor->Course().GetActiveModuleList();
  if (moduleRow == nullptr || list == nullptr) {
    kvWarnInternal(aOffset < 0 ? QStringLiteral("tCourseEditorForm.MoveModuleUp: Selected not tListBoxItemModule")
                               : QStringLiteral("tCourseEditorForm.MoveModuleDown: Selected not tListBoxItemModule"));
    return;
  }
  const int srcModule = moduleRow->Module()->ModuleIndex();
  if (lessonRow != nullptr) {
    const int srcLesson = lessonRow->Lesson()->LessonIndex();
    int dstLesson = srcLesson + aOffset;
    int dstModule = srcModule;
    if (dstLesson < 0) {
      dstModule = srcModule - 1;
      dstLesson = dstModule >= 0 ? list->Items(dstModule)->Count() : 0;
    } else if (dstLesson >= moduleRow->Module()->Count()) {
      dstModule = srcModule + 1;
      dstLesson = 0;
    }
    if (dstModule < 0 || dstModule >= list->Count())
      return;
    MoveLesson(srcModule, dstModule, srcLesson, dstLesson);
  } else {
    const int dst = srcModule + aOffset;
    if (dst >= 0 && dst < list->Count())
      MoveModule(srcModule, dst);
  }
}

// Both rows are collapsed first, so module rows stand alone. The destination's row index is then
// taken, the data moved, the source row deleted and a new row inserted at that index. With modules
// A, B, C at rows 0–2, moving 0 to 1 deletes row 0 and inserts at 1, giving B, A, C as in the
// data; moving 2 to 1 gives A, C, B. Both rows are expanded again if they were.
void tCourseEditorForm::MoveModule(int aSrc, int aDst)
{
  tListBoxItemModule* srcRow = FindModuleItem(aSrc);
  tListBoxItemModule* dstRow = FindModuleItem(aDst);
  if (srcRow == nullptr || dstRow == nullptr) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.MoveModule: SrcModuleID not found: %1").arg(aSrc));
    return;
  }
  const bool srcExpanded = srcRow->IsExpanded();
  const bool dstExpanded = dstRow->IsExpanded();
  if (srcExpanded)
    CollapseModuleItem(srcRow);
  if (dstExpanded)
    CollapseModuleItem(dstRow);
  const int dstIndex = dstRow->Index();
  tCourseModule* module = srcRow->Module();
  fVMCourseEditor->Course().GetActiveModuleList()->MoveModule(aSrc, aDst);
  ListBox_LessonList->BeginUpdate();
  ListBox_LessonList->SetItemIndex(-1);
  delete srcRow;
  auto* moved =
      new tListBoxItemModule(nullptr, fModuleColumns.get(), module, fVMCourseEditor->Course().Header().HasOption(0));
  ListBox_LessonList->InsertItem(dstIndex, moved);
  ListBox_LessonList->EndUpdate();
  if (dstExpanded)
    ExpandModuleItem(dstRow);
  if (srcExpanded)
    ExpandModuleItem(moved);
  ListBox_LessonList->SetItemIndex(moved->Index());
  UpdateListItems();
  fVMCourseEditor->SetCourseChanged(true);
}

// The lesson's row is found from its module row's index plus the lesson index plus one, so the
// module must be expanded; the asserts check that the row holds that lesson. The lesson in edit is
// written back before rows go, and the moved lesson gets a new row at the place its new position
// gives.
void tCourseEditorForm::MoveLesson(int aSrcModule, int aDstModule, int aSrcLesson, int aDstLesson)
{
  tListBoxItemModule* srcModuleRow = FindModuleItem(aSrcModule);
  if (srcModuleRow == nullptr) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.MoveLesson: SrcModuleID not found: %1").arg(aSrcModule));
    return;
  }
  if (!srcModuleRow->IsExpanded()) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.MoveLesson: lSrcModuleItem not expanded"));
    return;
  }
  auto* srcLessonRow =
      qobject_cast<tListBoxItemLesson*>(ListBox_LessonList->ListItems(srcModuleRow->Index() + aSrcLesson + 1));
  if (srcLessonRow == nullptr) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.MoveLesson: lItem not tListBoxItemLesson: %1").arg(aSrcLesson));
    return;
  }
  if (srcLessonRow->Lesson()->LessonIndex() != aSrcLesson) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.MoveLesson: lSrcLessonItem.Lesson.IndexInModule<>aSrcLessonID"));
    return;
  }
  EditLessonItem(nullptr);
  tCourseLesson* lesson = srcLessonRow->Lesson();
  tCourseModule* srcModule = srcModuleRow->Module();
  ListBox_LessonList->BeginUpdate();
  ListBox_LessonList->SetItemIndex(-1);
  int newIndex = -1;
  if (aSrcModule == aDstModule) {
    // Within one module the row moves by the same distance. A module at 3 with lesson 1 at row 5,
    // moved to position 2, gives 6; after row 5 is deleted, inserting at 6 puts the row at 3 + 2 +
    // 1.
    newIndex = srcLessonRow->Index() + (aDstLesson - aSrcLesson);
    srcModule->MoveLesson(aSrcLesson, aDstLesson);
  } else {
    tListBoxItemModule* dstModuleRow = FindModuleItem(aDstModule);
    if (dstModuleRow == nullptr) {
      ListBox_LessonList->EndUpdate();
      kvAssert(false, QStringLiteral("tCourseEditorForm.MoveLesson: DstModuleID not found: %1").arg(aDstModule));
      return;
    }
    // The destination module is expanded first, so its lesson rows exist to insert among.
    if (!dstModuleRow->IsExpanded())
      ExpandModuleItem(dstModuleRow);
    std::unique_ptr<tCourseLesson> extracted = srcModule->ExtractLesson(lesson);
    dstModuleRow->Module()->InsertLesson(aDstLesson, std::move(extracted));
    // Index of the destination row once the moved row is out of the list.
    newIndex = aSrcModule < aDstModule ? dstModuleRow->Index() + aDstLesson : dstModuleRow->Index() + aDstLesson + 1;
  }
  // The index above assumes this delete. A lesson at row 1 under module 0, moved to position 0 of
  // a module at row 3, gives 3; after the delete that module sits at 2, and row 3 is its first
  // lesson.
  delete srcLessonRow;
  auto* moved = new tListBoxItemLesson(nullptr, fLessonColumns.get(), lesson);
  ListBox_LessonList->InsertItem(newIndex, moved);
  ListBox_LessonList->EndUpdate();
  // The source module may now be empty and so lose its arrow.
  srcModuleRow->UpdateFromModule();
  ListBox_LessonList->SetItemIndex(moved->Index());
  UpdateListItems();
  fVMCourseEditor->SetCourseChanged(true);
}

// ---------------------------------------------------------------------------------------------
// The lesson in edit

void tCourseEditorForm::EditLessonItem(tListBoxItemLesson* aRow)
{
  // Switches the lesson in edit, writing the previous one back first. Edits then go to a copy of
  // the new lesson, which CheckSaveLesson compares and copies back. A lesson with an exercise
  // setup shows the setup host; one without shows the instructions and the arrow. With no lesson,
  // the properties panel is parked, the setup hidden and nothing else shown.
  CheckSaveLesson();
  fLessonCopyInEdit.reset();
  fLessonItemInEdit = aRow;
  const bool hasSetup = aRow != nullptr && aRow->Lesson()->ExSetup() != nullptr;
  Rectangle_ExSetup->setVisible(hasSetup);
  Layout_Instructions->setVisible(aRow != nullptr && !hasSetup);
  Layout_LessonProperties->setVisible(aRow != nullptr);
  ComboBox_LessonActivity->setVisible(aRow != nullptr);
  // The two parts' headings and the divider between them belong to a lesson in edit: without
  // one they would stand over empty panels.
  Label_TopHeader->setVisible(aRow != nullptr);
  Rectangle_DividerHoriz->setVisible(aRow != nullptr);
  Label_BottomHeader->setVisible(aRow != nullptr);
  if (aRow == nullptr) {
    if (tLessonPropertiesFrame* panel = tLessonPropertiesFrame::Instance())
      panel->Park();
    ExSetupHost::Hide(Rectangle_ExSetup);
    return;
  }
  tCourse& course = fVMCourseEditor->Course();
  const tLessonVersion saveVersion = tCourseHeader::GetSaveLessonVersion();
  fLessonCopyInEdit = tCourseLesson::Create(aRow->Lesson());
  // The copy's hidden settings level is the ordinal of the lesson version used for saving; the
  // same version sets the setup's visible settings below.
  fLessonCopyInEdit->SetHiddenSettingsLevel(int(Ord(saveVersion)));
  // Overrides the visibility set above: when the course is organised by exercise, the activity
  // choice is not shown.
  ComboBox_LessonActivity->setVisible(course.GetOrganizeType() != tOrganizeType::ttOrganizeByExercise);
  ComboBox_LessonActivity->SetAllowFireOnChanged(false);
  // The combo position is the display position − 1, since FillLessonActivityCombo skips the first
  // entry. Firing is off, so this is not taken as a choice.
  ComboBox_LessonActivity->SetItemIndex(ExerciseDisplayPosition(fLessonCopyInEdit->GetExerciseID()) - 1);
  ComboBox_LessonActivity->SetAllowFireOnChanged(true);
  fVMCourseEditor->SetSelectedModule(CurrentActivity(), aRow->Lesson()->ModuleIndex());
  if (tExSetupBase* setup = fLessonCopyInEdit->ExSetup()) {
    setup->UpdateVisibleSettings(saveVersion);
    ShowExerciseSetup();
  }
  tCourseModuleList* list = course.GetActiveModuleList();
  tCourseModule* module = nullptr;
  const int moduleIndex = aRow->Lesson()->ModuleIndex();
  // A module index outside the active list gives the panel a null module.
  if (list != nullptr && moduleIndex >= 0 && moduleIndex < list->Count())
    module = list->Items(moduleIndex);
  tLessonPropertiesFrame* panel =
      tLessonPropertiesFrame::CreateShow(Layout_LessonProperties, fLessonCopyInEdit.get(), module);
  // The top panel follows the rows the lesson's properties show.
  panel->OnLeastHeightChanged = [form = QPointer<tCourseEditorForm>(this)] {
    if (form)
      form->LayoutClient();
  };
  LayoutClient();
}

// With no lesson in edit there is nothing to do. Otherwise the panel first writes its fields into
// the copy. The copy then goes back into the course's lesson when the exercise, the setup (its
// type or content, when both have one) or the lesson itself differ; the course is marked changed
// and the row refreshed. This is called before anything that replaces or removes the lesson in
// edit.
void tCourseEditorForm::CheckSaveLesson()
{
  if (fLessonItemInEdit == nullptr)
    return;
  if (!fLessonCopyInEdit) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.CheckSaveLesson: fLessonCopyInEdit not assigned"));
    return;
  }
  tCourseLesson* lesson = fLessonItemInEdit->Lesson();
  const tExSetupBase* courseSetup = lesson->ExSetup();
  const tExSetupBase* copySetup = fLessonCopyInEdit->ExSetup();
  const bool setupChanged =
      courseSetup != nullptr && copySetup != nullptr &&
      (courseSetup->ExerciseSetupType() != copySetup->ExerciseSetupType() || !courseSetup->IsEqual(*copySetup));
  if (tLessonPropertiesFrame* panel = tLessonPropertiesFrame::Instance())
    panel->SaveDataToLesson();
  if (fLessonCopyInEdit->GetExerciseID() != lesson->GetExerciseID() || setupChanged ||
      !lesson->IsEqual(*fLessonCopyInEdit)) {
    fVMCourseEditor->SetCourseChanged(true);
    lesson->Assign(*fLessonCopyInEdit, true);
    fLessonItemInEdit->UpdateFromLesson(true);
  }
}

// Acts only on real choices while a lesson is in edit. A change between exercises whose setup
// types differ needs a confirmation, unless the lesson had no exercise; a change within one setup
// type goes through directly.
void tCourseEditorForm::ComboBox_LessonActivityChange()
{
  if (fIsUpdating || ComboBox_LessonActivity->ItemIndex() < 0)
    return;
  if (fLessonItemInEdit == nullptr) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.ComboBox_LessonActivityChange: fLessonItemInEdit not assigned"));
    return;
  }
  const tExerciseID oldID = fLessonItemInEdit->Lesson()->GetExerciseID();
  const auto newID = tExerciseID(ComboBox_LessonActivity->GetSelectedID());
  // oldID is read from the course's lesson, not from the copy; a lesson still at excNone changes
  // without a question.
  if (oldID != tExerciseID::excNone && ExerciseSetupTypeOf(oldID) != ExerciseSetupTypeOf(newID)) {
    bool yes = false;
    OSMessageDialogSync(tOSMessageType::omtGeneral, gProgStr.Lines(6114), gProgStr.Lines(5090),
                        tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo}, tMsgDlgType::mtConfirmation,
                        [&yes](tModalResult aResult) { yes = aResult == mrYes; });
    if (yes) {
      ExerciseIdChanged(newID);
    } else {
      // The combo box shows the lesson's activity again, whatever row is in edit by then.
      QPointer<tCourseEditorForm> form(this);
      // The form may be gone, or have no lesson in edit, by the time the delay ends; both cases
      // skip the reset.
      tDelayProcThread::Create(50, [form] {
        if (!form || !form->fLessonItemInEdit)
          return;
        form->ComboBox_LessonActivity->SetAllowFireOnChanged(false);
        form->ComboBox_LessonActivity->SetItemIndex(
            ExerciseDisplayPosition(form->fLessonItemInEdit->Lesson()->GetExerciseID()) - 1);
        form->ComboBox_LessonActivity->SetAllowFireOnChanged(true);
      });
    }
    return;
  }
  ExerciseIdChanged(newID);
}

// Applies a new exercise to the copy through the course, then tells the panel whether the lesson
// had none before. It shows the setup for the new exercise and hides the instructions, then writes
// the copy back at once so the course counts as changed.
void tCourseEditorForm::ExerciseIdChanged(tExerciseID aExerciseID)
{
  TListBoxItem* selected = ListBox_LessonList->Selected();
  if (selected == nullptr) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.ExerciseIdChanged: Selected not assigned"));
    return;
  }
  if (!qobject_cast<tListBoxItemLesson*>(selected)) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.ExerciseIdChanged: Selected not tListBoxItemLesson"));
    return;
  }
  if (!fLessonCopyInEdit) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.ExerciseIdChanged: fLessonCopyInEdit not assigned"));
    return;
  }
  const tExerciseID oldID = fLessonCopyInEdit->GetExerciseID();
  if (oldID == aExerciseID)
    return;
  fVMCourseEditor->Course().SetLessonExerciseID(*fLessonCopyInEdit, aExerciseID);
  if (tLessonPropertiesFrame* panel = tLessonPropertiesFrame::Instance())
    panel->ExerciseIDChanged(oldID == tExerciseID::excNone);
  ShowExerciseSetup();
  Layout_Instructions->hide();
  CheckSaveLesson();
}

// Shows the copy's exercise setup in the host; a copy without one shows nothing. CopyScore stores
// a score copy in the course, which the view model owns; setting changes go to
// DoScoreQuestionListChanged.
void tCourseEditorForm::ShowExerciseSetup()
{
  if (!fLessonCopyInEdit || fLessonCopyInEdit->ExSetup() == nullptr)
    return;
  ExSetupHost::tHostEvents events;
  tCourse* course = &fVMCourseEditor->Course();
  events.CopyScore = [course](tLibScore* aSource) { return course->AddScoreCopy(aSource); };
  events.SettingChanged = [this](tSender aSender, tExSetupSettingID aSetting, int aValue) {
    DoScoreQuestionListChanged(aSender, aSetting, aValue);
  };
  ExSetupHost::Show(Rectangle_ExSetup, fExSetupPresets, fLessonCopyInEdit->ExSetup(), std::move(events));
  // The host's area is passed at once, since the Resize filter reports only later changes of its
  // size.
  ExSetupHost::ParentPositionChanged(Rectangle_ExSetup, QRectF(QPointF(0, 0), QSizeF(Rectangle_ExSetup->size())));
  Rectangle_ExSetup->show();
}

// Keeps the lesson's properties in step with the setup. A change of musical material is passed to
// the panel as value 122. For the library question list, aValue is taken as the change in the
// reference count, so before = n − aValue. Setting 102 follows the count when the list was empty
// before or when 102 matched it. With 4 references and 102 at 4, adding 2 gives n 6 and before 4,
// so 102 becomes 6; with 102 at 3 it is kept. A count falling to 0 sets 10.
void tCourseEditorForm::DoScoreQuestionListChanged(tSender, tExSetupSettingID aSetting, int aValue)
{
  if (!fLessonCopyInEdit) {
    kvAssert(false, QStringLiteral("tCourseEditorForm.DoScoreQuestionListChanged: fLessonCopyInEdit not assigned"));
    return;
  }
  tLessonPropertiesFrame* panel = tLessonPropertiesFrame::Instance();
  if (aSetting == tExSetupSettingID::ecsGRPMusicalMaterial) {
    if (panel)
      panel->DoValueChanged(122);
  } else if (aSetting == tExSetupSettingID::ecsLibraryQuestionList) {
    auto* setup = dynamic_cast<tScoreLibExSetup*>(fLessonCopyInEdit->ExSetup());
    if (setup == nullptr) {
      kvAssert(false,
               QStringLiteral(
                   "tCourseEditorForm.DoScoreQuestionListChanged: fLessonCopyInEdit.ExSetup not tScoreLibExSetup"));
      return;
    }
    const int n = setup->ScoreReferenceListCount(false);
    const int before = n - aValue;
    if (before == 0 || before == int(fLessonCopyInEdit->GetSettingInteger(102))) {
      fLessonCopyInEdit->SetSettingInteger(102, n == 0 ? 10 : n);
      if (panel)
        panel->DoValueChanged(101);
    }
  }
}
