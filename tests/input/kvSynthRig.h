#pragma once
// The MIDI side of the answer-input fixtures whose managers sound what is entered: a fake MIDI
// system with one output "Synth" chosen for pitches, the devices and profiles, and the player.
// Start it in SetUp; Stop it in TearDown once the manager is gone (the player goes first, the
// MIDI system last, with the fixture).

#include "sound/kvFakeMidiSystem.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct tSynthRig
{
  tFakeMidiSystem System;
  std::unique_ptr<tMidiDevices> Devices;
  std::unique_ptr<tProfiles> Profiles;
  std::unique_ptr<tMidiPlayer> Player;

  // aFolder ends with "/".
  void Start(const QString& aFolder)
  {
    System.fOutputs = {{"Synth", true}};
    Devices = std::make_unique<tMidiDevices>(aFolder, aFolder, QString(), nullptr);
    Devices->Output()->SetUserChosenPitchDevice("Synth");
    Profiles = std::make_unique<tProfiles>();
    Player = std::make_unique<tMidiPlayer>(false);
  }
  void Stop()
  {
    Player.reset();
    Profiles.reset();
    Devices.reset();
  }
  // Status and key of each word the synthesiser received since the last call.
  std::vector<uint32_t> Sent()
  {
    std::vector<uint32_t> words;
    for (uint32_t word : System.SentTo("Synth"))
      words.push_back(word & 0xFFFF);
    System.ClearSent();
    return words;
  }
  // The channel a main profile sounds on.
  int Channel(tMainProfileID aProfile) { return Player->GetProfile(tMainProfile::Create(aProfile))->Channel(); }
};
