#pragma once
// The exercise list: one exercise object per kind for the whole life of the kernel, the selected
// one and its state, the four shared timers, the two timers that belong to no single exercise
// (user activity, automatic new question) and the exercise screen's control-button actions.
//
// Every kind is made through one table (uExcList_Kinds.cpp); a list can be given another maker
// (tests).

#include "exercises/uExcBase.h"

#include <functional>
#include <memory>
#include <vector>

class QAction;

// Makes the exercise of one kind; nullptr for a kind without a class.
using tExerciseFactory = std::function<std::unique_ptr<tExcBase>(tExerciseID aExerciseID)>;
// The program's table of kinds (uExcList_Kinds.cpp).
std::unique_ptr<tExcBase> CreateExerciseOfKind(tExerciseID aExerciseID);

using tExerciseStateEvent = std::function<void(void* aSender, tExcBase* aChangedExercise)>;
using tOnExcGuiPropertyChanged = tExcGuiPropertyChangedEvent;

class tExerciseList
{
public:
  static constexpr int cCapacity = 15;

  explicit tExerciseList(tExerciseSet aExerciseSet, tExerciseFactory aFactory = CreateExerciseOfKind);
  virtual ~tExerciseList();
  tExerciseList(const tExerciseList&) = delete;
  tExerciseList& operator=(const tExerciseList&) = delete;

  int Count() const { return int(fItems.size()); }
  // The entry of that kind (possibly empty); an index beyond the list is a range error.
  tExcBase* GetItem(tExerciseID aIndex) const;
  tExcBase* Items(tExerciseID aIndex) const { return GetItem(aIndex); }

  tExcBase* Selected() const { return fSelectedExercise; }
  int SelectedIndex() const { return fSelectedIndex; }
  // -1 (none) or 0..14; anything else fails an assertion (raises).
  void SetSelectedIndex(int aValue);
  void SetSelectedPaused(bool aNewPausedState);
  tExerciseState GetSelectedState() const;
  tExerciseState SelectedState() const { return GetSelectedState(); }
  void SetSelectedState(tExerciseState aValue);
  tExerciseID GetSelectedExID() const;
  tExerciseID SelectedExID() const { return GetSelectedExID(); }
  tExerciseSharedRessources* ExSharedRes() const { return fExSharedRes.get(); }

  virtual void ResetExercises();
  void ClearLessons();

  // The exercise screen's actions; a control-button action's data is the button index (0-3 for
  // F5-F8, 4 for stop).
  void Action_CtrlBtnExecute(QAction* aSender);
  void Action_PlayTonicExecute(QAction* aSender);
  void Action_UndoExecute(QAction* aSender);
  void OnAutoNewQuestionTimer(tExcTimer* aSender);
  void OnUserActivityTimer(tExcTimer* aSender);

  const tExerciseStateEvent& OnExerciseStateChanged() const { return fOnExerciseStateChanged; }
  void SetOnExerciseStateChanged(tExerciseStateEvent aValue) { fOnExerciseStateChanged = std::move(aValue); }
  const tOnExcGuiPropertyChanged& OnExcGuiPropertyChanged() const { return fOnExcGuiPropertyChanged; }
  void SetOnExcGuiPropertyChanged(tOnExcGuiPropertyChanged aValue) { fOnExcGuiPropertyChanged = std::move(aValue); }
  bool CtrlBtnInProgress() const { return fCtrlBtnInProgress; }

private:
  void CreateExercises(tExerciseSet aExerciseSet, const tExerciseFactory& aFactory);

  std::vector<std::unique_ptr<tExcBase>> fItems;
  tExcBase* fSelectedExercise = nullptr;
  int32_t fSelectedIndex = -1;
  tExerciseStateEvent fOnExerciseStateChanged;
  tOnExcGuiPropertyChanged fOnExcGuiPropertyChanged;
  std::unique_ptr<tExerciseSharedRessources> fExSharedRes;
  bool fCtrlBtnInProgress = false;
};
