/*
 * Drives the lesson introduction. It reads the login user's selected lesson and asks the kernel
 * for the lesson and its exercise. It builds example pieces into its own question voice list,
 * hands that list to the stand-alone instrument manager for the staff or tone ladder, and plays it
 * through the global MIDI player. A refresh runs PrepareToShow, RefreshLesson and
 * UpdateLessonInfo, then UpdateExamples, which makes the first example through NewExample or
 * DoExampleItemClicked. The view learns of every change only through the OnLessonChanged,
 * OnBackgroundChanged, OnExampleListChanged, OnExampleChanged and OnPlayingChanged events.
 * fPlayingButton (0 for none, 1 or 2) and fBarPlaying (-1 while idle) are shared by BeginPlay, the
 * player's notifications and StopPlay.
 */
#include "screens/lesson/uVMLessonIntro.h"

#include "courses/uCourse.h"
#include "courses/uCourseAssets.h"
#include "courses/uCourseIconAssets.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uInstNoteNames.h"
#include "input/uMngr.h"
#include "kernel/uKorKernel.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uToneLibrary.h"
#include "users/uCourseMode.h"
#include "users/uCourseServices.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <exception>

namespace {

constexpr int cOptionInstructionLesson = 2;
constexpr int cOptionHideExamples = 5;

tLoginUser* CurrentLoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

void Report(const char* aLocation, const std::exception& aError)
{
  OSShowException(tOSMessageType::omtException, QString::fromLatin1(aLocation), aError);
}

}  // namespace

// The voice list is owned here, while the instrument manager is only borrowed; the destructor
// still calls into the manager, so it has to be alive then.
tVMLessonIntro::tVMLessonIntro(tMngrStandalone* aInstrumentManager)
    : fQuestionVoiceList(std::make_unique<tVoiceListQuestion>(false)), fInstrumentManager(aInstrumentManager)
{}

tVMLessonIntro::~tVMLessonIntro()
{
  // The player's notification holds a lambda capturing this, so it is removed before the object
  // goes away.
  if (gMidiPlayer)
    gMidiPlayer->SetOnPlayerNotification(nullptr);
  // The manager gives up the voice list only when it still shows this object's list, since that
  // list is destroyed with the object.
  if (fInstrumentManager && fInstrumentManager->GetVoices() == fQuestionVoiceList.get())
    fInstrumentManager->SetVoiceList(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Lesson properties

bool tVMLessonIntro::IsInstructionLesson() const
{
  return fLesson && fLesson->HasOption(cOptionInstructionLesson);
}

tInstrumentType tVMLessonIntro::ExamplesInstrument() const
{
  tExcBase* selected = KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
  // The tone ladder is used only when the selected exercise forces it on; with no kernel, exercise
  // list or selection, the staff is used.
  if (selected && selected->ControlSettings().GetForcedOn(tControlledSetting::lsInstToneLadder))
    return tInstrumentType::instToneLadder;
  return tInstrumentType::instStaff;
}

bool tVMLessonIntro::IsLastLesson() const
{
  tLoginUser* user = CurrentLoginUser();
  tCourse* course = KorKernel ? KorKernel->ExerciseCourse() : nullptr;
  // Any missing piece, or a selection that cannot be found, counts as not the last lesson.
  if (!user || !course || !fLesson)
    return false;
  int32_t module = 0;
  int32_t lesson = 0;
  if (!user->GetSelectedLesson(KorKernel->ExerciseCourseStructure(), fLesson->GetExerciseID(), module, lesson))
    return false;
  tCourseModuleList* modules = course->GetActiveModuleList();
  if (!modules || module < 0 || module >= modules->Count())
    return false;
  // Last means the final lesson of the final module in the active list; with 3 modules, that is
  // module 2 and its final lesson.
  return module == modules->Count() - 1 && lesson == modules->Items(module)->Count() - 1;
}

bool tVMLessonIntro::Has2PlayButtons() const
{
  return fLesson && fLesson->GetExerciseID() == tExerciseID::excRhythmCorr;
}

bool tVMLessonIntro::IsNewExampleButtonVisible() const
{
  auto* setup = fLesson ? dynamic_cast<tScoreLibExSetup*>(fLesson->ExSetup()) : nullptr;
  // Visible only for score-library setups whose melodies do not come from the score library
  // itself; every other setup hides the button.
  return setup && setup->MelodySource() != tMelodySource::msScoreLibrary;
}

tToneDefinitionType tVMLessonIntro::GetToneDefinitionType() const
{
  auto* setup = fLesson ? dynamic_cast<tPitchExSetup*>(fLesson->ExSetup()) : nullptr;
  tToneDefinitionList* list = setup ? setup->GetToneDefinitionList() : nullptr;
  // Gives tdtNone when the lesson has no pitch setup or the setup has no definition list.
  return list ? list->ToneDefinitionType() : tToneDefinitionType::tdtNone;
}

void tVMLessonIntro::GetExampleList(QStringList& aStrings) const
{
  aStrings.clear();
  auto* setup = fLesson ? dynamic_cast<tChordExSetup*>(fLesson->ExSetup()) : nullptr;
  tToneDefinitionList* list = setup ? setup->GetToneDefinitionList() : nullptr;
  if (!list)
    return;
  const tUniqueIntegerList& checked = setup->CheckedIDlist();
  // Adds one name per checked ID, in the checked list's order, with accidentals converted for
  // display. Non-chord setups leave the list empty.
  for (int i = 0; i < checked.Count(); ++i)
    aStrings << AccidentalSignsForDisplay(list->GetDefinedByIDStatic(checked.Items(i)).NamePlainText());
}

void tVMLessonIntro::StaffRowLayout(int aBars, int aVisibleVoices, bool aHasRhythm, int& aBarsPerRow, bool& aBarNumbers)
{
  // Uses two bars per row from 5 bars on, or from 3 bars when more than one voice is visible. So 5
  // bars gives 2, 3 bars with 2 voices gives 2, and 3 bars with 1 voice or any 2-bar example gives
  // 1. Bar numbers need 5 bars or more and a rhythm.
  aBarsPerRow = aBars >= 5 || (aBars > 2 && aVisibleVoices > 1) ? 2 : 1;
  aBarNumbers = aBars >= 5 && aHasRhythm;
}

// ---------------------------------------------------------------------------------------------
// Texts

QString tVMLessonIntro::GetBeginButtonText() const
{
  // Exercise lessons have a single text; instruction lessons choose theirs by whether they are the
  // course's last lesson.
  if (!IsInstructionLesson())
    return gProgStr.Lines(5256);
  return gProgStr.Lines(IsLastLesson() ? 5119 : 5112);
}

QString tVMLessonIntro::GetExampleDescription() const
{
  if (ExamplesInstrument() == tInstrumentType::instToneLadder)
    return gProgStr.Lines(4395);
  // Staff examples take one string per exercise kind, offset by the kind's ordinal: ordinal 3
  // reads string 4383. Without a lesson, ordinal 0 is used.
  const int kind = fLesson ? int(Ord(fLesson->GetExerciseID())) : 0;
  return gProgStr.Lines(4380 + kind);
}

QString tVMLessonIntro::GetPlayButtonText() const
{
  // With two play buttons the captions come from the exercise's own control buttons: the first
  // Play button takes slot 2 and the second takes slot 1. Otherwise both share one string.
  if (Has2PlayButtons() && fExercise)
    return fExercise->GUIState().CtrlBtnSettings().ButtonSettings[2].Caption;
  return gProgStr.Lines(137);
}

QString tVMLessonIntro::GetPlayButton2Text() const
{
  if (Has2PlayButtons() && fExercise)
    return fExercise->GUIState().CtrlBtnSettings().ButtonSettings[1].Caption;
  return gProgStr.Lines(137);
}

// ---------------------------------------------------------------------------------------------
// Showing

void tVMLessonIntro::PrepareToShow()
{
  try {
    // The selected exercise is paused while the intro shows.
    if (KorKernel && KorKernel->Exercises() && KorKernel->Exercises()->Selected())
      KorKernel->Exercises()->SetSelectedState(tExerciseState::esSelectedPaused);
    RefreshLesson();
    // The selection at opening is kept so that DoBeginClicked can tell whether it has moved since.
    fSavedLesson = fLessonIndex;
    fSavedModule = fModuleID;
  } catch (const std::exception& e) {
    Report("tVMLessonIntro.PrepareToShow", e);
  }
}

void tVMLessonIntro::RefreshLesson()
{
  kvAssert(KorKernel, QStringLiteral("tVMLessonIntro.RefreshLesson: KorKernel not assigned"));
  // Without a login user, the module and lesson indices keep their previous values.
  if (tLoginUser* user = CurrentLoginUser())
    user->GetSafeSelectedLesson(KorKernel->ExerciseCourseStructure(), fModuleID, fLessonIndex);
  // The course's setup has to be applied before UpdateLessonInfo, which reads the kernel's current
  // lesson and exercise.
  KorKernel->ApplySetupFromCourse(true);
  UpdateLessonInfo();
  // Playback of the previous example is stopped and its buffer cleared before new examples are
  // made.
  StopPlay(true);
  if (fIsShowingExamples) {
    // An error in the examples is reported on its own, and the lesson info already updated stays.
    try {
      UpdateExamples();
    } catch (const std::exception& e) {
      Report("tVMLessonIntro.UpdateExamples", e);
    }
  }
}

void tVMLessonIntro::UpdateLessonInfo()
{
  fLesson = KorKernel->CurrentLesson();
  const tExerciseID kind = fLesson ? fLesson->GetExerciseID() : tExerciseID::excNone;
  // Examples show only for a lesson that has an exercise kind and whose options do not hide them.
  fIsShowingExamples = fLesson && kind != tExerciseID::excNone && !fLesson->HasOption(cOptionHideExamples);
  fExercise = kind != tExerciseID::excNone && KorKernel->Exercises() ? KorKernel->Exercises()->Items(kind) : nullptr;
  const tCourseStructure* structure = KorKernel->ExerciseCourseStructure();
  const uint64_t courseID = structure ? structure->UniqueCourseID : 0;
  // The background event fires only when the course changes. With no course structure the ID is 0,
  // so leaving a course also fires it.
  if (courseID != fCourseID) {
    fCourseID = courseID;
    if (OnBackgroundChanged)
      OnBackgroundChanged(this);
  }
  // Fired on every call, after fLesson, fExercise and the example flag are set.
  if (OnLessonChanged)
    OnLessonChanged(this);
}

void tVMLessonIntro::UpdateExamples()
{
  // Both the exercise and the lesson are needed; a missing one only logs a warning.
  if (!fExercise) {
    kvWarnInternal(QStringLiteral("tVMLessonIntro.UpdateExamples: fExercise not assigned"));
    return;
  }
  if (!fLesson) {
    kvWarnInternal(QStringLiteral("tVMLessonIntro.UpdateExamples: fLesson not assigned"));
    return;
  }
  kvAssert(fLesson->ExSetup(), QStringLiteral("tVMLessonIntro.UpdateExamples: fLesson.ExSetup not assigned"));
  fExercise->ConfigureMidiPlayer(!IsInstructionLesson() && fQuestionVoiceList->TimeSignature().HasRhythm());
  fQuestionVoiceList->SheetParams().SetDefaultValues();
  const bool isList = dynamic_cast<tChordExSetup*>(fLesson->ExSetup()) != nullptr;
  // The list event also fires when a list was shown before but is not now, so the view can take it
  // away. A non-list following a non-list fires nothing.
  if (isList || fHasListOfExamples) {
    if (OnExampleListChanged)
      OnExampleListChanged(this, isList);
  }
  fHasListOfExamples = isList;
  // A list starts at its first item without playing; otherwise a fresh example is made, also
  // without playing.
  if (isList)
    DoExampleItemClicked(-1);
  else
    NewExample(false);
}

void tVMLessonIntro::SetPlayerTempo()
{
  // Needs fExercise and gMidiPlayer; both callers check them before calling.
  gMidiPlayer->SetTempo(fExercise->GetTempo(true), fQuestionVoiceList->TimeSignature().GetTempoBaseBeat());
}

void tVMLessonIntro::NewExample(bool aUserClick)
{
  try {
    // Each missing piece logs a warning and returns. The lambda returns void, so return warn(...)
    // ends NewExample.
    auto warn = [](const char* aWhat) {
      kvWarnInternal(QStringLiteral("tVMLessonIntro.NewExample: ") + QString::fromLatin1(aWhat));
    };
    if (!fExercise)
      return warn("fExercise not assigned");
    if (!gMidiPlayer)
      return warn("gMidiPlayer not assigned");
    if (!fQuestionVoiceList)
      return warn("fQuestionVoiceList not assigned");
    if (!fInstrumentManager)
      return warn("fInstrumentManager not assigned");
    auto* staff = dynamic_cast<tInstStaff*>(fInstrumentManager->InstStaff());
    if (!staff)
      return warn("fInstrumentManager.InstStaff not assigned");
    auto* toneLadder = dynamic_cast<tInstTextBase*>(fInstrumentManager->InstToneLadder());
    if (!toneLadder)
      return warn("fInstrumentManager.InstToneLadder not assigned");
    // 1. to 4.: the example, its tempo, the sheet's margins, into the manager.
    fExercise->MakeExample(fQuestionVoiceList.get(), -1);
    SetPlayerTempo();
    fQuestionVoiceList->SheetParams().SetSystemMarginsScaled(tRect{70, 260, 0, -1});
    // From here the manager shows this object's list; the destructor releases it again.
    fInstrumentManager->SetVoiceList(fQuestionVoiceList.get());
    // 5. The instrument.
    if (ExamplesInstrument() == tInstrumentType::instToneLadder) {
      // The tone ladder is only cleared. The staff is rewound and zoomed for the number of bars
      // per row from StaffRowLayout.
      toneLadder->Clear();
    } else {
      staff->ResetPlayCursor();
      staff->ScrollToStart();
      // Only question and accompaniment voices count as visible voices.
      const tVoiceRoleSet roles{tVoiceRole::vrQuestion, tVoiceRole::vrAccompany};
      int barsPerRow = 1;
      bool barNumbers = false;
      StaffRowLayout(fQuestionVoiceList->BarCount(), fQuestionVoiceList->CountVisibleVoices(roles),
                     fQuestionVoiceList->TimeSignature().HasRhythm(), barsPerRow, barNumbers);
      staff->AutoAdjustZoom(barsPerRow);
      staff->SetShowBarNumbers(barNumbers);
    }
    // 6. Shown.
    fInstrumentManager->Refresh(false);
    if (OnExampleChanged)
      OnExampleChanged(this, fQuestionVoiceList.get());
    // A user's click plays the new example at once, except in two-button lessons, where playing is
    // left to the two Play buttons.
    if (aUserClick && !Has2PlayButtons())
      BeginPlay(-1);
  } catch (const std::exception& e) {
    Report("tVMLessonIntro.NewExample", e);
  }
}

void tVMLessonIntro::DoExampleItemClicked(int aIndex)
{
  try {
    // Only valid while a list of examples is shown.
    if (!fHasListOfExamples) {
      kvWarnInternal(QStringLiteral("tVMLessonIntro.DoExampleItemClicked: fHasListOfExamples=false"));
      return;
    }
    if (!fExercise) {
      kvWarnInternal(QStringLiteral("tVMLessonIntro.DoExampleItemClicked: fExercise not assigned"));
    } else {
      // Index -1 from UpdateExamples makes item 0 without playing. A missing exercise still
      // refreshes the view and fires the event.
      fExercise->MakeExample(fQuestionVoiceList.get(), std::max(aIndex, 0));
      if (fInstrumentManager)
        fInstrumentManager->SetVoiceList(fQuestionVoiceList.get());
    }
    if (fInstrumentManager)
      fInstrumentManager->Refresh(false);
    if (OnExampleChanged)
      OnExampleChanged(this, fQuestionVoiceList.get());
    // Only a real click, with aIndex 0 or more, starts playback, and then of the whole example.
    if (aIndex >= 0)
      BeginPlay(-1);
  } catch (const std::exception& e) {
    Report("tVMLessonIntro.DoExampleItemClicked", e);
  }
}

void tVMLessonIntro::BeginPlay(int aIndex)
{
  try {
    auto warn = [](const char* aWhat) {
      kvWarnInternal(QStringLiteral("tVMLessonIntro.BeginPlay: ") + QString::fromLatin1(aWhat));
    };
    if (!fExercise)
      return warn("fExercise not assigned");
    if (!gMidiPlayer)
      return warn("gMidiPlayer not assigned");
    if (!fInstrumentManager)
      return warn("fInstrumentManager not assigned");
    auto* staff = dynamic_cast<tInstStaff*>(fInstrumentManager->InstStaff());
    if (!staff)
      return warn("fInstrumentManager.InstStaff not assigned");
    if (!fInstrumentManager->InstToneLadder())
      return warn("fInstrumentManager.InstToneLadder not assigned");
    if (!fQuestionVoiceList)
      return warn("fQuestionVoiceList not assigned");
    // aIndex 1 plays the second voice and marks button 2; -1 (all voices) and 0 mark button 1. The
    // view is told before playing starts.
    fPlayingButton = aIndex == 1 ? 2 : 1;
    if (OnPlayingChanged)
      OnPlayingChanged(this, fPlayingButton);
    if (ExamplesInstrument() != tInstrumentType::instToneLadder) {
      staff->ResetPlayCursor();
      staff->ScrollToStart();
    }
    // Clears whatever was queued, then routes the player's beats to DoPlayerNotification; the
    // destructor and DoBeginClicked remove that route.
    gMidiPlayer->ClearAll(true, true);
    gMidiPlayer->SetOnPlayerNotification(
        [this](int32_t aTimeStamp, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat) {
          DoPlayerNotification(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat);
        });
    // Set to -1 so that the first downbeat sets bar 0.
    fBarPlaying = -1;
    // -1 queues every voice of the list; an index within range queues that voice alone.
    if (aIndex < 0) {
      gMidiPlayer->AddVoiceList(fQuestionVoiceList.get(), 0, -1);
    } else if (aIndex < fQuestionVoiceList->Count()) {
      gMidiPlayer->AddVoice(fQuestionVoiceList->Items(aIndex), nullptr, 0, nullptr, 0, -1);
    }
    SetPlayerTempo();
    gMidiPlayer->PlayBuffer(true);
  } catch (const std::exception& e) {
    Report("tVMLessonIntro.BeginPlay", e);
  }
}

void tVMLessonIntro::DoPlayerNotification(int32_t /*aTimeStamp*/, int32_t /*aBarNum*/, int32_t /*aBeatsInBar*/,
                                          int32_t aCurrentBeat)
{
  // Beat -2 ends playback through StopPlay without clearing the buffer. Each beat 1 advances the
  // bar: -1 becomes 0, then 1, 2 and so on, and the manager is told.
  if (aCurrentBeat == -2) {
    StopPlay(false);
  } else if (aCurrentBeat == 1) {
    fBarPlaying = fBarPlaying < 0 ? 0 : fBarPlaying + 1;
    if (fInstrumentManager)
      fInstrumentManager->SetBarPlaying(fBarPlaying);
  }
}

void tVMLessonIntro::StopPlay(bool aClearBuffer)
{
  if (aClearBuffer && gMidiPlayer)
    gMidiPlayer->ClearAll(true, true);
  fPlayingButton = 0;
  // The manager hears about the bar only when one was being shown; the playing event always fires.
  if (fBarPlaying >= 0) {
    fBarPlaying = -1;
    if (fInstrumentManager)
      fInstrumentManager->SetBarPlaying(-1);
  }
  if (OnPlayingChanged)
    OnPlayingChanged(this, fPlayingButton);
}

void tVMLessonIntro::DoPlayClicked(int aButtonNumber)
{
  try {
    // Each button toggles: clicking the one that is playing stops it, and otherwise it plays. In a
    // two-button lesson, button 1 plays voice 0 and button 2 plays voice 1; otherwise button 1
    // plays all voices.
    if (aButtonNumber == 1) {
      if (fPlayingButton == 1)
        StopPlay(true);
      else
        BeginPlay(Has2PlayButtons() ? 0 : -1);
    } else if (aButtonNumber == 2) {
      if (fPlayingButton == 2)
        StopPlay(true);
      else
        BeginPlay(1);
    }
  } catch (const std::exception& e) {
    Report("tVMLessonIntro.DoPlayClicked", e);
  }
}

// Returns true when the exercise has been set up to start; instruction lessons and errors return
// false.
bool tVMLessonIntro::DoBeginClicked()
{
  try {
    kvAssert(KorKernel, QStringLiteral("tVMLessonIntro.DoBeginClicked: KorKernel not assigned"));
    tLoginUser* user = CurrentLoginUser();
    kvAssert(user, QStringLiteral("tVMLessonIntro.DoBeginClicked: LoginUser not assigned"));
    // An instruction lesson has no exercise to start. Begin moves to the next lesson, saving only
    // on a change, and reloads the intro; on the last lesson it does nothing.
    if (IsInstructionLesson()) {
      if (!IsLastLesson()) {
        if (user->SafeIncrementSelectedLesson(KorKernel->ExerciseCourseStructure()))
          KorKernel->SaveLoginUser(true, true, false, QStringLiteral("tVMLessonIntro.DoBeginClicked"));
        RefreshLesson();
        KorKernel->UpdateGUIfromExSetup();
      }
      return false;
    }
    if (!fExercise) {
      kvWarnInternal(QStringLiteral("tVMLessonIntro.DoBeginClicked: fExercise not assigned"));
      return false;
    }
    // Example playback is stopped and its notification detached before the exercise takes over the
    // player.
    if (gMidiPlayer) {
      gMidiPlayer->ClearAll(true, true);
      gMidiPlayer->SetOnPlayerNotification(nullptr);
    }
    fExercise->SetExampleMode(false);
    const tCourseStructure* structure = KorKernel->ExerciseCourseStructure();
    const bool mixed = structure && structure->OrganizeType == tOrganizeType::ttOrganizeMixedMode;
    // Records the course as the setup's source for this module and lesson; the user is saved only
    // when that changed something.
    if (user->CourseMode().SetExSetupSourceCourse(tSetModuleAndLessonMode::smmBegin, fExercise->ExerciseID(), fModuleID,
                                                  fLessonIndex, mixed))
      KorKernel->SaveLoginUser(true, true, false, QStringLiteral("tVMLessonIntro.DoBeginClicked"));
    // The setup is applied again only when the selection has moved since PrepareToShow.
    if (fLessonIndex != fSavedLesson || fModuleID != fSavedModule)
      KorKernel->ApplySetupFromCourse(false);
    // When the microphone wizard is to be shown, the exercise is not activated here; true is still
    // returned.
    if (!KorKernel->CheckShowMicWizard() && KorKernel->Exercises())
      KorKernel->Exercises()->SetSelectedState(tExerciseState::esSelectedActive);
    return true;
  } catch (const std::exception& e) {
    Report("tVMLessonIntro.DoBeginClicked", e);
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Course pictures

namespace {
tCourseHeader* ExerciseCourseHeader()
{
  // Null without a kernel or an exercise course; each picture method then leaves its output
  // untouched.
  tCourse* course = KorKernel ? KorKernel->ExerciseCourse() : nullptr;
  return course ? &course->Header() : nullptr;
}
}  // namespace

void tVMLessonIntro::AssignCourseBackgroundImageToBitmap(QImage* aBitmap) const
{
  if (tCourseHeader* header = ExerciseCourseHeader())
    tCourseIconAssets::AssignCourseBackgroundImageToBitmap(header, aBitmap);
}

void tVMLessonIntro::AssignCourseImageToBitmap(QImage* aBitmap) const
{
  if (tCourseHeader* header = ExerciseCourseHeader())
    tCourseIconAssets::AssignCourseImageToBitmap(header, aBitmap);
}

std::unique_ptr<QImage> tVMLessonIntro::CreateCourseBitmap(int aBitmapScale) const
{
  tCourseHeader* header = ExerciseCourseHeader();
  if (!header)
    return nullptr;
  // The integer scale is passed on as a double; the result is null without a course.
  return tCourseIconAssets::CreateCourseBitmap(header, header->GetCourseCategory(), double(aBitmapScale));
}

QByteArray tVMLessonIntro::GetCourseAssetBytes(const QString& aDataID) const
{
  QByteArray bytes;
  tCourseHeader* header = ExerciseCourseHeader();
  // The result is an empty array when there is no course header or it has no assets.
  if (header && header->fAssets)
    header->fAssets->GetAssetBytes(aDataID, bytes);
  return bytes;
}
