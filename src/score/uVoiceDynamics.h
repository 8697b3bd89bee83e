#pragma once
// Dynamics of one voice: dynamic markings (pp, mf, sfz ...), the qualifying words that go with
// them (più, meno, poco, molto), free text directions, and dynamic changes from a start note to a
// stop note, drawn as a wedge or as a dashed line.
//
// Items are attached to notes twice: by the note's index in its voice and by its position (bar
// and ticks in the bar). The list works out a MIDI velocity for every marking and every change
// (the voice's dynamics item writes them into the notes), keeps its items sorted by note, decides
// which items need a second drawing line, stores itself in the older score stream, and copies a
// bar range of itself together with a range of its voice.
//
// Stored form (little-endian; strings are str16): a list header of the item count (i32) and the
// line count (i32), then per item a 20-byte record (type, placement, line number, start point of
// 17 bytes), the name, and for a marking 6 bytes (sound dynamics f32, flags, qualifying word) or
// for a wedge or a line 24 bytes (change kind, velocity per tick f32, flags, stop point of 17
// bytes, stop-at-bar byte).

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "theory/uExSetupDataV8.h"
#include "theory/uNote.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

// ---------------------------------------------------------------------------------------------
// Enumerations (ordinals are stored codes)

enum class tDynamicsType : uint8_t { dtNone, dtMarking, dtWedge, dtWords, dtLine, dtOtherMarking };
KV_ENUM_LAST(tDynamicsType, dtOtherMarking)

// 1 to 15 form the loudness scale changes step along; 16 to 30 are accents without a velocity of
// their own; dmN is niente.
enum class tDynamicsMarking : uint8_t {
  dmNone,
  dmPPPPPP,
  dmPPPPP,
  dmPPPP,
  dmPPP,
  dmPP,
  dmP,
  dmMP,
  dmM,
  dmMF,
  dmF,
  dmFF,
  dmFFF,
  dmFFFF,
  dmFFFFF,
  dmFFFFFF,
  dmFP,
  dmPF,
  dmS,
  dmZ,
  dmSF,
  dmSFZ,
  dmSFF,
  dmSFFZ,
  dmSFP,
  dmSFZP,
  dmSFPP,
  dmR,
  dmRF,
  dmRFZ,
  dmFZ,
  dmN
};
KV_ENUM_LAST(tDynamicsMarking, dmN)

enum class tDynamicsOtherMarking : uint8_t { domNone, domPiu, domMeno, domPoco, domMolto };
KV_ENUM_LAST(tDynamicsOtherMarking, domMolto)

enum class tDynamicsChange : uint8_t {
  dcNone,
  dcCrescendo,
  dcDecrescendo,
  dcDiminuendo,
  dcNonCrescendo,
  dcNonDiminuendo
};
KV_ENUM_LAST(tDynamicsChange, dcNonDiminuendo)

// Where one end of a change lies relative to a copied bar range.
enum class tDynamicsAssignRangeCondition : uint8_t {
  darcNotSet,
  darcBelow,
  darcSABS,
  darcInBarS,
  darcInside,
  darcInBarE,
  darcSABE,
  darcAbove
};
KV_ENUM_LAST(tDynamicsAssignRangeCondition, darcAbove)

enum class tDynamicsAssignRangeConditionType : uint8_t { dactCP, dactCPS };
KV_ENUM_LAST(tDynamicsAssignRangeConditionType, dactCPS)

using tDynamicsAssignRangeConditions = tEnumArray<tDynamicsAssignRangeConditionType, tDynamicsAssignRangeCondition>;

enum class tDynamicsAssignRangeActionType : uint8_t { daatAEP, daatAEPS, daatAEG, daatAPP, daatAPPS };
KV_ENUM_LAST(tDynamicsAssignRangeActionType, daatAPPS)

enum class tDynamicsAssignRangeCase : uint8_t {
  dacNotSet,
  dacBelow,
  dacBelowStopAtStartBar,
  dacBelowInBarBefore,
  dacBelowInside,
  dacBelowInBarAfter,
  dacBelowStopAtEndBar,
  dacBelowAbove,
  dacInBarBefore,
  dacInBarBeforeInside,
  dacInBarBeforeInBarAfter,
  dacInBarBeforeStopAtEndBar,
  dacInBarBeforeAbove,
  dacInside,
  dacInsideInBarAfter,
  dacInsideStopAtEndBar,
  dacInsideAbove,
  dacInBarAfter,
  dacInBarAfterStopAtEndBar,
  dacInBarAfterAbove,
  dacAbove
};
KV_ENUM_LAST(tDynamicsAssignRangeCase, dacAbove)

// Names used in reports: "", "mark", "wedge", "words", "line", "other".
QString DynamicsTypeName(tDynamicsType aType);
// The marking's name ("pp", "sfz" ...); empty for dmNone and for a code outside the table.
QString DynamicsMarkingName(tDynamicsMarking aMarking);
// The velocity a marking gives on its own; 0 for the accents, dmNone and codes outside the table.
int32_t DynamicsMarkingVelocity(tDynamicsMarking aMarking);
// The first marking whose name equals aName exactly; dmNone when none does.
tDynamicsMarking DynamicsMarkingFromName(const QString& aName);
// "più ", "meno ", "poco ", "molto " (each ends in a blank); empty for domNone.
QString DynamicsOtherMarkingName(tDynamicsOtherMarking aValue);
tDynamicsOtherMarking DynamicsOtherMarkingFromName(const QString& aName);
// By the first prefix that matches: "cres", "decres", "dim", "non-cres", "non-dim".
tDynamicsChange DynamicsChangeFromName(const QString& aName);
// npBelow or npAbove for a text that begins with "below" or "above"; npNone otherwise.
tNotationPlacement NotationPlacementFromStr(const QString& aPlacement);
// The case name without its prefix ("NotSet", "Below", ... "Above").
QString DynamicsAssignRangeCaseName(tDynamicsAssignRangeCase aCase);

// ---------------------------------------------------------------------------------------------

// Where an item starts or, for a change, stops.
struct tDynamicsPoint
{
  int32_t NoteIndex = -1;
  tNotePosition Position;  // the beat in the bar is neither set nor stored
  tDynamicsMarking DM = tDynamicsMarking::dmNone;
  int32_t Velocity = -1;  // -1: not worked out yet
  int32_t fXPos = 0;
  bool HasMarkeringIncluded = false;  // a stop that coincides with a marking of its value

  // Note index, bar and position -1, no marking, velocity -1, x 0, nothing included; the beat in
  // the bar is left alone.
  void Clear();
  bool IsValid() const { return NoteIndex >= 0 && Position.BarNum >= 0 && Position.PositionInBar >= 0; }
  bool HasMarking() const { return DM != tDynamicsMarking::dmNone; }
  void SetXPos(int32_t aValue) { fXPos = aValue; }
  void Copy(const tDynamicsPoint& aSource) { *this = aSource; }
  void UpdateDynamics(tDynamicsMarking aDM, int32_t aVelocity);
  // The marking with its own velocity.
  void UpdateDynamics(tDynamicsMarking aDM);
  // bar x bar length + position in bar; -1 when bar or position is negative.
  int32_t AbsoluteTick(int32_t aBarLength) const;

  tDynamicsPointFileV8 GetAsPointFileV8() const;
  void SetAsPointFileV8(const tDynamicsPointFileV8& aPoint);
};

// ---------------------------------------------------------------------------------------------
// Items

class tVoiceDynamics
{
public:
  // The base uses the name, the placement text and the note index; the subclasses read the rest.
  tVoiceDynamics(const QString& aName, const QString& aPlacement, int32_t aIndex, int32_t aNumber, bool aOption);
  virtual ~tVoiceDynamics() = default;
  tVoiceDynamics(const tVoiceDynamics&) = delete;
  tVoiceDynamics& operator=(const tVoiceDynamics&) = delete;

  // An item of the class of aType made with these arguments; nullptr for dtNone and unknown codes.
  static std::unique_ptr<tVoiceDynamics> Create(tDynamicsType aType, const QString& aName, const QString& aPlacement,
                                                int32_t aIndex, int32_t aNumber, bool aOption);
  // An empty item of this object's own class (empty name and placement, index and number -1).
  virtual std::unique_ptr<tVoiceDynamics> CreateSameClass() const;

  // DT, Name, Placement, Number, Grayed and Point.
  virtual void Assign(const tVoiceDynamics& aSource);
  virtual bool HasSoundVelocity(bool aVelocityValid) const;
  // True when every byte of the item was read; raises eUnsupportedFeature for codes out of range.
  [[nodiscard]] virtual bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion);
  // The bytes written.
  virtual int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const;

  int GetLineNum() const { return Number; }
  QString ClassName() const;

  tDynamicsType DT = tDynamicsType::dtNone;
  QString Name;
  tNotationPlacement Placement = tNotationPlacement::npNone;
  uint8_t Number = 0;   // the drawing line, 0 or 1
  bool Grayed = false;  // outside the range of a range copy
  tDynamicsPoint Point;

protected:
  // The 20-byte record and the name. aComplete is False when a byte was missing.
  void ReadBase(QIODevice& aStream, bool& aComplete);
  int WriteBase(QIODevice& aStream) const;
};

class tVoiceDynamicsMarking : public tVoiceDynamics
{
public:
  // The marking named aName; aOption: it came from free "other-dynamics" text.
  tVoiceDynamicsMarking(const QString& aName, const QString& aPlacement, int32_t aIndex, int32_t aNumber, bool aOption);

  std::unique_ptr<tVoiceDynamics> CreateSameClass() const override;
  void Assign(const tVoiceDynamics& aSource) override;
  bool HasSoundVelocity(bool aVelocityValid) const override;
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion) override;
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const override;

  // Stores the score's sound-dynamics percentage and works out the velocity: a percentage of
  // velocity 90 (10 to 127) when above 0, else the marking's own velocity.
  void SetSoundDynamics(int32_t aIndex, float aSoundDynamics);
  // SetSoundDynamics with the stored value, only while the velocity is not worked out.
  void UpdateSoundDynamics();
  QString GetOtherDynamicsName() const { return DynamicsOtherMarkingName(DOM); }

  float SoundDynamics = 0;
  bool OtherDynamics = false;
  tDynamicsOtherMarking DOM = tDynamicsOtherMarking::domNone;
};

class tVoiceDynamicsOtherMarking : public tVoiceDynamics
{
public:
  tVoiceDynamicsOtherMarking(const QString& aName, const QString& aPlacement, int32_t aIndex, int32_t aNumber,
                             bool aOption);
  std::unique_ptr<tVoiceDynamics> CreateSameClass() const override;

  tDynamicsOtherMarking DOM = tDynamicsOtherMarking::domNone;  // neither copied nor stored
};

class tVoiceDynamicsWords : public tVoiceDynamics
{
public:
  tVoiceDynamicsWords(const QString& aName, const QString& aPlacement, int32_t aIndex, int32_t aNumber, bool aOption);
  std::unique_ptr<tVoiceDynamics> CreateSameClass() const override;
};

class tVoiceDynamicsChange : public tVoiceDynamics
{
public:
  // aNumber pairs the start with its stop while a file is imported.
  tVoiceDynamicsChange(const QString& aName, const QString& aPlacement, int32_t aIndex, int32_t aNumber, bool aOption);

  void Assign(const tVoiceDynamics& aSource) override;
  bool HasSoundVelocity(bool aVelocityValid) const override;
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion) override;
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const override;

  // Closes the change at note aIndex; inconsistencies are reported and the values stored.
  void Stop(int32_t aIndex, int32_t aNumber, int32_t aBarNum);
  // aStopBarNum -1 keeps StopBarNum; StopAtBar := StopBarNum < aBarNum.
  void UpdateStopAtBar(int32_t aBarNum, int32_t aStopBarNum);
  bool IsCrescendo() const { return DC == tDynamicsChange::dcCrescendo; }
  bool IsDiminuendo() const { return DC == tDynamicsChange::dcDecrescendo || DC == tDynamicsChange::dcDiminuendo; }
  bool IsNonCrescendo() const
  {
    return DC == tDynamicsChange::dcNonCrescendo || DC == tDynamicsChange::dcNonDiminuendo;
  }
  double SoundDynamicsPercent() const;
  // VelocityCoef from the two points' velocities and ticks.
  void UpdateSoundDynamics(int32_t aBarLength);

  tDynamicsChange DC = tDynamicsChange::dcNone;
  int32_t NumberId = -1;
  float VelocityCoef = 0;  // velocity change per tick
  tDynamicsPoint PointStop;
  int32_t StopBarNum = -1;
  bool StopAtBar = false;  // ends at the bar line after its stop bar

protected:
  // The flag bits of this class in the stored flags byte.
  virtual uint8_t FlagBits() const { return 0; }
  virtual void SetFlagBits(uint8_t /*aFlags*/) {}
};

class tVoiceDynamicsWedge : public tVoiceDynamicsChange
{
public:
  // aOption with a crescendo: the wedge grows from niente.
  tVoiceDynamicsWedge(const QString& aName, const QString& aPlacement, int32_t aIndex, int32_t aNumber, bool aOption);
  std::unique_ptr<tVoiceDynamics> CreateSameClass() const override;
  void Assign(const tVoiceDynamics& aSource) override;

  using tVoiceDynamicsChange::Stop;
  // aNiente with a diminuendo: the wedge fades to niente.
  void Stop(int32_t aIndex, int32_t aNumber, int32_t aBarNum, bool aNiente);

  bool Niente = false;

protected:
  uint8_t FlagBits() const override { return Niente ? 0x02 : 0; }
  void SetFlagBits(uint8_t aFlags) override { Niente = (aFlags & 0x02) != 0; }
};

class tVoiceDynamicsLine : public tVoiceDynamicsChange
{
public:
  tVoiceDynamicsLine(const QString& aName, const QString& aPlacement, int32_t aIndex, int32_t aNumber, bool aOption);
  std::unique_ptr<tVoiceDynamics> CreateSameClass() const override;
  void Assign(const tVoiceDynamics& aSource) override;

  bool Dashed = false;

protected:
  uint8_t FlagBits() const override { return Dashed ? 0x04 : 0; }
  void SetFlagBits(uint8_t aFlags) override { Dashed = (aFlags & 0x04) != 0; }
};

// ---------------------------------------------------------------------------------------------
// Range copy

struct tDynamicsAssignRangeNotePositions
{
  tNotePosition P;   // the change's start
  tNotePosition PS;  // its stop
  tNotePosition SB;  // first tick of the range's first bar
  tNotePosition SP;  // range start
  tNotePosition EP;  // range end
  tNotePosition EB;  // first tick after the range's last bar
  bool SAB = false;  // the change stops at a bar line
  bool EPF = false;  // the range ends at a bar line

  QString PrintStr() const;
};

// ---------------------------------------------------------------------------------------------

class tVoiceDynamicsList
{
public:
  tVoiceDynamicsList() = default;
  tVoiceDynamicsList(const tVoiceDynamicsList&) = delete;
  tVoiceDynamicsList& operator=(const tVoiceDynamicsList&) = delete;

  int Count() const { return int(fItems.size()); }
  tVoiceDynamics* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  tVoiceDynamics* operator[](int aIndex) const { return Items(aIndex); }
  int IndexOf(const tVoiceDynamics* aItem) const;

  // Appends the item (owned from now on) and returns it.
  tVoiceDynamics* AddDynamics(std::unique_ptr<tVoiceDynamics> aVoiceDynamics);
  // Removes and frees the item at aIndex (nothing outside the list).
  void Delete(int aIndex);
  // Removes and frees aItem; its former index, -1 when it is not in the list.
  int Remove(const tVoiceDynamics* aItem);
  void Clear() { fItems.clear(); }

  // 0 for an empty list; otherwise the line count, raised to 1 (and kept) when it is 0.
  int32_t GetLines();
  int32_t Lines() const { return fLines; }
  void UpdateLines();
  // By start note index (stable); at one start note the changes are ordered by their stop note
  // among the places the changes hold, and the other items keep their places.
  void Sort();

  tVoiceDynamicsMarking* GetLastDynamicsMarking(int32_t aNoteIndex) const;
  tVoiceDynamicsOtherMarking* GetLastDynamicsOtherMarking(int32_t aNoteIndex) const;
  tVoiceDynamicsWords* GetLastDynamicsWords(int32_t aNoteIndex) const;
  tVoiceDynamicsWedge* GetLastDynamicsWedge(int32_t aNumber) const;
  tVoiceDynamicsLine* GetLastDynamicsLine(int32_t aNumber) const;
  tVoiceDynamics* GetPrevSoundVelocityItem(int aStartIndex, bool aVelocityValid) const;
  tVoiceDynamics* GetNextSoundVelocityItem(int aStartIndex, bool aVelocityValid) const;
  tVoiceDynamicsWords* GetPrevDynamicsWords(int aStartIndex, int32_t aNoteIndex) const;

  // Velocities of every marking first, then of every change in list order, so that a change
  // ending at a marking ends at that marking's velocity.
  void UpdateSoundDynamics(int32_t aBarLength);
  void UpdateSoundDynamicsChange(int aIndex, int32_t aBarLength);
  // The markings printed at both ends of every change (velocities are not touched).
  void UpdateDynamicsChangeMarkers();
  void UpdateDynamicsChangeMarker(int aIndex);
  void UpdateDynamicsChangeStopMarkerIncluded(tDynamicsPoint& aPointStop, int aIndex);

  // Both only for vlv80in60: ReadStream answers False and WriteStream writes nothing otherwise.
  // ReadStream is True when the header and every item were read; it stops at the first item
  // that fails (the items read so far stay) and raises eUnsupportedFeature for a type code
  // above the known ones.
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion);
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const;

  // A copy of every item of the source (nothing for nullptr), the line count, sorted.
  void Assign(const tVoiceDynamicsList* aSourceList);

  // ---- range copy ----
  void AssignRange(const tVoiceDynamicsList* aSourceList, const tNotePosition& aPositionStart,
                   const tNotePosition& aPositionEnd, int32_t aBarLength, tAssignMode aAssignMode);
  bool GetItemsInRange(const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd, int& aFirstItemInBar,
                       int& aLastItemInBar, int& aFirstItemInRange, int& aLastItemInRange) const;
  static tDynamicsAssignRangeNotePositions SetAssignRangeNotePositions(const tVoiceDynamicsChange& aChange,
                                                                       const tNotePosition& aPositionStart,
                                                                       const tNotePosition& aPositionEnd,
                                                                       int32_t aBarLength);
  static tDynamicsAssignRangeCondition
  SetAssignRangeDynamicsCondition(const tDynamicsAssignRangeNotePositions& aDacPositions,
                                  tDynamicsAssignRangeConditionType aType);
  static tDynamicsAssignRangeConditions
  SetAssignRangeDynamicsConditions(const tDynamicsAssignRangeNotePositions& aDacPositions);
  static bool AssignRangeDynamicsConditionsIsEqual(tDynamicsAssignRangeCase aDac,
                                                   const tDynamicsAssignRangeConditions& aDacConditions);
  static tDynamicsAssignRangeCase AssignRangeDynamicsCase(const tDynamicsAssignRangeNotePositions& aDacPositions);
  static bool AssignRangeDynamicsActionAssignMode(tDynamicsAssignRangeActionType aType, tAssignMode aAssignMode);
  // One action on the copy aChange; True when it did something.
  static bool DoAssignRangeDynamicsAction(tVoiceDynamicsChange& aChange, tDynamicsAssignRangeCase aDac,
                                          const tDynamicsAssignRangeNotePositions& aDacPositions,
                                          tDynamicsAssignRangeActionType aType);
  // A copy of aChange with the mode's actions, added when any action applied.
  bool DoAssignRangeDynamicsActions(const tVoiceDynamicsChange& aChange, tDynamicsAssignRangeCase aDac,
                                    const tDynamicsAssignRangeNotePositions& aDacPositions, tAssignMode aAssignMode);
  bool AssignRangeDynamicsMarking(const tVoiceDynamics& aDynamics, int aIndex, const tNotePosition& aPositionStart,
                                  int aFirstItemInRange, int aLastItemInRange, tAssignMode aAssignMode);
  bool AssignRangeDynamicsChange(const tVoiceDynamicsChange& aChange, int32_t aBarLength,
                                 const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd,
                                 tAssignMode aAssignMode);
  static void SetAssignRangeCase(tDynamicsAssignRangeCase& aDac, tDynamicsAssignRangeCase aValue);

private:
  std::vector<std::unique_ptr<tVoiceDynamics>> fItems;
  int32_t fLines = 0;
};
