/*
 * Holds how the tones of a chord are played: melodic, harmonic, in a random order or in an
 * ascending or descending combination, together with a note articulation and an arpeggio tempo
 * flag. Random play keeps a drawn order of 12 tone indices, redrawn whenever random play is chosen
 * or the root-first flag changes; GetOrderIndexes cuts it down to the actual tone count. The whole
 * setting is streamed as one byte, followed, for random play, by a count byte and one byte per
 * index.
 */
#include "theory/uNote_PlayType.h"

#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uRandom.h"

#include <algorithm>

namespace {

// Length of a drawn random order. Tones beyond this count are played after the drawn ones, in
// natural order.
constexpr int cRandomOrderLength = 12;

constexpr uint8_t cPlayCodeMelodic = 1;
constexpr uint8_t cPlayCodeHarmonic = 2;
constexpr uint8_t cPlayCodeRandom = 3;
constexpr uint8_t cPlayCodeAscending = 6;
constexpr uint8_t cPlayCodeDescending = 10;

// Uniform in 0 .. aRange - 1.
int RandomInt(int aRange)
{
  return OSRandom(aRange);
}

}  // namespace

tPlayType::tPlayType(tPlayMethodFileV6 aPlayChoice, tPlayCombinationFileV6 aAscOrder, tPlayCombinationFileV6 aDescOrder,
                     bool aRandomFirstIsRoot, tNoteArticulationFileV6 aNoteArticulation)
{
  // Set before SetPlayChoice so that a random order drawn there already honours the root-first
  // flag.
  fRandomFirstIsRoot = aRandomFirstIsRoot;
  SetPlayChoice(aPlayChoice);
  fAscOrder = aAscOrder;
  fDescOrder = aDescOrder;
  fNoteArticulation = aNoteArticulation;
}

void tPlayType::Assign(const tPlayType* aPlayType)
{
  if (aPlayType == nullptr || aPlayType == this)
    return;
  fPlayChoice = aPlayType->fPlayChoice;
  fAscOrder = aPlayType->fAscOrder;
  fDescOrder = aPlayType->fDescOrder;
  fRandomFirstIsRoot = aPlayType->fRandomFirstIsRoot;
  fNoteArticulation = aPlayType->fNoteArticulation;
  // The drawn order is copied rather than redrawn, so both objects play a random chord the same
  // way.
  fRandomIndexes = aPlayType->fRandomIndexes;
  fDoubleTempoOnArpeggio = aPlayType->fDoubleTempoOnArpeggio;
}

void tPlayType::SetPlayChoice(tPlayMethodFileV6 aValue)
{
  fPlayChoice = aValue;
  if (aValue == tPlayMethodFileV6::pcRandom)
    DrawRandomOrder();
}

void tPlayType::SetRandomFirstIsRoot(bool aValue)
{
  if (aValue == fRandomFirstIsRoot)
    return;
  fRandomFirstIsRoot = aValue;
  // Redraws only when the flag actually changes and random play is active.
  if (fPlayChoice == tPlayMethodFileV6::pcRandom)
    DrawRandomOrder();
}

void tPlayType::DrawRandomOrder()
{
  // Slot 0 stays 0 when the root must come first. The other slots are filled by drawing without
  // replacement from a pool that shrinks by one each step, so the range passed to RandomInt always
  // equals the pool size; with the root first the pool holds 1-11 and the first draw uses range
  // 11.
  fRandomIndexes.assign(cRandomOrderLength, 0);
  std::vector<int32_t> pool;
  const int first = fRandomFirstIsRoot ? 1 : 0;
  for (int i = first; i < cRandomOrderLength; ++i)
    pool.push_back(i);
  for (int entry = first; entry < cRandomOrderLength; ++entry) {
    const int j = RandomInt(cRandomOrderLength - entry);
    fRandomIndexes[static_cast<size_t>(entry)] = pool[static_cast<size_t>(j)];
    pool.erase(pool.begin() + j);
  }
}

std::vector<uint8_t> tPlayType::GetOrderIndexes(int aToneCount) const
{
  const int count = std::max(aToneCount, 0);
  std::vector<uint8_t> result(static_cast<size_t>(count), 0);
  const int stored = static_cast<int>(fRandomIndexes.size());
  // Non-random play, or a stored order too short to shuffle anything, plays the tones in natural
  // order.
  if (fPlayChoice != tPlayMethodFileV6::pcRandom || stored < 2) {
    for (int i = 0; i < count; ++i)
      result[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return result;
  }
  int placed = 0;
  // Indices at or beyond the tone count are dropped and the rest keep their drawn order; e.g. 4
  // tones and an order 0,7,2,11,3,1,... give 0,2,3,1.
  for (int i = 0; i < stored && placed < count; ++i) {
    const int index = fRandomIndexes[static_cast<size_t>(i)];
    if (index >= 0 && index < count)
      result[static_cast<size_t>(placed++)] = static_cast<uint8_t>(index);
  }
  // Fills slots only when aToneCount exceeds the stored order length.
  for (int i = stored; i < count; ++i)
    result[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return result;
}

int tPlayType::GetOrderedFirstIndex(int aToneCount) const
{
  const std::vector<uint8_t> order = GetOrderIndexes(aToneCount);
  return order.empty() ? 0 : order.front();
}

uint8_t tPlayType::PlayCode() const
{
  using enum tPlayMethodFileV6;
  // Melodic articulation overrides the play choice and always writes code 1.
  if (fNoteArticulation == tNoteArticulationFileV6::naMelodic)
    return cPlayCodeMelodic;
  switch (fPlayChoice) {
    case pcHarmonic: return cPlayCodeHarmonic;
    case pcRandom: return cPlayCodeRandom;
    case pcAscending:
      if (!EnumInRange<tPlayCombinationFileV6>(Ord(fAscOrder))) {
        kvAssert(false, "_WARNINTERNAL_tPlayType.GetAsPlayTypeV8: unsupported value of AscOrder");
        return cPlayCodeMelodic;
      }
      // The order ordinal is added to a base code: 6 for ascending (6-9 read back) and 10 for
      // descending (10-13). Out-of-range orders fall back to code 1.
      return static_cast<uint8_t>(cPlayCodeAscending + Ord(fAscOrder));
    case pcDescending:
      if (!EnumInRange<tPlayCombinationFileV6>(Ord(fDescOrder))) {
        kvAssert(false, "_WARNINTERNAL_tPlayType.GetAsPlayTypeV8: unsupported value of DescOrder");
        return cPlayCodeMelodic;
      }
      return static_cast<uint8_t>(cPlayCodeDescending + Ord(fDescOrder));
  }
  kvAssert(false, "_WARNINTERNAL_tPlayType.GetAsPlayTypeV8: unsupported value of PlayChoice");
  return cPlayCodeMelodic;
}

int tPlayType::WriteToStream(QIODevice& aStream, tVoiceListVersion aVersion) const
{
  (void)aVersion;  // one form for every version
  using enum tNoteArticulationFileV6;
  const uint8_t playCode = PlayCode();
  uint8_t articulationCode = 0;
  switch (fNoteArticulation) {
    case naSustained: articulationCode = 1; break;
    case naLegato: articulationCode = 2; break;
    case naStaccato: articulationCode = 3; break;
    case naUserChoice:
    case naMelodic: articulationCode = 0; break;
    default: kvAssert(false, "_WARNINTERNAL_tPlayType.WriteToStream: unsupported value of NoteArticulation"); break;
  }
  // Bits 0-4 hold the play code, bits 5-6 the articulation code and bit 7 the tempo flag; e.g.
  // ascending order 1, legato and double tempo give 7 | 2<<5 | 0x80 = 0xC7.
  const uint8_t value = static_cast<uint8_t>(playCode | (articulationCode << 5) | (fDoubleTempoOnArpeggio ? 0x80 : 0));
  int written = StreamWriteByte(aStream, value);
  if (playCode == cPlayCodeRandom) {
    // The count byte and the entries written always agree.
    const size_t count = std::min<size_t>(fRandomIndexes.size(), 255);
    written += StreamWriteByte(aStream, static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i)
      written += StreamWriteByte(aStream, static_cast<uint8_t>(fRandomIndexes[i] & 0xFF));
  }
  return written;
}

bool tPlayType::ReadFromStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData)
{
  (void)aVersion;
  uint8_t value = 0;
  if (!StreamReadByte(aStream, value))
    return false;
  const int playCode = value & 0x1F;
  const int articulationCode = (value >> 5) & 0x03;

  // Codes 0 and 14-31 are unknown and leave the play choice untouched; code 1 also keeps the play
  // choice and only sets melodic articulation.
  if (playCode == 0 || playCode > 13)
    aHasUnknownData = true;
  else {
    fNoteArticulation = tNoteArticulationFileV6::naMelodic;
    if (playCode == 2)
      fPlayChoice = tPlayMethodFileV6::pcHarmonic;
    else if (playCode >= 3 && playCode <= 5) {
      fPlayChoice = tPlayMethodFileV6::pcRandom;
      // Codes 4 and 5 are read as plain random play and flagged as unknown.
      if (playCode != 3)
        aHasUnknownData = true;
    } else if (playCode >= 6 && playCode <= 9) {
      fPlayChoice = tPlayMethodFileV6::pcAscending;
      fAscOrder = EnumFromOrd<tPlayCombinationFileV6>(playCode - 6);
    } else if (playCode >= 10) {
      fPlayChoice = tPlayMethodFileV6::pcDescending;
      fDescOrder = EnumFromOrd<tPlayCombinationFileV6>(playCode - 10);
    }
  }

  // Code 0 keeps the articulation set above: melodic for a known play code, the previous value
  // otherwise.
  switch (articulationCode) {
    case 1: fNoteArticulation = tNoteArticulationFileV6::naSustained; break;
    case 2: fNoteArticulation = tNoteArticulationFileV6::naLegato; break;
    case 3: fNoteArticulation = tNoteArticulationFileV6::naStaccato; break;
    default: break;
  }
  fDoubleTempoOnArpeggio = (value & 0x80) != 0;

  // Codes 3-5 carry a random order, read even when the code was flagged unknown so that the stream
  // stays aligned.
  if (playCode >= 3 && playCode <= 5) {
    uint8_t count = 0;
    if (!StreamReadByte(aStream, count))
      return false;
    std::vector<int32_t> order(count);
    for (int32_t& entry : order) {
      uint8_t index = 0;
      if (!StreamReadByte(aStream, index))
        return false;
      entry = index;
    }
    // Replaced only after every index was read, so a short read keeps the old order.
    fRandomIndexes = std::move(order);
  }
  return true;
}
