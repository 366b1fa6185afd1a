// Handing files and addresses to the desktop through GIO, never through a shell: the default
// handler for an address or a file's type, a program named by the caller, and the file manager's
// view of files. Used by the opener's backend half and by the downloads bar. Main thread only; the
// outcome is reported on the main context.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vireo::gtk {

// Called once with nothing on success, or with the reason the launch failed.
using LaunchDone = std::function<void(std::optional<std::string> error)>;

// How long the file manager may take to answer before the folders are opened instead.
inline constexpr int kShowItemsTimeoutMs = 5000;

// The desktop's default handler for the address's scheme (or the file's type), as GIO finds it in
// the XDG application and mime-type lists.
void open_with_default_handler(const std::string& uri, LaunchDone done);

// The named program: an installed application by its desktop-file id ("org.example.App" or
// "org.example.App.desktop"), given `uri`; else an executable by absolute path or found on PATH,
// started with `argument` as its single argument.
void open_with_program(const std::string& program, const std::string& uri, const std::string& argument,
                       LaunchDone done);

// Shows `paths` (absolute paths of existing items, at least one) in the desktop's file manager: the
// freedesktop FileManager1 ShowItems call on the session bus, and when no file manager answers it,
// the containing folders opened with their default handler.
void reveal_items(const std::vector<std::string>& paths, LaunchDone done);

}  // namespace vireo::gtk
