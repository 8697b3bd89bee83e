// The library score viewer: the fields shown for a score and what counts as a change, the staff's
// time notation, playback with the tempo stepper, and writing the fields into the score.
#include "screens/kvScreensRender.h"
#include "screens/kvToneEditFixtures.h"
#include "kernel/kvKernelTestEnv.h"

#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "controls/uCtrlSwitch.h"
#include "notation/uInstStaff.h"
#include "screens/editors/frToneLibScoreEdit.h"
#include "screens/editors/frToneLibScoreRefEdit.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "users/uUserPreferences.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using kvToneEditTest::MakeScore;
using kvToneEditTest::tToneEditTest;

// Gives each test a fresh score viewer: it is created only after the base fixture is set up and
// freed before the base fixture is torn down, so it never outlives that fixture's environment.
class tScoreViewTest : public tToneEditTest
{
protected:
  void SetUp() override
  {
    tToneEditTest::SetUp();
    fFrame = tToneLibScoreEditFrame::CheckCreate();
  }
  void TearDown() override
  {
    tToneLibScoreEditFrame::FreeInstance();
    tToneEditTest::TearDown();
  }
  // Not owned by the test; FreeInstance in TearDown releases it, and SetUp sets it again for the
  // next test.
  tToneLibScoreEditFrame* fFrame = nullptr;
};

TEST_F(tScoreViewTest, FieldsAndWhatCountsAsAChange)
{
  // The two default voice entries give the two real voices counted below.
  auto score = MakeScore(3, {{}, {}});
  score->SetTempo(96);
  fFrame->PrepareToShow(score.get());
  EXPECT_EQ(fFrame->Edit_Title->text(), QStringLiteral("Test piece"));
  EXPECT_EQ(fFrame->Edit_Composer->text(), QString());  // "-" shows empty
  EXPECT_EQ(fFrame->ComboEdit_Category->currentText(), QStringLiteral("Studies"));
  EXPECT_EQ(fFrame->Stepper_Tempo->Value(), 96);
  EXPECT_EQ(fFrame->Combo_Modality->ItemCount(), 7);
  EXPECT_EQ(fFrame->Combo_Modality->ItemIndex(), 0);
  // The hidden ID field holds the score's unique id as 16 hex digits, so parsing it back in base
  // 16 must give the same number.
  EXPECT_TRUE(fFrame->Edit_ScoreID->isHidden());
  const QString id = fFrame->Edit_ScoreID->text();
  EXPECT_EQ(id.size(), 16);
  EXPECT_EQ(id.toULongLong(nullptr, 16), quint64(score->UniqueId()));
  EXPECT_EQ(fFrame->VoiceList()->CountRealVoices(true), 2);
  // Untouched: no change, and "-" stays.
  EXPECT_FALSE(fFrame->FinishedShow());
  EXPECT_EQ(fFrame->Edit_Composer->text(), QStringLiteral("-"));

  // Score adjusts a fresh score before it is shown, Edit plays the user's input afterwards, and
  // Changed is what FinishedShow must then report.
  struct tCase
  {
    const char* What;
    std::function<void(tLibScore&)> Score;
    std::function<void()> Edit;
    bool Changed;
  };
  // The first two cases need no edit: an empty category and a tempo the stepper cannot hold both
  // make the shown fields differ from the score. The title case shows the comparison is
  // case-sensitive. A composer typed and cleared is empty again, which stands for "-", so it is no
  // change.
  const tCase cases[] = {
      {"empty category (a fresh import)", [](tLibScore& s) { s.SetCategory(QString()); }, [] {}, true},
      {"tempo above 500", [](tLibScore& s) { s.SetTempo(600); }, [] {}, true},
      {"title typed", [](tLibScore&) {}, [this] { fFrame->Edit_Title->setText(QStringLiteral("Other")); }, true},
      {"case of the title", [](tLibScore&) {}, [this] { fFrame->Edit_Title->setText(QStringLiteral("test piece")); },
       true},
      {"mode", [](tLibScore&) {}, [this] { fFrame->Combo_Modality->SetItemIndex(5); }, true},
      {"swing", [](tLibScore&) {}, [this] { fFrame->Switch_Swing8->SetIsChecked(true); }, true},
      {"composer typed and removed", [](tLibScore&) {},
       [this] {
         fFrame->Edit_Composer->setText(QStringLiteral("X"));
         fFrame->Edit_Composer->clear();
       },
       false},
  };
  for (const tCase& c : cases) {
    // Tempo 100 is within the stepper's range, so only the case's own tweak can cause a change.
    auto other = MakeScore(2, {{}});
    other->SetTempo(100);
    c.Score(*other);
    fFrame->PrepareToShow(other.get());
    c.Edit();
    EXPECT_EQ(fFrame->FinishedShow(), c.Changed) << c.What;
  }
  // A tempo of 600 is clamped to the stepper's maximum of 500, which is why the "tempo above 500"
  // case counts as changed.
  auto fast = MakeScore(2, {{}});
  fast->SetTempo(600);
  fFrame->PrepareToShow(fast.get());
  EXPECT_EQ(fFrame->Stepper_Tempo->Value(), 500);
}

TEST_F(tScoreViewTest, TimeNotationFollowsTheShortestNote)
{
  // Quarters and eighths keep the proportional notation; a shortest note of a sixteenth switches
  // to the fixed mode.
  const std::pair<tNoteValue, tStaffTimeNotationMode> cases[] = {
      {tNoteValue::nvQuarter, tStaffTimeNotationMode::tnTimeProportional},
      {tNoteValue::nvEighth, tStaffTimeNotationMode::tnTimeProportional},
      {tNoteValue::nv16th, tStaffTimeNotationMode::tnPropFixed2},
  };
  for (const auto& [value, mode] : cases) {
    auto score = MakeScore(2, {{}}, value);
    fFrame->PrepareToShow(score.get());
    EXPECT_EQ(fFrame->Staff->TimeNotationMode(), mode) << int(value);
    // Each showing is finished before the next PrepareToShow, so one case's state cannot leak into
    // the next.
    fFrame->FinishedShow();
  }
}

TEST_F(tScoreViewTest, PlaybackAndTempo)
{
  // The second voice is written in the F clef.
  auto score = MakeScore(4, {{}, {tClefType::ctF, false}});
  score->SetTempo(90);
  fFrame->PrepareToShow(score.get());
  // Showing a score turns on the play cursor in both the staff and the player, and playing starts
  // with the score's own tempo of 90.
  EXPECT_TRUE(fFrame->Staff->PlayCursorEnabled());
  EXPECT_TRUE(fPlayer->Player->PlayCursorEnabled());
  fFrame->Button_PlayClick();
  EXPECT_TRUE(fFrame->IsPlaying());
  EXPECT_TRUE(fPlayer->Player->IsPlaying());
  EXPECT_EQ(fFrame->Button_Play->VectorSymbolID(), tVectorSymbolID::vsPause);
  EXPECT_EQ(fFrame->Button_Rewind->VectorSymbolID(), tVectorSymbolID::vsStopSquare);
  EXPECT_EQ(fPlayer->Player->GetTempo(true), 90);
  // The stepper during playback changes the running playback's tempo at once.
  // (A running player takes a new tempo at its next timer event.)
  fFrame->Stepper_Tempo->SetValue(120);
  // The fake clock is moved forward to the timer's next due tick only when that tick still lies
  // ahead, so the clock never goes back. Then that event is run, and the player picks up the
  // stepper's 120.
  tTimerThread& timer = fPlayer->Player->BufferPlayer()->TimerThread();
  uint32_t due = 0;
  ASSERT_TRUE(timer.PeekNext(due));
  if (TickDiff(due, fPlayer->Clock.TickCount()) > 0)
    fPlayer->Clock.Set(due);
  timer.RunNext();
  EXPECT_EQ(fPlayer->Player->GetTempo(true), 120);
  // The player's bar reports highlight the bar; the end restores the symbols.
  fPlayer->Player->OnPlayerNotification()(0, 2, 4, 1);
  EXPECT_EQ(fFrame->BarPlaying(), 2);
  EXPECT_EQ(fFrame->VoiceList()->BarPlaying(), 2);
  fPlayer->Player->OnPlayerNotification()(0, 2, 4, -2);
  EXPECT_EQ(fFrame->BarPlaying(), -1);
  EXPECT_FALSE(fFrame->IsPlaying());

  // Finishing the showing stops a playback first (the tempo counts as changed).
  fFrame->Button_PlayClick();
  ASSERT_TRUE(fPlayer->Player->IsPlaying());
  EXPECT_TRUE(fFrame->FinishedShow());
  EXPECT_FALSE(fPlayer->Player->IsPlaying());
  EXPECT_FALSE(fFrame->IsPlaying());
  EXPECT_FALSE(fFrame->Staff->PlayCursorEnabled());
  EXPECT_FALSE(fPlayer->Player->PlayCursorEnabled());
  EXPECT_FALSE(fPlayer->Player->GetUseEventList());

  // Rewind while playing stops.
  fFrame->PrepareToShow(score.get());
  fFrame->Button_PlayClick();
  // Rewind during playback stops it and puts back the play and rewind symbols.
  fFrame->Button_RewindClick();
  EXPECT_FALSE(fPlayer->Player->IsPlaying());
  EXPECT_EQ(fFrame->Button_Play->VectorSymbolID(), tVectorSymbolID::vsPlayTriangle);
  EXPECT_EQ(fFrame->Button_Rewind->VectorSymbolID(), tVectorSymbolID::vsRewind);
  fFrame->FinishedShow();
}

// The score's own swing of sixteenths survives an edit of its title or tempo.
TEST_F(tScoreViewTest, UpdateScoreKeepsTheScoresSwingOfSixteenths)
{
  // Swing of sixteenths is set on the score's own voice list and announced with VoiceListChanged
  // before the score is shown.
  auto score = MakeScore(2, {{}});
  score->VoiceList()->SetSwingOptions(false, true);
  score->VoiceListChanged();
  fFrame->PrepareToShow(score.get());
  fFrame->Edit_Title->setText(QStringLiteral("Renamed"));
  fFrame->Stepper_Tempo->SetValue(132);
  fFrame->Combo_Modality->SetItemIndex(5);
  // The switch's handler is called explicitly after it is checked, so the shown voice list takes
  // swing of eighths.
  fFrame->Switch_Swing8->SetIsChecked(true);
  fFrame->Switch_Swing8Switch();
  EXPECT_TRUE(fFrame->VoiceList()->Swing8th());
  EXPECT_FALSE(score->VoiceList()->Swing8th());  // the shown copy only
  ASSERT_TRUE(fFrame->FinishedShow());
  // UpdateScore writes the edited fields into the score. The composer, left empty, goes back as
  // "-", and mode index 5 becomes minor.
  fFrame->UpdateScore();
  EXPECT_EQ(score->Title(), QStringLiteral("Renamed"));
  EXPECT_EQ(score->Tempo(), 132);
  EXPECT_EQ(score->Composer(), QStringLiteral("-"));
  EXPECT_EQ(score->ScaleMode(), tScaleMode::roMinor);
  EXPECT_TRUE(score->VoiceList()->Swing8th());
  EXPECT_TRUE(score->VoiceList()->Swing16th());
  EXPECT_TRUE(score->PlayInSwing().Contains(tSwingPlayV5::spV5Swing16));
  // The stored music says the same once decoded again.
  auto copy = tLibScore::CreateCopy(*score);
  EXPECT_TRUE(copy->VoiceList()->Swing16th());
  EXPECT_EQ(copy->VoiceList()->Key().Scale(), tScaleMode::roMinor);
}

TEST_F(tScoreViewTest, Render)
{
  auto english = kvScreensTest::EnglishLines(
      {930, 936, 1959, 1966, 1967, 2214, 2215, 2216, 2283, 2287, 3302, 3304, 3306, 3308, 3312});
  // The frame from SetUp is replaced, so the rendered frame is built while the English lines are
  // held.
  tToneLibScoreEditFrame::FreeInstance();
  fFrame = tToneLibScoreEditFrame::CheckCreate();
  auto score = MakeScore(6, {{}, {tClefType::ctF, false}}, tNoteValue::nvEighth);
  score->SetTempo(100);
  // The category combo gets entries, and a fixed size keeps the rendered picture the same from run
  // to run.
  fFrame->ComboEdit_Category->addItems({QStringLiteral("Studies"), QStringLiteral("Folk songs")});
  fFrame->PrepareToShow(score.get());
  fFrame->resize(1040, 472);
  fFrame->show();
  kvScreensTest::SaveRenderScaled(fFrame, QStringLiteral("ToneLibScoreEdit"));
  fFrame->FinishedShow();
  fFrame->hide();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The login user's staff settings

namespace {

// The frames are created inside the test, so TearDown frees both before the kernel fixture is torn
// down.
class tScoreViewUserTest : public kvKernelTest::tKernelTest
{
protected:
  void TearDown() override
  {
    tToneLibScoreEditFrame::FreeInstance();
    tToneLibScoreRefEditFrame::FreeInstance();
    kvKernelTest::tKernelTest::TearDown();
  }
};

// Both score views take the notation style (and the viewer its zoom) from the login user's
// preferences; the viewer stores its zoom before the user logs out.
TEST_F(tScoreViewUserTest, StaffStyleAndZoomFollowTheUser)
{
  tToneLibScoreEditFrame* viewer = tToneLibScoreEditFrame::CheckCreate();
  tToneLibScoreRefEditFrame* editor = tToneLibScoreRefEditFrame::CheckCreate();
  tUserPreferences& preferences = User().Preferences();
  preferences.SetOption(tUserSettingBoolean::usbStaffJazzStyle, true);
  preferences.SetStaffZoom(tStaffZoomIndex::zixScoreEditor, 140);
  // One preferences notification is enough for both frames to read the jazz style, and for the
  // viewer to read its zoom of 140.
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyPreferencesChanged);
  EXPECT_EQ(viewer->Staff->TTFStyle(), tTTFStyle::ttJazz);
  EXPECT_EQ(editor->Staff->TTFStyle(), tTTFStyle::ttJazz);
  EXPECT_DOUBLE_EQ(viewer->Staff->GetZoom(), 140);
  // A zoom changed on the staff is written back to the preferences only when the before-logout
  // notification arrives.
  viewer->Staff->SetZoom(90);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyBeforeLogOut);
  EXPECT_EQ(preferences.GetStaffZoom(tStaffZoomIndex::zixScoreEditor), 90);
  preferences.SetOption(tUserSettingBoolean::usbStaffJazzStyle, false);
  // After a login notification both frames read the style again, now classical.
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  EXPECT_EQ(viewer->Staff->TTFStyle(), tTTFStyle::ttClassical);
  EXPECT_EQ(editor->Staff->TTFStyle(), tTTFStyle::ttClassical);
}

}  // namespace
