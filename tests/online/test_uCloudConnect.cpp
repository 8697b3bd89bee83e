// The online service's connector: the envelope, the reading of answers, the completion of a
// command and its messages, against hand-written answers and the fake service.
#include "online/uCloudConnect.h"

#include "support/kvFakeCloudService.h"
#include "support/kvProgStrLines.h"
#include "support/kvRecordingDialogs.h"

#include <QBuffer>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using enum tWebConnectResult;
using enum tHTTPRequestCommandType;
using tScript = tFakeCloudService::tScript;

// Every envelope begins with this XML declaration.
const QByteArray cHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

// Parses aAnswer as the answer to aCommand, which defaults to listclasses.
tWebConnectResult Parse(tWebConnector& aConnector, const QByteArray& aAnswer,
                        tHTTPRequestCommandType aCommand = ctListClasses)
{
  QByteArray bytes = aAnswer;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return aConnector.ParseResponse(aCommand, buffer);
}

// ---------------------------------------------------------------------------------------------
// Without the network

TEST(tCloudConnectEnvelope, CredentialsVersionAndClientId)
{
  tWebConnector connector;
  QByteArray out;
  // checkaccount is built even with no API version known; it sends "?" as the version, and an
  // empty client id leaves the clientid attribute out.
  ASSERT_TRUE(connector.BuildRequest(ctCheckAccount, {}, "A", "U", "P", {}, out));
  EXPECT_EQ(out,
            cHead + "<request method=\"checkaccount\" apiversion=\"?\" account=\"A\" username=\"U\" password=\"P\" />");

  // A client id goes before the account, and &, <, ", ' and > are escaped in every attribute.
  ASSERT_TRUE(connector.BuildRequest(ctGetUser, "<user/>", "A&B", "u<", "p\"'>", "CID", out));
  EXPECT_EQ(out, cHead + "<request method=\"getuser\" apiversion=\"?\" clientid=\"CID\" account=\"A&amp;B\" "
                         "username=\"u&lt;\" password=\"p&quot;&apos;&gt;\">\r\n<user/>\r\n</request>");

  // Other commands only with a known API version.
  EXPECT_FALSE(connector.BuildRequest(ctListClasses, {}, "A", "U", "P", {}, out));
  connector.SetApiVersion(tCloudApiVersion::cavApi11);
  // Once a version is set, listclasses is built with it, here "1.1".
  ASSERT_TRUE(connector.BuildRequest(ctListClasses, {}, "A", "U", "P", {}, out));
  EXPECT_EQ(
      out, cHead + "<request method=\"listclasses\" apiversion=\"1.1\" account=\"A\" username=\"U\" password=\"P\" />");
}

// Username and password are trimmed of spaces and tabs, but the account is kept as given.
TEST(tCloudConnectEnvelope, PropertiesTrimUserAndPasswordNotAccount)
{
  tWebConnector connector;
  connector.SetAccount(QStringLiteral(" acc "));
  connector.SetUsername(QStringLiteral("  ann "));
  connector.SetPassword(QStringLiteral(" pw\t"));
  EXPECT_EQ(connector.Account(), QStringLiteral(" acc "));
  EXPECT_EQ(connector.Username(), QStringLiteral("ann"));
  EXPECT_EQ(connector.Password(), QStringLiteral("pw"));
}

TEST(tCloudConnectParse, RootStatusAndCodes)
{
  tProgStrLines lines;
  struct tCase
  {
    QByteArray Answer;
    tWebConnectResult Result;
    QString Message;
  };
  // Error answers fill ErrorMessage as "Error: code message", with the additional text in
  // brackets; 111 and 307 both map to weSubscriptionInactive, and an unlisted code maps to
  // weUnknownError. The root element's name is not checked, and a negative server time is
  // accepted.
  const tCase cases[] = {
      {"", weUnknownError, {}},
      {"<html><body>Welcome</body></html>", weParserError, {}},
      {"<html><body>unclosed", weParserError, {}},
      {"<response status=\"ok\"/>", weParserError, {}},  // no server time
      {"<response status=\"ok\" datetime=\"12x\"/>", weParserError, {}},
      {"<response status=\"maybe\" datetime=\"1\"/>", weParserError, {}},
      {"<response status=\"ok\" datetime=\"1\"><class><id>x</id></class></response>", weParserError, {}},
      {"<response status=\"error\" code=\"503\" message=\"M\"/>", weRequestUnsupported, "Error: 503 M"},
      {"<response status=\"error\" code=\"111\" message=\"M\"/>", weSubscriptionInactive, "Error: 111 M"},
      {"<response status=\"error\" code=\"307\" message=\"M\"/>", weSubscriptionInactive, "Error: 307 M"},
      {"<response status=\"error\" code=\"999\" message=\"M\"/>", weUnknownError, "Error: 999 M"},
      {"<response status=\"error\" code=\"102\" message=\"M\"><additional>K</additional></response>", weUnknownUser,
       "Error: 102 M (K)"},
      {"<anything status=\"ok\" datetime=\"-5\"/>", weNoError, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Answer.toStdString());
    // A fresh connector for each case, so no result or version carries over between cases.
    tWebConnector connector;
    EXPECT_EQ(Parse(connector, c.Answer), c.Result);
    EXPECT_EQ(connector.ResponseData().ErrorMessage, c.Message);
  }
  tWebConnector connector;
  // The additional text is also kept in its own field.
  Parse(connector, "<response status=\"error\" code=\"102\" message=\"M\"><additional>K</additional></response>");
  EXPECT_EQ(connector.ResponseData().ErrorAdditional, QStringLiteral("K"));
}

TEST(tCloudConnectParse, ApiVersionFollowsEveryOkAnswer)
{
  tWebConnector connector;
  // An ok answer sets the connector's version and the server time.
  EXPECT_EQ(Parse(connector, "<response status=\"ok\" datetime=\"7\" apiversion=\"1.2\"/>"), weNoError);
  EXPECT_EQ(connector.ApiVersion(), tCloudApiVersion::cavApi12);
  EXPECT_EQ(connector.ResponseData().Servertime, 7);
  // An error answer with 502 tells its version without changing the connector's.
  EXPECT_EQ(Parse(connector, "<response status=\"error\" code=\"502\" apiversion=\"1.1\" message=\"old\"/>"),
            weAPIInvalid);
  EXPECT_EQ(connector.ResponseData().ApiVersion, tCloudApiVersion::cavApi11);
  EXPECT_EQ(connector.ApiVersion(), tCloudApiVersion::cavApi12);
  // An ok answer with no apiversion resets the connector's version to cavNotSet, which blocks
  // listclasses again but still allows checkaccount.
  EXPECT_EQ(Parse(connector, "<response status=\"ok\" datetime=\"8\"/>"), weNoError);
  EXPECT_EQ(connector.ApiVersion(), tCloudApiVersion::cavNotSet);
  QByteArray out;
  EXPECT_FALSE(connector.BuildRequest(ctListClasses, {}, "A", "U", "P", {}, out));
  EXPECT_TRUE(connector.BuildRequest(ctCheckAccount, {}, "A", "U", "P", {}, out));
}

TEST(tCloudConnectParse, DeepDocumentIsRefusedBeforeTheTree)
{
  // 5000 nested <a> elements that are never closed; too deep, so the answer fails as a parser
  // error.
  QByteArray deep = "<response status=\"ok\" datetime=\"1\">";
  for (int i = 0; i < 5000; ++i)
    deep += "<a>";
  tWebConnector connector;
  EXPECT_EQ(Parse(connector, deep), weParserError);
}

TEST(tCloudConnectMessages, CaptionsAndTexts)
{
  // Supplies the program strings these messages use; %s is filled in with the details or the
  // address.
  tProgStrLines lines{{7006, "Request failed"}, {7007, "Try later."},       {7008, "Details: %s"},
                      {7015, "Login failed"},   {7016, "Check the names."}, {7048, "No connection"},
                      {7055, "Update"},         {7061, "Not deleted"},      {7062, "Results stay."},
                      {7077, "Inactive"},       {7078, "Renew at %s"}};
  tRecordingDialogs dialogs;
  // A general error is built as caption, hint, "Details:" with the command and result names, then
  // the extra text, each part separated by a blank line.
  tWebConnector::ShowGeneralErrorMsg(ctListClasses, weNoConnection, QStringLiteral("Socket error: x"));
  tWebConnector::ShowGeneralErrorMsg(ctDeleteResults, weBadRequest);
  // A deprecated API shows only caption 7055.
  tWebConnector::ShowGeneralErrorMsg(ctGetTutor, weAPIDeprecated);
  // A login error puts its extra text after a line of three dashes.
  tWebConnector::ShowLoginErrorMsg(weInvalidPassword, QStringLiteral("Error: 103 bad"));
  tWebConnector::ShowLoginErrorMsg(weSubscriptionInactive);
  // The five calls are recorded in the order they were made.
  const auto calls = dialogs.Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].Text,
            QStringLiteral(
                "No connection\r\n\r\nTry later.\r\n\r\nDetails: listclasses - NoConnection\r\n\r\nSocket error: x"));
  EXPECT_EQ(calls[1].Text,
            QStringLiteral("Not deleted\r\n\r\nResults stay.\r\n\r\nDetails: deleteresults - BadRequest"));
  EXPECT_EQ(calls[2].Text, QStringLiteral("Update"));
  EXPECT_EQ(calls[3].Text, QStringLiteral("Login failed\r\n\r\nCheck the names.\r\n\r\n---\r\nError: 103 bad"));
  EXPECT_EQ(calls[4].Text, QStringLiteral("Inactive\r\n\r\nRenew at https://cloud.korvane.example"));
}

// ---------------------------------------------------------------------------------------------
// Against the fake service

class tCloudConnectTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The variable is set before the manager below is created.
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    // The fake service knows only account acc with user ann and password pw;
    // InstallAsOnlineAddress points the connector at it.
    fService.AddUser(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
    fService.InstallAsOnlineAddress();
    fConnector.SetAccount(QStringLiteral("acc"));
    fConnector.SetUsername(QStringLiteral("ann"));
    fConnector.SetPassword(QStringLiteral("pw"));
    // Records result, command type (-1 without a request) and message, and appends "complete" to
    // fEvents so its order against other events can be checked.
    fConnector.OnComplete = [this](tWebConnectResult aResult, tAsyncHTTPSend* aRequest, tResponseData& aData) {
      fCompleted.push_back({aResult, aRequest ? aRequest->RequestType() : -1, aData.ErrorMessage});
      fEvents << QStringLiteral("complete");
    };
  }
  void TearDown() override
  {
    // Held requests are released before the manager is destroyed.
    fService.ReleaseHeld();
    gAsyncHTTPManager.reset();
  }
  bool WaitForCompleted(size_t aCount)
  {
    // Runs the event loop until aCount completions have arrived or 10 seconds have passed.
    return QTest::qWaitFor([&] { return fCompleted.size() >= aCount; }, 10000);
  }

  struct tCompleted
  {
    tWebConnectResult Result;
    int Command;
    QString Message;
  };
  tFakeCloudService fService;
  tWebConnector fConnector;
  std::vector<tCompleted> fCompleted;
  QStringList fEvents;
};

TEST_F(tCloudConnectTest, BeforeLoginOnlyCheckAccountAndGetUserLeave)
{
  // No API version is known yet, so listclasses is refused at once and records weAPIInvalid.
  EXPECT_EQ(fConnector.ListClasses(), nullptr);
  EXPECT_EQ(fConnector.GetLastRequestResult(ctListClasses), weAPIInvalid);
  ASSERT_NE(fConnector.CheckAccount(QStringLiteral("A"), QStringLiteral("U"), QStringLiteral("P")), nullptr);
  // While the request is in flight, its result is still weNotSet.
  EXPECT_EQ(fConnector.GetLastRequestResult(ctCheckAccount), weNotSet);
  ASSERT_TRUE(WaitForCompleted(1));
  const auto requests = fService.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Raw, cHead + "<request method=\"checkaccount\" apiversion=\"?\" account=\"A\" username=\"U\" "
                                     "password=\"P\" />");
  // The credentials A, U and P match no account the service knows.
  EXPECT_EQ(fCompleted[0].Result, weUnknownAccount);
  EXPECT_EQ(fConnector.GetLastRequestResult(ctCheckAccount), weUnknownAccount);
}

TEST_F(tCloudConnectTest, LoginCarriesTheClientIdAndSetsTheVersion)
{
  fConnector.SetClientID(QStringLiteral("client-1"));
  tWebConnectResult loginResult = weNotSet;
  QByteArray profile;
  fConnector.OnUserLogin = [&](tWebConnectResult aResult, std::unique_ptr<QIODevice> aProfile) {
    loginResult = aResult;
    if (aProfile)
      profile = aProfile->readAll();
  };
  tAsyncHTTPSend* request = nullptr;
  // The login sends getuser with the client id and "?" as the version, and the ok answer sets
  // version 1.2.
  ASSERT_EQ(fConnector.LogIn(QStringLiteral("acc"), QStringLiteral("Ann"), QStringLiteral("pw"), request), weNoError);
  ASSERT_NE(request, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return loginResult != weNotSet; }, 10000));
  EXPECT_EQ(loginResult, weNoError);
  EXPECT_TRUE(profile.contains("<username>ann</username>"));
  EXPECT_EQ(fConnector.ApiVersion(), tCloudApiVersion::cavApi12);
  // The login reports through OnUserLogin, and OnComplete is never called for it.
  EXPECT_TRUE(fCompleted.empty());  // the login completes through its own event only
  const auto requests = fService.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Command, QStringLiteral("getuser"));
  EXPECT_EQ(requests[0].ClientID, QStringLiteral("client-1"));
  EXPECT_EQ(requests[0].ApiVersion, QStringLiteral("?"));

  // The next command carries no client id.
  ASSERT_NE(fConnector.ListClasses(), nullptr);
  ASSERT_TRUE(WaitForCompleted(1));
  // Only the login carries the client id; later commands go without it and use the version the
  // login set.
  EXPECT_FALSE(fService.Requests().back().HasClientID);
  EXPECT_EQ(fService.Requests().back().ApiVersion, QStringLiteral("1.2"));
}

TEST_F(tCloudConnectTest, CompletionOfCommands)
{
  fConnector.SetApiVersion(tCloudApiVersion::cavApi12);
  // An error with code 300 and additional text bob must call OnDeleteUser with bob before
  // OnComplete, with the result weUserNotExists.
  tScript unknownUser;
  unknownUser.UseBody = true;
  unknownUser.Body = "<response status=\"error\" code=\"300\" message=\"gone\"><additional>bob</additional></response>";
  fService.Script(QStringLiteral("getresults"), unknownUser);
  tScript badGateway;
  badGateway.Status = 502;
  badGateway.Body = "proxy down";
  fService.Script(QStringLiteral("listtutors"), badGateway);
  // An ok status with an empty body completes as weUnknownError, just as the empty answer does in
  // RootStatusAndCodes.
  tScript emptyOk;
  emptyOk.UseBody = true;
  fService.Script(QStringLiteral("deleteclass"), emptyOk);
  tScript html;
  html.UseBody = true;
  html.Body = "<!DOCTYPE html><html><body>Service page</body></html>";
  fService.Script(QStringLiteral("listassets"), html);

  fConnector.OnDeleteUser = [&](const QString& aUsername) { fEvents << QStringLiteral("deleteuser ") + aUsername; };
  // A handler that throws turns the listclasses completion into weInvalidData.
  fConnector.OnListClasses = [&](tXMLclassList&) { throw std::runtime_error("handler failed"); };

  ASSERT_NE(fConnector.GetResults({{QStringLiteral("bob"), 0}}), nullptr);
  ASSERT_TRUE(WaitForCompleted(1));
  EXPECT_EQ(fEvents, QStringList({"deleteuser bob", "complete"}));
  EXPECT_EQ(fCompleted[0].Result, weUserNotExists);

  // The steps run one at a time, each waiting for its own completion before the next starts.
  const std::pair<std::function<tAsyncHTTPSend*()>, tWebConnectResult> steps[] = {
      {[&] { return fConnector.ListTutors(); }, weNoConnection},
      {[&] { return fConnector.DeleteClass(3); }, weUnknownError},
      {[&] { return fConnector.ListAssets({QStringLiteral("pic")}); }, weParserError},
      {[&] { return fConnector.ListClasses(); }, weInvalidData},
  };
  for (const auto& [start, expected] : steps) {
    const size_t before = fCompleted.size();
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(WaitForCompleted(before + 1));
    EXPECT_EQ(fCompleted.back().Result, expected);
  }
  // Index 1 is the listtutors step, so the HTTP 502 status shows in its message.
  EXPECT_EQ(fCompleted[1].Message, QStringLiteral("HTTP error 502: Bad Gateway"));
  EXPECT_EQ(fConnector.GetLastRequestResult(ctListClasses), weInvalidData);

  // A refused connection: only the exception text.
  gAsyncHTTPManager.reset();
  QString closed;
  {
    tFakeCloudService gone;
    closed = gone.BaseUrl();
  }
  gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
  SetOnlineAddressOverride(closed);
  ASSERT_NE(fConnector.GetAccountInfo(), nullptr);
  ASSERT_TRUE(WaitForCompleted(fCompleted.size() + 1));
  // A refused connection completes as weNoConnection, with the socket error text as the message.
  EXPECT_EQ(fCompleted.back().Result, weNoConnection);
  EXPECT_TRUE(fCompleted.back().Message.startsWith(QStringLiteral("Socket error: ")))
      << fCompleted.back().Message.toStdString();
}

TEST_F(tCloudConnectTest, The101stCommandIsRefused)
{
  fConnector.SetApiVersion(tCloudApiVersion::cavApi12);
  // Hold keeps the fake service from answering these requests, and Times is set to -1.
  tScript held;
  held.Hold = true;
  held.Times = -1;
  fService.Script(QStringLiteral("listclasses"), held);
  // Fills every slot of the manager; the next command is refused with a null return and
  // weMaximumRequestExceeded.
  for (int i = 0; i < tAsyncHTTPManager::cSlotCount; ++i)
    ASSERT_NE(fConnector.ListClasses(), nullptr);
  EXPECT_EQ(fConnector.ListClasses(), nullptr);
  EXPECT_EQ(fConnector.GetLastRequestResult(ctListClasses), weMaximumRequestExceeded);
  // Waits until one held request per worker has reached the service, before cancelling.
  ASSERT_TRUE(fService.WaitForHeld(tAsyncHTTPManager::cWorkerCount));
  // Cancelling before release means the released answers find no live request, so fCompleted stays
  // empty while the count drops to zero.
  fConnector.CancelAllRequests();
  fService.ReleaseHeld();
  ASSERT_TRUE(QTest::qWaitFor([] { return gAsyncHTTPManager->RequestCount() == 0; }, 10000));
  EXPECT_TRUE(fCompleted.empty());  // cancelled requests complete nothing
}

}  // namespace
