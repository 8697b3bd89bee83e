// The score-library panel: list, filter, selection, playing, editing and deleting.
#include "screens/editors/frToneLibraryScores.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uBaseUtils_Widgets.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uScoreLibrary.h"
#include "library/uScoreLibrary_Database.h"
#include "screens/editors/frToneLibScoreEdit.h"
#include "screens/setup/uVMExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>

#include <memory>

namespace {

// The single panel shared by CheckCreate, Instance and FreeInstance; nullptr before the first
// CheckCreate and after FreeInstance.
tToneLibraryScoresFrame* gToneLibraryScoresFrame = nullptr;

// The top panel's fixed height. The score list fills everything below it.
constexpr int cTopPanelHeight = 153;
constexpr int cToolButtonWidth = 36;

// Plain text so score data is never read as rich text. Colour and pixel size come from the style
// sheet.
QLabel* MakeLabel(QWidget* aParent, int aFontSize, const QString& aColor)
{
  auto* label = new QLabel(aParent);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent; font-size: %2px;").arg(aColor).arg(aFontSize));
  return label;
}

// Every tool button is 36 high; LayoutTopPanel counts on this when placing the button row.
tCtrlSkinBtnIcon* MakeToolButton(QWidget* aParent, tVectorSymbolID aSymbol, int aWidth)
{
  auto* button = new tCtrlSkinBtnIcon(aParent);
  button->resize(aWidth, 36);
  button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_ToolButton);
  button->SetVectorSymbolID(aSymbol);
  return button;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tListBoxItemScoreLibItem

tListBoxItemScoreLibItem::tListBoxItemScoreLibItem(QWidget* aOwner, tListBoxColumns* aColumns, tLibScore* aScoreItem)
    : tCustomPlayListBoxItem(aOwner, aColumns), fScoreItem(aScoreItem)
{
  // Each row is 36 high.
  SetHeight(36);
  // The seven texts in column order. Field i goes to column i+1, so the narrow column 0 carries no
  // text.
  const QString texts[7] = {
      aScoreItem->Title(),
      aScoreItem->Category(),
      aScoreItem->Composer(),
      FlatSignsForDisplay(gTonesNaming().GetKeyNameLong(aScoreItem->Key(), aScoreItem->ScaleMode())),
      tTimeSignature::ToStr(aScoreItem->TimeSignature()),
      QString::number(aScoreItem->BarCount()),
      aScoreItem->VoiceCountString()};
  fTextFields.resize(7);
  for (int i = 0; i < 7; ++i)
    fTextFields[size_t(i)].Init(i + 1, 15, 0xFF000000, tTextAlign::taLeading, QMarginsF(), texts[i]);
}

// ---------------------------------------------------------------------------------------------
// Creation

tToneLibraryScoresFrame* tToneLibraryScoresFrame::CheckCreate(tScoreLibraryBase* aScoreLibrary,
                                                              tShowWindowAction aShowWindowAction)
{
  // The panel is created once, but each call replaces the library and the show action, so the
  // latest caller's values win.
  if (gToneLibraryScoresFrame == nullptr)
    gToneLibraryScoresFrame = new tToneLibraryScoresFrame();
  gToneLibraryScoresFrame->fScoreLibrary = aScoreLibrary;
  // A missing action is only warned about here. ShowWindowAction later warns again and does
  // nothing.
  if (!aShowWindowAction)
    kvWarnInternal(QStringLiteral("tToneLibraryScoresFrame.CheckCreate: ShowWindowAction not assigned"));
  gToneLibraryScoresFrame->fShowWindowAction = std::move(aShowWindowAction);
  return gToneLibraryScoresFrame;
}

tToneLibraryScoresFrame* tToneLibraryScoresFrame::Instance()
{
  return gToneLibraryScoresFrame;
}

void tToneLibraryScoresFrame::FreeInstance()
{
  delete gToneLibraryScoresFrame;
  gToneLibraryScoresFrame = nullptr;
}

tToneLibraryScoresFrame::tToneLibraryScoresFrame()
    : fScoreLibFilter(std::make_unique<tScoreLibFilter>()), fSelectedScores(std::make_unique<tScoreList>(false))
{
  setObjectName(QStringLiteral("ToneLibraryScoresFrame"));
  resize(775, 560);
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("tToneLibraryScoresFrame { background: #FFFFFF; }"));

  // Eight columns: a narrow leading column 0, then the seven text columns that every row fills.
  fLibraryColumns = std::make_unique<tListBoxColumns>(std::vector<int>{6, 300, 120, 200, 90, 90, 90, 90}, 36, 1, false);
  fLibraryColumns->SetRowSeperatorColor(0xFFDDDDDD);
  // The last column floats and takes whatever width the others leave.
  fLibraryColumns->SetLastColumnFloats(true);

  Layout_TopPanel = new QWidget(this);
  Rectangle_Filter = new QFrame(Layout_TopPanel);
  Rectangle_Filter->setGeometry(17, 7, 324, 116);
  Rectangle_Filter->setStyleSheet(QStringLiteral("QFrame { background: #F2F2F2; border: none; }"));
  Label_Filter = MakeLabel(Rectangle_Filter, 15, QStringLiteral("#6A6A6A"));
  Label_Filter->setGeometry(8, 4, 300, 20);
  const QString editStyle = QStringLiteral("font-size: 13px; color: #202020; background: #FFFFFF;");
  Label_FilterTitle = MakeLabel(Rectangle_Filter, 13, QStringLiteral("#202020"));
  Label_FilterTitle->setGeometry(8, 30, 130, 22);
  Edit_FilterTitle = new QLineEdit(Rectangle_Filter);
  Edit_FilterTitle->setGeometry(146, 30, 169, 22);
  Edit_FilterTitle->setStyleSheet(editStyle);
  Label_FilterComposer = MakeLabel(Rectangle_Filter, 13, QStringLiteral("#202020"));
  Label_FilterComposer->setGeometry(8, 58, 130, 22);
  Edit_FilterComposer = new QLineEdit(Rectangle_Filter);
  Edit_FilterComposer->setGeometry(146, 58, 169, 22);
  Edit_FilterComposer->setStyleSheet(editStyle);
  Label_FilterCategory = MakeLabel(Rectangle_Filter, 13, QStringLiteral("#202020"));
  Label_FilterCategory->setGeometry(8, 86, 130, 22);
  ComboBox_FilterCategory = new QComboBox(Rectangle_Filter);
  ComboBox_FilterCategory->setGeometry(146, 86, 169, 22);
  ComboBox_FilterCategory->setMaxVisibleItems(16);
  ComboBox_FilterCategory->setStyleSheet(editStyle);
  Button_ClearFilter = MakeToolButton(Layout_TopPanel, tVectorSymbolID::vsClear, 130);
  Button_ClearFilter->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaTextLeading);
  Button_ClearFilter->move(349, 87);
  Label_ScoreCount = MakeLabel(Layout_TopPanel, 14, QStringLiteral("#202020"));
  Label_ScoreCount->setGeometry(17, 127, 400, 22);

  Button_ImportXML = MakeToolButton(Layout_TopPanel, tVectorSymbolID::vsPlus, 174);
  Button_ImportXML->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaTextLeading);
  // Its text has no leading blanks: the plus (5 to each side, drawn with a 2 wide pen) stands
  // 6 units clear before the text's left edge.
  Button_ImportXML->SetVectorSymbolOffsetX(-12);
  Button_ScoreEdit = MakeToolButton(Layout_TopPanel, tVectorSymbolID::vsEditPen, cToolButtonWidth);
  Button_ScoreDelete = MakeToolButton(Layout_TopPanel, tVectorSymbolID::vsBin, cToolButtonWidth);
  // The bin stands on its reference point (24 high above it): lowered by half its height it sits
  // in the middle of the button instead of running over its top edge.
  Button_ScoreDelete->SetVectorSymbolOffsetY(12);
  Button_SelectAll = MakeToolButton(Layout_TopPanel, tVectorSymbolID::vsSelectAll, cToolButtonWidth);
  Button_UnselectAll = MakeToolButton(Layout_TopPanel, tVectorSymbolID::vsUnSelectAll, cToolButtonWidth);
  Button_ImportDB = MakeToolButton(Layout_TopPanel, tVectorSymbolID::vsImport, cToolButtonWidth);
  ButtonExportDB = MakeToolButton(Layout_TopPanel, tVectorSymbolID::vsExport, cToolButtonWidth);

  ListBox_ScoreList = new TListBox(this);
  ListBox_ScoreList->setObjectName(QStringLiteral("ListBox_ScoreList"));
  ListBox_ScoreList->setFocusPolicy(Qt::NoFocus);
  ListBox_ScoreList->setStyleSheet(QStringLiteral("QListWidget { background: #FFFFFF; border: none; }"));
  // Moving the pointer over the list updates fHoverItem, the row on which the play and stop
  // buttons act.
  ListBox_ScoreList->OnMouseMove = [this](tSender, Qt::KeyboardModifiers, double aX, double aY) {
    tCustomPlayListBoxItem::ListBoxMouseMove(ListBox_ScoreList, aX, aY, fHoverItem);
  };
  ListBox_ScoreList->OnChange = [this](tSender) {
    tCustomPlayListBoxItem::ListBoxChange(ListBox_ScoreList, fHoverItem);
  };

  connect(Edit_FilterTitle, &QLineEdit::textEdited, this, [this] { Edit_FilterTitleChangeTracking(); });
  connect(Edit_FilterComposer, &QLineEdit::textEdited, this, [this] { Edit_FilterComposerChangeTracking(); });
  connect(ComboBox_FilterCategory, &QComboBox::currentIndexChanged, this, [this] { ComboBox_FilterCategoryChange(); });
  Button_ClearFilter->OnClick = [this] { Button_ClearFilterClick(); };
  Button_ImportXML->OnClick = [this] { Button_ImportXMLClick(); };
  Button_ScoreEdit->OnClick = [this] { Button_ScoreEditClick(); };
  Button_ScoreDelete->OnClick = [this] { Button_ScoreDeleteClick(); };
  Button_SelectAll->OnClick = [this] { Button_SelectAllClick(); };
  Button_UnselectAll->OnClick = [this] { Button_UnselectAllClick(); };
  Button_ImportDB->OnClick = [this] { Button_ImportDBClick(); };
  ButtonExportDB->OnClick = [this] { ButtonExportDBClick(); };

  // The panel's own resize re-lays out the top panel, and the viewport's resize refits the
  // columns. Rows get this filter in UpdateScoreList so clicks and double clicks reach the panel.
  installEventFilter(this);
  fScoreListViewport = ListBox_ScoreList->viewport();
  fScoreListViewport->installEventFilter(this);
  // Laid out once now, before any resize event arrives.
  LayoutTopPanel();
  gProgStr.AddNotifyMeOnLoad(this, &tToneLibraryScoresFrame::LanguageChanged,
                             QStringLiteral("tToneLibraryScoresFrame.Create"));
  LanguageChanged(this);
  // With nothing selected yet, editing and deleting start disabled.
  UpdateButtons();
}

tToneLibraryScoresFrame::~tToneLibraryScoresFrame()
{
  gProgStr.RemoveNotify(this, &tToneLibraryScoresFrame::LanguageChanged);
  // Clears the player callback, which captures this panel, so no notification reaches a deleted
  // panel.
  if (gMidiPlayer)
    gMidiPlayer->SetOnPlayerNotification({});
  // An import still waiting in the viewer belongs to the panel.
  if (fImportedScore != nullptr && fScoreLibrary != nullptr && !fScoreLibrary->ScoreList().Contains(fImportedScore))
    delete fImportedScore;
  fImportedScore = nullptr;
  fHoverItem = nullptr;
  fListboxLibraryColumnHeader = nullptr;
  // Detached before the list and its viewport are deleted, so no event reaches this filter during
  // teardown.
  fScoreListViewport->removeEventFilter(this);
  fScoreListViewport = nullptr;
  // Deleted here because child widgets would otherwise be destroyed by QWidget's destructor, after
  // members such as fLibraryColumns that every row and the header point to.
  delete ListBox_ScoreList;
  ListBox_ScoreList = nullptr;
}

void tToneLibraryScoresFrame::LanguageChanged(tSender)
{
  Label_Filter->setText(gProgStr[1965]);
  Label_FilterTitle->setText(gProgStr[1959]);
  Label_FilterCategory->setText(gProgStr[1966]);
  Label_FilterComposer->setText(gProgStr[1967]);
  // The spaces leave room for the symbol.
  Button_ClearFilter->SetText(QStringLiteral("    ") + gProgStr[1969]);
  Button_ImportXML->SetText(gProgStr[2217]);
  Button_ImportDB->setToolTip(gProgStr[1981]);
  ButtonExportDB->setToolTip(gProgStr[1991]);
  Button_SelectAll->setToolTip(gProgStr[1979]);
  Button_UnselectAll->setToolTip(gProgStr[1980]);
  Button_ScoreEdit->setToolTip(gProgStr[1975]);
  Button_ScoreDelete->setToolTip(gProgStr[1976]);
  // Entry 0 is unused because column 0 has no title; the loop sets columns 1 to 7.
  const int titles[8] = {0, 1959, 1966, 1967, 1750, 911, 1978, 1968};
  for (int i = 1; i < 8; ++i)
    fLibraryColumns->SetColumnTitle(i, gProgStr[titles[i]]);
  // A column too narrow for its title is widened to show it whole.
  tColumnHeaderListBoxItem::WidenColumnsToTitles(*fLibraryColumns, 1, 7, this);
  if (fListboxLibraryColumnHeader)
    fListboxLibraryColumnHeader->update();
}

bool tToneLibraryScoresFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == this && aEvent->type() == QEvent::Resize) {
    LayoutTopPanel();
  } else if (aWatched == fScoreListViewport && aEvent->type() == QEvent::Resize) {
    // A panel sized while hidden hands its list the new size only when it shows: the columns are
    // fitted to the room the list has then.
    if (!fModelRows.empty())
      FitColumnsToTexts();
  } else if (auto* row = dynamic_cast<tListBoxItemScoreLibItem*>(aWatched)) {
    // A release is passed on to the panel and still reaches the row. A double click is consumed
    // once the panel has handled it.
    if (aEvent->type() == QEvent::MouseButtonRelease) {
      ListBox_ScoreListItemMouseUp(row, static_cast<QMouseEvent*>(aEvent)->modifiers());
    } else if (aEvent->type() == QEvent::MouseButtonDblClick) {
      ListBox_ScoreListItemDblClick(row);
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void tToneLibraryScoresFrame::LayoutTopPanel()
{
  const int w = width();
  Layout_TopPanel->setGeometry(0, 0, w, cTopPanelHeight);
  // Clamped at 0 so a panel shorter than the top panel gives the list no negative height.
  ListBox_ScoreList->setGeometry(0, cTopPanelHeight, w, std::max(0, height() - cTopPanelHeight));
  if (!fModelRows.empty())
    FitColumnsToTexts();
  // The tool buttons stand right-anchored in one row at the bottom of the top panel.
  int x = w - 17;
  // Example: 153 - 36 - 8 = 109, so the 36-high buttons end 8 above the panel's bottom edge.
  const int y = cTopPanelHeight - 36 - 8;
  // Placed right to left with 4 between buttons; hidden buttons take no room. Example: with width
  // 775 the export button goes to x 722 and import to x 682.
  for (tCtrlSkinBtnIcon* button :
       {ButtonExportDB, Button_ImportDB, Button_UnselectAll, Button_SelectAll, Button_ScoreDelete, Button_ScoreEdit}) {
    if (button->isHidden())
      continue;
    x -= button->width();
    button->move(x, y);
    x -= 4;
  }
  // Import XML stands 17 from the top and right edges.
  Button_ImportXML->move(w - 17 - Button_ImportXML->width(), 17);
}

// ---------------------------------------------------------------------------------------------
// Showing

void tToneLibraryScoresFrame::PrepareToShow(tShowFrameEvent aPopupParentShow, QWidget* aNextButton)
{
  // Selection is cleared before the multi-select mode changes, so no marks carry over from a
  // previous showing.
  fPopupParentShow = std::move(aPopupParentShow);
  fNextButton = aNextButton;
  SetSelectedItem(nullptr, false);
  // Multi-selection and its four buttons exist only when no Next button is given. With a Next
  // button, one score at a time is selected.
  fAllowMultiScoreSelect = aNextButton == nullptr;
  for (tCtrlSkinBtnIcon* button : {Button_SelectAll, Button_UnselectAll, Button_ImportDB, ButtonExportDB})
    button->setVisible(fAllowMultiScoreSelect);
  // Re-laid out because button visibility just changed.
  LayoutTopPanel();
  if (aNextButton)
    aNextButton->setEnabled(false);
  if (fScoreLibrary)
    fScoreLibrary->Refresh();
  UpdateCategoryFilter();
  UpdateScoreList();
}

void tToneLibraryScoresFrame::FinishedShow()
{
  // Hiding also stops any playback and resets the rows' play symbols.
  hide();
  StopButtonClick(this);
}

void tToneLibraryScoresFrame::Abortshow()
{
  // fScoreEditCancelButton is set only while ShowScore's viewer is up. Clicking it ends the viewer
  // the way a user's cancel would.
  if (fScoreEditCancelButton)
    fScoreEditCancelButton->click();
}

void tToneLibraryScoresFrame::ShowWindowAction(tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction)
{
  if (!fShowWindowAction) {
    kvWarnInternal(QStringLiteral("tToneLibraryScoresFrame.ShowWindowAction: ShowWindowAction not assigned"));
    return;
  }
  // Closing the import or the viewer turns into showing the music library. Example:
  // (wsScoreViewer, false) becomes (wsMusicLibrary, true).
  if (!aShow && (aWindow == tWindowShowing::wsMusicXmlImport || aWindow == tWindowShowing::wsScoreViewer)) {
    aWindow = tWindowShowing::wsMusicLibrary;
    aShow = true;
  }
  fShowWindowAction(this, aWindow, aShow, aAction, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Filter and list

void tToneLibraryScoresFrame::Edit_FilterTitleChangeTracking()
{
  // Ignored while fIsUpdating is set, or when the text already equals the filter's, so clearing
  // and refilling never refilter on their own.
  if (fIsUpdating || Edit_FilterTitle->text() == fScoreLibFilter->Title())
    return;
  fScoreLibFilter->SetTitle(Edit_FilterTitle->text());
  ApplyFilter();
}

void tToneLibraryScoresFrame::Edit_FilterComposerChangeTracking()
{
  if (fIsUpdating || Edit_FilterComposer->text() == fScoreLibFilter->Composer())
    return;
  fScoreLibFilter->SetComposer(Edit_FilterComposer->text());
  ApplyFilter();
}

void tToneLibraryScoresFrame::ComboBox_FilterCategoryChange()
{
  if (fIsUpdating || ComboBox_FilterCategory->currentIndex() < 0)
    return;
  const QString text = ComboBox_FilterCategory->currentText();
  if (text == fScoreLibFilter->Category())
    return;
  fScoreLibFilter->SetCategory(text);
  ApplyFilter();
}

void tToneLibraryScoresFrame::Button_ClearFilterClick()
{
  // The fields are cleared under fIsUpdating so their handlers do nothing, and the filter is
  // applied once at the end.
  fIsUpdating = true;
  fScoreLibFilter->Reset();
  Edit_FilterTitle->clear();
  Edit_FilterComposer->clear();
  // Index 0 is the entry UpdateCategoryFilter always adds before the library's categories.
  ComboBox_FilterCategory->setCurrentIndex(0);
  fIsUpdating = false;
  ApplyFilter();
}

void tToneLibraryScoresFrame::UpdateCategoryFilter()
{
  // Both the flag and the signal blocker keep the refill from reaching
  // ComboBox_FilterCategoryChange.
  fIsUpdating = true;
  {
    const QSignalBlocker blocker(ComboBox_FilterCategory);
    const QString selected = ComboBox_FilterCategory->currentText();
    QStringList categories;
    if (fScoreLibrary)
      fScoreLibrary->ReadCategories(&categories);
    ComboBox_FilterCategory->clear();
    ComboBox_FilterCategory->addItem(gProgStr[1983]);
    ComboBox_FilterCategory->addItems(categories);
    // The previous choice is restored if it still exists. Otherwise Qt leaves index 0, which the
    // first addItem into the emptied combo selected.
    const int index = ComboBox_FilterCategory->findText(selected);
    if (index >= 0)
      ComboBox_FilterCategory->setCurrentIndex(index);
  }
  fIsUpdating = false;
}

void tToneLibraryScoresFrame::UpdateScoreList()
{
  // The selection is dropped before the rows it points to are deleted below.
  SetSelectedItem(nullptr, false);
  fHoverItem = nullptr;
  // Every score, sorted by title; the filter only shows and hides their rows afterwards.
  tScoreList scores(false);
  if (fScoreLibrary)
    fScoreLibrary->GetFilteredScorelist(scores, tScoreLibFilter());
  scores.Sort(false);

  ListBox_ScoreList->BeginUpdate();
  ListBox_ScoreList->Clear();
  fModelRows.clear();
  fModelIndexOfScore.clear();
  // Created before the rows, so the header is list row 0 and model row i is list row i+1.
  fListboxLibraryColumnHeader =
      new tColumnHeaderListBoxItem(ListBox_ScoreList, fLibraryColumns.get(), QStringList(), -16);
  fModelRows.reserve(size_t(scores.Count()));
  for (int i = 0; i < scores.Count(); ++i) {
    auto* row = new tListBoxItemScoreLibItem(ListBox_ScoreList, fLibraryColumns.get(), scores[i]);
    row->OnPlayClick = [this](tSender aSender) { PlayButtonClick(aSender); };
    row->OnStopClick = [this](tSender aSender) { StopButtonClick(aSender); };
    row->installEventFilter(this);
    // Maps each score to its model index so RowOfScore can find its row without searching.
    fModelIndexOfScore[scores[i]] = fModelRows.size();
    // Every row starts shown; ApplyFilter then hides the rows that do not match.
    fModelRows.push_back({row, true});
  }
  ListBox_ScoreList->EndUpdate();
  FitColumnsToTexts();
  // Fills the header's sub-items, which Row and RowCount rely on.
  ApplyFilter();
}

void tToneLibraryScoresFrame::FitColumnsToTexts()
{
  // Widths are fitted over all rows, shown or hidden, so columns do not jump when the filter
  // changes.
  std::vector<const tCustomListBoxItem*> rows;
  rows.reserve(fModelRows.size());
  for (const tModelRow& entry : fModelRows)
    rows.push_back(entry.Row);
  // Composer, title, category and key, in that order; the floating last column takes the rest.
  tColumnHeaderListBoxItem::WidenColumnsToTexts(*fLibraryColumns, rows, {3, 1, 2, 4},
                                                ListBox_ScoreList->viewport()->width(), this);
  tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(ListBox_ScoreList, {});
  ListBox_ScoreList->viewport()->update();
}

void tToneLibraryScoresFrame::ApplyFilter()
{
  // Before the first build, the list is built instead, and UpdateScoreList calls back here once
  // the header exists.
  if (fListboxLibraryColumnHeader == nullptr) {
    UpdateScoreList();
    return;
  }
  SetSelectedItem(nullptr, false);
  // The row under the pointer may be filtered out; a play symbol it showed goes with it.
  if (fHoverItem && fHoverItem->PlayButtonState() == tPlayButtonState::pbsPlayTriangle)
    fHoverItem->SetPlayButtonState(tPlayButtonState::pbsHidden);
  fHoverItem = nullptr;

  std::vector<tListBoxItemScoreLibItem*> shown;
  shown.reserve(fModelRows.size());
  ListBox_ScoreList->BeginUpdate();
  for (size_t i = 0; i < fModelRows.size(); ++i) {
    tModelRow& entry = fModelRows[i];
    const bool match = fScoreLibFilter->ScoreMatchFilter(*entry.Row->ScoreItem());
    // Only rows whose visibility actually changes are touched.
    if (match != entry.Shown) {
      // The header is list row 0.
      ListBox_ScoreList->setRowHidden(int(i) + 1, !match);
      entry.Shown = match;
    }
    if (match)
      shown.push_back(entry.Row);
  }
  // The header's sub-items are the shown rows in list order. Row and RowCount index these, so
  // selection and play loops skip hidden rows.
  fListboxLibraryColumnHeader->SetSubItemCount(int(shown.size()));
  for (size_t i = 0; i < shown.size(); ++i)
    fListboxLibraryColumnHeader->SetSubItem(int(i), shown[i]);
  ListBox_ScoreList->EndUpdate();
  ListBox_ScoreList->scrollToTop();

  const int matches = int(shown.size());
  // A single match is selected automatically.
  if (matches == 1)
    SetSelectedItem(shown.front(), false);
  Button_ClearFilter->setVisible(!fScoreLibFilter->IsEmpty());
  // Example: with 40 scores in total, 40 matches show the total text and 3 matches show the count
  // text with 3.
  const int total = fScoreLibrary ? fScoreLibrary->TotalCount() : 0;
  if (matches == total)
    Label_ScoreCount->setText(OSFormat(gProgStr[1970], {total}));
  else
    Label_ScoreCount->setText(OSFormat(gProgStr[1971], {matches}));
}

int tToneLibraryScoresFrame::RowCount() const
{
  // Counts shown rows only; 0 before the list is first built.
  return fListboxLibraryColumnHeader ? fListboxLibraryColumnHeader->SubItemCount() : 0;
}

tListBoxItemScoreLibItem* tToneLibraryScoresFrame::Row(int aIndex) const
{
  // Out-of-range indexes give nullptr rather than failing.
  if (aIndex < 0 || aIndex >= RowCount())
    return nullptr;
  return static_cast<tListBoxItemScoreLibItem*>(fListboxLibraryColumnHeader->GetSubItem(aIndex));
}

tListBoxItemScoreLibItem* tToneLibraryScoresFrame::RowOfScore(const tLibScore* aScore) const
{
  const auto found = fModelIndexOfScore.find(aScore);
  if (found == fModelIndexOfScore.end())
    return nullptr;
  const tModelRow& entry = fModelRows[found->second];
  // A filtered-out score gives nullptr, just like an unknown one.
  return entry.Shown ? entry.Row : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Selection

void tToneLibraryScoresFrame::UnmarkAll()
{
  // Unmarks the shown rows and empties the whole selection.
  for (int i = 0; i < RowCount(); ++i)
    Row(i)->SetIsMarked(false);
  fSelectedScores->Clear();
}

// Example: Ctrl-click on a marked row removes it. A plain click, or any click in single-select
// mode, replaces the selection. A null item clears everything.
void tToneLibraryScoresFrame::SetSelectedItem(tListBoxItemScoreLibItem* aItem, bool aToggle)
{
  bool toggledOff = false;
  if (aToggle && aItem && fSelectedScores->Contains(aItem->ScoreItem())) {
    aItem->SetIsMarked(false);
    fSelectedScores->Remove(aItem->ScoreItem());
    toggledOff = true;
  }
  // Before replacing the selection, each selected score is checked for a visible row, and a
  // warning is given for any that has none.
  if (aItem == nullptr || !aToggle || !fAllowMultiScoreSelect) {
    for (int i = 0; i < fSelectedScores->Count(); ++i)
      if (RowOfScore(fSelectedScores->Items(i)) == nullptr)
        kvWarnInternal(QStringLiteral(
            "tToneLibraryScoresFrame.SetSelectedItem: fSelectedScores contained score not found in ListBox"));
    UnmarkAll();
  }
  // A row just toggled off stays unmarked instead of being re-added.
  if (aItem && !toggledOff) {
    aItem->SetIsMarked(true);
    fSelectedScores->Add(aItem->ScoreItem());
  }
  UpdateButtons();
}

void tToneLibraryScoresFrame::UpdateButtons()
{
  // Next needs at least one score; editing and deleting need exactly one.
  const int n = fSelectedScores->Count();
  if (fNextButton)
    fNextButton->setEnabled(n > 0);
  Button_ScoreEdit->setEnabled(n == 1);
  Button_ScoreDelete->setEnabled(n == 1);
}

void tToneLibraryScoresFrame::ListBox_ScoreListItemMouseUp(QObject* aSender, Qt::KeyboardModifiers aModifiers)
{
  // Holding Ctrl makes the click a toggle.
  SetSelectedItem(dynamic_cast<tListBoxItemScoreLibItem*>(aSender), aModifiers.testFlag(Qt::ControlModifier));
}

void tToneLibraryScoresFrame::Button_SelectAllClick()
{
  kvAssert(fAllowMultiScoreSelect,
           QStringLiteral("tToneLibraryScoresFrame.Button_SelectAllClick: Multiselect not allowed here"));
  // Selects only the rows the filter currently shows.
  fSelectedScores->Clear();
  ListBox_ScoreList->BeginUpdate();
  for (int i = 0; i < RowCount(); ++i) {
    Row(i)->SetIsMarked(true);
    fSelectedScores->Add(Row(i)->ScoreItem());
  }
  ListBox_ScoreList->EndUpdate();
  UpdateButtons();
}

void tToneLibraryScoresFrame::Button_UnselectAllClick()
{
  UnmarkAll();
  UpdateButtons();
}

void tToneLibraryScoresFrame::SelectScore(tLibScore* aScore)
{
  // A score that is unknown or hidden by the filter is ignored.
  tListBoxItemScoreLibItem* row = RowOfScore(aScore);
  if (row == nullptr)
    return;
  if (row->Item())
    ListBox_ScoreList->scrollToItem(row->Item());
  SetSelectedItem(row, false);
}

// ---------------------------------------------------------------------------------------------
// Playing

void tToneLibraryScoresFrame::PlayButtonClick(tSender)
{
  // The player's notifications are routed to this panel on every play.
  if (gMidiPlayer)
    gMidiPlayer->SetOnPlayerNotification(
        [this](int32_t aTimeStamp, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat) {
          MidiPlayerNotification(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat);
        });
  // The play button acts on the row under the pointer; with none, nothing plays.
  auto* row = dynamic_cast<tListBoxItemScoreLibItem*>(fHoverItem);
  if (row == nullptr)
    return;
  // The previous playback's row goes back to its play symbol.
  for (int i = 0; i < RowCount(); ++i)
    if (Row(i) != row && Row(i)->PlayButtonState() == tPlayButtonState::pbsStopSquare)
      Row(i)->SetPlayButtonState(tPlayButtonState::pbsHidden);
  tVMExSetupMain::PlayScore(row->ScoreItem(), tMainProfileID::ptPiano, 0, -1);
}

void tToneLibraryScoresFrame::StopButtonClick(tSender)
{
  if (gMidiPlayer)
    gMidiPlayer->ClearAll(true, true);
  // A current beat of -2 is the value MidiPlayerNotification treats as a stop. Calling it directly
  // resets the play symbols even without a player.
  MidiPlayerNotification(-1, 0, -1, -2);
}

void tToneLibraryScoresFrame::MidiPlayerNotification(int32_t, int32_t, int32_t, int32_t aCurrentBeat)
{
  // Only the stop value is acted on.
  if (aCurrentBeat == -2)
    tCustomPlayListBoxItem::PlayingStop(ListBox_ScoreList, fHoverItem);
}

// ---------------------------------------------------------------------------------------------
// Editing and deleting

void tToneLibraryScoresFrame::ListBox_ScoreListItemDblClick(QObject* aSender)
{
  auto* row = dynamic_cast<tListBoxItemScoreLibItem*>(aSender);
  kvAssert(
      row != nullptr,
      QStringLiteral("tToneLibraryScoresFrame.ListBox_ScoreListItemDblClick: aSender not tListBoxItemScoreLibItem"));
  tLibScore* score = row->ScoreItem();
  // Editing is deferred by 10 through tDelayProcThread. The guard turns null if the panel is
  // deleted before the closure runs.
  QPointer<tToneLibraryScoresFrame> guard(this);
  tDelayProcThread::Create(10, [guard, score] {
    // The score may have left the library in the meantime.
    if (guard && tLibScore::IsSaneScore(score) && guard->RowOfScore(score))
      guard->EditScore(score);
  });
}

void tToneLibraryScoresFrame::Button_ScoreEditClick()
{
  kvAssert(fSelectedScores->Count() == 1,
           QStringLiteral("tToneLibraryScoresFrame.Button_ScoreEditClick: fSelectedScores.Count=") +
               QString::number(fSelectedScores->Count()));
  // Goes through the same deferred path as a double click.
  if (tListBoxItemScoreLibItem* row = RowOfScore(fSelectedScores->Items(0)))
    ListBox_ScoreListItemDblClick(row);
}

void tToneLibraryScoresFrame::EditScore(tLibScore* aScore)
{
  tPostModalStack stack;
  // Runs after the viewer closes. Only an OK result writes the score, then refreshes categories
  // and list and reselects it.
  stack.Add([this, aScore](bool aResult) {
    if (!aResult || fScoreLibrary == nullptr)
      return;
    fScoreLibrary->WriteScore(aScore, true);
    UpdateCategoryFilter();
    UpdateScoreList();
    SelectScore(aScore);
  });
  ShowScore(aScore, stack);
}

void tToneLibraryScoresFrame::ShowScore(tLibScore* aScore, tPostModalStack& aStack, bool aIsNewScore)
{
  tToneLibScoreEditFrame* viewer = tToneLibScoreEditFrame::CheckCreate();
  {
    // The viewer's category list is refilled like the filter's, with the same first entry, without
    // firing its change signal.
    const QSignalBlocker blocker(viewer->ComboEdit_Category);
    viewer->ComboEdit_Category->clear();
    QStringList categories;
    if (fScoreLibrary)
      fScoreLibrary->ReadCategories(&categories);
    viewer->ComboEdit_Category->addItem(gProgStr[1983]);
    viewer->ComboEdit_Category->addItems(categories);
    viewer->ComboEdit_Category->setCurrentIndex(0);
  }
  viewer->PrepareToShow(aScore);
  ShowWindowAction(tWindowShowing::wsScoreViewer, true, tWindowShowingAction::wsaNone);

  // The caller's closures run after the viewer's own, with the result it passes on.
  auto callerStack = std::make_shared<tPostModalStack>(aStack);
  // The caller's closures are moved into the viewer's chain, so they run once, after the viewer's
  // own.
  aStack.fProcList.clear();
  QPointer<tToneLibraryScoresFrame> guard(this);
  tPostModalStack viewerStack;
  viewerStack.Add([guard, viewer, callerStack, aIsNewScore](bool aResult) {
    if (guard)
      guard->ShowWindowAction(tWindowShowing::wsScoreViewer, false, tWindowShowingAction::wsaNone);
    const bool changed = viewer->FinishedShow();
    // Example: a new score counts as OK on the button alone. An existing score needs OK and an
    // actual change.
    const bool result = aIsNewScore ? aResult : aResult && changed;
    if (result)
      viewer->UpdateScore();
    if (guard) {
      if (guard->fPopupParentShow)
        guard->fPopupParentShow(viewer, false);
      // Cleared so Abortshow no longer clicks a button whose viewer has closed.
      guard->fScoreEditCancelButton = nullptr;
    }
    callerStack->ExecuteAll(result);
  });
  // The returned cancel button is kept for Abortshow.
  fScoreEditCancelButton = AddOkCancelPanel(viewer, viewerStack, gProgStr[90], gProgStr[93]);
  if (fPopupParentShow)
    fPopupParentShow(viewer, true);
}

void tToneLibraryScoresFrame::Button_ScoreDeleteClick()
{
  if (fSelectedScores->Count() != 1 || fScoreLibrary == nullptr)
    return;
  tLibScore* score = fSelectedScores->Items(0);
  const tModalResult answer =
      OSMessageDlg(tOSMessageType::omtGeneral, gProgStr[1987], QLatin1Char('"') + score->Title() + QLatin1Char('"'),
                   tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo}, tMsgDlgType::mtConfirmation);
  // Any answer but Yes leaves the library untouched.
  if (answer != mrYes)
    return;
  // Selection and hover are cleared first because the rows are rebuilt below.
  SetSelectedItem(nullptr, false);
  fHoverItem = nullptr;
  bool removed = false;
  // An exception from Remove is treated as a failed delete.
  try {
    removed = fScoreLibrary->Remove(score);
  } catch (const std::exception&) {
    removed = false;
  }
  if (!removed)
    OSShowMessageHint(
        tOSMessageType::omtAlert,
        QStringLiteral("tToneLibraryScoresFrame.Button_ScoreDeleteClick: Error Deleting Score from Database"),
        QString());
  // The list is rebuilt whether or not the delete succeeded.
  UpdateScoreList();
}
