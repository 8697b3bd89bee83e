#pragma once
// Shared helpers of the score tests: the internal-report catcher and small note builders.

#include "theory/kvWarnCatcher.h"
#include "theory/uNote.h"

#include <memory>

namespace kvScoreTest
{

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

} // namespace kvScoreTest
