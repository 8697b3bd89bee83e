// The message vocabulary, the payload records and the instrument helpers (drag states, hit
// rectangles, centring and tiling).

#include "input/uInstGlobals.h"
#include "input/uInstruments.h"
#include "input/uMngrEvents.h"
#include "input/uMngrGlobals.h"
#include "input/uMngrMsg.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The cases show that a velocity below 7 becomes accentuation 0, while 7 and above pass through
// unchanged: 6 gives 0, 7 gives 7 and 127 gives 127. Each note also gets string -1 and no
// evaluation, and the note-on count and flag are carried as given.
TEST(tMngrMsgTest, MidiPayloadsCarryAnOwnedNoteWithTheVelocityAsAccentuation)
{
  struct tCase
  {
    int Velocity;
    int Accentuation;
  };
  for (const tCase c : {tCase{0, 0}, {6, 0}, {7, 7}, {127, 127}}) {
    auto data = tInstMsgData::CreateMidiInputInfo(true, 61, c.Velocity, 2);
    const tMidiInputInfo& info = data->MidiInputInfo();
    EXPECT_EQ(info.Note->Accentuation(), c.Accentuation) << c.Velocity;
    EXPECT_EQ(info.Note->GetTone(), 61);
    EXPECT_EQ(info.Note->GetOnString(), -1);
    EXPECT_EQ(info.Note->Evaluation(), tNoteEvaluation::neNotEvaluated);
    EXPECT_EQ(info.NoteOnCount, 2);
    EXPECT_TRUE(info.IsNoteOn);
  }
  // The tone is taken as a signed byte.
  EXPECT_EQ(tInstMsgData::CreateMidiInputInfo(false, 256 + 60, 0, 0)->MidiInputInfo().Note->GetTone(), 60);

  // Freeing a MIDI payload frees its note; a toolbar payload leaves its note to its owner.
  auto midi = tInstMsgData::CreateMidiInputInfo(true, 60, 100, 1);
  // The pointer is kept only so that, once the payload is reset, IsSaneNote can report the note as
  // no longer valid.
  const tNote* owned = midi->MidiInputInfo().Note.get();
  midi.reset();
  EXPECT_FALSE(tNote::IsSaneNote(owned));
  tNote hover;
  // The toolbar payload holds the very pointer it was given, so the hover note must outlive it.
  auto toolbar = tInstMsgData::CreateToolbarInfo(tToolbarEventType::tetEraser, &hover);
  EXPECT_EQ(toolbar->ToolbarInfo().Note, &hover);
  toolbar.reset();
  EXPECT_TRUE(hover.IsSane());
}

// Each factory fixes the payload's type, and the Is…Info queries agree with it. An accessor for
// another kind throws std::bad_variant_access, as std::get does for an alternative not held.
TEST(tMngrMsgTest, EachPayloadKnowsItsOneType)
{
  using enum tInstMsgDataType;
  auto cursor = tInstMsgData::CreateInputCursorInfo(tInputCursor(4, true, true), 2);
  auto quality = tInstMsgData::CreateChordQuality(tChordQuality::cqMi7, 62);
  auto play = tInstMsgData::CreatePlayCursorInfo(tNotePosition::Create(3, 840), 10920, tPlayCursorEventType::petRepeat);
  auto leadIn = tInstMsgData::CreatePlayLeadInInfo(false, true, true);
  auto selected = tInstMsgData::CreatePlaySelectedInfo(tVoiceNoteIndex::Create(1, 5));
  EXPECT_EQ(cursor->InstMsgDataType(), imdInputCursorInfo);
  EXPECT_EQ(quality->InstMsgDataType(), imdChordQuality);
  EXPECT_EQ(play->InstMsgDataType(), imdPlayCursorInfo);
  EXPECT_EQ(leadIn->InstMsgDataType(), imdPlayLeadInInfo);
  EXPECT_EQ(selected->InstMsgDataType(), imdPlaySelectedInfo);
  EXPECT_TRUE(play->IsPlayCursorInfo());
  EXPECT_FALSE(play->IsChordQualityInfo());
  EXPECT_FALSE(cursor->IsMidiInputInfo());
  EXPECT_EQ(cursor->InputCursorInfo().InputCursor.Index, 4);
  EXPECT_EQ(cursor->InputCursorInfo().VoiceIndex, 2);
  EXPECT_EQ(quality->ChordQualityInfo().RootTone, 62);
  EXPECT_EQ(quality->ChordQualityInfo().ChordQuality, tChordQuality::cqMi7);
  EXPECT_EQ(play->PlayCursorInfo().AbsolutePosition, 10920);
  EXPECT_EQ(play->PlayCursorInfo().NotePosition.PositionInBar, 840);
  // The lead-in flags are compared as one record, so the three booleans must land in the same
  // order as the factory's arguments.
  EXPECT_EQ(leadIn->PlayLeadInInfo(), (tPlayLeadInInfo{false, true, true}));
  EXPECT_EQ(selected->PlaySelectedInfo().VoiceNoteIndex.NoteIndex, 5);
  EXPECT_THROW(play->ChordQualityInfo(), std::bad_variant_access);
}

// Names drop the enum's prefix: ieToneEnter gives "ToneEnter". The ordinal and the two counts pin
// the enums' sizes, so adding or moving an enumerator changes these expectations.
TEST(tMngrMsgTest, DiagnosticNames)
{
  EXPECT_EQ(InstEventName(tInstEvent::ieToneEnter), "ToneEnter");
  EXPECT_EQ(InstEventName(tInstEvent::ieMultipleChoiceClickPrimary), "MultipleChoiceClickPrimary");
  EXPECT_EQ(InstEventName(tInstEvent::iePlaySelected), "PlaySelected");
  EXPECT_EQ(InstEventName(tInstEvent::ieCompleteRefresh), "CompleteRefresh");
  EXPECT_EQ(InstEventName(tInstEvent::ieClapUp), "ClapUp");
  EXPECT_EQ(Ord(tInstEvent::iePlaySelected), 24);
  EXPECT_EQ(EnumCount<tInstEvent>(), 38);
  EXPECT_EQ(EnumCount<tManagerEvent>(), 16);
  EXPECT_EQ(DragStateName(tDragState::dsHover), "Hover");
  EXPECT_EQ(DragStateName(tDragState::dsDragOutPlay), "DragOutPlay");
  // Each processing mode maps to the processing type with the same suffix.
  EXPECT_EQ(AudioProcessingModeToType(tAudioProcessingMode::apmPitchSlow), tAudioProcessingType::aptPitchSlow);
  EXPECT_EQ(AudioProcessingModeToType(tAudioProcessingMode::apmClaps), tAudioProcessingType::aptClaps);
}

// tRectObject takes a rectangle as left, top, right, bottom and a MIDI tone. SetLeft and SetTop
// keep width and height: from {10,10,30,20}, SetLeft(50) gives {50,10,70,20}. SetWidth and
// SetHeight move only the right and bottom edges.
TEST(tInstGlobalsTest, RectangleSettersAndCentring)
{
  tRectObject r(tRect{10, 10, 30, 20}, 60);
  r.SetLeft(50);
  EXPECT_EQ(r.Rect(), (tRect{50, 10, 70, 20}));
  r.SetTop(0);
  EXPECT_EQ(r.Rect(), (tRect{50, 0, 70, 10}));
  r.SetWidth(5);
  r.SetHeight(8);
  EXPECT_EQ(r.Rect(), (tRect{50, 0, 55, 8}));
  EXPECT_EQ(r.MidiTone(), 60);

  const tRect outer{100, 0, 140, 50};
  // Only the centred axis changes. Horizontally, (40 - 21) / 2 = 9, so left 100 + 9 = 109 and
  // right 130. Vertically, (50 - 11) / 2 = 19, giving 19 to 30.
  EXPECT_EQ(CenterRectHorz(outer, tRect{0, 5, 21, 15}), (tRect{109, 5, 130, 15}));
  EXPECT_EQ(CenterRectVert(outer, tRect{0, 0, 10, 11}), (tRect{0, 19, 10, 30}));
  EXPECT_EQ(CenterRect(outer, tRect{0, 0, 10, 10}), (tRect{115, 20, 125, 30}));
  // The width and horizontal place are kept, and the bottom moves to the outer bottom 50; the
  // height of 10 puts the top at 40.
  EXPECT_EQ(AlignRectBottom(outer, tRect{3, 4, 13, 14}), (tRect{3, 40, 13, 50}));
  // A wider inner rectangle moves left of the outer edge (truncating division).
  EXPECT_EQ(CenterRectHorz(tRect{0, 0, 10, 10}, tRect{0, 0, 13, 10}), (tRect{-1, 0, 12, 10}));
  // A zero-width outer rectangle leaves CenterRect's inner rectangle where it was. An empty inner
  // rectangle is returned unchanged by AlignRectBottom.
  const tRect empty{5, 5, 5, 9};
  EXPECT_EQ(CenterRect(empty, tRect{0, 0, 3, 3}), (tRect{0, 0, 3, 3}));
  EXPECT_EQ(AlignRectBottom(outer, empty), empty);
  tRect cleared{1, 2, 3, 4};
  ClearRect(cleared);
  EXPECT_EQ(cleared, tRect{});
}

TEST(tInstGlobalsTest, TilingCutsTheLastColumnToTheTarget)
{
  // A 30 x 40 tile whose pixel columns are numbered in the red channel.
  QImage tile(30, 40, QImage::Format_ARGB32_Premultiplied);
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 40; ++y)
      tile.setPixel(x, y, qRgb(x * 8, y, 200));
  QImage target(120, 50, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::black);
  {
    QPainter painter(&target);
    // A 100-wide area over a 30-wide tile gives three full copies and a last copy cut to 10
    // columns. The empty image on the next line paints nothing.
    TileBitmap(painter, QRectF(0, 0, 100, 40), tile);
    TileBitmap(painter, QRectF(0, 0, 100, 40), QImage());
  }
  // The sampled columns sit on both edges of each copy, where the red value must restart at x %
  // 30.
  for (int x : {0, 29, 30, 59, 60, 89, 90, 99})
    EXPECT_EQ(qRed(target.pixel(x, 20)), (x % 30) * 8) << x;
  // All 40 rows of the tile reach the target, down to row 39.
  EXPECT_EQ(qGreen(target.pixel(95, 39)), 39);
  // Column 100 and row 40 lie just outside the tiled area and stay black.
  EXPECT_EQ(target.pixel(100, 20), qRgb(0, 0, 0));  // nothing beyond the target
  EXPECT_EQ(target.pixel(50, 40), qRgb(0, 0, 0));
}

}  // namespace
