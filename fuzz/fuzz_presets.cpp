// The presets XML. Byte 0: bit 0 reads it as the factory presets, bit 1 runs the post-load steps;
// the rest is the document. What was read is written into a user file's element and read back
// into a fresh collection: every user preset must come back.
#include "kvFuzzSupport.h"

#include "foundation/uXmlDoc.h"
#include "setup/uExSetupPresets.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

namespace {

int UserPresets(const tCustomExSetupPresets& aPresets)
{
  int count = 0;
  for (int i = 0; i < aPresets.Count(); ++i)
    count += aPresets.Items(i)->IsFactory() ? 0 : 1;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1 || aSize > 256 * 1024)
    return 0;
  QByteArray xml = FuzzBytes(aData + 1, aSize - 1);
  QBuffer stream(&xml);
  stream.open(QIODevice::ReadOnly);
  tCustomExSetupPresets presets;
  presets.LoadFromXMLStream(stream, (aData[0] & 1) != 0);
  if ((aData[0] & 2) != 0)
    presets.PostProcessPresetLoad();

  IXMLDocument doc = tXmlDoc::CreateXMLDoc("user");
  QDomElement prefx = doc->createElement("prefx");
  doc->documentElement().appendChild(prefx);
  presets.WriteToXMLnode(prefx, tLessonVersion::lv71);
  tCustomExSetupPresets again;
  again.ReadFromXMLnode(prefx, tLessonVersion::lv71, false);
  if (UserPresets(again) != UserPresets(presets))
    std::abort();
  return 0;
}
