// Course files. Byte 0 picks the reader: 0 the whole course reader, 1 the header-only reader,
// 2 a "KVTA" course-asset chunk body. A course that loads is written again in its version (its
// id locked) and must load again alike: the same header texts, modules, lessons and setups'
// exercises; asset bodies that load are written and read again with as many assets.
#include "kvFuzzSupport.h"

#include "courses/uCourse.h"
#include "courses/uCourseAssets.h"
#include "library/uScoreLibrary_Stream.h"
#include "score/uSheet.h"

#include <QBuffer>

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  SetScreenScale(1.0);
  return 0;
}

namespace {

void CheckAlike(tFileCourse& aFirst, tFileCourse& aSecond)
{
  const tCourseHeader& a = aFirst.Header();
  const tCourseHeader& b = aSecond.Header();
  FuzzCheck(a.fTitle == b.fTitle && a.fDescription == b.fDescription && a.fAuthor == b.fAuthor);
  FuzzCheck(a.fOrganizeType == b.fOrganizeType && a.GetUniqueCourseID() == b.GetUniqueCourseID());
  FuzzCheck((a.fAssets && !a.fAssets->IsEmpty() ? a.fAssets->Count() : 0) == (b.fAssets ? b.fAssets->Count() : 0));
  FuzzCheck((aFirst.ScoreLibrary() ? aFirst.ScoreLibrary()->ScoreList().Count() : 0) ==
            (aSecond.ScoreLibrary() ? aSecond.ScoreLibrary()->ScoreList().Count() : 0));
  for (int e = 0; e <= Ord(tExerciseID::excMelodyImit); ++e) {
    const tCourseModuleList& x = aFirst.GetModuleList(EnumFromOrd<tExerciseID>(e));
    const tCourseModuleList& y = aSecond.GetModuleList(EnumFromOrd<tExerciseID>(e));
    FuzzCheck(x.Count() == y.Count());
    for (int m = 0; m < x.Count(); ++m) {
      FuzzCheck(x[m]->Title() == y[m]->Title() && x[m]->Count() == y[m]->Count());
      for (int l = 0; l < x[m]->Count(); ++l) {
        // Extra data is written only under option bit 3, which the writer sets from the data
        // (never for data whose first byte is 2): what was not written cannot come back.
        if (!x[m]->Items(l)->HasOption(tLessonOption::loExtraData))
          x[m]->Items(l)->SetExtraData({});
        FuzzCheck(x[m]->Items(l)->IsEqual(*y[m]->Items(l)));
        FuzzCheck(x[m]->Items(l)->GetExerciseID() == y[m]->Items(l)->GetExerciseID());
      }
    }
  }
}

void WholeCourse(QBuffer& aIn)
{
  tFileCourse course;
  tLessonVersion version{};
  try {
    if (!course.LoadCourseFromStream(aIn, version))
      return;
  } catch (const std::exception&) {
    return;  // the reader's raised checks: the load failed
  }
  // Everything the model offers works on what was read.
  for (int e = 0; e <= Ord(tExerciseID::excMelodyImit); ++e) {
    const tCourseModuleList& list = course.GetModuleList(EnumFromOrd<tExerciseID>(e));
    for (int m = 0; m < list.Count(); ++m) {
      (void)list[m]->GetTitle();
      for (int l = 0; l < list[m]->Count(); ++l) {
        tCourseLesson* lesson = list[m]->Items(l);
        (void)lesson->GetNumberedTitle();
        (void)lesson->GetDescriptionHTML();
        (void)lesson->GetVisibleSettings();
      }
    }
  }
  course.Header().fLockCourseID = true;
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  FuzzCheck(course.SaveCourseToStream(out, version));
  QByteArray written = out.data();
  QBuffer in(&written);
  in.open(QIODevice::ReadOnly);
  tFileCourse again;
  tLessonVersion againVersion{};
  FuzzCheck(again.LoadCourseFromStream(in, againVersion) && againVersion == version);
  CheckAlike(course, again);
}

void HeaderOnly(QBuffer& aIn)
{
  tLessonVersion version{};
  std::unique_ptr<tCourseHeader> header = tCourseHeader::LoadCreateHeaderFromStream(&aIn, version);
  if (header) {
    (void)header->GetTitle();
    (void)header->GetUniqueCourseID();
  }
}

void AssetBody(QBuffer& aIn)
{
  tCourseAssets assets;
  FuzzCheck(assets.LoadFromStream(aIn, aIn.size(), tLessonVersion::lv71));
  FuzzCheck(aIn.atEnd());
  for (int i = 0; i <= Ord(tCourseAssetStrIndex::casNotUsed9); ++i)
    (void)assets.GetAssetString(EnumFromOrd<tCourseAssetStrIndex>(i));
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  assets.SaveToStream(out);
  QByteArray body = out.data().mid(8);
  QBuffer in(&body);
  in.open(QIODevice::ReadOnly);
  tCourseAssets again;
  FuzzCheck(again.LoadFromStream(in, body.size(), tLessonVersion::lv71));
  FuzzCheck(again.Count() == assets.Count());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1)
    return 0;
  QByteArray bytes = FuzzBytes(aData + 1, aSize - 1);
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  switch (aData[0] % 3) {
    case 0: WholeCourse(in); break;
    case 1: HeaderOnly(in); break;
    default: AssetBody(in); break;
  }
  return 0;
}
