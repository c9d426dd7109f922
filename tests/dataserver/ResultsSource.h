// A results source of the test's own on 127.0.0.1: it serves the results-notice JSON of the
// draws it holds (newest first), page by page as asked with pageNo and pageSize, or one fixed
// answer when the test sets one. Requests can be held until the test lets them go.
#pragma once

#include "tests/support/LocalHttpServer.h"
#include "tests/support/RequestGate.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// One draw as a service writes it; `grades` is the JSON text of its prize grades.
inline std::string
noticeDraw(const std::string& code, const std::string& date, const std::string& red, const std::string& blue,
           const std::string& pool = "",
           const std::string& grades = R"([{"type":1,"typenum":"4","typemoney":"6000000"},)"
                                       R"({"type":2,"typenum":"90","typemoney":"200000"}])")
{
    return R"({"name":"双色球","code":")" + code + R"(","date":")" + date + R"(","red":")" + red +
           R"(","blue":")" + blue + R"(","sales":"350000000","poolmoney":")" + pool + R"(","prizegrades":)" +
           grades + "}";
}

inline std::string noticeOf(const std::vector<std::string>& draws)
{
    std::string out = R"({"state":0,"message":"查询成功","result":[)";
    for (std::size_t i = 0; i < draws.size(); ++i)
        out += (i ? "," : "") + draws[i];
    return out + "]}";
}

class CResultsSource {
public:
    CResultsSource()
    {
        http.server.Get("/notice", [this](const httplib::Request& request, httplib::Response& response) {
            Answer(request, response);
        });
        http.Start();
    }
    ~CResultsSource()
    {
        gate.Release();
        http.Stop();
    }

    std::string Url() const { return http.Url("/notice?name=ssq"); }

    void SetDraws(std::vector<std::string> newestFirst)
    {
        std::lock_guard<std::mutex> lock(mutex);
        draws = std::move(newestFirst);
    }
    // Every request gets this body and status from now on.
    void SetAnswer(std::string body, int status = 200)
    {
        std::lock_guard<std::mutex> lock(mutex);
        fixed = std::move(body);
        fixedStatus = status;
        answerFixed = true;
    }
    // Requests wait until Release.
    void Hold() { gate.Hold(); }
    void Release() { gate.Release(); }
    int Requests() const { return requests; }
    std::vector<std::string> Queries()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return queries;
    }

private:
    void Answer(const httplib::Request& request, httplib::Response& response)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++requests;
            queries.push_back(request.target.substr(request.target.find('?') + 1));
        }
        gate.Pass();
        std::lock_guard<std::mutex> lock(mutex);
        if (answerFixed) {
            response.status = fixedStatus;
            response.set_content(fixed, "application/json;charset=UTF-8");
            return;
        }
        const std::size_t page = std::stoul(request.get_param_value("pageNo"));
        const std::size_t size = std::stoul(request.get_param_value("pageSize"));
        std::vector<std::string> slice;
        for (std::size_t i = (page - 1) * size; i < draws.size() && i < page * size; ++i)
            slice.push_back(draws[i]);
        response.set_content(noticeOf(slice), "application/json;charset=UTF-8");
    }

    CLocalHttpServer http;
    CRequestGate gate;
    std::mutex mutex;
    std::vector<std::string> draws;
    std::string fixed;
    int fixedStatus = 200;
    bool answerFixed = false;
    std::atomic<int> requests{0};
    std::vector<std::string> queries;
};
