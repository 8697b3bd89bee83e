// The result record: items, filling, queries and the dispatch to the stored forms.

#include "users/uResults.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"

#include <QBuffer>

#include <algorithm>

#include <cmath>

namespace {

int RoundInt(double aValue)
{
  if (!std::isfinite(aValue))
    return 0;
  const double r = std::nearbyint(aValue);
  if (r >= 2147483647.0)
    return 2147483647;
  if (r <= -2147483648.0)
    return -2147483647 - 1;
  return int(r);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Items

bool IsPredefinedItemID(int32_t aID, bool aWideRange)
{
  return aID >= 0 && aID <= (aWideRange ? 255 : 37);
}

bool tQuestionItemRec::IsPredefined() const
{
  const bool result = IsPredefinedItemID(ID, true);
  // Reported when the ID range and the name disagree: a predefined ID with a name, or a custom ID
  // without one.
  if (result == !Name.isEmpty())
    kvWarnInternal(OSFormat("tQuestionItemRec.IsPredefined: result:%d Name:%s", {int(result), Name}));
  return result;
}

void tQuestionItemRec::SetIDfromStringHash()
{
  // The cast keeps the CRC's bit pattern, so hashes of 2^31 and above are already negative and are
  // kept as they are.
  ID = int32_t(StrCrc32(Name));
  if (ID >= 0 && ID <= 255)
    ID = -ID;
}

void tAnswerItemRec::Clear()
{
  // -1 marks score, tempo and both ids as not set. The ids' -1 keeps Score() at 0 for a cleared
  // item.
  fScore = -1;
  AnswerDuration = 0;
  InputMethods = {};
  Tempo = -1;
  QuestionOptions.clear();
  QuestionID = -1;
  AnswerID = -1;
  VoiceListStream.clear();
  UpperInstrument = tResultInstruments::rinNotSet;
  LowerInstrument = tResultInstruments::rinNotSet;
}

int tAnswerItemRec::Score() const
{
  // fScore is in hundredths of a percent: 8750 gives 87.5, which rounds to 88.
  if (fScore >= 0)
    return RoundInt(fScore / 100.0);
  return QuestionID >= 0 && QuestionID == AnswerID ? 100 : 0;
}

void tAnswerItemRec::SetAsAnswerDetails(const tAnswerDetails& aAnswerDetails, bool aIncludeVoiceList,
                                        bool aIncludeInstruments)
{
  // The percent becomes hundredths (87.5 gives 8750). The clamp turns any negative into the
  // not-set marker -1 and saturates above 327.67 %.
  const int score = RoundInt(double(aAnswerDetails.Score) * 100.0);
  fScore = int16_t(std::clamp(score, -1, 32767));
  InputMethods = aAnswerDetails.InputMethods;
  // Without aIncludeInstruments, the item keeps the instruments it had (rinNotSet after Clear).
  if (aIncludeInstruments) {
    UpperInstrument = tAnswerDetails::VisibleToResultInstrument(aAnswerDetails.UpperInstrument);
    LowerInstrument = tAnswerDetails::VisibleToResultInstrument(aAnswerDetails.LowerInstrument);
  }
  AnswerDuration = aAnswerDetails.AnswerDuration;
  Tempo = aAnswerDetails.Tempo;
  QuestionOptions = aAnswerDetails.QuestionOptions;
  QuestionID = aAnswerDetails.QuestionID;
  AnswerID = aAnswerDetails.AnswerID;
  // An empty or unwanted voice list leaves the item's current stream in place.
  if (aIncludeVoiceList && !aAnswerDetails.VoiceListStream.isEmpty())
    VoiceListStream = aAnswerDetails.VoiceListStream;
}

uint16_t tAnswerItemRec::GetInputMethodsAsV8() const
{
  uint16_t result = 0;
  // Ordinal k (1..11) goes to bit k-1, so ordinal 3 gives 0x0004. Ordinal 0 and ordinals above 11
  // are not stored.
  for (tAnswerInputMethod method : InputMethods) {
    const int k = Ord(method);
    if (k >= 1 && k <= 11)
      result = uint16_t(result | (1u << (k - 1)));
    else
      kvAssert(false, "_WARNINTERNAL_tAnswerItemRec.GetInputMethodsAsV8: Input method not implemented");
  }
  return result;
}

bool tAnswerItemRec::SetInputMethodsAsV8(uint16_t aValue)
{
  InputMethods = {};
  // The inverse mapping: bit b becomes ordinal b+1. Bits 11..15 are dropped, and their presence is
  // exactly the case aValue >= 2048 that returns false.
  for (int bit = 0; bit < 16; ++bit) {
    if ((aValue & (1u << bit)) == 0)
      continue;
    if (bit <= 10)
      InputMethods.Include(EnumFromOrd<tAnswerInputMethod>(bit + 1));
    else
      kvAssert(false, "_WARNINTERNAL_tAnswerItemRec.SetInputMethodsAsV8: Input method not implemented");
  }
  return aValue < 2048;
}

uint8_t tAnswerItemRec::GetInstrumentsAsV8() const
{
  auto code = [](tResultInstruments aInstrument) -> uint8_t {
    // Each instrument is stored as its ordinal in one nibble. A lower instrument of 2 and an upper
    // one of 5 give 0x25. An ordinal outside the enum is stored as 0.
    if (EnumInRange<tResultInstruments>(Ord(aInstrument)))
      return uint8_t(Ord(aInstrument));
    kvAssert(false, "_WARNINTERNAL_tAnswerItemRec.InstrumentToV8: New instrument not implemented");
    return 0;
  };
  return uint8_t((code(LowerInstrument) << 4) | code(UpperInstrument));
}

bool tAnswerItemRec::SetInstrumentsAsV8(uint8_t aValue)
{
  const int upper = aValue & 0x0F;
  const int lower = aValue >> 4;
  // A nibble outside the enum gives rinNotSet on its side only; the other instrument is still
  // taken.
  const bool ok = EnumInRange<tResultInstruments>(upper) && EnumInRange<tResultInstruments>(lower);
  UpperInstrument =
      EnumInRange<tResultInstruments>(upper) ? EnumFromOrd<tResultInstruments>(upper) : tResultInstruments::rinNotSet;
  LowerInstrument =
      EnumInRange<tResultInstruments>(lower) ? EnumFromOrd<tResultInstruments>(lower) : tResultInstruments::rinNotSet;
  return ok;
}

// ---------------------------------------------------------------------------------------------
// The record

tResultInfo::tResultInfo() = default;

void tResultInfo::InitNewResult(const tExerciseType& aExerciseType, const tExerciseStatistics& aExcStats)
{
  fDevice = tResultDeviceV8::rdcWindows;  // the code readers of stored results expect from this program
  fVersion = tResultVersionV8::rvs2_0;
  fKorvaneVersion = gProgramVersion.AsCardinal();
  SetExerciseType(aExerciseType);
  fScore = aExcStats.TotalScore();
  fDateTime = aExcStats.ExerciseBeginDateTime;
  fTotalDuration = aExcStats.DurationSum;
  fAnswerDuration = aExcStats.AnswerDurationSum;
  // Only the low 16 bits are kept, so counts above 32767 come out negative.
  fQuestionsInLesson = int16_t(aExcStats.QuestionsInLesson & 0xFFFF);
  fQuestionsAnswered = int16_t(aExcStats.QuestionsAnswered & 0xFFFF);
  // The pass levels are rounded and clamped into the byte range 0..255.
  fUpgradeScore = uint8_t(std::clamp(RoundInt(aExcStats.ResultCorrectLevel), 0, 255));
  fDowngradeScore = uint8_t(std::clamp(RoundInt(aExcStats.ResultFailLevel), 0, 255));
  fOptions.Set(tResultOption::roHasVoiceLists, aExcStats.SaveOptions.Contains(tSaveResultOption::sroIncludeVoiceList));
  // Instruments are recorded only when the question presentation shows content.
  const bool withInstruments = aExerciseType.fQuestionPresentation == tExQuestionPresentation::eqpShowContent;
  // One item per answered question that the statistics hold details of.
  const int count = std::clamp<int>(fQuestionsAnswered, 0, aExcStats.AnswerDetailsCount());
  fAnswerItems.assign(size_t(count), tAnswerItemRec());
  for (int i = 0; i < count; ++i) {
    tAnswerItemRec& item = fAnswerItems[size_t(i)];
    item.Clear();
    item.SetAsAnswerDetails(aExcStats.GetAnswerDetails(i), GetOption(tResultOption::roHasVoiceLists), withInstruments);
  }
  // Marks the checksum as not calculated, so the next write computes it anew.
  DataChanged();
}

void tResultInfo::InitCourseResult(uint64_t aUniqueCourseID, int aModuleNumber, int aLessonNumber, int aLessonID,
                                   const QString& aCourseTitle, const QString& aModuleTitle,
                                   const QString& aLessonTitle)
{
  fUniqueCourseID = aUniqueCourseID;
  fModuleNumber = int16_t(aModuleNumber);
  fLessonNumber = int16_t(aLessonNumber);
  fLessonID = int16_t(aLessonID);
  fCourseTitle = aCourseTitle;
  fModuleTitle = aModuleTitle;
  fLessonTitle = aLessonTitle;
  // Only the course position and titles change; the question counts and pass levels stay as
  // InitNewResult set them.
  fOptions.Exclude(tResultOption::roIsCustomized);
}

void tResultInfo::InitCustomizedResult(const QString& aPresetTitle)
{
  // A customised result has no course and uses -1 for its numbers and lesson id. Setting
  // fQuestionsInLesson to 0 makes IsCompleted() always true.
  fUniqueCourseID = 0;
  fModuleNumber = -1;
  fLessonNumber = -1;
  fLessonID = -1;
  fCourseTitle.clear();
  fModuleTitle.clear();
  fLessonTitle = aPresetTitle;
  fQuestionsInLesson = 0;
  fOptions.Include(tResultOption::roIsCustomized);
}

void tResultInfo::SetExerciseType(const tExerciseType& aExerciseType)
{
  fExerciseType = aExerciseType;
  // The exercise ID is derived on every set, so type and exercise cannot drift apart.
  fExerciseID = ExerciseTypeToExerciseID(aExerciseType);
}

void tResultInfo::SetPassLevels(uint8_t aUpgradeScore, uint8_t aDowngradeScore)
{
  fUpgradeScore = aUpgradeScore;
  fDowngradeScore = aDowngradeScore;
}

void tResultInfo::SetQuestionItemCount(int aCount)
{
  // A negative count empties the list. Growing appends default items, shrinking drops items from
  // the end.
  fQuestionItems.resize(size_t(std::max(aCount, 0)));
}

void tResultInfo::SetQuestionItem(int aIndex, const tQuestionItemRec& aItem)
{
  // An index outside the list is reported and the write is ignored.
  if (aIndex < 0 || aIndex >= GetQuestionItemCount()) {
    kvWarnInternal(OSFormat("tResultInfo.SetQuestionItem: aIndex:%d", {aIndex}));
    return;
  }
  fQuestionItems[size_t(aIndex)] = aItem;
}

tQuestionItemRec tResultInfo::GetQuestionItem(int aIndex) const
{
  if (aIndex < 0 || aIndex >= GetQuestionItemCount()) {
    kvWarnInternal(OSFormat("tResultInfo.GetQuestionItem: aIndex:%d", {aIndex}));
    // An out-of-range read is reported and returns a default item.
    return {};
  }
  return fQuestionItems[size_t(aIndex)];
}

int tResultInfo::QuestionItemIndexOfID(int32_t aID) const
{
  // Linear search that returns the first item with that ID, or -1 when there is none.
  for (size_t i = 0; i < fQuestionItems.size(); ++i)
    if (fQuestionItems[i].ID == aID)
      return int(i);
  return -1;
}

void tResultInfo::SetAnswerItemCount(int aCount)
{
  fAnswerItems.resize(size_t(std::max(aCount, 0)));
}

void tResultInfo::SetAnswerItem(int aIndex, const tAnswerItemRec& aItem)
{
  if (aIndex < 0 || aIndex >= GetAnswerItemCount()) {
    kvWarnInternal(OSFormat("tResultInfo.SetAnswerItem: aIndex:%d", {aIndex}));
    return;
  }
  fAnswerItems[size_t(aIndex)] = aItem;
}

tAnswerItemRec tResultInfo::GetAnswerItem(int aIndex) const
{
  if (aIndex < 0 || aIndex >= GetAnswerItemCount()) {
    kvWarnInternal(OSFormat("tResultInfo.GetAnswerItem: aIndex:%d", {aIndex}));
    tAnswerItemRec item;
    item.Clear();
    return item;
  }
  return fAnswerItems[size_t(aIndex)];
}

void tResultInfo::SetChecksum(uint32_t aValue, tCheckSumstate aChecksumVersion)
{
  fCheckSum = aValue;
  fChecksumState = aChecksumVersion;
}

// ---- Queries ----

bool tResultInfo::UsesCorrectCount() const
{
  using enum tExerciseID;
  // The exercises whose percent is shown together with the correct/total count.
  switch (fExerciseID) {
    case excChordId:
    case excIntvalId:
    case excIntvalComp:
    case excChordInv:
    case excScaleId:
    case excIntvalSing: return true;
    default: return false;
  }
}

int16_t tResultInfo::CorrectAnswers() const
{
  // Derived from the percent rather than stored: a score of 75 with 12 answered gives 9.
  return int16_t(std::clamp(RoundInt(double(fScore) * fQuestionsAnswered / 100.0), -32768, 32767));
}

bool tResultInfo::IsCompleted() const
{
  // A result with no question count, such as a customised one, counts as completed.
  return fQuestionsInLesson == 0 || fQuestionsAnswered >= fQuestionsInLesson;
}

bool tResultInfo::IsPassed() const
{
  return IsCompleted() && ResultPercent(-1) >= fDowngradeScore;
}

tPassStatus tResultInfo::PassStatus() const
{
  // With upgrade 80 and downgrade 60: 85 % is passed, 70 % is accepted, and 50 % or an incomplete
  // run is failed.
  const int percent = ResultPercent(-1);
  if (percent < fDowngradeScore || !IsCompleted())
    return tPassStatus::pasFailed;
  if (percent >= fUpgradeScore)
    return tPassStatus::pasPassed;
  return tPassStatus::pasAccepted;
}

int tResultInfo::ResultPercent(int aDetailedResultIndex) const
{
  if (aDetailedResultIndex < 0)
    return RoundInt(fScore);
  // An index past the items is reported and gives 0 %.
  if (aDetailedResultIndex >= GetQuestionItemCount()) {
    kvWarnInternal(OSFormat("tResultInfo.DetailedResultPercent: aDetailedResultIndex:%d QuestionItemCount:%d",
                            {aDetailedResultIndex, GetQuestionItemCount()}));
    return 0;
  }
  const tQuestionItemRec& item = fQuestionItems[size_t(aDetailedResultIndex)];
  if (item.Total == 0)
    return 0;  // no question of this item was asked
  // 2 correct of 3 gives 66.67, which rounds to 67.
  return RoundInt(double(item.Correct) * 100.0 / item.Total);
}

QString tResultInfo::ResultPercentStr(int aDetailedResultIndex) const
{
  const int percent = ResultPercent(aDetailedResultIndex);
  // The other exercises show only the percent, for example "75 %".
  if (!UsesCorrectCount())
    return OSFormat("%d %%", {percent});
  int correct = 0;
  int total = 0;
  // The whole result gives, for example, "75 %  (9/12)". An index past the items gives 0 % with
  // (0/0).
  if (aDetailedResultIndex < 0) {
    correct = CorrectAnswers();
    total = fQuestionsAnswered;
  } else if (aDetailedResultIndex < GetQuestionItemCount()) {
    correct = fQuestionItems[size_t(aDetailedResultIndex)].Correct;
    total = fQuestionItems[size_t(aDetailedResultIndex)].Total;
  }
  return OSFormat("%d %%  (%d/%d)", {percent, correct, total});
}

QString tResultInfo::LessonTitleWithPrefix() const
{
  // Numbers are stored 0-based and shown 1-based: module 0, lesson 2 gives "1.3 <title>".
  return OSFormat("%d.%d %s", {fModuleNumber + 1, fLessonNumber + 1, fLessonTitle});
}

// ---- Stored forms ----

bool tResultInfo::ChecksumToRecompute(tCheckSumstate aForm) const
{
  // A record read with a bad checksum keeps it, so that it stays recognisable as damaged. Any
  // other record is written with the checksum of the bytes written: a record read in this form
  // and written unchanged gets the same value again, and one whose stored form changes (fields
  // this version drops, another compression) never carries a checksum that no longer fits.
  (void)aForm;
  return fChecksumState != tCheckSumstate::crcError;
}

bool tResultInfo::ReadFromStream(QIODevice& aStream, tResultDataVersion aDataVersion)
{
  bool ok = false;
  switch (aDataVersion) {
    // Any other data version asserts and fails, and fDataVersion is left unchanged.
    case tResultDataVersion::rdv10: ok = ReadFromStreamV6(aStream); break;
    case tResultDataVersion::rdv20: ok = ReadFromStreamV8(aStream); break;
    default: kvAssert(false, "tResultInfo.ReadFromStream: Unsupported data version"); return false;
  }
  if (ok)
    fDataVersion = aDataVersion;
  return ok;
}

bool tResultInfo::WriteToStream(QIODevice& aStream, tResultDataVersion aDataVersion, bool aZipContent)
{
  switch (aDataVersion) {
    case tResultDataVersion::rdv10: return WriteToStreamV6(aStream);
    case tResultDataVersion::rdv20: return WriteToStreamV8(aStream, aZipContent);
    default: kvAssert(false, "tResultInfo.WriteToStream: Unsupported data version"); return false;
  }
}

bool tResultInfo::ReadFromBytes(const QByteArray& aBytes, tResultDataVersion aDataVersion)
{
  // The bytes are read as one record through a read-only in-memory buffer.
  QBuffer buffer;
  buffer.setData(aBytes);
  buffer.open(QIODevice::ReadOnly);
  return ReadFromStream(buffer, aDataVersion);
}

bool tResultInfo::WriteToBytes(QByteArray& aBytes, tResultDataVersion aDataVersion)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // V8 content is always compressed here. On failure aBytes is emptied, so partial bytes never
  // leave.
  const bool ok = WriteToStream(buffer, aDataVersion, true);
  aBytes = ok ? buffer.data() : QByteArray();
  return ok;
}
