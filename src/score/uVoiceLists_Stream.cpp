// The score stream: the stored form of a score in its three layouts.
//
// Old layout (first byte 60, or 1 on reading): a 12-byte header, the stave words (with an
// optional label caption), then per real voice a class byte and its V6 record. The transition
// layout (80, or 2) is the same frame with newer note records and a trailing block of add-on
// items. The current layout (3): a 6-byte header with an options word, optional records the
// options announce (play type, page label), the stave records, the chord-line record, per voice
// a class byte and its V8 record, and a tag list of add-on items and note add-ons.

#include "score/uVoiceLists.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists_Internal.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"
#include "theory/uLabels.h"
#include "theory/uNote_PlayType.h"
#include "theory/uNote_Records.h"
#include "theory/uTimeSignature.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <stdexcept>

using namespace kvVoiceKinds;

namespace {

// Counts are stored as single bytes, so 255 is the largest value any of them can take.
constexpr int cMaxByteCount = 255;

// Stave option bits of the current layout.
constexpr uint8_t cStaveOptGroup = 0x01;
constexpr uint8_t cStaveOptMarking = 0x02;
constexpr uint8_t cStaveOptMarkingDimmed = 0x04;
constexpr uint8_t cStaveOptLabel = 0x08;
// The bits from 0x10 to 0x80 announce extra data that the reader only skips, marking it as
// unknown. WriteStaveOptionsV8 never sets them.
constexpr uint8_t cStaveOptTags = 0x10;
constexpr uint8_t cStaveOptByte = 0x20;
constexpr uint8_t cStaveOptCardinal = 0x40;
constexpr uint8_t cStaveOptString = 0x80;

int ClampStoredKey(int aKey)
{
  // Any key read from a stream is clamped into the stored key range, whatever the layout held.
  return std::clamp(aKey, cStoredKeySignatureMin, cStoredKeySignatureMax);
}

bool SkipBytes(QIODevice& aStream, int aCount)
{
  // A short read fails, so a truncated stream is reported instead of skipped past.
  const QByteArray bytes = aStream.read(aCount);
  return bytes.size() == aCount;
}

bool SkipString(QIODevice& aStream)
{
  QString text;
  // The string is read only to move past it; its text is discarded.
  return StreamReadString(aStream, text);
}

// The line's label is written when it exists and is visible.
bool LabelToWrite(const tStave& aStave, tStaveVoiceType aType)
{
  const tLabelStave* label = aStave.GetStaveLabel(aType);
  return label != nullptr && label->Visible();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header records

int tVoiceListHeaderV6::Write(QIODevice& aStream) const
{
  // Fields are written in the same order Read reads them, and the byte counts are summed.
  int result = StreamWriteByte(aStream, Version);
  result += StreamWriteByte(aStream, VoiceCount);
  result += StreamWriteByte(aStream, StaveCount);
  result += StreamWriteByte(aStream, TimeSignature);
  result += StreamWriteInteger(aStream, KeySignature);
  result += StreamWriteByte(aStream, ScaleMode);
  result += StreamWriteByte(aStream, Swing);
  result += StreamWriteWord(aStream, Reserved);
  return result;
}

bool tVoiceListHeaderV6::Read(QIODevice& aStream)
{
  // The && chain stops at the first field that fails, leaving the later fields unread.
  return StreamReadByte(aStream, Version) && StreamReadByte(aStream, VoiceCount) &&
         StreamReadByte(aStream, StaveCount) && StreamReadByte(aStream, TimeSignature) &&
         StreamReadInteger(aStream, KeySignature) && StreamReadByte(aStream, ScaleMode) &&
         StreamReadByte(aStream, Swing) && StreamReadWord(aStream, Reserved);
}

bool tVoiceListHeaderV8::BeatUnitHasCode(int aBeatUnit)
{
  // A beat unit has a code if it is 0 (no unit) or a power of two from 1 to 64. For example, 8
  // passes and 6 does not.
  return aBeatUnit == 0 || (aBeatUnit >= 1 && aBeatUnit <= 64 && (aBeatUnit & (aBeatUnit - 1)) == 0);
}

void tVoiceListHeaderV8::SetTimeSignature(int aBeats, int aBeatUnit)
{
  // The code is log2(unit) + 1, stored in the low 3 bits, and beats - 1 is stored in the upper 5
  // bits. For example, 6/8 gives code 4 and (5 << 3) | 4 = 44.
  int code = 0;
  if (aBeatUnit != 0) {
    if (!BeatUnitHasCode(aBeatUnit)) {
      kvWarnInternal(
          OSFormat("tVoiceListHeaderV8.SetTimeSignature: Out of range: aUppder=%d aLower=%d", {aBeats, aBeatUnit}));
      // A unit that has no code is stored as code 4, which reads back as 8.
      code = 4;
    } else {
      code = 1;
      while ((1 << (code - 1)) < aBeatUnit)
        ++code;
    }
  }
  if (aBeats > 32) {
    kvWarnInternal(
        OSFormat("tVoiceListHeaderV8.SetTimeSignature: Out of range: aUppder=%d aLower=%d", {aBeats, aBeatUnit}));
    aBeats = 32;
  }
  // Beats are kept within 1..32, so beats - 1 fits the 5 upper bits (32 gives 248).
  const int beats = std::max(aBeats, 1);
  TimeSignature = uint8_t(((beats - 1) << 3) | code);
}

void tVoiceListHeaderV8::GetTimeSignature(int& aBeats, int& aBeatUnit) const
{
  // This reverses SetTimeSignature. For example, 44 gives beats 6 and code 4, which is unit 8.
  aBeats = (TimeSignature >> 3) + 1;
  const int code = TimeSignature & 7;
  aBeatUnit = code == 0 ? 0 : 1 << (code - 1);
}

bool tVoiceListHeaderV8::IsNoTimeSignature() const
{
  int beats = 0;
  int unit = 0;
  GetTimeSignature(beats, unit);
  // The byte 0 (1 beat, code 0) is the only value that means no time signature.
  return beats == 1 && unit == 0;
}

void tVoiceListHeaderV8::SetKeyAndMode(int aKey, int aMode)
{
  // A key outside -16..15 cannot fit 5 bits, so it is stored as 0.
  if (aKey < -16 || aKey > 15) {
    kvWarnInternal(OSFormat("tVoiceListHeaderV8.SetKeyAndMode: Out of range: aKey:%d", {aKey}));
    aKey = 0;
  }
  // The key plus 16 goes in the low 5 bits and the mode's low 3 bits go in the top. For example,
  // key -3 with mode 1 gives (1 << 5) | 13 = 45.
  KeyAndMode = uint8_t(((aMode & 7) << 5) | ((aKey + 16) & 0x1F));
}

void tVoiceListHeaderV8::GetKeyAndMode(int& aKey, int& aMode) const
{
  // This reverses SetKeyAndMode. For example, 45 gives key 13 - 16 = -3 and mode 1.
  aKey = (KeyAndMode & 0x1F) - 16;
  aMode = KeyAndMode >> 5;
}

uint8_t tVoiceListHeaderV8::GetSwing() const
{
  // Two swing bits are taken from the vloSwing8 bit position of the options word.
  return uint8_t((Options.Bits() >> Ord(tVoiceListOptionV8::vloSwing8)) & 3);
}

int tVoiceListHeaderV8::Write(QIODevice& aStream) const
{
  // These 6 bytes are the header; WriteStreamV8 writes the version byte before them.
  int result = StreamWriteWord(aStream, uint16_t(Options.Bits()));
  result += StreamWriteByte(aStream, VoiceCount);
  result += StreamWriteByte(aStream, StaveCount);
  result += StreamWriteByte(aStream, TimeSignature);
  result += StreamWriteByte(aStream, KeyAndMode);
  return result;
}

bool tVoiceListHeaderV8::Read(QIODevice& aStream)
{
  uint16_t options = 0;
  if (!StreamReadWord(aStream, options))
    return false;
  Options = tVoiceListOptionsV8::FromBits(options);
  return StreamReadByte(aStream, VoiceCount) && StreamReadByte(aStream, StaveCount) &&
         StreamReadByte(aStream, TimeSignature) && StreamReadByte(aStream, KeyAndMode);
}

void tClefFileV8::SetClef(int aType, int aLine, int aOctave)
{
  Value = uint8_t((aType & 3) | ((aLine & 7) << 2) | ((aOctave & 7) << 5));
}

void tClefFileV8::SetCustomClef(int aSpecial)
{
  // A custom clef leaves the type bits 0 and keeps its number in bits 2 and 3.
  Value = uint8_t((aSpecial & 3) << 2);
}

void tClefFileV8::GetLineAndOctave(int& aLine, int& aOctave) const
{
  aLine = (Value >> 2) & 7;
  const int octave = (Value >> 5) & 7;
  // Octave codes 4 to 7 read back as -4 to -1; for example, 7 gives -1.
  aOctave = octave >= 4 ? octave - 8 : octave;
}

int tClefFileV8::GetCustomClef() const
{
  // Value >> 2 can reach 63, so anything above 15 is reported and read as 0.
  const int special = Value >> 2;
  if (special > 15) {
    kvWarnInternal(OSFormat("tClefFileV8.GetCustomClef: Out of range: %d", {special}));
    return 0;
  }
  return special;
}

// ---------------------------------------------------------------------------------------------
// Writing

int tVoiceListStaff::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion,
                                 tVoiceListStreamingOptions aWriteOptions)
{
  using enum tVoiceListVersion;
  switch (aVersion) {
    case vlv60:
    case vlv80in60: return WriteStreamV6(aStream, aVersion);
    case vlv80: return WriteStreamV8(aStream, aVersion, aWriteOptions);
    // An unknown version writes nothing and returns 0 bytes.
    default: return 0;
  }
}

int tVoiceListStaff::WriteStreamV6(QIODevice& aStream, tVoiceListVersion aVersion)
{
  const tSystem& staves = fSheetParams->Staves();
  // Only real voices are counted here, which matches the loop below that skips harmony voices.
  const int voiceCount = CountRealVoices(true);
  // Counts are single bytes: a score that does not fit is refused, never written wrapped.
  if (voiceCount > cMaxByteCount) {
    kvWarnInternal(OSFormat("tVoiceListStaff.WriteStream: Voices.Count:%d", {voiceCount}));
    return 0;
  }
  if (staves.Count() > cMaxByteCount) {
    kvWarnInternal(OSFormat("tVoiceListStaff.WriteStream: Staves.Count:%d", {staves.Count()}));
    return 0;
  }

  tVoiceListHeaderV6 header;
  header.Version = VoiceListVersionToByte(aVersion);
  header.VoiceCount = uint8_t(voiceCount);
  header.StaveCount = uint8_t(staves.Count());
  header.TimeSignature = TimeSignatureToV6(fTimeSignature->Index());
  header.KeySignature = fKey->Signature();
  header.ScaleMode = ScaleModeToV6(fKey->Scale());
  header.Swing = SwingAsV6(fSwing8th, fSwing16th);
  int result = header.Write(aStream);

  for (const auto& stave : staves) {
    // Each stave writes its V6 word, followed by a caption only when the word carries the label
    // flag. ReadHeaderV6 relies on exactly this order.
    const tStaveFileV6 word = stave->GetAsStaveV6();
    result += word.Write(aStream);
    if (word._Options.Contains(tStaveOptionFileV6::ssoV6HasLabel))
      result += StreamWriteString(aStream, stave->StaveLabel()->Caption());
  }

  for (tVoiceStaff* voice : *this) {
    if (IsHarmony(voice))
      continue;
    // The class byte comes before each voice's record; ReadVoices turns byte 0 into a plain voice
    // and byte 1 into a lead-sheet chord voice.
    result += StreamWriteByte(aStream, IsChordQuality(voice) ? 1 : 0);
    result += voice->WriteStreamV6(aStream, aVersion);
  }

  if (aVersion == tVoiceListVersion::vlv80in60) {
    // Only the transition layout adds the block of generic items after the voices.
    result += fGenericItemList->WriteStream(aStream, aVersion, nullptr);
  }
  return result;
}

void tVoiceListStaff::WriteStaveOptionsV8(QIODevice& aStream, const tStave& aStave, tStaveVoiceType aVoiceType,
                                          bool aWriteGroup, int& aBytes) const
{
  // The option byte comes first, then a payload for each set bit in the order group, marking,
  // label. ReadHeaderV8 and ReadStaveOptionsV8 read in this same order. The dimmed bit has no
  // payload.
  uint8_t options = 0;
  if (aWriteGroup && aStave.GroupType() != tStaveGroupType::sgtNotGrouped)
    options |= cStaveOptGroup;
  if (aStave.GetMarkingType(aVoiceType) != tStaveMarkingType::smtNotSet)
    options |= cStaveOptMarking;
  if (aStave.GetIsMarkingDimmed(aVoiceType))
    options |= cStaveOptMarkingDimmed;
  if (LabelToWrite(aStave, aVoiceType))
    options |= cStaveOptLabel;
  aBytes += StreamWriteByte(aStream, options);
  if (options & cStaveOptGroup)
    aBytes += StreamWriteByte(aStream, tStave::GroupTypeAsV8(aStave.GroupType()));
  if (options & cStaveOptMarking)
    aBytes += StreamWriteByte(aStream, aStave.MarkingAsV8(aVoiceType));
  if (options & cStaveOptLabel)
    aBytes += aStave.GetStaveLabel(aVoiceType)->WriteToStream(aStream, tVoiceListVersion::vlv80);
}

int tVoiceListStaff::WriteStreamV8(QIODevice& aStream, tVoiceListVersion aVersion,
                                   tVoiceListStreamingOptions aWriteOptions)
{
  using enum tVoiceListOptionV8;
  const tSystem& staves = fSheetParams->Staves();
  const bool selfContained = aWriteOptions.Contains(tVoiceListStreamingOption::vlsIsSelfContained);

  // The voices to write; a self-contained score carries progressions as their sounding voices.
  tStaffVoiceArray voices;
  // Each sounding voice written in place of a progression is paired here with the progression's
  // role.
  std::vector<std::pair<tVoiceStaff*, tVoiceRole>> borrowedRoles;
  for (tVoiceStaff* voice : *this) {
    if (IsHarmony(voice))
      continue;
    if (selfContained && IsChordProg(voice))
      if (tVoiceStaff* harmony = HarmonyVoiceOf(voice)) {
        voices.push_back(harmony);
        borrowedRoles.emplace_back(harmony, voice->VoiceRole());
        continue;
      }
    voices.push_back(voice);
  }

  tVoiceListOptionsV8 options;
  if (selfContained)
    options += {vloVoiceInstConvProfile, vloVoiceHasVisibility};
  if (fPlayType->NoteArticulation() != tNoteArticulationFileV6::naMelodic)
    options.Include(vloHasPlayType);

  std::vector<tNotesAddonTypeSet> addOns;
  bool anyAddOns = false;
  for (const tVoiceStaff* voice : voices) {
    // addOns runs parallel to voices, index for index. Harmony voices carry an empty set.
    addOns.push_back(IsHarmony(voice) ? tNotesAddonTypeSet{} : tNotesAddOnData::GetVoiceAddOns(*voice));
    anyAddOns = anyAddOns || !addOns.back().IsEmpty();
  }
  // The tag list is written only when some voice has add-ons or there are clap or pitch lists to
  // write.
  const bool writeTags = anyAddOns || fGenericItemList->CountIncludeInWrite({tVoiceGenericItemType::vgtClapList,
                                                                             tVoiceGenericItemType::vgtPitchList}) > 0;

  // Every count and code must fit its stored width: refuse rather than write it wrapped.
  int beats = fTimeSignature->BeatsInBar();
  const int beatUnit = fTimeSignature->BeatNoteNumber();
  const bool hasTime = fTimeSignature->Index() != tTimeSignatureIndex::tsNoTime;
  QString refusal;
  // Each check matches a stored width: voice and stave counts are bytes, the ids 1..Count() must
  // fit a byte, the key needs -16..15, and beats and beat unit must encode.
  if (int(voices.size()) > cMaxByteCount)
    refusal = OSFormat("Voices.Count:%d", {int(voices.size())});
  else if (staves.Count() > cMaxByteCount)
    refusal = OSFormat("Staves.Count:%d", {staves.Count()});
  else if (writeTags && Count() > cMaxByteCount)
    refusal = OSFormat("VoiceId:%d", {Count()});
  else if (fKey->Signature() < -16 || fKey->Signature() > 15)
    refusal = OSFormat("KeySignature:%d", {fKey->Signature()});
  else if (hasTime && (beats > 32 || !tVoiceListHeaderV8::BeatUnitHasCode(beatUnit)))
    refusal = OSFormat("TimeSignature:%d/%d", {beats, beatUnit});
  if (!refusal.isEmpty()) {
    kvWarnInternal("tVoiceListStaff.WriteStream: " + refusal);
    return 0;
  }

  // Voices carry their list position as id; the tags refer to them by it.
  if (writeTags) {
    options += {vloHasAdditionalPostValues, vloVoiceHasID};
    // The ids cover every voice in the list, harmony voices included, so tags can refer to voices
    // by their list position plus one.
    for (int i = 0; i < Count(); ++i)
      Items(i)->SetVoiceId(i + 1);
  }

  const tLabelPage* pageLabel = fSheetParams->PageLabel();
  if (pageLabel != nullptr && !pageLabel->Caption().isEmpty())
    options.Include(vloHasPageLabel);
  // The flag is set once any stave has a label, group or marking. After that, every stave carries
  // an options byte.
  for (const auto& stave : staves)
    if (LabelToWrite(*stave, tStaveVoiceType::svtNormal) || stave->GroupType() != tStaveGroupType::sgtNotGrouped ||
        stave->GetMarkingType(tStaveVoiceType::svtNormal) != tStaveMarkingType::smtNotSet)
      options.Include(vloStaveHasOptions);
  // The chord line's marking and label are taken from stave 0.
  if (staves.Count() > 0) {
    const tStave* first = staves.Items(0);
    if (first->GetMarkingType(tStaveVoiceType::svtChords) != tStaveMarkingType::smtNotSet ||
        first->GetStaveLabel(tStaveVoiceType::svtChords) != nullptr)
      options.Include(vloStavesHasChords);
  }
  options.Set(vloSwing8, fSwing8th);
  options.Set(vloSwing16, fSwing16th);

  tVoiceListHeaderV8 header;
  header.Options = options;
  header.VoiceCount = uint8_t(voices.size());
  header.StaveCount = uint8_t(staves.Count());
  if (hasTime)
    header.SetTimeSignature(beats, beatUnit);
  else
    header.SetNoTimeSignature();
  header.SetKeyAndMode(fKey->Signature(), ScaleModeToV6(fKey->Scale()));

  // The version byte is read by ReadStream before the header, which is why the header itself does
  // not carry it.
  int result = StreamWriteByte(aStream, VoiceListVersionToByte(aVersion));
  result += header.Write(aStream);
  // Optional records follow the header in the order ReadHeaderV8 expects: play type first, then
  // page label.
  if (options.Contains(vloHasPlayType))
    result += fPlayType->WriteToStream(aStream, aVersion);
  if (options.Contains(vloHasPageLabel))
    result += pageLabel->WriteToStream(aStream, aVersion);
  for (const auto& stave : staves) {
    result += StreamWriteByte(aStream, tStave::ClefTypeAsV8(stave->ClefType()));
    // The result is passed by reference, so the option bytes are added to the total.
    if (options.Contains(vloStaveHasOptions))
      WriteStaveOptionsV8(aStream, *stave, tStaveVoiceType::svtNormal, true, result);
  }
  if (options.Contains(vloStavesHasChords))
    WriteStaveOptionsV8(aStream, *staves.Items(0), tStaveVoiceType::svtChords, false, result);

  // The destructor restores roles even when writing a voice throws.
  struct tRestoreRoles
  {
    std::vector<std::pair<tVoiceStaff*, tVoiceRole>>& Roles;
    ~tRestoreRoles()
    {
      for (auto& [voice, role] : Roles)
        voice->SetVoiceRole(role);
    }
  };
  // A sounding voice written in place of its progression takes the progression's role for the
  // write only.
  for (auto& [voice, role] : borrowedRoles) {
    const tVoiceRole own = voice->VoiceRole();
    voice->SetVoiceRole(role);
    role = own;
  }
  {
    tRestoreRoles restore{borrowedRoles};
    for (tVoiceStaff* voice : voices) {
      // A lead-sheet chord voice is written with class byte 1 and every other voice with 0.
      result += StreamWriteByte(aStream, IsChordLeadSheet(voice) ? 1 : 0);
      result += voice->WriteStreamV8(aStream, aVersion, options);
    }
  }

  if (writeTags) {
    // A long payload may be moved on to make room for its size: count the bytes by position.
    const qint64 tagListStart = aStream.pos();
    tAddValueTagStreamer tags;
    tags.BeginWriteTags(aStream);
    fGenericItemList->WriteStream(aStream, aVersion, &tags);
    for (size_t i = 0; i < voices.size(); ++i)
      tNotesAddOnData::WriteStreamVoice(aStream, aVersion, tags, *voices[i], addOns[i]);
    // A failed EndWriteTags is only reported; the bytes written are still counted.
    if (!tags.EndWriteTags())
      kvWarnInternal(QStringLiteral("tVoiceListStaff.WriteStream: EndWriteTags failed"));
    result += int(aStream.pos() - tagListStart);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool tVoiceListStaff::ReadHeaderOnly(QIODevice& aStream, tVoiceListHeaderInfo& aInfo)
{
  uint8_t first = 0;
  if (!StreamReadByte(aStream, first))
    return false;
  // Only the header is read and returned in aInfo; the score itself is not changed.
  aInfo.Version = ByteToVoiceListVersion(first);
  switch (aInfo.Version) {
    case tVoiceListVersion::vlv60:
    case tVoiceListVersion::vlv80in60: {
      tVoiceListHeaderV6 header;
      header.Version = first;
      // The V6 Read also reads the version byte. So the remaining 11 bytes are fetched, the
      // version byte is put back in front, and the whole 12-byte record is read from a buffer.
      QByteArray rest = aStream.read(tVoiceListHeaderV6::cSize - 1);
      if (rest.size() != tVoiceListHeaderV6::cSize - 1)
        return false;
      rest.prepend(char(first));
      QBuffer buffer(&rest);
      buffer.open(QIODevice::ReadOnly);
      if (!header.Read(buffer))
        return false;
      aInfo.VoiceCount = header.VoiceCount;
      aInfo.TimeSignature = TimeSignatureFromV6(header.TimeSignature);
      // The low byte is read as signed. For example, 253 gives -3.
      aInfo.KeySignature = ClampStoredKey(int8_t(header.KeySignature & 0xFF));
      aInfo.ScaleMode = ScaleModeFromV6(header.ScaleMode);
      aInfo.Swing = header.Swing & 3;
      return true;
    }
    case tVoiceListVersion::vlv80: {
      tVoiceListHeaderV8 header;
      if (!header.Read(aStream))
        return false;
      aInfo.VoiceCount = header.VoiceCount;
      int beats = 0;
      int unit = 0;
      header.GetTimeSignature(beats, unit);
      // A header with no time gives tsNoTime; any other value is mapped to the nearest known time
      // signature.
      aInfo.TimeSignature = header.IsNoTimeSignature() ? tTimeSignatureIndex::tsNoTime
                                                       : tTimeSignatureList::GetNearestTimeSignature(beats, unit);
      int key = 0;
      int mode = 0;
      header.GetKeyAndMode(key, mode);
      aInfo.KeySignature = ClampStoredKey(key);
      aInfo.ScaleMode = ScaleModeFromV6(uint8_t(mode));
      aInfo.Swing = header.GetSwing();
      return true;
    }
    default: return false;
  }
}

bool tVoiceListStaff::ReadStream(QIODevice& aStream, bool& aHasUnknownData)
{
  using enum tVoiceListVersion;
  uint8_t first = 0;
  if (!StreamReadByte(aStream, first))
    return false;
  const tVoiceListVersion version = ByteToVoiceListVersion(first);
  int voiceCount = 0;
  tVoiceListOptionsV8 options;
  switch (version) {
    case vlv60:
    case vlv80in60:
      // Both older layouts share the V6 header and stave records.
      if (!ReadHeaderV6(aStream, voiceCount))
        return false;
      break;
    case vlv80:
      if (!ReadHeaderV8(aStream, aHasUnknownData, options, voiceCount))
        return false;
      break;
    default: return false;
  }

  std::vector<tVoiceStaff*> readVoices;
  if (!ReadVoices(aStream, version, voiceCount, options, aHasUnknownData, readVoices))
    return false;

  // Stored ids name the voices of the stream's records. A harmony voice that a chord voice brings
  // along has an id of the process-wide counter, which may equal a stored id: it is never looked
  // up, and neither are voices that were in the score before.
  const auto lookup = [&readVoices](int32_t aVoiceId) -> tVoiceStaff* {
    for (tVoiceStaff* voice : readVoices)
      if (voice->VoiceId() == aVoiceId)
        return voice;
    return nullptr;
  };

  // The transition layout's generic items follow the voices directly and may refer to voices by
  // id.
  if (version == vlv80in60 && !fGenericItemList->ReadStream(aStream, version, aHasUnknownData, lookup))
    return false;

  // The tag list is read only when the header announced it.
  if (options.Contains(tVoiceListOptionV8::vloHasAdditionalPostValues) &&
      !ReadTags(aStream, version, aHasUnknownData, lookup))
    return false;

  // Sheet settings are derived after a read only for the current layout.
  if (version == vlv80)
    AdjustSheetAfterRead();
  return true;
}

bool tVoiceListStaff::ReadHeaderV6(QIODevice& aStream, int& aVoiceCount)
{
  // The version byte has been read; the header holds 11 more bytes.
  tVoiceListHeaderV6 header;
  QByteArray bytes = aStream.read(tVoiceListHeaderV6::cSize - 1);
  if (bytes.size() != tVoiceListHeaderV6::cSize - 1)
    return false;
  // A zero stands in for the version byte that ReadStream has already consumed, so the record read
  // from the buffer lines up.
  bytes.prepend('\0');
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!header.Read(buffer))
      return false;
  }
  aVoiceCount = header.VoiceCount;

  // The header values go straight into the score's time, key, scale and swing.
  fTimeSignature->SetIndex(TimeSignatureFromV6(header.TimeSignature));
  const bool hasTime = fTimeSignature->Index() != tTimeSignatureIndex::tsNoTime;
  fSheetParams->SetOption(tSheetParamsOption::soShowTimeSignatures, hasTime);
  fSheetParams->SetOption(tSheetParamsOption::soShowBarlines, hasTime);
  fKey->SetSignature(ClampStoredKey(header.KeySignature));
  fKey->SetScale(ScaleModeFromV6(header.ScaleMode));
  SetSwingOptions((header.Swing & 1) != 0, (header.Swing & 2) != 0);

  tSystem& staves = fSheetParams->Staves();
  // The staves are cleared and rebuilt from the stream, so any staves present before are lost.
  staves.Clear();
  for (int i = 0; i < header.StaveCount; ++i) {
    uint8_t clef = 0;
    uint8_t staveOptions = 0;
    if (!StreamReadByte(aStream, clef) || !StreamReadByte(aStream, staveOptions))
      throw eReadError("tVoiceListStaff.ReadStream: stave record is incomplete");
    const auto flags = tStaveOptionsFileV6::FromBits(staveOptions);
    const int index =
        staves.AddStave(tStave::ClefTypeFromV6(clef), flags.Contains(tStaveOptionFileV6::ssoV6GrandStaff));
    if (flags.Contains(tStaveOptionFileV6::ssoV6HasLabel)) {
      QString caption;
      if (!StreamReadString(aStream, caption))
        return false;
      fSheetParams->SetStaveLabel(index, caption, tLabelStyle::lsNone);
    }
  }
  return true;
}

bool tVoiceListStaff::ReadHeaderV8(QIODevice& aStream, bool& aHasUnknownData, tVoiceListOptionsV8& aOptions,
                                   int& aVoiceCount)
{
  using enum tVoiceListOptionV8;
  tVoiceListHeaderV8 header;
  if (!header.Read(aStream))
    return false;
  aOptions = header.Options;
  aVoiceCount = header.VoiceCount;

  int beats = 0;
  int unit = 0;
  header.GetTimeSignature(beats, unit);
  fTimeSignature->SetIndex(header.IsNoTimeSignature() ? tTimeSignatureIndex::tsNoTime
                                                      : tTimeSignatureList::GetNearestTimeSignature(beats, unit));
  int key = 0;
  int mode = 0;
  header.GetKeyAndMode(key, mode);
  fKey->SetSignature(ClampStoredKey(key));
  fKey->SetScale(ScaleModeFromV6(uint8_t(mode)));
  SetSwingOptions(aOptions.Contains(vloSwing8), aOptions.Contains(vloSwing16));

  // These options carry data this reader does not understand, so they are flagged as unknown and
  // their data is skipped below.
  if (aOptions.Contains(vloHasAdditionalPreValues) || aOptions.Contains(vloString) || aOptions.Contains(vloCardinal) ||
      aOptions.Contains(vloBoolean))
    aHasUnknownData = true;

  // The order is pre-values, play type, page label, string, then cardinal. WriteStreamV8 only ever
  // produces play type and page label.
  if (aOptions.Contains(vloHasAdditionalPreValues) && !tAddValueTagStreamer::ReadSkipAll(aStream))
    return false;
  if (aOptions.Contains(vloHasPlayType) &&
      !fPlayType->ReadFromStream(aStream, tVoiceListVersion::vlv80, aHasUnknownData))
    return false;
  if (aOptions.Contains(vloHasPageLabel) &&
      !fSheetParams->SetPageLabelFromStream(aStream, tVoiceListVersion::vlv80, aHasUnknownData))
    return false;
  if (aOptions.Contains(vloString) && !SkipString(aStream))
    return false;
  if (aOptions.Contains(vloCardinal) && !SkipBytes(aStream, 4))
    return false;

  tSystem& staves = fSheetParams->Staves();
  staves.Clear();
  for (int i = 0; i < header.StaveCount; ++i) {
    uint8_t clefByte = 0;
    if (!StreamReadByte(aStream, clefByte))
      return false;
    tClefType clef = tClefType::ctG;
    // An unknown clef code keeps ctG and marks the data as unknown.
    if (!tStave::ClefTypeFromV8(clefByte, clef))
      aHasUnknownData = true;
    uint8_t staveOptions = 0;
    if (aOptions.Contains(vloStaveHasOptions)) {
      if (!StreamReadByte(aStream, staveOptions))
        return false;
      // vloStaveHasAdditionalValues sets the tags bit, so each stave's tag block is skipped.
      if (aOptions.Contains(vloStaveHasAdditionalValues))
        staveOptions |= cStaveOptTags;
    }
    tStaveGroupType group = tStaveGroupType::sgtNotGrouped;
    // A group byte is read when the score-wide group option is set or when this stave's own group
    // bit is set.
    if (aOptions.Contains(vloStaveHasGroupBracket) || (staveOptions & cStaveOptGroup)) {
      uint8_t groupByte = 0;
      if (!StreamReadByte(aStream, groupByte))
        return false;
      if (!tStave::GroupTypeFromV8(groupByte, group))
        aHasUnknownData = true;
    }
    const int index = staves.AddStave(clef, group);
    if (aOptions.Contains(vloStaveHasOptions) &&
        !ReadStaveOptionsV8(aStream, index, tStaveVoiceType::svtNormal, staveOptions, aHasUnknownData))
      return false;
  }

  if (aOptions.Contains(vloStavesHasChords)) {
    uint8_t chordOptions = 0;
    if (!StreamReadByte(aStream, chordOptions))
      return false;
    // The group bit is cleared because the writer never writes a group payload for the chord line.
    if (!ReadStaveOptionsV8(aStream, 0, tStaveVoiceType::svtChords, chordOptions & ~cStaveOptGroup, aHasUnknownData))
      return false;
  }
  return true;
}

bool tVoiceListStaff::ReadStaveOptionsV8(QIODevice& aStream, int aStaveIndex, tStaveVoiceType aVoiceType,
                                         uint8_t aOptions, bool& aHasUnknownData)
{
  // The stave may be missing, for example index 0 when no staves exist. Every payload is still
  // read, so the stream stays in step.
  tStave* stave = fSheetParams->Staves().Items(aStaveIndex);
  if (aOptions & cStaveOptMarking) {
    uint8_t markingByte = 0;
    if (!StreamReadByte(aStream, markingByte))
      return false;
    tStaveMarkingType marking = tStaveMarkingType::smtNotSet;
    // The marking byte is always consumed. An unknown code or a missing stave only marks the data
    // as unknown. Any marking that is read turns on stave markings for the sheet.
    if (tStave::MarkingFromV8(markingByte, marking) && stave != nullptr) {
      stave->SetMarkingType(aVoiceType, marking);
      stave->SetIsMarkingDimmed(aVoiceType, (aOptions & cStaveOptMarkingDimmed) != 0);
      fSheetParams->SetOption(tSheetParamsOption::soShowStaveMarkings, true);
    } else {
      aHasUnknownData = true;
    }
  }
  if (aOptions & cStaveOptLabel) {
    if (stave != nullptr) {
      if (!fSheetParams->SetStaveLabelFromStream(aVoiceType, aStaveIndex, aStream, tVoiceListVersion::vlv80,
                                                 aHasUnknownData))
        return false;
    } else {
      // A label of a stave that is not there is read past.
      tLabelStave label{QString()};
      if (!label.ReadFromStream(aStream, tVoiceListVersion::vlv80, aHasUnknownData))
        return false;
      aHasUnknownData = true;
    }
  }
  // These bits are skipped in the same order they are listed in the option byte.
  if (aOptions & (cStaveOptTags | cStaveOptByte | cStaveOptCardinal | cStaveOptString))
    aHasUnknownData = true;
  if ((aOptions & cStaveOptTags) && !tAddValueTagStreamer::ReadSkipAll(aStream))
    return false;
  if ((aOptions & cStaveOptByte) && !SkipBytes(aStream, 1))
    return false;
  if ((aOptions & cStaveOptCardinal) && !SkipBytes(aStream, 4))
    return false;
  if ((aOptions & cStaveOptString) && !SkipString(aStream))
    return false;
  return true;
}

bool tVoiceListStaff::ReadVoices(QIODevice& aStream, tVoiceListVersion aVersion, int aVoiceCount,
                                 tVoiceListOptionsV8 aOptions, bool& aHasUnknownData,
                                 std::vector<tVoiceStaff*>& aReadVoices)
{
  const bool v6 = aVersion != tVoiceListVersion::vlv80;
  const tSystem& staves = fSheetParams->Staves();
  // A score counts as grand-staff when it has exactly two staves and the first is part of a grand
  // staff.
  const bool grandStaffScore = staves.Count() == 2 && staves.Items(0)->IsPartOfGrandStaff();
  int noteCount = 0;
  for (int i = 0; i < aVoiceCount; ++i) {
    uint8_t classByte = 0;
    if (!StreamReadByte(aStream, classByte))
      return false;
    tVoiceStaff* voice = nullptr;
    switch (classByte) {
      case 0: voice = new tVoiceStaff(true, tVoiceRole::vrNone, QStringLiteral("unnamed")); break;
      case 1: voice = new tVoiceChordLeadSheet(true, tVoiceRole::vrNone, QStringLiteral("unnamed")); break;
      default:
        throw std::runtime_error("tVoiceListStaff.ReadStream: Cannot read Score. This is newer version. "
                                 "Please update Korvane using Check for Updates...");
    }
    voice->BeginUpdate();
    // The voice joins the list before its record is read, so a failed read leaves it in the score.
    Add(voice);
    aReadVoices.push_back(voice);
    // The harmony voice of a chord voice joins the score whatever happens to the record, and the
    // update bracket is closed also on an exception.
    struct tFinish
    {
      tVoiceListStaff* List;
      tVoiceStaff* Voice;
      ~tFinish()
      {
        if (tVoiceStaff* harmony = HarmonyVoiceOf(Voice); harmony != nullptr && !List->Contains(harmony))
          if (tVoiceStaff* adopted = AdoptHarmonyVoice(*List, Voice))
            List->Insert(List->IndexOf(Voice) + 1, adopted);
        Voice->EndUpdate();
      }
    } finish{this, voice};

    const bool ok =
        v6 ? voice->ReadStreamV6(aStream, aVersion) : voice->ReadStreamV8(aStream, aVersion, aOptions, aHasUnknownData);
    // V6 voices outside a grand-staff score that are not chord-quality voices get automatic stems.
    // This happens even when their read failed.
    if (v6 && !IsChordQuality(voice) && !grandStaffScore)
      voice->SetStemDirectionSetting(tStemDirectionSetting::sdAutoFromPitch);
    if (!ok)
      return false;
    // The note limit applies to the running total across all voices, not to each voice.
    noteCount += voice->Count();
    if (noteCount > cStoredScoreMaxNotes) {
      kvWarnInternal(OSFormat("tVoiceListStaff.ReadStream: more than %d notes in the score", {cStoredScoreMaxNotes}));
      return false;
    }
  }
  return true;
}

bool tVoiceListStaff::ReadTags(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData,
                               const std::function<tVoiceStaff*(int32_t aVoiceId)>& aGetVoiceFromVoiceId)
{
  return tAddValueTagStreamer::ReadAll(aStream, [&](const tAddValueTag& aTag, uint32_t aSize, bool& aAbort,
                                                    bool& aConsumed) {
    // Returning with aConsumed false leaves the payload of a self-contained tag unread here.
    if (aTag.IsSelfContained()) {
      aHasUnknownData = true;
      return;
    }
    tVoiceGenericItemType itemType = tVoiceGenericItemType::vgtNotSet;
    tNotesAddonType addOnType = tNotesAddonType::naoNotSet;
    // Generic item tags are checked first; add-on types are looked up only when the tag is not an
    // item.
    const bool item = tVoiceGenericItemList::SupportsTagId(aTag.TagId(), itemType);
    const bool addOn = !item && tNotesAddOnData::TagIdToNotesAddOn(aTag.TagId(), addOnType);
    if (!item && !addOn) {
      aHasUnknownData = true;
      return;
    }
    // The payload is handed over on its own, so that a reader can neither run into the next tag
    // nor leave part of its payload behind.
    QByteArray payload = aStream.read(qint64(aSize));
    // The payload has already been taken from the stream, so the tag counts as consumed even when
    // it was cut short.
    aConsumed = true;
    if (payload.size() != qint64(aSize)) {
      aAbort = true;
      return;
    }
    QBuffer buffer(&payload);
    buffer.open(QIODevice::ReadOnly);
    bool ok = false;
    if (item) {
      ok = fGenericItemList->ReadStreamAddItem(buffer, aVersion, aTag.TagId(), aHasUnknownData, aGetVoiceFromVoiceId);
      // A clap list that is read turns on the sheet's claps.
      if (ok && itemType == tVoiceGenericItemType::vgtClapList)
        fSheetParams->SetOption(tSheetParamsOption::soShowClaps, true);
    } else {
      ok = tNotesAddOnData::ReadStreamVoice(buffer, aVersion, aTag.TagId(), aHasUnknownData, aGetVoiceFromVoiceId);
    }
    if (!ok)
      aAbort = true;
  });
}

void tVoiceListStaff::AdjustSheetAfterRead()
{
  if (fTimeSignature->Index() != tTimeSignatureIndex::tsNoTime) {
    // With a time signature, only the shortest note value from visible voices is derived.
    fSheetParams->SetShortestNoteValue(GetShortestNoteValue(false));
    return;
  }
  const bool blockChords = std::any_of(begin(), end(), [](const tVoiceStaff* v) { return v->StaffBlockChords(); });
  const bool progression = std::any_of(begin(), end(), [](const tVoiceStaff* v) { return IsChordProg(v); });
  // A half-note grid with a left margin of 600 applies only to block-chord scores without a
  // progression. Every other no-time score uses whole notes.
  if (!blockChords || progression) {
    fSheetParams->SetShortestNoteValue(tNoteValue::nvWhole);
  } else {
    fSheetParams->SetShortestNoteValue(tNoteValue::nvHalf);
    fSheetParams->SetBarMarginLeftScaled(600);
  }
  // Scores without block chords get the narrow margins, and only block-chord scores show barlines.
  if (!blockChords) {
    fSheetParams->SetBarMarginRightScaled(0);
    fSheetParams->SetBarMarginLeftScaled(150);
  }
  fSheetParams->SetOption(tSheetParamsOption::soShowBarlines, blockChords);
  // This is the same arpeggio tempo rule that SetPlayChoice applies.
  if (fPlayType->DoubleTempoOnArpeggio()) {
    using enum tPlayMethodFileV6;
    const tPlayMethodFileV6 method = fPlayType->PlayChoice();
    fTimeSignature->SetNoTimeTempoIsDouble(method == pcAscending || method == pcDescending || method == pcRandom);
  }
}
