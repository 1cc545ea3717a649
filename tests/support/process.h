// Running a child program from a test: the CLI or one of the helper programs.
#pragma once

#include <string>
#include <vector>

namespace rarove::test {

struct RunResult {
    int status = -1;  // exit status, or 128 + signal number when killed by a signal
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs program with args, feeding input on its standard input; extra "NAME=VALUE"
// environment entries are added to the child's environment.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& input = "", const std::vector<std::string>& env = {});

// Path of a helper program built from tests/helper/NAME.cpp.
std::string helperPath(const std::string& name);

// Path of rarove-cli.
std::string cliPath();

}  // namespace rarove::test
