#pragma once
// Every tone name with every sign, for the tests of what the user reads: each of the seven
// naturals, as a letter and as a fixed-do syllable, with a flat, a double flat, a sharp and a
// double sharp. A case gives the sounding tone and its accidental code (written natural = tone +
// code, +1 a flat), the name as written ("Ab", "labb") and as it must be shown ("A♭", "la♭♭");
// HasWrittenSignAfterName finds a name still followed by a plain "b" or "#" (or the markup);
// ExpectEachNameDrawn requires a widget to draw every case's name as shown.

#include "support/kvTextRecordingDevice.h"
#include "theory/uKey.h"
#include "theory/uNote.h"

#include <QPainter>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kvShownToneNames {

struct tCase
{
  tToneNamingFileV6 Naming;
  int Tone;
  int Code;
  QString Written;
  QString Shown;
};

inline std::vector<tCase> Cases()
{
  struct tNatural
  {
    int Tone;
    const char* Letter;
    const char* Syllable;
  };
  static const tNatural cNaturals[] = {{60, "C", "do"},  {62, "D", "re"}, {64, "E", "mi"}, {65, "F", "fa"},
                                       {67, "G", "sol"}, {69, "A", "la"}, {71, "B", "si"}};
  struct tSign
  {
    int Code;
    const char* Written;
    const char* Shown;
  };
  static const tSign cSigns[] = {
      {1, "b", "\u266D"}, {2, "bb", "\u266D\u266D"}, {-1, "#", "\u266F"}, {-2, "##", "\u266F\u266F"}};
  std::vector<tCase> cases;
  for (const tToneNamingFileV6 naming : {tToneNamingFileV6::tnStandard, tToneNamingFileV6::tnFixedDo})
    for (const tNatural& natural : cNaturals)
      for (const tSign& sign : cSigns) {
        const QString name =
            QString::fromLatin1(naming == tToneNamingFileV6::tnStandard ? natural.Letter : natural.Syllable);
        cases.push_back({naming, natural.Tone - sign.Code, sign.Code, name + QString::fromLatin1(sign.Written),
                         name + QString::fromUtf8(sign.Shown)});
      }
  return cases;
}

inline tAccidental Accidental(const tCase& aCase)
{
  return tAccidental::CreateRaw(tAccidentalUse::auAbsolute, int8_t(aCase.Code));
}

// A letter or fixed-do syllable starting a word, followed by a written sign that ends the name
// ("Ab", "labb", "Sol#'", "C#4"), or the display markup left over anywhere.
inline bool HasWrittenSignAfterName(const QString& aText)
{
  static const QRegularExpression cWritten(
      QStringLiteral("(?<!\\p{L})(?:[A-G]|(?i:do|re|mi|fa|sol|la|si))(?:bb?|##?)(?!\\p{L})"));
  return cWritten.match(aText).hasMatch() || aText.contains(QStringLiteral("{b}"), Qt::CaseInsensitive) ||
         aText.contains(QStringLiteral("{#}"));
}

// For each case in turn: the naming is the case's, aShow puts the case's tone where aWidget
// names it, and aWidget, painted onto a recording, must draw the name as shown and no name with a
// written sign. A sign the text font lacks comes from a fallback font as a text item of its own,
// right after its name, so the name is looked for in the texts as drawn one after another. The
// naming is standard again afterwards.
inline void ExpectEachNameDrawn(QWidget& aWidget, const std::function<void(const tCase&)>& aShow)
{
  for (const tCase& shown : Cases()) {
    SCOPED_TRACE(shown.Written.toStdString());
    gTonesNaming().SetCurrentToneNaming(shown.Naming);
    aShow(shown);
    tTextRecordingDevice device(aWidget.size());
    {
      QPainter painter(&device);
      aWidget.render(&painter);
    }
    EXPECT_TRUE(device.Texts().join(QString()).contains(shown.Shown)) << device.Texts().join(u'|').toStdString();
    for (const QString& item : device.Texts())
      EXPECT_FALSE(HasWrittenSignAfterName(item)) << item.toStdString();
  }
  gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
}

}  // namespace kvShownToneNames
