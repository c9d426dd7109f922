/*
 * Turns the uploads waiting in the outbox back into records and merges them into the prediction
 * history at start-up.
 */
#include "predict/UnsentPredictions.h"

#include "core/AppState.h"
#include "core/LotteryRules.h"
#include "server/PredictionOutbox.h"
#include "server/PredictionUpload.h"

#include <algorithm>

COutboxReading readOutbox()
{
    COutboxReading reading;
    const std::vector<COutboxUpload> uploads = outboxUploads();
    // Taken from the uploads, so one whose body yields no records still counts as waiting.
    reading.uploadsWait = !uploads.empty();
    for (const COutboxUpload& upload : uploads) {
        const std::vector<PredictionRecord> some = predictionsOfUploadBody(upload.body);
        reading.records.insert(reading.records.end(), some.begin(), some.end());
    }
    return reading;
}

void refreshUnsentPredictions()
{
    COutboxReading reading = readOutbox();
    AppState.unsentPredictions = std::move(reading.records);
    AppState.uploadsWait = reading.uploadsWait;
}

void listUnsentPredictions()
{
    refreshUnsentPredictions();
    auto lock = lockPredictionList();
    std::vector<PredictionRecord>& list = AppState.predictions;
    // The search stops at this count, so equal waiting records that the feed lacks are each
    // appended. A count also stays valid when push_back reallocates the list.
    const std::size_t fromFeed = list.size();
    for (const PredictionRecord& record : AppState.unsentPredictions)
        if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(fromFeed), record) ==
            list.begin() + static_cast<std::ptrdiff_t>(fromFeed))
            list.push_back(record);
    // With nothing appended, the window stays as it was.
    if (list.size() == fromFeed)
        return;
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(list.size(), INT32_MAX));
    AppState.historyEnd = n;
    // 25 records give the window [15, 25), 4 give [0, 4).
    AppState.historyFirst = std::max(0, n - lottery::historyWindow);
}
