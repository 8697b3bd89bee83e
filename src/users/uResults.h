#pragma once
// One stored result: the outcome of one run of an exercise (a course lesson or a customised
// exercise), with its two stored forms:
//   rdv10  the fixed V6 layout: a 366-byte head and 56-byte extension items, CRC-32 checked
//   rdv20  the self-describing V8 record: size, field mask, the fields the mask names
//          (optionally zlib-compressed) and a MurmurHash3 trailer
// and the byte form of one record exchanged with the online service.
//
// Durations are kept in seconds (32-bit floats), percents are 0..100. A change of a stored
// field after reading is followed by DataChanged(), so that the next write recomputes the
// checksum.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/uExcBaseStats.h"

class QIODevice;

// ---------------------------------------------------------------------------------------------
// Enumerations (ordinals are stored)

enum class tCheckSumstate : uint8_t { crcNotCalculated, crcError, crcOkV6, crcOkV8 };
KV_ENUM_LAST(tCheckSumstate, crcOkV8)

enum class tResultOption : uint8_t { roTeacherAssigned, roDoUpload, roIsCustomized, roHasUnknownData, roHasVoiceLists };
KV_ENUM_LAST(tResultOption, roHasVoiceLists)
using tResultOptions = tSet<tResultOption>;

enum class tResultMainFieldV8 : uint8_t {
  rfZipContent,
  rfExerciseType,
  rfDateTime,
  rfScore,
  rfUserID,
  rfOptions,
  rfDevice,
  rfResultVersion,
  rfKorvaneVersion,
  rfCourseID,
  rfCourseVersion,
  rfModuleNumber,
  rfLessonNumber,
  rfLessonAutoInc,
  rfCourseTitle,
  rfModuleTitle,
  rfLessonTitle,
  rfQuestionsInLesson,
  rfUpgradeScore,
  rfDowngradeScore,
  rfReservedUInt16,
  rfReservedUInt64,
  rfReservedStr1,
  rfReservedStr2,
  rfQuestionItems,
  rfQuestionsAnswered,
  rfTotalDuration,
  rfAnswerDuration,
  rfTempo,
  rfAnswerDetails,
  rfAdditionalValues,
  rfAdditionAssetID
};
KV_ENUM_LAST(tResultMainFieldV8, rfAdditionAssetID)
using tResultMainFieldsV8 = tSet<tResultMainFieldV8>;

// The mask written when a record has none yet: no compression, course version, lesson id,
// reserved fields or additions.
inline constexpr uint32_t cResultDefaultMaskV8 = 0x3F0FDBFEu;

enum class tAnswerInputMethodV8 : uint8_t {
  aipV8Staff,
  aipV8Piano,
  aipV8Guitar,
  aipV8Solfege,
  aipV8MultiChoice,
  aipV8Quality,
  aipV8Keyboard,
  aipV8Mouse,
  aipV8Touch,
  aipV8Midi,
  aipV8Audio,
  aipV8_11,
  aipV8_12,
  aipV8_13,
  aipV8_14,
  aipV8_15
};
KV_ENUM_LAST(tAnswerInputMethodV8, aipV8_15)
using tAnswerInputMethodsV8 = tSet<tAnswerInputMethodV8>;

enum class tResultDeviceV8 : uint8_t { rdcNotSet, rdcWindows, rdcMacOS, rdciOS, rdcAndroid };
KV_ENUM_LAST(tResultDeviceV8, rdcAndroid)

enum class tResultVersionV8 : uint8_t { rvsNotSet, rvs2_0 };
KV_ENUM_LAST(tResultVersionV8, rvs2_0)

// Flags of the V6 head (16 bits); bits 3..12 carry no meaning.
enum class tResultOptionFileV6 : uint8_t {
  roV6Uploadable,
  roV6TeacherAssigned,
  roV6DoUpload,
  roX3,
  roX4,
  roX5,
  roX6,
  roX7,
  roX8,
  roX9,
  roX10,
  roX11,
  roX12
};
KV_ENUM_LAST(tResultOptionFileV6, roX12)
using tResultOptionsFileV6 = tSet<tResultOptionFileV6>;

// ---------------------------------------------------------------------------------------------
// Items

// True for 0..255 in the wide range, 0..37 in the narrow one (the range in which the program
// stores a tone definition as a predefined item).
bool IsPredefinedItemID(int32_t aID, bool aWideRange);

// One tone definition asked in the run. A predefined item has its definition's table index as
// ID and no name; a custom item has the definition's name and an ID derived from it.
struct tQuestionItemRec
{
  int32_t ID = 0;
  uint16_t Correct = 0;
  uint16_t Total = 0;
  QString Name;

  // The wide-range answer; a name that disagrees with it is reported.
  bool IsPredefined() const;
  // ID = the CRC-32 of the name's UTF-16LE bytes as a signed value, negated when it falls in
  // 0..255, so that a custom item never looks predefined.
  void SetIDfromStringHash();

  friend bool operator==(const tQuestionItemRec&, const tQuestionItemRec&) = default;
};

// One answered question.
struct tAnswerItemRec
{
  int16_t fScore = -1;  // hundredths of a percent; -1 = not set
  tResultInstruments UpperInstrument = tResultInstruments::rinNotSet;
  tResultInstruments LowerInstrument = tResultInstruments::rinNotSet;
  tAnswerInputMethods InputMethods;
  float AnswerDuration = 0;  // seconds
  int16_t Tempo = -1;
  tArrayOfInt QuestionOptions;
  int32_t QuestionID = -1;
  int32_t AnswerID = -1;
  // The answer's score stream; empty when none.
  QByteArray VoiceListStream;

  void Clear();
  // fScore rounded to a percent; without a score 100 when question and answer id are the same
  // (and not negative), else 0.
  int Score() const;
  void SetAsAnswerDetails(const tAnswerDetails& aAnswerDetails, bool aIncludeVoiceList, bool aIncludeInstruments);
  uint16_t GetInputMethodsAsV8() const;
  // False when the word holds methods this version does not know (2048 or more).
  bool SetInputMethodsAsV8(uint16_t aValue);
  // Lower instrument in the high nibble, upper in the low one.
  uint8_t GetInstrumentsAsV8() const;
  // False when a nibble holds no instrument code.
  bool SetInstrumentsAsV8(uint8_t aValue);

  friend bool operator==(const tAnswerItemRec&, const tAnswerItemRec&) = default;
};

// ---------------------------------------------------------------------------------------------
// The V6 layout

inline constexpr int cResultHeadSizeV6 = 366;
inline constexpr int cResultExtSizeV6 = 56;
inline constexpr int cResultSlotsV6 = 37;  // predefined ids 0..36
inline constexpr int cResultTitleSizeV6 = 80;
inline constexpr int cResultNameSizeV6 = 52;
inline constexpr uint8_t cResultEndMarkV6 = 255;

struct tFileResultHeadV6
{
  uint16_t _UserIDlow = 0;
  uint8_t ExerciseID = 0;
  uint8_t _UserIDhi = 0;
  double Datetime = 0;
  double Duration = 0;    // days
  double Answertime = 0;  // days
  uint64_t UniqueCourseID = 0;
  std::array<uint8_t, cResultTitleSizeV6> _Tutorname{};
  std::array<uint8_t, cResultTitleSizeV6> _Levelname{};
  uint16_t LessonNumber = 0;  // 0-based lesson + 1; 0 for a customised result
  int16_t ModuleNumber = 0;
  int16_t QuestionsInLesson = 0;
  uint8_t Upgrade = 0;
  uint8_t Downgrade = 0;
  int16_t Tempo = 0;
  uint16_t Flags = 0;  // tResultOptionsFileV6
  uint16_t Correct = 0;
  uint16_t QuestionsAnswered = 0;
  std::array<std::array<uint16_t, 2>, cResultSlotsV6> _Results{};  // (correct, total)
  uint16_t UserDefinedItems = 0;
  uint32_t CRC32 = 0;

  // Refuses (internal report, fields unchanged) a value outside 0..16,777,215.
  void SetUserID(int32_t aValue);
  int32_t UserID() const { return int32_t(_UserIDhi) * 65536 + _UserIDlow; }
  bool IsSameResult(const tFileResultHeadV6& aResultHead) const;

  std::array<uint8_t, cResultHeadSizeV6> ToBytes() const;
  static tFileResultHeadV6 FromBytes(const uint8_t* aBytes);
};

struct tChordResultNameItemV6
{
  uint16_t Correct = 0;
  uint16_t Total = 0;
  std::array<uint8_t, cResultNameSizeV6> _Name{};

  // A name of 52 characters or more loses its spaces first; then whole characters are dropped
  // from the end until the UTF-8 form fits.
  void SetName(const QString& aName);
  QString Name() const;

  std::array<uint8_t, cResultExtSizeV6> ToBytes() const;
  static tChordResultNameItemV6 FromBytes(const uint8_t* aBytes);
};

// The stored checksum of a V6 record: CRC-32 of the first 362 head bytes, continued over the
// extension bytes as a raw register update.
uint32_t ResultChecksumV6(const std::array<uint8_t, cResultHeadSizeV6>& aHead, const QByteArray& aExtBytes);

// ---------------------------------------------------------------------------------------------
// The result record

class tResultInfo
{
public:
  tResultInfo();

  // ---- Filling ----
  // From a finished run; the caller sets the user ID.
  void InitNewResult(const tExerciseType& aExerciseType, const tExerciseStatistics& aExcStats);
  void InitCourseResult(uint64_t aUniqueCourseID, int aModuleNumber, int aLessonNumber, int aLessonID,
                        const QString& aCourseTitle, const QString& aModuleTitle, const QString& aLessonTitle);
  void InitCustomizedResult(const QString& aPresetTitle);

  void SetQuestionItemCount(int aCount);
  int GetQuestionItemCount() const { return int(fQuestionItems.size()); }
  int QuestionItemCount() const { return GetQuestionItemCount(); }
  void SetQuestionItem(int aIndex, const tQuestionItemRec& aItem);
  tQuestionItemRec GetQuestionItem(int aIndex) const;
  int QuestionItemIndexOfID(int32_t aID) const;
  void SetAnswerItemCount(int aCount);
  int GetAnswerItemCount() const { return int(fAnswerItems.size()); }
  int AnswerItemCount() const { return GetAnswerItemCount(); }
  void SetAnswerItem(int aIndex, const tAnswerItemRec& aItem);
  tAnswerItemRec GetAnswerItem(int aIndex) const;

  bool GetOption(tResultOption aOption) const { return fOptions.Contains(aOption); }
  void SetOption(tResultOption aOption, bool aValue) { fOptions.Set(aOption, aValue); }
  tResultOptions Options() const { return fOptions; }

  void DataChanged() { fChecksumState = tCheckSumstate::crcNotCalculated; }
  void SetChecksum(uint32_t aValue, tCheckSumstate aChecksumVersion);

  // ---- Properties ----
  int32_t UserID() const { return fUserID; }
  void SetUserID(int32_t aValue) { fUserID = aValue; }
  int16_t Tempo() const { return fTempo; }
  void SetTempo(int16_t aValue) { fTempo = aValue; }
  float DurationS() const { return fTotalDuration; }
  void SetDurationS(float aValue) { fTotalDuration = aValue; }
  float AnswerDurationS() const { return fAnswerDuration; }
  void SetAnswerDurationS(float aValue) { fAnswerDuration = aValue; }
  tResultVersionV8 SourceVersion() const { return fVersion; }
  tResultDataVersion DataVersion() const { return fDataVersion; }
  tExerciseID ExerciseID() const { return fExerciseID; }
  const tExerciseType& ExerciseType() const { return fExerciseType; }
  // Sets the type and the exercise derived from it.
  void SetExerciseType(const tExerciseType& aExerciseType);
  tResultDeviceV8 Device() const { return fDevice; }
  uint32_t KorvaneVersion() const { return fKorvaneVersion; }
  uint64_t UniqueCourseID() const { return fUniqueCourseID; }
  const QString& CourseTitle() const { return fCourseTitle; }
  const QString& ModuleTitle() const { return fModuleTitle; }
  const QString& LessonTitle() const { return fLessonTitle; }
  int16_t ModuleNumber() const { return fModuleNumber; }
  int16_t LessonNumber() const { return fLessonNumber; }
  int16_t LessonID() const { return fLessonID; }
  int16_t QuestionsInLesson() const { return fQuestionsInLesson; }
  uint8_t UpgradeScore() const { return fUpgradeScore; }
  uint8_t DowngradeScore() const { return fDowngradeScore; }
  float Score() const { return fScore; }
  void SetScore(float aValue) { fScore = aValue; }
  double DateTime() const { return fDateTime; }
  void SetDateTime(double aValue) { fDateTime = aValue; }
  int16_t QuestionsAnswered() const { return fQuestionsAnswered; }
  void SetQuestionsAnswered(int16_t aValue) { fQuestionsAnswered = aValue; }
  void SetQuestionsInLesson(int16_t aValue) { fQuestionsInLesson = aValue; }
  void SetPassLevels(uint8_t aUpgradeScore, uint8_t aDowngradeScore);
  tCheckSumstate ChecksumState() const { return fChecksumState; }
  uint32_t CheckSum() const { return fCheckSum; }
  uint32_t IncludedValues() const { return fIncludedValues; }
  int32_t PredefinedCount() const { return fPredefinedCount; }

  // ---- Queries ----
  bool IsSameResult(double aDateTime) const { return fDateTime == aDateTime; }
  bool IsCompleted() const;
  bool IsPassed() const;
  tPassStatus PassStatus() const;
  // A negative index: the whole result; otherwise that question item (0 % for an item with no
  // questions).
  int ResultPercent(int aDetailedResultIndex) const;
  QString ResultPercentStr(int aDetailedResultIndex) const;
  int16_t CorrectAnswers() const;
  bool UsesCorrectCount() const;
  double DurationDT() const { return fTotalDuration / 86400.0; }
  double AnswerDurationDT() const { return fAnswerDuration / 86400.0; }
  QString LessonTitleWithPrefix() const;

  // ---- Stored forms ----
  // One record in the given form (rdv10 or rdv20); on success DataVersion() becomes it. False
  // at the end of the data, on a short or damaged record and on a bad checksum (then
  // ChecksumState() is crcError).
  bool ReadFromStream(QIODevice& aStream, tResultDataVersion aDataVersion);
  // One record. False, with nothing written, when the record cannot be stored in that form
  // (V6: a predefined item without a slot) or the stream refused bytes.
  bool WriteToStream(QIODevice& aStream, tResultDataVersion aDataVersion, bool aZipContent);
  bool ReadFromBytes(const QByteArray& aBytes, tResultDataVersion aDataVersion);
  bool WriteToBytes(QByteArray& aBytes, tResultDataVersion aDataVersion);

  // ---- V6 views ----
  // The head as it would be stored; recounts the predefined items. False when a predefined
  // item has no slot (ids 37 and above).
  bool GetAsFileRecordV6(tFileResultHeadV6& aHead);
  tFileResultHeadV6 AsFileRecordV6();
  std::vector<tChordResultNameItemV6> GetFileExtV6() const;
  std::vector<tChordResultNameItemV6> AsFileExtV6() const { return GetFileExtV6(); }
  void SetAsFileRecordV6(const tFileResultHeadV6& aHead);
  void SetFileExtV6(const std::vector<tChordResultNameItemV6>& aItems);

private:
  bool ReadFromStreamV6(QIODevice& aStream);
  bool WriteToStreamV6(QIODevice& aStream);
  bool ReadFromStreamV8(QIODevice& aStream);
  bool WriteToStreamV8(QIODevice& aStream, bool aZipContent);
  bool ParseContentV8(QIODevice& aContent, uint32_t aMask);
  void WriteContentV8(QIODevice& aContent, uint32_t aMask) const;
  // True when the checksum must be computed anew for a write in that state's form.
  bool ChecksumToRecompute(tCheckSumstate aForm) const;

  uint32_t fIncludedValues = 0;
  tExerciseType fExerciseType;
  tExerciseID fExerciseID = tExerciseID::excNone;
  tResultDeviceV8 fDevice = tResultDeviceV8::rdcNotSet;
  tResultVersionV8 fVersion = tResultVersionV8::rvsNotSet;
  uint32_t fKorvaneVersion = 0;
  uint64_t fUniqueCourseID = 0;
  double fDateTime = 0;
  float fTotalDuration = 0;
  float fAnswerDuration = 0;
  float fScore = 0;
  QString fCourseTitle;
  QString fModuleTitle;
  QString fLessonTitle;
  int32_t fUserID = 0;
  uint32_t fCheckSum = 0;
  int16_t fModuleNumber = -1;
  int16_t fLessonNumber = -1;
  int16_t fLessonID = -1;
  int16_t fQuestionsInLesson = 0;
  int16_t fTempo = 0;
  int16_t fQuestionsAnswered = 0;
  tResultOptions fOptions;
  uint8_t fUpgradeScore = 0;
  uint8_t fDowngradeScore = 0;
  int32_t fPredefinedCount = 0;
  std::vector<tQuestionItemRec> fQuestionItems;
  std::vector<tAnswerItemRec> fAnswerItems;
  tCheckSumstate fChecksumState = tCheckSumstate::crcNotCalculated;
  tResultDataVersion fDataVersion = tResultDataVersion::rdvNotSet;
};

// Bounds of the readers: the inflated content of one record, and one voice list.
inline constexpr int64_t cResultContentLimitV8 = int64_t(64) << 20;
