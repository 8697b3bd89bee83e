#pragma once
// The exercise setup screen: a master list of setting groups (name and a summary of the current
// value) beside a detail list with the controls of the open group. The frame is shown in three
// modes: before a custom exercise begins and over a running one (the main window's drop-down
// layer), and embedded in the course editor, which edits a lesson's setup in place.
//
// Units: frExSetupMain.cpp (the frame: creation, texts, showing, placement, bars, presets, key and
// root controls, the question list's buttons, Begin, Back, Help), frExSetupMain_Ctrl.cpp (the list
// controller: master list, opening a group, the controls' handlers, example playback),
// frExSetupMain_Builders.cpp (the detail rows of every group), frExSetupMain_Rows.cpp (the row
// classes), frExSetupMain_ToneLibrary.cpp (the tone-library, Add and Edit slots).
//
// The frame exists once per process (CreateShow makes it on first use, owned by that first
// parent); only its Rectangle_Main is ever shown, moved into each host. The controllers reach the
// frame's shared controls through that one instance. Main thread only.

#include "controls/uCustomListBoxItems.h"
#include "foundation/uBasicDef.h"
#include "screens/setup/uVMExSetup.h"
#include "setup/uExSetup.h"
#include "setup/uExSetupPresets.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class tCtrlBtnPiano;
class tCtrlCircleOfFifths;
class tCtrlComboBox;
class tCtrlSkinBtnBase;
class tCtrlSkinBtnIcon;
class tExSetupMainFrame;
class tExSetupPresetsFrame;
class tLessonScoreReference;
class tLibScore;
class tRhythmBaseSelectionItem;
class tVMValueSelectionList;

using tExSetupNotifyEvent = std::function<void(tSender aSender, tExSetupBase* aExSetup)>;
using tExSetupSettingIntegerEvent = std::function<void(tSender aSender, tExSetupSettingID aSetting, int aValue)>;
// The host stores its own copy of a score added to the question list and hands it back.
using tAddCopyOfScoreEvent = std::function<void(tLibScore* aSourceScore, tLibScore*& aDestScore)>;

// ---------------------------------------------------------------------------------------------
// Rows

// A detail row that stands for one setting (aEnumValue -1) or one value of it.
class tListBoxItemExSetup : public tListBoxItemSubControls
{
public:
  tListBoxItemExSetup(QWidget* aOwner, tExSetupSettingID aSettingID, int aEnumValue);

  tExSetupSettingID SettingID() const { return fSettingID; }
  // The row grows by 29 and the combo stands at its bottom, its caption right-aligned before it.
  tCtrlComboBox* AddSubCustomCombo(const QString& aCaptionText, bool aIsStandAlone) override;

private:
  tExSetupSettingID fSettingID;
};

// A row of image buttons, one per item of a selection list (note values, patterns, time
// signatures).
class tListBoxItemImageButtons : public TListBoxItem
{
public:
  // aItems: the items of one list of aValueSelectionList, in order; aBtnIndent the list's GUIindent.
  tListBoxItemImageButtons(QWidget* aOwner, tVMValueSelectionList* aValueSelectionList,
                           const std::vector<tRhythmBaseSelectionItem*>& aItems, int aBtnIndent, int aButtonWidth,
                           bool aAllowToggle, double aScaleFactor);
  ~tListBoxItemImageButtons() override;

  // Every button's checked and enabled state from its item.
  void UpdateButtons();
  int ButtonCount() const { return int(fButtons.size()); }
  tCtrlSkinBtnBase* Button(int aIndex) const { return fButtons.at(size_t(aIndex)); }
  tNotifyEvent fOnButtonClick;

private:
  void ButtonClick(tCtrlSkinBtnBase* aButton);

  std::vector<tCtrlSkinBtnBase*> fButtons;
  std::vector<tRhythmBaseSelectionItem*> fItems;
  int fBtnIndent;
  bool fAllowToggle;
  tVMValueSelectionList* fValueSelectionList;
};

// A row of the score question list: title, passage, evaluated and accompanying voices.
class tListBoxItemScoreLibRef : public tCustomPlayListBoxItem
{
public:
  tListBoxItemScoreLibRef(QWidget* aOwner, tListBoxColumns* aColumns, tLessonScoreReference* aScoreLibraryRef);

  void RefreshText();
  // The reference (reported when it fails its sanity check, and returned all the same).
  tLessonScoreReference* ScoreLibraryRef() const;
  // Shows another reference (the texts are taken again).
  void SetScoreLibraryRef(tLessonScoreReference* aScoreLibraryRef);
  bool FirstIsSample() const;
  void SetFirstIsSample(bool aValue);

private:
  tLessonScoreReference* fScoreLibraryRef;
};

// ---------------------------------------------------------------------------------------------
// The list controller of one setup kind

class tExSetupFrameCtrlBase
{
public:
  tExSetupFrameCtrlBase(tVMExSetupBase* aVMExSetup, TListBox* aMasterList, TListBox* aDetailList);
  virtual ~tExSetupFrameCtrlBase();
  tExSetupFrameCtrlBase(const tExSetupFrameCtrlBase&) = delete;
  tExSetupFrameCtrlBase& operator=(const tExSetupFrameCtrlBase&) = delete;

  virtual void IntegerValueChanged(tExSetupSettingID aSettingID, int aValue);

  tVMExSetupBase* VMExSetup() const { return fVMExSetup; }
  tMasterDetailListBoxSet& Lists() const { return *fLists; }
  void SetCheckboxSelectAll(QCheckBox* aCheckbox);
  void PrepareToShow(bool aKeepSelection);
  bool SelectMasterItemByID(tExSetupSettingID aSettingID, bool aWarnIfNotFound);
  void ReBuildDetailList(tSender aSender, int aExSetupSettingsID);
  void ReBuildDetailList();
  void ResetExSetup();
  void ExSetupChanged();
  void UpdateMasterListSettings();
  void UpdateKeysAndRootsEnabled();
  void UpdateKeyCycleChecked();
  void UpdateNewKeyEachQuestion();
  static void SetEnabledSubControls(QWidget* aControl, bool aEnabled);
  tListBoxItemExSetup* GetDetailItemByID(tExSetupSettingID aSettingID, int aEnumValue);
  bool GetSelectedIDs(tExSetupSettingID& aSettingID, int& aSubID);
  double GetScaleFactor() const;
  void UpdateFirstIsSample();
  void SetPlayingOptionsVisible(tExSetupSettingID aMainID, tExSetupSettingID aOptionsID, bool aVisible);

  // Example playback.
  void PlaySelected();
  void PlayButtonClick(tSender aSender);
  void StopButtonClick(tSender aSender);
  void MidiPlayerNotification(int aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat);
  void MidiPlayerNotificationEndOfPlayback();

  // Handlers of the controls the controller makes.
  void Checkbox_Change(QCheckBox* aSender);
  void CheckboxValueChanged(tExSetupSettingID aSettingID, int aSubID, bool aValue);
  void Radiobutton_Change(TRadiobutton* aSender);
  void CtrlStepper_Change(tCtrlStepperBase* aSender);
  void Combobox_Change(tCtrlComboBox* aSender);
  void ImageButtonsList_Change(tSender aSender);
  void Stepper_ToneRangeChanged(tSender aSender, tToneRange& aNewToneRange);
  void CheckBox_SelectAllChange();

  tExSetupNotifyEvent fOnExSetupChangedNotify;
  // The header row of the question list (valid only while that list is shown).
  tColumnHeaderListBoxItem* fListboxLibraryColumnHeader = nullptr;

  // ---- Detail builders ----
  void BuildDetailList(tExSetupSettingID aID);
  QCheckBox* AddCheckBoxItem(tExSetupSettingID aSettingID, int aSubID, bool aChecked);
  tListBoxItemExSetup* AddRadioButtonItem(tExSetupSettingID aSettingID, int aValue, bool aIsMainItem, int aHeight,
                                          int aInsertIndex);
  void AddRadioButtonItems(tExSetupSettingID aSettingID, bool aIsMainItem);
  tListBoxItemExSetup* AddStepperItem(tExSetupSettingID aSettingID, tListBoxItemExSetup* aRow);
  tCtrlComboBox* AddComboBoxItem(tExSetupSettingID aSettingID, bool aEnabled, tListBoxItemExSetup*& aRow);
  void AddMultipleChoiceItems();
  void AddKeySignatureItems(tPitchExSetup* aSetup);
  void AddRootToneItems(tPitchExSetup* aSetup);
  void AddMelodyGeneratorItems();
  void AddScoreQuestionItems();
  void AddNoteValueItems(tVMNoteValueSelectionList& aList);
  void AddTimeSignatureItems(tVMTimeSignatureSelectionList& aList);

protected:
  void BuildMasterList();
  void AddMasterSetting(tExSetupSettingID aSetting);
  void AddMasterBlank();
  tExSetupBase* Setup() const { return fVMExSetup->ExerciseSetup(); }
  tExSetupMainFrame& Frame() const;
  TListBox* MasterList() const { return fLists->Master(); }
  TListBox* DetailList() const { return fLists->Detail(); }
  tListBoxItemImageButtons* AddImageButtonRow(tVMValueSelectionList& aList,
                                              const std::vector<tRhythmBaseSelectionItem*>& aItems, int aIndent,
                                              int aButtonWidth, bool aAllowToggle);

  bool fIsUpdating = false;
  bool fAllowShowEditLibraryButton = false;
  std::unique_ptr<tMasterDetailListBoxSet> fLists;
  tVMExSetupBase* fVMExSetup;
  QCheckBox* fCheckBox_SelectAll = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The frame

class tExSetupMainFrame : public QWidget
{
public:
  static constexpr int cDesignWidth = 914;
  static constexpr int cDesignHeight = 689;

  explicit tExSetupMainFrame(QWidget* aOwner);
  ~tExSetupMainFrame() override;

  // Makes the one frame when there is none (owned by aParent), then shows it in aParent. aExSetup
  // must be nullptr in the custom modes and given in exmCourseEditor.
  static void CreateShow(QWidget* aParent, tExSetupShowMode aShowMode, tCustomExSetupPresets* aExSetupPresets,
                         tExSetupBase* aExSetup, tNotifyEvent aSavePresetsEvent);
  // The one frame (nullptr before the first CreateShow and after it was freed).
  static tExSetupMainFrame* Instance();

  // False when the screen is not shown (the kernel is in course mode).
  bool ShowIt(QWidget* aParent, tExSetupShowMode aShowMode, tExSetupBase* aExSetup,
              tCustomExSetupPresets* aExSetupPresets);
  void ParentPositionChanged(const QRectF& aParentBounds);
  void SavePresetsIfModified();

  bool MinimizeHeight() const { return fMinimizeHeight; }
  void SetMinimizeHeight(bool aValue) { fMinimizeHeight = aValue; }
  const tAddCopyOfScoreEvent& CopyScoreToLibraryEvent() const { return fAddScoreEvent; }
  void SetCopyScoreToLibraryEvent(tAddCopyOfScoreEvent aValue) { fAddScoreEvent = std::move(aValue); }
  const tExSetupSettingIntegerEvent& OnExSetupSettingChanged() const { return fOnExSetupSettingChanged; }
  void SetOnExSetupSettingChanged(tExSetupSettingIntegerEvent aValue) { fOnExSetupSettingChanged = std::move(aValue); }
  const tNotifyEvent& OnSavePresets() const { return fOnSavePresets; }
  void SetOnSavePresets(tNotifyEvent aValue) { fOnSavePresets = std::move(aValue); }
  bool PresetsModified() const { return fPresetsModified; }
  void SetPresetsModified(bool aValue) { fPresetsModified = aValue; }
  tVMExSetupMain& VMExSetupMain() const { return *fVMExSetupMain; }
  tExSetupFrameCtrlBase* FrameCtrl(tExerciseSetupType aType) const;
  tExSetupFrameCtrlBase* ActiveFrameCtrl() const;
  tListBoxColumns* LibraryColumns() const { return fLibraryColumns.get(); }
  tListBoxItemScoreLibRef* SelectedItem() const { return fSelectedItem; }
  tExSetupPresetsFrame* PresetsFrame() const { return fExSetupPresetsFrame; }

  // Check boxes and radio buttons on the screen's dark rows: a dark box with a light outline and
  // a light mark, so that the box reads on the row (at least 3 : 1).
  static void ReadableIndicator(QWidget* aControl);

  void SetSelectedItem(tListBoxItemScoreLibRef* aItem);
  void LanguageChanged(tSender aSender);
  void AlignTitleBar();

  // ---- Handlers ----
  void Button_BeginClick();
  void Button_BackClick();
  void SkinButton_HelpClick();
  void SkinButton_PresetsClick();
  void CheckBox_RandomOrderChange();
  void CircleOfFifthsChanged(tSender aSender);
  void CtrlBtnPianoChanged(tSender aSender);
  void SkinButton_KeyChoiceCWClick(tCtrlSkinBtnIcon* aSender);
  void ComboBox_KeyChordRootPosChanged();
  void Layout_KeySettingsResize();
  void ListBox_DetailListChange();
  void ListBox_DetailListItemClick(TListBoxItem* aItem);
  void ListBox_DetailListMouseMove(double aX, double aY);
  void Button_ItemPlayClick();
  void Button_QuestionCloneClick();
  void Button_QuestionDeleteClick();
  void Button_QuestionMoveClick(int aOffset);
  // The tone-library window's handlers (frExSetupMain_ToneLibrary.cpp).
  void Button_ToneLibraryClick();
  void Button_QuestionAddClick();
  void Button_QuestionEditClick();

  // ---- Components ----
  QWidget* Rectangle_Main;
  QWidget* Rectangle_Topbar;
  tCtrlSkinBtnIcon* SkinButton_Back;
  QLabel* Label_LessonTitle;
  QLabel* Label_SelectedPreset;
  tCtrlSkinBtnIcon* SkinButton_Help;
  tCtrlSkinBtnIcon* SkinButton_Presets;
  QWidget* Rectangle_Bottombar;
  QPushButton* Button_Begin;
  tCtrlSkinBtnIcon* SkinButton_LessonInfo;
  TListBox* ListBox_MasterList;
  QWidget* Rectangle_DetailSettings;
  QWidget* Rectangle_DetailToolbar;
  QLabel* Label_DetailTitle;
  QCheckBox* CheckBox_SelectAll;
  QCheckBox* CheckBox_RandomOrder;
  QPushButton* Button_ToneLibrary;
  tCtrlSkinBtnIcon* Button_QuestionAdd;
  tCtrlSkinBtnIcon* Button_QuestionEdit;
  tCtrlSkinBtnIcon* Button_QuestionClone;
  tCtrlSkinBtnIcon* Button_QuestionDelete;
  tCtrlSkinBtnIcon* Button_QuestionMoveUp;
  tCtrlSkinBtnIcon* Button_QuestionMoveDown;
  TListBox* ListBox_DetailList;
  QWidget* Layout_ActionButtons;
  tCtrlSkinBtnIcon* Button_Play;
  QWidget* Layout_KeySettings;
  tCtrlCircleOfFifths* CircleOfFifths;
  QLabel* Label_KeyChordRootPos;
  tCtrlComboBox* ComboBox_KeyChordRootPos;
  QLabel* Label_KeyCycle;
  tCtrlSkinBtnIcon* SkinButton_KeyChoiceCW;
  tCtrlSkinBtnIcon* SkinButton_KeyChoiceCCW;
  tCtrlSkinBtnIcon* SkinButton_KeyChoiceRandom;
  tCtrlBtnPiano* CtrlBtnPiano;
  QLabel* fImageCourseIcon = nullptr;

  tCustomPlayListBoxItem* fHoverItem = nullptr;
  int fLayoutKeySettingsTag = 269;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void CreateComponents();
  void MainDestroyed();
  void CreateCourseIcon();
  void UpdateCourseIcon();
  void UpdatePresetLabel(tSender aSender, tExSetupPreset* aPreset);
  void PresetsModifiedHandler(tSender aSender, bool aSaveImmediately, tExSetupPreset* aPreset,
                              const QString& aCaller);
  void PresetSelected(tSender aSender, tExSetupPreset* aPreset);
  void LayoutTopbar();
  void LayoutBottombar();
  void LayoutDetailToolbar();
  tLessonScoreRefList* ActiveScoreRefList() const;

  std::unique_ptr<tVMExSetupMain> fVMExSetupMain;
  tEnumArray<tExerciseSetupType, std::unique_ptr<tExSetupFrameCtrlBase>> fExSetupFrames;
  tCustomExSetupPresets* fExSetupPresets = nullptr;
  tExSetupPresetsFrame* fExSetupPresetsFrame = nullptr;
  bool fMinimizeHeight = true;
  std::unique_ptr<tListBoxColumns> fLibraryColumns;
  tListBoxItemScoreLibRef* fSelectedItem = nullptr;
  tAddCopyOfScoreEvent fAddScoreEvent;
  tExSetupSettingIntegerEvent fOnExSetupSettingChanged;
  tNotifyEvent fOnSavePresets;
  bool fPresetsModified = false;
  bool fPresetsPanelOpened = false;
  QPointer<QWidget> fMainGuard;
  QPointer<QWidget> fKeySettingsGuard;
  QPointer<QWidget> fPianoGuard;
  QMetaObject::Connection fMainDestroyed;
};
