// The setup screen's way into the tone-library window: the tone-library button only in a chord
// setup, Edit without a marked row, and a user adding a score question on a melody preset
// (choose by a title fragment, Next, OK) or cancelling the choice.
#include "screens/kvExSetupMainEnv.h"
#include "screens/kvToneEditFixtures.h"

#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Database.h"
#include "screens/editors/foToneLibrary.h"
#include "screens/editors/frToneLibScoreEdit.h"
#include "screens/editors/frToneLibScoreRefEdit.h"
#include "screens/editors/frToneLibraryChordEdit.h"
#include "screens/editors/frToneLibChordProgEdit.h"
#include "screens/editors/frToneLibraryScores.h"
#include "setup/uExSetup.h"

#include <QLineEdit>
#include <QTabBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using kvScreensTest::tExSetupMainTest;

class tSetupToneLibraryTest : public tExSetupMainTest
{
protected:
  void TearDown() override
  {
    tToneLibraryForm::FreeInstance();
    tToneLibraryScoresFrame::FreeInstance();
    tToneLibScoreRefEditFrame::FreeInstance();
    tToneLibScoreEditFrame::FreeInstance();
    tToneLibChordEditFrame::FreeInstance();
    tToneLibChordProgEditFrame::FreeInstance();
    if (KorKernel && KorKernel->ScoreLibrary())
      KorKernel->ScoreLibrary()->Close(false);
    tExSetupMainTest::TearDown();
  }
  // The kernel's score library in a private folder with two scores, closed again.
  void FillKernelLibrary()
  {
    ASSERT_TRUE(fDir.isValid());
    tSQLiteScoreLib* library = KorKernel->ScoreLibrary();
    library->SetPath(fDir.filePath(QStringLiteral("scores.db")));
    ASSERT_TRUE(library->Open(false));
    for (const char* title : {"Morning", "Evening"}) {
      auto score = kvToneEditTest::MakeScore(2, {{}});
      score->SetTitle(QString::fromUtf8(title));
      EXPECT_TRUE(library->WriteScore(score.release(), true));
    }
    library->Close(true);
  }
  QTemporaryDir fDir;
};

TEST_F(tSetupToneLibraryTest, ToneLibraryButtonOnlyInAChordSetupAndEditNeedsAMarkedRow)
{
  tExSetupMainFrame& frame = ShowCustom(tExerciseID::excMelodyDict);
  EXPECT_THROW(frame.Button_ToneLibraryClick(), eAssertionFailed);
  frame.SetSelectedItem(nullptr);
  frame.Button_QuestionEditClick();
  EXPECT_EQ(tToneLibraryForm::Instance(), nullptr);
}

TEST_F(tSetupToneLibraryTest, ToneLibraryButtonShowsTheChordListAndTheListsReset)
{
  tExSetupMainFrame& frame = ShowCustom(tExerciseID::excChordId);
  tToneDefinitionList* list = frame.VMExSetupMain().VMExSetupChord().ToneDefinitionList();
  ASSERT_NE(list, nullptr);
  QTimer::singleShot(0, [list] {
    tToneLibraryForm* form = tToneLibraryForm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->CurrentToneDefinitionList(), list);
    // Without the type tabs: the window is closed with its close box.
    EXPECT_FALSE(form->TabControl_DefType->isVisible());
    form->close();
  });
  frame.Button_ToneLibraryClick();
  EXPECT_FALSE(tToneLibraryForm::Instance()->isVisible());
  EXPECT_EQ(tToneLibraryForm::Instance()->CurrentToneDefinitionList(), nullptr);
}

TEST_F(tSetupToneLibraryTest, AUserAddsAScoreQuestionOnAMelodyPreset)
{
  FillKernelLibrary();
  tExSetupMainFrame& frame = ShowCustom(tExerciseID::excMelodyDict);
  auto* scoreVM = dynamic_cast<tVMExSetupScoreLib*>(frame.VMExSetupMain().ActiveVMExSetup());
  ASSERT_NE(scoreVM, nullptr);
  tScoreLibExSetup* setup = scoreVM->ExSetupScoreLib();
  setup->SetMelodySource(tMelodySource::msScoreLibrary);
  const int before = setup->ScoreReferenceList().Count();
  int changes = 0;
  frame.ActiveFrameCtrl()->fOnExSetupChangedNotify = [&](tSender, tExSetupBase*) { ++changes; };

  QTimer::singleShot(0, [] {
    tToneLibraryForm* form = tToneLibraryForm::Instance();
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(tToneLibraryScoresFrame::Instance()->Edit_FilterTitle, "morn");
    ASSERT_TRUE(form->Button_Next->isEnabled());
    form->Button_Next->click();
    form->Button_Ok->click();
  });
  frame.Button_QuestionAddClick();
  ASSERT_EQ(setup->ScoreReferenceList().Count(), before + 1);
  tLessonScoreReference* added = setup->ScoreReferenceList().Items(before);
  ASSERT_NE(added->GetScore(), nullptr);
  EXPECT_EQ(added->GetScore()->Title(), "Morning");
  // The preset's own copy, not the library's score.
  EXPECT_FALSE(KorKernel->ScoreLibrary()->ScoreList().Contains(added->GetScore()));
  EXPECT_GE(changes, 1);
  EXPECT_FALSE(KorKernel->ScoreLibrary()->IsOpened());

  // Adding again and cancelling adds nothing and closes the library too.
  QTimer::singleShot(0, [] { tToneLibraryForm::Instance()->Button_Cancel->click(); });
  frame.Button_QuestionAddClick();
  EXPECT_EQ(setup->ScoreReferenceList().Count(), before + 1);
  EXPECT_FALSE(KorKernel->ScoreLibrary()->IsOpened());
}

}  // namespace
