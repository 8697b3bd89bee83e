// The kernel's creation and destruction, the selection of exercises, the course and lesson an
// exercise is practised with, tempo changes and the end of a lesson.

#include "kernel/uKorKernel.h"

#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "courses/uStandardCourses.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uScoreLibrary_Database.h"
#include "online/uAsyncHTTP.h"
#include "online/uCloudCache.h"
#include "online/uCloudCourseCache.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "setup/uExSetupPresets.h"
#include "sound/uAudioAnalysis.h"
#include "sound/uAudioInput.h"
#include "sound/uAudioOutput.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "sound/uMidiPlayer.h"
#include "theory/uTimeSignature.h"
#include "theory/uToneLibrary.h"
#include "users/uCloudCacheUsers.h"
#include "users/uCourseMode.h"
#include "users/uLogin.h"
#include "users/uRecentFiles.h"

// The process-wide kernel pointer. The constructor sets it as its last step, and the destructor
// clears it only while it still points to that kernel.
tKorKernel* KorKernel = nullptr;

namespace {

// The installed exercise screen. It is not owned, and nullptr means there is no screen; every use
// of it goes through ExerciseScreen() and is skipped on nullptr.
iExerciseScreen* gExerciseScreen = nullptr;

tLoginUser* LoginUser()
{
  // Returns nullptr both when no local-users object exists and when that object has no login user,
  // so every caller checks the result.
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

// The login user's current course-mode source; ceNotSet without a login user.
tExSetupSource ExSetupSource()
{
  tLoginUser* user = LoginUser();
  return user ? user->CourseMode().ExSetupSource() : tExSetupSource::ceNotSet;
}

}  // namespace

// Swaps in the new screen and hands back the old one, so a caller can restore the previous screen
// later or check what it replaced.
iExerciseScreen* SetExerciseScreen(iExerciseScreen* aScreen)
{
  iExerciseScreen* previous = gExerciseScreen;
  gExerciseScreen = aScreen;
  return previous;
}

iExerciseScreen* ExerciseScreen()
{
  return gExerciseScreen;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

tKorKernel::tKorKernel()
{
  // 1. The posted-message handler, also the carrier of the microphone's pitch buffers.
  gMessageHandler = std::make_unique<tOSMessageHandler>(
      [this](int aMessageID, int aData1, intptr_t aData2) { MessageCallBack(aMessageID, aData1, aData2); });
  // The same handler object serves audio input and asynchronous HTTP. The destructor detaches both
  // before it frees the handler, so neither keeps a dangling pointer.
  SetAudioInputMessageHandler(gMessageHandler.get());
  SetAsyncHTTPMessageHandler(gMessageHandler.get());
  // 2.
  fInCourseMode = false;
  // These flags already have default initialisers in the class; they are set again here so that
  // the order of construction steps stays explicit.
  fMicWizShownWithSuccessPitch = false;
  fMicWizShownWithSuccessRhythm = false;
  fInShutdown = false;
  fIsChangingExercise = false;
  // 3.
  fScoreLibrary = std::make_unique<tSQLiteScoreLib>();
  gToneLibrary = std::make_unique<tToneLibrary>();
  // 4. MIDI devices.
  if (gMidi) {
    // A hook is installed only on a device list that exists, and the destructor clears exactly the
    // same set of hooks under the same checks.
    if (gMidi->Output())
      gMidi->Output()->fOnDeviceOpen = [this](tMidiOutList* aSender, tMidiOut* aDevice) {
        DoMidiOutOpen(aSender, aDevice);
      };
    if (gMidi->Input())
      gMidi->Input()->fOnMidiInEvent = [this](tMidiInList* aSender, tMidiData aEvent) {
        DoMidiInEvent(aSender, aEvent);
      };
  }
  // 5. Claps and device changes (both audio objects hook themselves into the device monitor).
  if (gAudioInput) {
    if (gAudioInput->RhythmDetect)
      gAudioInput->RhythmDetect->fOnClapDetected1 = [this](tSender aSender, int32_t aTimeStamp) {
        WaveRhythmCallBack(aSender, aTimeStamp);
      };
    gAudioInput->fOnDevicesChanged = [this](tSender aSender) { DoAudioInputDevicesChanged(aSender); };
  }
  if (gAudioOutput)
    gAudioOutput->fOnDevicesChanged = [this](tSender aSender) { DoAudioOutputDevicesChanged(aSender); };
  // 6. The player's beats.
  if (gMidiPlayer && gMidiPlayer->BufferPlayer())
    gMidiPlayer->BufferPlayer()->fOnPlayerCallback = [this](tSender aSender, uint64_t aData, int32_t aTimestamp) {
      MidiPlayerCallback(aSender, aData, aTimestamp);
    };
  // 7.
  tExerciseSet exercises;
  // Includes every exercise kind from excChordId to excMelodyImit inclusive, by ordinal, so the
  // list holds one exercise per kind in that range.
  for (int kind = Ord(tExerciseID::excChordId); kind <= Ord(tExerciseID::excMelodyImit); ++kind)
    exercises.Include(tExerciseID(kind));
  // The course pointer starts empty; a course is loaded only on entering course mode, or on demand
  // through GetExerciseCourse.
  fExercises = std::make_unique<tExerciseList>(exercises);
  fExerciseCourse = nullptr;
  fRecentFiles = std::make_unique<tRecentFiles>();
  // 8. The online synchroniser; it finds the login user through the local users.
  gCloudSync = std::make_unique<tCloudSync>(
      [this](tSender aSender, tLoginUserSyncType aSyncType, bool aSuccess) {
        OnCloudLoginComplete(aSender, aSyncType, aSuccess);
      },
      [this](tSender aSender, bool aOnExit) { DoPerformLogout(aSender, aOnExit); });
  // These lambdas read the globals each time they are called, not when they are installed, so they
  // follow any later replacement or reset of gLocalUsers and gCloudCacheUsers.
  SetCloudSyncLocalUsers([] { return gLocalUsers.get(); });
  SetCloudSyncCacheUsers([] { return gCloudCacheUsers.get(); });
  // 9.
  fConnectivityGoOnlinePending = false;
  fClientId.clear();
  fClientIdCreated = false;
  // 10. The account-information cache, then the online course cache (it answers the
  // assignments' course look-ups).
  gCloudCache = std::make_unique<tCloudCache>();
  gCloudCourseCache = std::make_unique<tCloudCourseCache>();
  // 11.
  SetDiagnosticInfoProvider(gDiagnosticInfo, 1, &tKorKernel::GetDiagnosticInfo);

  // Publishing the kernel comes last, after every member and hook exists, so nothing reaches a
  // partly built kernel through KorKernel or ExcKernel().
  KorKernel = this;
  SetExcKernel(this);
}

tKorKernel::~tKorKernel()
{
  // The hooks into this object go first: nothing may call a half-freed kernel.
  if (ExcKernel() == this)
    SetExcKernel(nullptr);
  // The login-user adapters are removed before any member they could reach is freed.
  RemoveLoginUserAdapters();
  SetDiagnosticInfoProvider(gDiagnosticInfo, 1, {});
  if (gMidi) {
    if (gMidi->Output())
      gMidi->Output()->fOnDeviceOpen = nullptr;
    if (gMidi->Input())
      gMidi->Input()->fOnMidiInEvent = nullptr;
  }
  if (gAudioInput) {
    if (gAudioInput->RhythmDetect)
      gAudioInput->RhythmDetect->fOnClapDetected1 = nullptr;
    gAudioInput->fOnDevicesChanged = nullptr;
  }
  if (gAudioOutput)
    gAudioOutput->fOnDevicesChanged = nullptr;
  if (gMidiPlayer && gMidiPlayer->BufferPlayer())
    gMidiPlayer->BufferPlayer()->fOnPlayerCallback = nullptr;

  const tExceptionContext entry = gExceptionContext;
  auto step = [&entry](const char* aName) {
    // Each step replaces the context with the saved entry text plus its own name, so the names do
    // not pile up. For example, "X" becomes "X: tKorKernel.Destroy: gCloudSync".
    gExceptionContext.Context = entry.Context + QStringLiteral(": tKorKernel.Destroy: ") + QLatin1String(aName);
  };
  // The connectivity monitor is dropped first, before any step text is set, so no connectivity
  // event can arrive during the rest of the teardown.
  fConnectivity.reset();
  step("gCloudCourseCache");
  gCloudCourseCache.reset();
  step("gCloudCache");
  gCloudCache.reset();
  step("gCloudSync");
  // The user-provider lambdas are cleared before the synchroniser is freed, so nothing can still
  // be reached through them once it is gone.
  SetCloudSyncLocalUsers({});
  SetCloudSyncCacheUsers({});
  gCloudSync.reset();
  step("fExercises");
  fExercises.reset();
  step("tStandardCourses");
  // The standard courses are uninitialised after the exercise list, which holds course lessons,
  // has been freed.
  tStandardCourses::UnInitialize();
  step("fRecentFiles");
  fRecentFiles.reset();
  step("fScoreLibrary");
  fScoreLibrary.reset();
  step("gToneLibrary");
  gToneLibrary.reset();
  step("gMessageHandler");
  // The audio input and HTTP code are detached from the handler before it is destroyed.
  SetAudioInputMessageHandler(nullptr);
  SetAsyncHTTPMessageHandler(nullptr);
  gMessageHandler.reset();
  step("inherited");
  // The placeholder course and the locally built course structure are released explicitly, under
  // the "inherited" step text.
  fExerciseCourseAssert.reset();
  fCourseStructure.reset();
  if (KorKernel == this)
    KorKernel = nullptr;
  gExceptionContext.Context = entry.Context;
  gExceptionContext.Prefix = entry.Prefix;
}

bool tKorKernel::InExerciseMode() const
{
  // Index 0 is the home screen, so only a positive index counts as exercise mode. Without an
  // exercise list the answer is false.
  return fExercises && fExercises->SelectedIndex() > 0;
}

void tKorKernel::SetOnCtrlSettingsVisibleChanged(tNotifyEvent aValue)
{
  // The slot is stored and then copied into every exercise's control settings, so an exercise
  // reports changes without passing through the kernel. Kinds for which GetItem returns nullptr
  // are skipped.
  fOnCtrlSettingsVisibleChanged = std::move(aValue);
  if (!fExercises)
    return;
  for (int kind = 0; kind < fExercises->Count(); ++kind)
    if (tExcBase* exercise = fExercises->GetItem(tExerciseID(kind)))
      exercise->ControlSettings().OnCtrlSettingsVisibleChanged = fOnCtrlSettingsVisibleChanged;
}

void tKorKernel::RaiseCtrlSettingsVisibleChanged()
{
  if (!fOnCtrlSettingsVisibleChanged)
    return;
  tExcBase* selected = fExercises ? fExercises->Selected() : nullptr;
  // The sender is the selected exercise's control settings, or nullptr when nothing is selected.
  fOnCtrlSettingsVisibleChanged(selected ? static_cast<tSender>(&selected->ControlSettings()) : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Selection

void tKorKernel::SetMode(int aNewSelEx, bool aLoadLesson, bool aActivateNewExercise)
{
  using enum tExSetupSource;
  // The counter is reset first so that step 10 can tell whether UpdateGUIfromExSetup already ran
  // during this call, for example through ApplySetupFromCourse.
  fUpdateGUIfromExSetup_Count = 0;
  // Selecting the index that is already selected does nothing. The fIsChangingExercise flag is not
  // touched on this path.
  if (!fExercises || fExercises->SelectedIndex() == aNewSelEx)
    return;
  const int prev = fExercises->SelectedIndex();
  // The flag stays set for the whole change and is cleared at the end even when an exception was
  // caught below.
  fIsChangingExercise = true;
  try {
    // 2.-4.
    if (prev > 0)
      AppStateChanged(tAppStateChanged::ascExerciseEnd);
    // The player is cleared whenever something, including the home screen at 0, was selected
    // before.
    if (prev >= 0 && gMidiPlayer)
      gMidiPlayer->ClearAll(true, true);
    // The selection always passes through 0 first, so the old exercise is deselected before the
    // new one is selected.
    fExercises->SetSelectedIndex(0);
    // 5. Going home.
    if (aNewSelEx == 0) {
      // Results are checked and saved only when leaving an exercise, not when going from home to
      // home.
      if (prev > 0)
        CheckSaveResults(true, true);
      fExercises->ResetExercises();
      if (fInCourseMode) {
        fInCourseMode = false;
        ExerciseCourseClear();
        if (tLoginUser* user = LoginUser())
          user->CourseMode().SetExSetupSource(ceCourse);
      }
      // Going home never loads a lesson, whatever the caller asked for.
      aLoadLesson = false;
      if (prev > 0)
        UploadLoginUser(false, QStringLiteral("tKorKernel.SetMode"));
    }
    // 6.-8.
    fExercises->SetSelectedIndex(aNewSelEx);
    RaiseCtrlSettingsVisibleChanged();
    if (iExerciseScreen* screen = ExerciseScreen()) {
      tExcBase* selected = fExercises->Selected();
      // With no exercise selected, both actions are hidden. The undo action gets the same value
      // for visible and enabled.
      screen->SetActionPlayTonicVisible(selected && selected->GetExerciseProperty(tExerciseProperty::epCanPlayTonic));
      const bool undo = selected && selected->GetExerciseProperty(tExerciseProperty::epCanUndo);
      screen->SetActionUndoVisible(undo, undo);
    }
    // 9.
    if (fExercises->SelectedIndex() == 0) {
      if (fVMHomeScreen)
        fVMHomeScreen->RefreshContents(false, false);
    } else if (prev == 0) {
      if (fOnPrepareExerciseScreen)
        fOnPrepareExerciseScreen(this);
      else
        kvWarnInternal(QStringLiteral("tKorKernel.SetMode: OnPrepareExerciseScreen not assigned"));
    }
    // 10. The lesson or the customised setup.
    if (aLoadLesson) {
      // A customised setup is reset and re-applied only when coming from the home screen.
      // Switching between exercises keeps each exercise's current setup.
      if (prev == 0 && ExSetupSource() == ceCustomized) {
        if (!fExercises->Selected())
          kvWarnInternal(QStringLiteral("tKorKernel.SetMode: Exercises.Selected not assigned"));
        else {
          fExercises->Selected()->ResetExercise();
          ApplySelectedExSetupPreset();
        }
      }
      // The flag is set before the course is loaded. A nested SetMode from
      // SetEnabledExercisesFromTutor therefore sees course mode already on and does not load the
      // course a second time.
      if (ExSetupSource() == ceCourse && !fInCourseMode) {
        fInCourseMode = true;
        if (ExerciseCourseLoadSelected()) {
          SetEnabledExercisesFromTutor();
          fExercises->ResetExercises();
        } else {
          // If the course fails to load, course mode is turned back off, so the lesson steps below
          // are skipped and the exercise runs without a course.
          fInCourseMode = false;
          OSShowMessageHint(tOSMessageType::omtAlert, QStringLiteral("tKorKernel.SetMode: Error loading course"),
                            QString());
        }
      }
      if (fInCourseMode && fExercises->Selected()) {
        try {
          // This may be the empty placeholder course when no real course could be loaded.
          tCourse* course = GetExerciseCourse();
          course->SetActiveExerciseID(fExercises->Selected()->ExerciseID());
          if (tLoginUser* user = LoginUser())
            user->CourseMode().SetCurrentExerciseID(course->ActiveExerciseID());
          ApplySetupFromCourse(false);
        } catch (const std::exception& e) {
          OSShowException(tOSMessageType::omtException,
                          QStringLiteral("tKorKernel.SetMode: Error updating exercise with lesson"), e);
        }
        // After a lesson is applied, the exercise waits paused, for instance behind the lesson
        // introduction.
        fExercises->SetSelectedState(tExerciseState::esSelectedPaused);
      }
      // The setup is pushed to the GUI only if nothing did so already in this call. In course mode
      // it is pushed only when the current lesson has a setup. Example: ApplySetupFromCourse with
      // a setup lesson raises the counter to 1, so no second update happens here.
      if (fUpdateGUIfromExSetup_Count == 0 && (!fInCourseMode || (fCurrentLesson && fCurrentLesson->ExerciseSetup())))
        UpdateGUIfromExSetup();
    }
    // 11. The screen.
    if (!fOnShowExerciseScreen)
      kvWarnInternal(QStringLiteral("tKorKernel.SetMode: OnShowExerciseScreen not assigned"));
    else if (fExercises->SelectedIndex() == 0) {
      if (fVMHomeScreen)
        fVMHomeScreen->SetVisible(true);
      fOnShowExerciseScreen(this, tExerciseScreenState::essHide);
    } else if (aLoadLesson && fInCourseMode)
      fOnShowExerciseScreen(this, tExerciseScreenState::essShowWLessonIntro);
    else if (prev == 0 && ExSetupSource() == ceCustomized)
      fOnShowExerciseScreen(this, tExerciseScreenState::essShowWExerciseSetup);
    else {
      // Only this plain show can activate the new exercise. Every other state leaves it as it is.
      fOnShowExerciseScreen(this, tExerciseScreenState::essShow);
      if (aActivateNewExercise && fExercises->Selected())
        fExercises->SetSelectedState(tExerciseState::esSelectedActive);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tKorKernel.SetMode: from %d to %d"), {prev, aNewSelEx}), e);
  }
  // 12. The application state.
  if (aNewSelEx > 0) {
    // The state is reported after the try block, so it is reported even when the change failed
    // part-way. Going home reports nothing here.
    switch (ExSetupSource()) {
      case ceNotSet: AppStateChanged(tAppStateChanged::ascNotSet); break;
      case ceCustomized: AppStateChanged(tAppStateChanged::ascExerciseSetup); break;
      case ceCourse: AppStateChanged(tAppStateChanged::ascExerciseBegin); break;
      default:
        kvWarnInternal(OSFormat(QStringLiteral("tKorKernel.SetMode: unsupported value of ExSetupSource:%s"),
                                {QString::number(Ord(ExSetupSource()))}));
        AppStateChanged(tAppStateChanged::ascNotSet);
    }
  }
  fIsChangingExercise = false;
}

void tKorKernel::UpdateGUIfromExSetup()
{
  // The count rises even when no exercise is selected, and SetMode reads it only as "zero or not".
  ++fUpdateGUIfromExSetup_Count;
  tExcBase* selected = fExercises ? fExercises->Selected() : nullptr;
  if (!selected) {
    kvWarnInternal(QStringLiteral("tKorKernel.UpdateGUIfromExSetup: Exercises.Selected not assigned"));
    return;
  }
  selected->UpdateGUIfromExSetup();
  // Listeners get the selected exercise's control settings, so they refresh their enabled and
  // checked states.
  if (fOnCtrlSettingsEnabledCheckedChanged)
    fOnCtrlSettingsEnabledCheckedChanged(&selected->ControlSettings());
}

// ---------------------------------------------------------------------------------------------
// Course and lesson

const tCourseStructure* tKorKernel::ExerciseCourseStructure()
{
  if (!fExerciseCourse)
    return nullptr;
  // The cache keeps the structure of every course it holds; a course from elsewhere gets one
  // of its own here.
  if (const tCourseStructure* cached = gCourseCache.FindCourseStructure(fExerciseCourse))
    return cached;
  if (!fCourseStructure || fCourseStructureOf != fExerciseCourse) {
    fCourseStructure = tCourseCache::MakeCourseStructure(*fExerciseCourse);
    fCourseStructureOf = fExerciseCourse;
  }
  return fCourseStructure.get();
}

void tKorKernel::ExerciseCourseClear()
{
  // Only the lesson pointer and the exercises' lessons are cleared. The course pointer stays as it
  // was.
  fCurrentLesson = nullptr;
  if (fExercises)
    fExercises->ClearLessons();
}

bool tKorKernel::ExerciseCourseLoad(const QString& aCoursePath, tCourseCategory aCourseCategory)
{
  try {
    ExerciseCourseClear();
    // The cached structure is dropped together with the old course, so the next
    // ExerciseCourseStructure call cannot return the structure of a different course.
    fExerciseCourse = gCourseCache.GetCourseWarnNewer(aCoursePath, aCourseCategory, true);
    fCourseStructure.reset();
    fCourseStructureOf = nullptr;
    // A missing course is reported to the user together with its path, and the result is false.
    if (!fExerciseCourse) {
      OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[5014] + QStringLiteral("\r\n") + aCoursePath, QString());
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    // Any exception is shown and the result is false. By this point the lessons have already been
    // cleared.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tKorKernel.ExerciseCourseLoad"), e);
    return false;
  }
}

bool tKorKernel::ExerciseCourseLoadDefault()
{
  QString path;
  // Only standard course 0 is tried. The checks short-circuit, so no load is attempted without a
  // path.
  if (tStandardCourses::Count() < 1 || !tStandardCourses::GetCoursePathBestMatch(0, path) ||
      !ExerciseCourseLoad(path, tStandardCourses::CourseCategory(0)))
    return false;
  // The user's selected course is changed only after the load has succeeded.
  if (tLoginUser* user = LoginUser())
    user->CourseMode().SetSelectedCourse(tStandardCourses::CourseType(0));
  return true;
}

bool tKorKernel::ExerciseCourseLoadSelected()
{
  bool loaded = false;
  tLoginUser* user = LoginUser();
  const tCourseState* state = user ? user->CourseMode().SelectedCourse() : nullptr;
  // The user's selected course is tried first. The default course is the fallback when there is no
  // selection or its load fails.
  if (state)
    loaded = ExerciseCourseLoad(state->Path(), state->CourseCategory());
  if (!loaded)
    loaded = ExerciseCourseLoadDefault();
  if (loaded && ExerciseCourseIsValid())
    return true;
  // A course that did not load, or that loaded empty, leaves the lessons cleared and returns
  // false.
  ExerciseCourseClear();
  return false;
}

bool tKorKernel::ExerciseCourseIsValid() const
{
  // Valid means loaded and not empty.
  return fExerciseCourse && !fExerciseCourse->IsEmpty();
}

tCourse* tKorKernel::GetExerciseCourse()
{
  if (fExerciseCourse)
    return fExerciseCourse;
  // This lazily tries the user's course, then the default course, before giving up.
  if (ExerciseCourseLoadSelected() && fExerciseCourse)
    return fExerciseCourse;
  kvWarnInternal(QStringLiteral("tKorKernel.GetExerciseCourse: ExerciseCourse not assigned"));
  // Callers always receive a course object. The placeholder is an empty course made once and kept
  // until the destructor, and the warning is repeated on every call that needs it.
  if (!fExerciseCourseAssert)
    fExerciseCourseAssert = std::make_unique<tCourse>();
  return fExerciseCourseAssert.get();
}

void tKorKernel::ApplySetupFromCourse(bool aExampleMode)
{
  // 1. The user's selected lesson of the course for the selected exercise.
  fCurrentLesson = nullptr;
  tCourse* course = GetExerciseCourse();
  tLoginUser* user = LoginUser();
  const tExerciseID selectedKind = fExercises ? fExercises->GetSelectedExID() : tExerciseID::excNone;
  if (!user)
    kvWarnInternal(QStringLiteral("tKorKernel.ApplySetupFromCourse: no login user, no lesson"));
  else if (course == fExerciseCourse) {
    int32_t module = -1;
    int32_t lesson = -1;
    // GetSelectedLesson fills in the module and lesson indices. When it fails they stay at -1 and
    // no lesson is chosen.
    if (user->GetSelectedLesson(ExerciseCourseStructure(), selectedKind, module, lesson)) {
      // A mixed-mode course keeps a single module list under excNone. Other courses keep one list
      // per exercise kind.
      const tExerciseID listKind =
          course->GetOrganizeType() == tOrganizeType::ttOrganizeMixedMode ? tExerciseID::excNone : selectedKind;
      fCurrentLesson = course->GetModuleList(listKind).Items(module)->Items(lesson);
    }
  }
  // 2. The lesson's setup goes into the exercise of its kind.
  const bool hasSetup = fCurrentLesson && fCurrentLesson->ExerciseSetup();
  if (hasSetup && fExercises) {
    const tExerciseID lessonKind = fCurrentLesson->GetExerciseID();
    // The lesson's own exercise kind is selected first. The call passes aLoadLesson false, so
    // SetMode does not call back into this method.
    if (lessonKind != fExercises->GetSelectedExID())
      SetMode(Ord(lessonKind), false, false);
    if (tExcBase* exercise = fExercises->GetItem(lessonKind)) {
      exercise->SetExampleMode(aExampleMode);
      exercise->SetLesson(fCurrentLesson);
    }
    // Example mode attaches the lesson but leaves the GUI as it is.
    if (!aExampleMode)
      UpdateGUIfromExSetup();
  }
  // 3. Without a lesson the screen keeps what it shows; an instruction lesson hides the main
  // layout.
  if (iExerciseScreen* screen = ExerciseScreen())
    screen->SetLayoutMainVisible(hasSetup || !fCurrentLesson);
  // 4.
  if (fOnLessonChanged)
    fOnLessonChanged(this, fCurrentLesson);
}

void tKorKernel::ApplySelectedExSetupPreset()
{
  tLoginUser* user = LoginUser();
  tCustomExSetupPresets* presets = user ? user->CustomExPresets() : nullptr;
  kvAssert(presets,
           QStringLiteral("tKorKernel.ApplySelectedExSetupPreset: gLocalUsers.Loginuser.CustomExPresets not assigned"));
  tExcBase* selected = fExercises ? fExercises->Selected() : nullptr;
  if (!selected)
    return;
  // The preset selected for this exercise kind becomes the exercise's custom setup.
  presets->SetActiveExerciseID(selected->ExerciseID());
  selected->SetCustomExSetup(presets->GetSelectedExSetup(selected->ExerciseID()));
  UpdateGUIfromExSetup();
  if (iExerciseScreen* screen = ExerciseScreen())
    screen->SetLayoutMainVisible(true);
  // Listeners hear nullptr, because a customised setup belongs to no lesson.
  if (fOnLessonChanged)
    fOnLessonChanged(this, nullptr);
}

bool tKorKernel::SetEnabledExercisesFromTutor()
{
  // True means the selection was left as it is. Only a course organised by exercise whose list for
  // the selected kind is empty switches the exercise.
  if (!fExercises || !fExerciseCourse || fExerciseCourse->GetOrganizeType() != tOrganizeType::ttOrganizeByExercise)
    return true;
  const tExerciseID selected = fExercises->GetSelectedExID();
  if (!fExerciseCourse->GetModuleList(selected).IsEmpty())
    return true;
  // When no kind has modules, first stays 0 and SetMode(0, ...) goes home. Example: if only the
  // third kind has modules, that kind is selected and activated.
  int first = 0;
  for (int kind = Ord(tExerciseID::excChordId); kind <= Ord(tExerciseID::excMelodyImit); ++kind)
    if (!fExerciseCourse->GetModuleList(tExerciseID(kind)).IsEmpty()) {
      first = kind;
      break;
    }
  SetMode(first, false, true);
  // False tells the caller that the exercise selection was changed.
  return false;
}

// ---------------------------------------------------------------------------------------------
// Tempo and lesson end

void tKorKernel::ChangeTempo(int aTempo, int aCallingComponent)
{
  // Zero or negative tempi are ignored completely.
  if (aTempo <= 0)
    return;
  tExcBase* selected = fExercises ? fExercises->Selected() : nullptr;
  // A quarter-note beat is used unless the selected exercise has a voice list whose time signature
  // gives its own beat.
  tNoteValue beat = tNoteValue::nvQuarter;
  if (selected) {
    // A positive aCallingComponent sets the exercise's tempo when its setup controls tempo, and
    // the metronome speed otherwise. Zero or a negative value forwards the tempo to the
    // control-settings slot instead.
    if (aCallingComponent > 0) {
      if (selected->ExerciseSetup() && selected->ExerciseSetup()->TempoControl() != tExSetupTempoControl::tclNoTempo)
        selected->SetTempo(aTempo);
      else
        ExcLoginUser().Settings().D.MetronomeSpeed = int16_t(aTempo);
    } else if (fOnCtrlSettingIntegerAction)
      fOnCtrlSettingIntegerAction(tControlledSetting::lsTempo, aTempo);
    if (selected->VoiceList())
      beat = selected->VoiceList()->TimeSignature().GetTempoBaseBeat();
  }
  // The player gets the tempo even when no exercise is selected.
  if (gMidiPlayer)
    gMidiPlayer->SetTempo(aTempo, beat);
}

void tKorKernel::LessonFinished()
{
  // The player is cleared on every call, even when the lesson turns out not to be finished.
  if (gMidiPlayer)
    gMidiPlayer->ClearAll(true, true);
  tExcBase* selected = fExercises ? fExercises->Selected() : nullptr;
  // The rest runs only once the last question has been answered.
  if (!selected || !selected->Stats().IsLastQuestionAnswered())
    return;
  AppStateChanged(tAppStateChanged::ascExerciseFinish);
  // Order matters: the exercise is paused, the results are saved, and the statistics are shown
  // before ResetExercise clears them.
  fExercises->SetSelectedState(tExerciseState::esSelectedPaused);
  CheckSaveResults(true, true);
  kvAssert(bool(fOnShowLessonFinish), QStringLiteral("tKorKernel.LessonFinished: OnShowLessonFinish not assigned"));
  fOnShowLessonFinish(this, &selected->Stats());
  selected->ResetExercise();
}

void tKorKernel::OnCtrlSettingTempForceValue(tControlledSetting aControlSetting, bool aForce, bool aValue)
{
  // The call is forwarded unchanged to the slot; an empty slot is skipped.
  if (fOnCtrlSettingTempForceValue)
    fOnCtrlSettingTempForceValue(aControlSetting, aForce, aValue);
}
