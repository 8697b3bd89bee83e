#pragma once
// Every XML document of the program is created or loaded here, with one set of options: UTF-8,
// written with two-space indentation. A stored document is plain XML or the encrypted container
// of the shared-file layer; loading tells them apart.
//
// Whitespace-only text between elements is not kept when a document is loaded (the DOM of
// Qt 6.4 drops it); text that holds more than whitespace is kept as it stands.

#include "foundation/uXmlDef.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>

#include <cstdint>
#include <memory>

class QIODevice;

// A DOM document (the QDomDocument operations) that writes itself as the program stores XML: an
// XML declaration with encoding "utf-8", then the nodes indented by two spaces.
class tXMLDocument : public QDomDocument
{
public:
  tXMLDocument() = default;

  // The document's text as stored.
  QByteArray XML() const;
  // Writes XML() at the stream's current position; False when not all bytes were written.
  bool SaveToStream(QIODevice& aStream) const;
  // Writes the document to a file, plain or in the encrypted container, through a temporary
  // file that replaces the old one only when everything was written: a failure leaves the old
  // file as it was. False on failure, after an alert whose message is aErrorString (followed by
  // the system's reason and the file name).
  bool SaveToFile(const QString& aFileName, tXMLEncryption aEncryption, const QString& aErrorString) const;
};

// No document of the program nests nearly this deep; deeper XML is refused while loading (the
// DOM's own writer and reader recurse once per level).
inline constexpr int cXmlMaxDepth = 256;
// XML data (plain, or decoded from the container) larger than this is refused before it is
// parsed: the DOM takes tens of bytes of memory per byte of dense markup.
inline constexpr int64_t cXmlMaxBytes = 16 * 1024 * 1024;

// A streaming pre-pass over XML that every XML reader of the program runs before building a
// tree from outside data: False, with aError naming the line, when an element lies deeper
// than aMaxDepth levels. XML that is not well-formed is left to the reader's own parser (True).
[[nodiscard]] bool XmlDepthWithinLimit(const QByteArray& aData, QString& aError, int aMaxDepth = cXmlMaxDepth);

// Owned by the caller; nullptr stands for "no document".
using IXMLDocument = std::unique_ptr<tXMLDocument>;

class tXmlDoc
{
public:
  tXmlDoc() = delete;

  // A new, empty document. aUseADOM chose another DOM implementation and has no effect here.
  static IXMLDocument CreateXMLDoc(bool aUseADOM = false);
  // A new document whose document element is a new element named aRootNodeName.
  static IXMLDocument CreateXMLDoc(const QString& aRootNodeName);
  static IXMLDocument CreateXMLDoc(const char* aRootNodeName) { return CreateXMLDoc(QString::fromUtf8(aRootNodeName)); }
  // A document loaded from the whole stream (from position 0); never throws. Three outcomes:
  // - the loaded document;
  // - nullptr with aInvalidFile True when the data is no XML (an encrypted container passed as
  //   xePlainText, an empty stream, data that is neither XML nor a container), after an internal
  //   warning;
  // - an empty document (no document element) after a reported exception: XML that does not
  //   parse, is nested deeper than cXmlMaxDepth or larger than cXmlMaxBytes, or a damaged
  //   container (undecodable, or its stored length differs from the data).
  //   Nothing of a damaged file is ever loaded partially.
  // With xeEncryptedAES a stream that begins with "<" is read as plain XML.
  static IXMLDocument CreateXMLDoc(QIODevice& aStream, tXMLEncryption aEncrypted, bool& aInvalidFile);

  // True when every character of the text lies in the Basic Multilingual Plane: no surrogate
  // code unit, paired or lone.
  static bool IsValidXMLtext(const QString& aText);
};
