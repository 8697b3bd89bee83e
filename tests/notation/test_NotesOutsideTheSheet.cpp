// A note whose bar the sheet does not hold (a judged pitch-only answer's notes took the bars of the
// question's notes they matched, beyond the bars laid out) has no place on the staff: it is not
// drawn at the score's left edge, over the clef, with its ledger lines and evaluation mark.
#include "controls/uCtrlBase.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

namespace kvNotesOutsideTheSheet {

using enum tNoteValue;

TEST(tNotesOutsideTheSheetTest, ANoteOfABarTheSheetDoesNotHoldIsNotDrawn)
{
  ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR)));
  tVoiceListStaff score(true, 0);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  score.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, true);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = kvScoreTest::AddVoice(score, tVoiceRole::vrAnswer, 0);
  voice->BeginUpdate();
  for (const int tone : {72, 74, 76})
    kvScoreTest::Append(*voice, tone, nvWhole)->SetEvaluation(tNoteEvaluation::neCorrect);
  voice->EndUpdate();
  tMngrStandalone manager;
  manager.SetVoiceList(&score);
  tInstStaff staff;
  staff.SetInstrumentManager(&manager);
  staff.SetZoom(100);
  staff.SetBounds(0, 0, 900, 300);
  staff.SetCalcNeeded(tCalcNeeded::cnAll);
  staff.PaintStaff(QRectF());
  const int bars = score.SheetParams().Bars().Count();
  ASSERT_GE(bars, 3);
  // The last note is moved to a bar past the sheet's, low under the stave, and left unplaced.
  tNote* moved = voice->Items(2);
  moved->SetBarNum(bars + 1);
  moved->SetXPos(0);
  moved->SetYPos(moved->YPos() + 6 * score.SheetParams().Staves()[0]->LineHeight());
  const tPlacementLog log = staff.RecordPlacements();
  int heads = 0;
  int marks = 0;
  for (const tPlacedItem& item : log.Items) {
    heads += item.Kind == tPlacedKind::pkHead ? 1 : 0;
    marks += item.Kind == tPlacedKind::pkEvaluationMark ? 1 : 0;
    if (item.Kind == tPlacedKind::pkHead || item.Kind == tPlacedKind::pkLedgerLine ||
        item.Kind == tPlacedKind::pkEvaluationMark)
      EXPECT_GT(item.Box.left(), 3 * log.LineHeight) << PlacedKindName(item.Kind).toStdString() << " at the left edge";
  }
  EXPECT_EQ(heads, 2);
  EXPECT_EQ(marks, 2);
  staff.SetInstrumentManager(nullptr);
  manager.SetVoiceList(nullptr);
}

}  // namespace kvNotesOutsideTheSheet
