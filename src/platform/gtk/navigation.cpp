// The navigation guard: a view shows pages of the application's origin only.
// Navigations elsewhere are refused; of those, the ones the user started, by
// clicking a link (new windows opened that way too) or by dropping an address on
// the view, go to the system's handler when the URL opener takes their address.
// Scripted navigations, redirects, form posts and refreshes are dropped, and no
// page ever opens a new web view.
//
// WebKitGTK's navigation decisions do not say whether the main frame or a subframe
// navigates, so the rule holds for frames too: our pages embed no outside frames,
// and an outside frame never loads inside them.
#include <algorithm>

#include "platform/grant.hpp"
#include "platform/gtk/app_state.hpp"

namespace vdr::platform::gtk {

namespace {

bool stays_in_view(std::string_view uri) {
    // A frame made from inline markup has the page's own origin. A frame's initial
    // empty document needs no navigation, so refusing about:blank costs frames
    // nothing and keeps the main frame on the origin.
    return is_app_origin(uri) || uri == "about:srcdoc";
}

// A click on a link by the user, not a script's doing: WebKit counts a gesture only
// for trusted input events.
bool user_clicked_link(WebKitNavigationAction* action) {
    return webkit_navigation_action_is_user_gesture(action) &&
           webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
           !webkit_navigation_action_is_redirect(action);
}

// WebKit reports the load of a dropped address without a user gesture, like a
// script's, so the view remembers what the user dropped on it, for a short while.
constexpr gint64 kDropLifetimeUs = 2 * G_USEC_PER_SEC;

void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                           gpointer user_data) {
    auto* record = static_cast<WindowRecord*>(user_data);
    record->dropped_uris.clear();
    record->dropped_at_us = g_get_monotonic_time();
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
        for (gchar** u = uris; *u; ++u) record->dropped_uris.emplace_back(*u);
        g_strfreev(uris);
    }
}

// Consumes a remembered drop of this address.
bool user_dropped(WindowRecord& record, std::string_view uri) {
    if (g_get_monotonic_time() - record.dropped_at_us > kDropLifetimeUs) return false;
    auto it = std::find(record.dropped_uris.begin(), record.dropped_uris.end(), uri);
    if (it == record.dropped_uris.end()) return false;
    record.dropped_uris.erase(it);
    return true;
}

void hand_to_opener(WindowRecord& record, WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !(user_clicked_link(action) || user_dropped(record, uri))) return;
    if (opener_scheme_allowed(uri)) open_url(*record.app, uri);  // a refusal is dropped
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && stays_in_view(uri)) return FALSE;  // WebKit goes on with it
    webkit_policy_decision_ignore(decision);
    hand_to_opener(*static_cast<WindowRecord*>(data), action);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    hand_to_opener(*static_cast<WindowRecord*>(data), action);
    return nullptr;
}

}  // namespace

void attach_navigation_guard(WindowRecord& record) {
    g_signal_connect(record.view, "decide-policy", G_CALLBACK(on_decide_policy), &record);
    g_signal_connect(record.view, "create", G_CALLBACK(on_create), &record);
    // Before WebKit's own handler, which takes the drop.
    g_signal_connect(record.view, "drag-data-received", G_CALLBACK(on_drag_data_received), &record);
}

}  // namespace vdr::platform::gtk
