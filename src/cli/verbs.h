// The verbs of rarove-cli. Each verb lives in its own file and registers itself with
// a static Registration, so that adding a verb never touches the dispatcher.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace rarove::cli {

struct Context {
    std::filesystem::path home;     // program folder; data folder is home / "Data"
    bool json = false;              // --json given before or after the verb
    std::vector<std::string> args;  // the verb's own arguments, options included
    std::istream* in = nullptr;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

// Returns the process exit status.
using VerbFn = std::function<int(Context&)>;

struct Verb {
    std::string name;
    std::string usage;  // one line shown by "rarove-cli help"
    VerbFn run;
};

std::vector<Verb>& verbs();

struct Registration {
    Registration(std::string name, std::string usage, VerbFn run);
};

// Thrown by verbs for a wrong command line; main prints it with the usage and exits 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Small helpers for verbs that take "--name value" options among their arguments.
// Removes the option and its value from args; returns true when it was present.
bool takeOption(std::vector<std::string>& args, const std::string& name, std::string& value);
bool takeFlag(std::vector<std::string>& args, const std::string& name);

}  // namespace rarove::cli
