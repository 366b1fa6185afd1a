// The names the configuration gives enumerated settings: one table per enum, SettingNames<E>::kAll,
// defined beside the enum and read by everything that reads or writes those names.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace vireo {

template <class E>
struct SettingNames;

// The configuration's name of `value`.
template <class E>
constexpr std::string_view setting_name(E value) {
  for (const auto& [name, named] : SettingNames<E>::kAll) {
    if (named == value) return name;
  }
  return {};
}

// The value the configuration names `name`, or nothing.
template <class E>
constexpr std::optional<E> parse_setting_name(std::string_view name) {
  for (const auto& [known, named] : SettingNames<E>::kAll) {
    if (known == name) return named;
  }
  return std::nullopt;
}

}  // namespace vireo
