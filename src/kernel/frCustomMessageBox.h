#pragma once
// The in-window message box for HTML messages with up to three buttons: a dark layer over the
// application's main form with a grey box in its middle. The main menu's items are hidden while it
// shows; the answer arrives asynchronously in a procedure that receives the index of the clicked
// button. InstallCustomMessageBox makes it the foundation's gShowCustomMessageBoxHtml and
// gShowCustomMessageBox.
//
// Main thread only.

#include "foundation/uBasicDef.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QMenuBar;
class QTextBrowser;
class QUrl;
class tCtrlSkinBtn;
class tFillLayer;

// Opens a link of a shown text (a message, a course description) with the desktop: only absolute
// http, https and mailto addresses; anything else (a local file, a program) is refused with the
// internal warning "_WARNINTERNAL_<aCaller>: link not opened <address>". True when opened.
bool OpenTextLink(const QString& aHref, const QString& aCaller);

class tCustomMessageBoxFrame : public QWidget
{
  Q_OBJECT
public:
  static constexpr int cDesignWidth = 426;
  static constexpr int cDesignHeight = 193;
  static constexpr int cMarginSide = 24;
  // Room above the text, and as much below the buttons: the box is as high as its text, these
  // margins, the buttons and the gap between the text and the buttons.
  static constexpr int cMarginTop = 14;
  static constexpr int cButtonHeight = 30;
  static constexpr int cButtonGap = 9;
  static constexpr int cMarginBelowButtons = 15;
  // The strip under the text that holds the buttons.
  static constexpr int cMarginBottom = cButtonGap + cButtonHeight + cMarginBelowButtons;
  static constexpr int cMaxButtons = 3;
  // The room a button keeps on each side of its caption.
  static constexpr int cButtonPadding = 16;

  explicit tCustomMessageBoxFrame(QWidget* aOwner = nullptr);
  ~tCustomMessageBoxFrame() override;

  // Text, buttons and the click procedure. One to three titles are laid out; with none one OK
  // button (UI string 90), with more the first three (both with an internal warning).
  void ConfigureDialog(const QString& aHtmlText, const QStringList& aButtonTitles, tRefProcInteger aOnClickProc);
  // Hides the form's menu items, lays the dark layer over the form and shows the box in it.
  void ShowOnForm(QWidget* aForm);

  // The widths of buttons for the titles on a row aRoomWidth wide (2 pixels between buttons):
  // the share aEqualShare of the room split equally, the rest by the titles' lengths (equally when
  // all are empty); rounded half to even.
  static std::vector<int> CalcButtonWidths(const QStringList& aTitles, double aEqualShare, double aRoomWidth);

  // Components.
  QTextBrowser* HtPanel_Message;
  std::array<tCtrlSkinBtn*, cMaxButtons> fButtons{};
  // The dark layer; freed 100 ms after the click, with the box.
  QPointer<tFillLayer> fRectangle_PopUp;
  // The button clicks (public for tests that click by index).
  void Button_Click(QObject* aSender);

protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  void HideMenuItems(QWidget* aForm);
  void RestoreHiddenMenuItems();
  void HtPanel_MessageUrlClick(const QUrl& aUrl);
  void PlaceButtons();
  // The width of the text's panel: the longest line of the text wrapped in the design's width, at
  // least what the buttons' captions need (and half the design), at most the design's.
  double PanelWidthFor(const QString& aHtml, const QStringList& aButtonTitles) const;

  tRefProcInteger fOnClickProc;
  QPointer<QMenuBar> fMainMenu;
  std::vector<bool> fMenuItemsVisible;
  bool fClosing = false;
};

// Shows a new box over the application's main form (without one: an internal warning, nothing
// shown). Returns at once.
void ShowCustomMessageBoxHtml(const QString& aHtmlText, const QStringList& aButtonTitles, tRefProcInteger aOnClickProc);
// The same with a title and a plain text (formatted as a message).
void ShowCustomMessageBox(const QString& aTitle, const QString& aText, const QStringList& aButtonTitles,
                          tRefProcInteger aOnClickProc);
// Fills the foundation's gShowCustomMessageBoxHtml and gShowCustomMessageBox.
void InstallCustomMessageBox();
void UnInstallCustomMessageBox();
