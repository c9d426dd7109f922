// Uploads the server did not take wait in the outbox and reach the data server once, later.
#include "TestDataServer.h"

#include "core/AppState.h"
#include "dataserver/store/UploadForm.h"
#include "server/PredictionOutbox.h"
#include "server/OwnerSecret.h"
#include "server/PredictionUpload.h"
#include "server/ServerAddress.h"
#include "server/UploadDelivery.h"
#include "tests/support/FreshAppState.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateStateHome.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {

// A kept body as the server gets it: the owner secret is added as it is sent.
std::string sent(const std::string& body)
{
    return body + "&secret=" + ownerSecret();
}
namespace fs = std::filesystem;

// Each record holds the day, the draw, six reds in ascending order and the blue. The five make up
// one upload, and their order matters because the tests compare it with the stored order.
const std::vector<PredictionRecord> request = {{20240710, 24079, 3, 7, 12, 19, 25, 31, 9},
                                               {20240710, 24079, 1, 2, 3, 4, 5, 6, 16},
                                               {20240710, 24079, 10, 11, 20, 21, 30, 33, 1},
                                               {20240710, 24079, 5, 9, 13, 17, 22, 28, 12},
                                               {20240710, 24079, 2, 4, 8, 16, 24, 32, 7}};
const std::vector<PredictionRecord> laterRequest = {{20240711, 24079, 1, 5, 9, 13, 17, 33, 16}};
// The uid the fixture gives this process, under which Stored() looks the predictions up.
constexpr std::int32_t installation = 4242;

// A server that reads one upload per connection, stores it, and hangs up without answering:
// the answer is lost on the way.
class CLostAnswerServer {
public:
    explicit CLostAnswerServer(CDrawStore& target) : store(target)
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one, and getsockname then tells which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 8) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port = ntohs(address.sin_port);
        // Started last, because Serve uses the listener as soon as it runs.
        thread = std::thread([this] { Serve(); });
    }
    ~CLostAnswerServer()
    {
        // Serve looks at the flag between polls of 100 ms, so an idle thread ends soon. It must be
        // joined before the listener is closed, as it may still be polling it.
        stop = true;
        thread.join();
        close(listener);
    }
    std::wstring WideBaseUrl() const { return L"http://127.0.0.1:" + std::to_wstring(port); }
    // Counts the uploads that the store accepted, not distinct predictions: one sent twice may
    // count twice here and still be stored once.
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
                // The upload is stored before the connection closes, so by the time the client
                // sees the failure the predictions are already there. A body that does not parse
                // is dropped without being counted.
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
        // Only rounds in which nothing arrives count towards the 50, at 100 ms each; rounds that
        // bring data do not use up the time.
        for (int waited = 0; waited < 50;) {
            const std::size_t end = data.find("\r\n\r\n");
            if (end != std::string::npos) {
                // The length is read only once the blank line after the headers has come, so its
                // digits cannot be cut short. 16 is the length of "Content-Length: "; without that
                // header the body counts as empty.
                const std::size_t at = data.find("Content-Length: ");
                const std::size_t length = at == std::string::npos ? 0 : std::stoul(data.substr(at + 16));
                // With headers ending at byte 120 and a length of 200, the request is complete at
                // 120 + 4 + 200 = 324 bytes, the 4 being the blank line's "\r\n\r\n".
                if (data.size() >= end + 4 + length)
                    return data.substr(end + 4, length);
            }
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0) {
                ++waited;
                continue;
            }
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            // The client hung up or the connection failed before the body was complete; a partial
            // body is not used.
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
    // The port has to be read while the socket is still open. Since listen is not called, a
    // connection to it is refused at once rather than left waiting.
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return L"http://127.0.0.1:" + std::to_wstring(ntohs(address.sin_port));
}

// The permission bits, including the set-id and sticky bits, or 0 if the path cannot be examined.
// Follows symlinks.
unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777u) : 0u;
}

// Gives each test fresh program state, a state folder of its own for the outbox, and a running
// data server. Members are destroyed in reverse, so the server goes before the folder and the
// program state.
class DataServerOutbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        uid = installation;
        server.Start();
    }
    // Runs after the test body's local servers are gone, so the address no longer points at one of
    // them.
    void TearDown() override { setDataServerBaseUrl(server.WideBaseUrl()); }
    // Reads the store directly, without going through HTTP, and keeps the order in which the feed
    // gives the predictions. A failed read looks like an empty store.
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
    // The kept body is without the owner secret; that is added only on sending, as sent() above
    // does for comparisons.
    EXPECT_EQ(kept[0].body, predictionUploadBody(request, 20240710));

    // Private to the user, and no temporary file left beside it.
    const fs::path folder = outboxFolder();
    EXPECT_EQ(folder, fs::path(state.Path()) / "quorvel" / "outbox");
    EXPECT_EQ(modeOf(folder.parent_path()), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(kept[0].file), 0600u);
    // Counts the entries of the folder: the upload itself must be the only one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // The next start, once its feed has come: the server is up again.
    setDataServerBaseUrl(server.WideBaseUrl());
    EXPECT_EQ(deliverOutbox(), 1);
    EXPECT_FALSE(outboxHoldsUploads());
    EXPECT_EQ(Stored(), request);
    // A second delivery finds nothing, which shows that the first removed the file after the
    // server took it.
    EXPECT_EQ(deliverOutbox(), 0) << "the outbox was emptied";
    EXPECT_EQ(Stored(), request);
}

TEST_F(DataServerOutbox, AnErrorStatusKeepsTheUploadTheNextTakenUploadSendsIt)
{
    CLocalHttpServer failing;
    // 503 means the server may take the upload later, so it stays in the outbox. A 400, in the
    // refusal test further down, moves it aside instead.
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
    // The new upload goes first and the waiting one after it, so the store holds laterRequest
    // before request.
    std::vector<PredictionRecord> both = laterRequest;
    both.insert(both.end(), request.begin(), request.end());
    EXPECT_EQ(Stored(), both);
}

TEST_F(DataServerOutbox, ALostAnswerDoesNotStoreTheUploadTwice)
{
    // Writes into the same store as the fixture's server, so the later delivery meets the
    // predictions already stored.
    CLostAnswerServer lossy(server.Store());
    setDataServerBaseUrl(lossy.WideBaseUrl());
    EXPECT_FALSE(uploadPredictions(request, 20240710)) << "no answer came";
    // At least one, because the upload may be sent more than once before it is given up. The next
    // check shows that the store holds the five predictions once all the same.
    EXPECT_GE(lossy.Stored(), 1) << "the server stored it each time it was sent";
    EXPECT_EQ(Stored(), request);
    // The client cannot tell a lost answer from a lost upload, so it has to keep the file and rely
    // on the store to drop the repeat.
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
        // Opening and closing the stream leaves a file of zero bytes: the right ending, but no
        // upload in it. The folder sub.form below also has the ending and must be passed over as
        // well.
        std::ofstream(folder / "empty.form");
    }
    fs::create_directory(folder / "sub.form");
    EXPECT_FALSE(outboxHoldsUploads());
    EXPECT_EQ(deliverOutbox(), 0);
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
}

// A port that takes connections (the system queues them) but never answers: an upload sent
// there waits for its answer until its time runs out.
class CSilentPort {
public:
    CSilentPort()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // accept is not called anywhere in this class; the system completes up to the backlog of
        // connections by itself, so a client connects and sends but gets no answer.
        listen(listener, 8);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~CSilentPort() { close(listener); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    int listener = -1;
    int port = 0;
};

// Takes the rest of the line after each occurrence of the mark: from "made A\nmade B\nready\n" the
// mark "made " gives A and B. A last line without a newline is taken to the end of the text.
std::vector<std::string> linesAfter(const std::string& text, const std::string& mark)
{
    std::vector<std::string> lines;
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at + mark.size(), end - at - mark.size()));
    }
    return lines;
}

// Turns records into the text form that the helper prints after "made ", sorted so that the
// comparison does not depend on their order.
std::vector<std::string> entriesOf(const std::vector<PredictionRecord>& records)
{
    std::vector<std::string> entries;
    for (const PredictionRecord& record : records)
        entries.push_back(predictionUploadEntry(record));
    std::sort(entries.begin(), entries.end());
    return entries;
}

const std::string requestHelper = QUORVEL_BIN_DIR "/quorvel_predict_request_helper";

// The program ended at each point of a request (the close button, or killed) and started again
// with the server up: every prediction a pass made is on the server, exactly once.
TEST_F(DataServerOutbox, EveryPredictionMadeReachesTheServerOnceWhereverTheProgramEnds)
{
    struct Case {
        const char* point;
        const char* end;
        std::size_t made;
    };
    // Ending during training leaves 2 predictions made; at the other two points the pass is
    // complete with 5. "unanswered" ends while the upload waits for its answer, "taken" after the
    // server has it.
    const Case cases[] = {{"training", "close", 2},   {"training", "kill", 2}, {"unanswered", "close", 5},
                          {"unanswered", "kill", 5}, {"taken", "close", 5},   {"taken", "kill", 5}};
    CSilentPort silent;
    std::int32_t user = installation;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.point) + " then " + c.end);
        // Each case has a uid of its own, from 4243 to 4248, so predictions of an earlier case
        // cannot hide a loss or look like a repeat.
        ++user;
        const std::string to = std::string(c.point) == "unanswered" ? silent.Url() : server.BaseUrl();
        CChildProcess program({requestHelper, to, std::to_string(user), "24079", c.point, c.end});
        // The helper reports "ready" on its error output when it has reached the point, so its
        // "made" lines are read only after that.
        ASSERT_TRUE(program.WaitForError("ready", std::chrono::seconds(60))) << program.ErrorText();
        const std::vector<std::string> made = linesAfter(program.ErrorText(), "made ");
        ASSERT_EQ(made.size(), c.made);
        // SIGKILL cannot be caught, so no cleanup runs and only what is already on disk or sent
        // survives. For "close" the test sends nothing; the helper ends by itself.
        if (std::string(c.end) == "kill")
            kill(program.Pid(), SIGKILL);
        ASSERT_TRUE(program.WaitForExit(std::chrono::seconds(10)));

        // The next start: the server answers again.
        setDataServerBaseUrl(server.WideBaseUrl());
        // The number delivered is not checked; what counts is the store afterwards.
        deliverOutbox();
        EXPECT_FALSE(outboxHoldsUploads());
        const std::optional<CFeedSnapshot> feed = server.Store().ReadFeed(user, 0);
        ASSERT_TRUE(feed);
        std::vector<std::string> expected = made;
        std::sort(expected.begin(), expected.end());
        // Comparing the sorted lists in full finds a lost prediction as well as one stored twice.
        EXPECT_EQ(entriesOf(feed->predictions), expected);
    }
}

// A file the server refuses for good, a damaged one sorting first and a symlink are moved aside;
// the rest are sent, each once, in order; a temporary file of a writer long gone is cleaned.
TEST_F(DataServerOutbox, ARefusedOrDamagedFileIsMovedAsideAndTheRestAreSent)
{
    CLocalHttpServer picky;
    std::vector<std::string> bodies;
    // The handler runs on the server's threads, so the list of bodies needs a lock.
    std::mutex mutex;
    picky.server.Post("/Post/post_exports2", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before the verdict, so refused uploads are listed too: three bodies arrive
        // although deliverOutbox reports only 2 delivered.
        bodies.push_back(req.body);
        res.status = req.body.find("&draw=24001&") != std::string::npos ? 400 : 200;
        res.set_content(res.status == 400 ? "not a coming draw" : "ok", "text/plain");
    });
    picky.Start();
    const std::vector<PredictionRecord> stale = {{20240105, 24001, 1, 2, 3, 4, 5, 6, 7}};
    ASSERT_TRUE(keepInOutbox(predictionUploadBody(request, 20240710)));
    // The upload to be refused is kept between two good ones, so the test also shows that a
    // refusal does not stop the rest.
    ASSERT_TRUE(keepInOutbox(predictionUploadBody(stale, 20240105)));
    ASSERT_TRUE(keepInOutbox(predictionUploadBody(laterRequest, 20240711)));
    const fs::path folder = outboxFolder();
    std::ofstream(folder / "upload-0-damaged.form") << "day=2024\x01garbage";
    const fs::path outside = fs::path(state.Path()) / "elsewhere.txt";
    // The target holds a perfectly valid upload, so nothing but its being a link can keep it from
    // being sent.
    std::ofstream(outside) << predictionUploadBody({{20240710, 24079, 8, 9, 10, 11, 12, 13, 14}}, 20240710);
    fs::create_symlink(outside, folder / "upload-00-link.form");
    std::ofstream(folder / ".upload-1-old.tmp") << "day=";
    // Only the age tells the two temporary files apart: this one is made an hour old and is
    // removed, the other is new and stays.
    fs::last_write_time(folder / ".upload-1-old.tmp", fs::file_time_type::clock::now() - std::chrono::hours(1));
    std::ofstream(folder / ".upload-2-new.tmp") << "day=";

    setDataServerBaseUrl(picky.WideUrl());
    EXPECT_EQ(deliverOutbox(), 2);
    EXPECT_EQ(bodies, (std::vector<std::string>{sent(predictionUploadBody(request, 20240710)),
                                                sent(predictionUploadBody(stale, 20240105)),
                                                sent(predictionUploadBody(laterRequest, 20240711))}));
    EXPECT_FALSE(outboxHoldsUploads()) << "nothing that can be sent waits: the notice goes";
    const fs::path refused = refusedFolder();
    EXPECT_EQ(refused, folder / "refused");
    EXPECT_TRUE(fs::is_regular_file(refused / "upload-0-damaged.form"));
    EXPECT_TRUE(fs::is_symlink(refused / "upload-00-link.form")) << "the link itself, not its target";
    EXPECT_TRUE(fs::exists(outside));
    int refusedUploads = 0;
    // Counts names that begin with "upload-1", which leaves out the damaged file and the link,
    // both beginning with "upload-0". What remains is the upload for draw 24001.
    for (const fs::directory_entry& entry : fs::directory_iterator(refused))
        refusedUploads += entry.path().filename().string().rfind("upload-1", 0) == 0;
    EXPECT_EQ(refusedUploads, 1) << "the refused upload is kept";
    EXPECT_EQ(modeOf(refused), 0700u);
    EXPECT_FALSE(fs::exists(folder / ".upload-1-old.tmp"));
    EXPECT_TRUE(fs::exists(folder / ".upload-2-new.tmp")) << "it may still be written";
    // The list is emptied first, so any body in it afterwards comes from the second delivery.
    bodies.clear();
    EXPECT_EQ(deliverOutbox(), 0);
    EXPECT_TRUE(bodies.empty()) << "what was moved aside is never sent again";
}

// An upload being made (its maker holds its lock) is neither sent nor counted as waiting; once
// its maker lets go it is.
TEST_F(DataServerOutbox, AnUploadBeingMadeIsLeftAloneUntilItsMakerLetsGo)
{
    setDataServerBaseUrl(server.WideBaseUrl());
    // The object holds the file's lock as long as it lives. The file starts with one complete
    // record.
    std::optional<COutboxFile> making = COutboxFile::Create(predictionUploadBody({request[0]}, 20240710), nullptr);
    ASSERT_TRUE(making);
    // Adds the whole second record and then the first characters of a third, the state in which a
    // program killed while writing would leave the file.
    ASSERT_TRUE(making->Append(predictionUploadEntry(request[1]) + "03,0", nullptr)); // cut short
    EXPECT_FALSE(outboxHoldsUploads());
    EXPECT_EQ(deliverOutbox(), 0);
    EXPECT_EQ(Stored(), std::vector<PredictionRecord>{});
    // Destroying the object releases the lock, and from here on the file counts as a waiting
    // upload.
    making.reset();
    ASSERT_EQ(outboxUploads().size(), 1u);
    EXPECT_EQ(outboxUploads()[0].body, predictionUploadBody({request[0], request[1]}, 20240710))
        << "a record cut short at the end is dropped";
    EXPECT_EQ(deliverOutbox(), 1);
    EXPECT_EQ(Stored(), (std::vector<PredictionRecord>{request[0], request[1]}));
}

// Two starts at once deliver each waiting upload once between them.
TEST_F(DataServerOutbox, TwoInstancesDeliverEachUploadOnce)
{
    CLocalHttpServer slow;
    std::vector<std::string> bodies;
    std::mutex mutex;
    slow.server.Post("/Post/post_exports2", [&](const httplib::Request& req, httplib::Response& res) {
        // The wait comes before the lock, so requests of both programs can overlap and each
        // delivery lasts long enough for the two to meet.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> lock(mutex);
        bodies.push_back(req.body);
        res.set_content("ok", "text/plain");
    });
    slow.Start();
    std::vector<std::string> kept;
    for (int i = 0; i < 6; ++i) {
        // The last red runs from 6 to 11, which makes the six bodies distinct; a repeat could not
        // pass for another upload.
        kept.push_back(predictionUploadBody({{20240710, 24079, 1, 2, 3, 4, 5, 6 + i, 1}}, 20240710));
        ASSERT_TRUE(keepInOutbox(kept.back()));
    }
    // The helpers deliver what this process has just kept, so all three work on the same outbox
    // folder.
    CChildProcess first({requestHelper, slow.Url(), "deliver"});
    CChildProcess second({requestHelper, slow.Url(), "deliver"});
    ASSERT_TRUE(first.WaitForExit(std::chrono::seconds(60)));
    ASSERT_TRUE(second.WaitForExit(std::chrono::seconds(60)));
    std::lock_guard<std::mutex> lock(mutex);
    // The kept bodies lack the owner secret, so it is added before they are compared with what
    // arrived.
    for (std::string& body : kept)
        body = sent(body);
    // Equality in full means six requests, none missing or doubled, and in the order they were
    // kept, although two programs shared the work.
    EXPECT_EQ(bodies, kept) << first.ErrorText() << second.ErrorText();
    EXPECT_FALSE(outboxHoldsUploads());
}

} // namespace
