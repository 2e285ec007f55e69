#include "AppPreferences.h"

namespace nimbrel {

void to_json(Json& json, const AppPreferences& preferences)
{
    json = Json::object();
    json["displayMode"] = preferences.displayMode;
    json["bothDirectionsStyle"] = preferences.bothDirectionsStyle;
    json["manualDirection"] = preferences.manualDirection;
    json["singleDirectionArrowStyle"] = preferences.singleDirectionArrowStyle;
    json["launchAtLogin"] = preferences.launchAtLogin;
}

void from_json(const Json& json, AppPreferences& preferences)
{
    using namespace keyed;
    const auto displayMode = decodeEnum<DisplayMode>(require(json, "displayMode"), "displayMode");
    const auto bothStyle = decodeEnum<BothDirectionsStyle>(require(json, "bothDirectionsStyle"),
                                                           "bothDirectionsStyle");
    const auto manualDirection =
        decodeEnum<NetworkDirection>(require(json, "manualDirection"), "manualDirection");
    const auto singleStyle = decodeEnum<SingleDirectionArrowStyle>(
        require(json, "singleDirectionArrowStyle"), "singleDirectionArrowStyle");
    const bool launchAtLogin = decodeBool(require(json, "launchAtLogin"), "launchAtLogin");
    preferences = {displayMode, bothStyle, manualDirection, singleStyle, launchAtLogin};
}

} // namespace nimbrel
