// What a running shell offers its services: page events and the native
// dialogs. Every member may be called from any thread.
#pragma once

#include <string>
#include <vector>

#include "webshell/error.h"
#include "webshell/service.h"

namespace webshell {

class Shell {
public:
    Shell() = default;
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;
    Shell(Shell&&) = delete;
    Shell& operator=(Shell&&) = delete;
    virtual ~Shell() = default;

    // Raises a page event: every `window.webshell.on(name, cb)` gets `data`.
    // Events keep their order; bursts are delivered in batches.
    virtual void emit(std::string name, Json data) = 0;

    // Shows the native folder chooser (folders only, may create folders,
    // modal) and blocks the calling thread until the user answers. Must not be
    // called on the main loop. A cancelled chooser (or one still open when the
    // application ends) fails with is(err, kChooserCancelled).
    [[nodiscard]] virtual Result<std::string> chooseFolder(const std::string& title) = 0;

    // Shows the native chooser of one existing local file, offering only
    // names that match one of `patterns` ("*.xlsx"; none: any file), and
    // blocks like chooseFolder; the answer is the file's path. A shell
    // without one fails.
    [[nodiscard]] virtual Result<std::string> chooseFile(const std::string& title,
                                                         const std::vector<std::string>& patterns) {
        (void)title;
        (void)patterns;
        return Error("webshell: the file chooser is not available");
    }

    // Ends the application (closes the window).
    virtual void quit() = 0;
};

// What a cancelled folder chooser answers; recognised through any wrapping.
// NOLINTNEXTLINE(cert-err58-cpp): made at start-up, where running out of memory ends the program anyway
inline const Error kChooserCancelled = Error::sentinel("webshell: folder chooser cancelled");

}  // namespace webshell
