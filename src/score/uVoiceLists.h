#pragma once
// Scores ("voice lists"): the unit in which the program holds a piece of music.
//
// tVoiceListBase is an ordered list of staff voices (owning or not). tVoiceListStaff, the score
// container proper, adds what all its voices share: one key, one time signature, one play type
// and swing, the sheet parameters with the staves, the add-on items of the voices (claps,
// pitches, dynamics), the voice roles of a question (question, answer, result) and the selected
// voice. Voices added to an owning score are attached to it: they use the score's staves, key
// and time signature objects.
//
// The score stream is the one stored form of a score, in three layouts told apart by the first
// byte: the old layout (vlv60), newer note records in the old frame (vlv80in60) and the current
// layout with option bits and a tag list (vlv80). Readers check every read and report failure;
// the writer refuses a score whose counts or codes do not fit their stored widths instead of
// writing them wrapped.
//
// Question scores derive from the container: tVoiceListQuestion (with optional multiple-choice
// options), tVoiceListRealTime (recording tempo and time reference of clapped or sung answers)
// with tVoiceListRhythm and tVoiceListPitch, and tVoiceListEdit (an editable answer voice) with
// tVoiceListChordProg.
//
// Implementation files: uVoiceLists_Base.cpp (lists, copying, counting, roles, selection),
// uVoiceLists_Sheet.cpp (staves, display and playback settings), uVoiceLists_Stream.cpp (the
// score stream), uVoiceLists_Question.cpp (question scores), uVoiceLists_Options.cpp (the
// multiple-choice options and keyboard shortcuts).

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "score/uSheet.h"
#include "score/uVoices.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uExSetupDataV8.h"
#include "theory/uNote.h"
#include "theory/uNoteList.h"
#include "theory/uTimeSignature.h"

#include <QString>
#include <QtCore/qnamespace.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class tKey;
class tPlayType;
class tTimeSignature;
class tVoiceEdit;
class tVoiceGenericItemList;
class tVoiceItemClapList;
class tVoiceItemPitchList;
class tVoiceListStaff;

// ---------------------------------------------------------------------------------------------
// Small shared types

// Voice references, never owning.
using tStaffVoiceArray = std::vector<tVoiceStaff*>;

// One note of one voice of a score; -1 in either index is invalid.
struct tVoiceNoteIndex
{
  int32_t VoiceIndex = -1;
  int32_t NoteIndex = -1;

  static tVoiceNoteIndex Create(int32_t aVoiceIndex, int32_t aNoteIndex) { return {aVoiceIndex, aNoteIndex}; }
  bool IsValid() const { return VoiceIndex != -1 && NoteIndex != -1; }
  bool IsAtStartPosition() const { return VoiceIndex != -1 && NoteIndex == 0; }
  bool IsEqual(const tVoiceNoteIndex& aOther) const
  {
    return VoiceIndex == aOther.VoiceIndex && NoteIndex == aOther.NoteIndex;
  }
  void SetInvalid() { VoiceIndex = NoteIndex = -1; }
  // "VoiceIndex:%3d NoteIndex:%4d " (with the trailing blank).
  QString PrintStr() const;
};

enum class tSpecificVoiceProperty : uint8_t { svpSubBarEnabled, svpVisible };
KV_ENUM_LAST(tSpecificVoiceProperty, svpVisible)

// One value per voice class; the selection operations take one to say which kind of chord
// voice may be selected.
enum class tVoiceClassID : uint8_t {
  vciNotSet,
  vciBase,
  vciStaff,
  vciStandalone,
  vciMusicXml,
  vciEdit,
  vciEditRhythm,
  vciChordQuality,
  vciChordProg,
  vciChordLeadSheet,
  vciHarmony
};
KV_ENUM_LAST(tVoiceClassID, vciHarmony)

using tVoiceRoleSet = tSet<tVoiceRole>;

// ---- Voice arrays ----

// False for an empty array; otherwise True while every voice passes CheckCount.
bool StaffVoicesCheckCount(const tStaffVoiceArray& aVoices, int aMinimumCount, tNotesFilterOut aFilter);
bool StaffVoicesCheckNonGrayedCount(const tStaffVoiceArray& aVoices, int aMinimumCount);
bool StaffVoicesCheckNonRestCount(const tStaffVoiceArray& aVoices, int aMinimumCount);
int32_t StaffVoicesGetBarCount(const tStaffVoiceArray& aVoices);
int StaffVoicesGetMaxNoteCount(const tStaffVoiceArray& aVoices);
// Starts at -1; a voice's first note index replaces it when it is -1 or the index is smaller.
int StaffVoicesGetFirstNoteIndex(const tStaffVoiceArray& aVoices);
tPitchRangeFileV6 StaffVoicesGetHighestAndLowestTone(const tStaffVoiceArray& aVoices);
bool StaffVoicesContains(const tStaffVoiceArray& aVoices, const tVoiceStaff* aVoice);

// ---------------------------------------------------------------------------------------------
// Stored records of the score stream

enum class tVoiceListStreamingOption : uint8_t { vlsIsSelfContained };
KV_ENUM_LAST(tVoiceListStreamingOption, vlsIsSelfContained)
using tVoiceListStreamingOptions = tSet<tVoiceListStreamingOption>;

// The 12-byte header of the old layout.
struct tVoiceListHeaderV6
{
  uint8_t Version = 0;
  uint8_t VoiceCount = 0;
  uint8_t StaveCount = 0;
  uint8_t TimeSignature = 0;  // the V6 code
  int32_t KeySignature = 0;
  uint8_t ScaleMode = 0;  // the V6 code
  uint8_t Swing = 0;      // bit 0 swing eighths, bit 1 swing sixteenths
  uint16_t Reserved = 0;

  static constexpr int cSize = 12;
  int Write(QIODevice& aStream) const;
  [[nodiscard]] bool Read(QIODevice& aStream);
};

// The 6-byte header of the current layout (after the version byte).
struct tVoiceListHeaderV8
{
  tVoiceListOptionsV8 Options;
  uint8_t VoiceCount = 0;
  uint8_t StaveCount = 0;
  // Bits 3-7 beats per bar - 1, bits 0-2 the beat-unit code (0 none, n: unit 2^(n-1)).
  uint8_t TimeSignature = 0;
  // Bits 0-4 key signature + 16, bits 5-7 the scale mode (V6 code).
  uint8_t KeyAndMode = 0;

  static constexpr int cSize = 6;
  // Beats of 0 or less are written as 1; a unit that has no code is reported and written as
  // code 4, beats above 32 are reported and written as 32. Writers check the ranges first.
  void SetTimeSignature(int aBeats, int aBeatUnit);
  void SetNoTimeSignature() { TimeSignature = 0; }
  void GetTimeSignature(int& aBeats, int& aBeatUnit) const;
  bool IsNoTimeSignature() const;
  // A key outside -16..15 is reported and written as 0.
  void SetKeyAndMode(int aKey, int aMode);
  void GetKeyAndMode(int& aKey, int& aMode) const;
  // The swing bits in the layout of the V6 swing byte.
  uint8_t GetSwing() const;

  int Write(QIODevice& aStream) const;
  [[nodiscard]] bool Read(QIODevice& aStream);

  // True when the unit has a code (0, 1, 2, 4 ... 64).
  static bool BeatUnitHasCode(int aBeatUnit);
};

// The clef byte of a stave record of the current layout.
struct tClefFileV8
{
  uint8_t Value = 0;

  // aType 1 G, 2 F, 3 C; aLine counted from the bottom line as 0; aOctave -4..3.
  void SetClef(int aType, int aLine, int aOctave);
  // 0 no clef, 1 percussion line, 2 percussion staff.
  void SetCustomClef(int aSpecial);
  int GetClefType() const { return Value & 3; }
  void GetLineAndOctave(int& aLine, int& aOctave) const;
  // The special clef; above 15 reported, 0 (no clef) answered.
  int GetCustomClef() const;
};

// What reading only the header of a stream gives (the score library's list columns).
struct tVoiceListHeaderInfo
{
  tVoiceListVersion Version = tVoiceListVersion::vlvNotSet;
  int VoiceCount = 0;
  tTimeSignatureIndex TimeSignature = tTimeSignatureIndex::tsNotSet;
  int KeySignature = 0;
  tScaleMode ScaleMode = tScaleMode::roMajor;
  uint8_t Swing = 0;
};

// The key signatures a stored score may carry; a stored value outside is clamped on reading.
inline constexpr int cStoredKeySignatureMin = -7;
inline constexpr int cStoredKeySignatureMax = 7;

// A stored voice holds at most cStoredVoiceMaxNotes notes (the most the newer layout can count);
// a stored score at most cStoredScoreMaxNotes in all its voices. A stream that claims more is
// refused (reported) instead of filling memory with a few hundred bytes per note.
inline constexpr int cStoredVoiceMaxNotes = 0xFFFF;
inline constexpr int cStoredScoreMaxNotes = 250000;
// A stored note's position in its bar lies in 0..cStoredMaxPositionInBar (what the newer layout
// can hold); a voice with a note outside is refused.
inline constexpr int32_t cStoredMaxPositionInBar = 0xFFFF;

// ---------------------------------------------------------------------------------------------
// Voice lists

class tVoiceListBase
{
public:
  explicit tVoiceListBase(bool aOwnsObjects);
  virtual ~tVoiceListBase();
  tVoiceListBase(const tVoiceListBase&) = delete;
  tVoiceListBase& operator=(const tVoiceListBase&) = delete;

  std::vector<tVoiceStaff*> ToArray() const { return fItems; }
  // Called on every change, after the change (before a removed voice is freed).
  virtual void Notify(tVoiceStaff* aVoice, tListNotification aAction);
  // Removes every voice (freeing them when owning).
  virtual void Clear();
  // Clear; then, from a source, a new voice of the same class for every voice of the source
  // that is not a harmony voice (content copied when aAssignVoices); a chord voice brings its
  // own harmony voice, added invisible right after it.
  virtual void AssignVoicelist(const tVoiceListBase* aVoiceList, bool aAssignVoices);
  // The structure, then each voice's range copy, paired by index.
  void AssignRange(const tVoiceListBase* aVoiceList, const tNotePosition& aPositionStart,
                   const tNotePosition& aPositionEnd, tAssignMode aAssignMode);

  int Count() const { return int(fItems.size()); }
  // An index outside the list throws std::out_of_range (the list's range error).
  tVoiceStaff* Items(int aIndex) const;
  tVoiceStaff* operator[](int aIndex) const { return Items(aIndex); }
  tVoiceStaff* First() const { return fItems.empty() ? nullptr : fItems.front(); }
  tVoiceStaff* Last() const { return fItems.empty() ? nullptr : fItems.back(); }
  int IndexOf(const tVoiceStaff* aVoice) const;
  bool Contains(const tVoiceStaff* aVoice) const { return IndexOf(aVoice) >= 0; }
  bool OwnsObjects() const { return fOwnsObjects; }

  // Takes ownership when owning; returns the index.
  int Add(tVoiceStaff* aVoice);
  // aIndex from 0 to Count, else std::out_of_range.
  void Insert(int aIndex, tVoiceStaff* aVoice);
  // Removes the voice at aIndex (freed when owning); std::out_of_range for a bad index.
  void Delete(int aIndex);
  // Takes the voice out without freeing it; nullptr when absent.
  tVoiceStaff* Extract(tVoiceStaff* aVoice);
  // Removes the voice (freed when owning); its former index, -1 when absent.
  int Remove(tVoiceStaff* aVoice);

  // Update bracket: passes BeginUpdate and EndUpdate on to every voice.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return fBeginUpdateCount > 0; }

  // Some voice holds at least one note.
  bool ContainsNotes() const;
  // The largest bar count of the voices, 0 for an empty list.
  int32_t BarCount() const;

  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

protected:
  // Removes the voice at aIndex with the notification aAction, freeing it when owning and
  // aAction is lnDeleted.
  void RemoveAt(int aIndex, tListNotification aAction);

private:
  std::vector<tVoiceStaff*> fItems;
  bool fOwnsObjects;
  int32_t fBeginUpdateCount = 0;
};

// ---------------------------------------------------------------------------------------------

class tVoiceListStaff : public tVoiceListBase
{
public:
  // The list (owning when aOwnsObjects), the sheet parameters, the visible-voice list, the key
  // (aKey as its signature), the time signature, the add-on items and the play type (harmonic,
  // forward both ways, first-is-root off, melodic articulation).
  tVoiceListStaff(bool aOwnsObjects, int aKey);
  ~tVoiceListStaff() override;

  // ---- life cycle and copying ----
  void Notify(tVoiceStaff* aVoice, tListNotification aAction) override;
  void Clear() override;
  void AssignVoicelist(const tVoiceListBase* aVoiceList, bool aAssignVoices) override;
  void AssignRange(const tVoiceListBase* aVoiceList, const tNotePosition& aPositionStart,
                   const tNotePosition& aPositionEnd, tAssignMode aAssignMode);
  // These three also remove the voice's add-on items.
  void Delete(int aIndex);
  tVoiceStaff* Extract(tVoiceStaff* aVoice);
  int Remove(tVoiceStaff* aVoice);

  // ---- virtual settings and selection (in this order) ----
  virtual void SetShowGrayedRests(bool aValue);
  virtual int GetSelectedVoiceIndex() const;
  // A value not below the voice count is reported and ignored. On a change: the key's
  // scale-root tone follows the new voice (-1 for none), then the selected voice's range.
  virtual void SetSelectedVoiceIndex(int aValue);
  virtual void SetSelectedVoice(tVoiceStaff* aValue);
  virtual tVoiceStaff* GetSelectedVoice() const;
  virtual bool IsSelectedVoice(const tVoiceStaff* aVoice) const;

  // ---- counting and lookup ("real" voices are all but harmony voices) ----
  int CountVoices(tVoiceRoleSet aVoiceRoleSet) const;
  int CountVisibleVoices(tVoiceRoleSet aVoiceRoleSet) const;
  int CountRealVoices(bool aIncludeChordVoices) const;
  int RealVoiceIndex(int aRealVoiceIndex) const;
  tVoiceStaff* RealVoices(int aRealVoiceIndex) const;
  // The last visible real voice in list order (chord voices only with aIncludeChordVoices).
  tVoiceStaff* GetVisibleRealVoiceFirst(bool aIncludeChordVoices) const;
  tVoiceStaff* GetVoiceFromVoiceId(int32_t aVoiceId) const;
  tVoiceStaff* GetVoiceIndexVoice(int aIndex) const;
  tVoiceEdit* GetVoiceIndexEditVoice(int aIndex) const;
  tVoiceStaff* GetVoiceNoteIndexVoice(const tVoiceNoteIndex& aNote) const;
  tVoiceEdit* GetVoiceNoteIndexEditVoice(const tVoiceNoteIndex& aNote) const;
  tNote* GetVoiceNoteIndexNote(const tVoiceNoteIndex& aNote) const;
  tNotePosition GetVoiceNoteIndexPosition(const tVoiceNoteIndex& aNote) const;
  bool GetVoiceNoteIndexSelectedOption(const tVoiceNoteIndex& aNote) const;
  tVoiceStaff* GetVoiceAtStave(int aStaveIndex, tVoiceClassID aIncludeChordVoiceTypes, bool aIncludeAnyVoiceRole) const;
  // Refills the score's list of visible voices and returns it.
  tVoiceListBase& VisibleItems();
  std::vector<int32_t> GetSpecificVoices(tSpecificVoiceProperty aProperty, int aStaveIndex) const;
  std::vector<int32_t> GetVisibleVoices(int aStaveIndex) const;
  std::vector<int32_t> GetSubBarEnabledVoices(int aStaveIndex) const;
  bool GetSubBarCursorNotes(tNote*& aNoteStart, tNote*& aNoteEnd, bool aIncludeInvisibleVoices) const;
  int32_t GetLastNotePositionInBar(int32_t aBarNum, bool aIncludeInvisibleVoices, bool aIncludeChordVoices) const;

  // ---- roles ----
  bool GetIsVoiceRole(int aIndex, tVoiceRole aVoiceRole) const;
  bool GetIsVoiceRole(int aIndex, tVoiceRoleSet aVoiceRoleSet) const;
  void SetIsVoiceRole(int aIndex, tVoiceRole aVoiceRole, bool aValue);
  // Keeps the role at aIndex (or at the first voice with it for -1) and takes it from every
  // other voice, unless several voices may share it.
  void CheckNonMultiVoiceRole(tVoiceRole aVoiceRole, int aIndex);
  bool GetIsVoiceRoleCheck(int aIndex, tVoiceRole aVoiceRole);
  tVoiceStaff* GetVoiceRoleFirst(tVoiceRole aVoiceRole);
  tStaffVoiceArray GetVoiceRoleVoices(tVoiceRole aVoiceRole);
  bool GetIsQuestionVoice(int aIndex) { return GetIsVoiceRoleCheck(aIndex, tVoiceRole::vrQuestion); }
  bool GetIsAnswerVoice(int aIndex) const { return GetIsVoiceRole(aIndex, tVoiceRole::vrAnswer); }
  bool GetIsResultVoice(int aIndex) const { return GetIsVoiceRole(aIndex, tVoiceRole::vrResult); }
  tVoiceStaff* QuestionVoiceFirst() { return GetVoiceRoleFirst(tVoiceRole::vrQuestion); }
  tVoiceStaff* QuestionVoiceSelected();
  tStaffVoiceArray QuestionVoices() { return GetVoiceRoleVoices(tVoiceRole::vrQuestion); }
  tVoiceStaff* EvaluatedVoiceFirst() { return GetVoiceRoleFirst(tVoiceRole::vrAnswer); }
  tVoiceEdit* AnswerVoiceFirst();
  tVoiceEdit* AnswerVoiceSelected();
  tStaffVoiceArray AnswerVoices() { return GetVoiceRoleVoices(tVoiceRole::vrAnswer); }
  tStaffVoiceArray ResultVoices() { return GetVoiceRoleVoices(tVoiceRole::vrResult); }
  bool EvaluatedVoiceIsChords() const;
  // Appends (by reference) every voice whose role is in the set; True when aDestVoiceList is
  // not empty afterwards.
  bool GetRolesVoices(tVoiceRoleSet aVoiceRoleSet, tVoiceListStaff& aDestVoiceList) const;
  bool CanHaveMultiVoiceEvaluation() const { return fCanHaveMultiVoiceEvaluation; }
  void SetCanHaveMultiVoiceEvaluation(bool aValue);

  // ---- selection ----
  void UpdateToneRangeSub();
  bool CanVoiceBeSelected(const tVoiceStaff* aVoice, tVoiceClassID aIncludeChordVoiceTypes) const;
  int ShiftSelectedVoiceIndex(int aOffset, tVoiceClassID aIncludeChordVoiceTypes);
  bool SelectedVoiceEnabled(const tVoiceStaff* aVoice) const;
  tVoiceNoteIndex SelectedVoiceSelectedItem() const;
  int SelectedVoiceIndex() const { return GetSelectedVoiceIndex(); }
  tVoiceStaff* SelectedVoice() const { return GetSelectedVoice(); }
  bool SoloSelectedVoice() const { return fSoloSelectedVoice; }
  void SetSoloSelectedVoice(bool aValue) { fSoloSelectedVoice = aValue; }
  bool SoloSelectedVoiceEnabled() const;

  // ---- sheet and playback settings ----
  void UpdateStavesContentsInfo(bool aIncludeInvisibleVoices);
  uint16_t GetStavesUsed() const;
  void CreateStavesInUse(const tSystem& aTemplate, uint16_t aStavesUsed);
  void AutoSetClefOfStaves(tClefType aVocalRangeClef, int aLockStave);
  void SetAllAutoCalcNotesStave(bool aAutoCalcEnabled);
  tNoteValue GetShortestNoteValue(bool aIncludeInvisibleVoices) const;
  void UpdateTimeSignatureSettings(bool aIncludeInvisibleVoices);
  bool HasIncompleteBars() const;
  void SyncVoiceLengths();
  void SetKeyScaleRootMidiTone(tVoiceStaff* aSourceVoice);
  void SetPlayChoice(tPlayMethodFileV6 aPlayChoice);
  void SetSwingOptions(bool aSwing8th, bool aSwing16th);
  void ShowCountIn(bool aIsPlayingCountIn, int aBarNum, int aBarLength, int aBeatInBar, int aBeatsInBar);
  void UpdateMidiAttackOffset(const tVoiceStaff* aEvaluatedVoice, bool aReduceAccompaniment);
  void UpdateMidiAttackOffset(bool aReduceAccompaniment);
  void ConvertToPercussive(const tStaffVoiceArray& aVoices);
  void ConvertToPitchOnly();
  // Adds a voice of the MusicXML import; its index.
  int AddImportMusicXml(tVoiceStaff* aVoice);
  // The pickup rests of an imported voice, with its add-on items shifted by the same duration.
  bool AddPickupRestNotes(tVoiceStaff* aVoice);
  // One line per voice, each ended by CR LF; voices still named "unnamed" are named by index.
  QString AsDebugStr();

  // ---- the score stream ----
  // Writes the score in the layout of aVersion at the stream's position; the bytes written.
  // Nothing (0) for vlvNotSet and vlvFuture, and for a score whose counts or codes do not fit
  // their stored widths (reported).
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion, tVoiceListStreamingOptions aWriteOptions);
  // Reads one score into this one (voices are added after those present: read into a new or
  // cleared score). aHasUnknownData is only ever set. True when everything was read; False
  // (reported) for more notes than cStoredScoreMaxNotes. A voice class this program does not
  // know throws std::runtime_error.
  [[nodiscard]] bool ReadStream(QIODevice& aStream, bool& aHasUnknownData);
  // Reads only the header from the stream's position; False for a first byte without a header
  // or a short header.
  [[nodiscard]] static bool ReadHeaderOnly(QIODevice& aStream, tVoiceListHeaderInfo& aInfo);

  // ---- properties ----
  tSheetParams& SheetParams() const { return *fSheetParams; }
  tKey& Key() const { return *fKey; }
  tTimeSignature& TimeSignature() const { return *fTimeSignature; }
  tVoiceGenericItemList& GenericItemList() const { return *fGenericItemList; }
  tPlayType& Playtype() const { return *fPlayType; }
  tPitchRangeFileV6 ToneRangeLimits() const { return fToneRangeLimits; }
  void SetToneRangeLimits(tPitchRangeFileV6 aValue) { fToneRangeLimits = aValue; }
  tPitchRangeFileV6 ToneRangeSub() const { return fToneRangeSub; }
  tVoiceBase* LimitedVoice() const { return fLimitedVoice; }
  void SetLimitedVoice(tVoiceBase* aValue) { fLimitedVoice = aValue; }
  tVoiceStaff* LeadSheetVoice() const { return fLeadSheetVoice; }
  void SetLeadSheetVoice(tVoiceStaff* aValue) { fLeadSheetVoice = aValue; }
  bool ShowGrayedRests() const { return fShowGrayedRests; }
  bool ShowPickupRests() const { return fShowPickupRests; }
  // Stores the flag and copies it into every voice.
  void SetShowPickupRests(bool aValue);
  bool Swing8th() const { return fSwing8th; }
  bool Swing16th() const { return fSwing16th; }
  int32_t BarPlaying() const { return fBarPlaying; }
  void SetBarPlaying(int32_t aValue) { fBarPlaying = aValue; }
  bool IsPlayingCountIn() const { return fIsPlayingCountIn; }
  tAssignMode AssignMode() const { return fAssignMode; }
  void SetAssignMode(tAssignMode aValue) { fAssignMode = aValue; }
  bool HasSubBarPositions() const { return fHasSubBarPositions; }
  void SetHasSubBarPositions(bool aValue) { fHasSubBarPositions = aValue; }
  bool NewVoiceListMode() const { return fNewVoiceListMode; }
  void SetNewVoiceListMode(bool aValue) { fNewVoiceListMode = aValue; }

protected:
  // The selected index stored directly, without the setter's effects.
  void SetSelectedVoiceIndexDirect(int aValue) { fSelectedVoiceIndex = aValue; }
  // Removes the voice's add-on items.
  void ClearVoiceItems(tVoiceStaff* aVoice);

private:
  // Stream helpers (uVoiceLists_Stream.cpp).
  int WriteStreamV6(QIODevice& aStream, tVoiceListVersion aVersion);
  int WriteStreamV8(QIODevice& aStream, tVoiceListVersion aVersion, tVoiceListStreamingOptions aWriteOptions);
  [[nodiscard]] bool ReadHeaderV6(QIODevice& aStream, int& aVoiceCount);
  [[nodiscard]] bool ReadHeaderV8(QIODevice& aStream, bool& aHasUnknownData, tVoiceListOptionsV8& aOptions,
                                  int& aVoiceCount);
  [[nodiscard]] bool ReadStaveOptionsV8(QIODevice& aStream, int aStaveIndex, tStaveVoiceType aVoiceType,
                                        uint8_t aOptions, bool& aHasUnknownData);
  void WriteStaveOptionsV8(QIODevice& aStream, const tStave& aStave, tStaveVoiceType aVoiceType, bool aWriteGroup,
                           int& aBytes) const;
  // aReadVoices receives the voices made from the stream's records (not the harmony voices that
  // chord voices bring along); add-on items and tags refer only to those.
  [[nodiscard]] bool ReadVoices(QIODevice& aStream, tVoiceListVersion aVersion, int aVoiceCount,
                                tVoiceListOptionsV8 aOptions, bool& aHasUnknownData,
                                std::vector<tVoiceStaff*>& aReadVoices);
  [[nodiscard]] bool ReadTags(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData,
                              const std::function<tVoiceStaff*(int32_t aVoiceId)>& aGetVoiceFromVoiceId);
  void AdjustSheetAfterRead();

  std::unique_ptr<tSheetParams> fSheetParams;
  std::unique_ptr<tKey> fKey;
  std::unique_ptr<tTimeSignature> fTimeSignature;
  std::unique_ptr<tVoiceGenericItemList> fGenericItemList;
  tPitchRangeFileV6 fToneRangeLimits;
  std::unique_ptr<tVoiceListBase> fVisibleItems;
  bool fShowGrayedRests = true;
  bool fShowPickupRests = false;
  bool fSwing8th = false;
  bool fSwing16th = false;
  int32_t fBarPlaying = -1;
  bool fIsPlayingCountIn = false;
  tVoiceBase* fLimitedVoice = nullptr;
  tVoiceStaff* fLeadSheetVoice = nullptr;
  std::unique_ptr<tPlayType> fPlayType;
  // Copied as one block by AssignVoicelist.
  tAssignMode fAssignMode = tAssignMode::amGrayed;
  bool fHasSubBarPositions = false;
  bool fCanHaveMultiVoiceEvaluation = false;
  bool fNewVoiceListMode = false;
  bool fSoloSelectedVoice = false;
  int32_t fSelectedVoiceIndex = 0;
  tPitchRangeFileV6 fToneRangeSub{0, 0};
};

// ---------------------------------------------------------------------------------------------
// Keyboard shortcuts of the answer buttons

class tKeyboardShortCut
{
public:
  virtual ~tKeyboardShortCut() = default;

  void SetValues(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift);
  void Assign(const tKeyboardShortCut& aShortcut);
  void Clear();
  bool IsSet() const { return fKey != 0 || fKeyChar != 0; }
  bool IsSame(const tKeyboardShortCut& aShortCut) const;
  // The key character and the shift state; the key code is not compared.
  bool CharMatch(char16_t aKeyChar, Qt::KeyboardModifiers aShift) const;

  uint16_t Key() const { return fKey; }
  char16_t KeyChar() const { return fKeyChar; }
  Qt::KeyboardModifiers Shift() const { return fShift; }

private:
  uint16_t fKey = 0;
  char16_t fKeyChar = 0;
  Qt::KeyboardModifiers fShift;
};

class tHandledKeyboardShortCut : public tKeyboardShortCut
{
public:
  bool IsHandled = false;
};

// ---------------------------------------------------------------------------------------------
// Multiple-choice options

enum class tGroupId : uint8_t { giOne, giTwo, giThree, giFour };
KV_ENUM_LAST(tGroupId, giFour)

enum class tMultipleChoiceLayout : uint8_t { mlDefault, mlGroups, mlPiano };
KV_ENUM_LAST(tMultipleChoiceLayout, mlPiano)

// One tone or chord of an option.
class tMultipleChoiceOptElem
{
public:
  tMultipleChoiceOptElem(int32_t aMidiTone, int8_t aAccidental);
  explicit tMultipleChoiceOptElem(const tBasicNote& aBasicNote);

  void Assign(const tMultipleChoiceOptElem* aElem);

  int32_t MidiTone() const { return fMidiTone; }
  void SetMidiTone(int32_t aValue) { fMidiTone = aValue; }
  int8_t Accidental() const { return fAccidental; }
  tChordQuality ChordQuality() const { return fChordQuality; }
  void SetChordQuality(tChordQuality aValue) { fChordQuality = aValue; }
  // (tone low byte, accidental, 0, chord quality); writing ignores the alteration.
  tBasicNote AsBasicNote() const;
  void SetAsBasicNote(const tBasicNote& aValue);

private:
  int32_t fMidiTone = 0;
  int8_t fAccidental = 0;
  tChordQuality fChordQuality = tChordQuality::cqNone;
};

class tMultipleChoiceElemList
{
public:
  tMultipleChoiceElemList() = default;
  virtual ~tMultipleChoiceElemList() = default;
  tMultipleChoiceElemList(const tMultipleChoiceElemList&) = delete;
  tMultipleChoiceElemList& operator=(const tMultipleChoiceElemList&) = delete;

  // One element per note from aFromIndex to aToIndex (negative: 0 and the last note).
  virtual void AddFromVoice(const tVoiceStaff& aVoice, int aFromIndex, int aToIndex);
  // Appends the elements as whole notes to a voice without time (a stand-alone voice is given
  // tsNoTime first; any other voice must have it already, else an assertion fails).
  void ConvertToVoice(tVoiceStaff& aVoice) const;

  int Count() const { return int(fItems.size()); }
  tMultipleChoiceOptElem* Items(int aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  tMultipleChoiceOptElem* operator[](int aIndex) const { return Items(aIndex); }
  int Add(std::unique_ptr<tMultipleChoiceOptElem> aElem);
  void Clear() { fItems.clear(); }

  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

private:
  std::vector<std::unique_ptr<tMultipleChoiceOptElem>> fItems;
};

// One answer button.
class tMultipleChoiceOption : public tMultipleChoiceElemList
{
public:
  tMultipleChoiceOption();
  ~tMultipleChoiceOption() override;

  // The inherited elements, then the whole backward voice as the backward-playing list.
  void AddFromVoice(const tVoiceStaff& aVoice, int aFromIndex, int aToIndex) override;
  // Elements, title, id, group and relation; not the backward-playing list or the shortcut.
  virtual void Assign(const tMultipleChoiceOption& aOption);

  const QString& Title() const { return fTitle; }
  void SetTitle(const QString& aValue) { fTitle = aValue; }
  int32_t OptionID() const { return fOptionID; }
  void SetOptionID(int32_t aValue) { fOptionID = aValue; }
  tGroupId GroupId() const { return fGroupId; }
  // A value outside giOne..giFour fails the assertion "Wrong group id".
  void SetGroupId(tGroupId aValue);
  tQuestionRelation QuestionRelation() const { return fQuestionRelation; }
  void SetQuestionRelation(tQuestionRelation aValue) { fQuestionRelation = aValue; }
  tMultipleChoiceElemList* BackwardPlaying() const { return fBackwardPlaying.get(); }
  // Created on first use.
  tHandledKeyboardShortCut& KeyboardShortcut();
  bool HasKeyboardShortcut() const { return fKeyboardShortcut != nullptr; }
  void SetKeyboardShortCut(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift);

private:
  QString fTitle;
  int32_t fOptionID = 0;
  tGroupId fGroupId = tGroupId::giOne;
  tQuestionRelation fQuestionRelation = tQuestionRelation::qrNotSelected;
  std::unique_ptr<tMultipleChoiceElemList> fBackwardPlaying;
  std::unique_ptr<tHandledKeyboardShortCut> fKeyboardShortcut;
};

class tMultipleChoiceOptionList
{
public:
  tMultipleChoiceOptionList() = default;
  virtual ~tMultipleChoiceOptionList() = default;
  tMultipleChoiceOptionList(const tMultipleChoiceOptionList&) = delete;
  tMultipleChoiceOptionList& operator=(const tMultipleChoiceOptionList&) = delete;

  // Copies of the source's options, its layout and group names.
  virtual void Assign(const tMultipleChoiceOptionList& aList);

  int Count() const { return int(fItems.size()); }
  tMultipleChoiceOption* Items(int aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  tMultipleChoiceOption* operator[](int aIndex) const { return Items(aIndex); }
  int Add(std::unique_ptr<tMultipleChoiceOption> aOption);
  void Clear() { fItems.clear(); }

  // The option at aIndex emptied of its elements (title, id and group kept), or a new option
  // appended for an index outside the list; either way not selected.
  tMultipleChoiceOption* GetClearedItem(int aIndex, bool& aIsNew);
  const QString& GetGroupName(tGroupId aIndex) const { return fGroupNames[size_t(Ord(aIndex))]; }
  void SetGroupName(tGroupId aIndex, const QString& aValue) { fGroupNames[size_t(Ord(aIndex))] = aValue; }
  // The options with that id become selected, the others not; True when any relation changed.
  bool SetSelectedID(int32_t aSelectedID);
  // The option of aCorrectID becomes correct, otherwise the one of aWrongID wrong; True when any
  // relation changed.
  bool SetCorrectWrongID(int32_t aCorrectID, int32_t aWrongID);
  // Groups the buttons: intervals by octave, chords and inversions by their number of tones.
  void DetectGroups(tToneDefinitionType aContentType);

  tMultipleChoiceLayout Layout() const { return fLayout; }
  void SetLayout(tMultipleChoiceLayout aValue) { fLayout = aValue; }

  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

private:
  std::vector<std::unique_ptr<tMultipleChoiceOption>> fItems;
  tMultipleChoiceLayout fLayout = tMultipleChoiceLayout::mlDefault;
  std::array<QString, 4> fGroupNames;
};

// ---------------------------------------------------------------------------------------------
// Question scores

enum class tSolfegeOption : uint8_t { soTwoOctaves, soAddTopTone, soPrefRomanTonenaming, soStickyUpdate };
KV_ENUM_LAST(tSolfegeOption, soStickyUpdate)
using tSolfegeOptions = tSet<tSolfegeOption>;

// The layout of the solfege answer buttons: the MIDI tone of step I of the key and the octaves
// from it to the first button. The default (step I on middle C, no options) is what a new
// exercise setup and a new question start from.
struct tSolfegeSettings
{
  int32_t KeyStepI = 60;
  int32_t OctaveOffsetFromStepI = 0;
  tSolfegeOptions Options;

  // Step I on middle C, no octave offset, no options.
  void Clear();
  // 12, plus 12 with two octaves, plus 1 with the top tone: 12, 13, 24 or 25.
  int GetButtonCount() const;
  int GetFirstButtonTone() const { return KeyStepI + 12 * OctaveOffsetFromStepI; }
  int GetHighestButtonTone() const { return GetFirstButtonTone() + GetButtonCount() - 1; }
  // An option beyond the stored byte tests False and changes nothing.
  bool HasOption(tSolfegeOption aOption) const;
  void SetOption(tSolfegeOption aOption, bool aValue);
  // "KeyStepI=60, OctaveOffset=0, [TwoOctaves,AddTopTone,]": each set option followed by a comma.
  QString DebugStr() const;
  friend bool operator==(const tSolfegeSettings&, const tSolfegeSettings&) = default;
};

class tVoiceListQuestion : public tVoiceListStaff
{
public:
  explicit tVoiceListQuestion(bool aHasMultipleChoice);
  ~tVoiceListQuestion() override;

  // From a question score also its options (freed here when the source has none).
  void AssignVoicelist(const tVoiceListBase* aVoiceList, bool aAssignVoices) override;
  // Prepares for a new question: keeps aVoices, the question voices and the harmony voices of
  // kept chord voices (emptied, their add-on items cleared) and removes every other voice.
  virtual void ResetVoiceList(const tStaffVoiceArray& aVoices);

  tMultipleChoiceOptionList* MultipleChoice() const { return fMultipleChoiceOptions.get(); }
  const tSolfegeSettings& SolfegeSettings() const { return fSolfegeSettings; }
  void SetSolfegeSettings(const tSolfegeSettings& aValue) { fSolfegeSettings = aValue; }

private:
  std::unique_ptr<tMultipleChoiceOptionList> fMultipleChoiceOptions;
  tSolfegeSettings fSolfegeSettings;
};

enum class tAnswerWaitTiming : uint8_t { uatNoWaiting, uatTimedWaitForBars, uatUntimedWait };
KV_ENUM_LAST(tAnswerWaitTiming, uatUntimedWait)

// A question answered in real time (claps or pitches), placed against a reference time stamp
// in milliseconds of the program's tick count (gClock().TickCount()).
class tVoiceListRealTime : public tVoiceListQuestion
{
public:
  tVoiceListRealTime();

  // From a real-time score also the recorded tempo, the next-bar flag and the waiting flag.
  void AssignVoicelist(const tVoiceListBase* aVoiceList, bool aAssignVoices) override;

  // The number of recorded items of the voice's real-time list; -1 (reported) without one.
  int GetUserAnswerListCount(tVoiceStaff* aRelatedVoice) const;
  bool PolyphonicAnswering() const { return Count() > 1; }
  void SetRecordedTempo(int32_t aTempo);
  // A time stamp of 0 takes the current tick count; a pitch score adds 30 ms.
  void SetReferenceTimeStamp(uint32_t aTimeStamp, int32_t aRecordedTempo);
  void ResetReferenceTimeStamp();
  void AdjustReferenceTimeStamp(int aBarsOffset, int aBeatsOffset);
  bool IsTimeStampNextBar(uint32_t aTimeStamp) const;
  void FirstInputReceived(uint32_t aTimeStamp, int32_t aTempo);

  int32_t RecordedTempo() const { return fRecordedTempo; }
  uint32_t ReferenceTimeStamp() const { return fReferenceTimeStamp; }
  bool ReferenceFromNextBar() const { return fReferenceFromNextBar; }
  void SetReferenceFromNextBar(bool aValue);
  bool WaitingForAnswer() const { return fWaitingForAnswer; }
  void SetWaitingForAnswer(bool aValue) { fWaitingForAnswer = aValue; }
  tAnswerWaitTiming AnswerWaitTiming() const { return fAnswerWaitTiming; }
  void SetAnswerWaitTiming(tAnswerWaitTiming aValue) { fAnswerWaitTiming = aValue; }
  bool HasPitch() const { return fHasPitch; }
  // The leading rest bars of the selected question voice.
  int LeadingBarsWithRests();

protected:
  bool fHasPitch = false;

private:
  // The bar length in milliseconds at the recorded tempo.
  int32_t BarLengthMs() const;

  int32_t fRecordedTempo = 90;
  uint32_t fReferenceTimeStamp = 0;
  bool fReferenceFromNextBar = false;
  bool fWaitingForAnswer = true;
  tAnswerWaitTiming fAnswerWaitTiming = tAnswerWaitTiming::uatNoWaiting;
};

class tVoiceListRhythm : public tVoiceListRealTime
{
public:
  // A new clap list of the voice, added to the score's add-on items.
  tVoiceItemClapList* AddRelatedClapList(tVoiceStaff* aRelatedVoice);
};

class tVoiceListPitch : public tVoiceListRealTime
{
public:
  tVoiceListPitch();

  tVoiceItemPitchList* AddRelatedPitchList(tVoiceStaff* aRelatedVoice);
  // The voice's pitch list; for nullptr that of the selected question voice.
  tVoiceItemPitchList* GetRelatedPitchList(tVoiceStaff* aRelatedVoice);
  void SetOctaveIndependent(bool aOctaveIndependent);
};

enum class tEditVoiceOption : uint8_t { soShowScaleDegrees };
KV_ENUM_LAST(tEditVoiceOption, soShowScaleDegrees)
using tEditVoiceOptions = tSet<tEditVoiceOption>;

// A question with an editable answer voice: the edit voice is the selected voice.
class tVoiceListEdit : public tVoiceListQuestion
{
public:
  explicit tVoiceListEdit(bool aHasMultipleChoice);

  // From an editable score also the solfege settings.
  void AssignVoicelist(const tVoiceListBase* aVoiceList, bool aAssignVoices) override;
  // Stores the flag and passes it to a rhythm edit voice.
  void SetShowGrayedRests(bool aValue) override;
  // The inherited reset, keeping the edit voice too.
  void ResetVoiceList(const tStaffVoiceArray& aVoices) override;
  virtual tVoiceEdit* GetEditVoice() const;
  virtual void SetEditVoice(tVoiceEdit* aValue);
  virtual tVoiceEdit* GetSelectedAnswerVoice() const;

  tVoiceEdit* EditVoice() const { return GetEditVoice(); }
  int EditVoiceIndex() const { return GetSelectedVoiceIndex(); }
  tVoiceEdit* SelectedAnswerVoice() const { return GetSelectedAnswerVoice(); }
  bool IsReadOnly() const { return fIsReadOnly; }
  // Stores the flag and sets it on every answer voice.
  void SetIsReadOnly(bool aValue);
  tEditVoiceOptions EditVoiceOptions() const { return fEditVoiceOptions; }
  void SetEditVoiceOptions(tEditVoiceOptions aValue) { fEditVoiceOptions = aValue; }
  void SetEditVoiceOption(tEditVoiceOption aOption, bool aValue) { fEditVoiceOptions.Set(aOption, aValue); }
  bool HasVisibleFirstTones(bool& aHasDoubleAccidentals) const;
  bool EditVoiceAccidentalsAllowed() const;

private:
  bool fIsReadOnly = false;
  tEditVoiceOptions fEditVoiceOptions;
};

using tChordQualitySet = tSet<tChordQuality>;

class tVoiceListChordProg : public tVoiceListEdit
{
public:
  // Always with multiple choice.
  tVoiceListChordProg();

  tChordQualitySet ChordQualitySet() const { return fChordQualitySet; }
  void SetChordQualitySet(tChordQualitySet aValue) { fChordQualitySet = aValue; }
  int ChordQualityCount() const { return fChordQualitySet.Count(); }

private:
  tChordQualitySet fChordQualitySet;
};
