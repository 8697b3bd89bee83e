/*
 * Implements the MIDI outputs and their list. tMidiOut turns note, program and controller calls
 * into status and data bytes through SendMidiEvent. Each subclass first hands those bytes to the
 * base version, which keeps a held-note table of 16 channels by 128 tones under fNotesLock;
 * AllNotesOff later sends note-offs from that table. tHWMidiOutWindows forwards the bytes to a
 * system port under fPortLock, and tSF2MidiOutWindows decodes them into calls on the shared
 * synthesiser. tMidiOutList owns the outputs and keeps the pitch and percussion roles open; on a
 * device change it rebuilds the system ports behind the soundfont output and reuses the objects of
 * ports that are still listed.
 */
#include "sound/uMidiOut.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uGMInstrumentNames.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "sound/uFluidsynth.h"
#include "sound/uMidiSystem.h"

#include <QFileInfo>

#include <cmath>

// Text for reports; a value outside the switch gives an empty string.
QString MidiOutTypeText(tMidiOutType aType)
{
  switch (aType) {
    case tMidiOutType::mtSoundFontDefault: return QStringLiteral("SoundFontDefault");
    case tMidiOutType::mtSoundFont: return QStringLiteral("SoundFont");
    case tMidiOutType::mtDeviceSoftSynth: return QStringLiteral("DeviceSoftSynth");
    case tMidiOutType::mtDeviceOutport: return QStringLiteral("DeviceOutport");
  }
  return {};
}

tMidiDeviceInfoList GetOSMidiDevices(bool aOutputs)
{
  const auto ports = aOutputs ? gMidiSystem().OutputPorts() : gMidiSystem().InputPorts();
  // Sized to every port so that entry i matches system port i; entries whose query failed stay
  // default-constructed and are not removed.
  tMidiDeviceInfoList result(ports.size());
  for (size_t i = 0; i < ports.size(); ++i) {
    if (!ports[i].QueryOk)
      continue;
    result[i].Index = int32_t(i);
    result[i].Name = ports[i].Name;
    // The id is the CRC-32 of the name, so a port keeps its id across rebuilds even if its index
    // moves, and two ports with the same name share one id.
    result[i].DeviceID = int32_t(StrCrc32(ports[i].Name));
    result[i].IsSoftSynth = aOutputs && ports[i].IsSoftSynth;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// tMidiOut

tMidiOut::tMidiOut(int32_t aDeviceID, int32_t aDeviceIndex, const QString& aDeviceName, tMidiOutType aDeviceType)
    : fDeviceID(aDeviceID), fDeviceIndex(aDeviceIndex), fDeviceName(aDeviceName), fDeviceType(aDeviceType)
{}

void tMidiOut::SetVolume(int aValue)
{
  // Clamped to 0..100 and then scaled to controller 7's 0..127 range, e.g. 100 gives 127 and 0
  // gives 0.
  if (aValue >= 100)
    aValue = 100;
  if (aValue < 0)
    aValue = 0;
  fVolume = uint8_t(aValue);
  const int value = int(std::nearbyint(aValue * 1.27));
  // The same value goes to all 16 channels.
  for (int channel = 0; channel < 16; ++channel)
    ControlChange(channel, 7, value);
}

bool tMidiOut::Close()
{
  // The base close only silences held notes; subclasses release their port or bank after calling
  // it.
  AllNotesOff();
  return true;
}

void tMidiOut::AllNotesOff()
{
  // An unopened output sends nothing and its table keeps its marks.
  if (!Opened())
    return;
  // The table is copied under the lock and the note-offs are sent without holding it, because each
  // NoteOff goes through SendMidiEvent to MidiSendNoteOff, which takes fNotesLock itself.
  std::array<std::bitset<128>, 16> held;
  {
    std::lock_guard lock(fNotesLock);
    held = fMidiNotesOn;
  }
  for (int channel = 0; channel < 16; ++channel) {
    if (held[size_t(channel)].none())
      continue;
    for (int tone = 0; tone < 128; ++tone)
      if (held[size_t(channel)].test(size_t(tone)))
        NoteOff(channel, tone);
    std::lock_guard lock(fNotesLock);
    // The channel's row is cleared after its note-offs are sent, whatever the device did with
    // them.
    fMidiNotesOn[size_t(channel)].reset();
  }
}

QString tMidiOut::InstrumentNameByProgram(int aProgram)
{
  return GMInstrumentName(aProgram);
}

void tMidiOut::ListInstruments(int aBankNum, tStringObjectList* aList)
{
  if (!aList)
    return;
  aList->clear();
  // Banks 128 and above give a single "1 - Standard" entry with no object.
  if (aBankNum >= 128) {
    aList->push_back({QStringLiteral("1 - Standard"), nullptr});
    return;
  }
  for (int program = 0; program < 128; ++program)
    aList->push_back({GMInstrumentName(program), gIntegerObjects().IntObj(program)});
}

void tMidiOut::SendMidiEvent(uint32_t aMidiEvent)
{
  // Unpacks the tMidiData layout, e.g. 0x00403C90 gives status 0x90, data1 0x3C and data2 0x40.
  SendMidiEvent(uint8_t(aMidiEvent & 0xFF), uint8_t((aMidiEvent >> 8) & 0xFF), uint8_t((aMidiEvent >> 16) & 0xFF));
}

void tMidiOut::SendMidiEvent(uint8_t aStatus, uint8_t aData1, uint8_t aData2)
{
  Q_UNUSED(aData2);
  // Only the held-note table changes here: 0x80..0x8F clears the tone and 0x90..0x9F sets it on
  // channel status & 0x0F. Velocity is not read, so a note-on with velocity 0 also marks the tone
  // as held.
  if (aStatus >= 0x80 && aStatus <= 0x8F)
    MidiSendNoteOff(aStatus & 0x0F, aData1);
  else if (aStatus >= 0x90 && aStatus <= 0x9F)
    MidiSendNoteOn(aStatus & 0x0F, aData1);
}

void tMidiOut::ProgramChange(int aChannel, int aProgram)
{
  // The channel is masked to 4 bits, so channel 17 goes out on channel 1.
  SendMidiEvent(uint8_t(0xC0 + (aChannel & 0x0F)), uint8_t(aProgram), 0);
}

void tMidiOut::ProgramSelect(int aChannel, int aBankNum, int aPresetNum)
{
  // Remembered for instrument names.
  fInstrumentBank = uint16_t(aBankNum);
  // The bank is split into 7-bit halves, CC32 taking the low part and CC0 the high part, e.g. bank
  // 130 sends CC32 = 2 and CC0 = 1 before the program change.
  ControlChange(aChannel, 32, aBankNum & 0x7F);
  ControlChange(aChannel, 0, (aBankNum >> 7) & 0x7F);
  ProgramChange(aChannel, aPresetNum & 0x7F);
}

void tMidiOut::NoteOn(int aChannel, int aTone, int aVelocity)
{
  SendMidiEvent(uint8_t(0x90 + (aChannel & 0x0F)), uint8_t(aTone), uint8_t(aVelocity));
}

void tMidiOut::NoteOff(int aChannel, int aTone)
{
  SendMidiEvent(uint8_t(0x80 + (aChannel & 0x0F)), uint8_t(aTone), 0);
}

void tMidiOut::ControlChange(int aChannel, int aControl, int aValue)
{
  SendMidiEvent(uint8_t(0xB0 + (aChannel & 0x0F)), uint8_t(aControl), uint8_t(aValue));
}

void tMidiOut::MidiSendNoteOn(int aChannel, int aTone)
{
  // Out-of-range channels and tones are ignored without taking the lock.
  if (aTone < 0 || aTone > 127 || aChannel < 0 || aChannel > 15)
    return;
  std::lock_guard lock(fNotesLock);
  fMidiNotesOn[size_t(aChannel)].set(size_t(aTone));
}

void tMidiOut::MidiSendNoteOff(int aChannel, int aTone)
{
  if (aTone < 0 || aTone > 127 || aChannel < 0 || aChannel > 15)
    return;
  std::lock_guard lock(fNotesLock);
  fMidiNotesOn[size_t(aChannel)].reset(size_t(aTone));
}

bool tMidiOut::IsNoteHeld(int aChannel, int aTone) const
{
  if (aTone < 0 || aTone > 127 || aChannel < 0 || aChannel > 15)
    return false;
  std::lock_guard lock(fNotesLock);
  return fMidiNotesOn[size_t(aChannel)].test(size_t(aTone));
}

bool tMidiOut::IsReducedDefaultSoundFont(const QString& aSoundFontName)
{
  // A substring match, so any path containing "FluidR3 Korvane" counts, while "FluidR3 GM Korvane"
  // does not.
  return aSoundFontName.contains(QStringLiteral("FluidR3 Korvane"));
}

// ---------------------------------------------------------------------------------------------
// tHWMidiOutWindows

tHWMidiOutWindows::tHWMidiOutWindows(const tMidiDeviceInfo& aDeviceInfo)
    : tMidiOut(aDeviceInfo.DeviceID, aDeviceInfo.Index, aDeviceInfo.Name,
               aDeviceInfo.IsSoftSynth ? tMidiOutType::mtDeviceSoftSynth : tMidiOutType::mtDeviceOutport)
{}

tHWMidiOutWindows::~tHWMidiOutWindows()
{
  // Reset under the lock, so a SendMidiEvent on another thread sees either the port or nullptr.
  std::lock_guard lock(fPortLock);
  fPort.reset();
}

bool tHWMidiOutWindows::GetOpened() const
{
  std::lock_guard lock(fPortLock);
  return fPort != nullptr;
}

bool tHWMidiOutWindows::Open()
{
  // Reopening closes first, which sends note-offs for held notes and fires fOnDeviceClose.
  if (Opened())
    Close();
  // Opened outside the lock; only the swap into fPort takes it, and opened is true only when a
  // port came back.
  auto port = gMidiSystem().OpenOutput(fDeviceIndex);
  {
    std::lock_guard lock(fPortLock);
    fPort = std::move(port);
  }
  const bool opened = Opened();
  if (opened && fOnDeviceOpen)
    fOnDeviceOpen(this);
  return opened;
}

bool tHWMidiOutWindows::Close()
{
  tMidiOut::Close();
  {
    std::lock_guard lock(fPortLock);
    fPort.reset();
  }
  // Fires even when no port was open.
  if (fOnDeviceClose)
    fOnDeviceClose(this);
  return true;
}

void tHWMidiOutWindows::ListBanks(tStringObjectList* aList)
{
  if (!aList)
    return;
  aList->clear();
  // A fixed pair of banks: 0 and 128.
  aList->push_back({QStringLiteral("0"), nullptr});
  aList->push_back({QStringLiteral("128"), nullptr});
}

void tHWMidiOutWindows::SendMidiEvent(uint8_t aStatus, uint8_t aData1, uint8_t aData2)
{
  // The base call comes first so the held-note table follows every note; without a port the bytes
  // are dropped, but the table still changes.
  tMidiOut::SendMidiEvent(aStatus, aData1, aData2);
  std::lock_guard lock(fPortLock);
  if (fPort)
    fPort->Send(aStatus, aData1, aData2);
}

// ---------------------------------------------------------------------------------------------
// tSF2MidiOutWindows

tSF2MidiOutWindows::tSF2MidiOutWindows(tSoundFonts* aSoundFonts, const QString& aFileName, tMidiOutType aDeviceType)
    : tMidiOut(0, -1, QFileInfo(aFileName).completeBaseName(), aDeviceType), fSFFileName(aFileName),
      fSoundFonts(aSoundFonts)
{
  // Any other type is only reported; the output is still built.
  if (aDeviceType != tMidiOutType::mtSoundFontDefault && aDeviceType != tMidiOutType::mtSoundFont)
    kvWarnInternal(OSFormat("tSF2MidiOutWindows.Create: Unsupported aDeviceType:%s", {MidiOutTypeText(aDeviceType)}));
  // The id comes from the synthesiser's counter and is handed back to LoadSoundFont in Open;
  // without a synthesiser it stays 0.
  if (aSoundFonts)
    fDeviceID = int32_t(aSoundFonts->GetNextSoundFontID());
}

tSF2MidiOutWindows::~tSF2MidiOutWindows() = default;

bool tSF2MidiOutWindows::Open()
{
  if (!GetOpened() && fSoundFonts) {
    // A result of 0 or less leaves fHandle and fPFluidSFont unchanged, so Open reports false.
    const int id = fSoundFonts->LoadSoundFont(fSFFileName, fDeviceID);
    if (id > 0) {
      fHandle = uint32_t(id);
      fPFluidSFont = fSoundFonts->GetSoundFont(fHandle);
    }
  }
  const bool opened = GetOpened();
  if (opened && fOnDeviceOpen)
    fOnDeviceOpen(this);
  return opened;
}

bool tSF2MidiOutWindows::Close()
{
  tMidiOut::Close();
  // Closing twice unloads the bank only once.
  if (!GetOpened())
    return true;
  fHandle = 0;
  fPFluidSFont = nullptr;
  // True without a synthesiser, or when UnloadSoundFont gives a value of 0 or more.
  return !fSoundFonts || fSoundFonts->UnloadSoundFont(fSFFileName) >= 0;
}

bool tSF2MidiOutWindows::IsReducedDefaultSoundFont() const
{
  return IsReducedDefaultSoundFont(fSFFileName);
}

// The program's own sound bank names its presets after their makers; its melodic bank 0 holds the
// General MIDI sounds, which the program shows under its own names (a bank the user adds keeps
// the names its author gave).
bool tSF2MidiOutWindows::ShowsOwnNames(int aBank) const
{
  // Only the default bank's bank 0 shows the program's own names; other banks and added banks keep
  // the names in the file.
  return fDeviceType == tMidiOutType::mtSoundFontDefault && aBank == 0;
}

QString tSF2MidiOutWindows::InstrumentNameByProgram(int aProgram)
{
  const QString name = tSoundFonts::InstrumentNameByProgram(fPFluidSFont, fInstrumentBank, aProgram);
  // The General MIDI name is also used when the bank has no name for that program.
  return name.isEmpty() || ShowsOwnNames(fInstrumentBank) ? tMidiOut::InstrumentNameByProgram(aProgram) : name;
}

void tSF2MidiOutWindows::ListBanks(tStringObjectList* aList)
{
  if (fPFluidSFont)
    tSoundFonts::ListBanks(fPFluidSFont, aList);
}

void tSF2MidiOutWindows::ListInstruments(int aBankNum, tStringObjectList* aList)
{
  if (!fPFluidSFont)
    return;
  tSoundFonts::ListInstruments(fPFluidSFont, aBankNum, aList);
  if (aList && ShowsOwnNames(aBankNum))
    for (auto& entry : *aList) {
      // Each entry reads "n - name" with n the program + 1.
      const QString own = GMInstrumentName(entry.Text.section(QStringLiteral(" - "), 0, 0).toInt() - 1);
      if (!own.isEmpty())
        entry.Text = own;
    }
}

void tSF2MidiOutWindows::SendMidiEvent(uint8_t aStatus, uint8_t aData1, uint8_t aData2)
{
  tMidiOut::SendMidiEvent(aStatus, aData1, aData2);
  // The held-note table is updated even when the bank is not loaded.
  if (!GetOpened() || !fSoundFonts)
    return;
  const int channel = aStatus & 0x0F;
  switch (aStatus & 0xF0) {
    case 0xC0: fSoundFonts->ProgramChange(channel, aData1); break;
    // A 14-bit value with data2 as the high 7 bits, e.g. data1 0 and data2 64 give 8192.
    case 0xE0: fSoundFonts->PitchBend(channel, aData2 * 128 + aData1); break;
    case 0xB0: fSoundFonts->ControlChange(channel, aData1, aData2); break;
    case 0x80: fSoundFonts->NoteOff(channel, aData1); break;
    case 0x90: fSoundFonts->NoteOn(channel, aData1, aData2); break;
    default: break;
  }
}

void tSF2MidiOutWindows::ProgramSelect(int aChannel, int aBankNum, int aPresetNum)
{
  // Goes straight to the synthesiser with the bank handle rather than sending CC0, CC32 and a
  // program change through SendMidiEvent; before Open succeeds fHandle is 0.
  fInstrumentBank = uint16_t(aBankNum);
  if (fSoundFonts)
    fSoundFonts->ProgramSelect(aChannel, fHandle, uint32_t(aBankNum), uint32_t(aPresetNum));
}

// ---------------------------------------------------------------------------------------------
// tMidiOutList

namespace {
// Called with each output after it has left the list and been closed, while the object still
// exists.
tMidiOutRemovedHook gMidiOutRemoved;
}  // namespace

void SetMidiOutRemovedHook(tMidiOutRemovedHook aHook)
{
  gMidiOutRemoved = std::move(aHook);
}

tMidiOutList::~tMidiOutList()
{
  // Deletes from the back, so each removal goes through Delete and the hook without shifting the
  // entries still to be removed.
  while (!fItems.empty())
    Delete(Count() - 1);
}

void tMidiOutList::Hook(tMidiOut* aDevice)
{
  // Both hooks forward the device's event with the list as sender; they capture this, so they must
  // not fire after the list is gone.
  aDevice->fOnDeviceOpen = [this](tMidiOut* aSender) {
    if (fOnDeviceOpen)
      fOnDeviceOpen(this, aSender);
  };
  aDevice->fOnDeviceClose = [this](tMidiOut* aSender) {
    if (fOnDeviceClose)
      fOnDeviceClose(this, aSender);
  };
}

tMidiOut* tMidiOutList::Add(std::unique_ptr<tMidiOut> aDevice)
{
  tMidiOut* device = aDevice.get();
  Hook(device);
  fItems.push_back(std::move(aDevice));
  return device;
}

void tMidiOutList::ClearRolesOf(tMidiOut* aDevice)
{
  if (fPitchDevice == aDevice)
    SetPitchDevice(nullptr);
  if (fPercussionDevice == aDevice)
    SetPercussionDevice(nullptr);
}

void tMidiOutList::Delete(int aIndex)
{
  // The output is moved out before the erase. Its roles are cleared so the list keeps no pointer
  // to it, then it is closed, then the hook is told, and it is freed at the end of scope.
  std::unique_ptr<tMidiOut> device = std::move(fItems[size_t(aIndex)]);
  fItems.erase(fItems.begin() + aIndex);
  ClearRolesOf(device.get());
  device->Close();
  if (gMidiOutRemoved)
    gMidiOutRemoved(device.get());
}

std::unique_ptr<tMidiOut> tMidiOutList::Extract(int aIndex)
{
  // Unlike Delete, nothing is closed, no role is cleared and no hook is called; the caller takes
  // ownership.
  std::unique_ptr<tMidiOut> device = std::move(fItems[size_t(aIndex)]);
  fItems.erase(fItems.begin() + aIndex);
  return device;
}

void tMidiOutList::AddOSDevices()
{
  for (const auto& info : GetOSDevices())
    Add(std::make_unique<tHWMidiOutWindows>(info));
}

int tMidiOutList::SoundFontOutputCount() const
{
  // The soundfont output, when there is one, is first; system ports follow. Without it the
  // system ports start at position 0 and every one of them takes part in a rebuild.
  return (!fItems.empty() && dynamic_cast<tSF2MidiOutWindows*>(fItems.front().get())) ? 1 : 0;
}

bool tMidiOutList::IsDeviceListChanged(const tMidiDeviceInfoList& aDevices) const
{
  // Compares the system's list with the entries after the soundfont output by length and by id in
  // order, so the same ports in a new order also count as a change.
  const int offset = SoundFontOutputCount();
  if (int(aDevices.size()) != Count() - offset)
    return true;
  for (size_t i = 0; i < aDevices.size(); ++i) {
    const int pos = int(i) + offset;
    if (pos >= Count() || aDevices[i].DeviceID != fItems[size_t(pos)]->DeviceID())
      return true;
  }
  return false;
}

bool tMidiOutList::UpdateDevices()
{
  const tMidiDeviceInfoList devices = GetOSDevices();
  if (!IsDeviceListChanged(devices))
    return false;
  std::vector<std::unique_ptr<tMidiOut>> kept;
  // Walks backward down to the soundfont output so Extract and Delete never shift entries not yet
  // visited; ports still listed are set aside in kept, and the rest are deleted with their roles
  // cleared.
  for (int i = Count() - 1; i >= SoundFontOutputCount(); --i) {
    const int32_t id = fItems[size_t(i)]->DeviceID();
    bool present = false;
    for (const auto& info : devices)
      present = present || info.DeviceID == id;
    if (present)
      kept.push_back(Extract(i));
    else
      Delete(i);
  }
  // At this point only the soundfont output, if there is one, should remain.
  if (Count() != cSoundFontCount)
    kvWarnInternal(OSFormat("tMidiOutList.UpdateDevices: Count:%d Assumed cSoundFontCount:%d devices left",
                            {Count(), cSoundFontCount}));
  // The list is rebuilt in the system's order: a kept object moves back in, and a port not seen
  // before gets a new output.
  for (const auto& info : devices) {
    auto it =
        std::find_if(kept.begin(), kept.end(), [&](const auto& d) { return d && d->DeviceID() == info.DeviceID; });
    if (it != kept.end()) {
      (*it)->SetDeviceIndex(info.Index);
      fItems.push_back(std::move(*it));
      kept.erase(it);
    } else {
      Add(std::make_unique<tHWMidiOutWindows>(info));
    }
  }
  // Outputs kept aside that the system lists twice under one id are closed and freed.
  for (auto& device : kept) {
    ClearRolesOf(device.get());
    device->Close();
    if (gMidiOutRemoved)
      gMidiOutRemoved(device.get());
  }
  // The user's choice is restored when that port is listed again; a role left empty falls back to
  // the first entry, which is the soundfont output when there is one.
  if (!fUserChosenPitchDevice.isEmpty() && (!fPitchDevice || fPitchDevice->DeviceName() != fUserChosenPitchDevice))
    if (tMidiOut* chosen = DeviceByName(fUserChosenPitchDevice))
      SetPitchDevice(chosen);
  if (!fPitchDevice && Count() > 0)
    SetPitchDevice(Items(0));
  if (!fUserChosenPercussionDevice.isEmpty() &&
      (!fPercussionDevice || fPercussionDevice->DeviceName() != fUserChosenPercussionDevice))
    if (tMidiOut* chosen = DeviceByName(fUserChosenPercussionDevice))
      SetPercussionDevice(chosen);
  if (!fPercussionDevice && Count() > 0)
    SetPercussionDevice(Items(0));
  return true;
}

void tMidiOutList::SetPitchDevice(tMidiOut* aValue)
{
  if (aValue == fPitchDevice)
    return;
  // The old device is closed only when it does not also hold the other role.
  if (fPitchDevice && fPitchDevice != fPercussionDevice)
    fPitchDevice->Close();
  fPitchDevice = aValue;
  // When opening fails, the role is left empty and a warning is given; the callers below then fall
  // back to Items(0).
  if (fPitchDevice && !fPitchDevice->Opened() && !fPitchDevice->Open()) {
    kvWarnInternal(QStringLiteral("tMidiOutList.SetPitchDevice: error opening Midi device: ") +
                   fPitchDevice->DeviceName());
    fPitchDevice = nullptr;
  }
}

void tMidiOutList::SetPercussionDevice(tMidiOut* aValue)
{
  if (aValue == fPercussionDevice)
    return;
  if (fPercussionDevice && fPercussionDevice != fPitchDevice)
    fPercussionDevice->Close();
  fPercussionDevice = aValue;
  if (fPercussionDevice && !fPercussionDevice->Opened() && !fPercussionDevice->Open()) {
    kvWarnInternal(QStringLiteral("tMidiOutList.SetPercussionDevice: error opening Midi device: ") +
                   fPercussionDevice->DeviceName());
    fPercussionDevice = nullptr;
  }
}

void tMidiOutList::SetUserChosenPitchDevice(const QString& aValue)
{
  fUserChosenPitchDevice = aValue;
  if (fPitchDevice && fPitchDevice->DeviceName() == fUserChosenPitchDevice)
    return;
  // An unknown name makes DeviceByName return nullptr, which closes the current device and leaves
  // the role empty until the fallback below; an empty name leaves the current device as it is.
  if (!fUserChosenPitchDevice.isEmpty())
    SetPitchDevice(DeviceByName(fUserChosenPitchDevice));
  if (!fPitchDevice && Count() > 0)
    SetPitchDevice(Items(0));
}

void tMidiOutList::SetUserChosenPercussionDevice(const QString& aValue)
{
  fUserChosenPercussionDevice = aValue;
  if (fPercussionDevice && fPercussionDevice->DeviceName() == fUserChosenPercussionDevice)
    return;
  if (!fUserChosenPercussionDevice.isEmpty())
    SetPercussionDevice(DeviceByName(fUserChosenPercussionDevice));
  if (!fPercussionDevice && Count() > 0)
    SetPercussionDevice(Items(0));
}

tMidiOut* tMidiOutList::DeviceByTag(tMidiOutDevice aDeviceTag) const
{
  // Any tag other than modPitch gives the percussion device.
  return aDeviceTag == tMidiOutDevice::modPitch ? fPitchDevice : fPercussionDevice;
}

tMidiOut* tMidiOutList::DeviceByName(const QString& aDeviceName) const
{
  // The first output with that name wins.
  for (const auto& device : fItems)
    if (device->DeviceName() == aDeviceName)
      return device.get();
  return nullptr;
}

void tMidiOutList::ListDevices(tStringObjectList* aList) const
{
  if (!aList)
    return;
  aList->clear();
  for (const auto& device : fItems)
    aList->push_back({device->DeviceName(), device.get()});
}

void tMidiOutList::ListSoundFonts(tStringObjectList* aList) const
{
  if (!aList)
    return;
  aList->clear();
  for (const auto& device : fItems)
    if (dynamic_cast<tSF2MidiOutWindows*>(device.get()))
      aList->push_back({device->DeviceName(), device.get()});
}

void tMidiOutList::NoteOn(tMidiOutDevice aDeviceTag, int aChannel, int aTone, int aVelocity)
{
  if (tMidiOut* device = DeviceByTag(aDeviceTag))
    device->NoteOn(aChannel, aTone, aVelocity);
}

void tMidiOutList::NoteOff(tMidiOutDevice aDeviceTag, int aChannel, int aTone)
{
  if (tMidiOut* device = DeviceByTag(aDeviceTag))
    device->NoteOff(aChannel, aTone);
}

void tMidiOutList::ProgramChange(tMidiOutDevice aDeviceTag, int aChannel, int aProgram)
{
  if (tMidiOut* device = DeviceByTag(aDeviceTag))
    device->ProgramChange(aChannel, aProgram);
}

void tMidiOutList::ProgramSelect(tMidiOutDevice aDeviceTag, int aChannel, int aBank, int aProgram)
{
  if (tMidiOut* device = DeviceByTag(aDeviceTag))
    device->ProgramSelect(aChannel, aBank, aProgram);
}

void tMidiOutList::NoteOn(tMidiOutDevice aDeviceTag, const tInstrumentSoundV6& aSound)
{
  NoteOn(aDeviceTag, aSound.Channel, aSound.Tone, aSound.Attack);
  // Only one channel is remembered, so the tone-only NoteOff uses the channel of the latest
  // NoteOn.
  fNoteOnChannel = uint8_t(aSound.Channel);
}

void tMidiOutList::NoteOff(tMidiOutDevice aDeviceTag, uint8_t aTone)
{
  NoteOff(aDeviceTag, fNoteOnChannel, aTone);
}

void tMidiOutList::ProgramSelect(tMidiOutDevice aDeviceTag, const tInstrumentSoundV6& aSound)
{
  ProgramSelect(aDeviceTag, aSound.Channel, aSound.Bank, aSound.Instrument);
}

void tMidiOutList::ResetControllers()
{
  // Controller 121 with value 0 goes to all 16 channels; a device that holds both roles is reset
  // only once.
  auto reset = [](tMidiOut* aDevice) {
    for (int channel = 0; channel < 16; ++channel)
      aDevice->ControlChange(channel, 121, 0);
  };
  if (fPitchDevice)
    reset(fPitchDevice);
  if (fPercussionDevice && fPercussionDevice != fPitchDevice)
    reset(fPercussionDevice);
}

void tMidiOutList::AllNotesOff()
{
  if (fPitchDevice)
    fPitchDevice->AllNotesOff();
  // A device that holds both roles is silenced only once.
  if (fPercussionDevice && fPercussionDevice != fPitchDevice)
    fPercussionDevice->AllNotesOff();
}
