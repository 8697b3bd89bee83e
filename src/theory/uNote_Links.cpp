// Note links: ties, slurs, beams and tuplets as start and stop pairs between two notes.

#include "theory/uNote.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uNote_Records.h"

#include <QIODevice>

#include <algorithm>
#include <unordered_set>

namespace {

// Names for PrintStr, indexed by the enum ordinal, so the order must follow the enum's
// declaration.
const char* LinkTypeName(tNoteLinkType aType)
{
  static const char* const cNames[] = {"None", "Tie", "Tied", "Slur", "Beam", "Tuplet"};
  return cNames[Ord(aType)];
}

const char* LinkModeName(tNoteLinkMode aMode)
{
  static const char* const cNames[] = {"None", "Start", "Stop", "Cont"};
  return cNames[Ord(aMode)];
}

const char* PlacementName(tNotationPlacement aPlacement)
{
  static const char* const cNames[] = {"None", "Below", "Above"};
  return cNames[Ord(aPlacement)];
}

QString RefStr(const void* aRef)
{
  // Formats the low 32 bits of the address as eight upper-case hex digits, enough to tell objects
  // apart in the printed output.
  return QStringLiteral("%1").arg(quintptr(aRef) & 0xFFFFFFFFu, 8, 16, QLatin1Char('0')).toUpper();
}

// The current stream form of a link: flags (bits 0-3 type, bit 4 relative index, bit 5 below,
// bits 6-7 extra-data size class), the index (u8 back-distance or u16 absolute), extra data.
constexpr uint8_t cLinkRelativeBit = 0x10;
constexpr uint8_t cLinkBelowBit = 0x20;

// Byte counts of the extra-data classes: 0, 1 and 2 bytes, and 4 for class 3; ExtraDataClass gives
// 1 for beams and 0 for every other type.
int ExtraDataBytes(int aClass)
{
  return aClass == 3 ? 4 : aClass;
}

}  // namespace

// ---- tNoteLink ----

tNoteLink::tNoteLink(tNote* aOwnerNote, tNoteLinkType aLinkType, tNoteLinkMode aLinkMode, tNote* aLinkedNote,
                     tNotationPlacement aPlacement)
    : fLinkType(aLinkType), fLinkMode(aLinkMode), fPlacement(aPlacement), fOwnerNote(aOwnerNote),
      fLinkedNote(aLinkedNote)
{}

void tNoteLink::Assign(const tNoteLink& aSource)
{
  // The linked note, owner, data and XML import number stay as they are; in the copy only
  // NoteIndex refers to the other note.
  fLinkType = aSource.fLinkType;
  fLinkMode = aSource.fLinkMode;
  fPlacement = aSource.fPlacement;
  NoteIndex = aSource.NoteIndex;
}

void tNoteLink::SetXmlImportValues(int32_t aNumber, tNotationPlacement aPlacement)
{
  fXmlImportNumber = aNumber;
  fPlacement = aPlacement;
}

void tNoteLink::SetLinkMode(tNoteLinkMode aLinkMode, tNote* aLinkNote)
{
  fLinkedNote = aLinkNote;
  fLinkMode = aLinkMode;
}

int tNoteLink::ExtraDataClass(tNoteLinkType aLinkType)
{
  return aLinkType == tNoteLinkType::tstBeam ? 1 : 0;
}

int tNoteLink::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const
{
  if (aVersion == tVoiceListVersion::vlv80in60) {
    // The older embedded form writes type, mode, index and placement in fixed order; the return
    // value is the byte count written.
    return StreamWriteByte(aStream, uint8_t(Ord(fLinkType))) + StreamWriteByte(aStream, uint8_t(Ord(fLinkMode))) +
           StreamWriteInteger(aStream, NoteIndex) + StreamWriteByte(aStream, uint8_t(Ord(fPlacement)));
  }
  // Other versions write nothing and report 0 bytes.
  if (aVersion != tVoiceListVersion::vlv80)
    return 0;
  const int extraClass = ExtraDataClass(fLinkType);
  // Example: a beam, ordinal 4 with class 1, gives 0x44. The mode is not written, because the list
  // writes only stop links and the reader restores tsmStop.
  uint8_t flags = uint8_t(Ord(fLinkType) | (extraClass << 6));
  // Only below is marked, so npAbove and npNone both read back as npAbove.
  if (fPlacement == tNotationPlacement::npBelow)
    flags |= cLinkBelowBit;
  // Example: an owner at index 10 linking to index 7 gives distance 3, written as one byte with
  // the relative bit; the reader stores -3.
  const int64_t distance = fOwnerNote ? int64_t(fOwnerNote->NoteIndex()) - NoteIndex : 0;
  // Any difference of 1..255 is written as a distance, also for a negative stored index: the
  // reader gives back owner - d, the same stored index.
  const bool relative = fOwnerNote && distance >= 1 && distance <= 255;
  if (relative)
    flags |= cLinkRelativeBit;
  else if (NoteIndex < 0 || NoteIndex > 0xFFFF)
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tNoteLink.WriteStream: index out of range NoteIndex:%d", {NoteIndex}));
  int n = StreamWriteByte(aStream, flags);
  // A link to the owner itself or to a later note, or one further than 255 back, takes the
  // two-byte absolute index.
  n += relative ? StreamWriteByte(aStream, uint8_t(distance)) : StreamWriteWord(aStream, uint16_t(NoteIndex));
  // Only the beam class carries data, and only the low byte of it.
  if (extraClass == 1)
    n += StreamWriteByte(aStream, uint8_t(fData & 0xFF));
  return n;
}

bool tNoteLink::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData)
{
  if (aVersion == tVoiceListVersion::vlv80in60) {
    uint8_t type = 0, mode = 0, placement = 0;
    int32_t index = 0;
    // All four fields are read before any is checked, so a short read returns false and leaves the
    // link unchanged.
    if (!StreamReadByte(aStream, type) || !StreamReadByte(aStream, mode) || !StreamReadInteger(aStream, index) ||
        !StreamReadByte(aStream, placement))
      return false;
    // An ordinal outside its enum throws instead of returning false; the link is only changed
    // after all three checks pass.
    if (!EnumInRange<tNoteLinkType>(type))
      throw eUnsupportedFeature(QStringLiteral("tNoteLink: Unsupported value of Type"));
    if (!EnumInRange<tNoteLinkMode>(mode))
      throw eUnsupportedFeature(QStringLiteral("tNoteLink: Unsupported value of Mode"));
    if (!EnumInRange<tNotationPlacement>(placement))
      throw eUnsupportedFeature(QStringLiteral("tNoteLink: Unsupported value of Placement"));
    fLinkType = EnumFromOrd<tNoteLinkType>(type);
    fLinkMode = EnumFromOrd<tNoteLinkMode>(mode);
    fPlacement = EnumFromOrd<tNotationPlacement>(placement);
    NoteIndex = index;
    return true;
  }
  if (aVersion != tVoiceListVersion::vlv80)
    return false;

  uint8_t flags = 0;
  if (!StreamReadByte(aStream, flags))
    return false;
  // The type sits in the low four bits and the extra-data class in the top two; a type is only
  // accepted when its class matches what WriteStream would have written for it.
  const int type = flags & 0x0F;
  const int extraClass = flags >> 6;
  const bool known = EnumInRange<tNoteLinkType>(type) && extraClass == ExtraDataClass(EnumFromOrd<tNoteLinkType>(type));
  if (known) {
    fLinkType = EnumFromOrd<tNoteLinkType>(type);
    fLinkMode = tNoteLinkMode::tsmStop;
    fPlacement = (flags & cLinkBelowBit) ? tNotationPlacement::npBelow : tNotationPlacement::npAbove;
  } else {
    // An unknown link keeps its previous fields, but the index and extra data below are still
    // consumed, so the next link starts at the right byte.
    aHasUnknownData = true;
  }
  if (flags & cLinkRelativeBit) {
    uint8_t d = 0;
    if (!StreamReadByte(aStream, d))
      return false;
    // A distance of 0 would link the note to itself.
    if (d == 0)
      aHasUnknownData = true;
    // A negative value marks a back-distance: d = 3 becomes NoteIndex -3.
    NoteIndex = -int32_t(d);
  } else {
    uint16_t index = 0;
    if (!StreamReadWord(aStream, index))
      return false;
    NoteIndex = index;
  }
  if (extraClass == 1) {
    uint8_t b = 0;
    if (!StreamReadByte(aStream, b))
      return false;
    // Data of an unrecognised link is read past and dropped.
    if (known)
      fData = b;
  } else if (extraClass > 1) {
    // Classes 2 and 3 have no reader here: 2 or 4 bytes are skipped and the link is flagged
    // unknown.
    const qint64 skip = ExtraDataBytes(extraClass);
    if (aStream.skip(skip) != skip)
      return false;
    aHasUnknownData = true;
  }
  return true;
}

QString tNoteLink::PrintStr() const
{
  QString noteStr;
  if (fLinkedNote)
    noteStr = RefStr(fLinkedNote);
  else if (NoteDestroyed)
    noteStr = QStringLiteral("Removed");
  QString indexStr;
  // -1 prints as "!", and other negative indexes print nothing.
  if (NoteIndex == -1)
    indexStr = QStringLiteral("!");
  else if (NoteIndex >= 0)
    indexStr = QString::number(NoteIndex);
  return OSFormat(
      "Type:%-5s Mode:%-5s Place:%-5s Self:%s Note:%s Index:%s ",
      {LinkTypeName(fLinkType), LinkModeName(fLinkMode), PlacementName(fPlacement), RefStr(this), noteStr, indexStr});
}

// ---- tNoteLinkList ----

void tNoteLinkList::Delete(int aIndex)
{
  // Erasing frees the link; the partner note's matching link is left in place.
  if (aIndex >= 0 && aIndex < Count())
    fItems.erase(fItems.begin() + aIndex);
}

tNoteLink* tNoteLinkList::CreateAddItem(tNoteLinkType aLinkType, tNoteLinkMode aLinkMode, tNote* aLinkedNote,
                                        tNotationPlacement aPlacement)
{
  // Every link gets the list's owner note; the returned pointer stays valid only while the list
  // holds the link.
  fItems.push_back(std::make_unique<tNoteLink>(fOwnerNote, aLinkType, aLinkMode, aLinkedNote, aPlacement));
  return fItems.back().get();
}

tNoteLink* tNoteLinkList::CreateAddStopItem(tNoteLinkType aLinkType, int32_t aNoteIndex)
{
  tNoteLink* link = CreateAddItem(aLinkType, tNoteLinkMode::tsmStop, nullptr, tNotationPlacement::npNone);
  // The partner is given only by index, with no note pointer.
  link->NoteIndex = aNoteIndex;
  return link;
}

tNoteLink* tNoteLinkList::CreateAddMatchingStartItem(const tNoteLink& aStopLink, int32_t aNoteIndex)
{
  // Type, placement and data come from the stop link; the mode becomes tsmStart.
  tNoteLink* link = CreateAddItem(aStopLink.LinkType(), tNoteLinkMode::tsmStart, nullptr, aStopLink.Placement());
  link->NoteIndex = aNoteIndex;
  link->SetData(aStopLink.Data());
  return link;
}

void tNoteLinkList::CreateNoteLinkPairs(tNote* aStartLinkedNote, tNote* aStopLinkedNote, tNoteLinkType aLinkType,
                                        tNotationPlacement aPlacement)
{
  // Needs both notes; otherwise neither gets a link.
  if (!aStartLinkedNote || !aStopLinkedNote)
    return;
  // The start note's link points forward to the stop note and the stop note's link points back,
  // both with the same type and placement.
  aStartLinkedNote->NoteLinkList().CreateAddItem(aLinkType, tNoteLinkMode::tsmStart, aStopLinkedNote, aPlacement);
  aStopLinkedNote->NoteLinkList().CreateAddItem(aLinkType, tNoteLinkMode::tsmStop, aStartLinkedNote, aPlacement);
}

const tNoteLink* tNoteLinkList::FindLink(tNoteLinkType aLinkType, tNoteLinkMode aLinkMode) const
{
  for (const auto& link : fItems)
    if (link->LinkType() == aLinkType && link->LinkMode() == aLinkMode)
      return link.get();
  return nullptr;
}

void tNoteLinkList::RemoveLink(const tNoteLink* aLink)
{
  // Matches by identity, so an equal link elsewhere is not touched; the found link is freed.
  auto it = std::find_if(fItems.begin(), fItems.end(), [aLink](const auto& l) { return l.get() == aLink; });
  if (it != fItems.end())
    fItems.erase(it);
}

tNoteLink* tNoteLinkList::GetNoteLinkItem(tNoteLinkType aLinkType, tNoteLinkMode aLinkMode, bool aAllowCreate)
{
  tNoteLink* found = nullptr;
  // Scans the whole list: the first match is returned, and each later one only raises a warning
  // with its position.
  for (int i = 0; i < Count(); ++i) {
    tNoteLink* link = Items(i);
    if (link->LinkType() != aLinkType || link->LinkMode() != aLinkMode)
      continue;
    if (!found) {
      found = link;
      continue;
    }
    static const char* const cTypes[] = {"tstNone", "tstTie", "tstTied", "tstSlur", "tstBeam", "tstTuplet"};
    static const char* const cModes[] = {"tsmNone", "tsmStart", "tsmStop", "tsmContinue"};
    kvAssert(
        false,
        "_WARNINTERNAL_" +
            OSFormat("tNoteLinkList.GetNoteLinkItem: duplicate found Index:%d (%d) NoteLinkType:%s NoteLinkMode:%s",
                     {i, Count(), cTypes[Ord(aLinkType)], cModes[Ord(aLinkMode)]}));
  }
  // A created link has no partner and no placement.
  if (!found && aAllowCreate)
    found = CreateAddItem(aLinkType, aLinkMode, nullptr, tNotationPlacement::npNone);
  return found;
}

tNote* tNoteLinkList::TiedPrevNote() const
{
  // A note's tie stop link points back to its previous note.
  const tNoteLink* link = FindLink(tNoteLinkType::tstTie, tNoteLinkMode::tsmStop);
  return link ? link->Note() : nullptr;
}

tNote* tNoteLinkList::TiedNextNote() const
{
  const tNoteLink* link = FindLink(tNoteLinkType::tstTie, tNoteLinkMode::tsmStart);
  return link ? link->Note() : nullptr;
}

void tNoteLinkList::SetTiedNotePrev(tNote* aLinkedNote, bool aUpdateTied, bool aNoteDestroyed)
{
  tNote* owner = fOwnerNote;
  // With aUpdateTied, the old previous note first loses its forward tie, but only if that tie
  // still points here; then the new previous note gets a forward tie to this owner. The nested
  // calls pass false so they do not recurse back.
  if (aLinkedNote) {
    tNoteLink* link = TiedPrev(true);
    link->NoteDestroyed = aNoteDestroyed;
    tNote* old = link->Note();
    if (aUpdateTied && old && old != aLinkedNote && tNote::IsSaneNote(old) &&
        old->NoteLinkList().TiedNextNote() == owner)
      old->NoteLinkList().SetTiedNoteNext(nullptr, false, false);
    link->SetNote(aLinkedNote);
    if (aUpdateTied && tNote::IsSaneNote(aLinkedNote) && aLinkedNote->NoteLinkList().TiedNextNote() != owner)
      aLinkedNote->NoteLinkList().SetTiedNoteNext(owner, false, false);
    return;
  }
  const tNoteLink* link = FindLink(tNoteLinkType::tstTie, tNoteLinkMode::tsmStop);
  if (!link)
    return;
  tNote* old = link->Note();
  // With aUpdateTied this also removes the old previous note's forward tie.
  if (aUpdateTied && old && tNote::IsSaneNote(old))
    old->NoteLinkList().SetTiedNoteNext(nullptr, false, false);
  RemoveLink(link);
}

void tNoteLinkList::SetTiedNoteNext(tNote* aLinkedNote, bool aUpdateTied, bool aNoteDestroyed)
{
  tNote* owner = fOwnerNote;
  if (aLinkedNote) {
    tNoteLink* link = TiedNext(true);
    tNote* old = link->Note();
    // Mirrors SetTiedNotePrev; aNoteDestroyed is passed on to the old next note, whose backward
    // link records it.
    if (aUpdateTied && old && old != aLinkedNote && tNote::IsSaneNote(old) &&
        old->NoteLinkList().TiedPrevNote() == owner)
      old->NoteLinkList().SetTiedNotePrev(nullptr, false, aNoteDestroyed);
    link->SetNote(aLinkedNote);
    if (aUpdateTied && tNote::IsSaneNote(aLinkedNote) && aLinkedNote->NoteLinkList().TiedPrevNote() != owner)
      aLinkedNote->NoteLinkList().SetTiedNotePrev(owner, false, false);
    return;
  }
  // Clearing removes only this note's tie start link; the next note's stop link is not touched
  // here.
  if (const tNoteLink* link = FindLink(tNoteLinkType::tstTie, tNoteLinkMode::tsmStart))
    RemoveLink(link);
}

int32_t tNoteLinkList::GetTiedNotePrevIndex() const
{
  const tNoteLink* link = FindLink(tNoteLinkType::tstTie, tNoteLinkMode::tsmStop);
  // -2 means there is no backward tie link at all.
  return link ? link->NoteIndex : -2;
}

void tNoteLinkList::SetTiedNotePrevIndex(int32_t aValue)
{
  // -2 removes the backward tie and also clears the other note's forward tie when it points here;
  // any other value is stored as the index of the backward tie link.
  if (aValue == -2) {
    const tNoteLink* link = FindLink(tNoteLinkType::tstTie, tNoteLinkMode::tsmStop);
    if (!link)
      return;
    tNote* other = link->Note();
    if (other && tNote::IsSaneNote(other) && other->NoteLinkList().TiedNextNote() == fOwnerNote)
      other->NoteLinkList().SetTiedNoteNext(nullptr, false, false);
    RemoveLink(link);
    return;
  }
  TiedPrev(true)->NoteIndex = aValue;
}

void tNoteLinkList::SetXmlTieStartMark()
{
  // -4 on the tie start link is the mark HasXmlTiesStartMark looks for.
  TiedNext(true)->NoteIndex = -4;
}

bool tNoteLinkList::HasXmlTiesStartMark() const
{
  const tNoteLink* link = FindLink(tNoteLinkType::tstTie, tNoteLinkMode::tsmStart);
  return link && link->NoteIndex == -4;
}

bool tNoteLinkList::HasSlurs() const
{
  // Only stop links count, so a note that only starts a slur reports false.
  return FindLink(tNoteLinkType::tstSlur, tNoteLinkMode::tsmStop) != nullptr;
}

int tNoteLinkList::CountTypes(tNoteLinkTypes aLinkTypes, bool aStopOnly) const
{
  int n = 0;
  for (const auto& link : fItems)
    if (aLinkTypes.Contains(link->LinkType()) && (!aStopOnly || link->LinkMode() == tNoteLinkMode::tsmStop))
      ++n;
  return n;
}

void tNoteLinkList::ClearLinkPrev(tNoteLinkType aLinkType, bool aFollowLink)
{
  const tNoteLink* link = FindLink(aLinkType, tNoteLinkMode::tsmStop);
  if (!link)
    return;
  // With aFollowLink, the partner's first start link of the same type is removed too.
  tNote* other = link->Note();
  if (aFollowLink && other && tNote::IsSaneNote(other)) {
    tNoteLinkList& otherList = other->NoteLinkList();
    if (const tNoteLink* back = otherList.FindLink(aLinkType, tNoteLinkMode::tsmStart))
      otherList.RemoveLink(back);
  }
  RemoveLink(link);
}

void tNoteLinkList::ClearLinkNext(tNoteLinkType aLinkType, bool aFollowLink)
{
  const tNoteLink* link = FindLink(aLinkType, tNoteLinkMode::tsmStart);
  if (!link)
    return;
  // Mirror of ClearLinkPrev for the forward link and the partner's stop link.
  tNote* other = link->Note();
  if (aFollowLink && other && tNote::IsSaneNote(other)) {
    tNoteLinkList& otherList = other->NoteLinkList();
    if (const tNoteLink* back = otherList.FindLink(aLinkType, tNoteLinkMode::tsmStop))
      otherList.RemoveLink(back);
  }
  RemoveLink(link);
}

int tNoteLinkList::RemoveLinksToNote(const tNote* aNote)
{
  int removed = 0;
  // Back to front so erasing does not skip the next item; returns how many were removed.
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->Note() == aNote) {
      fItems.erase(fItems.begin() + i);
      ++removed;
    }
  return removed;
}

void tNoteLinkList::ClearLinks()
{
  // Collect first: a linked note's list may hold links back to this list's owner only.
  std::vector<tNote*> others;
  for (const auto& link : fItems)
    if (tNote* other = link->Note(); other && other != fOwnerNote && tNote::IsSaneNote(other))
      others.push_back(other);
  // IsSaneNote is checked again before each partner is touched.
  for (tNote* other : others)
    if (tNote::IsSaneNote(other))
      other->NoteLinkList().RemoveLinksToNote(fOwnerNote);
  fItems.clear();
}

void tNoteLinkList::UpdateNoteIndexes()
{
  for (const auto& link : fItems) {
    tNote* other = link->Note();
    // A missing note, or one IsSaneNote rejects, gives -1.
    link->NoteIndex = (other && tNote::IsSaneNote(other)) ? other->NoteIndex() : -1;
  }
}

bool tNoteLinkList::UpdateNoteLinkedItem(tNoteLinkType aLinkType, tNoteLinkMode aLinkMode, const tNote* aCurLinkedNote,
                                         tNote* aNewLinkedNote)
{
  // With no link of the type at all the search ends early; otherwise only the first link with
  // matching type, mode and current note is redirected.
  if (CountTypes(tNoteLinkTypes{aLinkType}, false) == 0)
    return false;
  for (const auto& link : fItems)
    if (link->LinkType() == aLinkType && link->LinkMode() == aLinkMode && link->Note() == aCurLinkedNote) {
      link->SetNote(aNewLinkedNote);
      return true;
    }
  return false;
}

std::vector<tNote*> tNoteLinkList::GetLinkedNoteArray(tNoteLinkType aLinkType) const
{
  // Walks forward along the start links to the chain's end, then back along the stop links to
  // its first note. A chain that runs into a note it has already passed (a damaged circular
  // chain) ends there.
  auto next = [aLinkType](const tNote* aNote, tNoteLinkMode aMode) -> tNote* {
    const tNoteLink* link = aNote->NoteLinkList().FindLink(aLinkType, aMode);
    tNote* other = link ? link->Note() : nullptr;
    return (other && tNote::IsSaneNote(other)) ? other : nullptr;
  };
  if (!fOwnerNote)
    return {};
  // Example: for B in a chain A to B to C, the walk goes forward to C, then back two steps to A,
  // and the result is A, B, C.
  std::unordered_set<const tNote*> seen{fOwnerNote};
  tNote* last = fOwnerNote;
  while (tNote* n = next(last, tNoteLinkMode::tsmStart)) {
    if (!seen.insert(n).second)
      break;
    last = n;
  }
  seen = {last};
  tNote* first = last;
  int steps = 0;
  while (tNote* p = next(first, tNoteLinkMode::tsmStop)) {
    if (!seen.insert(p).second)
      break;
    first = p;
    ++steps;
  }
  // A note with no chain behind its last note yields an empty array, not just the owner.
  if (steps == 0)
    return {};
  std::vector<tNote*> result{first};
  tNote* cur = first;
  for (int i = 0; i < steps; ++i) {
    tNote* n = next(cur, tNoteLinkMode::tsmStart);
    // A gap on the second forward pass ends the array early.
    if (!n)
      break;
    result.push_back(n);
    cur = n;
  }
  return result;
}

void tNoteLinkList::Assign(const tNoteLinkList& aSourceList)
{
  if (&aSourceList == this)
    return;
  // ClearLinks also removes the links that partner notes hold back to this owner.
  ClearLinks();
  for (const auto& source : aSourceList.fItems) {
    tNoteLink* link =
        CreateAddItem(tNoteLinkType::tstNone, tNoteLinkMode::tsmNone, nullptr, tNotationPlacement::npNone);
    // Only the fields that tNoteLink::Assign copies are taken; the source's note pointers are not.
    link->Assign(*source);
  }
}

bool tNoteLinkList::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData)
{
  return tNoteRecords::ReadCountedList(aStream, aVersion, [&] {
    if (aVersion == tVoiceListVersion::vlv80in60) {
      // The older form adds each link to the list before reading it.
      tNoteLink* link =
          CreateAddItem(tNoteLinkType::tstNone, tNoteLinkMode::tsmNone, nullptr, tNotationPlacement::npNone);
      return link->ReadStream(aStream, aVersion, aHasUnknownData);
    }
    // A link of a kind this version does not know is read past and left out.
    auto link = std::make_unique<tNoteLink>(fOwnerNote, tNoteLinkType::tstNone, tNoteLinkMode::tsmNone, nullptr,
                                            tNotationPlacement::npNone);
    bool unknown = false;
    if (!link->ReadStream(aStream, aVersion, unknown))
      return false;
    // Links read this way have mode tsmStop, since only stop links are written in this version.
    if (unknown)
      aHasUnknownData = true;
    else
      fItems.push_back(std::move(link));
    return true;
  });
}

int tNoteLinkList::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion, tNoteLinkTypes aLinkTypes) const
{
  std::vector<const tNoteLink*> chosen;
  if (aVersion == tVoiceListVersion::vlv80in60) {
    // The older form keeps tie, tied and slur links of any mode and ignores aLinkTypes.
    const tNoteLinkTypes stored{tNoteLinkType::tstTie, tNoteLinkType::tstTied, tNoteLinkType::tstSlur};
    for (const auto& link : fItems)
      if (stored.Contains(link->LinkType()))
        chosen.push_back(link.get());
    int n = StreamWriteInteger(aStream, int32_t(chosen.size()));
    for (const tNoteLink* link : chosen)
      n += link->WriteStream(aStream, aVersion);
    return n;
  }
  if (aVersion != tVoiceListVersion::vlv80)
    return 0;
  // Only stop links of the requested types are written, and at most 255 of them since the count is
  // one byte; each link carries its partner by index.
  for (const auto& link : fItems)
    if (link->LinkMode() == tNoteLinkMode::tsmStop && aLinkTypes.Contains(link->LinkType()) && chosen.size() < 255)
      chosen.push_back(link.get());
  int n = StreamWriteByte(aStream, uint8_t(chosen.size()));
  for (const tNoteLink* link : chosen)
    n += link->WriteStream(aStream, aVersion);
  return n;
}
