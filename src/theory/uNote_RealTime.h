#pragma once
// Real-time answer items: the pitches sung or played into the microphone or on a MIDI
// keyboard (tPitchItem, tListOfPitch), the taps of a clapped or tapped rhythm (tClap,
// tListOfClaps), their stream records, and the detector that tells when a sung pitch has
// settled (tStablePitchDetect).

#include "foundation/uBaseUtils.h"
#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "theory/uExSetupDataV8.h"
#include "theory/uNote.h"

#include <QRectF>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

enum class tPitchItemOption : uint8_t {
  pioAudioTriggerOpen,  // the audio trigger was open: the item is voiced
  pioIsMIDI,            // the item came from MIDI input
  pioAudioCurveStart    // the item starts a new segment of the drawn pitch curve
};
KV_ENUM_LAST(tPitchItemOption, pioAudioCurveStart)

// Options of a stored pitch list (one byte; every item is read and written under them).
enum class tPitchListStreamOptionV8 : uint8_t {
  psoIsMidi,
  psoTimeIsInt16,
  psoCompactFreq,
  psoHasConfidence,
  psoHasPowerDB,
  psoHasEndTime,
  psoHasAccentuation,
  psoUnusedCardinal
};
KV_ENUM_LAST(tPitchListStreamOptionV8, psoUnusedCardinal)
using tPitchListStreamOptionsV8 = tSet<tPitchListStreamOptionV8>;

// Options of a stored clap list (one byte).
enum class tClapListStreamOption : uint8_t {
  csoTimeIsInt16,
  csoHasEndTime,
  csoHasInputTypeIndividual,
  csoHasAccentuation,
  csoHasEvaluationNoteIndex,
  cso5,
  cso6,
  cso7
};
KV_ENUM_LAST(tClapListStreamOption, cso7)
using tClapListStreamOptions = tSet<tClapListStreamOption>;

// The stored compact form of a frequency: Round(log2(frequency) * 4000), 0 for none.
uint16_t FrequencyToCompact(float aFrequency);
// The frequency of a compact value; 0 for 0.
float CompactToFrequency(uint16_t aValue);

class tPitchItem
{
public:
  // A MIDI-style item: tones below 1 are stored as -1; the end is begin + duration when the
  // duration is above 0, else 0 (not known); voiced exactly when the tone is above 0.
  tPitchItem(int aTone, int8_t aAccentuation, int aTimeBegin, int aDuration);
  // An item from one pitch-detector sample (the audio block is shared).
  tPitchItem(const tPitchData& aPitchData, int aDuration);

  // Same tone, accentuation, start and duration, then frequency, level, confidence,
  // intonation, options and audio block (not the note indexes and relative times).
  std::unique_ptr<tPitchItem> Copy() const;

  // Unless the item came from MIDI: tone and intonation from the frequency; then the absolute
  // times from the relative ones (called for every item after a list is read).
  void CalculateValues(float aConcertPitch);

  int MidiTone() const { return fMidiTone; }
  float Frequency() const { return fFrequency; }
  float VolumeDB() const { return fVolumeDB; }
  float Confidence() const { return fConfidence; }
  int Intonation() const { return fIntonation; }
  int TimeBegin() const { return fTimeBegin; }
  void SetTimeBegin(int aValue) { fTimeBegin = aValue; }
  int TimeEnd() const { return fTimeEnd; }
  void SetTimeEnd(int aValue) { fTimeEnd = aValue; }
  int8_t Accentuation() const { return fAccentuation; }
  void SetAccentuation(int8_t aValue) { fAccentuation = aValue; }
  int TimeBeginRelative() const { return fTimeBeginRelative; }
  void SetTimeBeginRelative(int aValue) { fTimeBeginRelative = aValue; }
  int TimeEndRelative() const { return fTimeEndRelative; }
  void SetTimeEndRelative(int aValue) { fTimeEndRelative = aValue; }
  int BeginNoteIndex() const { return fBeginNoteVoiceIndex; }
  void SetBeginNoteIndex(int aValue) { fBeginNoteVoiceIndex = aValue; }
  int EndNoteIndex() const { return fEndNoteVoiceIndex; }
  void SetEndNoteIndex(int aValue) { fEndNoteVoiceIndex = aValue; }
  int Duration() const { return fTimeEnd - fTimeBegin; }
  void SetDuration(int aValue) { fTimeEnd = fTimeBegin + aValue; }
  // Accentuation when it is 7 or more, else 100.
  int Velocity() const { return fAccentuation >= 7 ? fAccentuation : 100; }

  // Option bits 0..7; higher indexes read false and are not set.
  bool GetOption(int aIndex) const;
  void SetOption(int aIndex, bool aValue);
  bool GetOption(tPitchItemOption aOption) const { return GetOption(Ord(aOption)); }
  void SetOption(tPitchItemOption aOption, bool aValue) { SetOption(Ord(aOption), aValue); }
  // Voiced: the trigger was open and the tone is above 0.
  bool IsVoiced() const;

  // The samples the pitch was detected on (not stored).
  std::vector<float> Audio;

  // The item record under the list's options; false on a short read.
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, tPitchListStreamOptionsV8 aOptions,
                                bool& aHasUnknownData);
  // The bytes written.
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion, tPitchListStreamOptionsV8 aOptions) const;

private:
  int32_t fMidiTone = -1;
  int32_t fTimeBegin = 0;
  int32_t fTimeEnd = 0;
  int8_t fAccentuation = 0;
  float fFrequency = 0;
  float fVolumeDB = 0;
  float fConfidence = 0;
  int32_t fIntonation = 0;
  int32_t fBeginNoteVoiceIndex = -1;
  int32_t fEndNoteVoiceIndex = -1;
  int32_t fTimeBeginRelative = 0;
  int32_t fTimeEndRelative = 0;
  uint8_t fPitchItemOptions = 0;
};

// A list of pitch items; it owns them unless it is made as a list of references to items that
// another list owns (then Clear and the destructor only forget them).
class tListOfPitch
{
public:
  tListOfPitch() = default;
  explicit tListOfPitch(bool aOwnsItems) : fOwnsItems(aOwnsItems) {}
  ~tListOfPitch();
  tListOfPitch(const tListOfPitch&) = delete;
  tListOfPitch& operator=(const tListOfPitch&) = delete;

  bool OwnsItems() const { return fOwnsItems; }
  int Count() const { return static_cast<int>(fItems.size()); }
  tPitchItem& operator[](int aIndex) const { return *fItems[static_cast<size_t>(aIndex)]; }
  tPitchItem& Items(int aIndex) const { return (*this)[aIndex]; }
  // Into an owning list.
  void Add(std::unique_ptr<tPitchItem> aItem);
  // Into a list of references; the item stays its owner's.
  void AddReference(tPitchItem& aItem);
  // Frees (or forgets) every item and sets CalculatedCount to 0.
  void Clear();

  // How many items the evaluation has already processed.
  int CalculatedCount() const { return fCalculatedCount; }
  void SetCalculatedCount(int aValue) { fCalculatedCount = aValue; }

  // Every item came from MIDI (true for an empty list).
  bool GetIsMidiOnly() const;
  // Start of the last item minus start of the first; 0 with fewer than 2 items.
  int GetTimeSpan() const;
  // The relative times of every item fit the 16-bit stored form.
  bool GetTimeSupportsInt16() const;

private:
  std::vector<std::unique_ptr<tPitchItem>> fItems;
  int fCalculatedCount = 0;
  bool fOwnsItems = true;
};

class tClap
{
public:
  // No start values: notation index -1, accentuation 0, input aipNotSet.
  tClap();
  tClap(int aTimeOffset, int aTicksOffset, int aNotationNoteIndex, int8_t aAccentuation, tAnswerInputMethod aInputType);

  // Ticks of the start and end at the recorded tempo (also when there is no end).
  void CalculateTics(int aRecordedTempo);
  // The end time; with a tempo above 0 also the end ticks.
  void SetEndOffset(int aEndTime, int aRecordedTempo);
  void SetEvaluation(int aNoteIndex, tQuestionRelation aStartPointEvaluation, tQuestionRelation aEndPointEvaluation);

  int TimeOffset() const { return fTimeOffset; }
  int EndTimeOffset() const { return fEndTimeOffset; }
  int TicksOffset() const { return fTicksOffset; }
  int EndTicksOffset() const { return fEndTicksOffset; }
  tAnswerInputMethod InputType() const { return fInputType; }
  int EvaluationNoteIndex() const { return fEvaluationNoteIndex; }
  tQuestionRelation StartPointEvaluation() const { return fStartPointEvaluation; }
  tQuestionRelation EndPointEvaluation() const { return fEndPointEvaluation; }
  void SetEndPointEvaluation(tQuestionRelation aValue) { fEndPointEvaluation = aValue; }
  int8_t Accentuation() const { return fAccentuation; }
  void SetAccentuation(int8_t aValue) { fAccentuation = aValue; }
  int Xpos() const { return fXpos; }
  void SetXpos(int aValue) { fXpos = aValue; }
  int XendPos() const { return fXendPos; }
  void SetXendPos(int aValue) { fXendPos = aValue; }
  const QRectF& ClapRect() const { return fClapRect; }
  void SetClapRect(const QRectF& aValue) { fClapRect = aValue; }
  const QRectF& ClapEndRect() const { return fClapEndRect; }
  void SetClapEndRect(const QRectF& aValue) { fClapEndRect = aValue; }
  // Accentuation when it is 7 or more, else 100.
  int Velocity() const { return fAccentuation >= 7 ? fAccentuation : 100; }

  // The notes of the related voice at which the tap starts and ends, -1 none.
  int NotationNoteIndex = -1;
  int NotationEndNoteIndex = -1;

  // The clap record under the list's options; false on a short read.
  [[nodiscard]] bool ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, tClapListStreamOptions aOptions);
  int WriteStream(QIODevice& aStream, tVoiceListVersion aVersion, tClapListStreamOptions aOptions) const;

private:
  int32_t fTimeOffset = 0;
  int32_t fEndTimeOffset = -1;
  int32_t fTicksOffset = 0;
  int32_t fEndTicksOffset = -1;
  int8_t fAccentuation = 0;
  tAnswerInputMethod fInputType = tAnswerInputMethod::aipNotSet;
  int32_t fEvaluationNoteIndex = -1;
  tQuestionRelation fStartPointEvaluation = tQuestionRelation::qrNotSelected;
  tQuestionRelation fEndPointEvaluation = tQuestionRelation::qrNotSelected;
  int32_t fXpos = 0;
  int32_t fXendPos = 0;
  QRectF fClapRect;
  QRectF fClapEndRect;
};

// An owning list of claps.
class tListOfClaps
{
public:
  int Count() const { return static_cast<int>(fItems.size()); }
  tClap& operator[](int aIndex) const { return *fItems[static_cast<size_t>(aIndex)]; }
  tClap& Items(int aIndex) const { return (*this)[aIndex]; }
  void Add(std::unique_ptr<tClap> aClap) { fItems.push_back(std::move(aClap)); }
  void Clear() { fItems.clear(); }

  // Not empty and the first clap has an end note index of 0 or more.
  bool GetHasEndTime() const;
  // The input method all claps share; aipNotSet when they differ or the list is empty.
  tAnswerInputMethod GetInputType() const;
  tAnswerInputMethods GetInputTypes() const;
  // The times of every clap fit the 16-bit stored form.
  bool GetTimeSupportsInt16() const;

  static tUserClapInputTypeV8 InputTypeToV8(tAnswerInputMethod aClapInputType);
  static tAnswerInputMethod InputTypefromV8(tUserClapInputTypeV8 aClapInputTypeV8);

private:
  std::vector<std::unique_ptr<tClap>> fItems;
};

// Watches the newest detected pitches and tells when the sung pitch has settled. A ring buffer
// of pitch items that owns them: the oldest is freed when a new one arrives at a full buffer.
class tStablePitchDetect : public tCircularObjectBuffer<tPitchItem>
{
public:
  // aStableBuffers newest items must agree; 0 or less means the whole buffer.
  tStablePitchDetect(int aBufferSize, int aStableBuffers);

  using tCircularObjectBuffer<tPitchItem>::Add;
  void Add(std::unique_ptr<tPitchItem> aItem) { Add(aItem.release()); }
  int StableBufferCount() const { return fStableBufferCount; }

  // One new item per detector sample (no end time).
  void AddPitchData(const tArrayOfPitchData& aPitchList);
  // A copy of each item of the list.
  void AddPitchData(const tListOfPitch& aPitchList);
  bool AddIsStable(const tListOfPitch& aPitchList);

  // The newest stable-count items are voiced and within 10 % of each other.
  bool IsStablePitch() const;
  // A quick estimate while singing starts: the mean frequency of the voiced items among the
  // newest 8 when at least 5 are voiced and they agree within 10 %; else 0.
  float GetImmediatePitch() const;

private:
  int fStableBufferCount;
};
