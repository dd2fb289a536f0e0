/*
 * Runs the program without windows when the arguments name a known option. A QCommandLineParser is
 * built from every verb's options plus the shared catalogue and password options. The arguments
 * are parsed, exactly one verb is picked, and any missing catalogue is caught before anything is
 * opened. For verbs that need one, the catalogue is opened, the verb is run and the catalogue is
 * closed again. Every problem with the arguments ends in Usage, which prints the help and returns
 * cliexit::kUsage.
 */
#include "cli/cli.h"

#include <QCommandLineParser>
#include <QStringList>

#include <iostream>

#include "cli/cli_catalogue.h"
#include "cli/cli_verb.h"

namespace {
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// An empty valueName makes the option a flag, which takes no value.
void AddOption(QCommandLineParser& parser, const std::string& name, const std::string& valueName,
               const std::string& description) {
    QCommandLineOption option(Q(name), Q(description));
    if (!valueName.empty()) {
        option.setValueName(Q(valueName));
    }
    parser.addOption(option);
}

// Every option of every verb, and the two the catalogue verbs share.
std::vector<std::string> AddOptions(QCommandLineParser& parser) {
    // Each name is added to the parser only once, in order. The two shared options come first, so
    // a verb that lists them again keeps the descriptions given here.
    std::vector<std::string> names;
    const auto add = [&](const std::string& name, const std::string& valueName,
                         const std::string& description) {
        for (const std::string& known : names) {
            if (known == name) {
                return;  // shared by two verbs
            }
        }
        AddOption(parser, name, valueName, description);
        names.push_back(name);
    };
    add(kCatalogueOption, "FILE", "The catalogue to work on; created when it does not exist.");
    add(kPasswordStdinOption, "",
        "Read the catalogue's password from the first line of standard input.");
    for (const CliVerb& verb : CliVerbs()) {
        add(verb.name, verb.valueName, verb.description);
        for (const CliOption& option : verb.options) {
            add(option.name, option.valueName, option.description);
        }
    }
    return names;
}

// True when an argument names one of the options: the command line is meant.
bool NamesAnOption(int argc, char** argv, const std::vector<std::string>& names) {
    // Counting starts at 1 to skip the program's name. "--backup=DIR" is cut at '=' to "--backup".
    // Only the double-dash spelling is matched here.
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        argument = argument.substr(0, argument.find('='));
        for (const std::string& name : names) {
            if (argument == "--" + name) {
                return true;
            }
        }
    }
    return false;
}

// Only the first "<executable_name>" in the help text is replaced.
int Usage(const QCommandLineParser& parser, const std::string& problem) {
    std::string help = parser.helpText().toStdString();
    const std::string placeholder = "<executable_name>";
    if (const auto at = help.find(placeholder); at != std::string::npos) {
        help.replace(at, placeholder.size(), "korvane");
    }
    std::cerr << "korvane: " << problem << "\n\n" << help;
    return cliexit::kUsage;
}

// Only the options that were set are recorded; a flag is recorded with "" as its value.
CliArguments Given(const QCommandLineParser& parser, const std::vector<std::string>& names) {
    CliArguments arguments;
    for (const std::string& name : names) {
        if (parser.isSet(Q(name))) {
            arguments.given[name] = parser.value(Q(name)).toStdString();
        }
    }
    return arguments;
}
}  // namespace

int RunCommandLine(int argc, char** argv) {
    QCommandLineParser parser;
    // With this mode, "-catalogue" is parsed as the long option, not as the short options c, a, t
    // and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const std::vector<std::string> names = AddOptions(parser);
    // This returns before any parsing, so arguments meant for the windows never produce a usage
    // error.
    if (!NamesAnOption(argc, argv, names)) {
        return kNoCommandLine;
    }
    QStringList words;
    // argv[0] is kept because parse takes the first word as the program's name. Each word is
    // decoded from the local 8-bit encoding.
    for (int i = 0; i < argc; ++i) {
        words << QString::fromLocal8Bit(argv[i]);
    }
    if (!parser.parse(words)) {
        return Usage(parser, parser.errorText().toStdString());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return Usage(parser,
                     "unexpected argument " + parser.positionalArguments().front().toStdString());
    }
    const CliArguments arguments = Given(parser, names);
    const CliVerb* chosen = nullptr;
    // Every verb is checked, so two verbs given together are refused with both names, whichever
    // order they came in.
    for (const CliVerb& verb : CliVerbs()) {
        if (!arguments.has(verb.name)) {
            continue;
        }
        if (chosen != nullptr) {
            return Usage(parser,
                         "--" + chosen->name + " and --" + verb.name + " cannot be given together");
        }
        chosen = &verb;
    }
    if (chosen == nullptr) {
        return Usage(parser, "no action given");
    }
    if (chosen->needsCatalogue && arguments.value(kCatalogueOption).empty()) {
        return Usage(parser, "--" + chosen->name + " needs --catalogue FILE");
    }
    // The console dialogs are installed before any verb runs, so every message from the program's
    // code goes to standard error.
    InstallConsoleDialogs();
    // Verbs that do not need a catalogue open their own if they need one, as the backup verb does
    // after checking its paths.
    if (!chosen->needsCatalogue) {
        return chosen->run(arguments);
    }
    int status = OpenCliCatalogue(arguments);
    if (status == cliexit::kDone) {
        status = chosen->run(arguments);
    }
    // The catalogue is closed even when opening it failed.
    CloseCliCatalogue();
    return status;
}
