#pragma once
// Types that the exercise screen, the answer instruments, the managers and the stored settings
// share. Declared lower down and reused here: the screen elements (tVisibleElement,
// foundation/uXmlPreferences.h), the stored sound of an instrument (tInstrumentSoundV6,
// setup/uAnswerInputTypes.h), the solfege-button settings (tSolfegeSettings,
// score/uVoiceLists.h), the open-string tones (tStringPitches, sound/uProfiles.h) and the
// focus-travel callback (tTabAction, controls).

#include "foundation/uEnum.h"
#include "foundation/uXmlPreferences.h"
#include "score/uVoiceLists.h"
#include "setup/uAnswerInputTypes.h"
#include "sound/uProfiles.h"  // tStringPitches

#include <cstdint>
#include <vector>

using tVisibleElements = tSet<tVisibleElement>;
// Screen elements from top to bottom.
using tVisibleElementList = std::vector<tVisibleElement>;
