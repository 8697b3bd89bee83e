/*
 * Wraps the operating system for the rest of the program: choosing the UI language from the user's
 * preferred languages and the language files found, packing and parsing version numbers, reading
 * the kernel release, user and locale data, a steady tick count, a UTF-16 CRC, and handing web
 * addresses, files, mail and helper programs to the desktop. ChooseLanguage caches its result in a
 * file-level string until ClearCachedLanguage is called. Every desktop hand-off goes through
 * gShellLauncher(), which returns the installed launcher or the built-in one that forwards to
 * QDesktopServices and QProcess.
 */
#include "foundation/uOSCommon_OS.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uCrc32.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uWINutils.h"

#include "kvVersion.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <sys/utsname.h>

// ---------------------------------------------------------------------------------------------
// Languages

namespace {
// Empty means no language has been chosen yet; ChooseLanguage fills it and ClearCachedLanguage
// empties it.
QString gCachedLanguage;

// The first "*.lan" file of a folder, without extension; empty when there is none.
QString FirstLanguageFile(const QString& aLanguagePath)
{
  QStringList names;
  // A failed listing counts the same as a folder with no language files.
  if (!OSListFileNames(QDir(aLanguagePath).filePath(QStringLiteral("*.lan")), names, false, 0))
    return {};
  return names.isEmpty() ? QString() : names.first();
}
}  // namespace

void tLanguages::GetOSLanguageCodePreferredList(QStringList& aList)
{
  QStringList codes;
  winApiUtils::GetUserPreferredUILanguages(codes);
  aList.clear();
  for (QString code : codes) {
    aList.append(code);
    // Each pass cuts at the last dash, so "zh-Hant-TW" adds "zh-Hant" and then "zh". The condition
    // dash > 0 keeps a leading dash from producing an empty code.
    for (qsizetype dash = code.lastIndexOf(QLatin1Char('-')); dash > 0; dash = code.lastIndexOf(QLatin1Char('-'))) {
      code.truncate(dash);
      aList.append(code);
    }
  }
}

QString tLanguages::GetOSLanguageCode()
{
  QStringList codes;
  GetOSLanguageCodePreferredList(codes);
  // Empty when the system reports no preferred language.
  return codes.isEmpty() ? QString() : codes.first();
}

void tLanguages::GetOSLanguagePriorityList(QStringList& aList, const QString& aLanguagePath)
{
  QStringList codes;
  GetOSLanguageCodePreferredList(codes);
  aList.clear();
  for (const QString& code : codes) {
    // Codes that have no language name are skipped.
    const QString name = LangCodeToLangName(code);
    if (!name.isEmpty())
      aList.append(name);
  }
  // The fixed fallback comes after every preferred language, and the folder's first file comes
  // last, so some language is usually found even when its name differs from every preferred one.
  aList.append(QStringLiteral("English_US"));
  const QString first = FirstLanguageFile(aLanguagePath);
  if (!first.isEmpty())
    aList.append(first);
}

QString tLanguages::ChooseLanguage(const QString& aLanguagePath)
{
  // Once a language is cached, aLanguagePath is ignored until ClearCachedLanguage is called.
  if (!gCachedLanguage.isEmpty())
    return gCachedLanguage;
  QStringList names;
  GetOSLanguagePriorityList(names, aLanguagePath);
  for (const QString& name : names) {
    // The first name in priority order whose ".lan" file exists wins; a name listed twice does no
    // harm.
    if (QFileInfo::exists(QDir(aLanguagePath).filePath(name + QStringLiteral(".lan")))) {
      gCachedLanguage = name;
      return name;
    }
  }
  kvAssert(false, "_WARNINTERNAL_tLanguages.ChooseLanguage: No language found");
  return {};
}

void tLanguages::ClearCachedLanguage()
{
  gCachedLanguage.clear();
}

void tLanguages::ListLanguages(QStringList& aList)
{
  OSListFileNames(QDir(gPath.LanguageFolder()).filePath(QStringLiteral("*.lan")), aList, false, 0);
}

// ---------------------------------------------------------------------------------------------
// Program version

tProgramVersion gProgramVersion;

uint32_t tProgramVersion::AsCardinal() const
{
  // Each field is masked to its width. For example, 7.0.87 packs to 0x07000057, which is 7<<24 |
  // 0<<16 | 87.
  return (static_cast<uint32_t>(fMajor & 0xFF) << 24) | (static_cast<uint32_t>(fMinor & 0xFF) << 16) |
         static_cast<uint32_t>(fRelease & 0xFFFF);
}

QString tProgramVersion::AsText() const
{
  return OSFormat("%d.%d.%d", {fMajor, fMinor, fRelease});
}

QString tProgramVersion::FullText() const
{
  return OSFormat("%s %d.%d.%d (%s)", {QStringLiteral("Korvane"), fMajor, fMinor, fRelease, OSVersionText(false)});
}

uint32_t tProgramVersion::TextToCardinal(const QString& aText)
{
  const QStringList parts = aText.split(QLatin1Char('.'));
  if (parts.size() != 3)
    return 0;
  int numbers[3] = {};
  const int limits[3] = {0xFF, 0xFF, 0xFFFF};
  for (int i = 0; i < 3; ++i) {
    const QString& part = parts[i];
    // At most nine digits, so toInt cannot overflow an int before the range check.
    if (part.isEmpty() || part.size() > 9)
      return 0;
    // Only ASCII digits count, so a sign, a space or "1e3" makes the whole text invalid.
    for (QChar c : part)
      if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return 0;
    numbers[i] = part.toInt();
    // A field above its limit (major 255, minor 255, release 65535) makes the text invalid instead
    // of being masked.
    if (numbers[i] > limits[i])
      return 0;
  }
  return tProgramVersion{numbers[0], numbers[1], numbers[2]}.AsCardinal();
}

void OSGetOwnFileVersion(tProgramVersion& aVersion)
{
  aVersion.fMajor = KV_VERSION_MAJOR;
  aVersion.fMinor = KV_VERSION_MINOR;
  aVersion.fRelease = KV_VERSION_BUILD;
}

QString VersionCardinalToText(uint32_t aValue)
{
  // The reverse of AsCardinal: 0x07000057 gives "7.0.87".
  return OSFormat("%d.%d.%d", {static_cast<int>(aValue >> 24), static_cast<int>((aValue >> 16) & 0xFF),
                               static_cast<int>(aValue & 0xFFFF)});
}

void ParseKernelRelease(const QString& aRelease, int& aMajor, int& aMinor, int& aBuild)
{
  int numbers[3] = {};
  int index = 0;
  qsizetype pos = 0;
  // Reads at most three dot-separated numbers. In "6.1.0-18-amd64" the dash after 0 ends the loop;
  // an empty text or a text starting with a non-digit leaves all three at 0.
  while (index < 3 && pos < aRelease.size() && aRelease[pos].isDigit()) {
    int value = 0;
    // The cap stops accumulating before an int can overflow; the digit that remains is not a dot,
    // so parsing ends there.
    while (pos < aRelease.size() && aRelease[pos].isDigit() && value < 100000000)
      value = value * 10 + aRelease[pos++].digitValue();
    numbers[index++] = value;
    if (pos < aRelease.size() && aRelease[pos] == QLatin1Char('.'))
      ++pos;
    else
      break;
  }
  aMajor = numbers[0];
  aMinor = numbers[1];
  aBuild = numbers[2];
}

bool OSGetVersion(int& aMajor, int& aMinor, int& aBuild, bool aDetectWin11)
{
  Q_UNUSED(aDetectWin11);
  utsname info{};
  QString release;
  // When uname fails the release stays empty, and the version reads 0.0.0.
  if (uname(&info) == 0)
    release = QString::fromLatin1(info.release);
  ParseKernelRelease(release, aMajor, aMinor, aBuild);
  return true;
}

QString OSVersionText(bool aDetectWin11)
{
  int major = 0, minor = 0, build = 0;
  OSGetVersion(major, minor, build, aDetectWin11);
  return OSFormat("Linux %d.%d.%d", {major, minor, build});
}

// ---------------------------------------------------------------------------------------------
// User, locale and folders

QString OSGetUserName(bool aFullName)
{
  QString name;
  // Any failed look-up gives an empty name, not a partial one.
  if (!winApiUtils::GetUserName(name))
    return {};
  if (aFullName && !winApiUtils::GetUserFullName(name))
    return {};
  return name;
}

QString OSGetCountryCode()
{
  return winApiUtils::GetUserDefaultCountryCode2();
}

bool OSIsOutsideChina()
{
  // Compares against the two-letter country code exactly as the locale reports it.
  return OSGetCountryCode() != QLatin1String("CN");
}

QString OSGetDesktopPath()
{
  QString path;
  winApiUtils::GetFolderPath(winApiUtils::CSIDL_DESKTOPDIRECTORY, path);
  return path;
}

QString OSGetDocumentsPath()
{
  const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Adds the trailing "/" unless the path already has one; an empty location stays empty.
  if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
    return path;
  return path + QLatin1Char('/');
}

// ---------------------------------------------------------------------------------------------
// Timer and checksum

uint32_t OSTickCount()
{
  // Clearing bit 31 keeps the value non-negative when it is stored in a signed 32-bit int.
  return gClock().TickCount() & 0x7FFFFFFFu;
}

uint32_t StrCrc32(const QString& aText)
{
  QByteArray bytes;
  // Low byte then high byte per UTF-16 unit, that is UTF-16LE. For example, "A" hashes the bytes
  // 0x41 0x00.
  bytes.reserve(aText.size() * 2);
  for (QChar c : aText) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return Crc32(bytes.constData(), static_cast<int>(bytes.size()));
}

// ---------------------------------------------------------------------------------------------
// Desktop hand-offs

namespace {
tShellLauncher gDesktopLauncher;
tShellLauncher* gLauncher = nullptr;
}  // namespace

bool tShellLauncher::OpenUrl(const QUrl& aUrl)
{
  return QDesktopServices::openUrl(aUrl);
}

bool tShellLauncher::IsProgramInstalled(const QString& aProgram)
{
  return !QStandardPaths::findExecutable(aProgram).isEmpty();
}

bool tShellLauncher::StartProgram(const QString& aProgram, const QStringList& aArguments)
{
  return QProcess::startDetached(aProgram, aArguments);
}

tShellLauncher& gShellLauncher()
{
  // A launcher installed for tests takes precedence; otherwise the file-level desktop launcher is
  // used.
  return gLauncher ? *gLauncher : gDesktopLauncher;
}

void SetShellLauncher(tShellLauncher* aLauncher)
{
  gLauncher = aLauncher;
}

bool OSOpenURL(const QString& aURLOrPath)
{
  if (aURLOrPath.isEmpty())
    return false;
  // Text with no scheme, such as "docs/a.pdf", becomes a local file. An absolute path is always
  // treated as a file, even when the tolerant parse found a scheme in it.
  QUrl url(aURLOrPath, QUrl::TolerantMode);
  if (url.scheme().isEmpty() || QDir::isAbsolutePath(aURLOrPath))
    url = QUrl::fromLocalFile(aURLOrPath);
  return gShellLauncher().OpenUrl(url);
}

bool OSSendMail(const QString& aAddress, const QString& aSubject, const QString& aBody)
{
  // Subject and body are percent-encoded as a whole, so that "&", "#" or "?" in them cannot
  // end the field early; spaces become %20 and line breaks %0D%0A.
  QString link = QStringLiteral("mailto:") + aAddress;
  // A body alone still gets an empty "?subject=" so that "&body=" has a query to join. A subject
  // "a&b" is sent as "a%26b".
  if (!aSubject.isEmpty() || !aBody.isEmpty()) {
    link += QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(aSubject));
    if (!aBody.isEmpty())
      link += QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(aBody));
  }
  return OSOpenURL(link);
}

void OSSendFeedbackMail()
{
  // The subject carries the program version, a "b" marker and the OS version text.
  const QString subject =
      OSFormat("Korvane feedback (%s%s/%s)", {gProgramVersion.AsText(), QStringLiteral("b"), OSVersionText(true)});
  const QString address = gContactInfo.GetURL(0);
  // The alert text is a program string formatted with the address, so the user can write to it by
  // hand.
  if (!OSSendMail(address, subject, QString()))
    OSShowMessage(tOSMessageType::omtAlert, 1, OSFormat(gProgStr.Lines(5002), {address}), QString());
}

void OSOpenSoundSettings()
{
  const QString volumeControl = QStringLiteral("pavucontrol");
  // Nothing happens when the volume control is not installed.
  if (gShellLauncher().IsProgramInstalled(volumeControl))
    gShellLauncher().StartProgram(volumeControl, {});
}
