/*
 * Holds one setup per exercise 1..14 and moves them as one binary stream, to a file, a stream or a
 * Base64 text. The 16-byte version tag picks the lesson version, which each exercise setup then
 * uses to read or write its own section. Loading finishes each setup in a fixed order: permissions
 * reset, score references repopulated, the melody source repaired, question counts read, old
 * progression ids moved. The legacy conversion loads such a text and hands each exercise's setup
 * to its default preset.
 */
#include "setup/uCustomExSetup.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "setup/uExSetupPresets.h"
#include "theory/uToneLibrary.h"

#include <QBuffer>
#include <QFile>

namespace {

// Length of the version tag that opens every stream.
constexpr int cTagSize = 16;
constexpr int cFirstExercise = 1;
constexpr int cLastExercise = 14;

// Turns the loop ordinal 1..14 into the exercise id that indexes fExercise.
tExerciseID Ex(int aOrd)
{
  return EnumFromOrd<tExerciseID>(aOrd);
}

// Only the permission record goes back to its defaults: SetDefaultValues(True) would also reset
// the question count and, in the pitch layer, keys, tonic and tone range.
void ResetPermissions(tExSetupBase& aSetup)
{
  aSetup.Permissions().SetDefaultValues();
  aSetup.SetIgnorePermissionEnabledSettings(false);
  aSetup.UpdatePermissions();
}

}  // namespace

QByteArray tCustomExSetup::VersionTag(tLessonVersion aLessonVersion)
{
  // Starts as 16 zero bytes, so a shorter text leaves zero padding behind it.
  QByteArray tag(cTagSize, '\0');
  auto put = [&](int aAt, const char* aText) { tag.replace(aAt, int(qstrlen(aText)), aText); };
  switch (aLessonVersion) {
    case tLessonVersion::lv60:
      // The lv6x tags store their text's length (11 characters) in byte 0, with the text from byte
      // 1; the lv7x tags have no length byte.
      tag[0] = 11;
      put(1, "Korvane 6.0");
      break;
    case tLessonVersion::lv61:
      tag[0] = 11;
      put(1, "Korvane 6.1");
      break;
    case tLessonVersion::lv63:
      tag[0] = 11;
      put(1, "Korvane 6.3");
      break;
    case tLessonVersion::lv70: put(0, "Korvane70Custm"); break;
    case tLessonVersion::lv71: put(0, "Korvane71Custm"); break;
    case tLessonVersion::lv72: put(0, "Korvane72Custm"); break;
    default: return QByteArray();
  }
  return tag;
}

tCustomExSetup::tCustomExSetup(tScoreLibraryBase* aScoreLibrary) : fScoreLibrary(aScoreLibrary)
{
  // Every exercise gets its setup here, so the loops below can dereference each entry without a
  // null check.
  for (int ex = cFirstExercise; ex <= cLastExercise; ++ex)
    fExercise[Ex(ex)] = tExSetupBase::CreateType(Ex(ex));
}

tCustomExSetup::~tCustomExSetup() = default;

void tCustomExSetup::Assign(const tCustomExSetup& aCustomExSetup)
{
  if (&aCustomExSetup == this)
    return;
  fScoreLibrary = aCustomExSetup.fScoreLibrary;
  // Copies values into the setups already owned rather than replacing the objects, so pointers to
  // them stay valid.
  for (int ex = cFirstExercise; ex <= cLastExercise; ++ex)
    fExercise[Ex(ex)]->Assign(*aCustomExSetup.fExercise[Ex(ex)]);
}

void tCustomExSetup::SetDefaultValues()
{
  for (int ex = cFirstExercise; ex <= cLastExercise; ++ex)
    fExercise[Ex(ex)]->SetDefaultValues(false);
}

bool tCustomExSetup::LoadFromStream(QIODevice& aStream)
{
  const QByteArray tag = StreamReadUpTo(aStream, cTagSize);
  tLessonVersion version = tLessonVersion::lvNotSet;
  // Compares the read bytes with the tag of every known version; a short read or unknown tag
  // leaves version unset and returns before any setup changes.
  for (const tLessonVersion candidate : {tLessonVersion::lv60, tLessonVersion::lv61, tLessonVersion::lv63,
                                         tLessonVersion::lv70, tLessonVersion::lv71, tLessonVersion::lv72})
    if (tag == VersionTag(candidate))
      version = candidate;
  if (version == tLessonVersion::lvNotSet)
    return false;
  try {
    // Refreshed before the sections are read so the score references below are populated from the
    // current library.
    if (fScoreLibrary != nullptr)
      fScoreLibrary->Refresh();
    for (int ex = cFirstExercise; ex <= cLastExercise; ++ex) {
      tExSetupBase* setup = fExercise[Ex(ex)].get();
      // A failing section stops the load; setups read before it keep their new values.
      if (!setup->LoadFromStream(aStream, version))
        return false;
      ResetPermissions(*setup);
      if (setup->ExerciseSetupType() == tExerciseSetupType::xstRhythm ||
          setup->ExerciseSetupType() == tExerciseSetupType::xstMelody) {
        tScoreLibExSetup* scoreLib = setup->AsScoreLib();
        if (fScoreLibrary != nullptr)
          scoreLib->ScoreReferenceList().PopulateScores(*fScoreLibrary);
        // A library source with no references left would give no questions, so the source falls
        // back to the generator of its kind: pitch for melody, rhythm for rhythm.
        if (scoreLib->MelodySource() == tMelodySource::msScoreLibrary && scoreLib->ScoreReferenceList().Count() == 0)
          scoreLib->SetMelodySource(setup->ExerciseSetupType() == tExerciseSetupType::xstMelody
                                        ? tMelodySource::msGeneratedPitch
                                        : tMelodySource::msGeneratedRhythm);
      }
    }
    // Only files from lv63 on carry the 14 question counts after the sections; older ones keep the
    // counts the setups already hold.
    if (version >= tLessonVersion::lv63)
      for (int ex = cFirstExercise; ex <= cLastExercise; ++ex) {
        uint16_t count = 0;
        if (!StreamReadWord(aStream, count))
          return false;
        fExercise[Ex(ex)]->SetQuestionCount(count);
      }
    // Custom progressions carry ids from 256 on; older files stored them below.
    tChordExSetup* progressions = fExercise[tExerciseID::excChordProg]->AsChord();
    const tToneDefinitionList* list = progressions->ToneDefinitionList();
    if (list != nullptr) {
      // Iterates over a copy taken before the loop, because SetCheckedID changes the list. For
      // example, id 3 unknown to the list becomes unchecked and id 259 checked.
      const std::vector<int> ids = progressions->CheckedIDlist().Values();
      for (const int id : ids)
        if (id < 256 && !list->Exists(id)) {
          progressions->SetCheckedID(id, false);
          progressions->SetCheckedID(id + 256, true);
        }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int tCustomExSetup::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  int written = 0;
  // Relies on the enum order: only lv63..lv72 have a tag to write; any other version is reported
  // and its sections are still written without one.
  if (aLessonVersion >= tLessonVersion::lv63 && aLessonVersion <= tLessonVersion::lv72)
    written += int(aStream.write(VersionTag(aLessonVersion)));
  else
    kvWarnInternal(QStringLiteral("tCustomExSetup.SaveToStream: Version not supported."));
  for (int ex = cFirstExercise; ex <= cLastExercise; ++ex)
    written += fExercise[Ex(ex)]->SaveToStream(aStream, aLessonVersion);
  // The counts follow all sections, matching the order LoadFromStream reads them in.
  for (int ex = cFirstExercise; ex <= cLastExercise; ++ex)
    written += StreamWriteWord(aStream, fExercise[Ex(ex)]->QuestionCount());
  return written;
}

bool tCustomExSetup::LoadFromFile(const QString& aFilename, bool aSilent)
{
  if (!OSFileExists(aFilename))
    return false;
  try {
    std::unique_ptr<QFile> file = tSharedFiles::OpenForRead(aFilename, false);
    if (!file) {
      // Only a failure to open is shown here; a file that opens but does not load gets a hint
      // instead.
      if (!aSilent)
        OSShowMessage(tOSMessageType::omtAlert, tMsgDlgType::mtWarning, gProgStr.Lines(5010), aFilename);
      return false;
    }
    const bool loaded = LoadFromStream(*file);
    if (!loaded && !aSilent)
      OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr.Lines(5015), QString());
    return loaded;
  } catch (const std::exception&) {
    return false;
  }
}

bool tCustomExSetup::SaveToFile(const QString& aFilename, tLessonVersion aLessonVersion)
{
  try {
    // The write goes through a safe-write file; the result is whether Commit replaced the target,
    // not the byte count.
    std::unique_ptr<tSafeWriteFile> file = tSharedFiles::OpenForWrite(aFilename, QString(), true);
    if (!file)
      return false;
    SaveToStream(*file, aLessonVersion);
    return file->Commit();
  } catch (const std::exception&) {
    return false;
  }
}

QString tCustomExSetup::GetAsBase64String()
{
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  // The text is always written in the lv71 form, whatever version the setups were loaded from.
  SaveToStream(stream, tLessonVersion::lv71);
  return QString::fromLatin1(stream.data().toBase64());
}

void tCustomExSetup::SetAsBase64String(const QString& aValue)
{
  if (aValue.isEmpty())
    return;
  QByteArray text = aValue.toLatin1();
  // Line breaks are removed before decoding so that a wrapped Base64 text still decodes.
  text.replace('\r', QByteArray()).replace('\n', QByteArray());
  QByteArray bytes = QByteArray::fromBase64(text);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  // The load result is not reported; a text that fails keeps whatever sections were read.
  LoadFromStream(stream);
}

void tCustomExSetup::RemapCustomIndexes(const tToneLibraryRemap& aRemapList)
{
  for (int ex = cFirstExercise; ex <= cLastExercise; ++ex) {
    tExSetupBase* setup = fExercise[Ex(ex)].get();
    // Only chord setups with a tone-definition type carry custom ids; an empty remap for that type
    // is skipped.
    if (setup->ToneDefinitionType() == tToneDefinitionType::tdtNone ||
        setup->ExerciseSetupType() != tExerciseSetupType::xstChord)
      continue;
    const tIntegerRemap& remap = aRemapList.GetRemap(setup->ToneDefinitionType());
    if (remap.Count() > 0)
      setup->AsChord()->RemapCustomIndexes(remap);
  }
}

bool tCustomExSetup::VerifySelectedChords()
{
  bool result = true;
  for (int ex = cFirstExercise; ex <= cLastExercise; ++ex) {
    tExSetupBase* setup = fExercise[Ex(ex)].get();
    // Each chord setup is checked even after one fails, so every one of them has its unknown ids
    // removed.
    if (setup->ExerciseSetupType() == tExerciseSetupType::xstChord && !setup->AsChord()->VerifySelectedChords())
      result = false;
  }
  return result;
}

bool ConvertLegacyCustomSetups(tCustomExSetupPresets& aPresets, const QString& aLegacyBase64)
{
  // Runs only once: when presets already exist or there is no legacy text, nothing changes.
  if (!aPresets.IsEmpty() || aLegacyBase64.isEmpty())
    return false;
  // Uses the presets' score library so loaded score references can be populated.
  tCustomExSetup legacy(aPresets.ScoreLibrary());
  legacy.SetAsBase64String(aLegacyBase64);
  for (int ex = cFirstExercise; ex <= cLastExercise; ++ex)
    if (tExSetupPreset* preset = aPresets.GetDefault(Ex(ex)))
      preset->CheckSetModified(*legacy.Exercise(Ex(ex)));
  // True once the conversion has run, whether or not the legacy text loaded completely.
  return true;
}
