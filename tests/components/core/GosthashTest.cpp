/*
 * Checks the GOST R 34.11-94 hash through the GostHash class and through its C functions. Known
 * digests anchor the results for two parameter sets; other tests compare ways of feeding the same
 * message, a null parameter set and repeated use of one object. Where librhash is available,
 * random messages are compared with it as well. Digests are compared as bytes, or as lower-case
 * hex through Hex when the expected value is text.
 */
#include "components/core/Gosthash.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#ifdef K5T_HAVE_RHASH
#include <rhash.h>
#endif

namespace {

// The high half of a byte comes first, so 0xce becomes "ce", the order used in the expected
// strings.
std::string Hex(const GostDigest& digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

GostDigest Digest(const gost_subst_block* sboxes, std::string_view message)
{
    GostHash hash(sboxes);
    hash.Add(message);
    return hash.Finish();
}

// The hash works on 32-byte blocks, so this text fills exactly one, and the next one fills a block
// and leaves 18 bytes. Both must stay above kPublished, whose initialisation copies them.
const std::string k32 = "This is message, length=32 bytes";
const std::string k50 = "Suppose the original message has length = 50 bytes";

// The digest is lower-case hex, as Hex writes it. Later tests pick rows of the table below by
// position (0, 2 and 3), so new rows belong at its end.
struct Vector {
    const gost_subst_block* sboxes;
    std::string message;
    const char* digest;
};

// The published examples of the test and the CryptoPro parameters.
const Vector kPublished[] = {
    {&GostR3411_94_TestParamSet, "", "ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d"},
    {&GostR3411_94_TestParamSet, "abc", "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
    {&GostR3411_94_TestParamSet, k32, "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
    {&GostR3411_94_TestParamSet, k50, "471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"},
    {&GostR3411_94_TestParamSet, std::string(128, 'U'),
     "53a3a3ed25180cef0c1d85a074273e551c25660a87062a52d926a9e8fe5733a4"},
    {&GostR3411_94_CryptoProParamSet, "", "981e5f3ca30c841487830f84fb433e13ac1101569b9c13584ac483234cd656c0"},
    {&GostR3411_94_CryptoProParamSet, k32, "2cefc2f7b7bdc514e18ea57fa74ff357e7fa17d652c75f69cb1be7893ede48eb"},
    {&GostR3411_94_CryptoProParamSet, k50, "c3730c5cbccacf915ac292676f21e8bd4ef75331d9405e5f1a61dc3130a65011"},
    {&GostR3411_94_CryptoProParamSet, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "73b70a39497de53a6e08c67b6d4db853540f03e9389299d9b0156ef7e85d0f61"},
};

TEST(Gosthash, PublishedExamples)
{
    for (const Vector& v : kPublished)
        EXPECT_EQ(Hex(Digest(v.sboxes, v.message)), v.digest) << '"' << v.message << '"';
}

TEST(Gosthash, SplitFeedingMatchesOneCall)
{
    // The message is 50 + 32 + 4 = 86 bytes long.
    const std::string message = k50 + k32 + "tail";
    for (const gost_subst_block* sboxes : {&GostR3411_94_TestParamSet, &GostR3411_94_CryptoProParamSet}) {
        const GostDigest whole = Digest(sboxes, message);
        for (std::size_t first = 0; first <= message.size(); ++first) {
            // Middle pieces of 31 and 33 bytes lie on either side of the block size. With a first
            // piece of 1 byte, 31 more complete a block exactly, while 33 spill into the next.
            for (std::size_t second : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{33}}) {
                std::string_view rest(message);
                GostHash hash(sboxes);
                hash.Add(rest.substr(0, first));
                rest.remove_prefix(first);
                hash.Add(rest.substr(0, second));
                // substr shortens an oversized count by itself, but remove_prefix past the end is
                // undefined, hence the min.
                rest.remove_prefix(std::min(second, rest.size()));
                hash.Add(rest);
                ASSERT_EQ(hash.Finish(), whole) << first << '+' << second;
            }
        }
    }
}

TEST(Gosthash, FinishTwiceGivesTheSameDigestAndHashingGoesOn)
{
    GostHash hash(&GostR3411_94_TestParamSet);
    hash.Add(k32.substr(0, 20));
    hash.Add(k32.substr(20));
    EXPECT_EQ(Hex(hash.Finish()), kPublished[2].digest);
    // Finish must leave the running state untouched: this text continues the 32 bytes already
    // hashed, and the next digest is that of both texts joined.
    hash.Add(k50);
    EXPECT_EQ(hash.Finish(), Digest(&GostR3411_94_TestParamSet, k32 + k50));
}

TEST(Gosthash, NullSetIsTheCryptoProCSet)
{
    // The lengths cover an empty message, both sides of one block and a partly filled second
    // block. The inequality matters as much as the equality: null must not select the CryptoPro
    // hash parameters used in the table above.
    for (std::size_t length : {0, 31, 32, 33, 50}) {
        const std::string message = k50.substr(0, length);
        EXPECT_EQ(Digest(nullptr, message), Digest(&Gost28147_CryptoProParamSetC, message)) << length;
        EXPECT_NE(Digest(nullptr, message), Digest(&GostR3411_94_CryptoProParamSet, message)) << length;
    }
}

TEST(Gosthash, CApiFollowsTheCallingOrder)
{
    // The calls depend on their order: init chooses the parameters, start opens a message,
    // hash_block feeds it, finish writes the digest, and done ends the use of the context. After
    // done, start must answer 0.
    gost_hash_ctx ctx;
    ASSERT_EQ(init_gost_hash_ctx(&ctx, &GostR3411_94_TestParamSet), 1);
    ASSERT_EQ(start_hash(&ctx), 1);
    EXPECT_EQ(hash_block(&ctx, reinterpret_cast<const unsigned char*>(k50.data()), k50.size()), 1);
    GostDigest digest;
    EXPECT_EQ(finish_hash(&ctx, digest.data()), 1);
    EXPECT_EQ(Hex(digest), kPublished[3].digest);
    // A new message on the same context starts from nothing.
    ASSERT_EQ(start_hash(&ctx), 1);
    // Nothing was fed since start, so this has to be the digest of the empty message. State left
    // over from the first message would change it.
    finish_hash(&ctx, digest.data());
    EXPECT_EQ(Hex(digest), kPublished[0].digest);
    done_gost_hash_ctx(&ctx);
    EXPECT_EQ(start_hash(&ctx), 0);
}

#ifdef K5T_HAVE_RHASH
// Lengths around the block size and random texts agree with librhash for both parameter sets.
TEST(Gosthash, AgreesWithLibrhash)
{
    // librhash must be initialised before its first hash call.
    rhash_library_init();
    std::mt19937 random(7);
    std::vector<std::size_t> lengths = {0, 1, 31, 32, 33, 50, 63, 64, 65, 1000};
    for (int i = 0; i < 20; ++i)
        lengths.push_back(random() % 3000);
    for (std::size_t length : lengths) {
        std::string message(length, '\0');
        // The bytes can include zeros and values above 127. Both sides get the length explicitly,
        // so a zero byte does not end the message.
        for (char& c : message)
            c = static_cast<char>(random());
        struct {
            const gost_subst_block* sboxes;
            unsigned id;
        } const sets[] = {{&GostR3411_94_TestParamSet, RHASH_GOST94},
                          {&GostR3411_94_CryptoProParamSet, RHASH_GOST94_CRYPTOPRO}};
        for (const auto& set : sets) {
            GostDigest expected;
            // librhash writes the raw digest bytes straight into the array, so both sides can be
            // compared without going through hex.
            ASSERT_EQ(rhash_msg(set.id, message.data(), message.size(), expected.data()), 0);
            EXPECT_EQ(Digest(set.sboxes, message), expected) << length;
        }
    }
}
#endif

} // namespace
