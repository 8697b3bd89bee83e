#pragma once
// Names used in the user XML: the per-user preference entries, the clef setting and the
// answer-screen elements (stored order of the screen's elements).

#include "foundation/uEnum.h"

#include <QString>

#include <cstdint>

// The per-user preference entries of the user XML.
enum class tXMLpreference : uint8_t {
  xpNone,
  xpStaffZoom,
  xpTabletGUIOrder,
  xpBooleans,
  xpAutoNewQuestionThreshold,
  xpAutoEvaluate,
  xpAudibleInput,
  xpResultColumnWidths,
  xpLanguage
};
KV_ENUM_LAST(tXMLpreference, xpLanguage)

// The elements of the answer screen. The instruments and the exercise screen use this type; it
// lives here, below them, because the user XML stores the elements' order by name.
enum class tVisibleElement : uint8_t {
  ewNone,
  ewClap,
  ewMicrophone,
  ewBarLights,
  ewControlButtons,
  ewQuestionProgress,
  ewStaff,
  ewChordQuality,
  ewGuitar,
  ewPiano,
  ewMultipleChoice,
  ewSolfege,
  ewInstToneNames,
  ewInstToneLadder,
  ewQuestionMark,
  ewInfoPanel,
  ewInfoText2
};
KV_ENUM_LAST(tVisibleElement, ewInfoText2)

// The stored name of a preference entry, case as written ("staffzoom", "tabletGUIorder", ...);
// empty for xpNone, which is never written.
extern const tEnumArray<tXMLpreference, QString> cXMLpreferenceNames;

// The stored names of the clef setting (tCleffSettingV6 of the music theory), indexed by its
// ordinal csNotSet .. csG_8vb: "INVALID" for the settings that are never stored.
inline constexpr int cCleffSettingV6Count = 9;
extern const QString cCleffSettingV6XmlNames[cCleffSettingV6Count];

// Long and two-letter short names of the answer-screen elements; empty for the last three
// values, which are never stored.
extern const tEnumArray<tVisibleElement, QString> cVisibleElementNames;
extern const tEnumArray<tVisibleElement, QString> cVisibleElementShortNames;

// Looks aText up among the long (short) names from ewNone on, exactly and case-sensitively; True
// and the first matching element when found. An empty text never matches.
bool StrToVisibleElement(const QString& aText, tVisibleElement& aElement);
bool ShortStrToVisibleElement(const QString& aText, tVisibleElement& aElement);
