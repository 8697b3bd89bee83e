#pragma once
// The view model behind the tone library's two editors: the chord editor (chords, chord inversions
// and scales, whose tones are entered as notes on a staff) and the progression editor. It holds
// the shown definition, a working copy while the user edits, and for the chord editor an edit
// voice on a staff; it builds the staff from a definition and a definition from the staff, saves
// the working copy into the definition list, builds chord inversions from a base chord and plays
// the shown or edited definition.
//
// Also the edit-state vocabulary that the editors and the tone-library window share.

#include "controls/uCtrlComboBox.h"
#include "foundation/uBasicDef.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class tChordDefinitionDynamic;
class tInstStaff;
class tMngrUntimedChordEdit;
class tNoteToolbar;
class tToneDefinitionList;
class tVMNoteToolbar;
class tVoiceEdit;
class tVoiceListEdit;

enum class tToneEditState : uint8_t { tesReadOnly, tesEditAllowed, tesEditBegin, tesEditSaved, tesEditCancelled };
KV_ENUM_LAST(tToneEditState, tesEditCancelled)

// Raised by an editor every time its state is set.
using tEditStateChangedEvent = std::function<void(QObject* aSender, tToneEditState aEditState)>;

// Items of a choice list with their object (a chord id).
using tTextWithIDList = std::vector<tTextWithID>;

class tVMToneLibraryEdit
{
public:
  static constexpr int cStaffBarMarginLeftChords = 500;
  static constexpr int cStaffBarMarginRightChords = 10;
  // The most inversions a base chord offers.
  static constexpr int cMaxInversions = 5;

  // With a staff (chord editor) the staff edits the voice and gets a note toolbar; the
  // progression editor passes nullptr.
  explicit tVMToneLibraryEdit(tInstStaff* aStaff);
  ~tVMToneLibraryEdit();
  tVMToneLibraryEdit(const tVMToneLibraryEdit&) = delete;
  tVMToneLibraryEdit& operator=(const tVMToneLibraryEdit&) = delete;

  // Makes the definition the shown one and rebuilds the voice from it.
  void PrepareToShow(tChordDefinitionDynamic* aToneDefinition, tToneDefinitionType aToneDefinitionType,
                     tToneDefinitionList* aToneDefinitionList);
  bool ReadOnly() const { return fReadOnly; }
  // Set: drops the working copy; cleared: a fresh working copy of the shown definition.
  void SetReadOnly(bool aValue);
  void UpdateVoiceFromToneDef();
  // Not for progressions (their editor fills the working copy itself).
  void UpdateToneDefFromVoice();
  bool IsVoiceContentValid() const;
  // Stores the working copy (named aName) into the shown definition; True when it changed.
  bool Save(const QString& aName);
  // The working copy while editing (the staff's notes first), else the shown definition.
  void Play();
  // The heading over the staff: UI string 321 for scales, 320 otherwise.
  QString GetStaffDescriptionStr() const;

  // ---- inversions (only for chord-inversion lists; any other type fails an assertion) ----
  // Every chord of the inversion list's chord list, factory ones first, by name with its id.
  void GetBaseChordList(tTextWithIDList& aChordList) const;
  // The inversion names 0 .. n-1 (n the base chord's tone count, at most 5).
  void GetInversionList(QStringList& aInversionList, int aChordID) const;
  // Builds the inversion on the staff; aBottomToneIndex is normalised (0 for a symmetric chord
  // or one without tones, at most the last tone). True when an inversion can be chosen.
  bool BaseChordSelected(int aChordID, int& aBottomToneIndex);

  // ---- state ----
  tChordDefinitionDynamic* EditedToneDefinition() const { return fEditedToneDefinition.get(); }
  tChordDefinitionDynamic* CurrentToneDefinition() const { return fCurrentToneDefinition; }
  tToneDefinitionList* CurrentToneDefinitionList() const { return fCurrentToneDefinitionList; }
  tToneDefinitionType CurrentToneDefinitionType() const { return fCurrentToneDefinitionType; }
  tMngrUntimedChordEdit* Manager() const { return fManager.get(); }
  tVoiceListEdit* VoiceList() const { return fVoiceList.get(); }
  tVoiceEdit* EditVoice() const;
  tInstStaff* Staff() const;
  tVMNoteToolbar* VMNoteToolbar() const { return fVMNoteToolbar.get(); }
  tNoteToolbar* NoteToolbar() const { return fNoteToolbar.get(); }
  int BaseChordID() const { return fBaseChordID; }
  int Inversion() const { return fInversion; }

  tNotifyEvent fOnUpdateFromToneDefinition;

private:
  static constexpr const char* cInversionsOnly =
      "tVMToneLibraryChordEdit.GetBaseChordList is ONLY for Chord inversions";
  void UpdateManagerReadOnly();
  // A chord on the staff is closed by its last tone while it is viewed, and open while it is
  // edited, so that a tone clicked joins it wherever it sorts.
  void UpdateBlockChordEnd();
  // The chord list the inversion list builds its names from (nullptr when none).
  const tToneDefinitionList* BaseChordDefinitionList() const;

  std::unique_ptr<tChordDefinitionDynamic> fEditedToneDefinition;
  std::unique_ptr<tVoiceListEdit> fVoiceList;
  std::unique_ptr<tMngrUntimedChordEdit> fManager;
  int fBaseChordID = -1;
  int fInversion = 0;
  bool fReadOnly = true;
  tToneDefinitionList* fCurrentToneDefinitionList = nullptr;
  tChordDefinitionDynamic* fCurrentToneDefinition = nullptr;
  // The staff lives in the editor's frame; a host that takes the frame's rectangle along may free it.
  QPointer<tInstStaff> fStaff;
  tToneDefinitionType fCurrentToneDefinitionType = tToneDefinitionType::tdtNone;
  std::unique_ptr<tVMNoteToolbar> fVMNoteToolbar;
  std::unique_ptr<tNoteToolbar> fNoteToolbar;
};
