// Uploads the server did not take wait in the outbox and reach the data server once, later.
#include "TestDataServer.h"

#include "core/AppState.h"
#include "dataserver/store/UploadForm.h"
#include "server/PredictionOutbox.h"
#include "server/PredictionUpload.h"
#include "server/ServerAddress.h"
#include "server/UploadDelivery.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PrivateStateHome.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {
namespace fs = std::filesystem;

const std::vector<PredictionRecord> request = {{20240710, 24079, 3, 7, 12, 19, 25, 31, 9},
                                               {20240710, 24079, 1, 2, 3, 4, 5, 6, 16},
                                               {20240710, 24079, 10, 11, 20, 21, 30, 33, 1},
                                               {20240710, 24079, 5, 9, 13, 17, 22, 28, 12},
                                               {20240710, 24079, 2, 4, 8, 16, 24, 32, 7}};
const std::vector<PredictionRecord> laterRequest = {{20240711, 24079, 1, 5, 9, 13, 17, 33, 16}};
constexpr std::int32_t installation = 4242;

// A server that reads one upload per connection, stores it, and hangs up without answering:
// the answer is lost on the way.
class CLostAnswerServer {
public:
    explicit CLostAnswerServer(CDrawStore& target) : store(target)
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 8) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    ~CLostAnswerServer()
    {
        stop = true;
        thread.join();
        close(listener);
    }
    std::wstring WideBaseUrl() const { return L"http://127.0.0.1:" + std::to_wstring(port); }
    int Stored() const { return stored; }

private:
    void Serve()
    {
        while (!stop) {
            pollfd waiting{listener, POLLIN, 0};
            if (poll(&waiting, 1, 100) <= 0)
                continue;
            const int connection = accept(listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            if (const std::optional<std::string> body = ReadBody(connection)) {
                if (const std::optional<CUploadForm> form = parseUploadForm(*body))
                    stored += store.AddPredictions(*form, 0) ? 1 : 0;
            }
            close(connection); // no answer
        }
    }
    // The body of one request, by its Content-Length; nothing when it does not come within 5 s.
    static std::optional<std::string> ReadBody(int connection)
    {
        std::string data;
        char buffer[4096];
        for (int waited = 0; waited < 50;) {
            const std::size_t end = data.find("\r\n\r\n");
            if (end != std::string::npos) {
                const std::size_t at = data.find("Content-Length: ");
                const std::size_t length = at == std::string::npos ? 0 : std::stoul(data.substr(at + 16));
                if (data.size() >= end + 4 + length)
                    return data.substr(end + 4, length);
            }
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0) {
                ++waited;
                continue;
            }
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return std::nullopt;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        return std::nullopt;
    }

    CDrawStore& store;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> stored{0};
    std::thread thread;
};

// A port nobody listens on: bound to find a free one, then closed again.
std::wstring closedPortUrl()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return L"http://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port));
}

unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777u) : 0u;
}

class DataServerOutbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        uid = installation;
        server.Start();
    }
    void TearDown() override { setDataServerBaseUrl(server.WideBaseUrl()); }
    std::vector<PredictionRecord> Stored()
    {
        const std::optional<CFeedSnapshot> feed = server.Store().ReadFeed(installation, 0);
        return feed ? feed->predictions : std::vector<PredictionRecord>{};
    }

    CFreshAppState fresh;
    CPrivateStateHome state;
    CTestDataServer server;
};

TEST_F(DataServerOutbox, AnUploadMadeWhileTheServerIsDownReachesItOnceAtTheNextStart)
{
    setDataServerBaseUrl(closedPortUrl());
    EXPECT_FALSE(uploadPredictions(request, 20240710));
    const std::vector<COutboxUpload> kept = outboxUploads();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].body, predictionUploadBody(request, 20240710));

    // Private to the user, and no temporary file left beside it.
    const fs::path folder = outboxFolder();
    EXPECT_EQ(folder, fs::path(state.Path()) / "quorvel" / "outbox");
    EXPECT_EQ(modeOf(folder.parent_path()), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(kept[0].file), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // The next start, once its feed has come: the server is up again.
    setDataServerBaseUrl(server.WideBaseUrl());
    EXPECT_EQ(deliverOutbox(), 1);
    EXPECT_FALSE(outboxHoldsUploads());
    EXPECT_EQ(Stored(), request);
    EXPECT_EQ(deliverOutbox(), 0) << "the outbox was emptied";
    EXPECT_EQ(Stored(), request);
}

TEST_F(DataServerOutbox, AnErrorStatusKeepsTheUploadTheNextTakenUploadSendsIt)
{
    CLocalHttpServer failing;
    failing.server.Post("/Post/post_exports2", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_content("busy", "text/plain");
    });
    failing.Start();
    setDataServerBaseUrl(failing.WideUrl());
    EXPECT_FALSE(uploadPredictions(request, 20240710));
    EXPECT_TRUE(outboxHoldsUploads());

    setDataServerBaseUrl(server.WideBaseUrl());
    EXPECT_TRUE(uploadPredictions(laterRequest, 20240711));
    EXPECT_FALSE(outboxHoldsUploads()) << "sent after the next request's own upload";
    std::vector<PredictionRecord> both = laterRequest;
    both.insert(both.end(), request.begin(), request.end());
    EXPECT_EQ(Stored(), both);
}

TEST_F(DataServerOutbox, ALostAnswerDoesNotStoreTheUploadTwice)
{
    CLostAnswerServer lossy(server.Store());
    setDataServerBaseUrl(lossy.WideBaseUrl());
    EXPECT_FALSE(uploadPredictions(request, 20240710)) << "no answer came";
    EXPECT_GE(lossy.Stored(), 1) << "the server stored it each time it was sent";
    EXPECT_EQ(Stored(), request);
    EXPECT_TRUE(outboxHoldsUploads());

    setDataServerBaseUrl(server.WideBaseUrl());
    EXPECT_EQ(deliverOutbox(), 1);
    EXPECT_EQ(Stored(), request) << "the same upload again is stored once";
}

TEST_F(DataServerOutbox, FilesThatAreNotUploadsAreLeftAlone)
{
    const fs::path folder = outboxFolder();
    fs::create_directories(folder);
    {
        std::ofstream(folder / "notes.txt") << "mine";
    }
    {
        std::ofstream(folder / "empty.form");
    }
    fs::create_directory(folder / "sub.form");
    EXPECT_FALSE(outboxHoldsUploads());
    EXPECT_EQ(deliverOutbox(), 0);
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

} // namespace
