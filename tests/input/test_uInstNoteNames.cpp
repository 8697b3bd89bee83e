// The text instruments on a real pitch score and the process-wide tone naming: tone-name texts,
// colours, rows and highlights; where pitch items lie on the curve and how batches and refreshes
// stroke it; voices without notes, notes of no played length and pitch items naming notes that
// are gone; the tone ladder's range, one-tone mode, movable-do rungs and colours.

#include "kvInputFakes.h"
#include "kvShownToneNames.h"

#include "engine/kvEngineVoiceText.h"
#include "foundation/uProgStr.h"
#include "input/uInstNoteNames.h"
#include "input/uMngr.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "support/kvImageCompare.h"
#include "support/kvReports.h"
#include "support/kvTextRecordingDevice.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uNote_RealTime.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using enum tInstEvent;
using enum tNoteEvaluation;

// An audio pitch item on a note at a relative time.
std::unique_ptr<tPitchItem> AudioItem(int aTone, int aCents, int aNote, int aTime, bool aOpen = true)
{
  tPitchData data;
  data.Tone = aTone;
  data.Precision = aCents;
  data.TriggerIsOpen = aOpen;
  auto item = std::make_unique<tPitchItem>(data, 10);
  item->SetBeginNoteIndex(aNote);
  item->SetEndNoteIndex(aNote);
  item->SetTimeBeginRelative(aTime);
  item->SetTimeEndRelative(aTime + 10);
  return item;
}

void SaveRender(const QImage& aImage, const char* aName)
{
  const QByteArray folder = qgetenv("KV_SAVE_RENDERS");
  if (folder.isEmpty())
    return;
  // On the dark screen background the instruments sit on.
  QImage shown(aImage.size(), QImage::Format_ARGB32_Premultiplied);
  shown.fill(QColor(0x20, 0x24, 0x2A));
  QPainter painter(&shown);
  painter.drawImage(0, 0, aImage);
  painter.end();
  shown.save(QString::fromLocal8Bit(folder) + "/" + aName);
}

class tTextInstTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ScreenMetrics.ScreenScale = 1;
    ScreenMetrics.InvScreenScale = 1;
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fQuestion = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    fScore.Add(fQuestion);
    fQuestion->SetVisible(true);
    fPitches = fScore.AddRelatedPitchList(fQuestion);
    fPitches->SetRecordedTempo(60);
    fManager.SetVoiceList(&fScore);
  }
  void TearDown() override
  {
    gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
    fManager.SetVoiceList(nullptr);
  }
  // The notes spelled in the score's key, with their played times at tempo 60.
  void Fill(const char* aText)
  {
    kvEngineTest::FillVoice(*fQuestion, aText);
    const tKey& key = fScore.Key();
    for (tNote* note : *fQuestion)
      if (!note->IsRest() && key.IsDiatonicInKey(note->Tone()))
        note->SetAbsoluteAccidental(
            tAccidental::CreateRaw(tAccidentalUse::auAbsolute, int8_t(key.FixedAccidentalAtTone(note->Tone()))));
    fQuestion->UpdatedPlayedPosition(60);
  }
  // Shown, managed and laid out at aWidth x aHeight.
  void Place(tInstTextBase& aInst, int aWidth, int aHeight)
  {
    aInst.show();
    aInst.SetInstrumentManager(&fManager);
    aInst.SetBounds(0, 0, aWidth, aHeight);
  }
  static void Paint(tInstTextBase& aInst)
  {
    aInst.Refresh();
    aInst.PaintToOffscreenBmp(QRectF());
  }
  tAlphaColor Pixel(const tInstTextBase& aInst, double aX, double aY) const
  {
    return aInst.OffscreenBitmap().pixel(int(aX), int(aY));
  }

  tVoiceListPitch fScore;
  tVoiceStaff* fQuestion = nullptr;
  tVoiceItemPitchList* fPitches = nullptr;
  tMngrBase fManager;
};

// ---------------------------------------------------------------------------------------------
// Tone names

TEST_F(tTextInstTest, ToneNamesTextsColoursAndHighlights)
{
  Fill("q60 qr q62 ~q62 q64 q65 q67 q69");
  fQuestion->Items(2)->SetEvaluation(neLate);
  fQuestion->Items(4)->SetEvaluation(neWrong);
  fQuestion->Items(5)->SetEvaluation(neCorrect);
  fQuestion->Items(6)->SetEvaluation(neEarly);
  fQuestion->Items(7)->SetEvaluation(neTooLow);
  tInstToneNames names;
  Place(names, 900, 300);
  EXPECT_EQ(names.GetMinimumHeight(), 200);
  Paint(names);
  const auto& infos = names.NoteInfoList();
  ASSERT_EQ(infos.size(), 8u);
  const tKey& key = fScore.Key();
  EXPECT_EQ(infos[0].Text, gTonesNaming().GetToneNameWoctaveMarkings(60, nullptr, &key, false));
  EXPECT_FALSE(infos[0].Text.isEmpty());
  EXPECT_EQ(infos[1].Text, "//");
  EXPECT_FALSE(infos[2].Text.isEmpty());
  EXPECT_TRUE(infos[3].Text.isEmpty()) << "tied from the note before";
  EXPECT_EQ(infos[3].TextWidth, 0);
  const std::vector<tAlphaColor> colours{0xFFFFFFFF, 0xFFFFFFFF, 0xFFE4BA6E, 0xFFFFFFFF,
                                         0xFFEE0000, 0xFF7CD37C, 0xFFE4BA6E, 0xFFEE0000};
  for (size_t i = 0; i < colours.size(); ++i)
    EXPECT_EQ(infos[i].Color, colours[i]) << i;

  // The notes of bar 1 (index 4 to 7) are highlighted, whatever their evaluation.
  names.SetBarPlaying(1);
  EXPECT_EQ(names.HighlightedElements(), 0xF0u);
  Paint(names);
  for (size_t i = 4; i < 8; ++i)
    EXPECT_EQ(infos[i].Color, 0xFF87B3DF) << i;
  EXPECT_EQ(infos[2].Color, 0xFFE4BA6E);
  // A text is drawn in its colour: the middle of the first highlighted name is blue-ish.
  bool found = false;
  const QRectF r = infos[4].Rect;
  for (int x = int(r.left()); x < int(r.right()) && !found; ++x)
    for (int y = int(r.top()); y < int(r.bottom()) && !found; ++y)
      found = Pixel(names, x, y) == 0xFF87B3DF;
  EXPECT_TRUE(found);

  // The score's bar playing reaches it through the manager's event; -1 clears.
  fScore.SetBarPlaying(0);
  names.ProcessManagerEvent(nullptr, ieBarPlayingUpdated, {});
  EXPECT_EQ(names.HighlightedElements(), 0x0Fu);
  names.SetBarPlaying(-1);
  EXPECT_EQ(names.HighlightedElements(), 0u);
  EXPECT_TRUE(names.DoRecalculate());
}

TEST_F(tTextInstTest, OnlyTheFirst64NotesCanBeHighlighted)
{
  QByteArray text;
  for (int i = 0; i < 70; ++i)
    text += "w60 ";
  Fill(text.constData());
  tInstToneNames names;
  Place(names, 900, 300);
  names.SetBarPlaying(63);
  EXPECT_EQ(names.HighlightedElements(), uint64_t(1) << 63);
  names.SetBarPlaying(64);
  EXPECT_EQ(names.HighlightedElements(), 0u);
  // A hidden question voice marks nothing.
  fQuestion->SetVisible(false);
  names.SetBarPlaying(3);
  EXPECT_EQ(names.HighlightedElements(), 0u);
}

TEST_F(tTextInstTest, ToneNamesRowsWrapToTheFirstColumn)
{
  Fill("q60 q62 q64 q65 q67 q69 q71 q72 q74 q76 q77 q79");
  tInstToneNames names;
  Place(names, 420, 400);
  Paint(names);
  const auto& infos = names.NoteInfoList();
  const double x0 = names.TextMargins().left() + names.MaxTextWidth() / 2;
  const double rowRight = names.TextMargins().left() + names.ClientWidth();
  EXPECT_DOUBLE_EQ(infos[0].Rect.center().x(), x0);
  int wraps = 0;
  for (size_t i = 1; i < infos.size(); ++i) {
    if (infos[i].Row == infos[i - 1].Row) {
      EXPECT_NEAR(infos[i].Rect.center().x() - infos[i - 1].Rect.center().x(), names.TextDeltaX(), 1e-9);
      continue;
    }
    ++wraps;
    EXPECT_EQ(infos[i].Row, infos[i - 1].Row + 1);
    // It did not fit where it would have gone; it starts the next row at the first column.
    EXPECT_LT(rowRight, infos[i - 1].Rect.center().x() + names.TextDeltaX() + infos[i].TextWidth);
    EXPECT_DOUBLE_EQ(infos[i].Rect.center().x(), x0);
    EXPECT_GE(infos[i].Rect.top(), infos[i - 1].Rect.bottom() - 1e-9);
  }
  EXPECT_GE(wraps, 1);
  ASSERT_EQ(int(names.RowRects().size()), infos.back().Row + 1);
  EXPECT_DOUBLE_EQ(names.RowRects().back().bottom(), names.OffscreenBitmap().height() - 4);
  EXPECT_DOUBLE_EQ(names.RowRects().front().left(), x0);
  SaveRender(names.OffscreenBitmap(), "i49b_tonenames_rows.png");
}

// ---------------------------------------------------------------------------------------------
// The curve

TEST_F(tTextInstTest, PitchItemsOnTheCurve)
{
  Fill("h60 hr q64 q65");
  tInstToneNames names;
  Place(names, 900, 400);
  Paint(names);
  EXPECT_EQ(names.SemiToneDeltaY(), 10);
  EXPECT_EQ(names.PitchCurveThickness(), 4);
  const double centre = names.NoteInfo(0).Rect.center().y();
  struct tCase
  {
    int Tone, Cents, Note;
    double Offset;  // up from the reference note's centre line, in pixels
  };
  for (const tCase& c : {tCase{72, 0, 0, 0}, tCase{-1, 0, 0, 0}, tCase{60, 30, 0, 3}, tCase{61, 0, 0, 10},
                         tCase{59, -20, 0, -12}, tCase{65, 0, 0, 50}, tCase{48, 0, 0, 0},
                         // a rest takes the next note (64) as its reference
                         tCase{64, 0, 1, 0}, tCase{65, 0, 1, 10}}) {
    const auto item = AudioItem(c.Tone, c.Cents, c.Note, 0);
    const double rowTop = names.RowRects()[0].top();
    const double rowBottom = names.RowRects()[0].bottom();
    const double expected = std::min(std::max(centre - c.Offset, rowTop), rowBottom);
    EXPECT_DOUBLE_EQ(names.CalculatePitchItemY(*item, c.Note), expected) << c.Tone << " " << c.Cents;
  }
  // x runs over the note's rectangle with its played time: a half note at 60 lasts 2000 ms.
  const QRectF r = names.NoteInfo(0).Rect;
  EXPECT_DOUBLE_EQ(names.CalculatePitchItemX(0, 60, 0), r.left());
  EXPECT_DOUBLE_EQ(names.CalculatePitchItemX(1000, 60, 0), r.left() + std::nearbyint(r.width() / 2));
  // The last note's duration comes from the tempo.
  const QRectF last = names.NoteInfo(3).Rect;
  const int lastStart = fQuestion->Items(3)->PlayedPositionTime();
  EXPECT_DOUBLE_EQ(names.CalculatePitchItemX(lastStart + 500, 60, 3), last.left() + std::nearbyint(last.width() / 2));
}

TEST_F(tTextInstTest, BatchesStartNewStrokesAndARefreshDrawsOnePath)
{
  Fill("w60 w62");
  tInstToneNames names;
  names.SetShowPitchCurve(true);
  Place(names, 900, 300);
  Paint(names);
  tWarnCatcher warnings;
  std::vector<int> firstOfBatch;
  for (int batch = 0; batch < 3; ++batch) {
    tListOfPitch incoming(false);
    for (int i = 0; i < 3; ++i) {
      auto item = AudioItem(60, 10 * i, 0, 200 * (3 * batch + i));
      incoming.AddReference(*item);
      fPitches->ListOfPitch().Add(std::move(item));
    }
    const QImage before = names.OffscreenBitmap();
    names.ProcessManagerEvent(nullptr, iePitchData, &incoming);
    const QPainterPath& path = names.LastCurvePath();
    ASSERT_EQ(path.elementCount(), 3);
    EXPECT_TRUE(path.elementAt(0).isMoveTo()) << "each batch starts a stroke";
    EXPECT_TRUE(path.elementAt(1).isLineTo());
    EXPECT_NE(names.OffscreenBitmap(), before) << "drawn onto the bitmap as it is";
    EXPECT_FALSE(names.DoRecalculate());
  }
  // After a refresh the whole list is one stroke on the note.
  Paint(names);
  const QPainterPath& whole = names.LastCurvePath();
  ASSERT_EQ(whole.elementCount(), 9);
  for (int i = 1; i < 9; ++i)
    EXPECT_TRUE(whole.elementAt(i).isLineTo()) << i;
  // The curve: black under white, on the note's line (its guide line is grey).
  const QRectF r = names.NoteInfo(0).Rect;
  const double x = names.CalculatePitchItemX(400, 60, 0);
  const tAlphaColor middle = Pixel(names, x, names.CalculatePitchItemY(*AudioItem(60, 10, 0, 0), 0));
  EXPECT_EQ(middle, 0xFFFFFFFF);
  EXPECT_GT(r.width(), 0);
  SaveRender(names.OffscreenBitmap(), "i49b_tonenames_curve.png");

  // A payload that is not a pitch list is reported and draws nothing.
  auto note = std::make_unique<tNote>();
  names.ProcessManagerEvent(nullptr, iePitchData, note.get());
  EXPECT_TRUE(warnings.Contains("tInstTextBase.ProcessManagerEvent: aData not tListOfPitch"));
  // Hidden, or with the curve off, incoming pitches are not drawn.
  names.SetShowPitchCurve(false);
  Paint(names);
  const QImage plain = names.OffscreenBitmap();
  names.ProcessManagerEvent(nullptr, iePitchData, &fPitches->ListOfPitch());
  EXPECT_EQ(names.OffscreenBitmap(), plain);
}

TEST_F(tTextInstTest, MidiItemsAcrossNotesGetASegmentPerNote)
{
  Fill("q60 q62 q64 q65");
  tInstToneNames names;
  names.SetShowPitchCurve(true);
  Place(names, 900, 300);
  auto item = std::make_unique<tPitchItem>(62, 90, 0, 2500);
  item->SetOption(tPitchItemOption::pioIsMIDI, true);
  item->SetBeginNoteIndex(0);
  item->SetEndNoteIndex(2);
  item->SetTimeBeginRelative(500);
  item->SetTimeEndRelative(2500);
  fPitches->ListOfPitch().Add(std::move(item));
  Paint(names);
  const QPainterPath& path = names.LastCurvePath();
  ASSERT_EQ(path.elementCount(), 6);
  // begin note: from its middle to its right edge, a semitone up; the note between: across
  // itself, on its own line; the end note: from its left edge to the middle, a tone down.
  const QRectF n0 = names.NoteInfo(0).Rect, n1 = names.NoteInfo(1).Rect, n2 = names.NoteInfo(2).Rect;
  EXPECT_DOUBLE_EQ(path.elementAt(0).x, n0.left() + std::nearbyint(n0.width() / 2));
  EXPECT_DOUBLE_EQ(path.elementAt(1).x, n0.right());
  EXPECT_DOUBLE_EQ(path.elementAt(0).y, n0.center().y() - 20);
  EXPECT_DOUBLE_EQ(path.elementAt(2).x, n1.left());
  EXPECT_DOUBLE_EQ(path.elementAt(3).x, n1.right());
  EXPECT_DOUBLE_EQ(path.elementAt(2).y, n1.center().y());
  EXPECT_DOUBLE_EQ(path.elementAt(4).x, n2.left());
  EXPECT_DOUBLE_EQ(path.elementAt(5).x, n2.left() + std::nearbyint(n2.width() / 2));
  EXPECT_DOUBLE_EQ(path.elementAt(5).y, n2.center().y() + 20);
}

// ---------------------------------------------------------------------------------------------
// Faults: no note, no played length, notes that are gone

TEST_F(tTextInstTest, NoNotesAndNoPlayedLengthGiveFiniteGeometry)
{
  // A voice without notes: the sizes divide by 1; tone names draw no text.
  tInstToneNames names;
  names.SetShowPitchCurve(true);
  Place(names, 600, 300);
  Paint(names);
  EXPECT_TRUE(names.NoteInfoList().empty());
  EXPECT_TRUE(std::isfinite(names.ToneFontSize()));
  EXPECT_DOUBLE_EQ(names.ToneFontSize(), 60) << "0.5 x sqrt(460 x 248), limited to 60";
  tInstToneLadder ladder;
  Place(ladder, 600, 300);
  Paint(ladder);
  EXPECT_TRUE(std::isfinite(ladder.MaxToneWidth()));
  EXPECT_TRUE(std::isfinite(ladder.ToneFontSize()));
  EXPECT_EQ(ladder.PitchCurveThickness(), 4);

  // A bitmap smaller than its margins has no area; the font takes its lower limit.
  tInstToneNames tiny;
  Place(tiny, 100, 40);
  Fill("q60 q62");
  Paint(tiny);
  EXPECT_DOUBLE_EQ(tiny.ToneFontSize(), 16);

  // Two notes at one played time, and a last note at tempo 0, map to the note's left edge.
  Fill("q60 q62 q64");
  Paint(names);
  fQuestion->Items(1)->SetPlayedPositionTime(fQuestion->Items(0)->PlayedPositionTime());
  const double left = names.NoteInfo(0).Rect.left();
  EXPECT_DOUBLE_EQ(names.CalculatePitchItemX(300, 60, 0), left);
  EXPECT_DOUBLE_EQ(names.CalculatePitchItemX(2100, 0, 2), names.NoteInfo(2).Rect.left());
  // and the curve through them stays finite
  fPitches->ListOfPitch().Add(AudioItem(60, 0, 0, 100));
  fPitches->ListOfPitch().Add(AudioItem(61, 0, 0, 300));
  Paint(names);
  const QPainterPath& path = names.LastCurvePath();
  ASSERT_EQ(path.elementCount(), 2);
  for (int i = 0; i < path.elementCount(); ++i) {
    EXPECT_TRUE(std::isfinite(path.elementAt(i).x));
    EXPECT_TRUE(std::isfinite(path.elementAt(i).y));
  }
}

TEST_F(tTextInstTest, PitchItemsOfNotesThatAreGoneAreReported)
{
  Fill("q60 q62 q64");
  tInstToneNames names;
  names.SetShowPitchCurve(true);
  Place(names, 900, 300);
  Paint(names);
  EXPECT_THROW(names.NoteInfo(3), std::out_of_range);
  EXPECT_THROW(names.NoteInfo(-1), std::out_of_range);
  tReports reports;
  // While a rebuild is due, incoming data waits for it (the layout is not the voice's any more).
  {
    tListOfPitch pending;
    pending.Add(AudioItem(62, 0, 7, 100));
    names.Refresh();
    names.ProcessManagerEvent(nullptr, iePitchData, &pending);
    EXPECT_TRUE(reports.Take().isEmpty());
    EXPECT_TRUE(names.DoRecalculate());
    names.PaintToOffscreenBmp(QRectF());
  }
  // Incremental data naming note 5 of a voice that now has three.
  tListOfPitch incoming;
  incoming.Add(AudioItem(60, 0, 0, 100));
  incoming.Add(AudioItem(60, 0, 0, 300));
  incoming.Add(AudioItem(62, 0, 5, 1500));
  incoming.Add(AudioItem(62, 0, 1, 1200));
  names.ProcessManagerEvent(nullptr, iePitchData, &incoming);
  const QStringList texts = reports.Take();
  ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
  EXPECT_TRUE(texts[0].contains("tInstTextBase.DrawPitchCurve")) << texts[0].toStdString();
  EXPECT_TRUE(texts[0].contains("List index out of bounds (5)")) << texts[0].toStdString();
  // The curve up to the failing item is kept.
  EXPECT_EQ(names.LastCurvePath().elementCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// Pitches from a real pitch manager

TEST_F(tTextInstTest, APitchManagerDrawsOntoTheToneNames)
{
  Fill("h60 h64");
  tRecordingExercise exercise;  // outlives the manager, which says goodbye to it
  tMngrPitch manager;
  tFakeInst mic(tInstrumentType::instAudioInput);
  tInstToneNames names;
  names.SetShowPitchCurve(true);
  names.show();
  names.SetBounds(0, 0, 900, 300);
  mic.SetInstrumentManager(&manager);
  names.SetInstrumentManager(&manager);
  fScore.SetWaitingForAnswer(false);
  fScore.SetReferenceTimeStamp(50000, 60);
  manager.RegisterExercise(&exercise, exercise.Proc(), &fScore);
  fManager.SetVoiceList(nullptr);
  Paint(names);
  const QImage before = names.OffscreenBitmap();
  manager.SetRecordingIsAudio(true);
  manager.SetReadOnly(false);
  for (int i = 0; i < 12; ++i) {
    tPitchData data;
    data.Timestamp = 50000 + 30 + 100 * i;
    data.TriggerIsOpen = true;
    data.Tone = 60;
    data.Frequency = 261.63f;
    data.Audio.assign(4, 0.5f);
    tListOfPitch list;
    list.Add(std::make_unique<tPitchItem>(data, -1));
    mic.PostInstEvent(iePitchData, &list);
  }
  ASSERT_GT(fPitches->ListOfPitch().Count(), 0);
  EXPECT_NE(names.OffscreenBitmap(), before);
  EXPECT_GT(names.LastCurvePath().elementCount(), 0);
  SaveRender(names.OffscreenBitmap(), "i49b_tonenames_manager.png");
}

// ---------------------------------------------------------------------------------------------
// Tone ladder

TEST_F(tTextInstTest, LadderRangeRootAndRungs)
{
  tInstToneLadder ladder;
  Place(ladder, 800, 400);
  EXPECT_EQ(ladder.GetMinimumHeight(), 150);
  // Empty and rest-only voices: root 60, rungs 60 to 72.
  for (const char* text : {"", "qr hr"}) {
    Fill(text);
    Paint(ladder);
    EXPECT_EQ(ladder.NotationRoot(), 60) << text;
    EXPECT_EQ(ladder.ToneLowestLine(), 60);
    EXPECT_EQ(ladder.ToneHighestLine(), 72);
    std::vector<int> tones;
    for (const tGridLineInfo& line : ladder.GridLines())
      tones.push_back(line.Tone);
    EXPECT_EQ(tones, (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72})) << text;
  }
  // The root's leading tone (60 + 11) at the bottom, two or more below the top: the root moves
  // up an octave and the ladder runs from the leading tone to the new root's octave.
  Fill("q71 q74 q76");
  Paint(ladder);
  EXPECT_EQ(ladder.NotationRoot(), 72);
  EXPECT_EQ(ladder.ToneLowestLine(), 71);
  EXPECT_EQ(ladder.ToneHighestLine(), 84);
  EXPECT_EQ(ladder.NoteInfoList()[0].RelativeTone, 11);
  // one semitone below the top: it stays
  Fill("q71 q72");
  Paint(ladder);
  EXPECT_EQ(ladder.NotationRoot(), 60);
  EXPECT_EQ(ladder.ToneLowestLine(), 60);
  EXPECT_EQ(ladder.ToneHighestLine(), 72);
  // A plain melody: rungs spaced by the semitone height, boxes on their rungs in root colours.
  Fill("q60 q64 q67 q71 q72");
  Paint(ladder);
  EXPECT_DOUBLE_EQ(ladder.SemiToneDeltaY(), 0.85 * ladder.ClientHeight() / 12);
  const auto& infos = ladder.NoteInfoList();
  EXPECT_NEAR(infos[1].Rect.center().y(), ladder.BottomLineY() - 4 * ladder.SemiToneDeltaY(), 1e-9);
  EXPECT_EQ(infos[3].RelativeTone, 11);
  for (int i : {0, 3}) {
    const QRectF box = infos[size_t(i)].Rect;
    EXPECT_EQ(Pixel(ladder, box.left() + box.height() * 0.6, box.center().y()),
              tInstToneLadder::RelativeToneColor(infos[size_t(i)].RelativeTone))
        << i;
  }
  // D major in letter names: the rungs of the key, and a chromatic one only where a note uses it.
  fScore.Key().SetSignature(2);
  fScore.Key().SetScaleRootMidiTone(62);
  Fill("q62 q66 q65 q69 q74");
  Paint(ladder);
  EXPECT_EQ(ladder.NotationRoot(), 62);
  std::vector<int> rungs;
  for (const tGridLineInfo& line : ladder.GridLines()) {
    rungs.push_back(line.Tone);
    EXPECT_EQ(line.IsDiatonic, line.Tone != 65) << line.Tone;
    // spelled as the key writes them, the used chromatic tone as the note is; shown with the sign
    const tAccidental written = tAccidental::CreateRaw(
        tAccidentalUse::auAbsolute, int8_t(line.Tone == 65 ? 0 : fScore.Key().FixedAccidentalAtTone(line.Tone)));
    EXPECT_EQ(line.Name, AccidentalSignsForDisplay(
                             gTonesNaming().GetToneNameWoctaveMarkings(line.Tone, &written, &fScore.Key(), false)))
        << line.Tone;
  }
  EXPECT_EQ(rungs, (std::vector<int>{62, 64, 65, 66, 67, 69, 71, 73, 74}));
  EXPECT_EQ(ladder.NoteInfo(1).RelativeTone, 4);
  SaveRender(ladder.OffscreenBitmap(), "i49b_ladder_dmajor.png");
  fScore.Key().SetSignature(0);
  fScore.Key().SetScaleRootMidiTone(-1);
  EXPECT_EQ(tInstToneLadder::RelativeToneColor(0), 0xFFFE0000);
  EXPECT_EQ(tInstToneLadder::RelativeToneColor(6), 0xFFABE859);
  EXPECT_EQ(tInstToneLadder::RelativeToneColor(11), 0xFFE84DBF);
  EXPECT_DOUBLE_EQ(ladder.PitchCurveThickness(), 0.15 * infos[0].Rect.height());
}

TEST_F(tTextInstTest, LadderOneToneMode)
{
  tInstToneLadder ladder;
  Place(ladder, 800, 400);
  Fill("h67");
  Paint(ladder);
  EXPECT_TRUE(ladder.OneToneMode());
  const double delta = ladder.SemiToneDeltaY();
  EXPECT_DOUBLE_EQ(ladder.LadderRight() - ladder.LadderLeft(), 6 * delta);
  EXPECT_DOUBLE_EQ(ladder.LadderLeft() + ladder.LadderRight(), 800);
  const QRectF box = ladder.NoteInfo(0).Rect;
  EXPECT_DOUBLE_EQ(box.center().x(), 400);
  EXPECT_DOUBLE_EQ(box.width(), 5 * delta);
  EXPECT_DOUBLE_EQ(ladder.ToneFontSize(), 0.8 * delta);
  for (const tGridLineInfo& line : ladder.GridLines())
    EXPECT_TRUE(line.IsDiatonic) << line.Tone;

  // A chromatic note: every rung shows, chromatic ones with both spellings; the sharp note sits
  // to the left of the ladder.
  Fill("h66");
  fQuestion->Items(0)->SetAbsoluteAccidental(tAccidental(tAccidentalUse::auAbsolute, -1));
  Paint(ladder);
  EXPECT_EQ(int(ladder.GridLines().size()), ladder.ToneHighestLine() - ladder.ToneLowestLine() + 1);
  for (const tGridLineInfo& line : ladder.GridLines())
    EXPECT_EQ(line.NameSharp.isEmpty(), line.IsDiatonic) << line.Tone;
  EXPECT_DOUBLE_EQ(ladder.NoteInfo(0).Rect.center().x(), ladder.LadderLeft() - 2 * ladder.SemiToneDeltaY());
  SaveRender(ladder.OffscreenBitmap(), "i49b_ladder_onetone.png");
}

TEST_F(tTextInstTest, MovableDoShowsOnlyTheChromaticRungThatIsUsed)
{
  gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnRelativeDo_DoMinor);
  tInstToneLadder ladder;
  Place(ladder, 800, 400);
  Fill("q60 q62 q64 q66 q67 q65 q64 q60");
  fQuestion->Items(3)->SetAbsoluteAccidental(tAccidental(tAccidentalUse::auAbsolute, -1));
  fQuestion->Items(2)->SetEvaluation(neLate);
  fQuestion->Items(3)->SetEvaluation(neTooLow);
  fQuestion->Items(4)->SetEvaluation(neCorrect);
  ladder.SetBarPlaying(1);
  // A sung line over the first four notes, a little flat on the third.
  ladder.SetShowPitchCurve(true);
  for (int note = 0; note < 4; ++note)
    for (int i = 0; i < 8; ++i) {
      const int tone = fQuestion->Items(note)->Tone();
      fPitches->ListOfPitch().Add(AudioItem(tone, note == 2 ? -30 : 5, note, 1000 * note + 120 * i));
    }
  Paint(ladder);
  EXPECT_EQ(ladder.LastCurvePath().elementCount(), 32);
  // In the ladder the curve runs on from note to note: one stroke.
  for (int i = 1; i < 32; ++i)
    EXPECT_TRUE(ladder.LastCurvePath().elementAt(i).isLineTo()) << i;
  EXPECT_FALSE(ladder.IsAbsolute());
  EXPECT_EQ(ladder.NoteInfo(3).RelativeTone, 6);
  EXPECT_EQ(ladder.NoteInfo(3).AccidentalRelative, -1);
  int chromatic = 0;
  for (const tGridLineInfo& line : ladder.GridLines()) {
    if (line.IsDiatonic)
      continue;
    ++chromatic;
    EXPECT_EQ(line.Tone, 66);
    const tAccidental sharp = tAccidental::CreateRaw(tAccidentalUse::auAbsolute, -1);
    EXPECT_EQ(line.Name, gTonesNaming().GetToneNameWoctaveMarkings(66, &sharp, &fScore.Key(), false));
    const tAccidental flat = tAccidental::CreateRaw(tAccidentalUse::auAbsolute, 1);
    EXPECT_NE(line.Name, gTonesNaming().GetToneNameWoctaveMarkings(66, &flat, &fScore.Key(), false));
  }
  EXPECT_EQ(chromatic, 1);
  EXPECT_EQ(tInstToneLadder::EvaluationSymbol(neLate), tVectorSymbolID::vsArrowRight);
  EXPECT_EQ(tInstToneLadder::EvaluationSymbol(neTooLow), tVectorSymbolID::vsArrowDownWrong);
  EXPECT_EQ(tInstToneLadder::EvaluationSymbol(neNotEvaluated), tVectorSymbolID::vsNone);
  EXPECT_DOUBLE_EQ(ladder.VectorSymbolScaling(), ladder.ToneFontSize() / 16);
  SaveRender(ladder.OffscreenBitmap(), "i49b_ladder_movabledo.png");
}

// ---------------------------------------------------------------------------------------------
// Painted straight (the screen check's recording)

// While the instruments paint straight, the tone names and the tone ladder paint onto the painter
// instead of copying their bitmap: their names reach a recording device as texts and no picture
// does, and the window shows the same as with the bitmap's copy, within the goldens' tolerance,
// at screen scale 1 and 2.
TEST_F(tTextInstTest, PaintedStraightTheNamesAreTexts)
{
  struct tStraightOff
  {
    ~tStraightOff()
    {
      tInstOffscreenBase::SetPaintStraight(false);
      ScreenMetrics.ScreenScale = 1;
      ScreenMetrics.InvScreenScale = 1;
    }
  } off;
  Fill("q60 q64 q67 q71 q72 q69");
  tInstToneNames names;
  tInstToneLadder ladder;
  for (const double scale : {1.0, 2.0}) {
    ScreenMetrics.ScreenScale = scale;
    ScreenMetrics.InvScreenScale = 1 / scale;
    for (tInstTextBase* inst : std::initializer_list<tInstTextBase*>{&names, &ladder}) {
      SCOPED_TRACE(QStringLiteral("%1 at scale %2").arg(inst == &names ? "names" : "ladder").arg(scale).toStdString());
      Place(*inst, 600, 260);
      inst->Resized();
      Paint(*inst);
      tInstOffscreenBase::SetPaintStraight(false);
      const QImage copied = inst->grab().toImage();
      tInstOffscreenBase::SetPaintStraight(true);
      inst->Refresh();
      const QImage straight = inst->grab().toImage();
      QTemporaryDir folder;
      const QString path = folder.filePath(QStringLiteral("text-inst-copied.png"));
      ASSERT_TRUE(copied.save(path));
      // (at scale 2 the copy is the bitmap shrunk pixel by pixel, the straight paint is drawn small)
      EXPECT_TRUE(MatchesGolden(straight, path, 48, scale == 1 ? 0.001 : 0.05));

      tTextRecordingDevice device(inst->size());
      {
        QPainter painter(&device);
        inst->PaintClient(painter, QRectF(inst->rect()));
      }
      EXPECT_EQ(device.Pictures(), 0) << "the bitmap was copied";
      const auto& infos = inst->NoteInfoList();
      ASSERT_FALSE(infos.empty());
      if (inst == &names)
        for (const tInstTextNoteInfo& info : infos)
          EXPECT_TRUE(device.Texts().contains(info.Text)) << info.Text.toStdString();
      else
        for (const tGridLineInfo& line : ladder.GridLines())
          if (line.IsDiatonic)
            EXPECT_TRUE(device.Texts().contains(line.Name))
                << line.Name.toStdString() << " in " << device.Texts().join(u'|').toStdString();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Names as the user reads them

// Every letter and fixed-do syllable with a flat, a double flat, a sharp and a double sharp: the
// tone names and the tone ladder draw each with its sign ("la♭", "A♯♯", also where a syllable and
// its flat spell a word), and no name keeps a written "b" or "#".
TEST_F(tTextInstTest, EveryNameIsDrawnWithItsSigns)
{
  using namespace kvShownToneNames;
  const std::vector<tCase> cases = Cases();
  tInstToneNames names;
  tInstToneLadder ladder;
  Place(names, 900, 300);
  Place(ladder, 900, 400);
  // Four cases a natural: its flat, double flat, sharp and double sharp in one voice.
  for (size_t first = 0; first < cases.size(); first += 4) {
    gTonesNaming().SetCurrentToneNaming(cases[first].Naming);
    QString text;
    for (size_t i = first; i < first + 4; ++i)
      text += QStringLiteral("q%1 ").arg(cases[i].Tone);
    fQuestion->Clear();
    kvEngineTest::FillVoice(*fQuestion, text.trimmed().toLatin1().constData());
    ASSERT_EQ(fQuestion->Count(), 4);
    for (int i = 0; i < 4; ++i)
      fQuestion->Items(i)->SetAbsoluteAccidental(Accidental(cases[first + size_t(i)]));
    fQuestion->UpdatedPlayedPosition(60);
    for (tInstTextBase* inst : std::initializer_list<tInstTextBase*>{&names, &ladder}) {
      tTextRecordingDevice device(inst->size());
      {
        QPainter painter(&device);
        tInstOffscreenBase::SetPaintStraight(true);
        inst->Refresh();
        inst->PaintClient(painter, QRectF(inst->rect()));
        tInstOffscreenBase::SetPaintStraight(false);
      }
      // A sign the text font lacks comes from a fallback font as a text item of its own, right
      // after its name.
      const QString drawn = device.Texts().join(QString());
      for (size_t i = first; i < first + 4; ++i)
        EXPECT_TRUE(drawn.contains(cases[i].Shown))
            << (inst == &names ? "names: " : "ladder: ") << cases[i].Written.toStdString() << " in "
            << device.Texts().join(u'|').toStdString();
      for (const QString& item : device.Texts())
        EXPECT_FALSE(HasWrittenSignAfterName(item)) << item.toStdString();
      if (cases[first].Written == QStringLiteral("lab"))
        SaveRender(inst->OffscreenBitmap(), inst == &names ? "names_fixed_do_la.png" : "ladder_fixed_do_la.png");
    }
  }
}

}  // namespace
