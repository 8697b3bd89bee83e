#pragma once
// The exercise setup: the settings of one exercise kind as a class tree.
//
//   tExSetupBase                 question count, permissions, the generic setting vocabulary
//     tPitchExSetup              keys, tone range, tonic, tone definitions, MIDI programs
//       tChordExSetup            chord, interval and scale exercises (setup type xstChord)
//       tRhythmGenerateExSetup   generated rhythms
//         tScoreLibExSetup       questions from the score library or a generator
//           tRhythmExSetup       rhythm exercises (xstRhythm)
//           tMelodyExSetup       melody exercises (xstMelody)
//
// Setups are made by CreateType (or the concrete classes' Create), which constructs the object
// and then applies the most derived defaults (SetDefaultValues(False)). Every setup writes one
// stream section (SaveToStream/LoadFromStream, per lesson version) and a Base64 text of that
// section followed by the u16 question count.
//
// Main thread only.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "score/uVoiceLists.h"  // tSolfegeSettings
#include "setup/uAnswerInputTypes.h"
#include "setup/uExSetup_Permissions.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uNote.h"
#include "theory/uTimeSignature.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QIODevice;
class tChordDefinitionBase;
struct tChordDefinitionStatic;
class tToneDefinitionList;
class tUniqueIntegerList;
class tIntegerRemap;

class tPitchExSetup;
class tChordExSetup;
class tRhythmGenerateExSetup;
class tScoreLibExSetup;
class tRhythmExSetup;
class tMelodyExSetup;

// ---- Vocabulary ------------------------------------------------------------------------------

// The settings the setup screens read and write by id. Ids beginning with ecsGRP name groups of
// settings (ecsGRPTransposition also carries the key mode as its integer value).
enum class tExSetupSettingID : uint8_t {
  ecsQuestionCount,
  ecsMultipleChoice,
  ecsPitchRange,
  ecsCustomRangeHi,
  ecsCustomRangeLo,
  ecsGRPExecution,
  ecsExecSimultan,
  ecsExecAsc,
  ecsExecDesc,
  ecsExecRandom,
  ecsExecAscOptions,
  ecsExecDescOptions,
  ecsGRPTransposition,
  ecsNoTranspose,
  ecsLibraryDefinedKey,
  ecsTranspRandom,
  ecsTranspDefKey,
  ecsTranspDefRoot,
  ecsKeyCycle,
  ecsTranspChordRoot,
  ecsNewKeyEachQuestion,
  ecsGRPMusicalMaterial,
  ecsMelodyLibrary,
  ecsMelodyGeneratedPitch,
  ecsGeneratedRhythm,
  ecsMelodyGeneratedPitchRhythm,
  ecsLibraryQuestionList,
  ecsLibraryOptions,
  ecsLibraryShowAccompanying,
  ecsLibraryConvToRhythm,
  ecsImitShowStaffBefore,
  ecsTempoSource,
  ecsLibraryOverrideTempo,
  ecsLibraryDefinedTempo,
  ecsEmphasizeEvaluated,
  ecsLibraryMultiVoiceEvaluation,
  ecsLibraryChordVoiceEvaluation,
  ecsGRPMelodyGenerator,
  ecsScale,
  ecsCustomScaleMode,
  ecsTempo,
  ecsBars,
  ecsTones,
  ecsLargestInterval,
  ecsAmbit,
  ecsFirstLastTone,
  ecsTimeSignature,
  ecsNoteValues,
  ecsMidiInstrValue,
  ecsMidiInstrEvaluated,
  ecsMidiInstrAccomp,
  ecsEvaluationLevel,
  ecsErrorCount,
  ecsGRPTimingModifiers,
  ecsTies,
  ecsSwing8,
  ecsSwing16,
  ecsPlayTonic,
  ecsChordVoicing,
  ecsChordProgVoicing,
  ecsCommonTone,
  ecsCommonToneOption,
  ecsCommonToneDistance,
  ecsGRPOptions,
  ecsShowIntervalNames,
  ecsAddDeepRoot,
  ecsRemove5th
};
KV_ENUM_LAST(tExSetupSettingID, ecsRemove5th)

// The id's name without its "ecs" prefix ("TranspChordRoot").
QString ExSetupSettingName(tExSetupSettingID aID);

// A set over the setting ids 0 to 71, stored in nine bytes (bit n of byte n div 8 for id n);
// ids 67 to 71 are never used.
class tExSetupSettings
{
public:
  static constexpr int cBitCount = 72;
  static constexpr int cByteCount = 9;

  tExSetupSettings() = default;
  tExSetupSettings(std::initializer_list<tExSetupSettingID> aIDs);

  bool Contains(tExSetupSettingID aID) const { return ContainsOrd(Ord(aID)); }
  bool ContainsOrd(int aOrd) const;
  tExSetupSettings& Include(tExSetupSettingID aID);
  tExSetupSettings& Exclude(tExSetupSettingID aID);
  bool IsEmpty() const { return fLow == 0 && fHigh == 0; }
  int Count() const;

  friend tExSetupSettings operator+(tExSetupSettings a, const tExSetupSettings& b);
  friend tExSetupSettings operator-(tExSetupSettings a, const tExSetupSettings& b);
  friend bool operator==(const tExSetupSettings&, const tExSetupSettings&) = default;

  std::array<uint8_t, cByteCount> Bytes() const;
  static tExSetupSettings FromBytes(const std::array<uint8_t, cByteCount>& aBytes);

private:
  uint64_t fLow = 0;  // ids 0..63
  uint8_t fHigh = 0;  // ids 64..71
};

enum class tExSetupRhythmType : uint8_t { ertNotSet, ertNoRhythm, ertRhythmSomeTimes, ertRhythmAlways };
KV_ENUM_LAST(tExSetupRhythmType, ertRhythmAlways)

enum class tExSetupTempoControl : uint8_t { tclNoTempo, tclFixedTempo, tclQuestionTempo };
KV_ENUM_LAST(tExSetupTempoControl, tclQuestionTempo)

enum class tExSetupValidationResult : uint8_t { evrOk, evrScoreListEmpty };
KV_ENUM_LAST(tExSetupValidationResult, evrScoreListEmpty)

// Where rhythm and melody questions come from.
enum class tMelodySource : uint8_t { msScoreLibrary, msGeneratedPitch, msGeneratedRhythm, msGeneratedPitchRhythm };
KV_ENUM_LAST(tMelodySource, msGeneratedPitchRhythm)

// The setup type of an exercise kind (xstNone for excNone).
tExerciseSetupType ExerciseSetupTypeOf(tExerciseID aExerciseID);

// Bits 0-7 select the eight special rhythm patterns (0 eighth, eighth; 1 three eighths;
// 2 two 16ths; 3 three 16ths; 4 four 16ths; 5 two 32nds; 6 four 32nds; 7 eighth, quarter, eighth).
using tNvSpecialPatterns = uint16_t;
// The note values the chosen patterns use.
tNoteValueSet GetPatternsNoteValues(tNvSpecialPatterns aPatterns);
// The smallest of them; nvWhole when no pattern is chosen.
tNoteValue GetPatternsSmallestNoteValue(tNvSpecialPatterns aPatterns);

// ---- The login user as the setups see it -----------------------------------------------------

// The voice range and clef of the logged-in user, for the tone range trUserVoice. The users
// area installs its implementation at login (SetExSetupLoginUser, non-owning; returns the
// previous one); while none is installed, trUserVoice is reported and read as tr2octaves.
class iExSetupLoginUser
{
public:
  virtual ~iExSetupLoginUser() = default;
  // Never trUserVoice.
  virtual tToneRangeOption VoiceRange() const = 0;
  // The user's range, used when VoiceRange is trCustom.
  virtual tPitchRangeFileV6 CustomRange() const = 0;
  virtual tCleffSettingV6 CustomClef() const = 0;
};
iExSetupLoginUser* SetExSetupLoginUser(iExSetupLoginUser* aLoginUser);
iExSetupLoginUser* ExSetupLoginUser();

// ---- Base ------------------------------------------------------------------------------------

class tExSetupBase
{
public:
  virtual ~tExSetupBase();
  tExSetupBase(const tExSetupBase&) = delete;
  tExSetupBase& operator=(const tExSetupBase&) = delete;

  // A new setup of the exercise's setup type, with its defaults; nullptr for excNone.
  static std::unique_ptr<tExSetupBase> CreateType(tExerciseID aExerciseID);

  // True while the setup lives; safe for any pointer, also a freed one.
  static bool IsSaneExSetup(const tExSetupBase* aExSetup);
  bool IsSane() const { return IsSaneExSetup(this); }

  // The setup as a subclass; nullptr and an internal warning when it is not one.
  tPitchExSetup* AsPitch();
  tChordExSetup* AsChord();
  tScoreLibExSetup* AsScoreLib();
  tMelodyExSetup* AsMelody();
  tRhythmExSetup* AsRhythm();
  tRhythmGenerateExSetup* AsRhythmGenerate();
  const tPitchExSetup* AsPitch() const;
  const tChordExSetup* AsChord() const;
  const tScoreLibExSetup* AsScoreLib() const;
  const tMelodyExSetup* AsMelody() const;
  const tRhythmExSetup* AsRhythm() const;
  const tRhythmGenerateExSetup* AsRhythmGenerate() const;

  // The Base64 setup text: the stream section for the version, then the u16 question count.
  QString GetAsBase64(tLessonVersion aLessonVersion);
  // False for an empty text (nothing changes). A text that does not load resets the setup to
  // its defaults and gives False.
  bool SetAsBase64(tLessonVersion aLessonVersion, const QString& aBase64data);

  // ---- Virtual operations ----
  virtual bool GetSettingChecked(tExSetupSettingID aID) const;
  virtual void SetSettingChecked(tExSetupSettingID aID, bool aValue);
  virtual int32_t GetSettingInteger(tExSetupSettingID aID) const;
  virtual void SetSettingInteger(tExSetupSettingID aID, int32_t aValue);
  virtual int32_t GetSettingIntegerMax(tExSetupSettingID aID) const;
  virtual int32_t GetSettingIntegerMin(tExSetupSettingID aID) const;
  virtual tExSourceMaterial GetSourceMaterialType() const;
  virtual tTimeSignatureIndex GetTimeSignature() const;
  virtual void SetTimeSignature(tTimeSignatureIndex aValue);
  virtual tExSetupSettings GetDynamicSupportedSettings() const;
  // Reads one section written for that version. False when the stream ends before the section
  // does (nothing changes then); stored values this program does not support raise
  // eUnsupportedFeature, a section of another size raises eAssertionFailed. A section that fails
  // leaves the setup as it was.
  virtual bool LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion) = 0;
  // Writes one section; the bytes written.
  virtual int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion) = 0;
  virtual void Assign(const tExSetupBase& aExSetup);
  virtual void SetDefaultValues(bool aResetOnlyPermissions);
  virtual bool IsEqual(const tExSetupBase& aExSetup) const;
  virtual tExSetupValidationResult ValidateData() const { return tExSetupValidationResult::evrOk; }
  virtual bool UsesCustomizedTones() const { return false; }
  virtual void UpdateVisibleSettings(tLessonVersion aLessonVersion);
  virtual void UpdatePermissions() {}
  virtual QString GetAutoTitle() const { return QString(); }
  virtual QString GetAutoDescription() const { return QString(); }
  virtual bool SupportsAutoDescription() const { return false; }
  virtual bool GetIsKeyPossible() const { return false; }
  virtual tExSetupRhythmType GetHasRhythm() const { return tExSetupRhythmType::ertNotSet; }
  virtual tExSetupTempoControl TempoControl() const { return tExSetupTempoControl::tclNoTempo; }
  virtual bool GetTempo(int32_t& aTempo) const;
  virtual tSolfegeSettings EstimateSolfegeKeyboardSettings() const;

  // ---- Supported and visible settings ----
  tExSetupSettings GetSupportedSettings() const;
  tExSetupSettings GetVisibleSettings() const;
  // False for ids above 71.
  bool GetIsSettingSupported(int aID) const;
  bool GetIsSettingSupported(tExSetupSettingID aID) const { return GetIsSettingSupported(Ord(aID)); }

  // True for a rhythm or melody setup whose questions come from the score library and which
  // holds at least one score reference.
  static bool ExSetupHasScores(const tExSetupBase* aExSetup);

  // ---- Note values, play choices, time signatures ----
  // The first of nv32nd to nvHalf in the set; nvWhole when none.
  static tNoteValue GetSmallestNoteValue(tNoteValueSet aNoteValueSet);
  static tNoteValueSet SetNoteValue(tNoteValueSet aNoteValueSet, tNoteValue aNoteValue, bool aIncludeIt);
  static int GetNoteValueCount(tNoteValueSet aNoteValueSet);
  // The short display text of nv32nd to nvWhole; "Error" for any other value.
  static QString NoteValueShortStr(tNoteValue aNoteValue);
  // The short texts joined (UI string 4459, then " & " before the last and ", " before others),
  // put into aTrailerStr's "%s", followed by ", "; empty for an empty set.
  static QString GetNoteValueListStr(tNoteValueSet aNoteValueSet, const QString& aTrailerStr);
  static QString PlayChoiceStr(tPlayMethodFileV6 aPlayChoice);
  static QString GetTimeSignatureListStr(tTimeSignatureIndexSet aTimeSignatureSet, int aBarCount);

  // Whether two packed records are equal byte for byte. With IgnorePermissionEnabledSettings set
  // on this setup and a chord, rhythm or melody setup as the caller, the enabled-settings word
  // that opens each record (its first four bytes) is not compared.
  bool Compare(const tExSetupBase* aCaller, const QByteArray& aData1, const QByteArray& aData2) const;

  // ---- Properties ----
  tExerciseID ExerciseID() const { return fExerciseID; }
  uint16_t QuestionCount() const { return fQuestionCount; }
  void SetQuestionCount(uint16_t aValue) { fQuestionCount = aValue; }
  tExPermissions& Permissions() { return *fPermissions; }
  const tExPermissions& Permissions() const { return *fPermissions; }
  bool IgnorePermissionEnabledSettings() const { return fIgnorePermissionEnabledSettings; }
  void SetIgnorePermissionEnabledSettings(bool aValue) { fIgnorePermissionEnabledSettings = aValue; }
  const QString& CustomizedPresetAnalytics() const { return fCustomizedPresetNameAnalytics; }
  void SetCustomizedPresetAnalytics(const QString& aValue) { fCustomizedPresetNameAnalytics = aValue; }
  const QString& CustomizedPresetTitle() const { return fCustomizedPresetTitle; }
  void SetCustomizedPresetTitle(const QString& aValue) { fCustomizedPresetTitle = aValue; }
  tExerciseSetupType ExerciseSetupType() const { return fExerciseSetupType; }
  tToneDefinitionType ToneDefinitionType() const { return fToneDefinitionType; }
  tLessonVersion LoadedLessonVersion() const { return fLoadedLessonVersion; }
  tExSourceMaterial SourceMaterialType() const { return GetSourceMaterialType(); }
  tTimeSignatureIndex TimeSignature() const { return GetTimeSignature(); }

protected:
  tExSetupBase(tExerciseID aExerciseID, tExerciseSetupType aSetupType, tToneDefinitionType aToneDefinitionType,
               tExSetupSettings aFixedAllowedSettings);
  // Applies the most derived defaults; every factory calls it right after construction.
  void Init() { SetDefaultValues(false); }
  template <class T>
  static std::unique_ptr<T> Make(tExerciseID aExerciseID)
  {
    std::unique_ptr<T> setup(new T(aExerciseID));
    setup->Init();
    return setup;
  }

  void SetLoadedLessonVersion(tLessonVersion aValue) { fLoadedLessonVersion = aValue; }
  void SetToneDefinitionType(tToneDefinitionType aValue) { fToneDefinitionType = aValue; }
  tExSetupSettings& FixedAllowedSettings() { return fFixedAllowedSettings; }
  const tExSetupSettings& FixedAllowedSettings() const { return fFixedAllowedSettings; }
  tExSetupSettings& HiddenSettings() { return fHiddenSettings; }
  // Reports "<aClass>.<aMethod>: unsupported SetupSettingID:<name>".
  static void ReportUnsupportedID(const char* aClassMethod, tExSetupSettingID aID);

private:
  tExerciseID fExerciseID;
  uint16_t fQuestionCount = 0;
  std::unique_ptr<tExPermissions> fPermissions;
  bool fIgnorePermissionEnabledSettings = false;
  QString fCustomizedPresetNameAnalytics;
  QString fCustomizedPresetTitle;
  tExerciseSetupType fExerciseSetupType;
  tToneDefinitionType fToneDefinitionType;
  tLessonVersion fLoadedLessonVersion = tLessonVersion::lvNotSet;
  tExSetupSettings fFixedAllowedSettings;
  tExSetupSettings fHiddenSettings;
};

// ---- Pitch -----------------------------------------------------------------------------------

// A set of pitch classes: bit n for pitch class n (C = 0).
using tOctaveSemiTones = uint16_t;

// The fixed range of a tone-range option (Lo = Hi = 0 for trCustom and unknown options); for
// trUserVoice the logged-in user's range.
tPitchRangeFileV6 GetToneRangeForOption(tToneRangeOption aOption);
// The clef that belongs to a tone-range option (the user's for trUserVoice).
tClefType ToneRangeOptionClef(tToneRangeOption aOption);
// The clef of a stored clef setting: ctNoClef for csNotSet, csGrandStaff, csAutoGF, csTextOnly.
tClefType CleffSettingToClef(tCleffSettingV6 aClefSetting);

class tPitchExSetup : public tExSetupBase
{
public:
  ~tPitchExSetup() override;

  // ---- Keys (key signature k from -7 to 7, negative = flats) ----
  // Whether questions may use key k: the stored choice, or with rnkRandom the keys -3..5 (simple
  // random keys without tonic) or -7..7.
  bool GetKeySignatures(int aKeySignature) const;
  bool GetKeySignatureSetting(int aKeySignature) const;
  void SetKeySignatureSetting(int aKeySignature, bool aValue);
  // The major-tonic pitch classes of the usable keys -6..5.
  tOctaveSemiTones KeySignaturesAsRootToneSet() const;
  // How many of the stored keys -6..5 are chosen.
  int GetSpecificKeyCount() const;
  bool CanChooseMultipleKeys() const;
  virtual bool GetIsSingleKey() const;
  // Key set in bits 0-15, cycle from bit 16, new-key flag at bit 20, key mode from bit 24.
  uint32_t GetKeySettingHash() const;

  // ---- Tonic ----
  bool GetPlayTonic() const;
  void SetPlayTonic(bool aValue);
  tTonicType GetPlayTonicType() const;
  void SetPlayTonicType(tTonicType aValue);
  // The tonic type when the tonic is played, else tncNone.
  tTonicType PlayTonicTypeResolved() const;
  virtual tScaleMode GetPlayTonicScaleMode() const { return tScaleMode::roMajor; }
  // Created on first use from the first built-in scale; the same object afterwards.
  virtual tChordDefinitionBase& GetPlayTonicScaleTones();

  // ---- Tone range ----
  tPitchRangeFileV6 GetAToneRange(tToneRangeOption aToneRange) const;
  tPitchRangeFileV6 ToneRange() const { return GetAToneRange(fToneRangeOption); }
  // For chord and melody setups; others raise the assertion.
  tPitchRangeFileV6 GetToneRangeCustom() const;
  // Adjusts the range (VerifyToneRange, minimum span 5 for melody setups, 11 for others) and
  // stores it; for chord and melody setups, others raise the assertion.
  void SetToneRangeCustom(tPitchRangeFileV6 aValue);
  // Keeps the range within 12..108 and at least aMinRange wide; the end the user did not move
  // (compared with aCurrentToneRange) gives way.
  static void VerifyToneRange(tPitchRangeFileV6& aNewToneRange, tPitchRangeFileV6 aCurrentToneRange, int aMinRange);
  tClefType ToneRangeClef() const { return ToneRangeOptionClef(fToneRangeOption); }

  // ---- Tone definitions ----
  // The setup's own list when it has one, else the program tone library's list of its type
  // (nullptr without a tone library).
  tToneDefinitionList* GetToneDefinitionList() const;
  tToneDefinitionList* ToneDefinitionList() const { return GetToneDefinitionList(); }
  // A list of the setup's own (not owned), or nullptr.
  void SetOwnToneDefinitionList(tToneDefinitionList* aList) { fToneDefinitionList = aList; }
  bool HasOwnToneDefinitionList() const { return fToneDefinitionList != nullptr; }

  // ---- Stored-form helpers ----
  // 13 bytes: byte i is 1 when key i - 6 is chosen (-6..5), byte 12 is 0.
  std::array<uint8_t, 13> KeySignaturesToV6() const;
  void KeySignaturesFromV6(const std::array<uint8_t, 13>& aValue);
  // The V6 code and the range it stores (instrument ranges become code 3 with their range).
  void GetToneRangeAsV6(uint8_t& aCode, tPitchRangeFileV6& aRange) const;
  void SetToneRangeAsV6(uint8_t aCode, tPitchRangeFileV6 aRange);
  uint8_t GetToneRangeAsV7() const;
  // Raises eUnsupportedFeature "Pitch: unsupported aToneRangeV7:%d" for codes above 16.
  void SetToneRangeAsV7(uint8_t aCode);
  // Low byte the evaluated voice's program, high byte the accompanying voices' (signed, -1 none).
  uint16_t GetInstrOverrideStream() const;
  // Raises eUnsupportedFeature for a program outside -1..127.
  void SetInstrOverrideStream(uint16_t aValue);
  static void CheckInstrOverrideStream(uint16_t aValue);

  // ---- Overrides ----
  bool GetSettingChecked(tExSetupSettingID aID) const override;
  void SetSettingChecked(tExSetupSettingID aID, bool aValue) override;
  int32_t GetSettingInteger(tExSetupSettingID aID) const override;
  void SetSettingInteger(tExSetupSettingID aID, int32_t aValue) override;
  int32_t GetSettingIntegerMax(tExSetupSettingID aID) const override;
  int32_t GetSettingIntegerMin(tExSetupSettingID aID) const override;
  void Assign(const tExSetupBase& aExSetup) override;
  void SetDefaultValues(bool aResetOnlyPermissions) override;
  bool IsEqual(const tExSetupBase& aExSetup) const override;

  // ---- Properties ----
  bool UsesSimplifiedRandomKeys() const { return fUsesSimplifiedRandomKeys; }
  tKeySignaturesFileV7 KeySignatures() const { return fKeySignatures; }
  void SetKeySignatures(tKeySignaturesFileV7 aValue) { fKeySignatures = aValue; }
  tKeySignaturesFileV7 DefaultKeySigns() const { return fDefaultKeySigns; }
  tKeySignCycleFileV6 KeySignatureCycle() const { return fKeySignatureCycle; }
  void SetKeySignatureCycle(tKeySignCycleFileV6 aValue) { fKeySignatureCycle = aValue; }
  tRootNKeyFileV7 RootNKey() const { return fRootNKey; }
  void SetRootNKey(tRootNKeyFileV7 aValue) { fRootNKey = aValue; }
  tToneRangeOption ToneRangeOption() const { return fToneRangeOption; }
  void SetToneRangeOption(tToneRangeOption aValue) { fToneRangeOption = aValue; }
  int8_t ToneRangeCustomLo() const { return fCustomToneRange.Lo; }
  void SetToneRangeCustomLo(int8_t aValue) { fCustomToneRange.Lo = aValue; }
  int8_t ToneRangeCustomHi() const { return fCustomToneRange.Hi; }
  void SetToneRangeCustomHi(int8_t aValue) { fCustomToneRange.Hi = aValue; }
  bool PlayTonic() const { return GetPlayTonic(); }
  tTonicType PlayTonicType() const { return GetPlayTonicType(); }
  bool NewKeyEachQuestion() const { return fNewKeyEachQuestion; }
  void SetNewKeyEachQuestion(bool aValue) { fNewKeyEachQuestion = aValue; }
  int32_t MidiInstEvalVoice() const { return fMidiInstEvalVoice; }
  void SetMidiInstEvalVoice(int32_t aValue) { fMidiInstEvalVoice = aValue; }
  int32_t MidiInstAccompVoice() const { return fMidiInstAccompVoice; }
  void SetMidiInstAccompVoice(int32_t aValue) { fMidiInstAccompVoice = aValue; }

protected:
  tPitchExSetup(tExerciseID aExerciseID, tExerciseSetupType aSetupType, tExSetupSettings aFixedAllowedSettings,
                tKeySignaturesFileV7 aDefaultKeySigns, bool aUsesSimplifiedRandomKeys);

  // The stored flags as they are (the properties look at the setup type).
  bool StoredPlayTonic() const { return fPlayTonicEnabled; }
  tTonicType StoredPlayTonicType() const { return fPlayTonicType; }
  void SetStoredPlayTonic(bool aValue) { fPlayTonicEnabled = aValue; }
  void SetStoredPlayTonicType(tTonicType aValue) { fPlayTonicType = aValue; }

private:
  bool fUsesSimplifiedRandomKeys = false;
  tKeySignaturesFileV7 fDefaultKeySigns;
  tKeySignaturesFileV7 fKeySignatures;
  tKeySignCycleFileV6 fKeySignatureCycle = tKeySignCycleFileV6::ksRandom;
  tRootNKeyFileV7 fRootNKey = tRootNKeyFileV7::rnkRandom;
  tToneRangeOption fToneRangeOption = tToneRangeOption::tr2octaves;
  tPitchRangeFileV6 fCustomToneRange;
  tToneDefinitionList* fToneDefinitionList = nullptr;
  bool fPlayTonicEnabled = false;
  tTonicType fPlayTonicType = tTonicType::tncRootTones;
  std::unique_ptr<tChordDefinitionBase> fScaleTones;
  bool fNewKeyEachQuestion = true;
  int32_t fMidiInstEvalVoice = -1;
  int32_t fMidiInstAccompVoice = -1;
};

// ---- Chord -----------------------------------------------------------------------------------

enum class tChordRootOptions : uint8_t {
  crAllTones,
  crScaleTones,
  crStep145,
  crDiatonicInterval,
  crRootOfKey,
  crDiatonicTriad,
  crDiatonic4Notes
};
KV_ENUM_LAST(tChordRootOptions, crDiatonic4Notes)
// The highest root selection the stored records hold.
inline constexpr int cMaxStoredChordRootSelection = 4;

using tPlayStyleSet = tSet<tPlayMethodFileV6>;

enum class tChordExSetupOption : uint8_t {
  olCommonTone,
  olChordProg_AddDeepRoot,
  olIntvComp_ShowIntervalNames,
  olChordProg_Remove5th,
  olRandomFirstIsRoot
};
KV_ENUM_LAST(tChordExSetupOption, olRandomFirstIsRoot)
using tChordExSetupOptions = tSet<tChordExSetupOption>;

// The stored chord section (after the u32 size): u16 n, n x u16 checked ids, then the 49-byte
// V6 or 39-byte V7 chord record, then for V7 a u16 instrument override when bit 6 of the option
// word is set (written only for lv72).
//   V6 record: u8 play-method set, u8 ascending mode, u8 descending mode, u8 key mode (0 random,
//     1 specific key or root, 2 melody), 13 key bytes, u8 key cycle, u8 1 for a specific root,
//     u8 root selection, u8 tonic type * 16 + play-tonic flag, u8 voicing, u8 progression
//     voicing, u8 tone-range code, i8 lo, i8 hi, u8 common-tone type, u8 common-tone semitones,
//     17-byte V6 permissions, u32 options (bits 0-3).
//   V7 record: 18-byte V7 permissions, u8 play-method set, u8 ascending mode, u8 descending
//     mode, u8 key mode, u16 key set, u8 key cycle, u8 root selection, u8 tonic type, u8 voicing,
//     u8 progression voicing, u8 tone-range code, i8 lo, i8 hi, u8 common-tone type,
//     u8 common-tone semitones, u8 0 (tempo), u16 option word (0xF000 + options 0-3, bit 4 play
//     tonic, bit 5 random first is root, bit 6 override follows, bit 11 new key each question),
//     u8 V71 chord additions, u8 0.
class tChordExSetup : public tPitchExSetup
{
public:
  static constexpr int cChordRecordV6Size = 49;
  static constexpr int cChordRecordV7Size = 39;

  // A chord setup with its defaults (the exercise should be one of the chord kinds).
  static std::unique_ptr<tChordExSetup> Create(tExerciseID aExerciseID);
  ~tChordExSetup() override;

  // ---- Checked tone-definition ids ----
  const tUniqueIntegerList& CheckedIDlist() const { return *fCheckedIDlist; }
  bool GetCheckedID(int aChordID) const;
  // Checking adds the id and sorts the list; unchecking removes it.
  void SetCheckedID(int aChordID, bool aValue);
  // Removes ids the tone-definition list does not know; an emptied list gets the list's first
  // two definitions. True when nothing was removed.
  bool VerifySelectedChords();
  // Appends the checked custom ids to aIndexList (once each).
  void GetCustomIndexes(tUniqueIntegerList& aIndexList) const;
  // Replaces every checked id the remap maps.
  void RemapCustomIndexes(const tIntegerRemap& aRemapList);

  // ---- Play methods and options ----
  bool GetPlayMethod(tPlayMethodFileV6 aPlayMethod) const { return fPlayMethodSet.Contains(aPlayMethod); }
  void SetPlayMethod(tPlayMethodFileV6 aPlayMethod, bool aValue);
  tPlayCombinationFileV6 GetPlayMethodOption(tPlayMethodFileV6 aPlayMethod) const;
  void SetPlayMethodOption(tPlayMethodFileV6 aPlayMethod, tPlayCombinationFileV6 aValue);
  bool GetOption(tChordExSetupOption aOption) const { return fOptions.Contains(aOption); }
  void SetOption(tChordExSetupOption aOption, bool aValue) { fOptions.Set(aOption, aValue); }

  // ---- Root of a question ----
  tChordRootOptions GetChordRootSelection() const;
  bool FixedRootTone() const;
  bool GetQuestionRootIsStepI() const;

  // ---- Texts ----
  QString GetAutoTitleMain() const;

  // ---- Overrides ----
  bool GetSettingChecked(tExSetupSettingID aID) const override;
  void SetSettingChecked(tExSetupSettingID aID, bool aValue) override;
  int32_t GetSettingInteger(tExSetupSettingID aID) const override;
  void SetSettingInteger(tExSetupSettingID aID, int32_t aValue) override;
  int32_t GetSettingIntegerMax(tExSetupSettingID aID) const override;
  int32_t GetSettingIntegerMin(tExSetupSettingID aID) const override;
  bool LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion) override;
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion) override;
  void Assign(const tExSetupBase& aExSetup) override;
  void SetDefaultValues(bool aResetOnlyPermissions) override;
  bool IsEqual(const tExSetupBase& aExSetup) const override;
  bool UsesCustomizedTones() const override;
  QString GetAutoTitle() const override;
  QString GetAutoDescription() const override;
  bool SupportsAutoDescription() const override;
  bool GetIsKeyPossible() const override;
  tExSetupRhythmType GetHasRhythm() const override { return tExSetupRhythmType::ertNoRhythm; }
  tSolfegeSettings EstimateSolfegeKeyboardSettings() const override;

  // The packed V7 chord record (39 bytes), as written (without changing this setup).
  QByteArray ChordRecordV7() const;

  // ---- Properties ----
  tChordRootOptions ChordRootSelection() const { return GetChordRootSelection(); }
  tChordRootOptions StoredChordRootSelection() const { return fChordRootSelection; }
  void SetChordRootSelection(tChordRootOptions aValue) { fChordRootSelection = aValue; }
  tPlayStyleSet PlayMethodSet() const { return fPlayMethodSet; }
  void SetPlayMethodSet(tPlayStyleSet aValue) { fPlayMethodSet = aValue; }
  tPlayCombinationFileV6 AscendingMode() const { return fAscendingMode; }
  void SetAscendingMode(tPlayCombinationFileV6 aValue) { fAscendingMode = aValue; }
  tPlayCombinationFileV6 DescendingMode() const { return fDescendingMode; }
  void SetDescendingMode(tPlayCombinationFileV6 aValue) { fDescendingMode = aValue; }
  tCommonToneOptionsFileV6 CommonToneType() const { return fCommonToneType; }
  void SetCommonToneType(tCommonToneOptionsFileV6 aValue) { fCommonToneType = aValue; }
  int32_t CommonToneSemitones() const { return fCommonToneSemitones; }
  void SetCommonToneSemitones(int32_t aValue) { fCommonToneSemitones = aValue; }
  tChordVoicingFileV6 ChordVoicing() const { return fChordVoicing; }
  void SetChordVoicing(tChordVoicingFileV6 aValue) { fChordVoicing = aValue; }
  tChordProgVoicingFileV5 ChordProg_Voicing() const { return fChordProg_Voicing; }
  void SetChordProg_Voicing(tChordProgVoicingFileV5 aValue) { fChordProg_Voicing = aValue; }
  tChordExSetupOptions Options() const { return fOptions; }
  void SetOptions(tChordExSetupOptions aValue) { fOptions = aValue; }

protected:
  explicit tChordExSetup(tExerciseID aExerciseID);
  friend class tExSetupBase;

private:
  struct tSectionData;
  tSectionData ReadSection(QIODevice& aStream, tLessonVersion aLessonVersion, bool& aComplete) const;
  void TakeOver(const tSectionData& aData, tLessonVersion aLessonVersion);
  QByteArray BuildRecordV7(const tExPermissionsFileV7& aPermissions) const;
  QByteArray BuildRecordV6() const;
  uint16_t OptionWordV7() const;

  std::unique_ptr<tUniqueIntegerList> fCheckedIDlist;
  tChordRootOptions fChordRootSelection = tChordRootOptions::crDiatonicInterval;
  tPlayStyleSet fPlayMethodSet;
  tPlayCombinationFileV6 fAscendingMode = tPlayCombinationFileV6::poForw;
  tPlayCombinationFileV6 fDescendingMode = tPlayCombinationFileV6::poForw;
  tCommonToneOptionsFileV6 fCommonToneType = tCommonToneOptionsFileV6::ctolFirstTone;
  int32_t fCommonToneSemitones = 0;
  tChordVoicingFileV6 fChordVoicing = tChordVoicingFileV6::cvRoot;
  tChordProgVoicingFileV5 fChordProg_Voicing = tChordProgVoicingFileV5::cpvRandomInversion;
  tChordExSetupOptions fOptions;
};

// ---- Rhythm generation -----------------------------------------------------------------------

// Which end of a generated melody is bound, and to which tones.
enum class tFirstLastToneLimits : uint8_t { fltFirstToneRoot, fltFirstTone135, fltLastToneRoot, fltLastTone135 };
KV_ENUM_LAST(tFirstLastToneLimits, fltLastTone135)

// What a generated rhythm may hold: note and rest values per note type, special patterns, bars,
// time signatures, ties and swing. Only its descendants are created.
class tRhythmGenerateExSetup : public tPitchExSetup
{
public:
  static constexpr int cPatternCount = 8;

  // The pattern's note values in order; empty for ids without a pattern (8..15 and others).
  static tNoteValueArray GetRhythmPattern(int aPatternID);

  tNoteValueSet GetSelectedNoteValues(tNoteType aNoteType) const { return fNoteValues[aNoteType]; }
  void SetSelectedNoteValues(tNoteType aNoteType, tNoteValueSet aValue) { fNoteValues[aNoteType] = aValue; }
  tNoteValueSet GetSelectedRestValues(tNoteType aNoteType) const { return fNoteValuesRest[aNoteType]; }
  void SetSelectedRestValues(tNoteType aNoteType, tNoteValueSet aValueSet) { fNoteValuesRest[aNoteType] = aValueSet; }
  // The note types whose note or rest set is not empty.
  tNoteTypeSet NoteTypesInUse() const;
  // False for ids outside 0..15.
  bool GetSelectedPattern(int aPatternID) const;
  // Ids outside 0..15 are ignored.
  void SetSelectedPattern(int aPatternID, bool aValue);

  // ---- Stored-form helpers ----
  // Bit 0 swung eighths, bit 1 swung sixteenths.
  uint8_t GetSwingBits() const;
  void SetSwingBits(uint8_t aValue);
  // Byte i is 1 when pattern i is chosen; reading chooses pattern i for every non-zero byte.
  std::array<uint8_t, 16> PatternsToBoolArray() const;
  void PatternsFromBoolArray(const std::array<uint8_t, 16>& aValue);
  // A note-value set as one byte of bits over the stored note-value codes.
  static uint8_t NoteValuesToFile(tNoteValueSet aValue);
  static tNoteValueSet NoteValuesFromFile(uint8_t aValue);

  // ---- Overrides ----
  bool GetSettingChecked(tExSetupSettingID aID) const override;
  void SetSettingChecked(tExSetupSettingID aID, bool aValue) override;
  tTimeSignatureIndex GetTimeSignature() const override;
  void SetTimeSignature(tTimeSignatureIndex aValue) override;
  void Assign(const tExSetupBase& aExSetup) override;
  void SetDefaultValues(bool aResetOnlyPermissions) override;
  bool IsEqual(const tExSetupBase& aExSetup) const override;

  // ---- Properties ----
  int32_t BarCount() const { return fBarCount; }
  void SetBarCount(int32_t aValue) { fBarCount = aValue; }
  tTimeSignatureIndexSet TimeSignatures() const { return fTimeSignatures; }
  void SetTimeSignatures(tTimeSignatureIndexSet aValue) { fTimeSignatures = aValue; }
  tNvSpecialPatterns NvSpecialPatterns() const { return fNvSpecialPatterns; }
  void SetNvSpecialPatterns(tNvSpecialPatterns aValue) { fNvSpecialPatterns = aValue; }
  bool Ties() const { return fTies; }
  void SetTies(bool aValue) { fTies = aValue; }
  bool Swing8th() const { return fSwing8th; }
  void SetSwing8th(bool aValue) { fSwing8th = aValue; }
  bool Swing16th() const { return fSwing16th; }
  void SetSwing16th(bool aValue) { fSwing16th = aValue; }

protected:
  using tPitchExSetup::tPitchExSetup;

private:
  int32_t fBarCount = 1;
  tTimeSignatureIndexSet fTimeSignatures;
  tEnumArray<tNoteType, tNoteValueSet> fNoteValues{};
  tEnumArray<tNoteType, tNoteValueSet> fNoteValuesRest{};
  tNvSpecialPatterns fNvSpecialPatterns = 0;
  bool fTies = false;
  bool fSwing8th = false;
  bool fSwing16th = false;
};

// ---- Score library ---------------------------------------------------------------------------

class tLessonScoreRefList;

// The layer of the exercises whose questions come from the score library or from a generator:
// the score references, the melody and tempo sources and the options of library questions.
class tScoreLibExSetup : public tRhythmGenerateExSetup
{
public:
  ~tScoreLibExSetup() override;

  // The references, read only for others; the list keeps its references when the source is a
  // generator (only the stored forms leave them out).
  tLessonScoreRefList& ScoreReferenceList() { return *fScoreReferenceList; }
  const tLessonScoreRefList& ScoreReferenceList() const { return *fScoreReferenceList; }
  // The number of references; one less (never below 0) when the first is a sample and samples
  // are not counted.
  int ScoreReferenceListCount(bool aIncludeSamples) const;

  tMelodySource MelodySource() const { return fMelodySource; }
  // Changing the source resets tempo source and transposition: a generator gets a fixed tempo
  // and random keys, the score library its own tempo and no transposition.
  virtual void SetMelodySource(tMelodySource aValue);
  // The evaluated voice is emphasised (only where that setting is supported).
  virtual bool GetReduceAccompaniment() const;
  bool ReduceAccompaniment() const { return GetReduceAccompaniment(); }

  // The option byte of the stored rhythm section (also the V6 form's source of the melody
  // source); SetLibraryOptionByte applies it.
  uint8_t LibraryOptionByte() const;
  void SetLibraryOptionByte(uint8_t aValue);

  // ---- Overrides ----
  bool GetSettingChecked(tExSetupSettingID aID) const override;
  void SetSettingChecked(tExSetupSettingID aID, bool aValue) override;
  int32_t GetSettingInteger(tExSetupSettingID aID) const override;
  void SetSettingInteger(tExSetupSettingID aID, int32_t aValue) override;
  int32_t GetSettingIntegerMax(tExSetupSettingID aID) const override;
  int32_t GetSettingIntegerMin(tExSetupSettingID aID) const override;
  tExSourceMaterial GetSourceMaterialType() const override;
  tTimeSignatureIndex GetTimeSignature() const override;
  void Assign(const tExSetupBase& aExSetup) override;
  void SetDefaultValues(bool aResetOnlyPermissions) override;
  bool IsEqual(const tExSetupBase& aExSetup) const override;
  tExSetupValidationResult ValidateData() const override;
  tExSetupRhythmType GetHasRhythm() const override;
  tExSetupTempoControl TempoControl() const override;
  bool GetTempo(int32_t& aTempo) const override;
  bool GetIsSingleKey() const override;

  // ---- Properties ----
  bool ShowAllVoices() const { return fShowAllVoices; }
  void SetShowAllVoices(bool aValue) { fShowAllVoices = aValue; }
  bool IncEvalVoiceVolume() const { return fIncEvalVoiceVolume; }
  void SetIncEvalVoiceVolume(bool aValue) { fIncEvalVoiceVolume = aValue; }
  int32_t TempoFixed() const { return fFixedTempo; }
  void SetTempoFixed(int32_t aValue) { fFixedTempo = aValue; }
  tTempoSourceFileV7 TempoSource() const { return fTempoSource; }
  void SetTempoSource(tTempoSourceFileV7 aValue) { fTempoSource = aValue; }
  bool RandomOrder() const { return fRandomOrder; }
  void SetRandomOrder(bool aValue) { fRandomOrder = aValue; }
  bool FirstIsSample() const { return fFirstIsSample; }
  void SetFirstIsSample(bool aValue) { fFirstIsSample = aValue; }
  bool ImitShowStaffBefore() const { return fImitShowStaffBefore; }
  void SetImitShowStaffBefore(bool aValue) { fImitShowStaffBefore = aValue; }

protected:
  // The reference list gets its configuration from the fixed allowed settings and setup type.
  tScoreLibExSetup(tExerciseID aExerciseID, tExerciseSetupType aSetupType, tExSetupSettings aFixedAllowedSettings);
  // Stores the source without the side effects of SetMelodySource.
  void StoreMelodySource(tMelodySource aValue) { fMelodySource = aValue; }
  // The list as the stored forms hold it: empty unless the questions come from the library.
  int SaveScoreReferences(QIODevice& aStream, tLessonVersion aLessonVersion) const;

private:
  std::unique_ptr<tLessonScoreRefList> fScoreReferenceList;
  bool fShowAllVoices = false;
  bool fIncEvalVoiceVolume = true;
  int32_t fFixedTempo = 90;
  tTempoSourceFileV7 fTempoSource = tTempoSourceFileV7::tsFixed;
  tMelodySource fMelodySource = tMelodySource::msScoreLibrary;
  bool fRandomOrder = false;
  bool fFirstIsSample = false;
  bool fImitShowStaffBefore = false;
};

// ---- Rhythm ----------------------------------------------------------------------------------

// The setup of the four rhythm exercises. The stored section (after the u32 size):
//   V7 (lv70-lv72): the 42-byte record: 18-byte V7 permissions, u16 time signatures (V6 set
//     form), 5 note-value bytes and 5 rest-value bytes (normal, dotted, triplet, quintuplet,
//     septuplet), u16 pattern set, u8 bars, u8 melody source, u8 max changes, u8 evaluation
//     level, u16 fixed tempo, u16 option word (bit 0 ties, 1 library as rhythm, 2 swung
//     eighths, 3 swung sixteenths, 4-9 always set, 10 show staff before, 11 instrument override
//     follows), u16 V71 additions (0 for lv70); then the u16 override when bit 11 is set (only
//     written for lv72).
//   V6 (lv60, lv61, lv63): the 53-byte record: u16 time signatures, 5 + 5 value bytes, 16
//     pattern bytes, u8 bars, u8 max changes, u8 evaluation level, u8 0, u8 flags (bit 1 ties,
//     bit 2 library as rhythm), u8 swing bits, u16 fixed tempo, 17-byte V6 permissions.
//   Then, above lv60: the library option byte and the score-reference list.
class tRhythmExSetup : public tScoreLibExSetup
{
public:
  static constexpr int cRhythmRecordV7Size = 42;
  static constexpr int cRhythmRecordV6Size = 53;

  static std::unique_ptr<tRhythmExSetup> Create(tExerciseID aExerciseID);

  // A note type has a chosen rest value.
  bool HasRests() const;

  // The packed V7 record in its comparison form (with the V71 additions).
  QByteArray RhythmRecordV7() const;

  // ---- Overrides ----
  bool GetSettingChecked(tExSetupSettingID aID) const override;
  void SetSettingChecked(tExSetupSettingID aID, bool aValue) override;
  int32_t GetSettingInteger(tExSetupSettingID aID) const override;
  void SetSettingInteger(tExSetupSettingID aID, int32_t aValue) override;
  int32_t GetSettingIntegerMax(tExSetupSettingID aID) const override;
  int32_t GetSettingIntegerMin(tExSetupSettingID aID) const override;
  tExSetupSettings GetDynamicSupportedSettings() const override;
  bool LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion) override;
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion) override;
  void Assign(const tExSetupBase& aExSetup) override;
  void SetDefaultValues(bool aResetOnlyPermissions) override;
  bool IsEqual(const tExSetupBase& aExSetup) const override;
  QString GetAutoTitle() const override;
  tExSetupRhythmType GetHasRhythm() const override;

  // ---- Properties ----
  int32_t MaxBars() const { return fMaxBars; }
  bool ForcePercussive() const { return fForcePercussive; }
  void SetForcePercussive(bool aValue) { fForcePercussive = aValue; }
  int32_t MaxChanges() const { return fMaxChanges; }
  void SetMaxChanges(int32_t aValue) { fMaxChanges = aValue; }
  int32_t EvaluationLevel() const { return fEvaluationLevel; }
  void SetEvaluationLevel(int32_t aValue) { fEvaluationLevel = aValue; }

protected:
  explicit tRhythmExSetup(tExerciseID aExerciseID);
  friend class tExSetupBase;

private:
  struct tSectionData;
  QByteArray BuildRecordV7(const tExPermissionsFileV7& aPermissions, uint16_t aV71Add) const;
  QByteArray BuildRecordV6() const;
  void TakeOver(const tSectionData& aData, tLessonVersion aLessonVersion);

  int32_t fMaxBars = 12;
  bool fForcePercussive = false;
  int32_t fMaxChanges = 2;
  int32_t fEvaluationLevel = 1;
};

// ---- Melody ----------------------------------------------------------------------------------

// The setup of the three melody exercises. The stored section (after the u32 size):
//   V7 (lv70-lv72): the 58-byte record: 18-byte V7 permissions, u8 tonic type, u8 tempo
//     source, u16 fixed tempo, u8 0, u8 evaluated-voice program (255 below lv72, else signed,
//     -1 none), u8 255, u16 option word (bit 0 all voices, 1 no emphasis, 2 random order,
//     3 expand scale, 4/5 swung eighths/sixteenths, 6 play tonic, 7 new key each question,
//     8-10 always set, 11 show staff before, 12 first is sample), u8 melody source,
//     u8 transposition, u16 keys, u8 key cycle, u8 0, u8 tone-range code, i8 lo, i8 hi,
//     u8 tones, u8 bars, u8 max interval, u8 max ambitus, u8 pitch type, u8 scale, u8
//     progression, u8 custom mode, u8 first-tone and u8 last-tone limits (1, 21, 255), u16 time
//     signatures, 3 note-value bytes (normal, dotted, triplet), 3 rest-value bytes, u16
//     patterns, u16 V71 additions (0 for lv70); then u8 custom tone count and 4 bytes a tone.
//   V6 (lv60, lv61, lv63): the 130-byte record (offsets in the writer).
//   Then the score-reference list.
class tMelodyExSetup : public tScoreLibExSetup
{
public:
  static constexpr int cMelodyRecordV7Size = 58;
  static constexpr int cMelodyRecordV6Size = 130;
  // A custom scale holds at most this many tones.
  static constexpr int cMaxCustomScaleTones = 13;

  static std::unique_ptr<tMelodyExSetup> Create(tExerciseID aExerciseID);
  ~tMelodyExSetup() override;

  const tChordDefinitionBase& CustomScale() const { return *fCustomScale; }
  // Copies the definition.
  void SetCustomScale(const tChordDefinitionBase& aValue);
  // An interval of 0 or above a limited ambitus widens the ambitus to it.
  void SetMaxInterval(int32_t aValue);
  // A limited ambitus below the interval (or an unlimited interval) narrows the interval to it.
  void SetMaxAmbitus(int32_t aValue);
  // False for the whole-tone and chromatic scales.
  bool CanChooseLastTone() const;
  // The duration of a quarter note at the fixed tempo, as a text.
  QString GetNoteDurationAtTempoStr() const;

  // The packed V7 record in its comparison form.
  QByteArray MelodyRecordV7() const;

  // ---- Overrides ----
  int32_t GetSettingInteger(tExSetupSettingID aID) const override;
  void SetSettingInteger(tExSetupSettingID aID, int32_t aValue) override;
  int32_t GetSettingIntegerMax(tExSetupSettingID aID) const override;
  int32_t GetSettingIntegerMin(tExSetupSettingID aID) const override;
  tExSetupSettings GetDynamicSupportedSettings() const override;
  bool LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion) override;
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion) override;
  void Assign(const tExSetupBase& aExSetup) override;
  void SetDefaultValues(bool aResetOnlyPermissions) override;
  bool IsEqual(const tExSetupBase& aExSetup) const override;
  void UpdatePermissions() override;
  QString GetAutoTitle() const override;
  bool GetIsKeyPossible() const override;
  tScaleMode GetPlayTonicScaleMode() const override;
  tChordDefinitionBase& GetPlayTonicScaleTones() override;
  void SetMelodySource(tMelodySource aValue) override;

  // ---- Properties ----
  tMelodyGeneratedTypeFileV6 GeneratedPitchType() const { return fGeneratedPitchType; }
  void SetGeneratedPitchType(tMelodyGeneratedTypeFileV6 aValue) { fGeneratedPitchType = aValue; }
  tScaleMode CustomScaleMode() const { return fCustomScaleMode; }
  void SetCustomScaleMode(tScaleMode aValue) { fCustomScaleMode = aValue; }
  bool ExpandScale() const { return fExpandScale; }
  void SetExpandScale(bool aValue) { fExpandScale = aValue; }
  tFirstLastToneLimits FirstLastToneLimits() const { return fFirstLastToneLimits; }
  void SetFirstLastToneLimits(tFirstLastToneLimits aValue) { fFirstLastToneLimits = aValue; }
  int32_t MaxInterval() const { return fMaxInterval; }
  int32_t MaxAmbitus() const { return fMaxAmbitus; }
  int32_t PredefinedScaleID() const { return fPredefinedScaleID; }
  void SetPredefinedScaleID(int32_t aValue) { fPredefinedScaleID = aValue; }
  int32_t TonesCount() const { return fTonesCount; }
  void SetTonesCount(int32_t aValue) { fTonesCount = aValue; }
  int32_t PredefinedProgressionID() const { return fPredefinedProgressionID; }
  void SetPredefinedProgressionID(int32_t aValue) { fPredefinedProgressionID = aValue; }

protected:
  explicit tMelodyExSetup(tExerciseID aExerciseID);
  friend class tExSetupBase;

private:
  struct tSectionData;
  QByteArray BuildRecordV7(const tExPermissionsFileV7& aPermissions, uint16_t aV71Add, bool aWithInstrument) const;
  QByteArray BuildRecordV6() const;
  void TakeOver(const tSectionData& aData, tLessonVersion aLessonVersion);
  // The predefined scale of the setup's tone-definition list, or nullptr outside the list.
  bool PredefinedScale(int aID, tChordDefinitionStatic& aScale) const;

  tMelodyGeneratedTypeFileV6 fGeneratedPitchType = tMelodyGeneratedTypeFileV6::mgtScale;
  std::unique_ptr<tChordDefinitionBase> fCustomScale;
  tScaleMode fCustomScaleMode = tScaleMode::roMajor;
  bool fExpandScale = true;
  tFirstLastToneLimits fFirstLastToneLimits = tFirstLastToneLimits::fltLastTone135;
  int32_t fMaxInterval = 2;
  int32_t fMaxAmbitus = 3;
  int32_t fPredefinedScaleID = 0;
  int32_t fTonesCount = 5;
  int32_t fPredefinedProgressionID = 0;
};
