#pragma once
// The downloaded sound bank: recognising its download, installing it into the shared data root's
// "DynamicContent/Soundfonts/" (unpacking a ZIP archive or copying a single file), finding the
// installed default bank for the synthesiser, and the preset number in a bank's file name.
//
// An installation is prepared in a staging folder beside "Soundfonts/"; only when it is complete
// are the old banks deleted and the new files moved in, so a failed installation keeps the bank
// that worked. Archive entries are checked before anything is written: no absolute names, no
// "..", no backslashes, at most 1 GiB in all.

#include <QString>

#include <cstdint>

struct tDownloadFileInfo;

class tPlaySoundFont
{
public:
  static constexpr const char* cSoundFontFileId = "play_sf_complete";
  static constexpr const char* cDefaultBankName = "FluidR3 GM Korvane.sf2";
  static constexpr int64_t cMaxInstallBytes = int64_t(1) << 30;

  static bool IsSoundFontFileId(const tDownloadFileInfo& aFileInfo);
  // True when the bank was installed; then the message asking for a restart is shown and the
  // downloaded file deleted.
  static bool InstallSoundFont(const tDownloadFileInfo& aFileInfo);
  // The installed default bank: its folder (ending with "/") and its file name without ".sf2".
  static bool IsSoundFontInstalled(QString& aPath, QString& aSoundFontName);
  // The name without every "play_Fluid" and ".sf2" (any case) when it is a whole number from 0 to
  // 127; otherwise -1.
  static int GetIndividualSoundFontPresetNum(const QString& aSoundFontName);
  // Whether an archive entry's name may be extracted: relative, no "..", no backslash, no empty
  // part (a folder entry may end with "/").
  static bool IsSafeArchiveName(const QString& aName);
  // Extracts every entry of the archive into aDestFolder (created); False, having written
  // nothing outside aDestFolder, when the archive cannot be read, an entry's name is not safe or
  // the entries hold more than cMaxInstallBytes.
  static bool ExtractArchive(const QString& aArchive, const QString& aDestFolder, QString& aError);
};
