#pragma once
// MIDI input: the packed short message and its helper, the system's MIDI-in ports and the list
// of inputs with the one selected input, started for the exercise (or screen) that listens.
//
// tMidiInWindows sits on the system's MIDI ports (sound/uMidiSystem.h: RtMidi on the ALSA
// sequencer and JACK). Messages arrive on the driver's thread, are filtered there and reach
// OnMidiInEvent on the main thread, in arrival order, through the event queue.

#include "foundation/uEnum.h"
#include "sound/uMidiOut.h"
#include "sound/uSoundLists.h"

#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class tMidiInPort;

// One short message: status bits 0-7, data1 8-15, data2 16-23, bits 24-31 zero.
using tMidiData = uint32_t;

enum class tMidiDataType : uint8_t { mtNoteOn, mtNoteOff, mtControlChange, mtProgramChange, mtOther };
KV_ENUM_LAST(tMidiDataType, mtOther)

// Reading and changing one packed message.
struct tMidiDataHelper
{
  tMidiDataHelper() = delete;
  static tMidiData Init(tMidiDataType aDataType, uint32_t aChannel, uint32_t aData1, uint32_t aData2);
  static int GetChannel(tMidiData aData) { return int(aData & 0x0F); }
  static bool IsNote(tMidiData aData) { return (aData & 0xE0) == 0x80; }
  static tMidiDataType GetDataType(tMidiData aData);
  static void SetDataType(tMidiData& aData, tMidiDataType aDataType);
  static uint32_t TypeToValue(tMidiDataType aDataType);
  static int GetNote(tMidiData aData);
  static void SetNote(tMidiData& aData, int aNote);
  static int GetVelocity(tMidiData aData);
  static int GetController(tMidiData aData);
  static int GetControllerValue(tMidiData aData);
  static int GetProgram(tMidiData aData);
  static QString DebugStr(tMidiData aData);
  static QString TypeText(tMidiDataType aDataType);
};

// Who started MIDI input: 0 nobody, 1..14 the exercise kind, 15 the preferences monitor.
extern int32_t gMidiInIndex;

class tMidiInBase
{
public:
  explicit tMidiInBase(const tMidiDeviceInfo& aDeviceInfo);
  virtual ~tMidiInBase() = default;
  virtual bool GetOpened() const = 0;

  int32_t DeviceID() const { return fDeviceID; }
  int32_t DeviceIndex() const { return fDeviceIndex; }
  const QString& DeviceName() const { return fDeviceName; }
  bool Started() const { return fStarted; }
  bool Opened() const { return GetOpened(); }

protected:
  int32_t fDeviceID;
  int32_t fDeviceIndex;
  QString fDeviceName;
  bool fStarted = false;
};

class tMidiInWindows : public tMidiInBase
{
public:
  using tMidiInBase::tMidiInBase;
  ~tMidiInWindows() override;
  bool GetOpened() const override { return fPort != nullptr; }
  bool Open();
  bool Start();
  bool Stop();
  bool Close();

private:
  std::unique_ptr<tMidiInPort> fPort;
};

// True for the messages the program takes from a MIDI input: note-off, note-on, control and
// program changes (status bit 7 set); everything else is dropped in the driver callback.
bool MidiInAccepts(tMidiData aMessage);
// The driver callback: hands each accepted message to the input list of the process-wide MIDI
// devices.
void MidiInCallback(tMidiData aMessage);

class tMidiInList
{
public:
  using tMidiInEvent = std::function<void(tMidiInList* aSender, tMidiData aEvent)>;

  tMidiInList();
  ~tMidiInList();
  tMidiInList(const tMidiInList&) = delete;
  tMidiInList& operator=(const tMidiInList&) = delete;

  void AddOSDevices();
  static tMidiDeviceInfoList GetOSDevices() { return GetOSMidiDevices(false); }
  int Count() const { return int(fItems.size()); }
  tMidiInWindows* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  void ListDevices(tStringObjectList* aList) const;
  tMidiInWindows* DeviceByName(const QString& aDeviceName) const;

  tMidiInWindows* SelectedDevice() const { return fSelectedDevice; }
  void SetSelectedDevice(tMidiInWindows* aValue);
  tMidiInWindows* SelectDeviceByName(const QString& aDeviceName);
  const QString& UserChosenDevice() const { return fUserChosenDevice; }
  void SetUserChosenDevice(const QString& aValue);

  void Start(int32_t aIndex);
  void Stop();
  void StopAll();
  bool UpdateDevices();

  // Driver thread: hands one message to the main thread (a note-on with velocity 0 becomes a
  // note-off).
  void PostMidiEvent(tMidiData aMidiData);

  void AddNotesOn(uint8_t aNote);
  void RemoveNotesOn(uint8_t aNote);
  bool SetMidiCtrlsOn(uint8_t aController, uint8_t aValue);

  tMidiInEvent fOnMidiInEvent;

  // Held notes, sorted, in the first MidiNotesOnCount places (at most 128 are kept).
  int32_t MidiNotesOnCount = 0;
  std::array<uint8_t, 128> MidiNotesOn{};
  std::bitset<128> MidiCtrlsOn;

private:
  void DeleteAll();

  std::vector<std::unique_ptr<tMidiInWindows>> fItems;
  tMidiInWindows* fSelectedDevice = nullptr;
  QString fUserChosenDevice;
  // Expires with the list: a message still queued for a list that is gone is dropped.
  std::shared_ptr<tMidiInList*> fSelf;
};
