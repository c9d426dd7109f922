#include "server/UploadDelivery.h"

#include "server/PredictionUpload.h"

namespace {

UploadFate sendOne(const std::string& body)
{
    return uploadFateOf(sendUploadBody(body));
}

} // namespace

UploadFate uploadFateOf(long status)
{
    if (status >= 200 && status < 300)
        return UploadFate::taken;
    if (status >= 400 && status < 500 && status != 429)
        return UploadFate::refused;
    return UploadFate::later;
}

CRequestUpload::CRequestUpload(std::int32_t day, std::int32_t draw) : body(predictionUploadHead(day, draw)) {}

bool CRequestUpload::Add(const PredictionRecord& record)
{
    const std::string entry = predictionUploadEntry(record);
    body += entry;
    if (!unsaved && file && file->Append(entry, nullptr))
        return true;
    return Rewrite();
}

bool CRequestUpload::Rewrite()
{
    // The whole body as a new file; the old one (fewer records) goes once the new one stands.
    std::optional<COutboxFile> fresh = COutboxFile::Create(body, nullptr);
    if (!fresh) {
        unsaved = true;
        return false;
    }
    if (file)
        file->Remove();
    file = std::move(fresh);
    unsaved = false;
    return true;
}

bool CRequestUpload::Send()
{
    if (body.back() != '|')
        return false; // no record
    if (unsaved)
        Rewrite(); // a last try to keep it whole
    const UploadFate fate = sendOne(body);
    if (fate == UploadFate::taken) {
        if (file)
            file->Remove();
        file.reset();
        deliverOutbox(); // the server takes uploads again: send what it missed before
        return true;
    }
    if (fate == UploadFate::refused && file)
        file->SetAside();
    file.reset(); // unlocked: it waits for a later delivery
    return false;
}

bool uploadPredictions(const std::vector<PredictionRecord>& requestList, std::int32_t day)
{
    if (requestList.empty())
        return postUploadBody(predictionUploadBody(requestList, day));
    CRequestUpload upload(day, requestList.front()[record::predictionDraw]);
    for (const PredictionRecord& record : requestList)
        upload.Add(record);
    return upload.Send();
}

int deliverOutbox()
{
    return deliverOutboxWith(&sendOne);
}
