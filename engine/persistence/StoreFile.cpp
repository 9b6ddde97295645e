/*
 * Turns a Prefs store into a checksummed JSON text file and reads such a file back. Exporting
 * takes a snapshot of the store, renders it to text, writes that to a temporary file beside the
 * target and then renames it. Importing checks the size, reads the whole file, parses and verifies
 * it into a separate map, and hands that map to Prefs::ReplaceAll once everything has passed.
 * Failures come back as a StoreFileResult with a problem kind and a message for the player. Both
 * directions share one checksum routine, so a change to it makes existing files read as damaged.
 */
#include "engine/persistence/StoreFile.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// Written to the "format" field and also searched for, in quotes, in text that does not parse.
// Changing it turns every earlier export into a foreign file.
constexpr const char* Format = "driftholm-store";
// The parser accepts 1 up to this number and treats them all alike, so raising it means the parser
// must still understand the older layouts.
constexpr int Version = 1;
// No store of this game comes near this size (a few hundred keys): a bigger file is something
// else, and is not read into memory whole.
constexpr std::uintmax_t MaxFileBytes = 64u * 1024u * 1024u;

// Strict check that decides whether text can go into JSON as it is, since dump() throws on invalid
// UTF-8. The lead byte gives the sequence length and its first bits, and each following byte adds
// six more: E2 82 AC gives 2, then 0x82, then 0x20AC. Empty text is valid.
bool ValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t cp = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            cp = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            cp = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            cp = byte & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text must be caught before the loop below reads its
        // following bytes.
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
        // decodes to 0, below 0x80 for length 2, and is refused as overlong. Surrogates and values
        // above 0x10FFFF are refused too.
        constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < Smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without the cast a byte such as 0xFF could be a negative char, and the shift would index
        // before the digit table.
        const auto b = static_cast<unsigned char>(c);
        hex += Digits[b >> 4];
        hex += Digits[b & 0x0F];
    }
    return hex;
}

// Reverses ToHex and accepts just what it writes: lowercase digits in pairs, so "4a" becomes 4 *
// 16 + 10 = 74. Empty hex gives empty bytes. On false, `bytes` may hold a partly decoded prefix.
bool FromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
    };
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// FNV-1a, 64 bits, over every key, type and value with their lengths, so that no two different
// stores give the same bytes to hash.
std::string Checksum(const std::map<std::string, Prefs::Value>& values) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    };
    for (const auto& [key, value] : values) {
        // A store with the int 5 under "a" hashes the bytes "1:ai5;", and one with the string "5"
        // hashes "1:as1:5;", so a change of type alone changes the sum.
        add(fmt::format("{}:", key.size()));
        add(key);
        if (const int* number = std::get_if<int>(&value)) {
            add(fmt::format("i{};", *number));
        } else {
            const std::string& text = std::get<std::string>(value);
            add(fmt::format("s{}:", text.size()));
            add(text);
            add(";");
        }
    }
    return fmt::format("fnv1a64:{:016x}", hash);
}

// The field name records the encoding: a reader knows from `hexName` that it must decode the text,
// so arbitrary bytes survive the round trip.
void PutText(Json& entry, const char* name, const char* hexName, const std::string& text) {
    if (ValidUtf8(text)) {
        entry[name] = text;
    } else {
        entry[hexName] = ToHex(text);
    }
}

// One of `name` (a string) or `hexName` (its bytes in hex), exactly one; false when neither or both.
bool GetText(const Json& entry, const char* name, const char* hexName, std::string& text) {
    const bool plain = entry.contains(name);
    const bool hex = entry.contains(hexName);
    if (plain == hex) {
        return false;
    }
    const Json& field = entry[plain ? name : hexName];
    if (!field.is_string()) {
        return false;
    }
    if (plain) {
        text = field.get<std::string>();
        return true;
    }
    return FromHex(field.get<std::string>(), text);
}

StoreFileResult Refused(StoreFileProblem problem, std::string message) {
    StoreFileResult result;
    result.problem = problem;
    result.message = std::move(message);
    return result;
}

}  // namespace

// The ordered JSON type keeps fields in insertion order and the map is sorted by key, so equal
// stores give identical text.
std::string StoreFileText(const std::map<std::string, Prefs::Value>& values) {
    Json doc;
    doc["format"] = Format;
    doc["version"] = Version;
    doc["count"] = values.size();
    doc["checksum"] = Checksum(values);
    Json entries = Json::array();
    for (const auto& [key, value] : values) {
        Json entry;
        PutText(entry, "key", "keyHex", key);
        if (const int* number = std::get_if<int>(&value)) {
            entry["int"] = *number;
        } else {
            PutText(entry, "string", "stringHex", std::get<std::string>(value));
        }
        entries.push_back(std::move(entry));
    }
    doc["values"] = std::move(entries);
    // One entry a line: a person can read it, and a diff of two exports shows what changed.
    std::string text = "{\n";
    bool first = true;
    for (const auto& [name, field] : doc.items()) {
        text += first ? "" : ",\n";
        first = false;
        text += "  " + Json(name).dump() + ": ";
        if (name == "values") {
            text += "[";
            for (std::size_t i = 0; i < field.size(); ++i) {
                // dump() without an indent stays on one line and escapes newlines inside strings,
                // which keeps an entry from spilling over several lines.
                text += (i == 0 ? "\n    " : ",\n    ") + field[i].dump();
            }
            text += field.empty() ? "]" : "\n  ]";
        } else {
            text += field.dump();
        }
    }
    return text + "\n}\n";
}

// Verifies from the outside in: JSON syntax, format, version, layout, entries, count, checksum.
// `values` is emptied first and filled at the very end, so after a failure it is empty and never
// half read. `name` is used just for messages.
StoreFileResult ParseStoreFile(std::string_view text, std::map<std::string, Prefs::Value>& values,
                               const std::string& name) {
    values.clear();
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // When the text does not parse there is no document to ask for its format, so the raw text is
    // searched for the quoted marker to tell a broken export from an unrelated file.
    const bool marked = text.find(std::string("\"") + Format + "\"") != std::string_view::npos;
    if (doc.is_discarded()) {
        return marked ? Refused(StoreFileProblem::Damaged,
                                name + " is a damaged progress file: it is cut short or its text was changed")
                      : Refused(StoreFileProblem::Foreign, name + " is not a Driftholm progress file");
    }
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != Format) {
        return Refused(StoreFileProblem::Foreign, name + " is not a Driftholm progress file");
    }
    const auto damaged = [&name](const std::string& what) {
        return Refused(StoreFileProblem::Damaged, name + " is a damaged progress file: " + what);
    };
    if (!doc.contains("version") || !doc["version"].is_number_integer()) {
        return damaged("it has no version");
    }
    // Tested before the other fields, so a file from a later version with a different layout is
    // reported as newer and not as damaged.
    if (doc["version"].get<long long>() > Version) {
        return Refused(StoreFileProblem::Newer,
                       fmt::format("{} comes from a newer version of the game (file version {}, this game "
                                   "reads {}): update the game to import it",
                                   name, doc["version"].get<long long>(), Version));
    }
    if (doc["version"].get<long long>() < 1) {
        return damaged("its version is not one the game ever wrote");
    }
    // The parser stores a non-negative whole number as unsigned, so this also turns away a
    // negative or fractional count before it is read as a size below.
    if (!doc.contains("values") || !doc["values"].is_array() || !doc.contains("count") ||
        !doc["count"].is_number_unsigned() || !doc.contains("checksum") || !doc["checksum"].is_string()) {
        return damaged("its values, count or checksum are missing");
    }
    std::map<std::string, Prefs::Value> read;
    for (const Json& entry : doc["values"]) {
        std::string key;
        if (!entry.is_object() || !GetText(entry, "key", "keyHex", key)) {
            // Every earlier entry added exactly one key, so the size plus one is the position of
            // this entry, counted from 1.
            return damaged(fmt::format("entry {} has no key", read.size() + 1));
        }
        // Counts which of the three value fields are present. An entry with both "int" and
        // "string" gives 2 and one with neither gives 0, and both are refused.
        const int kinds = static_cast<int>(entry.contains("int")) +
                          static_cast<int>(entry.contains("string")) +
                          static_cast<int>(entry.contains("stringHex"));
        Prefs::Value value;
        std::string textValue;
        if (kinds != 1) {
            return damaged("the key '" + key + "' has no single value");
        }
        if (entry.contains("int")) {
            const Json& number = entry["int"];
            if (!number.is_number_integer() || number.get<long long>() < INT_MIN ||
                number.get<long long>() > INT_MAX) {
                return damaged("the key '" + key + "' holds no whole number");
            }
            value = static_cast<int>(number.get<long long>());
        } else if (GetText(entry, "string", "stringHex", textValue)) {
            value = std::move(textValue);
        } else {
            return damaged("the key '" + key + "' holds no text");
        }
        // emplace keeps the first entry and reports a repeated key. The key may already have been
        // moved from here, so the message does not name it.
        if (!read.emplace(std::move(key), std::move(value)).second) {
            return damaged("a key is listed twice");
        }
    }
    // A lost entry would fail the checksum as well, but testing the count first gives the more
    // exact message, such as 3 of the 4 keys.
    if (read.size() != doc["count"].get<std::size_t>()) {
        return damaged(fmt::format("it holds {} of the {} keys it was written with", read.size(),
                                   doc["count"].get<std::size_t>()));
    }
    // Computed from the parsed map and not from the text, so changed spacing or reordered entries
    // still pass while a changed key or value does not.
    if (doc["checksum"].get<std::string>() != Checksum(read)) {
        return damaged("its keys or values were changed after it was written");
    }
    values = std::move(read);
    StoreFileResult result;
    result.keys = values.size();
    return result;
}

// The order matters: fflush hands the stdio buffer to the system, fsync puts it on the disk, and
// the rename comes last. The ".part" file lies in the same folder as the target, so the rename
// stays on one file system and replaces an existing export in one step.
StoreFileResult ExportStore(const Prefs& prefs, const std::filesystem::path& file) {
    const std::map<std::string, Prefs::Value> values = prefs.All();
    const std::string text = StoreFileText(values);
    std::filesystem::path part = file;
    part += ".part";
    // Every failure goes through here so that no ".part" file is left behind. The reason is
    // already a string when this runs, so the removal cannot disturb the errno it was made from.
    const auto failed = [&file, &part](const std::string& why) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return Refused(StoreFileProblem::Unwritable, "cannot write " + file.string() + ": " + why);
    };
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        return failed("it is a folder");
    }
    std::FILE* out = std::fopen(part.string().c_str(), "wb");
    if (out == nullptr) {
        return failed(std::error_code(errno, std::generic_category()).message());
    }
    // On the disk before it takes the name: a crash leaves the old file or the whole new one.
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                         std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
    // Kept before fclose, which may overwrite errno with its own.
    const int error = errno;
    // fclose stands first in the condition so that the file is closed even when the write failed.
    // It can also report an error of its own, and then errno is the one to show.
    if (std::fclose(out) != 0 || !written) {
        return failed(std::error_code(written ? errno : error, std::generic_category()).message());
    }
    std::filesystem::rename(part, file, ec);
    if (ec) {
        return failed(ec.message());
    }
    StoreFileResult result;
    result.keys = values.size();
    result.message =
        fmt::format("exported {} key{} to {}", values.size(), values.size() == 1 ? "" : "s", file.string());
    return result;
}

// Leaves `prefs` untouched until the whole file has been verified, and then relies on ReplaceAll
// to swap the contents in one transaction.
StoreFileResult ImportStore(Prefs& prefs, const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        return Refused(StoreFileProblem::Missing, name + " is a folder, not a progress file");
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        return Refused(StoreFileProblem::Missing, "there is no progress file at " + name);
    }
    // Tested before the buffer below is allocated at the size of the file.
    if (size > MaxFileBytes) {
        return Refused(StoreFileProblem::Foreign, name + " is not a Driftholm progress file (far too large)");
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // read() fails if it gets fewer bytes than asked for, so a file that shrank since its size was
    // taken is refused. An empty file passes here and is then refused by the parser as foreign.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        return Refused(StoreFileProblem::Missing, "cannot read " + name);
    }
    std::map<std::string, Prefs::Value> values;
    StoreFileResult result = ParseStoreFile(text, values, name);
    if (!result) {
        return result;
    }
    std::string error;
    if (!prefs.ReplaceAll(std::move(values), error)) {
        return Refused(StoreFileProblem::Unwritable, "cannot write the store: " + error);
    }
    // The count comes from the parse result because `values` has been moved into the store.
    result.message = fmt::format("imported {} key{} from {}", result.keys, result.keys == 1 ? "" : "s", name);
    return result;
}

}  // namespace engine
