// tVoiceStaff: the voice records of the score stream (both generations), the preparation of the
// notes before writing and the rebuilding of positions, links, scale degrees, polyphony and the
// MIDI profile after reading.

#include "score/uVoices_Stream.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"
#include "theory/uNote_Records.h"

#include <QIODevice>

#include <array>
#include <memory>

namespace {

// Reads and writes voice staves in two stream generations, and restores the state derived from
// their notes after reading. The older generation writes a fixed-size header (tVoiceFileV6), an
// optional custom title, then the note records. The newer generation begins with a 24-bit word of
// flags that says which optional header fields and which note fields follow, and the note records
// are read and written with that same word. Writing always starts with WriteStreamPreprocessing,
// which fixes polyphony and turns link pointers into indexes. A successful read ends with
// ReadStreamPostprocessing, which rebuilds scale degrees, positions, links, polyphony and the MIDI
// profile. A single resolver, set through RegisterVoiceMidiProfileResolver, turns a MIDI profile
// into program, bank, tone and velocity when converted profiles are written.
tVoiceMidiProfileResolver& Resolver()
{
  static tVoiceMidiProfileResolver resolver;
  return resolver;
}

// Both link modes of a tie count, so a start tie and the tied note it points to are treated alike.
bool IsTieLink(const tNoteLink& aLink)
{
  return aLink.LinkType() == tNoteLinkType::tstTie || aLink.LinkType() == tNoteLinkType::tstTied;
}

QString LinkTypeName(tNoteLinkType aType)
{
  // Names are looked up by the enumerator's ordinal, so this order must follow the declaration
  // order of tNoteLinkType; the result is used only in warning texts.
  static const std::array<const char*, 6> names{"tstNone", "tstTie", "tstTied", "tstSlur", "tstBeam", "tstTuplet"};
  return QString::fromLatin1(names[size_t(Ord(aType))]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The MIDI profile resolver

void RegisterVoiceMidiProfileResolver(tVoiceMidiProfileResolver aResolver)
{
  // Replaces any resolver set earlier; assigning an empty one makes HasVoiceMidiProfileResolver
  // false again.
  Resolver() = std::move(aResolver);
}

bool HasVoiceMidiProfileResolver()
{
  return static_cast<bool>(Resolver());
}

bool ResolveVoiceMidiProfile(tVoiceMidiProfile aMidiProfile, int16_t& aInstrument, int16_t& aBank, int16_t& aTone,
                             int16_t& aVelocity)
{
  // Without a resolver the output parameters are left as the caller set them, and false tells
  // GetInstrumentToWrite to write no program.
  if (!Resolver())
    return false;
  Resolver()(aMidiProfile, aInstrument, aBank, aTone, aVelocity);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The older generation's header

int tVoiceFileV6::Write(QIODevice& aStream) const
{
  // The order must match the offsets Read decodes: the count in bytes 0–3, six single bytes in
  // 4–9, VoiceId in 10–11. The return value is the sum of the bytes each call reports.
  int written = StreamWriteInteger(aStream, NoteCount);
  written += StreamWriteByte(aStream, DestStave);
  written += StreamWriteByte(aStream, Reserved5);
  written += StreamWriteByte(aStream, Reserved6);
  written += StreamWriteByte(aStream, StemDirection);
  written += StreamWriteByte(aStream, Reserved8);
  written += StreamWriteByte(aStream, TitleEnum);
  written += StreamWriteWord(aStream, VoiceId);
  return written;
}

void tVoiceFileV6::Read(QIODevice& aStream)
{
  // The whole header is taken in one read; a short read throws eReadError instead of returning
  // false, so ReadStreamV6 passes that exception on to its caller.
  const QByteArray bytes = aStream.read(cSize);
  if (bytes.size() != cSize)
    throw eReadError("tVoiceFileV6.Read: stream read error");
  const auto byte = [&bytes](int aOffset) { return static_cast<uint8_t>(bytes[aOffset]); };
  // Little-endian: the bytes 0x10 0x27 0x00 0x00 give 0x2710, which is 10000.
  NoteCount =
      int32_t(uint32_t(byte(0)) | (uint32_t(byte(1)) << 8) | (uint32_t(byte(2)) << 16) | (uint32_t(byte(3)) << 24));
  DestStave = byte(4);
  Reserved5 = byte(5);
  Reserved6 = byte(6);
  StemDirection = byte(7);
  Reserved8 = byte(8);
  TitleEnum = byte(9);
  // Also little-endian: bytes 0x05 0x01 give VoiceId 0x0105, which is 261.
  VoiceId = uint16_t(byte(10) | (byte(11) << 8));
}

// ---------------------------------------------------------------------------------------------
// Stored codes of the newer generation

uint8_t StemDirectionAsV8(tStemDirectionSetting aValue)
{
  // These codes are the positions in StemDirectionFromV8's table, so a code written here reads
  // back as the same setting.
  switch (aValue) {
    case tStemDirectionSetting::sdAutoFromPitch: return 0;
    case tStemDirectionSetting::sdAlwaysUp: return 1;
    case tStemDirectionSetting::sdAlwaysDown: return 2;
    case tStemDirectionSetting::sdIndividual: return 3;
  }
  // Reached only for a value outside the four cases; such a value is stored as 0, which reads back
  // as automatic.
  kvWarnInternal(QStringLiteral("tVoiceStaff.StemDirectionAsV8: V8 StemDirection not implemented"));
  return 0;
}

bool StemDirectionFromV8(uint8_t aCode, tStemDirectionSetting& aValue)
{
  static constexpr std::array<tStemDirectionSetting, 4> cCodes{
      tStemDirectionSetting::sdAutoFromPitch, tStemDirectionSetting::sdAlwaysUp, tStemDirectionSetting::sdAlwaysDown,
      tStemDirectionSetting::sdIndividual};
  // An unknown code returns false and leaves aValue as it was; ReadVoiceHeaderV8 then keeps the
  // current setting and flags unknown data.
  if (aCode >= cCodes.size())
    return false;
  aValue = cCodes[aCode];
  return true;
}

uint8_t VoiceTitleEnumAsV8(tVoiceTitleEnum aValue)
{
  // The stored code is the enumerator's ordinal. Values after vtBass have no code and are written
  // as 0 with a warning.
  if (Ord(aValue) > Ord(tVoiceTitleEnum::vtBass)) {
    kvWarnInternal(QStringLiteral("tVoiceStaff.VoiceTitleEnumAsV8: V8 TitleEnum not implemented"));
    return 0;
  }
  return uint8_t(Ord(aValue));
}

bool VoiceTitleEnumFromV8(uint8_t aCode, tVoiceTitleEnum& aValue)
{
  // Only the upper bound is checked, so 0 up to vtBass's ordinal are accepted. On a larger code
  // aValue is left unchanged.
  if (aCode > Ord(tVoiceTitleEnum::vtBass))
    return false;
  aValue = static_cast<tVoiceTitleEnum>(aCode);
  return true;
}

uint8_t VoiceRoleAsV8(tVoiceRole aValue)
{
  if (Ord(aValue) > Ord(tVoiceRole::vrStandalone)) {
    kvWarnInternal(QStringLiteral("tVoiceStaff.VoiceRoleAsV8: V8 VoiceRole not implemented"));
    return 0;
  }
  return uint8_t(Ord(aValue));
}

bool VoiceRoleFromV8(uint8_t aCode, tVoiceRole& aValue)
{
  if (aCode > Ord(tVoiceRole::vrStandalone))
    return false;
  aValue = static_cast<tVoiceRole>(aCode);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Before writing

void tVoiceStaff::WriteStreamPreprocessing(tVoiceListVersion aVersion)
{
  // Polyphony is recomputed here because both the monophonic flag of the newer header and the
  // conversion below depend on it.
  SetIsPolyphonic(CheckIsPolyphonic());
  // The older generation has no way to store polyphony, so the voice itself is made monophonic
  // before writing. This change stays on the voice after the write.
  if (aVersion == tVoiceListVersion::vlv60 && fIsPolyphonic)
    ConvertPolyToMonophonic();
  // This runs last, so the stored indexes refer to the note order left after any conversion.
  NotePointersToIndexes();
}

// ---------------------------------------------------------------------------------------------
// The older generation

tVoiceFileV6 tVoiceStaff::GetAsVoiceV6(tVoiceListVersion aVersion) const
{
  tVoiceFileV6 header;
  header.NoteCount = Count();
  // Only the low byte is stored: a destination stave of 260 is written as 4.
  header.DestStave = uint8_t(fStaffDestStave & 0xFF);
  // The older codes differ from the newer ones. Both automatic and individual settings become 2,
  // and 2 reads back as automatic.
  switch (fStemDirectionSetting) {
    case tStemDirectionSetting::sdAlwaysUp: header.StemDirection = 0; break;
    case tStemDirectionSetting::sdAlwaysDown: header.StemDirection = 1; break;
    default: header.StemDirection = 2; break;
  }
  if (Ord(fVoiceTitleEnum) > Ord(tVoiceTitleEnum::vtBass))
    kvWarnInternal(QStringLiteral("tVoiceStaff.GetAsVoiceV6: Unknown fVoiceTitleEnum"));
  header.TitleEnum = uint8_t(Ord(fVoiceTitleEnum));
  // The ID is stored only in vlv80in60 headers; for vlv60 the header keeps its default. An
  // out-of-range ID is warned about and cut to 16 bits, so 0x12345 is written as 0x2345.
  if (aVersion == tVoiceListVersion::vlv80in60) {
    const int32_t id = VoiceId();
    if (id < 0 || id > 0xFFFF)
      kvWarnInternal(OSFormat("tVoiceStaff.GetAsVoiceV6: out of range VoiceId:%d %s",
                              {id, QString::number(uint32_t(id), 16).toUpper().rightJustified(8, QLatin1Char('0'))}));
    header.VoiceId = uint16_t(id & 0xFFFF);
  }
  return header;
}

void tVoiceStaff::ReadVoiceHeaderV6(const tVoiceFileV6& aHeader)
{
  SetStaffDestStave(aHeader.DestStave);
  // This reverses GetAsVoiceV6's mapping. Any code other than 0 or 1 reads as automatic.
  switch (aHeader.StemDirection) {
    case 0: SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp); break;
    case 1: SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysDown); break;
    default: SetStemDirectionSetting(tStemDirectionSetting::sdAutoFromPitch); break;
  }
  // Codes outside 1 up to vtBass, including 0, become vtNoTitle.
  fVoiceTitleEnum = aHeader.TitleEnum >= 1 && aHeader.TitleEnum <= Ord(tVoiceTitleEnum::vtBass)
                        ? static_cast<tVoiceTitleEnum>(aHeader.TitleEnum)
                        : tVoiceTitleEnum::vtNoTitle;
  // An ID of 0 means none was stored, and the voice keeps the ID it already has.
  if (aHeader.VoiceId != 0)
    SetVoiceId(aHeader.VoiceId);
}

int tVoiceStaff::WriteStreamV6(QIODevice& aStream, tVoiceListVersion aVersion)
{
  // Any other version writes nothing and reports 0 bytes.
  if (aVersion != tVoiceListVersion::vlv60 && aVersion != tVoiceListVersion::vlv80in60)
    return 0;
  WriteStreamPreprocessing(aVersion);
  int written = GetAsVoiceV6(aVersion).Write(aStream);
  // The custom title string follows the header only for vtCustom; ReadStreamV6 tests the same
  // condition after the header.
  if (fVoiceTitleEnum == tVoiceTitleEnum::vtCustom)
    written += StreamWriteString(aStream, fCustomTitle);
  // The notes of a voice without rhythm are written without timing.
  const bool noTime = !HasRhythm();
  for (tNote* note : *this)
    written += tNoteRecords::WriteStreamV6(*note, aStream, aVersion, noTime);
  return written;
}

bool tVoiceStaff::ReadStreamV6(QIODevice& aStream, tVoiceListVersion aVersion)
{
  if (aVersion != tVoiceListVersion::vlv60 && aVersion != tVoiceListVersion::vlv80in60)
    return false;
  tVoiceFileV6 header;
  // A short header throws here, before BeginUpdate, so no update bracket is left open.
  header.Read(aStream);
  ReadVoiceHeaderV6(header);
  if (fVoiceTitleEnum == tVoiceTitleEnum::vtCustom && !StreamReadString(aStream, fCustomTitle))
    return false;
  // The count is checked only after the header and title have been applied, so a false return
  // still leaves them on the voice.
  if (header.NoteCount < 0 || header.NoteCount > cStoredVoiceMaxNotes)
    return false;
  // The catch calls EndUpdate before rethrowing, so BeginUpdate and EndUpdate stay paired even
  // when a note read throws.
  BeginUpdate();
  bool result = true;
  try {
    for (int32_t k = 0; k < header.NoteCount; ++k) {
      // The unique_ptr owns the note until AddNote takes it over. A rejected note is freed when
      // the loop breaks.
      auto note = std::make_unique<tNote>();
      // A position in bar outside 0 to cStoredMaxPositionInBar ends the read. The notes added
      // before it stay in the voice.
      if (!tNoteRecords::ReadStreamV6(*note, aStream, aVersion) || note->PositionInBar() < 0 ||
          note->PositionInBar() > cStoredMaxPositionInBar) {
        result = false;
        break;
      }
      AddNote(note.release());
    }
    // Postprocessing runs only after every note was read. Empty options and included values leave
    // only the older-generation branches active.
    if (result)
      ReadStreamPostprocessing(aVersion, tVoiceListOptionsV8{}, tVoiceIncludedValuesV8{});
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return result;
}

// ---------------------------------------------------------------------------------------------
// The newer generation

bool tVoiceStaff::GetInstrumentToWrite(tVoiceListOptionsV8 aOptions, int8_t& aProgram) const
{
  // A voice without a stave never counts as percussive.
  const bool percussive = HasStave() && GetIsPercussive();
  const bool converted = aOptions.Contains(tVoiceListOptionV8::vloVoiceInstConvProfile);
  // A voice with its own program writes it, unless percussive. For example, own profile with
  // program 40 gives aProgram 40 and true.
  if (MidiProfile() == tVoiceMidiProfile::vmpVoicesOwn && !percussive) {
    // With converted profiles a program of 0 is written as a resolved one is: not at all. A
    // reader takes such a voice (no lead sheet) for one with its own program 0
    // (ReadStreamPostprocessing), so a record read and written again keeps its bytes.
    if (converted && MidiInstrument() == 0 && dynamic_cast<const tVoiceChordLeadSheet*>(this) == nullptr)
      return false;
    aProgram = MidiInstrument();
    return true;
  }
  // Every other profile writes a program only with converted profiles, and only if the resolver
  // gives a positive value: the tone for percussive voices, the instrument otherwise. A resolved 0
  // writes nothing, and a value from 128 to 255 becomes negative in int8_t, so it is not written
  // either.
  if (converted) {
    int16_t instrument = 0;
    int16_t bank = 0;
    int16_t tone = 0;
    int16_t velocity = 0;
    if (ResolveVoiceMidiProfile(MidiProfile(), instrument, bank, tone, velocity)) {
      const auto program = static_cast<int8_t>((percussive ? tone : instrument) & 0xFF);
      if (program > 0) {
        aProgram = program;
        return true;
      }
    }
  }
  return false;
}

tVoiceIncludedValuesV8 tVoiceStaff::GetIncludedValuesV8(tVoiceListOptionsV8 aOptions, int8_t& aProgram,
                                                        bool& aWriteProgram) const
{
  using enum tVoiceIncludedValueV8;
  tVoiceIncludedValuesV8 word;
  // Counts up to 255 take one byte, larger counts a word.
  if (Count() < 256)
    word.Include(vivNoteCount1B);
  // The destination stave is written only when it is positive; a reader that finds it absent sets
  // 0.
  if (fStaffDestStave > 0)
    word.Include(vivDestStave);
  word.Set(vivAutoNotesStave, fAutoCalculateNotesStave);
  word.Set(vivAutoBeaming, fAutoCalculateBeaming);
  word.Set(vivHiddenNotes, fHideNotes);
  word.Set(vivToneStepDiff, fStaffToneSteps);
  // Without the visibility option the bit is forced on, so the voice reads back as visible.
  word.Set(vivVisible, fVisible || !aOptions.Contains(tVoiceListOptionV8::vloVoiceHasVisibility));
  word.Set(vivStemDirection, GetStemDirectionSetting() != tStemDirectionSetting::sdAutoFromPitch);
  word.Set(vivTitleEnum, fVoiceTitleEnum != tVoiceTitleEnum::vtNoTitle);
  // The program is decided once and handed out, so WriteVoiceHeaderV8 writes exactly what the flag
  // promises.
  aWriteProgram = GetInstrumentToWrite(aOptions, aProgram);
  word.Set(vivInstrumentOrTone, aWriteProgram);
  word.Set(vivVoiceRole, VoiceRole() != tVoiceRole::vrNone);
  word.Set(vivNotesHasBlockChords, fStaffBlockChords);
  // This uses the fIsPolyphonic that WriteStreamPreprocessing has just recomputed.
  word.Set(vivNotesMonophonic, !fIsPolyphonic);
  const tStave* stave = HasStave() ? GetStave() : nullptr;
  // Pitch is stored for every voice except one on a percussion-line stave; a voice without a stave
  // stores pitch.
  word.Set(vivNoteHasPitch, stave == nullptr || stave->ClefType() != tClefType::ctPercussionLine);
  word.Set(vivNoteHasNotevalue, HasRhythm());
  word.Set(vivNoteHasVelocity, HasExplicitAccentuation());
  word.Set(vivNoteHasChordQuality, dynamic_cast<const tVoiceChordQuality*>(this) != nullptr);
  return word;
}

tVoiceIncludedValuesV8 tVoiceStaff::WriteVoiceHeaderV8(QIODevice& aStream, tVoiceListOptionsV8 aOptions, int& aWritten)
{
  using enum tVoiceIncludedValueV8;
  int8_t program = 0;
  bool writeProgram = false;
  const tVoiceIncludedValuesV8 word = GetIncludedValuesV8(aOptions, program, writeProgram);
  // The word goes first in 24 bits. The fields after it must keep the order ReadVoiceHeaderV8
  // reads them in.
  aWritten += StreamWriteUInt24(aStream, int32_t(word.Bits()));
  if (word.Contains(vivNoteCount1B))
    aWritten += StreamWriteByte(aStream, uint8_t(Count()));
  else
    aWritten += StreamWriteWord(aStream, uint16_t(std::min(Count(), 0xFFFF)));
  if (word.Contains(vivDestStave))
    aWritten += StreamWriteByte(aStream, uint8_t(fStaffDestStave & 0xFF));
  if (word.Contains(vivStemDirection))
    aWritten += StreamWriteByte(aStream, StemDirectionAsV8(GetStemDirectionSetting()));
  if (word.Contains(vivTitleEnum)) {
    aWritten += StreamWriteByte(aStream, VoiceTitleEnumAsV8(fVoiceTitleEnum));
    if (fVoiceTitleEnum == tVoiceTitleEnum::vtCustom)
      aWritten += StreamWriteString(aStream, fCustomTitle);
  }
  if (word.Contains(vivInstrumentOrTone))
    aWritten += StreamWriteShortInt(aStream, program);
  // The ID is governed by the list options, not by the word, and only its low byte is stored.
  if (aOptions.Contains(tVoiceListOptionV8::vloVoiceHasID))
    aWritten += StreamWriteByte(aStream, uint8_t(VoiceId() & 0xFF));
  if (word.Contains(vivVoiceRole))
    aWritten += StreamWriteByte(aStream, VoiceRoleAsV8(VoiceRole()));
  return word;
}

int tVoiceStaff::WriteStreamV8(QIODevice& aStream, tVoiceListVersion aVersion, tVoiceListOptionsV8 aOptions)
{
  if (aVersion != tVoiceListVersion::vlv80)
    return 0;
  WriteStreamPreprocessing(aVersion);
  // The warning comes before the header, which itself stores the clamped count.
  if (Count() > 0xFFFF)
    kvWarnInternal(OSFormat("tVoiceStaff.WriteStreamV8: Count:%d too large, only 65535 notes are written", {Count()}));
  int written = 0;
  const tVoiceIncludedValuesV8 word = WriteVoiceHeaderV8(aStream, aOptions, written);
  // This matches the clamped count written in the header.
  const int count = std::min(Count(), 0xFFFF);
  // Chords take their stems from the tone farthest from the middle line for drawing; what they
  // store stays what they stored before: a harmony voice no direction (a stem up in the record),
  // the tones of an ordinary block chord each the stem of its own pitch. Neither voice header
  // asks a reader to take the stored stems (the setting is automatic), so a score read and
  // written again keeps its bytes. A voice without metre stores no note values: its notes are
  // read without one, and so without a stem, which is what their records say (a progression's
  // chords in an answer's record, whatever their value). Beamed notes, chords among them, store
  // the stems and right snips their beams were drawn with: derived bytes, which a reader takes
  // only for a voice that stores its beams or a stem setting, as it beams and sets the stems of
  // the others again.
  struct tStoredStems
  {
    tVoiceStaff& Voice;
    std::vector<tStemDirection> Drawn;
    // The constructor changes stems only for the write; Drawn keeps the drawn ones so the
    // destructor can put them back.
    explicit tStoredStems(tVoiceStaff& aVoice) : Voice(aVoice)
    {
      // For a harmony voice or a voice without rhythm, every note's stem is replaced: with
      // sdNotSet when the voice has rhythm, with sdNone when it has not.
      if (Voice.IsHarmonyVoice() || !Voice.HasRhythm()) {
        const tStemDirection stored = Voice.HasRhythm() ? tStemDirection::sdNotSet : tStemDirection::sdNone;
        for (tNote* note : Voice) {
          Drawn.push_back(note->StemDirection());
          note->SetStemDirection(stored);
        }
        return;
      }
      // Other voices are recalculated only if they are block-chord voices with the automatic
      // setting. For all others Drawn stays empty and the notes are written as drawn.
      if (!Voice.StaffBlockChords() || Voice.GetStemDirectionSetting() != tStemDirectionSetting::sdAutoFromPitch)
        return;
      for (tNote* note : Voice)
        Drawn.push_back(note->StemDirection());
      const int middleLineTone = Voice.StemMiddleLineTone();
      // UnbeamedChordEnd gives the end of the group that starts at i. Single notes (end − i of 1)
      // are skipped. In groups of two or more, only notes with an explicit up or down get the stem
      // of their own pitch.
      for (int i = 0; i < Voice.Count();) {
        const int end = Voice.UnbeamedChordEnd(i);
        for (int k = i; k < end && end - i > 1; ++k) {
          tNote& note = *Voice.Items(k);
          if (note.StemDirection() == tStemDirection::sdUp || note.StemDirection() == tStemDirection::sdDown)
            Voice.SetStemDirectionOfNote(note, tStemDirectionSetting::sdAutoFromPitch, middleLineTone);
        }
        i = end;
      }
    }
    // Runs once the write loop is done, and also when a write throws. The bound on Count keeps
    // restoration inside the voice.
    ~tStoredStems()
    {
      for (size_t k = 0; k < Drawn.size() && k < size_t(Voice.Count()); ++k)
        Voice.Items(int(k))->SetStemDirection(Drawn[k]);
    }
  } stored(*this);
  // Each note is written with the same word as the header, so its record holds exactly the fields
  // the flags announce.
  for (int k = 0; k < count; ++k)
    written += tNoteRecords::WriteStreamV8(*Items(k), aStream, aVersion, word);
  return written;
}

bool tVoiceStaff::ReadVoiceHeaderV8(QIODevice& aStream, tVoiceListOptionsV8 aOptions, tVoiceIncludedValuesV8& aWord,
                                    int& aNoteCount, bool& aHasUnknownData)
{
  using enum tVoiceIncludedValueV8;
  // Bits outside the known set only flag unknown data; reading goes on with the known fields.
  int32_t bits = 0;
  if (!StreamReadUInt24ToInt(aStream, bits))
    return false;
  aWord = tVoiceIncludedValuesV8::FromBits(uint64_t(uint32_t(bits)));
  if ((uint32_t(bits) & cVoiceIncludedValuesV8Unknown) != 0)
    aHasUnknownData = true;
  fAutoCalculateNotesStave = aWord.Contains(vivAutoNotesStave);
  fAutoCalculateBeaming = aWord.Contains(vivAutoBeaming);
  SetVisible(aWord.Contains(vivVisible));
  fHideNotes = aWord.Contains(vivHiddenNotes);
  SetMute(aWord.Contains(vivMute));
  fStaffToneSteps = aWord.Contains(vivToneStepDiff);
  fStaffBlockChords = aWord.Contains(vivNotesHasBlockChords);

  // The count's width follows vivNoteCount1B, as GetIncludedValuesV8 chose it.
  if (aWord.Contains(vivNoteCount1B)) {
    int32_t count = 0;
    if (!StreamReadByteToInt(aStream, count))
      return false;
    aNoteCount = count;
  } else {
    int32_t count = 0;
    if (!StreamReadWordToInt(aStream, count))
      return false;
    aNoteCount = count;
  }
  // An absent destination stave sets 0, mirroring the writer's omission of non-positive values.
  int32_t destStave = 0;
  if (aWord.Contains(vivDestStave) && !StreamReadByteToInt(aStream, destStave))
    return false;
  SetStaffDestStave(destStave);
  if (aWord.Contains(vivStemDirection)) {
    uint8_t code = 0;
    if (!StreamReadByte(aStream, code))
      return false;
    // An unknown code keeps the current setting and only flags unknown data.
    tStemDirectionSetting stem = fStemDirectionSetting;
    if (StemDirectionFromV8(code, stem))
      SetStemDirectionSetting(stem);
    else
      aHasUnknownData = true;
  }
  if (aWord.Contains(vivTitleEnum)) {
    uint8_t code = 0;
    if (!StreamReadByte(aStream, code))
      return false;
    // An unknown code leaves fVoiceTitleEnum as it was. The custom string is read only if the
    // result is vtCustom.
    if (!VoiceTitleEnumFromV8(code, fVoiceTitleEnum))
      aHasUnknownData = true;
    if (fVoiceTitleEnum == tVoiceTitleEnum::vtCustom && !StreamReadString(aStream, fCustomTitle))
      return false;
  }
  if (aWord.Contains(vivInstrumentOrTone)) {
    int8_t program = 0;
    if (!StreamReadShortInt(aStream, program))
      return false;
    // The program is always read, to keep the stream position, but it is applied only to
    // non-percussive voices.
    if (!(HasStave() && GetIsPercussive())) {
      SetMidiProfile(tVoiceMidiProfile::vmpVoicesOwn);
      SetMidiInstrument(program);
    }
  }
  // The profile data, the extra byte and the extra cardinal are read only to move past them; their
  // values are discarded.
  if (aWord.Contains(vivProfileData)) {
    uint32_t skipped = 0;
    if (!StreamReadCardinal(aStream, skipped))
      return false;
  }
  if (aOptions.Contains(tVoiceListOptionV8::vloVoiceHasID)) {
    uint8_t id = 0;
    if (!StreamReadByte(aStream, id))
      return false;
    // A single byte, matching the low byte WriteVoiceHeaderV8 stores.
    SetVoiceIdFromRecord(id);
  }
  if (aWord.Contains(vivVoiceRole)) {
    uint8_t code = 0;
    if (!StreamReadByte(aStream, code))
      return false;
    tVoiceRole role = VoiceRole();
    if (VoiceRoleFromV8(code, role))
      SetVoiceRole(role);
    else
      aHasUnknownData = true;
  }
  if (aWord.Contains(vivByte)) {
    uint8_t skipped = 0;
    if (!StreamReadByte(aStream, skipped))
      return false;
  }
  if (aWord.Contains(vivCardinal)) {
    uint32_t skipped = 0;
    if (!StreamReadCardinal(aStream, skipped))
      return false;
  }
  // Tagged additional values come last, and whether they could be skipped decides the result.
  if (aWord.Contains(vivAdditionalValues))
    return tAddValueTagStreamer::ReadSkipAll(aStream);
  return true;
}

bool tVoiceStaff::ReadStreamV8(QIODevice& aStream, tVoiceListVersion aVersion, tVoiceListOptionsV8 aVoiceListOptions,
                               bool& aHasUnknownData)
{
  if (aVersion != tVoiceListVersion::vlv80)
    return false;
  tVoiceIncludedValuesV8 word;
  int count = 0;
  // A header error returns before BeginUpdate; the header values already set stay on the voice.
  if (!ReadVoiceHeaderV8(aStream, aVoiceListOptions, word, count, aHasUnknownData))
    return false;
  BeginUpdate();
  bool result = true;
  try {
    for (int k = 0; k < count; ++k) {
      auto note = std::make_unique<tNote>();
      // The note reader needs the word to know which fields each record holds, and it may also
      // flag unknown data.
      if (!tNoteRecords::ReadStreamV8(*note, aStream, aVersion, word, aHasUnknownData)) {
        result = false;
        break;
      }
      AddNote(note.release());
    }
    if (result)
      ReadStreamPostprocessing(aVersion, aVoiceListOptions, word);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return result;
}

// ---------------------------------------------------------------------------------------------
// After reading

void tVoiceStaff::ReadStreamPostprocessing(tVoiceListVersion aVersion, tVoiceListOptionsV8 aOptions,
                                           tVoiceIncludedValuesV8 aIncludedValues)
{
  using enum tVoiceIncludedValueV8;
  // Scale degrees need a key; rests and tones of 0 or less are skipped. For a slash chord, a
  // temporary note carries the root's tone and accidental, and its degree is copied into the
  // chord.
  if (fKey != nullptr)
    for (tNote* note : *this) {
      if (note->IsRest() || note->GetTone() <= 0)
        continue;
      fKey->CalculateScaleDegree(note);
      if (note->IsSlashChord()) {
        tNote root;
        root.SetTone(note->ChordRootTone());
        root.SetAbsoluteAccidental(note->ChordRootAccidental());
        fKey->CalculateScaleDegree(&root);
        note->SetChordRootScaleDegree(root.ScaleDegree());
      }
    }

  // Percussive-pitch staves in newer records get their own profile with instrument −2, which
  // replaces any program read from the header.
  if (aVersion == tVoiceListVersion::vlv80 && HasStave() && GetIsPercussivePitch()) {
    SetMidiProfile(tVoiceMidiProfile::vmpVoicesOwn);
    SetMidiInstrument(-2);
  }

  // Monophonic voices get tuplet positions and then absolute positions: all vlv60 voices, and
  // vlv80 voices with the flag. Block-chord voices get absolute positions only. vlv80in60 and
  // other voices keep their stored positions.
  if (aVersion == tVoiceListVersion::vlv60 ||
      (aVersion == tVoiceListVersion::vlv80 && aIncludedValues.Contains(vivNotesMonophonic))) {
    CalculatePosInTuplet();
    SetAbsolutePositions();
  } else if (aVersion == tVoiceListVersion::vlv80 && aIncludedValues.Contains(vivNotesHasBlockChords))
    SetAbsolutePositions();

  // Links are built on note indexes first and only then turned into pointers;
  // BuildNoteLinksFromImport works only on NoteIndex.
  BuildNoteLinksFromImport(aVersion);
  NoteIndexesToPointers();

  // Polyphony is judged on the rebuilt positions. A polyphonic vlv60 voice is converted, as it
  // would be before writing.
  SetIsPolyphonic(CheckIsPolyphonic());
  if (aVersion == tVoiceListVersion::vlv60 && fIsPolyphonic)
    ConvertPolyToMonophonic();

  // Only voices without their own profile get a default: a percussion-line stave gets clap, a lead
  // sheet gets chords, otherwise converted profiles give their own program 0.
  if (MidiProfile() != tVoiceMidiProfile::vmpVoicesOwn) {
    const tStave* stave = HasStave() ? GetStave() : nullptr;
    if (stave != nullptr && stave->ClefType() == tClefType::ctPercussionLine)
      SetMidiProfile(tVoiceMidiProfile::vmpClap);
    else if (dynamic_cast<const tVoiceChordLeadSheet*>(this) != nullptr)
      SetMidiProfile(tVoiceMidiProfile::vmpChords);
    else if (aOptions.Contains(tVoiceListOptionV8::vloVoiceInstConvProfile)) {
      SetMidiProfile(tVoiceMidiProfile::vmpVoicesOwn);
      SetMidiInstrument(0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Links as note indexes

void tVoiceStaff::BuildNoteLinksFromImport(tVoiceListVersion aVersion)
{
  const int count = Count();
  // Links with index −1 are joined to a neighbour: a stop link to the previous note, a start link
  // to the next. A stop link on the first note or a start link on the last is deleted. Other link
  // types are joined too, with a warning.
  if (aVersion == tVoiceListVersion::vlv80in60) {
    for (int k = 0; k < count; ++k) {
      tNoteLinkList& links = Items(k)->NoteLinkList();
      // The list is walked backwards so that Delete(j) shifts only entries already visited.
      for (int j = links.Count() - 1; j >= 0; --j) {
        tNoteLink* link = links[j];
        if (link->NoteIndex != -1)
          continue;
        if (!IsTieLink(*link))
          kvWarnInternal(
              OSFormat("tVoiceStaff.NoteIndexesToPointers: [%3d]: VoiceName:%s error LinkType:%s <> %s (old scores)",
                       {k, VoiceName(), LinkTypeName(link->LinkType()), LinkTypeName(tNoteLinkType::tstTie)}));
        if (link->LinkMode() == tNoteLinkMode::tsmStop && k > 0)
          link->NoteIndex = k - 1;
        else if (link->LinkMode() == tNoteLinkMode::tsmStart && k < count - 1)
          link->NoteIndex = k + 1;
        else {
          kvWarnInternal(
              OSFormat("tVoiceStaff.NoteIndexesToPointers: [%3d]: VoiceName:%s error note:0 cannot be tied (not valid)",
                       {k, VoiceName()}));
          links.Delete(j);
        }
      }
    }
    return;
  }
  // Other versions leave the links as read.
  if (aVersion != tVoiceListVersion::vlv80 && aVersion != tVoiceListVersion::vlv60)
    return;
  // The newer records hold only stop links (a relative index counts back from the note); the
  // older 16-byte records hold a tie to the previous note as a stop link with index -1. Each
  // start link is rebuilt on the note the stop link names.
  for (int k = 0; k < count; ++k) {
    tNoteLinkList& links = Items(k)->NoteLinkList();
    for (int j = links.Count() - 1; j >= 0; --j) {
      tNoteLink* link = links[j];
      // Start links are rebuilt from stop links, so any read start link is skipped; in vlv80
      // records it is unexpected.
      if (link->LinkMode() != tNoteLinkMode::tsmStop) {
        if (aVersion == tVoiceListVersion::vlv80)
          kvWarnInternal(
              QStringLiteral("tVoiceStaff.BuildNoteLinksFromImport(vlv80): did not expect LinkMode<>tsmStop"));
        continue;
      }
      // A negative index counts back from the note: at note 5, −2 becomes 3.
      if (link->NoteIndex < 0)
        link->NoteIndex = k + link->NoteIndex;
      // A valid target lies before the note; its list gets the matching start link pointing to k.
      // Invalid links are deleted only for vlv60, and vlv80 keeps them.
      if (link->NoteIndex >= 0 && link->NoteIndex < k)
        Items(link->NoteIndex)->NoteLinkList().CreateAddMatchingStartItem(*link, k);
      else if (aVersion == tVoiceListVersion::vlv60) {
        kvWarnInternal(
            OSFormat("tVoiceStaff.NoteIndexesToPointers: [%3d]: VoiceName:%s error note:0 cannot be tied (not valid)",
                     {k, VoiceName()}));
        links.Delete(j);
      }
    }
  }
}

// Indexes at or above the offset move down by it: with offset 4, index 6 becomes 2. Indexes 0 to 3
// pointed before the cut and are marked NoteDestroyed; negative indexes are left alone.
void tVoiceStaff::OffsetNoteIndexes(int aOffsetIndex)
{
  for (tNote* note : *this) {
    tNoteLinkList& links = note->NoteLinkList();
    for (int j = 0; j < links.Count(); ++j) {
      tNoteLink* link = links[j];
      if (link->NoteIndex >= aOffsetIndex)
        link->NoteIndex -= aOffsetIndex;
      else if (link->NoteIndex >= 0)
        link->NoteDestroyed = true;
    }
  }
}

// A negative start counts as 0. Each note from there that has a tie-back index of 0 or more gets
// that index raised by one.
void tVoiceStaff::IncrementNoteIndexes(int aStartIndex)
{
  for (int i = std::max(aStartIndex, 0); i < Count(); ++i) {
    tNoteLinkList& links = Items(i)->NoteLinkList();
    const int32_t index = links.GetTiedNotePrevIndex();
    if (index >= 0)
      links.SetTiedNotePrevIndex(index + 1);
  }
}
