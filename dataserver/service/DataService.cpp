/*
 * Answers HTTP requests for lottery feeds, prediction uploads and a few pages out of a draw store.
 * Route answers at once what needs no database and leaves the rest as a deferred call, with a
 * memory-only fallback for the feed and the status page. A feed tries FeedFromMemory, then Feed,
 * which joins the shared text of feedCache to the uid's block of uidBlocks, then HeldFeed when a
 * read fails. Uploads pass their checks before anything is stored, then drop the uid's held block.
 * nextSampleDue ties PrepareStore and ExtendSample to FeedFromMemory; Run and Stop meet through
 * runMutex.
 */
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
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

constexpr int feedDraws = 100;
constexpr const char* htmlText = "text/html; charset=utf-8";
// Ends in a slash, so what follows it in a path is the uid segment itself.
constexpr std::string_view feedPrefix = "/index.php/Index/list_data14/uid/";

// Browsers load nothing for these pages but inline styles: scripts, images and form submissions
// are refused by the policy. X-Frame-Options repeats frame-ancestors for browsers that know only
// the older header, and no-store keeps feeds with an owner's predictions out of caches.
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

// Compares the media type alone, without parameters or case: "Application/X-WWW-Form-Urlencoded ;
// charset=UTF-8" is cut at the semicolon, loses the space left at its end, and matches in lower
// case.
bool isFormContentType(std::string type)
{
    // Without a semicolon find gives npos, and substr then keeps the whole text.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    return asciiLower(type) == "application/x-www-form-urlencoded";
}

// No request of ours has a body longer than an upload's.
CHttpEngineOptions bodyLimited(CHttpEngineOptions http)
{
    // The smaller value wins, so options may lower the limit but cannot raise it above what an
    // upload needs.
    http.maxBodyBytes = std::min(http.maxBodyBytes, maxUploadBodyBytes);
    return http;
}

// Zero or a negative rate gives null, which Limited takes as no limit.
std::unique_ptr<CRateLimiter> limiterFor(int perMinute)
{
    return perMinute > 0 ? std::make_unique<CMemoryRateLimiter>(perMinute) : nullptr;
}

// The first draws were in February 2003.
constexpr std::int32_t firstDrawDay = 20030223;

// What is wrong with a stored draw that the feed would serve, or null: a byte changed inside
// the database file passes SQLite's own checks.
const char* drawRowProblem(const CStoredDraw& draw)
{
    RedNumbers reds{};
    for (int i = 0; i < lottery::redsPerDraw; ++i)
        reds[static_cast<std::size_t>(i)] = draw.numbers[record::drawFirstRed + i];
    // The numbers are checked before the day, so a row with both wrong is reported for its
    // numbers.
    if (const char* problem = numbersProblem(reds, draw.numbers[record::drawBlue]))
        return problem;
    const std::int32_t day = draw.winner[record::winnerOpenDay];
    // Days are written as yyyymmdd, so a plain comparison orders them. 20030230 is late enough but
    // no real day; 20030222 is a real day but too early. Both are refused.
    if (!isRealDay(day) || day < firstDrawDay)
        return "not a plausible draw day";
    return nullptr;
}

// Looks at the six reds and the blue only; the other fields of the record are not checked here.
// Null means the numbers are good.
const char* predictionRowProblem(const PredictionRecord& prediction)
{
    RedNumbers reds{};
    for (int i = 0; i < lottery::redsPerDraw; ++i)
        reds[static_cast<std::size_t>(i)] = prediction[record::predictionFirstRed + i];
    return numbersProblem(reds, prediction[record::predictionBlue]);
}

// One empty text shared by every feed without predictions, so that SendFeed always has a piece to
// put in the predictions' place and no answer allocates its own.
std::shared_ptr<const std::string> noPredictions()
{
    static const auto none = std::make_shared<const std::string>();
    return none;
}

// Answers that the database did not answer in time, or failed.
void storeFailed(CHttpResponse& response, int retryAfterSeconds)
{
    // Only a database that does not answer is worth a retry, hence 503 with Retry-After; any other
    // failure is a plain 500. Call this right after the failed store call, before another one can
    // change what lastStoreFailure reports.
    if (lastStoreFailure() == StoreFailure::unavailable) {
        response.Set(503, "service unavailable: the database does not answer; try again later\n");
        response.headers.emplace_back("Retry-After", std::to_string(retryAfterSeconds));
        return;
    }
    response.Set(500, "database unavailable\n");
}

} // namespace

// The callbacks capture this and name members through this->, because the parameters of the same
// names are moved from and gone after construction. The feed's loader also logs through engine,
// which is built after feedCache, so it must not run before the constructor is done.
CDataService::CDataService(CDrawStore& store, Clock clock, std::string publicBaseUrl,
                           CDataServiceOptions options)
    : store(store), clock(std::move(clock)), publicBaseUrl(std::move(publicBaseUrl)), options(options),
      feedCache(
          [this]() -> std::optional<CFeedCache::CVersionedFeed> {
              std::optional<CFeedSnapshot> feed = this->store.ReadFeed(0, feedDraws);
              if (!feed)
                  return std::nullopt;
              // Done before rendering, so a damaged row never gets into the held text, and the
              // check is made once for each read instead of once for each feed.
              LeaveOutBadDraws(*feed);
              std::vector<CNotice> extra;
              if (feed->sample)
                  extra.push_back(sampleNotice(this->publicBaseUrl + "/"));
              // The version is the one that came with the snapshot. Asking for it separately could
              // pair older text with a newer version, and the change between them would go
              // unnoticed.
              return CFeedCache::CVersionedFeed{renderSharedFeed(*feed, extra), feed->sharedVersion};
          },
          [this] { return this->store.SharedVersion(); }, options.feedCheckMs, options.checkClock),
      uidBlocks(options.uidCacheBytes),
      engine(bodyLimited(options.http),
             [this](const CHttpRequest& request, CHttpResponse& response) { Route(request, response); }),
      uidLimiter(limiterFor(options.uploadsPerUidPerMinute)),
      addressLimiter(limiterFor(options.uploadsPerAddressPerMinute))
{
}

CDataService::~CDataService()
{
    // The limiters, the log sink and the run state are declared after engine and so are destroyed
    // before it; serving has to end first, while the callbacks can still use them.
    Stop();
}

void CDataService::SetLogging(bool on)
{
    // The sink is remembered while logging is off, so turning it on again restores it. The lock
    // covers the engine call too, so that two setters at once cannot leave the engine with a sink
    // that does not match these members.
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

// Null removes the limit. Call it before Run: the old limiter is destroyed here, while uploads
// under way use it through a plain pointer without a lock.
void CDataService::SetUidLimiter(std::unique_ptr<CRateLimiter> limiter)
{
    uidLimiter = std::move(limiter);
}

// The same holds as for SetUidLimiter: null means no limit, and it belongs before Run.
void CDataService::SetAddressLimiter(std::unique_ptr<CRateLimiter> limiter)
{
    addressLimiter = std::move(limiter);
}

void CDataService::Route(const CHttpRequest& request, CHttpResponse& response)
{
    // Added ahead of the branches, so that no branch can forget them.
    addSecurityHeaders(response);
    const bool get = request.method == "GET" || request.method == "HEAD";
    const std::string& path = request.path;
    // What needs the database runs on the engine's workers, with a deadline; the rest here.
    if (get && path.rfind(feedPrefix, 0) == 0 && path.find('/', feedPrefix.size()) == std::string::npos) {
        // The path has no further slash, so this is the whole last segment. It may be empty or no
        // number; Feed and HeldFeed then answer 404.
        const std::string uid = path.substr(feedPrefix.size());
        const std::string secret = request.Query("secret");
        // Tried first because it needs no database and spares the request a wait for a worker.
        if (FeedFromMemory(uid, secret, response))
            return;
        // The texts are captured by value, since the call runs later on another thread. The
        // fallback takes no secret because HeldFeed leaves the predictions out anyway.
        response.deferred = [this, uid, secret](CHttpResponse& r) { Feed(uid, secret, r); };
        response.fallback = [this, uid](CHttpResponse& r) { HeldFeed(uid, r); };
    } else if (request.method == "POST" && path == "/Post/post_exports2") {
        // Keeps a copy of the whole request, body included. There is no fallback: an upload cannot
        // be accepted without the database.
        response.deferred = [this, request](CHttpResponse& r) { Upload(request, r); };
    } else if (get && path == "/shuangseqiu/confirm.html") {
        response.Set(
            200, confirmPage(request.Query("playcode"), request.Query("datalist"), request.Query("multi")),
            htmlText);
    } else if (get && path == "/donate.html") {
        response.Set(200, donationPage(), htmlText);
    } else if (get && path == "/") {
        response.deferred = [this](CHttpResponse& r) { Status(r); };
        response.fallback = [this](CHttpResponse& r) { StatusFromMemory(r); };
    } else if (get && path == "/backtest.html") {
        response.deferred = [this](CHttpResponse& r) { Backtest(r); };
    } else if (!get && request.method != "POST") {
        // Reached by methods such as PUT on any path. A GET of the upload path, or a POST to a
        // page, goes on to the 404 below.
        response.Set(405, "method not allowed\n");
    } else {
        response.Set(404, "not found\n");
    }
}

void CDataService::LeaveOutBadDraws(CFeedSnapshot& feed)
{
    // The draw's number is part of the throttle key, so that one bad row logged again and again
    // does not hide another.
    std::erase_if(feed.draws, [&](const CStoredDraw& draw) {
        const char* problem = drawRowProblem(draw);
        if (problem)
            engine.LogThrottled("bad draw row " + std::to_string(draw.numbers[0]),
                                "the stored draw " + std::to_string(draw.numbers[0]) +
                                    " is left out of the feed: " + problem);
        return problem != nullptr;
    });
}

// Call it before serving. A store with real results is left as it is: the sample is refused, and
// history files are not even read.
bool CDataService::PrepareStore(const CStoreStart& start, std::string* problem)
{
    std::string ignored;
    std::string& why = problem ? *problem : ignored;
    const std::optional<CStoreStatus> status = store.Status();
    if (!status) {
        why = "the database cannot be read";
        return false;
    }
    // Makes the next ExtendSample look at the store again, even if an earlier one had found real
    // results and switched itself off.
    nextSampleDue = 0;
    if (start.sample) {
        if (status->draws > 0 && !status->sample) {
            why = "--sample needs a database without real results; this one holds " +
                  std::to_string(status->draws) + " draws";
            return false;
        }
        const std::vector<CStoredDraw> history = sampleHistory(clock());
        // Only an empty store is filled; one that already holds a sample keeps it, and
        // ExtendSample adds what is missing. FillSample stands before logging in the condition, so
        // the store is filled with logging off too. The check for an empty history guards back().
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
        // A file that fails is logged and passed over, so one missing or unreadable file does not
        // keep the others from being imported.
        if (!report.stored && !report.error.empty()) {
            if (logging)
                std::fprintf(stderr, "quorvel-dataserver: %s", importSummary(report, file).c_str());
            continue;
        }
        added += report.added;
    }
    // Read again because the imports may have changed it. Only a failed read makes the result
    // false: a store still without draws is served with an empty feed.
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

// Runs at the start of each feed or status answer that goes to the database, so it must cost next
// to nothing when no draw is due: usually one clock read and one atomic load.
void CDataService::ExtendSample()
{
    const std::int64_t now = clock();
    if (now < nextSampleDue.load())
        return;
    std::lock_guard<std::mutex> lock(sampleMutex);
    // Checked again under the lock: of several requests that arrive at a draw time, the first adds
    // the draws and the others find the work done.
    if (now < nextSampleDue.load())
        return;
    const std::optional<CStoreStatus> status = store.Status();
    if (!status)
        return;
    if (!status->sample) {
        // No clock reaches this value, so later calls return at the first check, and
        // FeedFromMemory is no longer held back by it.
        nextSampleDue = std::numeric_limits<std::int64_t>::max(); // real results from now on
        return;
    }
    // Starts from the newest stored draw and not from the last call, so a server that stood still
    // for weeks catches up on all the draws in between.
    const std::vector<CStoredDraw> due = sampleDrawsBetween(beijingDrawTime(status->newestDay), now);
    if (!due.empty() && !store.ExtendSample(due, samplePool(due.back().numbers[0])))
        return; // try again at the next request
    // Set only after the draws are stored or none were due. After a failure the old time stays in
    // the past, which also sends feeds past FeedFromMemory to Feed, where the work is tried again.
    nextSampleDue = firstDrawTimeAfter(now);
}

void CDataService::Feed(const std::string& uidText, const std::string& secret, CHttpResponse& response)
{
    // The uid segment: a signed 32-bit decimal as the program writes it with "%d".
    const std::optional<std::int32_t> uid = parseInt32(uidText);
    if (!uid)
        return response.Set(404, "not found\n");
    // Comes before the shared part is fetched, so that a sample draw just due is already in this
    // feed.
    ExtendSample();
    std::shared_ptr<const CSharedFeed> shared = feedCache.Get(store.SharedChanges());
    // No shared part could be had, so HeldFeed decides between older text and 503.
    if (!shared)
        return HeldFeed(uidText, response);
    // A bound uid's predictions are shown with its secret only; others get the shared part. The
    // verdict is read afresh: a block held is only ever given to one who may see it.
    const std::string hash = isOwnerSecretText(secret) ? ownerSecretHash(secret) : std::string();
    // The time and the cache's generation are taken before the database is read. Taken afterwards,
    // they would make the check look newer than the state it rests on, and a change made during
    // the read could be missed.
    CUidBlockCache::CCheck check{std::nullopt, CheckNow(), uidBlocks.Generation()};
    const std::optional<CUidState> state = store.UidState(*uid, hash);
    if (!state)
        return HeldFeed(uidText, response);
    // A stranger's feed looks like that of a uid without predictions: it is answered 200 with an
    // empty block, and the predictions are not even read.
    std::shared_ptr<const std::string> block =
        state->verdict == OwnerVerdict::stranger ? noPredictions() : PredictionBlock(*uid, state->version);
    if (!block)
        return HeldFeed(uidText, response);
    // FeedFromMemory later holds a secret's hash against this value, which is how it can tell the
    // owner without the database.
    check.bound = state->bound;
    uidBlocks.Confirm(*uid, state->version, check);
    SendFeed(shared, std::move(block), response);
}

// Milliseconds from the same source that feedCache is given. By default that is the steady clock,
// so setting the system time cannot make a check look fresh or stale; clock counts seconds since
// 1970 and is not to be mixed with it.
std::int64_t CDataService::CheckNow() const
{
    if (options.checkClock)
        return options.checkClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool CDataService::FeedFromMemory(const std::string& uidText, const std::string& secret, CHttpResponse& response)
{
    const std::optional<std::int32_t> uid = parseInt32(uidText);
    // False only means that Feed must do the work, also for a malformed uid, which gets its 404
    // there. An interval of 0 asks for a check at every feed, and a sample draw that is due must
    // first be stored by ExtendSample.
    if (!uid || options.feedCheckMs <= 0 || clock() >= nextSampleDue.load())
        return false;
    std::shared_ptr<const CSharedFeed> shared = feedCache.Peek(store.SharedChanges());
    if (!shared)
        return false;
    const std::optional<CUidBlockCache::CHeld> held = uidBlocks.Recent(*uid, CheckNow(), options.feedCheckMs);
    if (!held)
        return false;
    const std::string hash = isOwnerSecretText(secret) ? ownerSecretHash(secret) : std::string();
    // The secret is judged at every request, though the block is already in memory. Whoever is not
    // the owner gets the empty block, as in Feed.
    const bool owner = ownerVerdict(held->bound, hash) == OwnerVerdict::owner;
    SendFeed(shared, owner ? held->block : noPredictions(), response);
    ++feedsFromMemory;
    return true;
}

void CDataService::SendFeed(const std::shared_ptr<const CSharedFeed>& shared,
                            std::shared_ptr<const std::string> predictions, CHttpResponse& response)
{
    // The body stays empty because the pieces carry the answer, in document order: a head made for
    // the present time, the draws, the predictions, the tail. The pointers to lottery and tail
    // share ownership of the whole CSharedFeed, so the text is not copied and outlives a refresh
    // of the cache while it is being sent.
    response.Set(200, std::string(), "text/xml; charset=utf-8");
    // The shared part and the predictions as held, shared by every answer under way.
    response.pieces = {std::make_shared<const std::string>(feedHead(clock())),
                       std::shared_ptr<const std::string>(shared, &shared->lottery), std::move(predictions),
                       std::shared_ptr<const std::string>(shared, &shared->tail)};
}

std::shared_ptr<const std::string> CDataService::PredictionBlock(std::int32_t uid, std::uint64_t version)
{
    // The lookup names the version, so a block rendered before a change is not taken for the
    // present one.
    if (std::shared_ptr<const std::string> held = uidBlocks.Find(uid, version))
        return held;
    std::optional<CVersionedPredictions> read;
    if (version == 0)
        read.emplace(); // the uid's predictions never changed: it has none
    else
        read = store.VersionedPredictions(uid);
    // Null says that the read failed, which differs from a block without predictions: the caller
    // then turns to HeldFeed and does not claim that the uid has none.
    if (!read)
        return nullptr;
    std::erase_if(read->predictions, [&](const PredictionRecord& p) {
        const char* problem = predictionRowProblem(p);
        if (problem)
            engine.LogThrottled("bad prediction row", "a stored prediction of uid " + std::to_string(uid) +
                                                          " is left out of the feed: " + problem);
        return problem != nullptr;
    });
    auto block = std::make_shared<const std::string>(renderPredictions(read->predictions));
    // Filed under the version that came with the read, which may be newer than the one asked for.
    // If version 7 was asked and an upload made it 8 before the read, the text belongs to 8.
    // Version 0 is not held, as it costs no read to make again.
    if (version != 0)
        uidBlocks.Put(uid, read->version, block);
    return block;
}

void CDataService::HeldFeed(const std::string& uidText, CHttpResponse& response)
{
    // Checked here as well, since the fallback can run without Feed having looked at the uid.
    if (!parseInt32(uidText))
        return response.Set(404, "not found\n");
    std::int64_t ageMs = 0;
    const std::shared_ptr<const CSharedFeed> held = feedCache.Held(&ageMs);
    if (!held) {
        response.Set(503, "service unavailable: the database does not answer; try again later\n");
        response.headers.emplace_back("Retry-After", std::to_string(options.http.retryAfterSeconds));
        return;
    }
    // The draws, pool and notices as last read; the installation's predictions cannot be had.
    response.Set(200, assembleFeed(*held, clock(), {}), "text/xml; charset=utf-8");
    // Whole seconds, rounded down: 2999 ms gives an Age of 2.
    response.headers.emplace_back("Age", std::to_string(ageMs / 1000));
    response.headers.emplace_back("X-Feed-Source", "memory: the database does not answer; predictions left out");
}

// Refuses with 429 when `key` has used up its allowance; false when the request may go on.
bool CDataService::Limited(CRateLimiter* limiter, const std::string& key, CHttpResponse& response)
{
    // Take gives the seconds to wait, 0 when the request is admitted; they go into Retry-After
    // unchanged.
    const int wait = limiter ? limiter->Take(key, clock()) : 0;
    if (wait == 0)
        return false;
    response.Set(429, "too many uploads; try again later\n");
    response.headers.emplace_back("Retry-After", std::to_string(wait));
    return true;
}

void CDataService::Upload(const CHttpRequest& request, CHttpResponse& response)
{
    // The cheapest check comes first, so a client over its limit costs neither parsing nor a
    // database read. Loopback clients skip it unless limitLoopbackUploads is set.
    if ((!request.loopback || options.limitLoopbackUploads) &&
        Limited(addressLimiter.get(), request.peer, response))
        return;
    if (!isFormContentType(request.Header("Content-Type")))
        return response.Set(400, "bad request: expected application/x-www-form-urlencoded\n");
    std::string problem, secret;
    const std::optional<CUploadForm> form = parseUploadForm(request.body, &problem, &secret);
    if (!form)
        return response.Set(400, "bad request: " + problem + "\n");
    const std::optional<std::vector<CStoredDraw>> newest = store.NewestDraws(uploadDrawWindow);
    if (!newest)
        return storeFailed(response, options.http.retryAfterSeconds);
    // Checked before ClaimUid, so an upload for an impossible draw cannot bind a uid to its
    // secret.
    if (!isDrawNearNewest(form->draw, *newest, uploadDrawWindow, clock()))
        return response.Set(400,
                            "bad request: draw " + std::to_string(form->draw) + " is not a coming draw\n");
    // Counted per uid and secret: a stranger's flood under the uid uses up only its own allowance.
    const std::string hash = ownerSecretHash(secret);
    // For uid 42 the key is "42" without a secret and "42:" followed by the hash with one, so the
    // owner and a stranger draw on separate allowances.
    if (Limited(uidLimiter.get(), std::to_string(form->uid) + (hash.empty() ? "" : ":" + hash), response))
        return;
    // This may bind the uid to the hash, so it comes after every check that can refuse the upload
    // for its form, draw or rate.
    const std::optional<OwnerVerdict> verdict = store.ClaimUid(form->uid, hash);
    if (!verdict)
        return storeFailed(response, options.http.retryAfterSeconds);
    if (*verdict == OwnerVerdict::stranger) {
        engine.LogThrottled("upload refused: not the owner",
                            "an upload for uid " + std::to_string(form->uid) + " from " + request.peer +
                                " refused: " + (hash.empty() ? "no secret" : "not the secret") +
                                " the uid is bound to");
        return response.Set(403, "forbidden: this uid belongs to another installation\n");
    }
    const bool added = store.AddPredictions(*form, clock());
    // Done before the result is looked at, so the block is dropped after a failed write too; the
    // next feed then reads it afresh.
    uidBlocks.Drop(form->uid); // the version moved too: this only gives the memory back sooner
    if (!added)
        return storeFailed(response, options.http.retryAfterSeconds);
    response.Set(200, "ok");
}

void CDataService::Status(CHttpResponse& response)
{
    ExtendSample();
    const std::optional<CStoreStatus> status = store.Status();
    if (!status)
        return StatusFromMemory(response);
    response.Set(200, statusPage(*status, clock()), htmlText);
}

// Uses nothing but feedCache and the engine, so it can run while the store hangs. The page is sent
// with 503, so that a monitor watching the status code sees the outage.
void CDataService::StatusFromMemory(CHttpResponse& response)
{
    std::int64_t ageMs = 0;
    const bool held = feedCache.Held(&ageMs) != nullptr;
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>quorvel-dataserver</title>"
                       "</head><body><h1>quorvel-dataserver</h1><p>The database does not answer.</p><p>";
    page += held ? "The feed is served from memory, as read " + std::to_string(ageMs / 1000) +
                       " s ago, without the installations' predictions."
                 : "No feed is held in memory: feeds are answered 503 until the database answers.";
    page += "</p><p>Connections open: " + std::to_string(engine.OpenConnections()) + "</p></body></html>\n";
    response.Set(503, page, htmlText);
    response.headers.emplace_back("Retry-After", std::to_string(options.http.retryAfterSeconds));
}

void CDataService::Backtest(CHttpResponse& response)
{
    // No value means that the read failed; an empty text means that no report is stored, which is
    // shown as a page and not as an error.
    const std::optional<std::string> json = store.LatestBacktestReport();
    if (!json)
        return storeFailed(response, options.http.retryAfterSeconds);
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

// The lock is held from the first check to the end, except while waiting. A Stop that comes during
// Start therefore blocks until the wait begins, and its request is seen there.
bool CDataService::Run()
{
    std::unique_lock<std::mutex> lock(runMutex);
    // stopRequested is never cleared, so once stopped the service does not serve again.
    if (stopRequested) {
        runState = 2;
        return true;
    }
    runState = 1;
    if (!engine.Start()) {
        // Stop waits for any state but 1, so a failed start must leave it as well, or a Stop from
        // another thread would wait for ever.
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
    // Returns at once when Run has not begun or is already over. Otherwise the lock comes back
    // only as Run returns, after the engine has been stopped.
    runWake.wait(lock, [this] { return runState != 1; });
}
