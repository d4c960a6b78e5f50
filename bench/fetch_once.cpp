// Sends an upload through the HTTP service pages use (`plugin:http|fetch`), as the page's call
// reaches it: `qf-fetch-once <url> <peer origin> <body file> <content type> [--repeat=N]`. The
// body is handed over as Base64, as the page sends bytes; the host of <url> is served by the peer
// at <peer origin> (the tests' way of pointing a host at a local server). Prints the reply status
// of one request, or with --repeat=N each request's milliseconds in this one process, from the
// page's arguments (Base64 decoding included) to the whole reply. Exits 1 on failure.

#include "shell/command_table.h"
#include "upload/http_service.h"
#include "upload/http_transfer.h"
#include "util/base64.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace quillframe;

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
    if (args.size() != 4) {
        std::cerr << "usage: qf-fetch-once <url> <peer origin> <body file> <content type> [--repeat=N]\n";
        return 2;
    }
    std::ifstream body_file(args[2], std::ios::binary);
    const std::string body{std::istreambuf_iterator<char>(body_file), std::istreambuf_iterator<char>()};
    CommandCall call;
    call.command = "plugin:http|fetch";
    call.args = {{"url", args[0]},
                 {"method", "POST"},
                 {"headers", {{"Content-Type", args[3]}}},
                 {"body", base64_encode({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()})},
                 {"bodyEncoding", "base64"}};
    auto url = parse_http_url(args[0]);
    if (!url.ok()) {
        std::cerr << url.error() << "\n";
        return 1;
    }
    HttpOptions options;
    options.user_agent = "Quillframe/bench";
    options.peer_origins.emplace(url.value().host, args[1]);
    const std::atomic<bool> cancelled{false};

    for (int run = 0; run < std::max(repeat, 1); ++run) {
        const auto started = std::chrono::steady_clock::now();
        auto request = decode_http_request(call);
        if (!request.ok()) {
            std::cerr << request.error() << "\n";
            return 1;
        }
        auto reply = perform_http_request(request.value(), options, cancelled);
        const auto took = std::chrono::steady_clock::now() - started;
        if (!reply.ok() || reply.value().status != 200) {
            std::cerr << (reply.ok() ? "status " + std::to_string(reply.value().status) : reply.error()) << "\n";
            return 1;
        }
        if (repeat == 0) {
            std::cout << reply.value().status << "\n";
        } else {
            std::printf("%.1f\n", std::chrono::duration<double, std::milli>(took).count());
        }
    }
    return 0;
}
