#pragma once
// MIDI outputs: system MIDI-out ports and the soundfont synthesiser, and the list of outputs
// with its two roles (pitched sounds and percussion).
//
// tHWMidiOutWindows sits on the system's MIDI ports (sound/uMidiSystem.h: RtMidi on the ALSA
// sequencer and JACK); tSF2MidiOutWindows on the soundfont synthesiser (sound/uFluidsynth.h).
//
// Threads: list changes on the main thread; messages from the main thread and from the player's
// timer thread. Each output guards its held-note sets and its port with a small lock of its own.

#include "foundation/uEnum.h"
#include "setup/uAnswerInputTypes.h"
#include "sound/uSoundLists.h"

#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class tSoundFonts;
class tMidiOutPort;
struct _fluid_sfont_t;

enum class tMidiOutType : uint8_t { mtSoundFontDefault, mtSoundFont, mtDeviceSoftSynth, mtDeviceOutport };
KV_ENUM_LAST(tMidiOutType, mtDeviceOutport)
// "SoundFontDefault", "SoundFont", "DeviceSoftSynth", "DeviceOutport".
QString MidiOutTypeText(tMidiOutType aType);

enum class tMidiOutDevice : uint8_t { modPitch, modPercussion };
KV_ENUM_LAST(tMidiOutDevice, modPercussion)

// One system device as listed.
struct tMidiDeviceInfo
{
  int32_t DeviceID = 0;  // CRC-32 of the name (UTF-16 little-endian bytes)
  int32_t Index = 0;
  QString Name;
  bool IsSoftSynth = false;  // outputs only
};
using tMidiDeviceInfoList = std::vector<tMidiDeviceInfo>;

// The system's outputs (aOutputs) or inputs, in the system's order; an entry whose details
// cannot be read stays empty.
tMidiDeviceInfoList GetOSMidiDevices(bool aOutputs);

class tMidiOut
{
public:
  using tNotifyEvent = std::function<void(tMidiOut* aSender)>;

  tMidiOut(int32_t aDeviceID, int32_t aDeviceIndex, const QString& aDeviceName, tMidiOutType aDeviceType);
  virtual ~tMidiOut() = default;
  tMidiOut(const tMidiOut&) = delete;
  tMidiOut& operator=(const tMidiOut&) = delete;

  // Slot 0: values of 100 and above become 100; controller 7 on all 16 channels.
  virtual void SetVolume(int aValue);
  virtual bool GetOpened() const = 0;
  virtual bool Open() = 0;
  // All held notes stopped; True.
  virtual bool Close();
  virtual void Start() {}
  virtual void Stop() {}
  // Only when open: a note-off for every held tone, channel by channel in ascending order.
  virtual void AllNotesOff();
  virtual bool IsReducedDefaultSoundFont() const { return false; }
  // The General MIDI name; empty outside 0..127.
  virtual QString InstrumentNameByProgram(int aProgram);
  virtual void ListBanks(tStringObjectList* aList) = 0;
  virtual void ListInstruments(int aBankNum, tStringObjectList* aList);
  // One packed word: status bits 0-7, data1 8-15, data2 16-23.
  virtual void SendMidiEvent(uint32_t aMidiEvent);
  // Held-note bookkeeping; the kinds then send or play.
  virtual void SendMidiEvent(uint8_t aStatus, uint8_t aData1, uint8_t aData2);
  virtual void ProgramChange(int aChannel, int aProgram);
  virtual void ProgramSelect(int aChannel, int aBankNum, int aPresetNum);

  void NoteOn(int aChannel, int aTone, int aVelocity);
  void NoteOff(int aChannel, int aTone);
  void ControlChange(int aChannel, int aControl, int aValue);
  void MidiSendNoteOn(int aChannel, int aTone);
  void MidiSendNoteOff(int aChannel, int aTone);
  bool IsNoteHeld(int aChannel, int aTone) const;

  // True when the text names the reduced factory bank.
  static bool IsReducedDefaultSoundFont(const QString& aSoundFontName);

  bool Opened() const { return GetOpened(); }
  uint8_t Volume() const { return fVolume; }
  uint16_t InstrumentBank() const { return fInstrumentBank; }
  void SetInstrumentBank(uint16_t aValue) { fInstrumentBank = aValue; }
  int32_t DeviceID() const { return fDeviceID; }
  int32_t DeviceIndex() const { return fDeviceIndex; }
  void SetDeviceIndex(int32_t aValue) { fDeviceIndex = aValue; }
  const QString& DeviceName() const { return fDeviceName; }
  tMidiOutType DeviceType() const { return fDeviceType; }

  tNotifyEvent fOnDeviceClose;
  tNotifyEvent fOnDeviceOpen;

protected:
  int32_t fDeviceID;
  int32_t fDeviceIndex;
  QString fDeviceName;
  tMidiOutType fDeviceType;
  uint16_t fInstrumentBank = 0;
  uint8_t fVolume = 80;

private:
  mutable std::mutex fNotesLock;
  std::array<std::bitset<128>, 16> fMidiNotesOn;
};

// A system MIDI-out port.
class tHWMidiOutWindows : public tMidiOut
{
public:
  explicit tHWMidiOutWindows(const tMidiDeviceInfo& aDeviceInfo);
  ~tHWMidiOutWindows() override;

  using tMidiOut::SendMidiEvent;
  bool GetOpened() const override;
  bool Open() override;
  bool Close() override;
  void ListBanks(tStringObjectList* aList) override;
  void SendMidiEvent(uint8_t aStatus, uint8_t aData1, uint8_t aData2) override;

private:
  mutable std::mutex fPortLock;
  std::unique_ptr<tMidiOutPort> fPort;
};

// The soundfont synthesiser with one bank.
class tSF2MidiOutWindows : public tMidiOut
{
public:
  tSF2MidiOutWindows(tSoundFonts* aSoundFonts, const QString& aFileName, tMidiOutType aDeviceType);
  ~tSF2MidiOutWindows() override;

  using tMidiOut::IsReducedDefaultSoundFont;
  using tMidiOut::SendMidiEvent;
  bool GetOpened() const override { return fHandle != 0; }
  bool Open() override;
  bool Close() override;
  bool IsReducedDefaultSoundFont() const override;
  QString InstrumentNameByProgram(int aProgram) override;
  void ListBanks(tStringObjectList* aList) override;
  void ListInstruments(int aBankNum, tStringObjectList* aList) override;
  void SendMidiEvent(uint8_t aStatus, uint8_t aData1, uint8_t aData2) override;
  void ProgramSelect(int aChannel, int aBankNum, int aPresetNum) override;

  uint32_t Handle() const { return fHandle; }
  const QString& SFFileName() const { return fSFFileName; }
  _fluid_sfont_t* PFluidSFont() const { return fPFluidSFont; }

private:
  bool ShowsOwnNames(int aBank) const;

  uint32_t fHandle = 0;
  QString fSFFileName;
  _fluid_sfont_t* fPFluidSFont = nullptr;
  tSoundFonts* fSoundFonts;
};

// Called with an output that is about to be freed (main thread), so that whoever keeps plain
// references to outputs (the player's tracks) lets go of it first. One hook; empty: none.
using tMidiOutRemovedHook = std::function<void(tMidiOut* aDevice)>;
void SetMidiOutRemovedHook(tMidiOutRemovedHook aHook);

// The outputs: the soundfont output first (at most one), then the system ports in the
// system's order. Owns its outputs.
class tMidiOutList
{
public:
  using tMidiOutDeviceNotify = std::function<void(tMidiOutList* aSender, tMidiOut* aDevice)>;
  static constexpr int cSoundFontCount = 1;

  tMidiOutList() = default;
  ~tMidiOutList();
  tMidiOutList(const tMidiOutList&) = delete;
  tMidiOutList& operator=(const tMidiOutList&) = delete;

  // Appends an output and hooks its open and close events to the list's.
  tMidiOut* Add(std::unique_ptr<tMidiOut> aDevice);
  // Removes an output: its role is cleared, it is closed and freed.
  void Delete(int aIndex);
  int Count() const { return int(fItems.size()); }
  tMidiOut* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }

  void AddOSDevices();
  static tMidiDeviceInfoList GetOSDevices() { return GetOSMidiDevices(true); }
  // Rebuilds the list from the system when it changed; True when it did.
  bool UpdateDevices();

  tMidiOut* PitchDevice() const { return fPitchDevice; }
  tMidiOut* PercussionDevice() const { return fPercussionDevice; }
  void SetPitchDevice(tMidiOut* aValue);
  void SetPercussionDevice(tMidiOut* aValue);
  const QString& UserChosenPitchDevice() const { return fUserChosenPitchDevice; }
  const QString& UserChosenPercussionDevice() const { return fUserChosenPercussionDevice; }
  void SetUserChosenPitchDevice(const QString& aValue);
  void SetUserChosenPercussionDevice(const QString& aValue);
  uint8_t Volume() const { return fVolume; }
  void SetVolume(uint8_t aValue) { fVolume = aValue; }

  tMidiOut* DeviceByTag(tMidiOutDevice aDeviceTag) const;
  tMidiOut* DeviceByName(const QString& aDeviceName) const;
  void ListDevices(tStringObjectList* aList) const;
  void ListSoundFonts(tStringObjectList* aList) const;

  void NoteOn(tMidiOutDevice aDeviceTag, int aChannel, int aTone, int aVelocity);
  void NoteOff(tMidiOutDevice aDeviceTag, int aChannel, int aTone);
  void ProgramChange(tMidiOutDevice aDeviceTag, int aChannel, int aProgram);
  void ProgramSelect(tMidiOutDevice aDeviceTag, int aChannel, int aBank, int aProgram);
  void NoteOn(tMidiOutDevice aDeviceTag, const tInstrumentSoundV6& aSound);
  void NoteOff(tMidiOutDevice aDeviceTag, uint8_t aTone);
  void ProgramSelect(tMidiOutDevice aDeviceTag, const tInstrumentSoundV6& aSound);
  void ResetControllers();
  void AllNotesOff();

  tMidiOutDeviceNotify fOnDeviceClose;
  tMidiOutDeviceNotify fOnDeviceOpen;

private:
  void Hook(tMidiOut* aDevice);
  std::unique_ptr<tMidiOut> Extract(int aIndex);
  void ClearRolesOf(tMidiOut* aDevice);
  bool IsDeviceListChanged(const tMidiDeviceInfoList& aDevices) const;
  int SoundFontOutputCount() const;

  std::vector<std::unique_ptr<tMidiOut>> fItems;
  uint8_t fNoteOnChannel = 0;
  tMidiOut* fPitchDevice = nullptr;
  tMidiOut* fPercussionDevice = nullptr;
  uint8_t fVolume = 0;
  QString fUserChosenPitchDevice;
  QString fUserChosenPercussionDevice;
};
