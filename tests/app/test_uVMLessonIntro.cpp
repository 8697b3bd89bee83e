// The lesson introduction's view model on the real kernel, exercises and player (fake MIDI port):
// texts per lesson kind, the examples and their playing, and Begin for exercise and instruction
// lessons.
#include "app/uVMLessonIntro.h"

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
    fLines = std::make_unique<tProgStrLines>(std::initializer_list<std::pair<int, const char*>>{
        {5256, "Begin"}, {5119, "Finish"}, {5112, "Next"}, {137, "Play"}, {4395, "ladder"}});
    for (int kind = 1; kind <= 14; ++kind)
      fLines->Set(4380 + kind, QStringLiteral("desc %1").arg(kind));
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
    fKernel->AfterLogin();
    fKernel->SetMode(Ord(excIntvalId), true, false);
    ASSERT_TRUE(fKernel->InCourseMode());
  }
  void TearDown() override
  {
    fVM.reset();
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
  std::set<int> ExampleTones(int aVoice = -1) const
  {
    std::set<int> tones;
    tVoiceListQuestion* score = fVM->QuestionVoiceList();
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

TEST_F(tLessonIntroTest, TextsAndExamplesPerLesson)
{
  struct tCase
  {
    int Module, Lesson;
    const char* Begin;
    bool Examples;
    const char* Description;
    bool List;
    bool TwoButtons;
    bool Instruction;
  };
  const std::vector<tCase> cases{
      {0, 0, "Next", false, "", false, false, true},       {0, 1, "Begin", true, "desc 2", true, false, false},
      {0, 2, "Begin", true, "desc 1", true, false, false}, {1, 0, "Begin", true, "desc 6", false, true, false},
      {1, 1, "Begin", false, "", false, false, false},     {1, 2, "Finish", false, "", false, false, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1.%2").arg(c.Module + 1).arg(c.Lesson + 1).toStdString());
    Show(c.Module, c.Lesson);
    EXPECT_EQ(fVM->GetBeginButtonText(), QString::fromLatin1(c.Begin));
    EXPECT_EQ(fVM->HasExamples(), c.Examples);
    EXPECT_EQ(fVM->IsInstructionLesson(), c.Instruction);
    EXPECT_EQ(fVM->IsLastLesson(), c.Module == 1 && c.Lesson == 2);
    if (c.Examples) {
      EXPECT_EQ(fVM->GetExampleDescription(), QString::fromLatin1(c.Description));
      EXPECT_EQ(fVM->HasListOfExamples(), c.List);
      EXPECT_EQ(fVM->Has2PlayButtons(), c.TwoButtons);
      EXPECT_EQ(fVM->ExamplesInstrument(), tInstrumentType::instStaff);
      EXPECT_GT(fVM->QuestionVoiceList()->Count(), 0);
    }
    // Nothing plays after showing; the selected exercise waits.
    EXPECT_EQ(fVM->PlayingButton(), 0);
    EXPECT_FALSE(gMidiPlayer->IsPlaying());
  }
  EXPECT_EQ(fBackgrounds, 1);  // one course
  // Rhythm error detection: the play buttons are the exercise's control buttons 2 and 1.
  Show(1, 0);
  tExcBase* rhythm = Exercises().Items(excRhythmCorr);
  EXPECT_EQ(fVM->GetPlayButtonText(), rhythm->GUIState().CtrlBtnSettings().ButtonSettings[2].Caption);
  EXPECT_EQ(fVM->GetPlayButton2Text(), rhythm->GUIState().CtrlBtnSettings().ButtonSettings[1].Caption);
  Show(0, 1);
  EXPECT_EQ(fVM->GetPlayButtonText(), QStringLiteral("Play"));
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
  EXPECT_FALSE(MessagesContain(QStringLiteral("tVMLessonIntro."))) << Messages().join('\n').toStdString();
  EXPECT_FALSE(fWarnings.Contains(QStringLiteral("tVMLessonIntro."))) << fWarnings.Messages().join('\n').toStdString();
}

TEST_F(tLessonIntroTest, StaffRowsAndBarNumbers)
{
  struct tCase
  {
    int Bars, Voices;
    bool Rhythm;
    int PerRow;
    bool Numbers;
  };
  for (const tCase& c : std::vector<tCase>{{1, 1, true, 1, false},
                                           {2, 2, true, 1, false},
                                           {3, 1, true, 1, false},
                                           {3, 2, true, 2, false},
                                           {5, 1, true, 2, true},
                                           {5, 1, false, 2, false},
                                           {8, 3, false, 2, false}}) {
    int perRow = 0;
    bool numbers = true;
    tVMLessonIntro::StaffRowLayout(c.Bars, c.Voices, c.Rhythm, perRow, numbers);
    EXPECT_EQ(perRow, c.PerRow) << c.Bars << " bars, " << c.Voices << " voices";
    EXPECT_EQ(numbers, c.Numbers) << c.Bars << " bars, rhythm " << c.Rhythm;
  }
  // The interval example: one bar, no numbers on the real staff.
  Show(0, 1);
  EXPECT_FALSE(fStaff->ShowBarNumbers());
}

TEST_F(tLessonIntroTest, PlayingTwiceStopsAndTheBarsFollowThePlayer)
{
  Show(0, 1);
  fPlayer->System.ClearSent();
  fVM->DoPlayClicked(1);
  EXPECT_EQ(fVM->PlayingButton(), 1);
  EXPECT_TRUE(gMidiPlayer->IsPlaying());
  fVM->DoPlayClicked(1);
  EXPECT_EQ(fVM->PlayingButton(), 0);
  EXPECT_FALSE(gMidiPlayer->IsPlaying());
  EXPECT_EQ(fPlaying.back(), 0);

  // The player's notifications: the first beat of each bar counts, -2 ends.
  fVM->DoPlayClicked(1);
  fVM->DoPlayerNotification(0, 0, 4, 1);
  EXPECT_EQ(fVM->BarPlaying(), 0);
  fVM->DoPlayerNotification(0, 0, 4, 3);
  EXPECT_EQ(fVM->BarPlaying(), 0);
  fVM->DoPlayerNotification(0, 1, 4, 1);
  EXPECT_EQ(fVM->BarPlaying(), 1);
  EXPECT_EQ(fVM->QuestionVoiceList()->BarPlaying(), 1);
  fVM->DoPlayerNotification(0, 1, 4, -2);
  EXPECT_EQ(fVM->PlayingButton(), 0);
  EXPECT_EQ(fVM->BarPlaying(), -1);

  // The example played to its end sounds the example's tones and stops by itself.
  fPlayer->System.ClearSent();
  fVM->DoPlayClicked(1);
  EXPECT_EQ(fVM->PlayingButton(), 1);
  fPlayer->RunAll();
  EXPECT_FALSE(ExampleTones().empty());
  EXPECT_EQ(SoundedTones(), ExampleTones());
  EXPECT_EQ(fVM->PlayingButton(), 0);
}

TEST_F(tLessonIntroTest, TheChordListShowsTheFirstSilentlyAndPlaysAClick)
{
  Show(0, 2);
  EXPECT_EQ(fLists, std::vector<bool>{true});
  QStringList names;
  fVM->GetExampleList(names);
  EXPECT_EQ(names.size(), 7);
  EXPECT_FALSE(names.contains(QString()));
  EXPECT_EQ(fVM->PlayingButton(), 0);
  EXPECT_FALSE(ExampleTones().empty());
  fPlayer->System.ClearSent();
  fVM->DoExampleItemClicked(3);
  EXPECT_EQ(fVM->PlayingButton(), 1);
  fPlayer->RunAll();
  EXPECT_EQ(SoundedTones(), ExampleTones());
  // Leaving the list for a lesson without one reports it once.
  Show(1, 0);
  EXPECT_EQ(fLists, std::vector<bool>{false});
  fVM->DoExampleItemClicked(0);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tVMLessonIntro.DoExampleItemClicked: fHasListOfExamples=false")));
}

TEST_F(tLessonIntroTest, RhythmErrorDetectionPlaysEachVersionOnItsButton)
{
  Show(1, 0);
  ASSERT_TRUE(fVM->Has2PlayButtons());
  ASSERT_GE(fVM->QuestionVoiceList()->Count(), 2);
  // A new example waits for a button.
  fVM->NewExample(true);
  EXPECT_EQ(fVM->PlayingButton(), 0);
  for (int button : {1, 2}) {
    SCOPED_TRACE(button);
    fPlayer->System.ClearSent();
    fVM->DoPlayClicked(button);
    EXPECT_EQ(fVM->PlayingButton(), button);
    // Only the voice of this button is in the player's buffer.
    int noteOns = 0;
    tBufferPlayer* buffer = gMidiPlayer->BufferPlayer();
    for (int t = 0; t < buffer->TrackCount(); ++t)
      for (int e = 0; e < buffer->Track(t)->Count(); ++e) {
        const tPlayBufferEvent& event = buffer->Track(t)->Event(e);
        if (event.DataType == tDataTypes::dtMidi && (event.Data & 0xF0) == 0x90 && ((event.Data >> 16) & 0x7F) > 0)
          ++noteOns;
      }
    tVoiceStaff* voice = fVM->QuestionVoiceList()->Items(button - 1);
    int notes = 0;
    for (int i = 0; i < voice->Count(); ++i)
      notes += voice->Items(i)->IsRest() ? 0 : 1;
    EXPECT_EQ(noteOns, notes);
    fVM->DoPlayClicked(button);
    EXPECT_EQ(fVM->PlayingButton(), 0);
  }
}

TEST_F(tLessonIntroTest, BeginOnInstructionLessons)
{
  // The last one: false, nothing changes.
  Show(1, 2);
  EXPECT_FALSE(fVM->DoBeginClicked());
  EXPECT_EQ(Selected(), std::make_pair(1, 2));
  // Another: the next lesson in place.
  Show(0, 0);
  const int changes = fLessonChanges;
  EXPECT_FALSE(fVM->DoBeginClicked());
  EXPECT_EQ(Selected(), std::make_pair(0, 1));
  EXPECT_GT(fLessonChanges, changes);
  EXPECT_EQ(fVM->Lesson()->GetExerciseID(), excIntvalId);
  EXPECT_TRUE(fVM->HasExamples());
}

TEST_F(tLessonIntroTest, BeginOnAnExerciseLessonStartsItUnlessTheWizardTakesOver)
{
  Show(0, 1);
  fKernel->fOnShowMicWizard = [](tSender, bool, bool, tMicWizardConfigMode) {};
  EXPECT_TRUE(fVM->DoBeginClicked());
  EXPECT_EQ(Exercises().Selected()->ExerciseID(), excIntvalId);
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedActive);
  EXPECT_EQ(Mode().ExSetupSource(), tExSetupSource::ceCourse);

  // With the microphone on, the wizard shows first and the exercise waits.
  int wizards = 0;
  fKernel->fOnShowMicWizard = [&](tSender, bool, bool, tMicWizardConfigMode aMode) {
    ++wizards;
    EXPECT_EQ(aMode, tMicWizardConfigMode::mcmLessonIntro);
  };
  Show(0, 1);
  Exercises().Selected()->ControlSettings().SetChecked(tControlledSetting::lsWave, true);
  EXPECT_TRUE(fVM->DoBeginClicked());
  EXPECT_EQ(wizards, 1);
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
}

}  // namespace kvLessonIntroTest
