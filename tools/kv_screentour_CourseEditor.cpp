// The screen tour: the course editor.

#include "kv_screentour.h"

#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCustomListBoxItems.h"
#include "courses/uCourse.h"
#include "foundation/uOSCommon_Paths.h"
#include "screens/editors/foCourseEditor.h"
#include "screens/editors/frCourseEditLesson.h"

#include <QPushButton>
#include <QAction>
#include <QDir>

namespace kvScreenTour {

// ---------------------------------------------------------------------------------------------
// The course editor

void tTour::CourseEditor()
{
  GoHome();
  QAction* item = Form()->MenuAction(QStringLiteral("MenuItem_CourseEditor"));
  // With the pop-up animation off, Settle need not wait out an animation running when the editor
  // appears.
  tCourseEditorForm::SetAnimatePopUp(false);
  // The editor runs modally, so triggering its menu item returns only when the editor closes; the
  // second function therefore does all its work from inside the editor's own event loop, and
  // closing the editor at the end is what lets the tour go on.
  WithModal([item] { item->trigger(); },
            [this] {
              tCourseEditorForm* editor = tCourseEditorForm::Instance();
              if (!WaitFor([editor] { return editor && editor->isVisible(); }, QStringLiteral("the course editor"))) {
                // Returning here leaves the rest of this part unvisited and records its first
                // state as missed.
                Miss(QStringLiteral("course-editor"), QStringLiteral("not shown"));
                return;
              }
              Settle();
              Shot(QStringLiteral("course-editor-new"), editor);
              // A standard course with its first lesson open.
              const QStringList courses = QDir(gPath.ProgramFolder() + QStringLiteral("Courses/"))
                                              .entryList({QStringLiteral("*.tut")}, QDir::Files, QDir::Name);
              // The course files are listed by name, so the first one in that order is opened;
              // with no course file the editor keeps its new, empty course.
              if (!courses.isEmpty())
                editor->OpenCourseFile(gPath.ProgramFolder() + QStringLiteral("Courses/") + courses.first());
              Settle();
              // A course that does not open (or none): a new lesson of the new course instead,
              // by the lessons' plus button, with an activity chosen.
              if (!editor->FindModuleItem(0)) {
                Click(editor->SkinButton_Lesson[0]);
                Settle();
                Shot(QStringLiteral("course-editor-new-lesson"), editor);
                // The activity chosen as from the box's list (interval identification, else the first).
                tCtrlComboBox* activity = editor->ComboBox_LessonActivity;
                // The pick starts at the first entry and is replaced by each entry whose ID is
                // interval identification. For example, if the fourth entry matches, pick becomes
                // 3; with an empty box it stays -1 and nothing is set.
                int pick = activity->ItemCount() > 0 ? 0 : -1;
                for (int i = 0; i < activity->ItemCount(); ++i)
                  if (activity->GetItem(i).ID == int(Ord(tExerciseID::excIntvalId)))
                    pick = i;
                if (pick >= 0)
                  activity->SetItemIndex(pick);
                Settle();
              }
              if (auto* module = editor->FindModuleItem(0)) {
                // A module's lesson rows are read from its list box only after it is expanded, and
                // a Settle follows so the rows exist before they are counted.
                if (!module->IsExpanded())
                  editor->ExpandModuleItem(module);
                Settle();
                TListBox* list = module->ListBox();
                if (list)
                  for (int i = 0; i < list->Count(); ++i)
                    if (auto* lesson = qobject_cast<tCourseEditorForm::tListBoxItemLesson*>(list->ListItems(i))) {
                      // Only the first row that is a lesson is selected and opened for editing;
                      // the break skips the rest.
                      ClickRow(list, i);
                      Settle();
                      editor->EditLessonItem(lesson);
                      break;
                    }
              }
              Settle();
              Shot(QStringLiteral("course-editor-lesson"), editor);
              // A lesson with an exercise setup (the first lesson may only instruct): its setup
              // shows below its properties.
              bool withSetup = false;
              // The modules are tried in order until a lesson with an exercise setup is opened or
              // there is no module at the next index.
              for (int m = 0; !withSetup && editor->FindModuleItem(m); ++m) {
                auto* module = editor->FindModuleItem(m);
                if (!module->IsExpanded())
                  editor->ExpandModuleItem(module);
                Settle();
                TListBox* list = module->ListBox();
                for (int i = 0; list && i < list->Count() && !withSetup; ++i)
                  if (auto* lesson = qobject_cast<tCourseEditorForm::tListBoxItemLesson*>(list->ListItems(i));
                      lesson && lesson->Lesson() && lesson->Lesson()->ExSetup()) {
                    ClickRow(list, i);
                    Settle();
                    editor->EditLessonItem(lesson);
                    withSetup = true;
                  }
              }
              // Its lesson setup: the second group of the lesson's properties (its questions and
              // settings) opened beside the list.
              tLessonPropertiesFrame* properties = tLessonPropertiesFrame::Instance();
              int row = -1;
              if (properties && withSetup) {
                const std::vector<int> ids = properties->MasterIDs();
                int groups = 0;
                // Entries with a negative ID are not counted as groups. For example, with IDs [-1,
                // 0, -1, 5] the count reaches 1 at index 1 and 2 at index 3, so row is 3.
                for (size_t i = 0; i < ids.size() && row < 0; ++i)
                  if (ids[i] >= 0 && ++groups == 2)
                    row = int(i);
              }
              // Row is only set when a lesson with a setup was opened and its properties list has
              // at least two groups.
              if (row >= 0) {
                Settle();
                ClickRow(properties->ListBox_MasterList, row);
                Settle();
                Shot(QStringLiteral("course-editor-lesson-setup"), editor);
              } else {
                Miss(QStringLiteral("course-editor-lesson-setup"), QStringLiteral("no lesson with an exercise setup"));
              }
              // Closing the editor ends its modal loop, so the menu item's trigger returns and the
              // final Settle runs.
              editor->close();
            });
  Settle();
}

}  // namespace kvScreenTour
