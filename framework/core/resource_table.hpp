// Native objects that pages refer to by id (images, menus, menu items): the application keeps them
// until a page closes them. Safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace vireo {

class Resource {
 public:
  virtual ~Resource() = default;
  // What the resource is, for error texts: "image", "menu", ...
  virtual std::string_view kind() const = 0;
};

class ResourceTable {
 public:
  // Stores `resource` under a fresh id (never 0, never reused in a run).
  std::uint32_t add(std::shared_ptr<Resource> resource);
  // The resource under `id`, or nothing.
  std::shared_ptr<Resource> get(std::uint32_t id) const;
  // The resource under `id` if it is a T, or nothing.
  template <class T>
  std::shared_ptr<T> get_as(std::uint32_t id) const {
    return std::dynamic_pointer_cast<T>(get(id));
  }
  // Removes the resource; false when there was none under `id`.
  bool close(std::uint32_t id);

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::shared_ptr<Resource>> items_;
  std::uint32_t next_id_ = 1;
};

}  // namespace vireo
