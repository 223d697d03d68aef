#include "tree/node_header.h"

#include <cstring>
#include <utility>
#include <vector>

#include "osdep/paths.h"

struct NodeHeader::Rare {
    std::string name;
    std::string linkname;
    bool has_owner = false;
    int64_t uid = 0, gid = 0;
    std::string uname, gname;
    std::string raw_header, raw_name;
    int32_t raw_size = 0;
    bool sparse = false;
    int64_t sparse_size = 0;
    std::vector<std::pair<int64_t, int64_t>> sparse_map;
    std::string shown_name;

    bool empty() const {
        return name.empty() && linkname.empty() && !has_owner && uid == 0 && gid == 0 && uname.empty() &&
               gname.empty() && raw_header.empty() && raw_name.empty() && raw_size == 0 && !sparse &&
               sparse_size == 0 && sparse_map.empty() && shown_name.empty();
    }
};

NodeHeader::~NodeHeader() = default;

std::unique_ptr<NodeHeader> NodeHeader::of(const TARMEMBER& m) {
    std::unique_ptr<NodeHeader> c(new NodeHeader);
    c->attr = m.attr;
    c->nm1 = m.nm1;
    c->hdr_pos_ = m.hdr_pos;
    c->data_pos_ = m.data_pos;
    c->time_ = m.time;
    c->level_ = m.level;
    c->os_kind_ = m.os_kind;
    c->size_ = m.size;
    c->size_of_file_ = m.size_of_file;
    c->tardate_ = m.tardate;
    c->tartime_ = m.tartime;
    c->start_from_ = m.start_from;
    const MemberMeta& meta = m.meta;
    c->has_mtime_ = meta.has_mtime;
    c->mtime_ = meta.mtime;
    c->has_mode_ = meta.has_mode;
    c->mode_ = meta.mode;
    c->has_part_crc_ = meta.has_part_crc;
    c->part_crc_ = meta.part_crc;
    c->has_file_crc_ = meta.has_file_crc;
    c->file_crc_ = meta.file_crc;
    c->data_damaged_ = meta.data_damaged;
    const size_t n = ::strnlen(m.name, sizeof m.name);
    c->name_ends_in_separator_ = n > 0 && is_path_separator(static_cast<unsigned char>(m.name[n - 1]));

    auto rare = std::make_unique<Rare>();
    rare->name.assign(m.name, n);
    rare->linkname.assign(m.linkname, ::strnlen(m.linkname, sizeof m.linkname));
    rare->has_owner = meta.has_owner;
    rare->uid = meta.uid;
    rare->gid = meta.gid;
    rare->uname = meta.uname;
    rare->gname = meta.gname;
    rare->raw_header = meta.raw_header;
    rare->raw_name = meta.raw_name;
    rare->raw_size = meta.raw_size;
    rare->sparse = meta.sparse;
    rare->sparse_size = meta.sparse_size;
    rare->sparse_map = meta.sparse_map;
    rare->shown_name = meta.shown_name;
    if (!rare->empty()) c->rare_ = std::move(rare);
    return c;
}

void NodeHeader::restore(TARMEMBER& m) const {
    const Rare empty_rare;
    const Rare& r = rare_ ? *rare_ : empty_rare;
    auto put = [](char* buffer, size_t size, const std::string& text) {
        // Both came out of buffers of this size, so they fit.
        const size_t n = text.size() < size ? text.size() : size - 1;
        std::memcpy(buffer, text.data(), n);
        std::memset(buffer + n, 0, size - n);
    };
    put(m.name, sizeof m.name, r.name);
    put(m.linkname, sizeof m.linkname, r.linkname);
    m.level = level_;
    m.os_kind = os_kind_;
    m.nm1 = nm1;
    m.size = size_;
    m.size_of_file = size_of_file_;
    m.tartime = tartime_;
    m.tardate = tardate_;
    m.attr = attr;
    m.start_from = start_from_;
    m.time = time_;
    m.hdr_pos = hdr_pos_;
    m.data_pos = data_pos_;
    MemberMeta& meta = m.meta;
    meta = MemberMeta();
    meta.has_mtime = has_mtime_;
    meta.mtime = mtime_;
    meta.has_mode = has_mode_;
    meta.mode = mode_;
    meta.has_part_crc = has_part_crc_;
    meta.part_crc = part_crc_;
    meta.has_file_crc = has_file_crc_;
    meta.file_crc = file_crc_;
    meta.data_damaged = data_damaged_;
    meta.has_owner = r.has_owner;
    meta.uid = r.uid;
    meta.gid = r.gid;
    meta.uname = r.uname;
    meta.gname = r.gname;
    meta.raw_header = r.raw_header;
    meta.raw_name = r.raw_name;
    meta.raw_size = r.raw_size;
    meta.sparse = r.sparse;
    meta.sparse_size = r.sparse_size;
    meta.sparse_map = r.sparse_map;
    meta.shown_name = r.shown_name;
}

void NodeHeader::loaded_from(TARFILE* from) {
    archive = from;
    if (!rare_) return;
    std::string().swap(rare_->name);
    if (rare_->empty()) rare_.reset();
}

const char* NodeHeader::name() const { return rare_ ? rare_->name.c_str() : ""; }

const char* NodeHeader::linkname() const { return rare_ ? rare_->linkname.c_str() : ""; }
