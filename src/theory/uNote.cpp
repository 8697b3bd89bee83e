/*
 * Implements the note model: tick conversions between note values, lengths and milliseconds; the
 * accidental value type with its absolute, cursor and drawn uses; and tNote's pitch, rhythm, tie,
 * beam, stem, chord-symbol and layout behaviour. Both tNote constructors enter the note in a
 * process-wide registry, and the destructor removes it before any other teardown, so IsSaneNote
 * and the debug printers can tell a live pointer from a destroyed one. Pitch is stored as a
 * sounding tone plus an absolute accidental code. The drawn accidental is derived from that code
 * and the accidental already in force. Lengths come from the header's tick tables, indexed by type
 * row and value column. For rests and percussive notes, the getters report no tone, no string and
 * a zero accidental, whatever is stored.
 */
#include "theory/uNote.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <cmath>
#include <mutex>
#include <unordered_set>

namespace {

// The registry of live notes: a note is entered when it is constructed and removed first thing
// when it is destroyed, so holders of plain note pointers can ask whether theirs still lives
// without touching its memory.
std::mutex& LiveNotesLock()
{
  // Function-local statics are built on first call, and that construction is thread-safe. So the
  // lock and the set exist whenever the first note registers, whatever the order of static
  // initialisation.
  static std::mutex lock;
  return lock;
}

std::unordered_set<const tNote*>& LiveNotes()
{
  static std::unordered_set<const tNote*> notes;
  return notes;
}

// Called by both constructors before anything else. A note is therefore reported live even while
// its defaults are still being set.
void RegisterNote(const tNote* aNote)
{
  std::lock_guard guard(LiveNotesLock());
  LiveNotes().insert(aNote);
}

// Runs under the same lock as IsSaneNote, so a concurrent liveness query sees the note either
// fully registered or already gone.
void UnregisterNote(const tNote* aNote)
{
  std::lock_guard guard(LiveNotesLock());
  LiveNotes().erase(aNote);
}

// These name tables are indexed by enum value, so their order must follow the enumerators. They
// feed AsDebugStr and the Print…Str methods only.
const tEnumArray<tNoteValue, const char*> cNoteValueNames{"nvNotSet",  "nv32nd", "nv16th", "nvEighth",
                                                          "nvQuarter", "nvHalf", "nvWhole"};
const tEnumArray<tNoteType, const char*> cNoteTypeNames{"ntNormal", "ntDotted", "ntTriplet", "ntQuintuplet",
                                                        "ntSeptuplet"};
const tEnumArray<tNoteValueEx, const char*> cNoteValueExNames{"nvxNotSet", "nvx64th",       "nvx32nd", "nvx16th",
                                                              "nvxEighth", "nvxQuarter",    "nvxHalf", "nvxWhole",
                                                              "nvxBreve",  "nvxFullBarRest"};
const tEnumArray<tNoteTypeEx, const char*> cNoteTypeExNames{"ntxNormal",       "ntxDotted",     "ntxDoubleDotted",
                                                            "ntxTripleDotted", "ntxTriplet",    "ntxQuintuplet",
                                                            "ntxSeptuplet",    "ntxFullBarRest"};
const tEnumArray<tChordQuality, const char*> cChordQualityShortNames{
    "None", "Major", "Minor",   "Major(b5)", "Aug",     "Sus2", "Sus4",    "7",     "Mi7",   "Maj7", "Mi/maj7",
    "Dim7", "7(b5)", "Mi7(b5)", "7(#5)",     "7(sus4)", "Add6", "Mi/add6", "7(b9)", "7(#9)", "9"};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tick conversions

tNoteValueEx NoteValueToEx(tNoteValue aValue)
{
  using enum tNoteValue;
  // Maps each plain value to the extended value of the same name. The return after the switch
  // covers numeric values outside the enumerators.
  switch (aValue) {
    case nvNotSet: return tNoteValueEx::nvxNotSet;
    case nv32nd: return tNoteValueEx::nvx32nd;
    case nv16th: return tNoteValueEx::nvx16th;
    case nvEighth: return tNoteValueEx::nvxEighth;
    case nvQuarter: return tNoteValueEx::nvxQuarter;
    case nvHalf: return tNoteValueEx::nvxHalf;
    case nvWhole: return tNoteValueEx::nvxWhole;
  }
  return tNoteValueEx::nvxNotSet;
}

tNoteTypeEx NoteTypeToEx(tNoteType aType)
{
  using enum tNoteType;
  switch (aType) {
    case ntNormal: return tNoteTypeEx::ntxNormal;
    case ntDotted: return tNoteTypeEx::ntxDotted;
    case ntTriplet: return tNoteTypeEx::ntxTriplet;
    case ntQuintuplet: return tNoteTypeEx::ntxQuintuplet;
    case ntSeptuplet: return tNoteTypeEx::ntxSeptuplet;
  }
  return tNoteTypeEx::ntxNormal;
}

// Ticks become quarters (1680 per quarter), then minutes at aTempo quarters per minute. Example:
// 1680 ticks at 120 qpm gives 1680 × (60000 / 1680) / 120 = 500 ms.
double TicksToMs(int64_t aTicks, double aTempo)
{
  return double(aTicks) * (60000.0 / cTicksPerQuarter) / aTempo;
}

int32_t MsToTicks(int32_t aMs, int32_t aTempo)
{
  // The multiplication is done in unsigned 32-bit arithmetic, so a large product wraps instead of
  // overflowing signed; the result is then reinterpreted as signed.
  const int32_t product = int32_t(uint32_t(aMs) * uint32_t(aTempo));
  // Example: 1000 ms at 60 qpm gives 60000 × 0.028 = 1680 ticks, one quarter. That is the inverse
  // of TicksToMs.
  return int32_t(std::nearbyint(product * 0.028));
}

bool TicksToNoteValue(int32_t aTicks, tNoteValue& aValue, tNoteType& aType)
{
  // Value is the outer loop and nvNotSet is skipped, so the shortest value with an exact match
  // wins, and within it the first type in row order. Example: 2520 ticks gives nvQuarter with
  // ntDotted. When nothing matches, the outputs are left untouched.
  for (int v = Ord(tNoteValue::nv32nd); v <= Ord(tNoteValue::nvWhole); ++v)
    for (int t = 0; t < EnumCount<tNoteType>(); ++t)
      if (cNoteLengthTicks[size_t(t)][size_t(v)] == aTicks) {
        aValue = EnumFromOrd<tNoteValue>(v);
        aType = EnumFromOrd<tNoteType>(t);
        return true;
      }
  return false;
}

// ---------------------------------------------------------------------------------------------
// tAccidental

tAccidental::tAccidental(tAccidentalUse aUse, int aValue) : fUse(aUse)
{
  SetValue(aValue);
}

// Bypasses SetValue, so no clamping or cursor negation happens, and 10 is kept even in absolute
// use.
tAccidental tAccidental::CreateRaw(tAccidentalUse aUse, int8_t aCode)
{
  tAccidental a;
  a.fUse = aUse;
  a.fName = aCode;
  return a;
}

void tAccidental::Assign(const tAccidental* aAccidental)
{
  if (!aAccidental) {
    kvAssert(false, "_WARNINTERNAL_tAccidental.Assign: aAccidental not assigned");
    return;
  }
  // The flag is applied only after the use is copied, because SetDrawExtraNatural stores it only
  // in drawn use. A target that ends up in another use keeps its previous flag.
  const bool extraNatural = aAccidental->fDrawExtraNatural;
  fUse = aAccidental->fUse;
  SetCode(aAccidental->fName);
  SetDrawExtraNatural(extraNatural);
}

int tAccidental::Value() const
{
  if (fUse == tAccidentalUse::auCursor && fName != cNoSign)
    return -fName;
  return fName;
}

void tAccidental::SetValue(int aValue)
{
  // Cursor callers give +1 for sharp, so the sign is flipped to the stored convention where -1 is
  // sharp. 10 (no sign) is not negated.
  if (fUse == tAccidentalUse::auCursor && aValue != cNoSign)
    aValue = -aValue;
  if (fUse == tAccidentalUse::auAbsolute && aValue == cNoSign)
    aValue = 0;
  // Values outside -2..2 (other than 10) clamp to the nearest double accidental. Example:
  // SetValue(5) stores 2, and SetValue(-7) stores -2.
  if (aValue == 0 || aValue == 1 || aValue == 2 || aValue == cNoSign || aValue == -1 || aValue == -2)
    fName = int8_t(aValue);
  else
    fName = aValue > 2 ? 2 : -2;
}

void tAccidental::SetCode(int8_t aCode)
{
  fName = (fUse == tAccidentalUse::auAbsolute && aCode == cNoSign) ? 0 : aCode;
}

void tAccidental::SetDrawExtraNatural(bool aValue)
{
  if (fUse == tAccidentalUse::auDrawn)
    fDrawExtraNatural = aValue;
}

// Works on Value rather than on the raw code, so cursor use steps the same way. Example in cursor
// use: code 2 gives Value -2, then SetValue(-1) stores 1.
void tAccidental::Diminish()
{
  if (fName == cNoSign || fName == 0)
    return;
  const int v = Value();
  SetValue(v > 0 ? v - 1 : v + 1);
}

// ---------------------------------------------------------------------------------------------
// tSimplePitchNote

void tSimplePitchNote::Reset()
{
  Tone = 0;
  Accidental = 0;
  ScaleDegree = 0;
  IsChordTone = false;
}

void tSimplePitchNote::SetFromBasicNote(const tBasicNote& aBasicNote)
{
  Reset();
  Tone = aBasicNote.Tone;
  Accidental = aBasicNote.Accidental;
}

// ---------------------------------------------------------------------------------------------
// tNote: construction

tNote::tNote()
{
  // Registration comes first so that IsSaneNote already answers true while InitDefaults runs.
  RegisterNote(this);
  InitDefaults();
}

tNote::tNote(int aTone, int8_t aAccidental, int aString, tNoteEvaluation aEvaluation)
{
  RegisterNote(this);
  InitDefaults();
  // Both accidentals take the raw code via CreateRaw, before SetTone, so the given code is kept
  // without SetValue's clamping.
  fAbsoluteAccidental = tAccidental::CreateRaw(tAccidentalUse::auAbsolute, aAccidental);
  fDrawnAccidental = tAccidental::CreateRaw(tAccidentalUse::auDrawn, aAccidental);
  SetTone(aTone);
  SetOnString(aString);
  fEvaluation = aEvaluation;
}

void tNote::InitDefaults()
{
  // fTone starts at 0, so SetTone's equality shortcut does not skip this and middle C (60) is
  // stored.
  SetTone(60);
}

std::unique_ptr<tNote> tNote::CreateFrom(const tNote& aNote)
{
  auto note = std::make_unique<tNote>();
  note->Assign(aNote);
  return note;
}

tNote::~tNote()
{
  // Unregistering happens first, so from here on IsSaneNote reports false for this address while
  // links and label are torn down.
  UnregisterNote(this);
  fNoteArticulationList.Clear();
  fNoteLinkList.ClearLinks();
  fNoteLabel.reset();
}

bool tNote::IsSaneNote(const tNote* aNote)
{
  if (!aNote)
    return false;
  // Only the pointer value is looked up; the note's memory is never read. A freed note can
  // therefore be asked about.
  std::lock_guard guard(LiveNotesLock());
  return LiveNotes().count(aNote) != 0;
}

void tNote::Assign(const tNote& aNote)
{
  // Guards self-assignment, where the accidental Assign calls would otherwise read fields they are
  // rewriting.
  if (&aNote == this)
    return;
  const tNote& s = aNote;
  // The tone is read through GetTone, so a rest or percussive source gives -1 here rather than its
  // stored tone.
  SetTone(s.GetTone());
  fNoteValue = s.fNoteValue;
  fNoteType = s.fNoteType;
  fRest = s.fRest;
  fAbsoluteAccidental.Assign(s.fAbsoluteAccidental);
  fDrawnAccidental.Assign(s.fDrawnAccidental);
  fScaleDegree = s.fScaleDegree;
  fPercussive = s.fPercussive;
  fNoteLinkList.Assign(s.fNoteLinkList);
  SetOnString(s.GetOnString());
  fChordQuality = s.ChordQuality();
  fChordRootTone = s.fChordRootTone;
  fChordRootAccidental.Assign(s.fChordRootAccidental);
  fChordRootScaleDegree = s.ChordRootScaleDegree();
  fAlteration = s.fAlteration;
  fDefinedstep = s.fDefinedstep;
  fQuestionRelation = s.fQuestionRelation;
  fPlayedPositionTime = s.fPlayedPositionTime;
  // Comes after fNoteType is copied so that SetPosInTuplet checks the position against the copied
  // tuplet length.
  SetPosInTuplet(s.fPosInTuplet);
  fPosition.BarNum = s.fPosition.BarNum;
  fPosition.PositionInBar = s.fPosition.PositionInBar;
  fVoiceIndex = s.fVoiceIndex;
  fDestStave = s.fDestStave;
  fLastIn = s.fLastIn;
  fBeamLeftCount = s.fBeamLeftCount;
  fBeamRightCount = s.fBeamRightCount;
  fXPos = s.fXPos;
  fYPos = s.fYPos;
  fNoteRect = s.fNoteRect;
  fAccentuation = s.fAccentuation;
  fPlayedLength = s.fPlayedLength;
  fPlayedOffset = s.fPlayedOffset;
  fEvaluation = s.fEvaluation;
  fEvaluationLength = s.fEvaluationLength;
  fAccidentalOffset = s.fAccidentalOffset;
  fDrawnAccidental.Assign(s.fDrawnAccidental);
  fOptions = s.fOptions;
  fLastInBlockChord = s.fLastInBlockChord;
}

// ---------------------------------------------------------------------------------------------
// tNote: pitch

int tNote::GetTone() const
{
  if (fRest || fPercussive)
    return -1;
  return fTone;
}

void tNote::SetTone(int aValue)
{
  // When the tone is unchanged the call returns early, so no side effect follows; in particular -2
  // on a note already at -1 still reaches the percussive branch, because stored negatives are
  // always -1.
  if (aValue == fTone)
    return;
  // A negative tone is always stored as -1. Only -2 sets the percussive flag; neither -1 nor a
  // later positive tone clears it.
  if (aValue < 0) {
    fTone = -1;
    if (aValue == -2)
      fPercussive = true;
    return;
  }
  fTone = int8_t(aValue);
}

int tNote::GetNotationMidiTone() const
{
  if (fRest) {
    kvAssert(false, "_WARNINTERNAL_tNote.GetNotationMidiTone: IsARest");
    return 60;
  }
  if (fPercussive) {
    kvAssert(false, "_WARNINTERNAL_tNote.GetNotationMidiTone: IsPercussive");
    return 60;
  }
  const int tone = GetTone();
  if (tone <= 0)
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tNote.GetNotationMidiTone: Tone:%d", {tone}));
  // The sounding tone plus the code gives the written natural. Example: tone 61 with code 1 (flat)
  // returns 62. The earlier report for tone ≤ 0 does not stop the result from being returned.
  return tone + fAbsoluteAccidental.Value();
}

int tNote::GetOnString() const
{
  if (GetTone() == -1 || fRest || fPercussive)
    return -1;
  return fOnString;
}

void tNote::SetOnString(int aValue)
{
  fOnString = aValue;
}

tAccidental& tNote::AbsoluteAccidental()
{
  // This accessor has a side effect: a rest or percussive note gets its stored code reset to 0
  // whenever it is read here.
  if (fRest || fPercussive)
    fAbsoluteAccidental.SetCode(0);
  return fAbsoluteAccidental;
}

tAccidental& tNote::DrawnAccidental()
{
  if (fRest || fPercussive)
    fDrawnAccidental.SetCode(0);
  return fDrawnAccidental;
}

// aCurrentAccidental is the code already in force for this written step. Drawn starts as the
// absolute code, and a code equal to the one in force draws nothing (0). A natural against any
// accidental draws 10, the natural sign. A single flat after a sharp or double sharp, or a single
// sharp after a flat or double flat, keeps its sign and adds an extra natural. Example: code 1
// with -2 in force gives drawn code 1 plus the extra natural.
void tNote::CalculateDrawnAccidental(int aCurrentAccidental, bool aSuppress)
{
  tAccidental& drawn = fDrawnAccidental;
  if (fRest || fPercussive || aSuppress) {
    drawn.SetCode(0);
    return;
  }
  const int code = fAbsoluteAccidental.Code();
  drawn.SetCode(int8_t(code));
  drawn.SetDrawExtraNatural(false);
  switch (code) {
    case 0:
      if (aCurrentAccidental != 0)
        drawn.SetCode(tAccidental::cNoSign);
      break;
    case 1:
      if (aCurrentAccidental == 1)
        drawn.SetCode(0);
      else if (aCurrentAccidental == -1 || aCurrentAccidental == -2)
        drawn.SetDrawExtraNatural(true);
      break;
    case 2:
      if (aCurrentAccidental == 2)
        drawn.SetCode(0);
      break;
    case -1:
      if (aCurrentAccidental == -1)
        drawn.SetCode(0);
      else if (aCurrentAccidental == 1 || aCurrentAccidental == 2)
        drawn.SetDrawExtraNatural(true);
      break;
    case -2:
      if (aCurrentAccidental == -2)
        drawn.SetCode(0);
      break;
    default: break;
  }
}

void tNote::SetSimplePitchNote(const tSimplePitchNote& aSimplePitchNote)
{
  SetTone(aSimplePitchNote.Tone);
  // Only tone and accidental are taken; the scale degree and chord-tone flag of the record are not
  // used.
  fAbsoluteAccidental.SetCode(aSimplePitchNote.Accidental);
}

tBasicNote tNote::AsBasicNote() const
{
  tBasicNote b;
  // GetTone gives -1 for rests and percussive notes, and the alteration is cut to its low byte.
  b.Tone = int8_t(GetTone());
  b.Accidental = fAbsoluteAccidental.Code();
  b.Alteration = uint8_t(fAlteration & 0xFF);
  b.ChordQuality = ChordQuality();
  return b;
}

void tNote::SetAsBasicNote(const tBasicNote& aValue)
{
  SetTone(aValue.Tone);
  fAbsoluteAccidental.SetCode(aValue.Accidental);
  fAlteration = aValue.Alteration;
  fChordQuality = aValue.ChordQuality;
}

tBasicNoteV5 tNote::AsBasicNoteV5() const
{
  tBasicNoteV5 b;
  b.Tone = int8_t(GetTone());
  b.NS = int8_t(fAbsoluteAccidental.Value());
  b.Alteration = uint8_t(fAlteration & 0xFF);
  const int string = GetOnString();
  // Strings outside 0..8, including the -1 of a toneless note, are stored as 0.
  b.OnString = (string >= 0 && string <= 8) ? uint8_t(string) : 0;
  return b;
}

void tNote::SetAsBasicNoteV5(const tBasicNoteV5& aValue)
{
  SetTone(aValue.Tone);
  fAbsoluteAccidental.SetValue(aValue.NS);
  fAlteration = aValue.Alteration;
  SetOnString(aValue.OnString);
}

// ---------------------------------------------------------------------------------------------
// tNote: rhythm

void tNote::SetRhythmProperties(tNoteValue aNoteValue, tNoteType aNoteType, bool aRest)
{
  fNoteValue = aNoteValue;
  fNoteType = aNoteType;
  fRest = aRest;
}

tNoteHeadStyle tNote::HeadStyle() const
{
  return fHeadStyle == tNoteHeadStyle::nsNotSet ? tNoteHeadStyle::nsNormal : fHeadStyle;
}

int32_t tNote::GetLengthTicks(tNoteType aNoteType, tNoteValue aNoteValue)
{
  // Row is the type and column the value, without range checks. Example: dotted eighth gives
  // cNoteLengthTicks[1][3] = 1260.
  return cNoteLengthTicks[size_t(Ord(aNoteType))][size_t(Ord(aNoteValue))];
}

int32_t tNote::GetLengthCombined(tNoteType aNoteType, tNoteValue aNoteValue)
{
  // The length of a whole tuplet group. Example: triplet eighth 560 × 3 = 1680, and quintuplet
  // 16th 336 × 5 = 1680, both one quarter.
  return GetLengthTicks(aNoteType, aNoteValue) * cTupletLength[size_t(Ord(aNoteType))];
}

int32_t tNote::Length() const
{
  const int32_t result = GetLengthTicks(fNoteType, fNoteValue);
  if (result <= 0)
    kvAssert(false, "_WARNINTERNAL_tNote.GetLengthTicks: result <= 0");
  return result;
}

int32_t tNote::LengthEx() const
{
  // The extended table holds 0 for combinations without a length (nvxNotSet, full-bar rest and the
  // shorter dotted forms). Those are reported and return 0.
  const int32_t result = cNoteLengthExTicks[size_t(Ord(fNoteTypeEx))][size_t(Ord(fNoteValueEx))];
  if (result <= 0)
    kvAssert(false, "_WARNINTERNAL_tNote.GetLengthExTicks: result <= 0");
  return result;
}

int32_t tNote::LengthCombined() const
{
  const int32_t result = GetLengthCombined(fNoteType, fNoteValue);
  if (result <= 0)
    kvAssert(false, "_WARNINTERNAL_tNote.GetLengthCombined: result <= 0");
  return result;
}

int tNote::GetTupletLength() const
{
  return cTupletLength[size_t(Ord(fNoteType))];
}

bool tNote::GetIsTupletIdenticalType(const tNote& aNote) const
{
  // Both notes must be tuplets with the same group size and the same plain value; the positions
  // are not compared.
  return GetIsTuplet() && aNote.GetIsTuplet() && GetTupletLength() == aNote.GetTupletLength() &&
         fNoteValue == aNote.fNoteValue;
}

void tNote::SetPosInTuplet(int32_t aValue)
{
  const int length = GetTupletLength();
  // For a tuplet, a position must be 1..group size or -1 (unset); non-tuplets accept anything. An
  // out-of-range value is reported but still stored.
  if (length > 1 && aValue != -1 && (aValue < 1 || aValue > length))
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tNote.SetPosInTuplet: %d/%d", {aValue, length}));
  fPosInTuplet = aValue;
}

bool tNote::IsAFullBarRest() const
{
  return fNoteTypeEx == tNoteTypeEx::ntxFullBarRest && fNoteValueEx == tNoteValueEx::nvxFullBarRest;
}

bool tNote::IsNoteTypeEx() const
{
  // True when the extended fields hold something the plain fields cannot express. Example:
  // nvxBreve while the plain value maps to nvxWhole.
  return fNoteValueEx != NoteValueToEx(fNoteValue) || fNoteTypeEx != NoteTypeToEx(fNoteType);
}

int32_t tNote::PlayedLength() const
{
  // fPlayedLength starts at -1, so a note without a recorded performance length plays its notated
  // length.
  return fPlayedLength > 0 ? fPlayedLength : Length();
}

double tNote::GetDurationAtTempo(double aTempoQPM) const
{
  return TicksToMs(PlayedLength(), aTempoQPM);
}

// ---------------------------------------------------------------------------------------------
// tNote: ties, beams, stems

bool tNote::IsTiedBackward() const
{
  return fNoteLinkList.TiedPrevNote() != nullptr;
}

bool tNote::IsTiedForward() const
{
  return fNoteLinkList.TiedNextNote() != nullptr;
}

bool tNote::IsTied() const
{
  // A rest never counts as tied, even if it still carries tie links.
  return !fRest && (IsTiedBackward() || IsTiedForward());
}

void tNote::ClearTied(bool aNoteDestroyed)
{
  // The backward tie is always dropped. The forward tie is also cleared, following the link to its
  // partner, only when the note is being destroyed.
  fNoteLinkList.SetTiedNotePrev(nullptr, true, aNoteDestroyed);
  if (aNoteDestroyed && fNoteLinkList.TiedNext(false))
    fNoteLinkList.ClearLinkNext(tNoteLinkType::tstTie, true);
}

void tNote::SetIsBeamed(bool aValue)
{
  if (aValue) {
    kvAssert(false, "_WARNINTERNAL_tNote.SetIsBeamed: only supports turning OFF beaming");
    return;
  }
  fBeamLeftCount = 0;
  fBeamRightCount = 0;
}

bool tNote::IsBeamable(bool aIncludeRests) const
{
  using enum tNoteValue;
  const bool value = fNoteValue == nv32nd || fNoteValue == nv16th || fNoteValue == nvEighth;
  return value && (!fRest || aIncludeRests);
}

void tNote::BeamToPrevNote(tNote* aPrevNote, bool aSplitSubGroup)
{
  if (!aPrevNote) {
    fBeamLeftCount = 0;
    fBeamRightCount = 0;
    return;
  }
  // The beam count between the two notes follows the shorter value's ordinal: eighth gives 4 - 3 =
  // 1, 16th gives 2, 32nd gives 3. Example: an eighth next to a 16th takes the larger ordinal (3),
  // giving 1 beam.
  int count = aSplitSubGroup ? 1 : 4 - std::max(Ord(fNoteValue), Ord(aPrevNote->fNoteValue));
  if (GetIsTuplet()) {
    // Within a tuplet, full beams are kept only when the previous note stands earlier in the same
    // group. An unset or later position, or a tuplet meeting a non-tuplet, limits the link to one
    // beam.
    if (aPrevNote->fPosInTuplet < 0 || aPrevNote->fPosInTuplet >= fPosInTuplet)
      count = 1;
  } else if (aPrevNote->GetIsTuplet()) {
    count = 1;
  }
  fBeamLeftCount = count;
  aPrevNote->fBeamRightCount = count;
}

bool tNote::HasStem() const
{
  return !fRest && fNoteValue != tNoteValue::nvWhole;
}

tStemDirection tNote::StemDirection() const
{
  return HasStem() ? fStemDirection : tStemDirection::sdNone;
}

void tNote::SetStemDirection(tStemDirection aValue)
{
  // A note without a stem (a rest or a whole note) always stores sdNone, whatever is asked.
  fStemDirection = HasStem() ? aValue : tStemDirection::sdNone;
}

tStemDirection tNote::TieDirection() const
{
  if (!IsTied())
    return tStemDirection::sdNone;
  // A tie curves away from the stem. An unset or missing stem direction yields sdNone.
  switch (StemDirection()) {
    case tStemDirection::sdUp: return tStemDirection::sdDown;
    case tStemDirection::sdDown: return tStemDirection::sdUp;
    default: return tStemDirection::sdNone;
  }
}

// ---------------------------------------------------------------------------------------------
// tNote: chord symbols

tChordQuality tNote::ChordQuality() const
{
  return fPercussive ? tChordQuality::cqNone : fChordQuality;
}

int tNote::ChordRootTone() const
{
  // In a slash chord fTone holds the bass and the root lives in fChordRootTone; otherwise fTone is
  // the root.
  return IsSlashChord() ? fChordRootTone : fTone;
}

void tNote::SetChordRootTone(int aValue)
{
  if (IsSlashChord())
    fChordRootTone = int8_t(aValue);
  else
    fTone = int8_t(aValue);
}

tAccidental& tNote::ChordRootAccidental()
{
  return IsSlashChord() ? fChordRootAccidental : fAbsoluteAccidental;
}

void tNote::SetChordRootAccidental(const tAccidental& aAccidental)
{
  ChordRootAccidental().Assign(aAccidental);
}

int8_t tNote::ChordRootScaleDegree() const
{
  return IsSlashChord() ? fChordRootScaleDegree : fScaleDegree;
}

void tNote::SetChordBassTone(int aValue)
{
  // -1 undoes a slash chord: the saved root, its accidental and its degree move back into the main
  // fields. It does nothing when there is no slash chord.
  if (aValue == -1) {
    if (fChordRootTone < 0)
      return;
    fTone = fChordRootTone;
    fAbsoluteAccidental.Assign(fChordRootAccidental);
    fScaleDegree = fChordRootScaleDegree;
    fChordRootTone = -1;
    return;
  }
  // On the first bass tone only, the current root is saved into the root fields; later calls
  // change just the bass. Example: a chord on 60 given bass 64 ends with root 60 and fTone 64.
  if (!IsSlashChord()) {
    fChordRootTone = fTone;
    fChordRootAccidental.Assign(fAbsoluteAccidental);
    fChordRootScaleDegree = fScaleDegree;
  }
  fTone = int8_t(aValue);
}

// ---------------------------------------------------------------------------------------------
// tNote: options, evaluation, layout

bool tNote::Permanent() const
{
  return fQuestionRelation == tQuestionRelation::qrPreselected && !IsGrayed();
}

tQuestionRelation tNote::NoteEvalToQuestRelation(tNoteEvaluation aNoteEvaluation)
{
  // Only correct and wrong map across; every other evaluation becomes qrNotSelected.
  switch (aNoteEvaluation) {
    case tNoteEvaluation::neWrong: return tQuestionRelation::qrWrong;
    case tNoteEvaluation::neCorrect: return tQuestionRelation::qrCorrect;
    default: return tQuestionRelation::qrNotSelected;
  }
}

tNoteEvaluation tNote::QuestRelationToNoteEval(tQuestionRelation aQuestionRelation)
{
  switch (aQuestionRelation) {
    case tQuestionRelation::qrCorrect: return tNoteEvaluation::neCorrect;
    case tQuestionRelation::qrWrong: return tNoteEvaluation::neWrong;
    default: return tNoteEvaluation::neNotEvaluated;
  }
}

void tNote::OffsetNote(int32_t aDeltaX)
{
  fXPos += aDeltaX;
  fNoteRect.Offset(aDeltaX, 0);
  fClickRect.Offset(aDeltaX, 0);
  // The label is re-centred on the new x rather than shifted. Example: a label 40 wide at XPos 100
  // gets Left 80.
  if (fNoteLabel)
    fNoteLabel->MoveX(fXPos - fNoteLabel->LabelRect().Width() / 2);
}

bool tNote::WithinBars(const std::vector<int32_t>& aBarList) const
{
  for (int32_t bar : aBarList)
    if (bar == fPosition.BarNum)
      return true;
  return false;
}

void tNote::SetNoteLabel(const QString& aCaption, tLabelStyle aStyle, tVerticalAlignment aVerticalAlignment,
                         tHorizontalAlignment aHorizontalAlignment)
{
  // An existing label is reused with only its caption changed, so its other settings (colours,
  // paddings, rectangle) carry over. The label is always framed afterwards.
  if (fNoteLabel)
    fNoteLabel->SetCaption(aCaption);
  else
    fNoteLabel = std::make_unique<tLabelNote>(aCaption);
  fNoteLabel->SetVerticalPosition(aVerticalAlignment);
  fNoteLabel->SetStyle(aStyle);
  fNoteLabel->SetFramed(true);
  fNoteLabel->SetHorizontalPosition(aHorizontalAlignment);
}

uint32_t tNote::As32bitBinary() const
{
  const int tone = GetTone();
  // Layout: bits 0–6 tone (0 when there is none), 7–9 value, 10–12 type, 13–15 accidental + 2, bit
  // 16 rest, 17 tied backward, 18 last in block chord. Example: a normal quarter on 60 with no
  // accidental gives 60 + (4 << 7) + (2 << 13) = 16956.
  uint32_t result = tone > 0 ? uint32_t(tone & 0x7F) : 0;
  result |= uint32_t(Ord(fNoteValue) & 0x7) << 7;
  result |= uint32_t(Ord(fNoteType) & 0x7) << 10;
  // A rest or an unpitched note has no accidental, whatever code is left stored from before.
  const int accidental = (fRest || fPercussive) ? 0 : fAbsoluteAccidental.Value();
  result |= uint32_t((accidental + 2) & 0x7) << 13;
  if (fRest)
    result |= 1u << 16;
  if (IsTiedBackward())
    result |= 1u << 17;
  if (fLastInBlockChord)
    result |= 1u << 18;
  return result;
}

QString tNote::AsDebugStr(const tNote* aNote, bool aRhythmOnly)
{
  if (!aNote)
    return QStringLiteral("nil");
  // The registry is asked before any field is read, so a dangling pointer prints "X" instead of
  // being dereferenced.
  if (!IsSaneNote(aNote))
    return QStringLiteral("X");
  const tNote& n = *aNote;
  if (n.fNoteValue == tNoteValue::nvNotSet)
    return QString::fromLatin1(cNoteValueNames[n.fNoteValue]);
  // Indexed by value ordinal. nvNotSet has already returned above, so the 0 entry is never
  // printed.
  static const int cDenominators[] = {0, 32, 16, 8, 4, 2, 1};
  const int d = cDenominators[Ord(n.fNoteValue)];
  QString s;
  if (n.fRest)
    s = QStringLiteral("r%1").arg(d);
  else if (n.GetTone() <= 0 || aRhythmOnly)
    s = QString::number(d);
  else {
    QString sign;
    switch (n.fAbsoluteAccidental.Code()) {
      case 1: sign = QStringLiteral("b"); break;
      case 2: sign = QStringLiteral("bb"); break;
      case -1: sign = QStringLiteral("#"); break;
      case -2: sign = QStringLiteral("##"); break;
      case tAccidental::cNoSign: sign = QStringLiteral("\u00A4"); break;
      default: break;
    }
    // Example: a quarter on 62 with code 1 prints "b62/4'". Type, then grayed, selected, hovered
    // and removed, are appended after it.
    s = sign + OSFormat("%d/%d'", {n.GetTone(), d});
    if (n.ChordQuality() != tChordQuality::cqNone) {
      if (n.IsSlashChord())
        s += QLatin1Char('/') + QString::number(n.fTone);
      s += QString::fromLatin1(cChordQualityShortNames[n.ChordQuality()]);
    }
  }
  if (n.fNoteType == tNoteType::ntDotted)
    s += QLatin1Char('.');
  else if (n.GetIsTuplet())
    s += QStringLiteral("_%1").arg(n.GetTupletLength());
  if (n.IsGrayed())
    s += QLatin1Char('g');
  if (n.GetOption(tNoteOption::opSelected))
    s += QLatin1Char('s');
  if (n.IsHovered())
    s += QLatin1Char('h');
  if (n.GetOption(tNoteOption::opRemoved))
    s += QLatin1Char('r');
  return s;
}

QString tNote::AsDebugTone(const tNote* aNote)
{
  if (!aNote || !IsSaneNote(aNote))
    return QStringLiteral("nil");
  return QString::number(aNote->GetTone());
}

QString tNote::PrintNoteTypeStr() const
{
  // Example: a dotted quarter prints "nvQuarter-ntDotted".
  return OSFormat("%s-%s", {cNoteValueNames[fNoteValue], cNoteTypeNames[fNoteType]});
}

QString tNote::PrintNoteTypeExStr() const
{
  return OSFormat("%s-%s", {cNoteValueExNames[fNoteValueEx], cNoteTypeExNames[fNoteTypeEx]});
}
