// The user backup archive: the entry names and sizes are checked before anything is read; what
// the archive holds is then read as the importer reads it (the user file and both result forms).
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "users/uLoginUser.h"

#include <QBuffer>

namespace {

// A backup of a user with a few hundred results stays below 1 MiB.
constexpr qsizetype cMaxInput = 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  gPath.Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QByteArray input = FuzzBytes(aData, aSize);
  if (input.size() > cMaxInput)
    return 0;
  tBackupEntries entries;
  try {
    entries = ReadBackupArchive(input);
  } catch (const eBackupError&) {
    return 0;
  }
  {
    tLoginUser user(false, nullptr);
    QBuffer stream(&entries.User);
    stream.open(QIODevice::ReadOnly);
    try {
      (void)user.LoadFromXMLStream(tCloudApiVersion::cavDetect, tXMLMode::xmlLocal, stream, true);
    } catch (const std::exception&) {
    }
  }
  for (auto [bytes, version] : {std::pair{&entries.ResultsV7, tResultDataVersion::rdv10},
                                std::pair{&entries.ResultsV8, tResultDataVersion::rdv20}}) {
    tResultMemoryList results(true);
    QBuffer stream(bytes);
    stream.open(QIODevice::ReadOnly);
    try {
      (void)results.LoadFromStream(stream, version);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
