/*
 * Holds the real-time answer data: pitch items from the pitch detector or a MIDI keyboard, the
 * taps of a clapped rhythm, and a ring buffer that tells when a sung pitch has settled. A stored
 * list carries one option set, and each item's ReadStream and WriteStream use that same set to
 * decide which fields follow, so the two must keep the same field order. Items are read with
 * relative times, and CalculateValues then copies them to the absolute times and, for audio items,
 * derives tone and intonation from the frequency. The 16-bit time form may be chosen only when the
 * list's GetTimeSupportsInt16 holds, because WriteTime narrows each value by a plain cast.
 */
#include "theory/uNote_RealTime.h"

#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "theory/uNote_Records.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// GetImmediatePitch looks at the newest 8 items and needs at least 5 of them voiced before it
// gives an estimate.
constexpr int cImmediateWindow = 8;
constexpr int cImmediateMinVoiced = 5;

// A value for a signed byte field, kept inside its range (a level of silence may be far below
// -128 dB or not finite at all).
int8_t ToShortIntClamped(double aValue)
{
  // NaN would survive the clamp, so it is mapped to 0 first. Clamping before the cast keeps the
  // float-to-integer conversion in range; for example, -200 dB is stored as -128.
  if (std::isnan(aValue))
    return 0;
  const double rounded = std::nearbyint(std::clamp(aValue, -128.0, 127.0));
  return static_cast<int8_t>(rounded);
}

// In the 16-bit form the value is narrowed by a plain cast, so it keeps its meaning only when
// FitsInt16 held for the whole list.
int WriteTime(QIODevice& aStream, bool aInt16, int32_t aValue)
{
  return aInt16 ? StreamWriteSmallInt(aStream, static_cast<int16_t>(aValue)) : StreamWriteInteger(aStream, aValue);
}

// A 16-bit value is sign-extended into aValue. On a short read, aValue is left unchanged.
bool ReadTime(QIODevice& aStream, bool aInt16, int32_t& aValue)
{
  if (aInt16) {
    int16_t value = 0;
    if (!StreamReadSmallInt(aStream, value))
      return false;
    aValue = value;
    return true;
  }
  return StreamReadInteger(aStream, aValue);
}

// Reads and discards one byte at a time, and stops with false at the first short read.
bool SkipBytes(QIODevice& aStream, int aCount)
{
  for (int i = 0; i < aCount; ++i) {
    uint8_t dummy = 0;
    if (!StreamReadByte(aStream, dummy))
      return false;
  }
  return true;
}

// Both bounds of the 16-bit stored form: starts up to 32766, ends below 32767.
bool FitsInt16(int aBegin, int aEnd)
{
  constexpr int cMin = std::numeric_limits<int16_t>::min();
  return aBegin >= cMin && aBegin <= 32766 && aEnd >= cMin && aEnd < 32767;
}

}  // namespace

uint16_t FrequencyToCompact(float aFrequency)
{
  // A frequency below 1 Hz, zero, negative or NaN gives a log2 that is negative, infinite or NaN.
  // The check catches each of these and stores 0, the same as no pitch.
  double v = std::log2(static_cast<double>(aFrequency));
  if (!(v >= 0) || v > 16000)
    v = 0;
  // The step is 1/4000 octave, which is 0.3 cent. For example, 440 Hz gives log2 8.78136, times
  // 4000 is 35125.4, stored as 35125; reading it back gives about 439.97 Hz.
  const double stored = std::nearbyint(v * 4000);
  // Above about 85 kHz the value would not fit the field; such a frequency is not a pitch.
  if (stored > 65535)
    return 0;
  return static_cast<uint16_t>(stored);
}

float CompactToFrequency(uint16_t aValue)
{
  // 0 is the marker for no frequency. A frequency of exactly 1 Hz also stores as 0 and so reads
  // back as none.
  if (aValue == 0)
    return 0;
  return static_cast<float>(std::exp2(aValue / 4000.0));
}

// ---- tPitchItem ----

tPitchItem::tPitchItem(int aTone, int8_t aAccentuation, int aTimeBegin, int aDuration)
{
  // Setting the trigger from aTone > 0 keeps IsVoiced true exactly for the tones kept above 0.
  fMidiTone = aTone < 1 ? -1 : aTone;
  fAccentuation = aAccentuation;
  fTimeBegin = aTimeBegin;
  fTimeEnd = aDuration > 0 ? aTimeBegin + aDuration : 0;
  SetOption(tPitchItemOption::pioAudioTriggerOpen, aTone > 0);
}

tPitchItem::tPitchItem(const tPitchData& aPitchData, int aDuration)
{
  fTimeBegin = aPitchData.Timestamp;
  fTimeEnd = aDuration > 0 ? aPitchData.Timestamp + aDuration : 0;
  fFrequency = aPitchData.Frequency;
  fVolumeDB = aPitchData.LogPower;
  fConfidence = aPitchData.Confidence;
  // An unpitched sample gets tone -1 and intonation 0, whatever Precision it carries.
  if (aPitchData.Tone < 1) {
    fMidiTone = -1;
    fIntonation = 0;
  } else {
    fMidiTone = aPitchData.Tone;
    fIntonation = aPitchData.Precision;
  }
  SetOption(tPitchItemOption::pioAudioTriggerOpen, aPitchData.TriggerIsOpen);
  Audio = aPitchData.Audio;
}

std::unique_ptr<tPitchItem> tPitchItem::Copy() const
{
  // The constructor derives the trigger option from the tone, so the options are copied over
  // afterwards to restore the original trigger and the other bits. An item with end 0 and a start
  // above 0 has a negative Duration, and the constructor turns that back into end 0.
  auto copy = std::make_unique<tPitchItem>(fMidiTone, fAccentuation, fTimeBegin, Duration());
  copy->fFrequency = fFrequency;
  copy->fVolumeDB = fVolumeDB;
  copy->fConfidence = fConfidence;
  copy->fIntonation = fIntonation;
  copy->fPitchItemOptions = fPitchItemOptions;
  copy->Audio = Audio;
  return copy;
}

void tPitchItem::CalculateValues(float aConcertPitch)
{
  // MIDI items keep their stored tone. Audio items get tone and cents recomputed from the stored
  // frequency, so a new concert pitch changes the tones of an existing recording.
  if (!GetOption(tPitchItemOption::pioIsMIDI)) {
    int tone = -1;
    int cents = 0;
    tPitchData::FreqToMidi(fFrequency, aConcertPitch, tone, cents);
    fMidiTone = tone;
    fIntonation = cents;
  }
  // The absolute times are overwritten by the relative ones that were read, so any earlier
  // absolute values are lost.
  fTimeBegin = fTimeBeginRelative;
  fTimeEnd = fTimeEndRelative;
}

bool tPitchItem::GetOption(int aIndex) const
{
  // The options live in one byte, so only indexes 0..7 map to bits.
  if (aIndex < 0 || aIndex > 7)
    return false;
  return (fPitchItemOptions & (1u << aIndex)) != 0;
}

void tPitchItem::SetOption(int aIndex, bool aValue)
{
  if (aIndex < 0 || aIndex > 7)
    return;
  if (aValue)
    fPitchItemOptions = static_cast<uint8_t>(fPitchItemOptions | (1u << aIndex));
  else
    fPitchItemOptions = static_cast<uint8_t>(fPitchItemOptions & ~(1u << aIndex));
}

bool tPitchItem::IsVoiced() const
{
  return GetOption(tPitchItemOption::pioAudioTriggerOpen) && fMidiTone > 0;
}

bool tPitchItem::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, tPitchListStreamOptionsV8 aOptions,
                            bool& aHasUnknownData)
{
  (void)aVersion;
  using enum tPitchListStreamOptionV8;
  // The record is laid out as flags, start time, optional end time, then either the MIDI fields
  // (tone, optional accentuation) or the audio fields (frequency, optional confidence, optional
  // level), and last the reserved bytes.
  uint8_t flags = 0;
  if (!StreamReadByte(aStream, flags))
    return false;
  SetOption(tPitchItemOption::pioAudioTriggerOpen, (flags & 0x01) != 0);
  SetOption(tPitchItemOption::pioAudioCurveStart, (flags & 0x02) != 0);
  // Any bit from 2 to 7 marks data this reader does not interpret. Bits 4 to 7 also announce extra
  // bytes that are skipped at the end of the record.
  if ((flags & ~0x03) != 0)
    aHasUnknownData = true;

  const bool int16 = aOptions.Contains(psoTimeIsInt16);
  if (!ReadTime(aStream, int16, fTimeBeginRelative))
    return false;
  if (aOptions.Contains(psoHasEndTime) && !ReadTime(aStream, int16, fTimeEndRelative))
    return false;

  if (aOptions.Contains(psoIsMidi)) {
    SetOption(tPitchItemOption::pioIsMIDI, true);
    int8_t tone = 0;
    if (!StreamReadShortInt(aStream, tone))
      return false;
    fMidiTone = tone;
    // Accentuation is stored only for MIDI items. An audio item keeps its value from construction.
    if (aOptions.Contains(psoHasAccentuation) && !StreamReadShortInt(aStream, fAccentuation))
      return false;
  } else {
    if (aOptions.Contains(psoCompactFreq)) {
      uint16_t compact = 0;
      if (!StreamReadWord(aStream, compact))
        return false;
      // A stored 0 leaves fFrequency as it was, which is 0 for a freshly made item.
      if (compact != 0)
        fFrequency = CompactToFrequency(compact);
    } else if (!StreamReadSingle(aStream, fFrequency))
      return false;
    if (aOptions.Contains(psoHasConfidence)) {
      int8_t confidence = 0;
      if (!StreamReadShortInt(aStream, confidence))
        return false;
      // Confidence is stored as a whole percent: 87 becomes 0.87.
      fConfidence = confidence / 100.0f;
    }
    if (aOptions.Contains(psoHasPowerDB)) {
      int8_t level = 0;
      if (!StreamReadShortInt(aStream, level))
        return false;
      fVolumeDB = level;
    }
  }

  // Reserved fields announced by the high flag bits.
  if ((flags & 0x10) != 0 && !SkipBytes(aStream, 1))
    return false;
  if ((flags & 0x20) != 0 && !SkipBytes(aStream, 1))
    return false;
  if ((flags & 0x40) != 0 && !SkipBytes(aStream, 2))
    return false;
  if ((flags & 0x80) != 0 && !SkipBytes(aStream, 4))
    return false;
  return true;
}

int tPitchItem::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion, tPitchListStreamOptionsV8 aOptions) const
{
  (void)aVersion;
  using enum tPitchListStreamOptionV8;
  // Only the trigger and curve-start bits are written. No reserved bytes follow, and the MIDI
  // origin is carried by the list option psoIsMidi, not by a flag.
  uint8_t flags = 0;
  if (GetOption(tPitchItemOption::pioAudioTriggerOpen))
    flags |= 0x01;
  if (GetOption(tPitchItemOption::pioAudioCurveStart))
    flags |= 0x02;
  int written = StreamWriteByte(aStream, flags);

  const bool int16 = aOptions.Contains(psoTimeIsInt16);
  written += WriteTime(aStream, int16, fTimeBeginRelative);
  if (aOptions.Contains(psoHasEndTime))
    written += WriteTime(aStream, int16, fTimeEndRelative);

  if (aOptions.Contains(psoIsMidi)) {
    // A tone of -1 for unvoiced stays -1 in the signed byte.
    written += StreamWriteShortInt(aStream, static_cast<int8_t>(fMidiTone));
    if (aOptions.Contains(psoHasAccentuation))
      written += StreamWriteShortInt(aStream, fAccentuation);
  } else {
    if (aOptions.Contains(psoCompactFreq))
      written += StreamWriteWord(aStream, FrequencyToCompact(fFrequency));
    else
      written += StreamWriteSingle(aStream, fFrequency);
    if (aOptions.Contains(psoHasConfidence))
      written += StreamWriteShortInt(aStream, ToShortIntClamped(fConfidence * 100.0));
    if (aOptions.Contains(psoHasPowerDB))
      written += StreamWriteShortInt(aStream, ToShortIntClamped(fVolumeDB));
  }
  return written;
}

// ---- tListOfPitch ----

tListOfPitch::~tListOfPitch()
{
  // Going through Clear means a list of references forgets its items instead of deleting them.
  Clear();
}

void tListOfPitch::Add(std::unique_ptr<tPitchItem> aItem)
{
  kvAssert(fOwnsItems, QStringLiteral("tListOfPitch.Add: the list does not own its items"));
  fItems.push_back(std::move(aItem));
}

void tListOfPitch::AddReference(tPitchItem& aItem)
{
  kvAssert(!fOwnsItems, QStringLiteral("tListOfPitch.AddReference: the list owns its items"));
  // The raw pointer is held in a unique_ptr only for storage; Clear releases it without deleting
  // it.
  fItems.emplace_back(&aItem);
}

void tListOfPitch::Clear()
{
  // Releasing each pointer before clear() leaves the items alive for the list that owns them.
  if (!fOwnsItems)
    for (auto& item : fItems)
      static_cast<void>(item.release());
  fItems.clear();
  fCalculatedCount = 0;
}

bool tListOfPitch::GetIsMidiOnly() const
{
  // all_of over an empty list is true.
  return std::all_of(fItems.begin(), fItems.end(), [](const std::unique_ptr<tPitchItem>& aItem) {
    return aItem->GetOption(tPitchItemOption::pioIsMIDI);
  });
}

int tListOfPitch::GetTimeSpan() const
{
  if (fItems.size() < 2)
    return 0;
  // Uses list order, not the earliest and latest start, so the items are expected in time order.
  return fItems.back()->TimeBegin() - fItems.front()->TimeBegin();
}

bool tListOfPitch::GetTimeSupportsInt16() const
{
  // Every item is written under the list's one option, so every item must fit, not only the
  // last one.
  return std::all_of(fItems.begin(), fItems.end(), [](const std::unique_ptr<tPitchItem>& aItem) {
    return FitsInt16(aItem->TimeBeginRelative(), aItem->TimeEndRelative());
  });
}

// ---- tClap ----

tClap::tClap() : tClap(0, 0, -1, 0, tAnswerInputMethod::aipNotSet) {}

tClap::tClap(int aTimeOffset, int aTicksOffset, int aNotationNoteIndex, int8_t aAccentuation,
             tAnswerInputMethod aInputType)
{
  fTimeOffset = aTimeOffset;
  fTicksOffset = aTicksOffset;
  NotationNoteIndex = aNotationNoteIndex;
  fAccentuation = aAccentuation;
  fInputType = aInputType;
}

void tClap::CalculateTics(int aRecordedTempo)
{
  // The end ticks are computed even when there is no end, that is when fEndTimeOffset is still -1.
  fTicksOffset = MsToTicks(fTimeOffset, aRecordedTempo);
  fEndTicksOffset = MsToTicks(fEndTimeOffset, aRecordedTempo);
}

void tClap::SetEndOffset(int aEndTime, int aRecordedTempo)
{
  fEndTimeOffset = aEndTime;
  // With a tempo of 0 or less, fEndTicksOffset keeps its previous value.
  if (aRecordedTempo > 0)
    fEndTicksOffset = MsToTicks(aEndTime, aRecordedTempo);
}

void tClap::SetEvaluation(int aNoteIndex, tQuestionRelation aStartPointEvaluation,
                          tQuestionRelation aEndPointEvaluation)
{
  fEvaluationNoteIndex = aNoteIndex;
  fStartPointEvaluation = aStartPointEvaluation;
  fEndPointEvaluation = aEndPointEvaluation;
}

bool tClap::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, tClapListStreamOptions aOptions)
{
  (void)aVersion;
  using enum tClapListStreamOption;
  // The record is laid out as start time, optional end time, one evaluation byte, then an optional
  // input type, accentuation and evaluation note index, each in that order when its option is set.
  const bool int16 = aOptions.Contains(csoTimeIsInt16);
  if (!ReadTime(aStream, int16, fTimeOffset))
    return false;
  if (aOptions.Contains(csoHasEndTime) && !ReadTime(aStream, int16, fEndTimeOffset))
    return false;
  uint8_t evaluation = 0;
  if (!StreamReadByte(aStream, evaluation))
    return false;
  // The low nibble holds the start evaluation and the high nibble the end evaluation.
  fStartPointEvaluation = tNote::NoteEvalToQuestRelation(tNoteRecords::NoteEvaluationFromV8(evaluation & 0x0F));
  fEndPointEvaluation = tNote::NoteEvalToQuestRelation(tNoteRecords::NoteEvaluationFromV8(evaluation >> 4));
  if (aOptions.Contains(csoHasInputTypeIndividual)) {
    uint8_t inputType = 0;
    if (!StreamReadByte(aStream, inputType))
      return false;
    // An input-type byte outside tUserClapInputTypeV8 becomes aipNotSet instead of an invalid enum
    // value.
    fInputType = EnumInRange<tUserClapInputTypeV8>(inputType)
                     ? tListOfClaps::InputTypefromV8(EnumFromOrd<tUserClapInputTypeV8>(inputType))
                     : tAnswerInputMethod::aipNotSet;
  }
  if (aOptions.Contains(csoHasAccentuation) && !StreamReadShortInt(aStream, fAccentuation))
    return false;
  if (aOptions.Contains(csoHasEvaluationNoteIndex)) {
    int16_t noteIndex = 0;
    if (!StreamReadSmallInt(aStream, noteIndex))
      return false;
    fEvaluationNoteIndex = noteIndex;
  }
  return true;
}

int tClap::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion, tClapListStreamOptions aOptions) const
{
  (void)aVersion;
  using enum tClapListStreamOption;
  const bool int16 = aOptions.Contains(csoTimeIsInt16);
  int written = WriteTime(aStream, int16, fTimeOffset);
  if (aOptions.Contains(csoHasEndTime))
    written += WriteTime(aStream, int16, fEndTimeOffset);
  const int start = Ord(tNoteRecords::NoteEvaluationToV8(tNote::QuestRelationToNoteEval(fStartPointEvaluation)));
  const int end = Ord(tNoteRecords::NoteEvaluationToV8(tNote::QuestRelationToNoteEval(fEndPointEvaluation)));
  // Each evaluation is masked to 4 bits. For example, start 3 and end 5 give the byte 0x53.
  written += StreamWriteByte(aStream, static_cast<uint8_t>((start & 0x0F) | ((end & 0x0F) << 4)));
  if (aOptions.Contains(csoHasInputTypeIndividual))
    written += StreamWriteByte(aStream, static_cast<uint8_t>(Ord(tListOfClaps::InputTypeToV8(fInputType))));
  if (aOptions.Contains(csoHasAccentuation))
    written += StreamWriteShortInt(aStream, fAccentuation);
  return written;
}

// ---- tListOfClaps ----

bool tListOfClaps::GetHasEndTime() const
{
  // Only the first clap is checked; the rest are taken to match it.
  return !fItems.empty() && fItems.front()->NotationEndNoteIndex >= 0;
}

tAnswerInputMethod tListOfClaps::GetInputType() const
{
  if (fItems.empty())
    return tAnswerInputMethod::aipNotSet;
  const tAnswerInputMethod first = fItems.front()->InputType();
  // One differing clap is enough to report aipNotSet. A list of one clap returns that clap's
  // method.
  for (const auto& clap : fItems)
    if (clap->InputType() != first)
      return tAnswerInputMethod::aipNotSet;
  return first;
}

tAnswerInputMethods tListOfClaps::GetInputTypes() const
{
  tAnswerInputMethods result;
  for (const auto& clap : fItems)
    result.Include(clap->InputType());
  return result;
}

bool tListOfClaps::GetTimeSupportsInt16() const
{
  // Every clap is written under the list's one option, so every clap must fit.
  return std::all_of(fItems.begin(), fItems.end(), [](const std::unique_ptr<tClap>& aClap) {
    return FitsInt16(aClap->TimeOffset(), aClap->EndTimeOffset());
  });
}

tUserClapInputTypeV8 tListOfClaps::InputTypeToV8(tAnswerInputMethod aClapInputType)
{
  using enum tAnswerInputMethod;
  switch (aClapInputType) {
    // This mapping and InputTypefromV8 are inverses for the five known methods; anything else maps
    // to not set.
    case aipKeyboard: return tUserClapInputTypeV8::uciV8Keyboard;
    case aipMouse: return tUserClapInputTypeV8::uciV8Mouse;
    case aipTouch: return tUserClapInputTypeV8::uciV8Touch;
    case aipMidi: return tUserClapInputTypeV8::uciV8Midi;
    case aipAudio: return tUserClapInputTypeV8::uciV8Audio;
    default: return tUserClapInputTypeV8::uciV8NotSet;
  }
}

tAnswerInputMethod tListOfClaps::InputTypefromV8(tUserClapInputTypeV8 aClapInputTypeV8)
{
  using enum tUserClapInputTypeV8;
  switch (aClapInputTypeV8) {
    case uciV8Keyboard: return tAnswerInputMethod::aipKeyboard;
    case uciV8Mouse: return tAnswerInputMethod::aipMouse;
    case uciV8Touch: return tAnswerInputMethod::aipTouch;
    case uciV8Midi: return tAnswerInputMethod::aipMidi;
    case uciV8Audio: return tAnswerInputMethod::aipAudio;
    default: return tAnswerInputMethod::aipNotSet;
  }
}

// ---- tStablePitchDetect ----

tStablePitchDetect::tStablePitchDetect(int aBufferSize, int aStableBuffers)
    : tCircularObjectBuffer<tPitchItem>(aBufferSize),
      fStableBufferCount(aStableBuffers > 0 ? aStableBuffers : aBufferSize)
{
  // The ring buffer owns its items, so the oldest is freed when a full buffer takes a new one.
  SetOwnsObjects(true);
}

void tStablePitchDetect::AddPitchData(const tArrayOfPitchData& aPitchList)
{
  for (const tPitchData& sample : aPitchList)
    Add(std::make_unique<tPitchItem>(sample, -1));
}

void tStablePitchDetect::AddPitchData(const tListOfPitch& aPitchList)
{
  // The items are copied, because the caller's list keeps ownership of its own.
  for (int i = 0; i < aPitchList.Count(); ++i)
    Add(aPitchList[i].Copy());
}

bool tStablePitchDetect::AddIsStable(const tListOfPitch& aPitchList)
{
  AddPitchData(aPitchList);
  return IsStablePitch();
}

bool tStablePitchDetect::IsStablePitch() const
{
  const int count = Count();
  // A stability verdict needs the full window of newest items. Until that many have arrived the
  // answer is false.
  if (count < fStableBufferCount || fStableBufferCount <= 0)
    return false;
  double highest = 0;
  // 20000 starts above any expected pitch, so the first voiced item sets the lowest value.
  double lowest = 20000;
  for (int i = count - fStableBufferCount; i < count; ++i) {
    const tPitchItem& item = *Items(i);
    // A single unvoiced item in the window makes the pitch unstable.
    if (!item.IsVoiced())
      return false;
    highest = std::max<double>(highest, item.Frequency());
    lowest = std::min<double>(lowest, item.Frequency());
  }
  // Within 10 %: for 440 and 480 Hz, 440 * 1.1 = 484 > 480, so the pitch is stable; for 440 and
  // 490 Hz it is not.
  return lowest * 1.1 > highest;
}

float tStablePitchDetect::GetImmediatePitch() const
{
  const int count = Count();
  if (count < cImmediateWindow)
    return 0;
  double sum = 0;
  double highest = 0;
  double lowest = 20000;
  int voiced = 0;
  for (int i = count - cImmediateWindow; i < count; ++i) {
    const tPitchItem& item = *Items(i);
    // Unlike IsStablePitch, unvoiced items are tolerated here; they are left out of the mean and
    // the spread.
    if (!item.IsVoiced())
      continue;
    ++voiced;
    sum += item.Frequency();
    highest = std::max<double>(highest, item.Frequency());
    lowest = std::min<double>(lowest, item.Frequency());
  }
  // For example, 6 voiced items between 200 and 215 Hz pass (220 > 215) and return their mean.
  // With only 4 voiced items the result is 0.
  if (voiced >= cImmediateMinVoiced && lowest * 1.1 > highest)
    return static_cast<float>(sum / voiced);
  return 0;
}
