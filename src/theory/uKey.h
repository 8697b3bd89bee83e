#pragma once
// Keys, spelling and tone naming.
//
// tKey is the key of a voice or score: a key signature, the mode of the scale and its root
// tone, and the rules by which every note of the key gets a written step and an accidental. It
// also builds the tonic tones that establish the key before a question (played and shown).
// tCurrentAccidentals keeps the accidentals in force inside one bar. tTonesNaming turns tones,
// chords, keys and modes into the names the user sees, in the naming system of the settings;
// there is one program-wide instance (gTonesNaming()).
//
// Conventions: tones are MIDI numbers (60 is middle C), 0 or below means no tone. An accidental
// code says how the written natural tone relates to the sounding tone: written = tone + code
// (0 natural, 1 flat, 2 double flat, -1 sharp, -2 double sharp, 10 no sign). Steps are letters
// counted from C (0 C .. 6 B).

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uNote.h"
#include "theory/uNoteList.h"
#include "theory/uNote_ChordDef.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class tTimeSignature;

enum class tPreferedAccidentalMethod : uint8_t { pamAllFlat, pamAllSharp, pamChords, pamMelodic, pamCustom };
KV_ENUM_LAST(tPreferedAccidentalMethod, pamCustom)

QString PreferedAccidentalMethodName(tPreferedAccidentalMethod aValue);
QString ToneNamingName(tToneNamingFileV6 aValue);

// Spelling tables shared by the key and the naming.
namespace kvSpelling {
// The pitch class of a tone or relative tone, 0..11 also for negative values.
int PitchClass(int aTone);
bool IsWhiteKey(int aTone);
// The step of a pitch class spelled with flats (a black key belongs to the step above) or with
// sharps (the step below).
int FlatStep(int aTone);
int SharpStep(int aTone);
// The tone of step aStep above a C: 12 * (step div 7) + (0, 2, 4, 5, 7, 9, 11)[step mod 7],
// with floor division (step -1 is -1).
int StepOffset(int aStep);
}  // namespace kvSpelling

// ---------------------------------------------------------------------------------------------

class tKey
{
public:
  explicit tKey(int aKey);
  virtual ~tKey();
  tKey(const tKey&) = delete;
  tKey& operator=(const tKey&) = delete;

  // Copies signature, relative scale root with its accidental, the step-input reference and the
  // scale root tone; nothing for nullptr.
  void Assign(const tKey* aKey);
  // Scale root unset, tonic tones emptied, signature 0.
  void Reset();

  // ---- signature and scale ----
  int Signature() const { return fKeySignature; }
  void SetSignature(int aValue);
  int KeyRootAbsoluteTone() const;
  tScaleMode Scale() const { return GetScaleMode(); }
  void SetScale(tScaleMode aValue);
  // The scale root as a tone relative to the key's major root (any octave; kept as 0..11) and
  // the accidental it is written with; the scale tones stay as they are.
  void SetScaleRootRelativeTone(int aRelativeTone, int aAccidental);
  tScaleMode GetScaleMode() const;
  const tChordDefinitionBase& ScaleTones() const { return fScaleTones; }
  int ScaleRootRelTone() const { return fScaleRootRelativeTone; }
  int ScaleRootRelAccidental() const { return fScaleRootRelativeAccidental; }
  int ScaleRootRelDegree() const;
  int ScaleRootAbsoluteDegree() const;
  int ScaleRootAbsoluteTone() const;
  int ScaleRootMidiTone() const { return fScaleRootMidiTone; }
  // Places the root at or below aValue (a negative value unsets it and empties the tonic tones).
  void SetScaleRootMidiTone(int aValue);
  int StepImiditone() const { return GetStepImiditone(); }
  int GetStepImiditone() const;
  void SetStepImiditone(int aValue) { fStepImidiTone = aValue; }
  int ChordRootMidiTone() const { return fChordRootMidiTone; }
  void SetChordRootMidiTone(int aValue) { fChordRootMidiTone = aValue; }
  bool SolfegeMinorScale() const;
  bool TwoOctaveNumbering() const { return fTwoOctaveNumbering; }
  void SetTwoOctaveNumbering(bool aValue) { fTwoOctaveNumbering = aValue; }
  tPreferedAccidentalMethod PreferedAccidentalMethod() const { return fPreferedAccidentalMethod; }
  void SetPreferedAccidentalMethod(tPreferedAccidentalMethod aValue) { fPreferedAccidentalMethod = aValue; }
  int CustomAccidentalRefTone() const { return fCustomAccidentalRefTone; }
  void SetCustomAccidentalRefTone(int aValue) { fCustomAccidentalRefTone = aValue; }
  // True for roDorian, roPhrygian, roMinor and roLocrian.
  bool IsMinorLikeMode() const;

  // ---- spelling ----
  void CalculateAccidental(tNote* aNote, bool aSimplify) const;
  void CalculateAccidentals(tNoteList* aVoice) const;
  bool SimplifyAccidentals(tNoteList* aVoice) const;
  void CalculateScaleDegree(tNote* aNote) const;
  int CalculateScaleDegree(const tBasicNote& aBasicNote) const;
  int GetPreferredAccidental(int aMidiTone) const;
  int GetPreferredAccidentalRelative(int aRelativeTone) const;
  int FixedAccidentalAtTone(int aMidiTone) const;
  int FixedAccidentalAtStep(int aStep) const;
  bool IsDiatonicInKey(int aMidiTone) const;
  int GetScaleDegree(int aMidiTone) const;
  int GetRelativeNote(int aMidiTone) const;
  int GetRelativeChordNote(int aMidiTone) const;
  int GetRootForRelativeNote() const;
  // The code of relative tone aRelativeTone written as the natural of aMidiTone (a sounding tone
  // with its accidental applied), counted from the reference root.
  int GetRelativeAccidental(int aRelativeTone, int aMidiTone, bool aUseSharps) const;
  // Step input: the tone and its code for a step above the reference tone and an accidental
  // code (10: none given).
  tBasicNote CalculateToneFromKeyboard(int aStep, int aAccidental) const;
  void AdjustKeyToRoot(int aChordRootOffset);
  bool MelodicAccidentalUseSharp(int aRelativeTone) const;
  // ((n - (t mod 12) + 17) mod 12) - 5: the code that writes tone t as the natural n.
  static int CalcAccidentalValue(int aMidiTone, int aNotationMidiTone);

  // ---- custom accidentals ----
  void ResetCustomAccidentals(tPreferedAccidentalMethod aPreferedAccidentalMethod, int aRefTone);
  void DetectAndSetCustomAccidentals(const tNoteList* aVoice);
  int GetCustomAccidentalAbsolute(int aMidiTone) const;
  void SetCustomAccidentalAbsolute(int aMidiTone, int aAccidental);
  int GetCustomAccidentalIndex(int aMidiTone) const;

  // ---- names ----
  // "Gb" .. "F#" for -6..6.
  static QString GetKeySignatureName(int aKeySignature);
  QString GetKeySignatureName() const { return GetKeySignatureName(fKeySignature); }
  QString GetToneName(int aMidiTone, const tAccidental* aAccidental, bool aUseAccidentalSymbols) const;
  QString GetRelativeToneName(int aRelativeTone, const tAccidental* aAccidental,
                              tToneNamingFileV6 aPreservetoneNaming) const;

  // ---- tonic tones ----
  tTonicType TonicType() const { return fTonicType; }
  void SetTonicType(tTonicType aValue);
  const tNoteList& TonicTonesPlayed() const { return fTonicTonesPlayed; }
  const tNoteList& TonicTonesShown() const { return fTonicTonesShown; }
  // The octaves (in semitones: 0, 12, -12, ...) the tonic tones stand away from the scale root,
  // written and played, so that the key chord can stand on a stave without moving the root that
  // note entry and naming read. The tones are kept within the MIDI range whatever the shift;
  // unsetting the root sets it back to 0.
  void SetTonicTonesShift(int aValue);
  // The played tones while they play, else the shown ones.
  const tNoteList& TonicTones() const;
  bool IsPlayingTonicTones() const { return fIsPlayingTonicTones && !fIsPlayingTonicTonesRootToneChanged; }
  void UpdateTonicTonesPlayed(const tTimeSignature* aTimeSignature, int& aBarNum);
  void UpdateTonicTonesPlayedBarNum(int aBarNumOffset);
  void ShowTonicTones(bool aIsPlayingTonicTones, int aBarNum, int aBarLength, int aBeatInBar, int aBeatsInBar);
  tPitchRangeFileV6 ExtendToneRangeWithTonicTones(tPitchRangeFileV6 aToneRange) const;

private:
  void SetScaleRoot(int aValue, bool aNearest);
  int ReferenceStep(int aReferenceTone) const;
  int PreferredAccidentalOther(int aMidiTone) const;
  int PreferredAccidentalChords(int aMidiTone) const;

  tNote* AddTonicTone(tNoteList& aList, int aFirstTone, bool aFirst, int aOffset, int aScaleDegree,
                      tNoteOptions aOptions, const tTimeSignature* aTimeSignature, int& aPosition, bool aAdvance,
                      int aLength);
  void UpdateTonicTonesShown();
  // The first tonic tone of a list whose tones span aLowOffset..aHighOffset semitones around it:
  // the root moved by the shift, then by whole octaves until every tone lies within 0..127.
  int TonicTonesBase(int aLowOffset, int aHighOffset) const;
  void UpdateTonicTonesPlayedOptions(int aBarNum, int aBarLength, int aBeatInBar, int aBeatsInBar);
  void UpdateTonicTonesShownOptions();

  int fKeySignature;
  int fScaleRootRelativeTone = 0;
  int fScaleRootRelativeAccidental = 0;
  int fStepImidiTone = -1;
  int fScaleRootMidiTone = -1;
  int fTonicTonesShift = 0;
  int fChordRootMidiTone = -1;
  bool fTwoOctaveNumbering = false;
  tPreferedAccidentalMethod fPreferedAccidentalMethod = tPreferedAccidentalMethod::pamAllFlat;
  std::vector<int8_t> fCustomAccidentals;
  int fCustomAccidentalRefTone = -1;
  tChordDefinitionBase fScaleTones;
  tNoteList fTonicTonesPlayed{true};
  tNoteList fTonicTonesShown{true};
  tTonicType fTonicType = tTonicType::tncNone;
  bool fIsPlayingTonicTones = false;
  bool fIsPlayingTonicTonesRootToneChanged = false;
};

// The accidentals in force inside one bar, per diatonic step number 0..76.
class tCurrentAccidentals
{
public:
  explicit tCurrentAccidentals(const tKey& aKey);
  virtual ~tCurrentAccidentals() = default;

  void ResetToKeySignature(const tKey& aKey);
  int GetCurrent(int aMidiTone) const;
  void SetCurrent(int aMidiTone, int aAccidental);

private:
  // -1 for a tone outside 0..127 (reported).
  static int GetDiatonicNote(int aMidiTone);
  std::array<int8_t, 77> fCurrentAccidentalTypes{};
};

// ---------------------------------------------------------------------------------------------

class tTonesNaming
{
public:
  // Built-in syllables, the standard system; listens for language loads.
  tTonesNaming();
  ~tTonesNaming();
  tTonesNaming(const tTonesNaming&) = delete;
  tTonesNaming& operator=(const tTonesNaming&) = delete;

  tToneNamingFileV6 CurrentToneNaming() const { return fCurrentToneNaming; }
  void SetCurrentToneNaming(tToneNamingFileV6 aValue) { fCurrentToneNaming = aValue; }
  bool UseAccidentalSymbols() const { return fUseAccidentalSymbols; }
  void SetUseAccidentalSymbols(bool aValue) { fUseAccidentalSymbols = aValue; }
  // While set, names are written for display: every accidental as the markup "{b}" or "{#}" (a
  // double one twice), which AccidentalSignsForDisplay always turns into signs, also where a
  // syllable and its flat spell a word ("La{b}", "Re{b}") or the syllable is not one the display
  // routine knows. It takes precedence over UseAccidentalSymbols. Names that are stored,
  // compared or written to files keep their plain form: set it only around texts that are
  // shown (tToneNamesForDisplay).
  bool ForDisplay() const { return fForDisplay; }
  void SetForDisplay(bool aValue) { fForDisplay = aValue; }
  static bool IsAbsoluteSystem(tToneNamingFileV6 aValue);
  static bool IsRelativeSystem(tToneNamingFileV6 aValue);

  // A null accidental counts as natural; a null key as C major.
  QString GetToneName(int aMidiTone, const tAccidental* aAccidental, const tKey* aKey, bool aForceRelative) const;
  QString GetRelativeToneName(int aRelativeTone, const tAccidental* aAccidental, const tKey* aKey,
                              tToneNamingFileV6 aPreservetoneNaming) const;
  QString GetAbsoluteToneName(int aMidiTone, int aAccidental) const;
  QString GetToneNameWoctaveMarkings(int aMidiTone, const tAccidental* aAccidental, const tKey* aKey,
                                     bool aForceRelative) const;
  static void AddRelativeOctaveMarkings(int aRelativeTone, QString& aTonename);
  QString GetStdToneName(int aMidiTone, int aAccidentalValue) const;
  QString GetStdToneNameWoctave(int aMidiTone, bool aSharp) const;
  static int GetRelativeNote(int aMidiTone, int aRoottone, bool aTwoOctaves, bool aAllOctaves);
  QString GetTransposingInstrumentText(int aSemitone) const;
  // The name of a tone in a given system (tone for the absolute systems, relative tone for the
  // others) with an accidental code.
  QString GetSpecificToneName(tToneNamingFileV6 aToneNaming, int aTone, int aAccidental, const tKey* aKey) const;
  // The suffix of a sharpness -2..2 (the negated accidental code): plain "bb", "b", "#", "##";
  // the flat "{b}" with UseAccidentalSymbols; all as markup with ForDisplay.
  QString AccidentalSuffix(int aSharpness) const;

  QString GetChordName(const tNote* aNote, const tKey* aKey, bool aUseFlatSymbol) const;
  static QString GetChordQualityNameShort(tChordQuality aChordQuality, bool aUseFlatSymbol);
  static QString GetRomanChordName(const tBasicNote& aNote);
  static QString GetRomanProgressionName(const tBasicNote* aChordList, int aChordCount);
  static QString GetRomanProgressionName(const std::vector<tBasicNote>& aChordList, int aChordCount);

  QString GetKeyName(int aKey, tScaleMode aScaleMode, bool aAdaptCase) const;
  QString GetKeyNameLong(int aKey, tScaleMode aScaleMode) const;
  QString GetKeyNameMajorMinor(int aKey) const;
  // The same names as the user reads them, with the signs "♭" and "♯" (a minor key's name stays
  // in lower case with aAdaptCase): for showing only, never to store or compare.
  QString GetKeyNameForDisplay(int aKey, tScaleMode aScaleMode, bool aAdaptCase) const;
  QString GetKeyNameMajorMinorForDisplay(int aKey) const;
  static QString GetModalityStr(tScaleMode aScaleMode);

  const std::array<QString, 12>& SolfegeNameSharpStr() const { return fSolfegeNameSharpStr; }
  const std::array<QString, 12>& SolfegeNameFlatStr() const { return fSolfegeNameFlatStr; }
  const std::array<QString, 12>& SolfegeNameFixedStr() const { return fSolfegeNameFixedStr; }

private:
  void LanguageLoaded(tSender aSender);

  tToneNamingFileV6 fCurrentToneNaming = tToneNamingFileV6::tnStandard;
  bool fUseAccidentalSymbols = false;
  bool fForDisplay = false;
  std::array<QString, 12> fSolfegeNameSharpStr;
  std::array<QString, 12> fSolfegeNameFlatStr;
  std::array<QString, 12> fSolfegeNameFixedStr;
};

// The program-wide naming, created on first use (start-up creates it early).
tTonesNaming& gTonesNaming();

// The program-wide naming writes names for display while this lives (tTonesNaming::ForDisplay),
// as it did before afterwards. Put it around the making of a text that is shown and passes
// through AccidentalSignsForDisplay, never around names that are stored or compared.
class tToneNamesForDisplay
{
public:
  tToneNamesForDisplay() : fWas(gTonesNaming().ForDisplay()) { gTonesNaming().SetForDisplay(true); }
  ~tToneNamesForDisplay() { gTonesNaming().SetForDisplay(fWas); }
  tToneNamesForDisplay(const tToneNamesForDisplay&) = delete;
  tToneNamesForDisplay& operator=(const tToneNamesForDisplay&) = delete;

private:
  bool fWas;
};

// A text that names tones, as the user reads it: aMake runs under tToneNamesForDisplay, and what it
// gives passes through AccidentalSignsForDisplay ("la♭", "C♯"). For texts that are only shown.
QString TextWithToneNamesShown(const std::function<QString()>& aMake);
