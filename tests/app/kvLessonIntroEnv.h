#pragma once
// The lesson introduction's test fixture: the real kernel with a local login user, the player on
// the fake MIDI port, and a course of two modules of three lessons of several kinds, with the
// view model on a stand-alone staff and tone ladder.

#include "screens/lesson/uVMLessonIntro.h"

#include "courses/uCourse.h"
#include "exercises/kvExcTestEnv.h"
#include "exercises/uExcList.h"
#include "input/uInstNoteNames.h"
#include "input/uMngr.h"
#include "kernel/kvKernelTestEnv.h"
#include "notation/uInstStaff.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

#include <set>

namespace kvLessonIntroTest {

using enum tExerciseID;

// A course of two modules of three lessons (interval and chord lessons list their intervals or
// chords, each with its example):
//   1.1 instruction, 1.2 intervals, 1.3 seven chords,
//   2.1 rhythm error detection, 2.2 intervals without examples, 2.3 instruction (the last).
class tLessonIntroTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    tKernelTest::SetUp();
    WriteCourse();
    fMngr = std::make_unique<tMngrStandalone>();
    fStaff = std::make_unique<tInstStaff>();
    fStaff->resize(520, 300);
    fStaff->SetInstrumentManager(fMngr.get());
    fLadder = std::make_unique<tInstToneLadder>();
    fLadder->SetInstrumentManager(fMngr.get());
    fVM = std::make_unique<tVMLessonIntro>(fMngr.get());
    fVM->OnPlayingChanged = [this](tSender, int32_t aButton) { fPlaying.push_back(aButton); };
    fVM->OnExampleListChanged = [this](tSender, bool aHasList) { fLists.push_back(aHasList); };
    fVM->OnLessonChanged = [this](tSender) { ++fLessonChanges; };
    fVM->OnBackgroundChanged = [this](tSender) { ++fBackgrounds; };
    // The exercises' managers, as the exercise screen assigns them.
    fManagers = std::make_unique<kvExcTest::tManagerHost>(*Exercises().ExSharedRes());
    fKernel->AfterLogin();  // loads the program's language: the marker lines go in after it
    fLines = std::make_unique<tProgStrLines>(std::initializer_list<std::pair<int, const char*>>{
        {5256, "Begin"}, {5119, "Finish"}, {5112, "Next"}, {137, "Play"}, {4395, "ladder"}});
    for (int kind = 1; kind <= 14; ++kind)
      fLines->Set(4380 + kind, QStringLiteral("desc %1").arg(kind));
    fKernel->SetMode(Ord(excIntvalId), true, false);
    ASSERT_TRUE(fKernel->InCourseMode());
  }
  void TearDown() override
  {
    fVM.reset();
    fManagers.reset();
    fLadder.reset();
    fStaff.reset();
    fMngr.reset();
    fLines.reset();
    tKernelTest::TearDown();
  }

  void WriteCourse()
  {
    tFileCourse course;
    course.Header().InitNewCourse("Teacher");
    course.Header().fTitle = "Ear basics";
    for (int m = 0; m < 2; ++m)
      course.GetModuleList(excNone).AddModule(
          std::make_unique<tCourseModule>(m, excNone, QStringLiteral("Module %1").arg(m + 1)));
    auto add = [&](int aModule, tExerciseID aKind, const char* aTitle) {
      auto lesson = tCourseLesson::CreateForExercise(aKind);
      lesson->SetTitle(QString::fromLatin1(aTitle));
      lesson->SetQuestionsInLesson(1);
      lesson->SetModuleIndex(int16_t(aModule));
      if (aKind == excNone)
        lesson->SetOption(tLessonOption::loInstructionLesson, true);
      tCourseLesson* raw = lesson.get();
      course.AddLesson(std::move(lesson));
      return raw;
    };
    add(0, excNone, "Read first");
    add(0, excIntvalId, "Thirds");
    tCourseLesson* chords = add(0, excChordId, "Seven chords");
    auto* chordSetup = dynamic_cast<tChordExSetup*>(chords->ExSetup());
    EXPECT_NE(chordSetup, nullptr);
    if (chordSetup) {
      for (int id : std::vector<int>(chordSetup->CheckedIDlist().Values()))
        chordSetup->SetCheckedID(id, false);
      for (int id = 0; id < 7; ++id)
        chordSetup->SetCheckedID(id, true);
    }
    tCourseLesson* rhythm = add(1, excRhythmCorr, "Spot the change");
    rhythm->ExSetup()->Assign(*kvExcTest::CorrectionSetup(1));
    tCourseLesson* hidden = add(1, excIntvalId, "Sixths");
    hidden->SetOption(tLessonOption::loHideExamples, true);
    add(1, excNone, "Summary");
    const QString path = fRoot->FilePath(QStringLiteral("intro.tut"));
    EXPECT_TRUE(course.SaveToFile(path, tLessonVersion::lv71));
    Mode().SetUserAssignedCourse(path);
  }
  // The user's selection at the lesson; the introduction prepared for it.
  void Show(int aModule, int aLesson)
  {
    Mode().SetExSetupSourceCourse(tSetModuleAndLessonMode::smmSelect, excIntvalId, aModule, aLesson, true);
    fPlaying.clear();
    fLists.clear();
    fVM->PrepareToShow();
    ASSERT_NE(fVM->Lesson(), nullptr);
    ASSERT_EQ(Selected(), std::make_pair(aModule, aLesson));
  }
  std::pair<int, int> Selected()
  {
    int32_t m = -1;
    int32_t l = -1;
    User().GetSafeSelectedLesson(fKernel->ExerciseCourseStructure(), m, l);
    return {m, l};
  }
  std::set<int> SoundedTones() const
  {
    std::set<int> sounded;
    for (uint32_t word : fPlayer->System.SentTo("Synth"))
      if ((word & 0xF0) == 0x90 && ((word >> 16) & 0x7F) > 0)
        sounded.insert(int((word >> 8) & 0x7F));
    return sounded;
  }
  std::set<int> ExampleTones(int aVoice = -1) const { return ExampleTonesOf(*fVM, aVoice); }
  static std::set<int> ExampleTonesOf(const tVMLessonIntro& aVM, int aVoice = -1)
  {
    std::set<int> tones;
    tVoiceListQuestion* score = aVM.QuestionVoiceList();
    for (int v = 0; v < score->Count(); ++v) {
      if (aVoice >= 0 && v != aVoice)
        continue;
      tVoiceStaff* voice = score->Items(v);
      for (int i = 0; i < voice->Count(); ++i)
        if (!voice->Items(i)->IsRest())
          tones.insert(voice->Items(i)->GetTone());
    }
    return tones;
  }

  std::unique_ptr<tProgStrLines> fLines;
  std::unique_ptr<kvExcTest::tManagerHost> fManagers;
  std::unique_ptr<tMngrStandalone> fMngr;
  std::unique_ptr<tInstStaff> fStaff;
  std::unique_ptr<tInstToneLadder> fLadder;
  std::unique_ptr<tVMLessonIntro> fVM;
  std::vector<int> fPlaying;
  std::vector<bool> fLists;
  int fLessonChanges = 0;
  int fBackgrounds = 0;
  tWarnCatcher fWarnings;
};

}  // namespace kvLessonIntroTest
