// The keyboard shortcut page from the main window's menu (without an exercise screen: its rows
// are there with empty shortcut cells), the template lookup and a template that lacks a section.

#include "app/uVMShortcutList.h"

#include "app/foMain.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uProgStr.h"
#include "support/kvRecordingLauncher.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"

#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Loads the English_US strings before building the main form, so the titles and descriptions
// compared below come from that language. TearDown destroys the form before the base fixture tears
// down the temporary root.
class tShortcutListTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    ASSERT_TRUE(gProgStr.LoadLanguage(QStringLiteral(KV_TEST_DATA_DIR "/../../resources/Language/"),
                                      QStringLiteral("English_US"), false));
    fForm = std::make_unique<tMainForm>();
  }
  void TearDown() override
  {
    fForm.reset();
    tTempRootTest::TearDown();
  }
  std::unique_ptr<tMainForm> fForm;
  // fReports collects the reported messages and fLauncher records the URLs opened, read back
  // through TakeMessages and fUrls.
  tReports fReports;
  tRecordingLauncher fLauncher;
};

TEST_F(tShortcutListTest, FourGroupsAndASubtitleOnlyForTheAddIntervalKeys)
{
  const tShortcutList list(*fForm);
  const auto& groups = list.Groups();
  // The titles come from program strings; the fourth group is the third's title joined with " - "
  // to string 3170.
  EXPECT_EQ(groups[0].GroupTitle, gProgStr.LineWithoutAmp(37));
  EXPECT_EQ(groups[1].GroupTitle, gProgStr[63]);
  EXPECT_EQ(groups[2].GroupTitle, gProgStr.LineWithoutAmp(3439));
  EXPECT_EQ(groups[3].GroupTitle, gProgStr.LineWithoutAmp(3439) + " - " + gProgStr[3170]);
  for (int g = 0; g < 3; ++g)
    EXPECT_TRUE(groups[size_t(g)].GroupSubTitle.isEmpty()) << g;
  EXPECT_EQ(groups[3].GroupSubTitle, gProgStr[3169]);
  // The subtitle fills the pattern's %s. An empty subtitle gives an empty string rather than "()".
  EXPECT_EQ(groups[3].GetMergedSubTitle("(%s)"), "(" + gProgStr[3169] + ")");
  EXPECT_EQ(groups[0].GetMergedSubTitle("(%s)"), QString());
  // Ten control rows; without an exercise screen the buttons' cells are empty.
  ASSERT_EQ(groups[0].ShortcutList.size(), 10u);
  EXPECT_EQ(groups[0].ShortcutList[0].ShortcutStr, QString());
  EXPECT_EQ(groups[0].ShortcutList[0].ShortcutDescription, gProgStr[205]);
  // Shortcuts are compared in the platform's native text, here Ctrl+Left for row 5.
  EXPECT_EQ(groups[0].ShortcutList[5].ShortcutStr,
            QKeySequence(Qt::CTRL | Qt::Key_Left).toString(QKeySequence::NativeText));
  EXPECT_EQ(groups[0].ShortcutList[5].ShortcutDescription, gProgStr[2240]);
  // The window's own items with their keys.
  ASSERT_EQ(groups[1].ShortcutList.size(), 2u);
  EXPECT_EQ(groups[1].ShortcutList[0].ShortcutStr, QKeySequence(Qt::Key_F1).toString(QKeySequence::NativeText));
  EXPECT_EQ(groups[1].ShortcutList[1].ShortcutStr, QKeySequence(Qt::Key_F9).toString(QKeySequence::NativeText));
  EXPECT_EQ(groups[2].ShortcutList.size(), 17u);
  ASSERT_EQ(groups[3].ShortcutList.size(), 17u);
  // The add-interval keys run from Shift+Alt+9 in the first of 17 rows to Alt+9 in the last.
  EXPECT_EQ(groups[3].ShortcutList[0].ShortcutStr,
            QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_9).toString(QKeySequence::NativeText));
  EXPECT_EQ(groups[3].ShortcutList[16].ShortcutStr,
            QKeySequence(Qt::ALT | Qt::Key_9).toString(QKeySequence::NativeText));
}

TEST_F(tShortcutListTest, ThePageIsWrittenEscapedIntoThePrivateTemporaryFolderAndOpened)
{
  // A text with markup stays text.
  fForm->Menu(QStringLiteral("MenuItem_AddInterval"))->setTitle(QStringLiteral("<b>Add</b> & co"));
  // The template name maps to its upper-case resource name.
  EXPECT_EQ(tHTMLShortcutList::FindTemplateResource(QStringLiteral("tpl_shortcuts")), QStringLiteral("TPL_SHORTCUTS"));
  // Writes Shortcuts.html into the temporary folder and returns its path.
  const QString file = ShowShortcutsInBrowser(*fForm);
  EXPECT_EQ(file, gPath.TempFolder() + QStringLiteral("Shortcuts.html"));
  QFile page(file);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(page.readAll());
  EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"")));
  // The page title is string 81 followed by " - Linux".
  EXPECT_TRUE(html.contains(QStringLiteral("<title>") + gProgStr[81] + QStringLiteral(" - Linux</title>")));
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;Add&lt;/b&gt; &amp; co")));
  EXPECT_FALSE(html.contains(QStringLiteral("<b>Add")));
  // Four group headings and a single subtitle heading, from the add-interval group.
  EXPECT_EQ(html.count(QStringLiteral("<h3>")), 4);
  EXPECT_EQ(html.count(QStringLiteral("<h5>")), 1);
  // The first row: a control button without a shortcut keeps its empty cell.
  EXPECT_TRUE(html.contains(QStringLiteral("<tr><td></td><td>") + gProgStr[205] + QStringLiteral("</td></tr>")));
  // The page ends with a CRLF line break.
  EXPECT_TRUE(html.endsWith(QStringLiteral("</html>\r\n")));
  ASSERT_EQ(fLauncher.fUrls.size(), 1);
  EXPECT_TRUE(fLauncher.fUrls[0].endsWith(QStringLiteral("Shortcuts.html")));
  EXPECT_TRUE(fReports.TakeMessages().isEmpty());
}

TEST_F(tShortcutListTest, ATemplateWithoutItsShortcutBodyGivesTheAlertAndAnEmptyPage)
{
  // With a template lacking the ShortcutBody section the page is empty. Saving still succeeds and
  // writes a zero-byte file, and one report names the template and the missing section.
  const tHTMLShortcutList list(*fForm, QStringLiteral("tpl_noshortcutbody.html"));
  EXPECT_TRUE(list.Html().isEmpty());
  const QString file = fRoot->FilePath(QStringLiteral("Shortcuts.html"));
  ASSERT_TRUE(list.SaveToFile(file));
  EXPECT_EQ(QFile(file).size(), 0);
  EXPECT_EQ(fReports.TakeMessages(),
            QStringList({"tHTMLShortcutList.WriteShortcutsToHTML: Invalid template:tpl_noshortcutbody.html | "
                         "Missing sections:ShortcutBody"}));
}

}  // namespace
