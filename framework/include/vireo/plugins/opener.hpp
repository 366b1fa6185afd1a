// The "opener" plug-in: opens addresses and files with the desktop's default handler, within the
// scope the access table grants it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vireo/app.hpp"

namespace vireo::opener {

// The plug-in with its default settings. Its page initialisation script is the external link
// opener; its commands are "open_url", "open_path" and "reveal_item_in_dir".
std::unique_ptr<Plugin> create_plugin();

// The external link opener of an application of `configuration`, injected into every frame of every
// page. It acts in the application's own pages: those of "vireo://localhost", and of the front-end's
// address when the configuration gives the front-end as one.
std::string link_opener_script(const AppConfiguration& configuration = {});

// The opener's page API: adds window.__VIREO__.opener (openUrl, openPath, revealItemInDir) when
// window.__VIREO__ exists. Meant as a text of the manifest's page API scripts, after the
// framework's own bundle.
std::string_view page_api_script();

}  // namespace vireo::opener
