#pragma once
// How an XML document is exchanged and stored.

#include "foundation/uEnum.h"

#include <QString>

#include <cstdint>

// Whether a user or assignment document is the local file or the form exchanged with the
// online service.
enum class tXMLMode : uint8_t { xmlLocal, xmlCloud };
KV_ENUM_LAST(tXMLMode, xmlCloud)

// Whether a stored document may be in the encrypted container.
enum class tXMLEncryption : uint8_t { xePlainText, xeEncryptedAES };
KV_ENUM_LAST(tXMLEncryption, xeEncryptedAES)

// "Local", "Cloud" (empty for a value out of range).
QString XMLModeToStr(tXMLMode aMode);
// "PlainText", "EncryptedAES" (empty for a value out of range).
QString XMLEncryptionToStr(tXMLEncryption aEncryption);
