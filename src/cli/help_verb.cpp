// korvane --help: how to start the program, every verb with its options, and
// what each exit status means, on standard output.
#include <iostream>
#include <sstream>
#include <string>

#include "cli/cli_catalogue.h"
#include "cli/cli_verb.h"

namespace {
// Descriptions start at column kIndent, and a word may end at column kWidth at most.
constexpr std::size_t kIndent = 24;
constexpr std::size_t kWidth = 79;

// The description wrapped at word ends, every line after the first indented.
std::string Wrapped(const std::string& text) {
    // The count starts at kIndent because the first line of text follows a head already padded to
    // that column. Runs of blanks collapse to one. A word moves to a new line only when the line
    // already holds a word, so a word too long for the room still gets a line of its own instead
    // of an empty line before it. Example: at column 70 the word "catalogue" needs 70 + 1 + 9 = 80
    // > 79 columns and starts the next line.
    std::istringstream words(text);
    std::string word;
    std::string result;
    std::size_t column = kIndent;
    while (words >> word) {
        if (column > kIndent && column + 1 + word.size() > kWidth) {
            result += "\n" + std::string(kIndent, ' ');
            column = kIndent;
        } else if (column > kIndent) {
            result += ' ';
            ++column;
        }
        result += word;
        column += word.size();
    }
    return result;
}

void PrintOption(std::ostream& out, const std::string& name, const std::string& valueName,
                 const std::string& description) {
    std::string head = "  --" + name + (valueName.empty() ? "" : " " + valueName);
    // The head is padded to kIndent only when at least one blank is left before the description; a
    // longer head puts the description on its own line. Example: "  --password-stdin" is 18
    // characters, 19 < 24, so 6 blanks follow it.
    head += head.size() + 1 < kIndent ? std::string(kIndent - head.size(), ' ')
                                      : "\n" + std::string(kIndent, ' ');
    out << head << Wrapped(description) << "\n";
}

int PrintHelp(const CliArguments&) {
    std::ostream& out = std::cout;
    out << "Usage: korvane [FILE]\n"
           "       korvane --catalogue FILE [--password-stdin] --VERB [VALUE]\n"
           "       korvane --backup DIR --catalogue FILE [--password-stdin]\n"
           "       korvane --report OUT.pdf|OUT.csv --catalogue FILE [--password-stdin]\n\n"
           "Without a verb the program's window opens: on FILE when given (a catalogue;\n"
           "handed to the window already running, if there is one), else on the last\n"
           "catalogue used. Exit status 0 when the window closes, 1 when the start ended\n"
           "with a message.\n\n"
           "Verbs (one at a time; no window is shown):\n";
    // Each verb's own options come right under it, in the order CliVerbs gives.
    for (const CliVerb& verb : CliVerbs()) {
        PrintOption(out, verb.name, verb.valueName, verb.description);
        for (const CliOption& option : verb.options) {
            PrintOption(out, option.name, option.valueName, option.description);
        }
    }
    // --catalogue and --password-stdin are printed once here, under the verbs, with the names the
    // catalogue code reads.
    out << "\nOptions of the verbs that work on a catalogue:\n";
    PrintOption(out, kCatalogueOption, "FILE",
                "The catalogue to work on; created when it does not exist (except by "
                "--backup and --report).");
    PrintOption(out, kPasswordStdinOption, "",
                "Read the catalogue's password from the first line of standard input.");
    out << "\nExit statuses:\n"
           "  0  everything was done\n"
           "  1  nothing was done; the reason is on standard error\n"
           "  2  the arguments are not understood; the usage is on standard error\n"
           "  3  done, with parts left out (--import: lines that cannot be read,\n"
           "     listed on standard error)\n";
    return cliexit::kDone;
}
}  // namespace

// Help needs no catalogue and ignores every argument.
CliVerb HelpVerb() {
    return {"help", "", "Print this help; exit status 0.", false, {}, PrintHelp};
}
