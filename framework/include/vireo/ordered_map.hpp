// A map with unique keys, kept and visited in ascending key order. Text keys compare byte by byte
// as unsigned bytes (std::string's ordering), so a key that is a prefix of a longer key comes first.
#pragma once

#include <map>
#include <optional>
#include <utility>

namespace vireo {

template <class K, class V>
class OrderedMap {
 public:
  using Storage = std::map<K, V, std::less<>>;
  using const_iterator = typename Storage::const_iterator;
  using iterator = typename Storage::iterator;

  // Adds the entry under a new key and returns nothing; under a key already present keeps the
  // stored key, puts the new value in the old one's place and returns the old value.
  std::optional<V> insert(K key, V value) {
    auto it = items_.find(key);
    if (it == items_.end()) {
      items_.emplace(std::move(key), std::move(value));
      return std::nullopt;
    }
    std::optional<V> old(std::move(it->second));
    it->second = std::move(value);
    return old;
  }

  template <class Q>
  const V* find(const Q& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : &it->second;
  }
  template <class Q>
  bool contains(const Q& key) const {
    return items_.find(key) != items_.end();
  }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }

  friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

 private:
  Storage items_;
};

}  // namespace vireo
