// The assignment readers: the online service's answers and the encrypted cache file. The first
// byte picks the reader; the rest is its input.
//   0: an answer with "assignments" lists (replacing read)
//   1: an answer with single "assignment" elements
//   2: the cache file as stored (an encrypted container, or anything else)
//   3: the cache file's XML, put into the container by the harness
//   4: an element with "assignment" and "assignmentstate" children read as user XML (local form)
// After each read the list is written back and read again.
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uSharedFiles.h"
#include "users/uAssignments.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

#include <cstdlib>

namespace {

// A class's answer or cache holds a few hundred assignments; inputs beyond this say nothing new.
constexpr qsizetype cMaxInput = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  gPath.Init();
  gPath.SetCloudAccountLoggedIn(true, QStringLiteral("fuzz"), tCloudApiVersion::cavApi12);
  QDir().mkpath(QFileInfo(gPath.AssignmentFile()).path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QByteArray input = FuzzBytes(aData, aSize);
  if (input.isEmpty() || input.size() > cMaxInput)
    return 0;
  QByteArray body = input.mid(1);
  gAssignments.Clear();
  switch (uint8_t(input[0]) % 5) {
    case 0:
    case 1: {
      QBuffer buffer(&body);
      buffer.open(QIODevice::ReadOnly);
      if (uint8_t(input[0]) % 5 == 0)
        gAssignments.ReadXMLassignmentsNodeFromCloud(buffer, tXMLMode::xmlCloud);
      else
        gAssignments.ReadXMLassignmentNodeFromCloud(buffer, tXMLMode::xmlCloud);
      break;
    }
    case 2:
    case 3:
      if (!FuzzWriteFile(gPath.AssignmentFile(), uint8_t(input[0]) % 5 == 2 ? body : FuzzEncrypted(body)))
        return 0;
      gAssignments.LoadAssignments();
      break;
    case 4: {
      QDomDocument doc;
      if (!doc.setContent(body))
        return 0;
      const QDomElement root = doc.documentElement();
      gAssignments.ReadXMLassignmentsNodes(root, tXMLMode::xmlLocal, tAssignmentIsForMeInfo::ForAny(), false);
      gAssignments.ReadXMLassignmentstatesNodes(root, tXMLMode::xmlLocal, tAssignmentIsForMeInfo::ForAny(), true);
      break;
    }
  }
  // Whatever was read survives the cache: write it, read it into an empty list, compare.
  const int cloud = gAssignments.Count(tAssignmentTypeID::Cloud());
  for (int i = 0; i < gAssignments.Length(); ++i)
    (void)gAssignments.Items(i)->GetAssigmentStr();
  if (!gAssignments.SaveAssignments())
    return 0;
  gAssignments.Clear();
  gAssignments.LoadAssignments();
  FuzzCheck(gAssignments.Count(tAssignmentTypeID::Cloud()) == cloud);
  gAssignments.Clear();
  return 0;
}
