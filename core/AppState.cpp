/*
 * Defines the process-wide state; the list mutex is reachable only through lockPredictionList.
 */
#include "core/AppState.h"

CAppState AppState;
std::int32_t uid = 0;
std::mutex predictionMutex;

namespace {
std::mutex predictionListMutex;
}

std::unique_lock<std::mutex> lockPredictionList()
{
    return std::unique_lock<std::mutex>(predictionListMutex);
}
