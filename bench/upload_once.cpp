// Uploads a PNG to a remote target with Quillframe's own upload code, as the app's upload command
// runs it: `qf-upload-once sftp|s3 <config.json> <payload file> [ca file] [--repeat=N | --serve]`.
// The payload file holds the PNG as Base64 text, as the page hands it to the command.
// Without an option: one upload; prints the public URL. With --repeat=N: N uploads in this one
// process, each timed from the Base64 payload to the returned URL (decoding included), printed in
// milliseconds one a line, so the app's running process is measured without a process start-up.
// With --serve: the same, one upload for each line read from standard input, until it ends, so a
// script can take turns with another program on the same peer. Exits 1 with the error text on
// failure.

#include "upload/remote_upload.h"
#include "upload/s3_upload.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

using namespace quillframe;

namespace {

std::int64_t epoch_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Result<std::string> upload_once(const std::string& kind, const Json& record, std::string_view payload,
                                const UploadControl& control) {
    if (kind == "sftp") {
        auto config = parse_remote_config(record);
        if (!config.ok()) return Error{config.error()};
        return upload_png_via_sftp(config.value(), payload, std::string("bench.png"), control,
                                   default_known_hosts_files(), epoch_ms());
    }
    if (kind == "s3") {
        auto config = parse_s3_config(record);
        if (!config.ok()) return Error{config.error()};
        return upload_png_via_s3(config.value(), payload, std::string("bench.png"), control, epoch_ms());
    }
    return Error{"unknown upload kind " + kind};
}

/// The payload file mapped into memory and faulted in before any timing, standing in for the text
/// the app already holds when its upload command runs; empty when it cannot be mapped.
std::string_view map_payload(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    void* mapped = MAP_FAILED;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        mapped = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    }
    ::close(fd);
    if (mapped == MAP_FAILED) return {};
    return {static_cast<const char*>(mapped), static_cast<std::size_t>(info.st_size)};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    int repeat = 0;
    bool serve = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--serve") {
            serve = true;
        } else if (arg.starts_with("--repeat=")) {
            repeat = std::stoi(std::string(arg.substr(9)));
        } else {
            args.emplace_back(arg);
        }
    }
    if (args.size() < 3) {
        std::cerr << "usage: qf-upload-once sftp|s3 <config.json> <payload file> [ca file] [--repeat=N | --serve]\n";
        return 2;
    }
    std::ifstream config_file(args[1]);
    const Json record = Json::parse(config_file, nullptr, false);
    const std::string_view payload = map_payload(args[2]);
    UploadControl control;
    if (args.size() > 3) control.ca_file = args[3];

    auto run_one = [&](bool timed) {
        const auto started = std::chrono::steady_clock::now();
        auto url = upload_once(args[0], record, payload, control);
        const auto took = std::chrono::steady_clock::now() - started;
        if (!url.ok()) {
            std::cerr << url.error() << "\n";
            return false;
        }
        if (timed) {
            std::printf("%.1f\n", std::chrono::duration<double, std::milli>(took).count());
            std::fflush(stdout);
        } else {
            std::cout << url.value() << "\n";
        }
        return true;
    };
    if (serve) {
        for (std::string line; std::getline(std::cin, line);) {
            if (!run_one(true)) return 1;
        }
        return 0;
    }
    for (int run = 0; run < std::max(repeat, 1); ++run) {
        if (!run_one(repeat > 0)) return 1;
    }
    return 0;
}
