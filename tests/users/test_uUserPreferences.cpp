/*
 * Tests tUserPreferences through its XML text forms: each preference is set from text with
 * SetXMLpref, read back through its typed accessor, and written out again as normalised text. The
 * cases cover the general delimited-text splitter, the defaults of a fresh object, staff zoom with
 * its per-entry defaults, audible input bits, auto-evaluate, boolean lists, the tablet GUI order
 * with its required elements, and the language with its system-language option. The last tests
 * check that Assign and IsSettingsChanged agree, and that one integer option is neither copied nor
 * compared.
 */
#include "users/uUserPreferences.h"

#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "support/kvTempRoot.h"

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;
using enum tXMLpreference;

TEST(tUserPreferences, DelimitedTextRules)
{
  // One splitter case: the input text, the delimiter, and the items expected.
  struct tCase
  {
    QString Text;
    QChar Delimiter;
    QStringList Items;
  };
  const tCase cases[] = {
      {"", ';', {}},
      {"   ", ';', {}},
      {"a;b", ';', {"a", "b"}},
      {"a;", ';', {"a", ""}},
      {";", ';', {"", ""}},
      {"a;;b", ';', {"a", "", "b"}},
      {"a b;c", ';', {"a", "b", "c"}},  // a blank separates as well
      {"  a ;  b  ", ';', {"a", "b"}},  // blanks around delimiters are skipped
      {"a\tb\nc", ',', {"a", "b", "c"}},
      {"\"a b\";c", ';', {"a b", "c"}},  // quotes group
      {"\"a;b\"", ';', {"a;b"}},
      {"\"say \"\"hi\"\"\"", ';', {"say \"hi\""}},  // doubled quote inside
      {"\"open", ';', {"open"}},                    // no closing quote: the rest
      {"\"a\"b;c", ';', {"a", "b", "c"}},           // text after a closing quote is a new item
      {"\"\";x", ';', {"", "x"}},
      {QString("a") + QChar(0) + ";b", ';', {"a"}},  // NUL ends the text
  };
  for (const tCase& c : cases)
    EXPECT_EQ(SplitDelimitedText(c.Text, c.Delimiter), c.Items) << c.Text.toStdString();
}

TEST(tUserPreferences, FreshTextForms)
{
  tUserPreferences prefs;
  // Fresh forms: the booleans as a comma list of names, audible input as 15 digits, auto-evaluate
  // as 14 semicolon items, staff zoom empty until an entry is set, and a tablet order of 14
  // entries.
  EXPECT_EQ(prefs.GetXMLpref(xpBooleans), "usbMultiChoiceEvaluate,usbAutoShowStaff,usbUseSysLanguage");
  EXPECT_EQ(prefs.GetXMLpref(xpAudibleInput), "011100111111111");
  EXPECT_EQ(prefs.GetXMLpref(xpAutoEvaluate), "0;0;0;0;0;0;0;0;0;0;0;1;0;0");
  EXPECT_EQ(prefs.GetXMLpref(xpAutoNewQuestionThreshold), "90");
  EXPECT_EQ(prefs.GetXMLpref(xpStaffZoom), "");
  EXPECT_EQ(prefs.GetXMLpref(xpNone), "");
  EXPECT_EQ(prefs.GetXMLpref(xpTabletGUIOrder).count(';'), 13);
}

TEST(tUserPreferences, StaffZoom)
{
  using enum tStaffZoomIndex;
  tUserPreferences prefs;
  // An entry not yet stored reads its default.
  EXPECT_EQ(prefs.GetStaffZoom(zixTwoGrandStaff), 90);
  prefs.SetStaffZoom(zixTwoGrandStaff, 150);
  // Setting entry 3 also stores entries 0 to 2, with their defaults 90, 130 and 110.
  EXPECT_EQ(prefs.StaffZoomArray(), (std::vector<int32_t>{90, 130, 110, 150}));
  EXPECT_EQ(prefs.GetXMLpref(xpStaffZoom), "90;130;110;150");
  // An index beyond the stored entries still reads its default, here 100.
  EXPECT_EQ(prefs.GetStaffZoom(zixMultiTwoSingleLineMelody), 100);

  // Strict split at ";": a blank is part of the number text, a non-number reads as the default.
  prefs.SetXMLpref(xpStaffZoom, "0;x;77");
  // "x" is stored as 0, and a stored 0 reads back as the entry's default: 90 for entry 0 and 130
  // for entry 1.
  EXPECT_EQ(prefs.StaffZoomArray(), (std::vector<int32_t>{0, 0, 77}));
  EXPECT_EQ(prefs.GetStaffZoom(zixScoreEditor), 90);
  EXPECT_EQ(prefs.GetStaffZoom(zixOneSingleLine), 130);
  EXPECT_EQ(prefs.GetStaffZoom(zixTwoSingleLine), 77);
  prefs.SetXMLpref(xpStaffZoom, "\"5\";6");  // no quoting in this form
  // The quoted "5" is no number in this strict form, so it becomes 0.
  EXPECT_EQ(prefs.StaffZoomArray(), (std::vector<int32_t>{0, 6}));

  prefs.ResetToDefault();  // stored entries go back to their defaults, their number stays
  EXPECT_EQ(prefs.GetXMLpref(xpStaffZoom), "90;130");
}

TEST(tUserPreferences, ReadingTextForms)
{
  tUserPreferences prefs;
  prefs.SetXMLpref(xpAudibleInput, "1");
  EXPECT_TRUE(prefs.AudibleInput().Contains(excNone));
  // A shorter digit string changes only the positions it has: "1" sets bit 0, and the other
  // default bits stay.
  EXPECT_EQ(prefs.AudibleInput().Bits(), tUserPreferences::cDefaultAudibleInputBits | 1);
  prefs.SetXMLpref(xpAudibleInput, "0000000000000001111");
  // Digits past the fifteenth are ignored, so the nineteen-digit text is written back as fifteen
  // zeros.
  EXPECT_EQ(prefs.GetXMLpref(xpAudibleInput), "000000000000000");

  prefs.SetXMLpref(xpAutoEvaluate, "7;2");
  // The out-of-range 7 reads as aaDisabled and is written back as 0. The second item stays 2.
  EXPECT_EQ(prefs.GetAutoEvaluate(excChordId), tAutoAnswerFileV6::aaDisabled);
  EXPECT_EQ(prefs.GetXMLpref(xpAutoEvaluate).left(4), "0;2;");
  EXPECT_EQ(prefs.GetAutoEvaluate(excIntvalId), tAutoAnswerFileV6::aaDisabled);  // reads the excChordId entry
  // Blanks around an item are skipped, "x" becomes 0, and items past the fourteenth are dropped.
  prefs.SetXMLpref(xpAutoEvaluate, "2 ; x;1;1;1;1;1;1;2;1;1;0;1;1;2;2");
  EXPECT_EQ(prefs.GetAutoEvaluate(excChordId), tAutoAnswerFileV6::aaCorrectAnswer);
  EXPECT_EQ(prefs.GetAutoEvaluate(excMelodyDict), tAutoAnswerFileV6::aaCorrectAnswer);
  EXPECT_EQ(prefs.GetAutoEvaluate(excIntvalSing), tAutoAnswerFileV6::aaDisabled);
  EXPECT_EQ(prefs.GetXMLpref(xpAutoEvaluate), "2;0;1;1;1;1;1;1;2;1;1;0;1;1");

  // Quotes, commas and blanks all separate names here. A name must match exactly, case included,
  // so "usbautoshowstaff" and "nonsense" are dropped, and the result replaces the defaults.
  prefs.SetXMLpref(xpBooleans, "usbStaffJazzStyle, \"usbAutoBeginRecord\" usbautoshowstaff,nonsense");
  EXPECT_EQ(prefs.GetXMLpref(xpBooleans), "usbStaffJazzStyle,usbAutoBeginRecord");

  prefs.SetXMLpref(xpAutoNewQuestionThreshold, "75");
  EXPECT_EQ(prefs.GetOptionInt(tUserSettingInteger::usiAutoNewQuestionThreshold), 75);
  // "7.5" reads as 75, the same value as "75".
  prefs.SetXMLpref(xpAutoNewQuestionThreshold, "7.5");
  EXPECT_EQ(prefs.GetOptionInt(tUserSettingInteger::usiAutoNewQuestionThreshold), 75);

  prefs.SetXMLpref(xpResultColumnWidths, "100;\"120\" 5;x");
  // Quotes group, blanks separate and "x" becomes 0. The text is written back plain, with
  // semicolons.
  EXPECT_EQ(prefs.ResultColumnWidths(), (std::vector<int32_t>{100, 120, 5, 0}));
  EXPECT_EQ(prefs.GetXMLpref(xpResultColumnWidths), "100;120;5;0");

  prefs.SetXMLpref(xpLanguage, " Deutsch ");
  // The language text is kept as given, blanks included.
  EXPECT_EQ(prefs.Language(), " Deutsch ");
}

TEST(tUserPreferences, TabletOrder)
{
  using enum tVisibleElement;
  tUserPreferences prefs;
  const QString fresh = prefs.GetXMLpref(xpTabletGUIOrder);

  // Entry 1 (excIntvalId): the code "Pi"; entry 2: the long name alone is no code, so the order is
  // empty before the check; entry 3: long names, unknown ones skipped.
  prefs.SetXMLpref(xpTabletGUIOrder, "Pi;piano;staff,bogus,piano,Pi;;x;x;x;x;x;x;x;x;x;x;extra1;\"ex tra2\"");
  // Entries are taken in exercise order. The loop adds the element each exercise requires, as
  // GetTabletGUIorder appends it when the stored order lacks it.
  const tExerciseID required[3] = {excChordId, excIntvalId, excIntvalComp};
  const std::vector<tVisibleElement> beforeCheck[3] = {{ewPiano}, {}, {ewStaff, ewPiano}};
  for (int i = 0; i < 3; ++i) {
    std::vector<tVisibleElement> expected = beforeCheck[i];
    const tVisibleElement need = tGUIelementOrder::RequiredElement(required[i]);
    if (std::find(expected.begin(), expected.end(), need) == expected.end())
      expected.push_back(need);
    EXPECT_EQ(prefs.GetTabletGUIorder(required[i])->AsArray(), expected) << i;
  }
  // The empty fourth entry leaves its order as it was.
  tUserPreferences fresh2;
  EXPECT_EQ(prefs.GetTabletGUIorder(excRhythmImit)->AsArray(), fresh2.GetTabletGUIorder(excRhythmImit)->AsArray());
  // excNone has no tablet order at all.
  EXPECT_EQ(prefs.GetTabletGUIorder(excNone), nullptr);
  // Entries past the fourteenth are kept as text and written back without their quotes.
  EXPECT_TRUE(prefs.GetXMLpref(xpTabletGUIOrder).endsWith(";extra1;ex tra2"));

  // Fourteen entries leave the extra entries alone.
  prefs.SetXMLpref(xpTabletGUIOrder, fresh);
  // Setting exactly fourteen entries keeps the extras stored earlier at the end.
  EXPECT_EQ(prefs.GetXMLpref(xpTabletGUIOrder), fresh + ";extra1;ex tra2");
}

class tUserPreferencesLanguage : public tTempRootTest
{};

TEST_F(tUserPreferencesLanguage, SystemChoiceAndEvent)
{
  gPath.Init();
  QDir().mkpath(gPath.LanguageFolder());
  tLanguages::ClearCachedLanguage();
  // The language folder is created empty, so the system choice may be empty, and the checks below
  // branch on it.
  const QString chosen = tLanguages::ChooseLanguage(gPath.LanguageFolder());
  tUserPreferences prefs;
  QStringList events;
  prefs.fOnLanguageChanged = [&](tSender, const QString& aName) { events << aName; };
  prefs.SetLanguage("Klingon");
  // A language that is not the system choice turns the system-language option off, and choosing
  // the system's language turns it back on.
  EXPECT_FALSE(prefs.GetOption(tUserSettingBoolean::usbUseSysLanguage));
  if (!chosen.isEmpty()) {
    prefs.SetLanguage(chosen);
    EXPECT_TRUE(prefs.GetOption(tUserSettingBoolean::usbUseSysLanguage));
  }
  prefs.SetLanguage(prefs.Language().toUpper());
  // Setting the same language in upper case raises no event, so "KLINGON" adds nothing after
  // "Klingon".
  EXPECT_EQ(events.size(), chosen.isEmpty() ? 1 : 2);

  tUserPreferences other;
  EXPECT_TRUE(other.IsSettingsChanged(prefs));
  other.Assign(prefs);
  EXPECT_FALSE(other.IsSettingsChanged(prefs));

  // A copy keeps the source's system-language option, whatever the language would derive: the
  // system's own language chosen by name (option off), and a language not set yet (option on).
  tUserPreferences byName;
  byName.SetLanguage(chosen.isEmpty() ? QStringLiteral("English_US") : chosen);
  byName.SetOption(tUserSettingBoolean::usbUseSysLanguage, false);
  const tUserPreferences unset;
  for (const tUserPreferences* source : {static_cast<const tUserPreferences*>(&byName), &unset}) {
    // Each copy first takes "Klingon" with the option off, so Assign must set the option from the
    // source.
    tUserPreferences copy;
    copy.SetLanguage("Klingon");
    copy.Assign(*source);
    EXPECT_EQ(copy.GetOption(tUserSettingBoolean::usbUseSysLanguage),
              source->GetOption(tUserSettingBoolean::usbUseSysLanguage));
    EXPECT_FALSE(copy.IsSettingsChanged(*source));
  }
  // Clears the cached choice, so that later tests do not see this one.
  tLanguages::ClearCachedLanguage();
}

TEST(tUserPreferences, AssignAndCompare)
{
  tUserPreferences a, b;
  a.SetStaffZoom(tStaffZoomIndex::zixOneSingleLine, 140);
  a.SetOption(tUserSettingBoolean::usbStaffJazzStyle, true);
  a.SetAutoEvaluate(excMelodyDict, tAutoAnswerFileV6::aaCorrectAnswer);
  a.GetTabletGUIorder(excChordId)
      ->SetAsArray({tVisibleElement::ewPiano, tGUIelementOrder::RequiredElement(excChordId)});
  a.SetControlledSettingBool(tControlledSetting::lsPlayToneOnClick, excRhythmImit, true);
  a.SetOptionInt(tUserSettingInteger::usiAutoNewQuestionThreshold, 10);
  a.SetLanguage("Deutsch");
  EXPECT_TRUE(b.IsSettingsChanged(a));
  b.Assign(a);
  EXPECT_FALSE(b.IsSettingsChanged(a));
  // The threshold stays at its default of 90 after Assign, yet IsSettingsChanged reported no
  // difference, so the comparison skips it too.
  EXPECT_EQ(b.GetOptionInt(tUserSettingInteger::usiAutoNewQuestionThreshold), 90);  // not copied
  bool checked = false;
  // The getter returns whether the setting applies to the exercise and writes its value into
  // checked. lsPiano does not apply to excRhythmImit, so both the get and the set return false.
  EXPECT_TRUE(b.GetControlledSettingBool(tControlledSetting::lsPlayToneOnClick, excRhythmImit, checked));
  EXPECT_TRUE(checked);
  EXPECT_FALSE(b.GetControlledSettingBool(tControlledSetting::lsPiano, excRhythmImit, checked));
  EXPECT_FALSE(b.SetControlledSettingBool(tControlledSetting::lsPiano, excRhythmImit, false));
  // For tExerciseID(16), which this test never set, the call succeeds and reports false.
  EXPECT_TRUE(b.GetControlledSettingBool(tControlledSetting::lsPlayToneOnClick, tExerciseID(16), checked));
  EXPECT_FALSE(checked);
}

}  // namespace
