#pragma once
// The configuration documents as the build compiled them in.

namespace vdr::config {

extern const char* const kAppJson;
extern const char* const kCapabilityJson;
extern const char* const kPermissionJson;

// The window icon: 32 x 32 pixels, RGBA, rows top to bottom.
extern const unsigned char* const kWindowIconRgba;
extern const unsigned long kWindowIconSize;

}  // namespace vdr::config
