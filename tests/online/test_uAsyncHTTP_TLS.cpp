// Certificate verification is always on: a server on the loopback with a self-signed
// certificate is refused before any request reaches it.
#include "online/uAsyncHTTP.h"

#include <QTest>
#include <gtest/gtest.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <thread>

namespace {

// A self-signed certificate for 127.0.0.1 with a fresh P-256 key.
struct tSelfSigned
{
  EVP_PKEY* Key = nullptr;
  X509* Certificate = nullptr;
  tSelfSigned()
  {
    // EVP_EC_gen returns null on failure, which the test checks before using the key.
    Key = EVP_EC_gen("P-256");
    Certificate = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(Certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(Certificate), 0);
    // The certificate is valid from now until 3600 seconds (one hour) later.
    X509_gmtime_adj(X509_getm_notAfter(Certificate), 3600);
    X509_set_pubkey(Certificate, Key);
    X509_NAME* name = X509_get_subject_name(Certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Using the subject as issuer and signing with the certificate's own key makes it self-signed,
    // so no trusted authority vouches for it.
    X509_set_issuer_name(Certificate, name);
    X509_sign(Certificate, Key, EVP_sha256());
  }
  ~tSelfSigned()
  {
    X509_free(Certificate);
    EVP_PKEY_free(Key);
  }
};

TEST(tAsyncHTTPTLS, SelfSignedCertificateIsRefused)
{
  qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
  tSelfSigned identity;
  ASSERT_NE(identity.Key, nullptr);
  httplib::SSLServer server(identity.Certificate, identity.Key);
  ASSERT_TRUE(server.is_valid());
  std::atomic<int> reached{0};
  // Counts every request that gets through the handshake; the test requires this to stay zero.
  server.Post(R"(/.*)", [&](const httplib::Request&, httplib::Response& aResponse) {
    ++reached;
    aResponse.set_content("<response status=\"ok\" datetime=\"1\"/>", "text/xml");
  });
  // Lets the system pick a free port on the loopback, which is then put into the request URL.
  const int port = server.bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks until stop, so it runs on its own thread.
  std::thread listener([&] { server.listen_after_bind(); });

  gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
  auto request = gAsyncHTTPManager->GetNewRequest(QStringLiteral("https://127.0.0.1:%1/api/1.2").arg(port),
                                                  tHTTPRequestMethod::hrmPost);
  request->RequestDocument()->write("<request method=\"checkaccount\" />");
  bool done = false;
  int code = 0;
  QString exception;
  // The test expects this callback even when the TLS handshake fails.
  request->OnResponse = [&](tAsyncHTTPSend* aSender) {
    done = true;
    code = aSender->ResponseCode();
    exception = aSender->ExceptionText();
  };
  ASSERT_TRUE(gAsyncHTTPManager->Start(request));
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
  gAsyncHTTPManager.reset();
  // stop makes listen_after_bind return, so the join below does not hang.
  server.stop();
  listener.join();

  // Code -1 with a socket error text means the failure came at connection level, not as an HTTP
  // status.
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(exception.startsWith(QStringLiteral("Socket error: "))) << exception.toStdString();
  EXPECT_EQ(reached.load(), 0);
}

}  // namespace
