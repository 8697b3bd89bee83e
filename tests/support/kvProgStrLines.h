#pragma once
// Sets lines of the program-wide string table for one test and puts the old texts back
// afterwards.

#include "foundation/uProgStr.h"

#include <QString>

#include <utility>
#include <vector>

class tProgStrLines
{
public:
  tProgStrLines() = default;
  tProgStrLines(std::initializer_list<std::pair<int, const char*>> aLines)
  {
    for (const auto& [line, text] : aLines)
      Set(line, QString::fromUtf8(text));
  }
  ~tProgStrLines()
  {
    for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it)
      gProgStr.SetLines(it->first, it->second);
  }
  tProgStrLines(const tProgStrLines&) = delete;
  tProgStrLines& operator=(const tProgStrLines&) = delete;

  void Set(int aLine, const QString& aText)
  {
    fSaved.emplace_back(aLine, gProgStr.Lines(aLine));
    gProgStr.SetLines(aLine, aText);
  }

private:
  std::vector<std::pair<int, QString>> fSaved;
};
