#pragma once
// Sets lines of the program-wide string table for one test and puts the old texts back
// afterwards; English() sets the program's English texts, for the renders and layouts that need
// real texts (no language is loaded in tests); EnglishEntries() gives the same texts as a map.

#include "foundation/uProgStr.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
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

  // Decides on one entry of a language file: false leaves it out; it may change the text.
  using tEntryFilter = std::function<bool(int aLine, QString& aText)>;

  // Every line of the program's English texts as shipped (resources/Language/English_US.lan) that
  // aKeep, when given, takes: each entry "number=text" with its text trimmed; lines that start with
  // ";" are comments, numbers outside the table are left out. A file that cannot be read is a test
  // failure.
  static std::unique_ptr<tProgStrLines> English(const tEntryFilter& aKeep = {})
  {
    auto lines = std::make_unique<tProgStrLines>();
    ForEachEnglishEntry([&](int aLine, QString aText) {
      aText = aText.trimmed();
      if (!aKeep || aKeep(aLine, aText))
        lines->Set(aLine, aText);
    });
    return lines;
  }

  // The same entries as a map from line to text, the text as the file has it (not trimmed), for
  // tests that look at the texts themselves or need to know that a line is there.
  static std::map<int, QString> EnglishEntries()
  {
    std::map<int, QString> entries;
    ForEachEnglishEntry([&](int aLine, QString aText) { entries[aLine] = std::move(aText); });
    return entries;
  }

private:
  // Calls aEntry with every entry of the shipped English texts in the file's order.
  static void ForEachEnglishEntry(const std::function<void(int aLine, QString aText)>& aEntry)
  {
    const QString path = QDir::cleanPath(QStringLiteral(KV_TEST_DATA_DIR "/../../resources/Language/English_US.lan"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "cannot read " << path.toStdString() << ": " << file.errorString().toStdString();
      return;
    }
    for (const QString& entry : QString::fromUtf8(file.readAll()).split(u'\n')) {
      const qsizetype equals = entry.indexOf(u'=');
      bool number = false;
      const int line = equals > 0 ? entry.left(equals).toInt(&number) : -1;
      if (entry.startsWith(u';') || !number || line < 0 || line > cProgStrMaxLine)
        continue;
      QString text = entry.mid(equals + 1);
      if (text.endsWith(u'\r'))  // a line ending "\r\n"
        text.chop(1);
      aEntry(line, std::move(text));
    }
  }

  std::vector<std::pair<int, QString>> fSaved;
};
