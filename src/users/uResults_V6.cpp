// The fixed V6 layout of a result: a 366-byte head and 56-byte extension items.

#include "users/uResults.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uCrc32.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"

#include <QIODevice>

#include <cmath>
#include <cstring>

namespace {

// Little-endian field writers and readers over a byte buffer.
class tPut
{
public:
  // Writes fields one after another at fPos, in the order of the calls, with no bounds check, so
  // the buffer must hold every field written. Values are little-endian: U16(0x1234) stores 34 then
  // 12.
  explicit tPut(uint8_t* aBytes) : fBytes(aBytes) {}
  void U8(uint8_t aValue) { fBytes[fPos++] = aValue; }
  void U16(uint16_t aValue)
  {
    U8(uint8_t(aValue));
    U8(uint8_t(aValue >> 8));
  }
  void U32(uint32_t aValue)
  {
    U16(uint16_t(aValue));
    U16(uint16_t(aValue >> 16));
  }
  void U64(uint64_t aValue)
  {
    U32(uint32_t(aValue));
    U32(uint32_t(aValue >> 32));
  }
  // The double's bit pattern is copied rather than converted, so the value reads back exactly.
  void F64(double aValue)
  {
    uint64_t bits;
    std::memcpy(&bits, &aValue, sizeof bits);
    U64(bits);
  }
  template <size_t N>
  void Raw(const std::array<uint8_t, N>& aField)
  {
    std::memcpy(fBytes + fPos, aField.data(), N);
    fPos += int(N);
  }
  int Pos() const { return fPos; }

private:
  uint8_t* fBytes;
  int fPos = 0;
};

class tGet
{
public:
  // Reads fields in call order, mirroring tPut. FromBytes must therefore call its readers in
  // exactly the order ToBytes called the writers.
  explicit tGet(const uint8_t* aBytes) : fBytes(aBytes) {}
  uint8_t U8() { return fBytes[fPos++]; }
  uint16_t U16()
  {
    // The low byte is read in its own statement because the evaluation order of the two operands
    // of | is unspecified. This guarantees that the first byte in the buffer becomes the low byte.
    const uint16_t lo = U8();
    return uint16_t(lo | (uint16_t(U8()) << 8));
  }
  uint32_t U32()
  {
    const uint32_t lo = U16();
    return lo | (uint32_t(U16()) << 16);
  }
  uint64_t U64()
  {
    const uint64_t lo = U32();
    return lo | (uint64_t(U32()) << 32);
  }
  double F64()
  {
    const uint64_t bits = U64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  template <size_t N>
  void Raw(std::array<uint8_t, N>& aField)
  {
    std::memcpy(aField.data(), fBytes + fPos, N);
    fPos += int(N);
  }

private:
  const uint8_t* fBytes;
  int fPos = 0;
};

// Exercises whose V6 records carry question items.
bool HasQuestionItemsV6(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  // Only these exercises rebuild question items from the head's slots and extension items on load.
  // For any other exercise, SetAsFileRecordV6 ignores the slots.
  switch (aExerciseID) {
    case excChordId:
    case excIntvalId:
    case excChordInv:
    case excScaleId:
    case excChordProg:
    case excIntvalSing: return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Head and extension items

void tFileResultHeadV6::SetUserID(int32_t aValue)
{
  // The ID is stored as a 16-bit low part plus an 8-bit high part, so only 0..16777215 fits.
  // Example: 70000 gives low 4464 and high 1. An out-of-range value is reported and leaves the
  // stored ID as it was.
  if (aValue < 0 || aValue > 16777215) {
    kvWarnInternal(OSFormat("tFileResultHeadV6.SetUserID: out of range aValue:%d", {aValue}));
    return;
  }
  _UserIDlow = uint16_t(aValue & 0xFFFF);
  _UserIDhi = uint8_t(aValue >> 16);
}

// Compares only the identity and score fields. Titles, flags, slots, tempo and checksum are
// ignored, so two copies of one session that differ only in flags count as the same result.
bool tFileResultHeadV6::IsSameResult(const tFileResultHeadV6& aResultHead) const
{
  return Datetime == aResultHead.Datetime && Duration == aResultHead.Duration && Answertime == aResultHead.Answertime &&
         UniqueCourseID == aResultHead.UniqueCourseID && LessonNumber == aResultHead.LessonNumber &&
         ModuleNumber == aResultHead.ModuleNumber && Correct == aResultHead.Correct &&
         QuestionsAnswered == aResultHead.QuestionsAnswered;
}

// The order of writes here defines the file layout. Signed fields are stored as their 16-bit
// pattern, and the int16_t casts in FromBytes restore negative values. CRC32 comes last, which
// lets ResultChecksumV6 skip exactly the final 4 bytes.
std::array<uint8_t, cResultHeadSizeV6> tFileResultHeadV6::ToBytes() const
{
  std::array<uint8_t, cResultHeadSizeV6> bytes{};
  tPut put(bytes.data());
  put.U16(_UserIDlow);
  put.U8(ExerciseID);
  put.U8(_UserIDhi);
  put.F64(Datetime);
  put.F64(Duration);
  put.F64(Answertime);
  put.U64(UniqueCourseID);
  put.Raw(_Tutorname);
  put.Raw(_Levelname);
  put.U16(LessonNumber);
  put.U16(uint16_t(ModuleNumber));
  put.U16(uint16_t(QuestionsInLesson));
  put.U8(Upgrade);
  put.U8(Downgrade);
  put.U16(uint16_t(Tempo));
  put.U16(Flags);
  put.U16(Correct);
  put.U16(QuestionsAnswered);
  for (const auto& slot : _Results) {
    put.U16(slot[0]);
    put.U16(slot[1]);
  }
  put.U16(UserDefinedItems);
  put.U32(CRC32);
  return bytes;
}

// Reads without a length check; the caller must supply cResultHeadSizeV6 bytes, as
// ReadFromStreamV6 ensures before calling.
tFileResultHeadV6 tFileResultHeadV6::FromBytes(const uint8_t* aBytes)
{
  tFileResultHeadV6 head;
  tGet get(aBytes);
  head._UserIDlow = get.U16();
  head.ExerciseID = get.U8();
  head._UserIDhi = get.U8();
  head.Datetime = get.F64();
  head.Duration = get.F64();
  head.Answertime = get.F64();
  head.UniqueCourseID = get.U64();
  get.Raw(head._Tutorname);
  get.Raw(head._Levelname);
  head.LessonNumber = get.U16();
  head.ModuleNumber = int16_t(get.U16());
  head.QuestionsInLesson = int16_t(get.U16());
  head.Upgrade = get.U8();
  head.Downgrade = get.U8();
  head.Tempo = int16_t(get.U16());
  head.Flags = get.U16();
  head.Correct = get.U16();
  head.QuestionsAnswered = get.U16();
  for (auto& slot : head._Results) {
    slot[0] = get.U16();
    slot[1] = get.U16();
  }
  head.UserDefinedItems = get.U16();
  head.CRC32 = get.U32();
  return head;
}

// When the name is too long for the field, spaces are removed first so that more of the visible
// characters fit. One byte of the field is never written by StringToFixedUtf8, because it is given
// cResultNameSizeV6 - 1.
void tChordResultNameItemV6::SetName(const QString& aName)
{
  QString name = aName;
  if (name.size() >= cResultNameSizeV6)
    name.remove(QLatin1Char(' '));
  StringToFixedUtf8(name, _Name.data(), cResultNameSizeV6 - 1);
}

QString tChordResultNameItemV6::Name() const
{
  return FixedUtf8ToString(_Name.data(), cResultNameSizeV6 - 1);
}

std::array<uint8_t, cResultExtSizeV6> tChordResultNameItemV6::ToBytes() const
{
  std::array<uint8_t, cResultExtSizeV6> bytes{};
  tPut put(bytes.data());
  put.U16(Correct);
  put.U16(Total);
  put.Raw(_Name);
  return bytes;
}

tChordResultNameItemV6 tChordResultNameItemV6::FromBytes(const uint8_t* aBytes)
{
  tChordResultNameItemV6 item;
  tGet get(aBytes);
  item.Correct = get.U16();
  item.Total = get.U16();
  get.Raw(item._Name);
  return item;
}

// Hashes the head without its trailing 4-byte CRC field, then the extension bytes in order. The
// stored CRC therefore never affects the value, so the same call serves both writing and
// verifying.
uint32_t ResultChecksumV6(const std::array<uint8_t, cResultHeadSizeV6>& aHead, const QByteArray& aExtBytes)
{
  uint32_t crc = Crc32(aHead.data(), cResultHeadSizeV6 - 4);
  if (!aExtBytes.isEmpty())
    Crc32Update(aExtBytes.constData(), int32_t(aExtBytes.size()), crc);
  return crc;
}

// ---------------------------------------------------------------------------------------------
// Conversion of a result

bool tResultInfo::GetAsFileRecordV6(tFileResultHeadV6& aHead)
{
  // Starts from a fresh head so nothing from an earlier use of aHead survives; UserDefinedItems is
  // counted up from that default below.
  aHead = tFileResultHeadV6();
  aHead.SetUserID(fUserID);
  aHead.ExerciseID = uint8_t(Ord(ExerciseTypeToExerciseID(fExerciseType)));
  aHead.Datetime = fDateTime;
  // The result keeps durations in seconds and the file keeps them in days: 43200 s is stored as
  // 0.5.
  aHead.Duration = double(fTotalDuration) / 86400.0;
  aHead.Answertime = double(fAnswerDuration) / 86400.0;
  aHead.UniqueCourseID = fUniqueCourseID;
  StringToFixedUtf8(fLessonTitle, aHead._Levelname.data(), cResultTitleSizeV6 - 1);
  StringToFixedUtf8(fCourseTitle, aHead._Tutorname.data(), cResultTitleSizeV6 - 1);
  // LessonNumber 0 marks a customised result; any other lesson is stored one-based, so
  // fLessonNumber 0 becomes 1. SetAsFileRecordV6 reverses this, turning 0 back into customised
  // with fLessonNumber -1.
  aHead.LessonNumber = GetOption(tResultOption::roIsCustomized) ? 0 : uint16_t(fLessonNumber + 1);
  aHead.ModuleNumber = fModuleNumber;
  aHead.QuestionsInLesson = fQuestionsInLesson;
  aHead.Upgrade = fUpgradeScore;
  aHead.Downgrade = fDowngradeScore;
  aHead.Tempo = fTempo;
  tResultOptionsFileV6 flags;
  if (GetOption(tResultOption::roTeacherAssigned))
    flags.Include(tResultOptionFileV6::roV6TeacherAssigned);
  // roDoUpload sets two file flags, but only roV6DoUpload and roV6TeacherAssigned are read back on
  // load.
  if (GetOption(tResultOption::roDoUpload)) {
    flags.Include(tResultOptionFileV6::roV6DoUpload);
    flags.Include(tResultOptionFileV6::roV6Uploadable);
  }
  aHead.Flags = uint16_t(flags.Bits());
  // Correct holds either the count of correct answers or the score rounded into 16 bits. A
  // non-finite score counts as 0, so a score of 72.6 is stored as 73 and -3 as 0.
  if (UsesCorrectCount())
    aHead.Correct = uint16_t(CorrectAnswers());
  else
    aHead.Correct = uint16_t(std::clamp(int(std::nearbyint(std::isfinite(fScore) ? fScore : 0.0f)), 0, 65535));
  aHead.QuestionsAnswered = uint16_t(fQuestionsAnswered);

  bool allStored = true;
  // fPredefinedCount is recomputed here as a side effect. GetFileExtV6 depends on it, so this must
  // run first, as it does in WriteToStreamV6.
  fPredefinedCount = 0;
  for (const tQuestionItemRec& item : fQuestionItems) {
    if (item.IsPredefined()) {
      // A predefined item's ID is its slot index: item 3 with 5 correct of 8 fills slot 3 with {5,
      // 8}.
      if (item.ID < cResultSlotsV6) {
        aHead._Results[size_t(item.ID)] = {item.Correct, item.Total};
      } else {
        // A predefined item without a slot: as an extension item it would read back as a
        // custom item of another id, so the record has no V6 form.
        allStored = false;
        kvWarnInternal(OSFormat("tResultInfo.GetAsFileRecordV6: predefined item without V6 slot ID:%d", {item.ID}));
      }
      ++fPredefinedCount;
    } else {
      ++aHead.UserDefinedItems;
    }
  }
  // Copies the stored checksum; WriteToStreamV6 replaces it when ChecksumToRecompute asks for
  // that.
  aHead.CRC32 = fCheckSum;
  // A mismatch is only reported; the head is still filled and allStored is unaffected.
  if (fPredefinedCount + aHead.UserDefinedItems != GetQuestionItemCount())
    kvWarnInternal(
        OSFormat("tResultInfo.GetAsFileRecordV6: fPredefinedCount:%d UserDefinedItems:%d QuestionItemCount:%d",
                 {fPredefinedCount, int(aHead.UserDefinedItems), GetQuestionItemCount()}));
  return allStored;
}

tFileResultHeadV6 tResultInfo::AsFileRecordV6()
{
  tFileResultHeadV6 head;
  GetAsFileRecordV6(head);
  return head;
}

std::vector<tChordResultNameItemV6> tResultInfo::GetFileExtV6() const
{
  std::vector<tChordResultNameItemV6> items;
  const int count = GetQuestionItemCount() - fPredefinedCount;
  if (count < 0) {
    kvWarnInternal(OSFormat("tResultInfo.GetFileExtV6: Count:%d QuestionItemCount:%d fPredefinedCount:%d",
                            {count, GetQuestionItemCount(), fPredefinedCount}));
    return items;
  }
  // The custom items in their order (predefined items are stored in the head's slots, wherever
  // they stand in the list).
  for (const tQuestionItemRec& item : fQuestionItems) {
    if (IsPredefinedItemID(item.ID, true))
      continue;
    tChordResultNameItemV6 ext;
    ext.Correct = item.Correct;
    ext.Total = item.Total;
    ext.SetName(item.Name);
    items.push_back(ext);
  }
  return items;
}

void tResultInfo::SetAsFileRecordV6(const tFileResultHeadV6& aHead)
{
  // Customised results are expected to have both LessonNumber 0 and course ID 0. A mismatch is
  // reported and loading continues, with LessonNumber alone deciding roIsCustomized.
  if ((aHead.LessonNumber == 0) != (aHead.UniqueCourseID == 0))
    kvWarnInternal(OSFormat("tResultInfo.SetAsFileRecordV6: conflict LessonNumber:%d UniqueCourseID:%d",
                            {int(aHead.LessonNumber), aHead.UniqueCourseID}));
  fUserID = aHead.UserID();
  tExerciseType type;
  // An unknown exercise byte leaves the type at its default, and roHasUnknownData is set below, so
  // the record is kept but flagged.
  if (EnumInRange<tExerciseID>(aHead.ExerciseID)) {
    type.SetFromExerciseID(EnumFromOrd<tExerciseID>(aHead.ExerciseID), tExSourceMaterial::esmNotSet);
  }
  SetExerciseType(type);
  fDateTime = aHead.Datetime;
  fTotalDuration = float(aHead.Duration * 86400.0);
  fAnswerDuration = float(aHead.Answertime * 86400.0);
  fUniqueCourseID = aHead.UniqueCourseID;
  fLessonTitle = FixedUtf8ToString(aHead._Levelname.data(), cResultTitleSizeV6 - 1);
  fCourseTitle = FixedUtf8ToString(aHead._Tutorname.data(), cResultTitleSizeV6 - 1);
  fLessonNumber = int16_t(int(aHead.LessonNumber) - 1);
  fModuleNumber = aHead.ModuleNumber;
  fQuestionsInLesson = aHead.QuestionsInLesson;
  fUpgradeScore = aHead.Upgrade;
  fDowngradeScore = aHead.Downgrade;
  fTempo = aHead.Tempo;
  const tResultOptionsFileV6 flags = tResultOptionsFileV6::FromBits(aHead.Flags);
  fOptions = {};
  fOptions.Set(tResultOption::roTeacherAssigned, flags.Contains(tResultOptionFileV6::roV6TeacherAssigned));
  fOptions.Set(tResultOption::roDoUpload, flags.Contains(tResultOptionFileV6::roV6DoUpload));
  fOptions.Set(tResultOption::roIsCustomized, aHead.LessonNumber == 0);
  if (!EnumInRange<tExerciseID>(aHead.ExerciseID))
    fOptions.Include(tResultOption::roHasUnknownData);
  // For counting exercises the score is a percentage of the stored counts: 7 correct of 8 gives
  // 87.5. Zero answered gives 0 instead of dividing by zero.
  if (UsesCorrectCount())
    fScore = aHead.QuestionsAnswered == 0 ? 0.0f : float(aHead.Correct) * 100.0f / float(aHead.QuestionsAnswered);
  else
    fScore = aHead.Correct;
  fQuestionsAnswered = int16_t(aHead.QuestionsAnswered);
  fCheckSum = aHead.CRC32;

  fQuestionItems.clear();
  fPredefinedCount = 0;
  // Slots with a nonzero total become items in slot order. Then one empty placeholder is appended
  // per extension item, so predefined items always precede custom ones. SetFileExtV6 fills the
  // placeholders starting at index fPredefinedCount.
  if (HasQuestionItemsV6(fExerciseID)) {
    for (int slot = 0; slot < cResultSlotsV6; ++slot) {
      if (aHead._Results[size_t(slot)][1] == 0)
        continue;
      tQuestionItemRec item;
      item.ID = slot;
      item.Correct = aHead._Results[size_t(slot)][0];
      item.Total = aHead._Results[size_t(slot)][1];
      fQuestionItems.push_back(item);
      ++fPredefinedCount;
    }
    fQuestionItems.resize(fQuestionItems.size() + aHead.UserDefinedItems);
  }
  // V6 has no place for these V8 fields, so they are reset to not-set values.
  fVersion = tResultVersionV8::rvsNotSet;
  fDevice = tResultDeviceV8::rdcNotSet;
  fKorvaneVersion = 0;
  fModuleTitle.clear();
  fLessonID = -1;
  fAnswerItems.clear();
}

// Must follow SetAsFileRecordV6, which creates the placeholders. If the count does not match, for
// example for an exercise without question items, nothing is filled. Custom IDs are not stored in
// V6, so they are rebuilt from the name hash.
void tResultInfo::SetFileExtV6(const std::vector<tChordResultNameItemV6>& aItems)
{
  const int count = int(aItems.size());
  if (count + fPredefinedCount != GetQuestionItemCount()) {
    kvWarnInternal(OSFormat("tResultInfo.SetFileExtV6: Count:%d QuestionItemCount:%d fPredefinedCount:%d",
                            {count, GetQuestionItemCount(), fPredefinedCount}));
    return;
  }
  for (int i = 0; i < count; ++i) {
    tQuestionItemRec& item = fQuestionItems[size_t(fPredefinedCount + i)];
    item.Correct = aItems[size_t(i)].Correct;
    item.Total = aItems[size_t(i)].Total;
    item.Name = aItems[size_t(i)].Name();
    item.SetIDfromStringHash();
  }
}

// ---------------------------------------------------------------------------------------------
// Reading and writing

bool tResultInfo::WriteToStreamV6(QIODevice& aStream)
{
  tFileResultHeadV6 head;
  // A result without a full V6 form is rejected before any byte is written, so the stream stays at
  // a record boundary.
  if (!GetAsFileRecordV6(head)) {
    kvWarnInternal(OSFormat("tResultInfo.WriteToStream: result of %s left out of the V6 form",
                            {QString::number(fDateTime, 'f', 8)}));
    return false;
  }
  const std::vector<tChordResultNameItemV6> items = GetFileExtV6();
  QByteArray ext;
  ext.reserve(qsizetype(items.size()) * cResultExtSizeV6);
  for (const tChordResultNameItemV6& item : items) {
    const auto bytes = item.ToBytes();
    ext.append(reinterpret_cast<const char*>(bytes.data()), cResultExtSizeV6);
  }
  // Only when ChecksumToRecompute allows it is the checksum recomputed over the exact bytes about
  // to be written. The result's checksum state is then updated to match.
  if (ChecksumToRecompute(tCheckSumstate::crcOkV6)) {
    head.CRC32 = ResultChecksumV6(head.ToBytes(), ext);
    SetChecksum(head.CRC32, tCheckSumstate::crcOkV6);
  }
  const auto headBytes = head.ToBytes();
  const qint64 written = aStream.write(reinterpret_cast<const char*>(headBytes.data()), cResultHeadSizeV6);
  const qint64 writtenExt = ext.isEmpty() ? 0 : aStream.write(ext);
  return written == cResultHeadSizeV6 && writtenExt == ext.size();
}

bool tResultInfo::ReadFromStreamV6(QIODevice& aStream)
{
  // A short read, whether at the end of the data or in a truncated head, ends reading with False.
  const QByteArray headBytes = aStream.read(cResultHeadSizeV6);
  if (headBytes.size() != cResultHeadSizeV6)
    return false;
  const tFileResultHeadV6 head = tFileResultHeadV6::FromBytes(reinterpret_cast<const uint8_t*>(headBytes.constData()));
  // A head whose exercise byte is the end mark is treated as no record.
  if (head.ExerciseID == cResultEndMarkV6)
    return false;
  const qint64 extSize = qint64(head.UserDefinedItems) * cResultExtSizeV6;
  const QByteArray ext = extSize == 0 ? QByteArray() : aStream.read(extSize);
  if (ext.size() != extSize)
    return false;
  std::array<uint8_t, cResultHeadSizeV6> rawHead;
  std::memcpy(rawHead.data(), headBytes.constData(), cResultHeadSizeV6);
  // The checksum is verified over the raw bytes as read, not over a re-encoded head. On mismatch
  // only the checksum and its error state are recorded on this result, and the remaining fields
  // are left as they were.
  if (ResultChecksumV6(rawHead, ext) != head.CRC32) {
    SetChecksum(head.CRC32, tCheckSumstate::crcError);
    return false;
  }
  *this = tResultInfo();
  // Runs on the result reset just above, so no field of a previously read record survives.
  SetAsFileRecordV6(head);
  std::vector<tChordResultNameItemV6> items;
  items.reserve(head.UserDefinedItems);
  for (int i = 0; i < head.UserDefinedItems; ++i)
    items.push_back(
        tChordResultNameItemV6::FromBytes(reinterpret_cast<const uint8_t*>(ext.constData()) + i * cResultExtSizeV6));
  SetFileExtV6(items);
  // When the extension items could not be placed, for example for an exercise without question
  // items, the placeholders are dropped. The list then keeps only the slot items, and the
  // extension bytes were consumed but not used.
  if (fPredefinedCount + int(items.size()) != GetQuestionItemCount())
    fQuestionItems.resize(size_t(fPredefinedCount));  // the extension items were not taken
  // Set last because SetAsFileRecordV6 copies the checksum value but not its state.
  SetChecksum(head.CRC32, tCheckSumstate::crcOkV6);
  return true;
}
