/*
 * Holds the sound profiles: the MIDI channel, program, attack, key and bank used for piano,
 * chords, metronome, claps, a score instrument and string instruments, plus the string tunings
 * shown for fretboards. tProfile converts between notation and sounding tones and packs MIDI note
 * messages. tProfileString adds tunings from a fixed table indexed by string scheme, and
 * tProfileStringCustom keeps its own editable tuning array. tProfiles owns every profile in one
 * list, keeps pointers to the primary, piano, strings and score-instrument ones, and pushes shared
 * settings (handedness, dots, transposition, channel) to all of them. Localised captions are
 * filled in when the language loads.
 */
#include "sound/uProfiles.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "sound/uMidiDevices.h"
#include "theory/uNote.h"

#include <cmath>

// Set by the tProfiles constructor and cleared by its destructor only while it still points at
// that object.
tProfiles* gProfiles = nullptr;

// The ids a plain tProfile accepts in SetSoundProfileID; any other id is refused with a warning
// and the previous id kept.
const tSoundProfileIDs cNonStringsProfiles = {tSoundProfileID::spPiano,          tSoundProfileID::spChords,
                                              tSoundProfileID::spMetronome,      tSoundProfileID::spMetronomeBeat,
                                              tSoundProfileID::spClap,           tSoundProfileID::spClapSustained,
                                              tSoundProfileID::spScoreInstrument};
// The ids a tProfileString accepts; spCustomString is left out, as only tProfileStringCustom takes
// it.
const tSoundProfileIDs cStringsProfiles = {tSoundProfileID::spGuitar,   tSoundProfileID::spBass,
                                           tSoundProfileID::spViolin,   tSoundProfileID::spCello,
                                           tSoundProfileID::spMandolin, tSoundProfileID::spBanjo};

namespace {

// One string scheme: Count entries of Tuning and Thickness are used, the rest of the seven slots
// stay zero.
struct tSchemeRow
{
  // How many strings, and so how many entries GetStringTuning and GetStringThickness accept.
  int Count;
  // Tones of the strings in index order; TuningNames names them through ToneLetter.
  std::array<uint8_t, 7> Tuning;
  // Drawing thickness per string, returned by GetStringThickness.
  std::array<uint8_t, 7> Thickness;
  // Whether DetailedCaption puts the number of strings into the caption.
  bool CountShown;
};

// Indexed by tStringScheme up to stBanjoPlectrum.
const std::array<tSchemeRow, 13> cSchemes = {{
    {6, {40, 45, 50, 55, 59, 64}, {1, 1, 1, 2, 2, 3}, true},
    {6, {38, 45, 50, 55, 59, 64}, {1, 1, 1, 2, 2, 3}, true},
    {7, {47, 52, 57, 62, 67, 71, 76}, {1, 1, 1, 2, 2, 3, 3}, true},
    {7, {45, 52, 57, 62, 67, 71, 76}, {1, 1, 1, 2, 2, 3, 3}, true},
    {4, {28, 33, 38, 43}, {2, 3, 3, 4}, true},
    {5, {23, 28, 33, 38, 43}, {2, 2, 3, 3, 4}, true},
    {5, {28, 33, 38, 43, 48}, {2, 2, 3, 3, 4}, true},
    {6, {23, 28, 33, 38, 43, 48}, {2, 2, 3, 3, 4, 4}, true},
    {4, {55, 62, 69, 76}, {1, 1, 1, 2}, false},
    {4, {36, 43, 50, 57}, {1, 2, 2, 3}, false},
    {4, {55, 62, 69, 76}, {1, 1, 1, 2}, false},
    {4, {48, 55, 62, 69}, {1, 1, 1, 2}, false},
    {4, {50, 55, 59, 52}, {1, 1, 1, 2}, false},
}};

// Thickness per string for custom profiles, by string index whatever the tuning.
constexpr std::array<uint8_t, 8> cCustomThickness = {1, 1, 2, 2, 3, 3, 4, 4};

// Schemes past the table, stCustom and stNone, make the scheme lookups below warn and return 0.
bool SchemeInTable(tStringScheme aScheme)
{
  return Ord(aScheme) < int(cSchemes.size());
}

QString ToneLetter(int aTone)
{
  // Folds any tone, negative ones too, into 0..11: for -1, -1 % 12 is -1, plus 12 gives 11.
  const int pc = ((aTone % 12) + 12) % 12;
  const QString name = gProgStr.ToneNames(pc).trimmed();
  // An empty name marks a tone without a letter of its own; it is then named as the tone below it
  // plus a sharp, so pitch class 1 reads as the name of 0 followed by "#".
  if (!name.isEmpty())
    return name;
  return gProgStr.ToneNames(pc - 1).trimmed() + QLatin1Char('#');
}

}  // namespace

QString SoundProfileIDText(tSoundProfileID aID)
{
  // Indexed by Ord(aID), so the order of these texts must follow the order of tSoundProfileID.
  static const char* const cTexts[] = {"Piano",         "Guitar", "Bass",          "Violin",          "Cello",
                                       "Mandolin",      "Banjo",  "CustomString",  "Chords",          "Metronome",
                                       "MetronomeBeat", "Clap",   "ClapSustained", "ScoreInstrument", "None"};
  return QString::fromLatin1(cTexts[Ord(aID)]);
}

QString MainProfileIDText(tMainProfileID aID)
{
  // Indexed by Ord(aID) in the order of tMainProfileID.
  static const char* const cTexts[] = {"Primary", "Piano", "Strings", "Instruments", "Clap"};
  return QString::fromLatin1(cTexts[Ord(aID)]);
}

QString StringSchemeText(tStringScheme aScheme)
{
  // Indexed by Ord(aScheme) in the order of tStringScheme; the same texts become the tuning
  // captions set by UpdateCaption.
  static const char* const cTexts[] = {"Guitar6Str", "Guitar6StrDropD", "Guitar7Str",    "Guitar7StrDropA", "Bass4Str",
                                       "Bass5Str",   "Bass5StrJazz",    "Bass6Str",      "Violin",          "Cello",
                                       "Mandolin",   "BanjoTenor",      "BanjoPlectrum", "Custom",          "None"};
  return QString::fromLatin1(cTexts[Ord(aScheme)]);
}

QString tMainProfile::ToString() const
{
  // The id is padded to 11 characters so lines of several profiles line up in logs.
  QString result = OSFormat("ProfileID:%-11s ", {MainProfileIDText(ProfileID)});
  // Only the instruments profile has a score-instrument index that means anything.
  if (ProfileID == tMainProfileID::ptInstruments)
    result += OSFormat("ScoreInstrumentIndex:%3d ", {ScoreInstrumentIndex});
  return result;
}

// Moves a tone by whole octaves into 0..127, keeping its pitch class: 130 becomes 118, -5 becomes
// 7.
int FitToMidiRange(int aTone)
{
  while (aTone > 127)
    aTone -= 12;
  while (aTone < 0)
    aTone += 12;
  return aTone;
}

// ---------------------------------------------------------------------------------------------
// tProfile

tProfile::tProfile(tSoundProfileID aProfileID, const tInstrumentSoundV6& aInstrumentSoundV6)
{
  // The caption is made before the sound values are set, so the range alerts in
  // SetInstrumentSoundV6 can name the profile.
  SetSoundProfileID(aProfileID);
  UpdateCaption();
  SetInstrumentSoundV6(aInstrumentSoundV6);
}

tProfile::tProfile(tSoundProfileID aProfileID)
{
  // Leaves caption and sound values at their member defaults; the caller sets them later.
  SetSoundProfileID(aProfileID);
}

void tProfile::SetInstrumentSoundV6(const tInstrumentSoundV6& aValue)
{
  fChannel = aValue.Channel;
  fInstrument = aValue.Instrument;
  fAttack = aValue.Attack;
  fTone = aValue.Tone;
  fBank = aValue.Bank;
  // Tone and bank are taken as given; only channel (0..15), program and attack (0..127) are
  // checked, each replaced by a default with an alert when out of range.
  if (fChannel < 0 || fChannel > 15) {
    OSShowMessageHint(
        tOSMessageType::omtAlert,
        OSFormat("tProfile.SetInstrumentSoundV6: profile:%s channel:%d out of range", {fCaption, int(fChannel)}),
        QString());
    fChannel = 0;
  }
  if (fInstrument < 0 || fInstrument > 127) {
    OSShowMessageHint(
        tOSMessageType::omtAlert,
        OSFormat("tProfile.SetInstrumentSoundV6: profile:%s: instrument:%d out of range", {fCaption, int(fInstrument)}),
        QString());
    fInstrument = 0;
  }
  if (fAttack < 0 || fAttack > 127) {
    OSShowMessageHint(
        tOSMessageType::omtAlert,
        OSFormat("tProfile.SetInstrumentSoundV6: profile:%s: attack:%d out of range", {fCaption, int(fAttack)}),
        QString());
    fAttack = 100;
  }
}

void tProfile::SetSoundProfileID(tSoundProfileID aID)
{
  // Refusing keeps the id the profile had before, so a wrong id never turns a piano profile into a
  // string one.
  if (!cNonStringsProfiles.Contains(aID)) {
    kvWarnInternal(OSFormat("tProfile.SetSoundProfileID: SoundProfileID:%s not in cNonStringsProfiles",
                            {SoundProfileIDText(aID)}));
    return;
  }
  fSoundProfileID = aID;
}

void tProfile::UpdateCaption()
{
  // A placeholder caption from the id text; DoLanguageLoaded later replaces it for the profiles it
  // names.
  fCaption = QStringLiteral("x") + SoundProfileIDText(fSoundProfileID);
}

// Copies the sound values, id, caption and transposition, so the target plays like the source.
void tProfile::Assign(const tProfile& aProfile)
{
  fChannel = aProfile.fChannel;
  fInstrument = aProfile.fInstrument;
  fAttack = aProfile.fAttack;
  fTone = aProfile.fTone;
  fSoundProfileID = aProfile.fSoundProfileID;
  fCaption = aProfile.fCaption;
  fSoundTransposition = aProfile.fSoundTransposition;
}

int tProfile::NotationToSound(int aNotationTone) const
{
  // Outside 0..127 a warning is given and key 0 returned instead of a folded tone.
  if (aNotationTone < 0 || aNotationTone > 127) {
    kvWarnInternal(
        OSFormat("tProfiles.NotationToSound: out of range NotationTone:%d MaxMidiNote:%d", {aNotationTone, 127}));
    return 0;
  }
  // The transposition is added and the result folded back into the MIDI range: 120 with a
  // transposition of 12 gives 132, played as 120.
  return FitToMidiRange(aNotationTone + fSoundTransposition);
}

// The inverse of NotationToSound, without a range check: the difference is folded by octaves.
int tProfile::SoundToNotation(int aSoundTone) const
{
  return FitToMidiRange(aSoundTone - fSoundTransposition);
}

float tProfile::SoundToNotation(float aFrequency) const
{
  // Scales by 2^(-transposition/12): with a transposition of 12, 440 Hz becomes 220 Hz.
  if (fSoundTransposition == 0)
    return aFrequency;
  return aFrequency * std::pow(2.0f, float(-fSoundTransposition) / 12.0f);
}

int tProfile::GetNoteAttack(int8_t aAccentuation, int aAttackOffset) const
{
  // Accentuations up to 6 add 12 each to the profile's attack (95 with accentuation 2 gives 119);
  // larger values are a velocity of their own.
  int velocity = aAccentuation <= 6 ? fAttack + aAccentuation * 12 : aAccentuation;
  velocity += aAttackOffset;
  // The offset may push the velocity past the MIDI limits; it is kept to 10..127, so 119 plus an
  // offset of 20 gives 127.
  if (velocity > 127)
    return 127;
  if (velocity < 10)
    return 10;
  return velocity;
}

uint32_t tProfile::NoteMessage(uint32_t aStatus, const tNote* aNote, int aAttackOffset) const
{
  int velocity = 0;
  // Without a note, or for a percussive note, the key is the profile's own tone, such as a
  // metronome's drum key.
  int key = fTone;
  if (!aNote) {
    velocity = GetNoteAttack(0, 0);
  } else {
    velocity = GetNoteAttack(aNote->Accentuation(), aAttackOffset);
    if (!aNote->IsPercussive())
      key = NotationToSound(aNote->Tone());
  }
  // Packs a short MIDI message with the status in the low byte: velocity in bits 16 to 23, key in
  // bits 8 to 15, channel in the low nibble. Status 0x90, channel 1, key 60 and velocity 95 give
  // 0x5F3C91.
  return (uint32_t(velocity) << 16) | (uint32_t(key & 0xFF) << 8) | aStatus | uint32_t(fChannel & 0x0F);
}

uint32_t tProfile::GetMidiNoteOn(const tNote* aNote, int aAttackOffset) const
{
  // Note-on status; the channel is added by NoteMessage.
  return NoteMessage(0x90, aNote, aAttackOffset);
}

uint32_t tProfile::GetMidiNoteOff(const tNote* aNote, int aAttackOffset) const
{
  // Note-off with the same key and velocity as the matching note-on.
  return NoteMessage(0x80, aNote, aAttackOffset);
}

// The key byte is left at 0, so the caller must add its own key in bits 8 to 15.
uint32_t tProfile::GetMidiNoteOnBase(int aAttackOffset) const
{
  // The offset is taken as the accentuation.
  return (uint32_t(GetNoteAttack(int8_t(aAttackOffset), 0)) << 16) | 0x90 | uint32_t(fChannel & 0x0F);
}

uint32_t tProfile::GetMidiNoteOffBase(int aAttackOffset) const
{
  return (uint32_t(GetNoteAttack(int8_t(aAttackOffset), 0)) << 16) | 0x80 | uint32_t(fChannel & 0x0F);
}

void tProfile::SendMidiProgramChange() const
{
  // Without a MIDI object or pitch output device nothing is sent.
  if (gMidi && gMidi->Output()->PitchDevice())
    gMidi->Output()->PitchDevice()->ProgramChange(fChannel, fInstrument);
}

void tProfile::GetInstrumentList(tStringObjectList* aList) const
{
  if (!aList) {
    kvWarnInternal(QStringLiteral("tProfile.GetInstrumentList: aList not assigned"));
    return;
  }
  // The list is filled from the profile's bank by the pitch output device; without one it is left
  // unchanged.
  if (gMidi && gMidi->Output()->PitchDevice())
    gMidi->Output()->PitchDevice()->ListInstruments(fBank, aList);
}

tInstrumentSoundV6 tProfile::AsInstrumentSoundV6() const
{
  // Values go in the order channel, instrument, attack, tone, bank, the order
  // GetDefaultProfileValues uses too.
  tInstrumentSoundV6 sound;
  sound.SetValues(fChannel, fInstrument, fAttack, fTone, fBank);
  return sound;
}

tMidiOutDevice tProfile::MidiOutDeviceType() const
{
  // Chooses the output device: metronome, first beat and short clap go to the percussion device,
  // every other profile, the sustained clap too, to the pitch device.
  switch (fSoundProfileID) {
    case tSoundProfileID::spMetronome:
    case tSoundProfileID::spMetronomeBeat:
    case tSoundProfileID::spClap: return tMidiOutDevice::modPercussion;
    default: return tMidiOutDevice::modPitch;
  }
}

// ---------------------------------------------------------------------------------------------
// tProfileString

tProfileString::tProfileString(tInit, tStringScheme aStringScheme, bool aShowDots, bool aLeftHanded)
{
  // The string settings come before the profile id, so the dots are taken as given.
  fShowDots = aShowDots;
  // Every string profile starts with frets shown.
  fLeftHanded = aLeftHanded;
  fShowFrets = true;
  fStringScheme = aStringScheme;
}

tProfileString::tProfileString(tSoundProfileID aName, const tInstrumentSoundV6& aInstrumentSoundV6,
                               tStringScheme aStringScheme, bool aShowDots, bool aLeftHanded)
    : tProfileString(tInit{}, aStringScheme, aShowDots, aLeftHanded)
{
  // Scheme before id and caption, as UpdateCaption takes the tuning caption from the scheme.
  SetStringScheme(aStringScheme);
  SetSoundProfileID(aName);
  UpdateCaption();
  SetInstrumentSoundV6(aInstrumentSoundV6);
}

// As the constructor above, but with member-default sound values and no caption.
tProfileString::tProfileString(tSoundProfileID aName, tStringScheme aStringScheme, bool aShowDots, bool aLeftHanded)
    : tProfileString(tInit{}, aStringScheme, aShowDots, aLeftHanded)
{
  SetStringScheme(aStringScheme);
  SetSoundProfileID(aName);
}

void tProfileString::SetSoundProfileID(tSoundProfileID aID)
{
  // Refusing keeps the previous id; the custom id has its own override.
  if (!cStringsProfiles.Contains(aID)) {
    kvWarnInternal(OSFormat("tProfileString.SetSoundProfileID: SoundProfileID:%s not in cStringsProfiles",
                            {SoundProfileIDText(aID)}));
    return;
  }
  fSoundProfileID = aID;
}

void tProfileString::UpdateCaption()
{
  tProfile::UpdateCaption();
  // The tuning caption is the scheme's text until DoLanguageLoaded sets a localised one.
  fStringTuningCaption = StringSchemeText(fStringScheme);
}

void tProfileString::Assign(const tProfile& aProfile)
{
  tProfile::Assign(aProfile);
  // Only a string source has dots, handedness and a scheme to give; from a plain profile just the
  // base values are copied.
  if (const tProfileString* source = aProfile.AsProfileString()) {
    fLeftHanded = source->fLeftHanded;
    // Through SetShowDots, so a bowed target, judged by the id just copied, still shows no dots.
    SetShowDots(source->fShowDots);
    SetStringScheme(source->fStringScheme);
  }
}

void tProfileString::SetShowDots(bool aValue)
{
  // Violin and cello never show dots, whatever the shared setting.
  fShowDots = aValue && !IsBowedInstrument();
}

void tProfileString::SetStringScheme(tStringScheme aValue)
{
  // stCustom and stNone are only warned about and still stored; the table lookups then return 0
  // for them.
  if (aValue == tStringScheme::stCustom || aValue == tStringScheme::stNone)
    kvWarnInternal(OSFormat("tProfileString.SetStringScheme: not valid StringScheme:%s", {StringSchemeText(aValue)}));
  fStringScheme = aValue;
}

int tProfileString::NumberOfStrings() const
{
  if (!SchemeInTable(fStringScheme)) {
    kvWarnInternal(OSFormat("tProfileString.GetNumberOfStrings: unsupported value of StringScheme:%s",
                            {StringSchemeText(fStringScheme)}));
    return 0;
  }
  // The count from the scheme table, 0 with a warning for schemes outside it.
  return cSchemes[size_t(Ord(fStringScheme))].Count;
}

uint8_t tProfileString::GetStringTuning(int aIndex) const
{
  if (!SchemeInTable(fStringScheme)) {
    kvWarnInternal(OSFormat("tProfileString.GetStringTuning: unsupported value of StringScheme:%s",
                            {StringSchemeText(fStringScheme)}));
    return 0;
  }
  const tSchemeRow& row = cSchemes[size_t(Ord(fStringScheme))];
  // Indexes past the scheme's own string count would read the zero padding of the row, so they are
  // refused with 0.
  if (aIndex < 0 || aIndex >= row.Count) {
    kvWarnInternal(
        OSFormat("tProfileString.GetStringTuning: out of range Index:%d NumberOfStrings:%d", {aIndex, row.Count}));
    return 0;
  }
  return row.Tuning[size_t(aIndex)];
}

uint8_t tProfileString::GetStringThickness(int aIndex) const
{
  if (!SchemeInTable(fStringScheme)) {
    kvWarnInternal(OSFormat("tProfileString.GetStringThickness: unsupported value of StringScheme:%s",
                            {StringSchemeText(fStringScheme)}));
    return 0;
  }
  const tSchemeRow& row = cSchemes[size_t(Ord(fStringScheme))];
  // Same bounds rule as GetStringTuning.
  if (aIndex < 0 || aIndex >= row.Count) {
    kvWarnInternal(
        OSFormat("tProfileString.GetStringThickness: out of range Index:%d NumberOfStrings:%d", {aIndex, row.Count}));
    return 0;
  }
  return row.Thickness[size_t(aIndex)];
}

int tProfileString::ScreenTransposition() const
{
  // Guitar and bass are drawn an octave off their notation; NotationToScreen adds this value and
  // ScreenToNotation removes it.
  return (fSoundProfileID == tSoundProfileID::spGuitar || fSoundProfileID == tSoundProfileID::spBass) ? -12 : 0;
}

QString tProfileString::TuningNames() const
{
  QString names;
  // Calls NumberOfStrings on each pass, so an override such as the custom profile's count is used.
  for (int i = 0; i < NumberOfStrings(); ++i)
    names += ToneLetter(GetStringTuning(i));
  return names;
}

QString tProfileString::DetailedCaption() const
{
  QString result = fCaption;
  // The string count appears only for schemes whose row asks for it.
  if (SchemeInTable(fStringScheme) && cSchemes[size_t(Ord(fStringScheme))].CountShown)
    result += QLatin1Char(' ') + OSFormat(gProgStr.Lines(3700), {NumberOfStrings()});
  // For example a caption, the count text, then the tuning caption and the names in parentheses.
  return result + QStringLiteral(" (") + fStringTuningCaption + QStringLiteral(" - ") + TuningNames() +
         QLatin1Char(')');
}

int tProfileString::GetFretDots(tFret aFret) const
{
  // Dots repeat every 12 frets: 2 at frets 0, 12 and 24, 1 at the single-dot frets.
  const int n = aFret % 12;
  switch (fSoundProfileID) {
    case tSoundProfileID::spViolin:
    case tSoundProfileID::spCello: return 0;
    case tSoundProfileID::spMandolin:
    // Mandolin and banjo mark fret 10 where guitars mark fret 9.
    case tSoundProfileID::spBanjo: return n == 0 ? 2 : (n == 3 || n == 5 || n == 7 || n == 10) ? 1 : 0;
    default: return n == 0 ? 2 : (n == 3 || n == 5 || n == 7 || n == 9) ? 1 : 0;
  }
}

tFretSet tProfileString::Frets() const
{
  tFretSet frets;
  // Bowed instruments have no frets; only the finger positions 2, 4, 5 and 7 are marked.
  if (IsBowedInstrument()) {
    for (int fret : {2, 4, 5, 7})
      frets.set(size_t(fret));
  } else {
    // Fretted instruments get frets 1 to 24; fret 0 is the open string.
    for (int fret = 1; fret <= 24; ++fret)
      frets.set(size_t(fret));
  }
  return frets;
}

int tProfileString::NotationToScreen(int aNotationTone) const
{
  // Outside 0..127 a warning is given and 0 returned.
  if (aNotationTone < 0 || aNotationTone > 127) {
    kvWarnInternal(
        OSFormat("tProfileString.NotationToScreen: out of range NotationTone:%d MaxMidiNote:%d", {aNotationTone, 127}));
    return 0;
  }
  return FitToMidiRange(aNotationTone + ScreenTransposition());
}

int tProfileString::ScreenToNotation(int aScreenTone) const
{
  if (aScreenTone < 0 || aScreenTone > 127) {
    kvWarnInternal(
        OSFormat("tProfileString.ScreenToNotation: out of range ScreenTone:%d MaxMidiNote:%d", {aScreenTone, 127}));
    return 0;
  }
  // Undoes NotationToScreen, folded back into 0..127.
  return FitToMidiRange(aScreenTone - ScreenTransposition());
}

bool tProfileString::IsBowedInstrument() const
{
  // Decides dots (SetShowDots) and frets (Frets) for violin and cello.
  return fSoundProfileID == tSoundProfileID::spViolin || fSoundProfileID == tSoundProfileID::spCello;
}

// ---------------------------------------------------------------------------------------------
// tProfileStringCustom

tProfileStringCustom::tProfileStringCustom(const tInstrumentSoundV6& aInstrumentSoundV6,
                                           const tStringPitches& aStringPitches, int aScreenTransposition,
                                           bool aShowDots, bool aLeftHanded, bool aShowFrets, bool aPlaceOnFret,
                                           bool aDisplayStringTuning)
    : tProfileString(tInit{}, tStringScheme::stCustom, aShowDots, aLeftHanded)
{
  // The custom id is set directly by the base constructor's scheme, stCustom, which is not passed
  // through SetStringScheme and so raises no warning.
  SetSoundProfileID(tSoundProfileID::spCustomString);
  UpdateCaption();
  SetInstrumentSoundV6(aInstrumentSoundV6);
  // Counts the strings from the pitches, so it must come after the profile id and caption are in
  // place only as far as the pitches go.
  InitCustom(aStringPitches, aScreenTransposition, aShowFrets, aPlaceOnFret, aDisplayStringTuning);
}

tProfileStringCustom::tProfileStringCustom(const tStringPitches& aStringPitches, int aScreenTransposition,
                                           bool aShowDots, bool aLeftHanded, bool aShowFrets, bool aPlaceOnFret,
                                           bool aDisplayStringTuning)
    : tProfileString(tInit{}, tStringScheme::stCustom, aShowDots, aLeftHanded)
{
  // Like the constructor above, but without caption or sound values.
  SetSoundProfileID(tSoundProfileID::spCustomString);
  InitCustom(aStringPitches, aScreenTransposition, aShowFrets, aPlaceOnFret, aDisplayStringTuning);
}

// Six strings (the two zeros end the count) with a screen transposition of -12, dots and frets
// shown, notes not placed on frets and the tuning displayed.
tProfileStringCustom::tProfileStringCustom()
    : tProfileStringCustom(tStringPitches{40, 45, 50, 55, 59, 64, 0, 0}, -12, true, false, true, false, true)
{}

void tProfileStringCustom::InitCustom(const tStringPitches& aStringPitches, int aScreenTransposition, bool aShowFrets,
                                      bool aPlaceOnFret, bool aDisplayStringTuning)
{
  fCustomShowFrets = aShowFrets;
  fPlaceOnFret = aPlaceOnFret;
  fDisplayStringTuning = aDisplayStringTuning;
  // Every fret from 1 to 24 is set, none others.
  fFrets.reset();
  for (int fret = 1; fret <= 24; ++fret)
    fFrets.set(size_t(fret));
  fScreenTransposition = aScreenTransposition;
  fStringPitches = aStringPitches;
  fNumberOfStrings = 0;
  // The count stops at the first pitch below 1 or at cMaxStrings: pitches 40, 45, 50, 55, 59, 64,
  // 0, 0 give six strings.
  while (fNumberOfStrings < cMaxStrings && fStringPitches[size_t(fNumberOfStrings)] >= 1)
    ++fNumberOfStrings;
}

void tProfileStringCustom::SetSoundProfileID(tSoundProfileID aID)
{
  // A custom profile takes only spCustomString; any other id is refused and the old one kept.
  if (aID != tSoundProfileID::spCustomString) {
    kvWarnInternal(OSFormat("tProfileStringCustom.SetSoundProfileID: SoundProfileID:%s not spCustomString",
                            {SoundProfileIDText(aID)}));
    return;
  }
  fSoundProfileID = aID;
}

void tProfileStringCustom::Assign(const tProfile& aProfile)
{
  tProfileString::Assign(aProfile);
  // From another custom profile the strings and display settings are copied as they are.
  if (auto* custom = dynamic_cast<const tProfileStringCustom*>(&aProfile)) {
    fNumberOfStrings = custom->fNumberOfStrings;
    fScreenTransposition = custom->fScreenTransposition;
    fCustomShowFrets = custom->fCustomShowFrets;
    fDisplayStringTuning = custom->fDisplayStringTuning;
    fStringPitches = custom->fStringPitches;
  } else if (const tProfileString* source = aProfile.AsProfileString()) {
    // From a scheme profile its table tuning is copied, capped at cMaxStrings, and the rest of the
    // pitches zeroed so the count and the pitches agree.
    const int count = std::min(source->NumberOfStrings(), cMaxStrings);
    fNumberOfStrings = count;
    fStringPitches.fill(0);
    for (int i = 0; i < count; ++i)
      fStringPitches[size_t(i)] = source->GetStringTuning(i);
    // Takes the source's screen shift, -12 from a guitar or bass, 0 otherwise.
    fScreenTransposition = source->ScreenTransposition();
    fCustomShowFrets = source->ShowFrets();
    fDisplayStringTuning = source->DisplayStringTuning();
  }
}

int tProfileStringCustom::NumberOfStrings() const
{
  // Zero or fewer strings are only warned about; callers still get the value.
  if (fNumberOfStrings <= 0)
    kvWarnInternal(OSFormat("tProfileStringCustom.GetNumberOfStrings: result:%d", {fNumberOfStrings}));
  return fNumberOfStrings;
}

uint8_t tProfileStringCustom::GetStringTuning(int aIndex) const
{
  if (aIndex < 0 || aIndex >= fNumberOfStrings) {
    kvWarnInternal(OSFormat("tProfileStringCustom.GetStringTuning: out of range Index:%d NumberOfStrings:%d",
                            {aIndex, fNumberOfStrings}));
    return 0;
  }
  // Only the low byte of the stored pitch is returned.
  return uint8_t(fStringPitches[size_t(aIndex)] & 0xFF);
}

uint8_t tProfileStringCustom::GetStringThickness(int aIndex) const
{
  if (aIndex < 0 || aIndex >= fNumberOfStrings) {
    kvWarnInternal(OSFormat("tProfileStringCustom.GetStringThickness: out of range Index:%d NumberOfStrings:%d",
                            {aIndex, fNumberOfStrings}));
    return 0;
  }
  // Thickness depends only on the index, not on the pitch.
  return cCustomThickness[size_t(aIndex)];
}

QString tProfileStringCustom::DetailedCaption() const
{
  return fCaption + QStringLiteral("...");
}

int tProfileStringCustom::GetFretDots(tFret aFret) const
{
  // Custom profiles use the guitar dot pattern.
  const int n = aFret % 12;
  return n == 0 ? 2 : (n == 3 || n == 5 || n == 7 || n == 9) ? 1 : 0;
}

void tProfileStringCustom::SetStringTuning(int aIndex, uint8_t aTuning)
{
  // Only existing strings can be retuned; grow the count first with SetNumberOfStrings.
  if (aIndex < 0 || aIndex >= fNumberOfStrings) {
    kvWarnInternal(OSFormat("tProfileStringCustom.SetStringTuning: out of range Index:%d NumberOfStrings:%d",
                            {aIndex, fNumberOfStrings}));
    return;
  }
  fStringPitches[size_t(aIndex)] = aTuning;
}

void tProfileStringCustom::SetNumberOfStrings(int aValue)
{
  // 0 strings is allowed here, though NumberOfStrings then warns.
  if (aValue < 0 || aValue > cMaxStrings) {
    kvWarnInternal(OSFormat("tProfileStringCustom.SetNumberOfStrings: out of range NumberOfStrings:%d MaxStrings:%d",
                            {aValue, cMaxStrings}));
    return;
  }
  // New strings copy the pitch of the highest existing one: six strings ending on 64 grown to
  // eight get 64 at indexes 6 and 7.
  if (aValue > fNumberOfStrings) {
    // Growing from no strings at all: the new strings take the low E of a guitar.
    const int32_t pitch = fNumberOfStrings > 0 ? fStringPitches[size_t(fNumberOfStrings - 1)] : 40;
    for (int i = fNumberOfStrings; i < aValue; ++i)
      fStringPitches[size_t(i)] = pitch;
  } else {
    // Removed strings are zeroed, keeping the rule that the first zero ends the strings.
    for (int i = aValue; i < fNumberOfStrings; ++i)
      fStringPitches[size_t(i)] = 0;
  }
  fNumberOfStrings = aValue;
}

// ---------------------------------------------------------------------------------------------
// tProfiles

template <class T>
T* tProfiles::Append(std::unique_ptr<T> aProfile)
{
  // The pointer stays valid after the move, as the list owns the profile on the heap until
  // tProfiles is destroyed.
  T* profile = aProfile.get();
  fItems.push_back(std::move(aProfile));
  return profile;
}

tProfiles::tProfiles()
{
  // Set first, so code reached while the profiles are built can already find the global.
  gProfiles = this;
  using enum tSoundProfileID;
  using enum tStringScheme;
  fPiano = Append(std::make_unique<tProfile>(spPiano, GetDefaultProfileValues(spPiano)));
  // Piano is primary from the start; it is not a string profile, so fStrings is not touched.
  SetPrimary(fPiano);
  // The single score-instrument slot starts with member defaults; GetProfile with a MIDI
  // instrument fills it in.
  fScoreInstruments = Append(std::make_unique<tProfile>(spScoreInstrument));
  // Chords sound with the piano's default values.
  fChords = Append(std::make_unique<tProfile>(spChords, GetDefaultProfileValues(spPiano)));
  fMetronome = Append(std::make_unique<tProfile>(spMetronome, GetDefaultProfileValues(spMetronome)));
  fMetronomeFirstBeat = Append(std::make_unique<tProfile>(spMetronomeBeat, GetDefaultProfileValues(spMetronomeBeat)));
  fClapShort = Append(std::make_unique<tProfile>(spClap, GetDefaultProfileValues(spClap)));
  fClapSustained = Append(std::make_unique<tProfile>(spClapSustained, GetDefaultProfileValues(spClapSustained)));
  // Adds one profile per scheme, all with the same id and defaults, and returns the first so that
  // one can serve as the current strings profile.
  auto addStrings = [this](tSoundProfileID aID, std::initializer_list<tStringScheme> aSchemes, bool aDots) {
    tProfileString* first = nullptr;
    for (tStringScheme scheme : aSchemes) {
      auto* profile =
          Append(std::make_unique<tProfileString>(aID, GetDefaultProfileValues(aID), scheme, aDots, fLeftHanded));
      if (!first)
        first = profile;
    }
    return first;
  };
  // The list order matters: lookups by id return the first match, so the six-string guitar stands
  // for all guitar profiles.
  fStrings = addStrings(spGuitar, {stGuitar6Str, stGuitar6StrDropD, stGuitar7Str, stGuitar7StrDropA}, fShowDots);
  addStrings(spBass, {stBass4Str, stBass5Str, stBass5StrJazz, stBass6Str}, fShowDots);
  // Bowed instruments get no dots.
  addStrings(spViolin, {stViolin}, false);
  addStrings(spCello, {stCello}, false);
  addStrings(spMandolin, {stMandolin}, fShowDots);
  addStrings(spBanjo, {stBanjoTenor, stBanjoPlectrum}, fShowDots);
  fCustom = Append(std::make_unique<tProfileStringCustom>(GetDefaultProfileValues(spGuitar),
                                                          tStringPitches{40, 45, 50, 55, 59, 64, 0, 0}, -12, fShowDots,
                                                          fLeftHanded, true, false, true));
  // Gives every pitch profile the same starting transposition.
  SetSoundTransposition(0);
  // Captions are localised by DoLanguageLoaded each time the language strings load.
  gProgStr.AddNotifyMeOnLoad(this, &tProfiles::DoLanguageLoaded, QStringLiteral("tProfiles.Create"));
}

tProfiles::~tProfiles()
{
  // Unregisters before destruction so no language load reaches a dead object.
  gProgStr.RemoveNotify(this, &tProfiles::DoLanguageLoaded);
  if (gProfiles == this)
    gProfiles = nullptr;
}

void tProfiles::DoLanguageLoaded(tSender aSender)
{
  Q_UNUSED(aSender);
  using enum tSoundProfileID;
  using enum tStringScheme;
  fPiano->SetCaption(gProgStr.Lines(3784));
  // Every profile sharing an id gets the same caption, so all four guitar profiles read alike.
  SetCaptions(spGuitar, gProgStr.Lines(3704));
  SetCaptions(spBass, gProgStr.Lines(3706));
  SetCaptions(spViolin, gProgStr.Lines(3708));
  SetCaptions(spCello, gProgStr.Lines(3710));
  SetCaptions(spMandolin, gProgStr.Lines(3711));
  SetCaptions(spBanjo, gProgStr.Lines(3712));
  SetCaptions(spCustomString, gProgStr.Lines(3742));
  // Standard tunings share one caption; the drop, jazz and banjo tunings get their own below.
  for (tStringScheme scheme :
       {stGuitar6Str, stGuitar7Str, stBass4Str, stBass5Str, stBass6Str, stViolin, stCello, stMandolin})
    SetStringTuningCaption(scheme, gProgStr.Lines(3730));
  SetStringTuningCaption(stGuitar6StrDropD, gProgStr.Lines(3732));
  SetStringTuningCaption(stGuitar7StrDropA, gProgStr.Lines(3734));
  SetStringTuningCaption(stBass5StrJazz, gProgStr.Lines(3736));
  SetStringTuningCaption(stBanjoTenor, gProgStr.Lines(3738));
  SetStringTuningCaption(stBanjoPlectrum, gProgStr.Lines(3740));
}

tProfile* tProfiles::GetProfile(tSoundProfileID aProfileID) const
{
  // The first profile in list order with that id.
  for (const auto& profile : fItems)
    if (profile->ProfileID() == aProfileID)
      return profile.get();
  kvWarnInternal(
      OSFormat("tProfiles.GetProfile: Profile not found for SoundProfileID:%s", {SoundProfileIDText(aProfileID)}));
  return nullptr;
}

tProfile* tProfiles::GetProfile(const tMainProfile& aMainProfile) const
{
  tProfile* result = nullptr;
  switch (aMainProfile.ProfileID) {
    case tMainProfileID::ptPrimary: result = fPrimary; break;
    case tMainProfileID::ptPiano: result = fPiano; break;
    case tMainProfileID::ptStrings: result = fStrings; break;
    case tMainProfileID::ptInstruments:
      // A bad index falls back to the primary profile with a warning, as do unknown ids and a
      // missing result below.
      if (aMainProfile.ScoreInstrumentIndex < 0 || aMainProfile.ScoreInstrumentIndex >= ScoreInstrumentItems) {
        kvWarnInternal(OSFormat("tProfiles.GetProfile: MainProfile:%s out of range ScoreInstrumentItems:%d",
                                {aMainProfile.ToString(), ScoreInstrumentItems}));
        return fPrimary;
      }
      result = fScoreInstruments;
      break;
    case tMainProfileID::ptClap: result = Clap(); break;
    default:
      kvWarnInternal(OSFormat("tProfiles.GetProfile: unsupported value of MainProfile:%s", {aMainProfile.ToString()}));
      return fPrimary;
  }
  if (!result) {
    kvWarnInternal(OSFormat("tProfiles.GetProfile: result not assigned for MainProfile:%s", {aMainProfile.ToString()}));
    return fPrimary;
  }
  return result;
}

tProfile* tProfiles::GetProfile(const tMainProfile& aMainProfile, int8_t aMidiInstrument)
{
  if (aMainProfile.ProfileID != tMainProfileID::ptInstruments || aMainProfile.ScoreInstrumentIndex < 0 ||
      aMainProfile.ScoreInstrumentIndex >= ScoreInstrumentItems) {
    kvWarnInternal(OSFormat("tProfiles.GetProfile: not ptInstruments MainProfile:%s MidiInstrument:%d",
                            {aMainProfile.ToString(), int(aMidiInstrument)}));
    return fPrimary;
  }
  tProfile* slot = fScoreInstruments;
  // The slot is reconfigured unless both it and the primary already use this MIDI program; the
  // bank, attack and tone then come from the score-instrument defaults, on channel 0, and the
  // program change is sent at once.
  if (!(slot->Instrument() == aMidiInstrument && fPrimary && fPrimary->Instrument() == aMidiInstrument)) {
    const tInstrumentSoundV6 defaults = GetDefaultProfileValues(tSoundProfileID::spScoreInstrument);
    slot->SetBank(defaults.Bank);
    slot->SetAttack(defaults.Attack);
    slot->SetTone(defaults.Tone);
    slot->SetChannel(0);
    slot->SetInstrument(aMidiInstrument);
    slot->SendMidiProgramChange();
  }
  return slot;
}

tProfileString* tProfiles::GetProfileFromStringScheme(tStringScheme aStringScheme) const
{
  // Scheme profiles each have their own scheme; the custom profile is found with stCustom.
  for (const auto& profile : fItems)
    if (tProfileString* strings = profile->AsProfileString(); strings && strings->StringScheme() == aStringScheme)
      return strings;
  kvWarnInternal(OSFormat("tProfiles.GetProfileFromStringScheme: Profile not found for StringScheme:%s",
                          {StringSchemeText(aStringScheme)}));
  return nullptr;
}

tInstrumentSoundV6 tProfiles::GetDefaultProfileValues(tSoundProfileID aProfileID, const tInstrumentSoundV6& aGiven)
{
  using enum tSoundProfileID;
  tInstrumentSoundV6 sound;
  // Each case sets channel, instrument, attack, tone and bank in that order. The metronome and
  // short clap use channel 9, the General MIDI percussion channel, where the tone is the drum key.
  switch (aProfileID) {
    case spPiano:
    case spChords:
    case spScoreInstrument: sound.SetValues(0, 0, 95, 60, 0); break;
    case spGuitar:
    case spCustomString: sound.SetValues(1, 24, 95, 60, 0); break;
    case spBass: sound.SetValues(1, 33, 95, 60, 0); break;
    case spViolin: sound.SetValues(1, 40, 95, 60, 0); break;
    case spCello: sound.SetValues(1, 42, 95, 60, 0); break;
    case spMandolin:
    case spBanjo: sound.SetValues(1, 105, 95, 60, 0); break;
    case spMetronome: sound.SetValues(9, 0, 110, 37, 128); break;
    case spMetronomeBeat: sound.SetValues(9, 0, 125, 56, 128); break;
    case spClap: sound.SetValues(9, 0, 110, 39, 128); break;
    case spClapSustained: sound.SetValues(8, 0, 110, 60, 0); break;
    // For spNone the given values are returned unchanged.
    case spNone: sound = aGiven; break;
  }
  return sound;
}

void tProfiles::SetCaptions(tSoundProfileID aProfileID, const QString& aCaption)
{
  for (const auto& profile : fItems)
    if (profile->ProfileID() == aProfileID)
      profile->SetCaption(aCaption);
}

void tProfiles::SetStringTuningCaption(tStringScheme aStringScheme, const QString& aStringTuningCaption)
{
  for (const auto& profile : fItems)
    if (tProfileString* strings = profile->AsProfileString(); strings && strings->StringScheme() == aStringScheme)
      strings->SetStringTuningCaption(aStringTuningCaption);
}

void tProfiles::SetStringsProfile(tStringScheme aStringScheme)
{
  // Cleared first, so a scheme with no profile leaves no strings profile at all rather than the
  // old one.
  fStrings = nullptr;
  for (const auto& profile : fItems)
    if (tProfileString* strings = profile->AsProfileString(); strings && strings->StringScheme() == aStringScheme) {
      fStrings = strings;
      return;
    }
  kvWarnInternal(OSFormat("tProfiles.SetStringsProfile: strings not assigned for StringScheme:%s",
                          {StringSchemeText(aStringScheme)}));
}

void tProfiles::UpdateStringsProfile(int aChannel, int aInstrument, int aAttack, int aBank)
{
  for (const auto& profile : fItems) {
    tProfileString* strings = profile->AsProfileString();
    if (!strings)
      continue;
    // Channel, bank and attack go to every string profile.
    strings->SetChannel(int16_t(aChannel));
    strings->SetBank(int16_t(aBank));
    strings->SetAttack(int16_t(aAttack));
    // The program changes only for profiles with the current strings profile's id, for example all
    // four guitar profiles, so other instruments keep their sounds.
    if (fStrings && strings->ProfileID() == fStrings->ProfileID())
      strings->SetInstrument(int16_t(aInstrument));
  }
}

void tProfiles::UpdateStringsProfile(const tInstrumentSoundV6& aInstrumentSoundV6)
{
  UpdateStringsProfile(aInstrumentSoundV6.Channel, aInstrumentSoundV6.Instrument, aInstrumentSoundV6.Attack,
                       aInstrumentSoundV6.Bank);
}

int tProfiles::GetAvailableMidichannel() const
{
  // Marks the channels in use; values outside 0..15 are ignored.
  std::bitset<16> used;
  for (const auto& profile : fItems)
    if (profile->Channel() >= 0 && profile->Channel() <= 15)
      used.set(size_t(profile->Channel()));
  // The lowest free channel: with 0 and 1 in use the result is 2; when all 16 are used it is 0.
  for (int channel = 0; channel < 16; ++channel)
    if (!used.test(size_t(channel)))
      return channel;
  return 0;
}

void tProfiles::ListInstrumentProfiles(tStringObjectList* aStringList, bool aOnlyStrings) const
{
  if (!aStringList)
    return;
  using enum tSoundProfileID;
  // One entry per instrument in this order; the custom profile is not offered.
  for (tSoundProfileID id : {spPiano, spGuitar, spBass, spViolin, spCello, spMandolin, spBanjo}) {
    if (aOnlyStrings && id == spPiano)
      continue;
    // Only the first profile of each id is listed, so the guitar entry is the six-string one.
    for (const auto& profile : fItems)
      if (profile->ProfileID() == id) {
        aStringList->push_back({profile->Caption(), profile.get()});
        break;
      }
  }
}

void tProfiles::SetPrimary(tProfile* aValue)
{
  if (aValue == fPrimary)
    return;
  fPrimary = aValue;
  // A string profile chosen as primary also becomes the current strings profile.
  if (aValue)
    if (tProfileString* strings = aValue->AsProfileString(); strings && strings != fStrings)
      fStrings = strings;
}

void tProfiles::SetLeftHanded(bool aValue)
{
  // Remembered for profiles built later and passed to every string profile.
  fLeftHanded = aValue;
  for (const auto& profile : fItems)
    if (tProfileString* strings = profile->AsProfileString())
      strings->SetLeftHanded(aValue);
}

void tProfiles::SetShowDots(bool aValue)
{
  // Each profile applies its own rule, so violin and cello stay without dots.
  fShowDots = aValue;
  for (const auto& profile : fItems)
    if (tProfileString* strings = profile->AsProfileString())
      strings->SetShowDots(aValue);
}

void tProfiles::SetSoundTransposition(int32_t aValue)
{
  // Outside -127..127 a warning is given and nothing changes.
  if (aValue < -127 || aValue > 127) {
    kvWarnInternal(
        OSFormat("tProfiles.SetSoundTransposition: out of range SoundTransposition:%d MaxMidiNote:%d", {aValue, 127}));
    return;
  }
  // Only profiles on the pitch device are transposed; metronome and clap keys must stay fixed.
  for (const auto& profile : fItems)
    if (profile->MidiOutDeviceType() == tMidiOutDevice::modPitch)
      profile->SetSoundTransposition(aValue);
  fSoundTransposition = aValue;
}

tProfile* tProfiles::GetScoreInstrument(int aIndex) const
{
  // Only one score-instrument slot exists, at index 0; any other index gives the primary profile.
  if (aIndex != 0) {
    kvWarnInternal(OSFormat("tProfiles.GetScoreInstrument: Instrument not assigned Index:%d", {aIndex}));
    return fPrimary;
  }
  return fScoreInstruments;
}

bool tProfiles::GetScoreInstrumentIndex(int aInstrument, int16_t aChannel, int& aIndex) const
{
  aIndex = -1;
  // Instrument -2 stands for program 0 in bank 128; other values mean that program in bank 0.
  const int program = aInstrument == -2 ? 0 : aInstrument;
  const int bank = aInstrument == -2 ? 128 : 0;
  const tProfile* slot = fScoreInstruments;
  // A channel of -1 matches the slot on any channel.
  if (slot && slot->Instrument() == program && slot->Bank() == bank &&
      (aChannel == -1 || slot->Channel() == aChannel)) {
    aIndex = 0;
    return true;
  }
  kvWarnInternal(
      OSFormat("tProfiles.GetScoreInstrumentIndex: Index not found for Instrument:%d (%d) Bank:%d Channel:%d",
               {program, aInstrument, bank, int(aChannel)}));
  return false;
}
