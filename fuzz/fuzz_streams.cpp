// The stream primitives. Input: a count n (low 4 bits of the first byte), n operation codes,
// then the stream the operations read in turn.
#include "kvFuzzSupport.h"

#include "foundation/uAES.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"

#include <QBuffer>

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1)
    return 0;
  // The low four bits give 0 to 15 operations; for a first byte 0x23 there are 3, bytes 1 to 3 are
  // their codes and the stream starts at byte 4.
  const size_t ops = aData[0] & 0x0F;
  // Inputs too short to hold every operation code are skipped.
  if (aSize < 1 + ops)
    return 0;
  QByteArray bytes = FuzzBytes(aData + 1 + ops, aSize - 1 - ops);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  QByteArray out;
  QBuffer dest(&out);
  // Output of the compressed reads builds up here across all operations of one input.
  dest.open(QIODevice::ReadWrite);
  // All operations share one stream position, so each starts where the previous one stopped.
  for (size_t i = 0; i < ops; ++i) {
    // The try sits inside the loop, so a runtime_error ends only the current operation and the
    // next one still runs.
    try {
      // Each code byte picks one of ten cases by remainder; 0x17 is 23, which picks case 3.
      switch (aData[1 + i] % 10) {
        case 0: {
          QString text;
          (void)StreamReadString(stream, text);
          break;
        }
        case 1: {
          QString text;
          StreamReadStringCount(stream, text);
          break;
        }
        case 2: {
          uint32_t count = 0;
          if (StreamReadCardinal(stream, count))
            (void)StreamReadCompressed(stream, dest, count);
          break;
        }
        case 3: {
          // The field is zeroed, so a read that comes up short leaves zeros behind.
          uint8_t field[32] = {};
          int high = 0;
          if (StreamReadByteToInt(stream, high)) {
            // Keeps high in 0..31 so the read of high + 1 bytes fits the 32-byte field; a byte of
            // 200 gives high 8 and reads 9 bytes.
            high %= 32;
            stream.read(reinterpret_cast<char*>(field), high + 1);
            (void)FixedUtf8ToString(field, high);
          }
          break;
        }
        case 4: {
          uint32_t a = 0, b = 0;
          (void)StreamReadCardinalPair(stream, a, b);
          break;
        }
        case 5: {
          int32_t v = 0;
          (void)StreamReadUInt24ToInt(stream, v);
          (void)StreamReadSmallIntToInt(stream, v);
          (void)StreamReadShortIntToInt(stream, v);
          break;
        }
        case 6: {
          uint8_t b = 0;
          uint16_t w = 0;
          uint32_t c = 0;
          StreamReadByteCount(stream, b);
          StreamReadWordCount(stream, w);
          StreamReadCardinalCount(stream, c);
          break;
        }
        case 7: {
          double d = 0;
          float f = 0;
          uint64_t u = 0;
          (void)StreamReadDouble(stream, d);
          (void)StreamReadSingle(stream, f);
          (void)StreamReadUInt64(stream, u);
          (void)FloatToStrDot(d);
          (void)DateTimeToDeciseconds(d);
          (void)DateTimeToFixed32(d);
          break;
        }
        case 8: {
          QString text;
          if (StreamReadString(stream, text)) {
            double d = 0;
            TryStrToFloatAnySep(text, d);
            (void)OSSplitString(text, QLatin1Char(','));
            (void)OSMakeValidFileName(text, 20);
            (void)OSLineCount(text);
          }
          break;
        }
        case 9: {
          // The byte read becomes the new position (0 to 255), so later operations can read
          // earlier bytes again.
          uint8_t seek = 0;
          if (StreamReadByte(stream, seek))
            stream.seek(seek);
          break;
        }
      }
    } catch (const std::runtime_error&) {
    }
  }
  return 0;
}
