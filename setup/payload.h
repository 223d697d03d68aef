// The payload as a whole, before anything is installed: its members and
// their sizes, and the product's description when it carries one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "product_info.h"

struct PayloadMember {
    std::string name;
    int64_t size = 0;  // bytes of the file once installed
    int32_t kind = 0;  // the member's nm1 kind
};

struct Payload {
    bool readable = false;               // the walk reached the end without an error
    std::vector<PayloadMember> members;  // the description member left out
    uint64_t total_bytes = 0;
    bool has_product = false;
    ProductInfo product;
    std::string problem;  // why the description was not taken, when it was not
};

// True for the stored name of the description member.
bool is_product_member(const char* name);

// Walks the archive at archive_path without writing anything and without a
// question: errors are counted, not shown. Leaves the engine initialised.
Payload read_payload(const std::string& archive_path);

// The walk's listing, one member a line, and the total.
std::string payload_listing(const Payload& payload);
