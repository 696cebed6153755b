// The native folder chooser, shown on the main loop; the core hands the
// answer back to the worker that asked.
#include "webshell/gtk/backend_gtk.h"
#include "webshell/shell.h"

namespace webshell::gtk {
namespace {

// Shows GTK's native folder dialog without blocking and reports the outcome through a callback.
// showFolderChooser puts the callback and the dialog in one heap request, which the response
// handler later takes over. The callback gets a path, a cancellation or an error.
struct ChooserRequest {
    std::function<void(Result<std::string>)> done;
    GObjectPtr<GtkFileChooserNative> dialog;
};

void onChooserResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Takes ownership back, so every return below frees the request and its dialog reference,
    // after done has run.
    const std::unique_ptr<ChooserRequest> request(static_cast<ChooserRequest*>(data));
    if (response != GTK_RESPONSE_ACCEPT) {
        request->done(kChooserCancelled);
        return;
    }
    const GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (!path) {
        request->done(Error("webshell: the chosen folder has no local path"));
        return;
    }
    request->done(std::string(path.get()));
}

}  // namespace

void GtkBackend::showFolderChooser(const std::string& title, std::function<void(Result<std::string>)> done) {
    auto request = std::make_unique<ChooserRequest>();
    request->done = std::move(done);
    request->dialog = adopt(gtk_file_chooser_native_new(
        title.c_str(), GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->dialog.get());
    gtk_file_chooser_set_create_folders(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(request->dialog.get());
    gtk_native_dialog_set_modal(dialog, TRUE);
    // Ownership passes to the handler here. A native dialog is not kept alive by GTK, so the
    // request must hold it until the response.
    g_signal_connect(dialog, "response", G_CALLBACK(onChooserResponse), request.release());
    gtk_native_dialog_show(dialog);
}

}  // namespace webshell::gtk
