// The project's PNG reader and writer against libpng, an independent
// implementation: every colour type, bit depth, filter and interlacing that
// libpng writes must read back to the samples it was given, and what we
// write must read back in libpng to the same indices and palette.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "png/deflate.h"
#include "png/inflate.h"
#include "png/png.h"

namespace {

// Samples stay unpacked, one unsigned for a channel whatever the depth, so a test compares plain
// numbers; libpng_write does the packing into bytes. The palette is filled only for the palette
// colour type.
struct libpng_image {
    int width = 0, height = 0, colour = 0, depth = 8;
    std::vector<unsigned> samples;  // channels per pixel, rows top first
    std::vector<png_color> palette;
};

// Samples per pixel, which sets the stride through libpng_image::samples. The default stands for
// RGB with alpha, the one colour type not named here.
int channels(int colour) {
    switch (colour) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 4;
    }
}

// libpng's write callback: the io pointer is the vector that libpng_write registered, and each
// call appends to it, so the file grows in the order libpng emits it.
void to_memory(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void no_flush(png_structp) {}

// Encodes the samples with libpng and returns the file's bytes. On a libpng error it records a
// test failure and returns an empty vector, which the caller then hands to the decoder like a
// file.
std::vector<uint8_t> libpng_write(const libpng_image& img, bool interlace) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports an error by jumping back here, so this must be
    // set before the calls below that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the fixture";
        return {};
    }
    png_set_write_fn(png, &out, to_memory, no_flush);
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), img.depth, img.colour,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // With all filters permitted libpng picks one for each row by itself, so the reader meets a
    // mixture of them in one image.
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    // The palette has to be set before png_write_info, which writes the chunks that come ahead of
    // the image data.
    if (img.colour == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, img.palette.data(), int(img.palette.size()));
    png_write_info(png, info);
    const int ch = channels(img.colour);
    // Rows are padded to whole bytes: 13 pixels of 1 bit take (13 + 7) / 8 = 2 bytes, 13 of 4 bits
    // take (52 + 7) / 8 = 7.
    const size_t rowbytes = (size_t(img.width) * ch * img.depth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(size_t(img.height), std::vector<uint8_t>(rowbytes, 0));
    for (int y = 0; y < img.height; ++y)
        for (int i = 0; i < img.width * ch; ++i) {
            const unsigned v = img.samples[size_t(y) * img.width * ch + i];
            auto& r = rows[size_t(y)];
            // PNG stores 16-bit samples high byte first.
            if (img.depth == 16) {
                r[2 * i] = uint8_t(v >> 8);
                r[2 * i + 1] = uint8_t(v);
            } else {
                // The leftmost sample takes the highest bits of its byte. At depth 2, sample 1
                // starts at bit 2 and is shifted by 8 - 2 - 2 = 4. At depth 8 the shift is 0. The
                // bytes start as zero, so OR is enough to put the samples together.
                const size_t bit = size_t(i) * img.depth;
                r[bit / 8] = uint8_t(r[bit / 8] | v << (8 - img.depth - bit % 8));
            }
        }
    // png_write_image wants a pointer to each row of the whole image, since with Adam7 it goes
    // over the rows once a pass. The pointers lead into rows, which must not be resized from here
    // on.
    std::vector<png_bytep> ptrs;
    for (auto& r : rows)
        ptrs.push_back(r.data());
    png_write_image(png, ptrs.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Mostly flat with some noise, as pictures are: long matches and literals.
libpng_image make_image(int colour, int depth, int w, int h, unsigned seed) {
    libpng_image img{w, h, colour, depth, {}, {}};
    std::mt19937 rng(seed);
    // The largest sample of the depth, also used as a mask: 15 at depth 4, 65535 at depth 16.
    const unsigned top = (1u << depth) - 1;
    const int ch = channels(colour);
    // About one sample in four is random. The others depend on column and channel only, in steps
    // five pixels wide, so rows resemble each other: x = 12, c = 1 gives (2 + 1) * 37 = 111, which
    // is 15 after the mask at depth 4.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c)
                img.samples.push_back(rng() % 4 == 0 ? rng() & top : (unsigned(x / 5 + c) * 37) & top);
    // One entry for each value the depth can hold, so no sample points past the palette.
    if (colour == PNG_COLOR_TYPE_PALETTE)
        for (unsigned i = 0; i <= top; ++i)
            img.palette.push_back(png_color{uint8_t(i * 7), uint8_t(i * 13), uint8_t(255 - i)});
    return img;
}

// The 8-bit value the decoder is expected to give for a sample. Depth 16 keeps the high byte;
// lower depths are stretched to the full range, so 2 at depth 2 becomes 2 * 255 / 3 = 170. The
// division leaves no remainder, as 1, 3, 15 and 255 all divide 255.
uint8_t eight(unsigned v, int depth) { return depth == 16 ? uint8_t(v >> 8) : uint8_t(v * 255 / ((1u << depth) - 1)); }

struct kind {
    int colour, depth;
};

TEST(PngRead, EveryKindLibpngWritesReadsBackToItsSamples) {
    // The fifteen pairs of colour type and depth that the PNG format permits.
    const kind kinds[] = {
        {PNG_COLOR_TYPE_GRAY, 1},        {PNG_COLOR_TYPE_GRAY, 2},      {PNG_COLOR_TYPE_GRAY, 4},
        {PNG_COLOR_TYPE_GRAY, 8},        {PNG_COLOR_TYPE_GRAY, 16},     {PNG_COLOR_TYPE_RGB, 8},
        {PNG_COLOR_TYPE_RGB, 16},        {PNG_COLOR_TYPE_PALETTE, 1},   {PNG_COLOR_TYPE_PALETTE, 2},
        {PNG_COLOR_TYPE_PALETTE, 4},     {PNG_COLOR_TYPE_PALETTE, 8},   {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {PNG_COLOR_TYPE_RGB_ALPHA, 16},
    };
    // At 1 x 1 only the first Adam7 pass holds a pixel and the other six are empty. 13 x 7 leaves
    // part-filled bytes at the low depths and passes cut short at the edges.
    const int sizes[][2] = {{1, 1}, {13, 7}, {130, 115}};
    unsigned seed = 1;
    for (const kind& k : kinds)
        for (const auto& size : sizes)
            for (bool interlace : {false, true}) {
                SCOPED_TRACE("colour " + std::to_string(k.colour) + " depth " + std::to_string(k.depth) + " " +
                             std::to_string(size[0]) + "x" + std::to_string(size[1]) +
                             (interlace ? " interlaced" : ""));
                const libpng_image img = make_image(k.colour, k.depth, size[0], size[1], seed++);
                png_decoded got;
                ASSERT_EQ(png_decode(libpng_write(img, interlace), got), "");
                ASSERT_EQ(got.width, img.width);
                ASSERT_EQ(got.height, img.height);
                ASSERT_EQ(got.indexed, k.colour == PNG_COLOR_TYPE_PALETTE);
                const int ch = channels(k.colour);
                for (size_t p = 0; p < size_t(img.width) * img.height; ++p) {
                    const unsigned* s = &img.samples[p * ch];
                    // Indexed images are compared by raw index, without scaling to 8 bits, and
                    // have no RGBA to check.
                    if (got.indexed) {
                        ASSERT_EQ(got.indices[p], s[0]) << "pixel " << p;
                        continue;
                    }
                    // Colour types without alpha must come out opaque, and grey must be repeated
                    // in all three colour channels.
                    uint8_t want[4] = {0, 0, 0, 255};
                    if (ch <= 2) {
                        want[0] = want[1] = want[2] = eight(s[0], k.depth);
                        if (ch == 2)
                            want[3] = eight(s[1], k.depth);
                    } else {
                        for (int c = 0; c < ch; ++c)
                            want[c] = eight(s[c], k.depth);
                    }
                    ASSERT_EQ(std::memcmp(&got.rgba[p * 4], want, 4), 0) << "pixel " << p;
                }
                // The size and the last entry together show that the palette was read to its end.
                if (got.indexed) {
                    ASSERT_EQ(got.palette.size(), img.palette.size());
                    EXPECT_EQ(got.palette.back().g, img.palette.back().green);
                }
            }
}

// A repeatable 16-colour picture: about a third of the pixels are random, the rest form runs of
// seven that carry on from one row to the next. Indices stay below 16, the palette's size.
png_indexed random_indexed(int w, int h, unsigned seed) {
    png_indexed img{w, h, {}, {}};
    std::mt19937 rng(seed);
    for (int i = 0; i < w * h; ++i)
        img.pixels.push_back(rng() % 3 == 0 ? uint8_t(rng() % 16) : uint8_t((i / 7) % 16));
    // Red is i * 16, different for each of the 16 entries, so red alone tells two colours apart.
    for (int i = 0; i < 16; ++i)
        img.palette.push_back({uint8_t(i * 16), uint8_t(rng()), uint8_t(255 - i)});
    return img;
}

TEST(PngWrite, LibpngReadsWhatWeWrite) {
    const int sizes[][2] = {{1, 1}, {16, 16}, {112, 64}, {640, 480}};
    for (const auto& size : sizes) {
        const png_indexed img = random_indexed(size[0], size[1], unsigned(size[0]));
        const std::vector<uint8_t> file = png_encode(img);
        png_image ref;
        // libpng's simplified reader needs the struct zeroed and its version set before the first
        // call.
        std::memset(&ref, 0, sizeof ref);
        ref.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&ref, file.data(), file.size())) << ref.message;
        ASSERT_EQ(int(ref.width), size[0]);
        ASSERT_EQ(int(ref.height), size[1]);
        // The format must be chosen between begin and finish. PNG_IMAGE_SIZE depends on it, so the
        // buffer is sized only afterwards.
        ref.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(ref));
        ASSERT_TRUE(png_image_finish_read(&ref, nullptr, rgb.data(), 0, nullptr)) << ref.message;
        for (size_t p = 0; p < img.pixels.size(); ++p) {
            const png_rgb& c = img.palette[img.pixels[p]];
            ASSERT_EQ(rgb[3 * p], c.r) << p;
            ASSERT_EQ(rgb[3 * p + 1], c.g) << p;
            ASSERT_EQ(rgb[3 * p + 2], c.b) << p;
        }
        // libpng was asked for colours, so the indices themselves are checked through our own
        // reader.
        png_decoded back;
        ASSERT_EQ(png_decode(file, back), "");
        EXPECT_EQ(back.indices, img.pixels);
    }
}

TEST(PngRead, DamagedFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = png_encode(random_indexed(40, 30, 7));
    png_decoded out;
    ASSERT_EQ(png_decode(good, out), "");
    // The cuts fall before and inside the signature (0, 5), right after it (8), inside the header
    // chunk (20) and right after that (33). The end chunk takes 12 bytes, so size - 13 also takes
    // the last checksum byte of the chunk before it, and size - 1 only the final byte.
    for (size_t cut : {size_t(0), size_t(5), size_t(8), size_t(20), size_t(33), good.size() / 2, good.size() - 13,
                       good.size() - 1}) {
        std::vector<uint8_t> truncated(good.begin(), good.begin() + long(cut));
        EXPECT_NE(png_decode(truncated, out), "") << "cut at " << cut;
    }
    std::vector<uint8_t> flipped = good;
    // One bit is changed and the checksum left as it was.
    flipped[good.size() / 2] ^= 0x40;
    EXPECT_NE(png_decode(flipped, out), "");

    // A header that claims a huge image, with a valid checksum.
    std::vector<uint8_t> huge = good;
    huge[16] = 0x7F;  // width's high byte
    // After the 8-byte signature and a 4-byte length, the header's type is at 12, width at 16,
    // height at 20, depth at 24, colour type at 25 and checksum at 29. The checksum covers the
    // type and the 13 data bytes, 17 in all. Without a matching one the file would be refused for
    // its checksum and the size check never reached.
    const uint32_t crc = uint32_t(crc32(0, &huge[12], 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    EXPECT_NE(png_decode(huge, out).find("larger"), std::string::npos);

    // Sides within bounds, but more pixels or pixel data than anything we
    // read: refused from the header, before a byte is unpacked.
    struct forged {
        uint32_t w, h;
        uint8_t depth, colour;
        const char* says;
    };
    // 8192 x 8192 is some 67 million pixels, too many by count. 8192 x 3000 has far fewer, but at
    // 8 bytes a pixel comes to 187.5 MiB. The expected words tell the two refusals apart.
    for (const forged& f : {forged{8192, 8192, 8, 3, "more than"}, forged{8192, 3000, 16, 6, "MiB"}}) {
        std::vector<uint8_t> file = good;
        for (int i = 0; i < 4; ++i) {
            file[16 + i] = uint8_t(f.w >> (24 - 8 * i));
            file[20 + i] = uint8_t(f.h >> (24 - 8 * i));
        }
        file[24] = f.depth;
        file[25] = f.colour;
        const uint32_t c = uint32_t(crc32(0, &file[12], 17));
        for (int i = 0; i < 4; ++i)
            file[29 + i] = uint8_t(c >> (24 - 8 * i));
        EXPECT_NE(png_decode(file, out).find(f.says), std::string::npos) << f.w << " x " << f.h;
    }
}

// The checksum is taken several bytes a step with the rest one at a time:
// a chunk of any length checks as zlib's checksum has it, and a bit wrong
// anywhere in it is found, whichever step it falls in.
TEST(PngRead, EveryChunkLengthIsChecksummedAsZlibHasIt) {
    const std::vector<uint8_t> good = png_encode(random_indexed(16, 9, 3));
    // Signature, then the header chunk's length, type and checksum (12 bytes) and its 13 data
    // bytes: 33, where the next chunk begins.
    const size_t after_header = 8 + 12 + 13;
    std::mt19937 rng(7);
    std::vector<size_t> lengths;
    // Consecutive lengths from 0 to 40 leave differing remainders for the one-at-a-time step; the
    // long ones spend most of their bytes in the wide step.
    for (size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    lengths.insert(lengths.end(), {255, 1000, 4097});
    for (const size_t n : lengths) {
        // An ancillary chunk, which the reader passes over once it checks.
        std::vector<uint8_t> typed = {'v', 'r', 'N', 'l'};
        for (size_t i = 0; i < n; ++i)
            typed.push_back(uint8_t(rng()));
        // A PNG checksum covers type and data but not the length field, and the length counts the
        // data alone.
        const uint32_t crc = uint32_t(crc32(0, typed.data(), uInt(typed.size())));
        std::vector<uint8_t> chunk;
        for (int s = 24; s >= 0; s -= 8)
            chunk.push_back(uint8_t(n >> s));
        chunk.insert(chunk.end(), typed.begin(), typed.end());
        for (int s = 24; s >= 0; s -= 8)
            chunk.push_back(uint8_t(crc >> s));
        std::vector<uint8_t> file = good;
        file.insert(file.begin() + long(after_header), chunk.begin(), chunk.end());
        png_decoded out;
        ASSERT_EQ(png_decode(file, out), "") << "a chunk of " << n << " bytes";
        // Starts at 4 to leave the type intact, so an empty chunk gets no damage here. Long chunks
        // are sampled every 61 bytes; as 61 is odd, the bit chosen by at % 8 still varies.
        for (size_t at = 4; at<typed.size(); at += typed.size()> 64 ? 61 : 1) {
            std::vector<uint8_t> bad = file;
            // The extra 4 skips the length field: at = 4 lands on 33 + 8 = 41, the chunk's first
            // data byte.
            bad[after_header + 4 + at] ^= uint8_t(1u << (at % 8));
            EXPECT_EQ(png_decode(bad, out), "the file is damaged (checksum)")
                << "a chunk of " << n << " bytes, byte " << at - 4 << " changed";
        }
    }
}

TEST(PngRead, DamageAnywhereGivesAPictureOrAReasonNeverACrash) {
    // libpng's adaptive filters and dynamic codes, so damage hits every path.
    const std::vector<uint8_t> good = libpng_write(make_image(PNG_COLOR_TYPE_RGB_ALPHA, 8, 37, 23, 5), true);
    std::mt19937 rng(99);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bad = good;
        // One to four bytes change, from offset 8 on, so the signature stays whole and the reader
        // gets as far as the chunks.
        for (int k = 0; k < 1 + round % 4; ++k)
            bad[8 + rng() % (bad.size() - 8)] = uint8_t(rng());
        // Mend the checksums half of the time, so the damage reaches the
        // header checks, the inflate and the filters, not only the checksum.
        for (size_t at = 8; round % 2 == 0 && at + 12 <= bad.size();) {
            const uint32_t len =
                uint32_t(bad[at]) << 24 | uint32_t(bad[at + 1]) << 16 | uint32_t(bad[at + 2]) << 8 | bad[at + 3];
            // The length itself may be damaged. The loop condition keeps the subtraction from
            // going below zero, and comparing this way round avoids an overflow of at + len. On a
            // bad length the chunks from here on keep the checksums they have.
            if (len > bad.size() - at - 12)
                break;
            const uint32_t crc = uint32_t(crc32(0, &bad[at + 4], uInt(len + 4)));
            for (int i = 0; i < 4; ++i)
                bad[at + 8 + len + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
            at += 12 + len;
        }
        png_decoded out;
        const std::string why = png_decode(bad, out);
        // An empty reason means a picture, which must then have all its pixels; a refusal must
        // leave no half-decoded pixels in out.
        if (why.empty()) {
            EXPECT_EQ(out.rgba.size(), size_t(out.width) * size_t(out.height) * 4);
        } else {
            EXPECT_EQ(out.rgba.size() + out.indices.size(), 0u) << why;
        }
    }
}

TEST(Inflate, StreamsOfEveryBlockKindRoundTrip) {
    std::mt19937 rng(3);
    std::vector<uint8_t> data;
    // In each 1000 bytes 300 are random and the rest runs of 50 equal bytes, giving both literals
    // and long matches.
    for (int i = 0; i < 200000; ++i)
        data.push_back(i % 1000 < 300 ? uint8_t(rng()) : uint8_t(i / 50));
    std::vector<uint8_t> back;
    // The limit equals the real size, so a stream that fills it exactly must still be taken.
    ASSERT_EQ(zlib_inflate(zlib_deflate(data), data.size(), back), "");
    EXPECT_EQ(back, data);
    // A limit below the real size is refused, not overrun.
    EXPECT_NE(zlib_inflate(zlib_deflate(data), data.size() - 1, back), "");
    // back is used again, so finding it empty shows that the call dropped earlier contents. A
    // limit of 0 is enough for a stream of nothing.
    std::vector<uint8_t> empty;
    ASSERT_EQ(zlib_inflate(zlib_deflate(empty), 0, back), "");
    EXPECT_TRUE(back.empty());

    // zlib's level 0 gives stored blocks, level 9 dynamic ones: both must
    // unpack to the same data.
    for (int level : {0, 9}) {
        SCOPED_TRACE("zlib level " + std::to_string(level));
        std::vector<uint8_t> packed(compressBound(uLong(data.size())));
        // n goes in as the buffer's capacity and comes back as the packed size; packed is then cut
        // to it so that no unused bytes follow the stream.
        uLongf n = uLongf(packed.size());
        ASSERT_EQ(compress2(packed.data(), &n, data.data(), uLong(data.size()), level), Z_OK);
        packed.resize(n);
        ASSERT_EQ(zlib_inflate(packed, data.size(), back), "");
        EXPECT_EQ(back, data);
        // The stream ends in a 4-byte Adler-32, so five bytes fewer also takes one byte of the
        // deflate data.
        packed.resize(n - 5);  // cut inside the last block
        EXPECT_NE(zlib_inflate(packed, data.size(), back), "");
    }
}

}  // namespace

namespace {

// Data with matches near and far (up to past the 32 KiB window) and noise.
std::vector<uint8_t> window_testing_data(size_t n) {
    std::mt19937 rng(5);
    std::vector<uint8_t> data;
    for (size_t i = 0; i < n; ++i) {
        // Deflate reaches back 32768 bytes at most, so the first distance is the farthest allowed
        // and the second one too far. For example, i = 40100 has i % 5 = 0 and i % 997 = 220, so
        // it copies byte 7332.
        const size_t back = i % 5 == 0 ? 32768 : i % 5 == 1 ? 32769 : 1000;
        data.push_back(i % 997 < 200 || i < back ? uint8_t(rng()) : data[i - back]);
    }
    return data;
}

}  // namespace

TEST(Deflate, PackedAsItComesGivesTheSameStreamInAnyPieces) {
    const std::vector<uint8_t> data = window_testing_data(300000);
    const std::vector<uint8_t> whole = zlib_deflate(data);
    // Single bytes, an odd size that drifts against power-of-two boundaries, and pieces larger
    // than the 32 KiB window.
    for (size_t piece : {size_t(1), size_t(257), size_t(40000)}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        zlib_deflater z;
        std::vector<uint8_t> packed;
        for (size_t at = 0; at < data.size(); at += piece) {
            // The last piece may be short: 300000 bytes in pieces of 257 leave 81.
            z.add(&data[at], std::min(piece, data.size() - at));
            const std::vector<uint8_t> got = z.take();
            packed.insert(packed.end(), got.begin(), got.end());
        }
        // finish completes the stream, so one more take is needed for the tail; without it packed
        // would lack its end.
        z.finish();
        const std::vector<uint8_t> got = z.take();
        packed.insert(packed.end(), got.begin(), got.end());
        EXPECT_EQ(packed, whole);
        // zlib, not our inflate, unpacks it.
        std::vector<uint8_t> back(data.size());
        uLongf n = uLongf(back.size());
        ASSERT_EQ(uncompress(back.data(), &n, packed.data(), uLong(packed.size())), Z_OK);
        EXPECT_EQ(n, data.size());
        EXPECT_EQ(back, data);
    }
}

TEST(PngWrite, APictureWrittenRowByRowReadsBackInLibpngAcrossManyDataChunks) {
    const int w = 300, h = 4000;
    const png_indexed img = random_indexed(w, h, 8);
    png_row_writer out(w, h, img.palette);
    for (int y = 0; y < h; ++y)
        out.add_row(&img.pixels[size_t(y) * w]);
    const std::vector<uint8_t> file = out.finish();
    int idats = 0;
    // Walks the chunks after the signature: a length, a type, the data and a checksum, 12 bytes
    // plus the data for each.
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t len = uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        idats += std::memcmp(&file[at + 4], "IDAT", 4) == 0;
        at += 12 + len;
    }
    EXPECT_GT(idats, 1);
    png_image ref;
    std::memset(&ref, 0, sizeof ref);
    ref.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&ref, file.data(), file.size())) << ref.message;
    ASSERT_EQ(int(ref.height), h);
    ref.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(ref));
    ASSERT_TRUE(png_image_finish_read(&ref, nullptr, rgb.data(), 0, nullptr)) << ref.message;
    // Red is enough here, as random_indexed gives each palette entry a different one.
    for (size_t p = 0; p < img.pixels.size(); ++p)
        ASSERT_EQ(rgb[3 * p], img.palette[img.pixels[p]].r) << p;

    // Rows never given are colour 0, so the file still holds its height.
    png_row_writer part(4, 3, img.palette);
    const uint8_t row[4] = {1, 2, 3, 4};
    part.add_row(row);
    png_decoded back;
    ASSERT_EQ(png_decode(part.finish(), back), "");
    EXPECT_EQ(back.indices, (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
}

namespace {

// The kind of the first block of a zlib stream: 0 stored, 1 fixed codes, 2 its own.
int first_block_kind(const std::vector<uint8_t>& z) { return (z.at(2) >> 1) & 3; }

}  // namespace

// Our deflate packs as small as zlib's default level, on the kinds of data
// we write (flat pictures, noisy 16-colour ones, text) and on data nothing
// packs, choosing the cheapest block kind; zlib unpacks all of it.
TEST(Deflate, PacksAsSmallAsZlibsDefaultLevelInTheCheapestBlockKind) {
    std::mt19937 rng(11);
    struct data_case {
        const char* what;
        std::vector<uint8_t> data;
        int kind;  // of the first block
    };
    std::vector<data_case> cases;
    {
        std::vector<uint8_t> flat;
        // Laid out like the rows of an indexed PNG, a zero filter byte and 640 pixels, in flat
        // tiles 40 wide and 30 high.
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 641; ++x)
                flat.push_back(x == 0 ? 0 : uint8_t((x / 40 + y / 30) % 16));
        cases.push_back({"a flat picture", flat, 2});
    }
    {
        // Four random bits in each byte: there is little to match, but a code of its own for 16
        // symbols roughly halves the size.
        std::vector<uint8_t> noisy(300000);
        for (uint8_t& b : noisy)
            b = uint8_t(rng() & 15);
        cases.push_back({"16 colours of noise", noisy, 2});
    }
    {
        std::vector<uint8_t> text;
        const std::string words = "wheat maize tomato pest weed disease toxin water stage loop ";
        // Each line starts at a different place in the words, so the repeats vary in length.
        for (int i = 0; i < 5000; ++i)
            text.insert(text.end(), words.begin() + (i * 7) % 30, words.end());
        cases.push_back({"text", text, 2});
    }
    {
        // Codes cannot shorten evenly spread bytes, so storing them is cheapest.
        std::vector<uint8_t> noise(100000);
        for (uint8_t& b : noise)
            b = uint8_t(rng());
        cases.push_back({"random bytes", noise, 0});
    }
    // For so little data, describing a dynamic code would cost more than it saves, so fixed codes
    // win.
    cases.push_back({"a few bytes", {1, 2, 3, 1, 2, 3}, 1});
    cases.push_back({"nothing", {}, 1});
    for (const data_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> ours = zlib_deflate(c.data);
        std::vector<uint8_t> theirs(compressBound(uLong(c.data.size())));
        uLongf n = uLongf(theirs.size());
        ASSERT_EQ(compress2(theirs.data(), &n, c.data.data(), uLong(c.data.size()), 6), Z_OK);
        // Within 2 percent and 8 bytes of zlib: if zlib needs 1000, up to 1028 passes. The 8
        // matters for the tiny cases, where 2 percent is less than a byte.
        EXPECT_LE(double(ours.size()), 1.02 * double(n) + 8) << "zlib: " << n << " bytes";
        EXPECT_EQ(first_block_kind(ours), c.kind);
        // One byte more than needed, so that the empty case has a buffer too and a stream
        // unpacking to one byte too many shows up as a wrong size.
        std::vector<uint8_t> back(c.data.size() + 1);
        uLongf got = uLongf(back.size());
        ASSERT_EQ(uncompress(back.data(), &got, ours.data(), uLong(ours.size())), Z_OK);
        back.resize(got);
        EXPECT_EQ(back, c.data);
    }
}

// A picture handed on as it is made is the very file kept whole, in pieces
// no larger than one data chunk; so is an animation whose frames take many
// chunks each.
TEST(PngWrite, AFileHandedOnAsItIsMadeIsTheFileKeptWhole) {
    const png_indexed img = random_indexed(700, 900, 16);
    std::vector<uint8_t> streamed;
    size_t pieces = 0, largest = 0;
    const png_sink sink = [&](const uint8_t* b, size_t n) {
        streamed.insert(streamed.end(), b, b + n);
        ++pieces;
        largest = std::max(largest, n);
    };
    png_row_writer w(img.width, img.height, img.palette, -1, sink);
    for (int y = 0; y < img.height; ++y)
        w.add_row(&img.pixels[size_t(y) * size_t(img.width)]);
    // The bytes have gone to the sink, so finish has nothing left to return.
    EXPECT_TRUE(w.finish().empty());
    EXPECT_EQ(streamed, png_encode(img));
    EXPECT_GT(pieces, 4u);
    EXPECT_LE(largest, size_t(1 << 16) + 40000) << "a chunk, and at most one packed block more";

    png_animation a;
    a.width = 400;
    a.height = 400;
    a.palette = img.palette;
    std::mt19937 rng(4);
    for (int f = 0; f < 3; ++f) {
        // 160000 pixels of four random bits carry 80000 bytes, more than the 65536 of a data
        // chunk, so a frame cannot fit in one.
        std::vector<uint8_t> noise(400 * 400);  // packs to some 80 KiB
        for (uint8_t& p : noise)
            p = uint8_t(rng() & 15);
        a.frames.push_back(noise);
    }
    const std::vector<uint8_t> file = png_encode_animation(a);
    // The first frame travels in IDAT chunks and only the two later ones in fdAT, hence at least 2
    // * 2 = 4.
    int fdat = 0;
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t len = uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        fdat += std::memcmp(&file[at + 4], "fdAT", 4) == 0;
        at += 12 + len;
    }
    EXPECT_GE(fdat, 4) << "two frames of more than one chunk each";
    // Read as a still picture, the animation gives its first frame.
    png_decoded first;
    ASSERT_EQ(png_decode(file, first), "");
    EXPECT_EQ(first.indices, a.frames[0]);
}
