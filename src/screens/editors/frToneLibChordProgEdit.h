#pragma once
// The tone library's progression editor: up to eight chords, each a scale step and a chord
// quality chosen from lists; the name is made from the chords. One instance (CheckCreate); the
// tone-library window moves its Rectangle_Main into its detail area (ShowIt).
//
// A progression of more than eight chords (read from a file) shows its first eight and offers no
// Edit: an edit would cut it to the rows shown.

#include "screens/editors/uVMToneLibraryEdit.h"
#include "theory/uNote.h"

#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class tCtrlSkinBtnIcon;
class tFrameHosting;
class tToneDefinitionList;

class tToneLibChordProgEditFrame : public QWidget
{
  Q_OBJECT
public:
  static constexpr int cMaxChords = 8;
  static constexpr int cRowDistance = 36;
  // Twelve scale steps and the qualities cqMaj .. cq9.
  static constexpr int cStepCount = 12;
  static constexpr int cQualityCount = 20;

  struct tStepEditRow
  {
    QLabel* ChordNumber = nullptr;
    QComboBox* Step = nullptr;
    QComboBox* Quality = nullptr;
  };

  static tToneLibChordProgEditFrame* CheckCreate();
  static tToneLibChordProgEditFrame* Instance();
  static void FreeInstance();

  void ShowIt(QWidget* aParent, tToneDefinitionList* aToneDefinitionList, int aToneDefinitionID);
  void SetEditState(tToneEditState aEditState);
  tToneEditState EditState() const { return fEditState; }

  // The step names "I", "bII", ... "VII".
  static QString StepName(int aStep);
  // One chord of a row: tone 60 + step, flat on black keys, quality index + 1.
  static tBasicNote EncodeChord(int aStep, int aQualityIndex);

  // ---- handlers ----
  void Button_EditClick();
  void Button_SaveClick();
  void Button_CancelClick();
  void Button_PlayClick();
  void ComboBox_1StepChange();
  void SpinBox_ChordCountChange();
  // Lays the rows out for aCount chords (row 1 always visible).
  void ShowStepRows(int aCount);

  const std::array<tStepEditRow, cMaxChords>& StepEditComponentList() const { return fStepEditComponentList; }
  tVMToneLibraryEdit* VMToneLibraryEdit() const { return fVMToneLibraryEdit.get(); }
  tEditStateChangedEvent fOnEditStateChanged;

  QFrame* Rectangle_Main = nullptr;
  QPushButton* Button_Edit = nullptr;
  QPushButton* Button_Cancel = nullptr;
  QPushButton* Button_Save = nullptr;
  QLabel* Label_NameHeading = nullptr;
  QLabel* Label_NumberOfChords = nullptr;
  QSpinBox* SpinBox_ChordCount = nullptr;
  QLabel* Label_1ChordNumber = nullptr;
  QComboBox* ComboBox_1Step = nullptr;
  QComboBox* ComboBox_1Quality = nullptr;
  tCtrlSkinBtnIcon* SkinButton_Play = nullptr;

private:
  tToneLibChordProgEditFrame();
  ~tToneLibChordProgEditFrame() override;
  void LanguageChanged(tSender aSender);
  void UpdateFromToneDefinition(tSender aSender);
  void StepsChanged();
  bool SaveEdit();
  // The shown progression has more chords than rows.
  bool IsTooLong() const;

  bool fIsUpdating = false;
  tToneDefinitionList* fToneDefinitionList = nullptr;
  std::array<tStepEditRow, cMaxChords> fStepEditComponentList;
  std::unique_ptr<tVMToneLibraryEdit> fVMToneLibraryEdit;
  tToneEditState fEditState = tToneEditState::tesReadOnly;
  tFrameHosting* fHosting = nullptr;
};
