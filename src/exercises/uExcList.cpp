// The exercise list: selection, the state of the selected exercise, the shared timers and the
// control-button actions.

#include "exercises/uExcList.h"

#include "controls/uCtrlBtnHost.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"

#include <QAction>

#include <stdexcept>

namespace {

// The action guard: set while one control-button action runs, cleared on every way out.
class tInProgress
{
public:
  // The guard holds a reference to the flag, so it must not outlive the flag's owner. Copying is
  // deleted so that only one destructor clears the flag.
  explicit tInProgress(bool& aFlag) : fFlag(aFlag) { fFlag = true; }
  ~tInProgress() { fFlag = false; }
  tInProgress(const tInProgress&) = delete;
  tInProgress& operator=(const tInProgress&) = delete;

private:
  bool& fFlag;
};

// OnUserActivityTimer adds the timer's interval to Tag on every tick and stops the exercise's time
// once the sum reaches this many milliseconds. For example, a 1000 ms interval reaches 60000 on
// the 60th tick.
constexpr int64_t cUserActivityLimitMs = 60000;

}  // namespace

tExerciseList::tExerciseList(tExerciseSet aExerciseSet, tExerciseFactory aFactory)
{
  // CreateExercises pushes exactly cCapacity entries, so Count() is 15 from here on, even when
  // most slots stay empty.
  fItems.reserve(cCapacity);
  CreateExercises(aExerciseSet, aFactory);
  // The timer callbacks capture this. The list owns the timers through fExSharedRes and releases
  // them in its destructor, so a callback cannot run on a destroyed list.
  fExSharedRes = std::make_unique<tExerciseSharedRessources>();
  fExSharedRes->UserActivityTimer->SetOnTimer([this](tExcTimer* aSender) { OnUserActivityTimer(aSender); });
  fExSharedRes->AutoNewQuestionTimer->SetOnTimer([this](tExcTimer* aSender) { OnAutoNewQuestionTimer(aSender); });
  // Nothing is selected yet, and no exercise holds the shared resources until SetSelectedIndex
  // gives them out.
  fSelectedIndex = -1;
}

tExerciseList::~tExerciseList()
{
  // The exercises hold the shared resources: they let go of them before the resources go.
  fSelectedExercise = nullptr;
  for (auto& exercise : fItems)
    if (exercise)
      exercise->SetSharedRessources(nullptr);
  // The resources go before the items, only after every exercise has dropped its pointer to them.
  fExSharedRes.reset();
  fItems.clear();
}

void tExerciseList::CreateExercises(tExerciseSet aExerciseSet, const tExerciseFactory& aFactory)
{
  // Slot 0 always stays empty because of the i > 0 test. An empty factory leaves every slot empty,
  // and so does a kind left out of the set or without a maker.
  for (int i = 0; i < cCapacity; ++i) {
    const auto id = tExerciseID(i);
    std::unique_ptr<tExcBase> exercise;
    if (i > 0 && aExerciseSet.Contains(id) && aFactory)
      exercise = aFactory(id);
    fItems.push_back(std::move(exercise));
  }
}

tExcBase* tExerciseList::GetItem(tExerciseID aIndex) const
{
  // The entry returned may be nullptr for a kind that has no exercise.
  if (Ord(aIndex) >= Count())
    throw std::out_of_range("tExerciseList.GetItem: index out of range");
  return fItems[size_t(Ord(aIndex))].get();
}

void tExerciseList::SetSelectedIndex(int aValue)
{
  kvAssert(aValue >= -1 && aValue < cCapacity, QStringLiteral("SelectedIndex out of range"));
  // Selecting the current index again is a no-op, so it neither pauses the exercise nor fires
  // state events.
  if (aValue == fSelectedIndex)
    return;
  // An active exercise is first paused and then unselected. Each step fires
  // fOnExerciseStateChanged, because each one changes the state. The old exercise then loses the
  // shared timers and the GUI callback.
  if (fSelectedExercise) {
    if (fSelectedExercise->ExerciseState() == tExerciseState::esSelectedActive)
      SetSelectedState(tExerciseState::esSelectedPaused);
    SetSelectedState(tExerciseState::esNotSelected);
    fSelectedExercise->SetSharedRessources(nullptr);
    fSelectedExercise->GUIState().SetOnPropertyChanged(nullptr);
  }
  fSelectedIndex = aValue;
  // An index in range whose slot is empty, such as 0, leaves fSelectedIndex at that value while
  // Selected() returns nullptr.
  fSelectedExercise = aValue >= 0 && aValue < Count() ? fItems[size_t(aValue)].get() : nullptr;
  if (fSelectedExercise) {
    fSelectedExercise->SetSharedRessources(fExSharedRes.get());
    fSelectedExercise->GUIState().SetOnPropertyChanged(fOnExcGuiPropertyChanged);
    // A newly selected exercise always starts paused. It becomes active only through
    // SetSelectedPaused(false).
    SetSelectedState(tExerciseState::esSelectedPaused);
  }
}

void tExerciseList::SetSelectedPaused(bool aNewPausedState)
{
  // With no selection this returns quietly, unlike SetSelectedState, which warns.
  if (!fSelectedExercise)
    return;
  SetSelectedState(aNewPausedState ? tExerciseState::esSelectedPaused : tExerciseState::esSelectedActive);
}

tExerciseState tExerciseList::GetSelectedState() const
{
  return fSelectedExercise ? fSelectedExercise->ExerciseState() : tExerciseState::esNotSelected;
}

void tExerciseList::SetSelectedState(tExerciseState aValue)
{
  if (!fSelectedExercise) {
    kvWarnInternal(QStringLiteral("tExerciseList.SetSelectedState: Selected not assigned"));
    return;
  }
  tExcBase* exercise = fSelectedExercise;
  const tExerciseState old = exercise->ExerciseState();
  exercise->SetExerciseState(aValue);
  // The exercise's state is always set, but listeners hear only of a real change. Setting the same
  // state twice notifies once.
  if (aValue != old && fOnExerciseStateChanged)
    fOnExerciseStateChanged(this, exercise);
}

tExerciseID tExerciseList::GetSelectedExID() const
{
  return fSelectedExercise ? fSelectedExercise->ExerciseID() : tExerciseID::excNone;
}

void tExerciseList::ResetExercises()
{
  // The loop starts at 1 because slot 0 is never filled, and it skips empty slots.
  for (int i = 1; i < Count(); ++i)
    if (tExcBase* exercise = fItems[size_t(i)].get())
      exercise->ResetExercise();
}

void tExerciseList::ClearLessons()
{
  for (int i = 1; i < Count(); ++i)
    if (tExcBase* exercise = fItems[size_t(i)].get()) {
      exercise->SetExampleMode(false);
      exercise->SetLesson(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Actions

void tExerciseList::Action_CtrlBtnExecute(QAction* aSender)
{
  // The index stays -1 until the tag is read, so an exception thrown before then is reported with
  // index -1.
  int index = -1;
  try {
    if (!fSelectedExercise) {
      kvWarnInternal(QStringLiteral("tExerciseList.Action_CtrlBtnExecute: No Active exercise"));
      return;
    }
    // While an action is running, any further control-button action is dropped instead of queued.
    if (!aSender || fCtrlBtnInProgress)
      return;
    tInProgress guard(fCtrlBtnInProgress);
    tExcBase* exercise = fSelectedExercise;
    index = ActionTag(aSender);
    // On a paused exercise only a hint is shown. No button function runs and no user activity is
    // reported.
    if (exercise->ExerciseState() != tExerciseState::esSelectedActive) {
      OSShowMessageHint(tOSMessageType::omtGeneral,
                        OSFormat(QStringLiteral("%s is paused"), {gProgStr.ExerciseTitle(exercise->ExerciseID())}),
                        QString());
      return;
    }
    // Button 0 ends the lesson once its last question is answered and asks a new question
    // otherwise. Button 4 stops as a user stop that is not the end of playback. Other tags do
    // nothing but still count as activity below.
    switch (index) {
      case 0:
        if (exercise->Stats().IsLastQuestionAnswered()) {
          if (iExcKernel* kernel = ExcKernel())
            kernel->LessonFinished();
        } else {
          exercise->NewQuestion();
        }
        break;
      case 1: exercise->RepeatQuestion(); break;
      case 2: exercise->Button2Function(); break;
      case 3: exercise->Button3Function(); break;
      case 4: exercise->StopQuestion(true, false); break;
      default: break;
    }
    exercise->UserShowedActivity();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tExerciseList.Action_CtrlBtnExecute: lButtonIndex:%d"), {index}), e);
  }
}

void tExerciseList::Action_PlayTonicExecute(QAction* /*aSender*/)
{
  // The tonic plays only for an exercise that declares epCanPlayTonic and is active.
  if (fSelectedExercise && fSelectedExercise->GetExerciseProperty(tExerciseProperty::epCanPlayTonic) &&
      fSelectedExercise->ExerciseState() == tExerciseState::esSelectedActive)
    fSelectedExercise->DoPlayTonic();
}

void tExerciseList::Action_UndoExecute(QAction* /*aSender*/)
{
  // Undo also needs an instrument manager, because the manager performs the undo.
  if (fSelectedExercise && fSelectedExercise->GetExerciseProperty(tExerciseProperty::epCanUndo) &&
      fSelectedExercise->ExerciseState() == tExerciseState::esSelectedActive && fSelectedExercise->InstrumentManager())
    fSelectedExercise->InstrumentManager()->DoUndo();
}

// ---------------------------------------------------------------------------------------------
// Timers

void tExerciseList::OnAutoNewQuestionTimer(tExcTimer* aSender)
{
  try {
    // The timer is switched off first, so it fires once. Re-enabling it is left to the exercise's
    // code.
    kvAssert(aSender == fExSharedRes->AutoNewQuestionTimer.get(),
             QStringLiteral("aSender<>fExSharedRes.AutoNewQuestionTimer"));
    aSender->SetEnabled(false);
    if (!fSelectedExercise)
      return;
    // This is the same end-of-lesson test as control button 0: after the last answered question
    // the lesson finishes instead of asking again.
    if (fSelectedExercise->Stats().IsLastQuestionAnswered()) {
      if (iExcKernel* kernel = ExcKernel())
        kernel->LessonFinished();
    } else {
      fSelectedExercise->AutoNewQuestionTimerTimer(aSender);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExerciseList.OnAutoNewQuestionTimer"), e);
  }
}

void tExerciseList::OnUserActivityTimer(tExcTimer* aSender)
{
  if (!aSender)
    return;
  // Tag holds the milliseconds counted so far. With a 5000 ms interval the 12th tick reaches 60000
  // and the exercise's time is stopped. Without a selection the timer is just switched off.
  aSender->Tag += aSender->Interval();
  if (aSender->Tag < cUserActivityLimitMs)
    return;
  if (fSelectedExercise)
    fSelectedExercise->TimeStop();
  else
    aSender->SetEnabled(false);
}
