// How fast MusicXML is imported, beside a bare DOM parse of the same document (the reference:
// the ratio import / parse is the figure to watch).
//
// Files, generated once into a temporary folder:
// - partwise: 2,000 measures, 4 parts (4/4, divisions 2; quarters and eighths, ties, a chord
//   symbol per bar in the first part, a dynamics mark every 16 bars), about 5.6 MB;
// - mxl: a compressed file of about 200 KB (16 parts of 1,000 varied measures, random pitches and
//   rhythms, about 12 MB inflated).
// Counters: "measures" (part measures in the file) and "peak_MB" (how far one import or parse,
// run once more in a forked child, raises the resident size above the size it started from).

#include "library/uMusicXML.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "theory/uToneLibrary.h"

#include <QByteArray>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

const char* const cSteps[] = {"C", "D", "E", "F", "G", "A", "B"};
const char* const cKinds[] = {"major", "minor", "dominant", "minor-seventh", "major-seventh"};

// One part of aMeasures measures; aVaried draws pitches and rhythms at random.
void AppendPart(std::string& aOut, int aPart, int aMeasures, bool aVaried, bool aChords, std::mt19937& aRandom)
{
  aOut += "<part id=\"P" + std::to_string(aPart) + "\">";
  for (int m = 1; m <= aMeasures; ++m) {
    aOut += "<measure number=\"" + std::to_string(m) + "\">";
    if (m == 1)
      aOut +=
          "<attributes><divisions>2</divisions><key><fifths>0</fifths><mode>major</mode></key><time><beats>4</beats>"
          "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
    if (m % 16 == 1)
      aOut += "<direction placement=\"below\"><direction-type><dynamics><mf/></dynamics></direction-type>"
              "<sound dynamics=\"80\"/></direction>";
    if (aChords)
      aOut += std::string("<harmony><root><root-step>") + cSteps[m % 7] + "</root-step></root><kind>" + cKinds[m % 5] +
              "</kind></harmony>";
    int left = 8;  // eighths in the bar
    int n = 0;
    while (left > 0) {
      const bool eighth = aVaried ? (aRandom() % 3 == 0) : (n % 4 == 3);
      const int length = eighth || left == 1 ? 1 : 2;
      const int pitch = aVaried ? int(aRandom() % 14) : (m + n) % 14;
      aOut += std::string("<note><pitch><step>") + cSteps[pitch % 7] + "</step><octave>" +
              std::to_string(4 + pitch / 7) + "</octave></pitch><duration>" + std::to_string(length) +
              "</duration><voice>1</voice><type>" + (length == 1 ? "eighth" : "quarter") + "</type>";
      if (length == 1)
        aOut += "<beam number=\"1\">continue</beam>";
      aOut += "</note>";
      left -= length;
      ++n;
    }
    aOut += "</measure>";
  }
  aOut += "</part>";
}

QByteArray MakeScore(int aParts, int aMeasures, bool aVaried)
{
  std::mt19937 random(12345);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><work><work-title>"
                    "Bench</work-title></work><part-list>";
  for (int p = 1; p <= aParts; ++p)
    out += "<score-part id=\"P" + std::to_string(p) + "\"><part-name>Part " + std::to_string(p) +
           "</part-name></score-part>";
  out += "</part-list>";
  for (int p = 1; p <= aParts; ++p)
    AppendPart(out, p, aMeasures, aVaried, p == 1, random);
  out += "</score-partwise>\n";
  return QByteArray::fromStdString(out);
}

bool WriteMxl(const QString& aPath, const QByteArray& aScore)
{
  const QByteArray container = "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"score.xml\"/>"
                               "</rootfiles></container>";
  int error = 0;
  zip_t* archive = zip_open(aPath.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr)
    return false;
  for (const auto& [name, bytes] : {std::pair{"META-INF/container.xml", &container}, std::pair{"score.xml", &aScore}}) {
    // libzip frees the copy once it has written it (an empty entry needs none).
    void* copy = bytes->isEmpty() ? nullptr : std::malloc(size_t(bytes->size()));
    if (copy != nullptr)
      std::memcpy(copy, bytes->constData(), size_t(bytes->size()));
    zip_file_add(archive, name, zip_source_buffer(archive, copy, zip_uint64_t(bytes->size()), 1), 0);
  }
  return zip_close(archive) == 0;
}

struct tFiles
{
  QTemporaryDir Dir;
  QString Xml;
  QByteArray XmlBytes;
  QString Mxl;
  QByteArray MxlScore;
  qint64 MxlSize = 0;

  tFiles()
  {
    SetScreenScale(1.0);
    gToneLibrary = std::make_unique<tToneLibrary>();
    XmlBytes = MakeScore(4, 2000, false);
    Xml = Dir.filePath("partwise.xml");
    QFile xml(Xml);
    xml.open(QIODevice::WriteOnly);
    xml.write(XmlBytes);
    xml.close();
    MxlScore = MakeScore(16, 1000, true);
    Mxl = Dir.filePath("varied.mxl");
    WriteMxl(Mxl, MxlScore);
    MxlSize = QFile(Mxl).size();
  }
};

tFiles& Files()
{
  static tFiles files;
  return files;
}

// A line of /proc/self/status in kB ("VmHWM:" the peak resident size, "VmRSS:" the current one).
long StatusKb(const char* aKey)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(aKey, 0) == 0)
      return std::atol(line.c_str() + std::strlen(aKey));
  return 0;
}

// Runs aWork once in a forked child and answers how many MB its peak resident size rose above
// the size the child started with (the parent's own peak is not disturbed).
double PeakRiseMb(const std::function<void()>& aWork)
{
  int fds[2];
  if (pipe(fds) != 0)
    return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    malloc_trim(0);  // free heap the parent left resident would hide the rise
    const long before = StatusKb("VmRSS:");
    aWork();
    const long rise = StatusKb("VmHWM:") - before;
    (void)!write(fds[1], &rise, sizeof rise);
    _exit(0);
  }
  close(fds[1]);
  long rise = -1024;
  if (child > 0) {
    (void)!read(fds[0], &rise, sizeof rise);
    waitpid(child, nullptr, 0);
  }
  close(fds[0]);
  return double(rise) / 1024.0;
}

void ImportOnce(const QString& aPath, benchmark::State* aState)
{
  tVoiceListStaff score(true, 0);
  tMusicXMLImporter importer;
  tMusicXMLImporterStats stats;
  const tMusicXMLImportResult result = importer.ImportXmlFile(aPath, &score, stats);
  if (aState != nullptr && !importer.IsAccepted())
    aState->SkipWithError(MusicXMLImportResultText(result).toStdString().c_str());
  benchmark::DoNotOptimize(score.Count());
}

void ParseOnce(const QByteArray& aBytes, benchmark::State* aState)
{
  QDomDocument doc;
  if (!doc.setContent(aBytes) && aState != nullptr)
    aState->SkipWithError("parse failed");
  benchmark::DoNotOptimize(doc.documentElement().childNodes().count());
}

void Import(benchmark::State& aState, const QString& aPath, int aMeasures)
{
  for (auto _ : aState)
    ImportOnce(aPath, &aState);
  aState.counters["measures"] = aMeasures;
  aState.counters["peak_MB"] = PeakRiseMb([&] { ImportOnce(aPath, nullptr); });
}

void Parse(benchmark::State& aState, const QByteArray& aBytes, int aMeasures)
{
  for (auto _ : aState)
    ParseOnce(aBytes, &aState);
  aState.counters["measures"] = aMeasures;
  aState.counters["peak_MB"] = PeakRiseMb([&] { ParseOnce(aBytes, nullptr); });
}

void BM_ImportPartwise(benchmark::State& aState)
{
  Files();
  Import(aState, Files().Xml, 4 * 2000);
  aState.counters["file_kB"] = double(Files().XmlBytes.size()) / 1024.0;
}

void BM_ParsePartwise(benchmark::State& aState)
{
  Files();
  Parse(aState, Files().XmlBytes, 4 * 2000);
}

void BM_ImportMxl(benchmark::State& aState)
{
  Files();
  Import(aState, Files().Mxl, 16 * 1000);
  aState.counters["file_kB"] = double(Files().MxlSize) / 1024.0;
}

void BM_ParseMxlDocument(benchmark::State& aState)
{
  Files();
  Parse(aState, Files().MxlScore, 16 * 1000);
}

}  // namespace

BENCHMARK(BM_ImportPartwise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePartwise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMxl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMxlDocument)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
