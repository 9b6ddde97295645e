#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/Localization/LocalizationData.h"

namespace Kesto::Localization {

// Turns keys into the texts of the device's language. The scene lists one table per language
// (content/localization/<Language>.json), the first being the one used when the device's
// language has none. On creation the manager picks the table, loads it and translates every text
// of the scene that is one of its keys; code asks for the rest:
//
//     _title->SetText(LocalizationManager::SceneLocalization->GetLocalizetedValue("STAGECLEAR"));
class LocalizationManager : public engine::Behaviour {
public:
    // The manager of the running scene, or null.
    static LocalizationManager* SceneLocalization();
    // The scene's translation of `key`; the key itself without a manager or a translation.
    static std::string Localize(const std::string& key);

    void Awake() override;
    void OnDestroy() override;

    // The table's text for `key`, or the key itself when the table has none.
    std::string GetLocalizetedValue(const std::string& key) const;
    // Loads the chosen table again.
    void LoadLang();
    // Replaces the loaded dictionary with the table's items; problems in the table are logged
    // (file and JSON path) and the items that can be read are used.
    void LoadLocalizatedText(const engine::AssetRef<engine::TextAsset>& lib);
    bool GetIsReady() const { return isReady; }

    // The chosen table's name ("English", "Japanese"), empty before one is chosen.
    std::string languageName() const;

    void Check(engine::CheckContext& check) const;
    static void Fields(engine::Fields<LocalizationManager>& f);

private:
    // Picks the table whose name is the device's language, else the first.
    void ChooseLang();
    // Translates every text of the scene, active or not, that is a key of the table ("Error"
    // as a value leaves the text alone).
    void SetLangToScene();

    static inline engine::Ref<LocalizationManager> _sceneLocalization;

    std::vector<engine::AssetRef<engine::TextAsset>> _libLang;
    std::unordered_map<std::string, std::string> _localizedText;
    engine::AssetRef<engine::TextAsset> _lang;
    bool isReady = false;
};

// The content check of one table (registered for content/localization/): it reads, its keys are
// unique, its name is a platform language and it has every key of the English table.
void CheckLocalizationTable(const engine::TextAsset& table, engine::CheckContext& check);

}  // namespace Kesto::Localization
