/*
 * Checks how a tKey turns its scale and tonic type into the tonic tones it plays and the tones it
 * shows. It covers the MIDI tones, their accidentals and scale degrees, their start ticks and
 * played lengths, and how far the bar counter moves. The helpers build a key and a time signature
 * and flatten note lists into vectors, so whole patterns compare in one expectation.
 * UpdateTonicTonesPlayed must run before TonicTonesPlayed is read: it places the tones from the
 * bar passed in and advances that bar by reference. ShowTonicTones then marks which played tones
 * are selected and visible for a play position.
 */
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

using enum tScaleMode;
using enum tTonicType;
using enum tNoteOption;

namespace {

// Does not call UpdateTonicTonesPlayed, so each test builds the played tones itself with its own
// time signature and start bar.
std::unique_ptr<tKey> KeyWith(int aSignature, tScaleMode aMode, int aRoot, tTonicType aType)
{
  auto key = std::make_unique<tKey>(aSignature);
  key->SetScale(aMode);
  key->SetScaleRootMidiTone(aRoot);
  key->SetTonicType(aType);
  return key;
}

std::unique_ptr<tTimeSignature> Ts(tTimeSignatureIndex aIndex)
{
  auto ts = std::make_unique<tTimeSignature>();
  ts->SetIndex(aIndex);
  return ts;
}

// Keeps the list's order, so the tests compare the play order tone by tone.
std::vector<int> Tones(const tNoteList& aList)
{
  std::vector<int> result;
  for (const tNote* note : aList)
    result.push_back(note->Tone());
  return result;
}

// Absolute start ticks of the notes.
std::vector<int> Starts(const tNoteList& aList, int aBarLength)
{
  std::vector<int> result;
  // For example, a note in bar 1 of 4/4 (bar length 6720) at position 3360 gives 6720 + 3360 =
  // 10080.
  for (const tNote* note : aList)
    result.push_back(note->BarNum() * aBarLength + note->PositionInBar());
  return result;
}

std::vector<int> Lengths(const tNoteList& aList)
{
  std::vector<int> result;
  // Reads PlayedLength, the ticks each tonic tone sounds for.
  for (const tNote* note : aList)
    result.push_back(note->PlayedLength());
  return result;
}

}  // namespace

TEST(TonicTones, CadenceInAMinor)
{
  // Signature 0, minor mode, root 57, with the cadence pattern: four four-tone chords.
  auto key = KeyWith(0, roMinor, 57, tncCadence);
  auto ts = Ts(tTimeSignatureIndex::ts4_4);
  int barNum = 1;
  // The cadence lasts 3360 + 1680 + 1680 + 6720 = 13440 ticks, two 4/4 bars, so barNum goes from 1
  // to 3.
  key->UpdateTonicTonesPlayed(ts.get(), barNum);
  const tNoteList& played = key->TonicTonesPlayed();
  // Tonic, subdominant over bass 50, dominant over bass 52 with the raised 68, then the tonic
  // again.
  EXPECT_EQ(Tones(played), (std::vector<int>{57, 60, 64, 69, 50, 62, 65, 69, 52, 59, 62, 68, 57, 60, 64, 69}));
  // The leading tone is G sharp on degree 6; the octave of the subdominant chord has degree 7.
  EXPECT_EQ(played[11]->AbsoluteAccidental().Code(), -1);
  EXPECT_EQ(played[11]->ScaleDegree(), 6);
  EXPECT_EQ(played[7]->ScaleDegree(), 7);
  // Only the raised tone, index 11, carries an accidental; every other tone has code 0.
  for (int i = 0; i < played.Count(); ++i)
    EXPECT_EQ(played[i]->AbsoluteAccidental().Code(), i == 11 ? -1 : 0) << i;
  // Chords start together and last L(0) .. L(3) of 4/4: 3360, 1680, 1680, 6720.
  const int s = 6720;
  // The first chord starts at bar 1, tick 6720; each later chord starts when the one before has
  // ended.
  EXPECT_EQ(Starts(played, 6720),
            (std::vector<int>{s, s, s, s, s + 3360, s + 3360, s + 3360, s + 3360, s + 5040, s + 5040, s + 5040,
                              s + 5040, s + 6720, s + 6720, s + 6720, s + 6720}));
  EXPECT_EQ(Lengths(played)[0], 3360);
  EXPECT_EQ(Lengths(played)[4], 1680);
  EXPECT_EQ(Lengths(played)[15], 6720);
  EXPECT_EQ(barNum, 3);
  for (const tNote* note : played)
    EXPECT_EQ(note->TonicToneOptions(), tNoteOptions{opSelected});

  // The shown tones: root, third, fifth, octave.
  EXPECT_EQ(Tones(key->TonicTonesShown()), (std::vector<int>{57, 60, 64, 69}));
  // The shown tones span 57 to 69, so the range {62, 65} widens to them, while {50, 80} already
  // contains them and stays.
  EXPECT_EQ(key->ExtendToneRangeWithTonicTones({62, 65}), (tPitchRangeFileV6{57, 69}));
  EXPECT_EQ(key->ExtendToneRangeWithTonicTones({50, 80}), (tPitchRangeFileV6{50, 80}));
}

TEST(TonicTones, NoTonicTypeMeansNoTones)
{
  // With tncNone nothing is built: the bar counter is untouched and the range is returned as
  // given.
  auto key = KeyWith(0, roMajor, 60, tncNone);
  auto ts = Ts(tTimeSignatureIndex::ts4_4);
  int barNum = 2;
  key->UpdateTonicTonesPlayed(ts.get(), barNum);
  EXPECT_EQ(barNum, 2);
  EXPECT_EQ(key->TonicTonesPlayed().Count(), 0);
  EXPECT_EQ(key->TonicTonesShown().Count(), 0);
  EXPECT_EQ(key->ExtendToneRangeWithTonicTones({62, 65}), (tPitchRangeFileV6{62, 65}));
}

// Worked case: tncAscDesc in 3/4 (bar 5040) holds the first, top and last tones for a bar each and
// the rest for 1680. The last tone starts at 20160 and ends at 25200, which is five bars.
TEST(TonicTones, PatternLengths)
{
  struct tCase
  {
    tTonicType Type;
    tTimeSignatureIndex Ts;
    std::vector<int> Tones, Starts, Lengths;
    int Bars;
  };
  const tCase cases[] = {
      {tncRootTones, tTimeSignatureIndex::ts3_4, {60, 72}, {0, 1680}, {1680, 3360}, 1},
      {tncChord, tTimeSignatureIndex::ts4_4, {60, 64, 67, 72}, {0, 0, 0, 0}, {6720, 6720, 6720, 6720}, 1},
      {tncAscendingChord,
       tTimeSignatureIndex::ts4_4,
       {60, 64, 67, 72},
       {0, 1680, 3360, 5040},
       {6720, 5040, 3360, 1680},
       1},
      {tncScale,
       tTimeSignatureIndex::ts4_4,
       {60, 62, 64, 65, 67, 69, 71, 72},
       {0, 3360, 5040, 6720, 8400, 10080, 11760, 13440},
       {3360, 1680, 1680, 1680, 1680, 1680, 1680, 6720},
       3},
      {tncAscDesc,
       tTimeSignatureIndex::ts3_4,
       {60, 62, 64, 65, 67, 65, 64, 62, 60},
       {0, 5040, 6720, 8400, 10080, 15120, 16800, 18480, 20160},
       {5040, 1680, 1680, 1680, 5040, 1680, 1680, 1680, 5040},
       5},
  };
  // Every case starts at bar 0 in C major on root 60, so Starts are plain offsets from tick 0 and
  // barNum is the number of bars used.
  for (const tCase& c : cases) {
    SCOPED_TRACE(Ord(c.Type));
    auto key = KeyWith(0, roMajor, 60, c.Type);
    auto ts = Ts(c.Ts);
    int barNum = 0;
    key->UpdateTonicTonesPlayed(ts.get(), barNum);
    EXPECT_EQ(Tones(key->TonicTonesPlayed()), c.Tones);
    EXPECT_EQ(Starts(key->TonicTonesPlayed(), ts->BarLength()), c.Starts);
    EXPECT_EQ(Lengths(key->TonicTonesPlayed()), c.Lengths);
    EXPECT_EQ(barNum, c.Bars);
  }
}

TEST(TonicTones, LengthsFollowTheNoTimeTempo)
{
  auto key = KeyWith(0, roMajor, 60, tncChord);
  auto ts = Ts(tTimeSignatureIndex::tsNoTime);
  ts->SetNoTimeTempoIsDouble(true);
  int barNum = 0;
  key->UpdateTonicTonesPlayed(ts.get(), barNum);
  // The double no-time tempo doubles the chord to 2 × 13440 ticks, and the bar counter moves 4.
  EXPECT_EQ(Lengths(key->TonicTonesPlayed())[0], 2 * 13440);
  EXPECT_EQ(barNum, 4);

  // Changes only the bar of the tones already built, without rebuilding them.
  key->UpdateTonicTonesPlayedBarNum(3);
  EXPECT_EQ(key->TonicTonesPlayed()[0]->BarNum(), 3);
}

TEST(TonicTones, VisibilityWhilePlaying)
{
  auto key = KeyWith(0, roMajor, 60, tncAscDesc);
  auto ts = Ts(tTimeSignatureIndex::ts4_4);
  int barNum = 0;
  key->UpdateTonicTonesPlayed(ts.get(), barNum);
  const tNoteList& played = key->TonicTonesPlayed();
  ASSERT_EQ(played.Count(), 9);

  // The seventh tone (E on the way down) sounds at bar 1, beat 3: the E on the way up is not
  // shown a second time; and the other way round while the E on the way up sounds.
  key->ShowTonicTones(true, 1, 6720, 3, 4);
  EXPECT_TRUE(key->IsPlayingTonicTones());
  // While playing, TonicTones hands out the played list itself.
  EXPECT_EQ(&key->TonicTones(), &played);
  for (int i = 0; i < played.Count(); ++i) {
    EXPECT_EQ(played[i]->GetOption(opSelected), i == 6) << i;
    EXPECT_EQ(played[i]->GetOption(opVisible), i != 2) << i;
  }
  // Bar 0, beat 3 selects the rising E (index 2) and hides the falling one (index 6). The top tone
  // (index 4) stays visible.
  key->ShowTonicTones(true, 0, 6720, 3, 4);
  EXPECT_TRUE(played[2]->GetOption(opSelected));
  EXPECT_FALSE(played[6]->GetOption(opVisible));
  EXPECT_TRUE(played[4]->GetOption(opVisible));

  // Moving the root while playing shows the shown tones until the played ones are rebuilt.
  key->SetScaleRootMidiTone(62);  // at or below 62 the root stays at 60
  EXPECT_TRUE(key->IsPlayingTonicTones());
  // After this call the root reads 62 and the key is no longer playing. TonicTones falls back to
  // the shown list.
  key->SetSignature(2);
  EXPECT_EQ(key->ScaleRootMidiTone(), 62);
  EXPECT_FALSE(key->IsPlayingTonicTones());
  EXPECT_EQ(&key->TonicTones(), &key->TonicTonesShown());
  // The rebuilt tones go into the same list object, so the reference taken earlier sees root 62.
  key->UpdateTonicTonesPlayed(ts.get(), barNum);
  EXPECT_TRUE(key->IsPlayingTonicTones());
  EXPECT_EQ(played[0]->Tone(), 62);
  EXPECT_EQ(played[2]->AbsoluteAccidental().Code(), -1);  // F sharp

  // Stopping makes every shown tone visible and unselected.
  key->ShowTonicTones(false, 0, 6720, 1, 4);
  EXPECT_FALSE(key->IsPlayingTonicTones());
  for (const tNote* note : key->TonicTonesShown()) {
    EXPECT_TRUE(note->GetOption(opVisible));
    EXPECT_FALSE(note->GetOption(opSelected));
  }
}

TEST(TonicTones, CadenceTonesAreVisibleOnlyWhileTheySound)
{
  auto key = KeyWith(0, roMajor, 60, tncCadence);
  auto ts = Ts(tTimeSignatureIndex::ts4_4);
  int barNum = 0;
  key->UpdateTonicTonesPlayed(ts.get(), barNum);
  key->ShowTonicTones(true, 0, 6720, 3, 4);  // tick 3360: the second chord
  const tNoteList& played = key->TonicTonesPlayed();
  for (int i = 0; i < played.Count(); ++i) {
    // Only the second chord, indices 4 to 7, sounds at tick 3360. Cadence tones outside it are
    // neither selected nor visible.
    const bool sounding = i >= 4 && i < 8;
    EXPECT_EQ(played[i]->GetOption(opSelected), sounding) << i;
    EXPECT_EQ(played[i]->GetOption(opVisible), sounding) << i;
  }
}

TEST(TonicTones, PlayedTonesTakeTheStaveOfTheShownTones)
{
  auto key = KeyWith(0, roMajor, 48, tncRootTones);
  // TonicTonesShown gives const notes, hence the cast. Only the first shown tone gets stave 1, yet
  // every played tone takes it.
  const_cast<tNote*>(key->TonicTonesShown()[0])->SetDestStave(1);
  auto ts = Ts(tTimeSignatureIndex::ts4_4);
  int barNum = 0;
  key->UpdateTonicTonesPlayed(ts.get(), barNum);
  for (const tNote* note : key->TonicTonesPlayed())
    EXPECT_EQ(note->DestStave(), 1);
}
