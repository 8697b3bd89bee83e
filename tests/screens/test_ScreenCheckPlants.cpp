// The screen check's planted faults on a real screen of the program (the preferences, with the
// help overlay over them for the plants that need it): each plant that finds a place is reported
// by its rule, naming the element the plant returns, and its undo leaves the findings as they were.
#include "kvScreenCheck.h"
#include "kvScreenCheck_Plant.h"

#include "controls/uCtrlSwitch.h"
#include "kernel/frInfoLayer.h"
#include "screens/kvPreferencesFixture.h"
#include "screens/setup/frPreferences.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMultiHash>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using enum tPreferenceSettingID;

class tPlantTest : public kvPreferencesTest::tPreferencesScreenTest
{
protected:
  void SetUp() override
  {
    kvPreferencesTest::tPreferencesScreenTest::SetUp();
    fHost->setObjectName(QStringLiteral("Host"));
    fHost->resize(1000, 700);
  }
  void TearDown() override
  {
    if (tInfoLayerFrame::Instance()) {
      tInfoLayerFrame::Instance()->HideInfoLayer();
      FreeInfoLayer();
    }
    kvPreferencesTest::tPreferencesScreenTest::TearDown();
  }

  // Rule and element of each finding, for comparing the findings before a plant and after its undo.
  static QMultiHash<QString, QString> Keys(const std::vector<tScreenFinding>& aFindings)
  {
    QMultiHash<QString, QString> keys;
    for (const tScreenFinding& finding : aFindings)
      keys.insert(finding.Rule, finding.Element);
    return keys;
  }

  static QString Lines(const std::vector<tScreenFinding>& aFindings)
  {
    QStringList lines;
    for (const tScreenFinding& finding : aFindings)
      lines << finding.Line();
    return lines.join(u'\n');
  }

  // Plants each fault in turn into the host as it stands: the rule must report it, and the undo
  // must leave the findings as they were. Returns the names of the plants that found a place.
  QStringList PlantEach(const QString& aState)
  {
    tScreenCheck check(1, QString());
    const auto before = check.CheckState(aState);
    QStringList planted;
    for (kvScreenCheck::tPlant& plant : kvScreenCheck::Plants()) {
      const QString element = plant.Plant(fHost.get());
      if (element.isEmpty())
        continue;
      planted << plant.Name;
      const auto found = check.CheckState(aState);
      const bool reported = std::any_of(found.begin(), found.end(), [&](const tScreenFinding& aFinding) {
        return kvScreenCheck::PlantReported(plant, element, aFinding.Rule, aFinding.Element);
      });
      EXPECT_TRUE(reported) << qPrintable(plant.Name) << ": no " << qPrintable(plant.Rule) << " finding matches "
                            << qPrintable(element) << "\n"
                            << qPrintable(Lines(found));
      // With its rule switched off, nothing names it.
      qputenv("KV_SCREENCHECK_OFF", plant.Rule.toUtf8());
      {
        tScreenCheck off(1, QString());
        const auto without = off.CheckState(aState);
        EXPECT_FALSE(std::any_of(without.begin(), without.end(), [&](const tScreenFinding& aFinding) {
          return kvScreenCheck::PlantReported(plant, element, aFinding.Rule, aFinding.Element);
        })) << qPrintable(plant.Name);
      }
      qunsetenv("KV_SCREENCHECK_OFF");
      plant.Undo();
      QCoreApplication::processEvents();
      const auto after = check.CheckState(aState);
      EXPECT_EQ(Keys(after), Keys(before)) << qPrintable(plant.Name) << " undone, before:\n"
                                           << qPrintable(Lines(before)) << "\nafter:\n"
                                           << qPrintable(Lines(after));
    }
    return planted;
  }
};

TEST_F(tPlantTest, EachPlantIntoThePreferencesIsReportedAndUndone)
{
  tPreferencesFrame* frame = Show(int(HomeScreen));
  ASSERT_NE(frame, nullptr);
  const QStringList planted = PlantEach(QStringLiteral("preferences"));
  // The preferences hold labels, a scroll area's rows, switches and a scroll bar: the plants for
  // them find their place here.
  for (const char* name :
       {"a caption elided with one word's room free", "a label cut inside a scroll area", "a coloured text at 4.3 : 1",
        "a scroll-bar thumb at 2.8 : 1", "\"C#\" in a label", "\"%d\" in a label",
        "fixed-do names \"Lab, Sib\" in a label", "a list row whose text starts aside"})
    EXPECT_TRUE(planted.contains(QString::fromUtf8(name)))
        << name << " found no place; planted: " << qPrintable(planted.join(QStringLiteral(", ")));
}

TEST_F(tPlantTest, EachPlantIntoTheHelpOverlayIsReportedAndUndone)
{
  tPreferencesFrame* frame = Show(int(HomeScreen));
  ASSERT_NE(frame, nullptr);
  // Topics on the screen's two lists, as a screen with help carries them.
  tHelpTopics::Add(frame->ListBox_MasterList, QStringLiteral("The groups of settings"), 0, 0,
                   tReferencePoint::rpsCenter);
  tHelpTopics::Add(frame->Label_DetailTitle, QStringLiteral("The group shown"), 0, 0, tReferencePoint::rpsCenter);
  // The help covers what the host shows: the screen's part that is the host's child.
  QWidget* root = frame->ListBox_MasterList;
  while (root->parentWidget() && root->parentWidget() != fHost.get())
    root = root->parentWidget();
  tInfoLayerFrame::CreateShow(
      root, [](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent) {}, fHost.get());
  QCoreApplication::processEvents();
  ASSERT_TRUE(tInfoLayerFrame::Instance()->IsVisible());
  ASSERT_EQ(tInfoLayerFrame::Instance()->HelpTopicList().Count(), 2);
  const QStringList planted = PlantEach(QStringLiteral("preferences-help"));
  for (const char* name : {"a help callout over a control it does not explain", "a help ring off its control",
                           "a help ring running through the words of a text"})
    EXPECT_TRUE(planted.contains(QString::fromUtf8(name)))
        << name << " found no place; planted: " << qPrintable(planted.join(QStringLiteral(", ")));
}

// A plant counts as reported only by a finding of its own rule: the same findings with the plant's
// rule told as another one's (the element named whole, by a finding of another rule only) leave it
// unreported, and the planted run fails on it.
TEST_F(tPlantTest, APlantNamedOnlyByAnotherRulesFindingIsNotReported)
{
  tPreferencesFrame* frame = Show(int(HomeScreen));
  ASSERT_NE(frame, nullptr);
  std::vector<kvScreenCheck::tPlant> plants = kvScreenCheck::Plants();
  QStringList rules;
  for (const kvScreenCheck::tPlant& plant : plants)
    if (!rules.contains(plant.Rule))
      rules << plant.Rule;
  tScreenCheck check(1, QString());
  int tried = 0;
  for (kvScreenCheck::tPlant& plant : plants) {
    const QString element = plant.Plant(fHost.get());
    if (element.isEmpty())
      continue;
    ++tried;
    // As the planted run judges a state: some finding reports the plant.
    const auto reported = [&](const std::vector<tScreenFinding>& aFindings) {
      return std::any_of(aFindings.begin(), aFindings.end(), [&](const tScreenFinding& aFinding) {
        return kvScreenCheck::PlantReported(plant, element, aFinding.Rule, aFinding.Element);
      });
    };
    const std::vector<tScreenFinding> found = check.CheckState(QStringLiteral("preferences"));
    EXPECT_TRUE(reported(found)) << qPrintable(plant.Name) << "\n" << qPrintable(Lines(found));
    for (const QString& other : rules) {
      if (other == plant.Rule)
        continue;
      std::vector<tScreenFinding> told = found;
      for (tScreenFinding& finding : told)
        if (finding.Rule == plant.Rule)
          finding.Rule = other;
      EXPECT_FALSE(reported(told)) << qPrintable(plant.Name) << ": reported by a finding of " << qPrintable(other);
    }
    plant.Undo();
    QCoreApplication::processEvents();
  }
  // The preferences' eight plants (EachPlantIntoThePreferencesIsReportedAndUndone) at least.
  EXPECT_GE(tried, 8);
}

// The preferences hold no switch: one of the kit's switches, as the report panel and the exercise
// settings show them, beside a label.
TEST_F(tPlantTest, TheSwitchPlantIsReportedAndUndone)
{
  auto* label = new QLabel(QStringLiteral("Include all results"), fHost.get());
  label->setGeometry(20, 20, 200, 30);
  auto* control = new tCtrlSwitch(fHost.get());
  control->setGeometry(240, 20, 60, 30);
  control->SetIsChecked(true);
  fHost->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fHost.get()));
  const QStringList planted = PlantEach(QStringLiteral("switch"));
  EXPECT_TRUE(planted.contains(QStringLiteral("a switch on but drawn as disabled, grey knob and all")))
      << qPrintable(planted.join(QStringLiteral(", ")));
}

// A pop-up on a layer that dims the page under it (a half-transparent fill), as the online login
// shows it on the home screen, beside words it leaves uncovered.
TEST_F(tPlantTest, ThePopupPlantIsReportedAndUndone)
{
  auto* words = new QLabel(QStringLiteral("Musicianship in Six Weeks"), fHost.get());
  words->setStyleSheet(QStringLiteral("color: white;"));
  words->setGeometry(500, 200, 300, 30);
  auto* layer = new QLabel(fHost.get());
  layer->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 128);"));
  layer->setGeometry(fHost->rect());
  auto* panel = new QLabel(layer);
  panel->setStyleSheet(QStringLiteral("background: #1E293A;"));
  panel->setGeometry(40, 100, 260, 360);
  fHost->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fHost.get()));
  const QStringList planted = PlantEach(QStringLiteral("popup"));
  EXPECT_TRUE(planted.contains(QStringLiteral("a pop-up panel touching a text or picture under its dimming layer")))
      << qPrintable(planted.join(QStringLiteral(", ")));
}

}  // namespace
