/*
 * Test fixture that builds the kernel's globals in dependency order. It sets the work area and
 * player first, then the temporary root, paths and file state, a fixed random seed, audio input on
 * a fake capture back-end, course hooks, settings, and the local users with an auto-login. It then
 * creates a kernel wired to the home fake and to lambdas that record its events. TearDown releases
 * these in roughly reverse order and restores the saved work-area provider. The helpers read the
 * recorded analytics events and write a generated course for the logged-in user.
 */
#pragma once
// The kernel with what it meets at run time: the MIDI player on fake ports, the microphone on a
// driven capture back-end, the sound profiles, a local login user with settings in a temporary
// data root, the real exercises, and recording fakes of the screens.

#include "kernel/kvKernelFakes.h"

#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "courses/uCourseHooks.h"
#include "engine/kvEnginePlayer.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uRandom.h"
#include "score/uSheet.h"
#include "kernel/uKorKernel.h"
#include "online/uAsyncHTTP.h"
#include "online/uCheckForUpdates.h"
#include "sound/kvFakeWaveIn.h"
#include "sound/uAudioInput.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"
#include "users/uAssignments.h"
#include "users/uClientSettings.h"
#include "users/uCourseMode.h"
#include "users/uFileCommon.h"
#include "users/uLogin.h"
#include "users/uUserSettings.h"

#include <QRect>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kvKernelTest {

class tKernelTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The provider is static and shared across tests, so it is saved here and restored in TearDown
    // to keep the fixed 1920x1080 area from leaking out.
    fSavedWorkArea = tUserSettings::fWorkAreaProvider;
    tUserSettings::fWorkAreaProvider = [] { return QRect(0, 0, 1920, 1080); };
    fPlayer = std::make_unique<tEnginePlayer>();
    fRoot = std::make_unique<tTempRoot>();
    ASSERT_TRUE(fRoot->IsValid());
    gPath.Init();
    gFileCommonV7.Reset();
    // A fixed seed makes random choices repeat from run to run.
    OSSetRandSeed(20261212);
    SetScreenScale(1.0);
    auto backend = std::make_unique<tFakeWaveIn>();
    // The back-end is moved into gAudioInput, so fWaveIn does not own it and is valid only until
    // gAudioInput is reset.
    fWaveIn = backend.get();
    gAudioInput = std::make_unique<tAudioInputProcess>(std::move(backend));
    InstallCourseHooks();
    gClientSettings = std::make_unique<tClientSettings>();
    gUserSettings = std::make_unique<tUserSettings>();
    gLocalUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                      gPath.UsersFolder());
    gLocalUsers->PerformLocalAutoLogin();
    // Every later step and helper needs a logged-in user.
    ASSERT_NE(gLocalUsers->LoginUser(), nullptr);
    // The run's update check exists already, made while no request table runs: the after-login
    // steps make none, and the tests count only their own requests.
    if (!gAsyncHTTPManager)
      gUpdateCheck = std::make_unique<tUpdateCheck>(false);
    fKernel = std::make_unique<tKorKernel>();
    fKernel->SetVMHomeScreen(&fHome);
    // Each kernel event is appended in order, for tests to compare whole sequences.
    fKernel->fOnShowExerciseScreen = [this](tSender, tExerciseScreenState aState) { fScreens.push_back(aState); };
    fKernel->fOnPrepareExerciseScreen = [this](tSender) { ++fPrepared; };
    fKernel->fOnLessonChanged = [this](tSender, tCourseLesson* aLesson) { fLessons.push_back(aLesson); };
    fKernel->fOnShowLessonFinish = [this](tSender, tExerciseStatistics* aStats) {
      // Only the total score is stored; the statistics object is not kept.
      fFinishScores.push_back(aStats->TotalScore());
    };
  }
  void TearDown() override
  {
    // Recording stops while the kernel and audio input still exist.
    if (gAudioInput)
      StopAudioRecording();
    fKernel.reset();
    gUpdateCheck.reset();  // made by the after-login steps
    gLocalUsers.reset();
    gUserSettings.reset();
    gClientSettings.reset();
    gAudioInput.reset();
    gCourseCache.Clear();
    UnInstallCourseHooks();
    // Put back to 0 so the next test starts from the same MIDI input index.
    gMidiInIndex = 0;
    fRoot.reset();
    fPlayer.reset();
    tUserSettings::fWorkAreaProvider = fSavedWorkArea;
  }

  // Dereferences without a check; this relies on SetUp having asserted a login user.
  tLoginUser& User() const { return *gLocalUsers->LoginUser(); }
  tCourseMode& Mode() const { return User().CourseMode(); }
  tExerciseList& Exercises() const { return *fKernel->Exercises(); }

  // The application states reported, oldest first (messages left out).
  std::vector<tRecordingAnalytics::tEvent> States() const
  {
    std::vector<tRecordingAnalytics::tEvent> states;
    // An event passes if its id is exercise or settings, or if its state is ascNotSet whatever its
    // id.
    for (const auto& event : fAnalytics.Events())
      if (event.Info.Id == tAppStateInfoId::asiExercise || event.Info.Id == tAppStateInfoId::asiSettings ||
          event.State == tAppStateChanged::ascNotSet)
        states.push_back(event);
    return states;
  }
  std::vector<tAppStateChanged> StateKinds() const
  {
    // Only the state kinds, in the same order, for compact comparisons.
    std::vector<tAppStateChanged> kinds;
    for (const auto& event : States())
      kinds.push_back(event.State);
    return kinds;
  }
  // The messages and reports, as "text | hint".
  QStringList Messages() const
  {
    QStringList texts;
    for (const auto& event : fAnalytics.Events())
      if (event.Info.Id == tAppStateInfoId::asiMessage)
        texts << event.Info.Message.Func + QStringLiteral(": ") + event.Info.Message.Text + QStringLiteral(" | ") +
                     event.Info.Message.Hint;
    return texts;
  }
  bool MessagesContain(const QString& aPart) const
  {
    // Substring match over every message; with no messages the result is false.
    for (const QString& text : Messages())
      if (text.contains(aPart))
        return true;
    return false;
  }

  // A one-module course of interval-identification lessons written to aFileName in the data root;
  // the user's course mode selects it (a user-assigned course).
  QString WriteIntervalCourse(const QString& aFileName, int aLessons = 1, bool aInstructionFirst = false,
                              int aModules = 1)
  {
    // Modules get indexes 0 to aModules-1. An optional instruction lesson goes into module 0
    // before any other lesson. Each module then gets aLessons one-question lessons; with two
    // modules of two lessons the titles are Lesson 1.1, 1.2, 2.1 and 2.2.
    tFileCourse course;
    course.Header().InitNewCourse("Teacher");
    course.Header().fTitle = "Intervals for a start";
    for (int m = 0; m < aModules; ++m)
      course.GetModuleList(tExerciseID::excNone)
          .AddModule(std::make_unique<tCourseModule>(m, tExerciseID::excNone, QStringLiteral("Module %1").arg(m + 1)));
    if (aInstructionFirst) {
      auto intro = tCourseLesson::CreateForExercise(tExerciseID::excNone);
      intro->SetTitle("Read first");
      intro->SetOption(tLessonOption::loInstructionLesson, true);
      intro->SetModuleIndex(0);
      course.AddLesson(std::move(intro));
    }
    for (int m = 0; m < aModules; ++m)
      for (int i = 0; i < aLessons; ++i) {
        auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
        lesson->SetTitle(aModules == 1 ? QStringLiteral("Lesson %1").arg(i + 1)
                                       : QStringLiteral("Lesson %1.%2").arg(m + 1).arg(i + 1));
        lesson->SetQuestionsInLesson(1);
        lesson->SetModuleIndex(int16_t(m));
        course.AddLesson(std::move(lesson));
      }
    const QString path = fRoot->FilePath(aFileName);
    // A failed save fails the test, but the path is still set as the user's course and returned.
    EXPECT_TRUE(course.SaveToFile(path, tLessonVersion::lv71));
    Mode().SetUserAssignedCourse(path);
    return path;
  }

  // Declared ahead of fKernel, so both outlive the kernel's destruction; Messages and States read
  // fAnalytics.
  tRecordingDialogs fDialogs;
  tRecordingAnalytics fAnalytics;
  std::unique_ptr<tEnginePlayer> fPlayer;
  std::unique_ptr<tTempRoot> fRoot;
  tFakeWaveIn* fWaveIn = nullptr;
  std::unique_ptr<tKorKernel> fKernel;
  // Built with the fixture, so it is the installed exercise screen from before SetUp until after
  // TearDown.
  tFakeExerciseScreen fScreen;
  tFakeVMHomeScreen fHome;
  std::vector<tExerciseScreenState> fScreens;
  int fPrepared = 0;
  std::vector<tCourseLesson*> fLessons;
  // Lesson-finish total scores, in order.
  std::vector<float> fFinishScores;
  // The work-area provider in place before SetUp, restored in TearDown.
  std::function<QRect()> fSavedWorkArea;
};

}  // namespace kvKernelTest
