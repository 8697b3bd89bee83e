#pragma once
// Shared set-up of the fuzzing harnesses: an offscreen application object, a private data root
// (XDG folders in a temporary folder), quiet Qt messages, and helpers to split the input.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Called once from LLVMFuzzerInitialize of each harness.
void FuzzInit(int* aArgc, char*** aArgv);
// The private temporary folder (ends with "/").
const QString& FuzzFolder();
// Writes aBytes to aPath (replacing it); false when that failed.
bool FuzzWriteFile(const QString& aPath, const QByteArray& aBytes);

inline QByteArray FuzzBytes(const uint8_t* aData, size_t aSize)
{
  return QByteArray(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
}

// A harness's own consistency check: stops the run when it fails.
inline void FuzzCheck(bool aCondition)
{
  if (!aCondition)
    std::abort();
}

// aPlain in the program's encrypted data-file form.
QByteArray FuzzEncrypted(const QByteArray& aPlain);
