/*
 * Reads and writes the version 6 and 7 records field by field in their stored order, using the
 * stream helpers for bytes, short integers and cardinals. Enumerations go through ReadCode and
 * WriteCode as single ordinal bytes, and controlled-setting sets go through ReadSettings and
 * WriteSettings as 4-byte cardinals. Each Write answers the sum of what its writers return. Each
 * Read chains its readers with &&, so it stops at the first short read, keeps the fields already
 * read, and lets eUnsupportedFeature from ReadCode reach the caller.
 */
#include "theory/uExSetupDataV6.h"

#include "foundation/uOSCommon_Streams.h"

#include <QIODevice>

namespace {

// A stored code of an enumeration: raises eUnsupportedFeature when it has no value.
// aWhere names the class and method, aField the field ("tStaveFileV6.Read", "Clef").
template <class E>
bool ReadCode(QIODevice& aStream, E& aValue, const char* aWhere, const char* aField)
{
  uint8_t b = 0;
  if (!StreamReadByte(aStream, b))
    return false;
  // A byte outside the enumeration is a fault of content rather than of length, so it throws
  // instead of answering false.
  if (!EnumInRange<E>(b))
    throw eUnsupportedFeature(QStringLiteral("%1: Unsupported value of %2: %3")
                                  .arg(QString::fromLatin1(aWhere), QString::fromLatin1(aField))
                                  .arg(b));
  aValue = EnumFromOrd<E>(b);
  return true;
}

int WriteCode(QIODevice& aStream, auto aValue)
{
  // The ordinal is truncated to one byte, so every enumeration written here must stay within 256
  // values.
  return StreamWriteByte(aStream, uint8_t(Ord(aValue)));
}

bool ReadSettings(QIODevice& aStream, tControlledSettingsFileV6& aSet)
{
  uint32_t v = 0;
  if (!StreamReadCardinal(aStream, v))
    return false;
  // The enumeration has 32 values, one for each bit of the stored word.
  aSet = tControlledSettingsFileV6::FromBits(v);
  return true;
}

int WriteSettings(QIODevice& aStream, const tControlledSettingsFileV6& aSet)
{
  return StreamWriteCardinal(aStream, uint32_t(aSet.Bits()));
}

}  // namespace

// ---- tBasicNoteFileV6 ----

int tBasicNoteFileV6::Write(QIODevice& aStream) const
{
  // The four fields take 1 + 1 + 1 + 1 bytes, which matches cSize 4.
  return StreamWriteShortInt(aStream, Tone) + StreamWriteShortInt(aStream, Accidental) +
         StreamWriteByte(aStream, Alteration) + WriteCode(aStream, ChordQuality);
}

bool tBasicNoteFileV6::Read(QIODevice& aStream)
{
  return StreamReadShortInt(aStream, Tone) && StreamReadShortInt(aStream, Accidental) &&
         StreamReadByte(aStream, Alteration) &&
         ReadCode(aStream, ChordQuality, "tBasicNoteFileV6.Read", "ChordQuality");
}

// ---- tChordItemFileV6 ----

int tChordItemFileV6::Write(QIODevice& aStream) const
{
  int n = 0;
  // Writes all 12 tones whatever TonesCount says, then the count: 12 × 4 + 1 = 49 bytes.
  for (const tBasicNoteFileV6& t : Tones)
    n += t.Write(aStream);
  return n + StreamWriteByte(aStream, TonesCount);
}

bool tChordItemFileV6::Read(QIODevice& aStream)
{
  // Reads all 12 tones before the count, in the same order as Write.
  for (tBasicNoteFileV6& t : Tones)
    if (!t.Read(aStream))
      return false;
  return StreamReadByte(aStream, TonesCount);
}

// ---- tStaveFileV6 ----

int tStaveFileV6::Write(QIODevice& aStream) const
{
  return WriteCode(aStream, _Clef) + StreamWriteByte(aStream, uint8_t(_Options.Bits()));
}

bool tStaveFileV6::Read(QIODevice& aStream)
{
  uint8_t options = 0;
  // _Clef is assigned before the options byte is read, so a stream that ends after the clef leaves
  // a new clef beside the old options.
  if (!ReadCode(aStream, _Clef, "tStaveFileV6.Read", "Clef") || !StreamReadByte(aStream, options))
    return false;
  _Options = tStaveOptionsFileV6::FromBits(options);
  return true;
}

// ---- tPitchRangeFileV6 ----

void tPitchRangeFileV6::Clear()
{
  // (-1, -1) is the unset value that IsSet rejects.
  Lo = -1;
  Hi = -1;
}

bool tPitchRangeFileV6::IsSet() const
{
  // A Lo of 0 also counts as unset, and so does a Hi below Lo.
  return Lo > 0 && Hi >= Lo;
}

void tPitchRangeFileV6::ExtendWithRange(const tPitchRangeFileV6& aPitchRange)
{
  // For example, an unset range extended with (60,72) becomes (60,72); extending that with (55,65)
  // gives (55,72).
  if (!aPitchRange.IsSet())
    return;
  if (aPitchRange.Hi > Hi)
    Hi = aPitchRange.Hi;
  // Lo <= 0 lets the first set range replace an unset Lo, which would otherwise win as the smaller
  // value.
  if (aPitchRange.Lo < Lo || Lo <= 0)
    Lo = aPitchRange.Lo;
}

QString tPitchRangeFileV6::DebugStr() const
{
  return QStringLiteral("(%1,%2)").arg(Lo).arg(Hi);
}

int tPitchRangeFileV6::Write(QIODevice& aStream) const
{
  return StreamWriteShortInt(aStream, Lo) + StreamWriteShortInt(aStream, Hi);
}

bool tPitchRangeFileV6::Read(QIODevice& aStream)
{
  return StreamReadShortInt(aStream, Lo) && StreamReadShortInt(aStream, Hi);
}

// ---- permissions ----

int tExPermissionsFileV6::Write(QIODevice& aStream) const
{
  // Writes 4 + 4 + 9 single bytes = 17, with the deprecated note identification right after tone
  // naming.
  return WriteSettings(aStream, epEnabledSettings) + WriteSettings(aStream, epCheckedSettings) +
         WriteCode(aStream, epToneNaming) + WriteCode(aStream, epNoteIdentification_Deprecated) +
         StreamWriteByte(aStream, epMaxPlayQuestion) + StreamWriteByte(aStream, epAutoNewQuestionDelay) +
         StreamWriteByte(aStream, epAutoReplayQuestionDelay) + StreamWriteByte(aStream, epAnswerTimeLimit) +
         WriteCode(aStream, epAutoEvaluateType) + WriteCode(aStream, epNoteArticulation) +
         WriteCode(aStream, epMetronomeClickType);
}

bool tExPermissionsFileV6::Read(QIODevice& aStream)
{
  return ReadSettings(aStream, epEnabledSettings) && ReadSettings(aStream, epCheckedSettings) &&
         ReadCode(aStream, epToneNaming, "tExPermissionsFileV6.Read", "ToneNaming") &&
         ReadCode(aStream, epNoteIdentification_Deprecated, "tExPermissionsFileV6.Read", "NoteIdentification") &&
         StreamReadByte(aStream, epMaxPlayQuestion) && StreamReadByte(aStream, epAutoNewQuestionDelay) &&
         StreamReadByte(aStream, epAutoReplayQuestionDelay) && StreamReadByte(aStream, epAnswerTimeLimit) &&
         ReadCode(aStream, epAutoEvaluateType, "tExPermissionsFileV6.Read", "AutoEvaluateType") &&
         ReadCode(aStream, epNoteArticulation, "tExPermissionsFileV6.Read", "NoteArticulation") &&
         ReadCode(aStream, epMetronomeClickType, "tExPermissionsFileV6.Read", "MetronomeClickType");
}

int tExPermissionsFileV7::Write(QIODevice& aStream) const
{
  // V7 drops note identification, adds the allowed-input-instrument byte after the settings and
  // the threshold after tone naming: 4 + 4 + 10 = 18 bytes.
  return WriteSettings(aStream, epEnabledSettings) + WriteSettings(aStream, epCheckedSettings) +
         StreamWriteByte(aStream, uint8_t(epAllowedInputInst.Bits())) + WriteCode(aStream, epToneNaming) +
         StreamWriteByte(aStream, epAutoNewQuestionThreshold) + StreamWriteByte(aStream, epMaxPlayQuestion) +
         StreamWriteByte(aStream, epAutoNewQuestionDelay) + StreamWriteByte(aStream, epAutoReplayQuestionDelay) +
         StreamWriteByte(aStream, epAnswerTimeLimit) + WriteCode(aStream, epAutoEvaluateType) +
         WriteCode(aStream, epNoteArticulation) + WriteCode(aStream, epMetronomeClickType);
}

bool tExPermissionsFileV7::Read(QIODevice& aStream)
{
  // The instrument set is read into a byte and converted only after both settings words and that
  // byte have been read.
  uint8_t inst = 0;
  if (!ReadSettings(aStream, epEnabledSettings) || !ReadSettings(aStream, epCheckedSettings) ||
      !StreamReadByte(aStream, inst))
    return false;
  epAllowedInputInst = tAnswerInstSetFileV7::FromBits(inst);
  return ReadCode(aStream, epToneNaming, "tExPermissionsFileV7.Read", "ToneNaming") &&
         StreamReadByte(aStream, epAutoNewQuestionThreshold) && StreamReadByte(aStream, epMaxPlayQuestion) &&
         StreamReadByte(aStream, epAutoNewQuestionDelay) && StreamReadByte(aStream, epAutoReplayQuestionDelay) &&
         StreamReadByte(aStream, epAnswerTimeLimit) &&
         ReadCode(aStream, epAutoEvaluateType, "tExPermissionsFileV7.Read", "AutoEvaluateType") &&
         ReadCode(aStream, epNoteArticulation, "tExPermissionsFileV7.Read", "NoteArticulation") &&
         ReadCode(aStream, epMetronomeClickType, "tExPermissionsFileV7.Read", "MetronomeClickType");
}

uint8_t SwingAsV6(bool aSwing8th, bool aSwing16th)
{
  // Swing on eighths and sixteenths together gives 3.
  return uint8_t((aSwing8th ? 1 : 0) | (aSwing16th ? 2 : 0));
}
