#pragma once
// Page calls: every message that a page object posts reaches the native side
// through route_page_message, whichever backend carried it. The router refuses
// what is malformed or nested too deeply, checks the grant, hands commands to the
// application's command handler and answers the layer's own calls (events, the
// application's identity, the compositor, the URL opener, what a page draws, the
// control panel's protected storage) itself. Each message is answered exactly
// once, on the main thread.
#include <functional>
#include <string>

#include "platform/app.hpp"

namespace vdr::platform {

// Deeper nesting than any page sends; refused before the message is copied, since
// copying and serialising JSON recurse once a level.
inline constexpr int kPageCallMaxDepth = 32;

struct PageMessage {
    std::string label;     // the calling window's label
    std::string page_url;  // the address of the page in its top frame
    std::string text;      // the message as the page posted it, JSON text
};

// Carries the answer to the page: {"ok":true,"value":...} or {"ok":false,"error":"..."}
// as JSON text. Called once, on the main thread.
using PageReply = std::function<void(const std::string& envelope)>;

struct PageCallRoute {
    const CommandHandler& commands;
    const WindowGrants& grants;
};

// Called on the main thread, where the backends receive page messages.
void route_page_message(App& app, const PageCallRoute& route, PageMessage message, PageReply reply);

}  // namespace vdr::platform
