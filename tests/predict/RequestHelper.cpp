// A program that runs one prediction request and is ended at a chosen point of it, for the
// outbox tests (the test gives it its own outbox through XDG_STATE_HOME):
//   quorvel_predict_request_helper <server base URL> <uid> <draw> <point> <end>
//     point  training    two passes end, the other three train until the end
//            unanswered  all five end; the upload goes out (the server has its first bytes) and
//                        waits for its answer
//            taken       all five end and the upload is answered
//     end    close       as the main window's close button: the entry point's end
//            kill        nothing: the test kills it (SIGKILL)
//   quorvel_predict_request_helper <server base URL> deliver
//     delivers the outbox once, as a start of the program does, and writes "taken <n>"
// It writes "made <entry>" (on its standard error) for each record the request made and then "ready", once the point is
// reached.
#include "core/AppState.h"
#include "predict/PredictionRequests.h"
#include "predict/PredictionWorker.h"
#include "predict/Predictor.h"
#include "server/PredictionUpload.h"
#include "server/ServerAddress.h"
#include "server/UploadDelivery.h"

#include <linux/tcp.h> // the kernel's tcp_info, with the bytes acknowledged
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

std::atomic<int> passesStarted{0};
bool training = false;

// Pass n scores the reds n+1 .. n+6 and the blue 16-n highest; in the training point the passes
// from the third on never end.
std::optional<DrawScores> scriptedPass(const std::vector<DrawRecord>&)
{
    const int n = passesStarted.fetch_add(1);
    if (training && n >= 2)
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    DrawScores scores;
    scores.fill(-0.9f);
    for (int i = 0; i < 6; ++i)
        scores[static_cast<std::size_t>(n + i)] = 0.9f;
    scores[static_cast<std::size_t>(predictor::redCount + (16 - n) - 1)] = 0.5f;
    return scores;
}

std::size_t recordCount()
{
    std::unique_lock<std::mutex> lock = lockPredictionList();
    return AppState.predictions.size();
}

// Whether a connection of this process to `port` has had bytes of its request taken by the
// other end (acknowledged): the upload is out.
bool requestOut(int port)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET ||
            ntohs(peer.sin_port) != port)
            continue;
        tcp_info info{};
        socklen_t size = sizeof info;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_bytes_acked > 0)
            return true;
    }
    return false;
}

// Waits until requestOut(port of `url`), at most 30 s; false when it never was.
bool waitForRequestOut(const std::string& url)
{
    const int port = std::atoi(url.substr(url.rfind(':') + 1).c_str());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!requestOut(port)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string url = argv[1];
    setDataServerBaseUrl(std::wstring(url.begin(), url.end()));
    if (std::strcmp(argv[2], "deliver") == 0) {
        std::fprintf(stderr, "taken %d\n", deliverOutbox());
        return 0;
    }
    if (argc != 6)
        return 2;
    uid = std::atoi(argv[2]);
    AppState.nextDraw = std::atoi(argv[3]);
    const std::string point = argv[4];
    training = point == "training";
    // Draws for the passes to train on; the scripted passes do not look at them.
    AppState.draws.assign(predictor::drawsPerPass, DrawRecord{AppState.nextDraw - 1, 1, 2, 3, 4, 5, 6, 7});
    setPassScorer(scriptedPass);
    startPredictionRequest();
    const std::size_t rows = training ? 2 : 5;
    while (recordCount() < rows)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (point == "unanswered" && !waitForRequestOut(url)) {
        std::fprintf(stderr, "the upload did not go out\n");
        return 3;
    }
    if (point == "taken")
        while (liveWorkerCount() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::unique_lock<std::mutex> lock = lockPredictionList();
        for (const PredictionRecord& record : AppState.predictions)
            std::fprintf(stderr, "made %s\n", predictionUploadEntry(record).c_str());
    }
    std::fprintf(stderr, "ready\n");
    std::fflush(stderr);
    if (std::strcmp(argv[5], "close") == 0) {
        endProcessIfWorkersRun(0);
        return 0;
    }
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
