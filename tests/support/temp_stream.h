// A readable and writable temporary file, closed (and gone) on destruction.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

class TempStream {
public:
    TempStream() : f_(std::tmpfile()) {
        if (!f_) throw std::runtime_error("no temporary file");
    }
    // Holds content, positioned at the start.
    template <typename Container>
    explicit TempStream(const Container& content) : TempStream() {
        if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f_);
        std::rewind(f_);
    }
    ~TempStream() { std::fclose(f_); }
    TempStream(const TempStream&) = delete;
    TempStream& operator=(const TempStream&) = delete;

    FILE* get() const { return f_; }
    // The whole file; the position stays where it was.
    std::vector<uint8_t> contents() const {
        std::fflush(f_);
        const long here = std::ftell(f_);
        std::rewind(f_);
        std::vector<uint8_t> out;
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f_)) > 0) out.insert(out.end(), buf, buf + n);
        std::fseek(f_, here, SEEK_SET);
        return out;
    }
    std::string text() const {
        const std::vector<uint8_t> bytes = contents();
        return std::string(bytes.begin(), bytes.end());
    }

private:
    FILE* f_;
};
