// Options E (exclude form) and I: what they put into the address lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "config/options.h"
#include "support/fakes.h"
#include "support/fatal_code.h"
#include "support/option_setup.h"

namespace tallyrun {
namespace {

std::string numbers_from(int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n) {
        if (n != first) {
            text += ',';
        }
        text += std::to_string(n);
    }
    return text;
}

class OptionListsTest : public testing::Test {
protected:
    test::FakePlatform fake;
};

TEST_F(OptionListsTest, ExcludeForm) {
    struct Case {
        std::vector<std::string> words;
        char result;  // of the last word
        std::vector<NodeAddress> entries;
    } cases[] = {
        {{"e=2:512/1,2,513/3", "e=4"}, 0, {{2, 512, 1}, {2, 512, 2}, {2, 513, 3}, {2, 513, 4}}},
        {{"e=5"}, 0, {{0, 0, 5}}},  // completed with the own zone and net later
        {{"-E:1:2/3", "+e=4"}, 0, {{1, 2, 3}, {1, 2, 4}}},
        {{"e=1:2/3:4"}, 0, {{3, 2, 4}}},
        {{"e=2:512/", "e=7"}, 0, {{2, 512, 7}}},  // zone and net alone, carried on
        {{"e=5,"}, 0, {{0, 0, 5}}},
        {{"e=0:0/0"}, 0, {{0, 0, 0}}},
        {{"e=65535"}, 0, {{0, 0, 65535}}},
        {{"e=0000000007"}, 0, {{0, 0, 7}}},  // ten digits
        {{"e="}, 0, {}},
        {{"e"}, 0, {}},
        {{"e=2:512/1, 2"}, ' ', {{2, 512, 1}}},
        {{"e=2:512/1 "}, ' ', {}},
        {{"e=2:512/1x"}, 'x', {}},
        {{"e=2:512/1;3"}, ';', {}},
        {{"e=,5"}, ',', {}},  // a field without a number
        {{"e=1,,2"}, ',', {{0, 0, 1}}},
        {{"e=2:/5"}, '/', {}},
        {{"e=00000000007"}, '7', {}},  // the eleventh digit
        {{"e=65536"}, '6', {}},        // would wrap to node 0
        {{"e=2:70000/1"}, '0', {}},
        {{"e=1:1/1", "e=99999999999"}, '9', {{1, 1, 1}}},
    };
    for (const Case& c : cases) {
        test::OptionSetup options{fake};
        char result = 0;
        for (const std::string& word : c.words) {
            result = apply_option(options.target(), word);
        }
        EXPECT_EQ(result, c.result) << testing::PrintToString(c.words);
        EXPECT_EQ(options.exclude_list.entries, c.entries) << testing::PrintToString(c.words);
    }
}

TEST_F(OptionListsTest, ExcludeZoneAndNetCarryOverAfterARejectedWord) {
    test::OptionSetup options{fake};
    EXPECT_EQ(apply_option(options.target(), "e=3:4/x"), 'x');
    EXPECT_EQ(apply_option(options.target(), "e=5"), 0);
    EXPECT_EQ(options.exclude_list.entries, (std::vector<NodeAddress>{{3, 4, 5}}));
}

TEST_F(OptionListsTest, EveryExcludeEntryIsKept) {
    // One word of 501 entries, and 20 000 words of one entry each (a
    // configuration file that excludes nodes line by line).
    test::OptionSetup options{fake};
    EXPECT_EQ(apply_option(options.target(), "e=1:1/" + numbers_from(1, 501)), 0);
    ASSERT_EQ(options.exclude_list.count(), 501u);
    EXPECT_EQ(options.exclude_list.entries[500], (NodeAddress{1, 1, 501}));
    EXPECT_TRUE(is_excluded(options.exclude_list, {1, 1, 500}));
    EXPECT_TRUE(is_excluded(options.exclude_list, {1, 1, 501}));

    test::OptionSetup many{fake};
    ASSERT_EQ(apply_option(many.target(), "e=2:512/1"), 0);
    for (int node = 2; node <= 20000; ++node) {
        ASSERT_EQ(apply_option(many.target(), "e=" + std::to_string(node)), 0) << node;
    }
    ASSERT_EQ(many.exclude_list.count(), 20000u);
    for (std::uint16_t node = 1; node <= 20000; ++node) {
        EXPECT_EQ(many.exclude_list.entries[node - 1u], (NodeAddress{2, 512, node}));
        // A lookup of every node would take a scan each; a spread of them,
        // around the old limit of 500 and up to the last, stands for all.
        if (node % 250 == 0 || node == 1 || node == 501) {
            EXPECT_TRUE(is_excluded(many.exclude_list, {2, 512, node})) << node;
        }
    }
    EXPECT_FALSE(is_excluded(many.exclude_list, {2, 512, 20001}));
    EXPECT_EQ(fake.console.text(), "");
}

TEST_F(OptionListsTest, IncludeNets) {
    const std::string warning = "Warning: unexpected character in I option. Comma assumed.\n";
    struct Case {
        std::vector<std::string> words;
        char result;
        std::vector<std::uint16_t> first_slots;
        std::string console;
    } cases[] = {
        {{"i=512,513", "i=514"}, 0, {514, 513, 0}, ""},
        {{"i=512,513", "i=514", "i"}, 0, {0xFFFF, 513, 0}, ""},
        {{"i=1,2,3", "-i=9"}, 0, {9, 2, 3}, ""},
        {{"i=2:512"}, 0, {512, 0}, ""},
        {{"i=2:512,2:513"}, 0, {512, 513, 0}, ""},
        {{"i=512,"}, 0, {512, 0}, ""},
        {{"i=65535"}, 0, {65535, 0}, ""},
        {{"i=512;513"}, 0, {512, 513, 0}, warning},
        {{"i=512/513 514"}, 0, {512, 513, 514, 0}, warning + warning},
        // A blank after a separator is skipped by the number, not by the
        // position, so the number is read again behind the warning.
        {{"i=512, 513"}, 0, {512, 513, 513, 0}, warning},
        {{"i=,512"}, ',', {0}, ""},  // a field without a number
        {{"i=512,,513"}, ',', {512, 0}, ""},
        {{"i=512, "}, ' ', {512, 0}, ""},
        {{"i=-5"}, '-', {0}, ""},
        {{"i=66048"}, '8', {0}, ""},  // would wrap to net 512
        {{"i=512,2:70000"}, '0', {512, 0}, ""},
    };
    for (const Case& c : cases) {
        fake.console.clear();
        test::OptionSetup options{fake};
        char result = 0;
        for (const std::string& word : c.words) {
            result = apply_option(options.target(), word);
        }
        EXPECT_EQ(result, c.result) << testing::PrintToString(c.words);
        std::vector<std::uint16_t> slots(
            options.include_nets.slots.begin(),
            options.include_nets.slots.begin() + static_cast<std::ptrdiff_t>(c.first_slots.size()));
        EXPECT_EQ(slots, c.first_slots) << testing::PrintToString(c.words);
        EXPECT_EQ(fake.console.text(), c.console) << testing::PrintToString(c.words);
        EXPECT_EQ(options.reporter.exit_code(), 0) << testing::PrintToString(c.words);
    }
}

TEST_F(OptionListsTest, AWordOfMoreThan100NetsIsRejected) {
    // Nets 201 to 300 fill the 100 slots; the 101st net is 301.
    const std::string hundred = numbers_from(201, 300);
    struct Case {
        std::string value;
        char result;
    } cases[] = {
        {hundred, 0},
        {hundred + ",", 0},   // a ',' at the end only ends the value
        {"2:" + hundred, 0},  // a zone prefix takes no slot
        {hundred + ",301", '3'},
        {hundred + ",2:301", '2'},
        {hundred + ",301,302,x", '3'},
        {hundred + ", 301", ' '},  // a net that begins with a blank
    };
    for (const Case& c : cases) {
        fake.console.clear();
        test::OptionSetup options{fake};
        options.include_nets.slots[0] = 1;  // overwritten either way
        EXPECT_EQ(apply_option(options.target(), "-i=" + c.value), c.result) << c.value;
        // Rejected or not, the word has written its 100 nets and its marks,
        // as any rejected word leaves what it wrote before.
        EXPECT_EQ(options.include_nets.slots[0], 201) << c.value;
        EXPECT_EQ(options.include_nets.slots[99], 300) << c.value;
        EXPECT_FALSE(is_included_net(options.include_nets, 301)) << c.value;
        EXPECT_TRUE(options.settings.only_no_points) << c.value;
        EXPECT_EQ(fake.console.text(), "") << c.value;
    }
}

TEST_F(OptionListsTest, ForeignZoneInTheIncludeListEndsTheRun) {
    test::OptionSetup options{fake};
    EXPECT_EQ(test::fatal_code([&] { apply_option(options.target(), "i=1:512"); }), 25);
    EXPECT_EQ(fake.console.text(),
              "Zone in include list, must be your own zone.\nOption i names zone 1, but only "
              "nets of the own zone 2 (the mailer's configuration's, else 2) can be included; "
              "see tallyrun --help\nProcessing aborted.\n");

    // The zone compared is the one own_address holds while the options are
    // read (imported, else 2); an address given with S counts only later.
    test::OptionSetup imported{fake};
    imported.settings.own_address.node_address.zone = 1;
    EXPECT_EQ(apply_option(imported.target(), "s=2:512/1"), 0);
    EXPECT_EQ(apply_option(imported.target(), "i=1:512"), 0);
    EXPECT_EQ(imported.include_nets.slots[0], 512);
    EXPECT_THROW(apply_option(imported.target(), "i=2:512"), FatalError);
}

}  // namespace
}  // namespace tallyrun
