/*
 * Loads HTML templates from a file, a stream, a Qt resource or raw bytes and splits them into
 * named sections that tHTMLtemplate owns through unique_ptr. Every loader ends in LoadFromBytes,
 * which turns all line breaks into CR LF before ParseTemplate scans for marker pairs. Sections are
 * appended in text order. A section later fills its "[[id]]" placeholders on request.
 */
#include "foundation/uHTMLtemplate.h"

#include "foundation/uOSDialogs.h"

#include <QFile>
#include <QIODevice>

#include <stdexcept>

namespace {

const QString cBeginMarker = QStringLiteral("<!--TEMPLATE_SECTION_BEGIN");
const QString cCommentEnd = QStringLiteral("-->");
const QString cEndMarker = QStringLiteral("<!--TEMPLATE_SECTION_END-->");
const QString cCrLf = QStringLiteral("\r\n");

bool IsLineBreak(QChar aChar)
{
  return aChar == u'\r' || aChar == u'\n';
}

// Trims blanks and control characters at both ends.
QString TrimControl(const QString& aText)
{
  qsizetype b = 0;
  qsizetype e = aText.size();
  // Every character at or below the space counts here: blanks, tabs, CR, LF and the other control
  // codes.
  while (b < e && aText[b].unicode() <= u' ')
    ++b;
  while (e > b && aText[e - 1].unicode() <= u' ')
    --e;
  return aText.mid(b, e - b);
}

// The text as UTF-8 lines (a byte-order mark skipped; CR LF, LF and CR end a line), each line
// followed by CR LF.
QString LinesWithCrLf(const QByteArray& aBytes)
{
  QString text = QString::fromUtf8(aBytes);
  // Without this, a leading byte-order mark would become the first character of the text, ahead of
  // any marker.
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  QString result;
  result.reserve(text.size() + text.size() / 16);
  qsizetype start = 0;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text[i];
    if (IsLineBreak(c)) {
      result += QStringView(text).mid(start, i - start);
      result += cCrLf;
      // A CR followed by LF is one break, so "a\r\nb" gives one CR LF; "a\r\rb" keeps two breaks.
      i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  // A last line without a break still gets CR LF, so "a\nb" becomes "a" CR LF "b" CR LF.
  if (start < n) {
    result += QStringView(text).mid(start);
    result += cCrLf;
  }
  return result;
}

}  // namespace

QString tHTMLtemplateSection::GetMergedContent(const QStringList& aIDlist, const QStringList& aContentlist) const
{
  kvAssert(aIDlist.size() == aContentlist.size(), "tHTMLtemplateSection.GetMergedContent");
  QString result = fHTMLContent;
  // Replacement runs one identifier at a time on the growing result, and the match ignores case,
  // so "[[title]]" is filled for the id "Title".
  for (qsizetype i = 0; i < aIDlist.size(); ++i)
    result.replace(QStringLiteral("[[") + aIDlist[i] + QStringLiteral("]]"), aContentlist[i], Qt::CaseInsensitive);
  return result;
}

void tHTMLtemplateSection::AddMergedContent(QString& aHTMLstring, const QStringList& aIDlist,
                                            const QStringList& aContentlist) const
{
  aHTMLstring += GetMergedContent(aIDlist, aContentlist) + cCrLf;
}

QString tHTMLtemplate::LoadFromFile(const QString& aFilename, const QStringList& aRequiredSections)
{
  QFile file(aFilename);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(
        QStringLiteral("Cannot open file \"%1\". %2").arg(aFilename, file.errorString()).toStdString());
  return LoadFromBytes(file.readAll(), aRequiredSections);
}

QString tHTMLtemplate::LoadFromStream(QIODevice& aStream, const QStringList& aRequiredSections)
{
  if (!aStream.seek(0))
    throw std::runtime_error("tHTMLtemplate.LoadFromStream: the stream cannot be read from its start");
  return LoadFromBytes(aStream.readAll(), aRequiredSections);
}

QString tHTMLtemplate::LoadFromResource(const QString& aResourseID, const QStringList& aRequiredSections)
{
  QFile file(QStringLiteral(":/rcdata/") + aResourseID);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Resource %1 not found").arg(aResourseID).toStdString());
  return LoadFromBytes(file.readAll(), aRequiredSections);
}

QString tHTMLtemplate::LoadFromBytes(const QByteArray& aBytes, const QStringList& aRequiredSections)
{
  return ParseTemplate(LinesWithCrLf(aBytes), aRequiredSections);
}

tHTMLtemplateSection* tHTMLtemplate::GetTemplateSection(const QString& aSectionID) const
{
  for (const auto& section : fTemplateSectionList)
    if (section->fSectionID == aSectionID)
      return section.get();
  return nullptr;
}

QString tHTMLtemplate::ParseTemplate(const QString& aText, QStringList aRequiredSections)
{
  qsizetype b = aText.indexOf(cBeginMarker);
  qsizetype e = b < 0 ? -1 : aText.indexOf(cCommentEnd, b);
  qsizetype x = e < 0 ? -1 : aText.indexOf(cEndMarker, e);
  // A section needs a begin marker, then its closing "-->", then an end marker, in that order. A
  // begin marker with no end after it stops parsing, and text between sections is skipped.
  while (b >= 0 && b < e && e < x) {
    const qsizetype idStart = b + cBeginMarker.size();
    const QString id = TrimControl(aText.mid(idStart, e - idStart));

    qsizetype contentStart = e + cCommentEnd.size();
    // Line breaks right after the begin comment and right before the end marker are dropped, so
    // "\r\n<h1>x</h1>\r\n" is stored as "<h1>x</h1>".
    while (contentStart < x && IsLineBreak(aText[contentStart]))
      ++contentStart;
    qsizetype contentEnd = x;
    while (contentEnd > contentStart && IsLineBreak(aText[contentEnd - 1]))
      --contentEnd;

    // A section whose id trims to nothing is not stored.
    if (!id.isEmpty()) {
      fTemplateSectionList.push_back(
          std::make_unique<tHTMLtemplateSection>(id, aText.mid(contentStart, contentEnd - contentStart)));
      // aRequiredSections is a copy, so found ids are cleared in it without touching the caller's
      // list. Every duplicate of the id is cleared.
      for (QString& required : aRequiredSections)
        if (required == id)
          required.clear();
    }

    // The next search starts inside the current section's end marker, which holds no begin marker,
    // so the scan goes on to the following section.
    b = aText.indexOf(cBeginMarker, contentEnd);
    e = b < 0 ? -1 : aText.indexOf(cCommentEnd, b);
    x = e < 0 ? -1 : aText.indexOf(cEndMarker, e);
  }

  QStringList missing;
  for (const QString& required : aRequiredSections)
    if (!required.isEmpty())
      missing.append(required);
  return missing.join(QStringLiteral(", "));
}
