// How the web view composites its layers: on the GPU (WebKit's default) or on
// the processor without accelerated compositing. Deciding is backend-neutral
// and cheap: it reads a few files and environment variables, and never
// creates a GL context.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webshell {

// What the command line asked for.
enum class Compositing : std::uint8_t {
    Auto,      // decide from what the machine offers
    Gpu,       // WebKit's default (accelerated where it can)
    Software,  // no accelerated compositing
};

// "auto", "gpu" or "software"; none for anything else.
[[nodiscard]] std::optional<Compositing> compositingNamed(std::string_view name);

// What the machine offers, as far as can be seen without opening a device.
struct GraphicsProbe {
    // Set when the environment forces Mesa's software renderer
    // (LIBGL_ALWAYS_SOFTWARE, or GALLIUM_DRIVER naming llvmpipe, softpipe or
    // swrast); says which.
    std::string softwareForcedBy;
    // The kernel driver behind each DRM render node (/dev/dri/renderD*);
    // "unknown" when it cannot be read.
    std::vector<std::string> renderNodeDrivers;
};

struct CompositingChoice {
    bool accelerated = false;  // false: the web view never composites on the GPU
    std::string reason;        // for the log line
};

// The rule: a forced choice holds; otherwise a GPU is used only when no
// software renderer is forced and some render node belongs to a driver that
// renders (a virtual one such as vgem or vkms does not).
[[nodiscard]] CompositingChoice chooseCompositing(Compositing requested, const GraphicsProbe& probe);

// Reads the probe from the environment and the DRM folders (parameters for
// tests; the defaults are the real ones).
[[nodiscard]] GraphicsProbe probeGraphics(const std::function<const char*(const char*)>& getenv,
                                          const std::filesystem::path& devDri = "/dev/dri",
                                          const std::filesystem::path& sysDrm = "/sys/class/drm");

}  // namespace webshell
