#pragma once
// Chord voicing variants: one chord definition turned into the list of its variants, root
// position first, then the closed voicings (inversions) or the open voicings (spread
// permutations). The tones of every variant are semitones relative to the chord root.

#include "theory/uExSetupDataV6.h"
#include "theory/uNote_ChordDef.h"

#include <memory>
#include <vector>

class tVariantChord
{
public:
  tVariantChord() = default;
  virtual ~tVariantChord();
  tVariantChord(const tVariantChord&) = delete;
  tVariantChord& operator=(const tVariantChord&) = delete;

  // One variant: the definition's tones moved down by 60 (the built-in definitions start at
  // middle C).
  virtual void UpdateFromToneDefinition(const tChordDefinitionStatic& aDefinition);
  // Rebuilds the variants after the root position for the voicing; nothing for a root position
  // of fewer than 3 or more than 7 tones, and nothing for cvRoot.
  void SetChordVoicing(tChordVoicingFileV6 aChordVoicing);

  // nullptr for an index outside the list.
  const tChordDefinitionBase* GetChordVariant(int aVariantIndex) const;
  int GetVariantCount() const { return int(fChordVariants.size()); }
  // Grows the list with empty definitions or frees the surplus ones.
  void SetVariantCount(int aValue);

private:
  void BuildClosed(const std::vector<tBasicNote>& aRoot);
  void BuildOpen(const std::vector<tBasicNote>& aRoot);

  std::vector<std::unique_ptr<tChordDefinitionBase>> fChordVariants;
};
