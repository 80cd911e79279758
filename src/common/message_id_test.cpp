#include "common/message_id.h"

#include <gtest/gtest.h>

namespace tallyrun {
namespace {

TEST(MessageId, IsWrittenAndReadInOneForm) {
    const MessageId id{{2, 2801, 0, 9}, 0x6b2a16f9};
    EXPECT_EQ(message_id_text(id), "2:2801/0.9 6b2a16f9");
    EXPECT_EQ(message_id_text(MessageId{{2, 2801, 1, 0}, 0x1f}), "2:2801/1.0 0000001f");
    for (MessageIdForm form : {MessageIdForm::written, MessageIdForm::incoming}) {
        EXPECT_EQ(parse_message_id(message_id_text(id), form), id);
    }
    // The text of many MSGIDs of one address is the same, serial by serial.
    const MessageIdText of_address(id.address);
    for (std::uint32_t serial : {0u, 0x1fu, 0x6b2a16f9u, 0xffffffffu}) {
        std::string text = "before ";
        of_address.append(text, serial);
        EXPECT_EQ(text, "before " + message_id_text(MessageId{id.address, serial}));
    }
}

TEST(MessageId, ReadStrictlyAsWrittenAndTolerantlyAsOthersWriteIt) {
    const MessageId id{{2, 2801, 0, 9}, 0x6b2a16f9};
    const MessageId short_serial{{2, 2801, 0, 9}, 0x1234};
    const struct {
        const char* text;
        std::optional<MessageId> written;
        std::optional<MessageId> incoming;
    } cases[] = {
        {"2:2801/0.9 6B2A16F9", id, id},
        {" 2:2801/0.9  6b2a16f9 ", std::nullopt, id},
        {"2:2801/0.9\t6b2a16f9", std::nullopt, id},
        {"2:2801/0.9@fidonet 6b2a16f9", std::nullopt, id},
        {"2:2801/0.9 1234", std::nullopt, short_serial},
        {"2:2801/0.9 6b2a16f9a", std::nullopt, std::nullopt},
        {"2:2801/0.9 6b2a16f9 x", std::nullopt, std::nullopt},
        {"2:2801/0.9 6b2a16fg", std::nullopt, std::nullopt},
        {"2:2801/0.9", std::nullopt, std::nullopt},
        {"<abc@example.org> 1234", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_message_id(c.text, MessageIdForm::written), c.written) << c.text;
        EXPECT_EQ(parse_message_id(c.text, MessageIdForm::incoming), c.incoming) << c.text;
    }
}

}  // namespace
}  // namespace tallyrun
