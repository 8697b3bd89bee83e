#include "kvScreenCheck.h"

#include <QStringList>

// Placeholder until the recording and its rules land: finds nothing.
struct tScreenCheck::tImpl
{
  int Scale = 1;
  std::vector<tScreenFinding> Findings;
};

QString tScreenFinding::Line() const
{
  return QStringLiteral("%1  %2  %3  %4  %5,%6 %7x%8")
      .arg(State)
      .arg(Scale * 100)
      .arg(Rule, Element)
      .arg(Rect.x())
      .arg(Rect.y())
      .arg(Rect.width())
      .arg(Rect.height());
}

tScreenCheck::tScreenCheck(int aScale, const QString&) : fImpl(std::make_unique<tImpl>())
{
  fImpl->Scale = aScale;
}

tScreenCheck::~tScreenCheck() = default;

std::vector<tScreenFinding> tScreenCheck::CheckState(const QString&)
{
  return {};
}

const std::vector<tScreenFinding>& tScreenCheck::Findings() const
{
  return fImpl->Findings;
}

QStringList tScreenCheck::UnusedAllowed() const
{
  return {};
}
