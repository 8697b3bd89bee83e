/*
 * Builds and tears down the process-wide MIDI devices. The constructor sets gMidi and fills the
 * input list from the system's ports. When a bank file is found and the synthesiser library is
 * present, it creates gSoundFonts and puts the soundfont output in the output list ahead of the
 * system's output ports. The destructor releases inputs, then outputs, then the synthesiser, and
 * clears the globals. A change notice from the device monitor reaches DoDevicesChanged, which
 * refreshes both lists and raises fOnDevicesChanged only when one of them changed.
 */
#include "sound/uMidiDevices.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uWINutils.h"
#include "sound/uFluidsynth.h"

#include <QDir>
#include <QStringList>
#include <QFileInfo>

tMidiDevices* gMidi = nullptr;
tSoundFonts* gSoundFonts = nullptr;

namespace {
// The synthesiser is linked into the program; the name is kept for the reports.
const QString cFluidLibName = QStringLiteral("libfluidsynth-2.dll");
}  // namespace

tMidiDevices::tMidiDevices(const QString& aProgramPath, const QString& aResourcePath, const QString& aSharedDataPath,
                           tDynamicContentSoundFontNotify aOnDynamicContentSoundFont)
    : fOnDynamicContentSoundFont(std::move(aOnDynamicContentSoundFont)), fResourcePath(aResourcePath)
{
  Q_UNUSED(aSharedDataPath);
  gMidi = this;
  fInputDeviceList = std::make_unique<tMidiInList>();
  fInputDeviceList->AddOSDevices();
  fOutputDeviceList = std::make_unique<tMidiOutList>();
  const QString libPath = aProgramPath + cFluidLibName;
  QString folder;
  // Folder and name come back separately and are joined with ".sf2", e.g. folder
  // "<resources>/Soundfonts/" and name "FluidR3 GM Korvane" give "<resources>/Soundfonts/FluidR3
  // GM Korvane.sf2"; on failure fDefaultSynthName holds the last name tried, which the warning
  // shows.
  const bool bankFound = FindDefaultSoundFont(folder, fDefaultSynthName);
  const QString bankFile = folder + fDefaultSynthName + QStringLiteral(".sf2");
  if (!bankFound)
    kvWarnInternal(OSFormat("tMidiDevices.Create: Soundfont %s not found", {fDefaultSynthName}));
  // Without a bank or without the library, gSoundFonts stays nullptr and the output list holds
  // only the system ports added at the end.
  if (bankFound && tSoundFonts::LibraryLoaded()) {
    gSoundFonts = new tSoundFonts(libPath);
    // Without an audio driver the synthesiser still exists (and stays silent); that is
    // reported once by the binding itself.
    if (gSoundFonts->Open() != 0 && !gSoundFonts->FluidSynth())
      kvWarnInternal(OSFormat("tMidiDevices.Create: Failed to open SoundFonts LibPath:%s", {libPath}));
    // Added while the list is still empty, so the soundfont output sits at position 0, which is
    // where tMidiOutList::SoundFontOutputCount looks for it during rebuilds.
    tMidiOut* output = fOutputDeviceList->Add(
        std::make_unique<tSF2MidiOutWindows>(gSoundFonts, bankFile, tMidiOutType::mtSoundFontDefault));
    // A count other than tMidiOutList::cSoundFontCount is only reported; construction goes on.
    if (fOutputDeviceList->Count() != tMidiOutList::cSoundFontCount)
      kvWarnInternal(OSFormat("tMidiDevices.Create: fOutputDeviceList.Count:%d tMidiOutList.cSoundFontCount:%d",
                              {fOutputDeviceList->Count(), tMidiOutList::cSoundFontCount}));
    // A failed open is reported and the output stays in the list, unopened.
    if (!output->Open())
      kvWarnInternal(
          OSFormat("tMidiDevices.Create: Failed to open SF2MidiOut SoundFont:%s LibPath:%s", {bankFile, libPath}));
  }
  // System ports come after the soundfont output.
  fOutputDeviceList->AddOSDevices();
}

tMidiDevices::~tMidiDevices()
{
  // Inputs first: their ports close (and their driver threads stop) before anything else goes.
  fInputDeviceList.reset();
  fOutputDeviceList.reset();
  // Freed only after the outputs, because the soundfont output keeps gSoundFonts as a raw pointer
  // and its Close may still unload the bank through it.
  delete gSoundFonts;
  gSoundFonts = nullptr;
  // Cleared only while it still points here, so a pointer to another instance is left alone.
  if (gMidi == this)
    gMidi = nullptr;
}

void tMidiDevices::ConnectDeviceMonitor(tWindowsWndMsg& aMonitor)
{
  // The lambda captures this, so the monitor must not raise the event after this object is
  // destroyed.
  aMonitor.fOnMIDIDeviceChange = [this](tSender aSender) { DoDevicesChanged(aSender); };
}

// Outputs are listed first, then inputs; a port named X gives "out:X" or "in:X".
QStringList MidiPortNames()
{
  QStringList names;
  for (const auto& info : GetOSMidiDevices(true))
    names << QStringLiteral("out:") + info.Name;
  for (const auto& info : GetOSMidiDevices(false))
    names << QStringLiteral("in:") + info.Name;
  return names;
}

bool tMidiDevices::FindDefaultSoundFont(QString& aFolder, QString& aName)
{
  bool found = false;
  if (fOnDynamicContentSoundFont) {
    // The callback starts from empty strings, so it gets no values from an earlier call.
    aFolder.clear();
    aName.clear();
    found = fOnDynamicContentSoundFont(aFolder, aName);
  }
  // Fallbacks in order: the full bank, then the reduced one, both in the resource folder's
  // "Soundfonts/" subfolder.
  if (!found) {
    aFolder = fResourcePath + QStringLiteral("Soundfonts/");
    aName = QStringLiteral("FluidR3 GM Korvane");
    found = QFileInfo::exists(aFolder + aName + QStringLiteral(".sf2"));
  }
  if (!found) {
    aName = QStringLiteral("FluidR3 Korvane");
    found = QFileInfo::exists(aFolder + aName + QStringLiteral(".sf2"));
  }
  return found;
}

void tMidiDevices::DoDevicesChanged(tSender aSender)
{
  Q_UNUSED(aSender);
  // The synthesiser played through a JACK server that ended: a server that came back plays it.
  if (gSoundFonts && gSoundFonts->AudioOutputGone())
    gSoundFonts->ReopenAudioOutput();
  // Both updates run before the test, so a change found in the inputs never keeps the outputs from
  // being rebuilt.
  const bool inputChanged = fInputDeviceList->UpdateDevices();
  const bool outputChanged = fOutputDeviceList->UpdateDevices();
  if ((inputChanged || outputChanged) && fOnDevicesChanged)
    fOnDevicesChanged(this);
}

bool FindDownloadedSoundFont(const QString& aFolder, QString& aPath, QString& aSoundFontName)
{
  // Only readable files that match "play_*.sf2" are considered, sorted by name.
  const QStringList files =
      QDir(aFolder).entryList({QStringLiteral("play_*.sf2")}, QDir::Files | QDir::Readable, QDir::Name);
  if (files.isEmpty())
    return false;
  for (const QString& file : files)
    if (file.mid(5) == QStringLiteral("FluidR3 GM Korvane.sf2")) {
      aPath = QDir(aFolder).absolutePath() + QLatin1Char('/');
      aSoundFontName = file.chopped(4);
      return true;
    }
  // Reached only when play_ files exist but none is the expected bank; their names are listed in
  // the warning.
  kvWarnInternal(OSFormat("tPlaySoundFont.GetSoundFontFileName: result:%s Count:%d Files:%s",
                          {QStringLiteral("False"), int(files.size()), files.join(QLatin1Char(','))}));
  return false;
}
