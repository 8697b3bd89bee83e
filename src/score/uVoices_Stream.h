#pragma once
// The voice records of the score stream and what they need around them.
//
// Older generation (vlv60, vlv80in60): the 12-byte header below, the custom title when the title
// kind is vtCustom, then the note records. Newer generation (vlv80): a 24-bit included-values
// word, the fields it announces, then the note records. All integers are little-endian.
//
// The MIDI player (a higher area) registers its profile resolver here when it is created; the
// newer writer asks it for a voice's program when a score is stored with converted profiles.

#include "score/uVoices.h"
#include "theory/uExSetupDataV8.h"

#include <cstdint>
#include <functional>

class QIODevice;

// ---------------------------------------------------------------------------------------------
// The MIDI profile resolver

// Turns a voice's MIDI profile into the General MIDI program, bank, percussion tone and attack
// velocity of the player's sound profile.
using tVoiceMidiProfileResolver = std::function<void(tVoiceMidiProfile aMidiProfile, int16_t& aInstrument,
                                                     int16_t& aBank, int16_t& aTone, int16_t& aVelocity)>;

// Installs the resolver; an empty function removes it. Main thread only.
void RegisterVoiceMidiProfileResolver(tVoiceMidiProfileResolver aResolver);
bool HasVoiceMidiProfileResolver();
// False (nothing changed) while no resolver is installed.
bool ResolveVoiceMidiProfile(tVoiceMidiProfile aMidiProfile, int16_t& aInstrument, int16_t& aBank, int16_t& aTone,
                             int16_t& aVelocity);

// ---------------------------------------------------------------------------------------------
// The older generation's voice header

struct tVoiceFileV6
{
  static constexpr int cSize = 12;

  int32_t NoteCount = 0;
  uint8_t DestStave = 0;
  uint8_t Reserved5 = 255;
  uint8_t Reserved6 = 0;
  // 0 always up, 1 always down, 2 the other settings.
  uint8_t StemDirection = 2;
  uint8_t Reserved8 = 255;
  // The ordinal of tVoiceTitleEnum.
  uint8_t TitleEnum = 0;
  uint16_t VoiceId = 0;

  // The 12 bytes; the number written.
  int Write(QIODevice& aStream) const;
  // Reads all 12 bytes; a short stream raises eReadError.
  void Read(QIODevice& aStream);
};

// ---------------------------------------------------------------------------------------------
// Stored codes of the newer generation

// 0 sdAutoFromPitch, 1 sdAlwaysUp, 2 sdAlwaysDown, 3 sdIndividual.
uint8_t StemDirectionAsV8(tStemDirectionSetting aValue);
// False (aValue unchanged) for a code beyond the table.
bool StemDirectionFromV8(uint8_t aCode, tStemDirectionSetting& aValue);
// Ordinals 0 vtNoTitle .. 6 vtBass.
uint8_t VoiceTitleEnumAsV8(tVoiceTitleEnum aValue);
bool VoiceTitleEnumFromV8(uint8_t aCode, tVoiceTitleEnum& aValue);
// Ordinals 0 vrNone .. 6 vrStandalone.
uint8_t VoiceRoleAsV8(tVoiceRole aValue);
bool VoiceRoleFromV8(uint8_t aCode, tVoiceRole& aValue);

// The included-values bits that announce content this program does not know (profile data, the
// extra byte and 32-bit value, a tag list, and the notes' extra byte and 32-bit value).
inline constexpr uint32_t cVoiceIncludedValuesV8Unknown = 0xC0E800u;
