#pragma once

#include "PreferencesStoring.h"
#include "UserDefaults.h"

#include <memory>
#include <mutex>
#include <string>

namespace nimbrel {

// Keeps each preference as its own value in the user defaults. Reads repair bad stored values;
// every read and write goes straight to the defaults, so several stores over the same defaults
// always agree. Safe to call from any thread.
class PreferencesStore : public PreferencesStoring {
public:
    // The primary keys under which the five fields are stored.
    struct Keys {
        std::string displayMode = "displayMode";
        std::string bothDirectionsStyle = "bothDirectionsStyle";
        std::string manualDirection = "manualDirection";
        std::string singleDirectionArrowStyle = "singleDirectionArrowStyle";
        std::string launchAtLogin = "launchAtLogin";

        static Keys defaults() { return {}; }

        friend bool operator==(const Keys&, const Keys&) = default;
    };

    explicit PreferencesStore(std::shared_ptr<UserDefaults> userDefaults = UserDefaults::standard(),
                              Keys keys = Keys::defaults());

    const Keys& keys() const { return m_keys; }
    const std::shared_ptr<UserDefaults>& userDefaults() const { return m_userDefaults; }

    // Synchronous forms, for callers that hold a PreferencesStore itself. A load is five single-key
    // reads; a save is five single-key writes that reach the file in one atomic write.
    AppPreferences loadPreferencesNow();
    void savePreferencesNow(const AppPreferences& preferences);
    void resetToDefaults();

    QCoro::Task<AppPreferences> loadPreferences() override;
    QCoro::Task<> savePreferences(AppPreferences preferences) override;

    DisplayMode getDisplayMode();
    void setDisplayMode(DisplayMode value);
    BothDirectionsStyle getBothDirectionsStyle();
    void setBothDirectionsStyle(BothDirectionsStyle value);
    NetworkDirection getManualDirection();
    void setManualDirection(NetworkDirection value);
    SingleDirectionArrowStyle getSingleDirectionArrowStyle();
    void setSingleDirectionArrowStyle(SingleDirectionArrowStyle value);
    bool getLaunchAtLogin();
    void setLaunchAtLogin(bool value);

private:
    template <RawValueEnum E>
    E readChoice(const std::string& primaryKey, std::string_view fallbackKey, E defaultValue);
    void write(const std::string& key, Json value);

    std::shared_ptr<UserDefaults> m_userDefaults;
    const Keys m_keys;
    std::mutex m_mutex;
};

} // namespace nimbrel
