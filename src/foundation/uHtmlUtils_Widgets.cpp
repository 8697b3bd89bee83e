// The HTML panel helpers of tHtml, in the foundation's widget library.
#include "foundation/uHtmlUtils.h"

#include <QPalette>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

namespace {

// The lowest font size SetHtPanelText goes down to, and its step.
constexpr int cMinPanelFontSize = 14;
constexpr int cPanelFontStep = 2;

void ShowInPanel(QTextBrowser& aHtPanel, const QString& aHTMLtext, int aFontSize, const QString& aColor,
                 const tRefProcInteger& aFontChangeProg)
{
  aHtPanel.setHtml(tHtml::GetWrapped(aHTMLtext + QStringLiteral("<p>&nbsp;</p>"), aFontSize, aColor, QString()));
  if (aFontChangeProg)
    aFontChangeProg(aFontSize);
}

}  // namespace

double tHtml::GetRenderTextHeight(const QTextBrowser& aHtPanel)
{
  std::unique_ptr<QTextDocument> document(aHtPanel.document()->clone());
  document->setTextWidth(aHtPanel.maximumViewportSize().width());
  return document->size().height();
}

void tHtml::SetHtPanelText(const QString& aHTMLtext, QTextBrowser& aHtPanel, bool aDarkMode,
                           const tRefProcInteger& aFontChangeProg)
{
  aHtPanel.horizontalScrollBar()->setValue(0);
  aHtPanel.verticalScrollBar()->setValue(0);
  const QString color = aDarkMode ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");

  // A transparent document: the panel's background shows through.
  QPalette palette = aHtPanel.palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  aHtPanel.setPalette(palette);
  aHtPanel.viewport()->setAutoFillBackground(false);

  int fontSize = 16;
  if (aHTMLtext.size() < 700)
    fontSize = 18;
  else if (aHTMLtext.size() >= 1000)
    fontSize = cMinPanelFontSize;

  ShowInPanel(aHtPanel, aHTMLtext, fontSize, color, aFontChangeProg);
  // The view's size from the panel's own (also before the panel was first shown).
  while (GetRenderTextHeight(aHtPanel) > aHtPanel.maximumViewportSize().height() && fontSize > cMinPanelFontSize) {
    fontSize -= cPanelFontStep;
    ShowInPanel(aHtPanel, aHTMLtext, fontSize, color, aFontChangeProg);
  }
}
