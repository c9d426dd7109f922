#include "server/UploadDelivery.h"

#include "server/PredictionOutbox.h"
#include "server/PredictionUpload.h"

#include <mutex>

namespace {

std::mutex deliveryMutex;

} // namespace

bool uploadPredictions(const std::vector<PredictionRecord>& requestList, std::int32_t day)
{
    const std::string body = predictionUploadBody(requestList, day);
    if (postUploadBody(body)) {
        deliverOutbox(); // the server takes uploads again: send what it missed before
        return true;
    }
    keepInOutbox(body);
    return false;
}

int deliverOutbox()
{
    std::unique_lock<std::mutex> delivering(deliveryMutex, std::try_to_lock);
    if (!delivering.owns_lock())
        return 0;
    int taken = 0;
    for (const COutboxUpload& upload : outboxUploads()) {
        if (!postUploadBody(upload.body))
            break; // the server is not taking uploads now: keep the rest for later
        removeFromOutbox(upload);
        ++taken;
    }
    return taken;
}
