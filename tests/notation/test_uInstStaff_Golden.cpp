// Whole scores through the staff's layout and paint pass, compared with reviewed renders
// (tests/data/notation/README.md says what was checked in each).
#include "controls/uCtrlBase.h"
#include "input/uInstImages.h"
#include "input/uMngr.h"
#include "notation/kvTestStaff.h"
#include "notation/uInstStaff.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "support/kvImageCompare.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uLabels.h"
#include "theory/uTimeSignature.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using enum tCalcNeeded;
using enum tNoteValue;
using kvScoreTest::Append;

QString Golden(const char* aName)
{
  return QStringLiteral(KV_TEST_DATA_DIR "/notation/") + QString::fromLatin1(aName);
}

// Appends a note written with an accidental (code: 1 flat, -1 sharp, 0 none); before adding,
// aChordGoesOn keeps a block chord's next tone at the same position.
tNote* Add(tVoiceStaff& aVoice, int aTone, int8_t aAccidental, tNoteValue aValue, tNoteType aType = tNoteType::ntNormal,
           bool aChordGoesOn = false)
{
  auto* note = new tNote(aTone, aAccidental, 0, tNoteEvaluation::neNotEvaluated);
  note->SetRhythmProperties(aValue, aType, false);
  note->SetLastInBlockChord(!aChordGoesOn);
  aVoice.AddMonophonicNote(note);
  return note;
}

void Tie(tNote* aFrom, tNote* aTo)
{
  tNoteLinkList::CreateNoteLinkPairs(aFrom, aTo, tNoteLinkType::tstTie, tNotationPlacement::npNone);
}

class tStaffGoldenTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override { SetScale(1.0); }
  void TearDown() override { SetScale(1.0); }

  static void SetScale(double aScale)
  {
    SetScreenScale(aScale);
    ScreenMetrics.ScreenScale = aScale;
    ScreenMetrics.InvScreenScale = 1 / aScale;
  }
  void Options(tVoiceListStaff& aScore, tTimeSignatureIndex aTime, int aKey)
  {
    aScore.TimeSignature().SetIndex(aTime);
    aScore.Key().SetSignature(aKey);
    tSheetParams& sheet = aScore.SheetParams();
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowKeySignatures,
                                      tSheetParamsOption::soShowTimeSignatures})
      sheet.SetOption(option, true);
  }
  // The whole score; the view shows its top part.
  QImage Paint(tVoiceListStaff& aScore, double aWidth, double aHeight)
  {
    fMngr.SetVoiceList(&aScore);
    fStaff.SetInstrumentManager(&fMngr);
    fStaff.SetBounds(0, 0, aWidth, aHeight);
    fStaff.SetCalcNeeded(cnAll);
    fStaff.PaintStaff(QRectF(0, 0, aWidth, aHeight));
    QImage whole = RenderWholeScore(fStaff);
    const QImage& view = fStaff.OffscreenBitmap();
    EXPECT_TRUE(view == whole.copy(0, 0, view.width(), view.height()));
    return whole;
  }

  tMngrStandalone fMngr;
  tInstStaff fStaff;
  tWarnCatcher fWarnings;
};

// A major in 4/4, classical: beamed eighths, a natural sign, a tie over the bar line.
TEST_F(tStaffGoldenTest, AMajorClassical)
{
  tVoiceListStaff score(true, 0);
  Options(score, tTimeSignatureIndex::ts4_4, 3);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 0);
  Append(*voice, 69, nvQuarter);
  Add(*voice, 73, -1, nvEighth);
  Append(*voice, 71, nvEighth);
  Append(*voice, 76, nvQuarter);
  tNote* tied = Append(*voice, 74, nvQuarter);
  Tie(tied, Append(*voice, 74, nvQuarter));
  Add(*voice, 73, -1, nvEighth);
  Append(*voice, 71, nvEighth);
  Append(*voice, 67, nvQuarter);  // G natural in A major
  Append(*voice, 69, nvQuarter);
  Append(*voice, 69, nvWhole);
  score.SheetParams().SetShortestNoteValue(nvEighth);
  const QImage image = Paint(score, 640, 160);
  EXPECT_TRUE(MatchesGolden(image, Golden("amajor_classical_4_4.png")));
  EXPECT_TRUE(fWarnings.Messages().isEmpty()) << fWarnings.Messages().join(QLatin1Char('\n')).toStdString();
}

// A braced grand staff in the jazz style: a cluster, ledger lines above and below, a triplet
// with its stems down, sixteenths whose stub points right (opRSnip) and left.
TEST_F(tStaffGoldenTest, GrandStaffJazz)
{
  tVoiceListStaff score(true, 0);
  Options(score, tTimeSignatureIndex::ts4_4, -2);
  score.SheetParams().Staves().AddGrandStaff();
  tImagesStaff artwork;
  fStaff.SetFrames(&artwork);
  fStaff.SetTTFStyle(tTTFStyle::ttJazz);
  tVoiceStaff* upper = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 0);
  upper->BeginUpdate();
  for (int tone : {81, 79, 77})
    Append(*upper, tone, nvEighth, tNoteType::ntTriplet);
  tNote* snip = Append(*upper, 84, nv16th);
  snip->SetOption(tNoteOption::opRSnip, true);
  Append(*upper, 86, nvEighth);
  Append(*upper, 84, nv16th);
  Append(*upper, 79, nvHalf);
  Append(*upper, 88, nvWhole);
  upper->CalculatePosInTuplet();
  upper->EndUpdate();
  tVoiceStaff* lower = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 1);
  lower->SetStaffBlockChords(true);
  for (int tone : {48, 50, 52})
    Add(*lower, tone, 0, nvHalf, tNoteType::ntNormal, tone != 52);
  Add(*lower, 43, 0, nvHalf);
  Add(*lower, 36, 0, nvWhole);
  score.SheetParams().SetShortestNoteValue(nv16th);
  const QImage image = Paint(score, 640, 300);
  EXPECT_TRUE(MatchesGolden(image, Golden("grandstaff_jazz.png")));
  EXPECT_TRUE(fWarnings.Messages().isEmpty()) << fWarnings.Messages().join(QLatin1Char('\n')).toStdString();
  fStaff.SetFrames(nullptr);
}

// Three rows at screen scale 2: bar numbers, a tie across a row end, stave markings, evaluation
// symbols, the play cursor and the input cursor.
TEST_F(tStaffGoldenTest, ThreeRowsAtScale2)
{
  SetScale(2.0);
  fStaff.SetZoom(100);
  tVoiceListEdit score(false);
  Options(score, tTimeSignatureIndex::ts3_4, 0);
  score.SheetParams().SetOption(tSheetParamsOption::soShowStaveMarkings, true);
  score.SheetParams().SetOption(tSheetParamsOption::soShowBarPlaying, true);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tImagesStaff artwork;
  artwork.SetInputCursorColor(0x604169E1);
  fStaff.SetFrames(&artwork);
  fStaff.SetShowBarNumbers(true);
  tVoiceStaff* question = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 0);
  auto* answer = kvScoreTest::AddVoice<tVoiceEdit>(score, tVoiceRole::vrAnswer, 1);
  const int tones[] = {67, 69, 71, 72, 71, 69, 69, 65, 64, 62, 64, 65};
  for (int tone : tones) {
    Append(*question, tone, nvQuarter);
    tNote* note = Append(*answer, tone + (tone == 71 ? 1 : 0), nvQuarter);
    note->SetEvaluation(tone == 71 ? tNoteEvaluation::neTooHigh : tNoteEvaluation::neCorrect);
  }
  Tie(question->Items(5), question->Items(6));
  score.SetSelectedVoiceIndex(1);
  answer->SetInputCursorVisible(true);
  answer->SetInputCursor(4, false);
  fStaff.SetPlayCursorEnabled(true);
  // Spaced from the eighth (the quarters twice as wide as the value spaced from), one bar a row.
  score.SheetParams().SetShortestNoteValue(nvEighth);
  const QImage image = Paint(score, 400, 300);
  EXPECT_TRUE(MatchesGolden(image, Golden("three_rows_scale2.png")));
  fStaff.SetFrames(nullptr);
}

}  // namespace
