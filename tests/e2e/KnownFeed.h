// The feed of the end-to-end test and the benchmark: a hundred known draws and a notice, served
// by a data server of the test's own that holds the feed back until released and records uploads.
#pragma once

#include "core/Records.h"

#include "tests/support/LocalHttpServer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace e2e {
using namespace std::chrono_literals;

// Wednesday 16 July 2014, 12:00 UTC: the next draw after 14081 is 14082.
inline constexpr long long kServerTime = 1405512000;
// Draw number, six ascending reds, then the blue; the older draws count down from its number.
inline const DrawRecord kNewest{14081, 3, 7, 12, 19, 25, 31, 9};

// A hundred draws, newest first: the fixed newest one, then a repeatable mix.
inline std::vector<DrawRecord> knownDraws()
{
    std::vector<DrawRecord> draws{kNewest};
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same draws on
    // every run.
    unsigned state = 20140716;
    // Returns 1 to range. It uses the upper 16 bits because the low bits of such a generator
    // repeat after short cycles.
    auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<unsigned>(range)) + 1;
    };
    // Numbers run from 14080 down to 13982, which makes a hundred with the newest.
    for (int i = 1; i < 100; ++i) {
        // Indexed by the red itself, 1 to 33, so slot 0 stays unused.
        std::array<bool, 34> taken{};
        std::vector<int> reds;
        // A red already taken is skipped and another drawn, until six different ones are found.
        while (reds.size() < 6) {
            const int r = next(33);
            if (!taken[static_cast<std::size_t>(r)]) {
                taken[static_cast<std::size_t>(r)] = true;
                reds.push_back(r);
            }
        }
        std::sort(reds.begin(), reds.end());
        // The blue comes from the same sequence, so one more or one fewer call to next would
        // change every later draw.
        draws.push_back({kNewest[0] - i, reds[0], reds[1], reds[2], reds[3], reds[4], reds[5], next(16)});
    }
    return draws;
}

// Writes the winner entries first and then the numbers, both newest first. selfUrl goes only into
// the notice's link and is inserted unescaped.
inline std::string feedDocument(const std::string& selfUrl, std::size_t drawCount = 100)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml><servinfo><servtime>" +
                      std::to_string(kServerTime) + "</servtime></servinfo><lottodata><pool>523456789</pool>";
    auto draws = knownDraws();
    // The minimum keeps resize from growing the list: asking for 150 would otherwise append 50
    // blank draws.
    draws.resize(std::min(drawCount, draws.size()));
    for (std::size_t i = 0; i < draws.size(); ++i) {
        // Winners and bonus follow from the position: i = 8 gives 1 winner and 5080000.
        xml += "<winner><draw>" + std::to_string(draws[i][0]) + "</draw><winners>" + std::to_string(i % 7) +
               "</winners><bonus>" + std::to_string(5000000 + 10000 * static_cast<int>(i)) +
               "</bonus><openday>20140715</openday></winner>";
    }
    for (const DrawRecord& d : draws) {
        xml += "<data><draw>" + std::to_string(d[0]) + "</draw>";
        for (int k = 1; k <= 6; ++k) {
            // Index 0 is the draw number, so red k sits at index k and the blue at 7.
            xml += "<redball" + std::to_string(k) + ">" + std::to_string(d[static_cast<std::size_t>(k)]) +
                   "</redball" + std::to_string(k) + ">";
        }
        xml += "<blueball>" + std::to_string(d[7]) + "</blueball></data>";
    }
    xml += "</lottodata><advert><poster><build>140300</build><msg>Quorvel 15 已发布，点击了解</msg><url>" +
           selfUrl + "/donate.html</url></poster></advert></xml>";
    return xml;
}

// The data server of the test: holds the feed back until released, records the uploads.
class CFeedServer {
public:
    // `drawCount` draws in the feed (at most 100); with `holdBack` the feed waits for Release.
    explicit CFeedServer(std::size_t drawCount = 100, bool holdBack = true)
        : count(drawCount), released(!holdBack)
    {
        http.server.Get(R"(/index.php/Index/list_data14/uid/(-?\d+))",
                        [this](const httplib::Request& req, httplib::Response& res) {
                            // The wait below gives up this lock, so Release and uploads can get in
                            // while the feed is held.
                            std::unique_lock lock(mutex);
                            feedAsked = true;
                            askedUid = req.matches[1];
                            changed.notify_all();
                            // Returns at once if already released; after 30 s the feed is sent
                            // even without a release.
                            changed.wait_for(lock, 30s, [this] { return released; });
                            res.set_content(feedDocument(BaseUrl(), count), "text/xml; charset=utf-8");
                        });
        http.server.Post("/Post/post_exports2", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            uploads.push_back(req.body);
            changed.notify_all();
            res.set_content("ok", "text/plain");
        });
        // Started only once both handlers are registered.
        http.Start();
    }
    ~CFeedServer()
    {
        // Frees a handler still holding the feed, which could otherwise sit out its 30 s while the
        // server stops.
        Release();
        http.Stop();
    }

    std::string BaseUrl() const { return http.Url(); }
    // Lasting: nothing sets released back, so later feed requests are answered without waiting.
    void Release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // True at once if a request came earlier, false when the limit passes.
    bool WaitForFeedRequest(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [this] { return feedAsked; });
    }
    // Returns the first body received and leaves it in the list, so a second call gives the same
    // one.
    std::optional<std::string> WaitForUpload(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, limit, [this] { return !uploads.empty(); })) {
            return std::nullopt;
        }
        return uploads.front();
    }
    std::size_t UploadCount()
    {
        std::lock_guard lock(mutex);
        return uploads.size();
    }
    // The uid from the latest feed request's path, with its sign; empty before the first.
    std::string AskedUid()
    {
        std::lock_guard lock(mutex);
        return askedUid;
    }

private:
    // Declared first, so it is destroyed after the mutex and the data its handlers use; the
    // destructor therefore has to stop it explicitly.
    CLocalHttpServer http;
    std::size_t count;
    // Guards every member below it; count is only read after construction.
    std::mutex mutex;
    // Shared by waits for different things, so each change wakes all waiters and each checks its
    // own condition.
    std::condition_variable changed;
    bool released;
    bool feedAsked = false;
    std::string askedUid;
    std::vector<std::string> uploads;
};

} // namespace e2e
