#pragma once

// The localization tables: one JSON text per language, content/localization/<Language>.json,
//
//     {"items": [{"key": "LEVEL", "value": "LEVEL"}, {"key": "DEFEAT", "value": "DEFEAT"}]}
//
// named after the platform language it serves ("English", "Japanese", "ChineseSimplified").
// English holds every key the interface uses; every other table holds the same keys.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kesto::Localization {

struct LocalizationItem {
    std::string key;
    std::string value;
    LocalizationItem() = default;
    LocalizationItem(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
};

struct LocalizationData {
    std::vector<LocalizationItem> items;
};

// Something wrong in a table: where (a JSON pointer, "" for the whole text) and what.
struct TableProblem {
    std::string pointer;
    std::string message;
};

// Reads a table. Items that are not an object with the strings "key" and "value" are left out; of
// items with the same key the first is kept. The same name twice in one JSON object (which JSON
// readers settle silently by keeping the last) and a key given twice are reported. False when the
// text is not a table at all (not JSON, no "items" list), with the reason in `problems`.
bool ReadLocalizationTable(std::string_view text, LocalizationData& out, std::vector<TableProblem>& problems);

}  // namespace Kesto::Localization
