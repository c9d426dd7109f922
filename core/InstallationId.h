// The stable installation id (`uid`) that tags this user's feed request and uploads.
#pragma once

#include <cstdint>
#include <string>

// An app-specific one-way hash of the machine id and the login user's id, so that two users of
// one machine have their own predictions and the machine id itself never leaves the machine.
// Same value on every run of one user. Falls back to the D-Bus machine id, then to the host
// name, then to a fixed value when none of them can be read.
std::int32_t installationId();

// The same derivation for a given machine id text (32 hex digits as in /etc/machine-id; an
// empty or malformed text is hashed as it stands) and user id.
std::int32_t installationIdFor(const std::string& machineId, std::uint32_t userId);
