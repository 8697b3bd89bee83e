// The course configuration reader. The first byte picks the form: bit 0 puts the rest into the
// encrypted data-file container first and reads it as a container component; bit 1 reads it as
// an installation file (only "course" elements of type "install"). A configuration that reads
// is valid, and reading the same bytes again gives the same record.
#include "kvFuzzSupport.h"

#include "courses/uCourseConfig.h"
#include "foundation/uSharedFiles.h"

#include <QBuffer>

#include <cstdlib>

namespace {

// A configuration is a few kilobytes.
constexpr qsizetype cMaxInput = 256 * 1024;

bool Read(const QByteArray& aBytes, bool aComponent, bool aInstall, tCourseConfigRec& aRec)
{
  QByteArray bytes = aBytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  if (aComponent)
    return tCourseConfig::LoadCourseConfig(&buffer, aRec);
  return tCourseConfig::LoadFromXMLStream(buffer, tXMLEncryption::xePlainText, aRec, aInstall);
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
  if (input.isEmpty() || input.size() > cMaxInput)
    return 0;
  const bool component = (uint8_t(input[0]) & 1) != 0;
  const bool install = (uint8_t(input[0]) & 2) != 0;
  const QByteArray body = component ? FuzzEncrypted(input.mid(1)) : input.mid(1);
  tCourseConfigRec first;
  const bool ok = Read(body, component, install, first);
  if (ok)
    FuzzCheck(first.Valid);
  tCourseConfigRec second;
  FuzzCheck(Read(body, component, install, second) == ok);
  FuzzCheck(second.IsEqual(first));
  (void)first.PrintStr(true);
  (void)first.XmlStateId();
  (void)tCourseConfig::GetCourseLanguagesStr(first.CourseLanguages);
  return 0;
}
