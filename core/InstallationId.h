// The stable installation id (`uid`) that tags this machine's feed request and uploads.
#pragma once

#include <cstdint>
#include <string>

// An app-specific one-way hash of the machine id, so the machine id itself never leaves the
// machine. Same value on every run. Falls back to the D-Bus machine id, then to the host name,
// then to a fixed value when none of them can be read.
std::int32_t installationId();

// The same derivation for a given machine id text (32 hex digits as in /etc/machine-id);
// an empty or malformed text is hashed as it stands.
std::int32_t installationIdFor(const std::string& machineId);
