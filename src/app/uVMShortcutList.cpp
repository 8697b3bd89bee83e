/*
 * Builds the shortcut page. The tShortcutList constructor reads the exercise screen's control
 * buttons, its undo and tonic actions, the note toolbar and the main menu into four groups; each
 * row holds a native key text and a caption. tHTMLShortcutList then merges those groups into the
 * sections of a compiled-in HTML template, and ShowShortcutsInBrowser saves the page to the
 * temporary folder and opens it. A missing screen, toolbar or action yields a row with empty
 * shortcut text rather than no row, so groups 0 to 2 always have the same number of rows.
 */
#include "app/uVMShortcutList.h"

#include "app/foExerciseContents.h"
#include "app/foMain.h"
#include "controls/uCtrlBtnHost.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uHTMLtemplate.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uVMNoteToolbar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSaveFile>

#include <exception>

namespace {

// The sections a usable template must hold. They are passed to the loader, which returns the
// missing ones; when no template is found or loading throws, all five joined count as missing.
const QStringList cSections{QStringLiteral("DocHeader"), QStringLiteral("GroupHeader"),
                            QStringLiteral("GroupSubHeader"), QStringLiteral("ShortcutBody"),
                            QStringLiteral("DocFooter")};

// The key codes of the screen's Ctrl+arrow keys.
constexpr tShortcut cCtrlLeft = 16421;
constexpr tShortcut cCtrlUp = 16422;
constexpr tShortcut cCtrlRight = 16423;
constexpr tShortcut cCtrlDown = 16424;

}  // namespace

QString tShortcutGroup::GetMergedSubTitle(const QString& aFormatStr) const
{
  if (GroupSubTitle.isEmpty())
    return QString();
  return OSFormat(aFormatStr, {GroupSubTitle});
}

// ---------------------------------------------------------------------------------------------
// tShortcutList

tShortcutList::tShortcutList(const tMainForm& aMainForm)
{
  FillShortcutList(aMainForm);
}

QString tShortcutList::ShortcutText(const QKeySequence& aShortCut)
{
  return aShortCut.toString(QKeySequence::NativeText);
}

void tShortcutList::AddItem(int aGroupIndex, const QKeySequence& aShortCut, const QString& aDescription)
{
  // An out-of-range group asserts and drops the row, so fShortcutList is only ever indexed within
  // cGroupCount.
  if (aGroupIndex < 0 || aGroupIndex >= cGroupCount) {
    kvAssert(false, QStringLiteral("tShortcutList.AddItem: aGroupIndex out of range"));
    return;
  }
  fShortcutList[size_t(aGroupIndex)].ShortcutList.push_back({ShortcutText(aShortCut), aDescription});
}

void tShortcutList::AddItem(int aGroupIndex, tShortcut aShortCut, const QString& aDescription)
{
  AddItem(aGroupIndex, ShortCutToKeySequence(aShortCut), aDescription);
}

void tShortcutList::AddActionItem(int aGroupIndex, const QAction* aAction)
{
  if (!aAction) {
    AddItem(aGroupIndex, QKeySequence(), QString());
    return;
  }
  AddItem(aGroupIndex, aAction->shortcut(), aAction->text());
}

void tShortcutList::FillShortcutList(const tMainForm& aMainForm)
{
  const tExerciseContentsForm* screen = aMainForm.ExerciseScreen();
  // Guards both a missing screen and a missing control-button bar with nullptr, which shortcutOf
  // turns into an empty sequence, so the row still appears with its caption.
  auto buttonAction = [screen](int aIndex) -> const QAction* {
    return screen && screen->ControlButtons ? screen->ControlButtons->GetButtonAction(aIndex) : nullptr;
  };
  auto shortcutOf = [](const QAction* aAction) { return aAction ? aAction->shortcut() : QKeySequence(); };

  // 0. The exercise controls.
  tShortcutGroup& controls = fShortcutList[0];
  controls.GroupTitle = gProgStr.LineWithoutAmp(37);
  // Indexes 0 to 3 are the control-button bar's buttons; rows appear on the page in the order they
  // are added here.
  AddItem(0, shortcutOf(buttonAction(0)), gProgStr[205]);
  AddItem(0, shortcutOf(buttonAction(1)), gProgStr[1010] + QStringLiteral(" / ") + gProgStr[1012]);
  AddItem(0, shortcutOf(buttonAction(2)), gProgStr[807]);
  AddItem(0, shortcutOf(buttonAction(3)), gProgStr[265] + QStringLiteral(" / ") + gProgStr[1010]);
  // AddActionItem takes the caption from the action itself, so without a screen this row is empty
  // in both columns.
  AddActionItem(0, screen ? screen->Action_Undo : nullptr);
  // The Ctrl+arrow rows use fixed key codes, not actions, so they are listed even without an
  // exercise screen.
  AddItem(0, cCtrlLeft, gProgStr[2240]);
  AddItem(0, cCtrlRight, gProgStr[2241]);
  AddItem(0, cCtrlUp, gProgStr[2244]);
  AddItem(0, cCtrlDown, gProgStr[2245]);
  AddItem(0, shortcutOf(screen ? screen->Action_PlayTonic : nullptr), gProgStr[1935]);

  // 1. The window's help and options.
  fShortcutList[1].GroupTitle = gProgStr[63];
  AddActionItem(1, aMainForm.MenuAction(QStringLiteral("MenuItem_Help")));
  AddActionItem(1, aMainForm.MenuAction(QStringLiteral("MenuItem_ExerciseOptions")));

  // 2. The note tools.
  fShortcutList[2].GroupTitle = gProgStr.LineWithoutAmp(3439);
  using enum tNoteToolElement;
  const tVMNoteToolbar* notes = screen ? screen->VMNoteToolbar() : nullptr;
  // This list fixes the order of the note-tool rows; without a toolbar each keeps its caption from
  // the static GetNoteToolText, with an empty shortcut.
  for (tNoteToolElement tool :
       {nteClearStaff, nteEraser, nteWhole, nteHalf, nteQuarter, nteEighth, nte16th, nte32nd, nteRestNoteToggle,
        nteDotted, nteTriplet, nteQuintuplet, nteSeptuplet, nteTied, nteFlat, nteNatural, nteSharp})
    AddItem(2, shortcutOf(notes ? notes->GetNoteToolAction(tool) : nullptr), tVMNoteToolbar::GetNoteToolText(tool));

  // 3. The add-interval keys.
  tShortcutGroup& intervals = fShortcutList[3];
  const QMenu* addInterval = aMainForm.Menu(QStringLiteral("MenuItem_AddInterval"));
  // Without the menu the title still gets the " - " separator, followed by nothing.
  intervals.GroupTitle =
      gProgStr.LineWithoutAmp(3439) + QStringLiteral(" - ") + (addInterval ? addInterval->title() : QString());
  intervals.GroupSubTitle = gProgStr[3169];
  // Each of the menu's actions becomes a row in menu order; a separator, being an action without
  // text or shortcut, gives an empty row.
  if (addInterval)
    for (const QAction* item : addInterval->actions())
      AddActionItem(3, item);
}

// ---------------------------------------------------------------------------------------------
// tHTMLShortcutList

tHTMLShortcutList::tHTMLShortcutList(const tMainForm& aMainForm, const QString& aTemplateId) : tShortcutList(aMainForm)
{
  // The base constructor has already filled the groups by this point, so WriteShortcutsToHTML can
  // read Groups().
  WriteShortcutsToHTML(aTemplateId);
}

QString tHTMLShortcutList::FindTemplateResource(const QString& aTemplateId)
{
  // Returns the entry's name as stored in the resource folder, with its own case, not the id as
  // given.
  const QDir folder(QStringLiteral(":/rcdata"));
  for (const QString& name : folder.entryList(QDir::Files))
    if (name.compare(aTemplateId, Qt::CaseInsensitive) == 0)
      return name;
  return QString();
}

void tHTMLShortcutList::WriteShortcutsToHTML(const QString& aTemplateId)
{
  // Cleared first so that any early return for a bad template leaves Html() empty.
  fHtml.clear();
  tHTMLtemplate htmlTemplate;
  QString missing;
  const QString resource = FindTemplateResource(aTemplateId);
  try {
    missing =
        resource.isEmpty() ? cSections.join(QStringLiteral(", ")) : htmlTemplate.LoadFromResource(resource, cSections);
  } catch (const std::exception&) {
    missing = cSections.join(QStringLiteral(", "));
  }
  if (!missing.isEmpty()) {
    OSShowMessageHint(tOSMessageType::omtAlert,
                      QStringLiteral("tHTMLShortcutList.WriteShortcutsToHTML: Invalid template:") + aTemplateId,
                      QStringLiteral("Missing sections:") + missing);
    return;
  }
  const QStringList title{QStringLiteral("DocTitle")};
  const QStringList groupTitle{QStringLiteral("GroupTitle")};
  const QStringList groupSubTitle{QStringLiteral("GroupSubTitle")};
  const QStringList row{QStringLiteral("Shortcut"), QStringLiteral("Description")};
  QString html;
  // Each section replaces its named placeholders with the values in the same order. Every value is
  // HTML-escaped, so captions holding "<" or "&" cannot break the markup. The sections are
  // dereferenced unchecked because the missing-section test above has passed.
  htmlTemplate.GetTemplateSection(QStringLiteral("DocHeader"))
      ->AddMergedContent(html, title, {tHtml::Escape(gProgStr[81] + QStringLiteral(" - Linux"))});
  const tHTMLtemplateSection* groupHeader = htmlTemplate.GetTemplateSection(QStringLiteral("GroupHeader"));
  const tHTMLtemplateSection* subHeader = htmlTemplate.GetTemplateSection(QStringLiteral("GroupSubHeader"));
  const tHTMLtemplateSection* body = htmlTemplate.GetTemplateSection(QStringLiteral("ShortcutBody"));
  for (const tShortcutGroup& group : Groups()) {
    groupHeader->AddMergedContent(html, groupTitle, {tHtml::Escape(group.GroupTitle)});
    // Only groups with a subtitle get the sub-header; FillShortcutList sets one for group 3 alone.
    if (!group.GroupSubTitle.isEmpty())
      subHeader->AddMergedContent(html, groupSubTitle, {tHtml::Escape(group.GroupSubTitle)});
    for (const tShortCutStr& item : group.ShortcutList)
      body->AddMergedContent(html, row, {tHtml::Escape(item.ShortcutStr), tHtml::Escape(item.ShortcutDescription)});
  }
  // The footer has no placeholders and is appended as it stands, followed by a CRLF.
  html += htmlTemplate.GetTemplateSection(QStringLiteral("DocFooter"))->fHTMLContent;
  html += QStringLiteral("\r\n");
  fHtml = html;
}

bool tHTMLShortcutList::SaveToFile(const QString& aFilename) const
{
  // QSaveFile writes to a temporary file and replaces aFilename only on commit, so a failed write
  // leaves any earlier page in place.
  QSaveFile file(aFilename);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(fHtml.toUtf8());
  return file.commit();
}

QString ShowShortcutsInBrowser(const tMainForm& aMainForm)
{
  const QString fileName = gPath.TempFolder() + QStringLiteral("Shortcuts.html");
  {
    // Built from the default template id; the list lives only in this block.
    const tHTMLShortcutList list(aMainForm);
    if (!list.SaveToFile(fileName))
      OSShowMessageHint(tOSMessageType::omtAlert, QStringLiteral("ShowShortcutsInBrowser: the page cannot be written"),
                        fileName);
  }
  OSOpenURL(fileName);
  return fileName;
}
