#pragma once
// The course model and its file: lessons (an exercise setup with the lesson's own texts, counts,
// levels and options), modules of lessons, the 15 module lists of a course (one per exercise,
// list 0 the mixed list), the course header and the course object with its own tone library
// and score list.
//
// One header, several files: uCourse_Lesson.cpp (lessons), uCourse_Settings.cpp (the lesson
// settings by setting id for the lesson editor), uCourse_Module.cpp (modules and module lists),
// uCourse_Header.cpp (the header and the unique course id), uCourse_File.cpp (the course object)
// and uCourse_Stream.cpp (the course file); tCourse in uCourse_Ops.cpp (loading from containers,
// lesson import, lesson rules) and uCourse_Text.cpp (the course's texts as markup).
//
// Course file ".tut" (little-endian; str16 = u16 byte count and UTF-8 bytes):
//   outer id   4 bytes: "KVTF" lv60, "KC61", "KC70", "KC71", "KC72"
//   size       u32, the bytes of all chunks that follow
//   chunks     each a 4-byte id, a u32 body size and the body:
//              "KVTH" header, "KVTA" course assets, "KVTD" tone definitions, "KS75" score list,
//              "KVMD" score database, one "KVTL" per lesson (in list, module, lesson order)
//   trailer    lv70 on: u32 MurmurHash3 of the outer id, size and chunks (cCourseTrailerSeed)
// Readers take every chunk body from a buffer of exactly its size and go on at its end; a field
// or setup stream that runs past its chunk fails the load, and from lv70 on the trailer is
// checked before any chunk is read.
//
// Main thread only.

#include "courses/uCourseAssets.h"
#include "courses/uCourseConfig.h"
#include "courses/uCourseDef.h"
#include "exercises/uExcHooks.h"
#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "users/uCourseServices.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class tExSetupBase;
class tToneLibrary;
class tToneLibraryIDs;
class tToneLibraryRemap;
class tStreamScoreLib;
class tLibScore;
class tScoreList;
struct tCourseContainerComponents;
struct tCourseText;
enum class tCourseComponentType : uint8_t;

// Told whether an interactive text import changed the course.
using tCourseTextImportedProc = std::function<void(bool aChanged)>;

// ---- Vocabulary ------------------------------------------------------------------------------

// The bit numbers of a lesson's option word (bits 7 to 15 have no meaning).
enum class tLessonOption : uint8_t {
  loReserved0,
  loAdaptiveQuestions,
  loInstructionLesson,
  loExtraData,
  loAppendAutoDescription,
  loHideExamples,
  loSaveVoiceList
};
KV_ENUM_LAST(tLessonOption, loSaveVoiceList)

// Eight bytes held as read from a file and written back.
using tCourseExtraData = std::array<uint8_t, 8>;

// One module's entry in the header. The file writes ModuleIndex before LessonCount.
struct tModuleHeader
{
  uint16_t LessonCount = 0;
  uint16_t ModuleIndex = 0;
  uint8_t ExerciseID = 0;
  QString Title;
  QString Reserved;
};

// Which modules and lessons of a course are taken (lesson import): per exercise list one entry
// per module.
struct tCourseModuleChecked
{
  // The module itself is taken as a new module.
  bool Checked = false;
  // One flag per lesson of the module.
  std::vector<bool> Lessons;
};
struct tCourseLessonsChecked
{
  tEnumArray<tExerciseID, std::vector<tCourseModuleChecked>> ModuleLists;

  // The lesson's flag; false for a position the object does not hold.
  bool IsLessonChecked(tExerciseID aExerciseID, int aModule, int aLesson) const
  {
    const auto& modules = ModuleLists[aExerciseID];
    if (aModule < 0 || aModule >= int(modules.size()))
      return false;
    const auto& lessons = modules[size_t(aModule)].Lessons;
    return aLesson >= 0 && aLesson < int(lessons.size()) && lessons[size_t(aLesson)];
  }
};

// Lesson-setting ids (96 to 159) of the lesson editor as a 64-bit set: id n is bit n - 96.
class tLessonSettingIDs
{
public:
  static constexpr int cFirstID = 96;
  static constexpr int cLastID = 159;

  constexpr tLessonSettingIDs() = default;
  constexpr tLessonSettingIDs(std::initializer_list<int> aIDs)
  {
    for (int id : aIDs)
      Include(id);
  }
  static constexpr tLessonSettingIDs FromBits(uint64_t aBits)
  {
    tLessonSettingIDs s;
    s.fBits = aBits;
    return s;
  }
  constexpr uint64_t Bits() const { return fBits; }
  constexpr bool Contains(int aID) const { return InRange(aID) && (fBits & Bit(aID)) != 0; }
  constexpr void Include(int aID)
  {
    if (InRange(aID))
      fBits |= Bit(aID);
  }
  constexpr void Exclude(int aID)
  {
    if (InRange(aID))
      fBits &= ~Bit(aID);
  }
  constexpr bool IsEmpty() const { return fBits == 0; }
  constexpr int Count() const { return __builtin_popcountll(fBits); }
  friend constexpr tLessonSettingIDs operator+(tLessonSettingIDs a, tLessonSettingIDs b)
  {
    return FromBits(a.fBits | b.fBits);
  }
  friend constexpr tLessonSettingIDs operator-(tLessonSettingIDs a, tLessonSettingIDs b)
  {
    return FromBits(a.fBits & ~b.fBits);
  }
  friend constexpr bool operator==(tLessonSettingIDs a, tLessonSettingIDs b) { return a.fBits == b.fBits; }
  static constexpr bool InRange(int aID) { return aID >= cFirstID && aID <= cLastID; }

private:
  static constexpr uint64_t Bit(int aID) { return uint64_t(1) << (aID - cFirstID); }
  uint64_t fBits = 0;
};

// The outer ids of course files, as the u32 whose little-endian bytes spell them.
inline constexpr uint32_t cCourseIdKVTF = 0x4654564Bu;  // "KVTF" lv60
inline constexpr uint32_t cCourseIdKC61 = 0x3136434Bu;  // "KC61"
inline constexpr uint32_t cCourseIdKC70 = 0x3037434Bu;  // "KC70"
inline constexpr uint32_t cCourseIdKC71 = 0x3137434Bu;  // "KC71"
inline constexpr uint32_t cCourseIdKC72 = 0x3237434Bu;  // "KC72"
// Chunk ids.
inline constexpr uint32_t cChunkIdKVTH = 0x4854564Bu;  // "KVTH"
inline constexpr uint32_t cChunkIdKVTL = 0x4C54564Bu;  // "KVTL"
inline constexpr uint32_t cChunkIdKVTA = 0x4154564Bu;  // "KVTA"
inline constexpr uint32_t cChunkIdKVTD = 0x4454564Bu;  // "KVTD"

// The rows of the table of earlier standard courses that this build knows.
struct tEarlierStdCourse
{
  uint64_t CourseID;
  tStdCourseIndexId IndexId;
};
extern const std::vector<tEarlierStdCourse> cEarlierStdCourses;

// ---- Lesson ----------------------------------------------------------------------------------

class tCourseLesson : public iCourseLesson
{
public:
  // A lesson with the defaults and, unless excNone, a new setup of the exercise holding 10
  // questions.
  static std::unique_ptr<tCourseLesson> CreateForExercise(tExerciseID aExerciseID);
  // A copy (with setup) of aLessonToCopy; nullptr gives an internal warning and a lesson
  // without exercise.
  static std::unique_ptr<tCourseLesson> Create(const tCourseLesson* aLessonToCopy);
  ~tCourseLesson() override;
  tCourseLesson(const tCourseLesson&) = delete;
  tCourseLesson& operator=(const tCourseLesson&) = delete;

  // ---- Virtual operations ----
  // The set of lesson-setting ids the lesson offers.
  virtual tLessonSettingIDs GetAvailableSettings() const;

  // Copies texts, module index, extra data, options, levels, counts and the fall-back lesson,
  // then the exercise; with aWithSetup and both setups present the setup's own Assign.
  void Assign(const tCourseLesson& aLesson, bool aWithSetup);
  // The stored fields (not the setup, not the lesson index) are equal.
  bool IsEqual(const tCourseLesson& aLesson) const;

  tExerciseID GetExerciseID() const;
  // A new setup for another exercise, keeping what carries over (same class: Assign; score
  // setups: the references and the score-library source).
  void SetExerciseID(tExerciseID aExerciseID);
  void SetQuestionsInLesson(uint16_t aCount);
  // Bits above 15 read as false and are not set.
  bool HasOption(int aBit) const override;
  void SetOption(int aBit, bool aValue);
  bool HasOption(tLessonOption aOption) const { return HasOption(int(Ord(aOption))); }
  void SetOption(tLessonOption aOption, bool aValue) { SetOption(int(Ord(aOption)), aValue); }

  // "2.3" for module 1, lesson 2 (0-based indexes).
  QString GetNumberedIndex() const;
  QString GetNumberedTitle() const;
  QString GetTitle() const;
  QString GetAutoTitle() const;
  QString GetDescriptionHTML() const;

  // The lesson chunk body after the exercise byte. False when a field is missing; raises
  // eUnsupportedFeature for lesson options of a newer program (lv72) and the assertion for a
  // version without lesson chunks.
  bool LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion);
  // The whole "KVTL" chunk; the bytes written including id and size.
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion);

  // ---- Lesson settings by id (lesson editor) ----
  // False outside 96..159.
  bool GetSettingAvailable(int aID) const;
  // Levels up to 5 hide 121 and 139, up to 4 also 127 and 129.
  void SetHiddenSettingsLevel(int aLevel);
  tLessonSettingIDs GetVisibleSettings() const;
  // The permission an id stands for (state or value form).
  static bool SettingIDToControlledSetting(int aID, tControlledSetting& aSetting);
  bool GetSettingChecked(int aID) const;
  void SetSettingChecked(int aID, bool aValue);
  int32_t GetSettingInteger(int aID) const;
  void SetSettingInteger(int aID, int32_t aValue);
  int32_t GetSettingIntegerMax(int aID) const;
  int32_t GetSettingIntegerMin(int aID) const;

  // ---- iCourseLesson ----
  tExSetupBase* ExerciseSetup() const override { return fExSetup.get(); }
  int QuestionCount() const override { return fQuestionsInLesson; }
  uint16_t SupplementalQuestionCount() const override { return fSupplementalQuestions; }
  uint8_t ResultCorrectLevel() const override { return fResultCorrectLevel; }
  uint8_t ResultFailLevel() const override { return fResultFailLevel; }

  // ---- Properties ----
  const QString& Title() const { return fTitle; }
  void SetTitle(const QString& aValue) { fTitle = aValue; }
  const QString& Description() const { return fDescription; }
  void SetDescription(const QString& aValue) { fDescription = aValue; }
  int16_t ModuleIndex() const { return fModuleIndex; }
  void SetModuleIndex(int16_t aValue) { fModuleIndex = aValue; }
  int32_t LessonIndex() const { return fLessonIndex; }
  void SetLessonIndex(int32_t aValue) { fLessonIndex = aValue; }
  const tCourseExtraData& ExtraData() const { return fExtraData; }
  void SetExtraData(const tCourseExtraData& aValue) { fExtraData = aValue; }
  uint16_t Options() const { return fOptions; }
  void SetOptions(uint16_t aValue) { fOptions = aValue; }
  uint16_t QuestionsInLesson() const { return fQuestionsInLesson; }
  uint16_t SupplementalQuestions() const { return fSupplementalQuestions; }
  void SetSupplementalQuestions(uint16_t aValue) { fSupplementalQuestions = aValue; }
  tExSetupBase* ExSetup() const { return fExSetup.get(); }
  tLessonSettingIDs HiddenSettings() const { return fHiddenSettings; }
  void SetHiddenSettings(tLessonSettingIDs aValue) { fHiddenSettings = aValue; }
  uint8_t ReservedLevel() const { return fReservedLevel; }
  void SetReservedLevel(uint8_t aValue) { fReservedLevel = aValue; }
  void SetResultCorrectLevel(uint8_t aValue) { fResultCorrectLevel = aValue; }
  void SetResultFailLevel(uint8_t aValue) { fResultFailLevel = aValue; }
  int16_t FallbackLesson() const { return fFallbackLesson; }
  void SetFallbackLesson(int16_t aValue) { fFallbackLesson = aValue; }

protected:
  tCourseLesson() = default;

private:
  // The permissions of the setup; raises the assertion without a setup.
  tExPermissions& Permissions() const;

  QString fTitle;
  QString fDescription;
  int16_t fModuleIndex = -1;
  int32_t fLessonIndex = -1;
  tCourseExtraData fExtraData{};
  uint16_t fOptions = 0;
  uint16_t fQuestionsInLesson = 10;
  uint16_t fSupplementalQuestions = 0;
  std::unique_ptr<tExSetupBase> fExSetup;
  tLessonSettingIDs fHiddenSettings;
  uint8_t fReservedLevel = 20;
  uint8_t fResultCorrectLevel = 90;
  uint8_t fResultFailLevel = 70;
  int16_t fFallbackLesson = -1;
};

// ---- Modules ---------------------------------------------------------------------------------

class tCourseModule
{
public:
  tCourseModule(int32_t aModuleIndex, tExerciseID aExerciseID, const QString& aTitle);
  // Index, exercise and title of another module, without its lessons.
  explicit tCourseModule(const tCourseModule& aModule, std::nullptr_t);
  ~tCourseModule();
  tCourseModule(const tCourseModule&) = delete;
  tCourseModule& operator=(const tCourseModule&) = delete;

  // A new module with copies of every lesson.
  std::unique_ptr<tCourseModule> Clone() const;

  // ---- The lessons (index access outside the list raises std::out_of_range) ----
  int Count() const { return int(fLessons.size()); }
  tCourseLesson* Items(int aIndex) const { return fLessons.at(size_t(aIndex)).get(); }
  tCourseLesson* operator[](int aIndex) const { return Items(aIndex); }
  int IndexOf(const tCourseLesson* aLesson) const;

  // Appends and numbers the lesson; its position.
  int AddLesson(std::unique_ptr<tCourseLesson> aLesson);
  void InsertLesson(int aPosition, std::unique_ptr<tCourseLesson> aLesson);
  // Removes and frees; the former position (-1 when it was not in the module).
  int RemoveLesson(tCourseLesson* aLesson);
  // Takes the lesson out without freeing it (nullptr when it was not in the module).
  std::unique_ptr<tCourseLesson> ExtractLesson(tCourseLesson* aLesson);
  void MoveLesson(int aFrom, int aTo);
  void SetModuleIndex(int32_t aIndex);
  // Raises "Error - cannot set exerciseID for a module that has lessons for other exerciseIDs"
  // when a lesson of another exercise is in the module (excNone is always accepted).
  void SetExerciseID(tExerciseID aExerciseID);

  QString GetTitle() const;
  bool HasAutoTitle() const;
  // Each lesson's numbered title; the lessons in the same order in aLessons.
  void GetLessonTitles(QStringList& aTitles, std::vector<tCourseLesson*>* aLessons = nullptr) const;
  tModuleHeader GetModuleHeader() const;
  // Every lesson's chunk; a fall-back lesson not below the lesson count becomes -1 first.
  int SaveLessonsToStream(QIODevice& aStream, tLessonVersion aLessonVersion);

  const QString& Title() const { return fTitle; }
  void SetTitle(const QString& aValue) { fTitle = aValue; }
  int32_t ModuleIndex() const { return fModuleIndex; }
  tExerciseID ExerciseID() const { return fExerciseID; }

private:
  void Renumber();

  QString fTitle;
  int32_t fModuleIndex;
  tExerciseID fExerciseID;
  std::vector<std::unique_ptr<tCourseLesson>> fLessons;
};

class tCourseModuleList
{
public:
  explicit tCourseModuleList(tExerciseID aExerciseID) : fExerciseID(aExerciseID) {}
  ~tCourseModuleList();
  tCourseModuleList(const tCourseModuleList&) = delete;
  tCourseModuleList& operator=(const tCourseModuleList&) = delete;

  int Count() const { return int(fModules.size()); }
  tCourseModule* Items(int aIndex) const { return fModules.at(size_t(aIndex)).get(); }
  tCourseModule* operator[](int aIndex) const { return Items(aIndex); }
  int IndexOf(const tCourseModule* aModule) const;
  void Clear() { fModules.clear(); }

  int AddModule(std::unique_ptr<tCourseModule> aModule);
  void InsertModule(int aPosition, std::unique_ptr<tCourseModule> aModule);
  void RemoveModule(tCourseModule* aModule);
  void MoveModule(int aFrom, int aTo);
  void RenumberModules();
  // Into the module whose position is the lesson's module index; an index outside the list
  // raises "Error adding lesson in tFileCourse.AddLesson: ModuleID=<n> Out of range".
  void AddLesson(std::unique_ptr<tCourseLesson> aLesson);
  bool IsEmpty() const;
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion);

  tExerciseID ExerciseID() const { return fExerciseID; }

private:
  tExerciseID fExerciseID;
  std::vector<std::unique_ptr<tCourseModule>> fModules;
};

// ---- Header ----------------------------------------------------------------------------------

class tCourseHeader
{
public:
  tCourseHeader();
  ~tCourseHeader();
  tCourseHeader(const tCourseHeader&) = delete;
  tCourseHeader& operator=(const tCourseHeader&) = delete;

  void Reset();
  void InitNewCourse(const QString& aAuthor);
  QString GetTitle() const;

  // High half: the low 32 bits of trunc(creation date x 864000 + 0.5); low half: the ID part.
  uint64_t GetUniqueCourseID() const;
  // The same with the date stamp rounded half to even.
  uint64_t GetUniqueCourseIDOld() const;
  bool IsCourseID(uint64_t aCourseID) const;
  // False above 15.
  bool HasOption(int aBit) const;
  void RaiseLessonVersion(tLessonVersion aLessonVersion);
  tCourseCategory GetCourseCategory() const { return fCourseConfig.CourseCategory; }
  void SetCourseCategory(tCourseCategory aValue) { fCourseConfig.CourseCategory = aValue; }
  bool HasAssetImage(tCourseAssetImageIndex aIndex) const;
  bool HasAssetText(tCourseAssetStrIndex aIndex) const;

  // lv72 for the two special online accounts, else lv71.
  static tLessonVersion GetSaveLessonVersion();
  static tStdCourseIndexId GetStdCourseIndexIdFromCourseID(uint64_t aCourseID);
  // The version an outer id announces; the two old generations are told to the user.
  static tLessonVersion GetLessonVersion(uint32_t aOuterID);
  // The outer id of a version that is written; 0 for the others.
  static uint32_t OuterIDOfVersion(tLessonVersion aLessonVersion);

  // The header chunk body (aLessonVersion becomes lvFuture for option bits of a newer program).
  bool LoadFromStream(QIODevice& aStream, tLessonVersion& aLessonVersion);
  // The whole "KVTH" chunk (a new creation date first unless locked); the bytes written.
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion);

  // A new header (with its assets) from the start of a course stream, or nullptr.
  static std::unique_ptr<tCourseHeader> LoadCreateHeaderFromStream(QIODevice* aStream, tLessonVersion& aLessonVersion);
  static std::unique_ptr<tCourseHeader> LoadCreateHeaderFromFile(const QString& aPath, tLessonVersion& aLessonVersion);
  // 0 when the file gives no header.
  static uint64_t GetUniqueCourseIDFromFile(const QString& aPath);

  // ---- Fields ----
  QString fTitle;
  double fCreationDate = -1.0;
  bool fLockCourseID = false;
  tCourseExtraData fExtraData{};
  std::unique_ptr<tCourseAssets> fAssets;
  tLessonVersion fLessonVersion = tLessonVersion::lvNotSet;
  uint16_t fOptions = 255;
  tOrganizeType fOrganizeType = tOrganizeType::ttOrganizeNotSet;
  QString fFilePath;
  tCourseConfigRec fCourseConfig;
  QString fCourseLanguage;
  bool fIsFullCourseLoaded = false;
  QString fDescription;
  QString fAuthor;
  uint32_t fIDPart = 0;
  tEnumArray<tExerciseID, std::vector<tModuleHeader>> fModuleHeaders;
};

// ---- Course ----------------------------------------------------------------------------------

class tFileCourse
{
public:
  tFileCourse();
  virtual ~tFileCourse();
  tFileCourse(const tFileCourse&) = delete;
  tFileCourse& operator=(const tFileCourse&) = delete;

  // ---- Virtual operations ----
  // Reads a course file (the whole file, at most cCourseFileMaxBytes).
  virtual bool LoadFromFile(const QString& aPath, tLessonVersion& aLessonVersion);

  void Clear();
  void ClearModuleLists();
  tOrganizeType GetOrganizeType() const { return fHeader->fOrganizeType; }
  void SetActiveExerciseID(tExerciseID aExerciseID);
  tExerciseID ActiveExerciseID() const { return fActiveExerciseID; }
  tCourseModuleList* GetActiveModuleList() const;
  tCourseModuleList& GetModuleList(tExerciseID aExerciseID) const { return *fModuleLists[aExerciseID]; }
  void AddLesson(std::unique_ptr<tCourseLesson> aLesson);
  bool IsEmpty() const;
  const QString& GetFilePath() const { return fHeader->fFilePath; }
  void SetFilePath(const QString& aPath) { fHeader->fFilePath = aPath; }
  void SetIsFullCourseLoaded(bool aValue) { fHeader->fIsFullCourseLoaded = aValue; }
  tCourseCategory GetCourseCategory() const { return fHeader->GetCourseCategory(); }
  void SetCourseCategory(tCourseCategory aValue) { fHeader->SetCourseCategory(aValue); }
  // The course's own tone library, else the program's (nullptr and a warning without both).
  tToneLibrary* GetToneLibrary() const;
  bool UsesCustomizedTones() const;
  // Exchanges everything the two courses hold (header, lists, libraries), so that a course read
  // into a new object can take the place of one that others refer to.
  void SwapContent(tFileCourse& aOther) noexcept;
  // With aChecked, only the lessons whose flag is set there.
  void GetScoreIDsInUse(std::vector<int64_t>& aScoreIDs, const tCourseLessonsChecked* aChecked = nullptr) const;
  void GetCustomToneIDsInUse(tToneLibraryIDs& aToneIDs, const tCourseLessonsChecked* aChecked = nullptr) const;
  void SetHeaderFromModules();
  void SetModulesFromHeader();
  // Points every chord-type lesson whose list can hold custom definitions at the course's list.
  void SetLessonsToneDefinitions();
  // Replaces the custom ids the lessons' chord setups select by the remap.
  void RemapCustomToneUse(const tToneLibraryRemap& aRemap);

  // ---- The file ----
  bool SaveCourseToStream(QIODevice& aStream, tLessonVersion aLessonVersion);
  // Writes into memory, then through a temporary file renamed over aFileName. A failed memory
  // write shows UI string 6158 and gives false (the file untouched); a failed file write throws
  // eStreamError and leaves the old file as it was.
  bool SaveToFile(const QString& aFileName, tLessonVersion aLessonVersion);
  bool LoadCourseFromStream(QIODevice& aStream, tLessonVersion& aLessonVersion);
  // LoadFromFile; a file of a newer program is told with UI string 5017 and the path.
  bool LoadFromFileWarn(const QString& aPath);
  int UpdateAndSaveScoreLibrary(QIODevice& aStream, tLessonVersion aLessonVersion);
  static bool CourseFileExists(const QString& aPath);

  // ---- Properties ----
  tCourseHeader& Header() const { return *fHeader; }
  tToneLibrary* OwnToneLibrary() const { return fToneLibrary.get(); }
  void SetOwnToneLibrary(std::unique_ptr<tToneLibrary> aLibrary);
  tStreamScoreLib* ScoreLibrary() const { return fScoreLibrary.get(); }
  void SetScoreLibrary(std::unique_ptr<tStreamScoreLib> aLibrary);

protected:
  // The lesson of one chunk body, or nullptr (aLessonVersion becomes lvFuture for a lesson of a
  // newer program).
  std::unique_ptr<tCourseLesson> ReadLesson(QIODevice& aStream, tLessonVersion& aLessonVersion,
                                            bool& aUsesCustomizedTones);

private:
  bool ReadChunks(QIODevice& aStream, int64_t aContentEnd, tLessonVersion& aLessonVersion, bool& aUsesCustomizedTones);
  bool CheckStructure() const;

  std::unique_ptr<tToneLibrary> fToneLibrary;
  std::unique_ptr<tStreamScoreLib> fScoreLibrary;
  tExerciseID fActiveExerciseID = tExerciseID::excNone;
  tEnumArray<tExerciseID, std::unique_ptr<tCourseModuleList>> fModuleLists;
  std::unique_ptr<tCourseHeader> fHeader;
};

// ---- The course the program uses -----------------------------------------------------------

class tCourse : public tFileCourse
{
public:
  // aPath is a course file, or a container path, "::" and a language. A course that loads is
  // marked fully loaded.
  bool LoadFromFile(const QString& aPath, tLessonVersion& aLessonVersion) override;
  // The components the container type asks for, in order: course, then (by type) texts, assets
  // and images. False when one of them fails or the container holds none of a kind.
  bool LoadFromCourseComponents(const tCourseContainerComponents& aComponents, tLessonVersion& aLessonVersion);
  bool LoadFromCourseComponent(const tCourseContainerComponents& aComponents, tCourseComponentType aType,
                               tLessonVersion& aLessonVersion);
  // The next lesson of the active module list: the next lesson of the module, else lesson 0 of
  // the next module. False at the last lesson of the last module (unchanged) and, with an
  // internal warning, for a module index beyond the list.
  bool SafeIncrementModuleAndLesson(tModuleNLesson& aModuleAndLesson) const;

  // ---- Course texts (uCourse_Text.cpp) ----
  // Reads course text markup (HTML comments dropped, at most cCourseTextMaxBytes) and, when its
  // modules and lessons match the course's, writes its texts into the course. Silent: written
  // at once (ApplyCourseText with aClear and overwrite on); an error is reported as an exception
  // report. Otherwise the user is asked first (UI string 6167) and a Yes writes the texts and
  // calls aOnImported(true); an error is shown as an alert. True when the texts were written or
  // the question was put.
  bool ImportAllText(const QStringList& aLines, tCourseTextImportedProc aOnImported, bool aSilent, bool aClear);
  // With aClear the course's own texts are emptied; otherwise each text of the course takes the
  // text's value when aOverwrite is set or its own is empty, as far as the text has modules and
  // lessons. Chord and scale names of the text rename the custom definitions of GetToneLibrary.
  void ApplyCourseText(const tCourseText& aCourseText, bool aClear, bool aOverwrite);
  // The course's own texts (not automatic titles) in the course's shape; with aEmpty only the
  // shape.
  void GetCourseText(tCourseText& aCourseText, bool aEmpty) const;
  // GetCourseText written as markup lines.
  void CourseToText(QStringList& aLines, bool aEmpty) const;
  // Imports the clipboard's text, asking the user (ImportAllText, not silent).
  void ImportFromClipboard(tCourseTextImportedProc aOnImported);
  // Puts the course's text markup on the clipboard.
  void ExportToClipboard() const;

  // ---- Lessons from other courses, lesson rules (uCourse_Ops.cpp) ----
  // One entry per module of each list, one flag per lesson, all false.
  std::unique_ptr<tCourseLessonsChecked> CreateLessonsChecked() const;
  // Copies the lessons checked in aChecked (shaped like aSource) into this mixed-mode course:
  // checked modules become new modules after the target module, other checked lessons join the
  // target module (aTargetModule, or the last module for -1; a new one for an empty course,
  // removed again when unused). Custom tone definitions and scores the copies use come along.
  // Raises the assertion for a course organised by exercise, before anything changes.
  void ImportLessonsFromCourse(const tCourse& aSource, const tCourseLessonsChecked& aChecked, int aTargetModule);
  // A copy of aScore in the course's score list (created when missing); the same score when the
  // list already holds one of its unique id.
  tLibScore* AddScoreCopy(tLibScore* aScore);
  // Copies the scores of the ids found in aSource into the course's list; aScores (emptied
  // first, not owning) receives the copies.
  void CopyScores(const std::vector<int64_t>& aScoreIDs, const tStreamScoreLib& aSource, tScoreList& aScores);
  // A new setup for the exercise, the course's rules applied and, for chords, the selection
  // checked against the definitions.
  void SetLessonExerciseID(tCourseLesson& aLesson, tExerciseID aExerciseID);
  // The course's fixed rules on the lesson's permissions (answer instruments of the melody
  // exercises, automatic answers, voice soloing); nothing for an instruction lesson.
  void UpdateLessonPermissions(tCourseLesson& aLesson);
  // With an own tone library, the lesson's setup uses the course's list of its exercise's
  // tone-definition type.
  void SetLessonToneDefinitions(tCourseLesson& aLesson);
};

// The name of an exercise id as in the code ("excChordId").
QString ExerciseIDName(tExerciseID aExerciseID);
// The name of a lesson version ("lv71").
QString LessonVersionName(tLessonVersion aLessonVersion);
