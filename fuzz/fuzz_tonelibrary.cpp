// The tone-library file: the whole input is the file, loaded through the library's own file
// reader. A damaged file is kept aside by the reader; the copy is removed again here.
#include "kvFuzzSupport.h"

#include "theory/uToneLibrary.h"

#include <QBuffer>
#include <QFile>

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QString path = FuzzFolder() + QStringLiteral("Chord.da7");
  if (!FuzzWriteFile(path, FuzzBytes(aData, aSize)))
    return 0;
  tToneLibrary library;
  const bool loaded = library.LoadFromFile(path);
  if (!library.DamagedFileName().isEmpty())
    QFile::remove(library.DamagedFileName());
  if (loaded) {
    // What was accepted can be used: every definition read, names worked out, merged into a
    // library of built-in definitions.
    for (int t = Ord(tToneDefinitionType::tdtInterval); t <= Ord(tToneDefinitionType::tdtScale); ++t) {
      const tToneDefinitionList* list = library.GetToneDefinitionList(EnumFromOrd<tToneDefinitionType>(t));
      for (int i = 0; i < list->Count(); ++i)
        (void)list->GetDefinedByIndexStatic(i);
    }
    library.ChordInversions()->UpdateNames();
    library.ChordProgressions()->UpdateNames();
    tToneLibrary merged;
    tToneLibraryRemap remap;
    merged.MergeToneLibrary(library, nullptr, remap);
    // What was accepted can be stored again.
    QByteArray out;
    QBuffer stream(&out);
    stream.open(QIODevice::WriteOnly);
    library.SaveToStream(stream, tLessonVersion::lv71);
  }
  return 0;
}
