/*
 * Checks a LocalTime field by field against the Gregorian calendar, the length of February
 * depending on the year.
 */
#include "common/calendar.h"


namespace tallyrun {
namespace {

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : DAYS[month - 1];
}

}  // namespace

bool is_valid_date_time(const LocalTime& t) {
    // The month comes first: days_in_month uses month - 1 as an index into its table.
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= days_in_month(t.year, t.month) && t.hour >= 0 &&
           t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 60;
}

}  // namespace tallyrun
