#include "x11_properties.hpp"

namespace e2e {
namespace {

// The property's raw data, freed with the object.
class PropertyData {
 public:
  PropertyData(Display* display, Window window, const char* name, long limit) {
    Atom type = 0;
    int format = 0;
    unsigned long after = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, limit, False,
                           AnyPropertyType, &type, &format, &count_, &after, &data_) != Success) {
      data_ = nullptr;
      count_ = 0;
    }
  }
  ~PropertyData() {
    if (data_ != nullptr) XFree(data_);
  }
  PropertyData(const PropertyData&) = delete;
  PropertyData& operator=(const PropertyData&) = delete;

  const unsigned char* data() const { return data_; }
  // How many items: 32-bit values as longs, or bytes of text.
  unsigned long count() const { return data_ == nullptr ? 0 : count_; }

 private:
  unsigned char* data_ = nullptr;
  unsigned long count_ = 0;
};

}  // namespace

std::vector<long> long_property(Display* display, Window window, const char* name, long limit) {
  const PropertyData property(display, window, name, limit);
  const auto* values = reinterpret_cast<const long*>(property.data());
  return values == nullptr ? std::vector<long>() : std::vector<long>(values, values + property.count());
}

std::optional<long> first_long_property(Display* display, Window window, const char* name) {
  const PropertyData property(display, window, name, 1);
  if (property.count() == 0) return std::nullopt;
  return *reinterpret_cast<const long*>(property.data());
}

std::optional<std::string> text_property(Display* display, Window window, const char* name) {
  const PropertyData property(display, window, name, 4096);
  if (property.data() == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(property.data()), property.count());
}

}  // namespace e2e
