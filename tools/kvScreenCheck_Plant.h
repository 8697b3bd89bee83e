#pragma once
// Faults planted into a real state of the running program, one of each class the screen check's
// rules exist for, so that the tour can show that every rule reports a fault of its class (a rule
// that stays silent on a planted fault guards nothing). Test code: used by the tour's planted mode
// only, never by the program.

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kvScreenCheck {

struct tPlant
{
  // The rule that must report the fault, as the findings name it ("contrast", "cut", ...).
  QString Rule;
  // What is planted, for the tour's report ("a caption elided with room").
  QString Name;
  // Plants the fault into aWindow's current state and returns the element the finding must name
  // (as tScreenFinding::Element begins: FindingNames(finding.Element, element) tells whether a
  // finding names it, the rule's measures after it); empty when the state offers no place for
  // this fault (nothing was changed then). Planting again first takes the last plant back.
  std::function<QString(QWidget* aWindow)> Plant;
  // Takes the fault back, so that the state is as it was before Plant.
  std::function<void()> Undo;
};

// Every planted fault, one or more for each rule.
std::vector<tPlant> Plants();

}  // namespace kvScreenCheck
