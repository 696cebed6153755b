// The native folder chooser. Callers are worker threads; the dialog itself
// lives on the main loop, so the caller waits for the answer to come back.
#include "webshell/gtk/application_impl.h"

namespace webshell {
namespace {

struct ChooserRequest {
    std::function<void(Result<std::string>)> done;
    gtk::GObjectPtr<GtkFileChooserNative> dialog;
};

void onChooserResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<ChooserRequest> request(static_cast<ChooserRequest*>(data));
    if (response != GTK_RESPONSE_ACCEPT) {
        request->done(Error(kChooserCancelled));
        return;
    }
    const gtk::GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (!path) {
        request->done(Error("webshell: the chosen folder has no local path"));
        return;
    }
    request->done(std::string(path.get()));
}

}  // namespace

void Application::Impl::showFolderChooser(const std::string& title,
                                          std::function<void(Result<std::string>)> done) {
    if (window == nullptr) {
        done(Error("webshell: the window is not open"));
        return;
    }
    auto request = std::make_unique<ChooserRequest>();
    request->done = std::move(done);
    request->dialog = gtk::adopt(gtk_file_chooser_native_new(
        title.c_str(), GTK_WINDOW(window), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->dialog.get());
    gtk_file_chooser_set_create_folders(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(request->dialog.get()), TRUE);
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(request->dialog.get());
    g_signal_connect(dialog, "response", G_CALLBACK(onChooserResponse), request.release());
    gtk_native_dialog_show(dialog);
}

Result<std::string> Application::Impl::chooseFolder(const std::string& title) {
    if (options.automation) {
        std::lock_guard lock(seamMu);
        if (folderChoiceSeam) {
            auto choice = std::move(*folderChoiceSeam);
            folderChoiceSeam.reset();
            if (!choice) {
                return Error(kChooserCancelled);
            }
            return *choice;
        }
    }
    struct Outcome {
        std::optional<Result<std::string>> value;
    };
    auto outcome = std::make_shared<Outcome>();
    postToMain([this, title, outcome] {
        showFolderChooser(title, [this, outcome](Result<std::string> r) {
            {
                std::lock_guard lock(waitMu);
                outcome->value = std::move(r);
            }
            waitCv.notify_all();
        });
    });
    std::unique_lock lock(waitMu);
    waitCv.wait(lock, [&] { return outcome->value.has_value() || shuttingDown; });
    if (!outcome->value) {
        return Error(kChooserCancelled);
    }
    return std::move(*outcome->value);
}

}  // namespace webshell
