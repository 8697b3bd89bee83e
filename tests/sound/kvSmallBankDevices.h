#pragma once
// The MIDI devices as the program makes them, with the small General MIDI bank (timgm6mb-soundfont,
// quick to load) staged as the synthesiser's bank in a test's data root.

#include "sound/uMidiDevices.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

inline const QString cSmallBankFile = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");

// The devices with the bank staged as "Soundfonts/FluidR3 Korvane.sf2" below aRoot; nullptr when it
// could not be staged.
inline std::unique_ptr<tMidiDevices> MidiDevicesWithSmallBank(const QString& aRoot)
{
  if (!QDir().mkpath(aRoot + "/Soundfonts") || !QFile::link(cSmallBankFile, aRoot + "/Soundfonts/FluidR3 Korvane.sf2"))
    return nullptr;
  return std::make_unique<tMidiDevices>(aRoot + "/", aRoot + "/", QString(), nullptr);
}
