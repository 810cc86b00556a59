#include "components/core/Gosthash.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using Block = unsigned char[32];

std::uint16_t Load16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void Store16(std::uint16_t v, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void Xor(const unsigned char* a, const unsigned char* b, unsigned char* out)
{
    for (int i = 0; i < 32; ++i)
        out[i] = a[i] ^ b[i];
}

// A: the 64-bit parts y4..y1 become (y1 ^ y2), y4, y3, y2.
void TransformA(unsigned char* y)
{
    unsigned char low[8];
    for (int i = 0; i < 8; ++i)
        low[i] = y[i] ^ y[8 + i];
    std::memmove(y, y + 8, 24);
    std::memcpy(y + 24, low, 8);
}

// P: byte i + 4k of the key is byte 8i + k of w.
void TransformP(const unsigned char* w, unsigned char* key)
{
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 8; ++k)
            key[i + 4 * k] = w[8 * i + k];
}

// The constant added to the third key.
constexpr Block kC3 = {0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff,
                       0x00, 0xff, 0x00, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0xff, 0x00,
                       0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0xff};

// The shift register psi applied `times` times to y, as 16-bit words (word 0 lowest): each
// step appends w0 ^ w1 ^ w2 ^ w3 ^ w12 ^ w15 and drops w0, so the result is the window of
// 16 words that ends with the last appended one.
void Psi(unsigned char* y, int times)
{
    std::uint16_t w[16 + 61];
    for (int i = 0; i < 16; ++i)
        w[i] = Load16(y + 2 * i);
    for (int j = 0; j < times; ++j)
        w[16 + j] = w[j] ^ w[j + 1] ^ w[j + 2] ^ w[j + 3] ^ w[j + 12] ^ w[j + 15];
    for (int i = 0; i < 16; ++i)
        Store16(w[times + i], y + 2 * i);
}

// The step function: H = f(H, M).
void Step(gost_ctx* cipher, unsigned char* h, const unsigned char* m)
{
    Block u, v, w, key, s;
    std::memcpy(u, h, 32);
    std::memcpy(v, m, 32);
    for (int j = 0; j < 4; ++j) {
        if (j > 0) {
            TransformA(u);
            if (j == 2)
                Xor(u, kC3, u);
            TransformA(v);
            TransformA(v);
        }
        Xor(u, v, w);
        TransformP(w, key);
        gost_enc_with_key(cipher, key, h + 8 * j, s + 8 * j);
    }
    Psi(s, 12);
    Xor(s, m, s);
    Psi(s, 1);
    Xor(s, h, s);
    Psi(s, 61);
    std::memcpy(h, s, 32);
}

// sum = sum + block modulo 2^256.
void AddModulo(unsigned char* sum, const unsigned char* block)
{
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
        carry += unsigned(sum[i]) + block[i];
        sum[i] = static_cast<unsigned char>(carry);
        carry >>= 8;
    }
}

void HashWholeBlock(gost_hash_ctx* ctx, const unsigned char* block)
{
    Step(ctx->cipher_ctx, ctx->H, block);
    AddModulo(ctx->S, block);
    ctx->len += 32;
}

} // namespace

int init_gost_hash_ctx(gost_hash_ctx* ctx, const gost_subst_block* sboxes)
{
    std::memset(ctx, 0, sizeof *ctx);
    ctx->cipher_ctx = new (std::nothrow) gost_ctx;
    if (!ctx->cipher_ctx)
        return 0;
    gost_init(ctx->cipher_ctx, sboxes);
    return 1;
}

int start_hash(gost_hash_ctx* ctx)
{
    if (!ctx->cipher_ctx)
        return 0;
    std::memset(ctx->H, 0, sizeof ctx->H);
    std::memset(ctx->S, 0, sizeof ctx->S);
    ctx->len = 0;
    ctx->left = 0;
    return 1;
}

int hash_block(gost_hash_ctx* ctx, const unsigned char* data, std::size_t length)
{
    if (length == 0)
        return 1;
    if (ctx->left > 0) {
        std::size_t take = std::min<std::size_t>(32 - ctx->left, length);
        std::memcpy(ctx->remainder + ctx->left, data, take);
        ctx->left += static_cast<int>(take);
        data += take;
        length -= take;
        if (ctx->left < 32)
            return 1;
        HashWholeBlock(ctx, ctx->remainder);
        ctx->left = 0;
    }
    for (; length >= 32; data += 32, length -= 32)
        HashWholeBlock(ctx, data);
    if (length > 0) {
        std::memcpy(ctx->remainder, data, length);
        ctx->left = static_cast<int>(length);
    }
    return 1;
}

int finish_hash(gost_hash_ctx* ctx, unsigned char* digest)
{
    Block h, sum, block = {};
    std::memcpy(h, ctx->H, 32);
    std::memcpy(sum, ctx->S, 32);
    std::uint64_t bytes = ctx->len;
    if (ctx->left > 0) {
        std::memcpy(block, ctx->remainder, ctx->left);
        Step(ctx->cipher_ctx, h, block);
        AddModulo(sum, block);
        bytes += ctx->left;
    }
    Block bits = {};
    for (int i = 0; i < 8; ++i)
        bits[i] = static_cast<unsigned char>((bytes << 3) >> (8 * i));
    bits[8] = static_cast<unsigned char>(bytes >> 61);
    Step(ctx->cipher_ctx, h, bits);
    Step(ctx->cipher_ctx, h, sum);
    std::memcpy(digest, h, 32);
    return 1;
}

void done_gost_hash_ctx(gost_hash_ctx* ctx)
{
    if (ctx->cipher_ctx)
        gost_destroy(ctx->cipher_ctx);
    delete ctx->cipher_ctx;
    ctx->cipher_ctx = nullptr;
}

GostHash::GostHash(const gost_subst_block* sboxes)
{
    if (!init_gost_hash_ctx(&ctx_, sboxes))
        throw std::bad_alloc();
    start_hash(&ctx_);
}

GostHash::~GostHash()
{
    done_gost_hash_ctx(&ctx_);
}

void GostHash::Add(std::string_view bytes)
{
    hash_block(&ctx_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

GostDigest GostHash::Finish()
{
    GostDigest digest;
    finish_hash(&ctx_, digest.data());
    return digest;
}
