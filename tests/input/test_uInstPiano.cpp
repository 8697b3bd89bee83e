// The piano keyboard: its layout from width and range, the tone under the pointer, the events it
// posts, what it paints, and the instrument selector sending program changes to the synthesiser.
#include "kvInputFakes.h"
#include "kvShownToneNames.h"
#include "kvSynthRig.h"

#include "controls/uCtrlPaint.h"
#include "input/uInstPiano.h"
#include "input/uMngr.h"
#include "screens/kvPixelContrast.h"
#include "score/uVoiceLists.h"
#include "support/kvTempRoot.h"
#include "theory/uKey.h"

#include <QAction>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

using enum tInstEvent;
using enum tPianoImageType;

// Heights of the frame's top and bottom bands. The top band holds the selectors, so every placed
// height adds 60 to the key height; a 200-pixel key height gives 260.
constexpr int cFrameTop = 50;
constexpr int cFrameBottom = 10;

// An opaque ARGB image of one colour, used for every key, button and display image.
QImage Solid(int aWidth, int aHeight, QRgb aColor)
{
  QImage image(aWidth, aHeight, QImage::Format_ARGB32);
  image.fill(aColor);
  return image;
}

// A frame 10 pixels wide on either side, 50 high at the top (room for the selectors) and 10 at
// the bottom; stretch spans in cyan, the client marker in magenta.
QImage PianoFramePicture()
{
  // 40 x 70 pixels: the 10-row middle band between the two frame bands is the client area.
  QImage picture(40, cFrameTop + 10 + cFrameBottom, QImage::Format_ARGB32);
  picture.fill(0xFF303030);
  for (int y = cFrameTop; y < cFrameTop + 10; ++y)
    for (int x = 10; x < 30; ++x)
      picture.setPixel(x, y, 0xFFFF00FF);
  // Three-pixel cyan runs on the client marker's first and last rows (x 15 to 17) and on its outer
  // columns (rows 52 to 54).
  for (int x = 15; x <= 17; ++x) {
    picture.setPixel(x, cFrameTop, 0xFF00FFFF);
    picture.setPixel(x, cFrameTop + 9, 0xFF00FFFF);
  }
  for (int y = cFrameTop + 2; y <= cFrameTop + 4; ++y) {
    picture.setPixel(10, y, 0xFF00FFFF);
    picture.setPixel(29, y, 0xFF00FFFF);
  }
  return picture;
}

// Piano artwork with 24 x 200 white keys; black keys 14 wide and aBlackHeight high.
void FillArtwork(tImagesPiano& aPiano, int aBlackHeight = 100)
{
  // The last column of each white key is dark grey (0xFF404040), so neighbouring keys show a
  // border. The scale-degree test keeps its counting area clear of that column.
  QImage white = Solid(24, 200, 0xFFF0F0F0);
  for (int y = 0; y < 200; ++y)
    white.setPixel(23, y, 0xFF404040);
  aPiano.SetImageByType(pitWhiteKey, white);
  aPiano.SetImageByType(pitWhiteKeyDown, Solid(24, 200, 0xFFD0D0FF));
  aPiano.SetImageByType(pitBlackKey, Solid(14, aBlackHeight, 0xFF101010));
  aPiano.SetImageByType(pitBlackKeyDown, Solid(14, aBlackHeight, 0xFF404080));
  aPiano.SetImageByType(pitKeyHole, Solid(12, 8, 0xFF806040));
  // Up and down images of the four selector buttons differ only in grey, so a paint test can tell
  // which state is drawn.
  for (tPianoImageType type : {pitOctaveMinusUp, pitOctavePlusUp, pitMidiInstMinusUp, pitMidiInstPlusUp})
    aPiano.SetImageByType(type, Solid(20, 20, 0xFF505050));
  for (tPianoImageType type : {pitOctaveMinusDown, pitOctavePlusDown, pitMidiInstMinusDown, pitMidiInstPlusDown})
    aPiano.SetImageByType(type, Solid(20, 20, 0xFF707070));
  aPiano.SetImageByType(pitOctaveDisplay, Solid(40, 20, 0xFF202060));
  aPiano.SetImageByType(pitMidiInstDisplay, Solid(100, 20, 0xFF206020));
  aPiano.SetFrameImage(PianoFramePicture());
  // Called only after every key, button, display and frame image is set.
  aPiano.Loaded();
}

// The piano with a minimum height the test chooses.
class tPianoWithMinimum : public tInstPiano
{
public:
  // GetPreferredHeight consults this override, so a test can set the lower limit directly instead
  // of deriving it from the artwork.
  double GetMinimumHeight() const override { return fMinimum; }
  double fMinimum = 0;
};

// A manager that records every post with the tone of its note (-1 for no note).
class tPostRecorder : public tMngrBase
{
public:
  // The event and the tone of its note. The defaulted equality lets whole sequences be compared
  // with EXPECT_EQ.
  struct tPost
  {
    tInstEvent Event;
    int Tone;
    friend bool operator==(const tPost&, const tPost&) = default;
  };
  // Records first, then hands the event on to the base manager, so its normal handling still runs.
  void PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData) override
  {
    const tNote* note = DataNote(aData);
    fPosts.push_back({aEvent, note ? note->Tone() : -1});
    tMngrBase::PostInstEvent(aSender, aEvent, aData);
  }
  std::vector<tPost> fPosts;
};

class tInstPianoTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    FillArtwork(fArtwork);
    fPiano.SetFrames(&fArtwork);
  }
  // Places the piano with aKeys white keys and a 200-pixel key height.
  void Place(tInstPiano& aPiano, int aKeys, int aKeyHeight = 200)
  {
    // 24 pixels per white key plus 10 pixels of frame on each side. For 20 keys the width is 500,
    // and the height is 50 + 10 + aKeyHeight.
    aPiano.SetBounds(0, 0, 24 * aKeys + 20, cFrameTop + cFrameBottom + aKeyHeight);
    aPiano.Resized();
  }
  void MoveTo(QPointF aPoint)
  {
    // No button is held, so this is a plain hover move, sent synchronously.
    QMouseEvent move(QEvent::MouseMove, aPoint, fPiano.mapToGlobal(aPoint), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&fPiano, &move);
  }
  void Enter()
  {
    // The piano sees the pointer arrive before any move is sent.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&fPiano, &enter);
  }
  void Click(Qt::MouseButton aButton, QPointF aPoint)
  {
    // A full click: press with the button held, then release with no buttons left down. Both are
    // delivered before the call returns.
    QMouseEvent press(QEvent::MouseButtonPress, aPoint, fPiano.mapToGlobal(aPoint), aButton, aButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&fPiano, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, aPoint, fPiano.mapToGlobal(aPoint), aButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&fPiano, &release);
  }
  static QPointF Centre(const tRect& aRect)
  {
    // Divides by 2.0 so an odd span keeps its half pixel.
    return QPointF((aRect.Left + aRect.Right) / 2.0, (aRect.Top + aRect.Bottom) / 2.0);
  }

  tImagesPiano fArtwork;
  tInstPiano fPiano;
};

TEST_F(tInstPianoTest, WidthIsWholeKeysBetweenEightAndFiftyTwo)
{
  // Widths snap down to whole white keys. 1004 − 20 = 984 = 41 × 24 is kept as it is. 100 rises to
  // the minimum of 8 keys (212). 5000 caps at 52 keys. 1030 gives 42.08 keys, so 42 keys and 1028.
  EXPECT_EQ(fPiano.GetTruncWidth(1004), 1004);
  EXPECT_EQ(fPiano.GetTruncWidth(100), 212);
  EXPECT_EQ(fPiano.GetTruncWidth(5000), 24 * 52 + 20);
  EXPECT_EQ(fPiano.GetTruncWidth(1030), 1028);
  fPiano.SetBounds(0, 0, 1004, 260);
  EXPECT_EQ(fPiano.width(), 1004);
  EXPECT_EQ(fPiano.WhiteKeyCount(), 41);
  EXPECT_EQ(int(fPiano.WhiteKeys().size()), 41);
  EXPECT_EQ(fPiano.GetMaximumWidth(), 24 * 52 + 20);
  // Without artwork the width passes unchanged.
  tInstPiano bare;
  EXPECT_EQ(bare.GetTruncWidth(100), 100);
  EXPECT_EQ(bare.GetMaximumHeight(), 0);
}

TEST_F(tInstPianoTest, VisibleRangeFollowsTheExercisesRange)
{
  Place(fPiano, 20);
  struct tCase
  {
    int High, Low, Top, Bottom;
    const char* Display;
  };
  // Each case gives a high and low tone limit and the 20-key window expected for them. The default
  // window has 20 white keys, from the E at 52 to the C at 84.
  const tCase cases[] = {
      {-1, -1, 84, 52, "0"},    // the default range: the E below middle C up to C6
      {76, 40, 72, 40, "-1"},   // one octave down
      {79, 62, 84, 52, "0"},    // fits as it is
      {96, 70, 96, 64, "1"},    // one octave up
      {85, 56, 86, 53, "0"},    // fits only with a step smaller than an octave: the high limit is the top key
      {108, 21, 48, 16, "-3"},  // wider than the keyboard: whole octaves keeping the low limit
  };
  for (const tCase& c : cases) {
    // 480 is the key area of 20 white keys at 24 pixels each.
    fPiano.CalculateKeys(480, c.High, c.Low);
    SCOPED_TRACE(testing::Message() << c.High << ".." << c.Low);
    EXPECT_EQ(fPiano.TopKey(), c.Top);
    EXPECT_EQ(fPiano.BottomKey(), c.Bottom);
    EXPECT_EQ(fPiano.OctaveDisplayText(), c.Display);
    // Whatever shift is applied, both ends of the window land on white keys.
    EXPECT_FALSE(fPiano.IsBlackKey(fPiano.TopKey()));
    EXPECT_FALSE(fPiano.IsBlackKey(fPiano.BottomKey()));
  }
}

TEST_F(tInstPianoTest, KeysRectanglesAndToneLookupAgree)
{
  for (int keys : {8, 20, 41, 52}) {
    Place(fPiano, keys);
    SCOPED_TRACE(keys);
    // The ends of the white-key list match the window, and white plus black keys fill every
    // semitone in it exactly once.
    ASSERT_EQ(fPiano.WhiteKeyCount(), keys);
    EXPECT_EQ(fPiano.WhiteKeys().front()->MidiTone(), fPiano.BottomKey());
    EXPECT_EQ(fPiano.WhiteKeys().back()->MidiTone(), fPiano.TopKey());
    EXPECT_EQ(int(fPiano.WhiteKeys().size() + fPiano.BlackKeys().size()), fPiano.TopKey() - fPiano.BottomKey() + 1);
    for (const auto* keyList : {&fPiano.WhiteKeys(), &fPiano.BlackKeys()})
      for (const auto& key : *keyList) {
        const int tone = key->MidiTone();
        tRect rect;
        ASSERT_TRUE(fPiano.RectByMidiTone(tone, rect, false));
        EXPECT_EQ(rect, key->Rect()) << tone;
        EXPECT_EQ(fPiano.KeyByMidiTone(tone), key.get()) << tone;
        // The centre of a black key, and of a white key's part below the black keys.
        QPointF centre = Centre(rect);
        // A white key's rectangle reaches up under the black keys. Its centre may be covered
        // there, so the test point moves 10 pixels above its bottom edge.
        if (!fPiano.IsBlackKey(tone))
          centre.setY(rect.Bottom - 10);
        EXPECT_EQ(fPiano.ToneAtPoint(centre.x(), centre.y()), tone);
      }
  }
  tRect rect;
  EXPECT_FALSE(fPiano.RectByMidiTone(fPiano.TopKey() + 1, rect, false));
  EXPECT_EQ(fPiano.KeyByMidiTone(fPiano.BottomKey() - 1), nullptr);
  // x 5 lies in the 10-pixel left frame, and y 20 in the 50-pixel top band.
  EXPECT_EQ(fPiano.ToneAtPoint(5, 100), -1);   // on the frame
  EXPECT_EQ(fPiano.ToneAtPoint(100, 20), -1);  // above the keys
}

TEST_F(tInstPianoTest, BlackKeyCoversTheWhiteKeysItOverlaps)
{
  Place(fPiano, 20);
  tRect black;
  ASSERT_TRUE(fPiano.RectByMidiTone(61, black, false));
  tRect white;
  ASSERT_TRUE(fPiano.RectByMidiTone(60, white, false));
  // A point on the C key's rectangle that the C sharp covers.
  ASSERT_GT(black.Left, white.Left);
  ASSERT_LT(black.Left, white.Right);
  // Above the black key's bottom edge the black key wins the lookup. Ten pixels below it, the
  // white key's tone is returned.
  EXPECT_EQ(fPiano.ToneAtPoint(white.Right - 2, black.Top + 10), 61);
  EXPECT_EQ(fPiano.ToneAtPoint(white.Right - 2, black.Bottom + 10), 60);
  // Between the black keys the white rectangle is narrowed to the uncovered part.
  tRect between;
  // With the last argument true, D's rectangle shrinks to the strip between C sharp and D sharp.
  ASSERT_TRUE(fPiano.RectByMidiTone(62, between, true));
  tRect dSharp;
  ASSERT_TRUE(fPiano.RectByMidiTone(63, dSharp, false));
  EXPECT_EQ(between.Left, black.Right);
  EXPECT_EQ(between.Right, dSharp.Left);
}

TEST_F(tInstPianoTest, BlackKeysLeaveNinetyPixelsOfWhiteKey)
{
  tImagesPiano tall;
  // Black-key artwork as tall as the white keys, to exercise the height limit.
  FillArtwork(tall, 200);
  tInstPiano piano;
  piano.SetFrames(&tall);
  Place(piano, 20, 200);
  EXPECT_EQ(piano.ScaledWhiteKeyHeight(), 200);
  // At a key height of 200 the black keys stop 90 pixels short: 200 − 90 = 110.
  EXPECT_EQ(piano.ScaledBlackKeyHeight(), 110);
  Place(piano, 20, 150);
  EXPECT_EQ(piano.ScaledWhiteKeyHeight(), 150);
  EXPECT_EQ(piano.ScaledBlackKeyHeight(), 80);
  // With the ordinary artwork the black keys keep the images' proportion.
  Place(fPiano, 20, 200);
  // 100 of 200 pixels already leaves more than 90 of white key, so the artwork ratio holds.
  EXPECT_EQ(fPiano.ScaledBlackKeyHeight(), 100);
}

TEST_F(tInstPianoTest, PreferredHeightIsAMultipleOfSixWithinTheLimits)
{
  tPianoWithMinimum piano;
  piano.SetFrames(&fArtwork);
  piano.fMinimum = 50;
  // A request of 100 rounds down to the multiple of six, 96, because the minimum of 50 is lower.
  EXPECT_EQ(piano.GetPreferredHeight(100), 96);
  piano.fMinimum = 120;
  // The minimum wins even when it isn't a multiple of six. A large request is capped at the
  // artwork maximum of 260.
  EXPECT_EQ(piano.GetPreferredHeight(100), 120);
  EXPECT_EQ(piano.GetPreferredHeight(1000), cFrameTop + cFrameBottom + 200);
  // The artwork's own limits.
  EXPECT_EQ(fPiano.GetMinimumHeight(), 100 + cFrameTop + cFrameBottom);
  fPiano.SetScreenSizeAdaption(tScreenSizeAdaption::ssaSmall);
  // In the small adaptation the expected values count the top band as 10 rather than 50. The width
  // caps at 52 keys of 14 pixels: 748.
  EXPECT_EQ(fPiano.GetMinimumHeight(), 76 + cFrameBottom + 10);
  EXPECT_EQ(fPiano.GetMaximumHeight(), cFrameBottom + 200 + 10);
  EXPECT_EQ(fPiano.GetTruncWidth(1000), 14 * 52 + 20);
}

TEST_F(tInstPianoTest, OctaveButtonsShiftWithinTheKeyboardsRange)
{
  Place(fPiano, 20);
  const QPointF plus = fPiano.OctavePlusRect().center();
  const QPointF minus = fPiano.OctaveMinusRect().center();
  std::vector<std::pair<int, int>> ranges;
  for (int i = 0; i < 3; ++i) {
    Click(Qt::LeftButton, plus);
    ranges.emplace_back(fPiano.BottomKey(), fPiano.TopKey());
  }
  // Each plus shifts the 20-key window up an octave, from 52–84 to 64–96 and then 76–108. A third
  // press leaves it at 76–108.
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{64, 96}, {76, 108}, {76, 108}}));
  EXPECT_EQ(fPiano.OctaveDisplayText(), "2");
  EXPECT_EQ(fPiano.WhiteKeys().front()->MidiTone(), 76);
  // A click on the octave display returns the window to its default top of 84.
  Click(Qt::LeftButton, fPiano.OctaveDisplayRect().center());
  EXPECT_EQ(fPiano.TopKey(), 84);
  ranges.clear();
  for (int i = 0; i < 3; ++i) {
    Click(Qt::LeftButton, minus);
    ranges.emplace_back(fPiano.BottomKey(), fPiano.TopKey());
  }
  // Downward the window stops at 28–60 the same way.
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{40, 72}, {28, 60}, {28, 60}}));
  EXPECT_EQ(fPiano.ButtonDown(), pitNone);
}

TEST_F(tInstPianoTest, MovesAndPressesPostToneEvents)
{
  Place(fPiano, 20);
  tPostRecorder manager;
  fPiano.SetInstrumentManager(&manager);
  // The enter event comes first, so the first move already posts instrument and tone entry.
  Enter();
  tRect c4;
  ASSERT_TRUE(fPiano.RectByMidiTone(60, c4, false));
  tRect cSharp;
  ASSERT_TRUE(fPiano.RectByMidiTone(61, cSharp, false));
  MoveTo(QPointF(c4.Left + 5, c4.Bottom - 10));
  MoveTo(QPointF(c4.Left + 6, c4.Bottom - 10));
  MoveTo(Centre(cSharp));
  Click(Qt::LeftButton, Centre(cSharp));
  // With the drag state off every move leaves and enters again.
  const std::vector<tPostRecorder::tPost> expected = {
      {ieInstrumentEnter, 60}, {ieToneEnter, 60},                                                    // first move
      {ieToneLeave, 60},       {ieInstrumentLeave, -1}, {ieInstrumentEnter, 60}, {ieToneEnter, 60},  // same key
      {ieToneLeave, 60},       {ieInstrumentLeave, -1}, {ieInstrumentEnter, 61}, {ieToneEnter, 61},  // black key
      {ieToneLeave, 61},       {ieInstrumentLeave, -1}, {ieInstrumentEnter, 61}, {ieToneEnter, 61},  // press
      {ieMouseDown, 61},       {ieMouseUp, 61},
  };
  EXPECT_EQ(manager.fPosts, expected);
  // A press on a selector, away from the keys, ends with a release without data.
  MoveTo(QPointF(5, 5));
  manager.fPosts.clear();
  Click(Qt::LeftButton, fPiano.OctaveDisplayRect().center());
  // A press on the octave display carries no note. Its release is posted twice, each time without
  // data.
  EXPECT_EQ(manager.fPosts, (std::vector<tPostRecorder::tPost>{{ieMouseDown, -1}, {ieMouseUp, -1}, {ieMouseUp, -1}}));
  // Detached because the local manager is destroyed before the fixture's piano.
  fPiano.SetInstrumentManager(nullptr);
}

TEST_F(tInstPianoTest, InstrumentEntryDisplayText)
{
  const std::pair<const char*, const char*> cases[] = {
      {"1 - Piano 1", "Piano 1"},
      {"12 - Yamaha Grand", " Grand"},
      {"Organ", "Organ"},
      {"3 - yamaha Grand", "yamaha Grand"},
  };
  // A leading number and " - " are dropped, and text without that prefix passes unchanged. After
  // the prefix, one capitalised word is removed too, leaving the space before "Grand". The
  // lower-case spelling is kept.
  for (const auto& [entry, shown] : cases)
    EXPECT_EQ(tInstPiano::InstrumentDisplayText(entry), shown) << entry;
}

TEST_F(tInstPianoTest, HelpTopicsOnTheSelectors)
{
  Place(fPiano, 41);
  const tHelpTopicDataArray topics = fPiano.GetHelpTopics();
  // With 41 keys there are two topics. The first is anchored top left at the octave display's
  // centre; the second is anchored top right with a negative x offset.
  ASSERT_EQ(topics.size(), 2U);
  EXPECT_EQ(topics[0].fProgStringID, 6712);
  EXPECT_EQ(topics[0].fReferencePoint, tReferencePoint::rpsTopLeft);
  EXPECT_EQ(topics[0].fPositionOffsetX, RoundInt(fPiano.OctaveDisplayRect().center().x()));
  EXPECT_EQ(topics[1].fProgStringID, 6714);
  EXPECT_EQ(topics[1].fReferencePoint, tReferencePoint::rpsTopRight);
  EXPECT_LT(topics[1].fPositionOffsetX, 0);
  // The very small adaptation shows no topics.
  fPiano.SetScreenSizeAdaption(tScreenSizeAdaption::ssaVerySmall);
  EXPECT_TRUE(fPiano.GetHelpTopics().empty());
}

// ---- painting ----

class tInstPianoPaintTest : public tInstPianoTest
{
protected:
  void SetUp() override
  {
    tInstPianoTest::SetUp();
    // The answer voice becomes the limited voice of the question list, and the manager reads notes
    // through that list. Notes added to fAnswer therefore show up on the keys.
    fAnswer = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fScore.Add(fAnswer);
    fScore.SetLimitedVoice(fAnswer);
    fManager.SetVoiceList(&fScore);
    fPiano.SetInstrumentManager(&fManager);
    fPiano.SetToneImages(&fTones);
    Place(fPiano, 20);
  }
  // The derived fixture's manager is destroyed before the base fixture's piano, so the piano's
  // pointer to it is cleared first.
  void TearDown() override { fPiano.SetInstrumentManager(nullptr); }
  tNote* AddNote(int aTone)
  {
    auto* note = new tNote(aTone, 0, -1, tNoteEvaluation::neNotEvaluated);
    fAnswer->AddNote(note);
    return note;
  }
  // The topmost row at x where the picture differs from aBase; -1 when none.
  static int TopmostChange(const QImage& aImage, const QImage& aBase, int aX)
  {
    for (int y = 0; y < aImage.height(); ++y)
      if (aImage.pixel(aX, y) != aBase.pixel(aX, y))
        return y;
    return -1;
  }
  static bool HasColourIn(const QImage& aImage, const QRect& aArea, QRgb aColour)
  {
    for (int y = aArea.top(); y <= aArea.bottom(); ++y)
      for (int x = aArea.left(); x <= aArea.right(); ++x)
        if (aImage.pixel(x, y) == aColour)
          return true;
    return false;
  }

  tMngrBase fManager;
  tVoiceListQuestion fScore{true};
  tVoiceStaff* fAnswer = nullptr;
  tImagesTone fTones;
};

TEST_F(tInstPianoPaintTest, KeysLabelsAndSelectorsAreDrawn)
{
  const QImage image = fPiano.grab().toImage();
  // The file is written for inspection only; no assertion reads it back.
  image.save(QStringLiteral("/tmp/kv_piano_keys.png"));
  tRect e3;
  ASSERT_TRUE(fPiano.RectByMidiTone(52, e3, false));
  // The E at 52 is the bottom key. Thirty pixels above its bottom it shows the plain white-key
  // colour, and on F sharp 20 pixels below the top it shows the black-key colour.
  EXPECT_EQ(image.pixel(e3.Left + 5, e3.Bottom - 30), 0xFFF0F0F0U);
  tRect fSharp;
  ASSERT_TRUE(fPiano.RectByMidiTone(54, fSharp, false));
  EXPECT_EQ(image.pixel(fSharp.Left + 5, fSharp.Top + 20), 0xFF101010U);
  // The C keys carry their names near the bottom, in a grey that reads on the white key.
  {
    tRect rect;
    ASSERT_TRUE(fPiano.RectByMidiTone(72, rect, false));
    // The C5 label area, inset 3 pixels on each side, covering the 56 rows that end 4 pixels above
    // the key's bottom.
    const QRect label(rect.Left + 3, rect.Bottom - 60, rect.Width() - 6, 56);
    const QColor key = kvScreensTest::DominantColor(image, label);
    EXPECT_GT(kvScreensTest::RelativeLuminance(key), 0.8) << "a white key: " << qPrintable(key.name());
    // 4.5:1 is the usual WCAG contrast threshold for text.
    EXPECT_GE(kvScreensTest::MaxContrast(image, label, key), 4.5);
  }
  // The key hole on middle C.
  tRect c4;
  ASSERT_TRUE(fPiano.RectByMidiTone(60, c4, false));
  EXPECT_TRUE(HasColourIn(image, QRect(c4.Left, c4.Bottom - 40, c4.Width(), 40), 0xFF806040));
  // The octave display's white digit and the selector buttons.
  EXPECT_TRUE(HasColourIn(image, fPiano.OctaveDisplayRect().toRect(), 0xFFFFFFFF));
  EXPECT_EQ(image.pixel(fPiano.OctaveMinusRect().topLeft().toPoint() + QPoint(2, 2)), 0xFF505050U);
  EXPECT_EQ(image.pixel(fPiano.MidiInstPlusRect().topLeft().toPoint() + QPoint(2, 2)), 0xFF505050U);
}

TEST_F(tInstPianoPaintTest, EqualTonesStackEightPixelsApart)
{
  // The base picture is taken before any note, so every later difference at this column comes from
  // the drawn tones.
  const QImage base = fPiano.grab().toImage();
  tRect e4;
  ASSERT_TRUE(fPiano.RectByMidiTone(64, e4, false));
  const int x = (e4.Left + e4.Right) / 2;
  AddNote(64);
  const QImage one = fPiano.grab().toImage();
  AddNote(64);
  const QImage two = fPiano.grab().toImage();
  two.save(QStringLiteral("/tmp/kv_piano_tones.png"));
  const int top1 = TopmostChange(one, base, x);
  const int top2 = TopmostChange(two, base, x);
  ASSERT_GT(top1, 0);
  // A second equal tone is drawn 8 pixels higher, so the topmost changed row rises by exactly 8.
  EXPECT_EQ(top1 - top2, 8);
}

TEST_F(tInstPianoPaintTest, PermanentNoteNameIsRed)
{
  tRect e4;
  ASSERT_TRUE(fPiano.RectByMidiTone(64, e4, false));
  const QRect area(e4.Left, e4.Bottom - 40, e4.Width(), 40);
  auto redPixels = [&](const QImage& aImage) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb p = aImage.pixel(x, y);
        // A pixel counts as red when its red channel is at least 200 and its green and blue
        // channels are at most 80.
        count += qRed(p) >= 200 && qGreen(p) <= 80 && qBlue(p) <= 80 ? 1 : 0;
      }
    return count;
  };
  tNote* note = AddNote(64);
  EXPECT_EQ(redPixels(fPiano.grab().toImage()), 0);
  // Only the preselected relation turns the note's name red; before it the count is zero.
  note->SetQuestionRelation(tQuestionRelation::qrPreselected);
  const QImage image = fPiano.grab().toImage();
  image.save(QStringLiteral("/tmp/kv_piano_permanent.png"));
  EXPECT_GT(redPixels(image), 3);
}

TEST_F(tInstPianoTest, ScaleDegreesOnTheScaleTones)
{
  tVoiceListEdit score(false);
  // A scale on C, so D at 62 carries a degree.
  score.Key().SetScaleRootMidiTone(60);
  tMngrBase manager;
  manager.SetVoiceList(&score);
  fPiano.SetInstrumentManager(&manager);
  Place(fPiano, 20);
  tRect d4;
  ASSERT_TRUE(fPiano.RectByMidiTone(62, d4, false));
  // The label of a white key sits just below the black keys.
  const QRect area(d4.Left, d4.Top + fPiano.ScaledBlackKeyHeight(), d4.Width(), 20);
  auto darkPixels = [&](const QImage& aImage) {
    int count = 0;
    // Stops two columns short of the right edge, so the dark border column of the white-key
    // artwork is never counted.
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x < area.right() - 1; ++x)
        count += qGray(aImage.pixel(x, y)) < 100 ? 1 : 0;
    return count;
  };
  EXPECT_EQ(darkPixels(fPiano.grab().toImage()), 0);
  score.SetEditVoiceOption(tEditVoiceOption::soShowScaleDegrees, true);
  const QImage image = fPiano.grab().toImage();
  image.save(QStringLiteral("/tmp/kv_piano_degrees.png"));
  EXPECT_GT(darkPixels(image), 5);
  // Both links are cleared before the local list and manager go out of scope.
  fPiano.SetInstrumentManager(nullptr);
  manager.SetVoiceList(nullptr);
}

// ---- the instrument selector ----

class tInstPianoSynthTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    // The rig's root path gets a trailing separator.
    fSynth.Start(fRoot->Path() + "/");
    FillArtwork(fArtwork);
    fPiano = std::make_unique<tInstPiano>();
    fPiano->SetFrames(&fArtwork);
    // 41 white keys at a height of 260.
    fPiano->SetBounds(0, 0, 24 * 41 + 20, 260);
    fProfile = fSynth.Player->GetProfile(tMainProfile::Create(tMainProfileID::ptPiano));
    fPiano->SetProfile(fProfile);
    // Messages sent while setting up are discarded, so Sent() returns only what the test causes.
    fSynth.System.ClearSent();
  }
  void TearDown() override
  {
    // The piano goes first, while the synthesiser and the profile it was given still exist.
    fPiano.reset();
    fSynth.Stop();
    tTempRootTest::TearDown();
  }
  void Press(QPointF aPoint)
  {
    QMouseEvent press(QEvent::MouseButtonPress, aPoint, aPoint, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fPiano.get(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, aPoint, aPoint, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fPiano.get(), &release);
  }
  std::vector<uint32_t> Sent()
  {
    std::vector<uint32_t> words;
    // Only the low 16 bits of each word are kept: the status byte and the first data byte above
    // it. Program 1 on channel 0 reads 0x01C0.
    for (uint32_t word : fSynth.System.SentTo("Synth"))
      words.push_back(word & 0xFFFF);
    fSynth.System.ClearSent();
    return words;
  }

  tSynthRig fSynth;
  tImagesPiano fArtwork;
  std::unique_ptr<tInstPiano> fPiano;
  tProfile* fProfile = nullptr;
};

TEST_F(tInstPianoSynthTest, PlusSendsTheNextProgramAndThePopupOnlyChanges)
{
  ASSERT_NE(fProfile, nullptr);
  ASSERT_EQ(fPiano->InstrumentNames().size(), 128U);
  EXPECT_EQ(fPiano->InstrumentNames().front().Text, "1 - Piano 1");
  const int program = fProfile->Instrument();
  // 0xC0 is the program-change status; the channel fills its low four bits.
  const uint32_t status = 0xC0 | uint32_t(fProfile->Channel());
  // The display shows the chosen entry's name in light grey.
  const QImage image = fPiano->grab().toImage();
  image.save(QStringLiteral("/tmp/kv_piano_selector.png"));
  int light = 0;
  const QRect display = fPiano->MidiInstDisplayRect().toRect();
  for (int y = display.top(); y <= display.bottom(); ++y)
    for (int x = display.left(); x <= display.right(); ++x)
      light += qGray(image.pixel(x, y)) > 180 ? 1 : 0;
  EXPECT_GT(light, 10);
  // Plus moves the profile to the next program and sends exactly one program change for it.
  Press(fPiano->MidiInstPlusRect().center());
  EXPECT_EQ(fProfile->Instrument(), program + 1);
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{status | uint32_t(program + 1) << 8}));

  // The selector index catches up with the profile only when the piano paints.
  fPiano->grab();  // painting synchronises the selection
  EXPECT_EQ(fPiano->SelectorIndex(), program + 1);
  fPiano->FillInstrumentPopup();
  QList<QAction*> actions = fPiano->PopupInstrumentNames()->actions();
  ASSERT_EQ(actions.size(), 128);
  // Choosing the entry already selected changes nothing and sends nothing.
  actions[program + 1]->trigger();
  EXPECT_TRUE(Sent().empty());
  // Choosing another entry sends that program and moves the popup index to it.
  actions[5]->trigger();
  EXPECT_EQ(fProfile->Instrument(), 5);
  EXPECT_EQ(fPiano->PopUpMenuIndex(), 5);
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{status | 5U << 8}));
  // Minus at the first entry stays there.
  actions[0]->trigger();
  // Returns to the first entry and drains its message, so Minus is tested from index 0.
  Sent();
  Press(fPiano->MidiInstMinusRect().center());
  EXPECT_EQ(fProfile->Instrument(), 0);
}

TEST_F(tInstPianoSynthTest, PercussionKitWithoutProgramSendsNothing)
{
  // With bank 128 the list holds a single entry.
  fProfile->SetBank(128);
  fPiano->SetProfile(fProfile);
  ASSERT_EQ(fPiano->InstrumentNames().size(), 1U);
  const int program = fProfile->Instrument();
  // Selecting and syncing that entry leaves the program as it was and sends no message.
  fPiano->SelectInstrument(0);
  fPiano->SyncInstrumentIndex();
  EXPECT_EQ(fProfile->Instrument(), program);
  EXPECT_TRUE(Sent().empty());
}

// Every letter and fixed-do syllable with a flat, a double flat, a sharp and a double sharp: the
// name on the key carries its sign ("la♭", "C♯♯"), never a written "b" or "#".
TEST_F(tInstPianoPaintTest, EveryToneNameOnAKeyCarriesItsSigns)
{
  // Each case replaces the answer voice's contents with one note at the case's tone and
  // accidental, before the name on its key is checked.
  kvShownToneNames::ExpectEachNameDrawn(fPiano, [&](const kvShownToneNames::tCase& aCase) {
    fAnswer->Clear();
    AddNote(aCase.Tone)->SetAbsoluteAccidental(kvShownToneNames::Accidental(aCase));
  });
}

}  // namespace
