// Recorded claps and pitches: their stored payloads, their links to the notes of the voice they
// answer, and where they are drawn.

#include "score/uVoiceGenericItems.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "score/uSheet.h"
#include "score/uVoices.h"
#include "theory/uKey.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace {

bool ValidNote(const tVoiceStaff& aVoice, int aIndex)
{
  return aIndex >= 0 && aIndex < aVoice.Count();
}

using enum tClapListStreamOption;
using enum tPitchListStreamOptionV8;

// Largest tick gap at which FindClapNoteIndex still links a clap to the later note.
constexpr int32_t cSixteenthTicks = 420;
// Clap length in ms used when the stream stores no end times.
constexpr int32_t cClapLengthMs = 50;
// Audio pitches that begin earlier than this, relative to the reference time, lose their open
// trigger in ProcessNewPitches.
constexpr int32_t cAudioLateStartMs = -350;

// Converts edge coordinates to an origin plus a size: left 10 and right 40 give a width of 30.
QRectF ToQRectF(const tRect& aRect)
{
  return QRectF(aRect.Left, aRect.Top, aRect.Right - aRect.Left, aRect.Bottom - aRect.Top);
}

int32_t RoundToInt(double aValue)
{
  return int32_t(std::nearbyint(aValue));
}

// The row of the bar a note of the voice stands in; -1 when the sheet has no such bar.
int RowOfNote(const tVoiceStaff& aVoice, int aNoteIndex, const tSheetParams& aSheetParams)
{
  const int32_t bar = aVoice.GetNoteBarNum(aNoteIndex);
  if (bar < 0 || bar >= aSheetParams.Bars().Count())
    return -1;
  return aSheetParams.Bars()[bar].RowIndex;
}

}  // namespace

// fRecordedTempo changes only when the read succeeds.
bool tVoiceItemRealtimeList::ReadRecordedTempo(QIODevice& aStream)
{
  int32_t tempo = 0;
  if (!StreamReadSmallIntToInt(aStream, tempo))
    return false;
  fRecordedTempo = tempo;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Claps

bool tVoiceItemClapList::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData)
{
  uint8_t optionByte = 0;
  uint16_t count = 0;
  // The stream order is: option byte, tempo, 16-bit count, then the claps.
  if (!StreamReadByte(aStream, optionByte) || !ReadRecordedTempo(aStream) || !StreamReadWord(aStream, count))
    return false;
  const auto options = tClapListStreamOptions::FromBits(optionByte);
  // These options are only flagged as unknown data; reading goes on.
  if (options.Contains(cso5) || options.Contains(cso6) || options.Contains(cso7))
    aHasUnknownData = true;
  // Times are converted at the recorded tempo: without one nothing can be placed.
  if (fRecordedTempo < 1)
    return false;
  for (int i = 0; i < count; ++i) {
    auto clap = std::make_unique<tClap>();
    if (!clap->ReadStream(aStream, aVersion, options))
      return false;
    fListOfClaps.Add(std::move(clap));
  }

  tVoiceStaff* voice = RelatedVoice();
  // Without a voice the claps are kept unlinked: no end offsets, ticks or note indexes are
  // computed, yet reading succeeds.
  if (!voice)
    return true;
  // The notes' played times must be set for the recorded tempo before claps are matched to notes
  // by time.
  voice->UpdatedPlayedPosition(fRecordedTempo);
  const bool hasEndTime = options.Contains(csoHasEndTime);
  // Missing end times are made up: each clap lasts cClapLengthMs but ends 1 ms before the next
  // clap. Claps at 1000 and 1030 ms give a first end of 1029, not 1050.
  if (!hasEndTime)
    for (int i = 0; i < fListOfClaps.Count(); ++i) {
      tClap& clap = fListOfClaps[i];
      int32_t end = clap.TimeOffset() + cClapLengthMs;
      if (i + 1 < fListOfClaps.Count() && end >= fListOfClaps[i + 1].TimeOffset())
        end = fListOfClaps[i + 1].TimeOffset() - 1;
      clap.SetEndOffset(end, -1);
    }
  for (int i = 0; i < fListOfClaps.Count(); ++i) {
    tClap& clap = fListOfClaps[i];
    // Ticks are computed first because FindClapNoteIndex compares them with note positions.
    clap.CalculateTics(fRecordedTempo);
    clap.NotationNoteIndex = FindClapNoteIndex(clap.TimeOffset(), clap.TicksOffset());
    // The end note is linked only when the stream had end times; made-up ends leave
    // NotationEndNoteIndex untouched.
    if (hasEndTime)
      SetClapEndNoteIndex(clap);
  }
  return true;
}

int tVoiceItemClapList::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const
{
  tClapListStreamOptions options;
  // Only these three options are rebuilt from the list's state when writing.
  if (fListOfClaps.GetTimeSupportsInt16())
    options.Include(csoTimeIsInt16);
  if (fListOfClaps.GetHasEndTime())
    options.Include(csoHasEndTime);
  // Each clap carries its own input type only when the list has none set.
  if (fListOfClaps.GetInputType() == tAnswerInputMethod::aipNotSet)
    options.Include(csoHasInputTypeIndividual);
  int n = StreamWriteByte(aStream, uint8_t(options.Bits()));
  n += StreamWriteSmallInt(aStream, int16_t(fRecordedTempo));
  n += StreamWriteWord(aStream, uint16_t(fListOfClaps.Count()));
  for (int i = 0; i < fListOfClaps.Count(); ++i)
    n += fListOfClaps[i].WriteStream(aStream, aVersion, options);
  return n;
}

void tVoiceItemClapList::Recalculate(const tSheetParams& aSheetParams)
{
  for (int i = 0; i < fListOfClaps.Count(); ++i)
    CalculateClap(i, aSheetParams);
}

tClap* tVoiceItemClapList::AddAndLinkClap(int32_t aTimeOffset, int8_t aAccentuation, tAnswerInputMethod aInputType)
{
  // Ticks come from the recorded tempo; the clap is linked to its nearest note before the list
  // takes ownership. The returned pointer stays valid only while the list keeps the clap.
  const int32_t ticks = MsToTicks(aTimeOffset, fRecordedTempo);
  auto clap =
      std::make_unique<tClap>(aTimeOffset, ticks, FindClapNoteIndex(aTimeOffset, ticks), aAccentuation, aInputType);
  tClap* result = clap.get();
  fListOfClaps.Add(std::move(clap));
  return result;
}

void tVoiceItemClapList::SetClapEndNoteIndex(tClap& aClap) const
{
  const tVoiceStaff* voice = RelatedVoice();
  // Starting at the clap's note, the end index moves over each following note played before the
  // clap's end: with notes at 0, 500 and 1000 ms and an end at 700, note 1. Without a voice the
  // end stays at the start note.
  int index = aClap.NotationNoteIndex;
  if (voice)
    while (index + 1 < voice->Count() && index + 1 >= 0 &&
           (*voice)[index + 1]->PlayedPositionTime() < aClap.EndTimeOffset())
      ++index;
  aClap.NotationEndNoteIndex = index;
}

int tVoiceItemClapList::FindClapNoteIndex(int32_t aTime, int32_t aTicks) const
{
  const tVoiceStaff* voice = RelatedVoice();
  if (!voice)
    return -1;
  // Finds the first note after index 0 that is played later than the clap, then picks it or the
  // note before by ticks. The earlier note wins when the later one is more than cSixteenthTicks
  // ahead, or when the earlier one is strictly nearer. For a clap at tick 900 between notes at 480
  // and 960, ahead is 60 and behind is 420, so k is chosen. Returns the last note when no note
  // follows, and -1 for an empty voice.
  for (int k = 1; k < voice->Count(); ++k) {
    if ((*voice)[k]->PlayedPositionTime() <= aTime)
      continue;
    const int32_t ahead = voice->GetNoteAbsolutePosition(k) - aTicks;
    const int32_t behind = aTicks - voice->GetNoteAbsolutePosition(k - 1);
    return (ahead > cSixteenthTicks || behind < ahead) ? k - 1 : k;
  }
  return voice->Count() - 1;
}

tClap* tVoiceItemClapList::CalculateClap(int aClapIndex, const tSheetParams& aSheetParams)
{
  if (!RelatedVoice()) {
    kvWarnInternal(QStringLiteral("tVoiceItemClapList.CalculateClap: RelatedVoice not assigned"));
    return nullptr;
  }
  if (aClapIndex == -1)
    aClapIndex = fListOfClaps.Count() - 1;
  if (aClapIndex < 0 || aClapIndex >= fListOfClaps.Count())
    return nullptr;
  tClap& clap = fListOfClaps[aClapIndex];
  // The note index is passed by reference, so computing x may relink the clap to the next note.
  clap.SetXpos(CalculateClapXPos(clap.TimeOffset(), clap.NotationNoteIndex, aSheetParams));
  tRect rect = CalculateClapRect(clap, aSheetParams);
  // The end part is computed only for a valid end note, which requires end times.
  if (ValidNote(*RelatedVoice(), clap.NotationEndNoteIndex)) {
    clap.SetXendPos(CalculateClapXPos(clap.EndTimeOffset(), clap.NotationEndNoteIndex, aSheetParams));
    CalculateClapEndRect(clap, rect, aSheetParams);
  }
  clap.SetClapRect(ToQRectF(rect));
  return &clap;
}

int32_t tVoiceItemClapList::CalculateClapXPos(int32_t aTime, int& aNoteIndex, const tSheetParams& aSheetParams) const
{
  const tVoiceStaff* voice = RelatedVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tVoiceItemClapList.CalculateClapXPos: aVoice not assigned"));
    return -1;
  }
  if (!ValidNote(*voice, aNoteIndex)) {
    kvWarnInternal(
        OSFormat("tVoiceItemClapList.CalculateClapXPos: aNoteIndex:%d Count:%d", {aNoteIndex, voice->Count()}));
    return -1;
  }
  const tNote* note = (*voice)[aNoteIndex];
  // x spreads the note's width over its duration: a width of 100, a duration of 500, and a clap
  // 250 after the note's time give 50 right of the note.
  const int32_t diff = aTime - note->PlayedPositionTime();
  const bool barFollows = note->LastIn() == tLastIn::liBar;
  int32_t width = note->Width();
  // A note that ends its bar also takes the bar's right margin, but only for times at or after the
  // note.
  if (barFollows && diff >= 0)
    width += aSheetParams.BarMarginRight();
  // A note without a played length has no time to spread its width over.
  const double duration = note->GetDurationAtTempo(fRecordedTempo);
  const float ratio = duration > 0 ? float(double(width) / duration) : 0.0f;
  int32_t x = RoundToInt(double(diff) * double(ratio));
  // Past the note and its margin, the clap belongs to the next note: aNoteIndex is advanced for
  // the caller and x becomes relative to that note. The last note never hands over.
  if (barFollows && x > note->Width() + aSheetParams.BarMarginRight() && aNoteIndex != voice->Count() - 1) {
    ++aNoteIndex;
    x -= width;
  }
  return x + (*voice)[aNoteIndex]->XPos();
}

tRect tVoiceItemClapList::CalculateClapRect(const tClap& aClap, const tSheetParams& aSheetParams) const
{
  const tVoiceStaff* voice = RelatedVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tVoiceItemClapList.CalculateClapRect: RelatedVoice not assigned"));
    return tRect{};
  }
  tRect rect;
  // The box spans 30 scaled units on each side of the clap's x, plus 1, and 100 scaled units down
  // from the larger of the note's bottom and its stave's bottom. Without a valid note, Top keeps
  // tRect's default.
  rect.Left = aClap.Xpos() - aSheetParams.GetScaled(30) - 1;
  rect.Right = aClap.Xpos() + aSheetParams.GetScaled(30) + 1;
  if (ValidNote(*voice, aClap.NotationNoteIndex)) {
    const tNote* note = (*voice)[aClap.NotationNoteIndex];
    rect.Top =
        std::max(note->NoteRectBottom(),
                 aSheetParams.GetStaveRectOfNote(note, QStringLiteral("tVoiceItemClapList.CalculateClapRect")).Bottom);
  }
  rect.Bottom = rect.Top + aSheetParams.GetScaled(100);
  return rect;
}

void tVoiceItemClapList::CalculateClapEndRect(tClap& aClap, tRect& aRect, const tSheetParams& aSheetParams) const
{
  const tVoiceStaff* voice = RelatedVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tVoiceItemClapList.CalculateClapEndRect: RelatedVoice not assigned"));
    return;
  }
  const int startIndex = aClap.NotationNoteIndex;
  const int endIndex = aClap.NotationEndNoteIndex;
  if (!ValidNote(*voice, startIndex) || !ValidNote(*voice, endIndex))
    return;
  const int startRow = RowOfNote(*voice, startIndex, aSheetParams);
  const int endRow = RowOfNote(*voice, endIndex, aSheetParams);
  // Start and end on the same row, including two rows of -1: the main box stretches to the end x
  // and the second box is cleared.
  if (startRow == endRow) {
    aRect.Right = aClap.XendPos() + 1;
    aClap.SetClapEndRect(QRectF());
    return;
  }
  const QString caller = QStringLiteral("tVoiceItemClapList.CalculateClapEndRect");
  const tNote* startNote = (*voice)[startIndex];
  const tNote* endNote = (*voice)[endIndex];
  // Across rows, the first box runs to the start stave's right edge, and a second box, from the
  // end stave's first bar to the end x, sits under the end note.
  aRect.Right = aSheetParams.GetStaveRectOfNote(startNote, caller).Right;
  const tRect endStave = aSheetParams.GetStaveRectOfNote(endNote, caller);
  tRect endRect;
  endRect.Left = endStave.Left + aSheetParams.FirstBarLeft;
  endRect.Top = std::max(endNote->NoteRectBottom(), endStave.Bottom);
  endRect.Right = aClap.XendPos() + 1;
  endRect.Bottom = endRect.Top + aSheetParams.GetScaled(100);
  aClap.SetClapEndRect(ToQRectF(endRect));
}

// ---------------------------------------------------------------------------------------------
// Pitches

bool tVoiceItemPitchList::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData)
{
  uint8_t optionByte = 0;
  float concertPitch = 0;
  // The stream order is: option byte, tempo, concert pitch, an optional extra value, 32-bit count,
  // then the items.
  if (!StreamReadByte(aStream, optionByte) || !ReadRecordedTempo(aStream) || !StreamReadSingle(aStream, concertPitch))
    return false;
  const auto options = tPitchListStreamOptionsV8::FromBits(optionByte);
  // This option carries one 32-bit value, which is read and dropped.
  if (options.Contains(psoUnusedCardinal)) {
    uint32_t skipped = 0;
    if (!StreamReadCardinal(aStream, skipped))
      return false;
    aHasUnknownData = true;
  }
  int32_t count = 0;
  if (!StreamReadInteger(aStream, count))
    return false;
  if (fRecordedTempo < 1)
    return false;
  for (int32_t i = 0; i < count; ++i) {
    auto item = std::make_unique<tPitchItem>(0, int8_t(0), 0, 0);
    if (!item->ReadStream(aStream, aVersion, options, aHasUnknownData))
      return false;
    fListOfPitch.Add(std::move(item));
  }

  // Values are derived with the concert pitch read from the stream.
  for (int i = 0; i < fListOfPitch.Count(); ++i)
    fListOfPitch[i].CalculateValues(concertPitch);
  // Without a voice the pitches are kept unlinked to notes.
  if (tVoiceStaff* voice = RelatedVoice()) {
    voice->UpdatedPlayedPosition(fRecordedTempo);
    UpdatePitchNoteIndices(0, fListOfPitch);
  }
  return true;
}

int tVoiceItemPitchList::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const
{
  tPitchListStreamOptionsV8 options;
  if (fListOfPitch.GetTimeSupportsInt16())
    options.Include(psoTimeIsInt16);
  // MIDI-only lists store end times; other lists use the compact frequency form.
  if (fListOfPitch.GetIsMidiOnly()) {
    options.Include(psoIsMidi);
    options.Include(psoHasEndTime);
  } else
    options.Include(psoCompactFreq);
  int n = StreamWriteByte(aStream, uint8_t(options.Bits()));
  n += StreamWriteSmallInt(aStream, int16_t(fRecordedTempo));
  n += StreamWriteSingle(aStream, 440.0f);
  n += StreamWriteInteger(aStream, fListOfPitch.Count());
  for (int i = 0; i < fListOfPitch.Count(); ++i)
    n += fListOfPitch[i].WriteStream(aStream, aVersion, options);
  return n;
}

void tVoiceItemPitchList::ProcessNewPitches(int32_t aReferenceTimestamp, tListOfPitch* aPitchList)
{
  const bool own = aPitchList == nullptr;
  tListOfPitch& list = own ? fListOfPitch : *aPitchList;
  // With no list given, the own list is processed from CalculatedCount on, capped at Count, so
  // only pitches added since the last call are touched, and the count is advanced at the end. A
  // passed list is processed whole.
  int first = 0;
  if (own && list.CalculatedCount() >= 1)
    first = std::min(list.CalculatedCount(), list.Count());
  // The item before the first new one decides whether the first new item starts a curve.
  const tPitchItem* previous = first > 0 ? &list[first - 1] : nullptr;
  for (int i = first; i < list.Count(); ++i) {
    tPitchItem& item = list[i];
    // A pitch without audio data counts as MIDI.
    const bool midi = item.Audio.empty();
    item.SetOption(tPitchItemOption::pioIsMIDI, midi);
    // A begin of 10500 with a reference of 10000 becomes 500.
    item.SetTimeBeginRelative(item.TimeBegin() - aReferenceTimestamp);
    if (midi)
      item.SetTimeEndRelative(item.TimeEnd() - aReferenceTimestamp);
    else {
      // An audio pitch starting more than 350 before the reference has its trigger closed.
      if (item.TimeBeginRelative() < cAudioLateStartMs)
        item.SetOption(tPitchItemOption::pioAudioTriggerOpen, false);
      const bool open = item.GetOption(tPitchItemOption::pioAudioTriggerOpen);
      const bool previousOpen = previous && previous->GetOption(tPitchItemOption::pioAudioTriggerOpen);
      // A curve starts where the trigger opens: open on this pitch but not on the previous one.
      item.SetOption(tPitchItemOption::pioAudioCurveStart, open && !previousOpen);
    }
    previous = &item;
  }
  UpdatePitchNoteIndices(first, list);
  if (own)
    list.SetCalculatedCount(list.Count());
}

void tVoiceItemPitchList::UpdatePitchNoteIndices(int aFirstIndex, tListOfPitch& aPitchList) const
{
  // The search starts at note 0 and only moves forward across pitches, so pitches must be in time
  // order.
  int noteIndex = 0;
  for (int i = std::max(aFirstIndex, 0); i < aPitchList.Count(); ++i) {
    tPitchItem& item = aPitchList[i];
    const bool midi = item.GetOption(tPitchItemOption::pioIsMIDI);
    // Audio pitches may move on to the next note when it is nearer; MIDI pitches take the last
    // note begun before their start, then an end note from their end time.
    IncrementPitchCurveNoteIndex(noteIndex, item.TimeBeginRelative(), item.TimeEndRelative(), !midi);
    item.SetBeginNoteIndex(noteIndex);
    if (midi) {
      IncrementPitchCurveNoteIndex(noteIndex, item.TimeEndRelative(), 0, false);
      item.SetEndNoteIndex(noteIndex);
    }
  }
}

void tVoiceItemPitchList::IncrementPitchCurveNoteIndex(int& aNoteIndex, int32_t aTime, int32_t aTimeEnd,
                                                       bool aCheckNearest) const
{
  const tVoiceStaff* voice = RelatedVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tVoiceItemPitchList.IncrementPitchCurveNoteIndex: RelatedVoice not assigned"));
    return;
  }
  // Advances to the last note played before aTime; the index never moves back.
  while (aNoteIndex + 1 < voice->Count() && (*voice)[aNoteIndex + 1]->PlayedPositionTime() < aTime)
    ++aNoteIndex;
  if (aCheckNearest && aNoteIndex + 1 < voice->Count()) {
    const tNote* next = (*voice)[aNoteIndex + 1];
    // The next note is taken when it is not a rest and the pitch lasts longer after its start than
    // before it: a pitch from 900 to 1400 with the next note at 1000 gives 100 < 400, so the next
    // note.
    if (!next->IsRest() && next->PlayedPositionTime() - aTime < aTimeEnd - next->PlayedPositionTime())
      ++aNoteIndex;
  }
}

bool tVoiceItemPitchList::IsNoteLastOnLine(const tSheetParams& aSheetParams, int aNoteIndex) const
{
  const tVoiceStaff* voice = RelatedVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tVoiceItemPitchList.IsNoteLastOnLine: RelatedVoice not assigned"));
    return false;
  }
  if (aNoteIndex == voice->Count() - 1)
    return true;
  if (!ValidNote(*voice, aNoteIndex))
    return false;
  const int32_t bar = voice->GetNoteBarNum(aNoteIndex);
  const tStaffBars& bars = aSheetParams.Bars();
  // Otherwise a note ends its line only when the next bar lies on a later row and the note is last
  // in its bar; a bar out of range gives false.
  if (bar < 0 || bar >= bars.Count() - 1 || bars[bar + 1].RowIndex <= bars[bar].RowIndex)
    return false;
  return (*voice)[aNoteIndex]->LastIn() == tLastIn::liBar;
}

int32_t tVoiceItemPitchList::CalculatePitchItemX(int32_t aPitchTimeOffset, const tSheetParams& aSheetParam,
                                                 int aNoteIndex) const
{
  const tVoiceStaff* voice = RelatedVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tVoiceItemPitchList.CalculatePitchItemX: RelatedVoice not assigned"));
    return 0;
  }
  if (!ValidNote(*voice, aNoteIndex))
    return 0;
  const tNote* note = (*voice)[aNoteIndex];
  const int32_t x0 = note->XPos();
  const int32_t t0 = note->PlayedPositionTime();
  if (t0 < 0)
    kvWarnInternal(
        QStringLiteral("tVoiceListPitch.CalculatePitchItemX: PlayedPositions of QuestionVoice are not calculated"));
  int32_t x1 = 0;
  double duration = 0;
  // x is interpolated from this note's x to the next note's x over the time between them; for a
  // note ending its line, to its bar's right edge over the note's duration. From x 100 to 200 over
  // times 1000 to 1500, a pitch at 1250 gives 150.
  if (aNoteIndex == voice->Count() - 1 || IsNoteLastOnLine(aSheetParam, aNoteIndex)) {
    const int32_t bar = voice->GetNoteBarNum(aNoteIndex);
    if (bar >= 0 && bar < aSheetParam.Bars().Count())
      x1 = aSheetParam.Bars()[bar].BarRect().Right;
    duration = note->GetDurationAtTempo(fRecordedTempo);
  } else {
    const tNote* next = (*voice)[aNoteIndex + 1];
    x1 = next->XPos();
    duration = double(next->PlayedPositionTime()) - t0;
  }
  // The negated test also rejects a NaN duration.
  if (!(duration > 0)) {
    kvWarnInternal(OSFormat("tVoiceListPitch.CalculatePitchItemX: lNoteDuration:%f", {duration}));
    return 0;
  }
  return x0 + RoundToInt(double(x1 - x0) * double(aPitchTimeOffset - t0) / duration);
}

int32_t tVoiceItemPitchList::CalculatePitchItemY(const tPitchItem& aPitchItem, const tSheetParams& aSheetParam,
                                                 int aNoteIndex) const
{
  const tVoiceStaff* voice = RelatedVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tVoiceItemPitchList.CalculatePitchItemY: RelatedVoice not assigned"));
    return 0;
  }
  if (!ValidNote(*voice, aNoteIndex))
    return 0;
  const tNote* note = (*voice)[aNoteIndex];
  // Without a MIDI tone the pitch is drawn at the note's own height.
  if (aPitchItem.MidiTone() < 1)
    return note->YPos();

  int used = aNoteIndex;
  // For a rest, the following note, and failing that the preceding one, is used when it is not a
  // rest and stands on the same row.
  if (note->IsRest()) {
    const int row = RowOfNote(*voice, aNoteIndex, aSheetParam);
    auto usable = [&](int aIndex) {
      return ValidNote(*voice, aIndex) && !(*voice)[aIndex]->IsRest() && RowOfNote(*voice, aIndex, aSheetParam) == row;
    };
    if (usable(aNoteIndex + 1))
      used = aNoteIndex + 1;
    else if (usable(aNoteIndex - 1))
      used = aNoteIndex - 1;
  }
  const tNote* reference = (*voice)[used];
  const int32_t lineHeight = aSheetParam.LineHeight();

  if (reference->IsRest()) {
    // No note to relate to: the pitch is drawn at its own tone on the stave, spelled by the key.
    const tSystem& staves = aSheetParam.Staves();
    if (!staves.ValidIndex(voice->StaffDestStave())) {
      kvWarnInternal(OSFormat("tVoiceItemPitchList.CalculatePitchItemY: StaffDestStave:%d Count:%d",
                              {voice->StaffDestStave(), staves.Count()}));
      return reference->YPos();
    }
    const tStave& stave = *staves[voice->StaffDestStave()];
    const int tone = aPitchItem.MidiTone();
    // The key may shift the tone to its preferred spelling before the stave gives its y.
    const int notationTone = tone + (voice->Key() ? voice->Key()->GetPreferredAccidental(tone) : 0);
    const int row = RowOfNote(*voice, used, aSheetParam);
    const int32_t rowTop = row >= 0 && row < int(stave.RowRects.size()) ? stave.RowRects[size_t(row)].Top : 0;
    // Intonation is subtracted in proportion to the line height: an intonation of 100 with a line
    // height of 24 gives 100 × 7 / 2400 × 24 = 7.
    return stave.CalculateNoteY(notationTone) + rowTop -
           RoundToInt(double(aPitchItem.Intonation()) * 7.0 / 2400.0 * lineHeight);
  }

  // The semitone difference to the reference note sets the offset. When octave-independent, it is
  // folded into -6..5: 14 gives 2, -1 stays -1, and 6 gives -6.
  int d = aPitchItem.MidiTone() - reference->Tone();
  if (fOctaveIndependent)
    d = ((d + 66) % 12 + 12) % 12 - 6;
  // A difference of 2 with an intonation of 0 and a line height of 24 gives 2 × 7 / 24 × 24 = 14,
  // subtracted from the reference y.
  const float offset = float((double(d) + aPitchItem.Intonation() / 100.0) * 7.0 / 24.0 * lineHeight);
  return reference->YPos() - RoundToInt(offset);
}
