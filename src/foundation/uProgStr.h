#pragma once
// The UI string table: every text the user sees is line n of one program-wide table
// (gProgStr), filled from a language file "<language name>.lan" in the program's Language
// folder. Loading a language replaces the whole table, gives the dialogs' standard captions and
// buttons the language's wording, fixes a few lines that have no translation yet, and calls
// every registered listener so that it re-reads its texts.
//
// Language file: UTF-8 (a byte-order mark is skipped), one entry a line (CR LF, LF or CR), each
// entry the line number, "=" and the text taken as it stands. Lines whose number does not parse
// (comments beginning with ";" among them) are ignored, and so is an entry whose first ";"
// stands at character index 5 or later.
//
// The unit also holds the language table (tLanguagesBase) and the program's outside addresses
// (tContactInfo, gContactInfo).

#include "foundation/uBasicDef.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

// Lines 0 .. cProgStrMaxLine.
inline constexpr int cProgStrMaxLine = 7100;
inline constexpr int cProgStrLineCount = cProgStrMaxLine + 1;
// A language file holds one line per string (a few hundred bytes at most each); a larger file
// is refused before it is read.
inline constexpr int64_t cLanguageFileMaxBytes = 8 * 1024 * 1024;

// ---------------------------------------------------------------------------------------------
// Language table: ISO language codes, countries and language names (the language name is also
// the language file's name without ".lan").

class tLanguagesBase
{
public:
  struct tLanguageRow
  {
    const char* IsoCode;
    const char* Country;
    const char* LanguageName;
  };
  static constexpr int cLanguageCount = 31;
  static const std::array<tLanguageRow, cLanguageCount> cLanguageTable;

  // The language name of the first row whose ISO code equals aISOLangCode without regard to
  // case; empty when none.
  static QString LangCodeToLangName(const QString& aISOLangCode);
  // The ISO code of the first row whose language name equals aLangName exactly; empty when none.
  static QString LangNameToLangCode(const QString& aLangName);
};

// ---------------------------------------------------------------------------------------------
// The string table

class tProgStr
{
public:
  tProgStr() { Init(); }
  tProgStr(const tProgStr&) = delete;
  tProgStr& operator=(const tProgStr&) = delete;

  // Back to the state without a language: no listeners, every line empty except 5005 "Error"
  // and 5010 "File not found".
  void Init();

  // Loads aLangFolder + aLangName + ".lan" (aLangFolder ends with "/"). True on success; never
  // throws. A missing file is shown as an alert and leaves the table as it was. With
  // aSetSystemText the dialogs' standard captions and buttons take the language's texts.
  [[nodiscard]] bool LoadLanguage(const QString& aLangFolder, const QString& aLangName, bool aSetSystemText);

  // Registers a listener, called (with a null sender) after every successful load in
  // registration order; when a language is loaded already, it is called once at once, before it
  // is registered. aCaller names the listener in reports. A listener is an object and one of
  // its methods; RemoveNotify removes every registration of that pair.
  template <class T>
  void AddNotifyMeOnLoad(T* aObject, void (T::*aMethod)(tSender aSender), const QString& aCaller)
  {
    AddListener(MakeListener(aObject, aMethod), aCaller);
  }
  template <class T>
  void RemoveNotify(T* aObject, void (T::*aMethod)(tSender aSender))
  {
    RemoveListener(MakeListener(aObject, aMethod));
  }
  // The same for a closure that belongs to aOwner (removed by its owner).
  void AddNotifyMeOnLoad(const void* aOwner, tNotifyEvent aNotify, const QString& aCaller);
  void RemoveNotify(const void* aOwner);
  int NotifyEventCount() const { return static_cast<int>(fNotifyEventList.size()); }

  // Line aIndex; empty for a line the language does not set and for a number outside 0..7100.
  const QString& Lines(int aIndex) const;
  const QString& operator[](int aIndex) const { return Lines(aIndex); }
  // Sets one line (numbers outside 0..7100 are ignored).
  void SetLines(int aIndex, const QString& aText);

  // The loaded language's name (the file name without ".lan", such as "Deutsch"); empty until a
  // language has been loaded.
  const QString& Language() const { return fLanguage; }
  // True from the first successful load on.
  bool LanguageIsLoaded() const { return fLanguageIsLoaded; }
  // The ISO code of the loaded language (LangNameToLangCode of Language()).
  QString LanguageCode() const;

  // Accessors for families of lines.
  // Semitones 0..36: line 3100 + 2 * aSemiTone up to 24, line 3124 + aSemiTone above. With
  // aPlainText "{b}" (any case) becomes "b"; with aInsideSentence a German text is lower-cased.
  QString IntervalName(int aSemiTone, bool aPlainText, bool aInsideSentence) const;
  // A signed interval count: line 1930 for 0, "Error" beyond 9, else line (|n| + 3171) put into
  // line 3194 (upwards) or 3196 (downwards).
  QString DeltaInterval(int aDeltaInterval) const;
  QString ExerciseGroupTitle(tExerciseGroup aExerciseGroup) const;
  QString ExerciseTitle(tExerciseID aExerciseID) const;
  // Line 5220 + aIndex without one trailing "."; empty for 0.
  QString LineWithoutPeriod(uint8_t aIndex) const;
  // Line 1, or ":" when it is empty, followed by aTrailingSpaces spaces.
  QString GetColon(int aTrailingSpaces) const;
  // Lines 1510..1515 for inversions 0..5; "ERROR" otherwise.
  QString GetInversionName(int aInversion) const;
  // Lines 531..534 for octaves 0..3; "Error" otherwise.
  QString OctaveNames(int aOctave) const;
  // Line 3200 + aInterval for 0..12; "Error" otherwise.
  QString TemplateMelodies(int aInterval) const;
  // Line 5184 for 0, 5185 for 1, else line 5186 with the count.
  QString GetReplayQuestionLimit(int aNumber) const;
  // The rating of a score: line 255 below the pass threshold, else by the rounded score line 254
  // (below 70), 253 (70s), 252 (80s), 251 (90s) or 250 (100).
  QString GetScoreString(float aPercentScore, float aPassThreshold) const;
  // The letter of a pitch class 0..11 (built-in English name when the line is empty; a space for
  // the black keys). Outside 0..11: an assertion failure.
  QString ToneNames(int aSemiTone) const;
  // The name of a scale step of 0..4 semitones. Outside 0..4: an assertion failure.
  QString ScaleStepNames(int aSemiTone) const;
  // The first non-empty line of the list; empty when there is none.
  QString WithFallBack(const std::vector<int>& aIndexList) const;
  // Line aIndex, with line aIndexToInsert put in for its "%s" when it has one.
  QString WithInsert(int aIndex, int aIndexToInsert) const;
  QString LineWithoutAmp(int aIndex) const;
  QString LineWithoutColon(int aIndex) const;
  // Replaces each "<link>" address "</link>" (or "<link>" address "[" text "]" "</link>") by an
  // HTML anchor; the address always gets the scheme "https://". With aAutoAddKVAnchorText a bare
  // address on the program's web host gets a descriptive text (book, chapter, forum, songs).
  QString ConvertLinksToHTML(const QString& aTextWithLink, bool aAutoAddKVAnchorText) const;

  // Every "&" doubled, so a text shows literally in a caption.
  static QString EscapeAmp(const QString& aText);
  // Every "&" removed.
  static QString RemoveAmp(const QString& aText);
  // Every ":" removed and blanks trimmed at both ends.
  static QString RemoveColon(const QString& aText);
  // Every blank removed.
  static QString RemoveSpaces(const QString& aText);

  // The text a standard dialog caption or button (the English "Information", "Error", "Confirm",
  // "Warning", "Yes", "No", "Cancel", "Close", "OK", "Help") shows in the loaded language;
  // aEnglishText itself when the language gives none.
  static QString SystemText(const QString& aEnglishText);

private:
  struct tListener
  {
    const void* fObject = nullptr;
    std::array<unsigned char, 16> fMethod{};  // the bytes of the method pointer; zero for a closure
    tNotifyEvent fNotify;

    bool SameAs(const tListener& aOther) const { return fObject == aOther.fObject && fMethod == aOther.fMethod; }
  };

  template <class T>
  static tListener MakeListener(T* aObject, void (T::*aMethod)(tSender))
  {
    static_assert(sizeof(aMethod) <= sizeof(tListener::fMethod));
    tListener listener;
    listener.fObject = aObject;
    std::memcpy(listener.fMethod.data(), &aMethod, sizeof(aMethod));
    listener.fNotify = [aObject, aMethod](tSender aSender) { (aObject->*aMethod)(aSender); };
    return listener;
  }
  void AddListener(tListener aListener, const QString& aCaller);
  void RemoveListener(const tListener& aListener);
  void ClearLines();
  void SetSystemTexts();
  void AddTempLines();
  void DoNotifyHasLoaded();

  std::array<QString, cProgStrLineCount> fLines;
  QString fLanguage;
  bool fLanguageIsLoaded = false;
  std::vector<tListener> fNotifyEventList;
  QStringList fNotifyEventListCaller;
};

// The program-wide string table.
extern tProgStr gProgStr;

// The decimal text of an integer with "+" before positive values (3 gives "+3", 0 gives "0").
QString IntToStrSigned(int aValue);

// A text as the user reads it: a written accidental becomes its sign, "♭" or "♯" (a double one as
// two signs), where the word is unmistakably a note, key or chord name; everything else, titles
// that people write included, is shown as written. Signs are put in for:
// - the markup "{b}" (any case) and "{#}";
// - a "b", "bb", "#" or "##" after a note name that begins a word: a capital A to G ("Bb Minor",
//   "Ebm7", "C#5", "F##") or a fixed-do syllable in any case ("Sib", "mib", "Fa#"), when the rest
//   of the word is nothing or a chord symbol or number ("m", "maj", "min", "dim", "aug", "sus",
//   "add", "alt", then no letter). Where name and flat spell a common word (Ebb, Dob, Reb, Fab,
//   Lab) it is a note only with a chord symbol or number attached ("Lab7"; "Lab 2" stays) or, a
//   fixed-do one, in a list of fixed-do names ("Reb, Mib, Solb", "Sib, Do, Lab", "Sol# (Lab)",
//   "de Sib à Lab") or before a key's quality ("Mib majeur, Lab mineur"), and never with a word
//   of the sentence right next to it ("Fab work, Sib" and "Welcome to the Lab - Sib" keep theirs);
// - one or two signs that begin a word before a degree number or a Roman numeral (alone or with
//   a chord quality after it), or alone in brackets ("m7(b5)", "7#9", "Altered bb7", "bVII 7",
//   "bVIIdim", "(b)"). A "#" that stands alone before a number is the number sign ("Exercise #3",
//   "Op. 10 #2, #5") unless the word before it is a chord symbol or ordinal ("7th #5", also
//   before a bracket: "C7 (#9)"), a raised or lowered degree ("b9, #11"), ends in a bracket, or
//   is a chord quality, scale word or church mode ("Altered #9", "Locrian #6").
// Names are stored, compared and written to files in their plain form; this is for showing them
// only. aFlat is how a flat is written: the staff asks for the markup "{b}" and draws the music
// font's flat there.
QString AccidentalSignsForDisplay(const QString& aText, QStringView aFlat = u"\u266D");
// The same routine under its earlier name: it turns sharps into signs as well.
inline QString FlatSignsForDisplay(const QString& aText)
{
  return AccidentalSignsForDisplay(aText);
}

// ---------------------------------------------------------------------------------------------
// The program's outside addresses: feedback mail, help and support pages, the online theory
// book, the online service's web front and its request interface.

class tContactInfo
{
public:
  // Host names and addresses (fixed configuration).
  static constexpr const char* cWebHost = "www.korvane.example";
  static constexpr const char* cCloudHost = "cloud.korvane.example";
  static constexpr const char* cCloudHostRegional = "cloud-cn.korvane.example";
  static constexpr const char* cCloudHostBeta = "cloud-beta.korvane.example";
  static constexpr const char* cPartnerHostRegional = "partner-cn.korvane.example";
  static constexpr const char* cFeedbackMail = "feedback@korvane.example";
  static constexpr const char* cFeedbackMailRegional = "feedback-cn@korvane.example";

  tContactInfo() { Init(); }

  // All flags False, interface version "1.2".
  void Init();

  // The address of a link id: 0 feedback e-mail, 7 support page, 8 the online service's web
  // front, 9 its information page, 10 its password reset, 12 to 15 pages of the online theory
  // book. Any other id gives the web host's home page after an internal warning.
  QString GetURL(uint8_t aUrlID) const;
  // "https://" and the online service's host (the regional one inside the regional network).
  QString UrlCloudServerFront() const;
  // The base address of the online service's requests: the regional, beta or standard host,
  // "/api/" and the interface version.
  QString UrlKorvaneCloudApi() const;

  // The online service is reached through its regional servers; every web address is forced to
  // "https://".
  bool fInsideFirewallChina = false;
  // Web pages come from the regional partner's site where it has them.
  bool fForceCJMarketingLinks = false;
  // The beta server's request interface is used.
  bool fUseBetaCloudApi = false;
  QString fKorvaneCloudUrlVersion;
};

// The program-wide contact information.
extern tContactInfo gContactInfo;

// The General MIDI percussion key names: keys 27 ("High Q") to 87 ("Open Surdo"); every other
// key of 0..127 has an empty name, and a key outside 0..127 too.
inline constexpr int cGMPercussionNameCount = 128;
QString GMPercussionName(int aKey);
