#include "message/taken_numbers.h"

#include <gtest/gtest.h>

#include "message/message_number.h"
#include "support/listings.h"

namespace tallyrun {
namespace {

TEST(TakenMessageNumbers, ANumbersOwnNameInAnyLetterCaseTakesIt) {
    using K = FileKind;
    const TakenNumbers numbers = taken_message_numbers(test::listing_of({
        {"7.MSG", K::regular},
        {"8.msg", K::regular},
        {"9.txt", K::regular},
        {"010.msg", K::regular},  // the name of no number: 10 stays free
        {"11.MSG.bak", K::regular},
        {"12.Msg", K::directory},  // any kind of entry holds the name
        {"14.mSg", K::other},
        {"1000.MSG", K::regular},  // beyond what the next-number search sees
        {"32767.msg", K::regular},
        {"99999.MSG", K::regular},
    }));
    struct Case {
        int number;
        bool taken;
    } cases[] = {{7, true},     {8, true},      {9, false},    {10, false},  {11, false},
                 {12, true},    {13, false},    {14, true},    {1000, true}, {1001, false},
                 {32767, true}, {32766, false}, {32768, true}, {-1, true}};  // past the range: never given
    for (const Case& c : cases) {
        EXPECT_EQ(numbers.taken(c.number), c.taken) << c.number;
    }
}

TEST(TakenMessageNumbers, ANumberTakenLaterStaysTaken) {
    TakenNumbers numbers = taken_message_numbers(DirectoryListing{});
    EXPECT_FALSE(numbers.taken(FIRST_MESSAGE_NUMBER));
    numbers.take(FIRST_MESSAGE_NUMBER);
    numbers.take(MESSAGE_NUMBER_MAX + 1);  // nothing to note
    EXPECT_TRUE(numbers.taken(FIRST_MESSAGE_NUMBER));
    EXPECT_FALSE(numbers.taken(FIRST_MESSAGE_NUMBER + 1));
}

}  // namespace
}  // namespace tallyrun
