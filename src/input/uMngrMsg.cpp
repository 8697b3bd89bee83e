/*
 * Builds event payloads: each factory allocates an empty payload and stores one record in its
 * variant, which fixes the kind InstMsgDataType reports for the payload's lifetime.
 */
#include "input/uMngrMsg.h"

std::unique_ptr<tInstMsgData> tInstMsgData::CreateInputCursorInfo(const tInputCursor& aInputCursor, int32_t aVoiceIndex)
{
  // Plain new because the constructor is private, which std::make_unique cannot reach.
  std::unique_ptr<tInstMsgData> data(new tInstMsgData);
  data->fUnion = tInputCursorInfo{aInputCursor, aVoiceIndex};
  return data;
}

std::unique_ptr<tInstMsgData> tInstMsgData::CreateChordQuality(tChordQuality aQuality, int32_t aRootTone)
{
  std::unique_ptr<tInstMsgData> data(new tInstMsgData);
  // The record holds the root before the quality, the reverse of the parameter order.
  data->fUnion = tChordQualityInfo{aRootTone, aQuality};
  return data;
}

std::unique_ptr<tInstMsgData> tInstMsgData::CreatePlayCursorInfo(const tNotePosition& aNotePosition,
                                                                 int32_t aAbsolutePosition,
                                                                 tPlayCursorEventType aUpdateType)
{
  std::unique_ptr<tInstMsgData> data(new tInstMsgData);
  data->fUnion = tPlayCursorInfo{aNotePosition, aAbsolutePosition, aUpdateType};
  return data;
}

std::unique_ptr<tInstMsgData> tInstMsgData::CreateToolbarInfo(tToolbarEventType aEvent, tNote* aNote)
{
  std::unique_ptr<tInstMsgData> data(new tInstMsgData);
  data->fUnion = tToolbarInfo{aEvent, aNote};
  return data;
}

std::unique_ptr<tInstMsgData> tInstMsgData::CreatePlayLeadInInfo(bool aTonicTones, bool aFirstTone, bool aCountIn)
{
  std::unique_ptr<tInstMsgData> data(new tInstMsgData);
  data->fUnion = tPlayLeadInInfo{aTonicTones, aFirstTone, aCountIn};
  return data;
}

std::unique_ptr<tInstMsgData> tInstMsgData::CreatePlaySelectedInfo(const tVoiceNoteIndex& aVoiceNoteIndex)
{
  std::unique_ptr<tInstMsgData> data(new tInstMsgData);
  data->fUnion = tPlaySelectedInfo{aVoiceNoteIndex};
  return data;
}

std::unique_ptr<tInstMsgData> tInstMsgData::CreateMidiInputInfo(bool aIsNoteOn, int aTone, int aVelocity,
                                                                int32_t aNoteOnCount)
{
  std::unique_ptr<tInstMsgData> data(new tInstMsgData);
  // The payload owns this note; int8_t keeps only the low byte of aTone, so 60 stays 60 and 300
  // becomes 44.
  auto note = std::make_unique<tNote>(int(int8_t(aTone)), int8_t(0), -1, tNoteEvaluation::neNotEvaluated);
  // Velocities up to 6 leave accentuation 0, below the threshold of 7 that the clap manager reads
  // as an accent.
  if (aVelocity > 6)
    note->SetAccentuation(int8_t(aVelocity));
  data->fUnion = tMidiInputInfo{aIsNoteOn, std::move(note), aNoteOnCount};
  return data;
}
