// Calendar seconds, platform file times and packed DOS dates, and the
// parsing of dates and times that users type.
#pragma once

#include <cstdint>
#include <ctime>

// Local time of seconds packed: DOS time in the low 16 bits (seconds/2 in
// bits 0-4, minutes 5-10, hours 11-15), DOS date in the high 16 bits (day
// 16-20, month 1-12 21-24, year - 1980 25-31). 0 when the time cannot be
// broken down or lies outside the years 1980 to 2107.
uint32_t pack_dos_time(int64_t seconds);
// The reverse, as calendar seconds of local time; -1 for an invalid value.
int64_t unpack_dos_time(uint32_t packed);
// A Windows FILETIME value (100 ns ticks since 1601, UTC) as calendar seconds.
int64_t file_time_to_seconds(uint64_t file_time);

// Signed number after blanks and an optional sign. Base 0 chooses: "0x" 16,
// "0b" 2, "0[n]" base n, "0" and an octal digit 8, else 10. end (or null)
// receives the position after the last character taken.
long parse_number(const char* text, const char** end, int base);
// hh[:mm[:ss]] with an optional "am"/"pm". True when a number was found;
// stores tm_hour, tm_min, tm_sec. A field above 99999 makes it false.
bool parse_time(const char* text, const char** end, struct tm* out);
// mm-dd[-yy] or mm-yyyy. True when a number was found; stores tm_mon,
// tm_mday, tm_year. A field above 99999 makes it false.
bool parse_date(const char* text, const char** end, struct tm* out);
// A time then a date, or a date then a time, on the same text; true when
// either was found.
bool parse_date_time(const char* text, const char** end, struct tm* out);
// True when text holds a decimal number too large for any date or time
// field: the reason a date or time that looks like one was refused.
bool date_field_out_of_range(const char* text);
