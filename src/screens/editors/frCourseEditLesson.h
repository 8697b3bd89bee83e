#pragma once
// The lesson properties panel of the course editor: title, description and options of the lesson
// in edit, its question counts and result levels, and for every setting the lesson may control
// whether the student chooses it or the lesson forces it, and to which value.
//
// A master list of property groups on the left, the selected group's rows on the right. Every row
// is named by a lesson setting id (100..149, the vocabulary of tCourseLesson's setting
// operations); the group rows 100 (description), 101 (questions and settings), 117 (results),
// 122 (exercise settings) and 140 (answer instruments). The panel works on the editor's copy of
// the lesson, which the editor writes back into the course after SaveDataToLesson.
//
// One panel per process, created on first use; each DoShow re-targets it. Between two lessons
// only the selected group and the measured radio-button widths survive. Main thread only.

#include "foundation/uBasicDef.h"

#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class TListBox;
class TListBoxItem;
class TRadiobutton;
class tCourseLesson;
class tCourseModule;
class tCtrlComboBox;
class tCtrlSkinBtnSegmentedList;
class tCtrlStepperBase;
class tFrameHosting;
class tListBoxItemSubControls;
class tListBoxItemSubControlList;
class tMasterDetailListBoxSet;

class tLessonPropertiesFrame : public QWidget
{
  Q_OBJECT
public:
  // Height of a setting row without value controls.
  static constexpr int cSettingRowHeight = 29;
  // Height of a row of the master list (a group's name over its summary).
  static constexpr int cMasterRowHeight = 66;
  // The least height of the panel with the rows it holds now: its title field and the lists tall
  // enough for all their rows, the groups and the chosen group's rows (at the heights they have, a
  // setting's values included while it shows them), and for two master rows at least, so that the
  // chosen group and the next show whole (a shorter list shows a row and a piece of the next, its
  // words cut, wherever it is scrolled).
  int LeastHeight() const;
  // The least height whatever the group: the title field and two master rows.
  static int LeastHeightOfTwoRows();
  // Called when LeastHeight changes (another group, a setting's values shown or hidden); the
  // host lays the panel out again.
  std::function<void()> OnLeastHeightChanged;

  static tLessonPropertiesFrame* CreateShow(QWidget* aParent, tCourseLesson* aLesson, tCourseModule* aModule);
  // The panel, nullptr before the first CreateShow.
  static tLessonPropertiesFrame* Instance();
  static void FreeInstance();
  // Setting rows change their height over 0.2 s; tests switch that off (the change is then
  // immediate).
  static void SetAnimateRows(bool aValue);

  void DoShow(QWidget* aParent, tCourseLesson* aLesson, tCourseModule* aModule);
  // Title, description, instruction-lesson bit (2) and "no examples" bit (5) into the lesson.
  void SaveDataToLesson();
  // The lesson got another exercise; from excNone the exercise groups appear.
  void ExerciseIDChanged(bool aFromExcNone);
  // A value changed outside the panel (122: the exercise's material, 101: the question count).
  void DoValueChanged(int aID);
  // The label of a setting id (the alternative label where one exists).
  QString LessonPropertyStr(int aID, bool aAlternative = false) const;
  // Moves the main rectangle back into the panel once the editor has hidden it.
  void Park();

  // ---- For the editor and the tests ----
  // The master row of a group id; nullptr when the list has none.
  TListBoxItem* MasterRow(int aID) const;
  // The master rows' ids in list order (-1 for a header row).
  std::vector<int> MasterIDs() const;
  // A master row's second text line.
  QString MasterDetail(int aID) const;
  // The detail rows' ids in list order (-1 for header, separator and status rows).
  std::vector<int> DetailIDs() const;
  // The detail row of an id; nullptr when the list has none.
  tListBoxItemSubControls* DetailRow(int aID) const;
  // The parts of a setting row (nullptr where the row has none).
  struct tSettingRow
  {
    tListBoxItemSubControlList* Row = nullptr;
    TRadiobutton* UserChoice = nullptr;
    TRadiobutton* Forced = nullptr;
    tCtrlSkinBtnSegmentedList* Segments = nullptr;
    tCtrlComboBox* Choice = nullptr;
    int ChoiceID = 0;
    QLabel* Note = nullptr;
    // Value id -> label and stepper.
    std::map<int, std::pair<QLabel*, tCtrlStepperBase*>> Pairs;
    QPointer<QVariantAnimation> Animation;
  };
  const tSettingRow* SettingRow(int aID) const;
  // The stepper of a stepper row or pair, the combo box of row 120.
  tCtrlStepperBase* Stepper(int aID) const;
  QComboBox* LessonCombo() const;
  QLabel* InstrumentStatus() const { return fInstrumentStatus; }
  tMasterDetailListBoxSet& Lists() const { return *fLists; }

  QFrame* Rectangle_Main = nullptr;
  QWidget* Layout_Main = nullptr;
  QLabel* Label_Title = nullptr;
  QLineEdit* Edit_Title = nullptr;
  QCheckBox* CheckBox_InstructionLesson = nullptr;
  TListBox* ListBox_MasterList = nullptr;
  TListBox* ListBox_DetailList = nullptr;
  QPlainTextEdit* Memo_Description = nullptr;
  QCheckBox* CheckBox_ShowExamples = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  tLessonPropertiesFrame();
  ~tLessonPropertiesFrame() override;
  void LanguageChanged(tSender aSender);
  void LoadLessonTexts();
  void BuildMasterList();
  void AddMasterListItem(int aID);
  void UpdateMasterListSettings();
  void BuildDetailList(int aID);
  void RebuildDetailList();
  void Rectangle_MainResize();
  void LeastHeightChanged();

  // Detail rows.
  void AddDetailHeader(const QString& aText);
  void AddDetailSeparator();
  void AddDetailStepper(int aID, const QString& aFormat = QString());
  void AddDetailCheckBox(int aID);
  void AddDetailCombo(int aID);
  void AddInstrumentStatusItem();
  void AddDetailCtrlSettingItem(int aID, bool aAltUserChoice, bool aAltForced, bool aAltLabel);
  void AddDetailCtrlSettingSubItems(tSettingRow& aRow, int aID);
  double AddStepperPair(tSettingRow& aRow, int aValueID, double aTop);
  void FillLessonCombo(QComboBox* aCombo);
  void AddHelpTopic(QWidget* aRow, int aID);
  void ExpandDetailCtrlSettingItem(int aID, bool aAnimate);
  int DetailWidth() const;
  // Where the two lists start (below the title and the line under it).
  static constexpr int cListTop = 78;
  // The room under the lists and the check box, as much as the title's words keep above them.
  static constexpr int cMarginBottom = 12;

  // Events.
  void OnDetailCtrlRadioClicked(int aID, int aRadioTag);
  void OnDetailCtrlSegmentButtonsClicked(int aID, int aIndex);
  void ComboControl_Change(int aRowID, int aValueID, tCtrlComboBox* aCombo);
  void CtrlStepper_Change(tCtrlStepperBase* aStepper);
  void CheckBox_InstructionLessonChange();
  void SetLessonValue(int aID, int aValue);
  bool CorrectForcedInstruments(int aID);
  void CheckUpdateInstrumentCtrlStatus();

  tCourseLesson* fEditedLesson = nullptr;
  tCourseModule* fModule = nullptr;
  tMasterDetailListBoxSet* fLists = nullptr;
  tFrameHosting* fHosting = nullptr;
  double fTextWidthUserChoice = -1;
  double fTextWidthForceSetting = -1;
  bool fIndentHelpTopic = false;
  bool fIsBuilding = false;
  std::map<int, tSettingRow> fSettingRows;
  QPointer<QLabel> fInstrumentStatus;
};
