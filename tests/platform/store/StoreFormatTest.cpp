/*
 * Exercises the text format that Store::serialise writes and Store::parse reads, working on
 * strings and never on a disk. Most tests build a body by hand and pass it through seal, whose
 * checksum is computed apart from the store's own code, so that a refusal comes from the body and
 * not from a stale checksum. Later tests turn to framing, cuts, altered bytes, random input and
 * the limits on keys and bytes. parse answers with an optional: no value means the input as a
 * whole was refused, whereas an empty store is a present map without entries.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "platform/store/Store.h"
#include "platform/store/StoreTestSupport.h"

namespace sb {
namespace {

using storetest::seal;

TEST(StoreFormat, WritesVersionLineSortedEntriesAndChecksum) {
    Store::Values values{{"b.c-d_e", INT32_MIN}, {"A", 1}, {"Tank1", INT32_MAX}, {"z", 0}};
    // Sorting goes by byte value, so capitals come first: A (65), T (84), b (98), z (122),
    // although the initialiser above starts with b.c-d_e.
    std::string body = "shiftbot-store 1\nA=1\nTank1=2147483647\nb.c-d_e=-2147483648\nz=0\n";
    EXPECT_EQ(Store::serialise(values), seal(body));
    EXPECT_EQ(Store::parse(seal(body)), values);
}

TEST(StoreFormat, EmptyStoreRoundTrips) {
    EXPECT_EQ(Store::serialise({}), seal("shiftbot-store 1\n"));
    auto parsed = Store::parse(Store::serialise({}));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->empty());
}

TEST(StoreFormat, AcceptsTheEdgesOfKeysAndValues) {
    const std::string longest(Store::kMaxKeyLength, 'k');
    struct Case {
        std::string line;
        std::string key;
        int32_t value;
    };
    const Case cases[] = {
        {"A=2147483647", "A", INT32_MAX},
        {"A=-2147483648", "A", INT32_MIN},
        {"A=0", "A", 0},
        {"A=-1", "A", -1},
        {longest + "=5", longest, 5},
        {"._-09azAZ=7", "._-09azAZ", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = Store::parse(seal("shiftbot-store 1\n" + c.line + "\n"));
        // Has to be an ASSERT: the next line dereferences the optional, which is undefined
        // behaviour when it is empty.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, (Store::Values{{c.key, c.value}}));
    }
}

TEST(StoreFormat, RejectsMalformedContentEvenWithACorrectChecksum) {
    // Each number has just one accepted spelling, so +1, 01 and -0 are refused although they could
    // be read as integers. 2147483648 and -2147483649 lie one step outside int32_t. A repeated key
    // is refused whether the repeats are neighbours or have another key between them.
    const char* bodies[] = {
        "shiftbot-store 2\nA=1\n",
        "Shiftbot-store 1\nA=1\n",
        "shiftbot-store 1 \nA=1\n",
        "A=1\n",
        "",
        "shiftbot-store 1\nA=+1\n",
        "shiftbot-store 1\nA=01\n",
        "shiftbot-store 1\nA=-0\n",
        "shiftbot-store 1\nA=\n",
        "shiftbot-store 1\nA=-\n",
        "shiftbot-store 1\nA=2147483648\n",
        "shiftbot-store 1\nA=-2147483649\n",
        "shiftbot-store 1\nA=99999999999\n",
        "shiftbot-store 1\nA=1x\n",
        "shiftbot-store 1\nA=1 \n",
        "shiftbot-store 1\nA=1\r\n",
        "shiftbot-store 1\nA=1=2\n",
        "shiftbot-store 1\nA\n",
        "shiftbot-store 1\n=1\n",
        "shiftbot-store 1\nA B=1\n",
        "shiftbot-store 1\n\xc3\xa4=1\n",
        "shiftbot-store 1\n\n",
        "shiftbot-store 1\nA=1\nA=2\n",
        "shiftbot-store 1\nA=1\nB=2\nA=1\n",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(Store::parse(seal(body)).has_value());
    }
    // One character more than the longest key that AcceptsTheEdgesOfKeysAndValues expects to load.
    std::string tooLong(Store::kMaxKeyLength + 1, 'k');
    EXPECT_FALSE(Store::parse(seal("shiftbot-store 1\n" + tooLong + "=1\n")).has_value());
}

TEST(StoreFormat, RejectsBadFraming) {
    const std::string good = seal("shiftbot-store 1\nA=1\n");
    std::string upperHex = good;
    // The hex digits begin after the last space of the file. The bound i + 1 < size keeps the
    // final newline out of the loop.
    for (auto i = good.rfind(' ') + 1; i + 1 < upperHex.size(); ++i) {
        upperHex[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upperHex[i])));
    }
    const std::string cases[] = {
        "",
        "\n",
        good.substr(0, good.size() - 1),          // no final newline
        good + "\n",                              // an empty line after the checksum
        good + "B=2\n",                           // entries after the checksum
        "shiftbot-store 1\nA=1\n",                // no checksum line
        "shiftbot-store 1\nA=1\n#fnv1a64 123\n",  // short checksum
        "shiftbot-store 1\nA=1\n#crc32 0123456789abcdef\n",
        seal(""),     // checksum only
        "\n" + good,  // blank first line
    };
    // A checksum made of decimal digits alone has no letters to raise. The copy would then equal
    // the good file and rightly parse, so the check is skipped.
    if (upperHex != good) {
        EXPECT_FALSE(Store::parse(upperHex).has_value());
    }
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(Store::parse(bytes).has_value());
    }
}

// A save file cut short anywhere, or with any single byte changed, must read as damaged:
// nothing short of the whole file may pass for a store.
TEST(StoreFormat, EveryTruncationAndEverySingleByteChangeIsDetected) {
    const std::string good = Store::serialise({{"LevelOpen", 3}, {"Tank1", -6}, {"car1", 1}});
    ASSERT_TRUE(Store::parse(good).has_value());
    // Runs from the empty string (n = 0) to the file without its final newline (n = size - 1).
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(Store::parse(good.substr(0, n)).has_value()) << "prefix of " << n;
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (int b = 0; b < 256; ++b) {
            // Skips the one value that would leave the file intact, so each position is tried with
            // the 255 others.
            if (static_cast<char>(b) == good[i]) continue;
            std::string changed = good;
            changed[i] = static_cast<char>(b);
            EXPECT_FALSE(Store::parse(changed).has_value()) << "byte " << i << " = " << b;
        }
    }
}

TEST(StoreFormat, RandomBytesAreRejectedWithoutFault) {
    // The fixed seed makes a failing round repeatable with the same standard library. The numbers
    // uniform_int_distribution yields may differ between libraries.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 600);
    for (int round = 0; round < 4000; ++round) {
        // Half the inputs start like a real file, so the parser gets past the first line.
        std::string bytes = round % 2 ? "shiftbot-store 1\n" : "";
        // The length is drawn once per round and may be 0. An odd round then tests the bare
        // version line, which must fail for want of a checksum.
        for (int n = length(rng); n > 0; --n)
            bytes += static_cast<char>(byte(rng));
        EXPECT_FALSE(Store::parse(bytes).has_value()) << "round " << round;
    }
}

// The store never writes a file it would refuse to read back.
TEST(StoreFormat, AFullStoreOfLongestKeysFitsTheSizeLimit) {
    Store::Values full;
    for (std::size_t i = 0; i < Store::kMaxKeys; ++i) {
        std::string key = std::to_string(i);
        // Pads the number on the left with k up to the full key length. The keys stay distinct
        // because their digits differ. INT32_MIN takes 11 characters, the longest an int32_t value
        // can be, so this is the largest store the limits allow.
        key.insert(0, Store::kMaxKeyLength - key.size(), 'k');
        full.emplace(key, INT32_MIN);
    }
    std::string bytes = Store::serialise(full);
    EXPECT_LE(bytes.size(), Store::kMaxFileSize);
    EXPECT_EQ(Store::parse(bytes), full);
}

TEST(StoreFormat, RejectsTooManyKeysAndTooManyBytes) {
    Store::Values tooMany;
    // The <= adds one key more than kMaxKeys. serialise still writes them, and the refusal comes
    // from parse.
    for (std::size_t i = 0; i <= Store::kMaxKeys; ++i)
        tooMany.emplace("k" + std::to_string(i), 1);
    EXPECT_FALSE(Store::parse(Store::serialise(tooMany)).has_value());

    // Over the size limit, with a checksum that matches.
    std::string body = "shiftbot-store 1\n";
    // Leaves the loop at kMaxFileSize + 1 bytes, before seal adds its line on top.
    while (body.size() <= Store::kMaxFileSize)
        body += "#";
    EXPECT_FALSE(Store::parse(seal(body)).has_value());
}

}  // namespace
}  // namespace sb
