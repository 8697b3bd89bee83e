/*
 * Forwards Base64 encoding and decoding of a QIODevice's content to the foundation's stream
 * routines.
 */
#include "setup/uExSetup_Base64.h"

#include "foundation/uOSCommon_Text.h"

QString ExSetupBase64Encode(QIODevice& aStream)
{
  return Base64EncodeStream(aStream);
}

void ExSetupBase64Decode(QIODevice& aStream, const QString& aText)
{
  Base64DecodeToStream(aStream, aText);
}
