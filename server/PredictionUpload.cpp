#include "server/PredictionUpload.h"

#include "core/AppState.h"
#include "server/HttpExchange.h"
#include "server/ServerAddress.h"

#include <cstdio>

namespace {

// The draw the records were made for; `nextDraw` for an empty list.
std::int32_t uploadDrawOf(const std::vector<PredictionRecord>& requestList)
{
    if (!requestList.empty())
        return requestList.front()[record::predictionDraw];
    auto lock = lockPredictionList();
    return AppState.nextDraw;
}

} // namespace

std::string predictionUploadBody(const std::vector<PredictionRecord>& requestList, std::int32_t day)
{
    // Each buffer holds its longest text: every "%d" of a 32-bit value is at most 11 characters.
    char head[96];
    std::snprintf(head, sizeof head, "day=%d&uid=%d&draw=%d&exports=", day, uid, uploadDrawOf(requestList));
    std::string body = head;
    body.reserve(body.size() + requestList.size() * 21);
    for (const PredictionRecord& r : requestList) {
        char entry[96];
        const int p = record::predictionFirstRed;
        std::snprintf(entry, sizeof entry, "%02d,%02d,%02d,%02d,%02d,%02d,%02d|", r[p], r[p + 1], r[p + 2],
                      r[p + 3], r[p + 4], r[p + 5], r[record::predictionBlue]);
        body += entry;
    }
    return body;
}

bool postUploadBody(const std::string& body)
{
    HttpExchange exchange(dataServerBaseUrl() + L"/Post/post_exports2");
    exchange.SetExtraHeaders(L"Content-type: application/x-www-form-urlencoded");
    exchange.SetBody(body.data(), body.size());
    if (!exchange.Send(L"POST"))
        return false;
    const long status = exchange.StatusCode();
    return status >= 200 && status < 300;
}
