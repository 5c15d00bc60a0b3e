// Tiny PNG, JPEG, GIF, TIFF and icon files whose headers state any size: at their true size they
// decode, at another they ask a decoder for memory that no data backs, as a damaged or
// hostile file does. And one real PNG with transparent parts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace forged {

using Bytes = std::vector<uint8_t>;

inline void PutBE(Bytes& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}
inline void PutLE(Bytes& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Truly 2 x 1 (red, blue); its header, with a checksum that fits, says width x height.
inline Bytes Png(uint32_t width, uint32_t height) {
    Bytes b{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
            0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00,
            0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x01, 0x07,
            0x00, 0x01, 0xff, 0xe2, 0x23, 0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
            0x60, 0x82};
    PutBE(b, 16, width, 4);
    PutBE(b, 20, height, 4);
    PutBE(b, 29, Crc32(b.data() + 12, 17), 4);
    return b;
}

// Truly 8 x 8 mid grey: one block whose every coefficient is zero, coded with one-symbol
// Huffman tables. Its frame header says width x height.
inline Bytes Jpeg(uint16_t width, uint16_t height) {
    const Bytes head{0xFF, 0xD8,                              // start of image
                     0xFF, 0xDB, 0x00, 0x43, 0x00};           // quantisation table 0, all ones
    const Bytes rest{
        0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00,  // baseline frame, 1 component
        0xFF, 0xC4, 0x00, 0x14, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00,  // DC: one code, "0"
        0xFF, 0xC4, 0x00, 0x14, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00,  // AC: one code, end of block
        0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00,                           // the scan
        0x3F,                                                                               // bits 00, padded with ones
        0xFF, 0xD9};
    const size_t frame = head.size() + 64;
    Bytes b(frame + rest.size(), 1);
    std::copy(head.begin(), head.end(), b.begin());
    std::copy(rest.begin(), rest.end(), b.begin() + frame);
    PutBE(b, frame + 5, height, 2);
    PutBE(b, frame + 7, width, 2);
    return b;
}

// Bits of JPEG entropy-coded data, first bit highest: a 0xFF byte is followed by a
// stuffed zero, and the last byte is padded with ones.
class JpegBits {
public:
    void Put(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<uint8_t>(byte_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8) Flush();
        }
    }
    // Zero bits, many at a time.
    void Zeros(uint64_t count) {
        while (count > 0 && filled_ != 0) {
            Put(0, 1);
            --count;
        }
        out_.insert(out_.end(), static_cast<size_t>(count / 8), 0);
        Put(0, static_cast<int>(count % 8));
    }
    Bytes Finish() {
        while (filled_ != 0) Put(1, 1);
        return std::move(out_);
    }

private:
    void Flush() {
        out_.push_back(byte_);
        if (byte_ == 0xFF) out_.push_back(0);
        byte_ = 0;
        filled_ = 0;
    }
    Bytes out_;
    uint8_t byte_ = 0;
    int filled_ = 0;
};

// A flat mid-grey JPEG of width x height as an encoder writes one, every coefficient
// zero at two bits a block: grey, or colour with its chroma halved both ways (4:2:0);
// baseline (a one-bit DC code and a one-bit end of block), or progressive (a two-bit DC
// code in the DC scan of all components, then an AC scan for each of runs of "no
// coefficients" over up to 32767 blocks). Only the first keptData bytes of the first
// scan's data are kept, as in a file cut short.
inline Bytes FlatJpeg(uint16_t width, uint16_t height, bool colour, bool progressive,
                      size_t keptData = SIZE_MAX) {
    const int n = colour ? 3 : 1, hMax = colour ? 2 : 1;
    Bytes b{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    b.insert(b.end(), 64, 1);  // quantisation table 0, all ones
    auto put16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    };
    b.insert(b.end(), {0xFF, static_cast<uint8_t>(progressive ? 0xC2 : 0xC0)});
    put16(8 + 3 * n);
    b.push_back(8);
    put16(height);
    put16(width);
    b.push_back(static_cast<uint8_t>(n));
    for (int c = 1; c <= n; ++c) b.insert(b.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c == 1 && colour ? 0x22 : 0x11), 0});
    // One symbol each: DC difference 0; end of block.
    auto table = [&](uint8_t id, int length, const Bytes& symbols) {
        b.insert(b.end(), {0xFF, 0xC4});
        put16(static_cast<uint32_t>(2 + 1 + 16 + symbols.size()));
        b.push_back(id);
        for (int l = 1; l <= 16; ++l) b.push_back(l == length ? static_cast<uint8_t>(symbols.size()) : 0);
        b.insert(b.end(), symbols.begin(), symbols.end());
    };
    table(0x00, progressive ? 2 : 1, {0x00});
    if (progressive) {
        Bytes runs;  // end-of-band runs EOB0..EOB14, four-bit codes 0..14
        for (uint8_t r = 0; r <= 14; ++r) runs.push_back(static_cast<uint8_t>(r << 4));
        table(0x10, 4, runs);
    } else {
        table(0x10, 1, {0x00});
    }
    auto scan = [&](const std::vector<int>& components, uint8_t ss, uint8_t se) {
        b.insert(b.end(), {0xFF, 0xDA});
        put16(static_cast<uint32_t>(6 + 2 * components.size()));
        b.push_back(static_cast<uint8_t>(components.size()));
        for (int c : components) b.insert(b.end(), {static_cast<uint8_t>(c), 0x00});
        b.insert(b.end(), {ss, se, 0x00});
    };
    // Blocks of a component on its own; units of all components in the interleaved scan.
    auto blocksOf = [&](int c) {
        const uint64_t f = c == 1 ? 1 : static_cast<uint64_t>(hMax);
        const uint64_t w = (width + f - 1) / f, h = (height + f - 1) / f;
        return ((w + 7) / 8) * ((h + 7) / 8);
    };
    const uint64_t units = n == 1 ? blocksOf(1) : uint64_t((width + 15) / 16) * ((height + 15) / 16) * 6;
    std::vector<int> all;
    for (int c = 1; c <= n; ++c) all.push_back(c);
    scan(all, 0, progressive ? 0 : 63);
    JpegBits first;
    first.Zeros(units * 2);
    Bytes data = first.Finish();
    if (data.size() > keptData) data.resize(keptData);
    b.insert(b.end(), data.begin(), data.end());
    if (progressive && keptData == SIZE_MAX) {
        for (int c = 1; c <= n; ++c) {
            scan({c}, 1, 63);
            JpegBits ac;
            for (uint64_t left = blocksOf(c); left > 0;) {
                const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(left, 32767));
                int r = 0;
                while ((run >> (r + 1)) != 0) ++r;
                ac.Put(static_cast<uint32_t>(r), 4);
                ac.Put(run - (1u << r), r);
                left -= run;
            }
            const Bytes acData = ac.Finish();
            b.insert(b.end(), acData.begin(), acData.end());
        }
    }
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// One green pixel at (left, top) on a screen of width x height.
inline Bytes Gif(uint16_t width, uint16_t height, uint16_t left = 0, uint16_t top = 0) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0x00, 0x00,  // screen, two-colour table
            0x00, 0x00, 0x00, 0x00, 0xFF, 0x00,                           // black, lime
            0x2C, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x00, 0x00,                // the 1 x 1 image
            0x02, 0x02, 0x4C, 0x01, 0x00,                                 // its pixel, colour 1
            0x3B};
    PutLE(b, 6, width, 2);
    PutLE(b, 8, height, 2);
    PutLE(b, 20, left, 2);
    PutLE(b, 22, top, 2);
    return b;
}

// An icon file of one image, a PNG file (one that the directory calls 256 x 256).
inline Bytes Ico(const Bytes& png) {
    Bytes b(22 + png.size(), 0);
    PutLE(b, 2, 1, 2);
    PutLE(b, 4, 1, 2);
    PutLE(b, 10, 1, 2);
    PutLE(b, 12, 32, 2);
    PutLE(b, 14, static_cast<uint32_t>(png.size()), 4);
    PutLE(b, 18, 22, 4);
    std::copy(png.begin(), png.end(), b.begin() + 22);
    return b;
}

// Truly 16 x 16 of one colour (0x00RRGGBB): the 32-bit image of an icon file, with its mask.
inline Bytes IconDib(uint32_t rgb) {
    Bytes b(40 + 16 * 16 * 4 + 16 * 4, 0);
    PutLE(b, 0, 40, 4);
    PutLE(b, 4, 16, 4);
    PutLE(b, 8, 32, 4);  // image and mask
    PutLE(b, 12, 1, 2);
    PutLE(b, 14, 32, 2);
    for (size_t i = 0; i < 16 * 16; ++i) PutLE(b, 40 + 4 * i, 0xFF000000u | rgb, 4);
    return b;
}

// An icon file of several images, each a 16 x 16 IconDib or a PNG file (which the
// directory calls 256 x 256).
inline Bytes Ico(const std::vector<Bytes>& images) {
    Bytes b(6 + 16 * images.size(), 0);
    PutLE(b, 2, 1, 2);
    PutLE(b, 4, static_cast<uint32_t>(images.size()), 2);
    for (size_t i = 0; i < images.size(); ++i) {
        const size_t e = 6 + 16 * i;
        const bool png = images[i].size() > 0 && images[i][0] == 0x89;
        b[e] = b[e + 1] = png ? 0 : 16;
        PutLE(b, e + 4, 1, 2);
        PutLE(b, e + 6, 32, 2);
        PutLE(b, e + 8, static_cast<uint32_t>(images[i].size()), 4);
        PutLE(b, e + 12, static_cast<uint32_t>(b.size()), 4);
        b.insert(b.end(), images[i].begin(), images[i].end());
    }
    return b;
}

// A TIFF file whose pages are each truly 2 x 1 (black, white; 8-bit grey, uncompressed)
// and state the sizes given, in either byte order, as SHORT or LONG fields. Each page is a
// directory of kTiffEntries fields followed by the offset of the next one.
struct TiffSize {
    uint32_t width, height;
};
constexpr size_t kTiffEntries = 9;
constexpr size_t kTiffDirectory = 2 + 12 * kTiffEntries + 4;
inline Bytes Tiff(const std::vector<TiffSize>& pages, bool bigEndian = false, bool longSizes = true) {
    auto put = [bigEndian](Bytes& b, size_t at, uint32_t v, int bytes) {
        if (bigEndian) PutBE(b, at, v, bytes);
        else PutLE(b, at, v, bytes);
    };
    const size_t pixels = 8 + kTiffDirectory * pages.size();
    Bytes b(pixels + 2, 0);
    b[0] = b[1] = bigEndian ? 'M' : 'I';
    put(b, 2, 42, 2);
    put(b, 4, 8, 4);
    b[pixels] = 0x00;
    b[pixels + 1] = 0xFF;
    for (size_t page = 0; page < pages.size(); ++page) {
        const size_t at = 8 + kTiffDirectory * page;
        put(b, at, kTiffEntries, 2);
        const uint32_t sizeType = longSizes ? 4 : 3;
        const uint32_t fields[kTiffEntries][3] = {
            {256, sizeType, pages[page].width},  // ImageWidth
            {257, sizeType, pages[page].height},  // ImageLength
            {258, 3, 8},                          // BitsPerSample
            {259, 3, 1},                          // Compression: none
            {262, 3, 1},                          // PhotometricInterpretation: black is zero
            {273, 4, static_cast<uint32_t>(pixels)},  // StripOffsets
            {277, 3, 1},                          // SamplesPerPixel
            {278, 4, 1},                          // RowsPerStrip
            {279, 4, 2},                          // StripByteCounts
        };
        for (size_t i = 0; i < kTiffEntries; ++i) {
            const size_t e = at + 2 + 12 * i;
            put(b, e, fields[i][0], 2);
            put(b, e + 2, fields[i][1], 2);
            put(b, e + 4, 1, 4);
            put(b, e + 8, fields[i][2], fields[i][1] == 3 ? 2 : 4);  // a SHORT sits first in its field
        }
        const bool last = page + 1 == pages.size();
        put(b, at + 2 + 12 * kTiffEntries, last ? 0 : static_cast<uint32_t>(at + kTiffDirectory), 4);
    }
    return b;
}

// A real 4 x 2 PNG with transparent parts: opaque red, opaque red, blue at alpha 128,
// fully transparent.
inline Bytes TransparentPng() {
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x7F, 0xA8, 0x7D, 0x63, 0x00, 0x00, 0x00,
            0x15, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x84, 0x81, 0xA8, 0x81, 0x01,
            0x04, 0xD0, 0x05, 0x00, 0xD1, 0xDD, 0x0A, 0xF7, 0x80, 0xE1, 0x90, 0xD5, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
            0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

}  // namespace forged
