// The screen tour's planted mode (--plant): a few real states, and in each every planted fault
// of kvScreenCheck::Plants() (tools/kvScreenCheck_Plant.cpp) in turn: planted, the state checked,
// a new finding of the fault's rule and kind that names the element the fault returned, whole,
// required, the fault taken back and the state required as it was before. Every fault must be
// reported in every state it was placed in (a fault with no place in a state is not placed there,
// as it decides before the check), or the run fails and says which were not.

#include "kv_screentour.h"

#include "kvScreenCheck.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include <cstdio>
#include <map>
#include <set>

namespace kvScreenTour {

namespace {

bool Matches(const QString& aPattern, const QString& aState)
{
  return aPattern.endsWith(u'-') ? aState.startsWith(aPattern) : aState == aPattern;
}

// A finding as the comparison before and after a fault needs it: rule and element.
QString Key(const tScreenFinding& aFinding)
{
  return aFinding.Rule + u'\t' + aFinding.Element;
}

std::set<QString> Keys(const std::vector<tScreenFinding>& aFindings)
{
  std::set<QString> keys;
  for (const tScreenFinding& finding : aFindings)
    keys.insert(Key(finding));
  return keys;
}

// A fault of the tour's own, for trying the planted mode while the check's own faults are not
// there (KV_TOUR_TEST_PLANT=1): a label that shows a format directive.
kvScreenCheck::tPlant TestPlant()
{
  auto label = std::make_shared<QPointer<QLabel>>();
  kvScreenCheck::tPlant plant;
  plant.Rule = QStringLiteral("written-like-code");
  plant.Name = QStringLiteral("a label that shows a format directive (the tour's own test fault)");
  plant.Plant = [label](QWidget* aWindow) {
    auto* text = new QLabel(QStringLiteral("Points: %d"), aWindow);
    text->setObjectName(QStringLiteral("Label_TourTestPlant"));
    text->setStyleSheet(QStringLiteral("QLabel { color: white; background: black; padding: 4px; }"));
    text->adjustSize();
    text->move(aWindow->width() / 2 - text->width() / 2, aWindow->height() / 2);
    text->show();
    text->raise();
    *label = text;
    return QStringLiteral("\"Points: %d\"");
  };
  plant.Undo = [label] { delete label->data(); };
  return plant;
}

}  // namespace

std::vector<kvScreenCheck::tPlant> TourPlants()
{
  std::vector<kvScreenCheck::tPlant> plants = kvScreenCheck::Plants();
  if (qEnvironmentVariable("KV_TOUR_TEST_PLANT") == QLatin1String("1"))
    plants.push_back(TestPlant());
  return plants;
}

void tTour::SetUpPlants(const QString& aRule, const QStringList& aStates)
{
  fPlant = true;
  for (kvScreenCheck::tPlant& plant : TourPlants())
    if (aRule.isEmpty() || plant.Rule == aRule)
      fPlants.push_back(std::move(plant));
  fPlantRecords.assign(fPlants.size(), {});
  fPlantStates = aStates;
}

void tTour::RunPlanted()
{
  // The states the faults are planted into, as the tour names them (a name ending in "-" stands
  // for the first state that begins with it), and the parts that lead to them. Between them they
  // offer each class of fault a place: the home screen and its help overlay, a page of the
  // preferences, the results, an exercise with its first-use hints (their arrows), its staff after
  // a right answer and its options (their switches), the online login (a panel on a dimming
  // layer), the course editor's lesson setup (the editor is the teacher's: the login leads to it).
  struct tPlantPart
  {
    const char* Name;
    void (tTour::*Part)();
    QStringList States;
  };
  const tPlantPart parts[] = {
      {"home", &tTour::HomePages, {QStringLiteral("home"), QStringLiteral("home-help")}},
      {"exercises",
       &tTour::ExerciseKinds,
       {QStringLiteral("exercise-melodydict-1-before"), QStringLiteral("exercise-melodydict-3-right"),
        QStringLiteral("exercise-melodydict-6-options")}},
      {"preferences", &tTour::Preferences, {QStringLiteral("preferences-")}},
      {"results", &tTour::Results, {QStringLiteral("results-overview")}},
      {"login", &tTour::Login, {QStringLiteral("login"), QStringLiteral("course-editor-lesson-setup")}},
      {"editor", &tTour::CourseEditor, {QStringLiteral("course-editor-lesson-setup")}},
  };
  // No faults, nothing to visit.
  if (fPlants.empty())
    return;
  if (fPlantStates.isEmpty())
    for (const tPlantPart& part : parts)
      for (const QString& state : part.States)
        if (!fPlantStates.contains(state))
          fPlantStates << state;
  // One exercise kind: melodic dictation, answered on its staff.
  qputenv("KV_TOUR_KINDS", "melodydict");
  for (const tPlantPart& part : parts) {
    if (!PlantStateWanted(part.States))
      continue;
    Note(QStringLiteral("== %1").arg(QString::fromLatin1(part.Name)));
    (this->*part.Part)();
  }
}

bool tTour::PlantStateWanted(const QStringList& aPatterns) const
{
  for (const QString& state : fPlantStates)
    for (const QString& pattern : aPatterns)
      if (Matches(pattern, state) || Matches(state, pattern))
        return true;
  return false;
}

bool tTour::PlantTarget(const QString& aState)
{
  for (qsizetype i = 0; i < fPlantStates.size(); ++i)
    if (Matches(fPlantStates[i], aState)) {
      fPlantStates.removeAt(i);
      return true;
    }
  return false;
}

void tTour::PlantInto(const QString& aState, QWidget* aWindow)
{
  Note(QStringLiteral("%1  faults planted into %2").arg(aState, -48).arg(aWindow->objectName()));
  const std::vector<tScreenFinding> before = fCheck->CheckState(aState);
  const std::set<QString> clean = Keys(before);
  for (const tScreenFinding& finding : before)
    Note(QStringLiteral("     (found before any fault: %1)").arg(finding.Line()));
  for (size_t p = 0; p < fPlants.size(); ++p) {
    const kvScreenCheck::tPlant& plant = fPlants[p];
    tPlantRecord& record = fPlantRecords[p];
    const QString element = plant.Plant(aWindow);
    if (element.isEmpty())
      continue;
    record.Placed << aState;
    Settle();
    const std::vector<tScreenFinding> findings = fCheck->CheckState(aState);
    // Only a new finding of the plant's own kind that names its element whole counts.
    bool reported = false;
    for (const tScreenFinding& finding : findings)
      reported = reported || (kvScreenCheck::PlantReported(plant, element, finding.Rule, finding.Element) &&
                              !clean.count(Key(finding)));
    if (reported) {
      record.Reported << aState;
      Note(QStringLiteral("     %1: reported (%2)").arg(plant.Rule, plant.Name));
    } else {
      // The state with the fault in it, for a look.
      const QString name =
          QStringLiteral("%1-%2-plant-%3.png").arg(fNumber, 3, 10, QLatin1Char('0')).arg(aState).arg(p);
      aWindow->grab().toImage().save(QDir(fOutDir).filePath(name));
      Note(QStringLiteral("     %1: NOT REPORTED: %2, expected %3 (%4)").arg(plant.Rule, plant.Name, element, name));
      for (const tScreenFinding& finding : findings)
        if (!clean.count(Key(finding)))
          Note(QStringLiteral("       found instead: %1").arg(finding.Line()));
    }
    plant.Undo();
    Settle();
    const std::set<QString> after = Keys(fCheck->CheckState(aState));
    if (after != clean) {
      record.NotUndone << aState;
      for (const QString& key : after)
        if (!clean.count(key))
          Note(QStringLiteral("     %1: NOT UNDONE: %2: still found: %3").arg(plant.Rule, plant.Name, key));
      for (const QString& key : clean)
        if (!after.count(key))
          Note(QStringLiteral("     %1: NOT UNDONE: %2: no longer found: %3").arg(plant.Rule, plant.Name, key));
    }
  }
}

int tTour::PlantSummary()
{
  // Per rule: how many of its faults were reported in every state they were placed in (and how
  // many placements in all were reported), and where.
  struct tCounts
  {
    int Reported = 0, All = 0, PlacementsReported = 0, Placements = 0;
  };
  std::map<QString, tCounts> rules;
  std::map<QString, QStringList> reportedIn;
  QStringList lines;
  int failures = 0;
  for (size_t p = 0; p < fPlants.size(); ++p) {
    const tPlantRecord& record = fPlantRecords[p];
    tCounts& counts = rules[fPlants[p].Rule];
    ++counts.All;
    counts.Placements += int(record.Placed.size());
    counts.PlacementsReported += int(record.Reported.size());
    // The first state each fault was reported in: enough to plant them all again (--plant-states).
    if (!record.Reported.isEmpty() && !reportedIn[fPlants[p].Rule].contains(record.Reported.first()))
      reportedIn[fPlants[p].Rule] << record.Reported.first();
    QStringList unreported;
    for (const QString& state : record.Placed)
      if (!record.Reported.contains(state))
        unreported << state;
    if (!record.Placed.isEmpty() && unreported.isEmpty()) {
      ++counts.Reported;
    } else {
      // A fault placed into a state must be reported there: every placement counts.
      ++failures;
      lines << QStringLiteral("planted: %1: not reported: %2 (%3)")
                   .arg(fPlants[p].Rule, fPlants[p].Name,
                        record.Placed.isEmpty()
                            ? QStringLiteral("no state offered it a place")
                            : QStringLiteral("not in ") + unreported.join(QStringLiteral(", ")) +
                                  QStringLiteral(" of ") + record.Placed.join(QStringLiteral(", ")));
    }
    if (!record.NotUndone.isEmpty()) {
      ++failures;
      lines << QStringLiteral("planted: %1: not undone: %2 (in %3)")
                   .arg(fPlants[p].Rule, fPlants[p].Name, record.NotUndone.join(QStringLiteral(", ")));
    }
  }
  QStringList summary;
  for (const auto& [rule, counts] : rules)
    summary << QStringLiteral("planted: %1: %2 of %3 reported, %4 of %5 placements")
                       .arg(rule)
                       .arg(counts.Reported)
                       .arg(counts.All)
                       .arg(counts.PlacementsReported)
                       .arg(counts.Placements) +
                   (reportedIn[rule].isEmpty() ? QString()
                                               : QStringLiteral(" (in %1)").arg(reportedIn[rule].join(u',')));
  if (fPlants.empty())
    summary << QStringLiteral("planted: no planted faults to plant");
  // Every state to plant into must be reached, or what the faults prove shrinks unseen.
  for (const QString& state : fPlantStates) {
    ++failures;
    lines << QStringLiteral("planted: the state %1 was not reached").arg(state);
  }
  for (const QString& line : summary + lines) {
    Note(line);
    std::printf("kv_screentour: %s\n", qPrintable(line));
  }
  std::fflush(stdout);
  return failures;
}

}  // namespace kvScreenTour
