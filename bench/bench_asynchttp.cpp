// A burst of posts through the request table, beside the same posts made directly with libcurl
// (one after another, and on as many threads as the table has workers), against a loopback
// server in this process. The difference is what the table costs: the workers' polling, the
// synchronised delivery on the main thread and the slot hold after each request (a worker takes
// its next request only 100 ms after the last one's events: four workers deliver at most about
// 40 requests a second, whatever the server).

#include "online/uAsyncHTTP.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

const std::string cAnswer = "<response status=\"ok\" datetime=\"1\" apiversion=\"1.2\"><accountinfo><title>School"
                            "</title></accountinfo></response>";
const QByteArray cRequest = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<request method=\"getaccountinfo\" "
                            "apiversion=\"1.2\" account=\"a\" username=\"u\" password=\"p\" />";

struct tServer
{
  httplib::Server Server;
  std::thread Thread;
  int Port = 0;
  tServer()
  {
    Server.Post(R"(/.*)", [](const httplib::Request&, httplib::Response& aResponse) {
      aResponse.set_content(cAnswer, "text/xml");
    });
    Port = Server.bind_to_any_port("127.0.0.1");
    Thread = std::thread([this] { Server.listen_after_bind(); });
    while (!Server.is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~tServer()
  {
    Server.stop();
    Thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port) + "/api/1.2"; }
};

tServer& Server()
{
  static tServer server;
  return server;
}

size_t Discard(char*, size_t aSize, size_t aCount, void*)
{
  return aSize * aCount;
}

void DirectPost(const std::string& aUrl)
{
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, aUrl.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, cRequest.constData());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(cRequest.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  benchmark::DoNotOptimize(curl_easy_perform(curl));
  curl_easy_cleanup(curl);
}

void BM_TableBurst(benchmark::State& aState)
{
  const int count = int(aState.range(0));
  const QString url = QString::fromStdString(Server().Url());
  auto table = std::make_unique<tAsyncHTTPManager>();
  for (auto _ : aState) {
    int answered = 0;
    for (int i = 0; i < count; ++i) {
      auto request = table->GetNewRequest(url, tHTTPRequestMethod::hrmPost);
      request->RequestDocument()->write(cRequest);
      request->SetRequestType(1);
      request->OnResponse = [&answered](tAsyncHTTPSend*) { ++answered; };
      table->Start(request);
    }
    while (answered < count)  // every answer arrives as an event: wait for the next one
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    aState.PauseTiming();
    while (table->RequestCount() > 0)  // the slots' hold is not part of the burst
      QThread::msleep(5);
    aState.ResumeTiming();
  }
  aState.SetItemsProcessed(aState.iterations() * count);
}
BENCHMARK(BM_TableBurst)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectSequential(benchmark::State& aState)
{
  const int count = int(aState.range(0));
  const std::string url = Server().Url();
  for (auto _ : aState)
    for (int i = 0; i < count; ++i)
      DirectPost(url);
  aState.SetItemsProcessed(aState.iterations() * count);
}
BENCHMARK(BM_DirectSequential)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectFourThreads(benchmark::State& aState)
{
  const int count = int(aState.range(0));
  const std::string url = Server().Url();
  for (auto _ : aState) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < tAsyncHTTPManager::cWorkerCount; ++t)
      threads.emplace_back([&] {
        while (next.fetch_add(1) < count)
          DirectPost(url);
      });
    for (std::thread& thread : threads)
      thread.join();
  }
  aState.SetItemsProcessed(aState.iterations() * count);
}
BENCHMARK(BM_DirectFourThreads)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
