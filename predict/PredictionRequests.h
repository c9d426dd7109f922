// Starting prediction requests from the main window, and ending the process while one runs.
#pragma once

#include <string>

// Starts one request: a detached thread (default stack size) running predictionWorker(). Returns
// at once; every call starts a thread, and the prediction mutex lets only one of them predict.
// When no thread can be started, nothing happens. Call it on the user-interface thread while the
// message loop runs.
void startPredictionRequest();

// Sends the uploads waiting in the outbox on a detached thread of its own, counted like a
// request's (so shutdown waits for it the same way). Returns at once.
void startOutboxDelivery();

// Why the last prediction could not be kept in the outbox; empty when the last one was (or none
// was tried). Safe from any thread.
std::wstring predictionSaveProblem();

// Requests (and outbox deliveries) started here whose thread has not yet finished.
int liveWorkerCount();

// For the entry point, right after its message loop has ended and before anything is torn down:
// when a request is still running (training or uploading), flushes the C streams and ends the
// process at once with `exitCode`, without running static destructors, so AppState, the
// prediction mutex and the worker's exchange stay valid until the process is gone. Otherwise it
// returns, and the normal teardown is safe: no worker is left and none can start any more.
void endProcessIfWorkersRun(int exitCode);
