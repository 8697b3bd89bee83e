#pragma once
// Codes and fixed records of the version 6 and 7 stored formats (exercise setups, permissions,
// chord items, staves, pitch ranges). Every code is stored as its ordinal, so the order of the
// values is part of the stored formats and must never change. Several of these enumerations
// are also the live vocabulary of their users (play method, articulation, tone naming,
// metronome click type).

#include "foundation/uEnum.h"

#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

class QIODevice;

// Raised by stored-format readers for a stored code that has no meaning in this program.
class eUnsupportedFeature : public std::runtime_error
{
public:
  explicit eUnsupportedFeature(const std::string& aMessage) : std::runtime_error(aMessage) {}
  explicit eUnsupportedFeature(const QString& aMessage) : std::runtime_error(aMessage.toStdString()) {}
};

enum class tChordQualityFileV6 : uint8_t {
  cqV6_None,
  cqV6_Maj,
  cqV6_Mi,
  cqV6_Mb5,
  cqV6_Plus,
  cqV6_Sus2,
  cqV6_Sus4,
  cqV6_7,
  cqV6_Mi7,
  cqV6_Maj7,
  cqV6_MiMaj7,
  cqV6_Dim7,
  cqV6_7b5,
  cqV6_Mi7b5,
  cqV6_7s5,
  cqV6_Sus47,
  cqV6_6,
  cqV6_Mi6,
  cqV6_7b9,
  cqV6_7s9,
  cqV6_9
};
KV_ENUM_LAST(tChordQualityFileV6, cqV6_9)

enum class tClefFileV6 : uint8_t {
  ctV6G,
  ctV6F,
  ctV6C,
  ctV6PercussionLine,
  ctV6PercussionStaff,
  ctV6NoClef,
  ctV6G_8vb
};
KV_ENUM_LAST(tClefFileV6, ctV6G_8vb)

enum class tStaveOptionFileV6 : uint8_t { ssoV6GrandStaff, ssoV6HasLabel };
KV_ENUM_LAST(tStaveOptionFileV6, ssoV6HasLabel)
using tStaveOptionsFileV6 = tSet<tStaveOptionFileV6>;  // stored in 1 byte

enum class tControlledSettingFileV6 : uint8_t {
  lsV6MultipleChoice,
  lsV6Piano,
  lsV6Guitar,
  lsV6Staff,
  lsV6MidiIn,
  lsV6Wave,
  lsV6PlayToneOnClick,
  lsV6ShowFirstTone,
  lsV6_8,
  lsV6Tempo,
  lsV6RepeatRhythm,
  lsV6EvaluateLength,
  lsV6AutoReplayQuestion,
  lsV6AutoNewQuestion,
  lsV6Solfege,
  lsV6Text,
  lsV6ShowClaps,
  lsV6ShowPitchCurve,
  lsV6PlayFirstTone,
  lsV6_19,
  lsV6Metronome,
  lsV6ToneNaming,
  lsV6_22,
  lsV6AutoAnswer,
  lsV6PlayCountIn,
  lsV6MaxPlayQuestion,
  lsV6AnswerTimeLimit,
  lsV6NoteArticulation,
  lsV6_28,
  lsV6_29,
  lsV6_30,
  lsV6_31
};
KV_ENUM_LAST(tControlledSettingFileV6, lsV6_31)
using tControlledSettingsFileV6 = tSet<tControlledSettingFileV6>;  // stored in 4 bytes

enum class tAutoAnswerFileV6 : uint8_t { aaDisabled, aaToneCount, aaCorrectAnswer };
KV_ENUM_LAST(tAutoAnswerFileV6, aaCorrectAnswer)

enum class tToneNamingFileV6 : uint8_t {
  tnNone,
  tnStandard,
  tnFixedDo,
  tnRelativeDo_LaMinor,
  tnRelativeDo_DoMinor,
  tnDegreeArabic,
  tnDegreeRoman
};
KV_ENUM_LAST(tToneNamingFileV6, tnDegreeRoman)

enum class tNoteArticulationFileV6 : uint8_t { naUserChoice, naSustained, naLegato, naStaccato, naMelodic };
KV_ENUM_LAST(tNoteArticulationFileV6, naMelodic)

enum class tMetronomeClickTypeFileV6 : uint8_t { mcNone, mcFirstBeat, mcCompound, mcAll, mcNotUsed };
KV_ENUM_LAST(tMetronomeClickTypeFileV6, mcNotUsed)

enum class tNoteIdentificationFileV6 : uint8_t { niAbsolute, niAnyOctave, niRelative_Deprecated, niUserChoice };
KV_ENUM_LAST(tNoteIdentificationFileV6, niUserChoice)

enum class tKeySignCycleFileV6 : uint8_t { ksRandom, ksCyclicCW, ksCyclicCCW };
KV_ENUM_LAST(tKeySignCycleFileV6, ksCyclicCCW)

enum class tPlayMethodFileV6 : uint8_t { pcHarmonic, pcAscending, pcDescending, pcRandom };
KV_ENUM_LAST(tPlayMethodFileV6, pcRandom)

enum class tPlayCombinationFileV6 : uint8_t { poForw, poForwBackw, poForwHarm, poHarmForw };
KV_ENUM_LAST(tPlayCombinationFileV6, poHarmForw)

enum class tChordVoicingFileV6 : uint8_t { cvRoot, cvClosed, cvOpen };
KV_ENUM_LAST(tChordVoicingFileV6, cvOpen)

enum class tChordProgVoicingFileV5 : uint8_t { cpvAllRoot, cpvLastIsRoot, cpvRandomInversion };
KV_ENUM_LAST(tChordProgVoicingFileV5, cpvRandomInversion)

enum class tCommonToneOptionsFileV6 : uint8_t { ctolFirstTone, ctolFirstLastTone, ctolNearbyTones };
KV_ENUM_LAST(tCommonToneOptionsFileV6, ctolNearbyTones)

enum class tMelodyGeneratedTypeFileV6 : uint8_t { mgtScale, mgtChordProg, mgtCustomScale };
KV_ENUM_LAST(tMelodyGeneratedTypeFileV6, mgtCustomScale)

enum class tAnswerInstFileV7 : uint8_t {
  aiV7MultipleChoice,
  aiV7Piano,
  aiV7Guitar,
  aiV7Staff,
  aiV7Solfege,
  aiV7Audio,
  aiV7Midi,
  aiV7Text
};
KV_ENUM_LAST(tAnswerInstFileV7, aiV7Text)
using tAnswerInstSetFileV7 = tSet<tAnswerInstFileV7>;  // stored in 1 byte

enum class tCountInPositionFileV71 : uint8_t { cipNotSet, cipFirstQuestion, cipEachQuestion, cipQuestionAndAnswer };
KV_ENUM_LAST(tCountInPositionFileV71, cipQuestionAndAnswer)

// Code = key signature + 7 (ks7b is seven flats, ksNat none, ks7s seven sharps).
enum class tKeySignatureFileV7 : uint8_t {
  ks7b,
  ks6b,
  ks5b,
  ks4b,
  ks3b,
  ks2b,
  ks1b,
  ksNat,
  ks1s,
  ks2s,
  ks3s,
  ks4s,
  ks5s,
  ks6s,
  ks7s
};
KV_ENUM_LAST(tKeySignatureFileV7, ks7s)
using tKeySignaturesFileV7 = tSet<tKeySignatureFileV7>;  // stored in 2 bytes

enum class tRootNKeyFileV7 : uint8_t { rnkRandom, rnkSpecificKey, rnkMelody, rnkNoTranspose, rnkSpecificRoot };
KV_ENUM_LAST(tRootNKeyFileV7, rnkSpecificRoot)

enum class tTempoSourceFileV7 : uint8_t { tsScoreLib, tsFixed };
KV_ENUM_LAST(tTempoSourceFileV7, tsFixed)

// Stored sizes of the sets above.
inline constexpr int cStaveOptionsFileV6Size = 1;
inline constexpr int cControlledSettingsFileV6Size = 4;
inline constexpr int cAnswerInstSetFileV7Size = 1;
inline constexpr int cKeySignaturesFileV7Size = 2;

// The records below are written and read field by field in their stored layout (little-endian,
// packed). Read answers false on a short stream and raises eUnsupportedFeature for a code
// outside its enumeration.

// One tone of a chord definition (4 bytes).
struct tBasicNoteFileV6
{
  int8_t Tone = 0;        // MIDI tone
  int8_t Accidental = 0;  // accidental code (written natural tone = tone + code)
  uint8_t Alteration = 0;
  tChordQualityFileV6 ChordQuality = tChordQualityFileV6::cqV6_None;

  static constexpr int cSize = 4;
  int Write(QIODevice& aStream) const;
  [[nodiscard]] bool Read(QIODevice& aStream);
  friend bool operator==(const tBasicNoteFileV6&, const tBasicNoteFileV6&) = default;
};

using tBasicChordFileV6 = std::array<tBasicNoteFileV6, 12>;

// A chord of up to 12 tones (49 bytes).
struct tChordItemFileV6
{
  tBasicChordFileV6 Tones{};
  uint8_t TonesCount = 0;

  static constexpr int cSize = 49;
  int Write(QIODevice& aStream) const;
  [[nodiscard]] bool Read(QIODevice& aStream);
  friend bool operator==(const tChordItemFileV6&, const tChordItemFileV6&) = default;
};

// The V6 stave word of the score stream (2 bytes).
struct tStaveFileV6
{
  tClefFileV6 _Clef = tClefFileV6::ctV6G;
  tStaveOptionsFileV6 _Options;

  static constexpr int cSize = 2;
  int Write(QIODevice& aStream) const;
  [[nodiscard]] bool Read(QIODevice& aStream);
  friend bool operator==(const tStaveFileV6&, const tStaveFileV6&) = default;
};

// A range of MIDI tones (2 bytes); unset is (-1, -1).
struct tPitchRangeFileV6
{
  int8_t Lo = -1;
  int8_t Hi = -1;

  static constexpr int cSize = 2;
  void Clear();
  bool IsSet() const;
  void ExtendWithRange(const tPitchRangeFileV6& aPitchRange);
  QString DebugStr() const;
  int Write(QIODevice& aStream) const;
  [[nodiscard]] bool Read(QIODevice& aStream);
  friend bool operator==(const tPitchRangeFileV6&, const tPitchRangeFileV6&) = default;
};

// A lesson's permissions, version 6 (17 bytes).
struct tExPermissionsFileV6
{
  tControlledSettingsFileV6 epEnabledSettings;
  tControlledSettingsFileV6 epCheckedSettings;
  tToneNamingFileV6 epToneNaming = tToneNamingFileV6::tnNone;
  tNoteIdentificationFileV6 epNoteIdentification_Deprecated = tNoteIdentificationFileV6::niAbsolute;
  uint8_t epMaxPlayQuestion = 0;
  uint8_t epAutoNewQuestionDelay = 0;
  uint8_t epAutoReplayQuestionDelay = 0;
  uint8_t epAnswerTimeLimit = 0;
  tAutoAnswerFileV6 epAutoEvaluateType = tAutoAnswerFileV6::aaDisabled;
  tNoteArticulationFileV6 epNoteArticulation = tNoteArticulationFileV6::naUserChoice;
  tMetronomeClickTypeFileV6 epMetronomeClickType = tMetronomeClickTypeFileV6::mcNone;

  static constexpr int cSize = 17;
  int Write(QIODevice& aStream) const;
  [[nodiscard]] bool Read(QIODevice& aStream);
  friend bool operator==(const tExPermissionsFileV6&, const tExPermissionsFileV6&) = default;
};

// A lesson's permissions, version 7 (18 bytes).
struct tExPermissionsFileV7
{
  tControlledSettingsFileV6 epEnabledSettings;
  tControlledSettingsFileV6 epCheckedSettings;
  tAnswerInstSetFileV7 epAllowedInputInst;
  tToneNamingFileV6 epToneNaming = tToneNamingFileV6::tnNone;
  uint8_t epAutoNewQuestionThreshold = 0;
  uint8_t epMaxPlayQuestion = 0;
  uint8_t epAutoNewQuestionDelay = 0;
  uint8_t epAutoReplayQuestionDelay = 0;
  uint8_t epAnswerTimeLimit = 0;
  tAutoAnswerFileV6 epAutoEvaluateType = tAutoAnswerFileV6::aaDisabled;
  tNoteArticulationFileV6 epNoteArticulation = tNoteArticulationFileV6::naUserChoice;
  tMetronomeClickTypeFileV6 epMetronomeClickType = tMetronomeClickTypeFileV6::mcNone;

  static constexpr int cSize = 18;
  int Write(QIODevice& aStream) const;
  [[nodiscard]] bool Read(QIODevice& aStream);
  friend bool operator==(const tExPermissionsFileV7&, const tExPermissionsFileV7&) = default;
};

// The V6 swing byte: bit 0 swing eighths, bit 1 swing sixteenths.
uint8_t SwingAsV6(bool aSwing8th, bool aSwing16th);
