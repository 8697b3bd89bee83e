// The chord section of the setup streams. Reading checks every code against the range the
// stored records allow and takes the section over only once all of it was read and checked, so a
// section that fails leaves the setup as it was.

#include "setup/uExSetup.h"
#include "setup/uExSetup_Internal.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "theory/uToneLibrary.h"

#include <QBuffer>
#include <QIODevice>

#include <unordered_set>
#include <vector>

using enum tLessonVersion;
using namespace kvExSetupStream;

namespace {

// The top four bits of the V7 option word are always written set. ReadSection rejects any word
// below this value, which is exactly a word with one of those bits clear.
constexpr uint16_t cOptionWordFixedBits = 0xF000;
// These bits must be zero in a stored word, or ReadSection rejects it.
constexpr uint16_t cOptionWordReservedBits = 0x0780;  // bits 7-10
constexpr uint16_t cOptionPlayTonic = 1u << 4;
constexpr uint16_t cOptionRandomFirstIsRoot = 1u << 5;
constexpr uint16_t cOptionOverrideFollows = 1u << 6;
// Bits 0 to 3 hold the four options, in the order of the cOptionBits tables below. Bits 4, 5, 6
// and 11 are the flags named here.
constexpr uint16_t cOptionNewKeyEachQuestion = 1u << 11;

}  // namespace

// Everything one chord section holds, read and checked before it is taken over.
struct tChordExSetup::tSectionData
{
  // Checked IDs in the order they first appear in the stream. A repeated ID is dropped, so 5, 3, 5
  // becomes 5, 3.
  std::vector<int> IDs;
  tPlayStyleSet PlayMethods;
  tPlayCombinationFileV6 AscendingMode = tPlayCombinationFileV6::poForw;
  tPlayCombinationFileV6 DescendingMode = tPlayCombinationFileV6::poForw;
  tRootNKeyFileV7 RootNKey = tRootNKeyFileV7::rnkRandom;
  // Keys is filled only from a V7 record and KeysV6 only from a V6 record. TakeOver reads
  // whichever one matches the version.
  tKeySignaturesFileV7 Keys;
  std::array<uint8_t, 13> KeysV6{};
  tKeySignCycleFileV6 Cycle = tKeySignCycleFileV6::ksRandom;
  tChordRootOptions Root = tChordRootOptions::crAllTones;
  bool PlayTonic = false;
  tTonicType TonicType = tTonicType::tncNone;
  tChordVoicingFileV6 Voicing = tChordVoicingFileV6::cvRoot;
  tChordProgVoicingFileV5 ProgVoicing = tChordProgVoicingFileV5::cpvAllRoot;
  // RangeCode and Range hold the stored range code and custom bounds unchanged. TakeOver hands
  // them to the V7 or the V6 setter.
  uint8_t RangeCode = 0;
  tPitchRangeFileV6 Range;
  tCommonToneOptionsFileV6 CommonTone = tCommonToneOptionsFileV6::ctolFirstTone;
  int32_t CommonToneSemitones = 0;
  tChordExSetupOptions Options;
  bool NewKeyEachQuestion = true;
  // Set only when the V7 option word has the override bit and the word after the record was read.
  bool HasOverride = false;
  uint16_t Override = 0;
  tExPermissionsFileV6 PermissionsV6;
  tExPermissionsFileV7 PermissionsV7;
  // Byte 37 of the V7 record, checked to be at most 7.
  uint8_t ChordByte = 0;
};

// Fills a tSectionData from one stored chord section without touching the setup. aComplete becomes
// true only when everything was read. A short read returns early with aComplete false and a partly
// filled result, which LoadFromStream throws away. All range checks run here, so they come before
// any setup field changes.
tChordExSetup::tSectionData tChordExSetup::ReadSection(QIODevice& aStream, tLessonVersion aLessonVersion,
                                                       bool& aComplete) const
{
  using enum tChordExSetupOption;
  tSectionData d;
  aComplete = false;
  uint32_t size = 0;
  uint16_t count = 0;
  // The section starts with its byte size, which counts everything after the size itself. start
  // marks that point for the length check at the end.
  if (!StreamReadCardinal(aStream, size))
    return d;
  const int64_t start = aStream.pos();
  if (!StreamReadWord(aStream, count))
    return d;
  std::unordered_set<int> seen;
  for (int i = 0; i < count; ++i) {
    uint16_t id = 0;
    if (!StreamReadWord(aStream, id))
      return d;
    if (seen.insert(id).second)
      d.IDs.push_back(id);
  }

  // V7 layout, as BuildRecordV7 writes it: permissions first, then 18 play methods, 19/20
  // ascending/descending, 21 root-and-key, 22-23 key signature word, 24 cycle, 25 root selection,
  // 26 tonic type, 27 voicing, 28 progression voicing, 29 range code, 30/31 bounds, 32 common
  // tone, 33 semitones, 34 tempo, 35-36 option word, 37 chord byte, 38 reserved.
  if (IsV7(aLessonVersion)) {
    uint8_t r[cChordRecordV7Size];
    if (!ReadBytes(aStream, r, cChordRecordV7Size))
      return d;
    if (r[19] > 3 || r[20] > 3)
      Unsupported("Chord: Unsupported value of AscendingMode");
    d.AscendingMode = EnumFromOrd<tPlayCombinationFileV6>(r[19]);
    d.DescendingMode = EnumFromOrd<tPlayCombinationFileV6>(r[20]);
    d.RootNKey = Code<tRootNKeyFileV7>(r[21], "Chord: Unsupported value of RootNKey");
    d.Cycle = Code<tKeySignCycleFileV6>(r[24], "Chord: Unsupported value of KeySignCycle");
    if (r[25] > cMaxStoredChordRootSelection)
      Unsupported("Chord: Unsupported value of ChordRootSelection");
    d.Root = EnumFromOrd<tChordRootOptions>(r[25]);
    d.TonicType = Code<tTonicType>(r[26], "Chord: Unsupported value of TonicType");
    d.Voicing = Code<tChordVoicingFileV6>(r[27], "Chord: Unsupported value of Chord voicing");
    d.ProgVoicing = Code<tChordProgVoicingFileV5>(r[28], "Chord: Unsupported value of Chord progression voicing");
    d.CommonTone = Code<tCommonToneOptionsFileV6>(r[32], "Chord: Unsupported value of Common tone option");
    if (r[34] != 0)
      Unsupported("Chord: Unsupported value of tempo setting");
    // Little-endian, with the low byte at 35, which matches how SaveToStream patches it.
    const uint16_t options = Word(r + 35);
    // For example, 0xF011 passes, 0x7011 fails on the fixed bits, and 0xF091 fails on reserved bit
    // 7.
    if (options < cOptionWordFixedBits || (options & cOptionWordReservedBits) != 0)
      Unsupported("Melody: Unsupported Option");
    if (r[38] != 0)
      Unsupported("Chord: Unsupported setting");
    if (!EnumInRange<tToneRangeOption>(r[29]))
      throw eUnsupportedFeature(OSFormat(QStringLiteral("Pitch: unsupported aToneRangeV7:%d"), {int(r[29])}));
    d.PlayMethods = tPlayStyleSet::FromBits(r[18]);
    d.Keys = tKeySignaturesFileV7::FromBits(Word(r + 22));
    d.RangeCode = r[29];
    // The bounds are signed bytes, so a stored 0xFE reads as -2.
    d.Range = tPitchRangeFileV6{int8_t(r[30]), int8_t(r[31])};
    d.CommonToneSemitones = r[33];
    d.NewKeyEachQuestion = (options & cOptionNewKeyEachQuestion) != 0;
    d.PlayTonic = (options & cOptionPlayTonic) != 0;
    // Bit i of the option word maps to entry i. For example, 0xF005 includes olCommonTone and
    // olIntvComp_ShowIntervalNames.
    const tChordExSetupOption cOptionBits[4] = {olCommonTone, olChordProg_AddDeepRoot, olIntvComp_ShowIntervalNames,
                                                olChordProg_Remove5th};
    for (int i = 0; i < 4; ++i)
      if (options & (1u << i))
        d.Options.Include(cOptionBits[i]);
    if (options & cOptionRandomFirstIsRoot)
      d.Options.Include(olRandomFirstIsRoot);

    // The permissions are parsed from the leading bytes of the record already read, through an
    // in-memory device, so the outer stream's position does not move.
    QBuffer permissions;
    permissions.setData(reinterpret_cast<const char*>(r), tExPermissionsFileV7::cSize);
    permissions.open(QIODevice::ReadOnly);
    tExPermissions::ReadFileV7(permissions, d.PermissionsV7);
    d.ChordByte = r[37];
    if (d.ChordByte > 7)
      Unsupported("PermissionsV71Chord: Unsupported setting");
    // The override word follows the fixed record and counts toward the section size. It is read
    // only when the bit is set, matching what SaveToStream writes.
    if (options & cOptionOverrideFollows) {
      if (!StreamReadWord(aStream, d.Override))
        return d;
      CheckInstrOverrideStream(d.Override);
      d.HasOverride = true;
    }
  } else if (IsV6(aLessonVersion)) {
    // V6 layout, as BuildRecordV6 writes it: 0 play methods, 1/2 ascending/descending, 3 key mode,
    // 4-16 thirteen key bytes, 17 cycle, 18 specific-root flag, 19 root selection, 20 tonic
    // nibbles, 21 voicing, 22 progression voicing, 23 range code, 24/25 bounds, 26 common tone, 27
    // semitones, 28 onward permissions, 45-48 option cardinal.
    uint8_t r[cChordRecordV6Size];
    if (!ReadBytes(aStream, r, cChordRecordV6Size))
      return d;
    d.PlayMethods = tPlayStyleSet::FromBits(r[0]);
    if (r[1] > 3 || r[2] > 3)
      Unsupported("Chord: Unsupported value of AscendingMode");
    d.AscendingMode = EnumFromOrd<tPlayCombinationFileV6>(r[1]);
    d.DescendingMode = EnumFromOrd<tPlayCombinationFileV6>(r[2]);
    // Key mode 1 covers both specific key and specific root, and byte 18 tells them apart. An
    // unknown mode only warns and falls back to random.
    switch (r[3]) {
      case 0: d.RootNKey = tRootNKeyFileV7::rnkRandom; break;
      case 1: d.RootNKey = r[18] != 0 ? tRootNKeyFileV7::rnkSpecificRoot : tRootNKeyFileV7::rnkSpecificKey; break;
      case 2: d.RootNKey = tRootNKeyFileV7::rnkMelody; break;
      default:
        kvWarnInternal(
            OSFormat(QStringLiteral("tChordExSetup.SetAsChordV6file: unsupported _RootNkey:%d"), {int(r[3])}));
        d.RootNKey = tRootNKeyFileV7::rnkRandom;
        break;
    }
    std::copy(r + 4, r + 17, d.KeysV6.begin());
    d.Cycle = Code<tKeySignCycleFileV6>(r[17], "Chord: Unsupported value of KeySignCycle");
    if (r[19] > cMaxStoredChordRootSelection)
      Unsupported("Chord: Unsupported value of ChordRootSelection");
    d.Root = EnumFromOrd<tChordRootOptions>(r[19]);
    // The low nibble is the play-tonic flag and the high nibble the tonic type, so 0x21 reads as
    // play tonic on with type 2.
    d.PlayTonic = (r[20] & 0x0F) != 0;
    d.TonicType = Code<tTonicType>(uint8_t(r[20] >> 4), "Chord: Unsupported value of TonicType");
    d.Voicing = Code<tChordVoicingFileV6>(r[21], "Chord: Unsupported value of Chord voicing");
    d.ProgVoicing = Code<tChordProgVoicingFileV5>(r[22], "Chord: Unsupported value of Chord progression voicing");
    d.RangeCode = r[23];
    d.Range = tPitchRangeFileV6{int8_t(r[24]), int8_t(r[25])};
    d.CommonTone = Code<tCommonToneOptionsFileV6>(r[26], "Chord: Unsupported value of Common tone option");
    d.CommonToneSemitones = r[27];
    QBuffer permissions;
    permissions.setData(reinterpret_cast<const char*>(r + 28), tExPermissionsFileV6::cSize);
    permissions.open(QIODevice::ReadOnly);
    tExPermissions::ReadFileV6(permissions, d.PermissionsV6);
    const uint32_t options = Cardinal(r + 45);
    const tChordExSetupOption cOptionBits[4] = {olCommonTone, olChordProg_AddDeepRoot, olIntvComp_ShowIntervalNames,
                                                olChordProg_Remove5th};
    for (int i = 0; i < 4; ++i)
      if (options & (1u << i))
        d.Options.Include(cOptionBits[i]);
    // Bits 4 to 16 only produce a warning. The section still loads, without those options.
    for (int i = 4; i <= 16; ++i)
      if (options & (1u << i))
        kvWarnInternal(OSFormat(QStringLiteral("tChordExSetup.SetChordOptionsV6: unsupported lOptionV6:%d"), {i}));
  } else
    kvAssert(false, OSFormat(QStringLiteral("tChordExSetup.LoadFromStream: unsupported aLessonVersion:%s"),
                             {LessonVersionName(aLessonVersion)}));

  // Compares the bytes consumed since start with the stored size. A record of unexpected length is
  // therefore reported even after every field was read.
  const int64_t read = aStream.pos() - start;
  kvAssert(read == int64_t(size),
           OSFormat(QStringLiteral("tChordExSetup.LoadFromStream: Exercise setup format has changed: read:%d size:%d"),
                    {read, int64_t(size)}));
  aComplete = true;
  return d;
}

// Copies a fully read section into the setup, using the V7 or V6 fields as the version selects.
// CorrectValues runs last, after the permissions from either format are in place.
void tChordExSetup::TakeOver(const tSectionData& aData, tLessonVersion aLessonVersion)
{
  SetLoadedLessonVersion(aLessonVersion);
  // The ID list is replaced, not merged.
  fCheckedIDlist->Clear();
  for (int id : aData.IDs)
    fCheckedIDlist->Add(id);
  fPlayMethodSet = aData.PlayMethods;
  fAscendingMode = aData.AscendingMode;
  fDescendingMode = aData.DescendingMode;
  SetRootNKey(aData.RootNKey);
  SetKeySignatureCycle(aData.Cycle);
  fChordRootSelection = aData.Root;
  SetStoredPlayTonic(aData.PlayTonic);
  SetStoredPlayTonicType(aData.TonicType);
  fChordVoicing = aData.Voicing;
  fChordProg_Voicing = aData.ProgVoicing;
  fCommonToneType = aData.CommonTone;
  fCommonToneSemitones = aData.CommonToneSemitones;
  fOptions = aData.Options;
  if (IsV7(aLessonVersion)) {
    SetKeySignatures(aData.Keys);
    SetToneRangeAsV7(aData.RangeCode);
    SetToneRangeCustomLo(aData.Range.Lo);
    SetToneRangeCustomHi(aData.Range.Hi);
    SetNewKeyEachQuestion(aData.NewKeyEachQuestion);
    Permissions().SetAsFileV7(aData.PermissionsV7);
    Permissions().SetAsFileV71AddChord(aData.ChordByte);
    if (aData.HasOverride)
      SetInstrOverrideStream(aData.Override);
  } else {
    KeySignaturesFromV6(aData.KeysV6);
    SetToneRangeAsV6(aData.RangeCode, aData.Range);
    Permissions().SetAsV6file(aData.PermissionsV6);
  }
  Permissions().CorrectValues(aLessonVersion);
}

// The setup changes only when the whole section was read. The return value tells the caller
// whether that happened.
bool tChordExSetup::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  bool complete = false;
  const tSectionData data = ReadSection(aStream, aLessonVersion, complete);
  if (!complete)
    return false;
  TakeOver(data, aLessonVersion);
  return true;
}

// ---- Writing ---------------------------------------------------------------------------------

uint16_t tChordExSetup::OptionWordV7() const
{
  using enum tChordExSetupOption;
  // Starting from the fixed bits makes every written word pass ReadSection's check.
  uint16_t w = cOptionWordFixedBits;
  const tChordExSetupOption cOptionBits[4] = {olCommonTone, olChordProg_AddDeepRoot, olIntvComp_ShowIntervalNames,
                                              olChordProg_Remove5th};
  for (int i = 0; i < 4; ++i)
    if (fOptions.Contains(cOptionBits[i]))
      w |= uint16_t(1u << i);
  if (fOptions.Contains(olRandomFirstIsRoot))
    w |= cOptionRandomFirstIsRoot;
  // The override follows when either program is set, so an accompanying program is not lost when
  // the evaluated voice keeps its default (readers take the word whenever the bit is set).
  if (MidiInstEvalVoice() >= 0 || MidiInstAccompVoice() >= 0)
    w |= cOptionOverrideFollows;
  if (StoredPlayTonic())
    w |= cOptionPlayTonic;
  if (NewKeyEachQuestion())
    w |= cOptionNewKeyEachQuestion;
  return w;
}

// Writes the fields in the order ReadSection reads them. The buffer's length must equal
// cChordRecordV7Size, or a reader falls out of step.
QByteArray tChordExSetup::BuildRecordV7(const tExPermissionsFileV7& aPermissions) const
{
  // A root selection above the stored maximum would make a record that ReadSection rejects, so it
  // is caught before writing.
  if (Ord(fChordRootSelection) > cMaxStoredChordRootSelection)
    Unsupported("Chord: Unsupported value of ChordRootSelection");
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  aPermissions.Write(b);
  StreamWriteByte(b, uint8_t(fPlayMethodSet.Bits()));
  StreamWriteByte(b, uint8_t(Ord(fAscendingMode)));
  StreamWriteByte(b, uint8_t(Ord(fDescendingMode)));
  StreamWriteByte(b, uint8_t(Ord(RootNKey())));
  StreamWriteWord(b, uint16_t(KeySignatures().Bits()));
  StreamWriteByte(b, uint8_t(Ord(KeySignatureCycle())));
  StreamWriteByte(b, uint8_t(Ord(fChordRootSelection)));
  StreamWriteByte(b, uint8_t(Ord(StoredPlayTonicType())));
  StreamWriteByte(b, uint8_t(Ord(fChordVoicing)));
  StreamWriteByte(b, uint8_t(Ord(fChordProg_Voicing)));
  // The bounds are written as short ints and read back as signed bytes at offsets 30 and 31.
  StreamWriteByte(b, GetToneRangeAsV7());
  StreamWriteShortInt(b, ToneRangeCustomLo());
  StreamWriteShortInt(b, ToneRangeCustomHi());
  StreamWriteByte(b, uint8_t(Ord(fCommonToneType)));
  StreamWriteByte(b, uint8_t(fCommonToneSemitones));
  // ReadSection rejects a non-zero tempo byte.
  StreamWriteByte(b, 0);  // tempo setting
  StreamWriteWord(b, OptionWordV7());
  StreamWriteByte(b, Permissions().AsFileV71AddChord());
  StreamWriteByte(b, 0);  // reserved
  return b.data();
}

QByteArray tChordExSetup::ChordRecordV7() const
{
  return BuildRecordV7(Permissions().AsFileV7());
}

// A V6 record cannot hold the random-first-is-root option, and its key mode alone cannot tell
// specific key from specific root. The first case only warns, and the second is resolved by the
// flag byte after the cycle.
QByteArray tChordExSetup::BuildRecordV6() const
{
  using enum tRootNKeyFileV7;
  kvAssert(Ord(fChordRootSelection) <= cMaxStoredChordRootSelection,
           QStringLiteral("tChordExSetup.GetAsChordV6file: fChordRootSelection out of range"));
  uint8_t keyMode = 0;
  switch (RootNKey()) {
    case rnkRandom: keyMode = 0; break;
    case rnkSpecificKey:
    case rnkSpecificRoot: keyMode = 1; break;
    case rnkMelody: keyMode = 2; break;
    default:
      kvAssert(false,
               OSFormat(QStringLiteral("tChordExSetup.GetAsChordV6file: unsupported fRootNKey:%d"), {Ord(RootNKey())}));
      break;
  }
  uint32_t options = 0;
  const tChordExSetupOption cOptionBits[4] = {
      tChordExSetupOption::olCommonTone, tChordExSetupOption::olChordProg_AddDeepRoot,
      tChordExSetupOption::olIntvComp_ShowIntervalNames, tChordExSetupOption::olChordProg_Remove5th};
  for (int i = 0; i < 4; ++i)
    if (fOptions.Contains(cOptionBits[i]))
      options |= 1u << i;
  if (fOptions.Contains(tChordExSetupOption::olRandomFirstIsRoot))
    kvWarnInternal(OSFormat(QStringLiteral("tChordExSetup.GetChordOptionsV6: unsupported lOption:%d"),
                            {Ord(tChordExSetupOption::olRandomFirstIsRoot)}));
  uint8_t rangeCode = 0;
  tPitchRangeFileV6 range;
  GetToneRangeAsV6(rangeCode, range);

  QBuffer b;
  b.open(QIODevice::WriteOnly);
  StreamWriteByte(b, uint8_t(fPlayMethodSet.Bits()));
  StreamWriteByte(b, uint8_t(Ord(fAscendingMode)));
  StreamWriteByte(b, uint8_t(Ord(fDescendingMode)));
  StreamWriteByte(b, keyMode);
  for (uint8_t key : KeySignaturesToV6())
    StreamWriteByte(b, key);
  StreamWriteByte(b, uint8_t(Ord(KeySignatureCycle())));
  // Byte 18: ReadSection turns key mode 1 into specific root when this byte is non-zero.
  StreamWriteByte(b, RootNKey() == rnkSpecificRoot ? 1 : 0);
  StreamWriteByte(b, uint8_t(Ord(fChordRootSelection)));
  // For example, tonic type 2 with play tonic on gives 2*16+1 = 33.
  StreamWriteByte(b, uint8_t(Ord(StoredPlayTonicType()) * 16 + (StoredPlayTonic() ? 1 : 0)));
  StreamWriteByte(b, uint8_t(Ord(fChordVoicing)));
  StreamWriteByte(b, uint8_t(Ord(fChordProg_Voicing)));
  StreamWriteByte(b, rangeCode);
  StreamWriteShortInt(b, range.Lo);
  StreamWriteShortInt(b, range.Hi);
  StreamWriteByte(b, uint8_t(Ord(fCommonToneType)));
  StreamWriteByte(b, uint8_t(fCommonToneSemitones));
  Permissions().AsV6file().Write(b);
  StreamWriteCardinal(b, options);
  return b.data();
}

// Writes a size placeholder, the ID count, the IDs, the record and, for lv72 only, the override
// word, then patches the size. written counts the bytes after the size field, and the return value
// adds 4 for the field itself.
int tChordExSetup::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  QByteArray record;
  bool writeOverride = false;
  if (IsV7(aLessonVersion)) {
    record = BuildRecordV7(Permissions().GetAsFileV7());
    uint16_t options = Word(reinterpret_cast<const uint8_t*>(record.constData()) + 35);
    // Only lv72 keeps the override bit. Other V7 versions get the bit cleared in the record and no
    // word written, so the bit and the word always agree for ReadSection.
    if (aLessonVersion != lv72)
      options &= uint16_t(~cOptionOverrideFollows);
    record[35] = char(options & 0xFF);
    record[36] = char(options >> 8);
    writeOverride = (options & cOptionOverrideFollows) != 0;
  } else if (IsV6(aLessonVersion))
    record = BuildRecordV6();
  else
    kvAssert(false, OSFormat(QStringLiteral("tChordExSetup.SaveToStream: unsupported aLessonVersion:%s"),
                             {LessonVersionName(aLessonVersion)}));

  int64_t sizePosition = 0;
  StreamReserveCardinal(aStream, sizePosition);
  // IDs are narrowed to 16 bits, and ReadSection reads them back as words.
  int written = StreamWriteWord(aStream, uint16_t(fCheckedIDlist->Count()));
  for (int id : fCheckedIDlist->Values())
    written += StreamWriteWord(aStream, uint16_t(id));
  written += int(aStream.write(record));
  if (writeOverride)
    written += StreamWriteWord(aStream, GetInstrOverrideStream());
  StreamPatchCardinal(aStream, sizePosition, uint32_t(written));
  return written + 4;
}
