// The class readers: the class file of the online account and the stream form of a student's
// enrolled classes. The first byte picks the reader; the rest is its input.
//   0: the class file (only classes with an ID above 0), then one class saved in place
//   1: the class file with every record, then the whole file written and read again
//   2: the enrolled-classes stream
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "users/uClasses.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

// About 200 classes; a teacher's account holds far fewer.
constexpr qsizetype cMaxInput = 200 * tFileClassV6::cSize;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  gPath.Init();
  gPath.SetCloudAccountLoggedIn(true, QStringLiteral("fuzz"), tCloudApiVersion::cavApi12);
  QDir().mkpath(QFileInfo(gPath.ClassFile()).path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QByteArray input = FuzzBytes(aData, aSize);
  if (input.isEmpty() || input.size() > cMaxInput)
    return 0;
  const QByteArray body = input.mid(1);
  switch (uint8_t(input[0]) % 3) {
    case 0:
    case 1: {
      const bool all = uint8_t(input[0]) % 3 == 1;
      if (!FuzzWriteFile(gPath.ClassFile(), body))
        return 0;
      QFile::remove(QFileInfo(gPath.ClassFile()).path() + QStringLiteral("/Class.bak"));
      tClasses classes;
      FuzzCheck(classes.LoadClassFile(gPath.ClassFile(), all));
      FuzzCheck(classes.Count() <= body.size() / tFileClassV6::cSize);
      for (int i = 1; i < classes.Count(); ++i)
        FuzzCheck(classes.GetItem(i - 1)->Name().compare(classes.GetItem(i)->Name(), Qt::CaseInsensitive) <= 0);
      if (!all) {
        if (classes.Count() > 0) {
          FuzzCheck(classes.SaveClass(*classes.GetItem(0)));
          tClasses again;
          FuzzCheck(again.LoadClassFile(gPath.ClassFile(), false));
          FuzzCheck(again.Count() == classes.Count());
        }
        break;
      }
      FuzzCheck(classes.SaveClasses(true));
      tClasses again;
      FuzzCheck(again.LoadClassFile(gPath.ClassFile(), true));
      FuzzCheck(again.Count() == classes.Count());
      break;
    }
    case 2: {
      QByteArray bytes = body;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::ReadOnly);
      tEnrolledClasses enrolled;
      const bool whole = enrolled.LoadFromStream(buffer);
      FuzzCheck(enrolled.Count() <= body.size() / 4);
      QBuffer out;
      out.open(QIODevice::ReadWrite);
      FuzzCheck(enrolled.SaveToStream(out) == 4 + 4 * enrolled.Count());
      if (whole)
        FuzzCheck(out.data() == body.left(out.data().size()));
      break;
    }
  }
  return 0;
}
