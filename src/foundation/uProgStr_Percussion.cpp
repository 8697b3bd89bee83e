// The General MIDI percussion key names.
#include "foundation/uProgStr.h"

#include <array>

namespace {

// With 61 names starting at key 27, the table covers keys 27 through 87.
constexpr int cFirstNamedKey = 27;

// Ordered by key, with index = key - 27; index 8 is key 35, "Acoustic Bass Drum".
constexpr std::array<const char*, 61> cNames = {
  "High Q",          "Slap",           "Scratch Push",   "Scratch Pull",    "Sticks",          "Square Click",
  "Metronome Click", "Metronome Bell", "Acoustic Bass Drum", "Bass Drum 1", "Side Stick",      "Acoustic Snare",
  "Hand Clap",       "Electric Snare", "Low Floor Tom",  "Closed Hi Hat",   "High Floor Tom",  "Pedal Hi-Hat",
  "Low Tom",         "Open Hi-Hat",    "Low-Mid Tom",    "Hi-Mid Tom",      "Crash Cymbal 1",  "High Tom",
  "Ride Cymbal 1",   "Chinese Cymbal", "Ride Bell",      "Tambourine",      "Splash Cymbal",   "Cowbell",
  "Crash Cymbal 2",  "Vibraslap",      "Ride Cymbal 2",  "Hi Bongo",        "Low Bongo",       "Mute Hi Conga",
  "Open Hi Conga",   "Low Conga",      "High Timbale",   "Low Timbale",     "High Agogo",      "Low Agogo",
  "Cabasa",          "Maracas",        "Short Whistle",  "Long Whistle",    "Short Guiro",     "Long Guiro",
  "Claves",          "Hi Wood Block",  "Low Wood Block", "Mute Cuica",      "Open Cuica",      "Mute Triangle",
  "Open Triangle",   "Shaker",         "Jingle Bell",    "Belltree",        "Castanets",       "Mute Surdo",
  "Open Surdo"};

}  // namespace

// A key outside 27..87 gives an empty string; key 88, for example, gives index 61, which is past
// the table.
QString GMPercussionName(int aKey)
{
  const int index = aKey - cFirstNamedKey;
  if (index < 0 || index >= int(cNames.size()))
    return {};
  return QString::fromLatin1(cNames[size_t(index)]);
}
