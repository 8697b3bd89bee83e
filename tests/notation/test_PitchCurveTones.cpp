// The sung pitch's trace on the staff: each sung tone is a line along its height; a change to the
// next tone (sung on without a breath) or a stray reading between two tones is no line across the
// staff over the notes.
#include "controls/uCtrlBase.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uNote_RealTime.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvPitchCurveTones {

using enum tNoteValue;

class tPitchCurveTonesTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void TearDown() override
  {
    fStaff.SetInstrumentManager(nullptr);
    fMngr.SetVoiceList(nullptr);
  }

  tVoiceListStaff fScore{true, 0};
  tMngrStandalone fMngr;
  tInstStaff fStaff;
};

// Four quarters C5 G4 C5 E5 sung on one breath (the trigger stays open), each tone held for its
// beat; in the third a single reading an octave low. Every piece of the trace drawn is flat: none
// reaches over a staff step up or down.
TEST_F(tPitchCurveTonesTest, TheTraceDoesNotJoinSeparateTonesAcrossTheStaff)
{
  fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowTimeSignatures})
    fScore.SheetParams().SetOption(option, true);
  fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* question = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
  const int tones[] = {72, 67, 72, 76};
  question->BeginUpdate();
  for (const int tone : tones)
    kvScoreTest::Append(*question, tone, nvQuarter);
  question->EndUpdate();
  constexpr int cTempo = 60;  // a quarter a second
  question->UpdatedPlayedPosition(cTempo);
  auto* pitches = static_cast<tVoiceItemPitchList*>(
      fScore.GenericItemList().AddRelatedItemType(question, tVoiceGenericItemType::vgtPitchList));
  ASSERT_NE(pitches, nullptr);
  pitches->SetRecordedTempo(cTempo);
  pitches->SetOctaveIndependent(false);
  constexpr int cStep = 25;
  for (int t = 100; t < 4000; t += cStep) {
    tPitchData data;
    data.Timestamp = t;
    data.Tone = tones[t / 1000];
    if (t == 2500)
      data.Tone -= 12;
    data.Frequency = 440;
    data.TriggerIsOpen = true;
    data.Audio = {0.1f, 0.2f};
    pitches->ListOfPitch().Add(std::make_unique<tPitchItem>(data, cStep));
  }
  pitches->ProcessNewPitches(0, nullptr);

  fMngr.SetVoiceList(&fScore);
  fStaff.SetInstrumentManager(&fMngr);
  fStaff.SetShowPitchCurve(true);
  for (const int zoom : {60, 100, 160}) {
    SCOPED_TRACE(zoom);
    fStaff.SetZoom(zoom);
    fStaff.SetBounds(0, 0, 900, 300);
    fStaff.SetCalcNeeded(tCalcNeeded::cnAll);
    fStaff.PaintStaff(QRectF());
    const tPlacementLog log = fStaff.RecordPlacements();
    int pieces = 0;
    for (const tPlacedItem& item : log.Items)
      if (item.Kind == tPlacedKind::pkPitchCurve) {
        ++pieces;
        EXPECT_LT(item.Box.height(), 0.5 * log.LineHeight + 0.2 * log.LineHeight + 1)
            << "a piece of the trace from " << item.Box.top() << " to " << item.Box.bottom();
      }
    EXPECT_GT(pieces, 4 * 20) << "the tones' traces are not drawn";
  }
}

}  // namespace kvPitchCurveTones
