// The self-describing V8 record of a result.

#include "users/uResults.h"

#include "foundation/uAES.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uMurmurHash3.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uStoredSeeds.h"
#include "theory/uExSetupDataV8.h"

#include <QBuffer>

#include <cmath>

namespace {

using enum tResultMainFieldV8;

// Maps a field to its single bit in the 32-bit mask by ordinal, so each field's ordinal must stay
// below 32 for the shift to be defined.
constexpr uint32_t Bit(tResultMainFieldV8 aField)
{
  return uint32_t(1) << Ord(aField);
}

bool Has(uint32_t aMask, tResultMainFieldV8 aField)
{
  return (aMask & Bit(aField)) != 0;
}

// Bits of the mask this version reads and drops.
constexpr uint32_t cUnknownMaskBits = Bit(rfReservedUInt16) | Bit(rfReservedUInt64) | Bit(rfReservedStr1) |
                                      Bit(rfReservedStr2) | Bit(rfAdditionalValues) | Bit(rfAdditionAssetID);

// Answer-item flags.
constexpr uint16_t aifLength = 1u << 0;
constexpr uint16_t aifScore = 1u << 1;
constexpr uint16_t aifDuration = 1u << 2;
constexpr uint16_t aifInputMethods = 1u << 3;
constexpr uint16_t aifInstruments = 1u << 4;
constexpr uint16_t aifTempo = 1u << 5;
constexpr uint16_t aifOptions = 1u << 6;
constexpr uint16_t aifQuestionID = 1u << 7;
constexpr uint16_t aifAnswerID = 1u << 8;
constexpr uint16_t aifVoiceList = 1u << 9;
constexpr uint16_t aifVoiceList32 = 1u << 10;
constexpr uint16_t aifReservedU8 = 1u << 11;
constexpr uint16_t aifReservedU32 = 1u << 12;
constexpr uint16_t aifReservedU64 = 1u << 13;
constexpr uint16_t aifReservedStr = 1u << 14;
constexpr uint16_t aifReservedTags = 1u << 15;

// Question-item flags.
constexpr uint8_t qifReservedU32 = 1u << 0;
constexpr uint8_t qifID = 1u << 1;
constexpr uint8_t qifName = 1u << 2;
constexpr uint8_t qifTotal = 1u << 3;
constexpr uint8_t qifCorrect = 1u << 4;
constexpr uint8_t qifReservedTags = 1u << 5;
constexpr uint8_t qifReservedU64 = 1u << 6;
constexpr uint8_t qifReservedStr = 1u << 7;

// Bytes left to read. On a sequential device this is only what is buffered now. Callers use it to
// bound counts and lengths before allocating or skipping, so a corrupt count fails early instead
// of reserving memory for data that is not there.
qint64 Remaining(const QIODevice& aStream)
{
  return aStream.isSequential() ? aStream.bytesAvailable() : aStream.size() - aStream.pos();
}

// Refuses to skip past the end, so a truncated record fails instead of stopping short at the end.
bool Skip(QIODevice& aStream, qint64 aCount)
{
  return aCount <= Remaining(aStream) && aStream.skip(aCount) == aCount;
}

// Steps over a u16 byte count and then that many bytes; fails if the count runs past the end.
bool SkipString(QIODevice& aStream)
{
  uint16_t count = 0;
  return StreamReadWord(aStream, count) && Skip(aStream, count);
}

// A u16 percent in hundredths.
uint16_t ScoreToWord(float aScore)
{
  // Rounds to hundredths, so 87.456 becomes 8745.6 and then 8746. NaN or infinity becomes 0,
  // negatives clamp to 0, and anything above 655.35 clamps to 65535. The reader divides by 100, so
  // 8746 reads back as 87.46.
  const double value = std::isfinite(aScore) ? std::nearbyint(double(aScore) * 100.0) : 0.0;
  return uint16_t(std::clamp(value, 0.0, 65535.0));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void tResultInfo::WriteContentV8(QIODevice& aContent, uint32_t aMask) const
{
  // The content carries no field tags; only the mask tells which values follow. ParseContentV8
  // must therefore read the same fields in exactly this order, and any field added here must be
  // added at the matching place there.
  QIODevice& s = aContent;
  if (Has(aMask, rfExerciseType)) {
    StreamWriteByte(s, uint8_t(Ord(fExerciseType.fSourceMaterial)));
    StreamWriteByte(s, uint8_t(Ord(fExerciseType.fSourceModifier)));
    StreamWriteByte(s, uint8_t(Ord(fExerciseType.fQuestionPresentation)));
    StreamWriteByte(s, uint8_t(Ord(fExerciseType.fAnswerType)));
  }
  if (Has(aMask, rfDateTime))
    StreamWriteDouble(s, fDateTime);
  if (Has(aMask, rfScore))
    StreamWriteWord(s, ScoreToWord(fScore));
  if (Has(aMask, rfUserID))
    StreamWriteInteger(s, fUserID);
  // Bit 0 is teacher-assigned and bit 1 is upload; the reader flags any value above 3 as unknown
  // data.
  if (Has(aMask, rfOptions)) {
    uint16_t options = 0;
    if (GetOption(tResultOption::roTeacherAssigned))
      options |= 1u;
    if (GetOption(tResultOption::roDoUpload))
      options |= 2u;
    StreamWriteWord(s, options);
  }
  if (Has(aMask, rfDevice))
    StreamWriteByte(s, uint8_t(Ord(fDevice)));
  if (Has(aMask, rfResultVersion))
    StreamWriteByte(s, uint8_t(Ord(fVersion)));
  if (Has(aMask, rfKorvaneVersion))
    StreamWriteCardinal(s, fKorvaneVersion);
  if (Has(aMask, rfCourseID))
    StreamWriteUInt64(s, fUniqueCourseID);
  if (Has(aMask, rfModuleNumber))
    StreamWriteSmallInt(s, fModuleNumber);
  if (Has(aMask, rfLessonNumber))
    StreamWriteSmallInt(s, fLessonNumber);
  if (Has(aMask, rfLessonAutoInc))
    StreamWriteSmallInt(s, fLessonID);
  if (Has(aMask, rfCourseTitle))
    StreamWriteString(s, fCourseTitle);
  if (Has(aMask, rfModuleTitle))
    StreamWriteString(s, fModuleTitle);
  if (Has(aMask, rfLessonTitle))
    StreamWriteString(s, fLessonTitle);
  if (Has(aMask, rfQuestionsInLesson))
    StreamWriteSmallInt(s, fQuestionsInLesson);
  if (Has(aMask, rfUpgradeScore))
    StreamWriteByte(s, fUpgradeScore);
  if (Has(aMask, rfDowngradeScore))
    StreamWriteByte(s, fDowngradeScore);
  // The reserved u16 is written as a fixed 100 and the reader only skips its two bytes.
  if (Has(aMask, rfReservedUInt16))
    StreamWriteWord(s, 100);
  if (Has(aMask, rfQuestionItems)) {
    // Clamped to fit the u16 count; items past 65535 are not written.
    const int count = std::min(GetQuestionItemCount(), 65535);
    StreamWriteWord(s, uint16_t(count));
    for (int i = 0; i < count; ++i) {
      const tQuestionItemRec& item = fQuestionItems[size_t(i)];
      // A name is left out only for the leading predefined items, and never when there is one.
      const bool withName = i >= fPredefinedCount || !item.Name.isEmpty();
      // 0x1E is qifID|qifName|qifTotal|qifCorrect; 0x1A is the same without qifName. The reader
      // reads fields in flag-bit order, so the values below must follow that order.
      StreamWriteByte(s, withName ? 0x1E : 0x1A);
      StreamWriteInteger(s, item.ID);
      if (withName)
        StreamWriteString(s, item.Name);
      StreamWriteWord(s, item.Total);
      StreamWriteWord(s, item.Correct);
    }
  }
  if (Has(aMask, rfTotalDuration))
    StreamWriteSingle(s, fTotalDuration);
  if (Has(aMask, rfAnswerDuration))
    StreamWriteSingle(s, fAnswerDuration);
  if (Has(aMask, rfTempo))
    StreamWriteSmallInt(s, fTempo);
  if (Has(aMask, rfQuestionsAnswered))
    StreamWriteSmallInt(s, fQuestionsAnswered);
  if (Has(aMask, rfAnswerDetails)) {
    const bool counting = UsesCorrectCount();
    const bool withVoiceLists = GetOption(tResultOption::roHasVoiceLists);
    // Indexes fAnswerItems up to fQuestionsAnswered. WriteToStreamV8 drops rfAnswerDetails when
    // there are fewer items, so this loop relies on being called through it with a checked mask.
    for (int i = 0; i < fQuestionsAnswered; ++i) {
      const tAnswerItemRec& item = fAnswerItems[size_t(i)];
      const bool hasVoiceList = !item.VoiceListStream.isEmpty();
      // 0x1FF sets length through answer ID, and 0x3FF adds the voice list. Absent values are then
      // cleared. Example: a counting item with empty input methods, no instruments, options, tempo
      // or voice list gives 0x1FF minus 0x02, 0x08, 0x10, 0x20 and 0x40, which is 0x185: length,
      // duration, question ID and answer ID.
      uint16_t flags = withVoiceLists && hasVoiceList ? 0x3FF : 0x1FF;
      if (counting)
        flags &= uint16_t(~aifScore);
      else {
        if (item.QuestionID < 0)
          flags &= uint16_t(~aifQuestionID);
        if (item.AnswerID < 0)
          flags &= uint16_t(~aifAnswerID);
      }
      if (item.InputMethods.IsEmpty())
        flags &= uint16_t(~aifInputMethods);
      if (item.UpperInstrument == tResultInstruments::rinNotSet &&
          item.LowerInstrument == tResultInstruments::rinNotSet)
        flags &= uint16_t(~aifInstruments);
      if (item.QuestionOptions.empty())
        flags &= uint16_t(~aifOptions);
      if (item.Tempo < 1)
        flags &= uint16_t(~aifTempo);
      if (!hasVoiceList)
        flags &= uint16_t(~aifVoiceList);
      // A voice list longer than a u16 can count switches its length prefix to 32 bits.
      if ((flags & aifVoiceList) != 0 && item.VoiceListStream.size() > 65535)
        flags |= aifVoiceList32;

      StreamWriteWord(s, flags);
      // aifLength is always set, so each entry gets a u32 placeholder that is patched below with
      // the bytes written after it. A reader can then seek past parts it does not know. This
      // requires a seekable device, as the QBuffer from WriteToStreamV8 is.
      int64_t lengthPos = 0;
      StreamReserveCardinal(s, lengthPos);
      const qint64 start = s.pos();
      if (flags & aifScore)
        StreamWriteSmallInt(s, item.fScore);
      if (flags & aifDuration)
        StreamWriteSingle(s, item.AnswerDuration);
      if (flags & aifInputMethods)
        StreamWriteWord(s, item.GetInputMethodsAsV8());
      if (flags & aifInstruments)
        StreamWriteByte(s, item.GetInstrumentsAsV8());
      if (flags & aifTempo)
        StreamWriteSmallInt(s, item.Tempo);
      if (flags & aifOptions) {
        // Clamped like the question items so the count fits its u16.
        const size_t n = std::min(item.QuestionOptions.size(), size_t(65535));
        StreamWriteWord(s, uint16_t(n));
        for (size_t k = 0; k < n; ++k)
          StreamWriteInteger(s, item.QuestionOptions[k]);
      }
      if (flags & aifQuestionID)
        StreamWriteInteger(s, item.QuestionID);
      if (flags & aifAnswerID)
        StreamWriteInteger(s, item.AnswerID);
      if (flags & aifVoiceList) {
        if (flags & aifVoiceList32)
          StreamWriteCardinal(s, uint32_t(item.VoiceListStream.size()));
        else
          StreamWriteWord(s, uint16_t(item.VoiceListStream.size()));
        s.write(item.VoiceListStream);
      }
      // Example: a body of 12 bytes patches the placeholder to 12; the flag word and the length
      // itself are not counted.
      StreamPatchCardinal(s, lengthPos, uint32_t(s.pos() - start));
    }
  }
}

// Builds the record as a u32 size, a u32 mask, the content, and a u32 checksum. The size counts
// itself, the mask and the content, but not the checksum. The mask is settled first because it
// decides both the content and the head, and the hash is taken over the finished head and content.
bool tResultInfo::WriteToStreamV8(QIODevice& aStream, bool aZipContent)
{
  // 1. The mask.
  uint32_t mask = fIncludedValues;
  // A zero mask means none was chosen, so the default is used. For customized results the
  // course-location fields are dropped. ReadFromStreamV8 infers roIsCustomized from the same
  // missing bits.
  if (mask == 0) {
    mask = cResultDefaultMaskV8;
    if (GetOption(tResultOption::roIsCustomized))
      mask &= ~(Bit(rfCourseID) | Bit(rfModuleNumber) | Bit(rfLessonNumber) | Bit(rfLessonAutoInc) |
                Bit(rfCourseTitle) | Bit(rfModuleTitle));
  }
  // 2. Compression as asked.
  const bool wasZipped = Has(mask, rfZipContent);
  // The compression bit follows the argument, whatever the stored mask held.
  mask = aZipContent ? mask | Bit(rfZipContent) : mask & ~Bit(rfZipContent);
  // 3. Absent values and fields this writer does not write.
  if (fDevice == tResultDeviceV8::rdcNotSet)
    mask &= ~Bit(rfDevice);
  if (fVersion == tResultVersionV8::rvsNotSet)
    mask &= ~Bit(rfResultVersion);
  if (fKorvaneVersion == 0)
    mask &= ~Bit(rfKorvaneVersion);
  if (fQuestionItems.empty())
    mask &= ~Bit(rfQuestionItems);
  if (fModuleTitle.isEmpty())
    mask &= ~Bit(rfModuleTitle);
  if (fLessonID < 0)
    mask &= ~Bit(rfLessonAutoInc);
  // Details need one item for each answered question, otherwise they are left out entirely.
  if (GetAnswerItemCount() < fQuestionsAnswered)
    mask &= ~Bit(rfAnswerDetails);
  if (Has(mask, rfCourseVersion))
    kvWarnInternal(QStringLiteral("tResultInfo.WriteToStreamV8: rfCourseVersion not implemented"));
  if (Has(mask, rfAdditionalValues))
    kvWarnInternal(QStringLiteral("tResultInfo.WriteToStreamV8: rfAdditionalValues not implemented"));
  if (Has(mask, rfAdditionAssetID))
    kvWarnInternal(QStringLiteral("tResultInfo.WriteToStreamV8: rfAdditionAssetID not implemented"));
  // Fields this writer has no code for are cleared, so the mask never announces bytes the content
  // does not hold.
  mask &= ~(Bit(rfCourseVersion) | Bit(rfAdditionalValues) | Bit(rfAdditionAssetID) | Bit(rfReservedUInt64) |
            Bit(rfReservedStr1) | Bit(rfReservedStr2));

  // 4. The content, compressed when that makes it shorter.
  QBuffer plain;
  plain.open(QIODevice::ReadWrite);
  WriteContentV8(plain, mask);
  QByteArray content = plain.data();
  // Compression is kept only when it shortens the content. Otherwise the bit is cleared, so the
  // reader takes the bytes as plain. Small content, where zlib's overhead outweighs the savings,
  // ends up plain.
  if (Has(mask, rfZipContent)) {
    QBuffer zipped;
    zipped.open(QIODevice::WriteOnly);
    plain.seek(0);
    StreamWriteCompressed(plain, zipped);
    if (zipped.data().size() < content.size())
      content = zipped.data();
    else
      mask &= ~Bit(rfZipContent);
  }
  // The size word must hold the content plus the 8 head bytes.
  if (content.size() > qsizetype(0xFFFFFFFFu - 8)) {
    kvAssert(false, "tResultInfo.WriteToStreamV8");
    return false;
  }
  // Example: 120 content bytes give a size of 128. The stream then receives 132 bytes once the
  // 4-byte checksum is appended, hence the +4 in the reservation.
  const uint32_t size = uint32_t(8 + content.size());
  QByteArray record;
  record.reserve(qsizetype(size) + 4);
  {
    // The head goes through the same StreamWriteCardinal encoding that ReadFromStreamV8 uses to
    // rebuild it before hashing, so both hash identical bytes. The scope closes the buffer before
    // append touches the array.
    QBuffer head(&record);
    head.open(QIODevice::WriteOnly);
    StreamWriteCardinal(head, size);
    StreamWriteCardinal(head, mask);
  }
  record.append(content);
  kvAssert(record.size() == qsizetype(size), "tResultInfo.WriteToStreamV8");

  // 5. The checksum.
  const bool zipChanged = wasZipped != Has(mask, rfZipContent);
  (void)zipChanged;  // a changed compression changes the bytes: ChecksumToRecompute covers it
  // The mask actually written is stored before the checksum step, so the object describes the
  // record it produced.
  fIncludedValues = mask;
  // The hash covers size, mask and content, never itself. When no recompute is called for, the
  // existing fCheckSum is appended unchanged.
  if (ChecksumToRecompute(tCheckSumstate::crcOkV8)) {
    uint32_t hash = 0;
    MurmurHash3_x86_32(record.constData(), int32_t(record.size()), hash, cResultRecordHashSeed);
    SetChecksum(hash, tCheckSumstate::crcOkV8);
  }
  {
    QBuffer tail(&record);
    tail.open(QIODevice::Append);
    StreamWriteCardinal(tail, fCheckSum);
  }
  // Succeeds only if the whole record, checksum included, was written.
  return aStream.write(record) == record.size();
}

// ---------------------------------------------------------------------------------------------
// Reading

bool tResultInfo::ParseContentV8(QIODevice& s, uint32_t aMask)
{
  // Collects signs of data this version cannot represent. They are reported once at the end as
  // roHasUnknownData instead of failing the read. Fields are assigned as they are read, so a
  // failure midway leaves earlier fields set.
  bool unknown = (aMask & cUnknownMaskBits) != 0;
  if (Has(aMask, rfExerciseType)) {
    uint8_t b[4];
    for (uint8_t& v : b)
      if (!StreamReadByte(s, v))
        return false;
    tExerciseType type;
    type.fSourceMaterial = tExSourceMaterial(b[0]);
    type.fSourceModifier = tExSourceModifier(b[1]);
    type.fQuestionPresentation = tExQuestionPresentation(b[2]);
    type.fAnswerType = tExAnswerType(b[3]);
    SetExerciseType(type);
    // An exercise type that leaves fExerciseID at excNone is kept but counted as unknown data.
    if (fExerciseID == tExerciseID::excNone)
      unknown = true;
  }
  if (Has(aMask, rfDateTime) && !StreamReadDouble(s, fDateTime))
    return false;
  if (Has(aMask, rfScore)) {
    uint16_t score = 0;
    if (!StreamReadWord(s, score))
      return false;
    // Undoes ScoreToWord: 8746 becomes 87.46.
    fScore = float(score) / 100.0f;
  }
  if (Has(aMask, rfUserID) && !StreamReadInteger(s, fUserID))
    return false;
  if (Has(aMask, rfOptions)) {
    uint16_t options = 0;
    if (!StreamReadWord(s, options))
      return false;
    fOptions = {};
    fOptions.Set(tResultOption::roTeacherAssigned, (options & 1u) != 0);
    fOptions.Set(tResultOption::roDoUpload, (options & 2u) != 0);
    if (options > 3)
      unknown = true;
  }
  if (Has(aMask, rfDevice)) {
    uint8_t v = 0;
    if (!StreamReadByte(s, v))
      return false;
    fDevice = tResultDeviceV8(v);
  }
  if (Has(aMask, rfResultVersion)) {
    uint8_t v = 0;
    if (!StreamReadByte(s, v))
      return false;
    fVersion = tResultVersionV8(v);
  }
  if (Has(aMask, rfKorvaneVersion) && !StreamReadCardinal(s, fKorvaneVersion))
    return false;
  if (Has(aMask, rfCourseID) && !StreamReadUInt64(s, fUniqueCourseID))
    return false;
  // Course version is never written by WriteToStreamV8; here its two bytes are only skipped.
  if (Has(aMask, rfCourseVersion) && !Skip(s, 2))
    return false;
  if (Has(aMask, rfModuleNumber) && !StreamReadSmallInt(s, fModuleNumber))
    return false;
  if (Has(aMask, rfLessonNumber) && !StreamReadSmallInt(s, fLessonNumber))
    return false;
  if (Has(aMask, rfLessonAutoInc) && !StreamReadSmallInt(s, fLessonID))
    return false;
  if (Has(aMask, rfCourseTitle) && !StreamReadString(s, fCourseTitle))
    return false;
  if (Has(aMask, rfModuleTitle) && !StreamReadString(s, fModuleTitle))
    return false;
  if (Has(aMask, rfLessonTitle) && !StreamReadString(s, fLessonTitle))
    return false;
  if (Has(aMask, rfQuestionsInLesson) && !StreamReadSmallInt(s, fQuestionsInLesson))
    return false;
  if (Has(aMask, rfUpgradeScore) && !StreamReadByte(s, fUpgradeScore))
    return false;
  if (Has(aMask, rfDowngradeScore) && !StreamReadByte(s, fDowngradeScore))
    return false;
  if (Has(aMask, rfReservedUInt16) && !Skip(s, 2))
    return false;
  if (Has(aMask, rfReservedUInt64) && !Skip(s, 8))
    return false;
  if (Has(aMask, rfReservedStr1) && !SkipString(s))
    return false;
  if (Has(aMask, rfReservedStr2) && !SkipString(s))
    return false;
  if (Has(aMask, rfQuestionItems)) {
    uint16_t count = 0;
    // Each entry takes at least its flag byte, so a count above the bytes left cannot be genuine.
    // For example, a count of 500 with 100 bytes left fails before allocating.
    if (!StreamReadWord(s, count) || count > Remaining(s))  // every entry has a flag byte
      return false;
    fQuestionItems.assign(count, tQuestionItemRec());
    for (tQuestionItemRec& item : fQuestionItems) {
      uint8_t flags = 0;
      if (!StreamReadByte(s, flags))
        return false;
      // Fields are laid out in flag-bit order, reserved U32 first and reserved string last. The
      // reserved ones are skipped but mark the record as carrying unknown data.
      if (flags & (qifReservedU32 | qifReservedTags | qifReservedU64 | qifReservedStr))
        unknown = true;
      if ((flags & qifReservedU32) && !Skip(s, 4))
        return false;
      if ((flags & qifID) && !StreamReadInteger(s, item.ID))
        return false;
      if ((flags & qifName) && !StreamReadString(s, item.Name))
        return false;
      if ((flags & qifTotal) && !StreamReadWord(s, item.Total))
        return false;
      if ((flags & qifCorrect) && !StreamReadWord(s, item.Correct))
        return false;
      if ((flags & qifReservedTags) && !tAddValueTagStreamer::ReadSkipAll(s))
        return false;
      if ((flags & qifReservedU64) && !Skip(s, 8))
        return false;
      if ((flags & qifReservedStr) && !SkipString(s))
        return false;
    }
  }
  if (Has(aMask, rfTotalDuration) && !StreamReadSingle(s, fTotalDuration))
    return false;
  if (Has(aMask, rfAnswerDuration) && !StreamReadSingle(s, fAnswerDuration))
    return false;
  if (Has(aMask, rfTempo) && !StreamReadSmallInt(s, fTempo))
    return false;
  if (Has(aMask, rfQuestionsAnswered) && !StreamReadSmallInt(s, fQuestionsAnswered))
    return false;
  if (Has(aMask, rfAnswerDetails)) {
    // A negative answered count yields no entries. The bound allows 2 bytes per entry for its flag
    // word.
    const int count = std::max<int>(fQuestionsAnswered, 0);
    if (count * qint64(2) > Remaining(s))  // every entry has a flag word
      return false;
    fAnswerItems.assign(size_t(count), tAnswerItemRec());
    for (tAnswerItemRec& item : fAnswerItems) {
      item.Clear();
      uint16_t flags = 0;
      if (!StreamReadWord(s, flags))
        return false;
      // Any of bits 11 to 15, the reserved ones, is set.
      if (flags >= 2048)
        unknown = true;
      qint64 end = -1;
      // Without aifLength, end stays -1 and no position check is made, so the entry must consist
      // of exactly the parts this code reads.
      if (flags & aifLength) {
        uint32_t length = 0;
        if (!StreamReadCardinal(s, length) || length > Remaining(s))
          return false;
        end = s.pos() + length;
      }
      if ((flags & aifScore) && !StreamReadSmallInt(s, item.fScore))
        return false;
      if ((flags & aifDuration) && !StreamReadSingle(s, item.AnswerDuration))
        return false;
      if (flags & aifInputMethods) {
        uint16_t methods = 0;
        if (!StreamReadWord(s, methods))
          return false;
        if (!item.SetInputMethodsAsV8(methods))
          unknown = true;
      }
      if (flags & aifInstruments) {
        uint8_t instruments = 0;
        if (!StreamReadByte(s, instruments))
          return false;
        if (!item.SetInstrumentsAsV8(instruments))
          unknown = true;
      }
      if ((flags & aifTempo) && !StreamReadSmallInt(s, item.Tempo))
        return false;
      if (flags & aifOptions) {
        uint16_t n = 0;
        // The bound allows 4 bytes per option before the vector is sized.
        if (!StreamReadWord(s, n) || qint64(n) * 4 > Remaining(s))
          return false;
        item.QuestionOptions.assign(n, 0);
        for (int32_t& option : item.QuestionOptions)
          if (!StreamReadInteger(s, option))
            return false;
      }
      if ((flags & aifQuestionID) && !StreamReadInteger(s, item.QuestionID))
        return false;
      if ((flags & aifAnswerID) && !StreamReadInteger(s, item.AnswerID))
        return false;
      if (flags & aifVoiceList) {
        uint32_t length = 0;
        if (flags & aifVoiceList32) {
          if (!StreamReadCardinal(s, length))
            return false;
        } else {
          uint16_t length16 = 0;
          if (!StreamReadWord(s, length16))
            return false;
          length = length16;
        }
        if (length > Remaining(s))
          return false;
        // A short read, possible on a sequential device, fails the entry.
        item.VoiceListStream = s.read(length);
        if (item.VoiceListStream.size() != qsizetype(length))
          return false;
        // Setting this lets a later WriteContentV8 write voice lists again; it writes them only
        // when this option is on.
        fOptions.Include(tResultOption::roHasVoiceLists);
      }
      if ((flags & aifReservedU8) && !Skip(s, 1))
        return false;
      if ((flags & aifReservedU32) && !Skip(s, 4))
        return false;
      if ((flags & aifReservedU64) && !Skip(s, 8))
        return false;
      if ((flags & aifReservedStr) && !SkipString(s))
        return false;
      if ((flags & aifReservedTags) && !tAddValueTagStreamer::ReadSkipAll(s))
        return false;
      if (end >= 0) {
        // The entry's own length: parts of a later version are passed over; an entry shorter
        // than its parts is damaged.
        if (s.pos() > end || !s.seek(end))
          return false;
      }
    }
  }
  // Both trailing fields are skipped, and their mask bits are in cUnknownMaskBits, so they already
  // set the unknown flag.
  if (Has(aMask, rfAdditionalValues) && !tAddValueTagStreamer::ReadSkipAll(s))
    return false;
  if (Has(aMask, rfAdditionAssetID) && !SkipString(s))
    return false;
  if (unknown)
    fOptions.Include(tResultOption::roHasUnknownData);
  return true;
}

// Reads the size and mask, checks that the rest of the record and its hash are available, and
// rebuilds the 8-byte head in front of the content. The hash then covers the same bytes the writer
// hashed. On a mismatch, only the checksum state changes before returning false. Otherwise the
// object is reset, and the content is inflated if needed and parsed.
bool tResultInfo::ReadFromStreamV8(QIODevice& aStream)
{
  uint32_t size = 0;
  uint32_t mask = 0;
  if (!StreamReadCardinal(aStream, size) || !StreamReadCardinal(aStream, mask))
    return false;
  // The record and its hash must be there before anything is allocated for them.
  if (size < 8 || qint64(size) - 8 + 4 > Remaining(aStream))
    return false;
  // Example: a size of 128 needs 124 more bytes, which is 120 of content plus the 4-byte hash.
  QByteArray record(qsizetype(size), Qt::Uninitialized);
  {
    QBuffer head(&record);
    head.open(QIODevice::WriteOnly);
    StreamWriteCardinal(head, size);
    StreamWriteCardinal(head, mask);
  }
  if (aStream.read(record.data() + 8, size - 8) != qint64(size) - 8)
    return false;
  uint32_t stored = 0;
  if (!StreamReadCardinal(aStream, stored))
    return false;
  uint32_t hash = 0;
  MurmurHash3_x86_32(record.constData(), int32_t(record.size()), hash, cResultRecordHashSeed);
  if (hash != stored) {
    SetChecksum(stored, tCheckSumstate::crcError);
    return false;
  }

  *this = tResultInfo();
  // The object was reset just above, after the hash matched, so any failure from here leaves a
  // partly filled default object.
  QByteArray content = record.mid(8);
  record.clear();
  if (Has(mask, rfZipContent)) {
    QBuffer inflated;
    inflated.open(QIODevice::WriteOnly);
    try {
      // Inflation is capped at cResultContentLimitV8, and any exception it throws becomes a failed
      // read.
      ZlibInflate(content, inflated, cResultContentLimitV8);
    } catch (const std::exception&) {
      return false;
    }
    content = inflated.data();
  }
  QBuffer fields(&content);
  fields.open(QIODevice::ReadOnly);
  if (!ParseContentV8(fields, mask))
    return false;
  // Plain content must be consumed exactly; trailing bytes mean the mask and size disagree.
  // Inflated content is not checked this way.
  if (!Has(mask, rfZipContent) && !fields.atEnd()) {
    kvAssert(false, "tResultInfo.ReadFromStreamV8: Bytes read <> Size");
    return false;
  }
  const uint32_t courseBits = Bit(rfCourseID) | Bit(rfModuleNumber) | Bit(rfLessonNumber);
  // Customized is inferred when any of the three course-location bits is absent, matching what
  // WriteToStreamV8 drops for customized results.
  fOptions.Set(tResultOption::roIsCustomized, (mask & courseBits) != courseBits);
  fIncludedValues = mask;
  SetChecksum(stored, tCheckSumstate::crcOkV8);
  return true;
}
