// The music fonts: registration with the font database, the family substitutions, the glyph code
// to SMuFL code point table and the glyph boxes and anchors of the SMuFL metadata.

#include "foundation/uFontNames.h"
#include "foundation/uOSDialogs.h"
#include "glyphs/uTruetype.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QSet>

#include <array>

namespace {

// One row of the glyph table: a notation glyph code, the SMuFL glyph name looked up in the
// metadata JSON, and the code point drawn for it.
struct tGlyphName
{
  // The notation's own glyph code; the same code point may appear under more than one code, as 47
  // and 214 do.
  int Code;
  // Key into the "glyphBBoxes" and "glyphsWithAnchors" objects of the metadata.
  const char* Name;
  char16_t CodePoint;
};

// The notation's glyph codes and the SMuFL glyphs that draw them.
constexpr tGlyphName cGlyphNames[] = {
    {207, "noteheadBlack", 0xE0A4},
    {250, "noteheadHalf", 0xE0A3},
    {119, "noteheadWhole", 0xE0A2},
    {192, "noteheadXBlack", 0xE0A9},
    {225, "noteheadTriangleUpWhite", 0xE0BD},
    {226, "noteheadTriangleUpBlack", 0xE0BE},
    {243, "noteheadSlashHorizontalEnds", 0xE101},
    {35, "accidentalSharp", 0xE262},
    {98, "accidentalFlat", 0xE260},
    {110, "accidentalNatural", 0xE261},
    {186, "accidentalDoubleFlat", 0xE264},
    {220, "accidentalDoubleSharp", 0xE263},
    {38, "gClef", 0xE050},
    {63, "fClef", 0xE062},
    {66, "cClef", 0xE05C},
    {47, "unpitchedPercussionClef1", 0xE069},
    {214, "unpitchedPercussionClef1", 0xE069},
    {75, "flag8thUp", 0xE240},
    {74, "flag8thDown", 0xE241},
    {114, "flag16thUp", 0xE242},
    {82, "flag16thDown", 0xE243},
    {183, "restWhole", 0xE4E3},
    {238, "restHalf", 0xE4E4},
    {206, "restQuarter", 0xE4E5},
    {228, "rest8th", 0xE4E6},
    {197, "rest16th", 0xE4E7},
    {168, "rest32nd", 0xE4E8},
    {46, "augmentationDot", 0xE1E7},
    {43, "csymAugmented", 0xE872},
    {45, "csymMinor", 0xE874},
    {48, "timeSig0", 0xE080},
    {49, "timeSig1", 0xE081},
    {50, "timeSig2", 0xE082},
    {51, "timeSig3", 0xE083},
    {52, "timeSig4", 0xE084},
    {53, "timeSig5", 0xE085},
    {54, "timeSig6", 0xE086},
    {55, "timeSig7", 0xE087},
    {56, "timeSig8", 0xE088},
    {57, "timeSig9", 0xE089},
    {188, "tuplet0", 0xE880},
    {193, "tuplet1", 0xE881},
    {170, "tuplet2", 0xE882},
    {163, "tuplet3", 0xE883},
    {162, "tuplet4", 0xE884},
    {176, "tuplet5", 0xE885},
    {164, "tuplet6", 0xE886},
    {166, "tuplet7", 0xE887},
    {165, "tuplet8", 0xE888},
    {187, "tuplet9", 0xE889},
};

// Linear search of cGlyphNames by code; the first row with a matching code wins.
const tGlyphName* FindGlyph(int aCode)
{
  for (const tGlyphName& glyph : cGlyphNames)
    if (glyph.Code == aCode)
      return &glyph;
  // Codes without a row give null, which SmuflCodePoint turns into code point 0.
  return nullptr;
}

// Process-wide font state filled by RegisterMusicFonts and read by the Music* accessors below.
struct tFontState
{
  QSet<QString> Usable;                                   // the notation's family names that draw
  // Indexed by Ord of tTTFStyle; the array size 3 has to cover every style, ttNone included.
  std::array<QHash<int, tSmuflGlyphMetrics>, 3> Metrics;  // by style
  std::array<tSmuflEngravingDefaults, 3> Defaults;        // by style
};

tFontState& FontState()
{
  // Function-local static, so it is built on first use and shared by every caller.
  static tFontState state;
  return state;
}

// Reads a two-element numeric array as a point. On failure it sets aOk to false and returns (0,0).
// On success it leaves aOk untouched, so one flag can collect failures over several calls.
QPointF JsonPoint(const QJsonValue& aValue, bool& aOk)
{
  const QJsonArray array = aValue.toArray();
  // Any other length, or a non-numeric element, is rejected, as is a value that is not an array
  // (toArray gives an empty one).
  if (array.size() != 2 || !array[0].isDouble() || !array[1].isDouble()) {
    aOk = false;
    return {};
  }
  return {array[0].toDouble(), array[1].toDouble()};
}

}  // namespace

// Fills aMetrics with the box and stem anchors of every glyph in cGlyphNames from a SMuFL metadata
// file. It returns false with aError set and aMetrics empty when the file cannot be read, is too
// large or is not a JSON object, or when any listed glyph lacks a valid box.
bool ReadSmuflMetadata(const QString& aFile, QHash<int, tSmuflGlyphMetrics>& aMetrics, QString& aError,
                       tSmuflEngravingDefaults* aDefaults)
{
  // Cleared first, so a failure never leaves metrics from an earlier call.
  aMetrics.clear();
  QFile file(aFile);
  if (!file.open(QIODevice::ReadOnly)) {
    aError = QStringLiteral("cannot open ") + aFile;
    return false;
  }
  // The size is checked before reading and again after, because the read takes at most one byte
  // past the limit, which catches a file that grows between the two steps.
  if (file.size() > cMusicMetadataMaxBytes) {
    aError = QStringLiteral("metadata too large: ") + aFile;
    return false;
  }
  const QByteArray data = file.read(cMusicMetadataMaxBytes + 1);
  if (data.size() > cMusicMetadataMaxBytes) {
    aError = QStringLiteral("metadata too large: ") + aFile;
    return false;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
  // Any parse error also ends up here, since a failed parse yields a document that is not an
  // object.
  if (!document.isObject()) {
    aError = QStringLiteral("metadata is not JSON: ") + aFile;
    return false;
  }
  const QJsonObject boxes = document.object().value(QStringLiteral("glyphBBoxes")).toObject();
  const QJsonObject anchors = document.object().value(QStringLiteral("glyphsWithAnchors")).toObject();
  // Duplicated glyph names (two codes for one name) each get their own entry under their code.
  for (const tGlyphName& glyph : cGlyphNames) {
    const QString name = QString::fromLatin1(glyph.Name);
    const QJsonObject box = boxes.value(name).toObject();
    bool ok = true;
    tSmuflGlyphMetrics metrics;
    // A bad bBoxSW leaves ok false even if bBoxNE then parses, so both corners must be valid.
    metrics.BoxSW = JsonPoint(box.value(QStringLiteral("bBoxSW")), ok);
    metrics.BoxNE = JsonPoint(box.value(QStringLiteral("bBoxNE")), ok);
    if (!ok) {
      aError = QStringLiteral("no box of ") + name + QStringLiteral(" in ") + aFile;
      aMetrics.clear();
      return false;
    }
    const QJsonObject anchor = anchors.value(name).toObject();
    // Anchors are optional. A missing or malformed anchor only leaves its Has flag false and does
    // not fail the read.
    if (anchor.contains(QStringLiteral("stemUpNW"))) {
      metrics.StemUpNW = JsonPoint(anchor.value(QStringLiteral("stemUpNW")), ok);
      metrics.HasStemUpNW = ok;
    }
    // Reset so a malformed stemUpNW does not count against stemDownSW.
    ok = true;
    if (anchor.contains(QStringLiteral("stemDownSW"))) {
      metrics.StemDownSW = JsonPoint(anchor.value(QStringLiteral("stemDownSW")), ok);
      metrics.HasStemDownSW = ok;
    }
    metrics.Valid = true;
    aMetrics.insert(glyph.Code, metrics);
  }
  // Defaults are reset to their constructed values and only the ledger line extension is taken
  // over, and only when it is a number from 0 to 2 inclusive; otherwise the default stays.
  if (aDefaults != nullptr) {
    *aDefaults = tSmuflEngravingDefaults();
    const QJsonValue extension = document.object()
                                     .value(QStringLiteral("engravingDefaults"))
                                     .toObject()
                                     .value(QStringLiteral("legerLineExtension"));
    if (extension.isDouble() && extension.toDouble() >= 0 && extension.toDouble() <= 2)
      aDefaults->LedgerLineExtension = extension.toDouble();
  }
  return true;
}

namespace {

// Loads one .otf; true when the font database reports the expected family.
bool LoadFontFile(const QString& aFile, const QString& aFamily, QString& aError)
{
  // Checked first so the error names a missing file rather than a failed load.
  if (!QFile::exists(aFile)) {
    aError = QStringLiteral("missing ") + aFile;
    return false;
  }
  const int id = QFontDatabase::addApplicationFont(aFile);
  if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(aFamily)) {
    aError = QStringLiteral("cannot load ") + aFile;
    return false;
  }
  return true;
}

}  // namespace

// Gives 0 for a glyph code not in the table.
char16_t SmuflCodePoint(int aCode)
{
  const tGlyphName* glyph = FindGlyph(aCode);
  return glyph ? glyph->CodePoint : 0;
}

// A style or code without metadata gives a default-constructed tSmuflGlyphMetrics, as QHash::value
// does for a missing key.
tSmuflGlyphMetrics MusicGlyphMetrics(tTTFStyle aStyle, int aCode)
{
  return FontState().Metrics[Ord(aStyle)].value(aCode);
}

tSmuflEngravingDefaults MusicEngravingDefaults(tTTFStyle aStyle)
{
  return FontState().Defaults[Ord(aStyle)];
}

// True only for families registered by RegisterMusicFonts, plus cFamilyClassicalText, which is
// always added.
bool MusicFontUsable(const QString& aFamily)
{
  return FontState().Usable.contains(aFamily);
}

// Sets the application font to a family list that Qt falls back along per character: the signs
// font ahead of everything when all of its faces load, then the proportional, signs and symbols
// fonts.
void SetInterfaceFont(const QString& aFolder)
{
  QString folder = aFolder;
  // An empty folder stays empty, so the paths become relative to the working directory.
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  QStringList families;
  // Every face, or none: Qt loads the fonts behind the first one in the style it resolved for it,
  // so a missing bold face would draw every bold text's letters regular.
  const QString ahead = QString::fromLatin1(cFontSignsAhead);
  // When the family is already in the database, nothing is added again.
  bool loaded = QFontDatabase::families().contains(ahead);
  if (!loaded) {
    loaded = true;
    // The add call is evaluated before the && with loaded, so all four faces are attempted even
    // after one fails, and loaded ends true only when every one of them loaded.
    for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"})
      loaded = QFontDatabase::addApplicationFont(folder + QStringLiteral("signs/KorvaneSigns-%1.ttf")
                                                              .arg(QLatin1String(style))) >= 0 &&
               loaded;
  }
  // Without every face the signs family is left out of the list altogether and only a warning is
  // raised.
  if (loaded)
    families << ahead;
  else
    kvWarnInternal(QStringLiteral("SetInterfaceFont: the signs font is missing in ") + folder + QStringLiteral("signs/"));
  families << QString::fromLatin1(cFontProportional) << QString::fromLatin1(cFontSigns)
           << QString::fromLatin1(cFontSymbols);
  QFont font = QGuiApplication::font();
  font.setFamilies(families);
  QGuiApplication::setFont(font);
  // The family the HTML panels name, which this system does not have, stands for the same list, so
  // that a screen shows one typeface.
  QFont::insertSubstitutions(QString::fromLatin1(cFontInterfaceNamed), families);
}

// Loads each packaged music font and its SMuFL metadata, marks the families that succeeded as
// usable and installs the family substitutions. It returns false when any package failed in this
// call; packages that succeeded earlier are skipped, so a second call only retries the failed
// ones.
bool RegisterMusicFonts(const QString& aFolder)
{
  tFontState& state = FontState();
  QString folder = aFolder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');

  struct tPackage
  {
    const char* Package;
    const char* Family;       // the notation's name
    const char* StandIn;      // the packaged font's family
    // Names the Metrics/Defaults slot that the package's metadata fills.
    tTTFStyle MetadataStyle;  // ttNone: no metadata of its own
  };
  // Order matters only for the error messages; each package is handled independently.
  static constexpr tPackage cPackages[] = {{"bravura", cFamilyClassical, cFontMusicClassical, tTTFStyle::ttClassical},
                                           {"petaluma", cFamilyJazz, cFontMusicJazz, tTTFStyle::ttJazz},
                                           {"petalumascript", cFamilyJazzText, cFontMusicJazzText, tTTFStyle::ttNone}};
  bool allLoaded = true;
  for (const tPackage& package : cPackages) {
    const QString family = QString::fromLatin1(package.Family);
    // Already usable from an earlier call: neither the font nor its metadata is loaded again.
    if (state.Usable.contains(family))
      continue;
    const QString base = folder + QString::fromLatin1(package.Package) + QLatin1Char('/');
    QString error;
    bool ok = LoadFontFile(base + QString::fromLatin1(package.Package) + QStringLiteral(".otf"),
                           QString::fromLatin1(package.StandIn), error);
    // A package without its own metadata (ttNone) counts as loaded on the font file alone.
    if (ok && package.MetadataStyle != tTTFStyle::ttNone)
      ok = ReadSmuflMetadata(base + QStringLiteral("metadata.json"), state.Metrics[Ord(package.MetadataStyle)], error,
                             &state.Defaults[Ord(package.MetadataStyle)]);
    // A failed package is reported and left out of Usable, but the remaining packages are still
    // tried.
    if (!ok) {
      allLoaded = false;
      kvAssert(false, QStringLiteral("_WARNINTERNAL_RegisterMusicFonts: ") + family + QStringLiteral(": ") + error);
      continue;
    }
    state.Usable.insert(family);
  }
  // The notation asks for its own family names; substitution leads them to the packaged fonts.
  for (const tFontStandIn& standIn : cFontStandIns)
    QFont::insertSubstitution(QString::fromLatin1(standIn.Family), QString::fromLatin1(standIn.StandIn));
  // Added without loading anything, and on every call, whatever the packages above did.
  state.Usable.insert(QString::fromLatin1(cFamilyClassicalText));
  // Substitutions are installed even when this is false, so families that did load still resolve.
  return allLoaded;
}
