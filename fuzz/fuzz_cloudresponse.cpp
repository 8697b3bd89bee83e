// The answers of the online service, as the connector completes a command: the first byte picks
// the command (27 and above: the login), the rest is the answer body as the request table hands
// it over after a status 200.
#include "kvFuzzSupport.h"

#include "online/uCloudConnect.h"

#include <QBuffer>

namespace {

// Answers this large are far beyond a page of the user list the service sends.
constexpr qsizetype cMaxInput = 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QByteArray input = FuzzBytes(aData, aSize);
  if (input.isEmpty() || input.size() > cMaxInput)
    return 0;
  const int selector = uint8_t(input[0]) % (EnumCount<tHTTPRequestCommandType>() + 1);
  const QByteArray body = input.mid(1);

  tWebConnector connector;
  connector.SetApiVersion(tCloudApiVersion::cavApi12);
  auto request =
      std::make_unique<tAsyncHTTPSend>(QStringLiteral("http://127.0.0.1/api/1.2"), tHTTPRequestMethod::hrmPost);
  request->SetResponseStatus(200, QStringLiteral("OK"));
  request->ResponseDocument()->write(body);
  request->ResponseDocument()->seek(0);

  if (selector == EnumCount<tHTTPRequestCommandType>()) {
    request->SetRequestType(Ord(tHTTPRequestCommandType::ctGetUser));
    bool called = false;
    connector.OnUserLogin = [&](tWebConnectResult aResult, std::unique_ptr<QIODevice> aProfile) {
      called = true;
      // The profile is a copy of the whole answer exactly when the login succeeded.
      FuzzCheck((aResult == tWebConnectResult::weNoError) == (aProfile != nullptr));
      if (aProfile)
        FuzzCheck(aProfile->readAll() == body);
    };
    connector.DoOnLoginComplete(request.get());
    FuzzCheck(called);
    return 0;
  }

  const auto command = EnumFromOrd<tHTTPRequestCommandType>(selector);
  request->SetRequestType(selector);
  size_t seen = 0;
  connector.OnGetTutor = connector.OnListTutors = [&](tXMLtutorList& aList) {
    for (const tXMLtutorData& tutor : aList.Items)
      FuzzCheck(!tutor.Filename.isEmpty());
    seen += aList.Items.size();
  };
  connector.OnListClasses = [&](tXMLclassList& aList) { seen += aList.size(); };
  connector.OnListAssets = connector.OnGetAssets = connector.OnCreateAsset = [&](tXMLassetList& aList) {
    for (const tXMLassetData& asset : aList)
      FuzzCheck(!asset.UniqueID.isEmpty() && asset.Scope != tAssetScope::ascNotSet);
    seen += aList.size();
  };
  connector.OnGetResults = [&](tXMLresultResponse& aLists, int64_t) {
    for (const tXMLresultlist& list : aLists)
      for (const tXMLresultData& result : list.ResultList)
        FuzzCheck(result.Localtime != 0 && !result.DataBin.isEmpty());
    seen += aLists.size();
  };
  connector.OnListAssignments = connector.OnAddAssignment = [&](QIODevice& aStream) { seen += size_t(aStream.size()); };
  connector.OnListUsers = [&](tCloudApiVersion, QIODevice& aStream, int64_t) { seen += size_t(aStream.size()); };
  tWebConnectResult completed = tWebConnectResult::weNotSet;
  connector.OnComplete = [&](tWebConnectResult aResult, tAsyncHTTPSend* aRequest, tResponseData&) {
    FuzzCheck(aRequest == request.get());
    completed = aResult;
  };
  connector.DoOnComplete(request.get());
  FuzzCheck(completed != tWebConnectResult::weNotSet);
  FuzzCheck(connector.GetLastRequestResult(command) == completed);
  if (body.isEmpty())
    FuzzCheck(completed == tWebConnectResult::weUnknownError);
  (void)seen;
  return 0;
}
