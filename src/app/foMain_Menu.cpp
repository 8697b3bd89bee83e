// The main window's menu bar: the menu tree, its texts, which items show in which situation, the
// Control and Notes menus bound to the exercise screen's actions, the add-interval submenu, and
// the commands of the File and Help menus.
//
// Menu items never carry a shortcut Qt would run on its own: the window's KeyDown executes them
// (so a key that belongs to the exercise screen's actions runs once). An item's shortcut shows in
// the menu and is read by the shortcut page.

#include "app/foExerciseContents.h"
#include "app/foMain.h"
#include "app/foMain_Internal.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonIntro.h"
#include "app/uVMShortcutList.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uProgStr.h"
#include "input/uVMNoteToolbar.h"
#include "kernel/frInfoLayer.h"
#include "kernel/uKorKernel.h"
#include "kernel/uVMMain.h"
#include "online/uCloudSync.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserSettings.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include <array>

using namespace kvMainForm;

// Builds the main window's menu bar from a static row table and keeps its texts, visibility and
// enabled states in step with the shown screen, the login and the exercise state. CreateMenu must
// run before every other method here, because they all find menus and items by object name under
// the window. After CreateMenu, InitialMenuVisibility and LoadMenuTexts shape the tree. After
// DoConnectGUI, the Control and Notes items mirror the exercise screen's actions, copying their
// state and forwarding their triggers. File dialogs go through the static fFileDialog hook when it
// is set, and through OSFileDialog otherwise.
tMainForm::tFileDialogHook tMainForm::fFileDialog;

namespace {

// IsSeparator also treats an action whose text is exactly this string as a separator, besides real
// separator actions.
const char* const cSeparator = "-";

// One row of the menu tree: the menu (its object name), the item (nullptr: the menu itself),
// its text (UI string; 0: from its action, -1: a separator) and "..." after the text.
struct tMenuRow
{
  // Must be the name of a menu created by an earlier row: a top-level row (Item nullptr) or one of
  // the two submenu items, as the MenuItem_MusicTheory rows use.
  const char* Menu;
  const char* Item;
  int Text;
  bool Dots;
};

// Order matters: CreateMenu looks up each item's menu by name, so a menu's own row must come
// before its items, and items appear in table order. A Text of 0 leaves the label to the mirrored
// action or the note tool; -1 makes a separator.
constexpr tMenuRow cMenuTree[] = {
    {"Menu_MacApplication", nullptr, 0, false},
    {"Menu_MacApplication", "MenuItem_Preferences", 100, false},
    {"Menu_MacApplication", "MenuItem_AppSpacer1", -1, false},
    {"Menu_File", nullptr, 4, false},
    {"Menu_File", "MenuItem_OpenCourse", 6102, true},
    {"Menu_File", "MenuItem_CloudFileManage", 7098, true},
    {"Menu_File", "MenuItem_ScoreLibrary", 72, true},
    {"Menu_File", "MenuItem_ExerciseOptions", 28, false},
    {"Menu_File", "MenuItem2", -1, false},
    {"Menu_File", "MenuItem_ExportUser", 4001, true},
    {"Menu_File", "MenuItem_ImportUser", 4003, true},
    {"Menu_File", "MenuItem_ImportPrevVersion", 5064, true},
    {"Menu_File", "MenuItem1", -1, false},
    {"Menu_File", "MenuItem_Exit", 25, false},
    {"Menu_TeacherTools", nullptr, 5292, false},
    {"Menu_TeacherTools", "MenuItem_CourseEditor", 17, true},
    {"Menu_TeacherTools", "MenuItem_UsersResults", 47, true},
    {"Menu_TeacherTools", "MenuItem_AssignmentManager", 19, true},
    {"Menu_TeacherTools", "MenuItem_MusicLibrary", 72, true},
    {"Menu_Control", nullptr, 37, false},
    {"Menu_Control", "MenuItem_NewQuestion", 0, false},
    {"Menu_Control", "MenuItem_RepeatQuestion", 0, false},
    {"Menu_Control", "MenuItem_CtrlButton3", 0, false},
    {"Menu_Control", "MenuItem_CtrlButton4", 0, false},
    {"Menu_Control", "MenuItem_Spacer1", -1, false},
    {"Menu_Control", "MenuItem_Undo", 0, false},
    {"Menu_Control", "MenuItem_PlayTonic", 0, false},
    {"Menu_Notes", nullptr, 3439, false},
    {"Menu_Notes", "MenuItem_AddInterval", 3170, false},
    {"Menu_Notes", "MenuItem_NoteEraseAll", 0, false},
    {"Menu_Notes", "MenuItem_NoteSpacer2", -1, false},
    {"Menu_Notes", "MenuItem_NoteEraser", 0, false},
    {"Menu_Notes", "MenuItem_NoteWhole", 0, false},
    {"Menu_Notes", "MenuItem_NoteHalf", 0, false},
    {"Menu_Notes", "MenuItem_NoteQuarter", 0, false},
    {"Menu_Notes", "MenuItem_Note8th", 0, false},
    {"Menu_Notes", "MenuItem_Note16th", 0, false},
    {"Menu_Notes", "MenuItem_Note32nd", 0, false},
    {"Menu_Notes", "MenuItem_NoteRestToggle", 0, false},
    {"Menu_Notes", "MenuItem_NoteSpacer1", -1, false},
    {"Menu_Notes", "MenuItem_NoteTriplets", 0, false},
    {"Menu_Notes", "MenuItem_Note5Tuplets", 0, false},
    {"Menu_Notes", "MenuItem_Note7Tuplets", 0, false},
    {"Menu_Notes", "MenuItem_NoteDotted", 0, false},
    {"Menu_Notes", "MenuItem_NoteTied", 0, false},
    {"Menu_Notes", "MenuItem_NoteSpacer3", -1, false},
    {"Menu_Notes", "MenuItem_NoteDoubleFlat", 0, false},
    {"Menu_Notes", "MenuItem_NoteFlat", 0, false},
    {"Menu_Notes", "MenuItem_NoteNatural", 0, false},
    {"Menu_Notes", "MenuItem_NoteSharp", 0, false},
    {"Menu_Notes", "MenuItem_NoteDoubleSharp", 0, false},
    {"Menu_Tools", nullptr, 70, false},
    {"Menu_Tools", "MenuItem_Report", 6040, false},
    {"Menu_Help", nullptr, 80, false},
    {"Menu_Help", "MenuItem_Help", 84, false},
    {"Menu_Help", "MenuItem_MusicTheory", 4900, false},
    {"MenuItem_MusicTheory", "MenuItem_OnlineTheoryCourse", 4910, false},
    {"MenuItem_MusicTheory", "MenuItem_TheorySpacer", -1, false},
    {"MenuItem_MusicTheory", "MenuItem_TheoryIntervals", 4902, false},
    {"MenuItem_MusicTheory", "MenuItem_TheoryChords", 4903, false},
    {"MenuItem_MusicTheory", "MenuItem_TheoryScales", 4904, false},
    {"Menu_Help", "MenuItem_MicTuningWiz", 5600, false},
    {"Menu_Help", "MenuItem_Shortcuts", 81, false},
    {"Menu_Help", "MenuItem_HelpSpacer", -1, false},
    {"Menu_Help", "MenuItem_CheckForUpdates", 4915, true},
    {"Menu_Help", "MenuItem_EmailFeedback", 86, true},
    {"Menu_Help", "MenuItem_Support", 87, true},
};

// The note items and their tools, in the order the GUI connect assigns them.
struct tNoteItem
{
  const char* Item;
  tNoteToolElement Tool;
};
// Every name here also appears under Menu_Notes in cMenuTree; a name missing there would make
// MenuAction return null, and the callers then skip that tool.
constexpr std::array<tNoteItem, 19> cNoteItems{{
    {"MenuItem_NoteEraseAll", tNoteToolElement::nteClearStaff},
    {"MenuItem_NoteEraser", tNoteToolElement::nteEraser},
    {"MenuItem_NoteWhole", tNoteToolElement::nteWhole},
    {"MenuItem_NoteHalf", tNoteToolElement::nteHalf},
    {"MenuItem_NoteQuarter", tNoteToolElement::nteQuarter},
    {"MenuItem_Note8th", tNoteToolElement::nteEighth},
    {"MenuItem_Note16th", tNoteToolElement::nte16th},
    {"MenuItem_Note32nd", tNoteToolElement::nte32nd},
    {"MenuItem_NoteRestToggle", tNoteToolElement::nteRestNoteToggle},
    {"MenuItem_NoteTriplets", tNoteToolElement::nteTriplet},
    {"MenuItem_Note5Tuplets", tNoteToolElement::nteQuintuplet},
    {"MenuItem_Note7Tuplets", tNoteToolElement::nteSeptuplet},
    {"MenuItem_NoteDotted", tNoteToolElement::nteDotted},
    {"MenuItem_NoteTied", tNoteToolElement::nteTied},
    {"MenuItem_NoteDoubleFlat", tNoteToolElement::nteDoubleFlat},
    {"MenuItem_NoteFlat", tNoteToolElement::nteFlat},
    {"MenuItem_NoteNatural", tNoteToolElement::nteNatural},
    {"MenuItem_NoteSharp", tNoteToolElement::nteSharp},
    {"MenuItem_NoteDoubleSharp", tNoteToolElement::nteDoubleSharp},
}};

// The separators made by CreateMenu are real separators; the text test covers actions whose text
// is the "-" marker.
bool IsSeparator(const QAction* aItem)
{
  return aItem->isSeparator() || aItem->text() == QLatin1String(cSeparator);
}

// Looks up the UI string by id and appends "..." when asked, so row {6102, true} becomes string
// 6102 followed by "...". Callers never pass ids of 0 or below.
QString ItemText(int aText, bool aDots)
{
  QString text = gProgStr[aText];
  if (aDots)
    text += QStringLiteral("...");
  return text;
}

// A shortcut shown in a menu and read by the shortcut page, never run by Qt by itself.
void SetMenuShortcuts(QAction* aItem, const QList<QKeySequence>& aShortcuts)
{
  aItem->setShortcutContext(Qt::WidgetShortcut);
  aItem->setShortcuts(aShortcuts);
}

}  // namespace

// The loop returns the first QAction found anywhere under the window with that exact object name;
// otherwise it falls back to a menu's menuAction. A submenu's own action is named with an
// "_Action" suffix, so "MenuItem_AddInterval" resolves through the second branch. Returns null
// when neither exists; several callers dereference the result directly and rely on CreateMenu
// having made the item.
QAction* tMainForm::MenuAction(const QString& aName) const
{
  for (QAction* action : findChildren<QAction*>(aName))
    return action;
  if (QMenu* menu = Menu(aName))
    return menu->menuAction();
  return nullptr;
}

// Recursive search by exact object name; null when no menu has that name.
QMenu* tMainForm::Menu(const QString& aName) const
{
  return findChild<QMenu*>(aName);
}

// Hides or shows the whole menu through its menu action; an unknown name is ignored.
void tMainForm::SetMenuVisible(const QString& aName, bool aVisible)
{
  if (QMenu* menu = Menu(aName))
    menu->menuAction()->setVisible(aVisible);
}

// Each row either appends a top-level menu to the bar, adds one of the two submenus, or adds a
// plain action. Texts are left empty here and filled by LoadMenuTexts.
void tMainForm::CreateMenu()
{
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  auto add = [&](const tMenuRow& aRow) {
    const QString menuName = QString::fromLatin1(aRow.Menu);
    if (!aRow.Item) {
      auto* menu = new QMenu(bar);
      menu->setObjectName(menuName);
      bar->addMenu(menu);
      return;
    }
    // Relies on the row that created this menu coming earlier in the table.
    QMenu* menu = Menu(menuName);
    const QString itemName = QString::fromLatin1(aRow.Item);
    // These two rows become submenus. Their menu action gets the "_Action" suffix so it does not
    // share the submenu's object name, and findChild<QMenu*> finds the submenu itself.
    if (itemName == QLatin1String("MenuItem_MusicTheory") || itemName == QLatin1String("MenuItem_AddInterval")) {
      auto* sub = new QMenu(menu);
      sub->setObjectName(itemName);
      sub->menuAction()->setObjectName(itemName + QStringLiteral("_Action"));
      menu->addMenu(sub);
      return;
    }
    // Parented to its menu, so findChildren under the window reaches it.
    auto* item = new QAction(menu);
    item->setObjectName(itemName);
    // A separator draws as a line.
    item->setSeparator(aRow.Text < 0);
    menu->addAction(item);
  };
  for (const tMenuRow& row : cMenuTree)
    add(row);
  // The menu bar in the window's colours.
  bar->setStyleSheet(QStringLiteral("QMenuBar { background-color: #1A1B23; color: silver; }"
                                    "QMenuBar::item:selected { background-color: #2C3A52; }"));

  // F9 and F1 only show on these items; the window's KeyDown runs them.
  SetMenuShortcuts(MenuAction(QStringLiteral("MenuItem_ExerciseOptions")), {QKeySequence(Qt::Key_F9)});
  SetMenuShortcuts(MenuAction(QStringLiteral("MenuItem_Help")), {QKeySequence(Qt::Key_F1)});

  // Connects a named item's triggered signal to its command run inside Guarded, labelled for
  // example "tMainForm.MenuItem_HelpClick". An unknown name is skipped silently. The captured name
  // is a string literal, so it outlives the connection.
  auto bind = [this](const char* aItem, std::function<void()> aCommand) {
    if (QAction* item = MenuAction(QString::fromLatin1(aItem)))
      QObject::connect(item, &QAction::triggered, this, [aItem, command = std::move(aCommand)] {
        Guarded(QStringLiteral("tMainForm.") + aItem + "Click", command);
      });
  };
  bind("MenuItem_Preferences", [this] { ShowPreferencesOnClick(this); });
  bind("MenuItem_OpenCourse", [this] { MenuItem_OpenCourseClick(this); });
  bind("MenuItem_CloudFileManage", [this] { MenuItem_CloudFileManageClick(this); });
  bind("MenuItem_ScoreLibrary", [this] { ShowMusicLibraryOnClick(this); });
  bind("MenuItem_ExerciseOptions", [this] { MenuItem_ExerciseOptionsClick(this); });
  bind("MenuItem_ExportUser", [this] { MenuItem_ExportUserClick(this); });
  bind("MenuItem_ImportUser", [this] { MenuItem_ImportUserClick(this); });
  // The import reports through the callback whether the window must close afterwards.
  bind("MenuItem_ImportPrevVersion", [this] {
    fVMMain->ImportPreviousVersionData([this](bool aClose) {
      if (aClose)
        close();
    });
  });
  bind("MenuItem_Exit", [this] { MenuItem_ExitClick(this); });
  bind("MenuItem_CourseEditor", [this] { ShowCourseEditorOnClick(this); });
  bind("MenuItem_UsersResults", [this] { ShowUsersResultsOnClick(this); });
  bind("MenuItem_AssignmentManager", [this] { ShowAssignmentManagerOnClick(this); });
  bind("MenuItem_MusicLibrary", [this] { ShowMusicLibraryOnClick(this); });
  bind("MenuItem_Report", [this] { MenuItem_ReportClick(this); });
  bind("MenuItem_Help", [this] { MenuItem_HelpClick(this); });
  bind("MenuItem_OnlineTheoryCourse", [this] { OpenLink(12); });
  bind("MenuItem_TheoryIntervals", [this] { OpenLink(13); });
  bind("MenuItem_TheoryChords", [this] { OpenLink(14); });
  bind("MenuItem_TheoryScales", [this] { OpenLink(15); });
  bind("MenuItem_MicTuningWiz", [this] { MenuItem_MicTuningWizClick(this); });
  bind("MenuItem_Shortcuts", [this] { MenuItem_ShortcutsClick(this); });
  bind("MenuItem_CheckForUpdates", [this] { fVMMain->ManualCheckForUpdates(); });
  bind("MenuItem_EmailFeedback", [] { OSSendFeedbackMail(); });
  bind("MenuItem_Support", [this] { OpenLink(7); });
}

// Starts with Menu_MacApplication, Control, Notes, Teacher Tools and Tools hidden until later
// calls show them. Check for Updates shows only when the kernel exists and enables it. The last
// call applies the current screen's File and Help rules on top of these settings.
void tMainForm::InitialMenuVisibility()
{
  SetMenuVisible(QStringLiteral("Menu_MacApplication"), false);
  MenuAction(QStringLiteral("MenuItem_Exit"))->setVisible(true);
  SetMenuVisible(QStringLiteral("Menu_Control"), false);
  SetMenuVisible(QStringLiteral("Menu_Notes"), false);
  MenuAction(QStringLiteral("MenuItem_CheckForUpdates"))->setVisible(KorKernel && KorKernel->CheckForUpdatesEnabled());
  MenuAction(QStringLiteral("MenuItem_MicTuningWiz"))->setVisible(false);
  SetMenuVisible(QStringLiteral("Menu_TeacherTools"), false);
  SetMenuVisible(QStringLiteral("Menu_Tools"), false);
  MenuAction(QStringLiteral("MenuItem_ScoreLibrary"))->setVisible(true);
  MenuAction(QStringLiteral("MenuItem_ImportUser"))->setVisible(true);
  MenuAction(QStringLiteral("MenuItem_CloudFileManage"))->setVisible(false);
  // UpdateMainSlotMenus, called next, further limits this item to the home screen.
  MenuAction(QStringLiteral("MenuItem_ImportPrevVersion"))->setVisible(fVMMain->SupportsPreviousVersionImport());
  UpdateMainSlotMenus(WindowShowingMain());
}

// Rows with Text 0 or -1 are skipped: separators need no label, and Text-0 items get theirs from
// the mirrored action or the note tool. Menu rows and submenu rows set a title; plain item rows
// set the action's text.
void tMainForm::LoadMenuTexts()
{
  auto setText = [this](const tMenuRow& aRow) {
    if (aRow.Text <= 0)
      return;
    const QString name = QString::fromLatin1(aRow.Item ? aRow.Item : aRow.Menu);
    QString text = ItemText(aRow.Text, aRow.Dots);
    // Preferences uses gProgStr.LineWithoutAmp(100) in place of ItemText's result.
    if (name == QLatin1String("MenuItem_Preferences"))
      text = gProgStr.LineWithoutAmp(100);
    // A name that resolves to a QMenu, either a top-level menu or a submenu item, gets a title;
    // any other name gets its action's text.
    if (QMenu* menu = Menu(name))
      menu->setTitle(text);
    else if (QAction* item = MenuAction(name))
      item->setText(text);
  };
  for (const tMenuRow& row : cMenuTree)
    setText(row);
  // The note items follow the language with their tools' texts.
  if (fExerciseScreen && fExerciseScreen->VMNoteToolbar())
    for (const tNoteItem& note : cNoteItems)
      if (QAction* item = MenuAction(QString::fromLatin1(note.Item)))
        item->setText(tVMNoteToolbar::GetNoteToolText(note.Tool));
}

// Rebuilds the submenu from scratch each call, so repeated calls never stack items. It adds 17
// items: 9 upward (tags 8 down to 0) and 8 downward (tags -1 to -8). Does nothing if the submenu
// does not exist.
void tMainForm::CreateAddIntervalMenuItems()
{
  Guarded(QStringLiteral("tMainForm.CreateAddIntervalMenuItems"), [this] {
    QMenu* sub = Menu(QStringLiteral("MenuItem_AddInterval"));
    if (!sub)
      return;
    // The tracked items are deleted and the list cleared before sub->clear(), so fAddIntervalItems
    // never holds pointers to actions that clear() has removed.
    for (QAction* item : fAddIntervalItems)
      delete item;
    fAddIntervalItems.clear();
    sub->clear();
    // Shift+Alt+9 ... Shift+Alt+1 add 8 ... 0 steps up, Alt+2 ... Alt+9 1 ... 8 steps down.
    auto add = [&](int aTag, int aDigit, tShiftState aShift) {
      auto* item = new QAction(sub);
      // Numbered from 1 in creation order: tag 8 becomes MenuItem_AddInterval1 and tag -8 becomes
      // MenuItem_AddInterval17.
      item->setObjectName(QStringLiteral("MenuItem_AddInterval%1").arg(fAddIntervalItems.size() + 1));
      // The tag is kept in the action's data; Menub_AddIntervalClick reads it back.
      item->setData(aTag);
      item->setText(gProgStr.DeltaInterval(aTag));
      SetMenuShortcuts(item, {ShortCutToKeySequence(OSMakeShortCut('0' + aDigit, aShift))});
      // The click passes the item itself, so the handler can read its tag.
      QObject::connect(item, &QAction::triggered, this, [this, item] { Menub_AddIntervalClick(item); });
      sub->addAction(item);
      fAddIntervalItems.push_back(item);
    };
    for (int tag = 8; tag >= 0; --tag)
      add(tag, tag + 1, tShiftState{tShiftFlag::ssShift, tShiftFlag::ssAlt});
    // Here the digit is 1 - tag: tag -3 gives digit 4, so the key is Alt+4.
    for (int tag = -1; tag >= -8; --tag)
      add(tag, 1 - tag, tShiftState{tShiftFlag::ssAlt});
  });
}

// A null item is ignored; otherwise the stored tag, for example -3, goes to AddRelativeTone.
void tMainForm::Menub_AddIntervalClick(QAction* aItem)
{
  if (aItem)
    fVMMain->AddRelativeTone(aItem->data().toInt());
}

// ---- Visibility ----

void tMainForm::SetTeacherToolsVisibility()
{
  // Shown only for a teacher outside exercise mode; without a kernel, being a teacher alone
  // decides.
  SetMenuVisible(QStringLiteral("Menu_TeacherTools"), IsTeacher() && !(KorKernel && KorKernel->InExerciseMode()));
}

// Score Library shows only on the home screen and only for non-teachers, and Cloud File Manage
// only for teachers. Import User is hidden only when the logged-in user is a school student, so it
// stays visible when no user is logged in. Separators are tidied after the File menu's items
// change.
void tMainForm::UpdateMenusAfterLogin()
{
  SetTeacherToolsVisibility();
  const bool teacher = IsTeacher();
  MenuAction(QStringLiteral("MenuItem_ScoreLibrary"))
      ->setVisible(WindowShowingMain() == tWindowShowing::wsHome && !teacher);
  MenuAction(QStringLiteral("MenuItem_CloudFileManage"))->setVisible(teacher);
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  MenuAction(QStringLiteral("MenuItem_ImportUser"))->setVisible(!(user && user->IsSchoolStudent()));
  OSTidyMenuSeparators(Menu(QStringLiteral("Menu_File")));
}

// Open Course and Import Previous Version show only on the home screen, and Exercise Options only
// on the exercise screen. Help stays visible but is disabled outside the home, exercise and lesson
// intro screens; UpdateHelpEnabled applies the same rule, so the two must change together.
void tMainForm::UpdateMainSlotMenus(tWindowShowing aValue)
{
  const bool home = aValue == tWindowShowing::wsHome;
  MenuAction(QStringLiteral("MenuItem_OpenCourse"))->setVisible(home);
  MenuAction(QStringLiteral("MenuItem_ScoreLibrary"))->setVisible(home && !IsTeacher());
  MenuAction(QStringLiteral("MenuItem_ExerciseOptions"))->setVisible(aValue == tWindowShowing::wsExercise);
  MenuAction(QStringLiteral("MenuItem_ImportPrevVersion"))
      ->setVisible(home && fVMMain->SupportsPreviousVersionImport());
  OSTidyMenuSeparators(Menu(QStringLiteral("Menu_File")));
  const bool help = home || aValue == tWindowShowing::wsExercise || aValue == tWindowShowing::wsLessonIntro;
  MenuAction(QStringLiteral("MenuItem_Help"))->setEnabled(help);
}

// Same Help rule as in UpdateMainSlotMenus, but read from the screen showing now.
void tMainForm::UpdateHelpEnabled()
{
  const tWindowShowing main = WindowShowingMain();
  MenuAction(QStringLiteral("MenuItem_Help"))
      ->setEnabled(main == tWindowShowing::wsHome || main == tWindowShowing::wsExercise ||
                   main == tWindowShowing::wsLessonIntro);
}

// The mic tuning wizard item, hidden by InitialMenuVisibility, follows this flag.
void tMainForm::DoAllowMicWizardChange(tSender /*aSender*/, bool aAllow)
{
  MenuAction(QStringLiteral("MenuItem_MicTuningWiz"))->setVisible(aAllow);
}

// ---- The exercise screen's actions in the Control and Notes menus ----

void tMainForm::MirrorAction(QAction* aItem, QAction* aSource)
{
  // A null item is ignored.
  if (!aItem)
    return;
  // Dropping every earlier triggered connection first means a re-mirrored item never fires a
  // previous source as well.
  QObject::disconnect(aItem, &QAction::triggered, nullptr, nullptr);
  // DoNoteToolVisibleChanged reads this property to find each item's source. With a null source
  // the item keeps a null property and is hidden.
  aItem->setProperty(cMirrorSourceProperty, QVariant::fromValue<QObject*>(aSource));
  if (!aSource) {
    aItem->setVisible(false);
    return;
  }
  // The QPointers make update do nothing once either action is gone. An empty source text leaves
  // the item's current label. Shortcuts go through SetMenuShortcuts, so they show but Qt does not
  // run them.
  auto update = [item = QPointer<QAction>(aItem), source = QPointer<QAction>(aSource)] {
    if (!item || !source)
      return;
    if (!source->text().isEmpty())
      item->setText(source->text());
    item->setEnabled(source->isEnabled());
    item->setVisible(source->isVisible());
    item->setCheckable(source->isCheckable());
    item->setChecked(source->isChecked());
    SetMenuShortcuts(item, source->shortcuts());
  };
  // Runs once now, then on each change of the source. The connections use aItem as the context, so
  // they drop when the item is destroyed.
  update();
  QObject::connect(aSource, &QAction::changed, aItem, update);
  QObject::connect(aSource, &QAction::visibleChanged, aItem, update);
  QObject::connect(aSource, &QAction::enabledChanged, aItem, update);
  // Forwards the click only while the source still exists and is enabled.
  QObject::connect(aItem, &QAction::triggered, aSource, [source = QPointer<QAction>(aSource)] {
    if (source && source->isEnabled())
      source->trigger();
  });
}

// The text is set after mirroring, so the tool text replaces the source's text. A later source
// change with a non-empty text overwrites it again through update.
void tMainForm::SetNoteToolMenuItem(QAction* aItem, QAction* aSource, const QString& aText)
{
  MirrorAction(aItem, aSource);
  if (aItem)
    aItem->setText(aText);
}

void tMainForm::DoConnectGUI(tSender /*aSender*/)
{
  // Without an exercise screen nothing is mirrored and the items keep their previous state.
  if (!fExerciseScreen)
    return;
  Guarded(QStringLiteral("tMainForm.DoConnectGUI"), [this] {
    // 1.-2. Control buttons, undo and the tonic.
    static constexpr std::array<const char*, 4> cControlItems{"MenuItem_NewQuestion", "MenuItem_RepeatQuestion",
                                                              "MenuItem_CtrlButton3", "MenuItem_CtrlButton4"};
    // Button i feeds the i-th Control item. Without ControlButtons, all four get a null source and
    // are hidden.
    for (int i = 0; i < 4; ++i)
      MirrorAction(MenuAction(QString::fromLatin1(cControlItems[size_t(i)])),
                   fExerciseScreen->ControlButtons ? fExerciseScreen->ControlButtons->GetButtonAction(i) : nullptr);
    MirrorAction(MenuAction(QStringLiteral("MenuItem_Undo")), fExerciseScreen->Action_Undo);
    MirrorAction(MenuAction(QStringLiteral("MenuItem_PlayTonic")), fExerciseScreen->Action_PlayTonic);
    // 3. The note tools.
    tVMNoteToolbar* notes = fExerciseScreen->VMNoteToolbar();
    // Without a note toolbar the note items are not mirrored and the visibility callback is not
    // set.
    if (!notes)
      return;
    for (const tNoteItem& note : cNoteItems)
      SetNoteToolMenuItem(MenuAction(QString::fromLatin1(note.Item)), notes->GetNoteToolAction(note.Tool),
                          tVMNoteToolbar::GetNoteToolText(note.Tool));
    // 4. The Notes menu follows the tools' visibility.
    notes->OnNoteToolVisibleChanged = [this](tSender aSender) { DoNoteToolVisibleChanged(aSender); };
    DoNoteToolVisibleChanged(this);
  });
}

// Only items carrying a mirror source are updated; separators and the add-interval submenu have
// none and keep their state. After tidying the separators, the menu is enabled only if a
// non-separator item is still visible.
void tMainForm::DoNoteToolVisibleChanged(tSender /*aSender*/)
{
  QMenu* notes = Menu(QStringLiteral("Menu_Notes"));
  if (!notes)
    return;
  // The mirrors follow their tools first (the model reports before Qt's change signals arrive).
  for (QAction* item : notes->actions())
    if (auto* source = qobject_cast<QAction*>(item->property(cMirrorSourceProperty).value<QObject*>()))
      item->setVisible(source->isVisible());
  OSTidyMenuSeparators(notes);
  notes->menuAction()->setEnabled(HasVisibleItem(notes));
}

// A null menu, or one with only separators or hidden items, counts as empty. A visible submenu's
// action counts as an item.
bool tMainForm::HasVisibleItem(const QMenu* aMenu)
{
  if (!aMenu)
    return false;
  for (const QAction* item : aMenu->actions())
    if (item->isVisible() && !IsSeparator(item))
      return true;
  return false;
}

// The Control menu is enabled only while an exercise is selected and active; a null exercise
// disables it. Spacer1 shows when Undo or Play Tonic is visible. Add Interval shows when the
// exercise can add intervals and is enabled only while that exercise is also active. Because that
// can change the Notes menu's visible items, the Notes menu's enabled state is recomputed.
void tMainForm::DoExerciseStateChanged(tSender /*aSender*/, tExcBase* aExercise)
{
  const bool active = aExercise && aExercise->ExerciseState() == tExerciseState::esSelectedActive;
  if (QMenu* control = Menu(QStringLiteral("Menu_Control")))
    control->menuAction()->setEnabled(active);
  const bool spacer =
      fExerciseScreen && ((fExerciseScreen->Action_PlayTonic && fExerciseScreen->Action_PlayTonic->isVisible()) ||
                          (fExerciseScreen->Action_Undo && fExerciseScreen->Action_Undo->isVisible()));
  MenuAction(QStringLiteral("MenuItem_Spacer1"))->setVisible(spacer);
  QAction* addInterval = MenuAction(QStringLiteral("MenuItem_AddInterval"));
  const bool canAdd = aExercise && aExercise->GetExerciseProperty(tExerciseProperty::epCanAddIntervals);
  addInterval->setVisible(canAdd);
  addInterval->setEnabled(canAdd && active);
  if (QMenu* notes = Menu(QStringLiteral("Menu_Notes")))
    notes->menuAction()->setEnabled(HasVisibleItem(notes));
}

// ---- Commands ----

bool tMainForm::CheckTeacher(const QString& aCaller)
{
  if (gLocalUsers && gLocalUsers->TeacherMode())
    return true;
  kvWarnInternal(aCaller + QStringLiteral(": not a Cloud Teacher"));
  return false;
}

// The id is narrowed to uint8_t before the URL lookup, then opened with OSOpenURL.
void tMainForm::OpenLink(int aLinkId)
{
  OSOpenURL(gContactInfo.GetURL(uint8_t(aLinkId)));
}

namespace {
// A set hook replaces the OS dialog entirely and does not receive the owner. aFileName is in and
// out: it carries the initial name in and the chosen path out when the result is true.
bool RunFileDialog(QWidget* aOwner, bool aSave, QString& aFileName, const QString& aTitle, const QString& aFilter,
                   const QString& aInitialDir)
{
  if (tMainForm::fFileDialog)
    return tMainForm::fFileDialog(aSave, aFileName, aTitle, aFilter, aInitialDir);
  return OSFileDialog(aOwner, aSave, aFileName, aTitle, aFilter, aInitialDir);
}
}  // namespace

// Does nothing while an exercise is selected. With no path given, it asks for a file, stops on
// cancel and remembers the chosen folder. A given path is used only if the file exists; otherwise
// nothing happens. The dialog title is the menu item's text, dots included.
void tMainForm::MenuItem_OpenCourseClick(tSender /*aSender*/, const QString& aCoursePath)
{
  if (KorKernel && KorKernel->Exercises() && KorKernel->Exercises()->Selected())
    return;
  QString path;
  if (aCoursePath.isEmpty()) {
    QAction* item = MenuAction(QStringLiteral("MenuItem_OpenCourse"));
    const QString initial = gUserSettings ? gUserSettings->GetLastDir(true) : QString();
    if (!RunFileDialog(this, false, path, item->text(), QStringLiteral("Korvane 7/6|*.tut"), initial))
      return;
    // The folder of the chosen file becomes the last directory for the next dialog.
    if (gUserSettings)
      gUserSettings->D.SetLastTutorLoadSaveDir(QFileInfo(path).absolutePath());
  } else if (QFileInfo::exists(aCoursePath)) {
    path = aCoursePath;
  }
  if (!path.isEmpty())
    fVMMain->SetUserAssignedCourse(path);
}

// Needs a logged-in user. The default file name is the user's first and last name with ".kvb". The
// wsExportBackup state is set before the dialog and cleared after it, whether or not the user
// saves.
void tMainForm::MenuItem_ExportUserClick(tSender /*aSender*/)
{
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  if (!user)
    return;
  QString fileName = user->FirstLastName() + QStringLiteral(".kvb");
  ShowWindowAction(this, tWindowShowing::wsExportBackup, true, tWindowShowingAction::wsaNone, nullptr);
  if (RunFileDialog(this, true, fileName, gProgStr[4021], QStringLiteral("Korvane|*.kvb"), OSGetDesktopPath()))
    user->ExportAllToFile(fileName);
  ShowWindowAction(this, tWindowShowing::wsExportBackup, false, tWindowShowingAction::wsaNone, nullptr);
}

// Needs a logged-in user, and brackets the dialog with the wsImportBackup state as export does.
// ImportAllFromFile sets upload, and results are uploaded only when it is true and cloud sync
// exists.
void tMainForm::MenuItem_ImportUserClick(tSender /*aSender*/)
{
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  if (!user)
    return;
  ShowWindowAction(this, tWindowShowing::wsImportBackup, true, tWindowShowingAction::wsaNone, nullptr);
  QString fileName;
  if (RunFileDialog(this, false, fileName, QString(), QStringLiteral("Korvane|*.kvb"), OSGetDesktopPath())) {
    bool upload = false;
    user->ImportAllFromFile(fileName, upload);
    if (upload && gCloudSync)
      gCloudSync->UploadResultsSync(QStringLiteral("tMainForm.MenuItem_ImportUserClick"));
  }
  ShowWindowAction(this, tWindowShowing::wsImportBackup, false, tWindowShowingAction::wsaNone, nullptr);
}

void tMainForm::MenuItem_ExitClick(tSender /*aSender*/)
{
  close();
}

// Focus moves to the exercise options button before its click handler runs.
void tMainForm::MenuItem_ExerciseOptionsClick(tSender /*aSender*/)
{
  fButtonExerciseOptions->setFocus();
  Button_ExerciseOptionsClick();
}

// Works as a toggle: if the info layer is visible it is hidden and nothing else happens. Otherwise
// the current screen's own help is opened. Other screens do nothing, matching the Help item being
// disabled there.
void tMainForm::MenuItem_HelpClick(tSender /*aSender*/)
{
  tInfoLayerFrame* help = tInfoLayerFrame::Instance();
  if (help && help->IsVisible()) {
    help->HideInfoLayer();
    return;
  }
  switch (WindowShowingMain()) {
    case tWindowShowing::wsHome:
      if (fHomeScreen)
        fHomeScreen->Button_HelpClick();
      break;
    case tWindowShowing::wsExercise: SkinButton_HelpClick(this); break;
    case tWindowShowing::wsLessonIntro:
      if (tLessonIntroFrame* intro = tLessonIntroFrame::Instance())
        intro->SkinButton_HelpClick();
      break;
    default: break;
  }
}

// An active exercise is paused before the wizard opens, and wasActive tells the wizard it was. The
// percussive flag is set when the selected exercise uses clap input. Without a kernel both flags
// stay false.
void tMainForm::MenuItem_MicTuningWizClick(tSender /*aSender*/)
{
  tExerciseList* exercises = KorKernel ? KorKernel->Exercises() : nullptr;
  bool wasActive = false;
  bool percussive = false;
  if (exercises) {
    wasActive = exercises->SelectedState() == tExerciseState::esSelectedActive;
    if (wasActive)
      exercises->SetSelectedState(tExerciseState::esSelectedPaused);
    percussive =
        exercises->Selected() && exercises->Selected()->GetExerciseProperty(tExerciseProperty::epUsesClapInput);
  }
  ShowMicTuningWizard(percussive, wasActive, tMicWizardConfigMode::mcmConfiguration);
}

void tMainForm::MenuItem_ShortcutsClick(tSender /*aSender*/)
{
  ShowShortcutsInBrowser(*this);
}
