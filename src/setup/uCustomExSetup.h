#pragma once
// The custom setups of the generation before presets: one setup for each exercise 1..14 in one
// binary stream (a file, or a Base64 text kept in the user's data). Read so that a user of that
// generation keeps their setups (they become the modified copies of the default presets);
// written for lv63 to lv72.
//
// Stream: a 16-byte version tag, the stream sections of exercises 1..14 in order, then from lv63
// on the 14 u16 question counts.
//
// Main thread only.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "setup/uExSetup.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;
class tScoreLibraryBase;
class tToneLibraryRemap;
class tCustomExSetupPresets;

class tCustomExSetup
{
public:
  // The setups of exercises 1..14 with their defaults.
  explicit tCustomExSetup(tScoreLibraryBase* aScoreLibrary);
  ~tCustomExSetup();
  tCustomExSetup(const tCustomExSetup&) = delete;
  tCustomExSetup& operator=(const tCustomExSetup&) = delete;

  void Assign(const tCustomExSetup& aCustomExSetup);
  void SetDefaultValues();
  // False without a message for a missing file; otherwise a failure to open or read is shown
  // unless aSilent.
  bool LoadFromFile(const QString& aFilename, bool aSilent);
  // Replaces the file safely; False when anything failed.
  bool SaveToFile(const QString& aFilename, tLessonVersion aLessonVersion);
  // False (nothing changed) for an unknown tag; False when a section fails (the setups read
  // before it keep their new values).
  bool LoadFromStream(QIODevice& aStream);
  // A version without a tag (before lv63) is reported and written without one; the bytes written.
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion);
  QString GetAsBase64String();
  void SetAsBase64String(const QString& aValue);
  QString AsBase64String() { return GetAsBase64String(); }
  void RemapCustomIndexes(const tToneLibraryRemap& aRemapList);
  bool VerifySelectedChords();

  // The setup of exercise 1..14 (nullptr for excNone).
  tExSetupBase* Exercise(tExerciseID aExerciseID) const { return fExercise[aExerciseID].get(); }
  tScoreLibraryBase* ScoreLibrary() const { return fScoreLibrary; }

  // The 16-byte tag of a lesson version (empty for versions without one).
  static QByteArray VersionTag(tLessonVersion aLessonVersion);

private:
  tScoreLibraryBase* fScoreLibrary = nullptr;
  tEnumArray<tExerciseID, std::unique_ptr<tExSetupBase>> fExercise;
};

// The conversion at login: when the preset collection is empty and the user has a legacy text,
// every legacy setup that differs from its exercise's default preset becomes that preset's
// modified copy. Whether a conversion ran.
bool ConvertLegacyCustomSetups(tCustomExSetupPresets& aPresets, const QString& aLegacyBase64);
