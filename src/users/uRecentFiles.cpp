/*
 * Holds the recent files most recent first and carries them to and from the user's settings
 * record, which has cStoredCount slots. AddFilename moves a name already present (compared
 * case-insensitively) to the front and otherwise prepends it; the list itself is not trimmed here,
 * so only its first cStoredCount names reach the settings. Loading stops at the first empty slot.
 * Saving writes every slot, with empty strings past the list's end. SetMenuItem builds a numbered
 * menu entry from the short and full names.
 */
#include "users/uRecentFiles.h"

#include "users/uUserSettings.h"

#include <QAction>
#include <QFileInfo>

void tRecentFiles::AddFilename(const QString& aFileName)
{
  for (qsizetype i = 0; i < fFilenameList.size(); ++i)
    if (fFilenameList[i].compare(aFileName, Qt::CaseInsensitive) == 0) {
      // The entry keeps the spelling already stored, not that of aFileName.
      fFilenameList.move(i, 0);
      return;
    }
  fFilenameList.prepend(aFileName);
}

void tRecentFiles::LoadFromSettings()
{
  fFilenameList.clear();
  if (gUserSettings)
    LoadFromSettings(*gUserSettings);
}

void tRecentFiles::LoadFromSettings(const tUserSettings& aSettings)
{
  fFilenameList.clear();
  for (int i = 0; i < cStoredCount; ++i) {
    const QString name = aSettings.D.GetRecentFile(i);
    if (name.isEmpty())
      break;
    fFilenameList << name;
  }
}

void tRecentFiles::SaveToSettings(tUserSettings& aSettings) const
{
  for (int i = 0; i < cStoredCount; ++i)
    aSettings.D.SetRecentFile(i, GetRecentFileName(i));
}

QString tRecentFiles::GetRecentFileName(int aIndex) const
{
  return aIndex >= 0 && aIndex < fFilenameList.size() ? fFilenameList[aIndex] : QString();
}

QString tRecentFiles::GetRecentFileNameShort(int aIndex) const
{
  if (aIndex < 0 || aIndex >= fFilenameList.size())
    return {};
  const QString& path = fFilenameList[aIndex];
  const QString name = QFileInfo(path).fileName();
  // A name of 25 characters or more is shown alone. Otherwise a path over 32 characters is cut:
  // "C:/Documents/Music/Exercises/set.xml" (36) gives "C:/Docum.../set.xml". Shorter paths are
  // shown whole.
  if (name.size() >= 25)
    return name;
  if (path.size() > 32)
    return path.left(8) + QStringLiteral("...") + QLatin1Char('/') + name;
  return path;
}

void tRecentFiles::SetMenuItem(QAction& aMenuItem) const
{
  // toInt() gives 0 for missing or non-numeric data, so such an item is hidden like one past the
  // list's end.
  const int n = aMenuItem.data().toInt();
  const bool visible = n - 1 >= 0 && n - 1 < fFilenameList.size();
  aMenuItem.setVisible(visible);
  if (!visible)
    return;
  aMenuItem.setText(QLatin1Char('&') + QString::number(n) + QLatin1Char(' ') + GetRecentFileNameShort(n - 1));
  aMenuItem.setStatusTip(GetRecentFileName(n - 1));
  aMenuItem.setToolTip(GetRecentFileName(n - 1));
  aMenuItem.setEnabled(QFileInfo::exists(GetRecentFileName(n - 1)));
}
