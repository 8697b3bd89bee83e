#pragma once
// The installation's client id: a GUID text on the third line of the shared data root's
// "Data/Confact.da6" (UTF-8 lines ending in CR LF, written with a byte-order mark; the other lines
// belong to other parts of the program and are written back as they were read).

#include <QIODevice>
#include <QString>
#include <QStringList>

class tClientIdFile
{
public:
  // The file is refused (left unread, never rewritten) beyond this size.
  static constexpr qint64 cMaxFileBytes = 1024 * 1024;

  // Line 3 (empty lines are appended until there are four).
  QString ClientId();
  void SetClientId(const QString& aValue);
  const QStringList& Lines() const { return fLines; }

  // Opens the file for reading (created empty when missing) and loads its lines; a file that
  // cannot be opened, or is too large, leaves the lines unchanged.
  void LoadFile(const QString& aFilename);
  // Loads the lines of a stream from its start; False (lines unchanged) beyond the size bound.
  bool LoadFromStream(QIODevice& aStream);
  // The lines as UTF-8 with a byte-order mark, each followed by CR LF.
  QByteArray ToBytes() const;

  static QString Filename();
  // Empty when the file does not exist or holds no id.
  static QString LoadClientId();
  // Stores aClientId unless the file already holds an id (another running copy stored one
  // meanwhile); True when the file was rewritten, False when it could not be opened or written.
  static bool SaveClientId(const QString& aClientId);
  // A new id: a random GUID's text in braces, upper case (38 characters).
  static QString NewClientId();

private:
  void EnsureLines();

  QStringList fLines;
};
