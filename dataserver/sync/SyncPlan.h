// When `serve --sync` asks the source next. Results come out some minutes after each draw time,
// so the plan waits for a draw time, then backs off until the draw is in:
//   | situation                                            | next attempt                     |
//   | start-up                                             | at once (the catch-up)           |
//   | the newest draw time past has its result stored      | firstDelay after the next one    |
//   | a draw time past without its result, not yet tried   | firstDelay after that draw time  |
//   | ... tried n times since (n = 1, 2, 3, 4, 5 and more) | 5, 10, 20, 40, 60, 60 ... min    |
//   |                                                      | after the last attempt           |
// An attempt before firstDelay (the catch-up just after a draw time) does not count as one of
// the n. Times are seconds since 1970.
#pragma once

#include <cstdint>

class CSyncPlan {
public:
    static constexpr std::int64_t firstDelay = 5 * 60;

    // The time of the next attempt, given the newest draw day stored (yyyymmdd, 0 when none).
    std::int64_t NextAttempt(std::int64_t now, std::int32_t newestDay) const;

    // Notes an attempt made at `time`, whatever its result.
    void Attempted(std::int64_t time);

    // The wait after the n-th attempt for one draw (n from 1).
    static std::int64_t BackOff(int n);

private:
    std::int64_t lastAttempt = -1; // none yet
    std::int64_t drawTime = 0;     // the draw time the counted attempts were for
    int attemptsSinceDrawTime = 0; // from firstDelay after it on
};
