/*
 * Imports a MusicXML score, either a plain file or a compressed .mxl archive, into a staff voice
 * list. ImportXmlFile resets the importer and gets the document bytes from OpenScoreStream, which
 * opens the archive's META-INF/container.xml to find the root file. PrepassXml then checks the
 * nesting depth and reads the XML declaration's version before LoadDocument builds the DOM, and
 * the walk hands each top-level element to its parser. Every problem goes through AddImportError,
 * which sets fLastParseResult, and the loops stop once IsAccepted turns false. Finish then sets
 * the bar count and inserts any chord voice, and the name tables turn enum ordinals into text.
 */
#include "library/uMusicXML.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "score/uVoices_ImportMusicXml.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

using enum tMusicXMLImportResult;

// Pairs a short name with a user-facing text for one import result; the entry's index in
// cResultNames is the result's ordinal.
struct tResultNames
{
  const char* ShortName;
  const char* Text;
};

// Entries must follow the order of tMusicXMLImportResult, because they are looked up by ordinal.
constexpr std::array<tResultNames, 9> cResultNames{{
    {"NotSet", "Import result not set"},
    {"Success", "Import successful"},
    {"AcceptUnsupported", "Imported partially"},
    {"AcceptPartly", "Imported first part of score until new time signature"},
    {"RejectNotPartwise", "Partwise score expected"},
    {"RejectUnsupported", "Contains unsupported MusicXML features"},
    {"RejectUnsupportedNoteValue", "Contains unsupported note values"},
    {"RejectMusicXMLVersion", "Unsupported MusicXML version"},
    {"RejectInvalidXML", "Invalid MusicXML"},
}};

// Indexed by the ordinal of tMusicXMLImportErrorType, so the order must follow that enum.
constexpr std::array<const char*, 34> cErrorTypeNames{"NotSet",
                                                      "Part",
                                                      "Measure",
                                                      "Staves",
                                                      "Divisions",
                                                      "Clef",
                                                      "Keys",
                                                      "Unsupported key",
                                                      "Multiple keys",
                                                      "TimeSignature",
                                                      "Unsupported timeSignature",
                                                      "Multiple timeSignatures",
                                                      "Tempo",
                                                      "Transpose",
                                                      "Unsupported note",
                                                      "NoteTie",
                                                      "NoteTied",
                                                      "NoteSlur",
                                                      "NoteBeam",
                                                      "NoteTuplet",
                                                      "NoteStep",
                                                      "NoteOctave",
                                                      "NoteAlter",
                                                      "Duration",
                                                      "Harmony",
                                                      "Chord",
                                                      "Unsupported chord",
                                                      "Multiple chords",
                                                      "Dynamics",
                                                      "Instrument",
                                                      "Repeat marks",
                                                      "Ending brackets",
                                                      "Rewind",
                                                      "Polyphonic"};

// Indexed by the ordinal of tMusicXMLImporterContains, so the order must follow that enum.
constexpr std::array<const char*, 11> cContainsNames{"NotSet", "Chords", "Dynamics", "Lyrics",  "Articulations", "Ties",
                                                     "Tieds",  "Slurs",  "Beams",    "Tuplets", "Instruments"};

// These asserts compare only counts: an added or missing entry fails to compile, but two swapped
// entries still compile and show the wrong name.
static_assert(cResultNames.size() == size_t(EnumCount<tMusicXMLImportResult>()));
static_assert(cErrorTypeNames.size() == size_t(EnumCount<tMusicXMLImportErrorType>()));
static_assert(cContainsNames.size() == size_t(EnumCount<tMusicXMLImporterContains>()));

// Once fUnsupportedElements reaches this many characters, each further message adds only a single
// '.'.
constexpr int cMessageLimit = 1000;

// ---- bounded XML ----

// Reads the XML declaration's version and checks the nesting of the whole document. False with
// aRefusal set when the document is nested too deeply; a document that does not parse passes
// here (the DOM loader reports its error).
bool PrepassXml(const QByteArray& aData, QString& aVersion, QString& aRefusal)
{
  // A streaming pass builds no tree, so a deeply nested document is refused before the DOM loader
  // allocates anything for it.
  QXmlStreamReader reader(aData);
  int depth = 0;
  // When the reader meets malformed input it stops and atEnd() turns true, so a broken document
  // leaves this loop and still returns true.
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartDocument: aVersion = reader.documentVersion().toString(); break;
      case QXmlStreamReader::StartElement:
        // The first start element makes depth 1. The check runs on the element that crosses the
        // limit, so reading stops right there.
        if (++depth > cMusicXMLMaxDepth) {
          aRefusal = OSFormat("Elements are nested deeper than %d levels", {cMusicXMLMaxDepth});
          return false;
        }
        break;
      case QXmlStreamReader::EndElement: --depth; break;
      default: break;
    }
  }
  return true;
}

// Loads a document whose nesting was checked; False with the loader's message.
bool LoadDocument(QDomDocument& aDoc, const QByteArray& aData, QString& aError)
{
  QString message;
  int line = 0;
  int column = 0;
  // Namespace processing is off, so tags are matched by their literal names; only the loader's
  // message is passed back.
  if (aDoc.setContent(aData, false, &message, &line, &column))
    return true;
  aError = message;
  return false;
}

// ---- the archive ----

class tZipArchive
{
public:
  // Opens read-only and throws when opening fails, so a constructed object always holds an open
  // archive.
  explicit tZipArchive(const QString& aFilename)
  {
    int error = 0;
    fArchive = zip_open(QFile::encodeName(aFilename).constData(), ZIP_RDONLY, &error);
    if (fArchive == nullptr)
      throw eMusicXMLImport(
          OSFormat("Cannot open the archive \"%s\" (libzip error %d)", {aFilename, error}).toStdString());
  }
  // zip_discard closes the handle without writing anything back.
  ~tZipArchive()
  {
    if (fArchive != nullptr)
      zip_discard(fArchive);
  }
  // Copying is deleted so the same handle is never closed twice.
  tZipArchive(const tZipArchive&) = delete;
  tZipArchive& operator=(const tZipArchive&) = delete;

  // The whole entry; raises when it is missing, larger than aMaxSize (checked before anything
  // is inflated) or cannot be read completely.
  QByteArray ReadEntry(const QString& aName, qint64 aMaxSize) const
  {
    const QByteArray name = aName.toUtf8();
    // With flags 0 the name must match the stored entry name exactly, including case.
    const zip_int64_t index = zip_name_locate(fArchive, name.constData(), 0);
    if (index < 0)
      throw eMusicXMLImport(OSFormat("The archive has no entry \"%s\"", {aName}).toStdString());
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Without a valid uncompressed size the entry cannot be bounded, so it is refused.
    if (zip_stat_index(fArchive, zip_uint64_t(index), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
      throw eMusicXMLImport(OSFormat("Cannot read the entry \"%s\"", {aName}).toStdString());
    // The size declared in the archive is checked before any inflating, so an oversized entry
    // costs no decompression.
    if (stat.size > zip_uint64_t(aMaxSize))
      throw eMusicXMLImport(
          OSFormat("The entry \"%s\" is larger than %d bytes", {aName, int64_t(aMaxSize)}).toStdString());
    // The buffer is sized to the declared size, and each read asks for at most the bytes still
    // missing. For example, with a declared size of 100, reads of 60 and then 40 fill it, and the
    // loop never writes past the buffer.
    QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
    zip_file_t* file = zip_fopen_index(fArchive, zip_uint64_t(index), 0);
    if (file == nullptr)
      throw eMusicXMLImport(OSFormat("Cannot read the entry \"%s\"", {aName}).toStdString());
    zip_int64_t total = 0;
    while (total < zip_int64_t(stat.size)) {
      const zip_int64_t n = zip_fread(file, data.data() + total, zip_uint64_t(zip_int64_t(stat.size) - total));
      // A result of zero or less means end of data or an error; the shortfall is caught by the
      // total check below.
      if (n <= 0)
        break;
      total += n;
    }
    zip_fclose(file);
    if (total != zip_int64_t(stat.size))
      throw eMusicXMLImport(OSFormat("Cannot read the entry \"%s\"", {aName}).toStdString());
    return data;
  }

private:
  zip_t* fArchive = nullptr;
};

// A root-file path inside the archive: relative, "/" separated, without empty, "." or ".."
// components and without control characters.
bool IsSafeEntryName(const QString& aName)
{
  // Refuses empty names, names over 1024 characters, absolute paths and backslash separators.
  if (aName.isEmpty() || aName.size() > 1024 || aName.startsWith(QLatin1Char('/')) || aName.contains(QLatin1Char('\\')))
    return false;
  // Any character below 0x20 (control characters, including newline and NUL) makes the name
  // unusable.
  for (const QChar c : aName)
    if (c.unicode() < 0x20)
      return false;
  // Empty components catch "a//b", a trailing "a/" and similar names. "." and ".." are refused
  // wherever they appear, so "../x" and "a/./b" both fail.
  const QStringList parts = aName.split(QLatin1Char('/'));
  for (const QString& part : parts)
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
      return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names

QString MusicXMLImportResultShortName(tMusicXMLImportResult aResult)
{
  // An ordinal outside the enum gives an empty string instead of indexing past the table.
  const int i = Ord(aResult);
  return EnumInRange<tMusicXMLImportResult>(i) ? QString::fromLatin1(cResultNames[size_t(i)].ShortName) : QString();
}

QString MusicXMLImportResultText(tMusicXMLImportResult aResult)
{
  const int i = Ord(aResult);
  return EnumInRange<tMusicXMLImportResult>(i) ? QString::fromLatin1(cResultNames[size_t(i)].Text) : QString();
}

QString MusicXMLImportErrorTypeName(tMusicXMLImportErrorType aType)
{
  const int i = Ord(aType);
  return EnumInRange<tMusicXMLImportErrorType>(i) ? QString::fromLatin1(cErrorTypeNames[size_t(i)]) : QString();
}

QString MusicXMLImporterContainsName(tMusicXMLImporterContains aContains)
{
  const int i = Ord(aContains);
  return EnumInRange<tMusicXMLImporterContains>(i) ? QString::fromLatin1(cContainsNames[size_t(i)]) : QString();
}

// Only the title is set; every other field keeps its default value.
tMusicXMLImporterStats tMusicXMLImporterStats::Create(const QString& aTitle)
{
  tMusicXMLImporterStats stats;
  stats.Title = aTitle;
  return stats;
}

// ---------------------------------------------------------------------------------------------
// tMusicXMLImporter

tMusicXMLImporter::tMusicXMLImporter() = default;

tMusicXMLImporter::~tMusicXMLImporter() = default;

// Three results count as accepted; the parse loops stop as soon as this turns false.
bool tMusicXMLImporter::IsAccepted() const
{
  return fLastParseResult == xiSuccess || fLastParseResult == xiAcceptUnsupported || fLastParseResult == xiAcceptPartly;
}

// Builds the title from its parts: work "Sonata", number "3" and movement "Allegro" give "Sonata 3
// - Allegro". A movement title equal to the text built so far is not repeated, and when all parts
// are empty the file's base name is used.
QString tMusicXMLImporter::GetTitle() const
{
  QString result;
  if (!fWorkTitle.isEmpty()) {
    result = fWorkTitle;
    if (!fWorkNumber.isEmpty())
      result += QLatin1Char(' ') + fWorkNumber;
  }
  if (!fMovementTitle.isEmpty() && fMovementTitle != result) {
    if (!result.isEmpty())
      result += QStringLiteral(" - ");
    result += fMovementTitle;
  }
  if (result.isEmpty())
    result = fFileTitle;
  return result;
}

// A negative fTempo means no tempo was read, and 120 is used. The result is tempo × quarter ticks
// / beat ticks, rounded: if the voice list's beat is a half note, 120 becomes 60. The whole-note
// length is used without a voice list, and a quarter when the beat length is not positive.
int tMusicXMLImporter::GetTempoBPM() const
{
  const int32_t tempo = fTempo < 0 ? 120 : fTempo;
  int32_t beat = cNoteLengthTicks[0][size_t(Ord(tNoteValue::nvWhole))];
  if (fVoicelist != nullptr)
    beat = fVoicelist->TimeSignature().BeatLength();
  if (beat <= 0)
    beat = cTicksPerQuarter;
  return int(std::nearbyint(double(tempo) * cTicksPerQuarter / beat));
}

// Only xicChords can be reported, and only after Finish has inserted a chord voice; every other
// kind returns false.
bool tMusicXMLImporter::GetContains(tMusicXMLImporterContains aContains) const
{
  return aContains == tMusicXMLImporterContains::xicChords && fChordVoiceInserted;
}

void tMusicXMLImporter::SetContains(tMusicXMLImporterContains /*aContains*/, bool /*aValue*/) {}

// Maps a lowercase note letter to its semitone within the octave, e.g. 'e' → 4. 'c', uppercase
// letters and any other character all give 0.
int tMusicXMLImporter::LetterToMidiNote(QChar aChar)
{
  switch (aChar.unicode()) {
    case 'a': return 9;
    case 'b': return 11;
    case 'd': return 2;
    case 'e': return 4;
    case 'f': return 5;
    case 'g': return 7;
    default: return 0;
  }
}

// Divisions are counted per quarter note, so ticks = duration × ticks per quarter / divisions,
// truncated toward zero; with divisions 4, a duration of 2 gives half a quarter's ticks. Zero
// divisions and results outside int32 throw eMusicXMLImport.
int32_t tMusicXMLImporter::DivisionsToTicks(int64_t aDuration) const
{
  if (fDivisions == 0)
    throw eMusicXMLImport("tMusicXMLImporter.DivisionsToTicks: a duration met while the divisions are 0");
  // |aDuration| stays far below 2^63 / 1680 for any duration a bounded file can add up.
  const int64_t ticks = aDuration * cTicksPerQuarter / fDivisions;
  if (ticks < INT32_MIN || ticks > INT32_MAX)
    throw eMusicXMLImport(
        OSFormat("tMusicXMLImporter.DivisionsToTicks: duration %d out of range", {aDuration}).toStdString());
  return int32_t(ticks);
}

// Each call overwrites fLastParseResult, so the latest error decides the result. The kind and the
// detail are always appended, so the two lists stay the same length even after the text is capped.
void tMusicXMLImporter::AddImportError(tMusicXMLImportResult aResult, tMusicXMLImportErrorType aKind,
                                       const QString& aDetail, const QString& aText)
{
  fLastParseResult = aResult;
  if (!aText.isEmpty()) {
    if (fUnsupportedElements.size() < cMessageLimit)
      fUnsupportedElements += fCurrentParseElement + QStringLiteral(": ") + aText + QStringLiteral(", ");
    else
      fUnsupportedElements += QLatin1Char('.');
  }
  fErrorTypeList.push_back(aKind);
  fErrorTypeStrList.push_back(aDetail);
}

// ---- the file ----

bool tMusicXMLImporter::OpenScoreStream(const QString& aFilename, QByteArray& aData, QString& aRefusal)
{
  // The suffix comparison is case-sensitive, so a file ending in ".MXL" is read as plain XML.
  const QString suffix = QLatin1Char('.') + QFileInfo(aFilename).suffix();
  QFile file(aFilename);
  // A missing file or a directory throws, while an oversized file returns false with aRefusal set;
  // callers see these two cases differently.
  if (!file.exists() || QFileInfo(aFilename).isDir())
    throw eMusicXMLImport(OSFormat("Cannot open \"%s\"", {aFilename}).toStdString());
  if (file.size() > cMusicXMLMaxDocumentSize) {
    aRefusal = OSFormat("The file is larger than %d bytes", {cMusicXMLMaxDocumentSize});
    return false;
  }
  if (suffix != QLatin1String(".mxl")) {
    if (!file.open(QIODevice::ReadOnly))
      throw eMusicXMLImport(OSFormat("Cannot open \"%s\"", {aFilename}).toStdString());
    // The size was checked above; a file that grows meanwhile is still cut at the bound.
    aData = file.read(std::min<qint64>(file.size(), cMusicXMLMaxDocumentSize) + 1);
    if (aData.size() > cMusicXMLMaxDocumentSize) {
      aRefusal = OSFormat("The file is larger than %d bytes", {cMusicXMLMaxDocumentSize});
      return false;
    }
    return true;
  }

  // The archive path reads container.xml with its own size bound, checks its depth and parses it
  // before looking at the root file.
  tZipArchive archive(aFilename);
  const QByteArray containerData =
      archive.ReadEntry(QStringLiteral("META-INF/container.xml"), cMusicXMLMaxContainerSize);
  QString version;
  QString error;
  QDomDocument container;
  if (!PrepassXml(containerData, version, aRefusal))
    return false;
  if (!LoadDocument(container, containerData, error)) {
    aRefusal = QStringLiteral("META-INF/container.xml: ") + error;
    return false;
  }
  const QDomElement root = container.documentElement();
  // A wrong root element or a missing rootfile returns false with aRefusal left as it was, empty
  // unless set earlier.
  if (root.tagName() != QLatin1String("container"))
    return false;
  // Only the first rootfile of the first rootfiles element is used.
  const QDomElement rootfile =
      root.firstChildElement(QStringLiteral("rootfiles")).firstChildElement(QStringLiteral("rootfile"));
  if (rootfile.isNull() || !rootfile.hasAttribute(QStringLiteral("full-path")))
    return false;
  const QString path = rootfile.attribute(QStringLiteral("full-path"));
  if (!IsSafeEntryName(path)) {
    aRefusal = OSFormat("The archive names an unusable root file \"%s\"", {path.left(200)});
    return false;
  }
  // ReadEntry throws on a missing, oversized or short entry, so reaching true means the whole
  // document was read.
  aData = archive.ReadEntry(path, cMusicXMLMaxDocumentSize);
  return true;
}

// Writes the archive's root document next to the archive as <base name>.xml. QSaveFile replaces
// the target only on commit. A non-.mxl name or a refused archive returns false, and write
// failures throw.
bool tMusicXMLImporter::ConvertMxlFileToXmlFile(const QString& aMxlFilename)
{
  QByteArray data;
  QString refusal;
  const bool isArchive = QLatin1Char('.') + QFileInfo(aMxlFilename).suffix() == QLatin1String(".mxl");
  if (!isArchive || !OpenScoreStream(aMxlFilename, data, refusal)) {
    kvWarnInternal(QStringLiteral("tMusicXMLImporter.ConvertMxlFileToXmlFile: SrcStream not TMemoryStream"));
    return false;
  }
  const QFileInfo info(aMxlFilename);
  // completeBaseName keeps inner dots: "song.v2.mxl" becomes "song.v2.xml".
  QSaveFile out(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xml"));
  if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
    throw eMusicXMLImport(OSFormat("Cannot write \"%s\"", {out.fileName()}).toStdString());
  if (!out.commit())
    throw eMusicXMLImport(OSFormat("Cannot write \"%s\"", {out.fileName()}).toStdString());
  return true;
}

// ---- the document walk ----

tMusicXMLImportResult tMusicXMLImporter::ImportXmlFile(const QString& aFilename, tVoiceListStaff* aVoicelist,
                                                       tMusicXMLImporterStats& aImportStats)
{
  // Error state is reset on every call, so results and messages never mix with an earlier import.
  fLastParseResult = xiSuccess;
  fUnsupportedElements.clear();
  fErrorTypeList.clear();
  fErrorTypeStrList.clear();
  fVoicelist = nullptr;
  fBarCount = 0;
  // The ids of an earlier import name voices of another score.
  fPartIndex.clear();
  // fPartVoices is parallel to fPartIndex and must be cleared with it.
  fPartVoices.clear();
  fFileTitle = QFileInfo(aFilename).completeBaseName();

  // The lambda lets each refusal return early while Finish and the stats below still run.
  [&] {
    QByteArray data;
    QString refusal;
    // An empty document is refused as invalid XML too.
    if (!OpenScoreStream(aFilename, data, refusal) || data.isEmpty()) {
      fLastParseResult = xiRejectInvalidXML;
      fUnsupportedElements = refusal;
      return;
    }
    QString version;
    if (!PrepassXml(data, version, refusal)) {
      fLastParseResult = xiRejectInvalidXML;
      fUnsupportedElements = refusal;
      return;
    }
    QDomDocument doc;
    QString error;
    if (!LoadDocument(doc, data, error)) {
      fUnsupportedElements = error;
      fLastParseResult = xiRejectInvalidXML;
      return;
    }
    // The raw bytes are freed once the DOM holds the document.
    data.clear();
    const QDomElement root = doc.documentElement();
    if (root.isNull())
      return;
    // The root tag is compared lower-cased, so "Score-Partwise" is accepted too.
    if (root.tagName().toLower() != QLatin1String("score-partwise")) {
      fLastParseResult = xiRejectNotPartwise;
      return;
    }
    // The version from the XML declaration needs two numeric pieces and a major number below 4:
    // "1.0" passes, while "1" or "4.0" is rejected. A document without a declaration skips this
    // check.
    if (!version.isEmpty()) {
      const QStringList pieces = version.split(QLatin1Char('.'));
      bool majorOk = false;
      bool minorOk = false;
      if (pieces.size() >= 2) {
        fMajorVersion = pieces[0].toInt(&majorOk);
        fMinorVersion = pieces[1].toInt(&minorOk);
      }
      if (!majorOk || !minorOk || fMajorVersion >= 4) {
        fLastParseResult = xiRejectMusicXMLVersion;
        return;
      }
    }

    // The voice list is stored only after the document checks pass, so Finish does nothing for a
    // refused file.
    fVoicelist = aVoicelist;
    fKeyHasBeenSet = false;
    fTimeSignatureSet = false;
    fMeasurePickupBar = false;
    fLastParseResult = xiSuccess;
    fCurrentParseElement.clear();
    // Element names are lower-cased; unknown top-level elements are skipped, and
    // fCurrentParseElement prefixes any message raised while parsing that element.
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
      const QString name = child.tagName().toLower();
      fCurrentParseElement = name;
      if (name == QLatin1String("part-list"))
        ParsePartList(child);
      else if (name == QLatin1String("part"))
        ParsePart(child, false, false);
      else if (name == QLatin1String("identification"))
        ParseIdentification(child);
      else if (name == QLatin1String("movement-title"))
        fMovementTitle = child.text();
      else if (name == QLatin1String("work"))
        ParseWork(child);
      // The walk stops after the first element that leaves the result not accepted.
      if (!IsAccepted())
        break;
    }
  }();

  // Finish runs even for a refused file, and the stats carry only the file title.
  Finish();
  aImportStats = tMusicXMLImporterStats::Create(fFileTitle);
  return fLastParseResult;
}

// Sets the bar count of an accepted import. The chord voice goes in at index 0 and its harmony
// voice, if any, at 1, so both come before the part voices; a rejected import drops the chord
// voice instead. Bars that are still incomplete are then evened out with SyncVoiceLengths.
void tMusicXMLImporter::Finish()
{
  if (fVoicelist == nullptr)
    return;
  if (IsAccepted())
    fVoicelist->SheetParams().SetBarCount(fBarCount, -1, false);
  if (fChordVoice) {
    if (!IsAccepted()) {
      fChordVoice.reset();
    } else {
      // The raw pointer is kept so the chord voice can still be set up after ownership passes to
      // the voice list.
      tVoiceChordLeadSheet* chordVoice = fChordVoice.get();
      std::unique_ptr<tVoiceHarmony> harmony = chordVoice->TakeHarmonyVoice();
      // The chord voice is inserted first so the harmony voice lands right after it at index 1.
      fVoicelist->Insert(0, fChordVoice.release());
      if (harmony)
        fVoicelist->Insert(1, harmony.release());
      chordVoice->SetAutoCalculateEnabled(true);
      chordVoice->ExtendRootTones();
      chordVoice->UpdateHarmonyVoice();
      fChordVoiceInserted = true;
    }
  }
  if (fVoicelist->HasIncompleteBars())
    fVoicelist->SyncVoiceLengths();
}

// The first creator whose type is "composer" (compared lower-cased) or that has no type sets the
// composer; later creators are ignored.
void tMusicXMLImporter::ParseIdentification(const QDomElement& aIdentification)
{
  for (QDomElement child = aIdentification.firstChildElement(QStringLiteral("creator")); !child.isNull();
       child = child.nextSiblingElement(QStringLiteral("creator"))) {
    const QString type = child.attribute(QStringLiteral("type")).toLower();
    if (type == QLatin1String("composer") || type.isEmpty()) {
      fComposer = child.text();
      return;
    }
  }
}

// If work-title or work-number appears more than once, the last one wins; both are trimmed.
void tMusicXMLImporter::ParseWork(const QDomElement& aWork)
{
  for (QDomElement child = aWork.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    const QString name = child.tagName().toLower();
    if (name == QLatin1String("work-title"))
      fWorkTitle = child.text().trimmed();
    else if (name == QLatin1String("work-number"))
      fWorkNumber = child.text().trimmed();
  }
}

// Only score-part children are parsed, and the first one that leaves the result not accepted ends
// the list.
void tMusicXMLImporter::ParsePartList(const QDomElement& aPartList)
{
  for (QDomElement child = aPartList.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    if (child.tagName().toLower() != QLatin1String("score-part"))
      continue;
    ParseScorePart(child);
    if (!IsAccepted())
      return;
  }
}

// A score-part without an id rejects the file as invalid. Each part-name child adds a voice and a
// new stave, and fPartIndex and fPartVoices grow together, so an id's index also finds its voice.
// A score-part with no part-name gets no voice; one with two gets two voices under the same id.
void tMusicXMLImporter::ParseScorePart(const QDomElement& aScorePart)
{
  const QString id = aScorePart.attribute(QStringLiteral("id"));
  if (id.isEmpty()) {
    AddImportError(xiRejectInvalidXML, tMusicXMLImportErrorType::xiePart, QString(),
                   QStringLiteral("score-part id is empty"));
    return;
  }
  for (QDomElement child = aScorePart.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    if (child.tagName().toLower() != QLatin1String("part-name"))
      continue;
    // The check runs before adding, so with a limit of N the part that would be number N+1 rejects
    // the import.
    if (fPartIndex.size() >= cMusicXMLMaxParts) {
      AddImportError(xiRejectUnsupported, tMusicXMLImportErrorType::xiePart, id,
                     OSFormat("More than %d parts", {cMusicXMLMaxParts}));
      return;
    }
    const QString partName = child.text();
    auto voice = std::make_unique<tVoiceImportMusicXml>(
        true, tVoiceRole::vrNone,
        QStringLiteral("ImportedVoice(") + partName + QLatin1Char('_') + id + QLatin1Char(')'), partName);
    tSystem& staves = fVoicelist->SheetParams().Staves();
    // Each part gets its own ungrouped stave with a G clef.
    voice->SetStaffDestStave(staves.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped));
    tVoiceImportMusicXml* added = voice.get();
    // The voice list takes ownership of the released pointer; added keeps the address so
    // fPartVoices can record it.
    fVoicelist->AddImportMusicXml(voice.release());
    fPartIndex.push_back(id);
    fPartVoices.push_back(added);
  }
}
