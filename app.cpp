/*
 * Gives the shell one bound operation and ties the app's start and stop to loading the env file
 * and cancelling what sseCancel holds.
 */
#include "app.h"

#include "system/services/dotenv.h"

namespace virelant {

App::App() : ctx(webshell::Context::background()) {}

std::map<std::string, webshell::Operation> App::operations() {
    return {
        {"Greet", webshell::bind(this, &App::Greet)},
    };
}

void App::startup(const webshell::Context& appContext, webshell::Shell& shell) { ServiceStartup(appContext, &shell); }

void App::shutdown() { ServiceShutdown(); }

void App::ServiceStartup(const webshell::Context& appContext, webshell::Shell* shell, const std::string& envFile) {
    ctx = appContext;
    shell_ = shell;
    services::loadDotenv(envFile);
}

void App::ServiceShutdown() {
    std::function<void()> cancel;
    {
        std::lock_guard lock(sseMu);
        // Taken out under the lock and called after its release, so the callback may lock sseMu
        // itself; a second shutdown finds none.
        cancel = std::move(sseCancel);
        sseCancel = nullptr;
    }
    if (cancel) {
        cancel();
    }
}

std::string App::Greet(const std::string& name) { return "Hello " + name + ", It's show time!"; }

}  // namespace virelant
