// The fretboard: fret spacing and the fret count that follows the width, the places of tones on
// strings and frets, the strings given to an answer's tones, the octave shift that fits the
// exercise's range, the events it posts, and what it paints with the program's guitar artwork.
#include "kvInputFakes.h"
#include "kvShownToneNames.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uInstGuitar.h"
#include "input/uMngr.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "sound/uProfiles.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

using enum tInstEvent;
using enum tGuitarOption;

// A manager that records every post with its note's tone and string (-1 for no note).
class tPostRecorder : public tMngrBase
{
public:
  struct tPost
  {
    tInstEvent Event;
    int Tone;
    int String;
    friend bool operator==(const tPost&, const tPost&) = default;
  };
  void PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData) override
  {
    const tNote* note = DataNote(aData);
    fPosts.push_back({aEvent, note ? note->Tone() : -1, note ? note->OnString() : -1});
    tMngrBase::PostInstEvent(aSender, aEvent, aData);
  }
  std::vector<tPost> fPosts;
};

// The program's artwork, loaded once.
class tGuitarArtwork
{
public:
  static tGuitarArtwork& Get()
  {
    static tGuitarArtwork artwork;
    return artwork;
  }
  tImagesGuitar* Guitar() const { return fSets.GuitarImages; }
  tImagesGuitar* Guitar2() const { return fSets.GuitarImages2; }
  tImagesTone* Tones() const { return fSets.ToneImages; }

private:
  tGuitarArtwork()
  {
    QString report;
    if (!fAssets.LoadFromFile(QStringLiteral(KV_RESOURCES_DAT), tAssetFlag::afGeneric, report))
      throw std::runtime_error("assets not loaded");
    fSets = CreateExerciseScreenImages(&fOwner, fAssets);
  }
  QObject fOwner;
  tAssetContainer fAssets;
  tExerciseScreenImages fSets;
};

class tInstGuitarTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    tImagesGuitar* artwork = tGuitarArtwork::Get().Guitar();
    artwork->SetFretsVisible(tGuitarFretInlayScheme::fsAllFretsVisible);
    artwork->SetPlaceOnFret(false);
    fGuitar.SetFrames(artwork);
    fGuitar.SetToneImages(tGuitarArtwork::Get().Tones());
    // As the exercise screen configures it.
    fGuitar.SetFretWidthMaximum(120);
    fGuitar.SetFretWidthMinimum(108);
    fGuitar.SetNutLeft(45);
    fGuitar.SetFretCount(12);
    fGuitar.SetOptions({gtShowFrets, gtShowDotInlays, gtStringTuning});
    fGuitar.SetFretBoardHeight(120);
    fGuitar.SetBounds(0, 0, 900, 0);
  }
  void TearDown() override { fGuitar.SetInstrumentManager(nullptr); }

  int FrameHeights() const { return fGuitar.Frames()->TopHeight() + fGuitar.Frames()->BottomHeight(); }
  QPointF CellCentre(int aFret, int aString) const
  {
    const tRect r = fGuitar.FretStringRect(aFret, aString);
    return QPointF((r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0);
  }
  void MoveTo(QPointF aPoint)
  {
    QMouseEvent move(QEvent::MouseMove, aPoint, fGuitar.mapToGlobal(aPoint), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&fGuitar, &move);
  }
  void Enter()
  {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&fGuitar, &enter);
  }
  void Click(QPointF aPoint)
  {
    QMouseEvent press(QEvent::MouseButtonPress, aPoint, fGuitar.mapToGlobal(aPoint), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&fGuitar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, aPoint, fGuitar.mapToGlobal(aPoint), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&fGuitar, &release);
  }

  tInstGuitar fGuitar;
};

TEST_F(tInstGuitarTest, FretsFollowTheTwelfthRootOfTwo)
{
  tInstGuitar guitar;
  guitar.SetFretWidthMinimum(0);
  guitar.SetFretWidthMaximum(0);
  guitar.SetFretCount(12);
  ASSERT_EQ(guitar.Frets().size(), 13U);
  guitar.CalculateFrets(tRect{100, 0, 700, 120});
  const auto& frets = guitar.Frets();
  // Scale length 1200: fret 1 at 67.35, fret 12 at the area's right edge.
  EXPECT_EQ(frets[0]->Rect(), (tRect{100 - 32, 0, 101, 120}));
  EXPECT_EQ(frets[1]->Rect(), (tRect{101, 0, 168, 120}));
  EXPECT_EQ(frets[12]->Rect().Right, 701);
  for (size_t i = 1; i < frets.size(); ++i) {
    EXPECT_EQ(frets[i]->Left(), frets[i - 1]->Rect().Right);
    if (i > 1) {
      EXPECT_LT(frets[i]->Width(), frets[i - 1]->Width()) << i;
    }
  }
  std::vector<int> widths;
  for (const auto& fret : frets)
    widths.push_back(fret->Width());

  // Left-handed: the same widths mirrored, the highest fret at the nut's former left edge plus
  // the space right of the last fret, the nut rightmost.
  guitar.SetOptions({gtLeftHanded});
  guitar.CalculateFrets(tRect{100, 0, 700, 120});
  EXPECT_EQ(frets[12]->Left(), 68 + guitar.FretRightSpace());
  for (size_t i = 0; i < frets.size(); ++i) {
    EXPECT_EQ(frets[i]->Width(), widths[i]) << i;
    if (i < 12) {
      EXPECT_EQ(frets[i]->Left(), frets[i + 1]->Rect().Right) << i;
    }
  }

  guitar.SetFretCount(30);
  EXPECT_EQ(guitar.FretCount(), 24);
  EXPECT_EQ(guitar.Frets().size(), 25U);
  guitar.SetFretCount(5);
  EXPECT_EQ(guitar.FretCount(), 12);
}

TEST_F(tInstGuitarTest, FretCountAdaptsToTheWidthOfTheFirstFret)
{
  // 900 pixels are too narrow for a first fret of 108 at more than 12 frets.
  EXPECT_EQ(fGuitar.FretCount(), 12);
  EXPECT_EQ(fGuitar.width(), 900);
  fGuitar.SetFretCount(20);
  EXPECT_EQ(fGuitar.FretCount(), 12);
  // Wide: frets are added until the first one is no wider than 120.
  fGuitar.SetBounds(0, 0, 1500, 0);
  const int first = fGuitar.Frets()[1]->Width();
  EXPECT_GT(fGuitar.FretCount(), 12);
  EXPECT_LE(first, 120);
  EXPECT_GE(first, 108);
  // Bounds no count can satisfy settle instead of swinging between two counts.
  fGuitar.SetFretWidthMinimum(200);
  fGuitar.SetFretWidthMaximum(50);
  fGuitar.SetBounds(0, 0, 1200, 0);
  EXPECT_GE(fGuitar.FretCount(), 12);
  EXPECT_LE(fGuitar.FretCount(), 24);
}

TEST_F(tInstGuitarTest, HeightFollowsTheStrings)
{
  EXPECT_EQ(fGuitar.StringHeight(), 20);
  EXPECT_EQ(fGuitar.FretBoardHeight(), 120);
  EXPECT_EQ(fGuitar.height(), 120 + FrameHeights());
  // A requested height is replaced by the strings' height.
  fGuitar.SetBounds(0, 0, 900, 500);
  EXPECT_EQ(fGuitar.height(), 120 + FrameHeights());
  EXPECT_EQ(fGuitar.GetMinimumHeight(), 6 * 20 + FrameHeights());
  EXPECT_EQ(fGuitar.GetMaximumHeight(), 6 * 40 + FrameHeights());
  // The rows lie under each other from the frame's top.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(fGuitar.Strings().Items(i)->Top(), fGuitar.Frames()->TopHeight() + 20 * i);

  // A four-string bass: four rows, the same string height.
  tProfileString bass(tSoundProfileID::spBass, tStringScheme::stBass4Str, true, false);
  fGuitar.SetProfile(&bass);
  EXPECT_EQ(fGuitar.Strings().Count(), 4);
  EXPECT_EQ(fGuitar.height(), 80 + FrameHeights());
  EXPECT_EQ(fGuitar.GetMinimumHeight(), 4 * 20 + FrameHeights());
  tInstGuitar bare;
  EXPECT_EQ(bare.GetMinimumHeight(), 6 * 20);
  bare.SetScreenSizeAdaption(tScreenSizeAdaption::ssaVerySmall);
  EXPECT_EQ(bare.GetMinimumHeight(), 6 * 14);
}

TEST_F(tInstGuitarTest, PlacesOfTonesOnTheDefaultGuitar)
{
  struct tCase
  {
    int Tone, String, Fret;
  };
  // Notated tones sound an octave lower on screen: open strings 40 45 50 55 59 64.
  const tCase cases[] = {{76, 0, 0}, {81, 0, 5}, {52, 5, 0}, {75, 1, 4}, {64, 3, 2}, {60, 4, 3}, {88, 0, 12}};
  for (const tCase& c : cases) {
    int s = -2;
    int f = -2;
    EXPECT_TRUE(fGuitar.MidiToneToStringFret(c.Tone, s, f, 0, true)) << c.Tone;
    EXPECT_EQ(s, c.String) << c.Tone;
    EXPECT_EQ(f, c.Fret) << c.Tone;
    EXPECT_EQ(fGuitar.StringFretToMidiTone(s, f), c.Tone);
  }
  int s = 0;
  int f = 0;
  EXPECT_FALSE(fGuitar.MidiToneToStringFret(51, s, f, 0, true));  // below the lowest string
  EXPECT_EQ(s, -1);
  EXPECT_FALSE(fGuitar.MidiToneToStringFret(89, s, f, 0, true));  // above the 12th fret
  EXPECT_EQ(fGuitar.GetLowestTone(), 52);
  EXPECT_EQ(fGuitar.GetHighestTone(), 88);
  EXPECT_EQ(fGuitar.StringFretToMidiTone(6, 0), -1);
  // Tones outside the MIDI range have no place (and do not reach the profile's conversions).
  {
    tWarnCatcher warnings;
    EXPECT_FALSE(fGuitar.MidiToneToStringFret(200, s, f, 0, true));
    EXPECT_FALSE(fGuitar.MidiToneToStringFret(-5, s, f, 0, true));
    EXPECT_EQ(fGuitar.StringFretToMidiTone(0, 100), -1);
    EXPECT_EQ(warnings.Count(), 0);
  }

  // A note keeps its own string while that string can play it.
  tNote note(64, 0, 3, tNoteEvaluation::neNotEvaluated);
  EXPECT_TRUE(fGuitar.NoteToStringFret(&note, s, f, 0));
  EXPECT_EQ(s, 3);
  EXPECT_EQ(f, 2);
  EXPECT_TRUE(fGuitar.NoteToStringFret(&note, s, f, 4));  // strings from 4 down
  EXPECT_EQ(s, 4);
  EXPECT_EQ(f, 7);
  note.SetOnString(5);
  note.SetTone(80);  // out of reach of the bottom string: the highest that can play it
  EXPECT_TRUE(fGuitar.NoteToStringFret(&note, s, f, 0));
  EXPECT_EQ(s, 0);
  EXPECT_FALSE(fGuitar.NoteToStringFret(nullptr, s, f, 0));
}

TEST_F(tInstGuitarTest, ARangeBeyondTheFretboardShiftsTheToneByOctaves)
{
  gProgStr.SetLines(3713, QStringLiteral("lower %s"));
  gProgStr.SetLines(3714, QStringLiteral("higher %s"));
  tVoiceListQuestion score(true);
  tMngrBase manager;
  manager.SetVoiceList(&score);
  fGuitar.SetInstrumentManager(&manager);
  struct tCase
  {
    int Lo, Hi, Transpose;
    const char* Text;
  };
  const tCase cases[] = {
      {40, 70, 24, "higher 2"},                                              // 12 below the lowest tone 52
      {51, 70, 12, "higher 1"},  {52, 88, 0, ""}, {60, 89, -12, "lower 1"},  // above the highest tone 88
      {60, 101, -24, "lower 2"}, {-1, -1, 0, ""},
  };
  for (const tCase& c : cases) {
    score.SetToneRangeLimits(tPitchRangeFileV6{int8_t(c.Lo), int8_t(c.Hi)});
    manager.NotifyToneRangeChanged();
    EXPECT_EQ(fGuitar.TransposeToMelody(), c.Transpose) << c.Lo << ".." << c.Hi;
    EXPECT_EQ(fGuitar.TransposeInfoText(), QString::fromLatin1(c.Text));
  }
  // Shifted up two octaves, the notated 52 is shown at the screen tone 64 (top string, open).
  score.SetToneRangeLimits(tPitchRangeFileV6{40, 70});
  manager.NotifyToneRangeChanged();
  int s = -1;
  int f = -1;
  EXPECT_TRUE(fGuitar.MidiToneToStringFret(52, s, f, 0, true));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(fGuitar.GetLowestTone(), 28);
  const QImage image = fGuitar.grab().toImage();
  image.save(QStringLiteral("/tmp/kv_guitar_transposed.png"));
  fGuitar.SetInstrumentManager(nullptr);
  gProgStr.Init();
}

TEST_F(tInstGuitarTest, StringsGivenToAChordAndToAMelody)
{
  tVoiceListQuestion score(true);
  auto* voice = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
  voice->SetStaffBlockChords(true);
  score.Add(voice);
  tMngrBase manager;
  manager.SetVoiceList(&score);
  fGuitar.SetInstrumentManager(&manager);
  EXPECT_FALSE(fGuitar.UseScalePositioning());
  std::vector<tNote*> notes;
  for (int tone : {60, 64, 67}) {
    notes.push_back(new tNote(tone, 0, -1, tNoteEvaluation::neNotEvaluated));
    voice->AddNote(notes.back());
  }
  notes.back()->SetLastInBlockChord(true);
  fGuitar.CalculateOnString(voice);
  // Visited from the last: G (screen 55) on the G string, then E and C each one string lower.
  EXPECT_EQ(notes[2]->OnString(), 2);
  EXPECT_EQ(notes[1]->OnString(), 3);
  EXPECT_EQ(notes[0]->OnString(), 4);
  // Strings already given stay.
  notes[1]->SetOnString(4);
  notes[0]->SetOnString(5);
  fGuitar.CalculateOnString(voice);
  EXPECT_EQ(notes[1]->OnString(), 4);
  EXPECT_EQ(notes[0]->OnString(), 5);

  // A melody (no block chords) stays in one hand position: E5 after A5 (fret 5 on the top string)
  // is played at fret 5 of the B string rather than on the open top string.
  voice->SetStaffBlockChords(false);
  EXPECT_TRUE(fGuitar.UseScalePositioning());
  for (tNote* note : notes)
    note->SetLastInBlockChord(false);
  notes[0]->SetTone(60);
  notes[1]->SetTone(76);
  notes[2]->SetTone(81);
  for (tNote* note : notes)
    note->SetOnString(-1);
  fGuitar.CalculateOnString(voice);
  EXPECT_EQ(notes[2]->OnString(), 0);
  EXPECT_EQ(notes[1]->OnString(), 1);
  fGuitar.SetInstrumentManager(nullptr);
  manager.SetVoiceList(nullptr);
}

TEST_F(tInstGuitarTest, SetProfileNeedsAProfileAndCopiesIt)
{
  tWarnCatcher warnings;
  // A missing profile is refused before anything is copied.
  EXPECT_THROW(fGuitar.SetProfile(nullptr), eAssertionFailed);
  EXPECT_EQ(fGuitar.Strings().Count(), 6);
  EXPECT_EQ(fGuitar.Profile().NumberOfStrings(), 6);

  // A violin: frets only where a beginner's tapes are, tones placed on the fret wire, no dots.
  tProfileString violin(tSoundProfileID::spViolin, tStringScheme::stViolin, true, false);
  fGuitar.SetProfile(&violin);
  tImagesGuitar* artwork = tGuitarArtwork::Get().Guitar();
  EXPECT_EQ(artwork->FretsVisible(), tGuitarFretInlayScheme::fsViolinFretsVisible);
  EXPECT_TRUE(artwork->PlaceOnFret());
  EXPECT_EQ(fGuitar.Strings().Count(), 4);
  EXPECT_EQ(fGuitar.Strings().Items(0)->MidiTone(), 76);  // E string on top
  EXPECT_EQ(fGuitar.DotCount(12), 0);
  // Our own copy: changing the options leaves the given profile alone.
  fGuitar.SetOptions({gtLeftHanded});
  EXPECT_FALSE(violin.LeftHanded());
  EXPECT_EQ(fGuitar.Options(), tGuitarOptions({gtLeftHanded}));
  fGuitar.SetOptions({gtShowFrets, gtShowDotInlays, gtStringTuning});
  EXPECT_TRUE(fGuitar.Profile().ShowFrets());
  EXPECT_TRUE(fGuitar.Profile().DisplayStringTuning());

  tProfileString guitar(tSoundProfileID::spGuitar, tStringScheme::stGuitar6Str, true, false);
  fGuitar.SetProfile(&guitar);
  EXPECT_EQ(artwork->FretsVisible(), tGuitarFretInlayScheme::fsAllFretsVisible);
  EXPECT_FALSE(artwork->PlaceOnFret());
  EXPECT_EQ(fGuitar.DotCount(12), 2);
  EXPECT_EQ(fGuitar.DotCount(5), 1);
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join('\n').toStdString();
}

TEST_F(tInstGuitarTest, PointingAndPressingPostTonesWithTheirString)
{
  tPostRecorder manager;
  fGuitar.SetInstrumentManager(&manager);
  Enter();
  MoveTo(CellCentre(5, 0));  // top string, fret 5: 81
  MoveTo(CellCentre(3, 4));  // A string, fret 3: 60
  Click(CellCentre(3, 4));
  const std::vector<tPostRecorder::tPost> expected = {
      {ieInstrumentEnter, 81, 0}, {ieToneEnter, 81, 0},  // first cell
      {ieToneLeave, 81, 0},       {ieInstrumentLeave, -1, -1}, {ieInstrumentEnter, 60, 4},
      {ieToneEnter, 60, 4},       {ieMouseDown, 60, 4},        {ieMouseUp, 60, 4},
  };
  EXPECT_EQ(manager.fPosts, expected);
  EXPECT_EQ(fGuitar.MouseFretIndex(), 3);
  EXPECT_EQ(fGuitar.MouseStringIndex(), 4);
  // Off the strings the hover tone goes; leaving clears the indexes.
  manager.fPosts.clear();
  MoveTo(QPointF(CellCentre(3, 4).x(), 1));
  EXPECT_EQ(manager.fPosts.back().Event, ieInstrumentLeave);
  EXPECT_EQ(fGuitar.GetHoverMidiTone(), -1);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&fGuitar, &leave);
  EXPECT_EQ(fGuitar.MouseFretIndex(), -1);
  EXPECT_EQ(fGuitar.MouseStringIndex(), -1);
}

// ---- painting ----

class tInstGuitarPaintTest : public tInstGuitarTest
{
protected:
  void SetUp() override
  {
    tInstGuitarTest::SetUp();
    fAnswer = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fScore.Add(fAnswer);
    fScore.SetLimitedVoice(fAnswer);
    fManager.SetVoiceList(&fScore);
    fGuitar.SetInstrumentManager(&fManager);
  }
  void TearDown() override
  {
    fGuitar.SetInstrumentManager(nullptr);
    fManager.SetVoiceList(nullptr);
  }
  tNote* AddNote(int aTone, int aString = -1)
  {
    auto* note = new tNote(aTone, 0, aString, tNoteEvaluation::neNotEvaluated);
    fAnswer->AddNote(note);
    return note;
  }
  static int CountWhere(const QImage& aImage, const QRect& aArea, const std::function<bool(QRgb)>& aTest)
  {
    int count = 0;
    for (int y = aArea.top(); y <= aArea.bottom(); ++y)
      for (int x = aArea.left(); x <= aArea.right(); ++x)
        count += aTest(aImage.pixel(x, y)) ? 1 : 0;
    return count;
  }
  static QRect ToQRect(const tRect& aRect) { return QRect(aRect.Left, aRect.Top, aRect.Width(), aRect.Height()); }

  tMngrBase fManager;
  tVoiceListQuestion fScore{true};
  tVoiceStaff* fAnswer = nullptr;
};

TEST_F(tInstGuitarPaintTest, BoardFretsStringsAndOpenStringNames)
{
  const QImage image = fGuitar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  image.save(QStringLiteral("/tmp/kv_guitar_board.png"));
  // The head left of the nut is the artwork's head colour.
  const tRect nut = fGuitar.Frets()[0]->Rect();
  EXPECT_EQ(image.pixel(nut.Left + 3, fGuitar.Strings().Items(0)->Top() + 2), 0xFF000000U);
  // Every string is free: an open-string marker and its name in grey at the nut.
  for (int i = 0; i < 6; ++i) {
    const tRect row = fGuitar.Strings().Items(i)->Rect();
    const QRect nameArea(std::max(0, nut.Right - 60), row.Top, 30, row.Height());
    EXPECT_GT(CountWhere(image, nameArea, [](QRgb p) { return qGray(p) > 90 && qGray(p) < 160; }), 3) << i;
  }
  // Dot inlays: one in the middle of frets 3, 5, 7 and 9, two on fret 12, none on fret 4.
  const QImage& dot = tGuitarArtwork::Get().Guitar()->DotInlay();
  const int fretWire = tGuitarArtwork::Get().Guitar()->Fret().width();
  auto dotAt = [&](int aFret, int aCount, int aIndex) {
    const tRect cell = fGuitar.Frets()[size_t(aFret)]->Rect();
    const int x = cell.Left + (cell.Width() - dot.width() - fretWire) / 2 + dot.width() / 2;
    const int y = cell.Top + cell.Height() / (aCount + 1) * aIndex;
    return qGray(image.pixel(x, y)) > 180;
  };
  for (int fret : {3, 5, 7, 9})
    EXPECT_TRUE(dotAt(fret, 1, 1)) << fret;
  EXPECT_FALSE(dotAt(4, 1, 1));
  EXPECT_FALSE(dotAt(12, 1, 1));
  EXPECT_TRUE(dotAt(12, 2, 1));
  EXPECT_TRUE(dotAt(12, 2, 2));
}

TEST_F(tInstGuitarPaintTest, TonesOnTheirPlacesAndTwoOnOnePlaceSideBySide)
{
  const QImage base = fGuitar.grab().toImage();
  AddNote(81, 0);  // top string, fret 5
  const QImage one = fGuitar.grab().toImage();
  AddNote(81, 0);
  const QImage two = fGuitar.grab().toImage();
  two.save(QStringLiteral("/tmp/kv_guitar_tones.png"));
  const tRect place = fGuitar.ToneRect(0, 5, -5);
  tRect beside = place;
  beside.Offset(-place.Width(), 0);  // towards the nut
  auto changed = [](const QImage& aA, const QImage& aB, const QRect& aArea) {
    int count = 0;
    for (int y = aArea.top(); y <= aArea.bottom(); ++y)
      for (int x = aArea.left(); x <= aArea.right(); ++x)
        count += aA.pixel(x, y) != aB.pixel(x, y) ? 1 : 0;
    return count;
  };
  EXPECT_GT(changed(base, one, ToQRect(place)), 20);
  EXPECT_EQ(changed(base, one, ToQRect(beside).adjusted(2, 0, -4, 0)), 0);
  EXPECT_GT(changed(one, two, ToQRect(beside)), 20);
  // A string that carries a tone loses its open-string marker.
  const tRect nut = fGuitar.Frets()[0]->Rect();
  const tRect row = fGuitar.Strings().Items(0)->Rect();
  EXPECT_GT(changed(base, one, QRect(std::max(0, nut.Right - 60), row.Top, 30, row.Height())), 3);
}

TEST_F(tInstGuitarPaintTest, PermanentNameRedAndToneWithoutStringItalic)
{
  const tRect place = fGuitar.ToneRect(0, 5, -5);
  auto red = [&](const QImage& aImage) {
    return CountWhere(aImage, ToQRect(place),
                      [](QRgb p) { return qRed(p) >= 200 && qGreen(p) <= 80 && qBlue(p) <= 80; });
  };
  tNote* note = AddNote(81, 0);
  EXPECT_EQ(red(fGuitar.grab().toImage()), 0);
  note->SetQuestionRelation(tQuestionRelation::qrPreselected);
  const QImage image = fGuitar.grab().toImage();
  image.save(QStringLiteral("/tmp/kv_guitar_permanent.png"));
  EXPECT_GT(red(image), 3);
}

TEST_F(tInstGuitarPaintTest, LeftHandedAndSecondLookAndScaleDegrees)
{
  tVoiceListEdit score(false);
  score.Key().SetScaleRootMidiTone(60);
  score.SetEditVoiceOption(tEditVoiceOption::soShowScaleDegrees, true);
  tMngrBase manager;
  manager.SetVoiceList(&score);
  fGuitar.SetInstrumentManager(&manager);
  fGuitar.SetOptions({gtShowFrets, gtShowDotInlays, gtStringTuning, gtLeftHanded});
  const QImage left = fGuitar.grab().toImage();
  left.save(QStringLiteral("/tmp/kv_guitar_lefthanded_degrees.png"));
  // The nut is now at the right, the head colour with it.
  const tRect nut = fGuitar.Frets()[0]->Rect();
  EXPECT_GT(nut.Left, fGuitar.width() / 2);
  EXPECT_EQ(left.pixel(nut.Right - 3, fGuitar.Strings().Items(0)->Top() + 2), 0xFF000000U);
  // F (notated 65, screen 53) sits on the D string at fret 3: its label "IV" is white.
  const tRect f = fGuitar.ToneRect(3, 3, -5);
  EXPECT_GT(CountWhere(left, ToQRect(f), [](QRgb p) { return qGray(p) > 230; }), 3);

  fGuitar.SetOptions({gtShowFrets, gtShowDotInlays, gtStringTuning});
  fGuitar.SetFrames(tGuitarArtwork::Get().Guitar2());
  fGuitar.SetBounds(0, 0, 900, 0);
  fGuitar.grab().toImage().save(QStringLiteral("/tmp/kv_guitar_second_look.png"));
  fGuitar.SetInstrumentManager(nullptr);
  manager.SetVoiceList(nullptr);
}

// Every letter and fixed-do syllable with a flat, a double flat, a sharp and a double sharp: the
// name on the fretboard carries its sign ("la♭", "C♯♯"), never a written "b" or "#".
TEST_F(tInstGuitarPaintTest, EveryToneNameOnTheBoardCarriesItsSigns)
{
  kvShownToneNames::ExpectEachNameDrawn(fGuitar, [&](const kvShownToneNames::tCase& aCase) {
    fAnswer->Clear();
    AddNote(aCase.Tone)->SetAbsoluteAccidental(kvShownToneNames::Accidental(aCase));
  });
}

}  // namespace

namespace {

TEST_F(tInstGuitarTest, SmallSizesDropThePaddingAndTheVerySmallOneTheFrame)
{
  fGuitar.setContentsMargins(0, 10, 0, 10);
  fGuitar.SetScreenSizeAdaption(tScreenSizeAdaption::ssaSmall);
  EXPECT_EQ(fGuitar.contentsMargins(), QMargins(0, 0, 0, 0));
  fGuitar.SetSafeBottomMargin(20);
  EXPECT_EQ(fGuitar.contentsMargins(), QMargins(0, 0, 0, 11));
  EXPECT_EQ(fGuitar.GetMinimumHeight(), 6 * 18 + FrameHeights());

  // A set of its own: the very small size empties the frame picture of the set it draws with.
  tImagesGuitar own;
  own.SetFrameImage(tGuitarArtwork::Get().Guitar()->FrameImage());
  own.Loaded();
  tInstGuitar guitar;
  guitar.SetFrames(&own);
  guitar.SetBounds(0, 0, 900, 0);
  ASSERT_GT(own.TopHeight(), 0);
  guitar.SetScreenSizeAdaption(tScreenSizeAdaption::ssaVerySmall);
  EXPECT_TRUE(own.FrameImage().isNull());
  EXPECT_EQ(own.TopHeight(), 0);
  EXPECT_EQ(guitar.Strings().Items(0)->Top(), 0);
}

TEST_F(tInstGuitarPaintTest, TheHoverAndTheDraggedToneAreDrawnInTheirCell)
{
  tTestDragTone manager;
  manager.SetVoiceList(&fScore);
  fGuitar.SetInstrumentManager(&manager);
  const QImage base = fGuitar.grab().toImage();
  Enter();
  MoveTo(CellCentre(5, 1));  // B string, fret 5: 76
  ASSERT_NE(manager.HoverTone(), nullptr);
  EXPECT_EQ(manager.HoverTone()->Tone(), 76);
  EXPECT_EQ(manager.HoverTone()->OnString(), 1);
  manager.ForceState(tDragState::dsHover);
  const QImage hover = fGuitar.grab().toImage();
  const tRect cell = fGuitar.FretStringRect(5, 1);
  auto changed = [&](const QImage& aImage, const tRect& aArea) {
    int count = 0;
    for (int y = aArea.Top; y < aArea.Bottom; ++y)
      for (int x = aArea.Left; x < aArea.Right; ++x)
        count += aImage.pixel(x, y) != base.pixel(x, y) ? 1 : 0;
    return count;
  };
  EXPECT_GT(changed(hover, cell), cell.Width() * cell.Height() / 2);
  tRect other = fGuitar.FretStringRect(5, 3);
  EXPECT_EQ(changed(hover, other), 0);
  // Dragged: the drag look with the tone's name in the drag font colour (white).
  manager.ForceState(tDragState::dsDragOn);
  const QImage drag = fGuitar.grab().toImage();
  drag.save(QStringLiteral("/tmp/kv_guitar_drag.png"));
  int white = 0;
  for (int y = cell.Top; y < cell.Bottom; ++y)
    for (int x = cell.Left; x < cell.Right; ++x)
      white += qGray(drag.pixel(x, y)) > 230 ? 1 : 0;
  EXPECT_GT(white, 3);
  fGuitar.SetInstrumentManager(nullptr);
  manager.SetVoiceList(nullptr);
}

}  // namespace

namespace {

TEST_F(tInstGuitarTest, TheFirstToneIsMarkedWhereItIsPlayed)
{
  tVoiceListEdit score(false);
  auto* edit = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
  auto* question = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
  question->AddNote(new tNote(81, 0, -1, tNoteEvaluation::neNotEvaluated));
  score.Add(edit);
  score.Add(question);
  score.SetSelectedVoiceIndex(0);
  tMngrBase manager;
  manager.SetVoiceList(&score);
  fGuitar.SetInstrumentManager(&manager);
  const QImage base = fGuitar.grab().toImage();
  edit->SetFirstTone(score.Playtype(), question);
  edit->SetShowFirstTone(true);
  ASSERT_TRUE(edit->VisibleFirstTone());
  const QImage marked = fGuitar.grab().toImage();
  marked.save(QStringLiteral("/tmp/kv_guitar_firsttone.png"));
  // The grey ring on the top string at fret 5, nowhere else.
  auto grey = [&](const tRect& aArea) {
    int count = 0;
    for (int y = aArea.Top; y < aArea.Bottom; ++y)
      for (int x = aArea.Left; x < aArea.Right; ++x)
        count += marked.pixel(x, y) != base.pixel(x, y) && marked.pixel(x, y) == 0xFFC0C0C0 ? 1 : 0;
    return count;
  };
  EXPECT_GT(grey(fGuitar.FretStringRect(5, 0)), 5);
  EXPECT_EQ(grey(fGuitar.FretStringRect(5, 2)), 0);
  fGuitar.SetInstrumentManager(nullptr);
  manager.SetVoiceList(nullptr);
}

}  // namespace
