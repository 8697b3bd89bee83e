#include "foundation/uProgStr.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

tProgStr gProgStr;

namespace {

const QString cEmptyLine;

// Lines that are always English after a load: they have no translation yet.
struct tTempLine
{
  int fIndex;
  const char* fText;
};
constexpr tTempLine cTempLines[] = {
    {231, "Your answer was submitted"},
    {246, "%d Question"},
    {248, "Q: %d/%s"},
    {1710, "Playback instruments"},
    {1711, "Midi instrument"},
    {1712, "Evaluated voice"},
    {1713, "Accompaniment voices"},
    {1714, "Use Instrument Profile"},
    {1955, "#1 is sample"},
    // Written so that it reads right for one result as for many.
    {4525, "Hidden results of customized exercises: %d. These results count only in the training time."},
    {4712, "MIDI IN Activity"},
    {4841, "Version Info"},
    {5055, "Automatically check for updates"},
    {5056, "Download new updates when available"},
    {5057, "Korvane is up to date"},
    {5058, "An update is available"},
    {5826, "Show answer after each question"},
    {6234, "Include Question and Answer in result"},
};

// The standard dialog captions and buttons (English text) and the line that replaces each.
struct tSystemTextLine
{
  const char* fEnglish;
  int fIndex;
};
constexpr tSystemTextLine cSystemTextLines[] = {
    {"Information", 5007}, {"Error", 5005}, {"Confirm", 5008}, {"Warning", 5008}, {"Yes", 5116},
    {"No", 5117},          {"Cancel", 93},  {"Close", 95},     {"OK", 90},        {"Help", 80},
};

// The translations of the standard captions and buttons (English text -> language's text).
QHash<QString, QString>& SystemTexts()
{
  static QHash<QString, QString> texts;
  return texts;
}

// Gives the standard buttons of Qt's dialogs (message boxes, button boxes, file dialogs) the
// language's texts. Qt asks for them in the context "QPlatformTheme", some with a mnemonic "&".
class tSystemTextTranslator : public QTranslator
{
public:
  using QTranslator::QTranslator;

  bool isEmpty() const override { return false; }

  QString translate(const char* aContext, const char* aSourceText, const char* aDisambiguation, int aN) const override
  {
    Q_UNUSED(aDisambiguation);
    Q_UNUSED(aN);
    if (aContext == nullptr || aSourceText == nullptr || std::strcmp(aContext, "QPlatformTheme") != 0)
      return {};
    QString english = QString::fromUtf8(aSourceText);
    english.remove(u'&');
    return SystemTexts().value(english);
  }
};

// Installs the translator (once) or re-installs it, which makes open windows re-translate.
void RefreshSystemTextTranslator()
{
  auto* app = QCoreApplication::instance();
  if (app == nullptr)
    return;
  static QPointer<tSystemTextTranslator> translator;
  if (translator.isNull())
    translator = new tSystemTextTranslator(app);
  else
    QCoreApplication::removeTranslator(translator);
  QCoreApplication::installTranslator(translator);
}

// A language file's lines (UTF-8, byte-order mark skipped; CR LF, LF and CR end a line).
QStringList SplitLines(const QByteArray& aBytes)
{
  QString text = QString::fromUtf8(aBytes);
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  QStringList lines;
  qsizetype start = 0;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.append(text.mid(start, i - start));
      i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n)
    lines.append(text.mid(start));
  return lines;
}

// The whole text as a decimal integer: leading blanks and a sign allowed, nothing else before
// or after the digits; False when it does not parse or does not fit 32 bits.
bool ParseLineNumber(QStringView aText, int& aValue)
{
  qsizetype i = 0;
  while (i < aText.size() && (aText[i] == u' ' || aText[i] == u'\t'))
    ++i;
  bool negative = false;
  if (i < aText.size() && (aText[i] == u'+' || aText[i] == u'-')) {
    negative = aText[i] == u'-';
    ++i;
  }
  if (i >= aText.size())
    return false;
  int64_t value = 0;
  for (; i < aText.size(); ++i) {
    const char16_t c = aText[i].unicode();
    if (c < u'0' || c > u'9')
      return false;
    value = value * 10 + (c - u'0');
    if (value > int64_t(INT32_MAX) + 1)
      return false;
  }
  if (negative)
    value = -value;
  if (value > INT32_MAX)
    return false;
  aValue = static_cast<int>(value);
  return true;
}

// One entry of a language file: True with its number and text when the line is one.
bool ParseEntry(const QString& aLine, int& aIndex, QString& aText)
{
  if (aLine.isEmpty())
    return false;
  const qsizetype equals = aLine.indexOf(u'=');
  if (equals < 0)
    return false;
  const qsizetype semicolon = aLine.indexOf(u';');
  if (semicolon >= 5)
    return false;
  if (!ParseLineNumber(QStringView(aLine).left(equals), aIndex))
    return false;
  aText = aLine.mid(equals + 1);
  return true;
}

// The language file could not be read.
class eLanguageFileError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// tLanguagesBase

const std::array<tLanguagesBase::tLanguageRow, tLanguagesBase::cLanguageCount> tLanguagesBase::cLanguageTable = {{
    {"en", "US", "English_US"},
    {"en-GB", "UK", "English_UK"},
    {"zh-Hant", "CN", "Chinese_trad"},
    {"zh-HK", "HK", "Chinese_trad"},
    {"zh-Hans", "CN", "Chinese_simp"},
    {"zh-CN", "CN", "Chinese_simp"},
    {"zh-SG", "SG", "Chinese_simp"},
    {"cs", "CZ", "Czech"},
    {"da", "DK", "Dansk"},
    {"nl", "NL", "Nederlands"},
    {"fi", "FI", "Suomi"},
    {"fr", "FR", "Francais"},
    {"de", "DE", "Deutsch"},
    {"el", "GR", "Greek"},
    {"he", "IL", "Hebrew"},
    {"hu", "HU", "Magyar"},
    {"it", "IT", "Italiano"},
    {"ja", "JP", "Japanese"},
    {"ko", "KR", "Korean"},
    {"nb", "NO", "Norsk"},
    {"pl", "PL", "Polski"},
    {"pt", "PT", "Portugues"},
    {"pt-BR", "BR", "Portugues_Brazil"},
    {"ru", "RU", "Russian"},
    {"sr", "YU", "Srpski"},
    {"sk", "SK", "Slovak"},
    {"sl", "SI", "Slovene"},
    {"tr", "TR", "Turkish"},
    {"es", "ES", "Espanol"},
    {"ca", "ES", "Catala"},
    {"sv", "SE", "Svenska"},
}};

QString tLanguagesBase::LangCodeToLangName(const QString& aISOLangCode)
{
  for (const tLanguageRow& row : cLanguageTable)
    if (aISOLangCode.compare(QLatin1String(row.IsoCode), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(row.LanguageName);
  return {};
}

QString tLanguagesBase::LangNameToLangCode(const QString& aLangName)
{
  for (const tLanguageRow& row : cLanguageTable)
    if (aLangName == QLatin1String(row.LanguageName))
      return QString::fromLatin1(row.IsoCode);
  return {};
}

// ---------------------------------------------------------------------------------------------
// tProgStr: table and loading

void tProgStr::Init()
{
  ClearLines();
  fLanguage.clear();
  fLanguageIsLoaded = false;
  fNotifyEventList.clear();
  fNotifyEventListCaller.clear();
}

void tProgStr::ClearLines()
{
  for (QString& line : fLines)
    line.clear();
  fLines[5005] = QStringLiteral("Error");
  fLines[5010] = QStringLiteral("File not found");
}

const QString& tProgStr::Lines(int aIndex) const
{
  if (this == &gProgStr)
    kvAssertMainThread("tProgStr.Lines");
  if (aIndex < 0 || aIndex > cProgStrMaxLine)
    return cEmptyLine;
  return fLines[static_cast<size_t>(aIndex)];
}

void tProgStr::SetLines(int aIndex, const QString& aText)
{
  if (aIndex >= 0 && aIndex <= cProgStrMaxLine)
    fLines[static_cast<size_t>(aIndex)] = aText;
}

QString tProgStr::LanguageCode() const
{
  return tLanguagesBase::LangNameToLangCode(fLanguage);
}

bool tProgStr::LoadLanguage(const QString& aLangFolder, const QString& aLangName, bool aSetSystemText)
{
  if (this == &gProgStr)
    kvAssertMainThread("tProgStr.LoadLanguage");
  int step = 0;
  bool result = false;
  try {
    step = 1;
    const QString path = aLangFolder + aLangName + QStringLiteral(".lan");
    step = 11;
    if (!QFile::exists(path)) {
      step = 3;
      OSShowMessageHint(tOSMessageType::omtAlert, Lines(5010) + QStringLiteral("\r\n") + path, QString());
      step = 31;
      return false;
    }

    step = 2;
    QString numberInHand;
    try {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly))
        throw eLanguageFileError(file.errorString().toStdString());
      if (file.size() > cLanguageFileMaxBytes)
        throw eLanguageFileError(
            OSFormat("The file is too large (%d bytes, at most %d)", {file.size(), cLanguageFileMaxBytes})
                .toStdString());
      const QStringList lines = SplitLines(file.read(file.size()));  // no more than was checked
      if (file.error() != QFileDevice::NoError)
        throw eLanguageFileError(file.errorString().toStdString());
      if (!fLanguage.isEmpty())
        ClearLines();
      for (const QString& line : lines) {
        int index = 0;
        QString text;
        if (!ParseEntry(line, index, text))
          continue;
        numberInHand = line.left(line.indexOf(u'='));
        if (index >= 0 && index <= cProgStrMaxLine)
          fLines[static_cast<size_t>(index)] = text;
      }
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException,
                      QStringLiteral("tProgStr.LoadLanguageError loading language file line:") + numberInHand, e);
      return false;
    }
    step = 21;
    result = true;

    step = 4;
    fLanguage = aLangName;
    if (aSetSystemText)
      SetSystemTexts();
    AddTempLines();
    step = 41;
    DoNotifyHasLoaded();
    step = 42;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tProgStr.LoadLanguage: Step:%d failed"), {step}), e);
  }
  return result;
}

void tProgStr::SetSystemTexts()
{
  QHash<QString, QString>& texts = SystemTexts();
  texts.clear();
  for (const tSystemTextLine& entry : cSystemTextLines)
    texts.insert(QString::fromLatin1(entry.fEnglish), Lines(entry.fIndex));
  RefreshSystemTextTranslator();
}

QString tProgStr::SystemText(const QString& aEnglishText)
{
  const QString text = SystemTexts().value(aEnglishText);
  return text.isEmpty() ? aEnglishText : text;
}

void tProgStr::AddTempLines()
{
  fLines[406] = WithInsert(406, 205);
  fLines[407] = WithInsert(407, 205);
  fLines[460] = WithInsert(460, 1010);
  for (const tTempLine& temp : cTempLines) {
    QString& line = fLines[static_cast<size_t>(temp.fIndex)];
    if (!line.isEmpty()) {
      QString old = line;
      old.replace(u'%', QStringLiteral("%%"));
      kvAssert(false, QStringLiteral("_WARNINTERNAL_tProgStr.AddTempLines: Overwrites nonempty line: ") +
                          QString::number(temp.fIndex) + u'=' + old);
    }
    line = QString::fromUtf8(temp.fText);
  }
}

// ---------------------------------------------------------------------------------------------
// tProgStr: listeners

void tProgStr::AddNotifyMeOnLoad(const void* aOwner, tNotifyEvent aNotify, const QString& aCaller)
{
  tListener listener;
  listener.fObject = aOwner;
  listener.fNotify = std::move(aNotify);
  AddListener(std::move(listener), aCaller);
}

void tProgStr::RemoveNotify(const void* aOwner)
{
  tListener listener;
  listener.fObject = aOwner;
  RemoveListener(listener);
}

void tProgStr::AddListener(tListener aListener, const QString& aCaller)
{
  if (fLanguageIsLoaded && aListener.fNotify) {
    const tNotifyEvent notify = aListener.fNotify;
    notify(nullptr);
  }
  fNotifyEventList.push_back(std::move(aListener));
  fNotifyEventListCaller.append(aCaller);
}

void tProgStr::RemoveListener(const tListener& aListener)
{
  bool found = false;
  size_t i = 0;
  while (i < fNotifyEventList.size()) {
    if (!fNotifyEventList[i].SameAs(aListener)) {
      ++i;
      continue;
    }
    if (found)
      kvAssert(false, OSFormat(QStringLiteral(
                                   "_WARNINTERNAL_tProgStr.RemoveNotify: Event found twice, LastIndex:%d Caller:%s"),
                               {static_cast<int>(i), fNotifyEventListCaller[static_cast<qsizetype>(i)]}));
    found = true;
    // The last listener moves into the freed place and is examined next.
    const size_t last = fNotifyEventList.size() - 1;
    if (i != last) {
      fNotifyEventList[i] = std::move(fNotifyEventList[last]);
      fNotifyEventListCaller[static_cast<qsizetype>(i)] = fNotifyEventListCaller[static_cast<qsizetype>(last)];
    }
    fNotifyEventList.pop_back();
    fNotifyEventListCaller.removeLast();
  }
  if (!found)
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tProgStr.RemoveNotify: Event not found - EventListCount=") +
                        QString::number(fNotifyEventList.size()));
}

void tProgStr::DoNotifyHasLoaded()
{
  fLanguageIsLoaded = true;
  const size_t count = fNotifyEventList.size();
  // Listeners may register or remove listeners while they run: each is called through a copy,
  // and the walk stops at the end of the list as it is then.
  for (size_t i = 0; i < count && i < fNotifyEventList.size(); ++i) {
    const tNotifyEvent notify = fNotifyEventList[i].fNotify;
    try {
      if (notify)
        notify(nullptr);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException,
                      OSFormat(QStringLiteral("tProgStr.DoNotifyHasLoaded: failed Index:%d Count:%d Caller:%s"),
                               {static_cast<int>(i), static_cast<int>(fNotifyEventList.size()),
                                fNotifyEventListCaller.value(static_cast<qsizetype>(i))}),
                      e);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// tProgStr: accessors

QString tProgStr::IntervalName(int aSemiTone, bool aPlainText, bool aInsideSentence) const
{
  QString result;
  if (aSemiTone >= 0 && aSemiTone <= 24)
    result = Lines(3100 + 2 * aSemiTone);
  else if (aSemiTone >= 25 && aSemiTone <= 36)
    result = Lines(aSemiTone + 3124);
  else {
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tPredefinedTones.UpdateLanguageText: Undefined interval index: ") +
                        QString::number(aSemiTone));
    return {};
  }
  if (aPlainText)
    result.replace(QStringLiteral("{b}"), QStringLiteral("b"), Qt::CaseInsensitive);
  if (aInsideSentence && fLanguage == QStringLiteral("Deutsch"))
    result = QLocale().toLower(result);
  return result;
}

QString tProgStr::DeltaInterval(int aDeltaInterval) const
{
  if (aDeltaInterval == 0)
    return Lines(1930);
  const int magnitude = std::abs(aDeltaInterval);
  if (magnitude > 9)
    return QStringLiteral("Error");
  return OSFormat(Lines(aDeltaInterval > 0 ? 3194 : 3196), {Lines(magnitude + 3171)});
}

QString tProgStr::ExerciseGroupTitle(tExerciseGroup aExerciseGroup) const
{
  using enum tExerciseGroup;
  switch (aExerciseGroup) {
    case egIntervals: return Lines(5245);
    case egChords: return Lines(5243);
    case egScales: return Lines(5244);
    case egRhythms: return Lines(5247);
    case egMelodies: return Lines(5248);
  }
  return {};
}

QString tProgStr::ExerciseTitle(tExerciseID aExerciseID) const
{
  static constexpr tEnumArray<tExerciseID, int> cTitleLines = {6010, 200,  400,  600,  800, 1000, 1200, 1400,
                                                               1600, 1800, 2000, 1100, 450, 1830, 1840};
  if (!EnumInRange<tExerciseID>(Ord(aExerciseID)))
    return {};
  return Lines(cTitleLines[aExerciseID]);
}

QString tProgStr::LineWithoutPeriod(uint8_t aIndex) const
{
  if (aIndex == 0)
    return {};
  QString result = Lines(5220 + aIndex);
  if (result.endsWith(u'.'))
    result.chop(1);
  return result;
}

QString tProgStr::GetColon(int aTrailingSpaces) const
{
  const QString colon = Lines(1).isEmpty() ? QStringLiteral(":") : Lines(1);
  return colon + QString(std::max(aTrailingSpaces, 0), u' ');
}

QString tProgStr::GetInversionName(int aInversion) const
{
  if (aInversion < 0 || aInversion > 5)
    return QStringLiteral("ERROR");
  return Lines(1510 + aInversion);
}

QString tProgStr::OctaveNames(int aOctave) const
{
  if (aOctave < 0 || aOctave > 3)
    return QStringLiteral("Error");
  return Lines(531 + aOctave);
}

QString tProgStr::TemplateMelodies(int aInterval) const
{
  if (aInterval < 0 || aInterval > 12)
    return QStringLiteral("Error");
  return Lines(3200 + aInterval);
}

QString tProgStr::GetReplayQuestionLimit(int aNumber) const
{
  if (aNumber == 0)
    return Lines(5184);
  if (aNumber == 1)
    return Lines(5185);
  return OSFormat(Lines(5186), {aNumber});
}

QString tProgStr::GetScoreString(float aPercentScore, float aPassThreshold) const
{
  if (aPercentScore < aPassThreshold)
    return Lines(255);
  const double rounded = std::nearbyint(static_cast<double>(aPercentScore));
  if (rounded >= 100)
    return Lines(250);
  if (rounded >= 90)
    return Lines(251);
  if (rounded >= 80)
    return Lines(252);
  if (rounded >= 70)
    return Lines(253);
  return Lines(254);
}

QString tProgStr::ToneNames(int aSemiTone) const
{
  // Line and built-in name per pitch class; the black keys have no line of their own.
  struct tTone
  {
    int fLine;
    const char* fName;
  };
  static constexpr tTone cTones[12] = {{3400, "C"}, {0, " "},    {3401, "D"}, {0, " "},    {3402, "E"}, {3403, "F"},
                                       {0, " "},    {3404, "G"}, {0, " "},    {3405, "A"}, {3416, "B"}, {3406, "B"}};
  kvAssert(aSemiTone >= 0 && aSemiTone <= 11, "tProgStr.ToneNames");
  const tTone& tone = cTones[aSemiTone];
  if (tone.fLine != 0 && !Lines(tone.fLine).isEmpty())
    return Lines(tone.fLine);
  return QString::fromLatin1(tone.fName);
}

QString tProgStr::ScaleStepNames(int aSemiTone) const
{
  static constexpr const char* cNames[5] = {"0", "1/2", "1", "1 1/2", "2"};
  kvAssert(aSemiTone >= 0 && aSemiTone <= 4, "tProgStr.ScaleStepNames");
  if (aSemiTone > 0 && !Lines(3580 + aSemiTone).isEmpty())
    return Lines(3580 + aSemiTone);
  return QString::fromLatin1(cNames[aSemiTone]);
}

QString tProgStr::WithFallBack(const std::vector<int>& aIndexList) const
{
  if (aIndexList.empty()) {
    kvAssert(false, "_WARNINTERNAL_tProgStr.WithFallBack: list is empty");
    return {};
  }
  for (int index : aIndexList)
    if (!Lines(index).isEmpty())
      return Lines(index);
  return {};
}

QString tProgStr::WithInsert(int aIndex, int aIndexToInsert) const
{
  const QString& line = Lines(aIndex);
  if (line.contains(QStringLiteral("%s")))
    return OSFormat(line, {Lines(aIndexToInsert)});
  return line;
}

QString tProgStr::LineWithoutAmp(int aIndex) const
{
  return RemoveAmp(Lines(aIndex));
}

QString tProgStr::LineWithoutColon(int aIndex) const
{
  return RemoveColon(Lines(aIndex));
}

QString tProgStr::ConvertLinksToHTML(const QString& aTextWithLink, bool aAutoAddKVAnchorText) const
{
  static const QString linkOpen = QStringLiteral("<link>");
  static const QString linkClose = QStringLiteral("</link>");
  static const QString http = QStringLiteral("http://");
  static const QString https = QStringLiteral("https://");

  QString result = aTextWithLink;
  qsizetype open = result.indexOf(linkOpen);
  qsizetype close = result.indexOf(linkClose);
  while (open >= 0 && close > open) {
    QString content = result.mid(open + linkOpen.size(), close - open - linkOpen.size());
    content.replace(http, https);
    if (!content.contains(https))
      content.prepend(https);

    QString address;
    QString anchorText;
    const qsizetype bracketOpen = content.indexOf(u'[');
    const qsizetype bracketClose = bracketOpen < 0 ? -1 : content.indexOf(u']', bracketOpen);
    if (bracketClose > bracketOpen && bracketOpen >= 0) {
      address = content.left(bracketOpen);
      anchorText = content.mid(bracketOpen + 1, bracketClose - bracketOpen - 1);
    } else {
      address = content;
      anchorText = address;
      const QUrl url(address);
      if (aAutoAddKVAnchorText && url.host().compare(QLatin1String(tContactInfo::cWebHost), Qt::CaseInsensitive) == 0) {
        // A language without these lines keeps the address as the link's text.
        if (url.path().contains(QStringLiteral("/music-theory-online"))) {
          if (!Lines(4910).isEmpty()) {
            anchorText = Lines(4910);
            const qsizetype chapter = address.indexOf(QStringLiteral("chapter-"));
            const qsizetype html = chapter < 0 ? -1 : address.indexOf(QStringLiteral(".html"), chapter);
            if (chapter >= 0 && html > chapter) {
              QString number = address.mid(chapter + 8, html - chapter - 8);
              number.replace(u'-', u'.');
              anchorText += QStringLiteral(" - ") + OSFormat(Lines(4911), {number});
            }
          }
        } else if (address.contains(QStringLiteral("forum"))) {
          if (!Lines(4912).isEmpty())
            anchorText = Lines(4912);
        } else if (address.contains(QStringLiteral("intervalsongs")) ||
                   address.contains(QStringLiteral("exemplesintervalles"))) {
          if (!Lines(4913).isEmpty())
            anchorText = Lines(4913);
        }
      }
    }

    const QString anchor = QStringLiteral("<a href=\"") + address.toHtmlEscaped() + QStringLiteral("\">") + anchorText +
                           QStringLiteral("</a>");
    result.replace(open, close + linkClose.size() - open, anchor);
    const qsizetype next = open + anchor.size();
    open = result.indexOf(linkOpen, next);
    close = result.indexOf(linkClose, next);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Text helpers

QString tProgStr::EscapeAmp(const QString& aText)
{
  QString result = aText;
  result.replace(u'&', QStringLiteral("&&"));
  return result;
}

QString tProgStr::RemoveAmp(const QString& aText)
{
  QString result = aText;
  result.remove(u'&');
  return result;
}

QString tProgStr::RemoveColon(const QString& aText)
{
  QString result = aText;
  result.remove(u':');
  qsizetype b = 0;
  qsizetype e = result.size();
  while (b < e && result[b].unicode() <= u' ')
    ++b;
  while (e > b && result[e - 1].unicode() <= u' ')
    --e;
  return result.mid(b, e - b);
}

QString tProgStr::RemoveSpaces(const QString& aText)
{
  QString result = aText;
  result.remove(u' ');
  return result;
}

QString IntToStrSigned(int aValue)
{
  return aValue > 0 ? QStringLiteral("+") + QString::number(aValue) : QString::number(aValue);
}

namespace {

// A character that stands for a flat while the text is worked on (the caller chooses how a flat is
// written): the first of the private-use area that the text does not hold itself, so that a user's
// own private-use character is never taken for a flat. One pass over the text finds them all.
QChar FreeFlatMark(const QString& aText)
{
  constexpr char16_t cFirst = 0xE000;
  constexpr char16_t cLast = 0xF8FF;
  std::vector<bool> held(cLast - cFirst + 1);
  for (const QChar c : aText)
    if (c.unicode() >= cFirst && c.unicode() <= cLast)
      held[c.unicode() - cFirst] = true;
  for (char16_t c = cFirst; c < cLast; ++c)
    if (!held[c - cFirst])
      return QChar(c);
  return QChar(cLast);
}

// A flat or sharp written as its sign: the working flat mark, "♭" or "♯".
bool IsSignMark(QChar aChar, QChar aFlat)
{
  return aChar == aFlat || aChar == QChar(0x266D) || aChar == QChar(0x266F);
}

bool IsAnyOf(QStringView aWord, std::span<const QStringView> aWords)
{
  return std::any_of(aWords.begin(), aWords.end(),
                     [aWord](QStringView aListed) { return aWord.compare(aListed, Qt::CaseInsensitive) == 0; });
}

// A note name and a flat that also spell a common word: a name only with a chord symbol or an
// octave number attached ("Lab 2" and "Fab" stay, "Lab7" is a note), or, for the fixed-do ones,
// where it stands as a fixed-do note (FixedDoWordsNamedBeside).
bool IsCommonWord(QStringView aNameAndSign)
{
  static const QStringView cWords[] = {u"ebb", u"dob", u"reb", u"fab", u"lab"};
  return IsAnyOf(aNameAndSign, cWords);
}

// The words after which a "#" before a number is a raised degree rather than the number sign:
// chord qualities, scale and chord names, and the church modes' stems, in the spellings of the
// languages the program is written in.
bool IsQualityOrModeWord(QStringView aWord)
{
  static const QStringView cWords[] = {u"major",      u"minor",    u"altered", u"dominant", u"augmented",
                                       u"diminished", u"harmonic", u"melodic", u"dur",      u"moll",
                                       u"majeur",     u"mineur",   u"mayor",   u"menor",    u"maggiore",
                                       u"minore",     u"alterado", u"altéré",  u"alteriert"};
  if (IsAnyOf(aWord, cWords))
    return true;
  static const QStringView cModeStems[] = {u"ioni",    u"dori",  u"phryg", u"frig", u"lydi",  u"lidi", u"mixolyd",
                                           u"mixolid", u"aeoli", u"eoli",  u"äoli", u"locri", u"lokri"};
  return std::any_of(std::begin(cModeStems), std::end(cModeStems),
                     [aWord](QStringView aStem) { return aWord.startsWith(aStem, Qt::CaseInsensitive); });
}

// A note name found with its signs: where it stands, and whether it is read as a name.
struct tNameFound
{
  qsizetype Start;      // the name's first letter
  qsizetype SignStart;  // its first sign
  qsizetype SignEnd;    // past its last sign
  bool FixedDo;
  bool Note;
};

// What a word of the text is, read for the lists of fixed-do names.
enum class tListRole : std::uint8_t {
  Note,      // a fixed-do name with its sign read as a note ("Sib", "Sol#", "Lab7", "Si♭")
  Plain,     // a fixed-do name without a sign, perhaps with its octave ("Do", "sol", "Fa3")
  Spelt,     // a fixed-do name and flat that spell a word ("Lab"), to be decided
  Letter,    // a letter name with its sign ("G#", "Bb7")
  ListWord,  // a small word that joins the names of a list or leads into one ("et", "then", "à")
  Number,    // a word that begins with a digit
  Quality,   // a key's quality or a mode ("majeur", "minor", "Dorian")
  Other,     // a word of the sentence
};

struct tListWord
{
  size_t Name;  // Spelt: the name found there
  tListRole Role;
  bool SpacesBefore;    // only white space since the word before (none before the first word)
  bool BreakBefore;     // since the word before, punctuation that ends a list (":", ".", "!", quotes)
  bool OfName = false;  // a number or quality right after a name, part of it ("Sib 3", "Mib majeur")
  bool Word = false;    // Spelt: next to a word of the sentence, so a word itself
};

// The characters of a word as the lists are read: letters, digits, signs, an apostrophe ("Lab's").
bool IsWordCharacter(QChar aChar, QChar aFlat)
{
  return aChar.isLetterOrNumber() || aChar.isMark() || aChar == u'#' || aChar == u'\'' || aChar == QChar(0x2019) ||
         IsSignMark(aChar, aFlat) || aChar == QChar(0x00B0);
}

// What may stand between the names of a list besides white space: "Reb, Mib", "Reb - Mib",
// "Reb/Mib", "Sol# = Lab", "Sib → Lab", "Sib -> Lab", "Sol# (Lab)", "[Reb]".
bool IsListPunctuation(QChar aChar)
{
  const char16_t c = aChar.unicode();
  return c == u',' || c == u';' || c == u'/' || c == u'-' || c == u'&' || c == u'=' || c == u'(' || c == u')' ||
         c == u'[' || c == u']' || c == u'<' || c == u'>' || c == 0x2013 || c == 0x2014 ||
         (c >= 0x2190 && c <= 0x21FF) || (c >= 0x27F5 && c <= 0x27FF);
}

// The small words that join the names of a list or lead into one, in the languages the program is
// written in: "Lab et Mib", "Sib, then Lab", "de Sib à Lab", "from Reb to Sol". English "a" is
// left out: it is the article far more often than anything else ("a fab lab").
bool IsListWord(QStringView aWord)
{
  static const QStringView cWords[] = {u"and", u"or",  u"then", u"to",   u"from", u"et",    u"ou",    u"puis", u"à",
                                       u"de",  u"und", u"oder", u"dann", u"bis",  u"nach",  u"von",   u"y",    u"o",
                                       u"e",   u"u",   u"ed",   u"poi",  u"da",   u"desde", u"hasta", u"luego"};
  return IsAnyOf(aWord, cWords);
}

bool IsFixedDoSyllable(QStringView aWord)
{
  static const QStringView cNames[] = {u"do", u"re", u"ré", u"mi", u"fa", u"sol", u"la", u"si"};
  return IsAnyOf(aWord, cNames);
}

// A fixed-do name without a sign, perhaps with its octave's number ("Do", "sol", "Fa3").
bool IsPlainFixedDoName(QStringView aWord)
{
  qsizetype letters = aWord.size();
  while (letters > 0 && aWord[letters - 1].isDigit())
    --letters;
  return IsFixedDoSyllable(aWord.left(letters));
}

// A fixed-do name written with its sign as a sign already ("Si♭", "Sol♯m", "La{b}").
bool IsFixedDoNameWithSign(QStringView aWord, QChar aFlat)
{
  qsizetype letters = 0;
  while (letters < aWord.size() && aWord[letters].isLetter())
    ++letters;
  const QChar sign = letters < aWord.size() ? aWord[letters] : QChar();
  return IsSignMark(sign, aFlat) && IsFixedDoSyllable(aWord.left(letters));
}

// The text's words in order, each with what it is for the lists of fixed-do names and what stands
// before it. aNames are the note names found, in the order of the text.
std::vector<tListWord> ListWords(QStringView aText, QChar aFlat, const std::vector<tNameFound>& aNames)
{
  std::vector<tListWord> words;
  size_t name = 0;
  bool spaces = true;
  bool breaks = false;
  for (qsizetype at = 0; at < aText.size();) {
    const QChar c = aText[at];
    if (!IsWordCharacter(c, aFlat)) {
      spaces = spaces && c.isSpace();
      breaks = breaks || !(c.isSpace() || IsListPunctuation(c));
      ++at;
      continue;
    }
    const qsizetype begin = at;
    while (at < aText.size() && IsWordCharacter(aText[at], aFlat))
      ++at;
    while (name < aNames.size() && aNames[name].Start < begin)
      ++name;
    const QStringView text = aText.mid(begin, at - begin);
    tListRole role = tListRole::Other;
    if (name < aNames.size() && aNames[name].Start == begin) {
      const tNameFound& found = aNames[name];
      // A fixed-do name with more of its word after the sign than a chord symbol ("Lab's") is no
      // name of a list.
      if (found.FixedDo && found.Note)
        role = tListRole::Note;
      else if (found.FixedDo && found.SignEnd == at)
        role = tListRole::Spelt;
      else if (!found.FixedDo && found.Note)
        role = tListRole::Letter;
    } else if (text[0].isDigit())
      role = tListRole::Number;
    else if (IsPlainFixedDoName(text))
      role = tListRole::Plain;
    else if (IsFixedDoNameWithSign(text, aFlat))
      role = tListRole::Note;
    else if (IsListWord(text))
      role = tListRole::ListWord;
    else if (IsQualityOrModeWord(text))
      role = tListRole::Quality;
    words.push_back({name, role, !words.empty() && spaces, breaks});
    spaces = true;
    breaks = false;
  }
  return words;
}

bool IsListName(const tListWord& aWord)
{
  return aWord.Role == tListRole::Note || aWord.Role == tListRole::Plain || aWord.Role == tListRole::Letter ||
         (aWord.Role == tListRole::Spelt && !aWord.Word);
}

// The fixed-do names that spell a common word ("Lab", "Reb", "Dob", "Fab") are notes where they
// stand as a musician writes a fixed-do note:
// - in a list that holds a fixed-do note ("Sib", "Sol#", "Lab7", "Si♭") or two fixed-do names
//   without a sign ("Do, Re, Lab": one alone is too often a word of its own, English "Do", Spanish
//   "Mi", French "La"), the list running on through such words ("Reb - Lab - Sib"), through names
//   without a sign ("Sib, Do, Lab") and through letter names with a sign ("Sib (A#), Lab (G#)").
//   The names of a list are joined by white space, commas, semicolons, slashes, dashes, "&", "=",
//   arrows or brackets, and by at most two of the small words that join a list ("et", "and",
//   "then", "à"): "Sol# (Lab)", "Sol# = Lab", "Sib → Lab", "Sib, then Lab", "de Sib à Lab". A
//   number or a key's quality right after a name goes with it ("Sib 3, Lab", "Sib majeur et Lab").
//   A colon, a full stop, a question or exclamation mark, a quote or any other word ends the list
//   ("Re: Lab");
// - before a key's quality, in a text that names a fixed-do note or one without a sign ("Mib
//   majeur, Lab mineur").
// But a word of the sentence right next to it (only white space between) makes it the word it
// spells, whatever list stands beside it: "Fab work, Sib", "Sol# and Lab work", "Welcome to the
// Lab - Sib major". Such a word next to a run of these names joined by white space only makes them
// all words ("Sib: a fab lab"). One such name alone, or among such names only, stays a word ("Lab
// work", "Fab Four, Reb and Dob").
// Each word of the text is looked at a fixed number of times: the lists are read in one pass from
// the start, and the names of a list become notes together where it ends.
void FixedDoWordsNamedBeside(QStringView aText, QChar aFlat, std::vector<tNameFound>& aNames)
{
  if (std::none_of(aNames.begin(), aNames.end(), [](const tNameFound& aName) { return aName.FixedDo && !aName.Note; }))
    return;
  std::vector<tListWord> words = ListWords(aText, aFlat, aNames);
  const size_t count = words.size();
  bool fixedDoNamed =
      std::any_of(aNames.begin(), aNames.end(), [](const tNameFound& aName) { return aName.FixedDo && aName.Note; });
  for (size_t i = 0; i < count; ++i) {
    tListWord& word = words[i];
    fixedDoNamed = fixedDoNamed || word.Role == tListRole::Note || word.Role == tListRole::Plain;
    const tListRole before = i > 0 ? words[i - 1].Role : tListRole::Other;
    const bool afterName = i > 0 && (before == tListRole::Note || before == tListRole::Plain ||
                                     before == tListRole::Spelt || before == tListRole::Letter || words[i - 1].OfName);
    word.OfName = word.SpacesBefore && afterName && (word.Role == tListRole::Number || word.Role == tListRole::Quality);
  }
  if (!fixedDoNamed)
    return;
  // Words of the sentence next to a run of spelt names joined by white space.
  for (size_t first = 0; first < count;) {
    if (words[first].Role != tListRole::Spelt) {
      ++first;
      continue;
    }
    size_t last = first;
    while (last + 1 < count && words[last + 1].Role == tListRole::Spelt && words[last + 1].SpacesBefore)
      ++last;
    size_t after = last + 1;
    while (after < count && words[after].OfName)
      ++after;
    const bool wordBefore = first > 0 && words[first].SpacesBefore && words[first - 1].Role == tListRole::Other;
    const bool wordAfter = after < count && words[after].SpacesBefore && words[after].Role == tListRole::Other;
    for (size_t i = first; i <= last; ++i)
      words[i].Word = wordBefore || wordAfter;
    first = last + 1;
  }
  // The lists, read from the start: a list ends where something that joins no names stands.
  size_t listFirst = 0;   // the list's first word
  bool listNote = false;  // the list holds a fixed-do note
  int listPlain = 0;      // the names without a sign in the list
  bool joined = false;    // since the list's last name only what joins names
  int listWords = 0;
  const auto endList = [&](size_t aEnd) {
    if (listNote || listPlain >= 2)
      for (size_t i = listFirst; i < aEnd; ++i)
        if (words[i].Role == tListRole::Spelt && !words[i].Word)
          aNames[words[i].Name].Note = true;
  };
  for (size_t i = 0; i < count; ++i) {
    const tListWord& word = words[i];
    joined = joined && !word.BreakBefore;
    if (IsListName(word)) {
      if (!joined) {
        endList(i);
        listFirst = i;
        listNote = false;
        listPlain = 0;
      }
      listNote = listNote || word.Role == tListRole::Note;
      listPlain += word.Role == tListRole::Plain ? 1 : 0;
      joined = true;
      listWords = 0;
    } else if (word.Role == tListRole::ListWord) {
      joined = joined && ++listWords <= 2;
    } else if (!word.OfName) {
      joined = false;
    }
  }
  endList(count);
  // Before a key's quality.
  for (size_t i = 0; i + 1 < count; ++i)
    if (words[i].Role == tListRole::Spelt && !words[i].Word && words[i + 1].OfName &&
        words[i + 1].Role == tListRole::Quality)
      aNames[words[i].Name].Note = true;
}

// A chord symbol with an extension ("C7", "m7", "maj9", "B♭m7", "ø7", "♭9", "#11"), or an ordinal
// ("7th", "3rd"). A bare number ("Op. 9 #2"), "A1" or "3b" is none of them. aFlat is the working flat mark.
bool IsChordSymbolOrOrdinal(QStringView aWord, QChar aFlat)
{
  // A long word is looked at for the shape first, before it is copied: a chord symbol's name has
  // at most eight characters ("C##maj13") and a bracket after it ends the word; an ordinal is
  // digits and two letters.
  if (aWord.size() > 12) {
    const qsizetype open = aWord.left(9).indexOf(u'(');
    const bool chordShape = open > 0 && aWord.back() == u')' && !aWord.mid(open + 1).chopped(1).contains(u'(') &&
                            !aWord.mid(open + 1).chopped(1).contains(u')');
    qsizetype digits = 0;
    while (digits < aWord.size() && aWord[digits].isDigit())
      ++digits;
    if (!chordShape && digits != aWord.size() - 2)
      return false;
  }
  QString word = aWord.toString();
  word.replace(aFlat, u'b');
  word.replace(QChar(0x266F), u'#');
  static const QRegularExpression cChord(
      QStringLiteral("^(?:[A-G](?:bb?|##?)?(?:maj|min|dim|aug|sus|add|alt|m|M|\u00F8|\u00B0|\\+)?|"
                     "(?:maj|min|dim|aug|sus|add|alt|m|M|\u00F8|\u00B0|\\+)|bb?|##?)"
                     "(?:2|4|5|6|7|9|11|13)(?:\\([^()]*\\))?$"));
  static const QRegularExpression cOrdinal(QStringLiteral("^\\d+(?:st|nd|rd|th)$"));
  return cChord.match(word).hasMatch() || cOrdinal.match(word).hasMatch();
}

bool IsFlat(QChar aChar, QChar aFlat)
{
  return aChar == u'b' || aChar == aFlat || aChar == QChar(0x266D);
}

// Reads whether a sign before a number is a degree, in one pass from the start of the text. A "#"
// before a number is the number sign or a raised degree, and one that follows another in a list
// reads as that one ("b9, #11", "Op. 10 #2, #5"): every "#" is decided once, in the order of the
// text, and a later one takes the verdict of the one before it as it was made, so that a list of
// any length costs the same for each of its numbers and nothing is asked back along it.
class tDegreeReader
{
public:
  tDegreeReader(QStringView aText, QChar aFlat) : fText(aText), fFlat(aFlat) {}

  // Whether a written "#" (one or two) at aSignAt before a number that ends at aNumberEnd is a
  // raised degree rather than the number sign. Asked for every such "#" of the text, in order.
  bool RaisedDegree(qsizetype aSignAt, qsizetype aNumberEnd)
  {
    const bool alone = aSignAt == 0 || fText[aSignAt - 1].isSpace();
    const bool degree = alone ? DegreeAfterSpace(aSignAt, aNumberEnd) : DegreeAttached(aSignAt, aNumberEnd);
    fDecided.emplace_back(aSignAt, degree);
    return degree;
  }

  // Whether a "#" that stands alone (after a space, or at the start) before a number is a raised
  // degree: after a chord symbol or ordinal, a closing bracket, a chord quality or a mode's name
  // ("7th #5", "C7 #9", "Locrian #6", "Harmonic minor #4"), after a degree in a list ("b9, #11";
  // not after a number sign, "Op. 10 #2, #5"), or paired with a flat degree by a slash or comma
  // ("#4/b5"; "Ex #3,b" has none).
  bool DegreeAfterSpace(qsizetype aSignAt, qsizetype aNumberEnd)
  {
    if (aNumberEnd + 1 < fText.size() && (fText[aNumberEnd] == u'/' || fText[aNumberEnd] == u',')) {
      qsizetype at = aNumberEnd + 1;
      if (IsFlat(fText[at], fFlat)) {
        ++at;
        if (at < fText.size() && IsFlat(fText[at], fFlat))
          ++at;
        if (at < fText.size() && fText[at].isDigit())
          return true;
      }
    }
    qsizetype begin = 0;
    const QStringView word = WordBefore(aSignAt, begin);
    if (word.isEmpty())
      return false;
    if (word.endsWith(u')'))
      return true;
    if (const std::optional<bool> degree = DegreeInList(begin, begin + word.size()))
      return *degree;
    return IsChordSymbolOrOrdinal(word, fFlat) || IsQualityOrModeWord(word);
  }

private:
  // Whether the word from aBegin to aEnd is a degree the reader sees with its sign, in a list
  // before another one ("b9, #11", "(b9, #11)", "#9,#11"): one or two flats, the sharp sign, or a
  // "#" that was read as a raised degree (and not as the number sign: "Op. 10 #2, #5"), then a
  // number. Empty when the word is no sign and number.
  std::optional<bool> DegreeInList(qsizetype aBegin, qsizetype aEnd) const
  {
    qsizetype at = aBegin;
    if (at < aEnd && fText[at] == u'(')
      ++at;
    const qsizetype signAt = at;
    if (at < aEnd && (IsFlat(fText[at], fFlat) || fText[at] == u'#' || fText[at] == QChar(0x266F)))
      ++at;
    if (at < aEnd && at > signAt && fText[at] == fText[signAt])
      ++at;
    const qsizetype numberAt = at;
    while (at < aEnd && fText[at].isDigit())
      ++at;
    if (numberAt == signAt || at == numberAt || (at < aEnd && fText[at] != u')'))
      return std::nullopt;
    if (fText[signAt] == u'#')
      return Decided(signAt);
    return true;
  }

  // The verdict on the "#" at aSignAt, made before: such a "#" before a number, after a space, a
  // bracket, a comma or a slash, is one the reading has passed.
  bool Decided(qsizetype aSignAt) const
  {
    const auto found = std::lower_bound(
        fDecided.begin(), fDecided.end(), aSignAt,
        [](const std::pair<qsizetype, bool>& aDecided, qsizetype aAt) { return aDecided.first < aAt; });
    Q_ASSERT(found != fDecided.end() && found->first == aSignAt);
    return found != fDecided.end() && found->first == aSignAt && found->second;
  }

  // Whether a "#" right after another character, before a number, is a raised degree: attached
  // to a chord symbol ("C7#9", "7##9"), in a chord's brackets ("7(#9)", "C7 (#9)") or after a
  // degree in a list ("b9,#11"). After a full stop, a hyphen or a bracket that opens after a word
  // that is no chord it is the number sign ("No.#3", "Step-#2", "Intervals (#2)").
  bool DegreeAttached(qsizetype aSignAt, qsizetype aNumberEnd)
  {
    const QChar before = fText[aSignAt - 1];
    if (before.isLetterOrNumber() || IsSignMark(before, fFlat))
      return true;
    if (before == u'(') {
      if (aSignAt < 2)
        return false;
      // A chord symbol's brackets, also after its root's sign: "C(#11)", "Bb(#11)", "F#(b9)".
      if (fText[aSignAt - 2].isLetterOrNumber() || IsSignMark(fText[aSignAt - 2], fFlat))
        return true;
      // A bracket after a space holds what the word before it has: "C7 (#9)", "7th (#9)".
      return fText[aSignAt - 2].isSpace() && DegreeAfterSpace(aSignAt - 1, aNumberEnd);
    }
    if (before == u',' || before == u'/') {
      qsizetype begin = aSignAt - 1;
      while (begin > 0 && !fText[begin - 1].isSpace() && fText[begin - 1] != u'(' && fText[begin - 1] != u',' &&
             fText[begin - 1] != u'/')
        --begin;
      return DegreeInList(begin, aSignAt - 1).value_or(false);
    }
    return false;
  }

  // The word that ends right before aEnd (spaces, commas and semicolons before aEnd skipped), and
  // where it begins: after the last white space before its end, looked up rather than walked back
  // to, so that a long stretch without spaces is not walked again for each sign in it.
  QStringView WordBefore(qsizetype aEnd, qsizetype& aBegin)
  {
    qsizetype end = aEnd;
    while (end > 0 && fText[end - 1].isSpace())
      --end;
    while (end > 0 && (fText[end - 1] == u',' || fText[end - 1] == u';'))
      --end;
    if (!fSpacesFound) {
      for (qsizetype at = 0; at < fText.size(); ++at)
        if (fText[at].isSpace())
          fSpaces.push_back(at);
      fSpacesFound = true;
    }
    const auto space = std::lower_bound(fSpaces.begin(), fSpaces.end(), end);
    aBegin = space == fSpaces.begin() ? 0 : *std::prev(space) + 1;
    return fText.mid(aBegin, end - aBegin);
  }

  QStringView fText;
  QChar fFlat;
  std::vector<std::pair<qsizetype, bool>> fDecided;  // each "#" before a number read so far, in order
  std::vector<qsizetype> fSpaces;                    // where the text has white space, found on first need
  bool fSpacesFound = false;
};

}  // namespace

QString AccidentalSignsForDisplay(const QString& aText, QStringView aFlat)
{
  static const QString cSharp = QStringLiteral("\u266F");
  const QChar flatMark = FreeFlatMark(aText);
  QString result = aText;
  result.replace(QStringLiteral("{b}"), QString(flatMark), Qt::CaseInsensitive);
  result.replace(QStringLiteral("{#}"), cSharp);
  const auto signs = [flatMark](QStringView aWritten) {
    QString out;
    for (const QChar c : aWritten)
      out += c == QLatin1Char('#') ? cSharp : QString(flatMark);
    return out;
  };
  if (result.contains(QLatin1Char('b')) || result.contains(QLatin1Char('#'))) {
    // What may follow a note name or a Roman numeral in its word: a chord's quality, then no letter.
    static const QString cQuality = QStringLiteral("(?:maj|min|dim|aug|sus|add|alt|m|M|\u00F8)?(?!\\p{L})");
    // A note name starting a word (a capital letter, or a fixed-do syllable in any case), one or
    // two signs of one kind, and after them nothing of the word but a chord symbol or a number.
    static const QRegularExpression cNoteSign(
        QStringLiteral("(?<!\\p{L})([A-G]|(?i:do|re|mi|fa|sol|la|si))(bb?|##?)(?=") + cQuality + u')');
    // One or two signs starting a word before a degree number or a Roman numeral (its chord's
    // quality right after it, as a progression's steps are written: "bVIIdim", "bIIIsus4"), or
    // standing alone in brackets.
    static const QRegularExpression cSymbolSign(
        QStringLiteral("(?<![A-Za-z])(bb?|##?)(?=(\\d+)|(?:I{1,3}|IV|VI{0,2})") + cQuality + QStringLiteral("|(\\)))"));
    std::vector<tNameFound> names;
    for (auto it = cNoteSign.globalMatch(result); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      const qsizetype after = match.capturedEnd(2);
      const bool attached = after < result.size() && result[after].isLetterOrNumber();
      // A name and flat that spell a word are a name only with a chord symbol or number attached.
      const bool word = match.captured(2).startsWith(u'b') && !attached && IsCommonWord(match.capturedView());
      names.push_back({match.capturedStart(), match.capturedStart(2), after, match.capturedLength(1) > 1, !word});
    }
    FixedDoWordsNamedBeside(result, flatMark, names);
    QString out;
    qsizetype at = 0;
    for (const tNameFound& name : names) {
      if (!name.Note)
        continue;
      out += QStringView(result).mid(at, name.SignStart - at);
      out += signs(QStringView(result).mid(name.SignStart, name.SignEnd - name.SignStart));
      at = name.SignEnd;
    }
    out += QStringView(result).mid(at);
    result.clear();
    at = 0;
    tDegreeReader degrees(out, flatMark);
    for (auto it = cSymbolSign.globalMatch(out); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      const qsizetype start = match.capturedStart();
      const bool sharp = match.captured(1).startsWith(u'#');
      const bool beforeNumber = match.capturedLength(2) > 0;
      if (match.capturedLength(3) > 0) {
        // Alone in brackets: "(#)" always; "(b)" only after an interval or chord ("Minor 3rd (b)"),
        // so that lettered lists ("Part (b)", "b) second answer", "Step 2b)") stay.
        if (start == 0 || out[start - 1] != u'(')
          continue;
        if (!sharp && !degrees.DegreeAfterSpace(start - 1, start - 1))
          continue;
      } else if (sharp && beforeNumber && !degrees.RaisedDegree(start, match.capturedEnd(2))) {
        // "#" is also the number sign.
        continue;
      }
      result += QStringView(out).mid(at, start - at);
      result += signs(match.capturedView(1));
      at = match.capturedEnd(1);
    }
    result += QStringView(out).mid(at);
  }
  result.replace(flatMark, aFlat.toString());
  return result;
}
