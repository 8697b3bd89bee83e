// The course container reader. The input is the container file (".tut", a ZIP archive). Its
// configuration is read first (ccpConfig); the record it gives, or a fixed record of a
// components container when it gives none, is put into the configuration list under the
// harness's container path, and everything is read (ccpAll). Every stream read stays within the
// bound of its kind and a record holds at most one course, text and assets component.
#include "kvFuzzSupport.h"

#include "courses/uCourseContainer.h"
#include "courses/uCourseTextParser.h"
#include "foundation/uOSCommon_Paths.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>

#include <cstdlib>

namespace {

// Archives of real containers are a few megabytes; the entries inside may inflate far more,
// up to the bounds of their kinds.
constexpr qsizetype cMaxInput = 4 * 1024 * 1024;

void CheckComponents(const tCourseContainerComponents& aComponents)
{
  using enum tCourseComponentType;
  for (const tCourseContainerComponent& c : aComponents.Components)
    FuzzCheck(c.Stream.size() <= CourseComponentMaxBytes(c.ComponentType));
  for (const tCourseComponentType type : {ccpCourse, ccpLanguage, ccpAssets, ccpConfig})
    FuzzCheck(aComponents.ComponentCount(type) <= 1);
  FuzzCheck(aComponents.ComponentCount(ccpImage) <= int(aComponents.CourseConfigRec.AssetList.size()));
}

tCourseConfigRec FixedRecord()
{
  tCourseConfigRec rec;
  rec.Valid = true;
  rec.CourseIndexId = tStdCourseIndexId::citStdCourse;
  rec.CourseContainerType = tCourseContainerType::cctComponents;
  rec.CourseLanguages = {QStringLiteral("English_US"), QStringLiteral("Deutsch")};
  rec.AssetList = {tAssetDefinition::Create(QStringLiteral("icon"), QStringLiteral("images/icon.png")),
                   tAssetDefinition::Create(QStringLiteral("back"), QStringLiteral("images/back.png"))};
  return rec;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  gPath.Init();
  gPath.SetProgramFolder(FuzzFolder() + QStringLiteral("program/"));
  QDir().mkpath(gPath.CoursesFolder());
  tCourseConfig::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  using enum tCourseComponentType;
  if (aSize > size_t(cMaxInput))
    return 0;
  const QString path = gPath.CoursesFolder() + QStringLiteral("Fuzz.tut");
  if (!FuzzWriteFile(path, FuzzBytes(aData, aSize)))
    return 0;

  tCourseContainerComponents components;
  tCourseContainer::CourseContainerComponents(components, path, ccpConfig);
  CheckComponents(components);
  FuzzCheck(components.Components.size() <= 1);

  tCourseConfigRec rec;
  tCourseContainerComponent config;
  bool read = false;
  if (components.GetComponent(ccpConfig, 0, config)) {
    QBuffer stream(&config.Stream);
    stream.open(QIODevice::ReadOnly);
    read = tCourseConfig::LoadCourseConfig(&stream, rec);
  }
  if (!read)
    rec = FixedRecord();
  rec.CoursePrefix = QStringLiteral("Fuzz");
  tCourseConfig::Clear();
  tCourseConfig::Add(rec);

  const QString language = rec.CourseLanguages.isEmpty() ? QStringLiteral("English_US") : rec.CourseLanguages.first();
  tCourseContainer::CourseContainerComponents(components, path + QStringLiteral("::") + language, ccpAll);
  CheckComponents(components);
  tCourseContainerComponent text;
  if (components.GetComponent(ccpLanguage, 0, text)) {
    static const QRegularExpression cBreak(QStringLiteral("\r\n|\r|\n"));
    tCourseText courseText;
    int module = 0, lesson = 0, activity = 0;
    (void)ImportFromStringList(QString::fromUtf8(text.Stream).split(cBreak), courseText, module, lesson, activity);
  }
  components.FreeStreams();
  tCourseConfig::Clear();
  return 0;
}
