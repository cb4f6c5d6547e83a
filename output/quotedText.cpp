/*
 * Makes text printable on one line in a single walk over it, byte by byte for ASCII and by whole
 * UTF-8 sequences above. utf8Sequence tells whether the bytes form a character and isControl
 * whether it must not be shown; the rest is copied, and these go through appendEscape one byte at
 * a time. As a typed backslash is doubled, it cannot be taken for the start of an escape.
 */
#include "output/quotedText.h"

#include <cstddef>
#include <cstdint>

namespace {

void appendEscape(std::string& out, unsigned char byte)
{
    switch (byte) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    case '\\': out += "\\\\"; return;
    default: break;
    }
    const char* const digits = "0123456789abcdef";
    out += "\\x";
    // High half first: 0x1b gives "\x1b".
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

// Characters that control a terminal or the direction and breaking of lines.
bool isControl(std::uint32_t c)
{
    // 0x80 to 0x9f are the C1 controls; some terminals take U+009B like ESC [.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x200e || c == 0x200f || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The length of the well-formed UTF-8 sequence at text[at], with its code
// point; 0 for a byte that starts none (overlong, surrogate, beyond U+10FFFF, cut short).
std::size_t utf8Sequence(const std::string& text, std::size_t at, std::uint32_t& c)
{
    const unsigned char first = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    // 0xc0 and 0xc1 could only start overlong forms of ASCII, so they fall through to 0.
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
        c = first & 0x1f;
        lowest = 0x80;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        c = first & 0x0f;
        lowest = 0x800;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        c = first & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xc0) != 0x80)
            return 0;
        // Each further byte adds six bits: e2 80 ae grows from 0x2 over 0x80 to 0x202e.
        c = (c << 6) | (next & 0x3f);
    }
    // e0 80 af decodes to 0x2f, below the 0x800 that three bytes are for, and is refused as
    // overlong.
    if (c < lowest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return 0;
    return length;
}

}  // namespace

std::string escaped(const std::string& text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (byte == '\\' || isControl(byte))
                appendEscape(out, byte);
            else
                out += char(byte);
            ++at;
            continue;
        }
        std::uint32_t c = 0;
        const std::size_t length = utf8Sequence(text, at, c);
        // The length is tested first, as c may be half built when it is 0. Then only one byte is
        // passed over, since the next may start a good sequence.
        if (length == 0 || isControl(c)) {
            // Each byte of it, so that the escapes give back what was typed.
            for (std::size_t k = 0; k < (length == 0 ? 1 : length); ++k)
                appendEscape(out, static_cast<unsigned char>(text[at + k]));
            at += length == 0 ? 1 : length;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

std::string quoted(const std::string& text) { return "'" + escaped(text) + "'"; }
