/*
 * Chooses one table for the device's language, loads it into a map and rewrites the scene's texts
 * through that map. Awake runs these steps in order, since each uses the result of the one before,
 * and registers the manager that the static Localize asks. A lookup that finds nothing gives back
 * its key, so a missing table or entry shows the key on the screen. CheckLocalizationTable stands
 * apart from the running manager and shares only the table reader with it.
 */
#include "game/Localization/LocalizationManager.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "engine/content/Content.h"
#include "engine/core/Core.h"
#include "engine/platform/Locale.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Graphics.h"

namespace Kesto::Localization {

namespace {

// The name GetAsset takes, without the content folder and the extension that TableFile adds for
// messages.
constexpr const char* ReferenceTable = "localization/English";

// "content/localization/German.json", as content errors name a table.
std::string TableFile(const engine::TextAsset& table) {
    return "content/localization/" + table.name + ".json";
}

}  // namespace

LocalizationManager* LocalizationManager::SceneLocalization() {
    return _sceneLocalization.get();
}

std::string LocalizationManager::Localize(const std::string& key) {
    const LocalizationManager* manager = _sceneLocalization.get();
    return manager != nullptr ? manager->GetLocalizetedValue(key) : key;
}

void LocalizationManager::Fields(engine::Fields<LocalizationManager>& f) {
    f.Field("_libLang", &LocalizationManager::_libLang);
}

void LocalizationManager::Awake() {
    // The latest manager to wake takes over from an earlier one without an error.
    _sceneLocalization = this;
    ChooseLang();
    LoadLocalizatedText(_lang);
    SetLangToScene();
}

void LocalizationManager::OnDestroy() {
    // If a newer manager has already registered, destroying the older one leaves it in place.
    if (_sceneLocalization.get() == this) {
        _sceneLocalization = nullptr;
    }
}

void LocalizationManager::ChooseLang() {
    _lang = _libLang.empty() ? engine::AssetRef<engine::TextAsset>() : _libLang.front();
    const std::string language = engine().platform().device().language();
    engine::Log::Info("Device language: {}", language);
    for (const auto& table : _libLang) {
        // The name must match exactly, and the first match wins. Empty references are passed over.
        if (table && table->name == language) {
            _lang = table;
            break;
        }
    }
    if (!_lang && !_libLang.empty()) {
        _lang = _libLang.front();
    }
}

void LocalizationManager::LoadLang() {
    LoadLocalizatedText(_lang);
}

void LocalizationManager::LoadLocalizatedText(const engine::AssetRef<engine::TextAsset>& lib) {
    // Cleared even when `lib` is empty, so texts of the previous table do not linger and each
    // lookup then returns its key.
    _localizedText.clear();
    if (lib) {
        LocalizationData data;
        std::vector<TableProblem> problems;
        // The result is not needed: a text that is no table leaves `data` empty and its reason in
        // `problems`.
        ReadLocalizationTable(lib->text, data, problems);
        for (const TableProblem& problem : problems) {
            // A problem with a place reads "content/localization/German.json: /items/3/key: ...";
            // one about the whole text has an empty pointer, and its second colon is dropped.
            engine::Log::Error("{}: {}{}{}", TableFile(*lib), problem.pointer,
                               problem.pointer.empty() ? "" : ": ", problem.message);
        }
        for (LocalizationItem& item : data.items) {
            _localizedText.emplace(std::move(item.key), std::move(item.value));
        }
    }
    // Means that a load has been tried, not that it found entries: it is also set for an empty
    // reference or an unreadable table.
    isReady = true;
}

std::string LocalizationManager::GetLocalizetedValue(const std::string& key) const {
    const auto found = _localizedText.find(key);
    return found != _localizedText.end() ? found->second : key;
}

std::string LocalizationManager::languageName() const {
    return _lang ? _lang->name : std::string();
}

// Uses each text's present content as its key. A translated text holds its value from then on, so
// LoadLang, which only refills the map, does not change what is already shown.
void LocalizationManager::SetLangToScene() {
    for (engine::ui::Text* text : gameObject().scene().FindObjectsOfType<engine::ui::Text>(true)) {
        std::string value = GetLocalizetedValue(text->text());
        if (value != "Error") {
            text->SetText(std::move(value));
        }
    }
}

void LocalizationManager::Check(engine::CheckContext& check) const {
    if (_libLang.empty()) {
        check.Error("/_libLang", "list at least one table (the first serves languages without one)");
    }
    for (std::size_t i = 0; i < _libLang.size(); ++i) {
        if (!_libLang[i]) {
            continue;  // an empty or unreadable reference is reported where it is read
        }
        // Looks only at earlier entries, so the repeat is the one reported: for English, German,
        // English the error is at /_libLang/2. ChooseLang stops at the first match and would not
        // reach the repeat.
        for (std::size_t j = 0; j < i; ++j) {
            if (_libLang[j] && _libLang[j]->name == _libLang[i]->name) {
                check.Error("/_libLang/" + std::to_string(i),
                            "the table '" + _libLang[i]->name + "' is listed twice");
            }
        }
    }
}

void CheckLocalizationTable(const engine::TextAsset& table, engine::CheckContext& check) {
    LocalizationData data;
    std::vector<TableProblem> problems;
    const bool read = ReadLocalizationTable(table.text, data, problems);
    for (const TableProblem& problem : problems) {
        check.Error(problem.pointer, problem.message);
    }
    const auto& names = engine::PlatformLanguages();
    // "Unknown" is refused even if the platform's list contains it.
    if (std::find(names.begin(), names.end(), table.name) == names.end() || table.name == "Unknown") {
        check.Error("", "'" + table.name +
                            "' is not a language the device can report (name the file after one: English, "
                            "German, Japanese, ChineseSimplified, ...)");
    }
    // An unreadable table would be reported again for each English key, and the English table has
    // nothing to be compared with.
    if (!read || table.name == "English") {
        return;
    }
    std::shared_ptr<engine::TextAsset> english;
    try {
        english = check.content().GetAsset<engine::TextAsset>(ReferenceTable);
    } catch (const engine::Error&) {
        check.Error("", "there is no English table (content/localization/English.json) to compare it with");
        return;
    }
    // Every other table is held to the English one: read it once for all of them (the content
    // check before each start reads every table), again only when its text is not the same.
    thread_local std::string referenceText;
    // One copy per thread, so checks on several threads need no lock.
    thread_local LocalizationData reference;
    if (reference.items.empty() || referenceText != english->text) {
        std::vector<TableProblem> ignored;  // the English table reports its own problems
        ReadLocalizationTable(english->text, reference, ignored);
        referenceText = english->text;
    }
    std::unordered_set<std::string_view> keys;  // of `data`, which outlives it
    for (const LocalizationItem& item : data.items) {
        keys.insert(item.key);
    }
    // Compares one way: with LEVEL and DEFEAT in English, a table holding only LEVEL gets an error
    // for DEFEAT, while keys that English lacks are not reported.
    for (const LocalizationItem& item : reference.items) {
        if (keys.count(item.key) == 0) {
            check.Error("/items",
                        table.name + " has no text for the key '" + item.key + "' of the English table");
        }
    }
}

}  // namespace Kesto::Localization
