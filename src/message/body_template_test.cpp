/*
 * Tests BodyTemplate against copy_body_text(), whose output for the same body, name, settings and
 * date serves as the expected text. Further tests check that one template can serve several
 * messages in turn, and that made_from() notices a change of the body or of a setting that its
 * codes write.
 */
#include "message/body_template.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "message/body_codes.h"

namespace tallyrun {
namespace {

struct TemplateFixture {
    Settings settings;
    SegmentFileDate date = segment_file_date_of(LocalTime{1999, 5, 9, 12, 36, 7});
    TemplateFixture() {
        settings.own_address_text = "2:2448/44.0";
        settings.sysop_name = "Pat Coordinator";
        settings.recent_max_age = 90;
    }

    // What a message gets the byte-by-byte way: up to the split mark, then
    // the rest.
    std::pair<std::string, std::string> copied(std::string_view body, std::string_view to_name) const {
        const BodyCodeContext context{to_name, settings, date};
        // Both copies share one position: the first leaves it behind the mark, or at the end when
        // there is none, and the second then adds nothing.
        std::size_t position = 0;
        std::pair<std::string, std::string> parts;
        copy_body_text(body, position, CopyUntil::split_mark, context, parts.first);
        copy_body_text(body, position, CopyUntil::end, context, parts.second);
        return parts;
    }
};

// Every rule of the body codes, the split mark and the text's end gives
// the same bytes through the template as copied byte by byte.
TEST(BodyTemplate, WritesWhatTheBodyCopyWrites) {
    TemplateFixture f;
    // The body with a NUL inside needs its length given, or the string would end at the NUL: 20
    // bytes before it, the NUL and 13 behind it make 34. A change to that text must change the
    // number.
    const std::string bodies[] = {
        "",
        "no codes at all\r\n",
        "Hello %1,\r\nyour points:\r\n%0\r\nRegards, %4\r\n",
        "To %2 from %3 (%4), %5 days, dated %6.%0",
        "%0only after the mark",
        "two %0 marks %0 the second vanishes",
        "100%% and %%0 is no mark; %7%x unknown%",
        "%1%2%6%1",
        "%",
        "ends in %0%",
        std::string("text ends at its NUL\0%1 never seen", 34),
        "%6 before %0 and %6 after",
    };
    for (const std::string& body : bodies) {
        // The names have several words, none and one, so that %1 meets a name with a blank, an
        // empty one and one without a blank.
        for (std::string_view to_name : {"Zive Vever Riru", "", "Single"}) {
            SCOPED_TRACE(body + " / " + std::string(to_name));
            const BodyTemplate made(body, f.settings);
            std::pair<std::string, std::string> parts{"kept ", "kept "};  // appended, never replaced
            made.append_head(parts.first, to_name, f.date);
            made.append_tail(parts.second, to_name, f.date);
            const std::pair<std::string, std::string> expected = f.copied(body, to_name);
            EXPECT_EQ(parts.first, "kept " + expected.first);
            EXPECT_EQ(parts.second, "kept " + expected.second);
        }
    }
}

// The per-message codes take each message's name and date.
TEST(BodyTemplate, FillsInEachMessagesNameAndDate) {
    TemplateFixture f;
    // The %0 at the end leaves the whole text in the head.
    const BodyTemplate made("%1/%2 [%6]%0", f.settings);
    std::string out;
    made.append_head(out, "Ann Ek", f.date);
    // The same string is appended to again, so the first message's text must still be there; the
    // empty date leaves nothing between the brackets.
    made.append_head(out, "Bo", SegmentFileDate{});
    EXPECT_EQ(out, "Ann/Ann Ek [9 May 1999]Bo/Bo []");
}

TEST(BodyTemplate, KnowsWhatItWasMadeFrom) {
    TemplateFixture f;
    const std::string body = "%3 %4 %5";
    const BodyTemplate made(body, f.settings);
    EXPECT_TRUE(made.made_from(body, f.settings));
    EXPECT_FALSE(made.made_from(body + " ", f.settings));
    EXPECT_FALSE(BodyTemplate().made_from(body, f.settings));

    // Each change starts from the fixture's settings again, so that only one field differs at a
    // time and each comparison is tested alone.
    Settings changed = f.settings;
    changed.own_address_text = "2:2448/45";
    EXPECT_FALSE(made.made_from(body, changed));
    changed = f.settings;
    changed.sysop_name = "Other";
    EXPECT_FALSE(made.made_from(body, changed));
    changed = f.settings;
    changed.recent_max_age = 30;
    EXPECT_FALSE(made.made_from(body, changed));
}

}  // namespace
}  // namespace tallyrun
