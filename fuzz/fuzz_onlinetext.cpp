// The plain texts the online area reads from the web host and its own small files: the first
// byte picks the reader, the rest is its input.
//   0  lines of the download list and the local index: each accepted line is written and read
//      back to the same entry; the remote list as a whole;
//   1  live-information lines: each coded line is written (as the test dump does) and read back
//      to the same filters; the cache's day line;
//   2  the client-id file: loaded, written and loaded again to the same lines;
//   3  the update check's build line;
//   4  a sound-bank archive: extracted into a folder; nothing may appear outside it.
#include "kvFuzzSupport.h"

#include "online/uCheckForInfo.h"
#include "online/uCheckForUpdates.h"
#include "online/uClientIdFile.h"
#include "online/uDownloadFiles.h"
#include "online/uPlaySoundFont.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

// The text files are capped at 1 MiB by their readers; archives are kept small so that a
// highly compressed entry stays far below the installation bound.
constexpr qsizetype cMaxText = 1024 * 1024;
constexpr qsizetype cMaxArchive = 16 * 1024;

void DownloadLines(const QString& aText)
{
  const QStringList lines = TextToLines(aText);
  for (const QString& line : lines) {
    tDownloadFileInfo info;
    if (!info.FromLine(line)) {
      FuzzCheck(info.fId.isEmpty() && info.fUrl.isEmpty());
      continue;
    }
    FuzzCheck(!info.fId.isEmpty() && !info.fUrl.isEmpty() && !(info.fHash == 0 && info.fVersion == -1));
    const QString name = info.GetLocalFilename();
    FuzzCheck(!name.isEmpty() && name != QLatin1String("..") && !name.contains(u'/'));
    tDownloadFileInfo again;
    FuzzCheck(again.FromLine(info.ToLine()));
    FuzzCheck(again.fId == info.fId && again.fSize == info.fSize && again.fHash == info.fHash &&
              again.fVersion == info.fVersion && again.fDownloadState == info.fDownloadState &&
              again.fUrl == info.fUrl && again.fComment == info.fComment);
    FuzzCheck(DownloadStateFromText(DownloadStateName(info.fDownloadState)) == info.fDownloadState);
  }
  bool headerOk = false;
  const auto entries = tDownloadFiles::ParseRemoteList(lines, headerOk);
  FuzzCheck(headerOk || entries.empty());
}

void LiveInfoLines(const QString& aText)
{
  QStringList lines = TextToLines(aText);
  for (const QString& line : lines) {
    tInfoCodedData data;
    if (!data.SetAsString(line))
      continue;
    FuzzCheck(!data.HtmlInfoText.isEmpty());
    tInfoCodedData again;
    FuzzCheck(again.SetAsString(data.GetAsString()));
    FuzzCheck(again.fBits == data.fBits && again.VersionFrom == data.VersionFrom && again.VersionTo == data.VersionTo &&
              again.CountryCodes == data.CountryCodes && again.Languages == data.Languages &&
              again.HtmlInfoText == data.HtmlInfoText);
    if (!data.CountryCodes.isEmpty())
      FuzzCheck(again.ExcludeCountries == data.ExcludeCountries);
    if (!data.Languages.isEmpty())
      FuzzCheck(again.ExcludeLanguages == data.ExcludeLanguages);
    if (data.DateFrom > 0)
      FuzzCheck(again.DateFrom == data.DateFrom);
    if (data.DateTo > 0)
      FuzzCheck(again.DateTo == data.DateTo);
    data.IsInMainFilter(tLiveInfoUserKind::likCloudStudent, 0x07000057, QStringLiteral("SE"),
                        QStringLiteral("English_US"));
    data.ShowInLiveInfo(false, true);
  }
  const qsizetype count = lines.size();
  tLiveInfo::TakeCacheDay(lines);
  FuzzCheck(lines.size() == std::max<qsizetype>(0, count - 1));
}

void ClientIdFile(const QByteArray& aBytes)
{
  QByteArray bytes = aBytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  tClientIdFile file;
  FuzzCheck(file.LoadFromStream(buffer));
  const QString id = file.ClientId();
  FuzzCheck(file.Lines().size() >= 4);
  QByteArray written = file.ToBytes();
  QBuffer again(&written);
  again.open(QIODevice::ReadOnly);
  tClientIdFile reread;
  FuzzCheck(reread.LoadFromStream(again));
  FuzzCheck(reread.Lines() == file.Lines() && reread.ClientId() == id);
}

void Archive(const QByteArray& aBytes)
{
  const QString base = FuzzFolder() + QStringLiteral("archive/");
  QDir(base).removeRecursively();
  QDir().mkpath(base);
  const QString zip = base + QStringLiteral("bank.zip");
  FuzzCheck(FuzzWriteFile(zip, aBytes));
  QString error;
  tPlaySoundFont::ExtractArchive(zip, base + QStringLiteral("into/"), error);
  // Nothing outside the destination but the archive itself.
  QDirIterator it(FuzzFolder(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!path.startsWith(base))
      continue;  // the harness's own folders (XDG homes)
    FuzzCheck(path == zip || path == base + QStringLiteral("into") || path.startsWith(base + QStringLiteral("into/")));
  }
  FuzzCheck(!QFile::exists(FuzzFolder() + QStringLiteral("x.sf2")));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QByteArray input = FuzzBytes(aData, aSize);
  if (input.isEmpty() || input.size() > cMaxText)
    return 0;
  const QByteArray body = input.mid(1);
  switch (uint8_t(input[0]) % 5) {
    case 0: DownloadLines(QString::fromUtf8(body)); break;
    case 1: LiveInfoLines(QString::fromUtf8(body)); break;
    case 2: ClientIdFile(body); break;
    case 3: FuzzCheck(tUpdateCheck::ParseBuildLine(TextToLines(QString::fromUtf8(body))) >= -1); break;
    case 4:
      if (body.size() <= cMaxArchive)
        Archive(body);
      for (const QString& name : QString::fromUtf8(body).split(u'\n')) {
        if (!tPlaySoundFont::IsSafeArchiveName(name))
          continue;
        const QString inside = QDir::cleanPath(QStringLiteral("/base/") + name);
        FuzzCheck(inside.startsWith(QStringLiteral("/base/")));
      }
      break;
  }
  return 0;
}
