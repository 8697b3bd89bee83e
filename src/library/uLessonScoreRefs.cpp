/*
 * Keeps a lesson's references to library scores: for each, a score ID, which voices accompany,
 * which are evaluated, and the passage between a start and an end position. tLessonScoreRefList
 * owns such references. Positions read from a record hold a stored beat step until a score is
 * attached, and the position getters turn that step into a position in the bar on first use.
 * Unless the config allows several evaluated voices, CheckNonMultiVoiceEvaluation trims the
 * evaluated flags to one. References are stored as little-endian fixed-size records in a V6 and a
 * V7 form, behind a count in the list. After loading, PopulateScores attaches scores and drops
 * references whose score is not in the library.
 */
#include "library/uLessonScoreRefs.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "theory/uExSetupDataV6.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

// Each of these functions groups the lesson versions that share one record form.
bool IsV6(tLessonVersion aVersion)
{
  using enum tLessonVersion;
  return aVersion == lv60 || aVersion == lv61 || aVersion == lv63;
}

bool IsV7(tLessonVersion aVersion)
{
  using enum tLessonVersion;
  return aVersion == lv70 || aVersion == lv71 || aVersion == lv72;
}

// Throws if the stream ends before aSize bytes, so a cut file never yields a partly filled record.
QByteArray ReadRecord(QIODevice& aStream, int aSize)
{
  QByteArray record = aStream.read(aSize);
  if (record.size() != aSize)
    throw eReadError("Score Ref: record cut short");
  return record;
}

// Reads a T stored little-endian at aOffset; the caller keeps aOffset + sizeof(T) within the
// record.
template <class T>
T Field(const QByteArray& aRecord, int aOffset)
{
  return qFromLittleEndian<T>(aRecord.constData() + aOffset);
}

template <class T>
void PutField(QByteArray& aRecord, int aOffset, T aValue)
{
  qToLittleEndian<T>(aValue, aRecord.data() + aOffset);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tLessonScoreReference

tLessonScoreReference::tLessonScoreReference(tScoreRefConfigSet aScoreRefConfig) : fScoreRefConfig(aScoreRefConfig) {}

tLessonScoreReference::~tLessonScoreReference()
{
  fIsSaneObject = 0;
}

// Builds a default reference. The evaluated voice is 1 when the score has chords and at least one
// voice, otherwise 0. If the config allows accompaniment, the other seven voices accompany. The
// passage runs from the start of bar 0 to the end of bar 1, or to the end of the last bar if there
// are fewer than 3: 2 bars give lastBar 1, 1 bar gives 0, and 0 bars give -1, clamped to 0. A null
// score returns a reference with only the defaults.
std::unique_ptr<tLessonScoreReference> tLessonScoreReference::CreateFromScore(tLibScore* aSourceScore,
                                                                              tScoreRefConfigSet aScoreRefConfig)
{
  auto ref = std::make_unique<tLessonScoreReference>(aScoreRefConfig);
  if (aSourceScore == nullptr)
    return ref;
  ref->fScoreID = aSourceScore->UniqueId();
  const int first = aSourceScore->Chords() && aSourceScore->VoiceCount() >= 1 ? 1 : 0;
  if (ref->CanHaveAccompaniment())
    for (int i = 0; i <= 7; ++i)
      ref->fVoicesAccompanying[size_t(i)] = i != first;
  ref->fVoicesEvaluated[size_t(first)] = true;
  ref->fPositionStart = tNotePosition::Create(0, 0);
  const int32_t lastBar = aSourceScore->BarCount() < 3 ? aSourceScore->BarCount() - 1 : 1;
  ref->fPositionEnd = tNotePosition::Create(std::max(lastBar, 0), aSourceScore->BarLength());
  ref->fScore = aSourceScore;
  return ref;
}

// Accompaniment is copied only if this reference's own config allows it; otherwise it is cleared.
void tLessonScoreReference::Assign(const tLessonScoreReference& aOther)
{
  if (&aOther == this)
    return;
  fScoreID = aOther.fScoreID;
  if (CanHaveAccompaniment())
    fVoicesAccompanying = aOther.fVoicesAccompanying;
  else
    fVoicesAccompanying.fill(false);
  fVoicesEvaluated = aOther.fVoicesEvaluated;
  fPositionStart = aOther.fPositionStart;
  fPositionEnd = aOther.fPositionEnd;
  fScore = aOther.fScore;
}

// Voice flags are compared through VoicesToSet, so only indices up to GetVoiceArrayIndexMax count.
// Positions are compared after being resolved, which is why this is not const.
bool tLessonScoreReference::IsEqual(tLessonScoreReference& aOther)
{
  return fScoreID == aOther.fScoreID &&
         VoicesToSet(fVoicesAccompanying) == aOther.VoicesToSet(aOther.fVoicesAccompanying) &&
         VoicesToSet(fVoicesEvaluated) == aOther.VoicesToSet(aOther.fVoicesEvaluated) &&
         GetPositionStart().IsEqual(aOther.GetPositionStart()) && GetPositionEnd().IsEqual(aOther.GetPositionEnd());
}

// ---- the score ----

tLibScore* tLessonScoreReference::GetScore() const
{
  // Both checks only warn; the score is returned either way.
  if (!IsSane())
    kvWarnInternal(QStringLiteral("tLessonScoreReference.GetScore: ScoreRef InSane"));
  if (fScore != nullptr && !tLibScore::IsSaneScore(fScore))
    kvWarnInternal(QStringLiteral("tLessonScoreReference.GetScore: Score InSane"));
  return fScore;
}

void tLessonScoreReference::ReplaceScore(tLibScore* aNewScore, bool aSkipWarning)
{
  // The title check needs both an old and a new score; replacing with or from null gives no
  // warning.
  if (fScore != nullptr && !aSkipWarning && aNewScore != nullptr && fScore->Title() != aNewScore->Title())
    kvWarnInternal(QStringLiteral("tLessonScoreReference.ReplaceScore: Title is different - is it same Score?"));
  fScore = aNewScore;
  fScoreID = aNewScore != nullptr ? aNewScore->UniqueId() : -1;
}

// Run after the score changes. It refreshes the ID and moves evaluation back to voice 0 if the
// evaluated index is past the score's real voices or names a harmony voice. An index of -1 (none
// evaluated) is left as it is.
void tLessonScoreReference::UpdateFromScore()
{
  if (fScore == nullptr)
    return;
  fScoreID = fScore->UniqueId();
  const int index = GetEvaluationVoiceIndex();
  tVoiceListEdit* list = fScore->VoiceList();
  if (index >= list->CountRealVoices(true) || (index >= 0 && ScoreRealVoice(index)->IsHarmonyVoice()))
    SetEvaluationVoiceIndex(0);
}

tVoiceStaff* tLessonScoreReference::ScoreRealVoice(int aIndex) const
{
  if (fScore == nullptr || aIndex < 0)
    return nullptr;
  tVoiceListEdit* list = fScore->VoiceList();
  return aIndex < list->CountRealVoices(true) ? list->RealVoices(aIndex) : nullptr;
}

int32_t tLessonScoreReference::ScoreBarLength() const
{
  return fScore != nullptr ? fScore->BarLength() : 0;
}

// ---- the passage ----

void tLessonScoreReference::ResolvePosition(tNotePosition& aPosition) const
{
  // Acts only with a score, on a bar other than -1 (whole score), and while PositionInBar is still
  // -1. Once set, the value is not computed again, even if the score's bar length later changes.
  if (fScore == nullptr || aPosition.BarNum == -1 || aPosition.PositionInBar != -1)
    return;
  // An end stored as "position 0 of its bar" (step 255) is that position.
  aPosition.PositionInBar =
      aPosition.BeatInBar == tNotePosition::cBeatWholeBar
          ? 0
          : tNotePosition::ScoreRefBeatToNotePosition(aPosition.BeatInBar, cStepLength, fScore->BarLength());
}

tNotePosition tLessonScoreReference::GetPositionStart()
{
  ResolvePosition(fPositionStart);
  return fPositionStart;
}

tNotePosition tLessonScoreReference::GetPositionEnd()
{
  ResolvePosition(fPositionEnd);
  return fPositionEnd;
}

void tLessonScoreReference::SetPositionStart(const tNotePosition& aValue)
{
  // BeatInBar is set to cNotABeat, so the position counts as given in note units and not as a
  // stored step.
  fPositionStart.BarNum = aValue.BarNum;
  fPositionStart.PositionInBar = aValue.PositionInBar;
  fPositionStart.BeatInBar = tNotePosition::cNotABeat;
}

void tLessonScoreReference::SetPositionEnd(const tNotePosition& aValue)
{
  fPositionEnd.BarNum = aValue.BarNum;
  fPositionEnd.PositionInBar = aValue.PositionInBar;
  fPositionEnd.BeatInBar = tNotePosition::cNotABeat;
}

void tLessonScoreReference::SetPositionsFullScore()
{
  // Bar -1 marks the whole score; ResolvePosition never converts it.
  SetPositionStart(tNotePosition::Create(-1, -1));
  SetPositionEnd(tNotePosition::Create(-1, -1));
}

int tLessonScoreReference::GetTempo() const
{
  // Without a score the tempo is 90.
  return fScore != nullptr ? fScore->Tempo() : 90;
}

bool tLessonScoreReference::GetIsSubBarActive()
{
  if (fScore == nullptr)
    return false;
  // True when the start is not at a bar's beginning or the end is not at the full bar length.
  return GetPositionStart().PositionInBar != 0 || GetPositionEnd().PositionInBar != fScore->BarLength();
}

// Bars are shown 1-based, and a star marks a bar that is only partly in the passage. Start bar 2
// at position 0 and end bar 4 short of the bar's length give "3-5* ". The whole score shows the
// bar count, or "-" without a score.
QString tLessonScoreReference::PositionStartEndStr()
{
  const tNotePosition start = GetPositionStart();
  const tNotePosition end = GetPositionEnd();
  if (tNotePosition::IsFullRange(start, end))
    return fScore != nullptr ? QString::number(fScore->BarCount()) : QStringLiteral("-");
  if (GetIsSubBarActive()) {
    QString text = QString::number(start.BarNum + 1);
    if (start.PositionInBar != 0)
      text += QStringLiteral("* ");
    text += QStringLiteral("-") + QString::number(end.BarNum + 1);
    if (fScore != nullptr && end.PositionInBar != fScore->BarLength())
      text += QStringLiteral("* ");
    return text;
  }
  return QString::number(start.BarNum + 1) + QStringLiteral("-") + QString::number(end.BarNum + 1);
}

// ---- voices ----

bool tLessonScoreReference::GetVoiceIsIncluded(int aIndex)
{
  return GetVoiceIsEvaluated(aIndex) || GetVoiceIsAccompanying(aIndex);
}

bool tLessonScoreReference::GetVoiceIsAccompanying(int aIndex) const
{
  if (aIndex < 0 || aIndex >= cVoiceFlagCount) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tLessonScoreReference.GetVoiceIsAccompanying: out of range Index:%d Count:%d"),
                 {aIndex, cVoiceFlagCount}));
    return false;
  }
  // With no accompaniment allowed by the config, the stored flags are ignored and read as false.
  return CanHaveAccompaniment() && fVoicesAccompanying[size_t(aIndex)];
}

void tLessonScoreReference::SetVoiceIsAccompanying(int aIndex, bool aValue)
{
  if (aIndex < 0 || aIndex >= cVoiceFlagCount) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tLessonScoreReference.SetVoiceIsAccompanying: out of range Index:%d Count:%d"),
                 {aIndex, cVoiceFlagCount}));
    return;
  }
  // Only turning accompaniment on is refused when the config forbids it; turning it off always
  // goes through.
  if (aValue && !CanHaveAccompaniment()) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tLessonScoreReference.SetVoiceIsAccompanying: Value:%d CanHaveAccompaniment:%d"),
                 {aValue ? 1 : 0, CanHaveAccompaniment() ? 1 : 0}));
    return;
  }
  fVoicesAccompanying[size_t(aIndex)] = aValue;
}

bool tLessonScoreReference::GetVoiceIsEvaluated(int aIndex)
{
  if (aIndex < 0 || aIndex >= cVoiceFlagCount) {
    kvWarnInternal(OSFormat(QStringLiteral("tLessonScoreReference.GetVoiceIsEvaluated: out of range Index:%d Count:%d"),
                            {aIndex, cVoiceFlagCount}));
    return false;
  }
  // In single-voice mode the answer comes from GetEvaluationVoiceIndex, the lowest set flag, and
  // not from this index's own flag.
  const bool result =
      CanHaveMultiVoiceEvaluation() ? fVoicesEvaluated[size_t(aIndex)] : aIndex == GetEvaluationVoiceIndex();
  if (result)
    CheckNonMultiVoiceEvaluation(aIndex);
  return result;
}

void tLessonScoreReference::SetVoiceIsEvaluated(int aIndex, bool aValue)
{
  if (aIndex < 0 || aIndex >= cVoiceFlagCount) {
    kvWarnInternal(OSFormat(QStringLiteral("tLessonScoreReference.SetVoiceIsEvaluated: out of range Index:%d Count:%d"),
                            {aIndex, cVoiceFlagCount}));
    return;
  }
  fVoicesEvaluated[size_t(aIndex)] = aValue;
  // In single-voice mode, setting a flag keeps aIndex and clears the others; clearing a flag
  // triggers no check.
  if (aValue)
    CheckNonMultiVoiceEvaluation(aIndex);
}

// Returns the lowest evaluated index up to GetVoiceArrayIndexMax, or -1 if there is none. In
// single-voice mode it also clears any later set flags.
int tLessonScoreReference::GetEvaluationVoiceIndex()
{
  int index = -1;
  const int max = GetVoiceArrayIndexMax();
  for (int i = 0; i <= max; ++i)
    if (fVoicesEvaluated[size_t(i)]) {
      index = i;
      break;
    }
  CheckNonMultiVoiceEvaluation(index);
  return index;
}

// A valid index becomes the only evaluated voice, in every mode. An out-of-range one only warns
// and runs the check with -1, which keeps the lowest flag already set.
void tLessonScoreReference::SetEvaluationVoiceIndex(int aValue)
{
  int value = aValue;
  if (aValue < 0 || aValue >= cVoiceFlagCount) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tLessonScoreReference.SetEvaluationVoiceIndex: out of range Index:%d Count:%d"),
                 {aValue, cVoiceFlagCount}));
    value = -1;
  } else {
    fVoicesEvaluated[size_t(value)] = true;
    ClearNonEvaluationVoiceIndex(value);
  }
  CheckNonMultiVoiceEvaluation(value);
}

// Only indices up to GetVoiceArrayIndexMax are cleared; flags past the score's voices keep their
// values.
void tLessonScoreReference::ClearNonEvaluationVoiceIndex(int aIndex)
{
  const int max = GetVoiceArrayIndexMax();
  for (int i = 0; i <= max; ++i)
    if (i != aIndex)
      fVoicesEvaluated[size_t(i)] = false;
}

// In single-voice mode it keeps aIndexSet, or the first set flag when aIndexSet is -1, and clears
// the rest. For example, flags 1 and 3 with aIndexSet -1 keep 1, clear 3 and warn that the count
// was 2.
void tLessonScoreReference::CheckNonMultiVoiceEvaluation(int aIndexSet)
{
  if (aIndexSet >= 0 && aIndexSet < cVoiceFlagCount && !fVoicesEvaluated[size_t(aIndexSet)])
    kvWarnInternal(OSFormat(
        QStringLiteral("tLessonScoreReference.CheckNonMultiVoiceEvaluation: VoicesEvaluated[%d]:%d"), {aIndexSet, 0}));
  if (CanHaveMultiVoiceEvaluation())
    return;
  int keep = aIndexSet;
  int count = 0;
  const int max = GetVoiceArrayIndexMax();
  for (int i = 0; i <= max; ++i) {
    if (!fVoicesEvaluated[size_t(i)])
      continue;
    ++count;
    if (keep == -1)
      keep = i;
    if (i != keep)
      fVoicesEvaluated[size_t(i)] = false;
  }
  if (count > 1)
    kvWarnInternal(OSFormat(QStringLiteral("tLessonScoreReference.CheckNonMultiVoiceEvaluation: lCount:%d Index:%d"),
                            {count, keep}));
}

tVoiceStaff* tLessonScoreReference::GetEvaluationVoice()
{
  if (fScore == nullptr)
    return nullptr;
  return ScoreRealVoice(GetEvaluationVoiceIndex());
}

tVoicesBooleanArray tLessonScoreReference::GetVoicesAccompanying()
{
  tVoicesBooleanArray result{};
  const int max = GetVoiceArrayIndexMax();
  for (int i = 0; i <= max; ++i)
    result[size_t(i)] = GetVoiceIsAccompanying(i) && !GetVoiceIsEvaluated(i);
  return result;
}

uint16_t tLessonScoreReference::GetVoicesAccompanyingSet()
{
  return VoicesToSet(GetVoicesAccompanying());
}

QString tLessonScoreReference::GetVoicesAccompanyingStr()
{
  return VoicesToStr(GetVoicesAccompanying());
}

QString tLessonScoreReference::GetVoicesEvaluatedStr()
{
  if (CanHaveMultiVoiceEvaluation())
    return VoicesToStr(fVoicesEvaluated);
  // When FirstIsSample is set, single-voice mode shows "Sample" instead of a voice name.
  if (FirstIsSample)
    return QStringLiteral("Sample");
  if (fScore != nullptr) {
    const int index = GetEvaluationVoiceIndex();
    if (ScoreRealVoice(index) != nullptr)
      return fScore->VoiceIndexStr(index);
  }
  return QStringLiteral("-");
}

int tLessonScoreReference::GetVoicesEvaluatedCount()
{
  int count = 0;
  const int max = GetVoiceArrayIndexMax();
  for (int i = 0; i <= max; ++i)
    if (fVoicesEvaluated[size_t(i)])
      ++count;
  return count;
}

bool tLessonScoreReference::VoiceCanBeEvaluated(const tVoiceStaff* aVoice) const
{
  if (aVoice == nullptr)
    return false;
  // Chord-progression voices are excluded when chord evaluation is allowed, and chord-quality
  // voices when it is not. Pitch is required only when the config asks for it.
  if (CanHaveChordVoiceEvaluation()) {
    if (dynamic_cast<const tVoiceChordProg*>(aVoice) != nullptr)
      return false;
  } else if (dynamic_cast<const tVoiceChordQuality*>(aVoice) != nullptr) {
    return false;
  }
  return !RequirePitchEvaluation() || aVoice->HasPitch();
}

bool tLessonScoreReference::VoiceCanBeEvaluated(int aVoiceIndex) const
{
  return VoiceCanBeEvaluated(ScoreRealVoice(aVoiceIndex));
}

int tLessonScoreReference::GetVoicesCanBeEvaluatedCount() const
{
  if (fScore == nullptr)
    return 0;
  const int count = fScore->VoiceList()->CountRealVoices(true);
  int result = 0;
  for (int i = 0; i < count; ++i)
    if (VoiceCanBeEvaluated(i))
      ++result;
  return result;
}

// Copies the passage of the score's voices into aVoiceList and then sets up each voice. Evaluated
// voices become monophonic answers. Included voices stay visible; all others are hidden, muted and
// given the accompany role. Voices past cVoiceFlagCount count as neither evaluated nor included.
void tLessonScoreReference::ApplyToVoicelist(tVoiceListStaff& aVoiceList)
{
  if (fScore == nullptr)
    return;
  tVoiceListEdit* source = fScore->VoiceList();
  const bool subBar = aVoiceList.HasSubBarPositions();
  tNotePosition start = GetPositionStart();
  tNotePosition end = GetPositionEnd();
  if (!tNotePosition::IsFullRange(start, end)) {
    // A stored passage may name bars far outside the score (a chord-symbol voice searches its
    // range bar by bar): nothing lies beyond the score's bars, so the range stops at them.
    const int32_t lastBar = std::max(source->BarCount() - 1, 0);
    // Only a start below -1 is clamped, since -1 marks the whole score. An end past the last bar
    // becomes the end of that last bar.
    if (start.BarNum < -1)
      start = tNotePosition::Create(0, 0);
    if (end.BarNum > lastBar)
      end = tNotePosition::Create(lastBar, fScore->BarLength());
  }
  aVoiceList.AssignRange(source, start, end, aVoiceList.AssignMode());
  // The list's sub-bar flag is read before AssignRange and put back after it.
  aVoiceList.SetHasSubBarPositions(subBar);
  const int count = aVoiceList.CountRealVoices(true);
  for (int i = 0; i < count; ++i) {
    tVoiceStaff* voice = aVoiceList.RealVoices(i);
    if (voice == nullptr)
      continue;
    const bool evaluated = i < cVoiceFlagCount && GetVoiceIsEvaluated(i);
    const bool included = i < cVoiceFlagCount && GetVoiceIsIncluded(i);
    if (evaluated && voice->GetIsPolyphonic())
      voice->ConvertPolyToMonophonic();
    voice->SetVisible(included);
    // Mute is only ever set here, never cleared, so a voice that was muted earlier stays muted.
    if (!included)
      voice->SetMute(true);
    voice->SetVoiceRole(evaluated ? tVoiceRole::vrAnswer : tVoiceRole::vrAccompany);
  }
  aVoiceList.SheetParams().SetShortestNoteValue(aVoiceList.GetShortestNoteValue(false));
  aVoiceList.CreateStavesInUse(source->SheetParams().Staves(), aVoiceList.GetStavesUsed());
  aVoiceList.SetCanHaveMultiVoiceEvaluation(CanHaveMultiVoiceEvaluation());
  aVoiceList.SheetParams().SetOption(tSheetParamsOption::soShowStaveMarkings, true);
}

// Highest voice index in use: the score's real voice count minus 1. It falls back to
// cVoiceFlagCount - 1 when there is no score or voice list, no voices, or more voices than flags.
// Three voices give 2.
int tLessonScoreReference::GetVoiceArrayIndexMax() const
{
  if (fScore == nullptr || !fScore->IsVoiceListAssigned())
    return cVoiceFlagCount - 1;
  const int max = fScore->VoiceList()->CountRealVoices(true) - 1;
  return max < 0 || max >= cVoiceFlagCount ? cVoiceFlagCount - 1 : max;
}

// Bit i stands for flag i; flags 0 and 2 give 5.
uint16_t tLessonScoreReference::VoicesToSet(const tVoicesBooleanArray& aFlags) const
{
  uint16_t set = 0;
  const int max = GetVoiceArrayIndexMax();
  for (int i = 0; i <= max; ++i)
    if (aFlags[size_t(i)])
      set = uint16_t(set | (1u << i));
  return set;
}

// Returns an empty string without a score; otherwise the voice names joined by commas, skipping
// indices that have no voice.
QString tLessonScoreReference::VoicesToStr(const tVoicesBooleanArray& aFlags) const
{
  if (fScore == nullptr)
    return QString();
  QStringList parts;
  const int max = GetVoiceArrayIndexMax();
  for (int i = 0; i <= max; ++i)
    if (aFlags[size_t(i)] && ScoreRealVoice(i) != nullptr)
      parts << fScore->VoiceIndexStr(i);
  return parts.join(QStringLiteral(","));
}

// ---- stored records ----

int tLessonScoreReference::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  // Returns the bytes the record takes. An unsupported version reads nothing and returns 0.
  if (IsV7(aLessonVersion)) {
    LoadV7(aStream);
    return cRecordSizeV7;
  }
  if (IsV6(aLessonVersion)) {
    LoadV6(aStream);
    return cRecordSizeV6;
  }
  kvWarnInternal(QStringLiteral("tLessonScoreReference.LoadFromStream: Unsupported lesson version"));
  return 0;
}

int tLessonScoreReference::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  if (IsV7(aLessonVersion))
    return SaveV7(aStream);
  if (IsV6(aLessonVersion))
    return SaveV6(aStream);
  kvWarnInternal(QStringLiteral("tLessonScoreReference.SaveToStream: Unsupported lesson version"));
  return 0;
}

// The V7 record holds, in order: the score ID as int64 at 0, the included bits at 8 and the
// evaluated bits at 10 (uint16 each), the start and end bars as int16 at 12 and 14, and the start
// and end steps as bytes at 16 and 17.
void tLessonScoreReference::LoadV7(QIODevice& aStream)
{
  const QByteArray record = ReadRecord(aStream, cRecordSizeV7);
  fScoreID = Field<int64_t>(record, 0);
  const uint16_t included = Field<uint16_t>(record, 8);
  const uint16_t evaluated = Field<uint16_t>(record, 10);
  // Voices above the eighth are not supported: any set high bit throws.
  if (included & 0xFF00u)
    throw eUnsupportedFeature(std::string("Score Ref: Unsupported feature: VoicesIncluded > 8"));
  for (int i = 0; i < cVoiceFlagCount; ++i)
    fVoicesAccompanying[size_t(i)] = CanHaveAccompaniment() && (included & (1u << i)) && !(evaluated & (1u << i));
  if (evaluated & 0xFF00u)
    throw eUnsupportedFeature(std::string("Score Ref: Unsupported feature:VoicesEvaluated > 8 "));
  if (CanHaveMultiVoiceEvaluation()) {
    for (int i = 0; i < cVoiceFlagCount; ++i)
      fVoicesEvaluated[size_t(i)] = (evaluated & (1u << i)) != 0;
  } else {
    // Single-voice mode keeps the lowest evaluated bit, or voice 0 if none is set: bits 0b0100
    // give voice 2. More than one bit throws after the lowest has been stored.
    int voice = 0;
    while (voice < 8 && !(evaluated & (1u << voice)))
      ++voice;
    if (voice == 8)
      voice = 0;
    fVoicesEvaluated.fill(false);
    fVoicesEvaluated[size_t(voice)] = true;
    // Voice 0 taken for an empty set does not also accompany.
    fVoicesAccompanying[size_t(voice)] = false;
    if (__builtin_popcount(evaluated) > 1)
      throw eUnsupportedFeature(std::string("Score Ref: Unsupported feature: More than one EvaluationVoice"));
  }
  // The last argument is false for the start position and true for the end.
  fPositionStart.ScoreRefSetBeatPosition(Field<int16_t>(record, 12), uint8_t(record[16]), false);
  fPositionEnd.ScoreRefSetBeatPosition(Field<int16_t>(record, 14), uint8_t(record[17]), true);
}

// The V6 record holds the ID at 0, the included bits at 8, the evaluation index at 9, and the
// start and end bars at 10 and 12. It has no steps, so 0 is passed for them. An index of 255,
// which SaveV6 writes for none, takes SetEvaluationVoiceIndex's out-of-range path.
void tLessonScoreReference::LoadV6(QIODevice& aStream)
{
  const QByteArray record = ReadRecord(aStream, cRecordSizeV6);
  fScoreID = Field<int64_t>(record, 0);
  const auto included = uint8_t(record[8]);
  const int evaluationIndex = uint8_t(record[9]);
  for (int i = 0; i < 8; ++i)
    fVoicesAccompanying[size_t(i)] = CanHaveAccompaniment() && (included & (1u << i)) && i != evaluationIndex;
  SetEvaluationVoiceIndex(evaluationIndex);
  fPositionStart.ScoreRefSetBeatPosition(Field<int16_t>(record, 10), 0, false);
  fPositionEnd.ScoreRefSetBeatPosition(Field<int16_t>(record, 12), 0, true);
}

// Only eight voices and the bar numbers are written; positions within a bar are lost in V6.
int tLessonScoreReference::SaveV6(QIODevice& aStream)
{
  QByteArray record(cRecordSizeV6, '\0');
  PutField<int64_t>(record, 0, fScoreID);
  const int evaluationIndex = GetEvaluationVoiceIndex();
  uint8_t included = 0;
  for (int i = 0; i < 8; ++i)
    if (GetVoiceIsAccompanying(i) || i == evaluationIndex)
      included = uint8_t(included | (1u << i));
  record[8] = char(included);
  record[9] = char(evaluationIndex < 0 ? 255 : evaluationIndex);
  PutField<int16_t>(record, 10, int16_t(fPositionStart.BarNum));
  PutField<int16_t>(record, 12, int16_t(fPositionEnd.BarNum));
  return int(aStream.write(record));
}

// The included bits are the evaluated ones joined with the accompanying ones, the reverse of
// LoadV7, which takes the evaluated voices back out.
int tLessonScoreReference::SaveV7(QIODevice& aStream)
{
  QByteArray record(cRecordSizeV7, '\0');
  PutField<int64_t>(record, 0, fScoreID);
  uint16_t evaluated = 0;
  if (CanHaveMultiVoiceEvaluation()) {
    for (int i = 0; i < cVoiceFlagCount; ++i)
      if (fVoicesEvaluated[size_t(i)])
        evaluated = uint16_t(evaluated | (1u << i));
  } else {
    const int index = GetEvaluationVoiceIndex();
    if (index >= 0)
      evaluated = uint16_t(1u << index);
  }
  uint16_t included = evaluated;
  for (int i = 0; i < cVoiceFlagCount; ++i)
    if (GetVoiceIsAccompanying(i))
      included = uint16_t(included | (1u << i));
  PutField<uint16_t>(record, 8, included);
  PutField<uint16_t>(record, 10, evaluated);
  // Bars are cast to uint16, so -1 is written as 0xFFFF and LoadV7 reads it back as int16 -1.
  PutField<uint16_t>(record, 12, uint16_t(fPositionStart.BarNum));
  PutField<uint16_t>(record, 14, uint16_t(fPositionEnd.BarNum));

  const int32_t barLength = ScoreBarLength();
  const tNotePosition start = GetPositionStart();
  const tNotePosition end = GetPositionEnd();
  // A position not resolved yet (no score) still holds its stored step: kept as it is.
  int32_t fromBeat =
      start.PositionInBar == -1 && start.BeatInBar >= 0
          ? start.BeatInBar
          : tNotePosition::ScoreRefNoteToBeatPosition(start.PositionInBar, cStepLength, false, barLength);
  // An unresolved end keeps its stored step, an unresolved bar-end step is written as 0, and a
  // resolved end is converted with the end flag.
  int32_t toBeat = 0;
  if (end.PositionInBar == -1 && end.BeatInBar >= 0)
    toBeat = end.BeatInBar;
  else if (end.PositionInBar == -1 && end.BeatInBar == tNotePosition::cBeatBarEnd)
    toBeat = 0;
  else
    toBeat = tNotePosition::ScoreRefNoteToBeatPosition(end.PositionInBar, cStepLength, true, barLength);
  if (fromBeat < 0 || fromBeat > 255)
    kvWarnInternal(OSFormat(QStringLiteral("tLessonScoreReference.GetAsRefV7: _FromBeat:%d (%d) out of range "
                                           "PositionInBar:%d lBarLength:%d"),
                            {fromBeat, fromBeat & 0xFF, start.PositionInBar, barLength}));
  if (toBeat < 0 || toBeat > 255)
    kvWarnInternal(OSFormat(QStringLiteral("tLessonScoreReference.GetAsRefV7: _ToBeat:%d (%d) out of range "
                                           "PositionInBar:%d lBarLength:%d"),
                            {toBeat, toBeat & 0xFF, end.PositionInBar, barLength}));
  // Only the low byte is written: a step of 300 is stored as 44, after the warning above.
  record[16] = char(uint8_t(fromBeat & 0xFF));
  record[17] = char(uint8_t(toBeat & 0xFF));
  return int(aStream.write(record));
}

// ---------------------------------------------------------------------------------------------
// tLessonScoreRefList

int tLessonScoreRefList::Add(std::unique_ptr<tLessonScoreReference> aItem)
{
  // Returns the index of the new item, which is the last one.
  fItems.push_back(std::move(aItem));
  return Count() - 1;
}

void tLessonScoreRefList::Delete(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    throw std::out_of_range("tLessonScoreRefList.Delete: index out of range");
  fItems.erase(fItems.begin() + aIndex);
}

std::unique_ptr<tLessonScoreReference> tLessonScoreRefList::CreateScoreRef() const
{
  return std::make_unique<tLessonScoreReference>(fScoreRefConfig);
}

// Clears the list, then reads a 4-byte count. If fewer than 4 bytes arrive, it returns 0 with the
// list empty. Otherwise it returns the count's 4 bytes plus every record read.
int tLessonScoreRefList::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  Clear();
  uint32_t count = 0;
  if (StreamReadCardinalCount(aStream, count) != 4)
    return 0;
  int bytes = 4;
  const int recordSize = IsV7(aLessonVersion)   ? tLessonScoreReference::cRecordSizeV7
                         : IsV6(aLessonVersion) ? tLessonScoreReference::cRecordSizeV6
                                                : 0;
  if (recordSize == 0) {
    // No record form: reported once, nothing made.
    if (count > 0)
      CreateScoreRef()->LoadFromStream(aStream, aLessonVersion);
    return bytes;
  }
  // On a stream that can report its size, a count larger than the remaining bytes can hold throws
  // before anything is made. The 64-bit product cannot overflow even for a count near 4 billion.
  if (!aStream.isSequential() && int64_t(count) * recordSize > aStream.bytesAvailable())
    throw eReadError("Score Ref: more references than the stream holds");
  for (uint32_t i = 0; i < count; ++i) {
    auto ref = CreateScoreRef();
    bytes += ref->LoadFromStream(aStream, aLessonVersion);
    Add(std::move(ref));
  }
  return bytes;
}

int tLessonScoreRefList::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  int bytes = StreamWriteCardinal(aStream, uint32_t(Count()));
  for (const auto& ref : fItems)
    bytes += ref->SaveToStream(aStream, aLessonVersion);
  return bytes;
}

// Copies are made through this list's CreateScoreRef, so they take this list's config, not
// aOther's.
void tLessonScoreRefList::Assign(const tLessonScoreRefList& aOther)
{
  if (&aOther == this)
    return;
  Clear();
  for (const auto& ref : aOther.fItems) {
    auto copy = CreateScoreRef();
    copy->Assign(*ref);
    Add(std::move(copy));
  }
}

// Items are compared in order, so the same references in a different order count as unequal.
bool tLessonScoreRefList::IsEqual(const tLessonScoreRefList& aOther) const
{
  if (Count() != aOther.Count())
    return false;
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->IsEqual(*aOther.Items(i)))
      return false;
  return true;
}

// Moves one item by aOffset places: index 1 with offset 2 in a list of four lands at index 3. If
// either end is out of range, it returns false and leaves the list as it was.
bool tLessonScoreRefList::CheckMove(int aIndex, int aOffset)
{
  const int target = aIndex + aOffset;
  if (aIndex < 0 || aIndex >= Count() || target < 0 || target >= Count())
    return false;
  auto item = std::move(fItems[size_t(aIndex)]);
  fItems.erase(fItems.begin() + aIndex);
  fItems.insert(fItems.begin() + target, std::move(item));
  return true;
}

// The copy is inserted right after the original. The pointer returned is owned by the list.
tLessonScoreReference* tLessonScoreRefList::CloneItem(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    return nullptr;
  auto copy = CreateScoreRef();
  copy->Assign(*Items(aIndex));
  tLessonScoreReference* result = copy.get();
  fItems.insert(fItems.begin() + aIndex + 1, std::move(copy));
  return result;
}

int tLessonScoreRefList::CountScores() const
{
  // Counts distinct score IDs, not references.
  std::vector<int64_t> ids;
  GetScoreIDs(ids);
  return int(ids.size());
}

int tLessonScoreRefList::CountItems(bool /*aIncludeSamples*/) const
{
  return Count();
}

tLessonScoreReference* tLessonScoreRefList::ItemsByUniqueID(int64_t aScoreID) const
{
  for (const auto& ref : fItems)
    if (ref->ScoreID() == aScoreID)
      return ref.get();
  return nullptr;
}

void tLessonScoreRefList::AddScoresFromList(const tScoreList& aScoreList)
{
  for (tLibScore* score : aScoreList)
    Add(tLessonScoreReference::CreateFromScore(score, fScoreRefConfig));
}

void tLessonScoreRefList::GetScoreIDs(std::vector<int64_t>& aScoreIds) const
{
  for (const auto& ref : fItems)
    if (std::find(aScoreIds.begin(), aScoreIds.end(), ref->ScoreID()) == aScoreIds.end())
      aScoreIds.push_back(ref->ScoreID());
}

bool tLessonScoreRefList::PopulateScores(const tScoreLibraryBase& aScoreLib)
{
  int deleted = 0;
  // After a deletion i is not advanced, because the next item has moved into slot i.
  for (int i = 0; i < Count();) {
    tLessonScoreReference* ref = Items(i);
    tLibScore* score = aScoreLib.GetScoreByUniqueID(ref->ScoreID(), false);
    ref->SetScore(score);
    if (score != nullptr) {
      ref->SetScoreID(score->UniqueId());
      ++i;
    } else {
      Delete(i);
      ++deleted;
    }
  }
  // The user is told how many references were dropped. The function returns true only when none
  // were.
  if (deleted > 0)
    OSShowMessageHint(tOSMessageType::omtGeneral, OSFormat(gProgStr.Lines(1985), {deleted}), QString());
  return deleted == 0;
}

void tLessonScoreRefList::ReplaceScores(const tScoreList& aNewScoreList)
{
  // References with no score are skipped. The rest get whatever the new list holds for their ID,
  // which may be null.
  for (const auto& ref : fItems)
    if (ref->Score() != nullptr)
      ref->SetScore(aNewScoreList.GetByUniqueId(ref->ScoreID()));
}

int tLessonScoreRefList::UpdateScore(int64_t aOldScoreID, bool aUpdateType_Deleted, tLibScore* aNewScore)
{
  if (!aUpdateType_Deleted && aNewScore == nullptr) {
    kvWarnInternal(QStringLiteral("tLessonScoreRefList.UpdateScore: aNewScore not assigned"));
    return 0;
  }
  int count = 0;
  // Goes backwards so that deleting an item does not shift items not yet visited. Returns the
  // number of references that matched aOldScoreID.
  for (int i = Count() - 1; i >= 0; --i) {
    tLessonScoreReference* ref = Items(i);
    if (ref->ScoreID() != aOldScoreID)
      continue;
    ++count;
    if (aUpdateType_Deleted) {
      Delete(i);
    } else {
      ref->SetScore(aNewScore);
      ref->UpdateFromScore();
    }
  }
  return count;
}

int tLessonScoreRefList::GetFixedTempo() const
{
  // Returns -1 for an empty list or when any two references differ in tempo.
  if (fItems.empty())
    return -1;
  const int tempo = fItems.front()->Tempo();
  for (const auto& ref : fItems)
    if (ref->Tempo() != tempo)
      return -1;
  return tempo;
}

bool tLessonScoreRefList::GetIsSingleKey() const
{
  // An empty list or a single reference counts as one key.
  if (Count() <= 1)
    return true;
  const tLibScore* first = fItems.front()->Score();
  for (const auto& ref : fItems) {
    const tLibScore* score = ref->Score();
    // A reference without a score cannot be told apart: it does not count as another key.
    if (first == nullptr || score == nullptr)
      continue;
    if (score->Key() != first->Key() || score->ScaleMode() != first->ScaleMode())
      return false;
  }
  return true;
}
