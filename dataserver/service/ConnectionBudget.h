// How many connections the data server holds open, in all and per client address, and which new
// one it turns away. Loopback clients (the local program, or a proxy in front that keeps its own
// limits) count towards the total only, unless told otherwise. Safe to use from many threads.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

class CConnectionBudget {
public:
    enum class Verdict { admit, full, addressFull };

    // `total` and `perAddress` of 0 mean no limit.
    CConnectionBudget(int total, int perAddress, bool limitLoopback);

    // Whether one more connection from `address` may open now; it counts once Opened.
    Verdict Check(const std::string& address, bool loopback) const;
    void Opened(const std::string& address);
    void Closed(const std::string& address);

    int Open() const;
    int OpenFrom(const std::string& address) const;
    int Total() const { return total; }
    int PerAddress() const { return perAddress; }

private:
    const int total;
    const int perAddress;
    const bool limitLoopback;
    mutable std::mutex mutex;
    int open = 0;
    std::unordered_map<std::string, int> byAddress;
};
