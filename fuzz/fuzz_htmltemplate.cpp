// The lesson plan's template: the whole input is the template file. Above the editor's bound it
// is not read; otherwise it is loaded with the plan's seven sections and every section found is
// merged with escaped values of every placeholder the plan fills, and the plan of a small course
// is built from it.
#include "kvFuzzSupport.h"

#include "courses/uCourse.h"
#include "foundation/uHTMLtemplate.h"
#include "foundation/uHtmlUtils.h"
#include "screens/editors/uVMCourseEditor.h"

#include <QBuffer>

#include <memory>

namespace {

// A mixed course "A <b> & c": a module with two interval lessons, then an empty module.
const tCourse& SmallCourse()
{
  static const std::unique_ptr<tCourse> course = [] {
    auto c = std::make_unique<tCourse>();
    c->Header().InitNewCourse(QStringLiteral("Fuzz"));
    c->Header().fTitle = QStringLiteral("A <b> & c");
    tCourseModuleList& list = c->GetModuleList(tExerciseID::excNone);
    list.AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("M<1>")));
    list.AddModule(std::make_unique<tCourseModule>(1, tExerciseID::excNone, QStringLiteral("M&2")));
    for (const char* title : {"[[LessonTitle]]", "\"two\""}) {
      auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
      lesson->SetModuleIndex(0);
      lesson->SetTitle(QString::fromLatin1(title));
      c->AddLesson(std::move(lesson));
    }
    return c;
  }();
  return *course;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize > size_t(tVMCourseEditor::cLessonPlanTemplateMaxBytes))
    return 0;
  QByteArray bytes = FuzzBytes(aData, aSize);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  tHTMLtemplate htmlTemplate;
  const QStringList sections = LessonPlanSections();
  const QString missing = htmlTemplate.LoadFromStream(stream, sections);
  const QStringList variables = {QStringLiteral("DocTitle"), QStringLiteral("ActivityTitle"),
                                 QStringLiteral("ModuleTitle"), QStringLiteral("LessonTitle")};
  const QString value = tHtml::Escape(QStringLiteral("<x> & \"y\" [[DocTitle]]"));
  for (const QString& id : sections) {
    const tHTMLtemplateSection* section = htmlTemplate.GetTemplateSection(id);
    FuzzCheck((section == nullptr) == missing.split(QStringLiteral(", ")).contains(id));
    if (!section)
      continue;
    for (const QString& variable : variables) {
      QString merged;
      section->AddMergedContent(merged, {variable}, {value});
      // Escaped values bring no markup of their own.
      FuzzCheck(merged.count(u'<') == section->fHTMLContent.count(u'<'));
      FuzzCheck(merged.endsWith(QStringLiteral("\r\n")));
    }
  }
  if (missing.isEmpty()) {
    const QString plan = tVMCourseEditor::BuildLessonPlan(SmallCourse(), htmlTemplate);
    // The course's texts reach the page escaped only (unless the template itself holds them).
    if (!bytes.contains("A <b>"))
      FuzzCheck(!plan.contains(QStringLiteral("A <b>")));
    if (!bytes.contains("M<1>"))
      FuzzCheck(!plan.contains(QStringLiteral("M<1>")));
  }
  return 0;
}
