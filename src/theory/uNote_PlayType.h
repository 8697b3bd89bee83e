#pragma once
// How the tones of an interval or chord question are played: together, one after the other
// upwards or downwards in one of four orders, in a random order, or as a melody, with an
// articulation and optionally at double tempo when arpeggiated. The random order is drawn once,
// when the play method becomes random, and kept, so that a question replays the same way.
//
// Stored as one byte: bits 0-4 the play code, bits 5-6 the articulation code, bit 7 double
// tempo on arpeggio; a random play code is followed by the order (u8 count, then the indexes).

#include "foundation/uBasicDef.h"
#include "theory/uExSetupDataV6.h"

#include <cstdint>
#include <vector>

class QIODevice;

class tPlayType
{
public:
  tPlayType(tPlayMethodFileV6 aPlayChoice, tPlayCombinationFileV6 aAscOrder, tPlayCombinationFileV6 aDescOrder,
            bool aRandomFirstIsRoot, tNoteArticulationFileV6 aNoteArticulation);

  // Copies every field; nothing for nullptr.
  void Assign(const tPlayType* aPlayType);

  tPlayMethodFileV6 PlayChoice() const { return fPlayChoice; }
  // Stores the method; pcRandom draws a new random order.
  void SetPlayChoice(tPlayMethodFileV6 aValue);
  tPlayCombinationFileV6 AscOrder() const { return fAscOrder; }
  void SetAscOrder(tPlayCombinationFileV6 aValue) { fAscOrder = aValue; }
  tPlayCombinationFileV6 DescOrder() const { return fDescOrder; }
  void SetDescOrder(tPlayCombinationFileV6 aValue) { fDescOrder = aValue; }
  bool RandomFirstIsRoot() const { return fRandomFirstIsRoot; }
  // When it changes under pcRandom, a new random order is drawn.
  void SetRandomFirstIsRoot(bool aValue);
  tNoteArticulationFileV6 NoteArticulation() const { return fNoteArticulation; }
  void SetNoteArticulation(tNoteArticulationFileV6 aValue) { fNoteArticulation = aValue; }
  bool DoubleTempoOnArpeggio() const { return fDoubleTempoOnArpeggio; }
  void SetDoubleTempoOnArpeggio(bool aValue) { fDoubleTempoOnArpeggio = aValue; }
  // The drawn (or read) random order of tone indexes.
  const std::vector<int32_t>& RandomIndexes() const { return fRandomIndexes; }
  void SetRandomIndexes(const std::vector<int32_t>& aValue) { fRandomIndexes = aValue; }

  // The order in which the tones 0..aToneCount-1 are played.
  std::vector<uint8_t> GetOrderIndexes(int aToneCount) const;
  int GetOrderedFirstIndex(int aToneCount) const;

  // The play-type byte and, for a random order, the order; the bytes written.
  int WriteToStream(QIODevice& aStream, tVoiceListVersion aVersion) const;
  // False on a short read; aHasUnknownData is set (never cleared) for codes this version does
  // not know.
  [[nodiscard]] bool ReadFromStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData);

private:
  void DrawRandomOrder();
  uint8_t PlayCode() const;

  tPlayMethodFileV6 fPlayChoice = tPlayMethodFileV6::pcHarmonic;
  tPlayCombinationFileV6 fAscOrder = tPlayCombinationFileV6::poForw;
  tPlayCombinationFileV6 fDescOrder = tPlayCombinationFileV6::poForw;
  bool fRandomFirstIsRoot = false;
  tNoteArticulationFileV6 fNoteArticulation = tNoteArticulationFileV6::naUserChoice;
  std::vector<int32_t> fRandomIndexes;
  bool fDoubleTempoOnArpeggio = false;
};
