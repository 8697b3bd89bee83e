// Importing MusicXML: arbitrary bytes as a plain document and as a compressed archive.
// Input: one mode byte, then the bytes. Mode % 4: 0 the bytes are the ".xml" file; 1 they are the
// ".mxl" file itself (the archive reader meets them); 2 an archive whose container names
// "score.xml", which holds the bytes; 3 an archive whose container is the bytes, beside a small
// score named "score.xml". Run with -dict=fuzz/fuzz_musicxml.dict (MusicXML names) to reach deeper.
#include "kvFuzzSupport.h"

#include "library/uMusicXML.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "theory/uToneLibrary.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace {

const QByteArray cContainer = "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"score.xml\"/>"
                              "</rootfiles></container>";
const QByteArray cScore =
    "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"><part-name>A</part-name>"
    "</score-part></part-list><part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions>"
    "<time><beats>4</beats><beat-type>4</beat-type></time></attributes><harmony><root><root-step>C"
    "</root-step></root><kind>major</kind></harmony><note><pitch><step>C</step><octave>4</octave>"
    "</pitch><duration>4</duration></note></measure></part></score-partwise>";

bool WriteArchive(const QString& aPath, const QByteArray& aContainer, const QByteArray& aScore)
{
  int error = 0;
  zip_t* archive = zip_open(aPath.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr)
    return false;
  for (const auto& [name, bytes] :
       {std::pair{"META-INF/container.xml", &aContainer}, std::pair{"score.xml", &aScore}}) {
    // libzip frees the copy once it has written it (an empty entry needs none).
    void* copy = bytes->isEmpty() ? nullptr : std::malloc(size_t(bytes->size()));
    if (copy != nullptr)
      std::memcpy(copy, bytes->constData(), size_t(bytes->size()));
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes->size()), 1);
    if (source == nullptr || zip_file_add(archive, name, source, 0) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  SetScreenScale(1.0);
  gToneLibrary = std::make_unique<tToneLibrary>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1)
    return 0;
  const int mode = aData[0] % 4;
  const QByteArray bytes = FuzzBytes(aData + 1, aSize - 1);
  const QString path = FuzzFolder() + (mode == 0 ? QStringLiteral("input.xml") : QStringLiteral("input.mxl"));
  bool written = false;
  switch (mode) {
    case 0:
    case 1: written = FuzzWriteFile(path, bytes); break;
    case 2: written = WriteArchive(path, cContainer, bytes); break;
    default: written = WriteArchive(path, bytes, cScore); break;
  }
  if (!written)
    return 0;
  tVoiceListStaff score(true, 0);
  tMusicXMLImporter importer;
  tMusicXMLImporterStats stats;
  try {
    importer.ImportXmlFile(path, &score, stats);
  } catch (const eMusicXMLImport&) {
    return 0;  // the caller reports these as invalid MusicXML
  }
  (void)importer.Title();
  (void)importer.TempoBPM();
  (void)score.AsDebugStr();
  return 0;
}
