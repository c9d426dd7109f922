// The installation's owner secret: 32 random bytes, made once and kept as 64 hex digits in
// $XDG_STATE_HOME/quorvel/owner-secret (else ~/.local/state/quorvel/; the folder 0700 like the
// outbox beside it, the file 0600). It goes with every upload (form field "secret") and with the
// feed request (query field "secret"), so that the data server, which binds a uid to the first
// secret it sees, takes uploads for this uid from this installation only and shows its
// predictions to it alone. A server that does not know the field ignores it.
#pragma once

#include <filesystem>
#include <string>

inline constexpr const char* ownerSecretField = "secret";

// The file; empty when neither XDG_STATE_HOME (absolute) nor HOME is set.
std::filesystem::path ownerSecretFile();

// The secret kept in the file, made and written there first when there is none yet (or the file
// does not hold one). Two processes that start at once end up with the same one. Empty when it
// can be neither read nor kept: the requests then go without it, as an older program's do. The
// file is read once and the secret kept for the process; a later call reads it again only when
// the file is no longer the one read (another file in its place, or written since). Safe from
// any thread.
std::string ownerSecret();

// Whether `text` has the form of a secret: 64 hex digits.
bool isOwnerSecret(const std::string& text);
