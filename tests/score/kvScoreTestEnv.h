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
