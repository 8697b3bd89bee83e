#pragma once
// Helpers for the HTML the program shows in its HTML panels (QTextBrowser) or writes to files:
// wrapping a body with the program's style, small conversions, and measuring and fitting HTML
// into a panel.

#include "foundation/uBasicDef.h"

#include <QString>

class QTextBrowser;
class QUrl;

class tHtml
{
public:
  tHtml() = delete;

  // The body with the program's style sheet: text colour aFontColor, font size aFontSize in
  // pixels, links CornflowerBlue, aAddBodyCSS appended to the body style.
  static QString GetWrapped(const QString& aBodyHtml, int aFontSize, const QString& aFontColor,
                            const QString& aAddBodyCSS);
  // "<h2>" title "</h2>" text, after a paragraph with aPreText when that is not empty.
  static QString FormatMessage(const QString& aTitle, const QString& aText, const QString& aPreText);
  // Every CR LF, then every remaining CR, then every remaining LF becomes "<br>".
  static QString LinebreaksToBR(const QString& aTextWithLineBreaks);
  // Plain text: "<br>" and "<br \>" become CR LF, "<p>" and "<\p>" CR LF CR LF (any case), then
  // every tag from "<" to the next ">" is removed. Entities stay as they are.
  static QString ToText(const QString& aHtmlLine);
  // The text without "<!--" ... "-->" comments; an unterminated comment stays.
  static QString RemoveComments(const QString& aHTMLtext);
  // Font elements rewritten as div blocks styled with their colour and pixel size; a "<br>" right
  // after such an element is dropped (the block already breaks the line).
  static QString FontToDiv(const QString& aHTMLtext);
  // A text escaped for HTML content or an attribute value ("&", "<", ">", '"'). Every text that
  // comes from a user, a file or the network goes through it before it goes into HTML.
  static QString Escape(const QString& aText);

  // For a click on a link of an HTML panel: True and the link's address when the link has one;
  // otherwise False and an empty aURL.
  static bool ParseUrlElement(const QUrl& aLink, QString& aURL);

  // The height of the HTML laid out at aWidth (rounded to whole pixels).
  static double GetRenderTextHeight(const QString& aHtmlText, double aWidth);
  // The two panel helpers below are defined in the foundation's widget library
  // (uHtmlUtils_Widgets.cpp, kv_foundation_widgets).
  // The height of the panel's current text laid out at the width of its view (without scroll
  // bars).
  static double GetRenderTextHeight(const QTextBrowser& aHtPanel);
  // Shows the HTML in the panel at the largest font size (18, 16 or 14 pixels, starting by the
  // text's length) at which it fits the panel's view, never below 14; white text in dark mode,
  // else black; a transparent background. aFontChangeProg (when set) is told every size tried.
  static void SetHtPanelText(const QString& aHTMLtext, QTextBrowser& aHtPanel, bool aDarkMode,
                             const tRefProcInteger& aFontChangeProg);
};
