/*
 * Tests how a course's texts (the titles and descriptions of the course, its modules and its
 * lessons) are written as marked-up lines or to the clipboard, read back by ImportAllText and
 * merged by ApplyCourseText. The fixture builds a by-exercise course with or without texts. TextOf
 * and Lines turn a course into a tCourseText and that text into lines, so each test compares a
 * course's text before and after an import. Texts that cannot be read, or that do not fit the
 * course's modules and lessons, must leave the course as it was and report where they failed. The
 * container tests load a course whose texts come from the language entry of a zip container.
 */
#include "courses/kvCourseFixtures.h"
#include "courses/kvCourseModelFixtures.h"
#include "courses/uCourseContainer.h"
#include "courses/uCourseTextParser.h"

#include "foundation/uBaseUtils.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"

#include <QImage>

using namespace kvCourseTest;

namespace {

using enum tExerciseID;

// Fixture that installs a table of message texts and builds test courses under the base fixture's
// temporary root.
class tCourseTextOpsTest : public kvCourseTest::tCourseTest
{
protected:
  void SetUp() override
  {
    kvCourseTest::tCourseTest::SetUp();
    // Each id gets the plain string its message uses here, so the tests can find dialogs and
    // reports by text; the %s and %d slots are filled in by the import.
    fTexts = std::make_unique<tProgStrLines>(
        std::initializer_list<std::pair<int, const char*>>{{1, ":"},
                                                           {200, "Chords"},
                                                           {400, "Intervals"},
                                                           {6010, "Mixed"},
                                                           {5090, "Continue?"},
                                                           {6162, "Unreadable"},
                                                           {6163, "Does not fit: %s"},
                                                           {6165, "Lesson %d out of sequence in %s"},
                                                           {6167, "Replace the texts?"}});
  }
  void TearDown() override
  {
    // The table is dropped before the base TearDown runs, the reverse of the order in SetUp.
    fTexts.reset();
    kvCourseTest::tCourseTest::TearDown();
  }

  // A course organised by exercise: chord identification with modules of two lessons and one,
  // intervals with one module of one lesson. With aTexts every text is set ("Chords 1.2" for
  // lesson 2 of chord module 1), else all are empty.
  std::unique_ptr<tCourse> Course(bool aTexts) const
  {
    auto course = std::make_unique<tCourse>();
    course->Header().InitNewCourse("Ann");
    course->Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
    // The file name shows up in every import alert, as "Error importing text in own.kvc".
    course->SetFilePath(fRoot->FilePath("own.kvc"));
    // With aTexts false, every text below becomes an empty QString, so the course has the same
    // shape with no texts.
    const auto text = [aTexts](const QString& aText) { return aTexts ? aText : QString(); };
    course->Header().fTitle = text("Title");
    course->Header().fDescription = text("About\r\nthe course");
    for (const auto& [exercise, name, lessonCounts] :
         {std::tuple{excChordId, QString("Chords"), std::vector<int>{2, 1}},
          std::tuple{excIntvalId, QString("Intervals"), std::vector<int>{1}}}) {
      tCourseModuleList& list = course->GetModuleList(exercise);
      for (int m = 0; m < int(lessonCounts.size()); ++m) {
        // The module index m is the module's place in the list; the title for module 0 is "Chords
        // 1".
        list.AddModule(std::make_unique<tCourseModule>(m, exercise, text(name + " " + QString::number(m + 1))));
        for (int l = 0; l < lessonCounts[size_t(m)]; ++l) {
          auto lesson = tCourseLesson::CreateForExercise(exercise);
          // Each lesson is tied to the module just added, so AddLesson places it in module m.
          lesson->SetModuleIndex(int16_t(m));
          // Builds the number from 1-based counts: m = 0 and l = 1 give "1.2", so the title is
          // "Chords 1.2".
          const QString number = QString::number(m + 1) + "." + QString::number(l + 1);
          lesson->SetTitle(text(name + " " + number));
          lesson->SetDescription(text("Text " + number));
          list.AddLesson(std::move(lesson));
        }
      }
    }
    // Makes the chord identification list the active one.
    course->SetActiveExerciseID(excChordId);
    return course;
  }

  static tCourseText TextOf(const tCourse& aCourse)
  {
    tCourseText text;
    // Passing false asks for the filled form; passing true gives only the shape, with every text
    // empty.
    aCourse.GetCourseText(text, false);
    return text;
  }
  static QStringList Lines(const tCourseText& aText)
  {
    QStringList lines;
    aText.ExportToStringList(lines);
    return lines;
  }

  std::unique_ptr<tProgStrLines> fTexts;
};

TEST_F(tCourseTextOpsTest, TextsGoThroughMarkupAndTheClipboard)
{
  const auto source = Course(true);
  QStringList lines;
  source->CourseToText(lines, false);
  // In the markup, lesson 2 of module 1 is written as "[-1.2-] " followed by its title.
  EXPECT_TRUE(lines.contains("[-1.2-] Chords 1.2"));

  // The empty form keeps the shape only.
  tCourseText shape;
  // The empty form keeps the module and lesson counts, so it matches the text of a course built
  // without texts.
  source->GetCourseText(shape, true);
  EXPECT_TRUE(shape.CourseTitle.isEmpty());
  ASSERT_EQ(shape.Activities[excChordId].GroupCount(), 2);
  EXPECT_EQ(shape.Activities[excChordId].Groups[0].LessonCount(), 2);
  EXPECT_TRUE(shape.Activities[excChordId].Groups[0].Lessons[1].Title.isEmpty());
  EXPECT_TRUE(shape == TextOf(*Course(false)));

  // Silently: written at once, nothing asked.
  tReports reports;
  const auto silent = Course(false);
  // The third argument asks for a silent import: the texts are written at once and no dialog is
  // shown.
  EXPECT_TRUE(silent->ImportAllText(lines, nullptr, true, false));
  EXPECT_TRUE(TextOf(*silent) == TextOf(*source)) << TextOf(*silent).PrintCourseTextStr().toStdString();
  EXPECT_EQ(reports.fDialogs.Count(), 0);

  // From the clipboard the user is asked: No leaves the course as it was, although the import
  // answered true; Yes writes the texts and tells the caller.
  source->ExportToClipboard();
  // The clipboard holds the same lines, joined with CRLF.
  EXPECT_EQ(OSGetClipboardText(), lines.join("\r\n"));
  const auto asked = Course(false);
  int told = 0;
  // True adds 1 and false adds 100, so told = 0 means the callback was never called and told = 1
  // means it was called once with true.
  const auto onImported = [&](bool aChanged) { told += aChanged ? 1 : 100; };
  // Queues No as the answer to the next modal dialog.
  reports.fDialogs.AddModalResult(mrNo);
  EXPECT_TRUE(asked->ImportAllText(lines, onImported, false, false));
  EXPECT_TRUE(TextOf(*asked) == shape);
  EXPECT_EQ(told, 0);
  ASSERT_EQ(reports.fDialogs.Count(), 1);
  // The single dialog is a Yes/No confirmation whose text holds both the replace question and the
  // continue question.
  const tRecordingDialogs::tCall question = reports.fDialogs.Last();
  EXPECT_TRUE(question.Text.contains("Replace the texts?") && question.Text.contains("Continue?"))
      << question.Text.toStdString();
  EXPECT_EQ(question.Buttons, (tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo}));
  EXPECT_EQ(question.DlgType, tMsgDlgType::mtConfirmation);

  // ImportFromClipboard reads back what ExportToClipboard left there and asks again; this time the
  // answer is Yes.
  reports.fDialogs.AddModalResult(mrYes);
  asked->ImportFromClipboard(onImported);
  EXPECT_TRUE(TextOf(*asked) == TextOf(*source));
  EXPECT_EQ(told, 1);

  // Comments are dropped before reading; an unterminated one stays text.
  QStringList commented = lines;
  // Adds a comment that spans two lines after the first line, then a comment in the middle of a
  // lesson title.
  commented.insert(1, "<!-- settings: level 3,");
  commented.insert(2, "questions 10 -->");
  commented.replace(commented.indexOf("[-1.2-] Chords 1.2"), "[-1.2-] Chords<!-- x --> 1.2");
  const auto third = Course(false);
  EXPECT_TRUE(third->ImportAllText(commented, nullptr, true, false));
  EXPECT_TRUE(TextOf(*third) == TextOf(*source));
  commented.append("<!-- open");
  EXPECT_TRUE(third->ImportAllText(commented, nullptr, true, false));
  // An unterminated "<!-- open" is read as text: it lands after a blank line in the description of
  // the last lesson read, the intervals lesson 1.1.
  EXPECT_EQ(third->GetModuleList(excIntvalId).Items(0)->Items(0)->Description(), "Text 1.1\r\n\r\n<!-- open");
}

TEST_F(tCourseTextOpsTest, TextsOfAnotherShapeAreNamedAndChangeNothing)
{
  const tCourseText full = TextOf(*Course(true));
  tCourseText moreIntervals = full;
  // Gives intervals a second module, which the course does not have.
  moreIntervals.Activities[excIntvalId].SetGroupCount(2);
  tCourseText shortModule = full;
  // Cuts chord module 1 to one lesson where the course has two.
  shortModule.Activities[excChordId].Groups[0].SetLessonCount(1);
  tCourseText both = shortModule;
  // Both faults at once, with intervals now having no modules; the error lists both places, joined
  // by ", ".
  both.Activities[excIntvalId].SetGroupCount(0);

  // A misfit is named as the activity, or as "activity:Module n" when only one module differs.
  const std::vector<std::pair<tCourseText, QString>> cases{
      {moreIntervals, "Does not fit: Intervals"},
      {shortModule, "Does not fit: Chords:Module 1"},
      {both, "Does not fit: Chords:Module 1, Intervals"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(error.toStdString());
    tReports reports;
    const auto course = Course(false);
    const tCourseText before = TextOf(*course);
    // Asked: an alert, no question.
    EXPECT_FALSE(course->ImportAllText(Lines(text), nullptr, false, false));
    EXPECT_TRUE(TextOf(*course) == before);
    // The alert's text starts with the caller and the course file name, followed by CRLF and the
    // error.
    const QString alert = "tCourse.ImportAllText: Error importing text in own.kvc:\r\n" + error;
    EXPECT_EQ(reports.fDialogs.Count(), 1);
    EXPECT_TRUE(reports.fDialogs.Last().Text.contains(error)) << reports.fDialogs.Last().Text.toStdString();
    // Take hands over the collected reports and empties them, so the silent run below is counted
    // on its own.
    EXPECT_EQ(reports.Take().filter(alert).size(), 1);
    // Silent: the check raises and is reported as an exception at the alert's text.
    EXPECT_FALSE(course->ImportAllText(Lines(text), nullptr, true, false));
    EXPECT_TRUE(TextOf(*course) == before);
    const QStringList told = reports.Take();
    EXPECT_EQ(told.filter(alert + " | tCourse.ImportAllText: Error importing text in own.kvc: " + error).size(), 1)
        << told.join("\n").toStdString();
  }
}

TEST_F(tCourseTextOpsTest, ReadingErrorsAreToldByPlace)
{
  // Sections of the markup are separated by lines of 31 asterisks.
  const QString sep(31, '*');
  // A minimal valid start: the course title "T", the description "d" and the header of activity 1.
  const QString head = "[****] T\r\n" + sep + "\r\nd\r\n" + sep + "\r\n[*1*] CHORDS\r\n" + sep + "\r\n";
  const std::vector<std::pair<QString, QString>> cases{
      {"no title\r\nat all\r\nhere", "Unreadable"},
      // Texts beyond the bound are not read at all.
      {head + "[<<<1>>>] " + QString(cCourseTextMaxBytes, 'x'), "Unreadable"},
      {head + "[<<<1>>>] a\r\n[-1.1-] x\r\n[<<<3>>>] c", "Module 3 out of sequence"},
      // The module's own title is not set: its automatic title names it.
      {head + "[<<<1>>>] a\r\n[-1.1-] x\r\n[-1.3-] y", "Lesson 2 out of sequence in Module 1"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(error.toStdString());
    tReports reports;
    const auto course = Course(false);
    // The texts use CRLF line ends, so splitting on CRLF gives the lines ImportAllText expects.
    EXPECT_FALSE(course->ImportAllText(text.split("\r\n"), nullptr, false, false));
    EXPECT_EQ(reports.Take().filter("tCourse.ImportAllText: Error importing text in own.kvc:\r\n" + error).size(), 1);
  }

  // A lesson out of sequence in a module the course does not have: the title look-up fails,
  // and that failure is reported in place of the alert.
  tReports reports;
  const auto course = Course(true);
  // Module 3 has lessons 1 and 3, so lesson 2 is missing; the course has only two chord modules,
  // so no module 3 exists to name.
  const QString third = head + "[<<<1>>>] a\r\n[-1.1-] x\r\n[<<<2>>>] b\r\n[<<<3>>>] c\r\n[-3.1-] y\r\n[-3.3-] z";
  EXPECT_FALSE(course->ImportAllText(third.split("\r\n"), nullptr, false, false));
  const QStringList told = reports.Take();
  ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
  // The message after the CRLF is empty, and the report that the title look-up failed follows the
  // " | ".
  EXPECT_TRUE(told[0].startsWith("tCourse.ImportAllText: Error importing text in own.kvc:\r\n | "))
      << told[0].toStdString();
  // The failed import left the course's own title in place.
  EXPECT_EQ(course->Header().fTitle, "Title");

  // A language without the error texts refuses bad texts all the same: nothing is emptied.
  tProgStrLines missing{{6162, ""}, {6163, ""}};
  tCourseText misfit = TextOf(*Course(true));
  misfit.Activities[excIntvalId].SetGroupCount(2);
  misfit.CourseTitle = "Other";
  // Lines with no readable title are refused even though there is no error text to show.
  EXPECT_FALSE(course->ImportAllText({"nothing", "to", "read"}, nullptr, true, false));
  EXPECT_FALSE(course->ImportAllText(Lines(misfit), nullptr, true, false));
  // Neither refused import changed any text of the course.
  EXPECT_TRUE(TextOf(*course) == TextOf(*Course(true)));
}

TEST_F(tCourseTextOpsTest, OverwriteOffFillsOnlyEmptyTextsAndClearEmptiesThem)
{
  const tCourseText text = TextOf(*Course(true));
  const auto course = Course(false);
  course->Header().fTitle = "Own title";
  tCourseModule* chords1 = course->GetModuleList(excChordId).Items(0);
  chords1->Items(1)->SetDescription("Own text");
  // A chord lesson without a title of its own shows an automatic one: that is no title.
  ASSERT_FALSE(chords1->Items(0)->GetTitle().isEmpty());
  // The text covers only the first lesson of the first chord module.
  tCourseText partial = text;
  partial.Activities[excChordId].SetGroupCount(1);
  partial.Activities[excChordId].Groups[0].SetLessonCount(1);

  // Arguments are (text, clear, overwrite); with both false only empty texts are filled. The own
  // title and "Own text" stay, the empty description and lesson 1.1's title are filled, and lesson
  // 1.2 and chord module 2, which the partial text does not cover, stay empty.
  course->ApplyCourseText(partial, false, false);
  EXPECT_EQ(course->Header().fTitle, "Own title");
  EXPECT_EQ(course->Header().fDescription, "About\r\nthe course");
  EXPECT_EQ(chords1->Title(), "Chords 1");
  EXPECT_EQ(chords1->Items(0)->Title(), "Chords 1.1");
  EXPECT_EQ(chords1->Items(0)->Description(), "Text 1.1");
  EXPECT_TRUE(chords1->Items(1)->Title().isEmpty());
  EXPECT_EQ(chords1->Items(1)->Description(), "Own text");
  EXPECT_TRUE(course->GetModuleList(excChordId).Items(1)->Title().isEmpty());
  // The intervals list was left whole in the partial text, so its empty lesson title is filled
  // too.
  EXPECT_EQ(course->GetModuleList(excIntvalId).Items(0)->Items(0)->Title(), "Intervals 1.1");

  // With overwrite on, every text is replaced, so the course's text now equals the full text.
  course->ApplyCourseText(text, false, true);
  EXPECT_TRUE(TextOf(*course) == text);

  // With clear set, every text is emptied, which gives the text of a course built without texts.
  course->ApplyCourseText(text, true, true);
  EXPECT_TRUE(TextOf(*course) == TextOf(*Course(false)));
}

TEST_F(tCourseTextOpsTest, CustomChordNamesTravelWithTheText)
{
  const auto course = Course(true);
  // The course gets its own tone library, a copy of the global one plus custom chord 1000.
  course->SetOwnToneLibrary(std::make_unique<tToneLibrary>());
  course->OwnToneLibrary()->Assign(*gToneLibrary);
  AddCustomChord(*course->OwnToneLibrary(), 1000, "Cluster");
  tCourseText text = TextOf(*course);
  // Custom chord names travel as one list of quoted, comma-separated names per definition type;
  // the scale list is empty because no custom scale was added.
  EXPECT_EQ(text.ChordNameLists[tToneDefinitionType::tdtChord], "\"Cluster\"");
  EXPECT_TRUE(text.ChordNameLists[tToneDefinitionType::tdtScale].isEmpty());
  // The chord list gets its own markup line, "[+3+]".
  EXPECT_TRUE(Lines(text).contains("[+3+] \"Cluster\""));

  text.ChordNameLists[tToneDefinitionType::tdtChord] = "\"Tone cluster\"";
  // A list with the same number of names renames the custom chords in order, even with overwrite
  // off.
  course->ApplyCourseText(text, false, false);
  EXPECT_EQ(course->OwnToneLibrary()->Chords()->GetAsTextList(), "\"Tone cluster\"");
  // A list of another length renames nothing.
  text.ChordNameLists[tToneDefinitionType::tdtChord] = "\"A\", \"B\"";
  // Two names for one custom chord are ignored, even with overwrite on.
  course->ApplyCourseText(text, false, true);
  EXPECT_EQ(course->OwnToneLibrary()->Chords()->GetAsTextList(), "\"Tone cluster\"");
  // Only the course's own library was renamed; the global library has no custom chord names.
  EXPECT_TRUE(gToneLibrary->Chords()->GetAsTextList().isEmpty());
}

// ---- Containers whose texts come as a language component --------------------------------------

class tCourseTextOpsContainerTest : public tCourseTextOpsTest
{
protected:
  void SetUp() override
  {
    tCourseTextOpsTest::SetUp();
    // The program folder, and with it the courses folder, lies under the test's temporary root;
    // the configuration registry is started on top of it.
    gPath.Init();
    gPath.SetProgramFolder(fRoot->FilePath(QStringLiteral("program/")));
    QDir().mkpath(gPath.CoursesFolder());
    tCourseConfig::Initialize();
  }
  void TearDown() override
  {
    // Undone in the reverse order of SetUp.
    tCourseConfig::UnInitialize();
    gPath.Init();
    tCourseTextOpsTest::TearDown();
  }

  // A mixed course of one module with one chord lesson, no texts, as lv71 bytes.
  static QByteArray CourseBytes()
  {
    tFileCourse course;
    course.Header().InitNewCourse("Ann");
    // The module goes into the excNone list, the mixed list, and is given an empty title.
    course.GetModuleList(excNone).AddModule(std::make_unique<tCourseModule>(0, excNone, QString()));
    auto lesson = tCourseLesson::CreateForExercise(excChordId);
    lesson->SetModuleIndex(0);
    course.AddLesson(std::move(lesson));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Saving must succeed, or the bytes would be no course.
    EXPECT_TRUE(course.SaveCourseToStream(buffer, tLessonVersion::lv71));
    return buffer.data();
  }
  static QByteArray AssetBytes()
  {
    tCourseAssets assets;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // An empty set of assets, stored in its stream form.
    assets.SaveToStream(buffer);
    return buffer.data();
  }
  static QByteArray Png()
  {
    // A 2×2 picture, just enough to be a real PNG for the icon asset.
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
  }
  // Writes and registers "Piano.tut" with these entries beside its configuration; its path.
  QString Container(tZipEntries aEntries)
  {
    tConfigText config;
    config.Languages = "English_US";
    // The configuration names one language and an icon asset at images/icon.png, so the entries
    // passed in decide whether that asset is present.
    config.Assets = {"icon=images/icon.png"};
    const QString path = gPath.CoursesFolder() + "Piano.tut";
    // The configuration entry is put first in the archive.
    aEntries.insert(aEntries.begin(), {"Course.config", ConfigXml(config)});
    EXPECT_TRUE(WriteZip(path, aEntries));
    const std::unique_ptr<QBuffer> stream = tCourseContainer::LoadCourseConfig(path);
    tCourseConfigRec rec;
    EXPECT_TRUE(tCourseConfig::LoadCourseConfig(stream.get(), rec));
    // Registers the container's configuration record, so a later load can find it by path.
    tCourseConfig::Add(rec);
    return path;
  }
};

TEST_F(tCourseTextOpsContainerTest, AComponentsContainerTakesItsTextsFromTheLanguage)
{
  const QString sep(31, '*');
  // A comment, the course title "Piano", its description, mixed activity 0, one module and one
  // lesson with a description, with LF line ends.
  const QByteArray text = ("<!-- level 1 -->\n[****] Piano\n" + sep + "\nFirst steps at the keys.\n\n" + sep +
                           "\n[*0*]\n" + sep + "\n[<<<1>>>] Hearing chords\n[-1.1-] Major or minor\nListen.\n")
                              .toUtf8();
  const QByteArray png = Png();
  tWarnCatcher warnings;
  const QString path = Container({{"Course.tut", CourseBytes()},
                                  {"English_US.language", text},
                                  {"Course.assets", AssetBytes()},
                                  {"images/icon.png", png}});
  tCourse course;
  tLessonVersion version{};
  // The "::English_US" suffix selects the language component, and the course keeps that path as
  // its own.
  ASSERT_TRUE(course.LoadFromFile(path + "::English_US", version));
  EXPECT_EQ(course.GetFilePath(), path + "::English_US");
  EXPECT_EQ(course.Header().fTitle, "Piano");
  EXPECT_EQ(course.Header().fDescription, "First steps at the keys.");
  const tCourseModule* module = course.GetModuleList(excNone).Items(0);
  EXPECT_EQ(module->Title(), "Hearing chords");
  EXPECT_EQ(module->Items(0)->Title(), "Major or minor");
  EXPECT_EQ(module->Items(0)->Description(), "Listen.");
  // The texts were merged, so the course counts as fully loaded, and nothing was warned.
  EXPECT_TRUE(course.Header().fIsFullCourseLoaded);
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join("\n").toStdString();

  // Without its picture the container does not load.
  Container({{"Course.tut", CourseBytes()}, {"English_US.language", text}, {"Course.assets", AssetBytes()}});
  tCourse withoutImage;
  EXPECT_FALSE(withoutImage.LoadFromFile(path + "::English_US", version));

  // A text of another shape fails the load, reported as the text error and as the container's.
  const QByteArray twoLessons = text + "[-1.2-] Another\n";
  Container({{"Course.tut", CourseBytes()},
             {"English_US.language", twoLessons},
             {"Course.assets", AssetBytes()},
             {"images/icon.png", png}});
  tReports reports;
  tCourse misfit;
  EXPECT_FALSE(misfit.LoadFromFile(path + "::English_US", version));
  EXPECT_FALSE(misfit.Header().fIsFullCourseLoaded);
  // The failed text import left the container's title out of the course.
  EXPECT_NE(misfit.Header().fTitle, "Piano");
  const QStringList told = reports.Take();
  // The text error names the container path with its language, the misfit module, and after " | "
  // the silent exception.
  EXPECT_EQ(told.filter("tCourse.ImportAllText: Error importing text in Piano.tut::English_US:\r\n"
                        "Does not fit: Mixed:Module 1 | ")
                .size(),
            1)
      << told.join("\n").toStdString();
  // The load then reports its own failure, naming the container type, the component type and the
  // path.
  EXPECT_EQ(told.filter("tCourse.LoadFromFile: error ImportAllText failed ContainerType:Components "
                        "ComponentType:Language Path:" +
                        path)
                .size(),
            1);
}

}  // namespace
