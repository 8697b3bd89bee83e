#pragma once
// Faults planted into a real state of the running program, one of each class the screen check's
// rules exist for, each placed as near the rule's limit as the class allows (a contrast a little
// under the least, a caption shortened beside just the room it needs, a text a pixel or two from a
// drawn part), so that the tour can show that every rule reports a fault of its class (a rule
// that stays silent on a planted fault guards nothing). The plants choose their places by the
// widgets and the recording alone, never through the rules' own helpers, so that a rule that
// went wrong cannot steer its own proof. Test code: used by the tour's planted mode and its
// tests only, never by the program.

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kvScreenCheck {

struct tPlant
{
  // The rule that must report the fault, as the findings name it ("contrast", "cut", ...).
  QString Rule;
  // What is planted, for the tour's report ("a caption elided with one word's room free").
  QString Name;
  // Plants the fault into aWindow's current state and returns the finding's element it must
  // produce, whole, as a regular expression the whole element must match (PlantReported): the
  // kind of finding and the elements it names written out, only what the rule measures (a colour
  // read from the picture, a number of pixels) left open. Empty when the state offers no place
  // for this fault (nothing was changed then). Planting again first takes the last plant back.
  std::function<QString(QWidget* aWindow)> Plant;
  // Takes the fault back, so that the state is as it was before Plant.
  std::function<void()> Undo;
};

// Every planted fault, one or more for each rule.
std::vector<tPlant> Plants();

// Whether a finding (its rule and element) reports a plant that returned aExpected.
bool PlantReported(const tPlant& aPlant, const QString& aExpected, const QString& aRule, const QString& aElement);

}  // namespace kvScreenCheck
