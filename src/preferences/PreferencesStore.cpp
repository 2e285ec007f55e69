#include "PreferencesStore.h"

#include "AppConfiguration.h"

namespace nimbrel {

PreferencesStore::PreferencesStore(std::shared_ptr<UserDefaults> userDefaults, Keys keys)
    : m_userDefaults(std::move(userDefaults)), m_keys(std::move(keys))
{}

template <RawValueEnum E>
E PreferencesStore::readChoice(const std::string& primaryKey, std::string_view fallbackKey,
                               E defaultValue)
{
    std::lock_guard lock(m_mutex);
    if (const auto stored = m_userDefaults->object(primaryKey)) {
        if (stored->is_string()) {
            if (auto choice = fromRawValue<E>(stored->get_ref<const std::string&>())) {
                return *choice;
            }
        }
        // Repair: whatever is there is not a choice we know, so store the default in its place.
        m_userDefaults->set(primaryKey, std::string(rawValue(defaultValue)));
        return defaultValue;
    }
    // Older settings under the prefixed keys are honoured, never changed.
    if (const auto fallback = m_userDefaults->string(fallbackKey)) {
        if (auto choice = fromRawValue<E>(*fallback)) {
            return *choice;
        }
    }
    return defaultValue;
}

void PreferencesStore::write(const std::string& key, Json value)
{
    std::lock_guard lock(m_mutex);
    m_userDefaults->set(key, std::move(value));
}

DisplayMode PreferencesStore::getDisplayMode()
{
    return readChoice(m_keys.displayMode, AppConfiguration::PersistenceKeys::displayMode,
                      AppPreferences::defaults().displayMode);
}

void PreferencesStore::setDisplayMode(DisplayMode value)
{
    write(m_keys.displayMode, value);
}

BothDirectionsStyle PreferencesStore::getBothDirectionsStyle()
{
    return readChoice(m_keys.bothDirectionsStyle,
                      AppConfiguration::PersistenceKeys::bothDirectionsStyle,
                      AppPreferences::defaults().bothDirectionsStyle);
}

void PreferencesStore::setBothDirectionsStyle(BothDirectionsStyle value)
{
    write(m_keys.bothDirectionsStyle, value);
}

NetworkDirection PreferencesStore::getManualDirection()
{
    return readChoice(m_keys.manualDirection, AppConfiguration::PersistenceKeys::manualDirection,
                      AppPreferences::defaults().manualDirection);
}

void PreferencesStore::setManualDirection(NetworkDirection value)
{
    write(m_keys.manualDirection, value);
}

SingleDirectionArrowStyle PreferencesStore::getSingleDirectionArrowStyle()
{
    return readChoice(m_keys.singleDirectionArrowStyle,
                      AppConfiguration::PersistenceKeys::singleDirectionArrowStyle,
                      AppPreferences::defaults().singleDirectionArrowStyle);
}

void PreferencesStore::setSingleDirectionArrowStyle(SingleDirectionArrowStyle value)
{
    write(m_keys.singleDirectionArrowStyle, value);
}

bool PreferencesStore::getLaunchAtLogin()
{
    std::lock_guard lock(m_mutex);
    if (const auto stored = m_userDefaults->object(m_keys.launchAtLogin)) {
        if (stored->is_boolean()) {
            return stored->get<bool>();
        }
        if (stored->is_number()) {
            return stored->get<double>() != 0.0;
        }
        m_userDefaults->set(m_keys.launchAtLogin, false);
        return false;
    }
    const std::string_view fallbackKey = AppConfiguration::PersistenceKeys::launchAtLogin;
    if (m_userDefaults->object(fallbackKey)) {
        return m_userDefaults->boolean(fallbackKey);
    }
    return false;
}

void PreferencesStore::setLaunchAtLogin(bool value)
{
    write(m_keys.launchAtLogin, value);
}

AppPreferences PreferencesStore::loadPreferencesNow()
{
    AppPreferences preferences;
    preferences.displayMode = getDisplayMode();
    preferences.bothDirectionsStyle = getBothDirectionsStyle();
    preferences.manualDirection = getManualDirection();
    preferences.singleDirectionArrowStyle = getSingleDirectionArrowStyle();
    preferences.launchAtLogin = getLaunchAtLogin();
    return preferences;
}

void PreferencesStore::savePreferencesNow(const AppPreferences& preferences)
{
    // Each field is its own locked step, but the file changes once: a crash leaves the old record
    // or the new one, never a mixture.
    const auto batch = m_userDefaults->batch();
    setDisplayMode(preferences.displayMode);
    setBothDirectionsStyle(preferences.bothDirectionsStyle);
    setManualDirection(preferences.manualDirection);
    setSingleDirectionArrowStyle(preferences.singleDirectionArrowStyle);
    setLaunchAtLogin(preferences.launchAtLogin);
}

void PreferencesStore::resetToDefaults()
{
    savePreferencesNow(AppPreferences::defaults());
}

QCoro::Task<AppPreferences> PreferencesStore::loadPreferences()
{
    co_return loadPreferencesNow();
}

QCoro::Task<> PreferencesStore::savePreferences(AppPreferences preferences)
{
    savePreferencesNow(preferences);
    co_return;
}

} // namespace nimbrel
