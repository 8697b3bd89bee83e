#pragma once
// The files the login user opened last, most recent first; four of them are kept in the user's
// settings record.

#include <QStringList>

class QAction;
class tUserSettings;

class tRecentFiles
{
public:
  static constexpr int cStoredCount = 4;

  void AddFilename(const QString& aFileName);
  // Reads the process-wide settings of the login user (nothing when there are none).
  void LoadFromSettings();
  void LoadFromSettings(const tUserSettings& aSettings);
  void SaveToSettings(tUserSettings& aSettings) const;
  QString GetRecentFileName(int aIndex) const;
  QString GetRecentFileNameShort(int aIndex) const;
  // For the menu item whose data is n (1-based): shown for an existing entry n - 1, with the
  // text "&n <short name>", the full name as hint, enabled only when the file exists.
  void SetMenuItem(QAction& aMenuItem) const;

  const QStringList& FileList() const { return fFilenameList; }

private:
  QStringList fFilenameList;
};
