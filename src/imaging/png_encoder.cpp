/*
 * Encodes an RgbaImage as PNG in memory. The rows are filtered into a pooled buffer, compressed as
 * one zlib stream and wrapped in chunks. The stream is written straight to where the IDAT data
 * belongs, so a single chunk needs no further copy; only a stream over the chunk limit is copied
 * into a second buffer. The base64 functions build on the same encoder.
 */
#include "imaging/png_encoder.h"

#include "imaging/byte_buffer_pool.h"
#include "util/base64.h"

#include <libdeflate.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <span>

namespace quillframe {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
constexpr std::size_t kIhdrDataBytes = 13;
constexpr std::uint32_t kMaxPngDimension = 0x7FFFFFFF;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

/// Compressors keep large hash tables; reusing one spares allocating and touching them anew.
class CompressorPool {
public:
    // Moving the compressor out leaves its slot empty, so two threads never share one. The level
    // indexes the array directly and must be 0 to 12, which check_encodable has made sure of.
    Compressor take(int level) {
        {
            std::lock_guard guard(mutex_);
            auto& kept = idle_[static_cast<std::size_t>(level)];
            if (kept) return std::move(kept);
        }
        // Allocated with the lock released. The result is null when memory runs out, and
        // encode_png tests for that.
        return Compressor(libdeflate_alloc_compressor(level));
    }
    void give_back(int level, Compressor compressor) {
        std::lock_guard guard(mutex_);
        auto& kept = idle_[static_cast<std::size_t>(level)];
        // One compressor is kept per level. When two encodes at the same level overlap, the second
        // one returned is freed with the parameter.
        if (!kept) kept = std::move(compressor);
    }

private:
    std::mutex mutex_;
    std::array<Compressor, 13> idle_;
};

CompressorPool& compressors() {
    static CompressorPool pool;
    return pool;
}

// Big-endian, as PNG stores its integers: 13 becomes 00 00 00 0D.
void put_u32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

/// Writes length and type at `chunk`, expects the data right after, and appends the CRC.
std::size_t finish_chunk(std::uint8_t* chunk, const char* type, std::size_t data_length) {
    put_u32(chunk, static_cast<std::uint32_t>(data_length));
    std::memcpy(chunk + 4, type, 4);
    // The CRC covers type and data but not the length, so the type has to be written and the data
    // in place before this line.
    const auto crc = static_cast<std::uint32_t>(libdeflate_crc32(0, chunk + 4, data_length + 4));
    put_u32(chunk + 8 + data_length, crc);
    return data_length + kChunkOverhead;
}

std::size_t write_header(std::uint8_t* out, const RgbaImage& image) {
    std::memcpy(out, kSignature.data(), kSignature.size());
    std::uint8_t* ihdr = out + kSignature.size();
    std::uint8_t* data = ihdr + 8;
    put_u32(data, image.width);
    put_u32(data + 4, image.height);
    data[8] = 8;   // bits per channel
    data[9] = 6;   // RGBA
    data[10] = 0;  // deflate
    data[11] = 0;  // adaptive filtering method
    data[12] = 0;  // no interlacing
    // Returns 33: 8 signature bytes, 12 of chunk overhead and 13 of data.
    return kSignature.size() + finish_chunk(ihdr, "IHDR", kIhdrDataBytes);
}

/// Lays the image out as PNG scanlines: one filter-type byte before every row.
void filter_rows(const RgbaImage& image, PngFilter filter, std::uint8_t* out) {
    const std::size_t stride = image.stride();
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // Each line is one byte longer than its row: at width 2 the stride is 8 and the lines
        // start at 0, 9, 18.
        std::uint8_t* line = out + y * (stride + 1);
        const std::uint8_t* row = image.row(y);
        line[0] = static_cast<std::uint8_t>(filter);
        if (filter == PngFilter::None || y == 0) {
            // "Up" on the first row subtracts an all-zero row: the bytes stay as they are.
            std::memcpy(line + 1, row, stride);
            continue;
        }
        const std::uint8_t* above = image.row(y - 1);
        // Subtracts the original row above, not its filtered form, and wraps modulo 256: 3 - 5 is
        // stored as 254, and the reader's addition wraps back to 3.
        for (std::size_t i = 0; i < stride; ++i) line[1 + i] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
}

Status check_encodable(const RgbaImage& image, const PngOptions& options) {
    const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
    if (image.width == 0 || image.height == 0) return fail("PNG encoding failed: the image is empty (" + size + ")");
    if (image.width > kMaxPngDimension || image.height > kMaxPngDimension) {
        return fail("PNG encoding failed: the image is too large (" + size + ")");
    }
    // filter_rows finds its rows from width and height alone, so a shorter pixel buffer would be
    // read past its end.
    if (image.pixels.size() != rgba_byte_size(image.width, image.height)) {
        return fail("PNG encoding failed: the pixel data does not match the image size (" + size + ")");
    }
    if (options.level < 0 || options.level > 12) {
        return fail("PNG encoding failed: unsupported compression level " + std::to_string(options.level));
    }
    // A limit of zero would make split_idat divide by zero; the upper bound is the largest length
    // a PNG chunk may state.
    if (options.max_idat_bytes == 0 || options.max_idat_bytes > kMaxPngDimension) {
        return fail("PNG encoding failed: unsupported IDAT chunk size");
    }
    return Unit{};
}

/// Splits the zlib stream over IDAT chunks of at most `max_chunk` bytes.
ByteBuffer split_idat(const std::uint8_t* header, std::size_t header_bytes, std::span<const std::uint8_t> stream,
                      std::size_t max_chunk) {
    // Rounds up: 2500 bytes at a limit of 1000 make 3 chunks, of 1000, 1000 and 500 bytes.
    const std::size_t chunks = (stream.size() + max_chunk - 1) / max_chunk;
    // The extra chunk is IEND, which has overhead but no data.
    ByteBuffer png(header_bytes + stream.size() + (chunks + 1) * kChunkOverhead);
    std::memcpy(png.data(), header, header_bytes);
    std::size_t at = header_bytes;
    for (std::size_t offset = 0; offset < stream.size(); offset += max_chunk) {
        const std::size_t length = std::min(max_chunk, stream.size() - offset);
        // Leaves 8 bytes free for the length and type, which finish_chunk fills in before it
        // computes the CRC over this data.
        std::memcpy(png.data() + at + 8, stream.data() + offset, length);
        at += finish_chunk(png.data() + at, "IDAT", length);
    }
    at += finish_chunk(png.data() + at, "IEND", 0);
    png.resize(at);
    return png;
}

}  // namespace

Result<ByteBuffer> encode_png(const RgbaImage& image, const PngOptions& options) {
    if (auto valid = check_encodable(image, options); !valid.ok()) return fail(valid.error());
    const std::size_t line_bytes = image.stride() + 1;
    // Dividing keeps the test itself from overflowing; the height is known to be non-zero here.
    if (line_bytes > std::numeric_limits<std::size_t>::max() / image.height) {
        return fail("PNG encoding failed: the image is too large");
    }
    ByteBuffer scanlines = take_byte_buffer(line_bytes * image.height);
    filter_rows(image, options.filter, scanlines.data());

    Compressor compressor = compressors().take(options.level);
    if (!compressor) {
        recycle_byte_buffer(std::move(scanlines));
        return fail("PNG encoding failed: out of memory for the compressor");
    }
    // The largest size this input can compress to, so the output buffer can be allocated once,
    // before compressing.
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), scanlines.size());
    const std::size_t header_bytes = kSignature.size() + kChunkOverhead + kIhdrDataBytes;
    // Byte 41: after the 33 header bytes come the IDAT length and type.
    const std::size_t data_offset = header_bytes + 8;
    // Only the pages the compressed stream actually reaches are ever touched.
    ByteBuffer png(data_offset + bound + 4 + kChunkOverhead);
    const std::size_t compressed =
        libdeflate_zlib_compress(compressor.get(), scanlines.data(), scanlines.size(), png.data() + data_offset, bound);
    // Compressor and scanlines go back before the result is tested, so a failed compression
    // returns them too.
    compressors().give_back(options.level, std::move(compressor));
    recycle_byte_buffer(std::move(scanlines));
    if (compressed == 0) return fail("PNG encoding failed: the compressor ran out of room");

    // Has to come before the split, which copies the finished header from this buffer.
    write_header(png.data(), image);
    if (compressed > options.max_idat_bytes) {
        return split_idat(png.data(), header_bytes, {png.data() + data_offset, compressed}, options.max_idat_bytes);
    }
    std::size_t at = header_bytes;
    at += finish_chunk(png.data() + at, "IDAT", compressed);
    at += finish_chunk(png.data() + at, "IEND", 0);
    // Cuts the worst-case size down to the bytes written; the capacity stays as allocated.
    png.resize(at);
    return png;
}

Result<std::string> encode_png_base64(const RgbaImage& image) {
    auto png = encode_png(image);
    if (!png.ok()) return fail(png.error());
    return base64_encode(png.value());
}

Result<std::string> encode_png_payload(RgbaImage image) {
    auto payload = encode_png_base64(image);
    // The image was passed by value, so its pixel buffer can go to the pool once encoding is over,
    // whether it succeeded or failed.
    recycle_byte_buffer(std::move(image.pixels));
    return payload;
}

}  // namespace quillframe
