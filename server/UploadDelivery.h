// Delivering uploads: the upload sends, the outbox keeps what was not taken, and this is what
// joins the two. A request's records are in the outbox before its upload is sent, so a close, a
// kill or a server that never answers loses none of them.
#pragma once

#include "core/Records.h"
#include "server/PredictionOutbox.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What an answer's HTTP status means for the upload: 2xx taken; 4xx but 429 (too many
// requests) refused for good; no answer (0), 429, 5xx and anything else: try again later.
UploadFate uploadFateOf(long status);

// The upload of one prediction request, kept in the outbox record by record as the passes make
// them, and sent once the request is done. Not thread-safe: the caller keeps one thread at a time.
class CRequestUpload {
public:
    CRequestUpload(std::int32_t day, std::int32_t draw);

    // The record goes into the outbox file (made with the first); false when it could not be
    // written there (outboxWriteProblem() says why): it is still sent by Send.
    bool Add(const PredictionRecord& record);

    // Sends the records added once (uploadTimeLimitMs at most). Taken: the file goes and the
    // uploads waiting in the outbox are sent after it, true. Refused for good: the file is moved
    // aside. Otherwise it waits in the outbox for a later delivery. Nothing to send: false.
    bool Send();

private:
    bool Rewrite();

    std::string body;
    std::optional<COutboxFile> file;
    bool unsaved = false; // a record could not be written to the file
};

// Keeps the request's body in the outbox, then posts it: as CRequestUpload with all records added.
bool uploadPredictions(const std::vector<PredictionRecord>& requestList, std::int32_t day);

// Sends the uploads waiting in the outbox (deliverOutboxWith with the upload's answers).
int deliverOutbox();
