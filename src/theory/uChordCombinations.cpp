/*
 * Builds the voicing variants of a chord. Variant 0 holds the root position taken from a tone
 * definition, and SetChordVoicing adds the inversions (BuildClosed) or the non-rotational
 * orderings of the upper tones (BuildOpen) after it, each computed from a copy of variant 0. The
 * variants are owned through unique_ptr, and SetVariantCount resizes the list while keeping its
 * leading entries, so variant 0 survives every rebuild and UpdateFromToneDefinition has to run
 * before SetChordVoicing.
 */
#include "theory/uChordCombinations.h"

#include <algorithm>
#include <numeric>

tVariantChord::~tVariantChord()
{
  SetVariantCount(0);
}

void tVariantChord::UpdateFromToneDefinition(const tChordDefinitionStatic& aDefinition)
{
  // Drops every earlier variant past the first, so each new definition starts a fresh list.
  SetVariantCount(1);
  std::vector<tBasicNote>& tones = fChordVariants[0]->Tones;
  tones.clear();
  for (int i = 0; i < aDefinition.UsedCount(); ++i) {
    tBasicNote tone = aDefinition.Tones[size_t(i)];
    tone.Tone = int8_t(tone.Tone - 60);
    tones.push_back(tone);
  }
}

const tChordDefinitionBase* tVariantChord::GetChordVariant(int aVariantIndex) const
{
  if (aVariantIndex < 0 || aVariantIndex >= GetVariantCount())
    return nullptr;
  return fChordVariants[size_t(aVariantIndex)].get();
}

void tVariantChord::SetVariantCount(int aValue)
{
  // A negative count empties the list.
  const size_t count = size_t(std::max(aValue, 0));
  while (fChordVariants.size() > count)
    fChordVariants.pop_back();
  while (fChordVariants.size() < count)
    fChordVariants.push_back(std::make_unique<tChordDefinitionBase>());
}

void tVariantChord::SetChordVoicing(tChordVoicingFileV6 aChordVoicing)
{
  if (fChordVariants.empty())
    return;
  // Variant 0 is read as a copy, and the builders rewrite only the entries after it.
  const std::vector<tBasicNote> root = fChordVariants[0]->Tones;
  if (root.size() < 3 || root.size() > 7)
    return;
  switch (aChordVoicing) {
    case tChordVoicingFileV6::cvClosed: BuildClosed(root); break;
    case tChordVoicingFileV6::cvOpen: BuildOpen(root); break;
    default: break;
  }
}

namespace {

tBasicNote Moved(const tBasicNote& aTone, int aBy)
{
  tBasicNote result = aTone;
  result.Tone = int8_t(aTone.Tone + aBy);
  return result;
}

}  // namespace

void tVariantChord::BuildClosed(const std::vector<tBasicNote>& aRoot)
{
  const int n = int(aRoot.size());
  // With five or more tones the root stays at the bottom and only the upper tones rotate.
  const int m = n >= 5 ? n - 2 : n - 1;
  SetVariantCount(m + 1);
  // For the triad 0,4,7 (m = 2), variant 1 is 4,7,12 and variant 2 is 7,12,16: the tones from i
  // upwards come first, then the lower ones an octave up.
  for (int i = 1; i <= m; ++i) {
    // Lowers the whole variant by an octave when the tone it starts from is 9 or higher. In the
    // five-tone case this includes the kept root.
    const int d = aRoot[size_t(i)].Tone >= 9 ? 12 : 0;
    std::vector<tBasicNote>& tones = fChordVariants[size_t(i)]->Tones;
    tones.clear();
    if (n < 5) {
      for (int k = i; k <= m; ++k)
        tones.push_back(Moved(aRoot[size_t(k)], -d));
      for (int k = 0; k < i; ++k)
        tones.push_back(Moved(aRoot[size_t(k)], 12 - d));
    } else {
      tones.push_back(Moved(aRoot[0], -d));
      for (int k = i + 1; k <= m + 1; ++k)
        tones.push_back(Moved(aRoot[size_t(k)], -d));
      for (int k = 1; k <= i; ++k)
        tones.push_back(Moved(aRoot[size_t(k)], 12 - d));
    }
  }
}

void tVariantChord::BuildOpen(const std::vector<tBasicNote>& aRoot)
{
  const int n = int(aRoot.size());
  // Permutes all tones of a chord with up to four tones, otherwise all but the lowest, and never
  // more than five; the lowest n - k stay in place (n = 7 gives k = 5, fixed = 2).
  const int k = std::min(n > 4 ? n - 1 : n, 5);
  const int fixed = n - k;

  // Every ordering of 1..k in lexicographic order except the k rotations of 1..k, which are the
  // closed voicings.
  std::vector<std::vector<int>> orderings;
  std::vector<int> ordering(static_cast<size_t>(k), 0);
  std::iota(ordering.begin(), ordering.end(), 1);
  do {
    // Holds while each entry follows its predecessor cyclically (2 after 1, 1 after k), so k! - k
    // orderings remain, 3 for a triad.
    bool rotation = true;
    for (int p = 1; p < k && rotation; ++p)
      rotation = ordering[size_t(p)] == ordering[size_t(p - 1)] % k + 1;
    if (!rotation)
      orderings.push_back(ordering);
  } while (std::next_permutation(ordering.begin(), ordering.end()));

  SetVariantCount(int(orderings.size()) + 1);
  for (size_t j = 0; j < orderings.size(); ++j) {
    std::vector<tBasicNote> tones(aRoot.begin(), aRoot.begin() + fixed);
    for (int entry : orderings[j])
      tones.push_back(aRoot[size_t(fixed + entry - 1)]);
    // Spread upwards: a tone below its predecessor goes up by whole octaves above it.
    for (size_t p = 1; p < tones.size(); ++p) {
      const int previous = tones[p - 1].Tone;
      const int tone = tones[p].Tone;
      // Raises the tone by one octave more than the whole octaves of the gap, so it lands strictly
      // above its predecessor: 4 after 7 becomes 16, and a gap of exactly 12 gives the predecessor
      // plus 12.
      if (tone < previous)
        tones[p].Tone = int8_t(tone + 12 * ((previous - tone) / 12) + 12);
    }
    // Lower the spread chord back towards the root.
    const int half = (tones.back().Tone - tones.front().Tone) / 2;
    // The shift is the whole octaves in half the span once that half exceeds 12, plus one octave
    // when the lowest tone is 9 or more. For the triad ordering 1,3,2 (spread to 0,7,16) half is
    // 8, so nothing moves.
    int shift = half > 12 ? 12 * (half / 12) : 0;
    if (tones.front().Tone >= 9)
      shift += 12;
    for (tBasicNote& tone : tones)
      tone.Tone = int8_t(tone.Tone - shift);
    fChordVariants[j + 1]->Tones = std::move(tones);
  }
}
