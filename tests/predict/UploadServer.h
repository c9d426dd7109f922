// A real data server on 127.0.0.1 for one test: it takes prediction uploads, keeps their bodies
// and can hold an upload open until the test lets it go.
#pragma once

#include "tests/support/LocalHttpServer.h"
#include "tests/support/RequestGate.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class CUploadServer {
public:
    CUploadServer()
    {
        http.server.Post("/Post/post_exports2",
                         [this](const httplib::Request& request, httplib::Response& response) {
                             {
                                 std::lock_guard<std::mutex> lock(mutex);
                                 bodies.push_back(request.body);
                                 contentTypes.push_back(request.get_header_value("Content-Type"));
                             }
                             changed.notify_all();
                             gate.Pass();
                             response.set_content("ok", "text/plain");
                         });
    }
    ~CUploadServer()
    {
        Release();
        Stop();
    }
    CUploadServer(const CUploadServer&) = delete;
    CUploadServer& operator=(const CUploadServer&) = delete;

    // httplib's usual pool of workers: an upload held open leaves the others free to arrive.
    void Start() { http.Start(); }
    // Afterwards the port refuses connections.
    void Stop() { http.Stop(); }
    std::wstring BaseUrl() const { return http.WideUrl(); }

    // Uploads arriving from now on wait until Release().
    void Hold() { gate.Hold(); }
    void Release() { gate.Release(); }

    // Waits up to `limit` for `count` uploads to have arrived.
    bool WaitForUploads(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return bodies.size() >= count; });
    }

    // Forgets the uploads that arrived so far.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        bodies.clear();
        contentTypes.clear();
    }

    std::vector<std::string> Bodies()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bodies;
    }
    std::vector<std::string> ContentTypes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return contentTypes;
    }

private:
    CLocalHttpServer http;
    CRequestGate gate;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> bodies;
    std::vector<std::string> contentTypes;
};
