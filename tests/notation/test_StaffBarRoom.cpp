// The room the staff gives bars: long values spaced from their own value fit a small view, and
// the first bar takes no room for what is not drawn before it (a first tone no longer shown once
// the question is answered).
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "notation/uStaffRules.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uLabels.h"
#include "theory/uTimeSignature.h"

#include <QRectF>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using enum tNoteValue;

class tStaffBarRoomTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override { SetScreenScale(1.0); }
  void TearDown() override { fStaff.SetInstrumentManager(nullptr); }
  void Show(tVoiceListStaff& aScore, int aWidth, int aHeight)
  {
    fMngr.SetVoiceList(&aScore);
    fStaff.SetInstrumentManager(&fMngr);
    fStaff.SetZoom(100);
    fStaff.SetBounds(0, 0, aWidth, aHeight);
    fStaff.SetCalcNeeded(tCalcNeeded::cnAll);
    fStaff.PaintStaff(QRectF());
  }

  tMngrStandalone fMngr;
  tInstStaff fStaff;
};

// Forty whole notes in 4/4 (the sheet's shortest value the whole) in a 400 x 200 view: spaced
// as halves, a bar is a whole note's room and its margins, and whole bars stand in view.
TEST_F(tStaffBarRoomTest, WholeNotesLeaveWholeBarsInASmallView)
{
  tVoiceListStaff score(true, 0);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowTimeSignatures})
    score.SheetParams().SetOption(option, true);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  score.SheetParams().SetShortestNoteValue(nvWhole);
  tVoiceStaff* voice = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 0);
  voice->BeginUpdate();
  for (int i = 0; i < 40; ++i)
    kvScoreTest::Append(*voice, 67 + i % 5, nvWhole);
  voice->EndUpdate();
  Show(score, 400, 200);
  const tSheetParams& sheet = score.SheetParams();
  ASSERT_EQ(sheet.Bars().Count(), 40);
  const tStaffVisibleRows& rows = fStaff.VisibleRows();
  EXPECT_GE(rows.FirstFullBar, 0);
  EXPECT_GE(rows.LastFullBar, rows.FirstFullBar + 1) << "two bars or more whole in view";
  // A bar: the whole's room (twice a half's least room, StaffLeastRoom) and the bar's margins.
  const int lh = fStaff.LineHeight();
  const int whole = int(std::nearbyint(2 * 0.9 * 3.5 * std::sqrt(2.0) * lh));
  EXPECT_NEAR(sheet.Bars()[1].GetBarWidth(), whole + sheet.BarMarginLeft() + sheet.BarMarginRight(), 1);
}

// A chord identification's answered view (no metre, one whole-note chord a bar, the first tone shown while
// asking): asked, the first tone stands in its brackets before the first bar; answered, it is no
// longer drawn, and the first bar's chord stands as far after the clef, key and time signature as
// the second bar's chord after its bar line (the room of the first tone was kept, the first bar 417 px wide beside the
// second's 215).
TEST_F(tStaffBarRoomTest, TheFirstBarKeepsNoRoomForAFirstToneNotDrawn)
{
  tVoiceListEdit score(false);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
  tSheetParams& sheet = score.SheetParams();
  sheet.SetOption(tSheetParamsOption::soShowBarlines, true);
  sheet.Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  sheet.SetShortestNoteValue(nvHalf);
  sheet.SetBarMarginLeftScaled(800);
  sheet.SetBarMarginRightScaled(50);
  tVoiceStaff* question = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 0);
  question->SetStaffBlockChords(true);
  question->BeginUpdate();
  const std::vector<std::vector<int>> chords = {{60, 64, 67}, {60, 63, 67}};
  for (size_t c = 0; c < chords.size(); ++c)
    for (size_t i = 0; i < chords[c].size(); ++i) {
      tNote* note = kvScoreTest::Append(*question, chords[c][i], nvWhole);
      note->SetLastInBlockChord(i + 1 == chords[c].size());
    }
  question->EndUpdate();
  auto* answer = kvScoreTest::AddVoice<tVoiceEdit>(score, tVoiceRole::vrAnswer, 0);
  score.SetSelectedVoiceIndex(1);
  answer->SetFirstTone(score.Playtype(), question);
  answer->SetShowFirstTone(true);
  ASSERT_TRUE(answer->VisibleFirstTone());

  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered);
    fMngr.SetIsAnswered(answered);
    Show(score, 972, 270);
    ASSERT_EQ(sheet.Bars().Count(), 2);
    const tNote* first = question->Items(0);
    const tNote* second = question->Items(3);
    ASSERT_EQ(second->BarNum(), 1);
    EXPECT_EQ(sheet.GetOption(tSheetParamsOption::soIsShowingFirstTone), !answered);
    // After the clef and after the bar line; after the time signature's place too (a view
    // without a metre draws none and keeps its room, two and a half line heights).
    const int lh = fStaff.LineHeight();
    const int afterClef = first->XPos() - sheet.KeySignatureLeft;
    const int afterTime = first->XPos() - (sheet.TimeSignatureLeft + sheet.TimeSignatureWidth);
    const int afterBarLine = second->XPos() - sheet.Bars()[1].BarRect().Left;
    if (answered) {
      EXPECT_NEAR(afterTime, afterBarLine, 2 * lh);
      EXPECT_LT(afterClef, afterBarLine + 4 * lh) << "the chord close after the clef";
      EXPECT_NEAR(sheet.Bars()[0].GetBarWidth(), sheet.Bars()[1].GetBarWidth(), 2 * lh);
    } else
      EXPECT_GT(afterClef, afterBarLine + 6 * lh) << "the first tone in its brackets before the first bar";
  }
}

// A scale identification's answer over the correct answer (two staves of their own, a line
// joining them at the row's start): the first tone stands close after the clef (no room before
// the first bar once the question is answered) and its wide label, centred under it, reached out
// of the view on the left and across the joining line: a label starts a clearance after the
// row's start, and the texts rule finds nothing, at both scales.
TEST_F(tStaffBarRoomTest, AWideLabelOfARowsFirstNoteStaysInTheRow)
{
  tVoiceListStaff score(true, 0);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
  tSheetParams& sheet = score.SheetParams();
  sheet.SetShortestNoteValue(nvWhole);
  sheet.SetOption(tSheetParamsOption::soHorizontalNotation, true);
  sheet.SetBarMarginLeftScaled(0);
  sheet.SetBarMarginRightScaled(0);
  std::vector<tVoiceStaff*> voices;
  for (int s = 0; s < 2; ++s) {
    sheet.Staves().AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped);
    tVoiceStaff* voice = kvScoreTest::AddVoice(score, s == 0 ? tVoiceRole::vrAnswer : tVoiceRole::vrQuestion, s);
    voice->BeginUpdate();
    for (int tone : {45, 47, 48, 50, 52, 53, 55, 57})
      kvScoreTest::Append(*voice, tone, nvWhole);
    voice->EndUpdate();
    voice->Items(0)->SetNoteLabel(s == 0 ? QStringLiteral("Ionian (major)") : QStringLiteral("Aeolian (natural minor)"),
                                  s == 0 ? tLabelStyle::lsWrong : tLabelStyle::lsCorrect, tVerticalAlignment::vaBottom,
                                  tHorizontalAlignment::haCenter);
    voices.push_back(voice);
  }
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    SetScreenScale(scale);
    Show(score, 972, 500);
    for (size_t s = 0; s < voices.size(); ++s) {
      const tRect label = voices[s]->Items(0)->NoteLabel()->LabelRect();
      ASSERT_GT(label.Width(), 0);
      const tRect row = sheet.Staves()[int(s)]->RowRects[0];
      if (s == 1)
        EXPECT_LT(voices[s]->Items(0)->XPos() - row.Left, label.Width() / 2) << "wider than the room before";
      EXPECT_GT(label.Left, row.Left);
    }
    for (const tStaffCollision& c : CheckStaffPlacements(fStaff.RecordPlacements()))
      EXPECT_FALSE(c.Rule == QLatin1String("texts")) << c.Text().toStdString();
  }
  SetScreenScale(1.0);
}

}  // namespace
