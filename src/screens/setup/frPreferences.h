#pragma once
// The preferences screen: a master list of pages at the left and, at the right, the title of the
// chosen page over its detail rows. Every row edits one setting through the view model
// (tVMPreferences); rows that depend on others are refreshed in place. A MIDI input activity row
// and a microphone peak meter run while their pages are shown.
//
// One frame exists, made by the first CreateShow and kept (FreeInstance at the program's end and
// in tests); Rectangle_Main is moved into the host the main window gives.
//
// Main thread only.
#include "controls/uCustomListBoxItems.h"
#include "foundation/uBasicDef.h"
#include "foundation/uOSCommon_Notify.h"
#include "screens/setup/uVMPreferences.h"
#include "screens/setup/uMidiActivity.h"

#include <QFrame>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class tFrameHosting;

// A detail row that edits one setting; aEnumValue is its option value (radio rows), else -1.
class tListBoxItemPreferences : public tListBoxItemSubControls
{
  Q_OBJECT
public:
  tListBoxItemPreferences(QWidget* aOwner, int aSettingID, int aEnumValue);

  int SettingID() const { return fSettingID; }
  void OverWriteSettingID(int aSettingID) { fSettingID = aSettingID; }
  // The entries of the row's combo box (and of the clef combo of the custom tone range).
  tPreferenceChoiceList fChoices;
  tPreferenceChoiceList fClefChoices;
  QComboBox* fClefComboBox = nullptr;

private:
  int fSettingID;
};

// A row of the visible home elements: a check box, the course's icon and its title.
class tListBoxItemPreferencesVisibleHomeElements : public tListBoxItemPreferences
{
  Q_OBJECT
public:
  using tListBoxItemPreferences::tListBoxItemPreferences;
  QLabel* ImageCourseIcon() const { return fImageCourseIcon; }
  TSkLabel* CourseTitle() const { return fCourseTitle; }
  QLabel* fImageCourseIcon = nullptr;
  TSkLabel* fCourseTitle = nullptr;
};

// A master-list entry: the page's title and, below it, its summary.
class tPreferencesMasterItem : public TListBoxItem
{
  Q_OBJECT
public:
  explicit tPreferencesMasterItem(TListBox* aOwner);
  const QString& DetailText() const { return fDetailText; }
  void SetDetailText(const QString& aValue);
  void Paint(QPainter& aCanvas) override;

private:
  QString fDetailText;
};

class tPreferencesFrame : public QWidget
{
  Q_OBJECT
public:
  // Creates the frame on the first call, moves Rectangle_Main into aParent (filling it) and shows
  // the page aMasterItem. A null aParent only warns.
  static tPreferencesFrame* CreateShow(QWidget* aParent, int aMasterItem);
  static tPreferencesFrame* Instance();
  static void FreeInstance();
  // What the language list shows for a language file's name ("English_US"): the language's own
  // name ("English (US)", "Français").
  static QString LanguageDisplayName(const QString& aLanguage);
  // The screen is left: listeners removed, the indicator and meter stopped, the changes applied.
  void Aftershow();
  // The program closes with the screen open: the changes are saved only.
  void ApplyChangesOnExit();
  // Moves Rectangle_Main back into the frame, hidden (after the screen slid out).
  void Park();

  tVMPreferences& VM() const { return *fVMPreferences; }
  // The page shown (the master list's tag).
  int ShownPage() const { return ListBox_MasterList->Tag(); }
  tMidiActivity* MidiActivity() const { return fMidiActivity.data(); }
  QProgressBar* AudioPeakProgress() const { return fAudioPeakProgress; }
  bool IsUpdating() const { return fIsUpdating; }

  // ---- Building, public for the tests and the benchmark ----
  void ShowSettings();
  void FillMasterList();
  void ShowDetailSettings(int aSettingID);
  void UpdateMasterItemDetails();
  TListBoxItem* FindMasterItem(int aSettingID) const;
  bool FindDetailItem(int aSettingID, int& aIndex) const;
  tListBoxItemPreferences* DetailItem(int aSettingID) const;

  // ---- Handlers, public for the tests ----
  void ListBox_MasterListChange(QObject* aSender);
  void ListBox_MasterListTap(QPointF aPoint);
  void Checkbox_Change(QObject* aSender);
  void CheckboxListVisibleHomeElements_Change(QObject* aSender);
  void Radiobutton_Change(QObject* aSender);
  void CtrlStepper_Change(QObject* aSender);
  void Stepper_ToneRangeChanged(tToneRange& aNewToneRange);
  void ComboBox_Change(QComboBox* aSender);
  void FunctionButtonClick(int aSettingID);
  void Rectangle_MainResize();
  void DoMidiDevicesChanged();
  void DoGUINotify(tGUINotifyEventType aType);
  void DoAudioPeak(int aValue);
  void UpdateMidiOutDeviceControls();
  void UpdateRemoteNumberOptions(int aTypeSettingID);
  void UpdateDeveloperControls();
  void RefreshComboBoxItem(int aSettingID);

  QFrame* Rectangle_Main = nullptr;
  TListBox* ListBox_MasterList = nullptr;
  QFrame* Rectangle_SelectedItem = nullptr;
  QFrame* Rectangle_Detail = nullptr;
  TListBox* ListBox_Detail = nullptr;
  QFrame* Rectangle_DetailTopBar = nullptr;
  QLabel* Label_DetailTitle = nullptr;
  QComboBox* ComboBox_AudioOutDevice = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  tPreferencesFrame();
  ~tPreferencesFrame() override;

  TListBoxItem* AddMasterItem(int aSettingID);
  TListBoxItem* AddMasterHeaderItem(const QString& aText);
  void SelectMasterItem();

  // Row builders.
  TListBoxItem* AddDetailHeaderItem(const QString& aText, tDetailHeaderItemType aType);
  TListBoxItem* AddDetailInfoItem(const QString& aText, tAlphaColor aColor);
  tListBoxItemSubControls* AddDetailTransparentItem(double aHeight);
  // aInsertIndex -1 appends.
  tListBoxItemPreferences* AddCheckboxItem(int aSettingID, int aInsertIndex = -1);
  tListBoxItemPreferences* AddRadioButtonItem(int aSettingID, int aEnumValue, bool aIsMainItem, double aHeight);
  tListBoxItemPreferences* AddStepperItem(int aSettingID, int aMin, int aMax, int aStep, int aWidth,
                                          const QString& aFormat);
  tListBoxItemPreferences* AddComboBoxItem(int aSettingID, bool aTrailingCaption, int aDropDownCount);
  void AddPlayButton(tListBoxItemPreferences* aRow);
  void AddFunctionButtonItem(int aSettingID);
  void AddVisibleHomeElementsItems();
  void AddCustomRangeControls(tListBoxItemPreferences* aRow);
  void AddDeviceHeader(int aInstrumentSettingID, bool aBlankWhenNone);
  bool AddMidiInActivity();
  bool AddAudioPeakProgress();
  void AddLabelRow(const QString& aLabel, const QString& aDetail);
  void AddTextRow(const QString& aText, bool aMonospaced, double aHeight);
  void FillCombo(tListBoxItemPreferences* aRow, int aSettingID);
  void AddPageRows(int aSettingID, TListBoxItem*& aCheckedRadio, bool& aPeakMeter, bool& aActivity);

  void RemoveMidiInActivity();
  void RemoveAudioPeakProgress();
  void SetMidiInStartedHere(bool aValue) { fMidiInStartedHere = aValue; }

  bool fIsUpdating = false;
  int fMasterItemSelected = int(tPreferenceSettingID::VocalRange);
  std::unique_ptr<tVMPreferences> fVMPreferences;
  // The indicator is a child of its row: a row freed with its host takes it along.
  QPointer<tMidiActivity> fMidiActivity;
  QPointer<QFrame> fMainGuard;
  QPointer<QProgressBar> fAudioPeakProgress;
  bool fMidiInStartedHere = false;
  bool fPeakMeterStarted = false;
  bool fListening = false;
  int fLastWidth = -1;
  tFrameHosting* fHosting = nullptr;
};
