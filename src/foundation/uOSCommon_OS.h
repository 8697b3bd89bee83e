#pragma once
// Operating-system services: the UI language choice, the program's version, user and locale
// look-ups, the tick count, and the hand-offs to the desktop (web pages, files, mail, sound
// settings).

#include "foundation/uProgStr.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QUrl;

// ---------------------------------------------------------------------------------------------
// Languages (a language name is a language file's name without ".lan", such as "English_US")

class tLanguages : public tLanguagesBase
{
public:
  // The preferred UI language codes, then the locale's name; each code with "-" is followed by
  // the code cut before its last "-" ("en-US", "en").
  static void GetOSLanguageCodePreferredList(QStringList& aList);
  static QString GetOSLanguageCode();
  // The language names of the preferred codes, then "English_US", then the first language file
  // of aLanguagePath.
  static void GetOSLanguagePriorityList(QStringList& aList, const QString& aLanguagePath);
  // The cached choice, or the first name of the priority list whose file exists in
  // aLanguagePath (cached); empty with a warning when there is none.
  static QString ChooseLanguage(const QString& aLanguagePath);
  static void ClearCachedLanguage();
  // The language names of the program's language folder, sorted.
  static void ListLanguages(QStringList& aList);
};

// ---------------------------------------------------------------------------------------------
// Program version

struct tProgramVersion
{
  int fMajor = 0;
  int fMinor = 0;
  int fRelease = 0;

  // Major in bits 24-31, minor in bits 16-23, release in bits 0-15.
  uint32_t AsCardinal() const;
  // "7.0.87"
  QString AsText() const;
  // "Korvane 7.0.87 (Linux 6.1.0)"
  QString FullText() const;
  // The packed form of "7.0.87"; 0 unless the text is three decimal numbers separated by "."
  // that fit their fields.
  static uint32_t TextToCardinal(const QString& aText);
};

// The process-wide program version, zero until the start-up step fills it.
extern tProgramVersion gProgramVersion;

// The program's own version: major, minor and the build number (the fourth component).
void OSGetOwnFileVersion(tProgramVersion& aVersion);
QString VersionCardinalToText(uint32_t aValue);

// The running kernel's version (from its release text, such as "6.1.0-18-amd64"). Always True.
// aDetectWin11 is kept for callers; it has no meaning here.
bool OSGetVersion(int& aMajor, int& aMinor, int& aBuild, bool aDetectWin11);
// "Linux", a space, and major, ".", minor, "." and build: "Linux 6.1.0".
QString OSVersionText(bool aDetectWin11);
// The numbers of a kernel release text: "6.1.0-18-amd64" gives 6, 1, 0; missing parts are 0.
void ParseKernelRelease(const QString& aRelease, int& aMajor, int& aMinor, int& aBuild);

// ---------------------------------------------------------------------------------------------
// User, locale and folders

// The logon name, or with aFullName the account's full name (empty when it has none).
QString OSGetUserName(bool aFullName);
QString OSGetCountryCode();
bool OSIsOutsideChina();
// With "/" at the end.
QString OSGetDesktopPath();
QString OSGetDocumentsPath();

// ---------------------------------------------------------------------------------------------
// Timer and checksum

// Milliseconds of a steady clock with the top bit cleared (wrapping).
uint32_t OSTickCount();
// CRC-32 of the text's UTF-16 little-endian bytes.
uint32_t StrCrc32(const QString& aText);

// ---------------------------------------------------------------------------------------------
// Desktop hand-offs

// Opens web pages, files and mail links and starts helper programs. The program uses the
// desktop's handlers; tests install a recording launcher.
class tShellLauncher
{
public:
  virtual ~tShellLauncher() = default;
  virtual bool OpenUrl(const QUrl& aUrl);
  virtual bool IsProgramInstalled(const QString& aProgram);
  virtual bool StartProgram(const QString& aProgram, const QStringList& aArguments);
};

// The process-wide launcher; never null.
tShellLauncher& gShellLauncher();
// Installs a launcher (not owned; nullptr restores the desktop's).
void SetShellLauncher(tShellLauncher* aLauncher);

// Opens a web address or a local file with the desktop's handler; True on success.
bool OSOpenURL(const QString& aURLOrPath);
// Composes a mail in the user's mail program.
bool OSSendMail(const QString& aAddress, const QString& aSubject, const QString& aBody);
// Composes a feedback mail to the program's feedback address; an alert when that fails.
void OSSendFeedbackMail();
// Opens the desktop's sound settings (the volume control when installed).
void OSOpenSoundSettings();
