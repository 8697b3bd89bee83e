/*
 * Declares the sound-profile model. tProfile holds one role's output settings and builds note
 * messages for it. tProfileString adds a string scheme plus dot and handedness flags, and
 * tProfileStringCustom replaces the scheme's fixed data with its own pitch array, string count and
 * display flags. tProfiles owns every profile through unique_ptr and hands out raw pointers to the
 * named roles, which stay valid only while the collection lives. Code that holds a base pointer
 * reaches the string features through AsProfileString, which gives nullptr for profiles that are
 * not string profiles.
 */
#pragma once
// Sound profiles: how one musical role sounds (output role, channel, program, bank, base
// velocity, percussive key) and how its notes map between written, sounding and shown tones;
// string profiles add strings, tuning and frets. tProfiles is the process-wide collection.
//
// Threads: changed on the main thread; the player's timer thread reads the small values.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "setup/uAnswerInputTypes.h"
#include "sound/uMidiOut.h"
#include "sound/uSoundLists.h"

#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

class tNote;

// spNone closes the list and is the initial value of tProfile::fSoundProfileID.
enum class tSoundProfileID : uint8_t {
  spPiano,
  spGuitar,
  spBass,
  spViolin,
  spCello,
  spMandolin,
  spBanjo,
  spCustomString,
  spChords,
  spMetronome,
  spMetronomeBeat,
  spClap,
  spClapSustained,
  spScoreInstrument,
  spNone
};
KV_ENUM_LAST(tSoundProfileID, spNone)
using tSoundProfileIDs = tSet<tSoundProfileID>;
QString SoundProfileIDText(tSoundProfileID aID);

enum class tMainProfileID : uint8_t { ptPrimary, ptPiano, ptStrings, ptInstruments, ptClap };
KV_ENUM_LAST(tMainProfileID, ptClap)
QString MainProfileIDText(tMainProfileID aID);

// Pairs a main role with a score instrument index. Both the member default and Create use -1 for
// the index, and the defaulted operator== compares both fields, so the same role with two
// different indexes counts as different.
struct tMainProfile
{
  tMainProfileID ProfileID = tMainProfileID::ptPrimary;
  int32_t ScoreInstrumentIndex = -1;

  static tMainProfile Create(tMainProfileID aProfileID, int32_t aScoreInstrumentIndex = -1)
  {
    return tMainProfile{aProfileID, aScoreInstrumentIndex};
  }
  bool operator==(const tMainProfile&) const = default;
  QString ToString() const;
};

enum class tStringScheme : uint8_t {
  stGuitar6Str,
  stGuitar6StrDropD,
  stGuitar7Str,
  stGuitar7StrDropA,
  stBass4Str,
  stBass5Str,
  stBass5StrJazz,
  stBass6Str,
  stViolin,
  stCello,
  stMandolin,
  stBanjoTenor,
  stBanjoPlectrum,
  stCustom,
  stNone
};
KV_ENUM_LAST(tStringScheme, stNone)
QString StringSchemeText(tStringScheme aScheme);

using tFret = int;
using tFretSet = std::bitset<25>;  // frets 1..24
using tStringPitches = std::array<int32_t, 8>;

extern const tSoundProfileIDs cNonStringsProfiles;
extern const tSoundProfileIDs cStringsProfiles;

// A tone 0..127 stays; others move by whole octaves into 0..127.
int FitToMidiRange(int aTone);

// Forward-declared so that tProfile can declare AsProfileString before the derived class is
// defined.
class tProfileString;

// Copying is deleted because other code refers to profiles by pointer; use Assign to copy values
// from one existing profile into another.
class tProfile
{
public:
  tProfile(tSoundProfileID aProfileID, const tInstrumentSoundV6& aInstrumentSoundV6);
  explicit tProfile(tSoundProfileID aProfileID);
  virtual ~tProfile() = default;
  tProfile(const tProfile&) = delete;
  tProfile& operator=(const tProfile&) = delete;

  // Slot 0: copies, then checks channel, program and attack (each out-of-range value is shown
  // and replaced).
  virtual void SetInstrumentSoundV6(const tInstrumentSoundV6& aValue);
  virtual void SetSoundProfileID(tSoundProfileID aID);
  virtual void UpdateCaption();
  virtual void Assign(const tProfile& aProfile);
  virtual int NotationToSound(int aNotationTone) const;
  virtual int SoundToNotation(int aSoundTone) const;
  virtual float SoundToNotation(float aFrequency) const;
  // Works as a virtual downcast: the base returns nullptr and tProfileString overrides it to
  // return this, so callers avoid dynamic_cast.
  virtual tProfileString* AsProfileString() { return nullptr; }
  // Casts away const only to reach the virtual overload, and the result is handed back as const;
  // the overrides shown only return a pointer and change nothing.
  const tProfileString* AsProfileString() const { return const_cast<tProfile*>(this)->AsProfileString(); }

  int GetNoteAttack(int8_t aAccentuation, int aAttackOffset) const;
  uint32_t GetMidiNoteOn(const tNote* aNote, int aAttackOffset) const;
  uint32_t GetMidiNoteOff(const tNote* aNote, int aAttackOffset) const;
  uint32_t GetMidiNoteOnBase(int aAttackOffset) const;
  uint32_t GetMidiNoteOffBase(int aAttackOffset) const;
  void SendMidiProgramChange() const;
  void GetInstrumentList(tStringObjectList* aList) const;

  tInstrumentSoundV6 AsInstrumentSoundV6() const;
  tMidiOutDevice MidiOutDeviceType() const;

  int16_t Channel() const { return fChannel; }
  void SetChannel(int16_t aValue) { fChannel = aValue; }
  int16_t Instrument() const { return fInstrument; }
  void SetInstrument(int16_t aValue) { fInstrument = aValue; }
  int16_t Attack() const { return fAttack; }
  void SetAttack(int16_t aValue) { fAttack = aValue; }
  int16_t Tone() const { return fTone; }
  void SetTone(int16_t aValue) { fTone = aValue; }
  int16_t Bank() const { return fBank; }
  void SetBank(int16_t aValue) { fBank = aValue; }
  tSoundProfileID ProfileID() const { return fSoundProfileID; }
  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& aValue) { fCaption = aValue; }
  int32_t SoundTransposition() const { return fSoundTransposition; }
  void SetSoundTransposition(int32_t aValue) { fSoundTransposition = aValue; }

protected:
  // Protected so that only subclasses can build a profile without giving a profile ID.
  tProfile() = default;
  // Takes the status as a parameter, so one helper can serve both note-on and note-off messages.
  uint32_t NoteMessage(uint32_t aStatus, const tNote* aNote, int aAttackOffset) const;

  int16_t fChannel = 0;
  // -1 is the default program, while the channel, attack, tone and bank all start at 0.
  int16_t fInstrument = -1;
  int16_t fAttack = 0;
  // The percussive key named in the header comment.
  int16_t fTone = 0;
  int16_t fBank = 0;
  tSoundProfileID fSoundProfileID = tSoundProfileID::spNone;
  QString fCaption;
  int32_t fSoundTransposition = 0;
};

// Adds string, fret and display data on top of the sound settings; an instance returns itself from
// AsProfileString.
class tProfileString : public tProfile
{
public:
  tProfileString(tSoundProfileID aName, const tInstrumentSoundV6& aInstrumentSoundV6, tStringScheme aStringScheme,
                 bool aShowDots, bool aLeftHanded);
  tProfileString(tSoundProfileID aName, tStringScheme aStringScheme, bool aShowDots, bool aLeftHanded);

  void SetSoundProfileID(tSoundProfileID aID) override;
  void UpdateCaption() override;
  void Assign(const tProfile& aProfile) override;
  tProfileString* AsProfileString() override { return this; }
  virtual void SetShowDots(bool aValue);
  virtual void SetStringScheme(tStringScheme aValue);
  virtual int NumberOfStrings() const;
  virtual uint8_t GetStringTuning(int aIndex) const;
  virtual uint8_t GetStringThickness(int aIndex) const;
  virtual int ScreenTransposition() const;
  virtual bool DisplayStringTuning() const { return true; }
  virtual QString DetailedCaption() const;
  virtual int GetFretDots(tFret aFret) const;
  // Reads fShowFrets here, but the custom subclass reads its own fCustomShowFrets instead, so this
  // field has no effect on a custom profile.
  virtual bool ShowFrets() const { return fShowFrets; }
  // Defaults to whether the scheme is bowed; tProfileStringCustom replaces this with its own flag.
  virtual bool PlaceOnFret() const { return IsBowedInstrument(); }
  virtual tFretSet Frets() const;

  int NotationToScreen(int aNotationTone) const;
  int ScreenToNotation(int aScreenTone) const;
  bool IsBowedInstrument() const;

  tStringScheme StringScheme() const { return fStringScheme; }
  bool ShowDots() const { return fShowDots; }
  bool LeftHanded() const { return fLeftHanded; }
  void SetLeftHanded(bool aValue) { fLeftHanded = aValue; }
  const QString& StringTuningCaption() const { return fStringTuningCaption; }
  void SetStringTuningCaption(const QString& aValue) { fStringTuningCaption = aValue; }

protected:
  // An empty tag type that selects the protected constructor, which takes no profile ID, apart
  // from the public overloads.
  struct tInit
  {};
  tProfileString(tInit, tStringScheme aStringScheme, bool aShowDots, bool aLeftHanded);
  QString TuningNames() const;

  tStringScheme fStringScheme = tStringScheme::stNone;
  bool fShowDots = false;
  bool fLeftHanded = false;
  QString fStringTuningCaption;
  bool fShowFrets = true;
};

// Stores user-defined strings in place of a fixed scheme: up to cMaxStrings pitches, a screen
// transposition, a fret set and its own display flags.
class tProfileStringCustom : public tProfileString
{
public:
  static constexpr int cMaxStrings = 8;

  tProfileStringCustom(const tInstrumentSoundV6& aInstrumentSoundV6, const tStringPitches& aStringPitches,
                       int aScreenTransposition, bool aShowDots, bool aLeftHanded, bool aShowFrets, bool aPlaceOnFret,
                       bool aDisplayStringTuning);
  tProfileStringCustom(const tStringPitches& aStringPitches, int aScreenTransposition, bool aShowDots, bool aLeftHanded,
                       bool aShowFrets, bool aPlaceOnFret, bool aDisplayStringTuning);
  tProfileStringCustom();

  void SetSoundProfileID(tSoundProfileID aID) override;
  void Assign(const tProfile& aProfile) override;
  void SetShowDots(bool aValue) override { fShowDots = aValue; }
  void SetStringScheme(tStringScheme aValue) override { fStringScheme = aValue; }
  int NumberOfStrings() const override;
  uint8_t GetStringTuning(int aIndex) const override;
  uint8_t GetStringThickness(int aIndex) const override;
  int ScreenTransposition() const override { return fScreenTransposition; }
  bool DisplayStringTuning() const override { return fDisplayStringTuning; }
  QString DetailedCaption() const override;
  int GetFretDots(tFret aFret) const override;
  // Uses fCustomShowFrets and not the base's fShowFrets, so SetShowFrets below is the only setter
  // that changes it.
  bool ShowFrets() const override { return fCustomShowFrets; }
  bool PlaceOnFret() const override { return fPlaceOnFret; }
  tFretSet Frets() const override { return fFrets; }
  // The fretboard's display options, written by the guitar instrument.
  void SetShowFrets(bool aValue) { fCustomShowFrets = aValue; }
  void SetDisplayStringTuning(bool aValue) { fDisplayStringTuning = aValue; }

  void SetStringTuning(int aIndex, uint8_t aTuning);
  void SetNumberOfStrings(int aValue);
  void SetScreenTransposition(int aValue) { fScreenTransposition = aValue; }
  const tStringPitches& StringPitches() const { return fStringPitches; }

private:
  // Its parameters are exactly the options that both public constructors take beyond dots and
  // handedness, which go to the base instead.
  void InitCustom(const tStringPitches& aStringPitches, int aScreenTransposition, bool aShowFrets, bool aPlaceOnFret,
                  bool aDisplayStringTuning);

  // Starts at zero strings with all pitches zero until a constructor or SetNumberOfStrings sets
  // them.
  int32_t fNumberOfStrings = 0;
  int32_t fScreenTransposition = 0;
  tStringPitches fStringPitches{};
  bool fCustomShowFrets = true;
  bool fPlaceOnFret = false;
  tFretSet fFrets;
  bool fDisplayStringTuning = true;
};

// Owns every profile in fItems. The named pointer fields are non-owning views whose lifetime is
// tied to this object.
class tProfiles
{
public:
  // Matches the single fScoreInstruments pointer below.
  static constexpr int ScoreInstrumentItems = 1;

  // Builds the 21 profiles and sets gProfiles.
  tProfiles();
  ~tProfiles();
  tProfiles(const tProfiles&) = delete;
  tProfiles& operator=(const tProfiles&) = delete;

  int Count() const { return int(fItems.size()); }
  // Does no bounds check, and a negative index converts to a huge size_t, so callers must keep 0
  // <= aIndex < Count().
  tProfile* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }

  tProfile* GetProfile(tSoundProfileID aProfileID) const;
  tProfile* GetProfile(const tMainProfile& aMainProfile) const;
  // Unlike the other two overloads this one is non-const, so it may change the collection while
  // looking up a profile for a MIDI instrument.
  tProfile* GetProfile(const tMainProfile& aMainProfile, int8_t aMidiInstrument);
  tProfileString* GetProfileFromStringScheme(tStringScheme aStringScheme) const;
  static tInstrumentSoundV6 GetDefaultProfileValues(tSoundProfileID aProfileID,
                                                    const tInstrumentSoundV6& aGiven = tInstrumentSoundV6{});
  void SetCaptions(tSoundProfileID aProfileID, const QString& aCaption);
  void SetStringTuningCaption(tStringScheme aStringScheme, const QString& aStringTuningCaption);
  void SetStringsProfile(tStringScheme aStringScheme);
  void UpdateStringsProfile(int aChannel, int aInstrument, int aAttack, int aBank);
  void UpdateStringsProfile(const tInstrumentSoundV6& aInstrumentSoundV6);
  int GetAvailableMidichannel() const;
  void ListInstrumentProfiles(tStringObjectList* aStringList, bool aOnlyStrings) const;
  tProfile* GetScoreInstrument(int aIndex) const;
  bool GetScoreInstrumentIndex(int aInstrument, int16_t aChannel, int& aIndex) const;

  tProfile* Primary() const { return fPrimary; }
  // Defined out of line, unlike the simple setters beside it.
  void SetPrimary(tProfile* aValue);
  tProfile* Piano() const { return fPiano; }
  tProfileString* Strings() const { return fStrings; }
  tProfileStringCustom* Custom() const { return fCustom; }
  tProfile* Chords() const { return fChords; }
  tProfile* MetronomeFirstBeat() const { return fMetronomeFirstBeat; }
  tProfile* Metronome() const { return fMetronome; }
  tProfile* ClapShort() const { return fClapShort; }
  tProfile* ClapSustained() const { return fClapSustained; }
  // Stores the raw pointer without taking ownership, so the profile it points to must outlive its
  // use through Clap().
  void SetClapSustained(tProfile* aValue) { fClapSustained = aValue; }
  // Chooses between the two clap profiles on every call; for example, after SetSustainClaps(true)
  // it returns fClapSustained, and otherwise fClapShort.
  tProfile* Clap() const { return fSustainClaps ? fClapSustained : fClapShort; }
  bool SustainClaps() const { return fSustainClaps; }
  void SetSustainClaps(bool aValue) { fSustainClaps = aValue; }
  bool LeftHanded() const { return fLeftHanded; }
  // Defined out of line, unlike SetSustainClaps.
  void SetLeftHanded(bool aValue);
  bool ShowDots() const { return fShowDots; }
  void SetShowDots(bool aValue);
  int32_t SoundTransposition() const { return fSoundTransposition; }
  // Defined out of line, unlike SetSustainClaps.
  void SetSoundTransposition(int32_t aValue);

  // The language-loaded listener: translated captions.
  void DoLanguageLoaded(tSender aSender);

private:
  // Takes ownership through unique_ptr and returns a T*, which keeps the derived type for fields
  // such as fStrings and fCustom.
  template <class T>
  T* Append(std::unique_ptr<T> aProfile);

  std::vector<std::unique_ptr<tProfile>> fItems;
  tProfile* fPrimary = nullptr;
  tProfile* fPiano = nullptr;
  tProfileString* fStrings = nullptr;
  tProfileStringCustom* fCustom = nullptr;
  tProfile* fChords = nullptr;
  tProfile* fMetronomeFirstBeat = nullptr;
  tProfile* fMetronome = nullptr;
  tProfile* fClapShort = nullptr;
  tProfile* fClapSustained = nullptr;
  // A single pointer, in line with ScoreInstrumentItems being 1.
  tProfile* fScoreInstruments = nullptr;
  bool fSustainClaps = false;
  bool fLeftHanded = false;
  // Dots are on by default, while left-handed mode, sustained claps and transposition start off or
  // at zero.
  bool fShowDots = true;
  int32_t fSoundTransposition = 0;
};

// The one collection (nullptr outside its life).
extern tProfiles* gProfiles;
