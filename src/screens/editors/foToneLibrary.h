#pragma once
// The tone-library window: one modal window that shows a tone-definition list for editing
// (factory definitions read-only, custom ones added, edited and deleted), the music library
// (type tabs and the score-library panel), and the two steps of choosing a score passage for a
// lesson (pick a score, then set the passage in the score-reference editor). It edits the lists
// it is given in memory and marks them changed; saving is the caller's business.
#include "foundation/uBasicDef.h"
#include "foundation/uOSCommon_Notify.h"
#include "library/uLessonScoreRefs.h"
#include "screens/editors/uVMToneLibraryEdit.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTabBar;
class QToolButton;
class TListBox;
class tScoreLibraryBase;
class tToneDefinitionList;
class tToneLibrary;

class tToneLibraryForm : public QDialog
{
  Q_OBJECT
public:
  static tToneLibraryForm* CheckCreate(tShowWindowAction aShowWindowAction);
  static tToneLibraryForm* Instance();
  static void FreeInstance();
  // One definition list, modal (the setup screen's tone-library button).
  static void CreateShow(tToneDefinitionList* aToneDefinitionList, tShowWindowAction aShowWindowAction);
  // The music library, modal: type tabs and the Scores tab for browsing.
  static void CreateShowMusicLibrary(tScoreLibraryBase* aScoreLibrary, tToneLibrary* aToneLibrary,
                                     tShowWindowAction aShowWindowAction);

  void PrepareToShowScoreLibrary(tScoreLibraryBase* aScoreLibrary, tScoreRefConfigSet aScoreRefConfig);
  // Runs the window after PrepareToShowScoreLibrary; the new reference on OK (the caller owns it).
  std::unique_ptr<tLessonScoreReference> ShowScoreLibrary();
  // Edits a copy of aScoreRef; true (and aScoreRef overwritten) only on OK.
  bool ShowScoreRefEdit(tLessonScoreReference* aScoreRef, tScoreRefConfigSet aScoreRefConfig, int aPlaybackTempo);
  void PopupParentShow(QWidget* aFrame, bool aShow);
  void EditStateChanged(QObject* aSender, tToneEditState aEditState);

  // ---- handlers ----
  void TabControl_DefTypeChange();
  void TabControl_ChordListChange();
  void ListBox_ItemListChange();
  void Button_AddItemClick();
  void Button_DeleteItemClick();
  void Button_NextClick();
  void Button_OkClick();
  void Button_CancelClick();
  void Button_CloseClick();
  // What closing the window asks; true when it may close.
  bool FormCloseQuery();

  // ---- state, for tests ----
  tToneDefinitionList* CurrentToneDefinitionList() const { return fCurrentToneDefinitionList; }
  int NewIDBeginEdited() const { return fNewIDBeginEdited; }
  tLessonScoreReference* NewScoreRef() const { return fNewScoreRef.get(); }

  QWidget* Rectangle_TopBar = nullptr;
  QLabel* Label_Title = nullptr;
  QTabBar* TabControl_DefType = nullptr;
  QWidget* Rectangle_LeftList = nullptr;
  QTabBar* TabControl_ChordList = nullptr;
  TListBox* ListBox_ItemList = nullptr;
  QWidget* Rectangle_BottomBar = nullptr;
  QToolButton* Button_AddItem = nullptr;
  QToolButton* Button_DeleteItem = nullptr;
  QWidget* Layout_Detail = nullptr;
  QWidget* Layout_BottomPanel = nullptr;
  QPushButton* Button_Ok = nullptr;
  QPushButton* Button_Cancel = nullptr;
  QPushButton* Button_Next = nullptr;
  QPushButton* Button_Close = nullptr;

protected:
  void closeEvent(QCloseEvent* aEvent) override;
  void hideEvent(QHideEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void done(int aResult) override;

private:
  tToneLibraryForm();
  ~tToneLibraryForm() override;

  void LanguageChanged(tSender aSender);
  // The logged-in user's placement of this window: applied after a login, stored before a log-out.
  void GUINotify(tSender aSender, tGUINotifyEventType aEventType);
  void LayoutForm();
  void ShowWindowAction(tWindowShowing aWindow, bool aShow);
  void ShowToneDefinitionList(tToneDefinitionList* aList, bool aWithTypeTabs);
  void SelectCustomTab(bool aCustom);
  void FillItemList(bool aCustom, int aSelectID);
  void SetScoreMode(bool aScoreMode);
  void ShowScoreRefEditor(tLessonScoreReference* aScoreRef, int aPlaybackTempo);
  bool IsProgressionList() const;
  // The editor of the current list's type (created when needed).
  void SetEditorState(tToneEditState aEditState);

  tShowWindowAction fShowWindowAction;
  tScoreLibraryBase* fScoreLibrary = nullptr;
  tToneLibrary* fToneLibrary = nullptr;
  tScoreRefConfigSet fScoreRefConfig;
  std::unique_ptr<tLessonScoreReference> fNewScoreRef;
  tToneDefinitionList* fCurrentToneDefinitionList = nullptr;
  // The width of the item list's longest name, in pixels.
  int fItemListTextWidth = 0;
  int fNewIDBeginEdited = -1;
  bool fIsUpdating = false;
};
