// Builds the standard course containers from their sources:
//   kv_coursebuild <course sources> <language folder> <courses folder> <factory score database>
//
// Every folder <sources>/<Prefix>/ holds one standard course:
//   Course.config        the course configuration (plain XML, as the container carries it)
//   English_US.language  the course text; each lesson's settings, and the course's before the
//                        description, in an HTML comment heading its text (the program's text
//                        import drops comments)
//   Icon.svg, Background.svg
//                        the pictures the configuration's asset list names ("…/Icon.png",
//                        "…/Background.png"), rendered at the SVG's own size
//
// Course comment:  <!-- course organize=ByExercise|Mixed created=YYYY-MM-DD idpart=N author=...
//                       short=... -->  (values with spaces in double quotes)
// Lesson comment:  <!-- lesson instruction exercise=IntvalId questions=N pass=N fail=N ids=1,2
//                       keys=0,1,-1 notes=quarter,eighth dotted=quarter triplets=eighth
//                       timesigs=4/4,3/4 scores="Title;Title" <setup setting name>=<true|false|number>
//                       -->
//   "exercise" is needed in mixed courses only (a by-exercise course takes the activity's);
//   "scores" names factory tunes of the built score database by title: the course carries copies
//   of them and the lesson takes its questions from them;
//   setup settings are the names the setup screens use (ExSetupSettingName), each read back
//   after it is set, so a setting the setup does not take fails the build.
//
// The course is built through the course model (SetLessonExerciseID applies the course's rules),
// the texts are applied with the program's own text import, and the container is written as a
// ZIP archive with fixed entry times, so that the same sources give the same bytes. Afterwards
// every built container is loaded through the standard-course registry and the course cache;
// any report on the way (a warning, a refused setting, a failed load) fails the build (exit 1).
#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "courses/uCourseContainer.h"
#include "courses/uCourseTextParser.h"
#include "courses/uStandardCourses.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Database.h"
#include "library/uScoreLibrary_Stream.h"
#include "score/uSheet.h"
#include "setup/uExSetup.h"
#include "theory/uToneLibrary.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

// 2026-01-01 00:00 UTC: every entry of every container carries this time.
constexpr time_t cEntryTime = 1767225600;

// Every report made while the tool runs fails the build.
class tReportSink : public tAnalyticsSink
{
public:
  // Prints the function and text of each report to stderr and counts it. The count is checked only
  // at the end of main, so a report fails the build with exit 1 even when no exception was thrown.
  void AppStateChanged(tAppStateChanged, const tAppStateInfo& aInfo) override
  {
    std::fprintf(stderr, "kv_coursebuild: reported: %s: %s\n", qPrintable(aInfo.Message.Func),
                 qPrintable(aInfo.Message.Text));
    // Every report counts, whatever kind of state change it announces.
    ++fCount;
  }
  int Count() const { return fCount; }

private:
  int fCount = 0;
};

// Carries a QString as the standard message, so main can catch it as std::exception and print
// what().
class eBuildError : public std::runtime_error
{
public:
  explicit eBuildError(const QString& aText) : std::runtime_error(aText.toStdString()) {}
};

// Returns the whole file, or throws when it cannot be opened.
QByteArray ReadFile(const QString& aPath)
{
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly))
    throw eBuildError(QStringLiteral("cannot read ") + aPath);
  return file.readAll();
}

// "key=value" and bare "key" items of a settings comment; values may be double-quoted.
std::map<QString, QString> ParseSettings(const QString& aText)
{
  // Later duplicates overwrite earlier ones, so for "pass=2 pass=3" the map holds pass=3.
  std::map<QString, QString> result;
  // A key of letters, digits and underscores, optionally followed by "=" and either a
  // double-quoted run without inner quotes or a run of non-space characters. For example, 'pass=3
  // instruction scores="A b;C"' gives pass→3, instruction→empty and scores→A b;C.
  static const QRegularExpression item(QStringLiteral(R"re(([A-Za-z0-9_]+)(?:=("[^"]*"|\S+))?)re"));
  auto it = item.globalMatch(aText);
  while (it.hasNext()) {
    const auto m = it.next();
    QString value = m.captured(2);
    // Strips the surrounding quotes. A bare key leaves captured(2) empty, and the empty value
    // stays in the map.
    if (value.startsWith(QLatin1Char('"')))
      value = value.mid(1, value.size() - 2);
    result[m.captured(1)] = value;
  }
  return result;
}

// The settings comment at the start of a text ("<!-- <aKind> ... -->"), or none.
bool TakeComment(const QString& aText, const QString& aKind, std::map<QString, QString>& aSettings)
{
  // Anchored at the start of the text, with leading white space allowed. The first word is the
  // kind, and the lazy .*? stops at the first "-->". DotMatchesEverything lets the comment span
  // several lines.
  static const QRegularExpression comment(QStringLiteral(R"re(^\s*<!--\s*(\w+)(.*?)-->)re"),
                                          QRegularExpression::DotMatchesEverythingOption);
  const auto m = comment.match(aText);
  // aSettings is left untouched when there is no comment or it is of another kind.
  if (!m.hasMatch() || m.captured(1) != aKind)
    return false;
  aSettings = ParseSettings(m.captured(2));
  return true;
}

// Removes the key it reads, so the callers can treat whatever is left as unknown course settings
// or as setup settings.
QString Take(std::map<QString, QString>& aSettings, const char* aKey)
{
  const auto it = aSettings.find(QString::fromLatin1(aKey));
  if (it == aSettings.end())
    return QString();
  // A bare key reads as "true", so "instruction" gives "true". A missing key gives an empty
  // string, which the callers test with isEmpty to mean absent.
  const QString value = it->second.isEmpty() ? QStringLiteral("true") : it->second;
  aSettings.erase(it);
  return value;
}

// Throws for text that is not a whole number, including empty text. So a missing required setting
// such as idpart fails with "not a number: ".
int ToInt(const QString& aText, const QString& aWhere)
{
  bool ok = false;
  const int value = aText.toInt(&ok);
  if (!ok)
    throw eBuildError(aWhere + QStringLiteral(": not a number: ") + aText);
  return value;
}

// Empty parts are skipped and each part is trimmed: "1, ,2" gives [1, 2] and empty text gives an
// empty list.
QList<int> ToInts(const QString& aText, const QString& aWhere)
{
  QList<int> result;
  for (const QString& part : aText.split(QLatin1Char(','), Qt::SkipEmptyParts))
    result << ToInt(part.trimmed(), aWhere);
  return result;
}

// Matches the enum name, which carries an "exc" prefix, so "IntvalId" is looked up as
// "excIntvalId". Ordinal 0 is never returned.
tExerciseID ExerciseFromName(const QString& aName, const QString& aWhere)
{
  for (int e = 1; e < EnumCount<tExerciseID>(); ++e)
    if (ExerciseIDName(EnumFromOrd<tExerciseID>(e)) == QStringLiteral("exc") + aName)
      return EnumFromOrd<tExerciseID>(e);
  throw eBuildError(aWhere + QStringLiteral(": unknown exercise ") + aName);
}

// The word "none" is not handled here; MakeLesson turns it into an empty set before calling this.
// Empty text gives an empty set.
tNoteValueSet NoteValues(const QString& aText, const QString& aWhere)
{
  static const std::map<QString, tNoteValue> names{
      {QStringLiteral("32nd"), tNoteValue::nv32nd},     {QStringLiteral("16th"), tNoteValue::nv16th},
      {QStringLiteral("eighth"), tNoteValue::nvEighth}, {QStringLiteral("quarter"), tNoteValue::nvQuarter},
      {QStringLiteral("half"), tNoteValue::nvHalf},     {QStringLiteral("whole"), tNoteValue::nvWhole}};
  tNoteValueSet result;
  for (const QString& part : aText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const auto it = names.find(part.trimmed());
    if (it == names.end())
      throw eBuildError(aWhere + QStringLiteral(": unknown note value ") + part);
    result.Include(it->second);
  }
  return result;
}

// Each part must match at least one enum name from ordinal 1 up, otherwise the build fails.
tTimeSignatureIndexSet TimeSignatures(const QString& aText, const QString& aWhere)
{
  tTimeSignatureIndexSet result;
  for (const QString& part : aText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    // "4/4" becomes "ts4_4". The trimmed part is copied first because replace changes the string
    // in place.
    const QString name = QStringLiteral("ts") + QString(part.trimmed()).replace(QLatin1Char('/'), QLatin1Char('_'));
    bool found = false;
    for (int i = 1; i < EnumCount<tTimeSignatureIndex>(); ++i)
      if (TimeSignatureIndexName(EnumFromOrd<tTimeSignatureIndex>(i)) == name) {
        result.Include(EnumFromOrd<tTimeSignatureIndex>(i));
        found = true;
      }
    if (!found)
      throw eBuildError(aWhere + QStringLiteral(": unknown time signature ") + part);
  }
  return result;
}

// A setup setting by the name the setup screens use, read back to make sure it was taken.
void ApplySetupSetting(tExSetupBase& aSetup, const QString& aName, const QString& aValue, const QString& aWhere)
{
  // Scans every ordinal, ordinal 0 included. The first setting whose name matches is applied, and
  // the function returns.
  for (int i = 0; i < EnumCount<tExSetupSettingID>(); ++i) {
    const auto id = EnumFromOrd<tExSetupSettingID>(i);
    if (ExSetupSettingName(id) != aName)
      continue;
    // Only the exact words "true" and "false" are taken as check settings; any other value must be
    // an integer.
    if (aValue == QLatin1String("true") || aValue == QLatin1String("false")) {
      const bool on = aValue == QLatin1String("true");
      aSetup.SetSettingChecked(id, on);
      // The read-back catches a setup that ignores or alters the value. For example, if 50 is set
      // and the setup keeps 30, the values differ and the build fails.
      if (aSetup.GetSettingChecked(id) != on)
        throw eBuildError(aWhere + QStringLiteral(": the setup does not take ") + aName);
    } else {
      const int value = ToInt(aValue, aWhere);
      aSetup.SetSettingInteger(id, value);
      if (aSetup.GetSettingInteger(id) != value)
        throw eBuildError(aWhere + QStringLiteral(": the setup does not take ") + aName + QLatin1Char('=') + aValue);
    }
    return;
  }
  // No setting of that name exists.
  throw eBuildError(aWhere + QStringLiteral(": unknown setting ") + aName);
}

// The factory score database, opened from a private copy (opening takes a lock beside the file).
tSQLiteScoreLib* gFactoryScores = nullptr;

// Linear search for an exact title; the first match wins. gFactoryScores must already be set,
// which main does before any course is built.
tLibScore* FactoryScore(const QString& aTitle, const QString& aWhere)
{
  const tScoreList& scores = gFactoryScores->ScoreList();
  for (int i = 0; i < scores.Count(); ++i)
    if (scores[i]->Title() == aTitle)
      return scores[i];
  throw eBuildError(aWhere + QStringLiteral(": no factory tune titled ") + aTitle);
}

// aSettings is taken by value, so each Take here empties only this copy. Every key not taken below
// is treated as a setup setting.
std::unique_ptr<tCourseLesson> MakeLesson(tCourse& aCourse, tExerciseID aExerciseID,
                                          std::map<QString, QString> aSettings, const QString& aWhere)
{
  // A lesson's own "exercise" overrides the activity it stands under.
  const QString exercise = Take(aSettings, "exercise");
  if (!exercise.isEmpty())
    aExerciseID = ExerciseFromName(exercise, aWhere);
  // A mixed course lists its lessons under excNone (BuildCourse refuses anything else), so such a
  // lesson must name its exercise.
  if (aExerciseID == tExerciseID::excNone)
    throw eBuildError(aWhere + QStringLiteral(": a lesson of a mixed course names its exercise"));
  // Created without an exercise; the exercise is assigned through the course on the next steps, so
  // that the course's rules apply.
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excNone);
  if (!Take(aSettings, "instruction").isEmpty())
    lesson->SetOption(tLessonOption::loInstructionLesson, true);
  aCourse.SetLessonExerciseID(*lesson, aExerciseID);
  // The setup is fetched only after the exercise is set, since the As* casts below depend on which
  // setup the exercise brought.
  tExSetupBase& setup = *lesson->ExSetup();
  if (const QString v = Take(aSettings, "questions"); !v.isEmpty())
    lesson->SetQuestionsInLesson(uint16_t(ToInt(v, aWhere)));
  if (const QString v = Take(aSettings, "pass"); !v.isEmpty())
    lesson->SetResultCorrectLevel(uint8_t(ToInt(v, aWhere)));
  if (const QString v = Take(aSettings, "fail"); !v.isEmpty())
    lesson->SetResultFailLevel(uint8_t(ToInt(v, aWhere)));
  // Every id from 0 to 65535 is unchecked first, so exactly the listed ids end up checked. Then
  // the exercise verifies that it knows them.
  if (const QString v = Take(aSettings, "ids"); !v.isEmpty()) {
    tChordExSetup* chord = setup.AsChord();
    if (!chord)
      throw eBuildError(aWhere + QStringLiteral(": ids for an exercise without tone definitions"));
    for (int id = 0; id < 65536; ++id)
      if (chord->GetCheckedID(id))
        chord->SetCheckedID(id, false);
    for (int id : ToInts(v, aWhere))
      chord->SetCheckedID(id, true);
    if (!chord->VerifySelectedChords())
      throw eBuildError(aWhere + QStringLiteral(": ids the exercise does not know: ") + v);
  }
  if (const QString v = Take(aSettings, "keys"); !v.isEmpty()) {
    tPitchExSetup* pitch = setup.AsPitch();
    if (!pitch)
      throw eBuildError(aWhere + QStringLiteral(": keys for an exercise without pitch"));
    // All key signatures from -7 to 7 are cleared first, then the listed ones are set, for example
    // keys=0,1,-1.
    for (int key = -7; key <= 7; ++key)
      pitch->SetKeySignatureSetting(key, false);
    for (int key : ToInts(v, aWhere))
      pitch->SetKeySignatureSetting(key, true);
  }
  // Maps the three comment keys to note types. The value "none" gives that type an empty set of
  // note values.
  const struct
  {
    const char* Key;
    tNoteType Type;
  } noteKeys[] = {{"notes", tNoteType::ntNormal}, {"dotted", tNoteType::ntDotted}, {"triplets", tNoteType::ntTriplet}};
  for (const auto& [key, type] : noteKeys)
    if (const QString v = Take(aSettings, key); !v.isEmpty()) {
      tRhythmGenerateExSetup* rhythm = setup.AsRhythmGenerate();
      if (!rhythm)
        throw eBuildError(aWhere + QStringLiteral(": note values for an exercise without rhythm"));
      rhythm->SetSelectedNoteValues(type, v == QLatin1String("none") ? tNoteValueSet() : NoteValues(v, aWhere));
    }
  if (const QString v = Take(aSettings, "timesigs"); !v.isEmpty()) {
    tRhythmGenerateExSetup* rhythm = setup.AsRhythmGenerate();
    if (!rhythm)
      throw eBuildError(aWhere + QStringLiteral(": time signatures for an exercise without rhythm"));
    rhythm->SetTimeSignatures(TimeSignatures(v, aWhere));
  }
  // Switches the melody source to the score list. Each ';'-separated title is copied into the
  // course, and the lesson's reference is made from that copy rather than from the factory score.
  if (const QString v = Take(aSettings, "scores"); !v.isEmpty()) {
    tScoreLibExSetup* library = setup.AsScoreLib();
    if (!library)
      throw eBuildError(aWhere + QStringLiteral(": scores for an exercise without a score list"));
    library->SetMelodySource(tMelodySource::msScoreLibrary);
    tLessonScoreRefList& references = library->ScoreReferenceList();
    for (const QString& title : v.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      tLibScore* copy = aCourse.AddScoreCopy(FactoryScore(title.trimmed(), aWhere));
      references.Add(tLessonScoreReference::CreateFromScore(copy, references.ScoreRefConfig()));
    }
  }
  // Whatever is left after the named keys is applied by setup setting name; a bare key means true.
  for (const auto& [name, value] : aSettings)
    ApplySetupSetting(setup, name, value.isEmpty() ? QStringLiteral("true") : value, aWhere);
  // Keeps the setup's question count equal to the lesson's, which "questions" may have changed
  // above.
  setup.SetQuestionCount(lesson->QuestionsInLesson());
  // Checked only after every setting is in place, since settings can depend on each other.
  if (!setup.IsSane() || setup.ValidateData() != tExSetupValidationResult::evrOk)
    throw eBuildError(aWhere + QStringLiteral(": the setup is not valid"));
  return lesson;
}

// The course of the source text: structure and settings from the text and its comments, the
// texts from the program's own import.
std::unique_ptr<tCourse> BuildCourse(const QStringList& aLines, const QString& aWhere)
{
  // First pass: parses the text into modules, lessons and their raw texts to read the settings
  // comments. The texts themselves are applied later by ImportAllText.
  tCourseText text;
  int errorModule = -1, errorLesson = -1, errorActivity = -1;
  if (!ImportFromStringList(aLines, text, errorModule, errorLesson, errorActivity))
    throw eBuildError(aWhere + QStringLiteral(": the text does not read (module %1, lesson %2, activity %3)")
                                   .arg(errorModule)
                                   .arg(errorLesson)
                                   .arg(errorActivity));
  std::map<QString, QString> courseSettings;
  // The course comment must open the course description.
  if (!TakeComment(text.CourseDescription, QStringLiteral("course"), courseSettings))
    throw eBuildError(aWhere + QStringLiteral(": the description does not begin with the course comment"));

  auto course = std::make_unique<tCourse>();
  tCourseHeader& header = course->Header();
  // The author may be absent, in which case an empty string is passed.
  header.InitNewCourse(Take(courseSettings, "author"));
  const QString organize = Take(courseSettings, "organize");
  const bool byExercise = organize == QLatin1String("ByExercise");
  if (!byExercise && organize != QLatin1String("Mixed"))
    throw eBuildError(aWhere + QStringLiteral(": organize is ByExercise or Mixed"));
  header.fOrganizeType = byExercise ? tOrganizeType::ttOrganizeByExercise : tOrganizeType::ttOrganizeMixedMode;
  const QDate created = QDate::fromString(Take(courseSettings, "created"), Qt::ISODate);
  if (!created.isValid())
    throw eBuildError(aWhere + QStringLiteral(": created is a date YYYY-MM-DD"));
  // Days since 1899-12-30 plus a half day. For example, 1899-12-31 gives 1.5.
  header.fCreationDate = double(QDate(1899, 12, 30).daysTo(created)) + 0.5;
  // idpart is required: a missing value is empty and ToInt throws.
  header.fIDPart = uint32_t(ToInt(Take(courseSettings, "idpart"), aWhere));
  header.fLockCourseID = true;
  // "short" is taken before the leftover check, so it is never reported as unknown.
  const QString shortDescription = Take(courseSettings, "short");
  // Reports the first leftover key in map order.
  if (!courseSettings.empty())
    throw eBuildError(aWhere + QStringLiteral(": unknown course setting ") + courseSettings.begin()->first);
  if (!shortDescription.isEmpty()) {
    header.fAssets = std::make_unique<tCourseAssets>();
    header.fAssets->Add(std::make_unique<tAssetData>(CourseAssetName(tCourseAssetStrIndex::casShortDescription),
                                                     cCourseAssetFlags, shortDescription));
  }

  // Every activity, ordinal 0 included, is visited; activities without groups are skipped.
  for (int a = 0; a < EnumCount<tExerciseID>(); ++a) {
    const auto activity = EnumFromOrd<tExerciseID>(a);
    const auto& groups = text.Activities[activity].Groups;
    if (groups.empty())
      continue;
    // A by-exercise course may not use excNone, and a mixed course may use only excNone.
    if (byExercise == (activity == tExerciseID::excNone))
      throw eBuildError(aWhere + QStringLiteral(": activity %1 does not fit the organisation").arg(a));
    tCourseModuleList& list = course->GetModuleList(activity);
    for (size_t m = 0; m < groups.size(); ++m) {
      // One module per group, numbered from 0 in text order.
      list.AddModule(std::make_unique<tCourseModule>(int32_t(m), activity, QString()));
      for (size_t l = 0; l < groups[m].Lessons.size(); ++l) {
        // Position for messages, with 1-based module and lesson, e.g. "Scales [*3*] [-2.1-]".
        const QString where = aWhere + QStringLiteral(" [*%1*] [-%2.%3-]").arg(a).arg(m + 1).arg(l + 1);
        std::map<QString, QString> settings;
        if (!TakeComment(groups[m].Lessons[l].Text, QStringLiteral("lesson"), settings))
          throw eBuildError(where + QStringLiteral(": the text does not begin with the lesson comment"));
        auto lesson = MakeLesson(*course, activity, settings, where);
        lesson->SetModuleIndex(int16_t(m));
        course->AddLesson(std::move(lesson));
      }
    }
  }
  // A by-exercise course starts on the first exercise, from ordinal 1 up, that has modules.
  if (byExercise)
    for (int a = 1; a < EnumCount<tExerciseID>(); ++a)
      if (course->GetModuleList(EnumFromOrd<tExerciseID>(a)).Count() > 0) {
        course->SetActiveExerciseID(EnumFromOrd<tExerciseID>(a));
        break;
      }
  // The settings comments stand on lines of their own: those lines go, so that no text begins
  // with the empty line a dropped comment would leave (the import drops any other comment).
  QStringList textLines;
  // Drops only lines that, once trimmed, both start with "<!--" and end with "-->".
  for (const QString& textLine : aLines) {
    const QString trimmed = textLine.trimmed();
    if (!(trimmed.startsWith(QStringLiteral("<!--")) && trimmed.endsWith(QStringLiteral("-->"))))
      textLines << textLine;
  }
  // Second pass: the program's import applies the texts to the structure built above.
  if (!course->ImportAllText(textLines, nullptr, true, false))
    throw eBuildError(aWhere + QStringLiteral(": the program's text import refused the text"));
  return course;
}

// Rendered at the SVG's default size. A zero size gives a null image, which the check below turns
// into an error.
QByteArray Render(const QString& aSvgPath)
{
  QSvgRenderer renderer(aSvgPath);
  if (!renderer.isValid())
    throw eBuildError(QStringLiteral("cannot render ") + aSvgPath);
  QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, "PNG"))
    throw eBuildError(QStringLiteral("cannot render ") + aSvgPath);
  return buffer.data();
}

// Saved as lv71, the version Verify later demands of every loaded course.
QByteArray CourseBytes(tCourse& aCourse)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!aCourse.SaveCourseToStream(buffer, tLessonVersion::lv71))
    throw eBuildError(QStringLiteral("the course does not save: ") + aCourse.Header().fTitle);
  return buffer.data();
}

// The old file is removed and the archive truncated, so no stale entry survives. Every entry gets
// cEntryTime, so the output bytes depend only on the sources.
void WriteContainer(const QString& aPath, const std::vector<std::pair<QString, QByteArray>>& aEntries)
{
  QFile::remove(aPath);
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(aPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive)
    throw eBuildError(QStringLiteral("cannot create ") + aPath);
  for (const auto& [name, bytes] : aEntries) {
    // With freep 0, libzip does not own the bytes. aEntries must stay alive until zip_close, which
    // happens within this call.
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    const zip_int64_t index = source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 || zip_file_set_mtime(archive, zip_uint64_t(index), cEntryTime, 0) != 0) {
      // libzip takes ownership of a source only once zip_file_add succeeds; otherwise the source
      // is freed here. After an mtime failure the archive owns the source, and zip_discard
      // releases it.
      if (index < 0 && source)
        zip_source_free(source);
      zip_discard(archive);
      throw eBuildError(QStringLiteral("cannot add ") + name + QStringLiteral(" to ") + aPath);
    }
  }
  // zip_close writes the archive. When it fails the archive stays open and must be discarded.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw eBuildError(QStringLiteral("cannot write ") + aPath);
  }
}

// CRLF is turned into LF before splitting. A trailing newline gives a final empty line.
QStringList TextLines(const QByteArray& aBytes)
{
  QString text = QString::fromUtf8(aBytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.split(QLatin1Char('\n'));
}

// The folder name is the course prefix, which must equal CoursePrefix in the configuration. The
// container is named from it.
void BuildOne(const QString& aSourceFolder, const QString& aCoursesFolder)
{
  const QString prefix = QFileInfo(aSourceFolder).fileName();
  QByteArray configBytes = ReadFile(aSourceFolder + QStringLiteral("/Course.config"));
  tCourseConfigRec rec;
  {
    QBuffer stream(&configBytes);
    stream.open(QIODevice::ReadOnly);
    if (!tCourseConfig::LoadCourseConfig(&stream, rec) || !rec.Valid)
      throw eBuildError(prefix + QStringLiteral(": the configuration does not read"));
  }
  // The record is found by container path, and a "_" in a file name reads as a language.
  if (rec.CoursePrefix != prefix || prefix.contains(QLatin1Char('_')) || prefix.contains(QStringLiteral("tut_")))
    throw eBuildError(prefix + QStringLiteral(": CoursePrefix must be the folder name, without \"_\""));
  // The course id must be set and must not be one of the two names refused here.
  if (rec.XmlCourseId.isEmpty() || rec.XmlCourseId == QLatin1String("OwnChoice") ||
      rec.XmlCourseId == QLatin1String("TeacherChosen"))
    throw eBuildError(prefix + QStringLiteral(": XmlCourseId is empty or a name the user file uses itself"));
  if (rec.CourseCategory != tCourseCategory::ccStandard)
    throw eBuildError(prefix + QStringLiteral(": a shipped course is a \"StandardCourse\""));

  const QString english = QStringLiteral("English_US");
  const QStringList lines =
      TextLines(ReadFile(aSourceFolder + QLatin1Char('/') + english + QStringLiteral(".language")));
  std::unique_ptr<tCourse> course = BuildCourse(lines, prefix);

  std::vector<std::pair<QString, QByteArray>> entries{{QStringLiteral("Course.config"), configBytes}};
  // The container type decides the entries. Components get one Course.tut plus one .language text
  // per language; full courses get a Course_<language>.tut per language; any other type fails.
  const tCourseContainerType type = rec.CourseContainerType;
  if (type == tCourseContainerType::cctComponents) {
    entries.push_back({QStringLiteral("Course.tut"), CourseBytes(*course)});
    // Only English_US has a source text, so any other configured language fails the build.
    for (const QString& language : rec.CourseLanguages) {
      if (language != english)
        throw eBuildError(prefix + QStringLiteral(": no source text for ") + language);
      QStringList text;
      // The text is generated from the built course, not copied from the source, and is joined
      // with CRLF.
      course->CourseToText(text, false);
      // Names of tone definitions in a shipped text would rename the user's own definitions.
      for (const QString& textLine : text)
        if (textLine.contains(QStringLiteral("[+")))
          throw eBuildError(prefix + QStringLiteral(": the course text names tone definitions"));
      entries.push_back({language + QStringLiteral(".language"), text.join(QStringLiteral("\r\n")).toUtf8()});
    }
  } else if (type == tCourseContainerType::cctFullCourses || type == tCourseContainerType::cctFullCoursesAssets) {
    for (const QString& language : rec.CourseLanguages) {
      if (language != english)
        throw eBuildError(prefix + QStringLiteral(": no source text for ") + language);
      entries.push_back({QStringLiteral("Course_%1.tut").arg(language), CourseBytes(*course)});
    }
  } else {
    throw eBuildError(prefix + QStringLiteral(": unsupported container type"));
  }
  // Components and full-with-assets containers get Course.assets with the unique id, plus every
  // listed asset.
  if (type != tCourseContainerType::cctFullCourses) {
    tCourseAssets assets;
    assets.Add(std::make_unique<tAssetData>(CourseAssetName(tCourseAssetStrIndex::casUniqueId), cCourseAssetFlags,
                                            rec.CourseIdStr));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    assets.SaveToStream(buffer);
    entries.push_back({QStringLiteral("Course.assets"), buffer.data()});
    for (const tAssetDefinition& asset : rec.AssetList) {
      // The SVG is found by the asset's base name in the source folder: "Pics/Icon.png" is
      // rendered from "<folder>/Icon.svg".
      const QString svg =
          aSourceFolder + QLatin1Char('/') + QFileInfo(asset.FilePath).completeBaseName() + QStringLiteral(".svg");
      entries.push_back({asset.FilePath, Render(svg)});
    }
  }
  // aCoursesFolder ends in '/', so the file lands directly in it.
  WriteContainer(aCoursesFolder + prefix + cCourseFileExtension, entries);
  std::printf("kv_coursebuild: %s%s\n", qPrintable(prefix), qPrintable(cCourseFileExtension));
}

// Loads every built container as the program will.
void Verify(const QString& aCoursesFolder, int aExpected)
{
  // The program folder is set to the parent of the courses folder: "/x/Courses/" loses its '/' and
  // gives "/x/". The derived CoursesFolder must then match the given path exactly.
  gPath.SetProgramFolder(QFileInfo(aCoursesFolder.chopped(1)).dir().absolutePath() + QLatin1Char('/'));
  if (gPath.CoursesFolder() != aCoursesFolder)
    throw eBuildError(QStringLiteral("the courses folder must be named \"Courses\""));
  // The registry must list exactly one container per source folder.
  tStandardCourses::Initialize();
  if (tStandardCourses::Count() != aExpected)
    throw eBuildError(QStringLiteral("%1 of %2 containers are listed").arg(tStandardCourses::Count()).arg(aExpected));
  for (int i = 0; i < tStandardCourses::Count(); ++i) {
    const tCourseConfigRec rec = tCourseConfig::CourseConfigRec(i);
    for (const QString& language : rec.CourseLanguages) {
      // Each language of each course is loaded by its standard-course path.
      const QString path = rec.CoursePath() + cStdCourseLanguageDelimiter + language;
      tLessonVersion version = tLessonVersion::lvNotSet;
      // Loaded through the cache as the program would load it. It must load as lv71 and keep its
      // category.
      const tCourse* course = gCourseCache.GetCourse(path, rec.CourseCategory, true, version);
      if (!course || version != tLessonVersion::lv71 || course->GetCourseCategory() != rec.CourseCategory)
        throw eBuildError(path + QStringLiteral(" does not load as built"));
    }
  }
  // The cache is cleared and the registry torn down before returning.
  gCourseCache.Clear();
  tStandardCourses::UnInitialize();
}

}  // namespace

// Arguments: course sources, language folder, courses folder, factory score database. Exits with
// 0, 1 on any failure or report, or 2 on wrong usage.
int main(int argc, char** argv)
{
  // The GUI application object is made before any rendering with QPainter.
  QGuiApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <course sources> <language folder> <courses folder> <score database>\n", argv[0]);
    return 2;
  }
  const QString sources = QString::fromLocal8Bit(argv[1]);
  QString languages = QString::fromLocal8Bit(argv[2]);
  // The courses folder is made absolute and always gets a trailing '/'. The language folder gets
  // one only if it lacks it.
  QString courses = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
  if (!languages.endsWith(QLatin1Char('/')))
    languages += QLatin1Char('/');
  courses += QLatin1Char('/');
  tReportSink reports;
  // Installed before any work, so every report from loading, building or verifying is counted.
  SetAnalyticsSink(&reports);
  int result = 0;
  try {
    if (!gProgStr.LoadLanguage(languages, QStringLiteral("English_US"), false))
      throw eBuildError(QStringLiteral("cannot load the English texts from ") + languages);
    gToneLibrary = std::make_unique<tToneLibrary>();
    gToneLibrary->ChordInversions()->UpdateNames();
    SetScreenScale(1.0);
    // The database is opened from a copy in a temporary folder, so its lock is taken there. The
    // folder and copy are removed when scratch goes out of scope.
    QTemporaryDir scratch;
    const QString database = scratch.filePath(QStringLiteral("songdatabase.db"));
    if (!scratch.isValid() || !QFile::copy(QString::fromLocal8Bit(argv[4]), database))
      throw eBuildError(QStringLiteral("cannot copy the score database ") + QString::fromLocal8Bit(argv[4]));
    tSQLiteScoreLib factory;
    factory.SetPath(database);
    if (!factory.Open(false))
      throw eBuildError(QStringLiteral("cannot open the score database"));
    // Valid only while factory is alive; it is cleared before the database is closed.
    gFactoryScores = &factory;
    QDir().mkpath(courses);
    // Old *.tut files are removed first, so the registry in Verify sees only what this run builds.
    for (const QString& old : QDir(courses).entryList({QStringLiteral("*.tut")}, QDir::Files))
      QFile::remove(courses + old);
    // The configuration registry is initialised for the builds and torn down before Verify, which
    // initialises the standard-course registry itself.
    tCourseConfig::Initialize();
    // Folders are taken in name order, so the build order does not vary from run to run.
    const QStringList folders = QDir(sources).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders)
      BuildOne(sources + QLatin1Char('/') + folder, courses);
    tCourseConfig::UnInitialize();
    gFactoryScores = nullptr;
    factory.Close(false);
    // Expects exactly one listed container per source folder.
    Verify(courses, int(folders.size()));
  } catch (const std::exception& e) {
    // The first failure stops the whole run; containers already written stay on disk.
    std::fprintf(stderr, "kv_coursebuild: %s\n", e.what());
    result = 1;
  }
  // Cleanup runs whether or not the build failed.
  gToneLibrary.reset();
  SetAnalyticsSink(nullptr);
  // A report that threw nothing still fails the build.
  if (result == 0 && reports.Count() > 0)
    result = 1;
  return result;
}
