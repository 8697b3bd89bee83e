#pragma once
// The view model of the exercise options panel. This part holds the class-level vocabulary of the
// option keys: their UI texts, their controlled settings, their answer-instrument elements and the
// tempo names.

#include "foundation/uBasicDef.h"
#include "foundation/uXmlPreferences.h"
#include "screens/setup/uVMExerciseSettingsTree.h"
#include "setup/uExSetup_Permissions.h"
#include "users/uEnumString.h"

class tVMExerciseSettings
{
public:
  // The UI text of a key; empty for xseNone, xseGuitar, xseNoteArticulationSustained and
  // xseShowEvalEachQuestion.
  static QString GetText(tGUIExerciseSetting aExSetting);
  // lsNotSet (reported) for a key without a controlled setting.
  static tControlledSetting ToControlledSetting(tGUIExerciseSetting aExerciseSetting);
  // lsTempo gives xseSpeed for a chord-type selected exercise, else xseTempo.
  static tGUIExerciseSetting FromControlledSetting(tControlledSetting aControlledSetting);
  static tGUIExerciseSettings FromControlledSettings(tControlledSettings aControlledSettings);
  static tGUIExerciseSettings FromExerciseProperties(tExerciseProperties aProperties);
  static tVisibleElement ToVisibleElement(tGUIExerciseSetting aExerciseSetting);
  static tGUIExerciseSetting FromVisibleElement(tVisibleElement aVisibleElement);
  static tGUIExerciseSettings FromVisibleElements(const std::vector<tVisibleElement>& aVisibleElements);
  static int EnumToTempo(tTempoEnum aTempoEnum);
  static tTempoEnum TempoToEnum(int aTempo);
};
