// The whole program, offscreen, lesson by lesson: one lesson of every exercise kind of both
// standard courses is chosen on the home screen, begun from its introduction, taken through the
// microphone check where the kind listens to the microphone, and its first question is asked and
// answered. The check is passed with a sung tone from the test's audio input (an ALSA file device
// behind PortAudio) or left by its Skip link; in one rhythm lesson the user picks the microphone
// as the answer input, which brings the check in its clap mode. Each check is judged at rest in
// a window of the default size: a grab of the window shows the whole panel.
// One program run for all lessons; a script in the event loop acts as the user.

#include "app/foExerciseContents.h"
#include "app/foMain.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonIntro.h"
#include "app/uProgramBlock.h"
#include "screens/home/uVMHomeScreen.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtn.h"
#include "courses/uCourse.h"
#include "engine/uExcBaseStats.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uProgStr.h"
#include "foundation/uRandom.h"
#include "foundation/uWINutils.h"
#include "input/uInstButtons.h"
#include "input/uInstPiano.h"
#include "kernel/uKorKernel.h"
#include "screens/setup/frMicTuningWizard.h"
#include "screens/setup/uVMExerciseSettings.h"
#include "setup/uExSetup.h"
#include "sound/uAudioDef.h"
#include "support/kvAlsaFileDevice.h"
#include "support/kvMachineNotices.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"
#include "users/uLogin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace {

using enum tWindowShowing;
using enum tExerciseID;

// The lesson option of a lesson that only instructs (it asks no questions).
constexpr int cInstructionLessonOption = 2;
constexpr qint64 cLessonTimeoutMs = 60000;
constexpr int cBriskTempo = 200;

// A steady sung tone (A3, 16-bit mono at the program's rate) for the microphone check.
QByteArray SungTone(double aSeconds)
{
  const int rate = tAudioDef::SampleRate();
  const int count = int(aSeconds * rate);
  QByteArray bytes(count * 2, '\0');
  auto* samples = reinterpret_cast<int16_t*>(bytes.data());
  for (int i = 0; i < count; ++i)
    samples[i] = int16_t(std::lround(6000 * std::sin(2 * M_PI * 220.0 * i / rate)));
  return bytes;
}

// One lesson to take, and what happened to it.
struct tLessonCase
{
  QString Course;
  tExerciseID Kind = excNone;
  int Module = -1;
  int Lesson = -1;
  // The user picks the microphone as the answer input once the exercise shows.
  bool PickMicrophone = false;
  // What was seen. A check that passes while it is still sliding in (a loaded machine can hold
  // the event loop past the pass and its close) is seen but not judged at rest.
  bool CheckShown = false;
  bool CheckJudged = false;
  bool CheckPercussive = false;
  bool CheckInside = false;
  bool CheckPassed = false;
  bool CheckSkipped = false;
  bool QuestionAsked = false;
  bool Answered = false;
  QString Failure;
  qint64 Ms = 0;
};

QString Describe(const tLessonCase& aCase)
{
  return QStringLiteral("%1 %2.%3 of %4")
      .arg(gProgStr.ExerciseTitle(aCase.Kind))
      .arg(aCase.Module + 1)
      .arg(aCase.Lesson + 1)
      .arg(aCase.Course);
}

class tWholeProgramKindsTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    tMainUserFileList::fOSUserNameProvider = [](bool aFullName) {
      return aFullName ? QStringLiteral("Robin Player") : QStringLiteral("robin");
    };
  }
  void TearDown() override
  {
    tMainUserFileList::fOSUserNameProvider = nullptr;
    tTempRootTest::TearDown();
  }

  tReports fReports;
};

TEST_F(tWholeProgramKindsTest, OneLessonOfEveryKindOfBothStandardCoursesStartsAndItsFirstAnswerIsEvaluated)
{
  tAlsaFileDevice microphone(tAlsaFileDevice::cInput, SungTone(30));
  ASSERT_TRUE(microphone.IsValid());
  char name[] = "korvane";
  char* argv[] = {name, nullptr};
  int argc = 1;
  tProgramBlock block(argc, argv);

  std::vector<tLessonCase> cases;
  size_t current = 0;
  enum class tStage { sHome, sIntro, sCheck, sPickMicrophone, sQuestion, sAnswer, sLeave, sDone };
  tStage stage = tStage::sHome;
  QElapsedTimer lessonClock;
  QElapsedTimer stageClock;
  QElapsedTimer actionClock;
  int pianoPresses = 0;
  QStringList grabs;

  auto form = [&block] { return block.MainForm(); };
  auto selected = [] { return KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr; };
  auto click = [](QWidget* aWidget) {
    QTest::mouseClick(aWidget, Qt::LeftButton, {}, QPoint(aWidget->width() / 2, aWidget->height() / 2));
  };
  auto check = []() -> tMicTuningFrame* {
    tMicTuningFrame* frame = tMicTuningFrame::Instance();
    return frame && frame->Rectangle_Main && frame->Rectangle_Main->isVisible() ? frame : nullptr;
  };
  auto buttons = [&] { return form()->ExerciseScreen()->ControlButtons; };
  auto buttonUsable = [&](int aIndex) {
    QAction* action = buttons()->GetButtonAction(aIndex);
    return action && action->isEnabled() && buttons()->isVisible();
  };
  auto next = [&](tStage aStage) {
    stage = aStage;
    stageClock.restart();
  };
  auto fail = [&](const QString& aText) {
    cases[current].Failure = aText;
    next(tStage::sLeave);
  };

  // Lesson 1.2 of every kind of the course organised by activities; the first lesson of every
  // kind of the mixed one.
  auto fillCases = [&] {
    tVMHomeScreen& vm = form()->HomeScreen()->VMHomeScreen();
    for (int m = 0; m < vm.TrainingMode().Count(); ++m) {
      tTrainingModeItem* item = vm.TrainingMode().Items(m);
      if (!item->IsStandardCourse() || !item->FullCourse())
        continue;
      tCourse* course = item->FullCourse();
      const bool mixed = course->GetOrganizeType() == tOrganizeType::ttOrganizeMixedMode;
      for (int k = 1; k <= Ord(excMelodyImit); ++k) {
        const auto kind = tExerciseID(k);
        const tCourseModuleList& modules = course->GetModuleList(mixed ? excNone : kind);
        bool found = false;
        for (int mo = 0; mo < modules.Count() && !found; ++mo)
          for (int le = 0; le < modules.Items(mo)->Count() && !found; ++le) {
            const tCourseLesson* lesson = modules.Items(mo)->Items(le);
            if (lesson->GetExerciseID() != kind || !lesson->ExerciseSetup() ||
                lesson->HasOption(cInstructionLessonOption) || (!mixed && (mo != 0 || le != 1)))
              continue;
            tLessonCase entry;
            entry.Course = item->Title();
            entry.Kind = kind;
            entry.Module = mo;
            entry.Lesson = le;
            entry.PickMicrophone = !mixed && kind == excRhythmRead;
            cases.push_back(entry);
            found = true;
          }
      }
    }
    // The microphone, once picked, stays the user's answer input (and the file device's tone
    // is read up by the recording): that lesson goes last.
    std::stable_partition(cases.begin(), cases.end(), [](const tLessonCase& aCase) { return !aCase.PickMicrophone; });
  };
  auto trainingModeOf = [&](const QString& aTitle) {
    tVMHomeScreen& vm = form()->HomeScreen()->VMHomeScreen();
    for (int m = 0; m < vm.TrainingMode().Count(); ++m)
      if (vm.TrainingMode().Items(m)->Title() == aTitle)
        return m;
    return -1;
  };
  // The check at rest: inside the window, and a grab shows the panel's fill at its corners.
  auto judgeCheck = [&](tLessonCase& aCase, tMicTuningFrame* aCheck) {
    aCase.CheckJudged = true;
    const QRect panel(aCheck->Rectangle_Main->mapTo(form(), QPoint(0, 0)), aCheck->Rectangle_Main->size());
    const QImage image = form()->grab().toImage();
    const QString file = QStringLiteral("wholeprogram_check_%1.png").arg(aCase.CheckPercussive ? "claps" : "pitch");
    image.save(QDir(QStringLiteral(KV_TEST_OUTPUT_DIR)).filePath(file));
    grabs << file;
    bool painted = form()->Layout_Client()->size() == QSize(tMainForm::cDesignWidth, tMainForm::cDesignHeight);
    for (const QPoint corner : {panel.topLeft() + QPoint(2, 2), panel.topRight() + QPoint(-2, 2),
                                panel.bottomLeft() + QPoint(2, -2), panel.bottomRight() + QPoint(-2, -2)})
      painted =
          painted && image.rect().contains(corner) && image.pixelColor(corner).rgb() == ToQColor(0xFF1E293A).rgb();
    aCase.CheckInside = form()->rect().contains(panel) && painted;
  };

  auto poll = [&] {
    if (stage == tStage::sDone)
      return;
    if (current >= cases.size()) {
      next(tStage::sDone);
      form()->close();
      return;
    }
    tLessonCase& c = cases[current];
    if (stage != tStage::sLeave && lessonClock.elapsed() > cLessonTimeoutMs) {
      fail(
          QStringLiteral("timed out in stage %1 (main slot %2)").arg(int(stage)).arg(int(form()->WindowShowingMain())));
      return;
    }
    tExcBase* exercise = selected();
    switch (stage) {
      case tStage::sHome: {
        if (form()->WindowShowingMain() != wsHome || !form()->Layout_ExerciseScreen()->isHidden())
          return;
        // The checks are judged in a window whose client area has the default size.
        const QSize design(tMainForm::cDesignWidth, tMainForm::cDesignHeight);
        if (form()->Layout_Client()->size() != design) {
          form()->resize(design.width(), design.height() + form()->height() - form()->Layout_Client()->height());
          return;
        }
        lessonClock.restart();
        tVMHomeScreen& vm = form()->HomeScreen()->VMHomeScreen();
        vm.SetModeClicked(trainingModeOf(c.Course));
        vm.SetExerciseClicked(c.Kind);
        vm.SetLessonClicked(c.Module, c.Lesson, true);
        if (!form()->HomeScreen()->Button_Begin->isEnabled())
          return fail(QStringLiteral("Begin disabled"));
        click(form()->HomeScreen()->Button_Begin);
        next(tStage::sIntro);
        return;
      }
      case tStage::sIntro: {
        tLessonIntroFrame* intro = tLessonIntroFrame::Instance();
        if (form()->WindowShowingMain() != wsLessonIntro || !intro || !intro->Button_Begin->isVisible() ||
            !intro->HtmlText->isVisible() || form()->Layout_DropDown()->pos().y() != 0)
          return;
        if (!exercise || exercise->ExerciseID() != c.Kind)
          return fail(QStringLiteral("the introduction of another kind"));
        click(intro->Button_Begin);
        next(tStage::sCheck);
        return;
      }
      case tStage::sCheck: {
        if (tMicTuningFrame* shown = check()) {
          if (!c.CheckShown) {
            c.CheckShown = true;
            c.CheckPercussive = shown->IsPercussiveMode();
          }
          if (form()->Rectangle_PopUp()->pos().y() != 0 ||
              shown->FloatAnimation_Position->state() == QAbstractAnimation::Running)
            return;
          if (!c.CheckJudged)
            judgeCheck(c, shown);
          // A sung tone passes the pitch check by itself; claps cannot come from the file (it is
          // not paced), so that check is left: on its first page the way out is behind Help.
          if ((c.CheckPercussive || stageClock.elapsed() > 15000) && actionClock.elapsed() > 300) {
            actionClock.restart();
            if (!shown->Label_Skip->isVisible())
              click(shown->Button_Help);
            else {
              c.CheckSkipped = true;
              click(shown->Label_Skip);
            }
          }
          return;
        }
        if (c.CheckShown && !c.CheckSkipped)
          c.CheckPassed = true;
        // The check slides in from the event loop after the exercise shows: give it time to come
        // on a loaded machine before the lesson is taken as one without a check.
        if (form()->WindowShowingMain() != wsExercise || !exercise ||
            KorKernel->Exercises()->GetSelectedState() != tExerciseState::esSelectedActive ||
            stageClock.elapsed() < 1000)
          return;
        next(c.PickMicrophone && !c.CheckShown ? tStage::sPickMicrophone : tStage::sQuestion);
        return;
      }
      case tStage::sPickMicrophone: {
        // The exercise options: the lower answer instrument becomes the microphone.
        form()->ShowExerciseOptions(true, false);
        const QString microphone =
            tVMExerciseSettings::GetText(tVMExerciseSettings::FromVisibleElement(tVisibleElement::ewMicrophone));
        bool picked = false;
        for (tCtrlComboBox* box : form()->Rectangle_SlideIn()->findChildren<tCtrlComboBox*>())
          for (int i = 0; i < box->ItemCount() && !picked; ++i)
            if (box->isVisible() && box->GetItem(i).Text == microphone) {
              box->SetItemIndex(i);
              picked = true;
            }
        form()->ShowExerciseOptions(false, false);
        if (!picked)
          return fail(QStringLiteral("no microphone among the answer inputs"));
        next(tStage::sCheck);
        return;
      }
      case tStage::sQuestion: {
        if (exercise->Stats().QuestionsAsked > 0) {
          c.QuestionAsked = true;
          next(tStage::sAnswer);
          return;
        }
        if (buttonUsable(0) && actionClock.elapsed() > 200) {
          actionClock.restart();
          // The user plays at a brisk tempo (as the options' tempo control sets it): the lessons
          // played in real time take less of the run.
          if (exercise->ExerciseSetup() &&
              exercise->ExerciseSetup()->TempoControl() != tExSetupTempoControl::tclNoTempo)
            KorKernel->ChangeTempo(cBriskTempo, 1);
          click(buttons()->Button(0));
        } else if (stageClock.elapsed() > 5000) {
          fail(QStringLiteral("no question; New question %1").arg(buttonUsable(0) ? "enabled" : "disabled"));
        }
        return;
      }
      case tStage::sAnswer: {
        if (exercise->Answered()) {
          c.Answered = true;
          next(tStage::sLeave);
          return;
        }
        if (actionClock.elapsed() < 200)
          return;
        actionClock.restart();
        // One of the answers to choose.
        for (tCtrlSkinBtnFramed* button : form()->ExerciseScreen()->MultipleChoice->ButtonList())
          if (auto* choice = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(button);
              choice && choice->MultipleChoiceOption() && choice->isVisible() && choice->isEnabled())
            return click(choice);
        // Keys of the piano (a dictation), across the keyboard: keys out of the lesson's range
        // take no tone.
        if (tInstPiano* piano = form()->ExerciseScreen()->Piano; piano && piano->isVisible() && piano->isEnabled()) {
          const QPoint key(piano->width() * (1 + pianoPresses++ % 9) / 10, piano->height() * 3 / 4);
          QTest::mouseMove(piano, key);
          QTest::mouseClick(piano, Qt::LeftButton, {}, key);
        }
        // Claps on the pad (the answer of an imitation may wait for the first one).
        if (tCtrlClap* pad = form()->ExerciseScreen()->CtrlClap; pad && pad->isVisible())
          click(pad);
        // Evaluate, or begin the recorded answer.
        for (int i = 1; i < 4; ++i) {
          const tCtrlBtnImageKind image = exercise->GUIState().CtrlBtnSettings().ButtonSettings[size_t(i)].ImageIndex;
          if ((image == tCtrlBtnImageKind::cbiEvaluate || image == tCtrlBtnImageKind::cbiBeginRecord) &&
              buttonUsable(i) && buttons()->PlayingButtonIndex() < 0)
            return click(buttons()->Button(i));
        }
        return;
      }
      case tStage::sLeave: {
        c.Ms = lessonClock.elapsed();
        std::cout << Describe(c).toStdString() << ": " << c.Ms << " ms" << (c.CheckShown ? ", check" : "")
                  << (c.CheckPassed ? " passed" : "") << (c.CheckSkipped ? " left" : "") << " "
                  << c.Failure.toStdString() << std::endl;
        if (tMicTuningFrame* shown = check())
          shown->Close(false);
        form()->SpeedButton_HomeClick(form());
        ++current;
        lessonClock.restart();
        next(tStage::sHome);
        return;
      }
      case tStage::sDone: return;
    }
  };
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, poll);

  block.fOnStep = [&](const QString& aStep) {
    if (aStep == "Login")
      OSSetRandSeed(20260301);
    // The device monitor's poll scans the sound devices every second; with the file device a
    // scan takes long under the sanitizers and would slow the whole run down. Nothing here
    // plugs a device in or out.
    if (aStep == "Profiles" && gWindowsWndMsg)
      gWindowsWndMsg->Source().SetPortLists(nullptr, nullptr);
    if (aStep == "MessageLoop") {
      fillCases();
      lessonClock.start();
      stageClock.start();
      actionClock.start();
      timer.start();
    }
  };
  EXPECT_EQ(block.Run(), 0);

  // Fourteen kinds in each of the two courses.
  ASSERT_EQ(cases.size(), 28u);
  int pitchChecks = 0;
  int clapChecks = 0;
  int judgedChecks = 0;
  for (const tLessonCase& c : cases) {
    SCOPED_TRACE(Describe(c).toStdString());
    EXPECT_TRUE(c.Failure.isEmpty()) << c.Failure.toStdString();
    EXPECT_TRUE(c.QuestionAsked);
    EXPECT_TRUE(c.Answered);
    if (c.CheckJudged) {
      EXPECT_TRUE(c.CheckInside);
      ++judgedChecks;
    }
    if (c.CheckShown) {
      EXPECT_TRUE(c.CheckPassed || c.CheckSkipped);
      (c.CheckPercussive ? clapChecks : pitchChecks) += 1;
    }
    // The pitch check passes with the sung tone (the later lessons remember it).
    if (c.CheckShown && !c.CheckPercussive) {
      EXPECT_TRUE(c.CheckPassed);
    }
  }
  EXPECT_GE(pitchChecks, 1);
  EXPECT_EQ(clapChecks, 1);
  // The clap check never passes by itself, so at least that one is judged at rest.
  EXPECT_GE(judgedChecks, 1);
  std::cout << "pictures of the checks: " << grabs.join(' ').toStdString() << std::endl;
}

}  // namespace
