#pragma once
// The process-wide MIDI player on fake ports for engine tests: its timer is stepped by hand and
// the clock follows, so a buffer plays in no time and in a fixed order.

#include "sound/kvAtomicClock.h"
#include "sound/kvFakeMidiSystem.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"
#include "sound/uThreadTimer.h"
#include "support/kvTempRoot.h"

#include <QCoreApplication>

#include <memory>

struct tEnginePlayer
{
  tEnginePlayer()
  {
    System.fOutputs = {{"Synth", true}};
    Devices = std::make_unique<tMidiDevices>(Root.Path() + "/", Root.Path() + "/", QString(), nullptr);
    Devices->Output()->SetUserChosenPitchDevice("Synth");
    Devices->Output()->SetUserChosenPercussionDevice("Synth");
    Profiles = std::make_unique<tProfiles>();
    Player = std::make_unique<tMidiPlayer>(false);
  }
  // Runs the timer's events at their due times and delivers the queued callbacks.
  void RunAll()
  {
    uint32_t due = 0;
    tTimerThread& timer = Player->BufferPlayer()->TimerThread();
    for (int guard = 0; guard < 10000 && timer.PeekNext(due); ++guard) {
      if (TickDiff(due, Clock.TickCount()) > 0)
        Clock.Set(due);
      timer.RunNext();
      QCoreApplication::processEvents();
    }
    for (int i = 0; i < 20; ++i)
      QCoreApplication::processEvents();
  }
  tTempRoot Root;
  tAtomicClock Clock{10000};
  tFakeMidiSystem System;
  std::unique_ptr<tMidiDevices> Devices;
  std::unique_ptr<tProfiles> Profiles;
  std::unique_ptr<tMidiPlayer> Player;
};
