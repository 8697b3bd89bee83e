/*
 * Turns tones, chords, keys and modes into the names the user sees. The one program-wide
 * tTonesNaming starts with built-in Latin syllables; every language load replaces them from the
 * program's string lines and renames the library's intervals, chords and progressions. GetToneName
 * picks the naming system from the setting (a forced relative name turns an absolute system into
 * Arabic degrees). For a relative system it measures the tone from the key's relative root and
 * asks the key for the code to spell it with. GetSpecificToneName then formats the name, and
 * AccidentalSuffix writes every sign so that ForDisplay and UseAccidentalSymbols hold everywhere.
 */
#include "theory/uKey.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "theory/uNote_Diatonic.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"

#include <cstdlib>
#include <memory>

using namespace kvSpelling;
using enum tToneNamingFileV6;

namespace {

// Syllables per relative (fixed do: absolute) pitch class, with the string lines that replace
// them after a language load (0: the syllable stays).
struct tSyllable
{
  // The built-in syllable, kept until a language load.
  const char* Text;
  // The string line read on a language load; 0 keeps Text.
  int Line;
};

// Indexed by pitch class. The sharp table holds the raised syllables and the flat table the
// lowered ones; both agree on the seven white-key indexes.
constexpr tSyllable cSharpSyllables[12] = {{"do", 3500}, {"di", 3520}, {"re", 3501}, {"ri", 3521},
                                           {"mi", 3502}, {"fa", 3503}, {"fi", 3523}, {"so", 3504},
                                           {"si", 3524}, {"la", 3505}, {"li", 3525}, {"ti", 3506}};
constexpr tSyllable cFlatSyllables[12] = {{"do", 3500}, {"ra", 3511}, {"re", 3501}, {"me", 3512},
                                          {"mi", 3502}, {"fa", 3503}, {"se", 3514}, {"so", 3504},
                                          {"le", 3515}, {"la", 3505}, {"te", 3516}, {"ti", 3506}};
constexpr tSyllable cFixedSyllables[12] = {{"do", 3530}, {"??", 0},    {"re", 3531}, {"??", 0},
                                           {"mi", 3532}, {"fa", 3533}, {"??", 0},    {"sol", 3534},
                                           {"??", 0},    {"la", 3535}, {"??", 0},    {"si", 3536}};

// Indexed by pitch class above the root; black keys are always numbered as lowered degrees.
const char* const cRomanNumerals[12] = {"I", "bII", "II", "bIII", "III", "IV", "bV", "V", "bVI", "VI", "bVII", "VII"};

// Case-insensitive, so "{B}" becomes "b" as well.
QString ReplaceFlatSymbol(QString aText)
{
  return aText.replace(QStringLiteral("{b}"), QStringLiteral("b"), Qt::CaseInsensitive);
}

// A null accidental and the no-sign code 10 both give 0, so tone + code stays a real tone.
int AccidentalCode(const tAccidental* aAccidental)
{
  if (aAccidental == nullptr || aAccidental->Code() == tAccidental::cNoSign)
    return 0;
  return aAccidental->Code();
}

// Created on first use and read wherever a null key is passed, so such callers are named as in C
// major (signature 0).
const tKey& DefaultKey()
{
  static const tKey cKey(0);
  return cKey;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

tTonesNaming& gTonesNaming()
{
  // A function-local static is built once, even with concurrent first calls, and is destroyed at
  // program exit, which unregisters the listener.
  static const std::unique_ptr<tTonesNaming> cInstance = std::make_unique<tTonesNaming>();
  return *cInstance;
}

tTonesNaming::tTonesNaming()
{
  for (int i = 0; i < 12; ++i) {
    fSolfegeNameSharpStr[size_t(i)] = QString::fromLatin1(cSharpSyllables[i].Text);
    fSolfegeNameFlatStr[size_t(i)] = QString::fromLatin1(cFlatSyllables[i].Text);
    fSolfegeNameFixedStr[size_t(i)] = QString::fromLatin1(cFixedSyllables[i].Text);
  }
  // Until the first load notification arrives, the built-in syllables above stay in use.
  gProgStr.AddNotifyMeOnLoad(this, &tTonesNaming::LanguageLoaded, QStringLiteral("tTonesNaming.Create"));
}

tTonesNaming::~tTonesNaming()
{
  gProgStr.RemoveNotify(this, &tTonesNaming::LanguageLoaded);
}

void tTonesNaming::LanguageLoaded(tSender)
{
  // A line is taken even when the language leaves it empty.
  for (int i = 0; i < 12; ++i) {
    // Sharp and flat syllables take every line; fixed-do syllables only take lines that are not 0.
    fSolfegeNameSharpStr[size_t(i)] = gProgStr.Lines(cSharpSyllables[i].Line);
    fSolfegeNameFlatStr[size_t(i)] = gProgStr.Lines(cFlatSyllables[i].Line);
    if (cFixedSyllables[i].Line != 0)
      fSolfegeNameFixedStr[size_t(i)] = gProgStr.Lines(cFixedSyllables[i].Line);
  }
  // The built-in intervals, chords and scales are named in the language as well, with every
  // language load and before the listeners registered later read them (the program makes the
  // tone naming first); otherwise their built-in names ("xMajor", and none for the larger chords)
  // would show. The names computed from them follow.
  gPredefinedTones().UpdateLanguageText();
  // The tone library can be absent during early loads, so its names are refreshed only when it
  // exists.
  if (gToneLibrary) {
    gToneLibrary->ChordInversions()->UpdateNames();
    gToneLibrary->ChordProgressions()->UpdateNames();
  }
}

// Any value in neither this set nor the relative one goes unchanged to GetSpecificToneName, which
// warns and returns "?".
bool tTonesNaming::IsAbsoluteSystem(tToneNamingFileV6 aValue)
{
  return aValue == tnStandard || aValue == tnFixedDo;
}

bool tTonesNaming::IsRelativeSystem(tToneNamingFileV6 aValue)
{
  return aValue == tnRelativeDo_LaMinor || aValue == tnRelativeDo_DoMinor || aValue == tnDegreeArabic ||
         aValue == tnDegreeRoman;
}

// ---------------------------------------------------------------------------------------------
// Tones

int tTonesNaming::GetRelativeNote(int aMidiTone, int aRoottone, bool aTwoOctaves, bool aAllOctaves)
{
  // Example: tone 74 from root 60 gives 14 with aTwoOctaves and 2 without; tone 57 gives -3,
  // folded to 9.
  const int distance = aMidiTone - aRoottone;
  if (aAllOctaves || (aTwoOctaves && distance >= 0 && distance < 24))
    return distance;
  return PitchClass(distance);
}

QString tTonesNaming::AccidentalSuffix(int aSharpness) const
{
  // Example: -2 becomes "{b}{b}". Values beyond ±2 fall to the switch and get no suffix.
  if (fForDisplay && aSharpness != 0 && std::abs(aSharpness) <= 2)
    return (aSharpness < 0 ? QStringLiteral("{b}") : QStringLiteral("{#}")).repeated(std::abs(aSharpness));
  switch (aSharpness) {
    case -2: return QStringLiteral("bb");
    case -1: return fUseAccidentalSymbols ? QStringLiteral("{b}") : QStringLiteral("b");
    case 1: return QStringLiteral("#");
    case 2: return QStringLiteral("##");
    default: return QString();
  }
}

QString tTonesNaming::GetStdToneName(int aMidiTone, int aAccidentalValue) const
{
  // The written natural is tone + code. Example: 70 with code 1 gives 71, pitch class 11, which
  // becomes 10 and gets the suffix "b"; 70 with code -1 gives A plus "#".
  int natural = PitchClass(aMidiTone + aAccidentalValue);
  // Languages that call B and B flat by different letters set the letter of B flat apart.
  if (natural == 11 && aAccidentalValue > 0)
    natural = 10;
  return gProgStr.ToneNames(natural) + AccidentalSuffix(-aAccidentalValue);
}

QString tTonesNaming::GetStdToneNameWoctave(int aMidiTone, bool aSharp) const
{
  if (aMidiTone <= 0)
    return QString();
  const int code = IsWhiteKey(aMidiTone) ? 0 : (aSharp ? -1 : 1);
  // The octave number counts from C: 60 is octave 4, so 61 with aSharp reads "C#4".
  return GetStdToneName(aMidiTone, code) + QString::number(aMidiTone / 12 - 1);
}

QString tTonesNaming::GetSpecificToneName(tToneNamingFileV6 aToneNaming, int aTone, int aAccidental,
                                          const tKey* aKey) const
{
  switch (aToneNaming) {
    case tnStandard: return GetStdToneName(aTone, aAccidental);
    case tnFixedDo:
      // The syllable is looked up by the written natural, and the sign is added as a suffix.
      return fSolfegeNameFixedStr[size_t(PitchClass(aTone + aAccidental))] + AccidentalSuffix(-aAccidental);
    case tnRelativeDo_LaMinor:
    case tnRelativeDo_DoMinor:
      // The syllable carries the alteration itself, so no suffix is added. A sharp code (negative)
      // picks the raised syllable, and any other code picks the lowered one.
      return aAccidental < 0 ? fSolfegeNameSharpStr[size_t(PitchClass(aTone))]
                             : fSolfegeNameFlatStr[size_t(PitchClass(aTone))];
    case tnDegreeArabic: {
      // With chord spelling, tones above the octave are folded to one octave unless they are one
      // of the listed extension tones. Negative tones are always folded.
      int r = aTone;
      const bool chords = aKey != nullptr && aKey->PreferedAccidentalMethod() == tPreferedAccidentalMethod::pamChords;
      const bool extension = r == 13 || r == 14 || r == 15 || r == 17 || r == 18 || r == 20 || r == 21;
      if ((chords && r > 11 && !extension) || r < 0)
        r = PitchClass(r);
      // Example: r = 3 with a flat code takes step 2 and gives "b3"; with a sharp code it takes
      // step 1 and gives "#2". With chord spelling, r = 13 gives 7 + 1 + 1, that is "b9".
      const int step = aAccidental < 0 ? SharpStep(r) : FlatStep(r);
      const QString number = QString::number(7 * (r / 12) + step + 1);
      if (IsWhiteKey(r))
        return number;
      return AccidentalSuffix(aAccidental < 0 ? 1 : -1) + number;
    }
    // Roman degrees ignore the accidental code; the table already spells the degree.
    case tnDegreeRoman: return QString::fromLatin1(cRomanNumerals[PitchClass(aTone)]);
    default:
      kvWarnInternal(OSFormat(QStringLiteral("tTonesNaming.GetSpecificToneName: Unsupported ToneNaming:%s"),
                              {ToneNamingName(aToneNaming)}));
      return QStringLiteral("?");
  }
}

QString tTonesNaming::GetToneName(int aMidiTone, const tAccidental* aAccidental, const tKey* aKey,
                                  bool aForceRelative) const
{
  // Only -1 gives an empty name; other tones go on to be named.
  if (aMidiTone == -1)
    return QString();
  const tKey& key = aKey != nullptr ? *aKey : DefaultKey();
  tToneNamingFileV6 system = fCurrentToneNaming;
  if (aForceRelative && IsAbsoluteSystem(system))
    system = tnDegreeArabic;
  const int code = AccidentalCode(aAccidental);
  if (!IsRelativeSystem(system))
    return GetSpecificToneName(system, aMidiTone, code, &key);

  const bool twoOctaves = key.TwoOctaveNumbering() && system == tnDegreeArabic;
  // The relative tone and the code come from the key: the written natural is aMidiTone + code, and
  // a negative code asks for sharps.
  const int r = GetRelativeNote(aMidiTone, key.GetRootForRelativeNote(), twoOctaves, false);
  const int relativeCode = key.GetRelativeAccidental(r, aMidiTone + code, code < 0);
  QString result = GetSpecificToneName(system, r, relativeCode, &key);
  // Relative syllables are lower-cased only when this language is loaded.
  if ((system == tnRelativeDo_LaMinor || system == tnRelativeDo_DoMinor) &&
      gProgStr.Language() == QLatin1String("English_US"))
    result = result.toLower();
  return result;
}

QString tTonesNaming::GetRelativeToneName(int aRelativeTone, const tAccidental* aAccidental, const tKey* aKey,
                                          tToneNamingFileV6 aPreservetoneNaming) const
{
  const tKey& key = aKey != nullptr ? *aKey : DefaultKey();
  tToneNamingFileV6 system = fCurrentToneNaming;
  // An Arabic request overrides only the absolute systems. A Roman request overrides every system
  // whose position in the enum lies from tnStandard to tnRelativeDo_DoMinor.
  if (aPreservetoneNaming == tnDegreeArabic && IsAbsoluteSystem(system))
    system = tnDegreeArabic;
  else if (aPreservetoneNaming == tnDegreeRoman && Ord(system) >= Ord(tnStandard) &&
           Ord(system) <= Ord(tnRelativeDo_DoMinor))
    system = tnDegreeRoman;
  int r = aRelativeTone;
  // The degree keeps its octave only under two-octave Arabic numbering; every other case is folded
  // to 0..11.
  if (!(key.TwoOctaveNumbering() && system == tnDegreeArabic))
    r = PitchClass(r);
  return GetSpecificToneName(system, r, AccidentalCode(aAccidental), &key);
}

QString tTonesNaming::GetAbsoluteToneName(int aMidiTone, int aAccidental) const
{
  // Relative settings fall back to standard letters; the absolute branches never read the key, so
  // nullptr is passed.
  const tToneNamingFileV6 system = IsAbsoluteSystem(fCurrentToneNaming) ? fCurrentToneNaming : tnStandard;
  return GetSpecificToneName(system, aMidiTone, aAccidental, nullptr);
}

QString tTonesNaming::GetToneNameWoctaveMarkings(int aMidiTone, const tAccidental* aAccidental, const tKey* aKey,
                                                 bool aForceRelative) const
{
  const tKey& key = aKey != nullptr ? *aKey : DefaultKey();
  QString result = GetToneName(aMidiTone, aAccidental, &key, aForceRelative);
  // While the key uses two-octave numbering, no octave marks are added in any system.
  if (!key.TwoOctaveNumbering())
    AddRelativeOctaveMarkings(GetRelativeNote(aMidiTone, key.GetRootForRelativeNote(), false, true), result);
  return result;
}

void tTonesNaming::AddRelativeOctaveMarkings(int aRelativeTone, QString& aTonename)
{
  // Example: relative tone 14 adds one apostrophe and 25 adds two; -1 and -12 add one comma and
  // -13 adds two. Both are capped at 13 marks.
  if (aRelativeTone > 11)
    aTonename += QString(std::min(aRelativeTone / 12, 13), QLatin1Char('\''));
  else if (aRelativeTone < 0)
    aTonename += QString(std::min((-aRelativeTone - 1) / 12 + 1, 13), QLatin1Char(','));
}

QString tTonesNaming::GetTransposingInstrumentText(int aSemitone) const
{
  if (aSemitone < -26 || aSemitone > 12) {
    // Only these offsets have an instrument line.
    kvWarnInternal(QStringLiteral("tTonesNaming.GetTransposingInstrumentText: out of range"));
    return QString();
  }
  // Offsets -26..12 give tones 10..48. A black key is spelled with a flat (code 1).
  const int tone = 36 + aSemitone;
  return IntToStrSigned(aSemitone) + QStringLiteral(" (") + GetStdToneName(tone, IsWhiteKey(tone) ? 0 : 1) +
         QStringLiteral(") ") + gProgStr.Lines(5660 - aSemitone);
}

// ---------------------------------------------------------------------------------------------
// Chords

QString tTonesNaming::GetChordQualityNameShort(tChordQuality aChordQuality, bool aUseFlatSymbol)
{
  const int chordID = ChordQualityToChordID(aChordQuality);
  if (chordID < 0)
    return QString();
  const int line = tPredefinedTones::ChordIDtoStrID(chordID);
  // A quality without a short line falls back to its long name in lower case. Major keeps the
  // empty text, so its chord shows as the root alone.
  QString result = gProgStr.Lines(line + 600);
  if (result.isEmpty() && aChordQuality != tChordQuality::cqMaj)
    result = gProgStr.Lines(line).toLower();
  if (!aUseFlatSymbol)
    result = ReplaceFlatSymbol(result);
  return result;
}

QString tTonesNaming::GetChordName(const tNote* aNote, const tKey* aKey, bool aUseFlatSymbol) const
{
  const bool hasQuality = aNote != nullptr && aNote->ChordQuality() != tChordQuality::cqNone;
  const bool hasTone = aNote != nullptr && aNote->Tone() > 0;
  QString toneName;
  if (hasTone) {
    tNote* note = const_cast<tNote*>(aNote);
    toneName = GetToneName(aNote->Tone(), &note->AbsoluteAccidental(), aKey, false);
  }
  // A "?" stands for the missing part. A tone of 0 or below counts as no tone.
  if (hasTone && hasQuality)
    return toneName + GetChordQualityNameShort(aNote->ChordQuality(), aUseFlatSymbol);
  if (hasQuality)
    return QStringLiteral("? ") + GetChordQualityNameShort(aNote->ChordQuality(), aUseFlatSymbol);
  if (hasTone)
    return toneName + QStringLiteral(" ?");
  return QStringLiteral("? ?");
}

QString tTonesNaming::GetRomanChordName(const tBasicNote& aNote)
{
  // Written as a chord symbol is (GetChordName): the quality right after the numeral ("IVm"), so
  // that a progression's name and the chords entered for it read alike.
  return QString::fromLatin1(cRomanNumerals[PitchClass(aNote.Tone + 24)]) +
         GetChordQualityNameShort(aNote.ChordQuality, true);
}

QString tTonesNaming::GetRomanProgressionName(const tBasicNote* aChordList, int aChordCount)
{
  QStringList names;
  // A null list or a count of 0 or less gives an empty string.
  for (int i = 0; aChordList != nullptr && i < aChordCount; ++i)
    names << GetRomanChordName(aChordList[i]);
  return names.join(QStringLiteral(" - "));
}

QString tTonesNaming::GetRomanProgressionName(const std::vector<tBasicNote>& aChordList, int aChordCount)
{
  // The count is clamped to the vector size, so it is never read past its end.
  return GetRomanProgressionName(aChordList.data(), std::min(aChordCount, int(aChordList.size())));
}

// ---------------------------------------------------------------------------------------------
// Keys and modes

QString tTonesNaming::GetKeyName(int aKey, tScaleMode aScaleMode, bool aAdaptCase) const
{
  const int tone = tDiatonic::KeyToMidiTone(aKey, aScaleMode);
  // A black-key root is spelled with a flat for signatures 0 or below and with a sharp for
  // positive ones.
  const int code = IsWhiteKey(tone) ? 0 : (aKey <= 0 ? 1 : -1);
  QString result = GetStdToneName(tone, code);
  if (aAdaptCase && aScaleMode == tScaleMode::roMinor)
    result = result.toLower();
  return result;
}

QString tTonesNaming::GetKeyNameLong(int aKey, tScaleMode aScaleMode) const
{
  const QString name = GetKeyName(aKey, aScaleMode, false);
  switch (aScaleMode) {
    // Major and minor have their own formatted lines; every other mode appends its mode name.
    case tScaleMode::roMajor: return OSFormat(gProgStr.Lines(3001), {name});
    case tScaleMode::roMinor: return OSFormat(gProgStr.Lines(3003), {name});
    default: return OSFormat(QStringLiteral("%s %s"), {name, GetModalityStr(aScaleMode)});
  }
}

QString tTonesNaming::GetKeyNameMajorMinor(int aKey) const
{
  // Reads as "major/minor" for one signature, with the minor name in lower case.
  return GetKeyName(aKey, tScaleMode::roMajor, false) + QLatin1Char('/') + GetKeyName(aKey, tScaleMode::roMinor, true);
}

QString tTonesNaming::GetKeyNameForDisplay(int aKey, tScaleMode aScaleMode, bool aAdaptCase) const
{
  // The signs are put in while the letter is a capital: a lower-case "eb" is no name to the
  // display routine.
  QString result = AccidentalSignsForDisplay(GetKeyName(aKey, aScaleMode, false));
  if (aAdaptCase && aScaleMode == tScaleMode::roMinor)
    result = result.toLower();
  return result;
}

QString tTonesNaming::GetKeyNameMajorMinorForDisplay(int aKey) const
{
  return GetKeyNameForDisplay(aKey, tScaleMode::roMajor, false) + QLatin1Char('/') +
         GetKeyNameForDisplay(aKey, tScaleMode::roMinor, true);
}

QString TextWithToneNamesShown(const std::function<QString()>& aMake)
{
  // The guard restores the earlier ForDisplay value when it goes out of scope, also if aMake
  // throws.
  const tToneNamesForDisplay shown;
  return AccidentalSignsForDisplay(aMake());
}

QString tTonesNaming::GetModalityStr(tScaleMode aScaleMode)
{
  switch (aScaleMode) {
    case tScaleMode::roMajor: return gProgStr.Lines(2215);
    case tScaleMode::roDorian: return gProgStr.Lines(3302);
    case tScaleMode::roPhrygian: return gProgStr.Lines(3304);
    case tScaleMode::roLydian: return gProgStr.Lines(3306);
    case tScaleMode::roMixolydian: return gProgStr.Lines(3308);
    case tScaleMode::roMinor: return gProgStr.Lines(2216);
    case tScaleMode::roLocrian: return gProgStr.Lines(3312);
    // Modes not listed above get an empty name.
    default: return QString();
  }
}
