// pax extended header records: "LENGTH key=value\n", the length counting
// the whole record, its own digits included.
#pragma once

#include <string>
#include <utility>
#include <vector>

using PaxRecords = std::vector<std::pair<std::string, std::string>>;

// Appends one record to out.
void pax_record(std::string* out, const std::string& key, const std::string& value);
// The records of an extended header's data, in order. False when the data
// is not a sequence of whole records.
bool pax_parse(const std::string& data, PaxRecords* records);
