/*
 * Recognises a request for help given as the one command-line argument, and builds the long help
 * page as one string. The two jobs share no state: help_request only sorts the argument into
 * usage, full help or neither and prints nothing, while help_text takes no input and joins a fixed
 * first part, a line for each row of the exit-code table, and a fixed last part. The codes in the
 * table come mostly from named constants, but the rest of the page is typed prose, so a changed
 * option or default has to be changed in the wording here as well.
 */
#include "run/help_text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/ascii.h"
#include "common/error_codes.h"
#include "common/format.h"
#include "platform/stop_signals.h"

namespace tallyrun {
namespace {

// The words that spell help as the one argument: "help" behind no
// prefix, "-" or "/", in any letter case (--help is a long option).
bool spells_help(std::string_view word) {
    // The empty prefix admits the bare word, and at most one prefix character is taken off. For
    // "-Help" the empty prefix compares five characters with four and fails, then "-" leaves
    // "Help", which matches. "--help" still has a dash after the first is taken off and matches
    // nothing.
    for (std::string_view prefix : {"", "-", "/"}) {
        // The starts_with test has to come first: it ensures that the word is at least as long as
        // the prefix, and substr would throw for a start beyond the end. The projection
        // upper_ascii is applied to the word and not to the literal, so HELP must stay in
        // capitals. Ranges of unequal length are not equal, which is why "helpme" and a lone "/"
        // fail.
        if (word.starts_with(prefix) &&
            std::ranges::equal(word.substr(prefix.size()), std::string_view("HELP"), {}, upper_ascii)) {
            return true;
        }
    }
    return false;
}

// One line of the exit-code table: the code and what it means, in one line.
struct ExitCodeMeaning {
    // Printed three columns wide, which 128 plus a signal's number fills; a longer number would
    // push its meaning out of line with the others.
    int code;
    // Nothing wraps this text when it is printed. Seven columns come before it, so the longest
    // meaning, 71 characters, ends in column 78 and still fits a terminal of 80.
    const char* meaning;
};

// Every exit code the program can end with: the normal ends first, then the
// errors by number. A new exit code needs one line here.
constexpr std::array EXIT_CODES{
    ExitCodeMeaning{0, "normal end; or this help, the usage or the version was shown"},
    ExitCodeMeaning{EXIT_POINT_TABLE_FULL, "normal end; points beyond the point table were not read"},
    ExitCodeMeaning{ERROR_IN_NUMBER, "normal end; pointlist lines were skipped (\"Error in number.\")"},
    ExitCodeMeaning{ERROR_LOG_INCOMPLETE, "normal end; the log could not be written to its end (disk full)"},
    ExitCodeMeaning{ERROR_OPENING_LOG, "the log file cannot be opened"},
    ExitCodeMeaning{ERROR_MESSAGE_WRITE, "a message file cannot be written, or the netmail directory listed"},
    ExitCodeMeaning{ERROR_NO_SENDER_ADDRESS, "no own address (option s or the mailer's configuration)"},
    ExitCodeMeaning{ERROR_OPENING_NODELIST, "the nodelist segment cannot be opened for the pass over it"},
    ExitCodeMeaning{ERROR_READING_NODELIST, "nodelist segment or point segment file unreadable, a bad line, no node"},
    ExitCodeMeaning{ERROR_OPENING_POINTLIST, "the pointlist cannot be opened or read to its end"},
    ExitCodeMeaning{ERROR_POINTLIST_NOT_FOUND, "no pointlist found"},
    ExitCodeMeaning{ERROR_NODELIST_NOT_FOUND, "no nodelist segment found"},
    ExitCodeMeaning{ERROR_NO_SENDER_NAME, "option +f without a sysop's name"},
    ExitCodeMeaning{ERROR_NO_NETMAIL_DIR, "no netmail directory (option m or the mailer's configuration)"},
    ExitCodeMeaning{EXIT_ARGUMENT_REJECTED, "unknown option or illegal character on the command line"},
    ExitCodeMeaning{ERROR_BODY_FILE_MISSING, "the body file of the points message is missing or unreadable"},
    ExitCodeMeaning{EXIT_CONFIG_LINE_REJECTED,
                    "TALLYRUN.CFG: unknown option, or unreadable; or no no-points body file"},
    ExitCodeMeaning{ERROR_INCLUDE_ZONE, "a net of another zone than the own one in option i"},
    ExitCodeMeaning{ERROR_NO_SEGMENT_PATTERN, "segment-file mode without ? in the pattern of e=-age,pattern"},
    ExitCodeMeaning{ERROR_OWN_ADDRESS_RANGE, "a number of the own address (option s) beyond 65535"},
    ExitCodeMeaning{ERROR_MAILER_CONFIG_UNREADABLE, "the mailer's configuration file is there but cannot be read"},
    ExitCodeMeaning{ERROR_POINTLIST_NOT_UNDERSTOOD,
                    "pointlist not understood: a lost Boss block, no point read, a nodelist"},
    ExitCodeMeaning{ERROR_NO_ROUND_RECORDED, "--replies, --remind, --resume: TALLYRUN.RND missing, empty, unreadable"},
    ExitCodeMeaning{ERROR_USER_ABORT, "the operator did not confirm an old nodelist segment, or did not answer"},
    ExitCodeMeaning{ERROR_NO_MEMORY, "not enough memory"},
    // 128 + the signal's number, as a shell shows a program that it ended.
    ExitCodeMeaning{128 + SIGNAL_HANGUP, "stopped by SIGHUP while writing; the messages before it are whole"},
    ExitCodeMeaning{128 + SIGNAL_INTERRUPT, "stopped by SIGINT (Ctrl-C) while writing; likewise"},
    ExitCodeMeaning{128 + SIGNAL_TERMINATE, "stopped by SIGTERM while writing; likewise"},
};
// The table lists only the first of these two constants, and its meaning names both causes. Should
// either get another number, the second cause would have no row of its own, so the build stops
// here until the table and this check are changed together.
static_assert(EXIT_CONFIG_LINE_REJECTED == ERROR_NO_POINTS_FILE_MISSING,
              "exit code 23 has two causes and one line of the table");

// The compiler joins the adjacent literals with nothing between them, so each line must bring its
// own newline. The last one has to remain the "Exit codes:" heading, because the table rows are
// appended directly behind it. Numbers in the prose, such as exit code 20 for a refused word or
// the default zone 2, are plain text and do not follow the constants of the program.
constexpr std::string_view HELP_BEFORE_EXIT_CODES =
    "\n"
    "Usage:  tallyrun [option ...]   mail the selected nodes their points to verify\n"
    "        tallyrun --help         this help, as do help, -help, /help and -?\n"
    "        tallyrun '?'            the short usage, as does '/?' (quote ? for the\n"
    "                                shell); its e=zone,net,node is written\n"
    "                                e=zone:net/node,... (below)\n"
    "        tallyrun --version      the version\n"
    "The help words count in any letter case. --help and --version do their job\n"
    "anywhere among the arguments, and nothing else; the others only as the one\n"
    "argument: among others they are option words (help and /help are option h,\n"
    "-help is -h).\n"
    "\n"
    "--dry-run, anywhere among the arguments (not in TALLYRUN.CFG): the same run,\n"
    "with every check, question and report line, but no file is made or changed;\n"
    "after the summary it lists the points, or point segment files, that no\n"
    "message carried, and why.\n"
    "Long options are written with exactly two dashes, in any letter case. Any\n"
    "other word of -- and two letters (--dryrun), and every word that, its leading\n"
    "-, + and / set aside, is a long option other than --help or within two typos\n"
    "of one (-dry-run, dryrun, +remind, -version), or the first three or more\n"
    "letters of dry-run (-dry), is refused with exit code 20 before anything is\n"
    "read. A letter with its value after = or : stays an option word (r=Remind).\n"
    "\n"
    "After the mailing (these words too only on the command line, anywhere):\n"
    "  Each real run appends a line per message to TALLYRUN.RND, the record of\n"
    "  the rounds (a dry run does not).\n"
    "  --replies           which nodes of the last round have answered: a message\n"
    "                      in the netmail directory with a REPLY kludge to the\n"
    "                      MSGID sent, or from the node to the own address with a\n"
    "                      subject \"Re:...\" (marked \"(not linked)\"); writes nothing\n"
    "  --replies=all       the same over every round of the record\n"
    "  --remind            a run like any other that passes over (excludes) the\n"
    "                      nodes that answered the last round; give b= and -b= for\n"
    "                      the reminder's texts\n"
    "  --resume            after a run that stopped part-way (a signal, a write\n"
    "                      error): the same run, which mails only the nodes that\n"
    "                      the stopped run had not mailed; says so and mails\n"
    "                      nothing when the last run finished\n"
    "\n"
    "Settings, a later one overriding an earlier one: the built-in defaults, the\n"
    "mailer's configuration (IM or FD, below), TALLYRUN.CFG in the current\n"
    "directory (one option word a line, ';' starts a comment line), then the\n"
    "command line (one option word an argument).\n"
    "\n"
    "Modes:\n"
    "  Pointlist mode (p=pointlist or +p): the pointlist, by default the newest\n"
    "    POINTPL.nnn, is read into memory; every node with points gets a message\n"
    "    that lists them, every node of an included net without points gets the\n"
    "    no-points message.\n"
    "  Segment-file mode (the default, -p): every node of an included net gets a\n"
    "    message that quotes its own point segment file (the pattern of\n"
    "    e=-age,pattern), or the no-points message when it has none.\n"
    "  Both read the nodelist segment, by default the newest REGION28.nnn, and\n"
    "  write the messages as N.msg into the netmail directory, which also keeps\n"
    "  the last MSGID serial in the hidden file .tallyrun.seq. A list, point\n"
    "  segment file or TALLYRUN.CFG whose lines end in CR alone is refused.\n"
    "\n"
    "Option words: a run of the prefixes /, - and + (any order; / means nothing),\n"
    "one letter in either case, an optional = or :, and the value, which runs to\n"
    "the end of the word.\n"
    "  +0                  also query node 0 of an included net (pointlist mode),\n"
    "                      only with x, which lets the host lines through;\n"
    "                      0 and -0: do not (default)\n"
    "  a, -a               ask (default) / do not ask when the nodelist is old\n"
    "  b=file, -b=file     body file of the points message (TALLYRUN.MSG) / of\n"
    "                      the no-points message (TALLYRUN.MIS)\n"
    "  c, -c               Crash attribute on / off (default)\n"
    "  +d, d               mail nodes marked Down / pass them over (default)\n"
    "  e=zone:net/node,...\n"
    "                      exclude nodes; zone and net carry over to later ones\n"
    "  e=-age,pattern      nodes whose own point segment file (a run of ? for the\n"
    "                      node number) is younger than age days are not mailed\n"
    "                      (0: every file); segment-file mode quotes these files\n"
    "  f=name, +f=name, +f, -f\n"
    "                      the sysop's name (_ for a blank); with + the messages\n"
    "                      are sent from it instead of from \"Tallyrun\"\n"
    "  h, -h               Hold attribute on / off (default)\n"
    "  +h, -+h             mail nodes marked Hold / pass them over (default)\n"
    "  i=net,..., i=zone:net,..., i, -i=..., +i=...\n"
    "                      nets to query (default and bare i: the own net); -i\n"
    "                      only nodes without points, +i only nodes with a point\n"
    "                      segment file (segment-file mode); a later bare i, -i\n"
    "                      or +i makes the first net of an earlier i= the own\n"
    "                      net again: give +i=net,... or -i=net,... in one word\n"
    "  k, -k               Kill/Sent attribute on (default) / off\n"
    "  l[=file], -l[=file]\n"
    "                      log into file (TALLYRUN.LOG), appended / started afresh\n"
    "  m=dir               the netmail directory\n"
    "  n=nodelist          the nodelist segment: a file, a directory or a base name\n"
    "  p=pointlist, -p=pointlist, +p, -p\n"
    "                      the pointlist (a file, a directory or a base name) and\n"
    "                      pointlist mode; -p=... names it in segment-file mode;\n"
    "                      +p pointlist mode, -p segment-file mode\n"
    "  r=subject, -r=subject\n"
    "                      subject of the messages / of the no-points messages\n"
    "                      (_ for a blank; %Z, %N and %F: zone, net and node)\n"
    "  s=zone:net/node[.point]\n"
    "                      the own address, the sender of every message\n"
    "  x, -x               also mail / pass over (default) coordinators and hubs\n"
    "  z=zone              zone of the included nets and of the walk (default 2)\n"
    "\n"
    "Exit codes:\n";

// The leading newline makes the empty line after the table, since the last row has already ended
// its own line.
constexpr std::string_view HELP_AFTER_EXIT_CODES =
    "\n"
    "An input error ends the run before its first message; after a write error\n"
    "the messages written before it are named. A line after each error says what\n"
    "it is about; the log's last line names the exit code.\n"
    "\n"
    "Environment:\n"
    "  IM   the mailer's directory, whose IMSYS.CFG (or else FD.SYS) is read\n"
    "  FD   only when IM is not set: the mailer's directory, whose SETUP.FD (or\n"
    "       else FD.SYS) is read\n"
    "  The netmail directory, the own address and the sysop's name are taken\n"
    "  from that file; options m, s and f override them.\n"
    "\n"
    "See tallyrun(1) for the whole manual.\n";

}  // namespace

// Sorts by the spelling of a single word, usage before full help. "?" and "/?" give usage, "-?"
// and "/HELP" give full_help, and anything else gives none, which is also the answer for no
// argument or for several.
HelpRequest help_request(int argc, const char* const* argv) {
    // argc counts the program's name, so 2 means exactly one argument. The null test must come
    // before the string_view below is made, because making one from a null pointer is undefined.
    if (argc != 2 || argv[1] == nullptr) {
        return HelpRequest::none;
    }
    std::string_view word = argv[1];
    // The empty test protects word[0], as an argument can be an empty string. A leading "?" is
    // enough whatever follows it, so "?x" asks for the usage too, but "/?" has to be the whole
    // word: "/?x" falls through to none.
    if ((!word.empty() && word[0] == '?') || word == "/?") {
        return HelpRequest::usage;
    }
    // "-?" needs a test of its own because spells_help accepts nothing but the four letters behind
    // the prefix. Its neighbour "/?" has already returned the short usage, so the two prefixes
    // differ for "?" although they are equal for "help".
    if (word == "-?" || spells_help(word)) {
        return HelpRequest::full_help;
    }
    // "--help" and "--version" also end here as the one argument, so none does not mean that the
    // word is an ordinary option.
    return HelpRequest::none;
}

// Makes the whole page anew at each call and hands it to the caller by value; nothing is printed
// or kept here.
std::string help_text() {
    std::string text(HELP_BEFORE_EXIT_CODES);
    // The rows are printed in the order of the array, without sorting, so the place of a new row
    // in the table is its place on the page.
    for (const ExitCodeMeaning& row : EXIT_CODES) {
        // Code 0 becomes four blanks, "0", two blanks and the meaning; code 23 starts one column
        // earlier, so that the last digits stand under each other. The meaning goes in as an
        // argument and not as part of the format.
        text += format("  %3d  %s\n", row.code, row.meaning);
    }
    // The fixed parts are appended as they are and never pass through format, so a percent sign in
    // them, as in the %Z, %N and %F of option r, is written once and not doubled.
    text += HELP_AFTER_EXIT_CODES;
    return text;
}

}  // namespace tallyrun
