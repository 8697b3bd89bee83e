// Language files: the whole input is the file; the loaded lines then go through the text
// helpers that read them (links, inserts, fallbacks).
#include "kvFuzzSupport.h"

#include "foundation/uProgStr.h"

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QString folder = FuzzFolder();
  if (!FuzzWriteFile(folder + QStringLiteral("Fuzz.lan"), FuzzBytes(aData, aSize)))
    return 0;
  static tProgStr progStr;
  progStr.Init();
  if (!progStr.LoadLanguage(folder, QStringLiteral("Fuzz"), false))
    return 0;
  const QString whole = QString::fromUtf8(FuzzBytes(aData, aSize));
  (void)progStr.ConvertLinksToHTML(whole, true);
  (void)progStr.ConvertLinksToHTML(progStr.Lines(1), false);
  (void)progStr.WithInsert(1, 2);
  (void)progStr.IntervalName(7, false, true);
  (void)progStr.GetScoreString(55.5f, 60.0f);
  (void)progStr.ToneNames(1);
  (void)tProgStr::RemoveAmp(whole);
  (void)tProgStr::EscapeAmp(whole);
  return 0;
}
