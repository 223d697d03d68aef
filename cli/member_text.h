// The lines of a member listing, names shown with control characters escaped.
#pragma once

#include <string>

class TARMEMBER;

// "KIND STORED SIZE DATE TIME NAME[ -> TARGET]\n", the numbers as stored.
std::string short_listing_line(const TARMEMBER& m);
// The long listing: the kind in words, attributes, stored and file size,
// ratio, date, check-value status, name.
std::string long_listing_header();
std::string long_listing_line(const TARMEMBER& m);
