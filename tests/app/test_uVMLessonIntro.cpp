// The lesson introduction's view model on the real kernel, exercises and player (fake MIDI port):
// texts per lesson kind, the examples and their playing, and Begin for exercise and instruction
// lessons.
#include "app/kvLessonIntroEnv.h"

#include "foundation/uOSCommon_Paths.h"
#include "setup/uExSetup.h"
#include "support/kvTempRoot.h"
#include "theory/uToneLibrary.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kvLessonIntroTest {

// Shows six lessons of one course in turn and checks what the view model offers for each: button
// text, examples, instruction or last lesson. None of them may start playback.
TEST_F(tLessonIntroTest, TextsAndExamplesPerLesson)
{
  // One expected row per lesson. Module and Lesson are zero-based. Description, List and
  // TwoButtons are checked only where Examples is true.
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
  // Lessons 1.1 and 2.3 are instruction lessons and read "Next" and "Finish"; 2.2 is an exercise
  // lesson without examples. Among those with examples, 1.2 and 1.3 show a list and 2.1 has two
  // play buttons.
  const std::vector<tCase> cases{
      {0, 0, "Next", false, "", false, false, true},       {0, 1, "Begin", true, "desc 2", true, false, false},
      {0, 2, "Begin", true, "desc 1", true, false, false}, {1, 0, "Begin", true, "desc 6", false, true, false},
      {1, 1, "Begin", false, "", false, false, false},     {1, 2, "Finish", false, "", false, false, true},
  };
  for (const tCase& c : cases) {
    // Failures are labelled one-based, so module 1, lesson 0 prints as "2.1".
    SCOPED_TRACE(QStringLiteral("%1.%2").arg(c.Module + 1).arg(c.Lesson + 1).toStdString());
    Show(c.Module, c.Lesson);
    EXPECT_EQ(fVM->GetBeginButtonText(), QString::fromLatin1(c.Begin));
    EXPECT_EQ(fVM->HasExamples(), c.Examples);
    EXPECT_EQ(fVM->IsInstructionLesson(), c.Instruction);
    // Only the last row, module 1 and lesson 2, is the course's last lesson.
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
  // Back on an interval lesson, the button reads the plain "Play". Showing the intro leaves the
  // selected exercise paused rather than started.
  Show(0, 1);
  EXPECT_EQ(fVM->GetPlayButtonText(), QStringLiteral("Play"));
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
  // Neither the message log nor the warnings may hold a report from tVMLessonIntro; on failure the
  // joined texts are printed.
  EXPECT_FALSE(MessagesContain(QStringLiteral("tVMLessonIntro."))) << Messages().join('\n').toStdString();
  EXPECT_FALSE(fWarnings.Contains(QStringLiteral("tVMLessonIntro."))) << fWarnings.Messages().join('\n').toStdString();
}

// First checks the static layout rule alone, then the staff of a real interval lesson and of a
// generated five-bar melody lesson.
TEST_F(tLessonIntroTest, StaffRowsAndBarNumbers)
{
  struct tCase
  {
    int Bars, Voices;
    bool Rhythm;
    int PerRow;
    bool Numbers;
  };
  // In the table, one to three bars of a single voice fit one per row, while three bars of two
  // voices take two per row. Bar numbers appear only for five bars with rhythm.
  for (const tCase& c : std::vector<tCase>{{1, 1, true, 1, false},
                                           {2, 2, true, 1, false},
                                           {3, 1, true, 1, false},
                                           {3, 2, true, 2, false},
                                           {5, 1, true, 2, true},
                                           {5, 1, false, 2, false},
                                           {8, 3, false, 2, false}}) {
    // Both outputs are seeded against most rows, so each call has to write them.
    int perRow = 0;
    bool numbers = true;
    tVMLessonIntro::StaffRowLayout(c.Bars, c.Voices, c.Rhythm, perRow, numbers);
    EXPECT_EQ(perRow, c.PerRow) << c.Bars << " bars, " << c.Voices << " voices";
    EXPECT_EQ(numbers, c.Numbers) << c.Bars << " bars, rhythm " << c.Rhythm;
  }
  // The interval example: one bar, no numbers on the real staff.
  Show(0, 1);
  EXPECT_FALSE(fStaff->ShowBarNumbers());

  // A melody lesson of five generated bars: numbered.
  tFileCourse course;
  // Builds a one-module course holding a single melody dictation lesson of five generated bars,
  // saved as a lv71 file under the temporary root.
  course.Header().InitNewCourse("Teacher");
  course.GetModuleList(excNone).AddModule(std::make_unique<tCourseModule>(0, excNone, QStringLiteral("Melodies")));
  auto lesson = tCourseLesson::CreateForExercise(excMelodyDict);
  lesson->SetModuleIndex(0);
  auto* setup = dynamic_cast<tMelodyExSetup*>(lesson->ExSetup());
  ASSERT_NE(setup, nullptr);
  setup->SetMelodySource(tMelodySource::msGeneratedPitchRhythm);
  setup->SetBarCount(5);
  course.AddLesson(std::move(lesson));
  const QString path = fRoot->FilePath(QStringLiteral("melody.tut"));
  ASSERT_TRUE(course.SaveToFile(path, tLessonVersion::lv71));
  // The saved file becomes the user's course and is loaded. The kernel is then switched to melody
  // dictation before PrepareToShow, so that Lesson() is the new lesson.
  Mode().SetUserAssignedCourse(path);
  ASSERT_TRUE(fKernel->ExerciseCourseLoadSelected());
  fKernel->SetMode(Ord(excMelodyDict), true, false);
  fVM->PrepareToShow();
  ASSERT_NE(fVM->Lesson(), nullptr);
  // On failure, prints the title of whichever lesson was selected instead.
  ASSERT_EQ(fVM->Lesson()->GetExerciseID(), excMelodyDict) << fVM->Lesson()->GetTitle().toStdString();
  EXPECT_TRUE(fVM->IsNewExampleButtonVisible());
  EXPECT_EQ(fVM->QuestionVoiceList()->BarCount(), 5);
  // The real staff numbers its bars exactly when the question's time signature has rhythm, which
  // generated pitch and rhythm gives.
  EXPECT_EQ(fVM->QuestionVoiceList()->TimeSignature().HasRhythm(), fStaff->ShowBarNumbers());
  EXPECT_TRUE(fStaff->ShowBarNumbers());
}

TEST_F(tLessonIntroTest, PlayingTwiceStopsAndTheBarsFollowThePlayer)
{
  Show(0, 1);
  // Empties the fake port's record, so only what this test plays is seen later.
  fPlayer->System.ClearSent();
  fVM->DoPlayClicked(1);
  EXPECT_EQ(fVM->PlayingButton(), 1);
  EXPECT_TRUE(gMidiPlayer->IsPlaying());
  // A second click on the playing button stops it.
  fVM->DoPlayClicked(1);
  EXPECT_EQ(fVM->PlayingButton(), 0);
  EXPECT_FALSE(gMidiPlayer->IsPlaying());
  // fPlaying records each change of the playing button; the last one reported is 0.
  EXPECT_EQ(fPlaying.back(), 0);

  // The player's notifications: the first beat of each bar counts, -2 ends.
  fVM->DoPlayClicked(1);
  // As the expectations show, the second argument carries the bar and the last the beat. Bar 0
  // beat 1 sets 0, beat 3 keeps it, and bar 1 beat 1 moves to 1.
  fVM->DoPlayerNotification(0, 0, 4, 1);
  EXPECT_EQ(fVM->BarPlaying(), 0);
  fVM->DoPlayerNotification(0, 0, 4, 3);
  EXPECT_EQ(fVM->BarPlaying(), 0);
  fVM->DoPlayerNotification(0, 1, 4, 1);
  EXPECT_EQ(fVM->BarPlaying(), 1);
  // The bar is passed on to the question's voice list as well.
  EXPECT_EQ(fVM->QuestionVoiceList()->BarPlaying(), 1);
  // The ending value resets both the playing button and the bar, to 0 and -1.
  fVM->DoPlayerNotification(0, 1, 4, -2);
  EXPECT_EQ(fVM->PlayingButton(), 0);
  EXPECT_EQ(fVM->BarPlaying(), -1);

  // The example played to its end sounds the example's tones and stops by itself.
  fPlayer->System.ClearSent();
  fVM->DoPlayClicked(1);
  EXPECT_EQ(fVM->PlayingButton(), 1);
  // Runs the fake player through its whole buffer, so the end arrives without notifications sent
  // by the test.
  fPlayer->RunAll();
  EXPECT_FALSE(ExampleTones().empty());
  // What reached the port equals the example's tones.
  EXPECT_EQ(SoundedTones(), ExampleTones());
  EXPECT_EQ(fVM->PlayingButton(), 0);
}

TEST_F(tLessonIntroTest, TheChordListShowsTheFirstSilentlyAndPlaysAClick)
{
  Show(0, 2);
  // fLists records each change of the list's visibility; showing 1.3 reports exactly one true.
  EXPECT_EQ(fLists, std::vector<bool>{true});
  QStringList names;
  fVM->GetExampleList(names);
  // Seven chord names, none of them empty.
  EXPECT_EQ(names.size(), 7);
  EXPECT_FALSE(names.contains(QString()));
  EXPECT_EQ(fVM->PlayingButton(), 0);
  EXPECT_FALSE(ExampleTones().empty());
  fPlayer->System.ClearSent();
  // Clicking an item plays it on the first button, and its tones are what sound.
  fVM->DoExampleItemClicked(3);
  EXPECT_EQ(fVM->PlayingButton(), 1);
  fPlayer->RunAll();
  EXPECT_EQ(SoundedTones(), ExampleTones());
  // Leaving the list for a lesson without one reports it once.
  Show(1, 0);
  // Moving to 2.1 reports the list hidden once. A click on an item there is then refused with a
  // warning naming the flag.
  EXPECT_EQ(fLists, std::vector<bool>{false});
  fVM->DoExampleItemClicked(0);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("tVMLessonIntro.DoExampleItemClicked: fHasListOfExamples=false")));
}

// The chord names of the list read as the user reads them: a written "#" or flat is its sign.
TEST_F(tLessonIntroTest, TheChordListReadsWithSharpAndFlatSigns)
{
  Show(0, 2);
  auto* setup = dynamic_cast<tChordExSetup*>(fVM->Lesson()->ExSetup());
  ASSERT_NE(setup, nullptr);
  tToneDefinitionList* list = setup->GetToneDefinitionList();
  ASSERT_NE(list, nullptr);
  // The checked IDs are copied into a vector first, so unchecking does not alter the sequence
  // being iterated.
  for (int id : std::vector<int>(setup->CheckedIDlist().Values()))
    setup->SetCheckedID(id, false);
  // The built-in chords named with a sharp or a flat (such as "Dominant 7th #5").
  int sharps = 0;
  int flats = 0;
  for (int id = 0; id < list->PredefinedCount(); ++id) {
    const QString name = list->GetDefinedByIDStatic(id).Name;
    // "{b}" is the flat as written in the names, matched case-insensitively. A name with both
    // signs counts as a sharp.
    if (name.contains(u'#') || name.contains(QStringLiteral("{b}"), Qt::CaseInsensitive)) {
      setup->SetCheckedID(id, true);
      (name.contains(u'#') ? sharps : flats) += 1;
    }
  }
  ASSERT_GT(sharps, 0);
  ASSERT_GT(flats, 0);
  QStringList names;
  fVM->GetExampleList(names);
  // The list holds exactly the chords checked here, since all others were unchecked above.
  ASSERT_EQ(names.size(), sharps + flats);
  // U+266F and U+266D are the sharp and flat signs.
  EXPECT_TRUE(names.contains(QStringLiteral("Dominant 7th \u266F5"))) << names.join(" | ").toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Dominant 7th \u266D5"))) << names.join(" | ").toStdString();
  for (const QString& name : names)
    EXPECT_FALSE(name.contains(u'#') || name.contains(u'{')) << name.toStdString();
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
        // Counts note-ons only: status nibble 0x90 with a non-zero velocity in the third byte. A
        // velocity of 0 would act as a note-off.
        if (event.DataType == tDataTypes::dtMidi && (event.Data & 0xF0) == 0x90 && ((event.Data >> 16) & 0x7F) > 0)
          ++noteOns;
      }
    // Button n plays voice n - 1, and its non-rest notes must match the note-ons in the buffer.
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
  // On the last lesson, Begin returns false and the selection stays at 2.3.
  EXPECT_FALSE(fVM->DoBeginClicked());
  EXPECT_EQ(Selected(), std::make_pair(1, 2));
  // Another: the next lesson in place, and the user saved.
  Show(0, 0);
  const int changes = fLessonChanges;
  // Snapshots the users folder as name plus base64 contents, sorted by name, so any added, removed
  // or changed file shows as a difference.
  auto userFiles = [] {
    QStringList contents;
    QDir folder(gPath.UsersFolder());
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name))
      contents << file.fileName() + QString::fromLatin1(ReadFileBytes(file.filePath()).toBase64());
    return contents;
  };
  const QStringList before = userFiles();
  // An instruction lesson's Begin also returns false, yet it moves to lesson 1.2 and saves the
  // user.
  EXPECT_FALSE(fVM->DoBeginClicked());
  EXPECT_EQ(Selected(), std::make_pair(0, 1));
  EXPECT_NE(userFiles(), before);
  EXPECT_GT(fLessonChanges, changes);
  // The next lesson is the interval exercise lesson with examples.
  EXPECT_EQ(fVM->Lesson()->GetExerciseID(), excIntvalId);
  EXPECT_TRUE(fVM->HasExamples());
}

TEST_F(tLessonIntroTest, BeginOnAnExerciseLessonStartsItUnlessTheWizardTakesOver)
{
  Show(0, 1);
  // A no-op handler, so Begin opens no real wizard.
  fKernel->fOnShowMicWizard = [](tSender, bool, bool, tMicWizardConfigMode) {};
  // Begin returns true, and the interval exercise runs with its setup taken from the course.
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
  // Turning on lsWave makes Begin call the wizard once in lesson-intro mode, leaving the exercise
  // paused.
  Exercises().Selected()->ControlSettings().SetChecked(tControlledSetting::lsWave, true);
  EXPECT_TRUE(fVM->DoBeginClicked());
  EXPECT_EQ(wizards, 1);
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
}

}  // namespace kvLessonIntroTest
