#include "game/Localization/LocalizationData.h"

#include <fmt/format.h>

#include <set>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/content/JsonParse.h"

namespace Kesto::Localization {

namespace {

using Json = nlohmann::json;

std::string Escape(const std::string& key) {
    std::string out;
    for (const char c : key) {
        out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    }
    return out;
}

// Walks the text as the reader does and notes every name met twice in one object, with its
// JSON pointer.
class DuplicateNames : public nlohmann::json_sax<Json> {
public:
    std::vector<TableProblem> found;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        _frames.push_back({true, {}, {}, 0});
        return true;
    }
    bool key(string_t& name) override {
        Frame& frame = _frames.back();
        frame.key = name;
        if (!frame.names.insert(name).second) {
            found.push_back({Pointer(), fmt::format("the name '{}' appears twice in this object", name)});
        }
        return true;
    }
    bool end_object() override {
        _frames.pop_back();
        return Value();
    }
    bool start_array(std::size_t) override {
        _frames.push_back({false, {}, {}, 0});
        return true;
    }
    bool end_array() override {
        _frames.pop_back();
        return Value();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct Frame {
        bool object = false;
        std::set<std::string> names;
        std::string key;
        std::size_t index = 0;  // in an array: how many elements are complete
    };

    bool Value() {
        if (!_frames.empty() && !_frames.back().object) {
            ++_frames.back().index;
        }
        return true;
    }
    std::string Pointer() const {
        std::string pointer;
        for (const Frame& frame : _frames) {
            pointer += "/" + (frame.object ? Escape(frame.key) : std::to_string(frame.index));
        }
        return pointer;
    }

    std::vector<Frame> _frames;
};

// The entries of a parsed table, in either of the parsers' kinds of document.
template <class Document>
bool ReadItems(const Document& doc, LocalizationData& out, std::vector<TableProblem>& problems) {
    const auto items = doc.is_object() ? doc.find("items") : doc.end();
    if (!doc.is_object()) {
        problems.push_back({"", "expected an object with a list \"items\""});
        return false;
    }
    if (items == doc.end()) {
        problems.push_back({"/items", "missing: the list of entries"});
        return false;
    }
    if (!items->is_array()) {
        problems.push_back({"/items", "expected a list of entries"});
        return false;
    }
    std::unordered_map<std::string_view, std::size_t> seen;  // key (in the document) -> its item
    for (std::size_t i = 0; i < items->size(); ++i) {
        const auto& item = (*items)[i];
        const auto at = [i] { return "/items/" + std::to_string(i); };  // spelt out for a problem only
        const auto key = item.is_object() ? item.find("key") : item.end();
        const auto value = item.is_object() ? item.find("value") : item.end();
        if (key == item.end() || value == item.end() || !key->is_string() || !value->is_string()) {
            problems.push_back({at(), "expected an object with the strings \"key\" and \"value\""});
            continue;
        }
        const std::string& name = key->template get_ref<const std::string&>();
        const auto [first, added] = seen.emplace(name, i);
        if (!added) {
            problems.push_back({at() + "/key", fmt::format("the key '{}' is given twice (first at /items/{})",
                                                           name, first->second)});
            continue;
        }
        out.items.emplace_back(name, value->template get<std::string>());
    }
    return true;
}

}  // namespace

bool ReadLocalizationTable(std::string_view text, LocalizationData& out,
                           std::vector<TableProblem>& problems) {
    out.items.clear();
    // Every table is read before each start. A plain one (no error, no name twice in an object, no
    // \u escape) goes through the content's quick reader, with nothing for the walk below to find;
    // the general parser reads the rest and words their errors.
    engine::detail::Json quick;
    if (engine::detail::QuickParseJson(text, quick)) {
        return ReadItems(quick, out, problems);
    }
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        problems.push_back({"", std::string("invalid JSON: ") + e.what()});
        return false;
    }
    DuplicateNames duplicates;
    Json::sax_parse(text.begin(), text.end(), &duplicates);
    problems.insert(problems.end(), duplicates.found.begin(), duplicates.found.end());
    return ReadItems(doc, out, problems);
}

}  // namespace Kesto::Localization
