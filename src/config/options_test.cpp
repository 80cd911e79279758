/*
 * Tests how option words change the settings and which character comes back when a word is
 * refused. Most tests are tables: a row gives one or more words, a field of Settings and the value
 * expected there afterwards. Each such row runs on its own OptionSetup, so its words act on the
 * defaults and on one another but not on other rows. Words go one at a time through apply_option,
 * while the last test sends whole argument arrays through apply_arguments.
 */
#include "config/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/option_setup.h"

namespace tallyrun {
namespace {

// Googletest builds a new fixture for each test, so options starts from the defaults every time.
// Within one test its changes add up.
class OptionsTest : public testing::Test {
protected:
    // Applies the words in order; the result of the last one.
    char apply_all(const std::vector<std::string>& words) {
        char result = 0;
        for (const std::string& word : words) {
            // Unlike apply_arguments, this does not stop at a refused word: a later word
            // overwrites the result, so an earlier refusal is lost. An empty list gives 0.
            result = apply_option(options.target(), word);
        }
        return result;
    }

    // Must stand before options, which is initialised from it: members are built in the order of
    // their declaration.
    test::FakePlatform fake;
    test::OptionSetup options{fake};
};

// The word with the NUL is built with an explicit length of 2. From a plain literal the string
// would end at the NUL and only repeat the empty word.
TEST_F(OptionsTest, IgnoredWords) {
    // Each of these would change crash if it were read as option C.
    const std::vector<std::string> words = {"", ";c", "\rc", "\nc", "/", "-", "+", "/-+/--", std::string("\0c", 2)};
    for (const std::string& word : words) {
        EXPECT_EQ(apply_option(options.target(), word), 0) << word;
        EXPECT_FALSE(options.settings.crash) << word;
    }
}

// Prefix characters are passed over before the letter is judged: "+/-g=1" drops three of them and
// yields 'G', and its value plays no part. A blank is not a prefix, so " c" is refused at the
// blank and the c is never reached. A byte outside ASCII comes back unchanged.
TEST_F(OptionsTest, RejectedLettersComeBackUpperCased) {
    struct Case {
        const char* word;
        char result;
    } cases[] = {
        {"g", 'G'},         {"j", 'J'},  {"o", 'O'},  {"q", 'Q'},       {"t", 'T'},      {"u", 'U'},  {"v", 'V'},
        {"w", 'W'},         {"y", 'Y'},  {"1", '1'},  {"9", '9'},       {"?", '?'},      {"/?", '?'}, {" c", ' '},
        {" ;comment", ' '}, {"-~", '~'}, {"=c", '='}, {"\xe9", '\xe9'}, {"+/-g=1", 'G'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(apply_option(options.target(), c.word), c.result) << c.word;
    }
    EXPECT_FALSE(options.settings.crash);
}

// The sign can select a different field as well as a value: "h" sets hold, "+h" sets include_hold
// and leaves hold alone, and "-+h" clears include_hold again. For x the sense is reversed, the
// bare letter switching skip_coordinators off.
TEST_F(OptionsTest, Flags) {
    struct Case {
        std::vector<std::string> words;
        // A pointer to member lets one loop check a different flag in each row.
        bool Settings::*field;
        bool expected;
    } cases[] = {
        {{"-a-k"}, &Settings::ask_on_old_nodelist, false},
        {{"-a-k"}, &Settings::kill_sent, true},  // one word, one option
        {{"-a", "ab"}, &Settings::ask_on_old_nodelist, true},
        {{"c"}, &Settings::crash, true},
        {{"C", "-c"}, &Settings::crash, false},
        {{"+d"}, &Settings::include_down, true},
        {{"+d", "d"}, &Settings::include_down, false},
        {{"+-d"}, &Settings::include_down, false},
        {{"h"}, &Settings::hold, true},
        {{"h", "-h"}, &Settings::hold, false},
        {{"+h"}, &Settings::hold, false},
        {{"+h"}, &Settings::include_hold, true},
        {{"+h", "-+h"}, &Settings::include_hold, false},
        {{"-k"}, &Settings::kill_sent, false},
        {{"-k", "k"}, &Settings::kill_sent, true},
        {{"x"}, &Settings::skip_coordinators, false},
        {{"x", "-x"}, &Settings::skip_coordinators, true},
        {{"+0"}, &Settings::query_node_zero, true},
        {{"+0", "0"}, &Settings::query_node_zero, false},
        {{"+0", "-0"}, &Settings::query_node_zero, false},
        {{"+-0"}, &Settings::query_node_zero, false},
        {{"+f"}, &Settings::use_sysop_name, true},
        {{"+f", "f=Name"}, &Settings::use_sysop_name, false},
        {{"+f", "-+f"}, &Settings::use_sysop_name, false},
        {{"p"}, &Settings::pointlist_mode, false},
        {{"+p"}, &Settings::pointlist_mode, true},
        {{"+p", "p"}, &Settings::pointlist_mode, true},
        {{"p=POINTS"}, &Settings::pointlist_mode, true},
        {{"+p", "-p=POINTS"}, &Settings::pointlist_mode, false},
        {{"+p", "-p"}, &Settings::pointlist_mode, false},
        {{"-i"}, &Settings::only_no_points, true},
        {{"-i", "i"}, &Settings::only_no_points, false},
        {{"+i=512"}, &Settings::only_points, true},
        {{"+i", "-i"}, &Settings::only_points, false},
    };
    for (const Case& c : cases) {
        // Shared settings would let rows disturb each other: the row "c" leaves crash on, for
        // example.
        test::OptionSetup fresh{fake};
        for (const std::string& word : c.words) {
            // The assertion ends the whole test at a refused word, so the rows after it do not
            // run.
            ASSERT_EQ(apply_option(fresh.target(), word), 0) << word;
        }
        EXPECT_EQ(fresh.settings.*c.field, c.expected) << testing::PrintToString(c.words);
    }
}

// The value may follow '=', ':' or the letter directly. A bare letter mostly keeps the value set
// before, as "m" keeps "/a/", but a bare "l" goes back to TALLYRUN.LOG. With b and r a minus sign
// fills the separate no-points field, whereas "-p=" still sets pointlist_name.
TEST_F(OptionsTest, TextValues) {
    struct Case {
        std::vector<std::string> words;
        std::string Settings::*field;
        std::string expected;
    } cases[] = {
        {{"b=X.MSG"}, &Settings::points_body_file, "X.MSG"},
        {{"bX.MSG"}, &Settings::points_body_file, "X.MSG"},
        {{"+b=Y.MSG"}, &Settings::points_body_file, "Y.MSG"},
        {{"b"}, &Settings::points_body_file, "TALLYRUN.MSG"},
        {{"b==x y"}, &Settings::points_body_file, "=x y"},  // only one '=' is passed over
        {{"-b=X.MIS"}, &Settings::no_points_body_file, "X.MIS"},
        {{"-B:X.MIS"}, &Settings::no_points_body_file, "X.MIS"},
        {{"-b=X.MIS"}, &Settings::points_body_file, "TALLYRUN.MSG"},
        {{"f=Net_Coordinator"}, &Settings::sysop_name, "Net Coordinator"},
        {{"f=A_B", "+f"}, &Settings::sysop_name, "A B"},
        {{"r=Points_for_%_list"}, &Settings::subject, "Points for %_list"},
        {{"-r=No__points"}, &Settings::no_points_subject, "No  points"},
        {{"-r=No_points"}, &Settings::subject, ""},
        {{"m=/mail"}, &Settings::netmail_dir, "/mail/"},
        {{"m=/mail/"}, &Settings::netmail_dir, "/mail/"},
        {{"M:/net mail"}, &Settings::netmail_dir, "/net mail/"},
        {{"m"}, &Settings::netmail_dir, ""},  // never the root directory
        {{"m=/a", "m"}, &Settings::netmail_dir, "/a/"},
        {{"l"}, &Settings::log_file, "TALLYRUN.LOG"},
        {{"l=OTHER.LOG", "l"}, &Settings::log_file, "TALLYRUN.LOG"},
        {{"l ; comment"}, &Settings::log_file, " ; comment"},  // no trailing comments
        {{"n=REGION28"}, &Settings::nodelist_name, "REGION28"},
        {{"P=/lists/POINTPL"}, &Settings::pointlist_name, "/lists/POINTPL"},
        {{"-p=/lists/POINTPL"}, &Settings::pointlist_name, "/lists/POINTPL"},
        {{"s=2:512/1", "S"}, &Settings::own_address_text, "2:512/1"},
    };
    for (const Case& c : cases) {
        test::OptionSetup fresh{fake};
        for (const std::string& word : c.words) {
            ASSERT_EQ(apply_option(fresh.target(), word), 0) << word;
        }
        EXPECT_EQ(fresh.settings.*c.field, c.expected) << testing::PrintToString(c.words);
    }
}

// The steps share one setup, so append has to replace the truncate left by "-l", not just the
// initial off state.
TEST_F(OptionsTest, LogModeOnlyGrowsFromOff) {
    EXPECT_EQ(options.settings.log_mode, std::nullopt);
    apply_all({"-l"});
    EXPECT_EQ(options.settings.log_mode, LogOpenMode::truncate);
    apply_all({"l=X.LOG"});
    EXPECT_EQ(options.settings.log_mode, LogOpenMode::append);
    EXPECT_EQ(options.settings.log_file, "X.LOG");
}

TEST_F(OptionsTest, ZoneOption) {
    struct Case {
        std::vector<std::string> words;
        char result;
        int walk_zone;
    } cases[] = {
        {{"z=3"}, 0, 3},
        {{"z=3", "z"}, 0, 3},
        {{"z=abc"}, 0, 2},  // not a number: unchanged
        {{"z= 7x"}, 0, 7},  // blanks in front, the rest ignored
        {{"z=\t7"}, 0, 7},
        {{"z=0"}, 0, 0},
        {{"z=65535"}, 0, 65535},
        {{"z=65536"}, '6', 2},  // would wrap into zone 0
        // A sign is no digit: the value does not begin with a number.
        {{"z=-3"}, 0, 2},
        {{"z=3", "z=-3"}, 0, 3},
        {{"z=-0"}, 0, 2},
        {{"z=+4"}, 0, 2},
        {{"z= -3"}, 0, 2},
        {{"z=-70000"}, 0, 2},
    };
    for (const Case& c : cases) {
        test::OptionSetup fresh{fake};
        char result = 0;
        for (const std::string& word : c.words) {
            // Only the last word's result is kept. A refusal of the first "z=3" would still show,
            // because the zone would then be 2 and not 3.
            result = apply_option(fresh.target(), word);
        }
        EXPECT_EQ(result, c.result) << testing::PrintToString(c.words);
        EXPECT_EQ(fresh.settings.walk_zone, c.walk_zone) << testing::PrintToString(c.words);
        EXPECT_EQ(fresh.settings.query_zone, c.walk_zone) << testing::PrintToString(c.words);
    }
    test::OptionSetup other{fake};
    // In the rows above both zones always agree. Setting walk_zone alone makes them differ, which
    // shows that a bare "z" copies it to query_zone.
    other.settings.walk_zone = 5;
    apply_option(other.target(), "z");
    EXPECT_EQ(other.settings.query_zone, 5);
}

// Names of files and directories are never cut (a cut name names another
// file); the first character that does not fit is the offending one. Free
// texts are cut to their field.
TEST_F(OptionsTest, ValuesLongerThanTheirField) {
    // The Q marks the eightieth character, the first beyond a field of 79, so a result of 'Q' also
    // proves the position.
    const std::string name79(79, 'n');
    const std::string name80 = name79 + "Q";
    // A directory has room for 82 characters and the closing '/'. In dir82 + "/Q" the '/' is not
    // the last character, so it is itself the first that does not fit.
    const std::string dir82(82, 'd');
    struct Case {
        std::string word;
        char result;
        std::string Settings::*field;
        std::string expected;
    } cases[] = {
        {"b=" + name79, 0, &Settings::points_body_file, name79},
        {"b=" + name80, 'Q', &Settings::points_body_file, "TALLYRUN.MSG"},
        {"-b=" + name80 + "xyz", 'Q', &Settings::no_points_body_file, "TALLYRUN.MIS"},
        {"l=" + name80, 'Q', &Settings::log_file, ""},
        {"n=" + name80, 'Q', &Settings::nodelist_name, ""},
        {"p=" + name80, 'Q', &Settings::pointlist_name, ""},
        {"m=" + dir82, 0, &Settings::netmail_dir, dir82 + "/"},
        {"m=" + dir82 + "/", 0, &Settings::netmail_dir, dir82 + "/"},
        {"m=" + dir82 + "Q", 'Q', &Settings::netmail_dir, ""},  // no room for the '/'
        {"m=" + dir82 + "/Q", '/', &Settings::netmail_dir, ""},
        {"f=" + name80, 0, &Settings::sysop_name, name79},
        {"r=" + name80, 0, &Settings::subject, name79},
        {"s=" + name80, 0, &Settings::own_address_text, name79},
    };
    for (const Case& c : cases) {
        test::OptionSetup fresh{fake};
        EXPECT_EQ(apply_option(fresh.target(), c.word), c.result) << c.word;
        // For "l=" the expected empty name shows that a refused value does not even bring in the
        // default log name.
        EXPECT_EQ(fresh.settings.*c.field, c.expected) << c.word;
    }
    test::OptionSetup fresh{fake};
    // An accepted "-l" sets truncate, so an empty log_mode proves that the mode is not touched
    // when the name is refused.
    EXPECT_EQ(apply_option(fresh.target(), "-l=" + name80), 'Q');
    EXPECT_EQ(fresh.settings.log_mode, std::nullopt);  // a rejected word changes nothing
}

// The program name is skipped: read as an option, "tallyrun" would be refused with 'T'. Words
// before the '?' stay applied, while "-c" and "-k" behind it are not reached.
TEST_F(OptionsTest, ArgumentsStopAtTheFirstRejectedWord) {
    const char* argv[] = {"tallyrun", "c", "?", "-c", "-k"};
    EXPECT_EQ(apply_arguments(options.target(), 5, argv), '?');
    EXPECT_TRUE(options.settings.crash);
    EXPECT_TRUE(options.settings.kill_sent);

    const char* good[] = {"tallyrun", "-k", "z=3"};
    EXPECT_EQ(apply_arguments(options.target(), 3, good), 0);
    EXPECT_FALSE(options.settings.kill_sent);
    EXPECT_EQ(options.settings.walk_zone, 3);
    // With a count of 1 there is only the program name, and the result is 0.
    EXPECT_EQ(apply_arguments(options.target(), 1, good), 0);
}

}  // namespace
}  // namespace tallyrun
