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
#include <stdexcept>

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
// own private-use character is never taken for a flat.
QChar FreeFlatMark(const QString& aText)
{
  for (char16_t c = 0xE000; c < 0xF8FF; ++c)
    if (!aText.contains(QChar(c)))
      return QChar(c);
  return QChar(0xF8FF);
}

// A note name and a flat that also spell a common word: a name only with a chord symbol or an
// octave number attached ("Lab 2" and "Fab" stay, "Lab7" is a note), or, for the fixed-do ones,
// among other fixed-do names (FixedDoWordsNamedBeside).
bool IsCommonWord(QStringView aNameAndSign)
{
  static const char* const cWords[] = {"ebb", "dob", "reb", "fab", "lab"};
  for (const char* word : cWords)
    if (aNameAndSign.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// The words after which a "#" before a number is a raised degree rather than the number sign:
// chord qualities, scale and chord names, and the church modes' stems, in the spellings of the
// languages the program is written in.
bool IsQualityOrModeWord(QStringView aWord)
{
  static const char* const cWords[] = {"major", "minor", "altered", "dominant", "augmented", "diminished",
                                       "harmonic", "melodic", "dur", "moll", "majeur", "mineur", "mayor",
                                       "menor", "maggiore", "minore", "alterado", "altéré", "alteriert"};
  for (const char* word : cWords)
    if (aWord.compare(QString::fromUtf8(word), Qt::CaseInsensitive) == 0)
      return true;
  static const char* const cModeStems[] = {"ioni",    "dori",  "phryg", "frig", "lydi",  "lidi", "mixolyd",
                                           "mixolid", "aeoli", "eoli",  "äoli", "locri", "lokri"};
  for (const char* stem : cModeStems)
    if (aWord.startsWith(QString::fromUtf8(stem), Qt::CaseInsensitive))
      return true;
  return false;
}

// What stands between the names of a list: "Reb, Mib", "Reb - Mib", "Reb/Mib".
bool IsListSeparator(QChar aChar)
{
  return aChar.isSpace() || aChar == u',' || aChar == u';' || aChar == u'/' || aChar == u'-' || aChar == u'&' ||
         aChar == QChar(0x2013) || aChar == QChar(0x2014);
}

// The word "and" or "or" in the languages the program is written in ("Lab et Mib").
bool IsConjunction(QStringView aWord)
{
  static const char* const cWords[] = {"and", "or", "et", "ou", "und", "oder", "y", "o", "e"};
  for (const char* word : cWords)
    if (aWord.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// Whether the names that end at aFrom and begin at aTo stand next to each other in one list:
// between them only the rest of the first one's word ("Lab7"), separators and at most one
// conjunction.
bool NextInOneList(QStringView aText, qsizetype aFrom, qsizetype aTo)
{
  qsizetype at = aFrom;
  while (at < aTo && !IsListSeparator(aText[at]))
    ++at;
  bool conjunction = false;
  while (at < aTo) {
    if (IsListSeparator(aText[at])) {
      ++at;
      continue;
    }
    const qsizetype begin = at;
    while (at < aTo && !IsListSeparator(aText[at]))
      ++at;
    if (conjunction || !IsConjunction(aText.mid(begin, at - begin)))
      return false;
    conjunction = true;
  }
  return true;
}

// The word that begins after aFrom, past the rest of the word aFrom is in and the separators.
QStringView WordAfter(QStringView aText, qsizetype aFrom)
{
  qsizetype at = aFrom;
  while (at < aText.size() && !IsListSeparator(aText[at]))
    ++at;
  while (at < aText.size() && IsListSeparator(aText[at]))
    ++at;
  qsizetype end = at;
  while (end < aText.size() && aText[end].isLetter())
    ++end;
  return aText.mid(at, end - at);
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

// The fixed-do names that spell a common word ("Lab", "Reb") are notes where they stand among
// fixed-do names that are notes: in one list with one ("Reb, Mib, Solb", "Lab et Mib majeur",
// also along a list of such words, "Reb - Lab - Sib"), or, in a text that names a fixed-do note,
// before a key's quality ("Mib majeur, Lab mineur"). One such name elsewhere in the text makes no
// word a note ("Fab work, Sib").
void FixedDoWordsNamedBeside(QStringView aText, std::vector<tNameFound>& aNames)
{
  const bool fixedDoNamed =
      std::any_of(aNames.begin(), aNames.end(), [](const tNameFound& aName) { return aName.FixedDo && aName.Note; });
  if (!fixedDoNamed)
    return;
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < aNames.size(); ++i) {
      tNameFound& name = aNames[i];
      if (name.Note || !name.FixedDo)
        continue;
      const bool afterNote = i > 0 && aNames[i - 1].FixedDo && aNames[i - 1].Note &&
                             NextInOneList(aText, aNames[i - 1].SignEnd, name.Start);
      const bool beforeNote = i + 1 < aNames.size() && aNames[i + 1].FixedDo && aNames[i + 1].Note &&
                              NextInOneList(aText, name.SignEnd, aNames[i + 1].Start);
      const QStringView next = WordAfter(aText, name.SignEnd);
      if (afterNote || beforeNote || (!next.isEmpty() && IsQualityOrModeWord(next))) {
        name.Note = true;
        changed = true;
      }
    }
  }
}

// A chord symbol with an extension ("C7", "m7", "maj9", "B♭m7", "ø7", "♭9", "#11"), or an ordinal
// ("7th", "3rd"). A bare number ("Op. 9 #2"), "A1" or "3b" is none of them. aFlat is the working flat mark.
bool IsChordSymbolOrOrdinal(QStringView aWord, QChar aFlat)
{
  QString word = aWord.toString();
  word.replace(aFlat, u'b');
  word.replace(QChar(0x266F), u'#');
  static const QRegularExpression cChord(QStringLiteral(
      "^(?:[A-G](?:bb?|##?)?(?:maj|min|dim|aug|sus|add|alt|m|M|\u00F8|\u00B0|\\+)?|"
      "(?:maj|min|dim|aug|sus|add|alt|m|M|\u00F8|\u00B0|\\+)|bb?|##?)"
      "(?:2|4|5|6|7|9|11|13)(?:\\([^()]*\\))?$"));
  static const QRegularExpression cOrdinal(QStringLiteral("^\\d+(?:st|nd|rd|th)$"));
  return cChord.match(word).hasMatch() || cOrdinal.match(word).hasMatch();
}

bool IsFlat(QChar aChar, QChar aFlat)
{
  return aChar == u'b' || aChar == aFlat || aChar == QChar(0x266D);
}

// The word that ends right before aEnd (spaces, commas and semicolons before aEnd skipped), and
// where it begins.
QStringView WordBefore(QStringView aText, qsizetype aEnd, qsizetype& aBegin)
{
  qsizetype end = aEnd;
  while (end > 0 && aText[end - 1].isSpace())
    --end;
  while (end > 0 && (aText[end - 1] == u',' || aText[end - 1] == u';'))
    --end;
  aBegin = end;
  while (aBegin > 0 && !aText[aBegin - 1].isSpace())
    --aBegin;
  return aText.mid(aBegin, end - aBegin);
}

bool IsRaisedDegree(QStringView aText, qsizetype aSignAt, qsizetype aNumberEnd, QChar aFlat);

// Whether the word from aBegin to aEnd is a degree the reader sees with its sign, in a list
// before another one ("b9, #11", "(b9, #11)", "#9,#11"): one or two flats, the sharp sign, or a
// "#" that is read as a raised degree (and not as the number sign: "Op. 10 #2, #5"), then a number.
// Empty when the word is no sign and number.
std::optional<bool> IsDegreeInList(QStringView aText, qsizetype aBegin, qsizetype aEnd, QChar aFlat)
{
  qsizetype at = aBegin;
  if (at < aEnd && aText[at] == u'(')
    ++at;
  const qsizetype signAt = at;
  if (at < aEnd && (IsFlat(aText[at], aFlat) || aText[at] == u'#' || aText[at] == QChar(0x266F)))
    ++at;
  if (at < aEnd && at > signAt && aText[at] == aText[signAt])
    ++at;
  const qsizetype numberAt = at;
  while (at < aEnd && aText[at].isDigit())
    ++at;
  if (numberAt == signAt || at == numberAt || (at < aEnd && aText[at] != u')'))
    return std::nullopt;
  if (aText[signAt] == u'#')
    return IsRaisedDegree(aText, signAt, at, aFlat);
  return true;
}

// Whether a "#" that stands alone (after a space, or at the start) before a number is a raised
// degree: after a chord symbol or ordinal, a closing bracket, a chord quality or a mode's name
// ("7th #5", "C7 #9", "Locrian #6", "Harmonic minor #4"), after a degree in a list ("b9, #11";
// not after a number sign, "Op. 10 #2, #5"), or paired with a flat degree by a slash or comma
// ("#4/b5"; "Ex #3,b" has none).
bool IsDegreeAfterSpace(QStringView aText, qsizetype aSignAt, qsizetype aNumberEnd, QChar aFlat)
{
  if (aNumberEnd + 1 < aText.size() && (aText[aNumberEnd] == u'/' || aText[aNumberEnd] == u',')) {
    qsizetype at = aNumberEnd + 1;
    if (IsFlat(aText[at], aFlat)) {
      ++at;
      if (at < aText.size() && IsFlat(aText[at], aFlat))
        ++at;
      if (at < aText.size() && aText[at].isDigit())
        return true;
    }
  }
  qsizetype begin = 0;
  const QStringView word = WordBefore(aText, aSignAt, begin);
  if (word.isEmpty())
    return false;
  if (word.endsWith(u')'))
    return true;
  if (const std::optional<bool> degree = IsDegreeInList(aText, begin, begin + word.size(), aFlat))
    return *degree;
  return IsChordSymbolOrOrdinal(word, aFlat) || IsQualityOrModeWord(word);
}

// Whether a "#" right after another character, before a number, is a raised degree: attached to
// a chord symbol ("C7#9", "7##9"), in a chord's brackets ("7(#9)", "C7 (#9)") or after a degree
// in a list ("b9,#11"). After a full stop, a hyphen or a bracket that opens after a word that is
// no chord it is the number sign ("No.#3", "Step-#2", "Intervals (#2)").
bool IsDegreeAttached(QStringView aText, qsizetype aSignAt, qsizetype aNumberEnd, QChar aFlat)
{
  const QChar before = aText[aSignAt - 1];
  if (before.isLetterOrNumber() || before == aFlat || before == QChar(0x266F) || before == QChar(0x266D))
    return true;
  if (before == u'(') {
    if (aSignAt < 2)
      return false;
    if (aText[aSignAt - 2].isLetterOrNumber())
      return true;
    // A bracket after a space holds what the word before it has: "C7 (#9)", "7th (#9)".
    return aText[aSignAt - 2].isSpace() && IsDegreeAfterSpace(aText, aSignAt - 1, aNumberEnd, aFlat);
  }
  if (before == u',' || before == u'/') {
    qsizetype begin = aSignAt - 1;
    while (begin > 0 && !aText[begin - 1].isSpace() && aText[begin - 1] != u'(' && aText[begin - 1] != u',' &&
           aText[begin - 1] != u'/')
      --begin;
    return IsDegreeInList(aText, begin, aSignAt - 1, aFlat).value_or(false);
  }
  return false;
}

// Whether a written "#" (one or two) at aSignAt before a number that ends at aNumberEnd is a
// raised degree rather than the number sign.
bool IsRaisedDegree(QStringView aText, qsizetype aSignAt, qsizetype aNumberEnd, QChar aFlat)
{
  const bool alone = aSignAt == 0 || aText[aSignAt - 1].isSpace();
  return alone ? IsDegreeAfterSpace(aText, aSignAt, aNumberEnd, aFlat)
               : IsDegreeAttached(aText, aSignAt, aNumberEnd, aFlat);
}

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
    FixedDoWordsNamedBeside(result, names);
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
        if (!sharp && !IsDegreeAfterSpace(out, start - 1, start - 1, flatMark))
          continue;
      } else if (sharp && beforeNumber && !IsRaisedDegree(out, start, match.capturedEnd(2), flatMark)) {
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
