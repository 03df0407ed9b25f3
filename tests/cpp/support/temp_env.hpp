/*
 * Swaps environment variables for the length of a test and restores them when the objects go out
 * of scope. TempFolders makes a fresh root, then points TMPDIR and LOCALAPPDATA into it through
 * two ScopedEnv members; at the end the root is deleted before the variables return. The
 * environment belongs to the whole process, so code under test must read it while the object
 * lives.
 */
#pragma once
// Points the temporary and per-user data folders of the process at fresh
// folders for one test, and puts them back afterwards.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace vdr::testing {

class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied at once, since setenv may invalidate the pointer. An unset variable leaves old_
        // without a value, which differs from a blank one.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class TempFolders {
public:
    TempFolders()
        : root_(make_root()), tmp_env_("TMPDIR", (root_ / "tmp").string()),
          data_env_("LOCALAPPDATA", (root_ / "data").string()) {}
    ~TempFolders() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path tmp() const { return root_ / "tmp"; }
    std::filesystem::path data() const { return root_ / "data"; }

private:
    static std::filesystem::path make_root() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vdr-test-XXXXXX").string();
        std::filesystem::path root = mkdtemp(tmpl.data());
        std::filesystem::create_directories(root / "tmp");
        std::filesystem::create_directories(root / "data");
        return root;
    }
    // Declared first because members are built in this order: make_root must see the outer TMPDIR,
    // before tmp_env_ changes it.
    std::filesystem::path root_;
    ScopedEnv tmp_env_;
    ScopedEnv data_env_;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string read_file(const std::filesystem::path& p) {
    std::string out;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

}  // namespace vdr::testing
