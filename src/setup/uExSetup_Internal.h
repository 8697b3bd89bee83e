#pragma once
// Helpers the setup units share for reading and writing their stream sections.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "theory/uExSetupDataV6.h"  // eUnsupportedFeature

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <string>

namespace kvExSetupStream {

// Names used in the setups' internal reports.
inline QString ExerciseName(tExerciseID aExerciseID)
{
  return QString::number(Ord(aExerciseID));
}

inline QString SetupTypeName(tExerciseSetupType aType)
{
  static const char* const cNames[] = {"xstNone", "xstChord", "xstRhythm", "xstMelody"};
  return EnumInRange<tExerciseSetupType>(Ord(aType)) ? QString::fromLatin1(cNames[Ord(aType)])
                                                     : QString::number(Ord(aType));
}

inline QString LessonVersionName(tLessonVersion aVersion)
{
  static const char* const cNames[] = {"lvNotSet", "lv60", "lv61", "lv63", "lv70", "lv71", "lv72", "lvFuture"};
  return EnumInRange<tLessonVersion>(Ord(aVersion)) ? QString::fromLatin1(cNames[Ord(aVersion)])
                                                    : QString::number(Ord(aVersion));
}

inline bool IsV6(tLessonVersion aVersion)
{
  using enum tLessonVersion;
  return aVersion == lv60 || aVersion == lv61 || aVersion == lv63;
}

inline bool IsV7(tLessonVersion aVersion)
{
  using enum tLessonVersion;
  return aVersion == lv70 || aVersion == lv71 || aVersion == lv72;
}

// Reads aCount bytes; False when the stream ends first.
inline bool ReadBytes(QIODevice& aStream, uint8_t* aBytes, int aCount)
{
  return aStream.read(reinterpret_cast<char*>(aBytes), aCount) == aCount;
}

inline uint16_t Word(const uint8_t* aBytes)
{
  return uint16_t(aBytes[0] | (aBytes[1] << 8));
}

inline uint32_t Cardinal(const uint8_t* aBytes)
{
  return uint32_t(aBytes[0]) | (uint32_t(aBytes[1]) << 8) | (uint32_t(aBytes[2]) << 16) | (uint32_t(aBytes[3]) << 24);
}

[[noreturn]] inline void Unsupported(const char* aText)
{
  throw eUnsupportedFeature(std::string(aText));
}

// A stored code of an enumeration, raising aText when it has no value.
template <class E>
E Code(uint8_t aValue, const char* aText)
{
  if (!EnumInRange<E>(aValue))
    Unsupported(aText);
  return EnumFromOrd<E>(aValue);
}

}  // namespace kvExSetupStream
