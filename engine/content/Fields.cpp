// Reading JSON values into described members: the leaf types, records, and the small helpers the
// templates of FieldsDetail.h call. Every reader checks the JSON type first; on a mismatch it reports
// and leaves the member at its default, so one typo costs one value, not the whole template.

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "engine/content/ContentDetail.h"
#include "engine/content/JsonParse.h"

namespace engine::detail {

namespace {

// Escapes a key by the JSON Pointer rules, so that a slash inside it is not taken for a new level:
// "a/b~c" becomes "/a~1b~0c". Going one character at a time keeps the '~' of an escape from being
// escaped again.
void AppendEscaped(std::string& pointer, std::string_view key) {
    pointer += '/';
    for (const char c : key) {
        if (c == '~') {
            pointer += "~0";
        } else if (c == '/') {
            pointer += "~1";
        } else {
            pointer += c;
        }
    }
}

// A JSON number as a float: one beyond a float's range (1e40) would turn into infinity, or worse, in
// the game's arithmetic, so it is an error rather than a value.
bool FitsFloat(const Json& j) {
    // Tested as a double, before any narrowing: converting an out-of-range double to float is
    // undefined. The limit itself passes, and so does a tiny number that rounds to zero.
    const double value = j.get<double>();
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

// N comes from the array passed in, so a float[3] demands exactly three numbers. On false, `out`
// may be partly written; callers therefore read into a local array and copy it to the member only
// on true.
template <std::size_t N>
bool ReadNumbers(Reader& r, const Json& j, float (&out)[N]) {
    if (!j.is_array() || j.size() != N) {
        r.Error(fmt::format("expected an array of {} numbers", N));
        return false;
    }
    const auto& elements = j.get_ref<const Json::array_t&>();
    for (std::size_t i = 0; i < N; ++i) {
        const Json& element = elements[i];
        if (!element.is_number()) {
            r.Error(fmt::format("expected an array of {} numbers", N));
            return false;
        }
        if (!FitsFloat(element)) {
            // No step is opened for the element, so the error points at the whole array and the
            // message carries the position, counted from 1.
            r.Error(fmt::format("number {} of {} out of range for a float", i + 1, N));
            return false;
        }
        out[i] = element.get<float>();
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool ParseHexColor(std::string_view text, Color& out) {
    // Seven characters are '#' and three pairs of digits, nine add a pair for alpha. With seven,
    // alpha keeps the 1.0 set below.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return false;
    }
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Each pass takes two digits: size 7 gives c = 0 to 2, size 9 gives 0 to 3. "#FF8000" reads as
    // 255, 128 and 0, so 1.0, about 0.502 and 0.0.
    for (std::size_t c = 0; c * 2 + 1 < text.size(); ++c) {
        const int hi = HexDigit(text[1 + c * 2]);
        const int lo = HexDigit(text[2 + c * 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

// --- Reader ---

const std::string& Reader::pointer() const {
    // The pointer is spelt only when asked for, and the part still valid is reused. With
    // "/children" spelt as the first segment and a new index 1 after it, the text is cut back to 9
    // characters and "/1" is appended. This needs _speltDepth never to exceed the number of
    // segments.
    _pointer.resize(_speltDepth == 0 ? 0 : _segments[_speltDepth - 1].speltEnd);
    for (; _speltDepth < _segments.size(); ++_speltDepth) {
        const Segment& segment = _segments[_speltDepth];
        if (segment.isIndex) {
            // Room for the slash and the 20 digits of the largest 64-bit index. to_chars writes no
            // terminating zero, hence the append by range.
            char digits[24];
            digits[0] = '/';
            const auto end = std::to_chars(digits + 1, digits + sizeof digits, segment.sizeOrIndex).ptr;
            _pointer.append(digits, end);
        } else {
            AppendEscaped(_pointer, std::string_view(segment.key, segment.sizeOrIndex));
        }
        // Remembers where this segment ends, so that a later call can cut the text back to it.
        segment.speltEnd = _pointer.size();
    }
    return _pointer;
}

// --- leaves ---

void ReadLeaf(Reader& r, const Json& j, bool& out) {
    if (!j.is_boolean()) {
        r.Error("expected a boolean");
        return;
    }
    out = j.get<bool>();
}

void ReadLeaf(Reader& r, const Json& j, float& out) {
    if (!j.is_number()) {
        r.Error("expected a number");
        return;
    }
    if (!FitsFloat(j)) {
        r.Error("number out of range for a float");
        return;
    }
    out = j.get<float>();
}

void ReadLeaf(Reader& r, const Json& j, double& out) {
    if (!j.is_number()) {
        r.Error("expected a number");
        return;
    }
    // Needs no range test: a stored JSON number is a double already or a 64-bit integer, which a
    // double can hold, if rounded.
    out = j.get<double>();
}

void ReadLeaf(Reader& r, const Json& j, std::string& out) {
    if (const std::string* s = ReadString(r, j)) {
        out = *s;
    }
}

void ReadLeaf(Reader& r, const Json& j, Vector2& out) {
    float v[2];
    if (ReadNumbers(r, j, v)) {
        out = {v[0], v[1]};
    }
}

void ReadLeaf(Reader& r, const Json& j, Vector3& out) {
    float v[3];
    if (ReadNumbers(r, j, v)) {
        out = {v[0], v[1], v[2]};
    }
}

void ReadLeaf(Reader& r, const Json& j, Vector4& out) {
    float v[4];
    if (ReadNumbers(r, j, v)) {
        out = {v[0], v[1], v[2], v[3]};
    }
}

// Rotations are written as three Euler angles. An array of four quaternion components is refused
// for its length.
void ReadLeaf(Reader& r, const Json& j, Quaternion& out) {
    float v[3];
    if (ReadNumbers(r, j, v)) {
        out = math::Euler({v[0], v[1], v[2]});
    }
}

void ReadLeaf(Reader& r, const Json& j, Color& out) {
    constexpr const char* expected = "expected a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\"";
    if (j.is_string()) {
        // ParseHexColor writes `out` only once every digit has been read, so a bad string leaves
        // the member alone.
        if (!ParseHexColor(j.get_ref<const std::string&>(), out)) {
            r.Error(expected);
        }
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        r.Error(expected);
        return;
    }
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            r.Error(expected);
            return;
        }
        const double channel = j[i].get<double>();
        // Written as a negated range so that a NaN would fail as well. Both ends are allowed; a
        // channel on a 0 to 255 scale, such as 128, is an error.
        if (!(channel >= 0.0 && channel <= 1.0)) {
            r.Error(fmt::format("colour channel {} out of range (0 to 1)", i + 1));
            return;
        }
        channels[i] = static_cast<float>(channel);
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
}

void ReadLeaf(Reader& r, const Json& j, LayerMask& out) {
    // A plain number is taken as the raw bits: 5 selects layers 0 and 2. Negative numbers and
    // those above 32 bits fall through to the error below.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() <= 0xFFFFFFFFu) {
        out.value = static_cast<std::uint32_t>(j.get<std::uint64_t>());
        return;
    }
    if (!j.is_array()) {
        r.Error("expected a list of layer names");
        return;
    }
    LayerMask mask = LayerMask::None();
    // One bad name does not stop the loop, so each of them is reported, but the mask is stored
    // only when all were good. An empty list is valid and gives a mask with no layers.
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto step = r.At(i);
        const std::string* name = ReadString(r, j[i]);
        if (name == nullptr) {
            ok = false;
            continue;
        }
        const int layer = r.layers().NameToLayer(*name);
        if (layer < 0) {
            r.Error(fmt::format("unknown layer '{}'", *name));
            ok = false;
            continue;
        }
        // The layer's number is its bit position: layers 0 and 3 give 9. The shift is defined only
        // for numbers below 32.
        mask.value |= 1u << layer;
    }
    if (ok) {
        out = mask;
    }
}

// Null or "" clears the reference, which lets content remove a default. A value of the wrong type,
// or a path for which Prefab returns nothing, leaves the member as it was.
void ReadLeaf(Reader& r, const Json& j, PrefabRef& out) {
    const auto path = ReadReferenceName(r, j);
    if (!path) {
        return;
    }
    if (path->empty()) {
        out = nullptr;
        return;
    }
    if (PrefabRef prefab = r.Prefab(*path)) {
        out = std::move(prefab);
    }
}

// The result says whether `out` was set, so true with a null pointer is a deliberate clearing, not
// a failure. The pointer is untyped: the caller must cast it to the class that `type` stands for.
bool ReadNamed(Reader& r, const Json& j, std::type_index type, void*& out) {
    const auto name = ReadReferenceName(r, j);
    if (!name) {
        return false;
    }
    if (name->empty()) {
        out = nullptr;
        return true;
    }
    if (void* entry = r.Named(type, *name)) {
        out = entry;
        return true;
    }
    return false;
}

std::optional<std::int64_t> ReadInteger(Reader& r, const Json& j, std::int64_t min, std::int64_t max) {
    // Goes by how the number was written: 3 is an integer, 3.0 is a float and is refused.
    if (!j.is_number_integer()) {
        r.Error("expected an integer");
        return std::nullopt;
    }
    bool inRange = false;
    std::int64_t value = 0;
    // Compared as unsigned before the conversion, since a value of 2^63 or more does not fit an
    // int64. Only `max` is tested here, which is enough as long as `min` is not above zero.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        inRange = u <= static_cast<std::uint64_t>(max);
        value = inRange ? static_cast<std::int64_t>(u) : 0;
    } else {
        value = j.get<std::int64_t>();
        inRange = value >= min && value <= max;
    }
    if (!inRange) {
        r.Error(fmt::format("integer out of range ({} to {})", min, max));
        return std::nullopt;
    }
    return value;
}

// The pointer leads into the JSON document itself and lasts only as long as `j` does. Null means
// that the error has already been reported.
const std::string* ReadString(Reader& r, const Json& j) {
    if (!j.is_string()) {
        r.Error("expected a string");
        return nullptr;
    }
    return &j.get_ref<const std::string&>();
}

// Three outcomes: nullopt for an error already reported, an empty view for null or "", otherwise
// the name. The view borrows the document's string.
std::optional<std::string_view> ReadReferenceName(Reader& r, const Json& j) {
    if (j.is_null()) {
        return std::string_view();
    }
    const std::string* text = ReadString(r, j);
    if (text == nullptr) {
        return std::nullopt;
    }
    return std::string_view(*text);
}

// An empty array gives 0, which is a valid size; only nullopt means failure.
std::optional<std::size_t> ReadArray(Reader& r, const Json& j) {
    if (!j.is_array()) {
        r.Error("expected an array");
        return std::nullopt;
    }
    return j.size();
}

// The index is not checked, so it must lie below the size that ReadArray returned.
const Json& Element(const Json& array, std::size_t index) {
    return array[index];
}

void ReadRecord(Reader& r, const Json& j, const FieldList& fields, void* target) {
    ReadFields(r, j, fields, target, {});
}

void ReadFields(Reader& r, const Json& j, const FieldList& fields, void* target,
                std::initializer_list<std::string_view> reserved) {
    if (!j.is_object()) {
        r.Error("expected an object");
        return;
    }
    // Walks the keys of the document, not the list of fields: a member that the JSON does not
    // mention keeps the value it has in `target`.
    for (const auto& [key, value] : j.get_ref<const Json::object_t&>()) {
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) {
            continue;
        }
        // Opened before the lookup, so that errors from the field's reader and "unknown field"
        // both point at this key.
        const auto step = r.At(key);
        if (const FieldEntry* field = fields.Find(key)) {
            // `target` is untyped here and must be an object of the class that `fields` describes.
            field->read(r, value, target);
        } else {
            r.Error("unknown field");
        }
    }
}

// Expects `j` to be an object already: get_ref throws on another type instead of reporting.
void ReportUnknownKeys(Reader& r, const Json& j, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : j.get_ref<const Json::object_t&>()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            const auto step = r.At(key);
            r.Error("unknown field");
        }
    }
}

void ReportUnknownEnum(Reader& r, std::string_view value, const std::vector<std::string_view>& names) {
    r.Error(fmt::format("unknown enum value '{}' (expected one of {})", value, fmt::join(names, ", ")));
}

std::string TypeName(const Content& content, std::type_index type) {
    const std::string_view registered = content.ComponentTypeName(type);
    if (!registered.empty()) {
        return std::string(registered);
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Copied before the buffer is freed. If demangling fails, the raw type name serves instead,
    // and freeing the null pointer is harmless.
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);  // NOLINT: the demangler hands out malloc'd memory
    // Keep the class name only: "Kesto::Core::Raft" reads as "Raft" in content messages.
    const auto templateStart = name.find('<');
    // Searching backwards from the '<' ignores scopes inside template arguments:
    // "engine::Curve<engine::Color>" becomes "Curve<engine::Color>". Without a '<' the whole name
    // is searched.
    const auto lastScope = name.rfind("::", templateStart);
    if (lastScope != std::string::npos) {
        name.erase(0, lastScope + 2);
    }
    return name;
}

// --- asset checks ---

}  // namespace engine::detail

namespace engine {

// The pointer is relative to what is being checked: with the prefix "/components/2", "/speed" is
// reported as "/components/2/speed".
void CheckContext::Error(std::string_view pointer, std::string message) {
    ++_errorCount;
    _sink.Add(_file, _prefix + std::string(pointer), std::move(message));
}

}  // namespace engine

namespace engine::detail {

// --- files ---

ContentError LoadFailure::AsError() const {
    // The empty pointer stands for the document as a whole, as no single value is to blame.
    return {file, "", missing ? std::string("missing file") : "invalid JSON: " + detail};
}

std::string LoadFailure::AsReference() const {
    return missing ? fmt::format("missing file '{}'", file)
                   : fmt::format("invalid JSON in '{}': {}", file, detail);
}

bool ParseFile(const std::filesystem::path& path, const std::string& fileName, Json& out,
               LoadFailure& failure) {
    // Read with the system's own calls: a stream's buffer and locale cost more than the read itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // Opening a directory for reading can succeed, so the mode is tested too. Any failure at this
    // stage counts as missing, whatever its cause.
    if (fd < 0 || ::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        failure = {true, fileName, {}};
        return false;
    }
    std::string text;
    // The reported size is only a first guess for the buffer; the loop reads until the end of the
    // file.
    text.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0);
    std::size_t filled = 0;
    while (true) {
        // A full buffer must grow before the next read, because a read of zero bytes returns 0 and
        // would look like the end. A 100-byte file thus grows to 4196 and ends on the following
        // read.
        if (filled == text.size()) {  // a file that grew, or one that does not tell its size
            text.resize(text.size() + 4096);
        }
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        // A signal interrupted the call before it read anything, so it is simply repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Cuts off the unused zero bytes, which the parser would otherwise see as part of the text.
    text.resize(filled);
    // A refusal by the quick parser is not yet an error: the library then parses the same text and
    // supplies either the value or the message with its position.
    if (QuickParseJson(text, out)) {
        return true;
    }
    try {
        out = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // Drop the library's "[json.exception.parse_error.101] " prefix: authors need the position.
        std::string what = e.what();
        const auto bracket = what.find("] ");
        failure = {false, fileName, bracket == std::string::npos ? what : what.substr(bracket + 2)};
        return false;
    }
    return true;
}

}  // namespace engine::detail
