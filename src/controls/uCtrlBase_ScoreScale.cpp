// Kept apart from uCtrlBase.cpp: the score's headers and the foundation's form helpers cannot
// share one translation unit while both declare the question-relation and note-evaluation types.
#include "score/uSheet.h"

namespace kvControlsInternal {

void PublishScoreScreenScale(double aScale)
{
  SetScreenScale(aScale);
}

}  // namespace kvControlsInternal
