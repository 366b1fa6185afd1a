
  // image: images held by the native side ("plugin:image|..."), closed with close().
  //   Image.new(rgba, width, height): from RGBA pixels (an array or typed array of width×height×4
  //     bytes).
  //   Image.fromBytes(bytes): from an image file's bytes (PNG, JPEG, GIF, BMP, ICO, ...): an
  //     ArrayBuffer or typed array (sent as raw bytes) or an array of numbers.
  //   Image.fromPath(path): from an image file.
  //   image.rgba() -> Uint8Array of its RGBA pixels; image.size() -> {width, height}.
  const imageCall = (command, args) => pluginInvoke('image', command, args);

  class Image extends api.core.Resource {
    static async new(rgba, width, height) {
      return new Image(await imageCall('new', { rgba: Array.from(rgba), width, height }));
    }
    static async fromBytes(bytes) {
      const binary = bytes instanceof ArrayBuffer || ArrayBuffer.isView(bytes);
      return new Image(await imageCall('from_bytes', binary ? bytes : { bytes: Array.from(bytes) }));
    }
    static async fromPath(path) {
      return new Image(await imageCall('from_path', { path }));
    }
    async rgba() {
      return new Uint8Array(await imageCall('rgba', { rid: this.rid }));
    }
    size() {
      return imageCall('size', { rid: this.rid });
    }
  }

  api.image = Object.freeze({ Image });
