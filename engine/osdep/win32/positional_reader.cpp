#include "osdep/positional_reader.h"

#include <windows.h>

#include <io.h>

#include <limits>

PositionalReader::PositionalReader(int fd) {
    const HANDLE shared = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (shared == INVALID_HANDLE_VALUE) return;
    // A second opening of the same file, with a position of its own that
    // only these reads move; the sharing lets every other opening be.
    const HANDLE own =
        ::ReOpenFile(shared, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (own != INVALID_HANDLE_VALUE) handle_ = reinterpret_cast<intptr_t>(own);
}

PositionalReader::~PositionalReader() {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

long PositionalReader::read_at(void* buf, size_t n, int64_t offset) const {
    if (handle_ == -1 || offset < 0) return -1;
    // Threads may read at once: each read names its own offset, and the
    // handle's position, which each read moves, is used by nothing.
    constexpr size_t MOST = static_cast<size_t>(std::numeric_limits<long>::max() / 2);
    if (n > MOST) n = MOST;
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD got = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buf, static_cast<DWORD>(n), &got, &at))
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return static_cast<long>(got);
}
