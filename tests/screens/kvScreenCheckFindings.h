#pragma once
// The screen check's findings of one rule in the windows shown now, and their lines for a
// failure's message: shared by the tests that re-create a fault in a window of their own.

#include "kvScreenCheck.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kvScreenCheckTest {

inline std::vector<tScreenFinding> FindingsOfRule(const QString& aRule)
{
  tScreenCheck check(1, QString());
  std::vector<tScreenFinding> of;
  for (const tScreenFinding& finding : check.CheckState(QStringLiteral("test")))
    if (finding.Rule == aRule)
      of.push_back(finding);
  return of;
}

inline QString FindingLines(const std::vector<tScreenFinding>& aFindings)
{
  QStringList lines;
  for (const tScreenFinding& finding : aFindings)
    lines << finding.Line();
  return lines.join(u'\n');
}

}  // namespace kvScreenCheckTest
