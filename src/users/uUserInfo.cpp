/*
 * Holds one user and routes loading, saving and export through the owning list in fOwnerList.
 * Saving and export are refused unless the user is fully loaded. Copying a whole user goes through
 * an XML write and read in memory, while settings are copied field by field. Organized results are
 * built lazily and can be emptied without being dropped.
 */
#include "users/uUserInfo.h"

#include "foundation/uClock.h"
#include "foundation/uOSDialogs.h"

#include <QBuffer>

tUserInfo::tUserInfo(int32_t aUserID)
{
  fUserID = aUserID;
}

std::unique_ptr<tUserInfo> tUserInfo::CreateLoaded(bool aFullyLoaded)
{
  auto user = std::make_unique<tUserInfo>();
  user->fFullyLoaded = aFullyLoaded;
  return user;
}

bool tUserInfo::ReLoadFromFile()
{
  // Without an owning list there is nothing to reload from.
  if (!fOwnerList) {
    kvWarnInternal(QStringLiteral("tUserInfo.ReLoadFromFile: fOwnerList not assigned"));
    return false;
  }
  return fOwnerList->ReadUserFile(*this);
}

bool tUserInfo::SaveToFile()
{
  // A partly loaded user is refused with an alert instead of being written.
  if (!fFullyLoaded) {
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  QStringLiteral("tUserInfo.SaveToFile: You cannot save a user that has not been fully loaded! User=") +
                      FirstLastName(),
                  QString());
    return false;
  }
  if (!fOwnerList) {
    kvWarnInternal(QStringLiteral("tUserInfo.SaveToFile: fOwnerList not assigned"));
    return false;
  }
  return fOwnerList->SaveUser(*this);
}

bool tUserInfo::ExportToFile(tCloudApiVersion /*aCloudApiVersion*/, const QString& aFilepath)
{
  if (!fFullyLoaded) {
    OSShowMessage(tOSMessageType::omtAlert, 1,
                  QStringLiteral("tUserInfo.SaveToFile: You cannot save a user that has not been fully loaded! User=") +
                      FirstLastName(),
                  QString());
    return false;
  }
  if (!IsLoginUser()) {
    kvWarnInternal(QStringLiteral("tUserInfo.ExportToFile: only supports export of login user"));
    return false;
  }
  // Also fails when no owning list is assigned.
  return fOwnerList && fOwnerList->SaveUserMainFile(*this, aFilepath);
}

double tUserInfo::GetCloudLastSyncLocaltime()
{
  // A partly loaded user is reloaded first; the reload's result is not checked.
  if (!fFullyLoaded && fOwnerList)
    ReLoadFromFile();
  return tXMLuser::GetCloudLastSyncLocaltime();
}

void tUserInfo::Assign(tUserInfo& aUser)
{
  if (&aUser == this)
    return;
  if (aUser.IsLoginUser() != IsLoginUser())
    kvWarnInternal(QStringLiteral("tUserInfo.Assign: Assigning between a tLoginUser and a tUserInfo - data might be "
                                  "lost!"));
  // Copies by writing the source as local XML with all sections into a memory buffer, then loading
  // that buffer. The source's fFullyLoaded is forced true for the write and restored afterwards.
  // Nothing is loaded if the write fails.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  const bool loaded = aUser.fFullyLoaded;
  aUser.fFullyLoaded = true;
  const bool written = aUser.SaveToXMLStream(tCloudApiVersion::cavApi12, tUserXMLSections::All(), false,
                                             tXMLMode::xmlLocal, buffer, false);
  aUser.fFullyLoaded = loaded;
  if (written)
    LoadFromXMLStream(tCloudApiVersion::cavDetect, tXMLMode::xmlLocal, buffer, false);
  // Classes are copied directly rather than through the XML.
  fClasses->Assign(*aUser.fClasses);
}

void tUserInfo::AssignSettings(const tUserInfo& aUser)
{
  fOptions = aUser.fOptions;
  fVoiceRange = aUser.fVoiceRange;
  fCustomRange = aUser.fCustomRange;
  fCustomClef = aUser.fCustomClef;
  fCourseMode->SetVisibleCoursesXML(aUser.fCourseMode->VisibleCoursesXML());
  fPreferences->Assign(*aUser.fPreferences);
}

bool tUserInfo::IsSettingsChanged(const tUserInfo& aUser) const
{
  // The custom range is compared with == only, hence the negation.
  if (fOptions != aUser.fOptions || fVoiceRange != aUser.fVoiceRange || !(fCustomRange == aUser.fCustomRange) ||
      fCustomClef != aUser.fCustomClef || fCourseMode->VisibleCoursesXML() != aUser.fCourseMode->VisibleCoursesXML())
    return true;
  return fPreferences->IsSettingsChanged(*aUser.fPreferences);
}

tResultMemoryList* tUserInfo::GetResultList()
{
  kvWarnInternal(QStringLiteral("tUserInfo.GetResultList: not implemented"));
  return nullptr;
}

void tUserInfo::GetSelectedResultValues(tUserTextFields& aTextValues, tUserProcentBars& aPercentValues)
{
  tResultSumBase::GetTextAndPercentValues(GetSelectedResult(), aTextValues, aPercentValues);
}

tOrganizedResults* tUserInfo::GetOrganizedResults(bool aForceRebuild)
{
  // Builds on first use or when forced; otherwise returns the existing object.
  if (aForceRebuild || !fOrganizedResults)
    BuildOrganizedResults();
  return fOrganizedResults.get();
}

void tUserInfo::ClearOrganizedResults()
{
  // The object is emptied but kept. A later GetOrganizedResults without aForceRebuild therefore
  // returns it as is instead of rebuilding.
  fLastBuildOrganizedResults = -1.0;
  fSelectedRootItem = nullptr;
  if (fOrganizedResults)
    fOrganizedResults->Clear();
}

void tUserInfo::BuildOrganizedResults()
{
  // Stamps the build time, then reuses the object or creates it with the customized-results
  // permit.
  fLastBuildOrganizedResults = gClock().Now();
  fSelectedRootItem = nullptr;
  if (fOrganizedResults)
    fOrganizedResults->Clear();
  else
    fOrganizedResults = std::make_unique<tOrganizedResults>(fCustomizedResultsPermit);
}
