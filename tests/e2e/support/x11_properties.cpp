#include "x11_properties.hpp"

#include <cstdio>
#include <cstdlib>

namespace e2e {
namespace {

// The property's raw data, freed with the object.
class PropertyData {
 public:
  PropertyData(Display* display, Window window, const char* name, long limit) {
    Atom type = 0;
    unsigned long after = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, limit, False,
                           AnyPropertyType, &type, &format_, &count_, &after, &data_) != Success) {
      data_ = nullptr;
      count_ = 0;
      format_ = 0;
    }
  }
  ~PropertyData() {
    if (data_ != nullptr) XFree(data_);
  }
  PropertyData(const PropertyData&) = delete;
  PropertyData& operator=(const PropertyData&) = delete;

  const unsigned char* data() const { return data_; }
  // How many items of the property's format: 32-bit values (which Xlib hands over as longs), 16-bit
  // values (as shorts) or bytes.
  unsigned long count() const { return data_ == nullptr ? 0 : count_; }
  // 8, 16 or 32; 0 when the window does not have the property.
  int format() const { return data_ == nullptr ? 0 : format_; }
  // The 32-bit values; none for a property of another format, whose data holds fewer bytes.
  const long* longs() const { return format() == 32 ? reinterpret_cast<const long*>(data_) : nullptr; }

 private:
  unsigned char* data_ = nullptr;
  unsigned long count_ = 0;
  int format_ = 0;
};

int skip_vanished_windows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d)\n", text, error->request_code);
  std::abort();
}

}  // namespace

void tolerate_vanished_windows() {
  XSetErrorHandler(skip_vanished_windows);
}

std::vector<long> long_property(Display* display, Window window, const char* name, long limit) {
  const PropertyData property(display, window, name, limit);
  const long* values = property.longs();
  return values == nullptr ? std::vector<long>() : std::vector<long>(values, values + property.count());
}

std::optional<long> first_long_property(Display* display, Window window, const char* name) {
  const PropertyData property(display, window, name, 1);
  if (property.longs() == nullptr || property.count() == 0) return std::nullopt;
  return property.longs()[0];
}

std::optional<std::string> text_property(Display* display, Window window, const char* name) {
  const PropertyData property(display, window, name, 4096);
  if (property.format() != 8) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(property.data()), property.count());
}

}  // namespace e2e
