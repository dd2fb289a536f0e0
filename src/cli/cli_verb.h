// What a command-line verb is: an option that asks for it, the work it does and
// the exit status it ends with. A verb is one file under cli/ defining its
// CliVerb, and one line in cli_verbs.cpp naming it.
#pragma once

#include <map>
#include <string>
#include <vector>

// Exit statuses of the command line.
namespace cliexit {
inline constexpr int kDone = 0;    // everything was done
inline constexpr int kFailed = 1;  // nothing was done (the reason on standard error)
inline constexpr int kUsage = 2;   // the arguments are not understood
inline constexpr int kPartly = 3;  // done, with parts left out (listed on standard error)
}  // namespace cliexit

// An option of a verb besides the one that names it.
struct CliOption {
    std::string name;       // "password-stdin"
    std::string valueName;  // "FILE"; empty for a flag
    std::string description;
};

// The parsed arguments: each option given, with its value ("" for a flag).
struct CliArguments {
    std::map<std::string, std::string> given;
    bool has(const std::string& name) const { return given.count(name) != 0; }
    std::string value(const std::string& name) const {
        const auto it = given.find(name);
        return it == given.end() ? "" : it->second;
    }
};

struct CliVerb {
    std::string name;       // the option that asks for the verb: "import"
    std::string valueName;  // "CSV"; empty for a flag
    std::string description;
    // The catalogue of --catalogue is open (created when missing) and logged in
    // before `run` is called.
    bool needsCatalogue = false;
    std::vector<CliOption> options;  // further options only this verb reads
    int (*run)(const CliArguments& arguments) = nullptr;
};

// The verbs, in the order the help lists them.
const std::vector<CliVerb>& CliVerbs();
