/*
 * Checks how the choice between GPU and software compositing is made, in two halves that meet in
 * GraphicsProbe. One half feeds hand-made probes to chooseCompositing() and compares both the
 * decision and the reason given. The other lets probeGraphics() read a fake environment and a
 * temporary folder tree, so the result does not depend on the machine that runs the tests.
 */
#include "webshell/compositing.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using webshell::chooseCompositing;
using webshell::Compositing;
using webshell::GraphicsProbe;

// An explicit request wins over what the probe found. With Auto, forced software comes next and
// then the drivers: one that is not virtual is enough, so amdgpu beside vgem gives acceleration.
TEST(Compositing, UsesTheGpuOnlyWhenTheMachineHasOneThatRenders) {
    struct Case {
        const char* name;
        Compositing requested;
        bool accelerated;
        std::string reason;
        GraphicsProbe probe;  // what the machine offers
    };
    // The first field names the setting that forces software rendering, the second lists the
    // drivers of the render nodes.
    const GraphicsProbe intel{"", {"i915"}};
    const GraphicsProbe none{"", {}};
    const Case cases[] = {
        {"a real GPU", Compositing::Auto, true, "GPU render node (i915)", intel},
        {"no render node (Xvfb in a container)", Compositing::Auto, false, "no GPU render node", none},
        {"only a virtual device",
         Compositing::Auto,
         false,
         "only virtual render nodes",
         {"", {"vgem", "vkms"}}},
        {"a virtual device beside a GPU",
         Compositing::Auto,
         true,
         "GPU render node (amdgpu)",
         {"", {"amdgpu", "vgem"}}},
        {"a driver that cannot be read is a GPU",
         Compositing::Auto,
         true,
         "GPU render node (unknown)",
         {"", {"unknown"}}},
        {"software forced over a GPU",
         Compositing::Auto,
         false,
         "software rendering forced by GALLIUM_DRIVER=llvmpipe",
         {"GALLIUM_DRIVER=llvmpipe", {"i915"}}},
        {"forced on without a GPU", Compositing::Gpu, true, "asked for on the command line", none},
        {"forced off with a GPU", Compositing::Software, false, "asked for on the command line", intel},
    };
    for (const auto& c : cases) {
        const auto choice = chooseCompositing(c.requested, c.probe);
        EXPECT_EQ(choice.accelerated, c.accelerated) << c.name;
        EXPECT_EQ(choice.reason, c.reason) << c.name;
    }
}

// The steps share one tree and one environment and each builds on the changes before it, so their
// order matters.
TEST(Compositing, ProbesTheEnvironmentAndTheRenderNodes) {
    namespace fs = std::filesystem;
    const virelant::testing::TempDir dir;
    const fs::path& root = dir.path();
    // /dev/dri with a card, a GPU's render node and a virtual one; sysfs
    // links each node's device to its driver.
    fs::create_directories(root / "dev/dri");
    // card0 must not be counted: three nodes are made, but two drivers are expected.
    for (const char* node : {"card0", "renderD128", "renderD129"}) {
        std::ofstream(root / "dev/dri" / node).put('\n');
    }
    for (const auto& [node, driver] :
         std::map<std::string, std::string>{{"renderD128", "i915"}, {"renderD129", "vgem"}}) {
        fs::create_directories(root / "drivers" / driver);
        fs::create_directories(root / "sys" / node / "device");
        // The driver's name is the last part of the link's target, so a link to drivers/i915 reads
        // as "i915".
        fs::create_directory_symlink(root / "drivers" / driver, root / "sys" / node / "device" / "driver");
    }
    std::map<std::string, std::string> env;
    // Gives null for an unset variable, as the real getenv does. The text belongs to the map and
    // is valid until that entry changes.
    const auto getenv = [&](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };

    auto probe = webshell::probeGraphics(getenv, root / "dev/dri", root / "sys");
    EXPECT_EQ(probe.renderNodeDrivers, (std::vector<std::string>{"i915", "vgem"}));
    EXPECT_EQ(probe.softwareForcedBy, "");

    // Being set is not enough: "0" does not force software, and iris is not a software driver.
    env["LIBGL_ALWAYS_SOFTWARE"] = "0";
    env["GALLIUM_DRIVER"] = "iris";
    EXPECT_EQ(webshell::probeGraphics(getenv, root / "dev/dri", root / "sys").softwareForcedBy, "");
    env["GALLIUM_DRIVER"] = "softpipe";
    EXPECT_EQ(webshell::probeGraphics(getenv, root / "dev/dri", root / "sys").softwareForcedBy,
              "GALLIUM_DRIVER=softpipe");
    // Both variables now force software, and this one is the one reported, by name without its
    // value.
    env["LIBGL_ALWAYS_SOFTWARE"] = "true";
    EXPECT_EQ(webshell::probeGraphics(getenv, root / "dev/dri", root / "sys").softwareForcedBy,
              "LIBGL_ALWAYS_SOFTWARE");

    // A node whose driver link is missing still counts; no /dev/dri, no nodes.
    fs::remove(root / "sys/renderD128/device/driver");
    // renderD128 keeps its place in the list as "unknown", which chooseCompositing() treats as a
    // GPU.
    EXPECT_EQ(webshell::probeGraphics(getenv, root / "dev/dri", root / "sys").renderNodeDrivers,
              (std::vector<std::string>{"unknown", "vgem"}));
    EXPECT_TRUE(webshell::probeGraphics(getenv, root / "nothing", root / "sys").renderNodeDrivers.empty());
}

}  // namespace
