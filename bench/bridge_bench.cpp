// The command channel's bulk path: one page message carrying a 4K capture's PNG payload, read
// from the engine's value as the bridge reads it and the old way through JSON text; one reply
// carrying the same payload built both ways; and the steps of `plugin:image|from_bytes` after
// it. The reference is writing the same PNG bytes to a file. No display needed.
#include "desktop_scene.h"
#include "imaging/image_decoder.h"
#include "imaging/png_encoder.h"
#include "shell/js_value.h"
#include "util/base64.h"

#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quillframe::bench {
namespace {

const std::string& payload() {
    static const std::string text = [] {
        auto png = encode_png_base64(render_desktop_scene(3840, 2160));
        return png.ok() ? png.value() : std::string();
    }();
    return text;
}

JSCContext* context() {
    static JSCContext* shared = jsc_context_new();
    return shared;
}

/// The page's message, built in the engine as a page builds it.
JSCValue* message() {
    static JSCValue* value = [] {
        // A page's Base64 text is a one-byte string in the engine, as one built from ASCII bytes is.
        GBytes* bytes = g_bytes_new_static(payload().data(), payload().size());
        jsc_context_set_value(context(), "payload", jsc_value_new_string_from_bytes(context(), bytes));
        g_bytes_unref(bytes);
        return jsc_context_evaluate(context(),
                                    "({token: 'bench', label: 'main', cmd: 'save_png_file', "
                                    "args: {path: '/tmp/x.png', pngBase64: payload}})",
                                    -1);
    }();
    return value;
}

void BM_MessageThroughJsonText(benchmark::State& state) {
    for (auto _ : state) {
        gchar* text = jsc_value_to_json(message(), 0);
        Json parsed = Json::parse(text);
        g_free(text);
        benchmark::DoNotOptimize(parsed);
    }
}

void BM_MessageRead(benchmark::State& state) {
    for (auto _ : state) {
        auto read = json_from_js(message());
        if (!read.ok()) state.SkipWithError(read.error().c_str());
        benchmark::DoNotOptimize(read);
    }
}

void BM_ReplyThroughJsonText(benchmark::State& state) {
    const Json reply(payload());
    for (auto _ : state) {
        const std::string text = reply.dump(-1, ' ', false, Json::error_handler_t::replace);
        JSCValue* value = jsc_value_new_from_json(context(), text.c_str());
        benchmark::DoNotOptimize(value);
        g_object_unref(value);
    }
}

void BM_ReplyBuilt(benchmark::State& state) {
    const Json reply(payload());
    for (auto _ : state) {
        auto value = js_from_json(context(), reply);
        benchmark::DoNotOptimize(value.get());
    }
}

void BM_Base64Decode(benchmark::State& state) {
    for (auto _ : state) {
        auto bytes = base64_decode(payload());
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_DecodeWithPixbufLoader(benchmark::State& state) {
    const auto bytes = base64_decode(payload()).value();
    for (auto _ : state) {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
        gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
        gdk_pixbuf_loader_close(loader, nullptr);
        benchmark::DoNotOptimize(gdk_pixbuf_loader_get_pixbuf(loader));
        g_object_unref(loader);
    }
}

void BM_DecodeWithLibpng(benchmark::State& state) {
    const auto bytes = base64_decode(payload()).value();
    for (auto _ : state) {
        auto image = decode_image(bytes);
        benchmark::DoNotOptimize(image);
    }
}

/// The reference: the same PNG bytes written to a file.
void BM_WritePngFile(benchmark::State& state) {
    const auto bytes = base64_decode(payload()).value();
    const auto path = std::filesystem::temp_directory_path() / "quillframe-bridge-bench.png";
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::filesystem::remove(path);
    state.counters["KiB"] = static_cast<double>(bytes.size()) / 1024;
}

BENCHMARK(BM_MessageThroughJsonText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyThroughJsonText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyBuilt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWithPixbufLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWithLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePngFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillframe::bench

BENCHMARK_MAIN();
