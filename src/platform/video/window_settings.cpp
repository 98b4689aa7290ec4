// The remembered window mode and size.
#include "platform/video/window_settings.h"

#include <string>

#include "logic/stored/json_read.h"

namespace shardfall {

namespace {

// The settings in a stored document; false when it is no usable settings
// file (a null document sets nothing, as for the other stored files).
bool decodeWindowSettings(const std::string& document, WindowSettings& out) {
    auto doc = ParseJson(document, kJsonFileLimits);
    if (!doc) return false;
    WindowSettings settings;
    if (doc->kind == JsonValue::Kind::Null) {
        out = settings;
        return true;
    }
    if (doc->kind != JsonValue::Kind::Object) return false;
    // Each result is tested at two levels: a false outer one rejects the whole document, while an
    // empty inner one leaves that field at its default.
    auto fullscreen = FindMember(*doc, "Fullscreen", JsonKind::Boolean);
    auto width = FindMember(*doc, "Width", JsonKind::Integer);
    auto height = FindMember(*doc, "Height", JsonKind::Integer);
    if (!fullscreen || !width || !height) return false;
    if (*fullscreen) settings.Fullscreen = (*fullscreen)->boolean;
    if (*width) settings.Width = (*width)->integer;
    if (*height) settings.Height = (*height)->integer;
    const auto usable = [](int64_t side) { return side > 0 && side <= kMaxWindowSide; };
    // One side out of range resets both, so 800 × 0 becomes 0 × 0; the mode read above is still
    // kept.
    if (!usable(settings.Width) || !usable(settings.Height)) settings.Width = settings.Height = 0;
    out = settings;
    return true;
}

Result<WindowSettings> readStored(Files& files) {
    auto text = files.read(kWindowSettingsFile, kJsonFileLimits.maxBytes);
    if (!text) return text.error();
    WindowSettings settings;
    if (!decodeWindowSettings(text.value(), settings)) return Error{"unusable window settings"};
    return settings;
}

}  // namespace

WindowSettings LoadWindowSettings(Files& files) {
    auto stored = readStored(files);
    return stored ? stored.value() : WindowSettings{};
}

bool SaveWindowSettings(Files& files, const WindowSettings& settings) {
    // The stored file is read again before the write, because writing first would replace content
    // that could not be decoded. One that decodes is overwritten with no copy kept.
    if (!readStored(files) && !files.keepAside(kWindowSettingsFile, kUnreadableSuffix)) return false;
    const std::string text = std::string("{\n  \"Fullscreen\": ") + (settings.Fullscreen ? "true" : "false") +
                             ",\n  \"Width\": " + std::to_string(settings.Width) +
                             ",\n  \"Height\": " + std::to_string(settings.Height) + "\n}";
    return files.writeAtomic(kWindowSettingsFile, text);
}

void WindowSettingsSaver::changed(const WindowSettings& now, int64_t nowMs) {
    current_ = now;
    // Compared with the last saved settings, not the previous call's: a window dragged back to its
    // saved size before the wait ends cancels the write.
    pending_ = current_ != saved_;
    // Each call restarts the wait: sizes reported at 0 and 300 ms lead to one write, at the first
    // update from 800 ms on.
    changedAtMs_ = nowMs;
}

void WindowSettingsSaver::update(Files& files, int64_t nowMs) {
    // A new mode counts as settled at once.
    const bool settled = nowMs - changedAtMs_ >= kSettleMs || current_.Fullscreen != saved_.Fullscreen;
    if (!pending_ || !settled) return;
    // Cleared before the save, so a failure is not repeated at each update. saved_ then keeps its
    // old value, and the next call of changed with these settings makes them pending again.
    pending_ = false;
    if (SaveWindowSettings(files, current_)) saved_ = current_;
}

}  // namespace shardfall
