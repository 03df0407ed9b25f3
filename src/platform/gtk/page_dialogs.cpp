// A page's alert, confirm and prompt appear as the program's own dialogs: titled
// with its name, over the window that asked and above the overlays, which are
// kept above everything else. The page waits until the user answers; the dialog
// goes with its window when that is closed first.
#include "platform/gtk/app_state.hpp"

namespace vdr::platform::gtk {

namespace {

struct PageDialog {
    WebKitScriptDialog* request = nullptr;
    GtkWidget* entry = nullptr;  // a prompt's text field
};

// The control panel's own colours: black faces, light text, gold edges. The
// toolkit's default theme would draw a light box over the dark windows.
constexpr const char* kDialogStyle = R"css(
.vdr-page-dialog, .vdr-page-dialog box { background-color: #0c0c0c; color: #f5efdf; }
.vdr-page-dialog label { color: #f5efdf; }
.vdr-page-dialog entry { background-color: #000000; color: #f5efdf; border: 1px solid rgba(212, 175, 55, 0.35);
  box-shadow: none; }
.vdr-page-dialog entry selection { background-color: #d4af37; color: #000000; }
.vdr-page-dialog button { background-image: none; background-color: #241c0a; color: #f5efdf;
  border: 1px solid rgba(212, 175, 55, 0.35); box-shadow: none; text-shadow: none; }
.vdr-page-dialog button:hover, .vdr-page-dialog button:focus { border-color: #d4af37; color: #f0d78c; }
)css";

void style_dialog(GtkWidget* dialog) {
    static GtkCssProvider* provider = [] {
        GtkCssProvider* p = gtk_css_provider_new();
        gtk_css_provider_load_from_data(p, kDialogStyle, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(p),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return p;
    }();
    (void)provider;
    gtk_style_context_add_class(gtk_widget_get_style_context(dialog), "vdr-page-dialog");
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* page_dialog = static_cast<PageDialog*>(data);
    const bool accepted = response == GTK_RESPONSE_OK;
    switch (webkit_script_dialog_get_dialog_type(page_dialog->request)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(page_dialog->request, accepted);
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        // Left unset, the page's prompt gives null, as for a cancel.
        if (accepted)
            webkit_script_dialog_prompt_set_text(page_dialog->request,
                                                 gtk_entry_get_text(GTK_ENTRY(page_dialog->entry)));
        break;
    default:
        break;
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Answered or taken down with its window alike, the page goes on from here.
void on_destroy(GtkWidget*, gpointer data) {
    auto* page_dialog = static_cast<PageDialog*>(data);
    webkit_script_dialog_close(page_dialog->request);
    webkit_script_dialog_unref(page_dialog->request);
    delete page_dialog;
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
    // Our pages never ask before they unload; WebKit's own question stays for that.
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;

    // The page's message is shown as text, never as markup.
    GtkWidget* dialog = gtk_message_dialog_new(record->window,
                                               static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL |
                                                                           GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                               webkit_script_dialog_get_message(request));
    gtk_window_set_title(GTK_WINDOW(dialog), record->app->context.product_name.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    style_dialog(dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    auto* page_dialog = new PageDialog{webkit_script_dialog_ref(request)};
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        page_dialog->entry = gtk_entry_new();
        const char* offered = webkit_script_dialog_prompt_get_default_text(request);
        gtk_entry_set_text(GTK_ENTRY(page_dialog->entry), offered ? offered : "");
        gtk_entry_set_activates_default(GTK_ENTRY(page_dialog->entry), TRUE);
        gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))),
                          page_dialog->entry);
    }
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), page_dialog);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), page_dialog);
    gtk_widget_show_all(dialog);
    return TRUE;
}

}  // namespace

void attach_page_dialogs(WindowRecord& record) {
    g_signal_connect(record.view, "script-dialog", G_CALLBACK(on_script_dialog), &record);
}

}  // namespace vdr::platform::gtk
