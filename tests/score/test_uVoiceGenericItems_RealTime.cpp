#include "score/uVoiceGenericItems.h"

#include "score/kvScoreTestEnv.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"

#include <QBuffer>
#include <gtest/gtest.h>

using enum tAnswerInputMethod;
using enum tNoteValue;

namespace {

// At 60 quarter notes per minute a quarter (1680 ticks) lasts 1000 ms.
constexpr int32_t cTempo = 60;

// The voice: eighth, sixteenth, sixteenth, quarter, quarter, quarter | quarter, starting at 0,
// 500, 750, 1000, 2000, 3000 | 4000 ms (0, 840, 1260, 1680, 3360, 5040 | 6720 ticks).
// The sheet has one stave and two bars, one per row.
class tRealTimeTest : public tStaffVoiceTest
{
protected:
  void SetUp() override
  {
    tStaffVoiceTest::SetUp();
    fVoice->BeginUpdate();
    Mono(60, nvEighth);
    Mono(62, nv16th);
    Mono(64, nv16th);
    Mono(65);
    Mono(67);
    Mono(69);
    Mono(71);
    fVoice->EndUpdate();
    fVoice->UpdatedPlayedPosition(cTempo);

    fSheet.Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fSheet.SetRowCount(2);
    fSheet.Staves()[0]->RowRects[0] = {0, 100, 800, 141};
    fSheet.Staves()[0]->RowRects[1] = {0, 300, 800, 341};
    fSheet.SetBarCount(2, 700, false);
    fSheet.Bars()[0].RowIndex = 0;
    fSheet.Bars()[0].SetBarRect({60, 100, 760, 141});
    fSheet.Bars()[1].RowIndex = 1;
    fSheet.Bars()[1].SetBarRect({60, 300, 760, 341});
    fSheet.FirstBarLeft = 50;
    fSheet.SetBarMarginRightScaled(100);  // 10 pixels at line height 10
    const int32_t xs[] = {100, 150, 180, 210, 260, 300, 400};
    for (int i = 0; i < fVoice->Count(); ++i) {
      tNote* note = (*fVoice)[i];
      note->SetXPos(xs[i]);
      note->SetYPos(i < 6 ? 120 : 320);
      note->SetWidth(40);
      note->SetNoteRect({xs[i], 110, xs[i] + 10, 130});
    }

    fClaps.SetRelatedVoice(fVoice.get());
    fClaps.SetRecordedTempo(cTempo);
    fPitches.SetRelatedVoice(fVoice.get());
    fPitches.SetRecordedTempo(cTempo);
  }

  tSheetParams fSheet;
  tVoiceItemClapList fClaps;
  tVoiceItemPitchList fPitches;
};

// An audio pitch item (with samples) from aBegin to aEnd on the recording clock.
std::unique_ptr<tPitchItem> AudioItem(int aTone, int aBegin, int aEnd, bool aOpen)
{
  tPitchData data;
  data.Timestamp = aBegin;
  data.Frequency = 440;
  data.Tone = aTone;
  data.TriggerIsOpen = aOpen;
  data.Audio = {0.1f, 0.2f};
  auto item = std::make_unique<tPitchItem>(data, aEnd - aBegin);
  return item;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Claps

TEST_F(tRealTimeTest, AClapBelongsToTheNearerNoteUnlessTheNextIsMoreThanASixteenthAway)
{
  struct tCase
  {
    const char* Name;
    int32_t Time;
    int32_t Ticks;
    int Expected;
  };
  const tCase cases[] = {
      {"300 before note 2, 120 after note 1", 571, 960, 1}, {"300 before note 1, 540 after note 0", 321, 540, 1},
      {"equally near: the later note", 625, 1050, 2},       {"500 before note 4", 1702, 2860, 3},
      {"after the start of the last note", 4500, 7560, 6},  {"before everything", 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fClaps.FindClapNoteIndex(c.Time, c.Ticks), c.Expected) << c.Name;

  tClap* clap = fClaps.AddAndLinkClap(571, 64, aipMouse);
  EXPECT_EQ(clap->TicksOffset(), 959);
  EXPECT_EQ(clap->NotationNoteIndex, 1);
  EXPECT_EQ(fClaps.UserAnswerListCount(), 1);

  tVoiceItemClapList lonely;
  EXPECT_EQ(lonely.FindClapNoteIndex(100, 168), -1);
}

TEST_F(tRealTimeTest, ClapsReadWithoutEndTimesLast50MsAndStopBeforeTheNext)
{
  // Three claps at 100, 130 and 400 ms, 16-bit times, no end times.
  const QByteArray payload = Hex("01  3C 00  03 00  64 00 00  82 00 00  90 01 00");
  QBuffer buffer;
  buffer.setData(payload);
  buffer.open(QIODevice::ReadOnly);
  tVoiceItemClapList claps;
  claps.SetRelatedVoice(fVoice.get());
  bool unknown = false;
  ASSERT_TRUE(claps.ReadStream(buffer, tVoiceListVersion::vlv80, unknown));
  ASSERT_EQ(claps.ListOfClaps().Count(), 3);
  EXPECT_EQ(claps.RecordedTempo(), 60);
  const int ends[] = {129, 180, 450};
  const int notes[] = {0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(claps.ListOfClaps()[i].EndTimeOffset(), ends[i]) << i;
    EXPECT_EQ(claps.ListOfClaps()[i].NotationNoteIndex, notes[i]) << i;
    EXPECT_EQ(claps.ListOfClaps()[i].NotationEndNoteIndex, -1) << i;
  }
  EXPECT_EQ(claps.ListOfClaps()[2].TicksOffset(), MsToTicks(400, 60));
}

TEST_F(tRealTimeTest, ClapsReadWithEndTimesFindTheirEndNote)
{
  // One clap from 100 to 1200 ms, 16-bit times with end.
  const QByteArray payload = Hex("03  3C 00  01 00  64 00  B0 04  00");
  QBuffer buffer;
  buffer.setData(payload);
  buffer.open(QIODevice::ReadOnly);
  tVoiceItemClapList claps;
  claps.SetRelatedVoice(fVoice.get());
  bool unknown = false;
  ASSERT_TRUE(claps.ReadStream(buffer, tVoiceListVersion::vlv80, unknown));
  ASSERT_EQ(claps.ListOfClaps().Count(), 1);
  EXPECT_EQ(claps.ListOfClaps()[0].NotationNoteIndex, 0);
  EXPECT_EQ(claps.ListOfClaps()[0].NotationEndNoteIndex, 3) << "the last note starting before 1200 ms";
}

TEST_F(tRealTimeTest, AClapBeyondTheBarLineIsDrawnAtTheNextNote)
{
  ASSERT_EQ((*fVoice)[5]->LastIn(), tLastIn::liBar);
  // 1100 ms into the last note of bar 0: past its width and the bar margin.
  int index = 5;
  EXPECT_EQ(fClaps.CalculateClapXPos(4100, index, fSheet), 405);
  EXPECT_EQ(index, 6);
  // Within the note and its margin: 500 ms of 1000 over 40 + 10 pixels.
  index = 5;
  EXPECT_EQ(fClaps.CalculateClapXPos(3500, index, fSheet), 325);
  EXPECT_EQ(index, 5);

  tWarnCatcher warnings;
  index = 9;
  EXPECT_EQ(fClaps.CalculateClapXPos(3500, index, fSheet), -1);
  EXPECT_TRUE(warnings.Contains("CalculateClapXPos: aNoteIndex:9 Count:7"));
}

TEST_F(tRealTimeTest, ClapRectanglesWithinARowAndAcrossRows)
{
  tWarnCatcher warnings;
  (*fVoice)[5]->SetNoteRect({300, 110, 310, 160});  // below the stave

  // From 3500 ms in bar 0 to 4300 ms in bar 1: the clap continues in the next row.
  tClap* across = fClaps.AddAndLinkClap(3500, 0, aipKeyboard);
  across->SetEndOffset(4300, cTempo);
  fClaps.SetClapEndNoteIndex(*across);
  ASSERT_EQ(across->NotationNoteIndex, 5);
  ASSERT_EQ(across->NotationEndNoteIndex, 6);
  ASSERT_EQ(fClaps.CalculateClap(-1, fSheet), across);
  EXPECT_EQ(across->Xpos(), 325);
  EXPECT_EQ(across->XendPos(), 412);
  EXPECT_EQ(across->ClapRect(), QRectF(QPointF(321, 160), QPointF(800, 170)));
  EXPECT_EQ(across->ClapEndRect(), QRectF(QPointF(50, 341), QPointF(413, 351)));

  // Within one note: the rectangle ends at the clap's end.
  tClap* within = fClaps.AddAndLinkClap(1000, 0, aipKeyboard);
  within->SetEndOffset(1500, cTempo);
  fClaps.SetClapEndNoteIndex(*within);
  fClaps.Recalculate(fSheet);
  EXPECT_EQ(within->Xpos(), 210);
  EXPECT_EQ(within->XendPos(), 230);
  EXPECT_EQ(within->ClapRect(), QRectF(QPointF(206, 141), QPointF(231, 151)));
  EXPECT_TRUE(within->ClapEndRect().isNull());
  EXPECT_EQ(warnings.Count(), 0);

  tVoiceItemClapList orphan;
  EXPECT_EQ(orphan.CalculateClap(0, fSheet), nullptr);
  EXPECT_TRUE(warnings.Contains("CalculateClap: RelatedVoice not assigned"));
}

// ---------------------------------------------------------------------------------------------
// Pitches

TEST_F(tRealTimeTest, NewPitchesGetRelativeTimesCurveStartsAndNotes)
{
  tListOfPitch& list = fPitches.ListOfPitch();
  const int reference = 10000;
  list.Add(AudioItem(60, reference - 400, reference - 300, true));  // too early: no curve
  list.Add(AudioItem(60, reference + 100, reference + 200, true));  // opens a curve
  list.Add(AudioItem(62, reference + 600, reference + 700, true));  // continues it
  list.Add(AudioItem(-1, reference + 800, reference + 900, false));
  list.Add(AudioItem(64, reference + 1100, reference + 1200, true));  // opens again
  fPitches.ProcessNewPitches(reference, nullptr);
  EXPECT_EQ(list.CalculatedCount(), 5);

  const bool curveStarts[] = {false, true, false, false, true};
  const int beginNotes[] = {0, 0, 1, 2, 3};
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_FALSE(list[i].GetOption(tPitchItemOption::pioIsMIDI)) << i;
    EXPECT_EQ(list[i].GetOption(tPitchItemOption::pioAudioCurveStart), curveStarts[i]) << i;
    EXPECT_EQ(list[i].BeginNoteIndex(), beginNotes[i]) << i;
  }
  EXPECT_FALSE(list[0].GetOption(tPitchItemOption::pioAudioTriggerOpen));
  EXPECT_EQ(list[1].TimeBeginRelative(), 100);

  // Only the items after the processed ones are looked at.
  list.Add(AudioItem(65, reference + 1300, reference + 1400, true));
  list[0].SetTimeBeginRelative(-1);
  fPitches.ProcessNewPitches(reference, nullptr);
  EXPECT_EQ(list[0].TimeBeginRelative(), -1);
  EXPECT_FALSE(list[5].GetOption(tPitchItemOption::pioAudioCurveStart)) << "the item before it is open";
  EXPECT_EQ(list.CalculatedCount(), 6);

  // A MIDI item keeps both ends.
  tListOfPitch midi;
  midi.Add(std::make_unique<tPitchItem>(67, int8_t(90), reference + 2100, 1500));
  fPitches.ProcessNewPitches(reference, &midi);
  EXPECT_TRUE(midi[0].GetOption(tPitchItemOption::pioIsMIDI));
  EXPECT_EQ(midi[0].TimeEndRelative(), 3600);
  EXPECT_EQ(midi[0].BeginNoteIndex(), 4);
  EXPECT_EQ(midi[0].EndNoteIndex(), 5);
}

TEST_F(tRealTimeTest, PitchCurvesAreDrawnRelativeToTheirNote)
{
  struct tCase
  {
    const char* Name;
    int Tone;
    int Cents;
    bool OctaveIndependent;
    int32_t Y;
  };
  // Note 3 is F (65) at y 120; a semitone is 7/24 of the line height 10.
  const tCase cases[] = {
      {"on the note", 65, 0, true, 120},
      {"an octave above, any octave", 77, 0, true, 120},
      {"an octave above", 77, 0, false, 85},
      {"seven above is five below", 72, 0, true, 135},
      {"half a semitone sharp", 65, 50, false, 119},
      {"no pitch", -1, 0, false, 120},
  };
  for (const auto& c : cases) {
    fPitches.SetOctaveIndependent(c.OctaveIndependent);
    tPitchData data;
    data.Tone = c.Tone;
    data.Precision = c.Cents;
    data.Frequency = 440;
    const tPitchItem item(data, 100);
    EXPECT_EQ(fPitches.CalculatePitchItemY(item, fSheet, 3), c.Y) << c.Name;
  }

  // x from the note's start to the next note's start.
  EXPECT_EQ(fPitches.CalculatePitchItemX(1500, fSheet, 3), 235);
  // The last note of a row runs to its bar's right edge over its own duration.
  EXPECT_TRUE(fPitches.IsNoteLastOnLine(fSheet, 5));
  EXPECT_FALSE(fPitches.IsNoteLastOnLine(fSheet, 4));
  EXPECT_EQ(fPitches.CalculatePitchItemX(3500, fSheet, 5), 530);
}

TEST_F(tRealTimeTest, APitchOverRestsIsDrawnAtItsOwnSpelledTone)
{
  // A voice of rests on the same stave: the pitch is placed by its own tone.
  tVoiceStaff rests(true, tVoiceRole::vrQuestion, QStringLiteral("rests"));
  rests.SetSystem(&fSheet.Staves());
  rests.SetTimeSignature(&fTime);
  for (int i = 0; i < 3; ++i)
    rests.AddMonophonicNote(kvScoreTest::MakeRest().release());
  tVoiceItemPitchList pitches;
  pitches.SetRelatedVoice(&rests);
  const tStave& stave = *fSheet.Staves()[0];

  struct tCase
  {
    int Signature;
    int Tone;
    int WrittenOn;
  };
  const tCase cases[] = {
      {-1, 70, 71},  // B flat in F major: on the B line
      {2, 66, 65},   // F sharp in D major: on the F line
      {0, 67, 67},
  };
  for (const auto& c : cases) {
    tKey key(c.Signature);
    rests.SetKey(&key);
    tPitchData data;
    data.Tone = c.Tone;
    data.Frequency = 440;
    const tPitchItem item(data, 100);
    EXPECT_EQ(pitches.CalculatePitchItemY(item, fSheet, 1), stave.CalculateNoteY(c.WrittenOn) + 100) << c.Tone;
    rests.SetKey(nullptr);
  }
}

TEST_F(tRealTimeTest, APitchOverRestsOnAStaveTheSheetDoesNotHaveIsDrawnAtTheRest)
{
  tWarnCatcher warnings;
  tVoiceStaff rests(true, tVoiceRole::vrQuestion, QStringLiteral("rests"));
  rests.SetTimeSignature(&fTime);
  rests.AddMonophonicNote(kvScoreTest::MakeRest().release());
  rests.SetStaffDestStave(3);
  rests[0]->SetYPos(77);
  tVoiceItemPitchList pitches;
  pitches.SetRelatedVoice(&rests);
  tPitchData data;
  data.Tone = 64;
  data.Frequency = 330;
  EXPECT_EQ(pitches.CalculatePitchItemY(tPitchItem(data, 100), fSheet, 0), 77);
  EXPECT_TRUE(warnings.Contains("CalculatePitchItemY: StaffDestStave:3 Count:1"));
}
