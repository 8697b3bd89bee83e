/*
 * Tests the HTML template loader and the HTML text helpers. Templates are cut into named sections
 * between begin and end comment markers and are read from a stream, a UTF-8 file or a resource. A
 * section's placeholders are filled by merging a list of ids with a list of contents. The helper
 * tests cover tag-to-text conversions, message and style wrapping, escaping, URL parsing, and the
 * measured render height that decides the font size a panel gets.
 */
#include "foundation/uHTMLtemplate.h"
#include "foundation/uHtmlUtils.h"
#include "support/kvTempRoot.h"

#include <QBuffer>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

const QString cBegin = QStringLiteral("<!--TEMPLATE_SECTION_BEGIN");
const QString cEnd = QStringLiteral("<!--TEMPLATE_SECTION_END-->");

// Builds one section as the loader expects it: begin marker, id, a closing "-->", content, end
// marker. The tests below show that the loader trims white space around the id.
QString Section(const QString& aId, const QString& aContent)
{
  return cBegin + aId + QStringLiteral("-->") + aContent + cEnd;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Templates

TEST(tHTMLtemplateTest, SectionsWithEmptyIdAreSkippedAndMissingRequiredOnesReported)
{
  // Text before the first marker and between sections is ignored. The second section's id is all
  // blanks, so it is skipped and only First and Third are kept.
  const QString text = QStringLiteral("<html>ignored") + Section(" First ", "one") + "between" +
                       Section("  ", "anonymous") + Section("\tThird\r\n", "three") + "tail";
  QBuffer buffer;
  buffer.setData(text.toUtf8());
  buffer.open(QIODevice::ReadOnly);
  buffer.seek(5);  // the whole stream is read whatever its position

  tHTMLtemplate tpl;
  // LoadFromStream returns the required id it did not find; "Lacking" is the only one of the three
  // that is absent.
  EXPECT_EQ(tpl.LoadFromStream(buffer, {"First", "Lacking", "Third"}), "Lacking");
  ASSERT_EQ(tpl.SectionCount(), 2);
  ASSERT_NE(tpl.GetTemplateSection("First"), nullptr);
  EXPECT_EQ(tpl.GetTemplateSection("First")->fHTMLContent, "one");
  EXPECT_EQ(tpl.GetTemplateSection("Third")->fHTMLContent, "three");
  EXPECT_EQ(tpl.GetTemplateSection("third"), nullptr);  // ids are case-sensitive

  // Loading again appends; everything found leaves nothing to report.
  QBuffer second;
  second.setData(Section("Extra", "x").toUtf8());
  second.open(QIODevice::ReadOnly);
  EXPECT_EQ(tpl.LoadFromStream(second, {"Extra"}), "");
  EXPECT_EQ(tpl.SectionCount(), 3);
}

TEST(tHTMLtemplateTest, LineBreaksAroundTheContentAreDropped)
{
  struct tCase
  {
    const char* fContent;
    const char* fExpected;
  };
  // Only CR and LF at both ends of the content are stripped, so a content that is just a line
  // break becomes empty.
  const std::vector<tCase> cases = {
      {"\r\n<p>line</p>\r\n", "<p>line</p>"},
      {"\n\n  indented\n\r\n", "  indented"},  // other white space stays
      {"a\r\nb", "a\r\nb"},                    // inner breaks stay
      {"\r\n", ""},
  };
  for (const tCase& c : cases) {
    QBuffer buffer;
    buffer.setData(Section("S", c.fContent).toUtf8());
    buffer.open(QIODevice::ReadOnly);
    tHTMLtemplate tpl;
    tpl.LoadFromStream(buffer, {});
    ASSERT_NE(tpl.GetTemplateSection("S"), nullptr) << c.fContent;
    EXPECT_EQ(tpl.GetTemplateSection("S")->fHTMLContent, c.fExpected) << c.fContent;
  }
}

TEST(tHTMLtemplateTest, MarkersOutOfOrderEndTheParse)
{
  // None of these texts yields a section, so the required id A is reported and the count stays
  // zero.
  const std::vector<QString> texts = {
      cEnd + cBegin + "A-->x",  // an end marker before, none after
      cBegin + "A" + cEnd,      // the end marker's own "-->" is the id's end
      QStringLiteral("no markers at all"),
  };
  for (const QString& text : texts) {
    QBuffer buffer;
    buffer.setData(text.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    tHTMLtemplate tpl;
    EXPECT_EQ(tpl.LoadFromStream(buffer, {"A"}), "A") << text.toStdString();
    EXPECT_EQ(tpl.SectionCount(), 0) << text.toStdString();
  }
}

TEST(tHTMLtemplateTest, MergingReplacesPlaceholdersInAnyCaseOneIdAfterTheOther)
{
  // Placeholders are the id in double square brackets, matched without regard to case.
  const tHTMLtemplateSection section("S", "<td>[[Name]]</td><td>[[NAME]]</td><td>[[score]]</td>");
  // Ids that differ only in case: the first fills every placeholder of that name.
  EXPECT_EQ(section.GetMergedContent({"name", "Name"}, {"first", "second"}),
            "<td>first</td><td>first</td><td>[[score]]</td>");
  // A content put in earlier is searched by the later ids.
  EXPECT_EQ(section.GetMergedContent({"Name", "Score"}, {"[[score]]", "90"}), "<td>90</td><td>90</td><td>90</td>");

  QString html = "start\r\n";
  // AddMergedContent appends the merged content followed by CRLF; the ampersand goes in as is, not
  // escaped.
  section.AddMergedContent(html, {"name", "score"}, {"A & B", "7"});
  EXPECT_EQ(html, "start\r\n<td>A & B</td><td>A & B</td><td>7</td>\r\n");
}

TEST(tHTMLtemplateTest, MergingListsOfDifferentLengthsIsAnAssertionFailure)
{
  const tHTMLtemplateSection section("S", "[[a]]");
  // Ids and contents must pair one to one; a mismatch throws instead of merging part of the lists.
  EXPECT_ANY_THROW(section.GetMergedContent({"a", "b"}, {"1"}));
}

// Gives each test a temporary root, fRoot, in which the template file is written.
class tHTMLtemplateFileTest : public tTempRootTest
{};

TEST_F(tHTMLtemplateFileTest, FileIsReadAsUtf8LinesJoinedWithCrLf)
{
  const QString path = fRoot->FilePath("ReportTemplates/Default.html");
  // A byte-order mark, LF and CR line ends and no line end after the last line.
  const QByteArray bytes =
      QByteArray("\xEF\xBB\xBF") + "<!--TEMPLATE_SECTION_BEGIN Row-->\n" +
      "<tr><td>[[Name]]</td>\r<td>\xC3\xA9t\xC3\xA9</td></tr>\n" +
      "<!--TEMPLATE_SECTION_END-->\n<!--TEMPLATE_SECTION_BEGIN Foot-->x<!--TEMPLATE_SECTION_END-->";
  // The loader drops the byte-order mark and turns each line end, CR or LF, into CRLF. The CR
  // inside the Row line therefore becomes CRLF in the expected content, while the breaks at both
  // ends of the content are trimmed.
  ASSERT_TRUE(WriteFileBytes(path, bytes));

  tHTMLtemplate tpl;
  // Row and Foot are present, so the missing Head is the id returned.
  EXPECT_EQ(tpl.LoadFromFile(path, {"Row", "Foot", "Head"}), "Head");
  ASSERT_NE(tpl.GetTemplateSection("Row"), nullptr);
  EXPECT_EQ(tpl.GetTemplateSection("Row")->fHTMLContent,
            QString::fromUtf8("<tr><td>[[Name]]</td>\r\n<td>\xC3\xA9t\xC3\xA9</td></tr>"));
  EXPECT_EQ(tpl.GetTemplateSection("Foot")->fHTMLContent, "x");
}

TEST_F(tHTMLtemplateFileTest, MissingFileOrResourceThrows)
{
  tHTMLtemplate tpl;
  // A missing file and an unknown resource name both end in std::runtime_error rather than in an
  // empty template.
  EXPECT_THROW(tpl.LoadFromFile(fRoot->FilePath("none.html"), {}), std::runtime_error);
  EXPECT_THROW(tpl.LoadFromResource("NO_SUCH_TEMPLATE", {}), std::runtime_error);
}

// ---------------------------------------------------------------------------------------------
// HTML helpers

TEST(tHtmlTest, TextConversions)
{
  struct tCase
  {
    QString (*fFunction)(const QString&);
    const char* fInput;
    const char* fExpected;
  };
  // ToText turns br tags in any case into CRLF and an opening p into two CRLFs, drops other tags
  // and keeps entities. FontToDiv turns a font tag's colour (lower-cased) and size (as pixels)
  // into a div style and drops a br right after the closing tag. RemoveComments and FontToDiv
  // leave an unterminated comment or unclosed font tag untouched.
  const std::vector<tCase> cases = {
      {tHtml::ToText, "one<br>two", "one\r\ntwo"},
      {tHtml::ToText, "one<BR \\>two", "one\r\ntwo"},
      {tHtml::ToText, "<P>para</p>end", "\r\n\r\nparaend"},  // "</p>" is just a tag
      {tHtml::ToText, "<b>bold</b> &nbsp;x", "bold &nbsp;x"},
      {tHtml::ToText, "a < b", "a < b"},  // no ">" after the "<": left alone
      {tHtml::RemoveComments, "a<!--1--><!--2-->b", "ab"},
      {tHtml::RemoveComments, "a<!--1-->b<!--open", "ab<!--open"},
      {tHtml::LinebreaksToBR, "a\r\nb\rc\nd\n\re", "a<br>b<br>c<br>d<br><br>e"},
      {tHtml::FontToDiv, "<FONT color=\"#FFAA00\" size=\"20\">Big</font><BR>more",
       "<div style=\"color: #ffaa00; font-size:20px; \">Big</div>more"},
      {tHtml::FontToDiv, "<font size=\"9\">a</font> <font color=\"red\">b</font>",
       "<div style=\"font-size:9px; \">a</div> <div style=\"color: red; \">b</div>"},
      {tHtml::FontToDiv, "<font face=\"x\">unclosed", "<font face=\"x\">unclosed"},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(c.fFunction(c.fInput), c.fExpected) << c.fInput;
}

TEST(tHtmlTest, MessagesAndWrapping)
{
  // When the third argument is not empty, it comes first as a paragraph with a top margin, before
  // the h2 title and the text.
  EXPECT_EQ(tHtml::FormatMessage("Title", "Text", ""), "<h2>Title</h2>Text");
  EXPECT_EQ(tHtml::FormatMessage("Title", "Text", "Pre"), "<p style=\"margin-top: 12pt;\">Pre</p><h2>Title</h2>Text");
  // GetWrapped builds a style block from the colour, the pixel size and the extra body style, then
  // wraps the HTML in a body element.
  EXPECT_EQ(tHtml::GetWrapped("<b>x</b>", 12, "#FFFFFF", " text-align: center"),
            "<style> body {color: #FFFFFF; font-family: \"Segoe UI\"; font-weight: normal; font-size: 12px;  "
            "text-align: center} a {color: CornflowerBlue; } </style><body><b>x</b></body>");
  EXPECT_EQ(tHtml::Escape("<a href=\"x\">Tom & Jerry</a>"), "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&lt;/a&gt;");

  QString url = "stale";
  // ParseUrlElement writes the URL's text into its output and returns true; an empty URL clears
  // the output and returns false.
  EXPECT_TRUE(tHtml::ParseUrlElement(QUrl("https://www.korvane.example/support/"), url));
  EXPECT_EQ(url, "https://www.korvane.example/support/");
  EXPECT_FALSE(tHtml::ParseUrlElement(QUrl(), url));
  EXPECT_EQ(url, "");
}

TEST(tHtmlTest, RenderedHeightGrowsWithTextAndShrinksWithWidth)
{
  // A paragraph long enough for its height to depend on the layout width.
  const QString para = "<p>" + QString("word ").repeated(60) + "</p>";
  const double one = tHtml::GetRenderTextHeight(para, 300);
  const double two = tHtml::GetRenderTextHeight(para + para, 300);
  const double wide = tHtml::GetRenderTextHeight(para, 900);
  EXPECT_GT(one, 0);
  // The factor 1.5 rather than 2 allows for parts of the height that do not grow with the text.
  EXPECT_GT(two, one * 1.5);
  EXPECT_LT(wide, one);
}

TEST(tHtmlTest, PanelTextTakesTheLargestFittingSizeNeverBelow14)
{
  struct tCase
  {
    int fLength;
    int fPanelHeight;
    std::vector<int> fSizesTried;
  };
  // The callback sees each font size tried, starting at 18 and stepping down by 2. Longer texts
  // start lower (800 characters at 16, 1200 at 14), and 14 is the floor even when the text still
  // overflows.
  const std::vector<tCase> cases = {
      {650, 2000, {18}},        // fits at once
      {650, 30, {18, 16, 14}},  // overflows even at 14: stops there
      {800, 2000, {16}},
      {1200, 30, {14}},
  };
  for (const tCase& c : cases) {
    QTextBrowser panel;
    panel.resize(300, c.fPanelHeight);
    std::vector<int> sizes;
    const QString text = QString("x ").repeated(c.fLength / 2);
    // The third argument selects dark mode, whose text colour is checked below.
    tHtml::SetHtPanelText(text, panel, true, [&sizes](int aSize) { sizes.push_back(aSize); });
    EXPECT_EQ(sizes, c.fSizesTried) << c.fLength << " " << c.fPanelHeight;
    EXPECT_TRUE(panel.toHtml().contains("#ffffff", Qt::CaseInsensitive)) << "dark mode writes white text";
  }
}

TEST(tHtmlTest, PanelStopsAtTheFirstSizeThatFits)
{
  const QString text = QString("word ").repeated(130);
  const auto height = [&text](int aSize) {
    // Measures the text wrapped in black at the given size, with an empty paragraph after it, laid
    // out 300 pixels wide.
    return tHtml::GetRenderTextHeight(tHtml::GetWrapped(text + "<p>&nbsp;</p>", aSize, "#000000", ""), 300);
  };
  // Without a real gap between the two heights, the panel height set below could not lie between
  // them.
  ASSERT_LT(height(16), height(18) - 4);  // the font size really changes the layout

  QTextBrowser panel;
  panel.setFrameShape(QFrame::NoFrame);
  // A height midway between the two measured heights overflows at 18 but fits at 16, so exactly
  // two sizes are tried.
  panel.resize(300, static_cast<int>((height(16) + height(18)) / 2));
  std::vector<int> sizes;
  tHtml::SetHtPanelText(text, panel, false, [&sizes](int aSize) { sizes.push_back(aSize); });
  EXPECT_EQ(sizes, (std::vector<int>{18, 16}));
  EXPECT_TRUE(panel.toHtml().contains("#000000", Qt::CaseInsensitive));
}
