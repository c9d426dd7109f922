/*
 * Keeps one process-wide override of the server address behind a mutex and falls back to the
 * compiled-in address while none is set.
 */
#include "server/ServerAddress.h"

#include "core/Settings.h"

#include <mutex>
#include <optional>

namespace {
std::mutex overrideMutex;
std::optional<std::wstring> overrideUrl;
} // namespace

std::wstring dataServerBaseUrl()
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    // An empty string set as the override still wins, since only its presence is tested.
    return overrideUrl ? *overrideUrl : std::wstring(settings::dataServerBaseUrl);
}

void setDataServerBaseUrl(std::wstring baseUrl)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    overrideUrl = std::move(baseUrl);
}
