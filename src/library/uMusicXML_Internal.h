#pragma once
// Small readers shared by the implementation files of the MusicXML import.

#include <QDomElement>
#include <QString>

#include <cmath>
#include <cstdint>

namespace kvMusicXml {

// The element's text as a 32-bit integer (blanks around it allowed).
inline bool ReadInt(const QString& aText, int32_t& aValue)
{
  bool ok = false;
  const int value = aText.trimmed().toInt(&ok, 10);
  if (ok)
    aValue = value;
  return ok;
}

inline bool ChildInt(const QDomElement& aParent, const QString& aName, int32_t& aValue)
{
  const QDomElement child = aParent.firstChildElement(aName);
  return !child.isNull() && ReadInt(child.text(), aValue);
}

// A finite decimal number with a point as separator.
inline bool ReadDecimal(const QString& aText, double& aValue)
{
  bool ok = false;
  const double value = aText.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value))
    return false;
  aValue = value;
  return true;
}

// Round half to even, limited to +-aLimit first so that the conversion is defined.
inline int32_t RoundLimited(double aValue, double aLimit)
{
  if (aValue > aLimit)
    aValue = aLimit;
  else if (aValue < -aLimit)
    aValue = -aLimit;
  return int32_t(std::nearbyint(aValue));
}

// An alter of 1 or 2 raises the tone (accidental code -1 or -2), -1 or -2 lowers it (code 1 or
// 2); any other value leaves the tone natural.
inline void AlterToAccidental(int32_t aAlter, int64_t& aTone, int& aAccidental)
{
  aAccidental = 0;
  if (aAlter >= -2 && aAlter <= 2 && aAlter != 0) {
    aTone += aAlter;
    aAccidental = -aAlter;
  }
}

}  // namespace kvMusicXml
