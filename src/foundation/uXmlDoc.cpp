/*
 * Builds, writes and loads tXMLDocument objects. Writing goes through XML(), which puts a UTF-8
 * declaration in place of any other one. SaveToFile passes those bytes, plain or encrypted, to a
 * shared-file writer and commits them only when no exception occurred. Loading reads the whole
 * stream and decrypts it when it is a container. It then refuses data over the size limit and runs
 * the depth pre-pass before the DOM parser. Every failure becomes either nullptr or an empty
 * document.
 */
#include "foundation/uXmlDoc.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uSharedFiles.h"

#include <QBuffer>
#include <QDomProcessingInstruction>
#include <QXmlStreamReader>

#include <stdexcept>
#include <string>

namespace {

// A document could not be loaded from data that looked like XML or a container.
class eXmlLoadError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// Spaces per nesting level passed to toString.
constexpr int cIndent = 2;

bool IsXmlDeclaration(const QDomNode& aNode)
{
  // The target is compared without regard to case, so "XML" counts as a declaration too.
  return aNode.isProcessingInstruction() &&
         aNode.toProcessingInstruction().target().compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0;
}

std::string TooLarge(int64_t aSize)
{
  return OSFormat(QStringLiteral("The XML data is too large (%d bytes, at most %d)"), {aSize, cXmlMaxBytes})
      .toStdString();
}

}  // namespace

bool XmlDepthWithinLimit(const QByteArray& aData, QString& aError, int aMaxDepth)
{
  // Only start and end tags change the depth. With a maximum of 2, <a><b><c/></b></a> fails at
  // <c>, whose depth is 3.
  QXmlStreamReader reader(aData);
  int depth = 0;
  // atEnd is also true after a parse error, so malformed data ends the loop, returns true here and
  // fails later in setContent.
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement:
        if (++depth > aMaxDepth) {
          aError = OSFormat(QStringLiteral("The XML is nested more than %d levels deep (line %d)"),
                            {aMaxDepth, reader.lineNumber()});
          return false;
        }
        break;
      case QXmlStreamReader::EndElement: --depth; break;
      default: break;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// tXMLDocument

QByteArray tXMLDocument::XML() const
{
  QString body = toString(cIndent);
  // Our own declaration: the bytes are always UTF-8, whatever a loaded document declared.
  if (IsXmlDeclaration(firstChild())) {
    // Text that begins with "<?xml version='1.0' encoding='ISO-8859-1'?>", a line break and "<r/>"
    // keeps "<r/>" and what follows; without "?>" nothing is removed.
    const qsizetype end = body.indexOf(QStringLiteral("?>"));
    qsizetype next = end < 0 ? 0 : end + 2;
    while (next < body.size() && (body[next] == u'\n' || body[next] == u'\r'))
      ++next;
    body.remove(0, next);
  }
  return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + body.toUtf8();
}

bool tXMLDocument::SaveToStream(QIODevice& aStream) const
{
  const QByteArray bytes = XML();
  // A short write gives false, and the bytes already written stay in the stream.
  return aStream.write(bytes) == bytes.size();
}

bool tXMLDocument::SaveToFile(const QString& aFileName, tXMLEncryption aEncryption, const QString& aErrorString) const
{
  std::unique_ptr<tSafeWriteFile> file = tSharedFiles::OpenForWrite(aFileName, aErrorString, true);
  if (!file)
    return false;
  try {
    QByteArray bytes = XML();
    // The buffer reads the same array, so encryption makes no second copy of the plain bytes.
    if (aEncryption == tXMLEncryption::xeEncryptedAES) {
      QBuffer plain(&bytes);
      plain.open(QIODevice::ReadOnly);
      tSharedFiles::Encrypt(plain, *file);
    } else {
      file->write(bytes);  // a refused write makes Commit() fail and report
    }
  } catch (const std::exception& e) {
    // The partly written output is discarded before the alert, so Commit is never reached for it.
    file->Discard();
    OSShowException(tOSMessageType::omtException, QStringLiteral("tXMLDocument.SaveToFile: ") + aFileName, e);
    return false;
  }
  // Only here is the written data kept, and Commit's result becomes the method's result.
  return file->Commit();
}

// ---------------------------------------------------------------------------------------------
// tXmlDoc

IXMLDocument tXmlDoc::CreateXMLDoc(bool aUseADOM)
{
  Q_UNUSED(aUseADOM);
  return std::make_unique<tXMLDocument>();
}

IXMLDocument tXmlDoc::CreateXMLDoc(const QString& aRootNodeName)
{
  IXMLDocument result = CreateXMLDoc(false);
  result->appendChild(result->createElement(aRootNodeName));
  return result;
}

IXMLDocument tXmlDoc::CreateXMLDoc(QIODevice& aStream, tXMLEncryption aEncrypted, bool& aInvalidFile)
{
  using enum tXMLEncryption;
  aInvalidFile = false;
  try {
    IXMLDocument result = CreateXMLDoc(false);
    // Loading always starts at position 0, whatever the caller read before.
    if (!aStream.seek(0))
      throw eXmlLoadError("The stream cannot be read from its start");
    tXMLEncryption encryption = aEncrypted;
    // A request to decrypt data that is not a container falls back to plain reading.
    if (encryption == xeEncryptedAES && !tSharedFiles::IsEncrypted(aStream))
      encryption = xePlainText;

    QByteArray data;
    if (encryption == xeEncryptedAES) {
      QBuffer plain;
      plain.open(QIODevice::ReadWrite);
      const bool intact = tSharedFiles::Decrypt(aStream, plain);
      data = plain.data();
      // A container that decoded to the wrong length is damaged: none of it is loaded, so that
      // a caller never works on (and later saves back) part of a file.
      if (!intact && !data.isEmpty())
        throw eXmlLoadError("The data file is damaged: its stored length does not match its content");
    } else {
      // Rewinds again in case the container check moved the position.
      aStream.seek(0);
      if (!aStream.isSequential()) {
        if (aStream.size() > cXmlMaxBytes)
          throw eXmlLoadError(TooLarge(aStream.size()));
        data = aStream.readAll();
      } else {
        // A stream of unknown length is read in chunks, never past the limit.
        while (data.size() <= cXmlMaxBytes) {
          // With the 16 MiB limit, data is exactly the limit after 256 chunks and one more read is
          // made. If that read returns bytes, the loop ends above the limit and the check below
          // refuses the data; if it returns nothing, the 16 MiB are accepted.
          const QByteArray chunk = aStream.read(64 * 1024);
          if (chunk.isEmpty())
            break;
          data += chunk;
        }
      }
    }
    if (data.size() > cXmlMaxBytes)
      throw eXmlLoadError(TooLarge(data.size()));

    // Only data whose first byte is "<" counts as XML, so a leading byte order mark or whitespace
    // also gives nullptr. An empty result of decryption also ends here.
    if (data.isEmpty() || data.at(0) != '<') {
      aInvalidFile = true;
      kvAssert(false,
               OSFormat(QStringLiteral("_WARNINTERNAL_tXmlDoc.CreateXMLDoc: Error reading XML data Encrypted:%s (%s)"),
                        {XMLEncryptionToStr(encryption), XMLEncryptionToStr(aEncrypted)}));
      return nullptr;
    }

    QString message;
    // The pre-pass runs before setContent, so deep nesting is refused before the DOM recurses into
    // it.
    if (!XmlDepthWithinLimit(data, message))
      throw eXmlLoadError(message.toStdString());
    int line = 0;
    int column = 0;
    if (!result->setContent(data, &message, &line, &column))
      throw eXmlLoadError(OSFormat(QStringLiteral("%s (line %d, column %d)"), {message, line, column}).toStdString());
    return result;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tXmlDoc.CreateXMLDoc"), e);
  } catch (...) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tXmlDoc.CreateXMLDoc"),
                    std::runtime_error("Unknown error"));
  }
  // Never a partly loaded document.
  return CreateXMLDoc(false);
}

bool tXmlDoc::IsValidXMLtext(const QString& aText)
{
  // Any surrogate fails, so a character outside the Basic Multilingual Plane, such as an emoji
  // stored as two code units, makes the text invalid.
  for (const QChar c : aText)
    if (c.isSurrogate())
      return false;
  return true;
}
