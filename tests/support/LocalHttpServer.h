// An HTTP server of the test's own on 127.0.0.1: the test sets its routes on `server`, Start()
// binds a free port and serves on a thread of its own, and the destructor stops it. Start()
// throws std::runtime_error when no port can be bound.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

class CLocalHttpServer {
public:
    httplib::Server server;

    // `workers` requests are answered at once; httplib's own pool size unless told.
    explicit CLocalHttpServer(std::size_t workers = CPPHTTPLIB_THREAD_POOL_COUNT)
    {
        server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    }
    ~CLocalHttpServer() { Stop(); }
    CLocalHttpServer(const CLocalHttpServer&) = delete;
    CLocalHttpServer& operator=(const CLocalHttpServer&) = delete;

    // The proxy variables of the machine running the tests would route requests for 127.0.0.1
    // elsewhere, in this process and in the programs it starts.
    static void ClearProxyVariables()
    {
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
    }

    // Returns once the server accepts connections.
    void Start()
    {
        ClearProxyVariables();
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

    std::string Url(const std::string& path = "") const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::wstring WideUrl(const std::string& path = "") const
    {
        const std::string url = Url(path);
        return std::wstring(url.begin(), url.end());
    }

private:
    int port = 0;
    std::thread thread;
};
