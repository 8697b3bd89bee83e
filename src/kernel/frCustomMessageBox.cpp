/*
 * Shows an HTML message with one to three buttons inside the main form, not as a separate window.
 * ShowCustomMessageBoxHtml creates a box and runs ConfigureDialog, which sizes it to its text and
 * buttons. It then runs ShowOnForm, which hides the menu items and puts the box in the middle of a
 * dark layer. The first button click passes that button's index to the stored procedure, brings
 * the menu items back, and frees the layer and box 100 ms later. InstallCustomMessageBox puts
 * these functions into the foundation's global hooks.
 */
#include "kernel/frCustomMessageBox.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlSkinBtn.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/frProgress.h"
#include "kernel/iMainWindowServices.h"

#include <QAction>
#include <QMenuBar>
#include <QPainter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QFontMetricsF>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

bool OpenTextLink(const QString& aHref, const QString& aCaller)
{
  // StrictMode rejects badly formed addresses instead of repairing them; a web link also needs a
  // host and a mailto link a non-empty path.
  const QUrl url(aHref, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
  const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
  if (!url.isValid() || url.isRelative() || !(web || mail)) {
    kvWarnInternal(aCaller + QStringLiteral(": link not opened ") + aHref);
    return false;
  }
  return gShellLauncher().OpenUrl(url);
}

tCustomMessageBoxFrame::tCustomMessageBoxFrame(QWidget* aOwner) : QWidget(aOwner)
{
  resize(cDesignWidth, cDesignHeight);
  HtPanel_Message = new QTextBrowser(this);
  HtPanel_Message->setFrameShape(QFrame::NoFrame);
  HtPanel_Message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  HtPanel_Message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  HtPanel_Message->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  HtPanel_Message->setOpenLinks(false);
  HtPanel_Message->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
  HtPanel_Message->viewport()->setAutoFillBackground(false);
  HtPanel_Message->document()->setDocumentMargin(0);
  connect(HtPanel_Message, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& aUrl) { HtPanel_MessageUrlClick(aUrl); });
  tSkinBtnHost* host = &GetDataModuleStyling().SkinBtnHost_ToolButton;
  // Starting places of the three buttons; ConfigureDialog sets their x and width again for the
  // real titles.
  const std::array<int, cMaxButtons> xs{24, 150, 278};
  const std::array<int, cMaxButtons> widths{124, 126, 124};
  for (int i = 0; i < cMaxButtons; ++i) {
    auto* button = new tCtrlSkinBtn(this);
    button->SetSkinBtnHost(host);
    // The y is the top of the bottom strip plus the gap: 193 - 54 + 9 = 148, the same as
    // PlaceButtons uses.
    button->setGeometry(xs[size_t(i)], cDesignHeight - cMarginBottom + cButtonGap, widths[size_t(i)], cButtonHeight);
    fButtons[size_t(i)] = button;
  }
  PlaceButtons();
}

tCustomMessageBoxFrame::~tCustomMessageBoxFrame() = default;

std::vector<int> tCustomMessageBoxFrame::CalcButtonWidths(const QStringList& aTitles, double aEqualShare,
                                                          double aRoomWidth)
{
  const int n = int(aTitles.size());
  std::vector<int> widths;
  if (n == 0)
    return widths;
  // The room loses 2 pixels for each gap between buttons. Example: "OK" and "Cancel" in 378 gives
  // total 374. The equal part is 0.6 * 374 / 2 = 112.2 each. The length part is 0.4 * 374 split
  // 2:6, so 37.4 and 112.2. The widths come out as 150 and 224.
  const double total = std::nearbyint(aRoomWidth) - 2.0 * (n - 1);
  int sum = 0;
  for (const QString& title : aTitles)
    sum += int(title.size());
  for (const QString& title : aTitles) {
    // Titles without characters share the room equally.
    const double lengthShare = sum > 0 ? double(title.size()) / sum : 1.0 / n;
    widths.push_back(int(std::nearbyint(aEqualShare * total / n + lengthShare * (1 - aEqualShare) * total)));
  }
  return widths;
}

double tCustomMessageBoxFrame::PanelWidthFor(const QString& aHtml, const QStringList& aButtonTitles) const
{
  const double designWidth = cDesignWidth - 2 * cMarginSide;
  QTextDocument document;
  // The scratch document takes the panel's margin and font, so idealWidth measures the text as the
  // panel will show it.
  document.setDocumentMargin(HtPanel_Message->document()->documentMargin());
  document.setDefaultFont(HtPanel_Message->font());
  document.setTextWidth(designWidth);
  document.setHtml(aHtml);
  // The buttons keep room for their captions (and the skin's padding) side by side.
  const QFontMetricsF metrics(fButtons[0]->font());
  // Buttons need their captions' widths, 32 pixels of padding each and 2 pixels between them.
  double buttons = 2.0 * (aButtonTitles.size() - 1);
  for (const QString& title : aButtonTitles)
    buttons += metrics.horizontalAdvance(title) + 2 * cButtonPadding;
  const double least = std::max(designWidth / 2, buttons);
  // The result never falls below half of 378 unless the buttons need more, and never goes above
  // 378. The lower bound is capped too, so wide captions are limited to the design width.
  return std::ceil(std::clamp(document.idealWidth(), std::min(least, designWidth), designWidth));
}

void tCustomMessageBoxFrame::ConfigureDialog(const QString& aHtmlText, const QStringList& aButtonTitles,
                                             tRefProcInteger aOnClickProc)
{
  const QString html = tHtml::GetWrapped(aHtmlText, 12, QStringLiteral("#FFFFFF"), QString());
  QStringList titles = aButtonTitles;
  if (titles.isEmpty()) {
    kvWarnInternal(QStringLiteral("tCustomMessageBoxFrame.ConfigureDialog: no button titles"));
    titles << gProgStr.Lines(90);
  } else if (titles.size() > cMaxButtons) {
    kvWarnInternal(QStringLiteral("tCustomMessageBoxFrame.ConfigureDialog: %1 button titles").arg(titles.size()));
    titles = titles.mid(0, cMaxButtons);
  }
  // The text wraps in the design's width; the box is as wide as its longest line (or as its
  // buttons need), so that the text keeps the side margin on the right as on the left.
  const double panelWidth = PanelWidthFor(html, titles);
  // The width is set first because the text height is measured at panelWidth. Each resize runs
  // resizeEvent, which places the buttons again and centres the box.
  resize(int(std::lround(panelWidth)) + 2 * cMarginSide, height());
  // The text area is at least 100 pixels high; the box adds 14 above and the 54-pixel button strip
  // below.
  const double h = std::max(100.0, tHtml::GetRenderTextHeight(html, panelWidth));
  resize(width(), int(std::lround(h)) + cMarginTop + cMarginBottom);
  HtPanel_Message->setHtml(html);

  const std::vector<int> widths = CalcButtonWidths(titles, 0.6, panelWidth);
  int x = cMarginSide;
  // All three slots are visited. Slots beyond the titles are hidden and lose their click handler,
  // so a box set up again with fewer titles keeps no old handlers.
  for (int i = 0; i < cMaxButtons; ++i) {
    tCtrlSkinBtn* button = fButtons[size_t(i)];
    if (i >= int(titles.size())) {
      button->setVisible(false);
      button->OnClick = nullptr;
      continue;
    }
    // The tag is the button's index, which Button_Click passes to the click procedure.
    button->SetTag(i);
    button->SetText(tProgStr::EscapeAmp(titles[i]));
    button->OnClick = [this, button] { Button_Click(button); };
    button->setGeometry(x, button->y(), widths[size_t(i)], cButtonHeight);
    button->setVisible(true);
    // Buttons are placed 2 pixels apart, matching the gaps CalcButtonWidths took from the room.
    x += widths[size_t(i)] + 2;
  }
  fOnClickProc = std::move(aOnClickProc);
}

void tCustomMessageBoxFrame::ShowOnForm(QWidget* aForm)
{
  HideMenuItems(aForm);
  // The layer fills the form and is raised above its other children. The box is moved into it, so
  // centring works in the layer's coordinates.
  fRectangle_PopUp = new tFillLayer(aForm, QColor::fromRgba(0xE7202020));
  fRectangle_PopUp->SetFillParent(true);
  fRectangle_PopUp->setVisible(true);
  fRectangle_PopUp->raise();
  setParent(fRectangle_PopUp);
  auto center = [this] {
    if (fRectangle_PopUp)
      move((fRectangle_PopUp->width() - width()) / 2, (fRectangle_PopUp->height() - height()) / 2);
  };
  // The box is centred again whenever the layer is resized; the check covers a layer that is
  // already gone.
  fRectangle_PopUp->OnResize = center;
  center();
  setVisible(true);
}

void tCustomMessageBoxFrame::HideMenuItems(QWidget* aForm)
{
  // The first menu bar found under the form is used; without one, nothing is hidden and nothing is
  // restored later.
  fMainMenu = aForm->findChild<QMenuBar*>();
  fMenuItemsVisible.clear();
  if (!fMainMenu)
    return;
  for (QAction* action : fMainMenu->actions()) {
    const bool shown = action->isVisible();
    // Each action's earlier visibility is kept in menu order, so a restore shows again only the
    // items that were shown before.
    fMenuItemsVisible.push_back(shown);
    if (shown)
      action->setVisible(false);
  }
}

void tCustomMessageBoxFrame::RestoreHiddenMenuItems()
{
  if (!fMainMenu)
    return;
  const QList<QAction*> actions = fMainMenu->actions();
  // If the menu's actions changed while the box was shown, a warning is logged and only the
  // matching prefix is restored by index.
  if (int(fMenuItemsVisible.size()) != int(actions.size()))
    kvWarnInternal(QStringLiteral("tCustomMessageBoxFrame.RestoreHiddenMenuItems"));
  const int count = std::min(int(fMenuItemsVisible.size()), int(actions.size()));
  for (int i = 0; i < count; ++i)
    if (fMenuItemsVisible[size_t(i)])
      actions[i]->setVisible(true);
}

void tCustomMessageBoxFrame::Button_Click(QObject* aSender)
{
  auto* button = qobject_cast<tCtrlSkinBtn*>(aSender);
  // The first accepted click answers; the box is on its way out after it.
  if (!button || !fOnClickProc || fClosing)
    return;
  // The flag is set before the procedure runs, so a second click, even one from inside the
  // procedure, returns early.
  fClosing = true;
  fOnClickProc(button->Tag());
  if (fRectangle_PopUp)
    fRectangle_PopUp->setVisible(false);
  RestoreHiddenMenuItems();
  // Deletion waits 100 ms; the guarded pointer skips it if the box has already been freed by then.
  QPointer<tCustomMessageBoxFrame> self(this);
  QTimer::singleShot(100, [self] {
    if (!self)
      return;
    QPointer<tFillLayer> layer = self->fRectangle_PopUp;
    // The box leaves the layer first, so deleting the layer does not also delete the box, which is
    // then deleted on its own.
    self->setParent(nullptr);
    delete layer.data();
    delete self.data();
  });
}

void tCustomMessageBoxFrame::HtPanel_MessageUrlClick(const QUrl& aUrl)
{
  QString href;
  // Only an address that ParseUrlElement extracts is opened; the panel itself never follows links
  // because openLinks is off.
  if (tHtml::ParseUrlElement(aUrl, href))
    OpenTextLink(href, QStringLiteral("tCustomMessageBoxFrame.HtPanel_MessageUrlClick"));
}

void tCustomMessageBoxFrame::paintEvent(QPaintEvent* /*aEvent*/)
{
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x69, 0x69, 0x69));
}

void tCustomMessageBoxFrame::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  PlaceButtons();
  // The box is centred only while it sits in the layer; during ConfigureDialog it is still a child
  // of the form.
  if (fRectangle_PopUp && parentWidget() == fRectangle_PopUp)
    move((fRectangle_PopUp->width() - width()) / 2, (fRectangle_PopUp->height() - height()) / 2);
}

void tCustomMessageBoxFrame::PlaceButtons()
{
  // The text panel fills the area inside the margins, and its height never goes below zero.
  HtPanel_Message->setGeometry(cMarginSide, cMarginTop, width() - 2 * cMarginSide,
                               std::max(0, height() - cMarginTop - cMarginBottom));
  for (tCtrlSkinBtn* button : fButtons)
    if (button)
      button->move(button->x(), height() - cMarginBottom + cButtonGap);
}

// ---------------------------------------------------------------------------------------------

void ShowCustomMessageBoxHtml(const QString& aHtmlText, const QStringList& aButtonTitles, tRefProcInteger aOnClickProc)
{
  QWidget* form = MainForm();
  // Without a main form, nothing is shown and the click procedure is never called.
  if (!form) {
    kvWarnInternal(QStringLiteral("ShowCustomMessageBoxHtml: no main form"));
    return;
  }
  // The box starts as a child of the form; ShowOnForm moves it into the layer, and Button_Click
  // frees both.
  auto* box = new tCustomMessageBoxFrame(form);
  box->ConfigureDialog(aHtmlText, aButtonTitles, std::move(aOnClickProc));
  box->ShowOnForm(form);
}

void ShowCustomMessageBox(const QString& aTitle, const QString& aText, const QStringList& aButtonTitles,
                          tRefProcInteger aOnClickProc)
{
  ShowCustomMessageBoxHtml(tHtml::FormatMessage(aTitle, aText, QString()), aButtonTitles, std::move(aOnClickProc));
}

void InstallCustomMessageBox()
{
  // These assignments make the foundation's message calls use this in-window box;
  // UnInstallCustomMessageBox clears them again.
  gShowCustomMessageBoxHtml = ShowCustomMessageBoxHtml;
  gShowCustomMessageBox = ShowCustomMessageBox;
}

void UnInstallCustomMessageBox()
{
  gShowCustomMessageBoxHtml = nullptr;
  gShowCustomMessageBox = nullptr;
}
