#pragma once
// The keyboard shortcut page: the program's shortcuts, collected from the exercise screen's
// actions and the main menu at the moment of asking (so they match the current keys and
// language), in four titled groups, written as an HTML page from the template compiled in as
// "Tpl_Shortcuts" and opened in the user's browser.
//
// Groups: 0 the exercise controls, 1 the window's options and help, 2 the note tools, 3 the
// add-interval keys (the only group with a subtitle).
//
// Main thread only.

#include "foundation/uOSCommon_Forms.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QAction;
class tMainForm;

struct tShortCutStr
{
  QString ShortcutStr;
  QString ShortcutDescription;
};

struct tShortcutGroup
{
  QString GroupTitle;
  QString GroupSubTitle;
  std::vector<tShortCutStr> ShortcutList;

  // aFormatStr formatted with the subtitle; empty without a subtitle.
  QString GetMergedSubTitle(const QString& aFormatStr) const;
};

class tShortcutList
{
public:
  static constexpr int cGroupCount = 4;

  // Collects the shortcuts of aMainForm's exercise screen and menu.
  explicit tShortcutList(const tMainForm& aMainForm);
  virtual ~tShortcutList() = default;
  tShortcutList(const tShortcutList&) = delete;
  tShortcutList& operator=(const tShortcutList&) = delete;

  // A row of group aGroupIndex (0..3; others fail the assertion); a shortcut 0 or an empty key
  // sequence gives an empty shortcut text.
  void AddItem(int aGroupIndex, tShortcut aShortCut, const QString& aDescription);
  void AddItem(int aGroupIndex, const QKeySequence& aShortCut, const QString& aDescription);
  // The action's shortcut and caption (a missing action: an empty row).
  void AddActionItem(int aGroupIndex, const QAction* aAction);

  const std::array<tShortcutGroup, cGroupCount>& Groups() const { return fShortcutList; }

  // The text of a shortcut as the desktop shows it.
  static QString ShortcutText(const QKeySequence& aShortCut);

private:
  void FillShortcutList(const tMainForm& aMainForm);

  std::array<tShortcutGroup, cGroupCount> fShortcutList;
};

class tHTMLShortcutList : public tShortcutList
{
public:
  static constexpr const char* cTemplateId = "Tpl_Shortcuts";

  // Collects and writes the page from the compiled-in template aTemplateId (found ignoring case
  // among the program's templates). A template that lacks a section gives the alert and an
  // empty page.
  explicit tHTMLShortcutList(const tMainForm& aMainForm, const QString& aTemplateId = QString::fromLatin1(cTemplateId));

  // Writes the page as UTF-8; False when the file cannot be written.
  bool SaveToFile(const QString& aFilename) const;
  // The page (empty when the template was not usable).
  const QString& Html() const { return fHtml; }

  // The resource path of a compiled-in template, its id compared ignoring case; empty when none.
  static QString FindTemplateResource(const QString& aTemplateId);

private:
  void WriteShortcutsToHTML(const QString& aTemplateId);

  QString fHtml;
};

// Writes the page to "Shortcuts.html" in the program's private temporary folder and opens it;
// the file's path.
QString ShowShortcutsInBrowser(const tMainForm& aMainForm);
