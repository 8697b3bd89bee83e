// Note records and the records they carry: the first byte picks the reader (and, for the
// newer note record, three more bytes give the voice's included values); the rest is the
// stream, read record after record until a reader fails or the stream ends. What was read is
// written again, which must not fail either.
#include "kvFuzzSupport.h"

#include "foundation/uBasicDef.h"
#include "theory/uExSetupDataV8.h"
#include "theory/uLabels.h"
#include "theory/uNote.h"
#include "theory/uNote_Records.h"

#include <QBuffer>

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

namespace {

// Maps any code to one of four versions by code % 4; for example, mode byte 0x35 gives 0x35 >> 4 =
// 3, which is vlvFuture.
tVoiceListVersion VersionFrom(uint8_t aCode)
{
  static constexpr tVoiceListVersion cVersions[] = {tVoiceListVersion::vlv60, tVoiceListVersion::vlv80in60,
                                                    tVoiceListVersion::vlv80, tVoiceListVersion::vlvFuture};
  return cVersions[aCode % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 4)
    return 0;
  // Bits 0 to 2 (mode % 8) pick the reader. Bit 4 picks the version for case 0, and the high four
  // bits pick the version for cases 2 to 4 through VersionFrom.
  const uint8_t mode = aData[0];
  const tVoiceListVersion version = VersionFrom(mode >> 4);
  // Bytes 1 to 3 form a 24-bit little-endian bit set, which only case 1 uses; for example, bytes
  // 01 00 80 give 0x800001.
  const auto options =
      tVoiceIncludedValuesV8::FromBits(uint64_t(aData[1]) | uint64_t(aData[2]) << 8 | uint64_t(aData[3]) << 16);
  QByteArray bytes = FuzzBytes(aData + 4, aSize - 4);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  QByteArray outBytes;
  QBuffer out(&outBytes);
  out.open(QIODevice::WriteOnly);
  // Is passed by reference to every reader that takes it and is kept across records; its value is
  // never checked here.
  bool unknown = false;
  // Reads at most 64 records per input. Any reader that fails ends the whole run at once, so later
  // records are only reached after successful ones.
  for (int record = 0; record < 64 && !stream.atEnd(); ++record) {
    try {
      switch (mode % 8) {
        case 0: {
          tNote note;
          // Case 0 also reads bit 4 of the mode directly, so 0x10 selects vlv80in60 and otherwise
          // vlv60 is used, independent of VersionFrom.
          if (!tNoteRecords::ReadStreamV6(note, stream,
                                          (mode & 0x10) ? tVoiceListVersion::vlv80in60 : tVoiceListVersion::vlv60))
            return 0;
          tNoteRecords::WriteStreamV6(note, out,
                                      (mode & 0x10) ? tVoiceListVersion::vlv80in60 : tVoiceListVersion::vlv60, false);
          break;
        }
        case 1: {
          tNote note;
          if (!tNoteRecords::ReadStreamV8(note, stream, tVoiceListVersion::vlv80, options, unknown))
            return 0;
          tNoteRecords::WriteStreamV8(note, out, tVoiceListVersion::vlv80, options);
          break;
        }
        case 2: {
          tNote note;
          if (!note.NoteLinkList().ReadStream(stream, version, unknown))
            return 0;
          note.NoteLinkList().WriteStream(out, version, tNoteLinkTypes::All());
          break;
        }
        case 3: {
          tNoteArticulationList marks;
          if (!marks.ReadStream(stream, version, unknown))
            return 0;
          marks.WriteStream(out, version);
          break;
        }
        case 4: {
          tLabelNote label(QString{});
          if (!label.ReadFromStream(stream, version, unknown))
            return 0;
          label.WriteToStream(out, version);
          break;
        }
        case 5:
          if (!tAddValueTagStreamer::ReadSkipAll(stream))
            return 0;
          break;
        case 6: {
          const bool ok = tAddValueTagStreamer::ReadAll(
              stream, [&](const tAddValueTag& aTag, uint32_t aSize, bool& aAbort, bool& aConsumed) {
                // For tags whose id is divisible by 3 with a payload of at most 64 bytes, the
                // callback reads the payload itself and marks it consumed; for example, id 3 with
                // size 10 is consumed. For ids with remainder 1, it aborts when the value is 7.
                if (aTag.TagId() % 3 == 0 && aSize <= 64) {
                  aConsumed = true;
                  (void)stream.read(aSize);
                } else if (aTag.TagId() % 3 == 1) {
                  aAbort = aTag.Value() == 7;
                }
              });
          if (!ok)
            return 0;
          break;
        }
        case 7: {
          tDynamicsPointFileV8 point;
          if (!point.Read(stream))
            return 0;
          // Each successfully read record is written to the output buffer, whose contents are
          // never inspected.
          point.Write(out);
          break;
        }
      }
    } catch (const std::runtime_error&) {
      return 0;  // raising on damaged content is the readers' documented way to refuse it
    }
  }
  return 0;
}
