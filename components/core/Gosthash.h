#pragma once
// The GOST R 34.11-94 hash (256 bits) over the GOST 28147-89 cipher. It has no key of its
// own: the matrix files use it to detect changes.
//
// One digest: init_gost_hash_ctx, start_hash, hash_block as often as needed, finish_hash,
// done_gost_hash_ctx. Every 256-bit value is a little-endian number of 32 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "components/core/Gost89.h"

struct gost_hash_ctx {
    std::uint64_t len;         // bytes hashed in whole blocks
    gost_ctx* cipher_ctx;      // allocated by init_gost_hash_ctx
    int left;                  // bytes waiting in remainder (0..31)
    unsigned char H[32];       // chaining value
    unsigned char S[32];       // sum of the message blocks modulo 2^256
    unsigned char remainder[32];
};

// Clears the context, allocates its cipher state and builds it from the S-box set (null: the
// CryptoPro-C set). 1 on success, 0 when the allocation fails.
int init_gost_hash_ctx(gost_hash_ctx* ctx, const gost_subst_block* sboxes);
// Starts a new message. 1, or 0 when the context has no cipher state.
int start_hash(gost_hash_ctx* ctx);
// Feeds bytes; pieces fed one after another hash like their concatenation. Returns 1.
int hash_block(gost_hash_ctx* ctx, const unsigned char* data, std::size_t length);
// Writes the 32-byte digest; the context stays as it was, so more bytes may follow. Returns 1.
int finish_hash(gost_hash_ctx* ctx, unsigned char* digest);
// Frees the cipher state.
void done_gost_hash_ctx(gost_hash_ctx* ctx);

using GostDigest = std::array<unsigned char, 32>;

// One hash context for the length of a scope. Throws std::bad_alloc when it cannot be made.
class GostHash {
public:
    explicit GostHash(const gost_subst_block* sboxes = nullptr);
    ~GostHash();
    GostHash(const GostHash&) = delete;
    GostHash& operator=(const GostHash&) = delete;

    void Add(std::string_view bytes);
    GostDigest Finish();

private:
    gost_hash_ctx ctx_;
};
