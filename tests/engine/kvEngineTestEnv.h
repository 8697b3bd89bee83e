#pragma once
// Shared helpers of the engine tests: the program tone library for the lifetime of a test, a
// question score with one stave and one question voice, and chord setups with chosen items.

#include "foundation/uRandom.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"
#include "theory/uToneLibrary.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

class tToneLibraryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gToneLibrary = std::make_unique<tToneLibrary>();
    gToneLibrary->ChordInversions()->UpdateNames();
    OSSetRandSeed(1);
    SetScreenScale(1.0);
  }
  void TearDown() override { gToneLibrary.reset(); }
};

namespace kvEngineTest {

// A question score (with multiple choice) on one treble stave and its question voice.
struct tQuestionScore
{
  tQuestionScore() : List(std::make_unique<tVoiceListQuestion>(true))
  {
    List->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    Voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    List->Add(Voice);
    Voice->SetVisible(true);
  }
  std::unique_ptr<tVoiceListQuestion> List;
  tVoiceStaff* Voice = nullptr;
};

// A chord setup of the exercise with exactly these items checked and these play methods on.
inline std::unique_ptr<tChordExSetup> ChordSetup(tExerciseID aExercise, std::initializer_list<int> aIDs,
                                                 std::initializer_list<tPlayMethodFileV6> aMethods)
{
  auto setup = tChordExSetup::Create(aExercise);
  for (int id : std::vector<int>(setup->CheckedIDlist().Values()))
    setup->SetCheckedID(id, false);
  for (int id : aIDs)
    setup->SetCheckedID(id, true);
  setup->SetPlayMethodSet({});
  for (tPlayMethodFileV6 method : aMethods)
    setup->SetPlayMethod(method, true);
  return setup;
}

// Allows exactly the key signatures given (others off, fixed keys).
inline void AllowKeys(tPitchExSetup& aSetup, std::initializer_list<int> aKeys)
{
  aSetup.SetRootNKey(tRootNKeyFileV7::rnkSpecificKey);
  for (int k = -7; k <= 7; ++k)
    aSetup.SetKeySignatureSetting(k, false);
  for (int k : aKeys)
    aSetup.SetKeySignatureSetting(k, true);
}

}  // namespace kvEngineTest
