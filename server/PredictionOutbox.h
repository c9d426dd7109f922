// Uploads the data server has not taken yet, kept on disk until it has. One file per upload
// (its form body, exactly as it is sent) in $XDG_STATE_HOME/quorvel/outbox/, else
// ~/.local/state/quorvel/outbox/. The folders are made 0700 and the files 0600; each file is
// written whole to a temporary name and renamed into place, so a crash leaves no half upload.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct COutboxUpload {
    std::filesystem::path file;
    std::string body;
};

// The outbox folder; empty when neither XDG_STATE_HOME (absolute) nor HOME is set.
std::filesystem::path outboxFolder();

// Keeps one upload's body; false when it could not be written (it is then lost, as before).
bool keepInOutbox(const std::string& body);

// The uploads kept, oldest first; files that cannot be read or are not ours are left out.
std::vector<COutboxUpload> outboxUploads();

// Whether any upload is waiting.
bool outboxHoldsUploads();

// Deletes one kept upload (the server has taken it); one already gone is no error.
void removeFromOutbox(const COutboxUpload& upload);
