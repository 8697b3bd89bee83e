#pragma once
// Helpers the files of the course unit share.

#include "foundation/uBasicDef.h"
#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

namespace kvCourse {

// Reads a chunk's id and body size; false when either is missing.
bool ReadChunkHeader(QIODevice& aStream, uint32_t& aID, uint32_t& aSize);
// Reads exactly aSize bytes into aBody (never reserving more than the stream delivers); false
// when fewer came.
bool ReadChunkBody(QIODevice& aStream, int64_t aSize, QByteArray& aBody);
// True for the path of a standard course inside a container: "<container>::<language>" (the
// last "::" after which no "/" follows).
bool IsContainerCoursePath(const QString& aPath);
// The lesson versions this program reads (lv60, lv61, lv70, lv71, lv72).
bool IsSupportedVersion(tLessonVersion aLessonVersion);

}  // namespace kvCourse
