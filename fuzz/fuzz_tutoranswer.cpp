// The course-file answers of the online service as the synchroniser takes them: the input is the
// answer body of a gettutor request after a status 200. A successful answer writes its course
// files into the account's cloud-cache folder; an error answer naming a course the service does
// not have deletes that course file. Whatever the names in the answer, nothing is written or
// deleted outside the folder, only ".tut" files are written, and the account's own files stay.
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "online/uCloudCourseCache.h"
#include "online/uCloudSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An answer holds a few course files; the request table's own bound is 64 MiB.
constexpr qsizetype cMaxInput = 1024 * 1024;
const QString cAccount = QStringLiteral("fuzz");
const QByteArray cSentinel = "keep";

QString Folder()
{
  return gPath.GetCloudCacheFolderPath();
}

QString Outside()
{
  return QDir(Folder()).absoluteFilePath(QStringLiteral("../a.tut"));
}

void Prepare()
{
  if (gPath.CloudAccountName() != cAccount)
    gPath.SetCloudAccountLoggedIn(true, cAccount, tCloudApiVersion::cavApi12);
  QDir().mkpath(Folder());
  FuzzWriteFile(Outside(), cSentinel);
  FuzzWriteFile(gPath.GetCloudCacheFilePath(QStringLiteral("Class.da6")), cSentinel);
  FuzzWriteFile(gPath.GetCloudCacheFilePath(QStringLiteral("Assignment.da7")), cSentinel);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QByteArray input = FuzzBytes(aData, aSize);
  if (input.size() > cMaxInput)
    return 0;
  Prepare();
  const QStringList rootBefore =
      QDir(Folder() + QStringLiteral("..")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  {
    gCloudCourseCache = std::make_unique<tCloudCourseCache>();
    tCloudSync sync(nullptr, nullptr);
    sync.WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
    auto request =
        std::make_unique<tAsyncHTTPSend>(QStringLiteral("http://127.0.0.1/api/1.2"), tHTTPRequestMethod::hrmPost);
    request->SetResponseStatus(200, QStringLiteral("OK"));
    request->SetRequestType(Ord(tHTTPRequestCommandType::ctGetTutor));
    request->ResponseDocument()->write(input);
    request->ResponseDocument()->seek(0);
    sync.WebConnector().DoOnComplete(request.get());
    // Every course the local list took is a ".tut" file directly in the folder.
    for (int i = 0; i < gCloudCourseCache->LocalList().Count(); ++i) {
      const QString name = gCloudCourseCache->LocalList().Items(i)->Filename;
      FuzzCheck(name.endsWith(QStringLiteral(".tut"), Qt::CaseInsensitive) && !name.contains(QLatin1Char('/')));
    }
    gCloudCourseCache.reset();
  }
  // Nothing outside the folder changed; the account's own files are untouched.
  FuzzCheck(QDir(Folder() + QStringLiteral("..")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries) == rootBefore);
  QFile outside(Outside());
  FuzzCheck(outside.open(QIODevice::ReadOnly) && outside.readAll() == cSentinel);
  for (const char* own : {"Class.da6", "Assignment.da7"}) {
    QFile file(gPath.GetCloudCacheFilePath(QString::fromLatin1(own)));
    FuzzCheck(file.open(QIODevice::ReadOnly) && file.readAll() == cSentinel);
  }
  // Only course files were written; they go again so that the folder stays small.
  for (const QFileInfo& entry : QDir(Folder()).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
    const QString name = entry.fileName();
    if (name == QLatin1String("Class.da6") || name == QLatin1String("Assignment.da7"))
      continue;
    FuzzCheck(entry.isFile() && name.endsWith(QStringLiteral(".tut"), Qt::CaseInsensitive));
    QFile::remove(entry.absoluteFilePath());
  }
  return 0;
}
