/*
 * View models of the exercise setup screen. tVMExSetupBase holds the setup being edited: an owned
 * copy, or in course-editor mode the caller's object itself. It builds the summary texts of
 * master-list and detail rows, picks each setting's help-hint string and plays examples.
 * tVMExSetupChord, tVMExSetupScoreLib and its subclasses tVMExSetupRhythm and tVMExSetupMelody
 * cache a typed view of the setup in DoExSetupAssigned, which PrepareToShow calls after each
 * assignment; they add their own texts and examples and fall back to the parent class otherwise.
 * tVMExSetupMain owns one view model per setup type and routes PrepareToShow and BeginClicked to
 * the active one. Its static players stop any running playback, apply the common player settings
 * and then play a built voice, a lead-in, a chord progression or a score.
 */
#include "screens/setup/uVMExSetup.h"

#include "controls/uHelpHints.h"
#include "courses/uCourseIconAssets.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "sound/uMidiPlayer.h"
#include "theory/uChordCombinations.h"
#include "theory/uKey.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uNote_PlayType.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"
#include "users/uCourseMode.h"
#include "users/uEnumString.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <cmath>

namespace {

using enum tExSetupSettingID;

std::unique_ptr<tPlayType> MakePlayType(tPlayMethodFileV6 aChoice, tPlayCombinationFileV6 aAsc,
                                        tPlayCombinationFileV6 aDesc, bool aRandomFirstIsRoot)
{
  // All examples play legato; only the method, the two combination options and whether a random
  // order starts on the root vary.
  return std::make_unique<tPlayType>(aChoice, aAsc, aDesc, aRandomFirstIsRoot, tNoteArticulationFileV6::naLegato);
}

// The settings every example sets before it plays.
void ApplyExampleSettings(bool aPlayTonicTones)
{
  // Resets the player's exercise-related state, so an example does not carry the last exercise's
  // metronome, tonic tones or profile.
  gMidiPlayer->SetCallingExerciseID(tExerciseID::excNone);
  gMidiPlayer->SetMetronome(false);
  gMidiPlayer->SetPlayTonicTones(aPlayTonicTones);
  gMidiPlayer->SetDefaultMainProfile(tMainProfileID::ptPrimary);
}

// Stops a running playback first, so that the tempo an example sets is not a pending change of
// the playback it interrupts (which stopping would drop).
void StopRunningPlayback()
{
  if (gMidiPlayer->IsPlaying()) {
    gMidiPlayer->ClearAll(true, true);
    gMidiPlayer->PostPlayingAborted();
  }
}

// Middle C and the tone n diatonic steps above it in C major (n = 1..14).
constexpr std::array<int, 15> cDiatonicSteps{0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24};

// Pitch class 0..11 as the key signature of the major key with that tonic.
constexpr std::array<int, 12> cRootToKey{0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};

}  // namespace

// ---------------------------------------------------------------------------------------------
// tVMExSetupBase

tVMExSetupBase::~tVMExSetupBase()
{
  // Frees the setup only when this view model owns it.
  ReleaseSetup();
}

void tVMExSetupBase::ReleaseSetup()
{
  // In course-editor mode fExerciseSetup is the caller's object and is only forgotten, never
  // deleted. Either way the pointer and the flag end cleared.
  if (fOwnsExerciseSetup)
    delete fExerciseSetup;
  fExerciseSetup = nullptr;
  fOwnsExerciseSetup = false;
}

void tVMExSetupBase::SetExerciseID(tExerciseID aValue)
{
  // Only an owned setup may be replaced; a borrowed one (course editor) is left as it is, with a
  // warning.
  if (!fOwnsExerciseSetup) {
    kvWarnInternal(QStringLiteral("tVMExSetupBase.SetExerciseID: fOwnsExerciseSetup=false"));
    return;
  }
  // A setup of another exercise is dropped and recreated; one of the same exercise is kept and
  // reused.
  if (fExerciseSetup && fExerciseSetup->ExerciseID() != aValue) {
    delete fExerciseSetup;
    fExerciseSetup = nullptr;
  }
  if (!fExerciseSetup)
    fExerciseSetup = tExSetupBase::CreateType(aValue).release();
}

void tVMExSetupBase::PrepareToShow(tExSetupBase* aExSetupToEdit, tExSetupShowMode aShowMode)
{
  fShowMode = aShowMode;
  if (aShowMode == tExSetupShowMode::exmCourseEditor) {
    // The earlier owned copy is freed and the flag cleared. The caller's setup is then edited in
    // place, and ReleaseSetup will later leave it alone.
    ReleaseSetup();
    fExerciseSetup = aExSetupToEdit;
  } else {
    // Coming from course-editor mode the pointer is borrowed. Forgetting it before the flag turns
    // true keeps SetExerciseID from deleting the caller's object.
    if (!fOwnsExerciseSetup)
      fExerciseSetup = nullptr;
    fOwnsExerciseSetup = true;
    // SetExerciseID ensures an owned object of the right type, then Assign copies the settings
    // into it, so edits touch only the copy.
    SetExerciseID(aExSetupToEdit->ExerciseID());
    fExerciseID = aExSetupToEdit->ExerciseID();
    fExerciseSetup->Assign(*aExSetupToEdit);
  }
  // Subclasses refresh their typed pointers here, in both modes.
  DoExSetupAssigned();
}

QString tVMExSetupBase::GetMasterListSettingStr(tExSetupSettingID aSetting)
{
  // The checks below are not exclusive: a later branch overwrites or extends an earlier result.
  // For example, ecsTempo first yields the number, but a score-library setup taking its tempo from
  // the library replaces it with string 1949.
  QString result;
  tExSetupBase* setup = fExerciseSetup;
  if (!setup)
    return result;
  // The four numeric settings show their integer value as is.
  if (aSetting == ecsQuestionCount || aSetting == ecsTempo || aSetting == ecsBars || aSetting == ecsTones)
    result = QString::number(setup->GetSettingInteger(aSetting));

  if (auto* pitch = dynamic_cast<tPitchExSetup*>(setup)) {
    if (aSetting == ecsPitchRange) {
      result = AccidentalSignsForDisplay(tEnumString::ToneRangeOption(pitch->ToneRangeOption()));
      // A custom range appends its lowest and highest tone with octave, joined by " - ".
      if (pitch->ToneRangeOption() == tToneRangeOption::trCustom) {
        const tPitchRangeFileV6 range = pitch->ToneRange();
        // Flat spelling.
        result +=
            QStringLiteral(" ") +
            AccidentalSignsForDisplay(gTonesNaming().GetStdToneNameWoctave(range.Lo, false) + QStringLiteral(" - ") +
                                      gTonesNaming().GetStdToneNameWoctave(range.Hi, false));
      }
    } else if (aSetting == ecsGRPTransposition) {
      QString list;
      if (pitch->RootNKey() == tRootNKeyFileV7::rnkSpecificKey)
        list = GetKeySignatureList();
      else if (pitch->RootNKey() == tRootNKeyFileV7::rnkSpecificRoot)
        list = GetRootToneList();
      // The explicit list of chosen keys or roots is used only when it is non-empty and at most 50
      // characters. Otherwise the generic name of the root/key mode stands, worded for a
      // score-library setup when AsScoreLib is not null.
      result = list.isEmpty() || list.size() > 50
                   ? tEnumString::RootAndKey(pitch->RootNKey(), setup->AsScoreLib() != nullptr)
                   : list;
    } else if (aSetting == ecsPlayTonic) {
      // With the tonic off, string 388 is shown.
      result = pitch->GetPlayTonic() ? tEnumString::TonicType(pitch->GetPlayTonicType()) : gProgStr[388];
    }
  }

  if (tScoreLibExSetup* lib = setup->AsScoreLib()) {
    if (aSetting == ecsLibraryQuestionList) {
      const tLessonScoreRefList& refs = lib->ScoreReferenceList();
      int n = refs.Count();
      // A sample first score is not counted. For example, three references with FirstIsSample give
      // n = 2 and the plural string 247.
      if (lib->FirstIsSample() && n > 0)
        --n;
      result = OSFormat(gProgStr[n == 1 ? 246 : 247], {n});
      // Random order is mentioned only from two questions on.
      if (n >= 2 && lib->RandomOrder())
        result += OSFormat(QStringLiteral(" (%s)"), {gProgStr[1954]});
      // A single score's title is appended in quotes.
      if (refs.CountScores() == 1 && refs.Count() > 0 && refs.Items(0)->Score())
        result += QStringLiteral(" - \"") + refs.Items(0)->Score()->Title() + QStringLiteral("\"");
    } else if (aSetting == ecsLibraryOptions) {
      result = lib->ShowAllVoices() ? gProgStr[1948] : QString();
    } else if (aSetting == ecsTempo && lib->MelodySource() == tMelodySource::msScoreLibrary &&
               lib->TempoSource() == tTempoSourceFileV7::tsScoreLib) {
      result = gProgStr[1949];
    }
  }
  return result;
}

QString tVMExSetupBase::GetDetailListSettingStr(tExSetupSettingID aSetting)
{
  // Detail texts exist only for chord setups; every other setup gets an empty string.
  tChordExSetup* chord = fExerciseSetup ? fExerciseSetup->AsChord() : nullptr;
  if (!chord)
    return {};
  switch (aSetting) {
    case ecsTranspDefKey: return GetKeySignatureList();
    case ecsTranspDefRoot: {
      const QString list = GetRootToneList();
      // A root list of 20 or more characters is dropped to empty.
      return list.size() >= 20 ? QString() : list;
    }
    case ecsKeyCycle: return tEnumString::KeySignatureCycle(chord->KeySignatureCycle());
    case ecsTranspChordRoot: return tEnumString::ChordRootOption(chord->ChordRootSelection());
    case ecsCommonTone: {
      // The built-in interval of that many semitones ("1", "b2", "2", ...).
      const int semitones = chord->GetSettingInteger(ecsCommonToneDistance);
      // A distance outside the predefined interval table gives an empty text instead of an
      // out-of-range index.
      if (semitones < 0 || semitones >= cPredefinedIntervalCount)
        return {};
      return AccidentalSignsForDisplay(gPredefinedTones().Intervals[static_cast<size_t>(semitones)].NamePlainText());
    }
    default:
      // Other settings show the enum name of their integer value.
      return AccidentalSignsForDisplay(
          tEnumString::ExSetupSettingEnums(aSetting, chord->GetSettingInteger(aSetting), false));
  }
}

QString tVMExSetupBase::GetKeySignatureList()
{
  auto* pitch = dynamic_cast<tPitchExSetup*>(fExerciseSetup);
  if (!pitch)
    return {};
  QStringList names;
  // Walks keys -6..5, twelve in all, and joins each checked key's major/minor name with spaces.
  for (int key = -6; key <= 5; ++key)
    if (pitch->GetKeySignatureSetting(key))
      names << gTonesNaming().GetKeyNameMajorMinorForDisplay(key);
  return names.join(QLatin1Char(' '));
}

QString tVMExSetupBase::GetRootToneList()
{
  tChordExSetup* chord = fExerciseSetup ? fExerciseSetup->AsChord() : nullptr;
  if (!chord)
    return {};
  // roots is a bit set over pitch classes 0..11. A set bit pc means that root is chosen, and
  // cRootToKey maps it to the major key whose name is shown.
  const tOctaveSemiTones roots = chord->KeySignaturesAsRootToneSet();
  QStringList names;
  for (int pc = 0; pc < 12; ++pc)
    if ((roots >> pc) & 1)
      names << gTonesNaming().GetKeyNameForDisplay(cRootToKey[static_cast<size_t>(pc)], tScaleMode::roMajor, true);
  return names.join(QLatin1Char(' '));
}

int tVMExSetupBase::GetHintProgStr(tExSetupSettingID aSetting, int aEnumValue)
{
  // A value >= 0 is accepted only by the two group settings. There it picks one of the group's
  // options, whose own hint is then looked up. Any other setting with a value gives -1.
  if (aEnumValue >= 0) {
    if (aSetting == ecsGRPTransposition) {
      static constexpr std::array<tExSetupSettingID, 5> cValues{ecsTranspRandom, ecsTranspDefKey, ecsLibraryDefinedKey,
                                                                ecsNoTranspose, ecsTranspDefRoot};
      // Values of 5 and up only warn and keep the group setting itself, so the group's hint is
      // returned.
      if (aEnumValue < 5)
        aSetting = cValues[static_cast<size_t>(aEnumValue)];
      else
        kvWarnInternal(
            OSFormat(QStringLiteral("tVMExSetupBase.GetHintProgStr: ecsGRPTransposition: Unsupported aEnumValue:%d"),
                     {aEnumValue}));
    } else if (aSetting == ecsGRPMusicalMaterial) {
      static constexpr std::array<tExSetupSettingID, 4> cValues{ecsMelodyLibrary, ecsMelodyGeneratedPitch,
                                                                ecsGeneratedRhythm, ecsMelodyGeneratedPitchRhythm};
      if (aEnumValue < 4)
        aSetting = cValues[static_cast<size_t>(aEnumValue)];
      else
        kvWarnInternal(
            OSFormat(QStringLiteral("tVMExSetupBase.GetHintProgStr: ecsGRPMusicalMaterial: Unsupported aEnumValue:%d"),
                     {aEnumValue}));
    } else {
      return -1;
    }
  }
  // Setups that support multiple choice get the alternative wording for the question-count and
  // transposition hints.
  const bool multipleChoice = fExerciseSetup && fExerciseSetup->GetIsSettingSupported(ecsMultipleChoice);
  int id = -1;
  switch (aSetting) {
    case ecsQuestionCount: id = multipleChoice ? 6408 : 6409; break;
    // Multiple choice has a hint only as a setting, not for each option.
    case ecsMultipleChoice: id = aEnumValue < 0 ? 6462 : -1; break;
    case ecsPitchRange: id = 6422; break;
    case ecsGRPExecution: id = 6465; break;
    case ecsGRPTransposition: id = multipleChoice ? 6410 : 6411; break;
    case ecsNoTranspose: id = 6412; break;
    case ecsLibraryDefinedKey: id = 6413; break;
    case ecsTranspRandom: id = 6414; break;
    case ecsTranspDefKey: id = 6415; break;
    case ecsTranspDefRoot: id = 6418; break;
    case ecsTranspChordRoot: id = 6419; break;
    case ecsNewKeyEachQuestion: id = 6416; break;
    case ecsGRPMusicalMaterial: id = 6402; break;
    case ecsMelodyLibrary: id = 6403; break;
    case ecsMelodyGeneratedPitch: id = 6404; break;
    case ecsGeneratedRhythm: id = 6405; break;
    case ecsMelodyGeneratedPitchRhythm: id = 6406; break;
    case ecsLibraryQuestionList: id = 6434; break;
    case ecsLibraryOptions: id = 6440; break;
    case ecsGRPOptions: id = 6472; break;
    case ecsLibraryShowAccompanying: id = 6441; break;
    case ecsLibraryConvToRhythm: id = 6442; break;
    case ecsEmphasizeEvaluated: id = 6443; break;
    case ecsGRPMelodyGenerator: id = 6449; break;
    case ecsTempo: id = 6425; break;
    case ecsBars: id = 6428; break;
    case ecsTones: id = 6430; break;
    case ecsLargestInterval: id = 6454; break;
    case ecsAmbit: id = 6455; break;
    case ecsFirstLastTone: id = 6456; break;
    case ecsTimeSignature: id = 6445; break;
    case ecsNoteValues: id = 6447; break;
    case ecsEvaluationLevel: id = 6458; break;
    case ecsErrorCount: id = 6460; break;
    case ecsGRPTimingModifiers: id = 6432; break;
    case ecsPlayTonic: id = 6420; break;
    case ecsChordVoicing: id = 6467; break;
    case ecsChordProgVoicing: id = 6468; break;
    case ecsCommonTone: id = 6470; break;
    case ecsShowIntervalNames: id = 6473; break;
    case ecsAddDeepRoot: id = 6474; break;
    case ecsRemove5th: id = 6475; break;
    default: break;
  }
  // An id whose string is empty counts as no hint.
  if (id >= 0 && gProgStr[id].isEmpty())
    return -1;
  return id;
}

void tVMExSetupBase::CheckAddHelpTopic(QWidget* aControl, tExSetupSettingID aSetting, double aXpos)
{
  // -1 asks for the setting's own hint, not an option's.
  const int id = GetHintProgStr(aSetting, -1);
  if (id >= 0)
    tHelpTopics::Add(aControl, id, aXpos, 0.0, 0);
}

void tVMExSetupBase::CheckAddHelpTopicValue(QWidget* aListItem, tExSetupSettingID aSetting, int aEnumValue)
{
  const int id = GetHintProgStr(aSetting, aEnumValue);
  if (id < 0)
    return;
  // Successive option hints alternate between two offsets and indents. The toggle carries over
  // between calls, so a row's placement depends on how many value hints were added before it.
  tHelpTopics::Add(aListItem, id, fIndentHelpHint ? -0.3 : -0.4, 0.0, fIndentHelpHint ? 0 : 1);
  fIndentHelpHint = !fIndentHelpHint;
}

void tVMExSetupBase::PlayExample(tExSetupSettingID aMasterID, int aSubID)
{
  auto* pitch = dynamic_cast<tPitchExSetup*>(fExerciseSetup);
  // Plays the lowest, then the highest tone of range option aSubID.
  if (aMasterID == ecsPitchRange) {
    if (!pitch) {
      kvWarnInternal(QStringLiteral("tVMExSetupBase.PlayExample(ecsPitchRange): fExerciseSetup not tPitchExSetup"));
      return;
    }
    const tPitchRangeFileV6 range = pitch->GetAToneRange(static_cast<tToneRangeOption>(aSubID));
    tVMExSetupMain::PlayMidiTones({range.Lo, range.Hi});
  } else if (aMasterID == ecsPlayTonic) {
    if (!pitch) {
      kvWarnInternal(QStringLiteral("tVMExSetupBase.PlayExample(ecsPlayTonic): fExerciseSetup not tPitchExSetup"));
      return;
    }
    // Chord setups give no time signature to the lead-in; they pass tsNotSet.
    const tTimeSignatureIndex ts = pitch->AsChord() ? tTimeSignatureIndex::tsNotSet : pitch->GetTimeSignature();
    tVMExSetupMain::PlayLeadIn(static_cast<tTonicType>(aSubID), ts, pitch->GetPlayTonicScaleMode(),
                               &pitch->GetPlayTonicScaleTones());
  } else {
    kvWarnInternal(OSFormat(QStringLiteral("tVMExSetupBase.PlayExample: unsupported SetupSettingID:%s"),
                            {QStringLiteral("ecs") + ExSetupSettingName(aMasterID)}));
  }
}

bool tVMExSetupBase::CanPlayExample(tExSetupSettingID /*aMasterID*/, int /*aSubID*/)
{
  // The base offers no play buttons; the subclasses decide which settings get one.
  return false;
}

// ---------------------------------------------------------------------------------------------
// tVMExSetupChord

void tVMExSetupChord::DoExSetupAssigned()
{
  // Null when the assigned setup is not a chord setup; the methods below then fall back or do
  // nothing.
  fExSetupChord = fExerciseSetup ? fExerciseSetup->AsChord() : nullptr;
}

tToneDefinitionList* tVMExSetupChord::ToneDefinitionList() const
{
  return fExSetupChord ? fExSetupChord->ToneDefinitionList() : nullptr;
}

bool tVMExSetupChord::AllMultipleChoiceSelected() const
{
  tToneDefinitionList* list = ToneDefinitionList();
  // Without a list or a chord setup, everything counts as selected.
  if (!list || !fExSetupChord)
    return true;
  for (int i = 0; i < list->Count(); ++i)
    if (!fExSetupChord->GetCheckedID(list->GetDefinedByIndexStatic(i).ChordID))
      return false;
  return true;
}

void tVMExSetupChord::SetAllMultipleChoiceSelected(bool aValue)
{
  if (!fExSetupChord)
    return;
  // The ids are copied before unchecking, so the loop does not depend on how SetCheckedID alters
  // CheckedIDlist. Everything is cleared first; true then checks every defined chord, while false
  // leaves none checked.
  const std::vector<int> checked = fExSetupChord->CheckedIDlist().Values();
  for (int id : checked)
    fExSetupChord->SetCheckedID(id, false);
  tToneDefinitionList* list = ToneDefinitionList();
  if (aValue && list)
    for (int i = 0; i < list->Count(); ++i)
      fExSetupChord->SetCheckedID(list->GetDefinedByIndexStatic(i).ChordID, true);
}

int tVMExSetupChord::FirstCheckedID() const
{
  // 0 when nothing is checked; the examples then look up definition id 0.
  return fExSetupChord && fExSetupChord->CheckedIDlist().Count() > 0 ? fExSetupChord->CheckedIDlist().Items(0) : 0;
}

std::unique_ptr<tPlayType> tVMExSetupChord::SetupPlayType() const
{
  using enum tPlayMethodFileV6;
  // The first enabled method in the order harmonic, ascending, descending, random wins; with none
  // enabled the result is ascending. fExSetupChord must be set here, since it is used unchecked.
  tPlayMethodFileV6 choice = pcAscending;
  for (tPlayMethodFileV6 m : {pcHarmonic, pcAscending, pcDescending, pcRandom})
    if (fExSetupChord->GetPlayMethod(m)) {
      choice = m;
      break;
    }
  return MakePlayType(choice, fExSetupChord->GetPlayMethodOption(pcAscending),
                      fExSetupChord->GetPlayMethodOption(pcDescending),
                      fExSetupChord->GetOption(tChordExSetupOption::olRandomFirstIsRoot));
}

QString tVMExSetupChord::GetMasterListSettingStr(tExSetupSettingID aSetting)
{
  if (!fExSetupChord)
    return tVMExSetupBase::GetMasterListSettingStr(aSetting);
  switch (aSetting) {
    // Shows how many chords are checked.
    case ecsMultipleChoice: return QString::number(fExSetupChord->CheckedIDlist().Count());
    case ecsGRPExecution: {
      QStringList names;
      // Lists the enabled play methods, comma-separated.
      for (tExSetupSettingID id : {ecsExecSimultan, ecsExecAsc, ecsExecDesc, ecsExecRandom})
        if (fExSetupChord->GetSettingChecked(id))
          names << tEnumString::ExSetupSetting(id, tExerciseID::excNone);
      return names.join(QStringLiteral(", "));
    }
    case ecsChordVoicing: return tEnumString::ChordVoicing(fExSetupChord->ChordVoicing());
    case ecsChordProgVoicing: return tEnumString::ChordProgVoicing(fExSetupChord->ChordProg_Voicing());
    case ecsCommonTone:
      return fExSetupChord->GetSettingChecked(ecsCommonTone)
                 ? tEnumString::CommonToneOption(fExSetupChord->CommonToneType())
                 : gProgStr[388];
    default: return tVMExSetupBase::GetMasterListSettingStr(aSetting);
  }
}

void tVMExSetupChord::PlayExample(tExSetupSettingID aMasterID, int aSubID)
{
  using enum tPlayMethodFileV6;
  using enum tPlayCombinationFileV6;
  tToneDefinitionList* list = ToneDefinitionList();
  // Without a chord setup or its tone list, only the base examples remain.
  if (!fExSetupChord || !list) {
    tVMExSetupBase::PlayExample(aMasterID, aSubID);
    return;
  }
  std::unique_ptr<tPlayType> playType;
  const auto asc = fExSetupChord->GetPlayMethodOption(pcAscending);
  const auto desc = fExSetupChord->GetPlayMethodOption(pcDescending);
  switch (aMasterID) {
    // Plays option aSubID itself, with the list's default play type.
    case ecsMultipleChoice: tVMExSetupMain::PlayDefinedTones(*list, aSubID, nullptr); return;
    // The method examples use the setup's own ascending or descending option for the matching
    // direction and forward otherwise. The two option rows play aSubID as the combination.
    case ecsExecSimultan: playType = MakePlayType(pcHarmonic, poForw, poForw, false); break;
    case ecsExecAsc: playType = MakePlayType(pcAscending, asc, poForw, false); break;
    case ecsExecDesc: playType = MakePlayType(pcDescending, poForw, desc, false); break;
    case ecsExecRandom:
      playType =
          MakePlayType(pcRandom, poForw, poForw, fExSetupChord->GetOption(tChordExSetupOption::olRandomFirstIsRoot));
      break;
    case ecsExecAscOptions:
      playType = MakePlayType(pcAscending, static_cast<tPlayCombinationFileV6>(aSubID), poForw, false);
      break;
    case ecsExecDescOptions:
      playType = MakePlayType(pcDescending, poForw, static_cast<tPlayCombinationFileV6>(aSubID), false);
      break;
    case ecsChordVoicing: {
      const auto voicing = static_cast<tChordVoicingFileV6>(aSubID);
      playType = SetupPlayType();
      // Root voicing plays the first checked chord plainly, through the common call at the end.
      if (voicing == tChordVoicingFileV6::cvRoot)
        break;
      tVariantChord variants;
      variants.UpdateFromToneDefinition(list->GetDefinedByIDStatic(FirstCheckedID()));
      variants.SetChordVoicing(voicing);
      // Variant 0 is the chord as defined; a chord without further variants plays nothing.
      if (variants.GetVariantCount() <= 1)
        return;
      // Each click steps to the next variant and wraps to 1 after the last. Starting from an index
      // of 0 with 3 variants, clicks play 1, 2, 1, 2 and so on. The index persists between calls,
      // whatever chord or voicing is shown.
      ++fLastChordVariantIndex;
      if (fLastChordVariantIndex >= variants.GetVariantCount())
        fLastChordVariantIndex = 1;
      // Played at tempo 140 with the setup's own play type.
      tVMExSetupMain::PlayMidiTones(variants.GetChordVariant(fLastChordVariantIndex)->GetAsArrayOfMidiTones(),
                                    playType.get(), 140);
      return;
    }
    case ecsChordProgVoicing: {
      playType = SetupPlayType();
      // Voicing aSubID is applied to a progression of the first checked chord.
      if (gMidiPlayer)
        gMidiPlayer->PlayChordProgression(list->GetDefinedByIDStatic(FirstCheckedID()), playType.get(),
                                          static_cast<tChordProgVoicingFileV5>(aSubID), false);
      return;
    }
    default: tVMExSetupBase::PlayExample(aMasterID, aSubID); return;
  }
  // The method examples end here, playing the first checked chord.
  tVMExSetupMain::PlayDefinedTones(*list, FirstCheckedID(), playType.get());
}

bool tVMExSetupChord::CanPlayExample(tExSetupSettingID aMasterID, int aSubID)
{
  switch (aMasterID) {
    // Every play-tonic option gets a button except a sub id equal to the numeric value of
    // ecsPlayTonic itself.
    case ecsPlayTonic: return aSubID != static_cast<int>(ecsPlayTonic);
    case ecsMultipleChoice:
    case ecsPitchRange:
    case ecsExecSimultan:
    case ecsExecAsc:
    case ecsExecDesc:
    case ecsExecRandom:
    case ecsExecAscOptions:
    case ecsExecDescOptions:
    case ecsChordVoicing:
    case ecsChordProgVoicing: return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------
// tVMExSetupScoreLib

tVMExSetupScoreLib::tVMExSetupScoreLib(bool aReducedSetForMelody, tImageListBase* aTimeSignatureImageList,
                                       tImageListBase* aNoteValueImageList, tImageListBase* aNotePatternImageList)
    : fNoteValueSelectionList(
          aReducedSetForMelody, [this](tSender s) { NoteValueSelectionChanged(s); }, aNoteValueImageList,
          aNotePatternImageList),
      fTimeSignatureSelectionList(
          aReducedSetForMelody, [this](tSender s) { TimeSignatureSelectionChanged(s); }, aTimeSignatureImageList)
{}

void tVMExSetupScoreLib::DoExSetupAssigned()
{
  // Loads both selection lists from the newly assigned setup, then aligns the note values with its
  // time signature and clears swing where not allowed.
  fExSetupScoreLib = fExerciseSetup ? fExerciseSetup->AsScoreLib() : nullptr;
  if (!fExSetupScoreLib)
    return;
  fNoteValueSelectionList.SetSelected(*fExSetupScoreLib);
  fTimeSignatureSelectionList.SetSelectedSet(fExSetupScoreLib->TimeSignatures());
  DoTimeSignatureChanged();
}

void tVMExSetupScoreLib::NoteValueSelectionChanged(tSender /*aSender*/)
{
  // Writes the note-value picks back into the setup.
  if (fExSetupScoreLib)
    fNoteValueSelectionList.GetSelected(*fExSetupScoreLib);
}

namespace {

// The one time signature of a set that holds exactly one real time signature; tsNotSet otherwise.
tTimeSignatureIndex GetSingleTimeSignature(tTimeSignatureIndexSet aSet)
{
  // Scans ts2_2..ts3_1; an empty set, or one with two or more signatures, yields tsNotSet.
  tTimeSignatureIndex result = tTimeSignatureIndex::tsNotSet;
  int count = 0;
  for (int i = static_cast<int>(tTimeSignatureIndex::ts2_2); i <= static_cast<int>(tTimeSignatureIndex::ts3_1); ++i)
    if (aSet.Contains(static_cast<tTimeSignatureIndex>(i))) {
      result = static_cast<tTimeSignatureIndex>(i);
      ++count;
    }
  return count == 1 ? result : tTimeSignatureIndex::tsNotSet;
}

}  // namespace

void tVMExSetupScoreLib::TimeSignatureSelectionChanged(tSender /*aSender*/)
{
  if (!fExSetupScoreLib)
    return;
  // The fixed tempo is rescaled only when the choice goes from exactly one signature to exactly
  // one other. It is scaled by the ratio of their beat-unit values; for example, tempo 90 with
  // beat values 4 then 8 gives 90 * 2 = 180. Any change to or from several signatures leaves the
  // tempo.
  const tTimeSignatureIndex oldTs = GetSingleTimeSignature(fExSetupScoreLib->TimeSignatures());
  fExSetupScoreLib->SetTimeSignatures(fTimeSignatureSelectionList.SelectedSet());
  const tTimeSignatureIndex newTs = GetSingleTimeSignature(fExSetupScoreLib->TimeSignatures());
  if (oldTs != tTimeSignatureIndex::tsNotSet && newTs != tTimeSignatureIndex::tsNotSet && oldTs != newTs) {
    // Single precision, halves to even (nearbyint under the default rounding mode).
    const float factor = static_cast<float>(tTimeSignatureList::GetBeatUnitValue(newTs)) /
                         static_cast<float>(tTimeSignatureList::GetBeatUnitValue(oldTs));
    const float tempo = static_cast<float>(fExSetupScoreLib->TempoFixed()) * factor;
    fExSetupScoreLib->SetTempoFixed(static_cast<int32_t>(std::nearbyint(tempo)));
  }
  DoTimeSignatureChanged();
}

void tVMExSetupScoreLib::DoTimeSignatureChanged()
{
  // Needs an assigned score-library setup, since fExSetupScoreLib is used unchecked. The
  // note-value list follows the first time signature of the set; an empty set only warns.
  const tTimeSignatureIndexArray list = tTimeSignatureList::ListTimeSignatures(fExSetupScoreLib->TimeSignatures());
  if (list.empty())
    kvWarnInternal(QStringLiteral("tVMExSetupScoreLib.DoTimeSignatureChanged: TimeSignatureList is empty"));
  else
    fNoteValueSelectionList.SetTimeSignature(fTimeSignatureSelectionList.GetTimeSignatureItem(list.front()));
  // Swing is cleared from the setup whenever the new set no longer allows it.
  if (!AllowSwing()) {
    fExSetupScoreLib->SetSwing8th(false);
    fExSetupScoreLib->SetSwing16th(false);
  }
}

bool tVMExSetupScoreLib::AllowSwing() const
{
  using enum tTimeSignatureIndex;
  if (!fExSetupScoreLib)
    return true;
  const tTimeSignatureIndexSet set = fExSetupScoreLib->TimeSignatures();
  // Swing is allowed only when the set holds nothing but 3/4, 4/4 and 5/4; an empty set also
  // passes.
  return (set.Bits() & ~tTimeSignatureIndexSet{ts3_4, ts4_4, ts5_4}.Bits()) == 0;
}

int tVMExSetupScoreLib::GetScoreRefTempo(const tLessonScoreReference* aScoreReference) const
{
  // Without a setup the score's own tempo is used.
  switch (fExSetupScoreLib ? fExSetupScoreLib->TempoSource() : tTempoSourceFileV7::tsScoreLib) {
    case tTempoSourceFileV7::tsScoreLib:
      if (!aScoreReference || !aScoreReference->Score()) {
        kvWarnInternal(
            QStringLiteral("tVMExSetupScoreLib.GetScoreRefTempo: tsScoreLib aScoreReference.Score not assigned"));
        // 90 is the fallback whenever no tempo can be found.
        return 90;
      }
      return aScoreReference->Score()->Tempo();
    case tTempoSourceFileV7::tsFixed: return fExSetupScoreLib->TempoFixed();
  }
  kvWarnInternal(QStringLiteral("tVMExSetupScoreLib.GetScoreRefTempo: Unknown TempoSource"));
  return 90;
}

QString tVMExSetupScoreLib::GetMasterListSettingStr(tExSetupSettingID aSetting)
{
  if (!fExSetupScoreLib)
    return tVMExSetupBase::GetMasterListSettingStr(aSetting);
  switch (aSetting) {
    case ecsGRPMusicalMaterial: return tEnumString::MelodySource(fExSetupScoreLib->MelodySource());
    case ecsTimeSignature: return tTimeSignatureList::ListTimeSignaturesString(fExSetupScoreLib->TimeSignatures());
    case ecsGRPTimingModifiers: {
      QStringList names;
      // Lists the enabled ties and swing options, comma-separated.
      for (tExSetupSettingID id : {ecsTies, ecsSwing8, ecsSwing16})
        if (fExSetupScoreLib->GetSettingChecked(id))
          names << tEnumString::ExSetupSetting(id, fExSetupScoreLib->ExerciseID());
      return names.join(QStringLiteral(", "));
    }
    default: return tVMExSetupBase::GetMasterListSettingStr(aSetting);
  }
}

void tVMExSetupScoreLib::PlayExample(tExSetupSettingID aMasterID, int aSubID)
{
  if (aMasterID == ecsLibraryQuestionList && fExSetupScoreLib) {
    const tLessonScoreRefList& refs = fExSetupScoreLib->ScoreReferenceList();
    // An index outside the list throws std::out_of_range instead of playing.
    if (aSubID < 0 || aSubID >= refs.Count())
      throw std::out_of_range("tVMExSetupScoreLib.PlayExample: score reference index out of range");
    const tLessonScoreReference* ref = refs.Items(aSubID);
    // The tempo follows the setup's tempo source: the score's own or the fixed one.
    tVMExSetupMain::PlayScoreReference(ref, GetScoreRefTempo(ref));
    return;
  }
  tVMExSetupBase::PlayExample(aMasterID, aSubID);
}

tLessonScoreRefList* tVMExSetupScoreLib::GetScoreReferenceList()
{
  return fExSetupScoreLib ? &fExSetupScoreLib->ScoreReferenceList() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// tVMExSetupRhythm, tVMExSetupMelody

void tVMExSetupRhythm::DoExSetupAssigned()
{
  tVMExSetupScoreLib::DoExSetupAssigned();
  // The score-library part loads its lists first. fExSetupRhythm is null for a non-rhythm setup,
  // which leaves only the score-library texts.
  fExSetupRhythm = fExerciseSetup ? fExerciseSetup->AsRhythm() : nullptr;
}

QString tVMExSetupRhythm::GetMasterListSettingStr(tExSetupSettingID aSetting)
{
  if (!fExSetupRhythm)
    return tVMExSetupScoreLib::GetMasterListSettingStr(aSetting);
  switch (aSetting) {
    // String 917 when the rhythm is forced percussive, else empty.
    case ecsLibraryOptions: return fExSetupRhythm->ForcePercussive() ? gProgStr[917] : QString();
    case ecsEvaluationLevel:
      return AccidentalSignsForDisplay(
          tEnumString::ExSetupSettingEnums(aSetting, fExSetupRhythm->GetSettingInteger(aSetting), false));
    case ecsErrorCount: return QString::number(fExSetupRhythm->GetSettingInteger(aSetting));
    default: return tVMExSetupScoreLib::GetMasterListSettingStr(aSetting);
  }
}

void tVMExSetupMelody::DoExSetupAssigned()
{
  tVMExSetupScoreLib::DoExSetupAssigned();
  fExSetupMelody = fExerciseSetup ? fExerciseSetup->AsMelody() : nullptr;
}

QString tVMExSetupMelody::GetMasterListSettingStr(tExSetupSettingID aSetting)
{
  if (!fExSetupMelody)
    return tVMExSetupScoreLib::GetMasterListSettingStr(aSetting);
  switch (aSetting) {
    case ecsLargestInterval:
    case ecsAmbit:
      return AccidentalSignsForDisplay(
          tEnumString::ExSetupSettingEnums(aSetting, fExSetupMelody->GetSettingInteger(aSetting), false));
    case ecsGRPMelodyGenerator:
    case ecsScale: {
      // The generator entry shows the generator type, unless it generates from a predefined scale.
      // In that case it shows the scale's name, as ecsScale does.
      if (aSetting == ecsGRPMelodyGenerator &&
          fExSetupMelody->GeneratedPitchType() != tMelodyGeneratedTypeFileV6::mgtScale)
        return tEnumString::ExSetupSettingEnums(aSetting, static_cast<int>(fExSetupMelody->GeneratedPitchType()),
                                                false);
      tToneDefinitionList* list = fExSetupMelody->ToneDefinitionList();
      return list ? AccidentalSignsForDisplay(
                        list->GetDefinedByIDStatic(fExSetupMelody->PredefinedScaleID()).NamePlainText())
                  : QString();
    }
    case ecsFirstLastTone: {
      using enum tFirstLastToneLimits;
      // The limit packs two choices: first or last tone, and root or degrees 1, 3, 5. For example,
      // fltLastTone135 gives string 1929, a colon and "1, 3, 5".
      const tFirstLastToneLimits limits = fExSetupMelody->FirstLastToneLimits();
      const bool first = limits == fltFirstToneRoot || limits == fltFirstTone135;
      const bool root = limits == fltFirstToneRoot || limits == fltLastToneRoot;
      // The root limit has words of its own (the melody starts or ends on the key's first degree).
      return gProgStr[first ? 762 : 1929] + gProgStr.GetColon(1) + (root ? gProgStr[1932] : QStringLiteral("1, 3, 5"));
    }
    default: return tVMExSetupScoreLib::GetMasterListSettingStr(aSetting);
  }
}

void tVMExSetupMelody::PlayExample(tExSetupSettingID aMasterID, int aSubID)
{
  if (!fExSetupMelody) {
    tVMExSetupScoreLib::PlayExample(aMasterID, aSubID);
    return;
  }
  switch (aMasterID) {
    case ecsScale:
      // Plays scale aSubID of the tone list.
      if (tToneDefinitionList* list = fExSetupMelody->ToneDefinitionList())
        tVMExSetupMain::PlayDefinedTones(*list, aSubID, nullptr);
      return;
    case ecsGRPMelodyGenerator:
      // The generator example plays the predefined or the custom scale; chord progressions play
      // nothing.
      switch (static_cast<tMelodyGeneratedTypeFileV6>(aSubID)) {
        case tMelodyGeneratedTypeFileV6::mgtScale:
          if (tToneDefinitionList* list = fExSetupMelody->ToneDefinitionList())
            tVMExSetupMain::PlayDefinedTones(*list, fExSetupMelody->PredefinedScaleID(), nullptr);
          break;
        case tMelodyGeneratedTypeFileV6::mgtCustomScale:
          tVMExSetupMain::PlayDefinedTones(fExSetupMelody->CustomScale().AsChordDefinitionStatic(),
                                           tToneDefinitionType::tdtScale);
          break;
        case tMelodyGeneratedTypeFileV6::mgtChordProg: break;
      }
      return;
    case ecsLargestInterval:
    case ecsAmbit:
      // Sub id 0 plays the two ends of the melody's range. Ids 1..14 play middle C and the tone
      // that many diatonic steps above it. Other ids play nothing.
      if (aSubID == 0) {
        const tPitchRangeFileV6 range = fExSetupMelody->ToneRange();
        tVMExSetupMain::PlayMidiTones({range.Lo, range.Hi});
      } else if (aSubID >= 1 && aSubID <= 14) {
        tVMExSetupMain::PlayMidiTones({60, static_cast<int8_t>(60 + cDiatonicSteps[static_cast<size_t>(aSubID)])});
      }
      return;
    default: tVMExSetupScoreLib::PlayExample(aMasterID, aSubID); return;
  }
}

bool tVMExSetupMelody::CanPlayExample(tExSetupSettingID aMasterID, int /*aSubID*/)
{
  // The melody shows play buttons for these five settings, for every sub id.
  return aMasterID == ecsPitchRange || aMasterID == ecsGRPMelodyGenerator || aMasterID == ecsLargestInterval ||
         aMasterID == ecsAmbit || aMasterID == ecsPlayTonic;
}

// ---------------------------------------------------------------------------------------------
// tVMExSetupMain

tVMExSetupMain::tVMExSetupMain(tImageListBase* aTimeSignatureImageList, tImageListBase* aNoteValueImageList,
                               tImageListBase* aNotePatternImageList)
    : fVMExSetupChord(std::make_unique<tVMExSetupChord>()),
      fVMExSetupRhythm(
          std::make_unique<tVMExSetupRhythm>(aTimeSignatureImageList, aNoteValueImageList, aNotePatternImageList)),
      fVMExSetupMelody(
          std::make_unique<tVMExSetupMelody>(aTimeSignatureImageList, aNoteValueImageList, aNotePatternImageList))
{}

tVMExSetupMain::~tVMExSetupMain() = default;

tVMExSetupBase* tVMExSetupMain::GetVMExSetup(tExerciseSetupType aExerciseSetupType) const
{
  // Other setup types have no view model and give null.
  switch (aExerciseSetupType) {
    case tExerciseSetupType::xstChord: return fVMExSetupChord.get();
    case tExerciseSetupType::xstRhythm: return fVMExSetupRhythm.get();
    case tExerciseSetupType::xstMelody: return fVMExSetupMelody.get();
    default: return nullptr;
  }
}

QString tVMExSetupMain::GetTitleStr() const
{
  tVMExSetupBase* vm = ActiveVMExSetup();
  // Empty when no view model is active.
  return vm ? gProgStr.ExerciseTitle(vm->ExerciseID()) : QString();
}

void tVMExSetupMain::AssignCourseImageToBitmap(QImage* aBitmap) const
{
  tCourseIconAssets::AssignCourseImageToBitmap(tCourseCategory::ccCustomized, aBitmap);
}

std::unique_ptr<QImage> tVMExSetupMain::CreateCourseBitmap(int aBitmapScale) const
{
  return tCourseIconAssets::CreateCategoryBitmap(tCourseCategory::ccCustomized, aBitmapScale);
}

bool tVMExSetupMain::PrepareToShow(tExSetupBase* aExSetup, tExSetupShowMode aShowMode)
{
  // The active type is recorded even when showing is refused.
  fActiveExSetupType = aExSetup->ExerciseSetupType();
  // In course mode the screen is not shown and false is returned.
  if (KorKernel && KorKernel->InCourseMode())
    return false;
  // Outside the course editor, the visible settings are first updated for lesson version lv71.
  if (aShowMode != tExSetupShowMode::exmCourseEditor)
    aExSetup->UpdateVisibleSettings(tLessonVersion::lv71);
  // A selected exercise is paused while the setup screen is open.
  if (KorKernel && KorKernel->Exercises() && KorKernel->Exercises()->Selected())
    KorKernel->Exercises()->SetSelectedState(tExerciseState::esSelectedPaused);
  if (tVMExSetupBase* vm = ActiveVMExSetup())
    vm->PrepareToShow(aExSetup, aShowMode);
  return true;
}

tExSetupCanClose tVMExSetupMain::BeginClicked(bool& aSetupChanged)
{
  tVMExSetupBase* vm = ActiveVMExSetup();
  // Any playing example is cleared when the user begins.
  if (gMidiPlayer)
    gMidiPlayer->ClearAll(true, true);
  // A new custom setup starts as changed; the steps below may set or clear this.
  aSetupChanged = vm && vm->ShowMode() == tExSetupShowMode::exmCustomNew;
  if (!vm || !vm->ExerciseSetup())
    return tExSetupCanClose::excResetExSetup;

  tExSetupCanClose result = tExSetupCanClose::excResetExSetup;
  const tExSetupValidationResult validation = vm->ExerciseSetup()->ValidateData();
  // Unknown validation results only warn and keep excResetExSetup.
  switch (validation) {
    case tExSetupValidationResult::evrOk: result = tExSetupCanClose::excOkToClose; break;
    case tExSetupValidationResult::evrScoreListEmpty: result = tExSetupCanClose::excNoScores; break;
    default:
      kvWarnInternal(OSFormat(QStringLiteral("tVMExSetupMain.BeginClicked: Unknown value of ValidateData:%d"),
                              {static_cast<int>(validation)}));
      break;
  }

  tExerciseList* exercises = KorKernel ? KorKernel->Exercises() : nullptr;
  tExcBase* selected = exercises ? exercises->Selected() : nullptr;
  // A valid setup that differs from the selected exercise's setup, or whose exercise has none,
  // resets the exercise. It then applies the preset through the kernel and marks the setup
  // changed.
  if (result == tExSetupCanClose::excOkToClose && selected &&
      (!selected->ExerciseSetup() || !vm->ExerciseSetup()->IsEqual(*selected->ExerciseSetup()))) {
    selected->ResetExercise();
    KorKernel->ApplySelectedExSetupPreset();
    aSetupChanged = true;
  }
  // Without scores nothing counts as changed, and the exercise is not reactivated.
  if (result == tExSetupCanClose::excNoScores) {
    aSetupChanged = false;
  } else if (KorKernel && !KorKernel->CheckShowMicWizard() && selected) {
    exercises->SetSelectedState(tExerciseState::esSelectedActive);
  }

  // The login user is saved only when switching the course mode to the customized source reports a
  // change.
  if (KorKernel && selected)
    if (tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr)
      if (user->CourseMode().SetExSetupSourceCustomized(tSetModuleAndLessonMode::smmBegin, selected->ExerciseID()))
        KorKernel->SaveLoginUser(true, true, false, QStringLiteral("tVMExSetupMain.BeginClicked"));
  return result;
}

// ---------------------------------------------------------------------------------------------
// Examples

std::unique_ptr<tPlayType> tVMExSetupMain::DefaultPlayType(tToneDefinitionType aToneDefType)
{
  using enum tPlayMethodFileV6;
  using enum tPlayCombinationFileV6;
  // Progressions play harmonic, scales ascending with aRandomFirstIsRoot set, and everything else
  // ascending with the forward-harmonic option.
  switch (aToneDefType) {
    case tToneDefinitionType::tdtChordProgression: return MakePlayType(pcHarmonic, poForw, poForw, false);
    case tToneDefinitionType::tdtScale: return MakePlayType(pcAscending, poForw, poForw, true);
    default: return MakePlayType(pcAscending, poForwHarm, poForw, false);
  }
}

void tVMExSetupMain::PlayDefinedTones(const tToneDefinitionList& aToneDefList, int aOptionID,
                                      const tPlayType* aPlayType)
{
  const tChordDefinitionStatic def = aToneDefList.GetDefinedByIDStatic(aOptionID);
  // Without a play type, the list's definition type picks the default.
  if (aPlayType)
    PlayDefinedTones(def, aToneDefList.ToneDefinitionType(), aPlayType);
  else
    PlayDefinedTones(def, aToneDefList.ToneDefinitionType());
}

void tVMExSetupMain::PlayDefinedTones(const tChordDefinitionStatic& aChordDef, tToneDefinitionType aToneDefType)
{
  const std::unique_ptr<tPlayType> playType = DefaultPlayType(aToneDefType);
  PlayDefinedTones(aChordDef, aToneDefType, playType.get());
}

void tVMExSetupMain::PlayDefinedTones(const tChordDefinitionStatic& aChordDef, tToneDefinitionType aToneDefType,
                                      const tPlayType* aPlayType)
{
  // An empty definition or a missing player plays nothing.
  if (aChordDef.TonesCount == 0 || !gMidiPlayer)
    return;
  ApplyExampleSettings(false);
  // Progressions go to the player's own progression routine with cpvLastIsRoot.
  if (aToneDefType == tToneDefinitionType::tdtChordProgression) {
    gMidiPlayer->PlayChordProgression(aChordDef, aPlayType, tChordProgVoicingFileV5::cpvLastIsRoot, false);
    return;
  }
  // Each other tone becomes a whole note closing a bar, the last one closing with a double bar
  // line, in an unsorted voice that keeps the given order.
  tVoiceStandAlone voice(true);
  voice.SetSorted(false);
  voice.BeginUpdate();
  for (int i = 0; i < aChordDef.TonesCount; ++i) {
    tNote* note = voice.AddBasicNote(aChordDef.Tones[static_cast<size_t>(i)]);
    note->SetNoteType(tNoteType::ntNormal);
    note->SetNoteValue(tNoteValue::nvWhole);
    note->SetAccentuation(0);
    note->SetLastIn(i == aChordDef.TonesCount - 1 ? tLastIn::liDoubleLineBar : tLastIn::liBar);
  }
  voice.EndUpdate();
  StopRunningPlayback();
  // Tempo 140 in whole notes, set after StopRunningPlayback so that it is not dropped as a pending
  // change.
  gMidiPlayer->SetTempo(140, tNoteValue::nvWhole);
  gMidiPlayer->PlaySingleVoice(&voice, aPlayType, nullptr, 0, voice.Count() - 1);
}

void tVMExSetupMain::PlayLeadIn(tTonicType aTonicType, tTimeSignatureIndex aTimeSignature, tScaleMode aScaleMode,
                                const tChordDefinitionBase* aScaleTones)
{
  if (!gMidiPlayer)
    return;
  tTimeSignature timeSignature;
  timeSignature.SetTimeSignatureIndex(aTimeSignature);
  // A key with signature 0 and scale root MIDI 60 in the given mode carries the tonic type. Given
  // scale tones replace the mode's own.
  tKey key(0);
  key.SetScale(aScaleMode);
  if (aScaleTones)  // the key's own tone array, reached through its read accessor
    const_cast<tChordDefinitionBase&>(key.ScaleTones()).Assign(*aScaleTones);
  key.SetScaleRootMidiTone(60);
  key.SetTonicType(aTonicType);
  StopRunningPlayback();
  // This ClearAll empties the buffer even when nothing was playing, before AddLeadIn fills it.
  gMidiPlayer->ClearAll(true, true);
  // Tonic tones play only when a tonic type is chosen.
  ApplyExampleSettings(aTonicType != tTonicType::tncNone);
  gMidiPlayer->SetTempo(120, timeSignature.GetTempoBaseBeat());
  gMidiPlayer->AddLeadIn(&timeSignature, 1, &key, -1);
  gMidiPlayer->PlayBuffer(false);
}

void tVMExSetupMain::PlayMidiTones(const std::vector<int8_t>& aMidiToneList, const tPlayType* aPlayType, int aTempo)
{
  if (!gMidiPlayer)
    return;
  ApplyExampleSettings(false);
  tVoiceStandAlone voice(true);
  voice.SetSorted(false);
  for (int8_t tone : aMidiToneList) {
    // Each tone becomes a whole note. The unsorted voice keeps list order, so {Lo, Hi} plays low,
    // then high.
    auto* note = new tNote(tone, 0, -1, tNoteEvaluation::neNotEvaluated);
    note->SetNoteValue(tNoteValue::nvWhole);
    voice.AddMonophonicNote(note);
  }
  StopRunningPlayback();
  gMidiPlayer->SetTempo(aTempo, tNoteValue::nvWhole);
  gMidiPlayer->PlaySingleVoice(&voice, aPlayType, nullptr, 0, voice.Count() - 1);
}

void tVMExSetupMain::PlayMidiTones(const std::vector<int8_t>& aMidiToneList)
{
  using enum tPlayCombinationFileV6;
  const auto playType = MakePlayType(tPlayMethodFileV6::pcAscending, poForw, poForw, false);
  // The short form plays ascending, forward, at tempo 45 in whole notes.
  PlayMidiTones(aMidiToneList, playType.get(), 45);
}

void tVMExSetupMain::PlayScore(tLibScore* aScore, tMainProfileID aProfileID, int aStartBar, int aEndBar)
{
  if (!gMidiPlayer || !aScore)
    return;
  // The score's voice list is used unchecked.
  tVoiceListStaff* list = aScore->VoiceList();
  StopRunningPlayback();
  // The score's tempo is measured in its time signature's base beat.
  gMidiPlayer->SetTempo(aScore->Tempo(), list->TimeSignature().GetTempoBaseBeat());
  PlayVoiceListInternal(list, aProfileID, aStartBar, aEndBar);
}

void tVMExSetupMain::PlayVoiceListInternal(tVoiceListStaff* aVoiceList, tMainProfileID aProfileID, int aStartBar,
                                           int aEndBar)
{
  if (!gMidiPlayer)
    return;
  // Callers set the tempo before this; their StopRunningPlayback keeps the tempo from being a
  // pending change that stopping would drop.
  gMidiPlayer->SetMetronome(false);
  gMidiPlayer->SetDefaultMainProfile(aProfileID);
  gMidiPlayer->SetPlayTonicTones(false);
  gMidiPlayer->SetCallingExerciseID(tExerciseID::excNone);
  gMidiPlayer->ClearAll(true, true);
  gMidiPlayer->AddVoiceList(aVoiceList, aStartBar, aEndBar);
  gMidiPlayer->PlayBuffer(true);
}

void tVMExSetupMain::PlayVoiceList(tVoiceListStaff* aVoiceList, int aTempo)
{
  if (!gMidiPlayer || !aVoiceList)
    return;
  StopRunningPlayback();
  gMidiPlayer->SetTempo(aTempo, aVoiceList->TimeSignature().GetTempoBaseBeat());
  PlayVoiceListInternal(aVoiceList, tMainProfileID::ptPrimary, 0, -1);
}

void tVMExSetupMain::PlayScoreReference(const tLessonScoreReference* aScoreReference, int aTempo)
{
  if (!aScoreReference || !aScoreReference->Score()) {
    // Nothing can be applied to a voice list: nothing plays.
    kvWarnInternal(QStringLiteral("tVMExSetupMain.PlayScoreReference: aScoreReference.Score not assigned"));
    return;
  }
  if (!gMidiPlayer)
    return;
  // A tempo below 1 means the score's own: 0 plays at Score()->Tempo().
  const int tempo = aTempo < 1 ? aScoreReference->Score()->Tempo() : aTempo;
  // The reference is applied to a temporary voice list in convert mode; ApplyToVoicelist is
  // non-const, hence the cast.
  tVoiceListStaff list(true, 0);
  list.SetAssignMode(tAssignMode::amConvert);
  const_cast<tLessonScoreReference*>(aScoreReference)->ApplyToVoicelist(list);
  StopRunningPlayback();
  gMidiPlayer->SetTempo(tempo, list.TimeSignature().GetTempoBaseBeat());
  PlayVoiceListInternal(&list, tMainProfileID::ptPrimary, 0, -1);
}
