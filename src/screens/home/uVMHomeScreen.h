#pragma once
// The home screen's view model: the three-step choice of what to practise (a training mode, then
// an activity and/or a lesson, then Begin) and the small pieces of state the home screen shows
// around it (pass states of modules and lessons, course icons, the online login status, the
// live-information text).
//
//   - tTrainingModeList / tTrainingModeItem (uVMHomeScreen_List.cpp): the training modes, one
//     entry per course of the login user's course mode that is shown, and the customised
//     exercises; rebuilt on every RefreshContents.
//   - tVMHomeScreen (uVMHomeScreen_Model.cpp): the selection, kept in the login user's course
//     mode, announced to the home-screen frame through seven events; Begin goes to the kernel's
//     SetMode. It is the kernel's iVMHomeScreen (the frame hands it over with SetVMHomeScreen).
//   - progress and status (uVMHomeScreen_Status.cpp): pass states from the organised results of
//     the results view model, course icons, the login status and the live-information request.
//
// Main thread only.

#include "controls/uVectorSymbols.h"
#include "courses/uCourse.h"
#include "courses/uCourseAssets.h"
#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "kernel/uKorKernel.h"
#include "online/uCheckForInfo.h"
#include "users/uCourseMode.h"
#include "users/uResultsTree.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Training modes

// The extra function shown with an entry.
enum class tTrainingModeAttachedType : uint8_t {
  atNone,
  atLoadCustomized,
  atClearCourse,
  atNextAssignment,
  atNewAssignments
};
KV_ENUM_LAST(tTrainingModeAttachedType, atNewAssignments)

// The steps of the home screen's choice; an entry offers lsActivity and/or lsLesson.
enum class tLessonSelectionStep : uint8_t { lsTrainingMode, lsActivity, lsLesson };
KV_ENUM_LAST(tLessonSelectionStep, lsLesson)
using tLessonSelectionSteps = tSet<tLessonSelectionStep>;

class tTrainingModeItem
{
public:
  // A course entry is enabled only with a header and a valid course state; the customised entry
  // always.
  tTrainingModeItem(tExSetupSource aExSetupSource, int aCourseModeIndex, tCourseType aCourseType,
                    tCourseHeader* aCourseHeader, bool aIsValid);

  // "Custom", or the course type's name (with aExtended, " disabled" for a disabled entry and
  // " Attach:<n>" with the attached function).
  QString GetDebugTypeStr(bool aExtended) const;
  // Only a course of its own (not personal, user or class assigned) with a header offers texts.
  bool HasAssetText(tCourseAssetStrIndex aAssetText) const;

  const QString& Title() const { return fTitle; }
  void SetTitle(const QString& aValue) { fTitle = aValue; }
  const QString& TitleSub() const { return fTitleSub; }
  void SetTitleSub(const QString& aValue) { fTitleSub = aValue; }
  bool Enabled() const { return fEnabled; }
  tExSetupSource ExSetupSource() const { return fExSetupSource; }
  tCourseType CourseType() const { return fCourseType; }
  // Owned by the course cache; nullptr for the customised entry and for a course that did not load.
  tCourseHeader* CourseHeader() const { return fCourseHeader; }
  int CourseModeIndex() const { return fCourseModeIndex; }

  QString Description() const;
  tLessonSelectionSteps LessonOrganizing() const;
  tExerciseSet EnabledExercises() const;
  tCourseCategory CourseCategory() const;
  bool IsStandardCourse() const;
  // The whole course (owned by the course cache), fetched on first use; nullptr for an entry
  // without a lesson step or a course that cannot be had. Raises for the customised entry.
  tCourse* FullCourse();

  tTrainingModeAttachedType AttachedFunctionType = tTrainingModeAttachedType::atNone;

private:
  tCourseHeader* fCourseHeader;
  tCourse* fFullCourse = nullptr;
  bool fFullCourseFetched = false;
  bool fEnabled;
  tExSetupSource fExSetupSource;
  tCourseType fCourseType;
  int fCourseModeIndex;
  QString fTitle;
  QString fTitleSub;
};

class tTrainingModeList
{
public:
  tTrainingModeList() = default;
  tTrainingModeList(const tTrainingModeList&) = delete;
  tTrainingModeList& operator=(const tTrainingModeList&) = delete;

  int Count() const { return int(fItems.size()); }
  tTrainingModeItem* Items(int aIndex) const { return fItems.at(size_t(aIndex)).get(); }

  // Rebuilds the list from a course mode; a plain refresh of the same course mode keeps the
  // entries of the standard courses.
  void UpdateFromUserMode(tCourseMode* aCourseMode, bool aFullUpdate);
  void SelectFromCourseMode(int aCourseModeIndex);

  int SelectedIndex() const { return fSelectedIndex; }
  // Also clears the resume flag.
  void SetSelectedIndex(int aValue);
  // Selects and sets the resume flag.
  void SetSelectedActivityInitial(int aValue);
  // nullptr (with an internal warning) when nothing is selected.
  tTrainingModeItem* SelectedItem() const;
  // The exercise Begin starts.
  tExerciseID GetSelectedExerciseID();
  bool ResumeSelectedActivity() const;

private:
  void Append(std::unique_ptr<tTrainingModeItem> aItem) { fItems.push_back(std::move(aItem)); }

  std::vector<std::unique_ptr<tTrainingModeItem>> fItems;
  tCourseMode* fLastUpdatedUserMode = nullptr;  // not owned
  int fSelectedIndex = -1;
  bool fResumeSelectedActivity = false;
};

// ---------------------------------------------------------------------------------------------
// Activity sections

inline constexpr int cMaxActivitiesInSection = 4;

struct tActivitySection
{
  tExerciseGroup GroupID = tExerciseGroup::egIntervals;
  int ActivityCount = 0;
  std::array<tExerciseID, cMaxActivitiesInSection> Activities{};

  void ResetToGroup(tExerciseGroup aGroupID);
  // Raises the assertion when the section is full.
  void AddActivity(tExerciseID aExerciseID);
  QString GroupTitle() const;
};

// ---------------------------------------------------------------------------------------------
// The view model

using tOnUpdateModelist = std::function<void(tSender aSender, tTrainingModeList& aTrainingModeList)>;
using tOnUpdateExerciselist =
    std::function<void(tSender aSender, tExerciseSet aEnabledExercises, tExerciseID aSelectedExercise)>;
using tOnUpdateLessonList =
    std::function<void(tSender aSender, int aSelectedModule, int aSelectedLesson, tCourseLesson* aLesson)>;
using tOnModeChanged = std::function<void(tSender aSender, bool aHasActivityList, bool aHasLessonList)>;
using tOnSelectedExercise = std::function<void(tSender aSender, tExerciseID aSelectedExercise)>;
using tOnBooleanEvent = std::function<void(tSender aSender, bool aBoolean)>;

class tVMHomeScreen final : public iVMHomeScreen
{
public:
  // aBeginButton: the frame's Begin button (not owned; may be nullptr).
  explicit tVMHomeScreen(QWidget* aBeginButton);
  // Takes itself out of the kernel when it is still installed there.
  ~tVMHomeScreen() override;
  tVMHomeScreen(const tVMHomeScreen&) = delete;
  tVMHomeScreen& operator=(const tVMHomeScreen&) = delete;

  // ---- The choice (uVMHomeScreen_Model.cpp) ----
  void RefreshContents(bool aFullUpdate, bool aCheckResumeSelectedActivity) override;
  void SetVisible(bool aVisible) override;
  bool GetResumeSelectedActivity() const override { return fTrainingModeList.ResumeSelectedActivity(); }

  void SetModeClicked(int aTrainingModeIndex);
  // Raises what it meets (no handler of its own).
  void SetExerciseClicked(tExerciseID aExerciseID);
  void SetLessonClicked(int aModuleID, int aLessonID, bool aUserClick);
  void UpdateSelectedLesson();
  tExerciseID GetSelectedExercise();
  // A copy; an index outside the sections gives section 0 (an empty section when there is none).
  tActivitySection GetActivitySection(int aSectionIndex) const;
  int ActivitySectionCount() const { return int(fActivitySections.size()); }
  void GetSelectedActivity(int& aSectionIndex, int& aActivityIndex);
  void ResetSelectedActivity();
  void CourseClearedClicked(tTrainingModeItem* aTrainingModeItem);
  void DoBeginClick(tSender aSender);

  tTrainingModeList& TrainingMode() { return fTrainingModeList; }

  // ---- Progress and status (uVMHomeScreen_Status.cpp) ----
  void CreateResults();
  void UpdateResults();
  // The module node (aLessonResults nullptr) or the lesson node of a course; aNodeID is a packed
  // result position (tEncodedIDsHelper).
  bool GetResults(int64_t aItemID, int aNodeID, tResultSumList*& aModuleResults, tResultList*& aLessonResults);
  tPassState GetPassState(uint64_t aCourseID, const tCourseModule* aModule, int aModuleIndex, int aLessonIndex,
                          int& aScorePercent, int& aCompletedPercent);
  static tVectorSymbolID GetPassStateSymbol(tPassState aPassState);
  // ARGB.
  static uint32_t GetPassStateDetailsColor(tPassState aPassState);
  static QString GetPassStateDetails(bool aLesson, tPassState aPassState, int aScorePercent, int aCompletedPercent);
  void AssignCourseImageToBitmap(tTrainingModeItem* aTrainingModeItem, QImage* aBitmap);
  QString GetCloudLoginStatus();
  // Belongs to the asset container; the caller copies it.
  const QImage& GetCloudLoginBitmap();
  // Starts the live-information request; the text reaches aCallbackOnSuccess (at once from the
  // day's cache, else after the download; never when the download fails).
  void RequestInfoText(tStringNotifyEvent aCallbackOnSuccess, tLiveInfo::tBehavior aBehavior);
  // What the request asks with: the behaviour (the school account's two probe users ask for the
  // test texts instead of the normal behaviour) and the kind of user.
  static tLiveInfo::tBehavior GetInfoBehavior(tLiveInfo::tBehavior aBehavior);
  static tLiveInfoUserKind GetInfoUserKind();

  // ---- Events (fired only when assigned) ----
  tOnUpdateModelist OnUpdateModeList;
  tOnUpdateExerciselist OnUpdateExerciselist;
  tOnUpdateLessonList OnUpdateLessonList;
  tOnModeChanged OnSelectedModeChanged;
  tOnSelectedExercise OnSelectedActivityChanged;
  tOnUpdateLessonList OnSelectedModuleChanged;
  tOnBooleanEvent OnSetVisible;

private:
  void UpdateActivitySections(tExerciseSet aEnabled);
  void SetBeginEnabled(bool aEnabled);
  // The lesson aLesson of module aModule in the course's module list of aExerciseID; the
  // indexes are checked (std::out_of_range).
  static tCourseLesson* LessonOf(tCourse& aCourse, tExerciseID aExerciseID, int aModule, int aLesson);
  void FireLesson(int aModule, int aLesson, tCourseLesson* aCourseLesson, bool aModuleChanged);

  tTrainingModeList fTrainingModeList;
  std::vector<tActivitySection> fActivitySections;
  QPointer<QWidget> fBeginButton;
};

// The login user's course mode; nullptr without a login user.
tCourseMode* LoginUserCourseMode();
