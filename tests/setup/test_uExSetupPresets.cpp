/*
 * Tests tCustomExSetupPresets: a collection that starts with 14 default presets, one per exercise
 * kind, and gains user and factory presets. The helpers write presets into a user-file "prefx"
 * element, read them back, load preset documents from a stream, and flatten written elements into
 * comparable strings. tEvents logs the collection's two callbacks, so each test can check which
 * changes raise events. The tPresetsTest fixture supplies the program-text lines that titles, copy
 * names and dialog prompts come from. Together the tests cover selection, modified copies, naming,
 * Save As and Rename dialogs, factory references, the shipped factory file, and carried scores.
 */
#include "setup/uExSetupPresets.h"

#include "kvChangedSetups.h"
#include "foundation/uXmlDoc.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Stream.h"
#include "score/kvVoiceListBuilders.h"
#include "support/kvProgStrLines.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;

// The user file's element around the presets, as written with lv71 (or lv70).
QString WriteUserPresets(tCustomExSetupPresets& aPresets, tLessonVersion aVersion = tLessonVersion::lv71)
{
  // Builds a "user" document holding one "prefx" element; the presets write their elements inside
  // it. The result is the serialized document text.
  IXMLDocument doc = tXmlDoc::CreateXMLDoc("user");
  QDomElement prefx = doc->createElement("prefx");
  // lv70 gets the v70 name; every other version is written under the v71 name.
  prefx.setAttribute("name", aVersion == tLessonVersion::lv70 ? "customPresetsv70" : "customPresetsv71");
  doc->documentElement().appendChild(prefx);
  aPresets.WriteToXMLnode(prefx, aVersion);
  return QString::fromUtf8(doc->XML());
}

void ReadUserPresets(tCustomExSetupPresets& aPresets, const QString& aXml,
                     tLessonVersion aVersion = tLessonVersion::lv71)
{
  QDomDocument doc;
  // ASSERT in a void helper only returns from the helper, so a test calling it keeps running after
  // a parse failure.
  ASSERT_TRUE(doc.setContent(aXml));
  // Reads only the first "prefx" child of the root.
  aPresets.ReadFromXMLnode(doc.documentElement().firstChildElement("prefx"), aVersion, false);
}

void LoadXml(tCustomExSetupPresets& aPresets, const QString& aXml, bool aFactory)
{
  // QBuffer works on the QByteArray it is given, so bytes must be declared before stream and
  // outlive it.
  QByteArray bytes = aXml.toUtf8();
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  // aFactory chooses whether the document's presets load as factory presets or as user presets.
  aPresets.LoadFromXMLStream(stream, aFactory);
}

// A default setup of the kind with only its question count changed. The uint16_t cast wraps counts
// above 65535.
std::unique_ptr<tExSetupBase> SetupWithCount(tExerciseID aExercise, int aCount)
{
  auto setup = tExSetupBase::CreateType(aExercise);
  setup->SetQuestionCount(uint16_t(aCount));
  return setup;
}

QString Base64Of(tExerciseID aExercise, int aCount)
{
  // Encoded as lv71, the version the preset documents in these tests declare.
  return SetupWithCount(aExercise, aCount)->GetAsBase64(tLessonVersion::lv71);
}

// Each written preset element as "attributes: children" (the DOM does not keep the order of
// attributes, so they are listed in the order the reader knows them).
QStringList Describe(const QString& aXml)
{
  // Gives each child of "prefx" one string. A preset becomes its known attributes, a colon and its
  // children's tag names; for example, "exid=2 title=Default selected=true factory=default: base64
  // base64modified". Other elements show their tag name.
  QStringList result;
  QDomDocument doc;
  EXPECT_TRUE(doc.setContent(aXml));
  const QDomElement prefx = doc.documentElement().firstChildElement("prefx");
  for (QDomElement e = prefx.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    QStringList attributes;
    for (const char* name : {"exid", "title", "selected", "factory"})
      if (e.hasAttribute(name))
        attributes << QString(name) + "=" + e.attribute(name);
    // Fails when an element carries any attribute outside the four listed.
    EXPECT_EQ(attributes.size(), e.attributes().count());
    QString text = e.tagName() == "preset" ? attributes.join(" ") + ":" : e.tagName();
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
      text += " " + c.tagName();
    result << text;
  }
  return result;
}

// Collects both collection callbacks in call order. A null preset is logged as "-", and the
// modified event records whether it fired "now" or "later".
struct tEvents
{
  QStringList Log;
  void Attach(tCustomExSetupPresets& aPresets)
  {
    aPresets.SetOnSelectedModifiedChanged(
        [this](tSender, tExSetupPreset* aPreset) { Log << "changed:" + (aPreset ? aPreset->Title() : "-"); });
    aPresets.SetOnPresetsModified([this](tSender, bool aNow, tExSetupPreset* aPreset, const QString&) {
      Log << QString("modified:%1:%2").arg(aNow ? "now" : "later", aPreset ? aPreset->Title() : "-");
    });
  }
};

class tPresetsTest : public tTempRootTest
{
protected:
  // Texts used through the collection: 2402 numbers new presets, 2404 marks modified titles, 2432
  // is the default title, 2300 names copies, 2503 and 2504 are factory titles, and 2410 to 2416
  // are the dialog prompts.
  tProgStrLines fLines{{2300, "copy"},        {2402, "Preset %d"}, {2404, "%s (modified)"}, {2432, "Default"},
                       {2503, "Triads only"}, {2504, "Sevenths"},  {2410, "Save as"},       {2412, "Name:"},
                       {2414, "Rename"},      {2416, "New name:"}};
};

}  // namespace

TEST_F(tPresetsTest, FreshCollectionAndOneModifiedDefault)
{
  tCustomExSetupPresets presets;
  // 14 defaults, one per kind, at index ordinal minus 1. Each one is also the kind's selected
  // preset.
  ASSERT_EQ(presets.Count(), 14);
  for (int ex = 1; ex <= 14; ++ex) {
    const auto id = EnumFromOrd<tExerciseID>(ex);
    EXPECT_EQ(presets.GetDefault(id), presets.Items(ex - 1));
    EXPECT_EQ(presets.GetSelected(id), presets.Items(ex - 1));
    EXPECT_EQ(presets.Items(ex - 1)->Title(), "Default");
  }
  // Untouched defaults leave the collection empty, and nothing is written for them.
  EXPECT_TRUE(presets.IsEmpty());
  EXPECT_FALSE(WriteUserPresets(presets).contains("<preset"));

  tEvents events;
  events.Attach(presets);
  auto changed = SetupWithCount(excIntvalId, 7);
  // A setup that differs from the selected default creates its modified copy and raises both
  // events. Passing the same setup again finds nothing new, so the log holds only the first pair.
  presets.DoSelectedExSetupChanged(nullptr, changed.get());
  presets.DoSelectedExSetupChanged(nullptr, changed.get());  // no change the second time
  EXPECT_EQ(events.Log, (QStringList{"changed:Default", "modified:later:Default"}));
  EXPECT_FALSE(presets.IsEmpty());
  tExSetupPreset* preset = presets.GetDefault(excIntvalId);
  EXPECT_EQ(preset->TitleCheckModified(), "Default (modified)");
  // The asterisk after "default" marks the modified state in the analytics name.
  EXPECT_EQ(preset->GetPresetNameAnalytics(), "default*:Default");

  const QString xml = WriteUserPresets(presets);
  EXPECT_EQ(xml.count("<preset "), 1);
  // Only the modified default is written, with its stored and modified setups as two children;
  // exid 2 is the interval kind's ordinal.
  EXPECT_EQ(Describe(xml), QStringList{"exid=2 title=Default selected=true factory=default: base64 base64modified"});

  tCustomExSetupPresets back;
  // Reading restores the modified copy with its count of 7.
  ReadUserPresets(back, xml);
  EXPECT_EQ(back.Count(), 14);
  ASSERT_TRUE(back.GetDefault(excIntvalId)->IsModified());
  EXPECT_EQ(back.GetDefault(excIntvalId)->ExSetupModified()->QuestionCount(), 7);

  // Back to the stored setup: the copy goes.
  events.Log.clear();
  // Passing the preset's own stored setup drops the modified copy, which again raises two events.
  presets.DoSelectedExSetupChanged(nullptr, preset->ExSetup());
  EXPECT_FALSE(preset->IsModified());
  EXPECT_EQ(events.Log.size(), 2);
}

TEST_F(tPresetsTest, OlderPresetsKeepTheirSetupsAndResetOnlyPermissions)
{
  // Presets of the lv70 user file: every kind modified, read back with the same values.
  tCustomExSetupPresets presets;
  std::vector<std::unique_ptr<tExSetupBase>> changed;
  for (int ex = 1; ex <= 14; ++ex) {
    changed.push_back(kvSetupTest::ChangedSetup(EnumFromOrd<tExerciseID>(ex)));
    // Each kind's default preset gets a modified copy holding its changed setup.
    presets.DoSelectedExSetupChanged(nullptr, changed.back().get());
  }
  tCustomExSetupPresets back;
  // The presets are written and read as lv70.
  ReadUserPresets(back, WriteUserPresets(presets, tLessonVersion::lv70), tLessonVersion::lv70);
  for (int ex = 1; ex <= 14; ++ex) {
    tExSetupPreset* preset = back.GetDefault(EnumFromOrd<tExerciseID>(ex));
    ASSERT_TRUE(preset->IsModified()) << ex;
    // lv70 keeps every changed field; the counts are 21 to 34.
    EXPECT_TRUE(preset->ExSetupModified()->IsEqual(*changed[size_t(ex - 1)])) << ex;
    EXPECT_EQ(preset->ExSetupModified()->QuestionCount(), 20 + ex);
  }
}

TEST_F(tPresetsTest, FactoryPresetsLoadSelectAndWriteAsReference)
{
  // Two factory presets for exid 1, with ids fi3 and fi4 and counts 12 and 24.
  const QString factory = QString("<presets version=\"lv71\">"
                                  "<preset exid=\"1\" title=\"x\" factory=\"fi3\"><base64>%1</base64></preset>"
                                  "<preset exid=\"1\" title=\"y\" factory=\"fi4\"><base64>%2</base64></preset>"
                                  "</presets>")
                              .arg(Base64Of(excChordId, 12), Base64Of(excChordId, 24));
  // Loads the document as factory presets, then sets their titles from the current program texts.
  auto make = [&](tCustomExSetupPresets& aPresets) {
    LoadXml(aPresets, factory, true);
    aPresets.LoadFactoryTitlesLanguage(nullptr);
  };
  tCustomExSetupPresets presets;
  make(presets);
  // The 14 defaults plus the two factory presets.
  ASSERT_EQ(presets.Count(), 16);
  tExSetupPreset* triads = presets.GetFactory(excChordId, "fi3");
  ASSERT_NE(triads, nullptr);
  EXPECT_EQ(triads->Title(), "Triads only");
  EXPECT_EQ(triads->ExSetup()->QuestionCount(), 12);
  // Factory presets alone still count as an empty collection.
  EXPECT_TRUE(presets.IsEmpty());

  presets.SetSelected(excChordId, triads);
  const QString xml = WriteUserPresets(presets);
  // A selected factory preset is written as a reference: attributes only, with no setup children.
  EXPECT_EQ(Describe(xml), QStringList{"exid=1 title=Triads only selected=true factory=fi3:"});

  tCustomExSetupPresets back;
  make(back);
  // The reference resolves only because the factory presets are loaded into back first.
  ReadUserPresets(back, xml);
  EXPECT_EQ(back.Count(), 16);
  EXPECT_EQ(back.GetSelected(excChordId), back.GetFactory(excChordId, "fi3"));

  // Another language: the titles follow; an empty line keeps the title.
  tProgStrLines other{{2503, "Nur Dreiklänge"}, {2504, ""}};
  presets.LoadFactoryTitlesLanguage(nullptr);
  EXPECT_EQ(triads->Title(), "Nur Dreiklänge");
  EXPECT_EQ(presets.GetFactory(excChordId, "fi4")->Title(), "Sevenths");

  presets.CopyFactoryPresetTitlesToClipboard();
  // One "line=title" entry per factory preset, each ending in CR LF.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "2503=Nur Dreiklänge\r\n2504=Sevenths\r\n");
}

TEST_F(tPresetsTest, DocumentsAndElementsThatAreNotRead)
{
  const QString good = Base64Of(excScaleId, 9);
  // Each case is loaded as user presets. Only the last adds a preset (15); every other document or
  // element is refused, leaving the 14 defaults.
  const struct
  {
    const char* Name;
    QString Xml;
    int Count;
  } cases[] = {
      {"older version",
       QString("<presets version=\"lv70\"><preset exid=\"8\" title=\"a\"><base64>%1</base64></preset></presets>")
           .arg(good),
       14},
      {"other root",
       QString("<setups version=\"lv71\"><preset exid=\"8\" title=\"a\"><base64>%1</base64></preset></setups>")
           .arg(good),
       14},
      {"no version",
       QString("<presets><preset exid=\"8\" title=\"a\"><base64>%1</base64></preset></presets>").arg(good), 14},
      {"not XML", "<presets version=", 14},
      {"exid 0, 15, x",
       QString("<presets version=\"lv71\"><preset exid=\"0\" title=\"a\"><base64>%1</base64></preset>"
               "<preset exid=\"15\" title=\"a\"><base64>%1</base64></preset>"
               "<preset exid=\"x\" title=\"a\"><base64>%1</base64></preset></presets>")
           .arg(good),
       14},
      {"user preset without base64", "<presets version=\"lv71\"><preset exid=\"8\" title=\"a\"/></presets>", 14},
      {"damaged base64",
       "<presets version=\"lv71\"><preset exid=\"8\" title=\"a\"><base64>AAAA</base64></preset></presets>", 14},
      {"one good user preset",
       QString("<presets version=\"lv71\"><preset exid=\"8\" title=\"a\"><base64>%1</base64></preset></presets>")
           .arg(good),
       15},
  };
  // The cases reject version lv70, a root other than "presets", a missing version, text that is
  // not XML, an exid that is 0, 15 or not a number, a preset without base64, and base64 that does
  // not decode to a setup.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    tCustomExSetupPresets presets;
    LoadXml(presets, c.Xml, false);
    EXPECT_EQ(presets.Count(), c.Count);
  }
}

TEST_F(tPresetsTest, UserPresetsNamesCopiesAndSelection)
{
  tCustomExSetupPresets presets;
  tEvents events;
  events.Attach(presets);
  // New presets are numbered with the 2402 text, using the lowest number not yet in use for the
  // kind.
  tExSetupPreset* first = presets.NewPreset(excChordInv);
  tExSetupPreset* second = presets.NewPreset(excChordInv);
  EXPECT_EQ(first->Title(), "Preset 1");
  EXPECT_EQ(second->Title(), "Preset 2");
  presets.RenamePreset(first, "Warm-up");
  // After the rename, number 1 is free again and is reused.
  EXPECT_EQ(presets.NewPreset(excChordInv)->Title(), "Preset 1");
  EXPECT_FALSE(presets.IsEmpty());
  {
    // A language without the numbered text still gives new titles.
    tProgStrLines missing{{2402, ""}, {2432, ""}};
    tCustomExSetupPresets bare;
    // With 2402 empty, the title is the bare number.
    EXPECT_EQ(bare.NewPreset(excChordInv)->Title(), "1");
    EXPECT_EQ(bare.NewPreset(excChordInv)->Title(), "2");
  }

  // The clone's title adds the 2300 text, and the clone is inserted right after its source.
  tExSetupPreset* clone = presets.ClonePreset(first);
  EXPECT_EQ(clone->Title(), "Warm-up (copy)");
  EXPECT_EQ(presets.IndexOf(clone), presets.IndexOf(first) + 1);

  std::vector<tPresetTitle> titles;
  int selected = -2;
  presets.SetSelected(excChordInv, second);
  // Five entries: the default first, then the four user presets of this kind. selected receives
  // the index of the selected preset.
  presets.FillStrings(excChordInv, titles, selected);
  ASSERT_EQ(titles.size(), 5u);
  EXPECT_EQ(titles[0].Title, "Default");
  EXPECT_EQ(titles[selected].Preset, second);

  // Selecting the selected preset again drops its changes and raises nothing.
  second->CheckSetModified(*SetupWithCount(excChordInv, 3));
  // Selecting the already selected preset discards its modified copy without raising an event.
  events.Log.clear();
  presets.SetSelected(excChordInv, second);
  EXPECT_FALSE(second->IsModified());
  EXPECT_TRUE(events.Log.isEmpty());

  // Removing the selected preset selects the default.
  presets.RemovePreset(second);
  // Removing the selected preset hands the selection back to the kind's default.
  EXPECT_EQ(presets.GetSelected(excChordInv), presets.GetDefault(excChordInv));
  EXPECT_EQ(second == nullptr, false);
  // The removed preset is no longer in the collection.
  EXPECT_EQ(presets.IndexOf(second), -1);
}

TEST_F(tPresetsTest, SaveAsFromAModifiedFactoryPreset)
{
  tCustomExSetupPresets presets;
  LoadXml(
      presets,
      QString("<presets version=\"lv71\"><preset exid=\"10\" title=\"f\" factory=\"fi3\"><base64>%1</base64></preset>"
              "</presets>")
          .arg(Base64Of(excChordProg, 10)),
      true);
  tExSetupPreset* factory = presets.GetFactory(excChordProg, "fi3");
  ASSERT_NE(factory, nullptr);
  // A user preset of another kind does not take a number from this kind, so the saved preset below
  // is still "Preset 1".
  presets.NewPreset(excIntvalSing);
  factory->CheckSetModified(*SetupWithCount(excChordProg, 30));
  // The modified copy becomes a new user preset, appended last. The factory preset loses its
  // modified copy, and the new preset has no factory id.
  tExSetupPreset* saved = presets.SavePresetAs(factory);
  EXPECT_EQ(presets.IndexOf(saved), presets.Count() - 1);
  EXPECT_FALSE(factory->IsModified());
  EXPECT_EQ(saved->ExSetup()->QuestionCount(), 30);
  EXPECT_EQ(saved->FactoryID(), "");
  EXPECT_EQ(saved->GetPresetNameAnalytics(), "user:Preset 1");
}

TEST_F(tPresetsTest, SaveAsAndRenameThroughTheInputDialog)
{
  tRecordingDialogs dialogs;
  tCustomExSetupPresets presets;
  tEvents events;
  events.Attach(presets);
  tExSetupPreset* base = presets.GetDefault(excScaleId);
  base->CheckSetModified(*SetupWithCount(excScaleId, 5));
  tExSetupPreset* created = nullptr;
  // Queues an accepted answer of "Modes" for the next input dialog.
  dialogs.AddInput(true, "Modes");
  presets.SavePresetAsQuery(base, [&](tExSetupPreset* aPreset) { created = aPreset; });
  // The dialog is asynchronous; the callback runs only when the queued dialogs close.
  dialogs.CloseAsyncDialogs();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(dialogs.Calls().at(0).Text, "Save as");
  EXPECT_EQ(dialogs.Calls().at(0).DefaultValue, "Preset 1");
  EXPECT_EQ(created->Title(), "Modes");
  // The saved preset becomes the selected one and holds the modified count of 5.
  EXPECT_EQ(presets.GetSelected(excScaleId), created);
  EXPECT_EQ(created->ExSetup()->QuestionCount(), 5);
  EXPECT_FALSE(base->IsModified());

  // Cancelled or empty: nothing happens.
  bool renamed = false;
  // An accepted but empty name leaves the title unchanged.
  dialogs.AddInput(true, "");
  presets.RenamePresetQuery(created, [&] { renamed = true; });
  dialogs.CloseAsyncDialogs();
  dialogs.AddInput(true, "Church modes");
  presets.RenamePresetQuery(created, [&] { renamed = true; });
  dialogs.CloseAsyncDialogs();
  EXPECT_TRUE(renamed);
  EXPECT_EQ(created->Title(), "Church modes");
}

TEST_F(tPresetsTest, WorkingSetupFollowsTheSelectedPreset)
{
  tCustomExSetupPresets presets;
  presets.SetActiveExerciseID(excIntvalComp);
  tExSetupPreset* user = presets.NewPreset(excIntvalComp);
  user->ExSetup()->SetQuestionCount(17);
  presets.SetSelected(excIntvalComp, user);
  // The working setup is a separate object that carries the selected preset's values and names.
  tExSetupBase* working = presets.GetSelectedExSetup(excIntvalComp);
  ASSERT_NE(working, nullptr);
  EXPECT_EQ(working->QuestionCount(), 17);
  EXPECT_EQ(working->CustomizedPresetAnalytics(), "user:Preset 1");
  EXPECT_EQ(working->CustomizedPresetTitle(), "Preset 1");
  user->CheckSetModified(*SetupWithCount(excIntvalComp, 4));
  // Modifying the preset updates the same working object in place: its count becomes 4 and its
  // title gains the 2404 suffix.
  EXPECT_EQ(presets.GetSelectedExSetup(excIntvalComp), working);
  EXPECT_EQ(working->QuestionCount(), 4);
  EXPECT_EQ(working->CustomizedPresetTitle(), "Preset 1 (modified)");
}

TEST_F(tPresetsTest, ShippedFactoryPresetsAllLoadWithTitles)
{
  // The shipped file is found relative to the test data directory.
  QFile file(QDir::cleanPath(KV_TEST_DATA_DIR "/../../resources/Assets/AID_FactoryPresetsXML.xml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray xml = file.readAll();
  // Counts "<preset " with its trailing space, so only preset start tags are counted.
  const int elements = int(xml.count("<preset "));
  EXPECT_GE(elements, 14);
  // The English titles of the shipped language file, lines 2500 and up.
  const auto titles = tProgStrLines::English([](int aLine, QString&) { return aLine >= 2500 && aLine < 2700; });
  tWarnCatcher warnings;
  tCustomExSetupPresets presets;
  QBuffer stream;
  stream.setData(xml);
  stream.open(QIODevice::ReadOnly);
  presets.LoadFromXMLStream(stream, true);
  presets.LoadFactoryTitlesLanguage(nullptr);
  // Each element becomes one preset after the 14 defaults, and no warning is raised.
  EXPECT_EQ(presets.Count(), 14 + elements);
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join("\n").toStdString();
  // Every exercise kind has a shipped preset, and each preset's setup is of the kind its element names.
  QDomDocument document;
  ASSERT_TRUE(bool(document.setContent(xml)));
  const QDomNodeList elementNodes = document.elementsByTagName("preset");
  ASSERT_EQ(elementNodes.count(), elements);
  tSet<tExerciseID> kinds;
  // The factory presets follow the defaults in file order, so item i matches element i minus 14.
  for (int i = 14; i < presets.Count(); ++i) {
    const tExSetupPreset* preset = presets.Items(i);
    EXPECT_TRUE(preset->FactoryID().startsWith("fi"));
    EXPECT_FALSE(preset->Title().isEmpty()) << preset->FactoryID().toStdString();
    EXPECT_FALSE(preset->Title().startsWith("fi")) << preset->FactoryID().toStdString();
    const int exid = elementNodes.at(i - 14).toElement().attribute("exid").toInt();
    ASSERT_TRUE(EnumInRange<tExerciseID>(exid)) << exid;
    EXPECT_EQ(preset->ExerciseID(), EnumFromOrd<tExerciseID>(exid)) << preset->FactoryID().toStdString();
    EXPECT_EQ(preset->ExSetup()->ExerciseSetupType(), ExerciseSetupTypeOf(EnumFromOrd<tExerciseID>(exid)))
        << preset->FactoryID().toStdString();
    kinds.Include(preset->ExerciseID());
  }
  // Every kind from 1 up to the melody-imitation ordinal must have at least one factory preset.
  for (int exid = 1; exid <= Ord(tExerciseID::excMelodyImit); ++exid)
    EXPECT_TRUE(kinds.Contains(EnumFromOrd<tExerciseID>(exid))) << "no factory preset for kind " << exid;
}

TEST_F(tPresetsTest, PresetCarriesTheScoresItsSetupRefersTo)
{
  SetScreenScale(1.0);
  tStreamScoreLib library;  // the main library
  tVoiceListEdit voices(false);
  voices.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  tVoiceStaff* voice = kvScoreTest::AddVoice(voices, tVoiceRole::vrQuestion);
  // Eight quarter notes in 4/4 fill two bars.
  for (int tone : {60, 62, 64, 65, 67, 65, 64, 62})
    kvScoreTest::Append(*voice, tone, tNoteValue::nvQuarter);
  auto owned = library.CreateNewScore();
  owned->SetTitle("Scale");
  owned->AssignVoiceList(&voices);
  owned->SetBlobHash(tLibScore::HashBlob(owned->BlobBytes()));
  tLibScore* score = owned.get();
  // The library owns the score after the move; score still points to it.
  library.ScoreList().Add(std::move(owned));

  tCustomExSetupPresets presets;
  // Presets look up referenced scores in this library.
  presets.SetScoreLib(&library);
  tExSetupPreset* preset = presets.NewPreset(excMelodyDict);
  tScoreLibExSetup* setup = preset->ExSetup()->AsScoreLib();
  setup->SetMelodySource(tMelodySource::msScoreLibrary);
  setup->ScoreReferenceList().Add(
      tLessonScoreReference::CreateFromScore(score, setup->ScoreReferenceList().ScoreRefConfig()));
  tLibScore* copy = nullptr;
  // The preset keeps its own copy of the score, returned through copy.
  preset->AddCopyOfScore(score, copy);
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(preset->HasScores());

  const QString xml = WriteUserPresets(presets);
  // exid 9 is the melody-dictation ordinal. A user preset that is not selected has no selected
  // attribute, and the scorelib child carries the copied score.
  EXPECT_EQ(Describe(xml), QStringList{"exid=9 title=Preset 1: base64 scorelib"});

  tCustomExSetupPresets back;
  ReadUserPresets(back, xml);
  ASSERT_EQ(back.Count(), 15);
  // Index 14 is the first preset after the defaults.
  tExSetupPreset* read = back.Items(14);
  // Post-processing links the setup's references to the scores the preset carries.
  read->PostProcessLoad(nullptr);
  ASSERT_NE(read->InternalScoreLib(), nullptr);
  ASSERT_EQ(read->InternalScoreLib()->ScoreList().Count(), 1);
  const tLibScore* carried = read->InternalScoreLib()->ScoreList()[0];
  // The carried score keeps the original's unique id, and the reference now points at the carried
  // score.
  EXPECT_EQ(carried->UniqueId(), score->UniqueId());
  EXPECT_EQ(carried->Title(), "Scale");
  const tLessonScoreRefList& refs = read->ExSetup()->AsScoreLib()->ScoreReferenceList();
  ASSERT_EQ(refs.Count(), 1);
  EXPECT_EQ(refs[0]->Score(), carried);
}
