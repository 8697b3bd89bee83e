// The course editor's model: new, open, save, the lesson plan.
#include "screens/editors/uVMCourseEditor.h"

#include "courses/uCourseCache.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uBasicDef_Order.h"
#include "foundation/uHTMLtemplate.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

namespace {

// A function-local static holds the installed provider; it stays empty until
// SetCourseAuthorProvider is called.
tCourseAuthorProvider& AuthorProvider()
{
  static tCourseAuthorProvider provider;
  return provider;
}

// The section ids of the template.
const QString cDocHeader = QStringLiteral("DocHeader");
const QString cActivityBegin = QStringLiteral("ActivityBegin");
const QString cModuleBegin = QStringLiteral("ModuleBegin");
const QString cLesson = QStringLiteral("Lesson");
const QString cModuleEnd = QStringLiteral("ModuleEnd");
const QString cActivityEnd = QStringLiteral("ActivityEnd");
const QString cDocFooter = QStringLiteral("DocFooter");

// Does nothing when the template lacks the section; the value is HTML-escaped before it is merged
// into the section's single variable.
void Merge(QString& aHtml, const tHTMLtemplate& aTemplate, const QString& aSection, const QString& aVariable,
           const QString& aValue)
{
  if (const tHTMLtemplateSection* section = aTemplate.GetTemplateSection(aSection))
    section->AddMergedContent(aHtml, {aVariable}, {tHtml::Escape(aValue)});
}

// Appends the section's content raw, without merging, followed by CR LF.
void Append(QString& aHtml, const tHTMLtemplate& aTemplate, const QString& aSection)
{
  if (const tHTMLtemplateSection* section = aTemplate.GetTemplateSection(aSection))
    aHtml += section->fHTMLContent + QStringLiteral("\r\n");
}

// Modules are numbered from 1, so the first module's heading reads "1: <title>". Each lesson gets
// its own Lesson section, and every module is closed by ModuleEnd after its lessons.
void AddModules(QString& aHtml, const tHTMLtemplate& aTemplate, const tCourseModuleList& aList)
{
  for (int i = 0; i < aList.Count(); ++i) {
    const tCourseModule* module = aList[i];
    Merge(aHtml, aTemplate, cModuleBegin, QStringLiteral("ModuleTitle"),
          OSFormat(QStringLiteral("%d: %s"), {i + 1, module->GetTitle()}));
    for (int j = 0; j < module->Count(); ++j)
      Merge(aHtml, aTemplate, cLesson, QStringLiteral("LessonTitle"),
            AccidentalSignsForDisplay(module->Items(j)->GetNumberedTitle()));
    Append(aHtml, aTemplate, cModuleEnd);
  }
}

}  // namespace

tCourseAuthorProvider SetCourseAuthorProvider(tCourseAuthorProvider aProvider)
{
  // The old provider is moved out before the new one is moved in, so the caller gets back exactly
  // what was installed before.
  tCourseAuthorProvider previous = std::move(AuthorProvider());
  AuthorProvider() = std::move(aProvider);
  return previous;
}

QStringList LessonPlanSections()
{
  // The order follows the nesting that BuildLessonPlan emits; the template loader reports any of
  // these that are absent.
  return {cDocHeader, cActivityBegin, cModuleBegin, cLesson, cModuleEnd, cActivityEnd, cDocFooter};
}

tVMCourseEditor::tVMCourseEditor() : fCourse(std::make_unique<tCourse>())
{
  // Entries start at 0 here; they become -1 or 0 only when ResetSelectedModules runs after a
  // successful open.
  fSelectedModule = {};
  fCourseChanged = false;
}

tVMCourseEditor::~tVMCourseEditor() = default;

bool tVMCourseEditor::NewCourse()
{
  fCourse->Clear();
  // With no provider installed, a new course gets an empty author.
  const QString author = AuthorProvider() ? AuthorProvider()() : QString();
  fCourse->Header().InitNewCourse(author);
  // Clear followed by InitNewCourse must leave the course mixed-mode; the assertion checks that.
  kvAssert(fCourse->GetOrganizeType() == tOrganizeType::ttOrganizeMixedMode,
           QStringLiteral("tVMCourseEditor.NewCourse: fCourse.OrganizeType<>ttOrganizeMixedMode"));
  fCourse->SetActiveExerciseID(tExerciseID::excNone);
  fCourseChanged = false;
  return true;
}

bool tVMCourseEditor::OpenCourse(const QString& aFilename)
{
  // Clearing first means a failed load never leaves a half-filled course behind: on failure,
  // NewCourse replaces whatever is there.
  fCourse->Clear();
  fCourseChanged = false;
  tLessonVersion version = tLessonVersion::lvNotSet;
  // The plain file reader: it refuses the paths of standard courses, which the editor never
  // writes over.
  if (fCourse->tFileCourse::LoadFromFile(aFilename, version)) {
    ResetSelectedModules();
    return true;
  }
  NewCourse();
  // The loader reports through version when the file is newer than this program; that case raises
  // an alert (UI string 5017), and any other failure gives a general hint (UI string 5014).
  if (version == tLessonVersion::lvFuture)
    OSShowMessageHint(tOSMessageType::omtAlert, gProgStr.Lines(5017), aFilename);
  else
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr.Lines(5014), aFilename);
  return false;
}

// Shared by save and save-as; aCaller only labels the exception message. A false return from
// SaveToFile shows nothing here and keeps the course marked as changed.
bool tVMCourseEditor::WriteCourse(const QString& aFilename, tLessonVersion aLessonVersion, const char* aCaller)
{
  try {
    if (!fCourse->SaveToFile(aFilename, aLessonVersion))
      return false;
  } catch (const std::exception& e) {
    // The old file stays as it was; the edits are still only in memory.
    OSShowException(tOSMessageType::omtException, QString::fromLatin1(aCaller) + QStringLiteral(": ") + aFilename, e);
    return false;
  }
  fCourseChanged = false;
  // Only after a successful write: clears the changed flag and has the course cache reload the
  // entry under the course's file path.
  gCourseCache.ReloadCourse(fCourse->GetFilePath());
  return true;
}

bool tVMCourseEditor::SaveCourse()
{
  const QString path = fCourse->GetFilePath();
  // An empty path means the course was never saved under a name.
  if (path.isEmpty())
    return false;
  if (!OSFileExists(path)) {
    // The file was removed or moved away since it was opened: the editor asks for a name.
    kvWarnInternal(OSFormat(QStringLiteral("tVMCourseEditor.SaveCourse: not exists File:%s"), {path}));
    return false;
  }
  // Writes in the program's current save version, not in the version the file was read in.
  return WriteCourse(path, tCourseHeader::GetSaveLessonVersion(), "tVMCourseEditor.SaveCourse");
}

bool tVMCourseEditor::SaveAsCourse(const QString& aFilename, tLessonVersion aLessonVersion)
{
  return WriteCourse(aFilename, aLessonVersion, "tVMCourseEditor.SaveAsCourse");
}

bool tVMCourseEditor::SaveCoursePreCheck()
{
  if (!fCourse->IsEmpty())
    return true;
  OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr.Lines(6150), QString());
  return false;
}

tExerciseID tVMCourseEditor::GetActivityWithContent() const
{
  if (fCourse->GetOrganizeType() != tOrganizeType::ttOrganizeByExercise)
    return tExerciseID::excNone;
  // Starts at index 1, skipping the first entry of the display order, as ResetSelectedModules and
  // BuildLessonPlan also do.
  for (size_t i = 1; i < cExerciseDisplayOrder.size(); ++i)
    if (fCourse->GetModuleList(cExerciseDisplayOrder[i]).Count() > 0)
      return cExerciseDisplayOrder[i];
  return tExerciseID::excNone;
}

void tVMCourseEditor::ResetSelectedModules()
{
  // Every entry becomes -1 (no selection), then 0 (the first module) for each list that holds a
  // module. For example, a by-exercise course with modules in only two activities gets 0 for those
  // two and -1 for all the rest.
  for (int& entry : fSelectedModule)
    entry = -1;
  if (fCourse->GetOrganizeType() == tOrganizeType::ttOrganizeByExercise) {
    for (size_t i = 1; i < cExerciseDisplayOrder.size(); ++i)
      if (fCourse->GetModuleList(cExerciseDisplayOrder[i]).Count() > 0)
        fSelectedModule[cExerciseDisplayOrder[i]] = 0;
  } else if (fCourse->GetModuleList(tExerciseID::excNone).Count() > 0) {
    fSelectedModule[tExerciseID::excNone] = 0;
  }
}

// ---- The lesson plan --------------------------------------------------------------------------

QString tVMCourseEditor::BuildLessonPlan(const tCourse& aCourse, const tHTMLtemplate& aTemplate)
{
  // By exercise, the page is the header, then for each non-empty activity ActivityBegin, its
  // modules and ActivityEnd, then the footer. A mixed-mode course puts the modules of its single
  // excNone list directly between header and footer, with no activity sections.
  QString html;
  Merge(html, aTemplate, cDocHeader, QStringLiteral("DocTitle"), aCourse.Header().GetTitle());
  if (aCourse.GetOrganizeType() == tOrganizeType::ttOrganizeByExercise) {
    for (size_t i = 1; i < cExerciseDisplayOrder.size(); ++i) {
      const tExerciseID exercise = cExerciseDisplayOrder[i];
      const tCourseModuleList& list = aCourse.GetModuleList(exercise);
      // An activity without modules gets no heading at all.
      if (list.Count() == 0)
        continue;
      Merge(html, aTemplate, cActivityBegin, QStringLiteral("ActivityTitle"), gProgStr.ExerciseTitle(exercise));
      AddModules(html, aTemplate, list);
      Append(html, aTemplate, cActivityEnd);
    }
  } else {
    AddModules(html, aTemplate, aCourse.GetModuleList(tExerciseID::excNone));
  }
  Append(html, aTemplate, cDocFooter);
  return html;
}

QString tVMCourseEditor::LessonPlanFileName(const tCourse& aCourse)
{
  // The title is turned into a valid file name. When that comes out empty, UI string 4352 is used
  // instead, so a course titled "Scales" gives "Scales-LessonPlan.html".
  QString name = OSMakeValidFileName(aCourse.Header().GetTitle());
  if (name.isEmpty())
    name = OSMakeValidFileName(gProgStr.Lines(4352));
  return name + QStringLiteral("-LessonPlan.html");
}

QString tVMCourseEditor::CreateCourseOverviewReport()
{
  const QString folder = gPath.ReportTemplatesFolder();
  const QString templateName = QString::fromLatin1(cLessonPlanTemplate);
  const QString templateFile = folder + templateName;
  // The data root gets the program's template the first time; a teacher may edit that copy.
  const QString shipped = gPath.ProgramFolder() + QStringLiteral("ReportTemplates/") + templateName;
  // Copies only when the data-root copy is missing, the shipped file exists and the folder could
  // be made; an existing copy is never overwritten, so a teacher's edits survive.
  if (!OSFileExists(templateFile) && OSFileExists(shipped) && OSForceDirectories(folder))
    OSCopyFile(shipped, templateFile, true);

  const QString alert = QStringLiteral("tVMCourseEditor.CreateCourseOverviewReport: Invalid template:") + templateName;
  tHTMLtemplate htmlTemplate;
  QString missing;
  try {
    // The size is checked before reading. An exception from this check or from the loader ends the
    // report with an alert and an empty result.
    const int64_t size = OSFileSize(templateFile);
    if (size > cLessonPlanTemplateMaxBytes)
      throw std::runtime_error(
          OSFormat(QStringLiteral("The template is larger than %d bytes"), {int(cLessonPlanTemplateMaxBytes)})
              .toStdString());
    // The loader returns the names of the required sections it did not find; an empty string means
    // all are present.
    missing = htmlTemplate.LoadFromFile(templateFile, LessonPlanSections());
  } catch (const std::exception& e) {
    OSShowMessageHint(tOSMessageType::omtAlert, alert, QString::fromStdString(e.what()));
    return {};
  }
  if (!missing.isEmpty()) {
    OSShowMessageHint(tOSMessageType::omtAlert, alert, QStringLiteral("Missing sections: ") + missing);
    return {};
  }

  const QString html = BuildLessonPlan(*fCourse, htmlTemplate);
  // One line per line of the text, each ended by CR LF, UTF-8 with a byte order mark.
  QStringList lines = html.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : lines)
    bytes += line.toUtf8() + "\r\n";

  const QString fileName = gPath.TempFolder() + LessonPlanFileName(*fCourse);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any earlier file at that path untouched.
  QSaveFile file(fileName);
  // A short write counts as a failure just like a failed open or commit.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    OSShowMessageHint(tOSMessageType::omtAlert,
                      QStringLiteral("tVMCourseEditor.CreateCourseOverviewReport: ") + fileName, file.errorString());
    return {};
  }
  // The file is handed to the shell only after the commit succeeded.
  OSOpenURL(fileName);
  return fileName;
}
