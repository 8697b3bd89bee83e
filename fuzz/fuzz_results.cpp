// Result records and result files. The first byte chooses:
//   bits 0-1  0: one V8 record (the byte form), 1: one V6 record, 2: a V6 result file of user 1,
//             3: a V8 result file of user 1 (double-file mode, with an empty V6 file)
//   bit 7     make the checksums fit before reading, so that the fields behind them are reached
// The rest is the record or the file. A record that is read is written in both forms and read
// back; a file is loaded, trimmed in a test run and marked as submitted, then removed.
#include "kvFuzzSupport.h"

#include "foundation/uCrc32.h"
#include "foundation/uMurmurHash3.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uStoredSeeds.h"
#include "users/uResults_Lists.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdlib>
#include <stdexcept>

namespace {

uint32_t U32(const QByteArray& aBytes, qsizetype aPos)
{
  return qFromLittleEndian<uint32_t>(aBytes.constData() + aPos);
}

// Renews the hash of each V8 record (behind a marker when aMarkers).
void FixV8(QByteArray& aBytes, bool aMarkers)
{
  qsizetype pos = 0;
  for (;;) {
    if (aMarkers) {
      if (aBytes.size() - pos < 4 || U32(aBytes, pos) != cResultFileMarkerV8)
        return;
      pos += 4;
    }
    if (aBytes.size() - pos < 8)
      return;
    const uint32_t size = U32(aBytes, pos);
    if (size < 8 || qsizetype(size) + 4 > aBytes.size() - pos)
      return;
    uint32_t hash = 0;
    MurmurHash3_x86_32(aBytes.constData() + pos, int32_t(size), hash, cResultRecordHashSeed);
    qToLittleEndian<uint32_t>(hash, aBytes.data() + pos + size);
    pos += qsizetype(size) + 4;
    if (!aMarkers)
      return;
  }
}

// Renews the CRC of each V6 record.
void FixV6(QByteArray& aBytes)
{
  qsizetype pos = 0;
  while (aBytes.size() - pos >= cResultHeadSizeV6) {
    const uint16_t items = qFromLittleEndian<uint16_t>(aBytes.constData() + pos + 360);
    const qsizetype length = cResultHeadSizeV6 + qsizetype(items) * cResultExtSizeV6;
    if (length > aBytes.size() - pos)
      return;
    uint32_t crc = Crc32(aBytes.constData() + pos, cResultHeadSizeV6 - 4);
    if (items > 0)
      Crc32Update(aBytes.constData() + pos + cResultHeadSizeV6, int32_t(length - cResultHeadSizeV6), crc);
    qToLittleEndian<uint32_t>(crc, aBytes.data() + pos + cResultHeadSizeV6 - 4);
    pos += length;
  }
}

void Check(bool aCondition, const char* aText)
{
  if (!aCondition) {
    std::fprintf(stderr, "fuzz_results: %s\n", aText);
    std::abort();
  }
}

void RoundTrip(tResultInfo& aResult)
{
  for (tResultDataVersion version : {tResultDataVersion::rdv20, tResultDataVersion::rdv10}) {
    QByteArray bytes;
    if (!aResult.WriteToBytes(bytes, version))
      continue;  // a result without a V6 form
    tResultInfo back;
    Check(back.ReadFromBytes(bytes, version), "a written record does not read back");
    Check(back.DateTime() == aResult.DateTime() || (back.DateTime() != back.DateTime()), "date changed");
    QByteArray again;
    Check(back.WriteToBytes(again, version), "a record read back cannot be written");
  }
  (void)aResult.PassStatus();
  (void)aResult.ResultPercentStr(-1);
  for (int i = 0; i < aResult.QuestionItemCount(); ++i)
    (void)aResult.ResultPercent(i);
}

void Files(const QByteArray& aBytes, bool aV8)
{
  if (aV8)
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("play"), tCloudApiVersion::cavApi12);
  const QString file = gPath.GetResultsFile(1);
  QString twin = file;
  twin.replace(twin.size() - 4, 4, QStringLiteral(".da8"));
  FuzzWriteFile(aV8 ? twin : file, aBytes);
  if (aV8)
    FuzzWriteFile(file, {});
  try {
    tResultsLoginUser list(1);
    list.LoadResults();
    int deleted = 0;
    list.DeleteResults(45000, deleted, true);
    tResultMemoryList submitted(false);
    for (int i = 0; i < list.Count(); ++i) {
      if (list[i]->GetOption(tResultOption::roDoUpload)) {
        list[i]->SetOption(tResultOption::roDoUpload, false);
        list[i]->DataChanged();
        submitted.Add(list[i]);
      }
    }
    list.ClearDoUploadFlag(submitted);
    list.LoadResults();
    list.SaveAllResults(false);
  } catch (const std::exception&) {
    // Consistency failures of damaged records are raised on purpose.
  }
  if (aV8)
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
  QDir folder(gPath.ResultsFolder());
  for (const QString& name : folder.entryList(QDir::Files))
    folder.remove(name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1 || aSize > 1 << 20)
    return 0;
  const uint8_t mode = aData[0];
  QByteArray bytes = FuzzBytes(aData + 1, aSize - 1);
  const int kind = mode & 3;
  if (mode & 0x80) {
    if (kind == 0)
      FixV8(bytes, false);
    else if (kind == 3)
      FixV8(bytes, true);
    else
      FixV6(bytes);
  }
  try {
    if (kind <= 1) {
      tResultInfo result;
      if (result.ReadFromBytes(bytes, kind == 0 ? tResultDataVersion::rdv20 : tResultDataVersion::rdv10))
        RoundTrip(result);
    } else {
      Files(bytes, kind == 3);
    }
  } catch (const std::exception&) {
    // Consistency failures of damaged records are raised on purpose.
  }
  return 0;
}
