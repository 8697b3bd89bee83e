// The tone-library window.
#include "screens/editors/foToneLibrary.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCustomListBoxItems.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uScoreLibrary.h"
#include "screens/editors/frToneLibChordProgEdit.h"
#include "screens/editors/frToneLibScoreEdit.h"
#include "screens/editors/frToneLibScoreRefEdit.h"
#include "screens/editors/frToneLibraryChordEdit.h"
#include "screens/editors/frToneLibraryScores.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"
#include "users/uEnumString.h"
#include "users/uUserSettings.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The single form. CheckCreate or CreateShowMusicLibrary makes it, and only FreeInstance deletes
// it. Instance returns it, or nullptr before creation.
tToneLibraryForm* gToneLibraryForm = nullptr;

constexpr int cTopBarHeight = 41;
// Least width of the left column, including the list's 15 px left and 10 px right margins.
// LayoutForm widens it for long item names.
constexpr int cLeftWidth = 289;
// What the detail editors beside the list need: the chord editor's staff and its margins.
constexpr int cDetailMinWidth = 520;
// The item list's font size, and its rows' text indent (15 px before, 6 px after the text).
constexpr double cItemFontSize = 18;
constexpr int cItemTextIndent = 21;
constexpr int cBottomPanelHeight = 48;
// Index of the Scores tab. Tabs 0 to 3 map to definition types in TabControl_DefTypeChange and to
// windows in ShowWindowAction.
constexpr int cScoresTab = 4;
// The user settings' window placement of this window.
constexpr size_t cWindowPositionIndex = 5;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

tToneLibraryForm* tToneLibraryForm::CheckCreate(tShowWindowAction aShowWindowAction)
{
  if (gToneLibraryForm == nullptr)
    gToneLibraryForm = new tToneLibraryForm();
  // The show-window callback is replaced on every call. The window then reports the window of its
  // current type tab as shown.
  gToneLibraryForm->fShowWindowAction = std::move(aShowWindowAction);
  gToneLibraryForm->ShowWindowAction(tWindowShowing::wsMusicLibrary, true);
  return gToneLibraryForm;
}

tToneLibraryForm* tToneLibraryForm::Instance()
{
  return gToneLibraryForm;
}

void tToneLibraryForm::FreeInstance()
{
  delete gToneLibraryForm;
  gToneLibraryForm = nullptr;
}

tToneLibraryForm::tToneLibraryForm()
    : QDialog(nullptr, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
  setObjectName(QStringLiteral("ToneLibraryForm"));
  setModal(true);
  resize(828, 611);
  // A white window: its scroll bars in the light look, whose handle reads on its track.
  setStyleSheet(QStringLiteral("tToneLibraryForm { background: #FFFFFF; }") +
                TDataModule_Styling::StyleSheet(QStringLiteral("lightscrollbarstyle")));

  Rectangle_TopBar = new QWidget(this);
  Rectangle_TopBar->setAttribute(Qt::WA_StyledBackground, true);
  Rectangle_TopBar->setStyleSheet(QStringLiteral("background: #3C3C3C;"));
  Label_Title = new QLabel(Rectangle_TopBar);
  Label_Title->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 18px; background: transparent;"));
  TabControl_DefType = new QTabBar(Rectangle_TopBar);
  TabControl_DefType->setStyleSheet(
      QStringLiteral("QTabBar::tab { font-size: 17px; color: #FFFFFF; padding: 4px 14px; }"
                     "QTabBar::tab:selected { background: #FFFFFF; color: #202020; }"));
  TabControl_DefType->setUsesScrollButtons(false);
  TabControl_DefType->setExpanding(false);
  // Narrower than its tabs (a longer translation, a wider font), the bar elides their texts so
  // that all five stay in sight.
  TabControl_DefType->setElideMode(Qt::ElideRight);
  // Five empty type tabs; LanguageChanged fills in their texts.
  for (int i = 0; i < 5; ++i)
    TabControl_DefType->addTab(QString());

  Rectangle_LeftList = new QWidget(this);
  TabControl_ChordList = new QTabBar(Rectangle_LeftList);
  TabControl_ChordList->addTab(QString());
  TabControl_ChordList->addTab(QString());
  TabControl_ChordList->setExpanding(true);
  ListBox_ItemList = new TListBox(Rectangle_LeftList);
  // The chosen row's blue is light enough for the rows' near-black text.
  ListBox_ItemList->setStyleSheet(
      QStringLiteral("QListWidget { background: #F4F4F4; border: none; selection-background-color: #409AD6; }"));
  Rectangle_BottomBar = new QWidget(Rectangle_LeftList);
  Button_AddItem = new QToolButton(Rectangle_BottomBar);
  Button_AddItem->setText(QStringLiteral("+"));
  Button_AddItem->setGeometry(0, 0, 30, 30);
  Button_DeleteItem = new QToolButton(Rectangle_BottomBar);
  Button_DeleteItem->setText(QStringLiteral("\u2212"));
  Button_DeleteItem->setGeometry(34, 0, 30, 30);

  Layout_Detail = new QWidget(this);
  Layout_BottomPanel = new QWidget(this);
  Button_Ok = new QPushButton(Layout_BottomPanel);
  Button_Ok->setStyleSheet(QStringLiteral("background: #F08020; color: #181818; font-size: 15px;"));
  Button_Cancel = new QPushButton(Layout_BottomPanel);
  Button_Cancel->setStyleSheet(QStringLiteral("background: #2A6CC4; color: #FFFFFF; font-size: 15px;"));
  Button_Next = new QPushButton(Layout_BottomPanel);
  Button_Close = new QPushButton(Layout_BottomPanel);
  for (QPushButton* button : {Button_Ok, Button_Cancel, Button_Next, Button_Close}) {
    button->resize(100, 32);
    button->setAutoDefault(false);
  }

  // Index changes made in code under fIsUpdating are ignored. This stops a programmatic tab switch
  // from refilling the list or preparing the score panel.
  connect(TabControl_DefType, &QTabBar::currentChanged, this, [this] {
    if (!fIsUpdating)
      TabControl_DefTypeChange();
  });
  connect(TabControl_ChordList, &QTabBar::currentChanged, this, [this] {
    if (!fIsUpdating)
      TabControl_ChordListChange();
  });
  // Each change of the chosen row shows that item in the matching detail editor.
  ListBox_ItemList->OnChange = [this](tSender) { ListBox_ItemListChange(); };
  connect(Button_AddItem, &QToolButton::clicked, this, [this] { Button_AddItemClick(); });
  connect(Button_DeleteItem, &QToolButton::clicked, this, [this] { Button_DeleteItemClick(); });
  connect(Button_Next, &QPushButton::clicked, this, [this] { Button_NextClick(); });
  connect(Button_Ok, &QPushButton::clicked, this, [this] { Button_OkClick(); });
  connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });
  connect(Button_Close, &QPushButton::clicked, this, [this] { Button_CloseClick(); });

  // Registers for language reloads, then sets the texts once right away.
  gProgStr.AddNotifyMeOnLoad(this, &tToneLibraryForm::LanguageChanged, QStringLiteral("tToneLibraryForm.FormCreate"));
  LanguageChanged(this);
  tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tToneLibraryForm::GUINotify),
                             QStringLiteral("tToneLibraryForm.FormCreate"));
  // The window opens on the Scores tab; with no score library stored the change does nothing.
  TabControl_DefType->setCurrentIndex(cScoresTab);
  LayoutForm();
}

tToneLibraryForm::~tToneLibraryForm()
{
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tToneLibraryForm::GUINotify));
  gProgStr.RemoveNotify(this, &tToneLibraryForm::LanguageChanged);
  // The frames that live on are taken out of this window before it frees its children.
  auto release = [this](QWidget* aWidget, QWidget* aHome = nullptr) {
    if (aWidget && isAncestorOf(aWidget)) {
      aWidget->hide();
      aWidget->setParent(aHome);
    }
  };
  release(tToneLibraryScoresFrame::Instance());
  release(tToneLibScoreEditFrame::Instance());
  release(tToneLibScoreRefEditFrame::Instance());
  // For the chord and progression editors only the main rectangle lives in this window. It is put
  // back into its own frame instead of being left without a parent.
  if (tToneLibChordEditFrame* chords = tToneLibChordEditFrame::Instance())
    release(chords->Rectangle_Main, chords);
  if (tToneLibChordProgEditFrame* progressions = tToneLibChordProgEditFrame::Instance())
    release(progressions->Rectangle_Main, progressions);
}

void tToneLibraryForm::LanguageChanged(tSender)
{
  Button_DeleteItem->setToolTip(gProgStr[316]);
  // Text indexes of the five type tabs, in tab order.
  const int tabs[5] = {516, 540, 541, 517, 518};
  for (int i = 0; i < 5; ++i)
    TabControl_DefType->setTabText(i, gProgStr[tabs[i]]);
  TabControl_ChordList->setTabText(0, gProgStr[506]);
  TabControl_ChordList->setTabText(1, gProgStr[508]);
  Button_Ok->setText(gProgStr[90]);
  Button_Cancel->setText(gProgStr[93]);
  Button_Next->setText(gProgStr[5112]);
  Button_Close->setText(gProgStr[95]);
  // Only an empty title gets the default. A title set by ShowToneDefinitionList or a score show
  // stays as it is.
  if (windowTitle().isEmpty())
    setWindowTitle(gProgStr[72]);
  LayoutForm();
}

void tToneLibraryForm::GUINotify(tSender, tGUINotifyEventType aEventType)
{
  // Without user settings, no placement is restored or saved.
  if (!gUserSettings)
    return;
  tWindowPosition& position = gUserSettings->D.WindowPositions[cWindowPositionIndex];
  if (aEventType == tGUINotifyEventType::gnyAfterUserLogin) {
    // A stored placement is applied only when it has a positive width and height. A placement with
    // no area leaves the window where it is.
    if (position.Right > position.Left && position.Bottom > position.Top)
      position.SetToForm(*this);
  } else if (aEventType == tGUINotifyEventType::gnyBeforeLogOut) {
    // Before log-out, the window's current placement is written back into the same slot.
    position.GetFromForm(*this);
  }
}

void tToneLibraryForm::resizeEvent(QResizeEvent* aEvent)
{
  QDialog::resizeEvent(aEvent);
  LayoutForm();
}

void tToneLibraryForm::LayoutForm()
{
  const int w = width();
  const int h = height();
  // A hidden top bar or bottom panel takes up no height. The top bar is still given its full
  // geometry.
  const int top = Rectangle_TopBar->isHidden() ? 0 : cTopBarHeight;
  const int bottom = Layout_BottomPanel->isHidden() ? 0 : cBottomPanelHeight;
  Rectangle_TopBar->setGeometry(0, 0, w, cTopBarHeight);
  // With the type tabs hidden, the title fills the bar's height. Otherwise the title takes the top
  // 20 px and the tabs sit on the bar's bottom edge.
  Label_Title->setGeometry(15, 0, w - 30, TabControl_DefType->isHidden() ? cTopBarHeight : 20);
  // The tabs' font comes with the bar's style sheet, which applies when the bar is polished:
  // measured before, the tabs would be measured in the smaller default font and the bar cut.
  TabControl_DefType->ensurePolished();
  const QSize tabs = TabControl_DefType->sizeHint();
  // The tab bar is never wider than the window minus its 30 px of margins; narrower than its hint,
  // it elides the tab texts.
  TabControl_DefType->setGeometry(15, cTopBarHeight - tabs.height(), std::min(tabs.width(), w - 30), tabs.height());
  int left = 0;
  if (!Rectangle_LeftList->isHidden()) {
    // The list is as wide as its longest name needs, as far as the detail editors leave room.
    const int scrollBar = ListBox_ItemList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListBox_ItemList);
    // Example: a 200 px text, indent 21, a 16 px scroll bar and a 1 px frame give 200+21+16+2+25 =
    // 264. That is clamped up to 289. In an 828 px window the upper bound is 828−520 = 308. When
    // w−520 is below 289, the bound becomes 289, so the list keeps its least width and the detail
    // area gets less than 520.
    const int wanted = fItemListTextWidth + cItemTextIndent + scrollBar + 2 * ListBox_ItemList->frameWidth() + 15 + 10;
    const int leftWidth = std::clamp(wanted, cLeftWidth, std::max(cLeftWidth, w - cDetailMinWidth));
    // With no chord-list tabs, the list starts 20 px below the top bar; with them, 5 px below.
    const int marginTop = TabControl_ChordList->isHidden() ? 20 : 5;
    // The 15 px and 10 px margins come out of leftWidth, so the detail area starts exactly at
    // leftWidth.
    Rectangle_LeftList->setGeometry(15, top + marginTop, leftWidth - 15 - 10, h - top - bottom - marginTop - 15);
    const int lw = Rectangle_LeftList->width();
    const int lh = Rectangle_LeftList->height();
    TabControl_ChordList->setGeometry(0, 0, lw, 27);
    const int listTop = TabControl_ChordList->isHidden() ? 0 : 27;
    // The list leaves its bottom 30 px to the add/delete bar.
    ListBox_ItemList->setGeometry(0, listTop, lw, lh - listTop - 30);
    Rectangle_BottomBar->setGeometry(0, lh - 30, lw, 30);
    left = leftWidth;
  }
  Layout_Detail->setGeometry(left, top, w - left, h - top - bottom);
  // The bottom panel is placed even when hidden, so it is already in position when it is shown.
  Layout_BottomPanel->setGeometry(0, h - cBottomPanelHeight, w, cBottomPanelHeight);
  // OK, Next and Close share the right place; Cancel stands left of it.
  for (QPushButton* button : {Button_Ok, Button_Next, Button_Close})
    button->move(w - 15 - button->width(), 8);
  // The 100 is the width the constructor gives every bottom button, plus a 10 px gap. Cancel
  // therefore stands just left of the shared right slot.
  Button_Cancel->move(w - 15 - 100 - 10 - Button_Cancel->width(), 8);
  // Every child widget of the detail area, meaning the editor and score frames placed there, is
  // stretched to fill it.
  for (QObject* child : Layout_Detail->children())
    if (auto* widget = qobject_cast<QWidget*>(child))
      widget->setGeometry(0, 0, Layout_Detail->width(), Layout_Detail->height());
}

void tToneLibraryForm::ShowWindowAction(tWindowShowing aWindow, bool aShow)
{
  // When showing, the current type tab picks a more specific window. The Scores tab, or any other
  // index, keeps wsMusicLibrary. A hide always reports the window as passed in.
  if (aShow && aWindow == tWindowShowing::wsMusicLibrary) {
    switch (TabControl_DefType->currentIndex()) {
      case 0: aWindow = tWindowShowing::wsMusicLibChord; break;
      case 1: aWindow = tWindowShowing::wsMusicLibChordInversion; break;
      case 2: aWindow = tWindowShowing::wsMusicLibChordProgression; break;
      case 3: aWindow = tWindowShowing::wsMusicLibScale; break;
      default: break;
    }
  }
  // With no callback set, nothing is reported.
  if (fShowWindowAction)
    fShowWindowAction(this, aWindow, aShow, tWindowShowingAction::wsaNone, nullptr);
}

void tToneLibraryForm::hideEvent(QHideEvent* aEvent)
{
  QDialog::hideEvent(aEvent);
  // A score viewer still open closes as cancelled.
  if (tToneLibraryScoresFrame* panel = tToneLibraryScoresFrame::Instance())
    panel->Abortshow();
  // Any hide, whether by close, accept or reject, reports the library window as hidden.
  ShowWindowAction(tWindowShowing::wsMusicLibrary, false);
}

// ---------------------------------------------------------------------------------------------
// Entry points

void tToneLibraryForm::CreateShow(tToneDefinitionList* aToneDefinitionList, tShowWindowAction aShowWindowAction)
{
  tToneLibraryForm* form = CheckCreate(std::move(aShowWindowAction));
  // Plain list editing clears both libraries. TabControl_DefTypeChange then returns at once, and
  // exec blocks until the window closes.
  form->fScoreLibrary = nullptr;
  form->fToneLibrary = nullptr;
  form->SetScoreMode(false);
  form->ShowToneDefinitionList(aToneDefinitionList, false);
  form->exec();
}

void tToneLibraryForm::CreateShowMusicLibrary(tScoreLibraryBase* aScoreLibrary, tToneLibrary* aToneLibrary,
                                              tShowWindowAction aShowWindowAction)
{
  // The Scores tab is selected before the window reports itself shown.
  if (gToneLibraryForm == nullptr)
    gToneLibraryForm = new tToneLibraryForm();
  // fIsUpdating keeps TabControl_DefTypeChange from running while fScoreLibrary is not yet set.
  // CheckCreate then reports the Scores tab's window.
  gToneLibraryForm->fIsUpdating = true;
  gToneLibraryForm->TabControl_DefType->setCurrentIndex(cScoresTab);
  gToneLibraryForm->fIsUpdating = false;
  tToneLibraryForm* form = CheckCreate(std::move(aShowWindowAction));
  form->fScoreLibrary = aScoreLibrary;
  form->fToneLibrary = aToneLibrary;
  form->PrepareToShowScoreLibrary(aScoreLibrary, {});
  form->exec();
  // After exec the score panel is told the show is over. Clearing the libraries makes later tab
  // changes do nothing until the next show.
  if (tToneLibraryScoresFrame* panel = tToneLibraryScoresFrame::Instance())
    panel->FinishedShow();
  form->fScoreLibrary = nullptr;
  form->fToneLibrary = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Definition lists

bool tToneLibraryForm::IsProgressionList() const
{
  return fCurrentToneDefinitionList &&
         fCurrentToneDefinitionList->ToneDefinitionType() == tToneDefinitionType::tdtChordProgression;
}

void tToneLibraryForm::ShowToneDefinitionList(tToneDefinitionList* aList, bool aWithTypeTabs)
{
  Rectangle_LeftList->show();
  // In type-tab mode the bottom panel and buttons are left as score mode set them. Without type
  // tabs, the bottom panel is hidden and the title label replaces the tabs.
  if (!aWithTypeTabs) {
    Layout_BottomPanel->hide();
    Button_Cancel->show();
    Button_Close->hide();
    TabControl_DefType->hide();
    Label_Title->show();
    setWindowTitle(gProgStr[72]);
  }
  fCurrentToneDefinitionList = aList;
  // Only the editor kind this list needs is made here. The other kind is hidden when a row is
  // shown.
  if (IsProgressionList())
    tToneLibChordProgEditFrame::CheckCreate();
  else
    tToneLibChordEditFrame::CheckCreate();
  const bool hasFactory = aList && aList->PredefinedCount() > 0;
  TabControl_ChordList->setVisible(hasFactory);
  const tToneDefinitionType type = aList ? aList->ToneDefinitionType() : tToneDefinitionType::tdtNone;
  Button_AddItem->setToolTip(tEnumString::NewCustomToneDefinition(type));
  Label_Title->setText(tEnumString::ToneDefinitionType(type));
  LayoutForm();
  // Opens on the custom tab when the list has no predefined items (the chord-list tabs are hidden)
  // or has custom items. For example, 10 predefined items and 0 custom ones open the predefined
  // tab.
  SelectCustomTab(!hasFactory || (aList && aList->CustomCount() > 0));
}

void tToneLibraryForm::SelectCustomTab(bool aCustom)
{
  // Deleting is only allowed on custom items. The tab is set silently, and −1 lets FillItemList
  // select a row with the previously chosen row's ID, if the new list has one.
  Button_DeleteItem->setEnabled(aCustom);
  fIsUpdating = true;
  TabControl_ChordList->setCurrentIndex(aCustom ? 1 : 0);
  fIsUpdating = false;
  FillItemList(aCustom, -1);
}

void tToneLibraryForm::TabControl_ChordListChange()
{
  SelectCustomTab(TabControl_ChordList->currentIndex() == 1);
}

void tToneLibraryForm::FillItemList(bool aCustom, int aSelectID)
{
  // A negative aSelectID means "keep the chosen row": its tag is taken before the list is cleared.
  if (aSelectID < 0 && ListBox_ItemList->Selected())
    aSelectID = ListBox_ItemList->Selected()->Tag();
  ListBox_ItemList->BeginUpdate();
  ListBox_ItemList->Clear();
  int selectIndex = -1;
  int textWidth = 0;
  tToneDefinitionList* list = fCurrentToneDefinitionList;
  if (list) {
    const QString newName = tEnumString::NewCustomToneDefinition(list->ToneDefinitionType());
    // Names are measured in the rows' own font. The widest one feeds the left column's width in
    // LayoutForm.
    const QFontMetricsF metrics(KitFont(cItemFontSize, false, ListBox_ItemList->viewport()));
    auto addItem = [&](int aID, const QString& aName) {
      auto* item = new TListBoxItem(ListBox_ItemList);
      item->SetTag(aID);
      // An item with no name shows the type's new-item text.
      item->SetText(aName.isEmpty() ? newName : FlatSignsForDisplay(aName));
      textWidth = std::max(textWidth, int(std::ceil(metrics.horizontalAdvance(item->Text()))));
      item->SetHeight(28);
      item->SetFontSize(cItemFontSize);
      item->SetFontColor(0xFF202020);
      if (aID == aSelectID)
        selectIndex = item->Index();
    };
    if (aCustom) {
      for (int i = 0; i < list->CustomCount(); ++i) {
        tChordDefinitionDynamic* item = list->GetCustomByIndexDynamic(i);
        // Temporary custom items are left out of the list.
        if (item && !item->IsTemporary())
          addItem(item->ChordID(), item->AsStatic().NamePlainText());
      }
    } else {
      // Predefined items are tagged with their IDs, which run from 0 to PredefinedCount−1.
      for (int id = 0; id < list->PredefinedCount(); ++id)
        addItem(id, list->GetDefinedByIDStatic(id).NamePlainText());
    }
  }
  ListBox_ItemList->EndUpdate();
  // The window is laid out again only when the widest name changes.
  if (textWidth != fItemListTextWidth) {
    fItemListTextWidth = textWidth;
    LayoutForm();
  }
  // If the wanted ID is not in the list, the first row is chosen. An empty list hides the detail
  // area.
  if (selectIndex < 0 && ListBox_ItemList->Count() > 0)
    selectIndex = 0;
  if (selectIndex < 0) {
    Layout_Detail->hide();
  } else {
    ListBox_ItemList->SetItemIndex(selectIndex);
    ListBox_ItemList->scrollToItem(ListBox_ItemList->item(selectIndex));
    // Called directly so the detail editor shows the row chosen here.
    ListBox_ItemListChange();
  }
}

void tToneLibraryForm::ListBox_ItemListChange()
{
  TListBoxItem* selected = ListBox_ItemList->Selected();
  if (selected == nullptr || fCurrentToneDefinitionList == nullptr)
    return;
  // Rows on the custom tab can be edited; predefined rows are read-only.
  const tToneEditState state =
      TabControl_ChordList->currentIndex() == 1 ? tToneEditState::tesEditAllowed : tToneEditState::tesReadOnly;
  auto onState = [this](QObject* aSender, tToneEditState aState) { EditStateChanged(aSender, aState); };
  // Only one editor kind is visible at a time, so the other kind's rectangle is hidden first.
  if (IsProgressionList()) {
    if (tToneLibChordEditFrame* chords = tToneLibChordEditFrame::Instance())
      chords->Rectangle_Main->hide();
    tToneLibChordProgEditFrame* editor = tToneLibChordProgEditFrame::CheckCreate();
    // The edit-state callback is set again on each showing, then the editor is placed in the
    // detail area on the row's ID.
    editor->fOnEditStateChanged = onState;
    editor->ShowIt(Layout_Detail, fCurrentToneDefinitionList, selected->Tag());
    editor->SetEditState(state);
    editor->Rectangle_Main->show();
  } else {
    if (tToneLibChordProgEditFrame* progressions = tToneLibChordProgEditFrame::Instance())
      progressions->Rectangle_Main->hide();
    tToneLibChordEditFrame* editor = tToneLibChordEditFrame::CheckCreate();
    editor->fOnEditStateChanged = onState;
    editor->ShowIt(Layout_Detail, fCurrentToneDefinitionList, selected->Tag());
    editor->SetEditState(state);
    editor->Rectangle_Main->show();
  }
  Layout_Detail->show();
  LayoutForm();
}

void tToneLibraryForm::SetEditorState(tToneEditState aEditState)
{
  // CheckCreate makes the matching editor if it does not exist yet.
  if (IsProgressionList())
    tToneLibChordProgEditFrame::CheckCreate()->SetEditState(aEditState);
  else
    tToneLibChordEditFrame::CheckCreate()->SetEditState(aEditState);
}

void tToneLibraryForm::Button_AddItemClick()
{
  if (fCurrentToneDefinitionList == nullptr)
    return;
  // A new item is always a custom item, so the list silently switches to the custom tab and
  // enables deleting.
  if (TabControl_ChordList->currentIndex() == 0) {
    Button_DeleteItem->setEnabled(true);
    fIsUpdating = true;
    TabControl_ChordList->setCurrentIndex(1);
    fIsUpdating = false;
  }
  tChordDefinitionDynamic* item = fCurrentToneDefinitionList->NewCustomItem();
  if (IsProgressionList()) {
    // The list makes a new progression's steps on tone 0; the progression editor stores a step as
    // the key note's tone 60 plus the step, and a progression on tone 0 would sound five octaves
    // down. The steps are stored as the editor shows them from the start.
    for (tBasicNote& step : item->Tones)
      step = tToneLibChordProgEditFrame::EncodeChord(((step.Tone % 12) + 12) % 12, Ord(step.ChordQuality) - 1);
    item->AutoCalcName();
  }
  // The unsaved new item's ID is kept so that a cancel or a close can remove it. FillItemList
  // selects the item and shows it, then the editor is put into the edit-begin state.
  fNewIDBeginEdited = item->ChordID();
  FillItemList(true, fNewIDBeginEdited);
  SetEditorState(tToneEditState::tesEditBegin);
}

void tToneLibraryForm::Button_DeleteItemClick()
{
  TListBoxItem* selected = ListBox_ItemList->Selected();
  if (selected == nullptr || fCurrentToneDefinitionList == nullptr)
    return;
  const int id = selected->Tag();
  // The confirmation text is made of the delete text with the row's name, followed by two more
  // texts.
  const QString message = OSFormat(QStringLiteral("%s (%s)..."), {gProgStr[316], selected->Text()}) +
                          QStringLiteral("\n\n") + gProgStr[5313] + QStringLiteral("\n\n") + gProgStr[5090];
  bool ok = false;
  // The dialog runs synchronously, and ok becomes true only for the OK result.
  OSMessageDialogSync(tOSMessageType::omtGeneral, message, QString(),
                      tMsgDlgButtons{tMsgDlgBtn::mbOK, tMsgDlgBtn::mbCancel}, tMsgDlgType::mtConfirmation,
                      [&ok](tModalResult aResult) { ok = aResult == mrOk; });
  // The list is refilled only when Delete reports success.
  if (ok && fCurrentToneDefinitionList->Delete(id, true))
    FillItemList(true, -1);
}

void tToneLibraryForm::EditStateChanged(QObject*, tToneEditState aEditState)
{
  // While an edit is beginning, the list and its tabs are disabled so no other row can be chosen.
  // Every other state enables them again.
  const bool enabled = aEditState != tToneEditState::tesEditBegin;
  Rectangle_LeftList->setEnabled(enabled);
  TabControl_ChordList->setEnabled(enabled);
  if (aEditState == tToneEditState::tesEditSaved) {
    if (fCurrentToneDefinitionList)
      fCurrentToneDefinitionList->SetIsChanged(true);
    fNewIDBeginEdited = -1;
    FillItemList(true, -1);
  } else if (aEditState == tToneEditState::tesEditCancelled && fNewIDBeginEdited >= 0) {
    const int id = fNewIDBeginEdited;
    fNewIDBeginEdited = -1;
    if (fCurrentToneDefinitionList)
      fCurrentToneDefinitionList->Delete(id, false);
    FillItemList(true, -1);
  }
}

bool tToneLibraryForm::FormCloseQuery()
{
  // If a new item is still unsaved, a progression is dropped as cancelled. The chord editor is
  // asked instead and may refuse the close. The list pointer is cleared only when the close goes
  // on.
  if (fNewIDBeginEdited >= 0) {
    if (IsProgressionList()) {
      EditStateChanged(this, tToneEditState::tesEditCancelled);
    } else if (tToneLibChordEditFrame* editor = tToneLibChordEditFrame::Instance()) {
      if (!editor->CloseRequest())
        return false;
    }
  }
  fCurrentToneDefinitionList = nullptr;
  return true;
}

void tToneLibraryForm::closeEvent(QCloseEvent* aEvent)
{
  if (!FormCloseQuery()) {
    aEvent->ignore();
    return;
  }
  QDialog::closeEvent(aEvent);
}

void tToneLibraryForm::done(int aResult)
{
  // The close box and Escape ask first; the bottom buttons end a score show, which never asks.
  if (Rectangle_LeftList->isVisible() && !FormCloseQuery())
    return;
  // The bottom buttons call QDialog::done directly, which bypasses this close query.
  QDialog::done(aResult);
}

// ---------------------------------------------------------------------------------------------
// Type tabs and score mode

void tToneLibraryForm::TabControl_DefTypeChange()
{
  // Without a score library, as in plain list editing, the type tabs do nothing.
  if (fScoreLibrary == nullptr)
    return;
  const int tab = TabControl_DefType->currentIndex();
  if (tab == cScoresTab) {
    PrepareToShowScoreLibrary(fScoreLibrary, {});
  } else if (fToneLibrary) {
    if (tToneLibraryScoresFrame* panel = tToneLibraryScoresFrame::Instance())
      panel->FinishedShow();
    // Indexed by tab 0 to 3, in the same order ShowWindowAction maps to windows.
    const tToneDefinitionType types[4] = {tToneDefinitionType::tdtChord, tToneDefinitionType::tdtChordInversion,
                                          tToneDefinitionType::tdtChordProgression, tToneDefinitionType::tdtScale};
    SetScoreMode(false);
    ShowToneDefinitionList(fToneLibrary->GetToneDefinitionList(types[tab]), true);
  }
  // Reports the window that belongs to the newly chosen tab.
  ShowWindowAction(tWindowShowing::wsMusicLibrary, true);
}

void tToneLibraryForm::SetScoreMode(bool aScoreMode)
{
  // Score mode hides the list and both definition editors and shows the bottom panel. Leaving
  // score mode hides the bottom panel again.
  Rectangle_LeftList->setVisible(!aScoreMode);
  if (aScoreMode) {
    fCurrentToneDefinitionList = nullptr;
    if (tToneLibChordEditFrame* chords = tToneLibChordEditFrame::Instance())
      chords->Rectangle_Main->hide();
    if (tToneLibChordProgEditFrame* progressions = tToneLibChordProgEditFrame::Instance())
      progressions->Rectangle_Main->hide();
  }
  Layout_BottomPanel->setVisible(aScoreMode);
  LayoutForm();
}

void tToneLibraryForm::PrepareToShowScoreLibrary(tScoreLibraryBase* aScoreLibrary, tScoreRefConfigSet aScoreRefConfig)
{
  SetScoreMode(true);
  tToneLibScoreRefEditFrame::CheckCreate()->hide();
  tToneLibraryScoresFrame* panel = tToneLibraryScoresFrame::CheckCreate(
      aScoreLibrary, [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction, tNotifyEvent) {
        ShowWindowAction(aWindow, aShow);
      });
  fScoreRefConfig = aScoreRefConfig;
  // An empty config means browsing the library with a Close button. Otherwise a score is being
  // picked for a reference, with Next and Cancel buttons.
  const bool browsing = aScoreRefConfig.IsEmpty();
  Rectangle_TopBar->show();
  TabControl_DefType->setVisible(browsing && fToneLibrary != nullptr);
  Label_Title->setVisible(!browsing);
  Button_Next->setVisible(!browsing);
  Button_Cancel->setVisible(!browsing);
  Button_Close->setVisible(browsing);
  Button_Ok->hide();
  // The score panel's pop-ups cover the whole window through PopupParentShow.
  auto popup = [this](QWidget* aFrame, bool aShow) { PopupParentShow(aFrame, aShow); };
  if (browsing) {
    setWindowTitle(gProgStr[72]);
    panel->PrepareToShow(popup, nullptr);
  } else {
    setWindowTitle(gProgStr[72] + QStringLiteral(" - ") + gProgStr[518]);
    panel->PrepareToShow(popup, Button_Next);
    Label_Title->setText(OSFormat(gProgStr[5602], {1, 2}) + gProgStr.GetColon(1) + gProgStr[2310]);
  }
  // Placed in the detail area, the panel is stretched to fill it by LayoutForm.
  panel->setParent(Layout_Detail);
  panel->show();
  Layout_Detail->show();
  LayoutForm();
}

std::unique_ptr<tLessonScoreReference> tToneLibraryForm::ShowScoreLibrary()
{
  const int result = exec();
  // The reference built by Next is returned only when the dialog was accepted. fNewScoreRef is
  // emptied either way, and a browse closed with Close returns nullptr.
  std::unique_ptr<tLessonScoreReference> reference = std::move(fNewScoreRef);
  if (result != QDialog::Accepted)
    reference.reset();
  if (tToneLibraryScoresFrame* panel = tToneLibraryScoresFrame::Instance())
    panel->FinishedShow();
  if (tToneLibScoreRefEditFrame* editor = tToneLibScoreRefEditFrame::Instance())
    editor->hide();
  return reference;
}

void tToneLibraryForm::ShowScoreRefEditor(tLessonScoreReference* aScoreRef, int aPlaybackTempo)
{
  tToneLibScoreRefEditFrame* editor = tToneLibScoreRefEditFrame::CheckCreate();
  editor->PrepareToShow(fScoreRefConfig, aScoreRef, aPlaybackTempo, Button_Ok);
  editor->setParent(Layout_Detail);
  editor->show();
  Layout_Detail->show();
  LayoutForm();
  ShowWindowAction(tWindowShowing::wsScoreEditor, true);
}

void tToneLibraryForm::Button_NextClick()
{
  tToneLibraryScoresFrame* panel = tToneLibraryScoresFrame::Instance();
  const int count = panel ? panel->SelectedScores().Count() : 0;
  // Next expects exactly one selected score, and kvAssert reports any other count.
  kvAssert(count == 1,
           QStringLiteral("tToneLibraryForm.Button_NextClick: SelectedScores.Count=") + QString::number(count));
  tLibScore* score = panel->SelectedScores()[0];
  panel->FinishedShow();
  Label_Title->setText(OSFormat(gProgStr[5602], {2, 2}) + gProgStr.GetColon(1) + gProgStr[2312]);
  Button_Next->hide();
  Button_Ok->show();
  // The reference is built with the config stored by PrepareToShowScoreLibrary. fNewScoreRef owns
  // it until ShowScoreLibrary takes it.
  fNewScoreRef = tLessonScoreReference::CreateFromScore(score, fScoreRefConfig);
  ShowScoreRefEditor(fNewScoreRef.get(), -1);
}

void tToneLibraryForm::Button_OkClick()
{
  // The editor's OK runs only while the editor is shown. Calling QDialog::done directly skips the
  // close query in done.
  if (tToneLibScoreRefEditFrame* editor = tToneLibScoreRefEditFrame::Instance(); editor && editor->isVisible()) {
    editor->OnOkClick();
    editor->EndOfShow();
  }
  QDialog::done(QDialog::Accepted);
}

void tToneLibraryForm::Button_CancelClick()
{
  if (tToneLibScoreRefEditFrame* editor = tToneLibScoreRefEditFrame::Instance())
    editor->EndOfShow();
  // In list editing, reject goes through done and its close query. In score mode the dialog is
  // ended directly.
  if (Rectangle_LeftList->isVisible())
    reject();
  else
    QDialog::done(QDialog::Rejected);
}

void tToneLibraryForm::Button_CloseClick()
{
  if (tToneLibScoreRefEditFrame* editor = tToneLibScoreRefEditFrame::Instance())
    editor->EndOfShow();
  QDialog::done(QDialog::Accepted);
}

bool tToneLibraryForm::ShowScoreRefEdit(tLessonScoreReference* aScoreRef, tScoreRefConfigSet aScoreRefConfig,
                                        int aPlaybackTempo)
{
  fScoreRefConfig = aScoreRefConfig;
  SetScoreMode(true);
  setWindowTitle(gProgStr[72] + QStringLiteral(" - ") + gProgStr[518]);
  if (tToneLibraryScoresFrame* panel = tToneLibraryScoresFrame::Instance())
    panel->hide();
  // The editor works on a copy, and aScoreRef takes the copy's values only when the dialog is
  // accepted. A cancel leaves aScoreRef unchanged.
  auto copy = std::make_unique<tLessonScoreReference>(aScoreRef->ScoreRefConfig());
  copy->Assign(*aScoreRef);
  ShowScoreRefEditor(copy.get(), aPlaybackTempo);
  Button_Next->hide();
  Button_Close->hide();
  Button_Cancel->show();
  Button_Ok->show();
  // The top bar is hidden only during this exec and shown again right after it.
  Rectangle_TopBar->hide();
  LayoutForm();
  const int result = exec();
  Rectangle_TopBar->show();
  if (tToneLibScoreRefEditFrame* editor = tToneLibScoreRefEditFrame::Instance())
    editor->EndOfShow();
  LayoutForm();
  if (result == QDialog::Accepted)
    aScoreRef->Assign(*copy);
  return result == QDialog::Accepted;
}

void tToneLibraryForm::PopupParentShow(QWidget* aFrame, bool aShow)
{
  aFrame->setParent(this);
  // Updates are off while the window's parts swap, so the change is painted once. The frame covers
  // the whole window when shown, and hiding it brings the hidden parts back.
  setUpdatesEnabled(false);
  Layout_BottomPanel->setVisible(!aShow);
  Layout_Detail->setVisible(!aShow);
  Rectangle_TopBar->setVisible(!aShow);
  aFrame->setGeometry(rect());
  aFrame->setVisible(aShow);
  if (aShow)
    aFrame->raise();
  setUpdatesEnabled(true);
  LayoutForm();
}
