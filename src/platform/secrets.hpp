#pragma once
// Protected per-user storage of small secrets by name (the trading service's key
// and bearer): the desktop's Secret Service, reached without blocking the main
// thread. Where no Secret Service answers, a value is kept in memory for this run
// only and never written anywhere. Values are never logged.
//
// Each backend implements the three secret_service_* calls; every call answers
// `done` exactly once, on the main thread, and fails when no Secret Service took
// the request.
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::platform {

// Only the control panel's page may reach the storage.
inline constexpr std::string_view kSecretsWindowLabel = "main";
inline constexpr std::size_t kSecretNameMaxBytes = 64;
inline constexpr std::size_t kSecretValueMaxBytes = 4096;

using SecretLookupDone = std::function<void(Result<std::optional<std::string>>)>;
using SecretDone = std::function<void(Status)>;

void secret_service_lookup(App& app, const std::string& name, SecretLookupDone done);
void secret_service_store(App& app, const std::string& name, const std::string& value, SecretDone done);
void secret_service_clear(App& app, const std::string& name, SecretDone done);

// The values that no Secret Service took, for the life of the application.
class UnprotectedSecrets {
public:
    std::optional<std::string> get(const std::string& name) const {
        std::lock_guard<std::mutex> g(m_);
        auto it = values_.find(name);
        return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void set(const std::string& name, std::string value) {
        std::lock_guard<std::mutex> g(m_);
        values_[name] = std::move(value);
    }
    void erase(const std::string& name) {
        std::lock_guard<std::mutex> g(m_);
        values_.erase(name);
    }

private:
    mutable std::mutex m_;
    std::map<std::string, std::string> values_;
};

// The application's own, from its backend.
UnprotectedSecrets& unprotected_secrets(App& app);

}  // namespace vdr::platform
