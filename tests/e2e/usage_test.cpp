// The program's start: banner, usage and help, and the settings it cannot
// do without. Asking for help or the usage in a directory that holds a
// runnable net writes nothing there; the same words among others are
// option words.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/made_up_net.h"
#include "support/mailer_file.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::BinaryResult;
using test::BinaryRun;
using test::MadeUpNet;
using test::run_tallyrun_binary;

using test::BANNER;
// The short usage, compared byte for byte with what follows the banner, so a change of its wording
// or line breaks in the program has to be made here too. The adjacent literals are joined without
// anything between them: the two line feeds at the start come from the empty first line and the
// head of the second literal.
const std::string USAGE =
    "\n"
    "\nTALLYRUN [+0] [-a] [[-]b=message] [+d] [e=zone,net,node[[,zone,net],node]....]"
    "\n         [e=-age,matchlistspec] [[+]f=sendersname] [[+|-]h] [[-]i=[net[,net..]]"
    "\n         [[-]l[=logfile]] [m=maildir] [n=nodelist] [p=pointlist] [[-]r=subject]"
    "\n         [s=senders#] [[-]x] [z=zone] [?]"
    "\n";

// The long help, also compared as a whole. It starts with one line feed, which gives the empty
// line below the banner, and each literal has to carry its own line end, since the compiler joins
// them as they stand. The option rules and exit codes it promises are those the tests below
// exercise, such as 20 for a refused word and 11 for a missing own address.
const std::string HELP =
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
    "Exit codes:\n"
    "    0  normal end; or this help, the usage or the version was shown\n"
    "    1  normal end; points beyond the point table were not read\n"
    "    5  normal end; pointlist lines were skipped (\"Error in number.\")\n"
    "   28  normal end; the log could not be written to its end (disk full)\n"
    "    4  the log file cannot be opened\n"
    "   10  a message file cannot be written, or the netmail directory listed\n"
    "   11  no own address (option s or the mailer's configuration)\n"
    "   12  the nodelist segment cannot be opened for the pass over it\n"
    "   14  nodelist segment or point segment file unreadable, a bad line, no node\n"
    "   15  the pointlist cannot be opened or read to its end\n"
    "   16  no pointlist found\n"
    "   17  no nodelist segment found\n"
    "   18  option +f without a sysop's name\n"
    "   19  no netmail directory (option m or the mailer's configuration)\n"
    "   20  unknown option or illegal character on the command line\n"
    "   21  the body file of the points message is missing or unreadable\n"
    "   23  TALLYRUN.CFG: unknown option, or unreadable; or no no-points body file\n"
    "   25  a net of another zone than the own one in option i\n"
    "   26  segment-file mode without ? in the pattern of e=-age,pattern\n"
    "   27  a number of the own address (option s) beyond 65535\n"
    "   29  the mailer's configuration file is there but cannot be read\n"
    "   30  pointlist not understood: a lost Boss block, no point read, a nodelist\n"
    "   31  --replies, --remind, --resume: TALLYRUN.RND missing, empty, unreadable\n"
    "   98  the operator did not confirm an old nodelist segment, or did not answer\n"
    "   99  not enough memory\n"
    "  129  stopped by SIGHUP while writing; the messages before it are whole\n"
    "  130  stopped by SIGINT (Ctrl-C) while writing; likewise\n"
    "  143  stopped by SIGTERM while writing; likewise\n"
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

// The Hold bit in the attribute word of a stored message. It is ORed into the expected message, so
// the other attribute bits stay under comparison as well.
constexpr std::uint16_t HOLD = 0x0200;

// Every file and directory below the directory, with the size of each
// file: a file written, grown or left behind changes it.
std::map<std::string, std::uintmax_t> tree(const std::string& directory) {
    // A map keeps its entries sorted by name, so two snapshots compare equal with == even though
    // the directory iterator promises no order.
    std::map<std::string, std::uintmax_t> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        // Names are taken relative to the directory, which keeps the keys short in a failure's
        // printout and lets files of the same name in different subdirectories stay apart.
        std::string name = std::filesystem::relative(entry.path(), directory).string();
        // Directories count as 0, because a file size is well defined for regular files alone. An
        // empty directory that appears still shows, through its name as a new key.
        entries[name] = entry.is_regular_file() ? entry.file_size() : 0;
    }
    return entries;
}

// A directory with the made-up net 2:2801 in pointlist mode and a log: a
// run with nothing to stop it writes three messages and TALLYRUN.LOG.
class RunnableNet {
public:
    // Both members are initialised before this body runs, although they are declared at the end of
    // the class, so the net can be written into the directory here. The extra lines have to bring
    // their own line ends, as in "h\r\n".
    explicit RunnableNet(const std::string& extra_config_lines = "") {
        test::write_made_up_net(work.path(), net);
        // This has to come after write_made_up_net(), which leaves the TALLYRUN.CFG that is read
        // back and extended here. Writing a fresh file instead would lose the settings that make
        // the net runnable.
        std::string config = test::read_file(work.file("TALLYRUN.CFG"));
        // The bare l turns on the log under its default name, TALLYRUN.LOG, so a run that mails
        // leaves a second trace besides the messages. The extra lines go last because a later
        // setting overrides an earlier one.
        test::write_file(work.file("TALLYRUN.CFG"), config + "l\r\n" + extra_config_lines);
    }

    // The run starts in the net's own directory, since the program looks for TALLYRUN.CFG in the
    // current one. Both parameters are taken by value and moved on, so a caller can pass braced
    // lists directly.
    BinaryResult run(std::vector<std::string> arguments, std::map<std::string, std::string> environment = {}) {
        return run_tallyrun_binary(BinaryRun{work.path(), std::move(arguments), std::move(environment), ""});
    }

    // The three messages are there, each byte for byte, with or without
    // the Hold attribute.
    void expect_messages(bool hold) const {
        // The whole list is compared, so a message too many fails as well as one too few. It also
        // means that this check fits one mailing of the net: a second run into the same directory
        // would number its messages on from 5.
        EXPECT_EQ(test::message_names(work.file("netmail")), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
        for (int node = 1; node <= net.nodes; ++node) {
            // Numbering starts at 2, so the message to node N is N + 1: node 1 has 2.msg and node
            // 3 has 4.msg.
            std::string name = std::to_string(node + 1) + ".msg";
            std::uint32_t serial = 0;
            // Date and serial differ from run to run, so they are masked before the comparison.
            // The serial that comes back is not needed here.
            std::optional<std::string> masked =
                test::mask_date_and_serial(test::read_file(work.file("netmail/" + name)), serial);
            // A failed ASSERT leaves this function alone, not the test that called it: the
            // remaining nodes go unchecked and the caller carries on with its next statement.
            ASSERT_TRUE(masked.has_value()) << name;
            // The expected bytes are taken apart so that one field can be changed, then put
            // together again below. This path is used without Hold too, so parsing and writing
            // back has to reproduce the message exactly for the comparison to hold.
            std::optional<test::StoredMessageFile> expected =
                test::parse_stored_message(test::expected_message(net, node));
            ASSERT_TRUE(expected.has_value());
            if (hold) {
                // For a case with Hold, bit 0x0200 is set in the expected message of every node,
                // with and without points.
                expected->attribute |= HOLD;
            }
            EXPECT_EQ(*masked, test::stored_message_bytes(*expected)) << name;
        }
    }

    // Public, because the tests take snapshots of this directory and read single files out of it.
    test::TempDir work;
    // Three nodes, of which node 2 has one point. Nodes 1 and 3 therefore get the no-points
    // message and node 2 the one with the points, so one run covers both kinds. Other numbers here
    // would need a new list of names in expect_messages().
    MadeUpNet net{3, {{2, 1}}};
};

// Twelve spellings run one after the other in the same directory. They can share it because each
// has to leave it as it was, and that is checked after every run so that a failure names the word
// at fault.
TEST(Usage, HelpWordsShowTheHelpAndWriteNothing) {
    RunnableNet net;
    // Taken after the configuration is complete and before the first run. Built any later, the
    // snapshot would already contain whatever a run had written.
    const auto before = tree(net.work.path());
    for (const char* word :
         {"help", "HELP", "Help", "-help", "-HELP", "-hElP", "/help", "/Help", "--help", "--HELP", "--HeLp", "-?"}) {
        BinaryResult result = net.run({word});
        EXPECT_EQ(result.exit_code, 0) << word;
        EXPECT_EQ(result.output, BANNER + HELP) << word;
        EXPECT_EQ(tree(net.work.path()), before) << word << " wrote into the working directory";
    }

    // The same directory mails the net when nobody asks for help.
    BinaryResult result = net.run({});
    // The counterpart to the loop: a directory that could not be mailed at all would also stay
    // unchanged above. Mailing it now shows that the help words were what kept the runs from
    // writing.
    EXPECT_EQ(result.exit_code, 0) << result.output;
    net.expect_messages(false);
    EXPECT_TRUE(std::filesystem::exists(net.work.file("TALLYRUN.LOG")));
}

// As the one argument, a word that begins with ? gives the usage whatever follows it, and so does
// /?. The form -? is not in this list because it shows the long help.
TEST(Usage, QuestionFormsShowTheUsageAndWriteNothing) {
    RunnableNet net;
    const auto before = tree(net.work.path());
    for (const char* word : {"?", "?x", "?anything", "??", "/?"}) {
        BinaryResult result = net.run({word});
        EXPECT_EQ(result.exit_code, 0) << word;
        EXPECT_EQ(result.output, BANNER + USAGE) << word;
        EXPECT_EQ(tree(net.work.path()), before) << word << " wrote into the working directory";
    }
}

TEST(Usage, TheHelpFollowsTheMailerImport) {
    // The mailer's configuration is read before the help is looked for, so
    // its console line stands between the banner and the help.
    RunnableNet net;
    // The mailer's file lives in a directory of its own, so the program can find it through the
    // environment alone and the snapshot of the net does not include it.
    test::TempDir mailer;
    test::write_file(mailer.file("SETUP.FD"), test::MailerFile{}.bytes());
    const auto before = tree(net.work.path());
    // The text is a reference to one of the constants above, which live as long as the program, so
    // the long help is not copied into the table.
    struct Case {
        const char* word;
        const std::string& text;
    } cases[] = {{"--help", HELP}, {"?", USAGE}};
    for (const Case& c : cases) {
        // FD counts only while IM is not set, and it makes the program look for SETUP.FD, the name
        // the file was given above.
        BinaryResult result = net.run({c.word}, {{"FD", mailer.path()}});
        EXPECT_EQ(result.exit_code, 0) << c.word;
        // The import line comes between the banner and the text. As both texts begin with a line
        // feed of their own, an empty line follows "found and read." in the output.
        EXPECT_EQ(result.output, BANNER + "\n" + mailer.file("SETUP.FD") + " found and read.\n" + c.text) << c.word;
    }
    // One comparison after the loop covers both runs: reading the mailer's configuration must not
    // make the program write anything either.
    EXPECT_EQ(tree(net.work.path()), before);
}

// Outside the cases where they ask for help, these words are read as prefixes, the letter h and an
// ignored rest. With "h" in the file, Hold is on; {"-a", "-help"} then acts as -h and turns it
// off, while {"help", "-a"} with no such line turns it on.
TEST(Usage, WordsThatLookLikeHelpAreOptionHWhereTheyAskForNoHelp) {
    struct Case {
        std::vector<std::string> arguments;
        std::string config;  // extra lines of TALLYRUN.CFG
        bool hold;           // the messages carry the Hold attribute
    } cases[] = {
        {{"-h"}, "h\r\n", false},  // -h alone turns the Hold of the configuration off
        {{"-H"}, "h\r\n", false},    {{"help", "-a"}, "", true},        {{"-a", "HELP"}, "", true},
        {{"/help", "-a"}, "", true}, {{"-a", "-help"}, "h\r\n", false},
    };
    for (const Case& c : cases) {
        // The trace reads the first argument unconditionally, so a case needs at least one; a
        // second one is optional.
        SCOPED_TRACE(c.arguments.front() + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
        // Each case needs a new directory because each run mails: in a shared one the names would
        // go on from 5.msg and the list in expect_messages() would not match.
        RunnableNet net(c.config);
        BinaryResult result = net.run(c.arguments);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        // Exit code 0 alone proves little here, since showing the help ends with 0 too. The
        // closing "Ready..." tells a completed mailing from a help text.
        EXPECT_TRUE(result.output.ends_with("Ready...\n\n")) << result.output;
        net.expect_messages(c.hold);
    }
}

// The same forms that show a text when they stand alone are errors beside another word. The mere
// presence of -a turns exit code 0 into 20.
TEST(Usage, AQuestionMarkAmongOtherWordsIsRejected) {
    for (const char* word : {"?", "-?", "/?"}) {
        RunnableNet net;
        const auto before = tree(net.work.path());
        BinaryResult result = net.run({word, "-a"});
        EXPECT_EQ(result.exit_code, 20) << word;
        // The message names the bare '?' for all three words, without the prefix - or /. "Reading
        // config file." comes first, so this error is found later than a misspelt long option,
        // whose output lacks that line.
        EXPECT_EQ(result.output,
                  BANNER + "\nReading config file.\n\nUnknown option or illegal character '?'\nsee tallyrun --help\n")
            << word;
        EXPECT_EQ(tree(net.work.path()), before) << word;
    }
}

TEST(Usage, MisspeltLongOptionsAreRefusedBeforeAnythingIsRead) {
    // A typo of a long option must not mail the net as option words
    // ("-remind" is option r with the subject "emind", "-dryrun" option d):
    // each is refused with exit code 20, wherever it stands, before the
    // configuration file is read, and nothing is written.
    struct Case {
        // The misspelt word stands first in some cases and after another word in others, as the
        // refusal must not depend on its place.
        std::vector<std::string> arguments;
        // The lines between the banner's empty line and the pointer to --help. A word near a long
        // option gets a suggestion; "--preview" is close to none of them, so its refusal is a
        // single line.
        std::string refusal;
    } cases[] = {
        {{"--dryrun"}, "Unknown option --dryrun\ndid you mean --dry-run?\n"},
        {{"-a", "--DRY_RUN"}, "Unknown option --DRY_RUN\ndid you mean --dry-run?\n"},
        {{"--dyr-run", "-a"}, "Unknown option --dyr-run\ndid you mean --dry-run?\n"},
        {{"--verison"}, "Unknown option --verison\ndid you mean --version?\n"},
        {{"--hepl", "-a"}, "Unknown option --hepl\ndid you mean --help?\n"},
        {{"--preview", "-a"}, "Unknown option --preview\n"},
        {{"--dry-run", "--dry-rn"}, "Unknown option --dry-rn\ndid you mean --dry-run?\n"},
        {{"-dryrun"}, "Unknown option -dryrun\ndid you mean --dry-run?\n"},
        {{"-dry-run"}, "Unknown option -dry-run\ndid you mean --dry-run?\n"},
        {{"---dry-run"}, "Unknown option ---dry-run\ndid you mean --dry-run?\n"},
        {{"+--dry-run"}, "Unknown option +--dry-run\ndid you mean --dry-run?\n"},
        {{"+dry-run"}, "Unknown option +dry-run\ndid you mean --dry-run?\n"},
        {{"-a", "dry-run"}, "Unknown option dry-run\ndid you mean --dry-run?\n"},
        {{"dryrun", "-a"}, "Unknown option dryrun\ndid you mean --dry-run?\n"},
        {{"-replies"}, "Unknown option -replies\ndid you mean --replies?\n"},
        {{"replies"}, "Unknown option replies\ndid you mean --replies?\n"},
        {{"-remind", "-a"}, "Unknown option -remind\ndid you mean --remind?\n"},
        {{"remind"}, "Unknown option remind\ndid you mean --remind?\n"},
        {{"-Resume"}, "Unknown option -Resume\ndid you mean --resume?\n"},
        {{"-version"}, "Unknown option -version\ndid you mean --version?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        RunnableNet net;
        const auto before = tree(net.work.path());
        BinaryResult result = net.run(c.arguments);
        EXPECT_EQ(result.exit_code, 20);
        // A valid --dry-run still reports at the end when another word is refused: {"--dry-run",
        // "--dry-rn"} ends with this extra line. The condition looks at the first argument in
        // exactly this spelling, so a new case with --dry-run further back or in capitals would
        // have to extend it.
        const std::string dry_tail = c.arguments.front() == "--dry-run" ? "Dry run: nothing written.\n" : "";
        // Comparing the whole output also proves the order: had the configuration been read first,
        // "Reading config file." would stand after the banner.
        EXPECT_EQ(result.output, BANNER + "\n" + c.refusal + "see tallyrun --help\n" + dry_tail);
        EXPECT_EQ(tree(net.work.path()), before);
    }
}

TEST(Usage, OptionWordsBesideTheLongOptionsKeepTheirMeaning) {
    // The rule that refuses a misspelt long option leaves the words of the
    // option language alone: each of these mails the net as before.
    // One letter after the dashes is still an option word, as in
    // TALLYRUN.CFG: "--h" is -h and turns the Hold set there off again.
    RunnableNet net("h\r\n");
    // Every word has a single letter behind its dashes, too short to be taken for a long option.
    // The file's h sets Hold and "--h" clears it, which is why the messages are expected without
    // it.
    BinaryResult result = net.run({"--d", "--h", "-d", "-a"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    net.expect_messages(false);

    // Subjects that spell a long option, given after a separator or with
    // more than two typos between; x and +d as before.
    struct Case {
        // "-rReminder" shows the limit of two typos: it has nine letters without its dash and
        // "remind" has six, so at least three edits lie between them and it stays option r.
        // "-r=remind" is accepted for another reason, its separator.
        std::vector<std::string> arguments;
        // Node 1 has no points, so its subject is the one set by -r and not by r. That is why
        // {"r=Replies", "-r=x"} expects "x".
        std::string subject;  // of the message to node 1
    } cases[] = {
        {{"-r=Reminder"}, "Reminder"},   {{"-rReminder", "-a"}, "Reminder"}, {{"-r=remind"}, "remind"},
        {{"-r:dryrun", "+d"}, "dryrun"}, {{"r=Replies", "-r=x"}, "x"},       {{"x", "-r=version"}, "version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // A new net for each case keeps 2.msg the message of this very run; in a used directory it
        // would be that of an earlier case.
        RunnableNet other;
        result = other.run(c.arguments);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        EXPECT_TRUE(result.output.ends_with("Ready...\n\n")) << result.output;
        std::optional<test::StoredMessageFile> message =
            test::parse_stored_message(test::read_file(other.work.file("netmail/2.msg")));
        // In the test body itself a failed ASSERT ends the test, so the cases after it do not run.
        // It has to stand before the subject is read through the optional.
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->subject, c.subject);
    }
}

// When both words are given, the first one decides: {"x", "--Help", "--version"} shows the help
// and {"-a", "--Version", "--help"} the version.
TEST(Usage, HelpAndVersionDoTheirJobAnywhereAndNothingElse) {
    RunnableNet net;
    const auto before = tree(net.work.path());
    // The inner type is spelled out because a braced list of lists has no type of its own to loop
    // over. The argument m=elsewhere in the second list would name another netmail directory, but
    // the help leaves it without effect.
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"-a", "--help"}, {"--HELP", "-a", "m=elsewhere"}, {"x", "--Help", "--version"}}) {
        BinaryResult result = net.run(arguments);
        EXPECT_EQ(result.exit_code, 0) << testing::PrintToString(arguments);
        EXPECT_EQ(result.output, BANNER + HELP) << testing::PrintToString(arguments);
    }
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"--VERSION"}, {"--version", "-a"}, {"-a", "--Version", "--help"}, {"--dry-run", "--version"}}) {
        BinaryResult result = net.run(arguments);
        EXPECT_EQ(result.exit_code, 0) << testing::PrintToString(arguments);
        // The version is one line without the banner. After {"--dry-run", "--version"} the closing
        // line of a dry run is absent as well, as no run took place.
        EXPECT_EQ(result.output, "Tallyrun 1.0c 2000-05-02\n") << testing::PrintToString(arguments);
    }
    // A single snapshot comparison at the end covers the seven runs of both loops; a failure here
    // does not tell which of them wrote.
    EXPECT_EQ(tree(net.work.path()), before);
}

TEST(Usage, LongWordsInTheConfigFileKeepTheOptionLanguage) {
    // A stored TALLYRUN.CFG may rely on it: "--hold" there is option -h,
    // which turns the Hold of the line before off.
    RunnableNet net("h\r\n--hold\r\n");
    // No arguments are given, so that Hold depends on the file alone. Its two lines are applied in
    // order, on and then off; the other way round the messages would carry Hold. On the command
    // line, "--hold" would be refused as an unknown long option.
    BinaryResult result = net.run({});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    net.expect_messages(false);
}

TEST(Usage, VersionPrintsTheVersion) {
    auto result = run_tallyrun_binary(BinaryRun{"", {"--version"}, {}, ""});
    EXPECT_EQ(result.exit_code, 0);
    // The version is shown without any net, configuration or address being set up, so it cannot
    // depend on the settings that the other runs need.
    EXPECT_EQ(result.output, "Tallyrun 1.0c 2000-05-02\n");
}

TEST(Usage, NoSettingsAtAllEndsWithErrorEleven) {
    // The directory stays empty: no TALLYRUN.CFG, no lists and no netmail directory.
    test::TempDir dir;
    auto result = run_tallyrun_binary(BinaryRun{dir.path(), {}, {}, ""});
    // Several settings are missing at once, and 11, the missing own address, is the one reported.
    // The check for it therefore comes before those for the netmail directory (19) and the lists
    // (16 and 17).
    EXPECT_EQ(result.exit_code, 11);
    // The expected text lists each place the address could have come from and relies on neither IM
    // nor FD being set for the run. The configuration file's reading line does not appear, as
    // there is no such file.
    EXPECT_EQ(result.output,
              BANNER +
                  "FD.SYS not found and no sender's address specified.\nNo TALLYRUN.CFG is in the current "
                  "directory (run Tallyrun in the directory of its TALLYRUN.CFG), the command line gives none, "
                  "and neither IM nor FD names a mailer's configuration: give it with s=zone:net/node.\n"
                  "Processing aborted.\n");
}

}  // namespace
}  // namespace tallyrun
