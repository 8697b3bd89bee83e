// Lessons: creation, copying, the exercise change, titles and the lesson chunk.

#include "courses/uCourse.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"
#include "setup/uExSetup.h"
#include "theory/uExSetupDataV6.h"

#include <QBuffer>

#include <typeinfo>

namespace {

// In lv72 the save clears these option bits, and loading an lv72 lesson that has any of them set
// is refused. Bits 1 to 6 are the only ones that pass through.
constexpr uint16_t cLv72ClearedOptions = 0xFF81;  // bit 0 and bits 7 to 15

// Null gives false. SetExerciseID uses this to carry score references across a change between the
// rhythm and melody kinds.
bool IsScoreLibSetup(const tExSetupBase* aSetup)
{
  return aSetup && (aSetup->ExerciseSetupType() == tExerciseSetupType::xstRhythm ||
                    aSetup->ExerciseSetupType() == tExerciseSetupType::xstMelody);
}

// SaveToStream uses this to decide whether the eight extra-data bytes are written at all.
bool ExtraDataIsZero(const tCourseExtraData& aData)
{
  for (uint8_t b : aData)
    if (b != 0)
      return false;
  return true;
}

}  // namespace

QString ExerciseIDName(tExerciseID aExerciseID)
{
  static const char* const cNames[] = {"excNone",       "excChordId",    "excIntvalId",   "excIntvalComp",
                                       "excRhythmImit", "excRhythmRead", "excRhythmCorr", "excChordInv",
                                       "excScaleId",    "excMelodyDict", "excChordProg",  "excRhythmDict",
                                       "excIntvalSing", "excMelodyRead", "excMelodyImit"};
  // An ordinal outside the table gives "?" instead of reading past the array. For example, ordinal
  // 3 gives "excIntvalComp".
  const int i = Ord(aExerciseID);
  return i >= 0 && i < int(std::size(cNames)) ? QString::fromLatin1(cNames[i]) : QStringLiteral("?");
}

QString LessonVersionName(tLessonVersion aLessonVersion)
{
  // lv63 has a name here, but the assertion in LoadFromStream excludes it.
  static const char* const cNames[] = {"lvNotSet", "lv60", "lv61", "lv63", "lv70", "lv71", "lv72", "lvFuture"};
  const int i = Ord(aLessonVersion);
  return i >= 0 && i < int(std::size(cNames)) ? QString::fromLatin1(cNames[i]) : QStringLiteral("?");
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<tCourseLesson> tCourseLesson::CreateForExercise(tExerciseID aExerciseID)
{
  std::unique_ptr<tCourseLesson> lesson(new tCourseLesson());
  // A lesson for excNone gets no setup at all. LoadFromStream later marks a setup-less lesson as
  // an instruction lesson.
  if (aExerciseID != tExerciseID::excNone) {
    lesson->fExSetup = tExSetupBase::CreateType(aExerciseID);
    // The new setup takes the lesson's default question count, so lesson and setup agree from the
    // start.
    if (lesson->fExSetup)
      lesson->fExSetup->SetQuestionCount(lesson->fQuestionsInLesson);
  }
  return lesson;
}

std::unique_ptr<tCourseLesson> tCourseLesson::Create(const tCourseLesson* aLessonToCopy)
{
  // A null source gives an empty lesson plus a warning, never nullptr, so callers can still add
  // the result.
  if (!aLessonToCopy) {
    kvWarnInternal(QStringLiteral("tCourseLesson.Create: aLessonToCopy not assigned"));
    return std::unique_ptr<tCourseLesson>(new tCourseLesson());
  }
  // The lesson is created for the source's exercise first, so Assign's SetExerciseID finds the ID
  // unchanged and keeps this fresh setup, which Assign then fills from the source's setup.
  std::unique_ptr<tCourseLesson> lesson = CreateForExercise(aLessonToCopy->GetExerciseID());
  lesson->Assign(*aLessonToCopy, true);
  return lesson;
}

tCourseLesson::~tCourseLesson() = default;

void tCourseLesson::Assign(const tCourseLesson& aLesson, bool aWithSetup)
{
  if (&aLesson == this)
    return;
  fTitle = aLesson.fTitle;
  fDescription = aLesson.fDescription;
  fModuleIndex = aLesson.fModuleIndex;
  fExtraData = aLesson.fExtraData;
  fOptions = aLesson.fOptions;
  fReservedLevel = aLesson.fReservedLevel;
  fResultCorrectLevel = aLesson.fResultCorrectLevel;
  fResultFailLevel = aLesson.fResultFailLevel;
  // This goes through the setter so the setup's question count follows the copied value.
  SetQuestionsInLesson(aLesson.fQuestionsInLesson);
  fSupplementalQuestions = aLesson.fSupplementalQuestions;
  fFallbackLesson = aLesson.fFallbackLesson;
  // If the exercises differ, the setup is replaced here and keeps only what SetExerciseID carries
  // over. The full setup copy only happens afterwards, when aWithSetup is set.
  SetExerciseID(aLesson.GetExerciseID());
  // If either side has no setup (excNone or a failed creation), the setup copy is skipped without
  // notice.
  if (aWithSetup && fExSetup && aLesson.fExSetup)
    fExSetup->Assign(*aLesson.fExSetup);
}

bool tCourseLesson::IsEqual(const tCourseLesson& aLesson) const
{
  // Only stored lesson fields are compared. The exercise setup, its exercise ID and the lesson
  // index do not count.
  return fTitle == aLesson.fTitle && fDescription == aLesson.fDescription && fModuleIndex == aLesson.fModuleIndex &&
         fExtraData == aLesson.fExtraData && fOptions == aLesson.fOptions && fReservedLevel == aLesson.fReservedLevel &&
         fResultCorrectLevel == aLesson.fResultCorrectLevel && fResultFailLevel == aLesson.fResultFailLevel &&
         fQuestionsInLesson == aLesson.fQuestionsInLesson && fSupplementalQuestions == aLesson.fSupplementalQuestions &&
         fFallbackLesson == aLesson.fFallbackLesson;
}

tExerciseID tCourseLesson::GetExerciseID() const
{
  return fExSetup ? fExSetup->ExerciseID() : tExerciseID::excNone;
}

void tCourseLesson::SetExerciseID(tExerciseID aExerciseID)
{
  if (aExerciseID == GetExerciseID())
    return;
  // The old setup is moved out first. For excNone, or when creation fails, the lesson ends up with
  // no setup, and the old one is destroyed on return.
  std::unique_ptr<tExSetupBase> oldSetup = std::move(fExSetup);
  if (aExerciseID == tExerciseID::excNone)
    return;
  fExSetup = tExSetupBase::CreateType(aExerciseID);
  if (!fExSetup)
    return;
  fExSetup->SetQuestionCount(fQuestionsInLesson);
  if (!oldSetup)
    return;
  const tExSetupBase& oldOne = *oldSetup;
  const tExSetupBase& newOne = *fExSetup;
  // When the new setup has the same dynamic type, all old settings are copied. Between rhythm and
  // melody, only the score references and a score-library melody source survive. Any other change
  // starts from the new setup's defaults.
  if (typeid(oldOne) == typeid(newOne)) {
    fExSetup->Assign(*oldSetup);
  } else if (IsScoreLibSetup(oldSetup.get()) && IsScoreLibSetup(fExSetup.get())) {
    const tScoreLibExSetup* oldScoreLib = oldSetup->AsScoreLib();
    tScoreLibExSetup* newScoreLib = fExSetup->AsScoreLib();
    newScoreLib->ScoreReferenceList().Assign(oldScoreLib->ScoreReferenceList());
    if (oldScoreLib->MelodySource() == tMelodySource::msScoreLibrary)
      newScoreLib->SetMelodySource(tMelodySource::msScoreLibrary);
  }
}

void tCourseLesson::SetQuestionsInLesson(uint16_t aCount)
{
  fQuestionsInLesson = aCount;
  if (fExSetup)
    fExSetup->SetQuestionCount(aCount);
}

bool tCourseLesson::HasOption(int aBit) const
{
  // A bit outside 0..15 reports false instead of shifting beyond the 16-bit field. SetOption
  // ignores such bits the same way.
  return aBit >= 0 && aBit <= 15 && (fOptions & (1u << aBit)) != 0;
}

void tCourseLesson::SetOption(int aBit, bool aValue)
{
  if (aBit < 0 || aBit > 15)
    return;
  if (aValue)
    fOptions = uint16_t(fOptions | (1u << aBit));
  else
    fOptions = uint16_t(fOptions & ~(1u << aBit));
}

QString tCourseLesson::GetNumberedIndex() const
{
  // Stored indexes are zero-based and shown one-based. For example, module 0, lesson 2 gives
  // "1.3".
  return OSFormat(QStringLiteral("%d.%d"), {int32_t(fModuleIndex) + 1, fLessonIndex + 1});
}

QString tCourseLesson::GetNumberedTitle() const
{
  return OSFormat(QStringLiteral("%s %s"), {GetNumberedIndex(), GetTitle()});
}

QString tCourseLesson::GetTitle() const
{
  // An empty stored title falls back to the setup's auto title. Without a setup, a numbered
  // program string is used.
  return fTitle.isEmpty() ? GetAutoTitle() : fTitle;
}

QString tCourseLesson::GetAutoTitle() const
{
  if (fExSetup)
    return fExSetup->GetAutoTitle();
  return OSFormat(gProgStr.Lines(6203), {fLessonIndex + 1});
}

QString tCourseLesson::GetDescriptionHTML() const
{
  QString html;
  const bool autoDescription = fExSetup && fExSetup->SupportsAutoDescription();
  if (!fDescription.isEmpty()) {
    html = fDescription;
    // Windows pairs are replaced first, so "\r\n" yields one break instead of two. After that, any
    // lone "\n" or "\r" also becomes <br>.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(QChar('\n'), QStringLiteral("<br>"));
    html.replace(QChar('\r'), QStringLiteral("<br>"));
    // The auto description is appended only when the option is set and the setup supports it. With
    // no stored description, the auto description is used alone, and otherwise the result is empty
    // before link conversion.
    if (HasOption(tLessonOption::loAppendAutoDescription) && autoDescription)
      html += QStringLiteral("<br><br>") + fExSetup->GetAutoDescription();
  } else if (autoDescription) {
    html = fExSetup->GetAutoDescription();
  }
  return gProgStr.ConvertLinksToHTML(html, true);
}

// ---- The lesson chunk ------------------------------------------------------------------------

bool tCourseLesson::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  using enum tLessonVersion;
  // Only lv60 to lv72 without lv63 are readable.
  kvAssert(aLessonVersion >= lv60 && aLessonVersion <= lv72 && aLessonVersion != lv63,
           QStringLiteral("tCourseLesson.LoadFromStream: Lesson version not implemented"));
  uint16_t moduleIndex = 0;
  uint8_t reservedLevel = 0, correctLevel = 0, failLevel = 0;
  uint16_t questions = 0, supplemental = 0, options = 0, fallback = 0;
  QString title, description;
  // Reading starts at the module index, one field after the exercise byte that SaveToStream writes
  // first. All fields go into locals, so a short stream returns false and leaves the lesson
  // untouched.
  if (!StreamReadWord(aStream, moduleIndex) || !StreamReadString(aStream, title) ||
      !StreamReadByte(aStream, reservedLevel) || !StreamReadByte(aStream, correctLevel) ||
      !StreamReadByte(aStream, failLevel) || !StreamReadWord(aStream, questions) ||
      !StreamReadWord(aStream, supplemental) || !StreamReadWord(aStream, options) ||
      !StreamReadWord(aStream, fallback) || !StreamReadString(aStream, description))
    return false;
  // Before lv72, bit 0 is cleared on load.
  if (aLessonVersion < lv72)
    options = uint16_t(options & ~1u);
  tCourseExtraData extra{};
  // The eight extra bytes exist only from lv70 on, and only when the loaded options have the
  // extra-data bit set.
  if (aLessonVersion >= lv70 && (options & (1u << Ord(tLessonOption::loExtraData))) != 0) {
    if (aStream.read(reinterpret_cast<char*>(extra.data()), 8) != 8)
      return false;
  }
  // This check throws instead of returning false, so callers see an exception, not a failed load.
  if (aLessonVersion == lv72 && (options & cLv72ClearedOptions) != 0)
    throw eUnsupportedFeature(QStringLiteral("tCourseLesson.LoadFromStream: Unsupported Lesson Options"));

  fModuleIndex = int16_t(moduleIndex);
  fTitle = title;
  fReservedLevel = reservedLevel;
  fResultCorrectLevel = correctLevel;
  fResultFailLevel = failLevel;
  fQuestionsInLesson = questions;
  fSupplementalQuestions = supplemental;
  fOptions = options;
  fFallbackLesson = int16_t(fallback);
  fDescription = description;
  fExtraData = extra;
  // The setup's body follows the lesson fields in the same chunk. The question count is pushed
  // again afterwards, so the lesson's value wins over whatever the setup loaded.
  if (fExSetup) {
    if (!fExSetup->LoadFromStream(aStream, aLessonVersion))
      return false;
    fExSetup->SetQuestionCount(fQuestionsInLesson);
  } else {
    SetOption(tLessonOption::loInstructionLesson, true);
  }
  return true;
}

int tCourseLesson::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  using enum tLessonVersion;
  // The extra-data bit is recomputed on every save. It is set only when some byte is non-zero and
  // the first byte is not 2. For example, {2,5,0,0,0,0,0,0} is not written.
  if (aLessonVersion >= lv70)
    SetOption(tLessonOption::loExtraData, !ExtraDataIsZero(fExtraData) && fExtraData[0] != 2);
  // Saving changes fOptions itself, so the lesson in memory loses these bits after an lv72 save.
  if (aLessonVersion == lv72)
    fOptions = uint16_t(fOptions & ~cLv72ClearedOptions);

  // The body is built in a buffer first because the chunk header must carry the body's size before
  // the body.
  QBuffer body;
  body.open(QIODevice::WriteOnly);
  StreamWriteByte(body, uint8_t(Ord(GetExerciseID())));
  StreamWriteWord(body, uint16_t(fModuleIndex));
  StreamWriteString(body, fTitle);
  StreamWriteByte(body, fReservedLevel);
  StreamWriteByte(body, fResultCorrectLevel);
  StreamWriteByte(body, fResultFailLevel);
  StreamWriteWord(body, fQuestionsInLesson);
  StreamWriteWord(body, fSupplementalQuestions);
  StreamWriteWord(body, fOptions);
  StreamWriteWord(body, uint16_t(fFallbackLesson));
  StreamWriteString(body, fDescription);
  if (aLessonVersion >= lv70 && HasOption(tLessonOption::loExtraData))
    body.write(reinterpret_cast<const char*>(fExtraData.data()), 8);
  if (fExSetup)
    fExSetup->SaveToStream(body, aLessonVersion);

  int written = StreamWriteCardinal(aStream, cChunkIdKVTL);
  written += StreamWriteCardinal(aStream, uint32_t(body.data().size()));
  written += int(aStream.write(body.data()));
  // The result is the sum of what the header writes and the body write report.
  return written;
}
