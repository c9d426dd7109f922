// One HTTP request as the engine hands it to its handler, and the answer the handler fills in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CHttpRequest {
    std::string method;
    std::string path;                                         // percent-decoded, without the query
    std::string target;                                       // as sent: path and query, undecoded
    std::vector<std::pair<std::string, std::string>> query;   // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers; // in order; names as sent
    std::string body;
    std::string peer;      // the client's address, "127.0.0.1" or "::1"
    bool loopback = false; // the client is on this machine

    // The first value of a query field or header (case-insensitive name); empty when none.
    std::string Query(std::string_view name) const;
    std::string Header(std::string_view name) const;
};

struct CHttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    // A body in pieces, sent one after another as they are (texts held in memory for many
    // answers are not copied into each); when there are any, `body` is not sent.
    std::vector<std::shared_ptr<const std::string>> pieces;
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false; // close the connection after this answer

    // Work that may wait (on the database): when the handler sets it, the engine answers with
    // what it makes of a copy of this response, run on its bounded pool of workers, never on an
    // event thread. When the pool is full, or the work has not finished within the engine's
    // deadline, the answer is what `fallback` makes of the copy instead (it must not wait: it
    // runs on an engine thread), or without one 503 with Retry-After. Never both.
    using Work = std::function<void(CHttpResponse&)>;
    Work deferred;
    Work fallback;

    void Set(int code, std::string text, std::string type = "text/plain; charset=utf-8");
};
