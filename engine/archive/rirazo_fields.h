// The tagged fields that follow the nine numbers of a RIRAZO numbers line:
// " x=value" each, one lower-case letter, values without spaces. Readers of
// the plain format stop after the ninth number and never see them.
#pragma once

#include <cstdint>
#include <string>

#include "archive/tar_member.h"

// The numbers line may be at most this long, or the reader's line limit
// cuts it.
constexpr size_t RIRAZO_NUMBERS_MAX = 254;

// The fields of a member part of part_len stored bytes, without the header
// check (which covers everything before it and is added last). measuring:
// only the length counts, and the part's check value is taken as present.
std::string rirazo_fields(const TARMEMBER& m, int32_t part_len, bool measuring);
// " h=XXXXXXXX": the header check over the header bytes before it.
std::string rirazo_header_check(uint32_t crc);
// Takes the fields of text (what follows the ninth number) into m->meta and
// m->linkname. header_check_at receives the offset in text of the " h="
// field (or npos) and header_check its value. False for a known field whose
// value is malformed.
bool parse_rirazo_fields(const char* text, TARMEMBER* m, size_t* header_check_at, uint32_t* header_check);
// The link text with bytes below 0x21, "%" and bytes from 0x7F up as %XX,
// and back. Decoding fails on a malformed escape.
std::string encode_link_text(const char* text);
bool decode_link_text(const std::string& text, std::string* out);
