#include "cli/cli_verb.h"

// One line per verb: the function in its own file that gives its CliVerb.
#define KORVANE_CLI_VERBS(VERB) \
    VERB(ImportVerb)            \
    VERB(ExportVerb)            \
    VERB(SetPasswordVerb)       \
    VERB(BackupVerb)            \
    VERB(ReportVerb)            \
    VERB(SyncVerb)              \
    VERB(HelpVerb)              \
    VERB(VersionVerb)

#define KORVANE_DECLARE_VERB(name) CliVerb name();
KORVANE_CLI_VERBS(KORVANE_DECLARE_VERB)
#undef KORVANE_DECLARE_VERB

const std::vector<CliVerb>& CliVerbs() {
#define KORVANE_LIST_VERB(name) name(),
    static const std::vector<CliVerb> verbs = {KORVANE_CLI_VERBS(KORVANE_LIST_VERB)};
#undef KORVANE_LIST_VERB
    return verbs;
}
