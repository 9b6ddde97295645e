// A quick reader for the JSON that content is written in. Every template, scene and asset is
// parsed before the game starts, so the general parser's cost per character showed in every
// start. This one reads the plain run of content (objects, arrays, numbers, ASCII or well-formed
// UTF-8 strings with the short escapes) into the same values the general parser makes; anything
// else (an error, a \u escape, a repeated key, a byte order mark, deep nesting, a huge integer)
// makes it give up, and the caller parses the file with the general parser, which also words the
// errors.

#include "engine/content/JsonParse.h"

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <version>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::detail {

namespace {

// Deeper files go to the general parser, which does not recurse.
constexpr int MaxDepth = 256;
// Up to this many digits an integer always fits 64 bits; longer ones are the general parser's.
constexpr std::size_t MaxIntegerDigits = 18;

class QuickParser {
public:
    explicit QuickParser(std::string_view text)
        : _p(text.data()), _end(text.data() + text.size()), _members(MaxDepth + 1) {}

    bool Document(Json& out) {
        SkipSpace();
        if (!Value(out, 0)) {
            return false;
        }
        SkipSpace();
        return _p == _end;
    }

private:
    void SkipSpace() {
        if (_p == _end || static_cast<unsigned char>(*_p) > ' ') {
            return;  // most often nothing to skip
        }
#if defined(__SSE2__)
        // Most runs are a line break and the next line's indent: sixteen bytes at a time.
        while (_end - _p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p));
            const __m128i space = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                                               _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))));
            const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(space)) & 0xFFFFu;
            if (other != 0) {
                _p += std::countr_zero(other);
                return;
            }
            _p += 16;
        }
#endif
        while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) {
            ++_p;
        }
    }

    // Passes over the run of plain characters in a string: printable ASCII but the quote and the
    // backslash.
    void SkipPlain() {
#if defined(__SSE2__)
        while (_end - _p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_p));
            // Below 0x20 or from 0x80 on is below 0x20 as a signed byte.
            const __m128i special = _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                                                 _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                              _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
            const auto found = static_cast<unsigned>(_mm_movemask_epi8(special));
            if (found != 0) {
                _p += std::countr_zero(found);
                return;
            }
            _p += 16;
        }
#endif
        while (_p != _end) {
            const auto c = static_cast<unsigned char>(*_p);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') {
                return;
            }
            ++_p;
        }
    }

    bool Literal(std::string_view word) {
        if (static_cast<std::size_t>(_end - _p) < word.size() || std::string_view(_p, word.size()) != word) {
            return false;
        }
        _p += word.size();
        return true;
    }

    bool Value(Json& out, int depth) {
        if (_p == _end) {
            return false;
        }
        switch (*_p) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string text;
                if (!String(text)) {
                    return false;
                }
                out = Json(std::move(text));
                return true;
            }
            case 't':
                if (!Literal("true")) {
                    return false;
                }
                out = Json(true);
                return true;
            case 'f':
                if (!Literal("false")) {
                    return false;
                }
                out = Json(false);
                return true;
            case 'n':
                if (!Literal("null")) {
                    return false;
                }
                out = Json(nullptr);
                return true;
            default:
                return Number(out);
        }
    }

    bool Object(Json& out, int depth) {
        if (depth > MaxDepth) {
            return false;
        }
        ++_p;  // '{'
        out = Json::object();
        SkipSpace();
        if (_p != _end && *_p == '}') {
            ++_p;
            return true;
        }
        // The members gather in a list of this depth's own and move into the object once counted:
        // the object's list would copy its values each time it grew (its keys are const).
        std::vector<std::pair<std::string, Json>>& members = _members[static_cast<std::size_t>(depth)];
        members.clear();
        while (true) {
            SkipSpace();
            if (_p == _end || *_p != '"') {
                return false;
            }
            std::string key;
            if (!String(key)) {
                return false;
            }
            for (const auto& member : members) {
                if (member.first == key) {
                    return false;  // the general parser keeps the first place and the last value
                }
            }
            SkipSpace();
            if (_p == _end || *_p != ':') {
                return false;
            }
            ++_p;
            SkipSpace();
            Json value;
            if (!Value(value, depth)) {
                return false;
            }
            members.emplace_back(std::move(key), std::move(value));
            const After after = Separator('}');
            if (after == After::Next) {
                continue;
            }
            if (after == After::Closed) {
                auto& object = out.get_ref<Json::object_t&>();
                object.reserve(members.size());
                for (auto& [name, member] : members) {
                    object.emplace_back(std::move(name), std::move(member));
                }
                members.clear();
                return true;
            }
            return false;
        }
    }

    bool Array(Json& out, int depth) {
        if (depth > MaxDepth) {
            return false;
        }
        ++_p;  // '['
        out = Json::array();
        auto& elements = out.get_ref<Json::array_t&>();
        SkipSpace();
        if (_p != _end && *_p == ']') {
            ++_p;
            return true;
        }
        while (true) {
            SkipSpace();
            elements.emplace_back();
            if (!Value(elements.back(), depth)) {
                return false;
            }
            const After after = Separator(']');
            if (after == After::Next) {
                continue;
            }
            return after == After::Closed;
        }
    }

    // After a member or an element: a comma goes on to the next, `close` ends the list, and
    // anything else is not the plain form.
    enum class After { Next, Closed, Bad };
    After Separator(char close) {
        SkipSpace();
        if (_p == _end) {
            return After::Bad;
        }
        if (*_p == ',') {
            ++_p;
            return After::Next;
        }
        if (*_p == close) {
            ++_p;
            return After::Closed;
        }
        return After::Bad;
    }

    // Bytes 2.. of a UTF-8 sequence, with the same ranges the general parser accepts.
    bool Continuation(unsigned char low, unsigned char high) {
        if (_p == _end) {
            return false;
        }
        const auto c = static_cast<unsigned char>(*_p);
        if (c < low || c > high) {
            return false;
        }
        ++_p;
        return true;
    }

    bool MultiByte(unsigned char lead) {
        if (lead >= 0xC2 && lead <= 0xDF) {
            return Continuation(0x80, 0xBF);
        }
        if (lead == 0xE0) {
            return Continuation(0xA0, 0xBF) && Continuation(0x80, 0xBF);
        }
        if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            return Continuation(0x80, 0xBF) && Continuation(0x80, 0xBF);
        }
        if (lead == 0xED) {
            return Continuation(0x80, 0x9F) && Continuation(0x80, 0xBF);
        }
        if (lead == 0xF0) {
            return Continuation(0x90, 0xBF) && Continuation(0x80, 0xBF) && Continuation(0x80, 0xBF);
        }
        if (lead >= 0xF1 && lead <= 0xF3) {
            return Continuation(0x80, 0xBF) && Continuation(0x80, 0xBF) && Continuation(0x80, 0xBF);
        }
        if (lead == 0xF4) {
            return Continuation(0x80, 0x8F) && Continuation(0x80, 0xBF) && Continuation(0x80, 0xBF);
        }
        return false;
    }

    bool String(std::string& out) {
        ++_p;  // '"'
        const char* run = _p;
        while (true) {
            SkipPlain();
            if (_p == _end) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                out.append(run, _p);
                ++_p;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                out.append(run, _p);
                ++_p;
                if (_p == _end) {
                    return false;
                }
                switch (*_p) {
                    case '"':
                        out += '"';
                        break;
                    case '\\':
                        out += '\\';
                        break;
                    case '/':
                        out += '/';
                        break;
                    case 'b':
                        out += '\b';
                        break;
                    case 'f':
                        out += '\f';
                        break;
                    case 'n':
                        out += '\n';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    default:
                        return false;  // \u and anything else
                }
                ++_p;
                run = _p;
                continue;
            }
            ++_p;
            if (c >= 0x80 && !MultiByte(c)) {
                return false;
            }
        }
    }

    static bool Digit(char c) {
        return c >= '0' && c <= '9';
    }

    bool Number(Json& out) {
        const char* start = _p;
        const bool negative = _p != _end && *_p == '-';
        if (negative) {
            ++_p;
        }
        if (_p == _end || !Digit(*_p)) {
            return false;
        }
        if (*_p == '0') {
            ++_p;
        } else {
            while (_p != _end && Digit(*_p)) {
                ++_p;
            }
        }
        bool integer = true;
        if (_p != _end && *_p == '.') {
            integer = false;
            ++_p;
            if (_p == _end || !Digit(*_p)) {
                return false;
            }
            while (_p != _end && Digit(*_p)) {
                ++_p;
            }
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            integer = false;
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-')) {
                ++_p;
            }
            if (_p == _end || !Digit(*_p)) {
                return false;
            }
            while (_p != _end && Digit(*_p)) {
                ++_p;
            }
        }
        if (integer) {
            const std::size_t digits = static_cast<std::size_t>(_p - start) - (negative ? 1 : 0);
            if (digits > MaxIntegerDigits) {
                return false;
            }
            if (negative) {
                std::int64_t value = 0;
                if (std::from_chars(start, _p, value).ptr != _p) {
                    return false;
                }
                out = Json(value);
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(start, _p, value).ptr != _p) {
                    return false;
                }
                out = Json(value);
            }
            return true;
        }
        double value = 0.0;
#if defined(__cpp_lib_to_chars)
        const auto result = std::from_chars(start, _p, value);
        if (result.ptr != _p || result.ec != std::errc()) {
            return false;  // out of a double's range: as the general parser has it
        }
#else
        // The browser build's standard library reads no floating-point text with from_chars: read
        // it as the general parser does, with strtod over a terminated copy. Anything long or out of
        // range is left to the general parser.
        std::array<char, 64> text{};
        const auto length = static_cast<std::size_t>(_p - start);
        if (length >= text.size()) {
            return false;
        }
        std::memcpy(text.data(), start, length);
        char* stop = nullptr;
        errno = 0;
        value = std::strtod(text.data(), &stop);
        if (stop != text.data() + length || errno == ERANGE) {
            return false;
        }
#endif
        out = Json(value);
        return true;
    }

    const char* _p;
    const char* _end;
    // By depth, sized once: a list in use must not move while a deeper object is read.
    std::vector<std::vector<std::pair<std::string, Json>>> _members;
};

}  // namespace

bool QuickParseJson(std::string_view text, Json& out) {
    Json parsed;
    if (!QuickParser(text).Document(parsed)) {
        return false;
    }
    out = std::move(parsed);
    return true;
}

}  // namespace engine::detail
