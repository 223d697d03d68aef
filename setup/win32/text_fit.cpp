/*
 * Breaks text into lines by measuring it with the font it will be shown in. Both entry points
 * select that font into a device context, let wrap_in measure and wrap, then restore the context
 * before releasing it.
 */
#include "text_fit.h"

#include "text_wrap.h"

namespace {

// A box is at most this wide in pixels before its text wraps.
constexpr int BOX_TEXT_WIDTH = 420;

std::string wrap_in(HDC dc, const std::string& text, int width, int* height) {
    const std::string out = wrap_text(text, [dc, width](const std::string& line) {
        SIZE size{};
        GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
        return size.cx <= width;
    });
    if (height) {
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        // Two breaks make three lines: at 16 pixels each, height is 48.
        int lines = 1;
        for (char c : out) lines += c == '\n';
        *height = lines * tm.tmHeight;
    }
    return out;
}

}  // namespace

std::string fit_text(HWND window, const std::string& text, int width, int* height) {
    HDC dc = GetDC(window);
    // height stays unwritten here, so callers set it to 0 first and keep the control's size.
    if (!dc) return text;
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    std::string out = wrap_in(dc, text, width, height);
    if (old) SelectObject(dc, old);
    ReleaseDC(window, dc);
    // The controls break lines at "\r\n".
    std::string crlf;
    for (char c : out) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

std::string fit_box_text(const std::string& text) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    HFONT font = nullptr;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font = CreateFontIndirectA(&metrics.lfMessageFont);
    HDC dc = GetDC(nullptr);
    if (!dc) {
        if (font) DeleteObject(font);
        return text;
    }
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    std::string out = wrap_in(dc, text, BOX_TEXT_WIDTH, nullptr);
    // A font still selected into a context cannot be deleted, so the old one goes back first.
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (font) DeleteObject(font);
    return out;
}
