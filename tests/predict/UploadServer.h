// A real data server on 127.0.0.1 for one test: it takes prediction uploads, keeps their bodies
// and can hold an upload open until the test lets it go.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class CUploadServer {
public:
    CUploadServer()
    {
        server.Post("/Post/post_exports2",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        std::unique_lock<std::mutex> lock(mutex);
                        bodies.push_back(request.body);
                        contentTypes.push_back(request.get_header_value("Content-Type"));
                        changed.notify_all();
                        changed.wait(lock, [this] { return !holding; });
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

    // Serves on its own thread. Proxy variables of the machine would route 127.0.0.1 elsewhere.
    void Start()
    {
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0)
            throw std::runtime_error("cannot bind a port on 127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Afterwards the port refuses connections.
    void Stop()
    {
        if (!thread.joinable())
            return;
        server.stop();
        thread.join();
    }

    std::wstring BaseUrl() const
    {
        const std::string url = "http://127.0.0.1:" + std::to_string(port);
        return std::wstring(url.begin(), url.end());
    }

    // Uploads arriving from now on wait until Release().
    void Hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = false;
        changed.notify_all();
    }

    // Waits up to `limit` for `count` uploads to have arrived.
    bool WaitForUploads(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return bodies.size() >= count; });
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
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    std::vector<std::string> bodies;
    std::vector<std::string> contentTypes;
};
