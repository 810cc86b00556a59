#include "components/core/Gosthash.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A 256-bit value as four little-endian 64-bit words, word 0 the lowest.
using Words = std::array<std::uint64_t, 4>;

Words LoadWords(const unsigned char* p)
{
    Words w;
    for (int i = 0; i < 4; ++i) {
        std::uint64_t v = 0;
        for (int b = 7; b >= 0; --b)
            v = v << 8 | p[8 * i + b];
        w[i] = v;
    }
    return w;
}

void StoreWords(const Words& w, unsigned char* p)
{
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 8; ++b)
            p[8 * i + b] = static_cast<unsigned char>(w[i] >> (8 * b));
}

Words Xor(const Words& a, const Words& b)
{
    return {a[0] ^ b[0], a[1] ^ b[1], a[2] ^ b[2], a[3] ^ b[3]};
}

// A: the 64-bit parts y4..y1 become (y1 ^ y2), y4, y3, y2.
Words TransformA(const Words& y)
{
    return {y[1], y[2], y[3], y[0] ^ y[1]};
}

// P: byte i + 4k of the key is byte 8i + k of w, so key word k gathers byte k of each word.
void LoadKeyP(const Words& w, gost_ctx* cipher)
{
    for (int k = 0; k < 8; ++k) {
        const int shift = 8 * k;
        cipher->k[k] = std::uint32_t((w[0] >> shift) & 255) | std::uint32_t((w[1] >> shift) & 255) << 8 |
                       std::uint32_t((w[2] >> shift) & 255) << 16 | std::uint32_t((w[3] >> shift) & 255) << 24;
    }
}

// The constant added to the third key.
constexpr Words kC3 = {0xff00ff00ff00ff00, 0x00ff00ff00ff00ff, 0xff0000ff00ffff00, 0xff00ffff000000ff};

// The shift register psi applied `times` times, on 16-bit words (word 0 lowest): each step
// appends w0 ^ w1 ^ w2 ^ w3 ^ w12 ^ w15 and drops w0, so the result is the window of 16
// words that ends with the last appended one.
Words Psi(const Words& y, int times)
{
    std::uint16_t w[16 + 61];
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<std::uint16_t>(y[i / 4] >> (16 * (i % 4)));
    for (int j = 0; j < times; ++j)
        w[16 + j] = w[j] ^ w[j + 1] ^ w[j + 2] ^ w[j + 3] ^ w[j + 12] ^ w[j + 15];
    Words result{};
    for (int i = 0; i < 16; ++i)
        result[i / 4] |= std::uint64_t(w[times + i]) << (16 * (i % 4));
    return result;
}

// The step function: H = f(H, M).
void Step(gost_ctx* cipher, Words& h, const Words& m)
{
    Words u = h, v = m, s;
    for (int j = 0; j < 4; ++j) {
        if (j > 0) {
            u = TransformA(u);
            if (j == 2)
                u = Xor(u, kC3);
            v = TransformA(TransformA(v));
        }
        LoadKeyP(Xor(u, v), cipher);
        s[j] = gost_encrypt_block(cipher, h[j]);
    }
    h = Psi(Xor(h, Psi(Xor(m, Psi(s, 12)), 1)), 61);
}

// sum = sum + block modulo 2^256.
void AddModulo(Words& sum, const Words& block)
{
    std::uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t partial = sum[i] + carry;
        carry = partial < carry;
        sum[i] = partial + block[i];
        carry += sum[i] < partial;
    }
}

void HashWholeBlock(gost_hash_ctx* ctx, const unsigned char* block)
{
    const Words m = LoadWords(block);
    Words h = LoadWords(ctx->H), sum = LoadWords(ctx->S);
    Step(ctx->cipher_ctx, h, m);
    AddModulo(sum, m);
    StoreWords(h, ctx->H);
    StoreWords(sum, ctx->S);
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
    Words h = LoadWords(ctx->H), sum = LoadWords(ctx->S);
    std::uint64_t bytes = ctx->len;
    if (ctx->left > 0) {
        unsigned char block[32] = {};
        std::memcpy(block, ctx->remainder, ctx->left);
        const Words m = LoadWords(block);
        Step(ctx->cipher_ctx, h, m);
        AddModulo(sum, m);
        bytes += ctx->left;
    }
    Step(ctx->cipher_ctx, h, Words{bytes << 3, bytes >> 61, 0, 0});
    Step(ctx->cipher_ctx, h, sum);
    StoreWords(h, digest);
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
