/*
 * Stands in for the program's MIDI system while it lives: it installs itself with
 * SetMidiSystem(this) and uninstalls with nullptr. Tests fill fOutputs, fInputs and fRefuseOpen
 * directly, and the port lists are re-read on every call. Opened outputs append packed words to a
 * shared log under fLock. Started inputs register their callback by port name, which is how Inject
 * reaches them. Every port keeps a raw pointer back to the system.
 */
#pragma once
// A MIDI port system for tests: named outputs that record what they are sent, inputs whose
// messages a test injects (from any thread), ports that refuse to open, and hot-plugging by
// changing the lists. Installed for its lifetime.

#include "sound/uMidiSystem.h"

#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <set>
#include <vector>

class tFakeMidiSystem : public tMidiSystem
{
public:
  // One logged message: the output port's name and the word packed by tPort::Send.
  struct tSent
  {
    QString Port;
    uint32_t Word;
  };

  tFakeMidiSystem() { SetMidiSystem(this); }
  ~tFakeMidiSystem() override { SetMidiSystem(nullptr); }

  std::vector<tMidiPortInfo> fOutputs;
  std::vector<tMidiPortInfo> fInputs;
  std::set<QString> fRefuseOpen;

  std::vector<tMidiPortInfo> OutputPorts() override { return fOutputs; }
  std::vector<tMidiPortInfo> InputPorts() override { return fInputs; }

  std::unique_ptr<tMidiOutPort> OpenOutput(int aIndex) override
  {
    // An index outside the current list, or a name listed in fRefuseOpen, fails the open with
    // nullptr, and the open count is then left unchanged.
    if (aIndex < 0 || aIndex >= int(fOutputs.size()) || fRefuseOpen.count(fOutputs[size_t(aIndex)].Name))
      return nullptr;
    // Counted by name, not index, so a port that moves in the list after hot-plugging keeps its
    // tally.
    ++fOpenCount[fOutputs[size_t(aIndex)].Name];
    return std::make_unique<tPort>(this, fOutputs[size_t(aIndex)].Name);
  }

  std::unique_ptr<tMidiInPort> OpenInput(int aIndex, tMidiInCallback aCallback) override
  {
    if (aIndex < 0 || aIndex >= int(fInputs.size()) || fRefuseOpen.count(fInputs[size_t(aIndex)].Name))
      return nullptr;
    // Input opens are not counted, and the port receives nothing until Start registers its
    // callback.
    return std::make_unique<tIn>(this, fInputs[size_t(aIndex)].Name, std::move(aCallback));
  }

  // Delivers a message on the calling thread, as a driver would, when the port is started.
  bool Inject(const QString& aPort, uint32_t aWord)
  {
    // The callback is copied out under the lock and called after it is released. A callback that
    // sends or starts or stops ports therefore does not block on fLock.
    tMidiInCallback callback;
    {
      std::lock_guard lock(fLock);
      auto it = fStartedInputs.find(aPort);
      if (it == fStartedInputs.end())
        return false;
      callback = it->second;
    }
    callback(aWord);
    return true;
  }

  std::vector<tSent> Sent()
  {
    std::lock_guard lock(fLock);
    // A copy, so callers can iterate while ports keep sending.
    return fSent;
  }
  // The words one port was sent, oldest first.
  std::vector<uint32_t> SentTo(const QString& aPort)
  {
    std::vector<uint32_t> words;
    for (const auto& sent : Sent())
      if (sent.Port == aPort)
        words.push_back(sent.Word);
    return words;
  }
  void ClearSent()
  {
    std::lock_guard lock(fLock);
    fSent.clear();
  }
  // operator[] inserts a zero entry for a name never opened, so such names read 0.
  int OpenCount(const QString& aPort) { return fOpenCount[aPort]; }
  // Output ports currently alive; inputs are not counted.
  int OpenPorts() { return fOpenPorts; }

private:
  class tPort : public tMidiOutPort
  {
  public:
    tPort(tFakeMidiSystem* aSystem, QString aName) : fSystem(aSystem), fName(std::move(aName))
    {
      ++fSystem->fOpenPorts;
    }
    // The destructor dereferences fSystem, so each output port must be destroyed before the
    // system.
    ~tPort() override { --fSystem->fOpenPorts; }
    void Send(uint8_t aStatus, uint8_t aData1, uint8_t aData2) override
    {
      std::lock_guard lock(fSystem->fLock);
      // Status goes in bits 0–7, data1 in 8–15 and data2 in 16–23. For example, Send(0x90, 60,
      // 100) logs 0x643C90.
      fSystem->fSent.push_back({fName, uint32_t(aStatus) | uint32_t(aData1) << 8 | uint32_t(aData2) << 16});
    }

  private:
    tFakeMidiSystem* fSystem;
    QString fName;
  };

  class tIn : public tMidiInPort
  {
  public:
    tIn(tFakeMidiSystem* aSystem, QString aName, tMidiInCallback aCallback)
        : fSystem(aSystem), fName(std::move(aName)), fCallback(std::move(aCallback))
    {}
    ~tIn() override { Stop(); }
    bool Start() override
    {
      std::lock_guard lock(fSystem->fLock);
      // Keyed by name: starting a second input of the same name replaces the first one's callback,
      // and stopping either removes the entry.
      fSystem->fStartedInputs[fName] = fCallback;
      return true;
    }
    bool Stop() override
    {
      std::lock_guard lock(fSystem->fLock);
      fSystem->fStartedInputs.erase(fName);
      return true;
    }

  private:
    tFakeMidiSystem* fSystem;
    QString fName;
    tMidiInCallback fCallback;
  };

  std::mutex fLock;
  std::vector<tSent> fSent;
  std::map<QString, tMidiInCallback> fStartedInputs;
  std::map<QString, int> fOpenCount;
  int fOpenPorts = 0;
};
