/*
 * Stateless HTML helpers. They wrap a body in the program's style sheet, turn line breaks into
 * "<br>" and HTML into plain text, strip comments, rewrite font elements as styled div blocks,
 * escape text and measure the laid-out height with a QTextDocument. Each helper takes a string and
 * returns a new one, independent of the others.
 */
#include "foundation/uHtmlUtils.h"
#include "foundation/uFontNames.h"

#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace {

const QString cCrLf = QStringLiteral("\r\n");

// The value of an attribute written as name="value" in a (lower-case) tag; empty when absent.
QString QuotedAttribute(const QString& aTag, const QString& aName)
{
  // The first occurrence of the name anywhere in the tag is used. The value runs from the next
  // double quote to the one after it, so an unquoted value is not found.
  const qsizetype at = aTag.indexOf(aName);
  if (at < 0)
    return {};
  const qsizetype open = aTag.indexOf(u'"', at + aName.size());
  if (open < 0)
    return {};
  const qsizetype close = aTag.indexOf(u'"', open + 1);
  if (close < 0)
    return {};
  return aTag.mid(open + 1, close - open - 1);
}

}  // namespace

QString tHtml::GetWrapped(const QString& aBodyHtml, int aFontSize, const QString& aFontColor,
                          const QString& aAddBodyCSS)
{
  // The colour and the extra CSS go into the style block as given, without escaping.
  return QStringLiteral("<style> body {color: ") + aFontColor +
         QStringLiteral("; font-family: \"") + QLatin1String(cFontInterfaceNamed) +
         QStringLiteral("\"; font-weight: normal; font-size: ") + QString::number(aFontSize) +
         QStringLiteral("px; ") + aAddBodyCSS + QStringLiteral("} a {color: CornflowerBlue; } </style><body>") +
         aBodyHtml + QStringLiteral("</body>");
}

QString tHtml::FormatMessage(const QString& aTitle, const QString& aText, const QString& aPreText)
{
  QString result = QStringLiteral("<h2>") + aTitle + QStringLiteral("</h2>") + aText;
  if (!aPreText.isEmpty())
    result = QStringLiteral("<p style=\"margin-top: 12pt;\">") + aPreText + QStringLiteral("</p>") + result;
  return result;
}

QString tHtml::LinebreaksToBR(const QString& aTextWithLineBreaks)
{
  QString result = aTextWithLineBreaks;
  // CR LF is replaced first so that the pair yields one "<br>" rather than two.
  result.replace(cCrLf, QStringLiteral("<br>"));
  result.replace(u'\r', QStringLiteral("<br>"));
  result.replace(u'\n', QStringLiteral("<br>"));
  return result;
}

QString tHtml::ToText(const QString& aHtmlLine)
{
  QString result = aHtmlLine;
  result.replace(QStringLiteral("<br>"), cCrLf, Qt::CaseInsensitive);
  result.replace(QStringLiteral("<br \\>"), cCrLf, Qt::CaseInsensitive);
  result.replace(QStringLiteral("<p>"), cCrLf + cCrLf, Qt::CaseInsensitive);
  result.replace(QStringLiteral("<\\p>"), cCrLf + cCrLf, Qt::CaseInsensitive);
  // Each pass removes the first tag. A "<" with no ">" after it ends the loop, and it stays in the
  // text with everything after it.
  for (;;) {
    const qsizetype open = result.indexOf(u'<');
    if (open < 0)
      break;
    const qsizetype close = result.indexOf(u'>', open);
    if (close < 0)
      break;
    result.remove(open, close - open + 1);
  }
  return result;
}

QString tHtml::RemoveComments(const QString& aHTMLtext)
{
  static const QString open = QStringLiteral("<!--");
  static const QString close = QStringLiteral("-->");
  QString result = aHTMLtext;
  qsizetype begin = result.indexOf(open);
  while (begin >= 0) {
    const qsizetype end = result.indexOf(close, begin);
    if (end < 0)
      break;
    result.remove(begin, end + close.size() - begin);
    // The search restarts at the same index because the removal moved the following text there.
    begin = result.indexOf(open, begin);
  }
  return result;
}

QString tHtml::FontToDiv(const QString& aHTMLtext)
{
  static const QString fontOpen = QStringLiteral("<font ");
  static const QString fontClose = QStringLiteral("</font>");
  QString result = aHTMLtext;
  for (;;) {
    // The lower-case copy is rebuilt each pass because the last replacement changed the offsets.
    // Attributes come from it, while the inner text comes from the original and keeps its case.
    const QString lower = result.toLower();
    const qsizetype open = lower.indexOf(fontOpen);
    if (open < 0)
      break;
    const qsizetype tagEnd = lower.indexOf(u'>', open);
    if (tagEnd < 0)
      break;
    const qsizetype close = lower.indexOf(fontClose, tagEnd);
    if (close < 0)
      break;

    const QString tag = lower.mid(open, tagEnd - open + 1);
    const QString inner = result.mid(tagEnd + 1, close - tagEnd - 1);
    const QString color = QuotedAttribute(tag, QStringLiteral("color="));
    const QString size = QuotedAttribute(tag, QStringLiteral("size="));
    QString style;
    if (!color.isEmpty())
      style += QStringLiteral("color: ") + color + QStringLiteral("; ");
    if (!size.isEmpty())
      style += QStringLiteral("font-size:") + size + QStringLiteral("px; ");
    // For example '<FONT color="Red" size="3">Hi</font>' becomes '<div style="color: red;
    // font-size:3px; ">Hi</div>'.
    const QString replacement =
        QStringLiteral("<div style=\"") + style + QStringLiteral("\">") + inner + QStringLiteral("</div>");

    result.replace(open, close + fontClose.size() - open, replacement);
    const qsizetype after = open + replacement.size();
    // A "<br" right after the new div is removed up to its ">", or to the end of the text when
    // there is none.
    if (QStringView(result).mid(after, 3).compare(QStringLiteral("<br"), Qt::CaseInsensitive) == 0) {
      const qsizetype brEnd = result.indexOf(u'>', after);
      result.remove(after, (brEnd < 0 ? result.size() : brEnd + 1) - after);
    }
  }
  return result;
}

QString tHtml::Escape(const QString& aText)
{
  return aText.toHtmlEscaped();
}

bool tHtml::ParseUrlElement(const QUrl& aLink, QString& aURL)
{
  aURL = aLink.isEmpty() ? QString() : aLink.toString();
  return !aURL.isEmpty();
}

double tHtml::GetRenderTextHeight(const QString& aHtmlText, double aWidth)
{
  QTextDocument document;
  // The width is rounded to the nearest whole number before layout, so 300.6 lays out at 301.
  document.setTextWidth(std::nearbyint(aWidth));
  document.setHtml(aHtmlText);
  return document.size().height();
}
