#pragma once
// Texts for durations and times of day, Base64, and a few shared enumerations and number
// helpers.

#include "foundation/uBasicDef.h"  // tIntegerNotifyEvent
#include "foundation/uEnum.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class QIODevice;

enum class tScreenSizeAdaption : uint8_t { ssaNormal, ssaSmall, ssaVerySmall };
KV_ENUM_LAST(tScreenSizeAdaption, ssaVerySmall)

enum class tTriStateBoolean : uint8_t { tsbNotSet, tsbFalse, tsbTrue };
KV_ENUM_LAST(tTriStateBoolean, tsbTrue)

enum class tQuestionRelation : uint8_t { qrNotSelected, qrPreselected, qrSelected, qrCorrect, qrWrong };
KV_ENUM_LAST(tQuestionRelation, qrWrong)

enum class tNoteEvaluation : uint8_t {
  neLate,
  neEarly,
  neHigh,
  neLow,
  neTooHigh,
  neTooLow,
  neWrong,
  neCorrect,
  neNotEvaluated,
};
KV_ENUM_LAST(tNoteEvaluation, neNotEvaluated)

// Durations and times are given in days, as date-times are.
// "1h 30m", "1m 30s", "5m 0s" or "0s".
QString DurationToText(double aDays);
// "1h 30m" or "20m".
QString DurationToTextHM(double aDays);
// "3.5s" (always with ".").
QString DurationToSecondsText(double aDays);
// The time of day of a date-time: "9:05", with seconds "9:05:07"; under a minute with
// aSecondsAlone the seconds text of the string table. "??" for a value that is no time.
QString OSTimeToText(double aTime, bool aWithSeconds, bool aSecondsAlone);

// Base64 with the standard alphabet and "=" padding. Encoded text is broken with CR LF after
// every 76 characters when more follows.
void Base64EncodeBytes(const QByteArray& aBytes, QString& aText);
// The encoding of the stream's content from its current position.
QString Base64EncodeStream(QIODevice& aStream);
// The encoding of the text's UTF-8 bytes.
QString Base64EncodeString(const QString& aText);
// Decodes groups of four characters, skipping CR and LF; other characters outside the
// alphabet count as zero bits.
QByteArray Base64DecodeToBytes(const QString& aText);
QString Base64DecodeString(const QString& aText);
// Writes the decoded bytes at the stream's position.
void Base64DecodeToStream(QIODevice& aStream, const QString& aText);

tTriStateBoolean BoolToTriState(bool aValue);
void OSClampSingle(float& aValue, float aMinimum, float aMaximum);
