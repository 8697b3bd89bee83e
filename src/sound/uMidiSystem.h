#pragma once
// The system's MIDI ports, as the MIDI input and output devices see them: count and name the
// ports, open one by index, send a short message, receive short messages, close.
//
// The program uses tRtMidiSystem: RtMidi on the ALSA sequencer (port kinds read from the
// sequencer's port information), followed by the ports of a running JACK server. Tests install
// a fake with SetMidiSystem.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct tMidiPortInfo
{
  QString Name;
  bool IsSoftSynth = false;  // outputs: the port is a synthesiser
  bool QueryOk = true;       // False when the port's details could not be read
};

// An open output port. Send may be called from any one thread at a time.
class tMidiOutPort
{
public:
  virtual ~tMidiOutPort() = default;
  virtual void Send(uint8_t aStatus, uint8_t aData1, uint8_t aData2) = 0;
};

// Receives one short message (status in bits 0-7, data in 8-15 and 16-23) on the driver's thread.
using tMidiInCallback = std::function<void(uint32_t aMessage)>;

// An open input port: messages reach the callback only while started.
class tMidiInPort
{
public:
  virtual ~tMidiInPort() = default;
  virtual bool Start() = 0;
  virtual bool Stop() = 0;
};

class tMidiSystem
{
public:
  virtual ~tMidiSystem() = default;
  virtual std::vector<tMidiPortInfo> OutputPorts() = 0;
  virtual std::vector<tMidiPortInfo> InputPorts() = 0;
  // nullptr when the port cannot be opened.
  virtual std::unique_ptr<tMidiOutPort> OpenOutput(int aIndex) = 0;
  virtual std::unique_ptr<tMidiInPort> OpenInput(int aIndex, tMidiInCallback aCallback) = 0;
};

// RtMidi over the ALSA sequencer and JACK. Without a sequencer (and without a JACK server) the
// lists are empty; the missing sequencer is reported once.
class tRtMidiSystem : public tMidiSystem
{
public:
  std::vector<tMidiPortInfo> OutputPorts() override;
  std::vector<tMidiPortInfo> InputPorts() override;
  std::unique_ptr<tMidiOutPort> OpenOutput(int aIndex) override;
  std::unique_ptr<tMidiInPort> OpenInput(int aIndex, tMidiInCallback aCallback) override;

  // The client name of the program's own ports; ports of this client are never listed.
  static constexpr const char* cClientName = "Korvane";
};

// The system in use (tRtMidiSystem until another is installed).
tMidiSystem& gMidiSystem();
// Installs a system (not owned); nullptr restores tRtMidiSystem.
void SetMidiSystem(tMidiSystem* aSystem);
