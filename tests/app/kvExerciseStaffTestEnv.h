#pragma once
// A lesson of an exercise kind on the exercise screen, as the program shows it, for the tests that
// look at its staff (the evaluation view, the staff sweep): the kernel test environment with the
// program's own artwork and a customised setup, the exercise screen in the default window's
// exercise area at a screen scale, questions asked and answered right or wrong.

#include "kernel/kvKernelTestEnv.h"

#include "app/foExerciseContents.h"
#include "controls/uCtrlBase.h"
#include "controls/uCtrlBtnHost.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "exercises/uExcChords.h"
#include "foundation/uAssetContainer.h"
#include "glyphs/uTruetype.h"
#include "input/uInstButtons.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <vector>

namespace kvExerciseStaff {

// The exercise area of the default window (972 x 643 less the menu bar and the toolbar).
inline constexpr QSize cDefaultExerciseArea(972, 579);

class tExerciseStaffTest : public kvKernelTest::tKernelTest
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    SetScale(InitialScale());
    // The program's own artwork: the instruments take the heights they take in the program.
    if (WithArtwork()) {
      gAssetContainer = std::make_unique<tAssetContainer>();
      QString report;
      ASSERT_TRUE(gAssetContainer->LoadFromFile(
          QCoreApplication::applicationDirPath() + QStringLiteral("/Resources.dat"), tAssetFlag::afGeneric, report))
          << report.toStdString();
    }
    Mode().SetExSetupSource(tExSetupSource::ceCustomized);
    fKernel->LoadUserSettings();
    fForm = std::make_unique<tExerciseContentsForm>();
  }
  void TearDown() override
  {
    fForm.reset();
    SelectStaffTruetypeStyle(tTTFStyle::ttNone);
    gAssetContainer.reset();
    SetScale(1);
    kvKernelTest::tKernelTest::TearDown();
  }
  // The screen scale the screen starts with.
  virtual double InitialScale() const { return 1; }
  // With the program's artwork (without it the answer instruments are drawn plainly, and much
  // faster: melody imitation's bars tint their pictures on every frame).
  virtual bool WithArtwork() const { return true; }

  // The screen's scale as the program takes it from the screen: the controls' and the score's.
  static void SetScale(double aScale)
  {
    ScreenMetrics.ScreenScale = aScale;
    ScreenMetrics.InvScreenScale = 1 / aScale;
    SetScreenScale(aScale);
  }

  // aLesson (a default lesson of aKind when null; a copy of another course's lesson may play that
  // course's tunes) as a course's one lesson, selected, active and shown in an exercise area of
  // aArea; null when the course was not saved or the kind did not become the selected one.
  tExcBase* Begin(tExerciseID aKind, std::unique_ptr<tCourseLesson> aLesson = nullptr,
                  QSize aArea = cDefaultExerciseArea)
  {
    fKernel->SetMode(0, false, false);
    tCourse course;
    course.Header().InitNewCourse("Teacher");
    course.GetModuleList(tExerciseID::excNone)
        .AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("Module")));
    std::unique_ptr<tCourseLesson> lesson = aLesson ? std::move(aLesson) : tCourseLesson::CreateForExercise(aKind);
    lesson->SetTitle("Lesson");
    lesson->SetModuleIndex(0);
    // A copy of another course's lesson still plays that course's tunes: they come into this
    // course, as the course editor's import brings them (a course file holds the tunes its
    // lessons play, and a course without them is not saved).
    if (tExSetupBase::ExSetupHasScores(lesson->ExSetup())) {
      tLessonScoreRefList& references = lesson->ExSetup()->AsScoreLib()->ScoreReferenceList();
      tScoreList tunes(false);
      for (int r = 0; r < references.Count(); ++r)
        if (tLibScore* tune = references[r]->Score())
          tunes.Add(course.AddScoreCopy(tune));
      references.ReplaceScores(tunes);
    }
    course.AddLesson(std::move(lesson));
    const QString path = fRoot->FilePath(QStringLiteral("course%1.tut").arg(++fCourses));
    if (!course.SaveToFile(path, tLessonVersion::lv71)) {
      ADD_FAILURE() << "the course was not saved";
      return nullptr;
    }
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
    // Resized at the screen scale set now, also when the size stays (the staff's bitmap is the
    // client times the scale).
    for (const QSize size : {aArea - QSize(1, 1), aArea}) {
      form.resize(size);
      form.Layout_Main->resize(size);
    }
    return Exercises().Selected();
  }

  // A new question, played to its end.
  void Ask(tExcBase& aExercise)
  {
    aExercise.NewQuestion();
    fPlayer->RunAll();
  }

  // Answers the open question right or wrong: the question's choice or another where the answer
  // is chosen; on the staff the question's notes copied for a right answer, the answer left as it
  // is for a wrong one. A new question is asked for each try; false when that answer did not
  // come about.
  bool Answer(tExcBase& aExercise, bool aRight)
  {
    for (int attempt = 0; attempt < 8; ++attempt) {
      if (aExercise.Answered() || aExercise.NoQuestionAskedYet())
        Ask(aExercise);
      std::vector<tCtrlSkinBtnMultipleChoice*> choices;
      for (tCtrlSkinBtnFramed* button : fForm->MultipleChoice->ButtonList())
        if (auto* choice = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(button);
            choice && choice->isVisible() && choice->isEnabled() && choice->MultipleChoiceOption())
          choices.push_back(choice);
      if (!choices.empty()) {
        int known = -1;
        if (auto* list = dynamic_cast<tExcQuestionList*>(&aExercise); list && list->VGQuestionList())
          known = list->VGQuestionList()->QuestionChordID();
        for (int click = 0; click < 8 && !aExercise.Answered(); ++click) {
          tCtrlSkinBtnMultipleChoice* pick = nullptr;
          for (tCtrlSkinBtnMultipleChoice* choice : choices)
            if (known >= 0 && (choice->GetChoiceID() == known) == aRight) {
              pick = choice;
              break;
            }
          if (!pick)
            pick = choices[size_t((attempt + click + (aRight ? 0 : 1)) % int(choices.size()))];
          QTest::mouseClick(pick, Qt::LeftButton, {}, pick->rect().center());
          fPlayer->RunAll();
        }
        if (!aExercise.Answered())
          aExercise.EvaluateAnswer();
      } else {
        auto* voices = dynamic_cast<tVoiceListEdit*>(aExercise.VoiceList());
        tVoiceEdit* edit = voices ? voices->EditVoice() : nullptr;
        if (aRight && edit == nullptr)
          return false;
        if (aRight && aExercise.ExerciseID() != tExerciseID::excRhythmCorr)
          if (tVoiceStaff* question = aExercise.GetQuestionVoice(edit)) {
            edit->Clear();
            for (int n = 0; n < question->Count(); ++n)
              edit->InsertNoteAtIndex(edit->Count(), tNote::CreateFrom(*question->Items(n)).release());
            if (edit->Count() != question->Count()) {
              edit->tNoteList::Clear();
              for (int n = 0; n < question->Count(); ++n)
                edit->tNoteList::Add(tNote::CreateFrom(*question->Items(n)).release());
            }
            aExercise.RefreshInstruments(false);
          }
        aExercise.EvaluateAnswer();
      }
      fPlayer->RunAll();
      if (aExercise.Answered() && aExercise.CorrectAnswer() == aRight)
        return true;
      if (choices.empty() && aRight)
        return false;
    }
    return false;
  }

  std::unique_ptr<tExerciseContentsForm> fForm;
  int fCourses = 0;
};

}  // namespace kvExerciseStaff
