/*
 * Packs MIDI messages into one 32-bit value and manages the list of MIDI input devices. The status
 * byte is in bits 0–7, the first data byte in bits 8–15 and the second in bits 16–23. Raw input
 * from a port reaches MidiInCallback, which keeps only note, controller and program messages. It
 * then hands them to tMidiInList::PostMidiEvent, which queues them for the list's handler behind a
 * weak reference. The list owns its devices and keeps at most one selected, opening and starting
 * that one on Start. When the system's devices change, UpdateDevices rebuilds the list, reselects
 * a device and restarts input if it was running.
 */
#include "sound/uMidi.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uMainThread.h"
#include "foundation/uOSDialogs.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiSystem.h"

#include <QCoreApplication>
#include <QMetaObject>

// Nonzero while input is started: Start sets it, Stop sets it to 0. UpdateDevices saves it before
// rebuilding and restores it afterwards.
int32_t gMidiInIndex = 0;

namespace {

// Gives the low 24 bits as six uppercase hex digits, zero-padded: 0x643C90 becomes "643C90".
QString Hex6(tMidiData aData)
{
  return QStringLiteral("%1").arg(aData & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tMidiDataHelper

tMidiData tMidiDataHelper::Init(tMidiDataType aDataType, uint32_t aChannel, uint32_t aData1, uint32_t aData2)
{
  // Example: note on, channel 2, note 60, velocity 100 gives (100<<16)|(60<<8)|0x90|2 = 0x643C92.
  return (aData2 << 16) | (aData1 << 8) | TypeToValue(aDataType) | aChannel;
}

tMidiDataType tMidiDataHelper::GetDataType(tMidiData aData)
{
  // Only the high nibble of the status byte decides the type, so the channel is ignored; every
  // other status maps to mtOther.
  switch (aData & 0xF0) {
    case 0x90: return tMidiDataType::mtNoteOn;
    case 0x80: return tMidiDataType::mtNoteOff;
    case 0xB0: return tMidiDataType::mtControlChange;
    case 0xC0: return tMidiDataType::mtProgramChange;
    default: return tMidiDataType::mtOther;
  }
}

void tMidiDataHelper::SetDataType(tMidiData& aData, tMidiDataType aDataType)
{
  // Replaces bits 4–7 only, so the channel and both data bytes are kept; mtOther leaves the nibble
  // zero.
  aData = (aData & ~tMidiData(0xF0)) | (TypeToValue(aDataType) & 0xF0);
}

uint32_t tMidiDataHelper::TypeToValue(tMidiDataType aDataType)
{
  switch (aDataType) {
    case tMidiDataType::mtNoteOn: return 0x90;
    case tMidiDataType::mtNoteOff: return 0x80;
    case tMidiDataType::mtControlChange: return 0xB0;
    case tMidiDataType::mtProgramChange: return 0xC0;
    case tMidiDataType::mtOther: break;
  }
  // Reached only for mtOther, which has no status value, so 0 is returned.
  kvWarnInternal(QStringLiteral("tMidiDataHelper.TypeToValue: aDataType = mtOther is not handled"));
  return 0;
}

int tMidiDataHelper::GetNote(tMidiData aData)
{
  // A non-note only draws a warning; the second byte is still returned.
  if (!IsNote(aData))
    kvWarnInternal(QStringLiteral("tMidiDataHelper.GetNote: not a note:") + Hex6(aData));
  return int((aData >> 8) & 0x7F);
}

void tMidiDataHelper::SetNote(tMidiData& aData, int aNote)
{
  // After the report the value is still stored, keeping its low 8 bits.
  if (aNote < 0 || aNote > 127)
    OSAssertHandler(QStringLiteral("tMidiDataHelper.SetNote: out of range ") + QString::number(aNote), __FILE__,
                    __LINE__);
  aData = (aData & ~tMidiData(0xFF00)) | (tMidiData(aNote & 0xFF) << 8);
}

int tMidiDataHelper::GetVelocity(tMidiData aData)
{
  if (!IsNote(aData))
    kvWarnInternal(QStringLiteral("tMidiDataHelper.GetVelocity: not a note:") + Hex6(aData));
  // The velocity is the third byte, masked to 7 bits.
  return int((aData >> 16) & 0x7F);
}

int tMidiDataHelper::GetController(tMidiData aData)
{
  if (GetDataType(aData) != tMidiDataType::mtControlChange)
    OSAssertHandler(QStringLiteral("tMidiDataHelper.GetController: not a controller"), __FILE__, __LINE__);
  return int((aData >> 8) & 0x7F);
}

int tMidiDataHelper::GetControllerValue(tMidiData aData)
{
  if (GetDataType(aData) != tMidiDataType::mtControlChange)
    kvWarnInternal(QStringLiteral("tMidiDataHelper.GetControllerValue: not a controlchange:") + Hex6(aData));
  return int((aData >> 16) & 0x7F);
}

int tMidiDataHelper::GetProgram(tMidiData aData)
{
  if (GetDataType(aData) != tMidiDataType::mtProgramChange)
    kvWarnInternal(QStringLiteral("tMidiDataHelper.GetProgram: not a programchange:") + Hex6(aData));
  return int((aData >> 8) & 0x7F);
}

QString tMidiDataHelper::TypeText(tMidiDataType aDataType)
{
  switch (aDataType) {
    case tMidiDataType::mtNoteOn: return QStringLiteral("NOTE ON");
    case tMidiDataType::mtNoteOff: return QStringLiteral("NOTE OFF");
    case tMidiDataType::mtControlChange: return QStringLiteral("CTRL CHG");
    case tMidiDataType::mtProgramChange: return QStringLiteral("PROG CHG");
    case tMidiDataType::mtOther: break;
  }
  return QStringLiteral("OTHER");
}

QString tMidiDataHelper::DebugStr(tMidiData aData)
{
  const tMidiDataType kind = GetDataType(aData);
  // The channel is shown 1-based, so channel 0 prints as "CH 1".
  QString result = QStringLiteral("CH ") + QString::number(GetChannel(aData) + 1) + QLatin1Char(' ') + TypeText(kind) +
                   QLatin1Char(' ');
  const int data1 = int((aData >> 8) & 0x7F);
  const int data2 = int((aData >> 16) & 0x7F);
  switch (kind) {
    case tMidiDataType::mtNoteOn: return result + QString::number(data1) + QLatin1Char(' ') + QString::number(data2);
    case tMidiDataType::mtNoteOff: return result + QString::number(data1);
    case tMidiDataType::mtControlChange:
      return result + QString::number(data1) + QLatin1Char(' ') + QString::number(data2);
    // Programs are shown 1-based: program byte 0 gives "PROG CHG 1".
    case tMidiDataType::mtProgramChange: return result + QString::number(data1 + 1);
    case tMidiDataType::mtOther: break;
  }
  // For other types the whole message follows in hex.
  return result + Hex6(aData);
}

// ---------------------------------------------------------------------------------------------
// Inputs

tMidiInBase::tMidiInBase(const tMidiDeviceInfo& aDeviceInfo)
    : fDeviceID(aDeviceInfo.DeviceID), fDeviceIndex(aDeviceInfo.Index), fDeviceName(aDeviceInfo.Name)
{}

tMidiInWindows::~tMidiInWindows()
{
  fPort.reset();
}

bool tMidiInWindows::Open()
{
  // MidiInCallback is passed so that every message from this port goes through the same filter.
  fPort = gMidiSystem().OpenInput(fDeviceIndex, &MidiInCallback);
  if (!fPort)
    kvWarnInternal(OSFormat("tMidiInWindows.Open: MidiInOpen returned OSStatus:%d", {-1}));
  return fPort != nullptr;
}

bool tMidiInWindows::Start()
{
  // True only when a port is open and its Start succeeded.
  fStarted = fPort && fPort->Start();
  if (fPort && !fStarted)
    kvWarnInternal(OSFormat("tMidiInWindows.Start: MidiInStart returned OSStatus:%d", {-1}));
  return fStarted;
}

bool tMidiInWindows::Stop()
{
  bool result = false;
  // The port is stopped only when it was started; the flag is cleared either way, and false means
  // nothing was running.
  if (fStarted && fPort)
    result = fPort->Stop();
  fStarted = false;
  return result;
}

bool tMidiInWindows::Close()
{
  if (!fPort)
    return false;
  // Dropping the port closes it; Close answers false when it was already closed.
  fPort.reset();
  fStarted = false;
  return true;
}

bool MidiInAccepts(tMidiData aMessage)
{
  // A status byte must have bit 7 set, so a lone data byte such as 0x3C is dropped while 0x91
  // passes as a note on.
  const uint32_t status = aMessage & 0xFF;
  if ((status & 0x80) == 0)
    return false;
  switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xB0:
    case 0xC0: return true;
    default: return false;
  }
}

void MidiInCallback(tMidiData aMessage)
{
  if (!MidiInAccepts(aMessage))
    return;
  // While the devices are being freed the list is gone before the root object: drop.
  if (tMidiDevices* devices = gMidi)
    if (tMidiInList* list = devices->Input())
      list->PostMidiEvent(aMessage);
}

// ---------------------------------------------------------------------------------------------
// tMidiInList

tMidiInList::tMidiInList() : fSelf(std::make_shared<tMidiInList*>(this)) {}

tMidiInList::~tMidiInList()
{
  fSelectedDevice = nullptr;
  DeleteAll();
}

void tMidiInList::DeleteAll()
{
  // Works from the back and clears the selection before its device is destroyed, so
  // fSelectedDevice never points at a freed item.
  while (!fItems.empty()) {
    if (fSelectedDevice == fItems.back().get())
      fSelectedDevice = nullptr;
    fItems.back()->Close();
    fItems.pop_back();
  }
}

void tMidiInList::AddOSDevices()
{
  // Appends without clearing; UpdateDevices is the path that replaces the list.
  for (const auto& info : GetOSDevices())
    fItems.push_back(std::make_unique<tMidiInWindows>(info));
}

void tMidiInList::ListDevices(tStringObjectList* aList) const
{
  if (!aList)
    return;
  aList->clear();
  // The device pointers handed out stay valid only until the list is rebuilt.
  for (const auto& device : fItems)
    aList->push_back({device->DeviceName(), device.get()});
}

tMidiInWindows* tMidiInList::DeviceByName(const QString& aDeviceName) const
{
  // With duplicate names the first device wins.
  for (const auto& device : fItems)
    if (device->DeviceName() == aDeviceName)
      return device.get();
  return nullptr;
}

void tMidiInList::SetSelectedDevice(tMidiInWindows* aValue)
{
  if (aValue == fSelectedDevice)
    return;
  // The old device is closed, not just stopped. The new one is not opened here; Start opens it.
  if (fSelectedDevice)
    fSelectedDevice->Close();
  fSelectedDevice = aValue;
}

tMidiInWindows* tMidiInList::SelectDeviceByName(const QString& aDeviceName)
{
  // An empty name keeps the current selection. An unknown name selects nothing, and the next step
  // falls back to the first device.
  if (!aDeviceName.isEmpty() && (!fSelectedDevice || fSelectedDevice->DeviceName() != aDeviceName))
    SetSelectedDevice(DeviceByName(aDeviceName));
  if (!fSelectedDevice && !fItems.empty())
    SetSelectedDevice(fItems.front().get());
  return fSelectedDevice;
}

void tMidiInList::SetUserChosenDevice(const QString& aValue)
{
  // Stored even when no such device exists now, so UpdateDevices can select it once it appears.
  fUserChosenDevice = aValue;
  if (!fSelectedDevice || fSelectedDevice->DeviceName() != aValue)
    SelectDeviceByName(aValue);
}

void tMidiInList::Start(int32_t aIndex)
{
  // Recorded even when no device can be selected, so a later UpdateDevices that finds devices
  // starts input.
  gMidiInIndex = aIndex;
  if (!fSelectedDevice)
    SelectDeviceByName(fUserChosenDevice);
  if (!fSelectedDevice)
    return;
  if (!fSelectedDevice->Opened())
    fSelectedDevice->Open();
  if (fSelectedDevice->Opened() && !fSelectedDevice->Started())
    fSelectedDevice->Start();
  // The word stays empty when both opening and starting succeeded; otherwise it names the step
  // that failed.
  QString word;
  if (!fSelectedDevice->Opened())
    word = QStringLiteral("opening");
  else if (!fSelectedDevice->Started())
    word = QStringLiteral("starting");
  if (!word.isEmpty())
    OSShowMessageHint(tOSMessageType::omtAlert, OSFormat("Error %s Midi input device: %s", {word, fUserChosenDevice}),
                      QString());
}

void tMidiInList::Stop()
{
  // Stops every device but leaves them open.
  StopAll();
  gMidiInIndex = 0;
}

void tMidiInList::StopAll()
{
  for (const auto& device : fItems)
    device->Stop();
}

bool tMidiInList::UpdateDevices()
{
  const tMidiDeviceInfoList devices = GetOSDevices();
  // Any difference in count, or in the ID at any position, counts as a change, so the same devices
  // in a new order are also rebuilt. The loop runs only when the counts match, so fItems[i] is in
  // range.
  bool changed = int(devices.size()) != Count();
  for (size_t i = 0; !changed && i < devices.size(); ++i)
    changed = devices[i].DeviceID != fItems[i]->DeviceID();
  if (!changed)
    return false;
  // Saved because Stop resets gMidiInIndex to 0.
  const int32_t index = gMidiInIndex;
  Stop();
  // Taken before SetSelectedDevice(nullptr) clears the selection.
  const QString selectedName = fSelectedDevice ? fSelectedDevice->DeviceName() : QString();
  SetSelectedDevice(nullptr);
  DeleteAll();
  for (const auto& info : devices)
    fItems.push_back(std::make_unique<tMidiInWindows>(info));
  if (!fItems.empty()) {
    // The user's choice wins when it is present; otherwise the previous device is used, or the
    // first device when neither is found.
    if (!fUserChosenDevice.isEmpty() && DeviceByName(fUserChosenDevice))
      SelectDeviceByName(fUserChosenDevice);
    else
      SelectDeviceByName(selectedName);
    // Input restarts only if it was running before the change.
    if (index > 0)
      Start(index);
  }
  // Restored even when the list is now empty, so a later rebuild that finds devices starts input
  // again.
  gMidiInIndex = index;
  return true;
}

void tMidiInList::PostMidiEvent(tMidiData aMidiData)
{
  // A note on with velocity 0 is treated as a note off: 0x003C90 becomes 0x003C80, keeping channel
  // and note.
  if ((aMidiData & 0xF0) == 0x90 && (aMidiData & 0xFF0000) == 0)
    tMidiDataHelper::SetDataType(aMidiData, tMidiDataType::mtNoteOff);
  // The queued call holds only a weak reference, so an event arriving after the list is destroyed
  // is dropped.
  std::weak_ptr<tMidiInList*> self = fSelf;
  RunOnMainThread([self, aMidiData] {
    if (auto list = self.lock())
      if ((*list)->fOnMidiInEvent)
        (*list)->fOnMidiInEvent(*list, aMidiData);
  });
}

void tMidiInList::AddNotesOn(uint8_t aNote)
{
  // More than 128 held notes cannot be kept; the further ones are not recorded.
  if (MidiNotesOnCount >= int32_t(MidiNotesOn.size()))
    return;
  // Insertion sort keeps the held notes ascending, and duplicates are allowed: adding 50 to
  // [40,60] shifts 60 up, giving [40,50,60].
  int pos = MidiNotesOnCount;
  while (pos > 0 && MidiNotesOn[size_t(pos - 1)] > aNote) {
    MidiNotesOn[size_t(pos)] = MidiNotesOn[size_t(pos - 1)];
    --pos;
  }
  MidiNotesOn[size_t(pos)] = aNote;
  ++MidiNotesOnCount;
}

void tMidiInList::RemoveNotesOn(uint8_t aNote)
{
  // Removes the first occurrence only, shifting later notes down; a note that is not held changes
  // nothing.
  for (int i = 0; i < MidiNotesOnCount; ++i)
    if (MidiNotesOn[size_t(i)] == aNote) {
      for (int j = i; j < MidiNotesOnCount - 1; ++j)
        MidiNotesOn[size_t(j)] = MidiNotesOn[size_t(j + 1)];
      --MidiNotesOnCount;
      return;
    }
}

bool tMidiInList::SetMidiCtrlsOn(uint8_t aController, uint8_t aValue)
{
  // Controllers from 128 up are not tracked, so the answer depends only on whether the value is at
  // least 64.
  if (aController >= 128)
    return aValue >= 64;
  if (aValue < 64) {
    MidiCtrlsOn.reset(aController);
    return false;
  }
  // True only on a change from off to on. For example, (64,100) answers true the first time and
  // false when repeated, while (64,10) clears the controller and answers false.
  const bool wasOn = MidiCtrlsOn.test(aController);
  MidiCtrlsOn.set(aController);
  return !wasOn;
}
