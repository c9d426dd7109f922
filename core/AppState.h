// The one process-wide application state, and the values that live beside it.
#pragma once

#include "core/Records.h"
#include "core/Settings.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Everything the program knows about the lottery. Filled from the feed at start-up, painted by
// the canvas, changed by the main window and the prediction worker.
//
// Threads: the user-interface thread writes every field except the worker's share: the worker
// appends to `predictions` and moves `historyFirst`/`historyEnd`, always under
// `predictionListLock`, and reads `draws`, which nobody writes after start-up, and `nextDraw`,
// which the user-interface thread moves on under that lock when a draw time passes (the worker
// reads it under the lock too). Every reader or writer of `predictions` or the history window
// takes the lock too, so an append and its move of the window are seen as one step.
struct CAppState {
    std::int32_t mouseX = 0;
    std::int32_t mouseY = 0;
    std::int32_t mouseInHistory = 0;
    std::int64_t prizePool = record::unknownValue; // yuan (real pools pass 32 bits); unknown until a feed gives it
    std::vector<WinnerRecord> winnerRecords;
    std::vector<DrawRecord> draws;             // newest first
    std::vector<PredictionRecord> predictions; // oldest first
    std::vector<PosterRecord> posters;
    std::int32_t historyFirst = 0;
    std::int32_t historyEnd = 0;
    std::int32_t nextDraw = 0;
    std::int64_t serverTime = 0; // seconds since 1970-01-01 00:00 UTC
    std::int32_t build = settings::programBuild;
    std::wstring countdownText;
    bool sampleDraws = false; // the feed marked its draws as the server's generated sample history
    // Predictions whose upload waits in the outbox, and whether any upload waits there, renewed
    // together from one read of it by the main window (UI thread only).
    std::vector<PredictionRecord> unsentPredictions;
    bool uploadsWait = false;
};

// Shown over the numbers while they are the sample history (AppState.sampleDraws).
inline constexpr const wchar_t* sampleDrawsMark = L"示例数据，并非真实开奖";

extern CAppState AppState;

// The installation id sent with the feed request and the upload; set once at start-up.
extern std::int32_t uid;

// Keeps two prediction requests apart: a worker tries it without waiting and gives up when
// another worker holds it. Lives for the whole process.
extern std::mutex predictionMutex;

// Guards `AppState.predictions`, `historyFirst` and `historyEnd` between the worker and the
// user-interface thread. Hold it for the whole of one read or one update, never longer.
[[nodiscard]] std::unique_lock<std::mutex> lockPredictionList();

// Sets `AppState.nextDraw` from `serverTime` and the newest draw, in Beijing time: the draw at
// the first draw time at or after the clock. When the newest draw's day is known (the first
// jackpot result's `openday`), counted on from it by the draw days since (core/DrawFreshness.h);
// else its year's 001 when it is the year's first draw day or the newest draw is of an earlier
// year, else the newest draw's number plus one.
void computeNextDraw();

// Sets `serverTime` (user-interface thread): the program's clock counts on from it by the
// machine's monotonic clock (core/MachineClock.h), not by counting ticks.
void setServerClock(std::int64_t seconds);

// The main window's tick: `serverTime` becomes the time set last plus the whole seconds the
// monotonic clock has gone on since (it stays at the end of its range), so a process that was
// stopped or busy is right again at its next tick. A `serverTime` written by hand since the last
// tick counts as set then. For every draw time the clock passed, `nextDraw` moves on to the
// following draw by the same rule. User-interface thread only.
void tickServerClock();
