// The menu plug-in's portable part: its commands over the menu tree, and what a click does.
#include "plugins/menu/menu_plugin.hpp"

#include <array>
#include <map>

#include "core/platform_support.hpp"
#include "plugins/event/events.hpp"
#include "plugins/image/image_resource.hpp"
#include "plugins/plugin_request.hpp"
#include "plugins/window/window_target.hpp"

namespace vireo::plugins {
namespace {

using nlohmann::json;

// The plug-in's name for command dispatch, and the event each click on a non-predefined item
// emits.
constexpr std::string_view kPlugin = "menu";
constexpr std::string_view kMenuEvent = "vireo:menu-event";

// The {rid, id, kind} object that commands return. It does not check that rid is still registered;
// describe_registered does.
json describe(const MenuNode& node) {
  return {{"rid", node.rid}, {"id", node.id}, {"kind", menu_kind_name(node.menu_kind())}};
}

// Declared ahead so the pointer-to-member type below, and the command table built from it, can
// name MenuPlugin before its definition.
class MenuPlugin;
using MenuHandlerFn = PluginAnswer (MenuPlugin::*)(const PluginRequest&);

// Serves the page's commands and receives clicks from the backend through MenuClicks. It keeps the
// application menu and per-window menus, and every command that changes the tree or a property
// redraws the menu bars.
class MenuPlugin final : public Plugin, public MenuClicks {
 public:
  // The backend is built from the factory with *this so it can report clicks to activated. host_
  // stays null until initialize runs.
  explicit MenuPlugin(MenuBackendFactory factory) : backend_(factory(*this)) {}

  std::string_view name() const override { return kPlugin; }
  // Every command and click goes through host_, so this must run before any of them.
  Status initialize(PluginHost& host, const json&) override {
    host_ = &host;
    return ok_status();
  }
  bool handle(std::string_view command, CommandCall& call, PluginHost& host) override;

  void activated(const std::shared_ptr<MenuNode>& node, const std::string& window_label) override;

  PluginAnswer create(const PluginRequest& r);
  // The three commands share add_items and differ only in where insertion starts.
  PluginAnswer append(const PluginRequest& r) { return add_items(r, Where::End); }
  PluginAnswer prepend(const PluginRequest& r) { return add_items(r, Where::Start); }
  PluginAnswer insert(const PluginRequest& r) { return add_items(r, Where::Position); }
  PluginAnswer remove(const PluginRequest& r);
  PluginAnswer remove_at(const PluginRequest& r);
  PluginAnswer items(const PluginRequest& r);
  PluginAnswer get(const PluginRequest& r);
  PluginAnswer popup(const PluginRequest& r);
  PluginAnswer create_default(const PluginRequest& r);
  PluginAnswer set_as_app_menu(const PluginRequest& r);
  PluginAnswer set_as_window_menu(const PluginRequest& r);
  PluginAnswer text(const PluginRequest& r);
  PluginAnswer set_text(const PluginRequest& r);
  PluginAnswer is_enabled(const PluginRequest& r);
  PluginAnswer set_enabled(const PluginRequest& r);
  PluginAnswer set_accelerator(const PluginRequest& r);
  PluginAnswer is_checked(const PluginRequest& r);
  PluginAnswer set_checked(const PluginRequest& r);
  PluginAnswer set_icon(const PluginRequest& r);
  PluginAnswer macos_only(const PluginRequest& r);

 private:
  enum class Where { Start, End, Position };

  // The node under the arguments "rid" and "kind" (when given, the node must be of that kind).
  Result<std::shared_ptr<MenuNode>, PluginFailure> target(const PluginRequest& r) const;
  // The node of `rid`, of `kind` when given; `what` names the argument in the error.
  Result<std::shared_ptr<MenuNode>, std::string> lookup(std::uint32_t rid,
                                                        std::optional<MenuKind> kind) const;
  // The target, when it is one of `kinds`; otherwise "<command> needs a ..., and resource N is a ...".
  Result<std::shared_ptr<MenuNode>, PluginFailure> target_of(const PluginRequest& r,
                                                             std::initializer_list<MenuKind> kinds) const;
  Result<std::shared_ptr<MenuNode>, std::string> build(const MenuOptions& options,
                                                       std::optional<MenuHandler> handler);
  Result<std::shared_ptr<MenuNode>, std::string> resolve(const MenuItemSpec& spec);
  std::shared_ptr<MenuNode> predefined(PredefinedItem item);
  std::shared_ptr<MenuNode> submenu(std::string text, std::vector<PredefinedItem> items);
  PluginAnswer add_items(const PluginRequest& r, Where where);
  // The node's id in the resource table; a node that a page closed is put back under a new id.
  json describe_registered(const std::shared_ptr<MenuNode>& node);
  json describe_or_null(const std::shared_ptr<MenuNode>& node);
  // Redraws every window's menu bar from the tree, now or once the current signal is over.
  void redraw();
  void redraw_later();

  // True only when `rid` names a resource that is an ImageResource; any other resource or a
  // missing id gives false.
  bool is_image(std::uint32_t rid) const { return host_->resources().get_as<ImageResource>(rid) != nullptr; }

  PluginHost* host_ = nullptr;
  std::unique_ptr<MenuBackend> backend_;
  std::shared_ptr<MenuNode> app_menu_;
  // Keyed by window label. std::less<> lets the map be searched without building a key string. An
  // entry here overrides app_menu_ for that window in redraw.
  std::map<std::string, std::shared_ptr<MenuNode>, std::less<>> window_menus_;
  // Whether a redraw is asked for once the current signal is over and has not run yet.
  bool redraw_pending_ = false;
};

using Command = CommandEntry<MenuHandlerFn>;

// Maps command names to handlers. The two macOS window and help menu commands both go to
// macos_only, which always refuses.
constexpr std::array kCommands{
    Command{"new", &MenuPlugin::create},
    Command{"append", &MenuPlugin::append},
    Command{"prepend", &MenuPlugin::prepend},
    Command{"insert", &MenuPlugin::insert},
    Command{"remove", &MenuPlugin::remove},
    Command{"remove_at", &MenuPlugin::remove_at},
    Command{"items", &MenuPlugin::items},
    Command{"get", &MenuPlugin::get},
    Command{"popup", &MenuPlugin::popup},
    Command{"create_default", &MenuPlugin::create_default},
    Command{"set_as_app_menu", &MenuPlugin::set_as_app_menu},
    Command{"set_as_window_menu", &MenuPlugin::set_as_window_menu},
    Command{"text", &MenuPlugin::text},
    Command{"set_text", &MenuPlugin::set_text},
    Command{"is_enabled", &MenuPlugin::is_enabled},
    Command{"set_enabled", &MenuPlugin::set_enabled},
    Command{"set_accelerator", &MenuPlugin::set_accelerator},
    Command{"set_as_windows_menu_for_nsapp", &MenuPlugin::macos_only},
    Command{"set_as_help_menu_for_nsapp", &MenuPlugin::macos_only},
    Command{"is_checked", &MenuPlugin::is_checked},
    Command{"set_checked", &MenuPlugin::set_checked},
    Command{"set_icon", &MenuPlugin::set_icon},
};

// The table lookup builds the request and runs the matching handler; its result tells the host
// whether this plug-in took the command.
bool MenuPlugin::handle(std::string_view command, CommandCall& call, PluginHost& host) {
  return answer_from_table(kCommands, PluginRequest{kPlugin, command, call, host}, *this);
}

// --- Clicks -------------------------------------------------------------------------------------

void MenuPlugin::activated(const std::shared_ptr<MenuNode>& node, const std::string& window_label) {
  // Predefined items never reach the page. Quit exits with code 0 whatever the window. The others
  // run in the window named by the label and are skipped when that window is gone. Neither emits
  // the menu event.
  if (node->menu_kind() == MenuKind::Predefined) {
    if (node->predefined == PredefinedItem::Quit) {
      host_->quit(0);
    } else if (Window* window = host_->find_window(window_label)) {
      backend_->run_predefined(*host_, *window, *node);
    }
    return;
  }
  // The redraw is deferred because the click arrives during the toolkit's signal.
  if (node->menu_kind() == MenuKind::Check) redraw_later();  // other copies of the item follow
  // The callback runs in the web view that created the item and receives the item's id. If that
  // view is gone, the call is skipped, but the event below is still emitted.
  if (node->handler) {
    if (Webview* view = host_->webview_with_id(node->handler->webview_id)) {
      view->run_callback(node->handler->callback, json(node->id));
    }
  }
  (void)emit_event(*host_, kMenuEvent, json{{"id", node->id}});
}

// --- Finding nodes ------------------------------------------------------------------------------

Result<std::shared_ptr<MenuNode>, std::string> MenuPlugin::lookup(std::uint32_t rid,
                                                                  std::optional<MenuKind> kind) const {
  // Separates three failures: nothing at rid, a resource of another type, and a node of the wrong
  // kind. For example, "resource 8 is a MenuItem, not a Check".
  const auto resource = host_->resources().get(rid);
  if (!resource) return "no menu or menu item has the resource id " + std::to_string(rid);
  auto node = std::dynamic_pointer_cast<MenuNode>(resource);
  if (!node) {
    return "resource " + std::to_string(rid) + " is " + std::string(resource->kind()) +
           ", not a menu or menu item";
  }
  if (kind && node->menu_kind() != *kind) {
    return "resource " + std::to_string(rid) + " is a " + std::string(menu_kind_name(node->menu_kind())) +
           ", not a " + std::string(menu_kind_name(*kind));
  }
  return node;
}

// "rid" is required and "kind" optional. An unknown kind name is reported against the "kind"
// argument before any lookup.
Result<std::shared_ptr<MenuNode>, PluginFailure> MenuPlugin::target(const PluginRequest& r) const {
  auto rid = r.read<std::uint32_t>("rid");
  if (!rid) return failure(std::move(rid).error());
  auto kind_name = r.read<std::optional<std::string>>("kind");
  if (!kind_name) return failure(std::move(kind_name).error());
  std::optional<MenuKind> kind;
  if (*kind_name) {
    kind = parse_menu_kind(**kind_name);
    if (!kind)
      return failure(wrap_argument_error(r.argument("kind"), "unknown menu kind \"" + **kind_name + "\""));
  }
  auto node = lookup(*rid, kind);
  if (!node) return failure(std::move(node).error());
  return std::move(node).value();
}

Result<std::shared_ptr<MenuNode>, PluginFailure> MenuPlugin::target_of(
    const PluginRequest& r, std::initializer_list<MenuKind> kinds) const {
  // A failure from target passes through unchanged. Only a found node of the wrong kind gets the
  // command-specific message below.
  auto node = target(r);
  if (!node) return node;
  for (MenuKind kind : kinds) {
    if ((*node)->menu_kind() == kind) return node;
  }
  std::string wanted;
  std::size_t index = 0;
  for (MenuKind kind : kinds) {
    // Joins the names with ", " and puts " or " before the last one: {Menu, Submenu} gives "Menu
    // or Submenu", and the five text kinds give "Submenu, MenuItem, Check, Icon or Predefined".
    // The result reads, for example, "append needs a Menu or Submenu, and resource 4 is a Check".
    if (index > 0) wanted += index + 1 == kinds.size() ? " or " : ", ";
    wanted += menu_kind_name(kind);
    ++index;
  }
  return failure(std::string(r.command) + " needs a " + wanted + ", and resource " +
                 std::to_string((*node)->rid) + " is a " + std::string(menu_kind_name((*node)->menu_kind())));
}

json MenuPlugin::describe_registered(const std::shared_ptr<MenuNode>& node) {
  // If the table no longer holds this node at its rid, because a page closed it, the node is added
  // again and its rid replaced. This way the rid returned is one later commands can look up.
  if (host_->resources().get(node->rid) != node) node->rid = host_->resources().add(node);
  return describe(*node);
}

json MenuPlugin::describe_or_null(const std::shared_ptr<MenuNode>& node) {
  // A missing node answers JSON null, as for remove_at past the end or get with an unknown id.
  return node ? describe_registered(node) : json();
}

// --- Building -----------------------------------------------------------------------------------

Result<std::shared_ptr<MenuNode>, std::string> MenuPlugin::resolve(const MenuItemSpec& spec) {
  // A reference shares an existing node, which may then sit in several menus. Inline options
  // always build a new node, and such nodes get no click handler.
  if (const auto* reference = std::get_if<MenuItemReference>(&spec))
    return lookup(reference->rid, reference->kind);
  return build(*std::get<std::shared_ptr<MenuOptions>>(spec), std::nullopt);
}

Result<std::shared_ptr<MenuNode>, std::string> MenuPlugin::build(const MenuOptions& options,
                                                                 std::optional<MenuHandler> handler) {
  // An icon given as a resource id must name an image; an icon name is not checked here.
  if (options.icon) {
    if (const auto* rid = std::get_if<std::uint32_t>(&*options.icon); rid && !is_image(*rid)) {
      return "option `icon`: resource " + std::to_string(*rid) + " is not an image";
    }
  }
  // Children are resolved in order, and the first error's text is returned as it stands.
  std::vector<std::shared_ptr<MenuNode>> children;
  for (const auto& spec : options.items) {
    auto child = resolve(spec);
    if (!child) return std::move(child).error();
    children.push_back(std::move(child).value());
  }
  auto node = std::make_shared<MenuNode>(options.kind);
  for (auto& child : children) {
    // Adding through insert applies the tree rules, so a Menu listed in "items" is refused with
    // insert's message.
    if (auto status = node->insert(node->children().size(), child); !status) return status.error().debug;
  }
  const auto& configuration = host_->manifest().configuration;
  // The node is registered first, so a node without "id" is named by its rid in decimal; for
  // example, rid 12 gives id "12".
  node->rid = host_->resources().add(node);
  node->id = options.id.value_or(std::to_string(node->rid));
  node->enabled = options.enabled;
  node->checked = options.checked;
  node->icon = options.icon;
  node->handler = handler;
  node->predefined = options.predefined;
  node->about = options.about;
  // A predefined item's text defaults to the standard text, using an empty product name when none
  // is configured. Its accelerator is always the standard one; the page's accelerator is not used.
  if (options.kind == MenuKind::Predefined) {
    node->text = options.text.value_or(
        default_predefined_text(options.predefined, configuration.product_name.value_or("")));
    node->accelerator = default_predefined_accelerator(options.predefined);
  } else {
    node->text = options.text.value_or("");
    node->accelerator = options.accelerator;
  }
  return node;
}

PluginAnswer MenuPlugin::create(const PluginRequest& r) {
  auto kind_name = r.read<std::string>("kind");
  if (!kind_name) return failure(std::move(kind_name).error());
  const auto kind = parse_menu_kind(*kind_name);
  if (!kind)
    return failure(wrap_argument_error(r.argument("kind"), "unknown menu kind \"" + *kind_name + "\""));
  auto handler_id = r.read<std::optional<std::uint32_t>>("handler");
  if (!handler_id) return failure(std::move(handler_id).error());
  auto options_value = find_optional_argument_value(r.argument("options"));
  if (!options_value) return failure(std::move(options_value).error());
  // Missing options are read as null, which gives the kind's defaults.
  auto options = read_menu_options(*kind, *options_value ? **options_value : json());
  if (!options) return failure(wrap_argument_error(r.argument("options"), options.error()));
  std::optional<MenuHandler> handler;
  // The handler is bound to the web view that sent this request, so clicks go back to that page.
  if (*handler_id) handler = MenuHandler{r.source().id, **handler_id};
  auto node = build(*options, handler);
  if (!node) return failure(wrap_argument_error(r.argument("options"), node.error()));
  // Plain describe is enough here, because build has just registered the node.
  return describe(**node);
}

PluginAnswer MenuPlugin::add_items(const PluginRequest& r, Where where) {
  auto menu = target_of(r, {MenuKind::Menu, MenuKind::Submenu});
  if (!menu) return failure(std::move(menu).error().error);
  // Start and Position begin at 0, and Position then takes the "position" argument; End starts at
  // the current child count.
  std::size_t position = where == Where::End ? (*menu)->children().size() : 0;
  if (where == Where::Position) {
    auto at = r.read<std::uint32_t>("position");
    if (!at) return failure(std::move(at).error());
    position = *at;
  }
  auto list = find_argument_value(r.argument("items"));
  if (!list) return failure(std::move(list).error());
  // One item or a list of them; all are found before any is added.
  const json& value = **list;
  // A non-array is one item. A two-element array whose second entry is a string is an [rid, kind]
  // reference, not a list: [8, "Check"] is one item, while [7, 8] is two.
  const bool single = !value.is_array() || (value.size() == 2 && value[1].is_string());
  std::vector<std::shared_ptr<MenuNode>> nodes;
  for (const json& entry : single ? json::array({value}) : value) {
    auto spec = read_menu_item_spec(entry);
    if (!spec) return failure(wrap_argument_error(r.argument("items"), spec.error()));
    auto node = resolve(*spec);
    if (!node) return failure(wrap_argument_error(r.argument("items"), node.error()));
    nodes.push_back(std::move(node).value());
  }
  // Each node goes right after the previous one, so inserting [a, b] at 2 puts a at 2 and b at 3.
  // A position past the end is refused on the first insert.
  for (auto& node : nodes) {
    if (auto status = (*menu)->insert(position, node); !status) return failure(status.error().debug);
    ++position;
  }
  redraw();
  return json();
}

// Only references are accepted, since inline options would describe a node that is in no menu.
PluginAnswer MenuPlugin::remove(const PluginRequest& r) {
  auto menu = target_of(r, {MenuKind::Menu, MenuKind::Submenu});
  if (!menu) return failure(std::move(menu).error().error);
  auto entry = find_argument_value(r.argument("item"));
  if (!entry) return failure(std::move(entry).error());
  auto spec = read_menu_item_spec(**entry);
  if (!spec || !std::holds_alternative<MenuItemReference>(*spec)) {
    return failure(wrap_argument_error(r.argument("item"),
                                       spec ? "expected a resource id or [rid, kind]" : spec.error()));
  }
  const auto& reference = std::get<MenuItemReference>(*spec);
  auto node = lookup(reference.rid, reference.kind);
  if (!node) return failure(std::move(node).error());
  // Matches by node identity and removes only the first occurrence, so an item listed twice stays
  // once.
  if (!(*menu)->remove(**node)) {
    return failure("resource " + std::to_string(reference.rid) + " is not an item of menu " +
                   std::to_string((*menu)->rid));
  }
  redraw();
  return json();
}

PluginAnswer MenuPlugin::remove_at(const PluginRequest& r) {
  auto menu = target_of(r, {MenuKind::Menu, MenuKind::Submenu});
  if (!menu) return failure(std::move(menu).error().error);
  auto position = r.read<std::uint32_t>("position");
  if (!position) return failure(std::move(position).error());
  // A position past the end returns null without redrawing.
  auto removed = (*menu)->remove_at(*position);
  if (removed) redraw();
  return describe_or_null(removed);
}

PluginAnswer MenuPlugin::items(const PluginRequest& r) {
  auto menu = target_of(r, {MenuKind::Menu, MenuKind::Submenu});
  if (!menu) return failure(std::move(menu).error().error);
  json list = json::array();
  // Each child is described through describe_registered, so a closed child comes back under a new
  // rid.
  for (const auto& child : (*menu)->children()) list.push_back(describe_registered(child));
  return list;
}

PluginAnswer MenuPlugin::get(const PluginRequest& r) {
  auto menu = target_of(r, {MenuKind::Menu, MenuKind::Submenu});
  if (!menu) return failure(std::move(menu).error().error);
  auto id = r.read<std::string>("id");
  if (!id) return failure(std::move(id).error());
  // Searches all descendants depth first, not only direct children.
  return describe_or_null((*menu)->find(*id));
}

// --- Showing menus ------------------------------------------------------------------------------

PluginAnswer MenuPlugin::popup(const PluginRequest& r) {
  auto menu = target_of(r, {MenuKind::Menu, MenuKind::Submenu});
  if (!menu) return failure(std::move(menu).error().error);
  auto window = target_window(r, "window");
  if (!window) return failure(std::move(window).error());
  auto at = find_optional_argument_value(r.argument("at"));
  if (!at) return failure(std::move(at).error());
  // The backend's refusal is checked before "at" is validated, so a refused popup reports the
  // refusal even when "at" is malformed.
  if (auto refusal = backend_->popup_refusal(**window)) return failure(*refusal);
  std::optional<PopupPoint> point;
  // A missing or null "at" leaves the point empty for the backend to choose.
  if (*at != nullptr && !(*at)->is_null()) {
    const json& value = **at;
    // "Physical" wins when present, otherwise "Logical" is read. For example, {"Logical": {"x":
    // 10, "y": 20}} gives the point (10, 20) with physical false.
    const bool physical = value.is_object() && value.contains("Physical");
    const json inner = value.is_object() ? value.value(physical ? "Physical" : "Logical", json()) : json();
    if (!inner.is_object() || !inner.value("x", json()).is_number() ||
        !inner.value("y", json()).is_number()) {
      return failure(wrap_argument_error(
          r.argument("at"), "invalid type: " + describe_json_value(value) +
                                ", expected {\"Logical\": {\"x\", \"y\"}} or {\"Physical\": {...}}"));
    }
    point = PopupPoint{inner["x"].get<double>(), inner["y"].get<double>(), physical};
  }
  backend_->popup(*host_, **window, **menu, point);
  return json();
}

// build fails only on an icon or children, and these options set neither, so value() holds. An
// About item gets empty metadata.
std::shared_ptr<MenuNode> MenuPlugin::predefined(PredefinedItem item) {
  MenuOptions options;
  options.kind = MenuKind::Predefined;
  options.predefined = item;
  if (item == PredefinedItem::About) options.about = AboutMetadata{};
  return build(options, std::nullopt).value();
}

std::shared_ptr<MenuNode> MenuPlugin::submenu(std::string text, std::vector<PredefinedItem> items) {
  MenuOptions options;
  options.kind = MenuKind::Submenu;
  options.text = std::move(text);
  auto node = build(options, std::nullopt).value();
  // Insert results are ignored because a predefined item never breaks the rules for a Submenu.
  for (PredefinedItem item : items) (void)node->insert(node->children().size(), predefined(item));
  return node;
}

// File, Edit, View, Window and Help, with the items a Linux application has there.
PluginAnswer MenuPlugin::create_default(const PluginRequest&) {
  using P = PredefinedItem;
  MenuOptions options;
  options.kind = MenuKind::Menu;
  auto menu = build(options, std::nullopt).value();
  const std::pair<const char*, std::vector<P>> submenus[] = {
      {"&File", {P::CloseWindow, P::Quit}},
      {"&Edit", {P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::Separator, P::SelectAll}},
      {"&View", {P::Fullscreen}},
      {"&Window", {P::Minimize, P::Maximize}},
      {"&Help", {P::About}},
  };
  // The default menu is only built and returned; it is shown once a page passes it to
  // set_as_app_menu or set_as_window_menu.
  for (const auto& [text, items] : submenus)
    (void)menu->insert(menu->children().size(), submenu(text, items));
  return describe(*menu);
}

PluginAnswer MenuPlugin::set_as_app_menu(const PluginRequest& r) {
  auto rid = r.read<std::uint32_t>("rid");
  if (!rid) return failure(std::move(rid).error());
  // Only a top-level Menu can be the application menu. The previous one is returned, or null.
  auto menu = lookup(*rid, MenuKind::Menu);
  if (!menu) return failure(std::move(menu).error());
  auto previous = std::exchange(app_menu_, std::move(menu).value());
  redraw();
  return describe_or_null(previous);
}

PluginAnswer MenuPlugin::set_as_window_menu(const PluginRequest& r) {
  auto rid = r.read<std::uint32_t>("rid");
  if (!rid) return failure(std::move(rid).error());
  auto menu = lookup(*rid, MenuKind::Menu);
  if (!menu) return failure(std::move(menu).error());
  auto window = target_window(r, "window");
  if (!window) return failure(std::move(window).error());
  // The slot is created empty for a label not yet seen. The menu stays tied to the label, not to a
  // particular Window object.
  auto& slot = window_menus_[(*window)->label()];
  auto previous = std::exchange(slot, std::move(menu).value());
  redraw();
  return describe_or_null(previous);
}

void MenuPlugin::redraw() {
  for (Window* window : host_->windows()) {
    const auto it = window_menus_.find(window->label());
    // A window's own menu wins over the application menu. app_menu_ may still be null, and the
    // backend then receives null.
    const std::shared_ptr<MenuNode>& menu = it != window_menus_.end() ? it->second : app_menu_;
    backend_->show_menu_bar(*host_, *window, menu);
  }
}

void MenuPlugin::redraw_later() {
  // Collapses several clicks within one signal into a single redraw.
  if (redraw_pending_) return;
  redraw_pending_ = true;
  host_->run_later([this] {  // the host drops work not yet run before it destroys the plug-ins
    redraw_pending_ = false;
    redraw();
  });
}

// --- Item properties ----------------------------------------------------------------------------

constexpr std::initializer_list<MenuKind> kTextKinds = {
    MenuKind::Submenu, MenuKind::MenuItem, MenuKind::Check, MenuKind::Icon, MenuKind::Predefined};
// Predefined items keep their standard state, so they have no enabled flag, and they use standard
// shortcuts, so they have no accelerator.
constexpr std::initializer_list<MenuKind> kEnabledKinds = {MenuKind::Submenu, MenuKind::MenuItem,
                                                           MenuKind::Check, MenuKind::Icon};
constexpr std::initializer_list<MenuKind> kShortcutKinds = {MenuKind::MenuItem, MenuKind::Check,
                                                            MenuKind::Icon};

PluginAnswer MenuPlugin::text(const PluginRequest& r) {
  auto node = target_of(r, kTextKinds);
  if (!node) return failure(std::move(node).error().error);
  return json((*node)->text);
}

PluginAnswer MenuPlugin::set_text(const PluginRequest& r) {
  auto node = target_of(r, kTextKinds);
  if (!node) return failure(std::move(node).error().error);
  auto value = r.read<std::string>("text");
  if (!value) return failure(std::move(value).error());
  (*node)->text = std::move(value).value();
  redraw();
  return json();
}

PluginAnswer MenuPlugin::is_enabled(const PluginRequest& r) {
  auto node = target_of(r, kEnabledKinds);
  if (!node) return failure(std::move(node).error().error);
  return json((*node)->enabled);
}

PluginAnswer MenuPlugin::set_enabled(const PluginRequest& r) {
  auto node = target_of(r, kEnabledKinds);
  if (!node) return failure(std::move(node).error().error);
  auto value = r.read<bool>("enabled");
  if (!value) return failure(std::move(value).error());
  (*node)->enabled = *value;
  redraw();
  return json();
}

PluginAnswer MenuPlugin::set_accelerator(const PluginRequest& r) {
  auto node = target_of(r, kShortcutKinds);
  if (!node) return failure(std::move(node).error().error);
  auto value = r.read<std::optional<std::string>>("accelerator");
  if (!value) return failure(std::move(value).error());
  if (*value) {
    // The accelerator is checked but stored as the page wrote it; a null accelerator clears it.
    if (auto parsed = parse_accelerator(**value); !parsed) {
      return failure(wrap_argument_error(r.argument("accelerator"), parsed.error().debug));
    }
  }
  (*node)->accelerator = std::move(value).value();
  redraw();
  return json();
}

PluginAnswer MenuPlugin::is_checked(const PluginRequest& r) {
  auto node = target_of(r, {MenuKind::Check});
  if (!node) return failure(std::move(node).error().error);
  return json((*node)->checked);
}

PluginAnswer MenuPlugin::set_checked(const PluginRequest& r) {
  auto node = target_of(r, {MenuKind::Check});
  if (!node) return failure(std::move(node).error().error);
  auto value = r.read<bool>("checked");
  if (!value) return failure(std::move(value).error());
  (*node)->checked = *value;
  redraw();
  return json();
}

PluginAnswer MenuPlugin::set_icon(const PluginRequest& r) {
  auto node = target_of(r, {MenuKind::Icon});
  if (!node) return failure(std::move(node).error().error);
  auto value = find_optional_argument_value(r.argument("icon"));
  if (!value) return failure(std::move(value).error());
  // A missing or null icon removes it.
  if (*value == nullptr || (*value)->is_null()) {
    (*node)->icon.reset();
  } else {
    auto icon = read_menu_icon(**value);
    if (!icon) return failure(wrap_argument_error(r.argument("icon"), icon.error()));
    // Applies the same image check as build, so a non-image rid leaves the old icon in place.
    if (const auto* rid = std::get_if<std::uint32_t>(&*icon); rid && !is_image(*rid)) {
      return failure(
          wrap_argument_error(r.argument("icon"), "resource " + std::to_string(*rid) + " is not an image"));
    }
    (*node)->icon = std::move(icon).value();
  }
  redraw();
  return json();
}

PluginAnswer MenuPlugin::macos_only(const PluginRequest& r) {
  // Both macOS-only commands fail, with a message naming the menu that exists only on macOS.
  const bool help = r.command == "set_as_help_menu_for_nsapp";
  return failure(not_on_this_platform_text(
      r.command, help ? "the Help menu of the application menu bar exists only on macOS"
                      : "the Window menu of the application menu bar exists only on macOS"));
}

}  // namespace

// The factory is handed to the plug-in, which calls it once with itself as the click receiver.
std::unique_ptr<Plugin> make_menu_plugin(MenuBackendFactory factory) {
  return std::make_unique<MenuPlugin>(factory);
}

}  // namespace vireo::plugins
