/*
 * Holds one list of tone definitions per definition type and stores the custom lists in a file.
 * The file holds optional magic bytes, one chunk ID, a 4-byte body size, then the chord,
 * inversion, progression and scale lists in that order. LoadFromFile and SaveToFile wrap ReadFile
 * and the stream methods: they check the main thread for the global instance and show errors
 * instead of throwing. They also remember a file that could not be read (fProtectedFileName), so a
 * later save will not write over it. A damaged file is renamed aside before the lists are cleared.
 * A file without the magic is read as the older format, and its IDs are upgraded into a remap kept
 * in fToneLibraryRemap.
 */
#include "theory/uToneLibrary.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uSharedFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <stdexcept>

using enum tToneDefinitionType;

namespace {

// SaveToFile writes these four bytes ahead of the chunk. ReadFile treats a file that lacks them at
// its start as the older lesson version and rereads it from offset 0.
const char cFileMagic[4] = {'T', 'L', '7', '0'};
// SaveToStream writes this chunk ID before the body size, and ReadFile requires it. Any other four
// bytes make ReadFile throw, which LoadFromFile handles as a damaged file.
const char cChunkID[4] = {'K', 'V', 'T', 'D'};

// The lists that hold custom definitions, in the order of the chunk body.
constexpr tToneDefinitionType cStoredTypes[4] = {tdtChord, tdtChordInversion, tdtChordProgression, tdtScale};

// The file could not be opened; its content is unknown, not damaged.
class eToneLibraryOpen : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// Compares absolute paths, so a relative and an absolute name for the same file match. An empty
// name never matches, so an empty fProtectedFileName blocks no save.
bool SameFile(const QString& aFile1, const QString& aFile2)
{
  return !aFile1.isEmpty() && !aFile2.isEmpty() &&
         QFileInfo(aFile1).absoluteFilePath() == QFileInfo(aFile2).absoluteFilePath();
}

}  // namespace

tToneLibrary::tToneLibrary()
{
  auto chords = std::make_unique<tChordDefinitionList>();
  // The raw pointer is taken before the move and stays valid, because the array slot takes
  // ownership of the same object. The inversion list built below is linked to this library's chord
  // list.
  const tChordDefinitionList* chordList = chords.get();
  fToneDefinition[size_t(Ord(tdtInterval))] = std::make_unique<tIntervalDefinitionList>();
  fToneDefinition[size_t(Ord(tdtIntervalSing))] = std::make_unique<tIntervalSingDefinitionList>();
  fToneDefinition[size_t(Ord(tdtChord))] = std::move(chords);
  fToneDefinition[size_t(Ord(tdtChordInversion))] = std::make_unique<tChordInvDefinitionList>(chordList);
  // The list owned by the library gets true, while the stand-alone list made by CreateToneDefList
  // gets false.
  fToneDefinition[size_t(Ord(tdtChordProgression))] = std::make_unique<tChordProgDefinitionList>(true);
  fToneDefinition[size_t(Ord(tdtScale))] = std::make_unique<tScalesDefinitionList>();
}

tToneLibrary::~tToneLibrary() = default;

tToneDefinitionList* tToneLibrary::GetToneDefinitionList(tToneDefinitionType aToneDefType) const
{
  // The main-thread check applies only to the global instance; other instances are not checked.
  if (this == gToneLibrary.get())
    kvAssertMainThread("tToneLibrary.GetToneDefinitionList");
  const int i = Ord(aToneDefType);
  // A type outside the enum's range gives nullptr instead of indexing past the array.
  return EnumInRange<tToneDefinitionType>(i) ? fToneDefinition[size_t(i)].get() : nullptr;
}

tChordDefinitionList* tToneLibrary::Chords() const
{
  // The cast relies on the constructor having put a tChordDefinitionList in the tdtChord slot. The
  // other typed accessors rely on their slots in the same way.
  return static_cast<tChordDefinitionList*>(GetToneDefinitionList(tdtChord));
}

tChordInvDefinitionList* tToneLibrary::ChordInversions() const
{
  return static_cast<tChordInvDefinitionList*>(GetToneDefinitionList(tdtChordInversion));
}

tChordProgDefinitionList* tToneLibrary::ChordProgressions() const
{
  return static_cast<tChordProgDefinitionList*>(GetToneDefinitionList(tdtChordProgression));
}

tToneDefinitionList* tToneLibrary::GetToneDefinitionByExID(tExerciseID aExerciseID) const
{
  using enum tExerciseID;
  // Maps each exercise to the list it draws from. Both interval exercises share the interval list,
  // and the scale and melody exercises share the scale list. Any other exercise yields nullptr.
  switch (aExerciseID) {
    case excChordId: return GetToneDefinitionList(tdtChord);
    case excIntvalId:
    case excIntvalComp: return GetToneDefinitionList(tdtInterval);
    case excChordInv: return GetToneDefinitionList(tdtChordInversion);
    case excScaleId:
    case excMelodyDict: return GetToneDefinitionList(tdtScale);
    case excChordProg: return GetToneDefinitionList(tdtChordProgression);
    case excIntvalSing: return GetToneDefinitionList(tdtIntervalSing);
    default: return nullptr;
  }
}

std::unique_ptr<tToneDefinitionList> tToneLibrary::CreateToneDefList(tToneDefinitionType aToneDefType)
{
  switch (aToneDefType) {
    case tdtInterval: return std::make_unique<tIntervalDefinitionList>();
    case tdtIntervalSing: return std::make_unique<tIntervalSingDefinitionList>();
    case tdtChord: return std::make_unique<tChordDefinitionList>();
    // The stand-alone inversion list gets no chord list, unlike the one the constructor links to
    // this library's chords.
    case tdtChordInversion: return std::make_unique<tChordInvDefinitionList>(nullptr);
    case tdtChordProgression: return std::make_unique<tChordProgDefinitionList>(false);
    case tdtScale: return std::make_unique<tScalesDefinitionList>();
    default:
      // Reports the unsupported type and returns nullptr, so callers must check the result.
      kvAssert(false, "_WARNINTERNAL_" + OSFormat(QStringLiteral("tToneLibrary.CreateToneDefList: unsupported "
                                                                 "ToneDefinitionType:%s"),
                                                  {ToneDefinitionTypeName(aToneDefType)}));
      return nullptr;
  }
}

void tToneLibrary::Assign(const tToneLibrary& aToneData)
{
  // Starts at index 1, so slot 0 is skipped here, as it is in Clear and IsChanged. Each list
  // copies itself from the list at the same index in aToneData.
  for (size_t i = 1; i < fToneDefinition.size(); ++i)
    fToneDefinition[i]->Assign(*aToneData.fToneDefinition[i]);
}

void tToneLibrary::Clear()
{
  for (size_t i = 1; i < fToneDefinition.size(); ++i)
    fToneDefinition[i]->Clear();
}

bool tToneLibrary::IsChanged() const
{
  for (size_t i = 1; i < fToneDefinition.size(); ++i)
    if (fToneDefinition[i]->IsChanged())
      return true;
  return false;
}

void tToneLibrary::MergeToneLibrary(const tToneLibrary& aSourceToneLibrary, tToneLibraryIDs* aToneDefIDs,
                                    tToneLibraryRemap& aMergeRemap)
{
  // Walks the types by ordinal from tdtInterval to tdtScale. Each source list is merged into the
  // matching list here, with the per-type remap and, when aToneDefIDs is given, its per-type ID
  // list.
  for (int t = Ord(tdtInterval); t <= Ord(tdtScale); ++t) {
    const auto type = EnumFromOrd<tToneDefinitionType>(t);
    GetToneDefinitionList(type)->MergeList(*aSourceToneLibrary.GetToneDefinitionList(type),
                                           aToneDefIDs != nullptr ? aToneDefIDs->GetToneDefList(type) : nullptr,
                                           aMergeRemap.GetRemap(type), false);
  }
}

// Rewrites the IDs of each list from tdtInterval to tdtScale, collecting mappings per type in
// aMergeRemap. ReadFile calls this after reading an older file.
void tToneLibrary::UpgradeIDs(tToneLibraryRemap& aMergeRemap)
{
  for (int t = Ord(tdtInterval); t <= Ord(tdtScale); ++t) {
    const auto type = EnumFromOrd<tToneDefinitionType>(t);
    GetToneDefinitionList(type)->UpgradeIDs(aMergeRemap.GetRemap(type));
  }
}

// ---------------------------------------------------------------------------------------------
// Chunk

void tToneLibrary::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  // The body must hold the lists in cStoredTypes order, each preceded by a byte equal to its
  // type's ordinal. A missing or different byte fails the assertion, and a list that cannot read
  // itself becomes an eReadError.
  for (tToneDefinitionType type : cStoredTypes) {
    uint8_t storedType = 0;
    const bool read = StreamReadByte(aStream, storedType);
    kvAssert(read && storedType == Ord(type), "_ERR_tToneLibrary.LoadFromStream: Error in fileformat");
    if (!GetToneDefinitionList(type)->LoadFromStream(aStream, aLessonVersion))
      throw eReadError(("tToneLibrary.LoadFromStream: the definitions of " + ToneDefinitionTypeName(type) +
                        " are cut short or damaged")
                           .toStdString());
  }
}

int tToneLibrary::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  // Layout: 4 ID bytes, then a 4-byte size that is reserved now and patched once the body length
  // is known.
  aStream.write(cChunkID, sizeof(cChunkID));
  int64_t sizePosition = 0;
  StreamReserveCardinal(aStream, sizePosition);
  int body = 0;
  for (tToneDefinitionType type : cStoredTypes)
    body += GetToneDefinitionList(type)->SaveToStream(aStream, aLessonVersion);
  StreamPatchCardinal(aStream, sizePosition, uint32_t(body));
  // The returned size adds the 4 ID bytes and the 4 size bytes to the body; a body of 120 bytes
  // gives 128.
  return body + 8;
}

// ---------------------------------------------------------------------------------------------
// File

bool tToneLibrary::ReadFile(const QString& aFilename)
{
  // A missing file is not an error. It returns false, and LoadFromFile then only refreshes the
  // inversion and progression names.
  if (!OSFileExists(aFilename))
    return false;
  std::unique_ptr<QFile> file = tSharedFiles::OpenForRead(aFilename, false);
  if (!file)
    throw eToneLibraryOpen("The file cannot be opened for reading");

  tLessonVersion version = tLessonVersion::lv70;
  char magic[4] = {};
  // A short read or a different signature means the older layout, which has no magic. Rewinding to
  // 0 lets the chunk ID be read from the start.
  if (file->read(magic, 4) != 4 || memcmp(magic, cFileMagic, 4) != 0) {
    version = tLessonVersion::lv63;
    file->seek(0);
  }
  char chunkID[4] = {};
  uint32_t bodySize = 0;
  // A file too short for the chunk header counts as nothing stored, so this returns false instead
  // of throwing.
  if (file->read(chunkID, 4) != 4 || !StreamReadCardinal(*file, bodySize))
    return false;  // too short to hold a chunk: nothing stored yet
  if (memcmp(chunkID, cChunkID, 4) != 0)
    throw std::runtime_error("Invalid file ID");
  LoadFromStream(*file, version);
  // Older-format IDs are upgraded right after loading. The remap is kept only when it maps
  // something; otherwise fToneLibraryRemap stays null.
  if (version == tLessonVersion::lv63) {
    auto remap = std::make_unique<tToneLibraryRemap>();
    UpgradeIDs(*remap);
    if (remap->ContainsMapData())
      fToneLibraryRemap = std::move(remap);
  }
  return true;
}

void tToneLibrary::KeepDamagedFileAside(const QString& aFilename)
{
  // If the rename fails, the file stays where it is and is protected, so the next save will not
  // write over it.
  const QString aside = OSDamagedFileName(aFilename);
  if (QFile::rename(aFilename, aside))
    fDamagedFileName = aside;
  else
    fProtectedFileName = aFilename;
}

bool tToneLibrary::LoadFromFile(const QString& aFilename)
{
  if (this == gToneLibrary.get())
    kvAssertMainThread("tToneLibrary.LoadFromFile");
  // Clears what an earlier load left, so a remap or a damaged-file name cannot carry over to this
  // file.
  fToneLibraryRemap.reset();
  fDamagedFileName.clear();
  try {
    const bool loaded = ReadFile(aFilename);
    // When nothing was read, only the inversion and progression names are refreshed.
    if (!loaded) {
      ChordInversions()->UpdateNames();
      ChordProgressions()->UpdateNames();
    }
    // A successful read of the protected file lifts its protection, so it can be saved again.
    if (SameFile(aFilename, fProtectedFileName))
      fProtectedFileName.clear();
    return loaded;
  } catch (const std::exception& e) {
    QString detail = QString::fromStdString(e.what());
    // An open failure leaves the content unknown, so the file is protected in place. Any other
    // exception means the content was read and found damaged, so the file is moved aside.
    if (dynamic_cast<const eToneLibraryOpen*>(&e) != nullptr)
      fProtectedFileName = aFilename;  // unknown content: it must not be written over
    else {
      KeepDamagedFileAside(aFilename);
      detail += fDamagedFileName.isEmpty()
                    ? QStringLiteral("\r\nThe file could not be renamed and will not be overwritten.")
                    : QStringLiteral("\r\nThe file was kept as: ") + fDamagedFileName;
    }
    // The lists are cleared in both cases, so no partial data from a failed read remains.
    Clear();
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tToneLibrary.LoadFromFile: Error with file: ") + aFilename,
                    std::runtime_error(detail.toStdString()));
    return false;
  }
}

bool tToneLibrary::SaveToFile(const QString& aFilename)
{
  if (this == gToneLibrary.get())
    kvAssertMainThread("tToneLibrary.SaveToFile");
  const QString location = QStringLiteral("tToneLibrary.SaveToFile: Error saving to file: ") + aFilename;
  // Refuses to write over a file that LoadFromFile could not open or could not move aside.
  if (SameFile(aFilename, fProtectedFileName)) {
    OSShowException(tOSMessageType::omtException, location,
                    std::runtime_error("The file could not be read; it is left unchanged"));
    return false;
  }
  // Snapshot of each list's changed flag. restoreChanged puts these values back when saving fails,
  // so the lists report the same changes as before the attempt.
  std::array<bool, 7> changed{};
  for (size_t i = 1; i < fToneDefinition.size(); ++i)
    changed[i] = fToneDefinition[i]->IsChanged();
  auto restoreChanged = [&] {
    for (size_t i = 1; i < fToneDefinition.size(); ++i)
      fToneDefinition[i]->SetIsChanged(changed[i]);
  };
  try {
    std::unique_ptr<tSafeWriteFile> stream = tSharedFiles::OpenForWrite(aFilename, QString(), true);
    if (!stream)
      return false;  // the alert has been shown
    // The magic goes first so ReadFile recognises the newer layout; the chunk after it is written
    // as lv71.
    stream->write(cFileMagic, sizeof(cFileMagic));
    SaveToStream(*stream, tLessonVersion::lv71);
    if (!stream->Commit()) {
      restoreChanged();
      return false;
    }
    // The flags are cleared only after Commit has succeeded.
    for (size_t i = 1; i < fToneDefinition.size(); ++i)
      fToneDefinition[i]->SetIsChanged(false);
    return true;
  } catch (const std::exception& e) {
    restoreChanged();
    OSShowException(tOSMessageType::omtException, location, e);
    return false;
  }
}
