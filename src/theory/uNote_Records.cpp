/*
 * Reads and writes a note's stored records in two layouts, plus the converters between live
 * enumerations and their stored codes. The older layout packs fixed fields into a zero-filled byte
 * array at fixed little-endian offsets with the Put/U8/U16/I32 helpers, then appends links and the
 * label. The newer layout writes a flags word, then only the fields that both the flags and the
 * voice's included-values set call for. Reader and writer must therefore walk the fields in the
 * same order. Reading fails on a short stream and marks skippable content it does not know through
 * aHasUnknownData. ReadCountedList reads a layout-dependent count, then calls back once per item.
 */
#include "theory/uNote_Records.h"

#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "theory/uNote_Diatonic.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

namespace {

using enum tVoiceIncludedValueV8;

// Gives the name for warning text. The table is indexed by the ordinal, so its entries must follow
// the enumeration's order. An out-of-range ordinal prints as its number.
QString NoteValueName(tNoteValue aValue)
{
  static const char* const cNames[] = {"nvNotSet", "nv32nd", "nv16th", "nvEighth", "nvQuarter", "nvHalf", "nvWhole"};
  const int ord = Ord(aValue);
  return EnumInRange<tNoteValue>(ord) ? QString::fromLatin1(cNames[ord]) : QString::number(ord);
}

QString NoteTypeName(tNoteType aType)
{
  static const char* const cNames[] = {"ntNormal", "ntDotted", "ntTriplet", "ntQuintuplet", "ntSeptuplet"};
  const int ord = Ord(aType);
  return EnumInRange<tNoteType>(ord) ? QString::fromLatin1(cNames[ord]) : QString::number(ord);
}

// Takes a plain int so that a raw stored byte can be named before it is known to be a valid
// ordinal.
QString HeadStyleName(int aOrd)
{
  static const char* const cNames[] = {"nsNotSet", "nsHalfNote",      "nsNormal",       "nsCross",
                                       "nsSlash",  "nsTriangleWhite", "nsTriangleBlack"};
  return EnumInRange<tNoteHeadStyle>(aOrd) ? QString::fromLatin1(cNames[aOrd]) : QString::number(aOrd);
}

// Flag bits of the older records.
constexpr uint16_t cV6Rest = 0x0001;
constexpr uint16_t cV6TiedPrev = 0x0002;  // 16-byte record only
constexpr uint16_t cV6LastInBlockChord = 0x0008;
constexpr uint16_t cV6Label = 0x0010;
constexpr uint16_t cV6RootIsSharp = 0x0020;
constexpr uint16_t cV6PickupRest = 0x0040;
constexpr uint16_t cV6UnknownOptions = 0xFF80;  // 20-byte record: must be clear

// In the 16-byte record, bytes 6 and 8..13 stay zero. The 20-byte record fills every byte: flags
// at 7, bar at 9, position at 11, tuplet position at 15 and tied index at 16.
constexpr int cV6ShortSize = 16;
constexpr int cV6LongSize = 20;

// Flag bits of the newer record.
constexpr uint16_t cV8Rest = 1 << 0;
constexpr uint16_t cV8PickupRest = 1 << 1;
// Reserved2, Reserved10, Reserved15 and Tags are never written. Reading any of them sets
// aHasUnknownData. Reserved2 and Tags are followed by data that the reader skips.
constexpr uint16_t cV8Reserved2 = 1 << 2;
constexpr uint16_t cV8HasStem = 1 << 3;
constexpr uint16_t cV8StemDown = 1 << 4;
constexpr uint16_t cV8HeadStyle = 1 << 5;
constexpr uint16_t cV8TiedPrev = 1 << 6;
constexpr uint16_t cV8Beams = 1 << 7;
constexpr uint16_t cV8RSnip = 1 << 8;
constexpr uint16_t cV8Links = 1 << 9;
constexpr uint16_t cV8Reserved10 = 1 << 10;
constexpr uint16_t cV8LastInBlockChord = 1 << 11;
constexpr uint16_t cV8Marks = 1 << 12;
constexpr uint16_t cV8Label = 1 << 13;
constexpr uint16_t cV8Tags = 1 << 14;
constexpr uint16_t cV8Reserved15 = 1 << 15;

// Little-endian: 0x1234 stores 0x34 at aOffset and 0x12 after it. The caller sizes the record so
// both offsets exist.
void PutU16(QByteArray& aRecord, int aOffset, uint16_t aValue)
{
  aRecord[aOffset] = char(aValue & 0xFF);
  aRecord[aOffset + 1] = char(aValue >> 8);
}

// Goes through uint32_t so a negative value stores its two's-complement bytes: -1 gives FF FF FF
// FF.
void PutI32(QByteArray& aRecord, int aOffset, int32_t aValue)
{
  const uint32_t value = static_cast<uint32_t>(aValue);
  for (int i = 0; i < 4; ++i)
    aRecord[aOffset + i] = char((value >> (8 * i)) & 0xFF);
}

uint8_t U8(const QByteArray& aRecord, int aOffset)
{
  return static_cast<uint8_t>(aRecord[aOffset]);
}

int8_t I8(const QByteArray& aRecord, int aOffset)
{
  return static_cast<int8_t>(aRecord[aOffset]);
}

uint16_t U16(const QByteArray& aRecord, int aOffset)
{
  // Combines unsigned bytes so the high byte is not sign-extended: 34 12 reads as 0x1234.
  return static_cast<uint16_t>(U8(aRecord, aOffset) | (U8(aRecord, aOffset + 1) << 8));
}

// Starts from the highest offset, so the byte at aOffset ends up least significant: FE FF FF FF
// reads as -2.
int32_t I32(const QByteArray& aRecord, int aOffset)
{
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | U8(aRecord, aOffset + i);
  return static_cast<int32_t>(value);
}

// Reads and discards aCount bytes; false when the stream holds fewer.
bool Skip(QIODevice& aStream, int aCount)
{
  QByteArray skipped = aStream.read(aCount);
  return skipped.size() == aCount;
}

// The stored code of the note's absolute accidental (0 for rests and percussive notes).
int AbsoluteCode(tNote& aNote)
{
  return aNote.AbsoluteAccidental().Code();
}

// Sets tone and chord root as a record stores them: aTone is the note's (bass) tone, aRootTone
// the root of a slash chord or negative for a plain note.
void SetToneAndChordRoot(tNote& aNote, int aTone, int aRootTone)
{
  // Clearing any bass first means the tone set below starts from a plain note, whatever chord the
  // note held before.
  if (aNote.IsSlashChord())
    aNote.SetChordBassTone(-1);
  if (aRootTone >= 0) {
    // The root moves into the chord-root fields when the bass is set (a bass of -1 leaves a
    // plain chord on the root).
    aNote.SetTone(aRootTone);
    // Example: tone 40 with root 43 sets the tone to 43, then bass 40, giving a slash chord on 43
    // over 40.
    aNote.SetChordBassTone(aTone < 0 ? -1 : aTone);
  } else
    aNote.SetTone(aTone < 0 ? -1 : aTone);
}

// A stored note-value or note-type byte without meaning.
[[noreturn]] void Unsupported(const char* aWhat)
{
  throw eUnsupportedFeature(QStringLiteral("tNote.SetAsNoteV8: Unsupported %1").arg(QString::fromLatin1(aWhat)));
}

}  // namespace

// ---- Converters ----

uint8_t ScaleModeToV6(tScaleMode aScaleMode)
{
  const int ord = Ord(aScaleMode);
  if (ord > 7) {
    kvWarnInternal(QStringLiteral("ScaleModeToV6: Unsupported value of ScaleMode"));
    // Clamped to 7, which ScaleModeFromV6 reads back as roUnknown.
    return 7;
  }
  return static_cast<uint8_t>(ord);
}

tScaleMode ScaleModeFromV6(uint8_t aCode)
{
  // Code 7 itself also reads as roUnknown, so only ordinals 0..6 survive a round trip.
  return aCode >= 7 ? tScaleMode::roUnknown : EnumFromOrd<tScaleMode>(aCode);
}

uint8_t NoteValueToV6(tNoteValue aNoteValue)
{
  const int ord = Ord(aNoteValue);
  // Only nv32nd..nvWhole (1..6) are stored; nvNotSet and out-of-range values are warned and
  // written as 0.
  if (ord < 1 || ord > 6) {
    kvWarnInternal(QStringLiteral("NoteValueToV6: Unsupported value of NoteValue:%1").arg(NoteValueName(aNoteValue)));
    return 0;
  }
  return static_cast<uint8_t>(ord);
}

tNoteValue NoteValueFromV6(uint8_t aCode)
{
  // 0 reads as nvWhole, so a nvNotSet note, or one written with aIsNoTime, comes back as nvWhole.
  if (aCode == 0)
    return tNoteValue::nvWhole;
  if (aCode >= 7) {
    kvWarnInternal(QStringLiteral("NoteValueFromV6: unknown Note Value"));
    return tNoteValue::nvNotSet;
  }
  return EnumFromOrd<tNoteValue>(aCode);
}

uint8_t NoteTypeToV6(tNoteType aNoteType)
{
  const int ord = Ord(aNoteType);
  if (ord > 4) {
    kvWarnInternal(QStringLiteral("NoteTypeToV6: unknown Note Type:%1").arg(NoteTypeName(aNoteType)));
    return 0;
  }
  return static_cast<uint8_t>(ord);
}

tNoteType NoteTypeFromV6(uint8_t aCode)
{
  // Code 0 is ntNormal's own ordinal, so only out-of-range codes are actually replaced.
  return (aCode >= 1 && aCode <= 4) ? EnumFromOrd<tNoteType>(aCode) : tNoteType::ntNormal;
}

int8_t AccidentalTypeToV6(int aAccidental)
{
  // Codes pass through unchanged in both directions; only the range -2..2 is checked.
  if (aAccidental < -2 || aAccidental > 2) {
    kvAssert(false, QStringLiteral("AccidentalTypeToV6: Accidental=%1").arg(aAccidental));
    return 0;
  }
  return static_cast<int8_t>(aAccidental);
}

int8_t AccidentalTypeFromV6(int aAccidental)
{
  if (aAccidental < -2 || aAccidental > 2) {
    kvAssert(false, QStringLiteral("AccidentalTypeFromV6: Accidental=%1").arg(aAccidental));
    return 0;
  }
  return static_cast<int8_t>(aAccidental);
}

tChordQualityFileV6 ChordQualityToV6(tChordQuality aQuality)
{
  // Converts by ordinal, so the stored enumeration must keep the live enumeration's order.
  return EnumFromOrd<tChordQualityFileV6>(Ord(aQuality));
}

tChordQuality ChordQualityFromV6(tChordQualityFileV6 aQuality)
{
  return EnumFromOrd<tChordQuality>(Ord(aQuality));
}

tBasicNoteFileV6 BasicNoteToV6(const tBasicNote& aNote)
{
  // Tone and alteration are copied as they are; only the accidental is range-checked.
  tBasicNoteFileV6 result;
  result.Tone = aNote.Tone;
  result.Accidental = AccidentalTypeToV6(aNote.Accidental);
  result.Alteration = aNote.Alteration;
  result.ChordQuality = ChordQualityToV6(aNote.ChordQuality);
  return result;
}

tBasicNote BasicNoteFromV6(const tBasicNoteFileV6& aNote)
{
  tBasicNote result;
  result.Tone = aNote.Tone;
  result.Accidental = AccidentalTypeFromV6(aNote.Accidental);
  result.Alteration = aNote.Alteration;
  result.ChordQuality = ChordQualityFromV6(aNote.ChordQuality);
  return result;
}

// ---- Small codes of the newer record ----

uint8_t tNoteRecords::GetNoteValueAsV8(const tNote& aNote)
{
  const int value = Ord(aNote.NoteValue());
  const int type = Ord(aNote.NoteType());
  // Example: nvQuarter (4) with ntTriplet (2) gives value code 6 and type code 4, so the byte is
  // 0x46. The largest byte, nvWhole septuplet, is 0x68.
  const int valueCode = value == 0 ? 0 : value + 2;
  const int typeCode = type < 2 ? type : type + 2;
  return static_cast<uint8_t>((valueCode & 0x0F) | ((typeCode & 0x0F) << 4));
}

bool tNoteRecords::SetNotevalueAsV8(tNote& aNote, uint8_t aValue)
{
  const int valueCode = aValue & 0x0F;
  const int typeCode = aValue >> 4;
  // Rejected bytes leave the note unchanged. Because 112 is 0x70, accepted type codes are 0..6.
  if (valueCode > 10 || aValue >= 112)
    return false;
  bool result = true;

  tNoteValue value = tNoteValue::nvNotSet;
  // Value codes 3..8 map back to ordinals 1..6: 6 gives nvQuarter. Codes 1, 2, 9 and 10 are warned
  // and read as nvNotSet.
  if (valueCode >= 3 && valueCode <= 8)
    value = EnumFromOrd<tNoteValue>(valueCode - 2);
  else if (valueCode != 0) {
    kvWarnInternal(QStringLiteral("tNote.SetNotevalueAsV8: V8 Notevalue not implemented:%1").arg(valueCode));
    result = false;
  }

  tNoteType type = tNoteType::ntNormal;
  // Type codes 0 and 1 keep their ordinal, and 4..6 drop by two to ntTriplet..ntSeptuplet. Codes 2
  // and 3 are warned and fall back to ntNormal.
  if (typeCode <= 1)
    type = EnumFromOrd<tNoteType>(typeCode);
  else if (typeCode >= 4)
    type = EnumFromOrd<tNoteType>(typeCode - 2);
  else {
    kvWarnInternal(QStringLiteral("tNote.SetNotevalueAsV8: V8 Notetype not implemented:%1").arg(typeCode));
    result = false;
  }

  // Both fields are set even when a code was reserved, so the fallback values replace the note's
  // old ones.
  aNote.SetNoteValue(value);
  aNote.SetNoteType(type);
  return result;
}

uint8_t tNoteRecords::GetChordQualityV8(const tNote& aNote)
{
  const int ord = Ord(aNote.ChordQuality());
  if (!EnumInRange<tChordQuality>(ord)) {
    kvWarnInternal(QStringLiteral("tNote.GetChordQualityV8: Quality not implemented:%1").arg(ord));
    return 0;
  }
  return static_cast<uint8_t>(ord);
}

bool tNoteRecords::SetChordQualityV8(tNote& aNote, uint8_t aValue)
{
  // Out-of-range codes leave the note's quality unchanged.
  if (!EnumInRange<tChordQuality>(aValue))
    return false;
  aNote.SetChordQuality(EnumFromOrd<tChordQuality>(aValue));
  return true;
}

uint8_t tNoteRecords::GetHeadStyleAsV8(const tNote& aNote)
{
  // Reads the raw style, so nsNotSet is seen as 0. WriteStreamV8 calls this only when the raw
  // style is not nsNotSet.
  const int ord = Ord(aNote.RawHeadStyle());
  if (ord < 1 || ord > 6) {
    kvWarnInternal(QStringLiteral("tNote.GetHeadStyleAsV8: unsupported value of Headstyle:%1").arg(HeadStyleName(ord)));
    return 0;
  }
  return static_cast<uint8_t>(ord);
}

bool tNoteRecords::SetHeadStyleAsV8(tNote& aNote, uint8_t aValue)
{
  if (aValue > 6)
    return false;
  if (aValue == 0)
    kvWarnInternal(
        QStringLiteral("tNote.SetHeadStyleAsV8:unsupported value of Headstyle:%1").arg(HeadStyleName(aValue)));
  // Code 0 is warned about but still stored, as nsNotSet.
  aNote.SetHeadStyle(EnumFromOrd<tNoteHeadStyle>(aValue));
  return true;
}

tNoteEvaluationV8 tNoteRecords::NoteEvaluationToV8(tNoteEvaluation aNoteEvaluation)
{
  const int ord = Ord(aNoteEvaluation);
  if (aNoteEvaluation == tNoteEvaluation::neNotEvaluated || !EnumInRange<tNoteEvaluation>(ord))
    return tNoteEvaluationV8::neV8NotEvaluated;
  // Live ordinals shift up by one, so live 0 is stored as 1 and NoteEvaluationFromV8 turns 1 back
  // into 0.
  return EnumFromOrd<tNoteEvaluationV8>(ord + 1);
}

tNoteEvaluation tNoteRecords::NoteEvaluationFromV8(uint8_t aCode)
{
  if (aCode >= 1 && aCode <= 8)
    return EnumFromOrd<tNoteEvaluation>(aCode - 1);
  return tNoteEvaluation::neNotEvaluated;
}

// ---- Older records ----

int tNoteRecords::WriteStreamV6(tNote& aNote, QIODevice& aStream, tVoiceListVersion aVersion, bool aIsNoTime)
{
  // Any version other than vlv80in60 gets the 16-byte form.
  const bool longForm = aVersion == tVoiceListVersion::vlv80in60;
  const bool slash = aNote.IsSlashChord();

  uint16_t flags = 0;
  if (aNote.IsRest())
    flags |= cV6Rest;
  // Only the short form carries this flag; the long form stores the tied-previous index itself at
  // offset 16.
  if (!longForm && aNote.IsTiedBackward())
    flags |= cV6TiedPrev;
  if (aNote.LastInBlockChord())
    flags |= cV6LastInBlockChord;
  if (aNote.NoteLabel() != nullptr)
    flags |= cV6Label;
  // A negative root accidental code sets the flag. Reading turns the flag back into -1, and its
  // absence into 1, but only for a non-diatonic root.
  if (slash && aNote.ChordRootAccidental().Code() < 0)
    flags |= cV6RootIsSharp;
  if (aNote.GetOption(tNoteOption::opPickupRest))
    flags |= cV6PickupRest;

  // Zero-filled, so unused bytes are written as zero.
  QByteArray record(longForm ? cV6LongSize : cV6ShortSize, '\0');
  record[0] = char(static_cast<int8_t>(aNote.Tone()));
  record[1] = char(AccidentalTypeToV6(AbsoluteCode(aNote)));
  // Writing 0 here makes the note read back as nvWhole.
  record[2] = char(aIsNoTime ? 0 : NoteValueToV6(aNote.NoteValue()));
  record[3] = char(NoteTypeToV6(aNote.NoteType()));
  record[4] = char(Ord(aNote.ChordQuality()));
  // -1 marks a plain note; the reader passes it to SetToneAndChordRoot, which keeps the note
  // plain.
  record[5] = char(static_cast<int8_t>(slash ? aNote.ChordRootTone() : -1));
  if (longForm) {
    record[6] = char(aNote.Accentuation());
    PutU16(record, 7, flags);
    PutU16(record, 9, static_cast<uint16_t>(aNote.BarNum()));
    PutI32(record, 11, aNote.PositionInBar());
    record[15] = char(static_cast<int8_t>(aNote.PosInTuplet()));
    PutI32(record, 16, aNote.NoteLinkList().GetTiedNotePrevIndex());
  } else {
    record[7] = char(aNote.Accentuation());
    PutU16(record, 14, flags);
  }

  // QIODevice::write returns -1 on error, clamped to 0 so it does not reduce the count. Links and
  // caption sizes are added to it.
  int written = static_cast<int>(std::max<qint64>(aStream.write(record), 0));
  if (longForm)
    written += aNote.NoteLinkList().WriteStream(aStream, aVersion, tNoteLinkTypes::All());
  if (aNote.NoteLabel() != nullptr)
    written += StreamWriteString(aStream, aNote.NoteLabel()->Caption());
  return written;
}

bool tNoteRecords::ReadStreamV6(tNote& aNote, QIODevice& aStream, tVoiceListVersion aVersion)
{
  if (aVersion != tVoiceListVersion::vlv60 && aVersion != tVoiceListVersion::vlv80in60)
    return false;
  const bool longForm = aVersion == tVoiceListVersion::vlv80in60;
  const int size = longForm ? cV6LongSize : cV6ShortSize;
  const QByteArray record = aStream.read(size);
  // A short read returns before anything in the note has changed.
  if (record.size() != size)
    return false;

  const uint16_t flags = longForm ? U16(record, 7) : U16(record, 14);
  // These checks throw before the note is touched. The short form checks only the chord quality,
  // and its other codes go through the lenient converters.
  if (longForm) {
    if (U8(record, 2) > 7)
      Unsupported("value of NoteValue");
    if (U8(record, 3) > 4)
      Unsupported("value of NoteType");
    if (U8(record, 4) > 20)
      Unsupported("value of ChordQuality");
    if ((flags & cV6UnknownOptions) != 0)
      Unsupported("Option");
  } else if (U8(record, 4) > 20)
    throw eUnsupportedFeature(QStringLiteral("tNote.ReadStreamV6: Unsupported value of ChordQuality"));

  const bool rest = (flags & cV6Rest) != 0;
  const int tone = I8(record, 0);
  // An out-of-range accidental fails the assertion and becomes 0.
  const int8_t accidental = AccidentalTypeFromV6(I8(record, 1));
  const int rootTone = I8(record, 5);

  SetToneAndChordRoot(aNote, tone, rootTone);
  aNote.SetRest(false);  // the accidental below is stored as it is read
  aNote.AbsoluteAccidental().SetCode(accidental);
  aNote.SetNoteValue(NoteValueFromV6(U8(record, 2)));
  aNote.SetNoteType(NoteTypeFromV6(U8(record, 3)));
  aNote.SetChordQuality(EnumFromOrd<tChordQuality>(U8(record, 4)));
  // The root accidental is derived rather than stored: 0 for a diatonic root, otherwise -1 or 1
  // from the sharp flag.
  if (aNote.IsSlashChord()) {
    int rootCode = 0;
    if (!tDiatonic::IsDiatonicMidiTone(aNote.ChordRootTone()))
      rootCode = (flags & cV6RootIsSharp) != 0 ? -1 : 1;
    aNote.ChordRootAccidental().SetCode(static_cast<int8_t>(rootCode));
  }

  if (longForm) {
    aNote.SetAccentuation(I8(record, 6));
    aNote.SetBarNum(U16(record, 9));
    aNote.SetPositionInBar(I32(record, 11));
    aNote.SetPosInTuplet(I8(record, 15));
  } else {
    // The short form stores no accentuation for rests (it becomes 0) and forces a rest's tone to
    // -1.
    aNote.SetAccentuation(0);
    if (rest)
      aNote.SetTone(-1);
    else
      aNote.SetAccentuation(I8(record, 7));
    // The tied-previous index becomes -1 when the flag is set and -2 otherwise.
    aNote.NoteLinkList().SetTiedNotePrevIndex((flags & cV6TiedPrev) != 0 ? -1 : -2);
  }
  // The rest state is applied only after tone, accidental and values have been set on a non-rest
  // note.
  aNote.SetRest(rest);
  aNote.SetOption(tNoteOption::opPickupRest, (flags & cV6PickupRest) != 0);
  aNote.SetLastInBlockChord((flags & cV6LastInBlockChord) != 0);
  // A non-rest with a negative tone is read as a percussive note.
  if (!rest && tone < 0)
    aNote.SetPercussive(true);

  if (longForm) {
    bool unknown = false;
    // Unknown link content found here is not passed back to the caller.
    if (!aNote.NoteLinkList().ReadStream(aStream, aVersion, unknown))
      return false;
  }
  if ((flags & cV6Label) != 0) {
    QString caption;
    if (!StreamReadString(aStream, caption))
      return false;
    aNote.SetNoteLabel(caption, tLabelStyle::lsNone, tVerticalAlignment::vaBottom, tHorizontalAlignment::haCenter);
  }
  return true;
}

// ---- Newer record ----

int tNoteRecords::WriteStreamV8(tNote& aNote, QIODevice& aStream, tVoiceListVersion aVersion,
                                tVoiceIncludedValuesV8 aVoiceOptions)
{
  // Monophonic voices store slurs only, tie and beam flags, and no bar or position. Polyphonic
  // voices without block chords store links of every type instead.
  const bool monophonic = aVoiceOptions.Contains(vivNotesMonophonic);
  const bool rest = aNote.IsRest();

  uint16_t flags = 0;
  if (rest)
    flags |= cV8Rest;
  if (aNote.GetOption(tNoteOption::opPickupRest))
    flags |= cV8PickupRest;
  const tStemDirection stem = aNote.StemDirection();
  if (stem != tStemDirection::sdNone) {
    flags |= cV8HasStem;
    if (stem == tStemDirection::sdDown)
      flags |= cV8StemDown;
  }
  if (aNote.GetOption(tNoteOption::opRSnip))
    flags |= cV8RSnip;
  if (aNote.LastInBlockChord())
    flags |= cV8LastInBlockChord;
  if (monophonic) {
    if (aNote.IsTiedBackward())
      flags |= cV8TiedPrev;
    if (aNote.IsBeamable(false) && !aVoiceOptions.Contains(vivAutoBeaming))
      flags |= cV8Beams;
    if (aNote.NoteLinkList().HasSlurs())
      flags |= cV8Links;
  } else if (!aVoiceOptions.Contains(vivNotesHasBlockChords)) {
    if (aNote.NoteLinkList().CountTypes(tNoteLinkTypes::All(), true) > 0)
      flags |= cV8Links;
  }
  if (aNote.RawHeadStyle() != tNoteHeadStyle::nsNotSet)
    flags |= cV8HeadStyle;
  if (aNote.NoteLabel() != nullptr)
    flags |= cV8Label;

  // The reader decides which fields follow from these flags and from the same included-values set,
  // so both sides must be given the same set.
  int written = StreamWriteWord(aStream, flags);
  // Rests store no pitch; the reader gives them tone -1.
  if (aVoiceOptions.Contains(vivNoteHasPitch) && !rest) {
    written += StreamWriteShortInt(aStream, static_cast<int8_t>(aNote.Tone()));
    written += StreamWriteShortInt(aStream, static_cast<int8_t>(aNote.AbsoluteAccidental().Value()));
  }
  if (aVoiceOptions.Contains(vivNoteHasNotevalue))
    written += StreamWriteByte(aStream, GetNoteValueAsV8(aNote));
  if (aVoiceOptions.Contains(vivNoteHasVelocity))
    written += StreamWriteShortInt(aStream, aNote.Accentuation());
  if (aVoiceOptions.Contains(vivNoteHasNotevalue) && !monophonic) {
    // Truncated to 16 bits: a position of 70000 is stored as 4464. The reader takes both words as
    // unsigned.
    written += StreamWriteWord(aStream, static_cast<uint16_t>(aNote.BarNum() & 0xFFFF));
    written += StreamWriteWord(aStream, static_cast<uint16_t>(aNote.PositionInBar() & 0xFFFF));
  }
  if (monophonic) {
    if ((flags & cV8Links) != 0)
      written += aNote.NoteLinkList().WriteStream(aStream, aVersion, tNoteLinkTypes{tNoteLinkType::tstSlur});
    if ((flags & cV8Beams) != 0) {
      // Each count has a nibble of 0..3.
      const int left = std::clamp<int>(aNote.BeamLeftCount(), 0, 3);
      const int right = std::clamp<int>(aNote.BeamRightCount(), 0, 3);
      // Left count in the high nibble, right in the low: 2 and 1 give 0x21.
      written += StreamWriteByte(aStream, static_cast<uint8_t>((left << 4) | right));
    }
  } else if ((flags & cV8Links) != 0)
    written += aNote.NoteLinkList().WriteStream(aStream, aVersion, tNoteLinkTypes::All());
  if ((flags & cV8HeadStyle) != 0)
    written += StreamWriteByte(aStream, GetHeadStyleAsV8(aNote));
  if (aVoiceOptions.Contains(vivNoteHasChordQuality)) {
    const bool slash = aNote.IsSlashChord();
    written += StreamWriteByte(aStream, GetChordQualityV8(aNote));
    written += StreamWriteShortInt(aStream, static_cast<int8_t>(slash ? aNote.ChordRootTone() : -1));
    written += StreamWriteShortInt(aStream, static_cast<int8_t>(aNote.ChordRootAccidental().Value()));
  }
  if ((flags & cV8Label) != 0)
    written += aNote.NoteLabel()->WriteToStream(aStream, aVersion);
  return written;
}

bool tNoteRecords::ReadStreamV8(tNote& aNote, QIODevice& aStream, tVoiceListVersion aVersion,
                                tVoiceIncludedValuesV8 aVoiceOptions, bool& aHasUnknownData)
{
  uint16_t flags = 0;
  if (!StreamReadWord(aStream, flags))
    return false;
  // Reading still goes on; reserved bits only mark the note.
  if ((flags & (cV8Reserved2 | cV8Reserved10 | cV8Tags | cV8Reserved15)) != 0)
    aHasUnknownData = true;

  const bool rest = (flags & cV8Rest) != 0;
  aNote.SetRest(rest);
  aNote.SetOption(tNoteOption::opPickupRest, (flags & cV8PickupRest) != 0);
  aNote.SetOption(tNoteOption::opRSnip, (flags & cV8RSnip) != 0);
  aNote.SetLastInBlockChord((flags & cV8LastInBlockChord) != 0);

  // Without stem direction in the set, the note's current stem is kept even though the writer
  // always sets the stem flags.
  if (aVoiceOptions.Contains(vivStemDirection)) {
    if ((flags & cV8HasStem) == 0)
      aNote.SetStemDirection(tStemDirection::sdNone);
    else
      aNote.SetStemDirection((flags & cV8StemDown) != 0 ? tStemDirection::sdDown : tStemDirection::sdUp);
  }

  if (aVoiceOptions.Contains(vivNoteHasPitch) && !rest) {
    int8_t tone = 0;
    int8_t accidental = 0;
    if (!StreamReadShortInt(aStream, tone) || !StreamReadShortInt(aStream, accidental))
      return false;
    // Any negative stored tone is normalised to -1.
    aNote.SetTone(tone < 0 ? -1 : tone);
    aNote.AbsoluteAccidental().SetValue(accidental);
  } else if (!rest)
    aNote.SetPercussive(true);
  else
    aNote.SetTone(-1);

  if (aVoiceOptions.Contains(vivNoteHasNotevalue)) {
    uint8_t value = 0;
    if (!StreamReadByte(aStream, value))
      return false;
    if (!SetNotevalueAsV8(aNote, value))
      aHasUnknownData = true;
  } else
    aNote.SetNoteValue(tNoteValue::nvWhole);

  if (aVoiceOptions.Contains(vivNoteHasVelocity)) {
    int8_t accentuation = 0;
    if (!StreamReadShortInt(aStream, accentuation))
      return false;
    aNote.SetAccentuation(accentuation);
  }

  if (aVoiceOptions.Contains(vivNoteHasNotevalue) && !aVoiceOptions.Contains(vivNotesMonophonic)) {
    uint16_t barNum = 0;
    uint16_t position = 0;
    if (!StreamReadWord(aStream, barNum) || !StreamReadWord(aStream, position))
      return false;
    aNote.SetBarNum(barNum);
    aNote.SetPositionInBar(position);
  }

  // The link list reports its own unknown content through aHasUnknownData.
  if ((flags & cV8Links) != 0 && !aNote.NoteLinkList().ReadStream(aStream, aVersion, aHasUnknownData))
    return false;

  if ((flags & cV8Beams) != 0) {
    uint8_t beams = 0;
    if (!StreamReadByte(aStream, beams))
      return false;
    const int left = beams >> 4;
    const int right = beams & 0x0F;
    // 64 or more means a left count above 3; either count above 3 is still stored, but the note is
    // marked.
    if (beams >= 64 || right > 3)
      aHasUnknownData = true;
    aNote.SetBeamLeftCount(left);
    aNote.SetBeamRightCount(right);
  }

  // Without the flag, the tied index is left as it was.
  if ((flags & cV8TiedPrev) != 0)
    aNote.NoteLinkList().SetTiedNotePrevIndex(-1);

  if ((flags & cV8HeadStyle) != 0) {
    uint8_t headStyle = 0;
    if (!StreamReadByte(aStream, headStyle))
      return false;
    if (!SetHeadStyleAsV8(aNote, headStyle))
      aHasUnknownData = true;
  }

  // Two bytes sit here when Reserved2 is set; they are skipped rather than read.
  if ((flags & cV8Reserved2) != 0 && !Skip(aStream, 2))
    return false;

  // Marks are read but never written by WriteStreamV8.
  if ((flags & cV8Marks) != 0 && !aNote.NoteArticulationList().ReadStream(aStream, aVersion, aHasUnknownData))
    return false;

  if (aVoiceOptions.Contains(vivNoteHasChordQuality)) {
    uint8_t quality = 0;
    int8_t rootTone = 0;
    int8_t rootAccidental = 0;
    if (!StreamReadByte(aStream, quality))
      return false;
    if (!SetChordQualityV8(aNote, quality))
      aHasUnknownData = true;
    if (!StreamReadShortInt(aStream, rootTone))
      return false;
    // The bass is the tone read earlier; a stored root of -1 keeps a plain note.
    SetToneAndChordRoot(aNote, aNote.StoredTone(), rootTone);
    if (!StreamReadShortInt(aStream, rootAccidental))
      return false;
    aNote.ChordRootAccidental().SetValue(rootAccidental);
  }

  // Bytes that these optional values would add are skipped unread.
  if (aVoiceOptions.Contains(vivNoteHasByte) && !Skip(aStream, 1))
    return false;
  if (aVoiceOptions.Contains(vivNoteHasCardinal) && !Skip(aStream, 4))
    return false;

  if ((flags & cV8Label) != 0) {
    // An empty label is created first so that ReadFromStream has an object to fill.
    if (aNote.NoteLabel() == nullptr)
      aNote.SetNoteLabel(QString(), tLabelStyle::lsNone, tVerticalAlignment::vaBottom, tHorizontalAlignment::haCenter);
    if (!aNote.NoteLabel()->ReadFromStream(aStream, aVersion, aHasUnknownData))
      return false;
  }

  // Tag data is skipped whole; none of it reaches the note.
  if ((flags & cV8Tags) != 0 && !tAddValueTagStreamer::ReadSkipAll(aStream))
    return false;
  return true;
}

bool tNoteRecords::ReadCountedList(QIODevice& aStream, tVoiceListVersion aVersion,
                                   const std::function<bool()>& aReadItem)
{
  int32_t count = 0;
  if (aVersion == tVoiceListVersion::vlv80in60) {
    // A negative count fails. The byte form limits the count to 0..255, and a count of 0 reads no
    // items and succeeds.
    if (!StreamReadInteger(aStream, count) || count < 0)
      return false;
  } else if (aVersion == tVoiceListVersion::vlv80) {
    uint8_t byte = 0;
    if (!StreamReadByte(aStream, byte))
      return false;
    count = byte;
  } else {
    return false;
  }
  // aReadItem reads from the same stream, so each call must consume exactly its own item.
  for (int32_t i = 0; i < count; ++i)
    if (!aReadItem())
      return false;
  return true;
}
