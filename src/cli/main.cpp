// rarove-cli: the headless companion of the program, over the same core.
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/app_state.h"
#include "cli/verbs.h"
#include "db/errors.h"

namespace rarove::cli {

// A function-local static is created on first use, so Registration objects in other files can
// append to it during static initialization whatever order those files initialize in.
std::vector<Verb>& verbs() {
    static std::vector<Verb> all;
    return all;
}

Registration::Registration(std::string name, std::string usage, VerbFn run) {
    verbs().push_back({std::move(name), std::move(usage), std::move(run)});
}

// Accepts "--name value" or "--name=value" and takes only the first occurrence, erasing what it
// consumed. For example, {"--rol", "12", "x"} gives "12" and leaves {"x"}. A "--name" with nothing
// after it throws.
bool takeOption(std::vector<std::string>& args, const std::string& name, std::string& value) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size()) throw UsageError("option " + name + " needs a value");
            value = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            return true;
        }
        if (args[i].rfind(name + "=", 0) == 0) {
            value = args[i].substr(name.size() + 1);
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

// Removes only the first exact match, so a repeated flag is left for noMoreArguments to refuse.
bool takeFlag(std::vector<std::string>& args, const std::string& name) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

}  // namespace rarove::cli

namespace {

void printUsage(std::ostream& os) {
    os << "usage: rarove-cli [--home DIR] [--json] VERB [ARGS...]\n\nverbs:\n";
    for (const auto& v : rarove::cli::verbs())
        os << "  " << v.usage << "\n";
}

}  // namespace

// Exit statuses are as follows. Help and verbs that succeed return 0. A missing verb, an unknown
// verb or a usage error returns 2. Any other std::exception returns 1. Otherwise the status is
// whatever the verb returns.
int main(int argc, char** argv) {
    using namespace rarove::cli;
    Context ctx;
    ctx.in = &std::cin;
    ctx.out = &std::cout;
    ctx.err = &std::cerr;
    std::string verbName;
    std::string homeArg;
    // Global options come before the verb; everything after the verb is the verb's.
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // A trailing "--home" with no value fails this test and falls through to become the verb
        // name.
        if (a == "--home" && i + 1 < argc) {
            homeArg = argv[++i];
        } else if (a.rfind("--home=", 0) == 0) {
            // Seven is the length of "--home=".
            homeArg = a.substr(7);
        } else if (a == "--json") {
            ctx.json = true;
        } else if (a == "-h" || a == "--help" || a == "help") {
            printUsage(std::cout);
            return 0;
        } else {
            verbName = a;
            ++i;
            break;
        }
    }
    if (verbName.empty()) {
        printUsage(std::cerr);
        return 2;
    }
    for (; i < argc; ++i)
        ctx.args.emplace_back(argv[i]);
    if (!ctx.args.empty() && takeFlag(ctx.args, "--json")) ctx.json = true;
    if (homeArg.empty()) {
        // A --home given after the verb is accepted too.
        takeOption(ctx.args, "--home", homeArg);
    }
    ctx.home = rarove::app::resolveProgramFolder(
        homeArg.empty() ? std::nullopt : std::optional<std::filesystem::path>(homeArg));

    // Verbs are searched in registration order, and the first with a matching name runs.
    for (const auto& v : verbs()) {
        if (v.name != verbName) continue;
        try {
            return v.run(ctx);
        } catch (const UsageError& e) {
            std::cerr << "rarove-cli " << verbName << ": " << e.what() << "\n";
            std::cerr << "usage: rarove-cli " << v.usage << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "rarove-cli: unknown verb '" << verbName << "'\n";
    printUsage(std::cerr);
    return 2;
}
