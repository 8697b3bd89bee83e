#pragma once
// The update check: once per run, after the first login, the newest build number of the
// program's update channel is fetched from the web host; when it is newer than the running build
// and the user was not told about it yet (or asked to be reminded a week ago), an HTML message box
// offers the update page. The update page is also opened on demand (CheckForUpdates). Main thread.

#include "online/uCheckForInfo.h"
#include "users/uUserProfile.h"

#include <QString>
#include <QStringList>

#include <memory>

class tUpdateCheck : public tHTTPGetTextFile
{
public:
  // The update channel: it names the remote build file and keys the user's record.
  static constexpr const char* cChannelId = "korvane7";

  // Requests "download/korvane7.txt" (purpose 104) unless no user is logged in (internal
  // warning, nothing requested).
  explicit tUpdateCheck(bool aAutoDestroy);

  // The build number of the remote file; -1 until a first line that is a whole number arrived.
  int RemoteBuild() const { return fRemoteBuild; }

  static bool CheckForUpdatesEnabled() { return true; }
  // Opens the update page; when the desktop cannot open it, shows its address (every "&" doubled).
  static void CheckForUpdates();
  // -1: no answer yet (or no check); 1: a newer build exists; 0: none.
  static int UpdatesAvailable();
  static QString GenerateUpdateURL();
  // The build code of the page address: 4 x the own build (0 outside 0..1023) in upper-case base
  // 36, at least two characters.
  static QString BuildCode(int aOwnBuild);
  // Stores the notified build, its time and the choice in the login user's record and saves the
  // login user's file.
  static void SaveLoginUser(int aBuild, double aTime, tLastNotifiedUpdateOption aOption);
  // The running build.
  static int OwnBuild();

  // The success event of the remote file (public for the fuzzing harness).
  void OnBuildFileReceived(tSender aSender, const QStringList& aLines);
  // Reads the first line's build number; -1 when it is not a whole number of 0 or more.
  static int ParseBuildLine(const QStringList& aLines);

private:
  void ShowCheckForUpdates(int aRemoteBuild);

  int fRemoteBuild = -1;
};

// The check of the run: made by the kernel after the first login, freed at shutdown.
extern std::unique_ptr<tUpdateCheck> gUpdateCheck;
