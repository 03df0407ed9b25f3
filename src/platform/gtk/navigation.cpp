// The navigation guard: a view shows pages of the application's origin only.
// Navigations elsewhere are refused; the addresses the URL opener takes go to the
// system's handler instead, and no page ever opens a new web view.
//
// WebKitGTK's navigation decisions do not say whether the main frame or a subframe
// navigates, so the rule holds for frames too: our pages embed no outside frames,
// and an outside frame never loads inside them.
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

void hand_to_opener(App& app, const char* uri) {
    if (uri && opener_scheme_allowed(uri)) open_url(app, uri);  // a refusal is dropped
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && stays_in_view(uri)) return FALSE;  // WebKit goes on with it
    webkit_policy_decision_ignore(decision);
    hand_to_opener(*static_cast<App*>(data), uri);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    hand_to_opener(*static_cast<App*>(data),
                   webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    return nullptr;
}

}  // namespace

void attach_navigation_guard(App& app, WindowRecord& record) {
    g_signal_connect(record.view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
    g_signal_connect(record.view, "create", G_CALLBACK(on_create), &app);
}

}  // namespace vdr::platform::gtk
