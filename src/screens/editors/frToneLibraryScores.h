#pragma once
// The score-library panel: the scores of the score library in a filtered list, played from
// their rows, edited in the library score viewer, deleted, selected (several in browse mode, one
// in pick mode), and the MusicXML and score-database import and export (frToneLibraryScores_Import).
// One panel for the whole run; the tone-library window parents it into its detail area.
#include "controls/uCustomListBoxItems.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uBasicDef.h"
#include "library/uMusicXML.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class tCtrlSkinBtnIcon;
class tLibScore;
class tProcButton;
class tScoreLibFilter;
class tScoreLibraryBase;
class tScoreList;

// Shows (true) or hides a popup frame inside the host window.
using tShowFrameEvent = std::function<void(QWidget* aFrame, bool aShow)>;

// One row of the list, bound to one library score (not owned).
class tListBoxItemScoreLibItem : public tCustomPlayListBoxItem
{
  Q_OBJECT
public:
  tListBoxItemScoreLibItem(QWidget* aOwner, tListBoxColumns* aColumns, tLibScore* aScoreItem);

  tLibScore* ScoreItem() const { return fScoreItem; }

private:
  tLibScore* fScoreItem;
};

class tToneLibraryScoresFrame : public QWidget
{
  Q_OBJECT
public:
  // Creates the one panel on the first call; then stores the library and the callback.
  static tToneLibraryScoresFrame* CheckCreate(tScoreLibraryBase* aScoreLibrary, tShowWindowAction aShowWindowAction);
  static tToneLibraryScoresFrame* Instance();
  static void FreeInstance();

  // Starts a showing: browse mode without aNextButton, pick mode with it.
  void PrepareToShow(tShowFrameEvent aPopupParentShow, QWidget* aNextButton);
  void FinishedShow();
  // Closes an open score viewer as cancelled.
  void Abortshow();
  const tScoreList& SelectedScores() const { return *fSelectedScores; }

  // ---- list, selection, editing ----
  // Lists the library anew: one row per score, sorted by title, built once per change of the
  // library's content; then applies the filter.
  void UpdateScoreList();
  // Shows the rows whose scores match the filter and hides the others (no row is made or freed);
  // the count line and the clear button follow the rows shown.
  void ApplyFilter();
  void UpdateCategoryFilter();
  void SelectScore(tLibScore* aScore);
  void EditScore(tLibScore* aScore);
  // Opens the viewer on aScore and adds its closure to aStack. With aIsNewScore (a fresh import)
  // the result passed on is OK itself; otherwise OK and a changed field.
  void ShowScore(tLibScore* aScore, tPostModalStack& aStack, bool aIsNewScore = false);
  void SetSelectedItem(tListBoxItemScoreLibItem* aItem, bool aToggle);

  // ---- handlers ----
  void Edit_FilterTitleChangeTracking();
  void Edit_FilterComposerChangeTracking();
  void ComboBox_FilterCategoryChange();
  void Button_ClearFilterClick();
  void Button_SelectAllClick();
  void Button_UnselectAllClick();
  void Button_ScoreEditClick();
  void Button_ScoreDeleteClick();
  void ListBox_ScoreListItemMouseUp(QObject* aSender, Qt::KeyboardModifiers aModifiers);
  void ListBox_ScoreListItemDblClick(QObject* aSender);
  void PlayButtonClick(tSender aSender);
  void StopButtonClick(tSender aSender);
  void MidiPlayerNotification(int32_t aTimeStamp, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat);

  // ---- import and export (frToneLibraryScores_Import.cpp) ----
  void Button_ImportXMLClick();
  void ImportMusicXMLClicked(tPostModalStack& aStack);
  tMusicXMLImportResult ImportMusicXMLFile(const QString& aFileName, int aIndex, bool aSingleFile, QString& aErrorText,
                                           tPostModalStack& aStack);
  void ImportMusicXMLFiles(const QStringList& aFiles, tPostModalStack& aStack);
  static void ShowImportReport(const QStringList& aRejected, const QStringList& aNotes);
  void Button_ImportDBClick();
  bool ImportDatabaseClicked();
  void ButtonExportDBClick();
  void ExportDatabaseClicked();
  // The address of the MusicXML help page.
  static QString MusicXMLHelpAddress();

  // ---- state, for the host and tests ----
  tScoreLibraryBase* ScoreLibrary() const { return fScoreLibrary; }
  tScoreLibFilter& ScoreLibFilter() { return *fScoreLibFilter; }
  tListBoxColumns* LibraryColumns() const { return fLibraryColumns.get(); }
  tColumnHeaderListBoxItem* Header() const { return fListboxLibraryColumnHeader; }
  bool AllowMultiScoreSelect() const { return fAllowMultiScoreSelect; }
  tLibScore* ImportedScore() const { return fImportedScore; }
  tProcButton* ScoreEditCancelButton() const { return fScoreEditCancelButton; }
  // The row that shows aScore; nullptr when none does (also when its row is filtered out).
  tListBoxItemScoreLibItem* RowOfScore(const tLibScore* aScore) const;
  // The rows shown, in list order.
  int RowCount() const;
  tListBoxItemScoreLibItem* Row(int aIndex) const;
  // Every row of the list, shown or filtered out.
  int ModelRowCount() const { return int(fModelRows.size()); }

  QWidget* Layout_TopPanel = nullptr;
  QFrame* Rectangle_Filter = nullptr;
  QLabel* Label_Filter = nullptr;
  QLabel* Label_FilterTitle = nullptr;
  QLineEdit* Edit_FilterTitle = nullptr;
  QLabel* Label_FilterComposer = nullptr;
  QLineEdit* Edit_FilterComposer = nullptr;
  QLabel* Label_FilterCategory = nullptr;
  QComboBox* ComboBox_FilterCategory = nullptr;
  tCtrlSkinBtnIcon* Button_ClearFilter = nullptr;
  QLabel* Label_ScoreCount = nullptr;
  tCtrlSkinBtnIcon* Button_ImportXML = nullptr;
  tCtrlSkinBtnIcon* Button_ScoreEdit = nullptr;
  tCtrlSkinBtnIcon* Button_ScoreDelete = nullptr;
  tCtrlSkinBtnIcon* Button_SelectAll = nullptr;
  tCtrlSkinBtnIcon* Button_UnselectAll = nullptr;
  tCtrlSkinBtnIcon* Button_ImportDB = nullptr;
  tCtrlSkinBtnIcon* ButtonExportDB = nullptr;
  TListBox* ListBox_ScoreList = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

public:
  // Sets the texts; runs on every language load.
  void LanguageChanged(tSender aSender);

private:
  tToneLibraryScoresFrame();
  ~tToneLibraryScoresFrame() override;

  void LayoutTopPanel();
  // The text columns widen towards their longest cell from the room the list leaves beside them.
  void FitColumnsToTexts();
  void UpdateButtons();
  void ShowWindowAction(tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction);
  void UnmarkAll();
  // The filter's category when it names one (not the all-categories entry); else empty.
  QString FilterCategoryForImport() const;

  tShowWindowAction fShowWindowAction;
  tScoreLibraryBase* fScoreLibrary = nullptr;
  std::unique_ptr<tScoreLibFilter> fScoreLibFilter;
  std::unique_ptr<tScoreList> fSelectedScores;
  std::unique_ptr<tListBoxColumns> fLibraryColumns;
  tColumnHeaderListBoxItem* fListboxLibraryColumnHeader = nullptr;
  // The score list's viewport, watched for its size (compared only: not used while the list goes).
  QWidget* fScoreListViewport = nullptr;
  tCustomPlayListBoxItem* fHoverItem = nullptr;
  QWidget* fNextButton = nullptr;
  tShowFrameEvent fPopupParentShow;
  bool fIsUpdating = false;
  bool fAllowMultiScoreSelect = true;
  tProcButton* fScoreEditCancelButton = nullptr;
  tLibScore* fImportedScore = nullptr;

  // The rows of every library score in list order (list row i + 1, under the header), whether
  // each is shown, and each score's place among them.
  struct tModelRow
  {
    tListBoxItemScoreLibItem* Row;
    bool Shown;
  };
  std::vector<tModelRow> fModelRows;
  std::unordered_map<const tLibScore*, size_t> fModelIndexOfScore;
};
