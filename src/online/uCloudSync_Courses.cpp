// Course file synchronisation (interim until the online course caches are in: the course list
// is requested, nothing is downloaded).

#include "online/uCloudSync.h"

void tCloudSync::ListTutorsAsync()
{
  fWebConnector->ListTutors();
}

void tCloudSync::DoListTutors(tXMLtutorList& /*aTutorList*/) {}

void tCloudSync::DoGetTutor(tXMLtutorList& /*aTutorList*/) {}

void tCloudSync::DoTutorNotExists(const QString& /*aFileName*/) {}

void tCloudSync::DownloadAssignedTutorsAsync(tUserInfo& /*aUser*/, bool /*aSkipExisting*/) {}

void tCloudSync::LoadCourseCaches() {}

void tCloudSync::ClearCourseCaches() {}

void tCloudSync::LocalCourseCacheUpdated() {}
