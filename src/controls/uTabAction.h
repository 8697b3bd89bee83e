#pragma once
// Moving keyboard focus between the screen elements of the exercise screen: the element that has
// the focus, the direction (Tab forward, Shift+Tab backward) and the position inside the element
// (-1 when it has none). Focusable elements hold one such callback; the exercise screen assigns it.

#include "foundation/uXmlPreferences.h"

#include <functional>

using tTabAction = std::function<void(tVisibleElement FromControl, bool DirectionForward, int aCurrentIndex)>;
