// SHA-256 and HMAC-SHA-256 by OpenSSL's libcrypto.
#include "core/Sha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

Sha256Digest sha256(std::string_view data)
{
    Sha256Digest digest{};
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr);
    return digest;
}

Sha256Digest hmacSha256(std::string_view key, std::string_view message)
{
    Sha256Digest digest{};
    unsigned int size = 0;
    // HMAC takes the key's length as int but the message's as size_t, hence one cast. A key longer
    // than the 64-byte block of SHA-256 is hashed first inside the call.
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(), &size);
    return digest;
}
