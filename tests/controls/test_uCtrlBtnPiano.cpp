/*
 * Tests the piano button control. The fixture shows a 200 × 100 piano and counts OnChanged calls
 * in fChanges. Tones() reads the chosen chord back as (tone, accidental) pairs so that whole
 * selections compare with literal vectors. The tests cover button geometry per scale mode and with
 * the twin rows of sharps and flats, how a button and its twin choose the spelling of a tone, the
 * move to other buttons when the mode changes, and the labels.
 */
#include "controls/uCtrlBtnPiano.h"
#include "foundation/uOSDialogs.h"
#include "kvControlsTest.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class tPianoTest : public tScaledTest
{
protected:
  // The piano is shown and sized before any test so that its buttons already have a layout; each
  // OnChanged call adds one to fChanges.
  tPianoTest()
  {
    fPiano.show();
    fPiano.resize(200, 100);
    fPiano.OnChanged = [this](tSender) { ++fChanges; };
  }
  // Presses and releases at local (3, 3), a point inside any button's rectangle.
  static void Click(QWidget* aButton)
  {
    MouseDown(aButton, {3, 3});
    MouseUp(aButton, {3, 3});
  }
  std::vector<std::pair<int, int>> Tones() const
  {
    std::vector<std::pair<int, int>> tones;
    for (const tBasicNote& note : fPiano.Tones().Tones)
      tones.emplace_back(note.Tone, note.Accidental);
    return tones;
  }
  tCtrlBtnPiano fPiano;
  int fChanges = 0;
};

}  // namespace

TEST_F(tPianoTest, OctaveLayout)
{
  // Naturals sit in the lower row from y 51 and accidentals in the upper row from y 0, stepping by
  // half a column of 29 px: B (11) lands on half-column 12, 12 × 14.5 = 174, and its 26 px end at
  // the right edge, 200.
  EXPECT_EQ(fPiano.ButtonRect(0), QRectF(0, 51, 26, 48));
  EXPECT_EQ(fPiano.ButtonRect(1), QRectF(14.5, 0, 26, 48));
  EXPECT_EQ(fPiano.ButtonRect(2), QRectF(29, 51, 26, 48));
  EXPECT_EQ(fPiano.ButtonRect(11), QRectF(174, 51, 26, 48));
  EXPECT_EQ(fPiano.Button(2)->geometry(), QRect(29, 51, 26, 48));

  // Dorian spans D to C sharp, which sits half a column past the last natural, so 7.5 columns must
  // fit: a 27 px step with 24 px buttons gives 6.5 × 27 + 24 = 199.5.
  fPiano.SetScale(tScaleMode::roDorian);
  EXPECT_EQ(fPiano.ButtonRect(0).width(), 24);
  EXPECT_DOUBLE_EQ(fPiano.ButtonRect(11).left(), 27 * 6.5) << "C sharp sticks out half a column";
  EXPECT_EQ(fPiano.ButtonRect(0).left(), 0) << "the octave starts on D";

  // An unknown mode is laid out as major.
  fPiano.SetScale(tScaleMode::roUnknown);
  EXPECT_EQ(fPiano.ButtonRect(1), QRectF(14.5, 0, 26, 48));

  fPiano.SetScale(tScaleMode::roMajor);
  fPiano.SetSharpsAndFlats(true);
  // With twins the upper row splits: the accidental keeps y 0 to 31 and its twin takes 68 to 99,
  // ending where the naturals end (51 + 48).
  EXPECT_EQ(fPiano.ButtonRect(1), QRectF(14.5, 0, 26, 31));
  EXPECT_EQ(fPiano.LinkedButtonRect(1), QRectF(14.5, 68, 26, 31));
  // Button 0 is a natural and has no twin; button 3's twin carries tag -3.
  EXPECT_EQ(fPiano.LinkedButton(0), nullptr);
  EXPECT_EQ(fPiano.LinkedButton(3)->Tag(), -3);
}

TEST_F(tPianoTest, TwinsChooseTheSpelling)
{
  fPiano.SetSharpsAndFlats(true);
  Click(fPiano.Button(3));
  // The upper button spells tone 63 with accidental -1.
  EXPECT_EQ(Tones(), (std::vector<std::pair<int, int>>{{63, -1}}));
  Click(fPiano.LinkedButton(3));
  // Clicking the twin replaces that spelling with +1 instead of adding a second entry, and it
  // unchecks the upper button.
  EXPECT_EQ(Tones(), (std::vector<std::pair<int, int>>{{63, 1}}));
  EXPECT_FALSE(fPiano.GetButtonChecked(3));
  EXPECT_TRUE(fPiano.LinkedButton(3)->Checked());
  Click(fPiano.Button(4));
  EXPECT_EQ(Tones(), (std::vector<std::pair<int, int>>{{63, 1}, {64, 0}}));
  // One change per click: the three clicks above.
  EXPECT_EQ(fChanges, 3);

  // Tones set from outside check the spelling's button and fire nothing.
  tChordDefinitionBase chord;
  chord.Tones = {{61, 1}, {66, -1}};
  fPiano.SetTones(chord);
  EXPECT_TRUE(fPiano.LinkedButton(1)->Checked());
  EXPECT_FALSE(fPiano.GetButtonChecked(1));
  EXPECT_TRUE(fPiano.GetButtonChecked(6));
  // SetTones replaces the whole selection, so the twin of button 3 checked earlier is cleared.
  EXPECT_FALSE(fPiano.LinkedButton(3)->Checked());
  EXPECT_EQ(fChanges, 3);
}

TEST_F(tPianoTest, ChangingTheModeKeepsThePitchClasses)
{
  for (int i : {0, 4, 7})
    Click(fPiano.Button(i));
  fChanges = 0;
  // Minor starts its octave on A, so C, E and G move to buttons 3, 7 and 10, and their tones
  // become 72, 76 and 79 above that A (72 - 3 = 69). The switch fires exactly one change.
  fPiano.SetScale(tScaleMode::roMinor);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(fPiano.GetButtonChecked(i), i == 3 || i == 7 || i == 10) << i;
  EXPECT_EQ(Tones(), (std::vector<std::pair<int, int>>{{72, 0}, {76, 0}, {79, 0}}));
  EXPECT_EQ(fChanges, 1);
}

TEST_F(tPianoTest, ButtonNames)
{
  for (int t = 0; t < 12; ++t) {
    fPiano.SetAbsoluteTonename(t, true, QStringLiteral("S%1").arg(t));
    fPiano.SetAbsoluteTonename(t, false, QStringLiteral("F%1").arg(t));
  }
  // Only indices 0 to 11 are accepted; 12 and -1 raise eAssertionFailed.
  EXPECT_THROW(fPiano.SetAbsoluteTonename(12, true, QStringLiteral("x")), eAssertionFailed);
  EXPECT_THROW(fPiano.SetAbsoluteTonename(-1, false, QStringLiteral("x")), eAssertionFailed);
  fPiano.SetScale(tScaleMode::roDorian);
  fPiano.SetSharpsAndFlats(true);
  // Dorian buttons count from D, so button 0 shows the name set for tone 2.
  EXPECT_EQ(fPiano.Button(0)->Text(), QStringLiteral("S2"));
  EXPECT_EQ(fPiano.Button(1)->Text(), QStringLiteral("S3"));
  EXPECT_EQ(fPiano.LinkedButton(1)->Text(), QStringLiteral("F3"));

  fPiano.SetScale(tScaleMode::roMajor);
  fPiano.SetRelativeTonenaming(true);
  // Relative naming labels buttons with scale degrees: a sharp sign before 1 on the upper button,
  // a flat sign before 2 on its twin, and a bare 5 on the natural at button 7.
  EXPECT_EQ(fPiano.Button(1)->Text(), QStringLiteral("\u266F1"));
  EXPECT_EQ(fPiano.LinkedButton(1)->Text(), QStringLiteral("\u266D2"));
  EXPECT_EQ(fPiano.Button(7)->Text(), QStringLiteral("5"));
}
