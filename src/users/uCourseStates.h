#pragma once
// Where a user stands in each course he can train in: a standard course, the course file he
// opened himself, the course a teacher assigned to him or to one of his classes. One state per
// course; the list holds them all, sorted, with the selected course. An assigned state keeps its
// lesson selection in its assignment (gAssignments), not in itself.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "foundation/uOSCommon_Text.h"
#include "users/uAssignments.h"
#include "users/uCourseSelected.h"
#include "users/uCourseServices.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

enum class tCourseStateType : uint8_t {
  cstNotSet,
  cstStandard,
  cstAssigned,
  cstPersonalAssigned,
  cstClassAssigned,
  cstUserAssigned
};
KV_ENUM_LAST(tCourseStateType, cstUserAssigned)

enum class tCourseStateStatus : uint8_t { cssNone, cssIsNew };
KV_ENUM_LAST(tCourseStateStatus, cssIsNew)

class tCourseState
{
public:
  explicit tCourseState(tCourseType aCourseType);
  virtual ~tCourseState() = default;
  tCourseState(const tCourseState&) = delete;
  tCourseState& operator=(const tCourseState&) = delete;

  // The state of the right class for a course type; nullptr (after a warning) for a type that is
  // neither assigned nor standard.
  static std::unique_ptr<tCourseState> CreateType(tCourseType aCourseType);
  static std::unique_ptr<tCourseState> CreateType(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID);

  // ---- Virtual operations ----
  virtual QString GetCoursePath() const = 0;
  virtual uint64_t GetWorkbookID() const = 0;
  virtual void SetWorkbookID(uint64_t aValue) = 0;
  virtual bool GetIsValid() const { return true; }
  virtual tTriStateBoolean GetIsVisible() const { return tTriStateBoolean::tsbTrue; }
  virtual void SetIsVisible(tTriStateBoolean aValue);
  virtual tModuleNLesson GetSelectedLesson() const;
  virtual void SetSelectedLesson(tExerciseStateType aType, tModuleNLesson aValue);
  virtual tExerciseID GetExerciseID() const;
  virtual void SetExerciseID(tExerciseID aValue);
  virtual QString GetStateStr() const;
  virtual void SetStateStr(const QString& aValue);
  virtual tCourseSelected& GetCourseSelected() const;
  virtual void Assign(const tCourseState& aCourseState);
  virtual void Clear();
  virtual bool IsSameCourseState(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID) const;
  // The module and lesson of an exercise, corrected to the loaded course (see the .cpp).
  virtual void GetModuleAndLesson(tExerciseID aExerciseID, int32_t& aModule, int32_t& aLesson) const;

  // ---- Properties ----
  tCourseType CourseType() const { return fCourseType; }
  tCourseStateType CourseStateType() const { return fCourseStateType; }
  void SetCourseStateType(tCourseStateType aValue) { fCourseStateType = aValue; }
  tCourseStateStatus StateStatus() const { return fStateStatus; }
  void SetStateStatus(tCourseStateStatus aValue) { fStateStatus = aValue; }
  bool HasBeenSetFromXML() const { return fHasBeenSetFromXML; }
  QString Path() const { return GetCoursePath(); }
  uint64_t WorkbookID() const { return GetWorkbookID(); }
  bool IsValid() const { return GetIsValid(); }
  tTriStateBoolean Visible() const { return GetIsVisible(); }
  void SetVisible(tTriStateBoolean aValue) { SetIsVisible(aValue); }
  tModuleNLesson SelectedLesson() const { return GetSelectedLesson(); }
  // The selection's SelectedLesson property: both state types, IsValid true.
  void SetSelectedLesson(tModuleNLesson aValue);
  QString AsXmlState() const { return GetStateStr(); }
  void SetAsXmlState(const QString& aValue) { SetStateStr(aValue); }
  tCourseSelected& CourseSelected() const { return GetCourseSelected(); }
  // fCourseID when set, else the workbook ID.
  uint64_t CourseID() const;
  void SetCourseID(uint64_t aValue) { fCourseID = aValue; }
  tCourseCategory CourseCategory() const { return CourseTypeToCategory(fCourseType); }
  bool IsStandardCourse() const { return IsStandardCourseCategory(CourseCategory()); }

  // The loaded course of Path (owned by the course cache); nullptr when none.
  const tCourseStructure* FullCourse() const;
  QString Title() const;
  // Title, with the course's language appended when it is not the loaded UI language.
  QString TitleWithLanguage() const;
  // The saved selection: as a state string, or as "module.lesson".
  QString GetCourseStateSaveState(bool aAsXmlState) const;
  tModuleNLesson GetModuleAndLesson(tExerciseID aExerciseID) const;
  void GetModuleAndLesson(tExerciseStateType aType, int32_t& aModule, int32_t& aLesson) const;
  void SetModuleAndLesson(tExerciseStateType aType, int32_t aModule, int32_t aLesson, bool aForceToEXnone);

protected:
  tCourseType fCourseType;
  tCourseStateType fCourseStateType = tCourseStateType::cstNotSet;
  tCourseStateStatus fStateStatus = tCourseStateStatus::cssNone;
  uint64_t fCourseID = 0;
  bool fHasBeenSetFromXML = false;
  std::unique_ptr<tCourseSelected> fCourseSelected;
};

class tCourseStateStandard : public tCourseState
{
public:
  explicit tCourseStateStandard(tCourseType aCourseType);
  QString GetCoursePath() const override;
  uint64_t GetWorkbookID() const override { return 0; }
  void SetWorkbookID(uint64_t aValue) override;
  tTriStateBoolean GetIsVisible() const override { return fIsVisible; }
  void SetIsVisible(tTriStateBoolean aValue) override { fIsVisible = aValue; }
  void Assign(const tCourseState& aCourseState) override;

private:
  tTriStateBoolean fIsVisible = tTriStateBoolean::tsbTrue;
};

class tCourseStateAssigned : public tCourseState
{
public:
  explicit tCourseStateAssigned(tCourseType aCourseType);

  QString GetCoursePath() const override;
  uint64_t GetWorkbookID() const override;
  void SetWorkbookID(uint64_t aValue) override;
  bool GetIsValid() const override;
  tModuleNLesson GetSelectedLesson() const override;
  void SetSelectedLesson(tExerciseStateType aType, tModuleNLesson aValue) override;
  tExerciseID GetExerciseID() const override;
  void SetExerciseID(tExerciseID aValue) override;
  QString GetStateStr() const override;
  void SetStateStr(const QString& aValue) override;
  tCourseSelected& GetCourseSelected() const override;
  void Assign(const tCourseState& aCourseState) override;
  void Clear() override;
  bool IsSameCourseState(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID) const override;
  void GetModuleAndLesson(tExerciseID aExerciseID, int32_t& aModule, int32_t& aLesson) const override;
  virtual tAssignmentType GetAssignmentType() const { return tAssignmentType::atNone; }
  virtual int32_t GetClassID() const { return -1; }
  virtual QString GetUsername() const { return QStringLiteral("$"); }
  using tCourseState::GetModuleAndLesson;
  using tCourseState::SetSelectedLesson;

  // The state's assignment in gAssignments; nullptr when there is none.
  tAssignment* Assignment() const;
  tAssignmentTypeID AssignmentTypeID() const;
  int SelectedAssignmentIndex() const;
  void SetSelectedAssignmentIndex(int aValue);
  // Which of its type ID's assignments the state uses, set by the list's rebuild.
  void SetSelectedAssignmentIndexQuiet(int aValue) { fAssignmentIndex = aValue; }

protected:
  mutable int fAssignmentIndex = 0;
};

class tCourseStatePersonalAssigned : public tCourseStateAssigned
{
public:
  explicit tCourseStatePersonalAssigned(const QString& aUsername);
  void Assign(const tCourseState& aCourseState) override;
  bool IsSameCourseState(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID) const override;
  tAssignmentType GetAssignmentType() const override { return tAssignmentType::atPersonal; }
  QString GetUsername() const override { return fUsername; }
  const QString& Username() const { return fUsername; }

private:
  QString fUsername;
};

class tCourseStateClassAssigned : public tCourseStateAssigned
{
public:
  explicit tCourseStateClassAssigned(int32_t aClassID);
  void Assign(const tCourseState& aCourseState) override;
  bool IsSameCourseState(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID) const override;
  tAssignmentType GetAssignmentType() const override { return tAssignmentType::atClass; }
  int32_t GetClassID() const override { return fClassID; }
  int32_t ClassID() const { return fClassID; }
  // The class's name in gClasses; empty for a class that is not there.
  QString ClassTitle() const;

private:
  int32_t fClassID;
};

class tCourseStateUserAssigned : public tCourseStateAssigned
{
public:
  tCourseStateUserAssigned();
  tAssignmentType GetAssignmentType() const override { return tAssignmentType::atUser; }
};

class tCourseStateList
{
public:
  // One state per standard course of the registry, each with its default visibility; the first
  // of the sorted list is selected.
  tCourseStateList();
  virtual ~tCourseStateList() = default;
  tCourseStateList(const tCourseStateList&) = delete;
  tCourseStateList& operator=(const tCourseStateList&) = delete;

  int Count() const { return int(fItems.size()); }
  tCourseState* Items(int aIndex) const { return fItems.at(std::size_t(aIndex)).get(); }
  int IndexOf(const tCourseState* aCourseState) const;

  void Clear();
  // Appends (the list owns it), sorts; returns the position at which it was appended.
  int Add(std::unique_ptr<tCourseState> aCourseState);
  // Throws std::out_of_range for a position outside the list.
  void Delete(int aIndex);
  void Delete(tCourseState* aCourseState);
  void Sort();

  tCourseState* GetItemByCourseType(tCourseType aCourseType) const;
  tCourseState* GetItemByCourseType(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID) const;
  QString GetCoursePath(tCourseType aCourseType) const;
  QString GetCoursePath(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID) const;
  QString GetCourseTitle(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID) const;
  bool DeleteCourseMode(tCourseType aCourseType);
  bool DeleteCourseMode(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID);
  void SetSelectedCourse(tCourseType aCourseType);
  void SetSelectedCourse(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID);
  tCourseState* SelectedCourse() const { return fSelectedCourse; }

  int GetSelectedCourseIndex(tExerciseStateType aType) const;
  int SelectedCourseIndex() const { return GetSelectedCourseIndex(tExerciseStateType::estCurrent); }
  void SetSelectedCourseIndex(int aValue);
  uint64_t GetSelectedCourseID(tExerciseStateType aType);
  void SetSelectedCourseID(tExerciseStateType aType, uint64_t aValue) { fSelectedCourseID[aType] = aValue; }
  uint64_t SelectedCourseID() { return GetSelectedCourseID(tExerciseStateType::estCurrent); }
  void SetSelectedCourseID(uint64_t aValue);
  void UpdateSelectedCourseFromCourseID();

  void SetCreateCoursePath(const QString& aPath, tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID);
  bool UpdateFromAssignment(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID);
  void ClearInValid(tCourseType aCourseType, const tAssignmentTypeID& aAssignmentTypeID);
  bool DeleteUnEnrolledClasses(const std::vector<int32_t>& aClassIDlist);

  tCourseState* CourseUserAssigned() const { return fCourseUserAssigned; }
  tCourseState* CoursePersonalAssigned() const { return fCoursePersonalAssigned; }
  int StandardCoursesVisibleIndex(tCourseType aCourseType) const { return fStandardCoursesVisibleIndex[aCourseType]; }

protected:
  // Takes a state out of the list, dropping the references and moving a selection on it to the
  // first remaining state.
  std::unique_ptr<tCourseState> TakeOut(int aIndex);

  std::vector<std::unique_ptr<tCourseState>> fItems;
  tCourseState* fSelectedCourse = nullptr;
  tEnumArray<tExerciseStateType, uint64_t> fSelectedCourseID{};
  tEnumArray<tCourseType, int> fStandardCoursesVisibleIndex{};
  tCourseState* fCourseUserAssigned = nullptr;
  tCourseState* fCoursePersonalAssigned = nullptr;
};
