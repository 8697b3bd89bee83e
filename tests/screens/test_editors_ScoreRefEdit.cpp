// The lesson score reference editor: voice rows and the top bar's height, the bar steppers, the
// trim switch and its modes, voice roles with and without multi-voice evaluation, the comments
// and the window's OK, playback, and a user's path from bars to an evaluated voice.
#include "screens/kvScreensRender.h"
#include "screens/kvToneEditFixtures.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCtrlSwitch.h"
#include "notation/uInstStaff.h"
#include "screens/editors/frToneLibScoreRefEdit.h"
#include "sound/uMidiPlayer.h"
#include "support/kvWarnCatcher.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kvToneEditTest::MakeScore;
using kvToneEditTest::tToneEditTest;
using kvToneEditTest::tVoiceLayout;
using enum tScoreRefConfig;

constexpr int cRoleEvaluated = tToneLibScoreRefEditFrame::cRoleEvaluated;
constexpr int cRoleAccompanying = tToneLibScoreRefEditFrame::cRoleAccompanying;
constexpr int cRoleNotIncluded = tToneLibScoreRefEditFrame::cRoleNotIncluded;

class tScoreRefEditTest : public tToneEditTest
{
protected:
  void SetUp() override
  {
    tToneEditTest::SetUp();
    fFrame = tToneLibScoreRefEditFrame::CheckCreate();
  }
  void TearDown() override
  {
    tToneLibScoreRefEditFrame::FreeInstance();
    tToneEditTest::TearDown();
  }
  // A reference to the score as the score choice makes it, shown in the editor.
  tLessonScoreReference& Show(tLibScore& aScore, tScoreRefConfigSet aConfig)
  {
    fRef = tLessonScoreReference::CreateFromScore(&aScore, aConfig);
    fFrame->PrepareToShow(aConfig, fRef.get(), -1, &fOk);
    return *fRef;
  }
  tCtrlSkinBtnIcon& Role(int aVoice, int aRole) { return *fFrame->GetVoiceRoleTypeControl(aVoice, aRole); }
  QString Comment(int aVoice) { return fFrame->GetVoiceCommentLabel(aVoice)->text(); }
  bool CommentWarns(int aVoice)
  {
    const QString color = QStringLiteral("%1").arg(cStylingWarningColor & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return fFrame->GetVoiceCommentLabel(aVoice)->styleSheet().contains(color);
  }
  void Click(int aVoice, int aRole) { Role(aVoice, aRole).OnClick(); }

  tToneLibScoreRefEditFrame* fFrame = nullptr;
  std::unique_ptr<tLessonScoreReference> fRef;
  QPushButton fOk;
  tProgStrLines fRefLines{{2265, "Choose a voice"}, {2267, "Only rests"}, {2269, "No pitch"}, {2277, "%d of %d"}};
};

TEST_F(tScoreRefEditTest, VoiceRowsAndTheTopBar)
{
  struct tCase
  {
    int Voices;
    bool Chords;
    int Rows;
    int TopBar;
  };
  const tCase cases[] = {
      {3, false, 3, 227},  // 116 + 3 x 25 + 14 = 205: the designed height
      {4, false, 4, 230},  // 116 + 4 x 25 + 14
      {4, true, 5, 255},   // a chord voice adds a row
      {9, false, 8, 330},  // at most eight rows
  };
  for (const tCase& c : cases) {
    auto score = MakeScore(2, std::vector<tVoiceLayout>(size_t(c.Voices)));
    score->SetChords(c.Chords);
    Show(*score, {tsrcAccompanying});
    EXPECT_EQ(fFrame->VoiceCount(), c.Rows) << c.Voices;
    EXPECT_EQ(fFrame->Layout_TopBar->height(), c.TopBar) << c.Voices;
    EXPECT_EQ(fFrame->Grid_IncludedLayout->count(), c.Rows * 5);
    fFrame->EndOfShow();
  }
  // The controls of a row are found by voice and role; a voice without a row is reported.
  auto score = MakeScore(2, {{}, {}});
  Show(*score, {tsrcAccompanying});
  EXPECT_EQ(Role(1, cRoleAccompanying).Tag(), 1);
  tWarnCatcher warnings;
  EXPECT_EQ(fFrame->GetVoiceRoleTypeControl(2, cRoleEvaluated), nullptr);
  EXPECT_TRUE(warnings.Contains("tToneLibScoreRefEditFrame.GetVoiceRoleTypeControl: not assigned"));
}

TEST_F(tScoreRefEditTest, BarSteppersKeepAWholeBarPassage)
{
  auto score = MakeScore(6, {{}, {}});
  const int32_t bar = score->BarLength();
  tLessonScoreReference& ref = Show(*score, {tsrcAccompanying});
  EXPECT_EQ(fFrame->Stepper_StartBarNum->Value(), 1);
  EXPECT_EQ(fFrame->Stepper_EndBarNum->Value(), 2);
  EXPECT_EQ(fFrame->Stepper_EndBarNum->ValueMax(), 6);
  EXPECT_EQ(fFrame->Label_SelectedBars->text(), QStringLiteral("2 of 6"));

  struct tCase
  {
    tCtrlStepperCustom* Stepper;
    int Value;
    int StartBar;
    int EndBar;
  };
  const tCase cases[] = {
      {fFrame->Stepper_StartBarNum, 4, 3, 3},  // start above end: the end follows
      {fFrame->Stepper_EndBarNum, 6, 3, 5},
      {fFrame->Stepper_EndBarNum, 2, 1, 1},  // end below start: the start follows
      {fFrame->Stepper_StartBarNum, 1, 0, 1},
  };
  for (const tCase& c : cases) {
    c.Stepper->SetValue(c.Value);
    EXPECT_EQ(fFrame->Stepper_StartBarNum->Value(), c.StartBar + 1);
    EXPECT_EQ(fFrame->Stepper_EndBarNum->Value(), c.EndBar + 1);
    EXPECT_EQ(ref.PositionStart().BarNum, c.StartBar);
    EXPECT_EQ(ref.PositionStart().PositionInBar, 0);
    EXPECT_EQ(ref.PositionEnd().BarNum, c.EndBar);
    EXPECT_EQ(ref.PositionEnd().PositionInBar, bar);
    EXPECT_EQ(fFrame->Button_TrimSelectionEdit->isEnabled(), c.StartBar != c.EndBar);
  }
  EXPECT_EQ(fFrame->Label_SelectedBars->text(), QStringLiteral("2 of 6"));
  // The shown passage: two bars.
  EXPECT_EQ(fFrame->VoiceList()->BarCount(), 2);
}

TEST_F(tScoreRefEditTest, TrimmingInsideTheBars)
{
  auto score = MakeScore(4, {{}, {}});
  const int32_t bar = score->BarLength();
  tLessonScoreReference& ref = Show(*score, {tsrcAccompanying});
  EXPECT_FALSE(fFrame->Switch_TrimSelection->isHidden());
  EXPECT_FALSE(fFrame->Switch_TrimSelection->IsChecked());
  EXPECT_TRUE(fFrame->Button_TrimSelectionEdit->isHidden());
  EXPECT_FALSE(fFrame->TrimEditingActive());
  EXPECT_FALSE(bool(fFrame->Staff->OnSubBarPositionChanged));

  fFrame->Switch_TrimSelection->SetIsChecked(true);
  fFrame->Switch_TrimSelectionSwitch();
  EXPECT_FALSE(fFrame->Button_TrimSelectionEdit->isHidden());
  EXPECT_TRUE(fFrame->Button_TrimSelectionEdit->Checked());
  EXPECT_TRUE(fFrame->TrimEditingActive());
  ASSERT_TRUE(bool(fFrame->Staff->OnSubBarPositionChanged));
  EXPECT_EQ(fFrame->VoiceList()->AssignMode(), tAssignMode::amGrayed);
  fFrame->Staff->OnSubBarPositionChanged(fFrame->Staff, tNotePosition::Create(0, 1680));
  fFrame->Staff->OnSubBarPositionChanged(fFrame->Staff, tNotePosition::Create(1, 5040));
  EXPECT_EQ(ref.PositionStart().PositionInBar, 1680);
  EXPECT_EQ(ref.PositionEnd().PositionInBar, 5040);
  EXPECT_TRUE(ref.GetIsSubBarActive());

  // Preview mode: the passage alone; no picking.
  fFrame->Button_TrimSelectionPreviewClick();
  EXPECT_FALSE(fFrame->TrimEditingActive());
  EXPECT_EQ(fFrame->VoiceList()->AssignMode(), tAssignMode::amPreview);
  EXPECT_FALSE(bool(fFrame->Staff->OnSubBarPositionChanged));
  fFrame->Button_TrimSelectionEditClick();
  EXPECT_TRUE(fFrame->TrimEditingActive());

  // Shown again, a reference inside bars opens with the switch on in preview mode.
  fFrame->EndOfShow();
  fFrame->PrepareToShow({tsrcAccompanying}, &ref, -1, &fOk);
  EXPECT_TRUE(fFrame->Switch_TrimSelection->IsChecked());
  EXPECT_FALSE(fFrame->TrimSelectionEditMode());
  EXPECT_EQ(ref.PositionStart().PositionInBar, 1680);

  // Switched off: whole bars in the reference at once.
  fFrame->Switch_TrimSelection->SetIsChecked(false);
  fFrame->Switch_TrimSelectionSwitch();
  EXPECT_EQ(ref.PositionStart().PositionInBar, 0);
  EXPECT_EQ(ref.PositionEnd().PositionInBar, bar);
  EXPECT_FALSE(ref.GetIsSubBarActive());

  // A single bar: no trim picking.
  fFrame->Switch_TrimSelection->SetIsChecked(true);
  fFrame->Switch_TrimSelectionSwitch();
  fFrame->Button_TrimSelectionEditClick();
  fFrame->Stepper_EndBarNum->SetValue(1);
  EXPECT_FALSE(fFrame->Button_TrimSelectionEdit->isEnabled());
  EXPECT_FALSE(fFrame->TrimEditingActive());

  // Without a time signature there is no trim switch.
  auto free = MakeScore(2, {{}}, tNoteValue::nvQuarter, tTimeSignatureIndex::tsNoTime);
  Show(*free, {tsrcAccompanying});
  EXPECT_TRUE(fFrame->Switch_TrimSelection->isHidden());
  EXPECT_TRUE(fFrame->Label_TrimSelection->isHidden());
}

TEST_F(tScoreRefEditTest, VoiceRolesCommentsAndOk)
{
  // Without multi-voice evaluation a second evaluated voice moves the first to accompanying.
  auto score = MakeScore(3, {{}, {}, {}});
  tLessonScoreReference& ref = Show(*score, {tsrcAccompanying});
  ASSERT_TRUE(ref.GetVoiceIsEvaluated(0));
  EXPECT_TRUE(Role(0, cRoleEvaluated).Checked());
  EXPECT_TRUE(Role(1, cRoleAccompanying).Checked());
  EXPECT_EQ(Role(0, cRoleEvaluated).ButtonPosInGroup(), tButtonPosInGroup::pigLeft);
  EXPECT_TRUE(fOk.isEnabled());
  Click(1, cRoleEvaluated);
  EXPECT_TRUE(ref.GetVoiceIsEvaluated(1));
  EXPECT_FALSE(ref.GetVoiceIsEvaluated(0));
  EXPECT_TRUE(ref.GetVoiceIsAccompanying(0));
  EXPECT_TRUE(Role(0, cRoleAccompanying).Checked());
  EXPECT_FALSE(Role(0, cRoleEvaluated).Checked());
  EXPECT_EQ(fFrame->VoiceList()->RealVoices(1)->VoiceRole(), tVoiceRole::vrAnswer);
  // Nothing evaluated: the first voice that could be says so and OK is off.
  Click(1, cRoleNotIncluded);
  EXPECT_FALSE(fOk.isEnabled());
  EXPECT_EQ(Comment(0), QStringLiteral("Choose a voice"));
  EXPECT_TRUE(CommentWarns(0));
  Click(2, cRoleEvaluated);
  EXPECT_TRUE(fOk.isEnabled());
  EXPECT_EQ(Comment(0), QString());

  // Without accompaniment the first goes to not included; the other buttons are hidden.
  auto alone = MakeScore(2, {{}, {}});
  tLessonScoreReference& solo = Show(*alone, {});
  EXPECT_TRUE(Role(0, cRoleAccompanying).isHidden());
  EXPECT_EQ(Role(0, cRoleEvaluated).ButtonPosInGroup(), tButtonPosInGroup::pigAlone);
  Click(1, cRoleEvaluated);
  EXPECT_FALSE(solo.GetVoiceIsEvaluated(0));
  EXPECT_FALSE(solo.GetVoiceIsIncluded(0));
  EXPECT_TRUE(Role(0, cRoleNotIncluded).Checked());

  // With multi-voice evaluation both stay evaluated.
  auto many = MakeScore(2, {{}, {}});
  tLessonScoreReference& multi = Show(*many, {tsrcAccompanying, tsrcMultiVoiceEvaluation});
  Click(1, cRoleEvaluated);
  EXPECT_TRUE(multi.GetVoiceIsEvaluated(0));
  EXPECT_TRUE(multi.GetVoiceIsEvaluated(1));
}

TEST_F(tScoreRefEditTest, WhyAVoiceCannotBeEvaluated)
{
  // Under pitch evaluation only the pitched voice can be evaluated: its other buttons are off,
  // the percussion voice cannot be evaluated and says why.
  auto score = MakeScore(2, {{}, {tClefType::ctPercussionLine, false}});
  tLessonScoreReference& ref = Show(*score, {tsrcAccompanying, tsrcPitchEvaluation});
  EXPECT_TRUE(Role(0, cRoleEvaluated).isEnabled());
  EXPECT_FALSE(Role(0, cRoleAccompanying).isEnabled());
  EXPECT_FALSE(Role(0, cRoleNotIncluded).isEnabled());
  EXPECT_FALSE(Role(1, cRoleEvaluated).isEnabled());
  EXPECT_TRUE(Role(1, cRoleAccompanying).isEnabled());
  EXPECT_EQ(Comment(1), QStringLiteral("No pitch"));
  EXPECT_TRUE(fOk.isEnabled());
  // Without pitch evaluation the percussion voice can be evaluated, still with the remark.
  Show(*score, {tsrcAccompanying});
  EXPECT_TRUE(Role(1, cRoleEvaluated).isEnabled());
  EXPECT_EQ(Comment(1), QStringLiteral("No pitch"));
  (void)ref;

  // An evaluated voice with only rests in the passage: OK off, the comment warns.
  auto rests = MakeScore(3, {{tClefType::ctG, true}, {}});
  Show(*rests, {tsrcAccompanying});
  EXPECT_EQ(Comment(0), QStringLiteral("Only rests"));
  EXPECT_TRUE(CommentWarns(0));
  EXPECT_FALSE(fOk.isEnabled());
  EXPECT_EQ(Comment(1), QString());
}

TEST_F(tScoreRefEditTest, PlaybackAndEndOfShow)
{
  auto score = MakeScore(4, {{}, {}});
  score->SetTempo(80);
  Show(*score, {tsrcAccompanying});
  EXPECT_TRUE(fPlayer->Player->GetUseEventList());
  fFrame->Button_PlayClick();
  EXPECT_TRUE(fFrame->IsPlaying());
  EXPECT_TRUE(fPlayer->Player->IsPlaying());
  EXPECT_EQ(fPlayer->Player->GetTempo(true), 80);
  EXPECT_EQ(fFrame->Button_Rewind->VectorSymbolID(), tVectorSymbolID::vsStopSquare);
  fPlayer->Player->OnPlayerNotification()(0, 1, 4, 0);
  EXPECT_EQ(fFrame->VoiceList()->BarPlaying(), 1);
  fFrame->Button_RewindClick();
  EXPECT_FALSE(fPlayer->Player->IsPlaying());
  EXPECT_EQ(fFrame->Button_Play->VectorSymbolID(), tVectorSymbolID::vsPlayTriangle);
  fFrame->Button_PlayClick();
  fFrame->EndOfShow();
  EXPECT_FALSE(fPlayer->Player->IsPlaying());
  EXPECT_FALSE(fFrame->IsPlaying());
  EXPECT_FALSE(fPlayer->Player->GetUseEventList());
  EXPECT_FALSE(fFrame->Staff->PlayCursorEnabled());
  EXPECT_TRUE(fFrame->isHidden());
}

// The user's path: a four-voice score, bars 2 to 3, voice 2 evaluated, OK.
TEST_F(tScoreRefEditTest, EndToEndBarsAndAnEvaluatedVoice)
{
  auto english = kvScreensTest::EnglishLines(
      {2231, 2250, 2254, 2256, 2258, 2260, 2261, 2262, 2263, 2265, 2267, 2269, 2277, 2278, 2280, 2281, 2283, 2287});
  tToneLibScoreRefEditFrame::FreeInstance();
  fFrame = tToneLibScoreRefEditFrame::CheckCreate();
  auto score = MakeScore(5, {{}, {}, {tClefType::ctF, false}, {tClefType::ctF, false}});
  const int32_t bar = score->BarLength();
  tLessonScoreReference& ref = Show(*score, {tsrcAccompanying});
  fFrame->resize(1162, 700);
  fFrame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fFrame));
  QTest::mouseClick(fFrame->Stepper_EndBarNum->PlusButton(), Qt::LeftButton);
  QTest::mouseClick(fFrame->Stepper_StartBarNum->PlusButton(), Qt::LeftButton);
  ASSERT_EQ(fFrame->Stepper_StartBarNum->Value(), 2);
  ASSERT_EQ(fFrame->Stepper_EndBarNum->Value(), 3);
  QTest::mouseClick(&Role(1, cRoleEvaluated), Qt::LeftButton);
  EXPECT_TRUE(fOk.isEnabled());
  EXPECT_EQ(ref.PositionStart().BarNum, 1);
  EXPECT_EQ(ref.PositionStart().PositionInBar, 0);
  EXPECT_EQ(ref.PositionEnd().BarNum, 2);
  EXPECT_EQ(ref.PositionEnd().PositionInBar, bar);
  EXPECT_TRUE(ref.GetVoiceIsEvaluated(1));
  EXPECT_EQ(ref.GetVoicesEvaluatedCount(), 1);
  fFrame->OnOkClick();
  EXPECT_EQ(fFrame->VoiceList()->AssignMode(), tAssignMode::amConvert);
  EXPECT_EQ(fFrame->VoiceList()->BarCount(), 2);
  EXPECT_EQ(fFrame->VoiceList()->RealVoices(1)->VoiceRole(), tVoiceRole::vrAnswer);
  fFrame->Switch_TrimSelection->SetIsChecked(true);
  fFrame->Switch_TrimSelectionSwitch();
  kvScreensTest::SaveRenderScaled(fFrame, QStringLiteral("ToneLibScoreRefEdit"));
  fFrame->EndOfShow();
}

}  // namespace
