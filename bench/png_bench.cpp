// PNG encoding of a desktop-sized picture: our libdeflate writer at several levels and filters
// against libpng (its defaults, and zlib level 1 with the "up" filter) in the same run; and the
// whole capture + encode from the X server in $DISPLAY (skipped without one).
#include "capture/stitched_capture.h"
#include "desktop_scene.h"
#include "imaging/png_encoder.h"
#include "platform/x11_screen_source.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace quillframe::bench {
namespace {

const RgbaImage& scene(std::uint32_t width, std::uint32_t height) {
    static std::map<std::uint32_t, RgbaImage> scenes;
    auto it = scenes.find(width);
    if (it == scenes.end()) it = scenes.emplace(width, render_desktop_scene(width, height)).first;
    return it->second;
}

std::uint32_t height_for(std::int64_t width) {
    return static_cast<std::uint32_t>(width * 9 / 16);
}

void BM_QuillframePng(benchmark::State& state) {
    const RgbaImage& image = scene(static_cast<std::uint32_t>(state.range(0)), height_for(state.range(0)));
    const PngOptions options{static_cast<int>(state.range(1)), state.range(2) == 0 ? PngFilter::None : PngFilter::Up};
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = encode_png(image, options);
        if (!png.ok()) state.SkipWithError(png.error().c_str());
        bytes = png.value().size();
        benchmark::DoNotOptimize(png.value().data());
    }
    state.counters["KiB"] = static_cast<double>(bytes) / 1024;
}

void BM_QuillframePayload(benchmark::State& state) {
    const RgbaImage& image = scene(static_cast<std::uint32_t>(state.range(0)), height_for(state.range(0)));
    for (auto _ : state) {
        auto payload = encode_png_base64(image);
        benchmark::DoNotOptimize(payload.value().data());
    }
}

struct MemoryWriter {
    std::vector<std::uint8_t> bytes;
};

void write_to_memory(png_structp png, png_bytep data, png_size_t length) {
    auto* writer = static_cast<MemoryWriter*>(png_get_io_ptr(png));
    writer->bytes.insert(writer->bytes.end(), data, data + length);
}

/// libpng with its defaults (level < 0), or with `level` and only the "up" filter.
std::size_t encode_with_libpng(const RgbaImage& image, int level, std::vector<png_bytep>& rows) {
    MemoryWriter writer;
    writer.bytes.reserve(image.pixels.size() / 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, &writer, write_to_memory, nullptr);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (level >= 0) {
        png_set_compression_level(png, level);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    }
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return writer.bytes.size();
}

void BM_Libpng(benchmark::State& state) {
    const RgbaImage& image = scene(static_cast<std::uint32_t>(state.range(0)), height_for(state.range(0)));
    std::vector<png_bytep> rows;
    for (std::uint32_t y = 0; y < image.height; ++y) rows.push_back(const_cast<png_bytep>(image.row(y)));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = encode_with_libpng(image, static_cast<int>(state.range(1)), rows);
    state.counters["KiB"] = static_cast<double>(bytes) / 1024;
}

/// What `capture_full` does on X11, repeated in one process: grab every monitor, stitch, encode.
void BM_CaptureAndEncode(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    for (auto _ : state) {
        auto source = X11ScreenSource::open();
        if (!source.ok()) {
            state.SkipWithError(source.error().c_str());
            return;
        }
        auto capture = capture_stitched_desktop(source.value());
        if (!capture.ok()) {
            state.SkipWithError(capture.error().c_str());
            return;
        }
        state.counters["width"] = capture.value().image.width;
        auto payload = encode_png_payload(std::move(capture.value().image));
        benchmark::DoNotOptimize(payload.value().data());
    }
}

// Arguments: width (height is width * 9 / 16), level, filter (0 none, 2 up).
BENCHMARK(BM_QuillframePng)
    ->ArgsProduct({{1920, 3840}, {1, 2, 3, 4, 6}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_QuillframePayload)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments: width, zlib level (-1: libpng's defaults, level 6 and adaptive filters).
BENCHMARK(BM_Libpng)->ArgsProduct({{1920, 3840}, {-1, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureAndEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillframe::bench

BENCHMARK_MAIN();
