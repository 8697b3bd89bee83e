// Articulation marks of notes: accents, staccato, fermatas, bowing marks and the like, named
// after their MusicXML element names.

#include "theory/uNote.h"
#include "theory/uNote_Records.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "theory/uExSetupDataV6.h"

#include <QIODevice>

namespace {

// Indexed by tNoteMarkType; entry 0 is the empty name of the no-mark value. The position of each
// other name is the ordinal that SetArticulationType assigns to it, so reordering these entries
// changes which mark a name selects and which code MarkCodeOf writes.
const tEnumArray<tNoteMarkType, const char*> cMarkNames{"",
                                                        "accent",
                                                        "strong-accent",
                                                        "strong-accent-down",
                                                        "staccato",
                                                        "tenuto",
                                                        "detached-legato",
                                                        "staccatissimo",
                                                        "spiccato",
                                                        "scoop",
                                                        "plop",
                                                        "doit",
                                                        "falloff",
                                                        "breath-mark",
                                                        "caesura",
                                                        "stress",
                                                        "unstress",
                                                        "soft-accent",
                                                        "fermata",
                                                        "technical",
                                                        "other-articulation"};

// Fermata shapes by tNoteFermataType ordinal; entry 0 is the no-fermata value, which callers of
// IndexOfName never accept as a match.
const tEnumArray<tNoteFermataType, const char*> cFermataNames{
    "",           "normal",        "angled",        "square", "half-curve",
    "double-dot", "double-angled", "double-square", "curlew", "inverted"};

// Technical marks by tNoteTechnicalType ordinal; only up-bow, down-bow and open-string have a
// stream code in MarkCodeOf.
const tEnumArray<tNoteTechnicalType, const char*> cTechnicalNames{
    "", "up-bow", "down-bow", "open-string", "string", "stopped", "snap-pizzicato", "harmonic", "let-ring"};

// Position of aName in a name table (exact comparison); -1 when absent.
template <class E>
int IndexOfName(const tEnumArray<E, const char*>& aTable, const QString& aName)
{
  // The comparison is exact and case-sensitive. An empty aName matches entry 0, which callers
  // treat the same as not found because they only accept results above 0.
  for (int i = 0; i < EnumCount<E>(); ++i)
    if (aName == QLatin1String(aTable[EnumFromOrd<E>(i)]))
      return i;
  return -1;
}

// The current stream form of a mark: flags (bit 7 offsets follow, bit 6 placement below,
// bits 0-5 the mark code), the code's extra bytes, then the offsets as two i16.
constexpr uint8_t cMarkOffsetsBit = 0x80;
// Bits 0-5 hold the code, so codes run 0..63. Codes from accent through soft-accent equal their
// tNoteMarkType ordinals (1 upward), 18 is a normal fermata, 19 a fermata with one extra byte, and
// 20-22 are up-bow, down-bow and open-string.
constexpr uint8_t cMarkBelowBit = 0x40;
constexpr int cMarkCodeFermata = 18;
constexpr int cMarkCodeFermataExtra = 19;
constexpr int cMarkCodeUpBow = 20;

// Extra bytes that follow the flags of a mark code, before the offsets.
int MarkCodeExtraBytes(int aCode)
{
  // Reading skips these bytes for codes it cannot represent, so the stream stays aligned on the
  // offsets; codes not listed are taken to have none.
  switch (aCode) {
    case cMarkCodeFermataExtra: return 1;
    case 23: return 1;
    case 24: return 2;
    case 25: return 3;
    case 26: return 5;
    default: return 0;
  }
}

// Maps a type to its stream code. It gives 0 for the none mark and for technical kinds other than
// up-bow, down-bow and open-string, and ReadStream turns 0 back into a none mark. Example:
// down-bow gives 20 + 1 = 21.
int MarkCodeOf(const tNoteArticulationType& aType)
{
  using enum tNoteMarkType;
  const int mark = Ord(aType.MarkType);
  if (mark >= Ord(natAccent) && mark <= Ord(natSoftAccent))
    return mark;
  if (aType.MarkType == natFermata)
    return cMarkCodeFermata;
  if (aType.MarkType == natTechnical) {
    switch (aType.TechnicalType) {
      case tNoteTechnicalType::nttUpBow: return cMarkCodeUpBow;
      case tNoteTechnicalType::nttDownBow: return cMarkCodeUpBow + 1;
      case tNoteTechnicalType::nttOpenString: return cMarkCodeUpBow + 2;
      default: return 0;
    }
  }
  return 0;
}

}  // namespace

QString NoteMarkTypeName(tNoteMarkType aValue)
{
  return QString::fromLatin1(cMarkNames[aValue]);
}

QString NoteFermataTypeName(tNoteFermataType aValue)
{
  return QString::fromLatin1(cFermataNames[aValue]);
}

QString NoteTechnicalTypeName(tNoteTechnicalType aValue)
{
  return QString::fromLatin1(cTechnicalNames[aValue]);
}

// ---- tNoteArticulationMark ----

tNoteArticulationMark::tNoteArticulationMark(const QString& aName, const QString& aOptionalName,
                                             const QString& aOptionalType, const QString& aOptionalData,
                                             tNotationPlacement aPlacement, int32_t aOffsetX, int32_t aOffsetY)
    : Name(aName), OptionalName(aOptionalName), OptionalType(aOptionalType), OptionalData(aOptionalData),
      Placement(aPlacement), OffsetX(aOffsetX), OffsetY(aOffsetY)
{
  // Derives ArticulationType from the string fields, so a mark built here can be streamed and
  // printed without a further call.
  SetArticulationType();
}

void tNoteArticulationMark::SetArticulationType()
{
  using enum tNoteMarkType;
  // Cleared first so that a fermata or technical subtype from an earlier call cannot survive a
  // change of Name.
  ArticulationType = {};
  // Inconsistent strings are reported through kvAssert and parsing carries on, leaving the
  // affected part of ArticulationType at its none value.
  auto report = [this](const char* aWhat) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tNoteArticulationMark.SetArticulationType: %s: Name:%s "
                                                "OptionalName:%s OptionalType:%s OptionalData:%s",
                                                {aWhat, Name, OptionalName, OptionalType, OptionalData}));
  };

  const int mark = IndexOfName(cMarkNames, Name);
  // An empty Name stays a silent none mark; only a non-empty unknown name is reported.
  if (mark > 0)
    ArticulationType.MarkType = EnumFromOrd<tNoteMarkType>(mark);
  else if (!Name.isEmpty())
    report("error MarkType");

  const tNoteMarkType type = ArticulationType.MarkType;
  // Plain marks accept OptionalType only on a strong accent. "down" (in any case) turns it into
  // strong-accent-down and "up" keeps it; any other value, or any OptionalType on another mark, is
  // reported.
  if (type != natFermata && type != natTechnical) {
    if (!OptionalType.isEmpty()) {
      if (type == natStrongAccentUp && OptionalType.compare(QLatin1String("down"), Qt::CaseInsensitive) == 0)
        ArticulationType.MarkType = natStrongAccentDown;
      else if (!(type == natStrongAccentUp && OptionalType.compare(QLatin1String("up"), Qt::CaseInsensitive) == 0))
        report("error MarkType OptionalType");
    }
    return;
  }

  if (type == natFermata) {
    // An absent shape means a normal fermata. The default is written back into OptionalName, so
    // PrintStr then shows "fermata-normal".
    if (OptionalName.isEmpty())
      OptionalName = QStringLiteral("normal");
    const int fermata = IndexOfName(cFermataNames, OptionalName);
    if (fermata > 0)
      ArticulationType.FermataType = EnumFromOrd<tNoteFermataType>(fermata);
    else
      report("error FermataType");
    // "inverted" only changes a normal fermata, giving nftInverted, and "upright" is accepted
    // without change. Any other value, including "inverted" on another shape, is reported.
    if (!OptionalType.isEmpty()) {
      if (OptionalType.compare(QLatin1String("inverted"), Qt::CaseInsensitive) == 0 &&
          ArticulationType.FermataType == tNoteFermataType::nftNormal)
        ArticulationType.FermataType = tNoteFermataType::nftInverted;
      else if (OptionalType.compare(QLatin1String("upright"), Qt::CaseInsensitive) != 0)
        report("error FermataType OptionalType");
    }
    return;
  }

  // Technical marks take their kind from OptionalName and allow no OptionalType at all.
  const int technical = IndexOfName(cTechnicalNames, OptionalName);
  if (technical > 0)
    ArticulationType.TechnicalType = EnumFromOrd<tNoteTechnicalType>(technical);
  else
    report("error TechnicalType");
  if (!OptionalType.isEmpty())
    report("error TechnicalType OptionalType");
}

QString tNoteArticulationMark::GetArticulationTypeNameStr() const
{
  // A fermata shape takes precedence over a technical kind; e.g. an up-bow gives
  // "technical-up-bow".
  QString s = NoteMarkTypeName(ArticulationType.MarkType);
  if (ArticulationType.FermataType != tNoteFermataType::nftNone)
    s += QLatin1Char('-') + NoteFermataTypeName(ArticulationType.FermataType);
  else if (ArticulationType.TechnicalType != tNoteTechnicalType::nttNone)
    s += QLatin1Char('-') + NoteTechnicalTypeName(ArticulationType.TechnicalType);
  return s;
}

void tNoteArticulationMark::Assign(const tNoteArticulationMark& aSource)
{
  // Copies the name, the derived type, the placement and the offsets; this mark's OptionalName,
  // OptionalType and OptionalData keep their values.
  Name = aSource.Name;
  ArticulationType = aSource.ArticulationType;
  Placement = aSource.Placement;
  OffsetX = aSource.OffsetX;
  OffsetY = aSource.OffsetY;
}

bool tNoteArticulationMark::HasSoundDynamics() const
{
  using enum tNoteMarkType;
  const tNoteMarkType t = ArticulationType.MarkType;
  // Matches SoundDynamicsPercent: exactly these marks get a non-zero percentage there.
  return t == natAccent || t == natStrongAccentUp || t == natStrongAccentDown;
}

float tNoteArticulationMark::SoundDynamicsPercent() const
{
  using enum tNoteMarkType;
  switch (ArticulationType.MarkType) {
    // A strong accent adds twice the dynamics of a plain accent: 72 against 36 percent.
    case natAccent: return 36.0f;
    case natStrongAccentUp:
    case natStrongAccentDown: return 72.0f;
    default: return 0.0f;
  }
}

int tNoteArticulationMark::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const
{
  // The vlv80in60 form stores the three type ordinals, the placement, full 32-bit offsets and
  // Name, so it also keeps technical kinds that have no mark code.
  if (aVersion == tVoiceListVersion::vlv80in60) {
    return StreamWriteByte(aStream, uint8_t(Ord(ArticulationType.MarkType))) +
           StreamWriteByte(aStream, uint8_t(Ord(ArticulationType.FermataType))) +
           StreamWriteByte(aStream, uint8_t(Ord(ArticulationType.TechnicalType))) +
           StreamWriteByte(aStream, uint8_t(Ord(Placement))) + StreamWriteInteger(aStream, OffsetX) +
           StreamWriteInteger(aStream, OffsetY) + StreamWriteString(aStream, Name);
  }
  // Any other version writes nothing and reports 0 bytes.
  if (aVersion != tVoiceListVersion::vlv80)
    return 0;
  // Offsets follow only when one of them is non-zero, narrowed to 16 bits each. Example: a
  // staccato below the note with offsets (0, -5) writes flags 4 | 0x40 | 0x80 = 0xC4, then 0 and
  // -5.
  const bool offsets = OffsetX != 0 || OffsetY != 0;
  // MarkCodeOf never yields 19 or 23-26, so this writer emits no extra bytes between the flags and
  // the offsets.
  uint8_t flags = uint8_t(MarkCodeOf(ArticulationType));
  if (offsets)
    flags |= cMarkOffsetsBit;
  if (Placement == tNotationPlacement::npBelow)
    flags |= cMarkBelowBit;
  int n = StreamWriteByte(aStream, flags);
  if (offsets)
    n += StreamWriteSmallInt(aStream, int16_t(OffsetX)) + StreamWriteSmallInt(aStream, int16_t(OffsetY));
  return n;
}

bool tNoteArticulationMark::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData)
{
  if (aVersion == tVoiceListVersion::vlv80in60) {
    uint8_t mark = 0, fermata = 0, technical = 0, placement = 0;
    int32_t offsetX = 0, offsetY = 0;
    // A short read returns false before any field is changed; out-of-range ordinals throw
    // eUnsupportedFeature instead.
    if (!StreamReadByte(aStream, mark) || !StreamReadByte(aStream, fermata) || !StreamReadByte(aStream, technical) ||
        !StreamReadByte(aStream, placement) || !StreamReadInteger(aStream, offsetX) ||
        !StreamReadInteger(aStream, offsetY))
      return false;
    if (!EnumInRange<tNoteMarkType>(mark))
      throw eUnsupportedFeature(QStringLiteral("tVoiceDynamicsArticulation: Unsupported value of MarkType"));
    if (!EnumInRange<tNoteFermataType>(fermata))
      throw eUnsupportedFeature(QStringLiteral("tVoiceDynamicsArticulation: Unsupported value of FermataType"));
    if (!EnumInRange<tNoteTechnicalType>(technical))
      throw eUnsupportedFeature(QStringLiteral("tVoiceDynamicsArticulation: Unsupported value of TechnicalType"));
    if (!EnumInRange<tNotationPlacement>(placement))
      throw eUnsupportedFeature(
          QStringLiteral("tVoiceDynamicsArticulation: Unsupported value of Articulation Placement"));
    ArticulationType.MarkType = EnumFromOrd<tNoteMarkType>(mark);
    ArticulationType.FermataType = EnumFromOrd<tNoteFermataType>(fermata);
    ArticulationType.TechnicalType = EnumFromOrd<tNoteTechnicalType>(technical);
    Placement = EnumFromOrd<tNotationPlacement>(placement);
    OffsetX = offsetX;
    OffsetY = offsetY;
    // Name is read last, so a failure here leaves the other fields already updated.
    return StreamReadString(aStream, Name);
  }
  if (aVersion != tVoiceListVersion::vlv80)
    return false;

  uint8_t flags = 0;
  if (!StreamReadByte(aStream, flags))
    return false;
  // The top two flag bits carry the placement and the offsets, so they are masked off before the
  // code is decoded.
  const int code = flags & 0x3F;
  ArticulationType = {};
  // Ordinal codes map straight back. Codes 18 and 19 both become a normal fermata because this
  // form stores no shape, and 20-22 index the technical table below.
  if (code >= Ord(tNoteMarkType::natAccent) && code <= Ord(tNoteMarkType::natSoftAccent)) {
    ArticulationType.MarkType = EnumFromOrd<tNoteMarkType>(code);
  } else if (code == cMarkCodeFermata || code == cMarkCodeFermataExtra) {
    ArticulationType.MarkType = tNoteMarkType::natFermata;
    ArticulationType.FermataType = tNoteFermataType::nftNormal;
  } else if (code >= cMarkCodeUpBow && code <= cMarkCodeUpBow + 2) {
    static const tNoteTechnicalType cTechnical[] = {tNoteTechnicalType::nttUpBow, tNoteTechnicalType::nttDownBow,
                                                    tNoteTechnicalType::nttOpenString};
    ArticulationType.MarkType = tNoteMarkType::natTechnical;
    ArticulationType.TechnicalType = cTechnical[code - cMarkCodeUpBow];
  }
  // Code 0, code 19 and any code from 23 up carry information this reader drops, so the caller is
  // told through aHasUnknownData; codes above 22 leave a none mark.
  if (code == 0 || code == cMarkCodeFermataExtra || code >= 23)
    aHasUnknownData = true;
  // After this read the placement is only ever above or below, never npNone.
  Placement = (flags & cMarkBelowBit) ? tNotationPlacement::npBelow : tNotationPlacement::npAbove;
  const qint64 extra = MarkCodeExtraBytes(code);
  // A short skip means the stream ended inside the mark.
  if (extra > 0 && aStream.skip(extra) != extra)
    return false;
  // Reset so that a reused mark does not keep earlier offsets when the offsets bit is clear.
  OffsetX = 0;
  OffsetY = 0;
  if (flags & cMarkOffsetsBit) {
    int16_t x = 0, y = 0;
    if (!StreamReadSmallInt(aStream, x) || !StreamReadSmallInt(aStream, y))
      return false;
    OffsetX = x;
    OffsetY = y;
  }
  return true;
}

QString tNoteArticulationMark::PrintStr() const
{
  // Indexed by the placement ordinal, so its order has to follow tNotationPlacement.
  static const char* const cPlacements[] = {"None", "Below", "Above"};
  QString name = Name;
  if (!OptionalName.isEmpty())
    name += QLatin1Char('-') + OptionalName;
  // The music-font character belongs to the notation layer; the mark code stands in for it.
  const QString glyph = QStringLiteral("%1").arg(MarkCodeOf(ArticulationType), 2, 16, QLatin1Char('0')).toUpper();
  // Zero offsets print as blanks; e.g. an up-bow shows Char "14", its code 20 in hex.
  return OSFormat("Name:%-32s Type:%-20s Char:%-2s Place:%-5s OffX:%s OffY:%s OptionalType:%-8s Dynamic:%2.4f%%",
                  {name, GetArticulationTypeNameStr(), glyph, cPlacements[Ord(Placement)],
                   OffsetX ? QString::number(OffsetX) : QString(), OffsetY ? QString::number(OffsetY) : QString(),
                   OptionalType, double(SoundDynamicsPercent())});
}

// ---- tNoteArticulationList ----

void tNoteArticulationList::Assign(const tNoteArticulationList* aSourceList)
{
  // Without this guard the clear below would empty the source before it is copied.
  if (aSourceList == this)
    return;
  fItems.clear();
  if (!aSourceList)
    return;
  for (const auto& source : aSourceList->fItems) {
    // Each mark is copied into a new object, so the two lists never share marks.
    auto mark = std::make_unique<tNoteArticulationMark>();
    mark->Assign(*source);
    fItems.push_back(std::move(mark));
  }
}

bool tNoteArticulationList::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData)
{
  // Captured by reference, so it persists across every mark of one list read.
  bool passingOver = false;
  return tNoteRecords::ReadCountedList(aStream, aVersion, [&] {
    // In vlv80in60 every mark is kept as read, none marks included.
    if (aVersion == tVoiceListVersion::vlv80in60) {
      fItems.push_back(std::make_unique<tNoteArticulationMark>());
      return fItems.back()->ReadStream(aStream, aVersion, aHasUnknownData);
    }
    auto mark = std::make_unique<tNoteArticulationMark>();
    if (!mark->ReadStream(aStream, aVersion, aHasUnknownData))
      return false;
    // After the first none mark, later marks are still read to advance the stream but are
    // discarded.
    if (passingOver)
      return true;
    if (mark->ArticulationType.MarkType != tNoteMarkType::natNone) {
      fItems.push_back(std::move(mark));
      return true;
    }
    // A mark without meaning ends the list; the remaining marks are passed over (every mark
    // code has a known length) so that the stream stands behind the list.
    aHasUnknownData = true;
    passingOver = true;
    return true;
  });
}

int tNoteArticulationList::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const
{
  if (aVersion == tVoiceListVersion::vlv80in60) {
    // vlv80in60 writes the count as a 32-bit integer, while vlv80 uses a single byte.
    int n = StreamWriteInteger(aStream, int32_t(fItems.size()));
    for (const auto& mark : fItems)
      n += mark->WriteStream(aStream, aVersion);
    return n;
  }
  if (aVersion != tVoiceListVersion::vlv80)
    return 0;
  // More than 255 marks are cut to the first 255, so the count byte and the marks written agree.
  const size_t count = std::min<size_t>(fItems.size(), 255);
  int n = StreamWriteByte(aStream, uint8_t(count));
  for (size_t i = 0; i < count; ++i)
    n += fItems[i]->WriteStream(aStream, aVersion);
  return n;
}
