// The home screen's branding picture ("Branding.png" in the shared data root): the whole input is
// the file. A picture that is read keeps the bounds (at most 4096 x 4096); every refusal is an
// exception the home screen reports.
#include "kvFuzzSupport.h"

#include "screens/home/frHomeScreen.h"

#include <QBuffer>

#include <exception>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  QByteArray bytes = FuzzBytes(aData, aSize);
  QBuffer file(&bytes);
  file.open(QIODevice::ReadOnly);
  try {
    const QImage image = tHomeScreenFrame::ReadBrandingPicture(file);
    FuzzCheck(!image.isNull() && image.width() <= 4096 && image.height() <= 4096);
  } catch (const std::exception&) {
  }
  return 0;
}
