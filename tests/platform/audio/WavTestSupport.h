/*
 * Assembles a WAV file in memory from plain fields a test may set to right or wrong values. The
 * sample helpers append to data, and bytes() then writes the RIFF header, the format chunk, an
 * optional extra chunk and the data chunk in that order. bytes() leaves the builder unchanged, so
 * it can be altered and written again.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sb::test {

// Builds WAV files byte by byte, so tests can make good and broken ones.
struct WavBuilder {
    uint16_t format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    // Written only when format is 0xFFFE.
    uint16_t subFormat = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    // Added to the computed block align: 16-bit stereo gives 4, and a delta of 1 writes 5. The
    // byte rate is worked out from the shifted value too.
    int blockAlignDelta = 0;
    std::vector<uint8_t> data;
    std::vector<uint8_t> extraChunkBeforeData;  // written as a "LIST" chunk
    bool writeFormat = true;
    bool writeData = true;
    int dataSizeDelta = 0;  // declared data size minus the real one

    static void put16(std::vector<uint8_t>& v, uint16_t x) {
        // Low byte first, as RIFF requires: 0x1234 becomes 34 12.
        v.push_back(x & 0xFF);
        v.push_back(x >> 8);
    }
    static void put32(std::vector<uint8_t>& v, uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v.push_back((x >> (8 * i)) & 0xFF);
    }
    static void tag(std::vector<uint8_t>& v, const char* t) {
        for (int i = 0; i < 4; ++i)
            v.push_back(static_cast<uint8_t>(t[i]));
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b;
        b.reserve(64 + data.size() + extraChunkBeforeData.size());
        tag(b, "RIFF");
        put32(b, 0);  // patched below
        tag(b, "WAVE");
        if (writeFormat) {
            const bool ext = format == 0xFFFE;
            tag(b, "fmt ");
            put32(b, ext ? 40 : 16);
            put16(b, format);
            put16(b, channels);
            put32(b, rate);
            const uint16_t align = static_cast<uint16_t>(channels * bits / 8 + blockAlignDelta);
            put32(b, rate * align);
            put16(b, align);
            put16(b, bits);
            if (ext) {
                // The 22 bytes that follow are valid bits (2), channel mask (4) and sub-format (2
                // + 14). With this size field and the basic 16 they make the 40 declared above.
                put16(b, 22);
                put16(b, bits);
                put32(b, 0);
                put16(b, subFormat);
                for (int i = 0; i < 14; ++i)
                    b.push_back(0);
            }
        }
        if (!extraChunkBeforeData.empty()) {
            tag(b, "LIST");
            put32(b, static_cast<uint32_t>(extraChunkBeforeData.size()));
            b.insert(b.end(), extraChunkBeforeData.begin(), extraChunkBeforeData.end());
            // RIFF chunks start at even offsets; the padding byte is not counted in the chunk's
            // size.
            if (extraChunkBeforeData.size() & 1) b.push_back(0);
        }
        if (writeData) {
            tag(b, "data");
            put32(b, static_cast<uint32_t>(static_cast<int>(data.size()) + dataSizeDelta));
            b.insert(b.end(), data.begin(), data.end());
        }
        // The size leaves out the tag and the size field itself: a plain PCM file with two 16-bit
        // samples is 48 bytes long and declares 40.
        const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
        std::memcpy(&b[4], &riff, 4);
        return b;
    }

    WavBuilder& pcm16(std::initializer_list<int16_t> samples) {
        for (int16_t s : samples)
            put16(data, static_cast<uint16_t>(s));
        return *this;
    }
    // Appends the floats' bit patterns only; format and bits keep their values, so a float file
    // also needs format 3 and bits 32.
    WavBuilder& float32(std::initializer_list<float> samples) {
        for (float f : samples) {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            put32(data, u);
        }
        return *this;
    }
};

}  // namespace sb::test
