/*
 * Turns the XML mode and encryption values into their text names through tables indexed by the
 * enum.
 */
#include "foundation/uXmlDef.h"

namespace {

constexpr tEnumArray<tXMLMode, const char*> cXMLModeNames = {"Local", "Cloud"};
constexpr tEnumArray<tXMLEncryption, const char*> cXMLEncryptionNames = {"PlainText", "EncryptedAES"};

}  // namespace

QString XMLModeToStr(tXMLMode aMode)
{
  // A value outside the enum's range, such as one from a cast, gives an empty string instead of an
  // index past the table.
  return EnumInRange<tXMLMode>(Ord(aMode)) ? QString::fromLatin1(cXMLModeNames[aMode]) : QString();
}

QString XMLEncryptionToStr(tXMLEncryption aEncryption)
{
  return EnumInRange<tXMLEncryption>(Ord(aEncryption)) ? QString::fromLatin1(cXMLEncryptionNames[aEncryption])
                                                       : QString();
}
