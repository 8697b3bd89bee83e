// The whole program, offscreen, from its start to its end: the program block runs over a program
// folder staged like the program's own, with a course file as its first argument, on a machine
// without sound devices or network. A script in the event loop acts as the user: it chooses the
// course, its lesson and Begin, begins the exercise from the lesson introduction, hears the
// question in the synthesiser, clicks the right answer, leaves the lesson finish and closes the
// window. Afterwards everything is freed and the result is on disk.

#include "app/foExerciseContents.h"
#include "app/foMain.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonFinish.h"
#include "screens/lesson/frLessonIntro.h"
#include "app/uProgramBlock.h"
#include "controls/uCustomListBoxItems.h"
#include "courses/uCourse.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcChords.h"
#include "input/uInstButtons.h"
#include "score/uVoices.h"
#include "exercises/uExcList.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uRandom.h"
#include "kernel/uKorKernel.h"
#include "online/uAnalytics.h"
#include "online/uCheckForUpdates.h"
#include "screens/results/uVMResults.h"
#include "sound/uFluidsynth.h"
#include "sound/uMidiDevices.h"
#include "support/kvAlsaFileDevice.h"
#include "support/kvImageCompare.h"
#include "support/kvMachineNotices.h"
#include "support/kvMedianPitch.h"
#include "support/kvRecordingLauncher.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"
#include "users/uClasses.h"
#include "users/uLogin.h"
#include "users/uResults.h"
#include "users/uResults_Lists.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

namespace {

using enum tWindowShowing;

// One step of the user's script: it waits until Ready holds, then runs Do.
struct tScriptStep
{
  // Shown in the failure text when the script times out on this step, so it should name what the
  // script waits for.
  QString Name;
  // Called on every 10 ms tick while this is the pending step, so any side effect it has repeats;
  // it may return false as often as it needs to.
  std::function<bool()> Ready;
  // Runs once, in the tick in which Ready first held; the next step's Ready is first asked on a
  // later tick.
  std::function<void()> Do;
};

// Runs the steps in the event loop, polling every 10 ms; a step that does not come in time ends
// the script with a failure and closes the window.
class tScript
{
public:
  // Nothing polls until Start, so the steps may refer to windows and frames that do not exist yet
  // when the script is built.
  tScript(std::vector<tScriptStep> aSteps, std::function<void()> aClose) :
      fSteps(std::move(aSteps)), fClose(std::move(aClose))
  {
    fTimer.setInterval(10);
    // The lambda captures this, so the script must stay at one address while the timer runs; the
    // test keeps it behind a unique_ptr.
    QObject::connect(&fTimer, &QTimer::timeout, [this] { Poll(); });
  }
  void Start()
  {
    // The clock covers the whole script, not each step: with cTimeoutMS at 60000, all steps
    // together get one minute from Start.
    fClock.start();
    fTimer.start();
  }
  // Empty while the script runs or after it finished; it is set only by a timeout.
  const QString& Failure() const { return fFailure; }
  // Index of the pending step, which equals the number of steps whose Do has run; after a timeout
  // it is the index of the step that was waited for.
  int Done() const { return fNext; }

private:
  void Poll()
  {
    // All steps done: only the timer stops here, and closing the window is left to the last step's
    // Do.
    if (fNext >= int(fSteps.size())) {
      fTimer.stop();
      return;
    }
    tScriptStep& step = fSteps[size_t(fNext)];
    // Checked before Ready, so a step whose Ready would first hold after the deadline still fails.
    if (fClock.elapsed() > cTimeoutMS) {
      fFailure = QStringLiteral("the script timed out waiting for: ") + step.Name;
      fTimer.stop();
      // The close callback closes the main window, which ends the event loop in Run, so the test
      // reports the failure instead of waiting forever.
      fClose();
      return;
    }
    if (!step.Ready())
      return;
    // Advanced before Do: Do may process events (Look does), which can fire the timer and re-enter
    // Poll, and the re-entered Poll then looks at the next step instead of running this Do a
    // second time.
    ++fNext;
    step.Do();
  }

  static constexpr qint64 cTimeoutMS = 60000;
  std::vector<tScriptStep> fSteps;
  std::function<void()> fClose;
  QTimer fTimer;
  QElapsedTimer fClock;
  int fNext = 0;
  QString fFailure;
};

// The equal-tempered frequency of the MIDI tone, with tone 69 at 440 Hz, and the distance in
// cents: tone 57 gives 440 * 2^(-12/12) = 220 Hz, so 220 Hz is 0 cents away and 233.08 Hz about
// +100.
double CentsBetween(double aHz, int aMidiTone)
{
  const double tone = 440.0 * std::pow(2.0, (aMidiTone - 69) / 12.0);
  return 1200 * std::log2(aHz / tone);
}

// The course of the first argument: one mixed module with one interval-identification lesson of
// one question.
const char* const cCourseTitle = "First intervals";

// The module goes into the module list of excNone, the list a mixed course uses, at index 0, and
// SetModuleIndex(0) ties the lesson to it.
void WriteCourseFile(const QString& aPath)
{
  tFileCourse course;
  course.Header().InitNewCourse("Teacher");
  course.Header().fTitle = cCourseTitle;
  course.GetModuleList(tExerciseID::excNone)
      .AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("First steps")));
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
  lesson->SetTitle("Hear the interval");
  lesson->SetQuestionsInLesson(1);
  lesson->SetModuleIndex(0);
  course.AddLesson(std::move(lesson));
  course.SetHeaderFromModules();
  ASSERT_TRUE(course.SaveToFile(aPath, tLessonVersion::lv71));
}

class tWholeProgramTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    // The operating-system user name lookup is replaced with fixed names so the login does not
    // depend on who runs the test; it is static, so TearDown resets it.
    tMainUserFileList::fOSUserNameProvider = [](bool aFullName) {
      return aFullName ? QStringLiteral("Robin Player") : QStringLiteral("robin");
    };
  }
  void TearDown() override
  {
    // Reset before the base TearDown, the reverse of the order in SetUp.
    tMainUserFileList::fOSUserNameProvider = nullptr;
    tTempRootTest::TearDown();
  }

  // A picture of the main window, for a person to look at and then compared with its golden.
  void Look(tProgramBlock& aBlock, const QString& aName)
  {
    // Lets pending layout and paint events run before the grab; this can also fire the script's
    // timer and re-enter its Poll.
    QCoreApplication::processEvents();
    const QImage image = aBlock.MainWindow()->grab().toImage();
    const QString dir = QStringLiteral(KV_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    // Saved before the comparison, so the picture is on disk to look at even when it differs from
    // its golden.
    image.save(QDir(dir).filePath(aName));
    EXPECT_TRUE(MatchesGolden(image, QStringLiteral(KV_TEST_DATA_DIR "/app/") + aName)) << aName.toStdString();
  }

  // Collects the program's report messages during the whole run; they are taken and checked after
  // Run.
  tReports fReports;
  tRecordingLauncher fLauncher;
};

TEST_F(tWholeProgramTest, ACourseFromTheCommandLineIsPractisedAndTheResultIsSaved)
{
  // Lives for the whole test, so the program's audio code finds no devices from start-up to
  // shutdown.
  tAlsaFileDevice noSound(tAlsaFileDevice::cNoDevices);
  const QString coursePath = fRoot->FilePath("intervals.tut");
  WriteCourseFile(coursePath);
  const QByteArray pathBytes = coursePath.toLocal8Bit();
  // Each argv string must be writable and zero-terminated, so the path bytes are copied into a
  // vector with a trailing zero, and the vector lives as long as block.
  std::vector<char> arg(pathBytes.begin(), pathBytes.end());
  arg.push_back('\0');
  // A char array rather than a string literal, since argv holds char* pointers.
  char name[] = "korvane";
  char* argv[] = {name, arg.data(), nullptr};
  int argc = 2;
  // Constructing the block does not start the program: the step names from ProjectfileBeforeCreate
  // on are all expected in steps, so they are reported from Run, after fOnStep is set.
  tProgramBlock block(argc, argv);

  // Every step name the program reports, in order; compared with the expected order after Run.
  QStringList steps;
  // Created only at MessageLoop, when the main form exists; it stays null if the program never
  // reaches its loop, which the ASSERT after Run catches.
  std::unique_ptr<tScript> script;
  QString soundCheck;
  // Set at the lesson finish while the user is still logged in; -1 means the script never got
  // there.
  int userID = -1;
  // The accessors look things up again on each call, because the form, kernel and frames are
  // created and freed during the run.
  auto form = [&block] { return block.MainForm(); };
  auto home = [&] { return form() ? form()->HomeScreen() : nullptr; };
  auto selected = [] { return KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr; };
  auto intro = [] { return tLessonIntroFrame::Instance(); };
  auto finish = [] { return tLessonFinishFrame::Instance(); };
  // The row whose label equals program string 5262 formatted with the title in double quotes; -1
  // while the home screen is missing or no row matches yet.
  auto courseEntry = [&]() -> int {
    tHomeScreenFrame* frame = home();
    if (!frame)
      return -1;
    for (int i = 0; i < frame->ListBox_TrainingMode->Count(); ++i)
      if (auto* entry = dynamic_cast<tHomeModeListItem*>(frame->ListBox_TrainingMode->ListItems(i));
          entry && entry->CustomLabel() &&
          entry->CustomLabel()->text() ==
              OSFormat(gProgStr.Lines(5262), {QStringLiteral("\"") + cCourseTitle + QStringLiteral("\"")}))
        return i;
    return -1;
  };
  QString lastState;
  // The state line printed with a timeout failure; -9 marks a missing kernel or exercise list.
  auto describe = [&] {
    if (!form())
      return QStringLiteral("no window");
    return QStringLiteral("main slot %1, drop-down %2 at %3, intro %4 %5, selected %6 state %7")
        .arg(int(form()->WindowShowingMain()))
        .arg(form()->Layout_DropDown()->isVisible())
        .arg(form()->Layout_DropDown()->pos().y())
        .arg(intro() != nullptr)
        .arg(intro() && intro()->Rectangle_Main && intro()->Rectangle_Main->isVisible())
        .arg(KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->SelectedIndex() : -9)
        .arg(KorKernel && KorKernel->Exercises() ? int(KorKernel->Exercises()->GetSelectedState()) : -9);
  };
  auto click = [](QWidget* aWidget) {
    QTest::mouseClick(aWidget, Qt::LeftButton, {}, QPoint(aWidget->width() / 2, aWidget->height() / 2));
  };

  std::vector<tScriptStep> script_steps = {
      {"the course in the home screen's list", [&] { return courseEntry() >= 0; },
       [&] {
         Look(block, "wholeprogram_home.png");
         QLabel* label = dynamic_cast<tHomeModeListItem*>(home()->ListBox_TrainingMode->ListItems(courseEntry()))
                             ->CustomLabel();
         QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, label->height() / 2));
       }},
      {"the course's lesson tree",
       [&] { return home()->TreeView_Lesson->isVisible() && home()->TreeView_Lesson->topLevelItemCount() == 1; },
       [&] {
         QTreeWidget* tree = home()->TreeView_Lesson;
         QTreeWidgetItem* module = tree->topLevelItem(0);
         // Expanded first so the lesson row is shown and visualItemRect gives a real rectangle to
         // click; for a hidden row it is empty.
         module->setExpanded(true);
         // An ASSERT here only returns from Do; the step already counts as done, so the script
         // waits at the next step until its timeout.
         ASSERT_EQ(module->childCount(), 1);
         QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(module->child(0)).center());
       }},
      {"Begin enabled", [&] { return home()->Button_Begin->isEnabled(); },
       [&] { click(home()->Button_Begin); }},
      {"the lesson introduction in the drop-down with its description",
       [&] {
         // Waits until the introduction sits in the drop-down with the drop-down at y 0, so the
         // picture is not taken while it is still moving.
         return form()->WindowShowingMain() == wsLessonIntro && intro() && intro()->Rectangle_Main &&
                intro()->Rectangle_Main->isVisible() && form()->Layout_DropDown()->isAncestorOf(intro()->Rectangle_Main) &&
                !form()->Layout_DropDown()->pos().y() &&
                intro()->HtmlText->isVisible();
       },
       [&] {
         Look(block, "wholeprogram_intro.png");
         click(intro()->Button_Begin);
       }},
      {"the exercise, active",
       [&] {
         // Do is empty: this step only waits for the exercise to become active before its buttons
         // are looked at.
         return form()->WindowShowingMain() == wsExercise && selected() &&
                KorKernel->Exercises()->GetSelectedState() == tExerciseState::esSelectedActive;
       },
       [] {}},
      {"the New-question button",
       [&] {
         QWidget* button = form()->ExerciseScreen()->ControlButtons->Button(0);
         return button && button->isVisible() && button->isEnabled();
       },
       [&] { click(form()->ExerciseScreen()->ControlButtons->Button(0)); }},
      {"the question in the synthesiser",
       [&] { return gSoundFonts && gSoundFonts->FluidSynth() && fluid_synth_get_active_voice_count(gSoundFonts->FluidSynth()) > 0; },
       [&] {
         // Half a second is rendered straight from the synthesiser into two non-interleaved float
         // buffers (offset 0, stride 1), at triple gain, and the median pitch of the left one is
         // taken; at a rate of 44100 that is 22050 frames.
         fluid_synth_t* synth = gSoundFonts->FluidSynth();
         fluid_synth_set_gain(synth, 3.0f);
         const int rate = int(gSoundFonts->SampleRate());
         std::vector<float> left(size_t(rate / 2)), right(size_t(rate / 2));
         fluid_synth_write_float(synth, rate / 2, left.data(), 0, 1, right.data(), 0, 1);
         const double hz = kvMedianPitch(left, rate);
         std::vector<int> tones;
         if (tVoiceStaff* question = selected()->GetQuestionVoice())
           for (int i = 0; i < question->Count(); ++i)
             tones.push_back(question->Items(i)->GetTone());
         // The heard pitch passes if it lies within 15 cents of any tone of the question voice.
         bool near = false;
         for (int tone : tones)
           near = near || std::abs(CentsBetween(hz, tone)) < 15;
         soundCheck = QStringLiteral("%1 Hz, tones %2").arg(hz).arg(tones.size());
         for (int tone : tones)
           soundCheck += QStringLiteral(" %1").arg(tone);
         EXPECT_EQ(tones.size(), 2u) << soundCheck.toStdString();
         EXPECT_TRUE(near) << soundCheck.toStdString();
       }},
      {"the question played", [&] { return selected()->Flow() && selected()->Flow()->IsPlaying() == tPlayItem::piNothing; },
       [&] { Look(block, "wholeprogram_exercise.png"); }},
      {"the answer buttons",
       [&] {
         auto* mc = form()->ExerciseScreen()->MultipleChoice;
         for (tCtrlSkinBtnFramed* button : mc->ButtonList())
           if (auto* choice = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(button); choice && choice->isVisible())
             return true;
         return false;
       },
       [&] {
         auto* exercise = dynamic_cast<tExcQuestionList*>(selected());
         ASSERT_NE(exercise, nullptr);
         auto* mc = form()->ExerciseScreen()->MultipleChoice;
         tCtrlSkinBtnMultipleChoice* right = nullptr;
         // The right answer is the visible button whose choice ID equals the chord ID of the
         // generated question; if several match, the last one is kept.
         for (tCtrlSkinBtnFramed* button : mc->ButtonList())
           if (auto* choice = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(button);
               choice && choice->MultipleChoiceOption() && choice->isVisible() && exercise->VGQuestionList() &&
               choice->GetChoiceID() == exercise->VGQuestionList()->QuestionChordID())
             right = choice;
         ASSERT_NE(right, nullptr);
         click(right);
       }},
      {"the answer evaluated", [&] { return selected() && selected()->Answered(); },
       [&] {
         // Read only once Answered holds, since the evaluation happens in the event loop after the
         // click.
         EXPECT_TRUE(selected()->CorrectAnswer());
         // The first control button finishes the lesson after its last question.
         click(form()->ExerciseScreen()->ControlButtons->Button(0));
       }},
      {"the lesson finish",
       [&] {
         return form()->WindowShowingMain() == wsLessonFinish && finish() && finish()->Rectangle_Main &&
                finish()->Rectangle_Main->isVisible() && form()->Layout_DropDown()->isAncestorOf(finish()->Rectangle_Main) &&
                !form()->Layout_DropDown()->pos().y();
       },
       [&] {
         // One question answered right gives 100 %.
         EXPECT_EQ(finish()->Label_Percent->text(), "100 %");
         EXPECT_EQ(finish()->Label_InfoHeader->text(), gProgStr.Lines(4322));
         EXPECT_EQ(tLessonFinishFrame::ButtonStyleName(finish()->Button_RepeatLesson), "ButtonOrangeStyle");
         Look(block, "wholeprogram_finish.png");
         // Read here because after Run the login objects are freed, and the ID is needed to load
         // the results back.
         if (gLocalUsers && gLocalUsers->LoginUser())
           userID = gLocalUsers->LoginUser()->UserID();
         click(finish()->SkinButton_Back);
       }},
      {"home again", [&] { return form()->WindowShowingMain() == wsHome && !form()->Layout_DropDown()->isVisible(); },
       [&] { form()->close(); }},
  };

  // Called with the name of each stage the block reaches, from start-up through the message loop
  // to shutdown and unit finalisation.
  block.fOnStep = [&](const QString& aStep) {
    steps << aStep;
    // The questions of this run are always the same ones (the pictures are compared).
    if (aStep == "Login")
      OSSetRandSeed(20261213);
    if (aStep == "MessageLoop") {
      // The close callback records the state and saves a picture first, since once the window
      // closes there is nothing left to look at.
      script = std::make_unique<tScript>(std::move(script_steps), [&] {
        lastState = describe();
        block.MainWindow()->grab().toImage().save(QStringLiteral(KV_TEST_OUTPUT_DIR "/wholeprogram_timeout.png"));
        block.MainWindow()->close();
      });
      script->Start();
    }
  };
  // Run returns when the main window closes, either from the last step's Do or from the script's
  // timeout.
  EXPECT_EQ(block.Run(), 0);
  ASSERT_TRUE(script);
  EXPECT_TRUE(script->Failure().isEmpty()) << script->Failure().toStdString() << " (" << script->Done() << " done; "
                                           << lastState.toStdString() << ")";
  // Printed for the log whether or not the sound check passed.
  std::cout << "sound: " << soundCheck.toStdString() << "\n";

  // The steps in their order, everything freed, no exception context left.
  qsizetype from = 0;
  // Each name is searched from the position of the last one found, so other steps may come in
  // between: for A X B, A is found at 0 and B from 0 at 2.
  for (const char* step : {"ProjectfileBeforeCreate", "AudioOutput", "MicrophoneInput", "MidiDevices", "Profiles",
                           "MidiPlayer", "AssetContainer", "ScreenScale", "Kernel", "tMainForm", "TDataModule_Styling",
                           "tExerciseContentsForm", "AfterCreate", "LocalUsers", "StandardCourses", "ClientId",
                           "VMResults", "Login", "MessageLoop", "Shutdown", "gCloudCacheUsers", "gLocalUsers",
                           "gClasses", "gSettings", "KorKernel", "gClientSettings", "gRegAccess", "gAudioOutput",
                           "gAudioInput", "gMidiPlayer", "gProfiles", "gAssetContainer", "gAnalytics", "gUpdateCheck",
                           "gVMResults", "UnitFinalisation"}) {
    const qsizetype at = steps.indexOf(QString::fromLatin1(step), from);
    EXPECT_GE(at, 0) << step << " missing or out of order in " << steps.join(' ').toStdString();
    // A missing name leaves from unchanged, so the rest of the order is still checked from the
    // last name found.
    if (at >= 0)
      from = at;
  }
  // After Run every program-wide object named here must be released.
  EXPECT_EQ(KorKernel, nullptr);
  EXPECT_EQ(gLocalUsers, nullptr);
  EXPECT_EQ(gUserSettings, nullptr);
  EXPECT_EQ(gClientSettings, nullptr);
  EXPECT_EQ(gAnalytics, nullptr);
  EXPECT_EQ(gUpdateCheck, nullptr);
  EXPECT_EQ(gVMResults, nullptr);
  EXPECT_EQ(gAssetContainer, nullptr);
  EXPECT_EQ(gMidi, nullptr);
  EXPECT_EQ(gSoundFonts, nullptr);
  EXPECT_EQ(gClasses.Count(), 0);
  EXPECT_TRUE(gExceptionContext.Context.isEmpty()) << gExceptionContext.Context.toStdString();

  // Only the notices of a machine without sound devices and network.
  const QStringList reports = WithoutMachineNotices(fReports.TakeMessages());
  EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();

  // The user's results, read back from the data root: one course result of that course.
  ASSERT_GE(userID, 0);
  // The paths are set up again after shutdown, before the results are read from the data root.
  gPath.Init();
  tResultsLoginUser results(userID);
  results.LoadResults();
  ASSERT_EQ(results.Count(), 1);
  const tResultInfo& result = *results.Items(0);
  EXPECT_EQ(result.CourseTitle(), cCourseTitle);
  EXPECT_NE(result.UniqueCourseID(), 0u);
  // Module and lesson numbers start at 0: the single module and lesson that WriteCourseFile wrote.
  EXPECT_EQ(result.ModuleNumber(), 0);
  EXPECT_EQ(result.LessonNumber(), 0);
  EXPECT_EQ(result.Score(), 100.0f);
}

}  // namespace
