#pragma once
// Exercise-setup presets: named setups of one exercise (tExSetupPreset) and the login user's
// collection of them (tCustomExSetupPresets) with one default and one selected preset per
// exercise.
//
// Three kinds: the default preset of each exercise (factory id "default", made in code), the
// factory presets (factory ids "fi" + N, loaded from the presets XML that ships with the
// program; titled by UI string 2500 + N) and the user's presets (no factory id). Any preset may
// hold a modified copy beside its stored setup: the user's unsaved changes.
//
// Presets XML: root "presets" with version "lv71", one element "preset" per preset (attributes
// exid, title, selected, factory; children base64, base64modified, scorelib, toneslib). Inside
// the user's data the same elements are the children of the user file's "prefx" element.
//
// Main thread only.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "setup/uExSetup.h"

#include <QDomElement>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class tLibScore;
class tScoreLibraryBase;
class tStreamScoreLib;
class tToneDefinitionList;

class tExSetupPreset
{
public:
  // The setup factory's setup for the exercise, with its defaults.
  tExSetupPreset(tExerciseID aExerciseID, const QString& aFactoryID, const QString& aTitle);
  // A copy: same exercise, factory id and title; the stored setup and, when the source is
  // modified, a modified copy assigned from the source's (score list and tone list not copied).
  static std::unique_ptr<tExSetupPreset> CreateFrom(const tExSetupPreset& aFromPreset);
  ~tExSetupPreset();
  tExSetupPreset(const tExSetupPreset&) = delete;
  tExSetupPreset& operator=(const tExSetupPreset&) = delete;

  // Reads one "preset" element (title and children); False without a "base64" child, when the
  // stored setup does not read, or on an exception (reported).
  bool ReadFromXMLnode(const QDomElement& aPresetNode, tLessonVersion aLessonVersion, bool aIsFactoryPreload);
  // Appends this preset's "preset" element to aMainNode and answers it.
  QDomElement WriteToXMLnode(QDomElement& aMainNode, tLessonVersion aLessonVersion, bool aIsSelected);

  tExSetupBase* ExSetupGetActive() const { return fExSetupModified ? fExSetupModified.get() : fExSetup.get(); }
  bool IsFactory() const { return !fFactoryID.isEmpty(); }
  bool IsFactoryDefault() const { return fFactoryID == QLatin1String("default"); }
  bool IsModified() const { return fExSetupModified != nullptr; }
  void ClearModified() { fExSetupModified.reset(); }
  // The copy becomes the stored setup.
  void SaveModified();
  // UI string 2404 with the title when modified, else the title.
  QString TitleCheckModified() const;
  // When the copy equals the stored setup it is dropped and True answered.
  bool CheckModified();
  // Makes the modified state follow aExSetup (a copy of it when it differs from the stored
  // setup, none when equal); whether the modified state changed.
  bool CheckSetModified(const tExSetupBase& aExSetup);
  bool UsesCustomTones() const;
  bool HasScores() const;
  // Adds a copy of aSourceScore to the internal score list (made when missing); aDestScore is
  // that copy.
  void AddCopyOfScore(tLibScore* aSourceScore, tLibScore*& aDestScore);
  // Copies every score of aSrcScoreLib into the internal score list (made when missing).
  void CopyScoreLibrary(const tScoreLibraryBase& aSrcScoreLib);
  // Appends the ids of the scores the stored setup and the modified copy refer to.
  void GetScoreIDs(std::vector<int64_t>& aScoreIds) const;
  QString GetScoreLibAsBase64();
  void SetScoreLibFromBase64(const QString& aText);
  QString GetCustomTonesAsBase64(tLessonVersion aLessonVersion) const;
  void SetCustomTonesFromBase64(const QString& aText, tLessonVersion aLessonVersion);
  void MapCustomToneDefs();
  void PostProcessLoad(tScoreLibraryBase* aScoreLib);
  // Factory id (or "user"), "*" when modified, ":" and the title.
  QString GetPresetNameAnalytics() const;

  tExerciseID ExerciseID() const { return fExSetup->ExerciseID(); }
  const QString& FactoryID() const { return fFactoryID; }
  const QString& Title() const { return fTitle; }
  void SetTitle(const QString& aValue) { fTitle = aValue; }
  tExSetupBase* ExSetup() const { return fExSetup.get(); }
  tExSetupBase* ExSetupModified() const { return fExSetupModified.get(); }
  tStreamScoreLib* InternalScoreLib() const { return fInternalScoreLib.get(); }

private:
  tStreamScoreLib& EnsureInternalScoreLib();

  std::unique_ptr<tStreamScoreLib> fInternalScoreLib;
  std::unique_ptr<tToneDefinitionList> fLoadedToneDefList;
  QString fFactoryID;
  QString fTitle;
  std::unique_ptr<tExSetupBase> fExSetup;
  std::unique_ptr<tExSetupBase> fExSetupModified;
};

using tPresetNotifyEvent = std::function<void(tSender aSender, tExSetupPreset* aPreset)>;
using tPresetsModifiedNotifyEvent =
    std::function<void(tSender aSender, bool aSaveImmediately, tExSetupPreset* aPreset, const QString& aCaller)>;
using tPresetEventProc = std::function<void(tExSetupPreset* aPreset)>;
using tEventProc = std::function<void()>;

// One title of FillStrings with its preset.
struct tPresetTitle
{
  QString Title;
  tExSetupPreset* Preset = nullptr;
};

class tCustomExSetupPresets
{
public:
  // The default preset of every exercise 1..14, each also selected.
  tCustomExSetupPresets();
  ~tCustomExSetupPresets();
  tCustomExSetupPresets(const tCustomExSetupPresets&) = delete;
  tCustomExSetupPresets& operator=(const tCustomExSetupPresets&) = delete;

  // ---- the owning list ----
  int Count() const { return int(fItems.size()); }
  tExSetupPreset* Items(int aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  int IndexOf(const tExSetupPreset* aPreset) const;

  // Removes the user presets, then appends a copy of every preset of the other collection.
  void Assign(const tCustomExSetupPresets& aCustomExSetupPresets);
  void SetDefaultValues() {}
  void SetScoreLib(tScoreLibraryBase* aScoreLibrary) { fScoreLibrary = aScoreLibrary; }
  tScoreLibraryBase* ScoreLibrary() const { return fScoreLibrary; }
  void SetActiveExerciseID(tExerciseID aExerciseID) { fActiveExerciseID = aExerciseID; }

  tExSetupPreset* GetDefault(tExerciseID aExerciseID) const { return fDefaultPreset[aExerciseID]; }
  // The selected preset, else the exercise's first preset, else nullptr.
  tExSetupPreset* GetSelected(tExerciseID aExerciseID) const;
  void SetSelected(tExerciseID aExerciseID, tExSetupPreset* aValue);
  // The working setup for the running exercise (owned by the collection).
  tExSetupBase* GetSelectedExSetup(tExerciseID aExerciseID);
  void FillStrings(tExerciseID aExerciseID, std::vector<tPresetTitle>& aStrings, int& aSelectedIndex) const;
  bool IsEmpty() const;
  tExSetupPreset* GetPresetByName(tExerciseID aExerciseID, const QString& aTitle) const;
  QString GetSuggestedPresetName(const tExSetupPreset* aBasePreset) const;
  QString MakeUniquePresetName(tExerciseID aExerciseID) const;
  tExSetupPreset* NewPreset(tExerciseID aExerciseID);
  tExSetupPreset* ClonePreset(tExSetupPreset* aPreset);
  void SavePreset(tExSetupPreset* aPreset);
  tExSetupPreset* SavePresetAs(tExSetupPreset* aPreset);
  void SavePresetAsQuery(tExSetupPreset* aPreset, tPresetEventProc aSuccessProc);
  void RenamePreset(tExSetupPreset* aPreset, const QString& aTitle);
  void RenamePresetQuery(tExSetupPreset* aPreset, tEventProc aSuccessProc);
  int RemovePreset(tExSetupPreset* aPreset);
  int Remove(tExSetupPreset* aPreset);
  void RemoveUserPresets();
  bool IsDefaultPreset(const tExSetupPreset* aPreset) const;
  bool IsSelectedPreset(const tExSetupPreset* aPreset) const;
  tExSetupPreset* GetFactory(tExerciseID aExerciseID, const QString& aFactoryID) const;
  bool VerifySelectedChords(tExerciseID aExerciseID);
  void DoSelectedExSetupChanged(tSender aSender, tExSetupBase* aExSetup);

  // ---- the presets XML ----
  void LoadFromXMLStream(QIODevice& aStream, bool aIsFactoryPreload);
  void ReadFromXMLnode(const QDomElement& aMainNode, tLessonVersion aLessonVersion, bool aIsFactoryPreload);
  void WriteToXMLnode(QDomElement& aMainNode, tLessonVersion aLessonVersion);
  void PostProcessPresetLoad();

  // ---- factory titles ----
  void LoadFactoryTitlesLanguage(tSender aSender);
  void CopyFactoryPresetTitlesToClipboard();

  tPresetNotifyEvent& OnSelectedModifiedChanged() { return fOnSelectedModifiedChanged; }
  void SetOnSelectedModifiedChanged(tPresetNotifyEvent aValue) { fOnSelectedModifiedChanged = std::move(aValue); }
  tPresetsModifiedNotifyEvent& OnPresetsModified() { return fOnPresetsModified; }
  void SetOnPresetsModified(tPresetsModifiedNotifyEvent aValue) { fOnPresetsModified = std::move(aValue); }

private:
  void DoSelectedModifiedChanged(tExSetupPreset* aPreset);
  void DoPresetsModified(bool aSaveImmediately, tExSetupPreset* aPreset, const char* aCaller);
  tExSetupPreset* Append(std::unique_ptr<tExSetupPreset> aPreset);
  tExSetupPreset* InsertAt(int aIndex, std::unique_ptr<tExSetupPreset> aPreset);

  std::vector<std::unique_ptr<tExSetupPreset>> fItems;
  tScoreLibraryBase* fScoreLibrary = nullptr;
  tEnumArray<tExerciseID, tExSetupPreset*> fSelectedPreset{};
  tEnumArray<tExerciseID, tExSetupPreset*> fDefaultPreset{};
  tPresetNotifyEvent fOnSelectedModifiedChanged;
  tPresetsModifiedNotifyEvent fOnPresetsModified;
  std::unique_ptr<tExSetupBase> fExSetupForExercise;
  tExerciseID fActiveExerciseID = tExerciseID::excNone;
};

// The factory id's number N of "fi" + N; False (after the report) for other ids.
bool FactoryPresetNumber(const QString& aFactoryID, int& aNumber, const char* aCaller);
