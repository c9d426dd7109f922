#include "core/InstallationId.h"

#include "core/AsciiText.h"
#include "core/Sha256.h"

#include <fstream>
#include <unistd.h>

namespace {

// Fixed application id: HMAC(machine id, app id) is the app-specific id that systemd
// recommends instead of exposing the machine id itself.
constexpr std::string_view appId = "quorvel.lottery.client.v14";

std::string firstLineOf(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The 16 bytes behind the 32 hex digits, or the text itself when it is not such an id.
std::string machineIdBytes(const std::string& text)
{
    if (text.size() != 32)
        return text;
    std::string bytes;
    for (std::size_t i = 0; i < 32; i += 2) {
        const int high = hexDigitValue(text[i]), low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return text;
        bytes.push_back(char(high * 16 + low));
    }
    return bytes;
}

} // namespace

std::int32_t installationIdFor(const std::string& machineId, std::uint32_t userId)
{
    const std::string message = std::string(appId) + ":user:" + std::to_string(userId);
    const Sha256Digest mac = hmacSha256(machineIdBytes(machineId), message);
    const std::uint32_t value = std::uint32_t(mac[0]) << 24 | std::uint32_t(mac[1]) << 16 |
                                std::uint32_t(mac[2]) << 8 | std::uint32_t(mac[3]);
    return static_cast<std::int32_t>(value);
}

std::int32_t installationId()
{
    const std::uint32_t user = static_cast<std::uint32_t>(getuid());
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const std::string id = firstLineOf(path);
        if (!id.empty())
            return installationIdFor(id, user);
    }
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0')
        return installationIdFor(std::string("host:") + host, user);
    return installationIdFor("quorvel:no-machine-id", user);
}
