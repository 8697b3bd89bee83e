#pragma once
// Time signatures: how tick positions fall into bars, beats and beat groups, how the metronome
// clicks, how long the tonic-tone patterns last, and how a span of ticks is cut into note
// values (the note insert list). The program knows exactly 19 time signatures; everything about
// one of them comes from one built-in table row.

#include "foundation/uEnum.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uNote.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

enum class tTimeSignatureIndex : uint8_t {
  tsNotSet,
  ts2_2,
  ts2_4,
  ts3_4,
  ts4_4,
  ts3_8,
  ts6_8,
  ts3_2,
  ts4_2,
  ts7_8,
  ts9_8,
  ts12_8,
  ts5_4,
  ts4_8,
  ts5_8,
  ts6_4,
  ts9_4,
  ts3_1,
  tsNoTime
};
KV_ENUM_LAST(tTimeSignatureIndex, tsNoTime)
using tTimeSignatureIndexSet = tSet<tTimeSignatureIndex>;
using tTimeSignatureIndexArray = std::vector<tTimeSignatureIndex>;

// The value name ("ts6_8"), for reports.
QString TimeSignatureIndexName(tTimeSignatureIndex aIndex);

// Columns of the tonic-tone lengths of a table row.
enum class tTimesignTonictoneValueIndex : uint8_t {
  ttvCadenceChord1,
  ttvCadenceChord2,
  ttvCadenceChord3,
  ttvCadenceChord4,
  ttvCadenceTimeAfter,
  ttvRootChord,
  ttvRootChordTimeAfter,
  ttvRootTone1,
  ttvRootTone2,
  ttvRootToneTimeAfter,
  ttvAscendingChordTone1,
  ttvAscendingChordTone2,
  ttvAscendingChordTone3,
  ttvAscendingChordTone4,
  ttvAscendingChordToneTimeAfter
};
KV_ENUM_LAST(tTimesignTonictoneValueIndex, ttvAscendingChordToneTimeAfter)

struct tTimeSignatureGroup
{
  uint8_t BeatsInGroup = 0;
  uint8_t SplitGroupInParts = 0;
  int32_t GroupLength = 0;  // ticks
  friend bool operator==(const tTimeSignatureGroup&, const tTimeSignatureGroup&) = default;
};
using tTimeSignatureGroups = std::array<tTimeSignatureGroup, 5>;

// Metre kinds of the table.
enum class tMetreKind : uint8_t { mkSimple, mkCompound, mkNoTime };
KV_ENUM_LAST(tMetreKind, mkNoTime)

// One row of the built-in table.
struct tTimeSignatureRow
{
  uint8_t Beats;
  uint8_t Unit;  // 1, 2, 4 or 8
  uint8_t GroupCount;
  tTimeSignatureGroups Groups;
  int32_t BarTicks;
  int32_t BeatTicks;
  tMetreKind MetreKind;
  std::array<int16_t, 15> TonicToneLengths;
};

const tTimeSignatureRow& TimeSignatureRow(tTimeSignatureIndex aIndex);

// ---------------------------------------------------------------------------------------------

class tTimeSignature
{
public:
  // Holds tsNoTime with the half note as the no-time tempo beat.
  tTimeSignature();
  virtual ~tTimeSignature() = default;
  tTimeSignature(const tTimeSignature&) = delete;
  tTimeSignature& operator=(const tTimeSignature&) = delete;

  // Copies the no-time base beat and selects the same index (nothing for nullptr).
  virtual void Assign(const tTimeSignature* aTimeSignature);

  tTimeSignatureIndex Index() const { return fTimeSignatureIndex; }
  void SetIndex(tTimeSignatureIndex aValue) { SetTimeSignatureIndex(aValue); }
  void SetTimeSignatureIndex(tTimeSignatureIndex aValue);

  int32_t BeatsInBar() const { return fBeatsInBar; }
  tNoteValue BeatNoteValue() const { return fBeatNoteValue; }
  int32_t BeatNoteNumber() const { return BeatNoteNumber(fBeatNoteValue); }
  // 1 whole, 2 half, 4 quarter ... 32 for a 32nd; 0 for nvNotSet.
  static int32_t BeatNoteNumber(tNoteValue aValue);
  int32_t GroupCount() const { return fGroupCount; }
  int32_t BeatLength() const;
  int32_t BarLength() const;
  int32_t GetBarLength() const { return BarLength(); }
  int32_t GetBeatLength() const { return BeatLength(); }
  tNoteValue NoTimeTempoBaseBeat() const { return fNoTimeTempoBaseBeat; }
  tMetreKind MetreKind() const;

  // The bar's length in milliseconds at aTempoQPM quarter notes a minute, rounded.
  int32_t BarLengthAtTempo(double aTempoQPM) const;

  int32_t GetBarNum(int32_t aPosition) const;
  tNotePosition GetNotePosition(int32_t aPosition) const;
  int32_t GetEmptySpaceInBar(int32_t aPosition) const;
  float PercentOfBar(int32_t aPosition) const;
  bool IsBeginningOfBar(int32_t aPosition) const;
  bool IsBeginningOfBeat(int32_t aPosition) const;

  // Beat groups. The signature "not set" is treated as one group filling the bar, so that no
  // group routine depends on a group length that is not there.
  tTimeSignatureGroup GetGroups(int aIndex) const;
  int32_t GetGroupLength(int aIndex) const;
  int GetCurrentGroup(int32_t aPosition) const;
  int32_t GetCurrentGroupLength(int32_t aPosition) const;
  int32_t GetEmptySpaceInGroup(int32_t aPosition) const;
  int32_t GetPositionInGroup(int32_t aPosition) const;
  bool IsBeginningOfGroup(int32_t aPosition) const;
  bool IsBeginningOfSubGroup(int32_t aPosition) const;
  bool GetNoteRsnip(int32_t aPositionBefore, int32_t aPositionAfter) const;
  // The number of groups the group routines count with: GroupCount, but 1 for "not set".
  int EffectiveGroupCount() const;

  // True where the note splitter must not use dotted values.
  bool IsEven() const;
  bool IsFirstBeatOfBar(int32_t aBeat) const;
  bool IsLastBeatOfBar(int32_t aBeat) const;
  bool HasRhythm() const { return fTimeSignatureIndex != tTimeSignatureIndex::tsNoTime; }

  void SetNoTimeTempoIsDouble(bool aIsDouble);
  tNoteValue GetTempoBaseBeat() const;
  // -1 stays -1; without metre the length is scaled by the no-time tempo beat.
  int32_t GetNoteLength(int32_t aNoteLength) const;
  // -1 for an index outside the table's columns.
  int32_t GetTonicToneLength(int aValueIndex) const;
  int32_t GetTonicToneLength(tTimesignTonictoneValueIndex aValueIndex) const
  {
    return GetTonicToneLength(Ord(aValueIndex));
  }
  std::vector<int32_t> GetScaleToneLengths(int aToneCount) const;
  std::vector<int32_t> GetScale5ToneLengths(int aToneCount) const;

  // Metronome
  tMetronomeClickTypeFileV6 GetEffectiveClickType(tMetronomeClickTypeFileV6 aClickType) const;
  int GetClickCount(tMetronomeClickTypeFileV6 aClickType) const;
  int GetClickBeats(int aClickIndex, tMetronomeClickTypeFileV6 aClickType) const;
  int32_t GetClickLengths(int aClickIndex, tMetronomeClickTypeFileV6 aClickType) const;
  bool IsBeatOnClick(int32_t aBeat, tMetronomeClickTypeFileV6 aClickType) const;
  bool IsBeatOnLastClick(int32_t aBeat, tMetronomeClickTypeFileV6 aClickType) const;

  static QString ToStr(int aBeatUp, int aBeatDown);
  static QString ToStr(tTimeSignatureIndex aTimeSignature);

private:
  tNoteValue fNoTimeTempoBaseBeat = tNoteValue::nvHalf;
  tTimeSignatureIndex fTimeSignatureIndex = tTimeSignatureIndex::tsNotSet;
  int32_t fBeatsInBar = 0;
  tNoteValue fBeatNoteValue = tNoteValue::nvNotSet;
  int32_t fGroupCount = 0;
  tTimeSignatureGroups fGroups{};
};

// ---------------------------------------------------------------------------------------------

// An entry of a time-signature menu: its text and the signature it stands for.
struct tTimeSignatureListItem
{
  QString Text;
  tTimeSignatureIndex Index = tTimeSignatureIndex::tsNotSet;
};

class tTimeSignatureList
{
public:
  tTimeSignatureList() = delete;

  static void GetBeatUpDown(tTimeSignatureIndex aIndex, int& aUp, int& aDown);
  static int GetBeatUnitValue(tTimeSignatureIndex aIndex);
  static int32_t GetBarLength(tTimeSignatureIndex aIndex);
  static int32_t GetBeatLength(tTimeSignatureIndex aIndex);
  static tNoteValue GetBeatUnitNoteValue(tTimeSignatureIndex aIndex);
  static tNoteValue GetHalfBarNoteValue(tTimeSignatureIndex aIndex);
  // The real signature with exactly these beats and unit; tsNotSet when there is none.
  static tTimeSignatureIndex GetNearestTimeSignature(int aUp, int aDown);
  // 0 for tsNoTime, 1.. in display order, -1 for tsNotSet.
  static int IndexToVisualIndex(tTimeSignatureIndex aIndex);
  // The 17 real signatures in display order.
  static const std::array<tTimeSignatureIndex, 17>& DisplayOrder();
  // "-/-" (no metre), then the 17 real signatures in display order.
  static void ListAllTimeSignatures(std::vector<tTimeSignatureListItem>& aList);
  static tTimeSignatureIndexArray ListTimeSignatures(tTimeSignatureIndexSet aTimeSignatureSet);
  // "2/4, 3/4 & 4/4".
  static QString ListTimeSignaturesString(tTimeSignatureIndexSet aTimeSignatureSet);
  static QString GetAsString(tTimeSignatureIndex aIndex);
};

// Conversions for the stored forms of the older generation.
tTimeSignatureIndex TimeSignatureFromV6(int aValue);
uint8_t TimeSignatureToV6(tTimeSignatureIndex aIndex);
tTimeSignatureIndexSet TimeSignatureSetFromV6(uint16_t aValue);
uint16_t TimeSignatureSetToV6(tTimeSignatureIndexSet aSet);

// ---------------------------------------------------------------------------------------------
// Note insert list: a span of ticks cut into note values that respect bars and beat groups.

struct tNoteInsert
{
  int32_t Pos = 0;  // ticks from the start of the entry's bar
  tNoteType NoteType = tNoteType::ntNormal;
  tNoteValue NoteValue = tNoteValue::nvNotSet;
  int32_t GroupIndex = 0;
  int32_t GroupStartPosition = 0;
  int32_t GroupEndPosition = 0;

  static tNoteInsert Create(int32_t aPos, tNoteType aNoteType, tNoteValue aNoteValue, int32_t aGroupIndex,
                            int32_t aGroupStartPosition, int32_t aGroupEndPosition);
  int32_t GetLengthTicks() const;
};

class tNoteInsertList
{
public:
  // Builds the entries for [aStartPosition, aEndPosition). The time signature is not owned.
  tNoteInsertList(const tTimeSignature* aTimeSignature, int32_t aStartPosition, int32_t aEndPosition);

  int Count() const { return int(fItems.size()); }
  const tNoteInsert& Items(int aIndex) const { return fItems[size_t(aIndex)]; }
  const tNoteInsert& operator[](int aIndex) const { return Items(aIndex); }
  const std::vector<tNoteInsert>& Entries() const { return fItems; }

private:
  void AddNoteInsertsInGroup(int32_t aGroupIndex, int32_t aFrom, int32_t aTo, int32_t aPos);
  void CheckSumLength();

  const tTimeSignature* fTimeSignature;
  int32_t fStartPosition;
  int32_t fEndPosition;
  std::vector<tNoteInsert> fItems;
};
