#pragma once
// The model side of the custom exercise setup screen: one view model per kind of setup (chord,
// rhythm, melody) under tVMExSetupMain, which knows the active one and decides what Begin does.
// The view models supply what the screen's lists show and do that depends on the setup: row
// texts and help hints, the sound examples of rows, the note-value and time-signature choices
// of rhythm and melody setups. The class operations of tVMExSetupMain sound short examples
// through the process-wide MIDI player; they keep no state.
//
// Main thread only.

#include "foundation/uBasicDef.h"
#include "screens/setup/uVMRhythmSelection.h"
#include "setup/uExSetup.h"
#include "sound/uProfiles.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class QWidget;
class tChordDefinitionBase;
class tImageListBase;
class tLessonScoreRefList;
class tLessonScoreReference;
class tLibScore;
class tPlayType;
class tToneDefinitionList;
class tVoiceListStaff;
struct tChordDefinitionStatic;

enum class tExSetupShowMode : uint8_t { exmCustomNew, exmCustomView, exmCourseEditor };
enum class tExSetupCanClose : uint8_t { excOkToClose, excResetExSetup, excNoScores };

class tVMExSetupBase
{
public:
  virtual ~tVMExSetupBase();
  tVMExSetupBase(const tVMExSetupBase&) = delete;
  tVMExSetupBase& operator=(const tVMExSetupBase&) = delete;

  // Binds the setup to edit: the lesson's own setup in the course editor, else an owned copy
  // (kept for the same exercise, replaced for another).
  void PrepareToShow(tExSetupBase* aExSetupToEdit, tExSetupShowMode aShowMode);

  tExerciseID ExerciseID() const { return fExerciseID; }
  bool OwnsExerciseSetup() const { return fOwnsExerciseSetup; }
  tExSetupShowMode ShowMode() const { return fShowMode; }
  tExSetupBase* ExerciseSetup() const { return fExerciseSetup; }

  // ---- Texts and hints of rows ----
  virtual QString GetMasterListSettingStr(tExSetupSettingID aSetting);
  QString GetDetailListSettingStr(tExSetupSettingID aSetting);
  QString GetKeySignatureList();
  QString GetRootToneList();
  // The UI string number of the row's help hint, or -1; aEnumValue -1 for a master row.
  int GetHintProgStr(tExSetupSettingID aSetting, int aEnumValue);
  // The hint of a master row (or another control) at relative x aXpos.
  void CheckAddHelpTopic(QWidget* aControl, tExSetupSettingID aSetting, double aXpos);
  // The hint of a value row; consecutive value rows stagger their markers.
  void CheckAddHelpTopicValue(QWidget* aListItem, tExSetupSettingID aSetting, int aEnumValue);

  // ---- Examples ----
  virtual void PlayExample(tExSetupSettingID aMasterID, int aSubID);
  virtual bool CanPlayExample(tExSetupSettingID aMasterID, int aSubID);
  virtual tLessonScoreRefList* GetScoreReferenceList() { return nullptr; }

protected:
  tVMExSetupBase() = default;
  // Binds the kind's typed reference and loads its own state from the setup.
  virtual void DoExSetupAssigned() = 0;
  void SetExerciseID(tExerciseID aValue);
  void ReleaseSetup();

  tExerciseID fExerciseID = tExerciseID::excNone;
  bool fOwnsExerciseSetup = false;
  tExSetupShowMode fShowMode = tExSetupShowMode::exmCustomNew;
  bool fIndentHelpHint = false;
  tExSetupBase* fExerciseSetup = nullptr;
};

class tVMExSetupChord : public tVMExSetupBase
{
public:
  tVMExSetupChord() = default;

  tChordExSetup* ExSetupChord() const { return fExSetupChord; }
  tToneDefinitionList* ToneDefinitionList() const;
  bool AllMultipleChoiceSelected() const;
  void SetAllMultipleChoiceSelected(bool aValue);
  int LastChordVariantIndex() const { return fLastChordVariantIndex; }

  QString GetMasterListSettingStr(tExSetupSettingID aSetting) override;
  void PlayExample(tExSetupSettingID aMasterID, int aSubID) override;
  bool CanPlayExample(tExSetupSettingID aMasterID, int aSubID) override;

protected:
  void DoExSetupAssigned() override;

private:
  // The first checked definition id, 0 when none is checked.
  int FirstCheckedID() const;
  std::unique_ptr<tPlayType> SetupPlayType() const;

  int fLastChordVariantIndex = 0;
  tChordExSetup* fExSetupChord = nullptr;
};

class tVMExSetupScoreLib : public tVMExSetupBase
{
public:
  tVMExSetupScoreLib(bool aReducedSetForMelody, tImageListBase* aTimeSignatureImageList = nullptr,
                     tImageListBase* aNoteValueImageList = nullptr, tImageListBase* aNotePatternImageList = nullptr);

  tScoreLibExSetup* ExSetupScoreLib() const { return fExSetupScoreLib; }
  tVMNoteValueSelectionList& NoteValueSelection() { return fNoteValueSelectionList; }
  tVMTimeSignatureSelectionList& TimeSignatureSelection() { return fTimeSignatureSelectionList; }

  // Swing is allowed while only 3/4, 4/4 and 5/4 are chosen (or none).
  bool AllowSwing() const;
  int GetScoreRefTempo(const tLessonScoreReference* aScoreReference) const;

  QString GetMasterListSettingStr(tExSetupSettingID aSetting) override;
  void PlayExample(tExSetupSettingID aMasterID, int aSubID) override;
  tLessonScoreRefList* GetScoreReferenceList() override;

  // The change events of the two selections (the selection lists fire them).
  void NoteValueSelectionChanged(tSender aSender);
  // Stores the chosen time signatures; a change from one to another single time signature keeps
  // the fixed tempo's speed in beat units (4/4 to 6/8 doubles it).
  void TimeSignatureSelectionChanged(tSender aSender);

protected:
  void DoExSetupAssigned() override;
  void DoTimeSignatureChanged();

  tScoreLibExSetup* fExSetupScoreLib = nullptr;
  tVMNoteValueSelectionList fNoteValueSelectionList;
  tVMTimeSignatureSelectionList fTimeSignatureSelectionList;
};

class tVMExSetupRhythm : public tVMExSetupScoreLib
{
public:
  explicit tVMExSetupRhythm(tImageListBase* aTimeSignatureImageList = nullptr,
                            tImageListBase* aNoteValueImageList = nullptr,
                            tImageListBase* aNotePatternImageList = nullptr)
      : tVMExSetupScoreLib(false, aTimeSignatureImageList, aNoteValueImageList, aNotePatternImageList)
  {}
  tRhythmExSetup* ExSetupRhythm() const { return fExSetupRhythm; }
  int GetEvaluationSettingCount() const { return 3; }
  QString GetMasterListSettingStr(tExSetupSettingID aSetting) override;

protected:
  void DoExSetupAssigned() override;

private:
  tRhythmExSetup* fExSetupRhythm = nullptr;
};

class tVMExSetupMelody : public tVMExSetupScoreLib
{
public:
  explicit tVMExSetupMelody(tImageListBase* aTimeSignatureImageList = nullptr,
                            tImageListBase* aNoteValueImageList = nullptr,
                            tImageListBase* aNotePatternImageList = nullptr)
      : tVMExSetupScoreLib(true, aTimeSignatureImageList, aNoteValueImageList, aNotePatternImageList)
  {}
  tMelodyExSetup* ExSetupMelody() const { return fExSetupMelody; }
  QString GetMasterListSettingStr(tExSetupSettingID aSetting) override;
  void PlayExample(tExSetupSettingID aMasterID, int aSubID) override;
  bool CanPlayExample(tExSetupSettingID aMasterID, int aSubID) override;

protected:
  void DoExSetupAssigned() override;

private:
  tMelodyExSetup* fExSetupMelody = nullptr;
};

class tVMExSetupMain
{
public:
  tVMExSetupMain(tImageListBase* aTimeSignatureImageList = nullptr, tImageListBase* aNoteValueImageList = nullptr,
                 tImageListBase* aNotePatternImageList = nullptr);
  ~tVMExSetupMain();
  tVMExSetupMain(const tVMExSetupMain&) = delete;
  tVMExSetupMain& operator=(const tVMExSetupMain&) = delete;

  // False when the screen must not be shown (course mode); the active kind changes even then.
  bool PrepareToShow(tExSetupBase* aExSetup, tExSetupShowMode aShowMode);
  tExSetupCanClose BeginClicked(bool& aSetupChanged);
  QString GetTitleStr() const;
  // The customised exercises' course icon (the default icon of ccCustomized) into aBitmap; a
  // new bitmap of it at aBitmapScale, owned by the caller.
  void AssignCourseImageToBitmap(QImage* aBitmap) const;
  std::unique_ptr<QImage> CreateCourseBitmap(int aBitmapScale) const;

  tExerciseSetupType ActiveExSetupType() const { return fActiveExSetupType; }
  tVMExSetupBase* GetVMExSetup(tExerciseSetupType aExerciseSetupType) const;
  tVMExSetupBase* ActiveVMExSetup() const { return GetVMExSetup(fActiveExSetupType); }
  tVMExSetupChord& VMExSetupChord() const { return *fVMExSetupChord; }
  tVMExSetupRhythm& VMExSetupRhythm() const { return *fVMExSetupRhythm; }
  tVMExSetupMelody& VMExSetupMelody() const { return *fVMExSetupMelody; }

  // ---- Examples (the process-wide MIDI player; nothing without one) ----
  // aPlayType may be nullptr (the default play type of the list's definition type).
  static void PlayDefinedTones(const tToneDefinitionList& aToneDefList, int aOptionID, const tPlayType* aPlayType);
  static void PlayDefinedTones(const tChordDefinitionStatic& aChordDef, tToneDefinitionType aToneDefType);
  static void PlayDefinedTones(const tChordDefinitionStatic& aChordDef, tToneDefinitionType aToneDefType,
                               const tPlayType* aPlayType);
  // aScaleTones may be nullptr.
  static void PlayLeadIn(tTonicType aTonicType, tTimeSignatureIndex aTimeSignature, tScaleMode aScaleMode,
                         const tChordDefinitionBase* aScaleTones);
  static void PlayMidiTones(const std::vector<int8_t>& aMidiToneList, const tPlayType* aPlayType, int aTempo);
  // One after the other, each a whole note at 45 whole notes a minute.
  static void PlayMidiTones(const std::vector<int8_t>& aMidiToneList);
  static void PlayScore(tLibScore* aScore, tMainProfileID aProfileID, int aStartBar, int aEndBar);
  static void PlayVoiceListInternal(tVoiceListStaff* aVoiceList, tMainProfileID aProfileID, int aStartBar, int aEndBar);
  static void PlayVoiceList(tVoiceListStaff* aVoiceList, int aTempo);
  // aTempo below 1: the score's own tempo.
  static void PlayScoreReference(const tLessonScoreReference* aScoreReference, int aTempo);

  // The default play type of a definition type.
  static std::unique_ptr<tPlayType> DefaultPlayType(tToneDefinitionType aToneDefType);

private:
  tExerciseSetupType fActiveExSetupType = tExerciseSetupType::xstNone;
  std::unique_ptr<tVMExSetupChord> fVMExSetupChord;
  std::unique_ptr<tVMExSetupRhythm> fVMExSetupRhythm;
  std::unique_ptr<tVMExSetupMelody> fVMExSetupMelody;
};
