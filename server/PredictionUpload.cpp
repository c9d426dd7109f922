#include "server/PredictionUpload.h"

#include "core/AppState.h"
#include "server/HttpExchange.h"
#include "server/OwnerSecret.h"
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

std::string predictionUploadHead(std::int32_t day, std::int32_t draw)
{
    // Each buffer holds its longest text: every "%d" of a 32-bit value is at most 11 characters.
    char head[96];
    std::snprintf(head, sizeof head, "day=%d&uid=%d&draw=%d&exports=", day, uid, draw);
    return head;
}

std::string predictionUploadEntry(const PredictionRecord& r)
{
    char entry[96];
    const int p = record::predictionFirstRed;
    std::snprintf(entry, sizeof entry, "%02d,%02d,%02d,%02d,%02d,%02d,%02d|", r[p], r[p + 1], r[p + 2], r[p + 3],
                  r[p + 4], r[p + 5], r[record::predictionBlue]);
    return entry;
}

std::string predictionUploadBody(const std::vector<PredictionRecord>& requestList, std::int32_t day)
{
    std::string body = predictionUploadHead(day, uploadDrawOf(requestList));
    body.reserve(body.size() + requestList.size() * 21);
    for (const PredictionRecord& r : requestList)
        body += predictionUploadEntry(r);
    return body;
}

std::vector<PredictionRecord> predictionsOfUploadBody(const std::string& body)
{
    int day = 0, user = 0, draw = 0, consumed = 0;
    if (std::sscanf(body.c_str(), "day=%d&uid=%d&draw=%d&exports=%n", &day, &user, &draw, &consumed) != 3 ||
        consumed == 0)
        return {};
    std::vector<PredictionRecord> records;
    for (std::size_t at = static_cast<std::size_t>(consumed); at < body.size();) {
        const std::size_t bar = body.find('|', at);
        if (bar == std::string::npos)
            break; // cut short
        PredictionRecord r{day, draw};
        int n = 0;
        const std::string entry = body.substr(at, bar - at);
        if (std::sscanf(entry.c_str(), "%d,%d,%d,%d,%d,%d,%d%n", &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8],
                        &n) != 7 ||
            static_cast<std::size_t>(n) != entry.size())
            break;
        records.push_back(r);
        at = bar + 1;
    }
    return records;
}

namespace {

// The answer's status (0 when none came), and whether it says the form has a field the server
// does not know.
long postForm(const std::string& form, bool* unknownField = nullptr)
{
    HttpExchange exchange(dataServerBaseUrl() + L"/Post/post_exports2");
    exchange.SetExtraHeaders(L"Content-type: application/x-www-form-urlencoded");
    exchange.SetBody(form.data(), form.size());
    HttpExchange::TimeLimits limits; // the usual limits of each attempt
    limits.total = uploadTimeLimitMs;
    exchange.SetTimeLimits(limits);
    const long status = exchange.Send(L"POST") ? exchange.StatusCode() : 0;
    if (unknownField)
        *unknownField = status == 400 && exchange.BodyText().find(L"unexpected field") != std::wstring::npos;
    return status;
}

} // namespace

long sendUploadBody(const std::string& body)
{
    // The secret is added as the body is sent: the outbox keeps bodies without it.
    const std::string secret = ownerSecret();
    if (secret.empty())
        return postForm(body);
    bool unknownField = false;
    const long status = postForm(body + "&" + ownerSecretField + "=" + secret, &unknownField);
    // A server from before secrets refuses every field it does not know, and says so.
    return unknownField ? postForm(body) : status;
}

bool postUploadBody(const std::string& body)
{
    const long status = sendUploadBody(body);
    return status >= 200 && status < 300;
}
