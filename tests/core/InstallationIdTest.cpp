/*
 * Compares SHA-256 and HMAC digests with published answers, then checks what an installation id
 * must keep to: the same for one machine and user, different when either changes.
 * installationIdFor is given made-up machine ids directly. installationId depends on the user of
 * the running process, so it is asked in child processes that change theirs; a process that gave
 * up root this way could not change back for the next call.
 */
#include "core/InstallationId.h"
#include "core/Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string hex(const Sha256Digest& d)
{
    std::string out;
    // Two hex digits and the terminating NUL.
    char buf[3];
    for (auto b : d) {
        // The zero padding matters: the sixth byte of the digest of "abc" is 01 and would
        // otherwise shrink to one character.
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

TEST(Sha256, KnownAnswers)
{
    EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Two blocks of padding.
    EXPECT_EQ(hex(sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // RFC 4231 test case 2.
    EXPECT_EQ(hex(hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // RFC 4231 test case 6: a key longer than one block is hashed first.
    EXPECT_EQ(
        hex(hmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
        "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(InstallationId, OnePerUserOfAMachineStableAndHidesTheMachineId)
{
    const std::string machine = "0123456789abcdef0123456789abcdef";
    const std::string other = "fedcba9876543210fedcba9876543210";
    EXPECT_EQ(installationIdFor(machine, 1000), installationIdFor(machine, 1000));
    EXPECT_NE(installationIdFor(machine, 1000), installationIdFor(machine, 1001));
    EXPECT_NE(installationIdFor(machine, 0), installationIdFor(machine, 1000));
    EXPECT_NE(installationIdFor(machine, 1000), installationIdFor(other, 1000));
    // Not a plain reading of the machine id's leading bytes.
    EXPECT_NE(static_cast<std::uint32_t>(installationIdFor(machine, 1000)), 0x01234567u);
    EXPECT_EQ(installationId(), installationId());
}

// The id this machine gives a process of another login user, read back from a child that
// changed its user id (root only can).
std::optional<std::int32_t> idOfUser(uid_t user)
{
    // The child has its own copy of memory after fork, so its id has to come back through a pipe.
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::int32_t id = 0;
        const bool changed = setuid(user) == 0;
        if (changed)
            id = installationId();
        const bool written = write(fds[1], &id, sizeof id) == sizeof id;
        // _exit leaves out the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be written twice.
        _exit(changed && written ? 0 : 1);
    }
    // Without this the read below would never see the end of the pipe if the child died before
    // writing.
    close(fds[1]);
    std::int32_t id = 0;
    // The :: is needed because the variable being declared already hides the function's name.
    const bool read = ::read(fds[0], &id, sizeof id) == sizeof id;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child whose setuid failed still writes a 0, so only its exit status tells that this is no
    // id.
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return id;
}

TEST(InstallationId, TwoLoginUsersOfThisMachineGetTwoIds)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing the user id of a child needs root";
    const std::optional<std::int32_t> first = idOfUser(65534), again = idOfUser(65534), second = idOfUser(65533);
    ASSERT_TRUE(first && again && second);
    EXPECT_EQ(*first, *again);
    EXPECT_NE(*first, *second);
    // Only the children changed their user; the test process still has its own.
    EXPECT_NE(*first, installationId());
}

} // namespace
