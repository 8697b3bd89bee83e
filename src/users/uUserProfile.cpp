/*
 * Implements the two user classes. Setters for names, usernames and access set fIndexDataChanged
 * only when the value really changes; usernames and account names are lower-cased, and passwords
 * pass through the stored-form routines. The update check's bookkeeping lives in three
 * key=value;... texts, read and written by KeyValue and SetKeyValue. Cloud mode is answered by a
 * provider installed from outside, and tCloudUser uses it to choose the access level and to gate
 * UpdateAssignments.
 */
#include "users/uUserProfile.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "users/uResults_Lists.h"
#include "users/uUserPassword.h"

#include <QStringList>

namespace {

// Empty until SetMainUserListCloudModeProvider runs; MainUserListCloudMode reads that as false.
std::function<bool()> gCloudModeProvider;

// The position of the item of a key in a "key=value;..." list; -1 when none.
int KeyIndex(const QStringList& aItems, const QString& aKey)
{
  // The first item whose text before its first '=' equals aKey exactly wins; items without '=' are
  // reported and skipped.
  for (int i = 0; i < aItems.size(); ++i) {
    const qsizetype eq = aItems[i].indexOf(u'=');
    if (eq < 0) {
      kvWarnInternal(QStringLiteral("tBaseUser.GetBuildIDListIndex: found no split character"));
      continue;
    }
    if (aItems[i].left(eq) == aKey)
      return i;
  }
  return -1;
}

bool KeyValue(const QString& aList, const QString& aKey, QString& aValue)
{
  // An empty list is taken as no items, since splitting an empty text would give one empty item.
  const QStringList items = aList.isEmpty() ? QStringList() : aList.split(u';');
  const int i = KeyIndex(items, aKey);
  if (i < 0)
    return false;
  // The value is everything after the first '=', so with key b the item b=1=2 gives 1=2.
  aValue = items[i].mid(items[i].indexOf(u'=') + 1);
  return true;
}

void SetKeyValue(QString& aList, const QString& aKey, const QString& aValue)
{
  QStringList items = aList.isEmpty() ? QStringList() : aList.split(u';');
  const int i = KeyIndex(items, aKey);
  // Replaces the first match in place, or else appends: 100=5 with key 200 and value 7 becomes
  // 100=5;200=7.
  if (i >= 0)
    items[i] = aKey + u'=' + aValue;
  else
    items << aKey + u'=' + aValue;
  aList = items.join(u';');
}

}  // namespace

void SetMainUserListCloudModeProvider(std::function<bool()> aProvider)
{
  gCloudModeProvider = std::move(aProvider);
}

bool MainUserListCloudMode()
{
  // True only when a provider is installed and it returns true.
  return gCloudModeProvider && gCloudModeProvider();
}

// ---------------------------------------------------------------------------------------------
// tBaseUser

tBaseUser::tBaseUser()
    : fCourseMode(std::make_unique<tCourseMode>()), fPreferences(std::make_unique<tUserPreferences>())
{
  ResetToDefault();
}

tBaseUser::~tBaseUser() = default;

void tBaseUser::ResetToDefault()
{
  // Only auto-check-for-updates is on: bit 1, byte value 2.
  fOptions = uint8_t(1u << Ord(tUserOption::uoAutoCheckForUpdates));
  fVoiceRange = tToneRangeOption::trMezzoSoprano;
  fCustomRange.Lo = 60;
  fCustomRange.Hi = 74;
  fCustomClef = tCleffSettingV6::csAutoGF;
}

QString tBaseUser::FirstLastName() const
{
  return fFirstname + u' ' + fLastname;
}

void tBaseUser::SetFirstLastName(const QString& aValue)
{
  // Anna Maria Smith, with spaces around it, gives the first name Anna and the last name Maria
  // Smith; without a space the last name is cleared.
  const QString text = aValue.trimmed();
  const qsizetype space = text.indexOf(u' ');
  if (space < 0) {
    SetFirstname(text);
    SetLastname(QString());
  } else {
    SetFirstname(text.left(space));
    SetLastname(text.mid(space + 1));
  }
}

QString tBaseUser::LastFirstName() const
{
  if (!fLastname.isEmpty() && !fFirstname.isEmpty())
    return fLastname + QStringLiteral(", ") + fFirstname;
  // With one part empty, the other is returned alone with no comma; both empty gives an empty
  // text.
  return fLastname.isEmpty() ? fFirstname : fLastname;
}

void tBaseUser::SetFirstname(const QString& aValue)
{
  if (aValue != fFirstname) {
    fFirstname = aValue;
    // Set only on a real change; nothing here clears it except SetIndexDataChanged.
    fIndexDataChanged = true;
  }
}

void tBaseUser::SetLastname(const QString& aValue)
{
  if (aValue != fLastname) {
    fLastname = aValue;
    fIndexDataChanged = true;
  }
}

void tBaseUser::SetLocalUsername(const QString& aValue)
{
  const QString lower = aValue.toLower();
  // Compared after lower-casing, so setting ANNA over anna flags nothing.
  if (lower != fLocalUsername) {
    fLocalUsername = lower;
    fIndexDataChanged = true;
  }
}

void tBaseUser::SetLocalAccess(tUserAccess aValue)
{
  if (aValue != fLocalAccess) {
    fLocalAccess = aValue;
    fIndexDataChanged = true;
  }
}

QString tBaseUser::Password() const
{
  return StoredFormToPassword(fPassword);
}

void tBaseUser::SetPassword(const QString& aValue)
{
  fPassword = PasswordToStoredForm(aValue);
}

bool tBaseUser::HasOption(tUserOption aOption) const
{
  const int bit = Ord(aOption);
  return bit >= 0 && bit < 8 && (fOptions & (1u << bit)) != 0;
}

void tBaseUser::SetOption(tUserOption aUserOption, bool aNewValue)
{
  const int bit = Ord(aUserOption);
  if (bit < 0 || bit >= 8)
    return;
  if (aNewValue)
    fOptions = uint8_t(fOptions | (1u << bit));
  else
    fOptions = uint8_t(fOptions & ~(1u << bit));
}

int32_t tBaseUser::GetLastNotifiedUpdateBuild(const QString& aBuildIDStr) const
{
  QString text;
  bool ok = false;
  const int32_t value = KeyValue(fLastNotifiedUpdateBuilds, aBuildIDStr, text) ? text.toInt(&ok, 10) : 0;
  // A missing key and a non-numeric value both give -1, since ok stays false; the list b1=42 read
  // with key b1 gives 42.
  return ok ? value : -1;
}

void tBaseUser::SetLastNotifiedUpdateBuild(const QString& aBuildIDStr, int32_t aValue)
{
  SetKeyValue(fLastNotifiedUpdateBuilds, aBuildIDStr, QString::number(aValue));
}

double tBaseUser::GetLastNotifiedUpdateTime(const QString& aBuildIDStr) const
{
  QString text;
  double value = -1.0;
  // Written with FloatToStrDot and read with TryStrToFloatAnySep; a missing key or an unreadable
  // value gives -1.0.
  if (!KeyValue(fLastNotifiedUpdateTimes, aBuildIDStr, text) || !TryStrToFloatAnySep(text, value))
    return -1.0;
  return value;
}

void tBaseUser::SetLastNotifiedUpdateTime(const QString& aBuildIDStr, double aValue)
{
  SetKeyValue(fLastNotifiedUpdateTimes, aBuildIDStr, FloatToStrDot(aValue));
}

tLastNotifiedUpdateOption tBaseUser::GetLastNotifiedUpdateOption(const QString& aBuildIDStr) const
{
  QString text;
  bool ok = false;
  const int value = KeyValue(fLastNotifiedUpdateOptions, aBuildIDStr, text) ? text.toInt(&ok, 10) : 0;
  // A missing key, a non-number or an ordinal outside the enum gives lnuoNone.
  return ok && EnumInRange<tLastNotifiedUpdateOption>(value) ? tLastNotifiedUpdateOption(value)
                                                             : tLastNotifiedUpdateOption::lnuoNone;
}

void tBaseUser::SetLastNotifiedUpdateOption(const QString& aBuildIDStr, tLastNotifiedUpdateOption aValue)
{
  SetKeyValue(fLastNotifiedUpdateOptions, aBuildIDStr, QString::number(Ord(aValue)));
}

// ---------------------------------------------------------------------------------------------
// tCloudUser

tCloudUser::tCloudUser() : fClasses(std::make_unique<tEnrolledClasses>()) {}

void tCloudUser::SetCloudUsername(const QString& aValue)
{
  const QString lower = aValue.toLower();
  if (lower != fCloudUsername) {
    fCloudUsername = lower;
    fIndexDataChanged = true;
    // A new username resets the server sync time to 0, not to its initial -1.
    fCloudLastSyncServertime = 0;
  }
}

double tCloudUser::GetCloudLastSyncLocaltime()
{
  return fCloudLastSyncLocaltime;
}

void tCloudUser::SetCloudAccountname(const QString& aValue)
{
  // Uses the same lower-casing, change flag and server-time reset as SetCloudUsername.
  const QString lower = aValue.toLower();
  if (lower != fCloudAccountname) {
    fCloudAccountname = lower;
    fIndexDataChanged = true;
    fCloudLastSyncServertime = 0;
  }
}

QString tCloudUser::CloudPassword() const
{
  return StoredFormToPassword(fCloudPassword);
}

void tCloudUser::SetCloudPassword(const QString& aValue)
{
  fCloudPassword = PasswordToStoredForm(aValue);
}

void tCloudUser::SetCloudAccess(tUserAccess aValue)
{
  if (aValue != fCloudAccess) {
    fCloudAccess = aValue;
    fIndexDataChanged = true;
  }
}

tUserAccess tCloudUser::Access() const
{
  return MainUserListCloudMode() ? fCloudAccess : fLocalAccess;
}

bool tCloudUser::IndexDataChanged() const
{
  return fIndexDataChanged || fClasses->Changed();
}

tCloudApiVersion tCloudUser::GetCloudApiVersionCheck(tCloudApiVersion aCloudApiVersion, const QString& aCaller) const
{
  if (aCloudApiVersion == tCloudApiVersion::cavApi11 || aCloudApiVersion == tCloudApiVersion::cavApi12)
    return aCloudApiVersion;
  const auto text = [](tCloudApiVersion aVersion) {
    const char* t = cCloudApiVersionText[aVersion];
    // Falls back to the ordinal when the version has no text.
    return t ? QString::fromLatin1(t) : QString::number(Ord(aVersion));
  };
  kvWarnInternal(OSFormat(QStringLiteral("tCloudUser.GetCloudApiVersionCheck: result:%s CloudApiVersion:%s (%s) "
                                         "Caller:%s"),
                          {text(fCloudApiVersion), text(aCloudApiVersion), text(fCloudApiVersion), aCaller}));
  return fCloudApiVersion;
}

bool tCloudUser::UpdateAssignments(bool aSaveAlways)
{
  if (!MainUserListCloudMode())
    return false;
  // The order is personal assignments, then removal of classes no longer enrolled, then each
  // enrolled class. changed collects every step's result, so a single save covers them all.
  bool changed = fCourseMode->UpdateFromAssignment(tCourseType::ctPersonalAssigned,
                                                   tAssignmentTypeID::AssignmentPersonal(fCloudUsername));
  const std::vector<int32_t> enrolled = fClasses->EnrolledClasses();
  if (fCourseMode->DeleteUnEnrolledClasses(enrolled))
    changed = true;
  for (const int32_t id : enrolled) {
    const tClassInfo* c = gClasses.GetClass(id);
    // A class id unknown to gClasses is reported and skipped; the others still update.
    if (!c) {
      kvWarnInternal(OSFormat(QStringLiteral("tCloudUser.UpdateAssignments: error Class not found EnrolledID:%d "
                                             "ClassIDs:%s"),
                              {id, gClasses.PrintClassIdStr()}));
      continue;
    }
    if (fCourseMode->UpdateFromAssignment(tCourseType::ctClassAssigned,
                                          tAssignmentTypeID::AssignmentClass(c->ClassID())))
      changed = true;
  }
  if (changed || aSaveAlways)
    SaveToFile();
  return changed;
}

bool tCloudUser::IsCloudUserResultsChanged(tCloudApiVersion /*aCloudApiVersion*/, bool /*aCheckChanged*/,
                                           const QString& /*aCaller*/)
{
  // The three parameters are not used. The result counts only unsubmitted results from the last
  // local sync time on, after invalid ones are removed and reported.
  tResultsLoginUser results(fUserID);
  results.LoadUnsubmittedCloudResults(GetCloudLastSyncLocaltime());
  const int removed = results.RemoveInvalidResults();
  if (removed > 0)
    kvWarnInternal(OSFormat(QStringLiteral("tCloudUser.IsCloudUserResultsChanged: %d invalid results"), {removed}));
  return results.Count() > 0;
}

bool ValidateUsernameChars(const QString& aUserName)
{
  // Any name without these characters passes, the empty name included.
  static const QString cInvalid = QStringLiteral("\t\n\r\"/\\[]:|<>+=;?*");
  for (const QChar c : aUserName)
    if (cInvalid.contains(c))
      return false;
  return true;
}
