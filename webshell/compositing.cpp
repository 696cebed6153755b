/*
 * Decides whether the web view may composite on the GPU. The probe turns environment variables and
 * DRM folder entries into plain data, and the choice is then a pure function of that data and the
 * requested mode, so each half can be run with made-up inputs. Each choice carries a reason for
 * the log.
 */
#include "webshell/compositing.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace webshell {
namespace {

// Mesa's reading of a boolean variable: "1", "true", "y" and "yes" are true.
bool mesaTrue(const char* value) {
    // An unset variable arrives as null, which std::string must not be built from.
    if (value == nullptr) {
        return false;
    }
    std::string text(value);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == "1" || text == "true" || text == "y" || text == "yes";
}

bool isSoftwareRenderer(std::string_view name) {
    static constexpr std::array<std::string_view, 3> kSoftware = {"llvmpipe", "softpipe", "swrast"};
    return std::find(kSoftware.begin(), kSoftware.end(), name) != kSoftware.end();
}

// Kernel drivers with a render node but nothing behind it that draws.
bool isVirtualDriver(std::string_view name) {
    static constexpr std::array<std::string_view, 2> kVirtual = {"vgem", "vkms"};
    return std::find(kVirtual.begin(), kVirtual.end(), name) != kVirtual.end();
}

}  // namespace

std::optional<Compositing> compositingNamed(std::string_view name) {
    if (name == "auto") {
        return Compositing::Auto;
    }
    if (name == "gpu") {
        return Compositing::Gpu;
    }
    if (name == "software") {
        return Compositing::Software;
    }
    return std::nullopt;
}

CompositingChoice chooseCompositing(Compositing requested, const GraphicsProbe& probe) {
    // An explicit request returns before the probe is looked at, so it overrides even a forced
    // software renderer.
    if (requested == Compositing::Gpu) {
        return {true, "asked for on the command line"};
    }
    if (requested == Compositing::Software) {
        return {false, "asked for on the command line"};
    }
    if (!probe.softwareForcedBy.empty()) {
        return {false, "software rendering forced by " + probe.softwareForcedBy};
    }
    // "unknown" is not in the virtual list, so an unreadable driver counts as a GPU. With {"i915",
    // "vgem"} this finds "i915"; with {"vgem", "vkms"} it finds none.
    const auto gpu = std::find_if(probe.renderNodeDrivers.begin(), probe.renderNodeDrivers.end(),
                                  [](const std::string& driver) { return !isVirtualDriver(driver); });
    if (gpu == probe.renderNodeDrivers.end()) {
        return {false, probe.renderNodeDrivers.empty() ? "no GPU render node" : "only virtual render nodes"};
    }
    return {true, "GPU render node (" + *gpu + ")"};
}

GraphicsProbe probeGraphics(const std::function<const char*(const char*)>& getenv,
                            const std::filesystem::path& devDri, const std::filesystem::path& sysDrm) {
    GraphicsProbe probe;
    // A false value such as "0" falls through to the GALLIUM_DRIVER check.
    if (mesaTrue(getenv("LIBGL_ALWAYS_SOFTWARE"))) {
        probe.softwareForcedBy = "LIBGL_ALWAYS_SOFTWARE";
    } else if (const char* gallium = getenv("GALLIUM_DRIVER");
               gallium != nullptr && isSoftwareRenderer(gallium)) {
        probe.softwareForcedBy = std::string("GALLIUM_DRIVER=") + gallium;
    }
    // With the error code, a missing folder gives an empty loop instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(devDri, ec)) {
        const std::string node = entry.path().filename().string();
        if (!node.starts_with("renderD")) {
            continue;
        }
        std::error_code linkError;
        // The link's last path component is the driver name: a target ending in "drivers/i915"
        // gives "i915".
        const auto driver = std::filesystem::read_symlink(sysDrm / node / "device" / "driver", linkError);
        probe.renderNodeDrivers.push_back(linkError ? "unknown" : driver.filename().string());
    }
    // Directory order is unspecified; sorting keeps the driver named in the reason stable between
    // runs.
    std::sort(probe.renderNodeDrivers.begin(), probe.renderNodeDrivers.end());
    return probe;
}

}  // namespace webshell
