/*
 * Reads and writes the client id kept on the third line of a shared line file, leaving the other
 * lines as read. SaveClientId reads and rewrites the file through one write stream, so an id
 * stored meanwhile by another copy is kept rather than overwritten.
 */
#include "online/uClientIdFile.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uSharedFiles.h"
#include "online/uCheckForInfo.h"

#include <QFileInfo>
#include <QUuid>

void tClientIdFile::EnsureLines()
{
  while (fLines.size() < 4)
    fLines << QString();
}

QString tClientIdFile::ClientId()
{
  EnsureLines();
  return fLines.at(2);
}

void tClientIdFile::SetClientId(const QString& aValue)
{
  EnsureLines();
  fLines[2] = aValue;
}

bool tClientIdFile::LoadFromStream(QIODevice& aStream)
{
  if (!aStream.seek(0))
    return false;
  // Reading one byte past the bound tells a file over the limit apart from one exactly at it,
  // without reading all of it.
  const QByteArray bytes = aStream.read(cMaxFileBytes + 1);
  if (bytes.size() > cMaxFileBytes)
    return false;
  fLines = TextToLines(QString::fromUtf8(bytes));
  return true;
}

void tClientIdFile::LoadFile(const QString& aFilename)
{
  auto stream = tSharedFiles::OpenForRead(aFilename, true);
  if (stream)
    LoadFromStream(*stream);
}

QByteArray tClientIdFile::ToBytes() const
{
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : fLines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

QString tClientIdFile::Filename()
{
  return gPath.ConfactFile();
}

QString tClientIdFile::LoadClientId()
{
  // Checked first because LoadFile creates a missing file; a file of fewer than three lines gives
  // no id.
  if (!QFileInfo(Filename()).isFile())
    return QString();
  tClientIdFile file;
  file.LoadFile(Filename());
  return file.fLines.size() >= 3 ? file.fLines.at(2) : QString();
}

bool tClientIdFile::SaveClientId(const QString& aClientId)
{
  try {
    auto stream = tSharedFiles::OpenForWrite(Filename(), QString(), false);
    if (!stream)
      return false;
    tClientIdFile file;
    if (!file.LoadFromStream(*stream))
      return false;  // the stream is discarded: the file stays as it is
    // ClientId pads the lines to four, so a file of one line is written back with four.
    if (file.ClientId().isEmpty())
      file.SetClientId(aClientId);
    if (!stream->seek(0) || !stream->resize(0))
      return false;
    const QByteArray bytes = file.ToBytes();
    if (stream->write(bytes) != bytes.size())
      return false;
    return stream->Commit();
  } catch (const std::exception&) {
    return false;
  }
}

QString tClientIdFile::NewClientId()
{
  return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
