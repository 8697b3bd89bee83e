// The chord symbols of a progression (chips under the chords of one voice) stand on one line in
// their row, whatever each chord's lowest tone: at every zoom step and both screen scales they
// share one top, and none meets a head, a ledger line, a stave line or another chip.
#include "controls/uCtrlBase.h"
#include "notation/kvTestStaff.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "notation/uStaffRules.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uLabels.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvChordChipsLine {

using enum tNoteValue;

class tChordChipsLineTest : public tStaffOnManagerTest
{
protected:
  tVoiceListStaff fScore{true, 0};
};

// On a grand staff, a chord reaching down to a ledger line under the treble stave (its chip has
// no room between the staves there) beside chords high in the stave (whose chips would fit between
// them): the chips of the row share one top, in whatever order the chords come.
TEST_F(tChordChipsLineTest, TheChipsOfAProgressionShareOneTop)
{
  struct tChord
  {
    std::vector<int> Tones;
    const char* Symbol;
  };
  const std::vector<std::vector<tChord>> progressions = {
      {{{62, 67, 71}, "V"}, {{67, 71, 74}, "I"}},
      {{{72, 76, 79}, "I"}, {{65, 69, 74}, "IV"}, {{62, 67, 71}, "V"}, {{72, 76, 79}, "I"}},
  };
  for (size_t p = 0; p < progressions.size(); ++p) {
    SCOPED_TRACE(testing::Message() << "progression " << p);
    fScore.Clear();
    fScore.SheetParams().Staves().Clear();
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowKeySignatures})
      fScore.SheetParams().SetOption(option, true);
    fScore.SheetParams().Staves().AddGrandStaff();
    tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
    voice->SetStaffBlockChords(true);
    voice->BeginUpdate();
    for (const tChord& chord : progressions[p]) {
      for (size_t i = 0; i < chord.Tones.size(); ++i) {
        auto* note = new tNote(chord.Tones[i], 0, 0, tNoteEvaluation::neNotEvaluated);
        note->SetRhythmProperties(nvWhole, tNoteType::ntNormal, false);
        note->SetLastInBlockChord(i + 1 == chord.Tones.size());
        voice->AddMonophonicNote(note);
        if (i == 0)
          note->SetNoteLabel(QString::fromLatin1(chord.Symbol), tLabelStyle::lsChord, tVerticalAlignment::vaBottom,
                             tHorizontalAlignment::haCenter);
      }
    }
    voice->EndUpdate();
    fMngr.SetVoiceList(&fScore);
    fStaff.SetInstrumentManager(&fMngr);
    for (const double scale : {1.0, 2.0}) {
      SetScale(scale);
      for (int zoom = 50; zoom <= 200; zoom += 10) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom << " scale " << scale);
        fStaff.SetZoom(zoom);
        fStaff.SetBounds(0, 0, 900, 400);
        fStaff.SetCalcNeeded(tCalcNeeded::cnAll);
        fStaff.PaintStaff(QRectF());
        const tPlacementLog log = fStaff.RecordPlacements();
        // The chips as drawn, and the row of each chord.
        int drawn = 0;
        for (const tPlacedItem& item : log.Items)
          drawn += item.Kind == tPlacedKind::pkChip ? 1 : 0;
        ASSERT_EQ(drawn, int(progressions[p].size()));
        std::vector<std::pair<int, int>> rowTops;
        for (const tNote* note : *voice)
          if (const tLabelNote* label = note->NoteLabel(); label != nullptr)
            rowTops.emplace_back(fScore.SheetParams().Bars()[note->BarNum()].RowIndex, label->LabelRect().Top);
        ASSERT_EQ(rowTops.size(), progressions[p].size());
        for (const auto& [row, top] : rowTops)
          for (const auto& [otherRow, otherTop] : rowTops)
            if (row == otherRow)
              EXPECT_EQ(top, otherTop) << "two chips of row " << row;
        for (const tStaffCollision& c : CheckStaffPlacements(log, {tStaffRule::srTexts}))
          ADD_FAILURE() << c.Text().toStdString();
      }
    }
    fStaff.SetInstrumentManager(nullptr);
    fMngr.SetVoiceList(nullptr);
    SetScale(1);
  }
}

}  // namespace kvChordChipsLine
