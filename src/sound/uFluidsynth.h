#pragma once
// The binding to the soundfont synthesiser (FluidSynth 2, linked directly): one settings object,
// one synthesiser and its audio output, the loaded sound banks, note, controller and program
// messages, and the bank and preset lists of a loaded bank.
//
// Audio output: while a JACK server runs, a JACK client of the program's own ("Korvane", two
// ports connected to the server's first two playback ports) renders the synthesiser in its cycle,
// at the server's rate; otherwise the library's own audio driver plays. When the JACK server ends,
// the library's driver plays (or, where none starts, the synthesiser is silent, and says so once)
// until ReopenAudioOutput finds a server at the synthesiser's rate again, however many device
// changes that takes.
//
// Threads: banks, lists and settings on the main thread; messages also from the player's timer
// thread (the library's synthesiser calls are thread-safe). Without a working audio driver the
// synthesiser still exists: banks load and messages are accepted, nothing is heard.

#include "sound/uSoundLists.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct _fluid_audio_driver_t;
struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_sfont_t;

class tSoundFonts
{
public:
  explicit tSoundFonts(const QString& aLibFileName);
  ~tSoundFonts();
  tSoundFonts(const tSoundFonts&) = delete;
  tSoundFonts& operator=(const tSoundFonts&) = delete;

  // The library is linked into the program: always loaded.
  static bool LibraryLoaded() { return true; }

  // Creates the synthesiser and its audio driver: 0 on success, -1 when either failed.
  int Open();
  // Deletes the audio driver, unloads every bank, deletes the synthesiser.
  int Close();

  // Whether the audio output went to a JACK server that has ended since (and none has taken it
  // again).
  bool AudioOutputGone() const;
  // After AudioOutputGone: plays through a JACK server again when one runs at the synthesiser's
  // rate (the synthesiser and its banks stay as they are). True when it does; otherwise the
  // library's driver plays meanwhile, and AudioOutputGone stays True for the next call.
  bool ReopenAudioOutput();
  // Whether the library's own audio driver plays (not a JACK server).
  bool PlaysThroughDriver() const { return fAudioDriver != nullptr; }

  // The synthesiser's bank id (positive); 0 when the file does not exist, is loaded already or
  // there is no synthesiser; negative when the library failed to load it.
  int LoadSoundFont(const QString& aFileName, int aSFdeviceID);
  // The id of the bank unloaded; -1 when that file is not loaded.
  int UnloadSoundFont(const QString& aFileName);
  _fluid_sfont_t* GetSoundFont(uint32_t aSFontID) const;
  int GetSoundFontCount() const;
  uint32_t GetNextSoundFontID() { return fNextSoundFontID++; }

  void NoteOn(int aChannel, int aTone, int aVelocity);
  void NoteOff(int aChannel, int aTone);
  void ControlChange(int aChannel, int aKey, int aValue);
  void PitchBend(int aChannel, int aValue);
  void ProgramChange(int aChannel, int aProgram);
  void ProgramSelect(int aChannel, uint32_t aSFontID, uint32_t aBankNum, uint32_t aPresetNum);
  void GetProgram(int aChannel, uint32_t& aSFontID, uint32_t& aBankNum, uint32_t& aPresetNum) const;

  void SetReverb(double aDamp, double aLevel, double aRoomSize, double aWidth);

  int AudioPeriods() const { return fAudioPeriods; }
  void SetAudioPeriods(int aValue);
  int AudioPeriodSize() const { return fAudioPeriodSize; }
  // Values below 128 become 256.
  void SetAudioPeriodSize(int aValue);
  double SampleRate() const { return fSampleRate; }
  void SetSampleRate(double aValue);
  double SynthGain() const { return fSynthGain; }
  void SetSynthGain(double aValue);

  // Sorted bank numbers of the bank object ("0", "8", "128"); nothing for a null list.
  static void ListBanks(_fluid_sfont_t* aPFluidSFont, tStringObjectList* aList);
  // "n - Name" for each preset of the bank, with the program as a shared integer object.
  static void ListInstruments(_fluid_sfont_t* aPFluidSFont, int aBankNum, tStringObjectList* aList);
  static QString InstrumentNameByProgram(_fluid_sfont_t* aPFluidSFont, int aBank, int aProgram);

  _fluid_synth_t* FluidSynth() const { return fSynth; }
  _fluid_hashtable_t* Settings() const { return fSettings; }
  const QString& FluidSynthVersionStr() const { return fSynthVersionStr; }
  const QString& FileName() const { return fFileName; }
  // The loaded banks: file path and bank id.
  const std::vector<std::pair<QString, int>>& LoadedSoundFonts() const { return fLoadedSFonts; }

private:
  struct tJackOutput;
  void ConfigLibrary();
  std::unique_ptr<tJackOutput> OpenJackOutput();
  bool StartJackOutput(std::unique_ptr<tJackOutput> aOutput);
  // The library's own driver; once, where none starts, says that the synthesiser is silent.
  bool StartAudioDriver();
  void StopAudioDriver();

  _fluid_audio_driver_t* fAudioDriver = nullptr;
  std::unique_ptr<tJackOutput> fJackOutput;
  // The output went to a JACK server: while that server is gone, one is looked for again.
  bool fJackWanted = false;
  _fluid_hashtable_t* fSettings = nullptr;
  _fluid_synth_t* fSynth = nullptr;
  QString fSynthVersionStr;
  QString fFileName;
  int fAudioPeriods = 0;
  int fAudioPeriodSize = -1;
  std::vector<std::pair<QString, int>> fLoadedSFonts;
  double fSampleRate = 0;
  double fSynthGain = 0;
  uint32_t fNextSoundFontID = 1001;
};
