/*
 * Holds the score's voice dynamics: the name and velocity tables for markings, wedges, words and
 * lines, their item classes, and an owning list that orders them, assigns display lines, fills in
 * playback velocities and reads and writes them as little-endian records. Each item keeps a start
 * tDynamicsPoint. Change items (wedges and lines) also keep a stop point and a velocity slope. The
 * list owns its items through unique_ptr, and most of its passes look items up by list index. The
 * velocity passes rely on the list being sorted first, because they search for neighbours by
 * index. Markings are resolved before changes, because a change takes its end velocities from the
 * markings around it.
 */
#include "score/uVoiceDynamics.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One entry of cMarkings. A Velocity of 0 means the marking has no loudness of its own.
struct tMarkingRow
{
  const char* Name;
  int32_t Velocity;
};

// Indexed by the ordinal of tDynamicsMarking: lookups use Ord(marking) and DynamicsMarkingFromName
// casts the index back, so the row order must match the enum. Example: "mf" sits at index 9 with
// velocity 75. The crescendo and diminuendo stepping treats indices 1 to 15 as an ordered loudness
// scale.
constexpr std::array<tMarkingRow, 32> cMarkings{{
    {"", 0},        {"pppppp", 10},  {"ppppp", 10}, {"pppp", 10}, {"ppp", 23}, {"pp", 36},   {"p", 49},
    {"mp", 62},     {"m", 70},       {"mf", 75},    {"f", 88},    {"ff", 101}, {"fff", 114}, {"ffff", 127},
    {"fffff", 127}, {"ffffff", 127}, {"fp", 0},     {"pf", 0},    {"s", 0},    {"z", 0},     {"sf", 0},
    {"sfz", 0},     {"sff", 0},      {"sffz", 0},   {"sfp", 0},   {"sfzp", 0}, {"sfpp", 0},  {"r", 0},
    {"rf", 0},      {"rfz", 0},      {"fz", 0},     {"n", 10},
}};

// Indexed by the ordinal of tDynamicsOtherMarking. Each name carries its trailing space, so a name
// lookup has to include that space too.
constexpr std::array<const char*, 5> cOtherMarkings{"", "più ", "meno ", "poco ", "molto "};

constexpr std::array<const char*, 6> cTypeNames{"", "mark", "wedge", "words", "line", "other"};

// The highest type byte that a stream may hold; larger values are rejected as unsupported.
constexpr int cMaxDynamicsType = 5;
// Size of the base record: three header bytes followed by the 17-byte point.
constexpr int cRecordSize = 20;

// Orders positions by bar first, then by position within the bar, and returns -1, 0 or 1.
int ComparePositions(const tNotePosition& a, const tNotePosition& b)
{
  if (a.BarNum != b.BarNum)
    return a.BarNum < b.BarNum ? -1 : 1;
  if (a.PositionInBar != b.PositionInBar)
    return a.PositionInBar < b.PositionInBar ? -1 : 1;
  return 0;
}

// Little-endian readers of a record held in memory.
int32_t GetInt32(const uint8_t* aBytes)
{
  // Assembles the value with byte 0 as the lowest byte, so the result does not depend on the
  // host's byte order.
  uint32_t v =
      uint32_t(aBytes[0]) | (uint32_t(aBytes[1]) << 8) | (uint32_t(aBytes[2]) << 16) | (uint32_t(aBytes[3]) << 24);
  return int32_t(v);
}

float GetSingle(const uint8_t* aBytes)
{
  // Reinterprets the four stored bytes as an IEEE float bit pattern; memcpy avoids aliasing
  // problems.
  uint32_t v = uint32_t(GetInt32(aBytes));
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

// Unpacks the packed 17-byte point: three int32 fields at offsets 0, 4 and 8, the marking byte at
// 12, and the velocity at the unaligned offset 13.
tDynamicsPointFileV8 GetPointFile(const uint8_t* aBytes)
{
  tDynamicsPointFileV8 p;
  p._NoteIndex = GetInt32(aBytes);
  p._BarNum = GetInt32(aBytes + 4);
  p._PositionInBar = GetInt32(aBytes + 8);
  p._DM = aBytes[12];
  p._Velocity = GetInt32(aBytes + 13);
  return p;
}

// Reads up to aCount bytes into a zero-filled buffer; True when all of them came.
bool ReadRecord(QIODevice& aStream, uint8_t* aBuffer, int aCount)
{
  // The buffer is zeroed first, so after a short read the missing tail holds zeros and callers can
  // still parse and validate it.
  std::memset(aBuffer, 0, size_t(aCount));
  const qint64 got = aStream.read(reinterpret_cast<char*>(aBuffer), aCount);
  return got == aCount;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names and tables

QString DynamicsTypeName(tDynamicsType aType)
{
  // Falls back to an empty string when the ordinal lies beyond the table.
  const int i = Ord(aType);
  return i < int(cTypeNames.size()) ? QString::fromUtf8(cTypeNames[size_t(i)]) : QString();
}

QString DynamicsMarkingName(tDynamicsMarking aMarking)
{
  const int i = Ord(aMarking);
  return i < int(cMarkings.size()) ? QString::fromUtf8(cMarkings[size_t(i)].Name) : QString();
}

// Returns 0 when the ordinal lies beyond the table. Example: dmF maps to 88.
int32_t DynamicsMarkingVelocity(tDynamicsMarking aMarking)
{
  const int i = Ord(aMarking);
  return i < int(cMarkings.size()) ? cMarkings[size_t(i)].Velocity : 0;
}

tDynamicsMarking DynamicsMarkingFromName(const QString& aName)
{
  // The search starts at 1 so that the unnamed row at index 0 is never matched. The comparison is
  // exact and case-sensitive, so "FF" falls through to dmNone.
  for (size_t i = 1; i < cMarkings.size(); ++i)
    if (aName == QString::fromUtf8(cMarkings[i].Name))
      return tDynamicsMarking(i);
  return tDynamicsMarking::dmNone;
}

QString DynamicsOtherMarkingName(tDynamicsOtherMarking aValue)
{
  const int i = Ord(aValue);
  return i < int(cOtherMarkings.size()) ? QString::fromUtf8(cOtherMarkings[size_t(i)]) : QString();
}

tDynamicsOtherMarking DynamicsOtherMarkingFromName(const QString& aName)
{
  for (size_t i = 1; i < cOtherMarkings.size(); ++i)
    if (aName == QString::fromUtf8(cOtherMarkings[i]))
      return tDynamicsOtherMarking(i);
  return tDynamicsOtherMarking::domNone;
}

// Matches by prefix, so abbreviations work. Example: "cresc." gives dcCrescendo, "dim" gives
// dcDiminuendo and "non-cresc" gives dcNonCrescendo. Any other text gives dcNone.
tDynamicsChange DynamicsChangeFromName(const QString& aName)
{
  using enum tDynamicsChange;
  if (aName.startsWith(QStringLiteral("cres")))
    return dcCrescendo;
  if (aName.startsWith(QStringLiteral("decres")))
    return dcDecrescendo;
  if (aName.startsWith(QStringLiteral("dim")))
    return dcDiminuendo;
  if (aName.startsWith(QStringLiteral("non-cres")))
    return dcNonCrescendo;
  if (aName.startsWith(QStringLiteral("non-dim")))
    return dcNonDiminuendo;
  return dcNone;
}

// Matches by prefix; any text other than "below…" or "above…" gives npNone.
tNotationPlacement NotationPlacementFromStr(const QString& aPlacement)
{
  if (aPlacement.startsWith(QStringLiteral("below")))
    return tNotationPlacement::npBelow;
  if (aPlacement.startsWith(QStringLiteral("above")))
    return tNotationPlacement::npAbove;
  return tNotationPlacement::npNone;
}

// ---------------------------------------------------------------------------------------------
// tDynamicsPoint

void tDynamicsPoint::Clear()
{
  // -1 marks every index and position as unset. AbsoluteTick, Stop and the velocity passes all
  // test for these values.
  NoteIndex = -1;
  Position.BarNum = -1;
  Position.PositionInBar = -1;
  DM = tDynamicsMarking::dmNone;
  Velocity = -1;
  fXPos = 0;
  HasMarkeringIncluded = false;
}

void tDynamicsPoint::UpdateDynamics(tDynamicsMarking aDM, int32_t aVelocity)
{
  DM = aDM;
  Velocity = aVelocity;
}

// Takes the table velocity of the marking. Example: dmP sets Velocity to 49.
void tDynamicsPoint::UpdateDynamics(tDynamicsMarking aDM)
{
  UpdateDynamics(aDM, DynamicsMarkingVelocity(aDM));
}

// Example: bar 3, position 120, bar length 480 gives 3*480+120 = 1560. If either part is unset the
// result is -1.
int32_t tDynamicsPoint::AbsoluteTick(int32_t aBarLength) const
{
  if (Position.BarNum < 0 || Position.PositionInBar < 0)
    return -1;
  return Position.BarNum * aBarLength + Position.PositionInBar;
}

tDynamicsPointFileV8 tDynamicsPoint::GetAsPointFileV8() const
{
  tDynamicsPointFileV8 p;
  p._NoteIndex = NoteIndex;
  p._BarNum = Position.BarNum;
  p._PositionInBar = Position.PositionInBar;
  // The marking is narrowed to one byte; ReadBase later rejects bytes at or above the enum's
  // count.
  p._DM = uint8_t(Ord(DM));
  p._Velocity = Velocity;
  return p;
}

void tDynamicsPoint::SetAsPointFileV8(const tDynamicsPointFileV8& aPoint)
{
  NoteIndex = aPoint._NoteIndex;
  Position.BarNum = aPoint._BarNum;
  Position.PositionInBar = aPoint._PositionInBar;
  DM = tDynamicsMarking(aPoint._DM);
  Velocity = aPoint._Velocity;
}

// ---------------------------------------------------------------------------------------------
// tVoiceDynamics

tVoiceDynamics::tVoiceDynamics(const QString& aName, const QString& aPlacement, int32_t aIndex, int32_t /*aNumber*/,
                               bool /*aOption*/)
    : Name(aName), Placement(NotationPlacementFromStr(aPlacement))
{
  // The base ignores the number and option arguments; subclasses may use them. The start point
  // begins cleared, apart from its note index.
  Point.Clear();
  Point.NoteIndex = aIndex;
}

// Builds the subclass that matches aType. dtNone and any other value give nullptr, which
// AddDynamics then ignores.
std::unique_ptr<tVoiceDynamics> tVoiceDynamics::Create(tDynamicsType aType, const QString& aName,
                                                       const QString& aPlacement, int32_t aIndex, int32_t aNumber,
                                                       bool aOption)
{
  using enum tDynamicsType;
  switch (aType) {
    case dtMarking: return std::make_unique<tVoiceDynamicsMarking>(aName, aPlacement, aIndex, aNumber, aOption);
    case dtWedge: return std::make_unique<tVoiceDynamicsWedge>(aName, aPlacement, aIndex, aNumber, aOption);
    case dtWords: return std::make_unique<tVoiceDynamicsWords>(aName, aPlacement, aIndex, aNumber, aOption);
    case dtLine: return std::make_unique<tVoiceDynamicsLine>(aName, aPlacement, aIndex, aNumber, aOption);
    case dtOtherMarking:
      return std::make_unique<tVoiceDynamicsOtherMarking>(aName, aPlacement, aIndex, aNumber, aOption);
    default: return nullptr;
  }
}

// Each subclass overrides this to give a blank object of its own class. The list's Assign fills
// that object through Assign to clone items polymorphically.
std::unique_ptr<tVoiceDynamics> tVoiceDynamics::CreateSameClass() const
{
  return std::make_unique<tVoiceDynamics>(QString(), QString(), -1, -1, false);
}

QString tVoiceDynamics::ClassName() const
{
  return DynamicsTypeName(DT);
}

void tVoiceDynamics::Assign(const tVoiceDynamics& aSource)
{
  DT = aSource.DT;
  Name = aSource.Name;
  Placement = aSource.Placement;
  Number = aSource.Number;
  Grayed = aSource.Grayed;
  Point = aSource.Point;
}

// Plain items never carry a playback velocity. GetPrev/NextSoundVelocityItem therefore skip them.
bool tVoiceDynamics::HasSoundVelocity(bool /*aVelocityValid*/) const
{
  return false;
}

// Parses the 20-byte base record: type, placement, number, then the point at offset 3. Every field
// is validated even after a short read, because the zero-filled buffer still parses. Out-of-range
// type, placement or marking values throw eUnsupportedFeature.
void tVoiceDynamics::ReadBase(QIODevice& aStream, bool& aComplete)
{
  uint8_t record[cRecordSize];
  aComplete = ReadRecord(aStream, record, cRecordSize);

  if (record[0] > cMaxDynamicsType)
    throw eUnsupportedFeature(QStringLiteral("tVoiceDynamics: Unsupported value of Dynamics Type"));
  if (record[1] > Ord(tNotationPlacement::npAbove))
    throw eUnsupportedFeature(QStringLiteral("tVoiceDynamics: Unsupported value of Dynamics Placement"));
  const tDynamicsPointFileV8 point = GetPointFile(record + 3);
  if (point._DM >= EnumCount<tDynamicsMarking>())
    throw eUnsupportedFeature(QStringLiteral("tVoiceDynamics: Unsupported value of Dynamics Markings"));

  const auto storedType = tDynamicsType(record[0]);
  // A stored type that differs from the object's class only warns. DT keeps the class's own value.
  if (storedType != DT)
    kvWarnInternal(OSFormat("tVoiceDynamics.ReadStream: error DT:%s <> Type:%s",
                            {DynamicsTypeName(DT), DynamicsTypeName(storedType)}));
  Placement = tNotationPlacement(record[1]);
  Number = record[2];
  Point.SetAsPointFileV8(point);

  // The name follows the record and is read only when the whole record arrived, so aComplete stays
  // false after a short read.
  if (aComplete)
    aComplete = StreamReadString(aStream, Name);
}

int tVoiceDynamics::WriteBase(QIODevice& aStream) const
{
  // Writes the fields in the same order that ReadBase expects: three header bytes, the 17-byte
  // point, then the name. Returns the byte count.
  int n = StreamWriteByte(aStream, uint8_t(Ord(DT)));
  n += StreamWriteByte(aStream, uint8_t(Ord(Placement)));
  n += StreamWriteByte(aStream, Number);
  n += Point.GetAsPointFileV8().Write(aStream);
  n += StreamWriteString(aStream, Name);
  return n;
}

bool tVoiceDynamics::ReadStream(QIODevice& aStream, tVoiceListVersion /*aVersion*/)
{
  bool complete = false;
  ReadBase(aStream, complete);
  return complete;
}

int tVoiceDynamics::WriteStream(QIODevice& aStream, tVoiceListVersion /*aVersion*/) const
{
  return WriteBase(aStream);
}

// ---------------------------------------------------------------------------------------------
// tVoiceDynamicsMarking

tVoiceDynamicsMarking::tVoiceDynamicsMarking(const QString& aName, const QString& aPlacement, int32_t aIndex,
                                             int32_t aNumber, bool aOption)
    : tVoiceDynamics(aName, aPlacement, aIndex, aNumber, aOption), OtherDynamics(aOption)
{
  DT = tDynamicsType::dtMarking;
  // The start marking comes from the name; an unknown name leaves dmNone. aOption sets
  // OtherDynamics.
  Point.DM = DynamicsMarkingFromName(aName);
}

std::unique_ptr<tVoiceDynamics> tVoiceDynamicsMarking::CreateSameClass() const
{
  return std::make_unique<tVoiceDynamicsMarking>(QString(), QString(), -1, -1, false);
}

void tVoiceDynamicsMarking::Assign(const tVoiceDynamics& aSource)
{
  // A source that is not a marking only triggers a warning. The base fields are still copied,
  // while this class's own fields keep their values.
  const auto* source = dynamic_cast<const tVoiceDynamicsMarking*>(&aSource);
  if (!source)
    kvWarnInternal(OSFormat("tVoiceDynamicsMarking.Assign: error not tVoiceDynamicsMarking Type:%s",
                            {DynamicsTypeName(aSource.DT)}));
  tVoiceDynamics::Assign(aSource);
  if (source) {
    SoundDynamics = source->SoundDynamics;
    OtherDynamics = source->OtherDynamics;
    DOM = source->DOM;
  }
}

bool tVoiceDynamicsMarking::HasSoundVelocity(bool aVelocityValid) const
{
  // Counts as carrying a velocity unless the caller asks for a valid velocity and this one is 0 or
  // below. With aVelocityValid false the result is always true.
  return !(aVelocityValid && Point.Velocity <= 0);
}

bool tVoiceDynamicsMarking::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion)
{
  bool complete = false;
  ReadBase(aStream, complete);
  // The 6-byte extension (float, flag byte, other-marking byte) is read only after a complete base
  // record.
  if (!complete)
    return false;
  uint8_t record[6];
  complete = ReadRecord(aStream, record, 6);
  // Validated before the fields are assigned, so an unsupported value leaves this item unchanged.
  if (record[5] >= EnumCount<tDynamicsOtherMarking>())
    throw eUnsupportedFeature(QStringLiteral("tVoiceDynamicsMarking: Unsupported value of Dynamics Other Marking"));
  SoundDynamics = GetSingle(record);
  // Only bit 0 of the flag byte is used.
  OtherDynamics = (record[4] & 0x01) != 0;
  DOM = tDynamicsOtherMarking(record[5]);
  (void)aVersion;
  return complete;
}

int tVoiceDynamicsMarking::WriteStream(QIODevice& aStream, tVoiceListVersion /*aVersion*/) const
{
  int n = WriteBase(aStream);
  n += StreamWriteSingle(aStream, SoundDynamics);
  n += StreamWriteByte(aStream, OtherDynamics ? 0x01 : 0x00);
  n += StreamWriteByte(aStream, uint8_t(Ord(DOM)));
  return n;
}

void tVoiceDynamicsMarking::SetSoundDynamics(int32_t aIndex, float aSoundDynamics)
{
  // A mismatched or unset note index only warns; the value is still stored.
  if (Point.NoteIndex < 0 || Point.NoteIndex != aIndex)
    kvWarnInternal(OSFormat("tVoiceDynamicsMarking.SetSoundDynamics: error Index:%d <> %d", {aIndex, Point.NoteIndex}));
  SoundDynamics = aSoundDynamics;
  int32_t velocity;
  // A positive SoundDynamics is scaled by 0.9 and clamped to 10..127. Example: 80 gives 72 and 200
  // gives 180, which becomes 127. Otherwise the velocity comes from the marking table.
  if (SoundDynamics > 0) {
    const double v = std::nearbyint(double(SoundDynamics) * 90.0 / 100.0);
    velocity = int32_t(std::clamp(v, 10.0, 127.0));
  } else {
    if (Point.DM == tDynamicsMarking::dmNone)
      kvWarnInternal(OSFormat("tVoiceDynamicsMarking.SetSoundDynamics: error Index:%d DM:%s",
                              {aIndex, DynamicsMarkingName(Point.DM)}));
    velocity = DynamicsMarkingVelocity(Point.DM);
  }
  Point.Velocity = velocity;
}

void tVoiceDynamicsMarking::UpdateSoundDynamics()
{
  // Computes a velocity only while it is unset (below 0), so velocities that are already set
  // survive repeated passes.
  if (Point.Velocity < 0)
    SetSoundDynamics(Point.NoteIndex, SoundDynamics);
}

// ---------------------------------------------------------------------------------------------
// Other markings and words

tVoiceDynamicsOtherMarking::tVoiceDynamicsOtherMarking(const QString& aName, const QString& aPlacement, int32_t aIndex,
                                                       int32_t aNumber, bool aOption)
    : tVoiceDynamics(aName, aPlacement, aIndex, aNumber, aOption), DOM(DynamicsOtherMarkingFromName(aName))
{
  DT = tDynamicsType::dtOtherMarking;
}

std::unique_ptr<tVoiceDynamics> tVoiceDynamicsOtherMarking::CreateSameClass() const
{
  return std::make_unique<tVoiceDynamicsOtherMarking>(QString(), QString(), -1, -1, false);
}

tVoiceDynamicsWords::tVoiceDynamicsWords(const QString& aName, const QString& aPlacement, int32_t aIndex,
                                         int32_t aNumber, bool aOption)
    : tVoiceDynamics(aName, aPlacement, aIndex, aNumber, aOption)
{
  DT = tDynamicsType::dtWords;
}

std::unique_ptr<tVoiceDynamics> tVoiceDynamicsWords::CreateSameClass() const
{
  return std::make_unique<tVoiceDynamicsWords>(QString(), QString(), -1, -1, false);
}

// ---------------------------------------------------------------------------------------------
// Changes

tVoiceDynamicsChange::tVoiceDynamicsChange(const QString& aName, const QString& aPlacement, int32_t aIndex,
                                           int32_t aNumber, bool aOption)
    : tVoiceDynamics(aName, aPlacement, aIndex, aNumber, aOption), DC(DynamicsChangeFromName(aName)), NumberId(aNumber)
{
  // The stop point starts cleared. Stop later fills in its note index, and the list passes fill in
  // its marking and velocity.
  PointStop.Clear();
}

void tVoiceDynamicsChange::Assign(const tVoiceDynamics& aSource)
{
  // A source that is not a change only triggers a warning. The base fields are still copied, while
  // the change fields keep their values.
  const auto* source = dynamic_cast<const tVoiceDynamicsChange*>(&aSource);
  if (!source)
    kvWarnInternal(OSFormat("tVoiceDynamicsChange.Assign: error not tVoiceDynamicsChange Type:%s",
                            {DynamicsTypeName(aSource.DT)}));
  tVoiceDynamics::Assign(aSource);
  if (source) {
    DC = source->DC;
    NumberId = source->NumberId;
    VelocityCoef = source->VelocityCoef;
    PointStop = source->PointStop;
    StopBarNum = source->StopBarNum;
    StopAtBar = source->StopAtBar;
  }
}

bool tVoiceDynamicsChange::HasSoundVelocity(bool aVelocityValid) const
{
  // Uses the same rule as markings: the item qualifies unless a valid velocity is required and the
  // start velocity is 0 or below.
  return !(aVelocityValid && Point.Velocity <= 0);
}

bool tVoiceDynamicsChange::ReadStream(QIODevice& aStream, tVoiceListVersion /*aVersion*/)
{
  bool complete = false;
  ReadBase(aStream, complete);
  if (!complete)
    return false;
  // The 24-byte extension holds: change byte at 0, float slope at 1, flag bits at 5, stop point at
  // 6..22 and the StopAtBar byte at 23.
  uint8_t record[24];
  complete = ReadRecord(aStream, record, 24);
  // The change byte is validated before any field is assigned.
  if (record[0] > Ord(tDynamicsChange::dcNonDiminuendo))
    throw eUnsupportedFeature(QStringLiteral("tVoiceDynamicsChange: Unsupported value of Dynamics Change"));
  DC = tDynamicsChange(record[0]);
  VelocityCoef = GetSingle(record + 1);
  SetFlagBits(record[5]);
  PointStop.SetAsPointFileV8(GetPointFile(record + 6));
  StopAtBar = record[23] != 0;
  return complete;
}

int tVoiceDynamicsChange::WriteStream(QIODevice& aStream, tVoiceListVersion /*aVersion*/) const
{
  int n = WriteBase(aStream);
  n += StreamWriteByte(aStream, uint8_t(Ord(DC)));
  n += StreamWriteSingle(aStream, VelocityCoef);
  n += StreamWriteByte(aStream, FlagBits());
  n += PointStop.GetAsPointFileV8().Write(aStream);
  n += StreamWriteByte(aStream, StopAtBar ? 1 : 0);
  return n;
}

void tVoiceDynamicsChange::Stop(int32_t aIndex, int32_t aNumber, int32_t aBarNum)
{
  // Each check below only warns; the stop index and bar are always recorded. The checks look for a
  // mismatched number, a stop that is already set, and a start that is unset or not before aIndex.
  if (aNumber != NumberId)
    kvWarnInternal(OSFormat("tVoiceDynamicsChange.Stop: error aNumber:%d <> Number:%d", {aNumber, NumberId}));
  if (PointStop.NoteIndex >= 0)
    kvWarnInternal(OSFormat("tVoiceDynamicsChange.Stop: error End Index:%d already set (Start Index:%d)",
                            {PointStop.NoteIndex, Point.NoteIndex}));
  if (Point.NoteIndex < 0 || Point.NoteIndex >= aIndex)
    kvWarnInternal(OSFormat("tVoiceDynamicsChange.Stop: error Start Index:%d End Index:%d", {Point.NoteIndex, aIndex}));
  PointStop.NoteIndex = aIndex;
  StopBarNum = aBarNum;
}

void tVoiceDynamicsChange::UpdateStopAtBar(int32_t aBarNum, int32_t aStopBarNum)
{
  // -1 keeps the current StopBarNum.
  if (aStopBarNum != -1)
    StopBarNum = aStopBarNum;
  if (aBarNum != StopBarNum && aBarNum != StopBarNum + 1)
    kvWarnInternal(
        OSFormat("tVoiceDynamicsChange.UpdateStopAtBar: error StopBarNum:%d aBarNum:%d", {StopBarNum, aBarNum}));
  // Example: with StopBarNum 4, aBarNum 5 gives true and aBarNum 4 gives false. Any other aBarNum
  // also warns above.
  StopAtBar = StopBarNum < aBarNum;
}

double tVoiceDynamicsChange::SoundDynamicsPercent() const
{
  if (IsCrescendo())
    return 36.0;
  if (IsDiminuendo())
    return -36.0;
  return 0.0;
}

void tVoiceDynamicsChange::UpdateSoundDynamics(int32_t aBarLength)
{
  // Both ticks come from bar positions, so an unset point gives -1.
  const int32_t start = Point.AbsoluteTick(aBarLength);
  const int32_t stop = PointStop.AbsoluteTick(aBarLength);
  if (stop < start)
    kvWarnInternal(OSFormat("tVoiceDynamicsChange.UpdateSoundDynamics: error Start:%d End:%d", {start, stop}));
  // Velocity change per tick. Example: a start at tick 0 with velocity 49 and a stop at tick 480
  // with velocity 75 give 26/480, about 0.054. A zero or negative span gives 0.
  if (start < stop)
    VelocityCoef = float(double(PointStop.Velocity - Point.Velocity) / double(stop - start));
  else
    VelocityCoef = 0;
}

tVoiceDynamicsWedge::tVoiceDynamicsWedge(const QString& aName, const QString& aPlacement, int32_t aIndex,
                                         int32_t aNumber, bool aOption)
    : tVoiceDynamicsChange(aName, aPlacement, aIndex, aNumber, aOption)
{
  DT = tDynamicsType::dtWedge;
  // With the option set, a crescendo wedge starts from niente: its start takes dmN and that
  // marking's velocity of 10.
  if (aOption && DC == tDynamicsChange::dcCrescendo) {
    Niente = true;
    Point.UpdateDynamics(tDynamicsMarking::dmN);
  }
}

std::unique_ptr<tVoiceDynamics> tVoiceDynamicsWedge::CreateSameClass() const
{
  return std::make_unique<tVoiceDynamicsWedge>(QString(), QString(), -1, -1, false);
}

void tVoiceDynamicsWedge::Assign(const tVoiceDynamics& aSource)
{
  tVoiceDynamicsChange::Assign(aSource);
  // Niente is copied only when the source is also a wedge; the change fields were already handled
  // by the parent class.
  if (const auto* source = dynamic_cast<const tVoiceDynamicsWedge*>(&aSource))
    Niente = source->Niente;
}

void tVoiceDynamicsWedge::Stop(int32_t aIndex, int32_t aNumber, int32_t aBarNum, bool aNiente)
{
  tVoiceDynamicsChange::Stop(aIndex, aNumber, aBarNum);
  // A niente stop affects only diminuendo wedges; their stop point becomes dmN.
  if (aNiente && DC == tDynamicsChange::dcDiminuendo) {
    Niente = true;
    PointStop.UpdateDynamics(tDynamicsMarking::dmN);
  }
}

tVoiceDynamicsLine::tVoiceDynamicsLine(const QString& aName, const QString& aPlacement, int32_t aIndex, int32_t aNumber,
                                       bool aOption)
    : tVoiceDynamicsChange(aName, aPlacement, aIndex, aNumber, aOption), Dashed(aOption)
{
  DT = tDynamicsType::dtLine;
}

std::unique_ptr<tVoiceDynamics> tVoiceDynamicsLine::CreateSameClass() const
{
  return std::make_unique<tVoiceDynamicsLine>(QString(), QString(), -1, -1, false);
}

void tVoiceDynamicsLine::Assign(const tVoiceDynamics& aSource)
{
  tVoiceDynamicsChange::Assign(aSource);
  if (const auto* source = dynamic_cast<const tVoiceDynamicsLine*>(&aSource))
    Dashed = source->Dashed;
}

// ---------------------------------------------------------------------------------------------
// tVoiceDynamicsList

int tVoiceDynamicsList::IndexOf(const tVoiceDynamics* aItem) const
{
  // Compares pointers, so it finds an item by identity; it returns -1 when the item is absent.
  for (int i = 0; i < Count(); ++i)
    if (Items(i) == aItem)
      return i;
  return -1;
}

tVoiceDynamics* tVoiceDynamicsList::AddDynamics(std::unique_ptr<tVoiceDynamics> aVoiceDynamics)
{
  // A null argument adds nothing and returns nullptr. Otherwise the list takes ownership and the
  // returned raw pointer stays valid until the item is removed.
  tVoiceDynamics* item = aVoiceDynamics.get();
  if (item)
    fItems.push_back(std::move(aVoiceDynamics));
  return item;
}

void tVoiceDynamicsList::Delete(int aIndex)
{
  // Out-of-range indices, including the -1 that Remove passes for a missing item, are ignored.
  if (aIndex >= 0 && aIndex < Count())
    fItems.erase(fItems.begin() + aIndex);
}

int tVoiceDynamicsList::Remove(const tVoiceDynamics* aItem)
{
  const int index = IndexOf(aItem);
  Delete(index);
  return index;
}

// An empty list always reports 0 lines. A non-empty list never reports fewer than 1, and this
// lazily sets fLines to 1 when it is still 0.
int32_t tVoiceDynamicsList::GetLines()
{
  if (fItems.empty())
    return 0;
  if (fLines == 0)
    fLines = 1;
  return fLines;
}

void tVoiceDynamicsList::UpdateLines()
{
  if (fItems.empty()) {
    fLines = 0;
    return;
  }
  fLines = 1;
  auto toSecondLine = [this](tVoiceDynamics& aItem) {
    aItem.Number = 1;
    fLines = 2;
  };
  for (int i = 0; i < Count(); ++i) {
    tVoiceDynamics& item = *Items(i);
    if (item.DT == tDynamicsType::dtMarking) {
      for (int j = i + 1; j < Count(); ++j) {
        tVoiceDynamics& other = *Items(j);
        // A marking pushes any words that share its exact position onto the second line.
        if (ComparePositions(other.Point.Position, item.Point.Position) != 0)
          break;
        if (other.DT == tDynamicsType::dtWords)
          toSecondLine(other);
      }
    } else if (auto* change = dynamic_cast<tVoiceDynamicsChange*>(&item)) {
      for (int j = i + 1; j < Count(); ++j) {
        tVoiceDynamics& other = *Items(j);
        // A change pushes every following item that starts before the change's stop position.
        // Example: a wedge from bar 2 to bar 4 moves a marking in bar 3.
        if (ComparePositions(other.Point.Position, change->PointStop.Position) >= 0)
          break;
        toSecondLine(other);
      }
    } else if (item.DT == tDynamicsType::dtWords) {
      for (int j = i + 1; j < Count(); ++j) {
        tVoiceDynamics& other = *Items(j);
        if (ComparePositions(other.Point.Position, item.Point.Position) != 0)
          break;
        // When two words clash, the later one moves. When words clash with another type, the words
        // item itself moves.
        toSecondLine(other.DT == tDynamicsType::dtWords ? other : item);
      }
    }
  }
}

void tVoiceDynamicsList::Sort()
{
  // Stable by start note; then, within the items of one start note, the changes take the places
  // the changes had, ordered by their stop note, and the other items keep theirs.
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const auto& a, const auto& b) { return a->Point.NoteIndex < b->Point.NoteIndex; });
  // Walks each run of items that share a start note. Within a run, only the slots that hold
  // changes are refilled, in stop order. Example: [marking, wedge stopping at 9, words, line
  // stopping at 5] becomes [marking, line, words, wedge].
  size_t runStart = 0;
  while (runStart < fItems.size()) {
    size_t runEnd = runStart + 1;
    while (runEnd < fItems.size() && fItems[runEnd]->Point.NoteIndex == fItems[runStart]->Point.NoteIndex)
      ++runEnd;
    std::vector<size_t> places;
    std::vector<std::unique_ptr<tVoiceDynamics>> changes;
    for (size_t i = runStart; i < runEnd; ++i)
      if (dynamic_cast<tVoiceDynamicsChange*>(fItems[i].get())) {
        places.push_back(i);
        changes.push_back(std::move(fItems[i]));
      }
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
      return static_cast<const tVoiceDynamicsChange&>(*a).PointStop.NoteIndex <
             static_cast<const tVoiceDynamicsChange&>(*b).PointStop.NoteIndex;
    });
    for (size_t k = 0; k < places.size(); ++k)
      fItems[places[k]] = std::move(changes[k]);
    runStart = runEnd;
  }
}

tVoiceDynamicsMarking* tVoiceDynamicsList::GetLastDynamicsMarking(int32_t aNoteIndex) const
{
  // Searches from the end, so the most recently added marking at that note wins. A miss warns and
  // returns nullptr; the words and other-marking lookups below return nullptr silently.
  for (int i = Count() - 1; i >= 0; --i)
    if (auto* m = dynamic_cast<tVoiceDynamicsMarking*>(Items(i)); m && m->Point.NoteIndex == aNoteIndex)
      return m;
  kvWarnInternal(
      OSFormat("tVoiceDynamicsList.GetLastDynamicsMarking: error Marking NoteIndex:%d not found", {aNoteIndex}));
  return nullptr;
}

tVoiceDynamicsOtherMarking* tVoiceDynamicsList::GetLastDynamicsOtherMarking(int32_t aNoteIndex) const
{
  for (int i = Count() - 1; i >= 0; --i)
    if (auto* m = dynamic_cast<tVoiceDynamicsOtherMarking*>(Items(i)); m && m->Point.NoteIndex == aNoteIndex)
      return m;
  return nullptr;
}

tVoiceDynamicsWords* tVoiceDynamicsList::GetLastDynamicsWords(int32_t aNoteIndex) const
{
  for (int i = Count() - 1; i >= 0; --i)
    if (auto* w = dynamic_cast<tVoiceDynamicsWords*>(Items(i)); w && w->Point.NoteIndex == aNoteIndex)
      return w;
  return nullptr;
}

tVoiceDynamicsWedge* tVoiceDynamicsList::GetLastDynamicsWedge(int32_t aNumber) const
{
  // Wedges and lines are matched by NumberId rather than by note. This lets a stop find the open
  // change that carries the same number.
  for (int i = Count() - 1; i >= 0; --i)
    if (auto* w = dynamic_cast<tVoiceDynamicsWedge*>(Items(i)); w && w->NumberId == aNumber)
      return w;
  kvWarnInternal(OSFormat("tVoiceDynamicsList.GetLastDynamicsWedge: error Wedge Number:%d not found", {aNumber}));
  return nullptr;
}

tVoiceDynamicsLine* tVoiceDynamicsList::GetLastDynamicsLine(int32_t aNumber) const
{
  for (int i = Count() - 1; i >= 0; --i)
    if (auto* l = dynamic_cast<tVoiceDynamicsLine*>(Items(i)); l && l->NumberId == aNumber)
      return l;
  kvWarnInternal(OSFormat("tVoiceDynamicsList.GetLastDynamicsLine: error Line Number:%d not found", {aNumber}));
  return nullptr;
}

tVoiceDynamics* tVoiceDynamicsList::GetPrevSoundVelocityItem(int aStartIndex, bool aVelocityValid) const
{
  // Looks only at indices below aStartIndex, which is clamped to Count, nearest first.
  for (int i = std::min(aStartIndex, Count()) - 1; i >= 0; --i)
    if (Items(i)->HasSoundVelocity(aVelocityValid))
      return Items(i);
  return nullptr;
}

tVoiceDynamics* tVoiceDynamicsList::GetNextSoundVelocityItem(int aStartIndex, bool aVelocityValid) const
{
  // Looks only at indices above aStartIndex, starting no lower than 0.
  for (int i = std::max(aStartIndex + 1, 0); i < Count(); ++i)
    if (Items(i)->HasSoundVelocity(aVelocityValid))
      return Items(i);
  return nullptr;
}

tVoiceDynamicsWords* tVoiceDynamicsList::GetPrevDynamicsWords(int aStartIndex, int32_t aNoteIndex) const
{
  for (int i = std::min(aStartIndex, Count()) - 1; i >= 0; --i)
    if (auto* w = dynamic_cast<tVoiceDynamicsWords*>(Items(i)); w && w->Point.NoteIndex == aNoteIndex)
      return w;
  return nullptr;
}

void tVoiceDynamicsList::UpdateSoundDynamics(int32_t aBarLength)
{
  // Markings first: a change that ends at a marking takes that marking's final velocity.
  for (const auto& item : fItems)
    if (auto* marking = dynamic_cast<tVoiceDynamicsMarking*>(item.get()))
      marking->UpdateSoundDynamics();
  // Changes are processed in list order. A change can therefore take over the stop values of an
  // earlier change that has already been resolved.
  for (int i = 0; i < Count(); ++i)
    if (dynamic_cast<tVoiceDynamicsChange*>(Items(i)))
      UpdateSoundDynamicsChange(i, aBarLength);
}

void tVoiceDynamicsList::UpdateSoundDynamicsChange(int aIndex, int32_t aBarLength)
{
  if (aIndex < 0 || aIndex >= Count())
    return;
  auto* change = dynamic_cast<tVoiceDynamicsChange*>(Items(aIndex));
  if (!change)
    return;
  // Neighbours are found by list index, so the list should be sorted before this runs.
  const tVoiceDynamics* prev = GetPrevSoundVelocityItem(aIndex, true);
  const tVoiceDynamics* next = GetNextSoundVelocityItem(aIndex, true);

  // An unset start takes the preceding marking's values. Failing that, it takes the stop of a
  // preceding change that ends at or before this start. Otherwise it defaults to dmM, with
  // velocity 70.
  if (change->Point.Velocity == -1) {
    const auto* prevChange = dynamic_cast<const tVoiceDynamicsChange*>(prev);
    if (dynamic_cast<const tVoiceDynamicsMarking*>(prev))
      change->Point.UpdateDynamics(prev->Point.DM, prev->Point.Velocity);
    else if (prevChange && prevChange->PointStop.NoteIndex <= change->Point.NoteIndex)
      change->Point.UpdateDynamics(prevChange->PointStop.DM, prevChange->PointStop.Velocity);
    else
      change->Point.UpdateDynamics(tDynamicsMarking::dmM);
  }

  if (change->PointStop.Velocity == -1) {
    const int startDM = Ord(change->Point.DM);
    // An unset stop takes the values of the next velocity item when that item sits on the stop
    // note. Otherwise a crescendo steps one marking louder (p gives mp, velocity 62) and a
    // diminuendo one softer. When no step applies, the stop copies the start values.
    if (next && next->Point.NoteIndex == change->PointStop.NoteIndex)
      change->PointStop.UpdateDynamics(next->Point.DM, next->Point.Velocity);
    else if (change->IsCrescendo() && startDM >= 1 && startDM <= 14)
      change->PointStop.UpdateDynamics(tDynamicsMarking(startDM + 1));
    else if (change->IsDiminuendo() && startDM >= 2 && startDM <= 15)
      change->PointStop.UpdateDynamics(tDynamicsMarking(startDM - 1));
    else
      change->PointStop.UpdateDynamics(change->Point.DM, change->Point.Velocity);
  }

  // The slope is computed last, once both end velocities are known.
  change->UpdateSoundDynamics(aBarLength);
}

void tVoiceDynamicsList::UpdateDynamicsChangeMarkers()
{
  for (int i = 0; i < Count(); ++i)
    if (dynamic_cast<tVoiceDynamicsChange*>(Items(i)))
      UpdateDynamicsChangeMarker(i);
}

void tVoiceDynamicsList::UpdateDynamicsChangeMarker(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    return;
  auto* change = dynamic_cast<tVoiceDynamicsChange*>(Items(aIndex));
  if (!change)
    return;

  // start refers to the same point that is modified below; only its DM changes, so its position
  // and note index stay valid for the comparisons.
  const tDynamicsPoint& start = change->Point;
  change->Point.DM = tDynamicsMarking::dmNone;
  // Scans backwards over the markings only. Markings at the start note set the DM, and further
  // matches closer to the front of the list overwrite it. Markings after the start are skipped,
  // and the first marking before the start ends the scan.
  for (int j = aIndex - 1; j >= 0; --j) {
    const auto* m = dynamic_cast<const tVoiceDynamicsMarking*>(Items(j));
    if (!m)
      continue;
    const int32_t bar = m->Point.Position.BarNum;
    if (bar == start.Position.BarNum && m->Point.NoteIndex == start.NoteIndex) {
      change->Point.DM = m->Point.DM;
      continue;
    }
    const bool later =
        bar > start.Position.BarNum || (bar == start.Position.BarNum && m->Point.NoteIndex > start.NoteIndex);
    if (later)
      continue;
    break;
  }

  tDynamicsPoint& stop = change->PointStop;
  stop.DM = tDynamicsMarking::dmNone;
  // Scans forwards through the stop bar. A marking on the stop note sets the DM, and a later match
  // overwrites an earlier one. The scan ends at a later note or a later bar, and earlier bars are
  // skipped.
  for (int j = aIndex + 1; j < Count(); ++j) {
    const tVoiceDynamics* item = Items(j);
    const int32_t bar = item->Point.Position.BarNum;
    if (bar > stop.Position.BarNum)
      break;
    if (bar < stop.Position.BarNum)
      continue;
    if (!dynamic_cast<const tVoiceDynamicsMarking*>(item))
      continue;
    if (item->Point.NoteIndex == stop.NoteIndex)
      stop.DM = item->Point.DM;
    else if (item->Point.NoteIndex > stop.NoteIndex)
      break;
  }
}

void tVoiceDynamicsList::UpdateDynamicsChangeStopMarkerIncluded(tDynamicsPoint& aPointStop, int aIndex)
{
  // Sets the flag only when a marking on the stop note has the same DM as the stop. A marking
  // there with a different DM warns and leaves the flag false.
  aPointStop.HasMarkeringIncluded = false;
  for (int j = std::max(aIndex + 1, 0); j < Count(); ++j) {
    const tVoiceDynamics* item = Items(j);
    const int32_t bar = item->Point.Position.BarNum;
    if (bar > aPointStop.Position.BarNum)
      break;
    if (bar < aPointStop.Position.BarNum)
      continue;
    if (!dynamic_cast<const tVoiceDynamicsMarking*>(item))
      continue;
    if (item->Point.NoteIndex == aPointStop.NoteIndex) {
      if (item->Point.DM == aPointStop.DM)
        aPointStop.HasMarkeringIncluded = true;
      else
        kvWarnInternal(OSFormat("tVoiceDynamicsList.UpdateDynamicsChangeStopMarkerIncluded: Error Marker %s <> %s",
                                {DynamicsMarkingName(item->Point.DM), DynamicsMarkingName(aPointStop.DM)}));
    } else if (item->Point.NoteIndex > aPointStop.NoteIndex)
      break;
  }
}

bool tVoiceDynamicsList::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion)
{
  // Only the vlv80in60 layout is read; any other version reads nothing and returns false.
  if (aVersion != tVoiceListVersion::vlv80in60)
    return false;
  int32_t count = 0;
  int32_t lines = 0;
  if (!StreamReadInteger(aStream, count) || !StreamReadInteger(aStream, lines))
    return false;

  for (int32_t i = 0; i < count; ++i) {
    // The type byte is only looked at here; the item reads its whole record.
    char typeByte = 0;
    // peek does not consume the byte, because each item's ReadStream reads its record from the
    // type byte onward.
    if (aStream.peek(&typeByte, 1) != 1) {
      kvWarnInternal(OSFormat("tVoiceDynamicsList.ReadStream: error ReadByteFromStream returned false byte:%d", {0}));
      return false;
    }
    const int type = uint8_t(typeByte);
    if (type > cMaxDynamicsType)
      throw eUnsupportedFeature(
          OSFormat("tVoiceDynamicsList.ReadStream: Unsupported value of Dynamics Type:%d Max:%d %s",
                   {type, cMaxDynamicsType, DynamicsTypeName(tDynamicsType::dtOtherMarking)}));
    if (type == 0) {
      // Nothing of an item without a type can be read, so the rest of the list cannot be found.
      kvWarnInternal(OSFormat("tVoiceDynamicsList.ReadStream: error unknown dynamics type:%d", {type}));
      return false;
    }
    tVoiceDynamics* item =
        AddDynamics(tVoiceDynamics::Create(tDynamicsType(type), QString(), QString(), -1, -1, false));
    // On failure the items read so far stay in the list and fLines is not updated.
    if (!item->ReadStream(aStream, aVersion))
      return false;
  }
  // The stored line count is applied only after every item has been read.
  fLines = lines;
  return true;
}

int tVoiceDynamicsList::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const
{
  // Other versions write nothing and report 0 bytes.
  if (aVersion != tVoiceListVersion::vlv80in60)
    return 0;
  int n = StreamWriteInteger(aStream, int32_t(Count()));
  n += StreamWriteInteger(aStream, fLines);
  for (const auto& item : fItems)
    n += item->WriteStream(aStream, aVersion);
  return n;
}

void tVoiceDynamicsList::Assign(const tVoiceDynamicsList* aSourceList)
{
  // The list is emptied first, so a null source leaves it empty.
  Clear();
  if (!aSourceList)
    return;
  for (const auto& source : aSourceList->fItems) {
    // Each item is cloned as a blank object of its own class and then filled by Assign. This keeps
    // the subclass fields of markings, wedges and lines.
    tVoiceDynamics* item = AddDynamics(source->CreateSameClass());
    item->Assign(*source);
  }
  fLines = aSourceList->fLines;
  // Sorting after the copy restores the order that the velocity and marker passes rely on.
  Sort();
}
