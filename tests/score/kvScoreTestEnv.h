#pragma once
// Shared helpers of the score tests: the internal-report catcher, note builders and a staff
// voice fixture.

#include "score/uVoices.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace kvScoreTest {

// A note of the given tone (-1: a rest), value and type.
inline std::unique_ptr<tNote> MakeNote(int aTone, tNoteValue aValue = tNoteValue::nvQuarter,
                                       tNoteType aType = tNoteType::ntNormal)
{
  auto note = std::make_unique<tNote>();
  const bool rest = aTone < 0;
  note->SetRhythmProperties(aValue, aType, rest);
  if (!rest)
    note->SetTone(aTone);
  return note;
}

inline std::unique_ptr<tNote> MakeRest(tNoteValue aValue = tNoteValue::nvQuarter)
{
  return MakeNote(-1, aValue);
}

// Chords and the one stem direction their tones share, from the tone farthest from the middle
// line counted in lines and spaces: up when it lies below the line; down when above, on it, or
// when the highest and the lowest tone are as far from it. Harmony voices and ordinary block
// chords follow the same rule.
struct tChordStemCase
{
  const char* Name;
  int Stave;  // 0 treble (middle line B4), 1 bass (D3)
  std::vector<int> Tones;
  tStemDirection Stem;
};

inline const std::vector<tChordStemCase>& ChordStemCases()
{
  using enum tStemDirection;
  static const std::vector<tChordStemCase> cCases{
      {"treble: E4 G4 C5, farthest below", 0, {64, 67, 72}, sdUp},
      {"treble: F5 A5 C6, all above", 0, {77, 81, 84}, sdDown},
      {"treble: G4 D5, two steps each way", 0, {67, 74}, sdDown},
      {"treble: E4 F5, four steps each way (seven and six semitones)", 0, {64, 77}, sdDown},
      {"treble: C4 E4 G4 C5 across the line, the lowest farther", 0, {60, 64, 67, 72}, sdUp},
      {"treble: G4 C6 across the line, the highest farther", 0, {67, 84}, sdDown},
      {"treble: A4 alone", 0, {69}, sdUp},
      {"treble: B4 alone, on the line", 0, {71}, sdDown},
      {"bass: E2 G2 C3, all below", 1, {40, 43, 48}, sdUp},
      {"bass: C3 E3 G3 across the line, the highest farther", 1, {48, 52, 55}, sdDown},
      {"bass: G2 E3 across the line, the lowest farther", 1, {43, 52}, sdUp},
      {"bass: C3 E3, one step each way", 1, {48, 52}, sdDown},
      {"bass: C3 D3 E3, one step each way around the line", 1, {48, 50, 52}, sdDown},
      {"bass: C3 alone", 1, {48}, sdUp},
      {"bass: D3 alone, on the line", 1, {50}, sdDown},
  };
  return cCases;
}

}  // namespace kvScoreTest

// A staff voice on a one-stave system (ctG) in 4/4, visible, with a counter of recalculations.
class tCountingVoice : public tVoiceStaff
{
public:
  using tVoiceStaff::tVoiceStaff;
  int Recalculations = 0;
  void PrepareStaffProperties() override { ++Recalculations; }
};

class tStaffVoiceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    fTime.SetIndex(tTimeSignatureIndex::ts4_4);
    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoice = std::make_unique<tCountingVoice>(true, tVoiceRole::vrQuestion, QStringLiteral("test"));
    fVoice->SetSystem(&fSystem);
    fVoice->SetTimeSignature(&fTime);
    fVoice->SetVisible(true);
  }

  // Appends a note (tone -1: a rest) where the last one ends.
  tNote* Mono(int aTone, tNoteValue aValue = tNoteValue::nvQuarter, tNoteType aType = tNoteType::ntNormal)
  {
    tNote* note = kvScoreTest::MakeNote(aTone, aValue, aType).release();
    fVoice->AddMonophonicNote(note);
    return note;
  }
  // Appends notes of one value.
  void MonoAll(std::initializer_list<int> aTones, tNoteValue aValue)
  {
    fVoice->BeginUpdate();
    for (int tone : aTones)
      Mono(tone, aValue);
    fVoice->EndUpdate();
  }
  std::vector<int32_t> Positions() const
  {
    std::vector<int32_t> result;
    for (int i = 0; i < fVoice->Count(); ++i)
      result.push_back(fVoice->GetNoteAbsolutePosition(i));
    return result;
  }

  tTimeSignature fTime;
  tSystem fSystem;
  std::unique_ptr<tCountingVoice> fVoice;
};
