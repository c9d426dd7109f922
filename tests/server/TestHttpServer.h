// A real HTTP server on 127.0.0.1 for the length of one test: routes are set before Start(),
// it serves on its own thread, and it stops when destroyed.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

class CTestHttpServer {
public:
    httplib::Server server;

    // One worker: requests are answered one after the other, which keeps the tests' own
    // counters simple and the uninstrumented server library out of sanitizer reports.
    CTestHttpServer()
    {
        server.new_task_queue = [] { return new httplib::ThreadPool(1); };
    }
    ~CTestHttpServer() { Stop(); }
    CTestHttpServer(const CTestHttpServer&) = delete;
    CTestHttpServer& operator=(const CTestHttpServer&) = delete;

    // Clears the proxy variables of the machine running the tests, which would otherwise route
    // requests for 127.0.0.1 elsewhere.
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

    void Stop()
    {
        if (!thread.joinable())
            return;
        server.stop();
        thread.join();
    }

    std::wstring Url(const std::string& path) const
    {
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
        return std::wstring(url.begin(), url.end());
    }

private:
    int port = 0;
    std::thread thread;
};
