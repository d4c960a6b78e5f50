// One upload of a PNG to a remote target with Quillframe's own upload code, as the app's upload
// command runs it: `qf-upload-once sftp|s3 <config.json> <payload file> [ca file]`. The payload
// file holds the PNG as Base64 text, as the page hands it to the command.
// Prints the public URL; exits 1 with the error text on failure.

#include "upload/remote_upload.h"
#include "upload/s3_upload.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace quillframe;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: qf-upload-once sftp|s3 <config.json> <payload file> [ca file]\n";
        return 2;
    }
    const std::string kind = argv[1];
    std::ifstream config_file(argv[2]);
    const Json record = Json::parse(config_file, nullptr, false);
    std::ifstream payload_file(argv[3], std::ios::binary);
    const std::string payload{std::istreambuf_iterator<char>(payload_file), std::istreambuf_iterator<char>()};
    UploadControl control;
    if (argc > 4) control.ca_file = argv[4];
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();

    Result<std::string> url = Error{"unknown upload kind " + kind};
    if (kind == "sftp") {
        auto config = parse_remote_config(record);
        if (!config.ok())
            url = Error{config.error()};
        else
            url = upload_png_via_sftp(config.value(), payload, std::string("bench.png"), control,
                                      default_known_hosts_files(), now);
    } else if (kind == "s3") {
        auto config = parse_s3_config(record);
        if (!config.ok())
            url = Error{config.error()};
        else
            url = upload_png_via_s3(config.value(), payload, std::string("bench.png"), control, now);
    }
    if (!url.ok()) {
        std::cerr << url.error() << "\n";
        return 1;
    }
    std::cout << url.value() << "\n";
    return 0;
}
