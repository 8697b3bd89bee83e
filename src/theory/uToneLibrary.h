#pragma once
// The tone library: for each tone-definition type the built-in definitions and the user's
// custom chords, inversions, progressions and scales, with their ids, the merging of definitions
// that arrive with courses and presets, the renumbering of ids read from older data, and the
// library file "Data/Chord.da7".
//
// Ids: a built-in definition's id is its index in its table. Custom ids are the first id not
// used by a custom item of the list, counting up from 256 (temporary items, merged in from
// presets, from 40960). In a list without custom items every id counts as built-in.
//
// Stored forms (little-endian):
//   item record: i32 id, u8 tone count n, n x (i8 tone, i8 accidental, u8 alteration,
//                u8 chord quality), str16 name
//   list record: u8 definition type, u16 count of non-temporary custom items, the items
//   chunk:       "KVTD", u32 body size, body = the list records of the chord, inversion,
//                progression and scale lists
//   file:        "TL70" then the chunk; a file of the previous generation has the chunk alone
//                and its custom ids are renumbered when it is read.

#include "foundation/uBasicDef.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uToneLibrary_Definitions.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

using tArrayOfInt = std::vector<int>;

// The value name ("tdtChord"), for reports.
QString ToneDefinitionTypeName(tToneDefinitionType aType);

// A list of integers that refuses duplicates.
class tUniqueIntegerList
{
public:
  // -1 when the value is already present, else its new position.
  int Add(int aInt);
  int Count() const { return int(fItems.size()); }
  int Items(int aIndex) const { return fItems[size_t(aIndex)]; }
  bool Contains(int aInt) const;
  // The position of the value, -1 when absent.
  int IndexOf(int aInt) const;
  // Removes the value; False when it was absent.
  bool Remove(int aInt);
  void Clear() { fItems.clear(); }
  void Sort();
  const std::vector<int>& Values() const { return fItems; }

private:
  std::vector<int> fItems;
};

// Pairs of (current id, new id) in the order added; duplicates allowed.
class tIntegerRemap
{
public:
  void AddMap(int aCurrentID, int aNewID);
  int Count() const { return int(fCurrentIDlist.size()); }
  // The new id of the first pair with that current id.
  bool GetMapNewValue(int aCurrentValue, int& aNewValue) const;
  int CurrentID(int aIndex) const { return fCurrentIDlist[size_t(aIndex)]; }
  int NewID(int aIndex) const { return fNewIDlist[size_t(aIndex)]; }

private:
  tArrayOfInt fCurrentIDlist;
  tArrayOfInt fNewIDlist;
};

// One remap per definition type (tdtNone included).
class tToneLibraryRemap
{
public:
  tIntegerRemap& GetRemap(tToneDefinitionType aToneDefinitionType);
  const tIntegerRemap& GetRemap(tToneDefinitionType aToneDefinitionType) const;
  bool ContainsMapData() const;

private:
  std::array<tIntegerRemap, 7> fToneDefinitionRemap;
};

// One id list per definition type (none for tdtNone).
class tToneLibraryIDs
{
public:
  tToneLibraryIDs();
  // nullptr for tdtNone.
  tUniqueIntegerList* GetToneDefList(tToneDefinitionType aToneDefType);
  void Sort();
  int Count() const;

private:
  std::array<std::unique_ptr<tUniqueIntegerList>, 7> fToneDefLists;
};

// ---------------------------------------------------------------------------------------------

class tToneDefinitionList
{
public:
  tToneDefinitionList(tToneDefinitionType aToneDefinitionType, int aPredefinedCount, bool aCanHaveCustomTones);
  virtual ~tToneDefinitionList();
  tToneDefinitionList(const tToneDefinitionList&) = delete;
  tToneDefinitionList& operator=(const tToneDefinitionList&) = delete;

  // A copy of the built-in record aIndex with its index as id; an index out of range fails with
  // a raising assertion.
  virtual tChordDefinitionStatic GetPreDefined(int aIndex) const = 0;
  // Copies aDefinition (with id aChordID) into the custom item of that id or a new one; the
  // item's position, or -1 for a built-in id.
  virtual int SetCustomChord(int aChordID, const tChordDefinitionStatic& aDefinition);
  // Reads a list record from its count on (the type byte has been read): clears the custom
  // items and IsChanged, then reads the items. False when the record is cut short or damaged.
  [[nodiscard]] virtual bool LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion);
  // Appends an empty item with the next free custom id.
  virtual tChordDefinitionDynamic* NewCustomItem();

  tToneDefinitionType ToneDefinitionType() const { return fToneDefinitionType; }
  int Count() const { return fPredefinedCount + CustomCount(); }
  int PredefinedCount() const { return fPredefinedCount; }
  // All custom items, temporary ones included.
  int CustomCount() const { return int(fCustomTones.size()); }
  bool CanHaveCustomTones() const { return fCanHaveCustomTones; }
  bool IsChanged() const { return fIsChanged; }
  void SetIsChanged(bool aValue) { fIsChanged = aValue; }
  bool ExerciseSetupMode() const { return fExerciseSetupMode; }
  void SetExerciseSetupMode(bool aValue) { fExerciseSetupMode = aValue; }
  // True for the lists whose names are computed (inversions, progressions).
  virtual bool HasAutoCalculatedNames() const { return false; }

  // Custom items become copies (never temporary) of the source's; the built-in count is copied.
  void Assign(const tToneDefinitionList& aToneDefList);
  virtual void Clear();
  // False for a built-in or unknown id; otherwise marks the item temporary or removes it.
  bool Delete(int aTonesID, bool aMakeTemporary);
  bool IsPredefined(int aChordID) const;
  bool Exists(int aChordID) const;
  // Built-in, custom, or an empty record for an unknown id.
  tChordDefinitionStatic GetDefinedByIDStatic(int aChordID) const;
  void SetDefinedByIDStatic(int aChordID, const tChordDefinitionStatic& aValue) { SetCustomChord(aChordID, aValue); }
  tChordDefinitionStatic GetDefinedByIndexStatic(int aIndex) const;
  // The custom item of that id, else the object copy of the built-in definition; nullptr for
  // any other id.
  tChordDefinitionDynamic* GetDefinedByIDDynamic(int aChordID);
  tChordDefinitionDynamic* GetCustomByIndexDynamic(int aIndex) const;
  // Appends to aDestList a copy of each custom item whose id is in aIDList.
  void CopyCustomTonesToList(const tArrayOfInt& aIDList, tToneDefinitionList& aDestList) const;

  // Writes the list record; the bytes written. Clears IsChanged.
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion);
  // The list record as Base64 text (IsChanged is left as it is).
  QString GetAsBase64String(tLessonVersion aLessonVersion) const;
  // The quoted names of the custom items with more than one tone: "A", "B".
  QString GetAsTextList() const;
  bool SetAsTextList(const QStringList& aSourceTextArray);

  void MergeList(const tToneDefinitionList& aToneDefList, const tUniqueIntegerList* aIDList, tIntegerRemap& aRemapList,
                 bool aAddAsTemp);
  void UpgradeIDs(tIntegerRemap& aRemapList);
  // The first id from 256 (from 40960 for a temporary item) no custom item uses.
  int NextFreeCustomID(bool aTemporary) const;

protected:
  int WriteRecord(QIODevice& aStream, tLessonVersion aLessonVersion) const;
  int IndexOfCustom(int aChordID) const;
  tChordDefinitionDynamic* AppendCustom(std::unique_ptr<tChordDefinitionDynamic> aItem);
  void ClearCustomTones() { fCustomTones.clear(); }
  std::vector<std::unique_ptr<tChordDefinitionDynamic>>& CustomTones() { return fCustomTones; }
  const std::vector<std::unique_ptr<tChordDefinitionDynamic>>& CustomTones() const { return fCustomTones; }
  // Raises the assertion "<aClassName>.GetPreDefined: Index out of range" when the index is not
  // in 0..aCount-1.
  static void CheckPreDefinedIndex(int aIndex, int aCount, const char* aClassName);

private:
  void CreatePredefinedObjectList();

  tToneDefinitionType fToneDefinitionType;
  int32_t fPredefinedCount;
  bool fCanHaveCustomTones;
  std::vector<std::unique_ptr<tChordDefinitionDynamic>> fCustomTones;
  std::unique_ptr<std::vector<std::unique_ptr<tChordDefinitionDynamic>>> fPredefinedTones;
  bool fExerciseSetupMode = false;
  bool fIsChanged = false;
};

class tIntervalDefinitionList : public tToneDefinitionList
{
public:
  tIntervalDefinitionList();
  tChordDefinitionStatic GetPreDefined(int aIndex) const override;
};

class tIntervalSingDefinitionList : public tToneDefinitionList
{
public:
  tIntervalSingDefinitionList();
  tChordDefinitionStatic GetPreDefined(int aIndex) const override;
};

class tChordDefinitionList : public tToneDefinitionList
{
public:
  tChordDefinitionList();
  tChordDefinitionStatic GetPreDefined(int aIndex) const override;
};

class tChordInvDefinitionList : public tToneDefinitionList
{
public:
  // aChordDefinitionList (not owned) gives the chord names the inversion names are built from.
  explicit tChordInvDefinitionList(const tChordDefinitionList* aChordDefinitionList);
  tChordDefinitionStatic GetPreDefined(int aIndex) const override;
  int SetCustomChord(int aChordID, const tChordDefinitionStatic& aDefinition) override;
  [[nodiscard]] bool LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion) override;
  bool HasAutoCalculatedNames() const override { return true; }

  const tChordDefinitionList* ChordDefinitionList() const { return fChordDefinitionList; }
  // Renames the built-in inversions of the program-wide table and every custom item. A list
  // without a chord list cannot compute names and leaves every name as it is.
  void UpdateNames();
  void UpdateChordName(tChordDefinitionDynamic* aChord);

private:
  QString ComputedName(const tChordDefinitionStatic& aDefinition) const;
  const tChordDefinitionList* fChordDefinitionList;
};

class tChordProgDefinitionList : public tToneDefinitionList
{
public:
  // With aFillPredefined the 35 built-in progressions become custom items 256..290.
  explicit tChordProgDefinitionList(bool aFillPredefined);
  tChordDefinitionStatic GetPreDefined(int aIndex) const override;
  int SetCustomChord(int aChordID, const tChordDefinitionStatic& aDefinition) override;
  [[nodiscard]] bool LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion) override;
  tChordDefinitionDynamic* NewCustomItem() override;
  bool HasAutoCalculatedNames() const override { return true; }
  void UpdateNames();

private:
  void FillPredefined();
};

class tScalesDefinitionList : public tToneDefinitionList
{
public:
  tScalesDefinitionList();
  tChordDefinitionStatic GetPreDefined(int aIndex) const override;
  // A scale is a set of tones, kept in pitch order: each custom scale read is put in that order
  // (tones of equal pitch keep theirs). Records written in the order the tones were clicked read
  // as the scale they name; IsChanged stays off.
  [[nodiscard]] bool LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion) override;
};

// ---------------------------------------------------------------------------------------------

class tToneLibrary
{
public:
  tToneLibrary();
  ~tToneLibrary();
  tToneLibrary(const tToneLibrary&) = delete;
  tToneLibrary& operator=(const tToneLibrary&) = delete;

  // nullptr for tdtNone.
  tToneDefinitionList* GetToneDefinitionList(tToneDefinitionType aToneDefType) const;
  tToneDefinitionList* GetToneDefinitionByExID(tExerciseID aExerciseID) const;
  tChordDefinitionList* Chords() const;
  tChordInvDefinitionList* ChordInversions() const;
  tChordProgDefinitionList* ChordProgressions() const;
  // A new list of the type, not attached to any library; nullptr (reported) for tdtNone.
  static std::unique_ptr<tToneDefinitionList> CreateToneDefList(tToneDefinitionType aToneDefType);

  void Assign(const tToneLibrary& aToneData);
  void Clear();
  bool IsChanged() const;

  // Reads the file; a missing or empty file leaves the library as it is. A damaged file is
  // reported, kept aside under a new name (see DamagedFileName) and the library is cleared.
  // True when the file was read.
  [[nodiscard]] bool LoadFromFile(const QString& aFilename);
  // Writes the file through a temporary file renamed over it; True when it was replaced.
  bool SaveToFile(const QString& aFilename);
  // Reads the chunk body (the header has been read by the caller). Raises on a damaged body.
  void LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion);
  // Writes the whole chunk; its size (body + 8).
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion);

  void MergeToneLibrary(const tToneLibrary& aSourceToneLibrary, tToneLibraryIDs* aToneDefIDs,
                        tToneLibraryRemap& aMergeRemap);
  void UpgradeIDs(tToneLibraryRemap& aMergeRemap);
  // The renumbering made when a file of the previous generation was read; nullptr when none.
  const tToneLibraryRemap* UpgradedIdMap() const { return fToneLibraryRemap.get(); }
  // Where the last damaged file read was kept aside (empty when none).
  const QString& DamagedFileName() const { return fDamagedFileName; }

private:
  [[nodiscard]] bool ReadFile(const QString& aFilename);
  void KeepDamagedFileAside(const QString& aFilename);

  std::unique_ptr<tToneLibraryRemap> fToneLibraryRemap;
  std::array<std::unique_ptr<tToneDefinitionList>, 7> fToneDefinition;
  QString fDamagedFileName;
  // A damaged file that could not be moved aside: never written over.
  QString fProtectedFileName;
};

// The program's tone library: created by the kernel at start-up (before any chord-symbol voice
// calculates its harmony) and freed at shutdown; empty until then.
extern std::unique_ptr<tToneLibrary> gToneLibrary;
