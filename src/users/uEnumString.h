#pragma once
// The display texts of setting values: exercise-setup settings and their enumerated values,
// clefs, tone ranges, playing options and the like. Every text is a line of the string table
// (read at each call, so the texts follow a language change); a value a function does not
// handle gives "ERROR" or an empty text, as each function says.

#include "foundation/uBasicDef.h"
#include "setup/uExSetup.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uNote.h"
#include "users/uUserSettings.h"

#include <QString>

enum class tTempoEnum : uint8_t { teSuperSlow, teSlow, teMedium, teFast, teTooFast };
KV_ENUM_LAST(tTempoEnum, teTooFast)

class tEnumString
{
public:
  tEnumString() = delete;

  static QString ChordProgVoicing(tChordProgVoicingFileV5 aChordProgVoicing);
  static QString ChordRootOption(tChordRootOptions aChordRootOption);
  static QString ChordVoicing(tChordVoicingFileV6 aChordVoicing);
  static QString ClefType(tClefType aClef);
  static QString ClefSetting(tCleffSettingV6 aClefSetting);
  static QString CommonToneOption(tCommonToneOptionsFileV6 aCommonToneOption);
  static QString KeySignatureCycle(tKeySignCycleFileV6 aKeySignCycle);
  static QString MelodySource(tMelodySource aMelodySource);
  static QString RootAndKey(tRootNKeyFileV7 aRootNKey, bool aIsScoreLibExSetup);
  static QString StringFretboard(tStringFretboard aStringFretboard);
  static QString TempoEnum(tTempoEnum aTempoEnum);
  static QString ToneDefinitionBaseType(tToneDefinitionType aToneDefinitionType);
  static QString ToneDefinitionType(tToneDefinitionType aToneDefinitionType);
  static QString NewCustomToneDefinition(tToneDefinitionType aToneDefinitionType);
  static QString NoteSpacing(tStaffTimeNotationMode aNoteSpacing);
  static QString NoteValueShort(tNoteValue aNoteValue);
  static QString PlayingOption(bool aIsAscending, tPlayCombinationFileV6 aPlayingOption);
  static QString TonicType(tTonicType aTonicType);
  static QString ToneRangeOption(tToneRangeOption aToneRangeOption);
  static QString ExSetupSetting(tExSetupSettingID aID, tExerciseID aExerciseID);
  static QString ExSetupSettingEnums(tExSetupSettingID aID, int aEnumValue, bool aIsScoreLibExSetup);

  // The definition type of an exercise's answers (tdtNone for exercises without one).
  static tToneDefinitionType ExerciseDefinitionType(tExerciseID aExerciseID);
};
