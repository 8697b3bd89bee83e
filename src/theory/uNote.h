#pragma once
// Notes and note values: every note and rest of every score is a tNote. Lengths are counted in
// ticks (a quarter note is 1680 ticks). The unit also holds the note links (ties, slurs, beams,
// tuplets) and articulation marks, the position, cursor and note-array records, and the small
// value types (accidental, basic note, simple pitch).

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "foundation/uOSCommon_Text.h"  // tQuestionRelation, tNoteEvaluation
#include "theory/uLabels.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QIODevice;
class tNote;

// ---------------------------------------------------------------------------------------------
// Enumerations

enum class tAccidentalUse : uint8_t { auAbsolute, auCursor, auDrawn };
KV_ENUM_LAST(tAccidentalUse, auDrawn)

enum class tNoteValue : uint8_t { nvNotSet, nv32nd, nv16th, nvEighth, nvQuarter, nvHalf, nvWhole };
KV_ENUM_LAST(tNoteValue, nvWhole)
using tNoteValueSet = tSet<tNoteValue>;  // stored in one byte

enum class tNoteType : uint8_t { ntNormal, ntDotted, ntTriplet, ntQuintuplet, ntSeptuplet };
KV_ENUM_LAST(tNoteType, ntSeptuplet)
using tNoteTypeSet = tSet<tNoteType>;

// A sequence of note values (a rhythm pattern).
using tNoteValueArray = std::vector<tNoteValue>;

enum class tNoteValueEx : uint8_t {
  nvxNotSet,
  nvx64th,
  nvx32nd,
  nvx16th,
  nvxEighth,
  nvxQuarter,
  nvxHalf,
  nvxWhole,
  nvxBreve,
  nvxFullBarRest
};
KV_ENUM_LAST(tNoteValueEx, nvxFullBarRest)

enum class tNoteTypeEx : uint8_t {
  ntxNormal,
  ntxDotted,
  ntxDoubleDotted,
  ntxTripleDotted,
  ntxTriplet,
  ntxQuintuplet,
  ntxSeptuplet,
  ntxFullBarRest
};
KV_ENUM_LAST(tNoteTypeEx, ntxFullBarRest)

enum class tNoteOption : uint8_t {
  opRSnip,
  opVisible,
  opSkipRest,
  opDragNote,
  opSelected,
  opGrayed,
  opHovered,
  opPickupRest,
  opFillsBar,
  opRemoved,
  opOffset
};
KV_ENUM_LAST(tNoteOption, opOffset)
using tNoteOptions = tSet<tNoteOption>;  // stored in 16 bits

enum class tNoteHeadStyle : uint8_t {
  nsNotSet,
  nsHalfNote,
  nsNormal,
  nsCross,
  nsSlash,
  nsTriangleWhite,
  nsTriangleBlack
};
KV_ENUM_LAST(tNoteHeadStyle, nsTriangleBlack)

enum class tStemDirection : uint8_t { sdNotSet, sdNone, sdUp, sdDown };
KV_ENUM_LAST(tStemDirection, sdDown)

// The bar line after a note.
enum class tLastIn : uint8_t { liNone, liBar, liDoubleLineBar, liDoubleLineBarForced };
KV_ENUM_LAST(tLastIn, liDoubleLineBarForced)

enum class tChordQuality : uint8_t {
  cqNone,
  cqMaj,
  cqMi,
  cqMb5,
  cqPlus,
  cqSus2,
  cqSus4,
  cq7,
  cqMi7,
  cqMaj7,
  cqMiMaj7,
  cqDim7,
  cq7b5,
  cqMi7b5,
  cq7s5,
  cqSus47,
  cq6,
  cqMi6,
  cq7b9,
  cq7s9,
  cq9
};
KV_ENUM_LAST(tChordQuality, cq9)

// tQuestionRelation and tNoteEvaluation come from foundation/uOSCommon_Text.h.

enum class tClefType : uint8_t { ctG, ctF, ctC, ctPercussionLine, ctPercussionStaff, ctNoClef, ctG_8vb };
KV_ENUM_LAST(tClefType, ctG_8vb)

// A clef on which notes stand for pitches (not a percussion clef, not "no clef").
constexpr bool IsPitchedClef(tClefType aClef)
{
  using enum tClefType;
  return aClef == ctG || aClef == ctF || aClef == ctC || aClef == ctG_8vb;
}

enum class tScaleMode : uint8_t {
  roMajor,
  roDorian,
  roPhrygian,
  roLydian,
  roMixolydian,
  roMinor,
  roLocrian,
  roUnknown
};
KV_ENUM_LAST(tScaleMode, roUnknown)

enum class tStemDirectionSetting : uint8_t { sdAlwaysUp, sdAlwaysDown, sdIndividual, sdAutoFromPitch };
KV_ENUM_LAST(tStemDirectionSetting, sdAutoFromPitch)

enum class tStaffTimeNotationMode : uint8_t { tnTimeProportional, tnPropFixed1, tnPropFixed2, tnFixedSpace };
KV_ENUM_LAST(tStaffTimeNotationMode, tnFixedSpace)

enum class tNoteUnsupportedType : uint8_t {
  nutNotSet,
  nutTupletMixed,
  nutDoubleDotted,
  nutTripleDotted,
  nutBreve,
  nutBreveDotted,
  nut64th,
  nutGrace,
  nutFullBarRest
};
KV_ENUM_LAST(tNoteUnsupportedType, nutFullBarRest)

enum class tAssignMode : uint8_t { amGrayed, amPreview, amConvert };
KV_ENUM_LAST(tAssignMode, amConvert)

enum class tTonicType : uint8_t {
  tncNone,
  tncRootTones,
  tncCadence,
  tncChord,
  tncAscDesc,
  tncAscendingChord,
  tncScale
};
KV_ENUM_LAST(tTonicType, tncScale)

enum class tToneRangeOption : uint8_t {
  tr1octave,
  tr2octaves,
  tr3octaves,
  trCustom,
  trUserVoice,
  trSoprano,
  trAlto,
  trTenor,
  trBass,
  trAltoCclef,
  trMezzoSoprano,
  trContraAlto,
  trCounterTenor,
  trBaritone,
  trInstPiano,
  trInstGuitar,
  trInstBass
};
KV_ENUM_LAST(tToneRangeOption, trInstBass)

enum class tCleffSettingV6 : uint8_t {
  csNotSet,
  csGrandStaff,
  csAutoGF,
  csG,
  csF,
  csC,
  csTextOnly,
  csPercussion,
  csG_8vb
};
KV_ENUM_LAST(tCleffSettingV6, csG_8vb)

// Link kinds between two notes. tstTied is a second tie kind that only old streams carry.
enum class tNoteLinkType : uint8_t { tstNone, tstTie, tstTied, tstSlur, tstBeam, tstTuplet };
KV_ENUM_LAST(tNoteLinkType, tstTuplet)
using tNoteLinkTypes = tSet<tNoteLinkType>;

enum class tNoteLinkMode : uint8_t { tsmNone, tsmStart, tsmStop, tsmContinue };
KV_ENUM_LAST(tNoteLinkMode, tsmContinue)

enum class tNotationPlacement : uint8_t { npNone, npBelow, npAbove };
KV_ENUM_LAST(tNotationPlacement, npAbove)

enum class tNoteMarkType : uint8_t {
  natNone,
  natAccent,
  natStrongAccentUp,
  natStrongAccentDown,
  natStaccato,
  natTenuto,
  natDetachedLegato,
  natStaccatissimo,
  natSpiccato,
  natScoop,
  natPlop,
  natDoit,
  natFalloff,
  natBreathMark,
  natCaesura,
  natStress,
  natUnstress,
  natSoftAccent,
  natFermata,
  natTechnical,
  natOtherArticulation
};
KV_ENUM_LAST(tNoteMarkType, natOtherArticulation)

enum class tNoteFermataType : uint8_t {
  nftNone,
  nftNormal,
  nftAngled,
  nftSquare,
  nftShort,
  nftLong,
  nftVeryShort,
  nftVeryLong,
  nftCurlew,
  nftInverted
};
KV_ENUM_LAST(tNoteFermataType, nftInverted)

enum class tNoteTechnicalType : uint8_t {
  nttNone,
  nttUpBow,
  nttDownBow,
  nttOpenString,
  nttString,
  nttStopped,
  nttSnapPizzicato,
  nttSnapHarmonic,
  nttLetRing
};
KV_ENUM_LAST(tNoteTechnicalType, nttLetRing)

// Names of the values (the element names of the marks; the empty text for the first value).
QString NoteMarkTypeName(tNoteMarkType aValue);
QString NoteFermataTypeName(tNoteFermataType aValue);
QString NoteTechnicalTypeName(tNoteTechnicalType aValue);

// ---------------------------------------------------------------------------------------------
// Tick tables and conversions

inline constexpr int cTicksPerQuarter = 1680;

// Length in ticks by type and value; nvNotSet has the length of a whole note.
inline constexpr std::array<std::array<uint16_t, 7>, 5> cNoteLengthTicks{{
    {6720, 210, 420, 840, 1680, 3360, 6720},
    {10080, 315, 630, 1260, 2520, 5040, 10080},
    {4480, 140, 280, 560, 1120, 2240, 4480},
    {5376, 168, 336, 672, 1344, 2688, 5376},
    {3840, 120, 240, 480, 960, 1920, 3840},
}};

// Length in ticks by extended type and value; 0 marks a combination without a length.
inline constexpr std::array<std::array<int32_t, 10>, 8> cNoteLengthExTicks{{
    {0, 105, 210, 420, 840, 1680, 3360, 6720, 13440, 0},
    {0, 0, 315, 630, 1260, 2520, 5040, 10080, 20160, 0},
    {0, 0, 0, 735, 1470, 2940, 5880, 11760, 23520, 0},
    {0, 0, 0, 0, 1575, 3150, 6300, 12600, 25200, 0},
    {0, 0, 140, 280, 560, 1120, 2240, 4480, 8960, 0},
    {0, 0, 168, 336, 672, 1344, 2688, 5376, 10752, 0},
    {0, 0, 120, 240, 480, 960, 1920, 3840, 7680, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
}};

// Number of notes of one tuplet group by type.
inline constexpr std::array<int, 5> cTupletLength{1, 1, 3, 5, 7};

tNoteValueEx NoteValueToEx(tNoteValue aValue);
tNoteTypeEx NoteTypeToEx(tNoteType aType);

// Milliseconds of aTicks at aTempo quarter notes per minute.
double TicksToMs(int64_t aTicks, double aTempo);
// Ticks of aMs at aTempo: Round(ms x tempo x 0.028), the product ms x tempo taken as 32 bits.
int32_t MsToTicks(int32_t aMs, int32_t aTempo);
// The first value and type (32nd to whole, normal to septuplet) of exactly aTicks.
bool TicksToNoteValue(int32_t aTicks, tNoteValue& aValue, tNoteType& aType);

// ---------------------------------------------------------------------------------------------
// Accidentals: the written natural tone equals the sounding tone plus the code
// (0 natural, 1 flat, 2 double flat, -1 sharp, -2 double sharp; 10 by use).

class tAccidental
{
public:
  static constexpr int8_t cNoSign = 10;

  // Stores the use, then Value := aValue.
  tAccidental(tAccidentalUse aUse, int aValue);
  // Stores use and raw code as given.
  static tAccidental CreateRaw(tAccidentalUse aUse, int8_t aCode);

  // Copies the use, the raw code (10 becomes 0 in absolute use) and the extra-natural flag
  // (kept only in drawn use); a missing source is reported and nothing changes.
  void Assign(const tAccidental* aAccidental);
  void Assign(const tAccidental& aAccidental) { Assign(&aAccidental); }

  // The code; negated in cursor use (so that +1 means sharp) unless it is 10.
  int Value() const;
  void SetValue(int aValue);
  // The stored code.
  int8_t Code() const { return fName; }
  // Stores a code as it is, except 10 in absolute use, which stores 0.
  void SetCode(int8_t aCode);
  tAccidentalUse Use() const { return fUse; }
  bool DrawExtraNatural() const { return fDrawExtraNatural; }
  void SetDrawExtraNatural(bool aValue);
  // Moves the value one step toward 0 (nothing for 0 and 10).
  void Diminish();

private:
  tAccidental() = default;
  int8_t fName = 0;
  bool fDrawExtraNatural = false;
  tAccidentalUse fUse = tAccidentalUse::auAbsolute;
};

// ---------------------------------------------------------------------------------------------
// Small tone records

// The 4-byte tone form of tone definitions and note copy-and-paste.
struct tBasicNote
{
  int8_t Tone = 0;
  int8_t Accidental = 0;
  uint8_t Alteration = 0;
  tChordQuality ChordQuality = tChordQuality::cqNone;
  friend bool operator==(const tBasicNote&, const tBasicNote&) = default;
};

// The tone form of an older generation: the accidental as value, the string in the last byte.
struct tBasicNoteV5
{
  int8_t Tone = 0;
  int8_t NS = 0;
  uint8_t Alteration = 0;
  uint8_t OnString = 0;
  friend bool operator==(const tBasicNoteV5&, const tBasicNoteV5&) = default;
};

struct tSimplePitchNote
{
  int8_t Tone = 0;
  int8_t Accidental = 0;
  int8_t ScaleDegree = 0;
  int8_t DefinedStep = 0;
  bool IsChordTone = false;

  int NotationMiditone() const { return Tone + Accidental; }
  // Tone, accidental and scale degree 0, not a chord tone; the defined step stays.
  void Reset();
  void SetFromBasicNote(const tBasicNote& aBasicNote);
};

// ---------------------------------------------------------------------------------------------
// Positions, input cursor, note arrays

struct tNotePosition
{
  static constexpr int32_t cNotABeat = -2;
  static constexpr int32_t cBeatBarEnd = -3;
  static constexpr int32_t cBeatWholeBar = 255;

  int32_t BarNum = -1;
  int32_t PositionInBar = -1;
  int32_t BeatInBar = cNotABeat;

  static tNotePosition Create(int32_t aBarNum, int32_t aPositionInBar);
  static tNotePosition Invalid() { return tNotePosition{}; }

  void SetPosition(int32_t aBarNum, int32_t aPositionInBar);
  void SetPosition(const tNotePosition& aPosition);
  void SetInvalid();
  // BarNum is not -1 (a position with exactly one of bar and position -1 is also reported).
  bool IsValid() const;
  bool IsStart() const;
  // -1, 0 or 1 by BarNum, then PositionInBar; the beat is not compared.
  int Compare(const tNotePosition& aPosition) const;
  bool IsEqual(const tNotePosition& aPosition) const { return Compare(aPosition) == 0; }
  int32_t AbsolutePosition(int32_t aBarLength) const;
  static int32_t AbsolutePosition(int32_t aBarNum, int32_t aPositionInBar, int32_t aBarLength);
  // True when neither position is valid (the whole score).
  static bool IsFullRange(const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd);
  void ScoreRefSetBeatPosition(int32_t aBarNum, int32_t aBeatInBar, bool aToBeat);
  static int32_t BeatsToNotePosition(int32_t aBeatInBar, int32_t aBeatsInBar, int32_t aBarLength);
  static int32_t ScoreRefBeatToNotePosition(int32_t aBeatInBar, int32_t aBeatLength, int32_t aBarLength);
  static int32_t ScoreRefNoteToBeatPosition(int32_t aPositionInBar, int32_t aBeatLength, bool aToBeat,
                                            int32_t aBarLength);
  QString PrintStr() const;
};

// The note-entry cursor of an editable voice: a note index and whether the cursor stands before
// that note rather than after it. A cursor behind the last note stands before index = count.
struct tInputCursor
{
  int32_t Index = -1;

  tInputCursor() = default;
  tInputCursor(int32_t aIndex, bool aIsBefore, bool aIsBeforeAllowed);

  bool IsValid() const { return Index != -1; }
  bool IsEqual(const tInputCursor& aInputCursor) const;
  bool IsSane(int32_t aCount) const;
  bool GetIsBeforeAllowed() const { return fIsBeforeAllowed; }
  void SetIsBeforeAllowed(bool aValue);
  bool IsBefore() const { return fIsBefore; }
  void SetIsBefore(bool aValue);
  QString PrintStr() const;

private:
  bool fIsBeforeAllowed = false;
  bool fIsBefore = false;
};

struct tNoteArrayItem
{
  int32_t NoteIndex = 0;
  tNote* Note = nullptr;  // not owned

  // Same index, both rests with the same value, type, visibility and percussive flag; two
  // pitched notes are never equal.
  bool IsEqual(const tNoteArrayItem& aNoteArrayItem, bool aOnlyCompareRest) const;
};

// (index in voice, note) pairs kept in ascending index order. The notes are not owned.
struct tNoteArray
{
  std::vector<tNoteArrayItem> NoteArray;

  void Create() { NoteArray.clear(); }
  bool IsEmpty() const { return NoteArray.empty(); }
  int Count() const { return int(NoteArray.size()); }
  int32_t NoteLength() const;
  void AddItem(int32_t aNoteIndex, tNote* aNote);
  void AddItems(const tNoteArray& aNoteArray);
  tNoteArrayItem GetItem(int aIndex) const;
  tNote* GetNote(int aIndex) const;
  int IndexOfItem(const tNote* aNote) const;
  bool HasItem(const tNote* aNote) const { return IndexOfItem(aNote) >= 0; }
  void RemoveItem(int aIndex);
  // Frees the notes of all items; the items are left without notes, so empty the array (Create)
  // before using it again.
  void FreeItems();
  // Stable sort by ascending NoteIndex.
  void Sort();
  bool IsEqual(const tNoteArray& aNoteArray, bool aOnlyCompareRest) const;
};

// ---------------------------------------------------------------------------------------------
// Links

class tNoteLink
{
public:
  tNoteLink(tNote* aOwnerNote, tNoteLinkType aLinkType, tNoteLinkMode aLinkMode, tNote* aLinkedNote,
            tNotationPlacement aPlacement);

  // Index of the linked note in the voice as stored: 0 or more absolute; -1 the adjacent note
  // (or, after a read, a relative -d: d notes back); -2 no tie; -4 an imported tie start whose
  // end is not known yet.
  int32_t NoteIndex = -1;
  // The note-destroyed argument last given when a tie stop was pointed at a note.
  bool NoteDestroyed = false;

  // Copies type, mode, placement and stored index (not the linked note, not the extra data).
  void Assign(const tNoteLink& aSource);
  void SetXmlImportValues(int32_t aNumber, tNotationPlacement aPlacement);
  void SetLinkMode(tNoteLinkMode aLinkMode, tNote* aLinkNote);
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData);
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const;
  QString PrintStr() const;

  tNoteLinkType LinkType() const { return fLinkType; }
  tNoteLinkMode LinkMode() const { return fLinkMode; }
  tNotationPlacement Placement() const { return fPlacement; }
  int32_t XmlImportNumber() const { return fXmlImportNumber; }
  tNote* OwnerNote() const { return fOwnerNote; }
  tNote* Note() const { return fLinkedNote; }
  void SetNote(tNote* aNote) { fLinkedNote = aNote; }
  int32_t Data() const { return fData; }
  void SetData(int32_t aData) { fData = aData; }

  // Extra-data size class of a link type in the current stream form (1 for beams).
  static int ExtraDataClass(tNoteLinkType aLinkType);

private:
  tNoteLinkType fLinkType;
  tNoteLinkMode fLinkMode;
  tNotationPlacement fPlacement;
  tNote* fOwnerNote;
  tNote* fLinkedNote;
  int32_t fXmlImportNumber = 0;
  int32_t fData = 0;
};

// A note's links; owns them. A tie from A to B is A's (tstTie, tsmStart, B) together with B's
// (tstTie, tsmStop, A).
class tNoteLinkList
{
public:
  explicit tNoteLinkList(tNote* aOwnerNote) : fOwnerNote(aOwnerNote) {}
  tNoteLinkList(const tNoteLinkList&) = delete;
  tNoteLinkList& operator=(const tNoteLinkList&) = delete;

  int Count() const { return int(fItems.size()); }
  tNoteLink* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  tNoteLink* operator[](int aIndex) const { return Items(aIndex); }
  tNote* OwnerNote() const { return fOwnerNote; }
  void Delete(int aIndex);
  void Clear() { fItems.clear(); }

  tNoteLink* CreateAddItem(tNoteLinkType aLinkType, tNoteLinkMode aLinkMode, tNote* aLinkedNote,
                           tNotationPlacement aPlacement);
  tNoteLink* CreateAddStopItem(tNoteLinkType aLinkType, int32_t aNoteIndex);
  tNoteLink* CreateAddMatchingStartItem(const tNoteLink& aStopLink, int32_t aNoteIndex);
  static void CreateNoteLinkPairs(tNote* aStartLinkedNote, tNote* aStopLinkedNote, tNoteLinkType aLinkType,
                                  tNotationPlacement aPlacement);
  tNoteLink* GetNoteLinkItem(tNoteLinkType aLinkType, tNoteLinkMode aLinkMode, bool aAllowCreate);
  tNoteLink* TiedPrev(bool aAllowCreate)
  {
    return GetNoteLinkItem(tNoteLinkType::tstTie, tNoteLinkMode::tsmStop, aAllowCreate);
  }
  tNoteLink* TiedNext(bool aAllowCreate)
  {
    return GetNoteLinkItem(tNoteLinkType::tstTie, tNoteLinkMode::tsmStart, aAllowCreate);
  }
  tNote* TiedPrevNote() const;
  tNote* TiedNextNote() const;
  void SetTiedNotePrev(tNote* aLinkedNote, bool aUpdateTied, bool aNoteDestroyed);
  void SetTiedNoteNext(tNote* aLinkedNote, bool aUpdateTied, bool aNoteDestroyed);
  int32_t GetTiedNotePrevIndex() const;
  void SetTiedNotePrevIndex(int32_t aValue);
  void SetXmlTieStartMark();
  bool HasXmlTiesStartMark() const;
  bool HasSlurs() const;
  int CountTypes(tNoteLinkTypes aLinkTypes, bool aStopOnly) const;
  void ClearLinkPrev(tNoteLinkType aLinkType, bool aFollowLink);
  void ClearLinkNext(tNoteLinkType aLinkType, bool aFollowLink);
  int RemoveLinksToNote(const tNote* aNote);
  void ClearLinks();
  void UpdateNoteIndexes();
  bool UpdateNoteLinkedItem(tNoteLinkType aLinkType, tNoteLinkMode aLinkMode, const tNote* aCurLinkedNote,
                            tNote* aNewLinkedNote);
  std::vector<tNote*> GetLinkedNoteArray(tNoteLinkType aLinkType) const;
  void Assign(const tNoteLinkList& aSourceList);
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData);
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion, tNoteLinkTypes aLinkTypes) const;

private:
  const tNoteLink* FindLink(tNoteLinkType aLinkType, tNoteLinkMode aLinkMode) const;
  void RemoveLink(const tNoteLink* aLink);

  tNote* fOwnerNote;
  std::vector<std::unique_ptr<tNoteLink>> fItems;
};

// ---------------------------------------------------------------------------------------------
// Articulation marks

struct tNoteArticulationType
{
  tNoteMarkType MarkType = tNoteMarkType::natNone;
  tNoteFermataType FermataType = tNoteFermataType::nftNone;
  tNoteTechnicalType TechnicalType = tNoteTechnicalType::nttNone;
  friend bool operator==(const tNoteArticulationType&, const tNoteArticulationType&) = default;
};

class tNoteArticulationMark
{
public:
  tNoteArticulationMark() = default;
  tNoteArticulationMark(const QString& aName, const QString& aOptionalName, const QString& aOptionalType,
                        const QString& aOptionalData, tNotationPlacement aPlacement, int32_t aOffsetX,
                        int32_t aOffsetY);

  QString Name;
  tNoteArticulationType ArticulationType;
  QString OptionalName;
  QString OptionalType;
  QString OptionalData;
  tNotationPlacement Placement = tNotationPlacement::npNone;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;

  // Works the types out from the names.
  void SetArticulationType();
  QString GetArticulationTypeNameStr() const;
  void Assign(const tNoteArticulationMark& aSource);
  bool HasSoundDynamics() const;
  float SoundDynamicsPercent() const;
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData);
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const;
  QString PrintStr() const;
};

class tNoteArticulationList
{
public:
  tNoteArticulationList() = default;
  tNoteArticulationList(const tNoteArticulationList&) = delete;
  tNoteArticulationList& operator=(const tNoteArticulationList&) = delete;

  int Count() const { return int(fItems.size()); }
  tNoteArticulationMark* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  tNoteArticulationMark* operator[](int aIndex) const { return Items(aIndex); }
  void Add(std::unique_ptr<tNoteArticulationMark> aMark) { fItems.push_back(std::move(aMark)); }
  void Clear() { fItems.clear(); }

  void Assign(const tNoteArticulationList* aSourceList);
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData);
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const;

private:
  std::vector<std::unique_ptr<tNoteArticulationMark>> fItems;
};

// ---------------------------------------------------------------------------------------------
// Notes

// The pitch interface of a note.
class INote
{
public:
  virtual ~INote() = default;
  virtual int GetTone() const = 0;
  virtual void SetTone(int aValue) = 0;
  virtual int GetNotationMidiTone() const = 0;
  virtual int GetOnString() const = 0;
  virtual void SetOnString(int aValue) = 0;
};

class tNote : public INote
{
public:
  tNote();
  // A note with the defaults; both accidentals take aAccidental as raw code; then the tone, the
  // string and the evaluation are set.
  tNote(int aTone, int8_t aAccidental, int aString, tNoteEvaluation aEvaluation);
  // A note with the defaults, then Assign(aNote).
  static std::unique_ptr<tNote> CreateFrom(const tNote& aNote);
  ~tNote() override;
  tNote(const tNote&) = delete;
  tNote& operator=(const tNote&) = delete;

  // Liveness: true while aNote points at a note that has not been destroyed. Defined for any
  // pointer value, so holders of plain note references may ask it about a freed note.
  static bool IsSaneNote(const tNote* aNote);
  bool IsSane() const { return IsSaneNote(this); }

  // Copies another note (the rules of what is copied are in the implementation).
  virtual void Assign(const tNote& aNote);

  // ---- pitch ----
  // -1 for a rest or a percussive note, else the stored tone.
  int GetTone() const override;
  // A negative value stores -1 (no tone); -2 also marks the note percussive.
  void SetTone(int aValue) override;
  int Tone() const { return GetTone(); }
  int8_t StoredTone() const { return fTone; }
  int GetNotationMidiTone() const override;
  int NotationMidiTone() const { return GetNotationMidiTone(); }
  int GetOnString() const override;
  void SetOnString(int aValue) override;
  int OnString() const { return GetOnString(); }
  tAccidental& AbsoluteAccidental();
  void SetAbsoluteAccidental(const tAccidental& aAccidental) { fAbsoluteAccidental.Assign(aAccidental); }
  tAccidental& DrawnAccidental();
  void SetDrawnAccidental(const tAccidental& aAccidental) { fDrawnAccidental.Assign(aAccidental); }
  tAccidental& ChordBassAccidental() { return AbsoluteAccidental(); }
  void SetChordBassAccidental(const tAccidental& aAccidental) { SetAbsoluteAccidental(aAccidental); }
  void CalculateDrawnAccidental(int aCurrentAccidental, bool aSuppress);
  void SetSimplePitchNote(const tSimplePitchNote& aSimplePitchNote);
  tBasicNote AsBasicNote() const;
  void SetAsBasicNote(const tBasicNote& aValue);
  tBasicNoteV5 AsBasicNoteV5() const;
  void SetAsBasicNoteV5(const tBasicNoteV5& aValue);
  int8_t ScaleDegree() const { return fScaleDegree; }
  void SetScaleDegree(int8_t aValue) { fScaleDegree = aValue; }
  int8_t Definedstep() const { return fDefinedstep; }
  void SetDefinedstep(int8_t aValue) { fDefinedstep = aValue; }
  bool IsPercussive() const { return fPercussive; }
  void SetPercussive(bool aValue) { fPercussive = aValue; }

  // ---- rhythm ----
  void SetRhythmProperties(tNoteValue aNoteValue, tNoteType aNoteType, bool aRest);
  tNoteValue NoteValue() const { return fNoteValue; }
  void SetNoteValue(tNoteValue aValue) { fNoteValue = aValue; }
  tNoteType NoteType() const { return fNoteType; }
  void SetNoteType(tNoteType aValue) { fNoteType = aValue; }
  tNoteValueEx NoteValueEx() const { return fNoteValueEx; }
  void SetNoteValueEx(tNoteValueEx aValue) { fNoteValueEx = aValue; }
  tNoteTypeEx NoteTypeEx() const { return fNoteTypeEx; }
  void SetNoteTypeEx(tNoteTypeEx aValue) { fNoteTypeEx = aValue; }
  bool IsRest() const { return fRest; }
  void SetRest(bool aValue) { fRest = aValue; }
  bool Grace() const { return fGrace; }
  void SetGrace(bool aValue) { fGrace = aValue; }
  tNoteHeadStyle HeadStyle() const;
  // The stored head style, nsNotSet included (HeadStyle() reads nsNotSet as nsNormal).
  tNoteHeadStyle RawHeadStyle() const { return fHeadStyle; }
  void SetHeadStyle(tNoteHeadStyle aValue) { fHeadStyle = aValue; }
  int32_t Length() const;
  int32_t LengthEx() const;
  int32_t LengthCombined() const;
  static int32_t GetLengthTicks(tNoteType aNoteType, tNoteValue aNoteValue);
  static int32_t GetLengthCombined(tNoteType aNoteType, tNoteValue aNoteValue);
  int GetTupletLength() const;
  bool GetIsTuplet() const { return GetTupletLength() > 1; }
  bool GetIsTupletFirstNote() const { return GetIsTuplet() && fPosInTuplet == 1; }
  bool GetIsTupletIdenticalType(const tNote& aNote) const;
  int32_t PosInTuplet() const { return fPosInTuplet; }
  void SetPosInTuplet(int32_t aValue);
  bool IsAFullBarRest() const;
  bool IsNoteTypeEx() const;
  int32_t PlayedLength() const;
  int32_t RawPlayedLength() const { return fPlayedLength; }
  void SetPlayedLength(int32_t aValue) { fPlayedLength = aValue; }
  int32_t PlayedOffset() const { return fPlayedOffset; }
  void SetPlayedOffset(int32_t aValue) { fPlayedOffset = aValue; }
  int32_t PlayedPositionTime() const { return fPlayedPositionTime; }
  void SetPlayedPositionTime(int32_t aValue) { fPlayedPositionTime = aValue; }
  double GetDurationAtTempo(double aTempoQPM) const;
  const tNotePosition& Position() const { return fPosition; }
  void SetPosition(const tNotePosition& aValue) { fPosition = aValue; }
  int32_t BarNum() const { return fPosition.BarNum; }
  void SetBarNum(int32_t aValue) { fPosition.BarNum = aValue; }
  int32_t PositionInBar() const { return fPosition.PositionInBar; }
  void SetPositionInBar(int32_t aValue) { fPosition.PositionInBar = aValue; }

  // ---- ties, beams, stems ----
  tNoteLinkList& NoteLinkList() { return fNoteLinkList; }
  const tNoteLinkList& NoteLinkList() const { return fNoteLinkList; }
  tNoteArticulationList& NoteArticulationList() { return fNoteArticulationList; }
  const tNoteArticulationList& NoteArticulationList() const { return fNoteArticulationList; }
  bool IsTiedBackward() const;
  bool IsTiedForward() const;
  bool IsTied() const;
  void ClearTied(bool aNoteDestroyed);
  int32_t BeamLeftCount() const { return fBeamLeftCount; }
  void SetBeamLeftCount(int32_t aValue) { fBeamLeftCount = aValue; }
  int32_t BeamRightCount() const { return fBeamRightCount; }
  void SetBeamRightCount(int32_t aValue) { fBeamRightCount = aValue; }
  bool IsBeamed() const { return fBeamLeftCount > 0 || fBeamRightCount > 0; }
  // Only turning beaming off is supported.
  void SetIsBeamed(bool aValue);
  bool IsBeamable(bool aIncludeRests) const;
  void BeamToPrevNote(tNote* aPrevNote, bool aSplitSubGroup);
  bool HasStem() const;
  tStemDirection StemDirection() const;
  void SetStemDirection(tStemDirection aValue);
  tStemDirection TieDirection() const;

  // ---- chord symbols ----
  tChordQuality ChordQuality() const;
  void SetChordQuality(tChordQuality aValue) { fChordQuality = aValue; }
  bool IsSlashChord() const { return fChordRootTone >= 0; }
  int ChordRootTone() const;
  void SetChordRootTone(int aValue);
  tAccidental& ChordRootAccidental();
  void SetChordRootAccidental(const tAccidental& aAccidental);
  int8_t ChordRootScaleDegree() const;
  void SetChordRootScaleDegree(int8_t aValue) { fChordRootScaleDegree = aValue; }
  int ChordBassTone() const { return fTone; }
  void SetChordBassTone(int aValue);

  // ---- options, evaluation, layout ----
  bool GetOption(tNoteOption aNoteOption) const { return fOptions.Contains(aNoteOption); }
  void SetOption(tNoteOption aOption, bool aNewValue) { fOptions.Set(aOption, aNewValue); }
  tNoteOptions Options() const { return fOptions; }
  void SetOptions(tNoteOptions aValue) { fOptions = aValue; }
  bool IsGrayed() const { return GetOption(tNoteOption::opGrayed); }
  bool IsHovered() const { return GetOption(tNoteOption::opHovered); }
  bool IsGrayedRest() const { return fRest && IsGrayed(); }
  bool IsARestNonTuplet() const { return fRest && !GetIsTuplet(); }
  bool IsGrayedRestNonTuplet() const { return IsGrayedRest() && !GetIsTuplet(); }
  bool Permanent() const;
  bool IsGrayedRestRemovable() const { return IsGrayedRestNonTuplet() && !Permanent(); }
  bool Marked() const { return fMarked; }
  void SetMarked(bool aValue) { fMarked = aValue; }
  tQuestionRelation QuestionRelation() const { return fQuestionRelation; }
  void SetQuestionRelation(tQuestionRelation aValue) { fQuestionRelation = aValue; }
  tNoteEvaluation Evaluation() const { return fEvaluation; }
  void SetEvaluation(tNoteEvaluation aValue) { fEvaluation = aValue; }
  tNoteEvaluation EvaluationOfLength() const { return fEvaluationLength; }
  void SetEvaluationOfLength(tNoteEvaluation aValue) { fEvaluationLength = aValue; }
  int8_t Accentuation() const { return fAccentuation; }
  void SetAccentuation(int8_t aValue) { fAccentuation = aValue; }
  int32_t Alteration() const { return fAlteration; }
  void SetAlteration(int32_t aValue) { fAlteration = aValue; }
  int32_t Timing() const { return fTiming; }
  void SetTiming(int32_t aValue) { fTiming = aValue; }
  tNoteOptions TonicToneOptions() const { return fTonicToneOptions; }
  void SetTonicToneOptions(tNoteOptions aValue) { fTonicToneOptions = aValue; }
  tLastIn LastIn() const { return fLastIn; }
  void SetLastIn(tLastIn aValue) { fLastIn = aValue; }
  bool LastInBlockChord() const { return fLastInBlockChord; }
  void SetLastInBlockChord(bool aValue) { fLastInBlockChord = aValue; }
  int16_t VoiceIndex() const { return fVoiceIndex; }
  void SetVoiceIndex(int16_t aValue) { fVoiceIndex = aValue; }
  int32_t DestStave() const { return fDestStave; }
  void SetDestStave(int32_t aValue) { fDestStave = aValue; }
  int32_t NoteIndex() const { return fNoteIndexInVoice; }
  void SetNoteIndex(int32_t aValue) { fNoteIndexInVoice = aValue; }
  static tQuestionRelation NoteEvalToQuestRelation(tNoteEvaluation aNoteEvaluation);
  static tNoteEvaluation QuestRelationToNoteEval(tQuestionRelation aQuestionRelation);

  int32_t XPos() const { return fXPos; }
  void SetXPos(int32_t aValue) { fXPos = aValue; }
  int32_t YPos() const { return fYPos; }
  void SetYPos(int32_t aValue) { fYPos = aValue; }
  int32_t Width() const { return fWidth; }
  void SetWidth(int32_t aValue) { fWidth = aValue; }
  const tRect& NoteRect() const { return fNoteRect; }
  void SetNoteRect(const tRect& aValue) { fNoteRect = aValue; }
  int32_t NoteRectTop() const { return fNoteRect.Top; }
  int32_t NoteRectBottom() const { return fNoteRect.Bottom; }
  const tRect& ClickRect() const { return fClickRect; }
  void SetClickRect(const tRect& aValue) { fClickRect = aValue; }
  tPoint StemOriginOffset() const { return fStemOriginOffset; }
  void SetStemOriginOffset(tPoint aValue) { fStemOriginOffset = aValue; }
  tPoint StemOrigin() const { return {fXPos + fStemOriginOffset.X, fYPos + fStemOriginOffset.Y}; }
  bool IsOnStaveLine() const { return fIsOnStaveLine; }
  void SetIsOnStaveLine(bool aValue) { fIsOnStaveLine = aValue; }
  float AccidentalOffset() const { return fAccidentalOffset; }
  void SetAccidentalOffset(float aValue) { fAccidentalOffset = aValue; }
  void NoteRectOffset(int32_t aDeltaX, int32_t aDeltaY) { fNoteRect.Offset(aDeltaX, aDeltaY); }
  void ClickRectOffset(int32_t aDeltaX, int32_t aDeltaY) { fClickRect.Offset(aDeltaX, aDeltaY); }
  void OffsetNote(int32_t aDeltaX);
  bool WithinBars(const std::vector<int32_t>& aBarList) const;

  tLabelNote* NoteLabel() const { return fNoteLabel.get(); }
  void SetNoteLabel(const QString& aCaption, tLabelStyle aStyle, tVerticalAlignment aVerticalAlignment,
                    tHorizontalAlignment aHorizontalAlignment);
  void RemoveNoteLabel() { fNoteLabel.reset(); }

  // The 32-bit packing that voices hash.
  uint32_t As32bitBinary() const;
  QString AsDebugStr(bool aRhythmOnly) const { return AsDebugStr(this, aRhythmOnly); }
  // "nil" for nullptr, "X" for a destroyed note.
  static QString AsDebugStr(const tNote* aNote, bool aRhythmOnly);
  static QString AsDebugTone(const tNote* aNote);
  QString PrintNoteTypeStr() const;
  QString PrintNoteTypeExStr() const;

private:
  void InitDefaults();

  int8_t fTone = 0;
  tNoteValue fNoteValue = tNoteValue::nvNotSet;
  tNoteType fNoteType = tNoteType::ntNormal;
  tNoteValueEx fNoteValueEx = tNoteValueEx::nvxNotSet;
  tNoteTypeEx fNoteTypeEx = tNoteTypeEx::ntxNormal;
  bool fRest = false;
  bool fGrace = false;
  tNoteHeadStyle fHeadStyle = tNoteHeadStyle::nsNotSet;
  int32_t fOnString = 1;
  tAccidental fAbsoluteAccidental = tAccidental::CreateRaw(tAccidentalUse::auAbsolute, 0);
  tAccidental fDrawnAccidental = tAccidental::CreateRaw(tAccidentalUse::auDrawn, 0);
  int8_t fDefinedstep = 0;
  int8_t fScaleDegree = -1;
  tStemDirection fStemDirection = tStemDirection::sdNotSet;
  bool fPercussive = false;
  tNoteArticulationList fNoteArticulationList;
  tNoteLinkList fNoteLinkList{this};
  int32_t fNoteIndexInVoice = 0;
  tNoteOptions fOptions{tNoteOption::opVisible};
  int8_t fAccentuation = 0;
  int32_t fWidth = 0;
  tLastIn fLastIn = tLastIn::liNone;
  bool fMarked = false;
  int32_t fPosInTuplet = -1;
  std::unique_ptr<tLabelNote> fNoteLabel;
  tChordQuality fChordQuality = tChordQuality::cqNone;
  int8_t fChordRootTone = -1;
  tAccidental fChordRootAccidental = tAccidental::CreateRaw(tAccidentalUse::auAbsolute, 0);
  int8_t fChordRootScaleDegree = 0;
  bool fLastInBlockChord = false;
  int32_t fPlayedLength = -1;
  int32_t fPlayedOffset = 0;
  tNotePosition fPosition{0, 0, tNotePosition::cNotABeat};
  int32_t fPlayedPositionTime = -1;
  int16_t fVoiceIndex = 0;
  int32_t fDestStave = 0;
  int32_t fXPos = 0;
  int32_t fYPos = 0;
  tRect fNoteRect;
  tRect fClickRect;
  tPoint fStemOriginOffset;
  bool fIsOnStaveLine = false;
  float fAccidentalOffset = 0;
  int32_t fBeamLeftCount = 0;
  int32_t fBeamRightCount = 0;
  tQuestionRelation fQuestionRelation = tQuestionRelation::qrSelected;
  tNoteEvaluation fEvaluation = tNoteEvaluation::neNotEvaluated;
  tNoteEvaluation fEvaluationLength = tNoteEvaluation::neLate;
  int32_t fAlteration = 0;
  int32_t fTiming = std::numeric_limits<int32_t>::max();
  tNoteOptions fTonicToneOptions;
};
