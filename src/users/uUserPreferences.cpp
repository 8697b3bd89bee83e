/*
 * Holds one user's preferences and turns each group into, and back from, the single text the user
 * XML stores. GetXMLpref joins numbers and names with ';' or ','. SetXMLpref reads them back,
 * mostly through SplitDelimitedText, and falls back to defaults or keeps held values on bad input.
 * Assign and IsSettingsChanged pass staff zoom, tablet order and auto-evaluate through those same
 * texts. Staff zooms are sparse: a missing or zero entry means the default.
 */
#include "users/uUserPreferences.h"

#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"

namespace {

// Indexed by option, so the order must follow tUserSettingBoolean. xpBooleans writes these names
// and matches them exactly on reading, so renaming one makes stored files lose that option.
const tEnumArray<tUserSettingBoolean, QString> cBooleanNames{
    QStringLiteral("usbMultiChoiceEvaluate"), QStringLiteral("usbStaffJazzStyle"),
    QStringLiteral("usbAutoBeginRecord"),     QStringLiteral("usbAutoShowStaff"),
    QStringLiteral("usbUseSysLanguage"),      QStringLiteral("usbResumeTrainingMode"),
    QStringLiteral("usbCtrlClapIsAudible")};

const tEnumArray<tStaffZoomIndex, int32_t> cDefaultStaffZoom{90, 130, 110, 90, 120, 120, 100};

// A decimal integer with an optional sign and nothing else; aDefault otherwise.
int32_t StrToIntDef(const QString& aText, int32_t aDefault)
{
  bool ok = false;
  const int32_t value = aText.trimmed().toInt(&ok, 10);
  return ok ? value : aDefault;
}

QString JoinInts(const std::vector<int32_t>& aValues)
{
  QStringList parts;
  for (int32_t v : aValues)
    parts << QString::number(v);
  return parts.join(QLatin1Char(';'));
}

}  // namespace

QString UserSettingBooleanName(tUserSettingBoolean aOption)
{
  return cBooleanNames[aOption];
}

// Walks the text once with p as a cursor: it skips blanks, reads one quoted or bare item, skips
// blanks, then consumes one delimiter and the blanks after it. With ';', the text x; "a""b" ;
// gives x, a"b and an empty item.
QStringList SplitDelimitedText(const QString& aText, QChar aDelimiter)
{
  QStringList result;
  const QChar quote = QLatin1Char('"');
  int end = aText.indexOf(QChar(0));
  if (end < 0)
    end = int(aText.size());
  auto isBlank = [&](int i) { return i < end && aText[i].unicode() <= 0x20; };
  int p = 0;
  while (isBlank(p))
    ++p;
  while (p < end) {
    QString item;
    if (aText[p] == quote) {
      ++p;
      while (p < end) {
        if (aText[p] == quote) {
          if (p + 1 < end && aText[p + 1] == quote) {
            item += quote;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += aText[p++];
      }
    } else {
      const int start = p;
      // A bare item stops at the first blank or delimiter, so an item that starts at a delimiter
      // is empty; this is how a;;b yields a, an empty item and b.
      while (p < end && aText[p].unicode() > 0x20 && aText[p] != aDelimiter)
        ++p;
      item = aText.mid(start, p - start);
    }
    result << item;
    while (isBlank(p))
      ++p;
    if (p < end && aText[p] == aDelimiter) {
      // The empty item is added only when the delimiter is the very last character. The text a;
      // followed by a space gives just a, because the trailing blank is skipped and the loop ends.
      if (p + 1 == end)
        result << QString();
      do
        ++p;
      while (isBlank(p));
    }
  }
  return result;
}

tUserPreferences::tUserPreferences()
{
  ResetToDefault();
}

int32_t tUserPreferences::DefaultStaffZoom(tStaffZoomIndex aStaffIndex)
{
  return cDefaultStaffZoom[aStaffIndex];
}

// Language, result column widths, the extra tablet-order entries and the change handler are left
// as they are.
void tUserPreferences::ResetToDefault()
{
  using enum tUserSettingBoolean;
  fUserSettingBooleanSet = {usbMultiChoiceEvaluate, usbAutoShowStaff, usbUseSysLanguage};
  fUserSettingInteger[tUserSettingInteger::usiAutoNewQuestionThreshold] = 90;
  for (auto& mode : fAutoEvaluate)
    mode = tAutoAnswerFileV6::aaDisabled;
  fAutoEvaluate[tExerciseID::excIntvalSing] = tAutoAnswerFileV6::aaToneCount;
  fAudibleInput = tExerciseSet::FromBits(cDefaultAudibleInputBits);
  // Only entries already present are reset. The empty vector after construction stays empty and
  // GetStaffZoom supplies the defaults; entries past the enum count become 0.
  for (size_t i = 0; i < fStaffZoom.size(); ++i)
    fStaffZoom[i] =
        i < size_t(EnumCount<tStaffZoomIndex>()) ? cDefaultStaffZoom[EnumFromOrd<tStaffZoomIndex>(int(i))] : 0;
  for (int i = 0; i < cTabletOrderCount; ++i)
    fTabletGUIorder[size_t(i)].SetDefault(EnumFromOrd<tExerciseID>(i + 1));
}

void tUserPreferences::Assign(const tUserPreferences& aUserPreferences)
{
  // These three groups travel through their XML text, so the copy gets the same parsing and
  // ValidityCheck as a loaded file. The integer options and result column widths are not copied.
  for (tXMLpreference pref :
       {tXMLpreference::xpStaffZoom, tXMLpreference::xpTabletGUIOrder, tXMLpreference::xpAutoEvaluate})
    SetXMLpref(pref, aUserPreferences.GetXMLpref(pref));
  fAudibleInput = aUserPreferences.fAudibleInput;
  // The language goes through SetLanguage for its change event; the boolean set is copied after it,
  // so that a copy keeps the source's system-language option instead of deriving it anew (a user
  // who chose the system's own language by name, or whose language is not yet set, would otherwise
  // differ from the copy).
  SetLanguage(aUserPreferences.fLanguage);
  fUserSettingBooleanSet = aUserPreferences.fUserSettingBooleanSet;
}

bool tUserPreferences::IsSettingsChanged(const tUserPreferences& aUserPreferences) const
{
  // Compares the same groups Assign copies and stops at the first difference. Staff zoom is
  // compared as text, so {90} and {90, 0} differ, although every staff reads the same from both.
  if (fUserSettingBooleanSet != aUserPreferences.fUserSettingBooleanSet)
    return true;
  for (tXMLpreference pref :
       {tXMLpreference::xpStaffZoom, tXMLpreference::xpTabletGUIOrder, tXMLpreference::xpAutoEvaluate})
    if (GetXMLpref(pref) != aUserPreferences.GetXMLpref(pref))
      return true;
  return fAudibleInput != aUserPreferences.fAudibleInput || fLanguage != aUserPreferences.fLanguage;
}

bool tUserPreferences::GetOption(tUserSettingBoolean aOption) const
{
  return EnumInRange<tUserSettingBoolean>(Ord(aOption)) && fUserSettingBooleanSet.Contains(aOption);
}

void tUserPreferences::SetOption(tUserSettingBoolean aOption, bool aValue)
{
  if (EnumInRange<tUserSettingBoolean>(Ord(aOption)))
    fUserSettingBooleanSet.Set(aOption, aValue);
}

int32_t tUserPreferences::GetOptionInt(tUserSettingInteger aUserSettingInteger) const
{
  return fUserSettingInteger[aUserSettingInteger];
}

void tUserPreferences::SetOptionInt(tUserSettingInteger aUserSettingInteger, int32_t aValue)
{
  fUserSettingInteger[aUserSettingInteger] = aValue;
}

namespace {
tExerciseID AutoEvaluateSlot(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  // Only melody dictation and interval singing keep their own slot; every other id, excNone
  // included, shares the excChordId slot.
  return aExerciseID == excMelodyDict || aExerciseID == excIntvalSing ? aExerciseID : excChordId;
}
}  // namespace

tAutoAnswerFileV6 tUserPreferences::GetAutoEvaluate(tExerciseID aExerciseID) const
{
  return fAutoEvaluate[AutoEvaluateSlot(aExerciseID)];
}

void tUserPreferences::SetAutoEvaluate(tExerciseID aExerciseID, tAutoAnswerFileV6 aValue)
{
  fAutoEvaluate[AutoEvaluateSlot(aExerciseID)] = aValue;
}

bool tUserPreferences::GetControlledSettingBool(tControlledSetting aControlledSetting, tExerciseID aExerciseID,
                                                bool& aChecked) const
{
  // False means this setting is not handled here, and aChecked is left untouched. For
  // lsPlayToneOnClick, an out-of-range exercise reads unchecked but the call still returns true.
  if (aControlledSetting != tControlledSetting::lsPlayToneOnClick)
    return false;
  aChecked = EnumInRange<tExerciseID>(Ord(aExerciseID)) && fAudibleInput.Contains(aExerciseID);
  return true;
}

bool tUserPreferences::SetControlledSettingBool(tControlledSetting aControlledSetting, tExerciseID aExerciseID,
                                                bool aChecked)
{
  if (aControlledSetting != tControlledSetting::lsPlayToneOnClick)
    return false;
  if (EnumInRange<tExerciseID>(Ord(aExerciseID)))
    fAudibleInput.Set(aExerciseID, aChecked);
  return true;
}

int32_t tUserPreferences::GetStaffZoom(tStaffZoomIndex aStaffIndex) const
{
  const size_t i = size_t(Ord(aStaffIndex));
  // A missing or zero entry falls back to the default: with fStaffZoom {100}, zixOneSingleLine
  // (index 1) reads 130. An index outside the enum reads 0.
  if (i < fStaffZoom.size() && fStaffZoom[i] != 0)
    return fStaffZoom[i];
  return EnumInRange<tStaffZoomIndex>(int(i)) ? cDefaultStaffZoom[aStaffIndex] : 0;
}

void tUserPreferences::SetStaffZoom(tStaffZoomIndex aStaffIndex, int32_t aValue)
{
  if (!EnumInRange<tStaffZoomIndex>(Ord(aStaffIndex)))
    return;
  const size_t i = size_t(Ord(aStaffIndex));
  // Pads with defaults up to the index: on an empty vector, setting zixTwoSingleLine to 150 gives
  // {90, 130, 150}.
  while (fStaffZoom.size() <= i)
    fStaffZoom.push_back(cDefaultStaffZoom[EnumFromOrd<tStaffZoomIndex>(int(fStaffZoom.size()))]);
  fStaffZoom[i] = aValue;
}

tGUIelementOrder* tUserPreferences::GetTabletGUIorder(tExerciseID aExerciseID)
{
  const int n = Ord(aExerciseID);
  // Ordinals 1 to 14 map to slots 0 to 13; ordinal 0 and anything past 14 give nullptr.
  if (n < 1 || n > cTabletOrderCount)
    return nullptr;
  return &fTabletGUIorder[size_t(n - 1)];
}

void tUserPreferences::SetLanguage(const QString& aValue)
{
  const QString previous = fLanguage;
  fLanguage = aValue;
  const QString chosen = tLanguages::ChooseLanguage(gPath.LanguageFolder());
  // The system-language option follows whether the new value matches, ignoring case, the language
  // tLanguages::ChooseLanguage picks from the language folder.
  fUserSettingBooleanSet.Set(tUserSettingBoolean::usbUseSysLanguage, aValue.compare(chosen, Qt::CaseInsensitive) == 0);
  // The handler runs only on a real change, ignoring case (en to EN fires nothing). It runs after
  // both fields are updated, so it sees the new state.
  if (aValue.compare(previous, Qt::CaseInsensitive) != 0 && fOnLanguageChanged)
    fOnLanguageChanged(this, aValue);
}

QString tUserPreferences::GetXMLpref(tXMLpreference aPrefID) const
{
  switch (aPrefID) {
    case tXMLpreference::xpNone: return {};
    case tXMLpreference::xpStaffZoom: return JoinInts(fStaffZoom);
    // Each of the 14 orders becomes its element names joined by ','. Orders are joined by ';', and
    // the extra stored entries are appended unchanged so they survive a round trip.
    case tXMLpreference::xpTabletGUIOrder: {
      QStringList entries;
      for (const tGUIelementOrder& order : fTabletGUIorder) {
        QStringList names;
        for (tVisibleElement e : order.AsArray())
          names << cVisibleElementNames[e];
        entries << names.join(QLatin1Char(','));
      }
      for (const QString& extra : fExtraTabletGUIorderXML)
        entries << extra;
      return entries.join(QLatin1Char(';'));
    }
    case tXMLpreference::xpBooleans: {
      QStringList names;
      for (tUserSettingBoolean b : fUserSettingBooleanSet)
        names << cBooleanNames[b];
      return names.join(QLatin1Char(','));
    }
    case tXMLpreference::xpAutoNewQuestionThreshold:
      return QString::number(fUserSettingInteger[tUserSettingInteger::usiAutoNewQuestionThreshold]);
    case tXMLpreference::xpAutoEvaluate: {
      QStringList parts;
      for (int id = 1; id <= cTabletOrderCount; ++id)
        parts << QString::number(Ord(fAutoEvaluate[EnumFromOrd<tExerciseID>(id)]));
      return parts.join(QLatin1Char(';'));
    }
    case tXMLpreference::xpAudibleInput: {
      QString text;
      for (int id = 0; id < EnumCount<tExerciseID>(); ++id)
        text += fAudibleInput.Contains(EnumFromOrd<tExerciseID>(id)) ? QLatin1Char('1') : QLatin1Char('0');
      return text;
    }
    case tXMLpreference::xpResultColumnWidths: return JoinInts(fResultColumnWidths);
    case tXMLpreference::xpLanguage: return fLanguage;
  }
  return {};
}

void tUserPreferences::SetXMLpref(tXMLpreference aPrefID, const QString& aPrefValue)
{
  switch (aPrefID) {
    case tXMLpreference::xpNone: return;
    case tXMLpreference::xpStaffZoom: {
      // Cleared first, so an empty text leaves no entries and every staff reads its default. A bad
      // or empty part becomes 0, which also reads as the default.
      fStaffZoom.clear();
      if (aPrefValue.isEmpty())
        return;
      for (const QString& part : aPrefValue.split(QLatin1Char(';')))
        fStaffZoom.push_back(StrToIntDef(part, 0));
      return;
    }
    case tXMLpreference::xpTabletGUIOrder: {
      const QStringList entries = SplitDelimitedText(aPrefValue, QLatin1Char(';'));
      // Entries beyond 14 go to fExtraTabletGUIorderXML; with 14 or fewer, the held extras stay.
      // Orders past the last entry keep their values.
      const int count = std::min(int(entries.size()), cTabletOrderCount);
      for (int n = 0; n < count; ++n) {
        const tExerciseID id = EnumFromOrd<tExerciseID>(n + 1);
        tGUIelementOrder& order = fTabletGUIorder[size_t(n)];
        const QStringList items = SplitDelimitedText(entries[n], QLatin1Char(','));
        tVisibleElement element{};
        // A single item is read with ShortStrToVisibleElement, several with StrToVisibleElement,
        // and any that fail are dropped. An empty entry yields no items and leaves the order as
        // held before ValidityCheck.
        if (items.size() == 1) {
          if (ShortStrToVisibleElement(items[0], element))
            order.SetAsArray({element});
          else
            order.SetAsArray({});
        } else if (items.size() >= 2) {
          std::vector<tVisibleElement> elements;
          for (const QString& item : items)
            if (StrToVisibleElement(item, element))
              elements.push_back(element);
          order.SetAsArray(elements);
        }
        order.ValidityCheck(id);
      }
      if (entries.size() > cTabletOrderCount)
        fExtraTabletGUIorderXML.assign(entries.begin() + cTabletOrderCount, entries.end());
      return;
    }
    case tXMLpreference::xpBooleans: {
      fUserSettingBooleanSet = {};
      for (const QString& item : SplitDelimitedText(aPrefValue, QLatin1Char(',')))
        for (int b = 0; b < EnumCount<tUserSettingBoolean>(); ++b)
          if (item == cBooleanNames[EnumFromOrd<tUserSettingBoolean>(b)])
            fUserSettingBooleanSet.Include(EnumFromOrd<tUserSettingBoolean>(b));
      return;
    }
    case tXMLpreference::xpAutoNewQuestionThreshold: {
      // Stored as a decimal integer; a text that is none keeps the value held.
      bool ok = false;
      const int32_t value = aPrefValue.toInt(&ok, 10);
      if (ok)
        fUserSettingInteger[tUserSettingInteger::usiAutoNewQuestionThreshold] = value;
      return;
    }
    case tXMLpreference::xpAutoEvaluate: {
      const QStringList parts = SplitDelimitedText(aPrefValue, QLatin1Char(';'));
      const int count = std::min(int(parts.size()), cTabletOrderCount);
      for (int n = 0; n < count; ++n) {
        // Values 0 to 2 map to that mode ordinal; anything else, a non-number included through the
        // -1 default, becomes aaDisabled. For example, 2;x;7 gives mode 2, disabled, disabled.
        const int32_t value = StrToIntDef(parts[n], -1);
        fAutoEvaluate[EnumFromOrd<tExerciseID>(n + 1)] =
            value >= 0 && value <= 2 ? EnumFromOrd<tAutoAnswerFileV6>(value) : tAutoAnswerFileV6::aaDisabled;
      }
      return;
    }
    case tXMLpreference::xpAudibleInput: {
      // Defaults come first, so a short text such as 10 changes only ordinals 0 and 1; any
      // character but '1' means off.
      fAudibleInput = tExerciseSet::FromBits(cDefaultAudibleInputBits);
      const int count = std::min(int(aPrefValue.size()), EnumCount<tExerciseID>());
      for (int n = 0; n < count; ++n)
        fAudibleInput.Set(EnumFromOrd<tExerciseID>(n), aPrefValue[n] == QLatin1Char('1'));
      return;
    }
    case tXMLpreference::xpResultColumnWidths: {
      fResultColumnWidths.clear();
      // A trailing ';' yields an empty part and so an extra 0: 80;120; gives {80, 120, 0}.
      for (const QString& part : SplitDelimitedText(aPrefValue, QLatin1Char(';')))
        fResultColumnWidths.push_back(StrToIntDef(part, 0));
      return;
    }
    // Set directly, not through SetLanguage, so there is no change event and no update of the
    // system-language option.
    case tXMLpreference::xpLanguage: fLanguage = aPrefValue; return;
  }
}
