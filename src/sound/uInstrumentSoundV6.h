#pragma once
// The stored sound of one profile: channel, program, base velocity, percussive key and bank.
// (Declared here for the sound area until the answer-input vocabulary has its own home.)

#include <cstdint>

struct tInstrumentSoundV6
{
  int16_t Channel = 0;
  int16_t Instrument = 0;
  int16_t Attack = 0;
  int16_t Tone = 0;
  int16_t Bank = 0;

  void Init(int16_t aChannel, int16_t aInstrument, int16_t aAttack, int16_t aTone, int16_t aBank)
  {
    Channel = aChannel;
    Instrument = aInstrument;
    Attack = aAttack;
    Tone = aTone;
    Bank = aBank;
  }
  // True for the drum-kit bank 128 (an internal warning when channel 9 is used with another bank).
  bool IsPercussive() const;

  bool operator==(const tInstrumentSoundV6&) const = default;
};
