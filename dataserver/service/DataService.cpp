#include "dataserver/service/DataService.h"

#include "backtest/ReportJson.h"
#include "core/AsciiText.h"
#include "core/DrawCalendar.h"
#include "core/LotteryRules.h"
#include "dataserver/service/BacktestPage.h"
#include "dataserver/service/FeedDocument.h"
#include "dataserver/service/MemoryRateLimiter.h"
#include "dataserver/service/Pages.h"
#include "dataserver/service/UploadWindow.h"
#include "dataserver/store/HistoryImport.h"
#include "dataserver/store/SampleHistory.h"
#include "dataserver/store/UploadForm.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int feedDraws = 100;
constexpr const char* htmlText = "text/html; charset=utf-8";
constexpr std::string_view feedPrefix = "/index.php/Index/list_data14/uid/";

void addSecurityHeaders(CHttpResponse& response)
{
    response.headers.insert(
        response.headers.end(),
        {
            {"X-Content-Type-Options", "nosniff"},
            {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; "
                                        "form-action 'none'; frame-ancestors 'none'"},
            {"Referrer-Policy", "no-referrer"},
            {"X-Frame-Options", "DENY"},
            {"Cache-Control", "no-store"},
        });
}

bool isFormContentType(std::string type)
{
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    return asciiLower(type) == "application/x-www-form-urlencoded";
}

// No request of ours has a body longer than an upload's.
CHttpEngineOptions bodyLimited(CHttpEngineOptions http)
{
    http.maxBodyBytes = std::min(http.maxBodyBytes, maxUploadBodyBytes);
    return http;
}

std::unique_ptr<CRateLimiter> limiterFor(int perMinute)
{
    return perMinute > 0 ? std::make_unique<CMemoryRateLimiter>(perMinute) : nullptr;
}

} // namespace

CDataService::CDataService(CDrawStore& store, Clock clock, std::string publicBaseUrl,
                           CDataServiceOptions options)
    : store(store), clock(std::move(clock)), publicBaseUrl(std::move(publicBaseUrl)), options(options),
      feedCache(
          [this]() -> std::optional<CFeedCache::CVersionedFeed> {
              const std::optional<CFeedSnapshot> feed = this->store.ReadFeed(0, feedDraws);
              if (!feed)
                  return std::nullopt;
              std::vector<CNotice> extra;
              if (feed->sample)
                  extra.push_back(sampleNotice(this->publicBaseUrl + "/"));
              return CFeedCache::CVersionedFeed{renderSharedFeed(*feed, extra), feed->sharedVersion};
          },
          [this] { return this->store.SharedVersion(); }, options.feedCheckMs),
      engine(bodyLimited(options.http),
             [this](const CHttpRequest& request, CHttpResponse& response) { Route(request, response); }),
      uidLimiter(limiterFor(options.uploadsPerUidPerMinute)),
      addressLimiter(limiterFor(options.uploadsPerAddressPerMinute))
{
}

CDataService::~CDataService()
{
    Stop();
}

void CDataService::SetLogging(bool on)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    logging = on;
    engine.SetLogSink(on ? sink : nullptr);
}

void CDataService::SetLogSink(CHttpEngine::LogSink newSink)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    sink = std::move(newSink);
    engine.SetLogSink(logging ? sink : nullptr);
}

void CDataService::SetUidLimiter(std::unique_ptr<CRateLimiter> limiter)
{
    uidLimiter = std::move(limiter);
}

void CDataService::SetAddressLimiter(std::unique_ptr<CRateLimiter> limiter)
{
    addressLimiter = std::move(limiter);
}

void CDataService::Route(const CHttpRequest& request, CHttpResponse& response)
{
    addSecurityHeaders(response);
    const bool get = request.method == "GET" || request.method == "HEAD";
    const std::string& path = request.path;
    if (get && path.rfind(feedPrefix, 0) == 0 && path.find('/', feedPrefix.size()) == std::string::npos)
        Feed(path.substr(feedPrefix.size()), response);
    else if (request.method == "POST" && path == "/Post/post_exports2")
        Upload(request, response);
    else if (get && path == "/shuangseqiu/confirm.html")
        response.Set(
            200, confirmPage(request.Query("playcode"), request.Query("datalist"), request.Query("multi")),
            htmlText);
    else if (get && path == "/donate.html")
        response.Set(200, donationPage(), htmlText);
    else if (get && path == "/")
        Status(response);
    else if (get && path == "/backtest.html")
        Backtest(response);
    else if (!get && request.method != "POST")
        response.Set(405, "method not allowed\n");
    else
        response.Set(404, "not found\n");
}
bool CDataService::PrepareStore(const CStoreStart& start, std::string* problem)
{
    std::string ignored;
    std::string& why = problem ? *problem : ignored;
    const std::optional<CStoreStatus> status = store.Status();
    if (!status) {
        why = "the database cannot be read";
        return false;
    }
    nextSampleDue = 0;
    if (start.sample) {
        if (status->draws > 0 && !status->sample) {
            why = "--sample needs a database without real results; this one holds " +
                  std::to_string(status->draws) + " draws";
            return false;
        }
        const std::vector<CStoredDraw> history = sampleHistory(clock());
        if (status->draws == 0 && !history.empty() &&
            store.FillSample(history, samplePool(history.back().numbers[0])) && logging)
            std::fprintf(stderr, "quorvel-dataserver: serving a generated sample history of %zu draws, marked as such\n",
                         history.size());
        return true;
    }
    if (status->draws > 0 && !status->sample)
        return true;
    return ImportHistory(start.historyFiles, why);
}

// A store without real results takes the published history; the sample (of an earlier run)
// goes with the first import.
bool CDataService::ImportHistory(const std::vector<std::string>& files, std::string& why)
{
    int added = 0;
    for (const std::string& file : files) {
        const CImportReport report = importHistoryFile(store, file);
        if (!report.stored && !report.error.empty()) {
            if (logging)
                std::fprintf(stderr, "quorvel-dataserver: %s", importSummary(report, file).c_str());
            continue;
        }
        added += report.added;
    }
    const std::optional<CStoreStatus> status = store.Status();
    if (!status) {
        why = "the database cannot be read";
        return false;
    }
    if (logging && added > 0)
        std::fprintf(stderr, "quorvel-dataserver: no real results were stored; imported %d draws of the published history\n",
                     added);
    else if (logging && status->draws == 0)
        std::fprintf(stderr, "quorvel-dataserver: no draws stored and no published history found; the feed has "
                             "no draws until results are imported (serve --sample serves a generated one)\n");
    return true;
}

void CDataService::ExtendSample()
{
    const std::int64_t now = clock();
    if (now < nextSampleDue.load())
        return;
    std::lock_guard<std::mutex> lock(sampleMutex);
    if (now < nextSampleDue.load())
        return;
    const std::optional<CStoreStatus> status = store.Status();
    if (!status)
        return;
    if (!status->sample) {
        nextSampleDue = std::numeric_limits<std::int64_t>::max(); // real results from now on
        return;
    }
    const std::vector<CStoredDraw> due = sampleDrawsBetween(beijingDrawTime(status->newestDay), now);
    if (!due.empty() && !store.ExtendSample(due, samplePool(due.back().numbers[0])))
        return; // try again at the next request
    nextSampleDue = firstDrawTimeAfter(now);
}

void CDataService::Feed(const std::string& uidText, CHttpResponse& response)
{
    // The uid segment: a signed 32-bit decimal as the program writes it with "%d".
    const std::optional<std::int32_t> uid = parseInt32(uidText);
    if (!uid)
        return response.Set(404, "not found\n");
    ExtendSample();
    const std::shared_ptr<const CSharedFeed> shared = feedCache.Get(store.SharedChanges());
    const std::int64_t now = clock();
    const std::optional<std::vector<PredictionRecord>> predictions = store.Predictions(*uid);
    if (!shared || !predictions)
        return response.Set(500, "database unavailable\n");
    response.Set(200, assembleFeed(*shared, now, *predictions), "text/xml; charset=utf-8");
}

// Refuses with 429 when `key` has used up its allowance; false when the request may go on.
bool CDataService::Limited(CRateLimiter* limiter, const std::string& key, CHttpResponse& response)
{
    const int wait = limiter ? limiter->Take(key, clock()) : 0;
    if (wait == 0)
        return false;
    response.Set(429, "too many uploads; try again later\n");
    response.headers.emplace_back("Retry-After", std::to_string(wait));
    return true;
}

void CDataService::Upload(const CHttpRequest& request, CHttpResponse& response)
{
    if ((!request.loopback || options.limitLoopbackUploads) &&
        Limited(addressLimiter.get(), request.peer, response))
        return;
    if (!isFormContentType(request.Header("Content-Type")))
        return response.Set(400, "bad request: expected application/x-www-form-urlencoded\n");
    std::string problem;
    const std::optional<CUploadForm> form = parseUploadForm(request.body, &problem);
    if (!form)
        return response.Set(400, "bad request: " + problem + "\n");
    const std::optional<std::vector<CStoredDraw>> newest = store.NewestDraws(uploadDrawWindow);
    if (!newest)
        return response.Set(500, "database unavailable\n");
    if (!isDrawNearNewest(form->draw, *newest, uploadDrawWindow, clock()))
        return response.Set(400,
                            "bad request: draw " + std::to_string(form->draw) + " is not a coming draw\n");
    if (Limited(uidLimiter.get(), std::to_string(form->uid), response))
        return;
    if (!store.AddPredictions(*form, clock()))
        return response.Set(500, "database unavailable\n");
    response.Set(200, "ok");
}

void CDataService::Status(CHttpResponse& response)
{
    ExtendSample();
    const std::optional<CStoreStatus> status = store.Status();
    if (!status)
        return response.Set(500, "database unavailable\n");
    response.Set(200, statusPage(*status, clock()), htmlText);
}

void CDataService::Backtest(CHttpResponse& response)
{
    const std::optional<std::string> json = store.LatestBacktestReport();
    if (!json)
        return response.Set(500, "database unavailable\n");
    // Stored only after it was checked; a report that no longer reads shows as none.
    response.Set(200, backtestPage(json->empty() ? std::nullopt : reportFromJson(*json)), htmlText);
}

int CDataService::Bind(const std::string& host, int port)
{
    return engine.Listen(host, port);
}

int CDataService::Adopt(int listeningSocket)
{
    return engine.Adopt(listeningSocket);
}

bool CDataService::Run()
{
    std::unique_lock<std::mutex> lock(runMutex);
    if (stopRequested) {
        runState = 2;
        return true;
    }
    runState = 1;
    if (!engine.Start()) {
        runState = 2;
        runWake.notify_all();
        return false;
    }
    runWake.wait(lock, [this] { return stopRequested; });
    engine.Stop();
    runState = 2;
    runWake.notify_all();
    return true;
}

void CDataService::Stop()
{
    std::unique_lock<std::mutex> lock(runMutex);
    stopRequested = true;
    runWake.notify_all();
    runWake.wait(lock, [this] { return runState != 1; });
}
