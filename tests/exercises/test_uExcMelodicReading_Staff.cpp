// Melody reading end to end on the real staff: the seeded question of the exercise, shown by a
// staff registered with the exercise's pitch manager and recalculated as the exercise's GUI
// state asks, is painted as a reviewed render with one note head per note.

#include "../glyphs/kvRecordingTruetype.h"
#include "exercises/kvExcRealTimeEnv.h"
#include "exercises/uExcMelodicReading.h"

#include "engine/uExcBaseGuiState.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "support/kvImageCompare.h"

#include <gtest/gtest.h>

namespace {

using namespace kvExcTest;
using enum tExerciseID;
using enum tControlledSetting;

class tMelodicReadingStaffTest : public tRealTimeExcTest
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override
  {
    tRealTimeExcTest::SetUp();
    SetScreenScale(1.0);
  }
};

TEST_F(tMelodicReadingStaffTest, TheSeededQuestionIsPaintedWithOneHeadPerNote)
{
  auto setup = MelodySetup(excMelodyRead);
  auto exercise = tExcBase::Create<tExcMelodicReading>();
  tInstStaff staff;
  auto recorder = std::make_unique<tRecordingClassic>();
  tRecordingClassic* glyphs = recorder.get();
  staff.ReplaceTTF(std::move(recorder));
  // The exercise screen's part: staff requests of the GUI state reach the staff.
  int recalculations = 0;
  exercise->GUIState().SetOnPropertyChanged([&](tExcGuiProperties*, tExcGuiProperty aProperty) {
    if (aProperty == tExcGuiProperty::egpStaffRecalculateAll) {
      ++recalculations;
      staff.SetRecalculate(tCalcNeeded::cnAll, true, "test");
    } else if (aProperty == tExcGuiProperty::egpStaffAutoZoom2rows)
      staff.AutoZoom2rows();
  });
  Start(*exercise, setup.get());
  ASSERT_EQ(exercise->InstrumentManager(), fPitch.get());
  staff.SetInstrumentManager(fPitch.get());
  exercise->ControlSettings().SetChecked(lsWave, false);
  exercise->NewQuestion();
  exercise->GUIState().NotifyGUI(tExcGuiProperty::egpStaffRecalculateAll);
  EXPECT_EQ(recalculations, 1);
  EXPECT_EQ(staff.CalcNeeded(), tCalcNeeded::cnAll);

  tVoiceStaff* question = exercise->VoiceList()->QuestionVoiceSelected();
  ASSERT_NE(question, nullptr);
  ASSERT_EQ(staff.GetVoices(), exercise->VoiceList());
  staff.SetBounds(0, 0, 500, 200);
  staff.PaintToOffscreenBmp(QRectF(0, 0, 500, 200));
  EXPECT_EQ(staff.CalcNeeded(), tCalcNeeded::cnNone);

  // One head glyph (black 207, half 250, whole 119) per sounding note of the visible voices.
  int notes = 0;
  for (tVoiceStaff* voice : exercise->VoiceList()->VisibleItems())
    for (const tNote* note : *voice)
      notes += note->IsRest() || voice->HideNotes() ? 0 : 1;
  int heads = 0;
  for (const auto& glyph : glyphs->Glyphs)
    heads += glyph.Code == 207 || glyph.Code == 250 || glyph.Code == 119 ? 1 : 0;
  EXPECT_EQ(notes, question->Count());
  EXPECT_EQ(heads, notes);
  // Each head at its note's place.
  int matched = 0;
  for (const tNote* note : *question)
    for (const auto& glyph : glyphs->Glyphs)
      if (glyph.Code == 207 && std::abs(glyphs->Reference(glyph).x() - note->XPos()) < 0.5 &&
          std::abs(glyphs->Reference(glyph).y() - note->YPos()) < 0.5)
        ++matched;
  EXPECT_EQ(matched, question->Count());
  EXPECT_TRUE(MatchesGolden(staff.OffscreenBitmap(),
                            QStringLiteral(KV_TEST_DATA_DIR "/notation/melodic_reading_question.png")));
  staff.SetInstrumentManager(nullptr);
}

}  // namespace
