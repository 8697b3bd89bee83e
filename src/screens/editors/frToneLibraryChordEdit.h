#pragma once
// The tone library's chord editor: shows and edits one chord, chord-inversion or scale
// definition: its name, a staff on which the tones are entered as notes, and for inversions a
// base chord and an inversion chosen from lists. One instance (CheckCreate); the tone-library
// window moves its Rectangle_Main into its detail area (ShowIt).

#include "input/uMngrEvents.h"
#include "screens/editors/uVMToneLibraryEdit.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class tCtrlSkinBtnIcon;
class tFrameHosting;
class tInstStaff;
class tToneDefinitionList;

class tToneLibChordEditFrame : public QWidget
{
  Q_OBJECT
public:
  // The text of the arrow that points at missing input: a left arrow with an equilateral head,
  // then " ?". The label draws the arrow from the program's vector symbols and the question mark
  // in the program's proportional font, so no font of the machine needs the arrow's glyph.
  static const QString cRedArrowText;

  // Creates the one instance when it does not exist; returns it.
  static tToneLibChordEditFrame* CheckCreate();
  // The instance, nullptr before CheckCreate.
  static tToneLibChordEditFrame* Instance();
  // Frees the instance (the program's end; tests).
  static void FreeInstance();

  // Shows the definition of that id of the list, Rectangle_Main placed in aParent.
  void ShowIt(QWidget* aParent, tToneDefinitionList* aToneDefinitionList, int aToneDefinitionID);
  void SetEditState(tToneEditState aEditState);
  tToneEditState EditState() const { return fEditState; }
  // Asked when the window closes during the first edit of a new definition; True when it may.
  bool CloseRequest();

  // ---- handlers ----
  void Button_EditClick();
  void Button_SaveClick();
  void Button_CancelClick();
  void Button_PlayClick();
  void ComboBox_BaseChordChange();
  void ComboBox_InversionChange();
  // Selects the first base chord whose id is aChordID, with aInversion pending.
  void SelectBaseChord(int aChordID, int aInversion);

  tVMToneLibraryEdit* VMToneLibraryEdit() const { return fVMToneLibraryEdit.get(); }
  tEditStateChangedEvent fOnEditStateChanged;

  QFrame* Rectangle_Main = nullptr;
  QLabel* Label_Name = nullptr;
  QLabel* Label_NameHeading = nullptr;
  QLineEdit* Edit_Name = nullptr;
  QComboBox* ComboBox_BaseChord = nullptr;
  QLabel* Label_InversionHeading = nullptr;
  QComboBox* ComboBox_Inversion = nullptr;
  QLabel* Label_StaffHeading = nullptr;
  tInstStaff* Staff = nullptr;
  QLabel* Label_RedArrow = nullptr;
  QPushButton* Button_Edit = nullptr;
  QPushButton* Button_Cancel = nullptr;
  QPushButton* Button_Save = nullptr;
  tCtrlSkinBtnIcon* SkinButton_Play = nullptr;

private:
  tToneLibChordEditFrame();
  ~tToneLibChordEditFrame() override;
  void LanguageChanged(tSender aSender);
  void ShowDefinition(tChordDefinitionDynamic* aToneDefinition, tToneDefinitionType aToneDefinitionType);
  void UpdateFromToneDefinition(tSender aSender);
  void ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger);
  bool IsInputValid();
  bool SaveEdit();
  bool IsInversion() const;

  tToneDefinitionList* fToneDefinitionList = nullptr;
  std::unique_ptr<tVMToneLibraryEdit> fVMToneLibraryEdit;
  tToneEditState fEditState = tToneEditState::tesReadOnly;
  // The inversion to apply at the next base-chord change (the original's combo tag); -1: none.
  int fPendingInversion = -1;
  tFrameHosting* fHosting = nullptr;
};
