#pragma once
// The process-wide MIDI devices: the soundfont synthesiser with the default bank, the output
// list and the input list, rebuilt when the system reports a change of MIDI devices.

#include "foundation/uBasicDef.h"
#include "sound/uMidi.h"
#include "sound/uMidiOut.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class tSoundFonts;
class tWindowsWndMsg;

// The downloaded-bank lookup: True when a downloaded bank is installed, with its folder (ending
// with "/") and its name without ".sf2".
using tDynamicContentSoundFontNotify = std::function<bool(QString& aPath, QString& aSoundFontName)>;

class tMidiDevices
{
public:
  // aProgramPath and aResourcePath end with "/"; aSharedDataPath is not used. Sets gMidi.
  tMidiDevices(const QString& aProgramPath, const QString& aResourcePath, const QString& aSharedDataPath,
               tDynamicContentSoundFontNotify aOnDynamicContentSoundFont);
  ~tMidiDevices();
  tMidiDevices(const tMidiDevices&) = delete;
  tMidiDevices& operator=(const tMidiDevices&) = delete;

  // Hooks DoDevicesChanged into the device monitor's MIDI change event. The port lists the
  // monitor reads on a change are supplied by the start-up (MidiPortNames with the audio
  // inputs' names).
  void ConnectDeviceMonitor(tWindowsWndMsg& aMonitor);
  // Rebuilds the input and output lists; OnDevicesChanged when either changed.
  void DoDevicesChanged(tSender aSender);

  tMidiOutList* Output() const { return fOutputDeviceList.get(); }
  tMidiInList* Input() const { return fInputDeviceList.get(); }
  const QString& DefaultSynthName() const { return fDefaultSynthName; }

  tNotifyEvent fOnDevicesChanged;
  tDynamicContentSoundFontNotify fOnDynamicContentSoundFont;

private:
  bool FindDefaultSoundFont(QString& aFolder, QString& aName);

  std::unique_ptr<tMidiOutList> fOutputDeviceList;
  std::unique_ptr<tMidiInList> fInputDeviceList;
  QString fResourcePath;
  QString fDefaultSynthName;
};

// The names of the system's MIDI outputs and inputs ("out:" and "in:" before each), for the
// device monitor to compare before and after a change.
QStringList MidiPortNames();

// The one instance (nullptr outside its life) and its synthesiser (nullptr without one).
extern tMidiDevices* gMidi;
extern tSoundFonts* gSoundFonts;

// The downloaded-bank lookup over one folder: the first "play_*.sf2" whose name without "play_"
// is "FluidR3 GM Korvane.sf2" gives True, aPath := the folder (with "/") and aSoundFontName :=
// its file name without ".sf2". Other such files are reported; False without any.
bool FindDownloadedSoundFont(const QString& aFolder, QString& aPath, QString& aSoundFontName);
