// The headless client: see HostRun.h.

#include <iostream>
#include <string>
#include <vector>

#include "HostRun.h"

// Parses the arguments and runs the host, whose exit code becomes the process's own; a help
// request arrives as the error text "help", so it is tested before the general error exit.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const host::HostOptions options = host::HostOptions::parse(args, error);
    if (error == "help") {
        std::cout << host::HostOptions::usage();
        return 0;
    }
    if (!error.empty()) {
        std::cerr << "game: " << error << "\n" << host::HostOptions::usage();
        return 2;
    }
    return host::runHost(options, std::cout).exitCode;
}
