#pragma once
// Helpers shared by the implementation files of the voice lists: what kind of voice a voice is,
// and making a new voice of the same class as another.

#include "score/uVoices.h"

#include <QString>

#include <memory>

class tVoiceListBase;

namespace kvVoiceKinds {

bool IsHarmony(const tVoiceStaff* aVoice);
// A chord-symbol voice (chord quality, progression or lead sheet).
bool IsChordQuality(const tVoiceStaff* aVoice);
bool IsChordProg(const tVoiceStaff* aVoice);
bool IsChordLeadSheet(const tVoiceStaff* aVoice);
tVoiceEdit* AsEdit(tVoiceStaff* aVoice);
const tVoiceEdit* AsEdit(const tVoiceStaff* aVoice);
// The harmony voice of a chord-symbol voice; nullptr for any other voice.
tVoiceStaff* HarmonyVoiceOf(const tVoiceStaff* aVoice);
// A new, empty voice of the class of aSource.
std::unique_ptr<tVoiceStaff> CreateSameClass(const tVoiceStaff& aSource, bool aOwnsObjects, tVoiceRole aVoiceRole,
                                             const QString& aVoiceName);

// The harmony voice of a chord-symbol voice, ready to be added to aList (an owning list takes it
// over from the chord voice); nullptr for any other voice.
tVoiceStaff* AdoptHarmonyVoice(tVoiceListBase& aList, tVoiceStaff* aVoice);

}  // namespace kvVoiceKinds
