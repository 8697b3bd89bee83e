#pragma once
// Add-on items of a score that belong to single voices, and the per-note add-ons of the stream.
//
// A score owns one tVoiceGenericItemList. Each item names its voice (not owned) and a voice has at
// most one item of each kind: the claps recorded as the answer of a rhythm exercise
// (tVoiceItemClapList), the pitches sung or played as the answer of a melodic exercise
// (tVoiceItemPitchList), and the dynamics of a voice imported from MusicXML
// (tVoiceItemDynamicsList). The real-time items link their claps and pitches to the notes of their
// voice through the notes' played times and compute where they are drawn; the dynamics item keeps
// its dynamics in step with the notes and writes their velocities into the notes.
//
// Stored forms:
//   older score stream (vlv80in60), after the voices: an item count (i32), then per item the type
//     (u8, always dynamics), the voice id (u16), a count (i32, always 1) and the dynamics list;
//   current score stream (vlv80), in the score's tag list: one tag per clap item (0x101) and per
//     pitch item (0x102) with the voice id byte and the list; then per voice the tags of the note
//     markings (0x105, one bit per note) and of the note evaluations (0x106, four bits per note).
//
// Readers never attach anything to a voice they cannot find: such content is read past, dropped
// and reported as unknown data.
//
// Implementation files: uVoiceGenericItems.cpp (the base, the list, the stream forms, the note
// add-ons), uVoiceGenericItems_RealTime.cpp (claps and pitches), uVoiceGenericItems_Dynamics.cpp
// (the dynamics item).

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "score/uVoiceDynamics.h"
#include "theory/uExSetupDataV8.h"
#include "theory/uNote.h"
#include "theory/uNote_RealTime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class tSheetParams;
class tVoiceStaff;

enum class tVoiceGenericItemType : uint8_t { vgtNotSet, vgtClapList, vgtPitchList, vgtDynamicsList, vgtLyricsList };
KV_ENUM_LAST(tVoiceGenericItemType, vgtLyricsList)
// In every filter an empty set stands for all types.
using tVoiceGenericItemTypeSet = tSet<tVoiceGenericItemType>;

// The post-processing steps of a MusicXML import, in the order they happen.
enum class tImportMusicXmlProcessType : uint8_t { impParsed, impPickupRests, impSorted };
KV_ENUM_LAST(tImportMusicXmlProcessType, impSorted)

enum class tNotesAddonType : uint8_t { naoNotSet, naoMarking, naoEvaluation };
KV_ENUM_LAST(tNotesAddonType, naoEvaluation)
using tNotesAddonTypeSet = tSet<tNotesAddonType>;

// The score's voice with the given id, or nullptr.
using tGetVoiceFromVoiceIdCallback = std::function<tVoiceStaff*(int32_t aVoiceId)>;

// "NotSet", "ClapList", "PitchList", "DynamicsList", "LyricsList".
QString VoiceGenericItemTypeName(tVoiceGenericItemType aType);

// ---------------------------------------------------------------------------------------------

class tVoiceGenericItem
{
public:
  virtual ~tVoiceGenericItem() = default;
  tVoiceGenericItem(const tVoiceGenericItem&) = delete;
  tVoiceGenericItem& operator=(const tVoiceGenericItem&) = delete;

  tVoiceGenericItemType ItemType() const { return fItemType; }
  tVoiceStaff* RelatedVoice() const { return fRelatedVoice; }
  void SetRelatedVoice(tVoiceStaff* aVoice) { fRelatedVoice = aVoice; }

  virtual void ClearContent() = 0;
  virtual bool HasContent() const = 0;
  // The item's payload; False when it could not be read completely.
  [[nodiscard]] virtual bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData);
  // The bytes written.
  virtual int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const;
  virtual void Recalculate(const tSheetParams& aSheetParams);
  virtual void ImportMusicXmlUpdate(tImportMusicXmlProcessType aType, int32_t aValue);
  virtual void Assign(const tVoiceGenericItem* aSourceVoiceGenericItem);
  virtual void AssignRange(const tVoiceGenericItem* aSourceVoiceGenericItem, const tNotePosition& aPositionStart,
                           const tNotePosition& aPositionEnd, tAssignMode aAssignMode);

  // The item is of the class of aItemType (clap, pitch or dynamics; other types are reported).
  bool CheckItemType(tVoiceGenericItemType aItemType) const;
  bool IsInSet(tVoiceGenericItemTypeSet aItemTypeSet) const;
  // 1 to 4 for the clap, pitch, dynamics and lyrics types; 0 (reported) otherwise.
  int ItemTypeAsV8() const;
  // In the set, with content, of a stored kind, and of a voice whose id is above 0.
  bool DoIncludeInWrite(tVoiceGenericItemTypeSet aItemTypeSet) const;

protected:
  explicit tVoiceGenericItem(tVoiceGenericItemType aItemType) : fItemType(aItemType) {}

private:
  tVoiceGenericItemType fItemType;
  tVoiceStaff* fRelatedVoice = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Recorded answers

class tVoiceItemRealtimeList : public tVoiceGenericItem
{
public:
  bool HasContent() const override { return UserAnswerListCount() > 0; }
  virtual int UserAnswerListCount() const = 0;

  // Quarter notes per minute at which the answer was recorded.
  int32_t RecordedTempo() const { return fRecordedTempo; }
  void SetRecordedTempo(int32_t aValue) { fRecordedTempo = aValue; }

protected:
  using tVoiceGenericItem::tVoiceGenericItem;
  // The stored tempo (i16); a tempo below 1 cannot place anything in time and fails the read.
  [[nodiscard]] bool ReadRecordedTempo(QIODevice& aStream);

  int32_t fRecordedTempo = 90;
};

class tVoiceItemClapList : public tVoiceItemRealtimeList
{
public:
  tVoiceItemClapList() : tVoiceItemRealtimeList(tVoiceGenericItemType::vgtClapList) {}

  void ClearContent() override { fListOfClaps.Clear(); }
  int UserAnswerListCount() const override { return fListOfClaps.Count(); }
  // Options, tempo and claps; then, with a voice, every clap is linked to its notes.
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData) override;
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const override;
  // The drawing values of every clap.
  void Recalculate(const tSheetParams& aSheetParams) override;

  tListOfClaps& ListOfClaps() { return fListOfClaps; }
  const tListOfClaps& ListOfClaps() const { return fListOfClaps; }

  // A new clap at aTimeOffset ms, linked to its note; appended and returned.
  tClap* AddAndLinkClap(int32_t aTimeOffset, int8_t aAccentuation, tAnswerInputMethod aInputType);
  // The end note: the last note that starts before the clap's end.
  void SetClapEndNoteIndex(tClap& aClap) const;
  // The note a clap at aTime ms (aTicks ticks) belongs to; the voice's last index when no note
  // starts after it (-1 for an empty voice).
  int FindClapNoteIndex(int32_t aTime, int32_t aTicks) const;
  // The drawing values of one clap (-1: the last); nullptr without a voice or such a clap.
  tClap* CalculateClap(int aClapIndex, const tSheetParams& aSheetParams);
  // x of aTime within the note at aNoteIndex, which moves to the next note when the time lies
  // beyond the bar line after its note; -1 for an index outside the voice.
  int32_t CalculateClapXPos(int32_t aTime, int& aNoteIndex, const tSheetParams& aSheetParams) const;

private:
  tRect CalculateClapRect(const tClap& aClap, const tSheetParams& aSheetParams) const;
  void CalculateClapEndRect(tClap& aClap, tRect& aRect, const tSheetParams& aSheetParams) const;

  tListOfClaps fListOfClaps;
};

class tVoiceItemPitchList : public tVoiceItemRealtimeList
{
public:
  tVoiceItemPitchList() : tVoiceItemRealtimeList(tVoiceGenericItemType::vgtPitchList) {}

  void ClearContent() override { fListOfPitch.Clear(); }
  int UserAnswerListCount() const override { return fListOfPitch.Count(); }
  // Options, tempo, concert pitch and items; then the items' values and, with a voice, their notes.
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData) override;
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const override;

  tListOfPitch& ListOfPitch() { return fListOfPitch; }
  const tListOfPitch& ListOfPitch() const { return fListOfPitch; }
  bool OctaveIndependent() const { return fOctaveIndependent; }
  void SetOctaveIndependent(bool aValue) { fOctaveIndependent = aValue; }

  // Relative times, curve starts and note indexes of new pitch items: of aPitchList from its
  // first item, or of the item's own list from the first item not processed yet.
  void ProcessNewPitches(int32_t aReferenceTimestamp, tListOfPitch* aPitchList);
  void UpdatePitchNoteIndices(int aFirstIndex, tListOfPitch& aPitchList) const;
  // Moves aNoteIndex on to the note that aTime lies in (and with aCheckNearest to the next note
  // when the item lies more in that one).
  void IncrementPitchCurveNoteIndex(int& aNoteIndex, int32_t aTime, int32_t aTimeEnd, bool aCheckNearest) const;
  bool IsNoteLastOnLine(const tSheetParams& aSheetParams, int aNoteIndex) const;
  int32_t CalculatePitchItemX(int32_t aPitchTimeOffset, const tSheetParams& aSheetParam, int aNoteIndex) const;
  int32_t CalculatePitchItemY(const tPitchItem& aPitchItem, const tSheetParams& aSheetParam, int aNoteIndex) const;

private:
  tListOfPitch fListOfPitch;
  bool fOctaveIndependent = true;
};

// ---------------------------------------------------------------------------------------------
// Dynamics of a voice

class tVoiceItemDynamicsList : public tVoiceGenericItem
{
public:
  tVoiceItemDynamicsList();

  void ClearContent() override { fVoiceDynamicsList->Clear(); }
  bool HasContent() const override { return HasDynamics(); }
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData) override;
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const override;
  void Recalculate(const tSheetParams& aSheetParams) override;
  void ImportMusicXmlUpdate(tImportMusicXmlProcessType aType, int32_t aValue) override;
  void Assign(const tVoiceGenericItem* aSourceVoiceGenericItem) override;
  void AssignRange(const tVoiceGenericItem* aSourceVoiceGenericItem, const tNotePosition& aPositionStart,
                   const tNotePosition& aPositionEnd, tAssignMode aAssignMode) override;

  tVoiceDynamicsList* VoiceDynamicsList() const { return fVoiceDynamicsList.get(); }
  // The list holds at least one item.
  bool HasDynamics() const;
  // The notation keeps no lines of its own for dynamics: 0, so ShowDynamics is False.
  int32_t DynamicsLines() const { return 0; }
  bool ShowDynamics() const { return DynamicsLines() > 0; }

  // The three import steps.
  void DynamicsUpdate();
  void ApplyPickupRests(int32_t aDuration);
  void ApplyAccentuation();

  void UpdateNoteIndex();
  void SetPosition(tVoiceDynamics* aDynamics);
  void UpdateSoundDynamics();
  void ApplyAccentuationMarking(int aIndex);
  void ApplyAccentuationChange(int aIndex);
  void ApplyAccentuationRange(int aFirstNoteIndex, int32_t aVelocity, int aItemIndex, bool aOverride);
  void ApplyAccentuationNote(int aNoteIndex, int32_t aVelocity, bool aOverride);
  void UpdateStaveLines();

private:
  // The related voice, or nullptr with the report "<aCaller>: RelatedVoice not assigned".
  tVoiceStaff* VoiceOrWarn(const char* aCaller) const;

  std::unique_ptr<tVoiceDynamicsList> fVoiceDynamicsList;
};

// ---------------------------------------------------------------------------------------------

class tVoiceGenericItemList
{
public:
  tVoiceGenericItemList() = default;
  tVoiceGenericItemList(const tVoiceGenericItemList&) = delete;
  tVoiceGenericItemList& operator=(const tVoiceGenericItemList&) = delete;

  int Count() const { return int(fItems.size()); }
  tVoiceGenericItem* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  tVoiceGenericItem* operator[](int aIndex) const { return Items(aIndex); }

  // Frees the items of the voice (every item for nullptr), from the last to the first.
  void Clear(const tVoiceStaff* aRelatedVoice);
  // Empties the items of the voice (they stay); True when there was any.
  bool ClearRelatedAllTypes(const tVoiceStaff* aRelatedVoice);
  bool ClearRelatedRealtimeList(const tVoiceStaff* aRelatedVoice);
  bool ClearRelatedClapList(const tVoiceStaff* aRelatedVoice);
  bool ClearRelatedPitchList(const tVoiceStaff* aRelatedVoice);

  tVoiceGenericItem* GetRelated(const tVoiceStaff* aRelatedVoice, tVoiceGenericItemType aItemType) const;
  // The voice's clap item, else its pitch item.
  tVoiceItemRealtimeList* GetRelatedRealtimeList(const tVoiceStaff* aRelatedVoice) const;
  tVoiceGenericItemTypeSet GetTypesInList() const;
  tVoiceItemClapList* GetRelatedClapList(const tVoiceStaff* aRelatedVoice) const;
  tVoiceItemPitchList* GetRelatedPitchList(const tVoiceStaff* aRelatedVoice) const;
  tVoiceItemDynamicsList* GetRelatedDynamicsList(const tVoiceStaff* aRelatedVoice, bool aCheckResult) const;
  // The voice's dynamics, created with their item when aCreateAddNonAssigned.
  tVoiceDynamicsList* GetVoiceDynamicsList(tVoiceStaff* aRelatedVoice, bool aCreateAddNonAssigned);
  bool SetRelatedRecordingTempo(const tVoiceStaff* aRelatedVoice, int32_t aTempo);
  void Recalculate(const tVoiceStaff* aRelatedVoice, const tSheetParams& aSheetParams);
  void ImportMusicXmlUpdate(const tVoiceStaff* aRelatedVoice, tImportMusicXmlProcessType aType, int32_t aValue);

  // A new clap, pitch or dynamics item of the voice (nullptr, reported, for other types).
  tVoiceGenericItem* AddRelatedItemType(tVoiceStaff* aRelatedVoice, tVoiceGenericItemType aItemType);
  tVoiceGenericItem* GetRelatedItemType_(const tVoiceStaff* aRelatedVoice, tVoiceGenericItemType aItemType,
                                         bool aCheckResult) const;
  tVoiceGenericItem* GetRelatedItemType(tVoiceStaff* aRelatedVoice, tVoiceGenericItemType aItemType,
                                        bool aCreateAddNonAssigned);

  // ---- copies ----
  void AssignRange(tVoiceStaff* aRelatedVoice, const tVoiceGenericItem* aSourceVoiceGenericItem,
                   tVoiceGenericItemType aItemType, const tNotePosition& aPositionStart,
                   const tNotePosition& aPositionEnd, tVoiceGenericItemTypeSet aItemTypeSet, tAssignMode aAssignMode);
  void AssignRange(tVoiceStaff* aRelatedVoice, const tVoiceGenericItemList* aSourceVoiceGenericItemList,
                   const tVoiceStaff* aSourceRelatedVoice, const tNotePosition& aPositionStart,
                   const tNotePosition& aPositionEnd, tVoiceGenericItemTypeSet aItemTypeSet, tAssignMode aAssignMode);
  void AssignRange(const tVoiceGenericItemList* aSourceVoiceGenericItemList,
                   const tGetVoiceFromVoiceIdCallback& aGetVoiceFromVoiceIdCallback,
                   const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd,
                   tVoiceGenericItemTypeSet aItemTypeSet, tAssignMode aAssignMode);
  void Assign(tVoiceStaff* aRelatedVoice, const tVoiceGenericItem* aSourceVoiceGenericItem,
              tVoiceGenericItemType aItemType, tVoiceGenericItemTypeSet aItemTypeSet);
  void Assign(tVoiceStaff* aRelatedVoice, const tVoiceGenericItemList* aSourceVoiceGenericItemList,
              const tVoiceStaff* aSourceRelatedVoice, tVoiceGenericItemTypeSet aItemTypeSet);
  void Assign(const tVoiceGenericItemList* aSourceVoiceGenericItemList,
              const tGetVoiceFromVoiceIdCallback& aGetVoiceFromVoiceIdCallback, tVoiceGenericItemTypeSet aItemTypeSet);

  // ---- streams ----
  // The tags 0x101 to 0x104 name add-on item types.
  static bool TagIdToItemType(int aTagID, tVoiceGenericItemType& aItemType);
  // Only the clap and pitch tags (0x101, 0x102) are read by the item list.
  static bool SupportsTagId(int aTagID, tVoiceGenericItemType& aItemType);
  int CountIncludeInWrite(tVoiceGenericItemTypeSet aItemTypeSet) const;
  // The item block of vlv80in60 (False for other versions). An item header that cannot be used
  // fails the read; a type code above the known ones raises eUnsupportedFeature.
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData,
                                const tGetVoiceFromVoiceIdCallback& aGetVoiceFromVoiceIdCallback);
  // One clap or pitch tag payload of vlv80; other versions and tags read nothing and report
  // unknown data.
  [[nodiscard]] bool ReadStreamAddItem(QIODevice& aStream, tVoiceListVersion aVersion, int aTagID,
                                       bool& aHasUnknownData,
                                       const tGetVoiceFromVoiceIdCallback& aGetVoiceFromVoiceIdCallback);
  // vlv80in60: the item block; vlv80: one tag per clap and pitch item (aTagStreamer required).
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion, tAddValueTagStreamer* aTagStreamer) const;

private:
  tVoiceGenericItem* Add(std::unique_ptr<tVoiceGenericItem> aItem);
  // A new, unlisted item of a stored type; nullptr for other types.
  static std::unique_ptr<tVoiceGenericItem> NewItem(tVoiceGenericItemType aItemType);

  std::vector<std::unique_ptr<tVoiceGenericItem>> fItems;
};

// ---------------------------------------------------------------------------------------------
// Per-note add-ons of the current score stream: the notes' marks and evaluations.

class tNotesAddOnData
{
public:
  // Tag ids 0x100 to 0x106.
  static bool IsValidNoteAddOnTypeV8(int aTagID, tGenericNoteAddOnTypeV8& aGenericTypeV8);
  static bool SupportsTag(int aTagID);
  // naoMarking for 0x105, naoEvaluation for 0x106.
  static bool TagIdToNotesAddOn(int aTagID, tNotesAddonType& aNotesAddOnType);
  static bool NotesHaveMarking(const tVoiceStaff& aVoice);
  static bool NotesHaveEvaluation(const tVoiceStaff& aVoice);
  static tNotesAddonTypeSet GetVoiceAddOns(const tVoiceStaff& aVoice);
  // One bit per note, note 0 in bit 0 of byte 0.
  static void GetDataNoteMarkings(const tVoiceStaff& aVoice, QByteArray& aBytes);
  // Four bits per note, note 2j in the low half of byte j.
  static void GetDataEvaluation(const tVoiceStaff& aVoice, QByteArray& aBytes);
  // Only data of exactly the voice's length is applied.
  static bool SetDataNoteMarkings(tVoiceStaff& aVoice, const QByteArray& aBytes);
  // Every note the data reaches; False for a stored value above 8 and for data too short for the
  // voice (the notes it does not reach keep their evaluation).
  static bool SetDataEvaluation(tVoiceStaff& aVoice, const QByteArray& aBytes);
  // vlv80: the voice's marking tag and evaluation tag as aItemsToWrite asks.
  static int WriteStreamVoice(QIODevice& aStream, tVoiceListVersion aVersion, tAddValueTagStreamer& aTagStreamer,
                              const tVoiceStaff& aVoice, tNotesAddonTypeSet aItemsToWrite);
  // One marking or evaluation tag payload; data of a voice that cannot be found is read and
  // dropped as unknown data.
  [[nodiscard]] static bool ReadStreamVoice(QIODevice& aStream, tVoiceListVersion aVersion, int aTagID,
                                            bool& aHasUnknownData,
                                            const tGetVoiceFromVoiceIdCallback& aGetVoiceFromVoiceIdCallback);
};
