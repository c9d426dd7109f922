// Uploads the data server has not taken yet, kept on disk until it has. One file per upload
// (its form body, exactly as it is sent) in $XDG_STATE_HOME/quorvel/outbox/, else
// ~/.local/state/quorvel/outbox/. The folders are made 0700 and the files 0600.
//
// A request's file is made as its first record is: written whole under a temporary name, locked
// and renamed into place; each further record is appended (and synced) to it. While its maker
// holds the lock nobody sends it; once the maker is gone (done, closed, killed), the lock
// goes with it and the file waits like any other (open-file-description locks). A record cut short by a crash in the middle of
// an append is dropped when the file is read; the records before it are whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct COutboxUpload {
    std::filesystem::path file;
    std::string body;
};

// The outbox folder; empty when neither XDG_STATE_HOME (absolute) nor HOME is set.
std::filesystem::path outboxFolder();

// Makes the folder (and its parents) with mode 0700 where they do not exist yet; false when it
// cannot. Also for the owner secret beside the outbox.
bool makePrivateFolder(const std::filesystem::path& folder);

// Where uploads the server refused for good, and files that are no upload, are moved aside:
// kept for a person to look at, never sent again.
std::filesystem::path refusedFolder();

// One upload being made, its file locked while the object lives.
class COutboxFile {
public:
    // Makes the file with `body`; nothing when it cannot be written (`problem` says why).
    static std::optional<COutboxFile> Create(const std::string& body, std::string* problem);
    COutboxFile(COutboxFile&& other) noexcept;
    COutboxFile& operator=(COutboxFile&& other) noexcept;
    COutboxFile(const COutboxFile&) = delete;
    COutboxFile& operator=(const COutboxFile&) = delete;
    // Closes the file, and with it the lock: from now on a delivery may send it.
    ~COutboxFile();

    // Appends `text` and syncs it; false when it could not (`problem` says why).
    bool Append(const std::string& text, std::string* problem);
    // The server took it: the file goes.
    void Remove();
    // The server refused it for good: moved aside into refusedFolder().
    void SetAside();
    const std::filesystem::path& Path() const { return file; }

private:
    COutboxFile(int descriptor, std::filesystem::path path) : fd(descriptor), file(std::move(path)) {}
    int fd = -1;
    std::filesystem::path file;
};

// Keeps one upload's body; false when it could not be written (it is then lost, as before).
bool keepInOutbox(const std::string& body);

// The uploads that can be sent now, oldest first: regular files of ours (symlinks are not
// followed), whole (a record cut short at the end is dropped), not being made by anyone.
std::vector<COutboxUpload> outboxUploads();

// Whether any upload that can be sent now is waiting.
bool outboxHoldsUploads();

// Deletes one kept upload (the server has taken it); one already gone is no error.
void removeFromOutbox(const COutboxUpload& upload);

// What went wrong the last time an upload could not be written to the outbox; empty once one
// was written since. Safe from any thread.
std::string outboxWriteProblem();

// What became of one upload sent.
enum class UploadFate {
    taken,   // the server has it: the file goes
    refused, // for good: the file is moved aside
    later,   // no answer, or not now: it waits, and so do the others
};

// Sends each upload that waits, once, oldest first, through `send`: taken ones are deleted,
// refused ones and files that cannot be read as an upload (not a regular file, damaged) are
// moved aside; at the first that must wait, the rest wait too. Files being made are
// left alone, temporary files of writers long gone are cleaned. Only one delivery runs at a time
// over one outbox, in this process and across processes (a lock on the folder): another returns
// 0 at once. Returns how many were taken.
int deliverOutboxWith(UploadFate (*send)(const std::string& body));
