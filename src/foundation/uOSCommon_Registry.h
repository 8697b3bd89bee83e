#pragma once
// Access to the program's per-user settings store (an INI file under the user's configuration
// folder). The settings code opens the groups below and reads and writes its values.

#include <QString>

#include <memory>

class QSettings;

// The program's groups in the store.
inline constexpr const char* kRegistryGroup = "7.0";
inline constexpr const char* kRegistryGroupMidi = "7.0/MIDI";

class tOSregAccess
{
public:
  // The store at DefaultFilePath().
  tOSregAccess();
  // A store at the given INI file.
  explicit tOSregAccess(const QString& aFilePath);
  ~tOSregAccess();
  tOSregAccess(const tOSregAccess&) = delete;
  tOSregAccess& operator=(const tOSregAccess&) = delete;

  QSettings& Registry() { return *fRegistry; }
  QString FilePath() const;

  // The configuration folder of the user + "/Quillmere/Korvane Studio.ini".
  static QString DefaultFilePath();

private:
  std::unique_ptr<QSettings> fRegistry;
};

// The process-wide registry access, created by the start-up step; nullptr until then.
extern std::unique_ptr<tOSregAccess> gOSregAccess;
