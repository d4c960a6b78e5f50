// Uploads a PNG to a remote target with Quillframe's own upload code, as the app's upload command
// runs it: `qf-upload-once sftp|s3 <config.json> <payload file> [ca file] [--repeat=N]`. The
// payload file holds the PNG as Base64 text, as the page hands it to the command.
// Without --repeat: one upload; prints the public URL. With --repeat=N: N uploads in this one
// process, each timed from the Base64 payload to the returned URL (decoding included), printed in
// milliseconds one a line, so the app's running process is measured without a process start-up.
// Exits 1 with the error text on failure.

#include "upload/remote_upload.h"
#include "upload/s3_upload.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace quillframe;

namespace {

std::int64_t epoch_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Result<std::string> upload_once(const std::string& kind, const Json& record, const std::string& payload,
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    int repeat = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--repeat=")) {
            repeat = std::stoi(std::string(arg.substr(9)));
        } else {
            args.emplace_back(arg);
        }
    }
    if (args.size() < 3) {
        std::cerr << "usage: qf-upload-once sftp|s3 <config.json> <payload file> [ca file] [--repeat=N]\n";
        return 2;
    }
    std::ifstream config_file(args[1]);
    const Json record = Json::parse(config_file, nullptr, false);
    std::ifstream payload_file(args[2], std::ios::binary);
    const std::string payload{std::istreambuf_iterator<char>(payload_file), std::istreambuf_iterator<char>()};
    UploadControl control;
    if (args.size() > 3) control.ca_file = args[3];

    for (int run = 0; run < std::max(repeat, 1); ++run) {
        const auto started = std::chrono::steady_clock::now();
        auto url = upload_once(args[0], record, payload, control);
        const auto took = std::chrono::steady_clock::now() - started;
        if (!url.ok()) {
            std::cerr << url.error() << "\n";
            return 1;
        }
        if (repeat == 0) {
            std::cout << url.value() << "\n";
        } else {
            std::printf("%.1f\n", std::chrono::duration<double, std::milli>(took).count());
        }
    }
    return 0;
}
