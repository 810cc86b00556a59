#pragma once
// The GOST 28147-89 block cipher in its simple substitution mode, as the step of the
// GOST R 34.11-94 hash needs it.
#include <cstdint>

// One S-box set: eight rows of 16 entries; k1 substitutes the lowest four bits of a round
// value and k8 the highest.
struct gost_subst_block {
    unsigned char k8[16];
    unsigned char k7[16];
    unsigned char k6[16];
    unsigned char k5[16];
    unsigned char k4[16];
    unsigned char k3[16];
    unsigned char k2[16];
    unsigned char k1[16];
};

// The S-box set of the hash's test parameters.
extern const gost_subst_block GostR3411_94_TestParamSet;
// The S-box set of the hash's CryptoPro parameters.
extern const gost_subst_block GostR3411_94_CryptoProParamSet;
// The cipher's CryptoPro-C parameters: the set used whenever none is given.
extern const gost_subst_block Gost28147_CryptoProParamSetC;

// Cipher state: the key words and, for each pair of S-box rows, a table whose entries sit
// at their byte position and are already rotated left by 11 bits.
struct gost_ctx {
    std::uint32_t k[8];
    std::uint32_t k87[256];
    std::uint32_t k65[256];
    std::uint32_t k43[256];
    std::uint32_t k21[256];
};

// Builds the tables from an S-box set (null: the CryptoPro-C set).
void gost_init(gost_ctx* c, const gost_subst_block* sboxes);
// Encrypts one block, given as a little-endian 64-bit number, with the key words loaded.
std::uint64_t gost_encrypt_block(const gost_ctx* c, std::uint64_t block);
// Loads the 32-byte key and encrypts one 8-byte block.
void gost_enc_with_key(gost_ctx* c, const unsigned char* key, const unsigned char* in,
                       unsigned char* out);
// Clears the key words.
void gost_destroy(gost_ctx* c);
