// A teacher's results download as the service answers it: 30 students with 100 results each,
// handed to tCloudSync::DoGetResults, which reads every datum, merges it into the student's
// cached results and writes each student's cache files. The reference reads the same 3 000
// records with tResultInfo::ReadFromBytes alone: what decoding costs before any merge or file.
// Every round of the download starts from an empty cache (made while the clock is stopped).

#include "foundation/uOSCommon_Paths.h"
#include "online/uAsyncHTTP.h"
#include "online/uCloudSync.h"
#include "users/uCloudCacheUsers.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uResults.h"
#include "users/uUserSettings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Thirty students with 100 results each make the 3 000 records that both benchmarks handle per
// iteration and that the merge check expects.
constexpr int cStudents = 30;
constexpr int cResultsPerStudent = 100;

// Pads the index to two digits with '0', so 5 gives "s05" and 29 gives "s29"; FreshCache and the
// answer use it and so name the same students.
QString StudentName(int aIndex)
{
  return QStringLiteral("s%1").arg(aIndex, 2, 10, QLatin1Char('0'));
}

// Encodes one result in the rdv20 layout, and only the date and the score differ between records;
// a failed write aborts the run rather than timing an answer with missing data.
QByteArray ResultBytes(double aDate, int aScore)
{
  tResultInfo result;
  tExerciseType type;
  type.SetFromExerciseID(tExerciseID::excMelodyDict, tExSourceMaterial::esmNotSet);
  result.SetExerciseType(type);
  result.InitCourseResult(77, 0, 1, 2, "Course", "Module", "Lesson");
  result.SetUserID(999);
  result.SetDateTime(aDate);
  result.SetScore(aScore);
  result.SetQuestionsInLesson(10);
  result.SetQuestionsAnswered(10);
  QByteArray bytes;
  if (!result.WriteToBytes(bytes, tResultDataVersion::rdv20))
    std::abort();
  return bytes;
}

struct tBenchAccount
{
  // The temporary folder that the data root is pointed into; it is removed when the account is
  // destroyed.
  QTemporaryDir Dir;
  std::unique_ptr<tMainUserFileList> Users;
  std::unique_ptr<tCloudCacheUsers> Cache;
  std::unique_ptr<tCloudSync> Sync;
  // The service answer, built once in the constructor; DoGetResults gets it on every iteration and
  // the reference decodes it.
  tXMLresultResponse Answer;

  tBenchAccount()
  {
    // XDG_DATA_HOME points into Dir before gPath.Init runs, so paths built from the data root land
    // in the temporary folder.
    qputenv("XDG_DATA_HOME", Dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    gPath.Init();
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("acc"), tCloudApiVersion::cavApi12);
    gUserSettings = std::make_unique<tUserSettings>();
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    Users = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                gPath.UsersFolder());
    // The teacher has to log in or the run aborts; its login user then gets cloud names and online
    // authentication.
    if (!Users->LogUserIn({}, QStringLiteral("ann"), {}, false))
      std::abort();
    tLoginUser* teacher = Users->LoginUser();
    teacher->SetCloudUsername(QStringLiteral("ann"));
    teacher->SetCloudAccountname(QStringLiteral("acc"));
    teacher->SetUserAuthentication(tUserAuthentication::uaCloudOnline);
    // The providers return the pointer current at each call, so FreshCache can replace Cache
    // without registering the provider again.
    SetCloudSyncLocalUsers([this] { return Users.get(); });
    SetCloudSyncCacheUsers([this] { return Cache.get(); });
    Sync = std::make_unique<tCloudSync>(nullptr, nullptr);

    // Student s's result r gets date 45000 + r + s/100 and score 50 + r % 50: student 3's result 5
    // has date 45005.03 and score 55, and result 60 of any student scores 60.
    for (int s = 0; s < cStudents; ++s) {
      tXMLresultlist entry;
      entry.Username = StudentName(s);
      for (int r = 0; r < cResultsPerStudent; ++r) {
        tXMLresultData datum;
        datum.DataVersion = tResultDataVersion::rdv20;
        datum.DataBin = ResultBytes(45000.0 + r + s / 100.0, 50 + r % 50);
        entry.ResultList.push_back(std::move(datum));
      }
      Answer.push_back(std::move(entry));
    }
  }
  ~tBenchAccount()
  {
    // Sync goes first, and the providers are cleared before Cache and Users are freed, so no
    // provider is left holding a freed list.
    Sync.reset();
    SetCloudSyncCacheUsers(nullptr);
    SetCloudSyncLocalUsers(nullptr);
    Cache.reset();
    Users.reset();
    gAsyncHTTPManager.reset();
    gUserSettings.reset();
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
  }

  // The account's cached students, none of them with results yet.
  void FreshCache()
  {
    // The old cache object is freed before its folder is deleted and recreated empty; a new one
    // then loads the account and gets the 30 students, each saved to disk, and a failed save
    // aborts.
    Cache.reset();
    QDir cacheFolder(gPath.GetCloudCacheFolderPath());
    cacheFolder.removeRecursively();
    QDir().mkpath(cacheFolder.path());
    Cache = std::make_unique<tCloudCacheUsers>();
    Cache->LoadAccountUsers(QStringLiteral("acc"));
    for (int s = 0; s < cStudents; ++s) {
      auto* user = new tCloudCacheUser();
      user->SetCloudUsername(StudentName(s));
      user->SetFullyLoaded(true);
      Cache->Add(user);
      if (!Cache->SaveUser(*user))
        std::abort();
    }
  }
};

// Made after the application object and freed before it.
tBenchAccount* gAccount = nullptr;

// Valid only while main holds the account, between setting gAccount and clearing it.
tBenchAccount& Account()
{
  return *gAccount;
}

void BM_DoGetResults30x100(benchmark::State& aState)
{
  tBenchAccount& account = Account();
  for (auto _ : aState) {
    // Rebuilding the cache is kept out of the timing, so only DoGetResults is measured and each
    // round merges into students who have no results.
    aState.PauseTiming();
    account.FreshCache();
    aState.ResumeTiming();
    account.Sync->DoGetResults(account.Answer, 900000);
  }
  // Every result arrived in its student's cache.
  int merged = 0;
  // Counts what the last round merged: with a fresh cache for every round the total must be
  // exactly 30 × 100 = 3 000, and any other count marks the run as failed.
  for (int s = 0; s < cStudents; ++s)
    merged += account.Cache->FindUsername(StudentName(s))->GetResultList()->Count();
  if (merged != cStudents * cResultsPerStudent)
    aState.SkipWithError("not every result was merged");
  // Items are records, 3 000 per iteration.
  aState.SetItemsProcessed(aState.iterations() * cStudents * cResultsPerStudent);
}
BENCHMARK(BM_DoGetResults30x100)->Unit(benchmark::kMillisecond);

void BM_ReferenceReadFromBytes30x100(benchmark::State& aState)
{
  tBenchAccount& account = Account();
  for (auto _ : aState) {
    // Counts the successful decodes and passes the count to DoNotOptimize, so the decoding loop
    // cannot be optimized away.
    int read = 0;
    for (const tXMLresultlist& entry : account.Answer)
      for (const tXMLresultData& datum : entry.ResultList) {
        tResultInfo result;
        read += result.ReadFromBytes(datum.DataBin, datum.DataVersion) ? 1 : 0;
      }
    benchmark::DoNotOptimize(read);
  }
  aState.SetItemsProcessed(aState.iterations() * cStudents * cResultsPerStudent);
}
BENCHMARK(BM_ReferenceReadFromBytes30x100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Built once, after the application object and the benchmark flags, and shared by both
  // benchmarks.
  auto account = std::make_unique<tBenchAccount>();
  gAccount = account.get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Cleared before the account is freed, so Account() can never reach a freed object.
  gAccount = nullptr;
  account.reset();
  return 0;
}
