/*
 * Holds the texts under which preferences, clef settings and visible elements are written, and
 * turns element texts back into values. Each table is indexed by its enum, so its entries must
 * stay in the enum's order. The two visible-element tables share one search, which returns the
 * first entry equal to the text.
 */
#include "foundation/uXmlPreferences.h"

// Indexed by tXMLpreference; the first value has an empty name.
const tEnumArray<tXMLpreference, QString> cXMLpreferenceNames = {QString(),
                                                                 QStringLiteral("staffzoom"),
                                                                 QStringLiteral("tabletGUIorder"),
                                                                 QStringLiteral("booleans"),
                                                                 QStringLiteral("AutoNewquestThreshold"),
                                                                 QStringLiteral("AutoEvaluate"),
                                                                 QStringLiteral("AudibleInput"),
                                                                 QStringLiteral("ResultColumnWidths"),
                                                                 QStringLiteral("Language")};

// Indexed by the clef setting value, from 0 to cCleffSettingV6Count - 1. Several slots share the
// text "INVALID", so that text does not tell them apart.
const QString cCleffSettingV6XmlNames[cCleffSettingV6Count] = {
    QStringLiteral("INVALID"), QStringLiteral("INVALID"), QStringLiteral("auto"),
    QStringLiteral("G"),       QStringLiteral("F"),       QStringLiteral("C"),
    QStringLiteral("INVALID"), QStringLiteral("INVALID"), QStringLiteral("G8vb")};

// The last three values have no name. Because empty text is refused before the search, they cannot
// be read back from text.
const tEnumArray<tVisibleElement, QString> cVisibleElementNames = {QStringLiteral("none"),
                                                                   QStringLiteral("clap"),
                                                                   QStringLiteral("mic"),
                                                                   QStringLiteral("barlights"),
                                                                   QStringLiteral("controlbuttons"),
                                                                   QStringLiteral("questionprogress"),
                                                                   QStringLiteral("staff"),
                                                                   QStringLiteral("chordquality"),
                                                                   QStringLiteral("strings"),
                                                                   QStringLiteral("piano"),
                                                                   QStringLiteral("multiplechoice"),
                                                                   QStringLiteral("solfege"),
                                                                   QStringLiteral("text"),
                                                                   QStringLiteral("toneladder"),
                                                                   QString(),
                                                                   QString(),
                                                                   QString()};

// Two-letter forms of the same values, in the same order, with the same three empty entries.
const tEnumArray<tVisibleElement, QString> cVisibleElementShortNames = {QStringLiteral("--"),
                                                                        QStringLiteral("Cl"),
                                                                        QStringLiteral("Mi"),
                                                                        QStringLiteral("Bl"),
                                                                        QStringLiteral("Cb"),
                                                                        QStringLiteral("Qp"),
                                                                        QStringLiteral("St"),
                                                                        QStringLiteral("Qu"),
                                                                        QStringLiteral("Gu"),
                                                                        QStringLiteral("Pi"),
                                                                        QStringLiteral("Mu"),
                                                                        QStringLiteral("So"),
                                                                        QStringLiteral("Tx"),
                                                                        QStringLiteral("Tl"),
                                                                        QString(),
                                                                        QString(),
                                                                        QString()};

namespace {

bool LookUp(const tEnumArray<tVisibleElement, QString>& aNames, const QString& aText, tVisibleElement& aElement)
{
  // Empty text is refused first, because it would otherwise equal an unnamed entry and give that
  // value.
  if (aText.isEmpty())
    return false;
  // A linear search in enum order in which the first equal entry wins. The comparison is exact and
  // case-sensitive, so "Mic" does not find "mic".
  for (int i = 0; i < EnumCount<tVisibleElement>(); ++i) {
    const auto element = EnumFromOrd<tVisibleElement>(i);
    if (aNames[element] == aText) {
      aElement = element;
      return true;
    }
  }
  // When nothing matches, aElement keeps its value.
  return false;
}

}  // namespace

bool StrToVisibleElement(const QString& aText, tVisibleElement& aElement)
{
  // "staff" gives the value at index 6, while the short form "St" does not match in this table.
  return LookUp(cVisibleElementNames, aText, aElement);
}

bool ShortStrToVisibleElement(const QString& aText, tVisibleElement& aElement)
{
  // "Pi" gives the value whose long name is "piano"; long names are not accepted here.
  return LookUp(cVisibleElementShortNames, aText, aElement);
}
