#pragma once
// The pitch a rendered buffer holds, for tests that check what the synthesiser played.

#include <aubio/aubio.h>

#include <algorithm>
#include <vector>

// The median pitch in Hz of a mono buffer, from frames with a confident estimate (0 without).
inline double kvMedianPitch(const std::vector<float>& aSamples, int aRate)
{
  const uint_t window = 4096, hop = 512;
  aubio_pitch_t* pitch = new_aubio_pitch("yin", window, hop, uint_t(aRate));
  aubio_pitch_set_unit(pitch, "Hz");
  fvec_t* in = new_fvec(hop);
  fvec_t* out = new_fvec(1);
  std::vector<double> estimates;
  for (size_t pos = 0; pos + hop <= aSamples.size(); pos += hop) {
    std::copy(aSamples.begin() + long(pos), aSamples.begin() + long(pos + hop), in->data);
    aubio_pitch_do(pitch, in, out);
    if (pos > window && aubio_pitch_get_confidence(pitch) > 0.8)
      estimates.push_back(out->data[0]);
  }
  del_fvec(in);
  del_fvec(out);
  del_aubio_pitch(pitch);
  if (estimates.empty())
    return 0;
  std::nth_element(estimates.begin(), estimates.begin() + long(estimates.size() / 2), estimates.end());
  return estimates[estimates.size() / 2];
}
