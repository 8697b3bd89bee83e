// The exercise screen after a wrong answer, in the default window: the user's answer and the
// correct answer below it are both seen whole without scrolling, and the view that shows them
// does not become the user's zoom setting.

#include "kernel/kvKernelTestEnv.h"

#include "app/foExerciseContents.h"
#include "controls/uCtrlBtnHost.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "exercises/uExcChords.h"
#include "exercises/uExcHooks.h"
#include "glyphs/uTruetype.h"
#include "input/uInstButtons.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "users/uUserPreferences.h"

#include <QScrollBar>
#include <QTest>

#include <vector>

namespace {

using namespace kvKernelTest;
using enum tExerciseID;

// The exercise area of the default window (972 x 643 less the menu bar and the toolbar).
constexpr QSize cDefaultExerciseArea(972, 579);

class tExerciseEvaluationViewTest : public tKernelTest
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override
  {
    tKernelTest::SetUp();
    Mode().SetExSetupSource(tExSetupSource::ceCustomized);
    fKernel->LoadUserSettings();
    fForm = std::make_unique<tExerciseContentsForm>();
  }
  void TearDown() override
  {
    fForm.reset();
    SelectStaffTruetypeStyle(tTTFStyle::ttNone);
    tKernelTest::TearDown();
  }

  // A lesson of aKind as a course makes it, selected, active and shown in the default window.
  tExcBase* Begin(tExerciseID aKind)
  {
    fKernel->SetMode(0, false, false);
    tFileCourse course;
    course.Header().InitNewCourse("Teacher");
    course.GetModuleList(excNone).AddModule(std::make_unique<tCourseModule>(0, excNone, QStringLiteral("Module")));
    auto lesson = tCourseLesson::CreateForExercise(aKind);
    lesson->SetTitle("Lesson");
    lesson->SetModuleIndex(0);
    course.AddLesson(std::move(lesson));
    const QString path = fRoot->FilePath(QStringLiteral("kind%1.tut").arg(Ord(aKind)));
    EXPECT_TRUE(course.SaveToFile(path, tLessonVersion::lv71));
    Mode().SetUserAssignedCourse(path);
    fKernel->AfterLogin();
    fKernel->SetMode(Ord(aKind), true, true);
    if (Exercises().SelectedIndex() != Ord(aKind))
      return nullptr;
    Exercises().SetSelectedState(tExerciseState::esSelectedActive);
    tExerciseContentsForm& form = *fForm;
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    form.Layout_Main->setEnabled(true);
    form.UpdateWorkareaGUI();
    form.resize(cDefaultExerciseArea);
    form.Layout_Main->resize(cDefaultExerciseArea);
    return Exercises().Selected();
  }

  // A new question, played to its end.
  void Ask(tExcBase& aExercise)
  {
    aExercise.NewQuestion();
    fPlayer->RunAll();
  }

  // A wrong answer to the open question: a choice other than the question's where the answer is
  // chosen, the answer left as it is on the staff otherwise. Questions are asked until one is
  // answered wrong.
  bool AnswerWrong(tExcBase& aExercise)
  {
    for (int attempt = 0; attempt < 8; ++attempt) {
      if (aExercise.Answered() || aExercise.NoQuestionAskedYet())
        Ask(aExercise);
      int known = -1;
      if (auto* list = dynamic_cast<tExcQuestionList*>(&aExercise); list && list->VGQuestionList())
        known = list->VGQuestionList()->QuestionChordID();
      std::vector<tCtrlSkinBtnMultipleChoice*> choices;
      for (tCtrlSkinBtnFramed* button : fForm->MultipleChoice->ButtonList())
        if (auto* choice = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(button);
            choice && choice->isVisible() && choice->isEnabled() && choice->MultipleChoiceOption() &&
            choice->GetChoiceID() != known)
          choices.push_back(choice);
      for (size_t click = 0; click < 8 && !choices.empty() && !aExercise.Answered(); ++click) {
        tCtrlSkinBtnMultipleChoice* pick = choices[(click + size_t(attempt)) % choices.size()];
        QTest::mouseClick(pick, Qt::LeftButton, {}, pick->rect().center());
        fPlayer->RunAll();
      }
      if (!aExercise.Answered())
        aExercise.EvaluateAnswer();
      fPlayer->RunAll();
      if (aExercise.Answered() && !aExercise.CorrectAnswer())
        return true;
    }
    return false;
  }

  // The user's stored zoom of every kind of staff view.
  static std::vector<int32_t> StoredZooms()
  {
    std::vector<int32_t> zooms;
    for (int i = 0; i < EnumCount<tStaffZoomIndex>(); ++i)
      zooms.push_back(ExcLoginUser().Preferences().GetStaffZoom(EnumFromOrd<tStaffZoomIndex>(i)));
    return zooms;
  }

  std::unique_ptr<tExerciseContentsForm> fForm;
};

// Scale identification, melodic dictation and chord progression, each answered wrong in the
// default window: once the screen has painted, every staff of the row in view (the user's answer
// and the correct answer, with their labels and margins) lies whole inside the staff's visible
// area. The zoom that made room is the screen's own: the user's stored zoom stays as it was, and
// the next question returns to it.
TEST_F(tExerciseEvaluationViewTest, BothAnswersAreSeenWholeAfterAWrongAnswer)
{
  for (const tExerciseID kind : {excScaleId, excMelodyDict, excChordProg}) {
    SCOPED_TRACE(Ord(kind));
    tExcBase* exercise = Begin(kind);
    ASSERT_NE(exercise, nullptr);
    tInstStaff& staff = *fForm->Staff;
    Ask(*exercise);
    fForm->Layout_Main->grab();
    const double zoomBefore = staff.GetZoom();
    const std::vector<int32_t> storedBefore = StoredZooms();

    ASSERT_TRUE(AnswerWrong(*exercise));
    ASSERT_TRUE(staff.isVisible());
    fForm->Layout_Main->grab();  // the paint that carries out the evaluation's view
    const QImage shot = fForm->Layout_Main->grab().toImage();
    shot.save(QStringLiteral(KV_TEST_OUTPUT_DIR "/evaluation_view_kind%1.png").arg(Ord(kind)));

    tVoiceListStaff* voices = staff.GetVoices();
    ASSERT_NE(voices, nullptr);
    const tSheetParams& sheet = voices->SheetParams();
    const tSystem& staves = sheet.Staves();
    ASSERT_GE(staves.Count(), 2) << "the correct answer has a staff of its own";
    int row = 0;
    for (int r = 1; r < int(sheet.SystemRowRects.size()); ++r)
      if (sheet.SystemRowRects[size_t(r)].Top <= staff.ViewportTop())
        row = r;
    for (int i = 0; i < staves.Count(); ++i) {
      SCOPED_TRACE(i);
      const tRect stave = staves.GetGrandRowRect(i, row);
      ASSERT_FALSE(stave.IsEmpty());
      EXPECT_GE(stave.Top, staff.ViewportTop()) << "cut at the view's top";
      EXPECT_LE(stave.Bottom, staff.ViewportBottom()) << "cut at the view's bottom";
    }
    EXPECT_EQ(StoredZooms(), storedBefore) << "the view's zoom became the user's setting";

    Ask(*exercise);
    EXPECT_DOUBLE_EQ(staff.GetZoom(), zoomBefore);
    EXPECT_EQ(StoredZooms(), storedBefore);
  }
}

}  // namespace
