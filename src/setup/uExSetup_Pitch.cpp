/*
 * Describes a pitch exercise setup and turns its settings into concrete values. A tone range
 * option becomes a Lo/Hi pitch pair and a clef through a fixed table, or through the logged-in
 * user's voice. Keys are kept as a set over key signatures -7..7, and random mode and tonic
 * playback decide which keys are usable. The setup is converted to and from the V6 and V7 stored
 * codes, exposed through the generic checked and integer setting IDs, and copied, compared and
 * reset against the base setup.
 */
#include "setup/uExSetup.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "setup/uExSetup_Internal.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"

#include <algorithm>

using enum tExSetupSettingID;
using enum tToneRangeOption;

using kvExSetupStream::SetupTypeName;

namespace {

// One table row: the pitch bounds and the clef used for a tone range option.
struct tToneRangeRow
{
  int8_t Lo;
  int8_t Hi;
  tClefType Clef;
};

// Indexed by option in declaration order, the same order as the names below. The trCustom and
// trUserVoice rows are zero because those options are resolved from the setup or the user, never
// from this table.
const tEnumArray<tToneRangeOption, tToneRangeRow> cToneRanges{
    {55, 66, tClefType::ctNoClef}, {50, 73, tClefType::ctNoClef}, {48, 83, tClefType::ctNoClef},
    {0, 0, tClefType::ctNoClef},   {0, 0, tClefType::ctNoClef},   {60, 79, tClefType::ctG},
    {53, 72, tClefType::ctG},      {48, 67, tClefType::ctG_8vb},  {41, 60, tClefType::ctF},
    {53, 72, tClefType::ctC},      {57, 76, tClefType::ctG},      {53, 72, tClefType::ctG},
    {52, 72, tClefType::ctG_8vb},  {45, 62, tClefType::ctF},      {24, 108, tClefType::ctNoClef},
    {52, 88, tClefType::ctG},      {40, 67, tClefType::ctF}};

// Used only in warning text. Values outside the enumeration print as their number instead of
// indexing past the array.
QString ToneRangeOptionName(tToneRangeOption aOption)
{
  // Must stay in the enumeration's order, since it is indexed by ordinal.
  static const char* const cNames[] = {"tr1octave",      "tr2octaves",   "tr3octaves",     "trCustom",   "trUserVoice",
                                       "trSoprano",      "trAlto",       "trTenor",        "trBass",     "trAltoCclef",
                                       "trMezzoSoprano", "trContraAlto", "trCounterTenor", "trBaritone", "trInstPiano",
                                       "trInstGuitar",   "trInstBass"};
  return EnumInRange<tToneRangeOption>(Ord(aOption)) ? QString::fromLatin1(cNames[Ord(aOption)])
                                                     : QString::number(Ord(aOption));
}

// The user's voice range (never trUserVoice); tr2octaves, reported, while no user is installed.
tToneRangeOption UserVoiceRange(tPitchRangeFileV6* aCustomRange)
{
  const iExSetupLoginUser* user = ExSetupLoginUser();
  if (!user) {
    kvWarnInternal(QStringLiteral("tPitchExSetup.GetToneRangeForOption: no user is logged in"));
    return tr2octaves;
  }
  tToneRangeOption option = user->VoiceRange();
  // A stored trUserVoice is mapped to tr2octaves, and so is an invalid value. This is what keeps
  // the callers' recursion at a single level.
  if (option == trUserVoice || !EnumInRange<tToneRangeOption>(Ord(option)))
    option = tr2octaves;
  // Filled only when a user exists. On the no-user path the result is tr2octaves, so callers never
  // read the untouched range.
  if (aCustomRange)
    *aCustomRange = user->CustomRange();
  return option;
}

// Key signature k (-7..7) as a member of the stored key set.
tKeySignatureFileV7 KeyCode(int aKeySignature)
{
  // Performs no range check, so callers must pass -7..7. For example, k = -1 gives ordinal 6 and k
  // = 7 gives ordinal 14.
  return EnumFromOrd<tKeySignatureFileV7>(aKeySignature + 7);
}

// Instrument ranges in the order the V6 code 3 is matched against them.
constexpr tToneRangeOption cInstrumentRanges[3] = {trInstPiano, trInstGuitar, trInstBass};

}  // namespace

// trUserVoice resolves through the user, then either returns the user's custom range or recurses
// once on the user's option. trCustom and invalid options give {0, 0}, because a setup's own
// custom range is handled by GetAToneRange.
tPitchRangeFileV6 GetToneRangeForOption(tToneRangeOption aOption)
{
  if (aOption == trUserVoice) {
    tPitchRangeFileV6 custom;
    const tToneRangeOption user = UserVoiceRange(&custom);
    return user == trCustom ? custom : GetToneRangeForOption(user);
  }
  if (aOption == trCustom || !EnumInRange<tToneRangeOption>(Ord(aOption)))
    return tPitchRangeFileV6{0, 0};
  return tPitchRangeFileV6{cToneRanges[aOption].Lo, cToneRanges[aOption].Hi};
}

// Any setting not listed, including unknown values, gives ctNoClef.
tClefType CleffSettingToClef(tCleffSettingV6 aClefSetting)
{
  using enum tCleffSettingV6;
  switch (aClefSetting) {
    case csG: return tClefType::ctG;
    case csF: return tClefType::ctF;
    case csC: return tClefType::ctC;
    case csPercussion: return tClefType::ctPercussionLine;
    case csG_8vb: return tClefType::ctG_8vb;
    default: return tClefType::ctNoClef;
  }
}

// Resolves trUserVoice the same way as GetToneRangeForOption. A user with a custom range supplies
// the clef through CustomClef instead of the table.
tClefType ToneRangeOptionClef(tToneRangeOption aOption)
{
  if (aOption == trUserVoice) {
    const tToneRangeOption user = UserVoiceRange(nullptr);
    if (user == trCustom)
      return ExSetupLoginUser() ? CleffSettingToClef(ExSetupLoginUser()->CustomClef()) : tClefType::ctNoClef;
    return ToneRangeOptionClef(user);
  }
  if (!EnumInRange<tToneRangeOption>(Ord(aOption)))
    return tClefType::ctNoClef;
  return cToneRanges[aOption].Clef;
}

// ---- tPitchExSetup ---------------------------------------------------------------------------

namespace {

// The result is passed to the base class as this setup's tone definition type. Exercises not
// listed get tdtNone.
tToneDefinitionType ToneDefinitionTypeOf(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  using enum tToneDefinitionType;
  switch (aExerciseID) {
    case excChordId: return tdtChord;
    case excIntvalId:
    case excIntvalComp: return tdtInterval;
    case excChordInv: return tdtChordInversion;
    case excScaleId:
    case excMelodyDict: return tdtScale;
    case excChordProg: return tdtChordProgression;
    case excIntvalSing: return tdtIntervalSing;
    default: return tdtNone;
  }
}

}  // namespace

tPitchExSetup::tPitchExSetup(tExerciseID aExerciseID, tExerciseSetupType aSetupType,
                             tExSetupSettings aFixedAllowedSettings, tKeySignaturesFileV7 aDefaultKeySigns,
                             bool aUsesSimplifiedRandomKeys)
    : tExSetupBase(aExerciseID, aSetupType, ToneDefinitionTypeOf(aExerciseID), aFixedAllowedSettings),
      fUsesSimplifiedRandomKeys(aUsesSimplifiedRandomKeys), fDefaultKeySigns(aDefaultKeySigns)
{
  using enum tKeySignatureFileV7;
  // An empty default set becomes one flat, natural and one sharp. SetDefaultValues later copies
  // whichever set is kept here.
  if (fDefaultKeySigns.IsEmpty())
    fDefaultKeySigns = {ks1b, ksNat, ks1s};
  // -1 is the lowest stored program. The integer setting interface shows it as 0.
  fMidiInstEvalVoice = -1;
  fMidiInstAccompVoice = -1;
}

tPitchExSetup::~tPitchExSetup() = default;

// The stored key set only counts outside random mode. In random mode with simplified keys and no
// tonic, only -3..5 are allowed, so for example k = 6 is rejected; otherwise all fifteen keys are
// allowed.
bool tPitchExSetup::GetKeySignatures(int aKeySignature) const
{
  if (fRootNKey != tRootNKeyFileV7::rnkRandom)
    return GetKeySignatureSetting(aKeySignature);
  if (fUsesSimplifiedRandomKeys && !GetPlayTonic())
    return aKeySignature >= -3 && aKeySignature <= 5;
  return aKeySignature >= -7 && aKeySignature <= 7;
}

// Reads the stored set directly, whatever the root/key mode. The range check protects KeyCode.
bool tPitchExSetup::GetKeySignatureSetting(int aKeySignature) const
{
  if (aKeySignature < -7 || aKeySignature > 7)
    return false;
  return fKeySignatures.Contains(KeyCode(aKeySignature));
}

// An out-of-range key is reported and leaves the set unchanged.
void tPitchExSetup::SetKeySignatureSetting(int aKeySignature, bool aValue)
{
  if (aKeySignature < -7 || aKeySignature > 7) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tPitchExSetup.SetKeySignatureSetting: Key:%d out of range"), {aKeySignature}));
    return;
  }
  fKeySignatures.Set(KeyCode(aKeySignature), aValue);
}

// Each usable key k sets bit PosMod(7 * k, 12). For example, k = 2 sets bit 2 and k = 3 sets bit 9
// (21 mod 12). The loop skips ±7, so the twelve consecutive keys -6..5 give one bit each.
tOctaveSemiTones tPitchExSetup::KeySignaturesAsRootToneSet() const
{
  tOctaveSemiTones result = 0;
  for (int k = -6; k <= 5; ++k)
    if (GetKeySignatures(k))
      result |= tOctaveSemiTones(1u << PosMod(7 * k, 12));
  return result;
}

// Counts only stored keys -6..5, ignoring ±7 and ignoring random mode.
int tPitchExSetup::GetSpecificKeyCount() const
{
  int count = 0;
  for (int k = -6; k <= 5; ++k)
    if (GetKeySignatureSetting(k))
      ++count;
  return count;
}

// Random mode always offers several keys. The specific modes do so only when more than one key is
// stored.
bool tPitchExSetup::CanChooseMultipleKeys() const
{
  using enum tRootNKeyFileV7;
  switch (fRootNKey) {
    case rnkRandom: return true;
    case rnkSpecificKey:
    case rnkSpecificRoot: return GetSpecificKeyCount() > 1;
    default: return false;
  }
}

// A single key applies when the key is kept across questions, or, in the specific modes, when only
// one key is stored. Other modes report false.
bool tPitchExSetup::GetIsSingleKey() const
{
  using enum tRootNKeyFileV7;
  switch (fRootNKey) {
    case rnkRandom: return !fNewKeyEachQuestion;
    case rnkSpecificKey:
    case rnkSpecificRoot: return GetSpecificKeyCount() == 1 || !fNewKeyEachQuestion;
    default: return false;
  }
}

uint32_t tPitchExSetup::GetKeySettingHash() const
{
  // Packs the fields by position: the key set bits at the bottom, the cycle times 65536, the
  // new-key flag as bit 20, and the root/key mode times 2^24.
  return uint32_t(fKeySignatures.Bits()) + uint32_t(Ord(fKeySignatureCycle)) * 65536u +
         (fNewKeyEachQuestion ? 1048576u : 0u) + uint32_t(Ord(fRootNKey)) * 16777216u;
}

bool tPitchExSetup::GetPlayTonic() const
{
  // Chord setups also need ecsPlayTonic to be supported. Melody setups need only the flag, and
  // other types never play a tonic.
  switch (ExerciseSetupType()) {
    case tExerciseSetupType::xstChord: return fPlayTonicEnabled && GetIsSettingSupported(ecsPlayTonic);
    case tExerciseSetupType::xstMelody: return fPlayTonicEnabled;
    default: return false;
  }
}

void tPitchExSetup::SetPlayTonic(bool aValue)
{
  // Other setup types ignore the value, so the stored flag stays as it was.
  if (ExerciseSetupType() == tExerciseSetupType::xstChord || ExerciseSetupType() == tExerciseSetupType::xstMelody)
    fPlayTonicEnabled = aValue;
}

tTonicType tPitchExSetup::GetPlayTonicType() const
{
  switch (ExerciseSetupType()) {
    // A melody whose key is not possible falls back to root tones, whatever type is stored.
    case tExerciseSetupType::xstMelody: return GetIsKeyPossible() ? fPlayTonicType : tTonicType::tncRootTones;
    case tExerciseSetupType::xstChord: return fPlayTonicType;
    default: return tTonicType::tncNone;
  }
}

void tPitchExSetup::SetPlayTonicType(tTonicType aValue)
{
  if (ExerciseSetupType() == tExerciseSetupType::xstChord || ExerciseSetupType() == tExerciseSetupType::xstMelody)
    fPlayTonicType = aValue;
}

tTonicType tPitchExSetup::PlayTonicTypeResolved() const
{
  // Gives tncNone whenever the tonic is off, so callers need only one check.
  return GetPlayTonic() ? GetPlayTonicType() : tTonicType::tncNone;
}

tChordDefinitionBase& tPitchExSetup::GetPlayTonicScaleTones()
{
  // Created on the first call from the first predefined scale and owned by this setup. Later calls
  // return the same object.
  if (!fScaleTones) {
    fScaleTones = std::make_unique<tChordDefinitionBase>();
    fScaleTones->SetAsChordDefinitionStatic(gPredefinedTones().Scales[0]);
  }
  return *fScaleTones;
}

tPitchRangeFileV6 tPitchExSetup::GetAToneRange(tToneRangeOption aToneRange) const
{
  // The custom range comes from this setup; every other option goes through the table or the user.
  return aToneRange == trCustom ? fCustomToneRange : GetToneRangeForOption(aToneRange);
}

tPitchRangeFileV6 tPitchExSetup::GetToneRangeCustom() const
{
  const tExerciseSetupType type = ExerciseSetupType();
  // Only asserts. The stored range is returned for any setup type.
  kvAssert(type == tExerciseSetupType::xstChord || type == tExerciseSetupType::xstMelody,
           OSFormat(QStringLiteral("tPitchExSetup.GetCustomToneRange: unsupported fExerciseSetupType:%s"),
                    {SetupTypeName(type)}));
  return fCustomToneRange;
}

void tPitchExSetup::SetToneRangeCustom(tPitchRangeFileV6 aValue)
{
  const tExerciseSetupType type = ExerciseSetupType();
  kvAssert(type == tExerciseSetupType::xstChord || type == tExerciseSetupType::xstMelody,
           OSFormat(QStringLiteral("tPitchExSetup.SetCustomToneRange: unsupported fExerciseSetupType:%s"),
                    {SetupTypeName(type)}));
  // Melody ranges must span at least 5 semitone steps and chord ranges at least 11.
  VerifyToneRange(aValue, fCustomToneRange, type == tExerciseSetupType::xstMelody ? 5 : 11);
  fCustomToneRange = aValue;
}

void tPitchExSetup::VerifyToneRange(tPitchRangeFileV6& aNewToneRange, tPitchRangeFileV6 aCurrentToneRange,
                                    int aMinRange)
{
  // Bounds are first clamped to 12..108.
  int lo = std::max<int>(aNewToneRange.Lo, 12);
  int hi = std::min<int>(aNewToneRange.Hi, 108);
  // When the span is too small, the end that did not change stays fixed. If Hi changed and
  // lowering Lo keeps it above 11, or if raising Hi would pass 108, Lo moves down. Otherwise Hi
  // moves up. For example, with a minimum of 11 and current {50, 65}, a new {60, 65} keeps Hi, so
  // Hi becomes 71. A new {60, 62} changed Hi, so Lo becomes 51.
  if (hi - lo < aMinRange) {
    if ((hi != aCurrentToneRange.Hi && hi - aMinRange > 11) || lo + aMinRange > 108)
      lo = hi - aMinRange;
    else
      hi = lo + aMinRange;
  }
  // The clamp only guards the narrowing to int8_t.
  aNewToneRange.Lo = int8_t(std::clamp(lo, -128, 127));
  aNewToneRange.Hi = int8_t(std::clamp(hi, -128, 127));
}

tToneDefinitionList* tPitchExSetup::GetToneDefinitionList() const
{
  // An explicitly assigned list wins over the library. The result is null when neither exists.
  if (fToneDefinitionList)
    return fToneDefinitionList;
  return gToneLibrary ? gToneLibrary->GetToneDefinitionList(ToneDefinitionType()) : nullptr;
}

// ---- Stored-form helpers ---------------------------------------------------------------------

std::array<uint8_t, 13> tPitchExSetup::KeySignaturesToV6() const
{
  // Bytes 0..11 hold keys -6..5 and byte 12 stays zero. Keys ±7 are not stored in this form.
  std::array<uint8_t, 13> bytes{};
  for (int i = 0; i < 12; ++i)
    bytes[size_t(i)] = GetKeySignatureSetting(i - 6) ? 1 : 0;
  return bytes;
}

void tPitchExSetup::KeySignaturesFromV6(const std::array<uint8_t, 13>& aValue)
{
  // Cleared first, so keys ±7 and everything absent from the bytes end up unset. Byte 12 is
  // ignored.
  fKeySignatures = {};
  for (int i = 0; i < 12; ++i)
    if (aValue[size_t(i)] != 0)
      fKeySignatures.Include(KeyCode(i - 6));
}

void tPitchExSetup::GetToneRangeAsV6(uint8_t& aCode, tPitchRangeFileV6& aRange) const
{
  // The custom range is always written out, even for non-custom codes.
  aRange = fCustomToneRange;
  switch (fToneRangeOption) {
    case tr1octave: aCode = 0; break;
    case tr2octaves: aCode = 1; break;
    case tr3octaves: aCode = 2; break;
    case trCustom: aCode = 3; break;
    case trUserVoice: aCode = 4; break;
    case trSoprano: aCode = 5; break;
    // Alto and alto C-clef share code 6, so trAltoCclef reads back as trAlto.
    case trAlto:
    case trAltoCclef: aCode = 6; break;
    case trTenor: aCode = 7; break;
    case trBass: aCode = 8; break;
    case trMezzoSoprano: aCode = 9; break;
    case trContraAlto: aCode = 10; break;
    case trCounterTenor: aCode = 11; break;
    case trBaritone: aCode = 12; break;
    // Instrument ranges have no V6 code. They are written as custom code 3 with the instrument's
    // table range, which SetToneRangeAsV6 matches back.
    case trInstPiano:
    case trInstGuitar:
    case trInstBass:
      aCode = 3;
      aRange = GetToneRangeForOption(fToneRangeOption);
      break;
    default:
      kvWarnInternal(OSFormat(QStringLiteral("tPitchExSetup.GetToneRangeAsV6: unsupported fToneRangeOption:%s"),
                              {ToneRangeOptionName(fToneRangeOption)}));
      // An unsupported option is reported and written as code 0.
      aCode = 0;
      break;
  }
}

void tPitchExSetup::SetToneRangeAsV6(uint8_t aCode, tPitchRangeFileV6 aRange)
{
  // V6 code order, which differs from the enumeration from code 9 on because trAltoCclef has no
  // code.
  static constexpr tToneRangeOption cCodes[13] = {tr1octave,    tr2octaves,     tr3octaves, trCustom, trUserVoice,
                                                  trSoprano,    trAlto,         trTenor,    trBass,   trMezzoSoprano,
                                                  trContraAlto, trCounterTenor, trBaritone};
  // The range is stored before the code is checked, so a code above 12 keeps the old option but
  // still updates the custom range.
  fCustomToneRange = aRange;
  if (aCode > 12)
    return;
  fToneRangeOption = cCodes[aCode];
  // A custom range equal to an instrument's table range becomes that instrument, and the first
  // match in piano, guitar, bass order wins. Any other range stays trCustom.
  if (aCode == 3)
    for (tToneRangeOption instrument : cInstrumentRanges)
      if (GetToneRangeForOption(instrument) == aRange) {
        fToneRangeOption = instrument;
        break;
      }
}

uint8_t tPitchExSetup::GetToneRangeAsV7() const
{
  // The V7 code is the enumeration ordinal. An invalid option is reported and written as 0.
  if (!EnumInRange<tToneRangeOption>(Ord(fToneRangeOption))) {
    kvWarnInternal(OSFormat(QStringLiteral("tPitchExSetup.GetToneRangeAsV7: unsupported fToneRangeOption:%s"),
                            {ToneRangeOptionName(fToneRangeOption)}));
    return 0;
  }
  return uint8_t(Ord(fToneRangeOption));
}

void tPitchExSetup::SetToneRangeAsV7(uint8_t aCode)
{
  // Throws before assigning, so a bad code leaves the option unchanged.
  if (!EnumInRange<tToneRangeOption>(aCode))
    throw eUnsupportedFeature(OSFormat(QStringLiteral("Pitch: unsupported aToneRangeV7:%d"), {int(aCode)}));
  fToneRangeOption = EnumFromOrd<tToneRangeOption>(aCode);
}

uint16_t tPitchExSetup::GetInstrOverrideStream() const
{
  // Each program is clamped to -1..127 and stored as a signed byte. Values out of range are also
  // reported.
  const auto program = [](int32_t aValue, const char* aField) {
    if (aValue < -1 || aValue > 127)
      kvWarnInternal(QStringLiteral("tPitchExSetup.GetInstrOverrideStream: ") + QString::fromLatin1(aField) +
                     QStringLiteral(" out of range: ") + QString::number(aValue));
    return uint8_t(int8_t(std::clamp<int32_t>(aValue, -1, 127)));
  };
  // The evaluated voice goes in the low byte and the accompaniment in the high byte. For example,
  // -1 and 40 give 0x28FF.
  return uint16_t(program(fMidiInstEvalVoice, "fMidiInstEvalVoice") |
                  (program(fMidiInstAccompVoice, "fMidiInstAccompVoice") << 8));
}

void tPitchExSetup::CheckInstrOverrideStream(uint16_t aValue)
{
  // Both bytes are read back as signed, so 0x28FF gives -1 and 40. Only values below -1 are
  // rejected, because a signed byte cannot exceed 127.
  const int eval = int8_t(aValue & 0xFF);
  const int accomp = int8_t(aValue >> 8);
  if (eval < -1)
    throw eUnsupportedFeature(
        OSFormat(QStringLiteral("Pitch: unsupported Instrument fMidiInstEvalVoice value:%d"), {eval}));
  if (accomp < -1)
    throw eUnsupportedFeature(OSFormat(QStringLiteral("Pitch: unsupported fMidiInstAccompVoice value:%d"), {accomp}));
}

void tPitchExSetup::SetInstrOverrideStream(uint16_t aValue)
{
  // Validation runs first, so a rejected stream leaves both voices unchanged.
  CheckInstrOverrideStream(aValue);
  fMidiInstEvalVoice = int8_t(aValue & 0xFF);
  fMidiInstAccompVoice = int8_t(aValue >> 8);
}

// ---- Setting vocabulary ----------------------------------------------------------------------

bool tPitchExSetup::GetSettingChecked(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsNewKeyEachQuestion: return fNewKeyEachQuestion;
    case ecsPlayTonic: return GetPlayTonic();
    default: return tExSetupBase::GetSettingChecked(aID);
  }
}

void tPitchExSetup::SetSettingChecked(tExSetupSettingID aID, bool aValue)
{
  switch (aID) {
    case ecsNewKeyEachQuestion: fNewKeyEachQuestion = aValue; break;
    case ecsPlayTonic: SetPlayTonic(aValue); break;
    default: tExSetupBase::SetSettingChecked(aID, aValue); break;
  }
}

int32_t tPitchExSetup::GetSettingInteger(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsPitchRange: return Ord(fToneRangeOption);
    case ecsCustomRangeHi: return fCustomToneRange.Hi;
    case ecsCustomRangeLo: return fCustomToneRange.Lo;
    case ecsGRPTransposition: return Ord(fRootNKey);
    case ecsKeyCycle: return Ord(fKeySignatureCycle);
    case ecsMidiInstrValue:
    // Both IDs refer to the evaluated voice. Adding 1 shifts -1..127 onto the reported range
    // 0..128.
    case ecsMidiInstrEvaluated: return fMidiInstEvalVoice + 1;
    case ecsMidiInstrAccomp: return fMidiInstAccompVoice + 1;
    case ecsPlayTonic: return Ord(GetPlayTonicType());
    default: return tExSetupBase::GetSettingInteger(aID);
  }
}

void tPitchExSetup::SetSettingInteger(tExSetupSettingID aID, int32_t aValue)
{
  // A code outside its enumeration leaves the field as it is.
  auto code = [aValue]<class E>(E aCurrent) { return EnumInRange<E>(aValue) ? EnumFromOrd<E>(aValue) : aCurrent; };
  switch (aID) {
    case ecsPitchRange: fToneRangeOption = code(fToneRangeOption); break;
    // Only narrowed to int8_t here. The minimum span is enforced only by SetToneRangeCustom.
    case ecsCustomRangeHi: fCustomToneRange.Hi = int8_t(std::clamp<int32_t>(aValue, -128, 127)); break;
    case ecsCustomRangeLo: fCustomToneRange.Lo = int8_t(std::clamp<int32_t>(aValue, -128, 127)); break;
    case ecsGRPTransposition: fRootNKey = code(fRootNKey); break;
    case ecsKeyCycle: fKeySignatureCycle = code(fKeySignatureCycle); break;
    case ecsMidiInstrValue:
    // The value is not checked against the 0..128 range reported by the min and max settings.
    case ecsMidiInstrEvaluated: fMidiInstEvalVoice = aValue - 1; break;
    case ecsMidiInstrAccomp: fMidiInstAccompVoice = aValue - 1; break;
    // Routed through SetPlayTonicType, so only chord and melody setups store it.
    case ecsPlayTonic: SetPlayTonicType(code(fPlayTonicType)); break;
    default: tExSetupBase::SetSettingInteger(aID, aValue); break;
  }
}

// Matches the integer view of the voices, where 0 stands for the stored -1.
int32_t tPitchExSetup::GetSettingIntegerMax(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsMidiInstrValue:
    case ecsMidiInstrEvaluated:
    case ecsMidiInstrAccomp: return 128;
    default: return tExSetupBase::GetSettingIntegerMax(aID);
  }
}

int32_t tPitchExSetup::GetSettingIntegerMin(tExSetupSettingID aID) const
{
  switch (aID) {
    case ecsMidiInstrValue:
    case ecsMidiInstrEvaluated:
    case ecsMidiInstrAccomp: return 0;
    default: return tExSetupBase::GetSettingIntegerMin(aID);
  }
}

// ---- Copy, compare, defaults -----------------------------------------------------------------

void tPitchExSetup::Assign(const tExSetupBase& aExSetup)
{
  const auto* source = dynamic_cast<const tPitchExSetup*>(&aExSetup);
  // The base part is assigned before the self check. Every pitch field is then copied unless
  // source is this object.
  kvAssert(source != nullptr, QStringLiteral("tPitchExSetup.Assign: aExSetup not tPitchExSetup"));
  tExSetupBase::Assign(aExSetup);
  if (source == this)
    return;
  fRootNKey = source->fRootNKey;
  fToneRangeOption = source->fToneRangeOption;
  fCustomToneRange = source->fCustomToneRange;
  fKeySignatures = source->fKeySignatures;
  fKeySignatureCycle = source->fKeySignatureCycle;
  fNewKeyEachQuestion = source->fNewKeyEachQuestion;
  // Copied through the getters, so the source's resolved values are stored. For example, a chord
  // source whose ecsPlayTonic is unsupported copies a disabled tonic.
  fPlayTonicEnabled = source->GetPlayTonic();
  fPlayTonicType = source->GetPlayTonicType();
  fMidiInstEvalVoice = source->fMidiInstEvalVoice;
  fMidiInstAccompVoice = source->fMidiInstAccompVoice;
  // An explicit list is shared only between setups with the same tone definition type. Otherwise
  // it is cleared, so GetToneDefinitionList falls back to the library. fUsesSimplifiedRandomKeys
  // and fDefaultKeySigns are not copied.
  fToneDefinitionList = nullptr;
  if (source->fToneDefinitionList && source->ToneDefinitionType() == ToneDefinitionType())
    fToneDefinitionList = source->fToneDefinitionList;
}

bool tPitchExSetup::IsEqual(const tExSetupBase& aExSetup) const
{
  const auto* other = dynamic_cast<const tPitchExSetup*>(&aExSetup);
  if (!other)
    return false;
  // Keys are compared through the root tone set. Keys ±7 are therefore ignored, and random-mode
  // setups match whatever keys they store. The custom range, the new-key flag and the tonic
  // settings are not compared.
  return fRootNKey == other->fRootNKey && fToneRangeOption == other->fToneRangeOption &&
         fMidiInstEvalVoice == other->fMidiInstEvalVoice && fMidiInstAccompVoice == other->fMidiInstAccompVoice &&
         fKeySignatureCycle == other->fKeySignatureCycle &&
         KeySignaturesAsRootToneSet() == other->KeySignaturesAsRootToneSet() && tExSetupBase::IsEqual(aExSetup);
}

void tPitchExSetup::SetDefaultValues(bool aResetOnlyPermissions)
{
  // The base reset runs before the early return, so a permissions-only reset changes no pitch
  // field.
  tExSetupBase::SetDefaultValues(false);
  if (aResetOnlyPermissions)
    return;
  fPlayTonicEnabled = false;
  fPlayTonicType = tTonicType::tncRootTones;
  fRootNKey = tRootNKeyFileV7::rnkRandom;
  fToneRangeOption = tr2octaves;
  // Restores the constructor's default key set. The custom range and instrument voices are left as
  // they are.
  fKeySignatures = fDefaultKeySigns;
  fKeySignatureCycle = tKeySignCycleFileV6::ksRandom;
  fNewKeyEachQuestion = true;
}
