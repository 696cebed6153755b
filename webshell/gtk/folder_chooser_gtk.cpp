// The native folder and file choosers, shown on the main loop; the core
// hands the answer back to the worker that asked.
#include <algorithm>
#include <cctype>

#include "webshell/gtk/backend_gtk.h"
#include "webshell/shell.h"

namespace webshell::gtk {
namespace {

// One chooser on screen, allocated on the heap so that it outlives the method that showed it. It
// holds the reference that keeps the native dialog alive until the answer comes.
struct ChooserRequest {
    std::function<void(Result<std::string>)> done;
    GObjectPtr<GtkFileChooserNative> dialog;
};

// Takes back ownership of the request released at connect time, so it may run just once per
// request. Each path calls done exactly once, and returning frees the callback and drops the
// request's reference to the dialog.
void onChooserResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    const std::unique_ptr<ChooserRequest> request(static_cast<ChooserRequest*>(data));
    if (response != GTK_RESPONSE_ACCEPT) {
        request->done(kChooserCancelled);
        return;
    }
    // GTK returns a newly allocated string, or null when the choice cannot be expressed as a local
    // path.
    const GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (!path) {
        request->done(Error("webshell: the chosen item has no local path"));
        return;
    }
    request->done(std::string(path.get()));
}

}  // namespace

// Returns as soon as the dialog is shown; the answer reaches done later, from onChooserResponse on
// the main loop.
void GtkBackend::showFolderChooser(const std::string& title, std::function<void(Result<std::string>)> done) {
    auto request = std::make_unique<ChooserRequest>();
    request->done = std::move(done);
    // A native chooser is not a widget and has no floating reference, so the new object's
    // reference is adopted as it is.
    request->dialog = adopt(gtk_file_chooser_native_new(
        title.c_str(), GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->dialog.get());
    gtk_file_chooser_set_create_folders(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(request->dialog.get());
    gtk_native_dialog_set_modal(dialog, TRUE);
    // From here the signal handler owns the request. The release must follow the last use of
    // request; dialog stays valid because the released request still holds its reference.
    g_signal_connect(dialog, "response", G_CALLBACK(onChooserResponse), request.release());
    gtk_native_dialog_show(dialog);
}

// Same ownership and answer path as showFolderChooser, but for one existing file, optionally
// narrowed by a filter.
void GtkBackend::showFileChooser(const std::string& title, const std::vector<std::string>& patterns,
                                 std::function<void(Result<std::string>)> done) {
    auto request = std::make_unique<ChooserRequest>();
    request->done = std::move(done);
    request->dialog = adopt(gtk_file_chooser_native_new(title.c_str(), GTK_WINDOW(window_),
                                                        GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->dialog.get());
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    // With no patterns no filter is added, so the chooser lists every file.
    if (!patterns.empty()) {
        // The chooser takes ownership of the filter's floating reference.
        GtkFileFilter* filter = gtk_file_filter_new();
        std::string name;
        for (const auto& pattern : patterns) {
            // GTK 3 matches patterns case by case: "LIBRO.XLSX" counts too.
            std::string upper = pattern;
            // The lambda takes unsigned char because std::toupper is undefined for negative char
            // values. "*.xlsx" gives the second pattern "*.XLSX".
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            gtk_file_filter_add_pattern(filter, pattern.c_str());
            gtk_file_filter_add_pattern(filter, upper.c_str());
            // Builds the label the user sees: "*.xlsx" and "*.csv" become "*.xlsx, *.csv".
            name += name.empty() ? pattern : ", " + pattern;
        }
        gtk_file_filter_set_name(filter, name.c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(request->dialog.get());
    gtk_native_dialog_set_modal(dialog, TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(onChooserResponse), request.release());
    gtk_native_dialog_show(dialog);
}

}  // namespace webshell::gtk
