/*
 * Every operation holds the one mutex, so handing out ids, finding and erasing are atomic. get
 * returns a shared_ptr, so a resource closed meanwhile lives on for callers still holding it.
 */
#include "core/resource_table.hpp"

namespace vireo {

std::uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  const std::uint32_t id = next_id_++;
  items_.emplace(id, std::move(resource));
  return id;
}

std::shared_ptr<Resource> ResourceTable::get(std::uint32_t id) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

bool ResourceTable::close(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  return items_.erase(id) > 0;
}

}  // namespace vireo
