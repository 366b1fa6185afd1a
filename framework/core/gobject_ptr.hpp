// Small RAII owners for GLib/GTK/WebKit references and allocations, and a signal helper that
// disconnects its handlers before the object goes.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>
#include <vector>

namespace vireo {

// Owns one strong GObject reference.
template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Adds a reference of its own, for "transfer none" values.
  static GObjectPtr retain(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }
  GObjectPtr(const GObjectPtr& other) : GObjectPtr(retain(other.ptr_)) {}
  GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~GObjectPtr() {
    if (ptr_ != nullptr) g_object_unref(ptr_);
  }
  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  T* release() { return std::exchange(ptr_, nullptr); }

 private:
  explicit GObjectPtr(T* object) : ptr_(object) {}
  T* ptr_ = nullptr;
};

struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GUriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using GUriPtr = std::unique_ptr<GUri, GUriUnref>;

struct GMainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
using GMainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;

// Hands `value` to `object` under `key`: it lives as long as the object (or until the key is set
// again) and is destroyed with it. Returns the value, which the caller may use while the object lives.
template <class T>
T* keep_with(gpointer object, const char* key, std::unique_ptr<T> value) {
  T* kept = value.release();
  g_object_set_data_full(G_OBJECT(object), key, kept,
                         [](gpointer data) { std::unique_ptr<T>(static_cast<T*>(data)); });
  return kept;
}

// What keep_with gave `object` under `key`, or nullptr.
template <class T>
T* kept_with(gpointer object, const char* key) {
  return static_cast<T*>(g_object_get_data(G_OBJECT(object), key));
}

// Records signal handler ids on one object so they are disconnected together, before the object or
// the handlers' data goes.
class SignalConnections {
 public:
  SignalConnections() = default;
  SignalConnections(const SignalConnections&) = delete;
  SignalConnections& operator=(const SignalConnections&) = delete;
  ~SignalConnections() { disconnect_all(); }

  template <class Handler>
  void connect(gpointer instance, const char* signal, Handler handler, gpointer data) {
    const gulong id = g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), data,
                                            nullptr, static_cast<GConnectFlags>(0));
    handlers_.emplace_back(instance, id);
  }

  void disconnect_all() {
    for (auto& [instance, id] : handlers_) {
      if (g_signal_handler_is_connected(instance, id)) g_signal_handler_disconnect(instance, id);
    }
    handlers_.clear();
  }

 private:
  std::vector<std::pair<gpointer, gulong>> handlers_;
};

}  // namespace vireo
