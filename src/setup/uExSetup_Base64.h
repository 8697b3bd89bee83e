#pragma once
// The Base64 routines of the foundation, reached from a unit of their own: the foundation's text
// header and the music-theory headers both declare the question-relation and note-evaluation
// enumerations, so one translation unit cannot include both.

#include <QString>

class QIODevice;

// The standard Base64 text of the stream's content from its current position.
QString ExSetupBase64Encode(QIODevice& aStream);
// Writes the decoded bytes of aText at the stream's position.
void ExSetupBase64Decode(QIODevice& aStream, const QString& aText);
